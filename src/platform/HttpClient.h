#pragma once

#include "platform/MainThreadCall.h" // IsMainThread

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <stdexcept>

// The one HTTP(S) client of the program: a thin blocking wrapper over libcurl. TLS 1.2 at least,
// peer and host verification always on. It refuses to run on the main thread, so a slow or
// unreachable service can never freeze the windows.

struct THttpOptions {
    int ConnectTimeoutMs = 5000;
    int ReadTimeoutMs = 5000; // longest silence while waiting for the answer
    QString CAFile;           // empty: the system's trust store
    // "host:port:address" entries pinning a host name to an address (tests point a name at loopback).
    QStringList Resolve;
    qint64 MaxBodyBytes = 1 << 20;
    QString UserAgent; // empty: none sent
    // Set from another thread to end a request under way (checked at least once a second); the
    // request then fails with EHttpError.
    std::shared_ptr<std::atomic<bool>> Cancel;
};

struct THttpResponse {
    long Status = 0;
    QByteArray Body;
};

class EHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class THttpClient {
public:
    explicit THttpClient(THttpOptions Options = {});

    // Blocking GET. Throws EHttpError on a transport, TLS, time-out or size failure and when called
    // on the main thread; any HTTP status is returned as is.
    THttpResponse Get(const QString& Url) const;

    const THttpOptions& Options() const { return FOptions; }

private:
    THttpOptions FOptions;
};
