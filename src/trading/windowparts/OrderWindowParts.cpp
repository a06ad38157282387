/*
 * Builds the parts order windows share (captions, buttons, error frames), decides when such a
 * window may close or be reused, and finds a sent request's result among the account's records.
 * For the last, TOwnOrderMatch first gathers the IDs already held through Observe, then Take fixes
 * symbol, side and volume and freezes those IDs. From then on Candidates picks the new records
 * that fit, and Outcome, OwnListed and MayBe turn them into notices. The text helpers at the end
 * word single records, uncertain results and lost answers.
 */
#include "trading/windowparts/OrderWindowParts.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "connections/login/DialogParts.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "trading/rules/NewOrderChecks.h"
#include "windows/HeldRequests.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>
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
        // A child added to the input later would lie above the frame, so the frame is raised again
        // then as well as refitted on a resize.
        if (Event->type() == QEvent::Resize || Event->type() == QEvent::ChildAdded) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(Watched, Event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(QPen(QColor(0xDD, 0x3C, 0x46), 1));
        // A one pixel pen draws a rectangle one pixel wider and higher than its size: without the
        // adjustment the right and bottom lines would fall outside the widget.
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
    // The rule selects by object name, so the white stays on the panel and is not inherited by the
    // label and button on it.
    S.Panel->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(PanelName));
    S.Caption = MakeLabel(S.Panel, 12, 0, QColor(0x19, 0x19, 0x19), 13, true);
    S.Caption->setObjectName(CaptionName);
    S.Caption->setGeometry(12, 0, CaptionWidth, Height);
    S.Close = new QToolButton(S.Panel);
    S.Close->setObjectName(CloseName);
    S.Close->setText(QStringLiteral("\u2715"));
    S.Close->setAutoRaise(true);
    // The button starts Height from the right edge: with a Height of 40 it lies 7 from the top and
    // leaves 14 free on its right.
    S.Close->setGeometry(Form->width() - Height, (Height - cCloseSize) / 2, cCloseSize, cCloseSize);
    // Closing goes through the form's close event, so a form locked for its request can still
    // refuse it.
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

// Click is what the main button runs, and Enter presses that same button instead of calling Click
// itself. The cancel button only closes the form, so the form's close event has the last word.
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
    // The guarded pointer turns Enter into nothing once the button is gone, should the handler
    // outlive it.
    PressMainButtonOnEnter(Form, B.Main, [Main = QPointer<TKELMButton>(B.Main)] {
        if (Main)
            Main->Click();
    });
    return B;
}

// An empty Hint means the input is in order. The "error" property remembers the last state, so
// repeated checks with the same result leave the frame alone; a changed reason still reaches the
// tip, which is set before that test.
void ShowInputCheck(QWidget* Input, const QString& Hint) {
    const bool Error = !Hint.isEmpty();
    if (Input->toolTip() != Hint)
        Input->setToolTip(Hint);
    TellReason(Input, Hint);
    if (Input->property("error").toBool() == Error)
        return;
    Input->setProperty("error", Error);
    // The frame is made on the first error and afterwards only shown or hidden. Looking among
    // direct children keeps the frame of an input nested in this one from being taken for its own.
    QWidget* Frame = Input->findChild<QWidget*>(TInputErrorFrame::Name(), Qt::FindDirectChildrenOnly);
    if (!Frame && Error)
        Frame = new TInputErrorFrame(Input);
    if (Frame)
        Frame->setVisible(Error);
}

namespace {

// Locked for a request that waits at the send gate: nothing of it is out, so the window may go (its
// wait frees the request unsent).
bool KeptLocked(QWidget* Form, bool Locked) {
    const TRequestWait* Wait = TRequestWait::Of(Form);
    // A locked form with no wait, or with one that is not waiting, stays locked too: only a
    // request still at the gate lifts the lock.
    return Locked && !(Wait && Wait->IsWaiting() && Wait->IsGated());
}

} // namespace

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked) {
    if (KeptLocked(Form, Locked)) {
        Event->ignore();
        return;
    }
    Event->accept();
    // The form is still handling its own close event here, so it is deleted later, from the event
    // loop.
    Form->deleteLater();
}

void CloseUnlessLocked(QWidget* Form, QCloseEvent* Event, bool Locked,
                       const std::function<void()>& BaseClose) {
    if (KeptLocked(Form, Locked)) {
        Event->ignore();
        return;
    }
    // The base handler may refuse the close by ignoring the event; the form is then kept, so the
    // event is looked at only after it ran. BaseClose must be set.
    BaseClose();
    if (Event->isAccepted())
        Form->deleteLater();
}

// Every descendant is set, whatever its state was before, so a window with inputs disabled for
// other reasons has to disable them again after enabling. Only Except itself is passed over: its
// own children are not, and Qt keeps it disabled under a disabled parent.
void SetControlsEnabled(QWidget* Form, bool Enabled, const QWidget* Except) {
    for (QWidget* W : Form->findChildren<QWidget*>())
        if (W != Except)
            W->setEnabled(Enabled);
}

// True means that no window stands in the way any more, false that a locked one was kept.
bool DropIdleWindow(TSimpleWindow* Open, ILockedWindows& Locked) {
    if (!Open)
        return true;
    if (Locked.IsLocked(Open->ClassName()))
        return false;
    // The window is gone at once, so this must not be reached from one of its own handlers, and a
    // plain pointer to it is no longer valid afterwards.
    delete Open;
    return true;
}

// False tells the caller to make a new window; Open may have been deleted by then, so it must not
// be used again.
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

// An exception is logged and goes no further. Null comes back when Make threw; when a later step
// threw, the window already made is returned. Make must not return null, as its result is used
// unchecked.
QWidget* ShowMadeWindow(const std::function<QWidget*()>& Make, bool Modal, const char* What) {
    QWidget* Made = nullptr;
    try {
        Made = Make();
        // Qt applies a changed modality only when a window is shown, so it is set before show.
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
    // The tolerance grows with the volumes but never falls below 1e-9: 0.1 + 0.2 equals 0.3 here,
    // while 0.01 and 0.02 stay apart. At 1000 lots the allowed difference is 1e-6.
    return std::abs(A - B) <= 1e-9 * std::max({1.0, std::abs(A), std::abs(B)});
}

} // namespace

void TOwnOrderMatch::Take(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                          std::uint8_t OrderSide, double Lots) {
    SymbolName = Symbol ? Symbol->SymbolName() : QString();
    Side = OrderSide;
    Volume = Lots;
    // Observe does nothing once Sent is set, so it has to run before the flag; otherwise records
    // that arrived since the last look would pass for the request's own.
    Observe(Trader);
    Sent = true;
}

void TOwnOrderMatch::Observe(const Structure::TTrader* Trader) {
    if (!Trader || Sent)
        return;
    // An account may come without a position list, which counts as no positions; its pending order
    // list is taken to be there.
    for (int I = 0; Trader->Positions && I < Trader->Positions->Count(); ++I)
        PositionsBefore.insert(Trader->Positions->Pattern(I)->ID());
    for (int I = 0; I < Trader->PendingOrders->Count(); ++I)
        OrdersBefore.insert(Trader->PendingOrders->Pattern(I)->ID());
}

namespace {

QString SideText(std::uint8_t Side) {
    // 105 is buy; any other value reads as sell.
    return Side == 105 ? cMOFBuy : cMOFSell;
}

} // namespace

QString ListedRecordText(const Structure::TPosition& P) {
    return NewOrderChecks::FormatS(cRWListedPosition,
                                   {QString::number(P.ID()), P.SymbolName(), SideText(P.PositionType),
                                    FormatGeneral(P.Volume), FormatGeneral(P.OpenPrice)});
}

QString ListedRecordText(const Structure::TPendingOrder& O) {
    return NewOrderChecks::FormatS(cRWListedOrder, {QString::number(O.ID()), O.SymbolName(),
                                                    O.FormattedOrderKind(true), FormatGeneral(O.Volume),
                                                    O.FormattedOpenPrice()});
}

// Direction picks its caption by index without a check, so it must lie within the caption table.
QString ListedRecordText(const TOptionPosition& O) {
    return NewOrderChecks::FormatS(cRWListedOption, {QString::number(O.ID), O.SettingName,
                                                     OptionDirectionCaptions[std::size_t(O.Direction)],
                                                     QString::number(O.InvestmentSum)});
}

// The pointers lead into the trader's own lists, so the candidates are good only while those lists
// stay unchanged. An order and its fills count as one candidate.
struct TOwnOrderMatch::TCandidates {
    std::vector<const Structure::TPendingOrder*> Orders;
    std::vector<const Structure::TPosition*> Positions;
    // What was filled at once of each new order: part of that order's outcome.
    QHash<int, double> Filled;
    std::size_t Count() const { return Orders.size() + Positions.size(); }
    QStringList Records() const {
        QStringList Texts;
        for (const Structure::TPendingOrder* O : Orders)
            Texts << ListedRecordText(*O);
        for (const Structure::TPosition* P : Positions)
            Texts << ListedRecordText(*P);
        return Texts;
    }
};

// Orders are gathered first, because the position loop assigns fills to them, and volumes are
// compared last, when the fills are summed. Say 1.0 was asked, new order 17 lists 0.6 and a new
// position of 0.4 carries order 17: Filled[17] becomes 0.4, the position is no candidate of its
// own, and 0.6 + 0.4 keeps the order. A Volume of zero or less fits any record.
TOwnOrderMatch::TCandidates TOwnOrderMatch::Candidates(const Structure::TTrader& Trader, bool Pending,
                                                       bool AnyVolume) const {
    auto VolumeFits = [&](double Listed) { return AnyVolume || Volume <= 0 || SameVolume(Listed, Volume); };
    TCandidates C;
    for (int I = 0; Pending && I < Trader.PendingOrders->Count(); ++I) {
        const Structure::TPendingOrder* O = Trader.PendingOrders->Pattern(I);
        // Kinds 100, 102, 104 buy; 101, 103, 105 sell.
        const std::uint8_t OrderSide = O->OrderKind() % 2 == 0 ? 105 : 104;
        if (!OrdersBefore.contains(O->ID()) && O->SymbolName() == SymbolName && OrderSide == Side)
            C.Orders.push_back(O);
    }
    for (int I = 0; Trader.Positions && I < Trader.Positions->Count(); ++I) {
        const Structure::TPosition* P = Trader.Positions->Pattern(I);
        if (PositionsBefore.contains(P->ID()) || P->SymbolName() != SymbolName || P->PositionType != Side)
            continue;
        // A market order fills no order; a pending order's fill carries an order the account did not
        // have before.
        if (Pending ? (P->OrderID <= 0 || OrdersBefore.contains(P->OrderID)) : P->OrderID > 0)
            continue;
        // For a market order C.Orders is empty, so each position goes to the second branch and is
        // kept until the volume test. For a pending order of 1.0 whose order is not listed, a
        // position of 0.4 is left out and one of 1.0 is kept.
        if (std::any_of(C.Orders.begin(), C.Orders.end(), [&](const auto* O) { return O->ID() == P->OrderID; }))
            C.Filled[P->OrderID] += P->Volume;
        // Part of a new order filled, its order not listed (yet): the order with the rest is the
        // outcome, and its listing may come after the fill's.
        else if (!Pending || Volume <= 0 || P->Volume >= Volume || SameVolume(P->Volume, Volume))
            C.Positions.push_back(P);
    }
    std::erase_if(C.Orders, [&](const auto* O) { return !VolumeFits(O->Volume + C.Filled.value(O->ID())); });
    std::erase_if(C.Positions, [&](const auto* P) { return !VolumeFits(P->Volume); });
    return C;
}

QString TOwnOrderMatch::Outcome(const Structure::TTrader* Trader, bool Pending, bool Answered,
                                const QString& Asked, bool Held) const {
    if (!Trader)
        return QString();
    // Until the server took the request, only a record with everything it fixed may be its own.
    const TCandidates C = Candidates(*Trader, Pending, Answered);
    if (C.Count() == 0)
        return QString();
    // One candidate is named as the result only when the server answered or holds the request;
    // several, or one without either, are worded as what may be it. Held alone does not loosen the
    // volume test, Answered does.
    if ((Answered || Held) && C.Count() == 1) {
        // Told where the server filled another volume than asked.
        auto FilledNote = [&](double Listed) {
            return Volume > 0 && !SameVolume(Listed, Volume)
                       ? QStringLiteral(". ") +
                             NewOrderChecks::FormatS(cMOFVolumeFilled, {FormatGeneral(Listed), FormatGeneral(Volume)})
                       : QString();
        };
        if (!C.Orders.empty()) {
            const Structure::TPendingOrder& O = *C.Orders.front();
            // The note compares what was filled at once, if anything, with what was asked: an
            // order listing 0.6 after a fill of 0.4 reports 0.4 against 1.0. With no fill the
            // listed volume is compared.
            const double AtOnce = C.Filled.value(O.ID());
            return cMOFOrderPlacedSuccessfully + FilledNote(AtOnce > 0 ? AtOnce : O.Volume);
        }
        const Structure::TPosition& P = *C.Positions.front();
        return NewOrderChecks::FormatS(cMOFPositionOpenedByPrice, {FormatGeneral(P.OpenPrice)}) +
               FilledNote(P.Volume);
    }
    return MayBeOutcome(C.Records(), Asked, Answered || Held);
}

// Gives a text only for a single record that also fits the volume. Outcome then repeats the same
// strict search with Held set and so takes its single record branch, where the empty Asked is not
// used.
QString TOwnOrderMatch::OwnListed(const Structure::TTrader* Trader, bool Pending) const {
    if (!Trader || Candidates(*Trader, Pending, false).Count() != 1)
        return QString();
    return Outcome(Trader, Pending, false, QString(), true);
}

// An order that is no longer listed may have been filled: the first position that carries its ID
// is named, and Deleted is returned when there is none or no trader.
QString GoneOrderOutcome(const Structure::TTrader* Trader, int OrderID, const QString& Deleted) {
    for (int I = 0; Trader && Trader->Positions && I < Trader->Positions->Count(); ++I)
        if (const Structure::TPosition* P = Trader->Positions->Pattern(I); P->OrderID == OrderID)
            return NewOrderChecks::FormatS(cMPFOrderPosition, {QString::number(P->ID()), QString::number(OrderID)});
    return Deleted;
}

const Structure::TTrader* DataTrader(const Structure::TData& Data, int TraderID) {
    return Data.MainFilter() ? Data.MainFilter()->GetTraderByID(TraderID) : nullptr;
}

QString TOwnOrderMatch::MayBe(const Structure::TTrader* Trader, bool Pending, const QString& Asked) const {
    if (!Trader || !Sent)
        return QString();
    // Those with everything it fixed are its outcome (Outcome); the rest may be.
    const TCandidates C = Candidates(*Trader, Pending, true);
    return C.Count() == 0 ? QString() : MayBeOutcome(C.Records(), Asked, true);
}

// Twelve significant digits hide rounding noise, so a volume computed as 0.1 + 0.2 and one typed
// as 0.3 give the same text.
QString OrderFixedText(const QString& SymbolName, std::uint8_t Side, double Volume, double Price) {
    const QString Number = QStringLiteral("%1");
    return HeldFixedText({{QStringLiteral("symbol"), SymbolName},
                          {QStringLiteral("side"), QString::number(Side)},
                          {QStringLiteral("volume"), Number.arg(Volume, 0, 'g', 12)},
                          {QStringLiteral("price"), Number.arg(Price, 0, 'g', 12)}});
}

QString WithAnswerLost(const QString& Notice) {
    // A notice that already says so comes back unchanged, so calling this twice adds the sentence
    // once.
    if (Notice.contains(cRWAnswerLost))
        return Notice;
    QString Text = Notice;
    if (!Text.endsWith(QLatin1Char('.')))
        Text += QLatin1Char('.');
    return Text + QLatin1Char(' ') + cRWAnswerLost;
}

QString MayBeOutcome(const QStringList& Records, const QString& Asked, bool Answered) {
    const QString Text = NewOrderChecks::FormatS(cRWMayBeOutcome, {Records.join(QStringLiteral(", ")), Asked});
    // Without an answer the text opens by saying that the answer was lost; callers pass true when
    // the server answered or holds the request.
    return Answered ? Text : cRWAnswerLost + QLatin1Char(' ') + Text;
}
