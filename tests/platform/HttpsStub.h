/*
 * Makes certificates and scripted servers on the spot, with TChildProcess running each openssl
 * command. TTestCerts writes its keys and certificates to a temporary folder, and their paths go
 * to THttpsStub, which stores its reply as a file, starts the server and learns the port from what
 * the server prints. TSilentListener and RefusedUrl need no child process and stand for a service
 * that stalls or is absent. Set-up steps that are checked throw std::runtime_error.
 */
#pragma once

// Loopback HTTPS stand-ins for outside services, for tests only: a test CA made on the spot with the
// openssl tool, a server certificate it signs for localhost/127.0.0.1, a self-signed certificate
// nobody trusts, and `openssl s_server` answering every path with a scripted reply.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <memory>
#include <stdexcept>

namespace kelm_test {

// A child process started with plain fork/exec (which ThreadSanitizer follows), its standard
// output and error on one pipe.
class TChildProcess {
public:
    TChildProcess(const QStringList& Args, const QString& Dir) {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        // Everything that allocates is done before the fork, since a child forked from a threaded
        // process may safely call little before exec. args is filled completely before argv points
        // into it, as growing it would move the strings.
        std::vector<std::string> args;
        for (const QString& a : Args)
            args.push_back(a.toStdString());
        const std::string dir = Dir.toStdString();
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            // _exit skips the exit handlers and buffers inherited from the parent. Codes 126 and
            // 127 reach Wait() as ordinary failures of the command.
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its own writing end by now; while that stayed open, a read would
        // not see the end of the output when the child exits.
        FOut = fds[0];
        if (FPid < 0)
            throw std::runtime_error("fork failed");
    }
    ~TChildProcess() {
        // A server does not end by itself, so it is killed and then reaped, which leaves no
        // zombie. A child already reaped is skipped because its process number may belong to
        // another process.
        if (FPid > 0 && !FReaped) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        ::close(FOut);
    }
    // Reads what the child printed until Done says so, the pipe closes, or the time is up.
    template <class F> QByteArray ReadUntil(F Done, int TimeoutMs) {
        // One deadline for the whole call: output that trickles in does not extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        // Done is given all output since the start, and is asked before any reading. Text already
        // gathered is therefore returned even with a time-out of 0, as RunOpenSsl does for its
        // error message.
        while (!Done(FSeen)) {
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0)
                break;
            pollfd p{FOut, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(FOut, buf, sizeof buf);
            if (n <= 0)
                break;
            FSeen.append(buf, n);
        }
        return FSeen;
    }
    int Wait() {
        // Never satisfied, so it reads until the pipe closes or the time is up. Draining comes
        // before waitpid because a child blocked on a full pipe would not exit.
        ReadUntil([](const QByteArray&) { return false; }, 30000);
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FReaped = true;
        // A child ended by a signal has no exit code and gives -1, which RunOpenSsl treats as a
        // failure too.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t FPid = -1;
    int FOut = -1;
    bool FReaped = false;
    QByteArray FSeen;
};

inline void RunOpenSsl(const QStringList& Args, const QString& Dir) {
    TChildProcess p(QStringList{"openssl"} + Args, Dir);
    if (p.Wait() != 0)
        throw std::runtime_error("openssl failed: " +
                                 p.ReadUntil([](const QByteArray&) { return true; }, 0).toStdString());
}

// Holds the files for as long as it lives: the paths it gives out lead nowhere once the object and
// its folder are gone.
class TTestCerts {
public:
    TTestCerts() {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString d = FDir.path();
        // -nodes leaves the keys unencrypted, so openssl does not stop to ask for a pass phrase.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        RunOpenSsl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                   "/CN=KELM Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                   "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                   d);
        // Without -x509 this makes only a key and a signing request; the certificate comes from
        // the signing step below, which needs the CA files and ext.cnf to be there.
        RunOpenSsl(QStringList{"req"} + ec +
                       QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=localhost"},
                   d);
        QFile ext(d + "/ext.cnf");
        ext.open(QIODevice::WriteOnly);
        // The names are given at signing, since x509 -req does not take extensions over from the
        // request by default. Verification matches the host against this list.
        ext.write("subjectAltName=DNS:localhost,DNS:ip-lookup.test,IP:127.0.0.1\n");
        ext.close();
        RunOpenSsl({"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                    "-out", "srv.pem", "-days", "2", "-extfile", "ext.cnf"},
                   d);
        // Same names, but signed by itself: must be refused.
        RunOpenSsl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", "rogue.key", "-out", "rogue.pem", "-days", "2", "-subj",
                                   "/CN=localhost", "-addext",
                                   "subjectAltName=DNS:localhost,DNS:ip-lookup.test,IP:127.0.0.1"},
                   d);
    }
    QString CAFile() const { return FDir.filePath("ca.pem"); }
    QString Cert() const { return FDir.filePath("srv.pem"); }
    QString Key() const { return FDir.filePath("srv.key"); }
    QString RogueCert() const { return FDir.filePath("rogue.pem"); }
    QString RogueKey() const { return FDir.filePath("rogue.key"); }

private:
    QTemporaryDir FDir;
};

// Answers GET /v1/countries with Status and Body until destroyed.
class THttpsStub {
public:
    THttpsStub(const QString& Cert, const QString& Key, const QByteArray& Body, int Status = 200) {
        // s_server -HTTP takes the request path as a file under its working folder, so
        // /v1/countries must exist as v1/countries there.
        QDir(FDir.path()).mkpath("v1");
        QFile f(FDir.filePath("v1/countries"));
        f.open(QIODevice::WriteOnly);
        // With -HTTP the file is sent as it stands, so it must hold the status line and headers as
        // well as the body.
        f.write("HTTP/1.0 " + QByteArray::number(Status) +
                " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(Body.size()) +
                "\r\n\r\n" + Body);
        f.close();
        // Port 0 lets the kernel pick a free one, so several stubs can run side by side.
        FProcess = std::make_unique<TChildProcess>(
            QStringList{"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", Cert, "-key", Key, "-HTTP"},
            FDir.path());
        const QByteArray seen = FProcess->ReadUntil(
            [](const QByteArray& s) {
                // The line may arrive in pieces. Waiting for its newline keeps a port cut short,
                // say 43 of 43127, from being taken for the whole.
                const int at = s.indexOf("ACCEPT 127.0.0.1:");
                return at >= 0 && s.indexOf('\n', at) > at;
            },
            10000);
        const int at = seen.indexOf("ACCEPT 127.0.0.1:");
        if (at >= 0)
            FPort = seen.mid(at + 17, seen.indexOf('\n', at) - at - 17).trimmed().toInt();
        if (FPort == 0)
            throw std::runtime_error("test HTTPS server did not start: " + seen.toStdString());
    }
    ~THttpsStub() = default;
    int Port() const { return FPort; }
    QString Url(const QString& Host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("https://%1:%2/v1/countries").arg(Host).arg(FPort);
    }

private:
    // Declared before FProcess and so destroyed after it: the server is gone before its folder is
    // removed.
    QTemporaryDir FDir;
    std::unique_ptr<TChildProcess> FProcess;
    int FPort = 0;
};

// A loopback port that accepts connections into its backlog and never speaks: a stalled service.
class TSilentListener {
public:
    // Binds to port 0 and asks getsockname which port the kernel chose. accept is never called;
    // the kernel completes connections into the queue by itself, so a client connects and then
    // waits for an answer.
    TSilentListener() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(FSocket, 8) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        FPort = ntohs(a.sin_port);
    }
    ~TSilentListener() { ::close(FSocket); }
    int Port() const { return FPort; }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/v1/countries").arg(FPort); }

private:
    int FSocket = -1;
    int FPort = 0;
};

// A loopback port with nobody behind it: connections are refused at once.
inline QString RefusedUrl() {
    int port;
    {
        // The inner block closes the listener before the address is returned, leaving a port
        // number that was in use only a moment ago.
        TSilentListener l;
        port = l.Port();
    }
    return QStringLiteral("https://127.0.0.1:%1/v1/countries").arg(port);
}

} // namespace kelm_test
