#pragma once

// The owning keyed list the model's lists derive from, and the two operations on the model's arrays
// of objects.

#include <QHash>
#include <QString>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace Structure {

// How a keyed list holds its keys. Each kind gives the stored key of a text, the text of a stored
// key, and the value a lookup compares (none: the text matches no key).

// Text keys, compared without regard to case (the upper-cased texts are compared).
struct TTextKeys {
    using TStored = QString;
    using TFind = QString;
    static TStored StoredOf(const QString& Text) { return Text; }
    static QString TextOf(const TStored& Key) { return Key; }
    static std::optional<TFind> FindOf(const QString& Text) { return Text.toUpper(); }
    static std::optional<TFind> FindOfStored(const TStored& Key) { return Key.toUpper(); }
};

// IDs, whose text is the decimal the number gives (QString::number): the list keeps the number, not
// its text. Any other text ("007", "+7", " 7", "-0") names no ID; a text key of that kind would
// never have been equal to an ID's text either, so it matches nothing, and an element added under one
// is held under no key.
struct TIDKeys {
    using TStored = std::optional<int>;
    using TFind = int;
    static std::optional<int> FindOf(const QString& Text) {
        const qsizetype N = Text.size();
        const bool Negative = N > 0 && Text[0] == QLatin1Char('-');
        const qsizetype First = Negative ? 1 : 0;
        const qsizetype Digits = N - First;
        if (Digits < 1 || Digits > 10) {
            return std::nullopt;
        }
        if (Text[First] == QLatin1Char('0') && (Digits > 1 || Negative)) {
            return std::nullopt;
        }
        long long Value = 0;
        for (qsizetype I = First; I < N; ++I) {
            const char16_t C = Text[I].unicode();
            if (C < u'0' || C > u'9') {
                return std::nullopt;
            }
            Value = Value * 10 + (C - u'0');
        }
        if (Negative) {
            Value = -Value;
        }
        if (Value < INT_MIN || Value > INT_MAX) {
            return std::nullopt;
        }
        return int(Value);
    }
    static TStored StoredOf(const QString& Text) { return FindOf(Text); }
    static QString TextOf(const TStored& Key) { return Key ? QString::number(*Key) : QString(); }
    static std::optional<TFind> FindOfStored(const TStored& Key) { return Key; }
};

// Owns its objects under a key, in insertion order; text keys compare without regard to case. A
// lookup walks the list while it is short and uses a hash index once it grows past cHashAbove
// elements (most lists are an account's few positions or orders, and an index for each costs more
// than the elements); the index goes again when the list shrinks to cDropHashAt or fewer. Adding under a key
// that is already present updates the stored object in place (so pointers to it stay valid and no total
// counts it twice); lists whose elements cannot be assigned keep both pairs, and a lookup returns the older
// one.
template <class T, class TKeys = TTextKeys> class TKELMObjectList {
public:
    using TStoredKey = typename TKeys::TStored;
    using TFindKey = typename TKeys::TFind;

    TKELMObjectList() = default;
    TKELMObjectList(const TKELMObjectList&) = delete;
    TKELMObjectList& operator=(const TKELMObjectList&) = delete;
    virtual ~TKELMObjectList() = default;

    int Count() const { return int(FItems.size()); }
    bool IsAssigned() const { return true; }

    // Takes ownership of Element; returns the object now stored under ID.
    T* AddToObjectList(const QString& ID, T* Element) { return AddOwned(ID, std::unique_ptr<T>(Element)); }
    T* AddOwned(const QString& ID, std::unique_ptr<T> Element) {
        return AddStored(TKeys::StoredOf(ID), std::move(Element));
    }

    virtual void DeleteFromObjectList(int Index);
    void DeleteFromObjectListByID(const QString& ID) {
        if (const auto Key = TKeys::FindOf(ID)) {
            DeleteByKey(*Key);
        }
    }
    virtual void Clear();

    static constexpr size_t cHashAbove = 8;
    static constexpr size_t cDropHashAt = 4;

    T* ObjectByKey(const QString& ID) const {
        const auto Key = TKeys::FindOf(ID);
        return Key ? FindKey(*Key) : nullptr;
    }
    int IndexOfKey(const QString& ID) const {
        const auto Key = TKeys::FindOf(ID);
        return Key ? IndexOfFind(*Key) : -1;
    }
    // The element at Index; none outside 0..Count-1.
    T* At(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Obj.get() : nullptr;
    }
    QString KeyAt(int Index) const {
        return Index >= 0 && Index < Count() ? TKeys::TextOf(FItems[size_t(Index)].Key) : QString();
    }

    // Room for Count elements in all, so that a list whose size is known grows once.
    void Reserve(int Count) { FItems.reserve(size_t(std::max(Count, 0))); }

    // Iteration over the stored objects in list order.
    template <class F> void ForEach(F&& Fn) const {
        for (const auto& E : FItems) {
            Fn(E.Obj.get());
        }
    }

    // Hints for a pass over many lists, which waits on memory more than it computes: fetch the
    // entries ahead, then (once they are in) the objects' first cache lines. They change nothing.
    void PrefetchEntries() const {
        if (!FItems.empty()) {
            __builtin_prefetch(FItems.data());
        }
    }
    void PrefetchObjects() const {
        constexpr size_t Lines = std::min<size_t>(4, (sizeof(T) + 63) / 64);
        for (const auto& E : FItems) {
            const char* Obj = reinterpret_cast<const char*>(E.Obj.get());
            for (size_t L = 0; L < Lines; ++L) {
                __builtin_prefetch(Obj + L * 64);
            }
        }
    }

protected:
    struct TEntry {
        TStoredKey Key;
        std::unique_ptr<T> Obj;
    };
    T* AddStored(TStoredKey Key, std::unique_ptr<T> Element);
    void RemoveAt(size_t Index);
    // Stores the element at Index under Key from now on.
    void Rekey(size_t Index, const TStoredKey& Key);
    // Points the index entry of a lookup key at the first element stored under it, if any.
    void RefreshIndex(const TFindKey& Key);
    // The first element stored under a lookup key.
    T* FindKey(const TFindKey& Key) const;
    // The place of the first element stored under a lookup key; -1 when none.
    int IndexOfFind(const TFindKey& Key) const;
    int LinearIndexOf(const TFindKey& Key) const;
    void DeleteByKey(const TFindKey& Key) {
        const int Index = IndexOfFind(Key);
        if (Index >= 0) {
            RemoveAt(size_t(Index));
        }
    }
    // Called for an element that joins the list, and for one about to leave it (not from the base
    // destructor: a derived list that needs the call clears itself in its own destructor). An element
    // updated in place leaves and joins again.
    virtual void ItemAdded(T*) {}
    virtual void ItemRemoving(T*) {}
    // Reorders the elements (keys follow their objects).
    template <class Less> void StableSortBy(Less&& L);

    std::vector<TEntry> FItems;
    QHash<TFindKey, T*> FIndex; // lookup key -> first element stored under it, while FHashed
    bool FHashed = false;

private:
    void BuildIndex();
    void DropIndex();
};

// ---------------------------------------------------------------------------------------------
// Arrays of model objects

struct TArrayActions {
    // Frees every object (first to last) and empties the array.
    template <class T> static void Init(std::vector<T*>& Items);
    template <class T> static void Init(std::vector<T>& Items) { Items.clear(); }
    // Removes the element at Index (freeing it when FreeItem); the rest keep their order.
    template <class T> static void Delete(int Index, std::vector<T*>& Items, bool FreeItem);
    template <class T> static void Delete(int Index, std::vector<T>& Items);
};

// ---------------------------------------------------------------------------------------------
// Template bodies

template <class T, class K> T* TKELMObjectList<T, K>::AddStored(TStoredKey Key, std::unique_ptr<T> Element) {
    if (!Element) {
        return nullptr;
    }
    const std::optional<TFindKey> Find = K::FindOfStored(Key);
    if constexpr (std::is_move_assignable_v<T>) {
        if (T* Existing = Find ? FindKey(*Find) : nullptr) {
            // It leaves and joins again, so that what follows the element sees its new values.
            ItemRemoving(Existing);
            *Existing = std::move(*Element);
            ItemAdded(Existing);
            return Existing;
        }
    }
    T* Raw = Element.get();
    FItems.push_back(TEntry{std::move(Key), std::move(Element)});
    if (FHashed) {
        if (Find && !FIndex.contains(*Find)) {
            FIndex.insert(*Find, Raw);
        }
    } else if (FItems.size() > cHashAbove) {
        BuildIndex();
    }
    ItemAdded(Raw);
    return Raw;
}

template <class T, class K> T* TKELMObjectList<T, K>::FindKey(const TFindKey& Key) const {
    if (FHashed) {
        return FIndex.value(Key, nullptr);
    }
    const int I = LinearIndexOf(Key);
    return I < 0 ? nullptr : FItems[size_t(I)].Obj.get();
}

template <class T, class K> int TKELMObjectList<T, K>::LinearIndexOf(const TFindKey& Key) const {
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (K::FindOfStored(FItems[I].Key) == Key) {
            return int(I);
        }
    }
    return -1;
}

template <class T, class K> void TKELMObjectList<T, K>::BuildIndex() {
    FIndex.reserve(qsizetype(FItems.size()));
    for (const TEntry& E : FItems) {
        const std::optional<TFindKey> Find = K::FindOfStored(E.Key);
        if (Find && !FIndex.contains(*Find)) {
            FIndex.insert(*Find, E.Obj.get());
        }
    }
    FHashed = true;
}

template <class T, class K> void TKELMObjectList<T, K>::DropIndex() {
    FIndex.clear();
    FHashed = false;
}

template <class T, class K> int TKELMObjectList<T, K>::IndexOfFind(const TFindKey& Key) const {
    if (!FHashed) {
        return LinearIndexOf(Key);
    }
    T* Found = FIndex.value(Key, nullptr);
    if (!Found) {
        return -1;
    }
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].Obj.get() == Found) {
            return int(I);
        }
    }
    return -1;
}

template <class T, class K> void TKELMObjectList<T, K>::RemoveAt(size_t Index) {
    ItemRemoving(FItems[Index].Obj.get());
    std::unique_ptr<T> Gone = std::move(FItems[Index].Obj);
    const std::optional<TFindKey> Find = K::FindOfStored(FItems[Index].Key);
    FItems.erase(FItems.begin() + std::ptrdiff_t(Index));
    if (FHashed) {
        if (FItems.size() <= cDropHashAt) {
            DropIndex();
        } else if (Find && FIndex.value(*Find, nullptr) == Gone.get()) {
            RefreshIndex(*Find);
        }
    }
    Gone.reset();
}

template <class T, class K> void TKELMObjectList<T, K>::Rekey(size_t Index, const TStoredKey& Key) {
    const std::optional<TFindKey> Old = K::FindOfStored(FItems[Index].Key);
    FItems[Index].Key = Key;
    if (!FHashed) {
        return;
    }
    if (Old) {
        RefreshIndex(*Old);
    }
    if (const std::optional<TFindKey> New = K::FindOfStored(Key)) {
        RefreshIndex(*New);
    }
}

template <class T, class K> void TKELMObjectList<T, K>::RefreshIndex(const TFindKey& Key) {
    FIndex.remove(Key);
    for (const TEntry& E : FItems) {
        if (K::FindOfStored(E.Key) == Key) {
            FIndex.insert(Key, E.Obj.get());
            break;
        }
    }
}

template <class T, class K> void TKELMObjectList<T, K>::DeleteFromObjectList(int Index) {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    RemoveAt(size_t(Index));
}

template <class T, class K> void TKELMObjectList<T, K>::Clear() {
    for (const TEntry& E : FItems) {
        ItemRemoving(E.Obj.get());
    }
    DropIndex();
    std::vector<TEntry> Gone;
    Gone.swap(FItems);
    Gone.clear();
}

template <class T, class K> template <class Less> void TKELMObjectList<T, K>::StableSortBy(Less&& L) {
    // One element per key, so the element a key finds does not depend on the order.
    static_assert(std::is_move_assignable_v<T>);
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const TEntry& A, const TEntry& B) { return L(*A.Obj, *B.Obj); });
}

template <class T> void TArrayActions::Init(std::vector<T*>& Items) {
    for (T*& Item : Items) {
        T* Gone = Item;
        Item = nullptr;
        delete Gone;
    }
    Items.clear();
}

template <class T> void TArrayActions::Delete(int Index, std::vector<T*>& Items, bool FreeItem) {
    if (Index < 0 || Index >= int(Items.size())) {
        return;
    }
    if (FreeItem) {
        T* Gone = Items[size_t(Index)];
        Items[size_t(Index)] = nullptr;
        delete Gone;
    }
    Items.erase(Items.begin() + Index);
}

template <class T> void TArrayActions::Delete(int Index, std::vector<T>& Items) {
    if (Index < 0 || Index >= int(Items.size())) {
        return;
    }
    Items.erase(Items.begin() + Index);
}

} // namespace Structure
