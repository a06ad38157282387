#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Block primitives of the cipher library: the AES block (OpenSSL's EVP, ECB, padding off), the
// Blowfish block, the pass-phrase key digest with its mixing block cipher, and MD5.

enum class TKelmDirection { Encrypt, Decrypt };

// One block cipher with its key schedule for one direction. Process() transforms Blocks whole
// blocks; In and Out may be the same buffer.
class TKelmBlockCipher {
public:
    virtual ~TKelmBlockCipher() = default;
    virtual int BlockSize() const = 0;
    virtual void Process(const uint8_t* In, uint8_t* Out, size_t Blocks) = 0;
};

// AES (FIPS-197) with a 16, 24 or 32 byte key.
class TKelmAesBlock final : public TKelmBlockCipher {
public:
    TKelmAesBlock(const uint8_t* Key, int KeyBytes, TKelmDirection Direction);
    ~TKelmAesBlock() override;
    TKelmAesBlock(const TKelmAesBlock&) = delete;
    TKelmAesBlock& operator=(const TKelmAesBlock&) = delete;
    int BlockSize() const override { return 16; }
    void Process(const uint8_t* In, uint8_t* Out, size_t Blocks) override;

private:
    struct evp_cipher_ctx_st* FContext = nullptr;
};

// Blowfish with a key of 1 to 56 bytes; 8-byte blocks, each half a big-endian word.
class TKelmBlowfish final : public TKelmBlockCipher {
public:
    TKelmBlowfish(const uint8_t* Key, int KeyBytes, TKelmDirection Direction);
    int BlockSize() const override { return 8; }
    void Process(const uint8_t* In, uint8_t* Out, size_t Blocks) override;

private:
    void EncryptHalves(uint32_t& L, uint32_t& R) const;
    void DecryptHalves(uint32_t& L, uint32_t& R) const;
    uint32_t F(uint32_t X) const;
    std::array<uint32_t, 18> FP{};
    std::array<std::array<uint32_t, 256>, 4> FS{};
    TKelmDirection FDirection;
};

// The 128-bit Feistel cipher behind the key digest: 16-byte blocks of little-endian words.
class TKelmMixCipher final : public TKelmBlockCipher {
public:
    TKelmMixCipher(const uint8_t Key[16], int Rounds, TKelmDirection Direction);
    int BlockSize() const override { return 16; }
    void Process(const uint8_t* In, uint8_t* Out, size_t Blocks) override;
    int Rounds() const { return FRounds; }

private:
    int FRounds;
    std::array<std::array<uint32_t, 2>, 16> FSubKeys{};
};

// The pass-phrase digest: min(256, OutputSize) bytes.
QByteArray KeyDigest(const QByteArray& Message, int OutputSize);

using TMD5Digest = std::array<uint8_t, 16>;
TMD5Digest MD5Digest(const void* Data, size_t Len);
inline TMD5Digest MD5Digest(const QByteArray& Data) {
    return MD5Digest(Data.constData(), size_t(Data.size()));
}

// The fractional part of pi in hexadecimal, most significant first: the first Count bytes (at most
// 4168, which seeds Blowfish's tables).
const uint8_t* PiFractionBytes();
constexpr int PiFractionByteCount = 4168;
