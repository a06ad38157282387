#pragma once

// The language menu of the main window and two start-up routines of the desktop the console
// does not need on this platform.

#include <QString>
#include <QStringList>

#include <array>

class QMenu;

// A language the menu can offer: its file code, the menu item's name and whether a file makes the
// item visible.
struct TLanguageMenuEntry {
    const char* Code;
    const char* ItemName;
    bool Shown;
};
const std::array<TLanguageMenuEntry, 16>& LanguageMenuEntries();

// Offers the languages whose "<code>.ulng" files lie in Folder (codes compared case-sensitively).
// Each found code is appended to ListLanguages and its index becomes the item's "Tag" property
// (-1 for none). With no file only English is offered, ticked, and LangCode becomes "en".
void BuildLanguageMenu(const QString& Folder, QMenu& LanguageMenu, QStringList& ListLanguages,
                       QString& LangCode);

// The running Windows version; empty elsewhere.
QString WindowsVersionText();
// The legacy code-page check: the console never rewrites the system's code pages nor restarts the
// computer, so there is nothing to check.
void EnsureCyrillicCodePages();
