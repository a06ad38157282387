/*
 * Supplies the shared name tables and the small conversions, number formatting and profit
 * arithmetic built on the codes of the header. Number text is made in two ways: the FloatToStr
 * functions put the locale's separator into Qt's own number text, while FormatFixed splits the
 * value into decimal digits, rounds those and lays them out itself. IsValidVolume judges a volume
 * by the step conversions and by its shortest text. CalcProfit combines the price difference with
 * ConversionRate and may ask an installed lookup for the contract size. That lookup and
 * OptionTypeNames are the state that can change at run time; the lookup alone has a lock.
 */
#include "ClientLayer/all_codes_Unit.h"
#include "platform/NeverDestroyed.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

const std::array<QString, 4> OptionTypeKeys = {QStringLiteral("Express"), QStringLiteral("Classic"),
                                               QStringLiteral("One Touch"), QStringLiteral("Range")};
// Copied from OptionTypeKeys during start-up, so it has to stay below that table: globals of one
// source file are initialised in the order they are defined.
std::array<QString, 4> OptionTypeNames = OptionTypeKeys;
// Indexed by TOptionDirection. "High" and "Low" occur twice, so a name alone does not identify a
// direction; the entries of OptionDirectionCodes are distinct.
const std::array<QString, 8> OptionDirectionNames = {
    QStringLiteral("High"), QStringLiteral("Low"),    QStringLiteral("High"),    QStringLiteral("Low"),
    QStringLiteral("Top"),  QStringLiteral("Bottom"), QStringLiteral("Outside"), QStringLiteral("Inside")};
const std::array<QString, 8> OptionDirectionCodes = {
    QStringLiteral("HighExpress"), QStringLiteral("LowExpress"), QStringLiteral("HighClassic"),
    QStringLiteral("LowClassic"),  QStringLiteral("Top"),        QStringLiteral("Bottom"),
    QStringLiteral("Outside"),     QStringLiteral("Inside")};
const std::array<QString, 5> CalculationTypeNames = {
    QStringLiteral("forex"), QStringLiteral("cfd"), QStringLiteral("non-tradable"),
    QStringLiteral("forex non-leverage"), QStringLiteral("stock")};
const std::array<QString, 4> TimeframeNames = {QStringLiteral("M1"), QStringLiteral("M15"),
                                               QStringLiteral("H1"), QStringLiteral("D1")};
const std::array<QString, 8> DepositCurrencies = {
    QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB"), QStringLiteral("GBP"),
    QStringLiteral("PLN"), QStringLiteral("TRY"), QStringLiteral("AUD"), QStringLiteral("CAD")};

QString TIP::ToString() const {
    return QStringLiteral("%1.%2.%3.%4").arg(FirstNum).arg(SecondNum).arg(ThirdNum).arg(FourthNum);
}

void TFilterServerPagination::Init() {
    // Assigning a fresh object restores the default member values of the struct, so a field added
    // there is reset without a change here. Pips has to be saved first because the assignment
    // overwrites it too.
    const std::int32_t KeptPips = Pips;
    *this = TFilterServerPagination{};
    Pips = KeptPips;
}

namespace {
// Equal within Resolution relative to the smaller magnitude, and at least within Resolution.
template <class TFloat> bool SameWithin(TFloat A, TFloat B, TFloat Resolution) {
    // The tolerance grows with the numbers but has a floor for values near zero. At 1e-12, two
    // values near 1000 may differ by 1e-9, while 0 and 5e-13 still count as equal. An infinity
    // does not equal itself, because the difference is NaN and the comparison fails.
    const TFloat Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * Resolution, Resolution);
    return std::fabs(A - B) <= Epsilon;
}
} // namespace

bool SameValue(double A, double B) {
    return SameWithin(A, B, 1e-12);
}

bool SameValue(long double A, long double B) {
    return SameWithin(A, B, 1e-16L);
}

int PeriodCodeToMinutes(TPeriodCode Code) {
    switch (Code) {
    case cPeriodM1:
        return 1;
    case cPeriodM15:
        return 15;
    case cPeriodH1:
        return 60;
    default:
        return 1440;
    }
}

TPeriodCode MinutesToPeriodCode(int Minutes) {
    switch (Minutes) {
    case 1:
        return cPeriodM1;
    case 15:
        return cPeriodM15;
    case 60:
        return cPeriodH1;
    default:
        return cPeriodD1;
    }
}

QString TimeframeName(TPeriodCode Code) {
    switch (Code) {
    case cPeriodM1:
    case cPeriodM15:
    case cPeriodH1:
        // The case labels keep the index within 0 to 2, for example 52 - 50 = 2 for "H1"; other
        // codes take the last entry below.
        return TimeframeNames[Code - cPeriodM1];
    default:
        return TimeframeNames[3];
    }
}

int TimeframeMinutes(const QString& Name) {
    // The match is exact and case-sensitive, so "m1" ends up as the daily 1440.
    if (Name == QLatin1String("M1"))
        return 1;
    if (Name == QLatin1String("M15"))
        return 15;
    if (Name == QLatin1String("H1"))
        return 60;
    return 1440;
}

QString MinutesToTimeframeName(int Minutes) {
    return TimeframeName(MinutesToPeriodCode(Minutes));
}

double PositionStepToValue(TPositionStep Step) {
    switch (Step) {
    case ps0_001:
        return 0.001;
    case ps0_01:
        return 0.01;
    case ps0_1:
        return 0.1;
    case ps1:
        return 1;
    case ps10:
        return 10;
    case ps100:
        return 100;
    case ps1000:
        return 1000;
    }
    // Reached just for a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new step is not handled.
    return 0;
}

double PositionStepValue(TPositionStep Step) {
    return PositionStepToValue(Step);
}

TPositionStep ValueToPositionStep(double Value) {
    if (SameValue(Value, 1000.0))
        return ps1000;
    if (SameValue(Value, 100.0))
        return ps100;
    if (SameValue(Value, 10.0))
        return ps10;
    if (SameValue(Value, 1.0))
        return ps1;
    // The fractional steps are compared in extended precision against exact decimal constants.
    const long double Extended = Value;
    // Where long double is wider than double, 0.1 stored as a double lies about 5.6e-18 from 0.1L,
    // inside the tolerance of 1e-16, so an ordinary 0.1 still matches.
    if (SameValue(Extended, 0.1L))
        return ps0_1;
    if (SameValue(Extended, 0.01L))
        return ps0_01;
    return ps0_001;
}

TPositionStep MaxPositionStep(TPositionStep A, TPositionStep B) {
    // The enumerators ascend with the size of the step, so comparing ordinals compares sizes.
    return A >= B ? A : B;
}

int PositionStepDigits(TPositionStep Step, int Default) {
    switch (Step) {
    case ps0_001:
        return 3;
    case ps0_01:
        return 2;
    case ps0_1:
        return 1;
    case ps1:
    case ps10:
    case ps100:
    case ps1000:
        return 0;
    }
    return Default;
}

QString DirectionName(TTradeOperationCode Code) {
    return Code == cTradeOperationBuy ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

// --- Number formatting, volume check and profit arithmetic ---

namespace {

QString WithSeparator(QString Text, const QLocale& Locale) {
    const QString Separator = Locale.decimalPoint();
    // QString::number writes "." whatever the locale, so the separator is exchanged afterwards.
    if (Separator != QLatin1String("."))
        Text.replace(QLatin1Char('.'), Separator);
    return Text;
}

// Fixed-point text, no thousands separators; a negative precision means two decimals.
QString FixedText(double X, int Decimals, const QLocale& Locale) {
    if (Decimals < 0)
        Decimals = 2;
    return WithSeparator(QString::number(X, 'f', Decimals), Locale);
}

// X rounded to a multiple of 10^-Digits, halves to even. Beyond 20 digits the value stays as it is.
double RoundToDecimals(double X, int Digits) {
    if (Digits > 20 || Digits < -20)
        return X;
    // The factor is a positive power of ten in both directions; negative Digits divide by it
    // first, as 0.01 has no exact binary form. With Digits = -2, 1234 becomes 12.34, then 12, then
    // 1200.
    const long double Factor = std::pow(10.0L, static_cast<long double>(std::abs(Digits)));
    const long double Value = X;
    if (Digits >= 0)
        return static_cast<double>(std::nearbyint(Value * Factor) / Factor);
    return static_cast<double>(std::nearbyint(Value / Factor) * Factor);
}

// Guards the installed lookup. It is held while the function is replaced or copied, not while it
// runs.
std::mutex ContractSizeLookupLock;
// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
TContractSizeLookup& ContractSizeLookup() {
    static TContractSizeLookup& Lookup = NeverDestroyed<TContractSizeLookup>();
    return Lookup;
}

} // namespace

QString FloatToStrShortest(double X, const QLocale& Locale) {
    return WithSeparator(QString::number(X, 'g', 15), Locale);
}

QString FloatToStrSignificant(int N, double X, const QLocale& Locale) {
    // Infinity and NaN have no "." in their text, and the split below relies on one.
    if (!std::isfinite(X))
        return FloatToStrShortest(X, Locale);
    // A double has no significant digits this deep; larger counts only ask for endless zeros.
    constexpr int MaxDigits = 400;
    N = std::clamp(N, -MaxDigits, MaxDigits);
    const QString Text = QString::number(X, 'f', 15);
    const qsizetype Dot = Text.indexOf(QLatin1Char('.'));
    const QString IntegerPart = Text.left(Dot);
    const QString Fraction = Text.mid(Dot + 1);
    const QString Separator = Locale.decimalPoint();

    qsizetype LeadingZeros = 0;
    while (LeadingZeros < Fraction.size() && Fraction[LeadingZeros] == QLatin1Char('0'))
        ++LeadingZeros;
    // All 15 printed decimals are zero, so there is no significant fraction digit to count from: 5
    // with N = 3 gives "5.000".
    if (LeadingZeros == Fraction.size())
        return IntegerPart + Separator + QString(std::max(N, 0), QLatin1Char('0'));

    // The zeros after the point do not count as significant. For 0.000123456 and N = 3 there are
    // three of them, so six decimals are kept, giving 0.000123.
    const int Decimals = static_cast<int>(LeadingZeros) + N;
    const double Rounded = RoundToDecimals(X, Decimals);
    // A small negative number ("-0") keeps its significant digits just like a positive one.
    if (IntegerPart == QLatin1String("0") || IntegerPart == QLatin1String("-0"))
        return FixedText(Rounded, Decimals, Locale);
    // The -1 selects the two decimals of FixedText: 12.3456 with N = 3 is first rounded to 12.346
    // and then printed as "12.35".
    return FixedText(Rounded, -1, Locale);
}

namespace {

QString CodesDecimalSeparator() {
    return QLocale().decimalPoint();
}

// Decimal digits of |Value| (18 significant, exact binary value rounded once) and the position of
// the decimal point relative to the first digit.
struct TDecimal {
    QByteArray Digits; // without leading zeros; empty for zero
    int Exponent = 0;  // value = 0.Digits * 10^Exponent
    bool Negative = false;
};

// Value has to be finite, since the text of an infinity or NaN has no "e" to split at; FormatFixed
// handles those before calling.
TDecimal ToDecimal(double Value) {
    TDecimal D;
    D.Negative = std::signbit(Value);
    const double A = std::fabs(Value);
    if (A == 0) {
        return D;
    }
    // d.ddddddddddddddddde[+-]xx, with "." whatever the C library's locale.
    char Buf[64];
    const std::to_chars_result End =
        std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::scientific, 17);
    QByteArray Text(Buf, End.ptr - Buf);
    const int EPos = int(Text.indexOf('e'));
    QByteArray Mant = Text.left(EPos);
    // Drops the point after the first digit, which moves it one place to the left; the exponent is
    // raised by one to match. 123.5 gives the digits 1235 followed by zeros and Exponent 3.
    Mant.remove(1, 1);
    D.Digits = Mant;
    D.Exponent = Text.mid(EPos + 1).toInt() + 1;
    return D;
}

// Keeps Keep digits, rounding the rest half away from zero.
void RoundDigits(TDecimal& D, int Keep) {
    // The value starts more than one place below the last kept one, so it is less than a tenth of
    // that place and rounds to zero.
    if (Keep < 0) {
        D.Digits.clear();
        return;
    }
    if (Keep >= D.Digits.size()) {
        return;
    }
    const bool Up = D.Digits.at(Keep) >= '5';
    D.Digits.truncate(Keep);
    // A carry off the front adds a digit, so the point moves along and the extra last digit goes.
    // With Keep = 0, 0.006 at two decimals leaves an empty run, which becomes "1" with Exponent
    // -1, that is 0.01; hence at least one digit stays.
    if (Up && RoundUpDecimalDigits(D.Digits)) {
        D.Exponent += 1;
        D.Digits.truncate(std::max(Keep, 1));
    }
    // Trailing zeros can go because FormatFixed writes '0' for positions past the end of Digits.
    while (!D.Digits.isEmpty() && D.Digits.endsWith('0')) {
        D.Digits.chop(1);
    }
}

// Digits must not be empty, as the first one is read directly. FormatFixed ensures this: zero has
// Exponent 0 and does not get here.
QString ExponentText(const TDecimal& D, int Precision) {
    // d.dddE+x with trailing zeros of the mantissa dropped.
    QString S;
    if (D.Negative) {
        S += QLatin1Char('-');
    }
    QByteArray Digits = D.Digits.left(Precision);
    S += QLatin1Char(Digits.at(0));
    if (Digits.size() > 1) {
        S += CodesDecimalSeparator() + QString::fromLatin1(Digits.mid(1));
    }
    const int Exp = D.Exponent - 1;
    S += QLatin1Char('E') + QString(Exp < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
         QString::number(std::abs(Exp));
    return S;
}

} // namespace

QString FormatFixed(double Value, int Digits, int Precision) {
    if (std::isnan(Value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(Value)) {
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    // ToDecimal delivers 18 digits, which bounds both counts.
    Digits = std::clamp(Digits, 0, 18);
    Precision = std::clamp(Precision, 1, 18);
    TDecimal D = ToDecimal(Value);
    if (!D.Digits.isEmpty()) {
        // Exponent + Digits is the number of digits down to the last printed decimal, and
        // Precision caps it. 1234.567 with two decimals keeps 4 + 2 = 6 digits and becomes
        // 1234.57.
        RoundDigits(D, std::min(Precision, D.Exponent + Digits));
    }
    // Rounded away to zero: the sign is dropped, so -0.001 with two decimals prints as zero
    // without a minus.
    if (D.Digits.isEmpty()) {
        D.Negative = false;
        D.Exponent = 0;
    }
    // Tested after rounding, which can add an integer digit: 9999999999.9 with no decimals and
    // Precision 10 gets Exponent 11 and prints as "1E+10".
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
            S += QLatin1Char(I < D.Digits.size() ? D.Digits.at(I) : '0');
        }
    }
    if (Digits > 0) {
        S += CodesDecimalSeparator();
        for (int K = 0; K < Digits; ++K) {
            // Negative while the decimal lies before the first digit. For 0.05 Exponent is -1, so
            // the first decimal is a filler '0' and the second is digit 0, the '5'.
            const int I = D.Exponent + K; // index into Digits
            S += QLatin1Char(I >= 0 && I < D.Digits.size() ? D.Digits.at(I) : '0');
        }
    }
    return S;
}

QString FormatGeneral(double Value) {
    return FloatToStrShortest(Value);
}

bool RoundUpDecimalDigits(QByteArray& Digits) {
    qsizetype I = Digits.size() - 1;
    // "199" becomes "200" and returns false; "99" turns into "00", gets a '1' in front and returns
    // true, which tells the caller that the run is one digit longer.
    while (I >= 0 && Digits[I] == '9') {
        Digits[I--] = '0';
    }
    if (I >= 0) {
        Digits[I] = char(Digits[I] + 1);
        return false;
    }
    Digits.prepend('1');
    return true;
}

bool IsValidVolume(TPositionStep Step, double Maximum, double Volume, const QLocale& Locale) {
    const double StepValue = PositionStepValue(Step);
    // The tolerance admits a volume that arithmetic left a hair below the step. The maximum has no
    // such allowance.
    if (Volume < StepValue && !SameValue(Volume, StepValue))
        return false;
    if (Volume > Maximum)
        return false;

    const int StepDigits = PositionStepDigits(Step, 0);
    const QString Shortest = FloatToStrShortest(Volume, Locale);
    const qsizetype Separator = Shortest.indexOf(Locale.decimalPoint());
    const qsizetype Decimals = Separator < 0 ? 0 : Shortest.size() - Separator - 1;
    // With a step of 0.1, the volume 0.25 has two decimals against one allowed and is refused.
    // From ps1 upwards StepDigits is 0, so the volume has to be whole.
    if (Decimals > StepDigits)
        return false;

    const double Thousandths = std::nearbyint(Volume * 1000.0);
    // NaN passes the range comparisons above, as each of them is false for it, and is refused
    // here.
    if (!std::isfinite(Thousandths))
        return false;
    // The remainder is taken before the cast, so a huge volume cannot overflow the integer. For
    // 0.25, M is 250: not a multiple of 100 but of 10, so two decimals are used.
    const long long M = static_cast<long long>(std::fmod(Thousandths, 1000.0));
    int Used = 0;
    if (M % 10 > 0)
        Used = 3;
    else if (M % 100 > 0)
        Used = 2;
    else if (M > 0)
        Used = 1;
    return Used <= StepDigits;
}

double ConversionRate(int SymbolLocation, int DepositLocation, double RateA, double RateB) {
    double Factor = 0;
    // Only the value 1 is told apart; other locations are treated alike. For example, locations 2
    // and 1 with rates 1.25 and 2 give 1 / 2.5 = 0.4.
    if (SymbolLocation == 1 && DepositLocation == 1) {
        if (RateA == 0)
            return 0;
        Factor = RateB / RateA;
    } else if (SymbolLocation == 1) {
        Factor = RateA * RateB;
    } else if (DepositLocation == 1) {
        if (RateA * RateB == 0)
            return 0;
        Factor = 1 / (RateA * RateB);
    } else {
        if (RateB == 0)
            return 0;
        Factor = RateA / RateB;
    }
    // An overflow or a NaN rate also ends as 0, so that CalcProfit does not pass it on through the
    // factor.
    return std::isfinite(Factor) ? Factor : 0;
}

void SetContractSizeLookup(TContractSizeLookup Lookup) {
    std::lock_guard Guard(ContractSizeLookupLock);
    ContractSizeLookup() = std::move(Lookup);
}

double CalcProfit(const QString& SymbolName, int SymbolLocation, int DepositLocation, int ContractSize,
                  double Swap, double ClosePrice, double OpenPrice, double Volume,
                  TTradeOperationCode PositionType, double RateA, double RateB) {
    // A contract size of 0 asks for the lookup; a given size is used as it is.
    if (ContractSize == 0) {
        TContractSizeLookup Lookup;
        {
            std::lock_guard Guard(ContractSizeLookupLock);
            // The function is copied under the lock and called after its release, so a lookup may
            // take other locks or even install a new one without a deadlock.
            Lookup = ContractSizeLookup();
        }
        int Found = 0;
        if (Lookup && Lookup(SymbolName, Found))
            ContractSize = Found;
    }
    const double Difference =
        PositionType == cTradeOperationBuy ? ClosePrice - OpenPrice : OpenPrice - ClosePrice;
    // Swap is added unconverted. A buy of 0.1 at size 100000 from 1.1000 to 1.1050 with factor 1
    // and swap -2 gives 10000 * 0.005 - 2 = 48. If the size stays 0 or the factor is 0, finite
    // prices leave just Swap.
    return Swap + ((ContractSize * Volume) * Difference) *
                      ConversionRate(SymbolLocation, DepositLocation, RateA, RateB);
}

qint64 FileSizeByName(const QString& FileName) {
    // An empty name and a missing file both give -1, which keeps them distinct from an existing
    // file of 0 bytes.
    if (FileName.isEmpty())
        return -1;
    const QFileInfo Info(FileName);
    if (!Info.exists())
        return -1;
    return Info.size();
}
