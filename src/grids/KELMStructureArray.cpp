#include "grids/KELMStructureArray.h"

#include "ClientLayer/LogUnit.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QMetaType>

#include <algorithm>
#include <cmath>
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
        return skInteger;
    case QMetaType::Double:
        return skFloat;
    case QMetaType::QString:
        return skText;
    case QMetaType::Bool:
        return skBoolean;
    default:
        return skNone;
    }
}

// NaN sorts before every number: a plain "<" is no ordering with NaN in it.
bool FloatLess(double A, double B) {
    return std::isnan(A) ? !std::isnan(B) : A < B;
}

template <class K, class Less>
std::vector<int> SortPairs(const std::vector<K>& Keys, bool IsInc, Less KeyLess) {
    std::vector<std::pair<K, int>> Rows;
    Rows.reserve(Keys.size());
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Rows.emplace_back(Keys[I], int(I));
    }
    if (IsInc) {
        std::stable_sort(Rows.begin(), Rows.end(),
                         [&](const auto& L, const auto& R) { return KeyLess(L.first, R.first); });
    } else {
        std::stable_sort(Rows.begin(), Rows.end(),
                         [&](const auto& L, const auto& R) { return KeyLess(R.first, L.first); });
    }
    std::vector<int> Order;
    Order.reserve(Rows.size());
    for (const auto& Row : Rows) {
        Order.push_back(Row.second);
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
    if (IsInc) {
        std::stable_sort(Order.begin(), Order.end(),
                         [&](int L, int R) { return Keys[L].compare(Keys[R]) < 0; });
    } else {
        std::stable_sort(Order.begin(), Order.end(),
                         [&](int L, int R) { return Keys[R].compare(Keys[L]) < 0; });
    }
    return Order;
}

} // namespace

template <class T>
TSortSnapshot TakeSortSnapshot(const std::vector<T*>& Value, const QString& FieldName,
                               const QString& InnerFieldName) {
    TSortSnapshot Snapshot;
    Snapshot.IDs.reserve(Value.size());
    for (const T* Element : Value) {
        Snapshot.IDs.push_back(Element ? SortRowID(*Element) : 0);
    }
    if (Value.empty() || FieldName.isEmpty() || !Value.front()) {
        return Snapshot;
    }
    const TFieldReader<T> Read = T::FieldReader(FieldName, InnerFieldName);
    if (!Read) {
        return Snapshot;
    }
    const TSortKeyKind Kind = KindOf(Read(*Value.front()));
    if (Kind == skNone) {
        return Snapshot;
    }
    for (std::size_t I = 0; I < Value.size(); ++I) {
        const QVariant Key = Value[I] ? Read(*Value[I]) : QVariant();
        if (KindOf(Key) != Kind) {
            LogMessage(QStringLiteral("Error in TKELMStructureArray<%1>.Sort: no %2 value of the row %3")
                           .arg(QLatin1String(ElementName<T>()), FieldName)
                           .arg(Snapshot.IDs[I]),
                       QStringLiteral("Info"), 0, -1);
            return TSortSnapshot{skNone, std::move(Snapshot.IDs), {}, {}, {}};
        }
        switch (Kind) {
        case skInteger:
            Snapshot.Integers.push_back(Key.toInt());
            break;
        case skBoolean:
            Snapshot.Integers.push_back(Key.toBool() ? 1 : 0);
            break;
        case skFloat:
            Snapshot.Floats.push_back(Key.toDouble());
            break;
        case skText:
            Snapshot.Texts.push_back(Key.toString());
            break;
        case skNone:
            break;
        }
    }
    Snapshot.Kind = Kind;
    return Snapshot;
}

std::vector<int> SortSnapshot(const TSortSnapshot& Snapshot, bool IsInc) {
    const std::size_t N = Snapshot.Count();
    switch (Snapshot.Kind) {
    case skInteger:
    case skBoolean:
        if (Snapshot.Integers.size() == N) {
            return SortPairs(Snapshot.Integers, IsInc, [](int L, int R) { return L < R; });
        }
        break;
    case skFloat:
        if (Snapshot.Floats.size() == N) {
            return SortPairs(Snapshot.Floats, IsInc, FloatLess);
        }
        break;
    case skText:
        if (Snapshot.Texts.size() == N) {
            return SortTexts(Snapshot.Texts, IsInc);
        }
        break;
    case skNone:
        break;
    }
    std::vector<int> Order(N);
    std::iota(Order.begin(), Order.end(), 0);
    return Order;
}

template <class T>
void TKELMStructureArray<T>::Sort(std::vector<T*>& Value, const QString& FieldName,
                                  const QString& FieldNameField, bool IsInc) {
    const TSortSnapshot Snapshot = TakeSortSnapshot(Value, FieldName, FieldNameField);
    if (Snapshot.Kind == skNone) {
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

template TSortSnapshot TakeSortSnapshot(const std::vector<TTrader*>&, const QString&, const QString&);
template TSortSnapshot TakeSortSnapshot(const std::vector<TDeal*>&, const QString&, const QString&);
template TSortSnapshot TakeSortSnapshot(const std::vector<TSimpleOrder*>&, const QString&, const QString&);
template class TKELMStructureArray<TTrader>;
template class TKELMStructureArray<TDeal>;
template class TKELMStructureArray<TSimpleOrder>;
