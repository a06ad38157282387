#pragma once

#include "ClientLayer/containers/ContainerErrors.h"
#include "ClientLayer/containers/FixedMM.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTCustom;

enum TFieldState { fsNormal, fsDestroying };
enum TMemoryManagerType { mmNone, mmDefault, mmFixed, mmCustom };

// Item comparison: negative, 0, positive; compares field 0 only.
using TCompareProc = int (*)(const std::byte*, const std::byte*);
using TDeleteHandler = std::function<void(int32_t)>;

// The storage base: fixed-size items named by 32-bit handles (-1 is none).
class TCCustom {
public:
    TCCustom();
    TCCustom(const TCCustom&) = delete;
    TCCustom& operator=(const TCCustom&) = delete;
    virtual ~TCCustom();

    // Field registry.
    virtual void AttachField(TTCustom* View);
    virtual TTCustom* GetField(int Index) const;
    virtual int FieldCount() const { return static_cast<int>(FFields.size()); }
    // Takes ownership of a field view other than field 0.
    void AdoptField(std::unique_ptr<TTCustom> View);

    virtual int AddDeleteHandler(TDeleteHandler Handler);
    bool HasDeleteHandlers() const { return !FDelFields.empty(); }

    int ItemSize() const { return FItemSize; }
    virtual void SetItemSize(int Value);
    int FieldSize() const { return FFieldSize; }
    virtual void SetFieldSize(int Value) { FFieldSize = Value; }
    virtual int Count() const { return FCount; }
    virtual void SetCount(int Value) { FCount = Value; }
    TCompareProc CompareValue() const { return FCompareValue; }
    void SetCompareValue(TCompareProc Proc) { FCompareValue = Proc; }

    TCustomFixedMM* MemoryManager() const { return FMM.get(); }
    virtual void SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM);
    TMemoryManagerType MemoryManagerType() const;
    void SetMemoryManagerType(TMemoryManagerType Type);

    // Item access.
    virtual std::byte* Get(int32_t Handle) = 0;
    virtual void Put(int32_t Handle, const std::byte* Item) = 0;
    virtual int32_t AddItem(const std::byte* Item) = 0;
    virtual void Delete(int32_t Handle) = 0;
    virtual void Clear() = 0;
    virtual int32_t Insert(int32_t Handle);
    virtual int32_t InsertAfter(int32_t Handle);
    virtual void Swap(int32_t Handle1, int32_t Handle2);
    virtual void Move(int32_t Current, int32_t New);
    virtual void Copy(int32_t Source, int32_t Destination);
    int32_t InsertItem(int32_t Handle, const std::byte* Item);
    int32_t InsertAfterItem(int32_t Handle, const std::byte* Item);
    void Exchange(int32_t Handle1, int32_t Handle2) { Swap(Handle1, Handle2); }
    virtual int32_t GetHandle(int Index);
    virtual int GetIndex(int32_t Handle);

    // Iteration.
    virtual int32_t First() = 0;
    virtual int32_t Last() = 0;
    virtual void Next(int32_t& N) = 0;
    virtual void Prev(int32_t& N) = 0;
    bool Eof(int32_t N) const { return N == -1; }

    // Search.
    virtual int32_t Find(const std::byte* Item);
    virtual int32_t FindFirstEqual(const std::byte* Item) { return Find(Item); }
    virtual void FindNextEqual(const std::byte* Item, int32_t& Handle);
    virtual int32_t FindMin();
    virtual int32_t FindMax();
    virtual void Remove(const std::byte* Item);
    virtual void RemoveAll(const std::byte* Item);
    virtual void Sort() {}

    TFieldState State() const { return FState; }

protected:
    int Compare(const std::byte* A, const std::byte* B) const { return FCompareValue(A, B); }
    void NotifyDeleted(int32_t Handle);
    void BeginDestroy();

    int FCount = 0;
    int FItemSize = 0;
    int FFieldSize = 0;
    std::vector<std::byte> FTemp;
    std::vector<TTCustom*> FFields;
    std::vector<std::unique_ptr<TTCustom>> FOwnedFields;
    std::vector<TDeleteHandler> FDelFields;
    TCompareProc FCompareValue = nullptr;
    TFieldState FState = fsNormal;
    std::unique_ptr<TCustomFixedMM> FMM;
};

// The storage of every field after the first: the parent's items at a byte offset.
class T_CJoin : public TCCustom {
public:
    T_CJoin(TCCustom* AParent) : FParent(AParent) {}
    TCCustom* Parent() const { return FParent; }
    int Offset() const { return FOffset; }
    void SetItemSize(int Value) override;
    int Count() const override { return FParent->Count(); }

    std::byte* Get(int32_t Handle) override { return FParent->Get(Handle) + FOffset; }
    void Put(int32_t Handle, const std::byte* Item) override;
    int32_t AddItem(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void Delete(int32_t Handle) override { FParent->Delete(Handle); }
    void Clear() override { FParent->Clear(); }
    int32_t First() override { return FParent->First(); }
    int32_t Last() override { return FParent->Last(); }
    void Next(int32_t& N) override { FParent->Next(N); }
    void Prev(int32_t& N) override { FParent->Prev(N); }
    int32_t GetHandle(int Index) override { return FParent->GetHandle(Index); }
    int GetIndex(int32_t Handle) override { return FParent->GetIndex(Handle); }
    int32_t Find(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    int32_t FindMin() override { ContainerRaise(cInvalidOperation); }
    int32_t FindMax() override { ContainerRaise(cInvalidOperation); }
    void Remove(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void RemoveAll(const std::byte*) override { ContainerRaise(cInvalidOperation); }

private:
    TCCustom* FParent;
    int FOffset = 0;
};
