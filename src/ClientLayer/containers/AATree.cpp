/*
 * Keeps items in a balanced search tree ordered by key, with at most one item per key. Additions
 * go through InsertKeyed, which descends from FRoot and repairs the shape with Skew and Split on
 * the way back. Removals go through Unlink, which takes a node out by way of DeleteNode and
 * Rebalance and leaves freeing it to the caller. Empty links and the root's parent point at
 * FBottom, a sentinel of level 0 and handle -1, so walks end there and not at null. FDeleted,
 * FLast and FSettled are shared by the recursive calls of one removal, so removals must not nest.
 */
#include "ClientLayer/containers/AATree.h"

#include "ClientLayer/containers/Views.h"

#include <algorithm>
#include <cstring>

TCAATree::TCAATree() {
    // The sentinel links to itself, so First on an empty tree stops at once and gives -1, and
    // Rebalance can read T->Right->Right even where T->Right is the sentinel.
    FBottomNode.Left = FBottomNode.Right = FBottomNode.Parent = FBottom;
    FMM = std::make_unique<TDefaultMM>(cHeaderSize);
}

TCAATree::~TCAATree() {
    Clear();
}

void TCAATree::SetItemSize(int Value) {
    if (Value != FItemSize) {
        // Nodes cut for the old size are still linked.
        KELM_CASSERT(FCount == 0, cInvalidOperation);
    }
    TCCustom::SetItemSize(Value);
    // Delete, Remove and Put copy a key in here before unlinking. At least one byte is kept, even
    // for an item size of 0.
    FKey.assign(static_cast<size_t>(std::max(Value, 1)), std::byte{0});
    // A cell holds the node header and then the item, because Data() finds the item cHeaderSize
    // bytes after the node.
    if (FMM)
        FMM->SetItemSize(Value + cHeaderSize);
}

void TCAATree::SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM) {
    TCCustom::SetMemoryManager(std::move(MM));
    // A new allocator has to learn the cell size with the header included. A null one is accepted
    // here and refused by NewNode.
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
    // Links are addresses, so a walk needs the handle stored in the node to report where it
    // stands.
    N(Node)->Handle = Node;
    ++FCount;
    return Node;
}

void TCAATree::DisposeNode(int32_t Node) {
    Release(N(Node));
}

void TCAATree::Release(TNode* Node) {
    // The address is at hand: the allocator need not look the handle up.
    FMM->FreeItem(Node->Handle, reinterpret_cast<std::byte*>(Node));
    --FCount;
}

void TCAATree::DisposeSubtree(int32_t Node) {
    if (Node == -1)
        return;
    // Children go first: their handles are read while this node is still allocated, and
    // NotifyDeleted runs before its bytes are given back.
    DisposeSubtree(N(Node)->Left->Handle);
    DisposeSubtree(N(Node)->Right->Handle);
    NotifyDeleted(Node);
    DisposeNode(Node);
}

void TCAATree::MoveNodeItem(int32_t Source, int32_t Destination) {
    FMoveItem(Data(N(Source)), Data(N(Destination)), static_cast<size_t>(FItemSize));
}

std::byte* TCAATree::Get(int32_t Handle) {
    // N(-1) is the sentinel, which has no item bytes behind its header.
    KELM_CASSERT(Handle != -1, cInvalidHandle);
    return Data(N(Handle));
}

TCAATree::TLinks TCAATree::Links(int32_t Handle) const {
    const TNode* Node = N(Handle);
    return {Node->Parent->Handle, Node->Left->Handle, Node->Right->Handle, Node->Level};
}

// Turns a left child of the same level into the parent, so that horizontal links point right.
// Example: 2 with left child 1, both on level 1, becomes 1 with right child 2. T is the link that
// led to the node, so assigning it reattaches the subtree.
void TCAATree::Skew(TNode*& T) {
    TNode* Node = T;
    TNode* Child = Node->Left;
    if (Child->Level != Node->Level || Node == FBottom)
        return;
    Node->Left = Child->Right;
    if (Node->Left != FBottom)
        Node->Left->Parent = Node;
    Child->Right = Node;
    Child->Parent = Node->Parent;
    Node->Parent = Child;
    T = Child;
}

// Breaks up two horizontal right links in a row by lifting the middle node one level. Example: 1,
// 2, 3 chained to the right on level 1 become 2 on level 2 with children 1 and 3. The sentinel
// tests keep its level at 0.
void TCAATree::Split(TNode*& T) {
    TNode* Node = T;
    TNode* Child = Node->Right;
    if (Child->Right->Level != Node->Level || Child == FBottom || Node == FBottom)
        return;
    Node->Right = Child->Left;
    if (Node->Right != FBottom)
        Node->Right->Parent = Node;
    Child->Left = Node;
    Child->Parent = Node->Parent;
    Node->Parent = Child;
    ++Child->Level;
    T = Child;
}

// On the way up, skew and split stop changing anything above the first node that keeps its
// place and its level, unless its right link just became a horizontal one: the levels above
// were valid before the insertion and see nothing new.
template <bool Int> TCAATree::TInsertResult TCAATree::InsertNode(TNode*& T, TNode* Parent, TNode* Node) {
    if (T == FBottom) {
        Node->Parent = Parent;
        Node->Left = Node->Right = FBottom;
        Node->Level = 1;
        // T refers to the link that was followed, so this hooks the node under its parent or, in
        // an empty tree, into FRoot.
        T = Node;
        return irInserted;
    }
    // Skew and split on the way back read the levels around both children.
    __builtin_prefetch(T->Left);
    __builtin_prefetch(T->Right);
    const int C = Cmp<Int>(Data(Node), Data(T));
    // An equal key is reported before a link or level has changed, so the caller still holds an
    // unlinked node.
    if (C == 0)
        return irExists;
    const bool Right = C > 0;
    const TInsertResult Result = InsertNode<Int>(Right ? T->Right : T->Left, T, Node);
    if (Result != irInserted)
        return Result;
    // Example: adding 2 to a tree holding just 1 leaves 1 in place on level 1, but its right link
    // is now horizontal, so the answer stays irInserted and a node above would still be checked
    // for a split.
    TNode* const Before = T;
    const int32_t LevelBefore = T->Level;
    Skew(T);
    Split(T);
    // A skew then a split can bring the same node back, one level up.
    if (T == Before && T->Level == LevelBefore && (!Right || T->Right->Level < T->Level))
        return irSettled;
    return irInserted;
}

TCAATree::TInsertResult TCAATree::InsertKeyed(TNode* Node) {
    return IntKeys() ? InsertNode<true>(FRoot, FBottom, Node) : InsertNode<false>(FRoot, FBottom, Node);
}

int32_t TCAATree::AddItem(const std::byte* Item) {
    const int32_t Handle = NewNode();
    TNode* Node = N(Handle);
    // The key is copied before the search, since InsertNode compares it from inside the new node.
    std::memcpy(Data(Node), Item, static_cast<size_t>(FFieldSize));
    if (InsertKeyed(Node) != irExists)
        return Handle;
    // The node was not linked, so giving it back is enough, and this also takes back the count
    // raised by NewNode.
    DisposeNode(Handle);
    return -1;
}

// Gives whether anything had to change.
bool TCAATree::Rebalance(TNode*& T) {
    TNode* Node = T;
    // A child may be at most one level below its parent. Example: a node on level 2 whose left
    // child is now the sentinel has M = 1, and 0 < 1 drops it to level 1. A node on level 1 has M
    // = 0 and passes.
    const int M = Node->Level - 1;
    if (Node->Left->Level >= M && Node->Right->Level >= M)
        return false;
    Node->Level = M;
    if (Node->Right->Level > M)
        Node->Right->Level = M;
    // Lowering the node can leave several nodes in a row on one level. The skews run first, from
    // the top down, to turn horizontal left links into right ones, because Split looks at right
    // links.
    Skew(T);
    Skew(T->Right);
    Skew(T->Right->Right);
    Split(T);
    Split(T->Right);
    return true;
}

// Once a node needs no rebalancing, none above it does: its level and place are unchanged and
// the levels above were valid before the deletion.
template <bool Int> bool TCAATree::DeleteNode(TNode*& T, const std::byte* Key) {
    if (T == FBottom)
        return false;
    // Rebalancing on the way back reads the levels of both children; fetch them early.
    __builtin_prefetch(T->Left);
    __builtin_prefetch(T->Right);
    // Every visited node overwrites FLast, and those whose key is not above Key overwrite
    // FDeleted. Going right on equality makes FLast the match's successor, or the match itself if
    // nothing is on its right. Example: deleting 2 from 1, 2, 3 rooted at 2 ends with FDeleted on
    // 2 and FLast on 3.
    FLast = T;
    bool Done;
    if (Cmp<Int>(Key, Data(T)) < 0) {
        Done = DeleteNode<Int>(T->Left, Key);
    } else {
        FDeleted = T;
        Done = DeleteNode<Int>(T->Right, Key);
    }
    // True in the deepest visited node if the key exists. For an absent key FDeleted is a smaller
    // neighbour or the sentinel, and nothing is unlinked.
    if (T == FLast && FDeleted != FBottom && Cmp<Int>(Key, Data(FDeleted)) == 0) {
        if (!FSuspendCallbacks)
            NotifyDeleted(FDeleted->Handle);
        if (FDeleted != FLast)
            std::memcpy(Data(FDeleted), Data(FLast), static_cast<size_t>(FFieldSize));
        // FLast is on level 1 and has no left child, so its right child or the sentinel can take
        // its place directly.
        TNode* Right = T->Right;
        if (Right != FBottom)
            Right->Parent = T->Parent;
        T = Right;
        FSettled = false;
        return true;
    }
    if (!FSettled && !Rebalance(T))
        FSettled = true;
    return Done;
}

// Gives the link that points at Node, to be overwritten by the caller. It relies on Node->Parent
// being current, which is why the rotations maintain it.
TCAATree::TNode*& TCAATree::LinkTo(TNode* Node) {
    TNode* Parent = Node->Parent;
    if (Parent == FBottom)
        return FRoot;
    return Parent->Left == Node ? Parent->Left : Parent->Right;
}

TCAATree::TNode* TCAATree::Unlink(const std::byte* Key) {
    FDeleted = FLast = FBottom;
    FSettled = false;
    TNode* Removed = nullptr;
    if (IntKeys() ? DeleteNode<true>(FRoot, Key) : DeleteNode<false>(FRoot, Key)) {
        Removed = FDeleted;
        // FLast is already out of the tree, while the matched node still stands in it. Its links
        // and level are taken over after DeleteNode has returned, because rebalancing may have
        // changed them. Relinking the survivor keeps its handle valid.
        if (FDeleted != FLast) {
            // The survivor keeps its own node and takes the removed node's place.
            TNode* Survivor = FLast;
            MoveNodeItem(Survivor->Handle, Removed->Handle);
            LinkTo(Removed) = Survivor;
            Survivor->Parent = Removed->Parent;
            Survivor->Left = Removed->Left;
            Survivor->Right = Removed->Right;
            Survivor->Level = Removed->Level;
            if (Survivor->Left != FBottom)
                Survivor->Left->Parent = Survivor;
            if (Survivor->Right != FBottom)
                Survivor->Right->Parent = Survivor;
        }
    }
    FDeleted = FLast = FBottom;
    return Removed;
}

// Searches by key although the node is known, because rebalancing needs the path down from the
// root. Unique keys make the search end at this node.
void TCAATree::Delete(int32_t Handle) {
    // The key is copied out: the unlinking writes another key into the matched node.
    std::memcpy(FKey.data(), Data(N(Handle)), static_cast<size_t>(FFieldSize));
    if (TNode* Removed = Unlink(FKey.data()))
        Release(Removed);
}

void TCAATree::Remove(const std::byte* Item) {
    std::memcpy(FKey.data(), Item, static_cast<size_t>(FFieldSize));
    if (TNode* Removed = Unlink(FKey.data()))
        Release(Removed);
}

// Changes the key by taking the node out and linking the same node in again, so Handle survives.
// Neither Unlink nor InsertKeyed touches FCount.
void TCAATree::Put(int32_t Handle, const std::byte* Item) {
    KELM_CASSERT(Handle != -1, cInvalidHandle);
    TNode* Node = N(Handle);
    std::vector<std::byte> NewKey(Item, Item + FFieldSize);
    std::vector<std::byte> Saved(Data(Node), Data(Node) + FItemSize);
    std::memcpy(FKey.data(), Data(Node), static_cast<size_t>(FFieldSize));
    // The item lives on, so the notice of its deletion is held back; the replaced key is reported
    // on its own below.
    FSuspendCallbacks = true;
    TNode* Removed;
    try {
        Removed = Unlink(FKey.data());
    } catch (...) {
        FSuspendCallbacks = false;
        throw;
    }
    FSuspendCallbacks = false;
    // Unlinking may have written the successor's key into this node. The old bytes return so that
    // FieldDeleted sees the old key and the other fields are kept.
    std::memcpy(Data(Node), Saved.data(), Saved.size());
    if (FField && FField->NeedFieldDeleted())
        FField->FieldDeleted(Handle);
    if (!Removed)
        ContainerRaise(cGeneralError);
    KELM_CASSERT(Removed == Node, cAssertionFailure);
    std::memcpy(Data(Node), NewKey.data(), NewKey.size());
    // If another item holds the new key, the changed item is dropped and Handle dies with it: with
    // keys 1 and 2, putting 2 into the node of 1 leaves the existing 2.
    if (InsertKeyed(Node) == irExists) {
        NotifyDeleted(Handle);
        DisposeNode(Handle);
    }
}

void TCAATree::Clear() {
    if (FCount == 0)
        return;
    // With no fields to notify and an allocator that can drop its cells at once, the visit to each
    // node is skipped. Otherwise DisposeSubtree brings FCount down to 0 node by node.
    if (FDelFields.empty() && FMM->ClearOverridesFree())
        FCount = 0;
    else
        DisposeSubtree(FRoot->Handle);
    FMM->Clear();
    FBottomNode.Level = 0;
    FBottomNode.Left = FBottomNode.Right = FBottom;
    FRoot = FDeleted = FLast = FBottom;
}

// The key alone decides where an item stands, so this and the other operations that place items by
// position raise an error.
int32_t TCAATree::Insert(int32_t) {
    ContainerRaise(cInvalidOperation);
}
int32_t TCAATree::InsertAfter(int32_t) {
    ContainerRaise(cInvalidOperation);
}
int32_t TCAATree::InsertItem(int32_t, const std::byte*) {
    ContainerRaise(cInvalidOperation);
}
int32_t TCAATree::InsertAfterItem(int32_t, const std::byte*) {
    ContainerRaise(cInvalidOperation);
}
void TCAATree::Swap(int32_t, int32_t) {
    ContainerRaise(cInvalidOperation);
}
void TCAATree::Swap(int32_t, int32_t, int32_t) {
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
    // Nodes store no positions, so reaching an index takes that many steps from the smallest key.
    int32_t H = First();
    for (int I = 0; I < Index && H != -1; ++I)
        Next(H);
    return H;
}

int32_t TCAATree::First() {
    TNode* Node = FRoot;
    while (Node->Left != FBottom)
        Node = Node->Left;
    return Node->Handle;
}

int32_t TCAATree::Last() {
    TNode* Node = FRoot;
    while (Node->Right != FBottom)
        Node = Node->Right;
    return Node->Handle;
}

void TCAATree::Next(int32_t& Handle) {
    TNode* Node = N(Handle);
    if (Node->Right != FBottom) {
        Node = Node->Right;
        while (Node->Left != FBottom)
            Node = Node->Left;
        Handle = Node->Handle;
        return;
    }
    // With no right subtree, the successor is the first ancestor reached from its left side.
    // Example: in 1, 2, 3 rooted at 2, going on from 1 gives 2, while 3 climbs past 2 to the
    // sentinel and gives -1.
    TNode* Parent = Node->Parent;
    while (Parent != FBottom && Parent->Right == Node) {
        Node = Parent;
        Parent = Parent->Parent;
    }
    Handle = Parent->Handle;
}

void TCAATree::Prev(int32_t& Handle) {
    TNode* Node = N(Handle);
    if (Node->Left != FBottom) {
        Node = Node->Left;
        while (Node->Right != FBottom)
            Node = Node->Right;
        Handle = Node->Handle;
        return;
    }
    TNode* Parent = Node->Parent;
    while (Parent != FBottom && Parent->Left == Node) {
        Node = Parent;
        Parent = Parent->Parent;
    }
    Handle = Parent->Handle;
}

int32_t TCAATree::Find(const std::byte* Item) {
    return IntKeys() ? FindNode<true>(Item) : FindNode<false>(Item);
}

template <bool Int> int32_t TCAATree::FindNode(const std::byte* Item) const {
    TNode* Node = FRoot;
    while (Node != FBottom) {
        const int C = Cmp<Int>(Item, Data(Node));
        if (C == 0)
            return Node->Handle;
        Node = C < 0 ? Node->Left : Node->Right;
    }
    return -1;
}

int TCAATree::Height(const TNode* Node) const {
    if (Node == FBottom)
        return 0;
    // Horizontal links count too, so 1 with right child 2 has height 2 although both are on level
    // 1.
    return 1 + std::max(Height(Node->Left), Height(Node->Right));
}

int TCAATree::TreeHeight() const {
    return Height(FRoot);
}
