/*
 * Carries a byte stream over a non-blocking socket, reached directly or through a SOCKS or HTTP
 * proxy, or over a memory buffer standing in for one. Connect opens the socket and runs the
 * proxy's handshake through the same read and write methods that callers use afterwards. Reads are
 * served from FBuffer, which Fill tops up after WaitReadable has waited; FBufferPos marks what is
 * already consumed. Shutdown may come from another thread: it sets FShutdown, which the waiting
 * loops check, and leaves the closing to Disconnect or CloseSocket. FFdLock guards the storing,
 * shutting down and closing of the descriptor.
 */
#include "platform/TCPClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText(const char* What, int Err) {
    return std::string(What) + ": " + std::strerror(Err);
}

// Rounded up: a wait is never shorter than its time-out (0 only once the deadline has passed).
int RemainingMs(Clock::time_point Deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    // Never negative, because poll takes a negative time-out as "wait for ever".
    return left < 0 ? 0 : static_cast<int>(left);
}

// The bytes FF FE read as int16_t give 0xFFFE, which is -2. Bytes must not be longer than T, or
// its leading bytes are cut off.
template <class T> T FromBigEndian(const QByteArray& Bytes) {
    uint64_t v = 0;
    // Without the cast to uint8_t a byte from 0x80 up would be sign-extended and overwrite the
    // higher bytes.
    for (char c : Bytes)
        v = (v << 8) | static_cast<uint8_t>(c);
    return static_cast<T>(v);
}

template <class T> QByteArray ToBigEndian(T Value) {
    QByteArray out(sizeof(T), '\0');
    auto v = static_cast<uint64_t>(Value);
    // Filled from the last byte backwards: port 443 (0x01BB) puts BB in out[1], then 01 in out[0].
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) {
        out[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
    return out;
}

} // namespace

TTCPClient::~TTCPClient() {
    Disconnect();
}

void TTCPClient::Fail(const std::string& What) {
    throw ETCPError(What);
}

void TTCPClient::Connect(int ConnectTimeoutMs) {
    // CloseSocket rather than Disconnect, which would clear FShutdown and so lose a shut-down
    // already asked for.
    if (FFd.load() >= 0)
        CloseSocket();
    // A negative time-out selects ten seconds; zero is kept as given.
    const int timeout = ConnectTimeoutMs < 0 ? 10000 : ConnectTimeoutMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
    if (Proxy.Kind == pkNone) {
        ConnectDirect(Host, Port, timeout);
        return;
    }
    // Reaching the proxy uses up part of the time: when that takes 3 s of 10, the handshake is
    // handed the remaining 7.
    ConnectDirect(Proxy.Host, Proxy.Port, timeout);
    try {
        ProxyHandshake(RemainingMs(deadline));
    } catch (...) {
        // A half-finished handshake leaves the stream at an unknown place, so the socket cannot be
        // kept.
        CloseSocket();
        throw;
    }
}

void TTCPClient::ConnectDirect(const QString& ToHost, int ToPort, int TimeoutMs) {
    // A Shutdown() since the last Disconnect() stands: the caller is being torn down.
    if (FShutdown.load())
        throw ETCPConnectionClosed("Disconnected.");
    FPeerClosed.store(false);
    // Bytes left from an earlier connection must not be read as the start of this one.
    FBuffer.clear();
    FBufferPos = 0;
    if (ToPort <= 0 || ToPort > 65535)
        Fail("invalid port " + std::to_string(ToPort));
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are asked for and tried in the order the resolver gives them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = ToHost.toUtf8();
    const std::string port = std::to_string(ToPort);
    const int rc = getaddrinfo(host.constData(), port.c_str(), &hints, &found);
    if (rc != 0)
        Fail("cannot resolve " + host.toStdString() + ": " + gai_strerror(rc));
    // Taken after the name lookup and shared by the addresses tried, so a slow first address
    // leaves less time for the next.
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    std::string lastError = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and the wait can be
        // bounded; close-on-exec keeps the descriptor out of programs started later.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = ErrnoText("socket", errno);
            continue;
        }
        int err = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            // Waited for in short slices, so a Shutdown() from another thread ends the wait.
            while (err == EINPROGRESS) {
                if (FShutdown.load()) {
                    close(fd);
                    freeaddrinfo(found);
                    throw ETCPConnectionClosed("Disconnected.");
                }
                pollfd p{fd, POLLOUT, 0};
                const int n = poll(&p, 1, std::min(RemainingMs(deadline), 50));
                if (n > 0) {
                    socklen_t len = sizeof(err);
                    // Writable means only that the attempt has ended. SO_ERROR tells how: 0 leaves
                    // the loop as connected, another value as failed.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                } else if (n < 0 && errno != EINTR) {
                    err = errno;
                } else if (RemainingMs(deadline) == 0) {
                    err = ETIMEDOUT;
                }
            }
        }
        if (err == 0) {
            const int one = 1;
            // Sends small writes at once instead of holding them back to be joined with later
            // ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            freeaddrinfo(found);
            std::lock_guard<std::mutex> guard(FFdLock);
            FFd.store(fd);
            return;
        }
        close(fd);
        lastError = err == ETIMEDOUT ? std::string("connect timed out") : ErrnoText("connect", err);
        // With the time used up, the remaining addresses are not tried.
        if (RemainingMs(deadline) == 0)
            break;
    }
    freeaddrinfo(found);
    Fail("cannot connect to " + host.toStdString() + ":" + port + ": " + lastError);
}

// Asks the proxy, over the socket just opened, for a connection to Host and Port. Each branch must
// read the proxy's answer exactly to its end, since the next byte already belongs to the target.
// TimeoutMs becomes the read time-out meanwhile; the restore object puts the old one back on a
// throw too.
void TTCPClient::ProxyHandshake(int TimeoutMs) {
    struct TRestore {
        TTCPClient* C;
        int Saved;
        ~TRestore() { C->SetReadTimeout(Saved); }
    } restore{this, ReadTimeout()};
    SetReadTimeout(TimeoutMs > 0 ? TimeoutMs : 1);
    const QByteArray target = Host.toUtf8();
    const auto port = static_cast<uint16_t>(Port);
    const QByteArray user = Proxy.UserName.toUtf8();
    const QByteArray pass = Proxy.Password.toUtf8();
    switch (Proxy.Kind) {
    case pkSocks4:
    case pkSocks4A: {
        QByteArray req;
        req.append(char(4)).append(char(1)).append(ToBigEndian<uint16_t>(port));
        if (Proxy.Kind == pkSocks4) {
            // Plain SOCKS4 carries an IPv4 address: resolve here.
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            if (getaddrinfo(target.constData(), nullptr, &hints, &found) != 0 || !found)
                Fail("SOCKS4: cannot resolve " + target.toStdString());
            // The first address found is used. It is already in network byte order, so its four
            // bytes are copied as they are.
            const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
            req.append(reinterpret_cast<const char*>(&in->sin_addr.s_addr), 4);
            freeaddrinfo(found);
            req.append(user).append(char(0));
        } else {
            req.append(char(0)).append(char(0)).append(char(0)).append(char(1));
            req.append(user).append(char(0)).append(target).append(char(0));
        }
        WriteBytes(req);
        const QByteArray reply = ReadBytes(8);
        // 90 is the protocol's "request granted".
        if (static_cast<uint8_t>(reply[1]) != 90)
            Fail("SOCKS4 proxy refused the connection (code " + std::to_string(uint8_t(reply[1])) + ")");
        break;
    }
    case pkSocks5: {
        // Password authentication is offered only when a user name is set; the hello then lists
        // two methods, otherwise one.
        const bool withAuth = !user.isEmpty();
        QByteArray hello;
        hello.append(char(5));
        if (withAuth)
            hello.append(char(2)).append(char(0)).append(char(2));
        else
            hello.append(char(1)).append(char(0));
        WriteBytes(hello);
        const QByteArray choice = ReadBytes(2);
        if (choice[0] != 5)
            Fail("SOCKS5: bad proxy answer");
        if (static_cast<uint8_t>(choice[1]) == 2) {
            // Each length travels in a single byte, so 255 is the most that can be sent.
            if (user.size() > 255 || pass.size() > 255)
                Fail("SOCKS5: user name or password too long");
            QByteArray auth;
            auth.append(char(1))
                .append(char(user.size()))
                .append(user)
                .append(char(pass.size()))
                .append(pass);
            WriteBytes(auth);
            const QByteArray status = ReadBytes(2);
            if (status[1] != 0)
                throw ETCPProxyAuthRefused("SOCKS5: proxy authentication failed");
        } else if (static_cast<uint8_t>(choice[1]) == 0xFF && !withAuth) {
            // Only "no authentication" was offered: the proxy wants a user name and password.
            throw ETCPProxyAuthRefused("SOCKS5: the proxy asks for a user name and password");
        } else if (choice[1] != 0) {
            Fail("SOCKS5: no acceptable authentication method");
        }
        if (target.size() > 255)
            Fail("SOCKS5: host name too long");
        QByteArray req;
        // Address type 3 sends the name itself, with its length in one byte, and leaves the
        // resolving to the proxy.
        req.append(char(5)).append(char(1)).append(char(0)).append(char(3)).append(char(target.size()));
        req.append(target).append(ToBigEndian<uint16_t>(port));
        WriteBytes(req);
        const QByteArray head = ReadBytes(4);
        if (head[0] != 5 || head[1] != 0)
            Fail("SOCKS5 proxy refused the connection (code " + std::to_string(uint8_t(head[1])) + ")");
        // The address in the answer is not used, but its length must be known to read past it.
        int addrLen = 0;
        switch (static_cast<uint8_t>(head[3])) {
        case 1:
            addrLen = 4;
            break;
        case 4:
            addrLen = 16;
            break;
        case 3:
            addrLen = static_cast<uint8_t>(ReadBytes(1)[0]);
            break;
        default:
            Fail("SOCKS5: bad address type in answer");
        }
        // The two extra bytes are the port: an IPv4 answer has 4 + 2 = 6 bytes after its head.
        ReadBytes(addrLen + 2);
        break;
    }
    case pkHttpConnect: {
        const QByteArray hostPort = target + ':' + QByteArray::number(Port);
        QByteArray req = "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n";
        if (!user.isEmpty())
            req += "Proxy-Authorization: Basic " + (user + ':' + pass).toBase64() + "\r\n";
        req += "\r\n";
        WriteBytes(req);
        const QByteArray status = ReadLn(8192);
        const QList<QByteArray> parts = status.split(' ');
        // Told apart from other refusals by its own exception type, so a caller can see that the
        // credentials are the matter.
        if (parts.size() >= 2 && parts[0].startsWith("HTTP/") && (parts[1] == "407" || parts[1] == "401"))
            throw ETCPProxyAuthRefused("HTTP proxy refused the connection: " + status.toStdString());
        if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1] != "200")
            Fail("HTTP proxy refused the connection: " + status.toStdString());
        // Skips the headers up to the empty line. The count allows 100 headers and that line; what
        // follows stays in FBuffer for the caller.
        for (int lines = 0;; ++lines) {
            if (lines > 100)
                Fail("HTTP proxy: too many header lines");
            if (ReadLn(8192).isEmpty())
                break;
        }
        break;
    }
    case pkNone:
        break;
    }
}

// Takes over an open descriptor: from here on this object closes it.
void TTCPClient::AttachSocket(int Fd) {
    Disconnect();
    const int flags = fcntl(Fd, F_GETFL, 0);
    // WriteBytes relies on EAGAIN to get to its timed wait; a blocking send would ignore the write
    // time-out.
    fcntl(Fd, F_SETFL, flags | O_NONBLOCK);
    FShutdown.store(false);
    FPeerClosed.store(false);
    FBuffer.clear();
    FBufferPos = 0;
    std::lock_guard<std::mutex> guard(FFdLock);
    FFd.store(Fd);
}

// Sets up a connection without a socket: reads are served from Incoming, writes gather in
// FMemoryWritten. FMemory has to be set after Disconnect, which clears it.
void TTCPClient::AttachMemory(const QByteArray& Incoming) {
    Disconnect();
    FPeerClosed.store(false);
    FBuffer = Incoming;
    FBufferPos = 0;
    FMemoryWritten.clear();
    FMemory.store(true);
}

void TTCPClient::Disconnect() {
    std::lock_guard<std::mutex> guard(FFdLock);
    CloseSocketLocked();
    // Only here and in AttachSocket is a shut-down forgotten, so after Shutdown a new Connect
    // needs a Disconnect first.
    FShutdown.store(false);
}

void TTCPClient::CloseSocket() {
    std::lock_guard<std::mutex> guard(FFdLock);
    CloseSocketLocked();
}

// The caller must hold FFdLock. The exchange hands the descriptor to one closer only, so a second
// call finds -1 and closes nothing.
void TTCPClient::CloseSocketLocked() {
    FMemory.store(false);
    const int fd = FFd.exchange(-1);
    if (fd >= 0) {
        // Wakes a thread still polling this socket, which close alone need not do.
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    FBuffer.clear();
    FBufferPos = 0;
}

// Leaves the descriptor open, so its number cannot be reused under a thread still waiting on it,
// and leaves FBuffer alone, as that thread may be using it. The lock keeps the descriptor from
// being closed between the load and the shutdown call.
void TTCPClient::Shutdown() {
    std::lock_guard<std::mutex> guard(FFdLock);
    FShutdown.store(true);
    const int fd = FFd.load();
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

bool TTCPClient::Connected() const {
    // A peer's closing is noticed only when a read or write runs into it, so true does not prove
    // that the peer is still there.
    return (FFd.load() >= 0 || FMemory.load()) && !FShutdown.load() && !FPeerClosed.load();
}

// Returns once the whole of Data is handed over, or throws; after a throw a part of it may already
// be sent.
void TTCPClient::WriteBytes(const QByteArray& Data) {
    if (FMemory.load()) {
        if (FShutdown.load() || FPeerClosed.load())
            throw ETCPConnectionClosed("Disconnected.");
        FMemoryWritten += Data;
        return;
    }
    int64_t done = 0;
    while (done < Data.size()) {
        if (FShutdown.load())
            throw ETCPConnectionClosed("Disconnected.");
        const int fd = FFd.load();
        if (fd < 0)
            throw ETCPConnectionClosed("Not connected.");
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a signal that would end the
        // process.
        const ssize_t n = send(fd, Data.constData() + done, Data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            // send may take less than offered: of 100 bytes it takes 60, and the next round offers
            // the other 40.
            done += n;
            continue;
        }
        const int err = errno;
        if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // The time-out counts afresh for each wait, so it limits a standstill, not the whole
            // write.
            const int r = poll(&p, 1, FWriteTimeout.load());
            if (r == 0)
                throw ETCPError("write timed out");
            continue;
        }
        if (n < 0 && err == EINTR)
            continue;
        if (err == EPIPE || err == ECONNRESET) {
            FPeerClosed.store(true);
            throw ETCPConnectionClosed("Connection reset by peer.");
        }
        throw ETCPError(ErrnoText("send", err));
    }
}

void TTCPClient::WriteInt16(int16_t Value) {
    WriteBytes(ToBigEndian<uint16_t>(static_cast<uint16_t>(Value)));
}
void TTCPClient::WriteInt32(int32_t Value) {
    WriteBytes(ToBigEndian<uint32_t>(static_cast<uint32_t>(Value)));
}
void TTCPClient::WriteInt64(int64_t Value) {
    WriteBytes(ToBigEndian<uint64_t>(static_cast<uint64_t>(Value)));
}
void TTCPClient::WriteLn(const QByteArray& Line) {
    WriteBytes(Line + "\r\n");
}

void TTCPClient::WaitReadable(int TimeoutMs) {
    // Fixed once, so that waits broken off by signals do not add up to more than TimeoutMs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        if (FShutdown.load())
            throw ETCPConnectionClosed("Disconnected.");
        const int fd = FFd.load();
        if (fd < 0)
            throw ETCPConnectionClosed("Not connected.");
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, RemainingMs(deadline));
        // A closed or failed connection counts as readable too; the recv in Fill finds out which
        // it is.
        if (r > 0)
            return;
        if (r == 0)
            throw ETCPReadTimeout("Read timed out.");
        if (errno != EINTR)
            throw ETCPError(ErrnoText("poll", errno));
    }
}

// Appends at least one byte to FBuffer or throws.
void TTCPClient::Fill() {
    // Space is given back only when everything was consumed, so unread bytes never have to move
    // here.
    if (FBufferPos > 0 && FBufferPos == FBuffer.size()) {
        FBuffer.clear();
        FBufferPos = 0;
    }
    if (FMemory.load()) {
        // Everything the memory connection will ever receive is in the buffer already.
        if (FShutdown.load())
            throw ETCPConnectionClosed("Disconnected.");
        FPeerClosed.store(true);
        throw ETCPConnectionClosed("Connection closed gracefully.");
    }
    for (;;) {
        WaitReadable(FReadTimeout.load());
        // Shutdown makes the socket readable as well; checked before recv, it is not mistaken for
        // the peer closing.
        if (FShutdown.load())
            throw ETCPConnectionClosed("Disconnected.");
        char chunk[65536];
        const ssize_t n = recv(FFd.load(), chunk, sizeof(chunk), 0);
        if (n > 0) {
            FBuffer.append(chunk, static_cast<int>(n));
            return;
        }
        if (n == 0) {
            FPeerClosed.store(true);
            throw ETCPConnectionClosed("Connection closed gracefully.");
        }
        const int err = errno;
        // Readiness can prove false; nothing arrived, so the wait starts again with the full
        // time-out.
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
            continue;
        if (err == ECONNRESET)
            FPeerClosed.store(true);
        throw ETCPError(ErrnoText("recv", err));
    }
}

// Waits only when the buffer is empty and then gives what is there: with 4 bytes buffered and a
// Max of 10 it returns 4.
QByteArray TTCPClient::ReadSome(int64_t Max) {
    if (FBufferPos == FBuffer.size())
        Fill();
    const int64_t take = std::min<int64_t>(Max, FBuffer.size() - FBufferPos);
    QByteArray out = FBuffer.mid(FBufferPos, static_cast<int>(take));
    FBufferPos += static_cast<int>(take);
    return out;
}

QByteArray TTCPClient::ReadBytes(int64_t Count) {
    if (Count < 0)
        throw ETCPTooLong("negative byte count");
    if (Count > 0x7FFFFFF0)
        throw ETCPTooLong("byte count too large");
    QByteArray out;
    // At most 1 MiB is reserved ahead, so a large Count takes memory only as its bytes arrive.
    out.reserve(static_cast<int>(std::min<int64_t>(Count, 1 << 20)));
    try {
        while (out.size() < Count)
            out += ReadSome(Count - out.size());
    } catch (...) {
        Unread(out); // a time-out in the middle must not lose what arrived
        throw;
    }
    return out;
}

// Puts bytes just taken back in front of the unread ones. When ReadInt64 times out after 3 of its
// 8 bytes, the next read starts at the first of those 3 again.
void TTCPClient::Unread(const QByteArray& Bytes) {
    if (Bytes.isEmpty())
        return;
    FBuffer = Bytes + FBuffer.mid(FBufferPos);
    FBufferPos = 0;
}

int16_t TTCPClient::ReadInt16() {
    return FromBigEndian<int16_t>(ReadBytes(2));
}
int32_t TTCPClient::ReadInt32() {
    return FromBigEndian<int32_t>(ReadBytes(4));
}
int64_t TTCPClient::ReadInt64() {
    return FromBigEndian<int64_t>(ReadBytes(8));
}

// Returns the text up to the next line feed, without it and without one carriage return before it.
// A line may be pieced together from several fills.
QByteArray TTCPClient::ReadLn(int MaxLength) {
    QByteArray line;
    for (;;) {
        if (FBufferPos == FBuffer.size()) {
            try {
                Fill();
            } catch (...) {
                // The part collected so far goes back, so a retry after a time-out reads the line
                // from its start.
                Unread(line);
                throw;
            }
        }
        const int eol = FBuffer.indexOf('\n', FBufferPos);
        const int end = eol < 0 ? FBuffer.size() : eol;
        line += FBuffer.mid(FBufferPos, end - FBufferPos);
        FBufferPos = eol < 0 ? FBuffer.size() : eol + 1;
        // The one byte over leaves room for a carriage return not yet removed: with a MaxLength of
        // 8192, 8193 bytes pass here and are judged again below. Checking in each round stops a
        // line that never ends from being collected.
        if (line.size() > MaxLength + 1)
            throw ETCPTooLong("text line too long");
        if (eol >= 0)
            break;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLength)
        throw ETCPTooLong("text line too long");
    return line;
}

// Drops what is buffered and what the system has already received, without waiting for more.
void TTCPClient::ClearBuffer() {
    FBuffer.clear();
    FBufferPos = 0;
    const int fd = FFd.load();
    if (fd < 0 || FShutdown.load())
        return;
    // Bounded, so a peer that keeps sending cannot hold the caller here.
    char chunk[65536];
    // 256 rounds of 64 KiB make 16 MiB at most; the loop ends sooner when nothing is waiting.
    for (int i = 0; i < 256 && recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT) > 0; ++i) {
    }
}
