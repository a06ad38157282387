#pragma once

#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_Receiver.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <stdexcept>

enum TSocketsInUse {
    siuOneSocketToSendOnly = 0,
    siuOneSocketToRecieveOnly = 1, // refused
    siuOneSocketToSendAndRecieve = 2,
    siuBoth = 3
};

// Two sockets to one server: the query socket (requests, results, answers) with the handshake and
// key exchange, and the receive socket of TReceiver (what the server sends on its own).
class TServerRequester : public TReceiver {
public:
    TServerRequester(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime);
    TServerRequester(); // query socket at "localhost", port 4901
    ~TServerRequester() override;

    QString ClassName() const override { return QStringLiteral("TServerRequester"); }

    QString GetHost() override;
    void SetHost(const QString& Value) override;
    int GetPort() override;
    void SetPort(int Value) override;
    void SetProxy(const TProxySettings& Value) override;

    // AtimeOut: connect time-out of each socket and read time-out of the handshake (-1: 10 s).
    void Connect(int AtimeOut) override;
    void Disconnect() override;
    bool Connected() override;
    TTCPClient* GetTCPClient() override;
    void ClearBuffer() override;
    bool TryLockListenSocket(int TimeoutMs) override;
    void UnLockListenSocket() override;

    TSocketsInUse SocketsInUse() const { return FSocketsInUse; }
    void SetSocketsInUse(TSocketsInUse Value);

    int64_t UniqueServerNumber() const { return iUniqueServerNumber.load(); }
    int64_t SendBytes() const { return sendByte.load(); }

    // The query socket's disconnected event (the connection object wires it).
    void SetQueryDisconnectedHandler(TReceiverNotifyEvent Handler) {
        FOnQueryDisconnect = std::move(Handler);
    }

    // A fresh client number: R1 * 2^32 + R2, each uniform in 0..2,147,483,646, from RAND_bytes.
    static int64_t NewClientNumber();
    // The key exchange as the query socket carries it (the modulus and exponent lines, the counted
    // key block); returns the AES key, raises on anything malformed.
    static QByteArray ReadConnectionKey(TTCPClient& Query);
    // The AES key from the handshake's key block: the RSA public key is given as the two hex lines.
    static QByteArray DecipherConnectionKey(const QByteArray& ModulusHex, const QByteArray& ExponentHex,
                                            const QByteArray& KeyBlock);

    // The connection kind sent on the query socket: ctReceive for the console's connection,
    // ctArchive for the archive connection.
    TConnectionType ConnectionType = ctReceive;
    std::atomic<int64_t> sendByte{0};
    TTCPClient IdTCPClientQuery;

protected:
    // The request queue and its thread: empty the queue (freeing its requests unanswered), start
    // the thread at the end of Connect, ask it to end on Disconnect.
    virtual void ClearRequestQueue() {}
    virtual void StartRequestThread() {}
    virtual void StopRequestThread() {}

private:
    void NotifyQueryDisconnected();

    std::atomic<int64_t> iUniqueServerNumber{0};
    TSocketsInUse FSocketsInUse = siuBoth;
    TReceiverNotifyEvent FOnQueryDisconnect;
    std::atomic<bool> FQueryDisconnectNotified{false};
};
