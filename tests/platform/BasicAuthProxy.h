#pragma once

// A real HTTP proxy that asks for Basic credentials, for tests only: tinyproxy (installed by
// scripts/setup), started in the foreground on a free loopback port with a configuration of its own
// in a temporary folder, and stopped when the object goes. A machine without it fails the test.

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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace kelm_test {

class TBasicAuthProxy {
public:
    // Where the Debian package puts the program; empty when it is not installed.
    static QString Program() {
        for (const char* Path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"})
            if (QFileInfo(QString::fromLatin1(Path)).isExecutable())
                return QString::fromLatin1(Path);
        return {};
    }

    TBasicAuthProxy(const QByteArray& User, const QByteArray& Password) {
        const QString Binary = Program();
        if (Binary.isEmpty())
            throw std::runtime_error("tinyproxy is not installed (scripts/setup installs it)");
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        // A port found free may be taken before the proxy binds it: then it ends, and another is tried.
        for (int Try = 0; Try < 5 && FPort == 0; ++Try) {
            const int Port = FreePort();
            WriteConfig(Port, User, Password);
            Start(Binary);
            if (WaitReady())
                FPort = Port;
            else
                Stop();
        }
        if (FPort == 0)
            throw std::runtime_error("tinyproxy did not start: " + Log().toStdString());
    }
    ~TBasicAuthProxy() { Stop(); }
    TBasicAuthProxy(const TBasicAuthProxy&) = delete;
    TBasicAuthProxy& operator=(const TBasicAuthProxy&) = delete;

    int Port() const { return FPort; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    // What the proxy logged: its start and each request line ("CONNECT host:port HTTP/1.1").
    QByteArray Log() const {
        QFile F(FDir.filePath(QStringLiteral("tinyproxy.log")));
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

    void WriteConfig(int Port, const QByteArray& User, const QByteArray& Password) {
        QFile F(FDir.filePath(QStringLiteral("tinyproxy.conf")));
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the tinyproxy configuration");
        QFile::remove(FDir.filePath(QStringLiteral("tinyproxy.log")));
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
                FDir.filePath(QStringLiteral("tinyproxy.log")).toUtf8() +
                "\"\n"
                "LogLevel Info\n");
    }

    void Start(const QString& Binary) {
        // Everything the child needs is made before the fork: it only redirects and runs the program.
        const std::string Path = Binary.toStdString();
        const std::string Config = FDir.filePath(QStringLiteral("tinyproxy.conf")).toStdString();
        const std::string Output = FDir.filePath(QStringLiteral("tinyproxy.out")).toStdString();
        FPid = ::fork();
        if (FPid == 0) {
            const int Out = ::open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (Out >= 0) {
                ::dup2(Out, 1);
                ::dup2(Out, 2);
                ::close(Out);
            }
            ::execl(Path.c_str(), "tinyproxy", "-d", "-c", Config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (FPid < 0)
            throw std::runtime_error("fork failed");
    }

    // The proxy says it accepts connections, and still runs.
    bool WaitReady() {
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < End) {
            int Status = 0;
            if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
                FPid = -1;
                return false;
            }
            if (Log().contains("Accepting connections"))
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

} // namespace kelm_test
