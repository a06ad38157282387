// The chat-bot client against a recording HTTPS server: the text query of the message (each line
// encoded, joined by %0A), the multipart parts of an upload in order, error statuses and transport
// failures, and no token in any error text.

#include "services/TelegramBot.h"

#include "HttpRecorder_fixture.h"
#include "Services_fixture.h"
#include "platform/HttpsStub.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// FailuresNeverCarryTheToken searches for the part SECRET in error texts and log lines, so a
// changed token must keep that word or the checks there prove nothing.
const QString Token = QStringLiteral("123456:SECRET-token_x");

class TelegramBotTest : public ::testing::Test {
protected:
    // The certificates are made once for the whole suite and shared through the static pointer, so
    // servers and client options in each test refer to the same set.
    static void SetUpTestSuite() { Certs = new kelm_test::TTestCerts; }
    static void TearDownTestSuite() { delete Certs; }
    static TTelegramBotOptions Options(int Port) {
        TTelegramBotOptions O;
        O.BaseUrl = QStringLiteral("https://localhost:%1").arg(Port);
        O.Http.CAFile = Certs->CAFile();
        O.Http.Resolve << QStringLiteral("localhost:%1:127.0.0.1").arg(Port);
        return O;
    }
    static kelm_test::TTestCerts* Certs;
};
kelm_test::TTestCerts* TelegramBotTest::Certs = nullptr;

} // namespace

// No server is needed, as MessageQuery only builds the string. The rows pin the encoding: a space
// becomes +, a slash %2F, an empty first line leaves a leading %0A, Cyrillic goes out as its UTF-8
// bytes, and the marks in (ok)*$'@_-. stay as they are.
TEST_F(TelegramBotTest, TheTextQuery) {
    TTelegramBot Bot(Token, QStringLiteral("-1001"), {});
    const struct {
        QStringList Lines;
        const char* Query;
    } Cases[] = {
        {{"a", "b c"}, "?chat_id=-1001&text=a%0Ab+c"},
        {{"50/50 & more"}, "?chat_id=-1001&text=50%2F50+%26+more"},
        {{"", "x=1#2"}, "?chat_id=-1001&text=%0Ax%3D1%232"},
        {{QString::fromUtf8("Привет!"), "(ok)*$'@_-."}, "?chat_id=-1001&text=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82!%0A(ok)*$'@_-."},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Bot.MessageQuery(C.Lines), QByteArray(C.Query)) << C.Query;
}

TEST_F(TelegramBotTest, SendsTheMessageAndReportsAnErrorStatus) {
    THttpRecorder Server(Certs->Cert(), Certs->Key());
    Server.SetReply(200, R"({"ok":true})");
    // OnWorker returns only after the lambda has ended, so capturing locals by reference is sound
    // and the requests can be counted straight afterwards.
    OnWorker([&] {
        TTelegramBot Bot(Token, QStringLiteral("-1001"), Options(Server.Port()));
        bool Ok = false;
        EXPECT_EQ(Bot.SendStrings({QStringLiteral("a"), QStringLiteral("b c")}, Ok), QStringLiteral(R"({"ok":true})"));
        EXPECT_TRUE(Ok);
        // The first call has already returned, so the new reply can only reach the second one. An
        // error status does not throw: the body comes back as usual and only Ok turns false.
        Server.SetReply(403, R"({"ok":false,"description":"Forbidden"})");
        EXPECT_EQ(Bot.SendStrings({QStringLiteral("a")}, Ok), QStringLiteral(R"({"ok":false,"description":"Forbidden"})"));
        EXPECT_FALSE(Ok);
    });
    // An ASSERT, because the next check indexes the list and must not run on an empty one.
    ASSERT_EQ(Server.Requests().size(), 2);
    EXPECT_EQ(Server.Requests()[0].RequestLine,
              "GET /bot123456:SECRET-token_x/sendMessage?chat_id=-1001&text=a%0Ab+c HTTP/1.1");
}

// The kind passed to SendFile is used twice: "document" ends the path as /senddocument and also
// names the part that holds the file.
TEST_F(TelegramBotTest, UploadsThePartsInOrder) {
    THttpRecorder Server(Certs->Cert(), Certs->Key());
    Server.SetReply(200, R"({"ok":true})");
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("screen shot.png"));
    {
        // The inner block closes the file, which flushes its bytes to disk before the upload reads
        // them.
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The escape ends at P, which is no hex digit, so the data starts with the single byte
        // 0x89. That byte is not valid UTF-8 here and would show a detour through text.
        F.write("\x89PNG-bytes-of-the-picture");
    }
    OnWorker([&] {
        TTelegramBot Bot(Token, QStringLiteral("-1001"), Options(Server.Port()));
        bool Ok = false;
        Bot.SendFile(QStringLiteral("document"), File, QString::fromUtf8("Login: 99 Server: Демо"), Ok);
        EXPECT_TRUE(Ok);
    });
    ASSERT_EQ(Server.Requests().size(), 1);
    const TRecordedRequest R = Server.Requests().front();
    EXPECT_EQ(R.RequestLine, "POST /bot123456:SECRET-token_x/senddocument HTTP/1.1");
    EXPECT_TRUE(R.Header("Content-Type").startsWith("multipart/form-data; boundary=")) << R.Header("Content-Type").toStdString();
    const QByteArray& B = R.Body;
    const qsizetype Chat = B.indexOf("Content-Disposition: form-data; name=\"chat_id\"\r\n\r\n-1001\r\n");
    // One literal covers the headers, the blank line, the file's bytes and the closing line break,
    // so nothing may slip in between them.
    const qsizetype Doc = B.indexOf("Content-Disposition: form-data; name=\"document\"; filename=\"screen shot.png\"\r\n"
                                    "Content-Type: multipart/form-data; charset=utf-8\r\n\r\n\x89PNG-bytes-of-the-picture\r\n");
    const qsizetype Caption = B.indexOf("Content-Disposition: form-data; name=\"caption\"\r\n");
    // indexOf gives -1 for a missing part. With Chat at 0 or more, each later part must have a
    // larger offset, which proves both its presence and its place.
    EXPECT_GE(Chat, 0) << B.toStdString();
    EXPECT_GT(Doc, Chat) << B.toStdString();
    EXPECT_GT(Caption, Doc) << B.toStdString();
    // The search starts at the caption part, so headers of the parts before it cannot satisfy
    // these checks.
    EXPECT_TRUE(B.mid(Caption).contains("Content-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_TRUE(B.mid(Caption).contains("Content-Transfer-Encoding: 8bit\r\n"));
    EXPECT_TRUE(B.mid(Caption).contains(QString::fromUtf8("\r\n\r\nLogin: 99 Server: Демо\r\n").toUtf8()));
}

// A picture upload over a slow line takes as long as the line needs: the connect and silence limits
// stay, the whole-transfer limit is gone. Shortened: limits of 2 s and 3 s (a whole-transfer limit
// of 5 s) against half a megabyte at 0.5 Mbit/s (over 8 s). The silence limit is kept well above a
// busy machine's pauses: it is not what this shows.
TEST_F(TelegramBotTest, ASlowUploadIsNotCutByAWholeTransferLimit) {
    THttpRecorder Server(Certs->Cert(), Certs->Key());
    Server.SetReply(200, R"({"ok":true})");
    // The rate is in bytes per second: 500000 bits / 8 = 62500. The 524288 bytes of Data then need
    // about 8.4 s.
    Server.SetReadRate(500000 / 8);
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("big.png"));
    const QByteArray Data(512 * 1024, 'p');
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Data);
    }
    const auto Start = std::chrono::steady_clock::now();
    OnWorker([&] {
        TTelegramBotOptions O = Options(Server.Port());
        O.Http.ConnectTimeoutMs = 2000;
        O.Http.ReadTimeoutMs = 3000;
        O.Http.SendBufferBytes = 16 * 1024;
        TTelegramBot Bot(Token, QStringLiteral("-1001"), O);
        bool Ok = false;
        const QString Text = Bot.SendFile(QStringLiteral("document"), File, QStringLiteral("c"), Ok);
        EXPECT_TRUE(Ok) << Text.toStdString();
    });
    // 6 s lies between the 5 s at which a whole-transfer limit would have cut in and the 8.4 s
    // expected, so it shows the upload really outlasted that limit.
    EXPECT_GT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(6000));
    ASSERT_EQ(Server.Requests().size(), 1);
    EXPECT_TRUE(Server.Requests().front().Body.contains(Data));
}

// The size is checked again when the file is read for sending: a file grown since it was attached
// is not sent.
TEST_F(TelegramBotTest, AFileGrownBeyondTheLimitIsNotSent) {
    THttpRecorder Server(Certs->Cert(), Certs->Key());
    Server.SetReply(200, R"({"ok":true})");
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("grown.png"));
    // The sizes sit on both sides of the limit: exactly 1000 bytes is sent, 1001 is refused.
    for (const qint64 Size : {1000, 1001}) {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(QByteArray(Size, 'g'));
        F.close();
        OnWorker([&] {
            TTelegramBotOptions O = Options(Server.Port());
            O.MaxFileBytes = 1000;
            TTelegramBot Bot(Token, QStringLiteral("-1001"), O);
            bool Ok = false;
            const QString Text = Bot.SendFile(QStringLiteral("document"), File, QStringLiteral("c"), Ok);
            EXPECT_EQ(Ok, Size == 1000) << Text.toStdString();
            // The refusal arrives as the returned text with Ok false, not as an exception.
            if (Size > 1000) {
                EXPECT_TRUE(Text.contains(QStringLiteral("larger than 1000 bytes"))) << Text.toStdString();
            }
        });
    }
    // The server lives through both rounds, so a single request shows that the refused file never
    // led to one.
    EXPECT_EQ(Server.Requests().size(), 1);
}

TEST_F(TelegramBotTest, FailuresNeverCarryTheToken) {
    TLogLines Log;
    // The recorder exists only inside the block below. Its port is a real one, but nothing listens
    // there any more when the client connects.
    int Port = 0;
    { THttpRecorder Gone; Port = Gone.Port(); }
    // This server does answer, but with a certificate the client must reject when it checks
    // against CAFile, so the failure comes from the handshake instead of the connect.
    kelm_test::THttpsStub Rogue(Certs->RogueCert(), Certs->RogueKey(), "{}");
    for (const int P : {Port, Rogue.Port()}) {
        OnWorker([&] {
            TTelegramBot Bot(Token, QStringLiteral("-1001"), Options(P));
            bool Ok = true;
            try {
                Bot.SendStrings({QStringLiteral("a")}, Ok);
                // Without this line a call that does not throw would skip the check in the handler
                // and the test would pass unnoticed.
                ADD_FAILURE() << "no failure raised";
            } catch (const EHttpError& e) {
                EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("SECRET"))) << e.what();
            }
            // Unlike SendStrings, SendFile must report this failure through Ok and its text; an
            // exception would leave the worker through OnWorker and fail the test.
            const QString Text = Bot.SendFile(QStringLiteral("document"), QStringLiteral("/nonexistent/a.png"),
                                              QStringLiteral("c"), Ok);
            EXPECT_FALSE(Ok);
            EXPECT_FALSE(Text.isEmpty());
            EXPECT_FALSE(Text.contains(QStringLiteral("SECRET"))) << Text.toStdString();
        });
    }
    // The workers have finished by now, so the log holds what both rounds wrote.
    for (const QString& L : Log.Lines())
        EXPECT_FALSE(L.contains(QStringLiteral("SECRET"))) << L.toStdString();
}
