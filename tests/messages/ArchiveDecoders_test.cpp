/*
 * Feeds hand-built message bodies to the TServerMessages decoders for archived and restored
 * accounts and groups, then checks the models they fill and the user interface calls recorded in
 * Main.Calls. Records move between the archived lists held by Main and the live model in
 * Main.OwnData. Where Calls is compared as a whole, the order of the calls counts too.
 */
#include "messages/Decoders_fixture.h"

#include "ClientLayer/Captions.h"

using namespace DecoderRecordsFixture;

namespace {

class ArchiveDecodersTest : public DecoderTest {};

// The body starts with a record count and a last-page flag. Here {0, true} brings no records but
// enables the load button, which the {3, false} page of the next test does not.
TEST_F(ArchiveDecodersTest, LastEmptyPageRedrawsTheGridAndEnablesLoading) {
    Main.StateCheckBoxRestoreAccounts[5] = true;
    Decode(&TServerMessages::MesArchivedAccounts, 131, {0, true});
    EXPECT_TRUE(Main.StateCheckBoxRestoreAccounts.isEmpty());
    EXPECT_EQ(Main.Calls, (QStringList{"RefreshGrid sRestoreAccounts", "EnableRestoreAccountsLoadBtn"}));
}

// A record gives its group by name and the decoder looks up the ID: Gold gives 3 among the live
// groups, Old gives 20 among the archived ones, and Nowhere matches neither, so that account is
// kept with GroupID -1 and a null Group.
TEST_F(ArchiveDecodersTest, ArchivedAccountsFindTheirGroupLiveOrArchived) {
    Populate();
    Main.ArchivedGroups.Add(new Structure::TGroup(20))->Name = "Old";
    Main.IsNeedRefreshGridRestoreAccounts = true;
    Decode(&TServerMessages::MesArchivedAccounts, 131,
           QVariantList{3, false} + ArchivedAccountRecord(31, "Gold") + ArchivedAccountRecord(32, "Old") +
               ArchivedAccountRecord(33, "Nowhere"));
    const Structure::TFilter& Archived = Main.ArchivedTraders;
    ASSERT_EQ(Archived.Count(), 3);
    EXPECT_EQ(Archived.GetTraderByID(31)->GroupID, 3);
    EXPECT_EQ(Archived.GetTraderByID(32)->GroupID, 20);
    EXPECT_EQ(Archived.GetTraderByID(33)->GroupID, -1);
    EXPECT_FALSE(Archived.GetTraderByID(33)->Group);
    EXPECT_EQ(Archived.GetTraderByID(31)->DelDate, 45100.0);
    // The fallback is true, so reading false proves that an unticked entry was stored for account
    // 32.
    EXPECT_EQ(Main.StateCheckBoxRestoreAccounts.value(32, true), false);
    EXPECT_FALSE(Main.IsNeedRefreshGridRestoreAccounts);
    EXPECT_EQ(Main.Calls, QStringList{"RefreshGrid sRestoreAccounts"});
    EXPECT_EQ(Accounts().Count(), 1); // the live model is untouched

    // The same account on a later page is the same archived account.
    Decode(&TServerMessages::MesArchivedAccounts, 131,
           QVariantList{1, true} + ArchivedAccountRecord(31, "Old"));
    EXPECT_EQ(Archived.Count(), 3);
    EXPECT_EQ(Archived.GetTraderByID(31)->GroupID, 20);
}

TEST_F(ArchiveDecodersTest, ArchivedGroupsAreAdded) {
    // These records follow each other without a count in front. The tail for group 22 has only two
    // fields and is dropped, which leaves two groups.
    Decode(&TServerMessages::MesArchivedGroups, 135,
           ArchivedGroupRecord(20, "Old") + ArchivedGroupRecord(21, "Older") + QVariantList{22, "Cut"});
    ASSERT_EQ(Main.ArchivedGroups.Count(), 2);
    EXPECT_TRUE(Main.ArchivedGroups.GetByID(20)->Deleted);
    EXPECT_EQ(Main.ArchivedGroups.GetByID(21)->DepositCurrency, "USD");
}

TEST_F(ArchiveDecodersTest, RestoredAccountsLeaveTheArchiveOnlyWithoutAnError) {
    Main.ArchivedTraders.AddTrader(41);
    Main.ArchivedTraders.AddTrader(42);
    // Starts above zero to show that the decoder adds the two restored accounts to the total, 5 +
    // 2 = 7, and does not overwrite it with the count of the list.
    Main.OwnData.TradersCount = 5;
    Decode(&TServerMessages::MesRestoredAccounts, 130,
           QVariantList{""} + AccountRecord(42, "B", 3) + AccountRecord(41, "A", 3));
    EXPECT_EQ(Accounts().Count(), 2);
    EXPECT_EQ(Accounts().GetTrader(0)->ID(), 41); // sorted
    EXPECT_EQ(Main.ArchivedTraders.Count(), 0);
    EXPECT_EQ(Main.OwnData.TradersCount, 7);
    EXPECT_EQ(Main.Calls, (QStringList{"AllLinkTraderGroup 1", "AllLinkTraderDeals",
                                       "RefreshOrAddQueueGrid sRestoreAccounts", "CheckPaginationMode"}));
}

// The leading field carries the error text. Records after it are still decoded into the live
// model, but the archive and TradersCount stay as they were. The first error opens the memo window
// and the second is appended to it.
TEST_F(ArchiveDecodersTest, RestoreErrorsOfAccountsGatherInOneMemoWindow) {
    Main.ArchivedTraders.AddTrader(41);
    Decode(&TServerMessages::MesRestoredAccounts, 130, QVariantList{"first failed"} + AccountRecord(41, "A"));
    Decode(&TServerMessages::MesRestoredAccounts, 130, {"second failed"});
    EXPECT_NE(Trader(41), nullptr);             // restored into the live model
    EXPECT_EQ(Main.ArchivedTraders.Count(), 1); // but still archived
    EXPECT_EQ(Main.OwnData.TradersCount, 0);
    EXPECT_EQ(Main.CallsOf("ShowMemoMessage"),
              QStringList{"ShowMemoMessage " + cRestoreAccounts + " | " + cFailedToRestoreOneOrMoreAccounts +
                          ": | first failed"});
    EXPECT_EQ(Main.CallsOf("MemoMessageAppend"), QStringList{"MemoMessageAppend: second failed"});
}

// Unlike the account errors, a second group error closes the open memo window and shows a new one,
// so the first text is not kept.
TEST_F(ArchiveDecodersTest, RestoreErrorsOfGroupsShowOnlyTheLast) {
    Decode(&TServerMessages::MesRestoredGroups, 134, {"first"});
    Decode(&TServerMessages::MesRestoredGroups, 134, {"second"});
    const QString Label = cFailedToRestoreOneOrMoreGroups + ":";
    EXPECT_EQ(Main.Calls, (QStringList{"ShowMemoMessage " + cRestoreGroups + " | " + Label + " | first",
                                       "MemoMessageClose",
                                       "ShowMemoMessage " + cRestoreGroups + " | " + Label + " | second"}));
}

// A restored group leaves the archive, joins the live groups and is assigned to brokers with
// AllowAdministration, so Admin gets group 20 and Clerk does not. The incomplete record for group
// 21 creates nothing.
TEST_F(ArchiveDecodersTest, RestoredGroupsGoLiveAndToTheAdministrators) {
    Main.ArchivedGroups.Add(new Structure::TGroup(20))->Name = "Old";
    auto* Admin = new Structure::TBroker(1);
    Admin->AllowAdministration = true;
    Main.OwnData.Brokers()->Add(Admin);
    auto* Clerk = new Structure::TBroker(2);
    Main.OwnData.Brokers()->Add(Clerk);
    Decode(&TServerMessages::MesRestoredGroups, 134,
           QVariantList{""} + RestoredGroupRecord(20, "Old") + QVariantList{21, "cut short"});
    const Structure::TGroup* G = Main.OwnData.Groups()->GetByID(20);
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->PositionStep, ps0_01);
    EXPECT_EQ(G->OptionSummLevel3, 300);
    EXPECT_TRUE(G->OptionEqualityPrices);
    EXPECT_EQ(Main.ArchivedGroups.Count(), 0);
    EXPECT_TRUE(Admin->IsUseGroup(20));
    EXPECT_FALSE(Clerk->IsUseGroup(20));
    EXPECT_EQ(Main.OwnData.Groups()->GetByID(21), nullptr);
}

} // namespace
