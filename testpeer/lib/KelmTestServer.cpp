/*
 * Plays the server side of the trading link on the loopback interface, with one thread accepting
 * connections and one more for each connection. A connection that opens with a non-zero kind
 * creates a session and carries requests; one with kind 0 joins the session of the same client
 * number and carries pushes. Each request is decoded, handed to the script set for its code, and
 * answered from the reply the script returns. Session state sits under the session's FLock, writes
 * under a lock per socket. Where both are needed, the server's FLock is taken before the
 * session's. Start comes before everything else, and Stop joins all threads.
 */
#include "KelmTestServer.h"

#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

QByteArray RandomBytes(int Count) {
    QByteArray out(Count, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), Count);
    return out;
}

// BIGNUM <-> little-endian bytes of a fixed width.
QByteArray ToLittleEndian(const BIGNUM* N, int Width) {
    QByteArray out(Width, '\0');
    BN_bn2lebinpad(N, reinterpret_cast<unsigned char*>(out.data()), Width);
    return out;
}

BIGNUM* FromLittleEndian(const QByteArray& Bytes) {
    return BN_lebin2bn(reinterpret_cast<const unsigned char*>(Bytes.constData()), Bytes.size(), nullptr);
}

// Drops zero bytes from the high end of a little-endian number but keeps at least one byte, so
// zero stays a single zero byte. The exponent 65537, sixteen bytes wide, shrinks to 01 00 01.
QByteArray TrimHigh(QByteArray Bytes) {
    while (Bytes.size() > 1 && Bytes.endsWith('\0'))
        Bytes.chop(1);
    return Bytes;
}

QByteArray HexLine(const QByteArray& LittleEndian) {
    return TrimHigh(LittleEndian).toHex().toUpper();
}

// Fills from the last byte backwards, lowest eight bits first: 258 gives 00 00 01 02.
QByteArray BigEndian32(int32_t V) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, V >>= 8)
        out[i] = static_cast<char>(V & 0xFF);
    return out;
}

QByteArray BigEndian64(int64_t V) {
    QByteArray out(8, '\0');
    // Shifting the unsigned copy brings in zeros from the top, whatever the sign of V.
    auto u = static_cast<uint64_t>(V);
    for (int i = 7; i >= 0; --i, u >>= 8)
        out[i] = static_cast<char>(u & 0xFF);
    return out;
}

// One zlib stream of Head and Rest (level 1, window bits 15, memory level 8), as the link sends.
QByteArray Deflate(QByteArrayView Head, QByteArrayView Rest) {
    // Feeding both pieces into one stream saves joining them first; the reader sees one continuous
    // body.
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    QByteArray out(qsizetype(deflateBound(&z, uLong(Head.size() + Rest.size()))) + 64, Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Head.data()));
    z.avail_in = uInt(Head.size());
    // Z_NO_FLUSH keeps the stream open for Rest; only the Z_FINISH call below ends it, and its
    // return value tells whether everything fitted.
    deflate(&z, Z_NO_FLUSH);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Rest.data()));
    z.avail_in = uInt(Rest.size());
    const int ret = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (ret != Z_STREAM_END) // the bound leaves room for everything
        throw std::runtime_error("deflate failed");
    out.truncate(qsizetype(z.total_out));
    return out;
}

} // namespace

// Makes a 128-bit RSA key from two 64-bit primes, starting over until the pair fits. All parts are
// kept as little-endian bytes, the order in which EncipherKey reads them back.
TPeerRSAKey TPeerRSAKey::Generate() {
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *p = BN_new(), *q = BN_new(), *n = BN_new(), *phi = BN_new(), *e = BN_new(), *d = BN_new();
    BIGNUM *p1 = BN_new(), *q1 = BN_new();
    BN_set_word(e, 65537);
    TPeerRSAKey key;
    for (;;) {
        BN_generate_prime_ex(p, 64, 0, nullptr, nullptr, nullptr);
        BN_generate_prime_ex(q, 64, 0, nullptr, nullptr, nullptr);
        // Equal primes would make phi wrong, since (p-1)(q-1) holds only for two different primes.
        if (BN_cmp(p, q) == 0)
            continue;
        BN_mul(n, p, q, ctx);
        // The modulus must fill all 128 bits, because EncipherKey builds blocks of exactly 16
        // bytes and stores each result in 16.
        if (BN_num_bits(n) != 128)
            continue;
        BN_sub(p1, p, BN_value_one());
        BN_sub(q1, q, BN_value_one());
        BN_mul(phi, p1, q1, ctx);
        // There is no inverse when 65537 shares a factor with phi; such a pair cannot give a
        // private exponent, so new primes are drawn.
        if (!BN_mod_inverse(d, e, phi, ctx))
            continue;
        break;
    }
    key.Modulus = ToLittleEndian(n, 16);
    key.Exponent = TrimHigh(ToLittleEndian(e, 16));
    key.Private = ToLittleEndian(d, 16);
    for (BIGNUM* b : {p, q, n, phi, e, d, p1, q1})
        BN_free(b);
    BN_CTX_free(ctx);
    return key;
}

QByteArray TPeerRSAKey::ModulusLine() const {
    return HexLine(Modulus);
}
QByteArray TPeerRSAKey::ExponentLine() const {
    return HexLine(Exponent);
}

// Enciphers the session key with the private exponent, so the client recovers it with the modulus
// and exponent lines sent in the same handshake. A 16-byte key plus 4 random bytes makes 20 bytes,
// hence four blocks of 5 and a result of 64 bytes.
QByteArray TPeerRSAKey::EncipherKey(const QByteArray& AesKey) const {
    const QByteArray plain = AesKey + RandomBytes(4); // four 5-byte blocks
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* n = FromLittleEndian(Modulus);
    BIGNUM* d = FromLittleEndian(Private);
    QByteArray out;
    for (int at = 0; at < plain.size(); at += 5) {
        // Least significant first: data, the zero separator, non-zero padding, type 2, a zero byte.
        QByteArray block = plain.mid(at, 5);
        block += '\0';
        // Five data bytes and the separator make 6, so 8 padding bytes follow; the type and the
        // closing zero bring the block to 16. The zero comes last, in the most significant place,
        // which keeps the number below the 128-bit modulus.
        while (block.size() < 14) {
            unsigned char r = 0;
            // A zero in the padding would be taken for the separator, so zeros are drawn again, as
            // are 254 and 255.
            while (r == 0 || r > 253)
                RAND_bytes(&r, 1);
            block += static_cast<char>(r);
        }
        block += '\2';
        block += '\0';
        BIGNUM* x = FromLittleEndian(block);
        BIGNUM* c = BN_new();
        BN_mod_exp(c, x, d, n, ctx);
        out += ToLittleEndian(c, 16);
        BN_free(x);
        BN_free(c);
    }
    BN_free(n);
    BN_free(d);
    BN_CTX_free(ctx);
    return out;
}

// The cipher gets a key in both modes, so the frame builders choose by message code alone and need
// not know whether a handshake took place.
TPeerSession::TPeerSession(bool UseCrypting) : FCipher(std::make_unique<TKelmRijndael>()) {
    FCipher->SetKeySize(ks128);
    AesKey = UseCrypting ? RandomBytes(16) : QByteArray(16, '\0');
    FCipher->SetKey(AesKey);
}

TPeerSession::~TPeerSession() = default;

bool TPeerSession::HasReceiveSocket() {
    std::lock_guard<std::mutex> guard(FLock);
    return FHasReceive;
}

QByteArray TPeerSession::MessageFrame(int Code, const QVariantList& Values) {
    TBaseMessage message(Code, Values);
    return message.GenerateFrame(IsEncryptedMessageCode(Code) ? FCipher.get() : nullptr);
}

// Builds a frame from a value block that is already serialised, for content that does not go
// through TBaseMessage. The outer code and length are big-endian and plain; the header inside the
// compressed body is little-endian.
QByteArray TPeerSession::BlockFrame(int Code, const QByteArray& ValueBlock) {
    char header[12] = {};
    qToLittleEndian<qint32>(Code, header);
    // This is the length before enciphering, while the outer length counts the compressed body.
    // The last four header bytes stay zero.
    qToLittleEndian<qint32>(qint32(ValueBlock.size()), header + 4);
    QByteArray enciphered;
    // Only the values are enciphered, and before compression; the 12-byte header goes into the
    // stream as it is.
    if (IsEncryptedMessageCode(Code))
        FCipher->EncryptStream(ValueBlock, enciphered);
    const QByteArray body =
        Deflate(QByteArrayView(header, 12), IsEncryptedMessageCode(Code) ? enciphered : ValueBlock);
    return BigEndian32(Code) + BigEndian32(int32_t(body.size())) + body;
}

// The result travels under the code of the request it answers, and is enciphered by the same rule
// as any other message of that code.
QByteArray TPeerSession::ResultFrame(int Code, uint8_t Result) {
    TBaseMessage message(Code);
    message.ToErrorMessage(Result);
    return message.GenerateFrame(IsEncryptedMessageCode(Code) ? FCipher.get() : nullptr);
}

// Quotes are neither compressed nor enciphered here, and their length takes eight bytes, not the
// four of a message frame.
QByteArray TPeerSession::QuoteFrame(const TKELMQuote& Quote, bool WithTime) {
    QByteArray block;
    Quote.QuoteStreamFill(&block, WithTime, false, false);
    return BigEndian32(cQuoteMessageCode) + BigEndian64(block.size()) + block;
}

// The length is decimal text on a line of its own and counts Content only, not the file name.
// Nothing follows the content, so a reader needs that number to find its end.
QByteArray TPeerSession::JournalFrame(const QByteArray& FileName, const QByteArray& Content) {
    return BigEndian32(69) + QByteArray::number(Content.size()) + "\r\n" + FileName + "\r\n" + Content;
}

QByteArray TPeerSession::PingAnswerFrame() {
    return BigEndian32(28783) + BigEndian32(28263) + "\r\n";
}

// Sends on the receive socket, which the client may attach later than the query socket, so this
// waits up to five seconds for it. Returns false when the session closes first, the wait runs out
// or the write does not go through in full.
bool TPeerSession::Push(const QByteArray& Frame) {
    {
        std::unique_lock<std::mutex> guard(FLock);
        if (!FReceiveAttached.wait_for(guard, std::chrono::seconds(5),
                                       [this] { return FHasReceive || FClosed; }) ||
            !FHasReceive)
            return false;
    }
    // FLock is already released here: WriteCounted and Close take it themselves, and a slow write
    // must not hold up readers of the session's state.
    std::lock_guard<std::mutex> write(FReceiveWriteLock);
    return WriteCounted(*FReceive, Frame, "receive");
}

bool TPeerSession::SendOnQuery(const QByteArray& Frame) {
    std::lock_guard<std::mutex> write(FQueryWriteLock);
    return WriteCounted(*FQuery, Frame, "query");
}

// Writes Bytes unless the session's byte budget ends within them; then it sends what is left and
// closes the session. A negative budget means no limit. With 100 left, a frame of 60 passes and
// leaves 40; a following frame of 50 is cut after 40 bytes and the call returns false.
bool TPeerSession::WriteCounted(TTCPClient& Socket, const QByteArray& Bytes, const char* Where) {
    // The budget is shared by both sockets, which write under locks of their own.
    bool cut = false;
    qsizetype take = Bytes.size();
    {
        std::lock_guard<std::mutex> guard(FBudgetLock);
        if (FBudget >= 0) {
            // A frame that uses up the budget exactly is sent whole but still counts as the cut,
            // so the link drops right after its last byte.
            cut = FBudget <= Bytes.size();
            take = cut ? qsizetype(FBudget) : Bytes.size();
            FBudget -= take;
        }
    }
    try {
        Socket.WriteBytes(cut ? Bytes.left(take) : Bytes);
    } catch (const ETCPError&) {
        return false;
    }
    if (!cut)
        return true;
    {
        // The first cut names the drop point; a later write on the other socket finds the budget
        // at 0 and must not overwrite it.
        std::lock_guard<std::mutex> guard(FLock);
        if (FDropPoint.isEmpty())
            FDropPoint = QString::fromLatin1(Where);
    }
    Socket.Shutdown(); // during the handshake the session does not hold the socket yet
    Close();
    return false;
}

QString TPeerSession::DropPoint() {
    std::lock_guard<std::mutex> guard(FLock);
    return FDropPoint;
}

// Shuts both sockets down without destroying them, so threads blocked in a read or write come back
// and end by themselves. It takes no write lock, which lets WriteCounted call it while holding
// one. The closing notify frees a Push still waiting for the receive socket.
void TPeerSession::Close() {
    if (FQuery)
        FQuery->Shutdown();
    std::lock_guard<std::mutex> guard(FLock);
    FClosed = true;
    if (FReceive)
        FReceive->Shutdown();
    FReceiveAttached.notify_all();
}

// Ends one socket for good once its serving loop is over. Close comes first so that a writer stuck
// on the socket returns and gives up the write lock; Disconnect then cannot run in the middle of a
// write.
void TPeerSession::Release(std::unique_ptr<TTCPClient>& Socket) {
    Close();
    // The lock is chosen by the address of the argument, so callers must pass the session's own
    // FQuery or FReceive member.
    std::lock_guard<std::mutex> write(&Socket == &FQuery ? FQueryWriteLock : FReceiveWriteLock);
    if (Socket)
        Socket->Disconnect();
}

QList<int> TPeerSession::RequestCodes() {
    std::lock_guard<std::mutex> guard(FLock);
    return FRequestCodes;
}

QList<QByteArray> TPeerSession::ReceiveLines() {
    std::lock_guard<std::mutex> guard(FLock);
    return FReceiveLines;
}

TKelmTestServer::TKelmTestServer(bool UseCrypting)
    : FUseCrypting(UseCrypting), FKey(TPeerRSAKey::Generate()) {
    // Codes without a script of their own get a default-constructed reply.
    FDefaultScript = [](TPeerSession&, const TBaseMessage&) { return TPeerReply{}; };
}

TKelmTestServer::~TKelmTestServer() {
    Stop();
}

// Listens and starts the accept thread, returning the port in use. With Port 0 the system picks a
// free one, which getsockname reads back. Throws when the port cannot be bound or listened on.
int TKelmTestServer::Start(int Port) {
    FListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(FListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only
    a.sin_port = htons(static_cast<uint16_t>(Port));
    if (bind(FListenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(FListenFd, 16) != 0) {
        close(FListenFd);
        FListenFd = -1;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(Port));
    }
    socklen_t len = sizeof(a);
    getsockname(FListenFd, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FAcceptThread = std::thread([this] { AcceptLoop(); });
    return FPort;
}

// Stops in a fixed order: flag, accept thread, open sockets, workers. Once the accept thread is
// joined no worker can be added, so the swapped list is complete. A second call returns at once
// because FListenFd is -1.
void TKelmTestServer::Stop() {
    if (FListenFd < 0)
        return;
    {
        // Setting the flag under the lock keeps a waiter on FSessionReady from missing the notify
        // between testing its condition and going to sleep.
        std::lock_guard<std::mutex> guard(FLock);
        FStopping.store(true);
    }
    FSessionReady.notify_all();
    shutdown(FListenFd, SHUT_RDWR); // wakes the accept loop
    FAcceptThread.join();
    std::vector<TWorker> workers;
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (TTCPClient* socket : FOpenSockets)
            socket->Shutdown();
        workers.swap(FWorkers);
    }
    // The joins run without FLock, since each worker needs it to take its socket off the list
    // before it ends.
    for (TWorker& w : workers)
        w.Thread.join();
    close(FListenFd);
    FListenFd = -1;
}

// An empty script removes the entry, and the code falls back to the default script.
void TKelmTestServer::SetScript(int RequestCode, TRequestScript Script) {
    std::lock_guard<std::mutex> guard(FLock);
    if (Script)
        FScripts[RequestCode] = std::move(Script);
    else
        FScripts.erase(RequestCode);
}

// Applies to the next query connection only, which takes the value and resets it to -1. The count
// covers both sockets and includes the key handshake; 0 cuts at the first write.
void TKelmTestServer::DropNextSessionAfter(int64_t Bytes) {
    std::lock_guard<std::mutex> guard(FLock);
    FNextBudget = Bytes;
}

void TKelmTestServer::SetDefaultScript(TRequestScript Script) {
    std::lock_guard<std::mutex> guard(FLock);
    FDefaultScript = std::move(Script);
}

// Returns a copy, so the script runs without FLock and may itself change the scripts; a change
// counts from the next request.
TRequestScript TKelmTestServer::ScriptFor(int Code) {
    std::lock_guard<std::mutex> guard(FLock);
    const auto it = FScripts.find(Code);
    return it != FScripts.end() ? it->second : FDefaultScript;
}

// Gives the newest session that has had its receive socket attached, or null after the timeout.
// Closing does not clear that mark, so the session may already have ended.
TPeerSessionPtr TKelmTestServer::WaitForSession(int TimeoutMs) {
    std::unique_lock<std::mutex> guard(FLock);
    TPeerSessionPtr found;
    FSessionReady.wait_for(guard, std::chrono::milliseconds(TimeoutMs), [&] {
        for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
            if ((*it)->HasReceiveSocket()) {
                found = *it;
                return true;
            }
        return false;
    });
    return found;
}

// Ended sessions stay in the list, so their recorded codes and lines can still be read.
std::vector<TPeerSessionPtr> TKelmTestServer::Sessions() {
    std::lock_guard<std::mutex> guard(FLock);
    return FSessions;
}

void TKelmTestServer::AcceptLoop() {
    while (!FStopping.load()) {
        const int fd = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up early is no reason to stop accepting;
            // other errors end the loop.
            if (FStopping.load() || (errno != EINTR && errno != ECONNABORTED))
                return;
            continue;
        }
        std::lock_guard<std::mutex> guard(FLock);
        // Finished workers are joined here so they do not pile up. Done is set after Serve has
        // returned, so the join cannot wait for a thread that needs the lock held here.
        std::erase_if(FWorkers, [](TWorker& w) {
            if (!w.Done->load())
                return false;
            w.Thread.join();
            return true;
        });
        // The flag is shared because the worker entry moves within the vector while its thread
        // runs.
        auto done = std::make_shared<std::atomic<bool>>(false);
        FWorkers.push_back({std::thread([this, fd, done] {
                                Serve(fd);
                                done->store(true);
                            }),
                            done});
    }
}

// Runs one connection from its opening bytes to its end. The opening is an optional server-id
// line, a two-byte kind and an eight-byte client number; the kind decides between joining a
// session and creating one.
void TKelmTestServer::Serve(int Fd) {
    auto socket = std::make_unique<TTCPClient>();
    socket->AttachSocket(Fd);
    socket->SetReadTimeout(10000);
    // The socket moves into the session later, so this pointer is what the open list is kept by.
    TTCPClient* raw = socket.get();
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Checking and registering under one lock leaves no gap: either Stop finds the socket in
        // the list, or this thread sees the flag.
        if (FStopping.load())
            return;
        FOpenSockets.push_back(raw);
    }
    TPeerSessionPtr session;
    try {
        // A kind never starts with a non-zero byte, a server-id line always does.
        QByteArray first = socket->ReadBytes(1);
        QString serverId;
        bool idLine = false;
        if (first[0] != '\0') {
            serverId = QString::fromUtf8(first + socket->ReadLn(4096));
            idLine = true;
            first = socket->ReadBytes(1);
        }
        // The kind is big-endian: 00 01 gives 1. Its first byte is zero, so kinds stay below 256.
        const int kind =
            (static_cast<uint8_t>(first[0]) << 8) | static_cast<uint8_t>(socket->ReadBytes(1)[0]);
        const int64_t number = socket->ReadInt64();
        if (kind == 0) {
            std::unique_lock<std::mutex> guard(FLock);
            // The query socket's thread may not have registered its session yet.
            FSessionReady.wait_for(guard, std::chrono::seconds(5), [&] {
                // The loop runs to the end, so when a client number is used again the newest
                // session wins.
                for (const TPeerSessionPtr& s : FSessions)
                    if (s->ClientNumber == number)
                        session = s;
                return session != nullptr || FStopping.load();
            });
            if (session) {
                std::lock_guard<std::mutex> sessionGuard(session->FLock);
                session->ReceiveKind = kind;
                session->ReceiveServerId = serverId;
                session->ReceiveSentServerIdLine = idLine;
                session->FReceive = std::move(socket);
                session->FHasReceive = true;
                // Close may have run before there was a receive socket to shut down, so it is made
                // up for here.
                if (session->FClosed)
                    session->FReceive->Shutdown();
                session->FReceiveAttached.notify_all();
            }
            FSessionReady.notify_all();
            // ServeReceive lasts as long as the link, and the end of this method takes the lock
            // again.
            guard.unlock();
            if (session) {
                try {
                    ServeReceive(session);
                } catch (const std::exception&) {
                }
                session->Release(session->FReceive);
            }
        } else {
            session = std::make_shared<TPeerSession>(FUseCrypting);
            session->ClientNumber = number;
            session->QueryKind = kind;
            session->QueryServerId = serverId;
            session->QuerySentServerIdLine = idLine;
            {
                std::lock_guard<std::mutex> guard(FLock);
                std::lock_guard<std::mutex> budget(session->FBudgetLock);
                session->FBudget = std::exchange(FNextBudget, -1);
            }
            if (FUseCrypting) {
                const QByteArray block = FKey.EncipherKey(session->AesKey);
                std::lock_guard<std::mutex> write(session->FQueryWriteLock);
                session->WriteCounted(*socket,
                                      FKey.ModulusLine() + "\r\n" + FKey.ExponentLine() + "\r\n" +
                                          BigEndian32(block.size()) + block,
                                      "handshake");
            }
            // The socket must be in place before the session is listed, since from then on other
            // threads can find the session and send on it.
            session->FQuery = std::move(socket);
            {
                std::lock_guard<std::mutex> guard(FLock);
                FSessions.push_back(session);
            }
            FSessionReady.notify_all();
            try {
                ServeQuery(session);
            } catch (const std::exception&) {
            }
            session->Release(session->FQuery);
        }
    } catch (const std::exception&) {
    }
    // The pointer leaves the list before the socket can be destroyed, so Stop does not touch a
    // dead one.
    std::lock_guard<std::mutex> guard(FLock);
    std::erase(FOpenSockets, raw);
}

// Serves one request at a time: the next is read only after the reply, its delays and Then are
// done. An error in reading or decoding leaves by exception and ends the session in Serve.
void TKelmTestServer::ServeQuery(const TPeerSessionPtr& Session) {
    TTCPClient& socket = *Session->FQuery;
    // Between requests the read gives up after a second so that the stop flag is looked at; once a
    // code has arrived the rest gets ten seconds, and a timeout there ends the session.
    socket.SetReadTimeout(1000);
    while (!FStopping.load()) {
        int32_t code = 0;
        try {
            code = socket.ReadInt32();
        } catch (const ETCPReadTimeout&) {
            continue;
        }
        socket.SetReadTimeout(10000);
        const int32_t length = socket.ReadInt32();
        // The length is checked before it is used to read the body; one out of range ends the
        // session without a reply.
        if (length < 0 || length > MaxRequestBody)
            return;
        QByteArray body = socket.ReadBytes(length);
        socket.SetReadTimeout(1000);
        DecompressStream(body);
        TBaseMessage request(code, QByteArrayView(body),
                             IsEncryptedMessageCode(code) ? Session->FCipher.get() : nullptr);
        {
            std::lock_guard<std::mutex> guard(Session->FLock);
            Session->FRequestCodes.append(code);
        }
        const TPeerReply reply = ScriptFor(code)(*Session, request);
        auto push = [&] {
            for (const QByteArray& frame : reply.Pushes)
                Session->Push(frame);
        };
        if (reply.PushesFirst)
            push();
        Pause(reply.ResultDelayMs);
        for (const QByteArray& frame : reply.BeforeResult)
            Session->SendOnQuery(frame);
        if (reply.SendResult)
            Session->SendOnQuery(Session->ResultFrame(code, reply.Result));
        for (const QByteArray& frame : reply.Answers)
            Session->SendOnQuery(frame);
        // The delay stands before late pushes or before the close. When the pushes went first and
        // the link stays open there is nothing to hold back, so it is skipped.
        if (!reply.PushesFirst || reply.CloseLink)
            Pause(reply.PushDelayMs);
        // Closing comes before the late pushes, so a reply with CloseLink sends its Pushes only if
        // PushesFirst is set. Then runs once the link is down.
        if (reply.CloseLink) {
            Session->Close();
            if (reply.Then)
                reply.Then();
            return;
        }
        if (!reply.PushesFirst)
            push();
        if (reply.Then)
            reply.Then();
    }
}

// Sleeps in steps of at most 20 ms so that Stop is not held up by a long delay: 50 ms goes as
// about 20, 20 and 10. Zero returns at once.
void TKelmTestServer::Pause(int Ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!FStopping.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
}

void TKelmTestServer::ServeReceive(const TPeerSessionPtr& Session) {
    TTCPClient& socket = *Session->FReceive;
    socket.SetReadTimeout(1000);
    while (!FStopping.load()) {
        QByteArray line;
        try {
            line = socket.ReadLn(4096);
        } catch (const ETCPReadTimeout&) {
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(Session->FLock);
            Session->FReceiveLines.append(line);
        }
        // The answer goes through Push and its write lock, so it cannot land inside a frame that
        // another thread is pushing.
        if (line == "ping")
            Session->Push(TPeerSession::PingAnswerFrame());
    }
}
