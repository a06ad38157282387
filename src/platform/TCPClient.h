#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

// A blocking TCP client over POSIX sockets. Every wait (connect, read, write) is a poll() with a
// time-out, so no call can hang for ever; Shutdown() from another thread makes a blocked call fail
// at once. Integers are big-endian, text lines are ASCII ended by LF (a CR before it is dropped).

// Every failure of the client is one of these; ETCPError is the "network library error".
class ETCPError : public std::runtime_error {
public:
    explicit ETCPError(const std::string& What) : std::runtime_error(What) {}
};
// No data within the read time-out. The connection itself is fine.
class ETCPReadTimeout : public ETCPError {
public:
    explicit ETCPReadTimeout(const std::string& What) : ETCPError(What) {}
};
// The peer closed the connection, or Shutdown() was called.
class ETCPConnectionClosed : public ETCPError {
public:
    explicit ETCPConnectionClosed(const std::string& What) : ETCPError(What) {}
};
// A text line or counted block longer than the caller allows: the stream is out of step.
class ETCPTooLong : public ETCPError {
public:
    explicit ETCPTooLong(const std::string& What) : ETCPError(What) {}
};

// The proxy asks for credentials, or refused the ones given: HTTP 407, or 401 as some proxies
// answer a wrong password; SOCKS 5 accepting no method when none was offered but "no
// authentication", or a failed user name and password check.
class ETCPProxyAuthRefused : public ETCPError {
public:
    explicit ETCPProxyAuthRefused(const std::string& What) : ETCPError(What) {}
};

enum TProxyKind { pkNone, pkSocks4, pkSocks4A, pkSocks5, pkHttpConnect };

struct TProxySettings {
    TProxyKind Kind = pkNone;
    QString Host;
    int Port = 0;
    QString UserName;
    QString Password;
};

class TTCPClient {
public:
    TTCPClient() = default;
    ~TTCPClient();
    TTCPClient(const TTCPClient&) = delete;
    TTCPClient& operator=(const TTCPClient&) = delete;

    QString Host = QStringLiteral("localhost");
    int Port = 0;
    TProxySettings Proxy;

    // Milliseconds; a read fails with ETCPReadTimeout after this long without data.
    void SetReadTimeout(int Ms) { FReadTimeout.store(Ms); }
    int ReadTimeout() const { return FReadTimeout.load(); }
    void SetWriteTimeout(int Ms) { FWriteTimeout.store(Ms); }

    // Connects to Host:Port (through the proxy when one is set). ConnectTimeoutMs < 0: 10 s.
    void Connect(int ConnectTimeoutMs);
    // Takes over an already connected socket (the test peer's accepted sockets).
    void AttachSocket(int Fd);
    // An in-memory connection instead of a socket (fuzzing and tests): reads take Incoming, then
    // fail as if the peer had closed after it; writes are kept in MemoryWritten().
    void AttachMemory(const QByteArray& Incoming);
    QByteArray MemoryWritten() const { return FMemoryWritten; }
    // Runs the proxy's handshake on the open connection (Connect does it once the proxy is reached).
    void ProxyHandshake(int TimeoutMs);
    // Closes the socket and clears a Shutdown(). Call it only when no other thread reads or writes.
    void Disconnect();
    // Makes every blocked and future connect, read or write fail at once, until Disconnect();
    // safe from any thread.
    void Shutdown();
    // Open, not shut down, and the peer has not been seen closing.
    bool Connected() const;

    void WriteBytes(const QByteArray& Data);
    void WriteInt16(int16_t Value);
    void WriteInt32(int32_t Value);
    void WriteInt64(int64_t Value);
    void WriteLn(const QByteArray& Line); // appends CR LF

    QByteArray ReadBytes(int64_t Count);
    int16_t ReadInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    // One line without its end; a line longer than MaxLength fails with ETCPTooLong.
    QByteArray ReadLn(int MaxLength = 65536);
    // Reads in pieces and passes them on, so a big block never sits in memory whole.
    template <class F> void ReadChunks(int64_t Count, F&& Sink) {
        while (Count > 0) {
            const QByteArray part = ReadSome(Count);
            Count -= part.size();
            Sink(part);
        }
    }
    // Drops everything received but not read yet.
    void ClearBuffer();

    int SocketHandle() const { return FFd.load(); }

private:
    void CloseSocket(); // leaves a Shutdown() standing
    void CloseSocketLocked();
    void ConnectDirect(const QString& ToHost, int ToPort, int TimeoutMs);
    void WaitReadable(int TimeoutMs);
    void Fill();
    QByteArray ReadSome(int64_t Max);
    void Unread(const QByteArray& Bytes);
    void Fail(const std::string& What);

    std::atomic<int> FFd{-1};
    std::atomic<bool> FShutdown{false};
    std::atomic<bool> FPeerClosed{false};
    std::atomic<int> FReadTimeout{500};
    std::atomic<int> FWriteTimeout{20000};
    std::mutex FFdLock; // Shutdown() against Disconnect()
    QByteArray FBuffer; // received, not yet read: FBuffer[FBufferPos..]
    int FBufferPos = 0;
    std::atomic<bool> FMemory{false}; // AttachMemory: no socket behind the buffer
    QByteArray FMemoryWritten;
};
