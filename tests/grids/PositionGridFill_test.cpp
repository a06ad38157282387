// The current positions grid against a small model: rows grouped by symbol then by option setting,
// the cells of each kind of row, the stop-level colours and the shared list of marked orders, rows
// of objects the server removed, and the hedge assets grid.

#include "Grids_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Structure;

namespace {

// Builds a small trading model with one account, fills the positions grid from it and compares
// rows, cells, colours and images with expected values. The fixture's helpers put positions,
// orders and options into the account; Fill() then builds the list of rows, while
// RefreshVisibleRows() and RefreshOnQuote() only redraw rows already listed. Several tests rely on
// that difference, removing an object between the two to see its row go blank. The option settings
// list and NearOpenPriceMarks are global, so the fixture resets both. A last test draws the hedge
// assets grid from the same account.
void SavePng(QWidget* Widget, const QString& Name) {
    QDir().mkpath((TestPaths::Artifacts() + QStringLiteral("/grids")));
    Widget->grab().save((TestPaths::Artifacts() + QStringLiteral("/grids/")) + Name + QStringLiteral(".png"));
}

// The head of the current positions grid as the main window builds it (the action columns have
// no caption: they are found by their column ids).
void BuildHead(TStringGrid& Grid) {
    // Each pair is a column id and its caption. The id is stored as the object of the head cell,
    // the only thing that tells the two columns with empty captions apart.
    const std::pair<int, QString> Columns[] = {{25, cWCTClientsPositionsSymbol},
                                               {14, cWCTOperationNumberOperation},
                                               {16, cWCTOperationOperationType},
                                               {33, cWCTTradePositionsFormVolume},
                                               {17, cWCTOperationOpenDate},
                                               {18, cWCTOperationOpenPrice},
                                               {195, cWCTTradePositionsAdditionalParameters},
                                               {36, cWCTTradePositionsFormCurrentPrice},
                                               {37, cWCTTradePositionsFormProfitByPosition},
                                               {73, QString()},
                                               {74, QString()}};
    Grid.SetAllColCount(int(std::size(Columns)));
    for (int C = 0; C < int(std::size(Columns)); ++C) {
        Grid.SetCells(C, 0, Columns[C].second);
        Grid.SetObjects(C, 0, Columns[C].first);
    }
}

// Base classes are constructed before members, so whatever TGridsApplication sets up is in place
// before Grid, a widget, is created.
class PositionGridFillTest : public TGridsApplication, public ::testing::Test {
protected:
    PositionGridFillTest() {

        InstallColumnCatalogue();
        // The list is shared by the whole process; marks left by an earlier test would make the
        // mark checks here depend on test order.
        NearOpenPriceMarks.clear();
        Group = new TGroup(1);
        Group->Name = QStringLiteral("Live");
        Group->DepositCurrency = QStringLiteral("USD");
        Data.Groups()->Add(Group);
        // The order in which symbols are added is the order of their groups in the grid: EURUSD,
        // GBPUSD, then USDJPY.
        Euro = AddSymbol(QStringLiteral("EURUSD"), 1.10000, 1.10002);
        Pound = AddSymbol(QStringLiteral("GBPUSD"), 1.26000, 1.26003);
        Yen = AddSymbol(QStringLiteral("USDJPY"), 149.820, 149.834, 3);
        Account = Data.MainFilter()->AddTrader(7);
        Account->Group = Group;
        BuildHead(Grid);
        Grid.resize(1100, 260);
        Fill = std::make_unique<TPositionsGridFill>(&Grid);
        Fill->Context.Data = &Data;
        // The fill is given the account's number rather than a pointer, and this must match the
        // trader added above. The account can therefore leave the model while the grid still lists
        // its rows.
        Fill->Context.TraderID = 7;
    }
    ~PositionGridFillTest() override {
        // The fill goes before the global lists it works with are reset.
        Fill.reset();
        nlOptionSettingsList::SetOptionsSettingsList(nullptr);
        NearOpenPriceMarks.clear();
    }

    // Digits sets the size of a point, the unit of the stop level: 0.00001 with 5 digits, 0.001
    // with 3.
    TSymbol* AddSymbol(const QString& Name, double Bid, double Ask, int Digits = 5) {
        auto* S = new TSymbol;
        S->SetSymbolName(Name);
        Data.Symbols()->Add(S);
        S->SetDigits(Digits);
        S->SetContractSize(100000);
        S->SetLastQuote(Bid, Ask);
        return S;
    }
    // Side is 105 for a buy and 104 for a sell. A buy closes at the bid and a sell at the ask,
    // which decides the current price and the distance to the take profit.
    TPosition* OpenPosition(int ID, TSymbol* Symbol, std::uint8_t Side, double OpenPrice, double TP = 0) {
        auto* P = new TPosition(ID);
        P->Client = Account;
        P->Symbol = Symbol;
        P->PositionType = Side;
        P->Volume = 0.5;
        P->OpenPrice = OpenPrice;
        P->TP = TP;
        P->TrailingStop = -1;
        // Called for its effect: it puts the position into the account's list, from which the fill
        // takes its rows.
        Account->Positions->IsPositionAdded(P);
        return P;
    }
    // Kind 100 is a buy limit, 101 a sell limit, 103 a sell stop and 104 a buy stop limit. The
    // same number goes into PositionType, so an order and a position can carry equal codes.
    TPendingOrder* PlaceOrder(int ID, TSymbol* Symbol, std::uint8_t Kind, double Price) {
        auto* O = new TPendingOrder(ID);
        O->Client = Account;
        O->Symbol = Symbol;
        O->SetOrderKind(Kind);
        O->PositionType = Kind;
        O->Volume = 0.3;
        O->OpenPrice = Price;
        O->StopPrice = Price;
        O->TrailingStop = -1;
        Account->EditPendingOrders().IsPendingOrderAdded(O);
        return O;
    }
    // The option is built as a local value, so later changes go through the account's list by ID.
    // Its setting name and its type must both match a listed setting for it to get a row.
    void AddOption(int ID, const QString& Setting, TOptionType Type, TDateTime Expiry = 45000) {
        TOptionPosition O;
        O.ID = ID;
        O.TraderID = 7;
        O.SettingName = Setting;
        O.SymbolName = QStringLiteral("EURUSD");
        O.OptionType = Type;
        O.OpenPrice = 1.1;
        O.InvestmentSum = 50;
        O.ExpiryDate = Expiry;
        Account->EditOptionPositions().IsOptionPositionAdded(O);
    }
    // The order of the arguments is the order of the option groups in the grid.
    void UseSettings(std::initializer_list<std::pair<QString, TOptionType>> Settings) {
        auto List = std::make_shared<TOptionsSettingsList>();
        std::int64_t ID = 0;
        for (const auto& [Name, Type] : Settings) {
            TOptionSettings S;
            S.ID = ++ID;
            S.Name = Name;
            S.OptionType = Type;
            List->Add(S);
        }
        nlOptionSettingsList::SetOptionsSettingsList(List);
    }
    QString Cell(int Column, int Row) { return Grid.Cells(Column, Row); }
    // Column positions are taken from the fill, so the checks do not depend on the order of the
    // head.
    const TCurrentPositionsGridIndexes& I() { return Fill->Indexes(); }

    // Members are destroyed in reverse order, so Data outlives Grid and Fill, which hold pointers
    // into this fixture.
    TData Data;
    TGroup* Group = nullptr;
    TSymbol *Euro = nullptr, *Pound = nullptr, *Yen = nullptr;
    // Points into Data and is valid only while trader 7 is there; the test that deletes the trader
    // sets it to null.
    TTrader* Account = nullptr;
    TStringGrid Grid;
    std::unique_ptr<TPositionsGridFill> Fill;
};

} // namespace

TEST_F(PositionGridFillTest, RowsComeGroupedBySymbolThenOptionsBySetting) {
    // Lists out of the symbols' order: the symbols decide.
    PlaceOrder(22, Pound, 103, 1.25);
    OpenPosition(11, Euro, 105, 1.09);
    PlaceOrder(21, Euro, 100, 1.08);
    OpenPosition(12, Euro, 104, 1.11);
    AddOption(31, QStringLiteral("Express EURUSD"), otExpress);
    AddOption(32, QStringLiteral("Classic"), otClassic);
    AddOption(33, QStringLiteral("Express EURUSD"), otExpress);
    AddOption(34, QStringLiteral("Express EURUSD"), otClassic); // of no listed setting
    UseSettings({{QStringLiteral("Classic"), otClassic}, {QStringLiteral("Express EURUSD"), otExpress}});

    // Four trades and three options. Option 34 gets no row, since its setting name is listed with
    // another type, and USDJPY without trades adds none either.
    ASSERT_EQ(Fill->Fill(), 7);
    struct TRow {
        TPositionRowKind Kind;
        int ID;
        const char* Symbol;
        QString Type;
    };
    // Within a symbol the positions come before the pending orders. The symbol or setting name
    // stands only in the first row of its group; the rows below leave it blank.
    const TRow Expected[] = {{prPosition, 11, "EURUSD", cMOFBuy},
                             {prPosition, 12, "", cMOFSell},
                             {prPendingOrder, 21, "", cMOFBuyLimit},
                             {prPendingOrder, 22, "GBPUSD", cMOFSellStop},
                             {prOptionPosition, 32, "Classic", QStringLiteral("Classic")},
                             {prOptionPosition, 31, "Express EURUSD", QStringLiteral("Express")},
                             {prOptionPosition, 33, "", QStringLiteral("Express")}};
    for (int R = 1; R <= int(std::size(Expected)); ++R) {
        const TRow& E = Expected[R - 1];
        // RowAt and RowOf must be inverse to each other. Row 0 is the head, so data row R matches
        // Expected[R - 1].
        EXPECT_EQ(Fill->RowAt(R).Kind, E.Kind) << R;
        EXPECT_EQ(Fill->RowAt(R).ID, E.ID) << R;
        EXPECT_EQ(Fill->RowOf(E.Kind, E.ID), R);
        EXPECT_EQ(Cell(I().Symbol, R), QString::fromUtf8(E.Symbol)) << R;
        EXPECT_EQ(Cell(I().Number, R), QString::number(E.ID)) << R;
        EXPECT_EQ(Cell(I().Type, R), E.Type) << R;
    }
    // The number cell carries the side or the kind; an option row's symbol cell names the option.
    EXPECT_EQ(Grid.Objects(I().Number, 1).toInt(), 105);
    EXPECT_EQ(Grid.Objects(I().Number, 3).toInt(), 100);
    EXPECT_EQ(Grid.Objects(I().Symbol, 5).toInt(), 32);
    // Only option rows carry an object in the symbol cell, so an invalid one marks a row of a
    // trade.
    EXPECT_FALSE(Grid.Objects(I().Symbol, 1).isValid());
    SavePng(&Grid, QStringLiteral("positions-grouped"));
}

TEST_F(PositionGridFillTest, CellsOfPositionsAndOrders) {
    TPosition* P = OpenPosition(11, Euro, 104, 1.1050, 1.0950);
    P->Margin = 550.4;
    P->Swap = -1.25;
    // Dates count days, with the time as the fraction: 45000 is 15.03.2023 and .5 is noon.
    // Likewise 45001.25 is 06:00 on the next day.
    P->OpenDate = 45000.5;
    TPendingOrder* O = PlaceOrder(21, Yen, 101, 150.5);
    O->OpenDate = 45001.25;
    // The bits only choose which parameters appear. Their order in the text is fixed by the fill:
    // margin, take profit, swap.
    Fill->Context.AdditionalParams = ApBit(apMargin) | ApBit(apTakeProfit) | ApBit(apSwap);
    Fill->Fill();
    EXPECT_EQ(Cell(I().Volume, 1), QStringLiteral("0.50 ") + cOFLot);
    EXPECT_EQ(Cell(I().OpenDate, 1), QStringLiteral("15.03.2023 12:00"));
    EXPECT_EQ(Cell(I().OpenPrice, 1), QStringLiteral("1.10500"));
    EXPECT_EQ(Cell(I().CurrentPrice, 1), QStringLiteral("1.10002")) << "a sell closes at the ask";
    EXPECT_EQ(Cell(I().AdditionalParameters, 1),
              QStringLiteral("Margin: 550.40 / Take Profit: 1.09500 / Swap: -1.25 "));
    EXPECT_EQ(Cell(I().Profit, 1), P->FormattedProfit());
    EXPECT_EQ(Grid.FontColors(I().Profit, 1), ProfitFontColor(P->Profit()));
    EXPECT_EQ(Cell(I().Volume, 2), QStringLiteral("0.30 ") + cOFLot);
    // Prices take the digits of their own symbol, three for USDJPY against five for EURUSD.
    EXPECT_EQ(Cell(I().CurrentPrice, 2), QStringLiteral("149.820")) << "a sell order waits for the bid";
    // A pending order has no profit yet, so the cell stays empty instead of showing zero.
    EXPECT_EQ(Cell(I().Profit, 2), QString());
    EXPECT_EQ(Cell(I().OpenDate, 2), QStringLiteral("16.03.2023 06:00"));

    // Profit as points: the pips, and no colour by sign.
    Fill->Context.ProfitInMoney = false;
    Fill->Context.ProfitInPips = true;
    // A change of context needs only a redraw; the list of rows stays the same.
    Grid.RefreshVisibleRows();
    EXPECT_EQ(Cell(I().Profit, 1), P->FormattedPips());
    EXPECT_EQ(Grid.FontColors(I().Profit, 1), QColor(Qt::black));

    // Without openers the action cells are disabled; with them, live, and hot under the mouse.
    int Image = -1;
    ASSERT_TRUE(Grid.GetImageIdx(I().Modify, 1, Image));
    EXPECT_EQ(Image, cImageModifyDisabled);
    Fill->Context.CanModify = Fill->Context.CanClose = true;
    // The hot cell is a column and a row, so the close image in row 2 must remain the normal one.
    Fill->Context.HotCell = QPoint(I().Close, 1);
    Grid.RefreshVisibleRows();
    Grid.GetImageIdx(I().Modify, 1, Image);
    EXPECT_EQ(Image, cImageModify);
    Grid.GetImageIdx(I().Close, 1, Image);
    EXPECT_EQ(Image, cImageCloseHot);
    Grid.GetImageIdx(I().Close, 2, Image);
    EXPECT_EQ(Image, cImageClose);
}

TEST_F(PositionGridFillTest, RowsNearTheStopLevelAreColouredAndMarked) {
    // Five points at 5 digits are a distance of 0.00005.
    Euro->StopLevel = 5;
    // Take profit 3 points from the bid a buy closes at: within the level.
    OpenPosition(11, Euro, 105, 1.09, 1.10003);
    // The take profit is shown in the additional parameters cell, so that cell gets the stronger
    // mark colour while the rest of the row gets the row colour.
    Fill->Context.AdditionalParams = ApBit(apTakeProfit);
    Fill->Fill();
    const QColor Near = ColorFromTColor(cStopLevelRowColor), Mark = ColorFromTColor(cStopLevelCellColor);
    EXPECT_EQ(Grid.Colors(I().Number, 1), Near);
    EXPECT_EQ(Grid.Colors(I().AdditionalParameters, 1), Mark);
    EXPECT_FALSE(Grid.Colors(I().Modify, 1).isValid()) << "the action cells keep their own look";
    // A mark is identified by the number and the side or kind code together.
    EXPECT_TRUE(IsMarkedNearOpenPrice(11, 105));

    // Ten points away after a quote: the band colour again, and the mark leaves the list.
    Euro->SetLastQuote(1.09993, 1.09995);
    EXPECT_TRUE(Fill->RefreshOnQuote({QStringLiteral("EURUSD")}));
    EXPECT_EQ(Grid.Colors(I().Number, 1), PositionBandColor(1));
    EXPECT_EQ(Grid.Colors(I().AdditionalParameters, 1), PositionBandColor(1));
    EXPECT_FALSE(IsMarkedNearOpenPrice(11, 105));
    // A quote of a symbol the account does not trade changes nothing.
    EXPECT_FALSE(Fill->RefreshOnQuote({QStringLiteral("GBPUSD")}));
}

TEST_F(PositionGridFillTest, StopLevelMarkOfOrdersIsStrictAndOfPositionsInclusive) {
    // The band is 0.00003. Orders are measured from the ask of 1.10002 and the buy positions from
    // the bid of 1.10000, so orders 21, 22 and 23 are 1, 10 and 3 points away, and positions 11
    // and 12 are 1 and 3. The two exact cases, 23 and 12, must come out differently.
    Euro->StopLevel = 3;
    PlaceOrder(21, Euro, 100, 1.10001); // 1 point below the ask it waits for
    PlaceOrder(22, Euro, 100, 1.09992); // 10 points
    PlaceOrder(23, Euro, 100, 1.09999); // exactly 3 points: not less than the band
    OpenPosition(11, Euro, 105, 1.09, 1.10001);
    OpenPosition(12, Euro, 105, 1.09, 1.10003); // exactly 3 points: at most the band
    Fill->Context.AdditionalParams = ApBit(apTakeProfit);
    Fill->Fill();
    const QColor Mark = ColorFromTColor(cStopLevelCellColor);
    // Rows are looked up by kind and number because the positions are listed above the orders,
    // whatever order they were added in.
    EXPECT_EQ(Grid.Colors(I().OpenPrice, Fill->RowOf(prPendingOrder, 21)), Mark);
    EXPECT_NE(Grid.Colors(I().OpenPrice, Fill->RowOf(prPendingOrder, 22)), Mark);
    EXPECT_NE(Grid.Colors(I().OpenPrice, Fill->RowOf(prPendingOrder, 23)), Mark);
    EXPECT_EQ(Grid.Colors(I().AdditionalParameters, Fill->RowOf(prPosition, 11)), Mark);
    EXPECT_EQ(Grid.Colors(I().AdditionalParameters, Fill->RowOf(prPosition, 12)), Mark);
    // The mark goes to the price that is near: the open price of an order, but the take profit of
    // a position.
    EXPECT_NE(Grid.Colors(I().OpenPrice, Fill->RowOf(prPosition, 11)), Mark);
    SavePng(&Grid, QStringLiteral("positions-stop-level"));
}

TEST_F(PositionGridFillTest, StopLimitOrdersAreOrdersAndTheirMarksGoWithThem) {
    Euro->StopLevel = 2;
    // A stop-limit order shares its code with a sell position of the same number.
    OpenPosition(40, Euro, 104, 1.2);
    PlaceOrder(40, Euro, 104, 1.2);
    Fill->Fill();
    // The kind has to be part of the lookup, since number and code are the same for both rows.
    const int OrderRow = Fill->RowOf(prPendingOrder, 40);
    ASSERT_GT(OrderRow, 0);
    EXPECT_NE(Fill->RowOf(prPosition, 40), OrderRow);
    EXPECT_EQ(Cell(I().Type, OrderRow), QStringLiteral("Buy stop limit"));
    // It counts no points before opening: always within the level, marked as an order.
    EXPECT_EQ(Grid.Colors(I().Number, OrderRow), ColorFromTColor(cStopLevelRowColor));
    EXPECT_TRUE(IsMarkedNearOpenPrice(40, 104));

    // The server deletes the order: its row is empty until the next fill, and its mark goes.
    Account->EditPendingOrders().DeleteByID(40);
    Fill->RefreshOnQuote({QStringLiteral("EURUSD")});
    EXPECT_EQ(Cell(I().Number, OrderRow), QString());
    EXPECT_FALSE(IsMarkedNearOpenPrice(40, 104));
    // A mark another grid left for an order far from its level is taken out as well.
    NearOpenPriceMarks << QStringLiteral("40_104") << QStringLiteral("999_105");
    Fill->Fill();
    // The head and the one remaining position; the new fill removes the blank row of the deleted
    // order.
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(NearOpenPriceMarks, QStringList{QStringLiteral("999_105")}) << "other accounts' marks stay";

    // The account leaves: its rows are empty, nothing is dereferenced.
    OpenPosition(41, Euro, 105, 1.0);
    Fill->Fill();
    // No new fill follows, so the grid still lists both rows while their account is gone. The
    // redraw has to look up the trader by number and leave the cells empty.
    Data.Filters()->DeleteTrader(7);
    Account = nullptr;
    Grid.RefreshVisibleRows();
    EXPECT_EQ(Cell(I().Number, 1), QString());
}

TEST_F(PositionGridFillTest, OptionRowsShowTheirSettingAndWhetherTheyMayBeClosed) {
    UseSettings({{QStringLiteral("Express EURUSD"), otExpress}});
    // Neither early closing nor a stop line: closing is forbidden before the stop time and refused
    // after it.
    AddOption(31, QStringLiteral("Express EURUSD"), otExpress, 45000.5);
    AddOption(32, QStringLiteral("Express EURUSD"), otExpress, 44999.5);
    Fill->Context.ServerTime = 45000;
    // Closing is allowed in general, so the disabled image must come from the option's own
    // setting.
    Fill->Context.CanCloseOption = true;
    Fill->Fill();
    // An option's volume is its invested sum in the deposit currency of the account's group, not
    // lots.
    EXPECT_EQ(Cell(I().Volume, 1), QStringLiteral("50 USD"));
    EXPECT_EQ(Cell(I().OpenPrice, 1), QStringLiteral("1.10000"));
    EXPECT_EQ(Cell(I().CurrentPrice, 1), QStringLiteral("1.10000"));
    int Image = -1;
    Grid.GetImageIdx(I().Close, 1, Image);
    EXPECT_EQ(Image, cImageCloseDisabled);
    // The close cell also carries the reason for the refusal as its object, so the two rows can be
    // told apart although neither option may be closed.
    EXPECT_EQ(Grid.Objects(I().Close, 1).toInt(), cOptionCloseForbidden);
    EXPECT_EQ(Grid.Objects(I().Close, 2).toInt(), cOptionCloseAfterStopTime);
    Grid.GetImageIdx(I().Modify, 1, Image);
    EXPECT_EQ(Image, cImageModifyDisabled);
    // The option closed meanwhile: its row no longer names it.
    Account->EditOptionPositions().DeleteOptionPosition(31);
    Grid.RefreshVisibleRows();
    EXPECT_FALSE(Grid.Objects(I().Symbol, 1).isValid());
    EXPECT_EQ(Cell(I().Number, 1), QString());
}

TEST_F(PositionGridFillTest, HedgeAssetsShowCoveragePositionsOfLotAccountsOnly) {
    TStringGrid Hedge;
    // Only captions are written to this head, with no column ids, so the columns have to be found
    // by caption. The checks below use positions in this list: 1 is the number, 2 the MT number, 4
    // the volume and 7 the current price.
    const std::pair<int, QString> Columns[] = {{25, cWCTClientsPositionsSymbol},
                                               {14, cWCTOperationNumberOperation},
                                               {164, cHSTPositionIDInMT},
                                               {16, cWCTOperationOperationType},
                                               {33, cWCTTradePositionsFormVolume},
                                               {77, cEDDate},
                                               {18, cWCTOperationOpenPrice},
                                               {36, cWCTTradePositionsFormCurrentPrice},
                                               {37, cWCTTradePositionsFormProfitByPosition}};
    Hedge.SetAllColCount(int(std::size(Columns)));
    for (int C = 0; C < int(std::size(Columns)); ++C)
        Hedge.SetCells(C, 0, Columns[C].second);
    for (int N = 0; N < 2; ++N) {
        auto* P = new TCoveragePosition(N + 1);
        P->Client = Account;
        P->Symbol = Euro;
        P->PositionType = N ? 104 : 105;
        // The stored volume is negative, while the grid shows its absolute value, 1.50.
        P->Volume = -1.5;
        // The number column shows this value and not the position's own ID: the second position
        // has ID 2 and shows 501.
        P->IDInKELM = 500 + N;
        P->IDInMT = QStringLiteral("MT%1").arg(N);
        Account->EditHedgePositions().IsCoveragePositionAdded(P);
    }
    DrawHedgeAssetsGrid(&Hedge, Account, true, false);
    ASSERT_EQ(Hedge.RowCount(), 3);
    EXPECT_EQ(Hedge.Cells(1, 2), QStringLiteral("501"));
    EXPECT_EQ(Hedge.Cells(2, 2), QStringLiteral("MT1"));
    EXPECT_EQ(Hedge.Cells(4, 1), QStringLiteral("1.50"));
    EXPECT_EQ(Hedge.Cells(7, 1), QStringLiteral("1.10000")) << "a buy at the bid";
    EXPECT_EQ(Hedge.Cells(7, 2), QStringLiteral("1.10002")) << "a sell at the ask";
    // Once the group trades in money, the same account with the same positions must show none. The
    // grid keeps one blank row under the head, hence a row count of 2 with an empty cell.
    Group->TradingInMoney = true;
    DrawHedgeAssetsGrid(&Hedge, Account, true, false);
    EXPECT_EQ(Hedge.RowCount(), 2);
    EXPECT_EQ(Hedge.Cells(1, 1), QString());
}
