// The paging of the account grids: a head click, the rows-per-page label of the tab in view, the
// download buttons, and the search boxes as the server paginator reads them.

#include "main/pages/AccountPages.h"

#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QLineEdit>

void TAccountPages::AccountGridHeadClick(TGridType GridType, int ACol) {
    TSortManager* Sort = FShell.SortManager();
    if (!Sort || ACol < 0)
        return;
    TStringGrid* Grid = GridType == sRegistration ? RegistrationGrid
                        : GridType == sOnline     ? OnlineGrid
                                                  : TradeGrid;
    Sort->SaveSort(GridType, Grid, ACol);
    if (!FContext.LocalPagination()) {
        if (TServerPaginator* SP = FShell.ServerPaging())
            SP->SendPageRequest();
        return;
    }
    Sort->Clear();
    // A click after a page turn still re-sorts: the page in view stays, in the new order.
    if (TPaginator* P = FShell.Paginator())
        if (const TPagination* Page = P->Pagination(GridType))
            P->SetPreviousPage(GridType, Page->CurrentPage);
    FShell.UpdateAutomaticSort(false);
    FContext.RefreshOrAddQueueGrid(GridType);
    // The current account follows the row in view.
    SelectCurrentUserInGrid(Grid, Grid ? Grid->Row() : -1);
    if (GridType == sTrade)
        FContext.RefreshOrAddQueueGrid(sPositions);
}

bool TAccountPages::IsAllRowsOnPage(TGridType GridType) const {
    const TPaginator* P = FShell.Paginator();
    const TPagination* Page = P ? P->Pagination(GridType) : nullptr;
    return FContext.IsSuperManager() && Page && Page->RowsOnPage == Page->RecordCount;
}

void TAccountPages::ShowRowsPerPage(TGridType GridType) {
    // Each tab pages by its own choice; the label is what the next local page is cut by.
    const TPaginator* P = FShell.Paginator();
    if (!FContext.LocalPagination() || !P)
        return;
    if (const TPagination* Page = P->Pagination(GridType))
        CountLinesLbl->setText(IsAllRowsOnPage(GridType) ? cAllLines : QString::number(Page->RowsOnPage));
}

void TAccountPages::DowloadBtnClick() {
    // Under local paging every account is loaded already: there is no page to ask for.
    if (FContext.LocalPagination())
        return;
    if (TServerPaginator* SP = FShell.ServerPaging())
        SP->SendMessage();
}

QString TAccountPages::GetSearchString() const {
    TServerPaginator* SP = FShell.ServerPaging();
    if (!SP)
        return QString();
    const QLineEdit* Edit = nullptr;
    for (const TAccountSearch& S : FSearches)
        if (S.GridType == SP->CurrentGridType())
            Edit = S.Edit;
    if (!Edit || IsSearchPlaceholderShown(Edit))
        return QString();
    const QString Text = Edit->text().trimmed();
    return Text == cEnterTheKeyword ? QString() : Text;
}

void TAccountPages::SetSearchFilterKeys() {
    TServerPaginator* SP = FShell.ServerPaging();
    if (!SP)
        return;
    for (TAccountSearch& S : FSearches)
        if (S.GridType == SP->CurrentGridType())
            *S.Key = GetSearchString();
}

void TAccountPages::SetSearchFilter() {
    TServerPaginator* SP = FShell.ServerPaging();
    TPaginationSortSave* Entry = SP ? SP->Current() : nullptr;
    if (!Entry)
        return;
    SetSearchFilterKeys();
    Entry->SearcFiltrType.SearchLine = GetSearchString();
    SetSearchSwitches(Entry->SearcFiltrType, FilterSearchFields);
}
