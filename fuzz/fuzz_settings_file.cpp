// Reads arbitrary bytes as the user profile, the way the program does at start: the file through
// the options text reader, then every section of the profile (saved servers and logins, common,
// filter, metric, automatic-trading and paging settings, the language and the last order). The
// settings are then written back into the tree, and the tree as text reads again cleanly and,
// floating values aside, writes identically.
#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "OptionsFloat.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/ProfileFilters.h"
#include "connections/UserProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    static QTemporaryDir Dir;
    static TKelmRijndael* Cypher = [] {
        auto* C = new TKelmRijndael;
        InitPasswordCipherKey(*C, nullptr);
        return C;
    }();
    const QString Name = Dir.filePath(QStringLiteral("profile.ini"));
    {
        QFile F(Name);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            F.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size))
            std::abort();
    }

    TConnections Connections(Cypher);
    TProfileFilters Filters;
    TUserProfileState State;
    State.Connections = &Connections;
    State.LoadFilters = [&](const TOptionsSection& Root) { LoadFilters(Root, Filters); };
    State.SaveFilters = [&](TOptionsSection& Root) { SaveFilters(Root, Filters); };

    TOptionsSection Profile;
    LoadSettingsLang(Profile, Name);
    LoadSettingsServerIP(Profile, Name);
    TOptionsSection Read;
    LoadProfile(Read, Name, State);
    QString Volume, Symbol;
    LoadLastParamsNewOrder(Read, Volume, Symbol, false);
    if (!Connections.LastConnectionKey.ToString().isEmpty())
        (void)Connections.GetConnectingSettings(Connections.LastConnectionKey.ToString());

    // What SaveProfile puts into the tree before it writes the file.
    SaveSettingsLang(Read, CurrLang);
    SaveSettingsServerIP(Read, ServerIP);
    State.SaveFilters(Read);
    SaveMetricSettings(Read, State);
    SaveCommonSettings(Read, State);
    SaveAutoTradingSettings(Read, State);
    SavePaginationTypeSettings(Read, State);
    SaveLastParamsNewOrder(Read, Volume, Symbol, false);
    Connections.Save(Read);

    const QByteArray Text = OptionsToText(Read);
    TOptionsSection Back;
    if (!OptionsFromText(Text, Back))
        std::abort();
    if (!HasFloat(Read) && OptionsToText(Back) != Text)
        std::abort();
    return 0;
}
