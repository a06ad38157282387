#pragma once

// The change pending order window: the manager changes one pending order of an account (volume or
// money amount, open price, take profit and stop loss by price, points or money) and sends the
// change (request 2008). "Modify" is enabled only while something differs and every check passes.
// While the request is outstanding the window is locked and its button reads "Execution"; the
// account's pending-order message listing the order with what was sent closes it, a refusal
// releases it, and the order turning into a position or vanishing closes it with its notice.
//
// The window keeps the account and order IDs and the symbol name and looks the order up whenever it
// needs it; it never opens for an order it cannot find, so no change is sent without an order
// number. Main thread only.

#include "trading/windowparts/ChangeWindow.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class IMainForm;
class ITradeHost;
class QLabel;
class QToolButton;
class TChangeStops;
class TKELMButton;
class TKELMCombobox;
class TKELMSpinEdit;
class TTradeOutcome;

class TChangePendingOrderForm : public TChangeWindow<TNewOrderWindow> {
    Q_OBJECT
public:
    TChangePendingOrderForm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host, int TraderID,
                            int OrderID);
    ~TChangePendingOrderForm() override;

    int PendingOrderID() const { return FPendingOrderID; }
    Structure::TPendingOrder* PendingOrder() const;

    void InitLang();
    void RefreshOnQuote(const QString& SymbolName) override;
    void LockForm() override;
    void UnLockForm() override;
    // The wait for this window's request ended without success (refusal or time-out).
    void RequestReleased(const QString& Reason, bool TimedOut);

    // --- What the dispatchers call ---
    // The account's pending orders arrived: the order listed with what was sent ends the wait;
    // false when the order is gone (the window then waits for the positions to close it).
    bool IsRefreshedOnPendingOrderServerMessage();
    // Every account's orders arrived again: false when the order is gone.
    bool IsRefreshedOnPendingOrdersServerMessage();
    void RefreshOnPositionsServerMessage();
    // The account list is being rebuilt: locked until the order is found again.
    void RefreshOnLostPendingOrderReference();
    void CloseAndMessage(const QString& MessageText);
    QString MainButtonText() const;
    bool IsExecuting() const;
    bool IsWaitingForClose() const { return FIsWaitingForClose; }

    void ChangeOrderBtnClick();
    // Sets "Modify" enabled from the differences and the checks.
    void UpdateChangeOrderButton();
    bool CheckVolume();
    bool CheckPrice();

    QWidget* FormCaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton* BtnClose = nullptr;
    QLabel *SymbolNameLbl = nullptr, *TypeOrderLbl = nullptr;
    QLabel *VolumeLbl = nullptr, *OpenPriceLbl = nullptr;
    TKELMCombobox* VolumeOrder = nullptr;
    TKELMSpinEdit* PriceOrder = nullptr;
    QLabel *DescriptionMarginLbl = nullptr, *PipLbl = nullptr;
    TChangeStops* Stops = nullptr;
    QLabel *CurrentPriceLbl = nullptr, *CarrentPriceValueLbl = nullptr;
    TKELMButton *ChangeOrderBtn = nullptr, *CancelFormBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateControls();
    double VolumeLots() const;
    void FillVolumeItems();
    bool IsLocked() const;
    // What the last request sent, held by value where the record judges it once the window is gone.
    struct TSentChange {
        double Volume = 0, Price = 0, TakeProfit = 0, StopLoss = 0;
        int Digits = 5;
        bool InMoney = false;
        // The order listed carries it.
        bool CarriedBy(const Structure::TPendingOrder& Order) const;
    };
    TSentChange SentChange() const;
    bool CarriesSent(const Structure::TPendingOrder& Order) const { return SentChange().CarriedBy(Order); }
    // The change's outcome in the account's orders as they stand: its notice, or empty.
    static QString Outcome(const Structure::TTrader* Trader, int OrderID, const TSentChange& Sent, bool Whole);

    int FPendingOrderID = -1;
    std::uint8_t FKind = 100;
    bool FIsWaitingForClose = false;
    bool FLostReference = false;
    bool FLocked = false;
    double FSentVolume = 0, FSentPrice = 0, FSentTakeProfit = 0, FSentStopLoss = 0;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
    // The change's outcome in the account's lists as they stand: its notice, or empty.
    QString ListedOutcome(bool Whole) const;
};

// The one window; none when it is closed.
extern QPointer<TChangePendingOrderForm> ChangePendingOrderForm;

// Opens the window for the account's order, modally; none (and no window) when the account or the
// order or its symbol is not there.
TChangePendingOrderForm* ShowChangePendingOrderForm(QWidget* Owner, IMainForm& Main,
                                                    std::unique_ptr<ITradeHost> Host, int TraderID,
                                                    int OrderID);
// The window is showing; for that account and order unless INT_MIN.
bool IsChangePendingOrderFormShowing(int TraderID, int OrderID);
bool IsChangePendingOrderExecuting();
