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
#include "model/FilterSums.h"
#include "model/LinkSlots.h"
#include "model/Structure_Accounts.h"
#include "platform/grid/StringGrid.h"

#include <QHash>
#include <QMultiHash>
#include <QPoint>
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

// The items of one account in a selection (they stand together), and the kinds among them.
struct TCoverageItemRun {
    qsizetype First = 0, End = 0;
    bool HasPositions = false, HasPendingOrders = false, HasHedgePositions = false;
};

// The same totals taken again and again over one selection (a page's totals at every quote batch).
// What the totals read of each chosen object (volume, prices, swap, commission, contract size) is
// kept in arrays in the items' order, with the kind of profit it has: its account's group, its
// symbol and its type, resolved once per pass for all the objects that share them. So a pass over
// quotes streams over what the profit reads instead of visiting every account, list and object,
// and the volume, which no quote moves, is added up again only after a change. Objects are
// replaced, never edited in place, and every change of an account's lists or group link is noted
// in the model's change log (model/FilterSums.h): before a pass the rows of the accounts noted
// since the last one are gathered again, and all of them when the log went past what it keeps, the
// selection or the main filter changed. The accounts of the items are looked up when the selection
// changes and followed by link after that; once an account has been freed somewhere, each is asked
// whether it lives and one freed is looked up again by its ID. The sums are those taken from
// scratch, added in the same order with the same arithmetic. Main thread only.
class TCoveragePositionsTotals {
public:
    void Take(const Structure::TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
              double& TotalProfit, double& TotalVolume);

private:
    // The account of a run of items (the items of one account stand together), as a link whose
    // life token is read only after an account was freed somewhere.
    struct TRun : TCoverageItemRun {
        int Wanted = -1; // a long run's keys in FWanted; -1: the run is short and is searched
        // An object of the account's lists names another account (or none) as its own: its
        // profit reads that one's group, so the run is summed from its objects.
        bool Direct = false;
        const Structure::TTrader* Account = nullptr; // read only while Alive says so
        std::shared_ptr<const bool> Alive;
        const Structure::TTrader* Get() const { return Alive && *Alive ? Account : nullptr; }
        void Set(const Structure::TTrader* A);
    };
    // Where a run's rows stand in the row arrays (one entry per run, in the runs' order).
    struct TSpan {
        std::uint32_t Row = 0, Rows = 0;
    };
    // What the profit of a chosen object depends on besides its own values; kind 0 is a pending
    // order's, which has no profit.
    struct TKind {
        std::uint32_t Group = 0, Symbol = 0; // slots
        std::uint8_t PositionType = 0;
        bool SizeGiven = false; // the object carries its contract size
        bool operator==(const TKind&) const = default;
        friend size_t qHash(const TKind& K, size_t Seed) {
            return qHashMulti(Seed, K.Group, K.Symbol, K.PositionType, K.SizeGiven);
        }
    };
    // What the totals read of the chosen objects, one array per value, row by row.
    struct TRows {
        std::vector<double> Volume, SizeVolume, OpenPrice, Swap, Commission;
        std::vector<std::uint32_t> Kind;
        size_t Size() const { return Kind.size(); }
        void Clear();
        void Reserve(size_t Rows);
        void Append(const TRows& From, size_t First, size_t Count);
    };
    // A kind's terms in one pass: the profit (or points) of a row is
    // Swap + (SizeVolume * ((Price - OpenPrice) * Sign)) * Rate - Commission (or Rate * ((Price -
    // OpenPrice) * Sign)), its sides' arithmetic as the profit routines take it; none when the
    // object shows none at these prices; taken by the model's routine when the object has no
    // contract size of its own.
    struct TTerms {
        enum : std::uint8_t { cNone, cShows, cModel };
        std::uint8_t State = cNone;
        double Price = 0;
        double Rate = 0;
        double Sign = 1;
    };
    // Each run that has no account (and, unless OnlyMissing, each whose account was freed) gets the
    // account of its ID now, and its rows again.
    void LookUpAccounts(bool OnlyMissing);
    void Build(const QVector<TPageItem>& Items);
    // The rows of a run from its account's lists as they stand.
    void Gather(size_t Run);
    // No rows, slots or kinds; no run refers to a row.
    void ClearRows();
    void GatherAll();
    void Compact();
    void Terms(bool IsInCurrency);
    template <bool InCurrency> double SumProfit() const;
    double SumVolume() const;

    const Structure::TMainFilter* FMain = nullptr;
    std::uint64_t FFreed = 0; // the count of freed accounts when the accounts were last asked
    bool FAnyMissing = false; // a run has no account
    QVector<TPageItem> FItems; // the selection the runs were made for
    std::vector<TRun> FRuns;
    std::vector<TSpan> FSpans;
    size_t FDirectRuns = 0;
    std::vector<QSet<qint64>> FWanted;
    QMultiHash<int, std::uint32_t> FRunsOfID;
    Structure::TAccountSumsNotes FNotes;
    std::vector<int> FNoted;
    TRows FRows;
    size_t FGarbage = 0; // rows no run refers to any more
    // The volume of the rows as last added up; unknown after a change of the rows.
    bool FVolumeKnown = false;
    double FVolume = 0;
    Structure::TLinkSlots<Structure::TSymbol> FSymbols;
    Structure::TLinkSlots<Structure::TGroup> FGroups;
    std::vector<TKind> FKinds;
    QHash<TKind, std::uint32_t> FKindOf;
    std::vector<TTerms> FTerms; // per kind, for the pass under way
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
    // (column, row) of the action cell under the mouse: its hot image.
    QPoint HotCell{-1, -1};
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
