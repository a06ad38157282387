#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Item allocators of fixed-size blocks. Blocks are named by 32-bit handles (never -1) so that
// storages can hand out 32-bit item handles on any address width; Ptr turns one into memory.
class TCustomFixedMM {
public:
    virtual ~TCustomFixedMM() = default;
    int ItemSize() const { return FItemSize; }
    virtual void SetItemSize(int Value) { FItemSize = Value; }
    virtual int32_t AllocItem() = 0;
    virtual void FreeItem(int32_t Item) = 0;
    virtual void Clear() = 0;
    virtual bool ClearOverridesFree() const = 0;
    virtual std::byte* Ptr(int32_t Item) const = 0;
    // Blocks handed out and not given back; a storage refuses to swap a busy allocator.
    int InUse() const { return FInUse; }

protected:
    int FItemSize = 0;
    int FInUse = 0;
};

// One zero-filled heap block per item, found through a handle table.
class TDefaultMM : public TCustomFixedMM {
public:
    explicit TDefaultMM(int AItemSize) { SetItemSize(AItemSize); }
    ~TDefaultMM() override;
    int32_t AllocItem() override;
    void FreeItem(int32_t Item) override;
    void Clear() override {}
    bool ClearOverridesFree() const override { return false; }
    std::byte* Ptr(int32_t Item) const override { return FTable[static_cast<size_t>(Item)]; }

private:
    std::vector<std::byte*> FTable;
    std::vector<int32_t> FFreeSlots;
};

// Items cut out of pages; freed items go on a free list whose links are 32-bit item handles
// kept in the first 4 bytes of each free item (hence the stride of at least 4).
class TFixedMM : public TCustomFixedMM {
public:
    TFixedMM(int AItemSize, int APageSize);
    ~TFixedMM() override { Clear(); }
    void SetItemSize(int Value) override;
    int32_t AllocItem() override;
    void FreeItem(int32_t Item) override;
    void Clear() override;
    bool ClearOverridesFree() const override { return true; }
    std::byte* Ptr(int32_t Item) const override {
        return FPages[static_cast<size_t>(Item) / FCapacity] +
               static_cast<size_t>(Item) % FCapacity * FInternalItemSize;
    }

    int PageSize() const { return FPageSize; }
    int Capacity() const { return FCapacity; }
    int InternalItemSize() const { return FInternalItemSize; }
    int PagesCount() const { return FPagesCount; }
    int PagesCapacity() const { return FPagesCapacity; }

private:
    std::byte** FPages = nullptr;
    int FPagesCapacity = 0;
    int FPagesCount = 0;
    int FPageSize = 0;
    int FCapacity = 0;
    int FLeft = 0;
    int FInternalItemSize = 0;
    int32_t FFreeItems = -1;
    int32_t FNext = 0; // handle of the next fresh item of the newest page
};
