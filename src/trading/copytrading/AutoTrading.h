#pragma once

// Automatic copy trading as the main window runs it: the list of reader threads (one per configured
// and loaded account, each owning its command thread), started after login, refreshed when the
// settings are saved and stopped on a disconnect. Main thread only.
//
// Stopping asks every thread to end before it joins any, and no thread waits for the main thread
// without giving up when asked to end: stopping never deadlocks, also from a disconnect handler.

#include "ClientLayer/KelmTypes.h"
#include "trading/copytrading/ReaderThread.h"

#include <memory>
#include <optional>
#include <vector>

namespace AutoTrading {

class TAutoTrading {
public:
    TAutoTrading(IAutoTradingHost& Host, TAutoTradingOptions Options);
    ~TAutoTrading();

    // Creates the list and a reader thread for each configured account that is loaded; with a
    // list already there it refreshes instead.
    void StartAutoTrading(const TAccountsAutoTradingSettings& Accounts);
    // Threads of accounts no longer configured go, loaded accounts without one get one, the rest
    // take the new path and coefficient. Nothing while stopped.
    void RefreshAutoTrading(const TAccountsAutoTradingSettings& Accounts);
    void StopAutoTrading();
    bool IsRunning() const { return ReaderThreadsList.has_value(); }

    TReaderThread* FindReaderThread(int AccountID) const;
    TAccountAutoTradingThread* FindAccountThread(int AccountID) const;
    int ReaderThreadCount() const { return ReaderThreadsList ? int(ReaderThreadsList->size()) : 0; }

private:
    void DeleteExcessThreads(const TAccountsAutoTradingSettings& Accounts);
    void AddMissingReaderThreads(const TAccountsAutoTradingSettings& Accounts);
    void CreateReaderThread(int AccountID, const QString& PathToFile, int Coefficient);

    IAutoTradingHost& FHost;
    TAutoTradingOptions FOptions;
    std::optional<std::vector<std::unique_ptr<TReaderThread>>> ReaderThreadsList;
};

} // namespace AutoTrading
