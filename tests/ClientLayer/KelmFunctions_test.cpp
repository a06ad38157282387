/*
 * Checks the helpers that turn seconds, deposit codes and HTML into display text, and those that
 * judge typed dates, network addresses, ports and server numbers. Several tests run a table of
 * inputs and expected results through one function, with a trace that identifies the failing row.
 * The caption variables and the log sink are shared by the whole test program, so a test that
 * changes one puts it back before it ends. The tag stripper is also compared with a slow reference
 * on short texts built from a small alphabet.
 */
#include "ClientLayer/KelmFunctions.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(KelmFunctions, PeriodToTextShowsTheLargestUnit) {
    struct Case {
        std::uint32_t Seconds;
        const char* Text;
    };
    // The count is rounded down, so the rows sit on both sides of a change of unit. A month counts
    // as 30 days and a year as 365: 40 days give 40 / 30 = 1 month, and 31535999 seconds hold 364
    // full days, which is 364 / 30 = 12 months, one second short of a year. The last row is the
    // largest 32-bit value: 4294967295 / 31536000 = 136.
    for (const Case& C :
         {Case{0, "sec 0"}, Case{59, "sec 59"}, Case{60, "min 1"}, Case{90, "min 1"}, Case{3599, "min 59"},
          Case{3600, "hours 1"}, Case{5400, "hours 1"}, Case{86399, "hours 23"}, Case{86400, "days 1"},
          Case{2591999, "days 29"}, Case{40 * 86400, "months 1"}, Case{31535999, "months 12"},
          Case{31536000, "year 1"}, Case{4294967295u, "year 136"}}) {
        SCOPED_TRACE(C.Seconds);
        EXPECT_EQ(PeriodToText(C.Seconds), QString::fromLatin1(C.Text));
    }
}

TEST(KelmFunctions, TextsFollowTheCurrentTranslation) {
    // The functions read these variables when they are called, so a new caption shows in the next
    // text without any further step.
    cOPMinutes = QStringLiteral("мин");
    cOPDay = QStringLiteral("дн");
    cWCTBonusSpend = QStringLiteral("Bonus dépensé");
    EXPECT_EQ(PeriodToText(120), QStringLiteral("мин 2"));
    EXPECT_EQ(SecondsToDaysTimeText(86400), QStringLiteral("1 дн 00:00:00"));
    EXPECT_EQ(DepositTypeText(3), QStringLiteral("Bonus dépensé"));
    // Without this the tests that run later would see the translated captions. A failed EXPECT
    // above does not leave the function, so the line is still reached.
    RestoreDefaultCaptions();
    EXPECT_EQ(PeriodToText(120), QStringLiteral("min 2"));
}

TEST(KelmFunctions, SecondsToDaysTimeText) {
    // 90061 is 86400 + 3600 + 60 + 1, which puts a 1 in each field.
    EXPECT_EQ(SecondsToDaysTimeText(90061), QStringLiteral("1 days 01:01:01"));
    EXPECT_EQ(SecondsToDaysTimeText(0), QStringLiteral("0 days 00:00:00"));
    EXPECT_EQ(SecondsToDaysTimeText(86399), QStringLiteral("0 days 23:59:59"));
    // Days are not folded into months as in PeriodToText: 40 days stay 40, and the remaining 600
    // seconds become 00:10:00.
    EXPECT_EQ(SecondsToDaysTimeText(40 * 86400 + 600), QStringLiteral("40 days 00:10:00"));
}

TEST(KelmFunctions, DepositTypeText) {
    EXPECT_EQ(DepositTypeText(0), QStringLiteral("Deposit/Withdrawal"));
    EXPECT_EQ(DepositTypeText(1), QStringLiteral("Transfer"));
    EXPECT_EQ(DepositTypeText(2), QStringLiteral("Bonus"));
    EXPECT_EQ(DepositTypeText(3), QStringLiteral("Spent bonuses"));
    // A code after the four known ones gives an empty text.
    EXPECT_EQ(DepositTypeText(4), QString());
}

TEST(KelmFunctions, StripHtmlTags) {
    struct Case {
        const char* Html;
        const char* Plain;
    };
    // A tag runs from a < to the next > and needs at least one character between them, so "<>"
    // stays. Comparison signs count as well: "1 < 2 and 3 > 2" loses "< 2 and 3 >" and keeps the
    // space on either side. In "<<b>b>x" the match starts at the first <, takes "<<b>" and leaves
    // "b>x". Of several trailing spaces just one is dropped.
    for (const Case& C :
         {Case{"<b>Bold <i>and</i> italic</b> ", "Bold and italic"}, Case{"<p class=\"x\">a<br/>b</p>", "ab"},
          Case{"no tags  ", "no tags "}, Case{"1 < 2 and 3 > 2", "1  2"}, Case{"<<b>b>x", "b>x"},
          Case{"<>", "<>"}, Case{"", ""}, Case{" ", ""}}) {
        SCOPED_TRACE(C.Html);
        EXPECT_EQ(StripHtmlTags(QString::fromUtf8(C.Html)), QString::fromUtf8(C.Plain));
    }
}

TEST(KelmFunctions, IsValidKelmDateUsesTheShortDateFormat) {
    const QLocale German(QLocale::German, QLocale::Germany);         // dd.MM.yy
    const QLocale Russian(QLocale::Russian, QLocale::Russia);        // dd.MM.yyyy
    const QLocale American(QLocale::English, QLocale::UnitedStates); // M/d/yy
    struct Case {
        const QLocale* Locale;
        const char* Text;
        bool Valid;
    };
    // A four-digit year passes even where the short format has two digits, and so do a day and
    // month of one digit. The day must exist in the calendar: 29 February passes for 2024 but not
    // for 2023. There is also a lower bound, with 31.12.1899 accepted and the day before it
    // refused.
    for (const Case& C : {Case{&German, "31.12.2020", true}, Case{&German, "1.2.21", true},
                          Case{&German, "31.02.2020", false}, Case{&German, "12/31/2020", false},
                          Case{&Russian, "29.02.2024", true}, Case{&Russian, "29.02.2023", false},
                          Case{&Russian, "31.12.1899", true}, Case{&Russian, "30.12.1899", false},
                          Case{&Russian, "01.01.0001", false}, Case{&Russian, "", false},
                          Case{&American, "12/31/2020", true}, Case{&American, "2/5/21", true},
                          Case{&American, "31/12/2020", false}, Case{&American, "today", false}}) {
        SCOPED_TRACE(std::string(C.Text) + " in " + C.Locale->name().toStdString());
        EXPECT_EQ(IsValidKelmDate(QString::fromLatin1(C.Text), *C.Locale), C.Valid);
    }
}

TEST(KelmFunctions, IsValidKelmDateLogsAFailedConversion) {
    QStringList Logged;
    SetLogSink([&](const QString& Text, const QString& Caption, int Kind, int) {
        Logged << Caption + QLatin1Char('|') + QString::number(Kind) + QLatin1Char('|') + Text;
    });
    EXPECT_FALSE(IsValidKelmDate(QStringLiteral("soon"), QLocale(QLocale::Russian, QLocale::Russia)));
    // The sink writes to a local list, so it has to go before the ASSERT below, which leaves the
    // test at once on failure.
    SetLogSink({});
    ASSERT_EQ(Logged.size(), 1);
    EXPECT_TRUE(Logged[0].startsWith(QStringLiteral("Info|0|Error in IsValidKelmDate: ")))
        << Logged[0].toStdString();
}

TEST(KelmFunctions, AddressValidators) {
    struct Case {
        bool (*Check)(const QString&);
        const char* Text;
        bool Valid;
    };
    // A host name needs two labels or more, and its last label may not consist of digits alone:
    // "1a" passes where "123" fails. An empty server number is valid, while an empty address, host
    // name or port is not.
    for (const Case& C : {
             // An octet has no leading zero and ends at 255. The row with 99999999999 does not fit
             // in 32 bits and must be refused, not wrapped into range.
             Case{IsValidIPAddress, "0.0.0.0", true},
             Case{IsValidIPAddress, "192.168.0.1", true},
             Case{IsValidIPAddress, "255.255.255.255", true},
             Case{IsValidIPAddress, "192.168.01.1", false},
             Case{IsValidIPAddress, "1.2.3", false},
             Case{IsValidIPAddress, "1.2.3.4.5", false},
             Case{IsValidIPAddress, "256.1.1.1", false},
             Case{IsValidIPAddress, "1..3.4", false},
             Case{IsValidIPAddress, "1.2.3.4 ", false},
             Case{IsValidIPAddress, "1.2.3.-4", false},
             Case{IsValidIPAddress, "1.2.3.99999999999", false},
             Case{IsValidIPAddress, "", false},
             Case{IsValidHostName, "trade-1.example", true},
             Case{IsValidHostName, "srv.trade-1.example.com", true},
             Case{IsValidHostName, "localhost", false},
             Case{IsValidHostName, "a.example", false},
             Case{IsValidHostName, "example.123", false},
             Case{IsValidHostName, "example.1a", true},
             Case{IsValidHostName, "-bad.example", false},
             Case{IsValidHostName, "bad-.example", false},
             Case{IsValidHostName, "b--d.example", false},
             Case{IsValidHostName, "under_score.example", false},
             Case{IsValidHostName, "trade.example.", false},
             Case{IsValidHostName, "", false},
             Case{IsValidPort, "0", true},
             Case{IsValidPort, "443", true},
             Case{IsValidPort, "65535", true},
             Case{IsValidPort, "-1", false},
             Case{IsValidPort, "65536", false},
             Case{IsValidPort, "", false},
             Case{IsValidPort, "80a", false},
             Case{IsValidServerNumber, "", true},
             Case{IsValidServerNumber, "0", true},
             Case{IsValidServerNumber, "1000", true},
             Case{IsValidServerNumber, "1001", false},
             Case{IsValidServerNumber, "-1", false},
             Case{IsValidServerNumber, "one", false},
         }) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(C.Check(QString::fromLatin1(C.Text)), C.Valid);
    }
    // 63 characters is the longest label DNS allows, so these two lengths sit on either side of
    // the limit.
    const QString Long63(63, QLatin1Char('a')), Long64(64, QLatin1Char('a'));
    EXPECT_TRUE(IsValidHostName(Long63 + QStringLiteral(".example")));
    EXPECT_FALSE(IsValidHostName(Long64 + QStringLiteral(".example")));
}

// Searching again from the start after each removal took minutes on such a text; the
// test program's time-out catches a return of that.
TEST(KelmFunctions, StripHtmlTagsHandlesManyTagsInALongText) {
    const QString Plain(200000, QLatin1Char('x'));
    QString Html = Plain;
    // Starting over for each tag would pass the 200000 leading characters 50000 times, about ten
    // thousand million steps.
    for (int I = 0; I < 50000; ++I)
        Html += QStringLiteral("<b>");
    EXPECT_EQ(StripHtmlTags(Html), Plain);
}

TEST(KelmFunctions, StripHtmlTagsMatchesRemovingOneTagAtATimeFromTheStart) {
    // The plain rule: remove the first tag, search again from the start, until none is left.
    const auto OneAtATime = [](QString Text) {
        static const QRegularExpression Tag(QStringLiteral(R"(<\/?[^>]+>)"));
        for (auto M = Tag.match(Text); M.hasMatch(); M = Tag.match(Text))
            Text.remove(M.capturedStart(), M.capturedLength());
        if (Text.endsWith(QLatin1Char(' ')))
            Text.chop(1);
        return Text;
    };
    const QString Alphabet = QStringLiteral("<>/a ");
    // There are 5 to the power of Length texts for a given length, 97656 in total for lengths 0 to
    // 7.
    for (int Length = 0; Length <= 7; ++Length) {
        int Count = 1;
        for (int I = 0; I < Length; ++I)
            Count *= int(Alphabet.size());
        for (int N = 0; N < Count; ++N) {
            QString Text;
            // N is read as a base-5 number, lowest digit first, so no two values of N give the
            // same text. With Length 3, N = 40 has the digits 0, 3, 1 and gives "<a>".
            for (int I = 0, R = N; I < Length; ++I, R /= int(Alphabet.size()))
                Text += Alphabet[R % Alphabet.size()];
            // ASSERT ends the test at the first difference; EXPECT could report thousands.
            ASSERT_EQ(StripHtmlTags(Text), OneAtATime(Text)) << Text.toStdString();
        }
    }
}
