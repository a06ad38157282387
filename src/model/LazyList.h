#pragma once

// A list of an account that is made only when something is put in it: most of a large broker's
// accounts hold no pending order, coverage position or option position, and each would otherwise
// carry three empty lists.

#include "model/Structure_Orders.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Structure {

// The element type of an order list (void for the lists that are not).
template <class T> struct TLazyListElement { using Type = void; };
template <class T>
requires requires(const T& L) {
    L.Pattern(0);
}
struct TLazyListElement<T> {
    using Type = std::remove_pointer_t<decltype(std::declval<const T&>().Pattern(0))>;
};

// Reads see the list, or one shared empty list while none is made; they never make one, since the
// sums and grids read every account's lists. Only Make (through the account, which owns the list)
// makes it, and a made list lives as long as the holder, so no reader's pointer dangles.
//
// What the list is attached to before it is made (the main filter's ID index, a watcher of its
// elements) is kept in the place of the pointer, tagged in its low bits, and handed over when it is
// made: a list made late is attached as one made with the account. Both kept at once (rare) take a
// small block of their own.
//
// Made and attached on the main thread only. Another thread may read meanwhile: the pointer is
// published with release and read with acquire, and a made list is never replaced.
template <class T> class TLazyList {
public:
    TLazyList() = default;
    TLazyList(const TLazyList&) = delete;
    TLazyList& operator=(const TLazyList&) = delete;
    ~TLazyList() { Free(); }

    // Frees the list and forgets what it was to be attached to: for the owner's destructor only,
    // which frees its lists in an order of its own.
    void Free() {
        const uintptr_t S = FSlot.exchange(0, std::memory_order_acq_rel);
        if (T* L = ListOf(S)) {
            delete L;
        } else if ((S & cTagMask) == cTagBoth) {
            delete reinterpret_cast<TBoth*>(S & ~cTagMask);
        }
    }

    const T* get() const {
        T* L = ListOf(FSlot.load(std::memory_order_acquire));
        return L ? L : &Empty();
    }
    const T* operator->() const { return get(); }
    const T& operator*() const { return *get(); }
    bool IsMade() const { return ListOf(FSlot.load(std::memory_order_acquire)) != nullptr; }
    // The list to change when it is made, none otherwise (for changes that empty it or take from it).
    T* IfMade() { return ListOf(FSlot.load(std::memory_order_acquire)); }

    // The list, made now from Args (the account that owns it) if none is.
    template <class... TArgs> T& Make(TArgs&&... Args) {
        uintptr_t S = FSlot.load(std::memory_order_acquire);
        if (T* L = ListOf(S)) {
            return *L;
        }
        auto* Made = new T(std::forward<TArgs>(Args)...);
        HandOver(*Made, S);
        FSlot.store(reinterpret_cast<uintptr_t>(Made), std::memory_order_release);
        return *Made;
    }

    // The main filter's ID index (none: detached). A list not made yet keeps it for later.
    // (Templates only so that the element type is looked up where the list's type is complete.)
    template <class U = T>
    requires std::derived_from<U, TIndexedOrderList<typename TLazyListElement<U>::Type>>
    void AttachIndex(TOrderIDIndex<typename TLazyListElement<U>::Type>* Index) {
        const uintptr_t S = FSlot.load(std::memory_order_acquire);
        if (T* L = ListOf(S)) {
            L->AttachIndex(Index);
            return;
        }
        Keep(S, static_cast<void*>(Index), KeptWatcher(S));
    }

    // A watcher of the elements (none: detached), told with Owner, which must be the account that
    // owns the list: a list not made yet keeps only the watcher, and is made with its owner.
    template <class U = T>
    requires std::derived_from<U, TOrderList<typename TLazyListElement<U>::Type>>
    void SetWatcher(TOrderListWatcher<typename TLazyListElement<U>::Type>* Watcher, TTrader* Owner) {
        const uintptr_t S = FSlot.load(std::memory_order_acquire);
        if (T* L = ListOf(S)) {
            Q_ASSERT(!Watcher || L->Client == Owner);
            L->SetWatcher(Watcher, Owner);
            return;
        }
        Keep(S, KeptIndex(S), static_cast<void*>(Watcher));
        (void)Owner;
    }

private:
    static constexpr uintptr_t cTagIndex = 1;
    static constexpr uintptr_t cTagWatcher = 2;
    static constexpr uintptr_t cTagBoth = 3;
    static constexpr uintptr_t cTagMask = 3;
    struct TBoth {
        void* Index = nullptr;
        void* Watcher = nullptr;
    };

    static const T& Empty() {
        static const T List;
        return List;
    }
    static T* ListOf(uintptr_t S) { return (S & cTagMask) == 0 ? reinterpret_cast<T*>(S) : nullptr; }
    static void* KeptIndex(uintptr_t S) {
        switch (S & cTagMask) {
        case cTagIndex:
            return reinterpret_cast<void*>(S & ~cTagMask);
        case cTagBoth:
            return reinterpret_cast<TBoth*>(S & ~cTagMask)->Index;
        default:
            return nullptr;
        }
    }
    static void* KeptWatcher(uintptr_t S) {
        switch (S & cTagMask) {
        case cTagWatcher:
            return reinterpret_cast<void*>(S & ~cTagMask);
        case cTagBoth:
            return reinterpret_cast<TBoth*>(S & ~cTagMask)->Watcher;
        default:
            return nullptr;
        }
    }
    static uintptr_t Tagged(const void* P, uintptr_t Tag) {
        const uintptr_t V = reinterpret_cast<uintptr_t>(P);
        Q_ASSERT((V & cTagMask) == 0);
        return V | Tag;
    }
    // Replaces what the slot S keeps with Index and Watcher (the list is not made).
    void Keep(uintptr_t S, void* Index, void* Watcher) {
        uintptr_t New = 0;
        if (Index && Watcher) {
            TBoth* Both = (S & cTagMask) == cTagBoth ? reinterpret_cast<TBoth*>(S & ~cTagMask) : new TBoth;
            Both->Index = Index;
            Both->Watcher = Watcher;
            New = Tagged(Both, cTagBoth);
        } else {
            if ((S & cTagMask) == cTagBoth) {
                delete reinterpret_cast<TBoth*>(S & ~cTagMask);
            }
            New = Index ? Tagged(Index, cTagIndex) : Watcher ? Tagged(Watcher, cTagWatcher) : 0;
        }
        FSlot.store(New, std::memory_order_release);
    }
    // Attaches the new list L to what the slot S kept for it.
    static void HandOver(T& L, uintptr_t S) {
        using TElement = typename TLazyListElement<T>::Type;
        void* Index = KeptIndex(S);
        void* Watcher = KeptWatcher(S);
        if constexpr (std::derived_from<T, TIndexedOrderList<TElement>>) {
            if (Index) {
                L.AttachIndex(static_cast<TOrderIDIndex<TElement>*>(Index));
            }
        }
        if constexpr (std::derived_from<T, TOrderList<TElement>>) {
            if (Watcher) {
                L.SetWatcher(static_cast<TOrderListWatcher<TElement>*>(Watcher), L.Client);
            }
        }
        if ((S & cTagMask) == cTagBoth) {
            delete reinterpret_cast<TBoth*>(S & ~cTagMask);
        }
    }

    std::atomic<uintptr_t> FSlot{0};
};

} // namespace Structure
