#pragma once

// The records of trade servers and of the manager logins to them.

#include <QDateTime>
#include <QString>

#include <cstdint>

// Why a connection attempt failed: the login dialog shows its error.
enum TConnectingSettingsError : std::uint8_t {
    cseNone,
    cseEmptyPassword,
    cseInvalidAddress,
    cseInvalidPort,
    cseQBXNotFound,
    cseInvalidManagerID,
    cseWrongPassword,
    cseOperationForbidden,
    cseIPForbidden,
    cseIncorrectSocketInfo,
    cseNoResponseFromServer,
    cseProxyRefusedCredentials, // the proxy asked for a user name and password, or refused them
    cseAlreadyAuthorized,       // the server holds a link of the manager already: its own words
};

// The login key text: the server name, " - " and the manager ID.
inline QString MakeConnectionKeyString(const QString& ServerName, int ManagerID) {
    return ServerName + QStringLiteral(" - ") + QString::number(ManagerID);
}

// host:port[#id], optionally after a scheme ("https://"), which is dropped.
void SplitServerAddress(const QString& Text, QString& Host, QString& Port, QString& ServerID);
QString JoinServerAddress(const QString& Host, const QString& Port, const QString& ServerID);

TConnectingSettingsError CheckServerAddress(const QString& Text);

// The notice of a proxy that asked for a user name and password (none were given) or refused
// them, naming the proxy ("host:port"; left out when empty).
QString ProxyRefusalMessage(const QString& Proxy, bool CredentialsGiven);

constexpr int DefaultQBXRESTAPIWebServerPort = 2053;
constexpr int DefaultQBXTCPServerPort = 25565;

struct TSettingsConnection {
    bool FIsInServersIni = false;
    QString ServerName;
    QString ServerHost;
    QString ServerPort;
    QString QBXServerID;
    std::int32_t QBXRESTAPIWebServerPort = DefaultQBXRESTAPIWebServerPort;
    std::int32_t QBXTCPServerPort = DefaultQBXTCPServerPort;
    bool IsQBXSSL = true;
    QString QBXHost;

    void InitSettingsConnection(bool IsInServersIni, const QString& Name, const QString& Host,
                                const QString& Port, const QString& ServerID, std::int32_t RESTPort,
                                std::int32_t TCPPort, bool SSL, const QString& ProxyHost);
    void ResetSettingsConnection() { *this = TSettingsConnection(); }
    void SetServerAddress(const QString& Text);
    QString GetServerAddressText() const;
    bool HasServerAddress() const { return !ServerHost.isEmpty() && !ServerPort.isEmpty(); }
};

struct TConnectionKey {
    std::int32_t ManagerID = -1;
    QString ServerName;

    void AssignDefaultValues() { *this = TConnectionKey(); }
    void Assign(std::int32_t AManagerID, const QString& AServerName) {
        ManagerID = AManagerID;
        ServerName = AServerName;
    }
    void Assign(const TConnectionKey& Key) { *this = Key; }
    // Parses a login key text; the name alone when the text holds no " - ".
    void Assign(const QString& ConnectionKeyString);
    QString ToString() const { return MakeConnectionKeyString(ServerName, ManagerID); }
    bool IsValid() const { return !ServerName.isEmpty() && ManagerID >= 0; }
};

struct TConnection {
    std::int32_t ManagerID = -1;
    QString Password; // enciphered, Base64; empty when not saved
    QString ServerName;
    QDateTime ConnectionDateTime;

    QString StringKey() const { return MakeConnectionKeyString(ServerName, ManagerID); }
    void ResetConnection() { *this = TConnection(); }
    TConnectionKey ConnectionToKey() const { return TConnectionKey{ManagerID, ServerName}; }
    bool IsValidConnection() const { return !ServerName.isEmpty() && ManagerID >= 0; }
};

struct TConnectingSettings {
    TSettingsConnection Server;
    std::int32_t ManagerID = -1;
    QString Password; // plain
    bool IsAllowSavePassword = true;
    TConnectingSettingsError Error = cseNone;

    void AssignDefaultValues() { *this = TConnectingSettings(); }
    bool IsValidToConnect() const {
        return Error == cseNone && ManagerID >= 0 && !Password.isEmpty() && Server.HasServerAddress();
    }
    static QString ErrorToMessage(TConnectingSettingsError AError);
    QString ErrorMessage() const { return ErrorToMessage(Error); }
};

// Longest login key text taken from a profile or typed; longer ones are cut.
constexpr int MaxConnectionKeyLength = 512;
