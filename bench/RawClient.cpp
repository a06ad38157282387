/*
 * Speaks the client's half of the protocol over two sockets with blocking, in-order reads. The
 * constructor opens the query socket, derives the cipher key from what the peer sends back, then
 * opens the receive socket under the same number. Request writes and reads on the query socket
 * alone, so one request must finish before the next begins, while ReadFrame takes frames from the
 * receive socket. Login and RequestInitialLoad build on Request and throw unless the result is
 * 162.
 */
#include "RawClient.h"

#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace {

// Lets TBaseMessage send itself through a plain socket. It holds only a reference, so the socket
// must outlive it.
class TFrameWriter : public IFrameConnection {
public:
    explicit TFrameWriter(TTCPClient& Client) : FClient(Client) {}
    bool Connected() override { return FClient.Connected(); }
    void Write(const QByteArray& Bytes) override { FClient.WriteBytes(Bytes); }

private:
    TTCPClient& FClient;
};

} // namespace

TRawClient::TRawClient(int Port) {
    FCipher.SetKeySize(ks128);
    for (TTCPClient* s : {&FQuery, &FReceive}) {
        s->Host = QStringLiteral("127.0.0.1");
        s->Port = Port;
        s->SetReadTimeout(20000);
    }
    // A non-negative multiple of 2^20 below 2^50: a draw of 3 gives 3145728. Both sockets send it.
    const int64_t number = int64_t(QRandomGenerator::global()->bounded(1 << 30)) << 20;
    FQuery.Connect(5000);
    FQuery.WriteInt16(int16_t(ctReceive));
    FQuery.WriteInt64(number);
    // The reads must keep this order: two text lines, then a block preceded by its 32-bit length.
    const QByteArray modulus = FQuery.ReadLn(4096);
    const QByteArray exponent = FQuery.ReadLn(4096);
    const QByteArray block = FQuery.ReadBytes(FQuery.ReadInt32());
    FCipher.SetKey(TServerRequester::DecipherConnectionKey(modulus, exponent, block));
    FReceive.Connect(5000);
    FReceive.WriteInt16(0);
    FReceive.WriteInt64(number);
}

TRawClient::~TRawClient() {
    FQuery.Disconnect();
    FReceive.Disconnect();
}

QByteArray TRawClient::ReadBody(TTCPClient& Socket) {
    QByteArray body = Socket.ReadBytes(Socket.ReadInt32());
    DecompressStream(body);
    return body;
}

uint8_t TRawClient::Request(int Code, const QVariantList& Values, bool AnswerExpected) {
    const TBaseMessage request(Code, Values);
    TFrameWriter writer(FQuery);
    request.SendMessage(&writer, IsEncryptedMessageCode(Code) ? &FCipher : nullptr);
    // Only the low 16 bits are compared, so 0x000107D1 still matches request 2001 (0x07D1).
    if ((FQuery.ReadInt32() & 0xFFFF) != (Code & 0xFFFF))
        throw std::runtime_error("not the result of the request");
    uint8_t result = 0;
    const QByteArray body = ReadBody(FQuery);
    TBaseMessage frame(Code, body, IsEncryptedMessageCode(Code) ? &FCipher : nullptr, result);
    // The answer has to be drained here, or the next Request would take its header for a result.
    // After any other result none is awaited.
    if (AnswerExpected && result == 162) {
        FQuery.ReadInt32();
        ReadBody(FQuery);
    }
    return result;
}

int TRawClient::ReadFrame() {
    const int code = FReceive.ReadInt32();
    // A quote frame has a 64-bit length and is dropped without inflating; other frames have a
    // 32-bit length.
    if (code == cQuoteMessageCode)
        FReceive.ReadBytes(FReceive.ReadInt64());
    else
        ReadBody(FReceive);
    return code;
}

void TRawClient::Login() {
    // The console's nine values: manager, password, address, then the version, system, screen,
    // languages and time zone, which a raw client leaves empty.
    QVariantList values{QVariant(qint32(99)), QVariant(QStringLiteral("demo")),
                        QVariant(QStringLiteral("127.0.0.1"))};
    for (int i = 0; i < 6; ++i)
        values << QVariant(QStringLiteral(""));
    if (Request(2001, values, false) != 162)
        throw std::runtime_error("login refused");
}

void TRawClient::RequestInitialLoad() {
    if (Request(2095, {QVariant::fromValue(quint8(0))}, true) != 162)
        throw std::runtime_error("initial load refused");
}
