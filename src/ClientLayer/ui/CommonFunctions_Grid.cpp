#include "ClientLayer/ui/CommonFunctions_Grid.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>

#include <array>
#include <cmath>

// --- column lookup ------------------------------------------------------------------------------

int GetColumnIndexByCaption(TStringGrid* Grid, const QString& Caption) {
    // An empty caption (an id the catalogue lacks) names no column, not the first blank header.
    if (!Grid || Caption.isEmpty())
        return -1;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        const QString Header = Grid->Cells(C, 0);
        if (Header == Caption)
            return C;
        const QVariant ID = Grid->Objects(C, 0);
        if (Header.isEmpty() && ID.isValid() && GetColumnCaption(ID.toInt()) == Caption)
            return C;
    }
    return -1;
}

int ColumnByHeader(TStringGrid* Grid, const QString& Header) {
    for (int C = 0; Grid && C < Grid->AllColCount(); ++C)
        if (Grid->Cells(C, 0) == Header)
            return C;
    return -1;
}

void ReplaceGridColumn(TStringGrid* Grid, int ColumnIDA, int ColumnIDB) {
    const int C = GetColumnIndexByCaption(Grid, GetColumnCaption(ColumnIDA));
    if (C < 0)
        return;
    Grid->SetCells(C, 0, GetColumnCaption(ColumnIDB));
    Grid->SetObjects(C, 0, ColumnIDB);
}

void RemoveEmptyColumns(TStringGrid* Grid) {
    for (int C = Grid ? Grid->AllColCount() - 1 : -1; C >= 0; --C)
        if (Grid->Cells(C, 0).isEmpty())
            Grid->RemoveCols(C, 1);
}

int GetGridCellInt(TStringGrid* Grid, const QString& Caption, int Row) {
    bool Ok = false;
    const int Value = Grid ? Grid->Cells(GetColumnIndexByCaption(Grid, Caption), Row).toInt(&Ok) : 0;
    return Ok ? Value : 0;
}

void AddGridColumn(TStringGrid* Grid, int ColumnID, Qt::Alignment Alignment, bool NoCaption, bool Append,
                   int& Index) {
    if (!Grid)
        return;
    if (Append)
        Grid->SetAllColCount(Grid->AllColCount() + 1);
    if (Index >= 0 && Index < Grid->AllColCount()) {
        Grid->SetAlignments(Index, 0, Alignment);
        if (!NoCaption)
            Grid->SetCells(Index, 0, GetColumnCaption(ColumnID));
        Grid->SetObjects(Index, 0, ColumnID);
    }
    ++Index;
}

// --- column menus -------------------------------------------------------------------------------

namespace {

// Grid types whose column menus have a click handler: built from the header row, from a list.
bool HasColumnHandler(TGridType GridType, bool FromList) {
    switch (GridType) {
    case sPositions:
    case sHistoryOperations:
    case sExecutedOrders:
    case sRegistration:
    case sTrade:
    case sCoverage:
    case sReportGroup:
    case sReportAccount:
    case sReportTrade:
    case sSymbols:
    case sBrokers:
    case sGroups:
    case sHedgeAssets:
    case sHedgeSymbols:
    case sOnline:
    case sGeneralReport:
        return true;
    case sCoverageHedgePositions:
    case sOptionDeals:
    case sCoveragePositions:
    case sRiskDeskDeals:
    case sRiskDeskAccounts:
    case sRiskDeskSymbols:
        return !FromList;
    default:
        return false;
    }
}

void AddColumnItem(QMenu* Menu, const QString& Caption, TGridType GridType, bool FromList) {
    QAction* Item = Menu->addAction(QString(Caption).replace(QLatin1Char('&'), QLatin1String("&&")));
    Item->setCheckable(true);
    if (!HasColumnHandler(GridType, FromList))
        return;
    QObject::connect(Item, &QAction::triggered, Item, [Item, GridType](bool Checked) {
        // The handlers read the tick as it stood before the click.
        Item->setChecked(!Checked);
        if (GridServices().ColumnClick)
            GridServices().ColumnClick(GridType, Item);
    });
}

QString ListName(const QString& Entry) {
    return Entry.section(QLatin1Char('='), 0, 0);
}

QString ListValue(const QString& Entry) {
    const int Eq = Entry.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Entry.mid(Eq + 1);
}

Qt::Alignment AlignmentFromOrdinal(QChar Ordinal) {
    switch (Ordinal.unicode()) {
    case '1':
        return Qt::AlignRight;
    case '2':
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The column id of a list entry; 0 when it names none.
int ListedID(const QString& Entry) {
    const QString Value = ListValue(Entry);
    return Value.section(QLatin1Char(';'), 0, 0).toInt();
}

// Heads column At as the list entry gives it: caption, column id and alignment.
void HeadListedColumn(TStringGrid* Grid, const QString& Entry, int At) {
    Grid->SetCells(At, 0, ListName(Entry));
    const QString Value = ListValue(Entry);
    const int Semicolon = Value.indexOf(QLatin1Char(';'));
    const QChar Alignment =
        Semicolon >= 0 && Semicolon + 1 < Value.size() ? Value[Semicolon + 1] : QChar('0');
    int Index = At;
    AddGridColumn(Grid, ListedID(Entry), AlignmentFromOrdinal(Alignment), false, false, Index);
}

} // namespace

QString MenuItemCaption(const QAction* Item) {
    if (!Item)
        return QString();
    QString Caption;
    const QString Text = Item->text();
    for (int I = 0; I < Text.size(); ++I) {
        if (Text[I] == QLatin1Char('&') && I + 1 < Text.size())
            ++I;
        else if (Text[I] == QLatin1Char('&'))
            continue;
        Caption += Text[I];
    }
    return Caption;
}

QAction* FindMenuItemByCaption(QMenu* Item, const QString& Caption) {
    if (!Item)
        return nullptr;
    for (QAction* Child : Item->actions())
        if (MenuItemCaption(Child) == Caption)
            return Child;
    return nullptr;
}

void BuildColumnsMenuFromList(const QStringList& ColumnList, QMenu* Item, TGridType GridType) {
    if (!Item)
        return;
    Item->clear();
    for (const QString& Entry : ColumnList) {
        const QString Caption = ListName(Entry);
        if (IsColumnAllowed(GridType, OptionsOnlyColumnIndex(Caption)))
            AddColumnItem(Item, Caption, GridType, true);
    }
}

void BuildColumnsMenu(TStringGrid* Grid, QMenu* Item, TGridType GridType) {
    if (!Grid || !Item)
        return;
    Item->clear();
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        const QString Caption = Grid->Cells(C, 0);
        if (!IsColumnAllowed(GridType, OptionsOnlyColumnIndex(Caption)) || Caption.isEmpty())
            continue;
        AddColumnItem(Item, Caption, GridType, false);
    }
}

void CheckColumnsMenuByList(TStringGrid* Grid, const QStringList& ColumnList, QMenu* Item) {
    if (!Grid || !Item)
        return;
    for (QAction* Child : Item->actions()) {
        const QString Caption = MenuItemCaption(Child);
        for (const QString& Entry : ColumnList)
            if (ListName(Entry) == Caption) {
                Child->setChecked(ColumnByHeader(Grid, Caption) >= 0);
                break;
            }
    }
}

void CheckColumnsMenu(TStringGrid* Grid, QMenu* Item) {
    if (!Grid || !Item)
        return;
    for (int C = 0; C < Grid->AllColCount(); ++C)
        if (QAction* Child = FindMenuItemByCaption(Item, Grid->Cells(C, 0)))
            Child->setChecked(!Grid->IsHiddenColumn(C));
}

void ToggleListedColumn(TStringGrid* Grid, const QStringList& ColumnList, QAction* Item, TGridType GridType) {
    if (!Grid || !Item)
        return;
    const QString Caption = MenuItemCaption(Item);
    if (!Item->isChecked()) {
        for (int I = 0; I < ColumnList.size(); ++I) {
            if (ListName(ColumnList[I]) != Caption)
                continue;
            Grid->SetAllColCount(Grid->AllColCount() + 1);
            const int Last = Grid->AllColCount() - 1;
            int Target = Last;
            // Before the first later-listed column already shown, so the list order holds.
            for (int J = I + 1; J < ColumnList.size(); ++J) {
                const int Existing = ColumnByHeader(Grid, ListName(ColumnList[J]));
                if (Existing >= 0) {
                    Target = Existing;
                    break;
                }
            }
            Grid->MoveColumn(Last, Target);
            HeadListedColumn(Grid, ColumnList[I], Target);
            --Grid->Tag;
        }
    } else if (Grid->AllColCount() > 1) {
        for (int C = Grid->AllColCount() - 1; C >= 0 && Grid->AllColCount() > 1; --C)
            if (Grid->Cells(C, 0) == Caption) {
                Grid->RemoveCols(C, 1);
                ++Grid->Tag;
            }
    }
    AutoSizeGridColumns(Grid, GridType);
}

QList<int> ListedColumnIDs(const QStringList& ColumnList) {
    QList<int> IDs;
    for (const QString& Entry : ColumnList)
        IDs << ListedID(Entry);
    return IDs;
}

void ArrangeListedColumns(TStringGrid* Grid, const QStringList& ColumnList, const QList<int>& IDs) {
    if (!Grid)
        return;
    const QList<int> Listed = ListedColumnIDs(ColumnList);
    QList<int> Wanted;
    for (int ID : IDs)
        if (ID != 0 && Listed.contains(ID) && !Wanted.contains(ID))
            Wanted << ID;
    if (Wanted.isEmpty())
        return;
    Grid->SplitAllCells();
    for (int At = 0; At < Wanted.size(); ++At) {
        int Col = -1;
        for (int C = At; C < Grid->AllColCount() && Col < 0; ++C)
            if (Grid->Objects(C, 0).toInt() == Wanted[At])
                Col = C;
        if (Col < 0) {
            Grid->SetAllColCount(Grid->AllColCount() + 1);
            Col = Grid->AllColCount() - 1;
            Grid->MoveColumn(Col, At);
            HeadListedColumn(Grid, ColumnList[Listed.indexOf(Wanted[At])], At);
        } else {
            Grid->MoveColumn(Col, At);
        }
    }
    if (Grid->AllColCount() > Wanted.size())
        Grid->RemoveCols(int(Wanted.size()), Grid->AllColCount() - int(Wanted.size()));
}

namespace {

// What a column needs to show its head and the rows in view whole.
int ColumnRoom(const TStringGrid* Grid, int ACol) {
    int Room = Grid->TextRoom(ACol, 0);
    const int Top = Grid->TopRow();
    const int Bottom = std::min(Grid->RowCount() - 1, Top + Grid->VisibleRowCount());
    for (int R = std::max(Top, 1); R <= Bottom; ++R)
        if (!Grid->IsHiddenRow(R))
            Room = std::max(Room, Grid->TextRoom(ACol, R));
    return Room;
}

} // namespace

void ToggleColumnVisibility(TStringGrid* Grid, QAction* Item, TGridType GridType) {
    if (!Grid || !Item)
        return;
    const QString Caption = MenuItemCaption(Item);
    if (Item->isChecked()) {
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            if (Grid->Cells(C, 0) != Caption || Grid->IsHiddenColumn(C))
                continue;
            // The last data column beside the check-box column is never hidden.
            if (Grid->HasCheckBox(0, 0) && Grid->ColCount() == 2)
                return;
            Grid->HideColumn(C);
            ++Grid->Tag;
        }
        AutoSizeGridColumns(Grid, GridType);
    } else {
        QList<int> Shown;
        for (int C = 0; C < Grid->AllColCount(); ++C)
            if (Grid->Cells(C, 0) == Caption && Grid->IsHiddenColumn(C)) {
                Grid->UnHideColumn(C);
                --Grid->Tag;
                Shown << C;
            }
        if (GridServices().RefreshGrid)
            GridServices().RefreshGrid(GridType);
        // A column shown again arrives with its head and content readable: under automatic widths
        // every column is shared out again; under the manager's own widths the shown one gets the
        // room its head and the rows in view need.
        QAction* AutoSize = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize);
        if (AutoSize ? AutoSize->isChecked() : GridServices().ColumnMenuAutoArrange) {
            AutoSizeGridColumns(Grid, GridType);
        } else {
            for (const int C : Shown) {
                const int Displ = Grid->DisplColIndex(C);
                if (Displ >= 0)
                    Grid->SetColWidths(Displ, std::max(Grid->ColWidths(Displ), ColumnRoom(Grid, C)));
            }
        }
    }
}

namespace {

// A cell showing an image and no text ("Modify", "Close"): the 16-pixel image with the cell's margins.
constexpr int cImageCellRoom = 24;

// What each shown column needs to show its head and the rows in view whole, at most a third of
// the width; none for the check-box column.
std::vector<int> TextRooms(const TStringGrid* Grid, int CheckBoxColumn, int Width) {
    const int Shown = Grid->ColCount();
    std::vector<int> Rooms(size_t(std::max(Shown, 0)), 0);
    const int Top = Grid->TopRow();
    const int Bottom = std::min(Grid->RowCount() - 1, Top + Grid->VisibleRowCount());
    for (int I = 0; I < Shown; ++I) {
        if (I == CheckBoxColumn)
            continue;
        const int C = Grid->RealColIndex(I);
        int Room = Grid->TextRoom(C, 0);
        for (int R = std::max(Top, 1); R <= Bottom; ++R) {
            if (Grid->IsHiddenRow(R))
                continue;
            Room = std::max(Room, Grid->TextRoom(C, R));
            int Image = -1;
            if (Grid->GetImageIdx(C, R, Image) && Image >= 0 && Grid->Cells(C, R).isEmpty())
                Room = std::max(Room, cImageCellRoom);
        }
        Rooms[size_t(I)] = std::min(Room, std::max(Width / 3, 0));
    }
    return Rooms;
}

} // namespace

std::vector<int> ShareColumnWidths(const std::vector<double>& Weights, const std::vector<int>& Rooms, int Width,
                                   int Skip) {
    const int Count = int(Weights.size());
    auto RoomOf = [&](int I) { return I < int(Rooms.size()) ? std::max(Rooms[size_t(I)], 0) : 0; };
    // A column whose share falls short of its room gets its room, and the rest is shared again
    // among the others until every share suffices. When no column falls short every column gets
    // its share of the whole width.
    std::vector<bool> Fixed(size_t(Count), false);
    double Free = 0;
    for (int I = 0; I < Count; ++I)
        if (I != Skip)
            Free += Weights[size_t(I)];
    int Rest = Width;
    for (bool Again = true; Again;) {
        Again = false;
        const double Shared = Free;
        const int Left = Rest;
        for (int I = 0; I < Count; ++I) {
            const double W = Weights[size_t(I)];
            if (I == Skip || Fixed[size_t(I)] || W <= 0 || RoomOf(I) == 0 ||
                (Shared > 0 && W * Left / Shared >= RoomOf(I)))
                continue;
            Fixed[size_t(I)] = true;
            Free -= W;
            Rest -= RoomOf(I);
            Again = true;
        }
    }
    std::vector<int> Widths(size_t(Count), 0);
    int Used = 0;
    int Widest = -1;
    for (int I = 0; I < Count; ++I) {
        if (I == Skip)
            continue;
        int W = 0;
        if (I == Count - 1) {
            // Rounded one by one, the shares can exceed what was shared by a pixel or two, which a
            // last column that needs its room cannot give back: the widest share gives it.
            if (Fixed[size_t(I)] && Width - Used < RoomOf(I) && Widest >= 0 && Rest >= 0) {
                const int Excess = std::min(RoomOf(I) - (Width - Used), Widths[size_t(Widest)]);
                Widths[size_t(Widest)] -= Excess;
                Used -= Excess;
            }
            // The last column takes what is left, so that the columns fill the width exactly; never
            // less than its room, though: with nothing left (a column of images, such as "Close",
            // after wide texts) it would have no width at all, and the grid scrolls sideways instead.
            W = std::max(Width - Used, RoomOf(I));
        } else if (Fixed[size_t(I)]) {
            W = RoomOf(I);
        } else if (Free > 0) {
            // Halves go to the even width (the default rounding mode).
            W = std::max(int(std::nearbyint(Weights[size_t(I)] * Rest / Free)), 0);
            if (Widest < 0 || W > Widths[size_t(Widest)])
                Widest = I;
        }
        Widths[size_t(I)] = W;
        Used += W;
    }
    return Widths;
}

namespace {

class TAutoArrangeFilter : public QObject {
public:
    TAutoArrangeFilter(TStringGrid* Grid, TGridType GridType)
        : QObject(Grid), FGrid(Grid), FGridType(GridType) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Only a new width changes the columns. The routine switches the scroll bars, which resizes
        // the view again while it runs: that nested call would start over and never end.
        if (Event->type() == QEvent::Resize && Watched == FGrid->viewport() && !FArranging &&
            static_cast<QResizeEvent*>(Event)->oldSize().width() !=
                static_cast<QResizeEvent*>(Event)->size().width()) {
            FArranging = true;
            // Once more when a scroll bar the first pass showed or hid took width from the view.
            for (int Pass = 0; Pass < 2; ++Pass) {
                const int Width = FGrid->viewport()->width();
                AutoSizeGridColumns(FGrid, FGridType);
                if (FGrid->viewport()->width() == Width)
                    break;
            }
            FArranging = false;
        }
        return false;
    }

private:
    TStringGrid* FGrid;
    TGridType FGridType;
    bool FArranging = false;
};

} // namespace

void KeepColumnsArranged(TStringGrid* Grid, TGridType GridType) {
    if (Grid)
        Grid->viewport()->installEventFilter(new TAutoArrangeFilter(Grid, GridType));
}

void AutoSizeGridColumns(TStringGrid* Grid, TGridType GridType) {
    // The scroll bars this routine switches resize the view, and a resize asks for the widths
    // again: a grid that fits with one bar and not without it would recurse without end.
    static QSet<const TStringGrid*> Sizing;
    if (!Grid || Sizing.contains(Grid))
        return;
    Sizing.insert(Grid);
    const auto Done = qScopeGuard([Grid] { Sizing.remove(Grid); });
    // The policy is set only when it changes: the bar coming and going resizes the view, and the
    // view's resize calls this routine again.
    auto SideBar = [Grid](bool On) {
        const Qt::ScrollBarPolicy Policy = On ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        if (Grid->horizontalScrollBarPolicy() != Policy)
            Grid->setHorizontalScrollBarPolicy(Policy);
    };
    auto UserSizing = [Grid, SideBar](bool On) {
        Grid->horizontalHeader()->setSectionResizeMode(On ? QHeaderView::Interactive : QHeaderView::Fixed);
        SideBar(On);
    };
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (Grid->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
        Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QAction* AutoSize = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize);
    const bool AutoArrange = AutoSize ? AutoSize->isChecked() : GridServices().ColumnMenuAutoArrange;
    if (!AutoArrange) {
        UserSizing(true);
        return;
    }
    int Width = Grid->viewport()->width();
    const int Shown = Grid->ColCount();
    int CheckBoxColumn = -1;
    std::vector<double> Weights(size_t(std::max(Shown, 0)), 0);
    double Sum = 0;
    for (int I = 0; I < Shown; ++I) {
        const int C = Grid->RealColIndex(I);
        const int ID = Grid->Objects(C, 0).toInt();
        if (CheckBoxColumn < 0 &&
            (Grid->HasCheckBox(C, 0) || Grid->HasCheckBox(C, 1) || IsCheckBoxColumnID(ID))) {
            CheckBoxColumn = I;
            continue;
        }
        Weights[size_t(I)] = std::max(GetColumnCoefficient(ID, GridType), 0.0);
        Sum += Weights[size_t(I)];
    }
    if (Sum <= 0) {
        // No weights at all: the columns share the width equally.
        for (int I = 0; I < Shown; ++I)
            if (I != CheckBoxColumn) {
                Weights[size_t(I)] = 1;
                ++Sum;
            }
    }
    if (CheckBoxColumn >= 0)
        Width -= cCheckBoxColumnWidth;
    const std::vector<int> Widths =
        ShareColumnWidths(Weights, TextRooms(Grid, CheckBoxColumn, Width), Width, CheckBoxColumn);
    for (int I = 0; I < Shown; ++I)
        Grid->SetColWidths(I, I == CheckBoxColumn ? cCheckBoxColumnWidth : Widths[size_t(I)]);
    // A column is never narrower than its head allows: a grid whose columns still do not fit
    // scrolls sideways instead of hiding its right part.
    SideBar(Grid->horizontalHeader()->length() > Grid->viewport()->width());
}

// --- options-only display -------------------------------------------------------------------------

namespace {

std::array<quint16, 3>& HiddenMasks() {
    static std::array<quint16, 3> Masks{};
    return Masks;
}

int MaskIndex(TGridType GridType) {
    switch (GridType) {
    case sTrade:
        return 0;
    case sSymbols:
        return 1;
    case sAdminSymbols:
        return 2;
    default:
        return -1;
    }
}

} // namespace

bool IsColumnAllowed(TGridType GridType, int OptionsIndex) {
    return !(GridServices().UseOnlyOptions && MaskIndex(GridType) >= 0 && OptionsIndex >= 0 &&
             OptionsIndex <= 15);
}

bool WasColumnHidden(TGridType GridType, int OptionsIndex) {
    const int M = MaskIndex(GridType);
    return M >= 0 && OptionsIndex >= 0 && OptionsIndex <= 15 &&
           (HiddenMasks()[size_t(M)] >> OptionsIndex) & 1;
}

void MarkColumnHidden(TGridType GridType, int OptionsIndex) {
    const int M = MaskIndex(GridType);
    if (M >= 0 && OptionsIndex >= 0 && OptionsIndex <= 15)
        HiddenMasks()[size_t(M)] |= quint16(1u << OptionsIndex);
}

void RememberHiddenSymbolColumns(QWidget* MainWindow) {
    HiddenMasks().fill(0);
    if (!MainWindow)
        return;
    for (TStringGrid* Grid : MainWindow->findChildren<TStringGrid*>()) {
        const TGridType GridType = GridTypeByName(Grid);
        if (GridType == sNoGridType)
            continue;
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            const int OptionsIndex = OptionsOnlyColumnIndex(Grid->Cells(C, 0));
            if (Grid->IsHiddenColumn(C) && !IsColumnAllowed(GridType, OptionsIndex))
                MarkColumnHidden(GridType, OptionsIndex);
        }
    }
}

// --- report totals rows -------------------------------------------------------------------------

namespace {

const QString cPieceGap = QStringLiteral("    ");

QString SumText(double Value) {
    return FormatFixed(Value, 2, 10);
}

// Rounded to cents the way the sums were: written with two decimals and read back.
double Cents(double Value) {
    return QString::number(Value, 'f', 2).toDouble();
}

// Clears row N + 1 (added below the N data rows), merges it from the first shown column on and
// colours it; returns the merged cell's column, or -1 when the grid cannot take the row.
int PrepareTotalsRow(TStringGrid* Grid, int N) {
    if (!Grid || N < 0)
        return -1;
    const int Row = N + 1;
    Grid->SetRowCount(N + 2);
    Grid->SplitCells(0, Row);
    for (int C = 0; C < Grid->AllColCount(); ++C)
        Grid->SplitCells(C, Row);
    Grid->ClearRow(Row);
    const int First = FirstVisibleScrolledColumn(Grid);
    if (First >= Grid->AllColCount())
        return -1;
    Grid->MergeCells(First, Row, Grid->AllColCount() - First, 1);
    Grid->SetRowColor(Row, ColorFromTColor(cTotalsRowColor));
    return First;
}

} // namespace

void AddReportTotalsRow(const TShowResult& ShowResult, bool ShowProfit, bool ShowPips, TStringGrid* Grid,
                        const TSettings& Settings, int AccountID, int N, const TReportTotalsSource& Source) {
    if (!ShowResult.Balance && !ShowResult.Profit && !ShowResult.Comission && !ShowResult.Svop &&
        !ShowResult.Result)
        return;
    const int Column = PrepareTotalsRow(Grid, N);
    if (Column < 0)
        return;
    const int Row = N + 1;
    if (Settings.Usefilter && !Source.HasFilter(Settings.CaptionFilter))
        return;
    double Profit = 0, SpendBonus = 0, Swap = 0, Volume = 0, Commission = 0, Pips = 0;
    for (int I = 0; I < Source.DealCount(); ++I) {
        const TTotalsDeal Deal = Source.Deal(I);
        const bool Owned = Settings.Usefilter
                               ? Source.FilterHoldsAccount(Settings.CaptionFilter, Deal.TraderID)
                               : Deal.TraderID == AccountID;
        if (!Owned || !(Deal.CloseDate > Settings.StartDate) || Deal.CloseDate > Settings.EndDate)
            continue;
        Profit += Cents(Deal.Profit);
        SpendBonus += Cents(Deal.SpendBonus);
        Swap += Cents(Deal.Swap);
        Volume += Cents(Deal.Volume);
        Commission += Cents(Deal.Commission);
        Pips += Deal.Pips;
    }
    QString Text;
    THighlight ProfitColor;
    ProfitColor.Bold = false;
    if (ShowResult.Profit && ShowProfit) {
        Text += cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ");
        const QString Sum = SumText(Profit);
        ProfitColor.Start = int(Text.size());
        ProfitColor.Length = int(Sum.size());
        ProfitColor.Color =
            ColorFromTColor(Profit > 0 ? cProfitUpColor : (Profit < 0 ? cProfitDownColor : cProfitZeroColor));
        Text += Sum + cPieceGap;
    }
    if (ShowResult.Profit && ShowPips)
        Text += cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") + SumText(Pips) + cPieceGap;
    if (GridServices().UseBonuses)
        Text += cWCTBonusSpend + QStringLiteral(": ") + SumText(SpendBonus) + cPieceGap;
    if (ShowResult.Svop)
        Text += cWCTTradePositionsFormSwap + QStringLiteral(": ") + SumText(Swap) + cPieceGap;
    if (ShowResult.Comission)
        Text += cWCTTradePositionsFormCommission + QStringLiteral(": ") + SumText(Commission) + cPieceGap;
    Text += cWCTTradePositionsFormVolume + QStringLiteral(": ") + SumText(Volume) + cPieceGap;
    Grid->SetCells(Column, Row, Text);
    if (ProfitColor.Length > 0)
        Grid->AddHighlight(Column, Row, ProfitColor);
}

void AddDepositTotalsRow(TStringGrid* Grid, int N, int AccountID, TDateTime EndDate, TDateTime StartDate,
                         const TReportTotalsSource& Source) {
    const int Column = PrepareTotalsRow(Grid, N);
    if (Column < 0)
        return;
    double Total = 0, Funds = 0, Bonuses = 0, Withdrawals = 0;
    for (int I = 0; I < Source.DepositCount(); ++I) {
        const TTotalsDeposit Deposit = Source.Deposit(I);
        if (Deposit.TraderID != AccountID || Deposit.OperationDate < StartDate ||
            Deposit.OperationDate > EndDate)
            continue;
        Total += Deposit.Equity;
        if (Deposit.Equity <= 0)
            Withdrawals += Deposit.Equity;
        else if (Deposit.Status == 2)
            Bonuses += Deposit.Equity;
        else
            Funds += Deposit.Equity;
    }
    Grid->SetCells(
        Column, N + 1,
        cWCTOperationDepositMoney + QStringLiteral(": ") + SumText(Total) + cPieceGap +
            cWCTOperationDepositInputMoneyBonuses + QStringLiteral(": ") + SumText(Funds + Bonuses) +
            QStringLiteral(" / ") + SumText(Funds) + QStringLiteral(" / ") + SumText(Bonuses) + cPieceGap +
            cWCTOperationDepositOutputMoney + QStringLiteral(": ") + SumText(Withdrawals) + cPieceGap);
}

void StyleTotalsRowCell(TStringGrid* Grid, int ACol, int ARow, QFont& Font, QColor& Brush) {
    if (!Grid || !Grid->IsMergedCell(ACol, ARow))
        return;
    int LastShown = -1;
    for (int C = Grid->AllColCount() - 1; C >= 0 && LastShown < 0; --C)
        if (!Grid->IsHiddenColumn(C))
            LastShown = C;
    const QRect Area = Grid->FullCell(ACol, ARow);
    if (Area.left() == 0 && Area.right() >= LastShown) {
        Brush = ColorFromTColor(cTotalsCellColor);
        Font.setBold(true);
    }
}

void GetDepositFormatSettings(const QString& DepositCurrency, TFormatSettings& Settings) {
    Settings.Locale = QLocale::system();
    Settings.CurrencyFormat = 3;
    Settings.NegCurrFormat = 8;
    Settings.CurrencyString = DepositCurrency;
}
