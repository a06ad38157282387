// The item allocators.

#include "ClientLayer/containers/ContainerErrors.h"
#include "ClientLayer/containers/FixedMM.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An item of 2 bytes still takes a stride of 4. A page holds whole items only: 65536 / 24 gives
// 2730 and leaves 16 bytes over. An item larger than the asked page (100 against 50) gets a page
// of its own.
TEST(FixedMM, StrideAndCapacity) {
    struct TCase {
        int ItemSize, PageSize, Stride, PerPage;
    } Cases[] = {
        {2, 65536, 4, 16384}, {4, 65536, 4, 16384}, {24, 65536, 24, 2730}, {100, 50, 100, 1},
    };
    for (const TCase& Case : Cases) {
        TFixedMM MM(Case.ItemSize, Case.PageSize);
        EXPECT_EQ(MM.InternalItemSize(), Case.Stride) << Case.ItemSize;
        EXPECT_EQ(MM.Capacity(), Case.PerPage) << Case.ItemSize;
        EXPECT_GE(MM.PageSize(), Case.Stride);
    }
}

TEST(FixedMM, RecyclesLastFreedFirstZeroFilled) {
    TFixedMM MM(2, 65536);
    const int32_t A = MM.AllocItem(), B = MM.AllocItem();
    std::memset(MM.Ptr(A), 0xAB, 2);
    std::memset(MM.Ptr(B), 0xCD, 2);
    MM.FreeItem(A);
    MM.FreeItem(B);
    EXPECT_EQ(MM.AllocItem(), B);
    EXPECT_EQ(MM.AllocItem(), A);
    // The items are 2 bytes, but their stride is 4, so the loop checks the padding as well.
    for (int32_t Item : {A, B})
        for (int I = 0; I < 4; ++I)
            EXPECT_EQ(MM.Ptr(Item)[I], std::byte{0});
    EXPECT_EQ(MM.InUse(), 2);
}

TEST(FixedMM, PageTableGrowth) {
    TFixedMM MM(100, 100); // one item per page
    // 64 items fill 64 pages and the page table exactly; item 65 needs one more page, and the
    // table doubles to 128.
    for (int I = 0; I < 64; ++I)
        MM.AllocItem();
    EXPECT_EQ(MM.PagesCapacity(), 64);
    const int32_t Item = MM.AllocItem();
    EXPECT_EQ(MM.PagesCount(), 65);
    EXPECT_EQ(MM.PagesCapacity(), 128);
    // Writing the whole item shows that the page added after the growth is usable memory.
    std::memset(MM.Ptr(Item), 1, 100);
    MM.Clear();
    EXPECT_EQ(MM.PagesCount(), 0);
    EXPECT_EQ(MM.InUse(), 0);
    EXPECT_TRUE(MM.ClearOverridesFree());
}

TEST(DefaultMM, ZeroFilledBlocksWithStableHandles) {
    TDefaultMM MM(12);
    const int32_t A = MM.AllocItem();
    std::memset(MM.Ptr(A), 7, 12);
    const int32_t B = MM.AllocItem();
    MM.FreeItem(A);
    const int32_t C = MM.AllocItem();
    for (int I = 0; I < 12; ++I)
        EXPECT_EQ(MM.Ptr(C)[I], std::byte{0});
    // B is still in use, so its handle must not be given out again, while C may well get the
    // handle A had.
    EXPECT_NE(B, C);
    EXPECT_FALSE(MM.ClearOverridesFree());
    MM.FreeItem(B);
    MM.FreeItem(C);
    EXPECT_EQ(MM.InUse(), 0);
}

// Blocks in use were cut for their size: a new size is refused until they are all back; pages
// cut for another stride are dropped with their free list.
TEST(FixedMM, ItemSizeChangesOnlyWhenNothingIsInUse) {
    TFixedMM Fixed(8, 64);
    TDefaultMM Default(8);
    // Both allocators go through the same steps by way of their base class.
    for (TCustomFixedMM* MM : {static_cast<TCustomFixedMM*>(&Fixed), static_cast<TCustomFixedMM*>(&Default)}) {
        const int32_t A = MM->AllocItem();
        EXPECT_THROW(MM->SetItemSize(16), EContainerAssertion);
        MM->FreeItem(A);
        MM->SetItemSize(16);
        const int32_t B = MM->AllocItem(), C = MM->AllocItem();
        EXPECT_NE(MM->Ptr(B), MM->Ptr(C));
        EXPECT_GE(std::abs(MM->Ptr(B) - MM->Ptr(C)), 16) << "no overlap at the new size";
    }
    // The 64-byte page that took 8 items of 8 bytes now takes 4 of 16.
    EXPECT_EQ(Fixed.Capacity(), 4);
}

} // namespace
