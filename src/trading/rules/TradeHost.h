#pragma once

// What the trade requests and the order-lock test need of the main window: the model, the
// connection, the locked-window registry, the notices, the copy-trading answer slots and the server
// page of positions. The main window hands an implementation to the trading dialogs;
// TMainFormTradeHost serves it from the dispatchers' view of the main window, tests use a fake.
// Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TServerRequests;
class TAutoTradingAnswerSlot;

namespace nlSymbolsList {
class TSymbolsList;
}

class ITradeHost {
public:
    virtual ~ITradeHost() = default;

    // The model (TMainForm.Data); none before the main window made it.
    virtual Structure::TData* Data() = 0;
    // The server's symbol list; none before the first symbol-list message.
    virtual std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols() = 0;
    // The connection object, and whether it is connected.
    virtual TServerRequests* Server() = 0;
    virtual bool IsServerConnected() = 0;
    // TServerMessages.OnServerAnswer.
    virtual TRequestAnswerHandler AnswerHandler() = 0;
    // TLockedWindows.UnlockAll and TLockedWindows.Unlock.
    virtual void UnlockAllWindows() = 0;
    virtual void UnlockWindow(const QString& WindowClass) = 0;
    // The shared message window without buttons, closing itself after HideDelayMs.
    virtual void ShowNotice(const QString& Text, int HideDelayMs) = 0;
    // The branding setting UseStopLevel.
    virtual bool UseStopLevel() = 0;
    // FindAccountThread: the answer slot of the account's copy-trading command thread; none while
    // copy trading is off or the account is not copied. Shared: an answer arriving after the thread
    // stopped still has a slot to (harmlessly) fill.
    virtual std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) = 0;
    // The account selected in the main window's grids; -1 for none.
    virtual int CurrentTraderID() = 0;
    virtual bool LocalPagination() = 0;
    // The positions and pending orders of the current server page.
    virtual std::vector<TPageItem> PaginationPositions() = 0;
    // The grids' list of orders within the stop level of their opening price.
    virtual QStringList NearOpenPriceMarks() = 0;
};

// ITradeHost over the dispatchers' view of the main window.
// The account and the symbol a trading window keeps by ID and by name, looked up afresh in the
// host's model; none when the model or the object is gone.
Structure::TTrader* HostTrader(ITradeHost& Host, int TraderID);
Structure::TSymbol* HostSymbol(ITradeHost& Host, const QString& SymbolName);

class TMainFormTradeHost : public ITradeHost {
public:
    TMainFormTradeHost(IMainForm& Main, std::function<int()> CurrentTraderID, bool UseStopLevel);

    Structure::TData* Data() override;
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols() override;
    TServerRequests* Server() override;
    bool IsServerConnected() override;
    TRequestAnswerHandler AnswerHandler() override;
    void UnlockAllWindows() override;
    void UnlockWindow(const QString& WindowClass) override;
    void ShowNotice(const QString& Text, int HideDelayMs) override;
    bool UseStopLevel() override { return FUseStopLevel; }
    std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) override;
    int CurrentTraderID() override;
    bool LocalPagination() override;
    std::vector<TPageItem> PaginationPositions() override;
    QStringList NearOpenPriceMarks() override;

private:
    IMainForm& FMain;
    std::function<int()> FCurrentTraderID;
    bool FUseStopLevel;
};

class TRequestWait;

// The host a window sends its own request through: the answer handler it gives is the window's
// wait's (TRequestWait::Await around the inner host's), so the window learns the verdict of that
// request and of no other. The wait starts only when the request is really sent.
class TWaitingTradeHost : public ITradeHost {
public:
    TWaitingTradeHost(ITradeHost& Inner, TRequestWait& Wait, int RequestCode)
        : FInner(Inner), FWait(Wait), FRequestCode(RequestCode) {}

    Structure::TData* Data() override { return FInner.Data(); }
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols() override { return FInner.ServerSymbols(); }
    TServerRequests* Server() override { return FInner.Server(); }
    bool IsServerConnected() override { return FInner.IsServerConnected(); }
    TRequestAnswerHandler AnswerHandler() override;
    void UnlockAllWindows() override { FInner.UnlockAllWindows(); }
    void UnlockWindow(const QString& WindowClass) override { FInner.UnlockWindow(WindowClass); }
    void ShowNotice(const QString& Text, int HideDelayMs) override { FInner.ShowNotice(Text, HideDelayMs); }
    bool UseStopLevel() override { return FInner.UseStopLevel(); }
    std::shared_ptr<TAutoTradingAnswerSlot> FindAccountThread(int AccountID) override {
        return FInner.FindAccountThread(AccountID);
    }
    int CurrentTraderID() override { return FInner.CurrentTraderID(); }
    bool LocalPagination() override { return FInner.LocalPagination(); }
    std::vector<TPageItem> PaginationPositions() override { return FInner.PaginationPositions(); }
    QStringList NearOpenPriceMarks() override { return FInner.NearOpenPriceMarks(); }

private:
    ITradeHost& FInner;
    TRequestWait& FWait;
    int FRequestCode;
};
