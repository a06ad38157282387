// The account report's exports on a demo account: the page of every tab (a hidden column left out,
// the totals over the shown columns, a balance operation's merged text, a comment holding markup),
// the workbook from the window's button (read back: its date line, dates and numbers), and the notice
// for a file another program holds.

#include "main/parts/MainMenus.h"
#include "mainaccounts/MainAccounts_fixture.h"
#include "TestPaths.h"

#include "admin/Operations.h"
#include "admin/OperationsExport.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "connections/windows/SystemMessage.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class TAnsweringShell : public Desktop::TDesktopShell {
public:
    QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString&) override {
        Proposed << FileName;
        return Answer;
    }
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toLocalFile();
        return true;
    }
    QString Answer;
    QStringList Proposed, Opened;
};

class OperationsExportTest : public MainAccountsTest {
protected:
    void SetUp() override {
        MainAccountsTest::SetUp();
        Desktop::SetShell(&Shell);
    }
    void TearDown() override {
        Desktop::SetShell(nullptr);
        MainAccountsTest::TearDown();
    }
    // The report of a demo account with trades and balance operations, downloaded for all time.
    TOperationsForm* OpenReport() {
        if (!LoginToDemo())
            return nullptr;
        Account = Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.Deals.size() >= 2 && !A.Deposits.empty())
                    return A.ID;
            return -1;
        });
        if (Account < 0 ||
            !PumpUntil([&] { return Main->Session().Data->MainFilter()->GetTraderByID(Account) != nullptr; }))
            return nullptr;
        Main->PageContext().SetCurrentTraderID(Account);
        Main->Menus->AClientOperation->trigger();
        TOperationsForm* Form = OperationsForm;
        if (!Form)
            return nullptr;
        Form->CmbBxperiod->setCurrentIndex(cPeriodAll);
        Form->CmbBxperiodChange();
        Form->LoadBtn->click();
        if (!PumpUntil([&] {
                for (const Structure::TExecutedOrder* O : Main->Session().Data->ExecutedOrders)
                    if (O->TraderID == Account)
                        return Form->LoadBtn->isEnabled();
                return false;
            }))
            return nullptr;
        Form->ShowReport();
        return Form;
    }
    static TStringGrid* GridOf(TOperationsForm* Form, int Tab) {
        TStringGrid* Grids[] = {Form->GeneralReportGrd, Form->HistoryOperationGrd, Form->OptionDealsGrd,
                                Form->DepositsGrd, Form->ExecutedOrdersGrd};
        return Grids[Tab];
    }
    // Closes the next modal notice of the main window, keeping its text.
    void CloseNextNotice() {
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [this, Poll] {
            if (auto* N = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
                Poll->deleteLater();
                N->reject();
            }
        });
        Poll->start(20);
    }
    static QStringList RowsOf(const QString& Page) {
        QStringList Rows;
        const QStringList Lines = Page.split(QStringLiteral("\r\n"));
        QString Row;
        for (const QString& L : Lines) {
            if (L.startsWith(QStringLiteral("<tr")))
                Row = L;
            else if (L == QLatin1String("</tr>"))
                Rows << Row;
            else if (!Row.isEmpty())
                Row += L;
        }
        return Rows;
    }

    // The system's interpreter, which has openpyxl (scripts/setup), before any other on the path.
    static QString PythonWithOpenpyxl() {
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
    }
    // The workbook's date line, and the counts of date and of number cells below the header.
    static QStringList ReadBack(const QString& Path) {
        QProcess Python;
        Python.start(
            PythonWithOpenpyxl(),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl, sys\n"
                            "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "cells = [c for r in s.iter_rows(min_row=5) for c in r]\n"
                            "print(s['A3'].value)\n"
                            "print(sum(1 for c in cells if getattr(c, 'is_date', False)))\n"
                            "print(sum(1 for c in cells if c.data_type == 'n' and c.value is not None))\n"),
             Path});
        if (!Python.waitForFinished(30000) || Python.exitCode() != 0)
            return {QString::fromUtf8(Python.readAllStandardError())};
        return QString::fromUtf8(Python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    }

    // Under a locale of its own time separator and minus sign, the report writes every time alike:
    // its grids' and page's cells as the main grids (the locale's separator), as its date line; and
    // the workbook keeps every date a date and every amount, negative ones too, a number.
    void CheckOneTimeFormAndNumbers(const char* Locale, QChar TimeSeparator) {
        ASSERT_EQ(LocaleTimeSeparator(), TimeSeparator);
        TOperationsForm* Form = OpenReport();
        ASSERT_TRUE(Form);
        int Dates = 0;
        bool Negative = false;
        for (int Tab = 0; Tab < 5; ++Tab) {
            if (!Form->ReportTab->isTabVisible(Tab))
                continue;
            Form->SetActiveTab(Tab);
            Pump(50);
            TStringGrid* G = GridOf(Form, Tab);
            const QString Page = QString::fromUtf8(AccountReportHtml(*Form, Main->Session(), G));
            for (const QString& Head : {cWCTOperationOpenDate, cEDDate, cWCTOperationCloseDate}) {
                const int Col = GetColumnIndexByCaption(G, Head);
                for (int Row = 1; Col >= 0 && Row + 1 < G->RowCount(); ++Row) {
                    const QString Text = G->Cells(Col, Row);
                    if (Text.isEmpty() || G->IsMergedCell(Col, Row))
                        continue;
                    QDateTime Value;
                    ASSERT_TRUE(ReadGridDateTimeText(Text, Value)) << Tab << " " << Text.toStdString();
                    EXPECT_EQ(Text, GridDateTimeText(DateTimeUnit::ToDateTime(Value), false, true))
                        << Tab << " " << Head.toStdString();
                    EXPECT_TRUE(Page.contains(QLatin1Char('>') + Text + QLatin1Char('<')))
                        << Text.toStdString();
                    ++Dates;
                }
            }
            for (int Row = 1; Row < G->RowCount(); ++Row)
                for (int Col = 0; Col < G->AllColCount(); ++Col)
                    Negative = Negative || G->Cells(Col, Row).startsWith(QLocale().negativeSign());
            // The page's date line writes its time in the same separator.
            const QString Moment = ShortDateLongTimeText(Main->Session().RealServerTime);
            EXPECT_TRUE(Moment.contains(TimeSeparator)) << Moment.toStdString();
            EXPECT_TRUE(Page.contains(QStringLiteral("<div class=\"right\">") + Moment)) << Tab;

            // The tab's workbook: no cell below the title kept as a text that is a number or a date.
            Shell.Answer = Dir.filePath(QStringLiteral("%1-%2.xlsx").arg(QLatin1String(Locale)).arg(Tab));
            Form->ReportXLSXBtn->click();
            QProcess Python;
            Python.start(PythonWithOpenpyxl(),
                         {QStringLiteral("-c"),
                          QStringLiteral("import openpyxl, re, sys\n"
                                         "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                         "for r in s.iter_rows(min_row=5):\n"
                                         "  for c in r:\n"
                                         "    if isinstance(c.value, str) and re.fullmatch("
                                         "r'[-\\u2212]?[0-9][0-9 .,\\u00a0]*|[0-9.]+ [0-9.:]+', c.value):\n"
                                         "      print(c.coordinate, c.value)\n"),
                          Shell.Answer});
            ASSERT_TRUE(Python.waitForFinished(30000));
            EXPECT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
            EXPECT_EQ(QString::fromUtf8(Python.readAllStandardOutput()).toStdString(), "")
                << "cells kept as text";
        }
        EXPECT_GT(Dates, 0);
        EXPECT_TRUE(Negative) << "the demo account has a negative amount";
    }

    TAnsweringShell Shell;
    QTemporaryDir Dir;
    int Account = -1;
};

// The console's locale for a scope, as the desktop's at start.
class TDefaultLocale {
public:
    explicit TDefaultLocale(const char* Name) { QLocale::setDefault(QLocale(QLatin1String(Name))); }
    ~TDefaultLocale() { QLocale::setDefault(FWas); }

private:
    QLocale FWas;
};

TEST_F(OperationsExportTest, EveryTabsPageShowsItsShownColumnsTotalsAndNoMarkupOfItsTexts) {
    TOperationsForm* Form = OpenReport();
    ASSERT_TRUE(Form);
    for (int Tab = 0; Tab < 5; ++Tab) {
        if (!Form->ReportTab->isTabVisible(Tab))
            continue;
        Form->SetActiveTab(Tab);
        Pump(50);
        TStringGrid* G = GridOf(Form, Tab);
        ASSERT_GE(G->RowCount(), 2) << Tab;
        // A comment that would be a script in the page, and one column hidden.
        G->SetCells(0, 1, QStringLiteral("<script>alert('x')</script>"));
        const int Hidden = 1;
        const QString HiddenHead = G->Cells(Hidden, 0);
        G->HideColumn(Hidden);
        const QString Page = QString::fromUtf8(AccountReportHtml(*Form, Main->Session(), G));
        QFile Out((TestPaths::Artifacts() + QStringLiteral("/mainadmin/report-tab-%1.html")).arg(Tab));
        QDir().mkpath((TestPaths::Artifacts() + QStringLiteral("/mainadmin")));
        if (Out.open(QIODevice::WriteOnly))
            Out.write(Page.toUtf8());
        // The table against its golden file (the page's head holds the server's clock).
        const qsizetype From = Page.indexOf(QStringLiteral("<div class=\"body\">"));
        const qsizetype To = Page.indexOf(QStringLiteral("</table></div>"));
        ASSERT_TRUE(From > 0 && To > From) << Tab;
        const QByteArray Table = Page.mid(From, To - From).toUtf8();
        QFile TableOut((TestPaths::Artifacts() + QStringLiteral("/mainadmin/report-table-%1.html")).arg(Tab));
        if (TableOut.open(QIODevice::WriteOnly))
            TableOut.write(Table);
        QFile Golden((TestPaths::Data() + QStringLiteral("/report-table-%1.html")).arg(Tab));
        ASSERT_TRUE(Golden.open(QIODevice::ReadOnly)) << Golden.fileName().toStdString();
        EXPECT_EQ(Table, Golden.readAll()) << "compare " << TableOut.fileName().toStdString();
        EXPECT_FALSE(Page.contains(QStringLiteral("<script>"))) << Tab;
        EXPECT_TRUE(Page.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"))) << Tab;
        EXPECT_FALSE(Page.contains(QStringLiteral("<th>") + HiddenHead + QStringLiteral("</th>"))) << Tab;
        EXPECT_TRUE(
            Page.contains(QStringLiteral("<h2>") + Form->ReportTab->tabText(Tab) + QStringLiteral("</h2>")));
        const QStringList Rows = RowsOf(Page);
        ASSERT_EQ(Rows.size(), G->RowCount()) << Tab;
        EXPECT_EQ(Rows[0].count(QStringLiteral("<th>")), G->ColCount()) << Tab;
        if (Tab == TOperationsForm::tExecuted) {
            EXPECT_FALSE(Rows.last().contains(QStringLiteral("profit")));
        } else {
            // The totals: one cell over every shown column.
            EXPECT_TRUE(Rows.last().startsWith(
                QStringLiteral("<tr class=\"profit\"><td colspan=\"%1\"").arg(G->ColCount())))
                << Tab << " " << Rows.last().toStdString();
            EXPECT_EQ(Rows.last().count(QStringLiteral("<td")), 1) << Tab;
        }
        if (Tab == TOperationsForm::tGeneral) {
            // A balance operation's text stands right-aligned over the columns it is merged across.
            bool Found = false;
            for (int Row = 1; Row + 1 < G->RowCount(); ++Row)
                if (G->Objects(0, Row).toInt() == TOperationData::otBalance)
                    Found =
                        Found || QRegularExpression(QStringLiteral("<td colspan=\"\\d+\" style=\"text-align: "
                                                                   "right\">[^<]+: "))
                                     .match(Rows[Row])
                                     .hasMatch();
            EXPECT_TRUE(Found);
        }
        G->UnHideColumn(Hidden);
    }
}

TEST_F(OperationsExportTest, ButtonsSaveUnderTheProposedNameAndAHeldFileIsTold) {
    TOperationsForm* Form = OpenReport();
    ASSERT_TRUE(Form);
    Form->SetActiveTab(TOperationsForm::tGeneral);
    Pump(50);
    ASSERT_TRUE(Form->ReportButton->isEnabled());
    ASSERT_TRUE(Form->ReportXLSXBtn->isEnabled());
    Shell.Answer = Dir.filePath(QStringLiteral("report.html"));
    Form->ReportButton->click();
    ASSERT_EQ(Shell.Proposed.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^#%1_GO \\d\\d-\\d\\d-\\d{4} for all period\\.html$").arg(Account))
            .match(Shell.Proposed[0])
            .hasMatch())
        << Shell.Proposed[0].toStdString();
    EXPECT_EQ(Shell.Opened, QStringList{Shell.Answer});
    // The page's date line: the server's date and time.
    const QString Moment = ShortDateLongTimeText(Main->Session().RealServerTime);
    const QString Page = [&] {
        QFile F(Shell.Answer);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }();
    EXPECT_TRUE(Page.contains(QStringLiteral("<div class=\"right\">") + Moment + QStringLiteral("</div>")))
        << Moment.toStdString();

    Form->SetActiveTab(TOperationsForm::tDeposit);
    Pump(50);
    Shell.Answer = Dir.filePath(QStringLiteral("report.xlsx"));
    Form->ReportXLSXBtn->click();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^#%1_DO \\d\\d-\\d\\d-\\d{4} for all period\\.xlsx$").arg(Account))
            .match(QFileInfo(Shell.Proposed.last()).fileName())
            .hasMatch())
        << Shell.Proposed.last().toStdString();
    QFile Book(Shell.Answer);
    ASSERT_TRUE(Book.open(QIODevice::ReadOnly));
    EXPECT_EQ(Book.read(2), QByteArray("PK"));
    Book.close();
    // Read back by another reader: the title block's date line is the page's, the server's date and
    // time at the export (the period is in the file's name only); the balance operations' dates are
    // dates and their amounts numbers.
    const QStringList Read = ReadBack(Shell.Answer);
    ASSERT_EQ(Read.size(), 3) << Read.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Read[0], ShortDateLongTimeText(Main->Session().RealServerTime));
    EXPECT_NE(Read[1], QStringLiteral("0")) << "dates";
    EXPECT_NE(Read[2], QStringLiteral("0")) << "numbers";

    // An office program has it open: the notice, and the file as it was.
    const QByteArray Before = [&] {
        QFile F(Shell.Answer);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    QFile Lock(Dir.filePath(QStringLiteral("~$report.xlsx")));
    ASSERT_TRUE(Lock.open(QIODevice::WriteOnly));
    Lock.close();
    const qsizetype Notes = Main->Trace.size();
    CloseNextNotice();
    Form->ReportXLSXBtn->click();
    const QStringList Told = Main->Trace.mid(Notes).filter(QStringLiteral("Notice: "));
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].contains(cMFFileIsOpened)) << Told[0].toStdString();
    QFile After(Shell.Answer);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Before);
}

// The report in the desktop's locale, read when the window is drawn: fi_FI writes its times with
// "." and its minus as "\u2212", de_DE its amounts with a comma.
TEST_F(OperationsExportTest, EveryTimeInTheReportIsInOneFormAndEveryAmountInTheWorkbookANumberInFiFi) {
    TDefaultLocale Finnish("fi_FI");
    CheckOneTimeFormAndNumbers("fi_FI", u'.');
}

TEST_F(OperationsExportTest, EveryTimeInTheReportIsInOneFormAndEveryAmountInTheWorkbookANumberInDeDe) {
    TDefaultLocale German("de_DE");
    CheckOneTimeFormAndNumbers("de_DE", u':');
}

} // namespace
