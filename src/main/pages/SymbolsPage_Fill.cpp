// The symbol grids' rebuilds for the refresh engine, the search fills the search timer runs, and
// the quote updates of the grid in view.

#include "main/pages/SymbolsPage.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "model/Structure.h"
#include "platform/widgets/PlatformHooks.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

using Structure::TSymbol;

namespace {

// Rebuilds the three symbol grids from the model's symbol list and keeps the one in view current
// while quotes arrive. A refresh empties its grid and then draws the whole list or goes through a
// search fill, and the search timer runs the same fills for the pages that are visible. A fill
// lists name matches first and matches by description or coverage name after them, applies the
// grid's sort column and stops the shared timer, since the typed text has then been used.
// FHedgeQuoted carries the coverage page's pending update from RefreshOnQuote to FlushQuoteRefresh
// at the end of the batch.
QString TotalText(int Count) {
    return cMFTotal + QStringLiteral(": ") + QString::number(Count);
}

// The split belongs to the emptying because AddNothingFoundRow merges a whole row; clearing the
// text alone would leave row 1 as one wide cell for the next symbol drawn there.
void StartEmpty(TStringGrid* Grid) {
    Grid->SplitAllCells();
    Grid->ClearNormalCells();
}

// The second pass of a search: the symbols the first one missed, by their key, in ordinal order of
// the keys (symbols of equal keys in list order).
void SortByKey(std::vector<std::pair<QString, TSymbol*>>& Found) {
    // QString's operator< compares code units and ignores the locale and the case rules, so "Zinc"
    // comes before "gold".
    std::stable_sort(Found.begin(), Found.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
}

void AddNothingFoundRow(TStringGrid* Grid) {
    // Two rows are the header and a single data row, whose first cell is stretched over all
    // columns to hold the message.
    Grid->SetRowCount(2);
    Grid->MergeCells(0, 1, Grid->AllColCount(), 1);
    Grid->SetCells(0, 1, cFindSymbolNothingFound);
}

} // namespace

THedgeSymbolsContext TSymbolsPage::HedgeSymbolsContext() const {
    THedgeSymbolsContext C;
    C.Data = FContext.Data();
    // Until the edit is created the placeholder stands in for its text, which the row drawing
    // takes as no search.
    C.SearchEditText = HedgeFindSymbolsEdt ? HedgeFindSymbolsEdt->text() : cFindSymbolPlaceHolder;
    C.GroupName = FilterHedgeSymbols.GroupName;
    return C;
}

bool TSymbolsPage::IsHedgeSymbolsPageShown() const {
    return FContext.IsGridInView(sHedgeSymbols);
}

void TSymbolsPage::SortByColumn(TStringGrid* Grid, int Column) {
    // A column outside the grid, -1 included, changes neither the row order nor the stored column.
    // A valid one stays in SortSettings, so later search fills, which look only there, sort by it
    // too.
    if (Column < 0 || Column >= Grid->AllColCount())
        return;
    Grid->SortSettings.Column = Column;
    Grid->QSort();
}

// --- rebuilds ---

void TSymbolsPage::RefreshSymbolsGrid() {
    const Structure::TSymbols& Symbols = *FContext.Data()->Symbols();
    SymbolsCountLbl->setText(TotalText(Symbols.Count()));
    TStringGrid* Grid = SymbolsGrid();
    StartEmpty(Grid);
    // A single typed character also takes this branch; the fill then finds it shorter than
    // cMinSearchLength and lists every symbol itself.
    if (HoldsSearch(FindSymbolsEdt) && !FindSymbolsEdt->text().isEmpty()) {
        FillSymbolsGridBySearch(Grid, true);
    } else {
        Grid->BeginUpdate();
        for (int I = 0; I < Symbols.Count(); ++I)
            DrawSymbolsGrid(Grid, Symbols, Symbols.At(I)->SymbolName());
        Grid->EndUpdate();
    }
    AutoSizeGridColumns(Grid, sSymbols);
    // The rows have just been written in list or search order, so the remembered sort must be run
    // again after the drawing.
    if (FSortSymbolsIndex != -1)
        SortByColumn(Grid, FSortSymbolsIndex);
}

void TSymbolsPage::RefreshHedgeSymbolsGrid() {
    const Structure::TSymbols& Symbols = *FContext.Data()->Symbols();
    HedgeSymbolsCountLbl->setText(TotalText(Symbols.Count()));
    TStringGrid* Grid = HedgeSymbolsGrid();
    StartEmpty(Grid);
    if (HoldsSearch(HedgeFindSymbolsEdt) && !HedgeFindSymbolsEdt->text().isEmpty()) {
        FillHedgeSymbolsGridBySearch(true);
    } else {
        // No search: each symbol at the row of its place in the list, also while the edit is
        // focused and empty.
        THedgeSymbolsContext Context = HedgeSymbolsContext();
        Context.SearchEditText = cFindSymbolPlaceHolder;
        Grid->BeginUpdate();
        for (int I = 0; I < Symbols.Count(); ++I)
            DrawHedgeSymbolsGrid(Grid, Symbols.At(I), Grid->RowCount() - 1, QString(), Context);
        Grid->EndUpdate();
    }
    AutoSizeGridColumns(Grid, sHedgeSymbols);
    if (FSortHedgeSymbolsIndex != -1)
        SortByColumn(Grid, FSortHedgeSymbolsIndex);
}

void TSymbolsPage::RefreshAdminSymbolsGrid() {
    TStringGrid* Grid = AdminSymbolsGrid();
    if (!Grid)
        return;
    // This grid has no drawing loop of its own: the fill covers both the search and the full list.
    // Passing false leaves out the return to the remembered row, which the timer's call asks for.
    FillSymbolsGridBySearch(Grid, false);
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
}

// --- search fills ---

void TSymbolsPage::FillSymbolsGridBySearch(TStringGrid* Grid, bool SelectRemembered) {
    if (!Grid)
        return;
    // The grid passed in decides everything that differs below: which edit is read, which column
    // indexes are looked up and which row writer runs.
    const bool Admin = Grid == AdminSymbolsGrid();
    const QLineEdit* Edit = Admin ? FindSmblEdit : FindSymbolsEdt;
    StartEmpty(Grid);
    TSymbolColumnIndexes Indexes;
    TAdminSymbolColumnIndexes AdminIndexes;
    if (Admin) {
        AdminIndexes = TAdminSymbolColumnIndexes::Find(Grid);
        // The quote feeds are the super manager's business.
        if (AdminIndexes.QuotesFeed >= 0) {
            if (FContext.IsSuperManager())
                Grid->UnHideColumn(AdminIndexes.QuotesFeed);
            else
                Grid->HideColumn(AdminIndexes.QuotesFeed);
        }
    } else {
        Indexes = TSymbolColumnIndexes::Find(Grid);
    }
    // Trimming comes before the length test: " eu " becomes "EU" and is searched, while " e"
    // becomes "E" and lists everything. Without an edit S is empty, so the length test below fails
    // before HoldsSearch would be given a null pointer.
    const QString S = Edit ? QLocale().toUpper(Edit->text().trimmed()) : QString();
    auto Draw = [&](TSymbol* Symbol, int Row, const QString& Highlight) {
        if (Admin)
            DrawAdminSymbolLine(Grid, Symbol, Row, AdminIndexes, Highlight);
        else
            DrawSymbolLine(Grid, Symbol, Row, Indexes, Highlight);
    };
    auto Append = [&](TSymbol* Symbol) {
        // The number of matches is not known beforehand, so the grid grows by one row per hit and
        // the new last row is drawn.
        Grid->SetRowCount(Grid->RowCount() + 1);
        Draw(Symbol, Grid->RowCount() - 1, S);
    };
    const Structure::TSymbols& Symbols = *FContext.Data()->Symbols();
    const QLocale Locale;
    Grid->BeginUpdate();
    if (S.size() >= cMinSearchLength && HoldsSearch(Edit)) {
        // Only the header is left here; a row count that is still 1 after both passes means that
        // nothing matched.
        Grid->SetRowCount(1);
        // Marks by list position the symbols the first pass has placed, so one that matches by
        // name and by description is not listed twice.
        std::vector<bool> Found(size_t(Symbols.Count()), false);
        for (int I = 0; I < Symbols.Count(); ++I)
            if (Locale.toUpper(Symbols.At(I)->SymbolName()).contains(S)) {
                Append(Symbols.At(I));
                Found[size_t(I)] = true;
            }
        if (Grid->SortSettings.Column >= 0)
            Grid->QSort();
        std::vector<std::pair<QString, TSymbol*>> ByDescription;
        for (int I = 0; I < Symbols.Count(); ++I)
            if (!Found[size_t(I)] && Locale.toUpper(Symbols.At(I)->Description).contains(S))
                ByDescription.emplace_back(Symbols.At(I)->Description, Symbols.At(I));
        // This order lasts only while the grid has no sort column; otherwise the sort after the
        // passes arranges all rows together.
        SortByKey(ByDescription);
        for (const auto& [Key, Symbol] : ByDescription)
            Append(Symbol);
        if (Grid->RowCount() == 1)
            AddNothingFoundRow(Grid);
    } else {
        Grid->SetRowCount(std::max(Symbols.Count() + 1, 2));
        for (int I = 0; I < Symbols.Count(); ++I)
            Draw(Symbols.At(I), I + 1, QString());
    }
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
    Grid->EndUpdate();
    AutoSizeGridColumns(Grid, Admin ? sAdminSymbols : sSymbols);
    FindSymbolTimer->SetEnabled(false);
    // Selecting comes after the sort, which moves the rows.
    if (SelectRemembered)
        SelectRememberedRow(Grid);
}

void TSymbolsPage::FillHedgeSymbolsGridBySearch(bool SelectRemembered) {
    TStringGrid* Grid = HedgeSymbolsGrid();
    StartEmpty(Grid);
    const THedgeSymbolsContext Context = HedgeSymbolsContext();
    const QString S = QLocale().toUpper(HedgeFindSymbolsEdt->text().trimmed());
    const Structure::TSymbols& Symbols = *FContext.Data()->Symbols();
    const QLocale Locale;
    Grid->BeginUpdate();
    if (S.size() >= cMinSearchLength && HoldsSearch(HedgeFindSymbolsEdt)) {
        Grid->SetRowCount(1);
        auto Append = [&](TSymbol* Symbol) {
            Grid->SetRowCount(Grid->RowCount() + 1);
            DrawHedgeSymbolsGrid(Grid, Symbol, Grid->RowCount() - 1, S, Context);
        };
        std::vector<bool> Found(size_t(Symbols.Count()), false);
        for (int I = 0; I < Symbols.Count(); ++I)
            if (Locale.toUpper(Symbols.At(I)->SymbolName()).contains(S)) {
                Append(Symbols.At(I));
                Found[size_t(I)] = true;
            }
        if (Grid->SortSettings.Column >= 0)
            Grid->QSort();
        std::vector<std::pair<QString, TSymbol*>> ByCoverageName;
        for (int I = 0; I < Symbols.Count(); ++I) {
            if (Found[size_t(I)])
                continue;
            // The coverage name belongs to the hedge tool and not to the symbol, so a symbol
            // without a tool can be found only by its own name.
            const Structure::THedgeTool* Tool =
                FContext.Data()->HedgeTools()->GetHedgeToolByName(Symbols.At(I)->SymbolName());
            if (Tool && Locale.toUpper(Tool->HedgeName).contains(S))
                ByCoverageName.emplace_back(Tool->HedgeName, Symbols.At(I));
        }
        SortByKey(ByCoverageName);
        for (const auto& [Key, Symbol] : ByCoverageName)
            Append(Symbol);
        if (Grid->RowCount() == 1)
            AddNothingFoundRow(Grid);
    } else {
        Grid->SetRowCount(std::max(Symbols.Count() + 1, 2));
        for (int I = 0; I < Symbols.Count(); ++I)
            DrawHedgeSymbolsGrid(Grid, Symbols.At(I), I + 1, QString(), Context);
    }
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
    Grid->EndUpdate();
    AutoSizeGridColumns(Grid, sHedgeSymbols);
    FindSymbolTimer->SetEnabled(false);
    if (SelectRemembered)
        SelectRememberedRow(Grid);
}

void TSymbolsPage::FindSymbolTimerTimer() {
    // These tests are not alternatives: each page that is visible is filled, from its own edit.
    if (FLinks.AdminSymbolsPnl && FLinks.AdminSymbolsPnl->isVisible())
        FillSymbolsGridBySearch(AdminSymbolsGrid(), true);
    if (SymbolsPanel->isVisible())
        FillSymbolsGridBySearch(SymbolsGrid(), true);
    if (FLinks.CoveragePnl && FLinks.CoveragePnl->isVisible())
        FillHedgeSymbolsGridBySearch(true);
    // With none of the pages in view the search waits for the page's own rebuild.
    FindSymbolTimer->SetEnabled(false);
}

// --- quotes ---

void TSymbolsPage::RefreshOnQuote(const QString& SymbolName) {
    const bool Symbols = FContext.IsGridInView(sSymbols);
    if (!Symbols && !IsHedgeSymbolsPageShown())
        return;
    // A name that is not in the list ends here and does not mark the coverage page for an update.
    TSymbol* Symbol = FContext.Data()->Symbols()->GetSymbolByName(SymbolName);
    if (!Symbol)
        return;
    if (Symbols)
        RefreshSymbolsGridOnQuote(Symbol, SymbolsGrid());
    else
        FHedgeQuoted = true;
}

void TSymbolsPage::FlushQuoteRefresh() {
    // The exchange must stay to the left of the &&: it clears the flag even when the page has gone
    // out of view, so an old batch cannot cause a refresh later. However many quotes set the flag,
    // the grid is updated once.
    if (std::exchange(FHedgeQuoted, false) && IsHedgeSymbolsPageShown())
        RefreshHedgeSymbolsGridOnQuote(HedgeSymbolsGrid(), HedgeSymbolsContext());
}
