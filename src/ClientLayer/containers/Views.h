#pragma once

#include "ClientLayer/containers/Storage.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

class TTCustom;
using TStorageClass = std::unique_ptr<TCCustom> (*)();
using TViewClass = std::unique_ptr<TTCustom> (*)(TCCustom* Container);

template <class T> std::unique_ptr<TCCustom> StorageClass() {
    return std::make_unique<T>();
}

// A typed view: reads and writes one field of a storage's items. The view of field 0 owns
// its storage, which owns the views of the later fields and they their joins.
class TTCustom {
public:
    TTCustom(const TTCustom&) = delete;
    TTCustom& operator=(const TTCustom&) = delete;
    virtual ~TTCustom();

    TCCustom* Container() const { return FContainer; }
    TCCustom* Storage() const;
    int FieldSize() const { return FContainer->FieldSize(); }
    TTCustom* GetField(int Index) const { return Storage()->GetField(Index); }
    int FieldCount() const { return Storage()->FieldCount(); }
    // Adds a field of the given class after the last one.
    TTCustom* AddField(TViewClass Class);

    int Count() const { return Storage()->Count(); }
    void Clear() { Storage()->Clear(); }
    int32_t First() const { return FContainer->First(); }
    int32_t Last() const { return FContainer->Last(); }
    void Next(int32_t& N) const { FContainer->Next(N); }
    void Prev(int32_t& N) const { FContainer->Prev(N); }
    bool Eof(int32_t N) const { return N == -1; }
    void Delete(int32_t Handle) { FContainer->Delete(Handle); }

    virtual QVariant GetAsVariant(int32_t Handle) const = 0;
    virtual void SetAsVariant(int32_t Handle, const QVariant& Value) = 0;
    virtual int32_t GetAsInteger(int32_t Handle) const;
    virtual void SetAsInteger(int32_t Handle, int32_t Value);
    virtual double GetAsDouble(int32_t Handle) const;
    virtual void SetAsDouble(int32_t Handle, double Value);
    virtual bool GetAsBoolean(int32_t Handle) const;
    virtual void SetAsBoolean(int32_t Handle, bool Value);
    virtual QString GetAsString(int32_t Handle) const;
    virtual void SetAsString(int32_t Handle, const QString& Value);
    virtual void* GetAsPointer(int32_t Handle) const;
    virtual void SetAsPointer(int32_t Handle, void* Value);

protected:
    // Over an existing storage (or join); the view attaches itself as its next field.
    explicit TTCustom(TCCustom* AContainer, int AFieldSize);
    // Builds a storage of AClass with this view as field 0.
    TTCustom(TStorageClass AClass, int AFieldSize);
    void AddFields(std::initializer_list<TViewClass> Fields);

    TCCustom* FContainer = nullptr;
    std::unique_ptr<TCCustom> FOwnedStorage; // field 0: the storage; later fields: the join
};

// Signed 32-bit integer field; over a map its field 0 is the key view.
class TTInteger : public TTCustom {
public:
    // A view of field 0 over a new storage of AClass with further fields of the given classes.
    TTInteger(TStorageClass AClass, std::initializer_list<TViewClass> AFields = {});
    explicit TTInteger(TCCustom* AContainer);
    static std::unique_ptr<TTCustom> Class(TCCustom* Container);

    QVariant GetAsVariant(int32_t Handle) const override;
    void SetAsVariant(int32_t Handle, const QVariant& Value) override;
    int32_t GetAsInteger(int32_t Handle) const override;
    void SetAsInteger(int32_t Handle, int32_t Value) override;

    int32_t Add(int32_t Value);
    int32_t GetItem(int32_t Handle) const { return GetAsInteger(Handle); }
    void SetItem(int32_t Handle, int32_t Key);

    // The integer-keyed map (this view is the key, field 1 the value).
    TTCustom* MapKeys() const { return GetField(0); }
    TTCustom* MapValues() const { return GetField(1); }
    void PutMap(int32_t Key, const QVariant& Value);
    QVariant GetMap(int32_t Key) const;
    int32_t AddPair(int32_t Key, const QVariant& Value);
    int32_t AddPair(int32_t Key, int32_t Value);
    int32_t AddPair(int32_t Key, double Value);
    int32_t AddPair(int32_t Key, bool Value);
    int32_t AddPair(int32_t Key, const QString& Value);
    int32_t AddPair(int32_t Key, void* Value);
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

    int32_t Find(int32_t Key) const;
    int32_t FindFirstEqual(int32_t Key) const;
    void FindNextEqual(int32_t Key, int32_t& Handle) const;
    void Remove(int32_t Key);
    void RemoveAll(int32_t Key);
    int32_t GetMinValue() const;
    int32_t GetMaxValue() const;
    int32_t RemoveMinValue();
    int32_t RemoveMaxValue();

private:
    static int CompareInt(const std::byte* A, const std::byte* B);
    int32_t AddKey(int32_t Key);
    template <class V> int32_t AddPairOf(int32_t Key, const V& Value);
    template <class V> int32_t SetValueOf(int32_t Key, const V& Value);
};

// A Variant that cannot be converted to the field's type.
class EVariantTypeCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
