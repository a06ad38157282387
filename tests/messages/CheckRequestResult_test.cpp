/*
 * Pins down how CheckRequestResult reacts to a result code: the bool it returns and the notices,
 * unlocks and other window calls it makes, which the fixture records in Main.Calls. A table covers
 * the plain reaction to most codes with no window open. The later tests change the fixture state
 * or the second argument, the request number, and show how the reaction to the same code shifts.
 * Order matters wherever the whole list is compared, since some codes unlock before the notice and
 * others after it.
 */
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

namespace {

struct TVerdictCase {
    TRequestResult Result;
    // The value CheckRequestResult must return for this code.
    bool Continues;
    QStringList Calls; // exactly, in order, with no window open
};

// Joins the GoogleTest base with the decoder fixture, which provides Main and Messages to each
// test.
class CheckRequestResultTest : public ::testing::Test, public TDecoderFixture {};

// Builds the text that a recorded notice must have: N(1000, "X", true) gives "Notice 1000 modal:
// X", and without the last argument "Notice 1000: X". The last two values are filled in by one arg
// call, so a percent marker inside Text would not be replaced in turn.
QString N(int Ms, const QString& Text, bool Modal = false) {
    return QStringLiteral("Notice %1%2: %3").arg(Ms).arg(Modal ? " modal" : "", Text);
}

TEST_F(CheckRequestResultTest, VerdictTableWithNoWindowOpen) {
    // Both transfer errors show a common first part, then a full stop, a carriage return and the
    // particular reason, so the notice must match this joined text exactly.
    const QString TransferStep = cSMTTransferError + ".\r" + cSMTErrorGroupStep;
    const QString TransferCurrency = cSMTTransferError + ".\r" + cSMTGroupDepositCurrency;
    const QStringList OptionControls{"Enable DeleteOptionSettingsMI", "Enable ModifyOptionSettingsAct"};
    const QStringList SymbolActions{"Enable ADeleteSymbol", "Enable AEditSymbol", "Enable AChangeSymbol"};
    // For rrOperationForbidden these nine forms are unlocked one by one and UnlockAll is not
    // called. The rrTradeForbidden row unlocks seven of them, without the deposit and broker
    // forms, and starts with TNewOrderForm, so it cannot share this list.
    const QStringList ForbiddenUnlocks{
        "Unlock TChangePendingOrderForm", "Unlock TNewOrderForm",  "Unlock TClosePositionFrm",
        "Unlock TDeleteOrderMessageForm", "Unlock TBuyOptionFrm",  "Unlock TNewChangePositionForm",
        "Unlock TDepositOperationsForm",  "Unlock TNewBrokerForm", "Unlock TEditHedgeSymbolForm"};
    // Each row reads as code, return value, calls. For example, rrMarketIsClosed returns true,
    // unlocks everything and then shows a modal notice with 1000, while rrErrorOnServer returns
    // false and shows its notice before unlocking. An empty list means that the code must cause no
    // recorded call at all, as with rrWrongPassword.
    const std::vector<TVerdictCase> Cases = {
        {rrSuccess, true, {}},
        {rrWrongPassword, true, {}},
        {rrAlreadyAuthorized, true, {}},
        {rrFakePositionsRecoveringIsForbidden,
         true,
         {"UnlockAll", N(1000, cSMTFakePositionsRecoveringIsForbidden)}},
        {rrErrorOnServer, false, {N(3000, cMOFOrderNotExecuted), "UnlockAll"}},
        {rrMessageWrong, false, {"UnlockAll"}},
        {rrQuoteIsChanged, true, {"UnlockAll", N(1000, cSMSQuoteIsChanged)}},
        {rrMarketIsClosed, true, {"UnlockAll", N(1000, cSMSMarketIsClosed, true)}},
        {rrMarginLevel, true, {"UnlockAll", N(1000, cOS_ErrorDeposit)}},
        {rrErrorDeposit, true, {"UnlockAll", N(1000, cOS_ErrorDeposit)}},
        {rrOperationForbidden, false, QStringList{N(2000, cSMTOperationForbidden)} + ForbiddenUnlocks},
        {rrStopLevelError, true, {"UnlockAll", N(3000, cTFWErrorStolLevel)}},
        {rrTradeForbidden,
         false,
         {N(5000, cSMTOperationForbidden), "Unlock TNewOrderForm", "Unlock TChangePendingOrderForm",
          "Unlock TClosePositionFrm", "Unlock TDeleteOrderMessageForm", "Unlock TBuyOptionFrm",
          "Unlock TNewChangePositionForm", "Unlock TEditHedgeSymbolForm"}},
        {rrNotEnaughRigths, false, {N(3000, cSMTOperationForbidden), "UnlockAll"}},
        {rrTooManyOrders, true, {N(1000, cWCTPendingOrderForm), "UnlockAll"}},
        {rrIpForbidden, false, {"UnlockAll", "OnAuthorizationFailed 8", "DisconnectServer"}},
        {rrQueryProcessing, true, {"UnlockAll", N(5000, cSMTQueryProcessing)}},
        {rrSymbolIsUsed, false, QStringList{N(5000, cMFSymbolIsUsed)} + SymbolActions},
        {rrSymbolGroupIsUsed,
         false,
         {N(5000, cMFSymbolGroupIsUsed), "Enable DeleteSymbolGroupMI", "Enable AModifySymbolGroup"}},
        {rrInvalidVolume, true, {"UnlockAll", N(3000, cSMSInvalidVolume)}},
        {rrOptionSettingsAlreadyExists, false,
         QStringList{N(5000, cMFOptionSettingsAlreadyExists), "UnlockAll"} + OptionControls},
        {rrOptionSettingsNotExists, false,
         QStringList{N(5000, cMFOptionSettingsNotExists), "UnlockAll"} + OptionControls},
        {rrOptionSettingsIsUsed, false,
         QStringList{N(5000, cMFOptionSettingsIsUsed), "UnlockAll"} + OptionControls},
        {rrOptionParameterAlreadyExists, false,
         QStringList{N(5000, cMFOptionParameterAlreadyExists), "UnlockAll"} + OptionControls},
        {rrSymbolAlreadyExists, true, {"UnlockAll", N(3000, cMFSymbolAlreadyExists)}},
        {rrErrorGroupStep, false, {N(3000, TransferStep), "UnlockAll"}},
        {rrGroupDepositCurrency, false, {N(3000, TransferCurrency), "UnlockAll"}},
        {rrOptionStopTimeError, true, {"UnlockAll", N(3000, cMFOptionStopTimeError)}},
        {rrSymbolGroupAlreadyExists, false, {N(5000, cMFSymbolGroupAlreadyExists), "UnlockAll"}},
        {rrErrorMaxCountAccountExceeded, false, {"UnlockAll", N(3000, cSMSMaxCountAccountExceeded)}},
        {rrErrorMaxCountGroupsExceeded, false, {"UnlockAll", N(3000, cSMSMaxCountGroupsExceeded)}},
        {rrErrorMaxCountManagersExceeded, false, {"UnlockAll", N(3000, cSMSMaxCountManagersExceeded)}},
        {rrErrorGroupExists, false, {"UnlockAll", N(3000, cSMSGroupExists)}},
        {rrErrorLogFileNotFound, false, {"UnlockAll", N(3000, cSMSLogFileNotFound)}},
        {rrErrorHighPositionStep, false, {"UnlockAll", N(3000, cSMSHighPositionStep)}},
        {rrArchiveIsNotFound, true, {}},
        {rrInvalidPrice, true, {}},
        {rrErrorUserWasBanned, true, {}},
        {TRequestResult(200), true, {}}, // beyond the named values
    };
    for (const TVerdictCase& Case : Cases) {
        Main.Calls.clear();
        // Set again on each pass because rrIpForbidden switches it off, and the rows after it must
        // not start from that state.
        Main.Reconnect = true;
        // The request number is the same for all rows, so differences come from the code alone.
        // The code is printed on failure to tell which row broke, and the loop goes on to the
        // remaining rows.
        EXPECT_EQ(Messages.CheckRequestResult(Case.Result, 1066), Case.Continues) << int(Case.Result);
        EXPECT_EQ(Main.Calls, Case.Calls) << int(Case.Result);
    }
}

TEST_F(CheckRequestResultTest, IpForbiddenStopsReconnecting) {
    Main.Reconnect = true;
    EXPECT_FALSE(Messages.CheckRequestResult(rrIpForbidden, 2001));
    EXPECT_FALSE(Main.Reconnect);
    EXPECT_TRUE(Main.Called("DisconnectServer"));
}

// With Reconnect on, the lost connection is handled silently: unlock and disconnect. With
// Reconnect off and no server present, the user gets a notice and DisconnectServer is not called.
// Both cases return true.
TEST_F(CheckRequestResultTest, NoConnectionTellsOnlyWhenNotReconnecting) {
    Main.Reconnect = true;
    EXPECT_TRUE(Messages.CheckRequestResult(rrNoConnection, 2025));
    EXPECT_EQ(Main.Calls, QStringList({"UnlockAll", "DisconnectServer"}));

    Main.Calls.clear();
    Main.Reconnect = false;
    Main.HasServer = false;
    EXPECT_TRUE(Messages.CheckRequestResult(rrNoConnection, 2025));
    EXPECT_EQ(Main.Calls, QStringList({"UnlockAll", N(1000, cSMSNoConnections)}));
}

// A window that waits for its own request gets its own unlock call and a more specific notice, on
// top of the general UnlockAll. Requests 2009 and 2027 are paired here with the delete-order and
// change-position windows.
TEST_F(CheckRequestResultTest, WindowsWaitingForTheirOwnRequest) {
    // The delete-order window waits when its button reads "Execution" in any letter case.
    Main.ShowingWindows.insert(WindowClass::TDeleteOrderMessageForm);
    // Upper case on purpose, to prove that the comparison ignores letter case.
    Main.ButtonTexts[WindowClass::TDeleteOrderMessageForm] = cMOFExecution.toUpper();
    Main.Reconnect = true;
    Messages.CheckRequestResult(rrNoConnection, 2009);
    // The notice appears even though Reconnect is on, unlike in the test above, because a window
    // is waiting for the answer.
    EXPECT_EQ(Main.Calls, QStringList({"UnlockAll", "UnLockForm TDeleteOrderMessageForm",
                                       N(5000, cMCPNoConnectToServer), "DisconnectServer"}));

    Main.Calls.clear();
    Messages.CheckRequestResult(rrNotEnaughRigths, 2009);
    EXPECT_EQ(Main.Calls,
              QStringList({N(3000, cMOFNotRightTrade), "UnLockForm TDeleteOrderMessageForm", "UnlockAll"}));

    Main.Calls.clear();
    // Replaces the whole set, so the delete-order window no longer shows and cannot add its
    // unlock. The change-position window is released through its own button call, not through
    // UnLockForm.
    Main.ShowingWindows = {WindowClass::TNewChangePositionForm};
    Main.ButtonTexts[WindowClass::TNewChangePositionForm] = cMOFExecution;
    Messages.CheckRequestResult(rrNotEnaughRigths, 2027);
    EXPECT_EQ(Main.Calls,
              QStringList({N(3000, cMOFNotRightTrade), "ChangePositionMainBtnChangeActive", "UnlockAll"}));

    // A showing window whose button reads otherwise does not wait.
    Main.Calls.clear();
    Main.ButtonTexts[WindowClass::TNewChangePositionForm] = "Change";
    Messages.CheckRequestResult(rrNotEnaughRigths, 2027);
    // The result is the same as the table row for rrNotEnaughRigths: the general text and no call
    // for the window.
    EXPECT_EQ(Main.Calls, QStringList({N(3000, cSMTOperationForbidden), "UnlockAll"}));
}

// The same code as in the table gives another reaction in this state: a 3000 notice with a
// different text, unlocks for just the three open windows, and the broker delete menu item enabled
// again for request 1085.
TEST_F(CheckRequestResultTest, OperationForbiddenWithOpenWindows) {
    Main.OpenWindows = {WindowClass::TNewAccountForm, WindowClass::TClosePositionFrm,
                        WindowClass::TChangePasswordForm};
    Main.ChangePendingOrderTraderID = 5;
    EXPECT_FALSE(Messages.CheckRequestResult(rrOperationForbidden, 1085));
    EXPECT_EQ(Main.Calls, QStringList({N(3000, cMCPOperationHasFailed), "Unlock TNewAccountForm",
                                       "Unlock TClosePositionFrm", "Unlock TChangePasswordForm",
                                       "Enable DeletebrokerBrokersMenuItem"}));
}

// For request 1070 the open symbol window has its name field disabled only while it is editing a
// symbol. Request 1040 instead enables the three symbol actions again.
TEST_F(CheckRequestResultTest, ServerErrorOnSymbolRequests) {
    Main.OpenWindows = {WindowClass::TAddSymbol};
    Main.AddSymbolEditing = true;
    Messages.CheckRequestResult(rrErrorOnServer, 1070);
    EXPECT_TRUE(Main.Called("DisableAddSymbolNameEdit"));

    Main.Calls.clear();
    Main.AddSymbolEditing = false;
    Messages.CheckRequestResult(rrErrorOnServer, 1070);
    EXPECT_FALSE(Main.Called("DisableAddSymbolNameEdit"));

    Main.Calls.clear();
    Messages.CheckRequestResult(rrErrorOnServer, 1040);
    // Only the Enable calls are compared, so the notice and the general unlock do not affect this
    // check.
    EXPECT_EQ(Main.CallsOf("Enable"),
              QStringList({"Enable ADeleteSymbol", "Enable AEditSymbol", "Enable AChangeSymbol"}));
}

// Captions are variables that can change while the program runs, so the text must be read when the
// notice is shown and not copied earlier.
TEST_F(CheckRequestResultTest, NoticesFollowTheLanguage) {
    const QString Saved = cSMSQuoteIsChanged;
    cSMSQuoteIsChanged = "Preis geändert";
    Messages.CheckRequestResult(rrQuoteIsChanged, 1066);
    // The caption is shared with the other tests, so it is put back before the check.
    cSMSQuoteIsChanged = Saved;
    EXPECT_TRUE(Main.Called(N(1000, "Preis geändert")));
}

} // namespace
