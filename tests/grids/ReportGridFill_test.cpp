// The report rows over a small model: the opening and closing types of a deal, the trade report's
// group image found through the account or the group's name, money against points, the group
// report's starred columns on either side of the caption, the Bonus In/Out order by value, and a
// row that cannot be written leaving the row counter where it was.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "grids/ReportGridFill.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Structure;

namespace {

TEST(ReportGridFillTest, OpeningTypeOfADeal) {
    struct TCase {
        const char* OpeningOrder;
        QString Text;
        int Image;
    } const Cases[] = {
        {"-1", cCSFMarket, -1},
        {"100 5123", cMOFBuyLimit + QStringLiteral(" #5123"), cImageBuyLimit},
        {"101 7", cMOFSellLimit + QStringLiteral(" #7"), cImageSellLimit},
        {"102 8", cMOFBuyStop + QStringLiteral(" #8"), cImageBuyStop},
        {"103 9", cMOFSellStop + QStringLiteral(" #9"), cImageSellStop},
        {"104 5123", QString(), -1}, // a stop-limit kind
        {"5123", QString(), -1},
        {"abc 5", QString(), -1},
        {"100 5 6", QString(), -1},
    };
    for (const TCase& C : Cases) {
        int Image = 0;
        EXPECT_EQ(OpeningTypeText(QString::fromLatin1(C.OpeningOrder), Image), C.Text) << C.OpeningOrder;
        EXPECT_EQ(Image, C.Image) << C.OpeningOrder;
    }
    // An unknown form leaves the cell's image; a market order removes it.
    EnsureGridsApplication();
    TStringGrid Grid;
    Grid.SetColCount(1);
    Grid.SetRowCount(2);
    Grid.AddImageIdx(0, 1, 99);
    TDeal Deal;
    Deal.OpeningOrder = QStringLiteral("5123");
    DrawOpeningTypeCell(0, 1, &Deal, &Grid);
    int Image = -1;
    EXPECT_TRUE(Grid.GetImageIdx(0, 1, Image));
    EXPECT_EQ(Image, 99);
    Deal.OpeningOrder = QStringLiteral("-1");
    DrawOpeningTypeCell(0, 1, &Deal, &Grid);
    EXPECT_FALSE(Grid.GetImageIdx(0, 1, Image));
    EXPECT_EQ(Grid.Cells(0, 1), cCSFMarket);
}

class ReportRowsTest : public ::testing::Test {
protected:
    ReportRowsTest() {
        EnsureGridsApplication();
        Grid = std::make_unique<TStringGrid>();
        Data.ServerMainSettingsInfo.TradeInMoney = true;
        Money = new TGroup(4);
        Money->Name = QStringLiteral("Money USD");
        Money->TradingInMoney = true;
        Data.Groups()->Add(Money);
        Gold = Data.Symbols()->Add(new TSymbol);
        Gold->SetSymbolName(QStringLiteral("XAUUSD"));
        Gold->SetContractSize(100);
        Gold->Asset = QStringLiteral("Metal");
    }
    // A trade report grid with the columns of the head, in a shuffled order.
    void TradeGrid(const QStringList& Captions) {
        Grid->SetColCount(int(Captions.size()));
        Grid->SetRowCount(3);
        for (int C = 0; C < Captions.size(); ++C)
            Grid->SetCells(C, 0, Captions[C]);
    }
    QString At(const QString& Caption, int Row) {
        for (int C = 0; C < Grid->AllColCount(); ++C)
            if (Grid->Cells(C, 0) == Caption)
                return Grid->Cells(C, Row);
        return QStringLiteral("<no column>");
    }
    int ColumnOf(const QString& Caption) {
        for (int C = 0; C < Grid->AllColCount(); ++C)
            if (Grid->Cells(C, 0) == Caption)
                return C;
        return -1;
    }

    TData Data;
    TGroup* Money = nullptr;
    TSymbol* Gold = nullptr;
    std::unique_ptr<TStringGrid> Grid;
};

TEST_F(ReportRowsTest, TradeRowOfADealOfAClosedAccount) {
    TradeGrid({cWCTTradePositionsFormProfitByPosition, cMGroup, cWCTOperationNumberOperation,
               cWCTTradePositionsFormVolume, cWCTOperationCloseType, cWCTOperationOperationType});
    TReportTradeGridIndexes I;
    I.Init(Grid.get());
    TDeal Deal(77);
    Deal.GroupName = QStringLiteral("Money USD"); // the account is not loaded: found by the name
    Deal.SymbolName = QStringLiteral("XAUUSD");
    Deal.Symbol = Gold;
    Deal.Volume = -0.25;
    Deal.Profit = -12.5;
    Deal.OperationType = QStringLiteral("Sell");
    Deal.TypeOfClosure = 220;
    TReportTradeContext Context;
    Context.Data = &Data;
    int Row = 1;
    DrawReportTradeGrid(Grid.get(), &Deal, Row, I, Context);
    ASSERT_EQ(Row, 2);
    EXPECT_EQ(At(cMGroup, 1), QStringLiteral("Money USD"));
    int Image = -1;
    ASSERT_TRUE(Grid->GetImageIdx(ColumnOf(cMGroup), 1, Image));
    EXPECT_EQ(Image, cImageTradingInMoney);
    // Traded in money: the contract's amount, not lots.
    EXPECT_EQ(At(cWCTTradePositionsFormVolume, 1), FloatToStrSignificant(2, 25) + QStringLiteral(" Metal"));
    EXPECT_EQ(At(cWCTOperationCloseType, 1), QString()) << "220 is no close type";
    EXPECT_EQ(At(cWCTOperationOperationType, 1), cMOFSell);
    EXPECT_EQ(At(cWCTTradePositionsFormProfitByPosition, 1), MoneyText(-12.5));
    EXPECT_EQ(Grid->FontColors(ColumnOf(cWCTTradePositionsFormProfitByPosition), 1),
              ColorFromTColor(cProfitNegativeColor));

    // As points, in black; a group gone leaves the group cell without an image.
    Deal.GroupName = QStringLiteral("Old Promo");
    Deal.TypeOfClosure = 211;
    Context.ProfitInMoney = false;
    Context.ProfitInPips = true;
    DrawReportTradeGrid(Grid.get(), &Deal, Row, I, Context);
    ASSERT_EQ(Row, 3);
    EXPECT_FALSE(Grid->GetImageIdx(ColumnOf(cMGroup), 2, Image));
    EXPECT_EQ(At(cWCTTradePositionsFormProfitByPosition, 2), Deal.FormattedPips());
    EXPECT_EQ(Grid->FontColors(ColumnOf(cWCTTradePositionsFormProfitByPosition), 2), QColor(Qt::black));
    EXPECT_EQ(At(cWCTOperationCloseType, 2), QStringLiteral("Stop out"));
    EXPECT_EQ(At(cWCTTradePositionsFormVolume, 2), MoneyText(0.25) + QStringLiteral(" ") + cOFLot +
                                                       QStringLiteral(" Metal"));

    // No deal: nothing written, the counter stays.
    DrawReportTradeGrid(Grid.get(), nullptr, Row, I, Context);
    EXPECT_EQ(Row, 3);
}

TEST_F(ReportRowsTest, GroupRowFindsStarredColumnsOnEitherSideAndSortsBonusesByValue) {
    TradeGrid({cMGroup, QStringLiteral("*") + cNTCInOut, cWCTAccountListFormEquity + QStringLiteral("*"),
               cWCTBonusInOut});
    Money->SumInput = 300;
    Money->SumOutput = 100;
    Money->InOut = 200;
    Money->SumBalanceStar = 1234.5;
    Money->SumInputBonus = 100;
    Money->SumOutputBonus = 20;
    int Row = 1;
    DrawReportGroupGrid(Grid.get(), Money, Row, true);
    ASSERT_EQ(Row, 2);
    EXPECT_EQ(At(QStringLiteral("*") + cNTCInOut, 1), MoneyText(200));
    EXPECT_EQ(At(cWCTAccountListFormEquity + QStringLiteral("*"), 1), MoneyText(1234.5));
    EXPECT_EQ(Grid->Colors(ColumnOf(cWCTAccountListFormEquity + QStringLiteral("*")), 1),
              ColorFromTColor(cReportEquityColor));
    EXPECT_EQ(At(cWCTBonusInOut, 1), MoneyText(100) + QStringLiteral("/") + MoneyText(20));

    // In minus out, compared as values: 100/20 (80) after 50/0 (50); a foreign text is no key.
    struct TKey {
        QString Cell;
        bool Ok;
        double Key;
    } const Keys[] = {{MoneyText(100) + QStringLiteral("/") + MoneyText(20), true, 80},
                      {MoneyText(50) + QStringLiteral("/") + MoneyText(0), true, 50},
                      {QStringLiteral("/"), false, 0},
                      {QStringLiteral("abc/1"), false, 0},
                      {QString(), false, 0}};
    for (const TKey& K : Keys) {
        double Key = -1;
        EXPECT_EQ(BonusInOutKey(K.Cell, Key), K.Ok) << K.Cell.toStdString();
        if (K.Ok) {
            EXPECT_DOUBLE_EQ(Key, K.Key);
        }
    }
}

} // namespace
