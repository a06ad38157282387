// The trade actions of the main window: one table of what each action runs, and the handlers.

#include "main/pages/TradeActions.h"

#include "ClientLayer/Captions.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/ModifyDeposit.h"
#include "admin/NewAccount.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "connections/BrokerSettings.h"
#include "main/Main.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "trading/NewOrder.h"
#include "trading/NewOrderChecks.h"
#include "trading/TradeHost.h"
#include "trading/dialogs/ChangePendingOrder.h"
#include "trading/dialogs/ChangePosition.h"
#include "trading/dialogs/ClosePosition.h"
#include "trading/dialogs/DeleteOrderMessage.h"

#include <QAction>

namespace {

constexpr int cNoticeMs = 3000;

// What an action runs; none: its dialog comes later, and the action stays disabled until then.
struct TTradeAction {
    const char* Name;
    void (TTradeActions::*Handler)();
};

const TTradeAction TradeActionTable[] = {
    {"ANewMarketOrder", &TTradeActions::ANewMarketOrderExecute},
    {"ANewPendingOrder", &TTradeActions::ANewPendingOrderExecute},
    {"BuyOptionAct", &TTradeActions::BuyOptionActExecute},
    {"ARecoverAssets", &TTradeActions::ARecoverAssetsExecute},
    {"ARecoverToPosition", &TTradeActions::ARecoverToPositionExecute},
    {"ANewAccount", &TTradeActions::ANewAccountExecute},
    {"AEditClient", &TTradeActions::AEditClientExecute},
    {"AInoutDeposit", &TTradeActions::AInoutDepositExecute},
    {"ChangeDepositAct", &TTradeActions::ChangeDepositActExecute},
    {"DeleteDepositAct", &TTradeActions::DeleteDepositActExecute},
    {"AChangeStrategy", &TTradeActions::AChangeStrategyExecute},
    {"AEditHedgeSymbols", &TTradeActions::AEditHedgeSymbolsExecute},
};

} // namespace

TTradeActions::TTradeActions(TMainForm& Main) : QObject(&Main), MF(Main) {}

TTradeActions::~TTradeActions() = default;

ITradeHost& TTradeActions::Host() {
    if (!FHost)
        FHost = std::make_unique<TMainFormTradeHost>(
            MF, [this] { return MF.PageContext().CurrentTraderID(); }, BrokerSettings().About.UseStopLevel);
    return *FHost;
}

void TTradeActions::Create() {
    for (const TTradeAction& Entry : TradeActionTable) {
        QAction* Action = MF.ActionByName(QLatin1String(Entry.Name));
        if (!Action)
            continue;
        if (!Entry.Handler) {
            Action->setEnabled(false);
            continue;
        }
        connect(Action, &QAction::triggered, this, [this, Handler = Entry.Handler] { (this->*Handler)(); });
    }
    // The current positions pane opens the new order window for the account it shows.
    MF.PositionsPane->Openers.NewMarketOrder = [this](int) { ShowNewMarketOrderForm(); };
    // "Modify" of a position or a pending order, in the current positions pane and the coverage page.
    auto Modify = [this](int TraderID, int OrderID, bool IsPendingOrder) {
        ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
    };
    MF.PositionsPane->Openers.ChangePositionOrOrder = Modify;
    if (MF.CoveragePage)
        MF.CoveragePage->Openers.ChangePositionOrOrder = Modify;
    // Closing a position or deleting a pending order, from the positions pane and the coverage page.
    MF.PositionsPane->Openers.CloseOrder = [this](int TraderID, int OrderID, bool IsPendingOrder) {
        CloseOrder(TraderID, OrderID, IsPendingOrder);
    };
    if (MF.CoveragePage)
        MF.CoveragePage->Openers.ClosePositionOrDeletePendingOrder = [this](int TraderID, int OrderID,
                                                                            bool IsPendingOrder) {
            CloseOrder(TraderID, OrderID, IsPendingOrder);
        };
}

void TTradeActions::ChangePositionOrOrder(int TraderID, int OrderID, bool IsPendingOrder) {
    if (TraderID < 0 || OrderID < 0)
        return;
    if (!MF.IsOnlineServerStatus()) {
        MF.ShowNotice(cMOFNoConnectionServer, cNoticeMs, false);
        return;
    }
    // A manager without the trading right has no change to make: nothing opens.
    if (!MF.Access.IsInRights(204))
        return;
    QWidget* Form = nullptr;
    if (IsPendingOrder)
        Form = ShowChangePendingOrderForm(&MF, MF, MF.TradeHost(), TraderID, OrderID);
    else
        Form = ShowChangePositionForm(&MF, MF, MF.TradeHost(), TraderID, OrderID);
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    if (Form)
        TrackOpenWindow(Form, QString::fromLatin1(Form->metaObject()->className()));
}

// The windows of the trading dialogs' module, opened by the main window (Main_TradingDialogs.cpp).
void TTradeActions::ANewPendingOrderExecute() {
    MF.ANewPendingOrderExecute();
}

void TTradeActions::BuyOptionActExecute() {
    MF.BuyOptionActExecute();
}

void TTradeActions::ARecoverAssetsExecute() {
    MF.ARecoverAssetsExecute();
}

void TTradeActions::ANewMarketOrderExecute() {
    if (MF.PageContext().CurrentTraderID() != -1 && MF.Data->MainFilter()->GetTraderByID(MF.PageContext().CurrentTraderID()))
        ShowNewMarketOrderForm();
}

void TTradeActions::ShowNewMarketOrderForm() {
    if (TNewOrderForm* Old = NewOrder::Instance(); Old && !MF.LockedWindows().IsLocked(Old->ClassName()))
        delete Old;
    if (!MF.IsOnlineServerStatus()) {
        MF.ShowNotice(cMOFNoConnectionServer, cNoticeMs, false);
        return;
    }
    const Structure::TTrader* Trader =
        MF.PageContext().CurrentTraderID() == -1 ? nullptr : MF.Data->MainFilter()->GetTraderByID(MF.PageContext().CurrentTraderID());
    if (!Trader)
        return;
    QString Reason;
    if (!CanOpenOrder(Trader, Reason)) {
        MF.ShowNotice(Reason, cNoticeMs, false);
        return;
    }
    // The symbol of the row the manager right-clicked in the current positions pane.
    Structure::TSymbol* Symbol = nullptr;
    TPositionsPane& Pane = *MF.PositionsPane;
    TStringGrid* Grid = Pane.Grid();
    const int Clicked = Pane.FCurrentOrdersCell.y();
    if (Grid && Clicked >= 1 && Clicked < Grid->RowCount()) {
        if (Grid->Row() == Clicked) {
            int OrderType = 0;
            Pane.FCurrentOrderIndex = Pane.GetSelectedOrderIndex(Grid, Trader->ID(), OrderType);
            const int Index = Pane.FCurrentOrderIndex;
            if (OrderType == 0 && Index >= 0 && Index < Trader->Positions->Count())
                Symbol = Trader->Positions->Pattern(Index)->Symbol.get();
            else if (OrderType == 1 && Index >= 0 && Index < Trader->PendingOrders->Count())
                Symbol = Trader->PendingOrders->Pattern(Index)->Symbol.get();
        } else {
            Symbol = MF.Data->Symbols()->GetSymbolByName(Grid->Cells(0, Clicked).trimmed());
        }
    }
    const TOrderParameters Parameters = TOrderParameters::Init(Symbol, Trader->ID(), Pane.FCurrentOrderIndex);
    TNewOrderForm* Form = NewOrder::ShowNewOrderForm(&MF, Parameters, Host(), MF.ProfileState());
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    const QString Class = Form->ClassName();
    MF.OpenedWindows().AddOpenWindow(Class);
    QPointer<TMainForm> Main(&MF);
    // A new window is made only after the old one is gone, so none of the class is left here.
    connect(Form, &QObject::destroyed, this, [Main, Class] {
        if (Main)
            Main->OpenedWindows().DeleteWindow(Class);
    });
}

void TTradeActions::ARecoverToPositionExecute() {
    QAction* Action = MF.ActionByName(QStringLiteral("ARecoverToPosition"));
    const int OperationID = Action ? Action->property("Tag").toInt() : 0;
    if (OperationID == 0)
        return;
    const Structure::TDeal* Deal = MF.Data->DealByID(OperationID);
    if (!Deal)
        return;
    const Structure::TSymbol* Symbol = MF.Data->Symbols()->GetSymbolByName(Deal->SymbolName);
    if (!Symbol) {
        MF.ShowNotice(NewOrderChecks::FormatS(cThisSymbolNotFound, {Deal->SymbolName}), cNoticeMs, false);
        return;
    }
    if (Symbol->TradeForbidden) {
        MF.ShowNotice(NewOrderChecks::FormatS(cMOFTradingSymbolForbidden, {Deal->SymbolName}), cNoticeMs, false);
        return;
    }
    const QString Number = QString::number(OperationID);
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Number + QStringLiteral("# ") + cSMRecoverToPosition
                                 : cSMRecoverToPosition + QStringLiteral(" #") + Number + QStringLiteral("?");
    QPointer<TMainForm> Main(&MF);
    MF.AskQuestion(Question, [Main, OperationID](bool Yes) {
        if (!Yes || !Main)
            return;
        if (TServerRequests* Link = Main->Server())
            Link->Broker_RecoverToPosition(OperationID, Main->AnswerHandler(), mptMiddle, 1);
    });
}

void TTradeActions::CloseOrder(int TraderID, int OrderID, bool IsPendingOrder) {
    if (!MF.IsOnlineServerStatus()) {
        MF.ShowNotice(cMCPNoConnectToServer, cNoticeMs, false);
        return;
    }
    if (!MF.Access.IsInRights(204) || TraderID < 0 || OrderID < 0)
        return;
    QWidget* Form = nullptr;
    if (IsPendingOrder)
        Form = ShowDeleteOrderMessageForm(&MF, MF, MF.TradeHost(), TraderID, OrderID);
    else
        Form = ShowClosePositionForm(&MF, MF, MF.TradeHost(), TraderID, OrderID);
    if (!Form)
        return;
    // Listed among the open windows while it lives: going offline closes it (unless it waits).
    TrackOpenWindow(Form, QString::fromLatin1(Form->metaObject()->className()));
}

// --- The account editor, the money of an account and the coverage settings ---

void TTradeActions::TrackOpenWindow(QWidget* Form, const QString& Class) {
    if (!Form)
        return;
    MF.OpenedWindows().AddOpenWindow(Class);
    QPointer<TMainForm> Main(&MF);
    connect(Form, &QObject::destroyed, this, [Main, Class] {
        if (Main)
            Main->OpenedWindows().DeleteWindow(Class);
    });
}

void TTradeActions::ANewAccountExecute() {
    if (TNewAccountForm* Form = ShowNewAccountForm(&MF, MF, -1))
        TrackOpenWindow(Form, Form->ClassName());
}

void TTradeActions::AEditClientExecute() {
    if (MF.Data->Groups()->Count() == 0) {
        MF.ShowNotice(cMFAccountGroupNoRight, 3000, false);
        return;
    }
    if (MF.PageContext().CurrentTraderID() == -1 || !MF.Data->MainFilter()->GetTraderByID(MF.PageContext().CurrentTraderID()))
        return;
    if (TNewAccountForm* Form = ShowNewAccountForm(&MF, MF, MF.PageContext().CurrentTraderID()))
        TrackOpenWindow(Form, Form->ClassName());
}

void TTradeActions::AInoutDepositExecute() {
    if (MF.PageContext().CurrentTraderID() == -1)
        return;
    TDepositOperationsForm* Form = ShowDepositOperationsForm(&MF, MF, MF.PageContext().CurrentTraderID(), MF.UserID);
    if (!Form)
        return;
    Form->SetActions(MF.ActionByName(QStringLiteral("ChangeDepositAct")),
                     MF.ActionByName(QStringLiteral("DeleteDepositAct")));
    TrackOpenWindow(Form, Form->ClassName());
}

void TTradeActions::ChangeDepositActExecute() {
    if (!DepositOperationsForm)
        return;
    const int OperationID = DepositOperationsForm->SelectedOperationID();
    if (OperationID < 0)
        return;
    // Over the deposit window, owned by the main window like every dialog.
    if (TModifyDepositForm* Form =
            ShowModifyDepositForm(&MF, MF, OperationID, DepositOperationsForm->TraderID()))
        Form->raise();
}

void TTradeActions::DeleteDepositActExecute() {
    if (!DepositOperationsForm)
        return;
    const int OperationID = DepositOperationsForm->SelectedOperationID();
    if (OperationID < 0)
        return;
    QPointer<TMainForm> Main(&MF);
    MF.AskQuestion(cSMDeleteDeposit, [Main, OperationID](bool Yes) {
        if (!Yes || !Main)
            return;
        if (TServerRequests* Link = Main->Server())
            Link->Broker_DeleteDeposit(OperationID, Main->AnswerHandler(), mptMiddle, 1);
    });
}

void TTradeActions::AChangeStrategyExecute() {
    if (TEditClientHedgeForm* Form = ShowEditClientHedgeForm(&MF, MF, MF.PageContext().CurrentTraderID()))
        TrackOpenWindow(Form, Form->ClassName());
}

void TTradeActions::AEditHedgeSymbolsExecute() {
    const QString Symbol = MF.SelectedSymbol();
    if (Symbol.isEmpty() || !MF.IsServerConnected())
        return;
    if (TEditHedgeSymbolForm* Form = ShowEditHedgeSymbolForm(&MF, MF, Symbol))
        TrackOpenWindow(Form, Form->ClassName());
}
