/*
 * Matches a list of reader threads to the account settings: starting, refreshing and stopping all
 * work on that one optional list, and whether it exists is the running state. Start creates and
 * fills it, refresh drops, adds and updates entries, and stop ends the threads and removes it.
 * CreateReaderThread is the one place that adds an entry. The list has no lock, so the calls must
 * come from one thread.
 */
#include "trading/copytrading/AutoTrading.h"

#include "ClientLayer/LogUnit.h"
#include "trading/copytrading/AutoTradingHost.h"

#include <algorithm>
#include <exception>

namespace AutoTrading {

namespace {

const TAccountAutoTradingSettings* FindSettings(const TAccountsAutoTradingSettings& Accounts, int AccountID) {
    for (const TAccountAutoTradingSettings& A : Accounts) {
        if (A.AccountID == AccountID) {
            return &A;
        }
    }
    return nullptr;
}

} // namespace

TAutoTrading::TAutoTrading(IAutoTradingHost& Host, TAutoTradingOptions Options)
    : FHost(Host), FOptions(std::move(Options)) {}

TAutoTrading::~TAutoTrading() {
    StopAutoTrading();
}

void TAutoTrading::StartAutoTrading(const TAccountsAutoTradingSettings& Accounts) {
    if (ReaderThreadsList) {
        RefreshAutoTrading(Accounts);
        return;
    }
    // The list must exist before the loop: FindReaderThread answers null without it and
    // CreateReaderThread appends to it. A second entry for the same account finds the thread of
    // the first and is skipped.
    ReaderThreadsList.emplace();
    for (const TAccountAutoTradingSettings& A : Accounts) {
        if (!FindReaderThread(A.AccountID) && FHost.IsAccountLoaded(A.AccountID)) {
            CreateReaderThread(A.AccountID, A.PathToFile, A.Coefficient);
        }
    }
}

void TAutoTrading::RefreshAutoTrading(const TAccountsAutoTradingSettings& Accounts) {
    if (!ReaderThreadsList) {
        return;
    }
    DeleteExcessThreads(Accounts);
    AddMissingReaderThreads(Accounts);
    // Reaches the threads just added as well. An account without a reader, one not loaded for
    // instance, is passed over; an exception for one account is logged and the others still get
    // their values.
    for (const TAccountAutoTradingSettings& A : Accounts) {
        try {
            if (TReaderThread* Reader = FindReaderThread(A.AccountID)) {
                Reader->RefreshThreadData(A.PathToFile, A.Coefficient);
            }
        } catch (const std::exception& E) {
            LogInfo(QStringLiteral("Error in RefreshAutoTrading: ") + QString::fromUtf8(E.what()));
        }
    }
}

void TAutoTrading::StopAutoTrading() {
    if (!ReaderThreadsList) {
        return;
    }
    // Every thread is asked to end before any is waited for.
    for (const std::unique_ptr<TReaderThread>& Reader : *ReaderThreadsList) {
        Reader->Terminate();
    }
    for (std::unique_ptr<TReaderThread>& Reader : *ReaderThreadsList) {
        try {
            Reader.reset();
        } catch (const std::exception& E) {
            LogInfo(QStringLiteral("Error in StopAutoTrading: ") + QString::fromUtf8(E.what()));
        }
    }
    ReaderThreadsList.reset();
}

TReaderThread* TAutoTrading::FindReaderThread(int AccountID) const {
    if (!ReaderThreadsList) {
        return nullptr;
    }
    for (const std::unique_ptr<TReaderThread>& Reader : *ReaderThreadsList) {
        // StopAutoTrading resets the entries one by one while the list still exists, so an entry
        // can be null here.
        if (Reader && Reader->AccountID == AccountID) {
            return Reader.get();
        }
    }
    return nullptr;
}

TAccountAutoTradingThread* TAutoTrading::FindAccountThread(int AccountID) const {
    TReaderThread* Reader = FindReaderThread(AccountID);
    return Reader ? Reader->AccountThread() : nullptr;
}

void TAutoTrading::DeleteExcessThreads(const TAccountsAutoTradingSettings& Accounts) {
    std::vector<std::unique_ptr<TReaderThread>>& List = *ReaderThreadsList;
    std::vector<std::unique_ptr<TReaderThread>> Excess;
    for (auto It = List.begin(); It != List.end();) {
        // Only the settings decide here: a thread whose account is configured but no longer loaded
        // stays. All excess threads are asked to end in this loop, before the next one destroys
        // any, so their endings overlap instead of adding up.
        if (!FindSettings(Accounts, (*It)->AccountID)) {
            (*It)->Terminate();
            Excess.push_back(std::move(*It));
            It = List.erase(It);
        } else {
            ++It;
        }
    }
    for (std::unique_ptr<TReaderThread>& Reader : Excess) {
        try {
            Reader.reset();
        } catch (const std::exception& E) {
            LogInfo(QStringLiteral("Error in DeleteExcessThreads: ") + QString::fromUtf8(E.what()));
        }
    }
}

void TAutoTrading::AddMissingReaderThreads(const TAccountsAutoTradingSettings& Accounts) {
    for (const TAccountAutoTradingSettings& A : Accounts) {
        if (!FindReaderThread(A.AccountID) && FHost.IsAccountLoaded(A.AccountID)) {
            CreateReaderThread(A.AccountID, A.PathToFile, A.Coefficient);
        }
    }
}

void TAutoTrading::CreateReaderThread(int AccountID, const QString& PathToFile, int Coefficient) {
    // Outside 1 to 100 the nearest bound is taken: 0 becomes 1, 250 becomes 100.
    auto Reader = std::make_unique<TReaderThread>(FHost, PathToFile, AccountID, std::clamp(Coefficient, 1, 100),
                                                  FOptions);
    Reader->Start();
    ReaderThreadsList->push_back(std::move(Reader));
}

} // namespace AutoTrading
