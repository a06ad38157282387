#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Item allocators of fixed-size blocks. Blocks are named by 32-bit handles (never -1) so that
// storages can hand out 32-bit item handles on any address width. A handle is a table index
// and a slot: the block lies at Table[handle >> Shift] + (handle & Mask) * Stride, which every
// allocator keeps up to date, so turning a handle into memory needs no virtual call.
class TCustomFixedMM {
public:
    TCustomFixedMM() = default;
    TCustomFixedMM(const TCustomFixedMM&) = delete;
    TCustomFixedMM& operator=(const TCustomFixedMM&) = delete;
    virtual ~TCustomFixedMM() = default;

    int ItemSize() const { return FItemSize; }
    virtual void SetItemSize(int Value);
    virtual int32_t AllocItem() = 0;
    virtual void FreeItem(int32_t Item) = 0;
    // The same, for a caller that holds the block's address already.
    virtual void FreeItem(int32_t Item, std::byte*) { FreeItem(Item); }
    virtual void Clear() = 0;
    virtual bool ClearOverridesFree() const = 0;

    std::byte* Ptr(int32_t Item) const {
        const auto H = static_cast<uint32_t>(Item);
        return FTable[H >> FShift] + static_cast<size_t>(H & FMask) * FStride;
    }
    // Blocks handed out and not given back; a storage refuses to swap a busy allocator and an
    // allocator refuses to change the size of its blocks while any is in use.
    int InUse() const { return FInUse; }

protected:
    int FItemSize = 0;
    int FInUse = 0;
    std::byte** FTable = nullptr;
    unsigned FShift = 0;
    uint32_t FMask = 0;
    size_t FStride = 0;
};

// One zero-filled heap block per item, found through a handle table.
class TDefaultMM : public TCustomFixedMM {
public:
    explicit TDefaultMM(int AItemSize) { SetItemSize(AItemSize); }
    ~TDefaultMM() override;
    int32_t AllocItem() override;
    void FreeItem(int32_t Item) override { FreeItem(Item, FBlocks[static_cast<size_t>(Item)]); }
    void FreeItem(int32_t Item, std::byte* Block) override;
    void Clear() override {}
    bool ClearOverridesFree() const override { return false; }

private:
    std::vector<std::byte*> FBlocks;
    std::vector<int32_t> FFreeSlots;
};

// Items cut out of pages; freed items go on a free list whose links are 32-bit item handles
// kept in the first 4 bytes of each free item (hence the stride of at least 4). A handle is
// the page's index above the slot bits and the item's slot in its page below them.
class TFixedMM : public TCustomFixedMM {
public:
    TFixedMM(int AItemSize, int APageSize);
    ~TFixedMM() override { Clear(); }
    void SetItemSize(int Value) override;
    int32_t AllocItem() override;
    using TCustomFixedMM::FreeItem;
    void FreeItem(int32_t Item) override;
    void Clear() override;
    bool ClearOverridesFree() const override { return true; }

    int PageSize() const { return FPageSize; }
    int Capacity() const { return FCapacity; }
    int InternalItemSize() const { return FInternalItemSize; }
    int PagesCount() const { return FPagesCount; }
    int PagesCapacity() const { return FPagesCapacity; }

private:
    int FPagesCapacity = 0;
    int FPagesCount = 0;
    int FPageSize = 0;
    int FCapacity = 0;
    int FLeft = 0;
    int FInternalItemSize = 0;
    int32_t FFreeItems = -1;
    int32_t FNext = 0; // handle of the next fresh item of the newest page
};
