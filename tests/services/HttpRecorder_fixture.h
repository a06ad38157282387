#pragma once

// A recording HTTP(S) server on 127.0.0.1 for the outside services' tests: every request is kept
// whole (request line, headers in order, body) and answered by a script. With a certificate and
// key it speaks TLS (the certificates come from platform/HttpsStub.h's test CA).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct TRecordedRequest {
    QByteArray RequestLine;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    // The value of the first header of that name (any case); empty when none.
    QByteArray Header(const QByteArray& Name) const;
    bool HasHeader(const QByteArray& Name) const;
};

struct TRecordedReply {
    int Status = 200;
    QByteArray Body = "{}";
    int DelayMs = 0;
};

class THttpRecorder {
public:
    // Plain HTTP without a certificate.
    explicit THttpRecorder(const QString& CertFile = {}, const QString& KeyFile = {});
    ~THttpRecorder();
    int Port() const { return FPort; }
    void SetReply(int Status, const QByteArray& Body);
    void SetScript(std::function<TRecordedReply(const TRecordedRequest&)> Script);
    // Reads request bodies at no more than this many bytes a second, through a small receive
    // buffer, as a slow line would (0: as fast as they come). Before the request.
    void SetReadRate(qint64 BytesPerSecond);
    QList<TRecordedRequest> Requests();
    // Waits until Count requests were recorded; false after TimeoutMs.
    bool WaitForRequests(int Count, int TimeoutMs = 10000);

private:
    void Run();
    void Serve(int Fd);

    void* FContext = nullptr; // SSL_CTX
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FReadRate{0};
    std::mutex FLock;
    QList<TRecordedRequest> FRequests;
    std::function<TRecordedReply(const TRecordedRequest&)> FScript;
    std::thread FThread;
};
