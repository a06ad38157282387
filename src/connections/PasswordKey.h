#pragma once

// The key of saved login passwords: derived from the identity of the disk that holds the profile,
// or from a fixed pass phrase when that disk cannot be read.

#include <QByteArray>
#include <QString>

class IDiskIdentitySource;
class TKelmRijndael;

// The pass phrase used when the disk identity cannot be read.
extern const QByteArray FallbackPasswordPassPhrase;

// The folder whose disk keys the saved passwords: the profile file's folder, or before the first
// save its nearest parent that exists, so the first start and every later one read the same disk.
QString PasswordKeyFolder(const QString& ProfileFileName);

// Serial + firmware + model when Source reads the disk (Source may be null), else the fallback.
QByteArray PasswordPassPhrase(IDiskIdentitySource* Source);
// Sets the cipher to a 256-bit key in ECB mode from PasswordPassPhrase(Source).
void InitPasswordCipherKey(TKelmRijndael& PasswordCypher, IDiskIdentitySource* Source);

// The longest password the login dialog takes; a longer saved one counts as not saved.
constexpr int MaxPasswordLength = 100;

// The password in the ANSI code page, enciphered, as Base64 text.
QString EncipherSavedPassword(TKelmRijndael& PasswordCypher, const QString& Password);
// Empty (and Ok false) when the text does not decipher with the current key or deciphers to more
// than MaxPasswordLength characters.
QString DecipherSavedPassword(TKelmRijndael& PasswordCypher, const QString& Stored, bool* Ok = nullptr);
