/*
 * Feeds account and group report messages to the decoders and checks the stored sums, the calls
 * made on the main form and the request for the next part. Each message is one flat list of
 * values, joined from a header and records, so a damaged record is made by changing or cutting one
 * piece. The fixture provides a locked main window, a group, a date filter and one trader, and the
 * tests look for the changes to that state. Damaged or unknown records must not spoil the good
 * ones before or after them.
 */
#include "messages/Messages_fixture.h"

#include <gtest/gtest.h>

namespace {

// One account's part of a report: the ID and seven figures. The tests find the 100.0 again as
// SumInput and the closing 3.5 as SumDealsVolume.
QVariantList Sums(int ID) {
    return {ID, 100.0, 30.0, 5.0, 1.0, 2.0, 40.0, 3.5};
}

// The main window starts locked so that a test can tell whether the decoder released it. The
// filter knows its group only by the name Live, so the group ID 5 expected in the follow-up
// request has to be looked up from that name.
struct TReportFixture : TDecoderFixture {
    TReportFixture() {
        Main.Locked.insert(WindowClass::TMainForm);
        Main.OwnData.Groups()->Add(new Structure::TGroup(5))->Name = "Live";
        Main.FilterReportAccount.GroupName = "Live";
        Main.FilterReportAccount.DateFilter.StartDate = 45000;
        Main.FilterReportAccount.DateFilter.EndDate = 45030;
        Main.OwnData.MainFilter()->AddTrader(7);
    }
};

// The calls that end a report, in the order they must come. They are compared with the first six
// recorded calls, so further calls after them are allowed.
const QStringList AccountReportEnd{"Enable ReportAccountDownloadButton",
                                   "ChangeStateComponent ReportAccountDownloadButton",
                                   "SignLoaderStartStop 0",
                                   "LockMainContent 0",
                                   "Unlock TMainForm",
                                   "RefreshOrAddQueueGrid sReportAccount"};

TEST(ReportDecoders, AccountReportChain) {
    struct TCase {
        const char* Name;
        QVariantList Values;
        int Accounts; // counted in AccountsReportCount
        bool AsksNext;
    };
    QVariantList Bad = Sums(8);
    // Text where a number belongs. Account 7 stands before this record and is still counted, which
    // is why that case expects 1 and not 0.
    Bad[6] = QString("lots");
    const std::vector<TCase> Cases = {
        {"a part asks for the next", QVariantList{0} + Sums(7) + Sums(8), 2, true},
        {"a part of the header alone ends the report", {0}, 0, false},
        {"a bad value ends the report", QVariantList{0} + Sums(7) + Bad, 1, false},
        {"a part cut short ends the report", QVariantList{0} + Sums(7) + Sums(8).mid(0, 3), 1, false},
    };
    for (int Code : {56, 149}) {
        for (const TCase& C : Cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(Code).arg(C.Name).toStdString());
            // A new fixture for each case, since the counters, requests and recorded calls would
            // otherwise carry over from the one before.
            TReportFixture F;
            F.Message(Code, C.Values);
            EXPECT_EQ(F.Main.AccountsReportCount, C.Accounts);
            EXPECT_EQ(int(F.Main.OwnData.ReportsAccountsID.size()), C.Accounts);
            // Trader 7 comes first in each part that has records, so its sum is filled even when
            // the record after it is damaged.
            EXPECT_EQ(F.Main.OwnData.MainFilter()->GetTraderByID(7)->ReportSums.SumInput,
                      C.Accounts ? 100.0 : 0.0);
            if (C.AsksNext) {
                ASSERT_EQ(F.Main.Requests.Codes(), QList<int>{1161});
                TBaseMessage& R = *F.Main.Requests.Find(1161)->Request();
                // Puts the request's parameters into its value list, from which the checks below
                // read them by position.
                R.AddParametersInList();
                EXPECT_EQ(MessageValues::AsInteger(R, 0), 5);
                EXPECT_EQ(MessageValues::AsDouble(R, 1), 45000);
                EXPECT_EQ(MessageValues::AsDouble(R, 2), 45030);
                // Two accounts were read from this part, and the request carries the same number.
                EXPECT_EQ(MessageValues::AsInteger(R, 3), 2);
                // The report is not complete yet, so the window stays locked until the last part.
                EXPECT_TRUE(F.Main.Locked.contains(WindowClass::TMainForm));
            } else {
                EXPECT_TRUE(F.Main.Requests.Codes().isEmpty());
                EXPECT_TRUE(F.Main.IsAccountReportsLoaded);
                const QStringList Own = F.Main.Calls.mid(0, AccountReportEnd.size());
                EXPECT_EQ(Own, AccountReportEnd);
                EXPECT_FALSE(F.Main.Locked.contains(WindowClass::TMainForm));
            }
        }
    }
}

TEST(ReportDecoders, AccountReportPageReplacesTheAccounts) {
    TReportFixture F;
    // An account left from an earlier report. It must be gone from the IDs afterwards, along with
    // trader 7 in the filter.
    F.Main.OwnData.AddAccountReport(7);
    // A page record is longer than a report part: eight sums, then the group ID and three name
    // texts, twelve values in all. The bad record has text in place of the group ID.
    QVariantList Rec = Sums(12) + QVariantList{5, QString("Ivan"), QString("Ivanov"), QString("Petrovich")};
    QVariantList Bad = Sums(13) + QVariantList{QString("five"), QString("A"), QString("B"), QString("C")};
    F.Message(146, QVariantList{0, 30, 3} + Rec + Bad);
    Structure::TMainFilter& Main = *F.Main.OwnData.MainFilter();
    EXPECT_EQ(Main.Count(), 1);
    EXPECT_FALSE(Main.IsTraderInFilter(7));
    const Structure::TTrader* T = Main.GetTraderByID(12);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->GroupID, 5);
    EXPECT_EQ(T->Patronymic, "Petrovich");
    EXPECT_EQ(T->ReportSums.SumDealsVolume, 3.5);
    EXPECT_EQ(F.Main.OwnData.ReportsAccountsID, std::vector<int>{12});
    // The header's 30 becomes the full count and its 3 the current page. The record count is 1,
    // because only the readable record of the two sent is counted.
    EXPECT_EQ(F.Main.CallsOf("Set"),
              (QStringList{"SetFullRecordsCount sReportAccount 30", "SetRecordsCount sReportAccount 1",
                           "SetCurrentPage sReportAccount 3"}));
    EXPECT_TRUE(F.Main.Called("AllLinkTraderGroup 0"));
    EXPECT_TRUE(F.Main.Called("EndLoad"));
}

TEST(ReportDecoders, GroupReportSkipsGroupsThatAreNotLoaded) {
    TReportFixture F;
    Structure::TGroup& G = *F.Main.OwnData.Groups()->GetByID(5);
    const QVariantList Record{5, 100.0, 30.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    QVariantList Unknown = Record;
    // The unknown group comes first, so the decoder has to step over exactly nine values to find
    // the record of group 5.
    Unknown[0] = 6;
    F.Message(54, QVariantList{0} + Unknown + Record);
    // The difference of the first two figures: 100 - 30 = 70.
    EXPECT_EQ(G.InOut, 70.0);
    EXPECT_EQ(G.SumBalanceStar, 6.0);
    EXPECT_TRUE(F.Main.Called("HidePreloader"));
}

} // namespace
