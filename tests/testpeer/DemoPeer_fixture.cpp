#include "DemoPeer_fixture.h"

#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"
#include "platform/MainThreadCall.h"

#include <QCoreApplication>

#include <thread>

namespace {

QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "demo-peer-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
    return *QCoreApplication::instance();
}

} // namespace

TRecordedMessage Record(const TBaseMessage& Message) {
    TRecordedMessage m;
    m.Code = Message.MessageCode;
    m.At = std::chrono::steady_clock::now();
    for (const TParameter& p : Message.ListParameters)
        m.Values.append(p.Value);
    return m;
}

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Done();
}

void DemoPeerTest::SetUp() {
    TestApp();
    ResumeMainThreadCalls();
}

void DemoPeerTest::TearDown() {
    if (Link)
        Link->Disconnect();
    Link.reset(); // joins the link's threads before the recorder goes
    Peer.reset();
}

void DemoPeerTest::Start(int Accounts, int QuoteIntervalMs) {
    TDemoOptions options;
    options.Accounts = Accounts;
    options.Seed = 7;
    Peer = std::make_unique<TDemoPeer>(options);
    Peer->SetQuoteInterval(QuoteIntervalMs);
    Connect(Peer->Start());
}

void DemoPeerTest::Connect(int Port) {
    Link = std::make_unique<TServerInterAction>(QStringLiteral("127.0.0.1"), Port, true, true, true);
    Link->InitEventHandlers([](TReceiver*) {}, [this](TReceiver*) { ++Disconnects; },
                            [this](TReceiver*, const TKELMQuote& Q) {
                                std::lock_guard<std::mutex> guard(FLock);
                                FQuotes.append({Q.SymbolName, Q.FBid, Q.FAsk, Q.QuoteTime});
                            },
                            [this](TReceiver*, TBaseMessage* M) {
                                std::lock_guard<std::mutex> guard(FLock);
                                FMessages.append(Record(*M));
                            },
                            [](TReceiver*, const TJournalFileData&) {});
    Link->Connect(5000);
}

TRecordedAnswer
DemoPeerTest::Call(const std::function<void(TServerInterAction&, TRequestAnswerHandler)>& Request) {
    std::optional<TRecordedAnswer> got;
    Request(*Link, [&got](TBaseMessage* R, TBaseMessage* A, TRequestResult Result) {
        TRecordedAnswer answer;
        answer.RequestCode = R ? R->MessageCode : 0;
        answer.Result = Result;
        if (A)
            answer.Answer = Record(*A);
        got = answer;
    });
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); })) << "no outcome";
    return got.value_or(TRecordedAnswer{});
}

TRecordedAnswer DemoPeerTest::Login(int Manager, const QString& Password) {
    return Call([&](TServerInterAction& L, TRequestAnswerHandler H) { L.Authorize(Manager, Password, H); });
}

void DemoPeerTest::LoginAndLoad(int Manager) {
    const qsizetype mark = MessageCount();
    ASSERT_EQ(Login(Manager, QStringLiteral("demo")).Result, rrSuccess);
    const TRecordedAnswer load =
        Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetAllDataForManager(ptLocal, H); });
    ASSERT_EQ(load.Result, rrSuccess);
    ASSERT_TRUE(load.Answer.has_value());
    ASSERT_EQ(load.Answer->Code, 147);
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(24, mark).isEmpty(); })) << "the load never ended";
}

// Copies made element by element under the lock: a list shared with the recording threads would
// be read outside it.
QList<TRecordedMessage> DemoPeerTest::Messages() {
    std::lock_guard<std::mutex> guard(FLock);
    QList<TRecordedMessage> copy;
    copy.reserve(FMessages.size());
    for (const TRecordedMessage& m : FMessages)
        copy.append(m);
    return copy;
}

QList<TRecordedMessage> DemoPeerTest::MessagesOf(int Code, qsizetype Skip) {
    QList<TRecordedMessage> found;
    const QList<TRecordedMessage> all = Messages();
    for (qsizetype i = Skip; i < all.size(); ++i)
        if (all[i].Code == Code)
            found.append(all[i]);
    return found;
}

qsizetype DemoPeerTest::MessageCount() {
    std::lock_guard<std::mutex> guard(FLock);
    return FMessages.size();
}

QList<DemoPeerTest::TQuote> DemoPeerTest::Quotes() {
    std::lock_guard<std::mutex> guard(FLock);
    QList<TQuote> copy;
    copy.reserve(FQuotes.size());
    for (const TQuote& q : FQuotes)
        copy.append(q);
    return copy;
}
