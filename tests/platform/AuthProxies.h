#pragma once

// Real proxies that ask for a user name and password, for tests only: tinyproxy (HTTP) and
// microsocks (SOCKS 5), both installed by scripts/setup. Each runs in the foreground on a free
// loopback port, with what it writes kept in a temporary folder of its own, and is stopped when the
// object goes. Program() is empty on a machine without it.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kelm_test {

// The process of one proxy program.
class TProxyProcess {
public:
    ~TProxyProcess() { Stop(); }
    TProxyProcess(const TProxyProcess&) = delete;
    TProxyProcess& operator=(const TProxyProcess&) = delete;

    int Port() const { return FPort; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    // What the program wrote to its standard output and error.
    QByteArray Output() const { return FileText(QStringLiteral("output")); }

protected:
    TProxyProcess() = default;

    // Where the Debian package puts the program; empty when it is not installed.
    static QString Find(std::initializer_list<const char*> Paths) {
        for (const char* Path : Paths)
            if (QFileInfo(QString::fromLatin1(Path)).isExecutable())
                return QString::fromLatin1(Path);
        return {};
    }

    // Starts Binary with the arguments made for a free port and waits until Ready says it serves
    // there. A port found free may be taken before the program binds it: then it ends, and another
    // is tried.
    void Launch(const char* Name, const QString& Binary,
                const std::function<std::vector<std::string>(int Port)>& Arguments,
                const std::function<bool(int Port)>& Ready) {
        if (Binary.isEmpty())
            throw std::runtime_error(std::string(Name) + " is not installed (scripts/setup installs it)");
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        for (int Try = 0; Try < 5 && FPort == 0; ++Try) {
            const int Port = FreePort();
            Start(Binary.toStdString(), Arguments(Port));
            if (WaitReady(Port, Ready))
                FPort = Port;
            else
                Stop();
        }
        if (FPort == 0)
            throw std::runtime_error(std::string(Name) + " did not start: " + Output().toStdString());
    }

    QString FilePath(const QString& Name) const { return FDir.filePath(Name); }
    QByteArray FileText(const QString& Name) const {
        QFile F(FilePath(Name));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

private:
    static int FreePort() {
        const int S = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t L = sizeof A;
        if (S < 0 || ::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 ||
            ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &L) != 0) {
            if (S >= 0)
                ::close(S);
            throw std::runtime_error("no free loopback port");
        }
        ::close(S);
        return ntohs(A.sin_port);
    }

    void Start(const std::string& Path, const std::vector<std::string>& Arguments) {
        // Everything the child needs is made before the fork: it only redirects and runs the program.
        const std::string Output = FilePath(QStringLiteral("output")).toStdString();
        std::vector<char*> Argv;
        for (const std::string& A : Arguments)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            const int Out = ::open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (Out >= 0) {
                ::dup2(Out, 1);
                ::dup2(Out, 2);
                ::close(Out);
            }
            ::execv(Path.c_str(), Argv.data());
            ::_exit(127);
        }
        if (FPid < 0)
            throw std::runtime_error("fork failed");
    }

    // The program serves, and still runs.
    bool WaitReady(int Port, const std::function<bool(int)>& Ready) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < End) {
            int Status = 0;
            if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
                FPid = -1;
                return false;
            }
            if (Ready(Port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Stop() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGTERM);
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(FPid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > End) {
                ::kill(FPid, SIGKILL);
                ::waitpid(FPid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FPid = -1;
    }

    QTemporaryDir FDir;
    pid_t FPid = -1;
    int FPort = 0;
};

// tinyproxy asking for Basic credentials.
class TBasicAuthProxy : public TProxyProcess {
public:
    static QString Program() { return Find({"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"}); }

    TBasicAuthProxy(const QByteArray& User, const QByteArray& Password) {
        Launch(
            "tinyproxy", Program(),
            [&](int Port) {
                WriteConfig(Port, User, Password);
                const std::string Config = FilePath(QStringLiteral("tinyproxy.conf")).toStdString();
                return std::vector<std::string>{"tinyproxy", "-d", "-c", Config};
            },
            [this](int) { return Log().contains("Accepting connections"); });
    }

    // What the proxy logged: its start and each request line ("CONNECT host:port HTTP/1.1").
    QByteArray Log() const { return FileText(QStringLiteral("tinyproxy.log")); }

private:
    void WriteConfig(int Port, const QByteArray& User, const QByteArray& Password) {
        QFile F(FilePath(QStringLiteral("tinyproxy.conf")));
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the tinyproxy configuration");
        QFile::remove(FilePath(QStringLiteral("tinyproxy.log")));
        F.write("Port " + QByteArray::number(Port) +
                "\n"
                "Listen 127.0.0.1\n"
                "Allow 127.0.0.1\n"
                "Timeout 60\n"
                "MaxClients 20\n"
                "BasicAuth " +
                User + ' ' + Password +
                "\n"
                "LogFile \"" +
                FilePath(QStringLiteral("tinyproxy.log")).toUtf8() +
                "\"\n"
                "LogLevel Info\n");
    }
};

// microsocks asking for a user name and password (its whole configuration is its command line).
class TSocks5AuthProxy : public TProxyProcess {
public:
    static QString Program() { return Find({"/usr/bin/microsocks", "/usr/sbin/microsocks"}); }

    TSocks5AuthProxy(const QByteArray& User, const QByteArray& Password) {
        Launch(
            "microsocks", Program(),
            [&](int Port) {
                return std::vector<std::string>{"microsocks",          "-i", "127.0.0.1",        "-p",
                                                std::to_string(Port),  "-u", User.toStdString(), "-P",
                                                Password.toStdString()};
            },
            [](int Port) { return AsksForPassword(Port); });
    }

private:
    // It says nothing when it starts: ready is a SOCKS 5 greeting offering no authentication that
    // it answers by accepting no method, as a proxy wanting a password does.
    static bool AsksForPassword(int Port) {
        const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (S < 0)
            return false;
        timeval Wait{2, 0};
        ::setsockopt(S, SOL_SOCKET, SO_RCVTIMEO, &Wait, sizeof Wait);
        ::setsockopt(S, SOL_SOCKET, SO_SNDTIMEO, &Wait, sizeof Wait);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        A.sin_port = htons(static_cast<uint16_t>(Port));
        unsigned char Answer[2] = {0, 0};
        const bool Asks = ::connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 &&
                          ::send(S, "\x05\x01\x00", 3, MSG_NOSIGNAL) == 3 &&
                          ::recv(S, Answer, 2, MSG_WAITALL) == 2 && Answer[0] == 5 && Answer[1] == 0xFF;
        ::close(S);
        return Asks;
    }
};

} // namespace kelm_test
