#pragma once

// The new pending order window: places one buy limit, sell limit, buy stop or sell stop order for
// one account (request 1067). It proposes an open price a few stop levels away from the market and
// keeps "Place" disabled while the inputs break the stop-level rules. After placing it waits locked;
// a refusal releases it, and the account's new order arriving in the account's pending-order message
// closes it with its notice. It acts only on its own account's orders.
//
// The window keeps the account ID and the symbol name, never a model pointer. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "trading/windowparts/OrderWindowNames.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QSet>

#include <cstdint>
#include <memory>

class TAccountListing;
class TTradeOutcome;

class TNewPendingOrderForm : public TNewOrderWindow {
    Q_OBJECT
public:
    // Host: the model, link and notices the order request goes through; the window keeps it.
    TNewPendingOrderForm(QWidget* AOwner, IMainForm& Main, std::unique_ptr<ITradeHost> Host,
                         const TOrderParameters& OrderParameters, bool IsUseManagerPrice);
    ~TNewPendingOrderForm() override;

    void InitLang();
    void RefreshOnQuote(const QString& SymbolName) override;
    void RefreshOnMessage(int messCode) override;
    void LockForm() override;
    void UnLockForm() override;

    void TypeTabChange();
    void SymbolCmbChange();
    void OpenPriceSEdtChange();
    void VolumeCmbChange();
    void VolumeCmbDropDown();
    void SetCheckBox(TRestrictionState RestState);
    void AdvChckBxNoClick();
    void AdvChckBxPipsClick();
    void AdvChckBxPriceClick();
    void SetButtonClick();
    // Whether "Place" may be pressed; sets its enabled state.
    bool CheckTrade();
    // The window's own order (or its fill) in the account's lists as they stand: its notice, or empty.
    QString ListedOutcome() const;

    // The default open price of the active tab.
    double DefaultOpenPrice() const;
    // The stop prices the inputs give (0: none; a negative one is refused by CheckTrade).
    void StopPrices(double& TakeProfit, double& StopLoss) const;

    int ClientID() const { return FClientID; }
    const QString& SymbolName() const { return FSymbolName; }
    std::uint8_t TypeOrder() const { return FTypeOrder; }
    std::uint8_t OrderOperation() const { return FOrderOperation; }
    TRestrictionState RestrictionState() const { return FRestrictionState; }
    int StopLevelMultiplier() const { return FLevelStop; }

    QTabBar* TypeTab = nullptr;
    QWidget* PicturePnl = nullptr;
    QComboBox* SymbolCmb = nullptr;
    QLabel* Lblfullnamequotes = nullptr;
    QComboBox* VolumeCmb = nullptr;
    QDoubleSpinBox* OpenPriceSEdt = nullptr;
    QLabel* LblbuylimR = nullptr;
    QLabel* LblSellLimR = nullptr;
    QLabel* LblbuylimO = nullptr;
    QLabel* LblSellLimO = nullptr;
    QLabel* SymbolLbl = nullptr;
    QLabel* VolumeLbl = nullptr;
    QLabel* PriceLbl = nullptr;
    QLabel* ConfinesLbl = nullptr;
    QCheckBox* AdvChckBxNo = nullptr;
    QCheckBox* AdvChckBxPips = nullptr;
    QCheckBox* AdvChckBxPrice = nullptr;
    QLabel* TakeProfitLbl = nullptr;
    QLabel* StopLossLbl = nullptr;
    QDoubleSpinBox* TakeProfitByPriceSEdt = nullptr;
    QDoubleSpinBox* StopLossByPriceSEdt = nullptr;
    QSpinBox* TakeProfitByPipsSEdt = nullptr;
    QSpinBox* StopLossByPipsSEdt = nullptr;
    QPushButton* SetButton = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // The largest stop, in points, the stop inputs take.
    static constexpr double cMaxStopPrice = 2147483647;

    Structure::TTrader* Trader() const;
    Structure::TSymbol* Symbol() const;
    bool IsBuy() const { return FOrderOperation == 105; }
    void UpdateSymbolsCmb(const QString& SymbolName);
    void ApplySettings();
    void ViewPanel();
    void WriteMarketLabels();
    void PlacePictureLabels();
    void SetPricePrecision();
    double VolumeValue() const;
    // The volume as typed, read as every amount: lots to two decimals, money whole.
    MoneyFormat::TTypedAmount TypedVolume() const;
    // Why each input keeps "Place" disabled (empty: it passes); a symbol is selected.
    QString PriceRefusal() const;
    QString VolumeRefusal() const;
    // A volume in lots is a whole number of the account's steps for the symbol.
    bool IsVolumeOnStep(double Volume) const;
    void StopRefusals(QString& TakeProfitHint, QString& StopLossHint) const;
    void CloseWithNotice(const QString& Notice);
    void RequestReleased(const QString& Reason, bool TimedOut);
    // What the press sends once the account is listed.
    struct TPendingSend {
        double Volume = 0;
        bool InMoney = false;
        double Price = 0, TakeProfit = 0, StopLoss = 0;
    };
    void SendListed(const TPendingSend& Send);

    IMainForm& FMain;
    std::unique_ptr<ITradeHost> FHost;
    int FClientID = -1;
    QString FSymbolName;
    std::uint8_t FTypeOrder = 100;
    std::uint8_t FOrderOperation = 105;
    TRestrictionState FRestrictionState = rsNoRestriction;
    int FLevelStop = 3;
    bool FNeedRecalcPrice = true;
    bool FUpdating = false;
    bool FLocked = false;
    // What the request asked for: the new order (or the position it filled into) that is its own.
    TOwnOrderMatch FOwn;
    // The wait for the order request's own verdict.
    TRequestWait* FWait = nullptr;
    bool FWaiting = false;
    // The account's own listing, asked for before the request goes.
    TAccountListing* FListing = nullptr;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
};

// The one window; none when it is closed.
extern QPointer<TNewPendingOrderForm> NewPendingOrderForm;

// ShowNewPendingOrderForm: focuses the open window, or opens one for the account (not modal) with
// the given symbol (empty: the first tradable one). None without the account.
TNewPendingOrderForm* ShowNewPendingOrderForm(QWidget* Owner, IMainForm& Main,
                                              std::unique_ptr<ITradeHost> Host, int TraderID,
                                              const QString& SymbolName);
