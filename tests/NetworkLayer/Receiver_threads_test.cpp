/*
 * Runs a real link against a scripted peer over local sockets and checks what the listen thread
 * hands over, on which thread, in which order, and how the link ends. A test connects, pushes
 * whole, broken or cut frames through the peer's session, and pumps the main thread until the
 * recorder has seen the expected events. Messages and journal files are handled on the main
 * thread, which therefore has to be pumped, while quotes are handled on the listen thread. Several
 * tests pump on for a short while after the expected event, so that a surplus or repeated one
 * would still be noticed. Others put a time limit on a disconnect or on the destruction of the
 * link, to catch a thread that stays blocked.
 */
#include "../platform/FullListener.h"
#include "Link_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Frame codes and lengths travel high byte first. A negative value keeps its two's complement
// form, so -1 becomes FF FF FF FF.
QByteArray BE32(int32_t V) {
    QByteArray b(4, '\0');
    qToBigEndian<qint32>(V, b.data());
    return b;
}
// A quote frame gives its length in 64 bits, where a message frame uses 32.
QByteArray BE64(int64_t V) {
    QByteArray b(8, '\0');
    qToBigEndian<qint64>(V, b.data());
    return b;
}

} // namespace

// The handshake on both sockets, with and without the server-id line, with and without the key.
class HandshakeTest : public LinkTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(HandshakeTest, BothSocketsCarryTheirKindAndOneClientNumber) {
    const auto [withServerId, crypting] = GetParam();
    const QString serverId = withServerId ? QStringLiteral("qbx-17") : QString();
    ConnectLink(crypting, serverId);
    // The key the peer chose is the key the link now uses (all zero without the exchange).
    EXPECT_EQ(Link->GetCipher()->GetKey(), Session->AesKey);
    // One check for both settings: the key is all zero exactly when no exchange was asked for.
    EXPECT_EQ(Session->AesKey == QByteArray(16, '\0'), !crypting);
    EXPECT_TRUE(Link->Connected());
    EXPECT_EQ(Session->QueryKind, 2);
    EXPECT_EQ(Session->ReceiveKind, 0);
    EXPECT_EQ(Session->ClientNumber, Link->UniqueServerNumber());
    EXPECT_EQ(Session->QuerySentServerIdLine, withServerId);
    EXPECT_EQ(Session->ReceiveSentServerIdLine, withServerId);
    EXPECT_EQ(Session->QueryServerId, serverId);
    EXPECT_EQ(Session->ReceiveServerId, serverId);
    EXPECT_EQ(Rec.Connects.load(), 1);
    Link->Connect(3000); // connected already: nothing happens
    EXPECT_EQ(Peer->Sessions().size(), 1u);
    // Every session gets a new number.
    Link->Disconnect();
    Link->Connect(3000);
    // The second session is complete only once its receive socket has arrived too, so the wait
    // covers both before the numbers are compared.
    ASSERT_TRUE(
        PumpUntil([&] { return Peer->Sessions().size() == 2 && Peer->Sessions()[1]->HasReceiveSocket(); }));
    // Session still points to the first session, so the old and the new number can be compared
    // after the reconnect.
    EXPECT_NE(Peer->Sessions()[1]->ClientNumber, Session->ClientNumber);
    EXPECT_EQ(Peer->Sessions()[1]->ClientNumber, Link->UniqueServerNumber());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HandshakeTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest wants unique names of plain letters and digits. The two
                             // flags give four, for example "WithServerIdPlain".
                             return std::string(std::get<0>(info.param) ? "WithServerId"
                                                                        : "WithoutServerId") +
                                    (std::get<1>(info.param) ? "Ciphered" : "Plain");
                         });

TEST_F(LinkTest, EncipheredMessagesArriveReadable) {
    ConnectLink(true);
    ASSERT_TRUE(
        Session->PushMessage(16, {QVariant(qint32(42)), QVariant(QStringLiteral("EURUSD")), QVariant(1.5)}));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 1; }));
    const auto message = Rec.Messages()[0];
    EXPECT_EQ(message.Code, 16);
    EXPECT_EQ(message.Values, (QVariantList{qint32(42), QStringLiteral("EURUSD"), 1.5}));
    EXPECT_TRUE(message.OnMainThread);
    EXPECT_TRUE(Rec.Unknown().isEmpty());
}

TEST_F(LinkTest, KeyExchangeFailureDisconnectsAndReachesTheCaller) {
    StartPeer(false); // sends no key
    // The link asks for the key exchange while the peer was started without it. Connect has to
    // give up with an exception and must not leave a half-open link that counts as connected.
    Link = std::make_unique<TServerRequester>(QStringLiteral("127.0.0.1"), Peer->Port(), true, true);
    Rec.Wire(*Link);
    EXPECT_THROW(Link->Connect(300), ETCPError);
    EXPECT_FALSE(Link->Connected());
}

TEST_F(LinkTest, MessagesReachTheMainThreadInOrder) {
    ConnectLink(false);
    ASSERT_TRUE(Session->PushMessage(1005, {QVariant(qint32(7)), QVariant(QStringLiteral("ab"))}));
    // The ping answer sits between two messages, so it also shows that its bytes are consumed
    // completely: a byte too few or too many would put the next frame out of step.
    ASSERT_TRUE(Session->Push(TPeerSession::PingAnswerFrame())); // consumed, nothing handed over
    ASSERT_TRUE(Session->PushMessage(38, {QVariant(QStringLiteral("0"))}));
    ASSERT_TRUE(Session->PushMessage(38, {QVariant(QStringLiteral("feed A"))}));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 3; }));
    const auto messages = Rec.Messages();
    EXPECT_EQ(messages[0].Code, 1005);
    EXPECT_EQ(messages[0].Values, (QVariantList{qint32(7), QStringLiteral("ab")}));
    EXPECT_EQ(messages[1].Code, 38);
    EXPECT_EQ(messages[2].Code, 38);
    for (const auto& m : messages)
        EXPECT_TRUE(m.OnMainThread);
    // Both messages with code 38 are handed over, and each sets the description, so the later text
    // is the one that remains.
    EXPECT_EQ(Link->VztDescription, QStringLiteral("feed A"));
    EXPECT_TRUE(Rec.Unknown().isEmpty());
    EXPECT_TRUE(Link->Connected());
    EXPECT_GT(Link->GetReceivedBytesFromReceiver(), 0);
}

TEST_F(LinkTest, MessageThirtyEightWithZeroMeansTheOldFeed) {
    ConnectLink(false);
    ASSERT_TRUE(Session->PushMessage(38, {QVariant(QStringLiteral("0"))}));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 1; }));
    // The text "0" is not taken as it stands but replaced by a fixed name.
    EXPECT_EQ(Link->VztDescription, QStringLiteral("OldVZT"));
}

TEST_F(LinkTest, QuotesReachTheHookOnTheListenThread) {
    ConnectLink(false);
    ASSERT_TRUE(
        Session->PushQuote(TKELMQuote(QStringLiteral("EURUSD"), 1.08123, 1.08131, 46000.5, 5, false)));
    // Bid 0: an error quote, not handed over. Written by hand, as the quote record never holds one.
    QByteArray zeroBid("\x03\x00"
                       "B\0A\0D\0"
                       "\0\0\0\0"
                       "\x10\0\0\0"
                       "\x05\0\0\0",
                       20);
    const double time = 46000.5;
    // The time goes in as the eight raw bytes of the double, which brings the record to 28 bytes,
    // the length announced in the frame.
    zeroBid.append(reinterpret_cast<const char*>(&time), 8);
    ASSERT_TRUE(Session->Push(BE32(14) + BE64(zeroBid.size()) + zeroBid));
    ASSERT_TRUE(
        Session->PushQuote(TKELMQuote(QStringLiteral("XAUUSD"), 2010.5, 2011.25, 46000.75, 2, false)));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Quotes().size() >= 2; }));
    // The condition is never true, so this pumps for the full 100 ms. A wrongly delivered third
    // quote would show up in that time.
    PumpUntil([] { return false; }, 100);
    const auto quotes = Rec.Quotes();
    ASSERT_EQ(quotes.size(), 2);
    EXPECT_EQ(quotes[0].Name, QStringLiteral("EURUSD"));
    EXPECT_DOUBLE_EQ(quotes[0].Bid, 1.08123);
    EXPECT_DOUBLE_EQ(quotes[0].Ask, 1.08131);
    EXPECT_DOUBLE_EQ(quotes[0].Time, 46000.5);
    EXPECT_EQ(quotes[0].Digits, 5);
    // The hook runs directly on the listen thread, so a handler that shares data with the main
    // thread needs its own locking.
    EXPECT_FALSE(quotes[0].OnMainThread);
    EXPECT_EQ(quotes[1].Name, QStringLiteral("XAUUSD"));
    EXPECT_DOUBLE_EQ(quotes[1].Ask, 2011.25);
}

TEST_F(LinkTest, JournalFilesStayInsideTheJournalFolder) {
    ConnectLink(false);
    ASSERT_TRUE(Session->PushJournalFile("report.log", "line 1\nline 2\n"));
    ASSERT_TRUE(Session->PushJournalFile("../evil.log", "evil"));
    ASSERT_TRUE(Session->PushJournalFile("report.log", "replaced"));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Journals().size() == 3; }));
    const auto journals = Rec.Journals();
    EXPECT_EQ(journals[0].Data.FileName, QStringLiteral("report.log"));
    // The size is the 14 bytes of the two lines, 7 each with their line ends.
    EXPECT_EQ(journals[0].Data.FileSize, 14);
    EXPECT_TRUE(journals[0].OnMainThread);
    // The handler gets the name as the peer sent it. The path part is dropped only for the file on
    // disk, where ".log" also becomes ".txt".
    EXPECT_EQ(journals[1].Data.FileName, QStringLiteral("../evil.log"));
    QFile report(JournalFolder() + QStringLiteral("/report.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The third push used the same name again, and its content takes the place of the first
    // instead of being added to it.
    EXPECT_EQ(report.readAll(), QByteArray("replaced"));
    QFile evil(JournalFolder() + QStringLiteral("/evil.txt"));
    ASSERT_TRUE(evil.open(QIODevice::ReadOnly));
    EXPECT_EQ(evil.readAll(), QByteArray("evil"));
    QDir parent(JournalFolder() + QStringLiteral("/.."));
    // A file written through the "../" would turn up here, one level above the journal folder.
    EXPECT_EQ(parent.entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(JournalFolder()).entryList(QDir::Files), (QStringList{"evil.txt", "report.txt"}));
    EXPECT_TRUE(Link->Connected());
}

// While the main thread handles a message the listen thread reads on: a journal file that came
// after the message is on disk before its handler ends. Every hand-over still comes in the order of
// the frames: a quote (handed over on the listen thread) waits for the message before it, and so
// does the disconnect after a frame that puts the stream out of step.
TEST_F(LinkTest, HandOversKeepTheFramesOrderWhileTheNextFrameIsRead) {
    ConnectLink(false);
    std::mutex lock;
    QStringList order;
    // Quotes are noted on the listen thread and the other events on the main thread, so the list
    // is guarded by a lock.
    auto note = [&](const QString& What) {
        std::lock_guard<std::mutex> guard(lock);
        order << What;
    };
    const QString journal = JournalFolder() + QStringLiteral("/next.txt");
    bool journalReadDuringTheMessage = false;
    Link->InitEventHandlers(
        nullptr, [&](TReceiver*) { note(QStringLiteral("disconnect")); },
        [&](TReceiver*, const TKELMQuote& Q) { note(QStringLiteral("quote ") + Q.SymbolName); },
        [&](TReceiver*, TBaseMessage* M) {
            const int number = M->ListParameters.at(0).Value.toInt();
            if (number == 1)
                journalReadDuringTheMessage =
                    WaitFor([&] { return QFile::exists(journal); }, std::chrono::seconds(3));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the frames behind wait
            note(QStringLiteral("message ") + QString::number(number));
        },
        [&](TReceiver*, const TJournalFileData& D) { note(QStringLiteral("journal ") + D.FileName); });
    Link->InitUnknownMessageHandler([&](TReceiver*, const QString& Text) { note(QStringLiteral("unknown ") + Text); });
    QByteArray frames = Session->MessageFrame(1005, {QVariant(qint32(1))});
    frames += TPeerSession::JournalFrame("next.log", "text");
    frames += Session->MessageFrame(1005, {QVariant(qint32(2))});
    frames += TPeerSession::QuoteFrame(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 46000.5, 5, false));
    frames += Session->MessageFrame(1005, {QVariant(qint32(3))});
    frames += BE32(0); // out of step
    // The six frames go out in one push, so the later ones are there to be read while the first is
    // still being handled.
    ASSERT_TRUE(Session->Push(frames));
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return order.contains(QStringLiteral("disconnect"));
    }));
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(journalReadDuringTheMessage);
    std::lock_guard<std::mutex> guard(lock);
    // The journal file was on disk during message 1, yet its event comes after that message:
    // reading runs ahead, handing over does not. The code 0 is reported as unknown "22" before the
    // disconnect.
    EXPECT_EQ(order, (QStringList{"message 1", "journal next.log", "message 2", "quote EURUSD", "message 3",
                                  "unknown 22", "disconnect"}));
}

// The traffic counter adds each frame's body once, at its hand-over, though the next frame may
// already be read by then.
TEST_F(LinkTest, TrafficCountsEachHandedOverFrameOnce) {
    ConnectLink(false);
    // Atomic, because the quote handler counts on the listen thread and the message handler on the
    // main thread.
    std::atomic<int> handled{0};
    Link->InitEventHandlers(
        nullptr, nullptr, [&](TReceiver*, const TKELMQuote&) { ++handled; },
        [&](TReceiver*, TBaseMessage*) {
            // The pause gives the listen thread time to read the next frame, so a count made at
            // reading instead of at the hand-over could go wrong here.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++handled;
        },
        nullptr);
    const QByteArray messages[] = {Session->MessageFrame(1005, {QVariant(QString(300, QLatin1Char('a')))}),
                                   Session->MessageFrame(1005, {QVariant(qint32(2))}),
                                   Session->MessageFrame(1006, {QVariant(1.5), QVariant(QStringLiteral("b"))})};
    const QByteArray quote =
        TPeerSession::QuoteFrame(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 46000.5, 5, false));
    // A quote frame has 4 bytes of code and 8 of length before its body, a message frame 4 and 4.
    // Only the bodies count as traffic.
    int64_t bodies = quote.size() - 12; // code and 64-bit length
    for (const QByteArray& m : messages)
        bodies += m.size() - 8; // code and 32-bit length
    ASSERT_TRUE(Session->Push(messages[0] + messages[1] + quote + messages[2]));
    ASSERT_TRUE(PumpUntil([&] { return handled.load() == 4; }));
    PumpUntil([] { return false; }, 100);
    // Checked after the extra pumping, so a frame counted a second time after its handler would
    // still be seen.
    EXPECT_EQ(Link->ReceivedBytes.load(), bodies);
    EXPECT_EQ(Link->GetReceivedBytesFromReceiver(), bodies);
}

// While a handler runs, the next message already waits in the main thread's queue (so the main
// thread need not wait for the listen thread to wake up), and it is counted once, by its handler.
TEST_F(LinkTest, TheNextMessageWaitsOnTheMainThreadWhileAHandlerRuns) {
    ConnectLink(false);
    QByteArray frames[3];
    int64_t bodies[3];
    for (int i = 0; i < 3; ++i) {
        frames[i] = Session->MessageFrame(1005, {QVariant(qint32(i + 1)), QVariant(QString(100 * i, QLatin1Char('x')))});
        // Taken from the finished frame, because the body is compressed and its size does not
        // follow from the text length.
        bodies[i] = frames[i].size() - 8; // code and 32-bit length
    }
    QList<int> order;
    bool nextWaitedDuringTheFirst = false;
    Link->InitEventHandlers(
        nullptr, nullptr, nullptr,
        [&](TReceiver*, TBaseMessage* M) {
            const int number = M->ListParameters.at(0).Value.toInt();
            if (number == 1)
                nextWaitedDuringTheFirst = WaitFor(
                    [&] { return Link->GetReceivedBytesFromReceiver() == bodies[0] + bodies[1]; });
            // Needs no lock, because the message handler and the waiting test both run on the main
            // thread.
            order << number;
        },
        nullptr);
    ASSERT_TRUE(Session->Push(frames[0] + frames[1] + frames[2]));
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_TRUE(nextWaitedDuringTheFirst);
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
    // Counting the waiting message early must not add it again when its handler runs, so both
    // totals end at the plain sum of the three bodies.
    EXPECT_EQ(Link->ReceivedBytes.load(), bodies[0] + bodies[1] + bodies[2]);
    EXPECT_EQ(Link->GetReceivedBytesFromReceiver(), bodies[0] + bodies[1] + bodies[2]);
}

// Frames that put the stream out of step: the link reports what it can and disconnects.
struct TBadFrame {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* Name;
    QByteArray Frame;
    const char* Unknown; // what the unknown-message handler gets, "" for nothing
};

class BadFrameTest : public LinkTest, public ::testing::WithParamInterface<TBadFrame> {};

TEST_P(BadFrameTest, GivesABrokenMessageAndADisconnect) {
    TListenLimits limits;
    // Both limits are 1000, so the oversized cases with 1001 lie just one byte above them.
    limits.MaxMessageBody = 1000;
    limits.MaxJournalFile = 1000;
    ConnectLink(false, QString(), &limits);
    // The extra 64 bytes make sure that the link does not merely wait for more input. Taking them
    // for further frames would produce additional events, which the checks below would catch.
    ASSERT_TRUE(Session->Push(GetParam().Frame + QByteArray(64, 'x')));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() > 0; }));
    PumpUntil([] { return false; }, 200);
    // Several things can end a link at about the same time, but the hook may fire just once.
    EXPECT_EQ(Rec.Disconnects.load(), 1);
    EXPECT_FALSE(Link->Connected());
    const QString unknown = QString::fromLatin1(GetParam().Unknown);
    // A wrong length or code of a message is reported before the disconnect. For a quote, a
    // journal file or a ping answer the link ends without a report.
    EXPECT_EQ(Rec.Unknown(), unknown.isEmpty() ? QStringList() : QStringList{unknown});
    EXPECT_TRUE(Rec.Messages().isEmpty());
    EXPECT_TRUE(Rec.Journals().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrameTest,
    ::testing::Values(TBadFrame{"OversizedBody", BE32(20) + BE32(1001), "14"},
                      TBadFrame{"NegativeBody", BE32(20) + BE32(-1), "14"},
                      TBadFrame{"CodeZero", BE32(0), "22"}, TBadFrame{"Code2099", BE32(2099), "22"},
                      TBadFrame{"OversizedQuote", BE32(14) + BE64(65567), ""},
                      TBadFrame{"OversizedJournal", BE32(69) + "1001\r\nbig.log\r\n", ""},
                      TBadFrame{"JournalSizeNotANumber", BE32(69) + "12a\r\nx.log\r\n", ""},
                      TBadFrame{"NotAPingAnswer", BE32(28783) + BE32(1), ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A code of -1 read from the server is a wrong code like any other, not the idle read it stands
// for inside the thread: the frame after it must not be taken as in step.
TEST_F(LinkTest, ReceivedCodeMinusOneIsAWrongCode) {
    ConnectLink(false);
    // The valid message behind the wrong code must not arrive, since after such a code the start
    // of the next frame can no longer be relied on.
    ASSERT_TRUE(Session->Push(BE32(-1) + Session->MessageFrame(1006, {QVariant(qint32(1))})));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() > 0; }));
    EXPECT_EQ(Rec.Unknown(), QStringList{"22"});
    EXPECT_TRUE(Rec.Messages().isEmpty());
}

TEST_F(LinkTest, BulkCodesHaveTheirOwnBodyLimit) {
    TListenLimits limits;
    limits.MaxMessageBody = 100;
    ConnectLink(false, QString(), &limits);
    QString big;
    for (int i = 0; i < 400; ++i)
        big += QChar(0x4E00 + (i * 7919) % 5000); // compresses badly: the body passes 100 bytes
    const QByteArray frame = Session->MessageFrame(2082, {QVariant(big)});
    // 108 is the 8-byte header plus the limit of 100, so this makes certain that the body really
    // exceeds the general limit.
    ASSERT_GT(frame.size(), 108);
    ASSERT_TRUE(Session->Push(frame));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 1; }));
    EXPECT_EQ(Rec.Messages()[0].Values, QVariantList{big});
    QByteArray same = frame;
    // Overwrites just the code in the first four bytes. The same body that passed under 2082 is
    // now measured against the general limit and refused.
    qToBigEndian<qint32>(2081, same.data());
    ASSERT_TRUE(Session->Push(same));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() == 1; }));
    EXPECT_EQ(Rec.Unknown(), QStringList{"14"});
}

TEST_F(LinkTest, BodyThatDoesNotInflateKeepsTheLinkUp) {
    ConnectLink(false);
    // The length matches the five bytes that follow, so the stream stays in step although the body
    // cannot be unpacked. The message is dropped and the next frame is read as usual.
    ASSERT_TRUE(Session->Push(BE32(1005) + BE32(5) + "12345"));
    ASSERT_TRUE(Session->PushMessage(1006, {QVariant(qint32(1))}));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 1; }));
    EXPECT_EQ(Rec.Messages()[0].Code, 1006);
    EXPECT_TRUE(Link->Connected());
    EXPECT_EQ(Rec.Disconnects.load(), 0);
}

std::string CutName(size_t Index) {
    // The order has to match the list of values given to the suite below, because a name is picked
    // by its index.
    const char* names[] = {"BetweenFrames", "InQuote", "InJournalFile", "InMessage", "InFrameCode"};
    return names[Index];
}

// The peer goes away, between frames or in the middle of one.
class PeerCloseTest : public LinkTest, public ::testing::WithParamInterface<QByteArray> {};

TEST_P(PeerCloseTest, FiresTheDisconnectHookExactlyOnce) {
    ConnectLink(false);
    // The empty case closes the connection between two frames, without sending anything first.
    if (!GetParam().isEmpty()) {
        ASSERT_TRUE(Session->Push(GetParam()));
    }
    Session->Close();
    ASSERT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() > 0; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Rec.Disconnects.load(), 1);
    EXPECT_FALSE(Link->Connected());
    Link.reset();
    // Destroying a link that is already disconnected must not fire the hook again.
    EXPECT_EQ(Rec.Disconnects.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cut, PeerCloseTest,
                         ::testing::Values(QByteArray(), BE32(14) + QByteArray(2, '\0'),
                                           BE32(69) + "5\r\nx.log\r\nab", BE32(1005) + BE32(50) + "zz",
                                           QByteArray(2, '\0')),
                         [](const auto& info) { return CutName(info.index); });

TEST_F(LinkTest, DisconnectReturnsAtOnceWhileAReadIsBlocked) {
    ConnectLink(false);
    // Half a frame: the listen thread now waits up to 20 s for the rest.
    ASSERT_TRUE(Session->Push(BE32(1005) + BE32(100) + "partial"));
    // Gives the listen thread time to take in the code and the length and to block in the read of
    // the body.
    PumpUntil([] { return false; }, 200);
    const auto start = std::chrono::steady_clock::now();
    Link->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(Link->Connected());
    // Nothing was pumped since the call, so the hook has already run by the time Disconnect
    // returns.
    EXPECT_EQ(Rec.Disconnects.load(), 1);
    const auto destroy = std::chrono::steady_clock::now();
    Link.reset(); // joins the listen thread
    EXPECT_LT(std::chrono::steady_clock::now() - destroy, std::chrono::seconds(1));
}

TEST_F(LinkTest, DisconnectWhileAMessageWaitsForTheMainThread) {
    ConnectLink(false);
    ASSERT_TRUE(Session->PushMessage(1005, {QVariant(qint32(1))}));
    // The main thread does not pump: the listen thread waits in its hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    Link->Disconnect();
    Link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The hand-over may still sit in the main thread's queue after the link is gone. Running the
    // queue now must neither deliver the message nor touch the destroyed link.
    QCoreApplication::processEvents(); // the abandoned hand-over is dropped
    EXPECT_TRUE(Rec.Messages().isEmpty());
}

TEST_F(LinkTest, OneSocketCarriesEverythingInTheArchiveMode) {
    StartPeer(false);
    Link = std::make_unique<TServerRequester>(QStringLiteral("127.0.0.1"), Peer->Port(), false, true);
    Link->ConnectionType = ctArchive;
    // The choice of sockets is made before Connect. Once the link is up it is refused with an
    // exception, as checked further down.
    Link->SetSocketsInUse(siuOneSocketToSendAndRecieve);
    Rec.Wire(*Link);
    Link->Connect(3000);
    ASSERT_TRUE(PumpUntil([&] { return Peer->Sessions().size() == 1; }));
    const TPeerSessionPtr session = Peer->Sessions()[0];
    // The kind sent on the query socket is 1 here, where the link with two sockets sends 2.
    EXPECT_EQ(session->QueryKind, 1);
    EXPECT_FALSE(session->HasReceiveSocket());
    EXPECT_THROW(Link->SetSocketsInUse(siuBoth), std::runtime_error); // not while connected
    // With no receive socket, a message sent on the query socket has to come through the same
    // hand-over as a pushed one.
    ASSERT_TRUE(session->SendOnQuery(session->MessageFrame(1005, {QVariant(qint32(3))})));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Messages().size() == 1; }));
    EXPECT_EQ(Rec.Messages()[0].Values, QVariantList{qint32(3)});
}

TEST_F(LinkTest, HandlerMayDisconnectTheLink) {
    ConnectLink(false);
    std::atomic<int> disconnects{0};
    Link->InitEventHandlers(
        nullptr, [&](TReceiver*) { ++disconnects; }, nullptr,
        [&](TReceiver* Sender, TBaseMessage*) { Sender->Disconnect(); }, nullptr);
    ASSERT_TRUE(Session->PushMessage(1005, {QVariant(qint32(1))}));
    ASSERT_TRUE(PumpUntil([&] { return disconnects.load() == 1; }));
    EXPECT_FALSE(Link->Connected());
    const auto start = std::chrono::steady_clock::now();
    // Destruction joins the listen thread, so it has to have left its hand-over by then.
    Link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(disconnects.load(), 1);
}

TEST_F(LinkTest, PeerAnswersRequestsByScriptAndPings) {
    StartPeer(true);
    Peer->SetScript(2001, [](TPeerSession& S, const TBaseMessage& Request) {
        TPeerReply reply;
        // The second parameter decides the result, 162 for "secret" and 167 for anything else,
        // including a missing parameter, which reads as an empty value.
        reply.Result =
            Request.ListParameters.value(1).Value.toString() == QLatin1String("secret") ? 162 : 167;
        // The answer follows the result on the query socket, while the push goes to the receive
        // socket.
        reply.Answers.append(S.MessageFrame(2, {QVariant(QStringLiteral("welcome"))}));
        reply.Pushes.append(S.MessageFrame(16, {QVariant(qint32(99))}));
        return reply;
    });
    ConnectLink(true);
    std::mutex logLock;
    QStringList log;
    // The sink refers to the local list and its lock, so it has to be taken away again before this
    // test ends. The lock is needed because log lines can come from another thread than the one
    // that pumps.
    SetLogSink([&](const QString& Text, const QString&, int, int) {
        std::lock_guard<std::mutex> guard(logLock);
        log.append(Text);
    });

    // A request written by hand on the query socket: result frame, then the answer frame.
    TTCPClient& query = Link->IdTCPClientQuery;
    query.SetReadTimeout(3000);
    query.WriteBytes(TBaseMessage(2001, {QVariant(qint32(99)), QVariant(QStringLiteral("secret"))})
                         .GenerateFrame(nullptr));
    // A result frame repeats the code of the request, followed by the length and the compressed
    // body.
    EXPECT_EQ(query.ReadInt32(), 2001);
    QByteArray body = query.ReadBytes(query.ReadInt32());
    DecompressStream(body);
    uint8_t result = 0;
    // This form of the constructor also takes the result value out of the body. The answer frame
    // below has none and is read without it.
    TBaseMessage resultFrame(2001, QByteArrayView(body), nullptr, result);
    EXPECT_FALSE(resultFrame.IsWrong());
    EXPECT_EQ(result, 162);
    EXPECT_EQ(query.ReadInt32(), 2);
    body = query.ReadBytes(query.ReadInt32());
    DecompressStream(body);
    TBaseMessage answer(2, QByteArrayView(body), nullptr);
    ASSERT_EQ(answer.ListParameters.size(), 1);
    EXPECT_EQ(answer.ListParameters[0].Value.toString(), QStringLiteral("welcome"));
    EXPECT_EQ(Session->RequestCodes(), QList<int>{2001});

    // The push after it arrives enciphered on the receive socket; a ping line gets its answer.
    Link->GetTCPClient()->WriteLn("ping");
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> guard(logLock);
        return Rec.Messages().size() == 1 && log.contains(QStringLiteral("Pong!"));
    }));
    SetLogSink({});
    EXPECT_EQ(Rec.Messages()[0].Code, 16);
    EXPECT_EQ(Rec.Messages()[0].Values, QVariantList{qint32(99)});
    EXPECT_EQ(Session->ReceiveLines(), QList<QByteArray>{"ping"});
    EXPECT_TRUE(Link->Connected());
}

namespace {

// Sockets of the peer (local port Port) that the client closed and the peer did not.
int HalfClosedPeerSockets(int Port) {
    // Linux lists its IPv4 sockets here, one per line, with the local address in the second column
    // and the state in the fourth.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // The table writes the port as four upper-case hex digits after a colon, so port 8080 is
    // searched for as ":1F90".
    const QByteArray local = ':' + QByteArray::number(Port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The size check also skips the empty piece after the last line break.
        if (f.size() > 3 && f[1].endsWith(local) && f[3] == "08") // CLOSE_WAIT
            ++count;
    }
    return count;
}

} // namespace

TEST_F(LinkTest, PeerClosesTheSocketsOfAClientThatLeft) {
    StartPeer(false);
    for (int i = 0; i < 2; ++i) {
        ConnectLink(false);
        Link.reset();
    }
    // A client that leaves puts the peer's socket into CLOSE_WAIT until the peer closes it as
    // well, so the count has to fall back to 0 after two clients.
    EXPECT_TRUE(PumpUntil([&] { return HalfClosedPeerSockets(Peer->Port()) == 0; }, 3000));
}

TEST_F(LinkTest, PeerDropsAClientWhoseRequestIsTooBig) {
    StartPeer(false);
    Peer->MaxRequestBody = 10;
    ConnectLink(false);
    const QByteArray frame =
        TBaseMessage(2001, {QVariant(QString(50, QLatin1Char('x')))}).GenerateFrame(nullptr);
    // The body is compressed, so its size does not follow from the 50 characters. This makes sure
    // that it is above the limit of 10, next to the 8 header bytes.
    ASSERT_GT(frame.size(), 8 + 10);
    Link->IdTCPClientQuery.WriteBytes(frame);
    // The peer closes both sockets: the listen thread sees it and disconnects the link.
    EXPECT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() == 1; }, 3000));
    EXPECT_FALSE(Link->Connected());
}

TEST_F(LinkTest, DisconnectEndsAConnectThatWaitsForTheServer) {
    // This listener leaves a new connection pending, so the Connect below stays in its wait until
    // something ends it.
    TFullListener first;
    ASSERT_TRUE(first.IsValid());

    Link = std::make_unique<TServerRequester>(first.Host(), first.Port(), false, true);
    Rec.Wire(*Link);
    std::atomic<bool> failed{false}, done{false};
    std::thread connecting([&] {
        try {
            Link->Connect(20000);
        } catch (const ETCPError&) {
            failed = true;
        }
        done = true;
    });
    // Until the connect holds the connection's lock.
    while (!done.load() && Link->TryLock()) {
        Link->UnLock();
        std::this_thread::yield();
    }
    const auto start = std::chrono::steady_clock::now();
    Link->Disconnect();
    // The connect was given 20000 ms, so staying under 2 seconds shows that Disconnect breaks the
    // wait off instead of sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    connecting.join();
    EXPECT_TRUE(failed.load());
    EXPECT_FALSE(Link->Connected());
}

// A handler on the main thread while another thread reconnects: the reconnect must not hold the
// connection's lock while it waits for the old listen thread, which waits for this handler.
TEST_F(LinkTest, ReconnectDoesNotHoldTheLockWhileTheOldListenThreadWaitsForTheMainThread) {
    ConnectLink(false);
    std::thread reconnecting;
    std::atomic<bool> lockTaken{false}, reconnected{false};
    Link->InitEventHandlers(
        nullptr, nullptr, nullptr,
        [&](TReceiver*, TBaseMessage*) {
            // Just the first message starts the thread. Assigning to a std::thread that is still
            // joinable would end the program.
            if (reconnecting.joinable())
                return;
            reconnecting = std::thread([&] {
                Link->Disconnect();
                try {
                    Link->Connect(3000);
                    reconnected = true;
                } catch (const std::exception&) {
                }
            });
            // Give the reconnect the time to reach the server, then want the lock as Disconnect does.
            PumpUntil([&] { return Peer->Sessions().size() == 2; }, 1000);
            // Tries for up to 300 * 10 ms, about 3 seconds. If the reconnect kept the lock while
            // waiting for the old listen thread, each of the three would wait for the next one and
            // every try here would fail.
            for (int i = 0; i < 300 && !lockTaken.load(); ++i) {
                if (Link->TryLock()) {
                    lockTaken = true;
                    Link->UnLock();
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        },
        nullptr);
    ASSERT_TRUE(Session->PushMessage(1005, {QVariant(qint32(1))}));
    // The handler runs inside this pumping, so it has finished with the lock when the wait
    // returns.
    ASSERT_TRUE(PumpUntil([&] { return reconnecting.joinable(); }));
    // Joined before the checks, so that both flags are final and no thread still uses the link
    // when it is destroyed.
    reconnecting.join();
    EXPECT_TRUE(lockTaken.load());
    EXPECT_TRUE(reconnected.load());
    EXPECT_TRUE(Link->Connected());
}

// A ping answer cut short, then silence: once the frame time-out passes the stream is out of step.
class CutPingAnswerTest : public LinkTest, public ::testing::WithParamInterface<QByteArray> {};

TEST_P(CutPingAnswerTest, DisconnectsOnce) {
    TListenLimits limits;
    // A short limit, so that the silence after the cut answer counts as a broken frame after 300
    // ms, well within the 5000 ms of the wait below.
    limits.FrameReadTimeoutMs = 300;
    ConnectLink(false, QString(), &limits);
    ASSERT_TRUE(Session->Push(GetParam()));
    ASSERT_TRUE(PumpUntil([&] { return Rec.Disconnects.load() > 0; }, 5000));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Rec.Disconnects.load(), 1);
    EXPECT_FALSE(Link->Connected());
    // A cut ping answer ends the link without a report to the unknown-message handler.
    EXPECT_TRUE(Rec.Unknown().isEmpty());
    EXPECT_TRUE(Rec.Messages().isEmpty());
}

std::string CutPingName(size_t Index) {
    // Same order as the values below, since the index selects the name.
    const char* names[] = {"AfterCode", "InSecondInt", "AfterSecondInt", "InTrailingBytes"};
    return names[Index];
}

INSTANTIATE_TEST_SUITE_P(Cut, CutPingAnswerTest,
                         ::testing::Values(BE32(28783), BE32(28783) + QByteArray(2, 'n'),
                                           BE32(28783) + BE32(28263), BE32(28783) + BE32(28263) + "g"),
                         [](const auto& info) { return CutPingName(info.index); });
