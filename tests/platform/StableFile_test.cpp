// A file's rest judged by its reads: the content must hold the short interval, or the longer bound
// when it ends inside a line (in every encoding a writer uses) or its reader's take would undo; the
// run of changes counts from the first change after a rest.

#include "platform/StableFile.h"

#include <gtest/gtest.h>

TEST(StableFile, AContentEndingInsideALineIsKnownInEveryEncoding) {
    auto Utf16 = [](const QString& Text, bool Le) {
        QByteArray Bytes = Le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar C : Text) {
            const char Hi = char(C.unicode() >> 8), Lo = char(C.unicode() & 0xFF);
            Bytes.append(Le ? Lo : Hi).append(Le ? Hi : Lo);
        }
        return Bytes;
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Inside;
    } Cases[] = {
        {"empty", QByteArray(), false},
        {"lines ended", "a|1\r\nb|2\n", false},
        {"cut inside the last", "a|1\nb|", true},
        {"a carriage return without its line feed", "a|1\r", true},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", false},
        {"UTF-16 LE ended", Utf16(QStringLiteral("a|1\r\n"), true), false},
        {"UTF-16 LE cut", Utf16(QStringLiteral("a|1\r\nb|0.1"), true), true},
        {"UTF-16 BE ended", Utf16(QStringLiteral("a|1\n"), false), false},
        {"UTF-16 BE cut", Utf16(QStringLiteral("a|1\nb"), false), true},
        {"UTF-16 mark alone", "\xFF\xFE", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(EndsInsideLine(C.Bytes), C.Inside) << C.Name;
}

TEST(StableFile, AContentIsAtRestOnceItHeldItsBound) {
    TContentRest Rest;
    EXPECT_FALSE(Rest.AtRest(0, 200, 3000));
    EXPECT_TRUE(Rest.Seen("a|1\n", 0));
    // The same content read again: its time counts from the first read that saw it.
    EXPECT_FALSE(Rest.Seen("a|1\n", 100));
    EXPECT_FALSE(Rest.AtRest(199, 200, 3000));
    EXPECT_TRUE(Rest.AtRest(200, 200, 3000));
    Rest.Rested();
    EXPECT_EQ(Rest.ChangingMs(5000), 0);
    // A change starts the run of changes and the content's own time again.
    EXPECT_TRUE(Rest.Seen("a|1\nb|0.1", 1000));
    EXPECT_TRUE(Rest.Seen("a|1\nb|0.15", 1100));
    EXPECT_EQ(Rest.ChangingMs(1500), 500);
    // Ending inside a line, it needs the longer bound.
    EXPECT_FALSE(Rest.AtRest(1100 + 2999, 200, 3000));
    EXPECT_TRUE(Rest.AtRest(1100 + 3000, 200, 3000));
    Rest.Reset();
    EXPECT_FALSE(Rest.HasContent());
}

// A reader's take rather than the bytes: one that would undo what was done holds the longer bound,
// judged afresh on each read, its time still counted from the first read that saw it.
TEST(StableFile, ATakeThatUndoesHoldsTheLongerBound) {
    TContentRest Rest;
    EXPECT_TRUE(Rest.Seen("EURUSD Buy 0.1", 0, true));
    EXPECT_FALSE(Rest.Seen("EURUSD Buy 0.1", 150, true));
    EXPECT_FALSE(Rest.AtRest(2999, 200, 3000));
    EXPECT_TRUE(Rest.AtRest(3000, 200, 3000));
    EXPECT_TRUE(Rest.Seen("EURUSD Buy 0.2", 3100, true));
    // Read again once it undoes nothing: the short interval, from its first read.
    EXPECT_FALSE(Rest.Seen("EURUSD Buy 0.2", 3250, false));
    EXPECT_TRUE(Rest.AtRest(3300, 200, 3000));
}
