#pragma once

#include "NetworkLayer/cipher/CipherAsym.h"
#include "NetworkLayer/cipher/CipherBigInt.h"
#include "NetworkLayer/cipher/CipherPrimitives.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// RSA key and block transform. Numbers and buffers are little-endian: the first byte of a buffer or
// of a hex text is the least significant.
//
// The link receives the server's public key as two hex lines and the AES key transformed with the
// private key:
//     TKelmRSAKey Key(aks128);
//     Key.SetModulusAsString(ModulusLine);
//     Key.SetExponentAsString(ExponentLine);
//     QByteArray Plain;
//     RSATransformStream(Block, Plain, Key, TKelmDirection::Decrypt); // Plain.left(16) is the key
class TKelmRSAKey : public TKelmAsymmetricKey {
public:
    explicit TKelmRSAKey(TKelmAsymKeySize aKeySize = aks128);

    TKelmBigInt& Modulus() { return FModulus; }
    const TKelmBigInt& Modulus() const { return FModulus; }
    TKelmBigInt& Exponent() { return FExponent; }
    const TKelmBigInt& Exponent() const { return FExponent; }

    // Read: upper-case hex pairs, least significant byte first, one pair per used byte.
    // Write: the hex digits of the text (others dropped) taken in pairs into at most
    // min(text length, key bytes) bytes; a single trailing digit gives its own value; then trimmed.
    QString ModulusAsString() const { return FModulus.IntStr(); }
    void SetModulusAsString(const QString& Text);
    QString ExponentAsString() const { return FExponent.IntStr(); }
    void SetExponentAsString(const QString& Text);

    void Clear(); // both numbers zero

    void Assign(const TKelmAsymmetricKey& aKey) override;
    // A sequence (0x30) of two integers (0x02), modulus then exponent, each little-endian with a
    // zero byte in front when its first byte is above 128. Raises "Invalid RSA Key" (not a sequence)
    // or "Invalid Asymmetric Key" (bad item, length or size).
    QByteArray EncodeKeyRecord() const override;
    void DecodeKeyRecord(const QByteArray& Record) override;

private:
    void SetNumberFromHex(TKelmBigInt& Number, const QString& Text) const;

    TKelmBigInt FModulus;
    TKelmBigInt FExponent;
};

// The block transform over a whole source, appended to Dest. Deciphering reads cipher blocks of
// AsymKeyBytes() bytes and writes AsymPlainBytes() per block (the last block writes its data
// length); enciphering reads plain blocks and writes whole cipher blocks, padded as block type 2
// with random non-zero bytes. Raises EKelmCipherError with the "RSA encoding error: ...",
// "RSA decoding error: ..." and "OutBlock size too small" messages; Dest keeps the blocks written
// before the failing one.
void RSATransformStream(QByteArrayView Source, QByteArray& Dest, const TKelmRSAKey& Key,
                        TKelmDirection Direction);
