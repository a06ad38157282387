#pragma once

// The trade calculations: the rate from a symbol's margin currency into the deposit currency, the
// margin of a volume and the volume of a margin or an amount, the value of a point, the account's
// margin with a new order under the coverage strategies, the money checks, the largest volume an
// account can still open, and the volume steps. Plain functions of the model: they keep no state,
// change nothing and run on the main thread. A missing object gives 0 (or false); so does every
// division by zero (zero leverage, contract size, price, percentage or rate): no result is ever inf
// or NaN.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Structure.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace nlSymbolsList {
class TSymbolsList;
}

namespace TradeFunction {

// The trade operation bytes of the two sides.
inline constexpr std::uint8_t cSideSell = 104; // "h"
inline constexpr std::uint8_t cSideBuy = 105;  // "i"

// The standard tolerance of the trading dialogs: equal within max(1e-12, 1e-12 * smaller magnitude).
bool IsSameValue(double A, double B);
bool IsZeroValue(double Value);

// --- Margin and money ---

// The rate from the symbol's margin currency into the deposit currency at the opening side of the
// order; 0 when it cannot be computed (a location other than 0 or 1, a zero price).
double GetConversionRate(const Structure::TSymbol* Symbol, const Structure::TSymbol* DepositSymbol,
                         int DepositLocation, std::uint8_t Side);
// The rate of an order of that account on that symbol: the account's group's deposit symbol and
// location; 0 without account, group or symbol.
double GetTraderConversionRate(const Structure::TSymbol* Symbol, const Structure::TTrader* Trader,
                               std::uint8_t Side);
// Whether a new order's margin on that symbol depends on a conversion rate (the types whose margin
// formula uses it).
bool IsMarginUsesRate(const Structure::TSymbol* Symbol);

double GetMargin(const Structure::TSymbol* Symbol, const Structure::TTrader* Trader, std::uint8_t Side,
                 double Volume);
// Units of the base asset (lots times contract size) that the margin covers.
double GetVolumeByMargin(const Structure::TSymbol* Symbol, const Structure::TTrader* Trader,
                         std::uint8_t Side, double Margin);
// ContractSize 0: the symbol's.
double GetPointValue(const Structure::TSymbol* Symbol, const Structure::TTrader* Trader, std::uint8_t Side,
                     double Volume, int ContractSize = 0);

bool IsMarginToDepositPair(const QString& SymbolName, const Structure::TGroup* Group,
                           const Structure::TSymbol* Symbol);
bool IsMarginDependsOnPrice(const QString& SymbolName, const Structure::TGroup* Group,
                            const Structure::TSymbol* Symbol);
double GetPositionVolumeByAmount(const Structure::TPosition* Position, const Structure::TGroup* Group,
                                 double Amount, double Price);
double GetPositionAmountByVolume(const Structure::TPosition* Position, const Structure::TGroup* Group,
                                 double Volume, double Price);
double GetVolumeByAmount(const Structure::TSymbol* Symbol, const Structure::TGroup* Group,
                         const QString& SymbolName, double OldVolume, double OldMargin, double Amount,
                         double OldPrice, double NewPrice);

// The account's margin with the order added, every symbol of the server's list combined by its
// coverage strategy. Positions on symbols missing from that list do not count; without a list
// nothing counts.
double GetAccountMarginWithOrder(const Structure::TSymbol* Symbol, const QString& SymbolName,
                                 std::uint8_t Side, const Structure::TTrader* Trader, double Volume,
                                 const nlSymbolsList::TSymbolsList* ServerSymbols);
// True refuses the order: below the minimum deposit, nothing left beside the bonuses, equity at or
// below 0, or equity below the margin. A zero margin with positive equity passes.
bool IsNotEnoughMoney(const Structure::TTrader* Trader, double Equity, double Margin);

void GetSymbolCoveredMargins(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                             double& BuyMargin, double& SellMargin);

// The raw maxima per calculation type (Side: the side of the enclosing MaxVolumeOnType call).
double GetForexMaxVolumeBuy(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                            std::uint8_t Side);
double GetForexMaxVolumeSell(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                             std::uint8_t Side);
double GetCFDMaxVolumeBuy(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                          std::uint8_t Side);
double GetCFDMaxVolumeSell(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                           std::uint8_t Side);
double GetForexNonLeverageMaxVolumeBuy(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                                       std::uint8_t Side);
double GetForexNonLeverageMaxVolumeSell(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                                        std::uint8_t Side);
// The largest volume of that side, in the account's step; 0 when none can be opened.
double MaxVolumeOnType(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol, std::uint8_t Side);
double GetMaxTradeVolume(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol);

// Truncation toward zero after rounding to 10 significant digits; the text has the locale's
// separator.
QString TruncateToDecimalsText(int Decimals, double Value, const QLocale& Locale = QLocale());
// Truncation toward zero after rounding to 15 significant digits.
double TruncateVolumeDecimals(int Decimals, double Value);
// The volume cut to the step's decimals (2 in money mode); 0 when that is below the smallest volume
// (0.01 in money mode, the step's value otherwise): a volume is never rounded up.
double RoundVolumeToStep(TPositionStep Step, bool IsTradingInMoney, double Value);
bool CheckMinimumVolume(double& Volume, TPositionStep Step);

bool IsMarginLevelSufficient(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                             const Structure::TPosition* Position, double Volume);
double GetOppositeSignedVolume(const Structure::TPosition* Position, double Volume);
std::int64_t PriceToPoints(const Structure::TSymbol* Symbol, double Price);

// --- Position steps ---

// The symbol's stop level, at least 1; 0 without a symbol.
int GetStopLevel(const Structure::TSymbol* Symbol);
// The coarser of the account's step (its group's, ps0_01 without one) and the symbol's minimum lot.
TPositionStep GetTradePositionStep(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol);
// The finest step the volume itself needs (by its size: a sell's negative volume counts as its size).
TPositionStep GetVolumeOwnStep(double Volume);
TPositionStep MinPositionStep(TPositionStep A, TPositionStep B);
TPositionStep GetVolumePositionStep(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol,
                                    double Volume);
bool IsTraderTradingInMoney(const Structure::TTrader* Trader);
Structure::TPosition* FindLastSymbolPosition(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol);

// The drop-down of ready-made volumes: small steps, then whole lots, up to the account's largest
// volume (MaxVolume 0: computed). Without account or symbol a single "0" entry.
QStringList FillVolumeList(const Structure::TData& Data, const QString& SymbolName, int TraderID,
                           double MaxVolume, bool UseStepDecimals, const QLocale& Locale = QLocale());

} // namespace TradeFunction
