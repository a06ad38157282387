/*
 * Hands out zero-filled blocks under 32-bit handles, either one heap block per item or items cut
 * from pages. Both allocators keep the inherited table, shift, mask and stride in step with their
 * storage, since Ptr finds a block from these alone. Freed handles are used again, the last freed
 * first. The item size may change only while no block is in use.
 */
#include "ClientLayer/containers/FixedMM.h"

#include "ClientLayer/containers/ContainerErrors.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

std::byte* ZeroBlock(size_t Size) {
    void* Block = std::calloc(1, Size ? Size : 1);
    if (!Block)
        throw std::bad_alloc();
    return static_cast<std::byte*>(Block);
}

} // namespace

void TCustomFixedMM::SetItemSize(int Value) {
    // Blocks in use were cut for the old size.
    KELM_CASSERT(Value == FItemSize || FInUse == 0, cInvalidOperation);
    FItemSize = Value;
}

TDefaultMM::~TDefaultMM() {
    // Freed slots hold null, which free ignores.
    for (std::byte* Block : FBlocks)
        std::free(Block);
}

int32_t TDefaultMM::AllocItem() {
    std::byte* Block = ZeroBlock(static_cast<size_t>(FItemSize));
    int32_t Slot;
    if (!FFreeSlots.empty()) {
        Slot = FFreeSlots.back();
        FFreeSlots.pop_back();
        FBlocks[static_cast<size_t>(Slot)] = Block;
    } else {
        if (FBlocks.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            std::free(Block);
            throw std::bad_alloc();
        }
        Slot = static_cast<int32_t>(FBlocks.size());
        FBlocks.push_back(Block);
        // push_back may move the vector's storage, so the table pointer that Ptr reads is taken
        // again.
        FTable = FBlocks.data();
    }
    ++FInUse;
    return Slot;
}

void TDefaultMM::FreeItem(int32_t Item, std::byte* Block) {
    std::free(Block);
    FBlocks[static_cast<size_t>(Item)] = nullptr;
    FFreeSlots.push_back(Item);
    --FInUse;
}

TFixedMM::TFixedMM(int AItemSize, int APageSize) : FPageSize(APageSize) {
    SetItemSize(AItemSize);
}

void TFixedMM::SetItemSize(int Value) {
    // Runs first because it raises while items are in use, before any page is dropped.
    TCustomFixedMM::SetItemSize(Value);
    // Pages and free links cut for another stride would overlap the new items.
    if (FPagesCount > 0 && (Value <= 4 ? 4 : Value) != FInternalItemSize)
        Clear();
    FInternalItemSize = Value <= 4 ? 4 : Value;
    if (FPageSize < FInternalItemSize)
        FPageSize = FInternalItemSize;
    FCapacity = FPageSize / FInternalItemSize;
    // The shift is the smallest that gives each slot of a page its own number. A page of 128 bytes
    // with items of 12 holds 10, so the shift is 4 and the mask 15; page 1 starts at handle 16 and
    // handles 10 to 15 stay unused.
    FShift = 0;
    while ((1u << FShift) < static_cast<unsigned>(FCapacity))
        ++FShift;
    FMask = (1u << FShift) - 1;
    FStride = static_cast<size_t>(FInternalItemSize);
}

int32_t TFixedMM::AllocItem() {
    if (FFreeItems != -1) {
        const int32_t Item = FFreeItems;
        std::byte* P = Ptr(Item);
        // The link to the next free item lies in the item itself, so it is read before the zero
        // fill wipes it.
        std::memcpy(&FFreeItems, P, sizeof(int32_t));
        std::memset(P, 0, static_cast<size_t>(FInternalItemSize));
        ++FInUse;
        return Item;
    }
    if (FLeft == 0) {
        // The page index must fit above the slot bits of a non-negative 32-bit handle.
        if (static_cast<int64_t>(FPagesCount) >= (int64_t{1} << (31 - FShift)))
            throw std::bad_alloc();
        if (FPagesCount == FPagesCapacity) {
            const int Grown = FPagesCapacity < 64 ? 64 : FPagesCapacity * 2;
            auto** Table = static_cast<std::byte**>(std::realloc(FTable, sizeof(std::byte*) * static_cast<size_t>(Grown)));
            if (!Table)
                throw std::bad_alloc();
            FTable = Table;
            FPagesCapacity = Grown;
        }
        // The page is counted only after its allocation succeeds, so a throw here leaves the
        // counts right.
        FTable[FPagesCount] = ZeroBlock(static_cast<size_t>(FPageSize));
        FNext = static_cast<int32_t>(static_cast<uint32_t>(FPagesCount) << FShift);
        ++FPagesCount;
        FLeft = FCapacity;
    }
    --FLeft;
    ++FInUse;
    return FNext++;
}

void TFixedMM::FreeItem(int32_t Item) {
    std::memcpy(Ptr(Item), &FFreeItems, sizeof(int32_t));
    FFreeItems = Item;
    --FInUse;
}

// Frees pages with items still in use too, so every handle given out before is dead afterwards.
void TFixedMM::Clear() {
    for (int I = 0; I < FPagesCount; ++I)
        std::free(FTable[I]);
    std::free(FTable);
    FTable = nullptr;
    FPagesCapacity = FPagesCount = FLeft = 0;
    FFreeItems = -1;
    FNext = 0;
    FInUse = 0;
}
