#pragma once

// Loopback HTTPS stand-ins for outside services, for tests only: a test CA made on the spot with the
// openssl tool, a server certificate it signs for localhost/127.0.0.1, a self-signed certificate
// nobody trusts, and `openssl s_server` answering every path with a scripted reply.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace kelm_test {

inline void RunOpenSsl(const QStringList& Args, const QString& Dir) {
    QProcess p;
    p.setWorkingDirectory(Dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), Args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + p.readAll().toStdString());
}

class TTestCerts {
public:
    TTestCerts() {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString d = FDir.path();
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        RunOpenSsl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=KELM Test CA",
                                   "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                   "keyUsage=critical,keyCertSign,cRLSign"},
                   d);
        RunOpenSsl(QStringList{"req"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=localhost"},
                   d);
        QFile ext(d + "/ext.cnf");
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=DNS:localhost,DNS:ip-lookup.test,IP:127.0.0.1\n");
        ext.close();
        RunOpenSsl({"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                    "srv.pem", "-days", "2", "-extfile", "ext.cnf"},
                   d);
        // Same names, but signed by itself: must be refused.
        RunOpenSsl(QStringList{"req", "-x509"} + ec +
                       QStringList{"-keyout", "rogue.key", "-out", "rogue.pem", "-days", "2", "-subj", "/CN=localhost",
                                   "-addext", "subjectAltName=DNS:localhost,DNS:ip-lookup.test,IP:127.0.0.1"},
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
        QDir(FDir.path()).mkpath("v1");
        QFile f(FDir.filePath("v1/countries"));
        f.open(QIODevice::WriteOnly);
        f.write("HTTP/1.0 " + QByteArray::number(Status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
        f.close();
        FProcess.setWorkingDirectory(FDir.path());
        FProcess.start(QStringLiteral("openssl"), {"s_server", "-accept", "127.0.0.1:0", "-cert", Cert, "-key",
                                                   Key, "-HTTP"});
        QByteArray seen;
        while (FPort == 0 && FProcess.waitForReadyRead(10000)) {
            seen += FProcess.readAllStandardOutput();
            const int at = seen.indexOf("ACCEPT 127.0.0.1:");
            const int eol = seen.indexOf('\n', at);
            if (at >= 0 && eol > at)
                FPort = seen.mid(at + 17, eol - at - 17).trimmed().toInt();
        }
        if (FPort == 0)
            throw std::runtime_error("test HTTPS server did not start: " + seen.toStdString());
    }
    ~THttpsStub() {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    int Port() const { return FPort; }
    QString Url(const QString& Host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("https://%1:%2/v1/countries").arg(Host).arg(FPort);
    }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
};

// A loopback port that accepts connections into its backlog and never speaks: a stalled service.
class TSilentListener {
public:
    TSilentListener() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FSocket, 8) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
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
        TSilentListener l;
        port = l.Port();
    }
    return QStringLiteral("https://127.0.0.1:%1/v1/countries").arg(port);
}

} // namespace kelm_test
