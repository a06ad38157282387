/*
 * Loads the caption translations of a language and writes them into the program's caption
 * variables, and also keeps the program and data folders from which file paths are built.
 * LoadLanguage reads up to two files for a code into line tables, then has every listed caption
 * looked up again: first in the Config table, then in the Languages table, with the English
 * default as the last resort. The language tables and the program folder share one state object,
 * while the data folder stands apart under its own mutex.
 */
#include "ClientLayer/TranslateLang.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/Captions.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <mutex>

namespace {

struct TLangState {
    QString Folder;
    // Tells a folder that was set, even to an empty text, from one never set.
    bool FolderSet = false;
    TLanguageFile Languages;
    // Searched before Languages, so an entry here overrides the one there.
    TLanguageFile Config;
    QHash<QString, const QString*> Defaults; // folded key -> English default
};

// Shared by threads: never destroyed (see platform/NeverDestroyed.h).
TLangState& State() {
    static TLangState& S = NeverDestroyed<TLangState>();
    return S;
}

// The index is built on the first call and kept. Its keys are case-folded, so lookups must fold
// theirs too; its values point at the English texts of the caption table, which must stay in
// place.
const QHash<QString, const QString*>& DefaultCaptions() {
    TLangState& S = State();
    if (S.Defaults.isEmpty()) {
        const TCaptionKey* Keys = CaptionKeys();
        for (std::size_t I = 0; I < CaptionKeyCount(); ++I)
            S.Defaults.insert(QString::fromLatin1(Keys[I].Key).toCaseFolded(), Keys[I].EnglishDefault);
    }
    return S.Defaults;
}

const char* const KnownCodes[] = {"en", "ru", "pt", "de", "es", "ka", "fr", "pl",
                                  "ar", "cn", "id", "fa", "ko", "tw", "se", "mn"};

QStringList ReadLanguageFile(const QString& Path) {
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        throw ELanguageFileError(
            ("Cannot open language file " + Path + ": " + F.errorString()).toStdString());
    if (F.size() > MaxLanguageFileSize)
        throw ELanguageFileError(("Language file too large: " + Path).toStdString());
    // The size is tested again on the bytes actually read, as the file may have grown since the
    // first test.
    const QByteArray Bytes = ReadAtMost(F, MaxLanguageFileSize);
    if (Bytes.size() > MaxLanguageFileSize)
        throw ELanguageFileError(("Language file too large: " + Path).toStdString());
    return LanguageFileLines(Bytes);
}

} // namespace

void TLanguageFile::Clear() {
    Lines.clear();
    FirstLineOfName.clear();
}

// Lines without "=" get no index entry but stay in Lines, because Translation depends on which
// line directly follows a name.
void TLanguageFile::Assign(QStringList NewLines) {
    Clear();
    Lines = std::move(NewLines);
    // QHash::insert replaces, so walk backwards to keep the first line of each name.
    for (int I = int(Lines.size()) - 1; I >= 0; --I) {
        const qsizetype Eq = Lines[I].indexOf(QLatin1Char('='));
        if (Eq >= 0)
            FirstLineOfName.insert(Lines[I].left(Eq).toCaseFolded(), I);
    }
}

// The translation stands on the line after the name, behind that line's first "=". With the lines
// "Open=Open" and "Text=Abrir", the key "open" gives "Abrir". No value means the name is absent;
// an empty text means the name is there but nothing usable follows it, and TranslateCaption treats
// the two differently.
std::optional<QString> TLanguageFile::Translation(const QString& Key) const {
    const auto It = FirstLineOfName.constFind(Key.toCaseFolded());
    if (It == FirstLineOfName.cend())
        return std::nullopt;
    const int Next = It.value() + 1;
    if (Next >= Lines.size())
        return QString();
    const QString& Line = Lines[Next];
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

void SetProgramFolder(const QString& Folder) {
    State().Folder = Folder;
    State().FolderSet = true;
}

QString ProgramFolder() {
    const TLangState& S = State();
    if (S.FolderSet)
        return S.Folder;
    // applicationDirPath needs an application object, so the current directory stands in before
    // one exists.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

namespace {
std::mutex& DataFolderLock() {
    static std::mutex& Lock = NeverDestroyed<std::mutex>();
    return Lock;
}
QString& DataFolderValue() {
    static QString& Value = NeverDestroyed<QString>();
    return Value;
}
} // namespace

void SetDataFolder(const QString& Folder) {
    std::lock_guard<std::mutex> Hold(DataFolderLock());
    DataFolderValue() = Folder;
}

// An empty data folder counts as not set and gives the program folder. The test and the copy
// happen under one lock, so another thread cannot change the value between them.
QString DataFolder() {
    {
        std::lock_guard<std::mutex> Hold(DataFolderLock());
        if (!DataFolderValue().isEmpty())
            return DataFolderValue();
    }
    return ProgramFolder();
}

QString JournalFolder() {
    return QDir(DataFolder()).filePath(QStringLiteral("Journal"));
}

bool IsKnownLanguageCode(const QString& LangCode) {
    for (const char* C : KnownCodes)
        if (LangCode == QLatin1String(C))
            return true;
    return false;
}

// The code becomes part of a path only after an exact, case-sensitive match with the known list;
// otherwise the path is empty. "de" with Config set gives Config/de.ulng under the program folder.
QString LanguageFilePath(const QString& LangCode, bool Config) {
    if (!IsKnownLanguageCode(LangCode))
        return QString();
    return QDir(ProgramFolder())
        .filePath((Config ? QStringLiteral("Config/") : QStringLiteral("Languages/")) + LangCode +
                  QStringLiteral(".ulng"));
}

// A byte order mark selects UTF-8, UTF-16LE or UTF-16BE and is skipped; bytes without one go
// through the ANSI conversion.
QStringList LanguageFileLines(const QByteArray& Bytes) {
    QString Text;
    const auto Starts = [&](std::initializer_list<unsigned char> Bom) {
        if (Bytes.size() < qsizetype(Bom.size()))
            return false;
        qsizetype I = 0;
        for (unsigned char B : Bom)
            if (static_cast<unsigned char>(Bytes[I++]) != B)
                return false;
        return true;
    };
    if (Starts({0xEF, 0xBB, 0xBF})) {
        Text = QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
    } else if (Starts({0xFF, 0xFE})) {
        QStringDecoder D(QStringDecoder::Utf16LE);
        Text = D(QByteArrayView(Bytes).sliced(2));
    } else if (Starts({0xFE, 0xFF})) {
        QStringDecoder D(QStringDecoder::Utf16BE);
        Text = D(QByteArrayView(Bytes).sliced(2));
    } else {
        Text = AnsiToUnicode(Bytes);
    }

    QStringList Lines;
    qsizetype Start = 0;
    const qsizetype N = Text.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = Text[I];
        if (C != QLatin1Char('\r') && C != QLatin1Char('\n'))
            continue;
        // Blank lines inside the text are kept, since dropping one would change which line follows
        // a name. "a\r\nb\n" gives "a" and "b": the pair counts as one break because the index
        // steps over its line feed.
        Lines.append(Text.mid(Start, I - Start));
        if (C == QLatin1Char('\r') && I + 1 < N && Text[I + 1] == QLatin1Char('\n'))
            ++I;
        Start = I + 1;
    }
    if (Start < N)
        Lines.append(Text.mid(Start)); // a final line break adds no empty line
    return Lines;
}

// A missing file simply leaves its table empty, but one that exists and cannot be read, or is too
// large, throws ELanguageFileError before the captions are redone, so they keep their earlier
// texts.
void LoadLanguage(const QString& LangCode) {
    TLangState& S = State();
    // A language without its own file shows English, not what the previous language left behind.
    S.Languages.Clear();
    S.Config.Clear();
    if (IsKnownLanguageCode(LangCode)) {
        const QString LangPath = LanguageFilePath(LangCode, false);
        const QString ConfigPath = LanguageFilePath(LangCode, true);
        if (QFileInfo::exists(LangPath))
            S.Languages.Assign(ReadLanguageFile(LangPath));
        if (QFileInfo::exists(ConfigPath))
            S.Config.Assign(ReadLanguageFile(ConfigPath));
    }
    // This also runs for an unknown code, with both tables empty, which returns the listed
    // captions to English.
    TranslateAllCaptions();
}

void TranslateCaption(const QString& Key, QString& Caption) {
    const TLangState& S = State();
    const QString Folded = Key.toCaseFolded();
    const auto It = DefaultCaptions().constFind(Folded);
    // Starting from the English default keeps a previous language's text from becoming the
    // fallback. A key without a default falls back to the text the caller passed in.
    if (It != DefaultCaptions().cend())
        Caption = *It.value();
    const QString Fallback = Caption;

    // Languages is asked only when Config lacks the name altogether. A name present in Config with
    // an empty text ends the search and shows the fallback, even if Languages has a translation.
    std::optional<QString> Text = S.Config.Translation(Key);
    if (!Text)
        Text = S.Languages.Translation(Key);
    if (!Text)
        return;
    // A single space counts as untranslated, like an empty text. The length limit cuts only texts
    // from the files, not the fallback.
    Caption = (Text->isEmpty() || *Text == QLatin1String(" ")) ? Fallback : Text->left(MaxCaptionLength);
}

void TranslateAllCaptions() {
    const TCaptionKey* Keys = CaptionKeys();
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I)
        TranslateCaption(QString::fromLatin1(Keys[I].Key), *Keys[I].Variable);
    // Filled after the loop so that it takes the newly translated texts; High and Low each appear
    // twice, so positions matter here, not distinct captions.
    OptionDirectionCaptions = {cOPTHigh, cOPTLow,    cOPTHigh,    cOPTLow,
                               cOPTTop,  cOPTBottom, cOPTOutside, cOPTInside};
    // Stays last, when the caption variables and the direction list are already up to date.
    HandCaptionsToPlatform();
}
