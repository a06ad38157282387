/*
 * Checks a TCP client over loopback connections: the byte layout of integers and lines, read
 * time-outs, a closing peer, dropped input, failed connects and the way through SOCKS and HTTP
 * proxies. In the direct tests the test itself holds the raw server end of the connection, so it
 * can compare the bytes the client sends and choose when the answer arrives. The proxy tests send
 * one line each way through the tunnel, and they tell a refusal of credentials from the proxy's
 * other refusals by the exception type.
 */
#include "AuthProxies.h"
#include "Loopback_fixture.h"
#include "platform/TCPClient.h"

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

namespace {

// A client connected to a raw server socket of the test.
struct TConnectedPair {
    // Declared first because the constructor needs the listening port before the client can
    // connect.
    TLoopbackListener Listener;
    TTCPClient Client;
    int Server = -1;
    TConnectedPair() {
        Client.Host = QStringLiteral("127.0.0.1");
        Client.Port = Listener.Port();
        // Connecting before accepting works in one thread because the kernel completes the
        // handshake for a listening socket and queues the connection until Accept takes it.
        Client.Connect(2000);
        Server = Listener.Accept();
    }
    // A test that closes Server itself must set it to -1, or the same descriptor number would be
    // closed twice.
    ~TConnectedPair() {
        if (Server >= 0)
            close(Server);
    }
};

} // namespace

TEST(TCPClient, BigEndianIntegersLinesAndCountedBlocks) {
    TConnectedPair pair;
    ASSERT_GE(pair.Server, 0);
    // The values show the byte order and the sign: -2 must arrive as ff ff ff fe, and the eight
    // bytes of the 64-bit value all differ, so any swap is seen.
    pair.Client.WriteInt16(2);
    pair.Client.WriteInt32(-2);
    pair.Client.WriteInt64(0x0102030405060708LL);
    pair.Client.WriteLn("server-7");
    // The explicit length is needed because the literal holds a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(ReadExactly(pair.Server, 2), QByteArray("\x00\x02", 2));
    EXPECT_EQ(ReadExactly(pair.Server, 4), QByteArray("\xff\xff\xff\xfe", 4));
    EXPECT_EQ(ReadExactly(pair.Server, 8), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(ReadExactly(pair.Server, 10), QByteArray("server-7\r\n"));

    // One block for six reads of different kinds: 0000000e is 14, fffe is -2, then come a 64-bit
    // value, a line ended by CR LF, one ended by LF alone and three bytes without an end. Each
    // read must leave what follows for the next one.
    WriteAll(pair.Server, QByteArray("\x00\x00\x00\x0e\xff\xfe", 6) +
                              QByteArray("\x80\x00\x00\x00\x00\x00\x00\x01", 8) +
                              "first line\r\nsecond\nabc");
    EXPECT_EQ(pair.Client.ReadInt32(), 14);
    EXPECT_EQ(pair.Client.ReadInt16(), -2);
    // Only the highest and the lowest bit are set, so a lost sign or a value cut to 32 bits would
    // show.
    EXPECT_EQ(pair.Client.ReadInt64(), static_cast<int64_t>(0x8000000000000001ULL));
    EXPECT_EQ(pair.Client.ReadLn(), QByteArray("first line"));
    EXPECT_EQ(pair.Client.ReadLn(), QByteArray("second"));
    QByteArray chunks;
    // The parts are joined before the comparison, so the test does not depend on how the three
    // bytes are split.
    pair.Client.ReadChunks(3, [&](const QByteArray& part) { chunks += part; });
    EXPECT_EQ(chunks, QByteArray("abc"));
}

TEST(TCPClient, ReadTimeoutLeavesTheConnectionUsable) {
    TConnectedPair pair;
    pair.Client.SetReadTimeout(50);
    // Never given up before its time-out, to the microsecond.
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_THROW(pair.Client.ReadInt32(), ETCPReadTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(50));
    EXPECT_TRUE(pair.Client.Connected());
    WriteAll(pair.Server, QByteArray("\x00\x00\x00\x07", 4));
    EXPECT_EQ(pair.Client.ReadInt32(), 7);
}

TEST(TCPClient, TimeoutInTheMiddleOfAValueKeepsWhatArrived) {
    TConnectedPair pair;
    pair.Client.SetReadTimeout(50);
    WriteAll(pair.Server, QByteArray("\x00\x00", 2));
    EXPECT_THROW(pair.Client.ReadInt32(), ETCPReadTimeout);
    // Completes the integer begun above: 00 00 and 01 02 make 0x0102. Had the time-out dropped the
    // first two bytes, the read would take "pa" into the number. The unfinished line is then
    // tested in the same way.
    WriteAll(pair.Server, QByteArray("\x01\x02", 2) + "par");
    EXPECT_EQ(pair.Client.ReadInt32(), 0x0102);
    EXPECT_THROW(pair.Client.ReadLn(), ETCPReadTimeout);
    WriteAll(pair.Server, "tial\n");
    EXPECT_EQ(pair.Client.ReadLn(), QByteArray("partial"));
}

TEST(TCPClient, PeerCloseIsAClosedConnectionNotATimeout) {
    TConnectedPair pair;
    WriteAll(pair.Server, QByteArray("\x00\x01", 2));
    close(pair.Server);
    pair.Server = -1;
    // The limit is long so that the close, which falls after two of the four bytes, ends the read
    // before a time-out could.
    pair.Client.SetReadTimeout(2000);
    EXPECT_THROW(pair.Client.ReadInt32(), ETCPConnectionClosed);
    EXPECT_FALSE(pair.Client.Connected());
}

TEST(TCPClient, OverlongLineIsRefused) {
    TConnectedPair pair;
    WriteAll(pair.Server, QByteArray(100, 'x') + "\n");
    EXPECT_THROW(pair.Client.ReadLn(10), ETCPTooLong);
}

TEST(TCPClient, ClearBufferDropsUnreadInput) {
    TConnectedPair pair;
    WriteAll(pair.Server, "junk junk junk\n");
    // Reading one byte leaves 14 bytes of the line unread; without ClearBuffer the next ReadLn
    // would return "unk junk junk".
    EXPECT_EQ(pair.Client.ReadBytes(1), QByteArray("j"));
    // Lets the rest of the junk arrive first, since bytes that came after ClearBuffer would be
    // read as part of the next line.
    usleep(50000);
    pair.Client.ClearBuffer();
    WriteAll(pair.Server, "next\n");
    EXPECT_EQ(pair.Client.ReadLn(), QByteArray("next"));
}

TEST(TCPClient, ConnectFailuresAreReported) {
    TTCPClient client;
    client.Host = QStringLiteral("127.0.0.1");
    {
        TLoopbackListener gone;
        client.Port = gone.Port();
    } // closed: nothing listens there now
    EXPECT_THROW(client.Connect(1000), ETCPError);
    EXPECT_FALSE(client.Connected());
    client.Port = 0;
    EXPECT_THROW(client.Connect(1000), ETCPError);
    // Reading on a client that has no connection reports a closed connection, not a time-out.
    EXPECT_THROW(client.ReadInt32(), ETCPConnectionClosed);
}

struct TProxyCase {
    // Tells the test proxy which protocol to speak and also begins the name of the test.
    const char* Kind;
    TProxyKind ProxyKind;
    const char* User;
    const char* Password;
    const char* ExpectedHost; // what the proxy is asked to reach
};

class TCPClientProxy : public ::testing::TestWithParam<TProxyCase> {};

TEST_P(TCPClientProxy, ReachesTheTargetThroughTheProxy) {
    const TProxyCase& c = GetParam();
    TLoopbackListener target;
    TTinyProxy proxy(c.Kind);
    TTCPClient client;
    client.Host = QStringLiteral("localhost");
    client.Port = target.Port();
    client.Proxy.Kind = c.ProxyKind;
    client.Proxy.Host = QStringLiteral("127.0.0.1");
    client.Proxy.Port = proxy.Port();
    client.Proxy.UserName = QString::fromLatin1(c.User);
    client.Proxy.Password = QString::fromLatin1(c.Password);
    client.SetReadTimeout(3000);
    client.Connect(3000);
    const int server = target.Accept();
    ASSERT_GE(server, 0);
    client.WriteLn("hello");
    EXPECT_EQ(ReadLineRaw(server), QByteArray("hello"));
    WriteAll(server, "world\n");
    EXPECT_EQ(client.ReadLn(), QByteArray("world"));
    EXPECT_EQ(proxy.RequestedHost(), c.ExpectedHost);
    EXPECT_EQ(proxy.RequestedPort(), target.Port());
    EXPECT_EQ(proxy.RequestedUser(), c.User);
    // SOCKS 4 and 4a requests carry a user but no password, so there is nothing to compare for
    // them.
    if (c.ProxyKind == pkSocks5 || c.ProxyKind == pkHttpConnect) {
        EXPECT_EQ(proxy.RequestedPassword(), c.Password);
    }
    close(server);
}

// The password "pw:x" holds a colon, the character that parts user and password in HTTP basic
// authentication; only the first colon may be taken as the separator.
INSTANTIATE_TEST_SUITE_P(Kinds, TCPClientProxy,
                         ::testing::Values(TProxyCase{"socks4", pkSocks4, "bob", "", "127.0.0.1"},
                                           TProxyCase{"socks4a", pkSocks4A, "", "", "localhost"},
                                           TProxyCase{"socks5", pkSocks5, "", "", "localhost"},
                                           TProxyCase{"socks5", pkSocks5, "alice", "s3cret", "localhost"},
                                           TProxyCase{"http", pkHttpConnect, "", "", "localhost"},
                                           TProxyCase{"http", pkHttpConnect, "carol", "pw:x", "localhost"}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, and two kinds occur
                             // twice; a row with a user name gets a suffix, as in socks5_auth for
                             // "alice".
                             return std::string(info.param.Kind) + (*info.param.User ? "_auth" : "");
                         });

namespace {

// A real proxy that asks for a user name and password (its user "alice", password "s3cret"): the
// right ones reach the target; none, a wrong password or an unknown user are the proxy's refusal of
// credentials, told apart from its other refusals.
void ExpectCredentialsChecked(TProxyKind Kind, int ProxyPort) {
    enum TOutcome { oReached, oCredentialsRefused, oOtherRefusal };
    const struct {
        const char* Name;
        const char* User;
        const char* Password;
        bool TargetUp;
        TOutcome Outcome;
    } cases[] = {
        {"right credentials", "alice", "s3cret", true, oReached},
        {"none", "", "", true, oCredentialsRefused},
        {"wrong password", "alice", "s3cre", true, oCredentialsRefused},
        {"wrong user", "bob", "s3cret", true, oCredentialsRefused},
        {"target down", "alice", "s3cret", false, oOtherRefusal},
    };
    for (const auto& c : cases) {
        TLoopbackListener target;
        int port = target.Port();
        // Takes a port that was just given up, so the proxy accepts the credentials and then fails
        // to reach the target.
        if (!c.TargetUp) {
            TLoopbackListener gone;
            port = gone.Port();
        } // closed: nothing listens there now
        TTCPClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = port;
        client.Proxy.Kind = Kind;
        client.Proxy.Host = QStringLiteral("127.0.0.1");
        client.Proxy.Port = ProxyPort;
        client.Proxy.UserName = QString::fromLatin1(c.User);
        client.Proxy.Password = QString::fromLatin1(c.Password);
        client.SetReadTimeout(10000);
        TOutcome outcome = oReached;
        // Handlers are tried in order, so the credentials refusal stands before the general error;
        // otherwise a handler that matches both would hide the difference.
        try {
            client.Connect(10000);
        } catch (const ETCPProxyAuthRefused&) {
            outcome = oCredentialsRefused;
        } catch (const ETCPError&) {
            outcome = oOtherRefusal;
        }
        EXPECT_EQ(outcome, c.Outcome) << c.Name;
        EXPECT_EQ(client.Connected(), c.Outcome == oReached) << c.Name;
        // Without a tunnel no connection arrives at the target, and Accept would only wait.
        if (outcome != oReached)
            continue;
        const int server = target.Accept(10000);
        // In this helper a failed assertion returns from the helper alone: the remaining cases are
        // skipped, but the calling test goes on.
        ASSERT_GE(server, 0) << c.Name;
        client.WriteLn("hello");
        EXPECT_EQ(ReadLineRaw(server, 10000), QByteArray("hello"));
        WriteAll(server, "world\n");
        EXPECT_EQ(client.ReadLn(), QByteArray("world"));
        close(server);
    }
}

} // namespace

// tinyproxy answers wrong credentials 401, not 407.
TEST(TCPClient, HttpProxyAskingForCredentials) {
    ASSERT_FALSE(kelm_test::TBasicAuthProxy::Program().isEmpty())
        << "tinyproxy is missing: run scripts/setup";
    kelm_test::TBasicAuthProxy proxy("alice", "s3cret");
    ExpectCredentialsChecked(pkHttpConnect, proxy.Port());
    // The proxy's own log proves that the tunnel was asked of it and that the client did not go
    // straight to the target.
    EXPECT_TRUE(proxy.Log().contains("CONNECT 127.0.0.1:")) << proxy.Log().toStdString();
}

// microsocks accepts no method when none but "no authentication" is offered, and answers a failed
// user name and password check with a non-zero status.
TEST(TCPClient, Socks5ProxyAskingForCredentials) {
    if (kelm_test::TSocks5AuthProxy::Program().isEmpty())
        GTEST_SKIP() << "microsocks is not installed: run scripts/setup";
    kelm_test::TSocks5AuthProxy proxy("alice", "s3cret");
    ExpectCredentialsChecked(pkSocks5, proxy.Port());
}

// A SOCKS 5 proxy that accepts neither method when a user name and password are offered wants
// something else than credentials: that stays the proxy's other refusal.
TEST(TCPClient, Socks5AnswersToTheCredentials) {
    // The answers follow the SOCKS 5 layout: version 5 with method ff accepts none of the offered
    // methods; version 5 with method 2 asks for user name and password, and the 01 01 after it is
    // that check's version and a non-zero, failed status.
    const struct {
        const char* Name;
        const char* User;
        QByteArray Answer;
        bool CredentialsRefused;
    } cases[] = {
        {"no method, none offered", "", QByteArray("\x05\xff", 2), true},
        {"no method, credentials offered", "alice", QByteArray("\x05\xff", 2), false},
        {"credentials refused", "alice", QByteArray("\x05\x02\x01\x01", 4), true},
        {"no SOCKS 5 answer", "", QByteArray("\x04\x00", 2), false},
    };
    for (const auto& c : cases) {
        TTCPClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = 4000;
        client.Proxy.Kind = pkSocks5;
        client.Proxy.UserName = QString::fromLatin1(c.User);
        client.Proxy.Password = QStringLiteral("pw");
        // The handshake reads its answer from memory and Connect is not called, so nothing has to
        // listen on the port given above.
        client.AttachMemory(c.Answer);
        bool refused = false;
        bool failed = false;
        try {
            client.ProxyHandshake(1000);
        } catch (const ETCPProxyAuthRefused&) {
            refused = true;
        } catch (const ETCPError&) {
            failed = true;
        }
        EXPECT_EQ(refused, c.CredentialsRefused) << c.Name;
        // Exactly one of the two flags must be set, so a handshake that ends without an exception
        // fails in every case.
        EXPECT_EQ(failed, !c.CredentialsRefused) << c.Name;
    }
}

TEST(TCPClient, ProxyRefusalIsAConnectFailure) {
    for (auto [kind, proxyKind] :
         {std::pair{"socks4", pkSocks4}, std::pair{"socks5", pkSocks5}, std::pair{"http", pkHttpConnect}}) {
        TLoopbackListener target;
        TTinyProxy proxy(kind, /*Refuse=*/true);
        TTCPClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = target.Port();
        client.Proxy.Kind = proxyKind;
        client.Proxy.Host = QStringLiteral("127.0.0.1");
        client.Proxy.Port = proxy.Port();
        // The client does reach the proxy here; the refusal to go on to the target must still fail
        // the whole Connect and leave no connection behind.
        EXPECT_THROW(client.Connect(3000), ETCPError) << kind;
        EXPECT_FALSE(client.Connected()) << kind;
    }
}
