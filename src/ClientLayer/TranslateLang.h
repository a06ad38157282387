#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Language files and the translation pass over the caption variables (Captions.h).
// A language file "<code>.ulng" lies in "Config" (whose entries win) or in "Languages" beside the
// program. Main thread only.

class ELanguageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One loaded language file: its lines and, per name (the text before a line's first "=", letter
// case ignored), the first line that carries it.
class TLanguageFile {
public:
    void Clear();
    void Assign(QStringList NewLines);
    // The text after the first "=" of the line after the key line (empty when that line has no "="
    // or the key line is the last line); no value when the file has no key line for Key.
    std::optional<QString> Translation(const QString& Key) const;

private:
    QStringList Lines;
    QHash<QString, int> FirstLineOfName;
};

// The folder beside which Config/ and Languages/ lie; the executable's folder unless set (tests).
void SetProgramFolder(const QString& Folder);
QString ProgramFolder();
// The folder of the console's own data, beside the profile: a program's folder may be read-only
// and is shared by every user. The program's folder until set (at start-up). Any thread.
void SetDataFolder(const QString& Folder);
QString DataFolder();
// DataFolder()/Journal: where downloaded journals are written and opened from.
QString JournalFolder();

// The codes a language file may carry; anything else never becomes part of a path.
bool IsKnownLanguageCode(const QString& LangCode);

// "<program folder>/Config/<code>.ulng" or ".../Languages/<code>.ulng"; empty for an unknown code.
QString LanguageFilePath(const QString& LangCode, bool Config);

// Reads both files of the code (a missing one counts as empty) and runs TranslateAllCaptions.
// Throws ELanguageFileError when a file exists but cannot be read or is too large.
void LoadLanguage(const QString& LangCode);

// Sets Caption to the English default of Key, then to the translation of the loaded files, if any.
void TranslateCaption(const QString& Key, QString& Caption);

// Translates every caption key in table order, then refills OptionDirectionCaptions.
void TranslateAllCaptions();

// The lines of a language file: BOM selects UTF-8, UTF-16LE or UTF-16BE, otherwise the legacy code
// page; lines end with CR LF, LF or CR.
QStringList LanguageFileLines(const QByteArray& Bytes);

// Largest language file read, in bytes.
constexpr qint64 MaxLanguageFileSize = 16 * 1024 * 1024;
// The longest caption taken from a language file: a longer one is cut, so that no caption can
// stretch a window past the screen.
constexpr int MaxCaptionLength = 1024;
