// Feeds arbitrary bytes to the request exchange as what the server sends on the query socket after
// a request: frames met while waiting, the result frame and the answer, with their lengths and the
// out-of-step handling. The first byte picks the request (plain or enciphered code, with or without
// an answer). Every exchange ends with a result byte; an answer is handed over only after a success
// and never broken, and nothing broken reaches the message handler.
#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

struct TRequestKind {
    int Code;
    int AnswerCode;
};
// Plain and enciphered codes, with and without an answer, and the ping (no result log).
constexpr TRequestKind cKinds[] = {{2001, 0}, {16, 16}, {2025, 0}, {2095, 147}};

struct TFuzzLink {
    TServerRequester Server{QStringLiteral("127.0.0.1"), 1, true, true};
    TRequestExchange Exchange{Server};
    int Handed = 0;

    // The cipher keeps its all-zero key, the test peer's key without the exchange (the seeds').
    TFuzzLink() {
        Server.InitEventHandlers(
            nullptr, nullptr, nullptr,
            [this](TReceiver*, TBaseMessage* M) {
                if (M->IsWrong())
                    std::abort();
                ++Handed;
            },
            nullptr);
    }
};

TFuzzLink& Link() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // hand-overs to the main thread run inline
    static TFuzzLink link;
    return link;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    TFuzzLink& L = Link();
    const TRequestKind Kind = cKinds[Data[0] % std::size(cKinds)];
    L.Server.IdTCPClientQuery.AttachMemory(
        QByteArray(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1)));
    L.Exchange.TakeBrokenLink();
    TBaseMessage Request(Kind.Code, QVariantList{QVariant(qint32(7))});
    std::unique_ptr<TBaseMessage> Answer;
    const uint8_t Result = Kind.AnswerCode
                               ? L.Exchange.InteractAndReadMessage(&Request, Kind.AnswerCode, Answer)
                               : L.Exchange.InteractWithServer(&Request);
    if (Answer && (Result != 162 || Answer->IsWrong()))
        std::abort();
    // The request went out whole, once.
    TBaseMessage Sent(Kind.Code, QVariantList{QVariant(qint32(7))});
    if (L.Server.IdTCPClientQuery.MemoryWritten() !=
        Sent.GenerateFrame(IsEncryptedMessageCode(Kind.Code) ? L.Server.GetCipher() : nullptr))
        std::abort();
    L.Server.IdTCPClientQuery.Disconnect();
    return 0;
}
