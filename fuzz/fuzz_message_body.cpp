// Body parsing of received frames: inflate, decipher, decode.
// Input: one mode byte, then the data. Mode bit 0: decipher with the connection cipher; bit 1: parse
// as a result frame; bit 2: the data is an already inflated body (reaches the decoder directly).
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    static TKelmRijndael* Cipher = [] {
        auto* C = new TKelmRijndael;
        C->SetKeySize(ks128);
        C->SetKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
        return C;
    }();
    const uint8_t Mode = Data[0];
    QByteArray Body(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    if (!(Mode & 4)) {
        try {
            DecompressStream(Body, 1 << 20);
        } catch (const EZlibError&) {
            return 0;
        }
    }
    TKelmCipher* UseCipher = (Mode & 1) ? Cipher : nullptr;
    const int Code = Body.size() >= 4 ? int(uint8_t(Body[0]) | uint8_t(Body[1]) << 8) : 16;
    if (Mode & 2) {
        uint8_t Result = 0;
        TBaseMessage M(Code, Body, UseCipher, Result);
        (void)M;
        return 0;
    }
    TBaseMessage M(Code, Body, UseCipher);
    // What decoded without fault must survive a copy and a rebuild of its frame.
    if (!M.IsWrong()) {
        auto Copy = M.CopyMessage();
        if (Copy->ListParameters.size() != M.ListParameters.size())
            std::abort();
        int64_t Length = 0;
        QByteArray Again = M.GenerateMessage(Length, UseCipher);
        DecompressStream(Again);
        TBaseMessage Reparsed(M.MessageCode, Again, UseCipher);
        if (Reparsed.IsWrong() || Reparsed.ListParameters.size() != M.ListParameters.size())
            std::abort();
    }
    return 0;
}
