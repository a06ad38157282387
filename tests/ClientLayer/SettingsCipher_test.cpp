/*
 * Checks the settings cipher through its buffer, stream and file entry points. Output has the
 * length of the input, and each byte is combined with a running key that changes as the data goes
 * by, so encoding and decoding must start from the same key. The Encode and Decode helpers wrap
 * the buffer calls and serve as the reference for the other tests.
 */
#include "ClientLayer/SettingsCipher.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

const TSettingsCipherKey Keys[] = {
    {2, 3, 0x0102, 1},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, // every product wraps
    {0, 0, 0, 0},
    {52845, 22719, 0x5A3C, 31},
};

// The key is a copy, so a round trip starts both directions from the same running key, whatever
// the call does to its argument.
QByteArray Encode(const QByteArray& Plain, TSettingsCipherKey Key) {
    QByteArray Out(Plain.size(), '\0');
    EXPECT_TRUE(SettingsCipherEncodeBuffer(Plain.constData(), Plain.size(), Out.data(), Out.size(), Key));
    return Out;
}

QByteArray Decode(const QByteArray& Cipher, TSettingsCipherKey Key) {
    QByteArray Out(Cipher.size(), '\0');
    EXPECT_TRUE(SettingsCipherDecodeBuffer(Cipher.constData(), Cipher.size(), Out.data(), Out.size(), Key));
    return Out;
}

// 256 byte values and 29 characters of settings text, 285 bytes. The zero byte at the front would
// expose code that treats the data as a C string.
QByteArray AllBytes() {
    QByteArray Bytes;
    for (int I = 0; I < 256; ++I)
        Bytes.append(char(I));
    return Bytes + QByteArray("[SettingsLang]\r\nCurrLang=en\r\n");
}

} // namespace

TEST(SettingsCipher, KnownBytes) {
    // First byte: 0x41 ^ 0x01; the key then becomes 2 * 0x43 + 3 + 0x0102 = 0x018B, high byte 0x01 again.
    EXPECT_EQ(Encode("AB", Keys[0]), QByteArray("\x40\x43"));
}

TEST(SettingsCipher, RoundTripRestoresEveryBuffer) {
    for (const TSettingsCipherKey& Key : Keys) {
        SCOPED_TRACE(Key.RunningKey);
        for (const QByteArray& Plain : {QByteArray(), QByteArray("x"), AllBytes(), QByteArray(5000, '\xAA')})
            EXPECT_EQ(Decode(Encode(Plain, Key), Key), Plain);
    }
}

TEST(SettingsCipher, ChangesPropagateOnlyForward) {
    const TSettingsCipherKey Key = Keys[3];
    QByteArray A = AllBytes(), B = A;
    // XOR with a non-zero value guarantees a different last byte; the bytes before it stay equal
    // and so must their encoded forms.
    B[B.size() - 1] = char(B.back() ^ 0x5A);
    const QByteArray EncA = Encode(A, Key), EncB = Encode(B, Key);
    EXPECT_EQ(EncA.left(EncA.size() - 1), EncB.left(EncB.size() - 1));
    EXPECT_NE(EncA.back(), EncB.back());
    // The first byte depends only on the running key.
    TSettingsCipherKey Other = Key;
    Other.Multiplier = 7;
    Other.Addend = 9;
    // Multiplier and addend take part only when the key is advanced, which first matters for the
    // second byte.
    EXPECT_EQ(Encode(A, Other).front(), EncA.front());
}

TEST(SettingsCipher, RefusesMismatchedBuffers) {
    char In[4] = {1, 2, 3, 4}, Out[4] = {9, 9, 9, 9};
    // The two sizes must be equal: an output that is too small is refused, and so is one that is
    // too large.
    EXPECT_FALSE(SettingsCipherEncodeBuffer(In, 4, Out, 3, Keys[0]));
    EXPECT_FALSE(SettingsCipherDecodeBuffer(In, 3, Out, 4, Keys[0]));
    EXPECT_FALSE(SettingsCipherEncodeBuffer(nullptr, 4, Out, 4, Keys[0]));
    // The nines show that a refused call has written nothing, not even the part that would have
    // fitted.
    EXPECT_EQ(QByteArray(Out, 4), QByteArray(4, 9));
    EXPECT_TRUE(SettingsCipherEncodeBuffer(In, 0, Out, 0, Keys[0]));
}

TEST(SettingsCipher, StreamsAndFiles) {
    const TSettingsCipherKey Key = Keys[3];
    QBuffer Plain;
    Plain.setData(AllBytes());
    ASSERT_TRUE(Plain.open(QIODevice::ReadOnly));
    Plain.seek(10); // the whole source is taken, wherever it stands

    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Name = Dir.filePath(QStringLiteral("profile.dat"));
    QFile Saved(Name);
    ASSERT_TRUE(Saved.open(QIODevice::WriteOnly));
    ASSERT_TRUE(SettingsCipherEncodeStream(Plain, Saved, Key));
    // Closing flushes the data, which the decode below reads back through the file name.
    Saved.close();
    EXPECT_EQ(Saved.size(), AllBytes().size());

    QBuffer Loaded;
    ASSERT_TRUE(Loaded.open(QIODevice::WriteOnly));
    Loaded.write("head:"); // written at the destination's current position
    ASSERT_TRUE(SettingsCipherDecodeFile(Name, Loaded, Key));
    EXPECT_EQ(Loaded.data(), QByteArray("head:") + AllBytes());

    QBuffer Untouched;
    ASSERT_TRUE(Untouched.open(QIODevice::WriteOnly));
    // An empty name, a missing file and a directory each give false and leave the destination as
    // it was.
    EXPECT_FALSE(SettingsCipherDecodeFile(QString(), Untouched, Key));
    EXPECT_FALSE(SettingsCipherDecodeFile(Dir.filePath(QStringLiteral("missing.dat")), Untouched, Key));
    EXPECT_FALSE(SettingsCipherDecodeFile(Dir.path(), Untouched, Key));
    EXPECT_TRUE(Untouched.data().isEmpty());
}

// A sequential source that records the largest read asked of it.
class TRecordingSource : public QIODevice {
public:
    explicit TRecordingSource(const QByteArray& Data) : FData(Data) { open(QIODevice::ReadOnly); }
    // A sequential device has no size to ask for and cannot be rewound, so the reader must go on
    // until no more data comes.
    bool isSequential() const override { return true; }
    qint64 LargestAsk = 0;

protected:
    qint64 readData(char* Out, qint64 Max) override {
        LargestAsk = std::max(LargestAsk, Max);
        // At the end of the data N becomes 0, which tells the reader that nothing is left.
        const qint64 N = std::min<qint64>(Max, FData.size() - FPos);
        std::memcpy(Out, FData.constData() + FPos, size_t(N));
        FPos += N;
        return N;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FPos = 0;
};

// The buffer grows with what the file holds, not with the size limit: a profile of a few bytes
// must not make every load reserve the limit's tens of megabytes.
TEST(SettingsCipher, SmallStreamReadsInChunksNotAtTheLimit) {
    TRecordingSource Source(AllBytes());
    QBuffer Out;
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    // The last argument, false, selects decoding, as the comparison with Decode shows. The plain
    // bytes serve as input because any byte sequence can be decoded.
    ASSERT_TRUE(SettingsCipherStream(Source, Out, Keys[3], false));
    EXPECT_EQ(Out.data(), Decode(AllBytes(), Keys[3]));
    EXPECT_LE(Source.LargestAsk, 1 << 20);
}
