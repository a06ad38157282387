#pragma once

// The trade server's side of the link, on loopback, for tests and demos: the handshake with its own
// RSA key and a random AES key, request frames answered by scripts per request code, and pushed
// messages, quotes, journal files and ping answers on the receive socket.

#include "platform/TCPClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TBaseMessage;
class TKELMQuote;
class TKelmRijndael;

// What the peer does with one request.
struct TPeerReply {
    uint8_t Result = 162;           // the result byte (162: success)
    bool SendResult = true;         // false: the request stays unanswered
    QList<QByteArray> BeforeResult; // frames sent on the query socket before the result
    QList<QByteArray> Answers;      // frames after the result (the answer of a request)
    QList<QByteArray> Pushes;       // frames sent on the receive socket afterwards
    // When each goes: the result (with its answers) ResultDelayMs after the request was served, the
    // pushes PushDelayMs after the result, or, with PushesFirst, the pushes at once and the result
    // ResultDelayMs after them.
    int ResultDelayMs = 0;
    int PushDelayMs = 0;
    bool PushesFirst = false;
    // The session's link drops PushDelayMs after the result and its answers (without SendResult:
    // after where the result would go), in place of the pushes that would follow them: a server or
    // network that goes away.
    bool CloseLink = false;
    // Runs on the serving thread once all of the above went (or the link dropped): what follows a
    // reply, never ahead of it.
    std::function<void()> Then;
};

// The RSA key pair of the handshake: a 128-bit modulus.
struct TPeerRSAKey {
    QByteArray Modulus;  // 16 bytes, least significant first
    QByteArray Exponent; // public, least significant first
    QByteArray Private;  // private exponent, least significant first
    static TPeerRSAKey Generate();
    // The two text lines the client reads: hex pairs, least significant byte first.
    QByteArray ModulusLine() const;
    QByteArray ExponentLine() const;
    // The 64-byte key block: the 16 key bytes (and 4 filler bytes) in four type-2 blocks, each
    // raised to the private exponent.
    QByteArray EncipherKey(const QByteArray& AesKey) const;
};

// One client: its query and receive sockets, tied by the client number.
class TPeerSession {
public:
    explicit TPeerSession(bool UseCrypting);
    ~TPeerSession();

    // Handshake facts, for the tests.
    int64_t ClientNumber = 0;
    int QueryKind = -1;
    int ReceiveKind = -1;
    QString QueryServerId; // empty: no server-id line was sent
    QString ReceiveServerId;
    bool QuerySentServerIdLine = false;
    bool ReceiveSentServerIdLine = false;
    QByteArray AesKey; // the key delivered (all zero without ciphering)

    bool HasReceiveSocket();
    // Frames of this session's protocol. Codes of the enciphered set are enciphered with the key.
    QByteArray MessageFrame(int Code, const QVariantList& Values);
    // The same from a ready value block (the plain values of the wire, without the header).
    QByteArray BlockFrame(int Code, const QByteArray& ValueBlock);
    QByteArray ResultFrame(int Code, uint8_t Result);
    static QByteArray QuoteFrame(const TKELMQuote& Quote, bool WithTime = true);
    static QByteArray JournalFrame(const QByteArray& FileName, const QByteArray& Content);
    static QByteArray PingAnswerFrame();

    // Writes on the receive socket (waits up to 5 s for it to be attached). False on failure.
    bool Push(const QByteArray& Frame);
    bool PushMessage(int Code, const QVariantList& Values) { return Push(MessageFrame(Code, Values)); }
    bool PushQuote(const TKELMQuote& Quote) { return Push(QuoteFrame(Quote)); }
    bool PushJournalFile(const QByteArray& Name, const QByteArray& Content) {
        return Push(JournalFrame(Name, Content));
    }
    bool SendOnQuery(const QByteArray& Frame);
    // Closes both sockets, as a server that drops the client (a receive socket that arrives later
    // is closed at once).
    void Close();
    // Where the session's byte budget ran out: "" (it did not), "handshake", "query" or "receive".
    QString DropPoint();

    // Request codes received, in order; lines ("ping") received on the receive socket.
    QList<int> RequestCodes();
    QList<QByteArray> ReceiveLines();

private:
    friend class TKelmTestServer;
    // The serving thread of a socket is done with it: the client is dropped and the socket's
    // descriptor freed (under the write lock, so no writer is in it).
    void Release(std::unique_ptr<TTCPClient>& Socket);
    // Writes within the byte budget; the write that exhausts it is cut there and the session closed.
    // Call with the socket's write lock held. False when cut or failed.
    bool WriteCounted(TTCPClient& Socket, const QByteArray& Bytes, const char* Where);

    std::unique_ptr<TKelmRijndael> FCipher;
    std::unique_ptr<TTCPClient> FQuery;
    std::unique_ptr<TTCPClient> FReceive;
    std::mutex FLock; // the lists and the receive socket's arrival
    // One frame at a time on each socket; one lock per socket, so that answers on the query socket
    // never wait behind a client that reads its receive socket slowly.
    std::mutex FQueryWriteLock;
    std::mutex FReceiveWriteLock;
    std::condition_variable FReceiveAttached;
    bool FHasReceive = false;
    bool FClosed = false;
    std::mutex FBudgetLock;
    int64_t FBudget = -1; // bytes the session may still write; < 0: no limit (FBudgetLock)
    QString FDropPoint;
    QList<int> FRequestCodes;
    QList<QByteArray> FReceiveLines;
};

using TPeerSessionPtr = std::shared_ptr<TPeerSession>;
using TRequestScript = std::function<TPeerReply(TPeerSession& Session, const TBaseMessage& Request)>;

class TKelmTestServer {
public:
    explicit TKelmTestServer(bool UseCrypting = true);
    ~TKelmTestServer();

    // Listens on 127.0.0.1 (Port 0: an ephemeral port); returns the port.
    int Start(int Port = 0);
    void Stop();
    int Port() const { return FPort; }

    // The reply to a request code; requests without a script get DefaultScript (success). An empty
    // script takes the code's back.
    void SetScript(int RequestCode, TRequestScript Script);
    void SetDefaultScript(TRequestScript Script);

    // The newest session whose query and receive sockets both arrived (none after TimeoutMs).
    TPeerSessionPtr WaitForSession(int TimeoutMs = 5000);
    std::vector<TPeerSessionPtr> Sessions();

    const TPeerRSAKey& RSAKey() const { return FKey; }
    // Largest request body accepted; a bigger one closes the session.
    int64_t MaxRequestBody = 16 << 20;
    // The next session closes both sockets once it has written Bytes (handshake included), the write
    // that reaches the limit cut there: a server that goes away at any point. < 0: no limit.
    void DropNextSessionAfter(int64_t Bytes);

private:
    void AcceptLoop();
    void Serve(int Fd);
    void ServeQuery(const TPeerSessionPtr& Session);
    void ServeReceive(const TPeerSessionPtr& Session);
    TRequestScript ScriptFor(int Code);
    // Waits Ms, or less when the server stops meanwhile.
    void Pause(int Ms);

    const bool FUseCrypting;
    TPeerRSAKey FKey;
    int FListenFd = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::thread FAcceptThread;
    std::mutex FLock; // everything below
    std::condition_variable FSessionReady;
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::vector<TWorker> FWorkers; // finished ones are joined at the next accept
    std::vector<TTCPClient*> FOpenSockets;
    std::vector<TPeerSessionPtr> FSessions;
    std::map<int, TRequestScript> FScripts;
    TRequestScript FDefaultScript;
    int64_t FNextBudget = -1;
};
