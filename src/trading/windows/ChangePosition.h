#pragma once

// The change position window: the dealer rewrites an open position of an account (open price,
// date and time, volume or money amount, swap, commission, take profit and stop loss, and whether
// the margin is adjusted), sees the profit after the change, and sends it as one request (1125).
// "Modify" is enabled only while something differs and every input passes its check.
//
// While the request is outstanding the button reads "Execution" and stays disabled (quotes do not
// re-enable it); a refusal of the account's request returns it to editing, the account's positions
// message closes it with its notice once the position carries what was sent. The window keeps the
// account and position IDs and the symbol name, and looks the position up whenever it needs it.
// Main thread only.

#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "trading/windowparts/ChangeWindow.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class IMainForm;
class ITradeHost;
class QDateEdit;
class QLabel;
class QTimeEdit;
class QToolButton;
class TChangeStops;
class TKELMButton;
class TKELMCombobox;
class TKELMRadioButton;
class TKELMSpinEdit;
class TTradeOutcome;

class TNewChangePositionForm : public TChangeWindow<TQuotesDependingWindow> {
    Q_OBJECT
public:
    TNewChangePositionForm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host, int TraderID,
                           int PositionID);
    ~TNewChangePositionForm() override;

    int PositionID() const { return FPositionID; }
    // The position, looked up by ID in the account (none when it is gone).
    Structure::TPosition* Position() const;

    void InitLang();
    void RefreshOnQuote(const QString& SymbolName) override;
    void LockForm() override {}
    void UnLockForm() override {}

    // --- What the dispatchers call ---
    // The account's positions arrived: while executing, the position carrying what was sent closes
    // the window with its notice.
    void CheckNeedToCloseFormAndShowMessage();
    // The position is gone: its notice, and the window closes.
    void CloseFormPositionClosed();
    // The request was refused: back to editing.
    void MainBtnChangeActive();
    QString MainButtonText() const;
    void SetMainButtonText(const QString& Text);
    bool IsExecuting() const;
    // The position ID and the stops the last request carried.
    double SentTakeProfit() const { return TakeProfitValue; }
    double SentStopLoss() const { return StopLossValue; }

    // Something differs from the position and every input passes.
    bool IsModified();
    void ChangePositionBtnClick();
    // The profit after the change, as the preview shows it; none while an input it counts refuses
    // its text.
    std::optional<double> NewProfit() const;
    // The reasons shown on the date and time inputs (empty: valid).
    QString DateHint() const { return FDateHint; }
    QString TimeHint() const { return FTimeHint; }

    QWidget* HeaderPnl = nullptr;
    QLabel *HeaderChangePositionLbl = nullptr, *HeaderPositionNumberLbl = nullptr;
    QToolButton* CloseBtn = nullptr;
    QLabel *SymbolLbl = nullptr, *TypePositionLbl = nullptr;
    QLabel *VolumeLbl = nullptr, *OpenPriceLbl = nullptr, *OpenDateLbl = nullptr, *OpenTimeLbl = nullptr,
           *SwapLbl = nullptr, *CommissionLbl = nullptr;
    TKELMCombobox* VolumeCmbBox = nullptr;
    TKELMSpinEdit *OpenPriceSpinEdit = nullptr, *SwapSpinEdit = nullptr, *CommissionSpinEdit = nullptr;
    QDateEdit* OpenDatePicker = nullptr;
    QTimeEdit* OpenTimeSpinEdit = nullptr;
    QWidget* MarginPnl = nullptr;
    QLabel *MarginNameLbl = nullptr, *MarginLbl = nullptr, *ChangeMarginLbl = nullptr,
           *CalcVolumeLbl = nullptr;
    TKELMRadioButton* MarginCheck = nullptr;
    TChangeStops* Stops = nullptr;
    QLabel *ProfitNameLbl = nullptr, *ProfitLbl = nullptr, *ChangeProfitLbl = nullptr;
    QLabel *CurrentPriceNameLbl = nullptr, *CurrentPriceLbl = nullptr;
    TKELMButton *ChangePositionBtn = nullptr, *CancelBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateControls();
    void FillFromPosition(const Structure::TPosition& P);
    void FillVolumeList();
    double VolumeLots() const;
    double ClosePrice() const;
    bool RatesKnown() const;
    bool CheckVolume();
    bool CheckOpenPrice();
    bool CheckDate();
    // The one clock of the open date: the picker's latest day, the field checks and the send check
    // all read the latest quote's or server message's time (0 while none came: no bound).
    static double OpenDateClock(const IMainForm& Main);
    bool CheckTime();
    bool CheckSwap();
    bool CheckCommission();
    // Why an input's text is refused; empty when it reads.
    QString VolumeHint() const;
    QString OpenPriceHint() const;
    QString SwapHint() const;
    QString CommissionHint() const;
    // The position's own swap or commission as the window filled it in: its text and the value held.
    struct TFilledAmount {
        QString Text;
        double Value = 0;
    };
    // The field still holds the filled amount: its text, or a text that reads the same.
    static bool IsAsFilled(const TKELMSpinEdit* Edit, const TFilledAmount& Filled);
    // The swap and commission the change carries: the position's own while left as filled.
    double SwapValue() const;
    double CommissionValue() const;
    // The volume, open price, swap and commission all read: the previews may count them.
    bool CountsRead() const;
    void ShowProfitPreview();
    void ShowMarginPreview();
    void ShowCalcVolume();
    void UpdateButton();
    double EnteredOpenDate() const;

    int FPositionID = -1;
    double FMaxVolume = 999.99;
    bool FExecuting = false;
    QString FDateHint, FTimeHint;
    // A date or time the picker refuses holds Modify back.
    TDateFieldHold FDates;
    // What the last request carried, compared with the position the server lists afterwards.
    double TakeProfitValue = 0, StopLossValue = 0;
    double FSentVolume = 0, FSentOpenPrice = 0, FSentSwap = 0, FSentCommission = 0;
    double FSentOpenDate = 0;
    TFilledAmount FFilledSwap, FFilledCommission;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
    // What the last request sent, held by value where the record judges it once the window is gone.
    struct TSentChange {
        double TakeProfit = 0, StopLoss = 0, Volume = 0, OpenPrice = 0, Swap = 0, Commission = 0, OpenDate = 0;
        int Digits = 5;
        bool InMoney = false;
        // The position listed carries it.
        bool CarriedBy(const Structure::TPosition& P) const;
    };
    TSentChange SentChange() const;
    bool CarriesSent(const Structure::TPosition& P) const { return SentChange().CarriedBy(P); }
    // The change's outcome in the account's positions as they stand: its notice, or empty.
    QString ListedOutcome(bool Whole) const;
    static QString Outcome(const Structure::TTrader* Trader, int PositionID, const TSentChange& Sent, bool Whole);
};

// The one window; none when it is closed.
extern QPointer<TNewChangePositionForm> NewChangePositionForm;

// Opens the window for the account's position, modally; none (and no window) when the account or
// the position is not there.
TNewChangePositionForm* ShowChangePositionForm(QWidget* Owner, IMainForm& Main,
                                               std::unique_ptr<ITradeHost> Host, int TraderID,
                                               int PositionID);
