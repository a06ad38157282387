// The five grids of the account report window: their columns, the rows drawn from the model for
// the account and period, the totals rows and the statistics gathered while the rows are written.

#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "grids/ReportGridFill.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Structure;

namespace {

// BuildGridColumns later tests the AlignRight bit to tell the two apart, so a column is one or the
// other here.
constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr int cBonusColumnID = 208;
// Images of an option deal's number by its profit, and of its direction.
constexpr int cImageOptionProfit = 104, cImageOptionLoss = 105, cImageOptionEven = 98;

// A column as the tables below describe it: the ID handed to AddGridColumn and the alignment,
// which the data cells take over from the heading.
struct TColumn {
    int ID;
    Qt::Alignment Align;
};

// The order here is the order in which the columns are built. The fills look a column up by its
// caption, so entries can be moved without touching them, but a new column stays empty until a
// fill writes to its caption.
const TColumn TradeColumns[] = {{14, L},  {25, L},  {16, L},  {33, R},  {287, R}, {17, L},
                                {19, L},  {18, R},  {20, R},  {71, R},  {72, R},  {35, R},
                                {34, R},  {37, R},  {208, R}, {188, R}, {280, L}, {21, L}};
const TColumn DepositColumns[] = {{14, L}, {77, L}, {67, R}, {68, L}};
const TColumn ExecutedColumns[] = {{14, L},  {25, L}, {16, L}, {33, R}, {288, L}, {17, L},
                                   {19, L},  {32, R}, {186, R}, {71, R}, {72, R},  {21, L}};
const TColumn GeneralColumns[] = {{14, L},  {17, L},  {16, L},  {25, L},  {33, R},  {287, R},
                                  {19, L},  {18, R},  {20, R},  {71, R},  {72, R},  {35, R},
                                  {34, R},  {37, R},  {208, R}, {188, R}, {280, L}, {68, L}};
const TColumn OptionColumns[] = {{173, L}, {174, L}, {166, L}, {175, L}, {177, R}, {17, L},
                                 {19, L},  {18, R},  {20, R},  {198, R}, {196, R}, {182, R},
                                 {37, R},  {208, R}, {188, R}, {68, L}};

QString Fixed2(double Value) {
    return MoneyFormat::FormatPlain(Value);
}

// "dd.mm.yyyy hh:nn:ss", as every grid writes it.
QString SecondsDateText(TDateTime Value) {
    return GridDateTimeText(Value, false, true);
}

// Within a millisecond.
bool SameTime(TDateTime A, TDateTime B) {
    // TDateTime counts in days, so the difference is scaled to milliseconds. Two values
    // 0.000000001 day apart differ by about 0.09 ms and are equal; one second apart gives 1000 and
    // they are not. Comparing the doubles directly would split equal times that differ only by
    // rounding.
    return std::fabs(A - B) * DateTimeUnit::cMSecsPerDay < 1;
}

// Rebuilds a grid's columns from a table, leaving out the bonus column without bonuses and column
// 288 unless trading is in money. Merges and hidden columns are undone first, since they belong to
// the old column set. With both flags off, the 18 trade columns become 17 and the 12
// executed-order columns become 11.
template <size_t N>
void BuildColumns(TStringGrid* Grid, const TColumn (&Columns)[N], bool UseBonuses, bool Money) {
    Grid->SplitAllCells();
    Grid->UnHideColumnsAll();
    int Count = 0;
    for (const TColumn& C : Columns)
        if ((C.ID != cBonusColumnID || UseBonuses) && (C.ID != 288 || Money))
            ++Count;
    Grid->SetAllColCount(Count);
    int Index = 0;
    for (const TColumn& C : Columns)
        if ((C.ID != cBonusColumnID || UseBonuses) && (C.ID != 288 || Money))
            AddGridColumn(Grid, C.ID, C.Align, false, false, Index);
}

// Writes a cell by its column's heading; a hidden or removed column is not written.
struct TRowWriter {
    TStringGrid* Grid;
    int Row;
    // Gives the column written, or -1 when the grid has no such column, so callers can go on to
    // colour the cell. The row must exist already.
    int Put(const QString& Caption, const QString& Text) const {
        const int Col = GetColumnIndexByCaption(Grid, Caption);
        if (Col < 0)
            return -1;
        Grid->SetCells(Col, Row, Text);
        // The data cell takes its heading's alignment, so the column tables decide it for the
        // whole column.
        Grid->SetAlignments(Col, Row, Grid->Alignments(Col, 0));
        return Col;
    }
    void Image(const QString& Caption, int Index) const {
        const int Col = GetColumnIndexByCaption(Grid, Caption);
        // A negative index means no picture, which is how an unknown option direction passes
        // through without an image.
        if (Col >= 0 && Index >= 0)
            Grid->AddImageIdx(Col, Row, Index);
    }
    // Every cell of the row gets the value, so it can be read from any column whatever the column
    // order.
    void Object(int Value) const {
        for (int C = 0; C < Grid->AllColCount(); ++C)
            Grid->SetObjects(C, Row, Value);
    }
};

// The writer of the grid's next row; Count rows are written so far, and the grid grows to hold one
// more.
TRowWriter AppendRow(TStringGrid* Grid, int& Count) {
    // Row 0 holds the headings, so the raised count is also the new row's index. With two rows in
    // the grid, the first call reuses row 1 without growing; the second finds 2 <= 2, grows the
    // grid to three rows and returns row 2.
    ++Count;
    if (Grid->RowCount() <= Count)
        Grid->SetRowCount(Count + 1);
    return {Grid, Count};
}

// Maps an executed order's status code to its text. Codes 124 and 125 share one text, and a code
// not listed leaves the cell empty.
QString ExecutedStatusText(int Status) {
    switch (Status) {
    case 120:
        return cOS_OpenedByOrderPrice;
    case 121:
        return cOS_OpenedByMarketPrice;
    case 122:
        return cOS_ErrorDeposit;
    case 123:
        return cOS_ConditionOCO;
    case 124:
    case 125:
        return cOS_ErrorDeviatio;
    case 126:
        return cOS_Error_TP_or_SL;
    case 127:
        return cOS_ErrorOpenPriceLowerTP;
    case 128:
        return cOS_ErrorOpenPriceHigherSL;
    case 129:
        return cOS_ErrorOpenPriceLowerSL;
    case 130:
        return cOS_ErrorOpenPriceHigherTP;
    case 131:
        return cSMSInvalidVolume;
    case 132:
        return cOS_TradeForbidden;
    case 133:
        return cOS_InvalidCalculationType;
    case 134:
        return cSMSInvalidAmount;
    default:
        return QString();
    }
}

int DirectionImage(TOptionDirection Direction) {
    // Indexed by the numeric value of TOptionDirection, so the enum's order and this table must
    // change together. Values 0 and 2 share image 125, and 1 and 3 share 126. Anything outside 0
    // to 7 gives -1, which the row writer skips.
    static const int Images[] = {125, 126, 125, 126, 127, 128, 129, 130};
    const int I = int(Direction);
    return I >= 0 && I < 8 ? Images[I] : -1;
}

QString OptionTypeText(TOptionType Type) {
    const int I = int(Type);
    // The range check lets a type without a name show as an empty cell instead of reading past the
    // list.
    return I >= 0 && I < int(OptionTypeNames.size()) ? OptionTypeNames[size_t(I)] : QString();
}

// The totals row at Row, merged from the first visible column, coloured; its cell's column.
int TotalsRow(TStringGrid* Grid, int Row) {
    if (Grid->RowCount() <= Row)
        Grid->SetRowCount(Row + 1);
    // The row may still carry an earlier merge, so its cells are split before they are cleared and
    // merged anew.
    for (int C = 0; C < Grid->AllColCount(); ++C)
        Grid->SplitCells(C, Row);
    Grid->ClearRow(Row);
    for (int C = 0; C < Grid->AllColCount(); ++C)
        Grid->SetObjects(C, Row, QVariant());
    const int First = FirstVisibleScrolledColumn(Grid);
    // With every column hidden there is nowhere to write, and the callers stop at the -1.
    if (First >= Grid->AllColCount())
        return -1;
    // The merge runs from the first visible column to the last one: with 18 columns and the first
    // visible at 2, it covers 16 cells. The text must go into the returned column, as that is the
    // merged cell's start.
    Grid->MergeCells(First, Row, Grid->AllColCount() - First, 1);
    Grid->SetRowColor(Row, ColorFromTColor(cTotalsRowColor));
    return First;
}

const QString cTotalsGap = QStringLiteral("    ");

QString Item(const QString& Label, double Value) {
    return Label + QStringLiteral(": ") + Fixed2(Value) + cTotalsGap;
}

// A profit item coloured by its sign.
void ProfitItem(QString& Text, double Value, THighlight& Color) {
    Text += cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ");
    const QString Sum = Fixed2(Value);
    Color.Start = int(Text.size());
    Color.Length = int(Sum.size());
    Color.Bold = false;
    Color.Color = ColorFromTColor(Value > 0 ? cProfitUpColor : Value < 0 ? cProfitDownColor : cProfitZeroColor);
    Text += Sum + cTotalsGap;
}

} // namespace

// --- columns ---

void TOperationsForm::BuildGridColumns() {
    // Both settings decide which columns exist, so the columns have to be built again when either
    // changes, and the grids filled after that.
    const bool Bonuses = FMain.UseBonuses;
    BuildColumns(HistoryOperationGrd, TradeColumns, Bonuses, FIsTradeInMoney);
    BuildColumns(DepositsGrd, DepositColumns, Bonuses, FIsTradeInMoney);
    BuildColumns(ExecutedOrdersGrd, ExecutedColumns, Bonuses, FIsTradeInMoney);
    GeneralReportGrd->Clear();
    BuildColumns(GeneralReportGrd, GeneralColumns, Bonuses, FIsTradeInMoney);
    // Rebuilt together with the columns, one entry for each, in column order. The ID is read from
    // the object of the heading cell, so a right-aligned column 33 is listed as its caption
    // followed by "=33;1".
    FGeneralReportColumnHeaders.clear();
    for (int C = 0; C < GeneralReportGrd->AllColCount(); ++C)
        FGeneralReportColumnHeaders << GeneralReportGrd->Cells(C, 0) + QLatin1Char('=') +
                                           QString::number(GeneralReportGrd->Objects(C, 0).toInt()) +
                                           (GeneralReportGrd->Alignments(C, 0) & Qt::AlignRight
                                                ? QStringLiteral(";1")
                                                : QStringLiteral(";0"));
    BuildColumns(OptionDealsGrd, OptionColumns, Bonuses, FIsTradeInMoney);
    // Each grid keeps at least the heading and one data row, since the fills write their first
    // operation into row 1 without adding a row.
    for (TStringGrid* G : {GeneralReportGrd, HistoryOperationGrd, OptionDealsGrd, DepositsGrd, ExecutedOrdersGrd})
        if (G->RowCount() < 2)
            G->SetRowCount(2);
}

// --- counts ---

int TOperationsForm::CountDeals() const {
    int N = 0;
    const TDeals* Deals = FMain.Data ? FMain.Data->Deals() : nullptr;
    for (int I = 0; Deals && I < Deals->Count(); ++I) {
        const TDeal* D = Deals->Pattern(I);
        N += D->TraderID == FTraderID && D->CloseDate >= StartDate && D->CloseDate <= EndDate;
    }
    return N;
}

int TOperationsForm::CountDeposits() const {
    int N = 0;
    // The conditional yields a temporary list, empty without a model. Only the pointers are
    // copied, not the balance operations, and the temporary lives until the loop ends.
    for (const TDeposit* D : FMain.Data ? FMain.Data->Deposits : std::vector<TDeposit*>{})
        N += D->TraderID == FTraderID && D->OperationDate >= StartDate && D->OperationDate <= EndDate;
    return N;
}

int TOperationsForm::CountExecutedOrders() const {
    int N = 0;
    for (const TExecutedOrder* O : FMain.Data ? FMain.Data->ExecutedOrders : std::vector<TExecutedOrder*>{})
        N += O->TraderID == FTraderID && O->CloseDate >= StartDate && O->CloseDate <= EndDate;
    return N;
}

// Chooses by the tab in view and counts from the model, so the number does not depend on what has
// been drawn.
int TOperationsForm::CountOperations() const {
    switch (ActiveTab()) {
    case tGeneral:
        return CountDeals() + CountDeposits();
    case tTrade:
        return CountDeals();
    case tDeposit:
        return CountDeposits();
    case tExecuted:
        return CountExecutedOrders();
    default:
        return 0;
    }
}

// --- statistics ---

void TOperationsForm::ResetStatistics() {
    // The two fills that gather statistics add to these fields and do not zero them, so this has
    // to run before each of them; otherwise the figures of successive redraws would pile up.
    WholeCount = BuyCount = SellCount = ProfitableCount = LossableCount = 0;
    WholeProfit = WholeLoss = EndProfit = PriceMax = DDMax = MostProfitable = MostLossable = 0;
    FSumProfit = FCurrentDD = 0;
}

// Adds one closed trade to the statistics. A profit of exactly 0 counts as neither profitable nor
// lossable, and WholeLoss and MostLossable stay at 0 or below.
void TOperationsForm::DealStatistics(double P) {
    EndProfit += P;
    if (P > 0) {
        WholeProfit += P;
        ++ProfitableCount;
        MostProfitable = std::max(MostProfitable, P);
    } else if (P < 0) {
        ++LossableCount;
        WholeLoss += P;
        MostLossable = std::min(MostLossable, P);
    }
    // The drawdown is the distance of the running sum below its highest point so far, which starts
    // at 0. Profits 100, -30, -50, 40 give sums 100, 70, 20, 60, so the peak is 100, the drawdowns
    // 0, 30, 80, 40 and DDMax 80. The peak and the drawdown depend on the order of the calls.
    FSumProfit += P;
    PriceMax = std::max(PriceMax, FSumProfit);
    FCurrentDD = PriceMax - FSumProfit;
    DDMax = std::max(DDMax, FCurrentDD);
}

// --- closed trades ---

void TOperationsForm::WriteDealRow(TStringGrid* Grid, const TDeal& Deal, TGridType GridType, int Row) {
    // Writes one closed trade for both the trade grid and the general report; columns a grid lacks
    // are skipped by the writer. The row must exist. It also raises the buy or sell count, so it
    // has to run exactly once for each trade in a fill, not to refresh a single row.
    const TRowWriter W{Grid, Row};
    const TSymbol* Symbol = FMain.Data ? FMain.Data->Symbols()->GetSymbolByName(Deal.SymbolName) : nullptr;
    const QString Asset = Symbol ? Symbol->Asset : QString();
    W.Put(cWCTOperationNumberOperation, QString::number(Deal.ID));
    W.Put(cWCTClientsPositionsSymbol, Deal.SymbolName);
    W.Put(cWCTOperationOpenDate, SecondsDateText(Deal.OpenDate));
    W.Put(cWCTOperationCloseDate, SecondsDateText(Deal.CloseDate));
    W.Put(cWCTOperationOpenPrice, Deal.FormattedOpenPrice());
    W.Put(cWCTOperationClosePrice, Deal.FormattedClosePrice());
    W.Put(cWCTTradePositionsFormTP, Deal.FormattedTP());
    W.Put(cWCTTradePositionsFormSL, Deal.FormattedSL());
    QString Volume;
    // In money, the volume is lots times the contract size: 0.5 lots of a 100000 contract show as
    // 50000 and the asset. That needs the symbol, which can be missing for a trade still in the
    // history.
    if (FIsTradeInMoney && Symbol)
        Volume = FloatToStrSignificant(2, std::fabs(Symbol->ContractSize() * Deal.Volume)) + QLatin1Char(' ') + Asset;
    else if (FIsTradeInMoney)
        // Without its symbol the amount is unknown: the volume as it stands.
        Volume = Fixed2(std::fabs(Deal.Volume));
    else
        Volume = Fixed2(std::fabs(Deal.Volume)) + QLatin1Char(' ') + cOFLot + QLatin1Char(' ') + Asset;
    // An unknown asset leaves a trailing space, which is trimmed here.
    W.Put(cWCTTradePositionsFormVolume, Volume.trimmed());
    W.Put(cWCTSummMargin, Fixed2(Deal.Margin));
    // This cell is drawn by a helper instead of the row writer, so the heading's alignment is not
    // copied and is set by hand.
    if (const int Col = GetColumnIndexByCaption(Grid, cHOGPositionOpeningType); Col >= 0) {
        DrawOpeningTypeCell(Col, Row, &Deal, Grid);
        Grid->SetAlignments(Col, Row, L);
    }
    if (const int Col = GetColumnIndexByCaption(Grid, cWCTOperationOperationType); Col >= 0) {
        DrawOperationTypeCell(Col, Row, &Deal, Grid);
        Grid->SetAlignments(Col, Row, L);
    }
    // Every type other than "Buy" is counted as a sell.
    if (Deal.OperationType == QLatin1String("Buy"))
        ++BuyCount;
    else
        ++SellCount;
    QString CloseType;
    CloseTypeText(Deal.TypeOfClosure, CloseType);
    // The closing reason has a column of its own in the trade grid; in the general report it goes
    // into the comment column, which balance operations and option deals use as well.
    W.Put(GridType == sHistoryOperations ? cWCTOperationCloseType : cWCTOperationDepositComment, CloseType);
    if (const int Col = GetColumnIndexByCaption(Grid, cWCTTradePositionsFormProfitByPosition); Col >= 0) {
        QString Text;
        QColor Font = Qt::black;
        // Only the money mode colours the cell. Pips are checked second, so with both flags set
        // the text is in pips but the colour still follows the money profit; with pips alone it
        // stays black.
        if (ShowProfit.Currency) {
            Text = Deal.FormattedProfit();
            if (Deal.Profit > 0)
                Font = ColorFromTColor(cProfitUpColor);
            else if (Deal.Profit < 0)
                Font = ColorFromTColor(cProfitDownColor);
        }
        if (ShowProfit.Pips)
            Text = Deal.FormattedPips();
        W.Put(cWCTTradePositionsFormProfitByPosition, Text);
        Grid->SetFontColors(Col, Row, Font);
    }
    W.Put(cWCTBonus, Deal.FormattedSpendBonus());
    W.Put(cWCTBalance, Fixed2(Deal.Balance));
    W.Put(cWCTTradePositionsFormCommission, Fixed2(Deal.Commission));
    // A swap of 0 leaves the cell empty, unlike the commission, which is written even when it is
    // 0.
    W.Put(cWCTTradePositionsFormSwap, Deal.Swap != 0 ? Fixed2(Deal.Swap) : QString());
    W.Object(TOperationData::otClosedTrade);
}

// Fills the trade grid in the model's order and gathers the statistics on the way. It needs a
// loaded model, unlike the counts, and the statistics reset beforehand.
void TOperationsForm::FillTradeOperationsGrid() {
    TStringGrid* G = HistoryOperationGrd;
    G->BeginUpdate();
    // The merges of a previous totals row are undone while the row still exists, before the grid
    // shrinks.
    for (int C = 0; C < G->AllColCount(); ++C)
        for (int Row = 1; Row < G->RowCount(); ++Row)
            G->SplitCells(C, Row);
    G->SetRowCount(2);
    G->ClearNormalCells();
    int Row = 1;
    const TDeals* Deals = FMain.Data->Deals();
    for (int I = 0; I < Deals->Count(); ++I) {
        const TDeal* D = Deals->Pattern(I);
        if (D->TraderID != FTraderID || D->CloseDate < StartDate || D->CloseDate > EndDate)
            continue;
        // The first trade takes the row left by the shrink to two; the grid grows only from the
        // second one on. With no trades in the period, row 1 stays empty.
        if (G->RowCount() <= Row)
            G->SetRowCount(Row + 1);
        WriteDealRow(G, *D, sHistoryOperations, Row++);
        DealStatistics(D->Profit);
    }
    G->EndUpdate();
}

// --- balance operations ---

int TOperationsForm::FillDepositsGrid() {
    // Draws the period's balance operations in the model's order and gives their number; 0 means
    // that row 1 is left empty. No statistics are gathered here.
    TStringGrid* G = DepositsGrd;
    G->BeginUpdate();
    for (int C = 0; C < G->AllColCount(); ++C)
        for (int Row = 1; Row < G->RowCount(); ++Row)
            G->SplitCells(C, Row);
    G->SetRowCount(2);
    G->ClearNormalCells();
    int N = 0;
    for (const TDeposit* D : FMain.Data->Deposits) {
        if (D->TraderID != FTraderID || D->OperationDate < StartDate || D->OperationDate > EndDate)
            continue;
        const TRowWriter W = AppendRow(G, N);
        W.Put(cWCTOperationNumberOperation, QString::number(D->DepositID));
        W.Put(cWCTOperationDepositMoney, Fixed2(D->Equity));
        W.Put(cWCTOperationDepositComment, D->Comment());
        W.Put(cEDDate, SecondsDateText(D->OperationDate));
    }
    G->EndUpdate();
    return N;
}

// --- executed orders ---

int TOperationsForm::FillExecutedOrdersGrid() {
    TStringGrid* G = ExecutedOrdersGrd;
    G->BeginUpdate();
    // Unlike the other fills, this one splits no cells first, as this grid gets no totals row to
    // merge.
    G->SetRowCount(2);
    G->ClearNormalCells();
    int N = 0;
    for (const TExecutedOrder* O : FMain.Data->ExecutedOrders) {
        if (O->TraderID != FTraderID || O->CloseDate < StartDate || O->CloseDate > EndDate)
            continue;
        const TRowWriter W = AppendRow(G, N);
        const TSymbol* Symbol = FMain.Data->Symbols()->GetSymbolByName(O->SymbolName);
        const QString Asset = Symbol ? Symbol->Asset : QString();
        W.Put(cWCTOperationNumberOperation, QString::number(O->ID));
        W.Put(cWCTClientsPositionsSymbol, O->SymbolName);
        W.Put(cWCTOperationOpenDate, SecondsDateText(O->OpenDate));
        W.Put(cWCTTradePositionsFormOpenPrice, O->FormattedOpenPrice());
        W.Put(cWCTOperationCloseDate, SecondsDateText(O->CloseDate));
        // The contract size comes from the order itself, so a missing symbol costs only the
        // asset's name, not the amount.
        W.Put(cWCTTradePositionsFormVolume,
              (FIsTradeInMoney ? Fixed2(std::fabs(O->Volume * O->ExecutedContractSize)) + QLatin1Char(' ') + Asset
                               : Fixed2(std::fabs(O->Volume)) + QLatin1Char(' ') + cOFLot + QLatin1Char(' ') + Asset)
                  .trimmed());
        // Image starts at -1, so no picture is added unless the lookup sets one.
        int Image = -1;
        QString Kind;
        GetPendingOrderTypeView(O->OrderKind, Image, Kind);
        W.Put(cWCTOperationOperationType, Kind);
        W.Image(cWCTOperationOperationType, Image);
        W.Put(cWCTOperationCloseType, ExecutedStatusText(O->Status));
        W.Put(cWCTTradePositionsFormTP, O->FormattedTP());
        W.Put(cWCTTradePositionsFormSL, O->FormattedSL());
        W.Put(cWCTPendingOrderExecutionPrice, O->FormattedClosePrice());
        // The amount column exists only when trading is in money. The number has no decimals and
        // follows the user's locale.
        if (FIsTradeInMoney)
            W.Put(cWCTAmount, QLocale().toString(std::fabs(O->Amount), 'f', 0));
    }
    G->EndUpdate();
    return N;
}

// --- option deals ---

void TOperationsForm::FillOptionDealsGrid() {
    TStringGrid* G = OptionDealsGrd;
    G->BeginUpdate();
    for (int C = 0; C < G->AllColCount(); ++C)
        for (int Row = 1; Row < G->RowCount(); ++Row)
            G->SplitCells(C, Row);
    G->SetRowCount(2);
    G->ClearNormalCells();
    // Row is raised before writing, so it starts at the heading and points to the row last
    // written.
    int Row = 0;
    for (const TOptionDeal& D : FMain.Data->OptionDeals) {
        if (D.TraderID != FTraderID || D.CloseDate < StartDate || D.CloseDate > EndDate)
            continue;
        ++Row;
        if (G->RowCount() <= Row)
            G->SetRowCount(Row + 1);
        const TRowWriter W{G, Row};
        W.Put(cOPGNumber, QString::number(D.ID));
        W.Put(cOPGName, D.SettingName);
        W.Put(cTOSymbolName, D.SymbolName);
        W.Put(cOPGType, OptionTypeText(D.OptionType));
        W.Image(cOPGType, DirectionImage(D.Direction));
        W.Put(cOPGSum, QString::number(D.InvestmentSum));
        W.Put(cWCTOperationOpenPrice, D.FormattedOpenPrice());
        W.Put(cWCTOperationClosePrice, D.FormattedClosePrice());
        W.Put(cWCTOperationOpenDate, SecondsDateText(D.OpenDate));
        W.Put(cWCTOperationCloseDate, SecondsDateText(D.CloseDate));
        W.Put(cOPGPayout, Fixed2(D.Payout));
        W.Put(cWCTTradePositionsFormProfitByPosition, D.FormattedProfit());
        W.Put(cWCTBonus, D.FormattedSpendBonus());
        W.Put(cWCTBalance, D.FormattedBalance());
        // A border price of 0 is shown as an empty cell, not as a price.
        W.Put(cOPSTopBorder, D.TopBorderPrice != 0 ? D.GetFormattedTopBorderPrice() : QString());
        W.Put(cOPSBottomBorder, D.BottomBorderPrice != 0 ? D.GetFormattedBottomBorderPrice() : QString());
        W.Put(cWCTOperationDepositComment, D.IsEarlyClosing ? cWCTOptionDealClosedEarly : QString());
        // Here the object in column 0 is the deal's ID, whereas in the general report the objects
        // hold the operation's kind; code that reads a row must know which grid it has.
        G->SetObjects(0, Row, D.ID);
    }
    G->EndUpdate();
}

void TOperationsForm::AddOptionDealsTotalsRow() {
    TStringGrid* G = OptionDealsGrd;
    // An empty cell in column 1 of the first data row is taken to mean that no deal was drawn, and
    // the totals use that row. Otherwise they go below the last one: three deals make four rows
    // with the heading, so the totals land in row 4.
    const int Row = G->Cells(1, 1).isEmpty() ? 1 : G->RowCount();
    const int Col = TotalsRow(G, Row);
    if (Col < 0)
        return;
    G->SetObjects(0, Row, QVariant());
    double Profit = 0, Spent = 0;
    // The sums come from the model with the same test as the fill, so hidden columns and formatted
    // texts do not affect them.
    for (const TOptionDeal& D : FMain.Data->OptionDeals)
        if (D.TraderID == FTraderID && D.CloseDate >= StartDate && D.CloseDate <= EndDate) {
            Profit += D.Profit();
            Spent += D.SpendBonus;
        }
    const TTrader* T = Trader();
    // When the account is no longer found, its balance and bonus balance are written as 0.
    QString Text = Item(cWCTBalance, T ? T->InputEquity() : 0);
    THighlight Color;
    ProfitItem(Text, Profit, Color);
    if (FMain.UseBonuses)
        Text += Item(cWCTBonusBalance, T ? T->BonusBalance() : 0) + Item(cWCTBonusSpend, Spent);
    G->SetCells(Col, Row, Text);
    // The highlight's position counts characters of the text just set, so both must come from the
    // same string.
    G->AddHighlight(Col, Row, Color);
}

// --- general report ---

void TOperationsForm::AddDealRow(const TDeal& Deal, bool& Written) {
    // The filter sits here and not in the merging loop, which can hand over each trade of the
    // model; a trade outside the account or period adds neither a row nor an entry.
    if (Deal.TraderID != FTraderID || Deal.CloseDate < StartDate || Deal.CloseDate > EndDate)
        return;
    TStringGrid* G = GeneralReportGrd;
    // Written tells whether row 1 is taken. The first operation of any kind uses that row, and
    // each later one adds a row at the end.
    if (Written)
        G->SetRowCount(G->RowCount() + 1);
    Written = true;
    WriteDealRow(G, Deal, sGeneralReport, G->RowCount() - 1);
    OperationsData.push_back({Deal.ID, TOperationData::otClosedTrade});
    DealStatistics(Deal.Profit);
}

// Writes an option deal into the columns of the general report. Unlike a closed trade, it does not
// enter the statistics.
void TOperationsForm::AddOptionDealRow(const TOptionDeal& Deal, bool& Written) {
    if (Deal.TraderID != FTraderID || Deal.CloseDate < StartDate || Deal.CloseDate > EndDate)
        return;
    TStringGrid* G = GeneralReportGrd;
    if (Written)
        G->SetRowCount(G->RowCount() + 1);
    Written = true;
    const int Row = G->RowCount() - 1;
    const TRowWriter W{G, Row};
    const TTrader* T = Trader();
    const TGroup* Group = T ? T->Group.get() : nullptr;
    W.Put(cWCTOperationNumberOperation, QString::number(Deal.ID));
    W.Image(cWCTOperationNumberOperation, Deal.Profit() > 0   ? cImageOptionProfit
                                          : Deal.Profit() < 0 ? cImageOptionLoss
                                                              : cImageOptionEven);
    W.Put(cWCTClientsPositionsSymbol, Deal.SymbolName);
    W.Put(cWCTOperationOpenDate, SecondsDateText(Deal.OpenDate));
    W.Put(cWCTOperationOpenPrice, Deal.FormattedOpenPrice());
    W.Put(cWCTOperationCloseDate, SecondsDateText(Deal.CloseDate));
    W.Put(cWCTOperationClosePrice, Deal.FormattedClosePrice());
    // Without a group the currency is unknown: the sum alone.
    W.Put(cWCTTradePositionsFormVolume,
          (Fixed2(std::abs(Deal.InvestmentSum)) + QLatin1Char(' ') + (Group ? Group->DepositCurrency : QString()))
              .trimmed());
    W.Put(cWCTOperationOperationType, OptionTypeText(Deal.OptionType));
    W.Image(cWCTOperationOperationType, DirectionImage(Deal.Direction));
    W.Put(cWCTBonus, Deal.FormattedSpendBonus());
    // Coloured by its sign like a trade's profit when profit is shown in money.
    if (const int Col = W.Put(cWCTTradePositionsFormProfitByPosition, Deal.FormattedProfit()); Col >= 0)
        G->SetFontColors(Col, Row,
                         !ShowProfit.Currency || Deal.Profit() == 0 ? QColor(Qt::black)
                         : Deal.Profit() > 0                        ? ColorFromTColor(cProfitUpColor)
                                                                    : ColorFromTColor(cProfitDownColor));
    W.Put(cWCTBalance, Deal.FormattedBalance());
    // The option's top and bottom borders go into the take-profit and stop-loss columns, as this
    // report has no border columns.
    W.Put(cWCTTradePositionsFormTP, Deal.GetFormattedTopBorderPrice());
    W.Put(cWCTTradePositionsFormSL, Deal.GetFormattedBottomBorderPrice());
    W.Put(cWCTOperationDepositComment, Deal.IsEarlyClosing ? cWCTOptionDealClosedEarly : QString());
    W.Object(TOperationData::otOptionDeal);
    OperationsData.push_back({Deal.ID, TOperationData::otOptionDeal});
}

// Writes a balance operation, which has no symbol, volume or prices, and merges the unused cells
// into wide ones. The merges follow the present column positions, so hidden or missing columns are
// allowed for.
void TOperationsForm::AddDepositRow(const TDeposit& Deposit, bool& Written) {
    if (Deposit.TraderID != FTraderID || Deposit.OperationDate < StartDate || Deposit.OperationDate > EndDate)
        return;
    TStringGrid* G = GeneralReportGrd;
    if (Written)
        G->SetRowCount(G->RowCount() + 1);
    Written = true;
    const int Row = G->RowCount() - 1;
    const TRowWriter W{G, Row};
    W.Put(cWCTOperationNumberOperation, QString::number(Deposit.DepositID));
    // A balance operation has a single date, which fills both the opening and the closing column.
    W.Put(cWCTOperationOpenDate, SecondsDateText(Deposit.OperationDate));
    W.Put(cWCTOperationCloseDate, SecondsDateText(Deposit.OperationDate));
    // A withdrawal says so (the totals count an amount of 0 or less as one too).
    W.Put(cWCTOperationOperationType,
          Deposit.Equity > 0 ? cWCTOperationDepositInputMoney : cWCTOperationDepositOutputMoney);
    const int CommentCol = W.Put(cWCTOperationDepositComment, Deposit.Comment());
    const int TypeCol = GetColumnIndexByCaption(G, cWCTOperationOperationType);
    int CloseCol = GetColumnIndexByCaption(G, cWCTOperationCloseDate);
    const int ProfitCol = GetColumnIndexByCaption(G, cWCTTradePositionsFormProfitByPosition);
    if (CloseCol < 0) {
        // The last filled cell before the first empty one stands in for it.
        CloseCol = 0;
        while (CloseCol + 1 < G->AllColCount() && !G->Cells(CloseCol + 1, Row).isEmpty())
            ++CloseCol;
    }
    // End is exclusive: the merges stop before the comment or, without a comment column, after the
    // last column.
    const int End = CommentCol >= 0 ? CommentCol : G->AllColCount();
    auto Merge = [&](int From, int To) { // To inclusive
        // Drops ranges that start at a missing column, hold fewer than two cells or run past the
        // last column, so the calls below need no checks of their own.
        if (From >= 0 && To > From && To < G->AllColCount())
            G->MergeCells(From, Row, To - From + 1, 1);
    };
    if (TypeCol >= 0 && CloseCol > TypeCol + 1)
        Merge(TypeCol + 1, CloseCol - 1);
    // With the closing date in column 6, profit in 13 and the comment in 17, the type and sum go
    // into column 7, merged over 7 to 13, and a second merge covers 14 to 16. With profit in
    // column 7 the text still goes there, without the first merge.
    if (ProfitCol > CloseCol) {
        G->SetCells(CloseCol + 1, Row,
                    DepositTypeText(Deposit.Status) + QStringLiteral(": ") + Fixed2(Deposit.Equity));
        G->SetAlignments(CloseCol + 1, Row, R);
        Merge(CloseCol + 1, ProfitCol);
        Merge(ProfitCol + 1, End - 1);
    } else {
        Merge(CloseCol + 1, End - 1);
    }
    W.Object(TOperationData::otBalance);
    OperationsData.push_back({Deposit.DepositID, TOperationData::otBalance});
}

// Merges three lists into one report, taking the latest remaining operation in each round. It
// needs a loaded model and the statistics reset beforehand, as the rows for closed trades add to
// them.
void TOperationsForm::FillGeneralReport() {
    TStringGrid* G = GeneralReportGrd;
    G->BeginUpdate();
    for (int C = 0; C < G->AllColCount(); ++C)
        for (int Row = 1; Row < G->RowCount(); ++Row)
            G->SplitCells(C, Row);
    G->SetRowCount(2);
    G->ClearNormalCells();
    G->ClearRow(1);
    // Emptied along with the rows, since its entries are matched to them by position.
    OperationsData.clear();
    // All three lists are walked newest first (the closed trades are kept oldest first, so from
    // their end): the rows come in date order, a balance operation before an option deal before a
    // closed trade at the same time.
    const TDeals* Deals = FMain.Data->Deals();
    const std::vector<TOptionDeal>& Options = FMain.Data->OptionDeals;
    const std::vector<TDeposit*>& Deposits = FMain.Data->Deposits;
    int DealIndex = Deals->Count() - 1;
    size_t OptionIndex = 0, DepositIndex = 0;
    bool Written = false;
    // Each round uses up one element, even one the Add method then filters out, so the loop ends
    // once all three lists are exhausted.
    while (DealIndex >= 0 || OptionIndex < Options.size() || DepositIndex < Deposits.size()) {
        // The order of these values settles ties: the larger one wins at equal times. Changing it
        // changes the order of the rows.
        enum { None, Deal, Option, Deposit } Take = None;
        TDateTime Latest = 0;
        auto Consider = [&](bool Present, TDateTime Time, decltype(Take) Kind) {
            if (!Present)
                return;
            // The first list that still has an element is taken whatever its time, even 0; later
            // ones must be newer by a millisecond or more, or tie with a larger kind. With a trade
            // and an option deal both at 10:00 and a deposit at 09:00, the option deal is written
            // first, the trade next and the deposit last.
            if (Take == None || (Time > Latest && !SameTime(Time, Latest))) {
                Take = Kind;
                Latest = Time;
            } else if (SameTime(Time, Latest) && Kind > Take) {
                Take = Kind;
                Latest = std::max(Latest, Time);
            }
        };
        // The arguments are evaluated before the call, so the index is checked in the argument
        // itself and not only inside Consider.
        Consider(DealIndex >= 0, DealIndex >= 0 ? Deals->Pattern(DealIndex)->CloseDate : 0, Deal);
        Consider(OptionIndex < Options.size(), OptionIndex < Options.size() ? Options[OptionIndex].CloseDate : 0,
                 Option);
        Consider(DepositIndex < Deposits.size(),
                 DepositIndex < Deposits.size() ? Deposits[DepositIndex]->OperationDate : 0, Deposit);
        // The loop's condition guarantees that something was taken, so the last branch can only
        // mean a deposit.
        if (Take == Deal)
            AddDealRow(*Deals->Pattern(DealIndex--), Written);
        else if (Take == Option)
            AddOptionDealRow(Options[OptionIndex++], Written);
        else
            AddDepositRow(*Deposits[DepositIndex++], Written);
    }
    G->EndUpdate();
}

void TOperationsForm::AddGeneralReportTotalsRow() {
    TStringGrid* G = GeneralReportGrd;
    // A written row carries its non-zero kind in every cell, so 0 in row 1 means an empty report
    // and the totals take that row; otherwise they are added after the last one.
    const int Row = G->Objects(0, 1).toInt() != 0 ? G->RowCount() : 1;
    const int Col = TotalsRow(G, Row);
    if (Col < 0)
        return;
    // The totals count what the rows list: the period's start included.
    auto InPeriod = [this](TDateTime Time) { return Time >= StartDate && Time <= EndDate; };
    double Profit = 0, Spent = 0, Pips = 0, Deposits = 0, Withdrawals = 0;
    const TDeals* Deals = FMain.Data->Deals();
    for (int I = 0; I < Deals->Count(); ++I) {
        const TDeal* D = Deals->Pattern(I);
        if (D->TraderID != FTraderID || !InPeriod(D->CloseDate))
            continue;
        // Each trade is rounded to two decimals before adding: three profits of 0.004 add up to 0,
        // not to 0.012.
        Profit += std::round(D->Profit * 100) / 100;
        Spent += std::round(D->SpendBonus * 100) / 100;
        Pips += D->Pips();
    }
    for (const TDeposit* D : FMain.Data->Deposits)
        if (D->TraderID == FTraderID && InPeriod(D->OperationDate)) {
            // Withdrawals are summed as positive amounts, since they have an item of their own
            // beside the deposits.
            if (D->Equity <= 0)
                Withdrawals += std::fabs(D->Equity);
            else
                Deposits += D->Equity;
        }
    for (const TOptionDeal& D : FMain.Data->OptionDeals)
        if (D.TraderID == FTraderID && InPeriod(D.CloseDate)) {
            Profit += D.Profit();
            Spent += D.SpendBonus;
        }
    const TTrader* T = Trader();
    QString Text = Item(cWCTBalance, T ? T->InputEquity() : 0) + Item(cWCTOperationDepositInputMoney, Deposits) +
                   Item(cWCTOperationDepositOutputMoney, Withdrawals);
    THighlight Color;
    // Money and pips are independent flags, so either, both or none of the two items may appear.
    // The pips come from closed trades alone and are not coloured.
    if (ShowProfit.Currency)
        ProfitItem(Text, Profit, Color);
    if (ShowProfit.Pips)
        Text += Item(cWCTTradePositionsFormProfitByPosition, Pips);
    if (FMain.UseBonuses)
        Text += Item(cWCTBonusSpend, Spent) + Item(cWCTBonusBalance, T ? T->BonusBalance() : 0);
    G->SetCells(Col, Row, Text);
    // Without the money item no highlight was recorded, so its length is still 0 and there is
    // nothing to colour.
    if (Color.Length > 0)
        G->AddHighlight(Col, Row, Color);
}
