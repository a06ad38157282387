#include "NetworkLayer/cipher/CipherProc.h"

#include <openssl/rand.h>

#include <cstring>

namespace {

uint8_t* Grow(QByteArray& Out, qsizetype By) {
    const qsizetype Old = Out.size();
    Out.resize(Old + By);
    return reinterpret_cast<uint8_t*>(Out.data()) + Old;
}

// The final block of the format: the rest, zeros, the count in the last byte.
void FinalPlainBlock(const char* Rest, int Count, int BlockSize, uint8_t* Block) {
    std::memset(Block, 0, size_t(BlockSize));
    if (Count > 0)
        std::memcpy(Block, Rest, size_t(Count));
    Block[BlockSize - 1] = uint8_t(Count);
}

// Count byte of a deciphered final block; a count that does not fit the block is a bad stream.
int FinalCount(const uint8_t* Block, int BlockSize) {
    const int Count = Block[BlockSize - 1];
    if (Count > BlockSize - 1)
        throw ECipherException();
    return Count;
}

} // namespace

void EncryptStreamECB(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out) {
    const int B = Cipher.BlockSize();
    const qsizetype Whole = InSize / B;
    const int Rest = int(InSize % B);
    uint8_t* Dest = Grow(Out, CipherStreamSize(InSize, B));
    Cipher.Process(reinterpret_cast<const uint8_t*>(In), Dest, size_t(Whole));
    uint8_t Block[16];
    FinalPlainBlock(In + Whole * B, Rest, B, Block);
    Cipher.Process(Block, Dest + Whole * B, 1);
}

void DecryptStreamECB(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out) {
    const int B = Cipher.BlockSize();
    const qsizetype Blocks = InSize / B; // bytes after the last whole block are ignored
    if (Blocks < 1)
        throw ECipherException();
    // Room for the final block's bytes too: appending them past the size would move the whole stream.
    Out.reserve(Out.size() + Blocks * B);
    if (Blocks > 1) {
        uint8_t* Dest = Grow(Out, (Blocks - 1) * B);
        Cipher.Process(reinterpret_cast<const uint8_t*>(In), Dest, size_t(Blocks - 1));
    }
    uint8_t Block[16];
    Cipher.Process(reinterpret_cast<const uint8_t*>(In) + (Blocks - 1) * B, Block, 1);
    const int Count = FinalCount(Block, B);
    Out.append(reinterpret_cast<const char*>(Block), Count);
}

void EncryptStreamCBC(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out) {
    const int B = Cipher.BlockSize();
    uint8_t Chain[16];
    if (RAND_bytes(Chain, B) != 1)
        throw EKelmCipherError("Random source failed");
    Cipher.Process(Chain, Chain, 1);
    Out.append(reinterpret_cast<const char*>(Chain), B);
    const qsizetype Whole = InSize / B;
    uint8_t Block[16];
    for (qsizetype I = 0; I <= Whole; ++I) {
        if (I < Whole)
            std::memcpy(Block, In + I * B, size_t(B));
        else
            FinalPlainBlock(In + Whole * B, int(InSize % B), B, Block);
        for (int J = 0; J < B; ++J)
            Block[J] ^= Chain[J];
        Cipher.Process(Block, Chain, 1);
        Out.append(reinterpret_cast<const char*>(Chain), B);
    }
}

void DecryptStreamCBC(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out) {
    const int B = Cipher.BlockSize();
    const qsizetype Blocks = InSize / B;
    if (Blocks < 2)
        throw ECipherException(); // the start block and at least the final block
    const auto* Src = reinterpret_cast<const uint8_t*>(In);
    uint8_t Block[16];
    for (qsizetype I = 1; I < Blocks; ++I) {
        Cipher.Process(Src + I * B, Block, 1);
        for (int J = 0; J < B; ++J)
            Block[J] ^= Src[(I - 1) * B + J];
        if (I + 1 < Blocks)
            Out.append(reinterpret_cast<const char*>(Block), B);
        else
            Out.append(reinterpret_cast<const char*>(Block), FinalCount(Block, B));
    }
}
