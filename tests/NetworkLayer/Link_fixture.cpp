/*
 * Runs a TServerRequester against a local test peer and records what the link hands to its
 * handlers, with the thread each call came on. ConnectLink starts a peer if there is none, wires
 * the recorder, connects and waits for the peer's session; TearDown takes the link down before the
 * peer. One lock covers the recorded lists, and the readers return copies, so a test can look at
 * them while handlers still run.
 */
#include "Link_fixture.h"

#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"
#include "platform/MainThreadCall.h"

void TLinkRecorder::Wire(TReceiver& Link) {
    Link.InitEventHandlers(
        [this](TReceiver*) { ++Connects; }, [this](TReceiver*) { ++Disconnects; },
        [this](TReceiver*, const TKELMQuote& Q) {
            std::lock_guard<std::mutex> guard(FLock);
            FQuotes.append({Q.SymbolName, Q.FBid, Q.FAsk, Q.QuoteTime, Q.Digits, IsMainThread()});
        },
        [this](TReceiver*, TBaseMessage* M) {
            // The code and the values are copied out and M itself is not kept, so a record does
            // not depend on how long the message lives.
            TMessage m;
            m.Code = M->MessageCode;
            for (const TParameter& p : M->ListParameters)
                m.Values.append(p.Value);
            m.OnMainThread = IsMainThread();
            std::lock_guard<std::mutex> guard(FLock);
            FMessages.append(m);
        },
        [this](TReceiver*, const TJournalFileData& D) {
            std::lock_guard<std::mutex> guard(FLock);
            FJournals.append({D, IsMainThread()});
        });
    Link.InitUnknownMessageHandler([this](TReceiver*, const QString& Text) {
        std::lock_guard<std::mutex> guard(FLock);
        FUnknown.append(Text);
    });
}

QList<TLinkRecorder::TMessage> TLinkRecorder::Messages() {
    std::lock_guard<std::mutex> guard(FLock);
    return FMessages;
}
QStringList TLinkRecorder::Unknown() {
    std::lock_guard<std::mutex> guard(FLock);
    return FUnknown;
}
QList<TLinkRecorder::TQuote> TLinkRecorder::Quotes() {
    std::lock_guard<std::mutex> guard(FLock);
    return FQuotes;
}
QList<TLinkRecorder::TJournal> TLinkRecorder::Journals() {
    std::lock_guard<std::mutex> guard(FLock);
    return FJournals;
}

void LinkTest::SetUp() {
    TestApp();
    ResumeMainThreadCalls();
    ASSERT_TRUE(FDir.isValid());
}

void LinkTest::TearDown() {
    Link.reset(); // joins the listen thread before the recorder and the peer go
    Peer.reset();
}

void LinkTest::StartPeer(bool UseCrypting) {
    Peer = std::make_unique<TKelmTestServer>(UseCrypting);
    Peer->Start(0);
}

void LinkTest::ConnectLink(bool UseCrypting, const QString& ServerId, const TListenLimits* Limits) {
    // A peer the test started earlier is kept. UseCrypting then reaches only the link, so both
    // calls must be given the same value.
    if (!Peer)
        StartPeer(UseCrypting);
    Link = std::make_unique<TServerRequester>(QStringLiteral("127.0.0.1"), Peer->Port(), UseCrypting, true);
    TListenLimits limits = Limits ? *Limits : TListenLimits();
    // Set on the local copy, so the caller's limits stay unchanged while journals still land in
    // the temporary folder.
    limits.JournalFolder = JournalFolder();
    Link->SetListenLimits(limits);
    Link->SetQBXKELMServerID(ServerId);
    Rec.Wire(*Link);
    Link->Connect(3000);
    Session = Peer->WaitForSession();
    // A failed ASSERT leaves only this function; the calling test goes on with an empty Session.
    ASSERT_TRUE(Session);
}
