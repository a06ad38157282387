/*
 * Decides what a field's text becomes on a key, step, paste, cut or clear, with no widget
 * involved. Each edit takes a TSpinText, whose Caret is the start of the selection, and hands back
 * a new one, so the caller applies the result itself. TypeChar routes keys to the sign, time and
 * character rules; Step reads the text, moves the value and writes it back through WriteInt,
 * WriteFloat or FormatTime. Parsing is strict and yields nothing for unreadable text, which the
 * edit checks build on. The limits must be loaded with TakeLimits before range answers mean
 * anything.
 */
#include "components/KELMSpinEdit/KELMSpinRules.h"

#include "ClientLayer/KelmTypes.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <limits>

// Each separator is cut to one character because the parsers compare character by character. Where
// the locale has no group separator, a no-break space stands in, so Thousands is set in either
// case.
TSpinLocale TSpinLocale::FromSystem() {
    const QLocale L;
    TSpinLocale R;
    R.Decimal = L.decimalPoint().at(0);
    R.Thousands = L.groupSeparator().isEmpty() ? QChar(0xA0) : L.groupSeparator().at(0);
    const QString TimeFormat = LocaleLongTimeFormat(L);
    // The first character that is neither letter nor space is the separator: "HH:mm:ss" gives ":".
    // A format without one leaves the member at its initial value.
    for (QChar C : TimeFormat)
        if (!C.isLetter() && !C.isSpace()) {
            R.Time = C;
            break;
        }
    const QString DateFormat = L.dateFormat(QLocale::ShortFormat);
    for (QChar C : DateFormat)
        if (!C.isLetter() && !C.isSpace()) {
            R.Date = C;
            break;
        }
    return R;
}

namespace {

bool IsDigit(QChar C) {
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// A selection starts at Caret, so the whole text is selected when Caret is 0 and the length
// reaches the end. An empty text doesn't count as selected.
bool WholeSelected(const TSpinText& E) {
    return !E.Text.isEmpty() && E.Caret == 0 && E.SelLength >= E.Text.size();
}

// Gives the characters that Delete would take out for the same arguments, or an empty string at
// either end of the text. The caret arithmetic here and in Delete has to stay the same.
QString Removed(const TSpinText& E, bool Backspace) {
    if (E.SelLength > 0)
        return E.Text.mid(E.Caret, E.SelLength);
    const int At = Backspace ? E.Caret - 1 : E.Caret;
    return At >= 0 && At < E.Text.size() ? E.Text.mid(At, 1) : QString();
}

} // namespace

// Copies the integer and float limits, so a later change to the constraints has no effect until
// this runs again. The time limits aren't among them: MinTime and MaxTime are set on their own.
void TKELMSpinRules::TakeLimits(const TValueConstraints& C) {
    MinInteger = C.MinInteger();
    MinValidInteger = C.MinValidInteger();
    MaxInteger = C.MaxInteger();
    MaxValidInteger = C.MaxValidInteger();
    MinFloat = C.MinFloat();
    MinValidFloat = C.MinValidFloat();
    MaxFloat = C.MaxFloat();
    MaxValidFloat = C.MaxValidFloat();
}

// Accepts an optional leading minus and then digits to the end; a plus, a space or a separator
// makes the text unreadable, as does a lone minus.
std::optional<int> TKELMSpinRules::ParseInt(const QString& Text) const {
    int I = 0;
    const bool Negative = Text.startsWith(QLatin1Char('-'));
    if (Negative)
        ++I;
    if (I >= Text.size())
        return std::nullopt;
    qint64 V = 0;
    for (; I < Text.size(); ++I) {
        if (!IsDigit(Text[I]))
            return std::nullopt;
        V = V * 10 + (Text[I].unicode() - '0');
        // Stopping here keeps the 64-bit sum from overflowing on long input. The bound is one
        // above the int maximum so that "-2147483648" gets through; a positive 2147483648 is
        // turned away by the check after the sign is applied.
        if (V > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    V = Negative ? -V : V;
    if (V > std::numeric_limits<int>::max() || V < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(V);
}

// Builds a copy with a point for the locale's decimal separator and lets the C locale read it.
// Group separators, exponents and a second separator are refused, and so is a point when the
// locale's separator is a comma.
std::optional<double> TKELMSpinRules::ParseFloat(const QString& Text) const {
    QString Plain;
    int Digits = 0;
    bool Separator = false;
    for (int I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == QLatin1Char('-') && I == 0)
            Plain += C;
        else if (IsDigit(C))
            Plain += C, ++Digits;
        else if (C == Locale.Decimal && !Separator)
            Plain += QLatin1Char('.'), Separator = true;
        else
            return std::nullopt;
    }
    // A lone minus or separator has no digit and is therefore no number.
    if (Digits == 0)
        return std::nullopt;
    bool Ok = false;
    const double V = QLocale::c().toDouble(Plain, &Ok);
    if (!Ok || !std::isfinite(V))
        return std::nullopt;
    return V;
}

// Takes hours and minutes with optional seconds, one or two digits each, and returns a fraction of
// a day: 06:30 is 23400 seconds, divided by 86400 gives about 0.2708. 24:00 is refused because
// each part must stay below its limit.
std::optional<double> TKELMSpinRules::ParseTime(const QString& Text) const {
    const QStringList Parts = Text.split(Locale.Time);
    if (Parts.size() != 2 && Parts.size() != 3)
        return std::nullopt;
    const int Limits[] = {24, 60, 60};
    int Values[] = {0, 0, 0};
    for (int I = 0; I < Parts.size(); ++I) {
        const QString& P = Parts[I];
        if (P.isEmpty() || P.size() > 2 || !IsDigit(P[0]) || (P.size() == 2 && !IsDigit(P[1])))
            return std::nullopt;
        Values[I] = P.toInt();
        if (Values[I] >= Limits[I])
            return std::nullopt;
    }
    return (Values[0] * 3600 + Values[1] * 60 + Values[2]) / 86400.0;
}

// An empty text counts as 0, but an unreadable one such as "-" gives the lowest value. Callers
// that must tell the cases apart need ParseInt.
int TKELMSpinRules::IntValue(const QString& Text) const {
    if (Text.isEmpty())
        return 0;
    return ParseInt(Text).value_or(MinInteger);
}

double TKELMSpinRules::FloatValue(const QString& Text) const {
    if (Text.isEmpty())
        return 0;
    return ParseFloat(Text).value_or(MinFloat);
}

// The text holds just the time of day, so the whole days come from Stored: 06:00 with Stored
// 45000.75 gives 45000.25. A blank or unreadable text returns plain 0 and drops the day as well.
double TKELMSpinRules::TimeValue(const QString& Text, double Stored) const {
    if (Text.trimmed().isEmpty())
        return 0;
    QString T = Text;
    // Completes "12:30" to a three-part time. A text that already shows seconds would get a fourth
    // part here and fail to parse, so ShowSeconds must match what the field displays.
    if (!ShowSeconds)
        T += Locale.Time + QStringLiteral("00");
    const std::optional<double> V = ParseTime(T);
    return V ? std::floor(Stored) + *V : 0;
}

namespace {

// The general form written out without an exponent: at most 15 significant digits, so that
// 0.1 + 0.2 reads 0.3 and the binary value's noise never shows.
QString PlainGeneral(double Value) {
    double Rounded = QLocale::c().toDouble(QLocale::c().toString(Value, 'g', 15));
    if (Rounded == 0)
        Rounded = 0; // no "-0"
    // The shortest form of the already rounded number adds no trailing zeros, and the fixed
    // notation keeps exponents out, which ParseFloat couldn't read back.
    return QLocale::c().toString(Rounded, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString TKELMSpinRules::FormatShortest(double Value) const {
    return PlainGeneral(Value).replace(QLatin1Char('.'), Locale.Decimal);
}

// Precision has three modes: above 0 it is a fixed count of decimals, 0 writes as many as the
// value needs within 15 significant digits, and below 0 the value is first rounded to four
// significant digits, so 1234.56 becomes 1235.
QString TKELMSpinRules::FormatFloat(double Value) const {
    if (Precision > 0) {
        // Precision decimals, but no digit past the 15th significant one: those would be noise.
        const double Magnitude = std::fabs(Value);
        // Counts the digits before the point: for 1234.5 the logarithm is about 3.09, its floor 3,
        // so 4 digits. Below 1 the count is set to 0, which also keeps zero away from the
        // logarithm.
        const int IntDigits = Magnitude < 1 ? 0 : int(std::floor(std::log10(Magnitude))) + 1;
        const int Decimals = std::clamp(15 - IntDigits, 0, int(Precision));
        QString S = IntDigits > 15 ? PlainGeneral(Value) : QString::number(Value, 'f', Decimals);
        if (S.startsWith(QLatin1Char('-')) && S.mid(1) == QString::number(0.0, 'f', Decimals))
            S.remove(0, 1); // a tiny negative rounds to zero, not "-0.00"
        // Zeros fill the places the 15-digit limit left out, so the text still has Precision
        // decimals. With 13 whole digits and Precision 4, two decimals are real and two are
        // padding; with none real, the point has to be added too.
        if (Decimals < Precision)
            S += (Decimals == 0 ? QStringLiteral(".") : QString()) +
                 QString(Precision - Decimals, QLatin1Char('0'));
        return S.replace(QLatin1Char('.'), Locale.Decimal);
    }
    if (Precision == 0)
        return FormatShortest(Value);
    return FormatShortest(QString::number(Value, 'g', 4).toDouble());
}

QString TKELMSpinRules::FormatTime(double Value) const {
    // Rounding can reach a full day, as 0.999999 gives 86400 seconds; the remainder turns that
    // into 00:00:00 instead of hour 24. Taking the floor off first drops the day and keeps a
    // negative value's time of day positive.
    int Seconds = int(std::lround((Value - std::floor(Value)) * 86400.0)) % 86400;
    const QString Two = QStringLiteral("%1");
    QString S = Two.arg(Seconds / 3600, 2, 10, QLatin1Char('0')) + Locale.Time +
                Two.arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    if (ShowSeconds)
        S += Locale.Time + Two.arg(Seconds % 60, 2, 10, QLatin1Char('0'));
    return S;
}

// Two differing limits switch range checking on even with both flags off. That matters for typing,
// where IsWithinTypedLimits doesn't look at the flags; the clamps still need the flag of the limit
// they apply.
bool TKELMSpinRules::IsRangeChecked() const {
    switch (Kind) {
    case kstInteger:
        return CheckMin || CheckMax || MinInteger != MaxInteger;
    case kstFloat:
        return CheckMin || CheckMax || MinFloat != MaxFloat;
    case kstTime:
        return CheckMin || CheckMax || MinTime != MaxTime;
    default:
        return false;
    }
}

// A limit acts here when its own flag is set, so differing limits with both flags off leave the
// value alone.
int TKELMSpinRules::ClampInt(int Value) const {
    if (!IsRangeChecked())
        return Value;
    if (Value < MinInteger && CheckMin)
        return MinInteger;
    if (Value > MaxInteger && CheckMax)
        return MaxInteger;
    return Value;
}

double TKELMSpinRules::ClampFloat(double Value) const {
    if (!IsRangeChecked())
        return Value;
    if (Value < MinFloat && CheckMin)
        return MinFloat;
    if (Value > MaxFloat && CheckMax)
        return MaxFloat;
    return Value;
}

// A time limit of 0 means no limit, so midnight can't serve as a bound here even with its flag
// set.
double TKELMSpinRules::ClampTime(double Value) const {
    if (!IsRangeChecked())
        return Value;
    if (CheckMin && MinTime != 0 && Value < MinTime)
        return MinTime;
    if (CheckMax && MaxTime != 0 && Value > MaxTime)
        return MaxTime;
    return Value;
}

// Flags a value outside the valid range without changing it. Blank text passes, unreadable text
// counts as outside, and equal valid limits mean that no range was given. Times and strings aren't
// judged.
bool TKELMSpinRules::IsOutOfValidRange(const QString& Text) const {
    if (Text.trimmed().isEmpty() || !(CheckMinValid || CheckMaxValid))
        return false;
    if (Kind == kstInteger && MinValidInteger != MaxValidInteger) {
        const std::optional<int> V = ParseInt(Text);
        // The range is widened by one increment on both sides: with 10 to 100 and an increment of
        // 5, the values 5 to 105 pass. The 64-bit sums keep limits near the int bounds from
        // overflowing.
        return !V || qint64(*V) < qint64(MinValidInteger) - IntIncrement ||
               qint64(*V) > qint64(MaxValidInteger) + IntIncrement;
    }
    if (Kind == kstFloat && MinValidFloat != MaxValidFloat) {
        const std::optional<double> V = ParseFloat(Text);
        return !V || *V < MinValidFloat - FloatIncrement || *V > MaxValidFloat + FloatIncrement;
    }
    return false;
}

// No result tells the caller to leave the text as it is: the field is of another kind, or it is
// empty and 0 is being written while empty stands for zero. Otherwise the value is clamped before
// it is formatted.
std::optional<QString> TKELMSpinRules::WriteInt(const QString& Current, int Value) const {
    if (Kind != kstInteger || (EmptyValueAsZero && Current.isEmpty() && Value == 0))
        return std::nullopt;
    return FormatInt(ClampInt(Value));
}

std::optional<QString> TKELMSpinRules::WriteFloat(const QString& Current, double Value) const {
    // The small tolerance treats a computed near-zero as zero, so an empty field stays empty.
    if (Kind != kstFloat || (EmptyValueAsZero && Current.isEmpty() && std::fabs(Value) <= 1e-12))
        return std::nullopt;
    return FormatFloat(ClampFloat(Value));
}

// Steps the digit to the left of the caret, by a power of ten. At the front of the number, before
// or just after a minus, there is no such digit and the ordinary increment is used.
QString TKELMSpinRules::SmartStep(const TSpinText& Edit, bool Up) const {
    const QString& T = Edit.Text;
    const int L = int(T.size()), C = Edit.Caret, P = int(T.indexOf(Locale.Decimal)) + 1;
    const int Sign = Up ? 1 : -1;
    if (C == 0 || (C == 1 && T.contains(QLatin1Char('-')))) {
        if (Kind == kstInteger)
            return WriteInt(T, int(std::clamp<qint64>(qint64(IntValue(T)) + Sign * qint64(IntIncrement),
                                                      std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max())))
                .value_or(T);
        return WriteFloat(T, FloatValue(T) + Sign * FloatIncrement).value_or(T);
    }
    // D is the count of decimals, or -1 without a separator, and R the characters right of the
    // caret. The extra 1 in the second case skips the separator. In "123" with the caret at 2, K
    // is 1 and the step 10; in "12.50" at 4, K is -1 and the step 0.1; at 2, K is 0 and the step
    // 1.
    const int D = P > 0 ? L - P : -1;
    const int R = L - C;
    const int K = R < D ? R - D : R - D - 1;
    const double StepSize = std::pow(10.0, K);
    if (Kind == kstInteger) {
        const qint64 V = qint64(IntValue(T)) + Sign * qint64(StepSize);
        return WriteInt(T, int(std::clamp<qint64>(V, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())))
            .value_or(T);
    }
    return WriteFloat(T, FloatValue(T) + Sign * StepSize).value_or(T);
}

// Unreadable text starts from whatever IntValue, FloatValue or TimeValue make of it. A string
// field gets its text back unchanged. The second half carries the caret and selection over to the
// new text.
TSpinText TKELMSpinRules::Step(const TSpinText& Edit, bool Up) const {
    const QString& Old = Edit.Text;
    QString New = Old;
    const int Sign = Up ? 1 : -1;
    if (Smart && (Kind == kstInteger || Kind == kstFloat)) {
        New = SmartStep(Edit, Up);
    } else if (Kind == kstInteger) {
        // The sum is made in 64 bits and then cut to the int range, so stepping up from 2147483647
        // stays there instead of overflowing.
        qint64 V = qint64(IntValue(Old)) + Sign * qint64(IntIncrement);
        V = std::clamp<qint64>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        int I = ClampInt(int(V));
        if (!Signed && I < 0)
            I = 0;
        New = WriteInt(Old, I).value_or(Old);
    } else if (Kind == kstFloat) {
        double V = ClampFloat(FloatValue(Old) + Sign * FloatIncrement);
        if (!Signed && V < 0)
            V = 0;
        New = WriteFloat(Old, V).value_or(Old);
    } else if (Kind == kstTime) {
        // The caret picks the unit: up to the first separator hours, up to the second minutes,
        // beyond it seconds. An hour increment of 0 falls back to minutes, as does the seconds
        // place when seconds aren't shown.
        const int First = int(Old.indexOf(Locale.Time));
        const int Second = First < 0 ? -1 : int(Old.indexOf(Locale.Time, First + 1));
        double Increment;
        if (First < 0 || Edit.Caret <= First)
            Increment = HoursIncrement != 0 ? HoursIncrement / 24.0 : MinutesIncrement / 1440.0;
        else if (Second < 0 || Edit.Caret <= Second)
            Increment = MinutesIncrement / 1440.0;
        else
            Increment = ShowSeconds ? SecondsIncrement / 86400.0 : MinutesIncrement / 1440.0;
        // Going up may pass midnight, where FormatTime wraps it: 23:30 plus an hour reads 00:30 if
        // no upper limit holds it. Going down stops instead, as a step larger than the time left
        // changes nothing; the 1e-9 lets 01:00 still reach 00:00 despite rounding.
        const double V = TimeValue(Old, 0);
        if (Up)
            New = FormatTime(ClampTime(V + Increment));
        else if (V + 1e-9 >= Increment)
            New = FormatTime(ClampTime(V - Increment));
    }
    TSpinText After{New, Edit.Caret, Edit.SelLength};
    // A minus that appears or goes shifts the text by one, and the caret moves along to stay at
    // the same digit. Stepping "-1" to "0" takes the caret from 2 to 1.
    const bool WasMinus = Old.contains(QLatin1Char('-')), IsMinus = New.contains(QLatin1Char('-'));
    if (WasMinus && !IsMinus)
        After.Caret = std::max(0, After.Caret - 1);
    else if (!WasMinus && IsMinus)
        ++After.Caret;
    After.Caret = std::min(After.Caret, int(New.size()));
    // When the length changes, the selection is stretched from the caret to the end: "9" to "10"
    // with the caret at 1 leaves the "0" selected.
    if (New.size() != Old.size())
        After.SelLength = int(New.size()) - After.Caret;
    After.SelLength = std::clamp(After.SelLength, 0, int(New.size()) - After.Caret);
    return After;
}

bool TKELMSpinRules::IsSeparator(QChar C) const {
    return C == Locale.Decimal || C == Locale.Thousands || C == Locale.Time || C == Locale.Date;
}

// Drops the minus in a signed field so that it doesn't count against MaxDigitLength. Text without
// a decimal separator is returned whole.
QString TKELMSpinRules::IntegerPart(const QString& Text) const {
    QString T = Text;
    if (Signed && T.startsWith(QLatin1Char('-')))
        T.remove(0, 1);
    const int At = int(T.indexOf(Locale.Decimal));
    return At >= 0 ? T.left(At) : T;
}

TSpinText TKELMSpinRules::Insert(const TSpinText& Edit, const QString& S) {
    if (WholeSelected(Edit))
        return {S, int(S.size()), 0};
    QString T = Edit.Text;
    T.remove(Edit.Caret, Edit.SelLength);
    T.insert(Edit.Caret, S);
    return {T, Edit.Caret + int(S.size()), 0};
}

// A selection is removed whichever key was pressed. Backspace at the start and a forward delete at
// the end return the text unchanged.
TSpinText TKELMSpinRules::Delete(const TSpinText& Edit, bool Backspace) const {
    QString T = Edit.Text;
    if (Edit.SelLength > 0) {
        T.remove(Edit.Caret, Edit.SelLength);
        return {T, Edit.Caret, 0};
    }
    if (Backspace) {
        if (Edit.Caret <= 0)
            return Edit;
        T.remove(Edit.Caret - 1, 1);
        return {T, Edit.Caret - 1, 0};
    }
    if (Edit.Caret < T.size())
        T.remove(Edit.Caret, 1);
    return {T, Edit.Caret, 0};
}

// An empty text is readable, but a lone minus isn't, so deleting the last digit of "-5" is
// refused. Times pass here because their keys go through TimeTypeDigit and TimeClearDigit, which
// keep the layout.
bool TKELMSpinRules::IsReadable(const QString& Text) const {
    if (Text.isEmpty() || Kind == kstString)
        return true;
    if (Kind == kstInteger)
        return ParseInt(Text).has_value() && (Signed || !Text.startsWith(QLatin1Char('-')));
    if (Kind == kstFloat)
        return ParseFloat(Text).has_value() && (Signed || !Text.startsWith(QLatin1Char('-')));
    return true;
}

// Looks at the flags, unlike IsWithinTypedLimits: without CheckMin or CheckMax any value passes.
bool TKELMSpinRules::IsIntInRange(int V) const {
    if (CheckMin && CheckMax)
        return MinInteger <= V && V <= MaxInteger;
    if (CheckMin)
        return V >= MinInteger;
    if (CheckMax)
        return V <= MaxInteger;
    return true;
}

bool TKELMSpinRules::IsFloatInRange(double V) const {
    if (CheckMin && CheckMax)
        return MinFloat <= V && V <= MaxFloat;
    if (CheckMin)
        return V >= MinFloat;
    if (CheckMax)
        return V <= MaxFloat;
    return true;
}

// Judges the text that would remain, not the character removed. Times and strings are not
// restricted.
bool TKELMSpinRules::IsDeleteAllowed(const TSpinText& Edit, bool Backspace) const {
    if (Edit.Text.isEmpty() || (Kind != kstInteger && Kind != kstFloat))
        return true;
    const QString Whole = Delete(Edit, Backspace).Text;
    if (!IsReadable(Whole))
        return false;
    if (Kind == kstInteger) {
        const std::optional<int> V = ParseInt(Whole);
        const bool Ok = Whole.isEmpty() || (V && IsIntInRange(*V));
        return Ok && (MaxDigitLength <= 0 || Whole.size() <= MaxDigitLength);
    }
    // Deleting ordinary digits of a float isn't range checked here. Deleting the separator is,
    // because it joins the decimals to the whole part: "12.50" turns into 1250, which may break
    // the maximum or the digit limit.
    if (!Removed(Edit, Backspace).contains(Locale.Decimal))
        return true;
    const QString T = IntegerPart(Whole);
    const std::optional<double> V = ParseFloat(T);
    const bool Ok = T.isEmpty() || (V && IsFloatInRange(*V));
    return Ok && (MaxDigitLength <= 0 || T.size() <= MaxDigitLength);
}

// Counts the whole part alone: once the caret is past the separator any digit passes, and a
// separator typed without a selection can only shorten the whole part. A MaxDigitLength of 0 or
// less means no limit.
bool TKELMSpinRules::IsDigitCountAllowed(const TSpinText& Edit, QChar Key) const {
    if (Kind == kstString || MaxDigitLength <= 0)
        return true;
    if (Key != QLatin1Char('\b') && Key != Locale.Decimal && !IsDigit(Key))
        return false;
    const int At = int(Edit.Text.indexOf(Locale.Decimal));
    if (At >= 0 && At < Edit.Caret)
        return true;
    if (Key == Locale.Decimal && Edit.SelLength == 0)
        return true;
    const QString Would = Key == QLatin1Char('\b') ? Delete(Edit, true).Text : Insert(Edit, Key).Text;
    const QString T = IntegerPart(Would);
    // ParseInt also holds the whole part to the int range, in a float field too: with 12 digits
    // allowed, 3000000000 is still refused.
    return T.size() <= MaxDigitLength && (T.isEmpty() || ParseInt(T).has_value());
}

bool TKELMSpinRules::IsPrecisionAllowed(const TSpinText& Edit, QChar Key) const {
    if (Kind != kstFloat || !IsRangeChecked() || Key != Locale.Decimal)
        return true;
    // A separator typed inside a number turns what follows the caret into decimals. In "12345"
    // with the caret at 2 that would be three, so Precision 2 refuses it.
    return Edit.Text.size() - Edit.Caret <= Precision;
}

// Tests the text as it would be after the key. Keys that neither delete nor add a digit or
// separator pass, as they are judged elsewhere.
bool TKELMSpinRules::IsRangeAllowed(const TSpinText& Edit, QChar Key) const {
    if ((Kind != kstInteger && Kind != kstFloat) || !IsRangeChecked())
        return true;
    if (Key != QLatin1Char('\b') && Key != Locale.Decimal && !IsDigit(Key))
        return true;
    return IsWithinTypedLimits(Key == QLatin1Char('\b') ? Delete(Edit, true).Text : Insert(Edit, Key).Text);
}

// Both limits apply whichever flag turned checking on. Text that can't be read as a number fails,
// except an empty one.
bool TKELMSpinRules::IsWithinTypedLimits(const QString& T) const {
    if (T.isEmpty())
        return true;
    // Zero passes so that a field can be typed into from scratch.
    if (Kind == kstInteger) {
        const std::optional<int> V = ParseInt(T);
        return V && (*V == 0 || (MinInteger <= *V && *V <= MaxInteger));
    }
    const std::optional<double> V = ParseFloat(T);
    return V && (std::fabs(*V) <= 1e-12 || (MinFloat <= *V && *V <= MaxFloat));
}

// Key is changed in place: a point, a comma or a float's group separator becomes the locale's
// decimal separator, and the caller must insert that changed key. An integer field then refuses it
// as a separator.
bool TKELMSpinRules::IsValidChar(const TSpinText& Edit, QChar& Key) const {
    if (Kind == kstString)
        return true;
    if (Key == QLatin1Char('.') || Key == QLatin1Char(','))
        Key = Locale.Decimal;
    if (Kind == kstFloat && Key == Locale.Thousands)
        Key = Locale.Decimal;
    bool R = IsSeparator(Key) || IsDigit(Key) || (Signed && Key == QLatin1Char('-'));
    if (!R)
        R = Key.unicode() < 32 && Key != QLatin1Char('\r');
    if (Kind == kstInteger && IsSeparator(Key))
        R = false;
    if (Kind == kstFloat && IsSeparator(Key)) {
        // Only the decimal separator stands in a float; the time and date separators are refused.
        QString Rest = Edit.Text;
        Rest.remove(Edit.Caret, Edit.SelLength);
        R = Key == Locale.Decimal && Precision > 0 && !Rest.contains(Locale.Decimal);
        if (!R)
            return false;
    }
    if (!IsDigitCountAllowed(Edit, Key) || !IsPrecisionAllowed(Edit, Key) || !IsRangeAllowed(Edit, Key))
        return false;
    // Once the decimals are full, another digit after the separator is refused: "1.25" with
    // Precision 2 has P at 2 and a length of 4. With a selection the digit replaces something, so
    // this check is skipped.
    if (Kind == kstFloat && Key != QLatin1Char('\b') && Key != QLatin1Char('\r') && Key != QChar(27)) {
        const int P = int(Edit.Text.indexOf(Locale.Decimal)) + 1;
        if (Precision > 0 && P > 0 && Edit.Caret >= P && Edit.SelLength == 0 &&
            Edit.Text.size() >= P + Precision)
            R = false;
    }
    return R;
}

// Times are overwritten digit by digit, relying on the two-digit layout that FormatTime writes. A
// caret on a separator first hops over it: typing 4 at position 2 of "12:30" gives "12:40" with
// the caret at 4.
TSpinKeyResult TKELMSpinRules::TimeTypeDigit(const TSpinText& Edit, QChar Digit) const {
    int Caret = Edit.Caret;
    if ((ShowSeconds && (Caret == 2 || Caret == 5)) || (!ShowSeconds && Caret == 2))
        ++Caret;
    TSpinKeyResult R{true, false, {Edit.Text, Caret, Caret == Edit.Caret ? Edit.SelLength : 0}};
    // Nothing is written over a selection or at the end of the text. A digit that would make no
    // valid time, such as 3 over the first digit of 12:30, leaves the text alone but keeps the hop
    // over the separator.
    if (Edit.SelLength == 0 && Caret != 2 && Caret != 5 && Caret < Edit.Text.size()) {
        QString T = Edit.Text;
        T[Caret] = Digit;
        if (ParseTime(T))
            R.After = {T, Caret + 1, 0};
    }
    return R;
}

// Digits are set to 0 rather than removed, so the positions of the separators hold. Backspace at
// position 3 of "12:30" skips the separator and gives "10:30" with the caret at 1.
TSpinText TKELMSpinRules::TimeClearDigit(const TSpinText& Edit) const {
    QString T = Edit.Text;
    if (Edit.SelLength > 0) {
        for (int I = Edit.Caret; I < Edit.Caret + Edit.SelLength && I < T.size(); ++I)
            if (IsDigit(T[I]))
                T[I] = QLatin1Char('0');
        return {T, std::max(0, Edit.Caret - 1), 0};
    }
    int B = Edit.Caret - 1;
    if (B >= 0 && B < T.size()) {
        if ((ShowSeconds && (B == 2 || B == 5)) || (!ShowSeconds && B == 2))
            --B;
        T[B] = QLatin1Char('0');
    }
    return {T, std::max(0, B), 0};
}

// The minus works as a toggle wherever the caret stands, so "5" becomes "-5" and back. With a
// selection at the front it replaces the selected part instead: "123" with "12" selected gives
// "-3". An unsigned field is returned unchanged.
TSpinText TKELMSpinRules::TypeSign(const TSpinText& Edit) const {
    if (!Signed)
        return Edit;
    if (Edit.Text.isEmpty() || (Edit.SelLength > 0 && Edit.Caret == 0)) {
        // Typed over a leading selection, or into an empty field, the minus starts a negative
        // number: what follows is typed after it.
        QString Rest = Edit.Text.mid(Edit.SelLength);
        if (Rest.startsWith(QLatin1Char('-')))
            Rest.remove(0, 1);
        return {QLatin1Char('-') + Rest, 1, 0};
    }
    TSpinText After = Edit;
    if (!Edit.Text.contains(QLatin1Char('-')))
        After.Text.prepend(QLatin1Char('-')), ++After.Caret;
    else if (Edit.Text.startsWith(QLatin1Char('-')))
        After.Text.remove(0, 1), After.Caret = std::max(0, After.Caret - 1);
    After.SelLength = std::min(Edit.SelLength, int(After.Text.size()) - After.Caret);
    return After;
}

// An accepted key sets the first flag and carries the new text; a refusal returns Edit as it was.
// The second flag is set for a refused value or character and left off for keys that are passed
// over quietly.
TSpinKeyResult TKELMSpinRules::TypeChar(const TSpinText& Edit, QChar Key) const {
    if ((Kind == kstInteger || Kind == kstFloat) && Key == QLatin1Char('-')) {
        const TSpinText After = TypeSign(Edit);
        const bool Started = Signed && (Edit.Text.isEmpty() || (Edit.SelLength > 0 && Edit.Caret == 0));
        // A sign change that leaves the limits is refused like any other typed value; a lone minus
        // is a start, not a value.
        if ((!Started || After.Text.size() > 1) && IsRangeChecked() && !IsWithinTypedLimits(After.Text))
            return {false, true, Edit};
        return {true, false, After};
    }
    if (Kind == kstTime) {
        if (IsDigit(Key))
            return TimeTypeDigit(Edit, Key);
        if (Key == QLatin1Char('\b'))
            return {true, false, TimeClearDigit(Edit)};
        const bool Quiet = Key == QLatin1Char('\r') || Key == QChar(27);
        return {false, !Quiet, Edit};
    }
    // Enter belongs to the dialog (its default button), never to a text's value.
    if (Kind == kstString && Key == QLatin1Char('\r'))
        return {false, false, Edit};
    if (!IsValidChar(Edit, Key))
        return {false, true, Edit};
    if (Key == QLatin1Char('\b')) {
        // IsValidChar has checked digit count and limits, but not whether the remainder still
        // reads as a number; that is settled here, and refused quietly.
        if (!IsDeleteAllowed(Edit, true))
            return {false, false, Edit};
        return {true, false, Delete(Edit, true)};
    }
    if (Kind != kstString && Key.unicode() < 32)
        return {false, false, Edit};
    // The last check catches what the character rules let through, such as a digit typed before
    // the minus, giving "5-3", or a separator with no digit in the field.
    const TSpinText After = Insert(Edit, Key);
    if (!IsReadable(After.Text))
        return {false, true, Edit};
    return {true, false, After};
}

// Takes the clipboard up to its first line break and puts it over the selection. No rule is
// applied here, so the result may be unreadable.
QString TKELMSpinRules::PastedText(const TSpinText& Edit, const QString& Clipboard) {
    const int Break = int(Clipboard.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    const QString S = Break >= 0 ? Clipboard.left(Break) : Clipboard;
    QString T = Edit.Text;
    T.remove(Edit.Caret, Edit.SelLength);
    T.insert(Edit.Caret, S);
    return T;
}

// The paste is taken whole or not at all. The checks run on a cleaned copy, while the returned
// text keeps the characters as they came; Normalize does a similar cleaning for a whole text.
std::optional<TSpinText> TKELMSpinRules::Paste(const TSpinText& Edit, const QString& Clipboard) const {
    if (Clipboard.isEmpty())
        return std::nullopt;
    const int Break = int(Clipboard.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    const QString S = Break >= 0 ? Clipboard.left(Break) : Clipboard;
    QString W = PastedText(Edit, Clipboard);
    if (Kind == kstInteger) {
        // Plain spaces are dropped, so "1 234" passes as 1234. A no-break space stays and makes
        // the text unreadable.
        W.remove(QLatin1Char(' '));
        const std::optional<int> V = ParseInt(W);
        if (!V || !IsIntInRange(*V) || (!Signed && *V < 0) ||
            (MaxDigitLength > 0 && IntegerPart(W).size() > MaxDigitLength))
            return std::nullopt;
    } else if (Kind == kstFloat) {
        W.remove(QLatin1Char(' '));
        // Points and commas are taken for the decimal separator when the locale's own is absent.
        // With a decimal comma "1.5" passes, while "1.234,5" keeps its point and is refused.
        if (!W.contains(Locale.Decimal))
            W.replace(QLatin1Char('.'), Locale.Decimal).replace(QLatin1Char(','), Locale.Decimal);
        const std::optional<double> V = ParseFloat(W);
        if (!V || !IsFloatInRange(*V) || (!Signed && W.startsWith(QLatin1Char('-'))))
            return std::nullopt;
        if (MaxDigitLength > 0 && IntegerPart(W).size() > MaxDigitLength)
            return std::nullopt;
        // Too many decimals refuse the paste rather than being rounded off, and a Precision of 0
        // or less refuses any separator.
        const int At = int(W.indexOf(Locale.Decimal));
        if (At >= 0 && (Precision <= 0 || W.size() - At - 1 > Precision))
            return std::nullopt;
    } else if (Kind == kstTime) {
        if (!ParseTime(W))
            return std::nullopt;
    }
    TSpinText After = Edit;
    After.Text.remove(Edit.Caret, Edit.SelLength);
    After.Text.insert(Edit.Caret, S);
    After.Caret = Edit.Caret + int(S.size());
    After.SelLength = 0;
    return After;
}

// No result means that nothing was selected; getting Edit back, selection included, means that the
// cut was refused. Cutting the whole text is allowed whatever the limits.
std::optional<TSpinText> TKELMSpinRules::Cut(const TSpinText& Edit) const {
    if (Edit.SelLength <= 0)
        return std::nullopt;
    QString Rest = Edit.Text;
    Rest.remove(Edit.Caret, Edit.SelLength);
    const TSpinText Standard{Rest, Edit.Caret, 0};
    if (Rest.isEmpty())
        return Standard;
    if (Kind == kstInteger) {
        const std::optional<int> V = ParseInt(Rest);
        // The rest is written anew from its value, so cutting the "1" from "1005" leaves "5" and
        // not "005". The caret is then held within the shorter text.
        if (V && IsIntInRange(*V))
            return TSpinText{FormatInt(*V), std::min(Edit.Caret, int(FormatInt(*V).size())), 0};
        return Edit;
    }
    if (Kind == kstFloat) {
        const std::optional<double> V = ParseFloat(Rest);
        if (V && IsFloatInRange(*V) && (MaxDigitLength <= 0 || IntegerPart(Rest).size() <= MaxDigitLength)) {
            const QString T = FormatShortest(*V);
            return TSpinText{T, std::min(Edit.Caret, int(T.size())), 0};
        }
        return Edit;
    }
    // What remains must still be a full time, so cutting "12" out of "12:30" is refused.
    if (Kind == kstTime)
        return ParseTime(Rest) ? std::optional<TSpinText>(Standard) : std::optional<TSpinText>(Edit);
    return Standard;
}

// Removes the selection, not the whole text. Unlike Cut it reports a refusal as no result, and it
// leaves the remainder as it stands without formatting it again.
std::optional<TSpinText> TKELMSpinRules::Clear(const TSpinText& Edit) const {
    if (Edit.Text.isEmpty())
        return Edit;
    QString Rest = Edit.Text;
    Rest.remove(Edit.Caret, Edit.SelLength);
    const TSpinText Standard{Rest, Edit.Caret, 0};
    if (Kind == kstInteger) {
        const std::optional<int> V = ParseInt(Rest);
        return Rest.isEmpty() || (V && IsIntInRange(*V)) ? std::optional<TSpinText>(Standard) : std::nullopt;
    }
    if (Kind == kstFloat) {
        const std::optional<double> V = ParseFloat(Rest);
        const bool Ok =
            Rest.isEmpty() ||
            (V && IsFloatInRange(*V) && (MaxDigitLength <= 0 || IntegerPart(Rest).size() <= MaxDigitLength));
        return Ok ? std::optional<TSpinText>(Standard) : std::nullopt;
    }
    return Standard;
}

// Turns points and commas alike into the decimal separator, so neither works as a group separator:
// "1.234,5" ends up with two and ParseFloat refuses it. Times and strings come back unchanged.
QString TKELMSpinRules::Normalize(const QString& Text) const {
    QString T = Text;
    if (Kind == kstInteger || Kind == kstFloat)
        T.remove(QLatin1Char(' '));
    if (Kind == kstFloat)
        T.replace(QLatin1Char('.'), Locale.Decimal).replace(QLatin1Char(','), Locale.Decimal);
    return T;
}
