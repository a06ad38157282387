// The symbol list CSV file: the golden layouts, export then import giving back every value the
// export wrote (stock symbols, every lot step, quoted and formula-like texts, Cyrillic), the reader
// on files of other shapes (reordered columns, quotes, the file with quote columns, old 1251 files
// with "," decimals), the row checks and their messages, the file names and the bounds.

#include "admin/SymbolListCsv.h"

#include "ClientLayer/Captions.h"
#include "model/Structure_Symbols.h"
#include "model/nlSymbolGroups.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SymbolListCsv;

namespace {

// The two groups give the lookups something to find: AddSymbol puts its symbols in ID 2, while the
// hand-written rows name Forex. The Cyrillic name of group 2 also takes non-ASCII text through the
// SYMBOL_GROUP column. Each call builds a new list, so a test can't affect another one through it.
std::shared_ptr<TSymbolGroups> Groups() {
    auto List = std::make_shared<TSymbolGroups>();
    for (const auto& [ID, Name] : {std::pair{1, QStringLiteral("Forex")}, {2, QStringLiteral("Акции")}}) {
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = ID;
        G->Name = Name;
        List->Add(G);
    }
    return List;
}

// What differs from one test symbol to the next. AddSymbol fixes all other settings, so an
// expected row can be worked out from these five values and the constants there.
struct TKind {
    const char* Name;
    TCalculationType Calculation;
    TPositionStep Lot;
    QString Description;
    double SwapLong;
};

// The name is set before the symbol goes into the list; the rest is written through the pointer
// that Add returns, which the caller also gets and may use to change single settings afterwards.
Structure::TSymbol* AddSymbol(Structure::TSymbols& Symbols, const TKind& K) {
    auto* New = new Structure::TSymbol;
    New->SetSymbolName(QString::fromUtf8(K.Name));
    auto* S = Symbols.Add(New);
    S->QuotesFeed = QStringLiteral("Feed-A");
    S->QuoteSymbolCurrency = QStringLiteral("USD");
    S->Description = K.Description;
    S->SpreadBid = 2;
    S->SpreadAsk = 3;
    S->SpreadType = 1;
    S->SwapLong = K.SwapLong;
    S->SwapShort = 0.1 + 0.2; // not exactly 0.3: the shortest form must still read back
    S->Delay = 100;
    S->StopLevel = 5;
    S->SetDigits(5);
    S->GapLevel = 20;
    S->CalculationTypeID = K.Calculation;
    S->MarginCurrency = QStringLiteral("EUR");
    S->SetContractSize(100000);
    S->Percentage = 2.5;
    // The file holds codes for the enum and bool settings: in the golden row below cmsMax is
    // written as 1, ctForex as 0 and a forbidden trade as 1.
    S->CoverageMarginStrategy = Unit_QueryTypes::cmsMax;
    // Must be an ID that Groups() holds, or the export leaves the group field empty and lists the
    // symbol in SymbolsWithoutGroup.
    S->SymbolGroupID = 2;
    S->Commission = 1.75;
    S->TradeForbidden = true;
    S->PrototypeServerID = 7;
    // A leading "=" would make a spreadsheet take the text for a formula, so the export puts an
    // apostrophe before it and the import has to take that off again.
    S->Asset = QStringLiteral("=Acme asset");
    S->MinimumLot = K.Lot;
    return S;
}

// A file that can't be opened gives an empty array, so the comparison in the calling test fails
// with a readable difference.
QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// For bytes that are expected to read. A fatal ASSERT can't be used in a function that returns a
// value, so after a failure the test goes on with whatever File holds; check the number of lines
// before indexing them.
TSymbolCsvFile Parse(const QByteArray& Bytes) {
    TSymbolCsvFile File;
    QString Error;
    EXPECT_TRUE(ParseSymbolCsvText(Bytes, File, Error)) << Error.toStdString();
    return File;
}

// The 24 columns in export order, with no byte-order mark and no line end, so that a test can add
// its own. Tests derive other headers with replace(), which edits in place: they copy the constant
// first, and the text they replace must occur once.
const QByteArray cHeader24 =
    "NAME;QUOTES_FEED;QUOTE_SYMBOL_CURRENCY;DESCRIPTION;SPREAD_BID;SPREAD_ASK;SPREAD_TYPE;"
    "SWAP_LONG;SWAP_SHORT;DELAY;STOP_LEVEL;DIGITS;GAPLEVEL;CALCULATION_TYPE_ID;"
    "MARGIN_CURRENCY;CONTRACT_SIZE;PERCENTAGE;COVERAGE_MARGIN_STRATEGY;SYMBOL_GROUP;"
    "COMMISSION;TRADE_FORBIDDEN;PROTOTYPE_SERVER_ID;ASSET;MINIMUM_LOT";

} // namespace

TEST(SymbolListCsv, TheExportWritesBothLayoutsByteForByte) {
    Structure::TSymbols Symbols;
    Structure::TSymbol* S =
        AddSymbol(Symbols, {"EURUSD", ctForex, ps0_01, QStringLiteral("Euro; \"fiber\""), -1.5});
    S->SetLastQuote(1.0825, 1.0827);
    // Kept in a variable for the whole test because the export is handed a bare pointer into it.
    const auto G = Groups();
    struct TCase {
        bool WithQuotes;
        QByteArray Expected;
    };
    // The description contains ";" and quotes, so the field is enclosed in quotes and each inner
    // quote is doubled. The swap 0.1 + 0.2 takes 17 significant digits, 0.30000000000000004,
    // because a shorter form would read back as another double.
    const QByteArray Row24 = "EURUSD;Feed-A;USD;\"Euro; "
                             "\"\"fiber\"\"\";2;3;1;-1.5;0.30000000000000004;100;5;5;20;0;EUR;100000;2.5;1;"
                             "Акции;1.75;1;7;'=Acme asset;0.01\r\n";
    // The layout with quotes is derived from the plain one: BID, ASK, SPREAD and TIME go in right
    // after DESCRIPTION. In the row, the end of the quoted description followed by ";2;" marks
    // that place. SPREAD is taken from the symbol itself, so this test doesn't fix how it is
    // calculated, and TIME is expected to be empty.
    const TCase Cases[] = {
        {false, "\xEF\xBB\xBF" + cHeader24 + "\r\n" + Row24},
        {true,
         "\xEF\xBB\xBF" + QByteArray(cHeader24).replace("DESCRIPTION;", "DESCRIPTION;BID;ASK;SPREAD;TIME;") +
             "\r\n" +
             QByteArray(Row24).replace("\"\"\";2;",
                                       "\"\"\";1.0825;1.0827;" + QByteArray::number(S->Spread()) + ";;2;")},
    };
    QTemporaryDir Dir;
    for (const TCase& C : Cases) {
        const QString Path = Dir.filePath(C.WithQuotes ? QStringLiteral("q.csv") : QStringLiteral("p.csv"));
        const TSymbolCsvExport Result = ExportSymbolListToCSV(Path, &Symbols, G.get(), C.WithQuotes);
        ASSERT_TRUE(Result.Ok) << Result.Error.toStdString();
        EXPECT_EQ(QString::fromUtf8(ReadAll(Path)), QString::fromUtf8(C.Expected)) << C.WithQuotes;
    }
}

TEST(SymbolListCsv, ExportThenImportGivesBackEveryValue) {
    // Seven symbols cover the lot steps from 0.001 to 1000 and five calculation types. The
    // descriptions hold what a CSV file can spoil: a separator with quotes, a line break,
    // Cyrillic, and texts that start with "+", "@" or "-". The swaps include 1e-7 and 123456.789,
    // whose short forms must keep the full value.
    const TKind Kinds[] = {
        {"EURUSD", ctForex, ps0_01, QStringLiteral("Euro"), 1.25},
        {"XAUUSD", ctCFD, ps0_1, QStringLiteral("Gold; spot \"London\""), -3.5},
        {"ACME", ctStock, ps1, QStringLiteral("+Acme shares"), 0},
        {"IDX10", ctForexNonLeverage, ps10, QStringLiteral("@index, ten"), 1e-7},
        {"IDX100", ctNotTradable, ps100, QStringLiteral("Индекс сто"), 123456.789},
        {"IDX1000", ctForex, ps1000, QStringLiteral("-minus"), -0.0001},
        {"MICRO", ctForex, ps0_001, QStringLiteral("multi\nline"), 2},
    };
    Structure::TSymbols Symbols;
    for (const TKind& K : Kinds)
        AddSymbol(Symbols, K);
    const auto G = Groups();
    QTemporaryDir Dir;
    for (bool WithQuotes : {false, true}) {
        // Both passes write the same path, so the second export also has to replace the existing
        // file completely.
        const QString Path = Dir.filePath(QStringLiteral("list.csv"));
        ASSERT_TRUE(ExportSymbolListToCSV(Path, &Symbols, G.get(), WithQuotes).Ok);
        TSymbolCsvFile File;
        QString Error;
        ASSERT_TRUE(ReadSymbolCsvFile(Path, File, Error)) << Error.toStdString();
        ASSERT_TRUE(IsSymbolCsvHeaderValid(File));
        // The description of MICRO contains a line break, so the file has more text lines than
        // symbols; the record must still count as one. The fatal check also protects the indexing
        // below.
        ASSERT_EQ(File.Lines.size(), std::size(Kinds));
        for (int I = 0; I < int(std::size(Kinds)); ++I) {
            const Structure::TSymbol* S = Symbols.At(I);
            // With no model list passed, a value can't be filled in from a known symbol; what is
            // compared comes from the file.
            const QStringList Row = ParseSymbolCsvRow(File, File.Lines.at(I), nullptr);
            QStringList Errors;
            EXPECT_TRUE(ValidateImportedSymbol(Row, File.HasMinimumLot, G.get(), Errors))
                << Errors.join("\n").toStdString();
            EXPECT_EQ(Row.at(sccName), S->SymbolName());
            EXPECT_EQ(Row.at(sccDescription), S->Description);
            // At most 15 characters of the asset are expected back. "=Acme asset" has 11, so here
            // it returns whole, without the apostrophe the export added.
            EXPECT_EQ(Row.at(sccAsset), S->Asset.left(15));
            EXPECT_EQ(Row.at(sccSymbolGroup), QStringLiteral("Акции"));
            int Calc = -1;
            EXPECT_TRUE(CsvToInt(Row.at(sccCalculationTypeID), Calc));
            EXPECT_EQ(Calc, int(S->CalculationTypeID));
            double Swap = 0, Short = 0;
            EXPECT_TRUE(CsvToDouble(Row.at(sccSwapLong), Swap));
            EXPECT_TRUE(CsvToDouble(Row.at(sccSwapShort), Short));
            // Exact equality is intended: the export writes as many digits as it takes to get the
            // same double back, so a tolerance would hide a lost digit.
            EXPECT_EQ(Swap, S->SwapLong);
            EXPECT_EQ(Short, S->SwapShort);
            // The starting value equals the lot of MICRO, so for that symbol the returned true is
            // what shows that "0.001" was read.
            TPositionStep Lot = ps0_001;
            EXPECT_TRUE(CsvToPositionStep(Row.at(sccMinimumLot), Lot));
            EXPECT_EQ(Lot, S->MinimumLot) << S->SymbolName().toStdString();
        }
    }
}

TEST(SymbolListCsv, AnUnknownGroupIsExportedEmptyAndNamed) {
    Structure::TSymbols Symbols;
    // ID 42 isn't in Groups(). The export still succeeds and names this symbol in its result, so
    // the caller can tell the user; GBPUSD keeps group 2 and must not be listed.
    AddSymbol(Symbols, {"EURUSD", ctForex, ps0_01, QStringLiteral("Euro"), 1})->SymbolGroupID = 42;
    AddSymbol(Symbols, {"GBPUSD", ctForex, ps0_01, QStringLiteral("Pound"), 1});
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("list.csv"));
    // The temporary group list lives until the end of this statement, which is long enough for the
    // call but not for a pointer kept afterwards.
    const TSymbolCsvExport Result = ExportSymbolListToCSV(Path, &Symbols, Groups().get(), false);
    ASSERT_TRUE(Result.Ok);
    EXPECT_EQ(Result.SymbolsWithoutGroup, QStringList{QStringLiteral("EURUSD")});
    const TSymbolCsvFile File = Parse(ReadAll(Path));
    ASSERT_EQ(File.Lines.size(), 2);
    EXPECT_EQ(File.Field(File.Lines.at(0), sccSymbolGroup), QString());
    EXPECT_EQ(File.Field(File.Lines.at(1), sccSymbolGroup), QStringLiteral("Акции"));
}

TEST(SymbolListCsv, ExportFileNamesAndFailures) {
    struct TName {
        QString Given, Written;
    };
    // An existing ".csv" ending counts in either case and is kept as typed. Another ending isn't
    // replaced: "a.txt" becomes "a.txt.csv".
    for (const TName& N :
         {TName{"a.csv", "a.csv"}, TName{"a.CSV", "a.CSV"}, TName{"a", "a.csv"}, TName{"a.txt", "a.txt.csv"}})
        EXPECT_EQ(SymbolCsvFileName(N.Given), N.Written) << N.Given.toStdString();
    // Characters that separate folders or drives become "_", so the name stays a single file name:
    // "../x/y\z:1" turns into ".._x_y_z_1", with its dots kept.
    EXPECT_EQ(ProposedSymbolCsvFileName(QStringLiteral("Symbol List"), QStringLiteral("../x/y\\z:1")),
              QStringLiteral("Symbol List – .._x_y_z_1.csv"));
    // A name made of dots alone would mean a folder, so here the dots are replaced too and ".."
    // becomes "__".
    EXPECT_EQ(ProposedSymbolCsvFileName(QStringLiteral("T"), QStringLiteral("..")),
              QStringLiteral("T – __.csv"));

    Structure::TSymbols Empty;
    QTemporaryDir Dir;
    // The export doesn't create folders; it must report the failure with a text. The null group
    // list does no harm here because there is no symbol whose group has to be looked up.
    const TSymbolCsvExport Missing =
        ExportSymbolListToCSV(Dir.filePath(QStringLiteral("no/such/folder/x.csv")), &Empty, nullptr, false);
    EXPECT_FALSE(Missing.Ok);
    EXPECT_FALSE(Missing.Error.isEmpty());
    const QString Path = Dir.filePath(QStringLiteral("empty.csv"));
    ASSERT_TRUE(ExportSymbolListToCSV(Path, &Empty, nullptr, false).Ok);
    // The header alone; imported, it would make every symbol missing: the reader refuses it.
    QStringList Header;
    WriteSymbolCsvHeader(Header, false);
    EXPECT_EQ(ReadAll(Path), SymbolCsvBytes(Header));
    TSymbolCsvFile File;
    QString Error;
    EXPECT_FALSE(ReadSymbolCsvFile(Path, File, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("no symbol"))) << Error.toStdString();
}

TEST(SymbolListCsv, TheReaderFindsColumnsByNameInFilesOfOtherShapes) {
    // One value for each name in cHeader24, in the same order. The variants below edit header and
    // values alike, so that the two keep matching.
    const QByteArray Values =
        "EURUSD;F;USD;Euro;2;3;0;1.5;-2;0;5;5;10;0;USD;100000;100;0;Forex;0;0;1;AST;0.1";
    // DESCRIPTION moves to the front in both lines, which shifts the three columns before it by
    // one. The lines end in a bare "\n", which the reader has to accept as well.
    QByteArray Reordered = "DESCRIPTION;" + QByteArray(cHeader24).replace("DESCRIPTION;", "") + "\n";
    Reordered += "Euro;" + QByteArray(Values).replace("Euro;", "") + "\n";
    // Four extra columns move SPREAD_BID from the fifth place to the ninth. A reader going by
    // position would return 1.1 for it instead of 2.
    const QByteArray WithQuotes =
        QByteArray(cHeader24).replace("DESCRIPTION;", "DESCRIPTION;BID;ASK;SPREAD;TIME;") + "\r\n" +
        QByteArray(Values).replace("Euro;", "Euro;1.1;1.2;3;2020-01-01 00:00:00;") + "\r\n";
    // Every header name is in quotes, which must be removed before the names are matched; in the
    // row, only the description is quoted.
    QByteArray Quoted = "\"" + QByteArray(cHeader24).replace(";", "\";\"") + "\"\r\n";
    Quoted += QByteArray(Values).replace("Euro", "\"Euro; \"\"x\"\"\"") + "\r\n";
    // An older version: Windows-1251 text and the locale's "," as decimal separator.
    const QByteArray Old =
        cHeader24 + "\r\n" +
        UnicodeToAnsi(
            QString::fromUtf8(
                QByteArray(Values).replace("Euro", "Евро").replace("1.5", "1,5").replace("0.1", "0,1")),
            1251) +
        "\r\n";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Description;
        double SwapLong;
        // Kept as text because the parsed row holds the spelling of the file: "0,1" stays "0,1",
        // and the comma is dealt with when a number is converted, as CsvToDouble does in reading
        // "1,5" as 1.5.
        QString MinimumLot;
    };
    const TCase Cases[] = {
        {"reordered", Reordered, QStringLiteral("Euro"), 1.5, QStringLiteral("0.1")},
        {"with quotes", WithQuotes, QStringLiteral("Euro"), 1.5, QStringLiteral("0.1")},
        {"quoted", Quoted, QStringLiteral("Euro; \"x\""), 1.5, QStringLiteral("0.1")},
        {"old 1251", Old, QStringLiteral("Евро"), 1.5, QStringLiteral("0,1")},
    };
    const auto G = Groups();
    for (const TCase& C : Cases) {
        const TSymbolCsvFile File = Parse(C.Bytes);
        ASSERT_TRUE(IsSymbolCsvHeaderValid(File)) << C.Name;
        ASSERT_EQ(File.Lines.size(), 1) << C.Name;
        const QStringList Row = ParseSymbolCsvRow(File, File.Lines.at(0), nullptr);
        EXPECT_EQ(Row.at(sccName), QStringLiteral("EURUSD")) << C.Name;
        EXPECT_EQ(Row.at(sccDescription), C.Description) << C.Name;
        EXPECT_EQ(Row.at(sccSpreadBid), QStringLiteral("2")) << C.Name;
        EXPECT_EQ(Row.at(sccMinimumLot), C.MinimumLot) << C.Name;
        double Swap = 0;
        EXPECT_TRUE(CsvToDouble(Row.at(sccSwapLong), Swap));
        EXPECT_EQ(Swap, C.SwapLong) << C.Name;
        QStringList Errors;
        EXPECT_TRUE(ValidateImportedSymbol(Row, File.HasMinimumLot, G.get(), Errors)) << C.Name;
    }
}

TEST(SymbolListCsv, AHeaderWithoutEveryColumnIsRefused) {
    // A missing column in the middle, a header of two names, and blank lines, after which "X;Y" is
    // the first line with any text.
    for (const QByteArray& Header : {QByteArray(cHeader24).replace("SPREAD_BID;", ""),
                                     QByteArray("NAME;DESCRIPTION"), QByteArray("\r\n\r\n")}) {
        TSymbolCsvFile File;
        QString Error;
        const bool Read = ParseSymbolCsvText(Header + "\r\nX;Y\r\n", File, Error);
        // Either step may refuse the file, the parser or the header check, so a caller has to use
        // both. The header is looked at only after a successful read.
        EXPECT_FALSE(Read && IsSymbolCsvHeaderValid(File)) << Header.toStdString();
    }
    // Without ASSET and MINIMUM_LOT the model symbol's values stand in.
    Structure::TSymbols Symbols;
    // The lot 10 and the asset "EU" occur nowhere in the file below, so finding them in the parsed
    // row proves that they came from the model.
    Structure::TSymbol* S = AddSymbol(Symbols, {"EURUSD", ctForex, ps10, QString(), 0});
    S->Asset = QStringLiteral("EU");
    // Everything after the name up to PROTOTYPE_SERVER_ID: with the name that makes 22 fields, as
    // many as the header has without its last two columns.
    const QByteArray Rest = ";F;USD;Euro;2;3;0;1.5;-2;0;5;5;10;0;USD;100000;100;0;Forex;0;0;1";
    const TSymbolCsvFile File = Parse(QByteArray(cHeader24).replace(";ASSET;MINIMUM_LOT", "") + "\r\neurusd" +
                                      Rest + "\r\nNEW" + Rest + "\r\n");
    ASSERT_TRUE(IsSymbolCsvHeaderValid(File));
    EXPECT_FALSE(File.HasAsset || File.HasMinimumLot);
    // The row says "eurusd" and the model "EURUSD"; the lookup ignores the case of the letters.
    // The lot is filled in as text, ps10 as "10", just as if it had been in the file.
    const QStringList Known = ParseSymbolCsvRow(File, File.Lines.at(0), &Symbols);
    EXPECT_EQ(Known.at(sccAsset), QStringLiteral("EU"));
    EXPECT_EQ(Known.at(sccMinimumLot), QStringLiteral("10"));
    // No model symbol has this name, so both fields stay empty. Pass HasMinimumLot to the row
    // check, as the tests above do, since it is what turns off the lot check for such a file.
    const QStringList New = ParseSymbolCsvRow(File, File.Lines.at(1), &Symbols);
    EXPECT_EQ(New.at(sccAsset), QString());
    EXPECT_EQ(New.at(sccMinimumLot), QString());
}

TEST(SymbolListCsv, TheReaderIsBounded) {
    TSymbolCsvFile File;
    QString Error;
    // One byte over the limit, the smallest size that must be refused.
    EXPECT_FALSE(ParseSymbolCsvText(QByteArray(cMaxSymbolCsvBytes + 1, 'a'), File, Error));
    EXPECT_FALSE(Error.isEmpty());
    // Cleared so that the next check can't pass on the text left by the first one.
    Error.clear();
    EXPECT_FALSE(
        ParseSymbolCsvText(cHeader24 + QByteArray("\nA;B").repeated(cMaxSymbolCsvLines + 1), File, Error));
    EXPECT_FALSE(Error.isEmpty());

    QTemporaryDir Dir;
    EXPECT_FALSE(ReadSymbolCsvFile(Dir.filePath(QStringLiteral("missing.csv")), File, Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("missing.csv")));
    EXPECT_FALSE(Error.contains(cMFFileIsOpened)); // a missing file is not "opened elsewhere"
}

TEST(SymbolListCsv, TheRowChecksNameEachFault) {
    // A row in column order that passes every check; each case changes a copy of it, so the
    // messages come from that change alone.
    const QStringList Good =
        QString::fromUtf8("EURUSD;F;USD;Euro;2;3;0;1.5;-2;0;5;5;10;0;USD;100000;100;0;Forex;0;0;1;AST;0.01")
            .split(QLatin1Char(';'));
    struct TCase {
        const char* Name;
        std::function<void(QStringList&)> Change;
        // Stands for File.HasMinimumLot: when false, the lot isn't looked at, and even "x" passes.
        bool CheckMinimumLot;
        // The complete messages in their order; an empty list means that the row is accepted.
        QStringList Expected;
    };
    const QString P = QStringLiteral("Символ: EURUSD");
    // Several cases sit right at a limit: a name of 13 characters where 12 are allowed,
    // calculation type 4 accepted and 5 refused, and a lot of 0.5, which is a number but not one
    // of the lot steps. The long-name case spells out its whole message because P contains the
    // name it replaces.
    const TCase Cases[] = {
        {"good", [](QStringList&) {}, true, {}},
        {"two empty fields name the first",
         [](QStringList& R) {
             // SPREAD_BID comes before DELAY in the column order, so it is the one named; the
             // check for empty fields stops at the first.
             R[sccSpreadBid].clear();
             R[sccDelay].clear();
         },
         true,
         {P + ". Пустое поле SPREAD_BID"}},
        {"long name",
         [](QStringList& R) { R[sccName] = QStringLiteral("ABCDEFGHIJKLM"); },
         true,
         {"Символ: ABCDEFGHIJKLM. Длина имени символа больше 12 знаков"}},
        {"negative stop level",
         [](QStringList& R) { R[sccStopLevel] = QStringLiteral("-1"); },
         true,
         {P + ". Отрицательное значение StopLevel"}},
        {"spread type, strategy and trade flag",
         [](QStringList& R) {
             // Values that convert but are out of range don't end the check: all three faults are
             // reported, in column order.
             R[sccSpreadType] = QStringLiteral("2");
             R[sccCoverageMarginStrategy] = QStringLiteral("3");
             R[sccTradeForbidden] = QStringLiteral("5");
         },
         true,
         {P + ". Некорректное значение SpreadType", P + ". Некорректное значение CoverageMarginStrategy",
          P + ". Некорректное значение TradeForbidden"}},
        {"stock is accepted",
         [](QStringList& R) { R[sccCalculationTypeID] = QStringLiteral("4"); },
         true,
         {}},
        {"calculation type 5",
         [](QStringList& R) { R[sccCalculationTypeID] = QStringLiteral("5"); },
         true,
         {P + ". Некорректное значение CalculationTypeID"}},
        {"unknown group",
         [](QStringList& R) { R[sccSymbolGroup] = QStringLiteral("Metals"); },
         true,
         {P + ". Не найдена группа символов."}},
        {"group in other case",
         [](QStringList& R) { R[sccSymbolGroup] = QStringLiteral("FOREX"); },
         true,
         {}},
        {"every exported lot", [](QStringList& R) { R[sccMinimumLot] = QStringLiteral("1000"); }, true, {}},
        {"explicit 0.001", [](QStringList& R) { R[sccMinimumLot] = QStringLiteral("0.001"); }, true, {}},
        {"lot 0.5",
         [](QStringList& R) { R[sccMinimumLot] = QStringLiteral("0.5"); },
         true,
         {P + ". Некорректное значение MINIMUM_LOT"}},
        {"lot unchecked without the column",
         [](QStringList& R) { R[sccMinimumLot] = QStringLiteral("x"); },
         false,
         {}},
        {"letters in a number end the row",
         [](QStringList& R) {
             // Unlike a value out of range, text that isn't a number ends the row's check. The
             // negative stop level would be a fault of its own, yet it must not be reported here.
             R[sccDelay] = QStringLiteral("abc");
             R[sccStopLevel] = QStringLiteral("-1");
         },
         true,
         {P + ". 'abc' is not a valid integer value in DELAY"}},
        {"letters in a decimal",
         [](QStringList& R) { R[sccCommission] = QStringLiteral("1.2.3"); },
         true,
         {P + ". '1.2.3' is not a valid floating point value in COMMISSION"}},
    };
    const auto G = Groups();
    for (const TCase& C : Cases) {
        QStringList Row = Good;
        C.Change(Row);
        QStringList Errors;
        // The result and the list have to agree: true exactly when the row added no message.
        EXPECT_EQ(ValidateImportedSymbol(Row, C.CheckMinimumLot, G.get(), Errors), C.Expected.isEmpty())
            << C.Name;
        EXPECT_EQ(Errors, C.Expected) << C.Name;
    }
    // A bad row does not fail the good rows after it.
    QStringList Errors;
    QStringList Bad = Good;
    Bad[sccDigits] = QStringLiteral("-3");
    // Errors is shared by both calls. Messages are appended to it, while the result speaks for the
    // row just checked, so the second call returns true although the list already holds one entry.
    // Don't judge a row by whether the list is empty.
    EXPECT_FALSE(ValidateImportedSymbol(Bad, true, G.get(), Errors));
    EXPECT_TRUE(ValidateImportedSymbol(Good, true, G.get(), Errors));
    EXPECT_EQ(Errors.size(), 1);
}

// A file that does not read as it was written is refused whole, naming where; none of its lines
// reaches the import, so no symbol counts as missing because a line was swallowed or shifted.
TEST(SymbolListCsv, AFileThatDoesNotReadCleanlyIsRefusedWithItsLineAndColumn) {
    const QByteArray Row = "EURUSD;F;USD;Euro;2;3;0;1.5;-2;0;5;5;10;0;USD;100000;100;0;Forex;0;0;1;AST;0.1";
    // Works on a copy, so Row stays intact for the next case. QByteArray::replace changes every
    // occurrence, so From needs enough context to be unique, such as ";5;5;10;" for the digits.
    auto With = [&](const QByteArray& From, const QByteArray& To) {
        return QByteArray(Row).replace(From, To);
    };
    const QByteArray H = cHeader24 + "\r\n";
    const QByteArray Good = With("EURUSD", "GBPUSD") + "\r\n";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Error; // empty: read
    };
    const TCase Cases[] = {
        {"good, the quoted field spans two lines", H + With("Euro", "\"Eu\r\nro\"") + "\r\n" + Good,
         QString()},
        {"unclosed quote", H + Good + With("Euro", "\"Euro") + "\r\n" + Good + Good,
         QStringLiteral("Line 3, column 4: a quote is opened and never closed")},
        {"text after the closing quote", H + With("Euro", "\"Eu\"ro") + "\r\n",
         QStringLiteral("Line 2, column 4: text after the closing quote")},
        {"empty", QByteArray(), QStringLiteral("The file is empty")},
        {"blank lines only", "\r\n \r\n;;\r\n", QStringLiteral("The file is empty")},
        {"header only", H, QStringLiteral("no symbol after its header")},
        {"header and blank lines", H + "\r\n;;;\r\n", QStringLiteral("no symbol after its header")},
        {"a field short", H + Good + With(";AST;0.1", ";AST") + "\r\n",
         QStringLiteral("Line 3, column 24 (MINIMUM_LOT): the line has 23 fields, the header 24")},
        {"a field too many", H + With("Euro", "Euro;x") + "\r\n" + Good,
         QStringLiteral("Line 2, column 25: the line has 25 fields, the header 24")},
        {"a bare ; in a text", H + With("Euro", "Eu;ro") + "\r\n", QStringLiteral("the line has 25 fields")},
        {"letters in an integer column", H + Good + Good + With(";5;5;10;", ";5;x5;10;") + "\r\n",
         QStringLiteral("Line 4, column 12 (DIGITS): \"x5\" is not a whole number")},
        {"a decimal in an integer column", H + With(";100000;", ";1000.5;") + "\r\n",
         QStringLiteral("Line 2, column 16 (CONTRACT_SIZE): \"1000.5\" is not a whole number")},
        {"letters in a decimal column", H + With(";1.5;-2;", ";1.5;abc;") + "\r\n",
         QStringLiteral("Line 2, column 9 (SWAP_SHORT): \"abc\" is not a number")},
        {"letters in MINIMUM_LOT", H + With(";0.1", ";lot") + "\r\n",
         QStringLiteral("Line 2, column 24 (MINIMUM_LOT): \"lot\" is not a number")},
        {"empty number fields read (the row checks name them)", H + With(";2;3;", ";;;") + "\r\n", QString()},
        {"an invalid byte in a UTF-8 file",
         H + Good + With("Euro", "Евро") + "\r\n" + With("Euro", "E\xFFuro") + "\r\n",
         QStringLiteral("Line 4: the text is not valid UTF-8")},
        {"an invalid byte after a byte-order mark", "\xEF\xBB\xBF" + H + With("Euro", "E\xC0uro") + "\r\n",
         QStringLiteral("Line 2: the text is not valid UTF-8")},
        {"a legacy code-page file", H + UnicodeToAnsi(QString::fromUtf8(With("Euro", "Евро")), 1251) + "\r\n",
         QString()},
    };
    for (const TCase& C : Cases) {
        TSymbolCsvFile File;
        QString Error;
        const bool Read = ParseSymbolCsvText(C.Bytes, File, Error);
        EXPECT_EQ(Read, C.Error.isEmpty()) << C.Name << ": " << Error.toStdString();
        if (C.Error.isEmpty()) {
            // A case that reads must also deliver its rows; a true result with no lines would make
            // every symbol look missing.
            EXPECT_FALSE(File.Lines.isEmpty()) << C.Name;
            continue;
        }
        // Part of the message is enough, so a case may leave out the position when it isn't the
        // point.
        EXPECT_TRUE(Error.contains(C.Error)) << C.Name << ": " << Error.toStdString();
        EXPECT_TRUE(File.Lines.isEmpty() || !Read) << C.Name;
    }
    // The legacy file reads its text right.
    TSymbolCsvFile File;
    QString Error;
    // This time the last row has no line end, and it still has to be read.
    ASSERT_TRUE(
        ParseSymbolCsvText(H + UnicodeToAnsi(QString::fromUtf8(With("Euro", "Евро")), 1251), File, Error));
    EXPECT_EQ(File.Field(File.Lines.at(0), sccDescription), QString::fromUtf8("Евро"));
    EXPECT_EQ(File.Lines.at(0).FileLine, 2);
}
