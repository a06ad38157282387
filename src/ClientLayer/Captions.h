#pragma once

#include <QString>

#include <array>
#include <cstddef>

// Program-wide caption variables: each holds its English default from program start and is
// overwritten by the translation pass (TranslateLang). Windows and messages read them each time a
// text is shown. The table itself is data: Captions.def.

#define KELM_CAPTION(Name, Text) extern QString Name;
#define KELM_FIXED_TEXT(Name, Text) extern const QString Name;
#include "ClientLayer/Captions.def"

// Display names of the option directions, indexed by the TOptionDirection ordinal
// (odHighExpress .. odInside); refilled from the cOPT* captions after every translation pass.
extern std::array<QString, 8> OptionDirectionCaptions;

// Current language code: empty at start, then "default" or a code such as "en", "ru", "ar".
extern QString CurrLang;

// Server address of the quote-history import window (profile section "SettingsServerIP").
extern QString ServerIP;

// One language key of the translation pass: the key as files spell it, the variable it sets and
// that variable's English default.
struct TCaptionKey {
    const char* Key;
    QString* Variable;
    const QString* EnglishDefault;
};

// Every key in the order of the translation pass (aliases included, the option direction names last).
const TCaptionKey* CaptionKeys();
std::size_t CaptionKeyCount();

// Puts every caption variable and OptionDirectionCaptions back to English.
void RestoreDefaultCaptions();
// Hands the platform's texts (platform/PlatformTexts.h) their captions; after every pass.
void HandCaptionsToPlatform();
