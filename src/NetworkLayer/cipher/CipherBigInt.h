#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Arbitrary-precision integer of the cipher library: a sign and a little-endian magnitude with a
// capacity and a used length. Byte-copy operations keep the used length they are given;
// arithmetic results are trimmed (high zero bytes dropped, never below one byte, zero is one 0
// byte). A new or cleared number has used length 0: arithmetic on it raises "No Number".
// Arithmetic runs on OpenSSL's BIGNUM. Failures raise EKelmCipherError.
class TKelmBigInt {
public:
    explicit TKelmBigInt(int ALen = 64);

    int Sign() const { return FSign; } // 1 or -1
    void SetSign(int Sign) { FSign = Sign < 0 ? -1 : 1; }
    const uint8_t* IntBuf() const { return FBuf.data(); }
    int Size() const { return FLen; } // used length
    int Capacity() const { return int(FBuf.size()); }
    QString IntStr() const; // upper-case hex pairs, least significant first

    void Clear();
    void Trim();

    void Copy(const TKelmBigInt& I2);
    void CopyLen(const TKelmBigInt& I2, int Len);
    void CopyBuffer(const void* Buf, int BufLen);
    void CopyByte(uint8_t B);
    void CopyWord(uint16_t W);
    void CopyDWord(uint32_t D);

    // Add bytes on the most significant side, after the used ones.
    void Append(const TKelmBigInt& I);
    void AppendByte(uint8_t B);
    void AppendWord(uint16_t W);
    void AppendDWord(uint32_t D);
    void AppendBuffer(const void* Buf, int BufLen);

    // Write bytes at the least significant end, over the bytes already there.
    void Prepend(const TKelmBigInt& I);
    void PrependByte(uint8_t B);
    void PrependWord(uint16_t W);
    void PrependDWord(uint32_t D);
    void PrependBuffer(const void* Buf, int BufLen);

    // Copies min(used length, BufLen) bytes from the least significant end; returns the count.
    int ToBuffer(void* Buf, int BufLen) const;
    // Byte at 1-based Place from the least significant end; 0 beyond the used length.
    uint8_t GetByteValue(int Place) const;

    void Shr_(int _shr);
    void Shl_(int _shl);

    // self := self ^ Exponent mod Modulus; an exponent 0 gives 1.
    void PowerAndMod(const TKelmBigInt& Exponent, const TKelmBigInt& Modulus);

    void Add(const TKelmBigInt& I2);
    void Subtract(const TKelmBigInt& I2);
    void Multiply(const TKelmBigInt& I2);
    void Divide(const TKelmBigInt& I2);  // quotient, truncated toward zero
    void Modulus(const TKelmBigInt& I2); // remainder, with the sign of self
    void AddByte(uint8_t B);
    void SubtractByte(uint8_t B);
    void MultiplyByte(uint8_t B);
    void DivideByte(uint8_t B);
    void ModByte(uint8_t B);

    // -1, 0 or 1: by sign, then by used length, then bytewise from the most significant.
    int Compare(const TKelmBigInt& I2) const;
    // The same on magnitudes only.
    int Abs(const TKelmBigInt& I2) const;

    bool IsZero() const;
    bool IsOne() const;
    bool IsOdd() const;
    bool IsEven() const { return !IsOdd(); }
    bool GetBit(int Bit) const;

    void OR_(const TKelmBigInt& I2);
    void XOR_(const TKelmBigInt& I2);
    void ReverseBytes();
    void ReverseBits();

    // self := self^-1 mod Modulus; false (self unchanged) when there is no inverse.
    bool ModInv(const TKelmBigInt& Modulus);
    // Trial division by the first 304 small primes, then Miller-Rabin with Iterations random bases.
    bool IsComposite(int Iterations) const;
    // Random bytes over the whole capacity, lowest and highest bit set, then upward in steps of 2
    // to the first number IsComposite() calls prime.
    void RandomPrime(int Iterations);
    void RandomSimplePrime();
    void RandomBytes(int Count);

private:
    void Reserve(int Len);
    void NeedNumber() const;
    friend struct TBigIntBn;

    std::vector<uint8_t> FBuf; // bytes beyond the used length are kept zero
    int FLen = 0;
    int FSign = 1;
};
