// A file's rest judged by its reads: the content must hold the short interval, or the longer bound
// when it ends inside a line (in every encoding a writer uses) or its reader's take would undo; the
// run of changes counts from the first change after a rest. A read that catches a writer half-way
// through a rewrite (the file emptied, its first lines, the last cut short) neither is a content nor
// restarts the hold of the one it interrupts, unless it holds the longer bound itself. A stalled read
// counts no time at rest.

#include "platform/StableFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(StableFile, ARewriteCaughtHalfWayIsToldByTheFilesOwnLines) {
    const struct {
        const char* Name;
        QByteArray Read, Whole;
        bool Interrupted;
    } Cases[] = {
        {"emptied", "", "a|1\nb|2\n", true},
        {"its first line", "a|1\n", "a|1\nb|2\n", true},
        {"its last line cut short", "a|1\nb|", "a|1\nb|2\n", true},
        {"cut between the carriage return and the line feed", "a|1\r", "a|1\r\n", true},
        {"the same lines", "a|1\nb|2\n", "a|1\nb|2\n", false},
        {"an empty file read empty", "", "", false},
        {"a line more", "a|1\nb|2\nc|3\n", "a|1\nb|2\n", false},
        {"another first line", "b|2\n", "a|1\nb|2\n", false},
        // Ended, "0.1" is a volume written, not "0.15" on its way.
        {"the last line shorter but ended", "a|1\nb|0.1\n", "a|1\nb|0.15\n", false},
        {"the last line cut, but not from this line", "a|1\nc|", "a|1\nb|2\n", false},
        {"a line cut short before the last", "a|\nb|2\n", "a|1\nb|2\n", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(IsInterruptedRewrite(LinesOf(C.Read), LinesOf(C.Whole)), C.Interrupted) << C.Name;
}

// A terminal rewriting its file every 100 ms is read emptied or in part now and then: its content
// still holds from its first read, whether or not it had come to rest, and acts at its bound.
TEST(StableFile, ARewriteCaughtHalfWayDoesNotRestartTheHold) {
    for (const bool Long : {false, true}) {
        SCOPED_TRACE(Long);
        TContentRest Rest;
        EXPECT_TRUE(Rest.Seen("a|1\nb|2\n", 0, Long));
        for (const auto& [Read, At] : std::initializer_list<std::pair<QByteArray, std::int64_t>>{
                 {"", 50}, {"a|1\n", 110}, {"a|1\nb|", 130}, {"a|1\nb|2\n", 150}, {"", 2950}}) {
            EXPECT_FALSE(Rest.Seen(Read, At, Long)) << Read.toStdString();
            EXPECT_EQ(Rest.Content(), "a|1\nb|2\n");
        }
        EXPECT_EQ(Rest.AtRest(199, 200, 3000), false);
        EXPECT_EQ(Rest.AtRest(200, 200, 3000), !Long);
        EXPECT_TRUE(Rest.AtRest(3000, 200, 3000));
        // Interrupted reads are no change of the file.
        Rest.Rested();
        EXPECT_FALSE(Rest.Seen("a|", 3100, Long));
        EXPECT_EQ(Rest.ChangingMs(4000), 0);
    }
}

// The last line really removed, the file really emptied: the state that interrupts the content
// holds the longer bound itself and then is the content, held since its first read, however often
// a rewrite is caught emptied meanwhile. One that grows starts its bound again: a writer pausing
// between its lines is waited for.
TEST(StableFile, AnInterruptionThatHoldsTheLongerBoundIsTheContent) {
    TContentRest Rest;
    Rest.Seen("a|1\nb|2\nc|3\n", 0, false);
    ASSERT_TRUE(Rest.AtRest(200, 200, 3000));
    Rest.Rested();
    EXPECT_FALSE(Rest.Seen("a|1\nb|2\n", 1000, true));
    EXPECT_EQ(Rest.Interruption(), QByteArray("a|1\nb|2\n"));
    // Emptied for its rewrite, then in part: the same rewrite going on.
    EXPECT_FALSE(Rest.Seen("", 1100, true));
    EXPECT_FALSE(Rest.Seen("a|1\n", 1130, true));
    EXPECT_FALSE(Rest.Seen("a|1\nb|2\n", 3999, true));
    EXPECT_EQ(Rest.Content(), "a|1\nb|2\nc|3\n");
    // Read emptied just as it reaches its bound: it counts all the same.
    EXPECT_TRUE(Rest.Seen("", 4000, true));
    EXPECT_EQ(Rest.Content(), "a|1\nb|2\n");
    EXPECT_FALSE(Rest.Interruption().has_value());
    EXPECT_EQ(Rest.HeldMs(4000), 3000);
    EXPECT_TRUE(Rest.AtRest(4000, 200, 3000));
    EXPECT_EQ(Rest.ChangingMs(4000), 3000);

    // Emptied for good: nothing wanted once it stayed so.
    EXPECT_FALSE(Rest.Seen("", 5000, true));
    EXPECT_FALSE(Rest.Seen("", 7999, true));
    EXPECT_TRUE(Rest.Seen("", 8000, true));
    EXPECT_TRUE(Rest.Content().isEmpty());

    // Lines written 2 s apart: no state of the rewrite holds the bound, the content stays.
    Rest.Seen("a|1\nb|2\nc|3\n", 10000, false);
    std::int64_t At = 10100;
    for (const QByteArray& Part : {QByteArray(), QByteArray("a|1\n"), QByteArray("a|1\nb|2\n")}) {
        EXPECT_FALSE(Rest.Seen(Part, At, true));
        EXPECT_FALSE(Rest.Seen(Part, At + 1999, true));
        At += 2000;
    }
    EXPECT_EQ(Rest.Content(), "a|1\nb|2\nc|3\n");
}

// A reader's take is a form that compares alike when it acts alike (sorted, say); what a rewrite
// leaves is told by the file's lines in their order, not by the take.
TEST(StableFile, AnInterruptionIsJudgedOnTheLinesNotOnTheTake) {
    auto Lines = [](std::initializer_list<const char*> L, bool Unended = false) {
        TTakenLines T;
        for (const char* Line : L)
            T.Lines << QByteArray(Line);
        T.LastUnended = Unended;
        return T;
    };
    TContentRest Rest;
    // The file lists B, then A; the take is sorted.
    Rest.Seen("A\nB", Lines({"B", "A"}), 0, false);
    // Its first line: a rewrite caught half-way, though "B" starts no take.
    EXPECT_FALSE(Rest.Seen("B", Lines({"B"}), 500, true));
    EXPECT_EQ(Rest.Content(), "A\nB");
    // Its second line alone: the first was removed. A new content, though "A" starts the take.
    EXPECT_TRUE(Rest.Seen("A", Lines({"A"}), 600, true));
    EXPECT_EQ(Rest.Content(), "A");
    // The same take in other lines (another order) is the same content, and its lines are the
    // latest read's.
    Rest.Seen("A\nB", Lines({"B", "A"}), 700, false);
    EXPECT_FALSE(Rest.Seen("A\nB", Lines({"A", "B"}), 800, false));
    EXPECT_EQ(Rest.HeldMs(800), 100);
    EXPECT_FALSE(Rest.Seen("A", Lines({"A"}), 900, true));
    EXPECT_TRUE(Rest.Seen("B", Lines({"B"}), 1000, true));
    // A line the reader does not take (another account's), cut after its lines: the file does not
    // read whole, but the lines are the content's.
    EXPECT_FALSE(Rest.Seen("refused", Lines({"B"}, true), 1100, true));
    EXPECT_EQ(Rest.Content(), "B");
}

// A read that stalls after taking its content (a slow share, a loaded machine) says nothing of the
// time the content stood: the hold counts from one read's end to the next read's start, so a content
// that changed under the stalled read is not taken as at rest.
TEST(StableFile, AStalledReadCountsNoTimeAtRest) {
    int Reads = 0;
    const auto ReadOnce = [&] {
        ++Reads;
        if (Reads == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // took "a" at its start
        return FileRead::TFileRead{FileRead::rfNone, Reads <= 2 ? QByteArray("a|1\n") : QByteArray("b|2\n"), {}};
    };
    const auto Pause = [](int Ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
        return false;
    };
    const TRestRead Got = ReadAtRest(QString(), TRestBounds{20, 1000, 10000}, ReadOnce, Pause);
    EXPECT_EQ(Got.Outcome, roRead);
    EXPECT_EQ(Got.Content, QByteArray("b|2\n"));
    EXPECT_GT(Reads, 3);
}
