// kelm-demo-profile --home DIR --port P [--auto-trading ID=FILE] [--paging server]: writes a console
// profile under DIR
// ("KELM Manager/Config/profile.ini") holding one saved login, manager 99 with the demo password, for
// the demo peer on 127.0.0.1:P, marked for automatic connection. The console's own profile code
// writes it, with the saved-password key the console derives for that folder. --auto-trading turns
// copy trading on for the account ID, its positions read from FILE; --paging server has the console
// page its grids by the server. Used by scripts/run and the end-to-end tests.

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/UserProfile.h"
#include "platform/DiskIdentity.h"
#include "platform/NumericLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    KeepCNumericLocale();
    QString Home;
    int Port = 0;
    TAccountsAutoTradingSettings Copied;
    bool ServerPaging = false;
    bool Usage = false;
    for (int I = 1; I + 1 < argc; I += 2) {
        if (std::strcmp(argv[I], "--home") == 0) {
            Home = QString::fromLocal8Bit(argv[I + 1]);
        } else if (std::strcmp(argv[I], "--port") == 0) {
            Port = QString::fromLatin1(argv[I + 1]).toInt();
        } else if (std::strcmp(argv[I], "--auto-trading") == 0) {
            const QString Entry = QString::fromLocal8Bit(argv[I + 1]);
            bool Ok = false;
            const int ID = Entry.section(QLatin1Char('='), 0, 0).toInt(&Ok);
            const QString File = Entry.section(QLatin1Char('='), 1);
            Usage = Usage || !Ok || ID <= 0 || File.isEmpty();
            Copied.push_back({ID, File, 1});
        } else if (std::strcmp(argv[I], "--paging") == 0) {
            ServerPaging = std::strcmp(argv[I + 1], "server") == 0;
            Usage = Usage || !ServerPaging;
        } else {
            Usage = true;
        }
    }
    if (Usage || Home.isEmpty() || Port <= 0 || Port > 65535) {
        std::fprintf(stderr, "usage: %s --home DIR --port P [--auto-trading ID=FILE]... [--paging server]\n",
                     argv[0]);
        return 2;
    }
    const QString FileName = QDir(Home).filePath(QStringLiteral("KELM Manager/Config/profile.ini"));
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    TKelmRijndael Cypher;
    Cypher.SetKeySize(ks256);
    TSysfsDiskIdentitySource Source(QFileInfo(FileName).absolutePath());
    InitPasswordCipherKey(Cypher, &Source);

    TConnections Connections(&Cypher);
    TConnectingSettings& Settings = Connections.CurrentConnectingSettings;
    Settings.Server.ServerHost = QStringLiteral("127.0.0.1");
    Settings.Server.ServerPort = QString::number(Port);
    Settings.ManagerID = 99;
    Settings.Password = QStringLiteral("demo");
    Settings.IsAllowSavePassword = true;
    // As after a first login: the server's name files the address and the login under it.
    Connections.AfterReceivingServerName(QStringLiteral("KELM Demo"));

    TOptionsSection Profile;
    TUserProfileState State;
    State.Connections = &Connections;
    State.UseAutoTrading = !Copied.empty();
    State.AutoTradingAccounts = Copied;
    State.PaginationType = ServerPaging ? ptServer : ptLocal;
    State.UseLocalPagination = !ServerPaging;
    try {
        SaveProfile(Profile, FileName, State);
        // A new profile's paging section starts out local; the second save gives it the flag.
        if (ServerPaging)
            SaveProfile(Profile, FileName, State);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(FileName));
    return 0;
}
