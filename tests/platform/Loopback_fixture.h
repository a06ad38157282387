#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A listening socket on 127.0.0.1 with an ephemeral port.
class TLoopbackListener {
public:
    TLoopbackListener();
    ~TLoopbackListener();
    int Port() const { return FPort; }
    // The accepted socket, or -1 after TimeoutMs.
    int Accept(int TimeoutMs = 5000);

private:
    int FFd = -1;
    int FPort = 0;
};

// Blocking helpers over a raw socket for the far side of a test.
QByteArray ReadExactly(int Fd, int Count, int TimeoutMs = 5000);
QByteArray ReadLineRaw(int Fd, int TimeoutMs = 5000); // without CR LF
void WriteAll(int Fd, const QByteArray& Data);

// A one-connection proxy of the given kind ("socks4", "socks4a", "socks5", "http") that forwards
// to 127.0.0.1:<the requested port> and records what the client asked for.
class TTinyProxy {
public:
    explicit TTinyProxy(std::string Kind, bool Refuse = false);
    ~TTinyProxy();
    int Port() const { return FListener.Port(); }
    std::string RequestedHost() const;
    int RequestedPort() const { return FRequestedPort.load(); }
    std::string RequestedUser() const;
    std::string RequestedPassword() const;

private:
    void Run();
    std::string FKind;
    bool FRefuse;
    TLoopbackListener FListener;
    std::atomic<int> FRequestedPort{0};
    mutable std::mutex FLock;
    std::string FHost, FUser, FPassword;
    std::thread FThread;
    std::atomic<bool> FStop{false};
};
