// The administrator's server grids: the main settings rows for either manager, their values written
// and read back, the texts Apply refuses, the monitor, journal, plug-in and server list rows, and
// the checks of typed addresses.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/ServerGridFill.h"
#include "platform/grid/StringGrid.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace ServerGridFill;
using Unit_QueryTypes::TServerMainSettingsInfo;

namespace {

// gtest builds a new fixture, and so a new Grid, for each test, so nothing drawn in one reaches
// the next. The default locale is global to the process instead, so the constructor sets US
// English, which the expected texts are written in, and the destructor puts the former one back.
class ServerGridFillTest : public TGridsApplication, public ::testing::Test {
protected:
    ServerGridFillTest() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Grid.resize(600, 400);
    }
    ~ServerGridFillTest() override { QLocale::setDefault(Saved); }

    int RowOf(const QString& Caption) const {
        for (int R = 1; R < Grid.RowCount(); ++R)
            if (Grid.Cells(0, R) == Caption)
                return R;
        return -1;
    }
    // Starts the grid over with a single head row. The captions matter, not only their number: the
    // plug-in test relies on cells being filled by caption and not by position.
    void Head(const QStringList& Captions) {
        Grid.Clear();
        Grid.SetRowCount(1);
        Grid.SetAllColCount(int(Captions.size()));
        for (int C = 0; C < Captions.size(); ++C)
            Grid.SetCells(C, 0, Captions[C]);
    }

    // The record the Apply cases start from. Its values have to stay in step with the checks:
    // QuotesSaveDay 7 is what an empty day cell must leave behind, and the day fractions 0.75 and
    // 0.5 stand behind the PM texts.
    static TServerMainSettingsInfo Sample() {
        TServerMainSettingsInfo I;
        I.ServerName = QStringLiteral("Demo server");
        I.ServerPort = 8443;
        I.CloseMarketQuoteDelay = 15;
        I.CheckBorder = 2.5;
        I.TimeFromCenter = true;
        I.PeriodOfCleaningDemoAccount = 2;
        I.TypeOfCoverage = Unit_QueryTypes::tocFIXAPICoverage;
        I.QuotesSave = true;
        I.QuotesSaveDay = 7;
        I.QuotesSaveTime = 0.75; // 18:00:00
        I.DBBackupTime = 0.5;
        I.BackupService = 1;
        I.EMailParam.PeriodOfSendReport = Unit_QueryTypes::posMonthly;
        I.EMailParam.AuthType = Unit_QueryTypes::satSASL;
        I.EMailParam.Port = 25;
        I.EMailParam.Host = QStringLiteral("mail.example.com");
        I.WebSettingsUseHTTPS = true;
        I.MinQuoteArchiveLoadPeriod = 5;
        I.MaxQuoteArchiveLoadPeriod = 60;
        I.NTSURL = QStringLiteral("https://nts.example.com");
        I.TradeInMoney = true;
        return I;
    }

    // Members are built before the constructor's body runs, and a default QLocale takes the
    // default in force at that moment, so this holds the locale from before the change.
    QLocale Saved;
    TStringGrid Grid;
};

TEST_F(ServerGridFillTest, AnOrdinaryManagerSeesTheSharedRowsOnly) {
    // The flag chooses the set of rows: true gives 120, false the 29 of an ordinary manager. Both
    // counts take in the head at row 0. The full set ends with the Apply row, whose button sits in
    // column 1.
    BuildMainSettingsHead(&Grid, true);
    EXPECT_EQ(Grid.RowCount(), 120);
    EXPECT_EQ(Grid.Cells(0, 0), cATParameter);
    EXPECT_EQ(Grid.Cells(0, Grid.RowCount() - 1), cMSGApplySettings);
    EXPECT_TRUE(Grid.HasButton(1, Grid.RowCount() - 1));

    BuildMainSettingsHead(&Grid, false);
    ASSERT_EQ(Grid.RowCount(), 29);
    QStringList Sections;
    // Section titles are the rows with a merged cell in column 0, so collecting those gives the
    // sections in the order shown.
    for (int R = 1; R < Grid.RowCount(); ++R)
        if (Grid.IsMergedCell(0, R))
            Sections << Grid.Cells(0, R);
    EXPECT_EQ(Sections, (QStringList{cMSGServerSettings, cFixCoverageSettings, cMSGEMailSettings, cFixAPIAccess,
                                     cMSGAlgotradingSettings, cMSGDesktopTrader}));
    EXPECT_EQ(RowOf(cMSGServerPort), -1);
    // The drop-down rows carry their code; the time rows get no list.
    EXPECT_EQ(Grid.Objects(1, RowOf(cFixTypeOfCoverage)).toInt(), 240);
    // The code kept in the value cell, 240, is the key to the choices of that row. A code without
    // a list, such as 233, gives an empty list and not an error.
    EXPECT_EQ(MainSettingsList(240), (QStringList{cFixNo, cFixMT4Coverage, cFixFIXAPICoverage}));
    EXPECT_TRUE(MainSettingsList(233).isEmpty());
}

TEST_F(ServerGridFillTest, ValuesWrittenAndReadBackGiveTheSameRecord) {
    BuildMainSettingsHead(&Grid, true);
    const TServerMainSettingsInfo Info = Sample();
    DrawMainSettingsGrid(&Grid, Info);
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGCheckBorder)), QStringLiteral("2.5"));
    // The times in the user's long time.
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGTimeBackupQuotesDB)), QStringLiteral("6:00:00 PM"));
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGDBBackupTime)), QStringLiteral("12:00:00 PM"));
    // Days count from Monday as 1, as the Monday case of the Apply test shows, so 7 is Sunday.
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGDayBackupQuotesDB)), cMSGSunday);
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGEMailAuthType)), QStringLiteral("SASL"));
    EXPECT_EQ(Grid.Cells(1, RowOf(cMSGNTSURL)), Info.NTSURL);

    // Every value row reads back into an empty record; drawn again it shows the same texts.
    TServerMainSettingsInfo Back;
    int BadRow = 0;
    ASSERT_TRUE(ReadMainSettingsGrid(&Grid, Back, BadRow)) << Grid.Cells(0, BadRow).toStdString();
    TStringGrid Again;
    BuildMainSettingsHead(&Again, true);
    DrawMainSettingsGrid(&Again, Back);
    // Comparing the texts of all rows finds a field that is drawn but not read back: Back would
    // keep its initial value there, and the second grid would show that wherever it differs from
    // the sample's.
    for (int R = 1; R < Grid.RowCount(); ++R)
        EXPECT_EQ(Again.Cells(1, R), Grid.Cells(1, R)) << Grid.Cells(0, R).toStdString();
    // Equal texts show only that both records look alike in the grid, so a few fields are also
    // compared with the sample's numbers and codes.
    EXPECT_EQ(Back.QuotesSaveDay, 7);
    EXPECT_EQ(Back.TypeOfCoverage, Unit_QueryTypes::tocFIXAPICoverage);
    EXPECT_EQ(Back.EMailParam.Port, 25);
}

TEST_F(ServerGridFillTest, ApplyReadsEachKindOfValueOrNamesTheRowThatFails) {
    // One edit of one cell: the text typed and whether Apply takes it. A refused edit needs no
    // Holds, because then only the number of the failing row is checked.
    struct TCase {
        const QString* Caption;
        const char* Text;
        bool Ok;
        std::function<bool(const TServerMainSettingsInfo&)> Holds;
    } const Cases[] = {
        {&cMSGServerPort, "8080", true, [](const auto& I) { return I.ServerPort == 8080; }},
        {&cMSGServerPort, "80a", false, nullptr},
        {&cMSGServerPort, "", false, nullptr},
        // Ten digits pass the edit check but do not fit.
        {&cMSGMaxQuoteArchiveLoadPeriod, "2147483648", false, nullptr},
        {&cMSGCheckBorder, "1.25", true, [](const auto& I) { return I.CheckBorder == 1.25; }},
        {&cMSGCheckBorder, "1,25", false, nullptr},
        {&cMSGTimeFromCenter, "TRUE", true, [](const auto& I) { return I.TimeFromCenter; }},
        {&cMSGTimeFromCenter, "0", true, [](const auto& I) { return !I.TimeFromCenter; }},
        {&cMSGTimeFromCenter, "yes", false, nullptr},
        {&cFixUseHTTPS, "true", true, [](const auto& I) { return !I.WebSettingsUseHTTPS; }},
        {&cFixTypeOfCoverage, "mt4 coverage", true,
         [](const auto& I) { return I.TypeOfCoverage == Unit_QueryTypes::tocMT4Coverage; }},
        // Not in the list: refused, never stored as 255.
        {&cFixTypeOfCoverage, "Other", false, nullptr},
        {&cMSGEMailAuthType, "Kerberos", false, nullptr},
        {&cMSGPeriodOfCleaningDemoAccount, "12 month", false, nullptr},
        {&cMSGDayBackupQuotesDB, "Monday", true, [](const auto& I) { return I.QuotesSaveDay == 1; }},
        {&cMSGDayBackupQuotesDB, "Someday", false, nullptr},
        // A value outside the list was never shown: the server's value stays.
        {&cMSGDayBackupQuotesDB, "", true, [](const auto& I) { return I.QuotesSaveDay == 7; }},
        {&cMSGBackupQuotesDB, "Off", true, [](const auto& I) { return !I.QuotesSave; }},
        {&cMSGBackupQuotesDB, "maybe", false, nullptr},
        {&cMSGPeriodOFSendingReport, "once a week", true,
         [](const auto& I) { return I.EMailParam.PeriodOfSendReport == Unit_QueryTypes::posWeekly; }},
        // A time as the row shows it, or as its mask holds it.
        {&cMSGDBBackupTime, "2:40:29 PM", true,
         [](const auto& I) {
             // 2:40:29 PM is 52829 seconds after midnight, and 52829 / 86400 is about 0.61145 of a
             // day. The tolerance of 1e-9 day is less than a tenth of a millisecond, enough for
             // rounding but not for a wrong second.
             return std::abs(I.DBBackupTime - (14 * 3600 + 40 * 60 + 29) / 86400.0) < 1e-9;
         }},
        {&cMSGDBBackupTime, "06:30:15", true,
         [](const auto& I) { return std::abs(I.DBBackupTime - (6 * 3600 + 30 * 60 + 15) / 86400.0) < 1e-9; }},
        {&cMSGDBBackupTime, "25:00:00", false, nullptr},
        {&cMSGDBBackupTime, "2:40:29 XM", false, nullptr},
        {&cMSGTimeBackupQuotesDB, "14:40", false, nullptr},
        // Ports: what a TCP port cannot be is refused.
        {&cMSGServerPort, "65535", true, [](const auto& I) { return I.ServerPort == 65535; }},
        {&cMSGServerPort, "99999", false, nullptr},
        {&cMSGServerPort, "-1", false, nullptr},
        {&cMSGEMailPort, "65536", false, nullptr},
        {&cMSGEMailHost, "smtp.example.com", true,
         [](const auto& I) { return I.EMailParam.Host == QLatin1String("smtp.example.com"); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Caption->toStdString() + " = " + C.Text);
        BuildMainSettingsHead(&Grid, true);
        DrawMainSettingsGrid(&Grid, Sample());
        const int Row = RowOf(*C.Caption);
        ASSERT_GT(Row, 0);
        // Only this cell departs from the freshly drawn sample. The other rows hold texts that
        // read back, so a refusal can only come from this row, and BadRow has to name it.
        Grid.SetCells(1, Row, QLatin1String(C.Text));
        // The read starts from the sample and not from an empty record: for an empty day cell the
        // reader leaves the field alone, so QuotesSaveDay must still be 7 afterwards.
        TServerMainSettingsInfo Info = Sample();
        int BadRow = 0;
        EXPECT_EQ(ReadMainSettingsGrid(&Grid, Info, BadRow), C.Ok);
        if (C.Ok)
            EXPECT_TRUE(C.Holds(Info));
        else
            EXPECT_EQ(BadRow, Row);
    }
}

TEST_F(ServerGridFillTest, AutoloadPeriodsTakeOneToTenDigits) {
    // The check looks at characters and length alone. 2147483648 has ten digits and passes here,
    // although Apply refuses it as too large for the field; 12345678901 has eleven and fails, and
    // the space in front of 5 is not trimmed.
    const std::pair<const char*, bool> Cases[] = {
        {"0", true}, {"2147483648", true}, {"12a", false}, {"", false}, {"12345678901", false}, {" 5", false}};
    for (const auto& [Text, Ok] : Cases)
        EXPECT_EQ(IsQuoteArchiveLoadPeriodText(QLatin1String(Text)), Ok) << Text;
}

TEST_F(ServerGridFillTest, MonitorShowsLoadingWhileTheArchiveReloads) {
    Head({cATParameter, cATValue});
    Grid.SetRowCount(4);
    Grid.SetCells(0, 1, cMGOnlineClients);
    Grid.SetCells(0, 2, cMGQuoteArchiveState);
    Grid.SetCells(0, 3, cMGReloadArchive);
    Structure::TServerMonitorInfo Info;
    Info.OnlineClients = 12;
    Info.QuoteArchiveState = QStringLiteral("True");
    DrawMonitorGrid(&Grid, Info);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("12"));
    EXPECT_TRUE(Grid.HasButton(1, 3));
    // The second draw goes over the first, so the reload button has to be taken away and not
    // merely left out. While the state is False the cell shows the loading text in its place.
    Info.QuoteArchiveState = QStringLiteral("False");
    DrawMonitorGrid(&Grid, Info);
    EXPECT_FALSE(Grid.HasButton(1, 3));
    EXPECT_EQ(Grid.Cells(1, 3), cMGLoading + QStringLiteral("..."));
}

TEST_F(ServerGridFillTest, JournalRowsAreColouredByStatusAndGreyOffline) {
    Head({cJlFileName, cMFDownload});
    Structure::TJournalFilesInfo Files(3);
    const Structure::TJournalStatus States[] = {Structure::jsDownload, Structure::jsUpdate, Structure::jsOpen};
    for (int I = 0; I < 3; ++I) {
        Files[size_t(I)].FileName = QStringLiteral("journal0%1.01.25.txt").arg(I + 1);
        Files[size_t(I)].FileSize = 4096;
        Files[size_t(I)].Status = States[I];
    }
    DrawJournalsGrid(&Grid, Files, true);
    ASSERT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("journal01.01.25 - 4 Kb"));
    EXPECT_EQ(Grid.FontColors(0, 1), ColorFromTColor(0x808080));
    // A TColor keeps red in its low byte, so 0x0000FF is red and not blue; it marks the file with
    // the update status.
    EXPECT_EQ(Grid.FontColors(0, 2), ColorFromTColor(0x0000FF));
    EXPECT_EQ(Grid.Cells(1, 3), cMFDownload);
    EXPECT_EQ(Grid.FontColors(1, 3), QColor(Qt::black));
    // The last argument is the connection: the open file's download cell, black in the draw
    // before, turns grey offline.
    DrawJournalsGrid(&Grid, Files, false);
    EXPECT_EQ(Grid.FontColors(1, 3), ColorFromTColor(0x808080));
    DrawJournalsGrid(&Grid, {}, true);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_TRUE(Grid.Cells(0, 1).isEmpty());
}

TEST_F(ServerGridFillTest, PluginsGridIsSizedFromThePluginsAndKeepsTheirPlaces) {
    // The status column before the name: the cells follow the captions, not the positions.
    Head({cMFPluginsOrder, cMFPluginStatus, cMFPluginName, cMFPluginVersion, cMFPluginCopyright, cMFPluginFile});
    const std::vector<TServerPluginInfo> Plugins = {
        {QStringLiteral("Bridge"), QStringLiteral("2.1"), QStringLiteral("(c) A"), QStringLiteral("bridge.dll"), true},
        {QStringLiteral("Mailer"), QStringLiteral("1.0"), QStringLiteral("(c) B"), QStringLiteral("mail.dll"), false},
        {QStringLiteral("Audit"), QString(), QString(), QStringLiteral("audit.dll"), true}};
    DrawPluginsSettingsGrid(&Grid, Plugins);
    ASSERT_EQ(Grid.RowCount(), 4);
    const QStringList Row2 = {QStringLiteral("2"), cOPSOptionsSettingNotUse, QStringLiteral("Mailer"),
                              QStringLiteral("1.0"), QStringLiteral("(c) B"), QStringLiteral("mail.dll")};
    for (int C = 0; C < Row2.size(); ++C) {
        EXPECT_EQ(Grid.Cells(C, 2), Row2[C]) << C;
        EXPECT_EQ(Grid.FontColors(C, 2), ColorFromTColor(0x808080)) << C;
        // A plug-in in use gets no colour of its own, which the grid reports as an invalid QColor;
        // the unused one is grey in every column.
        EXPECT_FALSE(Grid.FontColors(C, 1).isValid()) << C;
    }
    EXPECT_EQ(Grid.Cells(1, 3), cOPSOptionsSettingUse);
    // The object in column 0 is the plug-in's place counted from 0, while the rows and the order
    // numbers count from 1: row 3 holds place 2.
    EXPECT_EQ(Grid.Objects(0, 3).toInt(), 2);
    DrawPluginsSettingsGrid(&Grid, {});
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_TRUE(Grid.Cells(0, 1).isEmpty());
    EXPECT_FALSE(Grid.Objects(0, 1).isValid());
}

TEST_F(ServerGridFillTest, ListsEndWithTheAddRowAndKeepTheirIDs) {
    Head({cATParameter, cIAGFirstIP, cIAGLastIP, cATEdit, cATDelete});
    DrawIPAccessGrid(&Grid, {{7, QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.9")},
                             {9, QStringLiteral("192.168.0.1"), QStringLiteral("192.168.0.1")}});
    ASSERT_EQ(Grid.RowCount(), 4);
    // Ranges are numbered from 0 in their label, so the second one ends in 1. The object holds the
    // record's own ID, 9, which depends on neither that number nor the row.
    EXPECT_EQ(Grid.Cells(0, 2), cIAGDiapason + QStringLiteral("1"));
    EXPECT_EQ(Grid.Objects(0, 2).toInt(), 9);
    EXPECT_EQ(Grid.Cells(3, 1), cDFGEditDataFeed);
    EXPECT_EQ(Grid.Cells(0, 3), AddRowText());
    EXPECT_TRUE(Grid.Cells(3, 3).isEmpty());
    EXPECT_FALSE(Grid.Objects(0, 3).isValid());

    Head({cDFGDataFeedName, cATValue, cLSDescription, cATEdit, cATDelete});
    DrawDataFeedsGrid(&Grid, {{QStringLiteral("Feed-1"), QStringLiteral("10.1.1.1"), 9000, QStringLiteral("Main")}});
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("10.1.1.1:9000"));
    EXPECT_EQ(Grid.Cells(0, 2), AddRowText());
}

TEST_F(ServerGridFillTest, AddressesAreFourDecimalPartsAndRangesRunUpwards) {
    // Spaces around the address are allowed, but each part must be plain decimal from 0 to 255.
    // 010 and 0x0A are refused; some other parsers read such parts as octal and hexadecimal, where
    // 010 means 8.
    const std::pair<const char*, bool> Addresses[] = {
        {"10.0.0.1", true},     {" 10.0.0.255 ", true}, {"0.0.0.0", true},    {"010.0.0.1", false},
        {"0x0A.0.0.1", false},  {"10.0.0.1abc", false}, {"256.0.0.1", false}, {"10.0.0", false},
        {"10.0.0.1.5", false},  {"", false},            {"-1.0.0.1", false},  {"10..0.1", false}};
    for (const auto& [Text, Ok] : Addresses) {
        quint32 Value = 0;
        EXPECT_EQ(ParseIPv4(QLatin1String(Text), Value), Ok) << Text;
    }
    QString First, Last;
    EXPECT_TRUE(ParseIPRange(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.255"), First, Last));
    EXPECT_EQ(Last, QStringLiteral("10.0.0.255"));
    // First and last may be equal, so one address makes a range. An end below the start, 9 down to
    // 1, is refused, and so is an end that is no address.
    EXPECT_TRUE(ParseIPRange(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"), First, Last));
    EXPECT_FALSE(ParseIPRange(QStringLiteral("10.0.0.9"), QStringLiteral("10.0.0.1"), First, Last));
    EXPECT_FALSE(ParseIPRange(QStringLiteral("10.0.0.1"), QStringLiteral("host"), First, Last));
}

// The text has to be a numeric address, a colon and a port from 1 to 65535, with spaces around the
// colon allowed. Host names fail here, unlike in the prototype servers' addresses.
TEST_F(ServerGridFillTest, DataFeedAddressesNeedAValidAddressAndPort) {
    struct TCase {
        const char* Text;
        bool Ok;
        const char* Address;
        int Port;
    } const Cases[] = {{"10.0.0.1:9000", true, "10.0.0.1", 9000},
                       {"10.0.0.1 : 65535", true, "10.0.0.1", 65535},
                       {"feed.example.com:80", false, "", 0},
                       {"300.1.1.1:80", false, "", 0},
                       {"10.0.0.1", false, "", 0},
                       {"10.0.0.1:0", false, "", 0},
                       {"10.0.0.1:65536", false, "", 0},
                       {"10.0.0.1:80x", false, "", 0}};
    for (const TCase& C : Cases) {
        QString Address;
        int Port = 0;
        EXPECT_EQ(ParseDataFeedAddress(QLatin1String(C.Text), Address, Port), C.Ok) << C.Text;
        if (C.Ok) {
            EXPECT_EQ(Address, QLatin1String(C.Address));
            EXPECT_EQ(Port, C.Port);
        }
    }
}

// The first row breaks two rules, with an empty name and a bad address, and must report the name:
// this fixes the length check ahead of the address check.
TEST_F(ServerGridFillTest, PrototypeServersAreCheckedInOrder) {
    const std::vector<Unit_QueryTypes::TPrototypeServer> Others = {
        {1, QStringLiteral("Main"), QStringLiteral("10.0.0.1:443")}};
    struct TCase {
        const char* Name;
        const char* Address;
        const QString* Message; // none: accepted
    } const Cases[] = {
        {"", "bad", &cMSGMinCharacterCount},
        {"Backup", "10.0.0.2", &cMSGIncorrectAddressFormat},
        {"Backup", "https://proto.example.com:443", nullptr},
        {"Backup", "10.0.0.2:0", &cMSGIncorrectAddressFormat},
        {"Back_up", "10.0.0.2:443", &cMSGSymbolNotAllowed},
        {"Main", "10.0.0.2:443", &cMSGAddressOrNameAlreadyExists},
        {"Backup", "10.0.0.1:443", &cMSGAddressOrNameAlreadyExists},
        {"Резерв №2", "10.0.0.2:8080", nullptr},
    };
    for (const TCase& C : Cases) {
        const QString Problem = CheckPrototypeServer(QString::fromUtf8(C.Name), QLatin1String(C.Address), Others);
        // An accepted server gives an empty text, so a null Message is compared as an empty
        // QString.
        EXPECT_EQ(Problem, C.Message ? *C.Message : QString()) << C.Name << " " << C.Address;
    }
    EXPECT_EQ(CheckPrototypeServer(QString(256, QLatin1Char('a')), QStringLiteral("10.0.0.2:1"), {}),
              cMSGMaxCharacterCount);
}

} // namespace
