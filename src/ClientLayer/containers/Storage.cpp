/*
 * Common ground for storages whose items are reached by 32-bit handles, with -1 for none, and
 * whose views are listed as fields. Searching, counting, reversing and copying are written as
 * walks with First, Next, Prev and Get, while operations that depend on the layout raise an error
 * here. Views enter the field list as they are made, and destroying the storage empties that list
 * from the back. Whether a storage or view is deleted or merely released depends on a heap flag
 * that its constructor works out from the blocks operator new recorded. A T_CJoin adds a further
 * field to the items of a parent storage and shares its handles.
 */
#include "ClientLayer/containers/Storage.h"

#include "ClientLayer/containers/Views.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks handed out by the group's operator new whose objects are not constructed yet.
thread_local std::vector<std::pair<const std::byte*, size_t>> PendingHeap;

} // namespace

// Records the block for the constructor that follows on the same thread, which cannot otherwise
// tell how its object was allocated.
void* TGroupMember::operator new(size_t Size) {
    void* P = ::operator new(Size);
    PendingHeap.emplace_back(static_cast<const std::byte*>(P), Size);
    return P;
}

// An entry is still pending when construction failed before the TGroupMember constructor ran. It
// must go, or an object later placed at that address would be taken for a heap one.
void TGroupMember::operator delete(void* P) noexcept {
    const auto It = std::find_if(PendingHeap.begin(), PendingHeap.end(),
                                 [&](const auto& Block) { return Block.first == P; });
    if (It != PendingHeap.end())
        PendingHeap.erase(It);
    ::operator delete(P);
}

// Looks for a block that contains this object, not one that starts at it, since the base part may
// lie further in. The entry is used up, so a TGroupMember constructed later as a member in the
// same block does not count as separately allocated.
TGroupMember::TGroupMember() {
    const auto* Self = reinterpret_cast<const std::byte*>(this);
    const auto It = std::find_if(PendingHeap.begin(), PendingHeap.end(), [&](const auto& Block) {
        return Self >= Block.first && Self < Block.first + Block.second;
    });
    FOnHeap = It != PendingHeap.end();
    if (FOnHeap)
        PendingHeap.erase(It);
}

// Copies the values out because items may be unaligned, and compares instead of subtracting
// because a difference can overflow.
int CompareInt32(const void*, const std::byte* A, const std::byte* B) {
    int32_t X, Y;
    std::memcpy(&X, A, 4);
    std::memcpy(&Y, B, 4);
    return X < Y ? -1 : (X > Y ? 1 : 0);
}

TCCustom::TCCustom() = default;

TCCustom::~TCCustom() {
    DestroyFields();
}

void TCCustom::DestroyFields() {
    // Set first because ~T_CJoin reads the parent's state and leaves a parent alone that is
    // already going.
    FState = fsDestroying;
    // From the last field to the first; a view already going is left alone.
    while (!FFields.empty()) {
        TTCustom* View = FFields.back();
        // Taken off the list before it is destroyed, so a DetachField for this view finds nothing
        // to erase and the loop stays in step.
        FFields.pop_back();
        if (View->State() == fsDestroying)
            continue;
        // A view that is not on the heap has its memory managed elsewhere, so it must not be
        // deleted here.
        if (View->OnHeap())
            delete View;
        else
            View->LetGo();
    }
    FField = nullptr;
    FDelFields.clear();
    FCopyFields.clear();
    FSortFields.clear();
    FMM.reset();
}

// While FLockAddField is above zero the view is silently left out of the list. FField mirrors the
// first entry, so it is set when the list gets its first view.
void TCCustom::AttachField(TTCustom* View) {
    if (FLockAddField > 0)
        return;
    ++FLockAddField;
    FFields.push_back(View);
    if (FFields.size() == 1)
        FField = View;
    --FLockAddField;
}

TTCustom* TCCustom::AttachViewOfClass(TViewClass Class) {
    // The view attaches itself while it is made.
    return Class(this);
}

TTCustom* TCCustom::GetField(int Index) const {
    KELM_CASSERT(Index >= 0 && Index < FieldCount(), cInvalidIndex);
    return FFields[static_cast<size_t>(Index)];
}

// The first match in field order wins, ignoring case; nullptr when there is none.
TTCustom* TCCustom::GetFieldByName(const QString& Name) const {
    for (TTCustom* View : FFields)
        if (View->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return View;
    return nullptr;
}

int TCCustom::FieldCount() const {
    return static_cast<int>(FFields.size());
}

// The view is not deleted. Later fields move down one index, and FField is refreshed in case the
// first one left. A view that is not listed changes nothing.
void TCCustom::DetachField(TTCustom* View) {
    const auto It = std::find(FFields.begin(), FFields.end(), View);
    if (It != FFields.end())
        FFields.erase(It);
    FField = FFields.empty() ? nullptr : FFields.front();
}

int TCCustom::IndexOfField(const TTCustom* View) const {
    const auto It = std::find(FFields.begin(), FFields.end(), View);
    return It == FFields.end() ? -1 : static_cast<int>(It - FFields.begin());
}

// Owner is the key for removal. The result is the number of handlers after the addition, not an
// identifier that stays valid.
int TCCustom::AddDeleteHandler(TDeleteHandler Handler, const void* Owner) {
    FDelFields.emplace_back(Owner, std::move(Handler));
    return static_cast<int>(FDelFields.size());
}

// Takes out one entry per call, the oldest of this owner, so an owner registered twice must be
// removed twice.
void TCCustom::RemoveDeleteHandler(const void* Owner) {
    const auto It = std::find_if(FDelFields.begin(), FDelFields.end(), [&](const auto& H) { return H.first == Owner; });
    if (It != FDelFields.end())
        FDelFields.erase(It);
}

int TCCustom::AddCopyHandler(TCopyHandler Handler, const void* Owner) {
    FCopyFields.emplace_back(Owner, std::move(Handler));
    return static_cast<int>(FCopyFields.size());
}

void TCCustom::RemoveCopyHandler(const void* Owner) {
    const auto It = std::find_if(FCopyFields.begin(), FCopyFields.end(), [&](const auto& H) { return H.first == Owner; });
    if (It != FCopyFields.end())
        FCopyFields.erase(It);
}

void TCCustom::NotifyDeleted(int32_t Handle) {
    // By index: a handler may register further handlers.
    for (size_t I = 0; I < FDelFields.size(); ++I)
        FDelFields[I].second(Handle);
}

// False tells the caller that no handler was there to run. As in NotifyDeleted, the size is read
// again on each round, so a handler added meanwhile is called too.
bool TCCustom::NotifyCopied(int32_t Source, int32_t Destination) {
    if (FCopyFields.empty())
        return false;
    for (size_t I = 0; I < FCopyFields.size(); ++I)
        FCopyFields[I].second(Source, Destination);
    return true;
}

// A negative size is kept in FFieldSize but picks the routine for 0, which is the general one.
void TCCustom::SetFieldSize(int Value) {
    FFieldSize = Value;
    FMoveField = MoveProcFor(static_cast<size_t>(std::max(Value, 0)));
}

// Counts both ends, so Start equal to Finish gives 1. If Finish is not met on the way, the count
// runs to the last item.
int TCCustom::GetRangeLength(int32_t Start, int32_t Finish) {
    if (Start == -1)
        return 0;
    int N = 0;
    for (int32_t H = Start; H != -1; Next(H)) {
        ++N;
        if (H == Finish)
            break;
    }
    return N;
}

void TCCustom::SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM) {
    // The old allocator still owns the blocks of live items.
    KELM_CASSERT(!FMM || FMM->InUse() == 0, cInvalidOperation);
    FMM = std::move(MM);
}

// Derived from the allocator object itself, so there is no separate flag to keep in step. A class
// derived from TFixedMM reports mmFixed.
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
    // Changes nothing, because a custom allocator has to be handed over through SetMemoryManager.
    case mmCustom:
        break;
    }
}

// The two buffers, the three item routines and the allocator all depend on the size and must
// change together. Setting the same size again returns early and leaves the buffers' contents
// alone.
void TCCustom::SetItemSize(int Value) {
    if (Value == FItemSize)
        return;
    FItemSize = Value;
    const auto Size = static_cast<size_t>(std::max(Value, 0));
    FTemp.assign(Size, std::byte{0});
    FTempLoad.assign(Size, std::byte{0});
    FSwapItem = SwapProcFor(Size);
    FMoveItem = MoveProcFor(Size);
    FClearItem = ClearProcFor(Size);
    if (FMM)
        FMM->SetItemSize(Value);
}

// Sorts before raising the flag, so if Sort throws the storage does not claim an order it lacks.
// Clearing the flag leaves the items where they are.
void TCCustom::SetSorted(bool Value) {
    if (Value && !FSorted)
        Sort();
    FSorted = Value;
}

TCCustom* TCCustom::CloneShell(TStorageClass AClass) {
    TCCustom* Source = Root();
    TCCustom* New = (AClass ? AClass : Source->ClassType())();
    try {
        for (int I = 0; I < Source->FieldCount(); ++I)
            Source->GetField(I)->ViewClass()(New);
    } catch (...) {
        delete New;
        throw;
    }
    return New;
}

TCCustom* TCCustom::Clone(TStorageClass AClass) {
    TCCustom* New = CloneShell(AClass);
    try {
        New->Assign(Root());
    } catch (...) {
        delete New;
        throw;
    }
    return New;
}

void TCCustom::Assign(TCCustom* Source) {
    TCCustom* Self = Root();
    Source = Source->Root();
    // Checked before Clear, so a mismatch leaves this storage's items untouched.
    KELM_CASSERT(Self->FieldCount() == Source->FieldCount(), cInvalidOperation);
    Self->SetGrowDown(Source->GrowDown());
    Self->SetInitZero(Source->InitZero());
    Self->Clear();
    for (int I = 0; I < Self->FieldCount(); ++I)
        Self->GetField(I)->AssignShape(Source->GetField(I));
    // Item by item, so that each item's later fields land on that item even where the order of
    // this storage differs from the source's.
    for (int32_t From = Source->First(); From != -1; Source->Next(From)) {
        // The first field creates the item and yields its handle, which the other fields then
        // fill. With -1 there is no item to fill, so they are skipped.
        const int32_t To = Source->GetField(0)->AddValueTo(Self->GetField(0), From);
        if (To == -1)
            continue;
        for (int I = 1; I < Self->FieldCount(); ++I)
            Source->GetField(I)->CopyValueTo(Self->GetField(I), From, To);
    }
    // Comes last, so a storage that was unsorted until now is sorted once, with all field values
    // in place.
    Self->SetSorted(Source->Sorted());
}

void TCCustom::SaveToStream(TStreamClass Class, TFileFormat Format) {
    std::unique_ptr<TStream> Stream(Class());
    SaveToStream(*Stream, Format);
}

QString TCCustom::Text() {
    TGuard Guard;
    auto* Stream = GuardObject(Guard, new TMemoryStream);
    SaveToStream(*Stream, ffUnicode);
    const QByteArray& Bytes = Stream->Data();
    // The bytes are UTF-16 units of two bytes each, so 6 bytes make 3 characters. QString copies
    // them before Guard frees the stream.
    return QString(reinterpret_cast<const QChar*>(Bytes.constData()), Bytes.size() / 2);
}

QByteArray TCCustom::AnsiText() {
    TMemoryStream Stream;
    SaveToStream(Stream, ffAnsi);
    return Stream.Data();
}

// This group needs a concrete layout, which the base does not have. InsertItem, Reverse and the
// range form of Swap build on these calls and raise the same error where a storage supplies none
// of its own.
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
void TCCustom::Grow() {
    ContainerRaise(cInvalidOperation);
}

// Exchanges items pairwise until Last1 is done or either walk ends. With consecutive handles, 2 to
// 4 against 7 swaps 2 with 7, 3 with 8 and 4 with 9. The walk continues from the swapped handles,
// so Swap has to leave them at their positions.
void TCCustom::Swap(int32_t First1, int32_t Last1, int32_t First2) {
    for (int32_t A = First1, B = First2; A != -1 && B != -1; Next(A), Next(B)) {
        Swap(A, B);
        if (A == Last1)
            break;
    }
}

void TCCustom::DeleteNext(int32_t Handle) {
    int32_t Following = Handle;
    Next(Following);
    if (Following != -1)
        Delete(Following);
}

// Walks from the first item, so the cost grows with Index; stepping through a storage this way is
// quadratic.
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

void TCCustom::Sort(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCCustom::Sort(const TCompareMethod&, int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCCustom::Sort(TTCustom*, const THandleCompare&, int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}

// An empty storage has no first or last handle to pass on, so it is left alone.
void TCCustom::Sort() {
    if (Count() >= 1)
        Sort(First(), Last());
}

void TCCustom::Sort(const TCompareMethod& Compare) {
    Sort(Compare, First(), Last());
}

void TCCustom::Sort(TTCustom* Field, const THandleCompare& Compare) {
    Sort(Field, Compare, First(), Last());
}

void TCCustom::Sort(const std::vector<TTCustom*>& Fields) {
    Sort(Fields, First(), Last());
}

// Orders by the first field and uses each next one to break ties: (2,b), (1,z), (2,a) becomes
// (1,z), (2,a), (2,b). All fields must belong to the same items, since one pair of handles is read
// through each field's container.
void TCCustom::Sort(const std::vector<TTCustom*>& Fields, int32_t AFirst, int32_t ALast) {
    if (Fields.empty())
        return;
    FSortFields = Fields;
    const THandleCompare ByFields = [this](TTCustom*, int32_t H1, int32_t H2) {
        for (TTCustom* Field : FSortFields) {
            TCCustom* Own = Field->Container();
            const int C = Own->CompareValue()(Own->Get(H1), Own->Get(H2));
            if (C != 0)
                return C;
        }
        return 0;
    };
    // The field list is emptied on both ways out, so no pointers to views outlast the sort.
    try {
        Sort(Fields.front(), ByFields, AFirst, ALast);
    } catch (...) {
        FSortFields.clear();
        throw;
    }
    FSortFields.clear();
}

void TCCustom::Remove(const std::byte* Item) {
    const int32_t H = Find(Item);
    if (H != -1)
        Delete(H);
}

// The next match is looked up while H still exists, because a deleted handle is no starting point
// for a walk. This relies on Delete leaving the handle in Following valid.
void TCCustom::RemoveAll(const std::byte* Item) {
    int32_t H = FindFirstEqual(Item);
    while (H != -1) {
        int32_t Following = H;
        FindNextEqual(Item, Following);
        Delete(H);
        H = Following;
    }
}

int32_t TCCustom::Find(const std::byte* Item) {
    for (int32_t H = First(); H != -1; Next(H))
        if (Compare(Item, Get(H)) == 0)
            return H;
    return -1;
}

// In a sorted storage Find may hit any of several equal items, so it steps back to the start of
// the run: in 3, 5, 5, 5, 8 a hit on the last 5 moves back two places and stops at the 3.
// Unsorted, the hit of Find is taken as it is.
int32_t TCCustom::FindFirstEqual(const std::byte* Item) {
    int32_t H = Find(Item);
    if (H != -1 && Sorted())
        for (int32_t Before = H; Prev(Before), Before != -1 && Compare(Get(Before), Item) == 0;)
            H = Before;
    return H;
}

// Handle is both start and result, and becomes -1 when no match follows. Equal items are
// neighbours in a sorted storage, so one comparison settles it; otherwise the scan runs on.
void TCCustom::FindNextEqual(const std::byte* Item, int32_t& Handle) {
    if (Handle == -1)
        return;
    Next(Handle);
    if (Sorted()) {
        if (Handle != -1 && Compare(Get(Handle), Item) != 0)
            Handle = -1;
        return;
    }
    while (Handle != -1 && Compare(Item, Get(Handle)) != 0)
        Next(Handle);
}

// A sorted storage has its smallest item first. Otherwise the strict comparison keeps the earliest
// of several equal minima.
int32_t TCCustom::FindMin() {
    int32_t Best = First();
    if (Best == -1 || Sorted())
        return Best;
    for (int32_t H = Best; Next(H), H != -1;)
        if (Compare(Get(H), Get(Best)) < 0)
            Best = H;
    return Best;
}

// Among equal maxima a sorted storage gives the last one, an unsorted one the first.
int32_t TCCustom::FindMax() {
    if (Sorted())
        return Last();
    int32_t Best = First();
    if (Best == -1)
        return -1;
    for (int32_t H = Best; Next(H), H != -1;)
        if (Compare(Get(H), Get(Best)) > 0)
            Best = H;
    return Best;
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

void TCCustom::Reverse() {
    if (Count() >= 1)
        Reverse(First(), Last());
}

// The ends move towards each other, and ALast must be reachable from AFirst. For a, b, c, d it
// swaps a with d, then b with c; AFirst then steps onto ALast and the inner test stops. Without
// that test the ends would pass each other and not meet.
void TCCustom::Reverse(int32_t AFirst, int32_t ALast) {
    if (AFirst == -1 || ALast == -1)
        return;
    while (AFirst != ALast) {
        Swap(AFirst, ALast);
        Next(AFirst);
        if (AFirst == ALast)
            break;
        Prev(ALast);
    }
}

void TCCustom::Rotate(int Shift) {
    Rotate(First(), Last(), Shift);
}

void TCCustom::Rotate(int32_t, int32_t, int) {
    ContainerRaise(cInvalidOperation);
}

void TCCustom::RandomShuffle() {
    RandomShuffle(First(), Last());
}

void TCCustom::RandomShuffle(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}

void TCCustom::FirstPermutation() {
    Sort();
}

// The last permutation is the descending order: 2, 3, 1 is sorted to 1, 2, 3 and reversed to 3, 2,
// 1.
void TCCustom::LastPermutation() {
    Sort();
    Reverse();
}

bool TCCustom::NextPermutation() {
    ContainerRaise(cInvalidOperation);
}

bool TCCustom::PrevPermutation() {
    ContainerRaise(cInvalidOperation);
}

// Without levels, all items are siblings, so this is the plain predecessor, or -1 before the
// first. Handle is a copy, so the caller's variable keeps its value.
int32_t TCCustom::GetPrevSibling(int32_t Handle) {
    Prev(Handle);
    return Handle;
}

int32_t TCCustom::GetNextSibling(int32_t Handle) {
    Next(Handle);
    return Handle;
}

// A storage without levels accepts just -1, the root, as parent.
int32_t TCCustom::AddChildItem(int32_t AParent, const std::byte* Item) {
    KELM_CASSERT(AParent == -1, cAssertionFailure);
    return AddItem(Item);
}

int32_t TCCustom::AddRootItem(const std::byte* Item) {
    return AddItem(Item);
}

void TCCustom::ChangeParent(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}

bool TCCustom::HasPointerFields() const {
    for (TTCustom* View : FFields)
        if (View->IsPtr())
            return true;
    return false;
}

T_CJoin* T_CJoin::CreateJoined(TCCustom* Origin, TTCustom* Field) {
    return new T_CJoin(Origin, Field);
}

// FOrphan is tested first so that FParent is not touched when it is set. A parent already being
// destroyed is left to finish. Otherwise a heap parent goes along with its join, while one that is
// not on the heap stays alive and merely drops the view's delete handler and field.
T_CJoin::~T_CJoin() {
    FState = fsDestroying;
    if (FOrphan || FParent->State() == fsDestroying)
        return;
    if (FParent->OnHeap()) {
        delete FParent;
    } else {
        FParent->RemoveDeleteHandler(FView);
        FParent->DetachField(FView);
    }
}

void T_CJoin::SetItemSize(int Value) {
    TCCustom::SetItemSize(Value);
    if (Value >= FFieldSize) {
        FFieldSize = Value;
        // The field goes at the end of the parent's item, so the offset is read before the parent
        // grows: a parent item of 4 bytes and a Value of 8 give offset 4 and a parent item of 12.
        // Offset 0 means the field has no place yet.
        if (FOffset == 0)
            FOffset = FParent->ItemSize();
        FParent->SetItemSize(FParent->ItemSize() + Value);
    }
}

void T_CJoin::Put(int32_t Handle, const std::byte* Item) {
    std::byte* Field = FParent->Get(Handle) + FOffset;
    // Must precede the copy, while the old value is still in the field. Field was computed
    // earlier, so FieldDeleted must not move the parent's items.
    if (FView->NeedFieldDeleted())
        FView->FieldDeleted(Handle);
    std::memcpy(Field, Item, static_cast<size_t>(FFieldSize));
}
