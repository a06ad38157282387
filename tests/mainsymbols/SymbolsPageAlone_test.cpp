// The symbols page built alone over the pages' context, with no main window behind it: its search
// fills, its counter, the shell's action its grid starts, and the quote updates that follow only
// the grid the context says is in view.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/SymbolGridFill.h"
#include "main/pages/PageContext.h"
#include "main/pages/SymbolsPage.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Structure;

namespace {

struct TShell : TPageAloneShell {
    TShell() { InView = sSymbols; }
};
using TWindow = TPageAloneWindow;

// A holder of the kind the shell hands over: a strip with a row layout, and a grid under it.
struct THolder {
    explicit THolder(QWidget* Parent) : Page(new QWidget(Parent)), Strip(new QWidget(Page)) {
        new QHBoxLayout(Strip);
        Grid = new TStringGrid(Page);
    }
    QWidget* Page;
    QWidget* Strip;
    TStringGrid* Grid;
};

class SymbolsPageAloneTest : public MainWindowTest {
protected:
    SymbolsPageAloneTest()
        : Window(Session), Context(Session, Window, Shell), Page(Context, Filter), Admin(&Window.Widget),
          Coverage(&Window.Widget) {
        const struct {
            const char* Name;
            const char* Description;
        } Symbols[] = {{"EURUSD", "Euro vs US Dollar"},
                       {"DE40", "Germany 40 Index"},
                       {"UKOIL", "Brent Crude Oil"},
                       {"USOIL", "US Crude Oil"}};
        for (const auto& S : Symbols) {
            auto* Symbol = Session.OwnData.Symbols()->Add(new TSymbol);
            Symbol->SetSymbolName(QLatin1String(S.Name));
            Symbol->Description = QLatin1String(S.Description);
            Symbol->SetDigits(2);
        }
        (new QVBoxLayout(&Window.Widget))->addWidget(Page.CreatePanel(&Window.Widget));
        Page.CreateFindSmblEdit(Admin.Strip);
        TSymbolsPage::TLinks Links;
        Links.AdminSymbolsPnl = Admin.Page;
        Links.AdminSymbolsGrid = Admin.Grid;
        Links.CoveragePnl = Coverage.Page;
        Links.CoverageSymbolsStatusPnl = Coverage.Strip;
        Links.HedgeSymbolsGrid = Coverage.Grid;
        Links.AAddQuote = &AddQuote;
        Page.CreateControls(Links);
        // The head the shell's grid heads give the symbols grid, as far as the search reads it.
        TStringGrid* Grid = Page.SymbolsGrid();
        const QString* Heads[] = {&cWCTClientsPositionsSymbol, &cWCTQuoteName, &cWCTQuoteBid};
        Grid->SetColCount(3);
        for (int C = 0; C < 3; ++C)
            Grid->SetCells(C, 0, *Heads[C]);
        Window.Widget.resize(800, 400);
    }

    QStringList SymbolColumn() {
        QStringList Names;
        for (int R = 1; R < Page.SymbolsGrid()->RowCount(); ++R)
            Names << Page.SymbolsGrid()->Cells(0, R);
        return Names;
    }

    TRecordingMainForm Session;
    TWindow Window;
    TShell Shell;
    TPageContext Context;
    TFilterHedgeSymbols Filter;
    TSymbolsPage Page;
    THolder Admin, Coverage;
    QAction AddQuote;
};

} // namespace

TEST_F(SymbolsPageAloneTest, SearchesAndCountsWithTheContextAlone) {
    QLineEdit* Edit = Page.FindSymbolsEdt;
    const struct {
        const char* Typed; // none: the placeholder
        QStringList Rows;
    } Cases[] = {
        {nullptr, {"EURUSD", "DE40", "UKOIL", "USOIL"}},
        {"u", {"EURUSD", "DE40", "UKOIL", "USOIL"}}, // one character is no search
        {"us", {"EURUSD", "USOIL"}},
        {"de", {"DE40", "UKOIL", "USOIL"}}, // the name, then the descriptions in their order
    };
    for (const auto& C : Cases) {
        if (C.Typed)
            Edit->setText(QLatin1String(C.Typed));
        else
            Page.ShowPlaceholder(Edit);
        Page.RefreshSymbolsGrid();
        EXPECT_EQ(SymbolColumn(), C.Rows) << (C.Typed ? C.Typed : "placeholder");
        EXPECT_EQ(Page.SymbolsCountLbl->text(), cMFTotal + QStringLiteral(": 4"));
    }
    Edit->setText(QStringLiteral("zz"));
    Page.RefreshSymbolsGrid();
    ASSERT_EQ(Page.SymbolsGrid()->RowCount(), 2);
    EXPECT_EQ(Page.SymbolsGrid()->Cells(0, 1), cFindSymbolNothingFound);
    Window.Widget.show();
    SavePicture(&Window.Widget, QStringLiteral("symbols-page-alone"));

    // A double click on a row starts the action the shell handed over; on the head nothing.
    int Started = 0;
    QObject::connect(&AddQuote, &QAction::triggered, [&] { ++Started; });
    Page.SymbolsGrid()->OnDblClickCell(0, 0);
    EXPECT_EQ(Started, 0);
    Page.SymbolsGrid()->OnDblClickCell(1, 0);
    EXPECT_EQ(Started, 1);
}

TEST_F(SymbolsPageAloneTest, AQuoteMovesTheSymbolsRowOnlyWhileTheGridIsInView) {
    Window.Widget.show();
    Page.ShowPlaceholder(Page.FindSymbolsEdt);
    Page.RefreshSymbolsGrid();
    TSymbol* Euro = Session.OwnData.Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Euro);
    const struct {
        TGridType InView;
        bool Moves;
    } Cases[] = {{sHedgeSymbols, false}, {sEmpty, false}, {sSymbols, true}};
    double Price = 1.10;
    for (const auto& C : Cases) {
        Shell.InView = C.InView;
        const QString Before = Page.SymbolsGrid()->Cells(2, 1);
        Price += 0.01;
        Euro->SetLastQuote(Price, Price + 0.0002);
        Page.RefreshOnQuote(QStringLiteral("EURUSD"));
        Page.FlushQuoteRefresh();
        EXPECT_EQ(Page.SymbolsGrid()->Cells(2, 1), C.Moves ? Euro->FormattedBid().Value : Before)
            << int(C.InView);
    }
}

// The symbols grid by its quote times and the hedge grid by a client / covered column: the rows
// stand in the order of the times and of the part not covered, both directions, each row with its
// own cells.
TEST_F(SymbolsPageAloneTest, TheQuoteTimeAndThePairColumnsSortByTheirValues) {
    const auto Sorted = [](TStringGrid* Grid, const QStringList& Texts, TGridSortDirection Direction) {
        Grid->SetRowCount(int(Texts.size()) + 1);
        for (int I = 0; I < Texts.size(); ++I) {
            const int From = (I * 3 + 1) % int(Texts.size());
            Grid->SetCells(0, I + 1, QString::number(From));
            Grid->SetCells(1, I + 1, Texts[From]);
        }
        Grid->SetSortIndicator(1, Direction);
        Grid->QSort();
        QStringList Order;
        for (int Row = 1; Row < Grid->RowCount(); ++Row) {
            EXPECT_EQ(Grid->Cells(1, Row), Texts[Grid->Cells(0, Row).toInt()]);
            Order << Grid->Cells(0, Row);
        }
        return Order.join(QLatin1Char(' ')).toStdString();
    };
    TStringGrid* Symbols = Page.SymbolsGrid();
    Symbols->SetColCount(2);
    Symbols->SetCells(0, 0, cWCTClientsPositionsSymbol);
    Symbols->SetCells(1, 0, cWCTQuoteTime);
    // Ascending times, a second, a minute, a day and a year apart.
    QStringList Times;
    for (const double T : {45000.0, 45000.0 + 1.0 / 86400, 45000.0 + 1.0 / 1440, 45001.0, 45366.5})
        Times << FormatQuoteTime(T);
    EXPECT_EQ(Sorted(Symbols, Times, sdAscending), "0 1 2 3 4") << Times.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Sorted(Symbols, Times, sdDescending), "4 3 2 1 0");

    TStringGrid* Hedge = Coverage.Grid;
    Hedge->SetColCount(2);
    Hedge->SetCells(0, 0, cWCTClientsPositionsSymbol);
    Hedge->SetCells(1, 0, cHSTNetPosition);
    const QLocale Locale;
    QStringList Pairs;
    for (const auto& [Client, Covered] : {std::pair{-1000.5, 0.0}, {2.0, 4.5}, {10.0, 10.0}, {1234.56, 3.0}, {5000.0, 1.0}})
        Pairs << Locale.toString(Client, 'f', 2) + QStringLiteral(" / ") + Locale.toString(Covered, 'f', 2);
    EXPECT_EQ(Sorted(Hedge, Pairs, sdAscending), "0 1 2 3 4") << Pairs.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Sorted(Hedge, Pairs, sdDescending), "4 3 2 1 0");
}
