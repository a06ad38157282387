/*
 * Picks swap, move and clear routines by item size, and supplies character sets, sorting, scope
 * guards and value conversions. The pickers look a size up in an ascending table and use its
 * position in a parallel table of function pointers; other sizes get the general routine. The sets
 * are kept sorted because membership is a binary search, which the tokenizer relies on. Guards
 * store each pointer with the function that frees it and run these in order of addition. The
 * conversions throw on input they cannot represent.
 */
#include "ClientLayer/containers/Shared.h"
#include "platform/NeverDestroyed.h"

#include "ClientLayer/containers/ContainerErrors.h"
#include "platform/CodePage.h"

#include <QLocale>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The size comes from N; the unnamed parameters are there to match TSwapProc, so that every size
// shares one pointer type.
template <size_t N> void SwapFixed(std::byte* A, std::byte* B, std::byte*, size_t) {
    std::byte T[N];
    std::memcpy(T, A, N);
    std::memcpy(A, B, N);
    std::memcpy(B, T, N);
}

// Swaps four bytes at a time, then the rest singly: for size 10, words at 0 and 4, then bytes 8
// and 9. The words go through memcpy because items need not be aligned.
void SwapGeneral(std::byte* A, std::byte* B, std::byte*, size_t Size) {
    size_t I = 0;
    for (; I + 4 <= Size; I += 4) {
        uint32_t T;
        std::memcpy(&T, A + I, 4);
        std::memcpy(A + I, B + I, 4);
        std::memcpy(B + I, &T, 4);
    }
    for (; I < Size; ++I)
        std::swap(A[I], B[I]);
}

// memmove, not memcpy, so that source and destination may overlap.
template <size_t N> void MoveFixed(const std::byte* S, std::byte* D, size_t) {
    std::memmove(D, S, N);
}
void MoveGeneral(const std::byte* S, std::byte* D, size_t Count) {
    std::memmove(D, S, Count);
}

template <size_t N> void ClearFixed(std::byte* D, size_t) {
    std::memset(D, 0, N);
}
void ClearGeneral(std::byte* D, size_t Count) {
    std::memset(D, 0, Count);
}

// Must stay ascending for the binary search, and in step with both cSwaps and cMoves: size 12 is
// at index 5, where SwapFixed<12> and MoveFixed<12> stand.
constexpr size_t cSwapSizes[] = {1, 2, 3, 4, 8, 12, 16, 20, 24};
constexpr TSwapProc cSwaps[] = {SwapFixed<1>,  SwapFixed<2>,  SwapFixed<3>,  SwapFixed<4>, SwapFixed<8>,
                                SwapFixed<12>, SwapFixed<16>, SwapFixed<20>, SwapFixed<24>};
constexpr TMoveProc cMoves[] = {MoveFixed<1>,  MoveFixed<2>,  MoveFixed<3>,  MoveFixed<4>, MoveFixed<8>,
                                MoveFixed<12>, MoveFixed<16>, MoveFixed<20>, MoveFixed<24>};
// Clearing has its own, denser size table, so an index from here does not fit cSwaps or cMoves: 20
// is at 16 here but at 7 there.
constexpr size_t cClearSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 24};
constexpr TClearProc cClears[] = {ClearFixed<1>,  ClearFixed<2>,  ClearFixed<3>,  ClearFixed<4>,  ClearFixed<5>,
                                  ClearFixed<6>,  ClearFixed<7>,  ClearFixed<8>,  ClearFixed<9>,  ClearFixed<10>,
                                  ClearFixed<11>, ClearFixed<12>, ClearFixed<13>, ClearFixed<14>, ClearFixed<15>,
                                  ClearFixed<16>, ClearFixed<20>, ClearFixed<24>};

// lower_bound yields the first size not below the wanted one, hence the equality test: 5 in
// cSwapSizes lands on 8 and gives -1. The end is tested first because a size above 24 has no entry
// to read.
template <size_t N> int SizeIndex(const size_t (&Sizes)[N], size_t Size) {
    const auto* It = std::lower_bound(std::begin(Sizes), std::end(Sizes), Size);
    return It != std::end(Sizes) && *It == Size ? static_cast<int>(It - std::begin(Sizes)) : -1;
}

template <class T> void InsertionSort(T* A, int N) {
    for (int I = 1; I < N; ++I) {
        const T V = A[I];
        int J = I - 1;
        for (; J >= 0 && V < A[J]; --J)
            A[J + 1] = A[J];
        A[J + 1] = V;
    }
}

// The pivot is copied because the swaps may move it. Both scans stop on items equal to it, so they
// need no bounds test. Afterwards 0..J holds nothing above the pivot and I..N-1 nothing below it.
template <class T> void Hybrid(T* A, int N) {
    while (N > 76) {
        const T Pivot = A[N / 2];
        int I = 0, J = N - 1;
        while (I <= J) {
            while (A[I] < Pivot)
                ++I;
            while (Pivot < A[J])
                --J;
            // Equal indices count too: both then step past the shared item, which ends the outer
            // loop.
            if (I <= J)
                std::swap(A[I++], A[J--]);
        }
        Hybrid(A, J + 1); // left part recursively, the right one in the loop
        A += I;
        N -= I;
    }
    if (N >= 2)
        InsertionSort(A, N);
}

} // namespace

TSwapProc SwapProcFor(size_t Size) {
    const int I = SizeIndex(cSwapSizes, Size);
    return I < 0 ? SwapGeneral : cSwaps[I];
}
TMoveProc MoveProcFor(size_t Size) {
    const int I = SizeIndex(cSwapSizes, Size);
    return I < 0 ? MoveGeneral : cMoves[I];
}
TClearProc ClearProcFor(size_t Size) {
    const int I = SizeIndex(cClearSizes, Size);
    return I < 0 ? ClearGeneral : cClears[I];
}
bool HasSpecialSwap(size_t Size) {
    return SizeIndex(cSwapSizes, Size) >= 0;
}
bool HasSpecialClear(size_t Size) {
    return SizeIndex(cClearSizes, Size) >= 0;
}

const std::string& IntegerSet() {
    static const std::string& Set = NeverDestroyed<const std::string>([] {
        std::string S = "+-0123456789";
        std::sort(S.begin(), S.end());
        return S;
    }());
    return Set;
}

// The separator is read from the default locale on the first call; a later change of that locale
// does not alter the set.
const QString& NumberSet() {
    static const QString& Set = NeverDestroyed<const QString>([] {
        QString S = QStringLiteral("+-0123456789eE") + QLocale().decimalPoint();
        std::sort(S.begin(), S.end());
        return S;
    }());
    return Set;
}

// Set must be in ascending order, as IntegerSet and the TStrTokenA constructor leave it.
bool InSet(char C, const std::string& Set) {
    return std::binary_search(Set.begin(), Set.end(), C);
}

bool InSet(QChar C, const QString& Set) {
    return std::binary_search(Set.begin(), Set.end(), C);
}

TStrTokenA::TStrTokenA(const std::string& AText, const std::string& ASymbols) : Symbols(ASymbols), Text(AText) {
    std::sort(Symbols.begin(), Symbols.end());
}

// Pos is the 1-based place where the search resumes. With "12 ab-3" and the integer set, the first
// call gives "12" and Pos 3, the second skips " ab" and gives "-3" with Pos 8, the third finds
// nothing and returns false.
bool TStrTokenA::Next() {
    size_t I = static_cast<size_t>(Pos - 1);
    while (I < Text.size() && !InSet(Text[I], Symbols))
        ++I;
    size_t End = I;
    while (End < Text.size() && InSet(Text[End], Symbols))
        ++End;
    // The start is capped at the text's length because substr throws for a larger one, which a
    // changed Pos or Text could cause.
    Token = Text.substr(std::min(I, Text.size()), End - std::min(I, Text.size()));
    Pos = static_cast<int>(End) + 1;
    return !Token.empty();
}

// Runs are counted without being checked as numbers: "1,2;x3" gives 3, and "+-" counts as one.
int TokenCount(const std::string& Text) {
    TStrTokenA Tokens(Text, IntegerSet());
    int Count = 0;
    while (Tokens.Next())
        ++Count;
    return Count;
}

void HybridSort(int32_t* Items, int Count) {
    Hybrid(Items, Count);
}
void HybridSort(char16_t* Items, int Count) {
    Hybrid(Items, Count);
}
void HybridSort(char* Items, int Count) {
    Hybrid(Items, Count);
}

const char16_t* WideStrPos(const char16_t* Text, const char16_t* Pattern) {
    if (!Text || !Pattern)
        return nullptr;
    const std::u16string_view T(Text), P(Pattern);
    // Handled before the search because find would report an empty pattern at position 0.
    if (P.empty())
        return Text + T.size();
    const size_t At = T.find(P);
    return At == std::u16string_view::npos ? nullptr : Text + At;
}

TObjList::~TObjList() {
    for (auto& [Object, Free] : FItems)
        Free(Object);
}

// Objects go before memory blocks, so a destructor can still use a block held by the same guard.
TGuardInternalClass::~TGuardInternalClass() {
    if (objects)
        for (auto& [Object, Free] : *objects)
            Free(Object);
    if (memptrs)
        for (void* Mem : *memptrs)
            std::free(Mem);
}

void* TGuardInternalClass::AddObject(void* Object, void (*Free)(void*)) {
    if (!objects)
        objects = std::make_unique<std::vector<std::pair<void*, void (*)(void*)>>>();
    objects->push_back({Object, Free});
    return Object;
}

// The handle is wrapped in an object so that it is closed at its place in the order of objects.
// The pointer argument selects the template Add of IGuard, not this overload.
uintptr_t TGuardInternalClass::Add(uintptr_t Handle) {
    Add(new THandleGuard(Handle));
    return Handle;
}

void* TGuardInternalClass::AddMem(void* Mem) {
    if (!memptrs)
        memptrs = std::make_unique<std::vector<void*>>();
    memptrs->push_back(Mem);
    return Mem;
}

// Ownership passes to the guard for a given list as well, so the caller must not delete it.
TObjList* TGuardInternalClass::AddList(TObjList* AObjList) {
    if (!AObjList)
        AObjList = new TObjList;
    Add(new TObjListGuard(AObjList));
    return AObjList;
}

THandleGuard::~THandleGuard() {
    ::close(static_cast<int>(h));
}

bool TObjectArg::IsNone() const {
    return std::holds_alternative<std::monostate>(Object);
}

// Both no object and a null pointer give 0; IsNone tells them apart.
uintptr_t TObjectArg::Address() const {
    return std::visit(
        [](auto P) -> uintptr_t {
            if constexpr (std::is_same_v<decltype(P), std::monostate>)
                return 0;
            else
                return reinterpret_cast<uintptr_t>(P);
        },
        Object);
}

QVariant ConstToVariant(const TConst& C) {
    switch (C.Kind) {
    case TConst::ckInteger:
        return QVariant(static_cast<int32_t>(C.Int));
    case TConst::ckInt64:
        return QVariant(static_cast<qlonglong>(C.Int));
    case TConst::ckBoolean:
        return QVariant(C.Int != 0);
    case TConst::ckAnsiChar:
        return QVariant(AnsiToUnicode(QByteArray(1, static_cast<char>(C.Int))));
    case TConst::ckWideChar:
        return QVariant(QString(QChar(static_cast<char16_t>(C.Int))));
    case TConst::ckFloat:
        return QVariant(C.Float);
    case TConst::ckAnsiString:
        return QVariant(AnsiToUnicode(C.Ansi));
    case TConst::ckString:
        return QVariant(C.Str);
    case TConst::ckPointer:
        return QVariant(static_cast<qlonglong>(reinterpret_cast<intptr_t>(C.Ptr)));
    case TConst::ckObject:
        return QVariant(static_cast<qlonglong>(C.Object.Address()));
    case TConst::ckVariant:
        return C.Var;
    // Leaves the switch for the throw below, as would a Kind outside the enumeration.
    case TConst::ckInterface:
        break;
    }
    throw EConstKindError();
}

int64_t RoundHalfEven64(double Value) {
    const double R = std::nearbyint(Value);
    if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0))
        throw EConvertError("Invalid floating point operation");
    return static_cast<int64_t>(R);
}

int64_t VariantToInt64(const QVariant& Value, const char* TypeName) {
    // Both helpers leave by throwing, so the code after a call to them can rely on the check
    // having passed.
    const auto Overflow = [TypeName] {
        throw EVariantOverflowError(std::string("Overflow while converting variant into type (") + TypeName +
                                    ")");
    };
    const auto CastFailed = [TypeName] {
        throw EVariantTypeCastError(std::string("Could not convert variant into type (") + TypeName + ")");
    };
    bool Ok = false;
    switch (Value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const double D = Value.toDouble(&Ok);
        if (!Ok)
            CastFailed();
        // Tested before rounding so that the error names the type; RoundHalfEven64 would raise
        // EConvertError instead. NaN and infinities end here as well.
        if (!(D >= -9223372036854775808.0 && D < 9223372036854775808.0))
            Overflow();
        return RoundHalfEven64(D);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: {
        const qulonglong U = Value.toULongLong(&Ok);
        if (!Ok)
            CastFailed();
        // A larger unsigned value would turn negative in the cast.
        if (U > qulonglong(INT64_MAX))
            Overflow();
        return int64_t(U);
    }
    default: {
        const qlonglong V = Value.toLongLong(&Ok);
        if (!Ok)
            CastFailed();
        return V;
    }
    }
}

int64_t StrToInt64(const QString& Text) {
    const auto Fail = [&]() -> int64_t {
        throw EConvertError("'" + Text.toStdString() + "' is not a valid integer value");
    };
    qsizetype I = 0;
    while (I < Text.size() && Text[I] == u' ')
        ++I;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+'))
        Negative = Text[I++] == u'-';
    if (I == Text.size())
        return Fail();
    uint64_t Value = 0;
    // The negative side reaches one further: 2^63 against 2^63 - 1.
    const uint64_t Limit = Negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; I < Text.size(); ++I) {
        const char16_t Ch = Text[I].unicode();
        if (Ch < u'0' || Ch > u'9')
            return Fail();
        const uint64_t Digit = Ch - u'0';
        // Checks before multiplying that Value * 10 + Digit stays within Limit. For
        // 9223372036854775808 the last step has Value 922337203685477580 and Digit 8: without a
        // sign the bound is 922337203685477579 and it fails, with a minus it is 922337203685477580
        // and it passes.
        if (Value > (Limit - Digit) / 10)
            return Fail();
        Value = Value * 10 + Digit;
    }
    // Negated as unsigned because the magnitude 2^63 has no positive int64_t.
    return Negative ? static_cast<int64_t>(0 - Value) : static_cast<int64_t>(Value);
}
