/*
 * Holds an RSA key as two little-endian numbers and applies it to byte streams. The numbers come
 * from hex text or from a tagged record, which TRecordReader reads and IntegerItem helps write.
 * RSATransformStream cuts the source into blocks; enciphering pads a block and then transforms it,
 * deciphering transforms it and then strips the padding. Both directions run the same
 * TransformBlock, so the exponent held in the key decides which way the power works.
 */
#include "NetworkLayer/cipher/CipherRSA.h"

#include "NetworkLayer/cipher/CipherRandom.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

TKelmRSAKey::TKelmRSAKey(TKelmAsymKeySize aKeySize)
    : TKelmAsymmetricKey(aKeySize), FModulus(AsymKeyBytes(aKeySize)), FExponent(AsymKeyBytes(aKeySize)) {}

// Non-hex characters are filtered out before pairing, so a pair may span a separator. Example: "1A
// 2" gives the digits 1, 10, 2 and the bytes 0x1A, 0x02.
void TKelmRSAKey::SetNumberFromHex(TKelmBigInt& Number, const QString& Text) const {
    const int KeyBytes = AsymKeyBytes(FKeySize);
    std::vector<int> Digits;
    Digits.reserve(size_t(Text.size()));
    for (QChar C : Text)
        if (const int V = HexDigitValue(C); V >= 0)
            Digits.push_back(V);
    std::vector<uint8_t> Buffer(size_t(KeyBytes), 0);
    // The text length is only an upper bound, since two digits make one byte; running out of
    // Digits is what ends the loop for a short text.
    const int N = int(std::min<qsizetype>(Text.size(), KeyBytes));
    for (int I = 0; I < N; ++I) {
        const size_t First = size_t(2 * I);
        if (First >= Digits.size())
            break;
        if (First + 1 >= Digits.size()) {
            Buffer[size_t(I)] = uint8_t(Digits[First]);
            break;
        }
        Buffer[size_t(I)] = uint8_t(Digits[First] * 16 + Digits[First + 1]);
    }
    Number.CopyBuffer(Buffer.data(), KeyBytes);
    Number.Trim();
}

void TKelmRSAKey::SetModulusAsString(const QString& Text) {
    SetNumberFromHex(FModulus, Text);
}
void TKelmRSAKey::SetExponentAsString(const QString& Text) {
    SetNumberFromHex(FExponent, Text);
}

void TKelmRSAKey::Clear() {
    FModulus.CopyByte(0);
    FExponent.CopyByte(0);
}

// A key of another type goes through the base Assign only and leaves both numbers here unchanged.
void TKelmRSAKey::Assign(const TKelmAsymmetricKey& aKey) {
    TKelmAsymmetricKey::Assign(aKey);
    if (const auto* Rsa = dynamic_cast<const TKelmRSAKey*>(&aKey)) {
        FModulus.Copy(Rsa->FModulus);
        FExponent.Copy(Rsa->FExponent);
    }
}

namespace {

const char* const InvalidKey = "Invalid Asymmetric Key";

// Lengths below 128 take one byte; longer ones get a marker for one or two length bytes, high byte
// first. 200 becomes 81 C8 and 300 becomes 82 01 2C.
void PutLength(QByteArray& Out, qsizetype Len) {
    if (Len < 128) {
        Out.append(char(Len));
    } else if (Len < 256) {
        Out.append(char(0x81)).append(char(Len));
    } else {
        Out.append(char(0x82)).append(char(Len >> 8)).append(char(Len & 0xFF));
    }
}

QByteArray IntegerItem(const TKelmBigInt& Number) {
    QByteArray Content;
    const auto* Bytes = reinterpret_cast<const char*>(Number.IntBuf());
    if (Number.Size() > 0 && Number.IntBuf()[0] > 128)
        Content.append(char(0));
    Content.append(Bytes, Number.Size());
    QByteArray Item(1, char(0x02));
    PutLength(Item, Content.size());
    return Item + Content;
}

// Cursor over a record it only refers to, so the record must outlive it. Reads move Pos forward,
// so calls must follow the order of the items.
struct TRecordReader {
    const QByteArray& R;
    qsizetype Pos = 0;

    uint8_t Byte() {
        if (Pos >= R.size())
            throw EKelmCipherError(InvalidKey);
        return uint8_t(R[Pos++]);
    }
    qsizetype Length() {
        const uint8_t First = Byte();
        qsizetype Len = 0;
        if (First < 0x80)
            Len = First;
        else if (First == 0x81)
            Len = Byte();
        else if (First == 0x82) {
            const qsizetype High = Byte(); // the two reads in order: '|' does not sequence them
            Len = High << 8 | Byte();
        } else
            throw EKelmCipherError(InvalidKey);
        // This bound lets Integer use Len bytes from Pos without checking again.
        if (Len > R.size() - Pos)
            throw EKelmCipherError(InvalidKey);
        return Len;
    }
    void Integer(TKelmBigInt& Number, int KeyBytes) {
        if (Byte() != 0x02)
            throw EKelmCipherError(InvalidKey);
        qsizetype Len = Length();
        if (Len < 1)
            throw EKelmCipherError(InvalidKey);
        const char* Content = R.constData() + Pos;
        Pos += Len;
        // A leading zero is dropped only before a byte above 128; before a smaller byte it stays
        // as the number's least significant byte.
        if (Len > 1 && Content[0] == 0 && uint8_t(Content[1]) > 128) {
            ++Content;
            --Len;
        }
        TKelmBigInt Read{int(Len)};
        Read.CopyBuffer(Content, int(Len));
        Read.Trim();
        if (Read.Size() > KeyBytes)
            throw EKelmCipherError(InvalidKey);
        Number.Copy(Read);
    }
};

// One block through the key: pieces of the modulus's byte length, least significant first, each
// raised to the exponent; the results joined at their trimmed lengths.
TKelmBigInt TransformBlock(const uint8_t* Block, int Len, const TKelmRSAKey& Key) {
    const int PieceLen = Key.Modulus().Size();
    // A piece length of 0 would keep the loop below from advancing. With Len 128 and a 127-byte
    // modulus it runs twice, the second piece being 1 byte.
    if (PieceLen < 1)
        throw EKelmCipherError("No Number");
    TKelmBigInt Result(Len + PieceLen);
    for (int Pos = 0; Pos < Len; Pos += PieceLen) {
        TKelmBigInt Piece(PieceLen);
        Piece.CopyBuffer(Block + Pos, std::min(PieceLen, Len - Pos));
        Piece.PowerAndMod(Key.Exponent(), Key.Modulus());
        Result.Append(Piece);
    }
    return Result;
}

// Data of a deciphered block (type byte, padding, zero separator, data from the top down).
QByteArray UnpadBlock(const TKelmBigInt& Y, int PlainBytes) {
    const int Used = Y.Size();
    if (Used < 11)
        throw EKelmCipherError("RSA decoding error: Block too small");
    if (Used > 128)
        throw EKelmCipherError("RSA decoding error: Block too large");
    const uint8_t* B = Y.IntBuf();
    if (B[Used - 1] != 1 && B[Used - 1] != 2)
        throw EKelmCipherError("RSA decoding error: Invalid block type");
    int Separator = Used - 2;
    // The scan runs down from the type byte, so zeros inside the data do no harm: the first zero
    // met is the separator, as the padding has none.
    while (Separator >= 0 && B[Separator] != 0)
        --Separator;
    if (Separator < 0)
        throw EKelmCipherError("RSA decoding error: Invalid block format");
    // The separator's index is also the data length. This limit keeps the zero-fill count in
    // RSATransformStream from going negative.
    if (Separator > PlainBytes)
        throw EKelmCipherError("OutBlock size too small");
    return QByteArray(reinterpret_cast<const char*>(B), Separator);
}

QByteArray PadAndTransform(const uint8_t* Data, int Len, const TKelmRSAKey& Key, int CipherBytes) {
    // The eleven bytes are the separator, at least 8 padding bytes, the type byte and the zero top
    // byte. With CipherBytes 128 and Len 16, padding fills indexes 17 to 125.
    if (CipherBytes - Len < 11)
        throw EKelmCipherError("RSA encoding error: too much data for block");
    std::vector<uint8_t> X(size_t(CipherBytes), 0);
    if (Len > 0)
        std::memcpy(X.data(), Data, size_t(Len));
    TKelmRandomGenerator Random;
    for (int I = Len + 1; I < CipherBytes - 2; ++I)
        X[size_t(I)] = Random.RandomPaddingByte();
    X[size_t(CipherBytes - 2)] = 2; // X[Len] and the top byte stay zero
    const TKelmBigInt Y = TransformBlock(X.data(), CipherBytes, Key);
    if (Y.Size() > CipherBytes)
        throw EKelmCipherError("OutBlock size too small");
    // A result shorter than the block keeps zeros in its most significant bytes, so deciphering
    // can step through the stream in fixed blocks.
    QByteArray Out(CipherBytes, 0);
    std::memcpy(Out.data(), Y.IntBuf(), size_t(Y.Size()));
    return Out;
}

} // namespace

QByteArray TKelmRSAKey::EncodeKeyRecord() const {
    const QByteArray Content = IntegerItem(FModulus) + IntegerItem(FExponent);
    QByteArray Record(1, char(0x30));
    PutLength(Record, Content.size());
    Record += Content;
    if (Record.size() > 4096)
        throw EKelmCipherError(InvalidKey);
    return Record;
}

void TKelmRSAKey::DecodeKeyRecord(const QByteArray& Record) {
    TRecordReader R{Record};
    if (Record.isEmpty() || uint8_t(Record[0]) != 0x30)
        throw EKelmCipherError("Invalid RSA Key");
    R.Byte();
    R.Length();
    const int KeyBytes = AsymKeyBytes(FKeySize);
    // Both numbers are read into locals first, so a record that fails halfway leaves the key as it
    // was.
    TKelmBigInt Modulus(KeyBytes), Exponent(KeyBytes);
    R.Integer(Modulus, KeyBytes);
    R.Integer(Exponent, KeyBytes);
    FModulus.Copy(Modulus);
    FExponent.Copy(Exponent);
}

void RSATransformStream(QByteArrayView Source, QByteArray& Dest, const TKelmRSAKey& Key,
                        TKelmDirection Direction) {
    const int CipherBytes = AsymKeyBytes(Key.KeySize());
    const int PlainBytes = AsymPlainBytes(Key.KeySize());
    const bool Deciphering = Direction == TKelmDirection::Decrypt;
    const qsizetype ReadSize = Deciphering ? CipherBytes : PlainBytes;
    // Rounds up: 250 bytes at a ReadSize of 100 make 3 blocks, the last taking 50. An empty source
    // makes none and leaves Dest untouched.
    const qsizetype Blocks = (Source.size() + ReadSize - 1) / ReadSize;
    // A short last block keeps the previous block's bytes in its unread rest (zero for the first).
    std::vector<uint8_t> InBlock(size_t(CipherBytes), 0);
    qsizetype Pos = 0;
    for (qsizetype B = 0; B < Blocks; ++B) {
        const int Take = int(std::min(ReadSize, Source.size() - Pos));
        std::memcpy(InBlock.data(), Source.data() + Pos, size_t(Take));
        Pos += Take;
        const bool Last = B + 1 == Blocks;
        if (Deciphering) {
            QByteArray Data = UnpadBlock(TransformBlock(InBlock.data(), CipherBytes, Key), PlainBytes);
            if (!Last)
                Data.append(QByteArray(PlainBytes - Data.size(), 0)); // fixed-size write, zero-filled
            Dest.append(Data);
        } else {
            Dest.append(PadAndTransform(InBlock.data(), Take, Key, CipherBytes));
        }
    }
}
