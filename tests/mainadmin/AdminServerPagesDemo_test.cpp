// The administrator's server pages logged in at the demo peer: the monitor's values, its reload and
// its restart (asked first); the main settings changed and applied, a bad value refused without a
// request; the journal list and a download into the journal folder that is then opened; an address
// range and a data feed added, changed and deleted (the deletions asked first); a prototype server
// added, and its page left when the manager loses it; a list value's drop-down opened with one
// click; the plug-ins page (its button hidden) with its tool bar, its popup opening the plug-in
// window and its sort column shared with the options page. Each page is pictured.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/ServerPlugin.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ManagerRights.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "components/KELMHint/KELMHint.h"
#include "connections/windows/SystemMessage.h"
#include "grids/ServerGridFill.h"
#include "model/Structure.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

class TRecordingShell : public Desktop::TDesktopShell {
public:
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toLocalFile();
        return true;
    }
    QStringList Opened;
};

class AdminServerPagesTest : public MainAccountsTest {
protected:
    // Answers the next question of the main window; Asked gets its text.
    void AnswerNextQuestion(bool Yes, QString* Asked = nullptr) {
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Yes, Asked] {
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
                Poll->deleteLater();
                if (Asked)
                    *Asked = Q->Label1()->text();
                Q->done(Yes ? TSystemMessageForm::mrOk : TSystemMessageForm::mrNo);
            }
        });
        Poll->start(20);
    }
    // The administrator tab with the page of that button, its grid rebuilt until Done.
    bool OpenPage(const char* Button, TStringGrid* Grid, const std::function<bool()>& Done) {
        if (Main->ActiveTab() != 6)
            QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(6).center());
        QTest::mouseClick(Main->SubPageBars->SubPageButton(QLatin1String(Button)), Qt::LeftButton);
        return Rebuilt(Grid, Done);
    }
    // Rebuilds until Done: a list the page asked for is drawn on the tick after it arrived.
    bool Rebuilt(TStringGrid* Grid, const std::function<bool()>& Done) {
        (void)Grid;
        for (int Try = 0; Try < 15; ++Try) {
            Clock->Advance(2100);
            if (PumpUntil([&] { return Done() && !Main->StatusBar->IsPreloaderShown(); },
                          std::chrono::seconds(1)))
                return true;
        }
        return false;
    }
    static int RowOf(TStringGrid* Grid, const QString& Caption, int Col = 0) {
        for (int R = 1; R < Grid->RowCount(); ++R)
            if (Grid->Cells(Col, R) == Caption)
                return R;
        return -1;
    }
    // A left click on a cell as the mouse gives it.
    static void ClickCell(TStringGrid* Grid, int ACol, int ARow, QPoint Offset = {}) {
        Grid->scrollTo(Grid->model()->index(ARow - 1, ACol));
        const QRect R = Grid->CellRect(ACol, ARow);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Offset.isNull() ? R.center() : R.topLeft() + Offset);
    }
    // Types into the cell's editor and leaves it there for the next click to take.
    static void TypeInto(TStringGrid* Grid, int ACol, int ARow, const QString& Text) {
        if (Grid->currentIndex() != Grid->model()->index(ARow - 1, ACol) || !Grid->EditorMode())
            Grid->ShowInplaceEdit(ACol, ARow);
        // The grid may replace its cell editor whenever events run: a guarded pointer.
        const QPointer<QLineEdit> Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
        ASSERT_TRUE(Editor);
        Editor->selectAll();
        QTest::keyClicks(Editor, Text);
    }
    static void ClickHead(TStringGrid* Grid, int ACol) {
        QTest::mouseClick(Grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, Grid->CellRect(ACol, 0).center());
    }
    static QStringList Column(TStringGrid* Grid, int ACol) {
        QStringList Texts;
        for (int R = 1; R < Grid->RowCount(); ++R)
            Texts << Grid->Cells(ACol, R);
        return Texts;
    }
    // Runs the popup item and reports the plug-in window it opened: its mode (the name row is
    // hidden when editing) and the plug-in it holds.
    struct TOpenedPlugin {
        bool Opened = false;
        bool Editing = false;
        QString Name;
    };
    TOpenedPlugin RunPluginItem(QAction* Item) {
        TOpenedPlugin Seen;
        QPointer<QTimer> Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, &Seen] {
            if (!ServerPluginForm || !ServerPluginForm->isVisible())
                return;
            Poll->deleteLater();
            Seen = {true, ServerPluginForm->NameEdt->isHidden(), ServerPluginForm->NameEdt->text()};
            ServerPluginForm->close();
        });
        Poll->start(20);
        Item->trigger();
        PumpUntil([] { return !ServerPluginForm; }, std::chrono::seconds(1));
        if (Poll)
            Poll->deleteLater();
        return Seen;
    }
    // The notice was shown; it is closed, as the manager would, so it takes no later click.
    bool NoticeShown(const QString& Text) {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Notice = qobject_cast<TSystemMessageForm*>(W); Notice && Notice->isVisible())
                Notice->close();
        Pump(50);
        return Trace.contains(QStringLiteral("Notice: ") + Text);
    }
};

TEST_F(AdminServerPagesTest, MonitorReloadsTheArchiveAndAsksBeforeARestart) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->MonitorGrid();
    ASSERT_TRUE(OpenPage("MonitorButtonPnl", Grid,
                         [&] { return !Grid->Cells(1, RowOf(Grid, cMGServerVersion)).isEmpty(); }));
    EXPECT_EQ(Grid->Cells(1, RowOf(Grid, cMGServerVersion)), QStringLiteral("1.0.0"));
    EXPECT_EQ(Grid->Cells(1, RowOf(Grid, cMGMarketState)), QStringLiteral("Open"));
    EXPECT_EQ(Grid->Cells(1, RowOf(Grid, cMGTotalConnections)),
              QString::number(Main->Session().Data->ServerMonitorInfo.TotalConnections));
    SavePicture(Main.get(), QStringLiteral("admin-monitor"));

    const int Restart = RowOf(Grid, cMSGRestartServer);
    ASSERT_TRUE(Grid->HasButton(1, Restart));
    QString Asked;
    AnswerNextQuestion(false, &Asked);
    ClickCell(Grid, 1, Restart, {10, 8});
    ASSERT_TRUE(PumpUntil([&] { return !Asked.isEmpty(); }));
    EXPECT_EQ(Asked, cMSGRestartServer + QStringLiteral("?"));
    Pump(300);
    EXPECT_EQ(RequestsOf(1057), 0);
    AnswerNextQuestion(true);
    ClickCell(Grid, 1, Restart, {10, 8});
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1057) == 1; }));
    EXPECT_FALSE(Main->AdminReferencePages->RestoreAccountsLoadBtn->isEnabled());

    const int Reload = RowOf(Grid, cMGReloadArchive);
    ASSERT_TRUE(Grid->HasButton(1, Reload));
    ClickCell(Grid, 1, Reload, {10, 8});
    EXPECT_FALSE(Grid->HasButton(1, Reload));
    EXPECT_EQ(Grid->Cells(1, Reload), cMGLoading + QStringLiteral("..."));
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1106) == 1; }));
}

TEST_F(AdminServerPagesTest, MainSettingsApplyOnlyWhenEveryValueConverts) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->MainSettingsGrid();
    ASSERT_TRUE(OpenPage("MainSettingsButtonPnl", Grid,
                         [&] { return RowOf(Grid, cMSGServerName) > 0 && !Grid->Cells(1, RowOf(Grid, cMSGServerName)).isEmpty(); }));
    EXPECT_EQ(Grid->RowCount(), 120); // the super manager's rows
    const auto& Settings = Main->Session().Data->ServerMainSettingsInfo;
    const int Delay = RowOf(Grid, cMSGCloseMarketDelay);
    const int Coverage = RowOf(Grid, cFixTypeOfCoverage);
    EXPECT_EQ(Grid->Cells(1, Delay), QString::number(Settings.CloseMarketQuoteDelay));
    SavePicture(Main.get(), QStringLiteral("admin-main-settings"));
    const int OldDelay = Settings.CloseMarketQuoteDelay;
    const int NewDelay = OldDelay + 17;
    const int Apply = Grid->RowCount() - 1;

    // A good value above a bad one: nothing is sent and the record keeps both.
    Grid->SetCells(1, Delay, QString::number(NewDelay));
    Grid->SetCells(1, Coverage, QStringLiteral("Somewhere"));
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_TRUE(NoticeShown(cLSWrongFormat + QStringLiteral(": ") + cFixTypeOfCoverage));
    EXPECT_EQ(Grid->Row(), Coverage);
    Pump(300);
    EXPECT_EQ(RequestsOf(1056), 0);
    EXPECT_EQ(Settings.CloseMarketQuoteDelay, OldDelay);

    // A port no TCP port can be is refused and named.
    Grid->SetCells(1, Coverage, cFixMT4Coverage);
    const int Port = RowOf(Grid, cMSGServerPort);
    const QString OldPort = Grid->Cells(1, Port);
    Grid->SetCells(1, Port, QStringLiteral("99999"));
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_TRUE(NoticeShown(cLSWrongFormat + QStringLiteral(": ") + cMSGServerPort));
    EXPECT_EQ(Grid->Row(), Port);
    Pump(300);
    EXPECT_EQ(RequestsOf(1056), 0);
    Grid->SetCells(1, Port, OldPort);

    // The autoload period is checked as soon as its edit ends.
    const int MaxPeriod = RowOf(Grid, cMSGMaxQuoteArchiveLoadPeriod);
    TypeInto(Grid, 1, MaxPeriod, QStringLiteral("12a"));
    ClickCell(Grid, 1, Delay);
    EXPECT_EQ(Grid->Cells(1, MaxPeriod), QString::number(Settings.MaxQuoteArchiveLoadPeriod));
    EXPECT_TRUE(NoticeShown(cMSGInvalidParametersFormat));

    // A number that does not read stays in its cell, framed, its reason beside it wherever the
    // pointer goes, until it is mended.
    const int Border = RowOf(Grid, cMSGCheckBorder);
    TypeInto(Grid, 1, Border, QStringLiteral("12a.5"));
    ClickCell(Grid, 1, Delay);
    const auto BorderHint = [&]() -> TKELMHint* {
        auto* E = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
        auto* H = E && Grid->Row() == Border ? E->findChild<TKELMHint*>(QStringLiteral("CellErrorHint")) : nullptr;
        return H && H->isVisible() ? H : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return BorderHint() != nullptr; }));
    EXPECT_EQ(BorderHint()->HintText(), cMSGCheckBorder + QStringLiteral(": ") + cLSWrongFormat);
    EXPECT_EQ(Grid->Cells(1, Border), QStringLiteral("12a.5"));
    QTest::mouseMove(Grid->viewport(), Grid->CellRect(0, Delay).center());
    Pump(50);
    EXPECT_TRUE(BorderHint()) << "the reason went with the pointer";
    SavePicture(Main.get(), QStringLiteral("admin-main-settings-check-border-refused"));
    Grid->HideInplaceEdit();
    Grid->SetCells(1, Border, QString::number(Settings.CheckBorder));

    Grid->SetCells(1, Coverage, cFixMT4Coverage);
    ClickCell(Grid, 1, Apply, {10, 8});
    ASSERT_TRUE(PumpUntil([&] { return Settings.CloseMarketQuoteDelay == NewDelay; }));
    EXPECT_EQ(RequestsOf(1056), 1);
    EXPECT_EQ(Settings.TypeOfCoverage, Unit_QueryTypes::tocMT4Coverage);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->Cells(1, Delay) == QString::number(NewDelay); }));
}

// Apply and a list's Add send once and wait for their own verdict only: a refusal with or without a
// text of its own, a success whose list never comes, or silence give the page back with the reason.
TEST_F(AdminServerPagesTest, MainSettingsAndAListChangeWaitForTheirOwnVerdictAndNeverForGood) {
    constexpr int cBoundMs = 2500;
    TRequestWait::SetDefaultTimeoutMs(cBoundMs);
    struct TRestore {
        ~TRestore() { TRequestWait::SetDefaultTimeoutMs(60000); }
    } Restore;
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->MainSettingsGrid();
    ASSERT_TRUE(OpenPage("MainSettingsButtonPnl", Grid, [&] {
        return RowOf(Grid, cMSGServerName) > 0 && !Grid->Cells(1, RowOf(Grid, cMSGServerName)).isEmpty();
    }));
    const int Apply = Grid->RowCount() - 1;
    Peer->RefuseRequests(1056, TDemoPeer::cNoRight, 1);
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_FALSE(Grid->isEnabled());
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_TRUE(PumpUntil([&] { return Grid->isEnabled() && NoticeShown(cSMTOperationForbidden); }));
    EXPECT_EQ(RequestsOf(1056), 1);
    Peer->RefuseRequests(1056, 192, 1);
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_TRUE(PumpUntil([&] { return Grid->isEnabled() && NoticeShown(ErrorCodeText(192)); }));
    EXPECT_EQ(RequestsOf(1056), 2);
    Peer->DelayAnswers(1056, cBoundMs + 3000, 1);
    ClickCell(Grid, 1, Apply, {10, 8});
    EXPECT_FALSE(Grid->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1056) == 3; }));
    EXPECT_TRUE(PumpUntil([&] { return Grid->isEnabled() && NoticeShown(cNoAnswerFromServer); },
                          std::chrono::milliseconds(cBoundMs + 5000)));
    SavePicture(Main.get(), QStringLiteral("wait-main-settings-no-answer"));
    EXPECT_EQ(RequestsOf(1056), 3);

    TStringGrid* Feeds = Main->ServerPages->DataFeedsGrid();
    ASSERT_TRUE(OpenPage("DataFeedsButtonPnl", Feeds, [&] { return Feeds->RowCount() == 4; }));
    Peer->RefuseRequests(1053, 192, 1);
    ClickCell(Feeds, 0, 3);
    TypeInto(Feeds, 1, 3, QStringLiteral("10.2.0.1:7003"));
    ClickCell(Feeds, 3, 3);
    EXPECT_TRUE(PumpUntil([&] { return Feeds->isEnabled() && NoticeShown(ErrorCodeText(192)); }));
    EXPECT_EQ(RequestsOf(1053), 1);
    // Accepted, but the list never comes: the page is usable again all the same.
    Peer->DropRequests(1053, 1);
    ClickCell(Feeds, 0, 3);
    TypeInto(Feeds, 1, 3, QStringLiteral("10.2.0.1:7003"));
    ClickCell(Feeds, 3, 3);
    EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1053) == 2 && Feeds->isEnabled(); }));
    SavePicture(Main.get(), QStringLiteral("wait-data-feeds-unanswered"));
    EXPECT_EQ(RequestsOf(1053), 2);
}

TEST_F(AdminServerPagesTest, AJournalIsDownloadedIntoTheJournalFolderAndOpened) {
    QDir(QDir(ProgramFolder()).filePath(QStringLiteral("Journal"))).removeRecursively();
    TRecordingShell Shell;
    Desktop::SetShell(&Shell);
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->JournalsGrd();
    ASSERT_TRUE(OpenPage("JournalsButtonPnl", Grid, [&] { return Grid->RowCount() == 3; }));
    EXPECT_EQ(RequestsOf(1038), 1);
    EXPECT_TRUE(Grid->Cells(0, 1).startsWith(QStringLiteral("journal0")));
    // The chosen row's "Download" keeps a colour of its own; the file name is coloured as chosen.
    const int Download = GetColumnIndexByCaption(Grid, cMFDownload);
    ASSERT_TRUE(Grid->OnGetCellColor);
    for (const int Col : {0, Download}) {
        QColor Brush = Grid->SelectionColor;
        QFont Font = Grid->font();
        Grid->OnGetCellColor(Grid, Col, 1, true, Brush, Font);
        EXPECT_EQ(Brush, Col == Download ? ColorFromTColor(0xBAEFFE) : Grid->SelectionColor) << Col;
    }
    Grid->SetRow(1);
    SavePicture(Main.get(), QStringLiteral("admin-journals"));

    const auto& Files = Main->Session().Data->JournalFilesInfo;
    const int Row = 1;
    const QString Name = Files[0].FileName;
    QString Asked;
    AnswerNextQuestion(true, &Asked);
    ClickCell(Grid, GetColumnIndexByCaption(Grid, cMFDownload), Row);
    ASSERT_TRUE(PumpUntil([&] { return !Shell.Opened.isEmpty(); }));
    EXPECT_EQ(Asked, cSMDownloadFile + QStringLiteral(" #") + TAdminServerPages::ServerJournalName(Name) +
                         QStringLiteral("?"));
    // Beside the profile, not beside the program; the window says where.
    const QString Folder =
        QFileInfo(Main->ProfileWritePath()).absoluteDir().filePath(QStringLiteral("Journal"));
    EXPECT_EQ(JournalFolder(), Folder);
    const QString Local = QDir(Folder).filePath(Name);
    EXPECT_TRUE(QFileInfo::exists(Local));
    EXPECT_FALSE(
        QFileInfo::exists(QDir(QDir(ProgramFolder()).filePath(QStringLiteral("Journal"))).filePath(Name)));
    EXPECT_EQ(Shell.Opened, QStringList{QFileInfo(Local).absoluteFilePath()});
    EXPECT_TRUE(NoticeShown(cMFJournalSavedIn + QLatin1Char(' ') + QDir::toNativeSeparators(Folder)));
    EXPECT_EQ(Files[0].Status, Structure::jsOpen);
    Desktop::SetShell(nullptr);
}

TEST_F(AdminServerPagesTest, AnAddressRangeIsAddedChangedAndDeletedAfterAQuestion) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->IPAccessGrid();
    ASSERT_TRUE(OpenPage("IPAccessButtonPnl", Grid, [&] { return Grid->RowCount() == 3; }));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Grid->Cells(0, 2), ServerGridFill::AddRowText());
    SavePicture(Main.get(), QStringLiteral("admin-ip-access"));

    // A range typed backwards is refused without a request.
    ClickCell(Grid, 0, 2);
    EXPECT_EQ(Grid->Cells(3, 2), cDFGAddDataFeed);
    TypeInto(Grid, 1, 2, QStringLiteral("10.0.0.9"));
    TypeInto(Grid, 2, 2, QStringLiteral("10.0.0.1"));
    SavePicture(Main.get(), QStringLiteral("admin-ip-access-adding"));
    ClickCell(Grid, 3, 2);
    EXPECT_TRUE(NoticeShown(cSMWrongIPAccessAddress));
    TypeInto(Grid, 1, 2, QStringLiteral("10.0.0.1"));
    TypeInto(Grid, 2, 2, QStringLiteral("10.0.0.9"));
    ClickCell(Grid, 3, 2);
    ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1049) == 1; }));
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->RowCount() == 4 && Grid->isEnabled(); }));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("10.0.0.9"));

    ClickCell(Grid, 3, 2);
    EXPECT_EQ(Grid->Cells(3, 2), cMSGApply);
    TypeInto(Grid, 2, 2, QStringLiteral("10.0.0.20"));
    ClickCell(Grid, 3, 2);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->Cells(2, 2) == QLatin1String("10.0.0.20") && Grid->Cells(3, 2) == cDFGEditDataFeed; }));
    EXPECT_EQ(RequestsOf(1050), 1);

    QString Asked;
    AnswerNextQuestion(false, &Asked);
    ClickCell(Grid, 4, 2);
    ASSERT_TRUE(PumpUntil([&] { return !Asked.isEmpty(); }));
    Pump(300);
    EXPECT_EQ(RequestsOf(1051), 0);
    AnswerNextQuestion(true);
    ClickCell(Grid, 4, 2);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->RowCount() == 3 && Grid->isEnabled(); }));
    EXPECT_EQ(RequestsOf(1051), 1);
    EXPECT_EQ(Main->Session().Data->IPDiapasons.size(), 1u);
}

TEST_F(AdminServerPagesTest, ADataFeedIsAddedChangedAndDeletedAfterAQuestion) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->DataFeedsGrid();
    ASSERT_TRUE(OpenPage("DataFeedsButtonPnl", Grid, [&] { return Grid->RowCount() == 4; }));
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("Feed-A"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("127.0.0.1:7001"));
    SavePicture(Main.get(), QStringLiteral("admin-data-feeds"));

    ClickCell(Grid, 0, 3);
    EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral("TCP2"));
    TypeInto(Grid, 1, 3, QStringLiteral("feed.example.com:7003"));
    ClickCell(Grid, 3, 3);
    EXPECT_TRUE(NoticeShown(cSMWrongDataFeedAddress));
    TypeInto(Grid, 1, 3, QStringLiteral("10.2.0.1:7003"));
    ClickCell(Grid, 3, 3);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->RowCount() == 5 && Grid->isEnabled(); }));
    EXPECT_EQ(RequestsOf(1053), 1);
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("10.2.0.1:7003"));

    ClickCell(Grid, 3, 3);
    TypeInto(Grid, 1, 3, QStringLiteral("10.2.0.2:7004"));
    ClickCell(Grid, 3, 3);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->Cells(1, 3) == QLatin1String("10.2.0.2:7004") && Grid->Cells(3, 3) == cDFGEditDataFeed; }));
    EXPECT_EQ(RequestsOf(1054), 1);

    QString Asked;
    AnswerNextQuestion(true, &Asked);
    const QString Block = Grid->Cells(0, 3);
    ClickCell(Grid, 4, 3);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->RowCount() == 4 && Grid->isEnabled(); }));
    EXPECT_EQ(Asked, cDFGDeleteDataFeed + QLatin1Char(' ') + Block + QStringLiteral("?"));
    EXPECT_EQ(RequestsOf(1055), 1);
}

TEST_F(AdminServerPagesTest, APrototypeServerIsListedOnlyAfterTheServerAnswers) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->PrototypeServersGrid();
    ASSERT_TRUE(OpenPage("PrototypeServersButtonPnl", Grid, [&] { return Grid->RowCount() == 3; }));
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("Prototype"));
    SavePicture(Main.get(), QStringLiteral("admin-prototype-servers"));

    ClickCell(Grid, 0, 2);
    EXPECT_EQ(Grid->Cells(0, 2), cPGPrototypeServer + QStringLiteral("2"));
    TypeInto(Grid, 0, 2, QStringLiteral("Backup"));
    TypeInto(Grid, 1, 2, QStringLiteral("10.3.0.1:4903"));
    ClickCell(Grid, 2, 2);
    // Sent; the local list waits for the server.
    EXPECT_EQ(Main->Session().Data->PrototypeServers.size(), 1u);
    EXPECT_FALSE(Grid->isEnabled());
    ASSERT_TRUE(
        PumpUntil([&] { return Main->Session().Data->PrototypeServers.size() == 2 && Grid->isEnabled(); }));
    EXPECT_EQ(RequestsOf(2090), 1);
    EXPECT_GT(Main->Session().Data->PrototypeServers[1].ID, 1);
    ASSERT_TRUE(Rebuilt(Grid, [&] { return Grid->RowCount() == 4; }));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("10.3.0.1:4903"));
}

TEST_F(AdminServerPagesTest, AListValueOpensItsListWithOneClick) {
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->MainSettingsGrid();
    ASSERT_TRUE(OpenPage("MainSettingsButtonPnl", Grid,
                         [&] { return !Grid->Cells(1, RowOf(Grid, cMSGServerName)).isEmpty(); }));
    const int Period = RowOf(Grid, cMSGPeriodOfCleaningDemoAccount);
    const int Delay = RowOf(Grid, cMSGCloseMarketDelay);
    // A typed value is not opened by a single click on a cell not yet chosen.
    ClickCell(Grid, 1, Delay);
    EXPECT_FALSE(Grid->EditorMode());
    ClickCell(Grid, 1, Period);
    ASSERT_TRUE(Grid->EditorMode());
    auto* Combo = qobject_cast<QComboBox*>(Grid->indexWidget(Grid->currentIndex()));
    ASSERT_TRUE(Combo);
    EXPECT_EQ(Combo->count(), 4);
    EXPECT_EQ(Combo->currentText(), Grid->Cells(1, Period));
    ASSERT_TRUE(PumpUntil([&] { return Combo->view()->isVisible(); }));
    SavePicture(Main.get(), QStringLiteral("admin-main-settings-list"));
    Combo->hidePopup();
    Grid->HideInplaceEdit();
}

TEST_F(AdminServerPagesTest, ThePluginsPageListsItsPluginsAndSharesItsSortWithTheOptionsPage) {
    ASSERT_TRUE(LoginToDemo());
    const QString Copyright = QStringLiteral("(c) Kelm");
    Main->ServerPages->Plugins = {
        {QStringLiteral("Bridge"), QStringLiteral("2.1"), Copyright, QStringLiteral("bridge.dll"), true},
        {QStringLiteral("Mailer"), QStringLiteral("1.0"), Copyright, QStringLiteral("mailer.dll"), false},
        {QStringLiteral("Audit"), QStringLiteral("3.0"), Copyright, QStringLiteral("audit.dll"), true}};
    TStringGrid* Plugins = Main->ServerPages->PluginsSettingsGrid();
    TStringGrid* Options = Main->AdminReferencePages->OptionsSettingsGrid();
    // The options page first: its tool buttons go when the plug-ins page comes.
    ASSERT_TRUE(OpenPage("OptionsSettingsButtonPnl", Options, [&] { return Options->RowCount() == 3; }));
    const QStringList OptionsByName = Column(Options, 0);

    // The page's button is not in the window's layout; its click handler shows the page.
    TPageButton* Button = Main->SubPageBars->SubPageButton(QStringLiteral("PluginsSettingsButtonPnl"));
    EXPECT_FALSE(Button->isVisibleTo(Main.get()));
    Main->SubPageBars->SubPageButtonClick(Button);
    ASSERT_TRUE(Rebuilt(Plugins, [&] { return Plugins->isVisible() && Plugins->RowCount() == 4; }));
    EXPECT_EQ(Column(Plugins, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Plugins->Cells(GetColumnIndexByCaption(Plugins, cMFPluginStatus), 2), cOPSOptionsSettingNotUse);
    const TAdminServerPages& Page = *Main->ServerPages;
    const std::pair<QPushButton*, QString> Bar[] = {
        {Page.AddPluginBtn, cATBAdd},           {Page.PluginMoveUpBtn, cFixMoveUp},
        {Page.PluginMoveDownBtn, cFixMoveDown}, {Page.RemovePluginBtn, cMFdelete},
        {Page.EditPluginBtn, cBTNEdit},         {Page.ChangePluginStatusBtn, cOPSOptionsSettingUse},
        {Page.UploadPluginBtn, cFixUpload}};
    int Right = 0;
    for (const auto& [B, Caption] : Bar) {
        ASSERT_TRUE(B);
        EXPECT_TRUE(B->isVisible()) << Caption.toStdString();
        // Moving and uploading show a picture named by its hint.
        const bool Picture = !B->icon().isNull();
        EXPECT_EQ(Picture ? B->toolTip() : B->text(), Caption);
        EXPECT_EQ(Picture, B->text().isEmpty()) << Caption.toStdString();
        EXPECT_GE(B->width(), 75);
        EXPECT_GE(B->width(), B->fontMetrics().horizontalAdvance(B->text())) << Caption.toStdString();
        EXPECT_GT(B->x(), Right) << Caption.toStdString(); // left to right in bar order, apart
        Right = B->geometry().right();
    }
    for (const char* Name : {"NewOptionSettingsBtn", "OptionsTypeNameBtn"})
        EXPECT_FALSE(
            Main->SubPageBars->StatusBrokersPanel->findChild<QWidget*>(QLatin1String(Name))->isVisible())
            << Name;
    SavePicture(Main.get(), QStringLiteral("admin-plugins"));

    // A sort chosen here is the options page's when it opens, and back.
    const int Version = GetColumnIndexByCaption(Plugins, cMFPluginVersion);
    ClickHead(Plugins, 1);
    EXPECT_EQ(Main->AdminReferencePages->FSortOptionSettingIndex, 1);
    ASSERT_TRUE(OpenPage("OptionsSettingsButtonPnl", Options, [&] { return Options->isVisible(); }));
    EXPECT_EQ(Options->SortSettings.Column, 1);
    QStringList BySymbol = OptionsByName;
    std::sort(BySymbol.begin(), BySymbol.end(), [&](const QString& A, const QString& B) {
        return Options->Cells(1, int(Column(Options, 0).indexOf(A)) + 1) <
               Options->Cells(1, int(Column(Options, 0).indexOf(B)) + 1);
    });
    EXPECT_EQ(Column(Options, 0), BySymbol);
    EXPECT_NE(Column(Options, 0), OptionsByName); // the demo's options differ in the two orders

    ClickHead(Options, 0);
    EXPECT_EQ(Main->AdminReferencePages->FSortOptionSettingIndex, 0);
    ClickHead(Options, Version);
    EXPECT_EQ(Main->AdminReferencePages->FSortOptionSettingIndex, Version);
    Main->SubPageBars->SubPageButtonClick(Button);
    ASSERT_TRUE(Rebuilt(Plugins, [&] { return Plugins->isVisible(); }));
    EXPECT_EQ(Column(Plugins, GetColumnIndexByCaption(Plugins, cMFPluginName)),
              (QStringList{QStringLiteral("Mailer"), QStringLiteral("Bridge"), QStringLiteral("Audit")}));

    // The popup: the editor's Add and Edit, the list's own items, "Auto arrange". Edit opens the
    // window on the chosen row's plug-in, whatever the sort did to the rows.
    ASSERT_TRUE(Plugins->PopupMenu);
    QStringList Items;
    for (QAction* A : Plugins->PopupMenu->actions())
        Items << (A->isSeparator() ? QStringLiteral("-") : A->text());
    EXPECT_EQ(Items, (QStringList{cDFGAddDataFeed, cBTNEdit, cMFdelete, cOPSOptionsSettingUse, cFixMoveUp,
                                  cFixMoveDown, QStringLiteral("-"), CoAutoSize}));
    const QList<QAction*> Actions = Plugins->PopupMenu->actions();
    const int Audit = RowOf(Plugins, QStringLiteral("Audit"), GetColumnIndexByCaption(Plugins, cMFPluginName));
    QTest::mouseClick(Plugins->viewport(), Qt::RightButton, {}, Plugins->CellRect(1, Audit).center());
    Pump(50);
    Plugins->PopupMenu->close();
    EXPECT_EQ(Plugins->Row(), Audit);
    const TOpenedPlugin Edited = RunPluginItem(Actions[1]);
    EXPECT_TRUE(Edited.Opened);
    EXPECT_TRUE(Edited.Editing);
    EXPECT_EQ(Edited.Name, QStringLiteral("Audit"));
    const TOpenedPlugin Added = RunPluginItem(Actions[0]);
    EXPECT_TRUE(Added.Opened);
    EXPECT_FALSE(Added.Editing);
    EXPECT_TRUE(Added.Name.isEmpty());
    // Without a plug-in on the chosen row Edit opens nothing.
    Main->ServerPages->Plugins.clear();
    Main->Session().RefreshGrid(sPluginsSettings);
    ASSERT_EQ(Plugins->RowCount(), 2);
    Plugins->SetRow(1);
    EXPECT_FALSE(RunPluginItem(Actions[1]).Opened);

    // The journals page after it shows none of its buttons.
    TStringGrid* Journals = Main->ServerPages->JournalsGrd();
    ASSERT_TRUE(OpenPage("JournalsButtonPnl", Journals, [&] { return Journals->isVisible(); }));
    for (const auto& [B, Caption] : Bar)
        EXPECT_FALSE(B->isVisible()) << Caption.toStdString();
}

// A manager who is no longer the super manager loses the prototype servers: their grid hides, and
// when their page was the chosen one the bar goes to the archived accounts page, if that shows;
// another chosen page stays.
TEST_F(AdminServerPagesTest, LosingThePrototypeServersLeavesTheirPageForTheArchivedAccounts) {
    struct TCase {
        const char* Name;
        const char* Chosen; // the page in view before
        bool RestoreShown;  // the archived accounts page's button shows
        const char* ChosenAfter;
    };
    const TCase Cases[] = {
        {"prototype page chosen", "PrototypeServersButtonPnl", true, "RestoreAccountsButtonPnl"},
        {"archived accounts hidden", "PrototypeServersButtonPnl", false, "PrototypeServersButtonPnl"},
        {"another page chosen", "MonitorButtonPnl", true, "MonitorButtonPnl"},
    };
    ASSERT_TRUE(LoginToDemo());
    TStringGrid* Grid = Main->ServerPages->PrototypeServersGrid();
    TPageButton* Restore = Main->SubPageBars->SubPageButton(QStringLiteral("RestoreAccountsButtonPnl"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Main->Session().UserID = SuperManagerID;
        Main->Session().RedrawPrototypeServerGrid();
        Restore->setVisible(true);
        TPageButton* Chosen = Main->SubPageBars->SubPageButton(QLatin1String(Case.Chosen));
        ASSERT_TRUE(OpenPage(Case.Chosen, Grid, [&] { return Chosen->Tag == 1; }));
        Restore->setVisible(Case.RestoreShown);

        Main->Session().UserID = TDemoDataSet::cSuperManager + 1;
        ASSERT_FALSE(Main->IsSuperManager());
        Main->Session().RedrawPrototypeServerGrid();
        Pump(50);
        EXPECT_TRUE(Grid->isHidden());
        EXPECT_EQ(Main->SubPageBars->SubPageButton(QLatin1String(Case.ChosenAfter))->Tag, 1);
        if (QLatin1String(Case.ChosenAfter) != QLatin1String(Case.Chosen)) {
            EXPECT_NE(Chosen->Tag, 1);
        }
    }
    Main->Session().UserID = SuperManagerID;
    Main->Session().RedrawPrototypeServerGrid();
    Restore->setVisible(true);
}

} // namespace

// A refused entry says which cell is wrong and why, on the cell itself: its editor opens again on
// what was typed, in the error frame, with the balloon under it; the notice leaves the cell in view.
// Typing into the cell takes the frame and the balloon away. Nothing is sent.
TEST_F(AdminServerPagesTest, ARefusedEntryNamesItsCellAndWhy) {
    struct TCase {
        const char* Name;
        bool Feeds;        // the data feeds grid, else the IP access grid
        const char* First; // column 1 as typed
        const char* Last;  // column 2 (IP access only)
        int Column;        // the cell named
        QString* Why;
    };
    const TCase Cases[] = {
        {"range-reversed", false, "10.0.0.9", "10.0.0.1", 2, &cSMIPRangeReversed},
        {"range-first-not-an-address", false, "10.0.0", "10.0.0.9", 1, &cMSGIncorrectAddressFormat},
        {"range-last-part-too-big", false, "10.0.0.1", "10.0.0.256", 2, &cMSGIncorrectAddressFormat},
        {"feed-host-name", true, "feed.example.com:7003", "", 1, &cMSGIncorrectAddressFormat},
        {"feed-without-port", true, "10.2.0.1", "", 1, &cMAFServerPortNotSpecified},
        {"feed-port-zero", true, "10.2.0.1:0", "", 1, &cCUTIncorrectSocetInfo},
        {"feed-port-too-big", true, "10.2.0.1:70000", "", 1, &cCUTIncorrectSocetInfo},
    };
    ASSERT_TRUE(LoginToDemo());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TStringGrid* Grid =
            Case.Feeds ? Main->ServerPages->DataFeedsGrid() : Main->ServerPages->IPAccessGrid();
        const int Rows = Case.Feeds ? 4 : 3;
        ASSERT_TRUE(OpenPage(Case.Feeds ? "DataFeedsButtonPnl" : "IPAccessButtonPnl", Grid,
                             [&] { return Grid->RowCount() == Rows && Grid->isEnabled(); }));
        const int Add = Rows - 1;
        const int Before = RequestsOf(Case.Feeds ? 1053 : 1049);
        ClickCell(Grid, 0, Add);
        TypeInto(Grid, 1, Add, QLatin1String(Case.First));
        if (!Case.Feeds)
            TypeInto(Grid, 2, Add, QLatin1String(Case.Last));
        ClickCell(Grid, 3, Add);
        // The refused cell's editor opens again once the click's events have run; a loaded machine takes its time.
        ASSERT_TRUE(PumpUntil([&] {
            auto* E = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
            const auto* H = E ? E->findChild<TKELMHint*>(QStringLiteral("CellErrorHint")) : nullptr;
            return H && H->isVisible();
        }));

        // The grid may replace its cell editor whenever events run: a guarded pointer.
        const QPointer<QLineEdit> Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
        ASSERT_TRUE(Editor);
        EXPECT_EQ(Grid->currentIndex().column(), Case.Column);
        EXPECT_EQ(Editor->text(), QLatin1String(Case.Column == 1 ? Case.First : Case.Last));
        EXPECT_TRUE(Editor->property("kelmError").toBool());
        auto* Hint = Editor->findChild<TKELMHint*>(QStringLiteral("CellErrorHint"));
        ASSERT_TRUE(Hint);
        EXPECT_TRUE(Hint->isVisible());
        EXPECT_EQ(Hint->HintText(), Grid->Cells(Case.Column, 0) + QStringLiteral(": ") + *Case.Why);
        const QRect Cell(Editor->mapToGlobal(QPoint(0, 0)), Editor->size());
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Notice = qobject_cast<TSystemMessageForm*>(W); Notice && Notice->isVisible()) {
                EXPECT_FALSE(Notice->frameGeometry().intersects(Cell))
                    << Notice->Label1()->text().toStdString();
            }
        SavePicture(Main.get(), QStringLiteral("admin-refused-") + QLatin1String(Case.Name));
        EXPECT_EQ(RequestsOf(Case.Feeds ? 1053 : 1049), Before);

        QTest::keyClicks(Editor, QStringLiteral("1"));
        ASSERT_TRUE(Editor);
        EXPECT_FALSE(Editor->property("kelmError").toBool());
        Pump(50);
        // The balloon went with the frame, or with its editor.
        const auto* Gone = Editor ? Editor->findChild<TKELMHint*>(QStringLiteral("CellErrorHint")) : nullptr;
        EXPECT_TRUE(!Gone || !Gone->isVisible());
        // Cancel: the row as the server has it.
        ClickCell(Grid, 4, Add);
        NoticeShown(QString());
    }
}
