#include "connections/windows/SystemMessage.h"

#include "ClientLayer/Captions.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/NoticePlacement.h"
#include "platform/widgets/PlatformHooks.h"
#include "platform/widgets/WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

QPointer<TSystemMessageForm> SystemMessageForm;

namespace {

// The form's design, in pixels.
constexpr int ImageLeft = 8, ImageTop = 13, ImageSize = 49;
constexpr int LabelTop = 30;
constexpr int ClientHeightWithButtons = 103, ClientHeightWithoutButtons = 86;
constexpr int BarHeight = 35;
constexpr int ButtonTop = 6, ButtonWidth = 58, ButtonHeight = 22, MinButtonWidth = 75;
constexpr TColor cLineColor = 0x0099A8AC;
constexpr TColor cBodyColorTo = 0x00D8E9EC;
constexpr TColor cBarColor = 0x00BCD6DC;

// The white body with its gradient.
class TBodyPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        QLinearGradient G(0, 0, 0, height());
        G.setColorAt(0, Qt::white);
        G.setColorAt(1, ToQColor(cBodyColorTo));
        P.fillRect(rect(), G);
    }
};

QWidget* FlatPanel(QWidget* Parent, TColor Color) {
    auto* Panel = new QWidget(Parent);
    Panel->setAutoFillBackground(true);
    QPalette Pal = Panel->palette();
    Pal.setColor(QPalette::Window, ToQColor(Color));
    Panel->setPalette(Pal);
    return Panel;
}

TAdvGlowButton* DialogButton(QWidget* Parent, int Left) {
    auto* B = new TAdvGlowButton(Parent);
    B->setGeometry(Left, ButtonTop, ButtonWidth, ButtonHeight);
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(11);
    B->setFont(Font);
    B->setFocusPolicy(Qt::StrongFocus);
    TGlowButtonAppearance& A = B->Appearance();
    A.SetNormal({0x00F9FBFD, 0x00F9FBFD, 0x00E7F2F4, 0x00D8E9EC, 0x0099A8AC});
    A.SetHot({0x00BCEFFE, 0x00BCEFFE, 0x00A1E5FC, 0x00A1E5FC, 0x0099A8AC});
    A.SetDown({0x00BCDDE2, 0x00BCDDE2, 0x00BCDDE2, 0x00BCDDE2, 0x0099A8AC});
    A.SetChecked({0x00CCF4FF, 0x00BCDDE2, 0x00CCF4FF, 0x00BCDDE2, 0x0099A8AC});
    A.SetDisabled({0x00F9FBFD, 0x00E7F2F4, 0x00E7F2F4, 0x00D8E9EC, 0x00B3B3B3});
    return B;
}

int TextWidth(const QFont& Font, const QString& Text) {
    return QFontMetrics(Font).horizontalAdvance(Text);
}

} // namespace

QImage TSystemMessageForm::DefaultPicture() {
    QImage Image(48, 48, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // A sheet with a folded corner.
    QPainterPath Sheet;
    Sheet.moveTo(6.5, 2.5);
    Sheet.lineTo(30.5, 2.5);
    Sheet.lineTo(40.5, 12.5);
    Sheet.lineTo(40.5, 44.5);
    Sheet.lineTo(6.5, 44.5);
    Sheet.closeSubpath();
    P.setPen(QPen(QColor(0x8A, 0x95, 0xA5), 1));
    P.setBrush(Qt::white);
    P.drawPath(Sheet);
    P.setBrush(QColor(0xE4, 0xE9, 0xEF));
    P.drawPolygon(QPolygonF({QPointF(30.5, 2.5), QPointF(30.5, 12.5), QPointF(40.5, 12.5)}));
    P.setPen(QPen(QColor(0xC5, 0xCD, 0xD8), 1));
    for (int Y = 18; Y <= 30; Y += 4)
        P.drawLine(QPointF(11, Y), QPointF(35, Y));
    // The warning triangle over the lower right corner.
    QPainterPath Triangle;
    Triangle.moveTo(33, 22);
    Triangle.lineTo(47, 46);
    Triangle.lineTo(19, 46);
    Triangle.closeSubpath();
    P.setPen(QPen(QColor(0xB8, 0x86, 0x00), 1.5));
    P.setBrush(QColor(0xFF, 0xCC, 0x1A));
    P.drawPath(Triangle);
    P.setPen(QPen(QColor(0x30, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(33, 30), QPointF(33, 38));
    P.drawPoint(QPointF(33, 42.5));
    return Image;
}

QImage TSystemMessageForm::SuccessPicture() {
    QImage Image(48, 48, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // A green disc with a white tick.
    P.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1.5));
    P.setBrush(QColor(0x43, 0xA0, 0x47));
    P.drawEllipse(QRectF(4.5, 4.5, 39, 39));
    P.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 17)}));
    return Image;
}

namespace {

// A notice built from Caption: its text with a value of one character or more for each "%s", and
// maybe sentences after it (a success told after a lost answer, a volume filled).
bool IsBuiltFrom(const QString& Text, const QString& Caption) {
    QStringList Escaped;
    for (const QString& Piece : Caption.split(QLatin1String("%s")))
        Escaped << QRegularExpression::escape(Piece);
    const QRegularExpression Pattern(
        QRegularExpression::anchoredPattern(Escaped.join(QLatin1String(".+")) + QLatin1String("(?:\\. .+)?")),
        QRegularExpression::DotMatchesEverythingOption);
    return Pattern.match(Text).hasMatch();
}

} // namespace

QStringList TSystemMessageForm::SuccessCaptions() {
    // Read at every call: a language switch replaces the captions.
    return {cSMSSuccess,
            cAccountsAndOperationHistoryRestored,
            cMFSuccessfullyDeletedAccounts,
            cMFAccountsHaveSuccessTransfer,
            cMOFPositionOpenedByPrice,
            cMOFOrderPlacedSuccessfully,
            cMPFOrderChangedSuccessfully,
            cMCPPositionChangedSuccsess,
            cMCFullClosePositionMessage,
            cMCPartClosePositionMessage,
            cMCFullClosePositionDone,
            cMCPartClosePositionDone,
            cBOOptionBought,
            cFixOrderDeleted};
}

bool TSystemMessageForm::IsSuccessText(const QString& Text) {
    const QStringList Captions = SuccessCaptions();
    return std::any_of(Captions.begin(), Captions.end(),
                       [&Text](const QString& Caption) { return IsBuiltFrom(Text, Caption); });
}

TSystemMessageForm::TSystemMessageForm(QWidget* AOwner, const QString& MessageText)
    : QDialog(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), FOwner(AOwner) {
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPixelSize(11);
    setFont(Font);
    setResult(0);
    FMainFormTopPnl = FlatPanel(this, cLineColor);
    FAdvPanel1 = new TBodyPanel(this);
    FImage1 = new QLabel(FAdvPanel1);
    FImage1->setGeometry(ImageLeft, ImageTop, ImageSize, ImageSize);
    FImage1->setPixmap(QPixmap::fromImage(IsSuccessText(MessageText) ? SuccessPicture() : DefaultPicture()));
    FLabel1 = new QLabel(FAdvPanel1);
    FLabel1->setTextFormat(Qt::PlainText);
    FLabel1->setAttribute(Qt::WA_TranslucentBackground);
    FLabel1->setText(MessageText);
    FLabel1->adjustSize();
    FLabel1->move(2 * ImageLeft + ImageSize, LabelTop);
    FControlPnlG = FlatPanel(this, cBarColor);
    FOKBtn = DialogButton(FControlPnlG, 115);
    FCancelBtn = DialogButton(FControlPnlG, 180);
    FOKBtn->setObjectName(QStringLiteral("OKBtn"));
    FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    FOKBtn->OnClick = [this](QWidget*) { OKBtnClick(); };
    FCancelBtn->OnClick = [this](QWidget*) { CancelBtnClick(); };
    setTabOrder(FOKBtn, FCancelBtn);
    for (QWidget* W :
         {static_cast<QWidget*>(FAdvPanel1), static_cast<QWidget*>(FImage1), static_cast<QWidget*>(FLabel1)})
        W->installEventFilter(this);
    InitLang();
}

TSystemMessageForm::TSystemMessageForm(QWidget* AOwner, const QString& MessageText, const QString& TextOK,
                                       const QString& TextCancel)
    : TSystemMessageForm(AOwner, MessageText) {
    FShowModal = true;
    FOKBtn->SetCaption(TextOK);
    FCancelBtn->SetCaption(TextCancel);
    WithButtons();
    setResult(0);
    ShowCentred(true);
}

TSystemMessageForm::TSystemMessageForm(QWidget* AOwner, const QString& MessageText, bool btnshow,
                                       const QImage& Picture, bool AutoHide, int HideDelay, bool ShowModal,
                                       bool crit)
    : TSystemMessageForm(AOwner, MessageText) {
    FShowModal = ShowModal;
    if (!FShowModal) {
        setAttribute(Qt::WA_DeleteOnClose);
        // The manager goes on typing where he was: a cell's editor would close on losing the focus.
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (!btnshow && (!AutoHide || HideDelay <= 0)) {
            AutoHide = true;
            HideDelay = cLongestNoticeMs;
        }
    }
    FTimer1 = new TTimer(this);
    FTimer1->SetInterval(HideDelay);
    FTimer1->SetEnabled(AutoHide);
    FTimer1->OnTimer = [this] { Timer1Timer(); };
    if (!Picture.isNull())
        FImage1->setPixmap(QPixmap::fromImage(Picture));
    if (btnshow) {
        if (crit) {
            FOKBtn->SetCaption(cSMNow);
            FCancelBtn->SetCaption(cWCTTradePositionsFormClose);
            FOKBtn->resize(TextWidth(font(), cSMNow) + 20, FOKBtn->height());
        }
        WithButtons();
    } else {
        WithoutButtons();
    }
    ShowCentred(FShowModal);
}

void TSystemMessageForm::InitLang() {
    setWindowTitle(cMFInfoSymbols);
    FOKBtn->SetCaption(CWCtYes);
    FCancelBtn->SetCaption(CWCtNO);
}

void TSystemMessageForm::FitWidthToText() {
    resize(3 * ImageLeft + ImageSize + FLabel1->width() + 10, height());
}

void TSystemMessageForm::WithButtons() {
    FControlPnlG->setVisible(true);
    FOKBtn->setVisible(true);
    FCancelBtn->setVisible(FOKBtn->isVisibleTo(this));
    FitWidthToText();
    // A message of several lines gets the height it needs.
    resize(width(), std::max(ClientHeightWithButtons, LabelTop + FLabel1->height() + 20 + BarHeight));
    LayOutButtons();
}

void TSystemMessageForm::WithoutButtons() {
    FControlPnlG->setVisible(false);
    FOKBtn->setVisible(false);
    FCancelBtn->setVisible(false);
    FitWidthToText();
    resize(width(), std::max(ClientHeightWithoutButtons, LabelTop + FLabel1->height() + 20));
    LayOut();
}

void TSystemMessageForm::LayOutButtons() {
    // Short captions get 75-pixel buttons; a longer one gets room for its text rather than being cut.
    for (TAdvGlowButton* B : {FOKBtn, FCancelBtn}) {
        const int Text = TextWidth(B->font(), B->Caption());
        B->resize(Text < MinButtonWidth ? MinButtonWidth : std::max(B->width(), Text + 20), B->height());
    }
    if (FOKBtn->width() + 5 + FCancelBtn->width() > width())
        resize(FOKBtn->width() + FCancelBtn->width() + 27, height());
    LayOut();
    const int BodyWidth = FAdvPanel1->width();
    FCancelBtn->move(BodyWidth - FCancelBtn->width() - 2, ButtonTop);
    FOKBtn->move(FCancelBtn->x() - FOKBtn->width() - 5, ButtonTop);
}

void TSystemMessageForm::LayOut() {
    const int Bar = FControlPnlG->isVisibleTo(this) ? BarHeight : 0;
    FMainFormTopPnl->setGeometry(0, 0, width(), 1);
    FAdvPanel1->setGeometry(0, 1, width(), height() - 1 - Bar);
    FControlPnlG->setGeometry(0, height() - Bar, width(), Bar);
}

QList<QRect> ShownNoticeFrames(const QWidget* Except) {
    QList<QRect> Frames;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W != Except && W->isVisible() &&
            (qobject_cast<TSystemMessageForm*>(W) || W->inherits("TBrandedPreloader")))
            Frames << W->frameGeometry();
    return Frames;
}

QPoint ClearOfFrames(const QRect& Frame, const QList<QRect>& Taken, const QRect& Room) {
    const auto Clear = [&Taken](const QRect& R) {
        return std::none_of(Taken.cbegin(), Taken.cend(), [&R](const QRect& T) { return R.intersects(T); });
    };
    if (Clear(Frame))
        return Frame.topLeft();
    // Below the ones it would cover, nearest first; else above them.
    const int Gap = 4;
    QList<QRect> Candidates;
    for (const QRect& T : Taken)
        Candidates << Frame.translated(0, T.bottom() + 1 + Gap - Frame.top());
    for (const QRect& T : Taken)
        Candidates << Frame.translated(0, T.top() - Gap - Frame.bottom() - 1);
    std::stable_sort(Candidates.begin(), Candidates.end(), [&Frame](const QRect& A, const QRect& B) {
        return std::abs(A.top() - Frame.top()) < std::abs(B.top() - Frame.top());
    });
    for (const QRect& R : Candidates)
        if ((Room.isEmpty() || Room.contains(R)) && Clear(R))
            return R.topLeft();
    return Frame.topLeft();
}

void TSystemMessageForm::ShowCentred(bool Modal) {
    if (!FOwner || !FOwner->isVisible())
        return;
    setFixedSize(size());
    PlaceWindow(this, FOwner);
    if (Modal) {
        // Never over another notice or the busy indicator: each stays readable. What lies below a
        // modal window takes no press meanwhile.
        move(ClearOfFrames(frameGeometry(), ShownNoticeFrames(this), AvailableArea(FOwner)));
    } else {
        // Clear of every window's buttons, fields and captions: a press meant for one reaches it.
        move(WindowNoticeSpot(frameGeometry(), this));
    }
    if (FOKBtn->isVisibleTo(this))
        FOKBtn->setFocus();
    if (Modal) {
        setResult(0);
        exec();
    } else {
        show();
    }
}

void TSystemMessageForm::ExecOnScreen() {
    if (isVisible())
        return;
    setFixedSize(size());
    PlaceWindow(this, nullptr);
    if (FOKBtn->isVisibleTo(this))
        FOKBtn->setFocus();
    setResult(0);
    exec();
}

void TSystemMessageForm::OKBtnClick() {
    done(mrOk);
}

void TSystemMessageForm::CancelBtnClick() {
    done(mrNo);
}

void TSystemMessageForm::reject() {
    // The close box, a click on a notice and the timer all end with mrCancel.
    done(mrCancel);
}

void TSystemMessageForm::FormClick() {
    if (!FOKBtn->isVisibleTo(this))
        close();
}

void TSystemMessageForm::Timer1Timer() {
    FTimer1->SetEnabled(false);
    FTimePassed = true;
    // A notice about a field stays until the manager has changed it.
    if (FField && FField->isVisible() && !FFieldChanged)
        return;
    close();
}

void TSystemMessageForm::AnchorToField(QWidget* Field) {
    if (!Field || FShowModal || FField)
        return;
    // One notice per field: the newer one tells the field's fault as it stands now.
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Other = qobject_cast<TSystemMessageForm*>(W);
            Other && Other != this && Other->FField == Field)
            Other->close();
    FField = Field;
    // The buttons and the other fields of the field's window stay in reach: the notice covers none
    // of them, so that a click meant for one never lands on the notice.
    move(FieldNoticeSpot(Field, frameGeometry().size(), this, 4));
    // The field's own value tells when it changed; a control without one counts a typed key.
    const QMetaProperty Value = Field->metaObject()->userProperty();
    FCountKeys = !(Value.isValid() && Value.hasNotifySignal());
    if (!FCountKeys)
        connect(Field, Value.notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("FieldChanged()")));
    // A date or number box reads what is typed into it only once the typing is done: a key typed (or
    // a text put into its line) is the change, not the value read later.
    if (auto* Box = qobject_cast<QAbstractSpinBox*>(Field)) {
        FCountKeys = true;
        if (auto* Line = Box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            connect(Line, &QLineEdit::textChanged, this, &TSystemMessageForm::FieldChanged);
    }
    // A grid is typed into through its cell editors, never itself: its cells tell the change.
    if (auto* View = qobject_cast<QAbstractItemView*>(Field); View && View->model()) {
        FCountKeys = false;
        connect(View->model(), &QAbstractItemModel::dataChanged, this, &TSystemMessageForm::FieldChanged);
    }
    Field->installEventFilter(this);
    connect(Field, &QObject::destroyed, this, [this] { close(); });
}

void TSystemMessageForm::FieldChanged() {
    FFieldChanged = true;
    close();
}

bool TSystemMessageForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FField) {
        if (Event->type() == QEvent::KeyPress && FCountKeys) {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            // A shortcut (Ctrl+A selecting the text) changes nothing.
            const bool Shortcut =
                Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if ((!Shortcut && !Key->text().isEmpty() && Key->text().at(0).isPrint()) ||
                Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete)
                FieldChanged();
        } else if (Event->type() == QEvent::Hide) {
            close();
        } else if (Event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
            // The manager went on to another control (a list's popup is still the field; the notice
            // itself taking the activation, or the program losing it, is not a move).
            QTimer::singleShot(0, this, [this] {
                QWidget* Now = QApplication::focusWidget();
                if (FField && Now && Now != FField && Now->window() != this && !FField->isAncestorOf(Now))
                    close();
            });
        }
        return false;
    }
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        FormClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TSystemMessageForm::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton)
        FormClick();
    QDialog::mouseReleaseEvent(Event);
}

TSystemMessageForm* ShowSystemMessage(QWidget* Owner, const QString& Text, int HideDelay, bool Modal) {
    return new TSystemMessageForm(Owner, Text, false, QImage(), true, HideDelay, Modal, false);
}

QWidget* FieldInFocus(const QWidget* Main) {
    auto Usable = [](QWidget* W) { return W && !qobject_cast<TSystemMessageForm*>(W) ? W : nullptr; };
    QWidget* Window = Usable(QApplication::activeModalWidget());
    if (!Window)
        Window = Usable(QApplication::activeWindow());
    if (!Window)
        Window = const_cast<QWidget*>(Main);
    if (!Window)
        return nullptr;
    QWidget* Field = Window->focusWidget();
    if (!Field || Field == Window || !Field->isVisible() || qobject_cast<QAbstractButton*>(Field) ||
        Field->focusPolicy() == Qt::NoFocus)
        return nullptr;
    // In the main window only a grid's open cell editor is a field; its grids and lists are not.
    if (Window == Main) {
        auto* View = Field->parentWidget()
                         ? qobject_cast<QAbstractItemView*>(Field->parentWidget()->parentWidget())
                         : nullptr;
        if (!View || Field->parentWidget() != View->viewport())
            return nullptr;
    }
    return Field;
}
