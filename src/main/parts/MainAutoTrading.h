#pragma once

// TMainAutoTrading: the threads of automatic copy trading as the main window runs them.
//
// The threads are made at the first start (after login, once the online accounts are known), follow
// the common settings and stop on a disconnect; the shell frees them in its shut-down, before the
// link and the model. Main thread only.

#include "ClientLayer/KelmTypes.h"

#include <QString>

#include <functional>
#include <memory>

class IAutoTradingThread;
class IMainForm;
class ITradeHost;
class QWidget;
struct TUserProfileState;
namespace AutoTrading {
class IAutoTradingHost;
class TAutoTrading;
struct TAutoTradingOptions;
} // namespace AutoTrading

class TMainAutoTrading {
public:
    // What copy trading asks of the shell; every one set.
    struct THooks {
        // The account of the trade tab (the trade host's current account).
        std::function<int()> CurrentTraderID;
        // How many symbols have had a quote since login.
        std::function<int()> LastQuotesCount;
        // The profile file written at close: the binding files lie beside it.
        std::function<QString()> ProfileWritePath;
    };

    // Owner: the parent of the accounts list window.
    TMainAutoTrading(IMainForm& Main, TUserProfileState& ProfileState, QWidget* Owner, THooks Hooks);
    ~TMainAutoTrading();

    void StartAutoTrading();
    void RefreshAutoTrading();
    void StopAutoTrading();
    void EditAutoTradingAccounts(TAccountsAutoTradingSettings& Accounts);
    IAutoTradingThread* FindAccountThread(int TraderID);
    // Shut-down: the threads end and are freed (they read the model and queue requests on the link).
    void FreeThreads();

    // Tests shorten the threads' waits.
    std::function<void(AutoTrading::TAutoTradingOptions&)> AdjustAutoTradingOptions;
    // The reader threads wait until the online accounts are known and a quote per symbol came in.
    bool IsAutoTradingReady() const;
    // The running copy trading; none before it was first started.
    AutoTrading::TAutoTrading* AutoTradingThreads() const { return FAutoTrading.get(); }
    // Where the binding files lie (the profile's folder).
    QString AutoTradingBindingsFolder() const;

private:
    IMainForm& FMain;
    TUserProfileState& FProfileState;
    QWidget* FOwner;
    THooks FHooks;
    std::unique_ptr<ITradeHost> FAutoTradingTradeHost;
    std::unique_ptr<AutoTrading::IAutoTradingHost> FAutoTradingHost;
    std::unique_ptr<AutoTrading::TAutoTrading> FAutoTrading;
};
