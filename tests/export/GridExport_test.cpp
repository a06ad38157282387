/*
 * Checks the path from a grid to a saved report: TableFromGrid takes the shown cells,
 * AddTradingTypeColumn adds a column to that table, and the HTML and workbook writers turn it into
 * a file. Other tests cover the text rules for periods, names, numbers and dates. The RunExport
 * tests put TAnsweringShell in place of the desktop, so the test picks the file name and sees what
 * was proposed and opened. The fixture gives every test a fresh grid, temporary folder and notice
 * list, and clears the remembered folder.
 */
#include "Export_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "export/ExportFlow.h"
#include "export/GridExport.h"
#include "export/HtmlReport.h"
#include "export/XlsxReport.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop and keeps a log of the calls. Answer goes back unchanged as the chosen
// path, and an empty Answer acts as a cancelled dialog. Proposed and Filters grow by one entry per
// dialog, cancelled ones included.
class TAnsweringShell : public Desktop::TDesktopShell {
public:
    QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString& Filter) override {
        Proposed << FileName;
        Filters << Filter;
        return Answer;
    }
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toLocalFile();
        return true;
    }
    QString Answer;
    QStringList Proposed, Filters, Opened;
};

class GridExport : public ::testing::Test {
protected:
    // The shell and the last folder are shared by the whole process, so both are set anew here.
    // With the folder empty, the first dialog of a test is offered a bare file name.
    void SetUp() override {
        EnsureApplication();
        BuildSampleGrid(Grid);
        Desktop::SetShell(&Shell);
        Desktop::SetLastFolder(QString());
    }
    // Shell is a member and dies with the fixture, so the shared pointer to it has to be dropped
    // first.
    void TearDown() override { Desktop::SetShell(nullptr); }

    static QByteArray Read(const QString& Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    // The job's Notify writes to this fixture's Notices, so a job must not outlive the test. The
    // proposed name holds slashes, and RunExport has to turn 3/1/24 into 3-1-24 before it reaches
    // the dialog.
    TExportJob HtmlJob(const QByteArray& Page = "<p>page</p>") {
        TExportJob Job;
        Job.Kind = ekHtml;
        Job.ProposedName = QStringLiteral("Trade 01-03-2024 for period 3/1/24 by 3/31/24");
        Job.Html = [Page] { return Page; };
        Job.Notify = [this](const QString& Text) { Notices << Text; };
        return Job;
    }

    // Members are built in the order they are declared and before SetUp runs. A widget needs a
    // QApplication, so the call in SetUp alone would come too late for Grid.
    struct TApplication {
        TApplication() { EnsureApplication(); }
    } Application; // before the grid
    TStringGrid Grid;
    TAnsweringShell Shell;
    QTemporaryDir Dir;
    QStringList Notices;
};

TEST_F(GridExport, PageOfTheSampleGridMatchesItsGoldenFile) {
    TExportTable Table = TableFromGrid(Grid);
    ASSERT_TRUE(AddTradingTypeColumn(Grid, Table));
    THtmlPage Page;
    Page.Heading = QStringLiteral("Trade");
    Page.Account = QStringLiteral("7 - Demo <srv>. ");
    Page.Right = QStringLiteral("Trade for march 2024");
    Page.Table = HtmlTableLines(Table);
    const QByteArray Html = HtmlDocument(Page);
    QFile Out(ArtifactsFolder() + QStringLiteral("/sample.html"));
    // The page is written out before the comparison, so that a mismatch leaves a file to hold
    // against the golden one.
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Html);
    EXPECT_EQ(Html, Read(TestPaths::Data() + QStringLiteral("/sample.html")))
        << "compare " << Out.fileName().toStdString();
    // Nothing the grid holds becomes markup.
    EXPECT_FALSE(Html.contains("<script>"));
    EXPECT_FALSE(Html.contains("<srv>"));
}

TEST_F(GridExport, CellTextsAreEscapedAndTheirColouredRunsKept) {
    const struct {
        const char* Text;
        // Counted in characters of the plain text, before escaping: in "x<y" start 1 and length 2
        // take "<y", which becomes "&lt;y" inside the font tag. A run past the end is cut, so 3
        // and 50 on "short" colour just "rt".
        int Start, Length;
        bool Bold;
        const char* Html;
    } Cases[] = {
        {"a<b>&\"'", 0, 0, false, "a&lt;b&gt;&amp;&quot;&#39;"},
        {"Profit: 12.00", 8, 5, false, "Profit: <font color=\"#127E40\">12.00</font>"},
        {"x<y", 1, 2, true, "x<font color=\"#127E40\"><b>&lt;y</b></font>"},
        {"short", 3, 50, false, "sho<font color=\"#127E40\">rt</font>"},
        {"two\nlines", 0, 0, false, "two<br>lines"},
    };
    for (const auto& C : Cases) {
        TExportCell Cell;
        Cell.Text = QString::fromUtf8(C.Text);
        if (C.Length > 0)
            Cell.Highlights << THighlight{C.Start, C.Length, QColor(0x12, 0x7E, 0x40), C.Bold};
        EXPECT_EQ(HtmlCellText(Cell), QString::fromUtf8(C.Html)) << C.Text;
    }
}

TEST_F(GridExport, MergedSpansCountOnlyShownColumns) {
    Grid.MergeCells(3, 1, 2, 1);
    const struct {
        // Span counts the shown columns of a merge and Count its whole width. The totals row
        // covers 6 columns with column 2 hidden, giving 5 and 6. The merge made above holds no
        // hidden column, so both are 2.
        int Col, Row, Span, Count;
    } Cases[] = {
        {0, 4, 5, 6},               // the totals row over six columns, one of them hidden
        {3, 1, 2, 2}, {4, 1, 0, 0}, // inside a merge, not its base
        {0, 1, 0, 0},               // not merged
        {6, 4, 0, 0},               // beyond the last column
    };
    for (const auto& C : Cases) {
        // Starts at a value no case expects, so a Count left unwritten fails even where 0 is
        // right.
        int Count = -1;
        EXPECT_EQ(GetMergedColSpan(Grid, C.Col, C.Row, Count), C.Span) << C.Col << "," << C.Row;
        EXPECT_EQ(Count, C.Count) << C.Col << "," << C.Row;
    }
}

TEST_F(GridExport, TradingTypeColumnFollowsGroupAndLeavesTheGridAsItWas) {
    TExportTable Table = TableFromGrid(Grid);
    ASSERT_TRUE(AddTradingTypeColumn(Grid, Table));
    ASSERT_EQ(Table.ColumnCount(), 6);
    QStringList Head, Types;
    for (const TExportCell& C : Table.Rows[0].Cells)
        Head << C.Text;
    for (int R = 1; R <= 3; ++R)
        Types << Table.Rows[R].Cells[2].Text;
    EXPECT_EQ(Head, QStringList({"Account", "Group", cNGTradeType, "Balance", "Comment", "Profit"}));
    EXPECT_EQ(Types, QStringList({cNGTradingInLots, cNGTradingInMoney, cNGTradingInLots}));
    EXPECT_EQ(Table.Widths[2], Table.Widths[1]);
    // The totals merge covers the new column too.
    EXPECT_EQ(Table.Rows[4].Cells[0].Span, 6);
    EXPECT_TRUE(Table.Rows[4].Cells[2].Covered);
    EXPECT_EQ(Grid.AllColCount(), 6);
    EXPECT_TRUE(Grid.IsHiddenColumn(2));

    // Without icons in "Group" nothing is added.
    Grid.RemoveImageIdx(1, 1);
    TExportTable Plain = TableFromGrid(Grid);
    EXPECT_FALSE(AddTradingTypeColumn(Grid, Plain));
    EXPECT_EQ(Plain.ColumnCount(), 5);
}

TEST_F(GridExport, ScrolledGridStartsAtItsFirstShownColumnAndHiddenRowsStayOut) {
    Grid.HideRow(2);
    TExportTable Table = TableFromGrid(Grid, 3);
    // Columns 3, 4 and 5 remain when the export starts at 3. Of the five grid rows row 2 is
    // hidden, so table row 2 is grid row 3 and the totals land in table row 3.
    ASSERT_EQ(Table.ColumnCount(), 3);
    EXPECT_FALSE(AddTradingTypeColumn(Grid, Table, 3)); // "Group" is scrolled off
    ASSERT_EQ(Table.Rows.size(), 4);
    EXPECT_EQ(Table.Rows[1].Cells[0].Text, QStringLiteral("12.50"));
    EXPECT_EQ(Table.Rows[2].Cells[0].Text, QStringLiteral("-0.5"));
    // The totals merge begins left of the exported part: its text moves into the first column.
    EXPECT_EQ(Table.Rows[3].Cells[0].Text, Grid.Cells(0, 4));
    EXPECT_EQ(Table.Rows[3].Cells[0].Span, 3);
}

TEST_F(GridExport, PeriodTexts) {
    const TDateTime March1 = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    const TDateTime March31 = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
    const TDateTime Server = DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 4, 2), QTime(10, 0)));
    // Index 0 takes the server's day and ignores the range, and 4 means the whole period.
    // FormatMonthPeriodText below numbers its choices differently: there 0 is the whole period, 2
    // a month and 4 a range, so an index must not be passed from one to the other.
    const struct {
        int Index;
        const char* Report;
    } Reports[] = {
        {0, "for 02-04-2024"},
        {4, "for all period"},
        {1, "for period from 01-03-2024 by 31-03-2024"},
        {5, "for period from 01-03-2024 by 31-03-2024"},
    };
    for (const auto& C : Reports)
        EXPECT_EQ(ReportPeriodText(C.Index, March1, March31, Server), QLatin1String(C.Report)) << C.Index;
    TDateFilter Month{March1, March31, 2};
    EXPECT_TRUE(FormatMonthPeriodText(Month).startsWith(QStringLiteral("for ")));
    EXPECT_TRUE(FormatMonthPeriodText(Month).endsWith(QStringLiteral(" 2024")));
    EXPECT_EQ(FormatMonthPeriodText(Month), FormatMonthPeriodText(Month).toLower());
    EXPECT_EQ(FormatMonthPeriodText(TDateFilter{March1, March31, 0}), QStringLiteral("for all period"));
    const QString Range = FormatMonthPeriodText(TDateFilter{March1, March31, 4});
    EXPECT_TRUE(Range.startsWith(QStringLiteral("for period from "))) << Range.toStdString();
    // CurrLang is shared state. The checks up to the restore are EXPECTs, which go on after a
    // failure, so the old language comes back either way.
    const QString Saved = CurrLang;
    CurrLang = QStringLiteral("cn");
    EXPECT_FALSE(FormatMonthPeriodText(TDateFilter{March1, March31, 4}).contains(cCPSFrom));
    EXPECT_TRUE(FormatMonthPeriodText(Month).endsWith(QStringLiteral(" for")));
    CurrLang = Saved;
}

TEST_F(GridExport, NamesFilesAndSheetsCanHold) {
    EXPECT_EQ(SafeFileName(QStringLiteral("Trade for period 3/1/24 by 3/31/24")),
              QStringLiteral("Trade for period 3-1-24 by 3-31-24"));
    // One dash per forbidden character and nothing dropped: the six characters after "c" give six
    // dashes.
    EXPECT_EQ(SafeFileName(QStringLiteral("a:b*c?\"<>|\\")), QStringLiteral("a-b-c------"));
    // Here the brackets, the colon and the slash each turn into an underscore. Excel allows a
    // sheet name 31 characters at most, and a name that is nothing but apostrophes falls back to
    // "Sheet1".
    EXPECT_EQ(XlsxSheetName(QStringLiteral("Trade [all]: 1/2")), QStringLiteral("Trade _all__ 1_2"));
    EXPECT_EQ(XlsxSheetName(QString(40, QLatin1Char('x'))).size(), 31);
    EXPECT_EQ(XlsxSheetName(QStringLiteral("''")), QStringLiteral("Sheet1"));
}

TEST_F(GridExport, OnlyPlainDecimalsAreNumbers) {
    // Texts that would not come back the same are refused: as numbers "007" would lose its zeros
    // and "+7" its sign, and 16 digits are more than the 15 a spreadsheet keeps. Decimals is the
    // count of digits after the point, so 12.50 gives 2 although its value is 12.5.
    const struct {
        const char* Text;
        bool Number;
        double Value;
        int Decimals;
    } Cases[] = {
        {"12.50", true, 12.5, 2}, {"-3", true, -3, 0},  {"0", true, 0, 0},
        {"-0.5", true, -0.5, 1},  {"007", false, 0, 0}, {"1e5", false, 0, 0},
        {"=1+2", false, 0, 0},    {"+7", false, 0, 0},  {"1 000", false, 0, 0},
        {"", false, 0, 0},        {"12.", false, 0, 0}, {"1234567890123456", false, 0, 0},
    };
    // The grids write the locale's decimal separator and minus sign ("\u2212" in fi_FI): the same
    // numbers in a comma locale, where a point makes a text no number.
    for (const QLocale& Locale : {QLocale::c(), QLocale(QStringLiteral("de_DE")),
                                  QLocale(QStringLiteral("ru_RU")), QLocale(QStringLiteral("fi_FI"))})
        for (const auto& C : Cases) {
            // The cases are written with a point and a plain minus and are turned into the
            // locale's form here: "-0.5" becomes "-0,5" in de_DE and gets U+2212 in front in
            // fi_FI.
            const bool Comma = Locale.decimalPoint() == QLatin1String(",");
            QString Text = QLatin1String(C.Text);
            if (Comma)
                Text.replace(QLatin1Char('.'), QLatin1Char(','));
            if (Text.startsWith(QLatin1Char('-')))
                Text.replace(0, 1, Locale.negativeSign());
            double Value = 0;
            int Decimals = -1;
            EXPECT_EQ(IsPlainNumber(Text, Value, Decimals, Locale), C.Number) << C.Text;
            if (C.Number) {
                EXPECT_DOUBLE_EQ(Value, C.Value) << C.Text;
                EXPECT_EQ(Decimals, C.Decimals) << C.Text;
            }
            // The case in its first form, point included, has to be refused here, or "12.50" would
            // pass for a number in a locale that writes "12,50".
            if (Comma) {
                EXPECT_FALSE(IsPlainNumber(QLatin1String(C.Text), Value, Decimals, Locale) &&
                             QByteArray(C.Text).contains('.'))
                    << C.Text;
            }
        }
    // Money to the cent at ten billion.
    double Value = 0;
    int Decimals = 0;
    ASSERT_TRUE(
        IsPlainNumber(QStringLiteral("10000000000,01"), Value, Decimals, QLocale(QStringLiteral("de_DE"))));
    // The comparison allows four units in the last place, about 0.000008 at this size, so an error
    // of one cent would show.
    EXPECT_DOUBLE_EQ(Value, 10000000000.01);
}

// The grids write their times with the locale's time separator; the sheet still gets dates of
// them, and a text that is no such date stays a text.
TEST_F(GridExport, GridDatesAreReadInTheLocalesTimeSeparator) {
    const struct {
        const char* Locale;
        const char* Text;
        bool Date;
        const char* Format;
    } Cases[] = {
        {"fi_FI", "25.12.2025 12.30", true, "dd.mm.yyyy hh:mm"},
        {"fi_FI", "25.12.2025 12.30.05", true, "dd.mm.yyyy hh:mm:ss"},
        {"fi_FI", "25.12.25 12.30", true, "dd.mm.yy hh:mm"},
        {"fi_FI", "25.12.2025 12:30:05", true, "dd.mm.yyyy hh:mm:ss"},
        {"C", "25.12.2025 12:30", true, "dd.mm.yyyy hh:mm"},
        {"C", "25.12.2025 12.30", false, ""},
        {"fi_FI", "25.12.2025 12.61", false, ""},
        {"fi_FI", "25.12.2025 12-30", false, ""},
    };
    const QLocale Before;
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Locale) + " " + C.Text);
        QLocale::setDefault(QLocale(QLatin1String(C.Locale)));
        QDateTime Value;
        QByteArray Format;
        ASSERT_EQ(IsGridDate(QLatin1String(C.Text), Value, Format), C.Date);
        if (!C.Date)
            continue;
        // The sheet's format follows the fields of the text, with two or four year digits and with
        // or without seconds, and is written with ":" even where the text has ".".
        EXPECT_EQ(Format, QByteArray(C.Format));
        EXPECT_EQ(Value.date(), QDate(2025, 12, 25));
        EXPECT_EQ(Value.time().hour() * 60 + Value.time().minute(), 12 * 60 + 30);
    }
    QLocale::setDefault(Before);
}

TEST_F(GridExport, HtmlIsSavedWithTheProposedNameAndOpened) {
    Shell.Answer = Dir.filePath(QStringLiteral("report")); // the dialog adds the extension
    const QString Saved = RunExport(HtmlJob());
    EXPECT_EQ(Saved, Dir.filePath(QStringLiteral("report.html")));
    EXPECT_EQ(Read(Saved), QByteArray("<p>page</p>"));
    EXPECT_EQ(Shell.Opened, QStringList{QFileInfo(Saved).absoluteFilePath()});
    EXPECT_EQ(Shell.Proposed,
              QStringList{QStringLiteral("Trade 01-03-2024 for period 3-1-24 by 3-31-24.html")});
    EXPECT_EQ(Shell.Filters, QStringList{QStringLiteral("HTML files (*.html)")});
    EXPECT_TRUE(Notices.isEmpty());
}

// The save dialog opens where the manager saved last, not in the working folder; a cancelled one
// changes nothing of that.
TEST_F(GridExport, TheNextDialogOpensInTheFolderSavedToLast) {
    const QString Proposed = QStringLiteral("Trade 01-03-2024 for period 3-1-24 by 3-31-24.html");
    const QString Folder = Dir.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    Shell.Answer = QDir(Folder).filePath(QStringLiteral("first"));
    ASSERT_FALSE(RunExport(HtmlJob()).isEmpty());
    // A cancelled run returns an empty path but still shows the dialog, hence three proposals
    // below. The second and third carry the folder of the first save, so the cancel neither
    // cleared nor moved it.
    Shell.Answer.clear();
    EXPECT_TRUE(RunExport(HtmlJob()).isEmpty());
    Shell.Answer = QDir(Folder).filePath(QStringLiteral("second"));
    ASSERT_FALSE(RunExport(HtmlJob()).isEmpty());
    ASSERT_EQ(Shell.Proposed.size(), 3);
    EXPECT_EQ(Shell.Proposed[0], Proposed);
    EXPECT_EQ(Shell.Proposed[1], QDir(Folder).filePath(Proposed));
    EXPECT_EQ(Shell.Proposed[2], QDir(Folder).filePath(Proposed));
    EXPECT_EQ(QDir(Desktop::LastFolder()), QDir(Folder));
}

// A save that fails (the folder lies under a file, as under a read-only place) is told and leaves
// the folder saved to before as the one offered; each kind of export alike.
TEST_F(GridExport, AFailedSaveLeavesTheFolderSavedToBefore) {
    const QString Folder = Dir.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    QFile Plain(Dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    Shell.Answer = QDir(Folder).filePath(QStringLiteral("first"));
    ASSERT_FALSE(RunExport(HtmlJob()).isEmpty());
    TExportJob Xlsx = HtmlJob();
    Xlsx.Kind = ekXlsx;
    Xlsx.Xlsx = [](const QString& FileName, QString& Error) {
        return Desktop::SaveFile(FileName, QByteArray("PK"), Error);
    };
    for (const TExportJob& Job : {HtmlJob(), Xlsx}) {
        SCOPED_TRACE(Job.Kind == ekHtml ? "html" : "xlsx");
        Notices.clear();
        Shell.Answer = Dir.filePath(QStringLiteral("plain/reports/second"));
        EXPECT_TRUE(RunExport(Job).isEmpty());
        EXPECT_EQ(Notices.size(), 1);
        EXPECT_EQ(QDir(Desktop::LastFolder()), QDir(Folder));
        Shell.Answer.clear();
        RunExport(Job);
        EXPECT_TRUE(Shell.Proposed.last().startsWith(Folder + QLatin1Char('/')))
            << Shell.Proposed.last().toStdString();
    }
}

TEST_F(GridExport, CancelledDialogWritesNothing) {
    Shell.Answer.clear();
    // Stays false as long as the page is not built, which shows that the dialog comes first and a
    // cancel costs no work.
    bool Built = false;
    TExportJob Job = HtmlJob();
    Job.Html = [&Built] {
        Built = true;
        return QByteArray("x");
    };
    EXPECT_TRUE(RunExport(Job).isEmpty());
    EXPECT_FALSE(Built);
    EXPECT_TRUE(Shell.Opened.isEmpty());
    EXPECT_TRUE(Notices.isEmpty());
}

TEST_F(GridExport, HeldFileIsToldAndKeptForBothKinds) {
    for (const TExportKind Kind : {ekHtml, ekXlsx}) {
        Notices.clear();
        const QString Name = Kind == ekHtml ? QStringLiteral("held.html") : QStringLiteral("held.xlsx");
        const QString Path = Dir.filePath(Name);
        // Office programs put a "~$" file beside a document they have open. Both files made here
        // are closed again at the end of their pass, so no open handle is left and the neighbour
        // is what marks the target as held.
        for (const QString& F : {Path, Dir.filePath(QStringLiteral("~$") + Name)}) {
            QFile File(F);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write("old");
        }
        Shell.Answer = Path;
        TExportJob Job = HtmlJob();
        Job.Kind = Kind;
        Job.Xlsx = [](const QString& FileName, QString&) {
            QFile F(FileName);
            return F.open(QIODevice::WriteOnly) && F.write("new") == 3;
        };
        EXPECT_TRUE(RunExport(Job).isEmpty());
        EXPECT_EQ(Read(Path), QByteArray("old"));
        EXPECT_EQ(Notices, QStringList{cMFFile + QLatin1Char(' ') + QDir::toNativeSeparators(Path) +
                                       QLatin1Char(' ') + cMFFileIsOpened});
    }
    EXPECT_TRUE(Shell.Opened.isEmpty());
}

TEST_F(GridExport, UnwritableTargetIsToldNotSilent) {
    // A folder path that is a file: no user, root included, can write below it.
    QFile Blocker(Dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    Shell.Answer = Dir.filePath(QStringLiteral("blocker/report.html"));
    EXPECT_TRUE(RunExport(HtmlJob()).isEmpty());
    ASSERT_EQ(Notices.size(), 1);
    EXPECT_TRUE(Notices[0].startsWith(cFixError + QStringLiteral(": "))) << Notices[0].toStdString();
    EXPECT_TRUE(Shell.Opened.isEmpty());

    // The workbook's own writer fails the same way.
    Notices.clear();
    TExportTable Table = TableFromGrid(Grid);
    TExportJob Job = HtmlJob();
    Job.Kind = ekXlsx;
    // Table is caught by reference, which holds because RunExport calls the writer before it
    // returns.
    Job.Xlsx = [&Table](const QString& FileName, QString& Error) {
        return SaveXlsxWorkbook(FileName, QStringLiteral("Trade"), Table, {}, Error);
    };
    Shell.Answer = Dir.filePath(QStringLiteral("blocker/report.xlsx"));
    EXPECT_TRUE(RunExport(Job).isEmpty());
    ASSERT_EQ(Notices.size(), 1);
    EXPECT_TRUE(Notices[0].startsWith(cFixError + QStringLiteral(": "))) << Notices[0].toStdString();
}

TEST_F(GridExport, WorkbookReplacesAnOldFileWhole) {
    const QString Path = Dir.filePath(QStringLiteral("book.xlsx"));
    QFile Old(Path);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    // A long run of one letter: a writer that overwrote from the start without cutting the file
    // would leave many of these behind, which the last check looks for.
    Old.write(QByteArray(200000, 'o'));
    Old.close();
    QString Error;
    ASSERT_TRUE(SaveXlsxWorkbook(Path, QStringLiteral("Trade"), TableFromGrid(Grid), {}, Error))
        << Error.toStdString();
    const QByteArray Data = Read(Path);
    EXPECT_TRUE(Data.startsWith("PK")); // a zip package, nothing of the old file left
    EXPECT_FALSE(Data.contains(QByteArray(1000, 'o')));
}

} // namespace
