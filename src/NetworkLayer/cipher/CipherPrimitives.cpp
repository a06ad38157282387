/*
 * Supplies the block ciphers and digests on which the stream code and key generation rest. AES and
 * MD5 are passed to OpenSSL, while Blowfish and the mixing cipher are computed here on 32-bit
 * words that wrap on overflow. The digits of pi, worked out once on first use, seed both
 * Blowfish's tables and the buffer of KeyDigest. KeyDigest folds a message into that buffer and
 * into a 16-byte key, then enciphers the buffer with the mixing cipher under that key. A changed
 * constant, shift or step order in this arithmetic changes the derived keys.
 */
#include "NetworkLayer/cipher/CipherPrimitives.h"

#include "NetworkLayer/cipher/CipherUtils.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

// ---- AES ----

TKelmAesBlock::TKelmAesBlock(const uint8_t* Key, int KeyBytes, TKelmDirection Direction) {
    const EVP_CIPHER* Kind = KeyBytes == 16   ? EVP_aes_128_ecb()
                             : KeyBytes == 24 ? EVP_aes_192_ecb()
                             : KeyBytes == 32 ? EVP_aes_256_ecb()
                                              : nullptr;
    // Checked before the context is allocated, so this throw has nothing to free.
    if (!Kind)
        throw EKelmCipherError("Invalid key size");
    // Padding must be off: with it on, deciphering would hold back the last block and Process()
    // would see too few bytes written.
    FContext = EVP_CIPHER_CTX_new();
    if (!FContext ||
        EVP_CipherInit_ex(FContext, Kind, nullptr, Key, nullptr,
                          Direction == TKelmDirection::Encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(FContext, 0) != 1) {
        // A destructor does not run for an object whose constructor throws, so the context is
        // freed here. The call accepts null, which covers a failed allocation.
        EVP_CIPHER_CTX_free(FContext);
        throw EKelmCipherError("AES initialisation failed");
    }
}

TKelmAesBlock::~TKelmAesBlock() {
    EVP_CIPHER_CTX_free(FContext);
}

void TKelmAesBlock::Process(const uint8_t* In, uint8_t* Out, size_t Blocks) {
    // EVP takes int lengths: feed large runs in slices.
    constexpr size_t MaxBlocks = (1u << 26);
    // A full slice is 2^26 blocks of 16 bytes, or 2^30 bytes, which fits an int. ECB carries
    // nothing from block to block, so slicing does not alter the result.
    while (Blocks > 0) {
        const size_t N = std::min(Blocks, MaxBlocks);
        int Written = 0;
        if (EVP_CipherUpdate(FContext, Out, &Written, In, int(N * 16)) != 1 || size_t(Written) != N * 16)
            throw EKelmCipherError("AES block operation failed");
        In += N * 16;
        Out += N * 16;
        Blocks -= N;
    }
}

// ---- Pi digits (seed of Blowfish and of the key digest's buffer) ----

namespace {

// arctan(1/X) * 2^Bits by its series, in fixed point.
BIGNUM* ArcTanInverse(unsigned X, int Bits, BN_CTX* Ctx) {
    BIGNUM* Sum = BN_new();
    BIGNUM* Power = BN_new();
    BIGNUM* Term = BN_new();
    BN_one(Power);
    BN_lshift(Power, Power, Bits);
    BN_div_word(Power, X);
    BN_zero(Sum);
    const BN_ULONG X2 = static_cast<BN_ULONG>(X) * X;
    // Power holds 2^Bits / X^(2K+1), and the loop ends once it truncates to zero. For X = 5 the
    // terms are 1/5, -1/375, 1/15625 and so on.
    for (unsigned long K = 0; !BN_is_zero(Power); ++K) {
        BN_copy(Term, Power);
        BN_div_word(Term, 2 * K + 1);
        if (K % 2 == 0)
            BN_add(Sum, Sum, Term);
        else
            BN_sub(Sum, Sum, Term);
        BN_div_word(Power, X2);
    }
    BN_free(Power);
    BN_free(Term);
    (void)Ctx;
    // The caller owns Sum and must free it.
    return Sum;
}

std::array<uint8_t, PiFractionByteCount> ComputePiFraction() {
    // Machin: pi = 16 atan(1/5) - 4 atan(1/239), with guard bits against the truncation of each term.
    constexpr int Guard = 64;
    // 4168 * 8 + 64 = 33408 bits. The series for 1/5 takes about 7200 terms, so the summed
    // truncation errors, even times 16, are tiny against the 2^64 of the guard bits.
    constexpr int Bits = PiFractionByteCount * 8 + Guard;
    BN_CTX* Ctx = BN_CTX_new();
    BIGNUM* A = ArcTanInverse(5, Bits, Ctx);
    BIGNUM* B = ArcTanInverse(239, Bits, Ctx);
    BN_mul_word(A, 16);
    BN_mul_word(B, 4);
    BN_sub(A, A, B);
    BN_mask_bits(A, Bits); // drop the integer part 3
    BN_rshift(A, A, Guard);
    std::array<uint8_t, PiFractionByteCount> Bytes{};
    // The padded form keeps leading zero bytes, so the digits always start at Bytes[0]; the first
    // four are 24 3F 6A 88.
    BN_bn2binpad(A, Bytes.data(), int(Bytes.size()));
    BN_free(A);
    BN_free(B);
    BN_CTX_free(Ctx);
    return Bytes;
}

} // namespace

const uint8_t* PiFractionBytes() {
    // A local static is initialised once even when several threads arrive together, and the
    // returned pointer stays valid until program exit.
    static const std::array<uint8_t, PiFractionByteCount> Bytes = ComputePiFraction();
    return Bytes.data();
}

// ---- Blowfish ----

namespace {
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
inline uint32_t ReadBE32(const uint8_t* P) {
    return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | P[3];
}
inline void WriteBE32(uint8_t* P, uint32_t V) {
    P[0] = uint8_t(V >> 24);
    P[1] = uint8_t(V >> 16);
    P[2] = uint8_t(V >> 8);
    P[3] = uint8_t(V);
}
inline uint32_t ReadLE32(const uint8_t* P) {
    return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
inline void WriteLE32(uint8_t* P, uint32_t V) {
    P[0] = uint8_t(V);
    P[1] = uint8_t(V >> 8);
    P[2] = uint8_t(V >> 16);
    P[3] = uint8_t(V >> 24);
}
} // namespace

TKelmBlowfish::TKelmBlowfish(const uint8_t* Key, int KeyBytes, TKelmDirection Direction)
    : FDirection(Direction) {
    // A length of 0 would also make the modulo in the key loop below divide by zero.
    if (KeyBytes < 1 || KeyBytes > 56)
        throw EKelmCipherError("Invalid key size");
    const uint8_t* Pi = PiFractionBytes();
    for (int I = 0; I < 18; ++I)
        FP[I] = ReadBE32(Pi + 4 * I);
    // The boxes follow the 18 words of FP: 72 + 4 * 1024 = 4168 bytes, exactly
    // PiFractionByteCount.
    for (int Box = 0; Box < 4; ++Box)
        for (int I = 0; I < 256; ++I)
            FS[Box][I] = ReadBE32(Pi + 72 + 4 * (Box * 256 + I));
    // J runs on across words, so the key repeats as a ring. A 5-byte key gives bytes 0 1 2 3 for
    // the first word and 4 0 1 2 for the second.
    int J = 0;
    for (int I = 0; I < 18; ++I) {
        uint32_t Word = 0;
        for (int K = 0; K < 4; ++K) {
            Word = (Word << 8) | Key[J];
            J = (J + 1) % KeyBytes;
        }
        FP[I] ^= Word;
    }
    // L and R carry over from call to call, and each call already uses the entries replaced so
    // far. FP must therefore be finished before FS, and the pairs filled in this order: 9 + 512
    // encryptions in all. Both directions share the resulting tables.
    uint32_t L = 0, R = 0;
    for (int I = 0; I < 18; I += 2) {
        EncryptHalves(L, R);
        FP[I] = L;
        FP[I + 1] = R;
    }
    for (auto& Box : FS)
        for (int I = 0; I < 256; I += 2) {
            EncryptHalves(L, R);
            Box[I] = L;
            Box[I + 1] = R;
        }
}

// The grouping matters: add, then XOR, then add, with sums modulo 2^32.
uint32_t TKelmBlowfish::F(uint32_t X) const {
    return ((FS[0][X >> 24] + FS[1][(X >> 16) & 0xFF]) ^ FS[2][(X >> 8) & 0xFF]) + FS[3][X & 0xFF];
}

void TKelmBlowfish::EncryptHalves(uint32_t& L, uint32_t& R) const {
    for (int I = 0; I < 16; ++I) {
        L ^= FP[I];
        R ^= F(L);
        std::swap(L, R);
    }
    // Undoes the swap of the last round, which the final two key words expect.
    std::swap(L, R);
    R ^= FP[16];
    L ^= FP[17];
}

// The same network with the FP words taken from 17 down to 0, which reverses EncryptHalves.
void TKelmBlowfish::DecryptHalves(uint32_t& L, uint32_t& R) const {
    for (int I = 17; I > 1; --I) {
        L ^= FP[I];
        R ^= F(L);
        std::swap(L, R);
    }
    std::swap(L, R);
    R ^= FP[1];
    L ^= FP[0];
}

void TKelmBlowfish::Process(const uint8_t* In, uint8_t* Out, size_t Blocks) {
    for (size_t B = 0; B < Blocks; ++B, In += 8, Out += 8) {
        // Both halves are read before anything is written, so In and Out may be the same buffer.
        uint32_t L = ReadBE32(In), R = ReadBE32(In + 4);
        if (FDirection == TKelmDirection::Encrypt)
            EncryptHalves(L, R);
        else
            DecryptHalves(L, R);
        WriteBE32(Out, L);
        WriteBE32(Out + 4, R);
    }
}

// ---- Mixing cipher and key digest ----

namespace {

// Every step reads the results of earlier ones, so none may be moved. The Feistel rounds run it
// forward in both directions, so no inverse is needed.
inline void Mix4(uint32_t& A, uint32_t& B, uint32_t& C, uint32_t& D) {
    A += D;
    D += A;
    A ^= A >> 7;
    B += A;
    A += B;
    B ^= B << 13;
    C += B;
    B += C;
    C ^= C >> 17;
    D += C;
    C += D;
    D ^= D << 9;
    A += D;
    D += A;
    A ^= A >> 3;
    B += A;
    A += B;
    B ^= B << 7;
    C += B;
    B += C;
    C ^= D >> 15; // D, not C: stored keys depend on this exact step
    D += C;
    C += D;
    D ^= D << 11;
}

// Used just for the sub-keys of TKelmMixCipher; the eight words take turns as target, with the
// shifts alternating left and right.
inline void Mix8(uint32_t& A, uint32_t& B, uint32_t& C, uint32_t& D, uint32_t& E, uint32_t& F, uint32_t& G,
                 uint32_t& H) {
    A ^= B << 11;
    D += A;
    B += C;
    B ^= C >> 2;
    E += B;
    C += D;
    C ^= D << 8;
    F += C;
    D += E;
    D ^= E >> 16;
    G += D;
    E += F;
    E ^= F << 10;
    H += E;
    F += G;
    F ^= G >> 4;
    A += F;
    G += H;
    G ^= H << 8;
    B += G;
    H += A;
    H ^= A >> 9;
    C += H;
    A += B;
}

} // namespace

TKelmMixCipher::TKelmMixCipher(const uint8_t Key[16], int Rounds, TKelmDirection Direction)
    : FRounds(std::clamp(Rounds, 4, 16)) {
    const uint32_t K0 = ReadLE32(Key), K1 = ReadLE32(Key + 4), K2 = ReadLE32(Key + 8),
                   K3 = ReadLE32(Key + 12);
    const uint32_t Constants[4] = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};
    int Next = 0;
    for (uint32_t C : Constants) {
        // Key words alternate with copies of the constant. Each constant yields 4 pairs, so the
        // four fill all 16 entries whatever the number of rounds.
        uint32_t A = K0, B = C, Cc = K1, D = C, E = K2, F = C, G = K3, H = C;
        for (int I = 0; I < 8; ++I)
            Mix8(A, B, Cc, D, E, F, G, H);
        FSubKeys[Next++] = {A, B};
        FSubKeys[Next++] = {Cc, D};
        FSubKeys[Next++] = {E, F};
        FSubKeys[Next++] = {G, H};
    }
    // Only the pairs in use are reversed: with 8 rounds, entries 7 to 0 come first and 8 to 15
    // stay in place.
    if (Direction == TKelmDirection::Decrypt)
        std::reverse(FSubKeys.begin(), FSubKeys.begin() + FRounds);
}

void TKelmMixCipher::Process(const uint8_t* In, uint8_t* Out, size_t Blocks) {
    for (size_t Blk = 0; Blk < Blocks; ++Blk, In += 16, Out += 16) {
        uint32_t L0 = ReadLE32(In), L1 = ReadLE32(In + 4), R0 = ReadLE32(In + 8), R1 = ReadLE32(In + 12);
        for (int R = 0; R < FRounds; ++R) {
            uint32_t X0 = L0, X1 = FSubKeys[R][0], X2 = L1, X3 = FSubKeys[R][1];
            Mix4(X0, X1, X2, X3);
            // The two halves change places between the mixes, so each plays the other role in the
            // second one.
            uint32_t Y0 = X2, Y1 = X3, Y2 = X0, Y3 = X1;
            Mix4(Y0, Y1, Y2, Y3);
            // Folds four mixed words into two, the width of the half they are XORed into.
            const uint32_t T0 = Y0 ^ Y1 ^ R0, T1 = Y2 ^ Y3 ^ R1;
            R0 = L0;
            R1 = L1;
            L0 = T0;
            L1 = T1;
        }
        // R goes out before L, undoing the last round's swap. That lets the same loop decipher
        // with the sub-keys reversed.
        WriteLE32(Out, R0);
        WriteLE32(Out + 4, R1);
        WriteLE32(Out + 8, L0);
        WriteLE32(Out + 12, L1);
    }
}

QByteArray KeyDigest(const QByteArray& Message, int OutputSize) {
    std::array<uint8_t, 256> Buffer;
    std::memcpy(Buffer.data(), PiFractionBytes(), 256);
    std::array<uint8_t, 16> Key;
    Key.fill(0x55);
    unsigned DigestIndex = 0, KeyIndex = 0;
    // Each byte goes into two places: the buffer, wrapping after 256, and the first 8 bytes of
    // Key. After every eighth byte Mix4 spreads the change over all 16 key bytes, and the words
    // enter in reverse order.
    auto Fold = [&](uint8_t V) {
        Buffer[DigestIndex] ^= V;
        DigestIndex = (DigestIndex + 1) % 256;
        Key[KeyIndex] ^= V;
        if (++KeyIndex == 8) {
            uint32_t K0 = ReadLE32(&Key[0]), K1 = ReadLE32(&Key[4]), K2 = ReadLE32(&Key[8]),
                     K3 = ReadLE32(&Key[12]);
            uint32_t A = K3, B = K2, C = K1, D = K0;
            for (int I = 0; I < 4; ++I)
                Mix4(A, B, C, D);
            WriteLE32(&Key[0], A);
            WriteLE32(&Key[4], B);
            WriteLE32(&Key[8], C);
            WriteLE32(&Key[12], D);
            KeyIndex = 0;
        }
    };
    for (char V : Message)
        Fold(uint8_t(V));
    static const uint8_t Finish[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    // Completes the current group of 8, so Key is always mixed after the last byte. 3 message
    // bytes are followed by 01 00 00 00 00; an empty message or a full group gets all 8. N is
    // fixed at the start because Fold changes KeyIndex.
    for (unsigned I = 0, N = 8 - KeyIndex; I < N; ++I)
        Fold(Finish[I]);
    TKelmMixCipher Mix(Key.data(), 8, TKelmDirection::Encrypt);
    Mix.Process(Buffer.data(), Buffer.data(), 16);
    // The size only cuts the finished buffer, so a 16-byte digest is the start of the 32-byte one
    // for the same message. A negative size gives an empty array.
    const int Size = std::clamp(OutputSize, 0, 256);
    return QByteArray(reinterpret_cast<const char*>(Buffer.data()), Size);
}

// ---- MD5 ----

TMD5Digest MD5Digest(const void* Data, size_t Len) {
    TMD5Digest Digest{};
    unsigned int Size = 0;
    // OpenSSL reports the length it wrote; anything but 16 bytes counts as failure.
    if (EVP_Digest(Data, Len, Digest.data(), &Size, EVP_md5(), nullptr) != 1 || Size != Digest.size())
        throw EKelmCipherError("MD5 failed");
    return Digest;
}
