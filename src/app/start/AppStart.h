#pragma once

// What the program entry does before the main window runs: reading its arguments and applying the
// branding file to the main window and to the settings other parts read.

#include "connections/BrokerSettings.h"

#include <QString>
#include <QStringList>

class TMainForm;

struct TStartArguments {
    // Exactly one argument that is no switch: an installer's language id, stored and nothing more.
    bool LanguageOnly = false;
    QString LanguageId;
    // "--server HOST:PORT" or "--server=HOST:PORT": the login window opens with that server.
    QString Server;
};

// Arguments without the program name.
TStartArguments ParseStartArguments(const QStringList& Arguments);

// The window caption (and so the taskbar text) from TerminalName, the window and application
// icon, the quote proxy's HTTPS switch, the public address lookup's services (RealIPConfig), the
// menu-button pictures, and the whole record for the stop-level rule of the trade dialogs and the
// analytics switch and counter (BrokerSettings()).
// Relative paths of the icon and the pictures are taken from ProgramFolder.
void ApplyBranding(TMainForm& Main, const TBrokerSettings& Settings, const QString& ProgramFolder);
