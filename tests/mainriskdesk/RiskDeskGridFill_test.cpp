// The risk desk fill routines over a small model: money converted by a deposit symbol's bid (and
// not at all without a price), the deals totals leaving out money groups and unknown accounts, the
// accounts search and quote update, and the instruments tree in the grouping order.

#include "main/Main_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "grids/AccountGridFill.h"
#include "grids/RiskDeskGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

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
    TSymbol* EurUsd = nullptr;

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
        for (TGroup* G : {Lots, Money, Euro})
            Data.Groups()->Add(G);
        EurUsd = Data.Symbols()->Add(new TSymbol);
        EurUsd->SetSymbolName(QStringLiteral("EURUSD"));
        EurUsd->SetDigits(5);
        EurUsd->SetLastQuote(2.0, 2.0002);
        Euro->DepositSymbol = EurUsd;
        Euro->DepositLocation = 1;
        Account(7, Lots, QStringLiteral("Anna"));
        Account(8, Money, QStringLiteral("Bert"));
        Account(9, Euro, QStringLiteral("Carla"));
    }
    void Account(int ID, TGroup* Group, const QString& Name) {
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        T->Group = Group;
        T->Name = Name;
        T->Email = Name.toLower() + QStringLiteral("@example.com");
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

TEST_F(RiskDeskFill, DealsGridTotalsAreTheSumOfTheRowsInOneMoneyAndUnknownAccountsGetNoRow) {
    TRiskDeskModel M;
    M.Data.RiskDeskOptionDeals = {TRiskDeskModel::Deal(1, 7, 100, 180),  // win 80
                                  TRiskDeskModel::Deal(2, 7, 50, 0),     // loss -50
                                  TRiskDeskModel::Deal(3, 7, 40, 40),    // even
                                  TRiskDeskModel::Deal(4, 8, 70, 140),   // money group: counted like the others
                                  TRiskDeskModel::Deal(5, 42, 90, 0),    // unknown account
                                  TRiskDeskModel::Deal(6, 9, 30, 60)};   // win 30, converted x2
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
    EXPECT_EQ(T.DealsCount, 5);
    EXPECT_EQ(T.WinsCount, 3);
    EXPECT_EQ(T.LossesCount, 1);
    // Profit and volume are converted like the wins: wins plus losses are the profit.
    EXPECT_DOUBLE_EQ(T.Profit, 80 - 50 + 0 + 70 + 30 * 2.0);
    EXPECT_DOUBLE_EQ(T.Volume, 100 + 50 + 40 + 70 + 30 * 2.0);
    EXPECT_DOUBLE_EQ(T.Wins, 80 + 70 + 30 * 2.0);
    EXPECT_DOUBLE_EQ(T.Losses, -50);
    EXPECT_DOUBLE_EQ(T.Wins + T.Losses, T.Profit);
    EXPECT_EQ(Status, RiskDeskTotalsText(T));
    EXPECT_EQ(Grid.Cells(0, 6), Status);
    EXPECT_EQ(Grid.CellSpan(0, 6).width(), Grid.AllColCount());

    // No deals: the totals take row 1 with zeros.
    M.Data.RiskDeskOptionDeals.clear();
    DrawRiskDeskDealsGrid(&Grid, M.Data, true, 7, &T);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Grid.Cells(0, 1), RiskDeskTotalsText({}));
}

TEST_F(RiskDeskFill, AccountsGridSearchKeepsMatchingAccountsAndAQuoteMovesConvertedWins) {
    TRiskDeskModel M;
    auto Record = [](int ID, double Wins, double Losses) {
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
    };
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
