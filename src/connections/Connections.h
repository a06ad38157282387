#pragma once

// The known trade servers and the saved logins, kept in the user profile.

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "connections/BrokerSettings.h"
#include "connections/ConnectionRecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>

#include <optional>

class TOptionsSection;
class TKelmRijndael;

enum TSortDirection : std::uint8_t { sdDESC, sdASC };
enum TSortField : std::uint8_t { sfServerName, sfConnectionDate };

class TListSettingsConnection {
public:
    // Adds or replaces under the record's ServerName.
    void Update(const TSettingsConnection& SettingConnection);
    bool Contains(const QString& Name) const { return FSettingsConnections.contains(Name); }
    // The stored name equal to Name, exactly or else ignoring letter case; empty when none.
    QString FindServerName(const QString& Name) const;
    TSettingsConnection GetSettings(const QString& Name) const { return FSettingsConnections.value(Name); }
    QString FindServerNameByAddress(const QString& AddressText) const;
    QList<TSettingsConnection> ToArray() const { return FSettingsConnections.values(); }
    bool IsEmpty() const { return FSettingsConnections.isEmpty(); }
    void LoadServers(const TOptionsSection* Section, bool DefaultIsQBXSSL);
    void SaveServers(TOptionsSection& Profile, const QStringList& UsedServerNames) const;
    void RenameServer(const QString& OldName, const QString& NewName);
    void Remove(const QString& Name) { FSettingsConnections.remove(Name); }

private:
    QMap<QString, TSettingsConnection> FSettingsConnections;
};

using TConnectionEntry = QPair<QString, TConnection>;

class TConnections {
public:
    // PasswordCypher enciphers the saved passwords; it must outlive this store.
    explicit TConnections(TKelmRijndael* PasswordCypher = nullptr) : FPasswordCypher(PasswordCypher) {}

    // Each malformed entry is logged and skipped; the others are kept.
    void Load(const TOptionsSection& Profile);
    void Save(TOptionsSection& Profile);
    bool IsEmpty() const { return FDictionaryConnections.isEmpty(); }

    TConnectingSettings GetConnectingSettings(const QString& ServerText, const QString& ManagerText,
                                              bool IsSavePassword, const QString& PasswordText) const;
    TConnectingSettings GetConnectingSettings(const QString& ConnectionKeyString) const;
    TConnection GetConnectionByKeyString(const QString& ConnectionKeyString) const;
    TSettingsConnection GetSettingsServer(const QString& ServerName) const;
    void Delete(std::int32_t ManagerID, const QString& ServerName);
    void AfterReceivingServerName(const QString& ServerName);
    // Sign-out: the login is recorded as after a login and the attempt forgets its password, so
    // nothing reconnects and the next start does not log in by itself; a password the manager
    // chose to save stays saved.
    void AfterSignOut(const QString& ServerName);
    void RenameServer(const QString& OldName, const QString& NewName);

    TSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TSortDirection Value);
    TSortField SortField() const { return FSortField; }
    void SetSortField(TSortField Value);
    TSortDirection LastSortDirectionByName = sdDESC;
    TSortDirection LastSortDirectionByDate = sdDESC;

    // The saved logins in the order the login dialog lists them.
    const QList<TConnectionEntry>& ArrayConnections() const { return FArrayConnections; }

    TListSettingsConnection ListSettingsConnection;
    TConnectingSettings CurrentConnectingSettings;
    TConnectionKey LastConnectionKey;
    bool IsAllowAutoConnection = false;
    // The branding file's IsQBXSSL: the default of a stored server without its own.
    bool DefaultIsQBXSSL = BrokerSettings().IsQBXSSL;

private:
    void LoadConnections(const TOptionsSection& Profile);
    void LoadLastConnection(const TOptionsSection& Profile);
    void LoadSortSettings(const TOptionsSection& Profile);
    void SaveConnections(TOptionsSection& Profile);
    void SaveLastConnection(TOptionsSection& Profile) const;
    void SaveSortSettings(TOptionsSection& Profile) const;
    void RebuildConnectionsArray();

    TKelmRijndael* FPasswordCypher;
    QHash<QString, TConnection> FDictionaryConnections;
    QList<TConnectionEntry> FArrayConnections;
    TSortDirection FSortDirection = sdDESC;
    TSortField FSortField = sfConnectionDate;
};

// Date and time of a saved login as the profile holds it: the user's short date format and
// hh:mm:ss.
QString ConnectionDateTimeToText(const QDateTime& Value);
QDateTime ConnectionDateTimeFromText(const QString& Text);

// ReplaceSection, SetOrAddOption: ClientLayer/EnvirenmentSettings_V2.h.
// BooleanFromVariant: ClientLayer/CommonFunctions.h.
