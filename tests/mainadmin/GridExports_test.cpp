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

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>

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

} // namespace
