// The risk desk fill routines over a small model: money converted by a deposit symbol's bid (and
// not at all without a price), the deals totals leaving out money groups and unknown accounts, the
// accounts search and quote update, and the instruments tree in the grouping order.

#include "main/Main_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"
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

// The amount of one "caption: value" piece of a totals text (a wins or losses piece: its amount).
double TotalsPiece(const QString& Text, const QString& Caption) {
    const QString Key = Caption + QStringLiteral(": ");
    const int Start = Text.indexOf(Key);
    if (Start < 0)
        return std::nan("");
    QString Value = Text.mid(Start + Key.size());
    Value = Value.left(Value.indexOf(QStringLiteral("    ")));
    return MoneyFormat::Value(Value.section(QStringLiteral(" / "), 0, 0));
}

double CellAmount(const TStringGrid& Grid, int Col, int Row) {
    return MoneyFormat::Value(Grid.Cells(Col, Row).section(QStringLiteral(" / "), 0, 0));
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
    // X/300 adds the euro group's 4 at a bid of 2.
    const double Profits[] = {19, 11, 1, 10, 8, 8, 16, 16, 16};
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

TEST_F(RiskDeskFill, AccountsAndInstrumentsTotalsAddEveryRowInOneMoney) {
    TRiskDeskModel M;
    M.EurUsd->SetLastQuote(1.0825, 1.0827);
    using namespace RiskDeskColumn;
    // Each amount shown is rounded to the cent on its own: a sum of shown amounts may be a cent off.
    const double Cent = 0.015;

    // Accounts: one account row in each money; the rows show their own money, the totals one.
    auto AccountRecord = [](int ID, double Wins, double Losses, double Volume) {
        TRiskDeskAccount A;
        A.AccountID = ID;
        A.DealsCount = 5;
        A.Wins = Wins;
        A.WinsCount = 3;
        A.Losses = Losses;
        A.LossesCount = 2;
        A.Profit = Wins + Losses;
        A.Volume = Volume;
        return A;
    };
    M.Data.RiskDeskAccounts = {AccountRecord(7, 123456789.99, -234.51, 5000.25),
                               AccountRecord(9, 20.37, -6.11, 33.33),
                               AccountRecord(10, 150000, -25000, 999999)};
    TStringGrid Grid;
    Head(Grid, {Group, Account, Volume, Wins, Losses, Profit});
    auto CheckAccounts = [&](const QString& Status, const char* When) {
        SCOPED_TRACE(When);
        ASSERT_EQ(Grid.RowCount(), 5);
        double Profit = 0, Volume = 0, Wins = 0, Losses = 0;
        for (int Row = 1; Row <= 3; ++Row) {
            const TGroup* G = M.GroupByName(Grid.Cells(0, Row));
            ASSERT_TRUE(G) << Row;
            Profit += M.InTotalsMoney(G, CellAmount(Grid, 5, Row));
            Volume += M.InTotalsMoney(G, CellAmount(Grid, 2, Row));
            Wins += CellAmount(Grid, 3, Row);
            Losses += CellAmount(Grid, 4, Row);
        }
        const double TotalProfit = TotalsPiece(Status, cWCTTradePositionsFormProfitByPosition);
        const double TotalWins = TotalsPiece(Status, cRDWins), TotalLosses = TotalsPiece(Status, cRDLosses);
        EXPECT_NEAR(TotalProfit, Profit, 3 * Cent);
        EXPECT_NEAR(TotalsPiece(Status, cWCTTradePositionsFormVolume), Volume, 3 * Cent);
        EXPECT_NEAR(TotalWins, Wins, 3 * Cent);
        EXPECT_NEAR(TotalLosses, Losses, 3 * Cent);
        EXPECT_NEAR(TotalWins + TotalLosses, TotalProfit, Cent);
        EXPECT_EQ(Grid.Cells(0, 4), Status);
    };
    CheckAccounts(DrawRiskDeskAccountsGrid(&Grid, M.Data, false, QString(), QString()), "full fill");
    // The row keeps the yen account's own profit.
    EXPECT_EQ(Grid.Cells(5, 3), MoneyText(125000));
    M.UsdJpy->SetLastQuote(140.25, 140.27);
    CheckAccounts(DrawRiskDeskAccountsGrid(&Grid, M.Data, true, QStringLiteral("USDJPY"), QString()),
                  "yen quote");

    // Instruments: records of three account groups add into one group row, in one money.
    auto SymbolRecord = [](TOptionType Type, int Period, int GroupID, double Wins, double Losses,
                           double Volume) {
        TRiskDeskSymbol R;
        R.OptionType = Type;
        R.SymbolName = QStringLiteral("EURUSD");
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
    };
    M.Data.RiskDeskSymbols = {SymbolRecord(otExpress, 60, 1, 10000000000.01, -0.02, 777.77),
                              SymbolRecord(otExpress, 60, 3, 45.55, -12.34, 100.01),
                              SymbolRecord(otExpress, 60, 4, 98765, -4321, 55555),
                              SymbolRecord(otClassic, 300, 4, 1500, -700, 3000)};
    TFilterRiskDeskSymbols Filter;
    Filter.TypeIndex[0] = true;
    const TRiskDeskSymbolsGroupByOrder Order{gbOptionType, gbSymbol, gbPeriod};
    MakeRiskDeskSymbolsHead(&Grid, Order, false);
    const int cVolume = RiskDeskColumnByID(&Grid, RiskDeskColumn::Volume),
              cWins = RiskDeskColumnByID(&Grid, RiskDeskColumn::Wins),
              cLosses = RiskDeskColumnByID(&Grid, RiskDeskColumn::Losses),
              cProfit = RiskDeskColumnByID(&Grid, RiskDeskColumn::Profit);
    auto Expected = [&](bool Express, bool Classic, double TRiskDeskSymbol::*Field) {
        double Sum = 0;
        for (const TRiskDeskSymbol& R : M.Data.RiskDeskSymbols)
            if ((R.OptionType == otExpress && Express) || (R.OptionType == otClassic && Classic))
                Sum += M.InTotalsMoney(M.Data.Groups()->GetByID(R.GroupID), R.*Field);
        return Sum;
    };
    auto CheckSymbols = [&](const QString& Status, const char* When) {
        SCOPED_TRACE(When);
        // Express; EURUSD; 60; Classic; EURUSD; 300; totals.
        ASSERT_EQ(Grid.RowCount(), 8);
        double Profit = 0, Volume = 0;
        for (int Row = 1; Row <= 6; ++Row) {
            const bool Express = Row <= 3;
            EXPECT_EQ(Grid.Cells(cProfit, Row),
                      MoneyText(Expected(Express, !Express, &TRiskDeskSymbol::Profit)))
                << Row;
            EXPECT_EQ(Grid.Cells(cVolume, Row),
                      MoneyText(Expected(Express, !Express, &TRiskDeskSymbol::Volume)))
                << Row;
            EXPECT_NEAR(CellAmount(Grid, cWins, Row) + CellAmount(Grid, cLosses, Row),
                        CellAmount(Grid, cProfit, Row), Cent)
                << Row;
            if (Grid.Objects(0, Row).toInt() == 0) {
                Profit += CellAmount(Grid, cProfit, Row);
                Volume += CellAmount(Grid, cVolume, Row);
            }
        }
        const double TotalProfit = TotalsPiece(Status, cWCTTradePositionsFormProfitByPosition);
        EXPECT_NEAR(TotalProfit, Profit, Cent);
        EXPECT_NEAR(TotalsPiece(Status, cWCTTradePositionsFormVolume), Volume, Cent);
        EXPECT_EQ(MoneyText(TotalProfit), MoneyText(Expected(true, true, &TRiskDeskSymbol::Profit)));
        EXPECT_NEAR(TotalsPiece(Status, cRDWins) + TotalsPiece(Status, cRDLosses), TotalProfit, Cent);
    };
    CheckSymbols(DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, Order, false, QString()), "full fill");
    // A quote of the yen group's deposit symbol moves every group row holding yen records.
    M.UsdJpy->SetLastQuote(160.5, 160.52);
    CheckSymbols(DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, Order, true, QStringLiteral("USDJPY")),
                 "yen quote");
    // Without a price the groups holding yen records show no amounts.
    M.UsdJpy->SetLastQuote(0, 0);
    DrawRiskDeskSymbolsGrid(&Grid, M.Data, Filter, Order, true, QStringLiteral("USDJPY"));
    EXPECT_TRUE(Grid.Cells(cProfit, 1).isEmpty());
    EXPECT_TRUE(Grid.Cells(cVolume, 4).isEmpty());
}
