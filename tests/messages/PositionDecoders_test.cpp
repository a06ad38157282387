/*
 * Checks the decoders that bring positions: the full listing of one account (16), positions of
 * many accounts (31), and the server's pages of positions and of coverage positions (142 and 143).
 * A listing replaces the account's positions, while the message for many accounts and the pages
 * add to what is held. Page entries name an account, an item ID and a kind, and ResolvePageItem
 * turns them into the current object, so an entry can outlive the object it was made for. Most
 * tests seed the model with Populate, where account 7 holds position 70, and compare recorded
 * calls in their exact order.
 */
#include "messages/Decoders_fixture.h"

#include "ClientLayer/Captions.h"

using namespace DecoderRecordsFixture;

namespace {

class PositionDecodersTest : public DecoderTest {
protected:
    // Needs an account that is already held, since the pointer is followed without a check.
    QList<int> PositionIDs(int TraderID) { return IDsOf(*Trader(TraderID)->Positions); }
};

TEST_F(PositionDecodersTest, HeaderOnlyRemovesEveryPositionAndItsPageEntries) {
    Populate();
    Main.LocalPagination = false;
    // One entry of each kind: the listing without positions must drop the entry of position 70 and
    // leave the one of order 700 alone.
    Main.PaginationPositions = {{7, 700, TPageItem::pkPendingOrder}, {7, 70, TPageItem::pkPosition}};
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(7));
    EXPECT_TRUE(PositionIDs(7).isEmpty());
    EXPECT_EQ(Main.OwnData.PositionByID(70), nullptr);
    EXPECT_EQ(Main.PaginationPositions, (std::vector<TPageItem>{{7, 700, TPageItem::pkPendingOrder}}));
    // The account's sums are expected even though no position follows the header.
    EXPECT_EQ(Trader(7)->CurrentSums.SumInput, 1000.0);
    EXPECT_EQ(Trader(7)->CurrentSums.SumHistory, 20.0);
}

TEST_F(PositionDecodersTest, PositionsAreReplacedByNewObjectsThatKeepTheirPageEntry) {
    Populate();
    Main.LocalPagination = false;
    // Entry 71 names a position that the listing below does not contain, so it is dropped. Entry
    // 70 stays, because its position comes again under the same ID.
    Main.PaginationPositions = {{7, 71, TPageItem::pkPosition}, {7, 70, TPageItem::pkPosition}};
    Decode(&TServerMessages::MesTraderTradePositions, 16,
           PositionsHeader(7) + PositionRecord(70) + PositionRecord(72) + PositionRecord(70, "GBPUSD"));
    EXPECT_EQ(PositionIDs(7), (QList<int>{70, 72}));
    const Structure::TPosition* P = Trader(7)->Positions->ByID(70);
    EXPECT_EQ(P->Symbol->SymbolName(), "EURUSD"); // the repeated record is skipped
    EXPECT_EQ(P->TrailingStop, -1);
    EXPECT_EQ(P->PositionType, 105);
    EXPECT_EQ(P->OpenContractSize, 100000);
    EXPECT_EQ(P->HedgeStrategyID, 2);
    EXPECT_EQ(Main.PaginationPositions, (std::vector<TPageItem>{{7, 70, TPageItem::pkPosition}}));
    // The entry leads to the new object, not to the one that the listing replaced.
    EXPECT_EQ(ResolvePageItem(Main.OwnData, Main.PaginationPositions[0]), P);
}

TEST_F(PositionDecodersTest, CutShortPositionsChangeNothing) {
    Populate();
    const QString Before = ModelPicture(Main);
    // Two places to be cut: inside the header, and inside the first position after a whole header.
    // Neither may remove position 70, since a listing applied in part would look like closed
    // positions.
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(7).mid(0, 8));
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(7) + PositionRecord(71).mid(0, 14));
    EXPECT_EQ(ModelPicture(Main), Before);
}

TEST_F(PositionDecodersTest, NewPositionGoesToTheCopyTradingThread) {
    struct TCase {
        int AutoPositionID;
        bool Handed;
    };
    // With -1 nothing is handed over. With 71 the thread gets the new position object. With 0 it
    // is still told, but gets nullptr, as no position in the listing has that ID.
    for (const TCase& C : std::vector<TCase>{{-1, false}, {71, true}, {0, true}}) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        Fresh.AutoTrading = std::make_unique<TRecordingAutoTrading>();
        Fresh.AutoTradingTraderID = 7;
        // A marker address that is compared and never followed. Starting from nullptr would not
        // do, because the case with 0 hands over nullptr and would look the same as no call.
        Fresh.AutoTrading->NewPosition = reinterpret_cast<Structure::TPosition*>(1);
        auto Mess = MakeMessage(16, PositionsHeader(7, C.AutoPositionID) + PositionRecord(71));
        // Calls the decoder of this case's own form, so a pointer handed over in one case cannot
        // be seen in the next.
        Decoders.MesTraderTradePositions(*Mess);
        Structure::TTrader* T = Fresh.OwnData.MainFilter()->GetTraderByID(7);
        Structure::TPosition* Expected = C.AutoPositionID == 71 ? T->Positions->ByID(71) : nullptr;
        if (C.Handed) {
            EXPECT_EQ(Fresh.AutoTrading->NewPosition, Expected) << C.AutoPositionID;
        } else {
            EXPECT_EQ(Fresh.AutoTrading->NewPosition, reinterpret_cast<Structure::TPosition*>(1));
        }
    }
}

TEST_F(PositionDecodersTest, PositionsTellTheTradingWindows) {
    Populate();
    Main.ShowingWindows << WindowClass::TNewOrderForm << WindowClass::TNewChangePositionForm
                        << WindowClass::TDeleteOrderMessageForm;
    Main.TraderIDs[WindowClass::TNewOrderForm] = 7;
    Main.TraderIDs[WindowClass::TNewChangePositionForm] = 7;
    // The windows are set up on items that this message affects: position 70 is missing from the
    // listing, and the record of position 71 names order 700 as its last argument.
    Main.ChangePositionID = 70; // closed by this message
    Main.ChangePendingOrderTraderID = 7;
    Main.ChangePendingOrderOrderID = 700;
    Main.DeleteOrderFrmID = 700;
    Main.TraderIDs[WindowClass::TDeleteOrderMessageForm] = 7;
    Main.ClosePositionFrmID = 70;
    Decode(&TServerMessages::MesTraderTradePositions, 16,
           PositionsHeader(7, 71) + PositionRecord(71, "GBPUSD", 1.5, 700));
    // The caption has two %s places. Only the first is filled here, by its index and a length of
    // 2, because replacing the text "%s" would fill both with 71. The second gets 700 in the
    // expected call below.
    const QString Opened = QString(cMPFOrderPosition).replace(cMPFOrderPosition.indexOf("%s"), 2, "71");
    EXPECT_EQ(Main.Calls,
              (QStringList{"ChangePendingOrderCloseAndMessage: " + QString(Opened).replace("%s", "700"),
                           "DeleteOrderShowSMFormOrderPositionAndClose 71",
                           "NewOrderCheckNeedToCloseFormAndShowMessage 0 GBPUSD 1.5",
                           "ChangePositionCheckNeedToCloseFormAndShowMessage",
                           "ChangePositionCloseFormPositionClosed",
                           "ChangePendingOrderRefreshOnPositionsServerMessage",
                           "ClosePositionShowMessageAndClose -1 0"}));
}

// The new order window hears of every listing of its account's positions, whatever value 8 says
// (negative after a manager's own order), and finds its own position itself.
TEST_F(PositionDecodersTest, NewOrderWindowHearsOfEveryListingOfItsAccount) {
    struct TCase {
        const char* Name;
        int TraderID;
        int NewPositionID;
        bool WithPositions;
        QStringList Calls;
    };
    // The expected values are those of position 72, the last one listed, even in the case where
    // value 8 names 71.
    const QStringList Told{"NewOrderCheckNeedToCloseFormAndShowMessage 0 GBPUSD 1.5"};
    const TCase Cases[] = {
        {"value 8 negative (a manager's own order)", 7, -1, true, Told},
        {"value 8 naming a listed position", 7, 71, true, Told},
        {"value 8 naming a position not listed", 7, 99, true, Told},
        {"no position listed", 7, -1, false, {}},
        {"another account's positions", 8, 71, true, {}},
    };
    Populate();
    Main.ShowingWindows << WindowClass::TNewOrderForm;
    Main.TraderIDs[WindowClass::TNewOrderForm] = 7;
    for (const TCase& C : Cases) {
        // One form serves all the cases, so calls left from the case before would be counted
        // again. The model is not reset: in the second and third cases account 7 already holds 71
        // and 72, and the window must be told all the same.
        Main.Calls.clear();
        QVariantList Mess = PositionsHeader(C.TraderID, C.NewPositionID);
        if (C.WithPositions)
            Mess += PositionRecord(71, "EURUSD", 1.25) + PositionRecord(72, "GBPUSD", 1.5);
        Decode(&TServerMessages::MesTraderTradePositions, 16, Mess);
        EXPECT_EQ(Main.CallsOf("NewOrder"), C.Calls) << C.Name;
    }
}

TEST_F(PositionDecodersTest, ClosePositionWindowGoesOnlyWithItsOwnPosition) {
    Populate();
    Main.ClosePositionFrmID = 70;
    // Another account's positions, and its own account's that keep the position (a partial close
    // waits for its close result).
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(8) + PositionRecord(80));
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(7) + PositionRecord(70));
    EXPECT_TRUE(Main.CallsOf("ClosePosition").isEmpty());
    // The first listing of account 7 without position 70 is the one that closes the window.
    Decode(&TServerMessages::MesTraderTradePositions, 16, PositionsHeader(7));
    EXPECT_EQ(Main.CallsOf("ClosePosition"), QStringList{"ClosePositionShowMessageAndClose -1 0"});
}

TEST_F(PositionDecodersTest, PositionsOfManyAccountsSkipAPositionHeldAlready) {
    Populate();
    // The account's first record is the one held already: its next record still brings the account
    // into the sub-filter.
    Decode(&TServerMessages::MesAllTraderTradePositions, 31,
           QVariantList{0} + AllPositionsRecord(70, 7) + AllPositionsRecord(71, 7) +
               AllPositionsRecord(80, 8));
    EXPECT_EQ(PositionIDs(7), (QList<int>{70, 71}));
    ASSERT_NE(Trader(8), nullptr);
    EXPECT_EQ(PositionIDs(8), QList<int>{80});
    EXPECT_EQ(Trader(8)->Positions->ByID(80)->PositionType, 104);
    // Accounts 7 and 8. Account 7 counts once, although two records name it.
    EXPECT_EQ(Accounts().ClientTrade()->Count(), 2);
}

TEST_F(PositionDecodersTest, HeaderOnlyPageIsEmptyAndEndsTheLoad) {
    Populate();
    Main.PaginationPositions = {{7, 70, TPageItem::pkPosition}};
    // The header's numbers can be followed into the calls below: 40 becomes the full record count,
    // 12.5 and 3 the totals in the summary line, and 2 the current page. The count of records on
    // this page is 0, as none follow.
    Decode(&TServerMessages::MessPaginationBrokerGetPositions, 142, PageHeader(40, 12.5, 3.0, 2));
    EXPECT_TRUE(Main.PaginationPositions.empty());
    EXPECT_EQ(PositionIDs(7), QList<int>{70}); // the previous page's items stay with their account
    EXPECT_EQ(
        Main.Calls,
        (QStringList{"RefreshOrAddQueueGrid sCoveragePositions", "SetFullRecordsCount sCoveragePositions 40",
                     "SetRecordsCount sCoveragePositions 0", "SetCurrentPage sCoveragePositions 2", "EndLoad",
                     "FillSummaryLinePositionsInfo 12.5 3"}));
    EXPECT_EQ(Main.PaginationPositionsTotalProfit, 12.5);
    EXPECT_EQ(Main.PaginationPositionsTotalVolume, 3.0);
}

TEST_F(PositionDecodersTest, PageOfPositionsAndOrders) {
    Populate();
    // A set with one parameter in it, to show that the position created from the page takes its
    // set from the main form.
    Main.ParametersSet = Structure::ApBit(Structure::apMargin);
    Accounts().AddTrader(9); // held without a group
    // Five records give two page entries. Position 90 and order 901 (code 102) are listed, 91
    // belongs to a group trading in money, 92 has a code that adds nothing, and the second 90 is a
    // repeat.
    Decode(&TServerMessages::MessPaginationBrokerGetPositions, 142,
           PageHeader(4, 0, 0, 1) + PagePositionRecord(90, 9, "Gold") +
               PagePositionRecord(901, 9, "Gold", 102) + PagePositionRecord(91, 10, "Cash") +
               PagePositionRecord(92, 11, "Gold", 106) + PagePositionRecord(90, 9, "Gold"));
    // The account held without a group is filled in, not replaced: the items of its earlier
    // records stay valid.
    ASSERT_NE(Trader(9), nullptr);
    EXPECT_EQ(Trader(9)->GroupID, 3);
    EXPECT_EQ(Trader(9)->Leverage, 200);
    EXPECT_EQ(Trader(9)->Surname, "Lee");
    EXPECT_TRUE(Main.OwnData.Groups()->GetByID(3)->TraderInFilter(9));
    // Entries follow the order of the records, with positions and orders mixed in one list.
    EXPECT_EQ(Main.PaginationPositions,
              (std::vector<TPageItem>{{9, 90, TPageItem::pkPosition}, {9, 901, TPageItem::pkPendingOrder}}));
    for (const TPageItem& I : Main.PaginationPositions) {
        ASSERT_NE(ResolvePageItem(Main.OwnData, I), nullptr);
        EXPECT_EQ(ResolvePageItem(Main.OwnData, I)->Client, Trader(9));
    }
    EXPECT_EQ(Trader(9)->Positions->ByID(90)->AdditionalParametersSet, Main.ParametersSet);
    EXPECT_EQ(Trader(9)->PendingOrders->ByID(901)->OrderKind(), 102);
    // A group trading in money: with its account, not on the page.
    ASSERT_NE(Trader(10), nullptr);
    EXPECT_NE(Trader(10)->Positions->ByID(91), nullptr);
    EXPECT_EQ(Trader(11), nullptr); // code 106 adds nothing
    // The count is that of the page entries, not the 4 from the header nor the five records sent.
    EXPECT_TRUE(Main.Called("SetRecordsCount sCoveragePositions 2"));
}

TEST_F(PositionDecodersTest, PageOfCoveragePositions) {
    Populate();
    // The last record is cut at 12 values and is ignored, while the whole records before it are
    // applied. This differs from the listing of one account, where a cut record discards the
    // message. Position 6 is stored with account 12 but stays off the page, as its group trades in
    // money.
    Decode(&TServerMessages::MessPaginationBrokerGetHedgePositions, 143,
           PageHeader(2, 1, 2, 1) + PageHedgeRecord(5, 7, "Gold") + PageHedgeRecord(6, 12, "Cash") +
               PageHedgeRecord(5, 7, "Gold").mid(0, 12));
    EXPECT_EQ(Main.PaginationHedgePositions, (std::vector<TPageItem>{{7, 5, TPageItem::pkCoveragePosition}}));
    const Structure::TCoveragePosition* P = Trader(7)->HedgePositions->ByID(5);
    EXPECT_EQ(P->IDInMT, "9001");
    EXPECT_EQ(P->IDInKELM, 70);
    EXPECT_EQ(Trader(7)->Name, "Seven"); // held with a group: used as it is
    EXPECT_NE(Trader(12)->HedgePositions->ByID(6), nullptr);
    EXPECT_TRUE(Main.Called("SetRecordsCount sCoverageHedgePositions 1"));
}

TEST_F(PositionDecodersTest, PageWaitsForABackgroundSort) {
    // While a sort is running, both page messages are parked instead of decoded. The account count
    // of 0 proves it, because the first message would otherwise have created account 9.
    Main.SortFinished = false;
    Decode(&TServerMessages::MessPaginationBrokerGetPositions, 142,
           PageHeader(4, 0, 0, 1) + PagePositionRecord(90, 9, "Gold"));
    Decode(&TServerMessages::MessPaginationBrokerGetHedgePositions, 143, PageHeader(4, 0, 0, 1));
    EXPECT_EQ(Accounts().Count(), 0);
    EXPECT_EQ(Main.Calls, (QStringList{"Parked 142", "Parked 143"}));
}

} // namespace
