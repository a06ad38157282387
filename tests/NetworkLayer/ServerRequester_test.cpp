/*
 * Checks the requester's client numbers, socket modes, connect and disconnect edges and key
 * exchange, then the listener's journal file names and the receiver's reading of message 38. Each
 * test builds its own objects, so nothing carries over from one to the next. The test peer is
 * started only to obtain a port and then dropped, and the RSA side of the peer is played by a
 * generated key.
 */
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/listenThread.h"
#include "NetworkLayer/unit_Messaging.h"
#include "testpeer/lib/KelmTestServer.h"

#include <gtest/gtest.h>

#include <set>

TEST(ServerRequester, ClientNumberHalvesStayInTheirRange) {
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t number = TServerRequester::NewClientNumber();
        // The shift keeps the sign, so a negative number would show up as a negative high half.
        // The low half is masked and cannot be negative, which is why only its upper bound is
        // checked.
        const int64_t high = number >> 32;
        const int64_t low = number & 0xFFFFFFFFLL;
        ASSERT_GE(high, 0);
        ASSERT_LE(high, 2147483646);
        ASSERT_LE(low, 2147483646);
        seen.insert(number);
    }
    // At least 1991 of the 2000 numbers must differ, so up to nine repeats would still pass.
    EXPECT_GT(seen.size(), 1990u); // drawn afresh, not from a clock-seeded generator
}

TEST(ServerRequester, SocketsInUseRefusesReceiveOnly) {
    TServerRequester link(QStringLiteral("127.0.0.1"), 1, false, true);
    try {
        link.SetSocketsInUse(siuOneSocketToRecieveOnly);
        // FAIL also leaves the test, so the calls after the catch block run only when the mode was
        // refused.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "this mode of SocketsInUse is not allowed");
    }
    link.SetSocketsInUse(siuOneSocketToSendAndRecieve);
    EXPECT_EQ(link.SocketsInUse(), siuOneSocketToSendAndRecieve);
    EXPECT_EQ(link.GetTCPClient(), &link.IdTCPClientQuery);
    // In send-only mode there is no TCP client to hand out, so callers of GetTCPClient have to
    // expect null.
    link.SetSocketsInUse(siuOneSocketToSendOnly);
    EXPECT_EQ(link.GetTCPClient(), nullptr);
}

TEST(ServerRequester, DisconnectOfAClosedConnectionTellsTheHandlerOnce) {
    TServerRequester link(QStringLiteral("127.0.0.1"), 1, false, true);
    int disconnects = 0;
    link.InitEventHandlers(
        nullptr, [&](TReceiver*) { ++disconnects; }, nullptr, nullptr, nullptr);
    // The link was never connected, yet the first call still reports a disconnect; the second must
    // stay silent.
    link.Disconnect();
    link.Disconnect();
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(link.Connected());
}

TEST(ServerRequester, ConnectFailureReachesTheCaller) {
    int port = 0;
    {
        TKelmTestServer gone(false);
        port = gone.Start(0);
    } // nothing listens there now
    TServerRequester link(QStringLiteral("127.0.0.1"), port, false, true);
    EXPECT_THROW(link.Connect(1000), ETCPError);
    EXPECT_FALSE(link.Connected());
}

// Both kinds of slash end a folder part, and only the last extension is replaced, so "a.b.c"
// becomes "a.b.txt". Colons and line breaks are dropped from the name, and a name with nothing
// left is stored as plain "txt".
TEST(ListenThread, JournalNamesStayInsideTheFolder) {
    const struct {
        const char* Received;
        const char* Stored;
    } cases[] = {
        {"report.log", "report.txt"},
        {"../evil.log", "evil.txt"},
        {"..\\..\\win.log", "win.txt"},
        {"/etc/cron.d/job", "job.txt"},
        {"a.b.c", "a.b.txt"},
        {"..", "txt"},
        {"", "txt"},
        {"dir/", "txt"},
        {"noext", "noext.txt"},
        {"journal20261105", "journal20261105.txt"},
        {"c:evil.log", "cevil.txt"},
        {"bad\nname.log", "badname.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TListenThread::JournalStoreName(QString::fromUtf8(c.Received)), QString::fromUtf8(c.Stored))
            << c.Received;
}

TEST(ServerRequester, KeyBlockOfThePeerGivesItsKey) {
    const TPeerRSAKey key = TPeerRSAKey::Generate();
    EXPECT_EQ(key.ExponentLine(), QByteArray("010001"));
    EXPECT_EQ(key.ModulusLine().size(), 32);
    for (int i = 0; i < 20; ++i) {
        QByteArray aes(16, '\0');
        // Round 0 fills the key with 0 to 15 and round 15 with 240 to 255, so zero bytes and bytes
        // with the top bit set are both covered; from round 16 on the values wrap and repeat.
        for (int j = 0; j < 16; ++j)
            aes[j] = static_cast<char>(i * 16 + j);
        const QByteArray block = key.EncipherKey(aes);
        ASSERT_EQ(block.size(), 64);
        EXPECT_EQ(TServerRequester::DecipherConnectionKey(key.ModulusLine(), key.ExponentLine(), block), aes);
    }
    // A block that is not the key's fails the exchange.
    TPeerRSAKey other = TPeerRSAKey::Generate();
    // Deciphering with the wrong key has to throw rather than return sixteen wrong bytes.
    EXPECT_ANY_THROW(TServerRequester::DecipherConnectionKey(other.ModulusLine(), other.ExponentLine(),
                                                             key.EncipherKey(QByteArray(16, 'k'))));
}

TEST(Receiver, MessageThirtyEightWithoutAFeedTextMeansTheOldFeed) {
    const struct {
        const char* Name;
        QList<TParameter> Values;
        const char* Description;
    } cases[] = {
        {"no value", {}, "OldVZT"},
        {"zero", {TParameter{258, QStringLiteral("0")}}, "OldVZT"},
        {"unknown tag", {TParameter{4, QVariant()}}, "OldVZT"},
        {"array", {TParameter{0x2003, QVariantList{qint32(1), qint32(2)}}}, "OldVZT"},
        {"feed text", {TParameter{258, QStringLiteral("feed A")}}, "feed A"},
    };
    for (const auto& c : cases) {
        TReceiver receiver;
        // Both fields start with values no case expects, so a message that was ignored cannot
        // pass.
        receiver.VztDescription = QStringLiteral("before");
        receiver.bLastPingSuccessful = false;
        TBaseMessage message(38);
        message.ListParameters = c.Values;
        receiver.GenerateOnMessage(&message, false);
        EXPECT_EQ(receiver.VztDescription, QString::fromLatin1(c.Description)) << c.Name;
        EXPECT_TRUE(receiver.bLastPingSuccessful.load()) << c.Name;
    }
}
