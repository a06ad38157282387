/*
 * Shows a container's 4-byte items as signed 32-bit integers. The typed getters and setters
 * convert to and from that integer, and the adding, finding and removing calls pass its address to
 * the container, which does the work and answers with handles, -1 meaning none. InstallOrder keeps
 * the container's comparison and the view's raw sorter on the same order. The map calls find or
 * add a key here and then use its handle in the view that MapValues gives.
 */
#include "ClientLayer/containers/Views.h"

#include "ClientLayer/containers/Shared.h"

#include <climits>
#include <cstring>

TTInteger::TTInteger(TStorageClass AClass, std::initializer_list<TViewClass> AFields) : TTInteger(AClass()) {
    AddFields(AFields);
}

TTInteger::TTInteger(TCCustom* AContainer) : TTCustom(AContainer, 4) {
    InstallOrder();
}

TTCustom* TTInteger::Class(TCCustom* Container) {
    return new TTInteger(Container);
}

// The container calls this with raw item bytes and with the view itself as Data, through which the
// event is reached. The values are copied out, so the bytes need no alignment.
int TTInteger::CompareByEvent(const void* Data, const std::byte* A, const std::byte* B) {
    int32_t X, Y;
    std::memcpy(&X, A, 4);
    std::memcpy(&Y, B, 4);
    return static_cast<const TTInteger*>(Data)->FOnCompare(X, Y);
}

int TTInteger::CompareByProc(const void* Data, const std::byte* A, const std::byte* B) {
    int32_t X, Y;
    std::memcpy(&X, A, 4);
    std::memcpy(&Y, B, 4);
    return static_cast<const TTInteger*>(Data)->FOnCompareProc(X, Y);
}

void TTInteger::SortRange(void* Buffer, int L, int R) {
    // Both ends belong to the range: L 2 and R 5 sort four values, starting at index 2.
    HybridSort(static_cast<int32_t*>(Buffer) + L, R - L + 1);
}

// The storage's comparison and the raw sorter follow the value order in force; the raw sorter
// knows only the signed order.
void TTInteger::InstallOrder() {
    // The event comes before the plain function. The comparison holds a pointer to this view, so
    // it may be used only while the view lives.
    if (FOnCompare)
        FContainer->SetCompareValue({&CompareByEvent, this});
    else if (FOnCompareProc)
        FContainer->SetCompareValue({&CompareByProc, this});
    else
        FContainer->SetCompareValue({&CompareInt32, this});
    FSortMemoryRange = FOnCompare || FOnCompareProc ? nullptr : &SortRange;
}

// Replaces the order and drops a plain function set earlier, so that one custom order is in force
// at most. An empty event with no function left brings back the signed order.
void TTInteger::SetOnCompare(TOnIntegerCompare Event) {
    FOnCompare = std::move(Event);
    FOnCompareProc = nullptr;
    InstallOrder();
}

void TTInteger::SetOnCompareProc(TOnIntegerCompareProc Proc) {
    FOnCompareProc = Proc;
    FOnCompare = nullptr;
    InstallOrder();
}

void TTInteger::Sort(const TOnIntegerCompare& Compare) {
    Sort(Compare, First(), Last());
}

void TTInteger::Sort(const TOnIntegerCompare& Compare, int32_t AFirst, int32_t ALast) {
    // CompareByEvent reads the event from the view, so it has to be stored before the sort starts.
    FOnCompare = Compare;
    FContainer->Sort(TCompareMethod{&CompareByEvent, this}, AFirst, ALast);
}

void TTInteger::Sort(TOnIntegerCompareProc Compare) {
    Sort(Compare, First(), Last());
}

void TTInteger::Sort(TOnIntegerCompareProc Compare, int32_t AFirst, int32_t ALast) {
    // As with the event, CompareByProc finds the function only through this field.
    FOnCompareProc = Compare;
    FContainer->Sort(TCompareMethod{&CompareByProc, this}, AFirst, ALast);
}

// Handle -1 gives a null Variant instead of reaching into the container, so the result of a failed
// search can be passed straight in.
QVariant TTInteger::GetAsVariant(int32_t Handle) const {
    if (Handle == -1)
        return QVariant();
    return QVariant(GetAsInteger(Handle));
}

namespace {

// A Variant as a 32-bit integer: rounded halves to even as SetAsDouble rounds; a value outside 32
// bits raises instead of wrapping.
int32_t VariantToInt32(const QVariant& Value) {
    const int64_t Int = VariantToInt64(Value, "Integer");
    // The test is made in 64 bits, before the cast could change the value: 2147483647 passes,
    // 2147483648 raises.
    if (Int < INT32_MIN || Int > INT32_MAX)
        throw EVariantOverflowError("Overflow while converting variant into type (Integer)");
    return int32_t(Int);
}

} // namespace

void TTInteger::SetAsVariant(int32_t Handle, const QVariant& Value) {
    SetAsInteger(Handle, VariantToInt32(Value));
}

// The key is converted exactly as SetAsVariant converts a value, so 2.5 looks for 2, the number it
// would have been stored as. A key outside 32 bits raises instead of giving -1.
int32_t TTInteger::GetHandleOf(const QVariant& Value) const {
    return Find(VariantToInt32(Value));
}

QByteArray TTInteger::GetAsAnsiStr(int32_t Handle) const {
    return QByteArray::number(GetAsInteger(Handle));
}

void TTInteger::SetAsAnsiStr(int32_t Handle, const QByteArray& Value) {
    SetAsInteger(Handle, static_cast<int32_t>(StrToInt64(QString::fromLatin1(Value))));
}

QString TTInteger::GetAsWideStr(int32_t Handle) const {
    return QString::number(GetAsInteger(Handle));
}

void TTInteger::SetAsWideStr(int32_t Handle, const QString& Value) {
    SetAsInteger(Handle, static_cast<int32_t>(StrToInt64(Value)));
}

int32_t TTInteger::GetAsInteger(int32_t Handle) const {
    int32_t Value;
    std::memcpy(&Value, FContainer->Get(Handle), 4);
    return Value;
}

// The container gets the address of the parameter, which is valid only during the call.
void TTInteger::SetAsInteger(int32_t Handle, int32_t Value) {
    FContainer->Put(Handle, reinterpret_cast<const std::byte*>(&Value));
}

int64_t TTInteger::GetAsInt64(int32_t Handle) const {
    return GetAsInteger(Handle);
}

void TTInteger::SetAsInt64(int32_t Handle, int64_t Value) {
    // Only the low 32 bits are kept, so 4294967297 is stored as 1; the Variant setter raises for
    // such a value.
    SetAsInteger(Handle, static_cast<int32_t>(Value));
}

double TTInteger::GetAsDouble(int32_t Handle) const {
    return GetAsInteger(Handle);
}

void TTInteger::SetAsDouble(int32_t Handle, double Value) {
    // Halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as 4.
    SetAsInteger(Handle, static_cast<int32_t>(RoundHalfEven64(Value)));
}

bool TTInteger::GetAsBoolean(int32_t Handle) const {
    return GetAsInteger(Handle) != 0;
}

void TTInteger::SetAsBoolean(int32_t Handle, bool Value) {
    SetAsInteger(Handle, Value ? 1 : 0);
}

void* TTInteger::GetAsPointer(int32_t Handle) const {
    // The step through intptr_t extends the sign, so a stored -1 becomes a pointer with all bits
    // set.
    return reinterpret_cast<void*>(static_cast<intptr_t>(GetAsInteger(Handle)));
}

void TTInteger::SetAsPointer(int32_t Handle, void* Value) {
    SetAsInteger(Handle, static_cast<int32_t>(reinterpret_cast<intptr_t>(Value)));
}

// Another integer view takes the number directly; a view of a different kind gets it through AddTo
// as a constant and converts it itself.
int32_t TTInteger::AddValueTo(TTCustom* View, int32_t Handle) {
    if (auto* Integers = dynamic_cast<TTInteger*>(View))
        return Integers->Add(GetItem(Handle));
    return AddTo(Handle, View);
}

// Adds the items from AFirst to ALast, both included, in the container's order. If ALast does not
// follow AFirst, the walk goes on to the last item. The result is the handle of the item added
// last, or -1 if AFirst is -1.
int32_t TTInteger::AddRangeTo(TTCustom* View, int32_t AFirst, int32_t ALast) {
    int32_t Added = -1;
    for (int32_t H = AFirst; H != -1; Next(H)) {
        Added = AddValueTo(View, H);
        if (H == ALast)
            break;
    }
    return Added;
}

void TTInteger::CopyValueTo(TTCustom* View, int32_t Source, int32_t Destination) {
    if (auto* Integers = dynamic_cast<TTInteger*>(View))
        Integers->SetItem(Destination, GetItem(Source));
    else
        TTCustom::CopyValueTo(View, Source, Destination);
}

// Overwrites existing items, with source and destination moving on in step. Only the source is
// tested for its end, so the destination needs at least as many items from DFirst on as the range
// has.
void TTInteger::CopyRangeTo(TTCustom* View, int32_t AFirst, int32_t DFirst, int32_t ALast) {
    int32_t D = DFirst;
    for (int32_t H = AFirst; H != -1; Next(H), View->Next(D)) {
        CopyValueTo(View, H, D);
        if (H == ALast)
            break;
    }
}

// Brings a constant of nearly any kind to a whole number: fractions are rounded, texts are parsed,
// and pointers and object addresses are cut to 32 bits with their sign extended. An interface has
// no number and raises.
int64_t ConstToInt64(const TConst& C) {
    switch (C.Kind) {
    case TConst::ckInteger:
    case TConst::ckInt64:
    case TConst::ckBoolean:
    case TConst::ckAnsiChar:
    case TConst::ckWideChar:
        return C.Int;
    case TConst::ckFloat:
        return RoundHalfEven64(C.Float);
    case TConst::ckAnsiString:
        return StrToInt64(QString::fromLatin1(C.Ansi));
    case TConst::ckString:
        return StrToInt64(C.Str);
    case TConst::ckPointer:
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(C.Ptr));
    case TConst::ckObject:
        return static_cast<int32_t>(C.Object.Address());
    case TConst::ckVariant:
        return VariantToInt64(C.Var);
    case TConst::ckInterface:
        break;
    }
    throw EConstKindError();
}

int32_t TTInteger::AddList(const TConstArray& Items) {
    int32_t Added = -1;
    for (const TConst& Item : Items) {
        // An object is imported rather than stored as its address. ImportObject also gets the
        // handle of the last item so far, which is -1 at the start of the list, and its result
        // takes that handle's place.
        if (Item.Kind == TConst::ckObject)
            Added = ImportObject(Item.Object, Added);
        else
            Added = Add(static_cast<int32_t>(ConstToInt64(Item)));
    }
    return Added;
}

int32_t TTInteger::AddTo(int32_t Handle, TTCustom* View) {
    // The list of one constant lets the other view choose its own conversion.
    return View->Add({TConst(GetItem(Handle))});
}

int32_t TTInteger::Add(int32_t Value) {
    return FContainer->AddItem(reinterpret_cast<const std::byte*>(&Value));
}

int32_t TTInteger::AddChild(int32_t AParent, int32_t Value) {
    return FContainer->AddChildItem(AParent, reinterpret_cast<const std::byte*>(&Value));
}

int32_t TTInteger::AddRoot(int32_t Value) {
    return FContainer->AddRootItem(reinterpret_cast<const std::byte*>(&Value));
}

int32_t TTInteger::Insert(int32_t Handle, int32_t Value) {
    return FContainer->InsertItem(Handle, reinterpret_cast<const std::byte*>(&Value));
}

int32_t TTInteger::InsertAfter(int32_t Handle, int32_t Value) {
    return FContainer->InsertAfterItem(Handle, reinterpret_cast<const std::byte*>(&Value));
}

// Stores exactly as Add does; the map calls below rely on its answer of -1 when the key was not
// taken.
int32_t TTInteger::AddKey(int32_t Key) {
    return FContainer->AddItem(reinterpret_cast<const std::byte*>(&Key));
}

int32_t TTInteger::Find(int32_t Key) const {
    return FContainer->Find(reinterpret_cast<const std::byte*>(&Key));
}
int32_t TTInteger::FindFirstEqual(int32_t Key) const {
    return FContainer->FindFirstEqual(reinterpret_cast<const std::byte*>(&Key));
}
void TTInteger::FindNextEqual(int32_t Key, int32_t& Handle) const {
    FContainer->FindNextEqual(reinterpret_cast<const std::byte*>(&Key), Handle);
}
void TTInteger::Remove(int32_t Key) {
    FContainer->Remove(reinterpret_cast<const std::byte*>(&Key));
}
void TTInteger::RemoveAll(int32_t Key) {
    FContainer->RemoveAll(reinterpret_cast<const std::byte*>(&Key));
}

// The handle from the search goes on untested, here and in the three methods that follow, so the
// container should hold at least one item.
int32_t TTInteger::GetMinValue() const {
    return GetItem(FContainer->FindMin());
}
int32_t TTInteger::GetMaxValue() const {
    return GetItem(FContainer->FindMax());
}
int32_t TTInteger::RemoveMinValue() {
    const int32_t H = FContainer->FindMin();
    // Read before the deletion, after which the handle no longer names this item.
    const int32_t Value = GetItem(H);
    FContainer->Delete(H);
    return Value;
}
int32_t TTInteger::RemoveMaxValue() {
    const int32_t H = FContainer->FindMax();
    const int32_t Value = GetItem(H);
    FContainer->Delete(H);
    return Value;
}

// The top of the stack is the first item: after Push(1) and Push(2), Pop gives 2 while PopBack
// gives 1, so Push with PopBack works as a queue.
void TTInteger::Push(int32_t Value) {
    Insert(First(), Value);
}

int32_t TTInteger::Pop() {
    const int32_t H = First();
    const int32_t Value = GetItem(H);
    Delete(H);
    return Value;
}

int32_t TTInteger::PopBack() {
    const int32_t H = Last();
    const int32_t Value = GetItem(H);
    Delete(H);
    return Value;
}

// A known key keeps its item and only its value is replaced; an unknown key is added together with
// the value.
void TTInteger::PutMap(int32_t Key, const QVariant& Value) {
    const int32_t H = Find(Key);
    if (H == -1)
        AddPair(Key, Value);
    else
        MapValues()->SetAsVariant(H, Value);
}

QVariant TTInteger::GetMap(int32_t Key) const {
    // A missing key passes -1 on to the value view; if that is an integer view, the answer is a
    // null Variant.
    return MapValues()->GetAsVariant(Find(Key));
}

namespace {

// These overloads let the templates below choose the setter by the type of the value. A further
// value type needs a Write and a Read here, besides its public methods at the end.
void Write(TTCustom* View, int32_t H, const QVariant& V) { View->SetAsVariant(H, V); }
void Write(TTCustom* View, int32_t H, int32_t V) { View->SetAsInteger(H, V); }
void Write(TTCustom* View, int32_t H, double V) { View->SetAsDouble(H, V); }
void Write(TTCustom* View, int32_t H, bool V) { View->SetAsBoolean(H, V); }
void Write(TTCustom* View, int32_t H, const QString& V) { View->SetAsString(H, V); }
void Write(TTCustom* View, int32_t H, void* V) { View->SetAsPointer(H, V); }

void Read(const TTCustom* View, int32_t H, QVariant& V) { V = View->GetAsVariant(H); }
void Read(const TTCustom* View, int32_t H, int32_t& V) { V = View->GetAsInteger(H); }
void Read(const TTCustom* View, int32_t H, double& V) { V = View->GetAsDouble(H); }
void Read(const TTCustom* View, int32_t H, bool& V) { V = View->GetAsBoolean(H); }
void Read(const TTCustom* View, int32_t H, QString& V) { V = View->GetAsString(H); }
void Read(const TTCustom* View, int32_t H, void*& V) { V = View->GetAsPointer(H); }

// For a missing key the result is -1 and Value stays as the caller left it, so the handle has to
// be tested before the value is used.
template <class V> int32_t ReadMapValue(const TTInteger& Keys, int32_t Key, V& Value) {
    const int32_t H = Keys.Find(Key);
    if (H != -1)
        Read(Keys.MapValues(), H, Value);
    return H;
}

} // namespace

// Adds the key without looking for it first, unlike SetValueOf. The value is written second
// because it goes under the handle the key was given; if the key is not taken, no value is
// written.
template <class V> int32_t TTInteger::AddPairOf(int32_t Key, const V& Value) {
    const int32_t H = AddKey(Key);
    if (H != -1)
        Write(MapValues(), H, Value);
    return H;
}

// Looks for the key first, so repeated calls with the same key change one pair and give the same
// handle. A container that refuses a new key raises here, whereas AddPairOf reports -1.
template <class V> int32_t TTInteger::SetValueOf(int32_t Key, const V& Value) {
    int32_t H = Find(Key);
    if (H == -1)
        H = AddKey(Key);
    KELM_CASSERT(H != -1, cInvalidOperation);
    Write(MapValues(), H, Value);
    return H;
}

// The overloads from here on only fix the value type; the three templates do the work.
int32_t TTInteger::AddPair(int32_t Key, const QVariant& Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, int32_t Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, double Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, bool Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, const QString& Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, void* Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, QVariant& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, int32_t& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, double& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, bool& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, QString& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, void*& Value) const { return ReadMapValue(*this, Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, const QVariant& Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, int32_t Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, double Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, bool Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, const QString& Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, void* Value) { return SetValueOf(Key, Value); }
