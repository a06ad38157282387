/*
 * Saves user profiles and reads them back, through SaveProfile and LoadProfile for the whole file
 * and through the calls for single sections of a TOptionsSection tree. The fixture supplies a
 * temporary folder, a keyed cipher, a connection store and a state; a typical test fills these,
 * saves, then loads into a second store and state, so that what it finds there came from the file.
 * The language and the server address travel outside the state, in CurrLang and ServerIP, which
 * tests set or load separately. Several tests damage the file or the tree between the two steps
 * and check the notice, the backup copy and the next save.
 */
#include "connections/UserProfile.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace {

// A profile folder of its own, a store with one valid last login, and the state around them.
class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the default locale so that text formatted or parsed through it does not depend on
        // the settings of the machine; TearDown puts the C locale in its place.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The store was given the address of this cipher when the fixture was built, so the key
        // has to be set before a test stores or reads a password.
        InitPasswordCipherKey(Cypher, nullptr);
        State.Connections = &Store;
        FileName = ProfileFileName(Home.path(), Home.filePath("program"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The settings come first, then the server name that completes the login: "Main" together with
    // login "5" gives the key "Main - 5" that the tests look up after reading.
    void WithLogin() {
        Store.CurrentConnectingSettings = Store.GetConnectingSettings("10.0.0.1:8901", "5", true, "pw");
        Store.AfterReceivingServerName("Main");
    }

    // The file a close writes after one login.
    QByteArray ProfileAfterOneLogin() {
        // The login stays in the fixture's store and the file stays on disk, so callers that want
        // another starting point must overwrite or remove the file.
        WithLogin();
        TOptionsSection Profile;
        SaveProfile(Profile, FileName, State);
        QFile Stored(FileName);
        // An unreadable file gives an empty array, which callers rule out with an assertion before
        // they use the bytes.
        return Stored.open(QIODevice::ReadOnly) ? Stored.readAll() : QByteArray();
    }

    QTemporaryDir Home;
    QString FileName;
    // Keep this order of members: the store takes the address of the cipher and the state is
    // pointed at the store, and members are destroyed in reverse, so each goes before what it
    // refers to.
    TKelmRijndael Cypher;
    TConnections Store{&Cypher};
    TUserProfileState State;
};

TEST_F(UserProfileTest, FreshProfileAfterOneLogin) {
    WithLogin();
    TOptionsSection Profile;
    CurrLang = "ru";
    // The quotes in the folder name check that text values survive the file format; the same text
    // is expected at the end of the test.
    State.SaveDialogFolder = QStringLiteral("/home/m/Reports \"2026\"");
    SaveProfile(Profile, FileName, State);
    EXPECT_TRUE(FileName.endsWith("KELM Manager/Config/profile.ini"));
    // Saved passwords: owner only.
    EXPECT_EQ(QFile::permissions(FileName) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

    const TOptionsSection* Common = Profile.FindOptionsSection("CommonSettings");
    ASSERT_NE(Common, nullptr);
    // The test set no common settings, so these values are the ones a first save fills in.
    EXPECT_EQ(Common->FindOption("setvolume")->Value().toInt(), 2);
    EXPECT_EQ(Common->FindOption("LevelStop")->Value().toInt(), 3);
    EXPECT_EQ(Common->FindOption("setvolumeval")->Value().toString(), "1.00");
    // A first save leaves this option out. Reading adds it with the value true, which is checked
    // further down.
    EXPECT_EQ(Common->FindOption("UseUpdate"), nullptr);
    EXPECT_EQ(Profile.Caption(), "UserProfile");

    // Read back into a new run.
    TKelmRijndael Cypher2;
    // A second cipher keyed by the same call must be able to decrypt what the first one encrypted,
    // as it has to in a later run of the program; the password check below depends on it.
    InitPasswordCipherKey(Cypher2, nullptr);
    TConnections Store2(&Cypher2);
    TUserProfileState State2;
    State2.Connections = &Store2;
    TOptionsSection Read;
    LoadSettingsLang(Read, FileName);
    EXPECT_EQ(CurrLang, "ru");
    ASSERT_TRUE(LoadProfile(Read, FileName, State2));
    EXPECT_EQ(Store2.LastConnectionKey.ToString(), "Main - 5");
    EXPECT_EQ(Store2.GetConnectingSettings(QStringLiteral("Main - 5")).Password, "pw");
    ASSERT_TRUE(State2.CommonSettings);
    EXPECT_EQ(State2.CommonSettings->FindOption("setvolume")->Value().toInt(), 2);
    EXPECT_TRUE(State2.CommonSettings->FindOption("UseUpdate")->Value().toBool()); // read default
    EXPECT_FALSE(State2.MetricClientID.isEmpty());
    // The folder the save dialogs open in.
    EXPECT_EQ(State2.SaveDialogFolder.toStdString(), "/home/m/Reports \"2026\"");
}

// Reading the profile ends by showing the server of the last login; without a valid last login
// there is none to show.
TEST_F(UserProfileTest, ReadingEndsWithTheServerOfTheLastLogin) {
    // Both passes read into the fixture's store, so the pass without a login goes first, while
    // that store has no last login yet.
    for (const bool LoggedIn : {false, true}) {
        SCOPED_TRACE(LoggedIn);
        TConnections Saved(&Cypher);
        if (LoggedIn) {
            Saved.CurrentConnectingSettings = Saved.GetConnectingSettings("10.0.0.1:8901", "5", true, "pw");
            Saved.AfterReceivingServerName("Main");
        }
        TUserProfileState Writing;
        Writing.Connections = &Saved;
        TOptionsSection Profile;
        SaveProfile(Profile, FileName, Writing);

        QStringList Shown;
        // Collecting the names in a list also catches a second call: one login must give exactly
        // one entry.
        State.ShowLastServer = [&](const QString& ServerName) { Shown << ServerName; };
        TOptionsSection Read;
        ASSERT_TRUE(LoadProfile(Read, FileName, State));
        EXPECT_EQ(Shown, LoggedIn ? QStringList{QStringLiteral("Main")} : QStringList());
    }
}

TEST_F(UserProfileTest, WithoutALastLoginCommonSettingsAreNeitherReadNorWritten) {
    TOptionsSection Profile;
    // The section is really there, so State.CommonSettings staying unset below is due to the
    // missing login and not to missing data.
    Profile.AddOptionsSection("CommonSettings")->AddOption("settools", 9);
    LoadCommonSettings(Profile, State);
    EXPECT_FALSE(State.CommonSettings);
    TOptionsSection Empty;
    SaveCommonSettings(Empty, State);
    EXPECT_EQ(Empty.FindOptionsSection("CommonSettings"), nullptr);

    WithLogin();
    LoadCommonSettings(Profile, State);
    ASSERT_TRUE(State.CommonSettings);
    EXPECT_EQ(State.CommonSettings->FindOption("settools")->Value().toInt(), 9);
    // An existing section that lacks setvolume is read as 0, unlike a first save, which writes 2.
    // The two defaults are separate and must not be merged.
    EXPECT_EQ(State.CommonSettings->FindOption("setvolume")->Value().toInt(), 0);
}

TEST_F(UserProfileTest, LanguageAndServerIP) {
    // SaveToFile is called directly in this test, so the folder has to be made beforehand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FileName).path()));
    // A null Lang stands for a SettingsLang section without its option. That case and the stored
    // word "default" both have to end as "en".
    struct {
        const char* Lang;
        const char* Expected;
    } Cases[] = {{"default", "en"}, {"ru", "ru"}, {nullptr, "en"}};
    for (const auto& C : Cases) {
        TOptionsSection Profile;
        if (C.Lang)
            SaveSettingsLang(Profile, C.Lang);
        else
            Profile.AddOptionsSection("SettingsLang"); // section without its option
        SaveSettingsServerIP(Profile, "10.1.1.1:443");
        Profile.SaveToFile(FileName + ".lang");
        TOptionsSection Read;
        LoadSettingsLang(Read, FileName + ".lang");
        LoadSettingsServerIP(Read, FileName + ".lang");
        EXPECT_EQ(CurrLang, C.Expected);
        EXPECT_EQ(ServerIP, "10.1.1.1:443");
    }
    TOptionsSection Read;
    LoadSettingsLang(Read, FileName + ".missing");
    LoadSettingsServerIP(Read, FileName + ".missing");
    EXPECT_EQ(CurrLang, "en");
    EXPECT_TRUE(ServerIP.isEmpty());
}

TEST_F(UserProfileTest, AutoTradingEntries) {
    TOptionsSection Profile;
    TOptionsSection* Auto = Profile.AddOptionsSection("AutoTradingSettings");
    Auto->AddOption("UseAutoTrading", true);
    TOptionsSection* Paths = Auto->AddOptionsSection("AccountsPathsToFileWithPositions");
    TOptionsSection* A = Paths->AddOptionsSection("Account1");
    A->AddOption("ID", 1);
    A->AddOption("PathToFile", "/a.csv");
    A->AddOption("Coefficient", 3.0);
    TOptionsSection* B = Paths->AddOptionsSection("Account2");
    B->AddOption("ID", 2); // no path: skipped
    TOptionsSection* C = Paths->AddOptionsSection("Account3");
    C->AddOption("ID", 3);
    C->AddOption("PathToFile", "/c.csv"); // no coefficient: 1
    LoadAutoTradingSettings(Profile, State);
    EXPECT_TRUE(State.UseAutoTrading);
    // Of three entries the one without a path is dropped and the rest close up, so index 1 is the
    // account with ID 3.
    ASSERT_EQ(State.AutoTradingAccounts.size(), 2);
    EXPECT_EQ(State.AutoTradingAccounts[0].Coefficient, 3);
    EXPECT_EQ(State.AutoTradingAccounts[1].AccountID, 3);
    EXPECT_EQ(State.AutoTradingAccounts[1].Coefficient, 1);

    TOptionsSection Saved;
    // The entry whose coefficient was filled in on reading is saved and read again along with the
    // other one.
    SaveAutoTradingSettings(Saved, State);
    TUserProfileState Again;
    LoadAutoTradingSettings(Saved, Again);
    ASSERT_EQ(Again.AutoTradingAccounts.size(), 2);
    EXPECT_EQ(Again.AutoTradingAccounts[1].PathToFile, "/c.csv");
}

TEST_F(UserProfileTest, PagingAndLastOrderParameters) {
    State.UseLocalPagination = false;
    State.PaginationType = ptServer;
    TOptionsSection Profile;
    SavePaginationTypeSettings(Profile, State); // a new section says local paging
    // The type is already written as the state has it, but UseLocalPagination comes back true
    // although the state says false, because the section was only just created.
    TUserProfileState Read;
    LoadPaginationTypeSettings(Profile, Read);
    EXPECT_TRUE(Read.UseLocalPagination);
    EXPECT_EQ(Read.PaginationType, ptServer);
    // The section now exists, so this second save writes the false from the state.
    SavePaginationTypeSettings(Profile, State);
    LoadPaginationTypeSettings(Profile, Read);
    EXPECT_FALSE(Read.UseLocalPagination);

    SaveLastParamsNewOrder(Profile, "2.5", "GBPUSD", true);
    QString Volume, Symbol;
    LoadLastParamsNewOrder(Profile, Volume, Symbol, true);
    EXPECT_EQ(Volume, "2.5");
    EXPECT_EQ(Symbol, "GBPUSD");
    // The last argument selects one of two separate sets of parameters. Nothing was saved for
    // false, so Volume, still "2.5" from the call before, has to be cleared.
    LoadLastParamsNewOrder(Profile, Volume, Symbol, false);
    EXPECT_TRUE(Volume.isEmpty());
}

TEST_F(UserProfileTest, MissingOrBrokenProfileKeepsDefaultsAndWhatWasRead) {
    TOptionsSection Profile;
    EXPECT_FALSE(LoadProfile(Profile, FileName, State));
    EXPECT_FALSE(Store.LastConnectionKey.IsValid());

    WithLogin();
    State.UseAutoTrading = true;
    SaveProfile(Profile, FileName, State);
    QFile F(FileName);
    ASSERT_TRUE(F.open(QIODevice::Append));
    // Added behind a complete profile, so everything before the broken line should still reach the
    // store and the state.
    F.write("object broken\r\n"); // a malformed tail
    F.close();

    TConnections Store2(&Cypher);
    TUserProfileState State2;
    State2.Connections = &Store2;
    TOptionsSection Read;
    // The result is not checked: the point is that the login and the auto trading flag arrive in
    // spite of the damage.
    LoadProfile(Read, FileName, State2);
    EXPECT_EQ(Store2.LastConnectionKey.ToString(), "Main - 5");
    EXPECT_TRUE(State2.UseAutoTrading);
}

// What a start makes of a spoiled profile: the login kept or not, the manager told once, and
// whether the next close may write over the file.
TEST_F(UserProfileTest, SpoiledProfilesAreReadAsFarAsTheyGoAndTheManagerIsTold) {
    const QByteArray Good = ProfileAfterOneLogin();
    ASSERT_FALSE(Good.isEmpty());

    // After the function that spoils the bytes come four flags: file enlarged past the limit,
    // login still readable, notice shown, backup made. The first case overwrites bytes 40 to 103
    // and still keeps the login; the second cuts the text where ServersSettings begins and loses
    // it. An empty file has nothing to save, so it brings neither notice nor backup.
    struct TCase {
        const char* What;
        std::function<QByteArray(QByteArray)> Spoil;
        bool Oversized;
        bool LoginKept;
        bool Told;
        bool BackedUp;
    } const Cases[] = {
        {"64 damaged bytes near the start",
         [](QByteArray B) { return B.replace(40, 64, QByteArray(64, '\x93')); }, false, true, true, true},
        {"cut before the saved logins", [](QByteArray B) { return B.left(B.indexOf("ServersSettings")); },
         false, false, true, true},
        {"empty", [](QByteArray) { return QByteArray(); }, false, false, false, false},
        {"above the size limit", [](QByteArray B) { return B; }, true, false, true, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Clears the whole folder, since a backup left by one case would make the check for the
        // backup pass or fail wrongly in the next.
        QDir(QFileInfo(FileName).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(FileName).absolutePath());
        QFile F(FileName);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        const QByteArray Spoiled = C.Spoil(Good);
        F.write(Spoiled);
        F.close();
        if (C.Oversized) {
            // One byte over the limit, the smallest size that must be refused. The contents stay
            // good at the start, so size alone decides.
            ASSERT_TRUE(QFile::resize(FileName, MaxOptionsFileSize + 1));
        }

        QStringList Told;
        // The handler refers to Told, which lives for one pass of the loop, so it is removed at
        // the end of the pass.
        SetProfileNoticeHandler([&](const QString& Text) { Told << Text; });
        TConnections Store2(&Cypher);
        TUserProfileState State2;
        State2.Connections = &Store2;
        TOptionsSection Read;
        LoadSettingsLang(Read, FileName); // the program's early read tells nothing
        TOptionsSection Profile;
        LoadProfile(Profile, FileName, State2);
        EXPECT_EQ(Store2.LastConnectionKey.IsValid(), C.LoginKept);
        if (C.LoginKept) {
            EXPECT_EQ(Store2.LastConnectionKey.ToString(), "Main - 5");
        }
        // Covers both reads above: the early language read has to stay silent and LoadProfile may
        // tell at most once.
        ASSERT_EQ(Told.size(), C.Told ? 1 : 0) << Told.join("\n").toStdString();
        const QString Backup = FileName + ".bak";
        EXPECT_EQ(QFile::exists(Backup), C.BackedUp);
        if (C.BackedUp) {
            EXPECT_TRUE(Told[0].contains(QDir::toNativeSeparators(Backup))) << Told[0].toStdString();
            // Logins lost with the part left out are named.
            EXPECT_EQ(Told[0].contains(QStringLiteral("not found in what was read: the saved logins")), !C.LoginKept)
                << Told[0].toStdString();
            QFile B(Backup);
            ASSERT_TRUE(B.open(QIODevice::ReadOnly));
            // The backup holds the damaged file byte for byte, not the part that could be read, so
            // nothing is lost when the next save replaces the profile.
            EXPECT_EQ(B.readAll(), Spoiled);
        }

        // The close: a file that was not read at all stays as it is, and the manager hears why.
        Told.clear();
        if (C.Oversized) {
            // Saving must throw instead of replacing a profile that was never read; the size check
            // after it shows that the file on disk was left alone.
            EXPECT_THROW(SaveProfile(Profile, FileName, State2), EFCreateError);
            EXPECT_EQ(QFileInfo(FileName).size(), MaxOptionsFileSize + 1);
            EXPECT_EQ(Told.size(), 1);
        } else {
            SaveProfile(Profile, FileName, State2);
            EXPECT_TRUE(Told.isEmpty());
            TOptionsSection Again;
            // After the save the damage is gone: the file loads completely, which LoadFromFile
            // reports by returning true.
            EXPECT_TRUE(Again.LoadFromFile(FileName));
        }
        SetProfileNoticeHandler(nullptr);
    }
}

// A profile that holds, under a caption the console writes, a node of the other kind (damaged or
// edited by hand): the start reads what it can, the close replaces the damaged node and saves
// everything the manager set.
TEST_F(UserProfileTest, ANodeOfTheWrongKindIsReplacedAndTheProfileStillSaved) {
    const QByteArray Good = ProfileAfterOneLogin();
    ASSERT_FALSE(Good.isEmpty());

    // Caption paths: the last one stands as an option where a section belongs, or the reverse.
    const QStringList Damaged = {
        "SettingsLang",
        "SettingsServerIP",
        "MetricSettings",
        "CommonSettings",
        "CommonSettings/setvolume",
        "AutoTradingSettings",
        "AutoTradingSettings/UseAutoTrading",
        "AutoTradingSettings/AccountsPathsToFileWithPositions",
        "PaginationTypeSettings",
        "PaginationTypeSettings/PaginationType",
        "SaveDialogs",
        "ClientsConnected",
        "LastConnectedServer",
    };
    for (const QString& Path : Damaged) {
        SCOPED_TRACE(Path.toStdString());
        const QStringList Steps = Path.split('/');
        // Finds the section that holds the last step of a path, or null if a step on the way is
        // missing. For "CommonSettings/setvolume" it goes down once to CommonSettings; for
        // "SettingsLang" the loop does not run and the root itself is returned.
        const auto Parent = [&](TOptionsSection& Root) {
            TOptionsSection* P = &Root;
            for (qsizetype I = 0; P && I + 1 < Steps.size(); ++I)
                P = P->FindOptionsSection(Steps[I]);
            return P;
        };
        TOptionsSection Tree;
        // Each pass starts again from the good text, so only one node is damaged at a time.
        ASSERT_TRUE(OptionsFromText(Good, Tree));
        TOptionsSection* Owner = Parent(Tree);
        ASSERT_NE(Owner, nullptr);
        const bool WasSection = Owner->FindOptionsSection(Steps.last()) != nullptr;
        // A caption that the program no longer writes would leave nothing to damage, so the path
        // has to exist in the good profile.
        ASSERT_TRUE(WasSection || Owner->FindOption(Steps.last()));
        delete (WasSection ? static_cast<TSimpleOption*>(Owner->FindOptionsSection(Steps.last()))
                           : Owner->FindOption(Steps.last()));
        // The old node is already gone, so the new one takes over its caption in the other kind: a
        // section becomes a text option, an option becomes a section with one option inside.
        if (WasSection)
            Owner->AddOption(Steps.last(), "damaged");
        else
            Owner->AddOptionsSection(Steps.last())->AddOption("CurrLang", "damaged");
        Tree.SaveToFile(FileName);

        // A start on it, then what the manager sets in the run.
        TConnections Store2(&Cypher);
        TUserProfileState State2;
        State2.Connections = &Store2;
        TOptionsSection Profile;
        LoadSettingsLang(Profile, FileName);
        LoadProfile(Profile, FileName, State2);
        // Logs in again because the damage may have cost the saved login, as when
        // LastConnectedServer is the damaged node.
        Store2.CurrentConnectingSettings = Store2.GetConnectingSettings("10.0.0.1:8901", "5", true, "pw");
        Store2.AfterReceivingServerName("Main");
        CurrLang = "ru";
        ServerIP = "10.0.0.1:8901";
        State2.PaginationType = ptServer;
        State2.UseAutoTrading = true;
        State2.AutoTradingAccounts = {{7, "/positions.csv", 2}};
        State2.SaveDialogFolder = "/home/m/Reports";
        // Common settings are read only when there is a valid last login. If the damage left
        // LoadProfile without one, they are still unset here and can be read now that the login is
        // complete.
        if (!State2.CommonSettings)
            LoadCommonSettings(Profile, State2);
        ASSERT_TRUE(State2.CommonSettings);
        // Removes what was read under this caption so that 4 is the only value; if no such option
        // was found, deleting null does nothing.
        delete State2.CommonSettings->FindOption("setvolume");
        State2.CommonSettings->AddOption("setvolume", 4);
        ASSERT_NO_THROW(SaveProfile(Profile, FileName, State2));

        // The next start finds all of it, and the node in its own kind.
        TConnections Store3(&Cypher);
        TUserProfileState State3;
        State3.Connections = &Store3;
        TOptionsSection Read;
        // Put back to "en" so that the "ru" expected below can come only from the file.
        CurrLang = "en";
        LoadSettingsLang(Read, FileName);
        LoadSettingsServerIP(Read, FileName);
        ASSERT_TRUE(LoadProfile(Read, FileName, State3));
        TOptionsSection* Now = Parent(Read);
        ASSERT_NE(Now, nullptr);
        // Together with the next check this allows only the original kind under the caption: the
        // damaged node must be replaced, not left beside a new one.
        EXPECT_EQ(Now->FindOptionsSection(Steps.last()) != nullptr, WasSection);
        EXPECT_EQ(Now->FindOption(Steps.last()) != nullptr, !WasSection);
        EXPECT_EQ(CurrLang, "ru");
        EXPECT_EQ(ServerIP, "10.0.0.1:8901");
        EXPECT_EQ(Store3.LastConnectionKey.ToString(), "Main - 5");
        EXPECT_EQ(Store3.GetConnectingSettings(QStringLiteral("Main - 5")).Password, "pw");
        EXPECT_EQ(State3.PaginationType, ptServer);
        EXPECT_TRUE(State3.UseAutoTrading);
        ASSERT_EQ(State3.AutoTradingAccounts.size(), 1u);
        EXPECT_EQ(State3.AutoTradingAccounts[0].AccountID, 7);
        EXPECT_EQ(State3.AutoTradingAccounts[0].Coefficient, 2);
        EXPECT_EQ(State3.SaveDialogFolder, "/home/m/Reports");
        ASSERT_TRUE(State3.CommonSettings);
        EXPECT_EQ(State3.CommonSettings->FindOption("setvolume")->Value().toInt(), 4);
    }
}

// Two entries for one account would copy its positions twice: the first is kept.
TEST_F(UserProfileTest, AnAccountRepeatedInTheCopyTradingEntriesIsReadOnce) {
    TOptionsSection Profile;
    TOptionsSection* Paths =
        Profile.AddOptionsSection("AutoTradingSettings")->AddOptionsSection("AccountsPathsToFileWithPositions");
    for (const char* Caption : {"Account4", "Copy", "Account5"}) {
        TOptionsSection* Entry = Paths->AddOptionsSection(Caption);
        // Account4 and Copy both get ID 4 and Account5 gets 5. Captions and paths all differ, so
        // only the ID can mark the second entry as a repeat.
        Entry->AddOption("ID", QByteArray(Caption) == "Account5" ? 5 : 4);
        Entry->AddOption("PathToFile", QStringLiteral("/%1.csv").arg(Caption));
    }
    LoadAutoTradingSettings(Profile, State);
    ASSERT_EQ(State.AutoTradingAccounts.size(), 2u);
    EXPECT_EQ(State.AutoTradingAccounts[0].PathToFile, "/Account4.csv");
    // The entry after the repeated one is still read and moves up to index 1.
    EXPECT_EQ(State.AutoTradingAccounts[1].AccountID, 5);
    TOptionsSection Saved;
    ASSERT_NO_THROW(SaveAutoTradingSettings(Saved, State));
}

TEST_F(UserProfileTest, AnEmptyProfileGivesWayToTheOneBesideTheProgram) {
    const QString Beside = Home.filePath("program/Config/profile.ini");
    QDir().mkpath(QFileInfo(Beside).absolutePath());
    TOptionsSection Shipped;
    SaveSettingsLang(Shipped, "de");
    Shipped.SaveToFile(Beside);
    const QString User = Home.filePath("KELM Manager/Config/profile.ini");
    QDir().mkpath(QFileInfo(User).absolutePath());
    // The file exists but holds no bytes, as after an interrupted write, so a test for existence
    // alone would choose it.
    QFile Empty(User);
    ASSERT_TRUE(Empty.open(QIODevice::WriteOnly));
    Empty.close();
    // Asked again here because the answer depends on what is on disk: in SetUp, with neither file
    // present, the same call gave the path in the user's folder.
    EXPECT_EQ(ProfileFileName(Home.path(), Home.filePath("program")), Beside);
}

// The program stopped after the temporary file is written and before it replaces the profile:
// the first save leaves no profile at all, a later one the previous profile.
TEST_F(UserProfileTest, AStopWhileSavingNeverLeavesAnEmptyOrPartProfile) {
    WithLogin();
    // The hook runs once the new contents are written to the temporary file and before that file
    // takes the profile's place, so throwing from it imitates a stop at that point.
    SetOptionsBeforeCommitHook([](const QString&) { throw std::runtime_error("stopped"); });
    {
        TOptionsSection Profile;
        EXPECT_THROW(SaveProfile(Profile, FileName, State), std::runtime_error);
    }
    // Removed at once, or the regular save further down would be stopped as well.
    SetOptionsBeforeCommitHook(nullptr);
    EXPECT_FALSE(QFile::exists(FileName));
    // Neither a profile nor a left-over temporary file may be listed in the folder.
    EXPECT_EQ(QDir(QFileInfo(FileName).absolutePath()).entryList(QDir::Files), QStringList());

    {
        TOptionsSection Profile;
        SaveProfile(Profile, FileName, State);
    }
    QFile F(FileName);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Saved = F.readAll();
    F.close();
    // Changes what would be saved, so a stopped save that reached the profile after all would show
    // up as different bytes.
    CurrLang = "de";
    SetOptionsBeforeCommitHook([](const QString&) { throw std::runtime_error("stopped"); });
    {
        TOptionsSection Profile;
        EXPECT_THROW(SaveProfile(Profile, FileName, State), std::runtime_error);
    }
    SetOptionsBeforeCommitHook(nullptr);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Saved);
    // The stopped save must not loosen the access rights of the profile that stays in place, since
    // it holds saved passwords.
    EXPECT_EQ(QFile::permissions(FileName) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
}

} // namespace
