#include "ClientLayer/ui/KelmFunctions_Grid.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"

#include <QDateTime>
#include <QRegularExpression>

void SetupGridSorting(TStringGrid* Grid) {
    if (!Grid)
        return;
    Grid->InitSortXRef();
    Grid->OnCanSort = &TGridForSortingEventsHandler::CanSort;
    Grid->OnGetFormat = &TGridForSortingEventsHandler::GetFormat;
    Grid->OnRawCompare = &TGridForSortingEventsHandler::RawCompare;
    Grid->SortSettings.NormalCellsOnly = true;
    Grid->SortSettings.Show = true;
    Grid->Tag = Grid->RowCount() - 1;
    if (Grid->SortSettings.Column >= 0)
        Grid->QSort();
}

void TGridForSortingEventsHandler::CanSort(TStringGrid* Grid, int, bool&) {
    Grid->Tag = Grid->RowCount() - 1;
}

void TGridForSortingEventsHandler::GetFormat(TStringGrid*, int, TSortStyle& AStyle) {
    AStyle = ssRaw;
}

namespace {

// The row the sort keeps last: the one that stood last when sorting began, when it is a merged
// totals line (a grid without one sorts every row).
bool IsPinnedTotalsRow(TStringGrid* Grid, int Row) {
    return Grid->UnSortedRowIndex(Row) == Grid->Tag && Grid->IsMergedCell(Grid->AllColCount() - 1, Row);
}

} // namespace

void TGridForSortingEventsHandler::RawCompare(TStringGrid* Grid, int ACol, int FirstRow, int SecondRow,
                                              int& Res) {
    const TSortStyle Style = SortStyleByColumnID(Grid->Objects(ACol, 0).toInt());
    const bool Ascending = Grid->SortSettings.Direction == sdAscending;
    if (IsPinnedTotalsRow(Grid, FirstRow))
        Res = Ascending ? 1 : -1;
    else if (IsPinnedTotalsRow(Grid, SecondRow))
        Res = Ascending ? -1 : 1;
    else if (Style == ssRaw)
        Res = CompareDateTimeTexts(Grid->Cells(ACol, FirstRow), Grid->Cells(ACol, SecondRow));
    else
        Res = CompareNumericTexts(Grid->Cells(ACol, FirstRow), Grid->Cells(ACol, SecondRow));
}

TSortStyle SortStyleByColumnID(int ColumnID) {
    switch (ColumnID) {
    case 17:  // Open date
    case 19:  // Close date
    case 77:  // Date
    case 84:  // Registration date
    case 193: // Authorization date
        return ssRaw;
    case 44: // Address
    case 50: // City
    case 51: // Leverage
        return ssAlphabetic;
    case 54: // Registration IP
    case 55: // Current IP
        return ssCustom;
    default:
        return ssAutomatic;
    }
}

namespace {

// A date-time as the grids write it, in the locale they write it in: their own form, or the
// locale's short date and long time (the coverage positions' Date); 0 (30 December 1899) for a text
// that is neither.
TDateTime DateTimeTextValue(const QString& Text) {
    QDateTime Value;
    return ReadGridDateTimeText(Text, Value) || ReadShortDateLongTimeText(Text, Value)
               ? DateTimeUnit::ToDateTime(Value)
               : 0;
}

template <class T> int Compare3(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

bool NumericTextValue(QString Text, const QLocale& Locale, double& Value) {
    Text = MoneyFormat::WithAsciiMinus(Text, Locale);
    const QString Separator = Locale.decimalPoint();
    if (Separator != QLatin1String(".")) {
        const QString Sep = QRegularExpression::escape(Separator);
        const QRegularExpression LooksNumeric(
            QStringLiteral("^\\s*[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?\\s*$").arg(Sep));
        if (LooksNumeric.match(Text).hasMatch())
            Text.replace(Text.indexOf(Separator), Separator.size(), QStringLiteral("."));
    }
    if (Text.isEmpty()) {
        Value = 0;
        return true;
    }
    bool Ok = false;
    Value = QLocale::c().toDouble(Text.trimmed(), &Ok);
    return Ok && std::isfinite(Value);
}

} // namespace

int CompareDateTimeTexts(const QString& First, const QString& Second) {
    return Compare3(DateTimeTextValue(First), DateTimeTextValue(Second));
}

int CompareNumericTexts(const QString& First, const QString& Second, const QLocale& Locale) {
    double A = 0, B = 0;
    const bool NumA = NumericTextValue(First, Locale, A);
    const bool NumB = NumericTextValue(Second, Locale, B);
    if (!NumA && !NumB) {
        const int C = First.compare(Second, Qt::CaseSensitive);
        return C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    if (!NumA)
        return -1;
    if (!NumB)
        return 1;
    return Compare3(A, B);
}

void MergeTotalsRow(TStringGrid* Grid) {
    if (!Grid || Grid->RowCount() < 2)
        return;
    const int Row = Grid->RowCount() - 1;
    QString Text;
    int Image = -1;
    bool Found = false;
    for (int C = 0; C < Grid->AllColCount() && !Found; ++C) {
        if (!Grid->Cells(C, Row).isEmpty()) {
            Found = true;
            Text = Grid->Cells(C, Row);
            Grid->GetImageIdx(C, Row, Image);
        }
    }
    if (!Found)
        return;
    const int First = FirstVisibleScrolledColumn(Grid);
    if (First >= Grid->AllColCount())
        return;
    Grid->BeginUpdate();
    Grid->SplitCells(First, Row);
    Grid->ClearRow(Row);
    Grid->SetRowColor(Row, ColorFromTColor(cTotalsRowColor));
    Grid->MergeCells(First, Row, Grid->AllColCount() - First, 1);
    Grid->SetCells(First, Row, Text);
    if (Image >= 0)
        Grid->AddImageIdx(First, Row, Image);
    Grid->EndUpdate();
}

int FirstVisibleScrolledColumn(TStringGrid* Grid) {
    int Hidden = 0;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        if (Grid->IsHiddenColumn(C))
            ++Hidden;
        else if (C >= Grid->LeftCol() + Hidden)
            return C;
    }
    return Grid->AllColCount();
}

void SelectGridRow(TStringGrid* Grid, int Row, bool AfterDeletion) {
    if (!Grid || Grid->RowCount() <= 1)
        return;
    const int Last = Grid->RowCount() - 1;
    int Target = Row;
    if (Row == -1 && !AfterDeletion)
        Target = Last;
    else if (Row == 0 || Last == 1)
        Target = 1;
    else if (AfterDeletion && (Row == Last || Row == -1))
        Target = Last - 1;
    Grid->SetRow(std::clamp(Target, 1, Last));
}

namespace {

struct TActionColumns {
    int Modify;
    int Close;
};

TActionColumns ActionColumns(TStringGrid* Grid) {
    return {GetColumnIndexByCaption(Grid, cWCTTradePositionsFormChange),
            GetColumnIndexByCaption(Grid, cWCTTradePositionsFormClose)};
}

// An action cell whose image is neither missing nor disabled can light up.
bool IsLiveActionImage(int Image) {
    return Image >= 0 && Image != cImageModifyDisabled && Image != cImageCloseDisabled;
}

} // namespace

void SetRowActionImages(TStringGrid* Grid, bool Enabled, int Row) {
    if (!Grid || Row < 1 || Row >= Grid->RowCount())
        return;
    const TActionColumns Columns = ActionColumns(Grid);
    auto Set = [&](int ACol, int Normal, int Hot, int Disabled) {
        if (ACol < 0)
            return;
        int Current = -1;
        Grid->GetImageIdx(ACol, Row, Current);
        if (!Enabled)
            Grid->AddImageIdx(ACol, Row, Disabled, haCenter, vaCenter);
        else if (Current != Hot)
            Grid->AddImageIdx(ACol, Row, Normal, haCenter, vaCenter);
    };
    Set(Columns.Modify, cImageModify, cImageModifyHot, cImageModifyDisabled);
    Set(Columns.Close, cImageClose, cImageCloseHot, cImageCloseDisabled);
}

void UpdateGridHover(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell) {
    if (!Grid)
        return;
    const TActionColumns Columns = ActionColumns(Grid);
    auto IsActionColumn = [&](int ACol) {
        return ACol >= 0 && (ACol == Columns.Modify || ACol == Columns.Close);
    };
    if (MouseCell != HotCell) {
        int Image = -1;
        if (HotCell.y() >= 1 && IsActionColumn(HotCell.x()) &&
            Grid->GetImageIdx(HotCell.x(), HotCell.y(), Image) && IsLiveActionImage(Image))
            Grid->AddImageIdx(HotCell.x(), HotCell.y(),
                              HotCell.x() == Columns.Modify ? cImageModify : cImageClose, haCenter, vaCenter);
        const int Number = GetColumnIndexByCaption(Grid, cWCTOperationNumberOperation);
        Image = -1;
        if (MouseCell.y() >= 1 && IsActionColumn(MouseCell.x()) &&
            Grid->GetImageIdx(MouseCell.x(), MouseCell.y(), Image) && IsLiveActionImage(Image) &&
            Number >= 0 && !Grid->Cells(Number, MouseCell.y()).isEmpty()) {
            Grid->AddImageIdx(MouseCell.x(), MouseCell.y(),
                              MouseCell.x() == Columns.Modify ? cImageModifyHot : cImageCloseHot, haCenter,
                              vaCenter);
            HotCell = MouseCell;
        } else {
            HotCell = QPoint(-1, -1);
        }
    }
    if (MouseCell.y() == 0)
        Grid->Hint.clear();
    else if (Columns.Modify >= 0 && MouseCell.x() < Columns.Modify)
        Grid->Hint =
            Grid->Cells(GetColumnIndexByCaption(Grid, cWCTTradePositionsAdditionalParameters), MouseCell.y());
    else
        Grid->Hint = GetColumnCaption(Grid->Objects(MouseCell.x(), 0).toInt());
}

void FollowPositionsGridMouse(TStringGrid* Grid, QPoint MouseCell, QPoint& HotCell, QPoint& FormattedHot,
                              int CloseColumn, const std::function<bool(int ARow)>& IsHeldPendingOrder) {
    if (!Grid)
        return;
    const QPoint Old = HotCell;
    UpdateGridHover(Grid, MouseCell, HotCell);
    if (Old != HotCell) {
        FormattedHot = HotCell;
        Grid->RefreshRow(Old.y());
        Grid->RefreshRow(HotCell.y());
    }
    if (MouseCell.x() >= 1 && MouseCell.y() >= 1 && MouseCell.x() == CloseColumn && IsHeldPendingOrder &&
        IsHeldPendingOrder(MouseCell.y()))
        Grid->Hint = cATDelete;
}

TGridType GridTypeByName(const TStringGrid* Grid) {
    if (!Grid)
        return sNoGridType;
    const QString Name = Grid->objectName();
    if (Name == QLatin1String("TradeGrid"))
        return sTrade;
    if (Name == QLatin1String("SymbolsGrid"))
        return sSymbols;
    if (Name == QLatin1String("AdminSymbolsGrid"))
        return sAdminSymbols;
    return sNoGridType;
}

int OptionsOnlyColumnIndex(const QString& Caption) {
    const QString* Captions[] = {&cWCTDeals,          &cNTCMarginLevel,    &cWCTQuoteAsk,
                                 &cWCTQuoteSpread,    &cWCTQuoteSvopLong,  &cWCTQuoteSvopShort,
                                 &cWCTQuoteGaplevel,  &cWCTQuoteStopLevel, &cWCTQuoteCalculationType,
                                 &cWCTQuoteSpreadBid, &cWCTQuoteSpreadAsk};
    for (int I = 0; I < int(std::size(Captions)); ++I)
        if (*Captions[I] == Caption)
            return I;
    return -1;
}
