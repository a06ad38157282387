#pragma once

#include "model/ModelLink.h"

#include <QHash>

#include <cstdint>
#include <vector>

namespace Structure {

// Objects numbered in the order they were first asked for, so that rows can refer to them by a
// small index resolved once per pass. Slot 0 is none. A slot is a link: it answers none once its
// object is freed, and an object later made at the same address gets a slot of its own.
template <class T> class TLinkSlots {
public:
    TLinkSlots() { Clear(); }

    std::uint32_t Of(T* Object) {
        if (!Object) {
            return 0;
        }
        if (const auto It = FSlotOf.constFind(Object);
            It != FSlotOf.constEnd() && FLinks[*It].get() == Object) {
            return *It;
        }
        const auto Slot = std::uint32_t(FLinks.size());
        FLinks.emplace_back(Object);
        FSlotOf.insert(Object, Slot);
        return Slot;
    }
    // The object of a slot now; none for slot 0 and for a freed one.
    T* At(std::size_t Slot) const { return FLinks[Slot].get(); }
    std::size_t Count() const { return FLinks.size(); }
    void Clear() {
        FLinks.assign(1, TLink<T>());
        FSlotOf.clear();
    }

private:
    std::vector<TLink<T>> FLinks;
    QHash<const T*, std::uint32_t> FSlotOf;
};

} // namespace Structure
