#include "ClientLayer/containers/Views.h"

#include <cstring>

TTCustom::TTCustom(TCCustom* AContainer, int AFieldSize) {
    if (AContainer->FieldCount() == 0) {
        FContainer = AContainer;
        AContainer->AttachField(this);
        AContainer->SetItemSize(AFieldSize);
        AContainer->SetFieldSize(AFieldSize);
    } else {
        auto Join = std::make_unique<T_CJoin>(AContainer);
        FContainer = Join.get();
        FOwnedStorage = std::move(Join);
        AContainer->AttachField(this);
        FContainer->SetItemSize(AFieldSize);
    }
}

TTCustom::TTCustom(TStorageClass AClass, int AFieldSize) : TTCustom(AClass().release(), AFieldSize) {
    FOwnedStorage.reset(FContainer);
}

TTCustom::~TTCustom() = default;

TCCustom* TTCustom::Storage() const {
    if (auto* Join = dynamic_cast<T_CJoin*>(FContainer))
        return Join->Parent();
    return FContainer;
}

TTCustom* TTCustom::AddField(TViewClass Class) {
    auto View = Class(Storage());
    TTCustom* Result = View.get();
    Storage()->AdoptField(std::move(View));
    return Result;
}

void TTCustom::AddFields(std::initializer_list<TViewClass> Fields) {
    for (TViewClass Class : Fields)
        AddField(Class);
}

int32_t TTCustom::GetAsInteger(int32_t Handle) const {
    bool Ok = false;
    const int32_t Value = GetAsVariant(Handle).toInt(&Ok);
    if (!Ok)
        throw EVariantTypeCastError("Could not convert variant into type (Integer)");
    return Value;
}
void TTCustom::SetAsInteger(int32_t Handle, int32_t Value) {
    SetAsVariant(Handle, QVariant(Value));
}
double TTCustom::GetAsDouble(int32_t Handle) const {
    return GetAsVariant(Handle).toDouble();
}
void TTCustom::SetAsDouble(int32_t Handle, double Value) {
    SetAsVariant(Handle, QVariant(Value));
}
bool TTCustom::GetAsBoolean(int32_t Handle) const {
    return GetAsVariant(Handle).toBool();
}
void TTCustom::SetAsBoolean(int32_t Handle, bool Value) {
    SetAsVariant(Handle, QVariant(Value));
}
QString TTCustom::GetAsString(int32_t Handle) const {
    return GetAsVariant(Handle).toString();
}
void TTCustom::SetAsString(int32_t Handle, const QString& Value) {
    SetAsVariant(Handle, QVariant(Value));
}
void* TTCustom::GetAsPointer(int32_t Handle) const {
    return reinterpret_cast<void*>(static_cast<intptr_t>(GetAsInteger(Handle)));
}
void TTCustom::SetAsPointer(int32_t Handle, void* Value) {
    SetAsInteger(Handle, static_cast<int32_t>(reinterpret_cast<intptr_t>(Value)));
}

TTInteger::TTInteger(TStorageClass AClass, std::initializer_list<TViewClass> AFields)
    : TTCustom(AClass, 4) {
    FContainer->SetCompareValue(&CompareInt);
    AddFields(AFields);
}

TTInteger::TTInteger(TCCustom* AContainer) : TTCustom(AContainer, 4) {
    if (FContainer == Storage())
        FContainer->SetCompareValue(&CompareInt);
}

std::unique_ptr<TTCustom> TTInteger::Class(TCCustom* Container) {
    return std::make_unique<TTInteger>(Container);
}

int TTInteger::CompareInt(const std::byte* A, const std::byte* B) {
    int32_t X, Y;
    std::memcpy(&X, A, 4);
    std::memcpy(&Y, B, 4);
    return X < Y ? -1 : (X > Y ? 1 : 0);
}

int32_t TTInteger::GetAsInteger(int32_t Handle) const {
    int32_t Value;
    std::memcpy(&Value, FContainer->Get(Handle), 4);
    return Value;
}

void TTInteger::SetAsInteger(int32_t Handle, int32_t Value) {
    FContainer->Put(Handle, reinterpret_cast<const std::byte*>(&Value));
}

QVariant TTInteger::GetAsVariant(int32_t Handle) const {
    return QVariant(GetAsInteger(Handle));
}

void TTInteger::SetAsVariant(int32_t Handle, const QVariant& Value) {
    bool Ok = false;
    const int32_t Int = Value.toInt(&Ok);
    if (!Ok)
        throw EVariantTypeCastError("Could not convert variant into type (Integer)");
    SetAsInteger(Handle, Int);
}

int32_t TTInteger::Add(int32_t Value) {
    return FContainer->AddItem(reinterpret_cast<const std::byte*>(&Value));
}

void TTInteger::SetItem(int32_t Handle, int32_t Key) {
    SetAsInteger(Handle, Key);
}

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

int32_t TTInteger::GetMinValue() const {
    return GetAsInteger(FContainer->FindMin());
}
int32_t TTInteger::GetMaxValue() const {
    return GetAsInteger(FContainer->FindMax());
}
int32_t TTInteger::RemoveMinValue() {
    const int32_t H = FContainer->FindMin();
    const int32_t Key = GetAsInteger(H);
    FContainer->Delete(H);
    return Key;
}
int32_t TTInteger::RemoveMaxValue() {
    const int32_t H = FContainer->FindMax();
    const int32_t Key = GetAsInteger(H);
    FContainer->Delete(H);
    return Key;
}

void TTInteger::PutMap(int32_t Key, const QVariant& Value) {
    const int32_t H = Find(Key);
    if (H == -1)
        AddPair(Key, Value);
    else
        MapValues()->SetAsVariant(H, Value);
}

QVariant TTInteger::GetMap(int32_t Key) const {
    const int32_t H = Find(Key);
    if (H == -1)
        return QVariant();
    return MapValues()->GetAsVariant(H);
}

namespace {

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

template <class V> int32_t ReadValue(const TTInteger& Keys, int32_t Key, V& Value) {
    const int32_t H = Keys.Find(Key);
    if (H != -1)
        Read(Keys.MapValues(), H, Value);
    return H;
}

} // namespace

template <class V> int32_t TTInteger::AddPairOf(int32_t Key, const V& Value) {
    const int32_t H = AddKey(Key);
    if (H != -1)
        Write(MapValues(), H, Value);
    return H;
}

template <class V> int32_t TTInteger::SetValueOf(int32_t Key, const V& Value) {
    int32_t H = Find(Key);
    if (H == -1)
        H = AddKey(Key);
    KELM_CASSERT(H != -1, cInvalidOperation);
    Write(MapValues(), H, Value);
    return H;
}

int32_t TTInteger::AddPair(int32_t Key, const QVariant& Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, int32_t Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, double Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, bool Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, const QString& Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::AddPair(int32_t Key, void* Value) { return AddPairOf(Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, QVariant& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, int32_t& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, double& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, bool& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, QString& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::GetValue(int32_t Key, void*& Value) const { return ReadValue(*this, Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, const QVariant& Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, int32_t Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, double Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, bool Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, const QString& Value) { return SetValueOf(Key, Value); }
int32_t TTInteger::SetValue(int32_t Key, void* Value) { return SetValueOf(Key, Value); }
