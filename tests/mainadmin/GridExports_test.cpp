// The main window's grid exports from their popup items on the demo broker: the proposed file
// names (title, the server's date, the period), the page's head and the workbook.

#include "mainaccounts/MainAccounts_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "connections/windows/SystemMessage.h"
#include "export/GridExport.h"
#include "main/pages/GridExports.h"
#include "main/pages/ReportsPage.h"
#include "platform/Desktop.h"
#include "platform/FakeLauncher.h"
#include "platform/FileDialogProbe.h"
#include "platform/UnreadableFolder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class TAnsweringShell : public Desktop::TDesktopShell {
public:
    QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString&) override {
        Proposed << FileName;
        return Answer.isEmpty() ? QString() : Answer + FileName.section(QLatin1Char('.'), -1).prepend('.');
    }
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toLocalFile();
        return !NoBrowser;
    }
    QString Answer; // the chosen path without its extension; empty: cancelled
    bool NoBrowser = false;
    QStringList Proposed, Opened;
};

class GridExportsTest : public MainAccountsTest {
protected:
    void SetUp() override {
        MainAccountsTest::SetUp();
        Desktop::SetShell(&Shell);
    }
    void TearDown() override {
        Desktop::SetShell(nullptr);
        MainAccountsTest::TearDown();
    }
    bool Run(const char* Item) {
        QAction* A = nullptr;
        for (QAction* Each : Main->findChildren<QAction*>(QLatin1String(Item)))
            A = Each;
        if (!A)
            return false;
        A->trigger();
        return true;
    }
    static QByteArray Read(const QString& Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    TAnsweringShell Shell;
    QTemporaryDir Dir;
};

TEST_F(GridExportsTest, ItemsProposeTitleDateAndPeriodAndWriteTheirFiles) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    const QString Today = DashDate(Main->Session().RealServerTime);
    const QString Tab = Main->BookmarksTabSet->tabText(Main->BookmarksTabSet->currentIndex());

    Shell.Answer = Dir.filePath(QStringLiteral("trade"));
    ASSERT_TRUE(Run("ExportToHTMLTradeMI"));
    ASSERT_EQ(Shell.Proposed.size(), 1);
    EXPECT_EQ(Shell.Proposed[0], Tab + QLatin1Char(' ') + Today + QLatin1Char(' ') +
                                     FormatMonthPeriodText(Main->Filters.FilterTrade.DateFilter) +
                                     QStringLiteral(".html"));
    const QByteArray Page = Read(Dir.filePath(QStringLiteral("trade.html")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<label>%1:</label>%2 - %3. </div>")
                                  .arg(cOSAccount)
                                  .arg(Main->Session().UserID)
                                  .arg(Main->Session().ServerName.toHtmlEscaped())
                                  .toUtf8()));
    EXPECT_EQ(Shell.Opened, QStringList{Dir.filePath(QStringLiteral("trade.html"))});

    // The trade report for March 2024: "for" and the month in lower case.
    const TDateTime March1 = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    const TDateTime March31 = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
    Main->ReportsPage->FilterReportTrade.DateFilter = {March1, March31, 2};
    Shell.Answer = Dir.filePath(QStringLiteral("report"));
    ASSERT_TRUE(Run("ReportXLSXReportTradeMenuItem"));
    const QString Month = FormatMonthPeriodText(Main->ReportsPage->FilterReportTrade.DateFilter);
    EXPECT_TRUE(Month.startsWith(cRTFor + QLatin1Char(' '))) << Month.toStdString();
    // Offered in the folder the trade export was saved to.
    EXPECT_EQ(Shell.Proposed.last(), Dir.filePath(cRTReportTrade + QLatin1Char(' ') + Today +
                                                  QLatin1Char(' ') + Month + QStringLiteral(".xlsx")));
    EXPECT_TRUE(Read(Dir.filePath(QStringLiteral("report.xlsx"))).startsWith("PK"));
    EXPECT_EQ(Shell.Opened.size(), 1); // a workbook is not opened

    // The groups: the title and the date only.
    Shell.Answer.clear();
    ASSERT_TRUE(Run("ExportToHTMLBrokerAllGroupsMI"));
    EXPECT_EQ(Shell.Proposed.last(),
              Dir.filePath(cGGGroups + QLatin1Char(' ') + Today + QStringLiteral(".html")));
    EXPECT_EQ(Shell.Opened.size(), 1); // cancelled: nothing written or opened
}

// A page saved when no browser can be started: the file stays and the manager is told where it is
// and why it did not open.
TEST_F(GridExportsTest, AnExportNoBrowserOpensIsToldToTheManager) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    Shell.NoBrowser = true;
    Shell.Answer = Dir.filePath(QStringLiteral("trade"));
    const qsizetype From = Main->Trace.size();
    ASSERT_TRUE(Run("ExportToHTMLTradeMI"));
    const QString Page = Dir.filePath(QStringLiteral("trade.html"));
    EXPECT_FALSE(Read(Page).isEmpty());
    const QString Notice = QStringLiteral("Cannot open %1: no program to open it could be started")
                               .arg(QDir::toNativeSeparators(Page));
    EXPECT_EQ(Main->Trace.mid(From).filter(QStringLiteral("Notice: ")),
              QStringList{QStringLiteral("Notice: ") + Notice});
    TSystemMessageForm* Shown = nullptr;
    for (TSystemMessageForm* Each : Main->findChildren<TSystemMessageForm*>())
        if (Each->Label1()->text() == Notice)
            Shown = Each;
    ASSERT_TRUE(Shown);
    SavePicture(Shown, QStringLiteral("export_not_opened"));
}

// The export's own save dialog as a manager works it. Typed into a folder holding a pipe and a file
// whose contents would name it otherwise, it lists both and reads neither, and the console's timers
// run on; the page saved there goes to the desktop's launcher, whose failure (no browser behind
// it) is told. A save into a folder nothing can be written to (its parent is a file) is told and
// remembered nowhere: the next export's dialog opens where the page went.
TEST_F(GridExportsTest, TheSaveDialogReadsNoFileAndOffersOnlyAFolderSavedTo) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(2));
    Desktop::SetShell(nullptr);
    Desktop::SetLastFolder(QString());
    const FileDialogProbe::TOwnSettings Settings;
    TUnreadableFolder Folder;
    ASSERT_TRUE(Folder.Made());
    const TFakeLauncher Launcher("exit 3");
    using namespace FileDialogProbe;

    int Ticks = 0;
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&] { ++Ticks; });
    Ticker.start(10);
    const qsizetype From = Main->Trace.size();
    ASSERT_TRUE(With([&] { ASSERT_TRUE(Run("ExportToHTMLTradeMI")); },
                     [&](QFileDialog& Dialog) {
                         // Listed whole, the pipe and the file too, though the page's filter shows neither.
                         bool Loaded = false;
                         auto* Model = Dialog.findChild<QFileSystemModel*>();
                         ASSERT_TRUE(Model);
                         QObject::connect(Model, &QFileSystemModel::directoryLoaded, &Dialog,
                                          [&](const QString& Path) {
                                              Loaded = Loaded || QDir(Path) == QDir(Folder.Path());
                                          });
                         Enter(Dialog, Folder.Path());
                         ASSERT_TRUE(Wait([&] { return Loaded; }));
                         EXPECT_EQ(QDir(Dialog.directory()), QDir(Folder.Path()));
                         const int Before = Ticks;
                         EXPECT_TRUE(Wait([&] { return Ticks >= Before + 10; }, 3000))
                             << "the console stood still";
                         SavePicture(&Dialog, QStringLiteral("export-save-dialog"));
                         Enter(Dialog, QStringLiteral("trade"));
                     }));
    const QString Page = Folder.FilePath(QStringLiteral("trade.html"));
    EXPECT_FALSE(Read(Page).isEmpty());
    EXPECT_TRUE(Folder.FilesOpened().filter(QRegularExpression(QStringLiteral("^(pipe|notes)$"))).isEmpty());
    EXPECT_FALSE(Folder.Rescued());
    ASSERT_TRUE(
        PumpUntil([&] { return !Main->Trace.mid(From).filter(QStringLiteral("Notice: ")).isEmpty(); }));
    EXPECT_EQ(Launcher.Asked(), Page);
    EXPECT_EQ(Main->Trace.mid(From).filter(QStringLiteral("Notice: ")),
              QStringList{QStringLiteral(
                              "Notice: Cannot open %1: no program could open it (xdg-open ended with code 3)")
                              .arg(QDir::toNativeSeparators(Page))});

    // Into a folder under a file: told, and not offered again.
    QFile Plain(Dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    const QString Unwritable = Dir.filePath(QStringLiteral("plain/reports"));
    const qsizetype Before = Main->Trace.size();
    // The failure's notice waits for the manager: it is read and let go on the test's clock.
    QString Told;
    QTimer Notice;
    QObject::connect(&Notice, &QTimer::timeout, [&] {
        if (auto* Shown = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget());
            Shown && Told.isEmpty()) {
            Told = Shown->Label1()->text();
            SavePicture(Shown, QStringLiteral("export-save-failed"));
            Clock->Advance(5000);
        }
    });
    Notice.start(20);
    ASSERT_TRUE(With([&] { ASSERT_TRUE(Run("ExportToHTMLTradeMI")); },
                     [&](QFileDialog& Dialog) { Enter(Dialog, Unwritable + QStringLiteral("/trade")); }));
    Notice.stop();
    EXPECT_FALSE(QFileInfo::exists(Unwritable + QStringLiteral("/trade.html")));
    EXPECT_EQ(Main->Trace.mid(Before).filter(QStringLiteral("Notice: ")).size(), 1);
    EXPECT_TRUE(Told.startsWith(cFixError)) << Told.toStdString();
    QString Started;
    ASSERT_TRUE(With([&] { ASSERT_TRUE(Run("ExportToXLSXTradeMI")); },
                     [&](QFileDialog& Dialog) { Started = Dialog.directory().absolutePath(); }));
    EXPECT_EQ(Started.toStdString(), QDir(Folder.Path()).absolutePath().toStdString());
}

} // namespace
