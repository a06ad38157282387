// Reads arbitrary bytes as an enciphered settings file: the first eight bytes are the key record
// (four 16-bit words, little-endian), the rest is the file. Whatever part of a tree is read,
// written back as text and enciphered with the same key, reads back to the same text, floating
// values aside.
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/SettingsCipher.h"
#include "OptionsFloat.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void WriteFile(const QString& Name, const QByteArray& Bytes) {
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Bytes) != Bytes.size())
        std::abort();
}

std::uint16_t Word(const std::uint8_t* P) {
    return std::uint16_t(P[0] | P[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 8)
        return 0;
    static QTemporaryDir Dir;
    const TFourDigitKey Key{Word(Data), Word(Data + 2), Word(Data + 4), Word(Data + 6)};
    const QString Name = Dir.filePath(QStringLiteral("profile.ini"));
    WriteFile(Name, QByteArray(reinterpret_cast<const char*>(Data + 8), qsizetype(Size - 8)));
    TOptionsSection Root;
    Root.DecryptLoadFromFile(Name, Key);
    const QByteArray Text = OptionsToText(Root);
    // Enciphered as the save does, but without its synced rename, which would slow the run to a crawl.
    QByteArray Enciphered(Text.size(), Qt::Uninitialized);
    SettingsCipherEncodeBuffer(Text.constData(), Text.size(), Enciphered.data(), Enciphered.size(), Key);
    WriteFile(Name, Enciphered);
    TOptionsSection Back;
    if (!Back.DecryptLoadFromFile(Name, Key))
        std::abort();
    if (!HasFloat(Root) && OptionsToText(Back) != Text)
        std::abort();
    return 0;
}
