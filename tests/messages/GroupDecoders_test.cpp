/*
 * Feeds hand-built messages about groups, managers and rights to the decoders and checks the model
 * they leave behind. Most tests fill Main through the helpers of GroupTest, pass a value list to
 * Message and then look at the groups, the managers' group lists, the account links and the
 * recorded calls and requests. Tests that loop over cases create their own form and decoder object
 * for each case, so that nothing carries over from one to the next.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

namespace {

// A 16-value group record in the layout of messages 34 and 35 (trust before equal prices).
QVariantList GroupRecord(int ID, const QString& Name) {
    // Indices 12 and 13 differ on purpose of the layout: trust is true and equal prices false, so
    // a decoder that swaps them gives a visibly wrong group.
    return {ID, Name, QString("desc"), 45000.0, QString("USD"), 2, true, 1, 2, 3, 4,
            5,  true, false,           true,    false};
}

// The 27 manager fields of message 34 (registry date before the flags).
QVariantList Manager34(int ID, const QString& Name) {
    QVariantList V{ID, Name, QString("secret"), 45000.0};
    // The 18 flags fill indices 4 to 21, with the single true one at 4 + 8 = 12. The five values
    // after them end at index 26.
    for (int I = 0; I < 18; ++I) {
        V << (I == 8); // AllowAdministration is the ninth flag
    }
    V << 45001.0 << 45002.0 << true << QString("10.0.0.1") << false;
    return V;
}

class GroupTest : public ::testing::Test, public TDecoderFixture {
protected:
    // Message 34 for manager 3 is thus about the user's own data and carries whole group records,
    // while for another ID, such as 8, it carries only group IDs.
    GroupTest() { Main.UserID = 3; }
    Structure::TGroup* AddGroup(int ID, const QString& Name) {
        auto* G = Main.OwnData.Groups()->Add(new Structure::TGroup(ID));
        G->Name = Name;
        return G;
    }
    // Links account and group in both directions, as the decoders rely on the group's client list
    // as well as on the account's own pointer and ID.
    Structure::TTrader* AddTrader(int ID, Structure::TGroup* G) {
        Structure::TTrader* T = Main.OwnData.MainFilter()->AddTrader(ID);
        T->GroupID = G->ID;
        T->Group = G;
        G->AddClientInList(ID);
        return T;
    }
};

TEST_F(GroupTest, RightsTable) {
    // Row N lists the rights granted by the value at index N of message 36; row 0 is empty because
    // index 0 is no flag. The order is not numeric: index 3 gives 203 and index 4 gives 202. Index
    // 1 alone grants four rights.
    const int Rights[19][4] = {{},    {207, 208, 209, 210},
                               {201}, {203},
                               {202}, {204},
                               {205}, {206},
                               {211}, {212},
                               {213}, {214},
                               {215}, {216},
                               {217}, {218},
                               {219}, {220},
                               {221}};
    for (int Value = 1; Value <= 18; ++Value) {
        SCOPED_TRACE(Value);
        TRecordingMainForm M;
        TServerMessages S{M};
        M.Access.Rights.set(0); // not a right of the message: stays
        QVariantList V{0};
        for (int P = 1; P <= 18; ++P) {
            V << (P == Value);
        }
        auto Mess = MakeMessage(36, V);
        S.MesRights(*Mess);
        TRights Expected;
        Expected.set(0);
        // Short rows are padded with zeros, which must be skipped here; right 0 is expected for a
        // different reason, being set before the message.
        for (int R : Rights[Value]) {
            if (R) {
                Expected.set(size_t(R));
            }
        }
        EXPECT_EQ(M.Access.Rights, Expected);
    }
}

TEST_F(GroupTest, RightsAreWithdrawnAndABadMessageLeavesThemAlone) {
    Main.Access.Rights.set(202);
    QVariantList V{0,     false, false, true,  false, false, false, false, false, false,
                   false, false, false, false, false, false, false, false, false};
    Message(36, V);
    EXPECT_TRUE(Main.Access.IsInRights(203));
    EXPECT_FALSE(Main.Access.IsInRights(202));

    const TRights Before = Main.Access.Rights;
    // Index 3 is the flag of right 203 and comes before the unreadable value at index 9. A decoder
    // that applied flags while reading would already have withdrawn 203, so the comparison proves
    // that the message is checked first.
    V[3] = false;
    V[9] = QString("maybe");
    Message(36, V);
    EXPECT_EQ(Main.Access.Rights, Before);
    Message(36, V.mid(0, 18));
    EXPECT_EQ(Main.Access.Rights, Before);
}

TEST_F(GroupTest, OwnManagerDataRebuildsTheGroupsAndRelinksTheAccounts) {
    Structure::TGroup* Old = AddGroup(5, "Old five");
    Structure::TGroup* Gone = AddGroup(6, "Six");
    Structure::TTrader* InFive = AddTrader(70, Old);
    Structure::TTrader* InSix = AddTrader(71, Gone);
    auto* Login = Main.OwnData.Brokers()->Add(new Structure::TBroker(3));
    Login->Groups = {5, 6};

    QVariantList V = Manager34(3, "Me");
    V << 0; // position 27
    V += GroupRecord(5, "Five") + GroupRecord(9, "Nine");
    // The list has 27 + 1 + 2 * 16 = 60 values. Group 5 stays under its ID but becomes a new
    // object, 6 disappears and 9 is added. Old and Gone must not be used after this call, as their
    // objects are freed.
    Message(34, V);

    const Structure::TGroups& Groups = *Main.OwnData.Groups();
    ASSERT_EQ(Groups.Count(), 2);
    EXPECT_EQ(Main.BrokerName, "Me");
    EXPECT_EQ(Main.UserPassword, "secret");
    EXPECT_EQ(Login->Groups, (std::vector<int>{5, 9}));
    // The accounts point at the new objects, never at the freed ones.
    EXPECT_EQ(InFive->Group.get(), Groups.GetByID(5));
    EXPECT_EQ(InFive->Group->Name, "Five");
    // Null alone would not tell a cleared link from one whose target was destroyed, so both are
    // checked.
    EXPECT_FALSE(InSix->Group.IsDangling());
    EXPECT_EQ(InSix->Group.get(), nullptr);
    EXPECT_EQ(Main.BrokerForChangingGroups, 3);
    EXPECT_TRUE(Main.Called("ResetGroupNameFilterCmb"));
}

TEST_F(GroupTest, OwnManagerDataWithoutGroupsEmptiesThem) {
    AddGroup(5, "Five");
    QVariantList V = Manager34(3, "Me");
    V << 0;
    // Exactly 28 values is a valid message with zero group records, so it empties the list instead
    // of being refused.
    ASSERT_EQ(V.size(), 28);
    Message(34, V);
    EXPECT_EQ(Main.OwnData.Groups()->Count(), 0);
}

TEST_F(GroupTest, OwnManagerDataThatDoesNotFitWholeGroupsChangesNothing) {
    Structure::TGroup* Five = AddGroup(5, "Five");
    auto* Login = Main.OwnData.Brokers()->Add(new Structure::TBroker(3));
    Login->Groups = {5};
    Main.BrokerName = "Before";
    QVariantList V = Manager34(3, "Me");
    V << 0;
    V += GroupRecord(5, "A") + GroupRecord(6, "B") + GroupRecord(7, "C");
    // After the 28 leading values 49 remain, which is three records of 16 and one value over. The
    // remainder makes the decoder refuse the whole message, including the three complete records.
    V << 1;
    ASSERT_EQ(V.size(), 28 + 48 + 1);
    Message(34, V);
    EXPECT_EQ(Main.OwnData.Groups()->Count(), 1);
    // Comparing the pointer shows that the group was not replaced by a new object with the same
    // ID.
    EXPECT_EQ(Main.OwnData.Groups()->GetByID(5), Five);
    EXPECT_EQ(Five->Name, "Five");
    EXPECT_EQ(Main.BrokerName, "Before");
    EXPECT_EQ(Login->Groups, std::vector<int>{5});
}

TEST_F(GroupTest, OtherManagerDataTakesEveryOtherValueAsAGroup) {
    QVariantList V = Manager34(8, "Other");
    // Group IDs stand at indices 28 and 30, each followed by a value that is not taken as a group;
    // the zero at index 27 still belongs to the leading part. Manager 8 is not in the list
    // beforehand, so the decoder has to add it.
    V << 0 << 11 << 0 << 12 << 0;
    ASSERT_EQ(V.size(), 32);
    Message(34, V);
    const Structure::TBroker* B = Main.OwnData.Brokers()->GetByID(8);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Groups, (std::vector<int>{11, 12}));
    EXPECT_EQ(B->name, "Other");
    EXPECT_TRUE(B->AllowAdministration);
    EXPECT_FALSE(B->AllowChangeSymbols);
    EXPECT_EQ(B->IP, "10.0.0.1");
    EXPECT_EQ(Main.BrokerForChangingGroups, 8);
}

TEST_F(GroupTest, NewGroupsGoToEveryAdministrator) {
    auto* Admin = Main.OwnData.Brokers()->Add(new Structure::TBroker(1));
    Admin->AllowAdministration = true;
    auto* Plain = Main.OwnData.Brokers()->Add(new Structure::TBroker(2));
    QVariantList A = GroupRecord(20, "Twenty");
    A[12] = false; // message 13: equal prices first
    A[13] = true;  // ... then trust
    // The records start at index 0, with no leading value as in messages 45 and 46.
    Message(13, A + GroupRecord(21, "Twenty-one"));
    ASSERT_EQ(Main.OwnData.Groups()->Count(), 2);
    EXPECT_TRUE(Main.OwnData.Groups()->GetByID(20)->GroupIsTrust);
    EXPECT_FALSE(Main.OwnData.Groups()->GetByID(20)->OptionEqualityPrices);
    EXPECT_EQ(Admin->Groups, (std::vector<int>{20, 21}));
    EXPECT_TRUE(Plain->Groups.empty());
}

TEST_F(GroupTest, DeletedGroupTakesItsAccountsAlong) {
    Structure::TGroup* G = AddGroup(5, "Five");
    G->DepositCurrency = "EUR";
    AddTrader(70, G);
    // IDs without a loaded account still count: the total falls by the three entries of the
    // group's list, from 10 to 7, and not by the one account in the filter.
    G->AddClientInList(71); // not loaded
    G->AddClientInList(72);
    Main.OwnData.TradersCount = 10;
    auto* Manager = Main.OwnData.Brokers()->Add(new Structure::TBroker(1));
    Manager->Groups = {4, 5};
    // Already archived with only the group's ID; once the group is deleted, its pointer must lead
    // to the archived copy.
    Structure::TTrader* Archived = Main.ArchivedTraders.AddTrader(80);
    Archived->GroupID = 5;
    Main.ShowingWindows.insert(WindowClass::TNewAccountForm);
    // The open window shows account 70, which goes away with its group, so it must be closed and
    // the user told.
    Main.TraderIDs[WindowClass::TNewAccountForm] = 70;

    Message(12, {5, 45100.0});

    EXPECT_EQ(Main.OwnData.TradersCount, 7);
    EXPECT_EQ(Main.OwnData.Groups()->Count(), 0);
    EXPECT_FALSE(Main.OwnData.MainFilter()->IsTraderInFilter(70));
    EXPECT_EQ(Manager->Groups, std::vector<int>{4});
    const Structure::TGroup* Copy = Main.ArchivedGroups.GetByID(5);
    ASSERT_NE(Copy, nullptr);
    EXPECT_TRUE(Copy->Deleted);
    EXPECT_EQ(Copy->DelDate, 45100.0);
    EXPECT_EQ(Copy->DepositCurrency, "EUR");
    EXPECT_EQ(Archived->Group.get(), Copy);
    EXPECT_TRUE(Main.Called("CloseWindow TNewAccountForm"));
    EXPECT_TRUE(Main.Called("Notice 2000: " + cSMAccountDeletedAnother));
    EXPECT_TRUE(Main.Called("CheckPaginationMode"));
}

TEST_F(GroupTest, DeletingAnUnknownGroupChangesNothing) {
    AddGroup(5, "Five");
    Main.OwnData.TradersCount = 10;
    Message(12, {6, 45100.0});
    EXPECT_EQ(Main.OwnData.Groups()->Count(), 1);
    EXPECT_EQ(Main.OwnData.TradersCount, 10);
    // Comparing the full list of calls shows that the refresh still happens, but no notice, window
    // closing or page check.
    EXPECT_EQ(Main.Calls, (QStringList{"RefreshOnMessage 12"}));
}

TEST_F(GroupTest, GroupListAsksOnceForANewGroup) {
    Message(46, {0, 5, QString("Five"), QString("d"), 45000.0});
    Message(46, {0, 5, QString("Five!"), QString("d"), 45000.0});
    // The second message finds group 5 and only updates its name, so request 1077 is sent a single
    // time.
    EXPECT_EQ(Main.Requests.Codes(), QList<int>{1077});
    EXPECT_EQ(Main.OwnData.Groups()->GetByID(5)->Name, "Five!");
}

TEST_F(GroupTest, ChangeGroupsComparesTheGroupsAsSets) {
    struct TCase {
        std::vector<int> Window;
        bool Same;
    };
    // The manager has {6, 9, 4}. The first case differs only in order, the second is a subset, and
    // the third has the same size but 7 in place of 9, so comparing order, size or inclusion alone
    // would fail.
    for (const TCase& C : {TCase{{9, 4, 6}, true}, TCase{{4, 6}, false}, TCase{{4, 6, 7}, false}}) {
        TRecordingMainForm M;
        TServerMessages S{M};
        M.OwnData.Brokers()->Add(new Structure::TBroker(8))->Groups = {6, 9, 4};
        M.BrokerParams = std::make_unique<Unit_QueryTypes::TBrokerParams>();
        M.BrokerParams->BrokerID = 8;
        M.OpenWindows.insert(WindowClass::TNewBrokerForm);
        M.BrokerGroups = C.Window;
        S.ChangeGroups();
        if (C.Same) {
            EXPECT_EQ(M.Calls, (QStringList{"Notice 1000: " + cSMSSuccess, "CloseOwnForm TNewBrokerForm"}));
            EXPECT_TRUE(M.Requests.Codes().isEmpty());
        } else {
            // The groups go as the next step of the window's own request.
            EXPECT_EQ(M.Calls, QStringList{"FollowUp 1089"});
            EXPECT_EQ(M.Requests.Codes(), QList<int>{1089});
        }
    }
}

TEST_F(GroupTest, ManagerListIsReplacedWhole) {
    Main.OwnData.Brokers()->Add(new Structure::TBroker(1))->Groups = {5};
    QVariantList B{2, QString("Two"), QString("pw")};
    for (int I = 0; I < 17; ++I) {
        B << (I == 0);
    }
    B << 45000.0 << false << 45001.0 << 45002.0 << true << QString("ip") << true;
    // A whole record has 3 + 17 + 7 = 27 values. The second one stops after its flags, at 20, and
    // is dropped, while the whole one before it still replaces manager 1.
    Message(45, QVariantList{0} + B + B.mid(0, 20));
    const Structure::TBrokers& Brokers = *Main.OwnData.Brokers();
    ASSERT_EQ(Brokers.Count(), 1);
    EXPECT_EQ(Brokers.At(0)->ID(), 2);
    EXPECT_TRUE(Brokers.At(0)->AllowObserverGroup);
    EXPECT_EQ(Brokers.At(0)->RegistryDate, 45000.0);
    EXPECT_TRUE(Brokers.At(0)->AllowAddQuote);
}

} // namespace
