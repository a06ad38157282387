#pragma once

// The risk desk grids of the coverage tab: every option deal of a download (deals grid), one
// summary row per account (accounts grid) and a three-level tree of summary rows by option type,
// symbol and option period in the chosen order (instruments grid). Each ends with a totals row whose
// text also goes to the status bar. The wins and losses of an account group are converted by its
// deposit symbol's bid, so a quote of that symbol moves them; profit, volume and the other sums are
// shown as the server gives them. A total (or a group of the tree) adds its rows' amounts to the cent
// as they are shown, so each figure is the sum of its column; an amount that cannot be converted yet
// (its deposit symbol has had no quote) leaves its figure empty, in its row and in every sum holding it.
//
// Plain cell grids (no row source): the rows are written from the model's risk desk arrays as they
// stand. Columns are found by the column id the head gave each header cell; an absent or hidden column
// is not written. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "model/Unit_QueryTypes.h"
#include "platform/grid/StringGrid.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace Structure {
class TData;
class TSymbol;
class TGroup;
} // namespace Structure
struct TOptionDeal;

using Unit_QueryTypes::TRiskDeskAccount;
using Unit_QueryTypes::TRiskDeskSymbol;
using Unit_QueryTypes::TRiskDeskSymbolsGroupBy;
using Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder;

// Column ids of the risk desk heads.
namespace RiskDeskColumn {
inline constexpr int Group = 83, DealAccount = 29, Number = 14, Symbol = 25, Type = 16, Sum = 177,
                     AdditionalParameters = 195, OpenDate = 17, OpenPrice = 18, CloseDate = 19, ClosePrice = 20,
                     Profit = 37;
inline constexpr int Account = 206, Name = 43, Email = 46, Deposit = 88, Withdraw = 89, InOut = 85, Volume = 33,
                     DealsCount = 201, Wins = 202, Losses = 203, Equity = 57;
inline constexpr int OptionType = 207, OptionPeriod = 204, TradersCount = 205;
} // namespace RiskDeskColumn

// Row colours (0x00BBGGRR) of the instruments tree: level 0 and level 1 group rows.
inline constexpr quint32 cRiskDeskLevel0Color = 0x00CCF1FF, cRiskDeskLevel1Color = 0x00E1FFFF;
// Images of a deal's number cell by its profit.
inline constexpr int cImageDealWin = 104, cImageDealLoss = 105, cImageDealEven = 98;

// Sums of a totals row (or of a group of the instruments tree).
struct TRiskDeskTotals {
    double Profit = 0, Volume = 0, Wins = 0, Losses = 0;
    int DealsCount = 0, WinsCount = 0, LossesCount = 0, TradersCount = 0;
    // The wins (losses) lack an amount that could not be converted yet: that figure shows none.
    bool WinsUnconverted = false, LossesUnconverted = false;
    // The deposit symbols whose missing price left those amounts out: their first quote fills them in.
    QSet<QString> RatesMissing;
};

// The amount in the deposit money of a group: divided by the symbol's bid for mode 0, multiplied by
// it for mode 1, unchanged for other modes or no symbol. None while the symbol has no price (a bid of
// 0): nothing is shown rather than a division by zero.
std::optional<double> ConvertBySymbolBid(const Structure::TSymbol* Symbol, int Mode, double Amount);
// The group's amount converted by its deposit symbol; the amount itself without a group.
std::optional<double> ConvertForGroup(const Structure::TGroup* Group, double Amount);
// "amount / percent": fixed 2 of the amount, " / ", fixed 2 of Count out of DealsCount (0 when no deals).
QString FormatWinLoss(double Amount, int Count, int DealsCount);
// The first column id Id holds in the header row; -1 when none.
int RiskDeskColumnByID(const TStringGrid* Grid, int Id);
// Sets the cell's alignment and text when Force is set or the column is shown (and exists).
void SetRiskDeskCell(TStringGrid* Grid, int ACol, int ARow, const QString& Text, Qt::Alignment Alignment, bool Force);
// The row lies in view or within ten rows below it.
bool IsRowInRefreshWindow(const TStringGrid* Grid, int ARow);
// The totals text: profit, wins, losses, volume and deals count, each "caption: value" and four blanks;
// a figure lacking an amount it could not convert shows no value.
QString RiskDeskTotalsText(const TRiskDeskTotals& Totals);
// Totals lack an amount that can be converted now: a deposit symbol whose missing price left it out
// has a price (one of Quoted, when given). A first quote fills in such totals without a download.
bool RiskDeskRatesArrived(const TRiskDeskTotals& Totals, const Structure::TData& Data,
                          const QSet<QString>* Quoted = nullptr);
// Writes the totals into the last row (coloured, merged from the first visible column); returns its text.
QString WriteRiskDeskTotalsRow(TStringGrid* Grid, const TRiskDeskTotals& Totals);

// The deals grid. Full: every deal of the model's risk desk array (deals of accounts not in the
// model are left out and logged) and the totals of the deals listed whose group trades in lots, as
// the accounts grid counts them; otherwise
// only a totals row of zeros when the grid has no rows. Returns the status text (the last row's).
// Totals is set to the sums written.
QString DrawRiskDeskDealsGrid(TStringGrid* Grid, const Structure::TData& Data, bool Full, std::uint8_t Parameters,
                              TRiskDeskTotals* Totals = nullptr);
// The totals of Deals as the deals grid counts them, with the deposit symbols' prices as they stand.
TRiskDeskTotals RiskDeskDealsTotals(const std::vector<TOptionDeal>& Deals, const Structure::TData& Data);
// Rewrites the totals row of a deals grid that lists Deals (its last full fill) with the prices as
// they stand; nothing when the grid lists no deal. Returns the status text (the last row's).
QString RewriteRiskDeskDealsTotals(TStringGrid* Grid, const std::vector<TOptionDeal>& Deals,
                                   const Structure::TData& Data, TRiskDeskTotals* Totals = nullptr);

// The accounts grid. Full fill (OnQuote cleared): a row per record of an account in the model that
// trades in lots and matches Search (empty: every one; any cell text, ignoring case). On a quote of
// SymbolName: the equity of the rows in the refresh window, and their wins and losses when the
// account group's deposit symbol is the quoted one; the totals row is rewritten from the rows shown.
// Totals is set to the sums written.
QString DrawRiskDeskAccountsGrid(TStringGrid* Grid, const Structure::TData& Data, bool OnQuote,
                                 const QString& SymbolName, const QString& Search,
                                 TRiskDeskTotals* Totals = nullptr);
// The row of the account's record; -1 when none.
int FindRiskDeskAccountRow(const TStringGrid* Grid, int AccountID);

// The instruments grid's filter: option types (element 0 all), a symbol and periods (empty = all).
bool IsRiskDeskSymbolInFilter(const TRiskDeskSymbol& Record, const TFilterRiskDeskSymbols& Filter);
// Nine columns: the three grouping keys in order, then traders count, volume, deals count, wins,
// losses and profit. Unhide: the three key columns are shown again (after a change of grouping).
void MakeRiskDeskSymbolsHead(TStringGrid* Grid, const TRiskDeskSymbolsGroupByOrder& Grouping, bool Unhide);
// The tree of the records passing Filter (in the server's order, which follows the grouping), then
// the totals row. On a quote of SymbolName only the win and loss cells of the group rows in the
// refresh window that hold a record of a group converted by that symbol, and the totals row.
// Totals is set to the sums written.
QString DrawRiskDeskSymbolsGrid(TStringGrid* Grid, const Structure::TData& Data,
                                const TFilterRiskDeskSymbols& Filter,
                                const TRiskDeskSymbolsGroupByOrder& Grouping, bool OnQuote,
                                const QString& SymbolName, TRiskDeskTotals* Totals = nullptr);
// The row of the group of Record at Level; -1 when none.
int FindRiskDeskGroupRow(const TStringGrid* Grid, const TRiskDeskSymbolsGroupByOrder& Grouping, int Level,
                         const TRiskDeskSymbol& Record);
// The text of an option type (its display name) and of a period.
QString RiskDeskOptionTypeText(TOptionType Type);
