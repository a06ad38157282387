// The positions file, the binding file and the command list of copy trading: what a line wants,
// when a file may be acted on, how bindings survive a restart, and which opens and closes a new
// snapshot causes.

#include "trading/copytrading/AutoTradingBindings.h"
#include "trading/copytrading/AutoTradingCommands.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AutoTrading;

namespace {

TLineContext Account1001() {
    TLineContext C;
    C.AccountID = 1001;
    C.Step = ps0_01;
    C.Symbols = {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")};
    return C;
}

struct TLineCase {
    const char* Line;
    TLineVerdict Verdict;
    const char* Type = "";
    std::int64_t Units = 0;
    std::int64_t ID = -1;
};

TEST(PositionsFileTest, LinesAreUsedSkippedOrRefused) {
    const TLineCase Cases[] = {
        {"1001|EURUSD|0|0,10", TLineVerdict::lvUsed, "Buy", 100},
        {" 1001 | EURUSD | 1 | 0.1 | 77 ", TLineVerdict::lvUsed, "Sell", 100, 77},
        {"1001|EURUSD|1|0.1|abc", TLineVerdict::lvUsed, "Sell", 100, -1},
        {"1001|EURUSD|1|0.1|0", TLineVerdict::lvUsed, "Sell", 100, -1},
        {"1001|EURUSD|1|0.1|9223372036854775807|x", TLineVerdict::lvUsed, "Sell", 100, 9223372036854775807},
        {"1001|EURUSD|0|3", TLineVerdict::lvUsed, "Buy", 3000},
        {"1001|EURUSD|0|0.100", TLineVerdict::lvUsed, "Buy", 100}, // trailing zeros are no precision
        {"1001|EURUSD|0|0.1||", TLineVerdict::lvUsed, "Buy", 100},
        // This account's, but not to be acted on: the copies of the symbol stay.
        {"1001|EURUSD|0|0.105", TLineVerdict::lvNotApplied}, // finer than the group's 0.01
        {"1001|EURUSD|2|0.1", TLineVerdict::lvNotApplied},   // no such side
        {"1001|XAUUSD|0|0.1", TLineVerdict::lvNotApplied},   // unknown symbol
        {"1001|eurusd|0|0.1", TLineVerdict::lvNotApplied},   // names are exact
        {"1001|EURUSD|0|0", TLineVerdict::lvNotApplied},     // no volume
        {"1002|EURUSD|0|0.1", TLineVerdict::lvSkipped},      // another account's
        {"|EURUSD|0|0.1", TLineVerdict::lvSkipped},          // no account
        {"", TLineVerdict::lvBlank},
        {"   ", TLineVerdict::lvBlank},
        // Cannot be read: a file holding such a line is not acted on.
        {"1001|EURUSD|0|", TLineVerdict::lvMalformed}, // cut short by the writer
        {"1001|EURU", TLineVerdict::lvMalformed},
        {"1001|EURUSD|0|0.", TLineVerdict::lvMalformed},
        {"1001|EURUSD|0|1,000.5", TLineVerdict::lvMalformed},
        {"1001|EURUSD|0|1e2", TLineVerdict::lvMalformed},
        {"1001|EURUSD|0|-1", TLineVerdict::lvMalformed},
        {"1001|EURUSD|x|0.1", TLineVerdict::lvMalformed},
        {"10O1|EURUSD|0|0.1", TLineVerdict::lvMalformed},
        {"99999999999|EURUSD|0|0.1", TLineVerdict::lvMalformed},
    };
    for (const TLineCase& C : Cases) {
        TPositionData P;
        QString Error;
        const TLineVerdict V = ParsePositionLine(QString::fromUtf8(C.Line), Account1001(), P, Error);
        EXPECT_EQ(int(V), int(C.Verdict)) << C.Line;
        if (V == TLineVerdict::lvUsed && C.Verdict == TLineVerdict::lvUsed) {
            EXPECT_EQ(P.OperationType, QString::fromLatin1(C.Type)) << C.Line;
            EXPECT_EQ(P.VolumeUnits, C.Units) << C.Line;
            EXPECT_EQ(P.PositionID, C.ID) << C.Line;
            EXPECT_EQ(P.Symbol, QStringLiteral("EURUSD")) << C.Line;
        }
        if (V == TLineVerdict::lvMalformed || V == TLineVerdict::lvNotApplied) {
            EXPECT_FALSE(Error.isEmpty()) << C.Line;
        }
    }
}

TEST(PositionsFileTest, StepsDecideThePrecision) {
    struct {
        TPositionStep Step;
        const char* Volume;
        bool Used;
    } Cases[] = {{ps0_001, "0.005", true}, {ps0_01, "0.005", false}, {ps0_1, "0.5", true},
                 {ps0_1, "0.55", false},   {ps1, "2", true},         {ps1000, "1.5", false}};
    for (const auto& C : Cases) {
        TLineContext Context = Account1001();
        Context.Step = C.Step;
        TPositionData P;
        QString Error;
        const auto V = ParsePositionLine(QStringLiteral("1001|EURUSD|0|") + QLatin1String(C.Volume), Context, P, Error);
        EXPECT_EQ(int(V), int(C.Used ? TLineVerdict::lvUsed : TLineVerdict::lvNotApplied))
            << C.Volume << " step " << int(C.Step);
    }
}

TEST(PositionsFileTest, AFileIsTakenWholeOrNotAtAll) {
    // Identical lines count; order is the file's; CR LF and LF both end lines.
    const QByteArray Good = "1001|EURUSD|0|0.1\r\n1002|EURUSD|0|0.1\n1001|GBPUSD|1|1|5\r\n1001|EURUSD|0|0.1\n";
    const TPositionsFileResult R = ParsePositionsFile(Good, Account1001());
    ASSERT_TRUE(R.Whole);
    ASSERT_EQ(R.Positions.size(), 2u);
    EXPECT_EQ(R.Positions[0], (TPositionData{"EURUSD", "Buy", 100, 2, -1}));
    EXPECT_EQ(R.Positions[1], (TPositionData{"GBPUSD", "Sell", 1000, 1, 5}));
    EXPECT_TRUE(R.HeldSymbols.isEmpty());

    // A line that cannot be read, wherever it stands, or a last line without its line break: nothing
    // of the file is taken, and the line is named.
    const QByteArray A = "1001|EURUSD|0|0.1\n", B = "1001|GBPUSD|1|0.2\n";
    struct {
        const char* Name;
        QByteArray Text;
        int Line;
    } Refused[] = {
        {"bad first", "garbage line here\n" + A + B, 1},
        {"bad middle", A + "1001|GBPUSD|1|\n" + B, 2},
        {"bad last", A + B + "1001|GBPUSD|x|0.2\n", 3},
        {"cut inside the volume", A + "1001|GBPUSD|1|0.1", 2}, // "0.15" on its way
        {"cut inside the symbol", A + "1001|GBP", 2},
        {"a header", "ACCOUNT|SYMBOL|SIDE|VOLUME\n" + A, 1},
    };
    for (const auto& C : Refused) {
        const TPositionsFileResult F = ParsePositionsFile(C.Text, Account1001());
        EXPECT_FALSE(F.Whole) << C.Name;
        EXPECT_TRUE(F.Positions.empty()) << C.Name;
        EXPECT_EQ(F.RefusedLine, C.Line) << C.Name;
        EXPECT_TRUE(F.Error.startsWith(QStringLiteral("line %1: ").arg(C.Line))) << C.Name << F.Error.toStdString();
    }

    // Once the file is at rest, a last line without its break is whole; it still has to read.
    const TPositionsFileResult AtRest = ParsePositionsFile(A + B.chopped(1), Account1001(), true);
    ASSERT_TRUE(AtRest.Whole) << AtRest.Error.toStdString();
    ASSERT_EQ(AtRest.Positions.size(), 2u);
    EXPECT_EQ(AtRest.Positions[1], (TPositionData{"GBPUSD", "Sell", 200, 1, -1}));
    const TPositionsFileResult CutAtRest = ParsePositionsFile(A + "1001|GBP", Account1001(), true);
    EXPECT_FALSE(CutAtRest.Whole);
    EXPECT_EQ(CutAtRest.RefusedLine, 2);

    // A line of this account that does not apply holds its symbol; the rest is taken.
    const TPositionsFileResult Held =
        ParsePositionsFile(A + "1001|GBPUSD|1|0.125\n1001|XAUUSD|0|1\n", Account1001());
    ASSERT_TRUE(Held.Whole);
    ASSERT_EQ(Held.Positions.size(), 1u);
    EXPECT_EQ(Held.HeldSymbols, (QSet<QString>{QStringLiteral("GBPUSD"), QStringLiteral("XAUUSD")}));
    ASSERT_EQ(Held.NotApplied.size(), 2);
    EXPECT_TRUE(Held.NotApplied[0].startsWith(QStringLiteral("line 2: "))) << Held.NotApplied[0].toStdString();

    // Exactly the limit is taken; one line more is not.
    QByteArray Limit;
    Limit.reserve(cMaxPositionsFileLines * 19);
    for (int I = 0; I < cMaxPositionsFileLines; ++I)
        Limit += A;
    const TPositionsFileResult AtLimit = ParsePositionsFile(Limit, Account1001());
    ASSERT_TRUE(AtLimit.Whole) << AtLimit.Error.toStdString();
    EXPECT_EQ(AtLimit.Positions.at(0).Count, cMaxPositionsFileLines);
    const TPositionsFileResult Over = ParsePositionsFile(Limit + A, Account1001());
    EXPECT_FALSE(Over.Whole);
    EXPECT_EQ(Over.Error, QStringLiteral("the file has more than 100,000 lines"));

    // Byte-order marks: UTF-8 and UTF-16; a broken UTF-8 text behind its mark is unreadable.
    QByteArray Utf16("\xFF\xFE", 2);
    for (const QChar C : QStringLiteral("1001|EURUSD|1|2\r\n")) {
        const char16_t U = C.unicode();
        Utf16.append(char(U & 0xFF)).append(char(U >> 8));
    }
    const TPositionsFileResult Wide = ParsePositionsFile(Utf16, Account1001());
    ASSERT_TRUE(Wide.Whole);
    ASSERT_EQ(Wide.Positions.size(), 1u);
    EXPECT_EQ(Wide.Positions[0].VolumeUnits, 2000);
    EXPECT_TRUE(ParsePositionsFile("\xEF\xBB\xBF" "1001|EURUSD|0|1\n", Account1001()).Whole);
    EXPECT_FALSE(ParsePositionsFile("\xEF\xBB\xBF" "1001|EUR\xC3\n", Account1001()).Whole);
    EXPECT_FALSE(ParsePositionsFile(QByteArray("1001|EURUSD|0|1\n\0", 17), Account1001()).Whole);
    // Without a mark and not UTF-8: the legacy code page, and the line still reads.
    EXPECT_TRUE(ParsePositionsFile("1001|EURUSD|0|1|\xE9\n", Account1001()).Whole);
    // Empty files are whole: they want nothing.
    EXPECT_TRUE(ParsePositionsFile(QByteArray(), Account1001()).Whole);
    EXPECT_TRUE(ParsePositionsFile("\r\n  \n", Account1001()).Whole);
    // Too large.
    EXPECT_FALSE(ParsePositionsFile(QByteArray(cMaxPositionsFileBytes + 1, '\n'), Account1001()).Whole);
}

// What a rewrite caught half-way is told by: the account's own lines in the file's order, each by its
// first five fields, whether the file reads whole or not. A field after the fifth and other
// accounts' lines are not there; a last line without its break is, cut where it was cut, once its
// account field is whole; and whether the file ends inside a line, whoever's.
TEST(PositionsFileTest, TheAccountsLinesAreTakenByTheirFirstFiveFields) {
    const struct {
        const char* Name;
        QByteArray Text;
        QList<QByteArray> Lines;
        bool LastUnended;
    } Cases[] = {
        {"others skipped, the sixth field dropped",
         "1002|EURUSD|0|0.1\r\n1001|EURUSD|0|0.1|5|12.5\r\n 1001 | GBPUSD |1| 0.2 |\n",
         {"1001|EURUSD|0|0.1|5", "1001|GBPUSD|1|0.2"},
         false},
        {"a header and a line that does not read",
         "ACCOUNT|SYMBOL\n1001|GBPUSD|x|0.2\n",
         {"1001|GBPUSD|x|0.2"},
         false},
        {"cut inside the volume",
         "1001|EURUSD|0|0.1\n1001|GBPUSD|1|0.",
         {"1001|EURUSD|0|0.1", "1001|GBPUSD|1|0."},
         true},
        {"cut inside the sixth field", "1001|GBPUSD|1|0.2|7|1", {"1001|GBPUSD|1|0.2|7"}, true},
        {"cut inside the account field", "1001|EURUSD|0|0.1\n1001", {"1001|EURUSD|0|0.1"}, true},
        {"another account's line cut", "1001|EURUSD|0|0.1\n1002|EUR", {"1001|EURUSD|0|0.1"}, true},
        {"cut after the account field", "1002|EURUSD|0|0.1\n1001|", {"1001"}, true},
        {"emptied", "", {}, false},
    };
    for (const auto& C : Cases) {
        const TPositionsFileResult R = ParsePositionsFile(C.Text, Account1001(), true);
        EXPECT_EQ(R.Lines.Lines, C.Lines) << C.Name;
        EXPECT_EQ(R.Lines.LastUnended, C.LastUnended) << C.Name;
    }
}

TEST(BindingFileTest, BindingsSurviveARestartAndOldFilesStillRead) {
    TAutotradingMTPositionsBindingArray B;
    B.Set(5000000000LL, {"EURUSD", 300, "Buy", 17});   // an outside ID above 32 bits
    B.Set(-1, {"EURUSD", 100, "Buy", 18});             // no outside ID: never written
    B.Set(42, {"GBPUSD", 1500, "Sell", -1});           // still waiting: not written
    B.Set(7, {"GBPUSD", 1000, "Sell", 19});
    EXPECT_EQ(FormatBindings(B), QByteArray("5000000000|EURUSD|0.3|Buy|17\r\n7|GBPUSD|1|Sell|19\r\n"));
    // A symbol holding a place marker is written as it is.
    TAutotradingMTPositionsBindingArray Marked;
    Marked.Set(8, {"E%1", 1000, "Sell", 20});
    EXPECT_EQ(FormatBindings(Marked), QByteArray("8|E%1|1|Sell|20\r\n"));
    EXPECT_EQ(B.GetMTIDByKelmID(19), 7);
    EXPECT_EQ(B.GetMTIDByKelmID(99), -1);

    QTemporaryDir Dir;
    const QString File = BindingFilePath(Dir.path(), 1001);
    EXPECT_TRUE(File.endsWith(QStringLiteral("/Autotrading_1001.txt")));
    QString Error;
    ASSERT_TRUE(SaveBindingsFile(File, B, Error)) << Error.toStdString();
    TAutotradingMTPositionsBindingArray Read;
    QStringList Refused;
    ASSERT_TRUE(LoadBindingsFile(File, Read, Refused, Error));
    EXPECT_TRUE(Refused.isEmpty());
    ASSERT_EQ(Read.Count(), 2);
    EXPECT_EQ(*Read.Find(5000000000LL), (TKelmPositionData{"EURUSD", 300, "Buy", 17}));
    EXPECT_EQ(Read.Items()[1].first, 7);

    // Written by an earlier version: the locale's comma, 15 digits, LF only, a later line wins;
    // lines that are no binding are refused one by one.
    const QByteArray Old = "9|EURUSD|0,30000000000000004|Buy|21\n"
                           "9|EURUSD|0,3|Buy|22\n"
                           "10|EURUSD|0,1|Buy\n"
                           "11|EURUSD|x|Buy|23\n"
                           "12|EURUSD|0,1|Long|24\n"
                           "13|EURUSD|0,1|sell|25\n";
    Refused.clear();
    const TAutotradingMTPositionsBindingArray FromOld = ParseBindings(Old, Refused);
    ASSERT_EQ(FromOld.Count(), 2);
    EXPECT_EQ(*FromOld.Find(9), (TKelmPositionData{"EURUSD", 300, "Buy", 22}));
    EXPECT_EQ(FromOld.Find(13)->OperationType, QStringLiteral("Sell"));
    EXPECT_EQ(Refused.size(), 3);

    // A missing file is an empty map; an empty map writes an empty file.
    ASSERT_TRUE(LoadBindingsFile(BindingFilePath(Dir.path(), 2), Read, Refused, Error));
    EXPECT_EQ(Read.Count(), 0);
    ASSERT_TRUE(SaveBindingsFile(File, TAutotradingMTPositionsBindingArray(), Error));
    QFile Saved(File);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Saved.readAll().isEmpty());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}

// --- commands ---

TTradeCommandData Cmd(const char* Symbol, std::int64_t Units, const char* Type, std::int64_t MTID,
                      TTradeOperation Action) {
    TTradeCommandData C;
    C.Symbol = QString::fromLatin1(Symbol);
    C.VolumeUnits = Units;
    C.OperationType = QString::fromLatin1(Type);
    C.MTPositionID = MTID;
    C.Action = Action;
    return C;
}

QStringList Describe(const TTradeCommands& Commands) {
    QStringList Out;
    for (const TTradeCommandData& C : Commands) {
        static const char* const Names[] = {"keep", "open", "close"};
        Out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QLatin1String(Names[C.Action]), C.Symbol, C.OperationType)
                   .arg(C.VolumeUnits)
                   .arg(C.MTPositionID);
    }
    return Out;
}

TEST(CommandsTest, ASnapshotIsScaledByTheCoefficientExactly) {
    const TTradeCommands C = ParseSnapshot({{"EURUSD", "Buy", 100, 2, 5}}, 3);
    ASSERT_EQ(C.size(), 2u);
    EXPECT_EQ(C[0].VolumeUnits, 300); // 0.1 × 3 is 0.3, and compares equal to a 0.3 position
    EXPECT_EQ(C[0].VolumeUnits, LotsToUnits(0.3));
    EXPECT_EQ(C[1].MTPositionID, 5);
    EXPECT_EQ(LotsToUnits(0.1 * 3), LotsToUnits(0.3));
}

TEST(CommandsTest, ReconcileKeepsOpensAndClosesWhatTheSnapshotSays) {
    struct TCase {
        const char* Name;
        TTradeCommands Pending;
        TTradeCommands Wanted;
        QStringList After;
        // It closes a copy or drops an open: acted on only once its file is sure.
        bool Undoes;
        QSet<QString> Held = {};
    };
    const TCase Cases[] = {
        {"a new wanted position is opened",
         {},
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {"open EURUSD Buy 100 5"},
         false},
        {"a held and wanted position is kept",
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {"keep EURUSD Buy 100 5"},
         false},
        {"an empty snapshot closes everything held",
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction), Cmd("GBPUSD", 200, "Sell", -1, tpNoAction)},
         {},
         {"close EURUSD Buy 100 5", "close GBPUSD Sell 200 -1"},
         true},
        {"an open no longer wanted is dropped", {Cmd("EURUSD", 100, "Buy", 5, tpOpen)}, {}, {}, true},
        {"an open still wanted is kept once",
         {Cmd("EURUSD", 100, "Buy", 5, tpOpen)},
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {"open EURUSD Buy 100 5"},
         false},
        {"another volume: the held one is closed, the wanted one opened",
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {Cmd("EURUSD", 200, "Buy", 5, tpNoAction)},
         {"close EURUSD Buy 100 5", "open EURUSD Buy 200 5"},
         true},
        {"another side or outside ID is another position",
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {Cmd("EURUSD", 100, "Sell", 5, tpNoAction), Cmd("EURUSD", 100, "Buy", 6, tpNoAction)},
         {"close EURUSD Buy 100 5", "open EURUSD Sell 100 5", "open EURUSD Buy 100 6"},
         true},
        {"wanted again while its close is pending: kept, not opened beside it",
         {Cmd("EURUSD", 100, "Buy", 5, tpClose)},
         {Cmd("EURUSD", 100, "Buy", 5, tpNoAction)},
         {"keep EURUSD Buy 100 5"},
         false},
        {"a close not wanted again stays",
         {Cmd("EURUSD", 100, "Buy", 5, tpClose)},
         {},
         {"close EURUSD Buy 100 5"},
         false},
        {"two identical wants: one held, one opened",
         {Cmd("EURUSD", 100, "Buy", -1, tpNoAction)},
         {Cmd("EURUSD", 100, "Buy", -1, tpNoAction), Cmd("EURUSD", 100, "Buy", -1, tpNoAction)},
         {"keep EURUSD Buy 100 -1", "open EURUSD Buy 100 -1"},
         false},
        {"one of two identical held positions is closed",
         {Cmd("EURUSD", 100, "Buy", -1, tpNoAction), Cmd("EURUSD", 100, "Buy", -1, tpNoAction)},
         {Cmd("EURUSD", 100, "Buy", -1, tpNoAction)},
         {"keep EURUSD Buy 100 -1", "close EURUSD Buy 100 -1"},
         true},
        // A line of GBPUSD did not apply: whatever the snapshot says of GBPUSD, its commands stay.
        {"a held symbol's copies, opens and closes stay as they are",
         {Cmd("GBPUSD", 100, "Buy", 5, tpNoAction), Cmd("GBPUSD", 200, "Buy", 6, tpOpen),
          Cmd("GBPUSD", 300, "Sell", 7, tpClose), Cmd("EURUSD", 100, "Buy", 8, tpNoAction)},
         {Cmd("GBPUSD", 900, "Buy", 9, tpNoAction)},
         {"keep GBPUSD Buy 100 5", "open GBPUSD Buy 200 6", "close GBPUSD Sell 300 7",
          "close EURUSD Buy 100 8"},
         true,
         {QStringLiteral("GBPUSD")}},
        {"a held symbol's copies alone undo nothing",
         {Cmd("GBPUSD", 100, "Buy", 5, tpNoAction), Cmd("EURUSD", 100, "Buy", 8, tpOpen)},
         {Cmd("EURUSD", 100, "Buy", 8, tpNoAction), Cmd("USDJPY", 100, "Sell", 9, tpNoAction)},
         {"keep GBPUSD Buy 100 5", "open EURUSD Buy 100 8", "open USDJPY Sell 100 9"},
         false,
         {QStringLiteral("GBPUSD")}},
    };
    for (const TCase& C : Cases) {
        TTradeCommands Pending = C.Pending;
        EXPECT_EQ(ReconcileUndoes(Pending, C.Wanted, C.Held), C.Undoes) << C.Name;
        ReconcileCommands(Pending, C.Wanted, C.Held);
        EXPECT_EQ(Describe(Pending), C.After) << C.Name;
    }
}

TEST(CommandsTest, ARefusedCommandWaitsBeforeItIsTriedAgain) {
    struct {
        TRequestResult Status;
        std::int64_t Ms;
        bool Due;
    } Cases[] = {
        {rrQuoteIsChanged, 0, true},         {rrNoConnection, 4999, false}, {rrNoConnection, 5000, true},
        {rrErrorOnServer, 59999, false},     {rrErrorOnServer, 60000, true}, {rrMarginLevel, 60000, true},
        {rrTradeForbidden, 1000, false},     {rrSymbolNotFound, 1000, false}, {rrSymbolNotFound, 60000, true},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(IsRetryDue(C.Status, C.Ms), C.Due) << int(C.Status) << " after " << C.Ms;
    }
}

} // namespace
