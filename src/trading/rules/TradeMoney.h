#pragma once

// The money side of the order windows: the amount text they show, the mark of an input's check, and
// the rates of an order's side (profit from the quote currency, commission in the deposit currency).
// The profit rate is the position model's own conversion, so that a window's pip value, stops by
// profit and profit previews agree with the profit the grids show for the same position.

#include <QString>

#include <cstdint>

namespace Structure {
class TGroup;
class TSymbol;
} // namespace Structure

namespace TradeMoney {

// An amount to the cent in the console's locale, with the currency after it when there is one.
QString MoneyText(double Value, const QString& Currency);

// An input's check: the error mark and its hint, told once: in the control's balloon, or in a tool
// tip where the control shows none (both at once would stack one red hint over another); an empty
// hint clears them.
template <class TControl> void ShowCheck(TControl* Control, const QString& Hint) {
    Control->SetHint(Hint);
    Control->SetIsHasError(!Hint.isEmpty());
    Control->setToolTip(Control->UseKELMHint() ? QString() : Hint);
}

struct TProfitRates {
    double ProfitRate = 1;  // quote currency to deposit currency
    double DepositRate = 1; // the commission's deposit price
    bool Known = false;     // the profit rate stands on the prices it needs
};

// The rates of a side (104 sell, 105 buy) at the prices as they stand, for an account of Group.
TProfitRates GetProfitRates(const Structure::TSymbol* Symbol, const Structure::TGroup* Group,
                            std::uint8_t Side);

} // namespace TradeMoney
