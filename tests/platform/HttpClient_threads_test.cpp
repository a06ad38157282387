/*
 * Runs THttpClient against servers on loopback to check what it fetches, which peers it turns away
 * and how its time and size limits end a request. One set of certificates serves the whole suite;
 * a test hands their paths to its own stub and to the client's options. GetOnWorker carries the
 * request to another thread and brings the result back as a TOutcome, so a refusal is a value to
 * compare and not an exception.
 */
#include "platform/HttpClient.h"

#include "HttpsStub.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace kelm_test;

namespace {

struct TOutcome {
    bool Ok = false;
    THttpResponse Response;
    std::string Error;
};

// The client refuses the main thread, so every call is made from a worker.
TOutcome GetOnWorker(const THttpOptions& Options, const QString& Url) {
    // The launch policy must be async: under the default one the call may be deferred and run on
    // the calling thread. get() waits for the worker, so the references it captured stay valid.
    return std::async(std::launch::async,
                      [&] {
                          TOutcome o;
                          try {
                              o.Response = THttpClient(Options).Get(Url);
                              // Reached only when Get did not throw. Exceptions other than
                              // EHttpError pass through the future and end the test.
                              o.Ok = true;
                          } catch (const EHttpError& e) {
                              o.Error = e.what();
                          }
                          return o;
                      })
        .get();
}

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Certs = new TTestCerts; }
    static void TearDownTestSuite() { delete Certs; }
    THttpOptions Trusting() const {
        THttpOptions o;
        o.CAFile = Certs->CAFile();
        return o;
    }
    static TTestCerts* Certs;
};
TTestCerts* HttpClientTest::Certs = nullptr;

} // namespace

TEST_F(HttpClientTest, GetsBodyFromServerSignedByTrustedCA) {
    THttpsStub stub(Certs->Cert(), Certs->Key(), R"({"ip":"203.0.113.7"})");
    TOutcome o = GetOnWorker(Trusting(), stub.Url());
    ASSERT_TRUE(o.Ok) << o.Error;
    EXPECT_EQ(o.Response.Status, 200);
    EXPECT_EQ(o.Response.Body, R"({"ip":"203.0.113.7"})");

    // A host name pinned to loopback is checked against the certificate's names.
    THttpOptions pinned = Trusting();
    // An entry reads name:port:address, so this name needs no DNS and holds for this stub's port
    // alone.
    pinned.Resolve << QStringLiteral("ip-lookup.test:%1:127.0.0.1").arg(stub.Port());
    o = GetOnWorker(pinned, stub.Url(QStringLiteral("ip-lookup.test")));
    ASSERT_TRUE(o.Ok) << o.Error;
    EXPECT_EQ(o.Response.Body, R"({"ip":"203.0.113.7"})");
}

TEST_F(HttpClientTest, RefusesPeersItCannotVerify) {
    // The rogue certificate bears the same names as the good one, so only its signer can be the
    // reason to refuse it.
    THttpsStub rogue(Certs->RogueCert(), Certs->RogueKey(), R"({"ip":"6.6.6.6"})");
    THttpsStub good(Certs->Cert(), Certs->Key(), R"({"ip":"203.0.113.7"})");
    THttpOptions systemStore; // the test CA is not in it
    THttpOptions unpinned = Trusting();
    // The pin leads to the good server, whose certificate does not list this name.
    unpinned.Resolve << QStringLiteral("wrong-name.test:%1:127.0.0.1").arg(good.Port());
    const struct {
        const char* Why;
        THttpOptions Options;
        QString Url;
    } cases[] = {
        {"self-signed certificate", Trusting(), rogue.Url()},
        {"CA not trusted", systemStore, good.Url()},
        {"name not in certificate", unpinned, good.Url(QStringLiteral("wrong-name.test"))},
    };
    for (const auto& c : cases) {
        const TOutcome o = GetOnWorker(c.Options, c.Url);
        EXPECT_FALSE(o.Ok) << c.Why;
        EXPECT_FALSE(o.Error.empty()) << c.Why;
    }
}

TEST_F(HttpClientTest, StalledServiceEndsWithinItsTimeOuts) {
    TSilentListener silent;
    THttpOptions o = Trusting();
    // The kernel accepts the connection, so the wait comes after it, when no TLS answer arrives.
    // Both limits together make 600 ms, well inside the 3 seconds allowed.
    o.ConnectTimeoutMs = 300;
    o.ReadTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const TOutcome r = GetOnWorker(o, silent.Url());
    EXPECT_FALSE(r.Ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HttpClientTest, OverlongAnswerIsRefused) {
    THttpsStub stub(Certs->Cert(), Certs->Key(), QByteArray(4096, 'x'));
    THttpOptions o = Trusting();
    o.MaxBodyBytes = 1000;
    const TOutcome r = GetOnWorker(o, stub.Url());
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("longer than"), std::string::npos) << r.Error;
}

TEST_F(HttpClientTest, RefusesToRunOnTheMainThread) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_TRUE(IsMainThread());
    EXPECT_THROW(THttpClient(Trusting()).Get(QStringLiteral("https://127.0.0.1:1/v1/countries")), EHttpError);
    // The same question asked from another thread while the application lives: the answer depends
    // on the thread, not on the process.
    EXPECT_FALSE(std::async(std::launch::async, [] { return IsMainThread(); }).get());
}
