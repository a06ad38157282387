#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <memory>

// What the calendars read from the user's locale: the calendar type, the abbreviated day and month
// names, the year-month title, the first day of the week, the short date format and today's date.
// One object serves the whole program; tests pin a locale and a day with SetCalendarLocale.
class TCalendarLocale {
public:
    virtual ~TCalendarLocale() = default;

    // The desktop's calendar type: 1 is the Gregorian calendar; 3 and 5 count years in eras.
    virtual int CalendarType() const = 0;
    // DayOfWeek 0 is Sunday .. 6 Saturday.
    virtual QString ShortDayName(int DayOfWeek) const = 0;
    // Month 1..12.
    virtual QString ShortMonthName(int Month) const = 0;
    // The title of a month view, e.g. "December 2024".
    virtual QString YearMonthText(const QDate& Date) const = 0;
    // The era's name, shown under the years of the calendar types 3 and 5.
    virtual QString EraName(const QDate& Date) const = 0;
    // 0 Sunday .. 6 Saturday.
    virtual int FirstDayOfWeek() const = 0;
    virtual QString ShortDateText(const QDate& Date) const = 0;
    // A typed date in the short date format; invalid when it is none.
    virtual QDate ParseShortDate(const QString& Text) const = 0;
    virtual QChar DateSeparator() const = 0;
    virtual QDate Today() const = 0;
};

// The facts of a QLocale (the Gregorian calendar only) and the system clock's date; a fixed day
// when Today is valid.
class TQtCalendarLocale : public TCalendarLocale {
public:
    explicit TQtCalendarLocale(const QLocale& Locale = QLocale(), const QDate& Today = QDate());

    int CalendarType() const override { return 1; }
    QString ShortDayName(int DayOfWeek) const override;
    QString ShortMonthName(int Month) const override;
    QString YearMonthText(const QDate& Date) const override;
    QString EraName(const QDate&) const override { return QString(); }
    int FirstDayOfWeek() const override;
    QString ShortDateText(const QDate& Date) const override;
    QDate ParseShortDate(const QString& Text) const override;
    QChar DateSeparator() const override;
    QDate Today() const override;

    // The locale's long date format without its day and weekday, e.g. "MMMM yyyy".
    QString YearMonthPattern() const { return FYearMonthPattern; }

private:
    QLocale FLocale;
    QDate FToday;
    QString FYearMonthPattern;
};

const TCalendarLocale& CalendarLocale();
// Replaces the program's calendar locale; nullptr restores the user's own.
void SetCalendarLocale(std::shared_ptr<const TCalendarLocale> Locale);
