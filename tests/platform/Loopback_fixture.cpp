#include "Loopback_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

TLoopbackListener::TLoopbackListener() {
    FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(FFd, 8) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof(a);
    // Binding to port 0 lets the kernel pick a free port, so the real number has to be read back.
    getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
}

TLoopbackListener::~TLoopbackListener() {
    close(FFd);
}

// Returns -1 on a timeout and on a failed poll or accept alike; otherwise the caller owns the
// socket and must close it.
int TLoopbackListener::Accept(int TimeoutMs) {
    pollfd p{FFd, POLLIN, 0};
    if (poll(&p, 1, TimeoutMs) <= 0)
        return -1;
    return accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
}

// The timeout applies to each wait, not to the whole read. On a timeout, error or close, whatever
// has arrived is returned, so the result may be shorter than Count.
QByteArray ReadExactly(int Fd, int Count, int TimeoutMs) {
    QByteArray out;
    while (out.size() < Count) {
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, TimeoutMs) <= 0)
            break;
        char buf[4096];
        const ssize_t n = recv(Fd, buf, std::min<int>(sizeof(buf), Count - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<int>(n));
    }
    return out;
}

// Reads byte by byte so that nothing after the line feed is taken from the socket; it stays for
// the next reader. A blank line and a timeout before the first byte both give an empty result.
QByteArray ReadLineRaw(int Fd, int TimeoutMs) {
    QByteArray line;
    for (;;) {
        const QByteArray c = ReadExactly(Fd, 1, TimeoutMs);
        if (c.isEmpty() || c[0] == '\n')
            break;
        line += c;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void WriteAll(int Fd, const QByteArray& Data) {
    int done = 0;
    while (done < Data.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and could end the
        // test program.
        const ssize_t n = send(Fd, Data.constData() + done, Data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<int>(n);
    }
}

namespace {

int ConnectLoopback(int Port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(Port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

QByteArray ReadUntilZero(int Fd) {
    QByteArray s;
    for (;;) {
        const QByteArray c = ReadExactly(Fd, 1);
        if (c.isEmpty() || c[0] == '\0')
            return s;
        s += c;
    }
}
} // namespace

TTinyProxy::TTinyProxy(std::string Kind, bool Refuse) : FKind(std::move(Kind)), FRefuse(Refuse) {
    // Started in the body, once every member Run uses has been initialised.
    FThread = std::thread([this] { Run(); });
}

// Run checks the flag between its 100 ms waits while accepting and relaying; during a handshake
// the join lasts until the reads finish or time out.
TTinyProxy::~TTinyProxy() {
    FStop.store(true);
    FThread.join();
}

std::string TTinyProxy::RequestedHost() const {
    std::lock_guard<std::mutex> g(FLock);
    return FHost;
}
std::string TTinyProxy::RequestedUser() const {
    std::lock_guard<std::mutex> g(FLock);
    return FUser;
}
std::string TTinyProxy::RequestedPassword() const {
    std::lock_guard<std::mutex> g(FLock);
    return FPassword;
}

void TTinyProxy::Run() {
    int client = -1;
    while (!FStop.load() && client < 0)
        client = FListener.Accept(100);
    if (client < 0)
        return;
    std::string host, user, pass;
    int port = 0;
    bool ok = true;
    if (FKind == "socks4" || FKind == "socks4a") {
        const QByteArray head = ReadExactly(client, 8);
        // The port comes high byte first: 0x1F, 0x90 gives 31 * 256 + 144 = 8080. The casts keep
        // bytes above 127 from turning negative.
        port = (uint8_t(head[2]) << 8) | uint8_t(head[3]);
        user = ReadUntilZero(client).toStdString();
        // An address 0.0.0.x with x non-zero is the SOCKS4a sign that a host name follows the user
        // name.
        if (head[4] == 0 && head[5] == 0 && head[6] == 0 && head[7] != 0)
            host = ReadUntilZero(client).toStdString();
        else
            host = std::to_string(uint8_t(head[4])) + "." + std::to_string(uint8_t(head[5])) + "." +
                   std::to_string(uint8_t(head[6])) + "." + std::to_string(uint8_t(head[7]));
        WriteAll(client, QByteArray("\x00", 1) + char(FRefuse ? 91 : 90) + QByteArray(6, '\0'));
        ok = !FRefuse;
    } else if (FKind == "socks5") {
        const QByteArray hello = ReadExactly(client, 2);
        const QByteArray methods = ReadExactly(client, uint8_t(hello[1]));
        // User name and password are chosen whenever the client offers them, and any pair is
        // accepted.
        if (methods.contains(char(2))) {
            WriteAll(client, QByteArray("\x05\x02", 2));
            ReadExactly(client, 1);
            user = ReadExactly(client, uint8_t(ReadExactly(client, 1)[0])).toStdString();
            pass = ReadExactly(client, uint8_t(ReadExactly(client, 1)[0])).toStdString();
            WriteAll(client, QByteArray("\x01\x00", 2));
        } else {
            WriteAll(client, QByteArray("\x05\x00", 2));
        }
        const QByteArray req = ReadExactly(client, 4);
        if (req[3] == 3)
            host = ReadExactly(client, uint8_t(ReadExactly(client, 1)[0])).toStdString();
        const QByteArray p = ReadExactly(client, 2);
        port = (uint8_t(p[0]) << 8) | uint8_t(p[1]);
        // The explicit lengths matter: the reply contains zero bytes, which would end a plain C
        // string early.
        WriteAll(client, QByteArray("\x05", 1) + char(FRefuse ? 5 : 0) +
                             QByteArray("\x00\x01\x7f\x00\x00\x01\x00\x00", 8));
        ok = !FRefuse;
    } else {
        const QByteArray line = ReadLineRaw(client);
        const QByteArray target = line.split(' ').value(1);
        // Split at the last colon, so "[::1]:443" gives host "[::1]" and port 443.
        host = target.left(target.lastIndexOf(':')).toStdString();
        port = target.mid(target.lastIndexOf(':') + 1).toInt();
        for (;;) {
            const QByteArray h = ReadLineRaw(client);
            if (h.isEmpty())
                break;
            if (h.startsWith("Proxy-Authorization: Basic ")) {
                const QByteArray cred = QByteArray::fromBase64(h.mid(27));
                user = cred.left(cred.indexOf(':')).toStdString();
                // Split at the first colon, so the password may itself contain colons.
                pass = cred.mid(cred.indexOf(':') + 1).toStdString();
            }
        }
        WriteAll(client, FRefuse ? QByteArray("HTTP/1.1 403 Forbidden\r\n\r\n")
                                 : QByteArray("HTTP/1.1 200 Connection established\r\nVia: tiny\r\n\r\n"));
        ok = !FRefuse;
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FHost = host;
        FUser = user;
        FPassword = pass;
    }
    // Stored after the strings, so a test that sees a non-zero port also finds them set.
    FRequestedPort.store(port);
    const int target = ok ? ConnectLoopback(port) : -1;
    if (target >= 0) {
        // Relay both ways until one side closes.
        while (!FStop.load()) {
            pollfd p[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
            if (poll(p, 2, 100) <= 0)
                continue;
            char buf[4096];
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (p[i].revents) {
                    const ssize_t n = recv(p[i].fd, buf, sizeof(buf), 0);
                    if (n <= 0)
                        closed = true;
                    else
                        WriteAll(p[1 - i].fd, QByteArray(buf, static_cast<int>(n)));
                }
            }
            // Checked after both sockets were served, so data the other side had ready in this
            // round is still forwarded.
            if (closed)
                break;
        }
        close(target);
    }
    close(client);
}
