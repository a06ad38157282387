#pragma once

// The quote proxy's TCP client: a session line naming the trade server, tickers lines with the
// wanted symbols, and quote lines turned into quotes for the same handler as the trade server's.
// TQBXConnectionThread connects, reads and reconnects; TUpdateSymbolsThread writes the tickers
// lines. Both write the one socket under one write lock, which also covers connect and disconnect.

#include "NetworkLayer/Unit_Receiver.h" // TOnKELMQuoteEvent
#include "platform/TCPClient.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What the main window knows when proxy mode is on. The manager's password is not taken: the proxy
// is never told it.
struct TQBXConnectionCreateParameters {
    QString QBXTCPHost;  // the trade server's host
    QString QBXHTTPHost; // the proxy's REST host
    std::int32_t QBXTCPServerPort = 0;
    std::int32_t QBXRESTAPIWebServerPort = 0;
    QString QBXKELMServerID; // the part of the server address after "#"
    std::int32_t ClientID = 0;
    QString ACSToken;
};

// Waits of the loops (tests shorten them) and the clock of the log's rate limit (seconds).
struct TQBXTimings {
    int ConnectTimeoutMs = 5000;
    int ReadTimeoutMs = 10000;
    int IdleMs = 10;
    int AfterReadFailureMs = 1000;
    int AfterErrorMs = 10000;
    int RepeatLogSeconds = 300;
    std::function<std::int64_t()> NowSeconds; // empty: the steady clock
};

// A quote line longer than this is not a quote: the stream is out of step and the session renewed.
constexpr int cQBXMaxLineLength = 64 * 1024;

// The JSON lines of the protocol, exactly as written (without CR LF).
QByteArray QBXSessionLine(const QString& KELMServerID);
QByteArray QBXTickersLine(const QStringList& Symbols);

class TUpdateSymbolsThread {
public:
    // Send writes one line (under the connection's write lock); it raises on failure.
    explicit TUpdateSymbolsThread(std::function<void(const QByteArray& Line)> Send, int IdleMs = 10);
    ~TUpdateSymbolsThread();
    TUpdateSymbolsThread(const TUpdateSymbolsThread&) = delete;
    TUpdateSymbolsThread& operator=(const TUpdateSymbolsThread&) = delete;

    void UpdateSymbols(const QStringList& SymbolsArray, bool IsNeedUpdateSymbolsNow);
    void SetIsNeedUpdateSymbols(bool Value);
    void Terminate();

private:
    void Execute();

    std::function<void(const QByteArray&)> FSend;
    const int FIdleMs;
    std::mutex FCriticalSection;
    std::condition_variable FWake;
    QStringList FSymbolsArray;
    bool FIsNeedUpdateSymbols = false;
    bool FTerminated = false;
    std::thread FThread;
};

class TQBXConnectionThread {
public:
    // Starts at once. OnKELMQuote is called on this thread for every quote (Sender null).
    TQBXConnectionThread(const TQBXConnectionCreateParameters& CreateParameters, bool IsUnixInMSecQuoteTime,
                         TOnKELMQuoteEvent OnKELMQuote, TQBXTimings Timings = {});
    // Ends a read or connect under way at once and joins both threads.
    ~TQBXConnectionThread();
    TQBXConnectionThread(const TQBXConnectionThread&) = delete;
    TQBXConnectionThread& operator=(const TQBXConnectionThread&) = delete;

    // Main thread: the whole list of wanted symbols, sent at once while a session is open, else at
    // the start of the next one.
    void UpdateSymbols(const QStringList& SymbolsArray);

    // One received line (public for the tests of the line rules); raises what ends the session.
    void ProcessData(const QByteArray& Line);

private:
    void Execute();
    void SendSessionRequest();
    void WriteLine(const QByteArray& Line);
    void SetSessionOpen(bool Open);
    void LogLimited(const QString& Text);
    void Pause(int Ms);
    std::int64_t NowSeconds() const;

    const QString FQBXKELMServerID;
    const std::int32_t FClientID;
    const std::int32_t FQBXTCPServerPort;
    const std::int32_t FQBXRESTAPIWebServerPort;
    const bool FIsUnixInMSecQuoteTime;
    const TOnKELMQuoteEvent FOnKELMQuote;
    const TQBXTimings FTimings;
    TTCPClient FTCPClient;
    std::mutex FWriteLock; // connect, disconnect and every write on FTCPClient
    std::mutex FCriticalSection; // FIsAllowUpdateSymbols
    bool FIsAllowUpdateSymbols = false;
    struct {
        QString Text;
        std::int64_t Time = 0;
    } FExceptionMessageTime;
    // The unknown symbols already logged (connection thread only): a symbol the proxy sends but the
    // console does not know would fill the log at quote rate.
    QSet<QString> FUnknownSymbols;
    std::atomic<bool> FTerminated{false};
    std::mutex FWaitLock;
    std::condition_variable FWake;
    std::unique_ptr<TUpdateSymbolsThread> FUpdateSymbolsThread;
    std::thread FThread;
};
