#pragma once

#include "EventPump.h"
#include "NetworkLayer/Unit_ServerRequester.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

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
