/*
 * Keeps fixed-size items packed in one byte block and works on them with index arithmetic and
 * block moves. The slots between the count and the capacity are spare; Grow and SetCount obtain
 * them through SetCapacity. Removal calls NotifyDeleted while the item's bytes are still in place
 * and closes the gap afterwards. When FSorted is set, AddItem and Find use the binary search in
 * Search, so the items must already be in the order that Compare reports. QuickSort,
 * HandleQuickSort, Reverse and RandomShuffle move items through Swap.
 */
#include "ClientLayer/containers/Vector.h"

#include "ClientLayer/containers/Shared.h"
#include "ClientLayer/containers/Views.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

TCVector::TCVector() {
    FInitZero = true;
}

TCVector::~TCVector() {
    // Goes through Clear so that NotifyDeleted still runs for each remaining item before the block
    // is freed.
    Clear();
}

void TCVector::SetItemSize(int Value) {
    KELM_CASSERT(FCount == 0 || Value == FItemSize, cInvalidOperation);
    TCCustom::SetItemSize(Value);
    // FCapacity counts items, so a new item size means a new byte length: capacity 4 with 12-byte
    // items takes 48 bytes.
    FBuf.assign(static_cast<size_t>(FCapacity) * static_cast<size_t>(Value), std::byte{0});
}

void TCVector::SetCapacity(int Value) {
    // Capacity may not cut off live items; a caller that shrinks has to lower FCount first, as
    // SetCount and Delete do.
    KELM_CASSERT(Value >= FCount, cInvalidCapacity);
    if (Value == FCapacity)
        return;
    // The added part is zero-filled either way (the block is a vector of bytes).
    FBuf.resize(static_cast<size_t>(Value) * static_cast<size_t>(FItemSize));
    FCapacity = Value;
}

void TCVector::Grow() {
    // From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4, then 16, then a
    // quarter of the current size, so that large vectors are not resized too often.
    SetCapacity(FCapacity + (FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4)));
}

void TCVector::SetCount(int Value) {
    KELM_CASSERT(Value >= 0, cInvalidCount);
    // Dropped items are announced from the last one down while FCount still includes them, so each
    // handle is valid when its handlers run.
    for (int32_t H = FCount - 1; H >= Value; --H)
        NotifyDeleted(H);
    const int Old = FCount;
    if (Value > FCapacity || (FGrowDown && Value < FCapacity)) {
        // SetCapacity refuses a value below FCount, so the count comes down first. Growth here is
        // to exactly Value, without the slack that Grow adds.
        FCount = std::min(FCount, Value);
        SetCapacity(Value);
    }
    FCount = Value;
    // Slots past the old count can still hold bytes of deleted items, hence the fill. With
    // FInitZero false the new items start with whatever the slot contains.
    if (Value > Old && FInitZero)
        std::memset(At(Old), 0, static_cast<size_t>(Value - Old) * static_cast<size_t>(FItemSize));
}

std::byte* TCVector::Get(int32_t Handle) {
    KELM_CASSERT(Valid(Handle), cInvalidHandle);
    return At(Handle);
}

void TCVector::Put(int32_t Handle, const std::byte* Item) {
    KELM_CASSERT(Valid(Handle), cInvalidHandle);
    // The old value is about to be overwritten, so a field that asked for it hears of it first.
    if (FField && FField->NeedFieldDeleted())
        FField->FieldDeleted(Handle);
    // Writes FFieldSize bytes, not FItemSize; memmove allows Item to point into this same block.
    std::memmove(At(Handle), Item, static_cast<size_t>(FFieldSize));
}

int32_t TCVector::Insert(int32_t Handle) {
    // First() is -1 on an empty vector, so inserting at First() works there too.
    if (FCount == 0 && Handle == -1)
        Handle = 0;
    KELM_CASSERT(Handle >= 0 && Handle <= FCount, cInvalidHandle);
    if (FCount == FCapacity)
        Grow();
    // Growing has to come first, because the tail moves up into slot FCount. With Handle equal to
    // FCount nothing moves and the item is appended.
    std::memmove(At(Handle + 1), At(Handle), static_cast<size_t>(FCount - Handle) * static_cast<size_t>(FItemSize));
    if (FInitZero)
        std::memset(At(Handle), 0, static_cast<size_t>(FItemSize));
    ++FCount;
    return Handle;
}

int32_t TCVector::AddItem(const std::byte* Item) {
    // The item may lie inside the block, which an insertion moves.
    std::vector<std::byte> Key(Item, Item + FFieldSize);
    int32_t H = FCount;
    if (FSorted) {
        int32_t Insertion;
        // Without a match Search has already set the place. On a match the new item goes in front
        // of the equal ones: adding 20 to 10 20 20 30 gives H = 1.
        if (Search(Key.data(), Insertion) != -1)
            Insertion = FindFirstEqual(Key.data());
        H = Insertion;
    }
    if (H < FCount) {
        Insert(H);
    } else {
        if (FCount == FCapacity)
            Grow();
        if (FInitZero)
            std::memset(At(FCount), 0, static_cast<size_t>(FItemSize));
        ++FCount;
    }
    std::memcpy(At(H), Key.data(), Key.size());
    return H;
}

void TCVector::Delete(int32_t Handle) {
    KELM_CASSERT(Valid(Handle), cInvalidHandle);
    NotifyDeleted(Handle);
    std::memmove(At(Handle), At(Handle + 1), static_cast<size_t>(FCount - Handle - 1) * static_cast<size_t>(FItemSize));
    --FCount;
    if (FGrowDown)
        SetCapacity(FCount);
}

void TCVector::Clear() {
    SetCount(0);
    if (FGrowDown)
        SetCapacity(0);
}

void TCVector::Swap(int32_t Handle1, int32_t Handle2) {
    KELM_CASSERT(Valid(Handle1) && Valid(Handle2), cInvalidHandle);
    if (Handle1 != Handle2)
        FSwapItem(At(Handle1), At(Handle2), FTemp.data(), static_cast<size_t>(FItemSize));
}

void TCVector::Move(int32_t Current, int32_t New) {
    KELM_CASSERT(Valid(Current) && Valid(New), cInvalidHandle);
    if (Current == New)
        return;
    // FTemp holds the moving item while the ones in between close up, so it must have room for
    // FItemSize bytes. Move(1, 3) on a b c d shifts c and d down and gives a c d b.
    const size_t Size = static_cast<size_t>(FItemSize);
    std::memcpy(FTemp.data(), At(Current), Size);
    if (Current < New)
        std::memmove(At(Current), At(Current + 1), static_cast<size_t>(New - Current) * Size);
    else
        std::memmove(At(New + 1), At(New), static_cast<size_t>(Current - New) * Size);
    std::memcpy(At(New), FTemp.data(), Size);
}

void TCVector::Copy(int32_t Source, int32_t Destination) {
    KELM_CASSERT(Valid(Source) && Valid(Destination), cInvalidHandle);
    NotifyDeleted(Destination);
    // The raw bytes are copied only when NotifyCopied returns false; true means the copy needs no
    // further work here.
    if (!NotifyCopied(Source, Destination))
        std::memmove(At(Destination), At(Source), static_cast<size_t>(FItemSize));
}

int32_t TCVector::Search(const std::byte* P, int32_t& Insertion) {
    if (FCount == 0) {
        Insertion = 0;
        return -1;
    }
    int32_t Lo = 0, Hi = FCount - 1;
    // Narrows to two neighbours and decides between them afterwards. For 25 in 10 20 30 40, Mid =
    // 1 sets Lo to 1 and Mid = 2 sets Hi to 2; neither matches, 25 lies above 20 but not above 30,
    // so Insertion is 2 and the result -1. Insertion equals FCount when P is above the last item.
    while (Hi - Lo > 1) {
        const int32_t Mid = Lo + (Hi - Lo) / 2;
        if (Compare(At(Mid), P) < 0)
            Lo = Mid;
        else
            Hi = Mid;
    }
    if (Compare(At(Lo), P) == 0)
        return Insertion = Lo;
    if (Compare(At(Hi), P) == 0)
        return Insertion = Hi;
    Insertion = Compare(P, At(Hi)) > 0 ? Hi + 1 : (Compare(P, At(Lo)) > 0 ? Hi : Lo);
    return -1;
}

int32_t TCVector::Find(const std::byte* Item) {
    if (!FSorted)
        return TCCustom::Find(Item);
    int32_t Insertion;
    return Search(Item, Insertion);
}

int32_t TCVector::FindFirstEqual(const std::byte* Item) {
    int32_t H = Find(Item);
    // Equal items are adjacent in a sorted vector, so stepping back reaches the first of them. A
    // result of -1 from Find skips the loop.
    if (FSorted)
        while (H > 0 && Compare(At(H - 1), Item) == 0)
            --H;
    return H;
}

void TCVector::FindNextEqual(const std::byte* Item, int32_t& Handle) {
    if (Handle == -1)
        return;
    if (Handle >= FCount - 1) {
        Handle = -1;
        return;
    }
    ++Handle;
    // In sorted order a further match can only be the direct neighbour, so one comparison settles
    // it; unsorted items need a scan to the end.
    if (FSorted) {
        if (Compare(At(Handle), Item) != 0)
            Handle = -1;
        return;
    }
    while (Handle < FCount && Compare(At(Handle), Item) != 0)
        ++Handle;
    if (Handle >= FCount)
        Handle = -1;
}

int32_t TCVector::FindMin() {
    if (FCount == 0)
        return -1;
    return FSorted ? 0 : TCCustom::FindMin();
}

int32_t TCVector::FindMax() {
    if (FCount == 0)
        return -1;
    return FSorted ? FCount - 1 : TCCustom::FindMax();
}

void TCVector::RemoveAll(const std::byte* Item) {
    // Item may point at an item in this block, which the moves below would overwrite during the
    // comparisons.
    std::vector<std::byte> Key(Item, Item + FFieldSize);
    const size_t Size = static_cast<size_t>(FItemSize);
    if (FSorted) {
        const int32_t From = FindFirstEqual(Key.data());
        if (From == -1)
            return;
        int32_t To = From;
        while (To < FCount && Compare(At(To), Key.data()) == 0)
            NotifyDeleted(To++);
        std::memmove(At(From), At(To), static_cast<size_t>(FCount - To) * Size);
        FCount -= To - From;
    } else {
        // Kept is the slot for the next survivor and never passes H, so no unread item is
        // overwritten. Removing 5 from 5 3 5 7 puts 3 in slot 0 and 7 in slot 1, leaving a count
        // of 2.
        int32_t Kept = 0;
        for (int32_t H = 0; H < FCount; ++H) {
            if (Compare(At(H), Key.data()) == 0) {
                NotifyDeleted(H);
                continue;
            }
            if (Kept != H)
                std::memmove(At(Kept), At(H), Size);
            ++Kept;
        }
        FCount = Kept;
    }
    if (FGrowDown)
        SetCapacity(FCount);
}

void TCVector::Reverse(int32_t AFirst, int32_t ALast) {
    if (AFirst == -1 || ALast == -1)
        return;
    if (AFirst > ALast)
        std::swap(AFirst, ALast);
    while (AFirst < ALast)
        Swap(AFirst++, ALast--);
}

void TCVector::Rotate(int32_t AFirst, int32_t ALast, int Shift) {
    if (AFirst > ALast)
        std::swap(AFirst, ALast);
    KELM_CASSERT(AFirst >= 0 && ALast < FCount, cInvalidHandle);
    const int N = ALast - AFirst + 1;
    // A positive Shift moves items towards the end. C++ keeps the sign of the dividend in %, so N
    // is added to bring K into 0..N-1. For 1 2 3 4 5 and Shift 1, K is 4; the three reversals give
    // 4 3 2 1 5, the same again, then 5 1 2 3 4.
    const int K = ((-Shift) % N + N) % N;
    if (K == 0)
        return;
    Reverse(AFirst, AFirst + K - 1);
    Reverse(AFirst + K, ALast);
    Reverse(AFirst, ALast);
}

bool TCVector::Permute(int Sign) {
    auto Below = [&](int32_t A, int32_t B) { return Sign * Compare(At(A), At(B)) < 0; };
    // Finds the last item that is below its successor; everything after it is in falling order.
    // With 1 3 2 and Sign 1 that is the 1: the tail is reversed to 2 3, and the 1 changes places
    // with the first larger item, giving 2 1 3. Sign -1 turns the comparison round. At the last
    // permutation the result is false and the items stay as they are.
    int32_t N = FCount - 2;
    while (N >= 0 && !Below(N, N + 1))
        --N;
    if (N < 0)
        return false;
    Reverse(N + 1, FCount - 1);
    int32_t A = N + 1;
    while (!Below(N, A))
        ++A;
    Swap(N, A);
    // Keep the tail ordered: walk the swapped item to its place.
    while (A + 1 < FCount && Below(A + 1, A)) {
        Swap(A, A + 1);
        ++A;
    }
    while (A > N + 1 && Below(A, A - 1)) {
        Swap(A, A - 1);
        --A;
    }
    return true;
}

bool TCVector::NextPermutation() {
    return Permute(1);
}

bool TCVector::PrevPermutation() {
    return Permute(-1);
}

void TCVector::Sort(int32_t AFirst, int32_t ALast) {
    if (FCount < 2)
        return;
    // The view's own sorter orders raw values, which is right only while its default order rules.
    if (FieldCount() == 1) {
        if (const TSortMemoryRange Sorter = GetField(0)->SortMemoryRange()) {
            Sorter(FBuf.data(), AFirst, ALast);
            return;
        }
    }
    QuickSort(AFirst, ALast);
}

void TCVector::Sort(const TCompareMethod& Compare, int32_t AFirst, int32_t ALast) {
    if (FCount < 2)
        return;
    // QuickSort takes no comparer, so the given one stands in for FCompareValue while it runs and
    // the old one is put back even if a comparison throws.
    const TCompareMethod Own = FCompareValue;
    FCompareValue = Compare;
    try {
        QuickSort(AFirst, ALast);
    } catch (...) {
        FCompareValue = Own;
        throw;
    }
    FCompareValue = Own;
}

void TCVector::Sort(TTCustom* Field, const THandleCompare& Compare, int32_t AFirst, int32_t ALast) {
    if (FCount == 0)
        return;
    KELM_CASSERT(Valid(AFirst) && Valid(ALast), cAssertionFailure);
    // HandleQuickSort reads these two members, so they are set for this call alone and cleared on
    // both ways out. A comparer must not start another sort of this kind on the same vector.
    FSortCompare = Compare;
    FSortField = Field;
    try {
        HandleQuickSort(AFirst, ALast);
    } catch (...) {
        FSortCompare = nullptr;
        FSortField = nullptr;
        throw;
    }
    FSortCompare = nullptr;
    FSortField = nullptr;
}

void TCVector::QuickSort(int32_t Lo, int32_t Hi) {
    while (Lo < Hi) {
        // The pivot is tracked by index, not copied, so P has to follow it whenever a swap moves
        // it. With 3 1 2 the pivot is the 1 at index 1; swapping indexes 0 and 1 moves it to 0,
        // and P changes with it. The left part is sorted by recursion, the right part by the outer
        // loop.
        int32_t I = Lo, J = Hi, P = Lo + (Hi - Lo) / 2;
        do {
            while (Compare(At(I), At(P)) < 0)
                ++I;
            while (Compare(At(J), At(P)) > 0)
                --J;
            if (I <= J) {
                Swap(I, J);
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (Lo < J)
            QuickSort(Lo, J);
        Lo = I;
    }
}

void TCVector::HandleQuickSort(int32_t Lo, int32_t Hi) {
    while (Lo < Hi) {
        // Partitions as QuickSort does, but the comparer receives handles and can read more than
        // the leading bytes of an item.
        int32_t I = Lo, J = Hi, P = Lo + (Hi - Lo) / 2;
        do {
            while (FSortCompare(FSortField, I, P) < 0)
                ++I;
            while (FSortCompare(FSortField, J, P) > 0)
                --J;
            if (I <= J) {
                Swap(I, J);
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (Lo < J)
            HandleQuickSort(Lo, J);
        Lo = I;
    }
}

void TCVector::RandomShuffle(int32_t AFirst, int32_t ALast) {
    if (AFirst == ALast)
        return;
    if (AFirst > ALast)
        std::swap(AFirst, ALast);
    KELM_CASSERT(Valid(AFirst) && Valid(ALast), cAssertionFailure);
    // Each thread has its own generator, seeded on first use, so concurrent shuffles share no
    // random state.
    static thread_local std::mt19937 Random(std::random_device{}());
    const int32_t N = ALast - AFirst + 1;
    for (int32_t I = AFirst; I <= ALast; ++I)
        Swap(I, AFirst + std::uniform_int_distribution<int32_t>(0, N - 1)(Random));
}

void TCVector::SaveToStream(TStream& Stream, TFileFormat Format) {
    if (Format != ffBinary || FieldCount() == 0 || HasPointerFields()) {
        GeneralSave(Stream, Format);
        return;
    }
    // Items go out as they lie in memory, with neither count nor header; pointer values would mean
    // nothing to a later reader, so such fields take the general route.
    Stream.WriteBuffer(FBuf.data(), static_cast<int64_t>(FCount) * FItemSize);
}

void TCVector::LoadFromStream(TStream& Stream, TFileFormat Format) {
    if (Format != ffBinary || FieldCount() == 0 || HasPointerFields()) {
        GeneralLoad(Stream, Format);
        return;
    }
    // The item count comes from what is left in the stream: 24 bytes at 8 per item make 3. The
    // data therefore has to be the last thing in the stream.
    const int64_t Items = (Stream.Size() - Stream.Position()) / FItemSize;
    KELM_CASSERT(Items <= std::numeric_limits<int32_t>::max(), cInvalidCapacity);
    SetCapacity(static_cast<int>(Items));
    SetCount(static_cast<int>(Items));
    Stream.ReadBuffer(FBuf.data(), Items * FItemSize);
}
