// The generic algorithms of typed views: for-each, set operations over sorted ranges, constant
// lists and copying.

#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/Vector.h"
#include "ClientLayer/containers/Views.h"

#include <memory>

namespace {

// Whole forms take the next handle before the call, so the callback may delete its item.
template <class F> void WholeWalk(TTCustom& View, F&& Visit) {
    // First gives -1 for an empty view, so the callback is not called at all.
    for (int32_t H = View.First(); H != -1;) {
        const int32_t Current = H;
        View.Next(H);
        Visit(Current);
    }
}

// Range forms stop after the call for ALast; the callback must keep its item.
template <class F> void RangeWalk(TTCustom& View, int32_t AFirst, int32_t ALast, F&& Visit) {
    // If ALast does not follow AFirst, the walk runs on to the end of the storage, where the
    // handle becomes -1.
    for (int32_t H = AFirst; H != -1; View.Next(H)) {
        Visit(H);
        // The test comes after the visit, so ALast is included, and AFirst equal to ALast gives
        // one call.
        if (H == ALast)
            break;
    }
}

} // namespace

void TTCustom::ForEach(const TOnForEach& Callback) {
    WholeWalk(*this, [&](int32_t H) { Callback(this, H); });
}
void TTCustom::ForEach(const TOnForEach& Callback, int32_t AFirst, int32_t ALast) {
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Callback(this, H); });
}
void TTCustom::ForEach(const TOnForEachParams& Callback, const TConstArray& Params) {
    WholeWalk(*this, [&](int32_t H) { Callback(this, H, Params); });
}
void TTCustom::ForEach(const TOnForEachParams& Callback, int32_t AFirst, int32_t ALast, const TConstArray& Params) {
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Callback(this, H, Params); });
}
// Each call receives what the previous one returned. With a start of 0 and a callback adding the
// items 2, 3 and 5, the values passed in are 0, 2 and 5, and the result is 10. An empty view
// returns the start value.
int32_t TTCustom::ForEach(const TOnForEachInt& Callback, int32_t Value) {
    WholeWalk(*this, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
int32_t TTCustom::ForEach(const TOnForEachInt& Callback, int32_t AFirst, int32_t ALast, int32_t Value) {
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
int64_t TTCustom::ForEach(const TOnForEachInt64& Callback, int64_t Value) {
    WholeWalk(*this, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
int64_t TTCustom::ForEach(const TOnForEachInt64& Callback, int32_t AFirst, int32_t ALast, int64_t Value) {
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
double TTCustom::ForEach(const TOnForEachDouble& Callback, double Value) {
    WholeWalk(*this, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
double TTCustom::ForEach(const TOnForEachDouble& Callback, int32_t AFirst, int32_t ALast, double Value) {
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Value = Callback(this, H, Value); });
    return Value;
}
// The start value is a const reference, so a local copy carries the running result from call to
// call.
QString TTCustom::ForEach(const TOnForEachString& Callback, const QString& Value) {
    QString Result = Value;
    WholeWalk(*this, [&](int32_t H) { Result = Callback(this, H, Result); });
    return Result;
}
QString TTCustom::ForEach(const TOnForEachString& Callback, int32_t AFirst, int32_t ALast, const QString& Value) {
    QString Result = Value;
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Result = Callback(this, H, Result); });
    return Result;
}
QVariant TTCustom::ForEach(const TOnForEachVariant& Callback, const QVariant& Value) {
    QVariant Result = Value;
    WholeWalk(*this, [&](int32_t H) { Result = Callback(this, H, Result); });
    return Result;
}
QVariant TTCustom::ForEach(const TOnForEachVariant& Callback, int32_t AFirst, int32_t ALast, const QVariant& Value) {
    QVariant Result = Value;
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { Result = Callback(this, H, Result); });
    return Result;
}

// Each element takes part in at most one matched pair, so runs of equal elements behave as
// multisets. Outputs go to Dst when given; the number of outputs is returned either way.
int TTCustom::SetMerge(TSetOperation Operation, TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2,
                       int32_t F2) {
    // Items of both views go through one comparison, so the views must be of the same class. Their
    // storages may differ.
    KELM_CASSERT(D && typeid(*D) == typeid(*this), cAssertionFailure);
    // Half-open ranges: the handle after the last element (-1 at the end of the storage).
    int32_t End1 = F1, End2 = F2;
    // An empty range starts at -1 and has no last element to step past.
    if (S1 != -1)
        Next(End1);
    if (S2 != -1)
        D->Next(End2);
    TCCustom* Own = FContainer;
    TCCustom* Theirs = D->Container();
    const TCompareMethod& Compare = Own->CompareValue();
    int Count = 0;
    // Counting does not depend on Dst, which lets the counting forms pass null and build nothing.
    const auto Output1 = [&](int32_t H) {
        ++Count;
        if (Dst)
            AddValueTo(Dst, H);
    };
    const auto Output2 = [&](int32_t H) {
        ++Count;
        if (Dst)
            D->AddValueTo(Dst, H);
    };
    // The flags say what happens to elements found just here, just in D, or in both. Example: 1,
    // 2, 2, 4 against 2, 3 gives 1, 2, 4 for the difference, 2 for the intersection, 1, 2, 3, 4
    // for the symmetric difference and 1, 2, 2, 3, 4 for the union.
    const bool Keep1 = Operation != soIntersection;
    const bool Keep2 = Operation == soSymmetricDifference || Operation == soUnion;
    const bool KeepPairs = Operation == soUnion || Operation == soIntersection;
    int32_t A = S1, B = S2;
    while (A != End1 && B != End2 && A != -1 && B != -1) {
        const int C = Compare(Own->Get(A), Theirs->Get(B));
        if (C < 0) {
            if (Keep1)
                Output1(A);
            Next(A);
        } else if (C > 0) {
            if (Keep2)
                Output2(B);
            D->Next(B);
        } else {
            // A matched pair gives one output, taken from this view, and both sides move on. A
            // second equal element here then needs a partner of its own.
            if (KeepPairs)
                Output1(A);
            Next(A);
            D->Next(B);
        }
    }
    // At most one range still has elements, and they have no partner left, so the flags for
    // unmatched elements decide.
    for (; Keep1 && A != End1 && A != -1; Next(A))
        Output1(A);
    for (; Keep2 && B != End2 && B != -1; D->Next(B))
        Output2(B);
    return Count;
}

TTCustom* TTCustom::SetInto(TSetOperation Operation, TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {
    KELM_CASSERT(D && typeid(*D) == typeid(*this), cAssertionFailure);
    // The result gets vector storage whatever this view uses, so it keeps the merge order and can
    // hold equal elements, which a tree would refuse.
    TTCustom* Result = CloneShell(&StorageClass<TCVector>);
    try {
        SetMerge(Operation, D, Result, S1, F1, S2, F2);
    } catch (...) {
        // The caller owns the result only once it is returned, so a failed merge has to free it
        // here.
        delete Result;
        throw;
    }
    return Result;
}

// Defines six members per operation: two that add to Dst, two that return a new view and two that
// count. Forms without handles cover both views from First to Last.
#define KELM_SET_OPERATION(Name, Count, Operation)                                                                     \
    void TTCustom::Name(TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {                 \
        SetMerge(Operation, D, Dst, S1, F1, S2, F2);                                                                   \
    }                                                                                                                  \
    void TTCustom::Name(TTCustom* D, TTCustom* Dst) { SetMerge(Operation, D, Dst, First(), Last(), D->First(), D->Last()); } \
    TTCustom* TTCustom::Name(TTCustom* D) { return SetInto(Operation, D, First(), Last(), D->First(), D->Last()); }    \
    TTCustom* TTCustom::Name(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {                           \
        return SetInto(Operation, D, S1, F1, S2, F2);                                                                  \
    }                                                                                                                  \
    int TTCustom::Count(TTCustom* D) { return SetMerge(Operation, D, nullptr, First(), Last(), D->First(), D->Last()); } \
    int TTCustom::Count(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {                                \
        return SetMerge(Operation, D, nullptr, S1, F1, S2, F2);                                                        \
    }

KELM_SET_OPERATION(SetDifference, SetCountDifference, soDifference)
KELM_SET_OPERATION(SetSymmetricDifference, SetCountSymmetricDifference, soSymmetricDifference)
KELM_SET_OPERATION(SetUnion, SetCountUnion, soUnion)
KELM_SET_OPERATION(SetIntersection, SetCountIntersection, soIntersection)

#undef KELM_SET_OPERATION

bool TTCustom::SetSubsetOf(TTCustom* D) {
    // A subset leaves nothing over when D is taken away. Repeats count: 2, 2 is not a subset of 2,
    // since one 2 stays unmatched. An empty view is a subset of any D that passes the class check.
    return SetCountDifference(D) == 0;
}

bool TTCustom::SetSubsetOf(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {
    return SetCountDifference(D, S1, F1, S2, F2) == 0;
}

bool TTCustom::SetIncludes(TTCustom* D) {
    return D->SetSubsetOf(this);
}

bool TTCustom::SetIncludes(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {
    // The ranges change places with the views: S1 and F1 belong to this view, S2 and F2 to D.
    return D->SetSubsetOf(this, S2, F2, S1, F1);
}

bool TTCustom::SetIncludes(const TConstArray& Items) {
    // The tree sorts the constants, as the merge requires, and keeps one of each, so their order
    // and repeats do not matter. ViewClass() is used because the merge insists on equal view
    // classes.
    std::unique_ptr<TTCustom> Wanted(ViewClass()(new TCSet));
    Wanted->AddList(Items);
    return SetIncludes(Wanted.get());
}

bool TTCustom::SetEqual(TTCustom* D) {
    return SetEqual(D, First(), Last(), D->First(), D->Last());
}

bool TTCustom::SetEqual(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) {
    // Two empty ranges are equal, and an empty one differs from one with elements.
    if (S1 == -1 || S2 == -1)
        return S1 == -1 && S2 == -1;
    // Without the length test, 1, 2 would pass as equal to 1, 2, 3, because the loop stops at the
    // end of the shorter range.
    if (GetRangeLength(S1, F1) != D->GetRangeLength(S2, F2))
        return false;
    TCCustom* Own = FContainer;
    TCCustom* Theirs = D->Container();
    // Elements are compared by position, so 1, 2 and 2, 1 differ; sets must be in sorted order for
    // this to mean set equality.
    for (int32_t A = S1, B = S2; A != -1 && B != -1; Next(A), D->Next(B)) {
        if (Own->CompareValue()(Own->Get(A), Theirs->Get(B)) != 0)
            return false;
        if (A == F1 || B == F2)
            break;
    }
    return true;
}

// Checks that the items from AFirst onwards begin with the list. With 1, 2, 3 in the view, the
// list 1, 2 matches, and so does an empty list. A list longer than what remains fails when H
// reaches -1.
bool TTCustom::EqualToF(int32_t AFirst, const TConstArray& Items) {
    int32_t H = AFirst;
    for (const TConst& Item : Items) {
        if (H == -1 || !VariantEquals(GetAsVariant(H), ConstToVariant(Item)))
            return false;
        Next(H);
    }
    return true;
}

// The mirror of EqualToF: the list is read backwards from ALast, so with 1, 2, 3 in the view the
// list 2, 3 matches.
bool TTCustom::EqualToB(int32_t ALast, const TConstArray& Items) {
    int32_t H = ALast;
    for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
        if (H == -1 || !VariantEquals(GetAsVariant(H), ConstToVariant(*It)))
            return false;
        Prev(H);
    }
    return true;
}

bool TTCustom::EqualTo(const TConstArray& Items) {
    // The count rules out a list that merely matches the start or the end.
    return Count() == static_cast<int>(Items.size()) && EqualToF(Items) && EqualToB(Items);
}

bool TTCustom::EqualTo(int32_t AFirst, int32_t ALast, const TConstArray& Items) {
    return EqualToF(AFirst, Items) && EqualToB(ALast, Items);
}

void TTCustom::CopyTo(TTCustom* Dst) {
    CopyTo(Dst, First(), Last());
}

void TTCustom::CopyTo(TTCustom* Dst, int32_t AFirst, int32_t ALast) {
    if (AFirst == -1)
        return;
    // Views of the same class can hand over the range as a whole; otherwise the items go across
    // one at a time through AddTo.
    if (typeid(*Dst) == typeid(*this)) {
        AddRangeTo(Dst, AFirst, ALast);
        return;
    }
    RangeWalk(*this, AFirst, ALast, [&](int32_t H) { AddTo(H, Dst); });
}

void TTCustom::DoRepeat(const TOnDoRepeat& OnDoRepeat, int ACount) {
    // The callback gets 0 to ACount - 1, and a count of zero or less makes no call.
    for (int N = 0; N < ACount; ++N)
        OnDoRepeat(this, N);
}
