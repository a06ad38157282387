// The shared routines: item procedures by size, character sets, the tokenizer and the sorts.

#include "ClientLayer/containers/Shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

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
    EXPECT_TRUE(InSet(QChar(u'e'), NumberSet()));
    EXPECT_FALSE(InSet('1', std::string()));
}

TEST(Tokenizer, RunsOfSetCharacters) {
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
        EXPECT_TRUE(Tokens.Token.empty());
        EXPECT_FALSE(Tokens.Next()) << "stays exhausted";
        EXPECT_EQ(TokenCount(Case.Text), static_cast<int>(Case.Tokens.size()));
    }
}

TEST(HybridSort, BothBranchesAndSmallCounts) {
    std::mt19937 Random(144);
    for (int N : {0, 1, 2, 76, 77, 1000}) {
        std::vector<int32_t> Items(static_cast<size_t>(N));
        for (auto& Item : Items)
            Item = static_cast<int32_t>(Random() % 50) - 25 + (Random() % 3 == 0 ? INT32_MIN / 2 : 0);
        std::vector<int32_t> Expected = Items;
        std::sort(Expected.begin(), Expected.end());
        HybridSort(Items.data(), N);
        EXPECT_EQ(Items, Expected) << N;
    }
    std::u16string Wide(u"zyx...cba hello WORLD with more than seventy-six characters in it, sorted!");
    Wide += Wide;
    std::u16string Expected = Wide;
    std::sort(Expected.begin(), Expected.end());
    HybridSort(Wide.data(), static_cast<int>(Wide.size()));
    EXPECT_EQ(Wide, Expected);
}

TEST(WideStrPos, FirstOccurrence) {
    const char16_t* Text = u"abcabc";
    EXPECT_EQ(WideStrPos(Text, u"ca"), Text + 2);
    EXPECT_EQ(WideStrPos(Text, u""), Text + 6);
    EXPECT_EQ(WideStrPos(Text, u"x"), nullptr);
    EXPECT_EQ(WideStrPos(u"", u"a"), nullptr);
}

} // namespace
