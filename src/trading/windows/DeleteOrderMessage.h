#pragma once

// The pending order deletion confirmation: asks the manager to confirm the deletion of one pending
// order and sends request 2009 once. While the request is outstanding its buttons are disabled,
// the Delete button reads "Execution" and the window cannot be closed. It closes with a notice when
// its account's orders no longer hold the order and the deletion was answered, when the order was
// filled into a position (a fill is told apart from a deletion by the position carrying the order's
// ID, whichever of the two messages comes first), or when the order cannot be found.
//
// The window keeps the account and order IDs and a copy of what it shows, never a model pointer.
// Main thread only.

#include "trading/windowparts/OrderWindowNames.h"
#include "windows/WindowClasses.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class TTradeOutcome;

class TDeleteOrderMessageForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TDeleteOrderMessageForm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host, int TraderID,
                            int OrderID, int PendingOrderIndex);
    ~TDeleteOrderMessageForm() override;

    int TraderID() const { return FTraderID; }
    int OrderID() const { return FOrderID; }
    int PendingOrderIndex() const { return FPendingOrderIndex; }
    bool IsWaiting() const { return FWaiting; }

    void InitLang();
    void DeleteOrderBtnClick();
    void CancelBtnClick() { close(); }
    // The account's orders no longer hold the order while the deletion is outstanding.
    void NeedToCloseFormAndShowMessage();
    // The order was filled into the position PositionID.
    void ShowSMFormOrderPositionAndClose(int PositionID);
    void CloseFormDeleteOrderMes();
    void LockForm() override;
    void UnLockForm() override;
    // The wait for this window's request: accepted, or ended without success (refusal or time-out).
    void RequestAccepted();
    void RequestReleased(const QString& Reason, bool TimedOut);
    void RefreshOnMessage(int messCode) override;
    QString Status() const;
    void SetStatus(const QString& Status);

    QWidget* HeaderPnl = nullptr;
    QLabel* HeaderDeleteOrderLbl = nullptr;
    QPushButton* CloseBtn = nullptr;
    QWidget* OrderMessagePnl = nullptr;
    QLabel* TypeOrderLbl = nullptr;
    QLabel* DeleteMessageLbl = nullptr;
    QWidget* BottomBtnPanel = nullptr;
    QPushButton* DeleteOrderBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    // The account's position opened from the order; -1 none.
    int FilledPositionID() const;
    void Finish(const QString& Text, int HideDelayMs);

    IMainForm& FMain;
    std::unique_ptr<ITradeHost> FHost;
    // The wait for the deletion request's own verdict.
    TRequestWait* FWait = nullptr;
    int FTraderID = -1;
    int FOrderID = -1;
    int FPendingOrderIndex = -1;
    QString FSymbolName;
    std::uint8_t FKind = 0;
    bool FLocked = false;
    // The request is out and no refusal came.
    bool FWaiting = false;
    // Its success answer came.
    bool FAnswered = false;
    // The account's orders lost the order before the answer said why.
    bool FOrderGone = false;
    bool FFinished = false;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
    // The deletion's outcome in the account's lists as they stand: its notice, or empty.
    QString ListedOutcome(bool Whole) const;
};

// The current confirmation; a guarded pointer, none once it is gone.
extern QPointer<TDeleteOrderMessageForm> DeleteOrderMessageForm;

// Opens the confirmation for the account's pending order (application-modal, not blocking). None
// without the account or the order, or while a deletion waits for its answer.
TDeleteOrderMessageForm* ShowDeleteOrderMessageForm(QWidget* Owner, IMainForm& Main,
                                                    std::unique_ptr<ITradeHost> Host, int TraderID,
                                                    int OrderID);
