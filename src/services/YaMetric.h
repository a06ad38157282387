#pragma once

// The web-analytics client: the main window queues page views and goals (Realize, never
// blocking); one worker posts them one by one as hits over HTTPS.

#include "platform/BoundedQueue.h"
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One queued item. Language: the console's language code when the item was queued.
struct TYaMetricData {
    QString RefererPage;
    QString ParamsJsonVisit; // visit parameters as JSON text, may be empty
    QString GoalName;        // empty: a plain page view
    QString Language;
    void Init(const QString& ARefererPage, const QString& AParamsJsonVisit, const QString& AGoalName);
};

// The visitor data of one hit.
struct TBrowserInfo {
    QString BIIdUser;
    std::int64_t BICurrentTimeUnix = 0;
    QString BICurrentDateTime;
    QString BIHeaderPage;
    QString BIEncodingPage;
    bool IsBIExistVisit = false;
    // Now: the local clock's time.
    void Init(const QString& HeaderPage, const QString& EncodingPage, const QString& UserAgent, bool isExistVisit,
              const QDateTime& Now);
    // "u:...:i:...:et:...:st:...:en:...:ar:1:la:<Language>" and the optional title and "pa" pairs.
    QString ToUrl(const QString& Language) const;
};

// Where hits go and the clocks they read (tests replace them).
struct TYaMetricOptions {
    QString Host = QStringLiteral("mc.yandex.ru");
    int Port = 443;
    QString TerminalName;     // the branding's terminal name
    THttpOptions Http;        // time-outs, CA file, host pinning
    int BacklogPauseMs = 1000; // between two hits while more items wait
    std::function<QDateTime()> Now;            // empty: the local clock
    std::function<std::uint32_t()> Random;     // empty: the system's generator
    // The machine's public address; empty: the address lookup. Asked once per client.
    std::function<QString()> PublicAddress;
};

// WrapInQuotes puts a non-empty text in double quotes, WrapInBraces in braces; an empty text stays empty.
QString WrapInQuotes(const QString& Text);
QString WrapInBraces(const QString& Text);

class TYaMetric;

// The worker of a client: takes the queued items one by one, oldest first, and sends their hits.
class TYaMetricThread {
public:
    // Starts at once.
    explicit TYaMetricThread(TYaMetric& YaMetric);
    // Terminates, then waits for the loop to end.
    ~TYaMetricThread();
    TYaMetricThread(const TYaMetricThread&) = delete;
    TYaMetricThread& operator=(const TYaMetricThread&) = delete;

    // The loop ends at its next turn; a wait for an item or between hits ends at once.
    void Terminate();

    TBoundedQueue<TYaMetricData> DataQueue;

private:
    void Execute();

    TYaMetric& FYaMetric;
    std::mutex FStopLock;
    std::condition_variable FStopWake;
    bool FStopping = false;
    std::thread FThread; // last: starts once the rest is there
};

class TYaMetric {
public:
    static constexpr std::size_t cQueueCapacity = 1000;

    TYaMetric(std::int64_t YaIdCounter, const QString& YaUserAgent, int YaTypeCounter, const QString& YaEncoding,
              TYaMetricOptions Options = {});
    // Stops the worker: a hit under way is cut off, queued ones are dropped.
    ~TYaMetric();
    TYaMetric(const TYaMetric&) = delete;
    TYaMetric& operator=(const TYaMetric&) = delete;

    // Main thread: queues a copy; never waits. An item that does not fit is dropped and logged.
    bool Realize(TYaMetricData Data);

    // One hit's request path and form body, as sent (the worker uses them; tests read them).
    QByteArray HitPath(std::uint32_t Rn) const;
    QByteArray HitBody(const QString& PageUrl, const QString& Title, const QString& Params, const QString& Referer,
                       const QString& Language, const QDateTime& Now) const;

private:
    friend class TYaMetricThread;
    void SendHit(const QString& PageUrl, const QString& Title, const QString& Params, const QString& Referer,
                 const QString& Language);
    bool IsSendRequest(const QByteArray& Path, const QByteArray& Body, const QString& Language);
    QString PublicAddress();

    const std::int64_t FIdCounter;
    const int FTypeCounter;
    const QString FEncoding;
    const QString FUserAgent;
    TYaMetricOptions FOptions;
    std::shared_ptr<std::atomic<bool>> FCancel = std::make_shared<std::atomic<bool>>(false);
    bool FAddressKnown = false;
    QString FAddress;
    std::unique_ptr<TYaMetricThread> FYaMetricThread;
};
