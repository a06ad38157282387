// The current positions grid as the manager works in it: the action cells, clicks and double
// clicks, the hover images and hints, and the lookups from a row to what it shows.

#include "main/pages/PositionsPane.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"

namespace {

// Both the plain and the hot picture of an action count as live. The cell under the mouse can
// carry the hot one, so matching just the plain images would make a click fail exactly where the
// pointer rests.
bool IsLiveActionImage(int Image) {
    return Image == cImageModify || Image == cImageClose || Image == cImageModifyHot ||
           Image == cImageCloseHot;
}

// The row's number cell as an integer; -1 when it holds none.
int NumberText(const QString& Text) {
    // The flag matters because toInt() answers 0 for text it cannot read, and 0 would pass for a
    // number. Here " 42 " gives 42, "0" gives 0, and an empty cell or "n/a" gives -1.
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : -1;
}

} // namespace

// --- clicks ---

bool TPositionsPane::IsLiveActionCell(int ACol, int ARow) const {
    // A cell without an image fails in GetImageIdx itself, so the value of Image counts only after
    // that call has succeeded.
    int Image = -1;
    return Grid()->GetImageIdx(ACol, ARow, Image) && IsLiveActionImage(Image);
}

// Works on the grid's current row, so a click handler has to move the selection before calling it.
// Option positions and rows with a negative ID are refused with the outputs untouched. When the
// account no longer holds the ID, the outputs are already written although the answer is false, so
// callers use them on true alone.
bool TPositionsPane::SelectedOrder(int& TraderID, int& OrderID, bool& IsPendingOrder) const {
    const TPositionRow Row = FFill->RowAt(Grid()->Row());
    const Structure::TTrader* Trader = FFill->Account();
    if (!Trader || Row.ID < 0 || Row.Kind == prOptionPosition)
        return false;
    IsPendingOrder = Row.Kind == prPendingOrder;
    // Still held by the account: the dialogs act on what the server knows now.
    const bool Held = IsPendingOrder ? Trader->PendingOrders->ByID(Row.ID) != nullptr
                                     : Trader->Positions && Trader->Positions->ByID(Row.ID);
    TraderID = Trader->ID();
    OrderID = Row.ID;
    return Held;
}

// Row 0 holds the headings and is ignored. Past the checks the row goes one of two ways: option
// positions straight to their own opener, positions and pending orders through SelectedOrder,
// which confirms that the account still holds them.
void TPositionsPane::CurrentPositionsGridClickCell(int ARow, int ACol) {
    if (ARow < 1 || !FFill)
        return;
    const TCurrentPositionsGridIndexes& I = FFill->Indexes();
    if (ACol != I.Close && ACol != I.Modify)
        return;
    // The images say whether the action is there; a disabled cell does nothing.
    if (!IsLiveActionCell(ACol, ARow))
        return;
    // SelectedOrder reads Grid()->Row(), not ARow. Without this line the dialog could open for the
    // row that was selected before the click.
    Grid()->SetRow(ARow);
    const TPositionRow Row = FFill->RowAt(ARow);
    // Option rows branch off here because SelectedOrder refuses them. Their ByID gives back a
    // record rather than a pointer, so presence is tested by comparing its ID with the one asked
    // for; Modify does nothing on such a row.
    if (Row.Kind == prOptionPosition) {
        const Structure::TTrader* Trader = FFill->Account();
        if (ACol == I.Close && Trader && Openers.CloseOptionPosition &&
            Trader->OptionPositions->ByID(Row.ID).ID == Row.ID)
            Openers.CloseOptionPosition(Trader->ID(), Row.ID);
        return;
    }
    int TraderID = -1, OrderID = -1;
    bool IsPendingOrder = false;
    if (!SelectedOrder(TraderID, OrderID, IsPendingOrder))
        return;
    if (ACol == I.Close && Openers.CloseOrder)
        Openers.CloseOrder(TraderID, OrderID, IsPendingOrder);
    else if (ACol == I.Modify && Openers.ChangePositionOrOrder)
        Openers.ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
}

// ARow serves just to shut out the heading row; the order comes from the grid's selected row. The
// column is ignored, so a double click on an action cell opens the change dialog too.
void TPositionsPane::CurrentPositionsGridDblClickCell(int ARow, int) {
    if (ARow < 1 || !FFill || !Openers.ChangePositionOrOrder)
        return;
    int TraderID = -1, OrderID = -1;
    bool IsPendingOrder = false;
    if (SelectedOrder(TraderID, OrderID, IsPendingOrder))
        Openers.ChangePositionOrOrder(TraderID, OrderID, IsPendingOrder);
}

void TPositionsPane::CurrentPositionsGridRightClickCell(int ARow, int ACol) {
    if (ARow < 1)
        return;
    // The row is selected before the index is looked up, since GetSelectedOrderIndex reads the
    // selected row.
    SelectGridRow(Grid(), ARow, false);
    // Stored as column in x and row in y; ClickedRowSymbol takes the row back from y.
    FCurrentOrdersCell = QPoint(ACol, ARow);
    int OrderType = 0;
    FCurrentOrderIndex = GetSelectedOrderIndex(Grid(), ShownTraderID(), OrderType);
}

// Resolves the row remembered by the last right click. The answer is nullptr when that row is a
// heading, lies beyond the present row count, or leads to no entry.
Structure::TSymbol* TPositionsPane::ClickedRowSymbol(const Structure::TTrader& Trader) {
    Structure::TSymbol* Symbol = nullptr;
    TStringGrid* G = Grid();
    const int Clicked = FCurrentOrdersCell.y();
    if (G && Clicked >= 1 && Clicked < G->RowCount()) {
        if (G->Row() == Clicked) {
            int OrderType = 0;
            // The index is looked up again instead of reusing the one from the right click,
            // because the lists may have changed in between. OrderType tells which list it belongs
            // to: 0 for Positions, 1 for PendingOrders.
            FCurrentOrderIndex = GetSelectedOrderIndex(G, Trader.ID(), OrderType);
            const int Index = FCurrentOrderIndex;
            if (OrderType == 0 && Index >= 0 && Index < Trader.Positions->Count())
                Symbol = Trader.Positions->Pattern(Index)->Symbol.get();
            else if (OrderType == 1 && Index >= 0 && Index < Trader.PendingOrders->Count())
                Symbol = Trader.PendingOrders->Pattern(Index)->Symbol.get();
        } else {
            // The index lookup can serve just the selected row, so when the selection has moved on
            // the symbol is found by the name in column 0.
            Symbol = Ctx.Data()->Symbols()->GetSymbolByName(G->Cells(0, Clicked).trimmed());
        }
    }
    return Symbol;
}

// --- hover ---

void TPositionsPane::CurrentPositionsGridMouseMove(int ACol, int ARow) {
    if (!FFill)
        return;
    // The rows are formatted as they are painted: the hot image follows the fill's hot cell.
    FollowPositionsGridMouse(Grid(), QPoint(ACol, ARow), FCurrentPositionsGridOldHighlightedCell,
                             FFill->Context.HotCell, FFill->Indexes().Close,
                             [this](int Row) { return IsHeldPendingOrderRow(Row); });
}

bool TPositionsPane::IsHeldPendingOrderRow(int ARow) const {
    const TStringGrid* G = Grid();
    const TCurrentPositionsGridIndexes& I = FFill->Indexes();
    // A grid with an account column can show rows of different accounts, so the row names its own;
    // otherwise the shown account applies.
    const int Account = I.Account >= 0 ? NumberText(G->Cells(I.Account, ARow)) : ShownTraderID();
    const Structure::TTrader* Trader = Ctx.Data()->MainFilter()->GetTraderByID(Account);
    return Trader && FFill->RowAt(ARow).Kind == prPendingOrder &&
           Trader->PendingOrders->ByID(NumberText(G->Cells(I.Number, ARow)));
}

// --- lookups ---

QStringList TPositionsPane::GetSelectedRowInfo(const QStringList& Headers, TStringGrid* Grid) {
    // The result has one entry per requested header, in the same order, and an entry stays empty
    // when its column is absent. Callers index Info[0] and Info[1] without a size check and rely
    // on this.
    QStringList Result;
    for (int N = 0; N < Headers.size(); ++N)
        Result << QString();
    if (!Grid)
        return Result;
    QList<bool> Found(Headers.size(), false);
    const int Row = Grid->Row();
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        // A heading cell may be empty and carry its column's identifier as the cell object
        // instead; the caption is then derived from that, so both kinds of column can be matched
        // by caption.
        const QString Header =
            Grid->Cells(C, 0).isEmpty() ? GetColumnCaption(Grid->Objects(C, 0).toInt()) : Grid->Cells(C, 0);
        // The first matching column wins, as Found blocks a later one with the same caption. The
        // break lets one column fill one entry at most.
        for (int N = 0; N < Headers.size(); ++N)
            if (!Found[N] && Header == Headers[N]) {
                Found[N] = true;
                Result[N] = Grid->Cells(C, Row);
                break;
            }
    }
    return Result;
}

bool TPositionsPane::IsExistOrderType(const QString& OrderType) {
    return OrderType == QLatin1String("Sell") || OrderType == QLatin1String("Buy") || OrderType == cMOFSell ||
           OrderType == cMOFBuy;
}

bool TPositionsPane::IsExistPendingOperationType(const QString& OperationType) {
    return !OperationType.isEmpty() && !IsExistOrderType(OperationType);
}

// Goes from the selected row's number and type texts to an index in the account's lists. A result
// of -1 can come with AOrderType 1, when the row reads as a pending order that the account no
// longer has, so the type alone proves nothing.
int TPositionsPane::GetSelectedOrderIndex(TStringGrid* Grid, int TraderID, int& AOrderType) const {
    AOrderType = 0;
    const Structure::TTrader* Trader =
        TraderID == -1 ? nullptr : Ctx.Data()->MainFilter()->GetTraderByID(TraderID);
    if (!Trader)
        return -1;
    const QStringList Info =
        GetSelectedRowInfo({cWCTOperationNumberOperation, cWCTOperationOperationType}, Grid);
    const int Number = NumberText(Info[0]);
    if (Info[0].isEmpty() || Info[1].isEmpty() || Number < 0)
        return -1;
    if (IsExistOrderType(Info[1]))
        return Trader->Positions ? Trader->Positions->IndexByID(Number) : -1;
    AOrderType = 1;
    return Trader->PendingOrders->IndexByID(Number);
}

int TPositionsPane::GetSelectedPositionIndex(TStringGrid* Grid, int TraderID) const {
    int OrderType = 0;
    const int Index = GetSelectedOrderIndex(Grid, TraderID, OrderType);
    // Type 0 is also what a failed lookup leaves behind, but Index is -1 then, so the failure
    // still comes through.
    return OrderType == 0 ? Index : -1;
}

int TPositionsPane::GetSelectedPendingOrderIndex(TStringGrid* Grid, int TraderID) const {
    int OrderType = 0;
    const int Index = GetSelectedOrderIndex(Grid, TraderID, OrderType);
    return OrderType == 1 ? Index : -1;
}

// The index returned points into the current server page, not into the account's lists, so it must
// not be mixed with the result of GetSelectedOrderIndex.
int TPositionsPane::GetOrderIndexServerPagination(TStringGrid* Grid, int& AOrderType) const {
    AOrderType = 0;
    const QStringList Info =
        GetSelectedRowInfo({cWCTOperationNumberOperation, cWCTOperationOperationType}, Grid);
    const int Number = NumberText(Info[0]);
    if (Number < 0 || Info[1].isEmpty())
        return -1;
    AOrderType = IsExistOrderType(Info[1]) ? 0 : 1;
    const TPageItem::TKind Kind = AOrderType == 0 ? TPageItem::pkPosition : TPageItem::pkPendingOrder;
    if (!Shell.PaginationPositions)
        return -1;
    const std::vector<TPageItem>& Page = Shell.PaginationPositions();
    // ID and kind must both match, so a pending order that shares its number with a position is
    // not taken for it.
    for (size_t N = 0; N < Page.size(); ++N)
        if (Page[N].ID == Number && Page[N].Kind == Kind)
            return int(N);
    return -1;
}

int TPositionsPane::GetPositionIndexServerPagination(TStringGrid* Grid) const {
    int OrderType = 0;
    const int Index = GetOrderIndexServerPagination(Grid, OrderType);
    return OrderType == 0 ? Index : -1;
}

int TPositionsPane::GetPendingOrderIndexServerPagination(TStringGrid* Grid) const {
    int OrderType = 0;
    const int Index = GetOrderIndexServerPagination(Grid, OrderType);
    return OrderType == 1 ? Index : -1;
}

int TPositionsPane::GetRowPosition(int PositionID) const {
    return FFill ? FFill->RowOf(prPosition, PositionID) : -1;
}

int TPositionsPane::GetRowPosition(const QString& SymbolName) const {
    TStringGrid* G = Grid();
    const int Symbol = FFill ? FFill->Indexes().Symbol : -1;
    // Without a symbol column the condition fails before the grid is touched. The comparison is
    // exact and the first matching row is returned, even if further rows show the same symbol.
    for (int R = 1; Symbol >= 0 && R < G->RowCount(); ++R)
        if (G->Cells(Symbol, R) == SymbolName)
            return R;
    return -1;
}

int TPositionsPane::GetRowPendingOrder(int OrderID) const {
    return FFill && OrderID != -1 ? FFill->RowOf(prPendingOrder, OrderID) : -1;
}

// Answers for OrderType 0 and 2; other values end in -1. A row with the right number but the wrong
// marks does not stop the scan, so a later row with the same number can still be found.
int TPositionsPane::GetRowByNumber(int Number, TStringGrid* Grid, const QString& Header, int OrderType) {
    const int Column = GetColumnIndexByCaption(Grid, Header);
    if (Column < 0)
        return -1;
    const int Symbol = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    for (int R = 1; R < Grid->RowCount(); ++R) {
        if (NumberText(Grid->Cells(Column, R)) != Number)
            continue;
        const int Side = Grid->Objects(Column, R).toInt();
        if (OrderType == 0 && (Side == 104 || Side == 105))
            return R;
        if (OrderType == 2 && Symbol >= 0 && Grid->Objects(Symbol, R).isValid())
            return R;
    }
    return -1;
}

int TPositionsPane::GetSelectedOptionID() const {
    if (!FFill)
        return -1;
    // The selection is read at the moment of the call, so the menu handlers that call this at the
    // click get the present state, not the one from the opening.
    const TPositionRow Row = FFill->RowAt(Grid()->Row());
    const Structure::TTrader* Trader = FFill->Account();
    // The option position must still be there: the row names it by its ID only.
    if (Row.Kind != prOptionPosition || !Trader || Trader->OptionPositions->ByID(Row.ID).ID != Row.ID)
        return -1;
    return Row.ID;
}
