#pragma once

#include "ClientLayer/containers/Storage.h"

#include <cstring>

// The ordered storage: an AA (Andersson) tree keyed by field 0, keys unique. Nodes link to each
// other by address; a handle is the allocator's 32-bit name of the item's node, kept in the
// node, stable for the life of the item.
class TCAATree : public TCCustom {
public:
    struct T_AATreeItem {
        T_AATreeItem* Parent;
        T_AATreeItem* Left;
        T_AATreeItem* Right;
        int32_t Level;
        int32_t Handle;
        // the item's bytes follow the header
    };
    static constexpr int cHeaderSize = static_cast<int>(sizeof(T_AATreeItem));

    // A node's links as handles (-1 for the bottom node), for checks of the tree's shape.
    struct TLinks {
        int32_t Parent, Left, Right, Level;
    };

    TCAATree();
    ~TCAATree() override;

    TStorageClass ClassType() const override { return &StorageClass<TCAATree>; }
    void SetItemSize(int Value) override;
    void SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM) override;
    void SetCount(int Value) override;

    std::byte* Get(int32_t Handle) override;
    void Put(int32_t Handle, const std::byte* Item) override;
    int32_t AddItem(const std::byte* Item) override;
    void Delete(int32_t Handle) override;
    void Clear() override;
    int32_t Insert(int32_t Handle) override;
    int32_t InsertAfter(int32_t Handle) override;
    int32_t InsertItem(int32_t Handle, const std::byte* Item) override;
    int32_t InsertAfterItem(int32_t Handle, const std::byte* Item) override;
    using TCCustom::Swap;
    void Swap(int32_t Handle1, int32_t Handle2) override;
    void Swap(int32_t First1, int32_t Last1, int32_t First2) override;
    void Move(int32_t Current, int32_t New) override;
    void Copy(int32_t Source, int32_t Destination) override;
    void Grow() override {}
    int32_t GetHandle(int Index) override;

    int32_t First() override;
    int32_t Last() override;
    void Next(int32_t& N) override;
    void Prev(int32_t& N) override;

    using TCCustom::Sort;
    void Sort(int32_t, int32_t) override {}
    void Sort(const TCompareMethod&, int32_t, int32_t) override {}
    void Sort(TTCustom*, const THandleCompare&, int32_t, int32_t) override {}
    void Sort(const std::vector<TTCustom*>&, int32_t, int32_t) override {}

    int32_t Find(const std::byte* Item) override;
    int32_t FindFirstEqual(const std::byte* Item) override { return Find(Item); }
    void FindNextEqual(const std::byte*, int32_t& Handle) override { Handle = -1; }
    int32_t FindMin() override { return First(); }
    int32_t FindMax() override { return Last(); }
    void Remove(const std::byte* Item) override;
    void RemoveAll(const std::byte* Item) override { Remove(Item); }

    int TreeHeight() const;
    int32_t RootHandle() const { return FRoot->Handle; }
    TLinks Links(int32_t Handle) const;

protected:
    virtual int32_t NewNode();
    virtual void DisposeNode(int32_t Node);
    virtual void DisposeSubtree(int32_t Node);
    virtual void MoveNodeItem(int32_t Source, int32_t Destination);

private:
    using TNode = T_AATreeItem;
    enum TInsertResult { irExists, irInserted, irSettled };

    TNode* N(int32_t H) const { return H == -1 ? FBottom : reinterpret_cast<TNode*>(FMM->Ptr(H)); }
    static std::byte* Data(TNode* Node) { return reinterpret_cast<std::byte*>(Node) + cHeaderSize; }
    // The hot paths come twice: keys compared in place as signed 32-bit integers, or through
    // the storage's comparison.
    bool IntKeys() const { return FCompareValue.Code == &CompareInt32; }
    template <bool Int> int Cmp(const std::byte* A, const std::byte* B) const {
        if constexpr (Int) {
            int32_t X, Y;
            std::memcpy(&X, A, 4);
            std::memcpy(&Y, B, 4);
            return (X > Y) - (X < Y);
        } else {
            return Compare(A, B);
        }
    }
    void Skew(TNode*& T);
    void Split(TNode*& T);
    TInsertResult InsertKeyed(TNode* Node);
    template <bool Int> TInsertResult InsertNode(TNode*& T, TNode* Parent, TNode* Node);
    template <bool Int> bool DeleteNode(TNode*& T, const std::byte* Key);
    template <bool Int> int32_t FindNode(const std::byte* Item) const;
    bool Rebalance(TNode*& T);
    void Release(TNode* Node);
    // Unlinks the node holding Key; the survivor takes the removed node's place. Gives the
    // removed node (not yet given back) or none.
    TNode* Unlink(const std::byte* Key);
    TNode*& LinkTo(TNode* Node);
    int Height(const TNode* Node) const;

    TNode FBottomNode{nullptr, nullptr, nullptr, 0, -1};
    TNode* const FBottom = &FBottomNode;
    TNode* FRoot = FBottom;
    TNode* FDeleted = FBottom;
    TNode* FLast = FBottom;
    bool FSuspendCallbacks = false;
    bool FSettled = false;
    std::vector<std::byte> FKey;
};

class TCMap : public TCAATree {
public:
    TStorageClass ClassType() const override { return &StorageClass<TCMap>; }
};

class TCSet : public TCAATree {
public:
    TStorageClass ClassType() const override { return &StorageClass<TCSet>; }
};
