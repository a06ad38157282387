// The main window offscreen: start-up, tabs and pages, the connection state in the status bar, the
// busy indicator, the language switch and the window hooks.

#include "main/parts/MainAnalytics.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/ReportsPage.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "admin/UpdateArchive.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMMemoMessage/MemoMessageForm.h"
#include "connections/BrokerSettings.h"
#include "connections/Connections.h"
#include "connections/UserProfile.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/login/CommonSettingsForm.h"
#include "connections/windows/BrandedPreloader.h"
#include "platform/Desktop.h"
#include "platform/FakeLauncher.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Creates the parent folders as well. A failed assertion leaves only this helper, so the calling
// test runs on, marked as failed. The file is closed when F goes out of scope, so the text is on
// disk for whatever reads it next.
void WriteFile(const QString& Path, const QByteArray& Body) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Body);
}

// The program's language files: English, and a Russian one that writes "RU " before every English
// caption.
void WriteRussianLanguage(const QString& Folder) {
    // Each caption takes two lines, the key followed by "=" and then "=" followed by the text. A
    // key K whose English caption is "Close" becomes "K=" and "=RU Close". As the list comes from
    // CaptionKeys, a caption added to the program is covered without a change here.
    QByteArray Russian;
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I)
        Russian +=
            QByteArray(CaptionKeys()[I].Key) + "=\n=RU " + CaptionKeys()[I].EnglishDefault->toUtf8() + "\n";
    WriteFile(Folder + QStringLiteral("/ru.ulng"), Russian);
    WriteFile(Folder + QStringLiteral("/en.ulng"), "");
}

// A loopback port nothing listens on.
int ClosedPort() {
    // The port in the address stays 0, so bind lets the system pick a free one and getsockname
    // tells which. The number must be read before the socket is closed. Since listen is not called
    // and the socket is gone, a connection to that port is refused quickly instead of hanging.
    const int S = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A);
    socklen_t L = sizeof A;
    getsockname(S, reinterpret_cast<sockaddr*>(&A), &L);
    close(S);
    return ntohs(A.sin_port);
}

} // namespace

// --- Start-up ---

TEST_F(MainWindowTest, StartTimerRunsEveryStepOnceInOrderWithTheTimerAlreadyOff) {
    bool TimerOffAtFirstStep = false;
    QStringList Steps;
    // The hook is set before Create because the window is built from Options. It looks at the
    // timer only while Steps is empty, that is at the first step: the timer has to be off by then,
    // or a step that handles events could let it fire and begin the start-up again.
    Options.OnStartupStep = [&](const QString& Step) {
        if (Steps.isEmpty())
            TimerOffAtFirstStep = !Main->StartTimerEnabled();
        Steps << Step;
    };
    Create(true);
    EXPECT_TRUE(Main->StartTimerEnabled());
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
    // The manual clock moves only when told to, so these 100 ms are what makes the start timer
    // fire.
    Clock->Advance(100);
    EXPECT_EQ(Steps, Main->StartupStepNames());
    EXPECT_TRUE(TimerOffAtFirstStep);
    EXPECT_TRUE(Main->isVisible());
    bool LoginShown = false;
    // The dialog is looked for by its class name among the visible top-level windows.
    for (QWidget* W : QApplication::topLevelWidgets())
        LoginShown = LoginShown || (W->isVisible() && QLatin1String(W->metaObject()->className()) ==
                                                          QLatin1String("TAuthorizationForm"));
    EXPECT_TRUE(LoginShown) << "no saved login: the login dialog opens";
    // Ten times the first wait passes here; a timer still running would add its steps to the list
    // again.
    Clock->Advance(1000);
    EXPECT_EQ(Steps.size(), Main->StartupStepNames().size()) << "start-up ran again";
}

TEST_F(MainWindowTest, AFailingStartupStepIsLoggedAndTheRestStillRuns) {
    Create();
    for (const QString& Failing : {QStringLiteral("SharedMemory"), QStringLiteral("LoadProfile"),
                                   QStringLiteral("InitLang"), QStringLiteral("ShowAuthorization")}) {
        SCOPED_TRACE(Failing.toStdString());
        QStringList Steps;
        // Lines of the previous round would otherwise count in the exact comparison below.
        LogLines.clear();
        Options.OnStartupStep = [&](const QString& Step) {
            Steps << Step;
            // The step is noted before the exception, so the failing one is in the list too and
            // Steps must equal the full list of names. If the exception ended the start-up, the
            // steps after it would be missing.
            if (Step == Failing)
                throw std::runtime_error("boom");
        };
        Main.reset();
        Create();
        Main->StartTimerTimer();
        EXPECT_EQ(Steps, Main->StartupStepNames());
        // Exactly one line is expected, with the step's name and the exception's text. For
        // LoadProfile it reads "Error: Error in StartTimerTimer: LoadProfile: boom", where the
        // first "Error" is the caption the log sink puts in front.
        EXPECT_EQ(LogLines.filter(QStringLiteral("Error in StartTimerTimer")),
                  QStringList{QStringLiteral("Error: Error in StartTimerTimer: ") + Failing +
                              QStringLiteral(": boom")});
    }
}

TEST_F(MainWindowTest, ABrandingFileWithoutACounterLeavesTheAnalyticsOffWithoutAnError) {
    Create();
    TBrokerSettings Settings; // analytics on, no counter key: the branding file's defaults
    ASSERT_TRUE(Settings.EnableMetric);
    ASSERT_TRUE(Settings.MetricApiKey.isEmpty());
    // Start-up lines are dropped so that the check sees only what this call logs; the events
    // handled after the call let anything it queued arrive first.
    LogLines.clear();
    Main->Analytics->IsNeedCreateYaMetric(Settings);
    QApplication::processEvents();
    EXPECT_FALSE(Main->Analytics->YaMetric);
    EXPECT_TRUE(LogLines.filter(QStringLiteral("Error")).isEmpty()) << LogLines.join(u'\n').toStdString();
}

// Copy trading switched on stays on across a restart: the switch and the accounts come back from
// the profile, and the online-accounts message then starts the readers.
TEST_F(MainWindowTest, CopyTradingSwitchedOnInTheProfileIsOnAfterARestart) {
    // Both values are tried: with the switch off, the account with ID 1001 must still come back,
    // so the list does not depend on the switch.
    for (bool On : {true, false}) {
        SCOPED_TRACE(On);
        Main.reset(); // a window closing saves its own profile
        TUserProfileState State;
        State.UseAutoTrading = On;
        State.AutoTradingAccounts = {TAccountAutoTradingSettings{1001, QStringLiteral("/tmp/pos.txt"), 2}};
        TOptionsSection Profile;
        // The path is the one the window reads at start, under the test's home folder. The file
        // has to be complete before Create, and no window may be open then, since its closing
        // would write over it.
        SaveProfile(Profile, Dir.filePath(QStringLiteral("home/KELM Manager/Config/profile.ini")), State);
        Create();
        Main->StartTimerTimer();
        EXPECT_EQ(Main->Session().AutoTradingEnabled, On);
        ASSERT_EQ(Main->Session().ProfileState()->AutoTradingAccounts.size(), 1u);
        EXPECT_EQ(Main->Session().ProfileState()->AutoTradingAccounts[0].AccountID, 1001);
    }
}

// At start the status bar names the server of the last login before any link is up.
TEST_F(MainWindowTest, TheStatusBarNamesTheLastLoginsServerFromStart) {
    Main.reset(); // a window closing saves its own profile
    TConnections Saved;
    // The saved address points at a port that refuses connections, so no link can come up. A
    // server name in the status bar can therefore come only from the profile.
    Saved.CurrentConnectingSettings = Saved.GetConnectingSettings(
        QStringLiteral("127.0.0.1:%1").arg(ClosedPort()), QStringLiteral("5"), false, QString());
    Saved.AfterReceivingServerName(QStringLiteral("KELM Demo"));
    Saved.IsAllowAutoConnection = false;
    TUserProfileState State;
    // State holds a plain pointer to Saved, which has to live until SaveProfile has run.
    State.Connections = &Saved;
    TOptionsSection Profile;
    SaveProfile(Profile, Dir.filePath(QStringLiteral("home/KELM Manager/Config/profile.ini")), State);
    Create();
    Main->StartTimerTimer();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(1), QStringLiteral("KELM Demo"));
    // The panel must be at least as wide as the name in the window's font, so that the name is not
    // cut off.
    EXPECT_GE(Main->StatusBar->StatusPanelWidth(1),
              QFontMetrics(Main->font()).horizontalAdvance(QStringLiteral("KELM Demo")));
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
    SavePicture(Main.get(), QStringLiteral("status-last-server"));
}

// A settings file asked for and not found is told in the message window, which closes itself.
TEST_F(MainWindowTest, AMissingSettingsFileIsTold) {
    Create();
    Main->show();
    // Remembers how long the trace is now; mid(From) then yields only what is noted after this
    // point, so notices from the window's creation do not count.
    const qsizetype From = Trace.size();
    TOptionsSection Settings;
    Settings.LoadFromFile(Dir.filePath(QStringLiteral("nowhere/settings.ini")));
    EXPECT_EQ(Trace.mid(From).filter(QStringLiteral("Notice: ")),
              QStringList{QStringLiteral("Notice: ") + cSMSNoExistsFile});
    // The check above compares the notice with the same caption variable, so it would pass with
    // any wording. This one pins the English text itself.
    EXPECT_EQ(cSMSNoExistsFile, QStringLiteral("The base configuration file not found"));
    auto Notice = [] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W->isVisible() &&
                QLatin1String(W->metaObject()->className()) == QLatin1String("TSystemMessageForm"))
                return true;
        return false;
    };
    EXPECT_TRUE(Notice());
    // The notice's time runs on the manual clock, while its disappearance may need events, hence
    // the pump after the step.
    Clock->Advance(2000);
    EXPECT_TRUE(PumpUntil([&] { return !Notice(); }));
}

TEST_F(MainWindowTest, StrayFilesInTheJournalFolderNeverStopStartUp) {
    // Six of these seven names begin with "journal" and are to be listed, whatever their ending;
    // "other.txt" is not. Two carry a real date. The name with 99.99.9999 has the shape of a date
    // but is none, so it must not come before the dated ones.
    for (const char* Name : {"journal03.02.2026.txt", "journal.txt", "journal..", "journal\xD0\x96.bin",
                             "journal99.99.9999.txt", "journal01.02.2026.txt", "other.txt"})
        WriteFile(Dir.filePath(QStringLiteral("home/KELM Manager/Config/Journal/") + QString::fromUtf8(Name)),
                  "x");
    // A folder whose name fits the pattern. The count of six below also proves that it is left
    // out, because the six matching files fill the list.
    QDir().mkpath(Dir.filePath(QStringLiteral("home/KELM Manager/Config/Journal/journal-folder")));
    Create();
    Main->StartTimerTimer();
    QStringList Listed;
    for (const Structure::TJournalFileInfo& F : Main->Session().Data->JournalFilesInfo)
        Listed << F.FileName;
    ASSERT_EQ(Listed.size(), 6) << Listed.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Listed.mid(0, 2),
              (QStringList{QStringLiteral("journal03.02.2026.txt"), QStringLiteral("journal01.02.2026.txt")}))
        << "dated files first, newest first";
    EXPECT_FALSE(Listed.contains(QStringLiteral("other.txt")));
    // Shows that the start-up got as far as this step in spite of the odd names.
    EXPECT_TRUE(Trace.contains(QStringLiteral("StartThreads")));
}

// --- Tabs, pages and grid types ---

TEST_F(MainWindowTest, EachTabShowsItsPanelAndTellsItsGridType) {
    Create();
    Main->StartTimerTimer();
    // The risk management and administrator tabs are shown only to managers with their rights.
    Main->Session().Access.Rights.set(206);
    Main->Session().Access.Rights.set(212);
    // Changing the rights alone does not show the tabs; they have to be applied before the loop
    // clicks on them, as a hidden tab cannot be clicked.
    Main->Session().ApplyRights();
    struct TCase {
        int Tab;
        QWidget* Panel;
        TGridType Type;
        TStringGrid* Grid;
        const char* Picture;
    };
    // The table holds pointers into this window, so it is built after the start-up and must not be
    // used once the window is replaced. The last row has no grid type and no grid: the
    // administrator tab's first page has neither.
    const TCase Cases[] = {
        {0, Main->RegistrationPanel, sRegistration, Main->AccountPages->RegistrationGrid,
         "tab-0-registrations"},
        {1, Main->OnlinePanel, sOnline, Main->AccountPages->OnlineGrid, "tab-1-online"},
        {2, Main->TradePanel, sTrade, Main->AccountPages->TradeGrid, "tab-2-accounts"},
        {3, Main->ReportsPanel, sReportTrade, Main->ReportsPage->ReportTradeGrid(), "tab-3-reports"},
        {4, Main->SymbolsPage->SymbolsPanel, sSymbols, Main->SymbolsPage->SymbolsGrid(), "tab-4-symbols"},
        {5, Main->CoveragePnl, sCoverage, Main->CoveragePage->CoverageGrd(), "tab-5-risk-management"},
        {6, Main->AdministratorPanel, sEmpty, nullptr, "tab-6-administrator"},
    };
    QWidget* Panels[] = {
        Main->RegistrationPanel,         Main->OnlinePanel, Main->TradePanel,        Main->ReportsPanel,
        Main->SymbolsPage->SymbolsPanel, Main->CoveragePnl, Main->AdministratorPanel};
    Main->SetActiveTab(6); // so that clicking tab 0 changes the tab
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Picture);
        // Emptied before each click, so a grid found in the queue was put there by this tab and
        // not by an earlier one.
        Main->Refresh->ClearQueuedGrids();
        // Clicking the tab, as the manager does.
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(C.Tab).center());
        EXPECT_EQ(Main->ActiveTab(), C.Tab);
        // Goes through the panels of all seven tabs, so a panel left visible from the previous tab
        // is caught as well as a missing one.
        for (QWidget* P : Panels)
            EXPECT_EQ(P->isVisible(), P == C.Panel) << P->objectName().toStdString();
        EXPECT_EQ(Main->getGridTypeOnActiveTabIndex(C.Tab), C.Type);
        EXPECT_EQ(Main->GetGridOnActiveTabIndex(C.Tab), C.Grid);
        // The coverage tab queues sHedgeAssets and not its own type sCoverage. The administrator
        // tab reports sEmpty and is checked after the loop, where the monitor grid must be in the
        // queue.
        if (C.Type != sEmpty) {
            EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(C.Type == sCoverage ? sHedgeAssets : C.Type));
        }
        SavePicture(Main.get(), QString::fromLatin1(C.Picture));
    }
    // The administrator tab opens on the monitor page.
    EXPECT_EQ(Main->SubPageBars->SubPageButton(QStringLiteral("MonitorButtonPnl"))->Tag, 1);
    EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(sMonitor));
    // Past the last tab nothing is shown.
    Main->ViewTab(7, false);
    for (QWidget* P : Panels)
        EXPECT_FALSE(P->isVisible());
    EXPECT_EQ(Main->getGridTypeOnActiveTabIndex(7), sEmpty);
    EXPECT_EQ(Main->GetGridOnActiveTabIndex(7), nullptr);
}

TEST_F(MainWindowTest, SubPagesKeepTheChosenPageAcrossTabSwitches) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    Main->BookmarksTabSet->setCurrentIndex(3);
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("ReportGroupButtonPnl")),
                      Qt::LeftButton);
    // The group report is chosen by hand here; leaving for tab 0 and coming back must bring up the
    // same page and not the tab's first one.
    EXPECT_EQ(Main->Session().ActiveTabGridType(), sReportGroup);
    Main->BookmarksTabSet->setCurrentIndex(0);
    Main->BookmarksTabSet->setCurrentIndex(3);
    EXPECT_EQ(Main->Session().ActiveTabGridType(), sReportGroup);
    // Tag is 1 on the button of the chosen page and 0 on the others. The trade report's button was
    // released by the click on the group report and must not be pressed again by the return to the
    // tab.
    EXPECT_EQ(Main->SubPageBars->SubPageButton(QStringLiteral("ReportTradeButtonPnl"))->Tag, 0);
    SavePicture(Main.get(), QStringLiteral("reports-group-report"));

    // The journals page: no grid type, but its grid is the busy indicator's place.
    Main->BookmarksTabSet->setCurrentIndex(6);
    QTest::mouseClick(Main->SubPageBars->SubPageButton(QStringLiteral("JournalsButtonPnl")), Qt::LeftButton);
    EXPECT_EQ(Main->Session().ActiveTabGridType(), sEmpty);
    EXPECT_EQ(Main->GetGridOnActiveTabIndex(6), Main->ServerPages->JournalsGrd());
    EXPECT_EQ(Main->GetActiveContentPanel(6)->objectName(), QStringLiteral("JournalsPnl"));
    SavePicture(Main.get(), QStringLiteral("administrator-journals"));
}

TEST_F(MainWindowTest, CoverageTabOffersOnlyThePositionsPageWithoutTheCoverageRight) {
    struct TCase {
        bool Right206;
        bool OnlyOptions;
        TGridType Expected;
        bool ShortBar;
    };
    // Without right 206 the short bar appears and only the positions page is offered. With the
    // right but only options in use, the positions page opens too, yet under the full bar. With
    // the right and no such limit, the coverage page opens.
    for (const TCase C :
         {TCase{false, false, sCoveragePositions, true}, TCase{true, true, sCoveragePositions, false},
          TCase{true, false, sCoverage, false}}) {
        SCOPED_TRACE(testing::Message() << C.Right206 << C.OnlyOptions);
        // Each case needs a new window, because the chosen page is kept across tab switches and
        // would carry over into the next case.
        Main.reset();
        Create();
        Main->show();
        // Both values are set before the tab is opened, since opening it is what picks the page
        // and the bar.
        Main->Session().Access.Rights.set(206, C.Right206);
        Main->Session().UseOnlyOptions = C.OnlyOptions;
        Main->BookmarksTabSet->setCurrentIndex(5);
        EXPECT_EQ(Main->Session().ActiveTabGridType(), C.Expected);
        EXPECT_EQ(Main->SubPageBars->AdminCoverageTabsPnl->isVisible(), C.ShortBar);
        EXPECT_EQ(Main->SubPageBars->CoverageTabsPnl->isVisible(), !C.ShortBar);
        if (C.ShortBar) {
            // The positions button exists on both bars, and both copies must show as pressed,
            // although only the short bar is visible.
            EXPECT_EQ(Main->SubPageBars->AdminCoveragePositionsButtonPnl->Tag, 1);
            EXPECT_EQ(Main->SubPageBars->SubPageButton(QStringLiteral("CoveragePositionsButtonPnl"))->Tag, 1);
            SavePicture(Main.get(), QStringLiteral("coverage-short-bar"));
        }
    }
}

// --- Connection state ---

// The pages hear of the current account, the paging mode and the link through the pages' context:
// each change once, and a current account set again to the same one is no change.
TEST_F(MainWindowTest, ThePagesContextTellsOfTheAccountThePagingAndTheLink) {
    Create();
    Main->StartTimerTimer();
    TPageContext& Context = Main->PageContext();
    // The spies are attached after the start-up, so signals sent while the window was being set up
    // are not in the counts.
    QSignalSpy Account(&Context, &TPageContext::CurrentAccountChanged);
    QSignalSpy Paging(&Context, &TPageContext::PagingChanged);
    QSignalSpy Online(&Context, &TPageContext::OnlineChanged);

    Context.SetCurrentTraderID(100001);
    Context.SetCurrentTraderID(100001);
    Context.SetCurrentTraderID(-1);
    // Three calls give two signals: 100001 is told, the second 100001 is no change, and -1 is a
    // change again.
    ASSERT_EQ(Account.count(), 2);
    EXPECT_EQ(Account[0][0].toInt(), 100001);
    EXPECT_EQ(Account[1][0].toInt(), -1);

    Main->Session().ChangePagination(false, false);
    ASSERT_EQ(Paging.count(), 1);
    EXPECT_FALSE(Paging[0][0].toBool());
    EXPECT_FALSE(Context.LocalPagination());

    // One report is expected although no link was attached in this test.
    Main->SetOfflineStatus();
    ASSERT_EQ(Online.count(), 1);
    EXPECT_FALSE(Online[0][0].toBool());
}

TEST_F(MainWindowTest, StatusBarShowsConnectingOnlineAndOffline) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
    EXPECT_FALSE(Main->Menus->ADisconnect->isEnabled());

    // The window is taken through its states by calling the session directly, with no network and
    // no waiting, so each line below sees the effect of the call just before it.
    Main->Session().SetConnectingStatus();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Connecting"));
    EXPECT_FALSE(Main->ReportsPage->ReportTradeDownloadButton->isEnabled());
    SavePicture(Main.get(), QStringLiteral("status-connecting"));

    TFakeLink* Link = AttachLink();
    Main->Session().AfterReceivingServerName(QStringLiteral("KELM Demo"));
    Main->Session().SetOnlineStatus();
    EXPECT_TRUE(Main->Menus->ADisconnect->isEnabled());
    // Being online takes several things at once: the link is up, the symbol list has been handed
    // over, and the status panel no longer reads "Connecting". The checks that follow add them one
    // at a time, and the answer stays false until the last is there.
    EXPECT_FALSE(Main->Session().IsOnlineServerStatus()) << "online only once the symbol list arrived";
    Main->Session().IsPushSymbolsParamsToServer = true;
    EXPECT_FALSE(Main->Session().IsOnlineServerStatus()) << "the panel still reads Connecting";
    // The time is a count of days with the time of day as the fraction. The two halves cancel out,
    // which leaves day 46100 plus 45296 of 86400 seconds, about 0.52426, and that is 12:34:56.
    Main->Session().ServerTime = 46100.5 + (12 * 3600 + 34 * 60 + 56) / 86400.0 - 0.5;
    // Writes the time over "Connecting" in panel 2; this is the last condition for counting as
    // online.
    Main->StatusBar->UpdateStatusBarServerTime();
    // The server's time in the locale's long time ("12:34:56 PM" in some; tests/typedinput has each).
    EXPECT_TRUE(Main->StatusBar->StatusPanelText(2).startsWith(QStringLiteral("12:34:56")))
        << Main->StatusBar->StatusPanelText(2).toStdString();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(1), QStringLiteral("KELM Demo"));
    EXPECT_TRUE(Main->Session().IsOnlineServerStatus());
    EXPECT_GE(Main->StatusBar->StatusPanelWidth(1),
              QFontMetrics(Main->font()).horizontalAdvance(QStringLiteral("KELM Demo")));
    SavePicture(Main.get(), QStringLiteral("status-online"));

    // The link going down is enough to end the online state, before the window has been told to
    // show itself offline.
    Link->Up = false;
    EXPECT_FALSE(Main->Session().IsOnlineServerStatus());
    Main->SetOfflineStatus();
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
    EXPECT_FALSE(Main->Menus->ADisconnect->isEnabled());
    SavePicture(Main.get(), QStringLiteral("status-offline"));
}

// The grid in view takes the window's width when the window is resized, on every tab that has one.
TEST_F(MainWindowTest, AResizedWindowFitsTheColumnsOfTheGridInView) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    // Adds up the widths of all columns, to be compared with the width of the visible area.
    auto Width = [](TStringGrid* Grid) {
        int Sum = 0;
        for (int C = 0; C < Grid->ColCount(); ++C)
            Sum += Grid->ColWidths(C);
        return Sum;
    };
    // On tab 2 the grid measured here is the one in the positions pane; the accounts grid above it
    // is checked after the loop.
    const std::pair<int, TStringGrid*> Cases[] = {{0, Main->AccountPages->RegistrationGrid},
                                                  {2, Main->PositionsPane->Grid()},
                                                  {4, Main->SymbolsPage->SymbolsGrid()}};
    for (const auto& [Tab, Grid] : Cases) {
        SCOPED_TRACE(Tab);
        // The round before left the window at 900 pixels, so it is widened again to get a true
        // starting width.
        Main->resize(1280, 800);
        Main->ViewTab(Tab, false);
        Main->SetActiveTab(Tab);
        Pump(50);
        const int Wide = Width(Grid);
        Main->resize(900, 700);
        Pump(50);
        const int Narrow = Width(Grid);
        EXPECT_LT(Narrow, Wide);
        // A margin of two pixels is allowed for rounding and borders.
        EXPECT_LE(Narrow, Grid->viewport()->width() + 2) << "no column beyond the grid's edge";
        if (Tab == 0)
            SavePicture(Main.get(), QStringLiteral("resized-900"));
    }
    // Folding the positions pane gives its room to the accounts; their columns follow.
    Main->resize(1280, 800);
    Main->ViewTab(2, false);
    Main->SetActiveTab(2);
    Pump(50);
    // Hides the pane by its own button. The strip that brings it back must then appear, and the
    // accounts grid, whose visible area has changed, must again have no column beyond its edge.
    QTest::mouseClick(Main->PositionsPane->JvImgBtnHideTerminal, Qt::LeftButton);
    Pump(50);
    EXPECT_FALSE(Main->PositionsPane->CurrentPositionsPanel->isVisible());
    EXPECT_TRUE(Main->AdvPnlUnhide->isVisible());
    EXPECT_LE(Width(Main->AccountPages->TradeGrid), Main->AccountPages->TradeGrid->viewport()->width() + 2);
}

// The panes under the accounts (the accounts tab's positions, the coverage accounts' coverage
// positions) stand where they stood at the last close, start after start with the same profile:
// where they first stood, and where the manager dragged them. A first start that never showed them
// leaves their first split as it is.
TEST_F(MainWindowTest, ThePanesUnderTheAccountsStandWhereTheyWereLeftStartAfterStart) {
    struct TCase {
        const char* Name;
        int Tab;
        const char* Splitter;
        const char* Heading;
    };
    const TCase Cases[] = {{"positions", 2, "TradePanelSplitter", "JvImgBtnHideTerminal"},
                           {"coverage-positions", 5, "HedgeSplitter", "HideHedgeAssetsPanel"}};
    // Stands for one start of the program. A negative Tab clicks no tab, so the panes under the
    // accounts are not shown in that run. Right 206 is applied each time because the second case
    // sits on the risk management tab.
    auto Start = [&](int Tab) {
        Create();
        Main->StartTimerTimer();
        Main->Session().Access.Rights.set(206);
        Main->Session().ApplyRights();
        if (Tab >= 0)
            QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                              Main->BookmarksTabSet->tabRect(Tab).center());
        Pump(50);
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The splitter is looked up on each use, since every restart builds a new window and a
        // kept pointer would dangle.
        auto Splitter = [&] { return Main->findChild<QSplitter*>(QLatin1String(C.Splitter)); };
        // The heading's top edge in window coordinates. It shows where the pane really stands,
        // which the splitter's sizes alone do not prove.
        auto HeadingY = [&] {
            return Main->findChild<QWidget*>(QLatin1String(C.Heading))->mapTo(Main.get(), QPoint()).y();
        };
        // Must run while no window is open, because a closing window writes its profile and would
        // bring the folder back.
        auto NoProfile = [&] { QDir(Dir.filePath(QStringLiteral("home/KELM Manager"))).removeRecursively(); };
        // The first split, without a profile.
        NoProfile();
        Start(C.Tab);
        ASSERT_TRUE(Splitter() && Splitter()->isVisible());
        QList<int> Sizes = Splitter()->sizes();
        ASSERT_EQ(Sizes.size(), 2);
        // Closes the first window, wipes its profile and makes a run that never opens the tab.
        // That run saves a profile of its own, and the next start must still give the sizes of the
        // very first split.
        Main.reset();
        NoProfile();
        Start(-1);
        Main.reset();
        Start(C.Tab);
        EXPECT_EQ(Splitter()->sizes(), Sizes) << "a first start that never showed the pane moved it";
        int Y = HeadingY();
        // Runs 1 and 2 restart with nothing touched, which would show a drift that adds up from
        // start to start. Run 3 drags the handle before its restart, and run 4 restarts once more
        // from the dragged position.
        for (int Run = 1; Run <= 4; ++Run) {
            SCOPED_TRACE(Run);
            if (Run == 3) {
                // The manager drags the handle 120 pixels up.
                QWidget* Handle = Splitter()->handle(1);
                // The mouse events go to the native window and not to the handle, so Qt finds the
                // widget under the pointer as it does for a real mouse.
                QWindow* Window = Main->windowHandle();
                const QPoint From = Handle->mapTo(Main.get(), Handle->rect().center());
                QTest::mousePress(Window, Qt::LeftButton, {}, From);
                // Four moves of 30 pixels make the 120. Positions grow downwards, so moving up
                // subtracts: a heading at 500 ends at 380.
                for (int Step = 1; Step <= 4; ++Step)
                    QTest::mouseMove(Window, From - QPoint(0, 30 * Step));
                QTest::mouseRelease(Window, Qt::LeftButton, {}, From - QPoint(0, 120));
                Pump(50);
                EXPECT_EQ(HeadingY(), Y - 120);
                // From here on the dragged position is the one the restarts have to reproduce.
                Sizes = Splitter()->sizes();
                Y = HeadingY();
            }
            Main.reset();
            Start(C.Tab);
            EXPECT_EQ(Splitter()->sizes(), Sizes);
            EXPECT_EQ(HeadingY(), Y);
        }
        SavePicture(Main.get(), QStringLiteral("pane-restarted-") + QLatin1String(C.Name));
        Main.reset();
    }
}

// A link lost while a symbol-group or holiday edit waited for its answer: the items it disabled take
// input again once the window is back online.
TEST_F(MainWindowTest, ARegainedLinkReEnablesTheItemsAPendingEditDisabled) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    // The items are looked up by name, so a renamed one ends the test at the null check instead of
    // crashing it.
    const char* const Names[] = {"DeleteSymbolGroupMI", "DeleteHolidayMI", "AModifySymbolGroup",
                                 "ModifyHolidayAct"};
    for (const char* Name : Names) {
        QAction* A = Main->Controls->ActionByName(QLatin1String(Name));
        ASSERT_TRUE(A) << Name;
        // Leaves the item as a pending edit would, without sending one.
        A->setEnabled(false);
    }
    AttachLink();
    // Connecting and going offline must leave the items disabled. Only the online state gives them
    // back, and the loop before SetOnlineStatus makes sure that they were not enabled earlier.
    Main->Session().SetConnectingStatus();
    Main->SetOfflineStatus();
    for (const char* Name : Names)
        EXPECT_FALSE(Main->Controls->ActionByName(QLatin1String(Name))->isEnabled()) << Name;
    Main->Session().SetOnlineStatus();
    for (const char* Name : Names)
        EXPECT_TRUE(Main->Controls->ActionByName(QLatin1String(Name))->isEnabled()) << Name;
}

TEST_F(MainWindowTest, ALostLinkReconnectsOnlyWithAPasswordAndReconnectAllowed) {
    struct TCase {
        bool Reconnect;
        const char* Password;
        bool Expected;
    } const Cases[] = {{true, "demo", true}, {false, "demo", false}, {true, "", false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Reconnect << " '" << C.Password << "'");
        // The old window is destroyed before the trace is cleared, because closing it adds lines
        // of its own.
        Main.reset();
        Trace.clear();
        Create();
        Main->StartTimerTimer();
        Main->show();
        // A port that refuses connections makes the reconnect below fail soon, so the test sees a
        // whole attempt from start to end.
        Main->Session().ServerAddressList = QStringList{QStringLiteral("127.0.0.1:%1").arg(ClosedPort())};
        TFakeLink* Link = AttachLink();
        Main->Session().UserID = 99;
        Main->Session().UserPassword = QString::fromLatin1(C.Password);
        Main->Session().Reconnect = C.Reconnect;
        // This flag, a server time in the status panel and the link attached above make the window
        // count as online, so what follows is the loss of a working link and not a failed first
        // attempt.
        Main->Session().IsPushSymbolsParamsToServer = true;
        Main->Session().ServerTime = 46100.25;
        Main->StatusBar->UpdateStatusBarServerTime();
        // The link must already be down when the loss is reported, since the window can ask it for
        // its state.
        Link->Up = false;
        Main->Session().OnServerDisconnect(Link);
        ASSERT_TRUE(
            PumpUntil([&] { return Main->StatusBar->StatusPanelText(2) == QStringLiteral("Offline"); }));
        EXPECT_EQ(Main->LinkState->ReconnectTimerEnabled(), C.Expected);
        // The indicator is up only when a reconnect is to follow. In the other cases nothing is
        // being waited for, and the manager must be able to use the window.
        EXPECT_EQ(bool(BrandedPreloader), C.Expected) << "the busy indicator waits for the reconnect";
        if (!C.Expected)
            continue;
        // The reconnect timer's tick: a connection attempt announces itself, fails and goes offline.
        Trace.clear();
        // The tick is called directly, so the test need not wait for the timer's interval.
        Main->LinkState->ReconnectTimerTimer();
        ASSERT_TRUE(PumpUntil([&] { return Trace.contains(QStringLiteral("Connecting")); }));
        // The offline line has to come after the announcement. With "Connecting" at index 1, an
        // "Offline" at index 0 does not count, while one at index 2 does. The trace was cleared
        // before the tick, so lines of the first loss do not disturb this.
        ASSERT_TRUE(PumpUntil([&] {
            return Trace.lastIndexOf(QStringLiteral("Offline")) > Trace.indexOf(QStringLiteral("Connecting"));
        }));
        EXPECT_EQ(Main->StatusBar->StatusPanelText(2), QStringLiteral("Offline"));
        EXPECT_TRUE(Main->LinkState->ReconnectTimerEnabled()) << "it keeps trying every 5 s";
    }
}

// --- Busy indicator ---

TEST_F(MainWindowTest, BusyIndicatorGivesUpAfterItsTimeWithTheRetryNotice) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    Main->AccountPages->RegistrationDowloadBtn->setEnabled(false); // stays as it was after the lock
    // The first number is the time after which the wait is given up, the second the delay before
    // the indicator shows. The content is locked at once, as the checks below find it before the
    // clock has moved.
    Main->StatusBar->ShowPreloader(60000, 1000, [this] { Main->StatusBar->ShowNotification(); });
    EXPECT_TRUE(Main->StatusBar->LockMainContent());
    EXPECT_FALSE(Main->BookmarksTabSet->isEnabled());
    EXPECT_FALSE(Main->RegistrationPanel->isEnabled());
    Clock->Advance(1000);
    ASSERT_TRUE(BrandedPreloader);
    EXPECT_TRUE(BrandedPreloader->isVisible());
    SavePicture(Main.get(), QStringLiteral("busy-indicator"));
    // Another wait within the time restarts it.
    Clock->Advance(30000);
    // Called 31 seconds after the first wait began. The 59 seconds that follow run past the first
    // wait's limit without a notice, because the limit now counts from this call; the last second
    // completes the new 60.
    Main->StatusBar->ShowPreloader(60000, 1000, [this] { Main->StatusBar->ShowNotification(); });
    Clock->Advance(59000);
    EXPECT_TRUE(Notices.isEmpty());
    Clock->Advance(1000);
    // The retry question is answered by AnswerRetry, which is false here, so the wait ends: the
    // indicator goes away and the lock is lifted.
    ASSERT_EQ(Notices, QStringList{cNFMessage});
    EXPECT_FALSE(BrandedPreloader);
    EXPECT_FALSE(Main->StatusBar->LockMainContent());
    EXPECT_TRUE(Main->BookmarksTabSet->isEnabled());
    EXPECT_TRUE(Main->RegistrationPanel->isEnabled());
    EXPECT_TRUE(Main->findChild<QLineEdit*>(QStringLiteral("SearchInRegistrationEdt"))->isEnabled());
    // Unlocking puts back what each control had before. Simply enabling everything would switch on
    // a button that was off for a reason of its own.
    EXPECT_FALSE(Main->AccountPages->RegistrationDowloadBtn->isEnabled())
        << "the state before the lock comes back";
}

// --- Message windows ---

// Failed restores gather in one memo window: those of accounts line under line, those of groups in
// a window of their own that the next such failure replaces. A window the manager closed takes no
// more lines.
TEST_F(MainWindowTest, FailedRestoresGatherInOneMemoWindow) {
    Create();
    Main->show();
    // Hands the window a server message as if it had arrived over the link, with the error text as
    // its parameter.
    auto Restored = [this](int Code, const QString& Error) {
        TBaseMessage Mess(Code, QVariantList{Error});
        Mess.AddParametersInList();
        Main->ServerMess->OnServerMessage(nullptr, &Mess);
        // A closed window is deleted by a deferred event. Running those events here makes sure
        // that a replaced window is really gone before the open ones are counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto Shown = [] {
        QList<TMemoMessageForm*> Forms;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* F = qobject_cast<TMemoMessageForm*>(W); F && F->isVisible())
                Forms << F;
        return Forms;
    };
    const QString Accounts = cFailedToRestoreOneOrMoreAccounts + QLatin1Char(':');
    const QString Groups = cFailedToRestoreOneOrMoreGroups + QLatin1Char(':');
    // Code 130 reports on accounts and 134 on groups. Two 130s in a row share a window, while a
    // second 134 replaces the text of the first. A 130 that comes while the group window is open
    // is added there and leaves that window's caption and label as they are.
    const struct {
        int Code;
        QString Error;
        QString Caption, Label, Text;
    } Steps[] = {
        {130, QStringLiteral("1001: no such group"), cRestoreAccounts, Accounts,
         QStringLiteral("1001: no such group")},
        {130, QStringLiteral("1002: account exists"), cRestoreAccounts, Accounts,
         QStringLiteral("1001: no such group\n1002: account exists")},
        {134, QStringLiteral("Real USD: name taken"), cRestoreGroups, Groups,
         QStringLiteral("Real USD: name taken")},
        {134, QStringLiteral("Demo EUR: name taken"), cRestoreGroups, Groups,
         QStringLiteral("Demo EUR: name taken")},
        {130, QStringLiteral("1003: no such group"), cRestoreGroups, Groups,
         QStringLiteral("Demo EUR: name taken\n1003: no such group")},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Error.toStdString());
        Restored(S.Code, S.Error);
        const QList<TMemoMessageForm*> Forms = Shown();
        // There is one window after each step, whether the text was added to it or a new one took
        // its place.
        ASSERT_EQ(Forms.size(), 1);
        EXPECT_EQ(Forms[0]->windowTitle(), S.Caption);
        EXPECT_EQ(Forms[0]->LabelMessageCaption()->text(), S.Label);
        EXPECT_EQ(Forms[0]->RichEditText()->toPlainText(), S.Text);
        EXPECT_EQ(Forms[0]->parentWidget(), Main.get());
    }
    SavePicture(Shown().value(0), QStringLiteral("memo-restore-failures"));

    // After the manager closes the window, the next failure must open a new one. It holds that
    // failure alone, and its caption is again the one for accounts.
    Shown().value(0)->close();
    Restored(130, QStringLiteral("1004: no such group"));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0]->windowTitle(), cRestoreAccounts);
    EXPECT_EQ(Shown()[0]->RichEditText()->toPlainText(), QStringLiteral("1004: no such group"));
    // An error-free restore adds nothing.
    Restored(130, QString());
    EXPECT_EQ(Shown()[0]->RichEditText()->toPlainText(), QStringLiteral("1004: no such group"));
}

// --- Help and the desktop's dialogs ---

// F1 hands the help file to the desktop's launcher; a launcher with no viewer behind it is told.
TEST_F(MainWindowTest, HelpTheDesktopCannotOpenIsTold) {
    QDir().mkpath(ProgramPath(QStringLiteral("Help")));
    const QString Pdf = ProgramPath(QStringLiteral("Help/KELMManager_en.pdf"));
    QFile Help(Pdf);
    ASSERT_TRUE(Help.open(QIODevice::WriteOnly));
    Help.write("%PDF-1.4");
    Help.close();
    // Takes away any shell object set by a test, so that the help file goes to the desktop's
    // launcher, which the object below plays.
    Desktop::SetShell(nullptr);
    // The launcher ends with code 3, the number expected at the end of the notice. It has to stay
    // alive until the help has been asked for.
    const TFakeLauncher Launcher("exit 3");
    Create();
    Main->StartTimerTimer();
    Main->show();
    // Qt runs a window's shortcuts only while that window is active, so F1 would otherwise have no
    // effect.
    QApplication::setActiveWindow(Main.get());
    const qsizetype From = Trace.size();
    QTest::keyClick(Main->windowHandle(), Qt::Key_F1);
    // The launcher is a separate process, and the notice can come only after it has ended, so the
    // test waits for it.
    ASSERT_TRUE(PumpUntil([&] { return !Trace.mid(From).filter(QStringLiteral("Notice: ")).isEmpty(); }));
    EXPECT_EQ(Launcher.Asked(), Pdf);
    EXPECT_EQ(Trace.mid(From).filter(QStringLiteral("Notice: ")),
              QStringList{QStringLiteral(
                              "Notice: Cannot open %1: no program could open it (xdg-open ended with code 3)")
                              .arg(QDir::toNativeSeparators(Pdf))});
}

// The folder a file was last written to is where the open dialogs start (the symbol list's import,
// the quote archive's folder), also after a restart: the profile keeps it.
TEST_F(MainWindowTest, TheOpenDialogsStartInTheFolderWrittenToLastAlsoAfterARestart) {
    // Answers the save dialog with a file in Used, and notes where the others were to start.
    class TStartShell : public Desktop::TDesktopShell {
    public:
        // An empty result means a cancelled dialog, which is the answer until SaveAs is set. After
        // that the proposed file name is kept and only its folder is swapped: "a/list.csv" with
        // SaveAs "/tmp/u" gives "/tmp/u/list.csv".
        QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString&) override {
            return SaveAs.isEmpty() ? QString() : SaveAs + QLatin1Char('/') + QFileInfo(FileName).fileName();
        }
        QString OpenFileName(QWidget*, const QString&, const QString& Folder, const QString&) override {
            // Notes the folder offered and answers like a cancelled dialog, so that asking does
            // not itself change the folder used last.
            Starts << Folder;
            return {};
        }
        QString FolderName(QWidget*, const QString&, const QString& Folder) override {
            Starts << Folder;
            return {};
        }
        QString SaveAs;
        QStringList Starts;
    } Shell;
    // The desktop layer keeps a pointer to this local object, so it has to be taken out again
    // before the test returns.
    Desktop::SetShell(&Shell);
    // The last folder belongs to the process and not to the window; a value left by another test
    // would spoil the result.
    Desktop::SetLastFolder(QString());
    QTemporaryDir Used;
    Create();
    Main->StartTimerTimer();
    // The symbol list written into Used.
    Shell.SaveAs = Used.path();
    auto* Export = Main->findChild<QPushButton*>(QStringLiteral("ExportToCSVBtn"));
    ASSERT_TRUE(Export);
    Export->click();
    ASSERT_FALSE(QDir(Used.path()).entryList(QDir::Files).isEmpty()) << "the list was not written";
    for (bool Restarted : {false, true}) {
        SCOPED_TRACE(Restarted ? "after a restart" : "in the same run");
        if (Restarted) {
            Main.reset(); // a window closing saves its own profile
            // Clearing the value after the window has saved its profile imitates a new process.
            // Without it, the folder would still be in memory and the second round would pass even
            // if the profile did not keep it.
            Desktop::SetLastFolder(QString());
            Create();
            Main->StartTimerTimer();
        }
        Shell.Starts.clear();
        auto* Import = Main->findChild<QPushButton*>(QStringLiteral("ImportFromCSVBtn"));
        ASSERT_TRUE(Import);
        Import->click();
        EXPECT_TRUE(OnModal(
            "TUpdateArchiveFrm", [&] { ShowUpdateArchive(Main.get(), Main->Session(), {}); },
            [&](QWidget* W) {
                // The cast holds because OnModal calls this only for a window that inherits the
                // class named above.
                auto* Archive = static_cast<TUpdateArchiveFrm*>(W);
                Archive->LoadTypeCmb->setCurrentIndex(0);
                QTest::mouseClick(Archive->DirectoryBtn, Qt::LeftButton);
            }));
        // One entry comes from the import button and one from the archive's folder button, and
        // both must name the folder of the export.
        EXPECT_EQ(Shell.Starts, QStringList({Used.path(), Used.path()}));
    }
    Desktop::SetShell(nullptr);
}

// --- Dialogs of the settings menu ---

// Each dialog the settings menu opens closes by its own Close button and leaves the window running:
// a dialog that deletes itself on close must live on the heap. The dialog is told by its class:
// start-up shows the login window, which is a visible dialog too.
TEST_F(MainWindowTest, SettingsMenuDialogsOpenAndCloseWithoutHarm) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    // Each row gives the menu item as a pointer to a member, the class of the dialog it opens and
    // a function that finds that dialog's Close button.
    const struct {
        const char* Name;
        QAction* TMainMenus::*Item;
        const char* Class;
        std::function<QWidget*(QWidget*)> CloseButton;
    } Cases[] = {
        {"change-password", &TMainMenus::NEditPassword, "TChangePasswordForm",
         [](QWidget* D) -> QWidget* { return static_cast<TChangePasswordForm*>(D)->AdvGlwBtnClose; }},
        {"options", &TMainMenus::NCommonSettins, "TCommonSettingsForm",
         [](QWidget* D) -> QWidget* { return static_cast<TCommonSettingsForm*>(D)->CloseBtn; }}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Turns null when the dialog is deleted, which is how the test learns that it was freed.
        QPointer<QWidget> Shown;
        bool Clicked = false;
        QTimer Closer;
        Closer.setInterval(20);
        // The menu item returns only after its dialog has closed, so the closing has to be
        // prepared beforehand. The timer looks for the dialog every 20 ms.
        QObject::connect(&Closer, &QTimer::timeout, [&] {
            // Runs inside the dialog's own modal loop.
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W->isVisible() && W->inherits(C.Class)) {
                    // Stopped first, because taking the picture handles events and could run this
                    // function a second time.
                    Closer.stop();
                    Shown = W;
                    SavePicture(W, QStringLiteral("settings-menu-") + QLatin1String(C.Name));
                    QWidget* Button = C.CloseButton(W);
                    Clicked = Button && Button->isVisible();
                    QTest::mouseClick(Button, Qt::LeftButton);
                    // The click may have closed the dialog, so the list of windows is not walked
                    // any further.
                    return;
                }
        });
        // A dialog that never shows, or stays open, ends the test instead of hanging it.
        QTimer Guard;
        Guard.setSingleShot(true);
        QObject::connect(&Guard, &QTimer::timeout, [&] {
            Closer.stop();
            if (QWidget* Modal = QApplication::activeModalWidget())
                Modal->close();
        });
        // Both timers have to run before the item is triggered; after it, they would start too
        // late to end the dialog's loop.
        Guard.start(10000);
        Closer.start();
        ((*Main->Menus).*C.Item)->trigger();
        // By now the dialog may already be deleted and Shown null. Clicked then still tells that
        // it was there.
        ASSERT_TRUE(Shown || Clicked) << "no dialog of its class opened";
        EXPECT_TRUE(Clicked) << "its Close button is not shown";
        // The deletion is carried out by a later event, so events are handled until the pointer is
        // null.
        PumpUntil([&] { return Shown.isNull(); });
        EXPECT_TRUE(Shown.isNull()) << "the closed dialog is freed";
        EXPECT_TRUE(Main->isVisible());
    }
}

// --- Language ---

TEST_F(MainWindowTest, LanguageSwitchRewritesEveryCaption) {
    // The files are written before the window exists, so that the start-up finds the languages it
    // can offer.
    WriteRussianLanguage(ProgramPath(QStringLiteral("Languages")));
    Create();
    Main->StartTimerTimer();
    Main->show();
    // An action can be listed in a menu without being its child, and findChild does not see those.
    // The loop over the menu's actions catches that case.
    QAction* RussianItem = Main->Menus->ListLanguageMI->findChild<QAction*>(QStringLiteral("RussianLangMI"));
    if (!RussianItem)
        for (QAction* A : Main->Menus->ListLanguageMI->actions())
            if (A->objectName() == QLatin1String("RussianLangMI"))
                RussianItem = A;
    ASSERT_TRUE(RussianItem);
    EXPECT_TRUE(RussianItem->isVisible());
    EXPECT_TRUE(Main->Menus->EnglishLangMI->isChecked());

    // Every text the window shows from a caption, as the manager sees it.
    auto Captions = [this] {
        // Gathers the texts in a fixed order, because the lists for the two languages are compared
        // index by index.
        QStringList Texts;
        for (int I = 0; I < Main->BookmarksTabSet->count(); ++I)
            if (I != 1) // "Online" is a fixed text
                Texts << Main->BookmarksTabSet->tabText(I);
        // The window's own controls (the login dialog it owns has captions of its own).
        QWidget* Content = Main->centralWidget();
        for (TPageButton* B : Content->findChildren<TPageButton*>())
            Texts << B->Caption();
        for (QAction* A : Main->Menus->PPSettings->actions())
            if (!A->text().isEmpty() && A->menu() != Main->Menus->ListLanguageMI)
                Texts << A->text();
        // A button showing only its menu's arrow has no caption.
        for (QPushButton* B : Content->findChildren<QPushButton*>())
            if (const QString Text =
                    B->text().remove(QRegularExpression(QStringLiteral("^[\u25BE\u25B4] *")));
                !Text.isEmpty())
                Texts << Text;
        // The account tabs' boxes show their placeholder as grey text in the box.
        for (QLineEdit* E : Content->findChildren<QLineEdit*>()) {
            // Where the grey hint is written into the box itself, the text is the caption; in
            // other boxes it is Qt's own placeholder.
            const QString Text =
                TAccountPages::IsSearchPlaceholderShown(E) ? E->text() : E->placeholderText();
            if (!Text.isEmpty())
                Texts << Text;
        }
        return Texts;
    };
    const QStringList English = Captions();
    // Guards against a search that finds next to nothing: two nearly empty lists would match and
    // prove little.
    ASSERT_GT(English.size(), 40);
    RussianItem->trigger();
    EXPECT_EQ(CurrLang, QStringLiteral("ru"));
    EXPECT_TRUE(RussianItem->isChecked());
    EXPECT_FALSE(Main->Menus->EnglishLangMI->isChecked());
    const QStringList Translated = Captions();
    // The lengths must agree before the loop, which uses the same index for both lists. Each text
    // then has to be the English one with "RU " in front, so "Close" must read "RU Close"; a
    // caption that was forgotten shows up as unchanged.
    ASSERT_EQ(Translated.size(), English.size());
    for (int I = 0; I < English.size(); ++I)
        EXPECT_EQ(Translated[I], QStringLiteral("RU ") + English[I]);
    EXPECT_EQ(Main->BookmarksTabSet->tabText(1), QStringLiteral("Online"));
    EXPECT_TRUE(Main->AccountsCountText().startsWith(QStringLiteral("RU "))) << "counters follow";
    // The choice also has to reach the profile, as that is what carries it over to the next start.
    const TOptionsSection* Lang =
        Main->Session().ProFile()->FindOptionsSection(QStringLiteral("SettingsLang"));
    ASSERT_TRUE(Lang);
    EXPECT_EQ(Lang->FindOption(QStringLiteral("CurrLang"))->Value().toString(), QStringLiteral("ru"));
    SavePicture(Main.get(), QStringLiteral("language-ru"));

    // The ticked item again changes nothing.
    RussianItem->trigger();
    // Triggering a checkable item can take its tick away, so a second click on the current
    // language must leave the tick as well as the texts.
    EXPECT_TRUE(RussianItem->isChecked());
    EXPECT_EQ(Captions(), Translated);

    Main->Menus->EnglishLangMI->trigger();
    EXPECT_EQ(CurrLang, QStringLiteral("en"));
    // Going back must give exactly the first list, with no trace of the other language.
    EXPECT_EQ(Captions(), English);
}

// A memo window of failed restores, open when the manager switches the language, takes the new
// language's caption, label and Close button as the main window does, and the old ones back.
TEST_F(MainWindowTest, TheMemoWindowFollowsALanguageChange) {
    WriteRussianLanguage(ProgramPath(QStringLiteral("Languages")));
    Create();
    Main->StartTimerTimer();
    Main->show();
    QAction* RussianItem = nullptr;
    for (QAction* A : Main->Menus->ListLanguageMI->actions())
        if (A->objectName() == QLatin1String("RussianLangMI"))
            RussianItem = A;
    ASSERT_TRUE(RussianItem);
    // The rows hold pointers because a language switch rewrites the caption variables themselves.
    const struct {
        int Code;
        const QString* Caption;
        const QString* Label;
    } Kinds[] = {{130, &cRestoreAccounts, &cFailedToRestoreOneOrMoreAccounts},
                 {134, &cRestoreGroups, &cFailedToRestoreOneOrMoreGroups}};
    for (const auto& K : Kinds) {
        SCOPED_TRACE(K.Code);
        // Copies of the English texts, taken before the switch. Read afterwards, the variables
        // would already be Russian and the comparison would look for "RU " twice.
        const QString Caption = *K.Caption, Label = *K.Label + QLatin1Char(':'),
                      Close = cWCTTradePositionsFormClose;
        TBaseMessage Mess(K.Code, QVariantList{QStringLiteral("1001: no such group")});
        Mess.AddParametersInList();
        Main->ServerMess->OnServerMessage(nullptr, &Mess);
        QPointer<TMemoMessageForm> Form = MemoMessageForm;
        ASSERT_TRUE(Form);
        // The width is read only once the window is on screen and its layout is settled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        const int EnglishWidth = Form->width();
        RussianItem->trigger();
        ASSERT_EQ(CurrLang, QStringLiteral("ru"));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("RU ") + Caption);
        EXPECT_EQ(Form->LabelMessageCaption()->text(), QStringLiteral("RU ") + Label);
        EXPECT_EQ(Form->BtnClose()->Caption().Text(), QStringLiteral("RU ") + Close);
        EXPECT_GE(Form->width(), EnglishWidth) << "the longer label widens the window";
        EXPECT_LE(Form->LabelMessageCaption()->geometry().right(), Form->width());
        // The error text came from the server and is no caption, so the switch must not touch it.
        EXPECT_EQ(Form->RichEditText()->toPlainText(), QStringLiteral("1001: no such group"));
        SavePicture(Form, QStringLiteral("memo-language-ru-%1").arg(K.Code));
        // Besides checking the way back, this puts the captions in English for the next round,
        // which copies them anew.
        Main->Menus->EnglishLangMI->trigger();
        EXPECT_EQ(Form->windowTitle(), Caption);
        EXPECT_EQ(Form->LabelMessageCaption()->text(), Label);
        EXPECT_EQ(Form->BtnClose()->Caption().Text(), Close);
        Form->close();
        // Deletes the closed window now, so the next kind begins with one of its own and does not
        // add to this one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- Window hooks ---

TEST_F(MainWindowTest, WindowHooksActOnlyOnTheMessagesTheyName) {
    Create();
    Main->StartTimerTimer();
    Main->show();
    const QString Traffic = Main->StatusBar->StatusPanelText(3);
    // None of these messages belongs to the window, so each must be refused without a side effect
    // on the counter or the traffic panel. Zero is among them while no bring-to-front message has
    // been registered.
    for (unsigned Msg : {0u, 0x1234u, unsigned(WM_LBUTTONUP)}) {
        EXPECT_FALSE(Main->WndProc(Msg, 5, 5)) << Msg;
        EXPECT_EQ(Main->BringToFrontCount, 0);
        EXPECT_EQ(Main->StatusBar->StatusPanelText(3), Traffic);
    }
    // The number is static and shared by all windows, so it is set back to 0 further down.
    TMainForm::BringToFrontMessage = 0xC123;
    // Minimised from maximised, the window comes back maximised.
    Main->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_TRUE(Main->WndProc(0xC123, 0, 0));
    EXPECT_EQ(Main->BringToFrontCount, 1);
    // Only the minimised flag is removed. Restoring to the normal state would lose the fact that
    // the window had been maximised.
    EXPECT_EQ(Main->windowState(), Qt::WindowMaximized);
    Main->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(Main->WndProc(0, 0, 0)) << "zero is never the bring-to-front message";
    TMainForm::BringToFrontMessage = 0;
    // The registered number is 0 now and equals the message, and still nothing may happen.
    // Otherwise an unregistered number would make every zero message raise the window.
    EXPECT_FALSE(Main->WndProc(0, 0, 0));
    EXPECT_EQ(Main->BringToFrontCount, 1);

    // The updater's download progress takes panel 3 and gives it back.
    AttachLink();
    // The first number is the total and the second the part received, so 40 of 100 puts the bar at
    // 40. The panel's own text is blank while the bar covers it.
    EXPECT_TRUE(Main->WndProc(WM_USER, 100, 40));
    EXPECT_TRUE(Main->StatusBar->AdvPrgrssBrUpdate->isVisible());
    EXPECT_EQ(Main->StatusBar->AdvPrgrssBrUpdate->value(), 40);
    EXPECT_EQ(Main->StatusBar->StatusPanelText(3), QString());
    SavePicture(Main.get(), QStringLiteral("update-progress"));
    // A total of -1 ends the download display. The panel then shows the traffic again, which is
    // "0/0 Kb" because the fake link has carried none.
    EXPECT_TRUE(Main->WndProc(WM_USER, qintptr(-1), 0));
    EXPECT_FALSE(Main->StatusBar->AdvPrgrssBrUpdate->isVisible());
    EXPECT_EQ(Main->StatusBar->StatusPanelText(3), QStringLiteral("0/0 Kb"));
}
