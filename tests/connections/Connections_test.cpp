/*
 * Exercises the store of saved servers and logins through the same steps as a real login. Typed
 * text becomes CurrentConnectingSettings, and once the server reports its name,
 * AfterReceivingServerName files the login under that name. Later tests rename servers, sort the
 * list and send the store through the profile tree and its text form. Passwords are enciphered
 * with a cipher that the fixture owns and that reloaded stores share, since another key would not
 * read them back. The last tests load damaged or incomplete profiles and check what is kept.
 */
#include "connections/Connections.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "connections/PasswordKey.h"

#include <gtest/gtest.h>

namespace {

// Lists the keys in the store's current order, which lets the sort tests compare whole lists.
QStringList Keys(const TConnections& C) {
    QStringList R;
    for (const TConnectionEntry& E : C.ArrayConnections())
        R << E.first;
    return R;
}

// A store with one cipher on the fallback key, and a helper that logs in as the main window does.
class ConnectionsTest : public ::testing::Test {
protected:
    // The key is set before any test body runs, as saving and reading passwords both depend on it.
    void SetUp() override { InitPasswordCipherKey(Cypher, nullptr); }

    // CurrentConnectingSettings must be set before the name is reported, because that call takes
    // no other details of the login. ReportedName, not the typed text, becomes the server part of
    // the key. A failed ASSERT leaves this helper only, and the calling test goes on without the
    // login.
    void Login(const QString& ServerText, int ID, const QString& ReportedName, const QString& Password = "pw",
               bool Save = true) {
        Store.CurrentConnectingSettings =
            Store.GetConnectingSettings(ServerText, QString::number(ID), Save, Password);
        ASSERT_EQ(Store.CurrentConnectingSettings.Error, cseNone) << ServerText.toStdString();
        Store.AfterReceivingServerName(ReportedName);
    }

    // Declared before Store, which is given its address: members are built in this order and
    // destroyed in reverse, so the cipher outlives the store.
    TKelmRijndael Cypher;
    TConnections Store{&Cypher};
};

TEST_F(ConnectionsTest, LoginAddsServerAndLoginAndMakesItTheLast) {
    EXPECT_TRUE(Store.IsEmpty());
    Login("10.0.0.1:8901", 5, "Main");
    EXPECT_EQ(Keys(Store), QStringList{"Main - 5"});
    EXPECT_EQ(Store.LastConnectionKey.ToString(), "Main - 5");
    EXPECT_TRUE(Store.IsAllowAutoConnection);
    EXPECT_EQ(Store.GetSettingsServer("Main").GetServerAddressText(), "10.0.0.1:8901");

    // This overload gets a saved key and no password, so both address and password have to come
    // from the store.
    const TConnectingSettings Again = Store.GetConnectingSettings(QStringLiteral("Main - 5"));
    EXPECT_TRUE(Again.IsValidToConnect());
    EXPECT_EQ(Again.Password, "pw");
    EXPECT_EQ(Again.Server.ServerHost, "10.0.0.1");

    // Logging in again without saving the password replaces the saved one by nothing.
    Login("Main", 5, "Main", "pw", false);
    // The login keeps its entry and loses just the password, so its key alone is no longer enough
    // to connect.
    EXPECT_EQ(Keys(Store), QStringList{"Main - 5"});
    EXPECT_TRUE(Store.GetConnectionByKeyString("Main - 5").Password.isEmpty());
    EXPECT_EQ(Store.GetConnectingSettings(QStringLiteral("Main - 5")).Error, cseEmptyPassword);

    Store.Delete(5, "Main");
    EXPECT_TRUE(Store.IsEmpty());
    EXPECT_TRUE(Keys(Store).isEmpty());
}

// The auto-login reads the saved password: one longer than the dialog takes is never sent.
TEST_F(ConnectionsTest, AnOverlongSavedPasswordIsNotUsedForTheAutoLogin) {
    // The typed password is accepted, as Login asserts cseNone; the limit takes effect when the
    // saved one is read back.
    Login("10.0.0.1:8901", 5, "Main", QString(800 * 1024, QLatin1Char('x')));
    const TConnectingSettings Auto = Store.GetConnectingSettings(QStringLiteral("Main - 5"));
    EXPECT_TRUE(Auto.Password.isEmpty());
    EXPECT_EQ(Auto.Error, cseEmptyPassword);
}

TEST_F(ConnectionsTest, TypedInput) {
    // Stored in capitals and with a # part, so that the " Main\t" row tests trimming, case and the
    // SSL choice at once.
    Login("10.0.0.1:8901#3", 5, "MAIN");
    struct {
        const char* Server;
        const char* Manager;
        const char* Password;
        TConnectingSettingsError Error;
        const char* Host;
        bool SSL;
    } Cases[] = {
        {"10.0.0.2:8901", "9996", "x", cseNone, "10.0.0.2", false},
        {"10.0.0.2:8901", "9997", "x", cseInvalidManagerID, "", true},
        {"10.0.0.2:8901", "-3", "x", cseInvalidManagerID, "", true},
        {"10.0.0.2:8901", "abc", "x", cseInvalidManagerID, "", true},
        {" Main\t", "1", "x", cseNone, "10.0.0.1", true}, // a known name in other case
        {"10.0.0.2:8901#4", "1", "x", cseNone, "10.0.0.2", true},
        {"http://10.0.0.2:8901#4", "1", "x", cseNone, "10.0.0.2", false},
        {"localhost:1", "1", "x", cseInvalidAddress, "", true},
        {"10.0.0.2:8901", "1", "", cseEmptyPassword, "10.0.0.2", false},
    };
    for (const auto& C : Cases) {
        const TConnectingSettings S = Store.GetConnectingSettings(
            QString::fromUtf8(C.Server), QString::fromUtf8(C.Manager), true, QString::fromUtf8(C.Password));
        EXPECT_EQ(S.Error, C.Error) << C.Server << " " << C.Manager;
        EXPECT_EQ(S.Server.ServerHost, QString::fromUtf8(C.Host)) << C.Server;
        EXPECT_EQ(S.Server.IsQBXSSL, C.SSL) << C.Server;
        // The call asks for the password to be saved, but with an empty one the flag must come
        // back cleared.
        if (C.Error == cseEmptyPassword) {
            EXPECT_FALSE(S.IsAllowSavePassword);
        }
    }
}

TEST_F(ConnectionsTest, ServerRenameMovesItsLogins) {
    Login("10.0.0.1:8901", 5, "Alpha");
    Login("10.0.0.1:8901", 6, "Alpha");
    Login("10.0.0.2:8901", 5, "Other");
    // Connects as manager 5 under the old name while the server answers with a new one. Login 6
    // was not used, yet has to move along.
    Store.CurrentConnectingSettings = Store.GetConnectingSettings("Alpha", "5", true, "pw");
    Store.AfterReceivingServerName("Beta");
    // A fixed sort order makes the comparison independent of the order of the logins above.
    Store.SetSortField(sfServerName);
    Store.SetSortDirection(sdASC);
    EXPECT_EQ(Keys(Store), (QStringList{"Beta - 5", "Beta - 6", "Other - 5"}));
    EXPECT_FALSE(Store.ListSettingsConnection.Contains("Alpha"));
    EXPECT_EQ(Store.GetSettingsServer("Beta").GetServerAddressText(), "10.0.0.1:8901");

    // A rename onto a name already stored merges instead of losing logins.
    Store.RenameServer("Other", "Beta");
    // "Other - 5" collides with "Beta - 5", so three logins become two.
    EXPECT_EQ(Keys(Store), (QStringList{"Beta - 5", "Beta - 6"}));
}

// IDs compare as numbers, so 2 comes before 10, and names compare without case, so "a" comes
// before "B" although its character code is higher. Descending order reverses both.
TEST_F(ConnectionsTest, SortOrders) {
    Login("10.0.0.1:8901", 10, "a");
    Login("10.0.0.2:8901", 1, "B");
    Login("10.0.0.1:8901", 2, "a");
    Store.SetSortField(sfServerName);
    Store.SetSortDirection(sdASC);
    EXPECT_EQ(Keys(Store), (QStringList{"a - 2", "a - 10", "B - 1"}));
    Store.SetSortDirection(sdDESC);
    EXPECT_EQ(Keys(Store), (QStringList{"B - 1", "a - 10", "a - 2"}));
}

TEST_F(ConnectionsTest, RoundTripThroughTheProfileText) {
    Login("10.0.0.1:8901#3", 5, "Main");
    Login("10.0.0.2:8901", 5, "Second");
    Store.SetSortField(sfServerName);
    Store.LastSortDirectionByName = sdASC;
    // The latest login was to Second, and a login also switches auto connection on. Both are
    // changed so that the loaded values must come from the profile.
    Store.LastConnectionKey.Assign(5, "Main");
    Store.IsAllowAutoConnection = false;

    TOptionsSection Profile;
    Profile.AddOption("Unknown", 1); // sections nobody knows survive
    Store.Save(Profile);
    const TOptionsSection* Clients = Profile.FindOptionsSection("ClientsConnected");
    ASSERT_NE(Clients, nullptr);
    QStringList Captions;
    for (int I = 0; I < Clients->ChildCount(); ++I)
        Captions << Clients->Child(I)->Caption();
    Captions.sort();
    // Both logins have ID 5, but section captions must differ, so one becomes "50". A caption is
    // therefore no reliable ID when the ManagerID option is present.
    EXPECT_EQ(Captions, (QStringList{"5", "50"}));

    TOptionsSection Read;
    // Going through the text form also catches values that lose their type on the way.
    ASSERT_TRUE(OptionsFromText(OptionsToText(Profile), Read));
    // Uses the same cipher, without which the password check below could not succeed.
    TConnections Loaded(&Cypher);
    Loaded.Load(Read);
    EXPECT_EQ(Keys(Loaded).size(), 2);
    EXPECT_EQ(Loaded.SortField(), sfServerName);
    EXPECT_EQ(Loaded.LastSortDirectionByName, sdASC);
    EXPECT_EQ(Loaded.LastConnectionKey.ToString(), "Main - 5");
    EXPECT_FALSE(Loaded.IsAllowAutoConnection);
    EXPECT_EQ(Loaded.GetSettingsServer("Main").GetServerAddressText(), "10.0.0.1:8901#3");
    EXPECT_EQ(Loaded.GetConnectingSettings(QStringLiteral("Second - 5")).Password, "pw");
    EXPECT_EQ(Loaded.GetConnectionByKeyString("Main - 5").ConnectionDateTime.date(), QDate::currentDate());
    EXPECT_NE(Read.FindOption("Unknown"), nullptr);
}

TEST_F(ConnectionsTest, BrokenEntriesAreSkippedAndTheRestKept) {
    TOptionsSection Profile;
    TOptionsSection* Servers = Profile.AddOptionsSection("ServersSettings");
    TOptionsSection* Main = Servers->AddOptionsSection("Main");
    Main->AddOptionsSection("Addresses")->AddOption("", "10.0.0.1:8901");
    Main->AddOptionsSection("IsQBXSSL")->AddOption("", "garbage");
    Servers->AddOptionsSection("NoAddress");
    TOptionsSection* Clients = Profile.AddOptionsSection("ClientsConnected");
    // Leaves out whatever is not given: an invalid ID, a null server name, or the password when
    // WithPassword is false. That keeps an empty password, which is accepted, apart from a missing
    // option, which is not.
    auto Add = [&](const QString& Caption, const QVariant& ID, const QString& Server, bool WithPassword,
                   const QString& Password, const QString& When) {
        TOptionsSection* E = Clients->AddOptionsSection(Caption);
        if (ID.isValid())
            E->AddOption("ManagerID", ID);
        if (!Server.isNull())
            E->AddOption("Server", Server);
        if (WithPassword)
            E->AddOption("Password", Password);
        E->AddOption("ConnectionDateTime", When);
    };
    const QString Old = ConnectionDateTimeToText(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    const QString Newer = ConnectionDateTimeToText(QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)));
    Add("1", 1, "Main", true, "", Old);
    Add("2", QVariant(), "Main", true, "", Newer);      // ID from the caption
    Add("3", 3, QString(), true, "", Newer);            // no server: skipped
    Add("4", 4, "Main", false, "", Newer);              // no password option: skipped
    Add("5", 5, "Unknown", true, "", Newer);            // unknown server: skipped
    Add("x", "y", "Main", true, "", Newer);             // no ID at all: skipped
    Add("7", 7, "MAIN", true, "!!not base64!!", "bad"); // undecipherable, unreadable date
    Store.Load(Profile);
    // Entries 1, 2 and 7 remain.
    EXPECT_EQ(Keys(Store).size(), 3);
    // The unreadable switch falls back to true and does not cost the server its entry.
    EXPECT_TRUE(Store.GetSettingsServer("Main").IsQBXSSL);
    EXPECT_FALSE(Store.ListSettingsConnection.Contains("NoAddress"));
    // An unreadable date counts as today, which makes entry 7 newer than entries 1 (2020) and 2
    // (2021). With no last login stored, the key below lands on it, in the server's stored
    // spelling.
    EXPECT_EQ(Store.GetConnectionByKeyString("Main - 7").ConnectionDateTime.date(), QDate::currentDate());
    EXPECT_EQ(Store.LastConnectionKey.ToString(), "Main - 7");
    EXPECT_TRUE(Store.IsAllowAutoConnection == false); // no LastConnectedClient option
    const TConnectingSettings S = Store.GetConnectingSettings(QStringLiteral("Main - 7"));
    EXPECT_EQ(S.Error, cseEmptyPassword); // treated as not saved
}

// The stored client and server must together name a saved login; "main" finds "Main". If they do
// not, the key stays unset, which prints as an empty name and -1, and auto connection is off. When
// the login is found, a missing AllowAutoConnection means yes.
TEST_F(ConnectionsTest, LastLoginOptions) {
    Login("10.0.0.1:8901", 5, "Main");
    struct {
        QVariant Client;
        QVariant Server;
        QVariant Auto;
        const char* Key;
        bool AutoConnect;
    } Cases[] = {
        {"5", "main", QVariant(), "Main - 5", true},
        {"5", "Main", "False", "Main - 5", false},
        {"6", "Main", QVariant(), " - -1", false}, // no such saved login
        {"x", "Main", QVariant(), " - -1", false},
    };
    for (const auto& C : Cases) {
        TOptionsSection Profile;
        Store.Save(Profile);
        // Save has written these options already, so they are removed first to leave the row's
        // values as the only ones.
        delete Profile.FindOption("LastConnectedClient");
        delete Profile.FindOption("LastConnectedServer");
        delete Profile.FindOption("AllowAutoConnection");
        Profile.AddOption("LastConnectedClient", C.Client);
        Profile.AddOption("LastConnectedServer", C.Server);
        if (C.Auto.isValid())
            Profile.AddOption("AllowAutoConnection", C.Auto);
        TConnections Loaded(&Cypher);
        Loaded.Load(Profile);
        EXPECT_EQ(Loaded.LastConnectionKey.ToString(), QString::fromUtf8(C.Key))
            << C.Client.toString().toStdString();
        EXPECT_EQ(Loaded.IsAllowAutoConnection, C.AutoConnect) << C.Client.toString().toStdString();
    }
}

} // namespace
