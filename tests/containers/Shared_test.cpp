// The shared routines: item procedures by size, character sets, the tokenizer and the sorts.

#include "ClientLayer/containers/Shared.h"

#include "ClientLayer/containers/ContainerErrors.h"
#include "ClientLayer/containers/Views.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace {

// A holds 1 to 40 at most and B 0x80 to 0xA7, so no byte is the same in both and none is zero; a
// byte that was skipped shows up at once. The steps build on each other: the swap puts B's bytes
// into A, the move copies them back to B, and the clear then works on an A known to be full.
TEST(ItemProcedures, EverySizeSwapsMovesAndClearsAllBytes) {
    for (size_t Size = 1; Size <= 40; ++Size) {
        std::vector<std::byte> A(Size), B(Size), Temp(Size), SavedA, SavedB;
        for (size_t I = 0; I < Size; ++I) {
            A[I] = std::byte(I + 1);
            B[I] = std::byte(0x80 + I);
        }
        SavedA = A;
        SavedB = B;
        SwapProcFor(Size)(A.data(), B.data(), Temp.data(), Size);
        EXPECT_EQ(A, SavedB) << Size;
        EXPECT_EQ(B, SavedA) << Size;
        MoveProcFor(Size)(A.data(), B.data(), Size);
        EXPECT_EQ(B, SavedB) << Size;
        ClearProcFor(Size)(A.data(), Size);
        EXPECT_EQ(A, std::vector<std::byte>(Size)) << Size;
    }
    // Swap and clear have separate lists of special sizes: 5 bytes have a clear of their own but
    // no swap.
    struct TCase {
        size_t Size;
        bool Swap, Clear;
    } Cases[] = {{3, true, true}, {5, false, true}, {17, false, false}, {20, true, true}, {32, false, false}};
    for (const TCase& Case : Cases) {
        EXPECT_EQ(HasSpecialSwap(Case.Size), Case.Swap) << Case.Size;
        EXPECT_EQ(HasSpecialClear(Case.Size), Case.Clear) << Case.Size;
    }
}

TEST(CharacterSets, SortedAndSearched) {
    EXPECT_TRUE(std::is_sorted(IntegerSet().begin(), IntegerSet().end()));
    EXPECT_TRUE(std::is_sorted(NumberSet().begin(), NumberSet().end()));
    for (char C : std::string("+-0123456789"))
        EXPECT_TRUE(InSet(C, IntegerSet())) << C;
    for (char C : std::string("eE. a"))
        EXPECT_FALSE(InSet(C, IntegerSet())) << C;
    // The letter e belongs to numbers with an exponent, so it is in the number set and, as tested
    // above, not in the integer set.
    EXPECT_TRUE(InSet(QChar(u'e'), NumberSet()));
    EXPECT_FALSE(InSet('1', std::string()));
}

TEST(Tokenizer, RunsOfSetCharacters) {
    // Characters outside the set only separate tokens, however many stand in a row. A sign belongs
    // to the set, so "a12b-3" gives "12" and "-3", and text with no set character gives no token.
    struct TCase {
        const char* Text;
        std::vector<std::string> Tokens;
    } Cases[] = {
        {"a12b-3", {"12", "-3"}},
        {"", {}},
        {"abc", {}},
        {"1 2  +3x", {"1", "2", "+3"}},
    };
    for (const TCase& Case : Cases) {
        TStrTokenA Tokens(Case.Text, IntegerSet());
        std::vector<std::string> Got;
        while (Tokens.Next())
            Got.push_back(Tokens.Token);
        EXPECT_EQ(Got, Case.Tokens) << Case.Text;
        // After the last token the field is emptied, so a caller cannot take the previous token
        // for a new one.
        EXPECT_TRUE(Tokens.Token.empty());
        EXPECT_FALSE(Tokens.Next()) << "stays exhausted";
        EXPECT_EQ(TokenCount(Case.Text), static_cast<int>(Case.Tokens.size()));
    }
}

TEST(HybridSort, BothBranchesAndSmallCounts) {
    std::mt19937 Random(144);
    // The counts include the empty array, a single item and both sides of the step from 76 to 77.
    for (int N : {0, 1, 2, 76, 77, 1000}) {
        std::vector<int32_t> Items(static_cast<size_t>(N));
        // Only 50 different small values give many duplicates in the long arrays. About one item
        // in three is moved down by 2^30, which mixes far apart values with close ones and still
        // fits 32 bits.
        for (auto& Item : Items)
            Item = static_cast<int32_t>(Random() % 50) - 25 + (Random() % 3 == 0 ? INT32_MIN / 2 : 0);
        std::vector<int32_t> Expected = Items;
        std::sort(Expected.begin(), Expected.end());
        HybridSort(Items.data(), N);
        EXPECT_EQ(Items, Expected) << N;
    }
    std::u16string Wide(u"zyx...cba hello WORLD with more than seventy-six characters in it, sorted!");
    // The text has 74 units; doubled it has 148, well past 76, and each unit then occurs at least
    // twice.
    Wide += Wide;
    std::u16string Expected = Wide;
    std::sort(Expected.begin(), Expected.end());
    HybridSort(Wide.data(), static_cast<int>(Wide.size()));
    EXPECT_EQ(Wide, Expected);
}

TEST(WideStrPos, FirstOccurrence) {
    const char16_t* Text = u"abcabc";
    EXPECT_EQ(WideStrPos(Text, u"ca"), Text + 2);
    // An empty pattern is found at the terminator, Text + 6, and not at the start as strstr would
    // have it.
    EXPECT_EQ(WideStrPos(Text, u""), Text + 6);
    EXPECT_EQ(WideStrPos(Text, u"x"), nullptr);
    EXPECT_EQ(WideStrPos(u"", u"a"), nullptr);
}

// A guard frees objects and closes handles in the order they were added, and frees memory last.
TEST(Guards, FreeInOrderWhenTheLastReferenceGoes) {
    std::vector<std::string> Events;
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    ::close(Pipe[1]);
    // fcntl with F_GETFD fails on a closed descriptor, so this asks for the state without changing
    // it.
    const auto Open = [](int Fd) { return ::fcntl(Fd, F_GETFD) != -1; };
    // The destructor notes whether the handle is still open at that moment, which is the only way
    // to see the order between freeing an object and closing a handle.
    struct TObserved {
        std::vector<std::string>& Events;
        std::function<bool()> HandleOpen;
        ~TObserved() { Events.push_back(HandleOpen() ? "X freed, H open" : "X freed, H closed"); }
    };
    struct TListed {
        std::vector<std::string>& Events;
        const char* Name;
        ~TListed() { Events.push_back(Name); }
    };
    {
        TGuard Guard;
        // The object is added before the handle, so it must be freed while the handle is still
        // open. Events and Pipe are declared outside this block because they are used by the
        // destructors and looked at after the guard has gone.
        GuardObject(Guard, new TObserved{Events, [&] { return Open(Pipe[0]); }});
        Guard->Add(static_cast<uintptr_t>(Pipe[0]));
        // The guard takes over the block, so the test does not free it.
        void* Block = Guard->AddMem(std::malloc(16));
        EXPECT_NE(Block, nullptr);
        TObjList* List = Guard->AddList(nullptr);
        List->Add(new TListed{Events, "first of the list"});
        List->Add(new TListed{Events, "second of the list"});
        // The second reference keeps everything alive through the reset; the release happens when
        // Copy goes at the end of the block.
        TGuard Copy = Guard;
        Guard.reset();
        EXPECT_TRUE(Events.empty()) << "a reference remains";
    }
    EXPECT_EQ(Events, (std::vector<std::string>{"X freed, H open", "first of the list", "second of the list"}));
    EXPECT_FALSE(Open(Pipe[0]));
}

TEST(Constants, ToVariantAndToInteger) {
    int Object = 0;
    // The two conversions can differ for one constant. The ANSI character 0xC0 becomes the letter
    // U+0410 as a Variant but keeps its byte value 0xC0 as an integer. A pointer keeps its full
    // width as a Variant, while the integer is its low 32 bits with the sign extended.
    struct TCase {
        const char* Name;
        TConst Const;
        QVariant Variant;
        int64_t Integer;
    } Cases[] = {
        {"integer", TConst(-7), QVariant(-7), -7},
        {"64-bit integer", TConst(int64_t{1} << 40), QVariant(qlonglong{1} << 40), int64_t{1} << 40},
        {"boolean", TConst(true), QVariant(true), 1},
        {"ANSI character", TConst('\xC0'), QVariant(QString(QChar(0x0410))), 0xC0},
        {"wide character", TConst(u'\u0416'), QVariant(QString(QChar(0x0416))), 0x0416},
        {"floating point", TConst(2.5), QVariant(2.5), 2},
        {"ANSI text", TConst("42"), QVariant(QStringLiteral("42")), 42},
        {"text", TConst(QStringLiteral("-9")), QVariant(QStringLiteral("-9")), -9},
        {"no text", TConst(static_cast<const char*>(nullptr)), QVariant(QString()), 0},
        {"Variant", TConst(QVariant(5)), QVariant(5), 5},
        {"pointer", TConst(static_cast<const void*>(&Object)),
         QVariant(static_cast<qlonglong>(reinterpret_cast<intptr_t>(&Object))),
         static_cast<int32_t>(reinterpret_cast<intptr_t>(&Object))},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(ConstToVariant(Case.Const), Case.Variant) << Case.Name;
        // A null C string is held as an empty ANSI text. It has a Variant, an empty string, but no
        // number, so the 0 in its Integer column is not used.
        if (Case.Const.Kind == TConst::ckAnsiString && Case.Const.Ansi.isEmpty()) {
            EXPECT_THROW(ConstToInt64(Case.Const), EConvertError) << Case.Name;
        } else {
            EXPECT_EQ(ConstToInt64(Case.Const), Case.Integer) << Case.Name;
        }
    }
    EXPECT_THROW(ConstToVariant(TConst::Interface()), EConstKindError);
    // Text inside a Variant fails with the Variant's cast error and not with the conversion error
    // that plain text gives.
    EXPECT_THROW(ConstToInt64(TConst(QVariant(QStringLiteral("x")))), EVariantTypeCastError);
}

TEST(Numbers, DecimalIntegersAndRounding) {
    // Spaces are accepted before the number but not after it. INT64_MIN must be read although its
    // digits without the sign exceed INT64_MAX; the same digits without the minus are refused.
    // Value has no meaning where Valid is false.
    struct TCase {
        const char* Text;
        bool Valid;
        int64_t Value;
    } Cases[] = {
        {"0", true, 0},
        {"  -12", true, -12},
        {"+5", true, 5},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const TCase& Case : Cases) {
        if (Case.Valid) {
            EXPECT_EQ(StrToInt64(QString::fromLatin1(Case.Text)), Case.Value) << Case.Text;
        } else {
            EXPECT_THROW(StrToInt64(QString::fromLatin1(Case.Text)), EConvertError) << Case.Text;
        }
    }
    // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2 and -1.5 to -2. A value beyond 64 bits
    // raises an error.
    EXPECT_EQ(RoundHalfEven64(0.5), 0);
    EXPECT_EQ(RoundHalfEven64(1.5), 2);
    EXPECT_EQ(RoundHalfEven64(-1.5), -2);
    EXPECT_THROW(RoundHalfEven64(1e300), EConvertError);
}

} // namespace
