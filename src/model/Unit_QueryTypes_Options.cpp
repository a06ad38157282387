/*
 * Decides whether an option position wins, what it pays and when it may be closed early, formats
 * closed deals, and implements the locked list of open positions. IsWin is the centre: it resolves
 * the price and the symbol's tolerance, and Payout uses both results to choose between a win, a
 * tie and a loss. The list's Profit passes -1 as the price, which makes IsWin take each symbol's
 * last bid. List methods call each other while holding the lock, which works because the mutex is
 * recursive.
 */
#include "model/Unit_QueryTypes_Options.h"

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/ModelClock.h"
#include "model/ModelRefData.h"
#include "model/Structure.h"

#include <cmath>
#include <mutex>

using Structure::FormatFixed;
using Structure::FormatGeneral;

namespace {

using DateTimeUnit::cOneSecond;

// Powers of ten in single precision, as the price tolerances are defined.
double SinglePow10(int Exponent) {
    // The power is computed in float and only then widened, so an exponent of -5 gives about
    // 0.00000999999975 and not the double nearest to 0.00001. Computing it in double would shift
    // results at the very edge of the tolerance.
    return double(std::pow(10.0f, float(Exponent)));
}

// Strict comparison: A must exceed B by more than Eps, so a difference of exactly Eps does not
// count. It is the opposite of LessOrEqual for the same arguments.
bool Greater(double A, double B, double Eps) {
    return A - B > Eps;
}
bool Less(double A, double B, double Eps) {
    return B - A > Eps;
}
// Tolerant comparison: A may lie up to Eps below B and still pass.
bool GreaterOrEqual(double A, double B, double Eps) {
    return A - B >= -Eps;
}
bool LessOrEqual(double A, double B, double Eps) {
    return B - A >= -Eps;
}

} // namespace

// Both arguments are also outputs, and callers such as Payout go on using them after the call.
bool TOptionPosition::IsWin(double& CurrentPrice, double& Epsilon) const {
    int Digits = 0;
    double LastBid = 0;
    // On this path neither argument is changed, so the caller's Epsilon and a price of -1 stay as
    // they were passed.
    if (!Structure::ServerSymbolQuote(SymbolName, Digits, LastBid)) {
        LogMessage(QStringLiteral("Error in TOptionPosition.IsWin: SymbolName \"") + SymbolName +
                       QStringLiteral("\" not found in SymbolsList"),
                   QStringLiteral("Info"), 0);
        return false;
    }
    // The tolerance is a tenth of the symbol's last digit: 4 digits give about 0.00001.
    Epsilon = SinglePow10(-(Digits + 1));
    // Interval counts units of the last digit: 20 with 4 digits becomes 0.0020.
    const double I = Interval * SinglePow10(-Digits);
    // The -1 marker is matched with a margin of 0.1, so a price of about -1.1 to -0.9 is replaced
    // by the last bid as well.
    if (std::fabs(CurrentPrice - (-1.0)) <= 0.1) {
        CurrentPrice = LastBid;
    }
    const double P = CurrentPrice;
    const double E = Epsilon;
    // Type and direction must belong together; a mismatched pair, such as otExpress with
    // odHighClassic, never wins.
    switch (OptionType) {
    case otExpress:
        if (Direction == odHighExpress) {
            return Greater(P, OpenPrice, E);
        }
        if (Direction == odLowExpress) {
            return Less(P, OpenPrice, E);
        }
        return false;
    case otClassic:
        if (Direction == odHighClassic) {
            return Greater(P, OpenPrice, E);
        }
        if (Direction == odLowClassic) {
            return Less(P, OpenPrice, E);
        }
        return false;
    case otOneTouch:
        if (Direction == odTop) {
            // Reaching the barrier is enough. With OpenPrice 1.1000, Interval 20 and 4 digits,
            // 1.1020 wins and 1.1019 does not.
            return GreaterOrEqual(P, OpenPrice + I, E);
        }
        if (Direction == odBottom) {
            return LessOrEqual(P, OpenPrice - I, E);
        }
        return false;
    case otRange:
        if (Direction == odInside) {
            // The borders belong to the inside, and odOutside below needs a price strictly beyond
            // them, so at a given price exactly one of the two directions wins.
            return GreaterOrEqual(P, OpenPrice - I, E) && LessOrEqual(P, OpenPrice + I, E);
        }
        if (Direction == odOutside) {
            return Greater(P, OpenPrice + I, E) || Less(P, OpenPrice - I, E);
        }
        return false;
    }
    return false;
}

// Detects a tie, which exists only for the express and classic types. Epsilon should be the one
// IsWin produced for the same price: within it neither the high nor the low direction wins.
bool TOptionPosition::IsHighLowAndEqualsValue(double CurrentPrice, double Epsilon) const {
    if (OptionType != otExpress && OptionType != otClassic) {
        return false;
    }
    return std::fabs(OpenPrice - CurrentPrice) <= Epsilon;
}

// True for a one-touch position that has reached its barrier before expiry and was not closed
// early. At the expiry moment itself it turns false, just when IsExpiration turns true. IsWin gets
// a local copy of the price, so the argument can be -1 and the caller's value stays as it is.
bool TOptionPosition::IsOneTouchByWinExpiration(double PriceToCalculate) const {
    if (OptionType != otOneTouch || IsEarlyClosing || !(Structure::ModelNow() < ExpiryDate)) {
        return false;
    }
    double Price = PriceToCalculate;
    double Epsilon = 0;
    return IsWin(Price, Epsilon);
}

bool TOptionPosition::IsExpiration() const {
    return Structure::ModelNow() >= ExpiryDate;
}

// Gives the whole amount returned to the trader, stake included. For a stake of 200 with
// PayoutPercentage 80, a win returns 160 + 200 = 360.
double TOptionPosition::Payout(double PriceToCalculate) const {
    if (IsEarlyClosing) {
        // An early close ignores the price: a stake of 200 with EarlyClosing 10 returns 180. The
        // cast to double keeps the division from dropping the cents of the stake, as 250 / 100 in
        // integers would give 2.
        return double(InvestmentSum) / 100 * (100 - EarlyClosing);
    }
    double Price = PriceToCalculate;
    double Epsilon = 0;
    if (IsWin(Price, Epsilon)) {
        return double(InvestmentSum) / 100 * PayoutPercentage + InvestmentSum;
    }
    // Must follow the IsWin call, which fills in Price and Epsilon. A tie returns the stake only
    // while OptionEqualityPrices is false; otherwise it pays 0 like a loss.
    if (IsHighLowAndEqualsValue(Price, Epsilon) && !OptionEqualityPrices) {
        return InvestmentSum;
    }
    return 0;
}

TDateTime TOptionPosition::GetStopTime() const {
    // StopLine is in seconds: 60 puts the stop time one minute before expiry.
    return ExpiryDate - StopLine * cOneSecond;
}

bool TOptionPosition::IsEarlyClosingForbidden(TDateTime TimeOfVerifying) const {
    TDateTime Time = TimeOfVerifying;
    if (std::fabs(Time) <= cOneSecond) {
        Time = Structure::ModelNow();
    }
    // Every condition must hold, and the stop time must still lie ahead, so closing exactly at it
    // is refused. A position with both EarlyClosing and StopLine at 0 can't be closed early at
    // all.
    const bool Allowed = (EarlyClosing != 0 || StopLine != 0) && GetStopTime() > Time && !IsEarlyClosing &&
                         Structure::ServerSymbolTradeTime(SymbolName, Time);
    return !Allowed;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Without the symbol's digit count the price is still shown, in general format; FormatBorder
// returns an empty text in that case.
QString FormatDealPrice(const QString& SymbolName, double Price) {
    int Digits = 0;
    if (Structure::ServerSymbolDigits(SymbolName, Digits)) {
        return FormatFixed(Price, Digits);
    }
    return FormatGeneral(Price);
}

QString FormatBorder(const QString& SymbolName, double Price) {
    int Digits = 0;
    // A border of exactly 0, the default of the deal's fields, counts as not set.
    if (Price == 0 || !Structure::ServerSymbolDigits(SymbolName, Digits)) {
        return QString();
    }
    return FormatFixed(Price, Digits);
}
} // namespace

QString TOptionDeal::FormattedProfit() const {
    return MoneyFormat::FormatPlain(Profit());
}

QString TOptionDeal::FormattedBalance() const {
    return MoneyFormat::FormatPlain(Balance);
}

QString TOptionDeal::FormattedSpendBonus() const {
    return MoneyFormat::FormatPlain(SpendBonus);
}

QString TOptionDeal::FormattedOpenPrice() const {
    return FormatDealPrice(SymbolName, OpenPrice);
}

QString TOptionDeal::FormattedClosePrice() const {
    return FormatDealPrice(SymbolName, ClosePrice);
}

QString TOptionDeal::GetFormattedTopBorderPrice() const {
    return FormatBorder(SymbolName, TopBorderPrice);
}

QString TOptionDeal::GetFormattedBottomBorderPrice() const {
    return FormatBorder(SymbolName, BottomBorderPrice);
}

// ---------------------------------------------------------------------------------------------

int TOptionPositions::IndexOf(int ID) const {
    // Callers keep holding the lock after this returns; otherwise the index could go stale before
    // they use it.
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Count = Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = GetItem(I); P && P->ID == ID) {
            return I;
        }
    }
    return -1;
}

TOptionPosition TOptionPositions::ByID(int ID) const {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Index = IndexOf(ID);
    if (Index >= 0) {
        if (const TOptionPosition* P = GetItem(Index)) {
            return *P;
        }
    }
    // Everything but the ID keeps its default, so callers have to test for ID -1 before using the
    // other fields.
    TOptionPosition None;
    None.ID = -1;
    return None;
}

// Despite its name this adds the position, and returns false when the ID is already present.
// Search and insertion share one lock, so two threads can't both add the same ID.
bool TOptionPositions::IsOptionPositionAdded(const TOptionPosition& OptionPosition) {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    if (IndexOf(OptionPosition.ID) >= 0) {
        return false;
    }
    Add(OptionPosition);
    return true;
}

void TOptionPositions::Update(int ID, const TOptionPosition& NewOptionPosition) {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Index = IndexOf(ID);
    if (Index >= 0) {
        // An ID that is not in the list changes nothing; the position is not added.
        SetItem(Index, &NewOptionPosition);
    }
}

void TOptionPositions::UpdateExisting(const TOptionPositions& NewOptionPositions) {
    if (&NewOptionPositions == this) {
        return;
    }
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    // Both locks are held for the whole merge, this list's first. Positions found only in the
    // other list are skipped by Update.
    std::lock_guard<std::recursive_mutex> Other(NewOptionPositions.FCriticalSection);
    const int Count = NewOptionPositions.Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = NewOptionPositions.GetItem(I)) {
            Update(P->ID, *P);
        }
    }
}

void TOptionPositions::DeleteOptionPosition(int OptionPositionID) {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Index = IndexOf(OptionPositionID);
    if (Index < 0) {
        return;
    }
    // Later items move down one place, which keeps their order. Deleting index 1 of 4 moves items
    // 2 and 3 to 1 and 2, then cuts the length to 3.
    const int Last = High();
    for (int I = Index; I < Last; ++I) {
        SetItem(I, GetItem(I + 1));
    }
    SetLength(Last);
}

bool TOptionPositions::IsContains(const QString& OptionSettingsName) const {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Count = Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = GetItem(I); P && P->SettingName == OptionSettingsName) {
            return true;
        }
    }
    return false;
}

bool TOptionPositions::IsContainsSymbol(const QString& SymbolName) const {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    const int Count = Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = GetItem(I); P && P->SymbolName == SymbolName) {
            return true;
        }
    }
    return false;
}

double TOptionPositions::Investments() const {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    // Summing in double keeps large int stakes from overflowing.
    double Sum = 0;
    const int Count = Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = GetItem(I)) {
            Sum += P->InvestmentSum;
        }
    }
    return Sum;
}

QString TOptionPositions::FormattedInvestments() const {
    return MoneyFormat::FormatPlain(Investments());
}

double TOptionPositions::Profit() const {
    std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
    double Sum = 0;
    const int Count = Length();
    for (int I = 0; I < Count; ++I) {
        if (const TOptionPosition* P = GetItem(I)) {
            // A won stake of 200 at 80 percent adds 160, a lost one subtracts 200.
            Sum += P->Payout(-1) - P->InvestmentSum;
        }
    }
    return Sum;
}
