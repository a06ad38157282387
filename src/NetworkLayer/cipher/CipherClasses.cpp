/*
 * Turns buffers, strings and whole files into AES cipher streams and back, and fills the key that
 * they use. The buffer, string and file forms all end in EncryptStream or DecryptStream, which
 * build an AES block object from the key and hand the work to the ECB or CBC routine of the
 * current mode. Wide text becomes UTF-16LE bytes first, and string results travel as Base64. The
 * key size decides how many key bytes count, so set it before the key, and both before the first
 * stream.
 */
#include "NetworkLayer/cipher/CipherClasses.h"

#include "NetworkLayer/cipher/CipherPrimitives.h"
#include "NetworkLayer/cipher/CipherProc.h"
#include "NetworkLayer/cipher/CipherString.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/rand.h>

#include <cstring>

namespace {

QByteArray ReadWholeFile(const QString& Name) {
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly))
        throw EKelmCipherError("Cannot open file " + Name.toStdString());
    return File.readAll();
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). A short write
// skips commit(), so an existing file stays as it was.
void WriteNewFile(const QString& Name, const QByteArray& Bytes) {
    QSaveFile File(Name);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw EKelmCipherError("Cannot create file " + Name.toStdString());
}

QByteArray Utf16LeBytes(const QString& Text) {
    QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
    // Splitting each unit by shifts makes the result independent of the host's byte order: U+20AC
    // becomes AC 20.
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char16_t U = Text[I].unicode();
        Bytes[2 * I] = char(U & 0xFF);
        Bytes[2 * I + 1] = char(U >> 8);
    }
    return Bytes;
}

// An odd last byte is dropped, so 5 bytes give 2 characters. The uint8_t casts stop a byte of 0x80
// or more from being sign-extended over the other half.
QString FromUtf16LeBytes(const QByteArray& Bytes) {
    QString Text(Bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype I = 0; I < Text.size(); ++I)
        Text[I] = QChar(char16_t(uint8_t(Bytes[2 * I]) | (uint8_t(Bytes[2 * I + 1]) << 8)));
    return Text;
}

} // namespace

// The output is collected in its own array first, so OutBuf stays untouched when the stream is
// refused.
qsizetype TKelmCipher::DecryptBuffer(const void* InBuf, qsizetype InBufSize, void* OutBuf) {
    QByteArray Out;
    DecryptStream(QByteArrayView(static_cast<const char*>(InBuf), InBufSize), Out);
    std::memcpy(OutBuf, Out.constData(), size_t(Out.size()));
    return Out.size();
}

qsizetype TKelmCipher::EncryptBuffer(const void* InBuf, qsizetype InBufSize, void* OutBuf) {
    QByteArray Out;
    EncryptStream(QByteArrayView(static_cast<const char*>(InBuf), InBufSize), Out);
    std::memcpy(OutBuf, Out.constData(), size_t(Out.size()));
    return Out.size();
}

// Leaves the key bytes alone: going from ks128 to ks256 brings bytes 16 to 31 into use with
// whatever they last held.
void TKelmRijndael::SetKeySize(TKelmKeySizeRDL Size) {
    FKeySize = Size;
    FKeySizeBytes = Size == ks128 ? 16 : Size == ks192 ? 24 : 32;
}

void TKelmRijndael::SetKey(QByteArrayView Key) {
    if (Key.size() < FKeySizeBytes)
        throw EKelmCipherError("Invalid key size");
    std::memcpy(FKey.data(), Key.data(), size_t(FKeySizeBytes));
}

QByteArray TKelmRijndael::GetKey() const {
    return QByteArray(reinterpret_cast<const char*>(FKey.data()), FKeySizeBytes);
}

void TKelmRijndael::EncryptStream(QByteArrayView InStream, QByteArray& OutStream) {
    TKelmAesBlock Aes(FKey.data(), FKeySizeBytes, TKelmDirection::Encrypt);
    if (FCipherMode == cmCBC)
        EncryptStreamCBC(Aes, InStream.data(), InStream.size(), OutStream);
    else
        EncryptStreamECB(Aes, InStream.data(), InStream.size(), OutStream);
}

// When the final block's count is refused, the blocks before it have already been appended to
// OutStream.
void TKelmRijndael::DecryptStream(QByteArrayView InStream, QByteArray& OutStream) {
    TKelmAesBlock Aes(FKey.data(), FKeySizeBytes, TKelmDirection::Decrypt);
    if (FCipherMode == cmCBC)
        DecryptStreamCBC(Aes, InStream.data(), InStream.size(), OutStream);
    else
        DecryptStreamECB(Aes, InStream.data(), InStream.size(), OutStream);
}

QByteArray TKelmRijndael::EncryptStringA(const QByteArray& InString) {
    QByteArray Stream;
    EncryptStream(InString, Stream);
    return Base64Encode(Stream);
}

QByteArray TKelmRijndael::DecryptStringA(const QByteArray& InString) {
    QByteArray Plain;
    DecryptStream(Base64Decode(InString), Plain);
    return Plain;
}

QString TKelmRijndael::EncryptStringW(const QString& InString) {
    return QString::fromLatin1(EncryptStringA(Utf16LeBytes(InString)));
}

QString TKelmRijndael::DecryptStringW(const QString& InString) {
    // Characters above 8 bits cannot be Base64: keep them out of range so they are refused.
    QByteArray Text(InString.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < InString.size(); ++I) {
        const char16_t U = InString[I].unicode();
        // Plain truncation would turn U+0141 into 0x41, the valid Base64 letter A; 0x01 is outside
        // the alphabet.
        Text[I] = U > 0xFF ? char(0x01) : char(U);
    }
    return FromUtf16LeBytes(DecryptStringA(Text));
}

void TKelmRijndael::EncryptFile(const QString& InFile, const QString& OutFile) {
    QByteArray Out;
    EncryptStream(ReadWholeFile(InFile), Out);
    WriteNewFile(OutFile, Out);
}

// Nothing is written until the whole stream has been deciphered, so a bad stream raises before
// OutFile is touched.
void TKelmRijndael::DecryptFile(const QString& InFile, const QString& OutFile) {
    QByteArray Out;
    DecryptStream(ReadWholeFile(InFile), Out);
    WriteNewFile(OutFile, Out);
}

// Depends on the key size in force at the call; the digest can supply up to 256 bytes, so 32 are
// always there.
void TKelmRijndael::GenerateKeyA(const QByteArray& Passphrase) {
    const QByteArray Digest = KeyDigest(Passphrase, FKeySizeBytes);
    std::memcpy(FKey.data(), Digest.constData(), size_t(FKeySizeBytes));
}

void TKelmRijndael::GenerateKeyW(const QString& Passphrase) {
    GenerateKeyA(Utf16LeBytes(Passphrase));
}

void TKelmRijndael::GenerateRandomKey() {
    if (RAND_bytes(FKey.data(), FKeySizeBytes) != 1)
        throw EKelmCipherError("Random source failed");
}
