#pragma once

// A demo peer and the console's own connection object logged in to it, with every answer,
// message, quote and disconnect recorded: the raw client of the demo peer's tests.

#include "NetworkLayer/Unit_Server.h"
#include "testpeer/lib/DemoPeer.h"

#include <QList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

struct TRecordedMessage {
    int Code = 0;
    QVariantList Values;
    std::chrono::steady_clock::time_point At; // when it was handed over
};

struct TRecordedAnswer {
    int RequestCode = 0;
    TRequestResult Result = rrErrorOnServer;
    std::optional<TRecordedMessage> Answer;
};

// Runs the main thread's event loop until Done() or the time is up; returns Done().
bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit = std::chrono::seconds(20));

class DemoPeerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the peer with Accounts accounts, its quotes moving every QuoteIntervalMs, and connects
    // (no login yet).
    void Start(int Accounts = 300, int QuoteIntervalMs = 50);
    // Connects the link to a peer on that port of 127.0.0.1.
    void Connect(int Port);
    // Sends a request through the link and waits for its outcome.
    TRecordedAnswer Call(const std::function<void(TServerInterAction&, TRequestAnswerHandler)>& Request);
    TRecordedAnswer Login(int Manager, const QString& Password);
    // Login and the initial load with local paging, until message 24 arrived.
    void LoginAndLoad(int Manager = TDemoDataSet::cSuperManager);

    QList<TRecordedMessage> Messages();
    // The messages of that code received after the first Skip messages.
    QList<TRecordedMessage> MessagesOf(int Code, qsizetype Skip = 0);
    qsizetype MessageCount();
    struct TQuote {
        QString Name;
        double Bid = 0, Ask = 0;
        double Time = 0;
    };
    QList<TQuote> Quotes();

    std::unique_ptr<TDemoPeer> Peer;
    std::unique_ptr<TServerInterAction> Link;
    std::atomic<int> Disconnects{0};

private:
    std::mutex FLock;
    QList<TRecordedMessage> FMessages;
    QList<TQuote> FQuotes;
};

TRecordedMessage Record(const TBaseMessage& Message);
