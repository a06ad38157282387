// The symbols page built alone over the pages' context, with no main window behind it: its search
// fills, its counter, the shell's action its grid starts, and the quote updates that follow only
// the grid the context says is in view.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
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
