/*
 * Builds the branding record from one ini section and keeps a single process-wide copy of it.
 * Loading starts from the defaults in the record's own field initialisers, overwrites them with
 * cleaned text and returns a value; the rest of the program sees nothing of it until
 * SetBrokerSettings stores it. Readers get a reference to the stored copy, so it has to be set
 * before they start. The picture loader works on the file names it is given and does not touch
 * that copy.
 */
#include "connections/BrokerSettings.h"

#include "connections/Connections.h"
#include "platform/IniReader.h"

#include <QFileInfo>

namespace {

const QString sBrokerSettings = QStringLiteral("BrokerSettings");

TBrokerSettings& Current() {
    // Built on first use, so a reader that comes before SetBrokerSettings gets the defaults.
    static TBrokerSettings Value;
    return Value;
}

QString ReadText(const TIniReader& Ini, const char* Key, const QString& Default) {
    QString V = Ini.ReadString(sBrokerSettings, QLatin1String(Key), Default).left(MaxBrandingTextLength);
    // No control characters reach captions or paths.
    for (QChar& C : V)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            C = QLatin1Char(' ');
    return V;
}

// Default stands in for a missing key, Fallback for text that is no boolean: EnableMetric is true
// when absent but false when unreadable.
bool ReadBoolean(const TIniReader& Ini, const char* Key, const char* Default, bool Fallback) {
    return BooleanFromVariant(ReadText(Ini, Key, QLatin1String(Default))).value_or(Fallback);
}

} // namespace

const TBrokerSettings& BrokerSettings() {
    return Current();
}

void SetBrokerSettings(const TBrokerSettings& Value) {
    Current() = Value;
}

TBrokerSettings LoadBrokerSettings(const TIniReader& Ini) {
    TBrokerSettings R;
    TAboutInfo& A = R.About;
    A.TerminalName = ReadText(Ini, "TerminalName", A.TerminalName);
    A.Icon = ReadText(Ini, "Icon", QString());
    A.CompanyName = ReadText(Ini, "CompanyName", A.CompanyName);
    A.CompanySite = ReadText(Ini, "CompanySite", A.CompanySite);
    A.CompanyEmail = ReadText(Ini, "CompanyEmail", A.CompanyEmail);
    A.UseStopLevel = ReadBoolean(Ini, "UseStopLevel", "False", false);
    A.Copyrights1 = ReadText(Ini, "Copyrights", A.Copyrights1);
    A.Copyrights2 = ReadText(Ini, "CopyrightsSite", A.Copyrights2);
    R.MenuPictures[0] = ReadText(Ini, "MenuButtonPicture", QString());
    R.MenuPictures[1] = ReadText(Ini, "MenuHotButtonPicture", QString());
    R.MenuPictures[2] = ReadText(Ini, "MenuDisableButtonPicture", QString());
    R.IsQBXSSL = ReadBoolean(Ini, "IsQBXSSL", "True", true);
    R.EnableMetric = ReadBoolean(Ini, "EnableMetric", "True", false);
    const QString Key = ReadText(Ini, "MetricApiKey", QString()).trimmed();
    // Up to 18 digits fit a signed 64-bit integer. One other character empties the whole key:
    // "12a4" gives an empty text, not "12".
    bool Digits = !Key.isEmpty() && Key.size() <= 18;
    for (QChar C : Key)
        Digits = Digits && C >= QLatin1Char('0') && C <= QLatin1Char('9');
    R.MetricApiKey = Digits ? Key : QString();
    R.RealIPURL1 = ReadText(Ini, "RealIPURL1", QString()).trimmed();
    R.RealIPURL2 = ReadText(Ini, "RealIPURL2", QString()).trimmed();
    if (A.TerminalName.trimmed().isEmpty())
        A.TerminalName = TAboutInfo().TerminalName;
    return R;
}

TBrokerSettings LoadBrokerSettings(const QString& FileName) {
    return LoadBrokerSettings(TIniReader(FileName));
}

// With the second file missing, the first is appended, the third is skipped and the result is
// false.
bool LoadMenuPictures(const std::array<QString, 3>& FileNames, const TMenuPictureAppender& Append) {
    bool Loaded = true;
    for (int I = 0; I < 3; ++I) {
        if (!QFileInfo(FileNames[std::size_t(I)]).isFile()) {
            Loaded = false;
            continue;
        }
        if (!Loaded)
            continue;
        // A picture that fails to load leaves the flag as it was.
        if (Append && Append(FileNames[std::size_t(I)], I))
            Loaded = true;
    }
    return Loaded;
}
