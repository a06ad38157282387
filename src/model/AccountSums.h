#pragma once

// The arithmetic of an account's margin and profit over its positions, in list order, written once
// for the two places that take it: an account's own position list, and a filter's kept copy of what
// the sums read of its accounts' positions (model/FilterSums.h). Both must give the same bits.

#include "ClientLayer/LogUnit.h"
#include "model/Structure_Numbers.h"
#include "model/Structure_Orders.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace Structure::AccountSums {

// A running margin sum carried to 15 significant digits: the decimal rounding of the exact binary
// value, read back.
double CarrySumExact(double Value);

inline double CarrySum(double Value) {
    if (Value == 0 || !std::isfinite(Value)) {
        return Value;
    }
    // The usual sums (1 to 10^15) scale to an integer of 15 digits in extended precision, which
    // rounds the same as the decimal text unless the scaled value lies next to a half; the quotient
    // of two exact doubles is then the value the text reads back as.
    static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double A = std::fabs(Value);
    if (A >= 1 && A < 1e15) {
        int E = 0;
        while (A >= Pow10[E + 1]) {
            ++E;
        }
        const double Scale = Pow10[14 - E];
        const long double Scaled = (long double)Value * Scale;
        const long double Rounded = RintIn(Scaled);
        if (std::fabs(Scaled - Rounded) < 0.4999L) {
            return double(Rounded) / Scale;
        }
    }
    return CarrySumExact(Value);
}

// What the margin reads of one position. Facts, when given, are Symbols.Of(Symbol) of this pass;
// Carried, when given, is CarrySum(0.0 + Margin), which is what the first addition to a side gives.
struct TMarginItem {
    const TSymbol* Symbol;
    uint8_t PositionType;
    double Margin;
    const TMarginSymbolCache::TFacts* Facts = nullptr;
    bool HasCarried = false;
    double Carried = 0;
};

inline bool IsPositiveZero(double Value) {
    return Value == 0 && !std::signbit(Value);
}

// The sum of a side after adding Item's margin.
inline double AddToSide(double Side, const TMarginItem& Item) {
    return Item.HasCarried && IsPositiveZero(Side) ? Item.Carried : CarrySum(Side + Item.Margin);
}

// The two running sums of a symbol name (names equal but for case share one) over an account's
// positions.
struct TSides {
    int Class;
    TSymbolCoverageMarginStrategy Strategy; // of the first symbol of the class in list order
    uint32_t First;                         // the index of that symbol's first position
    double Buy = 0;
    double Sell = 0;
};

// The sides of Count positions, At(I) giving the I-th in list order, into Sums in ascending order of
// the names: the margins of each name and side added up in list order, carried after each addition.
template <class TAt>
void SidesOf(size_t Count, TAt&& At, TMarginSymbolCache& Symbols, std::vector<TSides>& Sums) {
    // Most accounts hold few symbols, so a short list beats a map here.
    Sums.clear();
    const TSymbol* LastSymbol = nullptr;
    size_t Last = 0;
    for (size_t I = 0; I < Count; ++I) {
        const TMarginItem P = At(I);
        if (Sums.empty() || P.Symbol != LastSymbol) {
            const TMarginSymbolCache::TFacts& Facts = P.Facts ? *P.Facts : Symbols.Of(P.Symbol);
            Last = 0;
            while (Last < Sums.size() && Sums[Last].Class != Facts.Class) {
                ++Last;
            }
            if (Last == Sums.size()) {
                Sums.push_back(TSides{Facts.Class, Facts.Strategy, uint32_t(I)});
            }
            LastSymbol = P.Symbol;
        }
        TSides& Sides = Sums[Last];
        if (P.PositionType == 105) {
            Sides.Buy = AddToSide(Sides.Buy, P);
        } else if (P.PositionType == 104) {
            Sides.Sell = AddToSide(Sides.Sell, P);
        }
    }
    // The ranks of a pass differ, so any sort gives the one order; most accounts hold a few names.
    if (Sums.size() > 16) {
        std::sort(Sums.begin(), Sums.end(), [&Symbols](const TSides& A, const TSides& B) {
            return Symbols.Rank(A.Class) < Symbols.Rank(B.Class);
        });
    } else {
        for (size_t I = 1; I < Sums.size(); ++I) {
            const TSides X = Sums[I];
            const int Rank = Symbols.Rank(X.Class);
            size_t J = I;
            for (; J > 0 && Symbols.Rank(Sums[J - 1].Class) > Rank; --J) {
                Sums[J] = Sums[J - 1];
            }
            Sums[J] = X;
        }
    }
}

// The margin of Count sides in name order, SideAt(I) giving the I-th: each name's sides netted by
// its coverage margin strategy, the total rounded to cents, halves to even.
template <class TSideAt> double NetSides(size_t Count, TSideAt&& SideAt) {
    long double Total = 0;
    for (size_t I = 0; I < Count; ++I) {
        const TSides& Sides = SideAt(I);
        const double Buy = Sides.Buy;
        const double Sell = Sides.Sell;
        switch (Sides.Strategy) {
        case cmsOff:
            Total += (long double)Buy + Sell;
            break;
        case cmsMax:
            Total += Buy > Sell ? Buy : Sell;
            break;
        case cms10PercentageOfMin: {
            const long double Larger = Buy > Sell ? Buy : Sell;
            const long double Smaller = Buy >= Sell ? Sell : Buy;
            Total += Larger - 0.9L * Smaller;
            break;
        }
        default:
            break;
        }
    }
    return double(RoundCentsEven(Total));
}

// The margin of Count positions, At(I) giving the I-th in list order.
template <class TAt> double Margin(size_t Count, TAt&& At, TMarginSymbolCache& Symbols) {
    // A reused scratch list: the sums of many accounts are taken one after another.
    thread_local std::vector<TSides> Sums;
    SidesOf(Count, At, Symbols, Sums);
    return NetSides(Sums.size(), [](size_t I) -> const TSides& { return Sums[I]; });
}

// The profits of Count positions added up in list order, ProfitAt(I) giving the I-th, in cents with
// halves away from zero. A position that throws ends the sum where it stands: the failure is logged
// under Where and the sum so far is returned unrounded.
template <class TProfitAt> double ProfitInCents(size_t Count, TProfitAt&& ProfitAt, const char* Where) {
    long double Sum = 0;
    try {
        for (size_t I = 0; I < Count; ++I) {
            Sum += ProfitAt(I);
        }
    } catch (const std::exception& Ex) {
        LogInfo(QStringLiteral("Error in ") + QLatin1String(Where) + QStringLiteral(": ") +
                QString::fromUtf8(Ex.what()));
        return double(Sum);
    }
    return double(RoundCentsAway(Sum));
}

} // namespace Structure::AccountSums
