// The risk desk fill routines over a small model: wins and losses converted by a deposit symbol's
// bid (and not at all without a price), profit and volume never; every deal listed counted and
// unknown accounts left out, the accounts search and quote update, the instruments tree in the
// grouping order, and every totals figure the sum of its column to the cent on mixed monies.

#include "main/Main_fixture.h"
#include "mainriskdesk/RiskDesk_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/RiskDeskGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QHeaderView>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace Structure;
using Unit_QueryTypes::gbOptionType;
using Unit_QueryTypes::gbPeriod;
using Unit_QueryTypes::gbSymbol;

namespace {

struct TRiskDeskModel {
    TData Data;
    TGroup* Lots = new TGroup;
    TGroup* Money = new TGroup;
    TGroup* Euro = new TGroup;
    TGroup* Yen = new TGroup;
    TSymbol* EurUsd = nullptr;
    TSymbol* UsdJpy = nullptr;

    TRiskDeskModel() {
        Lots->ID = 1;
        Lots->Name = QStringLiteral("real");
        Lots->DepositCurrency = QStringLiteral("USD");
        Money->ID = 2;
        Money->Name = QStringLiteral("money");
        Money->TradingInMoney = true;
        Euro->ID = 3;
        Euro->Name = QStringLiteral("euro");
        Euro->DepositCurrency = QStringLiteral("EUR");
        Yen->ID = 4;
        Yen->Name = QStringLiteral("yen");
        Yen->DepositCurrency = QStringLiteral("JPY");
        for (TGroup* G : {Lots, Money, Euro, Yen})
            Data.Groups()->Add(G);
        EurUsd = Data.Symbols()->Add(new TSymbol);
        EurUsd->SetSymbolName(QStringLiteral("EURUSD"));
        EurUsd->SetDigits(5);
        EurUsd->SetLastQuote(2.0, 2.0002);
        Euro->DepositSymbol = EurUsd;
        Euro->DepositLocation = 1;
        // The yen group converts by dividing by its deposit symbol's bid.
        UsdJpy = Data.Symbols()->Add(new TSymbol);
        UsdJpy->SetSymbolName(QStringLiteral("USDJPY"));
        UsdJpy->SetDigits(3);
        UsdJpy->SetLastQuote(151.37, 151.39);
        Yen->DepositSymbol = UsdJpy;
        Yen->DepositLocation = 0;
        Account(7, Lots, QStringLiteral("Anna"));
        Account(8, Money, QStringLiteral("Bert"));
        Account(9, Euro, QStringLiteral("Carla"));
        Account(10, Yen, QStringLiteral("Dora"));
    }
    // An amount of a group in the money of the totals at the current bid.
    double InTotalsMoney(const TGroup* Group, double Amount) const {
        if (Group == Euro)
            return Amount * EurUsd->Bid();
        if (Group == Yen)
            return Amount / UsdJpy->Bid();
        return Amount;
    }
    const TGroup* GroupByName(const QString& Name) const {
        for (const TGroup* G : {Lots, Money, Euro, Yen})
            if (G->Name == Name)
                return G;
        return nullptr;
    }
    void Account(int ID, TGroup* Group, const QString& Name) {
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        T->Group = Group;
        T->Name = Name;
        T->Email = Name.toLower() + QStringLiteral("@example.com");
    }
    // An account's record: four deals, two won and one lost.
    static TRiskDeskAccount AccountRecord(int ID, double Wins, double Losses) {
        TRiskDeskAccount A;
        A.AccountID = ID;
        A.DealsCount = 4;
        A.Wins = Wins;
        A.WinsCount = 2;
        A.Losses = Losses;
        A.LossesCount = 1;
        A.Profit = Wins + Losses;
        A.Volume = 100;
        return A;
    }
    // An instruments record of one account group: four deals, two won and two lost.
    static TRiskDeskSymbol SymbolRecord(TOptionType Type, const char* Symbol, int Period, int GroupID,
                                        double Wins, double Losses, double Volume) {
        TRiskDeskSymbol R;
        R.OptionType = Type;
        R.SymbolName = QLatin1String(Symbol);
        R.Period = Period;
        R.GroupID = GroupID;
        R.TradersCount = 1;
        R.DealsCount = 4;
        R.Wins = Wins;
        R.WinsCount = 2;
        R.Losses = Losses;
        R.LossesCount = 2;
        R.Profit = Wins + Losses;
        R.Volume = Volume;
        return R;
    }
    static TOptionDeal Deal(int ID, int TraderID, int Investment, double Payout) {
        TOptionDeal D;
        D.ID = ID;
        D.TraderID = TraderID;
        D.SettingName = QStringLiteral("Express EURUSD");
        D.InvestmentSum = Investment;
        D.Payout = Payout;
        return D;
    }
};

TStringGrid* Head(TStringGrid& Grid, std::initializer_list<int> IDs) {
    Grid.SetAllColCount(0);
    Grid.SetRowCount(2);
    int Index = 0;
    for (int ID : IDs)
        AddGridColumn(&Grid, ID, Qt::AlignLeft, false, true, Index);
    return &Grid;
}

// The grids need the application object the window tests make.
class RiskDeskFill : public MainWindowTest {};

} // namespace

TEST(RiskDeskConversion, DividesOrMultipliesByTheBidAndGivesNothingWithoutAPrice) {
    TSymbol Symbol;
    Symbol.SetLastQuote(2.0, 2.1);
    TSymbol NoPrice;
    struct TCase {
        const TSymbol* Symbol;
        int Mode;
        std::optional<double> Expected;
    } Cases[] = {{nullptr, 0, 10.0}, {&Symbol, 0, 5.0}, {&Symbol, 1, 20.0}, {&Symbol, 7, 10.0},
                 {&NoPrice, 0, std::nullopt}, {&NoPrice, 1, std::nullopt}};
    for (const TCase& C : Cases)
        EXPECT_EQ(ConvertBySymbolBid(C.Symbol, C.Mode, 10.0), C.Expected) << C.Mode;
    EXPECT_EQ(FormatWinLoss(12.5, 1, 4), MoneyText(12.5) + QStringLiteral(" / ") + MoneyText(25));
    EXPECT_EQ(FormatWinLoss(0, 0, 0), MoneyText(0) + QStringLiteral(" / ") + MoneyText(0));
}

TEST_F(RiskDeskFill, DealsGridListsMoneyGroupDealsOutOfTheTotalsAndUnknownAccountsGetNoRow) {
    TRiskDeskModel M;
    M.Data.RiskDeskOptionDeals = {TRiskDeskModel::Deal(1, 7, 100, 180), // win 80
                                  TRiskDeskModel::Deal(2, 7, 50, 0),    // loss -50
                                  TRiskDeskModel::Deal(3, 7, 40, 40),   // even
                                  TRiskDeskModel::Deal(4, 8, 70, 140),  // money group: a row, no totals
                                  TRiskDeskModel::Deal(5, 42, 90, 0),   // unknown account
                                  TRiskDeskModel::Deal(6, 9, 30, 60)};  // win 30, converted x2
    TStringGrid Grid;
    using namespace RiskDeskColumn;
    Head(Grid, {Number, Group, DealAccount, Symbol, Sum, Profit});
    TRiskDeskTotals T;
    const QString Status = DrawRiskDeskDealsGrid(&Grid, M.Data, true, 7, &T);
    // Five deals and the totals row.
    ASSERT_EQ(Grid.RowCount(), 7);
    QStringList Numbers;
    for (int Row = 1; Row < 6; ++Row)
        Numbers << Grid.Cells(0, Row);
    EXPECT_EQ(Numbers, QStringList({"1", "2", "3", "4", "6"}));
    int Image = -1;
    ASSERT_TRUE(Grid.GetImageIdx(0, 3, Image));
    EXPECT_EQ(Image, cImageDealEven);
    EXPECT_EQ(Grid.Cells(4, 1), MoneyText(100) + QStringLiteral(" USD"));
    EXPECT_EQ(T.DealsCount, 4);
    EXPECT_EQ(T.WinsCount, 2);
    EXPECT_EQ(T.LossesCount, 1);
    // Only the wins and losses are converted; profit and volume add as the rows show them.
    EXPECT_DOUBLE_EQ(T.Profit, 80 - 50 + 0 + 30);
    EXPECT_DOUBLE_EQ(T.Volume, 100 + 50 + 40 + 30);
    EXPECT_DOUBLE_EQ(T.Wins, 80 + 30 * 2.0);
    EXPECT_DOUBLE_EQ(T.Losses, -50);
    EXPECT_EQ(Status, RiskDeskTotalsText(T));
    EXPECT_EQ(Grid.Cells(0, 6), Status);
    EXPECT_EQ(Grid.CellSpan(0, 6).width(), Grid.AllColCount());

    // No deals: the totals take row 1 with zeros.
    M.Data.RiskDeskOptionDeals.clear();
    DrawRiskDeskDealsGrid(&Grid, M.Data, true, 7, &T);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Grid.Cells(0, 1), RiskDeskTotalsText({}));
}

// Sorted by Open date or Close date, the deals stand in the order of their dates in every locale the
// console starts in, those that write the time with "." too (fi_FI, da_DK, id_ID); the totals row
// stays last.
TEST_F(RiskDeskFill, DealsSortByTheirOpenAndCloseDatesInEveryLocale) {
    const auto At = [](int Year, int Month, int Day, int H, int M, int S) {
        return DateTimeUnit::ToDateTime(QDateTime(QDate(Year, Month, Day), QTime(H, M, S)));
    };
    TRiskDeskModel M;
    // In the order of neither date, nor of their texts.
    const struct {
        int ID;
        TDateTime Open, Close;
    } Deals[] = {
        {1, At(2025, 1, 2, 9, 0, 0), At(2025, 2, 1, 8, 0, 1)},
        {2, At(2025, 2, 1, 8, 0, 0), At(2025, 2, 1, 8, 0, 0)},
        {3, At(2025, 2, 1, 10, 30, 0), At(2025, 2, 1, 10, 30, 59)},
        {4, At(2024, 1, 15, 23, 59, 59), At(2025, 1, 2, 9, 5, 0)},
        {5, At(2025, 2, 1, 8, 0, 1), At(2026, 1, 1, 0, 0, 0)},
    };
    for (const auto& D : Deals) {
        TOptionDeal Deal = TRiskDeskModel::Deal(D.ID, 7, 100, 0);
        Deal.OpenDate = D.Open;
        Deal.CloseDate = D.Close;
        M.Data.RiskDeskOptionDeals.push_back(Deal);
    }
    const struct {
        int Column;
        QStringList Ascending;
    } Columns[] = {
        {RiskDeskColumn::OpenDate, {"4", "1", "2", "5", "3"}},
        {RiskDeskColumn::CloseDate, {"4", "2", "1", "3", "5"}},
    };
    const QLocale Was;
    for (const char* Locale : {"fi_FI", "da_DK", "id_ID", "de_DE", "en_US", "C"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        TStringGrid Grid;
        using namespace RiskDeskColumn;
        Head(Grid, {Number, OpenDate, CloseDate, Profit});
        DrawRiskDeskDealsGrid(&Grid, M.Data, true, 7);
        // The rebuild after a quote hooks the sort.
        DrawRiskDeskDealsGrid(&Grid, M.Data, false, 7);
        ASSERT_EQ(Grid.RowCount(), int(std::size(Deals)) + 2);
        const QString Totals = Grid.Cells(0, Grid.RowCount() - 1);
        for (const auto& C : Columns) {
            const int Col = RiskDeskColumnByID(&Grid, C.Column);
            SCOPED_TRACE(std::string(Locale) + " " + Grid.Cells(Col, 0).toStdString() + ", " +
                         Grid.Cells(Col, 1).toStdString());
            for (const TGridSortDirection Direction : {sdAscending, sdDescending}) {
                Grid.SetSortIndicator(Col, Direction);
                Grid.QSort();
                QStringList Numbers;
                for (int Row = 1; Row < Grid.RowCount() - 1; ++Row)
                    Numbers << Grid.Cells(0, Row);
                QStringList Expected = C.Ascending;
                if (Direction == sdDescending)
                    std::reverse(Expected.begin(), Expected.end());
                EXPECT_EQ(Numbers, Expected);
                EXPECT_EQ(Grid.Cells(0, Grid.RowCount() - 1), Totals);
            }
        }
    }
    QLocale::setDefault(Was);
    // The form the locale writes is the one fi_FI gives its times.
    EXPECT_EQ(GridDateTimeText(At(2025, 2, 1, 8, 0, 1), false, true, QLocale(QStringLiteral("fi_FI"))),
              QStringLiteral("01.02.2025 08.00.01"));
}

// Every column of the deals and the accounts grids, both directions, in the locales that write
// their times and amounts each their own way: a sort keeps every row with its cells and the totals
// row last, the rows compared as a set of their texts. The page hooks the deals grid's sort on the
// empty grid when it opens, and the deals come after; a sideways scroll merges the totals line
// again after each sort. Sorted by "Sum", the deals stand in the order of their amounts.
TEST_F(RiskDeskFill, EverySortOfTheDealsAndAccountsGridsKeepsEveryRowAndTheTotalsLast) {
    TRiskDeskModel M;
    for (int I = 0; I < 9; ++I) {
        TOptionDeal Deal = TRiskDeskModel::Deal(700001 - I, 7 + I % 4, 50 + 25 * (I * 5 % 9) + 1000 * (I % 2), I % 3 ? 0 : 180);
        Deal.OpenDate = 45700 - I * 0.75;
        Deal.CloseDate = 45701 - (I * 3 % 7) * 0.5;
        M.Data.RiskDeskOptionDeals.push_back(Deal);
    }
    M.Data.RiskDeskAccounts = {TRiskDeskModel::AccountRecord(7, 1027.68, -1073.83),
                               TRiskDeskModel::AccountRecord(9, 9957.35, -1027.68),
                               TRiskDeskModel::AccountRecord(10, 50, -0.5)};
    const auto Rows = [](const TStringGrid& G) {
        QStringList Texts;
        for (int Row = 1; Row < G.RowCount(); ++Row) {
            QStringList Cells;
            for (int Col = 0; Col < G.AllColCount(); ++Col)
                Cells << G.Cells(Col, Row);
            Texts << Cells.join(QLatin1Char('|'));
        }
        return Texts;
    };
    const auto Shown = [](const QStringList& Texts) { return Texts.join(QStringLiteral("\n")).toStdString(); };
    using namespace RiskDeskColumn;
    const struct {
        const char* Name;
        std::initializer_list<int> Columns;
        std::function<void(TStringGrid&)> Fill;
    } Grids[] = {
        {"deals",
         {Number, Group, Symbol, Type, Sum, AdditionalParameters, OpenDate, OpenPrice, CloseDate, ClosePrice, Profit,
          DealAccount},
         [&](TStringGrid& G) {
             DrawRiskDeskDealsGrid(&G, M.Data, false, 7);
             DrawRiskDeskDealsGrid(&G, M.Data, true, 7);
         }},
        {"accounts",
         {Group, Account, Name, Email, Deposit, Withdraw, InOut, Volume, DealsCount, Wins, Losses, Profit, Equity},
         [&](TStringGrid& G) { DrawRiskDeskAccountsGrid(&G, M.Data, false, QString(), QString(), nullptr); }},
    };
    const QLocale Was;
    for (const char* Locale : {"fi_FI", "da_DK", "de_DE", "fr_FR", "en_US", "he_IL", "ar_EG"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const auto& Case : Grids) {
            TStringGrid Grid;
            Head(Grid, Case.Columns);
            Case.Fill(Grid);
            QStringList Before = Rows(Grid);
            ASSERT_GT(Before.size(), 3) << Case.Name;
            const QString Totals = Before.takeLast();
            std::sort(Before.begin(), Before.end());
            Grid.show();
            for (int Col = 0; Col < Grid.AllColCount(); ++Col)
                for (int Click = 0; Click < 2; ++Click) {
                    SCOPED_TRACE(std::string(Locale) + " " + Case.Name + " by " + Grid.Cells(Col, 0).toStdString() +
                                 (Click ? ", again" : ""));
                    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                                      Grid.CellRect(Col, 0).center());
                    MergeTotalsRow(&Grid);
                    QStringList After = Rows(Grid);
                    ASSERT_FALSE(After.isEmpty());
                    EXPECT_EQ(After.takeLast().toStdString(), Totals.toStdString());
                    if (Grid.Objects(Col, 0).toInt() == Sum)
                        for (int Row = 2; Row < Grid.RowCount() - 1; ++Row) {
                            const auto Amount = [&](int R) {
                                return MoneyFormat::Value(Grid.Cells(Col, R).section(QLatin1Char(' '), 0, -2));
                            };
                            EXPECT_TRUE(Grid.SortSettings.Direction == sdAscending ? Amount(Row - 1) <= Amount(Row)
                                                                                   : Amount(Row - 1) >= Amount(Row))
                                << Grid.Cells(Col, Row - 1).toStdString() << " before "
                                << Grid.Cells(Col, Row).toStdString();
                        }
                    std::sort(After.begin(), After.end());
                    EXPECT_EQ(Shown(After), Shown(Before));
                }
        }
    }
    QLocale::setDefault(Was);
}

TEST_F(RiskDeskFill, AccountsGridSearchKeepsMatchingAccountsAndAQuoteMovesConvertedWins) {
    TRiskDeskModel M;
    const auto Record = &TRiskDeskModel::AccountRecord;
    M.Data.RiskDeskAccounts = {Record(7, 10, -4), Record(8, 50, -1), Record(9, 20, -6), Record(55, 1, -1)};
    TStringGrid Grid;
    using namespace RiskDeskColumn;
    Head(Grid, {Group, Account, Name, Email, Wins, Losses, Profit, Equity});
    DrawRiskDeskAccountsGrid(&Grid, M.Data, false, QString(), QString());
    // The money account and the unknown one are left out.
    ASSERT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(FindRiskDeskAccountRow(&Grid, 9), 2);
    EXPECT_EQ(Grid.Cells(4, 2), FormatWinLoss(40, 2, 4)); // 20 at a bid of 2
    // A quote of the euro group's deposit symbol moves its wins and the totals.
    M.EurUsd->SetLastQuote(3.0, 3.0002);
    const QString Status = DrawRiskDeskAccountsGrid(&Grid, M.Data, true, QStringLiteral("EURUSD"), QString());
    EXPECT_EQ(Grid.Cells(4, 2), FormatWinLoss(60, 2, 4));
    EXPECT_EQ(Grid.Cells(4, 1), FormatWinLoss(10, 2, 4));
    EXPECT_TRUE(Status.contains(FormatWinLoss(70, 4, 8)));
    // Without a price the euro account's amounts show nothing.
    M.EurUsd->SetLastQuote(0, 0);
    DrawRiskDeskAccountsGrid(&Grid, M.Data, true, QStringLiteral("EURUSD"), QString());
    EXPECT_TRUE(Grid.Cells(4, 2).isEmpty());
    // A search keeps the accounts with a cell holding it, ignoring case.
    DrawRiskDeskAccountsGrid(&Grid, M.Data, false, QString(), QStringLiteral("CARLA@"));
    ASSERT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("9"));
}

TEST_F(RiskDeskFill, SymbolsGridGroupRowsStandAboveTheirSubgroupsInTheGroupingOrder) {
    TRiskDeskModel M;
    auto Record = [](TOptionType Type, const char* Symbol, int Period, int GroupID, double Profit) {
        TRiskDeskSymbol R;
        R.OptionType = Type;
        R.SymbolName = QLatin1String(Symbol);
        R.Period = Period;
        R.GroupID = GroupID;
        R.TradersCount = 1;
        R.DealsCount = 2;
        R.Volume = 10;
        R.Profit = Profit;
        return R;
    };
    M.Data.RiskDeskSymbols = {Record(otExpress, "X", 60, 1, 1), Record(otExpress, "X", 300, 1, 2),
                              Record(otExpress, "X", 300, 3, 4), Record(otExpress, "Y", 60, 1, 8),
                              Record(otClassic, "X", 60, 1, 16)};
    TFilterRiskDeskSymbols Filter;
    Filter.TypeIndex[0] = true;
    TStringGrid Grid;
    const TRiskDeskSymbolsGroupByOrder Order{gbOptionType, gbSymbol, gbPeriod};
    MakeRiskDeskSymbolsHead(&Grid, Order, false);
    ASSERT_EQ(Grid.AllColCount(), 9);
    EXPECT_EQ(Grid.Objects(0, 0).toInt(), RiskDeskColumn::OptionType);
    DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, Order, false, QString());
    // Express; Express/X; X/60; X/300 (two account groups in one row); Express/Y; Y/60;
    // Classic; Classic/X; X/60; totals.
    ASSERT_EQ(Grid.RowCount(), 11);
    const int Levels[] = {0, 1, 2, 2, 1, 2, 0, 1, 2};
    const int ProfitCol = RiskDeskColumnByID(&Grid, RiskDeskColumn::Profit);
    // X/300 adds the euro group's 4 as the server gives it: profit is never converted.
    const double Profits[] = {15, 7, 1, 6, 8, 8, 16, 16, 16};
    for (int I = 0; I < 9; ++I) {
        EXPECT_EQ(Grid.Objects(0, I + 1).toInt(), Levels[I]) << I;
        EXPECT_EQ(Grid.Cells(ProfitCol, I + 1), MoneyText(Profits[I])) << I;
    }
    EXPECT_EQ(Grid.Cells(0, 1), RiskDeskOptionTypeText(otExpress));
    EXPECT_EQ(Grid.Cells(1, 5), QStringLiteral("Y"));
    EXPECT_EQ(FindRiskDeskGroupRow(&Grid, Order, 2, Record(otClassic, "X", 60, 1, 0)), 9);

    // Symbol first: the first column shows symbols.
    const TRiskDeskSymbolsGroupByOrder BySymbol{gbSymbol, gbOptionType, gbPeriod};
    MakeRiskDeskSymbolsHead(&Grid, BySymbol, true);
    EXPECT_EQ(Grid.Cells(0, 0), GetColumnCaption(RiskDeskColumn::Symbol));
    // A hidden grouping column: no rows for its level.
    Grid.HideColumn(1);
    DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, BySymbol, false, QString());
    EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("X"));
    for (int Row = 1; Row < Grid.RowCount() - 1; ++Row)
        EXPECT_NE(Grid.Objects(0, Row).toInt(), 1);
    // Nothing passes: the totals take row 1.
    Filter.TypeIndex = {false, false, false, false, true};
    DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, BySymbol, false, QString());
    EXPECT_EQ(Grid.RowCount(), 2);
}


namespace {

// The amount a cell shows first ("12.34", "12.34 / 50.00", "100.00 EUR"); 0 for an empty cell.
double Shown(const TStringGrid& Grid, int Col, int Row) {
    return MoneyFormat::Value(Grid.Cells(Col, Row).section(QLatin1Char(' '), 0, 0));
}

// An amount to the cent, as a row shows it.
double ToCent(double Amount) {
    return MoneyFormat::Value(MoneyText(Amount));
}

// The sums of one column's cells over Rows; each amount as shown, so to the cent.
struct TColumnSums {
    double Profit = 0, Volume = 0, Wins = 0, Losses = 0;
    int DealsCount = 0;
};

// Each figure of a totals text against the sums of its columns; the cents must agree.
void ExpectTotals(const QString& Text, const TColumnSums& Sums) {
    const QMap<QString, QString> Figures = RiskDeskTotalsFigures(Text);
    auto Amount = [&](const QString& Caption) {
        return Figures.value(Caption).section(QStringLiteral(" / "), 0, 0).toStdString();
    };
    EXPECT_EQ(Amount(cWCTTradePositionsFormProfitByPosition), MoneyText(Sums.Profit).toStdString()) << "profit";
    EXPECT_EQ(Amount(cWCTTradePositionsFormVolume), MoneyText(Sums.Volume).toStdString()) << "volume";
    EXPECT_EQ(Amount(cRDWins), MoneyText(Sums.Wins).toStdString()) << "wins";
    EXPECT_EQ(Amount(cRDLosses), MoneyText(Sums.Losses).toStdString()) << "losses";
    EXPECT_EQ(Amount(cRDDealsCount), std::to_string(Sums.DealsCount)) << "deals count";
}

// Amounts whose converted cents round apart: three euro wins of 1.01 at a bid of 1.0825 show 1.09
// each, 3.27 together, where their unrounded sum would show 3.28.
constexpr double cEuroBids[] = {1.0825, 1.1371};

} // namespace

// The deals grid has no wins column: its wins and losses are the profits of the rows won and lost,
// converted by each row's group; the profit and the volume are the Profit and Sum columns. A money
// group's rows count in none of them.
TEST_F(RiskDeskFill, DealsTotalsAreTheSumsOfTheirRowsToTheCent) {
    TRiskDeskModel M;
    M.Data.RiskDeskOptionDeals = {TRiskDeskModel::Deal(1, 7, 100, 181.37), TRiskDeskModel::Deal(2, 9, 25, 26.01),
                                  TRiskDeskModel::Deal(3, 9, 25, 26.01),   TRiskDeskModel::Deal(4, 9, 25, 26.01),
                                  TRiskDeskModel::Deal(5, 9, 40, 0),       TRiskDeskModel::Deal(6, 8, 70, 140.55),
                                  TRiskDeskModel::Deal(7, 7, 30, 30),      TRiskDeskModel::Deal(8, 10, 1000, 1503.33),
                                  TRiskDeskModel::Deal(9, 9, 33, 12.34)};
    TStringGrid Grid;
    using namespace RiskDeskColumn;
    Head(Grid, {Number, Group, Sum, Profit});
    struct TCase {
        const char* When;
        double EuroBid;
    } Cases[] = {{"euro at its first bid", cEuroBids[0]}, {"rebuilt after a quote of the euro", cEuroBids[1]}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.When);
        M.EurUsd->SetLastQuote(C.EuroBid, C.EuroBid + 0.0002);
        const QString Text = DrawRiskDeskDealsGrid(&Grid, M.Data, true, 7);
        ASSERT_EQ(Grid.RowCount(), int(M.Data.RiskDeskOptionDeals.size()) + 2);
        TColumnSums Sums;
        for (int Row = 1; Row < Grid.RowCount() - 1; ++Row) {
            const double Profit = Shown(Grid, 3, Row);
            const TGroup* G = M.GroupByName(Grid.Cells(1, Row));
            ASSERT_TRUE(G) << Row;
            if (G->TradingInMoney)
                continue;
            Sums.Profit += Profit;
            Sums.Volume += Shown(Grid, 2, Row);
            ++Sums.DealsCount;
            (Profit > 0 ? Sums.Wins : Sums.Losses) += ToCent(M.InTotalsMoney(G, Profit));
        }
        ExpectTotals(Text, Sums);
        EXPECT_EQ(Grid.Cells(0, Grid.RowCount() - 1), Text);
    }
}

// The accounts grid: every figure of the totals is the sum of its column over the rows shown, in
// full, after a quote of the euro group's deposit symbol and with a search.
TEST_F(RiskDeskFill, AccountsTotalsAreTheSumsOfTheirColumnsToTheCent) {
    TRiskDeskModel M;
    M.Account(11, M.Euro, QStringLiteral("Emil"));
    M.Account(12, M.Euro, QStringLiteral("Fritz"));
    auto Record = [](int ID, int Deals, double Wins, double Losses, double Profit, double Volume) {
        TRiskDeskAccount A;
        A.AccountID = ID;
        A.DealsCount = Deals;
        A.Wins = Wins;
        A.WinsCount = Deals / 2;
        A.Losses = Losses;
        A.LossesCount = Deals - Deals / 2;
        A.Profit = Profit;
        A.Volume = Volume;
        return A;
    };
    M.Data.RiskDeskAccounts = {Record(7, 4, 123456.78, -234.51, 123222.27, 5000.25),
                               Record(8, 2, 50, -1, 49, 100),  // money group: no row, no totals
                               Record(9, 3, 1.01, -0.37, 0.64, 33.33), Record(11, 5, 1.01, -12.13, -11.12, 45.5),
                               Record(12, 1, 1.01, 0, 1.01, 9.99), Record(10, 6, 150000, -25000, 125000, 999999)};
    TStringGrid Grid;
    using namespace RiskDeskColumn;
    Head(Grid, {Group, Account, Name, Email, Volume, DealsCount, Wins, Losses, Profit});
    struct TCase {
        const char* When;
        double EuroBid;
        bool OnQuote;
        const char* Search;
        int Rows;
    } Cases[] = {{"full fill", cEuroBids[0], false, "", 5},
                 {"a quote of the euro", cEuroBids[1], true, "", 5},
                 {"euro accounts searched", cEuroBids[1], false, "euro", 3},
                 {"one account searched", cEuroBids[0], false, "FRITZ", 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.When);
        M.EurUsd->SetLastQuote(C.EuroBid, C.EuroBid + 0.0002);
        const QString Text = DrawRiskDeskAccountsGrid(&Grid, M.Data, C.OnQuote, C.OnQuote ? QStringLiteral("EURUSD") : QString(),
                                                      QLatin1String(C.Search));
        ASSERT_EQ(Grid.RowCount(), C.Rows + 2);
        TColumnSums Sums;
        for (int Row = 1; Row <= C.Rows; ++Row) {
            Sums.Volume += Shown(Grid, 4, Row);
            Sums.DealsCount += Grid.Cells(5, Row).toInt();
            Sums.Wins += Shown(Grid, 6, Row);
            Sums.Losses += Shown(Grid, 7, Row);
            Sums.Profit += Shown(Grid, 8, Row);
        }
        ExpectTotals(Text, Sums);
        // A row shows its account's wins in the money of the totals, its profit as the server gave it.
        const int Euro = FindRiskDeskAccountRow(&Grid, 11);
        if (Euro > 0) {
            EXPECT_EQ(Grid.Cells(6, Euro), FormatWinLoss(ToCent(1.01 * C.EuroBid), 2, 5));
            EXPECT_EQ(Grid.Cells(8, Euro), MoneyText(-11.12));
        }
    }
}

// The instruments tree: each group row is the sum of the rows one level below it, and the totals
// the sum of the level-0 rows, in full, after a quote of the euro and in another grouping.
TEST_F(RiskDeskFill, InstrumentsTotalsAndGroupRowsAreTheSumsOfTheirRowsToTheCent) {
    TRiskDeskModel M;
    const auto Record = &TRiskDeskModel::SymbolRecord;
    // The server's order follows the grouping asked for; each case brings its own.
    const std::vector<TRiskDeskSymbol> ByType = {
        Record(otExpress, "EURUSD", 60, 1, 10000000.01, -0.02, 777.77), Record(otExpress, "EURUSD", 60, 3, 1.01, -12.34, 100.01),
        Record(otExpress, "EURUSD", 300, 3, 1.01, -0.37, 55.55),        Record(otExpress, "GBPUSD", 60, 3, 1.01, 0, 10),
        Record(otExpress, "GBPUSD", 60, 4, 98765, -4321, 55555),        Record(otClassic, "EURUSD", 300, 4, 1500, -700, 3000),
        Record(otClassic, "EURUSD", 300, 3, 2.22, -3.33, 44.44)};
    std::vector<TRiskDeskSymbol> BySymbol = ByType;
    std::stable_sort(BySymbol.begin(), BySymbol.end(),
                     [](const TRiskDeskSymbol& A, const TRiskDeskSymbol& B) { return A.SymbolName < B.SymbolName; });
    TFilterRiskDeskSymbols Filter;
    Filter.TypeIndex[0] = true;
    struct TCase {
        const char* When;
        double EuroBid;
        bool OnQuote;
        TRiskDeskSymbolsGroupByOrder Order;
        const std::vector<TRiskDeskSymbol>* Records;
    } Cases[] = {{"full fill by type", cEuroBids[0], false, {gbOptionType, gbSymbol, gbPeriod}, &ByType},
                 {"a quote of the euro", cEuroBids[1], true, {gbOptionType, gbSymbol, gbPeriod}, &ByType},
                 {"full fill by symbol", cEuroBids[0], false, {gbSymbol, gbPeriod, gbOptionType}, &BySymbol}};
    TStringGrid Grid;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.When);
        M.Data.RiskDeskSymbols = *C.Records;
        M.EurUsd->SetLastQuote(C.EuroBid, C.EuroBid + 0.0002);
        if (!C.OnQuote)
            MakeRiskDeskSymbolsHead(&Grid, C.Order, true);
        const QString Text = DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, C.Order, C.OnQuote,
                                                     C.OnQuote ? QStringLiteral("EURUSD") : QString());
        const int cVolume = RiskDeskColumnByID(&Grid, RiskDeskColumn::Volume),
                  cDeals = RiskDeskColumnByID(&Grid, RiskDeskColumn::DealsCount),
                  cWins = RiskDeskColumnByID(&Grid, RiskDeskColumn::Wins),
                  cLosses = RiskDeskColumnByID(&Grid, RiskDeskColumn::Losses),
                  cProfit = RiskDeskColumnByID(&Grid, RiskDeskColumn::Profit);
        const int Last = Grid.RowCount() - 1;
        ASSERT_GT(Last, 3);
        auto RowSums = [&](int Row) {
            return TColumnSums{Shown(Grid, cProfit, Row), Shown(Grid, cVolume, Row), Shown(Grid, cWins, Row),
                               Shown(Grid, cLosses, Row), Grid.Cells(cDeals, Row).toInt()};
        };
        // The sums of the rows one level below Row's level, up to the next row of its level or above.
        auto ChildSums = [&](int Row, int Level) {
            TColumnSums S;
            for (int R = Row + 1; R < Last && Grid.Objects(0, R).toInt() > Level; ++R)
                if (Grid.Objects(0, R).toInt() == Level + 1) {
                    const TColumnSums Child = RowSums(R);
                    S.Profit += Child.Profit;
                    S.Volume += Child.Volume;
                    S.Wins += Child.Wins;
                    S.Losses += Child.Losses;
                    S.DealsCount += Child.DealsCount;
                }
            return S;
        };
        TColumnSums Top;
        for (int Row = 1; Row < Last; ++Row) {
            const int Level = Grid.Objects(0, Row).toInt();
            const TColumnSums Own = RowSums(Row);
            if (Level < 2) {
                SCOPED_TRACE(Row);
                const TColumnSums Children = ChildSums(Row, Level);
                EXPECT_EQ(MoneyText(Own.Profit).toStdString(), MoneyText(Children.Profit).toStdString());
                EXPECT_EQ(MoneyText(Own.Volume).toStdString(), MoneyText(Children.Volume).toStdString());
                EXPECT_EQ(MoneyText(Own.Wins).toStdString(), MoneyText(Children.Wins).toStdString());
                EXPECT_EQ(MoneyText(Own.Losses).toStdString(), MoneyText(Children.Losses).toStdString());
                EXPECT_EQ(Own.DealsCount, Children.DealsCount);
            }
            if (Level == 0) {
                Top.Profit += Own.Profit;
                Top.Volume += Own.Volume;
                Top.Wins += Own.Wins;
                Top.Losses += Own.Losses;
                Top.DealsCount += Own.DealsCount;
            }
        }
        ExpectTotals(Text, Top);
    }
}

// A win or loss of the euro group before the euro's first price cannot be converted: the figure of
// every sum holding it shows none (the others stand) until that price, on each grid; the page is told
// which quote fills it in. The deals grid lacks only the figure (wins or losses) of the euro deal.
TEST_F(RiskDeskFill, AFigureLackingAPriceShowsNoneUntilItsDepositSymbolIsQuoted) {
    using namespace RiskDeskColumn;
    TRiskDeskModel M;
    M.Data.RiskDeskAccounts = {TRiskDeskModel::AccountRecord(7, 10, -4),
                               TRiskDeskModel::AccountRecord(9, 20, -6)};
    M.Data.RiskDeskSymbols = {TRiskDeskModel::SymbolRecord(otExpress, "X", 60, 1, 10, -4, 100),
                              TRiskDeskModel::SymbolRecord(otExpress, "X", 300, 3, 20, -6, 100)};
    TFilterRiskDeskSymbols Filter;
    Filter.TypeIndex[0] = true;
    const TRiskDeskSymbolsGroupByOrder Order{gbOptionType, gbSymbol, gbPeriod};
    using TDeals = std::vector<TOptionDeal>;
    // A euro loss of 30 beside a win of 80 and a loss of 50 in dollars; a euro win of 10 beside a
    // loss of 50.
    const TDeals EuroLoss = {TRiskDeskModel::Deal(1, 7, 100, 180), TRiskDeskModel::Deal(2, 9, 30, 0),
                             TRiskDeskModel::Deal(3, 7, 50, 0)};
    const TDeals EuroWin = {TRiskDeskModel::Deal(4, 9, 10, 20), TRiskDeskModel::Deal(5, 7, 50, 0)};
    struct TCase {
        const char* Grid;
        std::function<QString(TStringGrid&, TRiskDeskTotals&)> Fill, FillIn;
        // The two figures without the euro's price (empty: none) and at a bid of 2.
        QString WinsLacking, LossesLacking, Wins, Losses;
    } Cases[] = {
        {"deals, a euro loss",
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             M.Data.RiskDeskOptionDeals = EuroLoss;
             return DrawRiskDeskDealsGrid(Head(G, {Number, Group, Sum, Profit}), M.Data, true, 7, &T);
         },
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             return RewriteRiskDeskDealsTotals(&G, EuroLoss, M.Data, &T);
         },
         FormatWinLoss(80, 1, 3), QString(), FormatWinLoss(80, 1, 3), FormatWinLoss(-110, 2, 3)},
        {"deals, a euro win",
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             M.Data.RiskDeskOptionDeals = EuroWin;
             return DrawRiskDeskDealsGrid(Head(G, {Number, Group, Sum, Profit}), M.Data, true, 7, &T);
         },
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             return RewriteRiskDeskDealsTotals(&G, EuroWin, M.Data, &T);
         },
         QString(), FormatWinLoss(-50, 1, 2), FormatWinLoss(20, 1, 2), FormatWinLoss(-50, 1, 2)},
        {"accounts, filled in by a quote",
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             return DrawRiskDeskAccountsGrid(Head(G, {Group, Account, Wins, Losses}), M.Data, false,
                                             QString(), QString(), &T);
         },
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             return DrawRiskDeskAccountsGrid(&G, M.Data, true, QStringLiteral("EURUSD"), QString(), &T);
         },
         QString(), QString(), FormatWinLoss(50, 4, 8), FormatWinLoss(-16, 2, 8)},
        {"instruments, rebuilt",
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             MakeRiskDeskSymbolsHead(&G, Order, true);
             return DrawRiskDeskSymbolsGrid(&G, M.Data, Filter, Order, false, QString(), &T);
         },
         [&](TStringGrid& G, TRiskDeskTotals& T) {
             return DrawRiskDeskSymbolsGrid(&G, M.Data, Filter, Order, false, QString(), &T);
         },
         QString(), QString(), FormatWinLoss(50, 4, 8), FormatWinLoss(-16, 4, 8)}};
    const QSet<QString> EuroQuoted{QStringLiteral("EURUSD")}, YenQuoted{QStringLiteral("USDJPY")};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Grid);
        M.EurUsd->SetLastQuote(0, 0);
        TStringGrid Grid;
        TRiskDeskTotals T;
        const QMap<QString, QString> Lacking = RiskDeskTotalsFigures(C.Fill(Grid, T));
        EXPECT_EQ(Lacking.value(cRDWins).toStdString(), C.WinsLacking.toStdString());
        EXPECT_EQ(Lacking.value(cRDLosses).toStdString(), C.LossesLacking.toStdString());
        EXPECT_EQ(Lacking.size(), 5);
        EXPECT_FALSE(Lacking.value(cWCTTradePositionsFormProfitByPosition).isEmpty());
        EXPECT_EQ(T.RatesMissing, EuroQuoted);
        // A quote that gives no price, or of another symbol, fills in nothing.
        EXPECT_FALSE(RiskDeskRatesArrived(T, M.Data, &EuroQuoted));
        M.EurUsd->SetLastQuote(2.0, 2.0002);
        EXPECT_FALSE(RiskDeskRatesArrived(T, M.Data, &YenQuoted));
        EXPECT_TRUE(RiskDeskRatesArrived(T, M.Data, &EuroQuoted));
        const QString Text = C.FillIn(Grid, T);
        const QMap<QString, QString> Complete = RiskDeskTotalsFigures(Text);
        EXPECT_EQ(Complete.value(cRDWins).toStdString(), C.Wins.toStdString());
        EXPECT_EQ(Complete.value(cRDLosses).toStdString(), C.Losses.toStdString());
        EXPECT_EQ(Complete.value(cWCTTradePositionsFormProfitByPosition),
                  Lacking.value(cWCTTradePositionsFormProfitByPosition));
        EXPECT_FALSE(T.WinsUnconverted);
        EXPECT_FALSE(T.LossesUnconverted);
        EXPECT_TRUE(T.RatesMissing.isEmpty());
        EXPECT_EQ(Grid.Cells(0, Grid.RowCount() - 1), Text);
    }
}
