/*
 * Enciphers and deciphers settings data with a running-key XOR cipher, and adapts it to raw
 * buffers, Qt devices and named files. The file routine opens the file and hands it to the stream
 * routine, which reads the whole source into memory and passes it through the shared byte loop
 * before writing the result. The key travels by value, so each call starts from the caller's
 * RunningKey and no state carries over between calls.
 */
#include "ClientLayer/SettingsCipher.h"

#include "platform/BoundedRead.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Settings files are small; anything larger is not one of ours.
constexpr qint64 MaxSettingsSize = 64 * 1024 * 1024;

bool CipherBuffer(const void* Input, qint64 InputSize, void* Output, qint64 OutputSize,
                  TSettingsCipherKey Key, bool Encode) {
    if (InputSize != OutputSize || InputSize < 0)
        return false;
    if (InputSize > 0 && (Input == nullptr || Output == nullptr))
        return false;
    const auto* In = static_cast<const std::uint8_t*>(Input);
    auto* Out = static_cast<std::uint8_t*>(Output);
    std::uint32_t K = Key.RunningKey;
    for (qint64 I = 0; I < InputSize; ++I) {
        // The source byte is copied out before the output is written, so Input and Output may be
        // the same buffer.
        const std::uint8_t Source = In[I];
        const std::uint8_t Result = Source ^ std::uint8_t(K >> 8);
        Out[I] = Result;
        // The key always advances from the plain byte, so both directions stay in step.
        const std::uint32_t Plain = Encode ? Source : Result;
        // With Multiplier 3, Addend 5, SecondMultiplier 2 and K 0x0102, plain 0x41 becomes 0x40
        // and K becomes 3 * 67 + 5 + 516 = 722 (0x02D2), so the next byte is XORed with 0x02.
        // Unsigned wrap at 32 bits leaves the 16 bits kept here intact.
        K = (Key.Multiplier * ((Plain + K) & 0xFFu) + Key.Addend + Key.SecondMultiplier * K) & 0xFFFFu;
    }
    return true;
}

bool CipherBytes(const QByteArray& Source, QIODevice& Destination, TSettingsCipherKey Key, bool Saving) {
    QByteArray Result(Source.size(), Qt::Uninitialized);
    const bool Done =
        CipherBuffer(Source.constData(), Source.size(), Result.data(), Result.size(), Key, Saving);
    if (!Done)
        return false;
    return Destination.write(Result) == Result.size();
}

} // namespace

bool SettingsCipherEncodeBuffer(const void* Input, qint64 InputSize, void* Output, qint64 OutputSize,
                                TSettingsCipherKey Key) {
    return CipherBuffer(Input, InputSize, Output, OutputSize, Key, true);
}

bool SettingsCipherDecodeBuffer(const void* Input, qint64 InputSize, void* Output, qint64 OutputSize,
                                TSettingsCipherKey Key) {
    return CipherBuffer(Input, InputSize, Output, OutputSize, Key, false);
}

bool SettingsCipherStream(QIODevice& Source, QIODevice& Destination, TSettingsCipherKey Key, bool Saving) {
    if (!Source.isReadable())
        return false;
    // A random-access source is rewound; a sequential one cannot seek and is read from where it
    // stands.
    if (!Source.isSequential() && !Source.seek(0))
        return false;
    if (!Source.isSequential() && Source.size() > MaxSettingsSize)
        return false;
    const QByteArray Data = ReadAtMost(Source, MaxSettingsSize);
    // A sequential source skipped the size test above, so its limit is applied to the bytes read.
    if (Data.size() > MaxSettingsSize)
        return false;
    return CipherBytes(Data, Destination, Key, Saving);
}

bool SettingsCipherEncodeStream(QIODevice& Source, QIODevice& Destination, TSettingsCipherKey Key) {
    return SettingsCipherStream(Source, Destination, Key, true);
}

bool SettingsCipherFile(const QString& FileName, QIODevice& Destination, TSettingsCipherKey Key,
                        bool Saving) {
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    return SettingsCipherStream(File, Destination, Key, Saving);
}

bool SettingsCipherDecodeFile(const QString& FileName, QIODevice& Destination, TSettingsCipherKey Key) {
    // Directories fail isFile too, and Destination is still untouched at this point.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    return SettingsCipherFile(FileName, Destination, Key, false);
}
