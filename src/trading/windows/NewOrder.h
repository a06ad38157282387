#pragma once

// TNewOrderForm: the window in which a manager opens a trade for one account: a market order, a
// pending order (limit or stop, chosen from the price) or a market order at the manager's own price,
// with stops by price, points or money. One instance at a time, kept in this module; the main window
// opens it for the selected account, the dispatchers ask the module about it (IDialogs).
//
// Money moves on it, so it keeps the account ID and the symbol name, never a model object, and looks
// both up again whenever it needs them. A request is sent once: the open button stays off from the
// click until the request is refused or the window closes. The window closes with its notice only
// after its own request succeeded and the server named the new position (or listed a new order of the
// symbol) for its own account; a message about another account changes nothing.

#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/StopsCalculator.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/WindowClasses.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class ITradeHost;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class TKELMButton;
class TKELMCombobox;
class TKELMRadioButton;
class TKELMSpinEdit;
class TOptionsSection;
class TRequestWait;
struct TUserProfileState;
namespace Structure {
class TSymbol;
class TTrader;
} // namespace Structure

using NewOrderChecks::TNewOrderType;
using StopsCalculator::TRestrictionsType;

enum TOperationTradeType : std::uint8_t { otSell, otBuy };

class TAccountListing;
class TTradeOutcome;
class TChangeStops;
class TSideTab;

class TNewOrderForm : public TNewOrderWindow {
    Q_OBJECT
public:
    // Host: the model, the link and the notices; State: the common settings the last volume goes
    // into (none: not kept there).
    TNewOrderForm(QWidget* AOwner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                  TUserProfileState* State);
    ~TNewOrderForm() override;

    // --- What the main window and the dispatchers use ---
    void RefreshOnQuote(const QString& SymbolName) override;
    void RefreshTrader();
    void SetStatus(const QString& Status);
    QString Status() const;
    // The symbol list again; the selected symbol stays when KeepCurrent and it is still listed.
    void FillSymbolList(bool KeepCurrent);
    void InitLang();
    void LockForm() override;
    void UnLockForm() override;
    // OrderType 0: the server listed the window's account's positions, 1: its pending orders.
    // SymbolName and OpenPrice are those of the last one listed, which need not be the window's:
    // the window finds its own among them and tells its own price.
    void CheckNeedToCloseFormAndShowMessage(int OrderType, const QString& SymbolName, double OpenPrice);
    // The open button reads the execution caption.
    bool IsExecuting() const;
    int TraderID() const { return FTraderID; }
    QString GroupName() const { return FGroupName; }
    QString SymbolName() const { return FSymbolName; }

    // --- Properties (setting one runs what the window does on that change) ---
    TOperationTradeType OperationTrade() const { return FOperationTrade; }
    void SetOperationTrade(TOperationTradeType Value);
    TNewOrderType OrderType() const { return FOrderType; }
    void SetOrderType(TNewOrderType Value);
    TRestrictionsType RestrictionsType() const;
    void SetRestrictionsType(TRestrictionsType Value);
    // Selects the listed symbol of that name; nothing when it is not listed.
    void SetSymbol(const QString& Name);
    void SetTakeProfitOn(bool On);
    void SetStopLossOn(bool On);

    // The send of the open button.
    void OpenOrderBtnClick();
    // "By profit" is offered: the conversion rates of the side are known.
    bool IsProfitAvailable() const;
    // Opens the help topic (the help button and F1): by default the topic page of the program's help
    // for its language. None: the help button is hidden.
    static std::function<void(const QString& Topic)> ShowHelpTopic;

    // --- Controls (the stops' are the stops box's, named here as the window's) ---
    QWidget* CaptionPnl = nullptr;
    QLabel* FormCaption = nullptr;
    QToolButton *BtnClose = nullptr, *ShowReferenceBtn = nullptr, *ShowHelpBtn = nullptr,
                *RestrictionsBtn = nullptr;
    TSideTab *BuyTabPnl = nullptr, *SellTabPnl = nullptr;
    TKELMCombobox *SymbolCbb = nullptr, *TypeOrderCbb = nullptr, *VolumeOrder = nullptr;
    QLabel *TypeOrderLbl = nullptr, *PriceOrderLbl = nullptr, *VolumeLbl = nullptr,
           *PriceDescriptionLbl = nullptr, *DescriptionMarginLbl = nullptr, *DescriptionPipLbl = nullptr,
           *RestrictionsLbl = nullptr;
    TKELMSpinEdit *PriceOrder = nullptr, *TakeProfitEdit = nullptr, *StopLossEdit = nullptr;
    TKELMRadioButton *TPCheck = nullptr, *SLCheck = nullptr;
    QWidget *ConvertTPPnl = nullptr, *ConvertSlPnl = nullptr;
    QLabel *TPPipsLbl = nullptr, *TPProfitLbl = nullptr, *SlPipsLbl = nullptr, *SlProfitLbl = nullptr;
    TKELMButton *OpenOrderBtn = nullptr, *CancelFormBtn = nullptr;
    QMenu *ListRestrictionsType = nullptr, *OrderTypeHelp = nullptr;
    QAction *ByPriceMI = nullptr, *ByPipsMI = nullptr, *ByProfitMI = nullptr;
    TChangeStops* Stops = nullptr;

    // --- State the tests read ---
    double MaxVolume() const { return FMaxVolume; }
    bool IsTradingInMoney() const { return FIsTradingInMoney; }
    const QStringList& SymbolCaptions() const { return FSymbolCaptions; }
    QStringList VolumeList() const;
    double VolumeLots() const { return GetVolumeLots(); }
    // The order context of the checks as the window sees it now.
    NewOrderChecks::TOrderContext OrderContext() const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // rsListing: the account's own listing is asked for before the request goes.
    enum TRequestState : std::uint8_t { rsNone, rsListing, rsSent, rsSucceeded };

    void CreateControls();
    Structure::TTrader* Trader() const;
    Structure::TSymbol* Symbol() const;
    int Koef() const { return FOperationTrade == otBuy ? 1 : -1; }
    std::uint8_t Side() const;
    double OpenPrice() const;
    double ClosePrice() const;
    StopsCalculator::TStopsCalculator Calculator() const;
    void SymbolChanged();
    void SymbolCbbChange();
    // Volume input.
    TPositionStep Step() const;
    int VolumeDecimals() const;
    void SetVolumePrecision();
    void SetVolumeUpperBound();
    double GetMaxVolumeLots() const;
    double GetMaxVolume() const;
    void InitVolume();
    void NormalizeVolume();
    void RefreshVolumeList();
    double GetVolumeLots() const;
    // Prices and captions.
    void SetDefaultPrice();
    void UpdatePriceDescription();
    void UpdateOpenButton();
    void UpdateLabels();
    // The stops box, placed and wired.
    void CreateStops();
    // Checks.
    bool CheckPrice();
    bool CheckVolume();
    void ValidateOrder();
    // Sending.
    // The open button's request, once the account's positions and orders are all held.
    void SendWhenListed();
    // The window's class leaves the locked-window registry (the window is unlocked).
    void ReleaseClass();
    void SendMarketOrder();
    void SendPendingOrderRequest();
    void RememberKnownOrders(double Lots);
    void RequestAccepted();
    void RequestReleased(const QString& Reason, bool TimedOut);
    // The window's own outcome in the account's lists as they stand (its notice), none: empty.
    QString ListedOutcome() const;
    // The request the window would send now and what it fixes, for the record of held requests.
    std::pair<int, QString> HeldRequest() const;
    void CloseAndNotify(QString Text);
    bool IsLocked() const;
    // The volume and symbol of a request that went out, kept for the next window.
    void RememberSentVolume(const QString& VolumeText);
    // Sends through a host that ties the answer to this window's wait (RequestCode); a request that
    // could not go out gives the window back at once. True when it went.
    bool SendWaited(int RequestCode, const std::function<bool(ITradeHost& Own)>& Send);
    // On the way out: the last volume sent, if any, for the next window.
    void SaveLastParams();

    ITradeHost& FHost;
    TUserProfileState* FState;
    int FTraderID = -1;
    QString FSymbolName;              // the selected symbol; empty when the list is empty
    QString FSentVolume, FSentSymbol; // the last request's volume text and symbol
    QStringList FSymbolCaptions, FSymbolNames;
    QString FLastVolume, FLastSymbol;
    TNewOrderType FOrderType = NewOrderChecks::otPosition;
    TOperationTradeType FOperationTrade = otSell;
    double FShiftPrice = 0;
    bool FIsEnabledPriceOrder = false;
    double FMaxVolume = 999.99;
    QString FGroupName;
    bool FIsTradingInMoney = false;
    QString FCurrency;
    bool FLocked = false;
    bool FUpdating = false;
    // The request of the open button: its state, and the wait for its own answer.
    TRequestState FRequest = rsNone;
    TRequestWait* FWait = nullptr;
    TAccountListing* FListing = nullptr;
    // What the request asked for: the new position or order that is the window's own.
    TOwnOrderMatch FOwn;
    // The kind of order the request was (the window's own choice may change after it).
    TNewOrderType FSentOrderType = NewOrderChecks::otPosition;
    // The price shown when the manager pressed: a market order goes at it.
    double FPressedPrice = -1;
    // Its outcome looked for once its wait ended without it.
    TTradeOutcome* FOutcome = nullptr;
};

namespace NewOrder {

// The open window (the module variable); none when it is not open.
TNewOrderForm* Instance();
// Frees a window left from before, then creates the window for the account and shows it modally
// (the main window's events wait; the call returns at once).
TNewOrderForm* ShowNewOrderForm(QWidget* Owner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                                TUserProfileState* State);

} // namespace NewOrder
