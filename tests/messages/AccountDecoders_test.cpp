/*
 * Feeds hand-built server messages to the account decoders and checks what they leave behind.
 * Decode runs one decoder method on a list of values; the tests then look at the accounts, groups
 * and managers held by Main.OwnData, the calls Main recorded by name, and the requests pushed to
 * Main.Requests. Cases run in a loop build their own form and decoder object, so no state passes
 * from one case to the next. Log lines go through one sink that is set and removed with each test,
 * and skipped records are verified by counting those lines.
 */
#include "messages/Decoders_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"

using namespace DecoderRecordsFixture;
using Structure::TTrader;

namespace {

// Adds three things to the decoder fixture: a captured log, a reader for the 1104 requests sent,
// and a builder for ID list messages.
class AccountDecodersTest : public DecoderTest {
protected:
    // Keeps the text of each log call and drops its other arguments, so Log.size() is the number
    // of lines logged since the list was last cleared.
    AccountDecodersTest() {
        SetLogSink([this](const QString& Text, const QString&, int, int) { Log << Text; });
    }
    // The sink holds a pointer to this object, so it has to be removed before the object goes; a
    // later log call would otherwise write into a destroyed list.
    ~AccountDecodersTest() override { SetLogSink(nullptr); }
    // The IDs of the 1104 requests sent, one list per request.
    std::vector<QList<int>> BlocksSent() const {
        std::vector<QList<int>> Result;
        for (const auto& R : Main.Requests.Pushed) {
            if (R->Request()->MessageCode != 1104) {
                continue;
            }
            // The values can be read once this call has put them in the request's list. Tests call
            // BlocksSent repeatedly over the same requests, so a second call must not append the
            // values again, or the count check below would fail.
            R->Request()->AddParametersInList();
            QList<int> IDs;
            // Value 0 is the number of IDs and value 1 is not looked at here; the IDs start at
            // value 2. A block of 5000 IDs therefore has 5002 values.
            for (int I = 2; I < MessageValues::ValueCount(*R->Request()); ++I) {
                IDs << MessageValues::AsInteger(*R->Request(), I);
            }
            EXPECT_EQ(MessageValues::AsInteger(*R->Request(), 0), IDs.size());
            Result.push_back(IDs);
        }
        return Result;
    }
    // Builds the count followed by the IDs from 1 up: IDList(3) gives 3, 1, 2, 3.
    QVariantList IDList(int N) {
        QVariantList V{N};
        for (int I = 1; I <= N; ++I) {
            V << I;
        }
        return V;
    }
    QStringList Log;
};

TEST_F(AccountDecodersTest, ConnectionChangeAppliesWholeRecordsOnly) {
    struct TCase {
        // How many of the 15 prepared values the message keeps.
        int Values;
        QList<int> Online; // accounts set online
    };
    // 13 and 8 values end inside a record: that record is logged and left out, not half applied.
    const std::vector<TCase> Cases = {{15, {1, 2, 3}}, {13, {1, 2}}, {12, {1, 2}},
                                      {8, {1}},        {7, {1}},     {4, {}}};
    for (const TCase& C : Cases) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        for (int ID : {1, 2, 3}) {
            // The accounts have to exist beforehand, since this message creates none for an
            // unknown ID.
            Fresh.OwnData.MainFilter()->AddTrader(ID);
        }
        QVariantList V;
        for (int ID : {1, 2, 3}) {
            V << ID << "10.0.0." + QString::number(ID) << true << 45000.0 + ID << 45100.0 + ID;
        }
        // Cuts the list from the end. With 8 values, account 1 has its full record and account 2
        // has just its ID, address and flag, so account 2 must stay untouched even though the flag
        // did arrive.
        auto Mess = MakeMessage(30, V.mid(0, C.Values));
        Log.clear();
        Decoders.MesClientConnectionChange(*Mess);
        for (int ID : {1, 2, 3}) {
            const Structure::TTrader* T = Fresh.OwnData.MainFilter()->GetTraderByID(ID);
            const bool Expected = C.Online.contains(ID);
            EXPECT_EQ(T->OnlineStatus(), Expected) << C.Values << " values, account " << ID;
            EXPECT_EQ(T->IP.isEmpty(), !Expected) << C.Values << " values, account " << ID;
            EXPECT_EQ(T->LogoutDate, Expected ? 45100.0 + ID : 0) << C.Values << " values, account " << ID;
        }
        // Any remainder gives exactly one line, however many values are left over: 13 % 5 = 3 logs
        // once, 4 % 5 = 4 logs once with no record applied, and 15 % 5 = 0 logs nothing.
        EXPECT_EQ(Log.size(), C.Values % 5 ? 1 : 0) << C.Values << " values";
    }
}

TEST_F(AccountDecodersTest, ConnectionChangeOfAccountsAndManagers) {
    Accounts().AddTrader(1)->IP = "old";
    auto* Manager = new Structure::TBroker(9);
    Manager->IP = "manager ip";
    Main.OwnData.Brokers()->Add(Manager);
    // One message mixes the two kinds of ID: 1 is an account, 9 is a manager and 5 is neither. The
    // record of 5 says online, so a wrongly created account would show up in the count below.
    Decode(&TServerMessages::MesClientConnectionChange, 30,
           {1, "1.1.1.1", false, 45000.0, 45001.0, 9, "2.2.2.2", false, 45002.0, 45003.0, 5, "3.3.3.3", true,
            1.0, 2.0});
    EXPECT_FALSE(Trader(1)->OnlineStatus());
    EXPECT_EQ(Trader(1)->IP, ""); // going offline empties the address the record carried
    EXPECT_EQ(Trader(1)->LogoutDate, 45001.0);
    EXPECT_FALSE(Manager->IsOnline);
    EXPECT_EQ(Manager->IP, "manager ip"); // an offline manager keeps his last address
    EXPECT_EQ(Manager->LogoutDate, 45003.0);
    EXPECT_EQ(Accounts().Count(), 1); // the unknown ID 5 created nothing
}

TEST_F(AccountDecodersTest, ClientDataSkipsBadAndRepeatedRecordsButKeepsTheRest) {
    Accounts().AddTrader(1)->Name = "Old";
    // A single value stands before the records. It is a text here and a number in the next test,
    // and the records are read from value 1 in both.
    QVariantList V{"header"};
    QVariantList Bad = ClientDataRecord(2, "Bad");
    Bad[0] = "not an ID";
    // The order matters: a good record follows the bad one and another follows the repeated one,
    // which shows that skipping moves on by a whole record instead of ending the loop.
    V << ClientDataRecord(1, "One") << Bad << ClientDataRecord(1, "Again") << ClientDataRecord(3, "Three");
    Decode(&TServerMessages::MesGetClientData, 19, V);
    // The first record of an ID wins. It overwrites the "Old" of an account held before the
    // message, while "Again" from the same message is dropped.
    EXPECT_EQ(Trader(1)->Name, "One");
    EXPECT_EQ(Trader(1)->Leverage, 100);
    EXPECT_EQ(Trader(1)->AuthorizationDate, 45003.0);
    EXPECT_EQ(Trader(1)->AllowAuthorizationMobileApp, Structure::cmaAllowedBeforeReconnection);
    EXPECT_EQ(Trader(2), nullptr);
    EXPECT_EQ(Trader(3)->Name, "Three"); // created, after the bad and the repeated record
    // One line for the ID that cannot be read and one for the second record of account 1.
    EXPECT_EQ(Log.size(), 2);
}

TEST_F(AccountDecodersTest, ClientDataStopsWhereThePaginatorSkips) {
    // The record below is well formed, so this flag alone keeps the account from being created.
    Main.SkipMessages = true;
    Decode(&TServerMessages::MesGetClientData, 19, QVariantList{0} + ClientDataRecord(1, "One"));
    EXPECT_EQ(Accounts().Count(), 0);
}

TEST_F(AccountDecodersTest, OpenAccountJoinsTheGroupTheAccountWindowChose) {
    Populate();
    // The message carries no group, so the decoder has to take it from the main form. Group 4 must
    // already exist, which Populate sees to.
    Main.NewAccountGroup = 4;
    Decode(&TServerMessages::MesOpenAccount, 26, {12, "secret", 45000.0, "investor", "extra"});
    ASSERT_NE(Trader(12), nullptr);
    EXPECT_EQ(Trader(12)->Password, "secret");
    EXPECT_EQ(Trader(12)->InvestorPassword, "investor");
    EXPECT_TRUE(Main.OwnData.Groups()->GetByID(4)->TraderInFilter(12));
}

TEST_F(AccountDecodersTest, OnlineListMarksEveryOtherAccountOffline) {
    Populate();
    Trader(7)->SetOnlineStatus(true);
    Accounts().AddTrader(8);
    Main.AutoTradingEnabled = true;
    // After one leading value come records of three: ID, address and time. Account 8 is known, 99
    // is not, and the closing 8 starts a record that has no more values. The online list must end
    // up with one entry, so neither 99 nor the cut record may add to it.
    Decode(&TServerMessages::ProcessOnlineClients, 24, {0, 8, "8.8.8.8", 45000.0, 99, "9.9.9.9", 1.0, 8});
    EXPECT_FALSE(Trader(7)->OnlineStatus());
    EXPECT_TRUE(Trader(8)->OnlineStatus());
    EXPECT_EQ(Trader(8)->IP, "8.8.8.8");
    EXPECT_EQ(Accounts().OnlineClients()->Count(), 1);
    EXPECT_TRUE(Main.OrdersLoaded);
    EXPECT_TRUE(Main.Called("StartAutoTrading"));

    // An empty message is a valid list of nobody. Account 8 is still online from the first
    // message, and has to go offline here.
    Decode(&TServerMessages::ProcessOnlineClients, 24, {});
    EXPECT_FALSE(Trader(8)->OnlineStatus());
    EXPECT_EQ(Accounts().OnlineClients()->Count(), 0);
}

TEST_F(AccountDecodersTest, AccountListIsAskedForInBlocksOfTenThousand) {
    Populate();
    // 25000 IDs make blocks of 10000, 10000 and 5000. The decoder sends the first itself, and the
    // two calls below fetch the others.
    Decode(&TServerMessages::ProcessAllTradersIDs, 8, IDList(25000));
    EXPECT_EQ(Main.OwnData.TradersCount, 25000);
    EXPECT_EQ(Trader(7), nullptr); // every account held before is freed
    // The answer dispatcher asks for the next block after each answer.
    Messages.RequestNextTradersPage();
    Messages.RequestNextTradersPage();
    const auto Blocks = BlocksSent();
    ASSERT_EQ(Blocks.size(), 3u);
    EXPECT_EQ(Blocks[0].size(), 10000);
    EXPECT_EQ(Blocks[1].size(), 10000);
    EXPECT_EQ(Blocks[2].size(), 5000);
    // The blocks follow each other without gap or overlap: the first starts at 1, the second at
    // 10001, and the last ends at 25000.
    EXPECT_EQ(Blocks[0].front(), 1);
    EXPECT_EQ(Blocks[1].front(), 10001);
    EXPECT_EQ(Blocks[2].back(), 25000);
    // IDs leave this list as they are put into a block, so an empty list means the load has
    // nothing left to ask for.
    EXPECT_TRUE(Main.TradersIDs.empty());
}

TEST_F(AccountDecodersTest, AccountListIsNotAskedForDuringTheInitialLoadOrUnderServerPaging) {
    // Each pair is LocalPagination, then IsGetAllDataForManager. Either the running initial load
    // or the missing local paging is enough to hold the requests back, while the IDs are stored
    // all the same.
    for (const auto& [Local, Initial] : std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        Fresh.LocalPagination = Local;
        Fresh.IsGetAllDataForManager = Initial;
        auto Mess = MakeMessage(8, IDList(3));
        Decoders.ProcessAllTradersIDs(*Mess);
        EXPECT_TRUE(Fresh.Requests.Pushed.empty());
        EXPECT_EQ(Fresh.TradersIDs, (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(AccountDecodersTest, EmptyAccountListEndsTheLoad) {
    Populate();
    // A count of zero with no IDs. No block will be requested, so no answer will come to finish
    // the load, and the decoder has to finish it itself.
    Decode(&TServerMessages::ProcessAllTradersIDs, 8, {0});
    EXPECT_EQ(Accounts().Count(), 0);
    // The whole list is compared, so an extra call or another order fails as well. The counts are
    // set to 0 before the grids are refreshed.
    EXPECT_EQ(Main.Calls, (QStringList{"CheckPaginationMode", "SetRecordsCount sRegistration 0",
                                       "SetRecordsCount sOnline 0", "SetRecordsCount sTrade 0",
                                       "RefreshOrAddQueueGrid sRegistration", "RefreshOrAddQueueGrid sTrade",
                                       "RefreshOrAddQueueGrid sCoverage", "RefreshOrAddQueueGrid sOnline",
                                       "RefreshOrAddQueueGrid sReportAccount"}));
    EXPECT_TRUE(Main.IsPaginationLoaded);
}

TEST_F(AccountDecodersTest, AccountListDropsRepeatedIDs) {
    Decode(&TServerMessages::MesGetAllTradersIDs, 8, {4, 5, 6, 5, 7});
    EXPECT_EQ(Main.TradersIDs, (std::vector<int>{5, 6, 7}));
    // The message announces 4 IDs, but the second 5 is dropped and the total follows the three
    // that were kept.
    EXPECT_EQ(Main.OwnData.TradersCount, 3);
}

TEST_F(AccountDecodersTest, FailedBlockIsSentAgainBoundedThenTheManagerIsTold) {
    std::vector<std::function<void()>> Scheduled;
    // Stores the delayed actions instead of waiting, so the test decides when a re-issue runs. The
    // delay itself is ignored here.
    Messages.SetScheduler([&](int, std::function<void()> Action) { Scheduled.push_back(std::move(Action)); });
    // Two blocks, 10000 and 5000: the first one will fail, and the second must not overtake it.
    Decode(&TServerMessages::ProcessAllTradersIDs, 8, IDList(15000));
    auto Fail = [&] {
        // Looks up the last request anew on each call, because a re-issue pushes a new one. It is
        // answered with a server error and no answer message.
        TCallbackedMessage* Last = Main.Requests.Pushed.back().get();
        Last->OnAnswer()(Last->Request(), nullptr, rrErrorOnServer);
    };
    for (int Try = 0; Try < TServerMessages::cMaxReissues; ++Try) {
        Fail();
        // The dispatcher asks for the next block after a failure: it waits for the failed one.
        Messages.RequestNextTradersPage();
        // Exactly one action is waiting: the re-issue of the failed block. The call above must not
        // add a second one.
        ASSERT_EQ(Scheduled.size(), 1u);
        // The action is moved out and the list emptied before it runs, so the next round starts
        // from an empty list.
        auto Action = std::move(Scheduled.back());
        Scheduled.clear();
        Action();
    }
    auto Blocks = BlocksSent();
    // The first sending plus cMaxReissues repeats. A block of 5000 slipping in between would break
    // both this count and the comparison below.
    ASSERT_EQ(Blocks.size(), size_t(1 + TServerMessages::cMaxReissues));
    for (const QList<int>& B : Blocks) {
        EXPECT_EQ(B, Blocks.front()); // the same first block every time
    }
    EXPECT_TRUE(Main.CallsOf("Notice 3000: " + cSMTServerError).isEmpty());
    Fail(); // one failure too many: given up and said so
    EXPECT_TRUE(Scheduled.empty());
    EXPECT_EQ(Main.CallsOf("Notice 3000: " + cSMTServerError).size(), 1);
    Messages.RequestNextTradersPage();
    Blocks = BlocksSent();
    EXPECT_EQ(Blocks.back().size(), 5000); // the load goes on with the next block
}

TEST_F(AccountDecodersTest, AccountPageReplacesTheAccountsAndAsksForItsData) {
    // The message's first value picks the grid, and with it the calls and the follow-up requests
    // expected.
    struct TCase {
        int Kind;
        QStringList Calls;
        QList<int> Requests;
    };
    // Each number comes from a different place: 250 and 4 are the second and third values of the
    // message, while 2 is the number of accounts the page brought.
    auto Counts = [](const QString& Grid) {
        return QStringList{"SetFullRecordsCount " + Grid + " 250", "SetRecordsCount " + Grid + " 2",
                           "SetCurrentPage " + Grid + " 4"};
    };
    // The place of the refresh differs: before the counts for kind 0, after them for 1 and 3, and
    // absent for 2. Kind 9 matches no grid, yet the accounts are still replaced and the load is
    // still ended.
    const std::vector<TCase> Cases = {
        {0, QStringList{"RefreshOrAddQueueGrid sRegistration"} + Counts("sRegistration"), {}},
        {1, Counts("sOnline") << "RefreshOrAddQueueGrid sOnline", {1153}},
        {2, Counts("sTrade"), {1151, 1152, 1112}},
        {3, Counts("sCoverage") << "RefreshOrAddQueueGrid sCoverage", {1157, 1151, 1152}},
        {9, {}, {}},
    };
    for (const TCase& C : Cases) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        // Account 99 is not on the page and has to be gone afterwards, since a page replaces the
        // accounts and does not add to them.
        Fresh.OwnData.MainFilter()->AddTrader(99);
        auto Mess = MakeMessage(140, QVariantList{C.Kind, 250, 4} + PageAccountRecord(5, "Five") +
                                         PageAccountRecord(6, "Six", false));
        Decoders.MesPaginationBrokerGetClients(*Mess);
        // Linking the accounts to their groups comes first and EndLoad last, whatever the kind.
        EXPECT_EQ(Fresh.Calls, QStringList{"AllLinkTraderGroup 0"} + C.Calls + QStringList{"EndLoad"})
            << C.Kind;
        EXPECT_EQ(Fresh.Requests.Codes(), C.Requests) << C.Kind;
        EXPECT_EQ(Fresh.OwnData.MainFilter()->Count(), 2);
        EXPECT_EQ(Fresh.OwnData.MainFilter()->GetTraderByID(99), nullptr);
        EXPECT_EQ(Fresh.TradePaginationDataReady.IsTradePaginationRequest, C.Kind == 2);
    }
    // The online state asked for is that of exactly the page's accounts.
    TRecordingMainForm Fresh;
    TServerMessages Decoders(Fresh);
    auto Mess = MakeMessage(140, QVariantList{1, 3, 1} + PageAccountRecord(5, "A") +
                                     PageAccountRecord(6, "B") + PageAccountRecord(8, "C"));
    Decoders.MesPaginationBrokerGetClients(*Mess);
    TBaseMessage* Online = Fresh.Requests.Find(1153)->Request();
    Online->AddParametersInList();
    QList<int> IDs;
    // Starts at 1 because value 0 is not one of the IDs.
    for (int I = 1; I < MessageValues::ValueCount(*Online); ++I) {
        IDs << MessageValues::AsInteger(*Online, I);
    }
    EXPECT_EQ(IDs, (QList<int>{5, 6, 8}));
}

TEST_F(AccountDecodersTest, AccountPageFields) {
    // The same decoder also reads a page that arrives under code 1150.
    Decode(&TServerMessages::MesPaginationBrokerGetClients, 1150,
           QVariantList{0, 2, 1} + PageAccountRecord(5, "Five") + PageAccountRecord(5, "Again") +
               PageAccountRecord(6, "Six", false));
    ASSERT_EQ(Accounts().Count(), 2); // the repeated record is skipped, the one after it kept
    EXPECT_EQ(Trader(5)->Name, "Five");
    EXPECT_TRUE(Trader(5)->OnlineStatus());
    EXPECT_EQ(Trader(5)->IP, "10.0.0.5");
    EXPECT_EQ(Trader(5)->GroupID, 3);
    EXPECT_EQ(Trader(5)->CurrentSums.SumOutputBonus, 10.0);
    EXPECT_FALSE(Trader(6)->OnlineStatus());
    // The address of an offline account stays empty, as it does when an account goes offline
    // later.
    EXPECT_EQ(Trader(6)->IP, "");
    // Three records came but two accounts were kept, and the grid is told the number kept.
    EXPECT_TRUE(Main.Called("SetRecordsCount sRegistration 2"));
}

TEST_F(AccountDecodersTest, AnAccountsOwnTextsOutliveTheMessageAndChangeEachOnItsOwn) {
    // The texts no other account shares are kept in one buffer of the account's. Each round changes
    // one of them in place once the message is gone: the others keep their values.
    using TField = QString TTrader::*;
    const std::vector<std::pair<TField, QString>> Own = {
        {&TTrader::Index, "12345"}, {&TTrader::Address, "Addr"},           {&TTrader::Email, "a@b.c"},
        {&TTrader::Password, "pw"}, {&TTrader::RegistrationIP, "1.2.3.4"}, {&TTrader::IP, "10.0.0.5"}};
    // A fresh account for each round, so that a text changed in one round cannot hide a fault in
    // the next.
    for (size_t Changed = 0; Changed < Own.size(); ++Changed) {
        TRecordingMainForm Fresh;
        TServerMessages Decoders(Fresh);
        auto Mess = MakeMessage(140, QVariantList{0, 1, 1} + PageAccountRecord(5, "Five"));
        Decoders.MesPaginationBrokerGetClients(*Mess);
        // Frees the message before any text is read: a text still pointing into the message's
        // memory would no longer be valid.
        Mess.reset();
        TTrader* T = Fresh.OwnData.MainFilter()->GetTraderByID(5);
        ASSERT_NE(T, nullptr);
        // Returns the header of the memory block behind a QString. Two texts with the same header
        // share one allocation.
        auto Buffer = [T](TField Field) { return (T->*Field).data_ptr().d_ptr(); };
        for (const auto& [Field, Value] : Own) {
            const QString& Text = T->*Field;
            EXPECT_EQ(Text, Value);
            // fromUtf16 without a length reads up to the first zero, so a text without its own
            // terminator would run on into its neighbour in the shared buffer.
            EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(Text.utf16())), Value)
                << "ends with a zero";
            EXPECT_EQ(Buffer(Field), Buffer(Own[0].first)) << Value.toStdString();
        }
        (T->*Own[Changed].first).append(u'!');
        for (size_t I = 0; I < Own.size(); ++I) {
            // In the round that changes Password, it must read "pw!" while the other five keep
            // their values. An append that wrote into the shared buffer would damage the text
            // stored next.
            EXPECT_EQ(T->*Own[I].first, I == Changed ? Own[I].second + "!" : Own[I].second) << Changed;
        }
    }
}

TEST_F(AccountDecodersTest, HeaderOnlyAccountPageLeavesAnEmptyPage) {
    Populate();
    // Without records the page is still applied: the old accounts go, the count becomes 0 and the
    // load ends.
    Decode(&TServerMessages::MesPaginationBrokerGetClients, 140, {0, 0, 1});
    EXPECT_EQ(Accounts().Count(), 0);
    EXPECT_TRUE(Main.Called("SetRecordsCount sRegistration 0"));
    EXPECT_TRUE(Main.Called("EndLoad"));
}

TEST_F(AccountDecodersTest, AccountPageWaitsForABackgroundSort) {
    Populate();
    Main.SortFinished = false;
    // A picture of the model before the message, to compare with the one after it.
    const QString Before = ModelPicture(Main);
    Decode(&TServerMessages::MesPaginationBrokerGetClients, 140,
           QVariantList{0, 1, 1} + PageAccountRecord(5, "F"));
    EXPECT_EQ(ModelPicture(Main), Before);
    // Parking is the sole call. EndLoad is missing because the page has yet to be applied.
    EXPECT_EQ(Main.Calls, QStringList{"Parked 140"});
}

TEST_F(AccountDecodersTest, RelinkMovesTheAccountBetweenGroups) {
    Populate();
    Main.OwnData.TradersCount = 10;
    Main.LocalPagination = false;
    // The values are the account, its new group and its old group.
    Decode(&TServerMessages::messRelinkTrader, 55, {7, 4, 3});
    EXPECT_EQ(Trader(7)->GroupID, 4);
    EXPECT_EQ(Trader(7)->Group.get(), Main.OwnData.Groups()->GetByID(4));
    EXPECT_TRUE(Main.OwnData.Groups()->GetByID(4)->TraderInFilter(7));
    EXPECT_FALSE(Main.OwnData.Groups()->GetByID(3)->TraderInFilter(7));
    // A move between groups leaves the total as it was.
    EXPECT_EQ(Main.OwnData.TradersCount, 10);
    EXPECT_EQ(Main.Calls, (QStringList{"DeleteTraderServerPagination 7 3", "CheckPaginationMode"}));

    Decode(&TServerMessages::messRelinkTrader, 55, {8, 4, -1}); // a new account counts once more
    EXPECT_EQ(Main.OwnData.TradersCount, 11);
    // Old and new group are the same here. Adding the account and then removing it from the old
    // group would leave it in no group at all.
    Decode(&TServerMessages::messRelinkTrader, 55, {7, 4, 4}); // into its own group: stays there
    EXPECT_TRUE(Main.OwnData.Groups()->GetByID(4)->TraderInFilter(7));

    Main.Calls.clear();
    const QString Before = ModelPicture(Main);
    Decode(&TServerMessages::messRelinkTrader, 55, {7, 3}); // no old group: not moved by halves
    EXPECT_EQ(ModelPicture(Main), Before);
    EXPECT_TRUE(Main.Calls.isEmpty());
}

TEST_F(AccountDecodersTest, DeletionsCountOncePerAccount) {
    Populate();
    Accounts().AddTrader(8);
    Main.OwnData.TradersCount = 10;
    // After the count come pairs that start with the account's ID. Account 7 appears twice but is
    // counted once, so 10 becomes 8.
    Decode(&TServerMessages::messClientsDeleted, 68, {3, 7, 0, 7, 0, 8, 0});
    EXPECT_EQ(Accounts().Count(), 0);
    EXPECT_EQ(Main.OwnData.TradersCount, 8);
    // The paging check runs once for the whole message, after the deletions.
    EXPECT_EQ(Main.Calls, (QStringList{"DeleteTrader 7", "DeleteTrader 8", "CheckPaginationMode"}));

    Main.SortFinished = false; // parked during a sort, applied once when replayed
    Decode(&TServerMessages::messClientDeleted, 33, {5});
    EXPECT_EQ(Main.OwnData.TradersCount, 8);
    Main.SortFinished = true;
    // Account 5 is not in the list, yet the total still drops from 8 to 7: it counts accounts
    // beyond those held here.
    Decode(&TServerMessages::messClientDeleted, 33, {5});
    EXPECT_EQ(Main.OwnData.TradersCount, 7);
}

TEST_F(AccountDecodersTest, MonitorValues) {
    Decode(&TServerMessages::messClientsOnlineCount, 1, {17});
    Decode(&TServerMessages::messDatabasesState, 6, {true});
    EXPECT_EQ(Main.OwnData.ServerMonitorInfo.OnlineClients, 17);
    EXPECT_TRUE(Main.OwnData.ServerMonitorInfo.DatabasesState);
    // Each value is followed by one refresh that carries the code of its own message.
    EXPECT_EQ(Main.Calls, (QStringList{"RefreshOnMessage 1", "RefreshOnMessage 6"}));
}

} // namespace
