/*
 * Turns durations, deposit codes and tagged text into display strings, and checks what users type
 * as dates, addresses, host names, ports and server numbers. The functions share no data; the one
 * chain is IsValidKelmDate, which reads its text through ParseShortDate. The IP and host checks
 * take the text untrimmed, so a stray blank makes them fail.
 */
#include "ClientLayer/KelmFunctions.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"

#include <QDate>
#include <QRegularExpression>

// The tests run from the largest unit down and the first one reached wins, so their order matters:
// 3599 seconds give 59 minutes, 3600 give 1 hour. A month counts as 30 days and a year as 365, so
// 360 to 364 days read as 12 months.
QString PeriodToText(std::uint32_t Seconds) {
    const auto Unit = [](const QString& Caption, std::uint32_t Count) {
        return Caption + QLatin1Char(' ') + QString::number(Count);
    };
    if (Seconds >= 31536000u)
        return Unit(cOPYear, Seconds / 31536000u);
    if (Seconds >= 2592000u)
        return Unit(COPMonths, Seconds / 2592000u);
    if (Seconds >= 86400u)
        return Unit(cOPDay, Seconds / 86400u);
    if (Seconds >= 3600u)
        return Unit(cOPHour, (Seconds % 86400u) / 3600u);
    if (Seconds >= 60u)
        return Unit(cOPMinutes, (Seconds % 3600u) / 60u);
    return Unit(cOPSeconds, Seconds % 60u);
}

// 90061 seconds give the day count 1 and the time 01:01:01; the day count is not padded.
QString SecondsToDaysTimeText(std::uint32_t Seconds) {
    const auto TwoDigits = [](std::uint32_t Value) {
        return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0'));
    };
    return QString::number(Seconds / 86400u) + QLatin1Char(' ') + cOPDay + QLatin1Char(' ') +
           TwoDigits((Seconds % 86400u) / 3600u) + QLatin1Char(':') + TwoDigits((Seconds % 3600u) / 60u) +
           QLatin1Char(':') + TwoDigits(Seconds % 60u);
}

QString DepositTypeText(std::uint8_t DepositType) {
    switch (DepositType) {
    case 0:
        return cDOFStatusIO;
    case 1:
        return cDOFStatusTransfer;
    case 2:
        return cWCTBonusCompletion;
    case 3:
        return cWCTBonusSpend;
    default:
        return QString();
    }
}

QString StripHtmlTags(const QString& Text) {
    // At least one character is needed between the brackets, so "<>" stays in the text.
    static const QRegularExpression Tag(QStringLiteral(R"(<\/?[^>]+>)"));
    QString Result = Text;
    // One pass is enough: no "<" before a removed tag can open a new one (it would have started an
    // earlier match), so searching again from the start would find the same tags, only slower.
    Result.remove(Tag);
    if (Result.endsWith(QLatin1Char(' ')))
        Result.chop(1);
    return Result;
}

// The locale's short date format made lenient as users type dates: one or two digits for day and
// month, and two or four for the year (two-digit years fall within 50 years before the current one
// and the rest of that century).
QDate ParseShortDate(const QString& Text, const QLocale& Locale) {
    QString Format = Locale.dateFormat(QLocale::ShortFormat);
    // A format with a month name is left alone: shortening "MM" inside "MMM" would change what it
    // reads.
    if (!Format.contains(QLatin1String("MMM"))) {
        Format.replace(QLatin1String("dd"), QLatin1String("d"));
        Format.replace(QLatin1String("MM"), QLatin1String("M"));
    }
    const QString Trimmed = Text.trimmed();
    // This test must come before the widening below, which would turn "yyyy" into eight letters.
    if (Format.contains(QLatin1String("yyyy")))
        return Locale.toDate(Trimmed, Format);
    QString LongYear = Format;
    LongYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QDate Date = Locale.toDate(Trimmed, LongYear);
    if (Date.isValid())
        return Date;
    Date = Locale.toDate(Trimmed, Format);
    if (!Date.isValid())
        return Date;
    const int CurrentYear = QDate::currentDate().year();
    // The last two digits of the parsed year are put into the current century. In 2060, "05" gives
    // 2005, which is below 2010 and becomes 2105, while "10" stays 2010.
    int Year = CurrentYear / 100 * 100 + Date.year() % 100;
    if (Year < CurrentYear - 50)
        Year += 100;
    return QDate(Year, Date.month(), Date.day());
}

bool IsValidKelmDate(const QString& Text, const QLocale& Locale) {
    const QDate Date = ParseShortDate(Text, Locale);
    if (!Date.isValid()) {
        LogMessage(QStringLiteral("Error in IsValidKelmDate: '%1' is not a valid date").arg(Text),
                   QStringLiteral("Info"), 0, -1);
        return false;
    }
    // The epoch day itself fails, and a date that is too early is refused without a log entry.
    return Date > DateTimeUnit::DateTimeEpoch();
}

bool IsValidIPAddress(const QString& Text) {
    if (Text.isEmpty())
        return false;
    for (QChar C : Text)
        if (C != QLatin1Char('.') && (C < QLatin1Char('0') || C > QLatin1Char('9')))
            return false;
    const QStringList Parts = Text.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return false;
    // The character test above keeps signs and blanks out, and the limit of three digits keeps
    // toInt from overflowing. "0" passes, "01" and "256" do not.
    for (const QString& Part : Parts) {
        if (Part.isEmpty() || Part.size() > 3)
            return false;
        if (Part.size() > 1 && Part[0] == QLatin1Char('0'))
            return false;
        if (Part.toInt() > 255)
            return false;
    }
    return true;
}

bool IsValidHostName(const QString& Text) {
    if (Text.isEmpty())
        return false;
    const QStringList Labels = Text.split(QLatin1Char('.'));
    if (Labels.size() < 2)
        return false;
    for (const QString& Label : Labels) {
        if (Label.size() < 2 || Label.size() > 63)
            return false;
        for (QChar C : Label) {
            const char16_t U = C.unicode();
            const bool Allowed =
                (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9') || U == u'-';
            if (!Allowed)
                return false;
        }
        if (Label.startsWith(QLatin1Char('-')) || Label.endsWith(QLatin1Char('-')) ||
            Label.contains(QLatin1String("--")))
            return false;
    }
    const QString& Last = Labels.last();
    return !std::all_of(Last.begin(), Last.end(),
                        [](QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); });
}

bool IsValidPort(const QString& Text) {
    int Value = 0;
    return TryTextToInt(Text, Value) && Value >= 0 && Value <= 65535;
}

bool IsValidServerNumber(const QString& Text) {
    if (Text.isEmpty())
        return true;
    int Value = 0;
    return TryTextToInt(Text, Value) && Value >= 0 && Value <= 1000;
}
