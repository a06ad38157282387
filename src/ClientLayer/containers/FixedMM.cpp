#include "ClientLayer/containers/FixedMM.h"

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

TDefaultMM::~TDefaultMM() {
    for (std::byte* Block : FTable)
        std::free(Block);
}

int32_t TDefaultMM::AllocItem() {
    std::byte* Block = ZeroBlock(static_cast<size_t>(FItemSize));
    int32_t Slot;
    if (!FFreeSlots.empty()) {
        Slot = FFreeSlots.back();
        FFreeSlots.pop_back();
        FTable[static_cast<size_t>(Slot)] = Block;
    } else {
        if (FTable.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            std::free(Block);
            throw std::bad_alloc();
        }
        Slot = static_cast<int32_t>(FTable.size());
        FTable.push_back(Block);
    }
    ++FInUse;
    return Slot;
}

void TDefaultMM::FreeItem(int32_t Item) {
    std::free(FTable[static_cast<size_t>(Item)]);
    FTable[static_cast<size_t>(Item)] = nullptr;
    FFreeSlots.push_back(Item);
    --FInUse;
}

TFixedMM::TFixedMM(int AItemSize, int APageSize) : FPageSize(APageSize) {
    SetItemSize(AItemSize);
}

void TFixedMM::SetItemSize(int Value) {
    FItemSize = Value;
    FInternalItemSize = Value <= 4 ? 4 : Value;
    if (FPageSize < FInternalItemSize)
        FPageSize = FInternalItemSize;
    FCapacity = FPageSize / FInternalItemSize;
}

int32_t TFixedMM::AllocItem() {
    if (FFreeItems != -1) {
        const int32_t Item = FFreeItems;
        std::byte* P = Ptr(Item);
        std::memcpy(&FFreeItems, P, sizeof(int32_t));
        std::memset(P, 0, static_cast<size_t>(FInternalItemSize));
        ++FInUse;
        return Item;
    }
    if (FLeft == 0) {
        if (static_cast<int64_t>(FPagesCount + 1) * FCapacity > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        if (FPagesCount == FPagesCapacity) {
            const int Grown = FPagesCapacity < 64 ? 64 : FPagesCapacity * 2;
            auto** Table = static_cast<std::byte**>(std::realloc(FPages, sizeof(std::byte*) * Grown));
            if (!Table)
                throw std::bad_alloc();
            FPages = Table;
            FPagesCapacity = Grown;
        }
        FPages[FPagesCount] = ZeroBlock(static_cast<size_t>(FPageSize));
        FNext = FPagesCount * FCapacity;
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

void TFixedMM::Clear() {
    for (int I = 0; I < FPagesCount; ++I)
        std::free(FPages[I]);
    std::free(FPages);
    FPages = nullptr;
    FPagesCapacity = FPagesCount = FLeft = 0;
    FFreeItems = -1;
    FNext = 0;
    FInUse = 0;
}
