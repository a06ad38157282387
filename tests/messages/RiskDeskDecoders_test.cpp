/*
 * Checks the decoders for risk-desk figures, prototype servers and the results of group
 * operations. Most tests pass a hand-made value list to one decoder and then compare the stored
 * data and the exact sequence of calls recorded by the main form. Group operations depend on more
 * than the message: the active tab, the open and locked windows and the paging mode decide which
 * calls follow. Messages with wrong counts or unreadable records are included to show that
 * existing data survives them.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"

#include <gtest/gtest.h>

namespace {

class RiskDeskDecodersTest : public ::testing::Test, public TDecoderFixture {
protected:
    // The message code and the operation type have to agree: 154 goes with deletion and 152 with
    // the other type used here. The decoder receives the type separately.
    void Operation(TGroupOperationType Type, const QVariantList& Values) {
        auto Mess = MakeMessage(Type == gotDeleteAccounts ? 154 : 152, Values);
        Messages.ProcessingMessGroupOperation(*Mess, Type);
    }
};

// --- Risk-desk figures ---

QVariantList Account(int ID) {
    // Ten values make one record. The tests rely on 100 - 40 = 60 for InOut(), on the 1 near the
    // end as LossesCount and on the closing 40 as Profit.
    return {qint32(ID), 100.0, 40.0, 2.5, qint32(3), 70.0, qint32(2), 30.0, qint32(1), 40.0};
}

TEST_F(RiskDeskDecodersTest, TwentyFiveAccountValuesGiveTwoRecords) {
    // Five old entries, so that the check for two proves the list is replaced and not added to.
    Data().RiskDeskAccounts.resize(5);
    // 10 + 10 + 5 values: the third record is only half there and must not become an entry.
    Decode(&TServerMessages::ProcessRiskDeskAccounts, Account(1) + Account(2) + Account(3).mid(0, 5));
    ASSERT_EQ(Data().RiskDeskAccounts.size(), 2u);
    const auto& Second = Data().RiskDeskAccounts[1];
    EXPECT_EQ(Second.AccountID, 2);
    EXPECT_DOUBLE_EQ(Second.InOut(), 60);
    EXPECT_EQ(Second.LossesCount, 1);
    EXPECT_DOUBLE_EQ(Second.Profit, 40);

    // Records that cannot be read are skipped; when none can, the figures stay.
    QVariantList Bad = Account(4);
    Bad[4] = QStringLiteral("three");
    Decode(&TServerMessages::ProcessRiskDeskAccounts, Bad);
    EXPECT_EQ(Data().RiskDeskAccounts.size(), 2u);
    // The bad record is ten values long like a good one, so account 5 is still found at its proper
    // place behind it.
    Decode(&TServerMessages::ProcessRiskDeskAccounts, Bad + Account(5));
    ASSERT_EQ(Data().RiskDeskAccounts.size(), 1u);
    EXPECT_EQ(Data().RiskDeskAccounts[0].AccountID, 5);
}

TEST_F(RiskDeskDecodersTest, SymbolFiguresAreReadInTheirOrder) {
    // The numbers checked below mostly occur once in the list, so a decoder that is off by one
    // position gives a wrong trader count, win sum or group ID.
    Decode(&TServerMessages::ProcessRiskDeskSymbols,
           {qint32(2), QStringLiteral("EURUSD"), qint32(60), qint32(4), 10.5, qint32(6), 7.5, qint32(3), 2.5,
            qint32(3), 5.0, qint32(9)});
    ASSERT_EQ(Data().RiskDeskSymbols.size(), 1u);
    const auto& S = Data().RiskDeskSymbols[0];
    EXPECT_EQ(S.OptionType, otOneTouch);
    EXPECT_EQ(S.SymbolName, "EURUSD");
    EXPECT_EQ(S.TradersCount, 4);
    EXPECT_DOUBLE_EQ(S.Wins, 7.5);
    EXPECT_EQ(S.GroupID, 9);
}

// --- Prototype servers ---

TEST_F(RiskDeskDecodersTest, PrototypeServersAreListedAndAnAddedOneGetsItsID) {
    // An empty message has no count to read and leads to no call at all, not even a notice.
    Decode(&TServerMessages::ProcessPrototypeServers, {});
    EXPECT_TRUE(Main.Calls.isEmpty());
    Decode(&TServerMessages::ProcessPrototypeServers,
           {qint32(2), qint32(1), QStringLiteral("A"), QStringLiteral("a:1"), qint32(2), QStringLiteral("B"),
            QStringLiteral("b:2")});
    // The leading 2 is the number of servers, and each server takes three values: ID, name and
    // address.
    ASSERT_EQ(Data().PrototypeServers.size(), 2u);
    EXPECT_EQ(Data().PrototypeServers[1].ServerAddress, "b:2");
    EXPECT_EQ(Main.Calls, (QStringList{"Enable PrototypeServersGrid", "RefreshGrid sPrototypeServers"}));

    // The count does not fit: the user is told, the list stays.
    Main.Calls.clear();
    // Two servers are announced, which needs six values, but only two follow.
    Decode(&TServerMessages::ProcessPrototypeServers, {qint32(2), qint32(1), QStringLiteral("A")});
    EXPECT_EQ(Main.Calls, QStringList{"Notice 3000: " + cSMTServerError});
    EXPECT_EQ(Data().PrototypeServers.size(), 2u);

    // The new ID goes to the entry the add was sent for, once.
    Data().PrototypeServers.push_back({0, "C", "c:3"});
    Main.AddedPrototypeServerIndex = 2;
    Decode(&TServerMessages::ProcessAddPtototypeServer, {qint32(77)});
    EXPECT_EQ(Data().PrototypeServers[2].ID, 77);
    EXPECT_EQ(Data().PrototypeServers[1].ID, 2);
    // The index is reset to -1 after use, so the answer with 78 finds no entry waiting for it.
    EXPECT_EQ(Main.AddedPrototypeServerIndex, -1);
    Decode(&TServerMessages::ProcessAddPtototypeServer, {qint32(78)});
    Main.AddedPrototypeServerIndex = 9; // the list was reloaded meanwhile
    Decode(&TServerMessages::ProcessAddPtototypeServer, {qint32(79)});
    // Covers both late answers: 78 came with no entry waiting, and 79 with index 9, which lies
    // outside the three entries.
    EXPECT_EQ(Data().PrototypeServers[2].ID, 77);
}

// --- Group operations ---

TEST_F(RiskDeskDecodersTest, MoveWithoutFailuresOnlyTellsSo) {
    Main.ActiveTab = sTrade;
    // The leading 4 counts the values that follow, here two pairs of account and result. A result
    // of 1 means success, so nothing is left to list and a notice is enough.
    Operation(gotMoveAccountsToGroup, {qint32(4), qint32(7), qint32(1), qint32(8), qint32(1)});
    EXPECT_EQ(Main.Calls, (QStringList{"UncheckGridHeaderCheckBox sTrade", "RefreshGrid sTrade",
                                       "Notice 3000: " + cMFAccountsHaveSuccessTransfer}));
}

TEST_F(RiskDeskDecodersTest, FailuresAreListedInTheResultWindow) {
    Main.ActiveTab = sSymbols;
    // Six values give three pairs: account 8 succeeds, while 7 fails with code 2 and 9 with code
    // 6. The result window therefore gets 1 and 2 as its counts, and the text names only the
    // failed accounts.
    Operation(gotMoveAccountsToGroup,
              {qint32(6), qint32(7), qint32(2), qint32(8), qint32(1), qint32(9), qint32(6)});
    const QString Text = cMFOperationResult + "\r" + cMFAccountsSuccessfullyTransferred + ": 1\r" +
                         cMFFailedTransfer + ": 2\r7  " + GroupOperationErrorText(2) + "\r\r9  " +
                         GroupOperationErrorText(6);
    EXPECT_EQ(Main.Calls, QStringList{"ResultOperationForm 1 2: " + Text});
}

// Windows that belong to an account are closed before that account is deleted, so none of them is
// left showing a trader that no longer exists. The deposit window check, the paging check and the
// refresh come once at the end, not once for each account.
TEST_F(RiskDeskDecodersTest, DeletionRemovesTheAccountsInOneBatch) {
    Data().MainFilter()->AddTrader(7);
    Data().MainFilter()->AddTrader(8);
    Data().MainFilter()->AddTrader(9);
    Data().TradersCount = 3;
    Main.OpenWindows = {WindowClass::TNewOrderForm, WindowClass::TDepositOperationsForm};
    Main.TraderIDs[WindowClass::TNewOrderForm] = 8;
    // The change position window of account 8 goes with it, and only then.
    Main.TraderIDs[WindowClass::TNewChangePositionForm] = 8;
    // So does the close window of account 8 (and not with account 7).
    Main.TraderIDs[WindowClass::TClosePositionFrm] = 8;
    // The delete window is not locked: the accounts go, no result is shown.
    Operation(gotDeleteAccounts, {qint32(4), qint32(7), qint32(1), qint32(8), qint32(1)});
    // Trader 9 is not in the message and stays. The separate total falls with the list: 3 - 2 = 1.
    EXPECT_EQ(Data().MainFilter()->Count(), 1);
    EXPECT_EQ(Data().TradersCount, 1);
    EXPECT_EQ(
        Main.Calls,
        (QStringList{"UncheckGridHeaderCheckBox sRegistration", "RefreshGrid sRegistration", "DeleteTrader 7",
                     "CloseForm TNewOrderForm", "Notice 4000: " + cSMAccountDeletedAnother,
                     "CloseForm TNewChangePositionForm", "CloseForm TClosePositionFrm", "DeleteTrader 8",
                     "DepositOperationsCheckTrader", "CheckPaginationMode", "RefreshOnMessage 33"}));
}

// With server paging the client cannot fill the gap by itself, so the page is requested again for
// the four grids. The delete window is locked, meaning it waits for this answer, and so it is
// unlocked and closed before the result is shown.
TEST_F(RiskDeskDecodersTest, DeletionUnlocksAndClosesTheWaitingWindowUnderServerPaging) {
    Main.LocalPagination = false;
    Main.OpenWindows = {WindowClass::TDeleteAccountMessageForm};
    Main.Locked = {WindowClass::TDeleteAccountMessageForm};
    Data().MainFilter()->AddTrader(7);
    Operation(gotDeleteAccounts, {qint32(4), qint32(7), qint32(1), qint32(8), qint32(5)});
    // Only the end of the sequence matters here, so the comparison starts at the paging check and
    // leaves out the calls for the deleted account.
    EXPECT_EQ(Main.Calls.mid(Main.Calls.indexOf("CheckPaginationMode")),
              (QStringList{"CheckPaginationMode", "BeginPage sRegistration,sTrade,sOnline,sCoverage",
                           "Unlock TDeleteAccountMessageForm", "CloseWindow TDeleteAccountMessageForm",
                           "HidePreloader",
                           "ResultOperationForm 1 1: " + cMFOperationResult + "\r" +
                               cMFAccountsSuccessfullyDeleted + ": 1\r" + cMFFailedDeleteAccounts +
                               ": 1\r8  " + GroupOperationErrorText(5)}));
}

// The count says four values but three follow. Account 7 has a complete, successful pair and is
// still kept: the message is refused as a whole and not worked through up to the gap.
TEST_F(RiskDeskDecodersTest, GroupOperationWithACountPastTheEndDoesNothing) {
    Data().MainFilter()->AddTrader(7);
    Operation(gotDeleteAccounts, {qint32(4), qint32(7), qint32(1)});
    EXPECT_TRUE(Main.Calls.isEmpty());
    EXPECT_EQ(Data().MainFilter()->Count(), 1);
}

} // namespace
