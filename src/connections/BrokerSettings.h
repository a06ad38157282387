#pragma once

// The branding file "settings.ini" (folder Config beside the program): terminal name, icon,
// company texts, menu pictures, a few switches and the public address lookup's two services.
// Read once at start, never written.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TIniReader;

// What the About window and the main window show of the brand.
struct TAboutInfo {
    QString TerminalName = QStringLiteral("KELM Manager");
    QString Icon;
    QString CompanyName = QStringLiteral("KELM Systems");
    QString CompanySite = QStringLiteral("https://www.kelm.example");
    QString CompanyEmail = QStringLiteral("support@kelm.example");
    // Filled by the About window's owner, not from the branding file.
    QString FirstLineBroker, SecondLineBroker, ThirdLineBroker;
    std::int32_t StopOut = 0;
    bool UseStopLevel = false;
    QString Copyrights1 = QStringLiteral("Copyright (c) KELM Systems");
    QString Copyrights2 = QStringLiteral("https://www.kelm.example");
    QString Copyrights3, Copyrights4;
};

struct TBrokerSettings {
    TAboutInfo About;
    // Normal, hot and disabled menu-button pictures.
    std::array<QString, 3> MenuPictures;
    bool IsQBXSSL = true;
    bool EnableMetric = true;
    QString MetricApiKey; // decimal digits or empty
    // The public address lookup's services (URLs answering a JSON object with an "ip" member);
    // none set: no lookup, the login sends "0.0.0.0" and the analytics "127.0.0.1".
    QString RealIPURL1, RealIPURL2;
};

constexpr int MaxBrandingTextLength = 256;

// The branding read at start, for those who need it later: the trade dialogs' stop-level rule,
// the analytics client, the About window, the default of stored servers. Set once at start,
// before other threads run.
const TBrokerSettings& BrokerSettings();
void SetBrokerSettings(const TBrokerSettings& Value);

TBrokerSettings LoadBrokerSettings(const TIniReader& Ini);
// A missing or broken file gives the defaults.
TBrokerSettings LoadBrokerSettings(const QString& FileName);

// Appends one picture to the image list numbered ListIndex (0 normal, 1 hot, 2 disabled).
using TMenuPictureAppender = std::function<bool(const QString& FileName, int ListIndex)>;
// Loads the three menu pictures in order; a missing file stops the pictures after it. True (the
// main window's IsMenuPicturesLoaded) exactly when no named file was missing.
bool LoadMenuPictures(const std::array<QString, 3>& FileNames, const TMenuPictureAppender& Append);
