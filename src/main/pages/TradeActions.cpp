// The trade actions of the main window: one table of what each action runs, and the handlers.

#include "main/pages/TradeActions.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/ModifyDeposit.h"
#include "admin/NewAccount.h"
#include "connections/BrokerSettings.h"
#include "main/pages/PageContext.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/windows/NewOrder.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeHost.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/RecoverPositions.h"
#include "trading/windows/clBuyOption.h"
#include "windows/WindowRegistries.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QPointer>

namespace {

// Connects the main window's trade actions to their handlers and opens the dialogs behind them.
// Create walks the table once and binds each action it was given; a handler then checks what it
// needs, such as the current trader, the connection or a right, and opens a window or asks a
// question. Most windows are handed to FOpened, which lists them while they live. Recovering a
// position and deleting a deposit open no window: they send their request to the server after the
// manager has answered yes.
constexpr int cTradeNoticeMs = 3000;

// What an action runs; none: its dialog comes later, and the action stays disabled until then.
using TActions = TTradeActions::TActions;

struct TTradeAction {
    QAction* TActions::*Action;
    void (TTradeActions::*Handler)();
};

// An action gets its handler only through a row here. The member pointers are resolved against the
// actions passed to Create, so the table itself holds no live object.
const TTradeAction TradeActionTable[] = {
    {&TActions::ANewMarketOrder, &TTradeActions::ANewMarketOrderExecute},
    {&TActions::ANewPendingOrder, &TTradeActions::ANewPendingOrderExecute},
    {&TActions::BuyOptionAct, &TTradeActions::BuyOptionActExecute},
    {&TActions::ARecoverAssets, &TTradeActions::ARecoverAssetsExecute},
    {&TActions::ARecoverToPosition, &TTradeActions::ARecoverToPositionExecute},
    {&TActions::ANewAccount, &TTradeActions::ANewAccountExecute},
    {&TActions::AEditClient, &TTradeActions::AEditClientExecute},
    {&TActions::AInoutDeposit, &TTradeActions::AInoutDepositExecute},
    {&TActions::ChangeDepositAct, &TTradeActions::ChangeDepositActExecute},
    {&TActions::DeleteDepositAct, &TTradeActions::DeleteDepositActExecute},
    {&TActions::AChangeStrategy, &TTradeActions::AChangeStrategyExecute},
    {&TActions::AEditHedgeSymbols, &TTradeActions::AEditHedgeSymbolsExecute},
};

} // namespace

TTradeActions::TTradeActions(TPageContext& Context, TOpenedWindows& Opened, QObject* Parent)
    : QObject(Parent), Ctx(Context), FOpened(Opened) {}

TTradeActions::~TTradeActions() = default;

// Made on first use and then kept, for the new order window, which takes it by reference. The
// other trading windows are each given a fresh host from TradeHost.
ITradeHost& TTradeActions::Host() {
    if (!FHost)
        FHost = TradeHost();
    return *FHost;
}

std::unique_ptr<ITradeHost> TTradeActions::TradeHost() {
    // The trader is asked for at each call and not fixed when the host is made, so a host follows
    // the current trader. The lambda holds this, so it may be called only while this object lives.
    return std::make_unique<TMainFormTradeHost>(
        Ctx.Session(), [this] { return Ctx.CurrentTraderID(); }, BrokerSettings().About.UseStopLevel);
}

// To be called once: a second call would add another connection to each action, and one click
// would then run its handler twice.
void TTradeActions::Create(const TActions& Actions, TClickedRow ClickedRow) {
    FActions = Actions;
    FClickedRow = std::move(ClickedRow);
    for (const TTradeAction& Entry : TradeActionTable) {
        QAction* Action = FActions.*Entry.Action;
        // An action the shell did not supply is null and is passed over.
        if (!Action)
            continue;
        if (!Entry.Handler) {
            Action->setEnabled(false);
            continue;
        }
        connect(Action, &QAction::triggered, this, [this, Handler = Entry.Handler] { (this->*Handler)(); });
    }
}

void TTradeActions::ChangePositionOrOrder(int TraderID, int OrderID, bool IsPendingOrder) {
    // Negative ids mean that nothing is chosen and end the call silently, even offline; the
    // connection notice is shown only when there is something to change.
    if (TraderID < 0 || OrderID < 0)
        return;
    if (!Ctx.IsOnlineServerStatus()) {
        Ctx.ShowNotice(cMOFNoConnectionServer, cTradeNoticeMs, false);
        return;
    }
    // A manager without the trading right has no change to make: nothing opens.
    if (!Ctx.Access().IsInRights(204))
        return;
    QWidget* Form = nullptr;
    if (IsPendingOrder)
        Form = ShowChangePendingOrderForm(Ctx.Window(), Ctx.Session(), TradeHost(), TraderID, OrderID);
    else
        Form = ShowChangePositionForm(Ctx.Window(), Ctx.Session(), TradeHost(), TraderID, OrderID);
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    if (Form)
        TrackOpenWindow(Form);
}

// The windows of the trading dialogs' module.
void TTradeActions::ANewPendingOrderExecute() {
    // The trader must be found in the main filter, not merely have an id, before the window opens.
    if (!Ctx.Data() || !Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID()))
        return;
    ShowNewPendingOrderForm(Ctx.Window(), Ctx.Session(), TradeHost(), Ctx.CurrentTraderID(),
                            Ctx.Session().SelectedSymbol());
}

void TTradeActions::BuyOptionActExecute() {
    if (Ctx.CurrentTraderID() == -1)
        return;
    CallBuyOptionForm(Ctx.Window(), Ctx.Session(), TradeHost(), Ctx.CurrentTraderID());
}

void TTradeActions::ARecoverAssetsExecute() {
    ShowRecoverPositionsForm(Ctx.Window(), Ctx.Session());
}

void TTradeActions::ANewMarketOrderExecute() {
    // Tested before the call because ShowNewMarketOrderForm begins by removing the open order
    // window; without a current trader that window stays as it is.
    if (Ctx.CurrentTraderID() != -1 && Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID()))
        ShowNewMarketOrderForm();
}

void TTradeActions::ShowNewMarketOrderForm() {
    // An order window left from before is replaced unless its class name is locked. This precedes
    // the connection test, so offline the old window goes and only the notice appears.
    if (TNewOrderForm* Old = NewOrder::Instance();
        Old && !Ctx.Session().LockedWindows().IsLocked(Old->ClassName()))
        delete Old;
    if (!Ctx.IsOnlineServerStatus()) {
        Ctx.ShowNotice(cMOFNoConnectionServer, cTradeNoticeMs, false);
        return;
    }
    const Structure::TTrader* Trader = Ctx.CurrentTraderID() == -1
                                           ? nullptr
                                           : Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID());
    if (!Trader)
        return;
    QString Reason;
    // Reason is filled in by the check and shown as the notice when the order is refused.
    if (!CanOpenOrder(Trader, Reason)) {
        Ctx.ShowNotice(Reason, cTradeNoticeMs, false);
        return;
    }
    // The symbol of the row the manager right-clicked in the current positions pane.
    int OrderIndex = -1;
    // Without a row callback the symbol stays null and OrderIndex stays -1, and the window's
    // parameters are built from the trader alone.
    Structure::TSymbol* Symbol = FClickedRow ? FClickedRow(*Trader, OrderIndex) : nullptr;
    const TOrderParameters Parameters = TOrderParameters::Init(Symbol, Trader->ID(), OrderIndex);
    TNewOrderForm* Form =
        NewOrder::ShowNewOrderForm(Ctx.Window(), Parameters, Host(), Ctx.Session().ProfileState());
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    FOpened.AddOpenWindow(Form);
}

void TTradeActions::ARecoverToPositionExecute() {
    QAction* Action = FActions.ARecoverToPosition;
    // The operation travels in the action's "Tag" property, which must be set before the action is
    // triggered. A property that was never set converts to 0, so 0 counts as no operation.
    const int OperationID = Action ? Action->property("Tag").toInt() : 0;
    if (OperationID == 0)
        return;
    const Structure::TDeal* Deal = Ctx.Data()->DealByID(OperationID);
    if (!Deal)
        return;
    // The deal stores only the symbol's name, so the symbol is looked up to learn whether it still
    // exists and may be traded. Either failure is told in a notice before any question is asked.
    const Structure::TSymbol* Symbol = Ctx.Data()->Symbols()->GetSymbolByName(Deal->SymbolName);
    if (!Symbol) {
        Ctx.ShowNotice(NewOrderChecks::FormatS(cThisSymbolNotFound, {Deal->SymbolName}), cTradeNoticeMs, false);
        return;
    }
    if (Symbol->TradeForbidden) {
        Ctx.ShowNotice(NewOrderChecks::FormatS(cMOFTradingSymbolForbidden, {Deal->SymbolName}), cTradeNoticeMs,
                       false);
        return;
    }
    const QString Number = QString::number(OperationID);
    // Arabic runs from right to left, so the pieces are joined in the opposite order: for
    // operation 512 the string is "?512# " and then the text, where other languages get the text
    // and then " #512?".
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Number + QStringLiteral("# ") + cSMRecoverToPosition
                                 : cSMRecoverToPosition + QStringLiteral(" #") + Number + QStringLiteral("?");
    // The answer may come after the context is gone; the QPointer is then null and nothing is
    // sent. The lambda captures no this, so it does not depend on this object either.
    QPointer<TPageContext> Context(&Ctx);
    Ctx.AskQuestion(Question, [Context, OperationID](bool Yes) {
        if (!Yes || !Context)
            return;
        // The server link is fetched when the answer arrives, not when the question is put, and
        // may be null by then.
        if (TServerRequests* Link = Context->Server())
            Link->Broker_RecoverToPosition(OperationID, Context->AnswerHandler(), mptMiddle, 1);
    });
}

void TTradeActions::CloseOrder(int TraderID, int OrderID, bool IsPendingOrder) {
    // Here the connection is tested first, so offline the notice appears even for negative ids,
    // unlike in ChangePositionOrOrder.
    if (!Ctx.IsOnlineServerStatus()) {
        Ctx.ShowNotice(cMCPNoConnectToServer, cTradeNoticeMs, false);
        return;
    }
    if (!Ctx.Access().IsInRights(204) || TraderID < 0 || OrderID < 0)
        return;
    QWidget* Form = nullptr;
    // A pending order is deleted while an open position is closed, hence the two windows for one
    // call.
    if (IsPendingOrder)
        Form = ShowDeleteOrderMessageForm(Ctx.Window(), Ctx.Session(), TradeHost(), TraderID, OrderID);
    else
        Form = ShowClosePositionForm(Ctx.Window(), Ctx.Session(), TradeHost(), TraderID, OrderID);
    if (!Form)
        return;
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    TrackOpenWindow(Form);
}

// --- The account editor, the money of an account and the coverage settings ---

void TTradeActions::TrackOpenWindow(QWidget* Form) {
    // Form has to be a TSimpleWindow, since qobject_cast turns any other widget into null.
    if (!Form)
        return;
    // The window itself is listed: it leaves the list when it is gone.
    FOpened.AddOpenWindow(qobject_cast<TSimpleWindow*>(Form));
}

void TTradeActions::ANewAccountExecute() {
    // The id -1 asks the account editor for a new account; AEditClientExecute opens the same
    // editor with the current trader's id.
    if (TNewAccountForm* Form = ShowNewAccountForm(Ctx.Window(), Ctx.Session(), -1))
        TrackOpenWindow(Form);
}

void TTradeActions::AEditClientExecute() {
    // Comes before the trader test, so a manager without account groups is told the reason even
    // when no trader is chosen.
    if (Ctx.Data()->Groups()->Count() == 0) {
        Ctx.ShowNotice(cMFAccountGroupNoRight, 3000, false);
        return;
    }
    if (Ctx.CurrentTraderID() == -1 || !Ctx.Data()->MainFilter()->GetTraderByID(Ctx.CurrentTraderID()))
        return;
    if (TNewAccountForm* Form = ShowNewAccountForm(Ctx.Window(), Ctx.Session(), Ctx.CurrentTraderID()))
        TrackOpenWindow(Form);
}

void TTradeActions::AInoutDepositExecute() {
    if (Ctx.CurrentTraderID() == -1)
        return;
    TDepositOperationsForm* Form =
        ShowDepositOperationsForm(Ctx.Window(), Ctx.Session(), Ctx.CurrentTraderID(), Ctx.Session().UserID);
    if (!Form)
        return;
    // The deposit window gets the two actions whose handlers below work on its selected row.
    Form->SetActions(FActions.ChangeDepositAct, FActions.DeleteDepositAct);
    TrackOpenWindow(Form);
}

void TTradeActions::ChangeDepositActExecute() {
    // The change action works only on the open deposit window; without one, or with no row
    // selected (a negative id), it does nothing.
    if (!DepositOperationsForm)
        return;
    const int OperationID = DepositOperationsForm->SelectedOperationID();
    if (OperationID < 0)
        return;
    // Over the deposit window, owned by the main window like every dialog.
    if (TModifyDepositForm* Form = ShowModifyDepositForm(Ctx.Window(), Ctx.Session(), OperationID,
                                                         DepositOperationsForm->TraderID())) {
        Form->raise();
        // The deposit window and its editor end together.
        FOpened.AddEditor(DepositOperationsForm, Form);
    }
}

void TTradeActions::DeleteDepositActExecute() {
    if (!DepositOperationsForm)
        return;
    // The id is read before the question and captured by value, so selecting another row while the
    // question is open does not change which deposit is deleted.
    const int OperationID = DepositOperationsForm->SelectedOperationID();
    if (OperationID < 0)
        return;
    QPointer<TPageContext> Context(&Ctx);
    Ctx.AskQuestion(cSMDeleteDeposit, [Context, OperationID](bool Yes) {
        if (!Yes || !Context)
            return;
        // As in ARecoverToPositionExecute, the link is fetched at the time of the answer, and
        // without one no request is sent.
        if (TServerRequests* Link = Context->Server())
            Link->Broker_DeleteDeposit(OperationID, Context->AnswerHandler(), mptMiddle, 1);
    });
}

void TTradeActions::AChangeStrategyExecute() {
    // The window is listed only if one was returned; a null result ends the action quietly.
    if (TEditClientHedgeForm* Form =
            ShowEditClientHedgeForm(Ctx.Window(), Ctx.Session(), Ctx.CurrentTraderID()))
        TrackOpenWindow(Form);
}

void TTradeActions::AEditHedgeSymbolsExecute() {
    const QString Symbol = Ctx.Session().SelectedSymbol();
    // With no symbol selected or no server connection the action ends without a notice, unlike the
    // order actions, which tell the manager that they are offline.
    if (Symbol.isEmpty() || !Ctx.IsServerConnected())
        return;
    if (TEditHedgeSymbolForm* Form = ShowEditHedgeSymbolForm(Ctx.Window(), Ctx.Session(), Symbol))
        TrackOpenWindow(Form);
}
