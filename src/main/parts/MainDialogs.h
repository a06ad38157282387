/*
 * Lets code that knows only the IDialogs interface question, update or close the program's dialogs
 * without including their headers. Some calls name a window by its class and are resolved anew
 * each time; the others are bound to one dialog. The object stores nothing but a reference to the
 * main window, through which it reaches the owned windows and the session, so dialog state stays
 * with the dialogs. Where a form is found missing, the call does nothing or gives a neutral answer
 * such as false, -1 or an empty text.
 */
#pragma once

// TMainDialogs: the answers to what the dispatchers ask about dialogs (IDialogs).
//
// Each dialog module keeps its own single instance and predicates; this object forwards to them.
// Until a module lands, its dialog answers as not open. Windows the main window owns are found by
// their class name.

#include "NetworkLayer/messages/ServerMessagesLink.h"

// A declaration is enough for the reference kept below; the source file includes the full class.
class TMainForm;

class TMainDialogs : public IDialogs {
public:
    // Only binds the reference, so it can run while the main window is still being built. The
    // window must outlive this object, as later calls go through it.
    explicit TMainDialogs(TMainForm& Main) : FMain(Main) {}

    // Gives the same answer as IsWindowShowing, which it calls virtually: overriding that one in a
    // subclass changes both.
    bool IsWindowOpen(const QString& WindowClass) override;
    bool IsWindowShowing(const QString& WindowClass) override;
    void CloseWindow(const QString& WindowClass) override;
    QString MainButtonText(const QString& WindowClass) override;
    void SetMainButtonText(const QString& WindowClass, const QString& Text) override;
    void UnLockForm(const QString& WindowClass) override;
    void SetStatus(const QString& WindowClass, const QString& Status) override;
    int WindowTraderID(const QString& WindowClass) override;
    QString WindowGroupName(const QString& WindowClass) override;
    // --- The new order window (trading/windows/NewOrder.h) ---
    void NewOrderRefreshTrader() override;
    void NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                    double OpenPrice) override;
    void NewOrderFillSymbolList() override;
    // --- The change pending order and change position windows (trading/windows/) ---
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
    // --- The close position and delete order windows (trading/windows/) ---
    int ClosePositionID() override;
    void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) override;
    int DeleteOrderID() override;
    void DeleteOrderNeedToCloseFormAndShowMessage() override;
    void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) override;
    void BuyOptionSetTerminalOffline(bool Value) override;
    void BuyOptionUpdateSymbolsCmb() override;
    void TradeListsChanged(int TraderID, TTradeList Listed) override;
    // More than a notice: under server paging it also sends requests for the watched accounts.
    void TradeListsReloaded() override;
    void TradeDeferredResult(int RequestCode, TRequestResult Result) override;
    void TradeLoggedIn() override;
    void NewAccountUpdateTrader() override;
    bool NewAccountTakeListed(const QString& TraderID) override;
    int NewAccountGroupID() override;
    bool IsNewGroupFormShowing(int GroupID) override;
    void NewGroupCloseAndMessage(const QString& MessageText) override;
    std::vector<int> NewBrokerGroupsList() override;
    const Unit_QueryTypes::TBrokerParams* NewBrokerParams() override;
    void DepositOperationsCheckTrader() override;
    bool AddSymbolEditsExisting() override;
    void DisableAddSymbolNameEdit() override;
    void AddQuoteFillSymbols(const QString& SymbolToSelect) override;
    void UpdateArchiveSetEnabledButton(bool Enabled) override;
    // ErrorType, SourceDigits and OwnDigits are accepted for the interface but have no effect
    // here.
    void UpdateArchiveAddLogMessage(const QString& SymbolName, const QString& Period, const QString& ErrorMessage,
                                    int ErrorType, int SourceDigits, int OwnDigits) override;
    void UpdateArchiveAddImportMessage(const QString& SymbolName, const QString& Period, int QuoteLength,
                                       const QString& ErrorMessage, int ErrorType, int SourceDigits,
                                       int OwnDigits) override;
    void UpdateArchiveCountAnswer() override;
    bool IsMemoMessageFormOpen() override;
    void MemoMessageAppend(const QString& Text) override;
    void MemoMessageClose() override;
    void ShowMemoMessage(const std::function<std::pair<QString, QString>()>& Texts,
                         const QString& MessageText) override;
    void ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) override;

private:
    // Being a reference, it is never null and cannot be pointed at another window, which also
    // rules out assigning one TMainDialogs to another.
    TMainForm& FMain;
};
