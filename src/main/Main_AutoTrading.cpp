// Automatic copy trading as the main window runs it: the threads start when the online accounts
// are known, follow the common settings and stop on a disconnect.

#include "main/Main.h"

#include "connections/BrokerSettings.h"
#include "model/Structure.h"
#include "trading/AutoTrading.h"
#include "trading/AutoTradingHost.h"
#include "trading/TradeHost.h"
#include "trading/autotrading/AccountsWithAutoTradingListForm.h"

#include <QDir>
#include <QFileInfo>

// Runs copy trading on the form's loaded data, with objects that are built at the first start and
// kept through later stops. The trading object reaches the form through two hosts and asks the
// second one for readiness: orders loaded and at least as many quotes as symbols, so 39 quotes for
// 40 symbols is not ready. Start and refresh pass the account settings held in the profile state.
bool TMainForm::IsAutoTradingReady() const {
    const Structure::TSymbols* Symbols = Data && Data->Symbols() ? Data->Symbols() : nullptr;
    return OrdersLoaded && Symbols && LastQuotesCount >= Symbols->Count();
}

QString TMainForm::AutoTradingBindingsFolder() const {
    return QFileInfo(ProfileWritePath()).absolutePath();
}

void TMainForm::StartAutoTrading() {
    if (!FAutoTrading) {
        FAutoTradingTradeHost = std::make_unique<TMainFormTradeHost>(
            *this, [this] { return FPageContext->CurrentTraderID(); }, BrokerSettings().About.UseStopLevel);
        // Each object here refers to the one before it, so the order of creation matters.
        FAutoTradingHost = std::make_unique<AutoTrading::TAutoTradingModelHost>(
            *FAutoTradingTradeHost, [this] { return IsAutoTradingReady(); });
        AutoTrading::TAutoTradingOptions Options;
        Options.BindingsFolder = AutoTradingBindingsFolder();
        if (AdjustAutoTradingOptions)
            AdjustAutoTradingOptions(Options);
        FAutoTrading = std::make_unique<AutoTrading::TAutoTrading>(*FAutoTradingHost, Options);
    }
    // Outside the block above, so a start after a stop reuses the hosts and options of the first
    // one.
    FAutoTrading->StartAutoTrading(FProfileState.AutoTradingAccounts);
}

void TMainForm::RefreshAutoTrading() {
    if (FAutoTrading)
        FAutoTrading->RefreshAutoTrading(FProfileState.AutoTradingAccounts);
}

void TMainForm::StopAutoTrading() {
    if (FAutoTrading)
        FAutoTrading->StopAutoTrading();
}

IAutoTradingThread* TMainForm::FindAccountThread(int TraderID) {
    return FAutoTrading ? FAutoTrading->FindAccountThread(TraderID) : nullptr;
}

void TMainForm::EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) {
    // Copies may be open when the account is not loaded (nobody can tell) or holds positions.
    auto MayHoldPositions = [this](int AccountID) {
        const Structure::TTrader* Account =
            Data && Data->MainFilter() ? Data->MainFilter()->GetTraderByID(AccountID) : nullptr;
        // An account that cannot be found counts as holding positions.
        return !Account || Account->Positions->Count() > 0;
    };
    auto* List = new TAccountsWithAutoTradingListForm(this, Accounts, MayHoldPositions);
    // The dialog runs its own event loop and could be deleted with its parent meanwhile. The guard
    // is then null, and the caller's accounts stay as they were.
    QPointer<TAccountsWithAutoTradingListForm> Guard(List);
    List->exec();
    if (Guard) {
        Accounts = List->Accounts();
        delete List;
    }
}
