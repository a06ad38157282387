/*
 * Fits a ready-made menu to the language files found in a folder. A fixed table links each file
 * code to the object name of an action; matching codes go into the caller's list, and the action's
 * "Tag" property holds the index there, so the two must be kept together. The last two functions
 * do nothing here.
 */
#include "ClientLayer/ui/LanguageMenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

const std::array<TLanguageMenuEntry, 16>& LanguageMenuEntries() {
    static const std::array<TLanguageMenuEntry, 16> Entries = {{
        {"en", "EnglishLangMI", true},
        {"ru", "RussianLangMI", true},
        {"pt", "PortugueseLangMI", true},
        {"de", "GermanLangMI", true},
        {"es", "SpanishLangMI", true},
        {"ka", "GeorgianLangMI", false},
        {"fr", "FrenchLangMI", false},
        {"pl", "PolishLangMI", true},
        {"ar", "ArabicLangMI", false},
        {"cn", "ChinaLangMI", false},
        {"id", "IndonesianLangMI", false},
        {"fa", "PersianLangMI", false},
        {"ko", "KoreanLangMI", false},
        {"tw", "TraditionalChineseLangMI", false},
        {"se", "SwedishLangMI", false},
        {"mn", "MongolianLangMI", false},
    }};
    return Entries;
}

namespace {
QAction* Item(QMenu& Menu, const char* Name) {
    for (QAction* A : Menu.actions())
        if (A->objectName() == QLatin1String(Name))
            return A;
    return nullptr;
}
} // namespace

void BuildLanguageMenu(const QString& Folder, QMenu& LanguageMenu, QStringList& ListLanguages,
                       QString& LangCode) {
    QAction* English = Item(LanguageMenu, "EnglishLangMI");
    // Clears the tags and visibility an earlier call may have left, so the result depends on the
    // present files alone.
    for (QAction* A : LanguageMenu.actions()) {
        A->setProperty("Tag", -1);
        if (A != English)
            A->setVisible(false);
    }
    if (English)
        English->setVisible(true);
    const QStringList Files = QDir(Folder).entryList({QStringLiteral("*.ulng")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (Files.isEmpty()) {
        for (QAction* A : LanguageMenu.actions())
            if (A != English)
                A->setChecked(false);
        // LangCode is written in this branch only; when files exist, the caller's value stands.
        LangCode = QStringLiteral("en");
        ListLanguages.append(QStringLiteral("en"));
        if (English) {
            English->setProperty("Tag", int(ListLanguages.size() - 1));
            English->setChecked(true);
        }
        return;
    }
    for (const QString& File : Files) {
        // Only the text before the first dot counts: "pt.old.ulng" also gives "pt".
        const QString Code = File.section(QLatin1Char('.'), 0, 0);
        for (const TLanguageMenuEntry& E : LanguageMenuEntries()) {
            if (Code != QLatin1String(E.Code))
                continue;
            // The code is listed even when its action stays hidden or is absent. The index counts
            // from what the list already held: with two entries on entry, the first match gets Tag
            // 2.
            ListLanguages.append(Code);
            if (QAction* A = Item(LanguageMenu, E.ItemName)) {
                if (E.Shown)
                    A->setVisible(true);
                A->setProperty("Tag", int(ListLanguages.size() - 1));
            }
        }
    }
}

QString WindowsVersionText() {
    return QString();
}

void EnsureCyrillicCodePages() {}
