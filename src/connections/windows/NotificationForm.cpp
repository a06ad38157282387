/*
 * Shows a modal message box above a translucent window laid over the parent. The constructor
 * builds both and shows the layer; ShowModal then runs the box and returns its result code. Retry
 * ends with mrOk, while Cancel, Escape and the hide timer all pass through reject() and end with
 * mrCancel. The layer has no Qt parent, so the button and timer handlers free it through
 * FreeLayer, and the destructor does so for the remaining ways out.
 */
#include "connections/windows/NotificationForm.h"

#include "ClientLayer/Captions.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/PlatformHooks.h"
#include "platform/widgets/WindowPlacement.h"

#include <QLabel>

namespace {

constexpr int PanelWidth = 529, PanelHeight = 198;
constexpr int Margin = 24, ButtonWidth = 110, ButtonHeight = 32;

TAdvGlowButton* NoticeButton(QWidget* Parent, const TGlowColorSet& Normal, const TGlowColorSet& Hot,
                             const TGlowColorSet& Down, const QColor& Text) {
    auto* B = new TAdvGlowButton(Parent);
    B->resize(ButtonWidth, ButtonHeight);
    QFont Font = B->font();
    Font.setPixelSize(13);
    B->setFont(Font);
    B->setFocusPolicy(Qt::StrongFocus);
    B->Appearance().SetNormal(Normal);
    B->Appearance().SetHot(Hot);
    B->Appearance().SetDown(Down);
    // The same text colour goes to the hot and down looks and to the palette, so the caption does
    // not change colour under the mouse.
    B->Appearance().SetTextColorHot(FromQColor(Text));
    B->Appearance().SetTextColorDown(FromQColor(Text));
    QPalette P = B->palette();
    P.setColor(QPalette::ButtonText, Text);
    B->setPalette(P);
    return B;
}

// One fill for all four colour places gives a plain surface without a gradient.
TGlowColorSet Flat(TColor Fill, TColor Border) {
    return {Fill, Fill, Fill, Fill, Border};
}

} // namespace

TNotificationForm::TNotificationForm(QWidget* FormParent, const QString& NotificationMessage, bool AutoHide,
                                     int HideDelay, const QColor& Color, int Opacity)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FParent(FormParent) {
    // The layer: a borderless window of its own over the parent, held and freed by the notice.
    FLayer = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    FLayer->setAttribute(Qt::WA_ShowWithoutActivating);
    FLayer->setAutoFillBackground(true);
    QPalette LayerPalette = FLayer->palette();
    LayerPalette.setColor(QPalette::Window, Color);
    FLayer->setPalette(LayerPalette);
    // Qt wants 0.0 to 1.0: 128 becomes about 0.5, and values outside the range are cut, so 300
    // counts as 255 and gives 1.0.
    FLayer->setWindowOpacity(std::clamp(Opacity, 0, 255) / 255.0);
    if (FormParent) {
        const QRect F = FormParent->frameGeometry();
        // Allows for a frame edge of 8 pixels at the left and the bottom. With a frame at x 100
        // and a parent 1000 wide, the layer runs from 108 to 1107, and its top includes the
        // caption bar.
        FLayer->setGeometry(F.left() + 8, F.top(), FormParent->width(), F.height() - 8);
        // Takes over the maximised flag alone, so that a minimised parent does not minimise the
        // layer as well.
        FLayer->setWindowState(FormParent->windowState() & Qt::WindowMaximized);
        if (!FormParent->isMinimized())
            FLayer->show();
    }

    setFixedSize(PanelWidth, PanelHeight);
    FMessagePnl = new QWidget(this);
    FMessagePnl->setGeometry(0, 0, PanelWidth, PanelHeight);
    FMessagePnl->setAutoFillBackground(true);
    QPalette White = FMessagePnl->palette();
    White.setColor(QPalette::Window, Qt::white);
    FMessagePnl->setPalette(White);
    FTitleLabel = new QLabel(FMessagePnl);
    FTitleLabel->setTextFormat(Qt::PlainText);
    QFont Title = FTitleLabel->font();
    Title.setPixelSize(18);
    Title.setBold(true);
    FTitleLabel->setFont(Title);
    FTitleLabel->setGeometry(Margin, 18, PanelWidth - 2 * Margin, 26);
    FMessageText = new QLabel(FMessagePnl);
    FMessageText->setTextFormat(Qt::RichText);
    FMessageText->setWordWrap(true);
    FMessageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont Text = FMessageText->font();
    Text.setPixelSize(13);
    FMessageText->setFont(Text);
    // The text area is 198 - 54 - 32 - 28 = 84 high and ends at 138, ten pixels above the buttons
    // at 148. Changing the button height or either margin shifts this gap.
    FMessageText->setGeometry(Margin, 54, PanelWidth - 2 * Margin, PanelHeight - 54 - ButtonHeight - 28);
    // The text is escaped first: only the box's own markup is markup.
    FMessageText->setText(QStringLiteral("<div style=\"line-height:135%;\">") +
                          NotificationMessage.toHtmlEscaped() + QStringLiteral("</div>"));

    FRetryBtn = NoticeButton(FMessagePnl, Flat(0xD98E26, 0xD98E26), Flat(0xEBA747, 0xEBA747),
                             Flat(0xAD721F, 0xAD721F), Qt::white);
    FCancelBtn = NoticeButton(FMessagePnl, Flat(clWhite, 0x94ABB1), Flat(0xF1F7F8, 0x94ABB1),
                              Flat(0xD8E9EC, 0x94ABB1), Qt::black);
    const int ButtonTop = PanelHeight - ButtonHeight - 18;
    // Laid out from the right edge: Cancel at 529 - 24 - 110 = 395, Retry at 395 - 12 - 110 = 273.
    // Cancel keeps its place when Retry is hidden.
    FCancelBtn->move(PanelWidth - Margin - ButtonWidth, ButtonTop);
    FRetryBtn->move(FCancelBtn->x() - 12 - ButtonWidth, ButtonTop);
    FRetryBtn->OnClick = [this](QWidget*) { RetryBtnClick(); };
    FCancelBtn->OnClick = [this](QWidget*) { CancelBtnClick(); };
    FRetryBtn->setVisible(!AutoHide);
    setTabOrder(FRetryBtn, FCancelBtn);

    FHideTimer = new TTimer(this);
    FHideTimer->SetInterval(HideDelay);
    // With AutoHide the delay counts from construction, not from ShowModal.
    FHideTimer->SetEnabled(AutoHide);
    FHideTimer->OnTimer = [this] { Timer1Timer(); };
    InitLang();

    PlaceWindow(this, FormParent);
}

TNotificationForm::~TNotificationForm() {
    FreeLayer();
}

void TNotificationForm::InitLang() {
    FTitleLabel->setText(cNFNotification);
    FRetryBtn->SetCaption(cNFRetryRequest);
    FCancelBtn->SetCaption(cESFCancel);
}

int TNotificationForm::ShowModal() {
    // The layer is still hidden if the parent was minimised or missing at construction. It is null
    // once an earlier run has ended, and the box then appears without one.
    if (FLayer && !FLayer->isVisible())
        FLayer->show();
    setResult(0);
    return exec();
}

// The guarded pointer becomes null with the deletion and deleting null does nothing, so a handler
// and later the destructor can both call this.
void TNotificationForm::FreeLayer() {
    delete FLayer.data();
}

void TNotificationForm::RetryBtnClick() {
    FreeLayer();
    done(mrOk);
}

void TNotificationForm::CancelBtnClick() {
    // While the box is visible, QDialog answers a close by calling reject(), which sets the
    // result; no done() is needed here.
    close();
    FreeLayer();
}

// Overridden because Qt's own reject() would end with 0 instead of mrCancel. Escape and close()
// both arrive here.
void TNotificationForm::reject() {
    done(mrCancel);
}

// Turned off first so that it fires once. The caller gets mrCancel, the same as for a click on
// Cancel.
void TNotificationForm::Timer1Timer() {
    FHideTimer->SetEnabled(false);
    close();
    FreeLayer();
}
