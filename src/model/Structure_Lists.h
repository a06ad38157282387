#pragma once

// The owning keyed list the model's lists derive from, and the two operations on the model's arrays
// of objects.

#include <QHash>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace Structure {

// Owns its objects under a text key, in insertion order; keys compare without regard to case. A
// lookup walks the list while it is short and uses a hash index once it grows past cHashAbove
// elements (most lists are an account's few positions or orders, and an index for each costs more
// than the elements); the index goes again when the list shrinks to cDropHashAt or fewer. Adding under a key that is already present updates the stored object in place
// (so pointers to it stay valid and no total counts it twice); lists whose elements cannot be
// assigned keep both pairs, and a lookup returns the older one.
template <class T> class TKELMObjectList {
public:
    TKELMObjectList() = default;
    TKELMObjectList(const TKELMObjectList&) = delete;
    TKELMObjectList& operator=(const TKELMObjectList&) = delete;
    virtual ~TKELMObjectList() = default;

    int Count() const { return int(FItems.size()); }
    bool IsAssigned() const { return true; }

    // Takes ownership of Element; returns the object now stored under ID.
    T* AddToObjectList(const QString& ID, T* Element) { return AddOwned(ID, std::unique_ptr<T>(Element)); }
    T* AddOwned(const QString& ID, std::unique_ptr<T> Element);

    virtual void DeleteFromObjectList(int Index);
    void DeleteFromObjectListByID(const QString& ID);
    virtual void Clear();

    static constexpr size_t cHashAbove = 8;
    static constexpr size_t cDropHashAt = 4;

    T* ObjectByKey(const QString& ID) const { return FindUpper(ID.toUpper()); }
    int IndexOfKey(const QString& ID) const;
    // The element at Index; none outside 0..Count-1.
    T* At(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Obj.get() : nullptr;
    }
    QString KeyAt(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Key : QString();
    }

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
        QString Key;
        std::unique_ptr<T> Obj;
    };
    void RemoveAt(size_t Index);
    // Stores the element at Index under Key from now on.
    void Rekey(size_t Index, const QString& Key);
    // Points the index entry of an upper-cased key at the first element stored under it, if any.
    void RefreshIndex(const QString& Upper);
    // The first element stored under an upper-cased key.
    T* FindUpper(const QString& Upper) const;
    // The place of the first element stored under an upper-cased key; -1 when none.
    int LinearIndexOf(const QString& Upper) const;
    // Called for an element that joins the list, and for one about to leave it (not from the base
    // destructor: a derived list that needs the call clears itself in its own destructor). An element
    // updated in place leaves and joins again.
    virtual void ItemAdded(T*) {}
    virtual void ItemRemoving(T*) {}
    // Reorders the elements (keys follow their objects).
    template <class Less> void StableSortBy(Less&& L);

    std::vector<TEntry> FItems;
    QHash<QString, T*> FIndex; // upper-cased key -> first element stored under it, while FHashed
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

template <class T> T* TKELMObjectList<T>::AddOwned(const QString& ID, std::unique_ptr<T> Element) {
    if (!Element) {
        return nullptr;
    }
    const QString Upper = ID.toUpper();
    if constexpr (std::is_move_assignable_v<T>) {
        if (T* Existing = FindUpper(Upper)) {
            // It leaves and joins again, so that what follows the element sees its new values.
            ItemRemoving(Existing);
            *Existing = std::move(*Element);
            ItemAdded(Existing);
            return Existing;
        }
    }
    T* Raw = Element.get();
    FItems.push_back(TEntry{ID, std::move(Element)});
    if (FHashed) {
        if (!FIndex.contains(Upper)) {
            FIndex.insert(Upper, Raw);
        }
    } else if (FItems.size() > cHashAbove) {
        BuildIndex();
    }
    ItemAdded(Raw);
    return Raw;
}

template <class T> T* TKELMObjectList<T>::FindUpper(const QString& Upper) const {
    if (FHashed) {
        return FIndex.value(Upper, nullptr);
    }
    const int I = LinearIndexOf(Upper);
    return I < 0 ? nullptr : FItems[size_t(I)].Obj.get();
}

template <class T> int TKELMObjectList<T>::LinearIndexOf(const QString& Upper) const {
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].Key.toUpper() == Upper) {
            return int(I);
        }
    }
    return -1;
}

template <class T> void TKELMObjectList<T>::BuildIndex() {
    FIndex.reserve(qsizetype(FItems.size()));
    for (const TEntry& E : FItems) {
        const QString Upper = E.Key.toUpper();
        if (!FIndex.contains(Upper)) {
            FIndex.insert(Upper, E.Obj.get());
        }
    }
    FHashed = true;
}

template <class T> void TKELMObjectList<T>::DropIndex() {
    FIndex.clear();
    FHashed = false;
}

template <class T> int TKELMObjectList<T>::IndexOfKey(const QString& ID) const {
    if (!FHashed) {
        return LinearIndexOf(ID.toUpper());
    }
    T* Found = ObjectByKey(ID);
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

template <class T> void TKELMObjectList<T>::RemoveAt(size_t Index) {
    ItemRemoving(FItems[Index].Obj.get());
    std::unique_ptr<T> Gone = std::move(FItems[Index].Obj);
    const QString Upper = FItems[Index].Key.toUpper();
    FItems.erase(FItems.begin() + std::ptrdiff_t(Index));
    if (FHashed) {
        if (FItems.size() <= cDropHashAt) {
            DropIndex();
        } else if (FIndex.value(Upper, nullptr) == Gone.get()) {
            RefreshIndex(Upper);
        }
    }
    Gone.reset();
}

template <class T> void TKELMObjectList<T>::Rekey(size_t Index, const QString& Key) {
    const QString Old = FItems[Index].Key.toUpper();
    FItems[Index].Key = Key;
    if (!FHashed) {
        return;
    }
    RefreshIndex(Old);
    RefreshIndex(Key.toUpper());
}

template <class T> void TKELMObjectList<T>::RefreshIndex(const QString& Upper) {
    FIndex.remove(Upper);
    for (const TEntry& E : FItems) {
        if (E.Key.toUpper() == Upper) {
            FIndex.insert(Upper, E.Obj.get());
            break;
        }
    }
}

template <class T> void TKELMObjectList<T>::DeleteFromObjectList(int Index) {
    if (Index < 0 || Index >= Count()) {
        return;
    }
    RemoveAt(size_t(Index));
}

template <class T> void TKELMObjectList<T>::DeleteFromObjectListByID(const QString& ID) {
    const int Index = IndexOfKey(ID);
    if (Index >= 0) {
        RemoveAt(size_t(Index));
    }
}

template <class T> void TKELMObjectList<T>::Clear() {
    for (const TEntry& E : FItems) {
        ItemRemoving(E.Obj.get());
    }
    DropIndex();
    std::vector<TEntry> Gone;
    Gone.swap(FItems);
    Gone.clear();
}

template <class T> template <class Less> void TKELMObjectList<T>::StableSortBy(Less&& L) {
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
