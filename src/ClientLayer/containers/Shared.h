#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class TTCustom;
class TCCustom;

// Item procedures chosen by size: specialised for the common sizes, general otherwise.
using TSwapProc = void (*)(std::byte* A, std::byte* B, std::byte* Temp, size_t Size);
using TMoveProc = void (*)(const std::byte* Source, std::byte* Destination, size_t Count);
using TClearProc = void (*)(std::byte* Destination, size_t Count);

TSwapProc SwapProcFor(size_t Size);
TMoveProc MoveProcFor(size_t Size);
TClearProc ClearProcFor(size_t Size);
// Whether a specialised routine serves the size (the general one does otherwise).
bool HasSpecialSwap(size_t Size);
bool HasSpecialClear(size_t Size);

// Sorted character sets: "+-0123456789" for integers; that plus "eE" and the locale's decimal
// separator for numbers read from text.
const std::string& IntegerSet();
const QString& NumberSet();
bool InSet(char C, const std::string& Set);
bool InSet(QChar C, const QString& Set);

// Splits a text into the runs of the characters of a set.
struct TStrTokenA {
    std::string Symbols;
    std::string Text;
    int Pos = 1;
    std::string Token;

    TStrTokenA(const std::string& AText, const std::string& ASymbols);
    // The next run; false (and an empty token) once the text is exhausted.
    bool Next();
};

// The number of runs of integer characters in the text.
int TokenCount(const std::string& Text);

// Insertion sort up to 76 items, else quicksort around the middle item.
void HybridSort(int32_t* Items, int Count);
void HybridSort(char16_t* Items, int Count);
void HybridSort(char* Items, int Count);

// The first occurrence of Pattern in the zero-terminated Text; an empty pattern matches at
// the end of the text; none gives nullptr.
const char16_t* WideStrPos(const char16_t* Text, const char16_t* Pattern);

// Scope guards: what is handed to a guard is freed (handles closed) when the last reference to
// the guard goes, objects and handles first in the order they were added, memory blocks last.
class TObjList;
class IGuard {
public:
    virtual ~IGuard() = default;
    // Frees the object with Free when the guard goes.
    virtual void* AddObject(void* Object, void (*Free)(void*)) = 0;
    // Closes the system handle (a file descriptor) when the guard goes.
    virtual uintptr_t Add(uintptr_t Handle) = 0;
    // Frees a block of std::malloc.
    virtual void* AddMem(void* Mem) = 0;
    // Frees every object of the list, then the list; a new empty list when none is given.
    virtual TObjList* AddList(TObjList* AObjList) = 0;

    template <class T> T* Add(T* Object) {
        return static_cast<T*>(AddObject(Object, [](void* P) { delete static_cast<T*>(P); }));
    }
};
using TGuard = std::shared_ptr<IGuard>;

// A list of objects that a list guard frees in order.
class TObjList {
public:
    TObjList() = default;
    TObjList(const TObjList&) = delete;
    TObjList& operator=(const TObjList&) = delete;
    ~TObjList();
    template <class T> T* Add(T* Object) {
        FItems.push_back({Object, [](void* P) { delete static_cast<T*>(P); }});
        return Object;
    }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    std::vector<std::pair<void*, void (*)(void*)>> FItems;
};

class TGuardInternalClass : public IGuard {
public:
    ~TGuardInternalClass() override;
    void* AddObject(void* Object, void (*Free)(void*)) override;
    uintptr_t Add(uintptr_t Handle) override;
    void* AddMem(void* Mem) override;
    TObjList* AddList(TObjList* AObjList) override;
    using IGuard::Add;

private:
    std::unique_ptr<std::vector<std::pair<void*, void (*)(void*)>>> objects;
    std::unique_ptr<std::vector<void*>> memptrs;
};

// Closes a system handle when freed.
class THandleGuard {
public:
    explicit THandleGuard(uintptr_t AHandle) : h(AHandle) {}
    ~THandleGuard();
    uintptr_t h;
};

// Frees the list's objects in order, then the list, when freed.
class TObjListGuard {
public:
    explicit TObjListGuard(TObjList* AObjList) : objlist(AObjList) {}
    ~TObjListGuard() { delete objlist; }
    TObjList* objlist;
};

// Creates the guard when Guard is empty; Object is freed with the guard's last reference.
template <class T> T* GuardObject(TGuard& Guard, T* Object) {
    if (!Guard)
        Guard = std::make_shared<TGuardInternalClass>();
    return Guard->Add(Object);
}

// The hash object handed to a storage's OnCalcHash event; the library has no implementation.
class T_HashCustom {
public:
    virtual ~T_HashCustom() = default;
    virtual uint32_t Get(const void* Buf, int Count) = 0;
};

// An element of a list of constants ("array of const"): its kind decides how views convert it.
struct TObjectArg;
using TPointerList = std::vector<TObjectArg>;
struct TObjectArg {
    std::variant<std::monostate, TTCustom*, TCCustom*, const QStringList*, const TPointerList*> Object;
    TObjectArg() = default;
    TObjectArg(TTCustom* V) : Object(V) {}
    TObjectArg(TCCustom* S) : Object(S) {}
    TObjectArg(const QStringList* L) : Object(L) {}
    TObjectArg(const TPointerList* L) : Object(L) {}
    bool IsNone() const;
    uintptr_t Address() const;
};

class TConst {
public:
    enum TKind { ckInteger, ckInt64, ckBoolean, ckAnsiChar, ckWideChar, ckFloat, ckAnsiString, ckString, ckPointer,
                 ckObject, ckVariant, ckInterface };

    TConst(int32_t V) : Kind(ckInteger), Int(V) {}
    TConst(uint32_t V) : Kind(ckInt64), Int(V) {}
    TConst(int64_t V) : Kind(ckInt64), Int(V) {}
    TConst(uint64_t V) : Kind(ckInt64), Int(static_cast<int64_t>(V)) {}
    TConst(bool V) : Kind(ckBoolean), Int(V) {}
    TConst(char V) : Kind(ckAnsiChar), Int(static_cast<unsigned char>(V)) {}
    TConst(char16_t V) : Kind(ckWideChar), Int(V) {}
    TConst(double V) : Kind(ckFloat), Float(V) {}
    TConst(long double V) : Kind(ckFloat), Float(static_cast<double>(V)) {}
    // A character pointer; none gives an empty text.
    TConst(const char* V) : Kind(ckAnsiString), Ansi(V) {}
    TConst(const QByteArray& V) : Kind(ckAnsiString), Ansi(V) {}
    TConst(const QString& V) : Kind(ckString), Str(V) {}
    TConst(const void* V) : Kind(ckPointer), Ptr(V) {}
    TConst(std::nullptr_t) : Kind(ckPointer) {}
    TConst(const TObjectArg& V) : Kind(ckObject), Object(V) {}
    TConst(TTCustom* V) : Kind(ckObject), Object(V) {}
    TConst(TCCustom* V) : Kind(ckObject), Object(V) {}
    TConst(const QStringList* V) : Kind(ckObject), Object(V) {}
    TConst(const TPointerList* V) : Kind(ckObject), Object(V) {}
    TConst(const QVariant& V) : Kind(ckVariant), Var(V) {}
    // A kind no conversion takes.
    static TConst Interface() { TConst C(nullptr); C.Kind = ckInterface; return C; }

    TKind Kind;
    int64_t Int = 0;
    double Float = 0;
    QByteArray Ansi;
    QString Str;
    const void* Ptr = nullptr;
    TObjectArg Object;
    QVariant Var;
};
using TConstArray = std::vector<TConst>;

// A kind that a conversion does not take; the message is empty.
class EConstKindError : public std::runtime_error {
public:
    EConstKindError() : std::runtime_error("") {}
};

// The constant as a Variant: integers, pointers and objects as integers (pointer-sized for the
// latter two), characters as one-character texts, floating point as double, texts as texts.
QVariant ConstToVariant(const TConst& C);

// Delphi-style rounding of a double to the nearest integer, halves to even.
int64_t RoundHalfEven64(double Value);

// A Variant as a 64-bit integer the way the platform converts one: a fraction (or a text holding
// one) rounded halves to even; a value outside 64 bits raises EVariantOverflowError, what is no
// number EVariantTypeCastError, both naming TypeName.
int64_t VariantToInt64(const QVariant& Value, const char* TypeName = "Int64");

// A decimal 64-bit integer: leading blanks, an optional sign, digits and nothing after; anything
// else (and an overflow) raises EConvertError.
int64_t StrToInt64(const QString& Text);
