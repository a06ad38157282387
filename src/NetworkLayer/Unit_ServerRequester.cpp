/*
 * Opens, keys and closes the query side of a server connection and picks, by FSocketsInUse,
 * whether incoming traffic has its own socket or shares this one. Connect writes the optional
 * server id, the connection kind and a random client number, reads the cipher key when crypting is
 * on, then starts the listening side and last the request thread. Disconnect first makes blocked
 * threads let go and only then takes the lock. FCriticalSection has to be recursive: a failed
 * Connect calls Disconnect, which calls ClearBuffer, and each locks it again.
 */
#include "NetworkLayer/Unit_ServerRequester.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/cipher/CipherRSA.h"

#include <openssl/rand.h>

namespace {

// The hex lines of the RSA key are short; anything longer is not a key.
constexpr int cMaxKeyLine = 1024;
constexpr int32_t cMaxKeyBlock = 4096;

// Masking leaves 0 to 2,147,483,647. The top value is drawn again rather than folded onto another
// number, which would make that number twice as likely.
uint32_t RandomBelowMaxInt() {
    for (;;) {
        uint32_t v = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof(v)) != 1)
            throw std::runtime_error("no random bytes for the client number");
        v &= 0x7FFFFFFFu;
        if (v != 0x7FFFFFFFu) // 0..2,147,483,646, uniform
            return v;
    }
}

} // namespace

TServerRequester::TServerRequester(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime)
    : TReceiver(QStringLiteral("localhost"), 8901, UseCrypting, UseQuoteTime, true) {
    IdTCPClientQuery.Host = IP;
    IdTCPClientQuery.Port = Port;
    IdTCPClientQuery.SetReadTimeout(500);
    IdTCPClientReceive.Host = IP;
    IdTCPClientReceive.Port = Port;
}

TServerRequester::TServerRequester() : TServerRequester(QStringLiteral("localhost"), 4901, true, true) {
    // The delegated constructor has put both sockets on 4901; the receive socket alone moves to
    // 8901.
    IdTCPClientReceive.Port = 8901;
}

TServerRequester::~TServerRequester() {
    // Inside a destructor a virtual call reaches this class's own version, here an empty body, so
    // a subclass that runs a request thread must end it in its own destructor.
    StopRequestThread();
    // Dropped before Disconnect, so the query event cannot call out of an object being destroyed.
    FOnQueryDisconnect = nullptr;
    // Tests the query socket instead of Connected(), which is false in siuBoth mode once the
    // receive socket alone has dropped; that half-open link still needs closing.
    if (IdTCPClientQuery.Connected()) {
        try {
            Disconnect();
        } catch (...) {
            LogInfo(QStringLiteral("TServerRequester destroyed with error"));
        }
    }
    LogInfo(QStringLiteral("TServerRequester destroyed normally"));
    StopListenThread();
    IdTCPClientQuery.Disconnect();
}

QString TServerRequester::GetHost() {
    return IdTCPClientQuery.Host;
}
void TServerRequester::SetHost(const QString& Value) {
    IdTCPClientQuery.Host = Value;
    TReceiver::SetHost(Value);
}
int TServerRequester::GetPort() {
    return IdTCPClientQuery.Port;
}
void TServerRequester::SetPort(int Value) {
    IdTCPClientQuery.Port = Value;
    TReceiver::SetPort(Value);
}
void TServerRequester::SetProxy(const TProxySettings& Value) {
    TReceiver::SetProxy(Value);
}

void TServerRequester::SetSocketsInUse(TSocketsInUse Value) {
    if (Value == siuOneSocketToRecieveOnly)
        throw std::runtime_error("this mode of SocketsInUse is not allowed");
    // Connect, Disconnect and the listen lock all branch on the mode, so a change on a live link
    // could leave a socket open or release the wrong lock.
    if (Connected())
        throw std::runtime_error("can't change SocketsInUse while connected");
    FSocketsInUse = Value;
}

int64_t TServerRequester::NewClientNumber() {
    // R1 = 1 and R2 = 5 give 4,294,967,301. Both parts stay below 2^31, so the result is never
    // negative and cannot overflow.
    const int64_t r1 = RandomBelowMaxInt();
    const int64_t r2 = RandomBelowMaxInt();
    return r1 * (int64_t(1) << 32) + r2;
}

void TServerRequester::Connect(int AtimeOut) {
    ReapEndedListenThread();
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    sendByte.store(0);
    if (IdTCPClientQuery.Connected())
        return;
    // Requests left over from an earlier link are freed here, so they do not go out on the new
    // one.
    ClearRequestQueue();
    IdTCPClientQuery.Proxy = FProxy;
    if (FProxy.Kind != pkNone)
        IdTCPClientQuery.SetReadTimeout(AtimeOut);
    IdTCPClientQuery.Connect(AtimeOut);
    // Arms the disconnect event again for this link. When the socket's Connect throws, this line
    // is not reached and the flag keeps its old value.
    FQueryDisconnectNotified.store(false);
    if (!FQBXKELMServerID.isEmpty())
        IdTCPClientQuery.WriteLn(FQBXKELMServerID.toUtf8());
    IdTCPClientQuery.WriteInt16(static_cast<int16_t>(ConnectionType));
    IdTCPClientQuery.SetReadTimeout(AtimeOut == -1 ? 10000 : AtimeOut);
    try {
        const int64_t number = NewClientNumber();
        iUniqueServerNumber.store(number);
        IdTCPClientQuery.WriteInt64(number);
        // The key comes right after the client number on the wire, and is in place before either
        // branch below starts the receiving side.
        if (bUseCrypting)
            RdlCipher->SetKey(ReadConnectionKey(IdTCPClientQuery));
        // In siuOneSocketToSendOnly mode neither branch runs, so there is no listen thread.
        if (FSocketsInUse == siuBoth) {
            TReceiver::Connect(AtimeOut);
            IdTCPClientReceive.WriteInt64(number);
        } else if (FSocketsInUse == siuOneSocketToSendAndRecieve) {
            StartListenThread();
        }
        LogInfo(QStringLiteral("TServerInterAction connected"));
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("exception while connecting to server ") + QString::fromUtf8(e.what()),
                   QStringLiteral("Error"), 1);
        // Closes whatever the handshake had opened, on this thread and under the lock already
        // held; the caller still gets the original exception.
        Disconnect();
        throw;
    }
    // Started last, so no queued request can slip its bytes into the handshake.
    StartRequestThread();
    IdTCPClientQuery.SetReadTimeout(500);
}

void TServerRequester::Disconnect() {
    LogInfo(QStringLiteral("TServerInterAction.Disconnect"));
    // Abort blocked reads and main-thread waits first, so every lock holder lets go at once; the
    // lock is then taken plainly, never by pumping events.
    StopRequestThread();
    TerminateListenThread();
    IdTCPClientQuery.Shutdown();
    if (FSocketsInUse == siuBoth)
        IdTCPClientReceive.Shutdown();
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    // After a failed handshake the time-out may still be the long one, such as 10,000 ms, so the
    // closing steps get the usual 500 back.
    IdTCPClientQuery.SetReadTimeout(500);
    // A failure here is only logged, because the event, the queue, the buffers and the receive
    // side below must still be dealt with.
    try {
        IdTCPClientQuery.Disconnect();
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("fail to disconnect requester: ") + QString::fromUtf8(e.what()));
    }
    NotifyQueryDisconnected();
    ClearRequestQueue();
    ClearBuffer();
    if (FSocketsInUse == siuBoth || FSocketsInUse == siuOneSocketToSendAndRecieve) {
        // The connection object gives both sockets one handler: tell it once.
        if (FOnQueryDisconnect)
            FReceiveDisconnectNotified.store(true);
        TReceiver::Disconnect();
    }
}

// exchange returns the old flag: the first caller sees false and raises the event, a second one
// sees true and does nothing, even on another thread. The flag is set without a handler too, so
// one installed later waits for the next Connect.
void TServerRequester::NotifyQueryDisconnected() {
    if (!FQueryDisconnectNotified.exchange(true) && FOnQueryDisconnect)
        FOnQueryDisconnect(this);
}

bool TServerRequester::Connected() {
    if (!IdTCPClientQuery.Connected())
        return false;
    return FSocketsInUse != siuBoth || IdTCPClientReceive.Connected();
}

// Picks the socket on which incoming data arrives. Callers must expect nullptr, the result in
// siuOneSocketToSendOnly mode.
TTCPClient* TServerRequester::GetTCPClient() {
    switch (FSocketsInUse) {
    case siuBoth:
        return &IdTCPClientReceive;
    case siuOneSocketToSendAndRecieve:
    case siuOneSocketToRecieveOnly:
        return &IdTCPClientQuery;
    case siuOneSocketToSendOnly:
        return nullptr;
    }
    return nullptr;
}

void TServerRequester::ClearBuffer() {
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    try {
        IdTCPClientQuery.ClearBuffer();
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("TServerRequester.ClearBuffer exception: ") + QString::fromUtf8(e.what()));
    }
    if (FSocketsInUse == siuBoth)
        TReceiver::ClearBuffer();
}

// Pair each success with UnLockListenSocket. Both choose the lock by FSocketsInUse, so the mode
// must not change in between. In the shared modes a listen step and a request exclude each other.
bool TServerRequester::TryLockListenSocket(int TimeoutMs) {
    if (FSocketsInUse == siuBoth)
        return TReceiver::TryLockListenSocket(TimeoutMs);
    // One socket carries everything: the listen thread shares the connection's lock.
    return FCriticalSection.try_lock_for(std::chrono::milliseconds(TimeoutMs));
}

void TServerRequester::UnLockListenSocket() {
    if (FSocketsInUse == siuBoth)
        TReceiver::UnLockListenSocket();
    else
        FCriticalSection.unlock();
}

QByteArray TServerRequester::ReadConnectionKey(TTCPClient& Query) {
    const QByteArray modulus = Query.ReadLn(cMaxKeyLine);
    const QByteArray exponent = Query.ReadLn(cMaxKeyLine);
    LogInfo(QStringLiteral("recieved server public key   ") + QString::fromLatin1(modulus) +
            QStringLiteral("  ") + QString::fromLatin1(exponent));
    const int32_t count = Query.ReadInt32();
    // Checked before the read, so a garbled count such as -1 or 4097 raises instead of sizing a
    // buffer.
    if (count < 0 || count > cMaxKeyBlock)
        throw std::runtime_error("wrong size of the key block: " + std::to_string(count));
    return DecipherConnectionKey(modulus, exponent, Query.ReadBytes(count));
}

QByteArray TServerRequester::DecipherConnectionKey(const QByteArray& ModulusHex,
                                                   const QByteArray& ExponentHex,
                                                   const QByteArray& KeyBlock) {
    TKelmRSAKey key(aks128);
    key.SetModulusAsString(QString::fromLatin1(ModulusHex));
    key.SetExponentAsString(QString::fromLatin1(ExponentHex));
    QByteArray plain;
    RSATransformStream(KeyBlock, plain, key, TKelmDirection::Decrypt);
    // The cipher takes 16 bytes, 128 bits. A longer block is cut, so 20 bytes yield the first 16,
    // while 15 raise.
    if (plain.size() < 16)
        throw std::runtime_error("the key block holds no 128-bit key");
    return plain.left(16);
}
