/*
 * Gives typed access to one field of the items kept in a storage, with items addressed by int32_t
 * handles and -1 standing for no item. The abstract base forwards structure, navigation, ordering
 * and persistence to its container, and offers iteration, set operations, text and array transfer
 * on top of virtual value accessors. A concrete view supplies those accessors, so generic code
 * such as GetArray can read a field without knowing its stored type. The integer view does this
 * for signed 32-bit values and adds value lookup, stack and queue calls, replaceable comparisons
 * and a map whose values sit in field 1. Views over one container share its state, so a change
 * made through one shows in the others.
 */
#pragma once

#include "ClientLayer/containers/Storage.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <typeinfo>

enum TOptimization { optNone, optMemory, optSpeed };

// Sorts the raw values of items L..R of a one-field block.
using TSortMemoryRange = void (*)(void* Buffer, int L, int R);
using TOnDeleted = std::function<void(int32_t Handle)>;

// Callbacks of the for-each family (a bound method or a plain function alike).
using TOnForEach = std::function<void(TTCustom* View, int32_t Handle)>;
using TOnForEachParams = std::function<void(TTCustom* View, int32_t Handle, const TConstArray& Params)>;
using TOnForEachInt = std::function<int32_t(TTCustom* View, int32_t Handle, int32_t Value)>;
using TOnForEachInt64 = std::function<int64_t(TTCustom* View, int32_t Handle, int64_t Value)>;
using TOnForEachDouble = std::function<double(TTCustom* View, int32_t Handle, double Value)>;
using TOnForEachString = std::function<QString(TTCustom* View, int32_t Handle, const QString& Value)>;
using TOnForEachVariant = std::function<QVariant(TTCustom* View, int32_t Handle, const QVariant& Value)>;
using TOnDoRepeat = std::function<void(TTCustom* View, int N)>;

// A typed view: reads and writes one field of a storage's items. A view owns its storage (or
// join); a storage owns its field views; freeing any of them frees the whole group once.
class TTCustom : public TGroupMember {
public:
    ~TTCustom() override;

    // A new view of this view's class over the given storage.
    virtual TViewClass ViewClass() const = 0;

    // Structure.
    TCCustom* Container() const { return FContainer; }
    virtual void SetContainer(TCCustom* AContainer);
    // The storage whose items hold the field (the container itself for field 0).
    TCCustom* Storage() const { return FContainer->Root(); }
    TTCustom* GetField(int Index) const { return FContainer->GetField(Index); }
    TTCustom* Fields(int Index) const { return GetField(Index); }
    int FieldCount() const { return FContainer->FieldCount(); }
    // The size of a whole item of the root storage, with the fields of other views included;
    // FieldSize covers this view's field alone. Stepping over raw items needs this number, not the
    // field size.
    int ItemSize() const { return Storage()->ItemSize(); }
    int FieldSize() const { return FFieldSize; }
    // The base version only records the number and does not tell the container, so it changes no
    // item layout by itself.
    virtual void SetFieldSize(int Value) { FFieldSize = Value; }
    // A map is two fields of one storage: keys in field 0, values in field 1. A pair is therefore
    // one item, and a handle found through the key view serves the value view too.
    TTCustom* MapKeys() const { return GetField(0); }
    TTCustom* MapValues() const { return GetField(1); }
    TTCustom* AddField(TViewClass Class);
    // Attaches to the root storage rather than to FContainer, so calling this on a view of a later
    // field still adds the new field to the same items.
    void AddField(TTCustom* View) { Storage()->AttachField(View); }
    TTCustom* AddFields(std::initializer_list<TViewClass> Classes);
    TOptimization Optimization() const { return FOpt; }
    void SetOptimization(TOptimization Value);
    const TOnDeleted& OnDeleted() const { return FOnDeleted; }
    virtual void SetOnDeleted(TOnDeleted Event);
    virtual void ItemDeleted(int32_t Handle);
    virtual void FieldDeleted(int32_t Handle);
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    bool IsTextField() const { return FIsTextField; }
    bool IsPtr() const { return FIsPtr; }
    bool NeedFieldDeleted() const { return FNeedFieldDeleted; }
    TSortMemoryRange SortMemoryRange() const { return FSortMemoryRange; }
    // Drops the storage without freeing it (the storage is going and frees itself).
    void LetGo() { FContainer = nullptr; }

    TTCustom* CloneShell(TStorageClass AClass = nullptr);
    TTCustom* Clone(TStorageClass AClass = nullptr);
    virtual void AssignShape(TTCustom* Source);
    virtual void Assign(TTCustom* Source);

    // Values.
    virtual QVariant GetAsVariant(int32_t Handle) const = 0;
    // A concrete view must supply the Variant pair, GetHandleOf, AddList, AddTo and ViewClass. The
    // typed accessors below are virtual but not pure, so a class may leave some to the base, as
    // the integer view does with GetAsString and SetAsString.
    virtual void SetAsVariant(int32_t Handle, const QVariant& Value) = 0;
    virtual int32_t GetHandleOf(const QVariant& Value) const = 0;
    virtual QByteArray GetAsAnsiStr(int32_t Handle) const;
    virtual void SetAsAnsiStr(int32_t Handle, const QByteArray& Value);
    virtual QString GetAsWideStr(int32_t Handle) const;
    virtual void SetAsWideStr(int32_t Handle, const QString& Value);
    virtual QString GetAsString(int32_t Handle) const;
    virtual void SetAsString(int32_t Handle, const QString& Value);
    virtual int32_t GetAsInteger(int32_t Handle) const;
    virtual void SetAsInteger(int32_t Handle, int32_t Value);
    virtual int64_t GetAsInt64(int32_t Handle) const;
    virtual void SetAsInt64(int32_t Handle, int64_t Value);
    virtual double GetAsDouble(int32_t Handle) const;
    virtual void SetAsDouble(int32_t Handle, double Value);
    virtual bool GetAsBoolean(int32_t Handle) const;
    virtual void SetAsBoolean(int32_t Handle, bool Value);
    virtual void* GetAsPointer(int32_t Handle) const;
    virtual void SetAsPointer(int32_t Handle, void* Value);
    // Asks this view's own container, not Storage() as ItemSize does, because the field of a
    // joined view is reached through its join. The result is a raw address, so reads and writes
    // through it pass none of the conversions above.
    std::byte* GetPointer(int32_t Handle) const { return FContainer->Get(Handle); }
    // Appends the value(s) to another view; gives the last handle added.
    virtual int32_t AddValueTo(TTCustom* View, int32_t Handle);
    virtual int32_t AddRangeTo(TTCustom* View, int32_t AFirst, int32_t ALast);
    // Writes the value(s) into another view's items, the destination advancing in its storage.
    virtual void CopyValueTo(TTCustom* View, int32_t Source, int32_t Destination);
    // The destination handle stands between the two source bounds. All three are int32_t, so a
    // call with them swapped still compiles.
    virtual void CopyRangeTo(TTCustom* View, int32_t AFirst, int32_t DFirst, int32_t ALast);
    int32_t Add(const TConstArray& Items) { return AddList(Items); }
    // The common way in for constants: Add with a list forwards here, and AddArray calls it with a
    // one-element list per element. An override therefore has to cope with lists of one as well as
    // longer ones.
    virtual int32_t AddList(const TConstArray& Items) = 0;
    virtual int32_t AddTo(int32_t Handle, TTCustom* View) = 0;
    // One constant per field of the root storage.
    int32_t AddRecord(const TConstArray& Items);
    int32_t ImportObject(const TObjectArg& Object, int32_t Default = -1);

    // Iteration and navigation.
    int32_t First() const { return FContainer->First(); }
    int32_t Last() const { return FContainer->Last(); }
    // Next and Prev change the handle they are given. GetNext and GetPrev take it by value and so
    // leave the caller's handle where it was.
    void Next(int32_t& N) const { FContainer->Next(N); }
    void Prev(int32_t& N) const { FContainer->Prev(N); }
    int32_t GetNext(int32_t N) const { Next(N); return N; }
    int32_t GetPrev(int32_t N) const { Prev(N); return N; }
    // Returns the handle held before the step, as a postfix increment does, so one expression can
    // use an item and leave N on the following one. MovePrev does the same in the other direction.
    int32_t MoveNext(int32_t& N) const { const int32_t Was = N; Next(N); return Was; }
    int32_t MovePrev(int32_t& N) const { const int32_t Was = N; Prev(N); return Was; }
    // Tests the handle alone and never asks the container, so it works for loops in either
    // direction. It says nothing about whether another handle still names a live item.
    bool Eof(int32_t N) const { return N == -1; }
    int32_t FindMin() const { return FContainer->FindMin(); }
    int32_t FindMax() const { return FContainer->FindMax(); }
    // Positions and handles are separate numbers. A counted position has to pass through GetHandle
    // before it goes to the value accessors, which take handles.
    int32_t GetHandle(int Index) const { return FContainer->GetHandle(Index); }
    int GetIndex(int32_t Handle) const { return FContainer->GetIndex(Handle); }
    int GetRangeLength(int32_t Start, int32_t Finish) const { return FContainer->GetRangeLength(Start, Finish); }
    bool Empty() const { return Count() < 1; }
    void Delete(int32_t Handle) { FContainer->Delete(Handle); }
    void DeleteNext(int32_t Handle) { FContainer->DeleteNext(Handle); }
    void Clear() { FContainer->Clear(); }
    void Copy(int32_t Source, int32_t Destination) { FContainer->Copy(Source, Destination); }
    void Swap(int32_t Handle1, int32_t Handle2) { FContainer->Swap(Handle1, Handle2); }
    void Move(int32_t Current, int32_t New) { FContainer->Move(Current, New); }
    // The hierarchy calls from here to GetNextSibling are forwarded without a test of the
    // container's kind, so whether parents and siblings exist is up to the storage class.
    void ChangeParent(int32_t Handle, int32_t AParent) { FContainer->ChangeParent(Handle, AParent); }
    int RootCount() const { return FContainer->GetRootCount(); }
    int32_t FirstRoot() const { return FContainer->GetFirstRoot(); }
    int32_t LastRoot() const { return FContainer->GetLastRoot(); }
    int32_t GetParent(int32_t Handle) const { return FContainer->GetParent(Handle); }
    int GetChildCount(int32_t Handle) const { return FContainer->GetChildCount(Handle); }
    int32_t GetFirstChild(int32_t Handle) const { return FContainer->GetFirstChild(Handle); }
    int32_t GetLastChild(int32_t Handle) const { return FContainer->GetLastChild(Handle); }
    int32_t GetPrevSibling(int32_t Handle) const { return FContainer->GetPrevSibling(Handle); }
    int32_t GetNextSibling(int32_t Handle) const { return FContainer->GetNextSibling(Handle); }
    int Count() const { return FContainer->Count(); }
    // Count, capacity, growth direction, zeroing, sorting and line break are kept by the
    // container, not by the view. Setting one here changes it for other views over the same
    // container too.
    void SetCount(int Value) { FContainer->SetCount(Value); }
    int Capacity() const { return FContainer->Capacity(); }
    void SetCapacity(int Value) { FContainer->SetCapacity(Value); }
    bool GrowDown() const { return FContainer->GrowDown(); }
    void SetGrowDown(bool Value) { FContainer->SetGrowDown(Value); }
    bool InitZero() const { return FContainer->InitZero(); }
    void SetInitZero(bool Value) { FContainer->SetInitZero(Value); }
    bool Sorted() const { return FContainer->Sorted(); }
    void SetSorted(bool Value) { FContainer->SetSorted(Value); }
    const QString& LineBreak() const { return FContainer->LineBreak(); }
    void SetLineBreak(const QString& Value) { FContainer->SetLineBreak(Value); }

    // Sorting: by the storage's own order when this is field 0 of the root storage, else by
    // this field; with a handle comparison; by several fields.
    void Sort();
    void Sort(int32_t AFirst, int32_t ALast);
    void Sort(const THandleCompare& Compare);
    void Sort(const THandleCompare& Compare, int32_t AFirst, int32_t ALast);
    void Sort(const std::vector<TTCustom*>& Fields);
    void Sort(const std::vector<TTCustom*>& Fields, int32_t AFirst, int32_t ALast);

    // Text: values separated by the line break (or the field separator for TextLine).
    QString Text() const;
    void SetText(const QString& Value);
    QString TextLine() const;
    void SetTextLine(const QString& Value);
    QString WideText() const;
    void SetWideText(const QString& Value);
    QString GetTextDecorated(const QString& Begin, const QString& End) const;
    QString GetTextLineDecorated(const QString& Begin, const QString& End) const;

    // Persistence (the storage's) and printing to the console.
    void SaveToFile(const QString& FileName, TFileFormat Format) { FContainer->SaveToFile(FileName, Format); }
    void SaveToStream(TStream& Stream, TFileFormat Format) { FContainer->SaveToStream(Stream, Format); }
    void SaveToStream(TStreamClass Class, TFileFormat Format) { FContainer->SaveToStream(Class, Format); }
    void SaveToStringList(QStringList& List) { FContainer->SaveToStringList(List); }
    void LoadFromFile(const QString& FileName, TFileFormat Format) { FContainer->LoadFromFile(FileName, Format); }
    void LoadFromStream(TStream& Stream, TFileFormat Format) { FContainer->LoadFromStream(Stream, Format); }
    void LoadFromStringList(const QStringList& List) { FContainer->LoadFromStringList(List); }
    void Print(TFileFormat Format, bool OneLine = false);
    void Println(TFileFormat Format, bool OneLine = false);
    virtual void WriteValue(int32_t Handle, TStream& Stream, TFileFormat Format);
    virtual int32_t ReadValue(TCCustom* AStorage, int32_t Handle, TFileFormat Format, TStream& Stream);

    // For-each: whole forms may delete the item they are given; range forms stop after ALast.
    void ForEach(const TOnForEach& Callback);
    void ForEach(const TOnForEach& Callback, int32_t AFirst, int32_t ALast);
    void ForEach(const TOnForEachParams& Callback, const TConstArray& Params);
    void ForEach(const TOnForEachParams& Callback, int32_t AFirst, int32_t ALast, const TConstArray& Params);
    // A lambda over numbers can convert to the int32_t, int64_t and double callback types alike,
    // so the type of Value picks the overload: passing 0 takes this form and 0.0 the double one.
    int32_t ForEach(const TOnForEachInt& Callback, int32_t Value);
    int32_t ForEach(const TOnForEachInt& Callback, int32_t AFirst, int32_t ALast, int32_t Value);
    int64_t ForEach(const TOnForEachInt64& Callback, int64_t Value);
    int64_t ForEach(const TOnForEachInt64& Callback, int32_t AFirst, int32_t ALast, int64_t Value);
    double ForEach(const TOnForEachDouble& Callback, double Value);
    double ForEach(const TOnForEachDouble& Callback, int32_t AFirst, int32_t ALast, double Value);
    QString ForEach(const TOnForEachString& Callback, const QString& Value);
    QString ForEach(const TOnForEachString& Callback, int32_t AFirst, int32_t ALast, const QString& Value);
    QVariant ForEach(const TOnForEachVariant& Callback, const QVariant& Value);
    QVariant ForEach(const TOnForEachVariant& Callback, int32_t AFirst, int32_t ALast, const QVariant& Value);

    // Set operations over sorted ranges of two views of one class: appended to Dst, or into a new
    // view of this class over a new vector (the caller frees it), or counted.
    void SetDifference(TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetDifference(TTCustom* D, TTCustom* Dst);
    TTCustom* SetDifference(TTCustom* D);
    TTCustom* SetDifference(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetSymmetricDifference(TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetSymmetricDifference(TTCustom* D, TTCustom* Dst);
    TTCustom* SetSymmetricDifference(TTCustom* D);
    TTCustom* SetSymmetricDifference(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetUnion(TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetUnion(TTCustom* D, TTCustom* Dst);
    TTCustom* SetUnion(TTCustom* D);
    TTCustom* SetUnion(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetIntersection(TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    void SetIntersection(TTCustom* D, TTCustom* Dst);
    TTCustom* SetIntersection(TTCustom* D);
    TTCustom* SetIntersection(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    int SetCountDifference(TTCustom* D);
    int SetCountDifference(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    int SetCountSymmetricDifference(TTCustom* D);
    int SetCountSymmetricDifference(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    int SetCountUnion(TTCustom* D);
    int SetCountUnion(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    int SetCountIntersection(TTCustom* D);
    int SetCountIntersection(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    bool SetSubsetOf(TTCustom* D);
    bool SetSubsetOf(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    bool SetIncludes(TTCustom* D);
    bool SetIncludes(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    bool SetIncludes(const TConstArray& Items);
    bool SetEqual(TTCustom* D);
    bool SetEqual(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    // Only another name for SetEqual, so the rule that both ranges are sorted holds here as well.
    bool Equal(TTCustom* D) { return SetEqual(D); }
    bool Equal(TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2) { return SetEqual(D, S1, F1, S2, F2); }

    // Arrays: every element through AddList as a constant of its kind; filled from the items.
    template <std::ranges::contiguous_range R> void AddArray(const R& Arr) {
        // The last index is inclusive, hence the - 1. An empty range gives the bounds 0 and -1,
        // for which the loop in the other form never runs.
        AddArray(Arr, 0, static_cast<int>(std::ranges::size(Arr)) - 1);
    }
    // Both bounds are inclusive and the caller's to keep inside Arr: 2 and 4 add three elements,
    // and a last index below the first adds none. Elements go in one at a time, in array order.
    template <std::ranges::contiguous_range R> void AddArray(const R& Arr, int IndexFirst, int IndexLast) {
        for (int I = IndexFirst; I <= IndexLast; ++I)
            AddList({ArrayElement(std::ranges::data(Arr)[I])});
    }
    // No item has the handle -1, so passing it as ALast means no stopping item; the copy then ends
    // at the end of the container or of Arr.
    template <std::ranges::contiguous_range R> void GetArray(R& Arr) { GetArray(Arr, First(), -1); }
    // Overwrites elements that already exist and never resizes Arr. With five items and an array
    // of three, the first three are copied; with three items and an array of five, elements 3 and
    // 4 keep their old contents.
    template <std::ranges::contiguous_range R> void GetArray(R& Arr, int32_t AFirst, int32_t ALast) {
        const auto Size = static_cast<int64_t>(std::ranges::size(Arr));
        int64_t I = 0;
        for (int32_t H = AFirst; H != -1 && I < Size; Next(H)) {
            ReadElement(std::ranges::data(Arr)[I++], H);
            // Tested after the read, so the value at ALast is copied too. If the walk never meets
            // ALast, for instance because it lies before AFirst, the copy goes on to the last item
            // or until Arr is full.
            if (H == ALast)
                break;
        }
    }

    // Comparison with lists of constants, by Variant equality.
    bool EqualToF(const TConstArray& Items) { return EqualToF(First(), Items); }
    bool EqualToF(int32_t AFirst, const TConstArray& Items);
    bool EqualToB(const TConstArray& Items) { return EqualToB(Last(), Items); }
    bool EqualToB(int32_t ALast, const TConstArray& Items);
    bool EqualTo(const TConstArray& Items);
    bool EqualTo(int32_t AFirst, int32_t ALast, const TConstArray& Items);

    void CopyTo(TTCustom* Dst);
    void CopyTo(TTCustom* Dst, int32_t AFirst, int32_t ALast);
    void DoRepeat(const TOnDoRepeat& OnDoRepeat, int ACount);
    void Rotate(int Shift) { FContainer->Rotate(Shift); }
    void Rotate(int32_t AFirst, int32_t ALast, int Shift) { FContainer->Rotate(AFirst, ALast, Shift); }
    void Reverse() { FContainer->Reverse(); }
    void Reverse(int32_t AFirst, int32_t ALast) { FContainer->Reverse(AFirst, ALast); }
    void RandomShuffle() { FContainer->RandomShuffle(); }
    void RandomShuffle(int32_t AFirst, int32_t ALast) { FContainer->RandomShuffle(AFirst, ALast); }
    void FirstPermutation() { FContainer->FirstPermutation(); }
    void LastPermutation() { FContainer->LastPermutation(); }
    bool NextPermutation() { return FContainer->NextPermutation(); }
    bool PrevPermutation() { return FContainer->PrevPermutation(); }

protected:
    // Over a storage (a new vector when none is given); over one that has fields already, the
    // view becomes its next field through a new join.
    TTCustom(TCCustom* AContainer, int AFieldSize);
    virtual void AttachTo(TCCustom* AStorage);

    // The forwarding methods use this pointer without a null test, so none of them may be called
    // once LetGo has cleared it.
    TCCustom* FContainer = nullptr;
    TOnDeleted FOnDeleted;
    int FSetContainerLock = 0;
    int FNeedOnDelete = 0;
    int FFieldSize = 0;
    bool FIsTextField = false;
    // Starts as null, and SortMemoryRange() hands it out as it stands, so a caller has to test it
    // before calling through it.
    TSortMemoryRange FSortMemoryRange = nullptr;
    QString FName;
    bool FIsPtr = false;
    TOptimization FOpt = optNone;
    bool FNeedFieldDeleted = false;

private:
    enum TSetOperation { soDifference, soSymmetricDifference, soUnion, soIntersection };
    int SetMerge(TSetOperation Operation, TTCustom* D, TTCustom* Dst, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    TTCustom* SetInto(TSetOperation Operation, TTCustom* D, int32_t S1, int32_t F1, int32_t S2, int32_t F2);
    int32_t ImportStorage(TCCustom* Source, int32_t Default);
    void SetPieces(const QString& Value, const QString& Separator, bool Wide);
    QString Joined(const QString& Separator, bool Decorated, bool Wide) const;
    void UpdateDeleteHandler(int Change);

    // Chooses the kind of constant at compile time from the element type alone. Narrow integers
    // widen to int32_t, float widens to double, and typed pointers lose their type and travel as
    // const void*.
    template <class T> static TConst ArrayElement(const T& Value) {
        // The order of the branches matters. char, char16_t, bool and the 64-bit types all count
        // as integral, so they must be caught before the general integral branch, which would turn
        // them into 32-bit numbers.
        if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_same_v<T, QByteArray> ||
                      std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, QVariant>)
            return TConst(Value);
        else if constexpr (std::is_floating_point_v<T>)
            return TConst(static_cast<double>(Value));
        else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
            return TConst(static_cast<int64_t>(Value));
        else if constexpr (std::is_integral_v<T>)
            return TConst(static_cast<int32_t>(Value));
        else if constexpr (std::is_pointer_v<T>)
            return TConst(static_cast<const void*>(Value));
        else
            static_assert(std::is_void_v<T>, "no constant kind for this element type");
    }
    // The counterpart of ArrayElement: picks the virtual getter that suits the element type, so
    // the conversion from the stored value is done by the concrete view. As there, the special
    // integral types are tested before the general case.
    template <class T> void ReadElement(T& Element, int32_t H) const {
        if constexpr (std::is_same_v<T, char>) {
            // A char element takes only the first byte of the item's text, so the text "12" yields
            // '1'.
            const QByteArray Text = GetAsAnsiStr(H);
            // Text[0] below needs at least one byte, so an empty text is treated as a failed
            // assertion instead of being given some substitute character.
            KELM_CASSERT(!Text.isEmpty(), cAssertionFailure);
            Element = Text[0];
        } else if constexpr (std::is_same_v<T, char16_t>) {
            const QString Text = GetAsString(H);
            KELM_CASSERT(!Text.isEmpty(), cAssertionFailure);
            // Takes a single UTF-16 unit. For a character that is stored as a surrogate pair, only
            // the first half reaches the element.
            Element = Text[0].unicode();
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            Element = GetAsAnsiStr(H);
        } else if constexpr (std::is_same_v<T, QString>) {
            Element = GetAsWideStr(H);
        } else if constexpr (std::is_same_v<T, bool>) {
            // Without its own branch, bool would fall to the integral one and be read through
            // GetAsInteger, bypassing the view's own rule for what counts as true.
            Element = GetAsBoolean(H);
        } else if constexpr (std::is_same_v<T, QVariant>) {
            Element = GetAsVariant(H);
        } else if constexpr (std::is_floating_point_v<T>) {
            // The value arrives as a double and is narrowed to the element type, so a float array
            // may lose precision that the field holds.
            Element = static_cast<T>(GetAsDouble(H));
        } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, uint32_t>) {
            // uint32_t is read through 64 bits because its upper half does not fit int32_t.
            // AddArray stores 3000000000 as the int32_t -1294967296; read back as int64_t and cast
            // to uint32_t, that becomes 3000000000 again.
            Element = static_cast<T>(GetAsInt64(H));
        } else if constexpr (std::is_integral_v<T>) {
            // Element types narrower than 32 bits keep only the low bits of the value: 300 read
            // into a uint8_t becomes 44.
            Element = static_cast<T>(GetAsInteger(H));
        } else if constexpr (std::is_pointer_v<T>) {
            // The type dropped by ArrayElement is put back by the cast alone. Nothing checks it,
            // so the array's pointer type must match what was stored.
            Element = static_cast<T>(GetAsPointer(H));
        } else {
            // The condition depends on T, so it is evaluated only for a type that reached this
            // branch. T cannot be void here, since there is no reference to void, so the assertion
            // then stops the build with its message.
            static_assert(std::is_void_v<T>, "no conversion for this element type");
        }
    }
};

using TOnIntegerCompare = std::function<int(int32_t A, int32_t B)>;
using TOnIntegerCompareProc = int (*)(int32_t A, int32_t B);

// Signed 32-bit integer field: a list, stack or queue over a vector, an ordered set over a tree,
// or the key view of an ordered map whose field 1 holds the values.
class TTInteger : public TTCustom {
public:
    // A view of field 0 over a new storage of AClass with further fields of the given classes.
    explicit TTInteger(TStorageClass AClass, std::initializer_list<TViewClass> AFields = {});
    explicit TTInteger(TCCustom* AContainer = nullptr);
    // The factory whose address ViewClass returns, which lets code holding only a TTCustom* make
    // another view of the same class. It can also be listed in AddFields or in the constructor's
    // AFields to give a storage an integer field.
    static TTCustom* Class(TCCustom* Container);
    TViewClass ViewClass() const override { return &Class; }

    QVariant GetAsVariant(int32_t Handle) const override;
    void SetAsVariant(int32_t Handle, const QVariant& Value) override;
    int32_t GetHandleOf(const QVariant& Value) const override;
    QByteArray GetAsAnsiStr(int32_t Handle) const override;
    void SetAsAnsiStr(int32_t Handle, const QByteArray& Value) override;
    QString GetAsWideStr(int32_t Handle) const override;
    void SetAsWideStr(int32_t Handle, const QString& Value) override;
    int32_t GetAsInteger(int32_t Handle) const override;
    void SetAsInteger(int32_t Handle, int32_t Value) override;
    int64_t GetAsInt64(int32_t Handle) const override;
    void SetAsInt64(int32_t Handle, int64_t Value) override;
    double GetAsDouble(int32_t Handle) const override;
    void SetAsDouble(int32_t Handle, double Value) override;
    bool GetAsBoolean(int32_t Handle) const override;
    void SetAsBoolean(int32_t Handle, bool Value) override;
    void* GetAsPointer(int32_t Handle) const override;
    void SetAsPointer(int32_t Handle, void* Value) override;
    int32_t AddValueTo(TTCustom* View, int32_t Handle) override;
    int32_t AddRangeTo(TTCustom* View, int32_t AFirst, int32_t ALast) override;
    void CopyValueTo(TTCustom* View, int32_t Source, int32_t Destination) override;
    void CopyRangeTo(TTCustom* View, int32_t AFirst, int32_t DFirst, int32_t ALast) override;
    int32_t AddList(const TConstArray& Items) override;
    int32_t AddTo(int32_t Handle, TTCustom* View) override;

    using TTCustom::Add;
    // Declaring an Add here hides the base's Add for constant lists, which is why the using line
    // above brings it back. Without it, a call with a list would not find the base form through
    // this class.
    int32_t Add(int32_t Value);
    int32_t AddChild(int32_t AParent, int32_t Value);
    int32_t AddRoot(int32_t Value);
    int32_t Insert(int32_t Handle, int32_t Value);
    int32_t InsertAfter(int32_t Handle, int32_t Value);
    int32_t GetItem(int32_t Handle) const { return GetAsInteger(Handle); }
    void SetItem(int32_t Handle, int32_t Value) { SetAsInteger(Handle, Value); }
    int32_t Items(int32_t Handle) const { return GetItem(Handle); }
    int32_t Find(int32_t Value) const;
    int32_t FindFirstEqual(int32_t Value) const;
    void FindNextEqual(int32_t Value, int32_t& Handle) const;
    void Remove(int32_t Value);
    void RemoveAll(int32_t Value);
    int32_t GetMinValue() const;
    int32_t GetMaxValue() const;
    int32_t RemoveMinValue();
    int32_t RemoveMaxValue();
    // Front and Back pass First() and Last() straight on without testing for an empty container,
    // so check Empty() beforehand.
    int32_t Front() const { return GetItem(First()); }
    int32_t Back() const { return GetItem(Last()); }
    void Push(int32_t Value);
    int32_t Pop();
    void PushBack(int32_t Value) { Add(Value); }
    // Enqueue and PushBack are both plain Add, and Dequeue is Pop. Changing where Add places an
    // item or where Pop takes one therefore changes the queue as well.
    void Enqueue(int32_t Value) { Add(Value); }
    int32_t PopBack();
    int32_t Dequeue() { return Pop(); }

    // A comparison of values in place of the signed order (either form; setting one clears the
    // other; none restores the signed order).
    const TOnIntegerCompare& OnCompare() const { return FOnCompare; }
    void SetOnCompare(TOnIntegerCompare Event);
    TOnIntegerCompareProc OnCompareProc() const { return FOnCompareProc; }
    void SetOnCompareProc(TOnIntegerCompareProc Proc);
    // Sorts by the comparison, kept as OnCompare (OnCompareProc) without changing the storage's order.
    using TTCustom::Sort;
    // As with Add, the overloads here would hide the base's Sort forms, so the using line keeps
    // sorting by handles and by fields reachable from this class.
    void Sort(const TOnIntegerCompare& Compare);
    void Sort(const TOnIntegerCompare& Compare, int32_t AFirst, int32_t ALast);
    // A plain function matches this form exactly and is preferred to the TOnIntegerCompare one. A
    // lambda without captures converts to both types equally well, so it has to be given one of
    // them explicitly.
    void Sort(TOnIntegerCompareProc Compare);
    void Sort(TOnIntegerCompareProc Compare, int32_t AFirst, int32_t ALast);

    // The integer-keyed map (this view is the key, field 1 the value).
    void PutMap(int32_t Key, const QVariant& Value);
    QVariant GetMap(int32_t Key) const;
    int32_t AddPair(int32_t Key, const QVariant& Value);
    int32_t AddPair(int32_t Key, int32_t Value);
    // An int64_t value converts equally well to int32_t, double and bool, so such a call is
    // ambiguous; cast it or wrap it in a QVariant. The same goes for SetValue.
    int32_t AddPair(int32_t Key, double Value);
    // Pass text as a QString. A bare string literal becomes const char*, and its built-in
    // conversion to bool is preferred to building a QString, so the literal would select this
    // overload. SetValue has the same set of overloads and the same rule.
    int32_t AddPair(int32_t Key, bool Value);
    int32_t AddPair(int32_t Key, const QString& Value);
    // A pointer to a non-const object of another type lands here, as the language ranks its
    // conversion to void* above the one to bool.
    int32_t AddPair(int32_t Key, void* Value);
    // The handle is the result and the value comes back through the reference. A non-const
    // reference takes no conversions, so the variable must have exactly the type of one of these
    // overloads: a typed pointer, for example, does not bind to void*&.
    int32_t GetValue(int32_t Key, QVariant& Value) const;
    int32_t GetValue(int32_t Key, int32_t& Value) const;
    int32_t GetValue(int32_t Key, double& Value) const;
    int32_t GetValue(int32_t Key, bool& Value) const;
    int32_t GetValue(int32_t Key, QString& Value) const;
    int32_t GetValue(int32_t Key, void*& Value) const;
    int32_t SetValue(int32_t Key, const QVariant& Value);
    int32_t SetValue(int32_t Key, int32_t Value);
    int32_t SetValue(int32_t Key, double Value);
    int32_t SetValue(int32_t Key, bool Value);
    int32_t SetValue(int32_t Key, const QString& Value);
    int32_t SetValue(int32_t Key, void* Value);

private:
    // Being static, the two comparers have no view of their own, so the FOnCompare or
    // FOnCompareProc they stand for has to be reached through Data.
    static int CompareByEvent(const void* Data, const std::byte* A, const std::byte* B);
    static int CompareByProc(const void* Data, const std::byte* A, const std::byte* B);
    // Has the shape of TSortMemoryRange, so its address can be kept in FSortMemoryRange. It is
    // given a bare buffer and two positions, so neither further fields nor a comparison set on a
    // view are within its reach.
    static void SortRange(void* Buffer, int L, int R);
    void InstallOrder();
    int32_t AddKey(int32_t Key);
    template <class V> int32_t AddPairOf(int32_t Key, const V& Value);
    template <class V> int32_t SetValueOf(int32_t Key, const V& Value);

    TOnIntegerCompare FOnCompare;
    TOnIntegerCompareProc FOnCompareProc = nullptr;
};

// A constant converted to a 64-bit integer for an integer view (objects are imported instead).
int64_t ConstToInt64(const TConst& C);
// Variant equality of the constant-list comparisons: numbers by value, texts by text.
bool VariantEquals(const QVariant& A, const QVariant& B);
