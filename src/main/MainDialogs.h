/*
 * Answers callers that know a dialog just by its window class name or by a dedicated method, so
 * they never hold a window pointer. The overrides defined in the source file look through the main
 * window's owned windows or test a form's single instance before each call. The overrides with a
 * body here give fixed neutral answers: false, -1, an empty list, null or no action. The object
 * keeps no dialog state, just a reference to the main window.
 */
#pragma once

// TMainDialogs: what the dispatchers ask about dialogs (IDialogs). Each dialog module keeps its
// own single instance and predicates; this object forwards to them. Until a module lands, its
// dialog answers as not open. Windows the main window owns are found by their class name.

#include "NetworkLayer/messages/ServerMessagesLink.h"

// A forward declaration is enough, as this header holds nothing but a reference to the window.
class TMainForm;

class TMainDialogs : public IDialogs {
public:
    explicit TMainDialogs(TMainForm& Main) : FMain(Main) {}

    // Gives the same answer as IsWindowShowing: a hidden window does not count as open.
    bool IsWindowOpen(const QString& WindowClass) override;
    bool IsWindowShowing(const QString& WindowClass) override;
    void CloseWindow(const QString& WindowClass) override;
    QString MainButtonText(const QString& WindowClass) override;
    void SetMainButtonText(const QString& WindowClass, const QString& Text) override;
    void UnLockForm(const QString& WindowClass) override;
    void SetStatus(const QString& WindowClass, const QString& Status) override;
    // Callers have to treat -1 as no account, since it also stands for no window.
    int WindowTraderID(const QString& WindowClass) override;
    QString WindowGroupName(const QString& WindowClass) override;
    // --- The new order window (trading/NewOrder.h) ---
    void NewOrderRefreshTrader() override;
    void NewOrderCheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName,
                                                    double OpenPrice) override;
    void NewOrderFillSymbolList() override;
    // The arguments are ignored: the answer is false for every pair.
    bool IsChangePendingOrderFormShowing(int, int) override { return false; }
    bool IsChangePendingOrderExecuting() override { return false; }
    void ChangePendingOrderCloseAndMessage(const QString&) override {}
    bool IsRefreshedOnPendingOrdersServerMessage() override { return false; }
    bool IsRefreshedOnPendingOrderServerMessage() override { return false; }
    void ChangePendingOrderRefreshOnPositionsServerMessage() override {}
    void ChangePendingOrderRefreshOnLostPendingOrderReference() override {}
    void ChangePositionMainBtnChangeActive() override {}
    // On false the three references stay as the caller set them, so they carry no result.
    bool ChangePositionValues(int&, double&, double&) override { return false; }
    void ChangePositionCheckNeedToCloseFormAndShowMessage() override {}
    void ChangePositionCloseFormPositionClosed() override {}
    // The same -1 that WindowTraderID gives when there is no window.
    int ClosePositionID() override { return -1; }
    void ClosePositionShowMessageAndClose(double, bool) override {}
    int DeleteOrderID() override { return -1; }
    void DeleteOrderNeedToCloseFormAndShowMessage() override {}
    void DeleteOrderShowSMFormOrderPositionAndClose(int) override {}
    void BuyOptionSetTerminalOffline(bool Value) override;
    void BuyOptionUpdateSymbolsCmb() override;
    void NewAccountUpdateTrader() override;
    int NewAccountGroupID() override;
    bool IsNewGroupFormShowing(int) override { return false; }
    void NewGroupCloseAndMessage(const QString&) override {}
    std::vector<int> NewBrokerGroupsList() override { return {}; }
    // Always null here, so a caller has to test the pointer before reading through it.
    const Unit_QueryTypes::TBrokerParams* NewBrokerParams() override { return nullptr; }
    void DepositOperationsCheckTrader() override;
    bool AddSymbolEditsExisting() override { return false; }
    void DisableAddSymbolNameEdit() override {}
    void AddQuoteFillSymbols(const QString& SymbolToSelect) override;
    void UpdateArchiveSetEnabledButton(bool) override {}
    void UpdateArchiveAddLogMessage(const QString&, const QString&, const QString&, int, int, int) override {}
    void UpdateArchiveAddImportMessage(const QString&, const QString&, int, const QString&, int, int,
                                       int) override {}
    void UpdateArchiveCountAnswer() override {}
    // Goes together with the two empty methods below: ShowMemoMessage puts its text into a notice,
    // and no form is kept that could be appended to or closed.
    bool IsMemoMessageFormOpen() override { return false; }
    void MemoMessageAppend(const QString&) override {}
    void MemoMessageClose() override {}
    void ShowMemoMessage(const QString& Caption, const QString& LabelText,
                         const QString& MessageText) override;
    void ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) override;

private:
    // Not owned. The main window creates this object with itself as the argument and has to
    // outlive it.
    TMainForm& FMain;
};
