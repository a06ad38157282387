/*
 * Turns login passwords into text for the profile and back, with a cipher keyed from the disk's
 * identity or from the fixed pass phrase. InitPasswordCipherKey has to run on the cipher before
 * the two password functions use it, and a stored text needs the key it was made with.
 */
#include "connections/PasswordKey.h"

#include "NetworkLayer/cipher/CipherClasses.h"
#include "platform/CodePage.h"
#include "platform/DiskIdentity.h"

#include <QDir>
#include <QFileInfo>

const QByteArray FallbackPasswordPassPhrase = QByteArrayLiteral("Km7Qx2Rw9");

QString PasswordKeyFolder(const QString& ProfileFileName) {
    QString Folder = QFileInfo(ProfileFileName).absolutePath();
    // Climbs one level at a time until a folder exists; a root is its own parent, which ends the
    // loop.
    while (!QFileInfo(Folder).isDir()) {
        const QString Parent = QFileInfo(Folder).absolutePath();
        if (Parent == Folder)
            break;
        Folder = Parent;
    }
    return QDir::cleanPath(Folder);
}

QByteArray PasswordPassPhrase(IDiskIdentitySource* Source) {
    TDiskIdentity Identity;
    if (Source && Source->ReadDiskIdentify(Identity))
        return Identity.Serial + Identity.Firmware + Identity.Model;
    return FallbackPasswordPassPhrase;
}

void InitPasswordCipherKey(TKelmRijndael& PasswordCypher, IDiskIdentitySource* Source) {
    PasswordCypher.SetKeySize(ks256);
    PasswordCypher.SetCipherMode(cmECB);
    PasswordCypher.GenerateKey(PasswordPassPhrase(Source));
}

QString EncipherSavedPassword(TKelmRijndael& PasswordCypher, const QString& Password) {
    return QString::fromLatin1(PasswordCypher.EncryptString(UnicodeToAnsi(Password)));
}

QString DecipherSavedPassword(TKelmRijndael& PasswordCypher, const QString& Stored, bool* Ok) {
    if (Ok)
        *Ok = false;
    // Far above what a password of MaxPasswordLength enciphers to: longer text is not ours.
    constexpr int MaxStoredLength = 1024;
    if (Stored.isEmpty() || Stored.size() > MaxStoredLength)
        return {};
    // Base64 is plain ASCII, and toLatin1 below would lose characters outside Latin-1.
    for (QChar C : Stored)
        if (C.unicode() > 0x7F)
            return {};
    try {
        const QString Plain = AnsiToUnicode(PasswordCypher.DecryptString(Stored.toLatin1()));
        // Ok is still false here, so an overlong result looks like a failed one.
        if (Plain.size() > MaxPasswordLength)
            return {};
        if (Ok)
            *Ok = true;
        return Plain;
    } catch (const std::exception&) {
        return {};
    }
}
