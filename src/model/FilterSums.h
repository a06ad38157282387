#pragma once

// What a filter's sums (margin and profit over its accounts) read of each account and position, kept
// in contiguous arrays in filter order and list order, so that a pass streams over memory instead of
// visiting the accounts, their lists and their positions one heap object after another.
//
// The rows copy what does not change while a position is held (margin, volume, prices, swap,
// commission, contract size, side) and refer to the symbol and the group through slots resolved once
// per pass, so quotes, renamed symbols and edited groups are read as they stand. Positions are
// replaced, never edited in place, and every list change of an account and every move of its group
// link is noted in one log (NoteAccountSumsChanged); before a pass the rows of the accounts noted
// since the last one are gathered again. A pass gives the same bits as one over the objects.
//
// Each account's margin and profit are kept from the pass that took them. A margin reads of its
// symbols only their names and coverage strategies, a profit their prices and conversion prices and
// the group's deposit terms: a pass compares these per slot with the previous pass and takes again
// only the accounts whose rows are new or refer to a slot that changed (the order of an account's
// names depends on those names alone). The running sums of each name of an account are kept too:
// while none of its names changes, a change of strategies only nets them again; where each name of
// an account held one symbol, a renamed symbol only sorts them again, unless two of its names became
// one.

#include "model/LinkSlots.h"
#include "model/Structure_Orders.h"
#include "model/Structure_Types.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <QHash>

namespace Structure {

class TTrader;
class TSymbol;
class TGroup;

// The sums of the account (its positions joined, left or were updated, or its group link moved).
void NoteAccountSumsChanged(const TTrader* Account);
// The sums of every account (the positions' symbol links were pointed at other symbols).
void NoteAllAccountSumsChanged();

class TFilterSumRows {
public:
    // The filter's account at an index; every index below the filter's count has one.
    using TAccountAt = std::function<const TTrader*(size_t)>;

    TFilterSumRows();
    ~TFilterSumRows();
    TFilterSumRows(const TFilterSumRows&) = delete;
    TFilterSumRows& operator=(const TFilterSumRows&) = delete;

    // Brings the rows up to the filter's Count accounts: those noted since the last call are gathered
    // again; everything is when the log went past what it keeps or the count differs.
    void Sync(size_t Count, const TAccountAt& At);
    // The filter added an account after its last one.
    void Append(const TTrader* Account);

    // The filter sums over synced rows, as TFilter::Pladge and TFilter::ProfitByPosition give them.
    double Margin(const TAccountAt& At);
    double Profit(const TAccountAt& At);

private:
    struct TAccountRow {
        uint32_t First = 0; // of its positions in the position rows
        uint32_t Count = 0;
        uint32_t Group : 26 = 0;
        // A position with a swap or a commission: its profit reads the charge rows.
        uint32_t Charged : 1 = 0;
        // A position whose Client is not this account: such an account is summed from its objects.
        uint32_t Direct : 1 = 0;
        // A position without a contract size: its profit reads the server symbol list.
        uint32_t ListedSize : 1 = 0;
        uint32_t MarginKept : 1 = 0;
        uint32_t ProfitKept : 1 = 0;
        uint32_t SidesKept : 1 = 0;
        uint32_t Sides : 31 = 0; // kept in FSides from First on
        // Each kept side sums the positions of one symbol: the sums stand under any names.
        uint32_t SidesOneSymbol : 1 = 0;
        double Margin = 0;
        double Profit = 0;
    };
    // What a margin reads of a symbol.
    struct TMarginTerms {
        bool Present = false;
        QString Name;
        TSymbolCoverageMarginStrategy Strategy{};
        bool operator==(const TMarginTerms&) const = default;
    };
    // What a profit reads of a symbol (and its quote symbol) or of a group (and its deposit symbol),
    // prices as bits.
    struct TProfitTerms {
        const void* Object = nullptr;
        uint64_t Bid = 0;
        uint64_t Ask = 0;
        const void* Other = nullptr;
        uint64_t OtherBid = 0;
        uint64_t OtherAsk = 0;
        int Location = 0;
        QString Name;
        bool operator==(const TProfitTerms&) const = default;
    };
    struct TMarginRow {
        double Margin;
        double Carried; // of the first addition to a side
        uint32_t Symbol;
        uint8_t PositionType;
    };
    // The running sums of a symbol name of an account, in name order; the strategy that nets them is
    // that of Symbol.
    struct TSideRow {
        double Buy;
        double Sell;
        uint32_t Symbol;
    };
    // What a quote pass reads of a position, so that it streams one small array: the rates of the
    // pass are found by Key (symbol slot * 3 + side) in the account's group.
    struct TProfitRow {
        double Lots; // contract size * volume; the volume alone where the size is the server list's
        double OpenPrice;
        uint32_t Key;
        uint8_t PositionType;
        bool ListedSize; // no contract size of its own
    };
    // Parallel to the profit rows; read only for the accounts that have a charge (most positions
    // have none, and a zero swap and commission change no bit of an account's sum).
    struct TChargeRow {
        double Swap;
        double Commission;
    };

    void Rebuild(size_t Count, const TAccountAt& At);
    // Sorts an account's kept sides by the names of this pass; false when two of them now share a
    // name (their sums must be taken from the positions again).
    bool SortKeptSides(TSideRow* Kept, size_t Count, TMarginSymbolCache& Symbols);
    // A new mark for the scratch marks below (per symbol slot or name class of a pass).
    uint32_t NextMark();
    uint32_t& MarkOf(size_t Index);
    TAccountRow Gather(const TTrader& Account);
    void Compact();
    void Resolve();

    bool FBuilt = false;
    uint64_t FSeen = 0;    // log entries taken in
    uint64_t FAllSeen = 0; // the log's count of whole changes taken in
    std::vector<TAccountRow> FAccounts;
    std::vector<TMarginRow> FMargins; // one per position, with FProfits
    std::vector<TProfitRow> FProfits;
    std::vector<TChargeRow> FCharges;
    size_t FGarbage = 0; // position rows no account refers to any more
    QHash<int, uint32_t> FRowOfID;
    TLinkSlots<TSymbol> FSymbols;
    TLinkSlots<TGroup> FGroups;
    std::vector<TSymbol*> FSymbolNow; // per pass
    std::vector<TGroup*> FGroupNow;
    std::vector<TMarginSymbolCache::TFacts> FFactsNow; // per pass, of the margin
    // Of the accounts whose sides are kept, parallel to the position rows (an account has no more
    // names than positions); filled by the margin passes.
    std::vector<TSideRow> FSides;
    std::vector<uint32_t> FMarks; // scratch: per symbol slot or name class, the mark of the last use
    uint32_t FMark = 0;
    std::vector<TMarginTerms> FMarginTerms; // per symbol slot, of the last margin pass
    enum : uint8_t { cNameMoved = 1, cStrategyMoved = 2 };
    std::vector<uint8_t> FSlotMoved;        // per symbol slot, in this margin pass
    std::vector<TProfitTerms> FSymbolTerms; // per symbol slot, of the last profit pass
    std::vector<TProfitTerms> FGroupTerms;  // per group slot, of the last profit pass
    std::vector<uint8_t> FSymbolMoved;      // per symbol slot, in this profit pass
};

// A reader of the accounts noted (NoteAccountSumsChanged) other than a filter's rows; while one
// lives, changes are noted. Main thread only, as the notes' writers; the log itself is locked.
class TAccountSumsNotes {
public:
    TAccountSumsNotes();
    ~TAccountSumsNotes();
    TAccountSumsNotes(const TAccountSumsNotes&) = delete;
    TAccountSumsNotes& operator=(const TAccountSumsNotes&) = delete;

    // What was noted until now counts as read.
    void Restart();
    // The IDs of the accounts noted since the last call (or Restart), appended to Noted, repeats
    // included; false, and nothing appended, when more were noted than the log keeps or a whole
    // change was: everything must be read again. Either way the notes count as read after it.
    bool Read(std::vector<int>& Noted);

private:
    uint64_t FSeen = 0;
    uint64_t FAllSeen = 0;
};

} // namespace Structure
