/*
 * Pins down the edge cases of small text, sorting and lookup helpers, mostly through tables of
 * inputs and expected results. The tests are independent of each other, except that the last one
 * sets the global NearOpenPriceMarks and empties it again.
 */
#include "ClientLayer/CommonFunctions.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommonFunctions, WhiteSpaceOnly) {
    EXPECT_FALSE(IsWhiteSpaceOnly(QString()));
    EXPECT_TRUE(IsWhiteSpaceOnly(QStringLiteral(" \t\r\n\v\f")));
    // Blanks beyond ASCII count too: no-break space, next line, line separator, paragraph
    // separator and ideographic space.
    EXPECT_TRUE(
        IsWhiteSpaceOnly(QString(QChar(160)) + QChar(133) + QChar(0x2028) + QChar(0x2029) + QChar(0x3000)));
    EXPECT_FALSE(IsWhiteSpaceOnly(QStringLiteral("  x ")));
    EXPECT_FALSE(IsWhiteSpaceOnly(QString(QChar(0x200B)))); // zero-width space is a format character
}

TEST(CommonFunctions, IntegerText) {
    struct Case {
        const char* Text;
        bool Valid;
    };
    // The limits are those of a 32-bit int, with the first value past either end refused. The
    // twenty-digit number overflows 64 bits as well, so parsing into a wider type must also detect
    // overflow.
    for (const Case& C : {Case{"0", true}, Case{"-17", true}, Case{"+5", true}, Case{"2147483647", true},
                          Case{"-2147483648", true}, Case{"2147483648", false}, Case{"-2147483649", false},
                          Case{"99999999999999999999", false}, Case{"", false}, Case{"-", false},
                          Case{"1.0", false}, Case{"12a", false}, Case{" 12", false}}) {
        SCOPED_TRACE(C.Text);
        int Value = 0;
        EXPECT_EQ(TryTextToInt(QString::fromLatin1(C.Text), Value), C.Valid);
    }
    int Value = 0;
    ASSERT_TRUE(TryTextToInt(QStringLiteral("-2147483648"), Value));
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int.
    EXPECT_EQ(Value, -2147483647 - 1);
}

TEST(CommonFunctions, NormalizeDecimalSeparators) {
    const QLocale Comma(QLocale::German, QLocale::Germany);
    const QLocale Dot(QLocale::English, QLocale::UnitedStates);
    QString Text = QStringLiteral("1.25");
    NormalizeDecimalSeparators(Text, Comma);
    EXPECT_EQ(Text, QStringLiteral("1,25"));
    Text = QStringLiteral("1,25");
    NormalizeDecimalSeparators(Text, Dot);
    EXPECT_EQ(Text, QStringLiteral("1.25"));
    // The separator need not be a dot or comma: the blank between the digits becomes the locale's
    // dot.
    Text = QStringLiteral("3 5x"); // the last character stays as it is
    NormalizeDecimalSeparators(Text, Dot);
    EXPECT_EQ(Text, QStringLiteral("3.5x"));
    Text.clear();
    NormalizeDecimalSeparators(Text, Dot);
    EXPECT_TRUE(Text.isEmpty());
}

TEST(CommonFunctions, IPSortKey) {
    struct Case {
        const char* A;
        const char* B;
        int Order;
    };
    for (const Case& C :
         {Case{"10.0.0.9", "10.0.0.10", -1}, Case{"10.0.0.10", "10.0.0.9", 1},
          Case{"192.168.1.1", "192.168.1.1", 0}, Case{"9.255.255.255", "10.0.0.0", -1},
          Case{"255.255.255.255", "bad", -1}, Case{"1.2.3", "x", 0}, Case{"", "1.2.3.4", 1}}) {
        SCOPED_TRACE(std::string(C.A) + " vs " + C.B);
        const QString A = IPSortKey(QString::fromLatin1(C.A)), B = IPSortKey(QString::fromLatin1(C.B));
        EXPECT_EQ(A < B ? -1 : B < A ? 1 : 0, C.Order);
    }
}

namespace {
struct TJournalEntry {
    QString FileName;
    double FileDate;
};
} // namespace

TEST(CommonFunctions, SortJournalFilesNewestFirst) {
    std::vector<TJournalEntry> Files{{QStringLiteral("a"), 45000.5},
                                     {QStringLiteral("b"), 45002},
                                     {QStringLiteral("c"), 44000},
                                     {QStringLiteral("d"), 45001}};
    SortJournalFilesByDate(Files);
    QStringList Order;
    for (const auto& File : Files)
        Order << File.FileName;
    EXPECT_EQ(Order, (QStringList{"b", "d", "a", "c"}));
    // A QList this time, so the sort has to work for both container types and accept an empty one.
    QList<TJournalEntry> Empty;
    SortJournalFilesByDate(Empty);
    EXPECT_TRUE(Empty.isEmpty());
}

TEST(CommonFunctions, NearOpenPriceMarks) {
    const QStringList Marks{QStringLiteral("15_0"), QStringLiteral("150_1"), QStringLiteral("-3_2")};
    EXPECT_EQ(MarkedNearOpenPriceIndex(150, 1, Marks), 1);
    // Both numbers must match: "15_0" has the right first number but the wrong second, and "150_1"
    // the reverse.
    EXPECT_EQ(MarkedNearOpenPriceIndex(15, 1, Marks), -1);
    EXPECT_TRUE(IsMarkedNearOpenPrice(-3, 2, Marks));
    EXPECT_FALSE(IsMarkedNearOpenPrice(1, 50, Marks)); // not a prefix match of "15_0"

    // The calls without a list argument read this global.
    NearOpenPriceMarks = Marks;
    EXPECT_TRUE(IsMarkedNearOpenPrice(15, 0));
    NearOpenPriceMarks.clear();
    EXPECT_FALSE(IsMarkedNearOpenPrice(15, 0));
}
