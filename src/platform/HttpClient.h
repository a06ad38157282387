#pragma once

#include "platform/MainThreadCall.h" // IsMainThread

#include <QByteArray>
#include <QList>
#include <QPair>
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
    // The whole transfer's limit: -1 the connect and read times together; 0 none (an upload whose
    // length depends on the line's speed; a stalled transfer is still cut after ReadTimeoutMs).
    int TransferTimeoutMs = -1;
    // The socket's send buffer (0: the system's): a small one keeps an upload's progress close to
    // what the line carries, so a stalled upload is told from one whose last bytes wait in the buffer.
    int SendBufferBytes = 0;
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

// One part of a multipart/form-data body: a value, or a file read from FilePath at sending time.
struct THttpFormPart {
    QByteArray Name;
    QByteArray Data;          // the value when FilePath is empty
    QString FilePath;         // a file to upload; its name (without folders) goes as the file name
    QString FileName;         // with Data: the file name the part carries (none when empty)
    QByteArray ContentType;   // empty: libcurl's choice
    QList<QByteArray> Headers; // further part headers ("Content-Transfer-Encoding: 8bit")
};

struct THttpRequest {
    QByteArray Method = "GET"; // GET, POST, PUT or DELETE
    QString Url;
    QList<QPair<QByteArray, QByteArray>> Headers; // name, value; sent in this order
    QByteArray Body;                              // POST and PUT; Content-Type goes in Headers
    QList<THttpFormPart> Form;                    // not empty: a multipart/form-data POST instead of Body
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
    // Blocking request of any method, with its headers and body; fails as Get does.
    THttpResponse Send(const THttpRequest& Request) const;

    const THttpOptions& Options() const { return FOptions; }

private:
    THttpOptions FOptions;
};
