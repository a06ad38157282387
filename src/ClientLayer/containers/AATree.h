#pragma once

#include "ClientLayer/containers/Storage.h"

// The ordered storage: an AA (Andersson) tree keyed by field 0, keys unique. A handle is the
// allocator's 32-bit name of the item's node, stable for the life of the item.
class TCAATree : public TCCustom {
public:
    struct T_AATreeItem {
        int32_t Parent;
        int32_t Left;
        int32_t Right;
        int32_t Level;
        // the item's bytes follow the header
    };
    static constexpr int cHeaderSize = static_cast<int>(sizeof(T_AATreeItem));

    TCAATree();
    ~TCAATree() override;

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
    void Swap(int32_t Handle1, int32_t Handle2) override;
    void Move(int32_t Current, int32_t New) override;
    void Copy(int32_t Source, int32_t Destination) override;
    int32_t GetHandle(int Index) override;

    int32_t First() override;
    int32_t Last() override;
    void Next(int32_t& N) override;
    void Prev(int32_t& N) override;

    int32_t Find(const std::byte* Item) override;
    void FindNextEqual(const std::byte*, int32_t& Handle) override { Handle = -1; }
    int32_t FindMin() override { return First(); }
    int32_t FindMax() override { return Last(); }
    void RemoveAll(const std::byte* Item) override { Remove(Item); }

    int TreeHeight() const;
    int32_t Root() const { return FRoot; }
    // Node header of a live handle (-1 gives the bottom node); for checks of the tree's shape.
    const T_AATreeItem* Node(int32_t Handle) const { return N(Handle); }

protected:
    virtual int32_t NewNode();
    virtual void DisposeNode(int32_t Node);
    virtual void DisposeSubtree(int32_t Node);

private:
    static constexpr int32_t cBottom = -1;

    T_AATreeItem* N(int32_t H) const {
        return H == cBottom ? &FBottom : reinterpret_cast<T_AATreeItem*>(FMM->Ptr(H));
    }
    std::byte* Data(int32_t H) const { return reinterpret_cast<std::byte*>(N(H)) + cHeaderSize; }
    void Skew(int32_t& T);
    void Split(int32_t& T);
    bool InsertNode(int32_t& T, int32_t Parent, int32_t Node);
    bool DeleteNode(int32_t& T, const std::byte* Key);
    void Rebalance(int32_t& T);
    void TakePlace(int32_t Survivor, int32_t Removed);
    int32_t& LinkTo(int32_t Node);
    int Height(int32_t Node) const;

    int32_t FRoot = cBottom;
    mutable T_AATreeItem FBottom{cBottom, cBottom, cBottom, 0};
    int32_t FDeleted = cBottom;
    int32_t FLast = cBottom;
    bool FSuspendCallbacks = false;
    std::vector<std::byte> FKey;
};

class TCMap : public TCAATree {};
class TCSet : public TCAATree {};
