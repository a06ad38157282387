// The row writers of the coverage grids over a small model: the strategy words, the covered test
// under each paging, the profit as money or points, and pending orders without profit; and the
// console's date-and-time texts in the locale's short date and long time.

#include "main/Main_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "grids/CoverageGridFill.h"
#include "grids/GridIndexes.h"
#include "main/pages/RiskDeskPage.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "platform/grid/StringGrid.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace Structure;

namespace {

struct TCoverageModel {
    TData Data;
    TGroup* Group = new TGroup;
    TSymbol* Euro = nullptr;
    TTrader* Account = nullptr;
    TPosition* Position = nullptr;
    TPendingOrder* Order = nullptr;

    TCoverageModel() {
        Group->ID = 1;
        Group->Name = QStringLiteral("real");
        Data.Groups()->Add(Group);
        Euro = Data.Symbols()->Add(new TSymbol);
        Euro->SetSymbolName(QStringLiteral("EURUSD"));
        Euro->SetDigits(5);
        Euro->SetContractSize(100000);
        Euro->SetLastQuote(1.1010, 1.1012);
        Account = Data.MainFilter()->AddTrader(7);
        Account->Group = Group;
        Position = new TPosition(70);
        Position->Client = Account;
        Position->Symbol = Euro;
        Position->PositionType = 105;
        Position->Volume = 1;
        Position->OpenPrice = 1.1000;
        Account->Positions->IsPositionAdded(Position);
        Order = new TPendingOrder(70); // the same ID as the position: each keeps its own row
        Order->Client = Account;
        Order->Symbol = Euro;
        Order->SetOrderKind(100);
        Order->PositionType = 100;
        Order->Volume = 2;
        Order->OpenPrice = 1.0900;
        Account->EditPendingOrders().IsPendingOrderAdded(Order);
    }
};

// Columns in a fixed order, as the grid's head would give them.
TPositionsGridIndexes PositionColumns() {
    TPositionsGridIndexes I;
    I.GroupIndex = 0;
    I.AccountIndex = 1;
    I.NumberIndex = 2;
    I.SymbolIndex = 3;
    I.TypeIndex = 4;
    I.ProfitIndex = 5;
    I.StrategyIndex = 6;
    I.CurrentPriceIndex = 7;
    return I;
}

} // namespace

TEST(CoverageRow, StrategyWordsAndAnUnknownStrategyLeavesTheCellAlone) {
    TCoverageModel M;
    THedgeGridIndexes I;
    I.NumberIndex = 0;
    I.StrategyIndex = 1;
    const struct {
        int Strategy;
        QString Expected;
    } Cases[] = {{1, QStringLiteral("No coverage")},
                 {2, QStringLiteral("Market coverage")},
                 {3, QStringLiteral("Pending coverage")},
                 {4, QStringLiteral("as it was")}};
    for (const auto& C : Cases) {
        M.Account->HedgeStrategyID = std::uint8_t(C.Strategy);
        QVector<TGridCell> Cells(3);
        Cells[1].Text = QStringLiteral("as it was");
        ASSERT_TRUE(FormatCoverageRow(M.Account, I, {&M.Data}, Cells));
        EXPECT_EQ(Cells[0].Text, QStringLiteral("7"));
        EXPECT_EQ(Cells[1].Text, C.Expected) << C.Strategy;
    }
    // Without a group the account has no row.
    M.Account->Group = nullptr;
    QVector<TGridCell> Cells(3);
    EXPECT_FALSE(FormatCoverageRow(M.Account, I, {&M.Data}, Cells));
}

TEST(CoverageRow, CoveredUnderLocalPagingByACoveragePositionUnderServerPagingByTheServer) {
    TCoverageModel M;
    EXPECT_TRUE(IsPositionNotCovered(*M.Position, true));
    auto* Cover = new TCoveragePosition(900);
    Cover->Client = M.Account;
    Cover->Symbol = M.Euro;
    Cover->IDInKELM = M.Position->ID();
    M.Account->EditHedgePositions().IsCoveragePositionAdded(Cover);
    EXPECT_FALSE(IsPositionNotCovered(*M.Position, true));
    // Under server paging the position's own strategy tells.
    M.Position->HedgeStrategyID = 0;
    EXPECT_TRUE(IsPositionNotCovered(*M.Position, false));
    M.Position->HedgeStrategyID = 2;
    EXPECT_FALSE(IsPositionNotCovered(*M.Position, false));

    const TPositionsGridIndexes I = PositionColumns();
    QVector<TGridCell> Cells(8);
    ASSERT_TRUE(FormatPositionLine(M.Position, I, {&M.Data, true}, 1, Cells));
    EXPECT_EQ(Cells[I.StrategyIndex].Text, QStringLiteral("Market coverage"));
}

TEST(CoverageRow, ProfitAsMoneyOrPointsAndNoneForAPendingOrder) {
    TCoverageModel M;
    const TPositionsGridIndexes I = PositionColumns();
    TCoverageRowContext Money{&M.Data};
    TCoverageRowContext Points{&M.Data, true, false, true};
    TCoverageRowContext Both{&M.Data, true, true, true};
    QVector<TGridCell> Cells(8);
    ASSERT_TRUE(FormatPositionLine(M.Position, I, Money, 1, Cells));
    EXPECT_EQ(Cells[I.ProfitIndex].Text, M.Position->FormattedProfit());
    EXPECT_EQ(Cells[I.CurrentPriceIndex].Text, M.Euro->FormattedBid().Value) << "a buy closes at the bid";
    Cells = QVector<TGridCell>(8);
    ASSERT_TRUE(FormatPositionLine(M.Position, I, Points, 1, Cells));
    EXPECT_EQ(Cells[I.ProfitIndex].Text, M.Position->FormattedPips());
    // Both switches on: the points win.
    Cells = QVector<TGridCell>(8);
    ASSERT_TRUE(FormatPositionLine(M.Position, I, Both, 1, Cells));
    EXPECT_EQ(Cells[I.ProfitIndex].Text, M.Position->FormattedPips());
    // A buy limit opens at the ask and has no profit.
    Cells = QVector<TGridCell>(8);
    ASSERT_TRUE(FormatPositionLine(M.Order, I, Money, 2, Cells));
    EXPECT_TRUE(Cells[I.ProfitIndex].Text.isEmpty());
    EXPECT_TRUE(Cells[I.StrategyIndex].Text.isEmpty());
    EXPECT_EQ(Cells[I.CurrentPriceIndex].Text, M.Euro->FormattedAsk().Value);
    // The totals count each object once, the order's volume too, and nothing for a gone one.
    double Profit = 0, Volume = 0;
    CoveragePositionsTotals(M.Data,
                            {{7, 70, TPageItem::pkPosition}, {7, 70, TPageItem::pkPendingOrder},
                             {7, 71, TPageItem::pkPosition}, {8, 70, TPageItem::pkPosition}},
                            true, Profit, Volume);
    EXPECT_DOUBLE_EQ(Profit, M.Position->Profit());
    EXPECT_DOUBLE_EQ(Volume, 3);
}

// A position row lists its key among the orders near their stop level while the position is within
// its symbol's stop level, once however often it is formatted, and takes it out once the position
// moved away; the list is what the positions pane's menu and the copy-trading close lock read. A
// pending order's row leaves the list alone.
TEST(CoverageRow, APositionWithinItsStopLevelIsListedWhileItIs) {
    TCoverageModel M;
    NearOpenPriceMarks = {QStringLiteral("9_104")}; // another order's
    M.Position->SL = 1.1005;                        // 50 points below the bid
    const TPositionsGridIndexes I = PositionColumns();
    auto Format = [&](const TSimpleOrder* Order) {
        QVector<TGridCell> Cells(8);
        EXPECT_TRUE(FormatPositionLine(Order, I, {&M.Data}, 1, Cells));
    };
    const struct {
        int StopLevel;
        const TSimpleOrder* Order;
        QStringList Listed;
    } Steps[] = {
        {100, M.Position, {QStringLiteral("9_104"), QStringLiteral("70_105")}},
        {100, M.Position, {QStringLiteral("9_104"), QStringLiteral("70_105")}},
        {2000, M.Order, {QStringLiteral("9_104"), QStringLiteral("70_105")}}, // within it too
        {10, M.Position, {QStringLiteral("9_104")}},
        {2000, M.Order, {QStringLiteral("9_104")}},
    };
    for (const auto& S : Steps) {
        M.Euro->StopLevel = S.StopLevel;
        Format(S.Order);
        EXPECT_EQ(NearOpenPriceMarks, S.Listed) << S.StopLevel;
    }
    NearOpenPriceMarks.clear();
}

// A quote formats the rows in view again and again; each row keeps showing its own open date, however
// many rows with other dates were formatted in between.
TEST(CoverageRow, EachRowShowsItsOwnOpenDate) {
    TCoverageModel M;
    TPositionsGridIndexes I = PositionColumns();
    I.OpenDateIndex = 8;
    const auto DateText = [&](TDateTime Date) {
        M.Position->OpenDate = Date;
        QVector<TGridCell> Cells(9);
        EXPECT_TRUE(FormatPositionLine(M.Position, I, {&M.Data}, 1, Cells));
        return Cells[I.OpenDateIndex].Text;
    };
    EXPECT_EQ(DateText(45000.5), QStringLiteral("15.03.2023 12:00"));
    EXPECT_EQ(DateText(45001.0 + 61.0 / 1440), QStringLiteral("16.03.2023 01:01"));
    EXPECT_EQ(DateText(45000.5), QStringLiteral("15.03.2023 12:00"));
    // Dates a day and a minute apart, forth and back: every text differs, and a date shows the
    // same text each time.
    QStringList Forth;
    for (int K = 0; K < 300; ++K)
        Forth.append(DateText(44000 + K * (1 + 1.0 / 1440)));
    EXPECT_EQ(QSet<QString>(Forth.begin(), Forth.end()).size(), Forth.size());
    for (int K = 299; K >= 0; --K)
        EXPECT_EQ(DateText(44000 + K * (1 + 1.0 / 1440)), Forth[K]) << K;
    EXPECT_EQ(DateText(0), QStringLiteral("30.12.1899 00:00"));
}

// Every text of a date and time the console writes in the desktop's own short date and long time
// is as the server's clock gives it: no time zone, wherever the locale puts it. The coverage
// positions grid keeps the time at midnight; the texts in the general form (the risk desk's chosen
// period, an archive bar, a message value read as text) leave it out there.
TEST(DateTimeTexts, EveryShortDateAndLongTimeTextIsTheLocalesWithoutAZone) {
    TCoverageModel M;
    auto* Cover = new TCoveragePosition(900);
    Cover->Client = M.Account;
    Cover->Symbol = M.Euro;
    Cover->IDInKELM = M.Position->ID();
    Cover->IDInMT = QStringLiteral("5501");
    Cover->PositionType = 105;
    M.Account->EditHedgePositions().IsCoveragePositionAdded(Cover);
    TCoverageHedgePositionsGridIndexes I;
    I.NumberIndex = 0;
    I.CoverageNumberIndex = 1;
    I.DateIndex = 2;
    struct TSource {
        const char* Name;
        bool General; // the date alone at midnight
        std::function<QString(TDateTime)> Text;
        // The whole text the source writes around a date and time written Shown.
        std::function<QString(const QString& Shown)> Around;
    };
    const auto Alone = [](const QString& Shown) { return Shown; };
    const TSource Sources[] = {
        {"coverage positions grid", false,
         [&](TDateTime Value) {
             Cover->OpenDate = Value;
             QVector<TGridCell> Cells(3);
             EXPECT_TRUE(FormatHedgePositionLine(Cover, I, {&M.Data}, 1, Cells));
             EXPECT_EQ(Cells[I.CoverageNumberIndex].Text, QStringLiteral("5501"));
             return Cells[I.DateIndex].Text;
         },
         Alone},
        {"risk desk period", true,
         [](TDateTime Value) {
             return TRiskDeskPage::AccountsRangeText({Value, Value, 4});
         },
         [](const QString& Shown) {
             return cCPSFrom + QStringLiteral(": ") + Shown + QLatin1Char(' ') + cCPSTo +
                    QStringLiteral(": ") + Shown;
         }},
        {"archive bar", true,
         [](TDateTime Value) {
             Unit_QueryTypes::TArchiveQuote Bar;
             Bar.DateTime = Value;
             return Bar.ToString();
         },
         [](const QString& Shown) {
             return QStringLiteral("[Open = , Close = , High = , Low = , Volume = , DateTime = ") + Shown +
                    QLatin1Char(']');
         }},
        {"message value", true, [](TDateTime Value) { return MessageValues::ToText(DateTimeVariant(Value)); },
         Alone},
    };
    const TDateTime Morning = DateTimeUnit::ToDateTime(QDateTime(QDate(2025, 2, 26), QTime(4, 38, 51)));
    const TDateTime Midnight = DateTimeUnit::ToDateTime(QDateTime(QDate(2025, 2, 26), QTime(0, 0)));
    struct TCase {
        QLocale Locale;
        TDateTime Date;
        const char* Text;
        const char* General = nullptr; // none: as Text
    } Cases[] = {
        {QLocale::c(), Morning, "26 Feb 2025 04:38:51"},
        {QLocale::c(), Midnight, "26 Feb 2025 00:00:00", "26 Feb 2025"},
        {QLocale(QLocale::English, QLocale::UnitedStates), Morning, "2/26/25 4:38:51 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), Midnight, "2/26/25 12:00:00 AM", "2/26/25"},
        {QLocale(QLocale::German, QLocale::Germany), Morning, "26.02.25 04:38:51"},
        {QLocale(QLocale::German, QLocale::Germany), Midnight, "26.02.25 00:00:00", "26.02.25"},
        {QLocale(QLocale::French, QLocale::France), Morning, "26/02/2025 04:38:51"},
        {QLocale(QLocale::Chinese, QLocale::China), Morning, "2025/2/26 04:38:51"}, // the zone stands first
        {QLocale(QLocale::Persian, QLocale::Iran), Morning,
         "\u06F2\u06F0\u06F2\u06F5/\u06F2/\u06F2\u06F6 "
         "\u06F4:\u06F3\u06F8:\u06F5\u06F1"}, // in brackets
    };
    const QLocale Saved;
    const auto Restore = qScopeGuard([&] { QLocale::setDefault(Saved); });
    for (const TCase& C : Cases)
        for (const TSource& S : Sources) {
            SCOPED_TRACE(C.Locale.name().toStdString() + ", " + S.Name);
            QLocale::setDefault(C.Locale);
            const QString Shown = QString::fromUtf8(S.General && C.General ? C.General : C.Text);
            EXPECT_EQ(S.Text(C.Date), S.Around(Shown));
        }
}

// The page keeps what its totals read of the items' objects from one quote batch to the next;
// after each change of the model (or of what the totals are taken over) they still equal the
// totals taken from scratch to the bit, in money and in points, and the profit is that of the
// items' objects added up in the items' order.
TEST(CoverageTotals, KeptRowsFollowTheModel) {
    TCoverageModel M;
    // A second group whose deposit currency is quoted: its profits differ from the first group's.
    auto* Yen = M.Data.Symbols()->Add(new TSymbol);
    Yen->SetSymbolName(QStringLiteral("USDJPY"));
    Yen->SetDigits(3);
    Yen->SetLastQuote(150.10, 150.12);
    auto* Cent = new TGroup;
    Cent->ID = 2;
    Cent->Name = QStringLiteral("cent");
    Cent->DepositSymbol = Yen;
    Cent->DepositLocation = 1;
    M.Data.Groups()->Add(Cent);
    TData Other; // another main filter
    QVector<TPageItem> Items = {{7, 70, TPageItem::pkPosition},
                                {7, 70, TPageItem::pkPendingOrder},
                                {8, 80, TPageItem::pkPosition},
                                {9, 90, TPageItem::pkCoveragePosition}};
    const TData* Data = &M.Data;
    auto Account = [&](int AccountID, TData& In) {
        TTrader* T = In.MainFilter()->GetTraderByID(AccountID);
        if (!T) {
            T = In.MainFilter()->AddTrader(AccountID);
            T->Group = M.Group;
        }
        return T;
    };
    auto Fill = [&](TSimpleOrder* O, TTrader* T, uint8_t Type, double Volume) {
        O->Client = T;
        O->Symbol = M.Euro;
        O->PositionType = Type;
        O->Volume = Volume;
        O->OpenPrice = 1.2;
        O->Swap = 0.25;
        O->Commission = 0.5;
    };
    // Positions carry their contract size (but 0 for ID 80: its profit reads the symbol list).
    auto AddPosition = [&](int AccountID, int ID, double Volume, TData& In) {
        TTrader* T = Account(AccountID, In);
        auto* P = new TPosition(ID);
        Fill(P, T, 104, Volume);
        P->OpenContractSize = ID == 80 ? 0 : 100000;
        T->Positions->IsPositionAdded(P);
    };
    auto AddOrder = [&](int AccountID, int ID, double Volume) {
        TTrader* T = Account(AccountID, M.Data);
        auto* O = new TPendingOrder(ID);
        Fill(O, T, 101, Volume);
        O->SetOrderKind(101);
        T->EditPendingOrders().IsPendingOrderAdded(O);
    };
    auto AddCoverage = [&](int AccountID, int ID, double Volume) {
        TTrader* T = Account(AccountID, M.Data);
        auto* C = new TCoveragePosition(ID);
        Fill(C, T, 105, Volume);
        C->OpenContractSize = 100000;
        C->IDInKELM = ID;
        T->EditHedgePositions().IsCoveragePositionAdded(C);
    };
    // An update as the decoders make it: the object under the ID takes the new values.
    auto Update = [&](auto& List, int ID, double Volume) {
        auto* Copy = new std::remove_reference_t<decltype(*List.ByID(ID))>(*List.ByID(ID));
        Copy->Volume = Volume;
        List.AddToObjectList(QString::number(ID), Copy);
    };
    const struct {
        const char* Change;
        std::function<void()> Apply;
        double Volume; // of the items' objects after the change
    } Steps[] = {
        {"as built (accounts 8 and 9 missing)", [] {}, 3},
        {"account 8 arrives", [&] { AddPosition(8, 80, 4, M.Data); }, 7},
        {"account 7 freed", [&] { M.Data.Filters()->DeleteTrader(7); }, 4},
        {"account 7 again, another object, without its order", [&] { AddPosition(7, 70, 5, M.Data); }, 9},
        {"the order of account 7 arrives", [&] { AddOrder(7, 70, 2); }, 11},
        {"position 80 closed",
         [&] { Account(8, M.Data)->Positions->DeleteFromObjectListByID(QStringLiteral("80")); }, 7},
        {"a position not among the items", [&] { AddPosition(8, 81, 30, M.Data); }, 7},
        {"position 80 opened again", [&] { AddPosition(8, 80, 6, M.Data); }, 13},
        {"position 70 updated", [&] { Update(*Account(7, M.Data)->Positions, 70, 1); }, 9},
        {"account 9 arrives with its coverage position", [&] { AddCoverage(9, 90, 8); }, 17},
        {"a quote", [&] { M.Euro->SetLastQuote(1.2010, 1.2012); }, 17},
        {"order 70 updated", [&] { Update(Account(7, M.Data)->EditPendingOrders(), 70, 3); }, 18},
        {"coverage position 90 updated", [&] { Update(Account(9, M.Data)->EditHedgePositions(), 90, 7); },
         17},
        {"coverage position 90 closed",
         [&] { Account(9, M.Data)->EditHedgePositions().DeleteFromObjectListByID(QStringLiteral("90")); },
         10},
        {"coverage position 90 again", [&] { AddCoverage(9, 90, 2); }, 12},
        {"position 80 renumbered out of the items",
         [&] { Account(8, M.Data)->Positions->ByID(80)->SetID(82); }, 6},
        {"position 81 renumbered into them", [&] { Account(8, M.Data)->Positions->ByID(81)->SetID(80); }, 36},
        {"order 70 renumbered out of the items",
         [&] { Account(7, M.Data)->PendingOrders->ByID(70)->SetID(71); }, 33},
        {"and back", [&] { Account(7, M.Data)->PendingOrders->ByID(71)->SetID(70); }, 36},
        {"coverage position 90 renumbered out of the items",
         [&] { Account(9, M.Data)->HedgePositions->ByID(90)->SetID(91); }, 34},
        {"account 9 freed and made again in one batch",
         [&] {
             M.Data.Filters()->DeleteTrader(9);
             AddCoverage(9, 90, 4);
         },
         38},
        {"account 8 moves to the quoted deposit group", [&] { Account(8, M.Data)->Group = Cent; }, 38},
        {"the deposit currency's quote", [&] { Yen->SetLastQuote(151.20, 151.22); }, 38},
        {"the group's deposit terms edited", [&] { Cent->DepositLocation = 0; }, 38},
        {"account 8 back", [&] { Account(8, M.Data)->Group = M.Group; }, 38},
        {"a symbol renamed", [&] { M.Euro->SetSymbolName(QStringLiteral("EURUSD.x")); }, 38},
        {"the log overflows around a change",
         [&] {
             Update(*Account(7, M.Data)->Positions, 70, 2);
             for (int I = 0; I < 10000; ++I) {
                 AddPosition(10, 100, 1, M.Data);
                 Account(10, M.Data)->Positions->DeleteFromObjectListByID(QStringLiteral("100"));
             }
         },
         39},
        {"another selection: account 8's items first, one of them named by no object",
         [&] {
             Items = {{8, 82, TPageItem::pkPosition},
                      {8, 80, TPageItem::pkPosition},
                      {8, 84, TPageItem::pkPosition},
                      {7, 70, TPageItem::pkPosition},
                      {9, 90, TPageItem::pkCoveragePosition}};
         },
         42},
        {"a position in account 8's list names account 7 as its own",
         [&] {
             auto* P = new TPosition(84);
             Fill(P, Account(7, M.Data), 105, 10);
             P->OpenContractSize = 100000;
             Account(8, M.Data)->Positions->IsPositionAdded(P);
         },
         52},
        {"account 7 moves group: position 84 follows it", [&] { Account(7, M.Data)->Group = Cent; }, 52},
        {"the symbol freed", [&] { M.Data.Symbols()->DeleteSymbolByName(QStringLiteral("EURUSD.x")); }, 52},
        {"every account freed", [&] { M.Data.Filters()->Clear(); }, 0},
        {"another main filter with the same accounts",
         [&] {
             Data = &Other;
             M.Euro = Other.Symbols()->Add(new TSymbol);
             M.Euro->SetSymbolName(QStringLiteral("EURUSD"));
             M.Euro->SetDigits(5);
             M.Euro->SetLastQuote(1.1010, 1.1012);
             AddPosition(8, 80, 3, Other);
             AddPosition(7, 70, 1, Other);
         },
         4},
    };
    TCoveragePositionsTotals Money, Points;
    for (const auto& Step : Steps) {
        Step.Apply();
        for (const bool InMoney : {true, false}) {
            const char* Mode = InMoney ? "money" : "points";
            double Profit = 0, Volume = 0, FreshProfit = 0, FreshVolume = 0, ItemsProfit = 0;
            (InMoney ? Money : Points).Take(*Data, Items, InMoney, Profit, Volume);
            CoveragePositionsTotals(*Data, Items, InMoney, FreshProfit, FreshVolume);
            for (const TPageItem& Item : Items)
                if (const TSimpleOrder* O = ResolvePageItem(*Data, Item))
                    ItemsProfit += InMoney ? O->Profit() : O->Pips();
            EXPECT_EQ(Volume, Step.Volume) << Step.Change << ", " << Mode;
            EXPECT_EQ(Volume, FreshVolume) << Step.Change << ", " << Mode;
            EXPECT_EQ(Profit, FreshProfit) << Step.Change << ", " << Mode;
            EXPECT_EQ(Profit, ItemsProfit) << Step.Change << ", " << Mode;
        }
    }
}

// On a quote of its symbol a row of the positions grid is formatted again when its type text is the
// one of its order's code: a position's side or a limit or stop order's kind. A stop-limit order's
// row, whose type has words of its own, waits for the next fill.
using CoverageQuoteRefresh = MainWindowTest; // for its application
TEST_F(CoverageQuoteRefresh, ARowAnswersAQuoteWhenItsTypeTextIsThatOfItsOrdersCode) {
    TCoverageModel M;
    auto* StopLimit = new TPendingOrder(71);
    StopLimit->Client = M.Account;
    StopLimit->Symbol = M.Euro;
    StopLimit->SetOrderKind(104);
    StopLimit->PositionType = 104;
    StopLimit->Volume = 1;
    StopLimit->OpenPrice = 1.1100;
    M.Account->EditPendingOrders().IsPendingOrderAdded(StopLimit);
    TStringGrid Grid;
    Grid.SetColCount(3);
    const QString* Heads[] = {&cWCTOperationNumberOperation, &cWCTOperationOperationType,
                              &cWCTTradePositionsFormCurrentPrice};
    for (int C = 0; C < 3; ++C)
        Grid.SetCells(C, 0, *Heads[C]);
    TCoveragePositionsGridFill Fill(&Grid, sCoveragePositions);
    Fill.Context.Data = &M.Data;
    const struct {
        TPageItem Item;
        QString Quoted;
        bool Refreshed;
    } Cases[] = {
        {{7, 70, TPageItem::pkPosition}, QStringLiteral("EURUSD"), true},
        {{7, 70, TPageItem::pkPendingOrder}, QStringLiteral("EURUSD"), true},
        {{7, 71, TPageItem::pkPendingOrder}, QStringLiteral("EURUSD"), false},
        {{7, 70, TPageItem::pkPosition}, QStringLiteral("GBPUSD"), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Item.ID) + " " + C.Quoted.toStdString());
        ASSERT_EQ(Fill.Fill({C.Item}), 1);
        EXPECT_EQ(Fill.RefreshOnQuote({C.Quoted}), C.Refreshed) << Grid.Cells(1, 1).toStdString();
    }
    NearOpenPriceMarks.clear();
}
