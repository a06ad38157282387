#pragma once

// The grids of the coverage tab that list many accounts: the coverage accounts grid (one row per
// account with its profit, its coverage profit and the result), the positions grid (the positions
// and pending orders of every account with their coverage strategy) and the coverage positions
// grid (the coverage positions of every account).
//
// All three run in the string grid's row-source mode: the accounts grid keeps account IDs, the two
// position grids keep page items (account, object ID and kind), never model objects, so an order
// the server removes while its row is in view leaves an empty row until the next fill. Only the
// rows painted or read are formatted, from the model as it stands then; a quote batch formats the
// rows in view again only when one of them shows a quoted symbol. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "grids/GridIndexes.h"
#include "model/Structure_Accounts.h"
#include "platform/grid/StringGrid.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

namespace Structure {
class TData;
class TMainFilter;
class TPosition;
class TSimpleOrder;
} // namespace Structure

// The account, its group, its positions and its coverage positions exist.
bool IsValidTrader(const Structure::TTrader* Account);
// Under local paging: no coverage position of the account refers to the position; under server
// paging the server tells it (the position's coverage strategy 0).
bool IsPositionNotCovered(const Structure::TPosition& Position, bool LocalPagination);
// The strategy words of the accounts grid: 1, 2 and 3; empty for another value.
QString HedgeStrategyText(int HedgeStrategyID);

// The status-bar totals of a position page: the profit (money, or points unless IsInCurrency) and
// the volume of the items' objects; items whose object is gone count nothing.
void CoveragePositionsTotals(const Structure::TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
                             double& TotalProfit, double& TotalVolume);

// The same totals taken again and again over one selection (a page's totals at every quote batch):
// the accounts of the items, and those of their lists that hold a kind of item chosen, are looked up
// when the selection or the main filter changes and followed by link after that, as most of a
// batch's time went into the lookups. While no account has been freed the accounts kept are alive
// and are not asked; once one has, each is asked and one freed is looked up again by its ID. The
// sums are those taken from scratch, added in the same order. Main thread only.
class TCoveragePositionsTotals {
public:
    void Take(const Structure::TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
              double& TotalProfit, double& TotalVolume);

private:
    // The account of a run of items (the items of one account stand together), as a link whose
    // life token is read only after an account was freed somewhere.
    struct TRun {
        qsizetype First = 0, End = 0;
        int Wanted = -1; // a long run's keys in FWanted; -1: the run is short and is searched
        bool HasPositions = false, HasPendingOrders = false, HasHedgePositions = false;
        const Structure::TTrader* Account = nullptr; // read only while Alive says so
        std::shared_ptr<const bool> Alive;
        // The lists of Account that hold a kind the run has; none for a kind it lacks. An
        // account's lists live as long as it does.
        const Structure::TPositions* Positions = nullptr;
        const Structure::TPendingOrders* PendingOrders = nullptr;
        const Structure::THedgePositions* HedgePositions = nullptr;
        const Structure::TTrader* Get() const { return Alive && *Alive ? Account : nullptr; }
        void Set(const Structure::TTrader* A);
    };
    // Each run that has no account (and, unless OnlyMissing, each whose account was freed) gets the
    // account of its ID now.
    void LookUpAccounts(bool OnlyMissing);

    const Structure::TMainFilter* FMain = nullptr;
    std::uint64_t FFreed = 0; // the count of freed accounts when the accounts were last asked
    bool FAnyMissing = false; // a run has no account
    QVector<TPageItem> FItems; // the selection the runs were made for
    std::vector<TRun> FRuns;
    std::vector<QSet<qint64>> FWanted;
};

// What the rows of the three grids read besides their object.
struct TCoverageRowContext {
    const Structure::TData* Data = nullptr;
    bool LocalPagination = true;
    bool ProfitInMoney = true;
    bool ProfitInPips = false;
    // The positions grid: the extra parameters shown, and which action cells are live.
    std::uint16_t AdditionalParams = 989;
    bool CanModify = false;
    bool CanClose = false;
};

// Fill Cells (empty beforehand) with one row. False, and nothing written, when the object or what
// it needs (account, group, symbol) is missing.
bool FormatCoverageRow(const Structure::TTrader* Account, const THedgeGridIndexes& Indexes,
                       const TCoverageRowContext& Context, QVector<TGridCell>& Cells);
bool FormatPositionLine(const Structure::TSimpleOrder* Order, const TPositionsGridIndexes& Indexes,
                        const TCoverageRowContext& Context, int ARow, QVector<TGridCell>& Cells);
bool FormatHedgePositionLine(const Structure::TSimpleOrder* Order, const TCoverageHedgePositionsGridIndexes& Indexes,
                             const TCoverageRowContext& Context, int ARow, QVector<TGridCell>& Cells);

// The coverage accounts grid.
class TCoverageGridFill {
public:
    explicit TCoverageGridFill(TStringGrid* Grid);
    TStringGrid* Grid() const { return FGrid; }
    TCoverageRowContext Context;
    // Looks the columns up again and shows the accounts of IDs in that order. Returns the rows.
    int Fill(const QVector<qint64>& IDs);
    // The rows in view (and ten below) formatted again when one of their accounts holds a position
    // or a coverage position in one of Symbols; true when they were.
    bool RefreshOnQuote(const QSet<QString>& Symbols);

private:
    QPointer<TStringGrid> FGrid;
    THedgeGridIndexes FIndexes;
};

// The positions grid (sCoveragePositions) or the coverage positions grid (sCoverageHedgePositions).
class TCoveragePositionsGridFill {
public:
    TCoveragePositionsGridFill(TStringGrid* Grid, TGridType GridType);
    TStringGrid* Grid() const { return FGrid; }
    TGridType GridType() const { return FGridType; }
    TCoverageRowContext Context;
    int Fill(const QVector<TPageItem>& Items);
    // The item of a data row; Kind pkPosition and ID 0 outside the rows.
    TPageItem ItemAt(int ARow) const;
    bool RefreshOnQuote(const QSet<QString>& Symbols);
    const TPositionsGridIndexes& PositionIndexes() const { return FPositions; }

private:
    QPointer<TStringGrid> FGrid;
    TGridType FGridType;
    QVector<TPageItem> FItems;
    TPositionsGridIndexes FPositions;
    TCoverageHedgePositionsGridIndexes FHedge;
};
