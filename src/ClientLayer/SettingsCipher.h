#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

// Byte-wise stream cipher of settings files. Only RunningKey changes while a buffer is processed, and
// only in the copy each call works on.
struct TSettingsCipherKey {
    std::uint16_t Multiplier = 0;
    std::uint16_t Addend = 0;
    std::uint16_t RunningKey = 0;
    std::uint16_t SecondMultiplier = 0;
};

// Both return false without touching the output when the sizes differ (or a buffer is missing).
bool SettingsCipherEncodeBuffer(const void* Input, qint64 InputSize, void* Output, qint64 OutputSize,
                                TSettingsCipherKey Key);
bool SettingsCipherDecodeBuffer(const void* Input, qint64 InputSize, void* Output, qint64 OutputSize,
                                TSettingsCipherKey Key);

// Reads the whole Source (from its start) and writes the result to Destination at its current position.
// Saving = true enciphers. False when a stream cannot be read or written.
bool SettingsCipherStream(QIODevice& Source, QIODevice& Destination, TSettingsCipherKey Key, bool Saving);
bool SettingsCipherEncodeStream(QIODevice& Source, QIODevice& Destination, TSettingsCipherKey Key);
bool SettingsCipherFile(const QString& FileName, QIODevice& Destination, TSettingsCipherKey Key, bool Saving);
// False, writing nothing, for an empty name or a missing file.
bool SettingsCipherDecodeFile(const QString& FileName, QIODevice& Destination, TSettingsCipherKey Key);
