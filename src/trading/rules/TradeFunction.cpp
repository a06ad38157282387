/*
 * Computes margins, the largest affordable volumes and the volumes offered for an order from an
 * account, its group and a symbol. For a maximum, the conversion rate and the margins already held
 * on both sides of the symbol go into the routine of the calculation type, which solves the margin
 * formula for the volume; the result is then cut to the position step. Terms are kept in long
 * double and narrowed on return. A quotient that cannot be formed becomes 0, so 0 may mean "not
 * computable" as well as "nothing". The server symbol list is read under its lock.
 */
#include "trading/rules/TradeFunction.h"

#include "ClientLayer/LogUnit.h"
#include "model/nlSymbolsList.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Structure;

namespace TradeFunction {

namespace {

using Real = long double;

// A quotient that is 0 instead of inf or NaN: the callers treat a fault as "nothing".
Real Quot(Real A, Real B) {
    if (B == 0) {
        return 0;
    }
    const Real R = A / B;
    return std::isfinite(R) ? R : 0;
}

double TradeFinite(Real Value) {
    // A value that is finite as long double can become infinite when narrowed, so the test follows
    // the conversion.
    const double D = double(Value);
    return std::isfinite(D) ? D : 0;
}

const TGroup* GroupOf(const TTrader* Trader) {
    return Trader ? Trader->Group.get() : nullptr;
}

double SidePrice(const TSymbol& Symbol, std::uint8_t Side) {
    return Side == cSideBuy ? Symbol.Ask() : Symbol.Bid();
}

// The value read back from its text cut after Decimals decimals, the text having SigDigits
// significant digits: the round trip of the number-to-text conversions, done in decimal digits.
double TruncateAfterRounding(double Value, int SigDigits, int Decimals) {
    if (!std::isfinite(Value) || Value == 0) {
        return 0;
    }
    // Rounding to SigDigits first removes binary noise that a plain cut would turn into a lost
    // unit: 0.29 is stored slightly low, but is printed as 0.2900000000 and cut to 0.29, not 0.28.
    const QString E = QString::number(Value, 'e', SigDigits - 1);
    const double Rounded = E.toDouble();
    const int Exponent = E.mid(E.indexOf(QLatin1Char('e')) + 1).toInt();
    // The number of decimals that shows the chosen significant digits: ten digits and exponent 0
    // give 9, exponent -1 gives 10. The clamp keeps large values at no decimals.
    const int Shown = std::clamp(SigDigits - 1 - Exponent, 0, 30);
    QString F = QString::number(Rounded, 'f', Shown);
    const qsizetype P = F.indexOf(QLatin1Char('.'));
    // The cut drops digits without rounding, so 1.239 becomes 1.23. A text with no point, or with
    // few enough decimals, stays whole.
    if (P >= 0 && P + 1 + Decimals < F.size()) {
        F.truncate(P + 1 + Decimals);
    }
    return F.toDouble();
}

// A maximum is cut and not rounded, because 1.24 lots would need more money than the 1.239 the
// funds allow.
double T2(double Value) {
    return TruncateAfterRounding(Value, 10, 2);
}

// Terms shared by the six maximum routines.
struct TMaxTerms {
    // Room is the margin of the opposite side less that of the order's own side, and K weighs how
    // much of it the strategy adds to the free equity.
    Real FE = 0, Rate = 0, Pct = 0, CS = 0, Leverage = 0, Room = 0, K = 0;
    TSymbolCoverageMarginStrategy Strategy = cmsOff;
    bool OtherSideLarger = false;
};

TMaxTerms MaxTerms(const TTrader& Trader, const TSymbol& Symbol, std::uint8_t Side, bool Buy) {
    TMaxTerms T;
    T.FE = Trader.FreeEquity();
    T.Rate = GetTraderConversionRate(&Symbol, &Trader, Side);
    double B = 0, S = 0;
    // Both margins come back as 0 unless the strategy lets one side cover the other, and Room is
    // then 0 too.
    GetSymbolCoveredMargins(&Trader, &Symbol, B, S);
    const Real Same = Buy ? B : S;
    const Real Other = Buy ? S : B;
    T.Room = Other - Same;
    T.Pct = Symbol.Percentage;
    T.CS = Symbol.ContractSize();
    T.Leverage = Trader.Leverage;
    T.Strategy = Symbol.CoverageMarginStrategy;
    // Under Max - 0.9 * Min, margin added to the smaller side raises the total by m - 1.9 * Room
    // once that side passes the larger one.
    T.K = T.Strategy == cms10PercentageOfMin ? 1.9L : 1.0L;
    T.OtherSideLarger = Other > Same;
    return T;
}

bool IsCoveringStrategy(TSymbolCoverageMarginStrategy S) {
    return S == cmsMax || S == cms10PercentageOfMin;
}

double ForexMax(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side, bool Buy) {
    if (!Trader || !Symbol || !GroupOf(Trader)) {
        return 0;
    }
    const TMaxTerms T = MaxTerms(*Trader, *Symbol, Side, Buy);
    // The margin of one lot before leverage. At rate 1, contract size 100000 and 100 percent it is
    // 100000, so a free equity of 1000 with leverage 100 allows 1 lot.
    const Real L = T.Rate * T.CS * T.Pct / 100;
    // If the order's side is already at least as large as the other, new margin raises the total
    // by its full amount, and the free equity alone sets the limit.
    if (T.Strategy == cmsOff || (IsCoveringStrategy(T.Strategy) && !T.OtherSideLarger)) {
        return TradeFinite(Quot(T.FE * T.Leverage, L));
    }
    if (IsCoveringStrategy(T.Strategy)) {
        // Take free equity 500, 100 of margin on the order's side and 300 opposite, so Room is
        // 200. Under cmsMax 700 of new margin fits: the side grows to 800 and the total rises from
        // 300 to 800. With K 1.9 it is 880: the total rises from 210 to 710, again by 500. While
        // free equity is not negative, this second term decides.
        return TradeFinite(std::max(-Quot(T.FE * T.Leverage, L), Quot(T.Leverage * (T.FE + T.K * T.Room), L)));
    }
    return 0;
}

double CFDMax(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side, bool Buy) {
    if (!Trader || !Symbol || !GroupOf(Trader)) {
        return 0;
    }
    const TMaxTerms T = MaxTerms(*Trader, *Symbol, Side, Buy);
    const Real Base = T.Rate * T.CS * T.Pct / 100;
    // CFD margin follows the price and uses no leverage, so one lot is valued at the quote of the
    // order's side. If one lot needs 5000, a free equity of 6195 gives 1.239 and is cut to 1.23.
    const Real L = Base * (Buy ? Symbol->Ask() : Symbol->Bid());
    const Real LOther = Base * (Buy ? Symbol->Bid() : Symbol->Ask());
    if (T.Strategy == cmsOff || (IsCoveringStrategy(T.Strategy) && !T.OtherSideLarger)) {
        return T2(double(Quot(T.FE, L)));
    }
    if (IsCoveringStrategy(T.Strategy)) {
        return std::max(T2(double(Quot(-T.FE, LOther))), T2(double(Quot(T.FE + T.K * T.Room, L))));
    }
    return 0;
}

double NonLeverageMax(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side, bool Buy) {
    if (!Trader || !Symbol || !GroupOf(Trader)) {
        return 0;
    }
    const TMaxTerms T = MaxTerms(*Trader, *Symbol, Side, Buy);
    // Neither price nor leverage enters, in line with GetMargin for this type: 1000 of free equity
    // at 400 a lot gives 2.5 lots.
    const Real L = T.CS * T.Rate * T.Pct / 100;
    if (T.Strategy == cmsOff || (IsCoveringStrategy(T.Strategy) && !T.OtherSideLarger)) {
        return T2(double(Quot(T.FE, L)));
    }
    if (IsCoveringStrategy(T.Strategy)) {
        return std::max(T2(double(Quot(-T.FE, L))), T2(double(Quot(T.FE + T.K * T.Room, L))));
    }
    return 0;
}

} // namespace

bool IsSameValue(double A, double B) {
    // The tolerance is relative above 1 and fixed below it: near 1000 a difference of 1e-9 still
    // counts as equal, near 0.01 no more than 1e-12 does. A NaN equals nothing.
    const double Tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(A), std::fabs(B)));
    return std::fabs(A - B) <= Tolerance;
}

bool IsZeroValue(double Value) {
    return std::fabs(Value) <= 1e-12;
}

double GetConversionRate(const TSymbol* Symbol, const TSymbol* DepositSymbol, int DepositLocation,
                         std::uint8_t Side) {
    if (!Symbol) {
        return 0;
    }
    // A price that is not read counts as 1 and drops out of the product. That holds for a missing
    // symbol, for a margin symbol whose time is 0, and for both prices when Side is neither buy
    // nor sell.
    Real MarginPrice = 1, DepositPrice = 1;
    const TSymbol* MarginSymbol = Symbol->MarginSymbol.get();
    if (Side == cSideSell || Side == cSideBuy) {
        if (MarginSymbol && MarginSymbol->Time() != 0) {
            MarginPrice = SidePrice(*MarginSymbol, Side);
        }
        if (DepositSymbol) {
            DepositPrice = SidePrice(*DepositSymbol, Side);
        }
    }
    const int Location = MarginSymbol ? Symbol->MarginSymbolLocation : 1;
    Real Rate = 0;
    // The margin price multiplies at location 1 and divides at 0; the deposit price does the
    // opposite. With margin price 1.2 and deposit price 0.8 the four cases give 1.5, 0.96, about
    // 1.0417 and about 0.6667. Other locations leave the rate at 0.
    if (Location == 1 && DepositLocation == 1) {
        Rate = Quot(MarginPrice, DepositPrice);
    } else if (Location == 1 && DepositLocation == 0) {
        Rate = MarginPrice * DepositPrice;
    } else if (Location == 0 && DepositLocation == 1) {
        Rate = Quot(1, MarginPrice * DepositPrice);
    } else if (Location == 0 && DepositLocation == 0) {
        Rate = Quot(DepositPrice, MarginPrice);
    }
    return TradeFinite(Rate);
}

double GetTraderConversionRate(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side) {
    const TGroup* Group = GroupOf(Trader);
    if (!Group || !Symbol) {
        return 0;
    }
    // A group without a deposit symbol is valid here; its price then counts as 1.
    return GetConversionRate(Symbol, Group->DepositSymbol.get(), Group->DepositLocation, Side);
}

bool IsMarginUsesRate(const TSymbol* Symbol) {
    if (!Symbol) {
        return false;
    }
    // These are the types for which GetMargin computes a margin, so a new type has to be added in
    // both places.
    switch (Symbol->CalculationTypeID) {
    case ctForex:
    case ctCFD:
    case ctForexNonLeverage:
        return true;
    default:
        return false;
    }
}

double GetMargin(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side, double Volume) {
    if (!Symbol || !GroupOf(Trader)) {
        return 0;
    }
    const Real Rate = GetTraderConversionRate(Symbol, Trader, Side);
    const Real CS = Symbol->ContractSize();
    const Real Pct = Symbol->Percentage;
    switch (Symbol->CalculationTypeID) {
    case ctForex:
        // Half a lot of 100000 units at leverage 100, rate 1.1 and 100 percent needs 50000 / 100 *
        // 1.1 = 550. A leverage of 0 gives a margin of 0.
        return TradeFinite(Quot(CS * Volume, Trader->Leverage) * Rate * Pct / 100);
    case ctCFD:
        return TradeFinite(CS * Volume * SidePrice(*Symbol, Side) * Rate * Pct / 100);
    case ctForexNonLeverage:
        return TradeFinite(CS * Volume * Rate * Pct / 100);
    default:
        return 0;
    }
}

double GetVolumeByMargin(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side, double Margin) {
    if (!Symbol || !GroupOf(Trader)) {
        return 0;
    }
    const Real Rate = GetTraderConversionRate(Symbol, Trader, Side);
    const Real Pct = Symbol->Percentage;
    switch (Symbol->CalculationTypeID) {
    case ctForex:
        // Solves the margin formula for contract size times volume, so the result counts units and
        // not lots: a margin of 550 at leverage 100, rate 1.1 and 100 percent gives 50000. A
        // percentage or rate of 0 gives 0.
        return TradeFinite(Quot(Quot(Real(Trader->Leverage) * Margin, Pct) * 100, Rate));
    case ctCFD:
        return TradeFinite(Quot(Quot(Quot(Real(Margin), SidePrice(*Symbol, Side)), Pct) * 100, Rate));
    case ctForexNonLeverage:
        return TradeFinite(Quot(Quot(Real(Margin), Pct) * 100, Rate));
    default:
        return 0;
    }
}

double GetPointValue(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side, double Volume,
                     int ContractSize) {
    const TGroup* Group = GroupOf(Trader);
    if (!Symbol || Symbol->Time() == 0 || !Group) {
        return 0;
    }
    // The profit's own conversion: a point's value is the profit of a one-point move.
    double Rate = 0;
    // The call's own result is not read. Rate starts at 0, so if it is left untouched the point
    // value is 0.
    PositionConversionRate(Symbol, Group, Side, Rate);
    // A contract size of 0 from the caller stands for the symbol's own.
    const Real C = ContractSize != 0 ? ContractSize : Symbol->ContractSize();
    return TradeFinite(Real(Symbol->FormattedPrecision()) * (C * Volume) * Rate);
}

bool IsMarginToDepositPair(const QString& SymbolName, const TGroup* Group, const TSymbol* Symbol) {
    if (!Group || !Symbol || SymbolName.size() != 6) {
        return false;
    }
    const QString& Margin = Symbol->MarginCurrency;
    const QString& Deposit = Group->DepositCurrency;
    // The margin currency must come first: with margin EUR and deposit USD the name EURUSD matches
    // and USDEUR does not.
    return SymbolName.left(Margin.size()) == Margin && SymbolName.mid(Margin.size(), Deposit.size()) == Deposit;
}

bool IsMarginDependsOnPrice(const QString& SymbolName, const TGroup* Group, const TSymbol* Symbol) {
    if (!Symbol) {
        return false;
    }
    // A CFD's margin contains the price itself. For the other tradable types the price matters
    // when the symbol is the pair that converts margin into deposit currency, because its quote is
    // then the conversion rate.
    switch (Symbol->CalculationTypeID) {
    case ctNotTradable:
        return false;
    case ctCFD:
        return true;
    default:
        return IsMarginToDepositPair(SymbolName, Group, Symbol);
    }
}

double GetPositionVolumeByAmount(const TPosition* Position, const TGroup* Group, double Amount, double Price) {
    if (!Position) {
        return 0;
    }
    // Scales the position's own figures: 2 lots holding a margin of 1000 give 0.5 lots for an
    // amount of 250, before the price factor. A position margin of 0 gives 0.
    Real V = Quot(Amount, Position->Margin) * Position->Volume;
    if (IsMarginDependsOnPrice(Position->SymbolName(), Group, Position->Symbol.get())) {
        V = V * Quot(Price, Position->OpenPrice);
    }
    return TradeFinite(V);
}

double GetPositionAmountByVolume(const TPosition* Position, const TGroup* Group, double Volume, double Price) {
    if (!Position) {
        return 0;
    }
    // Half the volume of a position with margin 1000 is worth 500. If the margin depends on the
    // price and that went from 1.00 to 1.20, the amount becomes 600.
    Real A = Quot(Volume, Position->Volume) * Position->Margin;
    if (IsMarginDependsOnPrice(Position->SymbolName(), Group, Position->Symbol.get())) {
        A = A * Quot(Price, Position->OpenPrice);
    }
    return TradeFinite(A);
}

double GetVolumeByAmount(const TSymbol* Symbol, const TGroup* Group, const QString& SymbolName, double OldVolume,
                         double OldMargin, double Amount, double OldPrice, double NewPrice) {
    Real V = Quot(Amount, OldMargin) * OldVolume;
    if (IsMarginDependsOnPrice(SymbolName, Group, Symbol)) {
        V = V * Quot(NewPrice, OldPrice);
    }
    return TradeFinite(V);
}

double GetAccountMarginWithOrder(const TSymbol* Symbol, const QString& SymbolName, std::uint8_t Side,
                                 const TTrader* Trader, double Volume,
                                 const nlSymbolsList::TSymbolsList* ServerSymbols) {
    if (!Trader || !ServerSymbols) {
        return 0;
    }
    // Sums per symbol name and side code, as in "EURUSD105".
    QHash<QString, Real> Sums;
    auto Key = [](const QString& Name, std::uint8_t S) { return Name + QString::number(S); };
    for (int I = 0; I < Trader->Positions->Count(); ++I) {
        const TPosition* P = Trader->Positions->At(I);
        Sums[Key(P->SymbolName(), P->PositionType)] += P->Margin;
    }
    // The new order is added as if it were already open, so that it can be covered by positions on
    // the other side. Without a symbol its margin is 0.
    Sums[Key(SymbolName, Side)] += GetMargin(Symbol, Trader, Side, Volume);

    Real Total = 0;
    const auto& List = ServerSymbols->LockList();
    // Releases the lock on leaving the function, also when the loop throws. List refers to the
    // locked data and must not be used after that.
    struct TUnlock {
        const nlSymbolsList::TSymbolsList* L;
        ~TUnlock() { L->UnlockList(); }
    } Unlock{ServerSymbols};
    // The server list drives the sum, so margins held under a name it lacks do not enter the
    // total.
    for (const auto& S : List) {
        const Real Buy = Sums.value(Key(S->Name, cSideBuy), 0);
        const Real Sell = Sums.value(Key(S->Name, cSideSell), 0);
        // With 1000 on the buy side and 400 on the sell side the three strategies add 1400, 1000
        // and 1000 - 360 = 640.
        switch (S->CoverageMarginStrategy) {
        case Unit_QueryTypes::cmsOff:
            Total += Buy + Sell;
            break;
        case Unit_QueryTypes::cmsMax:
            Total += std::max(Buy, Sell);
            break;
        case Unit_QueryTypes::cms10PercentageOfMin:
            Total += std::max(Buy, Sell) - 0.9L * std::min(Buy, Sell);
            break;
        }
    }
    return TradeFinite(Total);
}

bool IsNotEnoughMoney(const TTrader* Trader, double Equity, double Margin) {
    // What cannot be judged is refused: true means the order may not go through.
    if (!Trader || !std::isfinite(Equity) || !std::isfinite(Margin)) {
        return true;
    }
    if (Trader->MinDeposit > Equity) {
        return true;
    }
    if (!Trader->SpendBonuses) {
        const TAccountSums& S = Trader->CurrentSums;
        // If bonuses may not be spent, the bonus balance is taken off the equity and something
        // must remain. The margin of 1e-5 keeps a rounding remainder from passing as money.
        const double Free = Equity - (S.SumInputBonus - S.SumOutputBonus + S.SumSpendBonus);
        if (std::fabs(Free) <= 1e-5 || Free < 0) {
            return true;
        }
    }
    // 0 / 0 would compare false: an account with nothing is refused.
    if (Equity <= 0) {
        return true;
    }
    // Equity is above 0 from here on, so an order without margin is affordable. Leaving now also
    // avoids the division by 0.
    if (IsZeroValue(Margin)) {
        return false;
    }
    // Equity equal to the margin is still enough; 900 against 1000 gives 0.9 and is refused.
    return Equity / Margin < 1;
}

void GetSymbolCoveredMargins(const TTrader* Trader, const TSymbol* Symbol, double& BuyMargin,
                             double& SellMargin) {
    BuyMargin = 0;
    SellMargin = 0;
    if (!Trader || !Symbol || !IsCoveringStrategy(Symbol->CoverageMarginStrategy)) {
        return;
    }
    // Sums over the whole account, since one symbol can have several positions. A type other than
    // cSideBuy is counted as a sell.
    for (int I = 0; I < Trader->Positions->Count(); ++I) {
        const TPosition* P = Trader->Positions->At(I);
        if (P->SymbolName() != Symbol->SymbolName()) {
            continue;
        }
        (P->PositionType == cSideBuy ? BuyMargin : SellMargin) += P->Margin;
    }
}

// In this and the five functions after it Side selects the quotes, while the name fixes which held
// margin counts as the order's own. The two are independent, so a caller has to pair them itself.
double GetForexMaxVolumeBuy(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return ForexMax(Trader, Symbol, Side, true);
}
double GetForexMaxVolumeSell(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return ForexMax(Trader, Symbol, Side, false);
}
double GetCFDMaxVolumeBuy(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return CFDMax(Trader, Symbol, Side, true);
}
double GetCFDMaxVolumeSell(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return CFDMax(Trader, Symbol, Side, false);
}
double GetForexNonLeverageMaxVolumeBuy(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return NonLeverageMax(Trader, Symbol, Side, true);
}
double GetForexNonLeverageMaxVolumeSell(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    return NonLeverageMax(Trader, Symbol, Side, false);
}

double MaxVolumeOnType(const TTrader* Trader, const TSymbol* Symbol, std::uint8_t Side) {
    const TGroup* Group = GroupOf(Trader);
    if (!Symbol || Symbol->Time() == 0 || !Group) {
        return 0;
    }
    // The account object itself is read; the model is never re-pointed for a calculation.
    double BuyMax = 0, SellMax = 0;
    // Both directions are computed for the one Side, and the result that belongs to it is picked
    // below. A type without a margin formula leaves both at 0.
    switch (Symbol->CalculationTypeID) {
    case ctForex:
        BuyMax = GetForexMaxVolumeBuy(Trader, Symbol, Side);
        SellMax = GetForexMaxVolumeSell(Trader, Symbol, Side);
        break;
    case ctCFD:
        BuyMax = GetCFDMaxVolumeBuy(Trader, Symbol, Side);
        SellMax = GetCFDMaxVolumeSell(Trader, Symbol, Side);
        break;
    case ctForexNonLeverage:
        BuyMax = GetForexNonLeverageMaxVolumeBuy(Trader, Symbol, Side);
        SellMax = GetForexNonLeverageMaxVolumeSell(Trader, Symbol, Side);
        break;
    default:
        break;
    }
    // A negative free equity can give a negative volume, which must not reach the fabs below and
    // come out positive.
    BuyMax = std::max(BuyMax, 0.0);
    SellMax = std::max(SellMax, 0.0);
    const TPositionStep Step = GetTradePositionStep(Trader, Symbol);
    const bool InMoney = Group->TradingInMoney;
    double Max = 0;
    if (Side == cSideSell) {
        Max = SellMax;
    } else if (Side == cSideBuy) {
        Max = BuyMax;
    } else {
        return 0;
    }
    // CheckMinimumVolume sets Max to 0 when it is under the step. In money the step does not
    // apply, so the call is skipped and RoundVolumeToStep uses its own minimum of 0.01.
    if (InMoney || CheckMinimumVolume(Max, Step)) {
        return RoundVolumeToStep(Step, InMoney, std::fabs(Max));
    }
    return 0;
}

double GetMaxTradeVolume(const TTrader* Trader, const TSymbol* Symbol) {
    return std::max(MaxVolumeOnType(Trader, Symbol, cSideBuy), MaxVolumeOnType(Trader, Symbol, cSideSell));
}

QString TruncateToDecimalsText(int Decimals, double Value, const QLocale& Locale) {
    const double V = TruncateAfterRounding(Value, 10, Decimals);
    // Pads as well as cuts: at two decimals 1.2 gives 1.20 and 1.239 gives 1.23. QString::number
    // writes a point and no group separators, so one replacement adapts the text to the locale.
    QString Text = QString::number(V, 'f', Decimals);
    return Text.replace(QLatin1Char('.'), Locale.decimalPoint());
}

double TruncateVolumeDecimals(int Decimals, double Value) {
    // Fifteen significant digits keep the cents of large amounts; with ten, 123456789.12 would
    // come back as 123456789.1.
    return TruncateAfterRounding(Value, 15, Decimals);
}

double RoundVolumeToStep(TPositionStep Step, bool IsTradingInMoney, double Value) {
    const double Minimum = IsTradingInMoney ? 0.01 : PositionStepToValue(Step);
    const int Decimals = IsTradingInMoney ? 2 : PositionStepDigits(Step, 2);
    const double V = TruncateVolumeDecimals(Decimals, Value);
    // With a step of 0.1 and one decimal 0.37 is cut to 0.3, and 0.07 is cut to 0 and stays 0. The
    // tolerance keeps a volume equal to the minimum.
    if (V < Minimum && !IsSameValue(V, Minimum)) {
        return 0;
    }
    return V;
}

bool CheckMinimumVolume(double& Volume, TPositionStep Step) {
    // The caller's variable is changed too: a volume under the step is set to 0, one equal to the
    // step passes unchanged.
    if (PositionStepToValue(Step) > Volume) {
        Volume = 0;
        return false;
    }
    return true;
}

bool IsMarginLevelSufficient(const TTrader* Trader, const TSymbol* Symbol, const TPosition* Position,
                             double Volume) {
    if (!Trader) {
        return false;
    }
    const double OldVolume = Position ? Position->Volume : 0;
    const double OldMargin = Position ? Position->Margin : 0;
    // Volumes are signed here, with a sell below 0. Without a position the sign is dropped, so the
    // margin is taken at the buy side's prices.
    if (!Position) {
        Volume = std::fabs(Volume);
    }
    const double NewVolume = Volume + OldVolume;
    if (IsZeroValue(NewVolume)) {
        return true;
    }
    // A position of 2 with an order of -1 ends at 1 and passes whatever the equity is. An order of
    // -3 ends at -1, has changed direction and goes on to the margin test.
    if (Position && (NewVolume > 0) == (OldVolume > 0) && std::fabs(NewVolume) <= std::fabs(OldVolume)) {
        return true; // the order only reduces the position
    }
    // The margin of the resulting volume on that symbol replaces the position's own.
    const std::uint8_t Side = NewVolume > 0 ? cSideBuy : cSideSell;
    // With 1000 of margin on the account, 400 of it from this position, and 600 for the new
    // volume, M is 1200; an equity of 1100 is then not enough.
    const double M = Trader->Positions->Margin() - OldMargin + GetMargin(Symbol, Trader, Side, std::fabs(NewVolume));
    if (IsZeroValue(M)) {
        return true;
    }
    const double Equity = Trader->Positions->Equity();
    return Equity > 0 && Equity / M >= 1;
}

double GetOppositeSignedVolume(const TPosition* Position, double Volume) {
    if (!Position) {
        return Volume;
    }
    // A position of -2 and a volume of 1 give 1, a position of 2 gives -1, whatever sign the
    // volume came with. A position without volume gives 0.
    const double Sign = Position->Volume > 0 ? 1 : (Position->Volume < 0 ? -1 : 0);
    return -Sign * std::fabs(Volume);
}

std::int64_t PriceToPoints(const TSymbol* Symbol, double Price) {
    if (!Symbol) {
        return 0;
    }
    // The product can land just under a whole number, and a plain cast would then lose a point, so
    // it is rounded first.
    const double Points = std::nearbyint(double(Symbol->Precision()) * Price);
    return std::isfinite(Points) ? std::int64_t(Points) : 0;
}

int GetStopLevel(const TSymbol* Symbol) {
    if (!Symbol) {
        return 0;
    }
    // At least one point is required here, whereas TOrderContext in the new order checks counts a
    // level below 0 as 0.
    return Symbol->StopLevel <= 0 ? 1 : Symbol->StopLevel;
}

TPositionStep GetTradePositionStep(const TTrader* Trader, const TSymbol* Symbol) {
    const TPositionStep Step = Trader ? Trader->PositionStep() : ps0_01;
    return Symbol ? MaxPositionStep(Step, Symbol->MinimumLot) : Step;
}

TPositionStep GetVolumeOwnStep(double Volume) {
    // Works on whole hundredths: 1.25 leaves 25 and needs ps0_01, 1.5 leaves 50 and needs ps0_1, 2
    // leaves 0 and needs ps1. Finer decimals are rounded away first.
    const double Cents = std::nearbyint(std::fabs(Volume) * 100);
    const long long N = std::isfinite(Cents) ? (long long)std::fmod(Cents, 100.0) : 0;
    if (N <= 0) {
        return ps1;
    }
    return N % 10 > 0 ? ps0_01 : ps0_1;
}

TPositionStep MinPositionStep(TPositionStep A, TPositionStep B) {
    // Compares the enumerators themselves, so their declared order decides which step is the
    // smaller.
    return A < B ? A : B;
}

TPositionStep GetVolumePositionStep(const TTrader* Trader, const TSymbol* Symbol, double Volume) {
    return MinPositionStep(GetVolumeOwnStep(Volume), GetTradePositionStep(Trader, Symbol));
}

bool IsTraderTradingInMoney(const TTrader* Trader) {
    const TGroup* Group = GroupOf(Trader);
    return Group && Group->TradingInMoney;
}

TPosition* FindLastSymbolPosition(const TTrader* Trader, const TSymbol* Symbol) {
    if (!Trader || !Symbol) {
        return nullptr;
    }
    // Runs from the end, so the last entry in the list wins. The symbol is compared as an object,
    // not by name as in GetSymbolCoveredMargins.
    for (int I = Trader->Positions->Count() - 1; I >= 0; --I) {
        TPosition* P = Trader->Positions->At(I);
        if (P->Symbol.get() == Symbol) {
            return P;
        }
    }
    return nullptr;
}

QStringList FillVolumeList(const TData& Data, const QString& SymbolName, int TraderID, double MaxVolume,
                           bool UseStepDecimals, const QLocale& Locale) {
    QLocale L = Locale;
    L.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList Strings;
    const TTrader* Account = Data.MainFilter() ? Data.MainFilter()->GetTraderByID(TraderID) : nullptr;
    const TSymbol* Symbol = Data.Symbols() ? Data.Symbols()->GetSymbolByName(SymbolName) : nullptr;
    if (!Account || !Symbol) {
        Strings << L.toString(0.0, 'f', 2);
        return Strings;
    }
    // A MaxVolume of 0 asks for the maximum to be computed here from both sides.
    const double Max = MaxVolume != 0 ? MaxVolume : GetMaxTradeVolume(Account, Symbol);
    const TPositionStep Step = GetTradePositionStep(Account, Symbol);
    const double StepValue = PositionStepToValue(Step);
    int Decimals = PositionStepDigits(Step, 2);
    // Below a whole lot: five small steps, then one to five lots; from a whole lot on: five steps.
    std::vector<double> Candidates;
    for (int I = 1; I <= 5; ++I) {
        Candidates.push_back(I * StepValue);
    }
    if (StepValue < 1) {
        for (int I = 1; I <= 5; ++I) {
            Candidates.push_back(I);
        }
    }
    if (!UseStepDecimals) {
        Decimals = 2;
    }
    double Previous = 0;
    for (double Value : Candidates) {
        // The first candidate above the maximum ends the list, and the maximum takes its place.
        // With a step of 0.1 and a maximum of 2.4 the list is 0.1 to 0.5, 1, 2 and 2.4; a maximum
        // of 2 is not repeated.
        if ((Value > Max && !IsSameValue(Value, Max)) || IsZeroValue(Max)) {
            if (!IsSameValue(Max, Previous)) {
                Strings << L.toString(Max, 'f', Decimals);
            }
            break;
        }
        Strings << L.toString(Value, 'f', Decimals);
        Previous = Value;
    }
    // A maximum of 0 equals the starting Previous and adds nothing above, so one zero entry keeps
    // the list from being empty.
    if (Strings.isEmpty()) {
        Strings << L.toString(0.0, 'f', Decimals);
    }
    return Strings;
}

} // namespace TradeFunction
