#pragma once

// The buy option dialog: buys an option for one account. The manager picks the option type (a tab),
// an option setting of that type, one of its periods and the sum, sees the price or the barriers,
// the payout and whether the market is open until expiry, and presses a direction button. The
// purchase (request 2060) goes once; the window waits locked and closes when the option positions of
// its own account arrive (message 112).
//
// The window keeps IDs and names only (account, setting, period row, symbol name): accounts, groups
// and symbols are looked up in the model whenever they are needed, as the decoders re-create them.
// Main thread only.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"
#include "trading/windowparts/OptionOutcome.h"
#include "trading/windowparts/OrderWindowNames.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QSet>

#include <memory>


struct TBuyOptionParams {
    int TraderID = -1;
    TOptionSettings OptionSettings = TOptionSettings::NotFound();
    int OptionSettingsParamsID = -1;
    TOptionType OptionType = otExpress;
    int InvestmentSum = 0;
};

class TTradeOutcome;

class TBuyOptionFrm : public TQuotesDependingWindow {
    Q_OBJECT
public:
    // Host: the model and link the purchase goes through; the window keeps it.
    TBuyOptionFrm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                  const TBuyOptionParams& BuyOptionParams);
    ~TBuyOptionFrm() override;

    // Rebuilds the whole dialog from the option settings list and the account's group.
    void UpdateSymbolsCmb();
    void InitLang();
    void ShowQueryStatus(const QString& Status);
    void SetTerminalOffline(bool Value);
    void RefreshOnQuote(const QString& SymbolName) override;
    void RefreshOnMessage(int messCode) override;
    void LockForm() override;
    void UnLockForm() override;
    // The wait for this window's request ended without success (refusal or time-out).
    void RequestReleased(const QString& Reason, bool TimedOut);

    void OptionNameCmbChange();
    void SumCmbChange();
    void PeriodCmbChange();
    // A period was chosen in the list.
    void PeriodCmbClick();
    void TypeTabChange();
    void LowBtnClick() { BuyOption(false); }
    void HighBtnClick() { BuyOption(true); }

    int TraderID() const { return FTraderID; }
    TOptionType OptionType() const { return FOptionType; }
    const TOptionSettings& OptionSettings() const { return FOptionSettings; }
    int OptionSettingsParamsID() const { return FOptionSettingsParamsID; }
    bool IsOptionOpening() const { return FIsOptionOpening; }

    QWidget* ContentPnl = nullptr;
    QLabel* OptionNameLbl = nullptr;
    QComboBox* OptionNameCmb = nullptr;
    QLabel* SumLbl = nullptr;
    QComboBox* SumCmb = nullptr;
    QLabel* PeriodLbl = nullptr;
    QComboBox* PeriodCmb = nullptr;
    QLabel* PriceCaptionLbl = nullptr;
    QLabel* PriceValueLbl = nullptr;
    QLabel* BottomBorderPriceValueLbl = nullptr;
    QLabel* RangeDelimiterLbl = nullptr;
    QLabel* TopBorderPriceValueLbl = nullptr;
    QLabel* PayoutCaptionLbl = nullptr;
    QLabel* PayoutValueLbl = nullptr;
    QLabel* QueryStatusLbl = nullptr;
    QPushButton* LowBtn = nullptr;
    QPushButton* HighBtn = nullptr;
    QTabBar* TypeTab = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    Structure::TTrader* Trader() const;
    Structure::TGroup* TraderGroup() const;
    Structure::TSymbol* Symbol() const;
    TOptionSettingParams PeriodRow() const;
    // The sum as a whole number; 0 when it is none.
    int Sum() const;
    // The symbol trades now and at the expiry of a period of that many seconds.
    bool IsOpenUntil(int PeriodSeconds) const;

    // The sum's limits as the label shows them, "(10 - 1000)"; empty while the account's group is unknown.
    QString SumLimits() const;
    void FillOptionNames();
    void RefreshSettingDependants();
    void FillPeriods();
    void RefreshPayout();
    void RefreshPrices();
    void ShowPriceLabels();
    void RefreshDirectionButtons();
    void SetSettingControlsEnabled(bool Enabled);
    void BuyOption(bool High);
    // The direction buttons may buy; Reason (when given) says why they may not, empty where they
    // are held for no fault of the choice (a purchase under way, nothing to choose).
    bool IsDirectionAllowed(QString* Reason = nullptr) const;
    // Why the sum (as typed, within the group's limits, and the account's funds for it) and the
    // chosen period (its market closed now or at the expiry) hold the purchase back; empty when not.
    QString SumRefusal() const;
    QString PeriodRefusal() const;
    QString FundsRefusal() const;
    // Closes the window with a notice when its account or the account's group is gone.
    bool CloseWhenAccountGone();

    IMainForm& FMain;
    std::unique_ptr<ITradeHost> FHost;
    // The wait for the purchase request's own verdict.
    TRequestWait* FWait = nullptr;
    // Its outcome looked for once its wait ended without it, and the account's option positions
    // seen before it sent (none of them is its own).
    TTradeOutcome* FOutcome = nullptr;
    // Which of the account's option positions is its purchase's.
    TOptionOutcome FOwn;
    // The purchase the window would make now (false when its inputs make none), and the one the
    // manager's last press made.
    bool MakePurchase(bool High, TOptionPosition& Position) const;
    TOptionPosition FPressed;
    TOptionSettings FOptionSettings;
    TOptionType FOptionType = otExpress;
    QString FSymbolName; // of the chosen setting; empty without a valid one
    int FOptionSettingsParamsID = -1;
    bool FIsOptionOpening = false;
    int FTraderID = -1;
    bool FTerminalOffline = false;
    int FInvestmentSum = 0;
    bool FStatusShown = false;
    bool FUpdating = false;
    // The limits the sum's label shows: once the group is known (a new login's accounts arrive after
    // its symbols), the window is filled again.
    QString FShownLimits;
};

// The one buy option window; none when it is closed.
extern QPointer<TBuyOptionFrm> BuyOptionFrm;

// GetOptionParameters: the preset for the account: the type, setting and period of its most recent
// option position (and its sum), else the first used setting with its first period, else Express
// without a setting. False without the account.
bool GetOptionParameters(const Structure::TData& Data, int TraderID, TBuyOptionParams& BuyOptionParams);

// CallBuyOptionForm: focuses the open window, or opens one for the account (not modal). Refuses with
// a notice when the account or its group is missing; none is then returned.
TBuyOptionFrm* CallBuyOptionForm(QWidget* Owner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                                 int TraderID);
