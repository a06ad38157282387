#pragma once

#include "NetworkLayer/Unit_ServerRequester.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <mutex>

// Records what a connection hands to its handlers (the stand-in for the message dispatcher and
// the main window), with the thread each call came on.
class TLinkRecorder {
public:
    struct TMessage {
        int Code = 0;
        QVariantList Values;
        bool OnMainThread = false;
    };
    struct TQuote {
        QString Name;
        double Bid = 0, Ask = 0, Time = 0;
        int Digits = 0;
        bool OnMainThread = true;
    };
    struct TJournal {
        TJournalFileData Data;
        bool OnMainThread = false;
    };

    void Wire(TReceiver& Link);

    QList<TMessage> Messages();
    QStringList Unknown();
    QList<TQuote> Quotes();
    QList<TJournal> Journals();
    std::atomic<int> Connects{0};
    std::atomic<int> Disconnects{0};

private:
    std::mutex FLock;
    QList<TMessage> FMessages;
    QStringList FUnknown;
    QList<TQuote> FQuotes;
    QList<TJournal> FJournals;
};

QCoreApplication& TestApp();

// Runs the main thread's event loop, so hand-overs to it run, until Done() or the time is up;
// returns Done().
template <class F> bool PumpUntil(F Done, std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Done();
}
template <class F> bool PumpUntil(F Done, int Ms) {
    return PumpUntil(std::move(Done), std::chrono::milliseconds(Ms));
}
// Waits off the event loop (nothing is handed to the main thread) until Done() or the time is up.
template <class F> bool WaitFor(F Done, std::chrono::milliseconds Limit = std::chrono::milliseconds(10000)) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Done();
}

// A test peer and a connection to it, with the handlers recorded and journal files kept in a
// temporary folder.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void StartPeer(bool UseCrypting);
    // Connects and waits until the peer holds both sockets of the session.
    void ConnectLink(bool UseCrypting, const QString& ServerId = QString(),
                     const TListenLimits* Limits = nullptr);
    QString JournalFolder() const { return FDir.path() + QStringLiteral("/Journal"); }

    std::unique_ptr<TKelmTestServer> Peer;
    std::unique_ptr<TServerRequester> Link;
    TPeerSessionPtr Session;
    TLinkRecorder Rec;

private:
    QTemporaryDir FDir;
};
