// The REST client: golden requests of every method (request line, headers, body or query), the
// JSON body's member order and escapes, error statuses raised or returned, and the reply members.

#include "services/RESTAPIRequest.h"

#include "HttpRecorder_fixture.h"
#include "Services_fixture.h"
#include "services/JsonText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString Agent = QStringLiteral("KELM-Test/1.0");

// One row of the table: the call to make, and the exact request line and body the server must then
// have received.
struct TGolden {
    const char* Name;
    TRequestMethod Method;
    QList<QPair<QString, QJsonValue>> Parameters;
    bool UnicodeEscape;
    const char* RequestLine;
    const char* Body; // also the Content-Type's presence: none without a body
};

class RESTGoldenTest : public ::testing::TestWithParam<TGolden> {};

} // namespace

// Runs once per row. The parameters are added in the row's order, since that order shows in the
// expected query or body.
TEST_P(RESTGoldenTest, SendsTheRequestAsWritten) {
    const TGolden& C = GetParam();
    THttpRecorder Server;
    Server.SetReply(200, "{}");
    OnWorker([&] {
        TRESTAPIRequest R(C.Method, QStringLiteral("http://"), QStringLiteral("127.0.0.1:%1").arg(Server.Port()),
                          QStringLiteral("/v3/items"), Agent, 5000, 5000);
        for (const auto& [key, value] : C.Parameters)
            R.AddParameter(key, value);
        R.AddCustomHeader(QStringLiteral("X-Token"), QStringLiteral("one"));
        R.AddCustomHeader(QStringLiteral("x-token"), QStringLiteral("two")); // replaces, any case
        // With a 200 reply Send returns -1, not the status; the 404 test below gets the status
        // itself.
        EXPECT_EQ(R.Send(false, C.UnicodeEscape), -1);
    });
    // No wait is needed: the recorder lists a request before it answers, and Send has already
    // returned.
    ASSERT_EQ(Server.Requests().size(), 1);
    const TRecordedRequest Got = Server.Requests().front();
    EXPECT_EQ(Got.RequestLine, QByteArray(C.RequestLine));
    EXPECT_EQ(Got.Body, QByteArray(C.Body));
    // Header gives an empty value for a missing header, so a row without a body expects no
    // Content-Type.
    EXPECT_EQ(Got.Header("Content-Type"), *C.Body ? QByteArray("application/json") : QByteArray());
    EXPECT_EQ(Got.Header("User-Agent"), Agent.toUtf8());
    // Header returns the first match in any case, so had both headers been sent, "one" would come
    // back here.
    EXPECT_EQ(Got.Header("X-Token"), "two");
    EXPECT_FALSE(Got.HasHeader("Expect"));
}

// In the third row the text a&b=c #d becomes %22a%26b%3Dc+%23d%22: the quotes, ampersand, equals
// sign and hash are percent-encoded and the space turns into a plus, so the value stays one
// parameter. The lambda at the end names each case after its row; gtest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    REST, RESTGoldenTest,
    ::testing::Values(
        TGolden{"GetWithoutValues", rmGET, {}, false, "GET /v3/items HTTP/1.1", ""},
        // Each value as its JSON text (a string keeps its quotes), percent-encoded.
        TGolden{"GetQuery", rmGET, {{"a", 1}, {"b", "x"}}, false, "GET /v3/items?a=1&b=%22x%22 HTTP/1.1", ""},
        TGolden{"GetQueryCannotBeSplit",
                rmGET,
                {{"q", "a&b=c #d"}},
                false,
                "GET /v3/items?q=%22a%26b%3Dc+%23d%22 HTTP/1.1",
                ""},
        TGolden{"DeleteQuery", rmDELETE, {{"id", 42}}, false, "DELETE /v3/items?id=42 HTTP/1.1", ""},
        // Members in the order they were added, not by name.
        TGolden{"PostBodyInOrder",
                rmPOST,
                {{"zeta", 1.5}, {"alpha", "a\"b\\c"}, {"on", true}, {"list", QJsonArray{1, "x"}}},
                false,
                "POST /v3/items HTTP/1.1",
                R"({"zeta":1.5,"alpha":"a\"b\\c","on":true,"list":[1,"x"]})"},
        TGolden{"PutUtf8", rmPUT, {{"name", QString::fromUtf8("Müller\n")}}, false, "PUT /v3/items HTTP/1.1",
                "{\"name\":\"M\xc3\xbcller\\n\"}"},
        TGolden{"PutEscaped", rmPUT, {{"name", QString::fromUtf8("Müller €")}}, true, "PUT /v3/items HTTP/1.1",
                R"({"name":"M\u00fcller \u20ac"})"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Sends one request object twice against the same 404. The first argument of Send decides: false
// raises ERESTError, true returns the status and keeps the reply readable.
TEST(RESTAPIRequest, ErrorStatusIsRaisedOrReturned) {
    THttpRecorder Server;
    Server.SetReply(404, R"({"error":"no such item"})");
    OnWorker([&] {
        TRESTAPIRequest R(rmGET, QStringLiteral("http://"), QStringLiteral("127.0.0.1:%1").arg(Server.Port()),
                          QStringLiteral("/v3/missing"), Agent, 5000, 5000);
        try {
            R.Send(false, false);
            // Reached only if Send did not throw; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error raised";
        } catch (const ERESTError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("Exception in TRESTAPIRequest.Send during request execution: ")))
                << e.what();
        }
        // Registered before the second Send, whose reply then fills the value.
        R.AddResponseParameter(QStringLiteral("error"));
        EXPECT_EQ(R.Send(true, false), 404);
        EXPECT_EQ(R.Response(), R"({"error":"no such item"})");
        EXPECT_EQ(R.GetResponseParameterAsString(QStringLiteral("error")), QStringLiteral("no such item"));
    });
}

TEST(RESTAPIRequest, TransportFailureIsRaised) {
    // The recorder lives just long enough to yield a port number. Its destructor closes the
    // listener, so the connection below finds nobody there.
    int Port = 0;
    { THttpRecorder Gone; Port = Gone.Port(); }
    OnWorker([&] {
        TRESTAPIRequest R(rmGET, QStringLiteral("http://"), QStringLiteral("127.0.0.1:%1").arg(Port),
                          QStringLiteral("/v3/isProxyMode"), Agent, 2000, 2000);
        // Passing true spares the caller an exception for an error status only; with no HTTP reply
        // at all there is no status to return, and Send still throws.
        EXPECT_THROW(R.Send(true, false), ERESTError);
    });
}

TEST(RESTAPIRequest, PicksTheRegisteredReplyMembers) {
    THttpRecorder Server;
    Server.SetReply(200, R"({"result":"OK","proxy":false,"qbxTCPServerPort":25565,"price":1.25,"o":{"k":1},"n":null})");
    OnWorker([&] {
        TRESTAPIRequest R(rmGET, QStringLiteral("http://"), QStringLiteral("127.0.0.1:%1").arg(Server.Port()),
                          QStringLiteral("/v3/isProxyMode"), Agent, 5000, 5000);
        // Registers one name per JSON type, plus "absent", which the reply does not contain.
        for (const char* Key : {"result", "proxy", "qbxTCPServerPort", "price", "o", "n", "absent"})
            R.AddResponseParameter(QString::fromLatin1(Key));
        R.Send(false, false);
        // A string comes back without its quotes, unlike in a query, while numbers, booleans,
        // objects and null come back as their JSON text. An absent member and a name never
        // registered both give empty text, so the two can't be told apart this way.
        const QList<QPair<const char*, const char*>> Expected = {
            {"result", "OK"}, {"proxy", "false"}, {"qbxTCPServerPort", "25565"}, {"price", "1.25"},
            {"o", R"({"k":1})"}, {"n", "null"}, {"absent", ""}, {"never-registered", ""}};
        for (const auto& [key, text] : Expected)
            EXPECT_EQ(R.GetResponseParameterAsString(QString::fromLatin1(key)), QString::fromUtf8(text)) << key;

        // A body that is not JSON leaves every member without a value; Clear forgets the registrations.
        Server.SetReply(200, "<html>");
        // The same object is sent again, so the "OK" picked from the first reply must not survive.
        R.Send(false, false);
        EXPECT_EQ(R.GetResponseParameterAsString(QStringLiteral("result")), QString());
    });
}

// The second argument chooses whether characters outside ASCII are escaped; control characters are
// escaped even when it is false. A character above U+FFFF becomes two escapes, its UTF-16
// surrogate pair: U+1F600 gives d83d and de00. Unescaped, it is written as its four UTF-8 bytes.
TEST(JsonText, EscapesControlsQuotesAndOutsideAscii) {
    EXPECT_EQ(JsonString(QStringLiteral("a\tb\x01"), false), R"("a\tb\u0001")");
    EXPECT_EQ(JsonString(QString::fromUtf8("😀"), true), R"("\ud83d\ude00")");
    EXPECT_EQ(JsonString(QString::fromUtf8("😀"), false), "\"\xf0\x9f\x98\x80\"");
    // A whole number held as a double is written without a decimal point, and a default-made
    // QJsonValue is null.
    EXPECT_EQ(JsonText(QJsonValue(3.0), false), "3");
    EXPECT_EQ(JsonText(QJsonValue(), false), "null");
}
