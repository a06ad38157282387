#pragma once

#include "NetworkLayer/cipher/CipherUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

// The cipher components. The link uses TKelmRijndael with a 128-bit key: SetKey() with the key of
// the handshake, then EncryptStream()/DecryptStream() for the value blocks of the enciphered
// message codes. The saved passwords use one with a 256-bit key from GenerateKey() and the
// Base64 string operations.
//
// A component keeps nothing between calls but its key, key size and mode: every call builds its
// own key schedule, so one component may serve several threads once its key is set.

enum TKelmCipherMode { cmECB = 0, cmCBC = 1 };
enum TKelmKeySizeRDL { ks128, ks192, ks256 };
using TKey256 = std::array<uint8_t, 32>;

// Root of the cipher components: an optional owner frees it.
class TKelmCipherBase : public QObject {
public:
    explicit TKelmCipherBase(QObject* AOwner = nullptr) : QObject(AOwner) {}
};

class TKelmCipherComponent : public TKelmCipherBase {
public:
    using TKelmCipherBase::TKelmCipherBase;
    QString Version() const { return QStringLiteral("1.0"); }
    void SetVersion(const QString&) {}
};

class TKelmCipher : public TKelmCipherComponent {
public:
    using TKelmCipherComponent::TKelmCipherComponent;

    virtual void DecryptFile(const QString& InFile, const QString& OutFile) = 0;
    // Appends the deciphered bytes to OutStream; raises ECipherException on a bad stream.
    virtual void DecryptStream(QByteArrayView InStream, QByteArray& OutStream) = 0;
    virtual QByteArray DecryptStringA(const QByteArray& InString) = 0;
    virtual QString DecryptStringW(const QString& InString) = 0;
    virtual void EncryptFile(const QString& InFile, const QString& OutFile) = 0;
    // Appends the cipher stream of InStream to OutStream.
    virtual void EncryptStream(QByteArrayView InStream, QByteArray& OutStream) = 0;
    virtual QByteArray EncryptStringA(const QByteArray& InString) = 0;
    virtual QString EncryptStringW(const QString& InString) = 0;
    virtual qsizetype OutBufSizeNeeded(qsizetype InBufSize) const = 0;

    // The stream operations over a buffer; OutBuf must hold OutBufSizeNeeded(InBufSize) bytes when
    // enciphering and InBufSize bytes when deciphering. Return the bytes written.
    qsizetype DecryptBuffer(const void* InBuf, qsizetype InBufSize, void* OutBuf);
    qsizetype EncryptBuffer(const void* InBuf, qsizetype InBufSize, void* OutBuf);

    QByteArray DecryptString(const QByteArray& InString) { return DecryptStringA(InString); }
    QByteArray EncryptString(const QByteArray& InString) { return EncryptStringA(InString); }
};

class TKelmSymmetricCipher : public TKelmCipher {
public:
    using TKelmCipher::TKelmCipher;

    TKelmCipherMode CipherMode() const { return FCipherMode; }
    void SetCipherMode(TKelmCipherMode Mode) { FCipherMode = Mode; }

    virtual void GenerateKeyA(const QByteArray& Passphrase) = 0;
    virtual void GenerateKeyW(const QString& Passphrase) = 0;
    virtual void GenerateRandomKey() = 0;
    void GenerateKey(const QByteArray& Passphrase) { GenerateKeyA(Passphrase); }

protected:
    TKelmCipherMode FCipherMode = cmECB;
};

// AES (FIPS-197) in the cipher stream format. A new component has a 128-bit key of zero bytes.
class TKelmRijndael : public TKelmSymmetricCipher {
public:
    explicit TKelmRijndael(QObject* AOwner = nullptr) : TKelmSymmetricCipher(AOwner) { FKey.fill(0); }

    TKelmKeySizeRDL KeySize() const { return FKeySize; }
    void SetKeySize(TKelmKeySizeRDL Size);
    int KeySizeBytes() const { return FKeySizeBytes; }

    // Copy KeySizeBytes() bytes into / out of the key; SetKey raises "Invalid key size" when Key
    // is shorter than that.
    void SetKey(QByteArrayView Key);
    QByteArray GetKey() const;

    void DecryptFile(const QString& InFile, const QString& OutFile) override;
    void DecryptStream(QByteArrayView InStream, QByteArray& OutStream) override;
    QByteArray DecryptStringA(const QByteArray& InString) override;
    QString DecryptStringW(const QString& InString) override;
    void EncryptFile(const QString& InFile, const QString& OutFile) override;
    void EncryptStream(QByteArrayView InStream, QByteArray& OutStream) override;
    QByteArray EncryptStringA(const QByteArray& InString) override;
    QString EncryptStringW(const QString& InString) override;
    qsizetype OutBufSizeNeeded(qsizetype InBufSize) const override {
        return (InBufSize & ~qsizetype(15)) + 16;
    }

    // Key := the first KeySizeBytes() bytes of the key digest of the pass phrase's bytes
    // (8-bit bytes as they are; UTF-16LE for the W form).
    void GenerateKeyA(const QByteArray& Passphrase) override;
    void GenerateKeyW(const QString& Passphrase) override;
    void GenerateRandomKey() override;

private:
    TKey256 FKey{};
    TKelmKeySizeRDL FKeySize = ks128;
    int FKeySizeBytes = 16;
};
