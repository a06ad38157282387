#pragma once

// The take-profit and stop-loss block of the order windows (new order, change pending order, change
// position): the entry mode menu (price, points, money), the two check boxes and inputs, the
// conversions shown under each input, the checks, and the stops as prices for the request. The
// arithmetic is the stops calculator's and the checks are the order checks'; the window hands in its
// order as a check context each time (its prices move with every input and quote).
//
// Three rule sets. The new order's and the pending order's stops count from the order's open price
// and the mode falls back to "none" when both boxes are cleared; the new order's inputs take money
// up to the larger range, read an empty input as 0 in every mode, check a stop as soon as it is set
// and show money in the account's money format. The position's count from the market's closing
// price, and a newly ticked box far from the market takes its default from the closing price.

#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/StopsCalculator.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TKELMRadioButton;
class TKELMSpinEdit;
namespace Structure {
class TSymbol;
}

class TChangeStops : public QObject {
    Q_OBJECT
public:
    enum TRules : std::uint8_t { srPendingOrder, srPosition, srNewOrder };

    // Creates the controls on Parent: the caption and mode button on row Top, the boxes below, the
    // inputs and their conversions under them; Left and Right are the two columns' left edges. The
    // new order's mode button stands two pixels higher and its boxes take their captions' width.
    TChangeStops(QWidget* Parent, TRules Rules, int Top, int Left, int Right, int Width);

    // The order as the checks see it now; set by the window before anything else is called.
    std::function<NewOrderChecks::TOrderContext()> Context;
    // What every window's context starts from: the kind, the side (Koef 1 buy, -1 sell), the
    // symbol's decimals, the open price and the lots, and the symbol's contract size, quotes and
    // stop level when it is there. The window adds its rates, commission and swap.
    static NewOrderChecks::TOrderContext BaseContext(NewOrderChecks::TNewOrderType Type,
                                                     const Structure::TSymbol* Symbol, int Koef, int Digits,
                                                     double Open, double Lots);
    // An input, box or mode changed: the window re-evaluates its button.
    std::function<void()> OnChanged;
    QString Currency; // the account's deposit currency

    void InitLang();
    StopsCalculator::TRestrictionsType RestrictionsType() const { return FRestrictionsType; }
    // The mode switch: the inputs converted into the new unit. "By profit" is refused while the
    // conversion rates are unknown.
    void SetRestrictionsType(StopsCalculator::TRestrictionsType Value);
    // A click on a box: ticked, it takes the default distance in the current mode.
    void SetTakeProfitOn(bool On);
    void SetStopLossOn(bool On);
    // The stored levels at opening: a level above 0 ticks its box and fills its input by price.
    void Load(double TakeProfit, double StopLoss);
    // Each ticked box takes its default distance again (the order's symbol, side or type changed).
    void SetDefaults();
    // The inputs' digits and ranges for the current mode (the symbol's digits may have changed).
    void ApplyStopsInputFormat();

    // The stop as a price for the request; 0 when its box is clear.
    double TakeProfitPrice() const { return StopPrice(false); }
    double StopLossPrice() const { return StopPrice(true); }
    // Both checks (each marks its input); true when both pass.
    bool Check();
    bool CheckStop(bool StopLoss);
    // The conversions under both inputs.
    void Refresh();
    // The order's open price or the market moved: the conversions and both checks again.
    void Recount() {
        Refresh();
        Check();
    }
    // The stops differ from the stored ones (ticked against 0, or another level).
    bool IsModified(double TakeProfit, double StopLoss) const;
    // Disabled while the window waits; the enabled states come back as they were.
    void Lock();
    void UnLock();
    bool IsLocked() const { return FLocked; }
    // The controls of the block, for a window that locks its controls wholesale.
    QList<QWidget*> Controls() const;

    QLabel* RestrictionsLbl = nullptr;
    QToolButton* RestrictionsBtn = nullptr;
    QMenu* ListRestrictionsType = nullptr;
    QAction *ByPriceMI = nullptr, *ByPipsMI = nullptr, *ByProfitMI = nullptr;
    TKELMRadioButton *TPCheck = nullptr, *SLCheck = nullptr;
    TKELMSpinEdit *TakeProfitEdit = nullptr, *StopLossEdit = nullptr;
    QWidget *ConvertTPPnl = nullptr, *ConvertSlPnl = nullptr;
    QLabel *TPPipsLbl = nullptr, *TPProfitLbl = nullptr, *SlPipsLbl = nullptr, *SlProfitLbl = nullptr;

private:
    void SetOn(bool StopLoss, bool On);
    void SetStopValue(bool StopLoss, bool UseDefault);
    void ShowConversions(bool StopLoss);
    double StopPrice(bool StopLoss) const;
    void UpdateCaptions();
    void Changed();

    TRules FRules;
    StopsCalculator::TRestrictionsType FRestrictionsType = StopsCalculator::rtNone;
    StopsCalculator::TRestrictionsType FOldRestrictionsType = StopsCalculator::rtNone;
    struct {
        StopsCalculator::TRestrictionsType Restrictions = StopsCalculator::rtNone;
        double StopLossValue = 0;
        double TakeProfitValue = 0;
    } FLast;
    bool FUpdating = false;
    bool FLocked = false;
    bool FIsEnabledTakeProfit = false, FIsEnabledStopLoss = false;
};
