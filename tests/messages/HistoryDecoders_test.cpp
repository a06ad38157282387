/*
 * Feeds hand-built server messages about deals, balance operations and executed orders to the
 * decoders and checks what ends up in OwnData, which requests go out and which calls the recording
 * form notes down. The builders lay out a record value by value, and the tests then spoil, shorten
 * or repeat records to show where a decoder stops or skips. Trade reports come in two ways:
 * message 141 brings parts that are added to the deals held, while message 145 brings a page that
 * replaces them.
 */
#include "messages/Messages_fixture.h"

#include <gtest/gtest.h>

namespace {

// One deal of message 141: 22 values, the trade report's layout.
QVariantList Deal141(int ID, int TraderID, double CloseDate) {
    // Positions matter to the tests below: 0 is the deal ID, 1 the account, 3 the volume, 4 and 5
    // the opening and closing dates, 20 the opening order and 21 the margin.
    QVariantList V{ID,
                   TraderID,
                   QString("EURUSD"),
                   1.5,
                   45000.0,
                   CloseDate,
                   1.1,
                   1.2,
                   -0.5,
                   3,
                   ID + 1000,
                   1.3,
                   1.0,
                   QString("Buy"),
                   25.0,
                   -1.0,
                   900.0,
                   1.0,
                   1.2,
                   QString("label"),
                   QString("market"),
                   12.5};
    return V;
}

// One deal of message 145: 24 values.
QVariantList Deal145(int ID, int TraderID) {
    // The margin of message 141 at index 21 is cut off; a group name, a client name and a new
    // margin follow, so 21 + 3 = 24.
    QVariantList V = Deal141(ID, TraderID, 45001.0).mid(0, 21);
    V << QString("Group A") << QString("Ivanov I.") << 7.5;
    return V;
}

class HistoryTest : public ::testing::Test, public TDecoderFixture {
protected:
    HistoryTest() {
        Main.OwnData.Groups()->Add(new Structure::TGroup(5))->Name = "Live";
        // The filter text is taken from the group itself, so the report request can turn it back
        // into group ID 5, which TradeReportChain expects as the first value of request 1154.
        Main.ReportTradeGroupsText = Main.OwnData.Groups()->GetByID(5)->GetCharactersDescription();
        Main.FilterReportTrade.DateFilter.StartDate = 45000;
        Main.FilterReportTrade.DateFilter.EndDate = 45030;
    }
    // The values of the pushed request of that code.
    QVariantList Sent(int Code) {
        TCallbackedMessage* R = Main.Requests.Find(Code);
        if (!R) {
            return {};
        }
        // ListParameters is read only after this call has filled it.
        R->Request()->AddParametersInList();
        QVariantList V;
        for (const TParameter& P : R->Request()->ListParameters) {
            V << P.Value;
        }
        return V;
    }
};

// The calls that close a finished report, in this order; they are compared with the last five
// entries of Calls, so earlier calls don't matter.
const QStringList TradeReportEnd{"SignLoaderStartStop 0", "Enable ReportTradeDownloadButton",
                                 "ChangeStateComponent ReportTradeDownloadButton", "LockMainContent 0",
                                 "Unlock TMainForm"};

TEST_F(HistoryTest, TradeReportChain) {
    struct TCase {
        const char* Name;
        QVariantList Values;
        int Deals;
        bool AsksNext;
        bool AlreadyHeld = false; // the deals of the part are held before it comes
    };
    QVariantList Bad = Deal141(2, 7, 45002.0);
    // Index 7 holds a price, so text there spoils the second deal while the first stays readable,
    // hence one deal in that case.
    Bad[7] = QString("not a price");
    const std::vector<TCase> Cases = {
        {"a part asks for the next", Deal141(1, 7, 45001.0) + Deal141(2, 7, 45002.0), 2, true},
        {"an empty part ends the report", {}, 0, false},
        {"a bad value ends the report", Deal141(1, 7, 45001.0) + Bad, 1, false},
        {"a part cut short ends the report", Deal141(1, 7, 45001.0) + Deal141(2, 7, 45002.0).mid(0, 5), 1,
         false},
        // Asking again by the same count would bring the same part back for ever.
        {"a part of deals held already ends the report", Deal141(1, 7, 45001.0) + Deal141(2, 7, 45002.0), 2,
         false, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A form per case keeps deals, requests and locks of one case from reaching the next.
        TRecordingMainForm M;
        TServerMessages S{M};
        M.Locked.insert(WindowClass::TMainForm);
        M.ReportTradeGroupsText = Main.ReportTradeGroupsText;
        M.OwnData.Groups()->Add(new Structure::TGroup(5))->Name = "Live";
        M.FilterReportTrade = Main.FilterReportTrade;
        if (C.AlreadyHeld)
            for (int ID : {1, 2})
                M.OwnData.Deals()->Add(new Structure::TDeal(ID));
        auto Mess = MakeMessage(141, C.Values);
        S.MessPartOfHistoryOperations(*Mess);

        EXPECT_EQ(M.OwnData.Deals()->Count(), C.Deals);
        EXPECT_TRUE(M.IsReportTradeLoaded);
        if (C.AsksNext) {
            ASSERT_EQ(M.Requests.Codes(), QList<int>{1154});
            TCallbackedMessage* R = M.Requests.Find(1154);
            R->Request()->AddParametersInList();
            EXPECT_EQ(MessageValues::AsInteger(*R->Request(), 0), 5);
            EXPECT_EQ(MessageValues::AsDouble(*R->Request(), 1), 45000);
            EXPECT_EQ(MessageValues::AsDouble(*R->Request(), 2), 45030);
            // The number of deals held tells the server where to go on: after two deals the next
            // request carries 2.
            EXPECT_EQ(MessageValues::AsInteger(*R->Request(), 3), C.Deals);
            EXPECT_TRUE(M.Locked.contains(WindowClass::TMainForm));
        } else {
            EXPECT_TRUE(M.Requests.Codes().isEmpty());
            EXPECT_EQ(M.Calls.mid(M.Calls.size() - TradeReportEnd.size()), TradeReportEnd);
            EXPECT_FALSE(M.Locked.contains(WindowClass::TMainForm));
        }
    }
}

TEST_F(HistoryTest, TradeReportPartsAreSortedByCloseDateAndLinkedToLoadedAccounts) {
    // Only account 7 is loaded, so the deal of account 8 must stay in the list with an empty
    // Client.
    Main.OwnData.MainFilter()->AddTrader(7);
    Message(141, Deal141(1, 7, 45005.0) + Deal141(2, 8, 45001.0));
    const Structure::TDeals& Deals = *Main.OwnData.Deals();
    ASSERT_EQ(Deals.Count(), 2);
    // Deal 2 arrived second but closed on 45001, before 45005, so it comes first.
    EXPECT_EQ(Deals.At(0)->ID, 2);
    EXPECT_EQ(Deals.At(1)->ID, 1);
    EXPECT_EQ(Deals.At(1)->Client.get(), Main.OwnData.MainFilter()->GetTraderByID(7));
    EXPECT_EQ(Deals.At(0)->Client.get(), nullptr);
    EXPECT_EQ(Deals.At(1)->Margin, 12.5);
    EXPECT_EQ(Deals.At(1)->OpeningOrder, "market");
    EXPECT_EQ(Deals.At(1)->OpenDate, 45000.0);
}

TEST_F(HistoryTest, TradeReportPageReplacesTheDealsAndTellsThePaginator) {
    Main.OwnData.Deals()->Add(new Structure::TDeal(99));
    Main.LocalPagination = false;
    // Five header values come before the deals; 40 is the full record count, 120.5 the profit sum
    // and 2 the current page.
    Message(145, QVariantList{0, 40, 120.5, 3.0, 2} + Deal145(1, 7) + Deal145(2, 8) + Deal145(3, 7));
    const Structure::TDeals& Deals = *Main.OwnData.Deals();
    ASSERT_EQ(Deals.Count(), 3);
    EXPECT_EQ(Deals.At(0)->GroupName, "Group A");
    EXPECT_EQ(Deals.At(0)->ClientFIO, "Ivanov I.");
    EXPECT_EQ(Deals.At(0)->Margin, 7.5);
    EXPECT_EQ(Deals.SumProfitDeals, 120.5);
    EXPECT_EQ(Main.CallsOf("Set"),
              (QStringList{"SetFullRecordsCount sReportTrade 40", "SetRecordsCount sReportTrade 3",
                           "SetCurrentPage sReportTrade 2"}));
    EXPECT_TRUE(Main.Called("EndLoad"));
    // Request 1163 names each account of the page once, with their number in front: accounts 7, 8
    // and 7 give 2, 7, 8.
    EXPECT_EQ(Sent(1163), (QVariantList{2, 7, 8}));
}

TEST_F(HistoryTest, EmptyTradeReportPageStillEndsTheLoad) {
    Main.OwnData.Deals()->Add(new Structure::TDeal(99));
    // The header alone, with no deals: deal 99 must still go, since the page replaces what was
    // held.
    Message(145, {0, 0, 0.0, 0.0, 1});
    EXPECT_EQ(Main.OwnData.Deals()->Count(), 0);
    EXPECT_TRUE(Main.Called("SetRecordsCount sReportTrade 0"));
    EXPECT_TRUE(Main.Called("EndLoad"));
}

TEST_F(HistoryTest, BalanceOperationsReplaceTheAccountsAndSortByDate) {
    auto* Other = new Structure::TDeposit;
    Other->TraderID = 8;
    Other->DepositID = 50;
    Main.OwnData.Deposits.push_back(Other);
    auto* Old = new Structure::TDeposit;
    Old->TraderID = 7;
    Main.OwnData.Deposits.push_back(Old);
    // The header names account 7, and each record then takes six values. The last record has only
    // two and is dropped.
    Message(20, QVariantList{7, 0} + QVariantList{3, 45001.0, 100.0, QString("b"), 1, QString("m")} +
                    QVariantList{2, 45001.0, 50.0, QString("a"), 257, QString("m")} +
                    QVariantList{1, 45009.0, 10.0, QString("c"), 1, QString("m")} + QVariantList{4, 45010.0});
    std::vector<int> IDs;
    for (const Structure::TDeposit* D : Main.OwnData.Deposits) {
        IDs.push_back(D->DepositID);
    }
    // Newest first: 45009 puts operation 1 ahead of the two of 45001, where 2 comes before 3
    // although it arrived later. The operation of account 8 is kept, and the old one of account 7
    // is gone.
    EXPECT_EQ(IDs, (std::vector<int>{1, 2, 3, 50}));
    EXPECT_EQ(Main.OwnData.Deposits[1]->Status, 1); // low 8 bits of 257
}

TEST_F(HistoryTest, BalanceOperationsWithABadAccountIDChangeNothing) {
    auto* Old = new Structure::TDeposit;
    Old->TraderID = 7;
    Main.OwnData.Deposits.push_back(Old);
    Message(20, {QString("seven"), 0});
    EXPECT_EQ(Main.OwnData.Deposits.size(), 1u);
}

TEST_F(HistoryTest, ExecutedOrdersTakeOnlyWholeRecords) {
    const QVariantList Order{11,  2,   QString("EURUSD"), 1.0, 1.1,   45000.0, 45002.0, 1.2, 1,
                             1.3, 1.0, QString("l"),      5.0, 100.0, 100000.0};
    QVariantList Bad = Order;
    Bad[0] = 12;
    Bad[3] = QString("much");
    // One whole record of 15 values, one with text where a number belongs and one cut to 11
    // values; only the first is kept.
    Message(37, QVariantList{7, 0} + Order + Bad + Order.mid(0, 11));
    ASSERT_EQ(Main.OwnData.ExecutedOrders.size(), 1u);
    const Structure::TExecutedOrder& O = *Main.OwnData.ExecutedOrders[0];
    EXPECT_EQ(O.ID, 11);
    EXPECT_EQ(O.TraderID, 7);
    EXPECT_EQ(O.ExecutedContractSize, 100000.0);
}

TEST_F(HistoryTest, AFailedDealIDDoesNotSpillIntoThePreviousDeal) {
    QVariantList First = Deal141(1, 7, 45001.0).mid(0, 21);
    QVariantList Second = Deal141(2, 7, 45002.0).mid(0, 21);
    Second[0] = QString("two");
    // A readable volume behind an unreadable ID: if it were written to the deal read last, deal 1
    // would show 99 instead of 1.5.
    Second[3] = 99.0;
    Message(10, QVariantList{0} + First + Second);
    ASSERT_EQ(Main.OwnData.Deals()->Count(), 1);
    EXPECT_EQ(Main.OwnData.Deals()->At(0)->Volume, 1.5);
}

} // namespace
