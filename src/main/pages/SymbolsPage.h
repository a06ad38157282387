#pragma once

// TSymbolsPage: the symbols tab of the main window (every symbol with its live prices) and the
// symbol search that the administrator's symbols grid and the coverage symbols grid share with it:
// the three search edits with their clear buttons, the 500 ms search timer, the search fills, the
// rebuilds of the three grids, their quote updates, and the row selection that remembers the symbol
// chosen in each grid. The row writers are grids/SymbolGridFill.
//
// SymbolsPage.cpp the controls, the search edits and the grids' events; SymbolsPage_Fill.cpp the
// rebuilds, the search fills and the quote updates.

#include "ClientLayer/KelmTypes.h"
#include "grids/SymbolGridFill.h"
#include "platform/grid/StringGrid.h"

#include <QObject>
#include <QString>

class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPageContext;
class TTimer;

class TSymbolsPage : public QObject {
    Q_OBJECT
public:
    // What the shell hands the page once its tabs and menus exist: the administrator's and the
    // coverage tab's symbol holders the search serves, and the shell's actions the page's grids
    // and popup start.
    struct TLinks {
        QWidget* AdminSymbolsPnl = nullptr; // its search runs while it is shown
        TStringGrid* AdminSymbolsGrid = nullptr;
        QWidget* CoveragePnl = nullptr;              // the coverage tab
        QWidget* CoverageSymbolsStatusPnl = nullptr; // the strip the coverage search goes into
        TStringGrid* HedgeSymbolsGrid = nullptr;
        QAction* AAddQuote = nullptr;
        QAction* AChangeSymbol = nullptr;
        QAction* AEditHedgeSymbols = nullptr;
    };

    // FilterHedgeSymbols: the coverage symbols filter, which the shell reads from and writes to the
    // profile.
    TSymbolsPage(TPageContext& Context, TFilterHedgeSymbols& FilterHedgeSymbols, QObject* Parent = nullptr);
    ~TSymbolsPage() override;

    TFilterHedgeSymbols& FilterHedgeSymbols;

    // The symbols tab, built by CreatePanel: the tool strip with the search edit, the CSV export
    // and the counter, over the grid.
    QWidget* SymbolsPanel = nullptr;
    QWidget* StatusSymbolsPanel = nullptr;
    QLabel* SymbolsCountLbl = nullptr;
    QPushButton* ExportToCSVSymbolsBtn = nullptr;
    // The search edits, their clear buttons, and the coverage page's counter.
    QLineEdit *FindSymbolsEdt = nullptr, *FindSmblEdit = nullptr, *HedgeFindSymbolsEdt = nullptr;
    QToolButton *ClearSymbolsBtn = nullptr, *ClearFindEditBtn = nullptr, *HedgeClearFindSymbolsBtn = nullptr;
    QLabel* HedgeSymbolsCountLbl = nullptr;
    QAction *AddQuoteSymbolsMI = nullptr, *ChangeSymbolMI = nullptr;
    // Restarted by every change of a search edit; the fill it causes stops it.
    TTimer* FindSymbolTimer = nullptr;
    static constexpr int cFindSymbolIntervalMs = 500;
    static constexpr int cMinSearchLength = 2;
    // The column each grid was last sorted by; -1 none. A rebuild sorts by it again.
    int FSortSymbolsIndex = -1;
    int FSortHedgeSymbolsIndex = -1;

    // The symbols tab's panel in Parent; the shell shows it as tab 4.
    QWidget* CreatePanel(QWidget* Parent);
    // The administrator's symbol search edit in Holder, its symbols page's search strip.
    QLineEdit* CreateFindSmblEdit(QWidget* Holder);
    // The search edits, the grids' events and the symbols popup; after the grid popups exist.
    void CreateControls(const TLinks& Links);
    TStringGrid* SymbolsGrid() const { return FSymbolsGrid; }
    TStringGrid* HedgeSymbolsGrid() const { return FLinks.HedgeSymbolsGrid; }
    TStringGrid* AdminSymbolsGrid() const { return FLinks.AdminSymbolsGrid; }

    // --- rebuilds of the refresh engine (SymbolsPage_Fill.cpp) ---
    void RefreshSymbolsGrid();
    void RefreshHedgeSymbolsGrid();
    void RefreshAdminSymbolsGrid();
    // The grid from the symbol list and its search edit: the symbols whose name holds the typed
    // text, then those whose description does ("Nothing found" when none); every symbol without a
    // search of at least two characters. SymbolsGrid or AdminSymbolsGrid.
    void FillSymbolsGridBySearch(TStringGrid* Grid, bool SelectRemembered);
    // The same for the coverage symbols grid, whose second pass looks at the coverage names.
    void FillHedgeSymbolsGridBySearch(bool SelectRemembered);
    void FindSymbolTimerTimer();
    // A symbol of the quote batch: the price cells of the symbols tab, or the profit of the
    // coverage symbols page, whichever is in view.
    void RefreshOnQuote(const QString& SymbolName);
    // The end of a quote batch: the coverage symbols in view take the batch's profits.
    void FlushQuoteRefresh();
    bool IsHedgeSymbolsPageShown() const;
    THedgeSymbolsContext HedgeSymbolsContext() const;

    // --- search edits ---
    // An edit holds a search unless it shows its placeholder.
    static bool HoldsSearch(const QLineEdit* Edit);
    void ShowPlaceholder(QLineEdit* Edit);
    void SearchEditChange(QLineEdit* Edit);
    void SearchEditEnter(QLineEdit* Edit);
    void SearchEditExit(QLineEdit* Edit);
    void ClearSearchClick(QLineEdit* Edit);
    // After a change of language: an edit showing the placeholder shows the new one.
    void InitLang();
    static bool IsPlaceholderShown(const QLineEdit* Edit);

    // --- the grids' events ---
    // Selects the row (-1 the last, 0 the first data row) and makes the symbol written in its
    // "Symbol" column the current symbol, and the grid's own.
    void SelectSymbolRow(TStringGrid* Grid, int Row);
    // The current symbol (a name of the model's list), empty when none; and each grid's own.
    QString SelectedSymbol() const { return FCurrentSymbol; }
    QString RememberedSymbol(const TStringGrid* Grid) const;
    void SymbolsPopupPopup();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateSearchEdit(QLineEdit* Edit, QToolButton*& ClearBtn, const QString& ClearName);
    void HookSymbolGrid(TStringGrid* Grid);
    void HookSortHooks();
    void SelectRememberedRow(TStringGrid* Grid);
    void SortByColumn(TStringGrid* Grid, int Column);
    QToolButton* ClearButtonOf(const QLineEdit* Edit) const;

    TPageContext& FContext;
    TLinks FLinks;
    TStringGrid* FSymbolsGrid = nullptr;
    bool FHedgeQuoted = false; // a quote of the batch under way moved the coverage symbols page
    QString FCurrentSymbol;
    QString FSymbolsGridSymbol, FHedgeSymbolsGridSymbol, FAdminSymbolsGridSymbol;
};
