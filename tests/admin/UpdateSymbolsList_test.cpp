// The change list of a symbol list import over a small model: which entries each option makes for
// symbols on one or both sides, their sending order, the trial on the copied list (conversion
// symbols, dependent deletions including a cycle, positions and deposit currencies), and the
// comparison with the list the server sends back.

#include "admin/UpdateSymbolsList.h"

#include "model/Structure.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

using namespace UpdateSymbolsList;
using namespace SymbolListCsv;
using namespace Unit_QueryTypes;

namespace {

const QByteArray cHeader =
    "NAME;QUOTES_FEED;QUOTE_SYMBOL_CURRENCY;DESCRIPTION;SPREAD_BID;SPREAD_ASK;SPREAD_TYPE;"
    "SWAP_LONG;SWAP_SHORT;DELAY;STOP_LEVEL;DIGITS;GAPLEVEL;CALCULATION_TYPE_ID;"
    "MARGIN_CURRENCY;CONTRACT_SIZE;PERCENTAGE;COVERAGE_MARGIN_STRATEGY;SYMBOL_GROUP;"
    "COMMISSION;TRADE_FORBIDDEN;PROTOTYPE_SERVER_ID;ASSET;MINIMUM_LOT\r\n";

// One data line: name, profit and margin currency, the rest fixed.
QByteArray Line(const QByteArray& Name, const QByteArray& Quote = "USD", const QByteArray& Margin = "USD",
                const QByteArray& Description = "Text") {
    return Name + ";Feed;" + Quote + ";" + Description + ";1;2;0;0.5;-0.5;0;5;5;10;0;" + Margin +
           ";100000;100;0;Forex;0;0;3;;0.01\r\n";
}

class SymbolImport : public ::testing::Test {
protected:
    // Model and server list: EURUSD, GBPUSD, XAUUSD (XAU quoted through EURUSD for the dependency
    // cases); one account group depositing in EUR.
    SymbolImport() {
        Groups = std::make_shared<TSymbolGroups>();
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = 1;
        G->Name = QStringLiteral("Forex");
        Groups->Add(G);
        Server = std::make_shared<nlSymbolsList::TSymbolsList>();
        for (const char* Name : {"EURUSD", "GBPUSD", "XAUUSD"})
            Add(QString::fromLatin1(Name));
    }

    void Add(const QString& Name, const QString& QuoteSymbol = QString()) {
        auto* New = new Structure::TSymbol;
        New->SetSymbolName(Name);
        auto* M = Symbols.Add(New);
        M->QuoteSymbolCurrency = QStringLiteral("USD");
        M->MarginCurrency = QStringLiteral("USD");
        M->QuoteSymbolName = QuoteSymbol;
        M->SymbolGroupID = 1;
        M->SetContractSize(100000);
        M->Percentage = 100;
        auto* S = Server->AddSymbol(Name);
        S->QuoteSymbolCurrency = QStringLiteral("USD");
        S->MarginCurrency = QStringLiteral("USD");
        S->ContractSize = 100000;
        S->Percentage = 100;
        S->SymbolGroupID = 1;
    }

    TSymbolImportContext Context() {
        TSymbolImportContext C;
        C.Symbols = &Symbols;
        C.SymbolsList = Server.get();
        C.SymbolGroups = Groups.get();
        C.Groups = &AccountGroups;
        C.IsOrderWithSymbolExist = [this](const QString& Name) { return Held.contains(Name); };
        return C;
    }

    TPrepareResult Prepare(const QByteArray& Body, TSymbolImportOptions Options) {
        TSymbolCsvFile File;
        QString Error;
        EXPECT_TRUE(ParseSymbolCsvText(cHeader + Body, File, Error));
        return PrepareSymbolsUpdate(File, Options, Context());
    }

    static QStringList Entries(const TChangeList& List) {
        static const char* Names[] = {"del", "add", "upd", "dis"};
        QStringList Out;
        for (const TUpdateSymbolParams& E : List)
            Out << QString::fromLatin1(Names[E.Action]) + QLatin1Char(' ') + E.SymbolParams.SymbolName;
        return Out;
    }

    Structure::TSymbols Symbols;
    std::shared_ptr<nlSymbolsList::TSymbolsList> Server;
    std::shared_ptr<TSymbolGroups> Groups;
    Structure::TGroups AccountGroups;
    QStringList Held;
};

} // namespace

TEST_F(SymbolImport, EachOptionMakesItsEntriesForSymbolsOnOneOrBothSides) {
    // The file: EURUSD (on both sides), NEWUSD (file only); GBPUSD and XAUUSD are missing from it.
    const QByteArray Body = Line("EURUSD") + Line("NEWUSD");
    struct TCase {
        const char* Name;
        TSymbolImportOptions Options;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {"nothing", {}, {}},
        {"change", {true, false, false, false}, {"upd EURUSD"}},
        {"add", {false, true, false, false}, {"add NEWUSD"}},
        {"delete", {false, false, true, false}, {"del GBPUSD", "del XAUUSD"}},
        {"forbid", {false, false, false, true}, {"dis GBPUSD", "dis XAUUSD"}},
        {"all", {true, true, true, false}, {"del GBPUSD", "del XAUUSD", "add NEWUSD", "upd EURUSD"}},
    };
    for (const TCase& C : Cases) {
        const TPrepareResult R = Prepare(Body, C.Options);
        EXPECT_EQ(Entries(R.ChangeList), C.Expected) << C.Name;
        EXPECT_TRUE(R.ErrorString.isEmpty()) << C.Name << R.ErrorString.toStdString();
        EXPECT_EQ(R.Send, !C.Expected.isEmpty()) << C.Name;
    }
    // Forbidding keeps every other setting and sets the flag.
    const TPrepareResult Forbid = Prepare(Body, {false, false, false, true});
    ASSERT_FALSE(Forbid.ChangeList.isEmpty());
    EXPECT_EQ(Forbid.ChangeList.at(0).SymbolParams.TradeForbidden, 1);
    EXPECT_EQ(Forbid.ChangeList.at(0).SymbolParams.ContractSize, 100000);
}

TEST_F(SymbolImport, EntriesAreSentDeletionsFirstAndUsdAdditionsBeforeTheOthers) {
    TChangeList List;
    for (const auto& [Action, Name] : {std::pair{uslaUpd, "U1"},
                                       {uslaAdd, "XAGCHF"},
                                       {uslaDis, "D1"},
                                       {uslaAdd, "USDCHF"},
                                       {uslaDel, "X1"},
                                       {uslaUpd, "U2"},
                                       {uslaDel, "X2"}}) {
        TUpdateSymbolParams E;
        E.Action = Action;
        E.SymbolParams.SymbolName = QString::fromLatin1(Name);
        List << E;
    }
    SortUpdateSymbolParams(List);
    EXPECT_EQ(Entries(List),
              (QStringList{"del X1", "del X2", "dis D1", "add USDCHF", "add XAGCHF", "upd U1", "upd U2"}));
}

TEST_F(SymbolImport, ANewCurrencyConvertsWhenItsUsdSymbolComesInTheSameFile) {
    // XAGCHF is first in the file, but USDCHF is tried first, so CHF converts.
    const TPrepareResult Both =
        Prepare(Line("XAGCHF", "CHF", "CHF") + Line("USDCHF", "CHF"), {false, true, false, false});
    EXPECT_TRUE(Both.Send) << Both.ErrorString.toStdString();
    EXPECT_EQ(Entries(Both.ChangeList), (QStringList{"add USDCHF", "add XAGCHF"}));
    ASSERT_TRUE(Both.VirtualSymbolsList);
    EXPECT_TRUE(Both.VirtualSymbolsList->GetFI(QStringLiteral("XAGCHF")));

    const TPrepareResult Alone = Prepare(Line("XAGCHF", "CHF", "USD"), {false, true, false, false});
    EXPECT_FALSE(Alone.Send);
    EXPECT_EQ(Alone.ErrorString,
              QStringLiteral("Символ: XAGCHF, Действие: Добавление; Profit symbol not found"));
}

TEST_F(SymbolImport, ARepeatedNewNameTakesTheLastRowAndABadRowStopsTheImportButNotTheOtherChecks) {
    const TPrepareResult Twice =
        Prepare(Line("NEWUSD", "USD", "USD", "first") + Line("NEWUSD", "USD", "USD", "second"),
                {false, true, false, false});
    ASSERT_EQ(Twice.ChangeList.size(), 1);
    EXPECT_EQ(Twice.ChangeList.at(0).SymbolParams.Description, QStringLiteral("second"));

    QByteArray Bad = Line("ONEUSD");
    Bad.replace(";5;5;10;", ";-1;5;10;");
    const TPrepareResult R = Prepare(Bad + Line("TWOUSD", "ZZZ"), {false, true, false, false});
    EXPECT_FALSE(R.Send);
    EXPECT_EQ(R.ErrorString, QStringLiteral("Символ: ONEUSD. Отрицательное значение StopLevel\r\n"
                                            "Символ: TWOUSD, Действие: Добавление; Profit symbol not found"));
}

TEST_F(SymbolImport, DeletionsOtherSymbolsNeedAreDroppedAndCyclesEnd) {
    // XAUUSD is quoted through EURUSD; EURUSD and GBPUSD through each other.
    Symbols.GetSymbolByName(QStringLiteral("XAUUSD"))->QuoteSymbolName = QStringLiteral("EURUSD");
    Symbols.GetSymbolByName(QStringLiteral("EURUSD"))->MarginSymbolName = QStringLiteral("GBPUSD");
    Symbols.GetSymbolByName(QStringLiteral("GBPUSD"))->QuoteSymbolName = QStringLiteral("EURUSD");
    struct TCase {
        const char* Name;
        QByteArray Body;
        QStringList Sent;
        bool Dropped;
    };
    const TCase Cases[] = {
        // Every symbol deleted: the cycle EURUSD <-> GBPUSD goes with XAUUSD.
        {"all three", Line("OTHER"), {"del EURUSD", "del GBPUSD", "del XAUUSD"}, false},
        // XAUUSD stays and needs EURUSD, which GBPUSD needs in turn.
        {"keep the dependent", Line("XAUUSD"), {}, true},
    };
    for (const TCase& C : Cases) {
        const TPrepareResult R = Prepare(C.Body, {false, false, true, false});
        EXPECT_EQ(Entries(R.ChangeList), C.Sent) << C.Name;
        EXPECT_EQ(!R.DeletedSymbolsText.isEmpty(), C.Dropped) << C.Name;
        EXPECT_TRUE(R.ErrorString.isEmpty()) << C.Name;
    }
    EXPECT_TRUE(Prepare(Line("XAUUSD"), {false, false, true, false})
                    .DeletedSymbolsText.contains(
                        QStringLiteral("Символ: EURUSD, Действие: Удаление; Not allowed to delete symbol "
                                       "EURUSD Exist Quote or Margin Symbols \r\n")));
    std::set<QString> Visited;
    TChangeList Cycle;
    for (const char* N : {"EURUSD", "GBPUSD", "XAUUSD"}) {
        TUpdateSymbolParams E;
        E.SymbolParams.SymbolName = QString::fromLatin1(N);
        Cycle << E;
    }
    EXPECT_TRUE(IsDependentSymbolsDeleted(QStringLiteral("GBPUSD"), &Symbols, Cycle, Visited));
}

TEST_F(SymbolImport, ASymbolHeldOrDepositedInCannotBeDeleted) {
    Held << QStringLiteral("GBPUSD");
    auto* Group = new Structure::TGroup;
    Group->ID = 5;
    Group->DepositCurrency = QStringLiteral("EUR");
    AccountGroups.Add(Group);
    const TPrepareResult R = Prepare(Line("XAUUSD"), {false, false, true, false});
    EXPECT_FALSE(R.Send);
    EXPECT_EQ(R.ErrorString.split(QStringLiteral("\r\n")),
              (QStringList{"Символ: GBPUSD, Действие: Удаление; Impossible delete current symbol. Exist "
                           "order with symbol #GBPUSD",
                           "Символ: EURUSD, Действие: Удаление; Not allowed to delete symbol EURUSD"}));
}

TEST_F(SymbolImport, ThePrototypeServerIsSentOnlyForTheSuperManager) {
    for (bool Super : {false, true}) {
        TSymbolImportContext C = Context();
        C.IsSuperManager = Super;
        TSymbolCsvFile File;
        QString Error;
        ASSERT_TRUE(ParseSymbolCsvText(cHeader + Line("NEWUSD"), File, Error));
        const TPrepareResult R = PrepareSymbolsUpdate(File, {false, true, false, false}, C);
        ASSERT_EQ(R.ChangeList.size(), 1);
        EXPECT_EQ(R.ChangeList.at(0).SymbolParams.PrototypeServerID, Super ? 3 : -1);
    }
}

TEST_F(SymbolImport, TheComparisonNamesEachDifferentFieldAndMissingSymbols) {
    const TPrepareResult R =
        Prepare(Line("EURUSD", "USD", "USD", "Euro") + Line("NEWUSD"), {true, true, false, false});
    ASSERT_TRUE(R.Send);
    QString Text;
    EXPECT_FALSE(CompareSymbolLists(*Server, *R.VirtualSymbolsList, Text));
    EXPECT_TRUE(Text.contains(QStringLiteral("Символ NEWUSD отсутствует в БД\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Символ EURUSD - различное значение в поле DESCRIPTION\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Символ EURUSD - различное значение в поле SWAP_LONG\r\n")));
    // The server applying the same changes leaves nothing to tell.
    for (const TUpdateSymbolParams& E : R.ChangeList) {
        Server->AddSymbol(E.SymbolParams.SymbolName);
        Server->SetSymbolParameters(E.SymbolParams);
    }
    Text.clear();
    EXPECT_TRUE(CompareSymbolLists(*Server, *R.VirtualSymbolsList, Text)) << Text.toStdString();
}

// A file's name is matched to a model symbol in one way only, whether the row is looked up or the
// model symbol is looked for among the rows: ASCII letters without regard to case, blanks around
// the name ignored. A row that does not match leaves its symbol missing, and the counts and names
// of what goes are those of the change list.
TEST_F(SymbolImport, NamesAreComparedOneWayEverywhere) {
    Add(QString::fromUtf8("ÄPFEL"));
    struct TCase {
        const char* Name;
        QByteArray Body;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {"other ASCII case", Line(" eurusd ") + Line("GBPUSD") + Line("XAUUSD") + Line("ÄPFEL"),
         {"upd eurusd", "upd GBPUSD", "upd XAUUSD", QString::fromUtf8("upd ÄPFEL")}},
        // Not the model's letter in another case: no match either way, so its symbol is missing.
        {"other non-ASCII case", Line("EURUSD") + Line("GBPUSD") + Line("XAUUSD") + Line("äpfel"),
         {QString::fromUtf8("del ÄPFEL"), "upd EURUSD", "upd GBPUSD", "upd XAUUSD"}},
        {"a typo", Line("EURUSD") + Line("GBPUDS") + Line("XAUUSD") + Line("ÄPFEL"),
         {"del GBPUSD", "upd EURUSD", "upd XAUUSD", QString::fromUtf8("upd ÄPFEL")}},
    };
    for (const TCase& C : Cases) {
        const TPrepareResult R = Prepare(C.Body, {true, false, true, false});
        EXPECT_EQ(Entries(R.ChangeList), C.Expected) << C.Name;
    }
    const TPrepareResult Typo = Prepare(Line("EURUSD") + Line("GBPUDS") + Line("XAUUSD"), {true, false, true, false});
    EXPECT_EQ(RemovedNames(Typo.ChangeList, uslaDel), (QStringList{QStringLiteral("GBPUSD"), QString::fromUtf8("ÄPFEL")}));
    const TChangeCounts Counts = CountChanges(Typo.ChangeList);
    EXPECT_EQ(Counts.Deleted, 2);
    EXPECT_EQ(Counts.Changed, 2);
    EXPECT_EQ(Counts.Added + Counts.Forbidden, 0);
}
