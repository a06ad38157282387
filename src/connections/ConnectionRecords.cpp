/*
 * Converts server addresses and login keys between their text form and separate fields, and turns
 * connection errors into text for the user. Splitting is lenient and reports nothing: parts it
 * cannot place stay empty, and CheckServerAddress builds on that to decide whether the text is
 * acceptable. Code that takes typed text should therefore check it before storing it with
 * SetServerAddress, which does no checking.
 */
#include "connections/ConnectionRecords.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"

void SplitServerAddress(const QString& Text, QString& Host, QString& Port, QString& ServerID) {
    Host.clear();
    Port.clear();
    ServerID.clear();
    QString Rest = Text;
    const qsizetype Scheme = Rest.indexOf(QStringLiteral("://"));
    if (Scheme >= 0)
        Rest = Rest.mid(Scheme + 3);
    const QStringList Parts = Rest.split(QLatin1Char(':'));
    Host = Parts.value(0);
    // With no colon, or more than one, just the host is filled: "h:1:2" gives "h" and an empty
    // port.
    if (Parts.size() != 2)
        return;
    const QStringList PortParts = Parts[1].split(QLatin1Char('#'));
    Port = PortParts.value(0);
    if (PortParts.size() == 2)
        ServerID = PortParts[1];
}

QString JoinServerAddress(const QString& Host, const QString& Port, const QString& ServerID) {
    QString R = Host + QLatin1Char(':') + Port;
    if (!ServerID.isEmpty())
        R += QLatin1Char('#') + ServerID;
    return R;
}

TConnectingSettingsError CheckServerAddress(const QString& Text) {
    QString Host, Port, ServerID;
    SplitServerAddress(Text, Host, Port, ServerID);
    // The split leaves the ID empty both for "h:1#" and for "h:1#2#3", so the "#" in the text is
    // what tells these from an address without an ID.
    if (ServerID.isEmpty() && Text.contains(QLatin1Char('#')))
        return cseInvalidAddress;
    if (!IsValidServerNumber(ServerID))
        return cseInvalidAddress;
    if (!IsValidIPAddress(Host) && !IsValidHostName(Host))
        return cseInvalidAddress;
    // Checked last, so a text with both a bad host and a bad port is reported as a bad address.
    if (!IsValidPort(Port))
        return cseInvalidPort;
    return cseNone;
}

void TSettingsConnection::InitSettingsConnection(bool IsInServersIni, const QString& Name,
                                                 const QString& Host, const QString& Port,
                                                 const QString& ServerID, std::int32_t RESTPort,
                                                 std::int32_t TCPPort, bool SSL, const QString& ProxyHost) {
    FIsInServersIni = IsInServersIni;
    ServerName = Name;
    ServerHost = Host;
    ServerPort = Port;
    QBXServerID = ServerID;
    QBXRESTAPIWebServerPort = RESTPort;
    QBXTCPServerPort = TCPPort;
    IsQBXSSL = SSL;
    QBXHost = ProxyHost;
}

void TSettingsConnection::SetServerAddress(const QString& Text) {
    SplitServerAddress(Text, ServerHost, ServerPort, QBXServerID);
}

QString TSettingsConnection::GetServerAddressText() const {
    // Without this an empty record would give ":" and no longer look empty to callers.
    if (ServerHost.isEmpty())
        return {};
    return JoinServerAddress(ServerHost, ServerPort, QBXServerID);
}

// "Demo - 15" gives the server "Demo" and manager 15. If the part after the separator is not a
// number, the name is kept and the ID stays -1, which makes the key invalid.
void TConnectionKey::Assign(const QString& ConnectionKeyString) {
    AssignDefaultValues();
    const QString Text = ConnectionKeyString.left(MaxConnectionKeyLength);
    ServerName = Text;
    const qsizetype At = Text.indexOf(QStringLiteral(" - "));
    if (At < 0)
        return;
    ServerName = Text.left(At);
    bool Ok = false;
    const int ID = Text.mid(At + 3).toInt(&Ok);
    ManagerID = Ok ? ID : -1;
}

QString ProxyRefusalMessage(const QString& Proxy, bool CredentialsGiven) {
    QString Text = CredentialsGiven ? cCSProxyRefusedCredentials : cCSProxyAsksForCredentials;
    // Without its address the proxy is named by its kind alone.
    return Text.replace(QStringLiteral("%s"), Proxy.isEmpty() ? QString() : QLatin1Char(' ') + Proxy);
}

// No error and an empty password give an empty text, so a caller has to handle the missing
// password itself. The proxy's address is not known here, so its message goes without one.
QString TConnectingSettings::ErrorToMessage(TConnectingSettingsError AError) {
    switch (AError) {
    case cseInvalidAddress:
    case cseQBXNotFound:
    case cseIncorrectSocketInfo:
        return cMAFInvalidServer;
    case cseInvalidPort:
        return cMAFServerPortNotSpecified;
    case cseInvalidManagerID:
    case cseWrongPassword:
    case cseOperationForbidden:
        return cMAFInvalidAccountData;
    case cseIPForbidden:
        return cSMTIPForbidden;
    case cseNoResponseFromServer:
        return cMAFNoResponseFromServer;
    case cseProxyRefusedCredentials:
        return ProxyRefusalMessage(QString(), true);
    case cseAlreadyAuthorized:
        return ResultCodeText(rrAlreadyAuthorized);
    case cseNone:
    case cseEmptyPassword:
        break;
    }
    return {};
}
