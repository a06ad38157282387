#pragma once

// A console session against the demo peer through the real link, its request queue, the real
// dispatchers and decoders, and a main window that behaves as the real one does where the session
// depends on it. No GoogleTest here: the benchmarks drive the same session.

#include "NetworkLayer/Unit_Server.h"
#include "messages/Messages_fixture.h"
#include "testpeer/lib/DemoPeer.h"

#include <QObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The injected clock: what the main window and the dispatchers schedule runs when the test moves
// the clock on, on the main thread.
class TSessionClock {
public:
    void After(int DelayMs, std::function<void()> Action) { Add(DelayMs, 0, std::move(Action)); }
    void Every(int PeriodMs, std::function<void()> Action) { Add(PeriodMs, PeriodMs, std::move(Action)); }
    // Moves the clock on by Ms, running what falls due in time order.
    void Advance(int Ms);
    int64_t Now() const { return FNow; }
    int Pending() const { return int(FTimers.size()); }
    TServerMessages::TScheduler Scheduler();

private:
    struct TTimer {
        int64_t Due = 0;
        int Period = 0; // 0: once
        uint64_t Order = 0;
        std::function<void()> Action;
    };
    void Add(int DelayMs, int PeriodMs, std::function<void()> Action);
    int64_t FNow = 0;
    uint64_t FOrder = 0;
    std::vector<TTimer> FTimers;
};

// The main window where the session depends on it: the live connection, the subscription to every
// symbol of the shared symbol list, the disconnect done after the current handler, and the link's
// disconnect handler. Everything else records, as the recording main window does.
class TSessionMainForm : public TRecordingMainForm {
public:
    void Attach(TServerInterAction* Link, TServerMessages* Messages) {
        FLink = Link;
        FMessages = Messages;
    }
    TServerRequests* Server() override { return FLink; }
    void DisconnectServer() override;
    void SubscribeToAllSymbols() override;
    // The links of accounts to groups as the real window makes them: the load pays for them.
    void AllLinkTraderGroup(bool IsRelink) override;
    void LinkTraderGroups(const QList<int>& IDs) override;
    // The link's disconnect handler: from any thread, handed to the main thread without waiting,
    // since the link may call it from its listen thread while the main thread waits for its lock.
    void LinkDisconnected();

    // Main thread.
    int Disconnects = 0;
    int Subscriptions = 0;
    QStringList SubscribedNames; // of the last 2077
    // Counts of "RefreshOnMessage <Code>" in Calls: the dispatcher tells it once a message of that
    // code was handled, or a request of that code succeeded.
    int Handled(int Code) const { return FHandled.value(Code); }
    void RefreshOnMessage(int Code) override;

private:
    TServerInterAction* FLink = nullptr;
    TServerMessages* FMessages = nullptr;
    QHash<int, int> FHandled;
    QObject FContext; // work posted to the main thread dies with the window
};

// The outcome of a request the session sent itself.
struct TSessionAnswer {
    bool Done = false;
    TRequestResult Result = rrErrorOnServer;
    int AnswerCode = 0;
};

// A demo peer on loopback, the console's link to it and the main window with its dispatchers.
class TConsoleSession {
public:
    static constexpr int cPingIntervalMs = 15000;

    explicit TConsoleSession(const TDemoOptions& Options, int QuoteIntervalMs = 50);
    // A session with a peer already started, shared by several sessions in turn.
    explicit TConsoleSession(TDemoPeer& SharedPeer);
    // A session with a peer in another process listening on Port (so that figures of this process
    // are the console's alone). Peer is then an empty peer that is never started.
    explicit TConsoleSession(int Port);
    ~TConsoleSession();
    TConsoleSession(const TConsoleSession&) = delete;
    TConsoleSession& operator=(const TConsoleSession&) = delete;

    // Connects (again); raises what the handshake raises.
    void Connect();
    // Sends the login with the dispatcher's answer handler, as the login dialog does.
    void SendLogin(int Manager, const QString& Password);
    // Login and the whole initial load, until the subscription and 2029 were answered; false when
    // it did not end within Limit.
    bool LoginAndLoad(int Manager = TDemoDataSet::cSuperManager,
                      std::chrono::milliseconds Limit = std::chrono::seconds(60));
    // The ping loop of the main window, on the injected clock: a ping every 15 s, its outcome
    // recorded and handed to the dispatcher.
    void StartPings();
    // A request through the link whose outcome is recorded and then handed to the dispatcher.
    TSessionAnswer& Send(const std::function<void(TServerInterAction&, TRequestAnswerHandler)>& Request);

    // Sessions of the peer that are still logged in.
    int LoggedInSessions() { return Peer.LoggedInSessions(); }

private:
    std::unique_ptr<TDemoPeer> FOwnPeer;

public:
    TDemoPeer& Peer;
    TSessionMainForm Main;
    TServerMessages Messages{Main};
    TSessionClock Clock;
    std::unique_ptr<TServerInterAction> Link;
    std::vector<TSessionAnswer*> Pings; // of StartPings, in order
    // Sees every quote on the listen thread once the dispatcher has it; set before Connect.
    std::function<void(const TKELMQuote&)> QuoteSeen;

private:
    void Open(int Port);
    QTemporaryDir FJournal;
    std::vector<std::unique_ptr<TSessionAnswer>> FAnswers;
};

// What a session holds: the IDs of accounts, open positions and pending orders, and the symbol
// names, each sorted.
struct TSessionContents {
    std::vector<int> Accounts, Positions, Orders;
    QStringList Symbols;
    void Sort();
};
// The main filter's accounts with their positions and orders, and the model's symbols.
TSessionContents ModelContents(const Structure::TData& Data);
// The manager's whole broker as the peer holds it.
TSessionContents PeerContents(TDemoPeer& Peer);
