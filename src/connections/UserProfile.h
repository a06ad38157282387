#pragma once

// The user profile: one options tree kept in "profile.ini", read at start and written at close.
// Saved servers and logins are TConnections'; the grid layouts are the window layer's (hooks).

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TOptionsSection;
class TConnections;

enum TUpdateMode : std::uint8_t { umAuto, umManual, umPrompt };

// The main window's part of the profile.
struct TUserProfileState {
    TUserProfileState();
    ~TUserProfileState();

    TConnections* Connections = nullptr;
    // The main window's own common settings; null until read or first saved.
    std::unique_ptr<TOptionsSection> CommonSettings;
    TUpdateMode UpdateMode = umAuto;
    QString MetricClientID;
    bool UseAutoTrading = false;
    TAccountsAutoTradingSettings AutoTradingAccounts;
    bool UseLocalPagination = true;
    TPaginationType PaginationType = ptLocal;
    // The folder the file dialogs open in: the one a file was last written to or read from.
    QString SaveDialogFolder;
    // The main window's grid layouts and filter choices, read from and written to the profile root.
    std::function<void(const TOptionsSection&Root)> LoadGridLayouts, LoadFilters;
    std::function<void(TOptionsSection&Root)> SaveGridLayouts, SaveFilters;
    // Shows the server of the last login (the status bar), the last step of reading the profile.
    std::function<void(const QString& ServerName)> ShowLastServer;
    // A profile file that could not be read at start (absolute path): it is never written over.
    QString UnreadProfile;
};

// Tells the manager what became of the profile: a file read only in part or not at all, a save
// that failed. Set by the program; without one the text goes to the log.
using TProfileNoticeHandler = std::function<void(const QString& Text)>;
void SetProfileNoticeHandler(TProfileNoticeHandler Handler);

// "<home>/KELM Manager/Config/profile.ini", or "Config/profile.ini" beside the program when the
// former does not exist or is empty.
QString ProfileFileName(const QString& HomeFolder, const QString& ProgramFolder);

void LoadSettingsLang(TOptionsSection& Profile, const QString& FileName);
void LoadSettingsServerIP(const TOptionsSection& Profile, const QString& FileName);
void LoadMetricSettings(const TOptionsSection& Profile, TUserProfileState& State);
void LoadCommonSettings(const TOptionsSection& Profile, TUserProfileState& State);
void LoadAutoTradingSettings(const TOptionsSection& Profile, TUserProfileState& State);
void LoadPaginationTypeSettings(const TOptionsSection& Profile, TUserProfileState& State);
void LoadSaveDialogFolder(const TOptionsSection& Profile, TUserProfileState& State);
void SaveSaveDialogFolder(TOptionsSection& Profile, const TUserProfileState& State);
void LoadLastParamsNewOrder(const TOptionsSection& Profile, QString& Volume, QString& Symbol,
                            bool IsTradeInMoney);
// Reads the file into Profile, then every section; a failing section ends the reading there.
// Parts of the file it cannot read are skipped: the file is then copied to its backup and the
// manager told where it lies. A file read not at all is left as it is (State.UnreadProfile) and
// the manager told. False when the file is missing, empty or unreadable.
bool LoadProfile(TOptionsSection& Profile, const QString& FileName, TUserProfileState& State);

void SaveSettingsLang(TOptionsSection& Profile, const QString& Language);
void SaveSettingsServerIP(TOptionsSection& Profile, const QString& AServerIP);
void SaveMetricSettings(TOptionsSection& Profile, const TUserProfileState& State);
void SaveCommonSettings(TOptionsSection& Profile, const TUserProfileState& State);
void SaveAutoTradingSettings(TOptionsSection& Profile, const TUserProfileState& State);
void SavePaginationTypeSettings(TOptionsSection& Profile, const TUserProfileState& State);
void SaveLastParamsNewOrder(TOptionsSection& Profile, const QString& Volume, const QString& Symbol,
                            bool IsTradeInMoney);
// Writes every section and then the file (through a temporary file, mode 0600: it holds the
// saved passwords); the folder is created when missing. Throws EFCreateError on failure, after
// telling the manager; State.UnreadProfile is not written.
void SaveProfile(TOptionsSection& Profile, const QString& FileName, TUserProfileState& State);
