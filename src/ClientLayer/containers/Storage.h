#pragma once

#include "ClientLayer/containers/ContainerErrors.h"
#include "ClientLayer/containers/FixedMM.h"
#include "ClientLayer/containers/Shared.h"
#include "ClientLayer/containers/Streams.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTCustom;
class TCCustom;

enum TFieldState { fsNormal, fsDestroying };
enum TMemoryManagerType { mmNone, mmDefault, mmFixed, mmCustom };
// A fixed underlying type: a stored format value outside the four is representable (and refused).
enum TFileFormat : int { ffAnsi, ffUnicode, ffUTF8, ffBinary };
enum TSkipEmptyLines { selAuto, selSkip, selLoad };

// Comparison of two items by the field of the storage that installed it: negative, 0, positive.
// A code and its data, like a method.
struct TCompareMethod {
    int (*Code)(const void* Data, const std::byte* A, const std::byte* B) = nullptr;
    const void* Data = nullptr;
    int operator()(const std::byte* A, const std::byte* B) const { return Code(Data, A, B); }
    bool operator==(const TCompareMethod&) const = default;
};

// The signed 32-bit order of a field's first four bytes; storages recognise it and compare in place.
int CompareInt32(const void* Data, const std::byte* A, const std::byte* B);

// Handle comparison of a field sort.
using THandleCompare = std::function<int(TTCustom* View, int32_t H1, int32_t H2)>;
using TDeleteHandler = std::function<void(int32_t Handle)>;
using TCopyHandler = std::function<void(int32_t Source, int32_t Destination)>;
using TCalcHashEvent = std::function<uint32_t(const void* Buf, int Count, T_HashCustom* Hash)>;

// Classes as values: each makes a new instance.
using TStorageClass = TCCustom* (*)();
using TViewClass = TTCustom* (*)(TCCustom* Container);
using TStreamClass = TStream* (*)();
template <class T> TCCustom* StorageClass() {
    return new T;
}
template <class T> TStream* StreamClass() {
    return new T;
}

// The bytes of a text in one of the text formats (the binary format raises) and back.
QByteArray EncodeText(const QString& Text, TFileFormat Format);
QString DecodeText(const QByteArray& Bytes, TFileFormat Format);
// A text value among other fields of an item: quoted, with &, ", CR and LF written as &a, &q,
// &r and &n.
QString QuoteText(const QString& Text);

// A storage, its joins and its views form a group: freeing any member frees the others once.
// Members made with new are deleted by their partners; the others (on the stack, say) are
// only let go of, and free the rest of the group themselves when they go.
class TGroupMember {
public:
    static void* operator new(size_t Size);
    static void operator delete(void* P) noexcept;
    bool OnHeap() const { return FOnHeap; }
    TFieldState State() const { return FState; }
    virtual ~TGroupMember() = default;

protected:
    TGroupMember();
    TGroupMember(const TGroupMember&) = delete;
    TGroupMember& operator=(const TGroupMember&) = delete;

    TFieldState FState = fsNormal;

private:
    bool FOnHeap;
};

// The storage base: fixed-size items named by 32-bit handles (-1 is none). Field 0 is the field
// the storage compares, sorts and keys by; later fields are reached through joins.
class TCCustom : public TGroupMember {
public:
    TCCustom();
    ~TCCustom() override;

    // A new empty storage of this storage's class.
    virtual TStorageClass ClassType() const = 0;
    // The storage whose items hold the fields (itself; a join's parent's root).
    virtual TCCustom* Root() { return this; }

    // Field registry.
    virtual void AttachField(TTCustom* View);
    TTCustom* AttachViewOfClass(TViewClass Class);
    virtual TTCustom* GetField(int Index) const;
    virtual TTCustom* GetFieldByName(const QString& Name) const;
    virtual int FieldCount() const;
    virtual void DetachField(TTCustom* View);
    virtual int IndexOfField(const TTCustom* View) const;

    // Callbacks, keyed by their owner for removal.
    virtual int AddDeleteHandler(TDeleteHandler Handler, const void* Owner = nullptr);
    virtual void RemoveDeleteHandler(const void* Owner);
    virtual int AddCopyHandler(TCopyHandler Handler, const void* Owner = nullptr);
    virtual void RemoveCopyHandler(const void* Owner);
    bool HasDeleteHandlers() const { return !FDelFields.empty(); }

    // Text settings.
    virtual QString FieldSeparator() const { return FFieldSeparator; }
    virtual void SetFieldSeparator(const QString& Value) { FFieldSeparator = Value; }
    const QString& LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& Value) { FLineBreak = Value; }
    const QString& FieldBeginDecorator() const { return FFieldBeginDecorator; }
    void SetFieldBeginDecorator(const QString& Value) { FFieldBeginDecorator = Value; }
    const QString& FieldEndDecorator() const { return FFieldEndDecorator; }
    void SetFieldEndDecorator(const QString& Value) { FFieldEndDecorator = Value; }
    TSkipEmptyLines SkipEmptyLines() const { return FSkipEmptyLines; }
    void SetSkipEmptyLines(TSkipEmptyLines Value) { FSkipEmptyLines = Value; }
    int FieldSize() const { return FFieldSize; }
    virtual void SetFieldSize(int Value);
    virtual int GetRangeLength(int32_t Start, int32_t Finish);

    // Properties.
    TCustomFixedMM* MemoryManager() const { return FMM.get(); }
    virtual void SetMemoryManager(std::unique_ptr<TCustomFixedMM> MM);
    TMemoryManagerType MemoryManagerType() const;
    void SetMemoryManagerType(TMemoryManagerType Type);
    virtual int ItemSize() const { return FItemSize; }
    virtual void SetItemSize(int Value);
    virtual int Count() const { return FCount; }
    virtual void SetCount(int Value) { FCount = Value; }
    virtual int Capacity() const { return Count(); }
    virtual void SetCapacity(int) {}
    virtual bool GrowDown() const { return FGrowDown; }
    virtual void SetGrowDown(bool Value) { FGrowDown = Value; }
    virtual bool InitZero() const { return FInitZero; }
    virtual void SetInitZero(bool Value) { FInitZero = Value; }
    virtual bool Sorted() const { return FSorted; }
    virtual void SetSorted(bool Value);
    const TCompareMethod& CompareValue() const { return FCompareValue; }
    void SetCompareValue(const TCompareMethod& Method) { FCompareValue = Method; }
    const TCalcHashEvent& OnCalcHash() const { return FOnCalcHash; }
    void SetOnCalcHash(TCalcHashEvent Event) { FOnCalcHash = std::move(Event); }

    // Lifecycle: an empty storage of the class (by default the root's) with a view of the same
    // class for each field; with the items copied as well; copying items from another storage.
    TCCustom* CloneShell(TStorageClass AClass = nullptr);
    TCCustom* Clone(TStorageClass AClass = nullptr);
    virtual void Assign(TCCustom* Source);

    // Persistence in the text and binary formats.
    virtual void SaveToFile(const QString& FileName, TFileFormat Format);
    virtual void SaveToStream(TStream& Stream, TFileFormat Format);
    void SaveToStream(TStreamClass Class, TFileFormat Format);
    virtual void SaveToStringList(QStringList& List);
    virtual void LoadFromFile(const QString& FileName, TFileFormat Format);
    virtual void LoadFromStream(TStream& Stream, TFileFormat Format);
    virtual void LoadFromStringList(const QStringList& List);
    QString Text();
    QString UnicodeText() { return Text(); }
    QByteArray AnsiText();

    // Item access.
    virtual std::byte* Get(int32_t Handle) = 0;
    virtual void Put(int32_t Handle, const std::byte* Item) = 0;
    virtual int32_t AddItem(const std::byte* Item) = 0;
    virtual void Delete(int32_t Handle) = 0;
    virtual void Clear() = 0;
    virtual int32_t Insert(int32_t Handle);
    virtual int32_t InsertAfter(int32_t Handle);
    virtual void Swap(int32_t Handle1, int32_t Handle2);
    virtual void Swap(int32_t First1, int32_t Last1, int32_t First2);
    void Exchange(int32_t Handle1, int32_t Handle2) { Swap(Handle1, Handle2); }
    virtual void Move(int32_t Current, int32_t New);
    virtual void Copy(int32_t Source, int32_t Destination);
    virtual void Grow();
    virtual void DeleteNext(int32_t Handle);
    virtual int32_t GetHandle(int Index);
    virtual int GetIndex(int32_t Handle);

    // Iteration.
    virtual int32_t First() = 0;
    virtual int32_t Last() = 0;
    virtual void Next(int32_t& N) = 0;
    virtual void Prev(int32_t& N) = 0;
    virtual bool Eof(int32_t N) { return N == -1; }

    // Sorting: the ranged forms do the work, the whole forms run them over First..Last.
    virtual void Sort(int32_t AFirst, int32_t ALast);
    virtual void Sort(const TCompareMethod& Compare, int32_t AFirst, int32_t ALast);
    virtual void Sort(TTCustom* Field, const THandleCompare& Compare, int32_t AFirst, int32_t ALast);
    void Sort();
    void Sort(const TCompareMethod& Compare);
    void Sort(TTCustom* Field, const THandleCompare& Compare);
    // By several fields, each compared by its own storage comparison, the first difference deciding.
    void Sort(const std::vector<TTCustom*>& Fields);
    virtual void Sort(const std::vector<TTCustom*>& Fields, int32_t AFirst, int32_t ALast);

    // Search.
    virtual void Remove(const std::byte* Item);
    virtual void RemoveAll(const std::byte* Item);
    virtual int32_t Find(const std::byte* Item);
    virtual int32_t FindFirstEqual(const std::byte* Item);
    virtual void FindNextEqual(const std::byte* Item, int32_t& Handle);
    virtual int32_t FindMin();
    virtual int32_t FindMax();

    // Positional operations.
    virtual int32_t InsertItem(int32_t Handle, const std::byte* Item);
    virtual int32_t InsertAfterItem(int32_t Handle, const std::byte* Item);
    void Reverse();
    virtual void Reverse(int32_t AFirst, int32_t ALast);
    void Rotate(int Shift);
    virtual void Rotate(int32_t AFirst, int32_t ALast, int Shift);
    void RandomShuffle();
    virtual void RandomShuffle(int32_t AFirst, int32_t ALast);
    void FirstPermutation();
    void LastPermutation();
    virtual bool NextPermutation();
    virtual bool PrevPermutation();

    // Tree interface: a flat storage treats every item as a root.
    virtual int GetRootCount() { return Count(); }
    virtual int32_t GetFirstRoot() { return First(); }
    virtual int32_t GetLastRoot() { return Last(); }
    virtual int32_t GetParent(int32_t) { return -1; }
    virtual int GetChildCount(int32_t) { return 0; }
    virtual int32_t GetFirstChild(int32_t) { return -1; }
    virtual int32_t GetLastChild(int32_t) { return -1; }
    virtual int32_t GetPrevSibling(int32_t Handle);
    virtual int32_t GetNextSibling(int32_t Handle);
    virtual int32_t AddChildItem(int32_t AParent, const std::byte* Item);
    virtual int32_t AddRootItem(const std::byte* Item);
    virtual void ChangeParent(int32_t Handle, int32_t AParent);

    // Loading: the load scratch item, and the next token of the record being parsed.
    std::byte* TempLoad() { return FTempLoad.data(); }
    QString NextToken();

protected:
    int Compare(const std::byte* A, const std::byte* B) const { return FCompareValue(A, B); }
    void NotifyDeleted(int32_t Handle);
    bool NotifyCopied(int32_t Source, int32_t Destination);
    // Frees or lets go of every field view; storages call Clear before this runs.
    void DestroyFields();
    void GeneralSave(TStream& Stream, TFileFormat Format);
    void GeneralLoad(TStream& Stream, TFileFormat Format);
    bool ReadRecord(TStream& Stream, TFileFormat Format);
    bool HasPointerFields() const;

    int FCount = 0;
    bool FSorted = false;
    int FItemSize = 0;
    int FFieldSize = 0;
    bool FInitZero = false;
    bool FGrowDown = false;
    std::vector<std::byte> FTemp;
    std::vector<std::byte> FTempLoad;
    TCalcHashEvent FOnCalcHash;
    std::vector<TTCustom*> FFields;
    std::vector<std::pair<const void*, TDeleteHandler>> FDelFields;
    std::vector<std::pair<const void*, TCopyHandler>> FCopyFields;
    int FLockAddField = 0;
    QString FFieldSeparator = QStringLiteral(" ");
    QString FLineBreak = QStringLiteral("\r\n");
    QString FFieldBeginDecorator;
    QString FFieldEndDecorator;
    QString FTextItem;
    qsizetype FTextPos = 0;
    TTCustom* FField = nullptr;
    TCompareMethod FCompareValue;
    std::vector<TTCustom*> FSortFields;
    TSkipEmptyLines FSkipEmptyLines = selAuto;
    std::unique_ptr<TCustomFixedMM> FMM;
    TSwapProc FSwapItem = nullptr;
    TMoveProc FMoveItem = nullptr;
    TClearProc FClearItem = nullptr;
    TMoveProc FMoveField = nullptr;
};

// The storage of every field after the first: the parent's items at a byte offset. Everything
// but the item access of its own field goes to the parent.
class T_CJoin : public TCCustom {
public:
    // The only way to make one: over the origin storage, for the field's view.
    static T_CJoin* CreateJoined(TCCustom* Origin, TTCustom* Field);
    ~T_CJoin() override;

    TStorageClass ClassType() const override { return FParent->ClassType(); }
    TCCustom* Root() override { return FParent->Root(); }
    TCCustom* Parent() const { return FParent; }
    TTCustom* View() const { return FView; }
    int Offset() const { return FOffset; }
    // Cuts the join loose from its parent (a view that failed to attach drops its join).
    void Orphan() { FOrphan = true; }

    void AttachField(TTCustom* View) override { FParent->AttachField(View); }
    TTCustom* GetField(int Index) const override { return FParent->GetField(Index); }
    TTCustom* GetFieldByName(const QString& Name) const override { return FParent->GetFieldByName(Name); }
    int FieldCount() const override { return FParent->FieldCount(); }
    void DetachField(TTCustom* View) override { FParent->DetachField(View); }
    int IndexOfField(const TTCustom* View) const override { return FParent->IndexOfField(View); }
    int AddDeleteHandler(TDeleteHandler Handler, const void* Owner = nullptr) override {
        return FParent->AddDeleteHandler(std::move(Handler), Owner);
    }
    void RemoveDeleteHandler(const void* Owner) override { FParent->RemoveDeleteHandler(Owner); }
    int AddCopyHandler(TCopyHandler Handler, const void* Owner = nullptr) override {
        return FParent->AddCopyHandler(std::move(Handler), Owner);
    }
    void RemoveCopyHandler(const void* Owner) override { FParent->RemoveCopyHandler(Owner); }
    QString FieldSeparator() const override { return FParent->FieldSeparator(); }
    void SetFieldSeparator(const QString& Value) override { FParent->SetFieldSeparator(Value); }
    int GetRangeLength(int32_t Start, int32_t Finish) override { return FParent->GetRangeLength(Start, Finish); }

    void SetItemSize(int Value) override;
    int Count() const override { return FParent->Count(); }
    void SetCount(int Value) override { FParent->SetCount(Value); }
    int Capacity() const override { return FParent->Capacity(); }
    void SetCapacity(int Value) override { FParent->SetCapacity(Value); }
    bool GrowDown() const override { return FParent->GrowDown(); }
    void SetGrowDown(bool Value) override { FParent->SetGrowDown(Value); }
    bool InitZero() const override { return FParent->InitZero(); }
    void SetInitZero(bool Value) override { FParent->SetInitZero(Value); }
    bool Sorted() const override { return FParent->Sorted(); }
    void SetSorted(bool Value) override { FParent->SetSorted(Value); }

    void SaveToFile(const QString& FileName, TFileFormat Format) override { FParent->SaveToFile(FileName, Format); }
    void SaveToStream(TStream& Stream, TFileFormat Format) override { FParent->SaveToStream(Stream, Format); }
    void SaveToStringList(QStringList& List) override { FParent->SaveToStringList(List); }
    void LoadFromFile(const QString& FileName, TFileFormat Format) override { FParent->LoadFromFile(FileName, Format); }
    void LoadFromStream(TStream& Stream, TFileFormat Format) override { FParent->LoadFromStream(Stream, Format); }
    void LoadFromStringList(const QStringList& List) override { FParent->LoadFromStringList(List); }

    std::byte* Get(int32_t Handle) override { return FParent->Get(Handle) + FOffset; }
    void Put(int32_t Handle, const std::byte* Item) override;
    int32_t AddItem(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void Delete(int32_t Handle) override { FParent->Delete(Handle); }
    void Clear() override { FParent->Clear(); }
    int32_t Insert(int32_t Handle) override { return FParent->Insert(Handle); }
    int32_t InsertAfter(int32_t Handle) override { return FParent->InsertAfter(Handle); }
    using TCCustom::Swap;
    void Swap(int32_t Handle1, int32_t Handle2) override { FParent->Swap(Handle1, Handle2); }
    void Swap(int32_t First1, int32_t Last1, int32_t First2) override { FParent->Swap(First1, Last1, First2); }
    void Move(int32_t Current, int32_t New) override { FParent->Move(Current, New); }
    void Copy(int32_t Source, int32_t Destination) override { FParent->Copy(Source, Destination); }
    void Grow() override { FParent->Grow(); }
    void DeleteNext(int32_t Handle) override { FParent->DeleteNext(Handle); }
    int32_t GetHandle(int Index) override { return FParent->GetHandle(Index); }
    int GetIndex(int32_t Handle) override { return FParent->GetIndex(Handle); }

    int32_t First() override { return FParent->First(); }
    int32_t Last() override { return FParent->Last(); }
    void Next(int32_t& N) override { FParent->Next(N); }
    void Prev(int32_t& N) override { FParent->Prev(N); }
    bool Eof(int32_t N) override { return FParent->Eof(N); }

    using TCCustom::Sort;
    void Sort(int32_t AFirst, int32_t ALast) override { FParent->Sort(AFirst, ALast); }
    void Sort(const TCompareMethod& Compare, int32_t AFirst, int32_t ALast) override {
        FParent->Sort(Compare, AFirst, ALast);
    }
    void Sort(TTCustom* Field, const THandleCompare& Compare, int32_t AFirst, int32_t ALast) override {
        FParent->Sort(Field, Compare, AFirst, ALast);
    }
    void Sort(const std::vector<TTCustom*>& Fields, int32_t AFirst, int32_t ALast) override {
        FParent->Sort(Fields, AFirst, ALast);
    }

    void Remove(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void RemoveAll(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    int32_t Find(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    int32_t FindFirstEqual(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void FindNextEqual(const std::byte*, int32_t&) override { ContainerRaise(cInvalidOperation); }
    int32_t FindMin() override { ContainerRaise(cInvalidOperation); }
    int32_t FindMax() override { ContainerRaise(cInvalidOperation); }

    int32_t InsertItem(int32_t, const std::byte*) override { ContainerRaise(cInvalidOperation); }
    int32_t InsertAfterItem(int32_t, const std::byte*) override { ContainerRaise(cInvalidOperation); }
    using TCCustom::Reverse;
    void Reverse(int32_t AFirst, int32_t ALast) override { FParent->Reverse(AFirst, ALast); }
    using TCCustom::Rotate;
    void Rotate(int32_t AFirst, int32_t ALast, int Shift) override { FParent->Rotate(AFirst, ALast, Shift); }
    using TCCustom::RandomShuffle;
    void RandomShuffle(int32_t AFirst, int32_t ALast) override { FParent->RandomShuffle(AFirst, ALast); }
    bool NextPermutation() override { return FParent->NextPermutation(); }
    bool PrevPermutation() override { return FParent->PrevPermutation(); }

    int GetRootCount() override { return FParent->GetRootCount(); }
    int32_t GetFirstRoot() override { return FParent->GetFirstRoot(); }
    int32_t GetLastRoot() override { return FParent->GetLastRoot(); }
    int32_t GetParent(int32_t Handle) override { return FParent->GetParent(Handle); }
    int GetChildCount(int32_t Handle) override { return FParent->GetChildCount(Handle); }
    int32_t GetFirstChild(int32_t Handle) override { return FParent->GetFirstChild(Handle); }
    int32_t GetLastChild(int32_t Handle) override { return FParent->GetLastChild(Handle); }
    int32_t GetPrevSibling(int32_t Handle) override { return FParent->GetPrevSibling(Handle); }
    int32_t GetNextSibling(int32_t Handle) override { return FParent->GetNextSibling(Handle); }
    int32_t AddChildItem(int32_t, const std::byte*) override { ContainerRaise(cInvalidOperation); }
    int32_t AddRootItem(const std::byte*) override { ContainerRaise(cInvalidOperation); }
    void ChangeParent(int32_t Handle, int32_t AParent) override { FParent->ChangeParent(Handle, AParent); }

private:
    T_CJoin(TCCustom* AParent, TTCustom* AView) : FParent(AParent), FView(AView) {}

    TCCustom* FParent;
    TTCustom* FView;
    int FOffset = 0;
    bool FOrphan = false;
};
