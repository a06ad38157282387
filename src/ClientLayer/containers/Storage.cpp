#include "ClientLayer/containers/Storage.h"

#include "ClientLayer/containers/Views.h"

#include <cstring>

TCCustom::TCCustom() = default;

void TCCustom::AdoptField(std::unique_ptr<TTCustom> View) {
    FOwnedFields.push_back(std::move(View));
}

TCCustom::~TCCustom() {
    BeginDestroy();
}

void TCCustom::BeginDestroy() {
    FState = fsDestroying;
    // Later fields go first; each view's destructor sees the storage is already going.
    while (!FOwnedFields.empty())
        FOwnedFields.pop_back();
    FFields.clear();
}

void TCCustom::AttachField(TTCustom* View) {
    FFields.push_back(View);
}

TTCustom* TCCustom::GetField(int Index) const {
    KELM_CASSERT(Index >= 0 && Index < FieldCount(), cInvalidIndex);
    return FFields[static_cast<size_t>(Index)];
}

int TCCustom::AddDeleteHandler(TDeleteHandler Handler) {
    FDelFields.push_back(std::move(Handler));
    return static_cast<int>(FDelFields.size());
}

void TCCustom::NotifyDeleted(int32_t Handle) {
    for (const auto& Handler : FDelFields)
        Handler(Handle);
}

void TCCustom::SetItemSize(int Value) {
    if (Value == FItemSize)
        return;
    FItemSize = Value;
    FTemp.assign(static_cast<size_t>(Value), std::byte{0});
}

void TCCustom::SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM) {
    // The old allocator still owns the blocks of live items.
    KELM_CASSERT(!FMM || FMM->InUse() == 0, cInvalidOperation);
    FMM = std::move(MM);
}

TMemoryManagerType TCCustom::MemoryManagerType() const {
    if (!FMM)
        return mmNone;
    if (dynamic_cast<const TFixedMM*>(FMM.get()))
        return mmFixed;
    if (dynamic_cast<const TDefaultMM*>(FMM.get()))
        return mmDefault;
    return mmCustom;
}

void TCCustom::SetMemoryManagerType(TMemoryManagerType Type) {
    switch (Type) {
    case mmNone:
        SetMemoryManager(nullptr);
        break;
    case mmDefault:
        SetMemoryManager(std::make_unique<TDefaultMM>(FItemSize));
        break;
    case mmFixed:
        SetMemoryManager(std::make_unique<TFixedMM>(FItemSize, 65536));
        break;
    case mmCustom:
        break;
    }
}

int32_t TCCustom::Insert(int32_t) {
    ContainerRaise(cInvalidOperation);
}
int32_t TCCustom::InsertAfter(int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCCustom::Swap(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCCustom::Move(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCCustom::Copy(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}

int32_t TCCustom::InsertItem(int32_t Handle, const std::byte* Item) {
    const int32_t H = Insert(Handle);
    Put(H, Item);
    return H;
}

int32_t TCCustom::InsertAfterItem(int32_t Handle, const std::byte* Item) {
    const int32_t H = InsertAfter(Handle);
    Put(H, Item);
    return H;
}

int32_t TCCustom::GetHandle(int Index) {
    KELM_CASSERT(Index >= 0 && Index < Count(), cAssertionFailure);
    int32_t H = First();
    for (int I = 0; I < Index; ++I)
        Next(H);
    return H;
}

int TCCustom::GetIndex(int32_t Handle) {
    int Index = 0;
    for (int32_t H = First(); H != -1; Next(H), ++Index)
        if (H == Handle)
            return Index;
    return -1;
}

int32_t TCCustom::Find(const std::byte* Item) {
    for (int32_t H = First(); H != -1; Next(H))
        if (Compare(Item, Get(H)) == 0)
            return H;
    return -1;
}

void TCCustom::FindNextEqual(const std::byte* Item, int32_t& Handle) {
    if (Handle == -1)
        return;
    for (Next(Handle); Handle != -1; Next(Handle))
        if (Compare(Item, Get(Handle)) == 0)
            return;
}

int32_t TCCustom::FindMin() {
    int32_t Best = First();
    if (Best == -1)
        return -1;
    for (int32_t H = Best; Next(H), H != -1;)
        if (Compare(Get(H), Get(Best)) < 0)
            Best = H;
    return Best;
}

int32_t TCCustom::FindMax() {
    int32_t Best = First();
    if (Best == -1)
        return -1;
    for (int32_t H = Best; Next(H), H != -1;)
        if (Compare(Get(H), Get(Best)) > 0)
            Best = H;
    return Best;
}

void TCCustom::Remove(const std::byte* Item) {
    const int32_t H = Find(Item);
    if (H != -1)
        Delete(H);
}

void TCCustom::RemoveAll(const std::byte* Item) {
    int32_t H = FindFirstEqual(Item);
    while (H != -1) {
        int32_t Following = H;
        FindNextEqual(Item, Following);
        Delete(H);
        H = Following;
    }
}

void T_CJoin::SetItemSize(int Value) {
    TCCustom::SetItemSize(Value);
    if (Value >= FFieldSize) {
        FFieldSize = Value;
        if (FOffset == 0)
            FOffset = FParent->ItemSize();
        FParent->SetItemSize(FParent->ItemSize() + Value);
    }
}

void T_CJoin::Put(int32_t Handle, const std::byte* Item) {
    std::memcpy(FParent->Get(Handle) + FOffset, Item, static_cast<size_t>(FFieldSize));
}
