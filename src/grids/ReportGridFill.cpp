/*
 * Turns one account, group or closed deal into one row of a report grid. Each row function checks
 * the grid, the row and the record, collects the cells in a vector indexed by column, hands it to
 * WriteRow and only then advances the caller's Row, so a return before that point leaves grid and
 * Row as they were. The side and the opening of a deal go through the same Format functions
 * whether a whole row is built or one stored cell is redrawn. The number readers at the end turn
 * cell text back into values in the user's locale.
 */
#include "grids/ReportGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/GridCells.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <exception>

using Structure::TDeal;
using Structure::TGroup;
using Structure::TTrader;

namespace {

using GridCells::CellAt;
using GridCells::DateTimeWithSeconds;
using GridCells::Put;
using GridCells::PutSearched;

// The slash without spaces is where BonusInOutKey splits the text again, so a change of the
// separator has to be made in both.
QString BonusText(double In, double Out) {
    return MoneyText(In) + QLatin1Char('/') + MoneyText(Out);
}


// Writes each column of the row, also those whose cell was never filled, so nothing of an earlier
// record remains in it. Callers size the vector with AllColCount to cover the whole row.
void WriteRow(TStringGrid* Grid, int Row, const QVector<TGridCell>& Cells) {
    for (int ACol = 0; ACol < Cells.size(); ++ACol)
        Grid->SetCell(ACol, Row, Cells[ACol]);
}

// Row 0 is refused, and so is a Row equal to RowCount: the caller has to grow the grid before it
// asks for a row. A null grid gives false too, which spares the callers their own test.
bool RowFits(const TStringGrid* Grid, int Row) {
    return Grid && Row >= 1 && Row < Grid->RowCount();
}

bool ServerTradesInMoney(const Structure::TData* Data) {
    return Data && Data->ServerMainSettingsInfo.TradeInMoney;
}

} // namespace

// --- deal cells ---

QString OpeningTypeText(const QString& OpeningOrder, int& Image) {
    // Set before the first return, so that every path without an image leaves -1 whatever the
    // caller passed in.
    Image = -1;
    if (OpeningOrder == QLatin1String("-1"))
        return cCSFMarket;
    const QStringList Parts = OpeningOrder.split(QLatin1Char(' '));
    if (Parts.size() != 2)
        return QString();
    bool Ok = false;
    const int Kind = Parts[0].toInt(&Ok);
    const QString* Caption = nullptr;
    // A kind that is no number becomes -1 and ends in the default branch. "102 5531" gives the buy
    // stop caption followed by " #5531", and image 142.
    switch (Ok ? Kind : -1) {
    case 100:
        Caption = &cMOFBuyLimit;
        Image = cImageBuyLimit;
        break;
    case 101:
        Caption = &cMOFSellLimit;
        Image = cImageSellLimit;
        break;
    case 102:
        Caption = &cMOFBuyStop;
        Image = cImageBuyStop;
        break;
    case 103:
        Caption = &cMOFSellStop;
        Image = cImageSellStop;
        break;
    default:
        return QString();
    }
    return *Caption + QStringLiteral(" #") + Parts[1];
}

namespace {

// Only text, image and image position are set; colours and alignment of the cell stay, which the
// redraw of a stored cell relies on.
void FormatOperationType(const TDeal& Deal, TGridCell& Cell) {
    const bool Buy = Deal.OperationType == QLatin1String("Buy");
    Cell.Text = Buy ? cMOFBuy : cMOFSell;
    Cell.ImageIndex = Buy ? cImageBuy : cImageSell;
    Cell.ImageHAlign = haBeforeText;
    Cell.ImageVAlign = vaCenter;
}

// An Image of -1 has two meanings after OpeningTypeText, market order or unknown form, so the
// opening string is compared once more: a market order clears the cell's image, an unknown form
// does not touch it.
void FormatOpeningType(const TDeal& Deal, TGridCell& Cell) {
    int Image = -1;
    Cell.Text = OpeningTypeText(Deal.OpeningOrder, Image);
    if (Deal.OpeningOrder == QLatin1String("-1")) {
        Cell.ImageIndex = -1;
    } else if (Image >= 0) {
        Cell.ImageIndex = Image;
        Cell.ImageHAlign = haBeforeText;
        Cell.ImageVAlign = vaCenter;
    }
}

} // namespace

void DrawOperationTypeCell(int ACol, int ARow, const TDeal* Deal, TStringGrid* Grid) {
    if (!Deal || !Grid || !Grid->IsValidCell(ACol, ARow))
        return;
    // Works on a copy of the stored cell and puts it back whole, so what FormatOperationType does
    // not set survives the redraw.
    TGridCell Cell = Grid->Cell(ACol, ARow);
    FormatOperationType(*Deal, Cell);
    Grid->SetCell(ACol, ARow, Cell);
}

void DrawOpeningTypeCell(int ACol, int ARow, const TDeal* Deal, TStringGrid* Grid) {
    if (!Deal || !Grid || !Grid->IsValidCell(ACol, ARow))
        return;
    TGridCell Cell = Grid->Cell(ACol, ARow);
    FormatOpeningType(*Deal, Cell);
    Grid->SetCell(ACol, ARow, Cell);
}

// --- account report ---

void DrawReportAccountsGrid(TStringGrid* Grid, const TTrader* Account, int& Row,
                            const TReportAccountGridIndexes& I, const TAccountRowContext& Context) {
    if (!RowFits(Grid, Row) || !Account)
        return;
    const TGroup* Group = Account->Group.get();
    if (!Group)
        return;
    QVector<TGridCell> Cells(Grid->AllColCount());
    // All formatting stands inside the try and WriteRow behind it: a std::exception from any value
    // leaves through the catch with the grid untouched and Row not advanced.
    try {
        const Structure::TReportSums& S = Account->ReportSums;
        const TFilterSearchFields& F = Context.SearchFields;
        const Qt::Alignment R = Qt::AlignRight;
        if (TGridCell* Cell = Put(Cells, I.GroupIndex, Group->Name))
            AddTradeModeImage(*Cell, ServerTradesInMoney(Context.Data), Group->TradingInMoney);
        PutSearched(Cells, I.NumberIndex, QString::number(Account->ID()), Context, F.IsOnAccountNumber, true,
                    false);
        PutSearched(Cells, I.NameIndex, Account->FIO(), Context, F.IsOnFullName, false, true);
        Put(Cells, I.DepositIndex, MoneyText(S.SumInput), R);
        Put(Cells, I.WithdrawIndex, MoneyText(S.SumOutput), R);
        Put(Cells, I.BonusIndex, BonusText(S.SumInputBonus, S.SumOutputBonus), R);
        Put(Cells, I.SpendBonusIndex, MoneyText(S.SumSpendBonus), R);
        Put(Cells, I.InOutIndex, MoneyText(Account->ReportInOut()), R);
        Put(Cells, I.DealsIndex, MoneyText(S.SumHistory), R);
        Put(Cells, I.VolumeOfTransactionsIndex,
            MoneyText(S.SumDealsVolume) + QLatin1Char(' ') + cOFLot, R);
    } catch (const std::exception& E) {
        LogError(QStringLiteral("DrawReportAccountsGrid"), QString::fromUtf8(E.what()));
        return;
    }
    WriteRow(Grid, Row, Cells);
    ++Row;
}

// --- group report ---

namespace {

// A starred column: the caption with the star behind it, or in front of it.
int StarredColumn(TStringGrid* Grid, const QString& Caption) {
    // The star behind the caption is looked for first, the star in front only when that gives a
    // negative index; the result is negative when neither heading exists.
    const int Behind = GetColumnIndexByCaption(Grid, Caption + QLatin1Char('*'));
    return Behind >= 0 ? Behind : GetColumnIndexByCaption(Grid, QLatin1Char('*') + Caption);
}

} // namespace

// Finds its columns by caption, so the heading texts must equal the caption constants used here,
// or a figure loses its column. RowFits has to come first, as the lookups use the grid.
void DrawReportGroupGrid(TStringGrid* Grid, const TGroup* Group, int& Row, bool ServerTradeInMoney) {
    if (!RowFits(Grid, Row) || !Group)
        return;
    QVector<TGridCell> Cells(Grid->AllColCount());
    const Qt::Alignment R = Qt::AlignRight;
    auto Column = [Grid](const QString& Caption) { return GetColumnIndexByCaption(Grid, Caption); };
    if (TGridCell* Cell = Put(Cells, Column(cMGroup), Group->Name))
        AddTradeModeImage(*Cell, ServerTradeInMoney, Group->TradingInMoney);
    Put(Cells, Column(cWCTOperationDepositInputMoney), MoneyText(Group->SumInput), R);
    Put(Cells, Column(cWCTOperationDepositOutputMoney), MoneyText(Group->SumOutput), R);
    Put(Cells, StarredColumn(Grid, cNTCInOut), MoneyText(Group->InOut), R);
    Put(Cells, Column(cWCTBonusInOut), BonusText(Group->SumInputBonus, Group->SumOutputBonus), R);
    Put(Cells, Column(cWCTSpentBonus), MoneyText(Group->SumSpendBonus), R);
    Put(Cells, Column(cWCTDeals), MoneyText(Group->SumHistory), R);
    Put(Cells, Column(cWCTHadgeDeals), QString(), R);
    Put(Cells, Column(cWCTTradePositionsFormResult), QString(), R);
    if (TGridCell* Cell = Put(Cells, StarredColumn(Grid, cWCTAccountListFormEquity), MoneyText(Group->SumBalanceStar), R))
        Cell->Color = ColorFromTColor(cReportEquityColor);
    WriteRow(Grid, Row, Cells);
    ++Row;
}

// --- trade report ---

void DrawReportTradeGrid(TStringGrid* Grid, const TDeal* Deal, int& Row, const TReportTradeGridIndexes& I,
                         const TReportTradeContext& Context) {
    if (!RowFits(Grid, Row) || !Deal)
        return;
    QVector<TGridCell> Cells(Grid->AllColCount());
    try {
        const Qt::Alignment R = Qt::AlignRight;
        const Structure::TData* Data = Context.Data;
        // The group of the account when the account is loaded, else the group of that name.
        const TGroup* Group = nullptr;
        if (const TTrader* Client = Deal->Client.get())
            Group = Client->Group.get();
        if (!Group && Data)
            Group = Data->Groups()->GetByName(Deal->Group());
        if (TGridCell* Cell = Put(Cells, I.GroupIndex, Deal->Group()); Cell && Group)
            AddTradeModeImage(*Cell, ServerTradesInMoney(Data), Group->TradingInMoney);
        Put(Cells, I.AccountIndex, QString::number(Deal->TraderID));
        Put(Cells, I.FIOIndex, Deal->FIO());
        Put(Cells, I.NumberIndex, QString::number(Deal->ID));
        Put(Cells, I.SymbolIndex, Deal->SymbolName);
        Put(Cells, I.OpenDateIndex, DateTimeWithSeconds(Deal->OpenDate));
        Put(Cells, I.OpenPriceIndex, Deal->FormattedOpenPrice(), R);
        Put(Cells, I.CloseDateIndex, DateTimeWithSeconds(Deal->CloseDate));
        Put(Cells, I.ClosePriceIndex, Deal->FormattedClosePrice(), R);
        if (I.VolumeIndex >= 0) {
            const Structure::TSymbol* Symbol = Data ? Data->Symbols()->GetSymbolByName(Deal->SymbolName) : nullptr;
            const QString Asset = Symbol ? Symbol->Asset : QString();
            QString Text = MoneyText(std::fabs(Deal->Volume)) + QLatin1Char(' ') + cOFLot + QLatin1Char(' ') + Asset;
            // A group trading in money shows the size in units of the asset instead of lots:
            // volume -0.5 with a contract size of 100000 makes 50000. Without the symbol there is
            // no contract size, and the lot text stays.
            if (Group && Group->TradingInMoney && Symbol)
                Text = FloatToStrSignificant(2, std::fabs(double(Symbol->ContractSize()) * Deal->Volume)) +
                       QLatin1Char(' ') + Asset;
            Put(Cells, I.VolumeIndex, Text, R);
        }
        Put(Cells, I.MarginIndex, MoneyText(std::fabs(Deal->Margin)), R);
        if (TGridCell* Cell = CellAt(Cells, I.TypeIndex)) {
            FormatOperationType(*Deal, *Cell);
            Cell->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        if (TGridCell* Cell = CellAt(Cells, I.OpeningType)) {
            FormatOpeningType(*Deal, *Cell);
            Cell->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        QString Closure;
        CloseTypeText(Deal->TypeOfClosure, Closure);
        Put(Cells, I.TypeOfClosureIndex, Closure);
        Put(Cells, I.SwapIndex, MoneyText(Deal->Swap), R);
        Put(Cells, I.CommissionIndex, MoneyText(Deal->Commission), R);
        // Starts with an empty text in black: money goes before pips when both flags are set, and
        // with neither the cell stays blank. Only a money profit other than zero takes its colour
        // from ProfitFontColor.
        if (TGridCell* Cell = Put(Cells, I.ProfitIndex, QString(), R)) {
            Cell->FontColor = QColor(Qt::black);
            if (Context.ProfitInMoney) {
                Cell->Text = Deal->FormattedProfit();
                if (Deal->Profit != 0)
                    Cell->FontColor = ProfitFontColor(Deal->Profit);
            } else if (Context.ProfitInPips) {
                Cell->Text = Deal->FormattedPips();
            }
        }
    } catch (const std::exception& E) {
        LogError(QStringLiteral("DrawReportTradeGrid"), QString::fromUtf8(E.what()));
        return;
    }
    WriteRow(Grid, Row, Cells);
    ++Row;
}

// --- numbers of the report cells ---

bool ReportCellNumber(const QString& Text, double& Value) {
    const QString T = Text.trimmed();
    if (T.isEmpty())
        return false;
    const QLocale Locale;
    bool Ok = false;
    // Value is overwritten even when the text is no number, so callers must go by the returned
    // flag.
    Value = Locale.toDouble(T, &Ok);
    // A minus Qt writes and cannot read back (a direction mark before it, as in he_IL).
    if (!Ok)
        Value = Locale.toDouble(MoneyFormat::WithAsciiMinus(T, Locale), &Ok);
    // The finite test rules out texts that read as infinity or as not a number, which have no
    // usable place in a sort.
    return Ok && std::isfinite(Value);
}

// "100/30" gives 70 and "30/100" gives -70. Key is written only on success, and the size test
// comes first because Parts[1] exists only then.
bool BonusInOutKey(const QString& Cell, double& Key) {
    const QStringList Parts = Cell.split(QLatin1Char('/'));
    double In = 0, Out = 0;
    if (Parts.size() != 2 || !ReportCellNumber(Parts[0], In) || !ReportCellNumber(Parts[1], Out))
        return false;
    Key = In - Out;
    return true;
}
