/*
 * Checks the message format from both ends: hand-made bodies are decoded, and built messages are
 * turned into frames, inflated and compared. A frame is a big-endian code and length followed by a
 * zlib stream; inflated, that is a 12-byte header with a little-endian code and length, then the
 * block of values, which may be enciphered. Each value is a two-byte tag and its payload. Body and
 * InflatedBody make and undo these layers for the tests. Broken input, the reuse of value lists,
 * sending and the inflation cap are covered as well.
 */
#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include "ClientLayer/LogUnit.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray Hex(const char* Text) {
    return QByteArray::fromHex(Text);
}

// Inflated body with the given header and raw block.
QByteArray Body(int Code, int Length, const QByteArray& Block) {
    // The last four header bytes stay zero. Length is given apart from Block so that a test can
    // make the two disagree.
    QByteArray B(12, 0);
    qToLittleEndian<qint32>(Code, B.data());
    qToLittleEndian<qint32>(Length, B.data() + 4);
    return B + Block;
}

// Frame -> inflated body, as the link reads it.
QByteArray InflatedBody(const QByteArray& Frame, int* Code = nullptr) {
    // The frame's two numbers are big-endian, unlike those inside the body.
    if (Code)
        *Code = qFromBigEndian<qint32>(Frame.constData());
    const int N = qFromBigEndian<qint32>(Frame.constData() + 4);
    // The frame's length counts the compressed bytes only, without the 8 bytes before them. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(N, Frame.size() - 8);
    QByteArray Stream = Frame.mid(8);
    DecompressStream(Stream);
    return Stream;
}

// Takes the place of a socket. Written grows with each call, so a test that compares a single
// frame must clear it between sends.
class FakeConnection : public IFrameConnection {
public:
    bool Up = true;
    QByteArray Written;
    bool Connected() override { return Up; }
    void Write(const QByteArray& Bytes) override { Written += Bytes; }
};

// Collects log lines during a test.
struct LogCapture {
    QStringList Lines;
    LogCapture() {
        SetLogSink([this](const QString& Text, const QString&, int, int) { Lines << Text; });
    }
    // The sink holds this object's address and must be gone before Lines is. An empty sink is set,
    // not the one from before, so two captures must not overlap.
    ~LogCapture() { SetLogSink({}); }
};

// The 32 hex digits make the 16 bytes that a 128-bit key needs. The key is fixed, so ciphers made
// by separate calls can read each other's blocks.
std::unique_ptr<TKelmRijndael> ConnectionCipher() {
    auto C = std::make_unique<TKelmRijndael>();
    C->SetKeySize(ks128);
    C->SetKey(Hex("000102030405060708090a0b0c0d0e0f"));
    return C;
}

} // namespace

TEST(MessageFormat, PlainBlockOfSevenAndAb) {
    TBaseMessage M(2001, {QVariant(7), QVariant(QStringLiteral("ab"))});
    ASSERT_FALSE(M.IsWrong());
    // 03 00 is tag 3 and 07 00 00 00 its int32. 02 01 is tag 0x0102 = 258, 02 00 00 00 the count
    // of characters, and 61 00 62 00 the two UTF-16 units. That makes 2 + 4 + 2 + 4 + 4 = 16
    // bytes, the length expected in the header below.
    EXPECT_EQ(M.Parameters().toHex(' '), QByteArray("03 00 07 00 00 00 02 01 02 00 00 00 61 00 62 00"));
    ASSERT_EQ(M.ListParameters.size(), 2);
    EXPECT_EQ(M.ListParameters[0].ParameterType, 3);
    EXPECT_EQ(M.ListParameters[1].Value.toString(), QStringLiteral("ab"));

    const QByteArray Frame = M.GenerateFrame(nullptr);
    int Code = 0;
    const QByteArray Inflated = InflatedBody(Frame, &Code);
    EXPECT_EQ(Code, 2001);
    EXPECT_EQ(Inflated, Body(2001, 16, M.Parameters()));
}

TEST(MessageFormat, EmptyMessageWithAndWithoutCipher) {
    auto C = ConnectionCipher();
    TBaseMessage M(16);
    EXPECT_EQ(InflatedBody(M.GenerateFrame(nullptr)), Body(16, 0, {}));

    const QByteArray Enciphered = InflatedBody(M.GenerateFrame(C.get()));
    // Enciphering an empty block still yields 16 bytes, so on an enciphered code a message without
    // values is not a message without a block. The header's length counts the plain bytes.
    ASSERT_EQ(Enciphered.size(), 12 + 16);
    EXPECT_EQ(Enciphered.left(12), Body(16, 0, {})) << "the length field still says 0";
    QByteArray Plain;
    C->DecryptStream(QByteArrayView(Enciphered).sliced(12), Plain);
    EXPECT_TRUE(Plain.isEmpty());

    TBaseMessage Parsed(16, Enciphered, C.get());
    EXPECT_FALSE(Parsed.IsWrong());
    EXPECT_TRUE(Parsed.ListParameters.isEmpty());
    // The same code without its block: deciphering fails, the message is broken.
    LogCapture Log;
    EXPECT_TRUE(TBaseMessage(16, Body(16, 0, {}), C.get()).IsWrong());
    ASSERT_EQ(Log.Lines.size(), 1);
    EXPECT_EQ(Log.Lines[0], QStringLiteral("Error while creating message 16: Invalid file format"));
}

TEST(MessageFormat, EveryKindRoundTripsEnciphered) {
    auto C = ConnectionCipher();
    // One value of each kind, some picked to catch a wrong width or sign: 4000000000 is above the
    // int32 maximum of 2147483647, and -5000000000 needs more than 32 bits. The Cyrillic text and
    // the null text both travel under tag 258.
    const QVariantList Values = {QVariant::fromValue(qint16(-2)),
                                 QVariant(qint32(-70000)),
                                 QVariant(1.25),
                                 DateTimeVariant(45000.5),
                                 QVariant(true),
                                 QVariant::fromValue(quint8(200)),
                                 QVariant(quint32(4000000000u)),
                                 QVariant(qint64(-5000000000LL)),
                                 QVariant(QString::fromUtf8("Привет")),
                                 QVariant(QString())};
    TBaseMessage M(34, Values);
    ASSERT_FALSE(M.IsWrong());
    TBaseMessage Parsed(34, InflatedBody(M.GenerateFrame(C.get())), C.get());
    ASSERT_FALSE(Parsed.IsWrong());
    ASSERT_EQ(Parsed.ListParameters.size(), Values.size());
    const int Tags[] = {2, 3, 5, 7, 11, 17, 19, 20, 258, 258};
    for (int I = 0; I < Values.size(); ++I) {
        EXPECT_EQ(Parsed.ListParameters[I].ParameterType, Tags[I]) << I;
        EXPECT_EQ(Parsed.ListParameters[I].Value, Values[I]) << I;
        // Comparing values alone is not enough, since QVariant finds equal numbers of different
        // types equal: a quint8 200 that came back as an int would pass the line above.
        EXPECT_EQ(Parsed.ListParameters[I].Value.metaType(), Values[I].metaType()) << I;
        EXPECT_EQ(Parsed.ListParameters[I].Value.isNull(), Values[I].isNull()) << I;
    }
    EXPECT_DOUBLE_EQ(Parsed.ListParameters[3].Value.toDouble(), 45000.5) << "date-times read as day counts";
}

TEST(MessageFormat, TagBits) {
    // 0x2102: text with the array bit is one text; 0x4003: int32 with an ignored bit;
    // 0x2003: an array of int32; 4 (single): unknown, broken, the next two bytes are the next tag.
    const QByteArray Block = Hex("0221"
                                 "02000000"
                                 "61006200"
                                 "0340"
                                 "05000000"
                                 "0320"
                                 "02000000"
                                 "0100000002000000"
                                 "0400"
                                 "1100"
                                 "09");
    TBaseMessage M(70, Body(70, int(Block.size()), Block), nullptr);
    EXPECT_TRUE(M.IsWrong()) << "the single-precision tag breaks the message";
    // The unknown tag gets an entry of its own without a value, and decoding goes on right behind
    // it: 11 00 is read as tag 17 and 09 as its byte.
    ASSERT_EQ(M.ListParameters.size(), 5);
    // ParameterType keeps the tag as it arrived, extra bits included, even where they do not
    // change how the value is read.
    EXPECT_EQ(M.ListParameters[0].ParameterType, 0x2102);
    EXPECT_EQ(M.ListParameters[0].Value, QVariant(QStringLiteral("ab")));
    EXPECT_EQ(M.ListParameters[1].ParameterType, 0x4003);
    EXPECT_EQ(M.ListParameters[1].Value, QVariant(qint32(5)));
    EXPECT_EQ(M.ListParameters[2].Value, QVariant(QVariantList{qint32(1), qint32(2)}));
    EXPECT_EQ(M.ListParameters[3].ParameterType, 4);
    EXPECT_FALSE(M.ListParameters[3].Value.isValid());
    EXPECT_EQ(M.ListParameters[4].Value, QVariant::fromValue(quint8(9)));
}

TEST(MessageFormat, EncipheredCodeSet) {
    const int Codes[] = {16, 18, 19, 20, 25, 26, 31, 32, 33, 34,  35,  36,  37,  49, 50,
                         51, 52, 53, 54, 56, 65, 68, 69, 78, 130, 131, 134, 135, 149};
    int Count = 0;
    // Going through the whole range also catches codes that should not be in the set. Code 16, for
    // example, is met as -65520, 16, 65552 and 131088; the next ones, -131056 and 196624, lie
    // outside. 29 codes four times make 116.
    for (int Code = -70000; Code < 140000; ++Code)
        Count += IsEncryptedMessageCode(Code) ? 1 : 0;
    EXPECT_EQ(Count, 29 * 4) << "each code, and the same low 16 bits three times more in the range";
    for (int Code : Codes)
        EXPECT_TRUE(IsEncryptedMessageCode(Code)) << Code;
    EXPECT_TRUE(IsEncryptedMessageCode(65536 + 16));
    EXPECT_FALSE(IsEncryptedMessageCode(17));
    EXPECT_FALSE(IsEncryptedMessageCode(2001));
}

TEST(MessageFormat, BrokenBodies) {
    auto C = ConnectionCipher();
    struct {
        const char* Name;
        QByteArray Body;
        bool Cipher;
        int Values; // decoded before the fault
    } Cases[] = {
        {"block shorter than its length", Body(5, 8, Hex("03000100")), false, 0},
        {"value cut short", Body(5, 8, Hex("0300010000000500")), false, 1},
        {"tag cut short", Body(5, 7, Hex("03000100000005")), false, 1},
        {"negative array count", Body(5, 6, Hex("0320ffffffff")), false, 0},
        {"array count beyond the block",
         Body(5, 14,
              Hex("032003000000"
                  "0100000002000000")),
         false, 0},
        {"huge array count", Body(5, 6, Hex("05200000ff7f")), false, 0},
        {"text longer than the block",
         Body(5, 10,
              Hex("0201"
                  "03000000"
                  "6100")),
         false, 0},
        {"inner code differs", Body(6, 6, Hex("030001000000")), false, 1},
        {"enciphered block too short", Body(16, 6, Hex("030001000000")), true, 0},
    };
    LogCapture Log;
    for (const auto& K : Cases) {
        // The frame's code follows the body's for 16 and is 5 otherwise, so "inner code differs",
        // with 6 inside, is the one case where the two disagree. The size is tested first because
        // reading the code needs four bytes.
        TBaseMessage M(K.Body.size() >= 4 && qFromLittleEndian<qint32>(K.Body.constData()) == 16 ? 16 : 5,
                       K.Body, K.Cipher ? C.get() : nullptr);
        EXPECT_TRUE(M.IsWrong()) << K.Name;
        // Values read whole before the fault stay listed: in 03 00 01 00 00 00 05 00 the int32 1
        // is kept and tag 5 has no payload left. An array is listed whole or not at all: a count
        // of 3 with room for two gives no value. The huge count is 0x7fff0000, and at 8 bytes each
        // its size no longer fits in 32 bits.
        EXPECT_EQ(M.ListParameters.size(), K.Values) << K.Name;
    }
    // A text count of zero or less is an empty text.
    TBaseMessage Empty(5,
                       Body(5, 12,
                            Hex("0201"
                                "00000000"
                                "0201"
                                "ffffffff")),
                       nullptr);
    // The second count, ffffffff, is -1. Both texts take no characters, so the 12 bytes are used
    // up exactly and the message stays whole.
    EXPECT_FALSE(Empty.IsWrong());
    ASSERT_EQ(Empty.ListParameters.size(), 2);
    EXPECT_EQ(Empty.ListParameters[1].Value.toString(), QString());
}

TEST(MessageFormat, BlocksOfManySmallValues) {
    // Values of one to three bytes outnumber what a block's size suggests; every one is listed, in
    // order, and a fault still ends the list at the last value read whole.
    struct {
        const char* Name;
        int Booleans;     // Boolean values (3 bytes each), alternating true and false
        int UnknownAfter; // then this many single-precision tags (2 bytes each, no payload)
        QByteArray Tail;  // then these bytes
        bool Wrong;
        int Values;
    } Cases[] = {
        {"booleans only", 5000, 0, {}, false, 5000},
        {"booleans, then a value cut short", 5000, 0, Hex("0300010000"), true, 5000},
        {"booleans, then a tag cut short", 5000, 0, Hex("03"), true, 5000},
        {"unknown tags after booleans", 100, 3000, Hex("1100" "07"), true, 100 + 3000 + 1},
        {"unknown tags only", 0, 4000, {}, true, 4000},
    };
    LogCapture Log;
    for (const auto& K : Cases) {
        QByteArray Block;
        // 0b 00 is tag 11 and the third byte the value, so even positions are true and odd ones
        // false.
        for (int I = 0; I < K.Booleans; ++I)
            Block += I % 2 ? Hex("0b0000") : Hex("0b0001");
        for (int I = 0; I < K.UnknownAfter; ++I)
            Block += Hex("0400");
        Block += K.Tail;
        TBaseMessage M(5, Body(5, int(Block.size()), Block), nullptr);
        EXPECT_EQ(M.IsWrong(), K.Wrong) << K.Name;
        // The size must be asserted before the loops index by the expected counts. They use ASSERT
        // too, so one wrong value does not print thousands of failures.
        ASSERT_EQ(M.ListParameters.size(), K.Values) << K.Name;
        for (int I = 0; I < K.Booleans; ++I)
            ASSERT_EQ(M.ListParameters[I].Value, QVariant(I % 2 == 0)) << K.Name << " value " << I;
        for (int I = K.Booleans; I < K.Booleans + K.UnknownAfter; ++I) {
            ASSERT_EQ(M.ListParameters[I].ParameterType, 4) << K.Name << " value " << I;
            ASSERT_FALSE(M.ListParameters[I].Value.isValid()) << K.Name << " value " << I;
        }
        // True only for the tail 11 00 07, a whole byte value behind 100 + 3000 others. It shows
        // that decoding keeps its place after a long run of tags without payload. The tails that
        // are cut short add nothing to the list.
        if (K.Values > K.Booleans + K.UnknownAfter) {
            EXPECT_EQ(M.ListParameters.last().Value, QVariant::fromValue(quint8(7))) << K.Name;
        }
    }
}

TEST(MessageFormat, DecodedTextsOutliveTheirMessageAndChangeAlone) {
    // Texts of many lengths, enough of them to fill several of the buffers the decoder cuts texts
    // from, with numbers between them.
    QStringList Sent;
    // The lengths sit around powers of two, such as 255 and 256 or 8191 and 8192, where a decoder
    // that cuts texts from larger buffers is most likely to go wrong. The 3000 short texts then
    // fill such buffers many times.
    for (int Length : {1, 7, 255, 256, 300, 8191, 8192, 20000})
        Sent << QString(Length, QChar(u'a' + Length % 26));
    for (int I = 0; I < 3000; ++I)
        Sent << QStringLiteral("text %1 of the list").arg(I);
    QVariantList Values;
    // Each text is followed by its length as a number, so the texts stand at the even positions,
    // which is why the loop below steps by two.
    for (const QString& Text : Sent)
        Values << QVariant(Text) << QVariant(qint32(Text.size()));
    auto C = ConnectionCipher();
    // Declared outside the inner block, so the texts are still held when the message they were
    // decoded from is destroyed.
    QStringList Kept;
    {
        TBaseMessage Parsed(34, InflatedBody(TBaseMessage(34, Values).GenerateFrame(C.get())), C.get());
        ASSERT_FALSE(Parsed.IsWrong());
        ASSERT_EQ(Parsed.ListParameters.size(), Values.size());
        for (qsizetype I = 0; I < Parsed.ListParameters.size(); I += 2)
            Kept << Parsed.ListParameters[I].Value.toString();
    }
    ASSERT_EQ(Kept, Sent);
    for (const QString& Text : Kept)
        ASSERT_EQ(Text.utf16()[Text.size()], 0) << "ends with a zero, as every text does";

    // A change reaches only the text changed.
    Kept[8].append(QStringLiteral(" and more"));
    // Entries 8 to 12 are neighbours, the first short texts after the eight long ones. If they
    // shared writable storage, a longer text 8 would run into text 9. Sent gets the same edits on
    // strings built separately, so comparing the whole lists also shows damage to entries nobody
    // edited.
    Kept[9].chop(3);
    Kept[10].replace(0, 4, QStringLiteral("TEXT"));
    Kept[11].prepend(QStringLiteral(">"));
    Kept[12].resize(200, QChar(u'z'));
    Sent[8].append(QStringLiteral(" and more"));
    Sent[9].chop(3);
    Sent[10].replace(0, 4, QStringLiteral("TEXT"));
    Sent[11].prepend(QStringLiteral(">"));
    Sent[12].resize(200, QChar(u'z'));
    EXPECT_EQ(Kept, Sent);

    // The last text held of its buffer grows and shrinks alone.
    QString Last = Kept[500];
    // From here on Last is the only text kept of the decoded list.
    Kept.clear();
    const QString Expected = Sent[500] + QString(5000, QChar(u'x'));
    // Grows one character at a time, from the 20 of "text 492 of the list" to 5020, so the text
    // has to move to larger storage on the way.
    for (int I = 0; I < 5000; ++I)
        Last.append(QChar(u'x'));
    EXPECT_EQ(Last, Expected);
    // Squeezing gives up the spare room, and removing "text " then cuts at the front, so the
    // result must begin with 492.
    Last.squeeze();
    Last.remove(0, 5);
    EXPECT_EQ(Last, Expected.mid(5));
}

TEST(MessageFormat, RecycledListsAreDecodedIntoAgainAndSharedOnesLeftAlone) {
    // The listen thread gives each handled message's list back for the next frame: the next list is
    // written into the same storage when it fits, and a list still shared with a copy is never
    // written into. (Building a message decodes too: the bodies are built first.)
    auto Numbers = [](int Count, int From) {
        // Count is the number of pairs, so 3000 gives a list of 6000 values.
        QVariantList V;
        for (int I = 0; I < Count; ++I)
            V << QVariant(qint32(From + I)) << QVariant(QStringLiteral("n%1").arg(From + I));
        return V;
    };
    auto BodyOf = [](const QVariantList& Values) {
        return InflatedBody(TBaseMessage(7, Values).GenerateFrame(nullptr));
    };
    auto Listed = [](const TBaseMessage& M) {
        QVariantList V;
        for (const TParameter& P : M.ListParameters)
            V << P.Value;
        return V;
    };
    struct {
        const char* Name;
        int Count;
        bool SameStorage; // decoded into the list given back before it
    } Steps[] = {
        {"first: fresh storage", 3000, false},
        {"smaller", 10, true},
        {"larger than the room: grown", 20000, false},
        {"the same again", 20000, true},
    };
    QList<QByteArray> Bodies;
    for (const auto& Step : Steps)
        Bodies << BodyOf(Numbers(Step.Count, Step.Count));
    // Five whole pairs, then tag 3 with only three of its four bytes.
    QByteArray Broken = TBaseMessage(7, Numbers(5, 1)).Parameters() + Hex("0300010000");
    Broken = Body(7, int(Broken.size()), Broken);
    const QByteArray HeldBody = BodyOf(Numbers(50, 7));
    const QByteArray NextBody = BodyOf(Numbers(50, 900));

    // Only compared, never read through: the message it came from is gone by the next turn.
    const TParameter* Storage = nullptr;
    for (qsizetype I = 0; I < Bodies.size(); ++I) {
        const auto& Step = Steps[I];
        TBaseMessage M(7, Bodies[I], nullptr);
        ASSERT_FALSE(M.IsWrong()) << Step.Name;
        EXPECT_EQ(Listed(M), Numbers(Step.Count, Step.Count)) << Step.Name;
        // A step that needs new storage is not checked for a different address, since an allocator
        // may hand out the same one again.
        if (Step.SameStorage) {
            EXPECT_EQ(M.ListParameters.constData(), Storage) << Step.Name;
        }
        Storage = M.ListParameters.constData();
        // Must come after the address is noted, because it empties the list and keeps the storage
        // for the next decoding.
        RecycleValues(M.ListParameters);
        EXPECT_TRUE(M.ListParameters.isEmpty()) << Step.Name;
    }

    // A block broken after some values lists them, in recycled storage too.
    TBaseMessage Cut(7, Broken, nullptr);
    EXPECT_TRUE(Cut.IsWrong());
    EXPECT_EQ(Listed(Cut), Numbers(5, 1));
    // The broken block is decoded into the storage the last step gave back, so its ten values must
    // replace what was there and nothing older may show behind them.
    EXPECT_EQ(Cut.ListParameters.constData(), Storage);
    RecycleValues(Cut.ListParameters);

    // A list a handler copied keeps its values: its storage is not taken.
    auto Held = std::make_unique<TBaseMessage>(7, HeldBody, nullptr);
    // A QList copy shares its storage with the original, so at this point two lists use it. The
    // copy is const, so reading it cannot detach it.
    const QList<TParameter> Copy = Held->ListParameters;
    RecycleValues(Held->ListParameters);
    TBaseMessage Next(7, NextBody, nullptr);
    EXPECT_NE(Next.ListParameters.constData(), Copy.constData());
    // Destroying the original leaves the copy as the sole owner, and its values must have outlived
    // both that and the decoding of Next.
    Held.reset();
    QVariantList CopyValues;
    for (const TParameter& P : Copy)
        CopyValues << P.Value;
    EXPECT_EQ(CopyValues, Numbers(50, 7));
    EXPECT_EQ(Listed(Next), Numbers(50, 900));

    // The room of a bulk message is not held on to: its list stays as it is, to be freed with it.
    QByteArray Booleans;
    // 500000 values of 3 bytes make a block of 1.5 million bytes. Unlike the lists above, this one
    // is still full after RecycleValues.
    for (int I = 0; I < 500000; ++I)
        Booleans += Hex("0b0001");
    TBaseMessage Bulk(7, Body(7, int(Booleans.size()), Booleans), nullptr);
    ASSERT_EQ(Bulk.ListParameters.size(), 500000);
    RecycleValues(Bulk.ListParameters);
    EXPECT_EQ(Bulk.ListParameters.size(), 500000);
}

TEST(MessageFormat, ShortHeaderAndLengthsBelowOne) {
    // What a body lacks of its header stays as it was (code = the frame's, length 0); a length of
    // zero or less takes no values. Neither breaks the message by itself.
    auto C = ConnectionCipher();
    struct {
        const char* Name;
        QByteArray Body;
        bool Cipher;
        bool Wrong;
    } Cases[] = {
        {"empty body", QByteArray(), false, false},
        {"low code byte only", Hex("05"), false, false},
        {"other low code byte", Hex("06"), false, true},
        {"code and length 0", Hex("0500000000000000"), false, false},
        {"code and length 2, no block", Hex("0500000002000000"), false, true},
        {"code and one length byte", Hex("0500000000"), false, false},
        {"negative length", Body(5, -1, Hex("030001000000")), false, false},
        {"negative length, enciphered block", Body(5, -1, {}), true, true},
        {"empty body, enciphered", QByteArray(), true, true},
    };
    LogCapture Log;
    for (const auto& K : Cases) {
        // The header bytes present overwrite the start of code 5, held as 05 00 00 00. A lone 05
        // changes nothing, while a lone 06 makes the code 6 and breaks the message. With length 2
        // and no block the promised bytes are missing. With a cipher an absent block cannot be
        // deciphered, whatever the length says.
        TBaseMessage M(5, K.Body, K.Cipher ? C.get() : nullptr);
        EXPECT_EQ(M.IsWrong(), K.Wrong) << K.Name;
        EXPECT_TRUE(M.ListParameters.isEmpty()) << K.Name;
        EXPECT_TRUE(M.Parameters().isEmpty()) << K.Name;
    }
    QByteArray Enciphered;
    // The block holds a whole int32 1 and deciphers well, so only the length of 0 keeps the list
    // empty.
    C->EncryptStream(Hex("030001000000"), Enciphered);
    TBaseMessage M(5, Body(5, 0, Enciphered), C.get());
    EXPECT_FALSE(M.IsWrong());
    EXPECT_TRUE(M.ListParameters.isEmpty()) << "length 0 takes nothing of the deciphered block";
}

TEST(MessageFormat, BuildingAndSending) {
    FakeConnection Connection;
    // The empty value in the middle breaks the message, yet 1 and 2 on either side of it are both
    // listed. A broken message is not sent, and the send returns 0.
    TBaseMessage Bad(2001, {QVariant(1), QVariant(), QVariant(2)});
    EXPECT_TRUE(Bad.IsWrong());
    EXPECT_EQ(Bad.ListParameters.size(), 2) << "the empty value is skipped";
    EXPECT_EQ(Bad.SendMessage(&Connection, nullptr), 0);
    // Kinds the format does not carry, some of them close to ones it does: float is refused though
    // double is taken, and quint64 though qint64 is. An array without elements is refused too when
    // building.
    for (const QVariant& Odd : {QVariant(1.5f), QVariant(quint64(1)), QVariant(QByteArray("x")),
                                QVariant::fromValue(nullptr), QVariant(QVariantList{})})
        EXPECT_TRUE(TBaseMessage(2001, {Odd}).IsWrong()) << Odd.typeName();
    EXPECT_TRUE(Connection.Written.isEmpty());

    TBaseMessage Good(2025, {QVariant(QVariantList{true, false})});
    ASSERT_FALSE(Good.IsWrong());
    // 0b 20 is tag 11 with the array bit 0x2000, then the count 2 and one byte for each element, 8
    // bytes in all.
    EXPECT_EQ(Good.Parameters().toHex(), QByteArray("0b2002000000"
                                                    "0100"));
    Connection.Up = false;
    EXPECT_EQ(Good.SendMessage(&Connection, nullptr), 0);
    EXPECT_EQ(Good.SendMessage(nullptr, nullptr), 0);
    Connection.Up = true;
    const int64_t Sent = Good.SendMessage(&Connection, nullptr);
    EXPECT_GT(Sent, 0);
    // The returned length leaves out the 8 bytes of code and length in front of the compressed
    // stream.
    EXPECT_EQ(Connection.Written.size(), Sent + 8);
    EXPECT_EQ(Connection.Written, Good.GenerateFrame(nullptr));

    // Cleared because the connection appends; the comparison below needs this one frame alone.
    Connection.Written.clear();
    EXPECT_EQ(Good.SendMessageWithFile(&Connection, nullptr), Sent);
    EXPECT_EQ(Connection.Written, Good.GenerateFrame(nullptr));
    EXPECT_EQ(Bad.SendMessageWithFile(&Connection, nullptr), 0);
}

TEST(MessageFormat, ResultFrames) {
    auto C = ConnectionCipher();
    TBaseMessage Result(2001);
    Result.ToErrorMessage(162);
    uint8_t Code = 0;
    // This constructor reads the body as a result: the byte goes to Code and the list stays empty.
    // The block is 11 00 a2, tag 17 and 0xa2 = 162.
    TBaseMessage Plain(2001, InflatedBody(Result.GenerateFrame(nullptr)), nullptr, Code);
    EXPECT_FALSE(Plain.IsWrong());
    EXPECT_EQ(Code, 162);
    EXPECT_TRUE(Plain.ListParameters.isEmpty());

    Code = 0;
    // An ordinary message with a single byte value reads as a result as well, here through the
    // cipher, as code 34 is in the enciphered set.
    TBaseMessage Enc(
        34, InflatedBody(TBaseMessage(34, {QVariant::fromValue(quint8(170))}).GenerateFrame(C.get())),
        C.get(), Code);
    EXPECT_EQ(Code, 170);

    // Three ways to break a result: a body shorter than its header, a tag without its byte, and
    // code 2002 inside a frame for 2001. Code is set to 7 each time so that any write to it would
    // show.
    for (const QByteArray& Bad :
         {QByteArray(5, 0), Body(2001, 2, Hex("1100")), Body(2002, 3, Hex("1100a2"))}) {
        Code = 7;
        EXPECT_TRUE(TBaseMessage(2001, Bad, nullptr, Code).IsWrong());
        EXPECT_EQ(Code, 7) << "a broken result frame keeps the previous value";
    }
}

TEST(MessageFormat, CopyKeepsValuesAndBrokenFlag) {
    // The empty value breaks the message and leaves one value listed. The last argument marks it
    // as an algo request, a mark that the copy drops while it keeps the broken state.
    TBaseMessage M(40, {QVariant(3), QVariant()}, true);
    auto Copy = M.CopyMessage();
    EXPECT_EQ(Copy->MessageCode, 40);
    EXPECT_EQ(Copy->Parameters(), M.Parameters());
    EXPECT_EQ(Copy->ListParameters.size(), 1);
    EXPECT_TRUE(Copy->IsWrong());
    EXPECT_FALSE(Copy->IsAlgoRequest());
    EXPECT_TRUE(M.IsAlgoRequest());
}

TEST(Inflation, OnlyTheZlibWrapperWithinTheCap) {
    const QByteArray Data(100000, 'q');
    // In zlib the window bits also choose the wrapper: 15 gives the zlib header and checksum, -15
    // a bare deflate stream, and 31, which is 15 + 16, a gzip wrapper.
    auto Compress = [&](int WindowBits) {
        z_stream Z{};
        deflateInit2(&Z, 1, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY);
        // deflateBound is asked after deflateInit2, so it allows for the chosen wrapper, and a
        // single deflate call with Z_FINISH has enough room. The buffer is then cut to the bytes
        // really written.
        QByteArray Out(int(deflateBound(&Z, uLong(Data.size()))), 0);
        Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.constData()));
        Z.avail_in = uInt(Data.size());
        Z.next_out = reinterpret_cast<Bytef*>(Out.data());
        Z.avail_out = uInt(Out.size());
        deflate(&Z, Z_FINISH);
        Out.truncate(qsizetype(Z.total_out));
        deflateEnd(&Z);
        return Out;
    };
    QByteArray Zlib = Compress(15);
    QByteArray Copy = Zlib;
    DecompressStream(Copy);
    EXPECT_EQ(Copy, Data);

    // Bytes behind the end of the stream are dropped without an error.
    QByteArray Trailing = Zlib + "junk";
    DecompressStream(Trailing);
    EXPECT_EQ(Trailing, Data);

    // Bad is a copy because DecompressStream works on its argument in place. Half a stream must
    // throw rather than return the part that could be inflated, and empty input is an error, not
    // empty output.
    for (QByteArray Bad :
         {Compress(-15), Compress(31), Zlib.left(Zlib.size() / 2), QByteArray(), QByteArray("xyz")})
        EXPECT_THROW(DecompressStream(Bad), EZlibError);
    QByteArray Big = Zlib;
    // The cap is inclusive: the 100000 bytes fail against 99999 and pass against 100000.
    EXPECT_THROW(DecompressStream(Big, 99999), EZlibError);
    QByteArray Exact = Zlib;
    DecompressStream(Exact, 100000);
    EXPECT_EQ(Exact.size(), 100000);
}
