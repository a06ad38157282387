/*
 * Formats money for display and derives the rates that turn a position's profit into the deposit
 * currency.
 */
#include "trading/rules/TradeMoney.h"

#include "ClientLayer/MoneyFormat.h"
#include "model/Structure.h"

#include <cmath>

using namespace Structure;

namespace TradeMoney {

QString MoneyText(double Value, const QString& Currency) {
    QString Text = MoneyFormat::Format(Value);
    if (!Currency.isEmpty())
        Text += QLatin1Char(' ') + Currency;
    return Text;
}

TProfitRates GetProfitRates(const TSymbol* Symbol, const TGroup* Group, std::uint8_t Side) {
    TProfitRates R;
    if (!Symbol || !Group)
        return R;
    double QuotePrice = 1, DepositPrice = 1;
    int Location = 1;
    GetPricesByPositionType(Symbol, Group->DepositSymbol.get(), Side, QuotePrice, DepositPrice, Location);
    double Rate = 0;
    R.Known = PositionConversionRate(Symbol, Group, Side, Rate) && DepositPrice > 0;
    if (R.Known)
        R.ProfitRate = Rate;
    // Tested apart from Known, so this rate can be set while ProfitRate keeps its default. A price
    // of 1.25 gives 0.8 at location 1 and 1.25 otherwise.
    if (DepositPrice > 0)
        R.DepositRate = Group->DepositLocation == 1 ? 1 / DepositPrice : DepositPrice;
    return R;
}

} // namespace TradeMoney
