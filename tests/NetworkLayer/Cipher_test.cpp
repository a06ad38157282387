/*
 * Checks the ciphers, the stream format built on them, the text forms of encrypted data and the
 * digest that turns a phrase into a key. A stream consists of the whole blocks followed by one
 * final block, which holds the remaining bytes, a zero fill and, in its last byte, the number of
 * remaining bytes. Fixed vectors pin the exact bytes, while round trips check that both directions
 * agree. Some tests decrypt or encrypt a single raw block to look at or forge that final block.
 */
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/cipher/CipherPrimitives.h"
#include "NetworkLayer/cipher/CipherProc.h"
#include "NetworkLayer/cipher/CipherString.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* Text) {
    return QByteArray::fromHex(Text);
}

// Deciphers one raw block, to look at the plain form of a stream's final block.
QByteArray RawDecryptBlock(const QByteArray& Key, const char* Block) {
    // Exactly one block is processed with no chaining, so Block must point to 16 readable bytes,
    // and the result is the plain form only for streams written without chaining.
    TKelmAesBlock Aes(reinterpret_cast<const uint8_t*>(Key.constData()), int(Key.size()),
                      TKelmDirection::Decrypt);
    QByteArray Out(16, 0);
    Aes.Process(reinterpret_cast<const uint8_t*>(Block), reinterpret_cast<uint8_t*>(Out.data()), 1);
    return Out;
}

// The caller owns the returned object, and the tests wrap it in a unique_ptr at once. The size is
// set before the key, and callers pass a key of that length, such as 16 bytes for ks128.
TKelmRijndael* Cipher(TKelmKeySizeRDL Size, const QByteArray& Key) {
    auto* C = new TKelmRijndael;
    C->SetKeySize(Size);
    C->SetKey(Key);
    return C;
}

struct TAesVector {
    TKelmKeySizeRDL Size;
    const char* Key;
    const char* Cipher;
};

} // namespace

TEST(CipherStream, AesVectorsThroughTheStreamFormat) {
    const QByteArray Plain = Hex("00112233445566778899aabbccddeeff");
    const TAesVector Vectors[] = {
        {ks128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {ks192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {ks256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& V : Vectors) {
        SCOPED_TRACE(V.Key);
        std::unique_ptr<TKelmRijndael> C(Cipher(V.Size, Hex(V.Key)));
        QByteArray Stream;
        C->EncryptStream(Plain, Stream);
        // Sixteen bytes of input fill one block, and the final block follows regardless, which
        // makes 32. Nothing is written in front, so the first block can be compared directly with
        // the vector.
        ASSERT_EQ(Stream.size(), 32);
        EXPECT_EQ(Stream.left(16).toHex(), QByteArray(V.Cipher));
        // A 16-byte input ends in a final block holding nothing: sixteen zero bytes.
        EXPECT_EQ(RawDecryptBlock(Hex(V.Key), Stream.constData() + 16), QByteArray(16, 0));
        QByteArray Back;
        C->DecryptStream(Stream, Back);
        EXPECT_EQ(Back, Plain);
    }
}

TEST(CipherStream, LengthsAndFinalBlock) {
    const QByteArray Key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    std::unique_ptr<TKelmRijndael> C(Cipher(ks128, Key));
    struct {
        int Size;
        int StreamSize;
        // The stream size is (Size / 16 + 1) * 16 and the count is Size % 16. For 17 bytes that is
        // 32 and 1; for 16 bytes it is 32 and 0, since the final block is written even when
        // nothing remains.
        int FinalCount;
    } Cases[] = {{0, 16, 0}, {15, 16, 15}, {16, 32, 0}, {17, 32, 1}, {33, 48, 1}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Size);
        QByteArray Plain(K.Size, Qt::Uninitialized);
        // The bytes run from 0xA0 upwards and are never zero, so data cannot be mistaken for the
        // zero fill.
        for (int I = 0; I < K.Size; ++I)
            Plain[I] = char(0xA0 + I);
        QByteArray Stream;
        C->EncryptStream(Plain, Stream);
        ASSERT_EQ(Stream.size(), K.StreamSize);
        // The size announced for a buffer must equal what is actually written, or a caller
        // allocating by it would be off.
        ASSERT_EQ(C->OutBufSizeNeeded(K.Size), K.StreamSize);
        const QByteArray Final = RawDecryptBlock(Key, Stream.constData() + K.StreamSize - 16);
        // For 17 bytes the final block reads 0xB0, fourteen zeros and then 1.
        EXPECT_EQ(uint8_t(Final[15]), K.FinalCount);
        EXPECT_EQ(Final.left(K.FinalCount), Plain.right(K.FinalCount));
        EXPECT_EQ(Final.mid(K.FinalCount, 15 - K.FinalCount), QByteArray(15 - K.FinalCount, 0))
            << "zero fill";
        QByteArray Back;
        C->DecryptStream(Stream, Back);
        EXPECT_EQ(Back, Plain);
    }
}

TEST(CipherStream, DecipherFaults) {
    std::unique_ptr<TKelmRijndael> C(Cipher(ks128, QByteArray(16, 7)));
    QByteArray Stream;
    C->EncryptStream(QByteArray("hello"), Stream);

    // Bytes after the last whole block are ignored.
    QByteArray Out;
    // The stream is one block of 16 bytes, and the four extra bytes do not make another, so the
    // same block is still taken as the final one.
    C->DecryptStream(Stream + QByteArray(4, 'x'), Out);
    EXPECT_EQ(Out, QByteArray("hello"));

    // Short inputs, and a final block whose count does not fit in it.
    QByteArray BadCount(16, 0);
    // The last byte is taken up by the count itself, so at most 15 data bytes fit and 16 is the
    // first impossible count.
    BadCount[15] = char(16);
    QByteArray BadStream;
    C->EncryptStream(QByteArray(), BadStream); // a valid final block ...
    // EncryptStream writes correct counts, so the faulty block has to be encrypted directly with
    // the same key.
    TKelmAesBlock Enc(reinterpret_cast<const uint8_t*>(C->GetKey().constData()), 16, TKelmDirection::Encrypt);
    Enc.Process(reinterpret_cast<const uint8_t*>(BadCount.constData()),
                reinterpret_cast<uint8_t*>(BadStream.data()),
                1); // ... replaced by one counting 16 bytes
    for (const QByteArray& Bad : {QByteArray(), QByteArray(15, 1), BadStream}) {
        // The output starts with content of its own to show that a failed call neither clears it
        // nor adds to it.
        QByteArray Kept("prefix");
        try {
            C->DecryptStream(Bad, Kept);
            ADD_FAILURE() << "no failure for " << Bad.size() << " bytes";
        } catch (const ECipherException& E) {
            EXPECT_STREQ(E.what(), "Invalid file format");
        }
        EXPECT_EQ(Kept, QByteArray("prefix"));
    }
}

TEST(CipherStream, ChainingModeRoundTrip) {
    std::unique_ptr<TKelmRijndael> C(Cipher(ks256, QByteArray(32, 3)));
    C->SetCipherMode(cmCBC);
    const QByteArray Plain(40, 'p');
    QByteArray Stream;
    C->EncryptStream(Plain, Stream);
    // Forty bytes are two whole blocks and eight more. The start block travels at the front of the
    // stream, so deciphering needs nothing but the key and the mode.
    EXPECT_EQ(Stream.size(), 16 + 48); // start block, two whole blocks, final block
    QByteArray Back;
    C->DecryptStream(Stream, Back);
    EXPECT_EQ(Back, Plain);
    EXPECT_NE(Stream.mid(16, 16), Stream.mid(32, 16)) << "equal plain blocks must not repeat";
}

TEST(CipherString, Base64) {
    EXPECT_EQ(Base64Encode(QByteArray("foobar")), QByteArray("Zm9vYmFy"));
    EXPECT_EQ(Base64Encode(QByteArray("fo")), QByteArray("Zm8="));
    EXPECT_EQ(Base64Encode(QByteArray("f")), QByteArray("Zg=="));
    EXPECT_EQ(Base64Decode("Zm9vYmFy"), QByteArray("foobar"));
    EXPECT_EQ(Base64Decode("Zm8="), QByteArray("fo"));
    EXPECT_EQ(Base64Decode("Zg=="), QByteArray("f"));
    // Characters inside "+".."z" but outside the alphabet count as 127.
    EXPECT_EQ(Base64Decode("[[[["), Base64Decode(QByteArray(4, '`')));

    // Line breaks and blanks are refused, not skipped. The first two texts have 10 and 9
    // characters, so their length is wrong as well, yet the character is what gets reported. The
    // other two contain valid characters only and fail on their length.
    struct {
        const char* Text;
        const char* Message;
    } Bad[] = {{"Zm9v\r\nYmFy", "Invalid Base64 Character"},
               {"Zm9v YmFy", "Invalid Base64 Character"},
               {"Zm9vYmF", "Invalid Base64 Text"},
               {"Z", "Invalid Base64 Text"}};
    for (const auto& B : Bad) {
        try {
            Base64Decode(B.Text);
            ADD_FAILURE() << B.Text;
        } catch (const EKelmCipherError& E) {
            EXPECT_STREQ(E.what(), B.Message) << B.Text;
        }
    }
}

TEST(CipherString, SavedPasswordStrings) {
    std::unique_ptr<TKelmRijndael> C(Cipher(ks256, QByteArray(32, 9)));
    // An empty text still produces a final block of 16 bytes, and Base64 turns these into 24
    // characters, four for each group of three started.
    EXPECT_EQ(C->EncryptStringA(QByteArray()).size(), 24);
    // An empty string decodes to no bytes at all, so the final block is absent and deciphering
    // throws.
    EXPECT_THROW(C->DecryptStringA(QByteArray()), ECipherException);
    // The byte 0xE4 is not ASCII and must come back unchanged. The escape ends there because "s"
    // is not a hex digit.
    const QByteArray Password("p\xE4ss w0rd");
    EXPECT_EQ(C->DecryptString(C->EncryptString(Password)), Password);
    const QString Wide = QString::fromUtf8("пароль ✓");
    EXPECT_EQ(C->DecryptStringW(C->EncryptStringW(Wide)), Wide);
}

TEST(KeyDigest, Vectors) {
    EXPECT_EQ(KeyDigest("abc", 32).toHex(' '), QByteArray("2a a1 7b aa 76 a4 c4 cd 4b 73 a5 f9 34 b4 cc 1a "
                                                          "64 92 b8 53 fc 94 eb 88 ee b3 4e 7c e1 28 86 7b"));
    EXPECT_EQ(KeyDigest("", 16).toHex(' '), QByteArray("0b d1 32 aa 83 1c 56 ac 1f 92 e6 10 84 a3 42 d2"));

    // Output stops at 256 bytes, so asking for 1000 gives the same result. The 40-byte digest is
    // simply the beginning of the longest one.
    const QByteArray Full = KeyDigest("a pass phrase", 256);
    EXPECT_EQ(KeyDigest("a pass phrase", 1000), Full);
    EXPECT_EQ(KeyDigest("a pass phrase", 40), Full.left(40));
    // Messages of 7, 8 and 9 bytes fold the key differently.
    EXPECT_NE(KeyDigest("1234567", 16), KeyDigest("12345678", 16));
    EXPECT_NE(KeyDigest("12345678", 16), KeyDigest("123456789", 16));
}

TEST(KeyDigest, GenerateKeyUsesTheDigest) {
    TKelmRijndael C;
    C.SetKeySize(ks256);
    // The phrase is digested to the length of the current key size, so ks256 must be set
    // beforehand to get 32 bytes.
    C.GenerateKey("abc");
    EXPECT_EQ(C.GetKey(), KeyDigest("abc", 32));
    C.GenerateKeyW(QStringLiteral("ab"));
    // A wide phrase is digested as its UTF-16 bytes, low byte first, so "ab" becomes four bytes.
    // The explicit length is needed because the text would otherwise end at the first zero byte.
    EXPECT_EQ(C.GetKey(), KeyDigest(QByteArray("a\0b\0", 4), 32));
}

TEST(KeyDigest, MixCipherInverts) {
    uint8_t Key[16];
    // This gives 1, 18, 35 and so on; the last value, 256, wraps to 0 in a byte.
    for (int I = 0; I < 16; ++I)
        Key[I] = uint8_t(I * 17 + 1);
    for (int Rounds : {1, 8, 16, 40}) {
        TKelmMixCipher Enc(Key, Rounds, TKelmDirection::Encrypt), Dec(Key, Rounds, TKelmDirection::Decrypt);
        // The number of rounds is forced into 4 to 16: a request for 1 gives 4 and one for 40
        // gives 16, with no error.
        EXPECT_EQ(Enc.Rounds(), std::clamp(Rounds, 4, 16));
        // Fifteen characters and the terminating zero fill the block exactly.
        uint8_t Block[16] = "fifteen chars..";
        uint8_t Work[16];
        Enc.Process(Block, Work, 1);
        EXPECT_NE(std::memcmp(Block, Work, 16), 0);
        // Input and output are the same buffer, so the cipher has to support working in place.
        Dec.Process(Work, Work, 1);
        EXPECT_EQ(std::memcmp(Block, Work, 16), 0) << Rounds;
    }
}

// Blowfish works on blocks of 8 bytes, so the stream format is repeated here with that size. Each
// object handles one direction, hence the separate Enc and Dec with the same key.
TEST(Blowfish, VectorsAndEightByteStream) {
    struct {
        const char* Key;
        const char* Plain;
        const char* Cipher;
    } Vectors[] = {{"0000000000000000", "0000000000000000", "4ef997456198dd78"},
                   {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
                   {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"}};
    for (const auto& V : Vectors) {
        const QByteArray Key = Hex(V.Key);
        TKelmBlowfish Enc(reinterpret_cast<const uint8_t*>(Key.constData()), 8, TKelmDirection::Encrypt);
        QByteArray Block = Hex(V.Plain);
        Enc.Process(reinterpret_cast<uint8_t*>(Block.data()), reinterpret_cast<uint8_t*>(Block.data()), 1);
        EXPECT_EQ(Block.toHex(), QByteArray(V.Cipher)) << V.Key;
    }
    const QByteArray Key(16, 'k');
    TKelmBlowfish Enc(reinterpret_cast<const uint8_t*>(Key.constData()), 16, TKelmDirection::Encrypt);
    TKelmBlowfish Dec(reinterpret_cast<const uint8_t*>(Key.constData()), 16, TKelmDirection::Decrypt);
    for (int Size : {0, 7, 8, 9}) {
        QByteArray Stream, Back;
        // The temporary array lives until the end of this statement, so its pointer is valid for
        // the whole call.
        EncryptStreamECB(Enc, QByteArray(Size, 'z').constData(), Size, Stream);
        // Sizes 0 and 7 give one block of 8 bytes, sizes 8 and 9 give two.
        EXPECT_EQ(Stream.size(), (Size / 8 + 1) * 8);
        DecryptStreamECB(Dec, Stream.constData(), Stream.size(), Back);
        EXPECT_EQ(Back, QByteArray(Size, 'z'));
    }
}
