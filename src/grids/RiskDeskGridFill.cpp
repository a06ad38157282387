/*
 * Fills the risk desk's deals, accounts and instruments grids from the records in TData and keeps
 * the totals in the last row. Columns are found by the ID in the objects of row 0; an absent one
 * is -1, which SetRiskDeskCell passes over. A full draw clears the grid and appends rows; a quote
 * pass adds the totals anew but rewrites only data rows near the visible part. Wins and losses go
 * through ConvertForGroup, Shown and AddConverted, so a missing rate blanks the figure and leaves
 * its symbol for RiskDeskRatesArrived. The instruments grid needs MakeRiskDeskSymbolsHead first,
 * with the same grouping.
 */
#include "grids/RiskDeskGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/GridCells.h"
#include "grids/PositionGridFill.h"
#include "model/CommonFunctions_Model.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QDateTime>

#include <array>
#include <cmath>

using namespace Structure;

namespace {

const QString cTotalsSeparator = QStringLiteral("    ");
const QString cLabelSeparator = QStringLiteral(": ");

using GridCells::DateTimeWithSeconds;
using GridCells::OptionDirectionImage;

// An amount as a row shows it and a total adds it: to the cent, rounded as MoneyText rounds it.
double Shown(double Amount) {
    // Goes through text that both calls handle in the C locale, so the user's decimal sign plays
    // no part. Rounding before adding keeps a total equal to its rows: three amounts of 10.004
    // show as 10.00 and add to 30.00, where the raw sum would show 30.01. An infinite or undefined
    // amount counts as zero and cannot spoil the sum.
    return std::isfinite(Amount) ? QString::number(Amount, 'f', 2).toDouble() : 0.0;
}

std::optional<double> Shown(const std::optional<double>& Amount) {
    // A missing amount stays missing: as zero it would be taken for a converted figure and the gap
    // would go unnoticed.
    return Amount ? std::optional<double>(Shown(*Amount)) : std::nullopt;
}

// Wins and losses of one row converted by its group's deposit symbol: each amount when it converted.
struct TConverted {
    std::optional<double> Wins, Losses;
};

TConverted ConvertWinsLosses(const TGroup* Group, double Wins, double Losses) {
    return {Shown(ConvertForGroup(Group, Wins)), Shown(ConvertForGroup(Group, Losses))};
}

QString WinsText(const std::optional<double>& Amount, int Count, int DealsCount) {
    return Amount ? FormatWinLoss(*Amount, Count, DealsCount) : QString();
}

// A sum's wins or losses: none while it lacks an amount, as a row's cell shows none.
QString SumWinsText(double Amount, bool Unconverted, int Count, int DealsCount) {
    return Unconverted ? QString() : FormatWinLoss(Amount, Count, DealsCount);
}

// Adds a row's converted wins and losses to a sum; an amount without a price leaves its figure
// lacking, and the symbol whose quote would convert it is noted.
void AddConverted(TRiskDeskTotals& S, const TGroup* Group, const std::optional<double>& Wins,
                  const std::optional<double>& Losses) {
    // The sum goes on with the amounts it has, and the flags, once set, stay set: 5, none and 7
    // leave 12 with the flag up, which SumWinsText shows as empty.
    S.Wins += Wins.value_or(0);
    S.Losses += Losses.value_or(0);
    S.WinsUnconverted = S.WinsUnconverted || !Wins;
    S.LossesUnconverted = S.LossesUnconverted || !Losses;
    if ((!Wins || !Losses) && Group && Group->DepositSymbol.get())
        S.RatesMissing.insert(Group->DepositSymbol->SymbolName());
}

bool IsGroupDepositSymbol(const TGroup* Group, const QString& SymbolName) {
    return Group && Group->DepositSymbol.get() && Group->DepositSymbol->SymbolName() == SymbolName;
}

} // namespace

// Without a symbol, or with a mode other than 0 and 1, the amount comes back unchanged; nullopt
// means that a conversion is due but has no price. At a bid of 1.25, 100 becomes 80 in mode 0 and
// 125 in mode 1.
std::optional<double> ConvertBySymbolBid(const TSymbol* Symbol, int Mode, double Amount) {
    if (!Symbol || (Mode != 0 && Mode != 1))
        return Amount;
    const double Bid = Symbol->Bid();
    // Written as a negated test so that an undefined bid is refused along with zero and negative
    // ones; mode 0 would otherwise divide by zero.
    if (!(Bid > 0))
        return std::nullopt;
    return Mode == 0 ? Amount / Bid : Amount * Bid;
}

std::optional<double> ConvertForGroup(const TGroup* Group, double Amount) {
    if (!Group)
        return Amount;
    return ConvertBySymbolBid(Group->DepositSymbol.get(), Group->DepositLocation, Amount);
}

QString FormatWinLoss(double Amount, int Count, int DealsCount) {
    // The share of the deals, not of the money: 3 of 8 gives 37.5. The cast avoids integer
    // division, and no deals give 0 instead of a division by zero.
    const double Percent = DealsCount == 0 ? 0.0 : double(Count) / DealsCount * 100.0;
    return MoneyText(Amount) + QStringLiteral(" / ") + MoneyText(Percent);
}

int RiskDeskColumnByID(const TStringGrid* Grid, int Id) {
    if (!Grid)
        return -1;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        bool Ok = false;
        // toInt gives 0 for an object that is no number, so Ok is needed to keep a column without
        // an ID from passing for ID 0.
        if (Grid->Objects(C, 0).toInt(&Ok) == Id && Ok)
            return C;
    }
    return -1;
}

void SetRiskDeskCell(TStringGrid* Grid, int ACol, int ARow, const QString& Text, Qt::Alignment Alignment, bool Force) {
    // The range test also takes in the -1 of a column that was not found, so callers need not test
    // it. Force writes into a hidden column as well, which the accounts grid uses for the account
    // number its row search reads.
    if (ACol < 0 || ACol >= Grid->AllColCount() || ARow < 0 || ARow >= Grid->RowCount())
        return;
    if (!Force && Grid->IsHiddenColumn(ACol))
        return;
    Grid->SetAlignments(ACol, ARow, Alignment | Qt::AlignVCenter);
    Grid->SetCells(ACol, ARow, Text);
}

bool IsRowInRefreshWindow(const TStringGrid* Grid, int ARow) {
    const int Top = Grid->TopRow();
    // Ten rows past the visible ones are included: with Top 5 and 20 visible rows the window runs
    // from 5 to 35, cut at the last row of the grid.
    const int Last = std::min(Top + Grid->VisibleRowCount() + 10, Grid->RowCount() - 1);
    return ARow >= Top && ARow <= Last;
}

QString RiskDeskTotalsText(const TRiskDeskTotals& T) {
    QString Text;
    auto Piece = [&](const QString& Caption, const QString& Value) {
        Text += Caption + cLabelSeparator + Value + cTotalsSeparator;
    };
    Piece(cWCTTradePositionsFormProfitByPosition, MoneyText(T.Profit));
    Piece(cRDWins, SumWinsText(T.Wins, T.WinsUnconverted, T.WinsCount, T.DealsCount));
    Piece(cRDLosses, SumWinsText(T.Losses, T.LossesUnconverted, T.LossesCount, T.DealsCount));
    Piece(cWCTTradePositionsFormVolume, MoneyText(T.Volume));
    Piece(cRDDealsCount, QString::number(T.DealsCount));
    return Text;
}

bool RiskDeskRatesArrived(const TRiskDeskTotals& Totals, const TData& Data, const QSet<QString>* Quoted) {
    // With a null Quoted every missing symbol is looked up, otherwise only those in the set. One
    // usable bid is enough for true, and totals that lack nothing give false.
    for (const QString& Name : Totals.RatesMissing) {
        if (Quoted && !Quoted->contains(Name))
            continue;
        if (const TSymbol* Symbol = Data.Symbols()->GetSymbolByName(Name); Symbol && Symbol->Bid() > 0)
            return true;
    }
    return false;
}

QString WriteRiskDeskTotalsRow(TStringGrid* Grid, const TRiskDeskTotals& Totals) {
    // The last row is taken as the totals row whatever it holds, so a caller must have added one
    // behind the data rows; with only the heading nothing is written.
    const int Row = Grid->RowCount() - 1;
    if (Row < 1)
        return QString();
    const int First = FirstVisibleScrolledColumn(Grid);
    // Old merges are undone first, as the first visible column may have changed since the last
    // call and the new merge starts there.
    for (int C = 0; C < Grid->AllColCount(); ++C)
        if (Grid->IsMergedCell(C, Row))
            Grid->SplitCells(C, Row);
    Grid->ClearRow(Row);
    Grid->SetRowColor(Row, ColorFromTColor(cTotalsRowColor));
    if (First >= Grid->AllColCount())
        return QString();
    const QString Text = RiskDeskTotalsText(Totals);
    Grid->SetCells(First, Row, Text);
    Grid->SetAlignments(First, Row, Qt::AlignLeft | Qt::AlignVCenter);
    Grid->MergeCells(First, Row, Grid->AllColCount() - First, 1);
    return Text;
}

// --- deals ---

QString DrawRiskDeskDealsGrid(TStringGrid* Grid, const TData& Data, bool Full, std::uint8_t Parameters,
                              TRiskDeskTotals* TotalsOut) {
    // Reads one copy of the list for both the rows and the totals. Full rebuilds the grid; without
    // it the rows stay, and a totals row of zeros is written only when the grid has just two rows.
    const std::vector<TOptionDeal> Deals = Data.RiskDeskOptionDeals;
    TRiskDeskTotals Totals;
    Grid->BeginUpdate();
    if (Full) {
        // Merges are split before clearing, since the old totals row was merged and a deal may now
        // take its place. The heading and an empty row 1 are the state the loop below starts from.
        Grid->SplitAllCells();
        Grid->ClearNormalCells();
        Grid->SetRowCount(2);
        Grid->ClearRow(1);
    }
    using namespace RiskDeskColumn;
    const int cGroup = RiskDeskColumnByID(Grid, Group), cAccount = RiskDeskColumnByID(Grid, DealAccount),
              cNumber = RiskDeskColumnByID(Grid, Number), cSymbol = RiskDeskColumnByID(Grid, Symbol),
              cType = RiskDeskColumnByID(Grid, Type), cSum = RiskDeskColumnByID(Grid, Sum),
              cParams = RiskDeskColumnByID(Grid, AdditionalParameters), cOpenDate = RiskDeskColumnByID(Grid, OpenDate),
              cOpenPrice = RiskDeskColumnByID(Grid, OpenPrice), cCloseDate = RiskDeskColumnByID(Grid, CloseDate),
              cClosePrice = RiskDeskColumnByID(Grid, ClosePrice), cProfit = RiskDeskColumnByID(Grid, Profit);
    int Written = 0;
    if (Full) {
        for (const TOptionDeal& Deal : Deals) {
            const TTrader* Account = Data.MainFilter()->GetTraderByID(Deal.TraderID);
            if (!Account) {
                LogInfo(QStringLiteral("DrawRiskDeskDealsGrid: deal %1 of account %2, which is not loaded, left out")
                            .arg(Deal.ID)
                            .arg(Deal.TraderID));
                continue;
            }
            // The first deal takes the empty row 1.
            if (Written > 0)
                Grid->SetRowCount(Grid->RowCount() + 1);
            ++Written;
            const int Row = Grid->RowCount() - 1;
            const TGroup* G = Account->Group.get();
            const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
            auto Put = [&](int Col, const QString& Text, Qt::Alignment A) { SetRiskDeskCell(Grid, Col, Row, Text, A, false); };
            const double Profit = Deal.Profit();
            Put(cNumber, QString::number(Deal.ID), L);
            if (cNumber >= 0 && !Grid->IsHiddenColumn(cNumber))
                Grid->AddImageIdx(cNumber, Row, Profit > 0 ? cImageDealWin : Profit < 0 ? cImageDealLoss : cImageDealEven,
                                  haBeforeText, vaTop);
            Put(cGroup, G ? G->Name : QString(), L);
            Put(cSymbol, Deal.SettingName, L);
            Put(cParams, OptionDealAdditionalParamsText(Deal, Parameters), L);
            Put(cOpenDate, DateTimeWithSeconds(Deal.OpenDate), R);
            Put(cOpenPrice, Deal.FormattedOpenPrice(), R);
            Put(cCloseDate, DateTimeWithSeconds(Deal.CloseDate), R);
            Put(cClosePrice, Deal.FormattedClosePrice(), R);
            Put(cSum, MoneyText(std::abs(double(Deal.InvestmentSum))) + QLatin1Char(' ') + (G ? G->DepositCurrency : QString()),
                R);
            Put(cAccount, QString::number(Deal.TraderID), L);
            Put(cType, OptionTypeNames[std::size_t(Deal.OptionType) % OptionTypeNames.size()], L);
            if (cType >= 0 && !Grid->IsHiddenColumn(cType))
                if (const int Image = OptionDirectionImage(Deal.Direction); Image >= 0)
                    Grid->AddImageIdx(cType, Row, Image);
            Put(cProfit, Deal.FormattedProfit(), R);
        }
        Totals = RiskDeskDealsTotals(Deals, Data);
    }
    QString Text;
    if (Full || Grid->RowCount() == 2) {
        // When deals were written the last row holds one, so a row is added: three deals end in
        // five rows with heading and totals. With none, the empty row 1 becomes the totals row.
        if (Written > 0)
            Grid->SetRowCount(Grid->RowCount() + 1);
        Text = WriteRiskDeskTotalsRow(Grid, Totals);
    }
    Grid->EndUpdate();
    if (TotalsOut)
        *TotalsOut = Totals;
    if (!Full)
        SetupGridSorting(Grid);
    // Read back from the grid because Text is empty when an existing totals row was left alone.
    const int Last = Grid->RowCount() - 1;
    const int First = FirstVisibleScrolledColumn(Grid);
    return Last >= 1 && First < Grid->AllColCount() ? Grid->Cells(First, Last) : Text;
}

TRiskDeskTotals RiskDeskDealsTotals(const std::vector<TOptionDeal>& Deals, const TData& Data) {
    TRiskDeskTotals Totals;
    for (const TOptionDeal& Deal : Deals) {
        const TTrader* Account = Data.MainFilter()->GetTraderByID(Deal.TraderID);
        // A money group's deal is listed but counted nowhere, as the accounts page leaves its
        // account out: both pages give the same totals. Only wins and losses are converted;
        // profit and volume add as the rows show them.
        if (!Account || IsTradingInMoney(Account))
            continue;
        const TGroup* G = Account->Group.get();
        const double Profit = Deal.Profit();
        ++Totals.DealsCount;
        const std::optional<double> Converted = Shown(ConvertForGroup(G, Profit));
        // A deal with zero profit raises the deal count but is neither a win nor a loss: profits
        // of 10, -4 and 0 give 3 deals, 1 win, 1 loss and a profit of 6. The 0.0 passed for the
        // other side keeps that figure from being marked as lacking a rate.
        if (Profit > 0) {
            ++Totals.WinsCount;
            AddConverted(Totals, G, Converted, 0.0);
        } else if (Profit < 0) {
            ++Totals.LossesCount;
            AddConverted(Totals, G, 0.0, Converted);
        }
        Totals.Profit += Shown(Profit);
        Totals.Volume += Shown(Deal.InvestmentSum);
    }
    return Totals;
}

QString RewriteRiskDeskDealsTotals(TStringGrid* Grid, const std::vector<TOptionDeal>& Deals,
                                   const TData& Data, TRiskDeskTotals* TotalsOut) {
    const TRiskDeskTotals Totals = RiskDeskDealsTotals(Deals, Data);
    if (TotalsOut)
        *TotalsOut = Totals;
    // Without a deal listed the row holds the zeros of no deals.
    if (Deals.empty() || Grid->RowCount() <= 2)
        return LastRowStatusText(Grid);
    Grid->BeginUpdate();
    const QString Text = WriteRiskDeskTotalsRow(Grid, Totals);
    Grid->EndUpdate();
    return Text;
}

// --- accounts ---

int FindRiskDeskAccountRow(const TStringGrid* Grid, int AccountID) {
    const int Col = RiskDeskColumnByID(Grid, RiskDeskColumn::Account);
    if (Col < 0)
        return -1;
    const QString Key = QString::number(AccountID);
    // Stops before the last row, which holds the totals: with 6 rows, 1 to 4 are searched. The
    // comparison is by text, so the account column must hold the plain number, hidden or not.
    for (int Row = 1; Row <= Grid->RowCount() - 2; ++Row)
        if (Grid->Cells(Col, Row) == Key)
            return Row;
    return -1;
}

QString DrawRiskDeskAccountsGrid(TStringGrid* Grid, const TData& Data, bool OnQuote,
                                 const QString& SymbolName, const QString& Search,
                                 TRiskDeskTotals* TotalsOut) {
    using namespace RiskDeskColumn;
    // On a quote the rows on the grid decide: a record without a row, for example one a search
    // left out, is skipped and adds nothing to the totals, and Search itself is not applied again.
    // On a full draw the search decides which records get a row.
    TRiskDeskTotals Totals;
    const bool Searching = !Search.isEmpty();
    struct TCol {
        int Id;
        int Index;
    };
    const int cGroup = RiskDeskColumnByID(Grid, Group), cAccount = RiskDeskColumnByID(Grid, Account),
              cName = RiskDeskColumnByID(Grid, Name), cEmail = RiskDeskColumnByID(Grid, Email),
              cDeposit = RiskDeskColumnByID(Grid, Deposit), cWithdraw = RiskDeskColumnByID(Grid, Withdraw),
              cInOut = RiskDeskColumnByID(Grid, InOut), cVolume = RiskDeskColumnByID(Grid, Volume),
              cDeals = RiskDeskColumnByID(Grid, DealsCount), cWins = RiskDeskColumnByID(Grid, Wins),
              cLosses = RiskDeskColumnByID(Grid, Losses), cProfit = RiskDeskColumnByID(Grid, Profit),
              cEquity = RiskDeskColumnByID(Grid, Equity);
    Grid->BeginUpdate();
    try {
        if (!OnQuote) {
            Grid->SplitAllCells();
            Grid->ClearNormalCells();
            Grid->SetRowCount(1);
        }
        for (const TRiskDeskAccount& Record : Data.RiskDeskAccounts) {
            const TTrader* Account = Data.MainFilter()->GetTraderByID(Record.AccountID);
            if (!Account) {
                if (!OnQuote)
                    LogInfo(QStringLiteral("DrawRiskDeskAccountsGrid: account %1 is not loaded, its row left out")
                                .arg(Record.AccountID));
                continue;
            }
            if (IsTradingInMoney(Account))
                continue;
            const TGroup* G = Account->Group.get();
            const TConverted Converted = ConvertWinsLosses(G, Record.Wins, Record.Losses);
            const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
            struct TCell {
                int Col;
                QString Text;
                Qt::Alignment Align;
                bool Force;
            };
            int Row = -1;
            if (OnQuote) {
                Row = FindRiskDeskAccountRow(Grid, Record.AccountID);
                if (Row < 0)
                    continue;
            } else {
                // Every cell is built first: a search keeps the record when any text holds it.
                const QVector<TCell> Cells = {
                    {cEquity, Account->FormattedEquity(), R, false},
                    {cWins, WinsText(Converted.Wins, Record.WinsCount, Record.DealsCount), R, false},
                    {cLosses, WinsText(Converted.Losses, Record.LossesCount, Record.DealsCount), R, false},
                    {cGroup, G ? G->Name : QString(), L, false},
                    {cAccount, QString::number(Record.AccountID), L, true},
                    {cName, Account->FIO(), L, false},
                    {cEmail, Account->Email, L, false},
                    {cDeposit, MoneyText(Record.SumInput), R, false},
                    {cWithdraw, MoneyText(Record.SumOutput), R, false},
                    {cInOut, MoneyText(Record.InOut()), R, false},
                    {cVolume, MoneyText(Record.Volume), R, false},
                    {cDeals, QString::number(Record.DealsCount), R, false},
                    {cProfit, MoneyText(Record.Profit), R, false}};
                // Hidden columns are searched as well, so a row can match by a text the user does
                // not see; only absent columns are passed over.
                if (Searching) {
                    bool Match = false;
                    for (const TCell& C : Cells)
                        Match = Match || (C.Col >= 0 && C.Text.contains(Search, Qt::CaseInsensitive));
                    if (!Match)
                        continue;
                }
                Row = Grid->RowCount();
                Grid->SetRowCount(Row + 1);
                for (const TCell& C : Cells)
                    SetRiskDeskCell(Grid, C.Col, Row, C.Text, C.Align, C.Force);
            }
            // The totals add the rows as they show them: wins and losses converted, the rest not.
            Totals.Profit += Shown(Record.Profit);
            Totals.Volume += Shown(Record.Volume);
            Totals.DealsCount += Record.DealsCount;
            Totals.WinsCount += Record.WinsCount;
            Totals.LossesCount += Record.LossesCount;
            AddConverted(Totals, G, Converted.Wins, Converted.Losses);
            // Stands after the sums: rows outside the window still count in the totals, they are
            // only not redrawn.
            if (!OnQuote || !IsRowInRefreshWindow(Grid, Row))
                continue;
            SetRiskDeskCell(Grid, cEquity, Row, Account->FormattedEquity(), R, false);
            // Equity is rewritten on each quote, wins and losses only when the quoted symbol is
            // their group's deposit symbol, since their conversion reads no other price.
            if (IsGroupDepositSymbol(G, SymbolName)) {
                SetRiskDeskCell(Grid, cWins, Row, WinsText(Converted.Wins, Record.WinsCount, Record.DealsCount), R, false);
                SetRiskDeskCell(Grid, cLosses, Row, WinsText(Converted.Losses, Record.LossesCount, Record.DealsCount), R,
                                false);
            }
        }
        // Adds the totals row, which a quote pass finds in place unless only the heading is there.
        // WriteRiskDeskTotalsRow would otherwise overwrite the last account.
        if (!OnQuote || Grid->RowCount() == 1)
            Grid->SetRowCount(Grid->RowCount() + 1);
    } catch (...) {
        // BeginUpdate has to be matched before the exception goes on, or the grid would stay in
        // its update state.
        Grid->EndUpdate();
        throw;
    }
    const QString Text = WriteRiskDeskTotalsRow(Grid, Totals);
    Grid->EndUpdate();
    if (!OnQuote)
        SetupGridSorting(Grid);
    if (TotalsOut)
        *TotalsOut = Totals;
    return Text;
}

// --- instruments ---

QString RiskDeskOptionTypeText(TOptionType Type) {
    return OptionTypeNames[std::size_t(Type) % OptionTypeNames.size()];
}

bool IsRiskDeskSymbolInFilter(const TRiskDeskSymbol& Record, const TFilterRiskDeskSymbols& Filter) {
    // Slot 0 lets all types through, and type n has slot n + 1, so a record of type 2 is kept when
    // slot 3 is set. A type beyond the slots fails the test instead of reading outside the array.
    const int Type = 1 + int(Record.OptionType);
    const bool TypeOk = Filter.TypeIndex[0] || (Type < int(Filter.TypeIndex.size()) && Filter.TypeIndex[std::size_t(Type)]);
    const bool SymbolOk = Filter.SymbolName.isEmpty() || Filter.SymbolName == Record.SymbolName;
    const bool PeriodOk = Filter.Period.isEmpty() || Filter.Period.contains(QString::number(Record.Period));
    return TypeOk && SymbolOk && PeriodOk;
}

namespace {

int KeyColumnID(TRiskDeskSymbolsGroupBy Key) {
    switch (Key) {
    case Unit_QueryTypes::gbOptionType:
        return RiskDeskColumn::OptionType;
    case Unit_QueryTypes::gbSymbol:
        return RiskDeskColumn::Symbol;
    case Unit_QueryTypes::gbPeriod:
        return RiskDeskColumn::OptionPeriod;
    }
    return RiskDeskColumn::OptionType;
}

// The same text is written to the tree and compared in FindRiskDeskGroupRow; another format in
// only one of the two would leave quotes without a row to update.
QString KeyText(TRiskDeskSymbolsGroupBy Key, const TRiskDeskSymbol& R) {
    switch (Key) {
    case Unit_QueryTypes::gbOptionType:
        return RiskDeskOptionTypeText(R.OptionType);
    case Unit_QueryTypes::gbSymbol:
        return R.SymbolName;
    case Unit_QueryTypes::gbPeriod:
        // A negative period is raised to 0 first, as -1 would turn into 4294967295 as an unsigned
        // number.
        return PeriodToText(std::uint32_t(std::max(0, R.Period)));
    }
    return QString();
}

bool KeyDiffers(TRiskDeskSymbolsGroupBy Key, const TRiskDeskSymbol& A, const TRiskDeskSymbol& B) {
    switch (Key) {
    case Unit_QueryTypes::gbOptionType:
        return A.OptionType != B.OptionType;
    case Unit_QueryTypes::gbSymbol:
        return A.SymbolName != B.SymbolName;
    case Unit_QueryTypes::gbPeriod:
        return A.Period != B.Period;
    }
    return false;
}

// A group of the tree: the keys of its first record and the sums of its records.
struct TGroupSums {
    TRiskDeskSymbol Keys;
    TRiskDeskTotals Sums;
};

void StartGroup(const TRiskDeskSymbol& R, TGroupSums& G) {
    G.Keys = R;
    G.Sums = {};
}

// A group adds records of several account groups: their wins and losses converted, the rest as
// the server gives them; every amount to the cent, so that a group row is the sum of its subgroups.
void AddToGroup(const TRiskDeskSymbol& R, const TGroup* Group, const TConverted& C, TRiskDeskTotals& S) {
    S.TradersCount += R.TradersCount;
    S.Volume += Shown(R.Volume);
    S.DealsCount += R.DealsCount;
    S.WinsCount += R.WinsCount;
    S.LossesCount += R.LossesCount;
    S.Profit += Shown(R.Profit);
    AddConverted(S, Group, C.Wins, C.Losses);
}

// Writes one row of the three-level tree. Level is both the depth and the index of the key's
// column, so the head must hold the keys in columns 0 to 2 in the order of Grouping. The fields
// are filled by position in DrawRiskDeskSymbolsGrid, so their order matters there. Grouping is a
// reference and must outlive the writer.
struct TSymbolsWriter {
    TStringGrid* Grid;
    const TRiskDeskSymbolsGroupByOrder& Grouping;
    bool OnQuote;
    int cTraders, cVolume, cDeals, cWins, cLosses, cProfit;

    // Writes the group's row (appended when Row is -1); the row written, -1 when none.
    int Write(bool Matches, int Level, int Row, const TGroupSums& G) {
        if (Level >= Grid->AllColCount() || Grid->IsHiddenColumn(Level))
            return -1;
        if (OnQuote) {
            Row = FindRiskDeskGroupRow(Grid, Grouping, Level, G.Keys);
            if (Row < 0 || !IsRowInRefreshWindow(Grid, Row))
                return -1;
        } else if (Row < 0) {
            Row = Grid->RowCount();
            Grid->SetRowCount(Row + 1);
        }
        const TRiskDeskTotals& S = G.Sums;
        // A quote of a deposit symbol moves the wins and losses of the groups holding its account
        // group's rows.
        if (!OnQuote || Matches) {
            SetRiskDeskCell(Grid, cWins, Row,
                            SumWinsText(S.Wins, S.WinsUnconverted, S.WinsCount, S.DealsCount), Qt::AlignRight,
                            false);
            SetRiskDeskCell(Grid, cLosses, Row,
                            SumWinsText(S.Losses, S.LossesUnconverted, S.LossesCount, S.DealsCount),
                            Qt::AlignRight, false);
        }
        // Volume, counts and profit are not converted, so a quote has nothing more to write.
        if (OnQuote)
            return Row;
        const int Last = Grid->AllColCount() - 1;
        if (Level == 0)
            for (int C = 0; C <= Last; ++C)
                Grid->SetColors(C, Row, ColorFromTColor(cRiskDeskLevel0Color));
        else if (Level == 1)
            for (int C = 1; C <= Last; ++C)
                Grid->SetColors(C, Row, ColorFromTColor(cRiskDeskLevel1Color));
        const bool V1 = !Grid->IsHiddenColumn(1), V2 = !Grid->IsHiddenColumn(2), V0 = !Grid->IsHiddenColumn(0);
        // The key text spreads over the visible key columns to its right, up to three columns for
        // level 0 and two for level 1. Level 2 instead joins the two columns in front of it. A row
        // of level 0 or 1 is written again when its group closes, and the test keeps its merge
        // from being made twice.
        if (!Grid->IsMergedCell(Level, Row)) {
            if (Level < 2) {
                if (V1 && V2)
                    Grid->MergeCells(Level, Row, 3 - Level, 1);
                else if (Level == 0 && (V1 || V2))
                    Grid->MergeCells(Level, Row, 2, 1);
            } else if (V0 && V1) {
                Grid->MergeCells(0, Row, 2, 1);
            }
        }
        // The level is stored in column 0 whichever column holds the key, because
        // FindRiskDeskGroupRow reads it from there.
        Grid->SetObjects(0, Row, Level);
        SetRiskDeskCell(Grid, Level, Row, KeyText(Grouping[std::size_t(Level)], G.Keys), Qt::AlignLeft, false);
        if (Level == 2)
            SetRiskDeskCell(Grid, cTraders, Row, QString::number(S.TradersCount), Qt::AlignRight, false);
        SetRiskDeskCell(Grid, cVolume, Row, MoneyText(S.Volume), Qt::AlignRight, false);
        SetRiskDeskCell(Grid, cDeals, Row, QString::number(S.DealsCount), Qt::AlignRight, false);
        SetRiskDeskCell(Grid, cProfit, Row, MoneyText(S.Profit), Qt::AlignRight, false);
        return Row;
    }
};

} // namespace

void MakeRiskDeskSymbolsHead(TStringGrid* Grid, const TRiskDeskSymbolsGroupByOrder& Grouping, bool Unhide) {
    Grid->SplitAllCells();
    if (Grid->AllColCount() != 9)
        Grid->SetAllColCount(9);
    if (Unhide)
        for (int C = 0; C < 3; ++C)
            Grid->UnHideColumn(C);
    // Index serves both loops, so the three keys come before the six figures and their places
    // equal the levels TSymbolsWriter uses as column indexes.
    int Index = 0;
    for (TRiskDeskSymbolsGroupBy Key : Grouping)
        AddGridColumn(Grid, KeyColumnID(Key), Qt::AlignLeft, false, false, Index);
    for (int Id : {RiskDeskColumn::TradersCount, RiskDeskColumn::Volume, RiskDeskColumn::DealsCount,
                   RiskDeskColumn::Wins, RiskDeskColumn::Losses, RiskDeskColumn::Profit})
        AddGridColumn(Grid, Id, Qt::AlignRight, false, false, Index);
    Grid->Tag = Grid->NumHiddenColumns();
}

int FindRiskDeskGroupRow(const TStringGrid* Grid, const TRiskDeskSymbolsGroupByOrder& Grouping, int Level,
                         const TRiskDeskSymbol& Record) {
    // Walks down the tree: Depth is the level being looked for and grows by one at each matching
    // key. Deeper rows belong to a group that did not match and are passed over; a shallower row
    // means the matched parent has ended, so the key is not there. For keys A and X at level 1,
    // the row of A is found first, then X among the rows under it, before the next level 0 row.
    int Depth = 0;
    for (int Row = 1; Row <= Grid->RowCount() - 2; ++Row) {
        bool Ok = false;
        const int RowLevel = Grid->Objects(0, Row).toInt(&Ok);
        if (!Ok)
            continue;
        if (RowLevel < Depth)
            return -1;
        if (RowLevel != Depth)
            continue;
        const TRiskDeskSymbolsGroupBy Key = Grouping[std::size_t(Depth)];
        if (Grid->Cells(Depth, Row) != KeyText(Key, Record))
            continue;
        if (Depth == Level)
            return Row;
        ++Depth;
    }
    return -1;
}

QString DrawRiskDeskSymbolsGrid(TStringGrid* Grid, const TData& Data, const TFilterRiskDeskSymbols& Filter,
                                const TRiskDeskSymbolsGroupByOrder& Grouping, bool OnQuote,
                                const QString& SymbolName, TRiskDeskTotals* TotalsOut) {
    using namespace RiskDeskColumn;
    TSymbolsWriter W{Grid,
                     Grouping,
                     OnQuote,
                     RiskDeskColumnByID(Grid, TradersCount),
                     RiskDeskColumnByID(Grid, Volume),
                     RiskDeskColumnByID(Grid, DealsCount),
                     RiskDeskColumnByID(Grid, Wins),
                     RiskDeskColumnByID(Grid, Losses),
                     RiskDeskColumnByID(Grid, Profit)};
    // L holds the open group of each level, M whether the quoted symbol converts any of its
    // records, Rows the grid row it was given. The records must come ordered by the keys of
    // Grouping: a group ends as soon as a key differs, so a key that returns later would get a
    // second row.
    std::array<TGroupSums, 3> L;
    std::array<bool, 3> M{};
    std::array<int, 3> Rows{-1, -1, -1};
    TRiskDeskTotals T;
    bool First = true;
    Grid->BeginUpdate();
    try {
        if (!OnQuote) {
            Grid->SplitAllCells();
            Grid->ClearNormalCells();
            Grid->SetRowCount(1);
        }
        for (const TRiskDeskSymbol& R : Data.RiskDeskSymbols) {
            if (!IsRiskDeskSymbolInFilter(R, Filter))
                continue;
            const TGroup* G = Data.Groups() ? Data.Groups()->GetByID(R.GroupID) : nullptr;
            const TConverted C = ConvertWinsLosses(G, R.Wins, R.Losses);
            const bool m = IsGroupDepositSymbol(G, SymbolName);
            bool C0 = false, C1 = false, C2 = false;
            if (First) {
                First = false;
                // The first record opens a group on each level, from the top so that a parent
                // stands above its children. The sums are still empty here; the rows get their
                // figures when the groups close.
                for (int Level = 0; Level < 3; ++Level) {
                    StartGroup(R, L[std::size_t(Level)]);
                    M[std::size_t(Level)] = false;
                    Rows[std::size_t(Level)] = W.Write(false, Level, -1, L[std::size_t(Level)]);
                }
            } else {
                // A change of a higher key closes the levels below it as well, even if their own
                // keys stay equal: a new symbol with the same option type starts a new type group.
                C0 = KeyDiffers(Grouping[0], R, L[0].Keys);
                C1 = C0 || KeyDiffers(Grouping[1], R, L[1].Keys);
                C2 = C1 || KeyDiffers(Grouping[2], R, L[2].Keys);
                const bool Changed[3] = {C0, C1, C2};
                // The old sums are written before StartGroup clears them and before the current
                // record is added.
                for (int Level = 2; Level >= 0; --Level)
                    if (Changed[Level]) {
                        W.Write(M[std::size_t(Level)], Level, Rows[std::size_t(Level)], L[std::size_t(Level)]);
                        StartGroup(R, L[std::size_t(Level)]);
                    }
            }
            for (TGroupSums& Group : L)
                AddToGroup(R, G, C, Group.Sums);
            AddToGroup(R, G, C, T);
            // Worked from level 2 up, as each level reads the one below. A fresh group starts with
            // this record's match, an open one keeps a match it had.
            M[2] = C2 ? m : (M[2] || m);
            M[1] = C1 ? M[2] : (M[1] || M[2]);
            M[0] = C0 ? M[1] : (M[0] || M[1] || M[2]);
            const bool Changed[3] = {C0, C1, C2};
            // New rows are appended only after the closed ones are written, and parent first, so a
            // child stands under its own parent.
            for (int Level = 0; Level < 3; ++Level)
                if (Changed[Level])
                    Rows[std::size_t(Level)] = W.Write(M[std::size_t(Level)], Level, -1, L[std::size_t(Level)]);
        }
        // No further record follows to close the last groups, so they get their final sums here.
        if (!First)
            for (int Level = 0; Level < 3; ++Level)
                W.Write(M[std::size_t(Level)], Level, Rows[std::size_t(Level)], L[std::size_t(Level)]);
        if (!OnQuote || Grid->RowCount() == 1)
            Grid->SetRowCount(Grid->RowCount() + 1);
    } catch (...) {
        Grid->EndUpdate();
        throw;
    }
    // No sorting is set up as in the accounts grid: FindRiskDeskGroupRow needs the rows of a group
    // to stand below the row of their parent.
    const QString Text = WriteRiskDeskTotalsRow(Grid, T);
    Grid->EndUpdate();
    if (TotalsOut)
        *TotalsOut = T;
    return Text;
}
