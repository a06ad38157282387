#pragma once

#include "ClientLayer/containers/Storage.h"

// The array storage: items one after another in one growable block; a handle is the index.
class TCVector : public TCCustom {
public:
    TCVector();
    ~TCVector() override;

    const std::byte* Buf() const { return FBuf.data(); }
    void SetItemSize(int Value) override;
    void SetCount(int Value) override;
    int Capacity() const { return FCapacity; }
    void SetCapacity(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool InitZero() const { return FInitZero; }
    void SetInitZero(bool Value) { FInitZero = Value; }
    bool GrowDown() const { return FGrowDown; }
    void SetGrowDown(bool Value) { FGrowDown = Value; }

    std::byte* Get(int32_t Handle) override;
    void Put(int32_t Handle, const std::byte* Item) override;
    int32_t AddItem(const std::byte* Item) override;
    void Delete(int32_t Handle) override;
    void DeleteNext(int32_t Handle) { Delete(Handle + 1); }
    void Clear() override;
    int32_t Insert(int32_t Handle) override;
    int32_t InsertAfter(int32_t Handle) override { return Insert(Handle + 1); }
    void Swap(int32_t Handle1, int32_t Handle2) override;
    void Move(int32_t Current, int32_t New) override;
    void Copy(int32_t Source, int32_t Destination) override;
    void Grow();
    int32_t GetHandle(int Index) override { return Index; }
    int GetIndex(int32_t Handle) override { return Handle; }

    int32_t First() override { return FCount > 0 ? 0 : -1; }
    int32_t Last() override { return FCount - 1; }
    void Next(int32_t& N) override { N = N < 0 || N >= FCount - 1 ? -1 : N + 1; }
    void Prev(int32_t& N) override { N = N <= 0 ? -1 : N - 1; }
    int GetRangeLength(int32_t Start, int32_t Finish) const { return Start == -1 ? 0 : Finish - Start + 1; }

    int32_t Find(const std::byte* Item) override;
    int32_t FindFirstEqual(const std::byte* Item) override;
    void FindNextEqual(const std::byte* Item, int32_t& Handle) override;
    int32_t FindMin() override;
    int32_t FindMax() override;
    void RemoveAll(const std::byte* Item) override;

    void Reverse(int32_t AFirst, int32_t ALast);
    void Rotate(int32_t AFirst, int32_t ALast, int Shift);
    bool NextPermutation();
    bool PrevPermutation();
    void Sort() override;
    void Sort(int32_t AFirst, int32_t ALast);
    // Sorts the range by another item comparison, restoring the storage's own afterwards.
    void Sort(TCompareProc Compare, int32_t AFirst, int32_t ALast);

private:
    std::byte* At(int32_t I) { return FBuf.data() + static_cast<size_t>(I) * static_cast<size_t>(FItemSize); }
    // Match index or -1; Insertion gets where p would go.
    int32_t Search(const std::byte* P, int32_t& Insertion);
    void QuickSort(int32_t Lo, int32_t Hi);
    bool Permute(int Sign);

    std::vector<std::byte> FBuf;
    int FCapacity = 0;
    bool FSorted = false;
    bool FInitZero = true;
    bool FGrowDown = false;
};
