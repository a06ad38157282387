// The grid exports built alone over the pages' context and a lookup of their own, with no main
// window behind them: the name each grid's export proposes, what each runs first, and that the grid
// and its period are those of the moment of the export.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "export/GridExport.h"
#include "main/pages/GridExports.h"
#include "main/pages/PageContext.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

using TShell = TPageAloneShell;
using TWindow = TPageAloneWindow;

class TAnsweringDesktop : public Desktop::TDesktopShell {
public:
    QString SaveFileName(QWidget*, const QString&, const QString& FileName, const QString&) override {
        Proposed << FileName;
        return Answer.isEmpty() ? QString() : Answer + FileName.section(QLatin1Char('.'), -1).prepend('.');
    }
    bool OpenUrl(const QUrl&) override { return true; }
    QString Answer; // the chosen path without its extension; empty: cancelled
    QStringList Proposed;
};

TDateTime At(int Year, int Month, int Day) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Year, Month, Day), QTime(12, 0)));
}

// One page's grid, its filter record's period and its two popup items.
struct TPagePart {
    TStringGrid Grid;
    TDateFilter Period;
    QAction Html, Xlsx;
    bool Gone = false; // the lookup finds no grid
};

class GridExportsAloneTest : public MainWindowTest {
protected:
    GridExportsAloneTest() : Window(Session), Context(Session, Window, Shell) {
        Desktop::SetShell(&Desktop);
        Session.UserID = 7;
        Session.ServerName = QStringLiteral("Demo <1>");
        Session.RealServerTime = At(2024, 5, 17);
        for (TGridType Type : {sTrade, sRiskDeskAccounts, sCoveragePositions, sGroups}) {
            TPagePart& P = Parts[Type];
            P.Grid.SetColCount(2);
            P.Grid.SetRowCount(2);
            P.Grid.SetCells(0, 0, QStringLiteral("Account"));
            P.Grid.SetCells(1, 0, QStringLiteral("Balance"));
            P.Grid.SetCells(0, 1, QStringLiteral("1001"));
            P.Grid.SetCells(1, 1, QStringLiteral("250.00"));
            P.Period = {At(2024, 3, 1), At(2024, 3, 31), 2};
        }
        TGridExports::THooks Hooks;
        Hooks.Source = [this](TGridType Type) {
            TGridExports::TSource S;
            auto It = Parts.find(Type);
            if (It == Parts.end())
                return S;
            TPagePart& P = It->second;
            S.Grid = P.Gone ? nullptr : &P.Grid;
            S.Period = Type == sGroups ? nullptr : &P.Period;
            S.HtmlItems = {&P.Html};
            S.XlsxItems = {&P.Xlsx};
            return S;
        };
        Hooks.ActiveTabCaption = [] { return QStringLiteral("Trade tab"); };
        Exports = std::make_unique<TGridExports>(Context, std::move(Hooks), nullptr);
        Exports->Create();
    }
    ~GridExportsAloneTest() override { Desktop::SetShell(nullptr); }

    QString Today() const { return DashDate(Session.RealServerTime); }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TAnsweringDesktop Desktop;
    std::map<TGridType, TPagePart> Parts;
    std::unique_ptr<TGridExports> Exports;
    QTemporaryDir Dir;
};

TEST_F(GridExportsAloneTest, EachGridProposesItsTitleAndPeriodAfterItsFirstStep) {
    const TDateFilter March = Parts[sTrade].Period;
    const QString Month = FormatMonthPeriodText(March);
    const QString Report = FormatReportPeriodText(March, Session.RealServerTime);
    ASSERT_NE(Month, Report);
    const struct {
        TGridType Grid;
        QString Name;      // without the extension
        QString FirstStep; // the call made before the export; empty: none
    } Cases[] = {
        {sTrade, QStringLiteral("Trade tab ") + Today() + QLatin1Char(' ') + Month, {}},
        {sRiskDeskAccounts, QStringLiteral("Trade tab ") + Today() + QLatin1Char(' ') + Month,
         QStringLiteral("RefreshOrAddQueueGrid ") + GridTypeName(sRiskDeskAccounts)},
        {sCoveragePositions, QStringLiteral("Trade tab ") + Today() + QLatin1Char(' ') + Report,
         QStringLiteral("RefreshOnMessage 32")},
        // The groups: their own title and the date alone.
        {sGroups, cGGGroups + QLatin1Char(' ') + Today(), {}},
    };
    for (const auto& C : Cases) {
        for (const bool Xlsx : {false, true}) {
            Session.Calls.clear();
            Desktop.Proposed.clear();
            (Xlsx ? Parts[C.Grid].Xlsx : Parts[C.Grid].Html).trigger();
            EXPECT_EQ(Desktop.Proposed, QStringList{C.Name + (Xlsx ? ".xlsx" : ".html")})
                << GridTypeName(C.Grid).toStdString();
            const QStringList Expected = C.FirstStep.isEmpty() ? QStringList() : QStringList{C.FirstStep};
            EXPECT_EQ(Session.CallsOf(QStringLiteral("Refresh")), Expected)
                << GridTypeName(C.Grid).toStdString();
        }
    }
}

TEST_F(GridExportsAloneTest, TheGridAndItsPeriodAreThoseOfTheMomentOfTheExport) {
    // The manager picks April after the items were connected.
    TPagePart& Trade = Parts[sTrade];
    Trade.Period = {At(2024, 4, 1), At(2024, 4, 30), 2};
    Trade.Grid.SetCells(1, 1, QStringLiteral("975.50"));
    Desktop.Answer = Dir.filePath(QStringLiteral("trade"));
    Trade.Html.trigger();
    ASSERT_EQ(Desktop.Proposed.size(), 1);
    EXPECT_TRUE(Desktop.Proposed[0].endsWith(FormatMonthPeriodText(Trade.Period) + QStringLiteral(".html")))
        << Desktop.Proposed[0].toStdString();
    QFile Page(Dir.filePath(QStringLiteral("trade.html")));
    ASSERT_TRUE(Page.open(QIODevice::ReadOnly));
    const QByteArray Html = Page.readAll();
    EXPECT_TRUE(Html.contains("975.50"));
    EXPECT_TRUE(Html.contains(QStringLiteral("7 - Demo &lt;1&gt;. ").toUtf8()));

    // The workbook of the same grid.
    Desktop.Answer = Dir.filePath(QStringLiteral("book"));
    Trade.Xlsx.trigger();
    QFile Book(Dir.filePath(QStringLiteral("book.xlsx")));
    ASSERT_TRUE(Book.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Book.readAll().startsWith("PK"));

    // A grid its page no longer has: nothing is proposed or written.
    Trade.Gone = true;
    Desktop.Proposed.clear();
    Trade.Html.trigger();
    Trade.Xlsx.trigger();
    EXPECT_TRUE(Desktop.Proposed.isEmpty());
}

} // namespace
