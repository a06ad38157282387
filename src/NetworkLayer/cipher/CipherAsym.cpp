/*
 * Turns key objects into stored records and back, on a device or in a named file. The file methods
 * open the file and hand it to the stream methods, which limit the record's size and apply
 * Blowfish in ECB mode when a pass phrase is set. The record's layout is left to the virtual
 * EncodeKeyRecord and DecodeKeyRecord. Loading needs the pass phrase used for storing.
 */
#include "NetworkLayer/cipher/CipherAsym.h"

#include "NetworkLayer/cipher/CipherPrimitives.h"
#include "NetworkLayer/cipher/CipherProc.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace {
constexpr qsizetype MaxRecord = 4096;
constexpr qsizetype MaxLoaded = 4097;
} // namespace

int AsymKeyBytes(TKelmAsymKeySize Size) {
    switch (Size) {
    case aks128:
        return 16;
    case aks256:
        return 32;
    case aks512:
        return 64;
    case aks768:
        return 96;
    case aks1024:
        return 128;
    }
    // Reached only by a value outside the enumeration, which is treated as aks128.
    return 16;
}

void TKelmAsymmetricKey::StoreToStream(QIODevice& aStream) const {
    QByteArray Record = EncodeKeyRecord();
    if (Record.size() > MaxRecord)
        throw EKelmCipherError("Invalid Asymmetric Key");
    if (!FPassphrase.isEmpty()) {
        const TMD5Digest Key = MD5Digest(FPassphrase);
        TKelmBlowfish Fish(Key.data(), int(Key.size()), TKelmDirection::Encrypt);
        QByteArray Enciphered;
        EncryptStreamECB(Fish, Record.constData(), Record.size(), Enciphered);
        Record = Enciphered;
    }
    if (aStream.write(Record) != Record.size())
        throw EKelmCipherError("Cannot write the key record");
}

void TKelmAsymmetricKey::LoadFromStream(QIODevice& aStream) {
    // Asks for one byte beyond the limit, so that 4098 bytes reveal an oversized record without
    // reading the rest.
    QByteArray Record = aStream.read(MaxLoaded + 1);
    if (Record.size() > MaxLoaded)
        throw EKelmCipherError("Invalid Asymmetric Key");
    if (!FPassphrase.isEmpty()) {
        const TMD5Digest Key = MD5Digest(FPassphrase);
        TKelmBlowfish Fish(Key.data(), int(Key.size()), TKelmDirection::Decrypt);
        QByteArray Plain;
        DecryptStreamECB(Fish, Record.constData(), Record.size(), Plain);
        Record = Plain;
    }
    DecodeKeyRecord(Record);
}

void TKelmAsymmetricKey::LoadFromFile(const QString& aFileName) {
    QFile File(aFileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EKelmCipherError("Cannot open file " + aFileName.toStdString());
    LoadFromStream(File);
}

void TKelmAsymmetricKey::StoreToFile(const QString& aFileName) const {
    // QSaveFile replaces the target only in commit(), so an exception from StoreToStream leaves an
    // existing file as it was.
    QSaveFile File(aFileName);
    if (!File.open(QIODevice::WriteOnly))
        throw EKelmCipherError("Cannot create file " + aFileName.toStdString());
    StoreToStream(File);
    if (!File.commit())
        throw EKelmCipherError("Cannot create file " + aFileName.toStdString());
}
