#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Asymmetric keys: their sizes and the key records (stored with an optional pass phrase).

enum TKelmAsymKeySize { aks128, aks256, aks512, aks768, aks1024 };

// Modulus capacity and cipher block (16, 32, 64, 96, 128 bytes); the plain block is 11 bytes shorter.
int AsymKeyBytes(TKelmAsymKeySize Size);
inline int AsymPlainBytes(TKelmAsymKeySize Size) {
    return AsymKeyBytes(Size) - 11;
}

class TKelmAsymmetricKey {
public:
    explicit TKelmAsymmetricKey(TKelmAsymKeySize aKeySize) : FKeySize(aKeySize) {}
    virtual ~TKelmAsymmetricKey() = default;

    TKelmAsymKeySize KeySize() const { return FKeySize; }
    virtual void SetKeySize(TKelmAsymKeySize Size) { FKeySize = Size; }
    // When set, key records are enciphered with Blowfish keyed by the MD5 digest of these bytes.
    const QByteArray& Passphrase() const { return FPassphrase; }
    void SetPassphrase(const QByteArray& Passphrase) { FPassphrase = Passphrase; }

    // The plain key record and its decoding (raise EKelmCipherError on a bad record).
    virtual QByteArray EncodeKeyRecord() const = 0;
    virtual void DecodeKeyRecord(const QByteArray& Record) = 0;

    virtual void Assign(const TKelmAsymmetricKey& aKey) { FKeySize = aKey.FKeySize; }
    // A record of at most 4096 bytes (4097 accepted on loading), enciphered when Passphrase is set.
    virtual void LoadFromStream(QIODevice& aStream);
    virtual void StoreToStream(QIODevice& aStream) const;
    virtual void LoadFromFile(const QString& aFileName);
    virtual void StoreToFile(const QString& aFileName) const;

protected:
    TKelmAsymKeySize FKeySize;
    QByteArray FPassphrase;
};
