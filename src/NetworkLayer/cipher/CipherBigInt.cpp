/*
 * Implements signed big integers, kept as a sign and a byte buffer that starts with the lowest
 * byte. Byte-level methods edit the buffer directly; arithmetic copies its operands into OpenSSL
 * BIGNUMs through TBigIntBn, computes there and writes the result back. FLen counts the bytes in
 * use; at zero no number is held, and the conversion to BIGNUM rejects that. Bytes of FBuf above
 * FLen stay zero, which methods that widen a number rely on.
 */
#include "NetworkLayer/cipher/CipherBigInt.h"

#include "NetworkLayer/cipher/CipherRandom.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <openssl/bn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

struct BnDeleter {
    void operator()(BIGNUM* B) const { BN_free(B); }
};
struct CtxDeleter {
    void operator()(BN_CTX* C) const { BN_CTX_free(C); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnDeleter>;
using CtxPtr = std::unique_ptr<BN_CTX, CtxDeleter>;

BnPtr NewBn() {
    BnPtr B(BN_new());
    if (!B)
        throw EKelmCipherError("Out of memory");
    return B;
}
CtxPtr NewCtx() {
    CtxPtr C(BN_CTX_new());
    if (!C)
        throw EKelmCipherError("Out of memory");
    return C;
}
void Check(int Ok) {
    if (!Ok)
        throw EKelmCipherError("Big integer operation failed");
}

constexpr int SmallPrimeCount = 304;

// The table is built on the first call and then shared. Its last entry, the 304th prime, is 2003,
// so uint16_t is wide enough.
const std::array<uint16_t, SmallPrimeCount>& SmallPrimes() {
    static const std::array<uint16_t, SmallPrimeCount> Table = [] {
        std::array<uint16_t, SmallPrimeCount> T{};
        int Found = 0;
        for (uint16_t N = 2; Found < SmallPrimeCount; ++N) {
            bool Prime = true;
            // Divisors up to the square root suffice. Equality must be included for squares of
            // primes: 9 is struck out by 3 because 3 * 3 <= 9.
            for (int I = 0; I < Found && T[I] * T[I] <= N; ++I)
                if (N % T[I] == 0) {
                    Prime = false;
                    break;
                }
            if (Prime)
                T[Found++] = N;
        }
        return T;
    }();
    return Table;
}

} // namespace

// Conversions between the byte form and BIGNUM.
struct TBigIntBn {
    static BnPtr To(const TKelmBigInt& I) {
        I.NeedNumber();
        BnPtr B(BN_lebin2bn(I.FBuf.data(), I.FLen, nullptr));
        if (!B)
            throw EKelmCipherError("Out of memory");
        if (I.FSign < 0)
            BN_set_negative(B.get(), 1);
        return B;
    }
    static void From(TKelmBigInt& I, const BIGNUM* B) {
        // Zero has no significant bytes in a BIGNUM. The minimum of 1 stores it as one zero byte,
        // since FLen 0 would mean no number.
        const int N = std::max(BN_num_bytes(B), 1);
        I.Reserve(N);
        std::fill(I.FBuf.begin(), I.FBuf.end(), 0);
        Check(BN_bn2lebinpad(B, I.FBuf.data(), N) == N);
        I.FLen = N;
        I.FSign = BN_is_negative(B) ? -1 : 1;
    }
};

TKelmBigInt::TKelmBigInt(int ALen) : FBuf(size_t(ALen > 0 ? ALen : 64), 0) {}

void TKelmBigInt::Reserve(int Len) {
    if (Len > int(FBuf.size()))
        FBuf.resize(size_t(Len), 0);
}

void TKelmBigInt::NeedNumber() const {
    if (FLen <= 0)
        throw EKelmCipherError("No Number");
}

QString TKelmBigInt::IntStr() const {
    return BufferToHex(FBuf.data(), FLen);
}

void TKelmBigInt::Clear() {
    std::fill(FBuf.begin(), FBuf.end(), 0);
    FLen = 0;
    FSign = 1;
}

void TKelmBigInt::Trim() {
    while (FLen > 1 && FBuf[size_t(FLen - 1)] == 0)
        --FLen;
}

void TKelmBigInt::Copy(const TKelmBigInt& I2) {
    CopyLen(I2, I2.FLen);
}

// Takes the lowest Len bytes and the sign, with Len limited to what I2 holds: 0x030201 with Len 2
// becomes 0x0201.
void TKelmBigInt::CopyLen(const TKelmBigInt& I2, int Len) {
    // Copying from itself needs a temporary, because Clear below would wipe the source.
    if (&I2 == this) {
        const TKelmBigInt Tmp = I2;
        CopyLen(Tmp, Len);
        return;
    }
    Clear();
    Len = std::clamp(Len, 0, I2.FLen);
    Reserve(Len);
    std::memcpy(FBuf.data(), I2.FBuf.data(), size_t(Len));
    FLen = Len;
    FSign = I2.FSign;
}

// Buf must lie outside this number's own buffer, which is cleared before the copy. The result is
// positive, and a length of zero or less leaves no number.
void TKelmBigInt::CopyBuffer(const void* Buf, int BufLen) {
    Clear();
    BufLen = std::max(BufLen, 0);
    Reserve(BufLen);
    if (BufLen > 0)
        std::memcpy(FBuf.data(), Buf, size_t(BufLen));
    FLen = BufLen;
}

void TKelmBigInt::CopyByte(uint8_t B) {
    CopyBuffer(&B, 1);
}
// Shifts put the low byte first on any machine: 0x1234 is stored as 34 12. FLen becomes 2 even
// when the high byte is zero.
void TKelmBigInt::CopyWord(uint16_t W) {
    const uint8_t B[2] = {uint8_t(W), uint8_t(W >> 8)};
    CopyBuffer(B, 2);
}
void TKelmBigInt::CopyDWord(uint32_t D) {
    const uint8_t B[4] = {uint8_t(D), uint8_t(D >> 8), uint8_t(D >> 16), uint8_t(D >> 24)};
    CopyBuffer(B, 4);
}

void TKelmBigInt::AppendBuffer(const void* Buf, int BufLen) {
    if (BufLen <= 0)
        return;
    // The copy keeps the source valid when a number is appended to itself, as Reserve may move the
    // buffer.
    const std::vector<uint8_t> Src(static_cast<const uint8_t*>(Buf),
                                   static_cast<const uint8_t*>(Buf) + BufLen);
    Reserve(FLen + BufLen);
    std::memcpy(FBuf.data() + FLen, Src.data(), size_t(BufLen));
    FLen += BufLen;
}
void TKelmBigInt::Append(const TKelmBigInt& I) {
    AppendBuffer(I.FBuf.data(), I.FLen);
}
void TKelmBigInt::AppendByte(uint8_t B) {
    AppendBuffer(&B, 1);
}
void TKelmBigInt::AppendWord(uint16_t W) {
    const uint8_t B[2] = {uint8_t(W), uint8_t(W >> 8)};
    AppendBuffer(B, 2);
}
void TKelmBigInt::AppendDWord(uint32_t D) {
    const uint8_t B[4] = {uint8_t(D), uint8_t(D >> 8), uint8_t(D >> 16), uint8_t(D >> 24)};
    AppendBuffer(B, 4);
}

void TKelmBigInt::PrependBuffer(const void* Buf, int BufLen) {
    if (BufLen <= 0)
        return;
    const std::vector<uint8_t> Src(static_cast<const uint8_t*>(Buf),
                                   static_cast<const uint8_t*>(Buf) + BufLen);
    Reserve(BufLen);
    std::memcpy(FBuf.data(), Src.data(), size_t(BufLen));
    FLen = std::max(FLen, BufLen);
}
void TKelmBigInt::Prepend(const TKelmBigInt& I) {
    PrependBuffer(I.FBuf.data(), I.FLen);
}
void TKelmBigInt::PrependByte(uint8_t B) {
    PrependBuffer(&B, 1);
}
void TKelmBigInt::PrependWord(uint16_t W) {
    const uint8_t B[2] = {uint8_t(W), uint8_t(W >> 8)};
    PrependBuffer(B, 2);
}
void TKelmBigInt::PrependDWord(uint32_t D) {
    const uint8_t B[4] = {uint8_t(D), uint8_t(D >> 8), uint8_t(D >> 16), uint8_t(D >> 24)};
    PrependBuffer(B, 4);
}

int TKelmBigInt::ToBuffer(void* Buf, int BufLen) const {
    const int N = std::clamp(std::min(FLen, BufLen), 0, FLen);
    if (N > 0)
        std::memcpy(Buf, FBuf.data(), size_t(N));
    return N;
}

// Places count from 1 at the lowest byte, unlike GetBit, which counts from 0.
uint8_t TKelmBigInt::GetByteValue(int Place) const {
    if (Place < 1 || Place > FLen)
        return 0;
    return FBuf[size_t(Place - 1)];
}

// Shifts the magnitude and then restores the sign, so the result rounds toward zero: -5 shifted by
// 1 gives -2.
void TKelmBigInt::Shr_(int _shr) {
    if (_shr <= 0)
        return;
    BnPtr A = TBigIntBn::To(*this);
    BN_set_negative(A.get(), 0);
    Check(BN_rshift(A.get(), A.get(), _shr));
    const int Sign = FSign;
    TBigIntBn::From(*this, A.get());
    // Zero is kept positive because Compare looks at the signs first and would rank a negative
    // zero below a positive one.
    FSign = IsZero() ? 1 : Sign;
}

void TKelmBigInt::Shl_(int _shl) {
    if (_shl <= 0)
        return;
    BnPtr A = TBigIntBn::To(*this);
    BN_set_negative(A.get(), 0);
    Check(BN_lshift(A.get(), A.get(), _shl));
    const int Sign = FSign;
    TBigIntBn::From(*this, A.get());
    FSign = IsZero() ? 1 : Sign;
}

void TKelmBigInt::PowerAndMod(const TKelmBigInt& Exponent, const TKelmBigInt& Modulus) {
    BnPtr Base = TBigIntBn::To(*this), E = TBigIntBn::To(Exponent), M = TBigIntBn::To(Modulus);
    if (BN_is_zero(M.get()))
        throw EKelmCipherError("Division by zero");
    BN_set_negative(M.get(), 0);
    BnPtr R = NewBn();
    CtxPtr Ctx = NewCtx();
    if (BN_is_zero(E.get()))
        Check(BN_one(R.get()));
    else
        Check(BN_mod_exp(R.get(), Base.get(), E.get(), M.get(), Ctx.get()));
    TBigIntBn::From(*this, R.get());
}

void TKelmBigInt::Add(const TKelmBigInt& I2) {
    BnPtr A = TBigIntBn::To(*this), B = TBigIntBn::To(I2);
    Check(BN_add(A.get(), A.get(), B.get()));
    TBigIntBn::From(*this, A.get());
}

void TKelmBigInt::Subtract(const TKelmBigInt& I2) {
    BnPtr A = TBigIntBn::To(*this), B = TBigIntBn::To(I2);
    Check(BN_sub(A.get(), A.get(), B.get()));
    TBigIntBn::From(*this, A.get());
}

void TKelmBigInt::Multiply(const TKelmBigInt& I2) {
    BnPtr A = TBigIntBn::To(*this), B = TBigIntBn::To(I2);
    CtxPtr Ctx = NewCtx();
    Check(BN_mul(A.get(), A.get(), B.get(), Ctx.get()));
    TBigIntBn::From(*this, A.get());
}

// The quotient is cut toward zero and Modulus gives the matching remainder, with the dividend's
// sign: -7 by 2 yields -3 and -1.
void TKelmBigInt::Divide(const TKelmBigInt& I2) {
    BnPtr A = TBigIntBn::To(*this), B = TBigIntBn::To(I2);
    if (BN_is_zero(B.get()))
        throw EKelmCipherError("Division by zero");
    BnPtr Q = NewBn();
    CtxPtr Ctx = NewCtx();
    Check(BN_div(Q.get(), nullptr, A.get(), B.get(), Ctx.get()));
    TBigIntBn::From(*this, Q.get());
}

void TKelmBigInt::Modulus(const TKelmBigInt& I2) {
    BnPtr A = TBigIntBn::To(*this), B = TBigIntBn::To(I2);
    if (BN_is_zero(B.get()))
        throw EKelmCipherError("Division by zero");
    BnPtr R = NewBn();
    CtxPtr Ctx = NewCtx();
    Check(BN_div(nullptr, R.get(), A.get(), B.get(), Ctx.get()));
    TBigIntBn::From(*this, R.get());
}

namespace {
TKelmBigInt ByteNumber(uint8_t B) {
    TKelmBigInt N(1);
    N.CopyByte(B);
    return N;
}
} // namespace

void TKelmBigInt::AddByte(uint8_t B) {
    Add(ByteNumber(B));
}
void TKelmBigInt::SubtractByte(uint8_t B) {
    Subtract(ByteNumber(B));
}
void TKelmBigInt::MultiplyByte(uint8_t B) {
    Multiply(ByteNumber(B));
}
void TKelmBigInt::DivideByte(uint8_t B) {
    Divide(ByteNumber(B));
}
void TKelmBigInt::ModByte(uint8_t B) {
    Modulus(ByteNumber(B));
}

// Compares magnitudes only. Length decides before any byte is read, so both numbers should be
// trimmed: 5 stored as 05 00 ranks above 5 stored as 05.
int TKelmBigInt::Abs(const TKelmBigInt& I2) const {
    if (FLen != I2.FLen)
        return FLen < I2.FLen ? -1 : 1;
    for (int I = FLen - 1; I >= 0; --I)
        if (FBuf[size_t(I)] != I2.FBuf[size_t(I)])
            return FBuf[size_t(I)] < I2.FBuf[size_t(I)] ? -1 : 1;
    return 0;
}

int TKelmBigInt::Compare(const TKelmBigInt& I2) const {
    if (FSign != I2.FSign)
        return FSign < I2.FSign ? -1 : 1;
    // Among negative numbers the larger magnitude is the smaller value: for -5 against -3, Abs
    // gives 1 and the result is -1.
    const int M = Abs(I2);
    return FSign < 0 ? -M : M;
}

bool TKelmBigInt::IsZero() const {
    return std::all_of(FBuf.begin(), FBuf.begin() + FLen, [](uint8_t B) { return B == 0; });
}

bool TKelmBigInt::IsOne() const {
    if (FLen < 1 || FSign < 0 || FBuf[0] != 1)
        return false;
    return std::all_of(FBuf.begin() + 1, FBuf.begin() + FLen, [](uint8_t B) { return B == 0; });
}

bool TKelmBigInt::IsOdd() const {
    return FLen > 0 && (FBuf[0] & 1) != 0;
}

bool TKelmBigInt::GetBit(int Bit) const {
    if (Bit < 0 || Bit >= FLen * 8)
        return false;
    return (FBuf[size_t(Bit / 8)] >> (Bit % 8)) & 1;
}

// Works on the magnitudes and leaves the sign alone. A shorter number can be widened to N without
// filling, as its bytes above FLen are already zero.
void TKelmBigInt::OR_(const TKelmBigInt& I2) {
    const int N = std::max(FLen, I2.FLen);
    Reserve(N);
    for (int I = 0; I < I2.FLen; ++I)
        FBuf[size_t(I)] |= I2.FBuf[size_t(I)];
    FLen = N;
    Trim();
}

void TKelmBigInt::XOR_(const TKelmBigInt& I2) {
    const int N = std::max(FLen, I2.FLen);
    Reserve(N);
    const std::vector<uint8_t> Other(I2.FBuf.begin(), I2.FBuf.begin() + I2.FLen);
    for (int I = 0; I < int(Other.size()); ++I)
        FBuf[size_t(I)] ^= Other[size_t(I)];
    FLen = N;
    Trim();
}

void TKelmBigInt::ReverseBytes() {
    std::reverse(FBuf.begin(), FBuf.begin() + FLen);
}

// Reversing the bytes and then the bits inside each one reverses all FLen * 8 bits: 01 02 becomes
// 02 01 and then 40 80.
void TKelmBigInt::ReverseBits() {
    ReverseBytes();
    for (int I = 0; I < FLen; ++I) {
        uint8_t B = FBuf[size_t(I)], R = 0;
        for (int K = 0; K < 8; ++K)
            R = uint8_t((R << 1) | ((B >> K) & 1));
        FBuf[size_t(I)] = R;
    }
}

// Replaces the number by its inverse: 3 modulo 11 becomes 4, as 3 * 4 = 12 = 11 + 1. When no
// inverse comes back, as for 2 modulo 4, the number stays unchanged and the result is false.
bool TKelmBigInt::ModInv(const TKelmBigInt& Modulus) {
    BnPtr A = TBigIntBn::To(*this), M = TBigIntBn::To(Modulus);
    if (BN_is_zero(M.get()))
        throw EKelmCipherError("Division by zero");
    BN_set_negative(M.get(), 0);
    CtxPtr Ctx = NewCtx();
    BnPtr R(BN_mod_inverse(nullptr, A.get(), M.get(), Ctx.get()));
    if (!R)
        return false;
    TBigIntBn::From(*this, R.get());
    return true;
}

// Tests the magnitude, first by trial division and then by random rounds. True is certain, and
// also covers 0 and 1; false from the random rounds means probably prime, and more iterations make
// an error less likely.
bool TKelmBigInt::IsComposite(int Iterations) const {
    BnPtr N = TBigIntBn::To(*this);
    BN_set_negative(N.get(), 0);
    if (BN_cmp(N.get(), BN_value_one()) <= 0)
        return true;
    for (uint16_t P : SmallPrimes()) {
        // This check must precede the division, or a small prime would be called composite for
        // dividing itself.
        if (BN_is_word(N.get(), P))
            return false;
        const BN_ULONG Rest = BN_mod_word(N.get(), P);
        if (Rest == static_cast<BN_ULONG>(-1))
            throw EKelmCipherError("Big integer operation failed");
        if (Rest == 0)
            return true;
    }
    // Miller-Rabin: N - 1 = 2^S * D with D odd.
    CtxPtr Ctx = NewCtx();
    BnPtr NMinus1 = NewBn(), D = NewBn(), A = NewBn(), X = NewBn(), Range = NewBn();
    Check(BN_copy(NMinus1.get(), N.get()) != nullptr);
    Check(BN_sub_word(NMinus1.get(), 1));
    // Trial division leaves N odd and above 2003, so N - 1 is even and not zero, and the loop ends
    // with S at least 1. For N = 2017, 2016 = 2^5 * 63 gives S = 5 and D = 63.
    int S = 0;
    while (!BN_is_bit_set(NMinus1.get(), S))
        ++S;
    Check(BN_rshift(D.get(), NMinus1.get(), S));
    Check(BN_copy(Range.get(), N.get()) != nullptr);
    Check(BN_sub_word(Range.get(), 3));
    for (int It = 0; It < std::max(Iterations, 1); ++It) {
        Check(BN_rand_range(A.get(), Range.get())); // 0 .. N-4
        Check(BN_add_word(A.get(), 2));             // 2 .. N-2
        Check(BN_mod_exp(X.get(), A.get(), D.get(), N.get(), Ctx.get()));
        if (BN_is_one(X.get()) || BN_cmp(X.get(), NMinus1.get()) == 0)
            continue;
        // Up to S - 1 squarings look for N - 1. Reaching it means that this base says nothing
        // against N; if it never appears, the base proves N composite and no further round is
        // needed.
        bool Witness = true;
        for (int R = 1; R < S; ++R) {
            Check(BN_mod_sqr(X.get(), X.get(), N.get(), Ctx.get()));
            if (BN_cmp(X.get(), NMinus1.get()) == 0) {
                Witness = false;
                break;
            }
        }
        if (Witness)
            return true;
    }
    return false;
}

void TKelmBigInt::RandomPrime(int Iterations) {
    const int N = Capacity();
    std::vector<uint8_t> Bytes(size_t(N), 0);
    TKelmRandomGenerator().RandomBytes(Bytes.data(), Bytes.size());
    // The low bit makes the candidate odd, and steps of two keep it odd. The high bit of the last
    // byte makes the starting value fill all N bytes.
    Bytes.front() |= 1;
    Bytes.back() |= 0x80;
    CopyBuffer(Bytes.data(), N);
    const TKelmBigInt Two = ByteNumber(2);
    while (IsComposite(Iterations))
        Add(Two);
}

void TKelmBigInt::RandomSimplePrime() {
    uint16_t Pick = 0;
    TKelmRandomGenerator().RandomBytes(&Pick, sizeof Pick);
    const uint16_t P = SmallPrimes()[Pick % SmallPrimeCount];
    CopyWord(P);
    // CopyWord always stores two bytes; trimming brings primes below 256 to one, so 251 goes from
    // FB 00 to FB.
    Trim();
}

void TKelmBigInt::RandomBytes(int Count) {
    std::vector<uint8_t> Bytes(size_t(std::max(Count, 0)), 0);
    if (!Bytes.empty())
        TKelmRandomGenerator().RandomBytes(Bytes.data(), Bytes.size());
    CopyBuffer(Bytes.data(), int(Bytes.size()));
}
