#include "trading/windowparts/OrderWindowParts.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "connections/login/DialogParts.h"
#include "model/Structure.h"
#include "windows/MainButtonEnter.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int cCloseSize = 26;

// The red frame over an input in error. A child of the input drawn above its parts, so the input
// keeps its own look (a style sheet border would restyle its buttons); the pointer goes through.
class TInputErrorFrame : public QWidget {
public:
    explicit TInputErrorFrame(QWidget* Input) : QWidget(Input) {
        setObjectName(Name());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(Input->rect());
        Input->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("InputErrorFrame"); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Resize || Event->type() == QEvent::ChildAdded) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(Watched, Event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(QPen(QColor(0xDD, 0x3C, 0x46), 1));
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TOrderCaption AddOrderCaption(TSimpleWindow* Form, const QString& PanelName, int Height, int CaptionWidth,
                              const QString& CaptionName, const QString& CloseName) {
    TOrderCaption S;
    S.Panel = new QWidget(Form);
    S.Panel->setObjectName(PanelName);
    S.Panel->setGeometry(0, 0, Form->width(), Height);
    S.Panel->setAutoFillBackground(true);
    S.Panel->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(PanelName));
    S.Caption = MakeLabel(S.Panel, 12, 0, QColor(0x19, 0x19, 0x19), 13, true);
    S.Caption->setObjectName(CaptionName);
    S.Caption->setGeometry(12, 0, CaptionWidth, Height);
    S.Close = new QToolButton(S.Panel);
    S.Close->setObjectName(CloseName);
    S.Close->setText(QStringLiteral("\u2715"));
    S.Close->setAutoRaise(true);
    S.Close->setGeometry(Form->width() - Height, (Height - cCloseSize) / 2, cCloseSize, cCloseSize);
    QObject::connect(S.Close, &QToolButton::clicked, Form, [Form] { Form->close(); });
    Form->SetCaptionStrip(S.Panel);
    return S;
}

TPlainCaption AddPlainCaption(TSimpleWindow* Form, const char* PanelName, int Height, const char* CaptionName,
                              const char* CloseName) {
    TPlainCaption S;
    S.Panel = new QWidget(Form);
    S.Panel->setObjectName(QLatin1String(PanelName));
    S.Panel->setAttribute(Qt::WA_StyledBackground);
    S.Panel->setGeometry(0, 0, Form->width(), Height);
    S.Caption = new QLabel(S.Panel);
    S.Caption->setObjectName(QLatin1String(CaptionName));
    S.Caption->setGeometry(12, 0, 300, Height);
    S.Caption->setStyleSheet(QStringLiteral("font-weight:bold;"));
    S.Close = new QPushButton(QStringLiteral("\u2715"), S.Panel);
    S.Close->setObjectName(QLatin1String(CloseName));
    S.Close->setFlat(true);
    S.Close->setGeometry(Form->width() - 34, (Height - 24) / 2, 28, 24);
    Form->SetCaptionStrip(S.Panel);
    return S;
}

QPushButton* AddPlainActionButton(QWidget* Parent, const char* Name, const QRect& At, const char* Colour,
                                  const char* DisabledColour) {
    auto* Button = new QPushButton(Parent);
    Button->setObjectName(QLatin1String(Name));
    Button->setGeometry(At);
    Button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;}"
                                         "QPushButton:disabled{background:%2;}")
                              .arg(QLatin1String(Colour), QLatin1String(DisabledColour)));
    return Button;
}

void PaintOrderBackground(QWidget* Form) {
    Form->setAutoFillBackground(true);
    QPalette Pal = Form->palette();
    Pal.setColor(QPalette::Window, QColor(0xF7, 0xF6, 0xF0));
    Form->setPalette(Pal);
}

void ShowSideCaption(QLabel* Label, const QString& Text, bool Buy) {
    Label->setText(Text);
    Label->setStyleSheet(Buy ? QStringLiteral("color:#1DC964;") : QStringLiteral("color:#DA3B45;"));
}

TOrderButtons AddOrderButtons(QWidget* Form, const QString& MainName, const QRect& MainAt,
                              const QString& CancelName, const QRect& CancelAt, std::function<void()> Click) {
    TOrderButtons B;
    B.Main = MakeButton(Form, true);
    B.Main->setObjectName(MainName);
    B.Main->setGeometry(MainAt);
    B.Main->OnClick = [Click](TAdvSmoothPanel*) { Click(); };
    B.Cancel = MakeButton(Form, false);
    B.Cancel->setObjectName(CancelName);
    B.Cancel->setGeometry(CancelAt);
    B.Cancel->OnClick = [Form](TAdvSmoothPanel*) { Form->close(); };
    for (TKELMButton* Button : {B.Main, B.Cancel})
        Button->Caption().SetLocation(cpCenterCenter);
    PressMainButtonOnEnter(Form, B.Main, [Main = QPointer<TKELMButton>(B.Main)] {
        if (Main)
            Main->Click();
    });
    return B;
}

void ShowInputCheck(QWidget* Input, const QString& Hint) {
    const bool Error = !Hint.isEmpty();
    if (Input->toolTip() != Hint)
        Input->setToolTip(Hint);
    if (Input->property("error").toBool() == Error)
        return;
    Input->setProperty("error", Error);
    QWidget* Frame = Input->findChild<QWidget*>(TInputErrorFrame::Name(), Qt::FindDirectChildrenOnly);
    if (!Frame && Error)
        Frame = new TInputErrorFrame(Input);
    if (Frame)
        Frame->setVisible(Error);
}

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked) {
    if (Locked) {
        Event->ignore();
        return;
    }
    Event->accept();
    Form->deleteLater();
}

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked,
                       const std::function<void()>& BaseClose) {
    if (Locked) {
        Event->ignore();
        return;
    }
    BaseClose();
    if (Event->isAccepted())
        Form->deleteLater();
}

void SetControlsEnabled(QWidget* Form, bool Enabled, const QWidget* Except) {
    for (QWidget* W : Form->findChildren<QWidget*>())
        if (W != Except)
            W->setEnabled(Enabled);
}

bool DropIdleWindow(TSimpleWindow* Open, ILockedWindows& Locked) {
    if (!Open)
        return true;
    if (Locked.IsLocked(Open->ClassName()))
        return false;
    delete Open;
    return true;
}

bool FocusOpenWindow(QWidget* Open, bool Raise) {
    if (!Open)
        return false;
    // One hidden for good (a dialog's Esc hides it without closing it) is no open window: left
    // standing it would be "focused" instead of a new one shown, for any account, from now on.
    if (!Open->isVisible()) {
        delete Open;
        return false;
    }
    Open->activateWindow();
    if (Raise)
        Open->raise();
    return true;
}

QWidget* ShowMadeWindow(const std::function<QWidget*()>& Make, bool Modal, const char* What) {
    QWidget* Made = nullptr;
    try {
        Made = Make();
        if (Modal)
            Made->setWindowModality(Qt::ApplicationModal);
        Made->show();
    } catch (const std::exception& E) {
        LogError(QLatin1String(What) + QStringLiteral(" exception: "), QString::fromUtf8(E.what()));
    }
    return Made;
}

bool CloseOnEscape(QWidget* Form, const QKeyEvent* Event) {
    if (Event->key() != Qt::Key_Escape)
        return false;
    Form->close();
    return true;
}

namespace {

bool SameVolume(double A, double B) {
    return std::abs(A - B) <= 1e-9 * std::max({1.0, std::abs(A), std::abs(B)});
}

} // namespace

void TOwnOrderMatch::Take(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                          std::uint8_t OrderSide, double Lots) {
    SymbolName = Symbol ? Symbol->SymbolName() : QString();
    Side = OrderSide;
    Volume = Lots;
    Observe(Trader);
}

void TOwnOrderMatch::Observe(const Structure::TTrader* Trader) {
    if (!Trader)
        return;
    for (int I = 0; Trader->Positions && I < Trader->Positions->Count(); ++I)
        PositionsBefore.insert(Trader->Positions->Pattern(I)->ID());
    for (int I = 0; I < Trader->PendingOrders->Count(); ++I)
        OrdersBefore.insert(Trader->PendingOrders->Pattern(I)->ID());
}

bool TOwnOrderMatch::IsOwnPosition(const Structure::TPosition& P, bool FromOrder) const {
    if (PositionsBefore.contains(P.ID()) || P.SymbolName() != SymbolName || P.PositionType != Side)
        return false;
    if (Volume > 0 && !SameVolume(P.Volume, Volume))
        return false;
    // A fill of an order the account had before is that order's; the request's own new order is
    // one the account did not have.
    if (P.OrderID > 0 && OrdersBefore.contains(P.OrderID))
        return false;
    return !FromOrder || P.OrderID > 0;
}

bool TOwnOrderMatch::IsOwnOrder(const Structure::TPendingOrder& O) const {
    if (OrdersBefore.contains(O.ID()) || O.SymbolName() != SymbolName)
        return false;
    // Kinds 100, 102, 104 buy; 101, 103, 105 sell.
    const std::uint8_t OrderSide = O.OrderKind() % 2 == 0 ? 105 : 104;
    if (OrderSide != Side)
        return false;
    return Volume <= 0 || SameVolume(O.Volume, Volume);
}

const Structure::TPosition* TOwnOrderMatch::OwnPosition(const Structure::TTrader* Trader,
                                                        bool FromOrder) const {
    for (int I = 0; Trader && Trader->Positions && I < Trader->Positions->Count(); ++I)
        if (const Structure::TPosition* P = Trader->Positions->Pattern(I); IsOwnPosition(*P, FromOrder))
            return P;
    return nullptr;
}

bool TOwnOrderMatch::HasOwnOrder(const Structure::TTrader* Trader) const {
    for (int I = 0; Trader && I < Trader->PendingOrders->Count(); ++I)
        if (IsOwnOrder(*Trader->PendingOrders->Pattern(I)))
            return true;
    return false;
}

QString WithAnswerLost(const QString& Notice) {
    QString Text = Notice;
    if (!Text.endsWith(QLatin1Char('.')))
        Text += QLatin1Char('.');
    return Text + QLatin1Char(' ') + cRWAnswerLost;
}

void TListedBeforeAnswer::Listed(QString Notice, bool Answered) {
    if (Answered) {
        FNotice.clear();
        FClose(std::move(Notice));
        return;
    }
    FNotice = std::move(Notice);
}

void TListedBeforeAnswer::Answered() {
    // The window's own copy: closing clears what is kept here.
    const QString Notice = std::exchange(FNotice, QString());
    if (!Notice.isEmpty())
        FClose(Notice);
}

bool TListedBeforeAnswer::AnswerLost() {
    const QString Notice = std::exchange(FNotice, QString());
    if (Notice.isEmpty())
        return false;
    FClose(WithAnswerLost(Notice));
    return true;
}
