/*
 * Checks the big-number arithmetic, the text and record forms of the RSA keys, and the block
 * transform that turns a 16-byte key into 64 bytes and back. Numbers are written as hex with the
 * least significant byte first, so "010203" is 0x030201. The tests on RsaKeyPair share one key
 * pair generated for the whole suite, and copy a key before changing it. BlockFor applies the
 * private transform to a hand-made plain block, so that deciphering with the public key meets
 * exactly that block, and ErrorOf turns a cipher exception into a text to compare.
 */
#include "RsaKeys_fixture.h"

#include "NetworkLayer/cipher/CipherBigInt.h"
#include "NetworkLayer/cipher/CipherRSA.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* Text) {
    return QByteArray::fromHex(Text);
}

QByteArray Bytes(const TKelmBigInt& N) {
    // Copies N.Size() bytes, least significant first. Zero bytes trimmed from the top of the
    // number are absent, so a caller that needs a full block has to pad.
    return QByteArray(reinterpret_cast<const char*>(N.IntBuf()), N.Size());
}

TKelmBigInt FromHexLE(const char* Text) {
    const QByteArray B = Hex(Text);
    // The capacity is just the byte count of the text, so a test that lets the number grow has to
    // stay within it.
    TKelmBigInt N(int(B.size()));
    N.CopyBuffer(B.constData(), int(B.size()));
    return N;
}

std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const EKelmCipherError& E) {
        return E.what();
    }
    return "no error";
}

class RsaKeyPair : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Public = new TKelmRSAKey(aks128);
        Private = new TKelmRSAKey(aks128);
        GenerateTestRSAKeys(aks128, *Public, *Private);
    }
    static void TearDownTestSuite() {
        delete Public;
        delete Private;
    }
    // The cipher block whose public-key transform is Plain (Plain read little-endian).
    static QByteArray BlockFor(const QByteArray& Plain) {
        TKelmBigInt Y = FromHexLE(Plain.toHex().constData());
        Y.Trim();
        // The public transform gives Plain back only if its value is below the modulus. The
        // callers keep it to 15 significant bytes at most, which is below a 16-byte modulus.
        Y.PowerAndMod(Private->Exponent(), Private->Modulus());
        QByteArray X = Bytes(Y);
        // A result with zero top bytes comes out shorter than 16. The zeros go at the end, the
        // most significant side, because the decipher step works on blocks of 16 bytes.
        return X + QByteArray(16 - X.size(), 0);
    }
    static inline TKelmRSAKey* Public = nullptr;
    static inline TKelmRSAKey* Private = nullptr;
};

} // namespace

TEST(BigInt, ByteOperations) {
    TKelmBigInt N(16);
    EXPECT_EQ(N.Size(), 0);
    N.CopyBuffer("\x05\0\0\0", 4);
    EXPECT_EQ(N.Size(), 4);
    // The four bytes 05 00 00 00 lose their three top zeros, and the value stays 5. Byte positions
    // count from 1, starting at the least significant byte.
    N.Trim();
    EXPECT_EQ(N.Size(), 1);
    EXPECT_EQ(N.GetByteValue(1), 5);

    TKelmBigInt T = FromHexLE("010203");
    uint8_t Buf[16] = {};
    EXPECT_EQ(T.ToBuffer(Buf, 16), 3);
    // Reading past the three stored bytes gives 0.
    EXPECT_EQ(T.GetByteValue(5), 0);
    // 0x030201 shifted right by 8 is 0x0302, in storage order 02 03. Shifted left by 4 that
    // becomes 0x3020, stored as 20 30.
    T.Shr_(8);
    EXPECT_EQ(T.IntStr(), QStringLiteral("0203"));
    T.Shl_(4);
    EXPECT_EQ(T.IntStr(), QStringLiteral("2030"));
    T.AppendByte(0x7F);
    EXPECT_EQ(T.IntStr(), QStringLiteral("20307F"));
    // The lowest byte 20 gives way to 11 and the size stays at three bytes.
    T.PrependByte(0x11);
    EXPECT_EQ(T.IntStr(), QStringLiteral("11307F"));
    T.ReverseBytes();
    EXPECT_EQ(T.IntStr(), QStringLiteral("7F3011"));
}

TEST(BigInt, Arithmetic) {
    TKelmBigInt Two(4), Ten(4), Thousand(4), Zero(4);
    Two.CopyByte(2);
    Ten.CopyByte(10);
    Thousand.CopyWord(1000);
    Zero.CopyByte(0);
    TKelmBigInt X(4);
    X.Copy(Two);
    // 2 to the power of 10 is 1024, and modulo 1000 that leaves 24, which is hex 18.
    X.PowerAndMod(Ten, Thousand);
    EXPECT_EQ(X.IntStr(), QStringLiteral("18")); // 24
    X.Copy(Two);
    X.PowerAndMod(Zero, Thousand);
    EXPECT_TRUE(X.IsOne());

    X.Copy(Thousand);
    X.Subtract(Thousand);
    // From 0 this goes to -7. It compares below 2, and its square is positive again: 49 / 5 = 9,
    // then 9 mod 4 = 1.
    X.SubtractByte(7);
    EXPECT_EQ(X.Sign(), -1);
    EXPECT_EQ(X.Compare(Two), -1);
    // The number is both operand and target here, so the product must not be written over a factor
    // still in use.
    X.Multiply(X); // 49
    X.DivideByte(5);
    EXPECT_EQ(X.IntStr(), QStringLiteral("09"));
    X.ModByte(4);
    EXPECT_TRUE(X.IsOne());

    TKelmBigInt Three(2);
    Three.CopyByte(3);
    // 3 * 7 = 21 leaves 1 modulo 10, so 7 is the inverse. 4 and 10 share the factor 2, so there is
    // no inverse: the call returns false and leaves the 4 as it was.
    Three.ModInv(Ten);
    EXPECT_EQ(Three.IntStr(), QStringLiteral("07"));
    TKelmBigInt Even(2);
    Even.CopyByte(4);
    EXPECT_FALSE(Even.ModInv(Ten));
    EXPECT_EQ(Even.IntStr(), QStringLiteral("04"));

    EXPECT_EQ(ErrorOf([&] { X.Divide(Zero); }), "Division by zero");
    // A number that was never given a value has size 0 and is refused, unlike Zero, which holds
    // one byte of value 0.
    TKelmBigInt Empty(4);
    EXPECT_EQ(ErrorOf([&] { X.Add(Empty); }), "No Number");
}

TEST(BigInt, Primes) {
    for (uint32_t P : {2u, 3u, 2003u, 65537u, 2147483647u}) {
        TKelmBigInt N(4);
        N.CopyDWord(P);
        N.Trim();
        EXPECT_FALSE(N.IsComposite(10)) << P;
    }
    for (uint32_t C :
         {1u, 4u, 2003u * 2011u, 561u /* Carmichael */, 2011u * 2017u /* no factor in the trial table */}) {
        TKelmBigInt N(4);
        N.CopyDWord(C);
        N.Trim();
        EXPECT_TRUE(N.IsComposite(10)) << C;
    }
    TKelmBigInt P(8);
    P.RandomPrime(20);
    EXPECT_EQ(P.Size(), 8);
    // Bits count from 0, so bit 63 is the top bit of the eight bytes: the prime fills the whole
    // capacity.
    EXPECT_TRUE(P.GetBit(63));
    EXPECT_FALSE(P.IsComposite(20));
}

TEST(RsaKeyText, HexTextsAreLittleEndian) {
    TKelmRSAKey K(aks128);
    K.SetExponentAsString(QStringLiteral("010001"));
    EXPECT_EQ(K.ExponentAsString(), QStringLiteral("010001"));
    EXPECT_EQ(K.Exponent().IntStr(), QStringLiteral("010001"));
    EXPECT_EQ(K.Exponent().GetByteValue(3), 1);

    struct {
        const char* Text;
        const char* Stored;
    } Cases[] = {
        {"00112233445566778899aabbccddeeff0011223344",
         "00112233445566778899AABBCCDDEEFF"},                                   // 40 digits: 16 bytes
        {"0102030405060708090a0b0c0d0e0f00", "0102030405060708090A0B0C0D0E0F"}, // trailing 00 trimmed
        {"01 02:x03", "010203"},                                                // non-digits dropped
        {"abc", "AB0C"},                                                        // lone digit: its value
        {"", "00"},
    };
    for (const auto& C : Cases) {
        K.SetModulusAsString(QString::fromLatin1(C.Text));
        EXPECT_EQ(K.ModulusAsString(), QString::fromLatin1(C.Stored)) << C.Text;
    }
}

TEST_F(RsaKeyPair, SixteenKeyBytesThroughSixtyFourAndBack) {
    // The console gets the public key as hex lines, like the handshake delivers it.
    TKelmRSAKey FromText(aks128);
    FromText.SetModulusAsString(Public->ModulusAsString());
    FromText.SetExponentAsString(Public->ExponentAsString());
    EXPECT_EQ(FromText.Modulus().Size(), 16);

    const QByteArray AesKey = Hex("009e604a6e419cd6a010ed980eea3d8a");
    QByteArray Enciphered;
    RSATransformStream(AesKey, Enciphered, *Private, TKelmDirection::Encrypt);
    // A plain block carries 5 key bytes, so 16 bytes split into 5 + 5 + 5 + 1. That makes four
    // blocks of 16 bytes.
    ASSERT_EQ(Enciphered.size(), 64);
    QByteArray Again;
    RSATransformStream(AesKey, Again, *Private, TKelmDirection::Encrypt);
    EXPECT_NE(Again, Enciphered) << "random padding";

    QByteArray Plain;
    RSATransformStream(Enciphered, Plain, FromText, TKelmDirection::Decrypt);
    EXPECT_EQ(Plain, AesKey);
    // Each block on its own: three write 5 bytes, the last its data length.
    for (int B = 0; B < 4; ++B) {
        QByteArray One;
        RSATransformStream(QByteArrayView(Enciphered).sliced(B * 16, 16), One, FromText,
                           TKelmDirection::Decrypt);
        EXPECT_EQ(One, AesKey.mid(B * 5, 5));
    }
}

TEST_F(RsaKeyPair, DecipherErrors) {
    auto Block = [](const char* Top, int DataLen) {
        // Little-endian block: data bytes 0xD0.., separator, padding, then the given top bytes.
        QByteArray Y(16, 0);
        for (int I = 0; I < DataLen; ++I)
            Y[I] = char(0xD0 + I);
        for (int I = DataLen + 1; I < 14; ++I)
            Y[I] = char(0x55);
        const QByteArray T = Hex(Top);
        for (int I = 0; I < T.size(); ++I)
            Y[14 - I] = T[I];
        return BlockFor(Y);
    };
    QByteArray Out;
    RSATransformStream(Block("02", 5), Out, *Public, TKelmDirection::Decrypt);
    EXPECT_EQ(Out, Hex("d0d1d2d3d4"));
    // A short block before the last one still writes 5 bytes: zeros, not bytes of the block before.
    Out.clear();
    RSATransformStream(Block("02", 5) + Block("02", 2) + Block("02", 1), Out, *Public,
                       TKelmDirection::Decrypt);
    EXPECT_EQ(Out, Hex("d0d1d2d3d4"
                       "d0d1000000"
                       "d0"));

    struct {
        const char* Name;
        QByteArray Source;
        std::string Error;
    } Cases[] = {
        {"block type 3", Block("03", 5), "RSA decoding error: Invalid block type"},
        {"no separator", Block("02", 14), "RSA decoding error: Invalid block format"},
        {"too small", BlockFor(Hex("0102030400")), "RSA decoding error: Block too small"},
        {"data longer than the plain block", Block("02", 6), "OutBlock size too small"},
    };
    for (const auto& C : Cases) {
        QByteArray Kept("kept");
        EXPECT_EQ(ErrorOf([&] { RSATransformStream(C.Source, Kept, *Public, TKelmDirection::Decrypt); }),
                  C.Error)
            << C.Name;
        // A failed decipher leaves the target as it was, with no partial output.
        EXPECT_EQ(Kept, QByteArray("kept")) << C.Name;
    }
    TKelmRSAKey NoModulus(aks128);
    EXPECT_EQ(
        ErrorOf([&] { RSATransformStream(QByteArray(16, 1), Out, NoModulus, TKelmDirection::Decrypt); }),
        "No Number");
}

TEST(RsaKeyText, ShortModulusSplitsTheBlock) {
    // A 15-byte modulus: a 16-byte block is transformed as a 15-byte and a 1-byte piece.
    TKelmRSAKey K(aks128);
    K.SetModulusAsString(QStringLiteral("0102030405060708090a0b0c0d0e0f00"));
    K.SetExponentAsString(QStringLiteral("01")); // identity on pieces below the modulus
    QByteArray Y(16, 0);
    for (int I = 0; I < 5; ++I)
        Y[I] = char(0xA0 + I);
    for (int I = 6; I < 13; ++I)
        Y[I] = char(0x33);
    Y[13] = 2; // type byte of the low 14-byte piece ...
    Y[14] = 0; // ... which stays below the modulus
    Y[15] = 0; // the 1-byte piece 0 joins as one zero byte on top
    QByteArray Out;
    EXPECT_EQ(ErrorOf([&] { RSATransformStream(Y, Out, K, TKelmDirection::Decrypt); }),
              "RSA decoding error: Invalid block type")
        << "the top piece's zero byte is the block type";
}

TEST_F(RsaKeyPair, KeyRecords) {
    for (const QByteArray& Phrase : {QByteArray(), QByteArray("secret")}) {
        TKelmRSAKey Source(aks128);
        // The passphrase is set on a copy, because the generated pair is shared with the other
        // tests of the suite.
        Source.Assign(*Private);
        Source.SetPassphrase(Phrase);
        QBuffer Store;
        Store.open(QIODevice::ReadWrite);
        Source.StoreToStream(Store);
        if (Phrase.isEmpty()) {
            EXPECT_EQ(uint8_t(Store.data()[0]), 0x30);
        } else {
            // The enciphered form is filled up to whole 8-byte blocks. The plain form starts with
            // the sequence tag 0x30.
            EXPECT_EQ(Store.data().size() % 8, 0);
        }
        // Storing leaves the position at the end, so loading needs it back at the start.
        Store.seek(0);
        TKelmRSAKey Loaded(aks128);
        Loaded.SetPassphrase(Phrase);
        Loaded.LoadFromStream(Store);
        EXPECT_EQ(Loaded.ModulusAsString(), Private->ModulusAsString());
        EXPECT_EQ(Loaded.ExponentAsString(), Private->ExponentAsString());
    }
    // A first (least significant) byte above 128 gets a zero byte in front.
    TKelmRSAKey K(aks128);
    K.SetModulusAsString(QStringLiteral("8101"));
    K.SetExponentAsString(QStringLiteral("80"));
    // The modulus item takes 2 + 3 bytes and the exponent item 2 + 1, together 8. C1 is above 128
    // and needs the extra zero, which makes 9.
    EXPECT_EQ(K.EncodeKeyRecord().toHex(), QByteArray("3008"
                                                      "0203008101"
                                                      "020180"))
        << "128 itself gets no zero byte";
    K.SetExponentAsString(QStringLiteral("C1"));
    EXPECT_EQ(K.EncodeKeyRecord().toHex(), QByteArray("3009"
                                                      "0203008101"
                                                      "020200c1"));
    TKelmRSAKey Back(aks128);
    Back.DecodeKeyRecord(K.EncodeKeyRecord());
    EXPECT_EQ(Back.ModulusAsString(), QStringLiteral("8101"));

    // Past 255 content bytes the lengths take their two-byte form, high byte first.
    TKelmRSAKey Wide(aks1024);
    Wide.SetModulusAsString(QString(256, QLatin1Char('F')));
    Wide.SetExponentAsString(QString(256, QLatin1Char('E')));
    const QByteArray WideRecord = Wide.EncodeKeyRecord();
    // 256 digits are 128 bytes, and the zero in front of FF makes 129, hex 81. Each item then
    // takes 3 + 129 = 132 bytes, and two of them make 264, hex 0108.
    EXPECT_EQ(WideRecord.left(7).toHex(), QByteArray("30820108028181"));
    TKelmRSAKey WideBack(aks1024);
    WideBack.DecodeKeyRecord(WideRecord);
    EXPECT_EQ(WideBack.ModulusAsString(), Wide.ModulusAsString());
    EXPECT_EQ(WideBack.ExponentAsString(), Wide.ExponentAsString());

    struct {
        QByteArray Record;
        std::string Error;
    } Bad[] = {
        {Hex("3103020101"), "Invalid RSA Key"},
        {QByteArray(), "Invalid RSA Key"},
        {Hex("300602010103020101"), "Invalid Asymmetric Key"}, // second item is not an integer
        {Hex("3006020101020501"), "Invalid Asymmetric Key"},   // length beyond the record
        {Hex("3003020101"), "Invalid Asymmetric Key"},         // one item only
        {Hex("301302110102030405060708090a0b0c0d0e0f1011020101"), "Invalid Asymmetric Key"}}; // 17 bytes
    for (const auto& B : Bad) {
        TKelmRSAKey Target(aks128);
        EXPECT_EQ(ErrorOf([&] { Target.DecodeKeyRecord(B.Record); }), B.Error)
            << B.Record.toHex().constData();
    }
    QBuffer Huge;
    Huge.setData(QByteArray(4098, 0x30));
    Huge.open(QIODevice::ReadOnly);
    EXPECT_EQ(ErrorOf([&] { K.LoadFromStream(Huge); }), "Invalid Asymmetric Key");
}
