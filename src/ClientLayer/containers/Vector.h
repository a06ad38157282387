/*
 * Fits a contiguous array to the handle-based interface of TCCustom, so views can use it like
 * other storages. Since handles are positions, inserting, deleting, moving or sorting changes
 * which item a handle refers to. Navigation uses -1 as its end mark: First gives it when empty,
 * Next and Prev give it when they run off either end, and Eof tests for it.
 */
#pragma once

#include "ClientLayer/containers/Storage.h"

// The array storage: items one after another in one growable block; a handle is the index.
class TCVector : public TCCustom {
public:
    TCVector();
    ~TCVector() override;

    TStorageClass ClassType() const override { return &StorageClass<TCVector>; }
    // The pointer is good only until the block is resized; the same goes for what Get returns.
    const std::byte* Buf() const { return FBuf.data(); }
    void SetItemSize(int Value) override;
    void SetCount(int Value) override;
    int Capacity() const override { return FCapacity; }
    void SetCapacity(int Value) override;

    std::byte* Get(int32_t Handle) override;
    void Put(int32_t Handle, const std::byte* Item) override;
    int32_t AddItem(const std::byte* Item) override;
    void Delete(int32_t Handle) override;
    // A handle of -1 addresses the first item here, and likewise makes InsertAfter insert at the
    // front.
    void DeleteNext(int32_t Handle) override { Delete(Handle + 1); }
    void Clear() override;
    int32_t Insert(int32_t Handle) override;
    int32_t InsertAfter(int32_t Handle) override { return Insert(Handle + 1); }
    using TCCustom::Swap;
    // An override hides the base overloads of the same name, which is why using declarations
    // accompany such methods.
    void Swap(int32_t Handle1, int32_t Handle2) override;
    void Move(int32_t Current, int32_t New) override;
    void Copy(int32_t Source, int32_t Destination) override;
    void Grow() override;
    int32_t GetHandle(int Index) override { return Index; }
    int GetIndex(int32_t Handle) override { return Handle; }
    // Both ends are included, so 2 to 4 is 3 items; a Start of -1 stands for an empty range.
    int GetRangeLength(int32_t Start, int32_t Finish) override { return Start == -1 ? 0 : Finish - Start + 1; }

    int32_t First() override { return FCount > 0 ? 0 : -1; }
    int32_t Last() override { return FCount - 1; }
    // Stepping on from -1 stays at -1 instead of starting over.
    void Next(int32_t& N) override { N = N < 0 || N >= FCount - 1 ? -1 : N + 1; }
    void Prev(int32_t& N) override { N = N <= 0 ? -1 : N - 1; }
    bool Eof(int32_t N) override { return N < 0; }

    int32_t Find(const std::byte* Item) override;
    int32_t FindFirstEqual(const std::byte* Item) override;
    void FindNextEqual(const std::byte* Item, int32_t& Handle) override;
    int32_t FindMin() override;
    int32_t FindMax() override;
    void RemoveAll(const std::byte* Item) override;

    using TCCustom::Reverse;
    void Reverse(int32_t AFirst, int32_t ALast) override;
    using TCCustom::Rotate;
    void Rotate(int32_t AFirst, int32_t ALast, int Shift) override;
    using TCCustom::RandomShuffle;
    void RandomShuffle(int32_t AFirst, int32_t ALast) override;
    bool NextPermutation() override;
    bool PrevPermutation() override;
    using TCCustom::Sort;
    void Sort(int32_t AFirst, int32_t ALast) override;
    void Sort(const TCompareMethod& Compare, int32_t AFirst, int32_t ALast) override;
    void Sort(TTCustom* Field, const THandleCompare& Compare, int32_t AFirst, int32_t ALast) override;

    using TCCustom::SaveToStream;
    void SaveToStream(TStream& Stream, TFileFormat Format) override;
    void LoadFromStream(TStream& Stream, TFileFormat Format) override;

private:
    // Does no range check; callers also use it for the address one past the last item.
    std::byte* At(int32_t I) { return FBuf.data() + static_cast<size_t>(I) * static_cast<size_t>(FItemSize); }
    bool Valid(int32_t H) const { return H >= 0 && H < FCount; }
    // Match index or -1; Insertion gets where p would go.
    int32_t Search(const std::byte* P, int32_t& Insertion);
    void QuickSort(int32_t Lo, int32_t Hi);
    void HandleQuickSort(int32_t Lo, int32_t Hi);
    bool Permute(int Sign);

    // Its size stays FCapacity times FItemSize bytes, spare slots included.
    std::vector<std::byte> FBuf;
    int FCapacity = 0;
    // Set together with FSortField only while a handle-based sort is running, and empty otherwise.
    THandleCompare FSortCompare;
    TTCustom* FSortField = nullptr;
};
