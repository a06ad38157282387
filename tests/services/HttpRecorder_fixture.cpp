/*
 * Listens on loopback and handles connections one at a time on a single background thread. Run
 * accepts a socket and Serve takes one request from it: it does the TLS handshake if a context
 * exists, reads the head and body, appends the request to the shared list, asks the script for a
 * reply and writes it. Test threads set the script and copy the list under the same lock the
 * server thread uses. A request is listed before its reply goes out, so a client that has its
 * answer can count on finding it recorded.
 */
#include "HttpRecorder_fixture.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

QByteArray TRecordedRequest::Header(const QByteArray& Name) const {
    for (const auto& [name, value] : Headers)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool TRecordedRequest::HasHeader(const QByteArray& Name) const {
    for (const auto& h : Headers)
        if (h.first.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

THttpRecorder::THttpRecorder(const QString& CertFile, const QString& KeyFile) {
    // An empty CertFile leaves FContext null, and that null is what makes Serve talk over the
    // plain socket.
    if (!CertFile.isEmpty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_file(ctx, CertFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, KeyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load the test certificate");
        FContext = ctx;
    }
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname then
    // writes the chosen port back into the same struct for FPort.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 16) != 0 ||
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("cannot listen on loopback");
    FPort = ntohs(a.sin_port);
    // Started last, because Run uses the listener and the TLS context at once.
    FThread = std::thread([this] { Run(); });
}

THttpRecorder::~THttpRecorder() {
    // Run sees the flag after its current poll, at most 50 ms, or after the request it is serving.
    // The join comes before the listener and context are released, as the thread uses both.
    FStop = true;
    FThread.join();
    ::close(FListen);
    if (FContext)
        SSL_CTX_free(static_cast<SSL_CTX*>(FContext));
}

void THttpRecorder::SetReply(int Status, const QByteArray& Body) {
    // A fixed reply is a script that ignores the request, so it replaces any script set before.
    // Until either is set, Serve sends the default TRecordedReply: status 200 with the body {}.
    SetScript([Status, Body](const TRecordedRequest&) { return TRecordedReply{Status, Body}; });
}

void THttpRecorder::SetScript(std::function<TRecordedReply(const TRecordedRequest&)> Script) {
    std::lock_guard<std::mutex> hold(FLock);
    FScript = std::move(Script);
}

void THttpRecorder::SetReadRate(qint64 BytesPerSecond) {
    // Accepted sockets take the listener's buffer size.
    const int size = 16 * 1024;
    ::setsockopt(FListen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    FReadRate = BytesPerSecond;
}

QList<TRecordedRequest> THttpRecorder::Requests() {
    std::lock_guard<std::mutex> hold(FLock);
    return FRequests;
}

bool THttpRecorder::WaitForRequests(int Count, int TimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Requests().size() >= Count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a request recorded during the final sleep or when TimeoutMs is 0.
    return Requests().size() >= Count;
}

void THttpRecorder::Run() {
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Serve(fd);
            ::close(fd);
        }
    }
}

namespace {

// Reads and writes over the plain socket or TLS, each wait bounded.
struct TConn {
    int Fd;
    SSL* Ssl;
    bool Wait() {
        pollfd p{Fd, POLLIN, 0};
        return ::poll(&p, 1, 5000) > 0;
    }
    int Read(char* Buf, int Len) {
        if (Ssl) {
            // Bytes that TLS has already decrypted no longer show on the socket, so polling for
            // them would wait the full 5 s and report a failure.
            if (SSL_pending(Ssl) == 0 && !Wait())
                return -1;
            return SSL_read(Ssl, Buf, Len);
        }
        if (!Wait())
            return -1;
        return int(::read(Fd, Buf, size_t(Len)));
    }
    void Write(const QByteArray& Data) {
        if (Ssl)
            SSL_write(Ssl, Data.constData(), int(Data.size()));
        else
            (void)!::write(Fd, Data.constData(), size_t(Data.size()));
    }
};

} // namespace

void THttpRecorder::Serve(int Fd) {
    SSL* ssl = nullptr;
    if (FContext) {
        ssl = SSL_new(static_cast<SSL_CTX*>(FContext));
        SSL_set_fd(ssl, Fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            // Empties this thread's OpenSSL error queue, so a failed handshake leaves nothing
            // behind for the next connection. No request is recorded for it.
            ERR_clear_error();
            return;
        }
    }
    TConn c{Fd, ssl};
    QByteArray data;
    char buf[16384];
    int headEnd = -1;
    // The head may arrive in pieces, so the search is repeated after each read; it gives up once 1
    // MiB has come without a blank line.
    while ((headEnd = int(data.indexOf("\r\n\r\n"))) < 0 && data.size() < (1 << 20)) {
        const int n = c.Read(buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    if (headEnd >= 0) {
        TRecordedRequest r;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
        // removes. "X-Token: two" has its colon at 7 and becomes the pair "X-Token" and "two".
        const QList<QByteArray> lines = data.left(headEnd).split('\n');
        r.RequestLine = lines.value(0).trimmed();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = int(lines[i].indexOf(':'));
            if (colon > 0)
                r.Headers.append({lines[i].left(colon), lines[i].mid(colon + 1).trimmed()});
        }
        // Without a Content-Length the empty value converts to 0, so the body is just what arrived
        // along with the head.
        const qsizetype length = r.Header("Content-Length").toLongLong();
        r.Body = data.mid(headEnd + 4);
        const qint64 rate = FReadRate;
        const auto start = std::chrono::steady_clock::now();
        while (r.Body.size() < length) {
            const int n = c.Read(buf, rate > 0 ? 4096 : int(sizeof buf));
            if (n <= 0)
                break;
            r.Body.append(buf, n);
            // Sleeps until the time by which this many bytes are due, counted from the start so
            // that delays don't add up. At 65536 bytes a second, 32768 bytes are due after 500000
            // microseconds.
            if (rate > 0)
                std::this_thread::sleep_until(start +
                                              std::chrono::microseconds(r.Body.size() * 1000000 / rate));
        }
        TRecordedReply reply;
        {
            // The script runs with FLock held, so it must not call Requests, SetReply or
            // SetScript, which take the same lock. The delay below comes after the release,
            // leaving Requests usable meanwhile.
            std::lock_guard<std::mutex> hold(FLock);
            FRequests << r;
            if (FScript)
                reply = FScript(r);
        }
        if (reply.DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
        c.Write("HTTP/1.1 " + QByteArray::number(reply.Status) +
                " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(reply.Body.size()) + "\r\n\r\n" + reply.Body);
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}
