/*
 * Builds a frameless, fixed-size result window in code and fills it in two stages. The constructor
 * lays out the controls and sets the captions and counts, while the failure text goes into the
 * memo only when the window is shown. The copy button works on two tracks: its clicked signal
 * copies the text, and an event filter on it changes the picture and hint. ShowResultOperationForm
 * creates and shows the window, which then looks after its own lifetime.
 */
#include "admin/ResultOperation.h"

#include "ClientLayer/Captions.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// More failures than this need the memo's scroll bar.
constexpr int cFailuresWithoutScroll = 4;

// The copy button's two pictures: two sheets, and a tick once copied.
QIcon CopyIcon(int Index) {
    // Both pictures are drawn on a transparent 18 by 18 pixmap, the size the button's icon is set
    // to. Index 0 gives the sheets, any other value the tick.
    QPixmap P(18, 18);
    P.fill(Qt::transparent);
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    if (Index == 0) {
        G.setPen(QPen(QColor(0x52, 0x60, 0x6D), 1.4));
        G.drawRoundedRect(QRectF(2.5, 5.5, 9, 10), 1.5, 1.5);
        G.drawRoundedRect(QRectF(6.5, 2.5, 9, 10), 1.5, 1.5);
    } else {
        G.setPen(QPen(QColor(0x2E, 0x8B, 0x57), 2.2));
        G.drawPolyline(QPolygonF({QPointF(3, 9.5), QPointF(7.5, 14), QPointF(15, 4.5)}));
    }
    return QIcon(P);
}

// "%s" placeholders filled in order.
QString FillPlaceholders(QString Text, const QStringList& Values) {
    // Each value replaces the first "%s" still left: "%s of %s" with 3 and 5 becomes "3 of 5".
    // Values beyond the last placeholder are dropped, and placeholders without a value stay. The
    // search starts at the beginning each time, so a value that itself held "%s" would be filled
    // by the next one; the callers here pass only numbers.
    for (const QString& V : Values) {
        const qsizetype At = Text.indexOf(QLatin1String("%s"));
        if (At < 0)
            break;
        Text.replace(At, 2, V);
    }
    return Text;
}

} // namespace

TResultOperationForm::TResultOperationForm(QWidget* AOwner, const QString& MessageText, int SuccessCount,
                                           int UnsuccessCount)
    : TSimpleWindow(AOwner), FMessage(MessageText), FSuccessCountAcc(SuccessCount),
      FUnuccessCountAcc(UnsuccessCount), FAllCount(SuccessCount + UnsuccessCount) {
    setObjectName(QStringLiteral("ResultOperationForm"));
    // Frameless means no system title bar, so the header panel supplies the title and a close
    // button of its own.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closing deletes the object, so a pointer to it is good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(440, 300);
    // The selector names the class, so the white background is not set on the child controls by
    // this rule.
    setStyleSheet(QStringLiteral("TResultOperationForm{background:white;}"));
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(1, 1, 1, 1);
    Column->setSpacing(0);
    HeaderPnl = new QWidget(this);
    HeaderPnl->setObjectName(QStringLiteral("HeaderPnl"));
    HeaderPnl->setFixedHeight(34);
    HeaderPnl->setAutoFillBackground(true);
    auto* H = new QHBoxLayout(HeaderPnl);
    H->setContentsMargins(14, 0, 6, 0);
    HeaderLbl = new QLabel(HeaderPnl);
    HeaderLbl->setObjectName(QStringLiteral("HeaderLbl"));
    HeaderLbl->setStyleSheet(QStringLiteral("font-weight:bold;color:#272944;"));
    H->addWidget(HeaderLbl, 1);
    BtnClose = new QToolButton(HeaderPnl);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("\u2715"));
    BtnClose->setAutoRaise(true);
    H->addWidget(BtnClose);
    Column->addWidget(HeaderPnl);
    auto* Body = new QWidget(this);
    auto* B = new QVBoxLayout(Body);
    B->setContentsMargins(14, 10, 14, 8);
    auto* InfoRow = new QHBoxLayout;
    InfoLbl = new QLabel(Body);
    InfoLbl->setObjectName(QStringLiteral("InfoLbl"));
    InfoRow->addWidget(InfoLbl, 1);
    CopyBtn = new QToolButton(Body);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    CopyBtn->setAutoRaise(true);
    CopyBtn->setIconSize(QSize(18, 18));
    InfoRow->addWidget(CopyBtn);
    B->addLayout(InfoRow);
    ResultMemo = new TKELMMemoEdit(Body);
    ResultMemo->setObjectName(QStringLiteral("ResultMemo"));
    // The user can select and copy the failures but not change them.
    ResultMemo->SetReadOnly(true);
    B->addWidget(ResultMemo, 1);
    Column->addWidget(Body, 1);
    auto* Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("BottomPnl"));
    auto* R = new QHBoxLayout(Bottom);
    R->setContentsMargins(14, 6, 14, 10);
    R->addStretch(1);
    CancelBtn = new QPushButton(Bottom);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setMinimumWidth(90);
    R->addWidget(CancelBtn);
    Column->addWidget(Bottom);

    HeaderLbl->setText(cMFOperationResult);
    setWindowTitle(cMFOperationResult);
    // The order of the values matters: first the accounts changed, then all of them. With 3
    // successes and 2 failures they are 3 and 5.
    InfoLbl->setText(FillPlaceholders(cROChangeInformation,
                                      {QString::number(FSuccessCountAcc), QString::number(FAllCount)}));
    CancelBtn->setText(cCDClose);
    // Gives the button its first picture and hint, which are set nowhere else before the window is
    // used.
    SetCopyImage(0);
    SetCaptionStrip(HeaderPnl);
    connect(BtnClose, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
    connect(CopyBtn, &QToolButton::clicked, this, [this] { CopyBtnClick(); });
    // The clicked signal tells nothing of the press or of the pointer coming and going, so the
    // picture needs the button's raw events.
    CopyBtn->installEventFilter(this);
}

// Fills the memo at each show and picks its scroll bar by the number of failures: 4 still go
// without one, 5 bring the vertical bar.
void TResultOperationForm::showEvent(QShowEvent* Event) {
    // The memo was shown before this window's event. Scroll bars first: a change of them empties it.
    ResultMemo->SetScrollBars(FUnuccessCountAcc > cFailuresWithoutScroll ? ssVertical : ssNone);
    ResultMemo->SetText(FMessage);
    TSimpleWindow::showEvent(Event);
}

// The text is taken from the whole memo, not from the selection; selecting only marks on screen
// what was copied.
void TResultOperationForm::CopyBtnClick() {
    ResultMemo->SelectAll();
    QApplication::clipboard()->setText(ResultMemo->Memo()->toPlainText());
}

// Index, picture and hint change together here, so CopyImageIndex agrees with what the button
// shows.
void TResultOperationForm::SetCopyImage(int Index) {
    FCopyImageIndex = Index;
    CopyBtn->setIcon(CopyIcon(Index));
    CopyBtn->setToolTip(Index == 0 ? cEFCopyError : cROCopied);
}

// The tick appears at the left press, before the click is complete, and goes when the pointer next
// leaves or enters the button. The index test avoids redrawing a picture that is already the first
// one. Events are passed on to the base class, so the button still gets the press and can emit its
// click.
bool TResultOperationForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == CopyBtn) {
        if (Event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            SetCopyImage(1);
        else if ((Event->type() == QEvent::Enter || Event->type() == QEvent::Leave) && FCopyImageIndex != 0)
            SetCopyImage(0);
    }
    return TSimpleWindow::eventFilter(Watched, Event);
}

// Returns at once without waiting for the window to close. A caller that keeps the result needs a
// QPointer, because the form deletes itself.
TResultOperationForm* ShowResultOperationForm(QWidget* Owner, const QString& MessageText, int SuccessCount,
                                              int UnsuccessCount) {
    auto* Form = new TResultOperationForm(Owner, MessageText, SuccessCount, UnsuccessCount);
    Form->show();
    return Form;
}
