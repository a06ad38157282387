#include "ClientLayer/containers/AATree.h"

#include <algorithm>
#include <cstring>

TCAATree::TCAATree() {
    FMM = std::make_unique<TDefaultMM>(cHeaderSize);
}

TCAATree::~TCAATree() {
    Clear();
}

void TCAATree::SetItemSize(int Value) {
    TCCustom::SetItemSize(Value);
    FKey.assign(static_cast<size_t>(std::max(Value, 1)), std::byte{0});
    if (FMM)
        FMM->SetItemSize(Value + cHeaderSize);
}

void TCAATree::SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM) {
    TCCustom::SetMemoryManager(std::move(MM));
    if (FMM)
        FMM->SetItemSize(FItemSize + cHeaderSize);
}

void TCAATree::SetCount(int Value) {
    KELM_CASSERT(Value == 0, cInvalidOperation);
    Clear();
}

int32_t TCAATree::NewNode() {
    // A tree without an allocator cannot hold items.
    KELM_CASSERT(FMM != nullptr, cInvalidOperation);
    const int32_t Node = FMM->AllocItem();
    ++FCount;
    return Node;
}

void TCAATree::DisposeNode(int32_t Node) {
    FMM->FreeItem(Node);
    --FCount;
}

void TCAATree::DisposeSubtree(int32_t Node) {
    if (Node == cBottom)
        return;
    DisposeSubtree(N(Node)->Left);
    DisposeSubtree(N(Node)->Right);
    NotifyDeleted(Node);
    DisposeNode(Node);
}

std::byte* TCAATree::Get(int32_t Handle) {
    KELM_CASSERT(Handle != -1, cInvalidHandle);
    return Data(Handle);
}

void TCAATree::Skew(int32_t& T) {
    if (T == cBottom)
        return;
    T_AATreeItem* Node = N(T);
    const int32_t L = Node->Left;
    if (L == cBottom || N(L)->Level != Node->Level)
        return;
    T_AATreeItem* Child = N(L);
    Node->Left = Child->Right;
    if (Node->Left != cBottom)
        N(Node->Left)->Parent = T;
    Child->Right = T;
    Child->Parent = Node->Parent;
    Node->Parent = L;
    T = L;
}

void TCAATree::Split(int32_t& T) {
    if (T == cBottom)
        return;
    T_AATreeItem* Node = N(T);
    const int32_t R = Node->Right;
    if (R == cBottom || N(R)->Right == cBottom || N(N(R)->Right)->Level != Node->Level)
        return;
    T_AATreeItem* Child = N(R);
    Node->Right = Child->Left;
    if (Node->Right != cBottom)
        N(Node->Right)->Parent = T;
    Child->Left = T;
    Child->Parent = Node->Parent;
    Node->Parent = R;
    ++Child->Level;
    T = R;
}

bool TCAATree::InsertNode(int32_t& T, int32_t Parent, int32_t Node) {
    if (T == cBottom) {
        T_AATreeItem* New = N(Node);
        New->Parent = Parent;
        New->Left = New->Right = cBottom;
        New->Level = 1;
        T = Node;
        return true;
    }
    const int C = Compare(Data(Node), Data(T));
    bool Done;
    if (C > 0)
        Done = InsertNode(N(T)->Right, T, Node);
    else if (C < 0)
        Done = InsertNode(N(T)->Left, T, Node);
    else
        return false;
    if (Done) {
        Skew(T);
        Split(T);
    }
    return Done;
}

int32_t TCAATree::AddItem(const std::byte* Item) {
    const int32_t Node = NewNode();
    std::memcpy(Data(Node), Item, static_cast<size_t>(FFieldSize));
    if (InsertNode(FRoot, cBottom, Node))
        return Node;
    DisposeNode(Node);
    return -1;
}

void TCAATree::Rebalance(int32_t& T) {
    T_AATreeItem* Node = N(T);
    const int M = Node->Level - 1;
    if (N(Node->Left)->Level >= M && N(Node->Right)->Level >= M)
        return;
    Node->Level = M;
    if (Node->Right != cBottom && N(Node->Right)->Level > M)
        N(Node->Right)->Level = M;
    Skew(T);
    Skew(N(T)->Right);
    if (N(T)->Right != cBottom)
        Skew(N(N(T)->Right)->Right);
    Split(T);
    Split(N(T)->Right);
}

bool TCAATree::DeleteNode(int32_t& T, const std::byte* Key) {
    if (T == cBottom)
        return false;
    FLast = T;
    bool Done;
    if (Compare(Key, Data(T)) < 0) {
        Done = DeleteNode(N(T)->Left, Key);
    } else {
        FDeleted = T;
        Done = DeleteNode(N(T)->Right, Key);
    }
    if (T == FLast && FDeleted != cBottom && Compare(Key, Data(FDeleted)) == 0) {
        if (!FSuspendCallbacks)
            NotifyDeleted(FDeleted);
        if (FDeleted != FLast)
            std::memcpy(Data(FDeleted), Data(FLast), static_cast<size_t>(FFieldSize));
        const int32_t Right = N(T)->Right;
        if (Right != cBottom)
            N(Right)->Parent = N(T)->Parent;
        T = Right;
        return true;
    }
    Rebalance(T);
    return Done;
}

int32_t& TCAATree::LinkTo(int32_t Node) {
    const int32_t Parent = N(Node)->Parent;
    if (Parent == cBottom)
        return FRoot;
    return N(Parent)->Left == Node ? N(Parent)->Left : N(Parent)->Right;
}

// The survivor leaves its own place (already unlinked) and takes the removed node's.
void TCAATree::TakePlace(int32_t Survivor, int32_t Removed) {
    T_AATreeItem* From = N(Removed);
    T_AATreeItem* To = N(Survivor);
    LinkTo(Removed) = Survivor;
    To->Parent = From->Parent;
    To->Left = From->Left;
    To->Right = From->Right;
    To->Level = From->Level;
    if (To->Left != cBottom)
        N(To->Left)->Parent = Survivor;
    if (To->Right != cBottom)
        N(To->Right)->Parent = Survivor;
}

void TCAATree::Delete(int32_t Handle) {
    // The key is copied out: the unlinking writes another key into the matched node.
    std::memcpy(FKey.data(), Data(Handle), static_cast<size_t>(FFieldSize));
    FDeleted = FLast = cBottom;
    if (DeleteNode(FRoot, FKey.data())) {
        if (FDeleted != FLast)
            TakePlace(FLast, FDeleted);
        DisposeNode(FDeleted);
    }
    FDeleted = FLast = cBottom;
}

void TCAATree::Put(int32_t Handle, const std::byte* Item) {
    KELM_CASSERT(Handle != -1, cInvalidHandle);
    std::vector<std::byte> NewKey(Item, Item + FFieldSize);
    std::memcpy(FTemp.data(), Data(Handle), static_cast<size_t>(FItemSize));
    std::memcpy(FKey.data(), Data(Handle), static_cast<size_t>(FFieldSize));
    FDeleted = FLast = cBottom;
    FSuspendCallbacks = true;
    bool Found;
    try {
        Found = DeleteNode(FRoot, FKey.data());
    } catch (...) {
        FSuspendCallbacks = false;
        throw;
    }
    FSuspendCallbacks = false;
    const int32_t Removed = FDeleted;
    if (Found && FDeleted != FLast)
        TakePlace(FLast, FDeleted);
    FDeleted = FLast = cBottom;
    std::memcpy(Data(Handle), FTemp.data(), static_cast<size_t>(FItemSize));
    if (!Found)
        ContainerRaise(cGeneralError);
    KELM_CASSERT(Removed == Handle, cAssertionFailure);
    std::memcpy(Data(Handle), NewKey.data(), NewKey.size());
    if (!InsertNode(FRoot, cBottom, Handle)) {
        NotifyDeleted(Handle);
        DisposeNode(Handle);
    }
}

void TCAATree::Clear() {
    if (FCount == 0)
        return;
    if (FDelFields.empty() && FMM->ClearOverridesFree())
        FCount = 0;
    else
        DisposeSubtree(FRoot);
    FMM->Clear();
    FBottom = {cBottom, cBottom, cBottom, 0};
    FRoot = FDeleted = FLast = cBottom;
}

int32_t TCAATree::Insert(int32_t) {
    ContainerRaise(cInvalidOperation);
}
int32_t TCAATree::InsertAfter(int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCAATree::Swap(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCAATree::Move(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCAATree::Copy(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}

int32_t TCAATree::GetHandle(int Index) {
    if (Index >= FCount)
        return -1;
    int32_t H = First();
    for (int I = 0; I < Index && H != -1; ++I)
        Next(H);
    return H;
}

int32_t TCAATree::First() {
    if (FRoot == cBottom)
        return -1;
    int32_t H = FRoot;
    while (N(H)->Left != cBottom)
        H = N(H)->Left;
    return H;
}

int32_t TCAATree::Last() {
    if (FRoot == cBottom)
        return -1;
    int32_t H = FRoot;
    while (N(H)->Right != cBottom)
        H = N(H)->Right;
    return H;
}

void TCAATree::Next(int32_t& Handle) {
    const T_AATreeItem* Node = N(Handle);
    if (Node->Right != cBottom) {
        Handle = Node->Right;
        while (N(Handle)->Left != cBottom)
            Handle = N(Handle)->Left;
        return;
    }
    int32_t Parent = Node->Parent;
    while (Parent != cBottom && N(Parent)->Right == Handle) {
        Handle = Parent;
        Parent = N(Parent)->Parent;
    }
    Handle = Parent;
}

void TCAATree::Prev(int32_t& Handle) {
    const T_AATreeItem* Node = N(Handle);
    if (Node->Left != cBottom) {
        Handle = Node->Left;
        while (N(Handle)->Right != cBottom)
            Handle = N(Handle)->Right;
        return;
    }
    int32_t Parent = Node->Parent;
    while (Parent != cBottom && N(Parent)->Left == Handle) {
        Handle = Parent;
        Parent = N(Parent)->Parent;
    }
    Handle = Parent;
}

int32_t TCAATree::Find(const std::byte* Item) {
    int32_t H = FRoot;
    while (H != cBottom) {
        const int C = Compare(Item, Data(H));
        if (C == 0)
            return H;
        H = C < 0 ? N(H)->Left : N(H)->Right;
    }
    return -1;
}

int TCAATree::Height(int32_t Node) const {
    if (Node == cBottom)
        return 0;
    return 1 + std::max(Height(N(Node)->Left), Height(N(Node)->Right));
}

int TCAATree::TreeHeight() const {
    return Height(FRoot);
}
