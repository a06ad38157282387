#pragma once

// Sorting the model's arrays of accounts, closed deals and orders by a member named by text (the
// names the grids' sort states hold), in two steps so that the slow one can run off the main
// thread: the main thread reads one key per row (TakeSortSnapshot), and the sort orders the
// snapshot (SortSnapshot) without touching a model object. The sort is stable: rows with equal
// keys keep their order. Integers and floating values (dates among them) compare numerically,
// texts in the user's locale without regard to case, Booleans and enumerations False first.

#include "model/Structure.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class TSortKeyKind : std::uint8_t { skNone, skInteger, skFloat, skText, skBoolean };

// The keys of one array, read on the main thread.
struct TSortSnapshot {
    TSortKeyKind Kind = TSortKeyKind::skNone; // skNone: the rows keep their order
    std::vector<int> IDs;       // row IDs in the array's order
    std::vector<int> Integers;  // skInteger; skBoolean as 0 and 1
    std::vector<double> Floats; // skFloat
    std::vector<QString> Texts; // skText
    std::size_t Count() const { return IDs.size(); }
};

// The keys of the elements' member FieldName (with its inner member InnerFieldName). The member
// and its kind are resolved once, on the first element: an empty or unknown name, or a kind
// without a comparison, gives skNone. An element whose value is missing or of another kind
// (an account without a group, say) also gives skNone, logged as "Error in
// TKELMStructureArray<T>.Sort: ...": the rows then keep their order rather than half of it.
// KnownIDs, when given, are the elements' row IDs in the same order, taken as they are.
template <class T>
TSortSnapshot TakeSortSnapshot(const std::vector<T*>& Value, const QString& FieldName,
                               const QString& InnerFieldName, const std::vector<int>* KnownIDs = nullptr);

// The working memory of the number sorts. One who sorts again and again (the sort thread) keeps it,
// so that a sort of a million rows writes into memory it has used before rather than into fresh
// pages. One thread at a time.
struct TSortScratch {
    struct TRow {
        TRow() {} // left unset: every row is written before it is read
        TRow(std::uint64_t K, std::uint32_t P) : Key(K), Place(P) {}
        std::uint64_t Key;
        std::uint32_t Place;
    };
    std::vector<TRow> Rows, Spare;
};

// The rows of the snapshot in sorted order, as indexes into it; ascending when IsInc. The keys are
// fixed for the whole sort, so it always ends; skNone gives the rows in their order. Without
// Scratch the sort takes its own.
std::vector<int> SortSnapshot(const TSortSnapshot& Snapshot, bool IsInc, TSortScratch* Scratch = nullptr);
// The snapshot's row IDs in sorted order: what the sort thread hands the grid fill.
std::vector<int> SortSnapshotIDs(const TSortSnapshot& Snapshot, bool IsInc, TSortScratch* Scratch = nullptr);

// Sorts the array in place on the caller's thread (both steps at once).
template <class T> class TKELMStructureArray {
public:
    static void Sort(std::vector<T*>& Value, const QString& FieldName, const QString& FieldNameField,
                     bool IsInc);
};

// The ID that names a row of each element type.
inline int SortRowID(const Structure::TTrader& Trader) {
    return Trader.ID();
}
inline int SortRowID(const Structure::TDeal& Deal) {
    return Deal.ID;
}
inline int SortRowID(const Structure::TSimpleOrder& Order) {
    return Order.ID();
}
// Where that ID lies, fetched ahead by the snapshot.
inline const int* SortRowIDPlace(const Structure::TTrader& Trader) {
    return Trader.IDPlace();
}
inline const int* SortRowIDPlace(const Structure::TDeal& Deal) {
    return &Deal.ID;
}
inline const int* SortRowIDPlace(const Structure::TSimpleOrder& Order) {
    return Order.IDPlace();
}
