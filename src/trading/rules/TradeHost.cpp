/*
 * Adapts the main window to what the trading code asks of it. Nearly every call reads the window's
 * or a global's present state instead of a cached copy, so a replaced model or connection is seen
 * on the next call; only the stop-level flag is fixed at construction. The account and symbol
 * lookups work through whichever host they are given, and the waiting host differs from its inner
 * host in the answer handler alone.
 */
#include "trading/rules/TradeHost.h"

#include "ClientLayer/CommonFunctions.h"
#include "NetworkLayer/Unit_Server.h"
#include "model/nlSymbolsList.h"
#include "trading/copytrading/AutoTradingAnswerSlot.h"
#include "windows/RequestWait.h"

// Main is held by reference and must outlive this host.
TMainFormTradeHost::TMainFormTradeHost(IMainForm& Main, std::function<int()> CurrentTraderID,
                                       bool UseStopLevel)
    : FMain(Main), FCurrentTraderID(std::move(CurrentTraderID)), FUseStopLevel(UseStopLevel) {}

Structure::TData* TMainFormTradeHost::Data() {
    return FMain.Data;
}

std::shared_ptr<nlSymbolsList::TSymbolsList> TMainFormTradeHost::ServerSymbols() {
    return nlSymbolsList::SymbolsList();
}

TServerRequests* TMainFormTradeHost::Server() {
    return FMain.Server();
}

bool TMainFormTradeHost::IsServerConnected() {
    // The local shared pointer keeps the connection alive between the null test and the call.
    const std::shared_ptr<TServerInterAction> Connection = FMain.Connection();
    return Connection && Connection->Connected();
}

TRequestAnswerHandler TMainFormTradeHost::AnswerHandler() {
    return FMain.AnswerHandler();
}

void TMainFormTradeHost::UnlockAllWindows() {
    FMain.LockedWindows().UnlockAll();
}

void TMainFormTradeHost::UnlockWindow(const QString& WindowClass) {
    FMain.LockedWindows().Unlock(WindowClass);
}

void TMainFormTradeHost::ShowNotice(const QString& Text, int HideDelayMs) {
    FMain.ShowNotice(Text, HideDelayMs, false);
}

std::shared_ptr<TAutoTradingAnswerSlot> TMainFormTradeHost::FindAccountThread(int AccountID) {
    IAutoTradingThread* Thread = FMain.FindAccountThread(AccountID);
    return Thread ? Thread->AnswerSlot() : nullptr;
}

int TMainFormTradeHost::CurrentTraderID() {
    // Calling an empty std::function would throw, so a missing callback reads as no selection.
    return FCurrentTraderID ? FCurrentTraderID() : -1;
}

bool TMainFormTradeHost::LocalPagination() {
    return FMain.LocalPagination;
}

std::vector<TPageItem> TMainFormTradeHost::PaginationPositions() {
    return FMain.PaginationPositions;
}

QStringList TMainFormTradeHost::NearOpenPriceMarks() {
    // Without the leading :: the name would find this method instead of the global list.
    return ::NearOpenPriceMarks;
}

Structure::TTrader* HostTrader(ITradeHost& Host, int TraderID) {
    const Structure::TData* Data = Host.Data();
    return Data && Data->MainFilter() ? Data->MainFilter()->GetTraderByID(TraderID) : nullptr;
}

Structure::TSymbol* HostSymbol(ITradeHost& Host, const QString& SymbolName) {
    const Structure::TData* Data = Host.Data();
    return Data && Data->Symbols() && !SymbolName.isEmpty() ? Data->Symbols()->GetSymbolByName(SymbolName)
                                                            : nullptr;
}

TRequestAnswerHandler TWaitingTradeHost::AnswerHandler() {
    // Fetching the handler is what invokes Await, so ask for it only when sending.
    return FWait.Await(FRequestCode, FInner.AnswerHandler());
}
