#include "grids/KELMStructureArray.h"

#include "ClientLayer/LogUnit.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QMetaType>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

using namespace Structure;

namespace {

template <class T> const char* ElementName();
template <> const char* ElementName<TTrader>() {
    return "TTrader";
}
template <> const char* ElementName<TDeal>() {
    return "TDeal";
}
template <> const char* ElementName<TSimpleOrder>() {
    return "TSimpleOrder";
}

TSortKeyKind KindOf(const QVariant& Value) {
    switch (Value.typeId()) {
    case QMetaType::Int:
        return TSortKeyKind::skInteger;
    case QMetaType::Double:
        return TSortKeyKind::skFloat;
    case QMetaType::QString:
        return TSortKeyKind::skText;
    case QMetaType::Bool:
        return TSortKeyKind::skBoolean;
    default:
        return TSortKeyKind::skNone;
    }
}

// Numbers become unsigned keys in the same order, so that the sort compares plain integers. NaN
// gets the lowest key (a plain "<" is no ordering with NaN in it); -0 and +0 are one key.
std::uint64_t FloatKey(double Value) {
    if (std::isnan(Value)) {
        return 0;
    }
    if (Value == 0) {
        Value = 0.0;
    }
    const auto Bits = std::bit_cast<std::uint64_t>(Value);
    constexpr std::uint64_t Sign = std::uint64_t(1) << 63;
    return (Bits & Sign) ? ~Bits : (Bits | Sign);
}

std::uint64_t IntegerKey(int Value) {
    return std::uint64_t(std::uint32_t(Value) ^ 0x80000000u);
}

// A stable radix sort of the rows by their unsigned keys, least significant digit first: each pass
// keeps the order of the rows that share its digit, so equal keys keep their place in the array
// without comparing places. A pass whose digit is the same in every row moves nothing and is
// skipped (the high bits of dates and money mostly are). Digits of 11 bits take six passes at
// most, five for dates, whose sign and exponent are the same; their counts still fit the cache.
constexpr int cDigitBits = 11;
constexpr int cDigits = (64 + cDigitBits - 1) / cDigitBits;
constexpr std::size_t cBuckets = std::size_t(1) << cDigitBits;

template <class K, class ToKey>
std::vector<int> SortByKeys(const std::vector<K>& Values, bool IsInc, ToKey Key, TSortScratch& Scratch) {
    const std::size_t N = Values.size();
    std::vector<TSortScratch::TRow>& Rows = Scratch.Rows;
    std::vector<TSortScratch::TRow>& Spare = Scratch.Spare;
    Rows.resize(N);
    std::vector<std::array<std::uint32_t, cBuckets>> Counts(cDigits);
    for (auto& Digit : Counts) {
        Digit.fill(0);
    }
    // Descending is ascending on the inverted keys: equal keys still keep their order.
    const std::uint64_t Flip = IsInc ? 0 : ~std::uint64_t(0);
    for (std::size_t I = 0; I < N; ++I) {
        const std::uint64_t Sorted = Key(Values[I]) ^ Flip;
        Rows[I] = TSortScratch::TRow(Sorted, std::uint32_t(I));
        for (int D = 0; D < cDigits; ++D) {
            ++Counts[std::size_t(D)][(Sorted >> (D * cDigitBits)) & (cBuckets - 1)];
        }
    }
    for (int D = 0; D < cDigits; ++D) {
        auto& Count = Counts[std::size_t(D)];
        const int Shift = D * cDigitBits;
        if (N == 0 || Count[(Rows.front().Key >> Shift) & (cBuckets - 1)] == N) {
            continue;
        }
        std::uint32_t Start = 0;
        for (std::uint32_t& C : Count) {
            Start += std::exchange(C, Start);
        }
        Spare.resize(N);
        for (std::size_t I = 0; I < N; ++I) {
            const TSortScratch::TRow& Row = Rows[I];
            Spare[Count[(Row.Key >> Shift) & (cBuckets - 1)]++] = Row;
        }
        Rows.swap(Spare);
    }
    std::vector<int> Order(N);
    for (std::size_t I = 0; I < N; ++I) {
        Order[I] = int(Rows[I].Place);
    }
    return Order;
}

std::vector<int> SortTexts(const std::vector<QString>& Texts, bool IsInc) {
    // One collation key per text: comparing keys is far cheaper than collating two texts.
    QCollator Collator{QLocale()};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> Keys;
    Keys.reserve(Texts.size());
    for (const QString& Text : Texts) {
        Keys.push_back(Collator.sortKey(Text));
    }
    std::vector<int> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), 0);
    const int Sign = IsInc ? 1 : -1;
    std::sort(Order.begin(), Order.end(), [&](int L, int R) {
        const int C = Sign * Keys[std::size_t(L)].compare(Keys[std::size_t(R)]);
        return C < 0 || (C == 0 && L < R);
    });
    return Order;
}

} // namespace

template <class T>
TSortSnapshot TakeSortSnapshot(const std::vector<T*>& Value, const QString& FieldName,
                               const QString& InnerFieldName, const std::vector<int>* KnownIDs) {
    // Each element is read once, its ID together with its key: the elements lie scattered in
    // memory, so reading them is most of the work.
    TSortSnapshot Snapshot;
    const std::size_t N = Value.size();
    const bool ReadIDs = !KnownIDs || KnownIDs->size() != N;
    if (ReadIDs) {
        Snapshot.IDs.reserve(N);
    } else {
        Snapshot.IDs = *KnownIDs;
    }
    const auto IDsFrom = [&](std::size_t From) {
        for (std::size_t I = From; ReadIDs && I < N; ++I) {
            Snapshot.IDs.push_back(Value[I] ? SortRowID(*Value[I]) : 0);
        }
    };
    if (N == 0 || FieldName.isEmpty() || !Value.front()) {
        IDsFrom(0);
        return Snapshot;
    }
    // The row I has no value of the first row's kind: the rows keep their order.
    const auto Missing = [&](std::size_t I) {
        IDsFrom(I);
        LogMessage(QStringLiteral("Error in TKELMStructureArray<%1>.Sort: no %2 value of the row %3")
                       .arg(QLatin1String(ElementName<T>()), FieldName)
                       .arg(Snapshot.IDs[I]),
                   QStringLiteral("Info"), 0, -1);
        return TSortSnapshot{TSortKeyKind::skNone, std::move(Snapshot.IDs), {}, {}, {}};
    };

    // Elements are fetched this far ahead of the one read.
    constexpr std::size_t Ahead = 16;
    if (double T::*const Member = FloatMember<T>(FieldName, InnerFieldName)) {
        // A plain floating field: read in place.
        Snapshot.Floats.resize(N);
        for (std::size_t I = 0; I < N; ++I) {
            if (const T* Next = I + Ahead < N ? Value[I + Ahead] : nullptr) {
                __builtin_prefetch(&(Next->*Member));
                if (ReadIDs) {
                    __builtin_prefetch(SortRowIDPlace(*Next));
                }
            }
            const T* Element = Value[I];
            if (!Element) {
                return Missing(I);
            }
            if (ReadIDs) {
                Snapshot.IDs.push_back(SortRowID(*Element));
            }
            Snapshot.Floats[I] = Element->*Member;
        }
        Snapshot.Kind = TSortKeyKind::skFloat;
        return Snapshot;
    }

    const TFieldReader<T> Read = T::FieldReader(FieldName, InnerFieldName);
    if (!Read) {
        IDsFrom(0);
        return Snapshot;
    }
    const QVariant First = Read(*Value.front());
    const TSortKeyKind Kind = KindOf(First);
    if (Kind == TSortKeyKind::skNone) {
        IDsFrom(0);
        return Snapshot;
    }
    const int TypeID = First.typeId();
    Snapshot.Integers.reserve(Kind == TSortKeyKind::skInteger || Kind == TSortKeyKind::skBoolean ? N : 0);
    Snapshot.Floats.reserve(Kind == TSortKeyKind::skFloat ? N : 0);
    Snapshot.Texts.reserve(Kind == TSortKeyKind::skText ? N : 0);
    for (std::size_t I = 0; I < N; ++I) {
        if (const T* Next = ReadIDs && I + Ahead < N ? Value[I + Ahead] : nullptr) {
            __builtin_prefetch(SortRowIDPlace(*Next));
        }
        const QVariant Key = Value[I] ? Read(*Value[I]) : QVariant();
        if (Key.typeId() != TypeID) {
            return Missing(I);
        }
        if (ReadIDs) {
            Snapshot.IDs.push_back(SortRowID(*Value[I]));
        }
        // The type is checked: read the value in place.
        const void* Data = Key.constData();
        switch (Kind) {
        case TSortKeyKind::skInteger:
            Snapshot.Integers.push_back(*static_cast<const int*>(Data));
            break;
        case TSortKeyKind::skBoolean:
            Snapshot.Integers.push_back(*static_cast<const bool*>(Data) ? 1 : 0);
            break;
        case TSortKeyKind::skFloat:
            Snapshot.Floats.push_back(*static_cast<const double*>(Data));
            break;
        case TSortKeyKind::skText:
            Snapshot.Texts.push_back(*static_cast<const QString*>(Data));
            break;
        case TSortKeyKind::skNone:
            break;
        }
    }
    Snapshot.Kind = Kind;
    return Snapshot;
}

std::vector<int> SortSnapshot(const TSortSnapshot& Snapshot, bool IsInc, TSortScratch* Scratch) {
    const std::size_t N = Snapshot.Count();
    TSortScratch Own;
    TSortScratch& Work = Scratch ? *Scratch : Own;
    switch (Snapshot.Kind) {
    case TSortKeyKind::skInteger:
    case TSortKeyKind::skBoolean:
        if (Snapshot.Integers.size() == N) {
            return SortByKeys(Snapshot.Integers, IsInc, IntegerKey, Work);
        }
        break;
    case TSortKeyKind::skFloat:
        if (Snapshot.Floats.size() == N) {
            return SortByKeys(Snapshot.Floats, IsInc, FloatKey, Work);
        }
        break;
    case TSortKeyKind::skText:
        if (Snapshot.Texts.size() == N) {
            return SortTexts(Snapshot.Texts, IsInc);
        }
        break;
    case TSortKeyKind::skNone:
        break;
    }
    std::vector<int> Order(N);
    std::iota(Order.begin(), Order.end(), 0);
    return Order;
}

std::vector<int> SortSnapshotIDs(const TSortSnapshot& Snapshot, bool IsInc, TSortScratch* Scratch) {
    std::vector<int> IDs = SortSnapshot(Snapshot, IsInc, Scratch);
    // The order's indexes are replaced by the IDs they point at, in place.
    for (int& Index : IDs) {
        Index = Snapshot.IDs[std::size_t(Index)];
    }
    return IDs;
}

template <class T>
void TKELMStructureArray<T>::Sort(std::vector<T*>& Value, const QString& FieldName,
                                  const QString& FieldNameField, bool IsInc) {
    const TSortSnapshot Snapshot = TakeSortSnapshot(Value, FieldName, FieldNameField);
    if (Snapshot.Kind == TSortKeyKind::skNone) {
        return;
    }
    const std::vector<int> Order = SortSnapshot(Snapshot, IsInc);
    std::vector<T*> Sorted;
    Sorted.reserve(Value.size());
    for (int Index : Order) {
        Sorted.push_back(Value[std::size_t(Index)]);
    }
    Value = std::move(Sorted);
}

template TSortSnapshot TakeSortSnapshot(const std::vector<TTrader*>&, const QString&, const QString&,
                                        const std::vector<int>*);
template TSortSnapshot TakeSortSnapshot(const std::vector<TDeal*>&, const QString&, const QString&,
                                        const std::vector<int>*);
template TSortSnapshot TakeSortSnapshot(const std::vector<TSimpleOrder*>&, const QString&, const QString&,
                                        const std::vector<int>*);
template class TKELMStructureArray<TTrader>;
template class TKELMStructureArray<TDeal>;
template class TKELMStructureArray<TSimpleOrder>;
