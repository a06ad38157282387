/*
 * Answers the calendar's questions about names, formats and today's date from a QLocale. The month
 * title's pattern is worked out once, in the constructor, by cutting the day fields from the long
 * date format; YearMonthText then fills it in for a given date. One shared instance is built on
 * first use and kept until SetCalendarLocale swaps it.
 */
#include "components/KELMCalendarPicker/CalendarLocale.h"

#include "ClientLayer/KelmFunctions.h"

#include <QRegularExpression>

namespace {

// Drops the day (d, dd) and weekday (ddd, dddd) fields and the separators that belonged to them,
// keeping quoted literals as they stand.
QString StripDayFields(const QString& Format) {
    QString Result;
    bool Quoted = false;
    for (int I = 0; I < Format.size(); ++I) {
        const QChar C = Format.at(I);
        if (C == QLatin1Char('\'')) {
            Quoted = !Quoted;
            Result += C;
            continue;
        }
        if (!Quoted && C == QLatin1Char('d')) {
            // The whole run of d is one field, so "dddd, MMMM d, yyyy" becomes "MMMM yyyy".
            while (I + 1 < Format.size() && Format.at(I + 1) == QLatin1Char('d'))
                ++I;
            // The separator after the field ("d. ", ", ") goes with it.
            while (I + 1 < Format.size() && !Format.at(I + 1).isLetter() &&
                   Format.at(I + 1) != QLatin1Char('\''))
                ++I;
            continue;
        }
        Result += C;
    }
    // A day field at the end leaves the separator before it behind: "yyyy-MM-dd" gives "yyyy-MM-",
    // which is cut to "yyyy-MM".
    static const QRegularExpression Tail(QStringLiteral("[\\s,.\\-/]+$"));
    Result.remove(Tail);
    return Result.trimmed();
}

std::shared_ptr<const TCalendarLocale>& Current() {
    static std::shared_ptr<const TCalendarLocale> Instance;
    return Instance;
}

} // namespace

TQtCalendarLocale::TQtCalendarLocale(const QLocale& Locale, const QDate& Today)
    : FLocale(Locale), FToday(Today) {
    FYearMonthPattern = StripDayFields(FLocale.dateFormat(QLocale::LongFormat));
    // A pattern without a year, or with the month in digits, can't serve as a title.
    if (!FYearMonthPattern.contains(QLatin1String("MMM")) || !FYearMonthPattern.contains(QLatin1Char('y')))
        FYearMonthPattern = QStringLiteral("MMMM yyyy");
}

QString TQtCalendarLocale::ShortDayName(int DayOfWeek) const {
    // Qt counts Monday 1 .. Sunday 7.
    const int Day = ((DayOfWeek % 7) + 7) % 7;
    // The wrapping above also takes numbers outside 0..6, so -1 counts as Saturday, 6; Sunday's 0
    // becomes Qt's 7.
    return FLocale.standaloneDayName(Day == 0 ? 7 : Day, QLocale::ShortFormat);
}

QString TQtCalendarLocale::ShortMonthName(int Month) const {
    return FLocale.standaloneMonthName(Month, QLocale::ShortFormat);
}

QString TQtCalendarLocale::YearMonthText(const QDate& Date) const {
    // The title names the month on its own: the stand-alone form, not the one used with a day.
    QString Pattern = FYearMonthPattern;
    const QString Month = FLocale.standaloneMonthName(Date.month(), QLocale::LongFormat);
    // The quotes keep toString from reading the name's letters as format fields: "MMMM yyyy" turns
    // into "'December' yyyy".
    Pattern.replace(QRegularExpression(QStringLiteral("M{3,4}")),
                    QLatin1Char('\'') + Month + QLatin1Char('\''));
    return FLocale.toString(Date, Pattern);
}

int TQtCalendarLocale::FirstDayOfWeek() const {
    // Qt's Sunday, 7, becomes 0; the other days keep their numbers.
    return int(FLocale.firstDayOfWeek()) % 7;
}

QString TQtCalendarLocale::ShortDateText(const QDate& Date) const {
    return FLocale.toString(Date, QLocale::ShortFormat);
}

QDate TQtCalendarLocale::ParseShortDate(const QString& Text) const {
    return ::ParseShortDate(Text, FLocale);
}

QChar TQtCalendarLocale::DateSeparator() const {
    for (QChar C : FLocale.dateFormat(QLocale::ShortFormat))
        if (!C.isLetter() && !C.isSpace())
            return C;
    return QLatin1Char('.');
}

QDate TQtCalendarLocale::Today() const {
    // Without a fixed day the clock is read on each call, so the date moves on at midnight.
    return FToday.isValid() ? FToday : QDate::currentDate();
}

const TCalendarLocale& CalendarLocale() {
    // The returned reference is good only while this object stays installed, so don't keep it
    // across SetCalendarLocale.
    auto& Instance = Current();
    if (!Instance)
        Instance = std::make_shared<TQtCalendarLocale>();
    return *Instance;
}

void SetCalendarLocale(std::shared_ptr<const TCalendarLocale> Locale) {
    Current() = std::move(Locale);
}
