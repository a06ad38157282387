#pragma once

// The trading dialogs offscreen over a recording main window whose locked-window registry is the
// real one (so locking reaches the windows), a small model (an account in a group with option sum
// levels, quoted symbols that trade around the clock, option settings) and a trade host whose link
// a test connects or not. Requests land in the recording connection object.

#include "messages/Messages_fixture.h"

#include "model/Structure.h"
#include "model/nlOptionSettingsList.h"
#include "model/nlSymbolsList.h"
#include "trading/rules/TradeHost.h"
#include "windows/WindowClasses.h"
#include "windows/WindowRegistries.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The application object before any widget.
struct TApplicationFirst {
    TApplicationFirst();
};

class TDialogMain : public TApplicationFirst, public TRecordingMainForm, public IMainWindow {
public:
    TDialogMain();
    ~TDialogMain() override;

    ILockedWindows& LockedWindows() override { return Registry; }
    QWidget* MainWindowWidget() override { return &Owner; }
    TOptionsSection* ProFile() override { return Profile; }
    bool IsServerConnected() override { return LinkUp; }
    // The dialogs as the main window's forwarding object finds them: the windows Owner holds.
    std::vector<IServerMessageWindow*> ServerMessageWindows() override;
    bool IsWindowOpen(const QString& WindowClass) override { return IsWindowShowing(WindowClass); }
    bool IsWindowShowing(const QString& WindowClass) override;
    void CloseWindow(const QString& WindowClass) override;
    int WindowTraderID(const QString& WindowClass) override;
    void SetStatus(const QString& WindowClass, const QString& Status) override;
    QString MainButtonText(const QString& WindowClass) override;
    void UnLockForm(const QString& WindowClass) override;
    bool IsChangePendingOrderFormShowing(int TraderID, int OrderID) override;
    bool IsChangePendingOrderExecuting() override;
    void ChangePendingOrderCloseAndMessage(const QString& MessageText) override;
    bool IsRefreshedOnPendingOrdersServerMessage() override;
    bool IsRefreshedOnPendingOrderServerMessage() override;
    void ChangePendingOrderRefreshOnPositionsServerMessage() override;
    void ChangePendingOrderRefreshOnLostPendingOrderReference() override;
    void ChangePositionMainBtnChangeActive() override;
    bool ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) override;
    void ChangePositionCheckNeedToCloseFormAndShowMessage() override;
    void ChangePositionCloseFormPositionClosed() override;
    void BuyOptionSetTerminalOffline(bool Value) override;
    void BuyOptionUpdateSymbolsCmb() override;
    void TradeListsChanged(int TraderID, TTradeList Listed) override;
    void TradeListsReloaded() override;
    void TradeDeferredResult(int RequestCode, TRequestResult Result) override;
    int ClosePositionID() override;
    void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) override;
    int DeleteOrderID() override;
    void DeleteOrderNeedToCloseFormAndShowMessage() override;
    void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) override;

    // A request's answer, as the request thread hands it to the answer handler.
    void Answer(const TCallbackedMessage& Request, TRequestResult Result);
    // A server message through the message dispatcher.
    void Push(int Code, const QVariantList& Values);

    QWidget Owner;
    TLockedWindows Registry{&Owner};
    bool LinkUp = true;
    TServerMessages Messages{*this};
};

// The main window's trade host with the link state the test sets.
class TDialogTradeHost : public TMainFormTradeHost {
public:
    explicit TDialogTradeHost(TDialogMain& Main)
        : TMainFormTradeHost(
              Main, [] { return -1; }, true),
          FMain(Main) {}
    bool IsServerConnected() override { return FMain.LinkUp; }

private:
    TDialogMain& FMain;
};

class TradingDialogsTest : public ::testing::Test {
protected:
    TradingDialogsTest();
    ~TradingDialogsTest() override;

    std::unique_ptr<ITradeHost> Host() { return std::make_unique<TDialogTradeHost>(Main); }
    Structure::TSymbol* AddSymbol(const QString& Name, double Bid, double Ask, int Digits, int StopLevel);
    // A setting in use with its period rows (ID, period in seconds, payout %, interval in points).
    void AddSetting(int ID, const QString& Name, const QString& SymbolName, TOptionType Type,
                    QList<TOptionSettingParams> Rows);
    // The requests queued, by code.
    QList<int> Codes() const { return Main.Requests.Codes(); }
    const TCallbackedMessage* Last() const { return Main.Requests.Pushed.back().get(); }
    void SavePicture(QWidget* Widget, const QString& Name);

    TDialogMain Main;
    Structure::TData& Data = Main.OwnData;
    std::shared_ptr<nlSymbolsList::TSymbolsList> ServerSymbols =
        std::make_shared<nlSymbolsList::TSymbolsList>();
    std::shared_ptr<TOptionsSettingsList> Settings = std::make_shared<TOptionsSettingsList>();
    Structure::TGroup* Group = nullptr;
    Structure::TTrader* Trader = nullptr;
    Structure::TSymbol* Euro = nullptr;
    static constexpr int cAccount = 5001;
};
