// Automatic copy trading as the main window runs it: the threads start when the online accounts
// are known, follow the common settings and stop on a disconnect.

#include "main/parts/MainAutoTrading.h"

#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/BrokerSettings.h"
#include "connections/UserProfile.h"
#include "model/Structure.h"
#include "trading/copytrading/AutoTrading.h"
#include "trading/copytrading/AutoTradingHost.h"
#include "trading/rules/TradeHost.h"
#include "trading/copytrading/forms/AccountsWithAutoTradingListForm.h"
#include "ClientLayer/Captions.h"
#include "platform/PlatformTexts.h"
#include "windows/HeldRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

TMainAutoTrading::TMainAutoTrading(IMainForm& Main, TUserProfileState& ProfileState, QWidget* Owner,
                                   THooks Hooks)
    : FMain(Main), FProfileState(ProfileState), FOwner(Owner), FHooks(std::move(Hooks)) {}

// Defined here, where the forward-declared types are complete. Members are destroyed in reverse
// order of declaration: the threads' object first, then the model host it refers to, then the
// trade host beneath that.
TMainAutoTrading::~TMainAutoTrading() = default;

// With 40 symbols, 39 quoted ones are not enough and 40 are. Without a model or a symbol list the
// answer is no, whatever the quote count.
bool TMainAutoTrading::IsAutoTradingReady() const {
    Structure::TData* Data = FMain.Data;
    const Structure::TSymbols* Symbols = Data && Data->Symbols() ? Data->Symbols() : nullptr;
    return FMain.OrdersLoaded && Symbols && FHooks.LastQuotesCount() >= Symbols->Count();
}

QString TMainAutoTrading::AutoTradingBindingsFolder() const {
    return QFileInfo(FHooks.ProfileWritePath()).absolutePath();
}

// The hosts and the copy trading object are built on the first call and reused after a stop, so
// the options are read just once. The accounts are handed over at every start.
void TMainAutoTrading::StartAutoTrading() {
    if (!FAutoTrading) {
        FAutoTradingTradeHost = std::make_unique<TMainFormTradeHost>(FMain, FHooks.CurrentTraderID,
                                                                     BrokerSettings().About.UseStopLevel);
        // Both hosts are members because the objects built on them are given references; each must
        // outlive the one made after it.
        FAutoTradingHost = std::make_unique<AutoTrading::TAutoTradingModelHost>(
            *FAutoTradingTradeHost, [this] { return IsAutoTradingReady(); });
        AutoTrading::TAutoTradingOptions Options;
        Options.BindingsFolder = AutoTradingBindingsFolder();
        // Runs before the options are handed over, so it has to be set before the first start to
        // have an effect.
        if (AdjustAutoTradingOptions)
            AdjustAutoTradingOptions(Options);
        FAutoTrading = std::make_unique<AutoTrading::TAutoTrading>(*FAutoTradingHost, Options);
    }
    FAutoTrading->StartAutoTrading(FProfileState.AutoTradingAccounts);
}

// Before the first start there is nothing to refresh; the start itself takes the accounts from the
// profile state.
void TMainAutoTrading::RefreshAutoTrading() {
    if (FAutoTrading)
        FAutoTrading->RefreshAutoTrading(FProfileState.AutoTradingAccounts);
}

// The object is kept, so a later start reuses it.
void TMainAutoTrading::StopAutoTrading() {
    if (FAutoTrading)
        FAutoTrading->StopAutoTrading();
}

IAutoTradingThread* TMainAutoTrading::FindAccountThread(int TraderID) {
    return FAutoTrading ? FAutoTrading->FindAccountThread(TraderID) : nullptr;
}

// Only the copy trading object goes; its hosts stay until the destructor. Afterwards refresh, stop
// and the lookups find no object and do nothing.
void TMainAutoTrading::FreeThreads() {
    FAutoTrading.reset();
}

void TMainAutoTrading::EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts) {
    // Copies may be open when the account is not loaded (nobody can tell) or holds positions.
    auto MayHoldPositions = [this](int AccountID) {
        Structure::TData* Data = FMain.Data;
        const Structure::TTrader* Account =
            Data && Data->MainFilter() ? Data->MainFilter()->GetTraderByID(AccountID) : nullptr;
        return !Account || Account->Positions->Count() > 0;
    };
    auto* List = new TAccountsWithAutoTradingListForm(FOwner, Accounts, MayHoldPositions);
    // The reader is looked up anew at each call, as it may come or go while the window is open.
    // Its status comes first, then one line per held request: a status and two held requests make
    // three lines, and neither gives an empty text.
    List->StatusOf = [this](int AccountID) {
        const AutoTrading::TReaderThread* Reader = FAutoTrading ? FAutoTrading->FindReaderThread(AccountID) : nullptr;
        QStringList Lines;
        if (Reader && !Reader->Status().isEmpty())
            Lines << Reader->Status();
        // What of its own the server still holds: nothing is copied for it until its outcome is known.
        const THeldRequests& Record = THeldRequests::Instance();
        for (const THeldRequest& Entry : Record.HeldEntries())
            if (Entry.Sender == THeldRequest::hsCopyTrading && Entry.TraderID == AccountID)
                Lines << PlatformTexts::FillS(cHRCopyTradingWaits, {Record.Named(Entry), Entry.Fixed});
        return Lines.join(QLatin1Char('\n'));
    };
    // exec runs its own event loop, in which the window may be destroyed, for instance along with
    // its owner. The guard is then null: Accounts keeps its old content and nothing is deleted
    // twice.
    QPointer<TAccountsWithAutoTradingListForm> Guard(List);
    List->exec();
    if (Guard) {
        Accounts = List->Accounts();
        delete List;
    }
}
