/*
 * Checks the path of a message from its code to a decoder and then to the open windows, along with
 * the checks and window changes that run around the decoding. The recording form notes calls as
 * text in Calls, and the tests look for entries there or compare the whole list where the order
 * counts. Much depends on a few fields of that form, set before a message is sent:
 * IsGetAllDataForManager marks the initial load, LocalPagination chooses between local and server
 * pages, and the window sets and account IDs say which windows a message concerns.
 */
#include "messages/Decoders_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

namespace {

// Builds the text the form records for a notice: N(2000, "X") gives "Notice 2000: X", and a modal
// one reads "Notice 2000 modal: X". The last two values go in by one arg call, so a percent sign
// with a digit inside Text is left as it is.
QString N(int Ms, const QString& Text, bool Modal = false) {
    return QStringLiteral("Notice %1%2: %3").arg(Ms).arg(Modal ? " modal" : "", Text);
}

class MessageDispatcherTest : public ::testing::Test, public TDispatcherFixture {};

// Walks the decoder table itself, so a code added there is tested without a change here. For each
// code exactly one decoder must run, the one named with it, and the refresh must be the last call.
TEST_F(MessageDispatcherTest, EveryTableCodeReachesItsDecoderThenTheRefresh) {
    Main.IsGetAllDataForManager = true; // message 11 is read only then
    int Count = 0;
    const TMessageDecoderEntry* Table = MessageDecoderTable(Count);
    std::vector<std::pair<int, QString>> Codes;
    for (int I = 0; I < Count; ++I) {
        Codes.emplace_back(Table[I].Code, QString::fromLatin1(Table[I].Name));
    }
    // These two codes share one decoder and are listed by hand after those of the table.
    Codes.emplace_back(152, "ProcessingMessGroupOperation");
    Codes.emplace_back(154, "ProcessingMessGroupOperation");
    for (const auto& [Code, Name] : Codes) {
        Main.Calls.clear();
        Message(Code);
        const qsizetype Decoded = Main.Calls.indexOf("Decode " + Name);
        EXPECT_GE(Decoded, 0) << Code;
        EXPECT_EQ(Main.CallsOf("Decode").size(), 1) << Code;
        EXPECT_EQ(Main.Calls.last(), "RefreshOnMessage " + QString::number(Code)) << Code;
        EXPECT_LT(Decoded, Main.Calls.size() - 1) << Code;
    }
}

TEST_F(MessageDispatcherTest, UnknownCodeIsOnlyRefreshed) {
    Main.Windows.push_back(std::make_unique<TRecordingWindow>(Main.Calls, "Orders"));
    // The main form is told before the windows, and no decoder runs.
    Message(999, {qint32(1)});
    EXPECT_EQ(Main.Calls, QStringList({"RefreshOnMessage 999", "Orders RefreshOnMessage 999"}));
}

TEST_F(MessageDispatcherTest, ServerTimeOnlyDuringTheInitialLoad) {
    Message(11, {1.5});
    EXPECT_TRUE(Main.CallsOf("Decode").isEmpty());
}

TEST_F(MessageDispatcherTest, OneFailingWindowDoesNotKeepTheOthersUninformed) {
    TLogCapture Log;
    // The third argument makes this window fail after it has recorded its call; window B behind it
    // must still be told, and the failure goes to the log.
    Main.Windows.push_back(std::make_unique<TRecordingWindow>(Main.Calls, "A", true));
    Main.Windows.push_back(std::make_unique<TRecordingWindow>(Main.Calls, "B"));
    Message(999);
    EXPECT_EQ(Main.Calls,
              QStringList({"RefreshOnMessage 999", "A RefreshOnMessage 999", "B RefreshOnMessage 999"}));
    EXPECT_TRUE(Log.Lines.contains("Error: Error while RefreshFormsOnMessage: window failed"));
}

namespace {
// A window whose refresh closes (frees) the window after it, as a window may close a dependent one.
class TClosingWindow : public IServerMessageWindow {
public:
    explicit TClosingWindow(TRecordingMainForm& Main) : FMain(Main) {}
    // Windows owns its entries, so pop_back destroys the last window while the dispatcher is still
    // going through them. The dispatcher therefore can't rely on pointers or a count taken before
    // the first refresh.
    void RefreshOnMessage(int) override { FMain.Windows.pop_back(); }

private:
    TRecordingMainForm& FMain;
};
} // namespace

TEST_F(MessageDispatcherTest, AWindowFreedByAnotherOnesRefreshIsNotTold) {
    // The closing window must come first: pop_back takes the last entry, which has to be the
    // dependent one.
    Main.Windows.push_back(std::make_unique<TClosingWindow>(Main));
    Main.Windows.push_back(std::make_unique<TRecordingWindow>(Main.Calls, "Dependent"));
    Message(999);
    EXPECT_EQ(Main.Calls, QStringList({"RefreshOnMessage 999"}));
}

// --- End of the initial load ---

TEST_F(MessageDispatcherTest, InitialLoadEndsWithTheFirstExpectedMessage) {
    // A row gives the mode, the message code and whether that message ends the load. With local
    // pages 24 ends it. With server pages 8 ends it when neither options nor coverage is in use;
    // otherwise 8 is not enough and it takes 50 or 144, or 119 with options but no coverage.
    struct TCase {
        bool Local;
        bool Options;
        bool Coverage;
        int Code;
        bool Ends;
    };
    const TCase Cases[] = {
        {true, false, false, 24, true},  {true, false, false, 8, false},   {true, true, false, 119, false},
        {true, false, false, 50, false}, {false, false, false, 24, false}, {false, false, false, 8, true},
        {false, true, false, 8, false},  {false, true, false, 119, true},  {false, true, false, 50, true},
        {false, true, false, 144, true}, {false, false, true, 8, false},   {false, true, true, 119, false},
        {false, false, true, 50, true},  {false, false, true, 144, true},
    };
    for (const TCase& Case : Cases) {
        Main.Calls.clear();
        Main.Requests.Pushed.clear();
        // Set again for each row, because a row that ends the load clears it.
        Main.IsGetAllDataForManager = true;
        Main.LocalPagination = Case.Local;
        Main.UseOptions = Case.Options;
        Main.Access.Rights.set(206, Case.Coverage);
        Message(Case.Code);
        const std::string Label = QStringLiteral("local %1 options %2 coverage %3 code %4")
                                      .arg(Case.Local)
                                      .arg(Case.Options)
                                      .arg(Case.Coverage)
                                      .arg(Case.Code)
                                      .toStdString();
        EXPECT_EQ(Main.IsGetAllDataForManager, !Case.Ends) << Label;
        EXPECT_EQ(Main.Called("SubscribeToAllSymbols"), Case.Ends) << Label;
        // Ending the load sends exactly one request, 2029, and otherwise nothing goes out. ASSERT
        // stops the test before Pushed[0] could be read from an empty list.
        ASSERT_EQ(Main.Requests.Codes(), Case.Ends ? QList<int>{2029} : QList<int>{}) << Label;
        if (Case.Ends) {
            TBaseMessage* Sent = Main.Requests.Pushed[0]->Request();
            Sent->AddParametersInList();
            EXPECT_EQ(Sent->ListParameters.value(0).Value, QVariant(true)) << Label; // NotSendQuotes
            EXPECT_EQ(Main.Requests.Pushed[0]->Priority, mptHigh);
        }
        // Only the first such message ends it.
        Main.Calls.clear();
        Message(Case.Code);
        EXPECT_FALSE(Main.Called("SubscribeToAllSymbols")) << Label;
        EXPECT_LE(Main.Requests.Pushed.size(), 1u) << Label;
    }
}

TEST_F(MessageDispatcherTest, AccountIDsStartTheFirstServerPage) {
    Main.LocalPagination = false;
    Main.IsGetAllDataForManager = true;
    // With options in use message 8 doesn't end the load, so what it sends for the page is seen on
    // its own.
    Main.UseOptions = true;
    Message(8);
    EXPECT_EQ(Main.CallsOf("UpdateStatusBarServerTime").size(), 1);
    EXPECT_TRUE(Main.Called("SendMessage"));

    Main.Calls.clear();
    Main.IsGetAllDataForManager = false;
    Message(8);
    EXPECT_FALSE(Main.Called("SendMessage"));
}

// --- Account data (message 44) ---

TEST_F(MessageDispatcherTest, AccountDataDuringTheLocalInitialLoad) {
    Main.IsGetAllDataForManager = true;
    Main.LocalPagination = true;
    Main.TradersIDs = {5, 6};
    AddTrader(5);
    // Of the awaited accounts 5 and 6 only 5 is held, so the loader stays on and the content isn't
    // unlocked.
    Message(44);
    EXPECT_TRUE(Main.Called("SignLoaderStartStop 1"));
    EXPECT_TRUE(Main.Called("HidePreloader"));
    EXPECT_FALSE(Main.Called("LockMainContent 0"));

    Main.Calls.clear();
    AddTrader(6);
    // Now both are held: the load is complete, controls are enabled and the content is unlocked.
    // TradersIDs keeps its entries.
    Message(44);
    EXPECT_EQ(Main.TradersIDs, std::vector<int>({5, 6}));
    EXPECT_EQ(Main.CallsOf("Enable").size(), 6);
    EXPECT_TRUE(Main.Called("SignLoaderStartStop 0"));
    EXPECT_TRUE(Main.Called("LockMainContent 0"));
    EXPECT_TRUE(Main.IsPaginationLoaded);

    // After the initial load, or while a sort runs, only the accounts are read.
    Main.Calls.clear();
    Main.IsGetAllDataForManager = false;
    Main.SortFinished = false;
    Message(44);
    EXPECT_EQ(Main.Calls, QStringList({"Decode MesBrokerGetClients", "RefreshOnMessage 44"}));
}

TEST_F(MessageDispatcherTest, EachAccountBlockOfTheLoadLinksOnlyItsOwnAccounts) {
    using DecoderRecordsFixture::AccountRecord;
    Main.IsGetAllDataForManager = true;
    Main.LocalPagination = true;
    Main.TradersIDs = {5, 6, 7};
    // Accounts 5 and 6 arrive while 7 is still missing, so only this block is linked, not all
    // accounts.
    Message(44, QVariantList{0} + AccountRecord(5, "A", 1) + AccountRecord(6, "B", 1));
    EXPECT_EQ(Main.LinkedBlocks, QList<QList<int>>{QList<int>({5, 6})});
    EXPECT_FALSE(Main.Called("AllLinkTraderGroup 0"));
    // The last block: every account not linked yet, whatever block it came in.
    Message(44, QVariantList{0} + AccountRecord(7, "C", 1));
    // Still the one block from before: the last block is covered by linking all and isn't linked
    // on its own.
    EXPECT_EQ(Main.LinkedBlocks.size(), 1);
    EXPECT_TRUE(Main.Called("AllLinkTraderGroup 0"));

    // Blocks asked for one by one: each answer links its own accounts while more are to come.
    Main.Calls.clear();
    Main.LinkedBlocks.clear();
    // Account 9 never arrives in this test, so more blocks are still awaited when 8 comes.
    Main.TradersIDs = {9};
    Answer(1104, {}, rrSuccess, 44, QVariantList{0} + AccountRecord(8, "D", 1));
    EXPECT_EQ(Main.LinkedBlocks, QList<QList<int>>{QList<int>({8})});
    EXPECT_FALSE(Main.Called("AllLinkTraderGroup 0"));
}

// --- Change checks ---

class AccountChangeTest : public MessageDispatcherTest {
protected:
    // Sets up an account and a window showing it. Record() repeats these values, and the two must
    // agree, or the unchanged record would already count as a change.
    void SetUp() override {
        Trader = AddTrader(42);
        Trader->Name = "Ann";
        Trader->Surname = "Lee";
        Trader->City = "Oslo";
        Trader->TradePermission = true;
        Trader->Leverage = 100;
        Trader->StopOut = 20;
        Trader->TradeWithRobots = 1;
        Main.ShowingWindows = {WindowClass::TNewAccountForm};
        Main.TraderIDs[WindowClass::TNewAccountForm] = 42;
    }
    // The account record of message 19 as the server sends it for the account held.
    QVariantList Record() const {
        // Zeros fill all 30 positions first; text positions are then emptied and the fields of the
        // account put in: 1 is the ID, 2 the name, 4 the surname, 7 the city, 11 the trade
        // permission, 15 the leverage, 17 the stop-out and 27 trading with robots.
        QVariantList V(30, QVariant(qint32(0)));
        V[1] = qint32(42);
        for (int I : {2, 3, 4, 5, 6, 7, 8, 9, 10, 16}) {
            V[I] = QString();
        }
        V[2] = QStringLiteral("Ann");
        V[4] = QStringLiteral("Lee");
        V[7] = QStringLiteral("Oslo");
        V[11] = true;
        V[15] = qint32(100);
        V[17] = qint32(20);
        V[24] = false;
        V[26] = false;
        V[27] = qint32(1);
        V[12] = QStringLiteral("not compared");
        return V;
    }
    Structure::TTrader* Trader = nullptr;
    const QString Closed = N(2000, cSMAccountChangedAnother);
};

TEST_F(AccountChangeTest, AccountWindowClosesOnlyWhenAComparedFieldChanged) {
    Message(19, Record());
    EXPECT_FALSE(Main.Called(Closed));

    for (const auto& [Index, Value] : std::vector<std::pair<int, QVariant>>{
             {2, QStringLiteral("Bob")}, {11, false}, {15, qint32(50)}, {27, qint32(0)}}) {
        Main.Calls.clear();
        Main.ShowingWindows = {WindowClass::TNewAccountForm};
        QVariantList V = Record();
        V[Index] = Value;
        Message(19, V);
        EXPECT_TRUE(Main.Called("CloseWindow TNewAccountForm")) << Index;
        EXPECT_TRUE(Main.Called(Closed)) << Index;
    }

    // Only the full record is compared.
    for (int Size : {29, 31}) {
        Main.Calls.clear();
        QVariantList V = Record();
        V[2] = QStringLiteral("Bob");
        V.resize(Size, qint32(0));
        Message(19, V);
        EXPECT_FALSE(Main.Called(Closed)) << Size;
    }
}

TEST_F(AccountChangeTest, UnreadableValueIsLoggedAndTheOthersStillCompared) {
    TLogCapture Log;
    QVariantList V = Record();
    V[14] = QStringLiteral("soon"); // the delay is a number
    // A value that can't be read doesn't count as a change; it is logged once and the comparison
    // goes on.
    EXPECT_FALSE(Messages.IsCheckChangeParameters(*MakeMessage(19, V)));
    EXPECT_EQ(Log.Lines.filter("Error in IsCheckChangeParameters: ").size(), 1);

    // Index 20 lies behind the unreadable 14, so finding this change shows that the comparison
    // didn't stop there.
    V[20] = qint32(9);
    EXPECT_TRUE(Messages.IsCheckChangeParameters(*MakeMessage(19, V)));
    V[1] = qint32(43); // an account not held
    EXPECT_FALSE(Messages.IsCheckChangeParameters(*MakeMessage(19, V)));
}

TEST_F(MessageDispatcherTest, GroupChangeClosesTheGroupWindow) {
    auto* Group = new Structure::TGroup(3);
    Group->Name = "Gold";
    Group->PositionStep = ps0_01;
    Main.OwnData.Groups()->Add(Group);
    Main.NewGroupFormGroupID = 3;
    // Agrees with the group held in ID, name and position step; Other differs in the step alone,
    // sent as one byte.
    const QVariantList Same{qint32(3), QStringLiteral("Gold"), QString(), 0.0, QString(), quint8(ps0_01)};
    EXPECT_FALSE(Messages.IsCheckGroupChangeParameters(*MakeMessage(35, Same)));
    QVariantList Other = Same;
    Other[5] = quint8(ps1);
    EXPECT_TRUE(Messages.IsCheckGroupChangeParameters(*MakeMessage(35, Other)));
    EXPECT_FALSE(Messages.IsCheckGroupChangeParameters(*MakeMessage(35, {qint32(4), QStringLiteral("X")})));

    Message(35, Other);
    EXPECT_TRUE(Main.Called("NewGroupCloseAndMessage: " + cSMGroupChangedAnother));
    EXPECT_EQ(Main.CallsOf("RefreshOrAddQueueGrid").size(), 4);
}

// --- Commands, deletions, deferred results, close results ---

TEST_F(MessageDispatcherTest, ServerCommands) {
    // Command 101 disconnects and switches reconnecting off. Command 102 disconnects and leaves
    // Reconnect as it was, with a notice when it is off; without a server it does nothing. Command
    // 7 has no effect beyond the usual refresh.
    struct TCase {
        int Command;
        bool Reconnect;
        bool HasServer;
        QStringList Calls;
        bool ReconnectAfter;
    };
    const std::vector<TCase> Cases = {
        {101, true, true, {"DisconnectServer"}, false},
        {102, true, true, {"DisconnectServer"}, true},
        {102, false, true, {"DisconnectServer", N(1000, cSMSNoConnections)}, false},
        {102, false, false, {}, false},
        {7, true, true, {}, true},
    };
    for (const TCase& Case : Cases) {
        Main.Calls.clear();
        Main.Reconnect = Case.Reconnect;
        Main.HasServer = Case.HasServer;
        Message(29, {qint32(Case.Command)});
        EXPECT_EQ(Main.Calls, Case.Calls + QStringList{"RefreshOnMessage 29"}) << Case.Command;
        EXPECT_EQ(Main.Reconnect, Case.ReconnectAfter) << Case.Command;
    }
}

TEST_F(MessageDispatcherTest, DeletedAccountClosesItsWindows) {
    Main.OpenWindows = {WindowClass::TNewOrderForm, WindowClass::TClosePositionFrm};
    Main.TraderIDs[WindowClass::TNewOrderForm] = 12;
    Main.ChangePendingOrderTraderID = 12;
    // This window isn't listed among the open ones, yet it must be closed, by its account ID
    // alone.
    Main.TraderIDs[WindowClass::TNewChangePositionForm] = 12;
    Main.TraderIDs[WindowClass::TClosePositionFrm] = 12;
    Message(33, {qint32(12)});
    // The windows are closed before the decoder runs and the account is deleted, so none of them
    // is left showing an account that is gone.
    EXPECT_EQ(Main.Calls, QStringList({"ChangePendingOrderCloseAndMessage: " + cSMAccountDeletedAnother,
                                       "CloseForm TNewOrderForm", N(4000, cSMAccountDeletedAnother),
                                       "CloseForm TNewChangePositionForm", "CloseForm TClosePositionFrm",
                                       "Decode messClientDeleted", "DeleteTrader 12", "CheckPaginationMode",
                                       "RefreshOnMessage 33"}));
    // Another account's deletion leaves the change position window open.
    Main.Calls.clear();
    Main.ChangePendingOrderTraderID = INT_MIN;
    Message(33, {qint32(13)});
    EXPECT_FALSE(Main.Called("CloseForm TNewChangePositionForm"));
    // ... and the close window of another account.
    EXPECT_FALSE(Main.Called("CloseForm TClosePositionFrm"));
}

TEST_F(MessageDispatcherTest, NewOrderWindowWaitingForItsAnswerIgnoresOtherAccountsAndGroups) {
    auto* Gold = new Structure::TGroup(3);
    Gold->Name = "Gold";
    Main.OwnData.Groups()->Add(Gold);
    auto* Silver = new Structure::TGroup(4);
    Silver->Name = "Silver";
    Main.OwnData.Groups()->Add(Silver);
    Main.OpenWindows = {WindowClass::TNewOrderForm};
    Main.ShowingWindows = {WindowClass::TNewOrderForm};
    // The lock stands for an order still waiting for its answer, so messages about others may
    // neither close nor unlock the window.
    Main.Locked = {WindowClass::TNewOrderForm};
    Main.TraderIDs[WindowClass::TNewOrderForm] = 12;
    // The window knows its group by name while message 12 brings an ID, so both groups are added
    // above to give 3 and 4 their names.
    Main.GroupNames[WindowClass::TNewOrderForm] = "Gold";
    // The pending orders of another account, and of its own (the window decides which is its order).
    Message(18, {qint32(13), QString()});
    Message(18, {qint32(12), QString()});
    // Another group deleted.
    Message(12, {qint32(4), 0.0});
    EXPECT_FALSE(Main.Called("CloseForm TNewOrderForm"));
    EXPECT_TRUE(Main.Locked.contains(WindowClass::TNewOrderForm));
    // Its own group deleted.
    Message(12, {qint32(3), 0.0});
    EXPECT_TRUE(Main.Called("CloseForm TNewOrderForm"));
}

TEST_F(MessageDispatcherTest, DeletedAccountThatIsNoNumberClosesNoAccountWindow) {
    // The new-order window is closed, so it belongs to no account (-1), like the unreadable ID.
    Main.OpenWindows = {WindowClass::TClosePositionFrm};
    Main.ShowingWindows = {WindowClass::TNewAccountForm};
    Main.TraderIDs[WindowClass::TNewAccountForm] = 5;
    // Matching by ID alone would pair -1 with -1 and close a window that isn't open.
    Message(33, {QStringLiteral("x")});
    EXPECT_FALSE(Main.Called("CloseForm TNewOrderForm"));
    EXPECT_TRUE(Main.CallsOf("Notice").isEmpty());
    EXPECT_FALSE(Main.Called("CloseWindow TNewAccountForm"));
    EXPECT_FALSE(Main.Called("CloseForm TClosePositionFrm"));
}

TEST_F(MessageDispatcherTest, DeferredResultReachesTheRecordNotTheResultCheck) {
    // The result names only its request's code: the record of held requests attributes it. The
    // result check's notices and unlocks (of windows waiting on other codes) do not run.
    Message(43, {quint8(ResultCodeToWire(rrOperationForbidden)), qint32(1054)});
    // The byte sent is turned back into the local result value and goes to the record together
    // with the request code 1054.
    EXPECT_TRUE(Main.Called(QStringLiteral("TradeDeferredResult 1054 %1").arg(int(rrOperationForbidden))));
    EXPECT_FALSE(Main.Called(N(2000, cSMTOperationForbidden)));
    EXPECT_FALSE(Main.Called("UnlockAll"));
    EXPECT_TRUE(Main.CallsOf("Unlock").isEmpty());
    EXPECT_TRUE(Main.Called("Enable DataFeedsGrid"));

    // A byte without a value is a failure of that request alone.
    Main.Calls.clear();
    Message(43, {quint8(190), qint32(2008)});
    EXPECT_TRUE(Main.Called(QStringLiteral("TradeDeferredResult 2008 %1").arg(int(rrErrorOnServer))));
    EXPECT_FALSE(Main.Called("UnlockAll"));
    EXPECT_FALSE(Main.Called("Enable DataFeedsGrid"));
}

TEST_F(MessageDispatcherTest, CloseResultReachesTheWindowOfThatPosition) {
    Main.ShowingWindows = {WindowClass::TClosePositionFrm};
    Main.ClosePositionFrmID = 7;
    // First another position, then the right one without its second value; neither may reach the
    // window. Only ID 7 with both values does.
    Message(78, {qint32(8), 1.25});
    Message(78, {qint32(7)});
    EXPECT_TRUE(Main.CallsOf("ClosePosition").isEmpty());
    Message(78, {qint32(7), 1.25});
    EXPECT_TRUE(Main.Called("ClosePositionShowMessageAndClose 1.25 1"));
}

TEST_F(MessageDispatcherTest, AccountsMovedToAGroupRefreshThePage) {
    Main.ActiveTab = sTrade;
    // With local pages the grid of the active tab is refreshed; with server pages a message is
    // sent instead.
    Message(152);
    EXPECT_TRUE(Main.Called("RefreshGrid sTrade"));
    Main.LocalPagination = false;
    Message(152);
    EXPECT_TRUE(Main.Called("SendMessage"));
}

// --- Server information ---

QVariantList ServerInformation(const QString& Name, bool Options, bool OnlyOptions) {
    // Fifteen values, of which the tests use the name at 0, options at 2, only options at 3,
    // bonuses at 5 and the quote-proxy port at 14.
    QVariantList V(15, QVariant(qint32(0)));
    V[0] = Name;
    V[2] = Options;
    V[3] = OnlyOptions;
    V[5] = true;
    V[14] = qint32(8443);
    return V;
}

TEST_F(MessageDispatcherTest, ServerInformationMessage) {
    Main.IsGetAllDataForManager = true;
    Main.UserID = 42;
    Main.OpenWindows = {WindowClass::TBuyOptionFrm};
    Message(28, ServerInformation("Alpha", true, true));
    EXPECT_EQ(Main.ServerName, "Alpha");
    EXPECT_TRUE(Main.UseOptions && Main.UseOnlyOptions && Main.UseBonuses);
    // The whole list is compared, so the order is fixed too: hidden columns are remembered and
    // grid layouts saved before the first grid head is redrawn, and the quotes are started only
    // after all of that.
    const QStringList Expected{"Decode ProcessServerInformation",
                               "StatusPanel 1: Alpha - 42",
                               "ResizeStatusBar",
                               "AfterReceivingServerName Alpha",
                               "SetOptionsVisible",
                               "UseNewOptions",
                               "BuyOptionSetTerminalOffline 0",
                               "UpdateConnectionQBXPort 8443 Alpha",
                               "ReportTradeButtonText <p align=\"center\">" + cRTReportTrade + "</p>",
                               "RememberHiddenSymbolColumns",
                               "SaveGridLayouts 0",
                               "RedrawReportAccountGridHead",
                               "RedrawReportGroupGridHead",
                               "DrawTradeGridHead",
                               "RedrawCurrentPositionsGridHead",
                               "SetOnlyOptionsVisible 0",
                               "RequestProxyModeAndStartQuotes",
                               "RefreshOnMessage 28"};
    EXPECT_EQ(Main.Calls, Expected);

    // Only during the initial load.
    Main.Calls.clear();
    Main.IsGetAllDataForManager = false;
    Message(28, ServerInformation("Beta", false, false));
    EXPECT_EQ(Main.Calls, QStringList{"RefreshOnMessage 28"});
}

TEST_F(MessageDispatcherTest, ServerInformationAnswerAndSameServer) {
    Main.ServerName = "Alpha";
    // Starts as true, so the false in the message is a change: SetOnlyOptionsVisible then gets 1,
    // whereas the test above, with the flag on, gets 0.
    Main.UseOnlyOptions = true;
    AddTrader(1);
    auto Request = MakeMessage(2012, {qint32(1)});
    auto Reply = MakeMessage(28, ServerInformation("Alpha", true, false));
    // As the answer to request 2012 the information is read although the initial load flag isn't
    // set here; the proxy request and quote start are left out.
    Messages.OnServerAnswer(Request.get(), Reply.get(), rrSuccess);
    EXPECT_TRUE(Main.Called("StatusPanel 1: Alpha"));
    EXPECT_EQ(Main.OwnData.MainFilter()->Count(), 0); // the same server: the accounts are cleared
    EXPECT_FALSE(Main.UseOnlyOptions);
    EXPECT_FALSE(Main.Called("RememberHiddenSymbolColumns"));
    EXPECT_TRUE(Main.Called("SetOnlyOptionsVisible 1"));
    EXPECT_TRUE(Main.CallsOf("UpdateConnectionQBXPort").isEmpty());
    EXPECT_FALSE(Main.Called("RequestProxyModeAndStartQuotes"));
}

TEST_F(MessageDispatcherTest, ShortServerInformationChangesNothing) {
    TLogCapture Log;
    Main.IsGetAllDataForManager = true;
    Main.ServerName = "Alpha";
    QVariantList V = ServerInformation("Beta", true, true);
    // The name at 0 is still readable, but with the last value gone nothing may be taken over, not
    // even the name.
    V.resize(14); // no quote-proxy port
    Message(28, V);
    EXPECT_EQ(Main.ServerName, "Alpha");
    EXPECT_FALSE(Main.UseOptions);
    EXPECT_EQ(Main.Calls, QStringList({"Decode ProcessServerInformation", "RefreshOnMessage 28"}));
    EXPECT_EQ(Log.Lines.filter("Error in server information: ").size(), 1);
}

} // namespace
