#include "ClientLayer/Captions.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <ostream>
#include <string>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QDateTime& Value, std::ostream* Out) {
    *Out << Value.toString(Qt::ISODate).toStdString();
}

namespace {

using DateTimeInput::MayBecome;
using DateTimeInput::Read;

const QDate cToday(2026, 12, 16);
// The field's value before the typing: a day and a time no typed text has.
const QDateTime cBase(QDate(2025, 7, 20), QTime(13, 14, 15));

const char* const cLocales[] = {"C", "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};

// The display forms the windows give their pickers, and the locale's own short date.
std::vector<QString> DisplayForms(const QLocale& Locale) {
    return {QStringLiteral("yyyy.MM.dd HH:mm"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy.MM.dd"),
            DateTimeInput::LocaleDateFormat(Locale)};
}

bool HasTime(const QString& Format) {
    return Format.contains(QLatin1Char('H'));
}

class DateTimeReadTest : public ::testing::Test {
protected:
    void SetUp() override { DateTimeInput::SetToday(cToday); }
    void TearDown() override { DateTimeInput::SetToday({}); }

    // Every prefix of a text that reads may still become it: nothing is refused half-typed.
    static void ExpectTypedKeyByKey(const QString& Text, const QString& Format, const QLocale& Locale) {
        for (qsizetype Length = 1; Length <= Text.size(); ++Length)
            EXPECT_TRUE(MayBecome(Text.left(Length), Format, Locale)) << Text.left(Length).toStdString();
    }
};

// 5 November 2026 as the managers of each locale write it: every field reads it, whatever it shows,
// with the time after it in a field that has one (the day's start when none is typed), and each
// text can be typed key by key.
TEST_F(DateTimeReadTest, EveryFormOfTheLocaleReadsInEveryField) {
    struct TCase {
        const char* Locale;
        std::vector<const char*> Texts;
    };
    const std::vector<const char*> CTexts{"5 Nov 2026",  "05 nov 2026", "5 November 2026", "5 NOVEMBER 2026",
                                          "5 Nov. 2026", "2026-11-05",  "2026.11.05",      "2026.11.5"};
    const TCase Cases[] = {
        {"C", CTexts},
        {"C.UTF-8", CTexts},
        {"en_US.UTF-8",
         {"11/5/26", "11/05/26", "11/5/2026", "11/05/2026", "Nov 5, 2026", "Nov 5 2026", "nov 5, 26",
          "November 5, 2026", "NOVEMBER 05, 2026", "2026-11-05", "2026.11.05"}},
        {"de_DE.UTF-8",
         {"05.11.26", "5.11.26", "05.11.2026", "5.11.2026", "5. Nov. 2026", "5. Nov 2026", "5 Nov 2026",
          "5 nov. 26", "5. November 2026", "5. NOVEMBER 2026", "2026-11-05", "2026.11.05"}},
        {"fr_FR.UTF-8",
         {"05/11/2026", "5/11/2026", "05/11/26", "5 nov. 2026", "5 nov 2026", "5 NOV. 2026",
          "5 novembre 2026", "5 Novembre 26", "2026-11-05", "2026.11.05"}},
    };
    const QDate Meant(2026, 11, 5);
    for (const TCase& Case : Cases) {
        const QLocale Locale{QString::fromLatin1(Case.Locale)};
        for (const QString& Format : DisplayForms(Locale)) {
            std::vector<QString> Texts{Locale.toString(QDateTime(Meant, QTime(10, 0)), Format)};
            for (const char* T : Case.Texts)
                Texts.push_back(QString::fromUtf8(T));
            for (const QString& Date : Texts) {
                struct TTyped {
                    QString Text;
                    QTime Time;
                };
                std::vector<TTyped> Typed{{Date, HasTime(Format) ? QTime(0, 0) : cBase.time()}};
                if (HasTime(Format) && Date != Texts.front()) {
                    Typed.push_back({Date + QStringLiteral(" 10:00"), QTime(10, 0)});
                    Typed.push_back({Date + QStringLiteral(" 7:05:09"), QTime(7, 5, 9)});
                } else if (HasTime(Format)) {
                    Typed.front().Time = QTime(10, 0);
                }
                for (const TTyped& T : Typed) {
                    SCOPED_TRACE(std::string(Case.Locale) + " | " + Format.toStdString() + " <- " +
                                 T.Text.toStdString());
                    const DateTimeInput::TReading R = Read(T.Text, Format, cBase, Locale);
                    EXPECT_EQ(R.Refusal, QString());
                    EXPECT_EQ(R.Value, QDateTime(Meant, T.Time));
                    ExpectTypedKeyByKey(T.Text, Format, Locale);
                }
            }
        }
    }
}

// Every month by its names, full and abbreviated, as each locale writes them, typed key by key.
TEST_F(DateTimeReadTest, EveryMonthReadsByItsNames) {
    struct TCase {
        const char* Locale;
        const char* Full;
        const char* Abbreviated;
    };
    const TCase Cases[] = {
        {"C", "d MMMM yyyy", "d MMM yyyy"},
        {"C.UTF-8", "d MMMM yyyy", "d MMM yyyy"},
        {"en_US.UTF-8", "MMMM d, yyyy", "MMM d, yyyy"},
        {"de_DE.UTF-8", "d. MMMM yyyy", "d. MMM yyyy"},
        {"fr_FR.UTF-8", "d MMMM yyyy", "d MMM yyyy"},
    };
    for (const TCase& Case : Cases) {
        const QLocale Locale{QString::fromLatin1(Case.Locale)};
        for (const QString& Format : DisplayForms(Locale)) {
            for (int Month = 1; Month <= 12; ++Month) {
                const QDate Meant(2026, Month, 15);
                for (const char* Written : {Case.Full, Case.Abbreviated}) {
                    const QString Typed = Locale.toString(Meant, QString::fromLatin1(Written));
                    SCOPED_TRACE(std::string(Case.Locale) + " | " + Format.toStdString() + " <- " +
                                 Typed.toStdString());
                    const DateTimeInput::TReading R = Read(Typed, Format, cBase, Locale);
                    EXPECT_EQ(R.Refusal, QString());
                    EXPECT_EQ(R.Value.date(), Meant);
                    ExpectTypedKeyByKey(Typed, Format, Locale);
                }
            }
        }
    }
}

// What the manager meant, or the refusal and why: the rows the issue found, two-digit years around
// the 80/20 bounds (today is 16 December 2026), texts two forms read differently, days that do not
// exist, times.
TEST_F(DateTimeReadTest, TheDateMeantOrTheReason) {
    struct TCase {
        const char* Locale;
        const char* Format;
        const char* Typed;
        QDateTime Expected; // invalid: refused
        QString Reason = {};
    };
    const auto At = [](int Y, int M, int D, int H = 0, int Min = 0) {
        return QDateTime(QDate(Y, M, D), QTime(H, Min));
    };
    const auto Day = [](int Y, int M, int D) { return QDateTime(QDate(Y, M, D), cBase.time()); };
    const auto Ambiguous = [](const char* First, const char* Second) {
        return QString(cMCPAmbiguousDate)
            .replace(cMCPAmbiguousDate.indexOf(QLatin1String("%s")), 2, QString::fromUtf8(First))
            .replace(QLatin1String("%s"), QString::fromUtf8(Second));
    };
    const TCase Cases[] = {
        // The German short date in the archive's year-first field: 6 November 2026, never 2006.
        {"de_DE.UTF-8", "yyyy.MM.dd HH:mm", "06.11.26 10:00", At(2026, 11, 6, 10)},
        {"de_DE.UTF-8", "yyyy.MM.dd", "06.11.26", Day(2026, 11, 6)},
        {"de_DE.UTF-8", "yyyy.MM.dd HH:mm", "05.11.2026 10:00", At(2026, 11, 5, 10)},
        {"en_US.UTF-8", "yyyy.MM.dd HH:mm", "11/5/2026 10:00", At(2026, 11, 5, 10)},
        {"fr_FR.UTF-8", "yyyy.MM.dd HH:mm", "05/11/2026 10:00", At(2026, 11, 5, 10)},
        {"C.UTF-8", "yyyy.MM.dd HH:mm", "2026-11-05 10:00", At(2026, 11, 5, 10)},
        {"de_DE.UTF-8", "d.M.yyyy", "2026-11-05", Day(2026, 11, 5)},
        // A year-first form never takes two digits; a locale without a day-first short date reads none.
        {"C", "yyyy.MM.dd HH:mm", "06.11.26 10:00", {}, cLSWrongFormat},
        {"de_DE.UTF-8", "yyyy.MM.dd", "26-11-06", {}, cLSWrongFormat},
        {"de_DE.UTF-8", "yyyy.MM.dd", "26.11.06", Day(2006, 11, 26)},
        {"en_US.UTF-8", "yyyy.MM.dd", "26/11/06", {}, cMCPIncorrectDate},
        {"fr_FR.UTF-8", "dd.MM.yyyy", "05.11.26", {}, cLSWrongFormat},
        // Two-digit years: 80 years back is in, 20 years ahead is not.
        {"de_DE.UTF-8", "dd.MM.yyyy", "16.12.46", Day(1946, 12, 16)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "15.12.46", Day(2046, 12, 15)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "17.12.46", Day(1946, 12, 17)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "01.01.47", Day(1947, 1, 1)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "31.12.45", Day(2045, 12, 31)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "31.12.99", Day(1999, 12, 31)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "01.01.00", Day(2000, 1, 1)},
        {"en_US.UTF-8", "yyyy.MM.dd HH:mm", "12/15/46 8:30", At(2046, 12, 15, 8, 30)},
        {"en_US.UTF-8", "yyyy.MM.dd HH:mm", "12/16/46 8:30", At(1946, 12, 16, 8, 30)},
        {"fr_FR.UTF-8", "yyyy.MM.dd", "29/02/48", Day(1948, 2, 29)},
        {"fr_FR.UTF-8", "yyyy.MM.dd", "29/02/00", Day(2000, 2, 29)},
        {"fr_FR.UTF-8", "yyyy.MM.dd", "5 déc. 46", Day(2046, 12, 5)},
        // Two forms, two dates: refused, naming both; two forms, one date: read.
        {"fr_FR.UTF-8", "MM/dd/yyyy", "05/11/2026", {}, Ambiguous("11 mai 2026", "5 novembre 2026")},
        {"fr_FR.UTF-8",
         "MM/dd/yyyy HH:mm",
         "11/05/2026 10:00",
         {},
         Ambiguous("5 novembre 2026", "11 mai 2026")},
        {"en_US.UTF-8", "dd/MM/yyyy", "11/5/2026", {}, Ambiguous("May 11, 2026", "November 5, 2026")},
        {"fr_FR.UTF-8", "MM/dd/yyyy", "13/05/2026", Day(2026, 5, 13)},
        {"fr_FR.UTF-8", "MM/dd/yyyy", "05/05/2026", Day(2026, 5, 5)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "05.11.2026", Day(2026, 11, 5)},
        // Days that do not exist.
        {"de_DE.UTF-8", "yyyy.MM.dd HH:mm", "30.02.2026 10:00", {}, cMCPIncorrectDate},
        {"de_DE.UTF-8", "dd.MM.yyyy", "30.02.2026", {}, cMCPIncorrectDate},
        {"de_DE.UTF-8", "dd.MM.yyyy", "29.02.27", {}, cMCPIncorrectDate},
        {"de_DE.UTF-8", "dd.MM.yyyy", "29.02.28", Day(2028, 2, 29)},
        {"de_DE.UTF-8", "dd.MM.yyyy", "31. April 2026", {}, cMCPIncorrectDate},
        {"en_US.UTF-8", "M/d/yyyy", "Feb 30, 2026", {}, cMCPIncorrectDate},
        {"fr_FR.UTF-8", "dd/MM/yyyy", "30 févr. 2026", {}, cMCPIncorrectDate},
        {"C", "dd.MM.yyyy", "2026.13.01", {}, cMCPIncorrectDate},
        {"C", "dd.MM.yyyy", "00.01.2026", {}, cMCPIncorrectDate},
        // Times: after the date in a field that has one, alone in a time field.
        {"C", "yyyy.MM.dd HH:mm", "2026.11.05 24:00", {}, cMFInvalidValue},
        {"C", "yyyy.MM.dd HH:mm", "2026.11.05 10:60", {}, cMFInvalidValue},
        {"C", "yyyy.MM.dd HH:mm", "2026.11.05 10", {}, cLSWrongFormat},
        {"C", "yyyy.MM.dd HH:mm", "10:00 2026.11.05", {}, cLSWrongFormat},
        {"C", "yyyy.MM.dd", "2026.11.05 10:00", {}, cLSWrongFormat},
        {"C", "HH:mm:ss", "10:00", QDateTime(cBase.date(), QTime(10, 0))},
        {"C", "HH:mm", "10:00:30", QDateTime(cBase.date(), QTime(10, 0, 30))},
        {"C", "HH:mm", "1000", {}, cLSWrongFormat},
        {"C", "HH:mm", "2026.11.05 10:00", {}, cLSWrongFormat},
        // Not a date.
        {"en_US.UTF-8", "M/d/yyyy", "Nov 2026", {}, cLSWrongFormat},
        {"de_DE.UTF-8", "dd.MM.yyyy", "5. Novx 2026", {}, cLSWrongFormat},
        {"de_DE.UTF-8", "dd.MM.yyyy", "5..11.2026", {}, cLSWrongFormat},
        {"C", "dd.MM.yyyy", "", {}, cLSWrongFormat},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Locale) + " | " + Case.Format + " <- " + Case.Typed);
        const QLocale Locale{QString::fromLatin1(Case.Locale)};
        const DateTimeInput::TReading R =
            Read(QString::fromUtf8(Case.Typed), QString::fromLatin1(Case.Format), cBase, Locale);
        EXPECT_EQ(R.Value, Case.Expected);
        EXPECT_EQ(R.Refusal, Case.Reason);
    }
}

// While typed, a text is refused only once no date can come of it.
TEST_F(DateTimeReadTest, ATextIsRefusedWhileTypedOnlyWhenNoDateCanComeOfIt) {
    struct TCase {
        const char* Locale;
        const char* Format;
        const char* Typed;
    };
    const TCase Cases[] = {
        {"C", "dd.MM.yyyy", "5x"},
        {"de_DE.UTF-8", "yyyy.MM.dd HH:mm", "2026#"},
        {"fr_FR.UTF-8", "dd/MM/yyyy", "5 nov. 2026 10:00"}, // no time in a date field
        {"de_DE.UTF-8", "HH:mm", "10:00 Nov"},              // no date in a time field
        {"C", "yyyy.MM.dd HH:mm", "2026.11.05 10:00:00 1234567890"},
        {"en_US.UTF-8", "M/d/yyyy", "Quarter"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Locale) + " | " + Case.Format + " <- " + Case.Typed);
        EXPECT_FALSE(MayBecome(QString::fromUtf8(Case.Typed), QString::fromLatin1(Case.Format),
                               QLocale(QString::fromLatin1(Case.Locale))));
    }
}

} // namespace
