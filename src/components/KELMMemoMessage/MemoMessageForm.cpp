/*
 * Builds a message window that sizes itself to its texts. The constructor creates the widgets and
 * then calls InitLang, which fetches the texts, widens the window to fit the label, fits the
 * button and ends in LayOut, where the place of each part is worked out; resizeEvent repeats only
 * that last step. Closing by the button or by the timer ends in the dialog's finished signal,
 * which clears the shared pointer.
 */
#include "components/KELMMemoMessage/MemoMessageForm.h"

#include "ClientLayer/Captions.h"
#include "components/KELMButton/KELMButton.h"
#include "platform/widgets/PlatformHooks.h"
#include "platform/widgets/WindowPlacement.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

QPointer<TMemoMessageForm> MemoMessageForm;

namespace {
constexpr int MinWidth = 280;
constexpr int DesignClientWidth = 278;
constexpr int HeightWithButton = 261;
constexpr int HeightWithoutButton = 227;
constexpr int BottomBarHeight = 35;
constexpr int LabelLeft = 8;
constexpr int LabelTop = 14;
// The body's place at the designed size; it keeps its distance to all four sides.
constexpr int BodyLeft = 12, BodyTop = 40, BodyRightGap = 12, BodyBottomGap = HeightWithButton - 40 - 172;
} // namespace

TMemoMessageForm::TMemoMessageForm(QWidget* Owner, TTexts Texts, const QString& MessageText, bool ShowButton,
                                   bool AutoHide, int HideDelay)
    : QDialog(Owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      FShowButton(ShowButton), FTexts(std::move(Texts)) {
    PlaceOnShow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setMinimumWidth(MinWidth);
    // A closed window takes no more lines, even before it is freed: the next message opens a new one.
    connect(this, &QDialog::finished, this, [this] {
        // The pointer may already hold a newer window, which must stay registered when an older
        // one finishes.
        if (MemoMessageForm == this)
            MemoMessageForm = nullptr;
    });
    FPanelTop = new QWidget(this);
    FPanelTop->setAutoFillBackground(true);
    QPalette White = FPanelTop->palette();
    White.setColor(QPalette::Window, Qt::white);
    FPanelTop->setPalette(White);
    FLabelMessageCaption = new QLabel(FPanelTop);
    FLabelMessageCaption->setTextFormat(Qt::PlainText);
    FLabelMessageCaption->move(LabelLeft, LabelTop);
    FRichEditText = new QPlainTextEdit(FPanelTop);
    FRichEditText->setReadOnly(true);
    FRichEditText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FRichEditText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FRichEditText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FRichEditText->setPlainText(MessageText);
    FPanelGroupBottom = new QWidget(this);
    FBtnClose = new TKELMButton(FPanelGroupBottom);
    FBtnClose->SetAutoWidthFromText(false);
    FBtnClose->SetAutoPositionText(false);
    // done hides the dialog, emits finished with result 8 and, through WA_DeleteOnClose, has the
    // window freed.
    FBtnClose->OnClick = [this](TAdvSmoothPanel*) { done(8); };
    FPanelGroupBottom->setVisible(ShowButton);
    FBtnClose->setVisible(ShowButton);
    // The width of 278 asked for here is raised to the minimum of 280.
    resize(DesignClientWidth, ShowButton ? HeightWithButton : HeightWithoutButton);
    InitLang();
    if (AutoHide) {
        FTimerAutoClose = new TTimer(this);
        FTimerAutoClose->SetInterval(HideDelay);
        FTimerAutoClose->OnTimer = [this] {
            // Stopped before closing, so that it fires only once.
            FTimerAutoClose->SetEnabled(false);
            close();
        };
    }
}

void TMemoMessageForm::InitLang() {
    if (!FTexts)
        return;
    const auto [Caption, LabelText] = FTexts();
    setWindowTitle(Caption);
    FLabelMessageCaption->setText(LabelText);
    FLabelMessageCaption->adjustSize();
    // A label 300 wide gives 300 + 16 + 8 = 324, while a short one leaves the window at 280. The
    // height is kept.
    resize(std::max(FLabelMessageCaption->width() + 2 * LabelLeft + 8, MinWidth), height());
    FBtnClose->SetText(cWCTTradePositionsFormClose);
    if (FShowButton)
        FitCloseButton();
    // A window that is not yet shown gets no resize event from resize, so the layout is called for
    // directly.
    LayOut();
}

void TMemoMessageForm::FitCloseButton() {
    const int TextWidth =
        QFontMetrics(FBtnClose->Caption().Font()).horizontalAdvance(FBtnClose->Caption().Text());
    // With a text 40 wide the button becomes 75 and its caption starts at (75 - 40 - 3) / 2 = 16.
    const int ButtonWidth = std::max(TextWidth, 75);
    FBtnClose->resize(ButtonWidth, FBtnClose->height());
    if (width() < ButtonWidth)
        resize(ButtonWidth + 22, height());
    // Centre the caption in the fitted button.
    FBtnClose->Caption().SetLeft((ButtonWidth - TextWidth - 3) / 2);
    LayOut();
}

// Without the button the bar's height is 0 and the top panel fills the window. The body gets the
// window's height less 49 below and 40 above: 261 gives 172, and 227 gives 138.
void TMemoMessageForm::LayOut() {
    const int BarHeight = FShowButton ? BottomBarHeight : 0;
    FPanelTop->setGeometry(0, 0, width(), height() - BarHeight);
    FPanelGroupBottom->setGeometry(0, height() - BarHeight, width(), BarHeight);
    // Bottom gap measured from the window's bottom edge at the designed size with the bar.
    const int BodyBottom = height() - BodyBottomGap;
    FRichEditText->setGeometry(BodyLeft, BodyTop, width() - BodyLeft - BodyRightGap, BodyBottom - BodyTop);
    FBtnClose->move(FPanelGroupBottom->width() - FBtnClose->width() - 4,
                    (BottomBarHeight - FBtnClose->height()) / 2);
}

void TMemoMessageForm::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    LayOut();
}

void TMemoMessageForm::AppendText(const QString& Text) {
    // Read-only mode stops the user's typing only, so the program can still append.
    FRichEditText->appendPlainText(Text);
}
