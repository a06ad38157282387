/*
 * Runs option messages through their decoders and checks the resulting deals, positions, settings
 * and type names. Small builders produce the flat value lists that the decoders cut into records,
 * so their value order has to match what the decoders read. Deals and positions end up in the
 * fixture's model data, while settings and type names live in globals that are reset after each
 * test. Many cases send short, repeated or unreadable records to pin down how much of a message is
 * then ignored.
 */
#include "messages/Messages_fixture.h"

#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"

#include <gtest/gtest.h>

namespace {

class OptionDecodersTest : public ::testing::Test, public TDecoderFixture {
protected:
    // The settings list and the type names are global and outlive the fixture. Without this reset,
    // a renamed type or a leftover setting would make later tests depend on the order they run in.
    void TearDown() override {
        nlOptionSettingsList::SetOptionsSettingsList(nullptr);
        OptionTypeNames = OptionTypeKeys;
    }
};

// --- Option deals ---

QVariantList Deal(int ID, int TraderID, double CloseDate) {
    // One deal is 17 values, with the close date at index 8 and the account at index 11. The 1 and
    // 2 after the symbol are the type and direction, read back as otClassic and odHighClassic.
    return {qint32(ID),
            QStringLiteral("Setting"),
            QStringLiteral("EURUSD"),
            qint32(1),
            qint32(2),
            1.1,
            45000.0,
            1.2,
            CloseDate,
            qint32(100),
            180.0,
            qint32(TraderID),
            500.0,
            1.3,
            1.0,
            true,
            5.0};
}

// Keeps the order of the deals, so comparisons check the sorting as well as the content.
QList<int> DealIDs(const std::vector<TOptionDeal>& Deals) {
    QList<int> IDs;
    for (const TOptionDeal& D : Deals) {
        IDs << D.ID;
    }
    return IDs;
}

// Records with just their IDs set.
TOptionDeal DealOf(int ID, int TraderID) {
    TOptionDeal D;
    D.ID = ID;
    D.TraderID = TraderID;
    return D;
}

TOptionPosition PositionOf(int ID) {
    TOptionPosition P;
    P.ID = ID;
    return P;
}

TEST_F(OptionDecodersTest, ThirtyFiveValuesGiveTwoDealsNewestFirst) {
    // 2 * 17 + 1 = 35 values: the last one is too short for a deal and is ignored. The deals are
    // sent oldest first to show that the decoder sorts them.
    Decode(&TServerMessages::ProcessOptionDeals, Deal(1, 7, 45001.0) + Deal(2, 7, 45002.0) + QVariantList{1});
    ASSERT_EQ(DealIDs(Data().OptionDeals), (QList<int>{2, 1}));
    const TOptionDeal& D = Data().OptionDeals[1];
    EXPECT_EQ(D.TraderID, 7);
    EXPECT_EQ(D.OptionType, otClassic);
    EXPECT_EQ(D.Direction, odHighClassic);
    EXPECT_EQ(D.InvestmentSum, 100);
    EXPECT_DOUBLE_EQ(D.Payout, 180);
    EXPECT_TRUE(D.IsEarlyClosing);
    EXPECT_DOUBLE_EQ(D.SpendBonus, 5);
    EXPECT_EQ(D.OptionPeriod, 0);
}

TEST_F(OptionDecodersTest, DealsReplaceTheirAccountsDealsWhereverTheyStand) {
    Data().OptionDeals = {DealOf(90, 7), DealOf(91, 8)};
    // Account 7's deals come in two runs; both are kept. Equal close dates order by ID.
    Decode(&TServerMessages::ProcessRiskDeskOptionDeals,
           Deal(5, 7, 45001.0) + Deal(3, 9, 45001.0) + Deal(4, 7, 45003.0));
    // Deal 4 closes last and leads. Deals 3 and 5 share 45001.0, so the lower ID goes first
    // although 5 was sent earlier.
    EXPECT_EQ(DealIDs(Data().RiskDeskOptionDeals), (QList<int>{4, 3, 5}));
    // The risk desk deals are a separate list: account 7 was named in that message, yet its deal
    // 90 here is untouched.
    EXPECT_EQ(DealIDs(Data().OptionDeals), (QList<int>{90, 91}));
    Decode(&TServerMessages::ProcessOptionDeals, Deal(6, 7, 45000.0));
    EXPECT_EQ(DealIDs(Data().OptionDeals), (QList<int>{6, 91}));
}

TEST_F(OptionDecodersTest, EmptyDealsMessageClearsOnlyFlaggedAccounts) {
    Structure::TTrader* Flagged = Data().MainFilter()->AddTrader(7);
    Flagged->IsOptionDealDeleted = true;
    Data().MainFilter()->AddTrader(8);
    Data().OptionDeals = {DealOf(1, 7), DealOf(2, 8)};
    // With no deals there is no account ID to go by, so only the account flagged beforehand loses
    // its deals. The flag is then cleared, so one request empties the account once.
    Decode(&TServerMessages::ProcessOptionDeals, {});
    EXPECT_EQ(DealIDs(Data().OptionDeals), QList<int>{2});
    EXPECT_FALSE(Flagged->IsOptionDealDeleted);
}

TEST_F(OptionDecodersTest, ADealThatCannotBeReadIsSkippedAlone) {
    QVariantList Bad = Deal(2, 7, 45002.0);
    // Index 11 is the account ID. Without it the deal belongs to no account, so it is dropped
    // while deal 1 is still stored.
    Bad[11] = QStringLiteral("seven");
    Decode(&TServerMessages::ProcessOptionDeals, Deal(1, 7, 45001.0) + Bad);
    EXPECT_EQ(DealIDs(Data().OptionDeals), QList<int>{1});
}

// --- Option positions ---

QVariantList Position(int ID) {
    // One position is 14 values and carries no account ID; the decoder takes that from the values
    // in front of it. The 7 at index 2 is the direction, read back as odInside, and not account 7.
    // Index 8 is the interval and index 11 the expiry date.
    return {qint32(ID),
            qint32(3),
            qint32(7),
            QStringLiteral("Range"),
            QStringLiteral("EURUSD"),
            qint32(30),
            qint32(80),
            qint32(10),
            qint32(50),
            1.1,
            45000.0,
            45000.5,
            qint32(200),
            false};
}

TEST_F(OptionDecodersTest, AccountOptionPositionsAreReplacedWithItsSums) {
    Structure::TTrader* Trader = Data().MainFilter()->AddTrader(7);
    // Position 99 is absent from the listings below, so it has to disappear when the account's
    // positions are replaced.
    Trader->EditOptionPositions().Add(PositionOf(99));
    Main.OpenWindows = {WindowClass::TBuyOptionFrm};
    // Open and locked together make the purchase window count as waiting for the server's answer.
    Main.Locked = {WindowClass::TBuyOptionFrm};
    // The waiting purchase window of another account stays; the account's own closes.
    Main.TraderIDs[WindowClass::TBuyOptionFrm] = 8;
    // The message starts with the account ID and its three sums; the positions follow. Here there
    // are none, and the window belongs to account 8, so it stays open.
    Decode(&TServerMessages::ProcessTraderOptionPositions, QVariantList{qint32(7), 1.0, 2.0, 3.0});
    EXPECT_FALSE(Main.Called("CloseForm TBuyOptionFrm"));
    Main.TraderIDs[WindowClass::TBuyOptionFrm] = 7;
    Decode(&TServerMessages::ProcessTraderOptionPositions,
           QVariantList{qint32(7), 1.0, 2.0, 3.0} + Position(1) + Position(2) + Position(1));
    EXPECT_TRUE(Main.Called("CloseForm TBuyOptionFrm"));
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumOptionPositions, 1);
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumOptionDeals, 2);
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumSpendBonus, 3);
    // Three records were sent, but ID 1 came twice and is held once, which leaves two.
    ASSERT_EQ(Trader->OptionPositions->Length(), 2);
    const TOptionPosition P = Trader->OptionPositions->ByID(2);
    EXPECT_EQ(P.TraderID, 7);
    EXPECT_EQ(P.OptionType, otRange);
    EXPECT_EQ(P.Direction, odInside);
    EXPECT_EQ(P.Interval, 50);
    EXPECT_DOUBLE_EQ(P.ExpiryDate, 45000.5);

    // The four leading values alone are a complete message: the account now holds no positions,
    // and its sums are still updated.
    Decode(&TServerMessages::ProcessTraderOptionPositions, {qint32(7), 4.0, 5.0, 6.0});
    EXPECT_EQ(Trader->OptionPositions->Length(), 0);
    EXPECT_DOUBLE_EQ(Trader->CurrentSums.SumSpendBonus, 6);
}

// The purchase window waiting on its account closes on a listing with an option the account did
// not hold (its purchase), not on one that only drops an option (a settlement while it waits).
TEST_F(OptionDecodersTest, AWaitingPurchaseWindowClosesOnANewOptionOfItsAccountOnly) {
    Structure::TTrader* Trader = Data().MainFilter()->AddTrader(7);
    Trader->EditOptionPositions().Add(PositionOf(1));
    Trader->EditOptionPositions().Add(PositionOf(2));
    Main.OpenWindows = {WindowClass::TBuyOptionFrm};
    Main.Locked = {WindowClass::TBuyOptionFrm};
    Main.TraderIDs[WindowClass::TBuyOptionFrm] = 7;
    const QVariantList Sums{qint32(7), 1.0, 2.0, 3.0};
    // The account holds 1 and 2, and the listing names only 2. A shorter list is no sign of a
    // purchase, so comparing lengths or looking for just any change would close the window
    // wrongly.
    Decode(&TServerMessages::ProcessTraderOptionPositions, Sums + Position(2));
    EXPECT_FALSE(Main.Called("CloseForm TBuyOptionFrm")) << "one settled";
    Decode(&TServerMessages::ProcessTraderOptionPositions, Sums);
    EXPECT_FALSE(Main.Called("CloseForm TBuyOptionFrm")) << "all settled";
    // The account holds nothing by now, so ID 3 is new to it and the window closes.
    Decode(&TServerMessages::ProcessTraderOptionPositions, Sums + Position(3));
    EXPECT_TRUE(Main.Called("CloseForm TBuyOptionFrm")) << "the one bought";
}

TEST_F(OptionDecodersTest, OptionPositionsOfAnUnknownAccountChangeNothing) {
    // The listing for a single account does not create the account, unlike the listing for all
    // accounts tested below. No window is told either.
    Decode(&TServerMessages::ProcessTraderOptionPositions,
           QVariantList{qint32(7), 1.0, 2.0, 3.0} + Position(1));
    EXPECT_EQ(Data().MainFilter()->Count(), 0);
    EXPECT_TRUE(Main.Calls.isEmpty());
}

TEST_F(OptionDecodersTest, AllOptionPositionsCreateMissingAccountsAndAddEachPositionOnce) {
    Structure::TTrader* Known = Data().MainFilter()->AddTrader(7);
    Known->EditOptionPositions().Add(PositionOf(99));
    // After the first value, each record is an account ID followed by the 14 values of one
    // position, so an account with several positions would be repeated.
    const QVariantList Values =
        QVariantList{qint32(0), qint32(7)} + Position(1) + QVariantList{qint32(8)} + Position(2);
    Decode(&TServerMessages::ProcessAllOptionPositions, Values);
    // The same message is sent again to show that positions are matched by ID and not added twice.
    Decode(&TServerMessages::ProcessAllOptionPositions, Values);
    // Positions 99 and 1: this message adds to what the account holds, whereas the listing for one
    // account would have dropped 99.
    EXPECT_EQ(Known->OptionPositions->Length(), 2);
    Structure::TTrader* Created = Data().MainFilter()->GetTraderByID(8);
    ASSERT_NE(Created, nullptr);
    ASSERT_EQ(Created->OptionPositions->Length(), 1);
    EXPECT_EQ(Created->OptionPositions->ByID(2).TraderID, 8);
    // A record cut short creates no account.
    Decode(&TServerMessages::ProcessAllOptionPositions,
           QVariantList{qint32(0), qint32(9)} + Position(3).mid(0, 5));
    EXPECT_EQ(Data().MainFilter()->GetTraderByID(9), nullptr);

    // Under server paging only the page's accounts are held: the others are not created.
    Main.SkipMessages = true;
    // Account 7 is already held and gains position 4, so it now has 99, 1 and 4. Account 10 is not
    // held, and its position is passed over.
    Decode(&TServerMessages::ProcessAllOptionPositions,
           QVariantList{qint32(0), qint32(7)} + Position(4) + QVariantList{qint32(10)} + Position(5));
    EXPECT_EQ(Known->OptionPositions->Length(), 3);
    EXPECT_EQ(Data().MainFilter()->GetTraderByID(10), nullptr);
}

// --- Option settings ---

QVariantList Setting(qint64 ID, const QString& Name, int Type, int Rows) {
    // A setting is six leading values, the fifth being the number of rows, and then six values per
    // row. Two rows therefore make 6 + 2 * 6 = 18 values, and the decoder needs the row count to
    // find where the next setting starts.
    QVariantList Values{ID, Name, QStringLiteral("EURUSD"), qint32(Type), qint32(Rows), true};
    for (int R = 0; R < Rows; ++R) {
        // The second value of a row is its period, which grows by 60 per row, so each row can be
        // told from the others: the second one has 120.
        Values << qint32(R + 1) << qint32(60 * (R + 1)) << qint32(10) << qint32(80) << qint32(5) << qint32(0);
    }
    return Values;
}

// Gives each setting as ID, name and number of rows, in list order. "1:A:2" is setting 1, named A,
// with two rows, so one comparison covers order, renaming and row reading.
QStringList SettingNames() {
    QStringList Names;
    for (const TOptionSettings& S :
         nlOptionSettingsList::OptionsSettingsList()->GetAllOptionsSettings(false)) {
        Names << QStringLiteral("%1:%2:%3").arg(S.ID).arg(S.Name).arg(S.OptionSettingsParams.size());
    }
    return Names;
}

TEST_F(OptionDecodersTest, SettingsListIsReplacedWhole) {
    Main.OpenWindows = {WindowClass::TBuyOptionFrm};
    Decode(&TServerMessages::ProcessOptionsSettings,
           QVariantList{qint32(2)} + Setting(1, "A", 0, 2) + Setting(2, "B", 1, 0));
    EXPECT_EQ(SettingNames(), (QStringList{"1:A:2", "2:B:0"}));
    const TOptionSettings A = nlOptionSettingsList::OptionsSettingsList()->ByID(1);
    EXPECT_TRUE(A.IsShowOption);
    EXPECT_EQ(A.OptionSettingsParams[1].Period, 120);
    // The windows are told once for the whole list and not once per setting.
    EXPECT_EQ(Main.Calls, (QStringList{"SetOptionsVisible", "BuyOptionUpdateSymbolsCmb"}));

    // A record of an unknown type is skipped alone.
    Decode(&TServerMessages::ProcessOptionsSettings,
           QVariantList{qint32(2)} + Setting(1, "A", 7, 2) + Setting(2, "B", 3, 0));
    // The skipped setting still has two rows, and its 12 row values must be stepped over or
    // setting 2 would be read from the wrong place.
    EXPECT_EQ(SettingNames(), (QStringList{"2:B:0"}));
    // Puts both settings back, so the next check has an old list that can survive.
    Decode(&TServerMessages::ProcessOptionsSettings,
           QVariantList{qint32(2)} + Setting(1, "A", 0, 2) + Setting(2, "B", 1, 0));

    // Cut short: the old list stays.
    Decode(&TServerMessages::ProcessOptionsSettings, QVariantList{qint32(2)} + Setting(3, "C", 0, 1));
    // The message announces two settings but carries one. Even the complete setting 3 is not
    // taken, so the list is swapped only after everything has been read.
    EXPECT_EQ(SettingNames(), (QStringList{"1:A:2", "2:B:0"}));

    // A count of 0 is a complete message and empties the list, unlike the message that was cut
    // short.
    Decode(&TServerMessages::ProcessOptionsSettings, {qint32(0)});
    EXPECT_TRUE(SettingNames().isEmpty());
}

// One change sent to a list of two settings, with the list expected afterwards. The decoder is a
// member pointer, so adding, changing and deleting share one test body.
struct TSettingChangeCase {
    const char* Name;
    void (TServerMessages::*Decoder)(TBaseMessage&);
    QVariantList Values;
    QStringList After;
    // Tells whether SetOptionsVisible is called, not whether options end up visible.
    bool OptionsVisible;
};

// Deriving from the fixture above keeps its cleanup of the global settings list after every case.
class OptionSettingChangeTest : public OptionDecodersTest,
                                public ::testing::WithParamInterface<TSettingChangeCase> {};

TEST_P(OptionSettingChangeTest, ListFollowsTheServer) {
    const TSettingChangeCase& Case = GetParam();
    Decode(&TServerMessages::ProcessOptionsSettings,
           QVariantList{qint32(2)} + Setting(1, "A", 0, 1) + Setting(2, "B", 0, 1));
    // Loading the starting list calls SetOptionsVisible itself, so without this the last check
    // would pass or fail on the wrong call.
    Main.Calls.clear();
    Decode(Case.Decoder, Case.Values);
    EXPECT_EQ(SettingNames(), Case.After);
    // Adding and deleting make this call even when the list stays the same, as in AddedTwice and
    // DeletedUnknown. Changes do not, nor does an added setting of an unknown type.
    EXPECT_EQ(Main.Called("SetOptionsVisible"), Case.OptionsVisible);
}

// Name and type together identify a setting: a second A of type 0 is ignored, while an A of type 1
// is added. A change removes the old entry and appends the new one, so A2 comes after B. If the
// new name and type already belong to another setting, only the removal remains, as in
// ChangedIntoAnother. A change that cannot be read in full, such as the one cut to 10 of its 18
// values, leaves the old entry in place, so reading must come before removing.
INSTANTIATE_TEST_SUITE_P(Messages, OptionSettingChangeTest,
                         ::testing::Values(TSettingChangeCase{"Added",
                                                              &TServerMessages::ProcessAddOptionSettings,
                                                              Setting(3, "C", 2, 0),
                                                              {"1:A:1", "2:B:1", "3:C:0"},
                                                              true},
                                           TSettingChangeCase{"AddedTwice",
                                                              &TServerMessages::ProcessAddOptionSettings,
                                                              Setting(3, "A", 0, 0),
                                                              {"1:A:1", "2:B:1"},
                                                              true},
                                           TSettingChangeCase{"SameNameOtherType",
                                                              &TServerMessages::ProcessAddOptionSettings,
                                                              Setting(3, "A", 1, 0),
                                                              {"1:A:1", "2:B:1", "3:A:0"},
                                                              true},
                                           TSettingChangeCase{"Changed",
                                                              &TServerMessages::ProcessChangeOptionSettings,
                                                              Setting(1, "A2", 0, 2),
                                                              {"2:B:1", "1:A2:2"},
                                                              false},
                                           TSettingChangeCase{"ChangedIntoAnother",
                                                              &TServerMessages::ProcessChangeOptionSettings,
                                                              Setting(1, "B", 0, 0),
                                                              {"2:B:1"},
                                                              false},
                                           // A type past the type names is no setting of this console.
                                           TSettingChangeCase{"AddedOfAnUnknownType",
                                                              &TServerMessages::ProcessAddOptionSettings,
                                                              Setting(3, "C", 4, 0),
                                                              {"1:A:1", "2:B:1"},
                                                              false},
                                           TSettingChangeCase{"ChangedToAnUnknownType",
                                                              &TServerMessages::ProcessChangeOptionSettings,
                                                              Setting(1, "A2", 255, 1),
                                                              {"1:A:1", "2:B:1"},
                                                              false},
                                           TSettingChangeCase{"ChangeCutShort",
                                                              &TServerMessages::ProcessChangeOptionSettings,
                                                              Setting(1, "A2", 0, 2).mid(0, 10),
                                                              {"1:A:1", "2:B:1"},
                                                              false},
                                           TSettingChangeCase{"Deleted",
                                                              &TServerMessages::ProcessDeleteOptionSettings,
                                                              {qint64(1)},
                                                              {"2:B:1"},
                                                              true},
                                           TSettingChangeCase{"DeletedUnknown",
                                                              &TServerMessages::ProcessDeleteOptionSettings,
                                                              {qint64(5)},
                                                              {"1:A:1", "2:B:1"},
                                                              true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Option type names ---

TEST_F(OptionDecodersTest, TypeNamesAreRenamedByKey) {
    // The count of 4 is followed by pairs of key and new name. The pairs are sent out of type
    // order to show that the key, not the position, picks the entry.
    Decode(&TServerMessages::ProcessOptionAliasTypeNames,
           {qint32(4), QStringLiteral("Range"), QStringLiteral("Corridor"), QStringLiteral("Express"),
            QStringLiteral("Turbo"), QStringLiteral("Classic"), QStringLiteral("Call/Put"),
            QStringLiteral("One Touch"), QStringLiteral("Touch")});
    EXPECT_EQ(OptionTypeNames, (std::array<QString, 4>{"Turbo", "Call/Put", "Touch", "Corridor"}));

    // An unknown key renames nothing; a count past the pairs renames nothing either.
    Decode(&TServerMessages::ProcessOptionAliasTypeNames,
           {qint32(1), QStringLiteral("Digital"), QStringLiteral("D")});
    Decode(&TServerMessages::ProcessOptionAliasTypeNames,
           {qint32(2), QStringLiteral("Express"), QStringLiteral("E")});
    // The message announced two pairs and held one. Express keeps its name although its own pair
    // was complete, so the length is checked before anything is renamed.
    EXPECT_EQ(OptionTypeNames[otExpress], "Turbo");
    Decode(&TServerMessages::ProcessOptionAliasTypeNames, {qint32(0)});
    // A count of 0 leaves earlier renames in place; it does not bring the original keys back.
    EXPECT_EQ(OptionTypeNames[otRange], "Corridor");
}

} // namespace
