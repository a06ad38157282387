/*
 * Answers the copy-trading threads' questions about an account from the model and hands their
 * trade requests on to TradeRequests. Methods that read an account look it up by ID on the spot
 * and give back copies, so no model pointer leaves this code. The lock test goes through a wrapper
 * of the trade host that alters only the paging and the notices. A request for the account's lists
 * joins two server answers into a single Done call through a shared counter.
 */
#include "trading/copytrading/AutoTradingHost.h"

#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/Structure.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"
#include "trading/rules/OrderLock.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"

#include <cmath>
#include <memory>
#include <utility>

using namespace Structure;

namespace AutoTrading {

namespace {

// The trade host as the lock test of a copied position sees it: the index is the account's list
// index whatever the paging, and the notice is shown only when asked for.
class TLockTestHost : public ITradeHost {
public:
    TLockTestHost(ITradeHost& Inner, bool ShowNotice) : FInner(Inner), FShowNotice(ShowNotice) {}
    TData* Data() override { return FInner.Data(); }
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols() override { return FInner.ServerSymbols(); }
    TServerRequests* Server() override { return FInner.Server(); }
    bool IsServerConnected() override { return FInner.IsServerConnected(); }
    TRequestAnswerHandler AnswerHandler() override { return FInner.AnswerHandler(); }
    void UnlockAllWindows() override { FInner.UnlockAllWindows(); }
    void UnlockWindow(const QString& WindowClass) override { FInner.UnlockWindow(WindowClass); }
    void ShowNotice(const QString& Text, int HideDelayMs) override {
        if (FShowNotice) {
            FInner.ShowNotice(Text, HideDelayMs);
        }
    }
    bool UseStopLevel() override { return FInner.UseStopLevel(); }
    std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) override {
        return FInner.FindAccountThread(AccountID);
    }
    int CurrentTraderID() override { return FInner.CurrentTraderID(); }
    // With the empty page below, this makes a position's index mean its place in the account's
    // list, which is the Index that AccountPositions hands out.
    bool LocalPagination() override { return true; }
    std::vector<TPageItem> PaginationPositions() override { return {}; }
    QStringList NearOpenPriceMarks() override { return FInner.NearOpenPriceMarks(); }

private:
    // A plain reference is enough: the wrapper is built on the stack for one IsPositionLocked
    // call.
    ITradeHost& FInner;
    bool FShowNotice;
};

// Null when there is no data, no main filter or no such account, so callers test the result before
// using it.
TTrader* FindAccount(ITradeHost& Trade, int AccountID) {
    TData* Data = Trade.Data();
    return Data && Data->MainFilter() ? Data->MainFilter()->GetTraderByID(AccountID) : nullptr;
}

} // namespace

TAutoTradingModelHost::TAutoTradingModelHost(ITradeHost& Trade, std::function<bool()> Ready)
    : FTrade(Trade), FReady(std::move(Ready)) {}

TReaderContext TAutoTradingModelHost::ReaderContext(int AccountID) {
    TReaderContext Context;
    // An empty FReady counts as not ready.
    Context.Ready = FReady && FReady();
    const TTrader* Account = FindAccount(FTrade, AccountID);
    Context.AccountLoaded = Account != nullptr;
    // AccountLoaded is already set here, so it is right even when the host is not ready. Step and
    // Symbols keep their defaults then and mean nothing: both flags have to be looked at first.
    if (!Context.Ready || !Account) {
        return Context;
    }
    Context.Step = Account->PositionStep();
    if (const TData* Data = FTrade.Data(); Data && Data->Symbols()) {
        const TSymbols& Symbols = *Data->Symbols();
        Context.Symbols.reserve(Symbols.Count());
        for (int I = 0; I < Symbols.Count(); ++I) {
            if (const TSymbol* S = Symbols.At(I)) {
                Context.Symbols.insert(S->SymbolName());
            }
        }
    }
    return Context;
}

bool TAutoTradingModelHost::IsAccountLoaded(int AccountID) {
    return FindAccount(FTrade, AccountID) != nullptr;
}

// No value means the account is not loaded; an empty vector means it is loaded and has no
// positions to report. A caller that mixed them up would take an unloaded account for one whose
// positions are all gone.
std::optional<std::vector<TAccountPosition>> TAutoTradingModelHost::AccountPositions(int AccountID) {
    const TTrader* Account = FindAccount(FTrade, AccountID);
    if (!Account) {
        return std::nullopt;
    }
    std::vector<TAccountPosition> Result;
    for (int I = 0; I < Account->Positions->Count(); ++I) {
        const TPosition* P = Account->Positions->Pattern(I);
        // A skipped position still uses up its number: if the second of three has no symbol, the
        // result carries Index 0 and 2. Index is therefore not the place in Result.
        if (!P || !P->Symbol.get()) {
            continue;
        }
        TAccountPosition Position;
        Position.ID = P->ID();
        Position.Index = I;
        Position.Symbol = P->Symbol->SymbolName();
        // 105 is a buy, the same code OpenMarketPosition sends; any other type is reported as a
        // sell.
        Position.OperationType = OperationTypeText(P->PositionType == 105);
        // Whole units compare exactly with the volumes read from the file, which lots held as
        // doubles would not.
        Position.VolumeUnits = LotsToUnits(std::fabs(P->Volume));
        Position.OrderID = P->OrderID;
        Result.push_back(Position);
    }
    return Result;
}

bool TAutoTradingModelHost::IsPositionLocked(int AccountID, int PositionIndex, bool ShowNotice) {
    TLockTestHost Host(FTrade, ShowNotice);
    return OrderLock::IsOrderLocked(Host, PositionIndex, 0, ShowNotice, AccountID);
}

void TAutoTradingModelHost::SendClosePosition(int AccountID, int PositionID) {
    TTrader* Account = FindAccount(FTrade, AccountID);
    const TPosition* Position = Account ? Account->Positions->ByID(PositionID) : nullptr;
    const double Volume = Position ? std::fabs(Position->Volume) : 0;
    TradeRequests::SendClosePosition(FTrade, AccountID, PositionID, true, Volume, -1);
}

void TAutoTradingModelHost::OpenMarketPosition(int AccountID, const QString& Symbol, bool Buy,
                                               double Volume) {
    TTrader* Account = FindAccount(FTrade, AccountID);
    const double Equity = Account ? Account->Positions->Equity() : 0;
    TradeRequests::OpenMarketPosition(FTrade, AccountID, Symbol, Buy ? 105 : 104, Equity, Volume, 0, 0, 0, 0,
                                      false, true, -1);
}

bool TAutoTradingModelHost::RequestAccountPositions(int AccountID, std::function<void(bool Answered)> Done) {
    TServerRequests* Server = FTrade.Server();
    if (!Server || !FTrade.IsServerConnected()) {
        return false;
    }
    TRequestAnswerHandler Inner = FTrade.AnswerHandler();
    // Both answers count: an order filled meanwhile shows in one list or the other.
    struct TListing {
        // One for each request sent at the end of this method; the two must change together.
        int Pending = 2;
        bool Failed = false;
        std::function<void(bool)> Done;
    };
    // Shared because each request gets its own copy of the handler and the answers come after this
    // method's locals may be gone.
    auto Listing = std::make_shared<TListing>();
    Listing->Done = std::move(Done);
    auto Handler = [Inner, Listing](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        // The regular handler goes first, so that the model has taken in the answer before Done
        // looks at it.
        if (Inner) {
            Inner(Request, Answer, Result);
        }
        // A failure sticks: a good second answer does not make up for a failed first one.
        Listing->Failed = Listing->Failed || Result != rrSuccess || !Answer;
        if (--Listing->Pending == 0 && Listing->Done) {
            // Done is emptied before it is called, so it cannot run twice, and what it captured is
            // released once the call ends.
            std::exchange(Listing->Done, nullptr)(!Listing->Failed);
        }
    };
    Server->GetClientAssets(AccountID, Handler, mptHigh, 1);
    Server->GetClientLimitOrders(AccountID, Handler, mptHigh, 1);
    return true;
}

} // namespace AutoTrading
