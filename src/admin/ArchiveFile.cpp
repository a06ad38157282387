/*
 * Turns the text of one quote-history file into bars with the times, prices and volumes that an
 * import request carries. DecodeText and ParseArchiveFileName give the text, the symbol and the
 * timeframe; ReadArchiveText then walks the text line by line. A line must pass StringReviews
 * before BarMinutes reads its time, because BarMinutes checks nothing itself; alignment, range and
 * trading time follow, and the price and volume conversions come last. The first refused line ends
 * the walk and empties the bars, so a result holds either bars or a refusal.
 */
#include "admin/ArchiveFile.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "platform/PlatformTexts.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringConverter>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace ArchiveFile {

namespace {

constexpr qint64 cMinutesPerDay = 1440;
// The largest volume text sent; beyond it the number no longer converts exactly.
constexpr long double cMaxVolume = 1e15L;

// Takes "5", "5.", ".5" and a leading sign; an exponent, blanks, grouping or an empty text fail.
bool IsNumber(const QString& Text) {
    // The import reads files in a worker: never destroyed (see platform/NeverDestroyed.h).
    static const QRegularExpression& Number =
        NeverDestroyed<const QRegularExpression>(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return Number.match(Text).hasMatch();
}

// "1.250" gives 3; "1." and "1" give 0.
int DecimalsOf(const QString& Number) {
    const qsizetype Point = Number.indexOf(QLatin1Char('.'));
    return Point < 0 ? 0 : int(Number.size() - Point - 1);
}

// The day is rounded down, so the fraction is never negative: -720 minutes give day -1 and
// fraction 0.5, and the result is -1.5, noon of the day before day 0.
TDateTime MinutesToDateTime(qint64 Minutes) {
    const qint64 Days = Minutes >= 0 ? Minutes / cMinutesPerDay : -((-Minutes + cMinutesPerDay - 1) / cMinutesPerDay);
    const double Fraction = double(Minutes - Days * cMinutesPerDay) / double(cMinutesPerDay);
    // Before day 0 the fraction counts away from zero.
    return Days >= 0 ? double(Days) + Fraction : double(Days) - Fraction;
}

// The server time as whole milliseconds.
qint64 DateTimeToMs(TDateTime Value) {
    const double Days = std::trunc(Value);
    // The inverse of the rule in MinutesToDateTime: -1.5 is day -1 plus half a day, which is
    // -43,200,000 ms. Rounding the fraction takes out the error of the floating-point day count.
    const double Fraction = std::fabs(Value - Days);
    return qint64(Days) * DateTimeUnit::cMSecsPerDay + std::llround(Fraction * double(DateTimeUnit::cMSecsPerDay));
}

} // namespace

bool IsFileTimeframe(int Minutes) {
    return Minutes == 1 || Minutes == 15 || Minutes == 60 || Minutes == 1440;
}

// "EURUSD1440" is tried as 0, 40, 440 and 1440, and the last one fits. A number that is a
// timeframe still has to leave a text that SymbolOf knows, otherwise a longer number is tried.
// Symbol and Minutes stay untouched when the result is false.
bool ParseArchiveFileName(const QString& BaseName, const std::function<QString(const QString&)>& SymbolOf,
                          QString& Symbol, int& Minutes) {
    qsizetype Digits = 0;
    while (Digits < BaseName.size() && BaseName.at(BaseName.size() - 1 - Digits).isDigit())
        ++Digits;
    // The timeframes have at most four digits.
    for (qsizetype Length = 1; Length <= std::min<qsizetype>(Digits, 4); ++Length) {
        const int Value = BaseName.right(Length).toInt();
        if (!IsFileTimeframe(Value))
            continue;
        const QString Prefix = BaseName.left(BaseName.size() - Length);
        if (Prefix.isEmpty())
            continue;
        const QString Found = SymbolOf(Prefix);
        if (!Found.isEmpty()) {
            Symbol = Found;
            Minutes = Value;
            return true;
        }
    }
    return false;
}

// The patterns come first because they fix the lengths that left(2) and right(2) rely on. QDate
// then refuses dates such as 2023.02.30, which have the right shape. Fields beyond the seventh
// must be numbers too, so a trailing comma, which leaves an empty field, fails the line.
bool StringReviews(const QStringList& Fields) {
    if (Fields.size() < 7)
        return false;
    static const QRegularExpression& Date =
        NeverDestroyed<const QRegularExpression>(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
    static const QRegularExpression& Time =
        NeverDestroyed<const QRegularExpression>(QStringLiteral("^\\d{2}:\\d{2}$"));
    if (!Date.match(Fields[0]).hasMatch() || !Time.match(Fields[1]).hasMatch())
        return false;
    if (!QDate::fromString(Fields[0], QStringLiteral("yyyy.MM.dd")).isValid())
        return false;
    const int Hour = Fields[1].left(2).toInt();
    const int Minute = Fields[1].right(2).toInt();
    if (Hour > 23 || Minute > 59)
        return false;
    for (qsizetype I = 2; I < Fields.size(); ++I)
        if (!IsNumber(Fields[I]))
            return false;
    return true;
}

// Needs fields that passed StringReviews. 1900.01.01 at 00:30 is two days after day 0, so 2 * 1440
// + 30 = 2910.
qint64 BarMinutes(const QStringList& Fields) {
    const QDate Date = QDate::fromString(Fields[0], QStringLiteral("yyyy.MM.dd"));
    const qint64 Days = DateTimeUnit::DateTimeEpoch().daysTo(Date);
    return Days * cMinutesPerDay + Fields[1].left(2).toInt() * 60 + Fields[1].right(2).toInt();
}

bool IsBarTimeOfPeriod(qint64 Minutes, int PeriodMinutes) {
    // The second modulo keeps the minute of the day positive before day 0: -15 becomes 1425.
    const qint64 OfDay = ((Minutes % cMinutesPerDay) + cMinutesPerDay) % cMinutesPerDay;
    switch (PeriodMinutes) {
    case 1:
        return true;
    case 15:
        return OfDay % 15 == 0;
    default:
        return OfDay % 60 == 0;
    }
}

// Works on the text, so no floating-point rounding gets in: "1.23456" with 3 digits gives "1234".
// A sign is carried over as it stands, and ".2" with 0 digits gives an empty text;
// IsWholePriceText judges both afterwards.
QString NormalizePriceText(const QString& Price, int Digits) {
    const qsizetype Point = Price.indexOf(QLatin1Char('.'));
    if (Point < 0)
        return Price + QString(Digits, QLatin1Char('0'));
    QString Decimals = Price.mid(Point + 1).left(Digits);
    Decimals += QString(Digits - Decimals.size(), QLatin1Char('0'));
    return Price.left(Point) + Decimals;
}

std::optional<QString> ScaleVolume(const QString& Volume, const QString& Open, int Digits) {
    bool Ok = false;
    const long double Value = Volume.toDouble(&Ok);
    if (!Ok || !IsNumber(Volume))
        return std::nullopt;
    // Open "1.234" and 5 digits give exponent 2, so a volume of 12 becomes 1200. Open "1.23456"
    // and 3 digits give -2, so 250 becomes 2.5 and is rounded to 2.
    const int Exponent = Digits - DecimalsOf(Open);
    if (Exponent < -30 || Exponent > 30)
        return std::nullopt;
    const long double Scaled = Value * std::pow(10.0L, Exponent);
    // This check has to precede the cast below: converting a value outside qint64's range is
    // undefined.
    if (!std::isfinite(Scaled) || std::fabs(Scaled) > cMaxVolume)
        return std::nullopt;
    // nearbyint rounds half to even in the default rounding mode.
    const int Mode = std::fegetround();
    // The rounding mode belongs to the whole thread, so the caller's mode is put back right after
    // the call.
    std::fesetround(FE_TONEAREST);
    const long double Rounded = std::nearbyint(Scaled);
    std::fesetround(Mode);
    return QString::number(qint64(Rounded));
}

QString DecodeText(const QByteArray& Content) {
    if (const std::optional<QStringConverter::Encoding> Encoding = QStringConverter::encodingForData(Content);
        Encoding && (Content.startsWith("\xEF\xBB\xBF") || Content.startsWith("\xFF\xFE") ||
                     Content.startsWith("\xFE\xFF"))) {
        // The decoder drops the byte-order mark, which would otherwise stand before the first date
        // and fail its pattern.
        QStringDecoder Decoder(*Encoding);
        return Decoder.decode(Content);
    }
    return QString::fromLocal8Bit(Content);
}

// An empty text, a lone "-" and a leading "+" are refused, although IsNumber lets "+1" through.
bool IsWholePriceText(const QString& Price) {
    const qsizetype First = Price.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (Price.size() <= First)
        return false;
    for (qsizetype I = First; I < Price.size(); ++I)
        if (Price.at(I) < QLatin1Char('0') || Price.at(I) > QLatin1Char('9'))
            return false;
    return true;
}

TLineReasons TLineReasons::Current() {
    // The values fill the struct by position, so their order must follow the declaration of
    // TLineReasons.
    return {cUAFLineTooLong,        cUAFLastLineUnended, cUAFNotABar,
            cUAFTimeNotOfTimeframe, cUAFVolumeNotWhole,  cUAFPriceNotWhole};
}

TFileResult ReadArchiveText(const QString& Text, const TFileRequest& Request) {
    TFileResult Result;
    const qint64 StartMs = DateTimeToMs(Request.RangeStart);
    const qint64 EndMs = DateTimeToMs(Request.RangeEnd);
    // The difference comes in hours, while bar times are counted in minutes.
    const qint64 Shift = qint64(Request.TimeDifference) * 60;
    qsizetype From = 0;
    int LineNumber = 0;
    auto Refuse = [&](TFileOutcome Kind, const QStringList& Fields, const QString& Why) {
        Result.BadLines << TBadLine{LineNumber, Kind, Fields.mid(0, 7), Why};
        if (Kind == foUnsupportedFormat)
            Result.BadFields = Fields.mid(0, 7);
    };
    // From may equal the text's size: that pass handles an empty text, or the empty rest after the
    // final line break.
    while (From <= Text.size() && Result.BadLines.isEmpty()) {
        ++LineNumber;
        qsizetype To = Text.indexOf(QLatin1Char('\n'), From);
        const bool Ended = To >= 0;
        if (To < 0)
            To = Text.size();
        // A line that is too long is not copied whole; the limit still leaves room for a carriage
        // return.
        QString Line = Text.mid(From, std::min<qsizetype>(To - From, cMaxLineLength + 2));
        const bool TooLong = To - From > cMaxLineLength + 1;
        From = To + 1;
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        // An empty line further up does not stop here; it fails StringReviews and refuses the
        // file.
        if (Line.isEmpty() && From > Text.size())
            break; // the line break that ends the last line
        const QStringList Fields = Line.split(QLatin1Char(','));
        if (TooLong) {
            Refuse(foInvalidFormat, QStringList(),
                   PlatformTexts::FillS(Request.Reasons.LineTooLong, {QString::number(cMaxLineLength)}));
            break;
        }
        if (!Ended && !Request.LastLineAtRest) {
            Refuse(foInvalidFormat, Fields, Request.Reasons.LastLineUnended);
            break;
        }
        if (!StringReviews(Fields)) {
            Refuse(foInvalidFormat, Fields, Request.Reasons.NotABar);
            break;
        }
        qint64 Minutes = BarMinutes(Fields);
        // An hourly bar is moved back to its full hour, 10:59 to 10:00, so the alignment check
        // below cannot fail for this timeframe. A daily bar is not moved.
        if (Request.Minutes == 60)
            Minutes -= ((Minutes % 60) + 60) % 60;
        if (!IsBarTimeOfPeriod(Minutes, Request.Minutes)) {
            Refuse(foUnsupportedFormat, Fields, Request.Reasons.TimeNotOfTimeframe);
            break;
        }
        // The range is the window's, moved back into the file's time.
        const qint64 FileMs = Minutes * 60000;
        // With a shift of 2 hours, a window from 10:00 takes file times from 08:00. The extra
        // millisecond on each side absorbs rounding of the window's bounds. A line outside the
        // range is skipped, but it has already had to pass the format checks.
        if (FileMs < StartMs - Shift * 60000 - 1 || FileMs > EndMs - Shift * 60000 + 1)
            continue;
        const TDateTime BarTime = MinutesToDateTime(Minutes + Shift);
        if (Request.IsTradeTime && !Request.IsTradeTime(BarTime))
            continue;
        const std::optional<QString> Volume = ScaleVolume(Fields[6], Fields[2], Request.Digits);
        Unit_QueryTypes::TArchiveQuote Bar;
        Bar.DateTime = BarTime;
        Bar.Open = NormalizePriceText(Fields[2], Request.Digits);
        Bar.High = NormalizePriceText(Fields[3], Request.Digits);
        Bar.Low = NormalizePriceText(Fields[4], Request.Digits);
        Bar.Close = NormalizePriceText(Fields[5], Request.Digits);
        if (!Volume) {
            Refuse(foInvalidFormat, Fields, Request.Reasons.VolumeNotWhole);
            break;
        }
        // ".2" at 0 digits has no points at all; the server takes only whole numbers of points.
        if (!IsWholePriceText(Bar.Open) || !IsWholePriceText(Bar.High) || !IsWholePriceText(Bar.Low) ||
            !IsWholePriceText(Bar.Close)) {
            Refuse(foInvalidFormat, Fields, Request.Reasons.PriceNotWhole);
            break;
        }
        Bar.Volume = *Volume;
        Result.Bars << Bar;
        ++Result.BarLines;
    }
    // Bars read before the refused line are dropped, so no part of a bad file is sent.
    if (!Result.BadLines.isEmpty()) {
        Result.Bars.clear();
        Result.BarLines = 0;
        Result.Outcome = Result.BadLines.first().Kind;
        return Result;
    }
    // A file written newest first is turned round. The first and last bars decide this; the bars
    // are not sorted.
    if (Result.Bars.size() > 1 && Result.Bars.last().DateTime < Result.Bars.first().DateTime)
        std::reverse(Result.Bars.begin(), Result.Bars.end());
    // A readable file whose lines all fall outside the range or trading time ends as foNoData, not
    // as an error.
    Result.Outcome = Result.Bars.isEmpty() ? foNoData : foBars;
    return Result;
}

} // namespace ArchiveFile
