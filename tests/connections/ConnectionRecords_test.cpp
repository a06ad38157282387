/*
 * Pins down the plain records behind a login: the server address text, the key of a saved login
 * and the settings of one connection attempt. An address is judged by CheckServerAddress, split
 * into host, port and ID, and joined again for display. A key text joins server name and manager
 * ID, and is parsed back with -1 standing for an unreadable ID. The last test covers when settings
 * are complete enough to connect and which message belongs to each error.
 */
#include "connections/ConnectionRecords.h"

#include "ClientLayer/Captions.h"

#include <gtest/gtest.h>

namespace {

struct TAddressCase {
    const char* Text;
    TConnectingSettingsError Expected;
};

class CheckServerAddressTest : public ::testing::TestWithParam<TAddressCase> {};

// The address is streamed into the failure message because the generated test names do not show
// it.
TEST_P(CheckServerAddressTest, Judges) {
    EXPECT_EQ(CheckServerAddress(QString::fromUtf8(GetParam().Text)), GetParam().Expected) << GetParam().Text;
}

// A missing, out of range or malformed port gives cseInvalidPort; a bad host or a bad part after #
// gives cseInvalidAddress. The number after # runs from 0 to 1000, so #1000 passes and #1001
// fails, as does a bare #. Host names need a dot and a last label that is not a number: localhost
// and trade.7 are refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, CheckServerAddressTest,
    ::testing::Values(
        TAddressCase{"10.0.0.1:8901", cseNone}, TAddressCase{"trade.example.com:443", cseNone},
        TAddressCase{"10.0.0.1:8901#0", cseNone}, TAddressCase{"10.0.0.1:8901#1000", cseNone},
        TAddressCase{"https://10.0.0.1:8901#5", cseNone},
        TAddressCase{"http://trade.example.com:8901#12", cseNone},
        TAddressCase{"10.0.0.01:8901", cseInvalidAddress}, TAddressCase{"10.0.0:8901", cseInvalidAddress},
        TAddressCase{"localhost:8901", cseInvalidAddress}, TAddressCase{"trade.7:8901", cseInvalidAddress},
        TAddressCase{"trade.123:8901", cseInvalidAddress}, TAddressCase{"10.0.0.1:8901#", cseInvalidAddress},
        TAddressCase{"10.0.0.1:8901#1001", cseInvalidAddress},
        TAddressCase{"10.0.0.1:8901#x", cseInvalidAddress}, TAddressCase{"", cseInvalidAddress},
        TAddressCase{"10.0.0.1", cseInvalidPort}, TAddressCase{"10.0.0.1:70000", cseInvalidPort},
        TAddressCase{"10.0.0.1:", cseInvalidPort}, TAddressCase{"10.0.0.1:1:2", cseInvalidPort}));

TEST(ServerAddress, SplitDropsTheSchemeAndJoinRestoresTheText) {
    QString Host, Port, ID;
    SplitServerAddress(QStringLiteral("https://10.0.0.1:8901#5"), Host, Port, ID);
    EXPECT_EQ(Host, "10.0.0.1");
    EXPECT_EQ(Port, "8901");
    EXPECT_EQ(ID, "5");
    // The scheme is not kept in any of the three parts, so the joined text is shorter than the one
    // that was split.
    EXPECT_EQ(JoinServerAddress(Host, Port, ID), "10.0.0.1:8901#5");
    EXPECT_EQ(JoinServerAddress(Host, Port, QString()), "10.0.0.1:8901");

    TSettingsConnection S;
    // A record without an address gives an empty text, not a lone colon.
    EXPECT_EQ(S.GetServerAddressText(), "");
    S.QBXHost = QStringLiteral("proxy");
    S.SetServerAddress(QStringLiteral("trade.example.com:8901#7"));
    EXPECT_EQ(S.GetServerAddressText(), "trade.example.com:8901#7");
    EXPECT_EQ(S.QBXHost, "proxy"); // untouched by the address
    // Unlike SetServerAddress, the reset also empties QBXHost and puts the ports and the SSL
    // switch back to their defaults.
    S.ResetSettingsConnection();
    EXPECT_TRUE(S.IsQBXSSL);
    EXPECT_EQ(S.QBXTCPServerPort, 25565);
    EXPECT_EQ(S.QBXRESTAPIWebServerPort, 2053);
    EXPECT_TRUE(S.QBXHost.isEmpty());
}

// The text must split into exactly two parts for the ID to count: "Main - Server - 7" keeps "Main"
// and gets -1, not 7. An empty name before the separator is accepted.
TEST(ConnectionKey, ParsesKeyTexts) {
    struct {
        const char* Text;
        const char* Name;
        int ID;
    } Cases[] = {
        {"Main Server - 1005", "Main Server", 1005},
        {"Main - Server - 7", "Main", -1},
        {"Main", "Main", -1},
        {"Main - ", "Main", -1},
        {" - 5", "", 5},
    };
    for (const auto& C : Cases) {
        TConnectionKey K;
        // The key is filled beforehand so that leftovers show: after parsing "Main" the ID must be
        // -1, not the earlier 7.
        K.Assign(7, QStringLiteral("old"));
        K.Assign(QString::fromUtf8(C.Text));
        EXPECT_EQ(K.ServerName, QString::fromUtf8(C.Name)) << C.Text;
        EXPECT_EQ(K.ManagerID, C.ID) << C.Text;
    }
    TConnectionKey K;
    K.Assign(1005, QStringLiteral("Main Server"));
    EXPECT_EQ(K.ToString(), "Main Server - 1005");
    EXPECT_TRUE(K.IsValid());
    K.Assign(QString(100000, QLatin1Char('x')) + QStringLiteral(" - 5"));
    EXPECT_LE(K.ServerName.size(), MaxConnectionKeyLength); // a huge key text stays bounded
}

TEST(ConnectingSettings, ValidityAndMessages) {
    TConnectingSettings S;
    S.ManagerID = 5;
    S.Password = QStringLiteral("pw");
    S.Server.ServerHost = QStringLiteral("10.0.0.1");
    EXPECT_FALSE(S.IsValidToConnect()); // host without a port
    S.Server.ServerPort = QStringLiteral("8901");
    EXPECT_TRUE(S.IsValidToConnect());
    // All fields are still filled in; a recorded error alone is enough to forbid connecting.
    S.Error = cseEmptyPassword;
    EXPECT_FALSE(S.IsValidToConnect());

    // The messages expected below are the default captions, so these are put back first.
    RestoreDefaultCaptions();
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseNone), "");
    // An empty password is an error without a text, so an empty message does not mean success.
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseEmptyPassword), "");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseInvalidAddress), "Invalid server");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseInvalidPort), "Server's port not specified");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseWrongPassword), "Invalid manager ID or password");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseIPForbidden), "Your IP address is blacklisted");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseNoResponseFromServer), "No response from the server");
    // Shares its text with cseInvalidAddress, so the message alone cannot tell the two apart.
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseIncorrectSocketInfo), "Invalid server");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseProxyRefusedCredentials),
              "The proxy did not accept the user name and password");
    EXPECT_EQ(TConnectingSettings::ErrorToMessage(cseAlreadyAuthorized), "Already authorized");
    EXPECT_EQ(ProxyRefusalMessage("10.1.1.1:3128", false),
              "The proxy 10.1.1.1:3128 asks for a user name and password");
}

} // namespace
