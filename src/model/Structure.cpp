/*
 * Computes and looks after a trading client's in-memory model: symbols, groups, orders and
 * positions, accounts, account filters, and closed deals with deposits. Quotes set on a symbol
 * flow into the pips and profit of the positions linked to it, those sums into the margin and
 * equity of the position list, and these into the figures of the account. TData holds the symbol,
 * group, broker, filter and deal lists; the main filter inside TFilters owns the accounts, while
 * its sub-filters refer to them. After symbols, groups or accounts are replaced, the Relink
 * methods of TData must run so that links resolve to the new objects. Accounts are freed under
 * StructureLock. The tables at the end let grids read a value by its name.
 */
#include "model/Structure.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "model/ModelRefData.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace Structure {

// Recursive because it is taken again on the same thread: TFilters::Clear holds it while
// TFilter::FreeAllFromLast locks it once more. A plain mutex would deadlock there.
std::recursive_mutex StructureLock;

// ---------------------------------------------------------------------------------------------
// Number texts

namespace {

// Asks the default locale on each call. FormatFixed writes this text and SplitPrice searches for
// it, so both must go through this function to agree on where the fraction starts.
QString DecimalSeparator() {
    return QLocale().decimalPoint();
}

// Removes characters up to the blank from both ends (the platform's Trim).
QString TrimControl(const QString& S) {
    int B = 0;
    int E = int(S.size());
    // Compares code units, so tabs, line breaks and other control characters go as well, while a
    // no-break space (160) stays. A text made only of such characters moves B up to E and gives an
    // empty result.
    while (B < E && S.at(B).unicode() <= 32) {
        ++B;
    }
    while (E > B && S.at(E - 1).unicode() <= 32) {
        --E;
    }
    return S.mid(B, E - B);
}

// Decimal digits of |Value| (18 significant, exact binary value rounded once) and the position of
// the decimal point relative to the first digit.
struct TDecimal {
    QByteArray Digits; // without leading zeros; empty for zero
    // For 1234.5 the digits begin 12345 and Exponent is 4; for 0.05 they begin with 5 and Exponent
    // is -1, since 0.5 * 10^-1 = 0.05.
    int Exponent = 0;  // value = 0.Digits * 10^Exponent
    bool Negative = false;
};

// Prints the magnitude in scientific form and takes the text apart. For 1234.5 the text is
// 1.23450000000000000e+03: removing the character after the first digit leaves 18 digits, and the
// printed exponent 3 becomes 4 because here the point stands before the first digit. Zero returns
// early without digits; NaN and infinity must be sorted out by the caller, as FormatFixed does.
TDecimal ToDecimal(double Value) {
    TDecimal D;
    // signbit also reports -0.0 as negative; FormatFixed clears the sign again when no digits are
    // left.
    D.Negative = std::signbit(Value);
    const double A = std::fabs(Value);
    if (A == 0) {
        return D;
    }
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%.17e", A); // d.ddddddddddddddddde[+-]xx
    QByteArray Text(Buf);
    const int EPos = int(Text.indexOf('e'));
    QByteArray Mant = Text.left(EPos);
    Mant.remove(1, 1);
    D.Digits = Mant;
    D.Exponent = Text.mid(EPos + 1).toInt() + 1;
    return D;
}

// Keeps Keep digits, rounding the rest half away from zero.
void RoundDigits(TDecimal& D, int Keep) {
    // A negative Keep means that even the first digit lies at least one place below the last one
    // shown: 0.001 with one fraction digit has Exponent -2, so Keep is -1 and the value becomes
    // zero.
    if (Keep < 0) {
        D.Digits.clear();
        return;
    }
    if (Keep >= D.Digits.size()) {
        return;
    }
    // The first dropped digit alone decides. It comes from the exact binary value, so 2.675 shown
    // with two digits gives 2.67: the double is 2.67499999999999982 and the dropped digit is 4.
    const bool Up = D.Digits.at(Keep) >= '5';
    D.Digits.truncate(Keep);
    if (Up) {
        int I = Keep - 1;
        // Carries over nines. 9.999 kept to three digits turns 999 into 000 and runs off the
        // front, so a 1 is put before it and Exponent grows from 1 to 2: the result is 10.
        while (I >= 0 && D.Digits[I] == '9') {
            D.Digits[I] = '0';
            --I;
        }
        if (I < 0) {
            D.Digits.prepend('1');
            D.Exponent += 1;
            // At least one digit must stay, or the carried 1 would be lost. With Keep 0, 0.05
            // shown with one fraction digit rounds up to the single digit 1 with Exponent 0, which
            // is 0.1.
            D.Digits.truncate(std::max(Keep, 1));
        } else {
            D.Digits[I] = char(D.Digits[I] + 1);
        }
    }
    // Trailing zeros carry no value here. FormatFixed fills missing places with zeros by itself,
    // and ExponentText gets a short mantissa.
    while (!D.Digits.isEmpty() && D.Digits.endsWith('0')) {
        D.Digits.chop(1);
    }
}

// Needs at least one digit. FormatFixed ensures this: it resets Exponent to 0 when the digits are
// empty, and calls here only when Exponent exceeds Precision, which is 1 or more. With Precision
// 15, 1.5e20 has Exponent 21 and comes out as 1.5E+20, with the separator of the locale.
QString ExponentText(const TDecimal& D, int Precision) {
    // d.dddE+x with trailing zeros of the mantissa dropped.
    QString S;
    if (D.Negative) {
        S += QLatin1Char('-');
    }
    QByteArray Digits = D.Digits.left(Precision);
    S += QLatin1Char(Digits.at(0));
    if (Digits.size() > 1) {
        S += DecimalSeparator() + QString::fromLatin1(Digits.mid(1));
    }
    const int Exp = D.Exponent - 1;
    S += QLatin1Char('E') + QString(Exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
         QString::number(std::abs(Exp));
    return S;
}

} // namespace

// Digits is the number of places after the separator, Precision the most significant digits the
// text may carry. Both are clamped to 18, the number of digits ToDecimal delivers. NaN and
// infinities get fixed words, because ToDecimal could not take their text apart.
QString FormatFixed(double Value, int Digits, int Precision) {
    if (std::isnan(Value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(Value)) {
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    Digits = std::clamp(Digits, 0, 18);
    Precision = std::clamp(Precision, 1, 18);
    TDecimal D = ToDecimal(Value);
    if (!D.Digits.isEmpty()) {
        // Counts the digits to keep from the front of the number. 1234.567 with Digits 2 and
        // Precision 15 has Exponent 4, so min(15, 6) keeps six digits and the text is 1234.57. For
        // large numbers Precision is the smaller bound and cuts the fraction first.
        RoundDigits(D, std::min(Precision, D.Exponent + Digits));
    }
    // Something that rounds to nothing loses its sign: -0.001 with two digits prints as 0.00 and
    // not as -0.00.
    if (D.Digits.isEmpty()) {
        D.Negative = false;
        D.Exponent = 0;
    }
    // Checked after rounding, since a carry can lengthen the integer part by one digit.
    if (D.Exponent > Precision) {
        return ExponentText(D, Precision);
    }
    QString S;
    if (D.Negative) {
        S += QLatin1Char('-');
    }
    // Integer part.
    if (D.Exponent <= 0) {
        S += QLatin1Char('0');
    } else {
        for (int I = 0; I < D.Exponent; ++I) {
            // Places beyond the stored digits are zeros that RoundDigits removed: 100 is held as
            // the digit 1 with Exponent 3.
            S += QLatin1Char(I < D.Digits.size() ? D.Digits.at(I) : '0');
        }
    }
    if (Digits > 0) {
        S += DecimalSeparator();
        for (int K = 0; K < Digits; ++K) {
            // Negative for the zeros between the separator and the first digit. For 0.05 Exponent
            // is -1, so K = 0 gives index -1 and prints 0, and K = 1 gives index 0 and prints 5.
            const int I = D.Exponent + K; // index into Digits
            S += QLatin1Char(I >= 0 && I < D.Digits.size() ? D.Digits.at(I) : '0');
        }
    }
    return S;
}

QString FormatGeneral(double Value) {
    return FloatToStrShortest(Value);
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Values past the range of int stop at its ends, because converting them directly would be
// undefined.
int RoundHalfEven(double Value) {
    const double R = std::nearbyint(Value);
    if (R >= double(INT_MAX)) {
        return INT_MAX;
    }
    if (R <= double(INT_MIN)) {
        return INT_MIN;
    }
    return int(R);
}

namespace {
// Nearest integer, halves to even, in extended precision (adding and taking away 2^63 leaves the
// default rounding of the FPU to do the work; cheaper than the library call on hot sums).
long double RintExtended(long double X) {
    // Written as a negated "less than" so that NaN takes this branch too, together with infinities
    // and values too large for the shift below.
    if (!(std::fabs(X) < 0x1p62L)) {
        return std::nearbyintl(X);
    }
    // With a 64-bit mantissa, numbers from 2^63 to 2^64 lie exactly 1 apart, so adding the shift
    // drops the fraction by rounding. The shift takes the sign of X so that the sum grows in
    // magnitude and stays in that range.
    const long double Shift = X >= 0 ? 0x1p63L : -0x1p63L;
    // volatile keeps the compiler from simplifying the addition and subtraction away, which would
    // return X unrounded.
    volatile long double T = X + Shift;
    return T - Shift;
}
} // namespace

// Used for margins and for InputEquity. 0.125 becomes 12.5, rounds to the even 12 and gives 0.12.
long double RoundCentsEven(long double Value) {
    return RintExtended(Value * 100.0L) * 0.01L;
}

// Used for the profit sums of TPositions. 10.126 becomes 1012.6, plus a half 1013.1, cut to 1013,
// which is 10.13; negative sums mirror this. Swapping it with RoundCentsEven would move sums that
// end on half a cent.
long double RoundCentsAway(long double Value) {
    const long double F = 0.01L;
    if (Value >= 0) {
        return std::truncl(Value / F + 0.5L) * F;
    }
    return std::truncl(Value / F - 0.5L) * F;
}

void LogArrayActionError(const char* Where, const QString& What) {
    LogMessage(QString::fromLatin1(Where) + What, QStringLiteral("Info"), 0, -1);
}

QString TJournalFileInfo::FormattedFileName() const {
    // Cuts the last four characters whatever they are, as with a dot and a three-letter extension;
    // a name of four characters or fewer leaves nothing. The size is in units of 1024 bytes
    // without a fraction: 2560 bytes are 2.5 and print as 3 Kb.
    return FileName.left(std::max<qsizetype>(0, FileName.size() - 4)) + QStringLiteral(" - ") +
           FormatFixed(double(FileSize) / 1024.0, 0, 15) + QStringLiteral(" Kb");
}

// ---------------------------------------------------------------------------------------------
// Model symbol

TSymbol::TSymbol(const QString&, bool, void*) {}

// The direction comes from comparing with the old price, so the comparison has to precede the
// assignment. An equal price keeps the last direction but still marks the symbol as changed.
void TSymbol::SetAsk(double Value) {
    if (Value > FAsk) {
        FDirection = tdUp;
    } else if (Value < FAsk) {
        FDirection = tdDown;
    }
    FAsk = Value;
    FChanged = true;
}

void TSymbol::SetBid(double Value) {
    if (Value > FBid) {
        FDirection = tdUp;
    } else if (Value < FBid) {
        FDirection = tdDown;
    }
    FBid = Value;
    FChanged = true;
}

// Takes both prices at once, but the direction follows the bid alone: a quote that moves just the
// ask leaves it as it was.
void TSymbol::SetLastQuote(double BidPrice, double AskPrice) {
    if (BidPrice > FBid) {
        FDirection = tdUp;
    } else if (BidPrice < FBid) {
        FDirection = tdDown;
    }
    FBid = BidPrice;
    FAsk = AskPrice;
    FChanged = true;
}

// Not a plain getter: reading the direction also clears the change mark, so a second reader no
// longer finds the change that the first one consumed.
TToolDirection TSymbol::Direction() {
    FChanged = false;
    return FDirection;
}

QString TSymbol::CalculationType() const {
    const int I = int(CalculationTypeID);
    // The index is checked against the five names; an ID outside them gives an empty text.
    return I >= 0 && I < 5 ? QString(CalculationTypeNames[I]) : QString();
}

// The number of points in one unit of price, 10^Digits: 5 digits give 100000. Ten digits or more
// would not fit an int and give INT_MAX. A negative digit count gives 0, which FormattedPrecision
// tests before it divides.
int TSymbol::Precision() const {
    if (FDigits < 0) {
        return 0;
    }
    const float P = std::pow(10.0f, float(FDigits));
    return P >= float(INT_MAX) ? INT_MAX : int(P);
}

double TSymbol::FormattedPrecision() const {
    const int P = Precision();
    return P == 0 ? 0.0 : 1.0 / P;
}

// Ask minus bid in points: 1.1002 and 1.1000 with 4 digits give 2. The rounding is needed because
// the difference of two binary prices is seldom exactly a whole number of points.
int TSymbol::Spread() const {
    return RoundHalfEven(Precision() * (FAsk - FBid));
}

double TSymbol::GetCurrentPrice(uint8_t PositionType) const {
    // 105 reads the bid and any other value the ask. If that side has no positive price yet, the
    // last trade price stands in for it.
    const double Price = PositionType == 105 ? FBid : FAsk;
    return Price <= 0 ? LastPrice : Price;
}

QString TSymbol::GetFormattedCurrentPrice(uint8_t PositionType) const {
    return FormatFixed(GetCurrentPrice(PositionType), FDigits);
}

QString TSymbol::FormattedLastTradeQuote() const {
    return FormatFixed(LastPrice, FDigits);
}

double TSymbol::DayPercentage() const {
    if (LastPrice != 0 && PreviousClosePrice != 0) {
        // A last price of 110 against a previous close of 100 gives 10. If either price is 0 the
        // change is reported as 0, which also keeps the division defined.
        return LastPrice * 100 / PreviousClosePrice - 100;
    }
    return 0;
}

// Splits a price so that its last two characters can be shown apart. With 2 digits, 123.45 gives
// "123." and "45"; with 4 digits, 1.2345 gives "1.23" and "45". For other digit counts Half_1
// keeps its initial value, while Half_2 and the whole text are filled. A price of 0 or less
// returns the untouched record.
TFormattedPrice TSymbol::SplitPrice(double Price) const {
    TFormattedPrice R;
    if (Price <= 0) {
        return R;
    }
    const QString T = FormatFixed(Price, FDigits);
    R.Half_2 = T.right(2);
    const qsizetype Sep = T.indexOf(DecimalSeparator());
    if (FDigits == 2 && Sep >= 0) {
        R.Half_1 = T.left(Sep + 1);
    } else if (FDigits == 4 && Sep >= 0) {
        R.Half_1 = T.left(Sep + 3);
    }
    R.Value = T;
    return R;
}

std::shared_ptr<::TSymbolGroup> TSymbol::SymbolGroup() const {
    return SymbolGroupByID(SymbolGroupID);
}

QString TSymbol::SymbolGroupName() const {
    return SymbolGroupNameByID(SymbolGroupID);
}

// ---------------------------------------------------------------------------------------------
// Symbol list of the model

TSymbol* TSymbols::Add(TSymbol* Symbol) {
    // The list takes ownership of the symbol. A second symbol whose name differs at most in ASCII
    // case is stored too, but the index keeps pointing to the first, so a lookup by name reaches
    // the earlier one.
    if (!Symbol) {
        return nullptr;
    }
    FItems.emplace_back(Symbol);
    const QString Key = AsciiUpper(Symbol->SymbolName());
    if (!FByAsciiUpper.contains(Key)) {
        FByAsciiUpper.insert(Key, Symbol);
    }
    return Symbol;
}

void TSymbols::Clear() {
    FByAsciiUpper.clear();
    std::vector<std::unique_ptr<TSymbol>> Gone;
    // The symbols are moved out first and destroyed when Gone leaves scope, so the list and the
    // index are already empty while their destructors run.
    Gone.swap(FItems);
}

void TSymbols::Reindex() {
    FByAsciiUpper.clear();
    for (const auto& S : FItems) {
        const QString Key = AsciiUpper(S->SymbolName());
        if (!FByAsciiUpper.contains(Key)) {
            FByAsciiUpper.insert(Key, S.get());
        }
    }
}

// Ignores ASCII case. The usual hit costs one hash lookup; a name that is not found walks the
// whole list, so repeated lookups of unknown names are the slow case.
TSymbol* TSymbols::GetSymbolByName(const QString& SymbolName) const {
    TSymbol* S = FByAsciiUpper.value(AsciiUpper(SymbolName), nullptr);
    // A name changed after adding: fall back to a walk so that the answer stays right.
    if (S && AsciiUpper(S->SymbolName()) == AsciiUpper(SymbolName)) {
        return S;
    }
    const QString Key = AsciiUpper(SymbolName);
    for (const auto& Item : FItems) {
        if (AsciiUpper(Item->SymbolName()) == Key) {
            return Item.get();
        }
    }
    return nullptr;
}

// Unlike GetSymbolByName this compares the exact case. The result is a position in the current
// order, so it goes stale after Sort or a deletion.
int TSymbols::GetIndex(const QString& SymbolName) const {
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I]->SymbolName() == SymbolName) {
            return int(I);
        }
    }
    return -1;
}

void TSymbols::DeleteSymbolByName(const QString& SymbolName) {
    TSymbol* S = GetSymbolByName(SymbolName);
    if (!S) {
        return;
    }
    for (auto It = FItems.begin(); It != FItems.end(); ++It) {
        if (It->get() == S) {
            // Holds the symbol until the function returns. The list and the rebuilt index have let
            // go of it by then, so nothing reachable through this list points to a destroyed
            // symbol.
            std::unique_ptr<TSymbol> Gone = std::move(*It);
            FItems.erase(It);
            Reindex();
            return;
        }
    }
}

QStringList TSymbols::GetSymbolsNames() const {
    QStringList R;
    R.reserve(Count());
    for (const auto& S : FItems) {
        R << S->SymbolName();
    }
    return R;
}

int TSymbols::GetSymbolsCountByGroup(const QString& SymbolGroupName) const {
    return int(SymbolsArrayInGroup(SymbolGroupName).size());
}

QStringList TSymbols::SymbolsArrayInGroup(const QString& SymbolGroupName) const {
    // A symbol whose group is unknown has no group name and never counts.
    QStringList R;
    for (const auto& S : FItems) {
        bool Known = false;
        const QString Name = SymbolGroupNameByID(S->SymbolGroupID, &Known);
        if (Known && Name == SymbolGroupName) {
            R << S->SymbolName();
        }
    }
    return R;
}

// Orders by group ID first. Within a group, not tradable symbols follow their position in the
// server's list and other symbols their name, with case taken into account.
int TSymbols::CompareSymbols(const TSymbol& Left, const TSymbol& Right) {
    if (Left.SymbolGroupID != Right.SymbolGroupID) {
        return Left.SymbolGroupID < Right.SymbolGroupID ? -1 : 1;
    }
    if (Left.CalculationTypeID == ctNotTradable) {
        const int L = ServerSymbolIndex(Left.SymbolName());
        const int R = ServerSymbolIndex(Right.SymbolName());
        return L < R ? -1 : (L > R ? 1 : 0);
    }
    const int C = Left.SymbolName().compare(Right.SymbolName(), Qt::CaseSensitive);
    return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

void TSymbols::Sort() {
    // The sort is stable, so symbols that compare equal keep their order. The symbols stay at
    // their addresses because just the owning pointers move; the index is rebuilt since another
    // symbol may now be the first of its name.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& A, const auto& B) { return CompareSymbols(*A, *B) < 0; });
    Reindex();
}

// ---------------------------------------------------------------------------------------------
// Groups, brokers

QString TGroup::GetCharactersDescription() const {
    // Gives a text such as "Name (Demo, USD, Lot)"; the currency part is left out when empty.
    // GetByCharactersDescription finds a group by rebuilding and comparing this very text, so a
    // change of its wording breaks lookups with texts made earlier.
    QString S = Name + QStringLiteral(" (") +
                (GroupIsDemo ? QStringLiteral("Demo") : QStringLiteral("Live")) + QStringLiteral(", ");
    if (!DepositCurrency.isEmpty()) {
        S += DepositCurrency + QStringLiteral(", ");
    }
    S += TradingInMoney ? QStringLiteral("Amount") : QStringLiteral("Lot");
    S += QLatin1Char(')');
    return S;
}

TGroup* TGroups::GetByName(const QString& Name) const {
    for (const auto& E : FItems) {
        if (E.Obj->Name == Name) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

TGroup* TGroups::GetByCharactersDescription(const QString& CharactersDescription) const {
    for (const auto& E : FItems) {
        if (E.Obj->GetCharactersDescription().compare(CharactersDescription, Qt::CaseInsensitive) == 0) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

int TGroups::GetFindGroupID(int IDClient) const {
    for (const auto& E : FItems) {
        // Groups are tried in list order, so a client that more than one group accepts gets the
        // first of them. -1 means that no group accepts it.
        if (E.Obj->TraderInFilter(IDClient)) {
            return E.Obj->ID;
        }
    }
    return -1;
}

int TGroups::GetFindGroupIDByName(const QString& Name) const {
    const TGroup* G = GetByName(Name);
    return G ? G->ID : -1;
}

bool TBroker::IsUseGroup(int GroupID) const {
    return std::find(Groups.begin(), Groups.end(), GroupID) != Groups.end();
}

bool TBroker::GetAddGroup(int p_idGroup) {
    if (IsUseGroup(p_idGroup)) {
        return false;
    }
    Groups.push_back(p_idGroup);
    return true;
}

bool TBroker::GetDelGroup(int GroupID) {
    // Removes each occurrence of the ID. The result is true even if the broker did not have the
    // group, whereas GetAddGroup reports a duplicate with false.
    Groups.erase(std::remove(Groups.begin(), Groups.end(), GroupID), Groups.end());
    return true;
}

TBroker* TBrokers::GetByName(const QString& Name) const {
    for (const auto& E : FItems) {
        if (E.Obj->name == Name) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Orders and positions

int TSimpleOrder::SymbolDigits() const {
    // Without a linked symbol the digit count is 0, so the price texts built on it show no
    // fraction.
    const TSymbol* S = Symbol.get();
    return S ? S->Digits() : 0;
}

double TSimpleOrder::SymbolPrecision() const {
    const TSymbol* S = Symbol.get();
    return S ? S->Precision() : 0;
}

QString TSimpleOrder::FormattedOpenPrice() const {
    return FormatFixed(OpenPrice, SymbolDigits());
}

QString TSimpleOrder::FormattedTP() const {
    return FormatFixed(TP, SymbolDigits());
}

QString TSimpleOrder::FormattedSL() const {
    return FormatFixed(SL, SymbolDigits());
}

int TSimpleOrder::TraderID() const {
    return Client ? Client->ID() : 0;
}

QString TSimpleOrder::FIO() const {
    return Client ? Client->FIO() : QString();
}

QString TSimpleOrder::Group() const {
    const TGroup* G = Client ? Client->Group.get() : nullptr;
    return G ? G->Name : QString();
}

QString TSimpleOrder::SymbolName() const {
    const TSymbol* S = Symbol.get();
    return S ? S->SymbolName() : QString();
}

// Fills the two conversion prices for TPosition::Profit. 104 takes asks and 105 takes bids; for
// another type, a missing quote symbol or a missing deposit symbol the price stays 1. The location
// also stays 1 unless a quote symbol is linked, whatever the symbol's own field says.
void GetPricesByPositionType(const TSymbol* Symbol, const TSymbol* DepositSymbol, uint8_t PositionType,
                             double& QuotePrice, double& DepositPrice, int& QuoteSymbolLocation) {
    QuotePrice = 1;
    DepositPrice = 1;
    QuoteSymbolLocation = 1;
    const TSymbol* Quote = Symbol ? Symbol->QuoteSymbol.get() : nullptr;
    if (PositionType == 104) {
        if (Quote) {
            QuotePrice = Quote->Ask();
        }
        if (DepositSymbol) {
            DepositPrice = DepositSymbol->Ask();
        }
    } else if (PositionType == 105) {
        if (Quote) {
            QuotePrice = Quote->Bid();
        }
        if (DepositSymbol) {
            DepositPrice = DepositSymbol->Bid();
        }
    }
    if (Quote) {
        QuoteSymbolLocation = Symbol->QuoteSymbolLocation;
    }
}

double TPosition::CurrentPrice() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    // The price at which the position would be closed: a sell (104) is bought back at the ask, a
    // buy is sold at the bid.
    return PositionType == 104 ? S->Ask() : S->Bid();
}

QString TPosition::FormattedPositionType() const {
    return PositionType == 105 ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

// Signed distance from the open price to the closing price in points, positive when the position
// gains. A sell opened at 1.1050 with the ask at 1.1000 and 4 digits gives 10000 * 0.0050 = 50.
// The result is not rounded.
double TPosition::Pips() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    if (PositionType == 104) {
        return S->Precision() * (OpenPrice - S->Ask());
    }
    return S->Precision() * (S->Bid() - OpenPrice);
}

// Works from live quotes on each call and stores nothing. It needs the account's group for the
// deposit symbol and its location; without a group or a symbol the profit counts as 0.
double TPosition::Profit() const {
    const TGroup* G = Client ? Client->Group.get() : nullptr;
    const TSymbol* S = Symbol.get();
    if (!G || !S) {
        return 0;
    }
    double QuotePrice = 1;
    double DepositPrice = 1;
    int QuoteLocation = 1;
    GetPricesByPositionType(S, G->DepositSymbol.get(), PositionType, QuotePrice, DepositPrice, QuoteLocation);
    const int DepositLocation = G->DepositLocation;
    // A conversion price of 0 stands for a quote that has not arrived, and the profit is then 0
    // with no commission taken off. Which price matters depends on the locations: both 1 need the
    // deposit price, quote 0 with deposit 1 needs both, both 0 need the quote price. Quote 1 with
    // deposit 0 is not checked here.
    if ((QuoteLocation == 1 && DepositLocation == 1 && DepositPrice == 0) ||
        (QuoteLocation == 0 && DepositLocation == 1 && (QuotePrice == 0 || DepositPrice == 0)) ||
        (QuoteLocation == 0 && DepositLocation == 0 && QuotePrice == 0)) {
        return 0;
    }
    const double ClosePrice = PositionType == 105 ? S->Bid() : S->Ask();
    // Swap goes into CalcProfit as an argument, while the commission is subtracted here. Adding
    // either of them again in a caller would count it twice.
    return CalcProfit(S->SymbolName(), QuoteLocation, DepositLocation, OpenContractSize, Swap, ClosePrice,
                      OpenPrice, Volume, PositionType, DepositPrice, QuotePrice) -
           Commission;
}

QString TPosition::FormattedPips() const {
    return FormatFixed(Pips(), 0);
}

QString TPosition::FormattedProfit() const {
    return FormatFixed(Profit(), 2);
}

QString TPosition::FormattedPledge() const {
    return FormatFixed(Margin, 2);
}

QString TPosition::GetHedgeStrategyID() const {
    // A position counts as covered when the account's hedge list has an entry whose IDInKELM
    // equals this position's ID.
    if (Client && Client->HedgePositions && Client->HedgePositions->GetPositionByIDInKelm(ID())) {
        return QStringLiteral("Market coverage");
    }
    return QStringLiteral("No coverage");
}

namespace {
// Puts the separator before every part but the first. Parts bring their own trailing blank, which
// is why the separator has a blank on its right side only.
void AppendPart(QString& Text, const QString& Part) {
    if (!Text.isEmpty()) {
        Text += QStringLiteral("/ ");
    }
    Text += Part;
}

// Shared by positions and pending orders. A level appears if its bit is set and it is not 0. Any
// TrailingStop of 0 or more adds the "TS: " mark, so an order without one must hold a negative
// value.
void AppendTPSL(QString& Text, const TSimpleOrder& O, TAdditionalParametersSet Set) {
    if ((Set & ApBit(apTakeProfit)) && O.TP != 0) {
        AppendPart(Text,
                   cWCTTradePositionsFormTP + QStringLiteral(": ") + O.FormattedTP() + QLatin1Char(' '));
    }
    if ((Set & ApBit(apStopLoss)) && O.SL != 0) {
        AppendPart(Text, cWCTTradePositionsFormSL + QStringLiteral(": ") +
                             (O.TrailingStop >= 0 ? QStringLiteral("TS: ") : QString()) + O.FormattedSL() +
                             QLatin1Char(' '));
    }
}
} // namespace

// The parts come in a fixed order: margin, take profit, stop loss, swap, commission. Margin, swap
// and commission are shown even when 0, unlike the two levels. Commission is last and so ends
// without a blank.
QString TPosition::AdditionalParameters() const {
    QString Text;
    const TAdditionalParametersSet Set = AdditionalParametersSet;
    if (Set & ApBit(apMargin)) {
        AppendPart(Text, cWCTTradePositionsFormMarginByPosition + QStringLiteral(": ") + FormattedPledge() +
                             QLatin1Char(' '));
    }
    AppendTPSL(Text, *this, Set);
    if (Set & ApBit(apSwap)) {
        AppendPart(Text, cWCTTradePositionsFormSwap + QStringLiteral(": ") + FormatFixed(Swap, 2) +
                             QLatin1Char(' '));
    }
    if (Set & ApBit(apCommission)) {
        AppendPart(Text,
                   cWCTTradePositionsFormCommission + QStringLiteral(": ") + FormatFixed(Commission, 2));
    }
    return Text;
}

// Points from the closing price to the nearer of take profit and stop loss. INT_MAX means there is
// no distance to report: no symbol, another position type, or neither level set.
// TPendingOrder::PointsBeforeOpen uses 0 for its missing cases, so the two results need different
// tests.
int TPosition::PointsBeforeOpen() const {
    int Result = INT_MAX;
    const TSymbol* S = Symbol.get();
    if (!S || (PositionType != 104 && PositionType != 105)) {
        return Result;
    }
    const bool Buy = PositionType == 105;
    const double P = Buy ? S->Bid() : S->Ask();
    const double Precision = S->Precision();
    auto Points = [&](double Level) { return RoundHalfEven(Precision * std::fabs(P - Level)); };
    if (TP > 0 && SL == 0) {
        Result = Points(TP);
    } else if (SL > 0 && TP == 0) {
        Result = Points(SL);
    } else if (TP > 0 && SL > 0) {
        // Compares signed distances. For a buy at 1.1000 with TP 1.1020 and SL 1.0950, 0.0050 is
        // greater than 0.0020, so TP is taken and the result is 20 points with 4 digits. Equal
        // distances choose SL.
        const bool TakeTP = Buy ? (P - SL) > (TP - P) : (SL - P) > (P - TP);
        Result = Points(TakeTP ? TP : SL);
    }
    return Result;
}

bool TPosition::IsParamFillingAllowed() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return false;
    }
    const double Price = PositionType == 104 ? S->Ask() : S->Bid();
    return Price > 0 || S->LastPrice > 0;
}

// Throws when the text is no integer, an empty one included, so a direct caller must be ready for
// an exception. TFieldTable::Get answers an exception during a read with an invalid value.
int TCoveragePosition::HedgedID() const {
    bool Ok = false;
    const int V = IDInMT.trimmed().toInt(&Ok, 10);
    if (!Ok) {
        throw std::invalid_argument("'" + IDInMT.toStdString() + "' is not a valid integer value");
    }
    return V;
}

double TPendingOrder::CurrentPrice() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    // The numbers are order kinds here: even ones (100, 102, 104) are buys priced at the ask, odd
    // ones are sells priced at the bid. Mind that for TPosition 104 is a sell and 105 a buy.
    switch (PositionType) {
    case 100:
    case 102:
    case 104:
        return S->Ask();
    case 101:
    case 103:
    case 105:
        return S->Bid();
    default:
        return 0;
    }
}

namespace {
// Fixed English names for the six kinds. KindCaption gives the captions from the caption unit
// instead, but for 100 to 103 only, so callers test the range before choosing it.
QString FixedKindText(uint8_t Kind) {
    switch (Kind) {
    case 100:
        return QStringLiteral("Buy limit");
    case 101:
        return QStringLiteral("Sell limit");
    case 102:
        return QStringLiteral("Buy stop");
    case 103:
        return QStringLiteral("Sell stop");
    case 104:
        return QStringLiteral("Buy stop limit");
    case 105:
        return QStringLiteral("Sell stop limit");
    default:
        return QString();
    }
}

QString KindCaption(uint8_t Kind) {
    switch (Kind) {
    case 100:
        return cWCTBuyLimit;
    case 101:
        return cWCTSellLimit;
    case 102:
        return cWCTBuyStop;
    case 103:
        return cWCTSellStop;
    default:
        return QString();
    }
}
} // namespace

QString TPendingOrder::FormattedPositionType() const {
    return FixedKindText(FOrderKind);
}

QString TPendingOrder::FormattedOrderKind(bool IsUseLanguage) const {
    // The stop limit kinds 104 and 105 have no caption, so they get the fixed English text even
    // when the language is asked for.
    if (IsUseLanguage && FOrderKind >= 100 && FOrderKind <= 103) {
        return KindCaption(FOrderKind);
    }
    return FixedKindText(FOrderKind);
}

QString TPendingOrder::FormattedOpenPrice() const {
    double Price;
    if (FOrderKind >= 100 && FOrderKind <= 103) {
        Price = OpenPrice;
    } else if (FOrderKind == 104 || FOrderKind == 105) {
        // Stop limit orders show their stop price; OpenPriceByType picks the same field. For an
        // unknown kind the text is empty here, while OpenPriceByType falls back to OpenPrice.
        Price = StopPrice;
    } else {
        return QString();
    }
    // The third argument limits the significant digits by the length of the general text,
    // separator included. A price whose text is 1.2345 has length 6 and five digits, so the limit
    // does not cut it.
    return FormatFixed(Price, SymbolDigits(), int(FormatGeneral(Price).size()));
}

double TPendingOrder::OpenPriceByType() const {
    return FOrderKind == 104 || FOrderKind == 105 ? StopPrice : OpenPrice;
}

QString TPendingOrder::FormattedVolume() const {
    // A volume may be stored with a sign; the text shows its size alone.
    return FormatFixed(std::fabs(Volume), 2);
}

int TPendingOrder::PointsBeforeOpen() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    double Price;
    switch (FOrderKind) {
    case 100:
    case 102:
        Price = S->Ask();
        break;
    case 101:
    case 103:
        Price = S->Bid();
        break;
    default:
        return 0;
    }
    // Distance without sign between the market side of the order and its open price. A buy limit
    // at 1.0950 with the ask at 1.1000 and 4 digits gives 50.
    return RoundHalfEven(S->Precision() * std::fabs(Price - OpenPrice));
}

QString TPendingOrder::AdditionalParameters() const {
    QString Text;
    AppendTPSL(Text, *this, AdditionalParametersSet);
    return Text;
}

// ---------------------------------------------------------------------------------------------
// Position lists

bool TPositions::IsPositionAdded(TPosition* Position) {
    // A null pointer or an ID already in the list is refused. On false the list has not taken the
    // object, so it remains the caller's to free. IsPendingOrderAdded and IsCoveragePositionAdded
    // keep the same rule.
    if (!Position || ByID(Position->ID())) {
        return false;
    }
    AddToObjectList(QString::number(Position->ID()), Position);
    return true;
}

TPosition* TPositions::BySymbolName(const QString& SymbolName) const {
    for (const auto& E : FItems) {
        const TSymbol* S = E.Obj->Symbol.get();
        if (S && S->SymbolName() == SymbolName) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

// Adds unrounded profits in extended precision and rounds once at the end, so errors of single
// positions do not pile up. If a position throws, the error is logged and the sum so far is
// returned unrounded.
double TPositions::Profit() const {
    long double Sum = 0;
    try {
        for (const auto& E : FItems) {
            Sum += E.Obj->Profit();
        }
    } catch (const std::exception& Ex) {
        LogMessage(QStringLiteral("Error in TPositions.Profit: ") + QString::fromUtf8(Ex.what()),
                   QStringLiteral("Info"), 0, -1);
        return double(Sum);
    }
    return double(RoundCentsAway(Sum));
}

double TPositions::ProfitBySymbol(const QString& SymbolName) const {
    long double Sum = 0;
    try {
        for (const auto& E : FItems) {
            // Names must match in exact case. Rounding happens per call, so sums by symbol need
            // not add up to Profit(): two symbols with 0.004 each give 0.00 and 0.00, while the
            // total 0.008 gives 0.01.
            if (E.Obj->SymbolName() == SymbolName) {
                Sum += E.Obj->Profit();
            }
        }
    } catch (const std::exception& Ex) {
        LogMessage(QStringLiteral("Error in TPositions.ProfitBySymbol: ") + QString::fromUtf8(Ex.what()),
                   QStringLiteral("Info"), 0, -1);
        return double(Sum);
    }
    return double(RoundCentsAway(Sum));
}

namespace {
// The pips of a list's elements added up; an element that throws ends the sum where it stands.
template <class TEntries> double SumPips(const TEntries& Items) {
    double Sum = 0;
    try {
        for (const auto& E : Items) {
            Sum += E.Obj->Pips();
        }
    } catch (const std::exception&) {
    }
    return Sum;
}
} // namespace

double TPositions::Pips() const {
    return SumPips(FItems);
}

namespace {
// The coverage margin strategy of a symbol of the server symbol list. A symbol the list does not
// know nets nothing: its margins count in full.
TSymbolCoverageMarginStrategy StrategyOf(const QString& SymbolName) {
    return ServerCoverageMarginStrategy(SymbolName, cmsOff);
}

// A running margin sum is carried to 15 significant digits after every addition: the decimal
// rounding of the exact binary value, read back.
double CarrySumExact(double Value) {
    char Buf[32];
    const std::to_chars_result End =
        std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific, 14);
    double Carried = Value;
    std::from_chars(Buf, End.ptr, Carried);
    return Carried;
}

double CarrySum(double Value) {
    // Zero, NaN and infinities have nothing to round and would not work with the scaling below.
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
        // Finds E with 10^E <= A < 10^(E+1). The limit of 1e15 above keeps E + 1 within the table,
        // whose last index is 15.
        while (A >= Pow10[E + 1]) {
            ++E;
        }
        // Brings the value to 15 digits before the point. 1234.5 has E = 3, is multiplied by 10^11
        // and becomes 123450000000000.
        const double Scale = Pow10[14 - E];
        const long double Scaled = (long double)Value * Scale;
        const long double Rounded = std::rint(Scaled);
        // Close to a half the product's own rounding error could tip the result to the wrong side,
        // so such values take the slower text route.
        if (std::fabs(Scaled - Rounded) < 0.4999L) {
            // Rounded is at most 10^15, below 2^53, and Scale is at most 10^14, so a double holds
            // both exactly and the division is the only step that rounds.
            return double(Rounded) / Scale;
        }
    }
    return CarrySumExact(Value);
}
} // namespace

// Sums buy and sell margins per symbol name, nets the two sides by the symbol's coverage strategy
// and adds the results. It recalculates from the list on each call; Equity does not include it,
// but FreeEquity and levelEquity do call it.
double TPositions::Margin() const {
    struct TSides {
        QString Name;
        double Buy = 0;
        double Sell = 0;
    };
    struct TSlot {
        const TSymbol* Symbol;
        size_t Sides;
    };
    // One running sum per symbol name (names compare without regard to case), added to in list
    // order. Most accounts hold few symbols, so short lists beat maps here; a position finds its
    // sums through its symbol object first. Reused scratch lists: the sums of many accounts are
    // taken one after another.
    thread_local std::vector<TSides> Sums;
    thread_local std::vector<TSlot> Slots;
    Sums.clear();
    Slots.clear();
    size_t Last = 0;
    for (const auto& E : FItems) {
        const TPosition* P = E.Obj.get();
        const TSymbol* S = P->Symbol.get();
        // Last remembers the slot of the previous position, so a run of positions on one symbol
        // needs no search. The size test covers the first position, when there is no slot yet.
        if (Last >= Slots.size() || Slots[Last].Symbol != S) {
            Last = 0;
            while (Last < Slots.size() && Slots[Last].Symbol != S) {
                ++Last;
            }
            if (Last == Slots.size()) {
                // Positions without a symbol share one slot under the empty name. Two symbol
                // objects with the same name get two slots that point to the same pair of sums, so
                // the netting is by name and not by object.
                const QString Name = S ? S->SymbolName() : QString();
                size_t K = 0;
                while (K < Sums.size() && Sums[K].Name.compare(Name, Qt::CaseInsensitive) != 0) {
                    ++K;
                }
                if (K == Sums.size()) {
                    Sums.push_back(TSides{Name});
                }
                Slots.push_back(TSlot{S, K});
            }
        }
        TSides& Sides = Sums[Slots[Last].Sides];
        if (P->PositionType == 105) {
            // The sum is cut back to 15 digits after each addition, so the order of the additions
            // can affect the last digits. Adding in another order, or rounding once at the end,
            // may give a different margin.
            Sides.Buy = CarrySum(Sides.Buy + P->Margin);
        } else if (P->PositionType == 104) {
            Sides.Sell = CarrySum(Sides.Sell + P->Margin);
        }
    }
    // The names are taken in ascending order.
    if (Sums.size() > 1) {
        // Must come after the loop above: sorting moves the entries, and the indexes kept in Slots
        // no longer fit.
        std::sort(Sums.begin(), Sums.end(), [](const TSides& A, const TSides& B) {
            return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
        });
    }
    long double Total = 0;
    for (const TSides& Sides : Sums) {
        const double Buy = Sides.Buy;
        const double Sell = Sides.Sell;
        // With a buy margin of 300 and a sell margin of 200, cmsOff counts 500, cmsMax counts 300,
        // and cms10PercentageOfMin counts 300 - 0.9 * 200 = 120, the uncovered 100 plus a tenth of
        // the smaller side. Another value adds nothing.
        switch (StrategyOf(Sides.Name)) {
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

double TPositions::Equity() const {
    // Open profit plus the settled money of the account; without an account just the profit.
    // Option profit is not in it and is added by TTrader::Equity.
    return Profit() + (Client ? Client->InputEquity() : 0.0);
}

double TPositions::FreeEquity() const {
    return Equity() - Margin();
}

double TPositions::levelEquity() const {
    const double M = Margin();
    // The level is equity in percent of margin: 500 over 200 gives 250. Without margin there is no
    // ratio, and 0 is returned, so a level of 0 can also mean that nothing is blocked.
    if (M == 0) {
        return 0;
    }
    return Equity() / M * 100;
}

bool TPendingOrders::IsPendingOrderAdded(TPendingOrder* PendingOrder) {
    if (!PendingOrder || ByID(PendingOrder->ID())) {
        return false;
    }
    AddToObjectList(QString::number(PendingOrder->ID()), PendingOrder);
    return true;
}

bool THedgePositions::IsCoveragePositionAdded(TCoveragePosition* CoveragePosition) {
    if (!CoveragePosition || ByID(CoveragePosition->ID())) {
        return false;
    }
    AddToObjectList(QString::number(CoveragePosition->ID()), CoveragePosition);
    return true;
}

TCoveragePosition* THedgePositions::GetPositionByIDInKelm(int ID) const {
    for (const auto& E : FItems) {
        if (E.Obj->IDInKELM == ID) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

// Adds in list order without rounding to cents, unlike TPositions::Profit. If a position throws,
// the sum up to it is returned and nothing is logged; ProfitBySymbol below does log.
double THedgePositions::Profit() const {
    double Sum = 0;
    try {
        for (const auto& E : FItems) {
            Sum += E.Obj->Profit();
        }
    } catch (const std::exception&) {
    }
    return Sum;
}

double THedgePositions::ProfitBySymbol(const QString& SymbolName) const {
    double Sum = 0;
    try {
        for (const auto& E : FItems) {
            if (E.Obj->SymbolName() == SymbolName) {
                Sum += E.Obj->Profit();
            }
        }
    } catch (const std::exception& Ex) {
        LogMessage(QStringLiteral("Error in THedgePositions.ProfitBySymbol: ") + QString::fromUtf8(Ex.what()),
                   QStringLiteral("Info"), 0, -1);
    }
    return Sum;
}

double THedgePositions::Pips() const {
    return SumPips(FItems);
}

// ---------------------------------------------------------------------------------------------
// Accounts

TTrader::TTrader(int ID)
    : TSimpleTrader(ID), Positions(std::make_unique<TPositions>(this)),
      PendingOrders(std::make_unique<TPendingOrders>()), HedgePositions(std::make_unique<THedgePositions>()),
      CanceledPendingOrders(std::make_unique<TCanceledPendingOrders>()),
      OptionPositions(std::make_unique<TOptionPositions>()), FID(ID) {}

TTrader::~TTrader() {
    // The lists are released here in a written order, so it does not depend on the order in which
    // the members are declared.
    Positions.reset();
    CanceledPendingOrders.reset();
    PendingOrders.reset();
    HedgePositions.reset();
    OptionPositions.reset();
}

void TTrader::SetOnlineStatus(bool Value) {
    FOnlineStatus = Value;
    // Going offline also forgets the address of the last connection; going online does not set
    // one.
    if (!Value) {
        IP.clear();
    }
}

double TTrader::OptionProfit() const {
    return OptionPositions ? OptionPositions->Profit() : 0.0;
}

double TTrader::OptionInvestments() const {
    return OptionPositions ? OptionPositions->Investments() : 0.0;
}

double TTrader::InOut() const {
    const TAccountSums& S = CurrentSums;
    return S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus;
}

double TTrader::ReportInOut() const {
    const TReportSums& R = ReportSums;
    return R.SumInput - R.SumOutput + R.SumInputBonus - R.SumOutputBonus;
}

// Settled money of the account: deposits minus withdrawals, the same for bonuses, plus the results
// of closed trades and option deals. Hedge history and spent bonuses are not part of it. The sum
// runs in extended precision and is rounded once.
double TTrader::InputEquity() const {
    const TAccountSums& S = CurrentSums;
    const long double Sum = (long double)S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus +
                            S.SumHistory + S.SumOptionDeals;
    return double(RoundCentsEven(Sum));
}

double TTrader::BonusBalance() const {
    const TAccountSums& S = CurrentSums;
    // SumSpendBonus is added with the sign it carries, so spending reduces the balance when it is
    // stored as a negative number.
    return S.SumInputBonus - S.SumOutputBonus + S.SumSpendBonus;
}

double TTrader::Profit() const {
    return Positions->Profit() + OptionProfit();
}

double TTrader::Equity() const {
    return Positions->Equity() + OptionProfit();
}

double TTrader::Margin() const {
    return Positions->Margin() + OptionInvestments();
}

double TTrader::FreeEquity() const {
    // Takes option investments off but does not add option profit. It therefore differs from
    // Equity() - Margin() by exactly OptionProfit(), apart from floating rounding.
    return Positions->FreeEquity() - OptionInvestments();
}

double TTrader::PersonalEquity() const {
    // The account's own money, equity without the bonus balance and never below 0. BalanceStar
    // does the same without option profit.
    const double V = Positions->Equity() + OptionProfit() - BonusBalance();
    return V < 0 ? 0 : V;
}

QString TTrader::FormattedPersonalEquity() const {
    return FormatFixed(PersonalEquity(), 2);
}

double TTrader::BalanceStar() const {
    try {
        if (!Positions) {
            return 0;
        }
        const double V = Positions->Equity() - BonusBalance();
        return V < 0 ? 0 : V;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("TTrader.GetBalanceStar exception: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Info"), 0, -1);
        return 0;
    }
}

double TTrader::HedgeProfit() const {
    return HedgePositions->Profit();
}

long double TTrader::HedgeResult() const {
    try {
        // Open and closed hedge result minus open and closed client result. With 100 and 50 on the
        // hedge side and 30 and 20 on the client side this gives 100. If a part throws, the answer
        // is 0.
        return (long double)HedgePositions->Profit() + CurrentSums.SumHedgeHistory - Positions->Profit() -
               CurrentSums.SumHistory;
    } catch (const std::exception&) {
        return 0;
    }
}

double TTrader::Pips() const {
    return Positions->Pips();
}

TPositionStep TTrader::PositionStep() const {
    const TGroup* G = Group.get();
    // An account without a group gets the step ps0_01.
    return G ? G->PositionStep : ps0_01;
}

QString TTrader::FormattedPriceStrategy() const {
    switch (PriceStrategyID) {
    case 0:
        return QStringLiteral("Free");
    case 1:
        return QStringLiteral("Prof");
    case 2:
        return QStringLiteral("Adaptive");
    default:
        return QString();
    }
}

QString TTrader::FIO() const {
    // CurrLang chooses the order of the name: "default" gives Name P. Surname with the patronymic
    // cut to its initial, any other value gives Surname Name Patronymic in full. TrimControl
    // removes blanks left at the ends by empty parts; an empty Name in the second form still
    // leaves two blanks in the middle.
    if (CurrLang == QLatin1String("default")) {
        QString S = Name + QLatin1Char(' ');
        if (!Patronymic.isEmpty()) {
            S += Patronymic.left(1) + QStringLiteral(". ");
        }
        S += Surname;
        return TrimControl(S);
    }
    return TrimControl(Surname + QLatin1Char(' ') + Name + QLatin1Char(' ') + Patronymic);
}

bool TTrader::IsDemo() const {
    const TGroup* G = Group.get();
    return G ? G->GroupIsDemo : false;
}

bool TTrader::HasClient() const {
    // Answers whether the account's equity differs from 0, with a tolerance for floating noise. It
    // runs over the whole position list, so it is not a cheap test.
    return std::fabs(Equity()) > 1e-12;
}

bool TTrader::GetHasPosition(const QString& SymbolName) const {
    return GetHasPositionAndResultID(SymbolName) != -1;
}

bool TTrader::GetHasPendingOrder(const QString& SymbolName) const {
    return GetHasPendingOrderAndResultID(SymbolName) != -1;
}

bool TTrader::GetHasOptionPosition(const QString& SymbolName) const {
    return OptionPositions && OptionPositions->IsContainsSymbol(SymbolName);
}

namespace {
// The ID (as IDOf reads it) of the first element of List on the symbol SymbolName; -1 when none.
template <class TList, class FID>
int FirstIDOnSymbol(const TList& List, const QString& SymbolName, FID&& IDOf) {
    for (int I = 0; I < List.Count(); ++I) {
        // Elements without a linked symbol are passed over, and names must match in exact case. -1
        // is the mark for "none", which the GetHas... methods test for, so a real ID must not be
        // -1.
        const auto* P = List.Pattern(I);
        const TSymbol* S = P->Symbol.get();
        if (S && S->SymbolName() == SymbolName) {
            return IDOf(*P);
        }
    }
    return -1;
}
} // namespace

int TTrader::GetHasPositionAndResultID(const QString& SymbolName) const {
    return FirstIDOnSymbol(*Positions, SymbolName, [](const TPosition& P) { return P.ID(); });
}

int TTrader::GetHasPendingOrderAndResultID(const QString& SymbolName) const {
    return FirstIDOnSymbol(*PendingOrders, SymbolName, [](const TPendingOrder& P) { return P.ID(); });
}

int TTrader::GetHasHedgePositionAndResultID(const QString& SymbolName) const {
    // Returns the IDInKELM of the hedge position and not its own ID, in contrast to the two
    // methods above.
    return FirstIDOnSymbol(*HedgePositions, SymbolName,
                           [](const TCoveragePosition& P) { return P.IDInKELM; });
}

int TTrader::GetHedgePositionIndexByIDInMT(const QString& IDInMT) const {
    for (int I = 0; I < HedgePositions->Count(); ++I) {
        if (HedgePositions->Pattern(I)->IDInMT == IDInMT) {
            return I;
        }
    }
    return -1;
}

QStringList TTrader::GetFieldsForSearch(const TFilterSearchFields& F) const {
    QStringList R;
    if (F.IsOnAccountNumber) {
        R << QString::number(ID());
    }
    if (F.IsOnFullName) {
        // Offers the name in pairs, as the full display form and as single parts, so that a search
        // text with two of the names in these orders can match one entry. Empty parts are not
        // filtered out.
        R << Surname + QLatin1Char(' ') + Name << Surname + QLatin1Char(' ') + Patronymic
          << Name + QLatin1Char(' ') + Patronymic << FIO() << Name << Surname << Patronymic;
    }
    if (F.IsOnEmail) {
        R << Email;
    }
    if (F.IsOnAddress) {
        R << Index << Address << Country << Region << City;
    }
    if (F.IsOnComment) {
        R << Comment;
    }
    return R;
}

// ---------------------------------------------------------------------------------------------
// Filters

TFilter::TFilter(bool IsOwnsObjects) : FOwns(IsOwnsObjects) {}

TFilter::~TFilter() {
    FreeAllFromLast();
    FOnlineClients.reset();
    FClientTrade.reset();
}

// Both sub-filters are created without ownership: they refer to accounts that the outer filter may
// free, which is why Delete and the main filter's Clear empty them first. Their captions extend
// the caption of the outer filter, so it should be set before this call.
void TFilter::CreateFilters() {
    FClientTrade = std::make_unique<TFilter>(false);
    FClientTrade->FCaption = FCaption + QStringLiteral("ClientTrade");
    FOnlineClients = std::make_unique<TFilter>(false);
    FOnlineClients->FCaption = FCaption + QStringLiteral("Online");
}

// Stores the account in Own or in Ref, depending on whether this filter owns its accounts; Get()
// on the entry serves both. The list keeps the order and the hash serves lookups by ID, so the two
// must be changed together. Trader must not be null.
void TFilter::Insert(const QString& Key, TTrader* Trader) {
    TEntry E;
    E.Key = Key;
    if (FOwns) {
        E.Own.reset(Trader);
    } else {
        E.Ref = Trader;
    }
    FTraders.push_back(std::move(E));
    FByID.insert(Trader->ID(), TLink<TTrader>(Trader));
    Adopt(Trader);
}

void TFilter::DropDead() {
    // Runs from the end so that erasing an entry does not shift those still to be checked. The ID
    // index is then rid of its dead links as well.
    for (size_t I = FTraders.size(); I-- > 0;) {
        if (!FTraders[I].Get()) {
            FTraders.erase(FTraders.begin() + std::ptrdiff_t(I));
        }
    }
    for (auto It = FByID.begin(); It != FByID.end();) {
        It = It.value().get() ? std::next(It) : FByID.erase(It);
    }
}

void TFilter::AddTrader(TTrader* Trader) {
    if (!Trader) {
        return;
    }
    auto It = FByID.constFind(Trader->ID());
    if (It != FByID.constEnd()) {
        if (It.value().get()) {
            // A living account with this ID stays and the new pointer is not taken over, so an
            // owning filter leaves it with the caller.
            return;
        }
        DropDead(); // the account of that ID was freed by its owner since
    }
    Insert(QString::number(Trader->ID()), Trader);
}

// Returns the account with this ID and creates it when there is none. Callers must not free the
// result, because the entry owns an account made here.
TTrader* TFilter::AddTrader(int ID) {
    if (TTrader* Existing = GetTraderByID(ID)) {
        return Existing;
    }
    auto* Trader = new TTrader(ID);
    TEntry E;
    E.Key = QString::number(ID);
    E.Own.reset(Trader); // a filter that does not own its accounts still owns one it made
    FTraders.push_back(std::move(E));
    FByID.insert(ID, TLink<TTrader>(Trader));
    Adopt(Trader);
    return Trader;
}

TTrader* TFilter::GetTraderByID(int ID) const {
    auto It = FByID.constFind(ID);
    return It == FByID.constEnd() ? nullptr : It.value().get();
}

void TFilter::RemoveAt(size_t Index) {
    // Freeing an account waits for a background sort that reads the accounts.
    std::unique_lock<std::recursive_mutex> Guard(StructureLock, std::defer_lock);
    // Only an owned account is freed here, so just this case needs the lock; dropping a mere
    // reference does not wait.
    if (FTraders[Index].Own) {
        Guard.lock();
    }
    // The entry leaves the list and the index before the account is freed, so a lookup during the
    // destruction cannot return it. Release has to come before the freeing because it reaches into
    // the account's lists.
    TEntry Gone = std::move(FTraders[Index]);
    FTraders.erase(FTraders.begin() + std::ptrdiff_t(Index));
    const int ID = Gone.Key.toInt();
    FByID.remove(ID);
    // Another entry under the same ID (an account added twice by ID) takes over the index.
    for (const TEntry& E : FTraders) {
        if (TTrader* T = E.Get(); T && T->ID() == ID) {
            FByID.insert(ID, TLink<TTrader>(T));
            break;
        }
    }
    if (TTrader* T = Gone.Get()) {
        Release(T);
    }
    Gone.Own.reset();
}

void TFilter::Delete(int ID) {
    const QString Key = QString::number(ID);
    for (size_t I = 0; I < FTraders.size(); ++I) {
        if (FTraders[I].Key == Key) {
            // An owned account is about to be freed, so the sub-filters that refer to it let go
            // first. An entry that is only a reference leaves the sub-filters alone.
            if (FTraders[I].Own) {
                if (FClientTrade) {
                    FClientTrade->Delete(ID);
                }
                if (FOnlineClients) {
                    FOnlineClients->Delete(ID);
                }
            }
            RemoveAt(I);
            return;
        }
    }
}

void TFilter::FreeAllFromLast() {
    std::lock_guard<std::recursive_mutex> Guard(StructureLock); // see RemoveAt
    // Lookups by ID find nothing from here on, even while the accounts are being freed one by one
    // from the end.
    FByID.clear();
    for (size_t I = FTraders.size(); I-- > 0;) {
        if (TTrader* T = FTraders[I].Get()) {
            Release(T);
        }
        FTraders[I].Own.reset();
    }
    FTraders.clear();
}

void TFilter::Clear() {
    FreeAllFromLast();
}

// Returns null for an index out of range and also for a referenced account that its owner has
// freed meanwhile, so callers test the result even when the index is valid.
TTrader* TFilter::GetTrader(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return nullptr;
    }
    return FTraders[size_t(Index)].Get();
}

bool TFilter::GetHasPosition(const QString& SymbolName) const {
    for (const TEntry& E : FTraders) {
        if (const TTrader* T = E.Get(); T && T->GetHasPosition(SymbolName)) {
            return true;
        }
    }
    return false;
}

void TFilter::Sort() {
    if (FTraders.empty()) {
        return;
    }
    std::vector<std::pair<QString, size_t>> Keys;
    Keys.reserve(FTraders.size());
    for (size_t I = 0; I < FTraders.size(); ++I) {
        // Keys are built once instead of in each comparison. They are compared as text, so 10
        // comes before 9. The ID index needs no update because it links to accounts and not to
        // positions in the list.
        Keys.emplace_back(FTraders[I].Key.toUpper(), I);
    }
    std::stable_sort(Keys.begin(), Keys.end(), [](const auto& A, const auto& B) {
        return QString::localeAwareCompare(A.first, B.first) < 0;
    });
    std::vector<TEntry> Sorted;
    Sorted.reserve(FTraders.size());
    for (const auto& K : Keys) {
        Sorted.push_back(std::move(FTraders[K.second]));
    }
    FTraders.swap(Sorted);
}

void TFilter::ClearAllPendingOrders() {
    for (const TEntry& E : FTraders) {
        if (TTrader* T = E.Get()) {
            T->PendingOrders->Clear();
        }
    }
}

// Sums the position margins of the accounts, without option investments. An account whose margin
// throws is left out and the rest still count. ProfitByPosition works the same way.
double TFilter::Pladge() const {
    double Sum = 0;
    for (const TEntry& E : FTraders) {
        try {
            if (const TTrader* T = E.Get()) {
                Sum += T->Positions->Margin();
            }
        } catch (const std::exception&) {
        }
    }
    return Sum;
}

double TFilter::ProfitByPosition() const {
    double Sum = 0;
    for (const TEntry& E : FTraders) {
        try {
            if (const TTrader* T = E.Get()) {
                Sum += T->Positions->Profit();
            }
        } catch (const std::exception&) {
        }
    }
    return Sum;
}

// The argument is ignored: the main filter always owns its accounts, even though TFilters passes
// false.
TMainFilter::TMainFilter(bool) : TFilter(true) {
    FCaption = QStringLiteral("All");
}

TMainFilter::~TMainFilter() {
    // The sub-filters go first so that nothing refers to an account while it is freed.
    if (FClientTrade) {
        FClientTrade->Clear();
    }
    if (FOnlineClients) {
        FOnlineClients->Clear();
    }
    // Done here and not left to the base destructor, because by then the position and order
    // indexes that Release detaches from would already be destroyed.
    FreeAllFromLast();
}

void TMainFilter::Clear() {
    if (FClientTrade) {
        FClientTrade->Clear();
    }
    if (FOnlineClients) {
        FOnlineClients->Clear();
    }
    FreeAllFromLast();
}

// Ties the account's lists to the shared indexes, which PositionByID and OrderByID ask instead of
// walking through the accounts. Release undoes this before an account leaves the filter.
void TMainFilter::Adopt(TTrader* Trader) {
    Trader->Positions->AttachIndex(&FPositionIndex);
    Trader->PendingOrders->AttachIndex(&FOrderIndex);
}

void TMainFilter::Release(TTrader* Trader) {
    Trader->Positions->AttachIndex(nullptr);
    Trader->PendingOrders->AttachIndex(nullptr);
}

template <class T> T* TMainFilter::FirstInFilterOrder(std::vector<T*> Candidates, int ID) const {
    // Keeps only candidates whose own ID is the one asked for. With one left, the accounts need
    // not be walked at all.
    std::erase_if(Candidates, [ID](const T* O) { return O->ID() != ID; });
    if (Candidates.size() <= 1) {
        return Candidates.empty() ? nullptr : Candidates.front();
    }
    // The same ID in several accounts: the first account in filter order wins.
    for (const TEntry& E : FTraders) {
        if (const TTrader* Trader = E.Get()) {
            for (T* O : Candidates) {
                if constexpr (std::is_same_v<T, TPosition>) {
                    // Compares addresses: the account's own lookup must yield this very object,
                    // since other accounts may have a different object with the same ID.
                    if (Trader->Positions->ByID(ID) == O) {
                        return O;
                    }
                } else {
                    if (Trader->PendingOrders->ByID(ID) == O) {
                        return O;
                    }
                }
            }
        }
    }
    // Reached when no account's own lookup yields one of the candidates; the first of them is then
    // the answer.
    return Candidates.front();
}

TPosition* TMainFilter::PositionByID(int ID) const {
    return FirstInFilterOrder(FPositionIndex.Candidates(ID), ID);
}

TPendingOrder* TMainFilter::OrderByID(int ID) const {
    return FirstInFilterOrder(FOrderIndex.Candidates(ID), ID);
}

TFilters::TFilters() {
    // The main filter is added first and so has index 0. Clear and DeleteTrader rely on this, so
    // nothing may be inserted before it.
    AddToObjectList(QStringLiteral("MainFilter"), new TMainFilter(false));
}

TFilters::~TFilters() {
    while (Count() > 0) {
        // Deletes from the end, so that the main filter, which owns the accounts, goes after the
        // filters that refer to them.
        DeleteFromObjectList(Count() - 1);
    }
}

TFilter* TFilters::GetFilterByCaption(const QString& Caption) const {
    for (const auto& E : FItems) {
        if (E.Obj->Caption() == Caption) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

void TFilters::Clear() {
    // Held over the whole clearing, so another user of the lock never sees the extra filters gone
    // but the accounts still there. The main filter itself is emptied and not removed.
    std::lock_guard<std::recursive_mutex> Guard(StructureLock);
    while (Count() > 1) {
        DeleteFromObjectList(1);
    }
    if (TFilter* Main = At(0)) {
        Main->Clear();
    }
}

void TFilters::DeleteTrader(int ID) {
    // Filters after the first drop their references before the main filter at index 0 frees the
    // account.
    for (int I = Count() - 1; I >= 1; --I) {
        TFilter* F = At(I);
        if (F->ClientTrade()) {
            F->ClientTrade()->Delete(ID);
        }
        if (F->OnlineClients()) {
            F->OnlineClients()->Delete(ID);
        }
        F->Delete(ID);
    }
    if (TFilter* Main = At(0)) {
        Main->Delete(ID);
    }
}

// ---------------------------------------------------------------------------------------------
// Deals, executed orders, deposits

QString TOperationParameters::FormatPrice(double Price) const {
    const TSymbol* S = Symbol.get();
    // Without a linked symbol the digit count is unknown, so the general form shows the price as
    // it is stored.
    return S ? FormatFixed(Price, S->Digits()) : FormatGeneral(Price);
}

QString TOperationParameters::FormattedTP() const {
    // A level of practically 0 means "not set" and gives an empty text, whereas TSimpleOrder
    // prints such a level as a zero price.
    return std::fabs(TakeProfit) <= 1e-12 ? QString() : FormatPrice(TakeProfit);
}

QString TOperationParameters::FormattedSL() const {
    return std::fabs(StopLoss) <= 1e-12 ? QString() : FormatPrice(StopLoss);
}

double TDeal::Pips() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    // Only the exact text "Sell" counts as a sell; anything else is treated as a buy. A buy from
    // 1.1000 to 1.1050 with 4 digits gives 50. The result is rounded to whole points, unlike
    // TPosition::Pips.
    if (OperationType == QLatin1String("Sell")) {
        return RoundHalfEven(S->Precision() * (OpenPrice - ClosePrice));
    }
    return RoundHalfEven(S->Precision() * (ClosePrice - OpenPrice));
}

// Prefers the living account and falls back to the name stored with the deal if the account or its
// group is missing. FIO does the same with ClientFIO.
QString TDeal::Group() const {
    const TTrader* T = Client.get();
    const TGroup* G = T ? T->Group.get() : nullptr;
    return G ? G->Name : GroupName;
}

QString TDeal::FIO() const {
    const TTrader* T = Client.get();
    return T ? T->FIO() : ClientFIO;
}

QString TDeal::FormattedOpeningType() const {
    // Expects a kind and a second part with one blank between, such as "100 555", which gives the
    // buy limit caption directly followed by 555. An empty text, another number of parts or a kind
    // outside 100 to 103 counts as opened at market.
    const QStringList Parts = OpeningOrder.split(QLatin1Char(' '));
    if (Parts.size() == 2) {
        bool Ok = false;
        const int Kind = Parts.at(0).toInt(&Ok);
        if (Ok && Kind >= 100 && Kind <= 103) {
            return KindCaption(uint8_t(Kind)) + Parts.at(1);
        }
    }
    return cCSFMarket;
}

double TExecutedOrder::Pips() const {
    // The plain price difference in the favourable direction of the order, not multiplied by the
    // symbol's precision as TDeal::Pips does. Kinds other than these four give 0.
    switch (OrderKind) {
    case 100:
    case 102:
        return ClosePrice - OpenPrice;
    case 101:
    case 103:
        return OpenPrice - ClosePrice;
    default:
        return 0;
    }
}

QString TExecutedOrder::FormattedOrderKind(bool IsUseLanguage) const {
    if (OrderKind < 100 || OrderKind > 103) {
        return QString();
    }
    return IsUseLanguage ? KindCaption(OrderKind) : FixedKindText(OrderKind);
}

QString TDeposit::Comment() const {
    // With status 4 the stored comment is shown as a number behind a caption; otherwise it is
    // returned as it is.
    if (Status == 4) {
        return cQRFWithdrawFundsByDeal + QStringLiteral(" #") + FComment;
    }
    return FComment;
}

void TDeals::SortByDate() {
    // Oldest first; deals closed at the same moment keep their order. The two comparison functions
    // below sort the other way, newest first.
    StableSortBy([](const TDeal& A, const TDeal& B) { return A.CloseDate < B.CloseDate; });
}

// A newer date comes first; equal dates fall back to the ascending ID, so the order does not
// depend on how the input was arranged. Neither pointer may be null.
int CompareDepositsByDate(const TDeposit* Left, const TDeposit* Right) {
    if (Left->OperationDate > Right->OperationDate) {
        return -1;
    }
    if (Left->OperationDate < Right->OperationDate) {
        return 1;
    }
    return Left->DepositID < Right->DepositID ? -1 : (Left->DepositID > Right->DepositID ? 1 : 0);
}

int CompareExecutedOrdersByDate(const TExecutedOrder* Left, const TExecutedOrder* Right) {
    if (Left->CloseDate > Right->CloseDate) {
        return -1;
    }
    if (Left->CloseDate < Right->CloseDate) {
        return 1;
    }
    return Left->ID < Right->ID ? -1 : (Left->ID > Right->ID ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// The container

TData::TData()
    : FTools(std::make_unique<TSymbols>()), FFilters(std::make_unique<TFilters>()),
      FGroup(std::make_unique<TGroups>()), FBrokers(std::make_unique<TBrokers>()),
      FHedgeTools(std::make_unique<THedgeTools>()), FDeals(std::make_unique<TDeals>()) {}

TData::~TData() {
    // Released in a written order, then the arrays of plain pointers, which no member destructor
    // would free. DeleteAllNotOptionsOperations covers Deposits and ExecutedOrders, so the lines
    // after it need to name only the other three.
    FTools.reset();
    FFilters.reset();
    FGroup.reset();
    FBrokers.reset();
    FHedgeTools.reset();
    FDeals.reset();
    JournalFilesInfo.clear();
    ReportsAccountsID.clear();
    DeleteAllNotOptionsOperations();
    TArrayActions::Init(RiskDeskDeals);
    TArrayActions::Init(AlgoExecutedOrders);
    TArrayActions::Init(AlgoDeals);
}

TPosition* TData::PositionByID(int ID) const {
    return MainFilter()->PositionByID(ID);
}

TPendingOrder* TData::OrderByID(int ID) const {
    return MainFilter()->OrderByID(ID);
}

TDeal* TData::RiskDeskDealByID(int ID) const {
    for (TDeal* D : RiskDeskDeals) {
        if (D && D->ID == ID) {
            return D;
        }
    }
    return nullptr;
}

TDeposit* TData::DepositByID(int ID) const {
    for (TDeposit* D : Deposits) {
        if (D && D->DepositID == ID) {
            return D;
        }
    }
    return nullptr;
}

TOptionDeal TData::OptionDealByID(int ID) const {
    for (const TOptionDeal& D : OptionDeals) {
        if (D.ID == ID) {
            return D;
        }
    }
    // Deals are returned by value, so there is no null to signal a miss; an ID of -1 does that.
    TOptionDeal None;
    None.ID = -1;
    return None;
}

// Reports a bad index with false and leaves the output as it was, so callers must not read it
// then. The methods below follow the same rule.
bool TData::TryToGetDeal(int Index, TDeal*& Deal) const {
    if (Index < 0 || Index >= FDeals->Count()) {
        return false;
    }
    Deal = FDeals->Pattern(Index);
    return true;
}

bool TData::TryToGetRiskDeskDeal(int Index, TDeal*& Deal) const {
    if (Index < 0 || Index >= int(RiskDeskDeals.size())) {
        return false;
    }
    // May hand out null with a result of true, because this array can hold empty places;
    // RiskDeskDealByID allows for them too.
    Deal = RiskDeskDeals[size_t(Index)];
    return true;
}

bool TData::TryToGetDeposit(int Index, TDeposit*& Deposit) const {
    if (Index < 0 || Index >= int(Deposits.size())) {
        return false;
    }
    Deposit = Deposits[size_t(Index)];
    return true;
}

bool TData::TryToGetOptionDeals(int Index, TOptionDeal& OptionDeal) const {
    if (Index < 0 || Index >= int(OptionDeals.size())) {
        return false;
    }
    OptionDeal = OptionDeals[size_t(Index)];
    return true;
}

bool TData::TryToGetRiskDeskOptionDeals(int Index, TOptionDeal& OptionDeal) const {
    if (Index < 0 || Index >= int(RiskDeskOptionDeals.size())) {
        return false;
    }
    OptionDeal = RiskDeskOptionDeals[size_t(Index)];
    return true;
}

void TData::DeleteDealsByTrader(int TraderID) {
    // The IDs are collected before anything is deleted, because a deletion during the walk would
    // shift the following deals and skip some.
    std::vector<int> IDs;
    for (int I = 0; I < FDeals->Count(); ++I) {
        if (FDeals->Pattern(I)->TraderID == TraderID) {
            IDs.push_back(FDeals->Pattern(I)->ID);
        }
    }
    for (int ID : IDs) {
        FDeals->DeleteFromObjectListByID(QString::number(ID));
    }
}

namespace {
template <class T> void DeleteObjectsByTrader(std::vector<T*>& Items, int TraderID) {
    int I = 0;
    while (I < int(Items.size())) {
        if (Items[size_t(I)] && Items[size_t(I)]->TraderID == TraderID) {
            TArrayActions::Delete(I, Items, true);
        } else {
            ++I;
        }
    }
}

void DeleteRecordsByTrader(std::vector<TOptionDeal>& Items, int TraderID) {
    int I = 0;
    while (I < int(Items.size())) {
        if (Items[size_t(I)].TraderID == TraderID) {
            TArrayActions::Delete(I, Items);
        } else {
            ++I;
        }
    }
}
} // namespace

void TData::DeleteRiskDeskDealsByTrader(int TraderID) {
    DeleteObjectsByTrader(RiskDeskDeals, TraderID);
}

void TData::DeleteAlgoDealsByTrader(int TraderID) {
    DeleteObjectsByTrader(AlgoDeals, TraderID);
}

void TData::DeleteDepositsByTrader(int TraderID) {
    DeleteObjectsByTrader(Deposits, TraderID);
}

void TData::DeleteExecutedOrdersByTrader(int TraderID) {
    DeleteObjectsByTrader(ExecutedOrders, TraderID);
}

void TData::DeleteAlgoExecutedOrdersByTrader(int TraderID) {
    DeleteObjectsByTrader(AlgoExecutedOrders, TraderID);
}

void TData::DeleteOptionDealsByTrader(int TraderID) {
    DeleteRecordsByTrader(OptionDeals, TraderID);
}

void TData::DeleteRiskDeskOptionDealsByTrader(int TraderID) {
    DeleteRecordsByTrader(RiskDeskOptionDeals, TraderID);
}

// Covers deposits and executed orders; the closed deals in FDeals and RiskDeskDeals are not
// touched. The variant below also empties RiskDeskDeals.
void TData::DeleteAllNotOptionsOperations() {
    TArrayActions::Init(Deposits);
    TArrayActions::Init(ExecutedOrders);
}

void TData::DeleteAllNotOptionsRiskDeskOperations() {
    TArrayActions::Init(RiskDeskDeals);
    TArrayActions::Init(Deposits);
    TArrayActions::Init(ExecutedOrders);
}

void TData::DeleteAllOptionsOperations() {
    OptionDeals.clear();
    RiskDeskOptionDeals.clear();
}

// Looks up each symbol link again by name in the current symbol list. It has to run after the
// symbols were replaced, and after the deals and accounts it walks have been loaded. Resolve gives
// null for an unknown name, which the model's methods test for.
void TData::RelinkSymbols() {
    auto Resolve = [this](const QString& Name) { return FTools->GetSymbolByName(Name); };
    for (int I = 0; I < FTools->Count(); ++I) {
        TSymbol* S = FTools->At(I);
        S->QuoteSymbol.Relink(Resolve);
        S->MarginSymbol.Relink(Resolve);
    }
    for (int I = 0; I < FGroup->Count(); ++I) {
        FGroup->At(I)->DepositSymbol.Relink(Resolve);
    }
    const TMainFilter* Main = MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        TTrader* T = Main->GetTrader(I);
        if (!T) {
            continue;
        }
        T->ToolOfDeposit.Relink(Resolve);
        T->Positions->ForEach([&](TPosition* P) { P->Symbol.Relink(Resolve); });
        T->PendingOrders->ForEach([&](TPendingOrder* P) { P->Symbol.Relink(Resolve); });
        T->HedgePositions->ForEach([&](TCoveragePosition* P) { P->Symbol.Relink(Resolve); });
        T->CanceledPendingOrders->ForEach([&](TPosition* P) { P->Symbol.Relink(Resolve); });
    }
    auto RelinkOperation = [&](TOperationParameters* O) {
        if (!O) {
            return;
        }
        // An operation that was linked before carries a key and is linked again by it. One that
        // was never linked is resolved through the symbol name stored with it; without a name it
        // stays as it is.
        if (O->Symbol.HasKey()) {
            O->Symbol.Relink(Resolve);
        } else if (!O->SymbolName.isEmpty()) {
            O->Symbol = Resolve(O->SymbolName);
        }
    };
    FDeals->ForEach(RelinkOperation);
    for (TDeal* D : RiskDeskDeals) {
        RelinkOperation(D);
    }
    for (TDeal* D : AlgoDeals) {
        RelinkOperation(D);
    }
    for (TExecutedOrder* O : ExecutedOrders) {
        RelinkOperation(O);
    }
    for (TExecutedOrder* O : AlgoExecutedOrders) {
        RelinkOperation(O);
    }
}

void TData::RelinkGroups() {
    const TMainFilter* Main = MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        if (TTrader* T = Main->GetTrader(I)) {
            // Links accounts to groups by the stored group ID. RelinkSymbols does not do this, so
            // both are needed when symbols and groups change.
            T->Group = FGroup->GetByID(T->GroupID);
        }
    }
    auto Resolve = [this](const QString& Name) { return FTools->GetSymbolByName(Name); };
    // Group objects may be new as well, so their deposit symbols are resolved again here;
    // TPosition::Profit depends on them.
    for (int I = 0; I < FGroup->Count(); ++I) {
        FGroup->At(I)->DepositSymbol.Relink(Resolve);
    }
}

void TData::RelinkClients() {
    const TMainFilter* Main = MainFilter();
    auto Link = [Main](TOperationParameters* O) {
        if (O) {
            // An operation whose account is not in the main filter gets an empty link, and TDeal
            // then shows the stored group and client names.
            O->Client = Main->GetTraderByID(O->TraderID);
        }
    };
    FDeals->ForEach(Link);
    for (TDeal* D : RiskDeskDeals) {
        Link(D);
    }
    for (TDeal* D : AlgoDeals) {
        Link(D);
    }
    for (TExecutedOrder* O : ExecutedOrders) {
        Link(O);
    }
    for (TExecutedOrder* O : AlgoExecutedOrders) {
        Link(O);
    }
}

} // namespace Structure

// ---------------------------------------------------------------------------------------------
// Values by name
//
// The grids sort arrays of accounts, orders and deals by the name of a field or property (and one
// inner member of a record or object field). Integers come back as int, floating values and dates as
// double, texts as QString, Booleans and other enumerations as bool (an enumeration is False for its
// first value only); an object or record without an inner name, a plain field with one, an unknown
// name or a missing inner object give an invalid value. A property ignores an inner name.

namespace Structure {
namespace {

// Maps upper-case names to small read functions for one type. Get takes the name apart, picks the
// function and calls it. The tables are plain data, so a new member becomes readable by adding one
// entry to the right hash.
template <class T> struct TFieldTable {
    using TValue = QVariant (*)(const T&);
    using TNested = QVariant (*)(const T&, const QString&);
    QHash<QString, TValue> Values;  // plain fields
    QHash<QString, TNested> Nested; // fields holding a record or an object
    QHash<QString, TValue> Properties;

    QVariant Get(const T& Object, const QString& Name, const QString& InnerName) const {
        QString Outer = Name;
        QString Inner = InnerName;
        // A dotted name is split only if no inner name was passed. Just the first dot counts:
        // "Client.Group.Name" on an order reads Client with "Group.Name", and the account's own
        // table splits that once more. A dot in first place does not split.
        if (Inner.isEmpty()) {
            const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
            if (Dot > 0) {
                Outer = Name.left(Dot);
                Inner = Name.mid(Dot + 1);
            }
        }
        const QString Key = Outer.toUpper();
        // Fields before properties; only a field that holds a record or an object reads an inner
        // member, a property ignores the inner name.
        if (auto It = Nested.constFind(Key); It != Nested.constEnd()) {
            // Asking for a whole record or object yields an invalid value. The inner read goes to
            // the table of the inner type, which catches exceptions by itself.
            return Inner.isEmpty() ? QVariant() : It.value()(Object, Inner);
        }
        TValue Read = nullptr;
        if (auto It = Values.constFind(Key); It != Values.constEnd()) {
            if (!Inner.isEmpty()) {
                return QVariant();
            }
            Read = It.value();
        } else if (auto P = Properties.constFind(Key); P != Properties.constEnd()) {
            Read = P.value();
        }
        if (!Read) {
            return QVariant();
        }
        // Some properties calculate when read and can throw, so a failed one must not break off a
        // sort over many rows.
        try {
            return Read(Object);
        } catch (const std::exception&) {
            return QVariant();
        }
    }
};

QVariant I(int V) {
    return QVariant(V);
}
QVariant D(double V) {
    return QVariant(V);
}
QVariant S(const QString& V) {
    return QVariant(V);
}
QVariant B(bool V) {
    return QVariant(V);
}
template <class E> QVariant En(E V) {
    return QVariant(int(V) != 0);
}

// Makes one table entry: the name in upper case, as Get looks it up, and a function reading Expr
// from the object O. The lambda captures nothing, otherwise it would not convert to the plain
// function pointer in the table, so Expr may use O but no local variables.
#define KELM_V(Type, Name, Expr)                                                                             \
    {                                                                                                        \
        QStringLiteral(#Name).toUpper(), [](const Type& O) -> QVariant { return Expr; }                      \
    }
// The same for fields that hold a record or an object; Expr also receives Inner, the rest of the
// name, and has to deal with a missing object.
#define KELM_N(Type, Name, Expr)                                                                             \
    {                                                                                                        \
        QStringLiteral(#Name).toUpper(),                                                                     \
            [](const Type& O, const QString& Inner) -> QVariant { return Expr; }                             \
    }

const TFieldTable<TAccountSums>& AccountSumsTable() {
    // Built on the first call and kept; the language makes this first construction safe across
    // threads. The other tables are made the same way.
    static const TFieldTable<TAccountSums> T{
        {KELM_V(TAccountSums, SumInput, D(O.SumInput)), KELM_V(TAccountSums, SumOutput, D(O.SumOutput)),
         KELM_V(TAccountSums, SumInputBonus, D(O.SumInputBonus)),
         KELM_V(TAccountSums, SumOutputBonus, D(O.SumOutputBonus)),
         KELM_V(TAccountSums, SumHistory, D(O.SumHistory)),
         KELM_V(TAccountSums, SumHedgeHistory, D(O.SumHedgeHistory)),
         KELM_V(TAccountSums, SumOptionPositions, D(O.SumOptionPositions)),
         KELM_V(TAccountSums, SumOptionDeals, D(O.SumOptionDeals)),
         KELM_V(TAccountSums, SumSpendBonus, D(O.SumSpendBonus))},
        {},
        {}};
    return T;
}

const TFieldTable<TReportSums>& ReportSumsTable() {
    static const TFieldTable<TReportSums> T{{KELM_V(TReportSums, SumInput, D(O.SumInput)),
                                             KELM_V(TReportSums, SumOutput, D(O.SumOutput)),
                                             KELM_V(TReportSums, SumInputBonus, D(O.SumInputBonus)),
                                             KELM_V(TReportSums, SumOutputBonus, D(O.SumOutputBonus)),
                                             KELM_V(TReportSums, SumSpendBonus, D(O.SumSpendBonus)),
                                             KELM_V(TReportSums, SumHistory, D(O.SumHistory)),
                                             KELM_V(TReportSums, SumDealsVolume, D(O.SumDealsVolume)),
                                             KELM_V(TReportSums, OrderID, I(O.OrderID))},
                                            {},
                                            {}};
    return T;
}

const TFieldTable<TSymbol>& SymbolTable() {
    static const TFieldTable<TSymbol> T{
        {KELM_V(TSymbol, Use, B(O.Use)),
         KELM_V(TSymbol, QuoteSymbolName, S(O.QuoteSymbolName)),
         KELM_V(TSymbol, QuoteSymbolLocation, I(O.QuoteSymbolLocation)),
         KELM_V(TSymbol, QuoteSymbolCurrency, S(O.QuoteSymbolCurrency)),
         KELM_V(TSymbol, Description, S(O.Description)),
         KELM_V(TSymbol, SpreadBid, I(O.SpreadBid)),
         KELM_V(TSymbol, SpreadAsk, I(O.SpreadAsk)),
         KELM_V(TSymbol, SpreadType, I(O.SpreadType)),
         KELM_V(TSymbol, SwapLong, D(O.SwapLong)),
         KELM_V(TSymbol, SwapShort, D(O.SwapShort)),
         KELM_V(TSymbol, Delay, I(O.Delay)),
         KELM_V(TSymbol, StopLevel, I(O.StopLevel)),
         KELM_V(TSymbol, GapLevel, I(O.GapLevel)),
         KELM_V(TSymbol, CalculationTypeID, En(O.CalculationTypeID)),
         KELM_V(TSymbol, MarginSymbolLocation, I(O.MarginSymbolLocation)),
         KELM_V(TSymbol, MarginSymbolName, S(O.MarginSymbolName)),
         KELM_V(TSymbol, MarginCurrency, S(O.MarginCurrency)),
         KELM_V(TSymbol, Percentage, D(O.Percentage)),
         KELM_V(TSymbol, CoverageMarginStrategy, En(O.CoverageMarginStrategy)),
         KELM_V(TSymbol, TradeForbidden, B(O.TradeForbidden)),
         KELM_V(TSymbol, Commission, D(O.Commission)),
         KELM_V(TSymbol, PriceStep, D(O.PriceStep)),
         KELM_V(TSymbol, SymbolCode, S(O.SymbolCode)),
         KELM_V(TSymbol, SymbolGroupID, I(O.SymbolGroupID)),
         KELM_V(TSymbol, LastPrice, D(O.LastPrice)),
         KELM_V(TSymbol, MaxPrice, D(O.MaxPrice)),
         KELM_V(TSymbol, MinPrice, D(O.MinPrice)),
         KELM_V(TSymbol, OpenPrice, D(O.OpenPrice)),
         KELM_V(TSymbol, PreviousClosePrice, D(O.PreviousClosePrice)),
         KELM_V(TSymbol, PrototypeServerID, I(O.PrototypeServerID)),
         KELM_V(TSymbol, NeedToRefreshGrids, B(O.NeedToRefreshGrids)),
         KELM_V(TSymbol, QuotesFeed, S(O.QuotesFeed)),
         KELM_V(TSymbol, Asset, S(O.Asset)),
         KELM_V(TSymbol, MinimumLot, En(O.MinimumLot))},
        {},
        // Properties: an inner name is ignored.
        {KELM_V(TSymbol, Ask, D(O.Ask())), KELM_V(TSymbol, Bid, D(O.Bid())),
         KELM_V(TSymbol, CalculationType, S(O.CalculationType())),
         KELM_V(TSymbol, Precision, I(O.Precision())),
         KELM_V(TSymbol, FormattedPrecision, D(O.FormattedPrecision())),
         KELM_V(TSymbol, Change, B(O.Change())), KELM_V(TSymbol, SymbolName, S(O.SymbolName())),
         KELM_V(TSymbol, Time, D(O.Time())), KELM_V(TSymbol, Spread, I(O.Spread())),
         KELM_V(TSymbol, Digits, I(O.Digits())), KELM_V(TSymbol, ContractSize, I(O.ContractSize())),
         KELM_V(TSymbol, FormattedLastTradeQuote, S(O.FormattedLastTradeQuote())),
         KELM_V(TSymbol, DayPercentage, D(O.DayPercentage()))}};
    return T;
}

const TFieldTable<TGroup>& GroupTable() {
    static const TFieldTable<TGroup> T{
        {KELM_V(TGroup, ID, I(O.ID)),
         KELM_V(TGroup, Name, S(O.Name)),
         KELM_V(TGroup, Description, S(O.Description)),
         KELM_V(TGroup, DepositCurrency, S(O.DepositCurrency)),
         KELM_V(TGroup, PositionStep, En(O.PositionStep)),
         KELM_V(TGroup, GroupIsDemo, B(O.GroupIsDemo)),
         KELM_V(TGroup, RegistryDate, D(O.RegistryDate)),
         KELM_V(TGroup, SumInput, D(O.SumInput)),
         KELM_V(TGroup, SumOutput, D(O.SumOutput)),
         KELM_V(TGroup, InOut, D(O.InOut)),
         KELM_V(TGroup, SumInputBonus, D(O.SumInputBonus)),
         KELM_V(TGroup, SumOutputBonus, D(O.SumOutputBonus)),
         KELM_V(TGroup, SumSpendBonus, D(O.SumSpendBonus)),
         KELM_V(TGroup, SumHistory, D(O.SumHistory)),
         KELM_V(TGroup, SumHedgeHistory, D(O.SumHedgeHistory)),
         KELM_V(TGroup, SumBalanceStar, D(O.SumBalanceStar)),
         KELM_V(TGroup, DepositLocation, I(O.DepositLocation)),
         KELM_V(TGroup, MaxOptionSumm, I(O.MaxOptionSumm)),
         KELM_V(TGroup, MinOptionSumm, I(O.MinOptionSumm)),
         KELM_V(TGroup, OptionSummLevel1, I(O.OptionSummLevel1)),
         KELM_V(TGroup, OptionSummLevel2, I(O.OptionSummLevel2)),
         KELM_V(TGroup, OptionSummLevel3, I(O.OptionSummLevel3)),
         KELM_V(TGroup, GroupIsTrust, B(O.GroupIsTrust)),
         KELM_V(TGroup, OptionEqualityPrices, B(O.OptionEqualityPrices)),
         KELM_V(TGroup, TradeWithRobots, B(O.TradeWithRobots)),
         KELM_V(TGroup, TradingInMoney, B(O.TradingInMoney)),
         KELM_V(TGroup, Deleted, B(O.Deleted)),
         KELM_V(TGroup, DelDate, D(O.DelDate))},
        {KELM_N(TGroup, DepositSymbol,
                O.DepositSymbol.get() ? O.DepositSymbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TGroup, MainCharactersDescription, S(O.MainCharactersDescription()))}};
    return T;
}

const TFieldTable<TPositions>& PositionsTable() {
    // The properties here recalculate from the position list on each read, so sorting by one of
    // them runs through each account's positions once per read.
    static const TFieldTable<TPositions> T{
        {KELM_V(TPositions, CurrentBalance, D(O.CurrentBalance)), KELM_V(TPositions, Locked, D(O.Locked))},
        {},
        // Properties: an inner name is ignored.
        {KELM_V(TPositions, Count, I(O.Count())), KELM_V(TPositions, Profit, D(O.Profit())),
         KELM_V(TPositions, Pips, D(O.Pips())), KELM_V(TPositions, Margin, D(O.Margin())),
         KELM_V(TPositions, Equity, D(O.Equity())), KELM_V(TPositions, FreeEquity, D(O.FreeEquity())),
         KELM_V(TPositions, levelEquity, D(O.levelEquity())),
         KELM_V(TPositions, GetLevelEquity, D(O.GetLevelEquity())),
         KELM_V(TPositions, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TPositions, FormattedPips, S(O.FormattedPips())),
         KELM_V(TPositions, FormattedEquity, S(O.FormattedEquity())),
         KELM_V(TPositions, FormattedfreeEquity, S(O.FormattedfreeEquity())),
         KELM_V(TPositions, FormattedlevelEquity, S(O.FormattedlevelEquity())),
         KELM_V(TPositions, FormattedPladge, S(O.FormattedPladge()))}};
    return T;
}

const TFieldTable<TTrader>& TraderTable() {
    // FID and ID read the same value, but FID is a field and gives an invalid value with an inner
    // name, while the property ID ignores it. The two sums records have no lookup method of their
    // own and go through their tables directly.
    static const TFieldTable<TTrader> T{
        {// Fields (those of TSimpleTrader included).
         KELM_V(TTrader, Password, S(O.Password)),
         KELM_V(TTrader, Surname, S(O.Surname)),
         KELM_V(TTrader, FID, I(O.ID())),
         KELM_V(TTrader, FOnlineStatus, B(O.OnlineStatus())),
         KELM_V(TTrader, Name, S(O.Name)),
         KELM_V(TTrader, Patronymic, S(O.Patronymic)),
         KELM_V(TTrader, Address, S(O.Address)),
         KELM_V(TTrader, Index, S(O.Index)),
         KELM_V(TTrader, Email, S(O.Email)),
         KELM_V(TTrader, Country, S(O.Country)),
         KELM_V(TTrader, Region, S(O.Region)),
         KELM_V(TTrader, City, S(O.City)),
         KELM_V(TTrader, IP, S(O.IP)),
         KELM_V(TTrader, Leverage, I(O.Leverage)),
         KELM_V(TTrader, TradePermission, B(O.TradePermission)),
         KELM_V(TTrader, Delay, I(O.Delay)),
         KELM_V(TTrader, RegistrationDate, D(O.RegistrationDate)),
         KELM_V(TTrader, RegistrationIP, S(O.RegistrationIP)),
         KELM_V(TTrader, StopOut, I(O.StopOut)),
         KELM_V(TTrader, MinDeposit, I(O.MinDeposit)),
         KELM_V(TTrader, PercentOnFreeDeposit, I(O.PercentOnFreeDeposit)),
         KELM_V(TTrader, OrderLevel, I(O.OrderLevel)),
         KELM_V(TTrader, Comment, S(O.Comment)),
         KELM_V(TTrader, PriceStrategyID, I(O.PriceStrategyID)),
         KELM_V(TTrader, HedgeStrategyID, I(O.HedgeStrategyID)),
         KELM_V(TTrader, SpendBonuses, B(O.SpendBonuses)),
         KELM_V(TTrader, ShowBonuses, B(O.ShowBonuses)),
         KELM_V(TTrader, ClientCode, S(O.ClientCode)),
         KELM_V(TTrader, AuthorizationDate, D(O.AuthorizationDate)),
         KELM_V(TTrader, IsLoggedInByInvestorPassword, B(O.IsLoggedInByInvestorPassword)),
         KELM_V(TTrader, InvestorPassword, S(O.InvestorPassword)),
         KELM_V(TTrader, IsLoggedInFundAccount, B(O.IsLoggedInFundAccount)),
         KELM_V(TTrader, IsOptionDealDeleted, B(O.IsOptionDealDeleted)),
         KELM_V(TTrader, LogoutDate, D(O.LogoutDate)),
         KELM_V(TTrader, GroupID, I(O.GroupID)),
         KELM_V(TTrader, DelDate, D(O.DelDate)),
         KELM_V(TTrader, TradeWithRobots, I(O.TradeWithRobots)),
         KELM_V(TTrader, AllowAuthorizationMobileApp, En(O.AllowAuthorizationMobileApp))},
        {KELM_N(TTrader, CurrentSums, AccountSumsTable().Get(O.CurrentSums, Inner, QString())),
         KELM_N(TTrader, ReportSums, ReportSumsTable().Get(O.ReportSums, Inner, QString())),
         KELM_N(TTrader, Group, O.Group.get() ? O.Group->GetFieldValue(Inner) : QVariant()),
         KELM_N(TTrader, Positions, O.Positions ? O.Positions->GetFieldValue(Inner) : QVariant()),
         KELM_N(TTrader, ToolOfDeposit,
                O.ToolOfDeposit.get() ? O.ToolOfDeposit->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TTrader, Margin, D(O.Margin())),
         KELM_V(TTrader, PersonalEquity, D(O.PersonalEquity())),
         KELM_V(TTrader, Equity, D(O.Equity())),
         KELM_V(TTrader, FreeEquity, D(O.FreeEquity())),
         KELM_V(TTrader, Profit, D(O.Profit())),
         KELM_V(TTrader, ID, I(O.ID())),
         KELM_V(TTrader, OnlineStatus, B(O.OnlineStatus())),
         KELM_V(TTrader, InputEquity, D(O.InputEquity())),
         KELM_V(TTrader, BonusBalance, D(O.BonusBalance())),
         KELM_V(TTrader, FIO, S(O.FIO())),
         KELM_V(TTrader, InOut, D(O.InOut())),
         KELM_V(TTrader, ReportInOut, D(O.ReportInOut())),
         KELM_V(TTrader, BalanceStar, D(O.BalanceStar())),
         KELM_V(TTrader, PositionStep, En(O.PositionStep())),
         KELM_V(TTrader, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TTrader, FormattedMargin, S(O.FormattedMargin())),
         KELM_V(TTrader, FormattedFreeEquity, S(O.FormattedFreeEquity())),
         KELM_V(TTrader, FormattedEquity, S(O.FormattedEquity())),
         KELM_V(TTrader, FormattedPersonalEquity, S(O.FormattedPersonalEquity())),
         KELM_V(TTrader, FormattedBalance, S(O.FormattedBalance())),
         KELM_V(TTrader, HedgeProfit, D(O.HedgeProfit())),
         KELM_V(TTrader, HedgeResult, D(double(O.HedgeResult()))),
         KELM_V(TTrader, PriceStrategy, En(O.PriceStrategy())),
         KELM_V(TTrader, FormattedPriceStrategy, S(O.FormattedPriceStrategy())),
         KELM_V(TTrader, Pips, D(O.Pips()))}};
    return T;
}

const TFieldTable<TSimpleOrder>& OrderTable() {
    // Profit and Pips are calculated from live quotes here, whereas a closed deal has its Profit
    // stored as a field. HedgedID is among the reads that may throw.
    static const TFieldTable<TSimpleOrder> T{
        {KELM_V(TSimpleOrder, FID, I(O.ID())), KELM_V(TSimpleOrder, Volume, D(O.Volume)),
         KELM_V(TSimpleOrder, Amount, D(O.Amount)), KELM_V(TSimpleOrder, OpenDate, D(O.OpenDate)),
         KELM_V(TSimpleOrder, OpenPrice, D(O.OpenPrice)), KELM_V(TSimpleOrder, Swap, D(O.Swap)),
         KELM_V(TSimpleOrder, TP, D(O.TP)), KELM_V(TSimpleOrder, SL, D(O.SL)),
         KELM_V(TSimpleOrder, PriceDigits, I(O.PriceDigits)), KELM_V(TSimpleOrder, Margin, D(O.Margin)),
         KELM_V(TSimpleOrder, PositionType, I(O.PositionType)),
         KELM_V(TSimpleOrder, Commission, D(O.Commission)),
         KELM_V(TSimpleOrder, TrailingStop, I(O.TrailingStop)),
         KELM_V(TSimpleOrder, LabelField, S(O.LabelField))},
        {KELM_N(TSimpleOrder, Client, O.Client ? O.Client->GetFieldValue(Inner) : QVariant()),
         KELM_N(TSimpleOrder, Symbol, O.Symbol.get() ? O.Symbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TSimpleOrder, ID, I(O.ID())),
         KELM_V(TSimpleOrder, FormattedOpenPrice, S(O.FormattedOpenPrice())),
         KELM_V(TSimpleOrder, FormattedTP, S(O.FormattedTP())),
         KELM_V(TSimpleOrder, FormattedSL, S(O.FormattedSL())),
         KELM_V(TSimpleOrder, FormattedPositionType, S(O.FormattedPositionType())),
         KELM_V(TSimpleOrder, TraderID, I(O.TraderID())), KELM_V(TSimpleOrder, FIO, S(O.FIO())),
         KELM_V(TSimpleOrder, Group, S(O.Group())), KELM_V(TSimpleOrder, SymbolName, S(O.SymbolName())),
         KELM_V(TSimpleOrder, CurrentPrice, D(O.CurrentPrice())), KELM_V(TSimpleOrder, Profit, D(O.Profit())),
         KELM_V(TSimpleOrder, Pips, D(O.Pips())), KELM_V(TSimpleOrder, HedgedID, I(O.HedgedID())),
         KELM_V(TSimpleOrder, KelmID, I(O.KelmID())),
         KELM_V(TSimpleOrder, HedgeStrategyID, S(O.GetHedgeStrategyID())),
         KELM_V(TSimpleOrder, AdditionalParameters, S(O.AdditionalParameters()))}};
    return T;
}

const TFieldTable<TDeal>& DealTable() {
    static const TFieldTable<TDeal> T{
        {KELM_V(TDeal, TraderID, I(O.TraderID)),
         KELM_V(TDeal, ID, I(O.ID)),
         KELM_V(TDeal, SymbolName, S(O.SymbolName)),
         KELM_V(TDeal, Volume, D(O.Volume)),
         KELM_V(TDeal, OpenDate, D(O.OpenDate)),
         KELM_V(TDeal, CloseDate, D(O.CloseDate)),
         KELM_V(TDeal, OpenPrice, D(O.OpenPrice)),
         KELM_V(TDeal, ClosePrice, D(O.ClosePrice)),
         KELM_V(TDeal, TakeProfit, D(O.TakeProfit)),
         KELM_V(TDeal, StopLoss, D(O.StopLoss)),
         KELM_V(TDeal, LabelField, S(O.LabelField)),
         KELM_V(TDeal, GroupName, S(O.GroupName)),
         KELM_V(TDeal, ClientFIO, S(O.ClientFIO)),
         KELM_V(TDeal, Swap, D(O.Swap)),
         KELM_V(TDeal, Margin, D(O.Margin)),
         KELM_V(TDeal, OperationType, S(O.OperationType)),
         KELM_V(TDeal, Profit, D(O.Profit)),
         KELM_V(TDeal, SpendBonus, D(O.SpendBonus)),
         KELM_V(TDeal, PositionID, I(O.PositionID)),
         KELM_V(TDeal, Commission, D(O.Commission)),
         KELM_V(TDeal, QuoteClosePrice, D(O.QuoteClosePrice)),
         KELM_V(TDeal, DepositClosePrice, D(O.DepositClosePrice)),
         KELM_V(TDeal, Balance, D(O.Balance)),
         KELM_V(TDeal, ClosedPositionID, I(O.ClosedPositionID)),
         KELM_V(TDeal, TypeOfClosure, I(O.TypeOfClosure)),
         KELM_V(TDeal, OpeningOrder, S(O.OpeningOrder))},
        {KELM_N(TDeal, Client, O.Client.get() ? O.Client->GetFieldValue(Inner) : QVariant()),
         KELM_N(TDeal, Symbol, O.Symbol.get() ? O.Symbol->GetFieldValue(Inner) : QVariant())},
        // Properties: an inner name is ignored.
        {KELM_V(TDeal, FormattedOpenPrice, S(O.FormattedOpenPrice())),
         KELM_V(TDeal, FormattedClosePrice, S(O.FormattedClosePrice())),
         KELM_V(TDeal, FormattedTP, S(O.FormattedTP())), KELM_V(TDeal, FormattedSL, S(O.FormattedSL())),
         KELM_V(TDeal, FormattedProfit, S(O.FormattedProfit())),
         KELM_V(TDeal, FormattedPips, S(O.FormattedPips())),
         KELM_V(TDeal, FormattedSpendBonus, S(O.FormattedSpendBonus())), KELM_V(TDeal, Group, S(O.Group())),
         KELM_V(TDeal, FIO, S(O.FIO())), KELM_V(TDeal, FormattedPositionType, S(O.FormattedPositionType())),
         KELM_V(TDeal, FormattedOpeningType, S(O.FormattedOpeningType())), KELM_V(TDeal, Pips, D(O.Pips()))}};
    return T;
}

#undef KELM_V
#undef KELM_N

} // namespace

QVariant TSymbol::GetFieldValue(const QString& Name) const {
    // The inner name is passed empty, so a path into another object has to come as a dotted name,
    // such as "DepositSymbol.Bid" on a group. The account, order and deal versions also accept the
    // two names separately.
    return SymbolTable().Get(*this, Name, QString());
}

QVariant TGroup::GetFieldValue(const QString& Name) const {
    return GroupTable().Get(*this, Name, QString());
}

QVariant TPositions::GetFieldValue(const QString& Name) const {
    return PositionsTable().Get(*this, Name, QString());
}

QVariant TTrader::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return TraderTable().Get(*this, Name, InnerName);
}

QVariant TSimpleOrder::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return OrderTable().Get(*this, Name, InnerName);
}

QVariant TDeal::GetFieldValue(const QString& Name, const QString& InnerName) const {
    return DealTable().Get(*this, Name, InnerName);
}

} // namespace Structure
