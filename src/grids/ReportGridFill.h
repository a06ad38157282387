#pragma once

// The rows of the reports tab: the account report (an account's sums over the chosen period), the
// group report (a group's sums) and the trade report (one closed deal), and the two deal cells the
// account report window shares with the trade report. Stored-cell grids: a row is formatted whole
// before it is written, so a record that fails is logged and the next one goes to the same row.
// Main thread only.

#include "grids/AccountGridFill.h"
#include "grids/GridIndexes.h"

#include <QString>

namespace Structure {
class TData;
class TDeal;
class TGroup;
class TTrader;
} // namespace Structure

class TStringGrid;

// Images of the deal side and of the pending-order kinds.
inline constexpr int cImageBuy = 146, cImageSell = 147;
inline constexpr int cImageBuyLimit = 144, cImageSellLimit = 145, cImageBuyStop = 142, cImageSellStop = 143;
// The background of the group report's equity cells (0x00BBGGRR).
inline constexpr quint32 cReportEquityColor = 0x009FEBFD;

// What the trade report's rows read besides the deal.
struct TReportTradeContext {
    const Structure::TData* Data = nullptr;
    bool ProfitInMoney = true;
    bool ProfitInPips = false;
};

// The caption and image of a deal's opening: "-1" is a market order (no image); "<kind> <number>"
// of a limit or stop kind is its caption, " #" and the number. Anything else: empty text, Image -1.
QString OpeningTypeText(const QString& OpeningOrder, int& Image);

// The side of the deal ("Buy" with image 146, anything else "Sell" with 147) into the cell.
void DrawOperationTypeCell(int ACol, int ARow, const Structure::TDeal* Deal, TStringGrid* Grid);
// The opening type into the cell; an unknown form leaves the cell's image as it was.
void DrawOpeningTypeCell(int ACol, int ARow, const Structure::TDeal* Deal, TStringGrid* Grid);

// One account's report sums at Row; nothing, and Row stays, without the account or its group.
void DrawReportAccountsGrid(TStringGrid* Grid, const Structure::TTrader* Account, int& Row,
                            const TReportAccountGridIndexes& Indexes, const TAccountRowContext& Context);
// One group's sums at Row; its columns are found by caption for every row.
void DrawReportGroupGrid(TStringGrid* Grid, const Structure::TGroup* Group, int& Row, bool ServerTradeInMoney);
// One closed deal at Row; nothing, and Row stays, without a deal.
void DrawReportTradeGrid(TStringGrid* Grid, const Structure::TDeal* Deal, int& Row,
                         const TReportTradeGridIndexes& Indexes, const TReportTradeContext& Context);

// The sort key of a "Bonus In/Out" cell ("in/out"): in minus out. False when the cell is not two
// numbers of the user's locale around one "/".
bool BonusInOutKey(const QString& Cell, double& Key);
// The number a report cell shows, in the user's locale; false for an empty or foreign text.
bool ReportCellNumber(const QString& Text, double& Value);
