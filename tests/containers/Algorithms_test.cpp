// The algorithms over typed views: for-each, set operations (checked against the standard set
// algorithms), constant lists, arrays and copying.

#include "Containers_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace {

// Builds the sorted operand that the set operations need. Duplicates are kept, so {1, 2, 2, 5}
// acts as a multiset.
std::unique_ptr<TTInteger> SortedList(std::initializer_list<int32_t> Items) {
    auto View = std::make_unique<TTInteger>(&StorageClass<TCVector>);
    for (int32_t Item : Items)
        View->Add(Item);
    // The view stays sorted afterwards: the random test goes on adding to such lists and expects
    // them to walk in multiset order.
    View->SetSorted(true);
    return View;
}

// Takes ownership of a result view. The vector is built before Free is destroyed, so the caller
// gets plain values. The cast is unchecked, so pass only results that are integer views.
std::vector<int32_t> Owned(TTCustom* Result) {
    std::unique_ptr<TTCustom> Free(Result);
    return Walk(*static_cast<TTInteger*>(Result));
}

TEST(SetOperations, MultisetsMergedOnce) {
    auto A = SortedList({1, 2, 2, 5});
    auto B = SortedList({2, 3, 5});
    // Each item of B cancels one equal item of A. The single 2 in B removes one of the two in A,
    // and 5 removes 5, which leaves 1 and 2.
    EXPECT_EQ(Owned(A->SetDifference(B.get())), (std::vector<int32_t>{1, 2}));
    // What finds no partner on either side remains: 1 and the spare 2 from A, and 3 from B.
    EXPECT_EQ(Owned(A->SetSymmetricDifference(B.get())), (std::vector<int32_t>{1, 2, 3}));
    // A union keeps the larger number of copies, two 2s here; the intersection below keeps the
    // smaller number, one.
    EXPECT_EQ(Owned(A->SetUnion(B.get())), (std::vector<int32_t>{1, 2, 2, 3, 5}));
    EXPECT_EQ(Owned(A->SetIntersection(B.get())), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(A->SetCountUnion(B.get()), 5);
    EXPECT_EQ(A->SetCountDifference(B.get()), 2);
    EXPECT_EQ(A->SetCountSymmetricDifference(B.get()), 3);
    EXPECT_EQ(A->SetCountIntersection(B.get()), 2);
    // The pair -1, -1 means an empty range of A, so nothing is shared even though B has items.
    EXPECT_EQ(A->SetCountIntersection(B.get(), -1, -1, 0, 2), 0);
    // With a destination given, results are added behind what it already holds, so the 100 stays
    // in front through both calls.
    TTInteger Dst;
    Dst.Add(100);
    A->SetIntersection(B.get(), &Dst); // appended
    // Handles 1 to 2 of A hold {2, 2} and handle 0 of B holds {2}. One 2 is left over and becomes
    // the last item of Dst.
    A->SetDifference(B.get(), &Dst, 1, 2, 0, 0); // {2, 2} minus {2}
    EXPECT_EQ(Walk(Dst), (std::vector<int32_t>{100, 2, 5, 2}));
    // One-item ranges: handle 3 of A is 5 and handle 1 of B is 3, and the union comes out in
    // order.
    EXPECT_EQ(Owned(A->SetUnion(B.get(), 3, 3, 1, 1)), (std::vector<int32_t>{3, 5}));

    auto Set = SortedList({1, 2, 5});
    EXPECT_TRUE(Set->SetIncludes({2, 5}));
    EXPECT_FALSE(Set->SetIncludes({2, 4}));
    // The empty list is included in every set.
    EXPECT_TRUE(Set->SetIncludes(TConstArray{}));
    EXPECT_TRUE(SortedList({2, 5})->SetSubsetOf(Set.get()));
    EXPECT_TRUE(Set->SetEqual(SortedList({1, 2, 5}).get()));
    EXPECT_FALSE(Set->Equal(SortedList({1, 2}).get()));
    EXPECT_TRUE(SortedList({})->SetEqual(SortedList({}).get()));
    EXPECT_FALSE(SortedList({})->SetEqual(Set.get()));

    TTShortText Texts;
    EXPECT_TRUE(RaisesContainerError([&] { A->SetCountUnion(&Texts); }, "Assertion failure")) << "another class";
    // The delete runs only if the call returns a result instead of raising, so a failing test does
    // not leak it.
    EXPECT_TRUE(RaisesContainerError([&] { delete A->SetUnion(&Texts); }, "Assertion failure"));
}

// Random sets (trees) and multisets (sorted vectors) changed step by step; after each step a
// random operation over random ranges matches the standard algorithms, both trees are valid
// AA trees and every handle still names its own key.
TEST(SetOperations, MatchStandardAlgorithms) {
    std::mt19937 Random(140);
    // Gives 0 to N - 1. N must be positive, because the remainder by zero is undefined.
    const auto Pick = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    // Trees and lists receive the same values, but a tree refuses a duplicate while a list keeps
    // it, so each kind has its own model.
    TTInteger Trees[2] = {TTInteger(&StorageClass<TCSet>), TTInteger(&StorageClass<TCSet>)};
    std::map<int32_t, int32_t> TreeHandles[2];
    std::unique_ptr<TTInteger> Lists[2] = {SortedList({}), SortedList({})};
    std::multiset<int32_t> ListModels[2];
    for (int Step = 0; Step < 10000; ++Step) {
        const int Side = Pick(2);
        // Only the 40 values from -10 to 29 occur, so the two sides overlap and duplicates are
        // frequent.
        const int32_t Value = Pick(40) - 10;
        // Two steps in three add and one removes, so the containers tend to fill up while removal
        // is still exercised.
        if (Pick(3) != 0) {
            const int32_t H = Trees[Side].Add(Value);
            if (TreeHandles[Side].count(Value)) {
                ASSERT_EQ(H, -1);
            } else {
                TreeHandles[Side][Value] = H;
            }
            Lists[Side]->Add(Value);
            ListModels[Side].insert(Value);
        } else {
            Trees[Side].Remove(Value);
            TreeHandles[Side].erase(Value);
            // Find returns one item among equals and only that one is deleted. The model erases
            // through an iterator for the same reason: erase(Value) would drop all the copies.
            const int32_t H = Lists[Side]->Find(Value);
            if (H != -1) {
                Lists[Side]->Delete(H);
                ListModels[Side].erase(ListModels[Side].find(Value));
            }
        }
        // Both operands come from the same kind of storage, either two trees or two lists.
        const bool UseTrees = Pick(2) == 0;
        TTInteger* Views[2] = {UseTrees ? &Trees[0] : Lists[0].get(), UseTrees ? &Trees[1] : Lists[1].get()};
        std::vector<int32_t> Models[2];
        for (int I = 0; I < 2; ++I) {
            if (UseTrees)
                for (const auto& Entry : TreeHandles[I])
                    Models[I].push_back(Entry.first);
            else
                Models[I].assign(ListModels[I].begin(), ListModels[I].end());
            // Compares the operands with their models first, so a wrong result further down points
            // at the set operation and not at its input.
            ASSERT_EQ(Walk(*Views[I]), Models[I]) << "step " << Step;
        }
        // Inclusive ranges by position; an empty range starts at -1.
        int From[2], To[2];
        int32_t S[2], F[2];
        for (int I = 0; I < 2; ++I) {
            const int N = static_cast<int>(Models[I].size());
            // One draw in six forces the range to start at the first item, and an empty operand
            // must do so, since Pick(0) is not allowed.
            From[I] = N == 0 || Pick(6) == 0 ? 0 : Pick(N);
            // Ending one before the start marks an empty range. Otherwise the end lies between
            // From and the last position: with 5 items and From 2, To is 2, 3 or 4.
            To[I] = N == 0 || Pick(6) == 0 ? From[I] - 1 : From[I] + Pick(N - From[I]);
            // The views take handles, not positions, so both ends are translated here. An empty
            // range is passed as -1, -1.
            S[I] = To[I] < From[I] ? -1 : Views[I]->GetHandle(From[I]);
            F[I] = To[I] < From[I] ? -1 : Views[I]->GetHandle(To[I]);
            if (To[I] < From[I])
                From[I] = To[I] = 0, --To[I];
        }
        // Turns an inclusive range into the half-open one the standard algorithms use: positions 1
        // to 3 become begin + 1 and begin + 4. A normalized empty range of 0 to -1 gives two equal
        // iterators.
        const auto R1 = Models[0].begin() + From[0], E1 = Models[0].begin() + (To[0] + 1);
        const auto R2 = Models[1].begin() + From[1], E2 = Models[1].begin() + (To[1] + 1);
        std::vector<int32_t> Expected;
        TTCustom* Result = nullptr;
        const int Operation = Pick(6);
        switch (Operation) {
        case 0:
            std::set_difference(R1, E1, R2, E2, std::back_inserter(Expected));
            Result = Views[0]->SetDifference(Views[1], S[0], F[0], S[1], F[1]);
            // The counting form is checked against the same expectation as the built result, so
            // the two cannot drift apart.
            ASSERT_EQ(Views[0]->SetCountDifference(Views[1], S[0], F[0], S[1], F[1]), static_cast<int>(Expected.size()));
            break;
        case 1:
            std::set_symmetric_difference(R1, E1, R2, E2, std::back_inserter(Expected));
            Result = Views[0]->SetSymmetricDifference(Views[1], S[0], F[0], S[1], F[1]);
            ASSERT_EQ(Views[0]->SetCountSymmetricDifference(Views[1], S[0], F[0], S[1], F[1]),
                      static_cast<int>(Expected.size()));
            break;
        case 2:
            std::set_union(R1, E1, R2, E2, std::back_inserter(Expected));
            Result = Views[0]->SetUnion(Views[1], S[0], F[0], S[1], F[1]);
            ASSERT_EQ(Views[0]->SetCountUnion(Views[1], S[0], F[0], S[1], F[1]), static_cast<int>(Expected.size()));
            break;
        case 3:
            std::set_intersection(R1, E1, R2, E2, std::back_inserter(Expected));
            Result = Views[0]->SetIntersection(Views[1], S[0], F[0], S[1], F[1]);
            ASSERT_EQ(Views[0]->SetCountIntersection(Views[1], S[0], F[0], S[1], F[1]),
                      static_cast<int>(Expected.size()));
            break;
        case 4:
            // Multiset inclusion counts copies: {2, 2} is not included in {2, 5}.
            ASSERT_EQ(Views[0]->SetIncludes(Views[1], S[0], F[0], S[1], F[1]), std::includes(R1, E1, R2, E2))
                << "step " << Step;
            // The ranges are swapped on the standard side, because a subset test asks whether the
            // second operand holds the first.
            ASSERT_EQ(Views[0]->SetSubsetOf(Views[1], S[0], F[0], S[1], F[1]), std::includes(R2, E2, R1, E1))
                << "step " << Step;
            break;
        default:
            // The form of std::equal with four iterators also compares lengths, so a range that is
            // only a prefix of the other counts as unequal.
            ASSERT_EQ(Views[0]->SetEqual(Views[1], S[0], F[0], S[1], F[1]), std::equal(R1, E1, R2, E2))
                << "step " << Step;
            break;
        }
        // The two comparison cases build no view and leave Result null.
        if (Result) {
            ASSERT_EQ(Owned(Result), Expected) << "step " << Step << " operation " << Operation;
        }
        for (int I = 0; I < 2; ++I) {
            // Both trees are checked even when the lists were the operands, since they changed in
            // this step too.
            CheckTree(*static_cast<TCAATree*>(Trees[I].Storage()));
            for (const auto& [Key, Handle] : TreeHandles[I])
                ASSERT_EQ(Trees[I].GetItem(Handle), Key) << "step " << Step;
        }
        if (::testing::Test::HasFailure())
            FAIL() << "step " << Step;
    }
}

TEST(ForEach, PassesResultsOn) {
    TTInteger List;
    List.Add(3);
    List.Add(4);
    // ForEach hands each return value to the next call: 10 + 3 is 13, and 13 + 4 is 17.
    const auto Sum = [](TTCustom* View, int32_t H, int32_t Value) { return Value + View->GetAsInteger(H); };
    EXPECT_EQ(List.ForEach(TOnForEachInt(Sum), 10), 17);
    EXPECT_EQ(List.ForEach(TOnForEachInt(Sum), List.First(), List.Last(), 10), 17);
    EXPECT_EQ(List.ForEach(TOnForEachInt(Sum), List.Last(), List.Last(), 10), 14) << "the range ends after ALast";
    EXPECT_EQ(List.ForEach(TOnForEachInt(Sum), -1, -1, 10), 10) << "nothing visited";
    // Two visits multiply 2 by a million each. The result needs more than 32 bits, so a narrowing
    // anywhere on the way would show.
    EXPECT_EQ(List.ForEach(TOnForEachInt64([](TTCustom*, int32_t, int64_t V) { return V * 1000000; }), int64_t{2}),
              2000000000000);
    // The order of visits is fixed: 24 / 3 is 8, then 8 / 4 is 2.
    EXPECT_DOUBLE_EQ(List.ForEach(TOnForEachDouble([](TTCustom* V, int32_t H, double D) { return D / V->GetAsInteger(H); }),
                                  24.0),
                     2.0);
    const auto Append = [](TTCustom* View, int32_t H, const QString& Text) { return Text + View->GetAsString(H); };
    EXPECT_EQ(List.ForEach(TOnForEachString(Append), 0, 1, QStringLiteral(">")), QStringLiteral(">34"));
    // A QVariant cannot be appended to in place here, so each call returns a new one holding the
    // longer list.
    const auto Collect = [](TTCustom* View, int32_t H, const QVariant& Seen) {
        return QVariant(Seen.toList() << View->GetAsVariant(H));
    };
    EXPECT_EQ(List.ForEach(TOnForEachVariant(Collect), 0, 1, QVariant(QVariantList{})).toList(),
              (QVariantList{3, 4}));
    std::vector<int32_t> Seen;
    // This form passes on the same constants at each visit and returns nothing, so the callback
    // collects its products itself: 3 * 10 and 4 * 10.
    List.ForEach(TOnForEachParams([&](TTCustom* View, int32_t H, const TConstArray& Params) {
                     Seen.push_back(View->GetAsInteger(H) * static_cast<int32_t>(Params[0].Int));
                 }),
                 {TConst(10)});
    EXPECT_EQ(Seen, (std::vector<int32_t>{30, 40}));
    // The whole form takes the next handle first: the callback may delete its item.
    for (TStorageClass Class : {&StorageClass<TCSet>, &StorageClass<TCMap>}) {
        TTInteger Doomed(Class);
        for (int32_t V : {5, 6, 7})
            Doomed.Add(V);
        int Visits = 0;
        Doomed.ForEach(TOnForEach([&](TTCustom* View, int32_t H) {
            ++Visits;
            View->Delete(H);
        }));
        EXPECT_EQ(Doomed.Count(), 0);
        // Three visits for three items show that deleting during the walk neither skips an item
        // nor visits one twice.
        EXPECT_EQ(Visits, 3);
    }
}

TEST(ConstantLists, EqualToFromEitherEnd) {
    TTInteger List;
    for (int32_t V : {1, 2, 3})
        List.Add(V);
    // The comparisons run while the table is being filled; the loop only reports them by name.
    // From handle 1 the list offers 2 and 3, so {2, 3} matches, while {2, 3, 4} runs past the end.
    struct TCase {
        const char* Name;
        bool Result, Expected;
    } Cases[] = {
        {"whole", List.EqualTo({1, 2, 3}), true},
        {"too short", List.EqualTo({1, 2}), false},
        {"from the front", List.EqualToF({1, 2}), true},
        {"from the back", List.EqualToB({2, 3}), true},
        {"from a handle", List.EqualToF(1, {2, 3}), true},
        {"past the end", List.EqualToF(1, {2, 3, 4}), false},
        {"ending at a handle", List.EqualToB(1, {1, 2}), true},
        {"a range", List.EqualTo(0, 1, {1, 2}), true},
        {"texts and numbers by value", List.EqualToF({"1", 2.0, QVariant(3)}), true},
        {"another value", List.EqualToF({1, 5}), false},
        {"an empty list", List.EqualToF(TConstArray{}), true},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Case.Result, Case.Expected) << Case.Name;
}

TEST(Arrays, AddedAndFilledByElementType) {
    TTInteger List;
    List.AddArray(std::vector<int32_t>{7, -3});
    // The two indexes are inclusive, so 0, 0 adds only the 200. In the next call the last index
    // lies before the first, which adds nothing.
    List.AddArray(std::array<uint8_t, 3>{200, 1, 2}, 0, 0);
    List.AddArray(std::vector<int32_t>{9}, 1, 0); // nothing
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{7, -3, 200}));
    TTInteger Kinds;
    // The character '5' is stored as its code 53, while the texts in the next calls are converted
    // to the numbers they spell.
    Kinds.AddArray(std::array<char, 1>{'5'});
    Kinds.AddArray(std::array<char16_t, 1>{u'A'});
    Kinds.AddArray(std::array<QByteArray, 1>{"12"});
    Kinds.AddArray(std::array<QString, 1>{QStringLiteral("13")});
    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    Kinds.AddArray(std::array<float, 2>{2.5f, 3.5f});
    Kinds.AddArray(std::array<bool, 1>{true});
    // Only the low 32 bits survive the conversion, so 2^32 + 4 is stored as 4.
    Kinds.AddArray(std::array<uint64_t, 1>{(uint64_t{1} << 32) + 4});
    Kinds.AddArray(std::array<QVariant, 1>{QVariant(QStringLiteral("9"))});
    Kinds.AddArray(std::array<void*, 1>{nullptr});
    EXPECT_EQ(Walk(Kinds), (std::vector<int32_t>{53, 65, 12, 13, 2, 4, 1, 4, 9, 0})) << "a character is its code";

    std::array<char, 3> Chars{};
    List.GetArray(Chars);
    EXPECT_EQ(Chars, (std::array<char, 3>{'7', '-', '2'})) << "the first character of each text";
    std::array<int8_t, 3> Small{};
    List.GetArray(Small);
    // 200 does not fit a signed byte and wraps to 200 - 256 = -56.
    EXPECT_EQ(Small, (std::array<int8_t, 3>{7, -3, -56}));
    std::array<uint64_t, 2> Wide{};
    List.GetArray(Wide);
    // The second item, -3, is sign-extended to 64 bits, which gives the same pattern as ~2. The
    // third item is left out because the array has only two places.
    EXPECT_EQ(Wide[1], ~uint64_t{2});
    std::array<QString, 5> Texts;
    List.GetArray(Texts, 1, 1); // from handle 1, stopping after it
    // Only the first place is filled; the other four must keep their empty strings.
    EXPECT_EQ(Texts, (std::array<QString, 5>{QStringLiteral("-3")}));
    std::array<double, 1> One{};
    // A last handle of -1 sets no end, so the array size alone ends the copy.
    List.GetArray(One, 1, -1); // stops when full
    EXPECT_EQ(One[0], -3.0);
    std::array<QVariant, 3> Variants;
    List.GetArray(Variants);
    EXPECT_EQ(Variants[2], QVariant(200));
    TTShortText Empty;
    // An empty text has no first character to hand out, so filling a char array from it raises.
    Empty.Add({TConst(QString())});
    std::array<char, 1> None{};
    EXPECT_TRUE(RaisesContainerError([&] { Empty.GetArray(None); }, "Assertion failure")) << "an empty text";
}

TEST(Views, CopyRepeatAndPositions) {
    TTInteger List;
    for (int32_t V : {1, 2, 3, 4, 5})
        List.Add(V);
    TTInteger Same;
    List.CopyTo(&Same);
    List.CopyTo(&Same, 3, 4);
    // A start of -1 names an empty range and copies nothing, which is why Same ends with a single
    // extra 4, 5.
    List.CopyTo(&Same, -1, 4);
    EXPECT_EQ(Walk(Same), (std::vector<int32_t>{1, 2, 3, 4, 5, 4, 5}));
    TTShortText Texts;
    List.CopyTo(&Texts, 0, 1);
    EXPECT_EQ(Texts.Text(), QStringLiteral("1\r\n2")) << "another class, value by value";
    std::vector<int> Seen;
    // The callback gets the round number from 0 upward; with five items in the list the sums are
    // 5, 6 and 7.
    List.DoRepeat([&](TTCustom* View, int N) { Seen.push_back(N + View->Count()); }, 3);
    EXPECT_EQ(Seen, (std::vector<int>{5, 6, 7}));
    // Rotating by one brings the last item to the front.
    List.Rotate(1);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 1, 2, 3, 4}));
    List.Reverse(1, 3);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 3, 2, 1, 4}));
    List.RandomShuffle();
    // The shuffled order is unpredictable, so the values are sorted before comparing; this proves
    // only that none was lost or doubled.
    std::vector<int32_t> Shuffled = Walk(List);
    std::sort(Shuffled.begin(), Shuffled.end());
    EXPECT_EQ(Shuffled, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // The last position of five items is 4, so 5 is refused.
    EXPECT_TRUE(RaisesContainerError([&] { List.RandomShuffle(0, 5); }, "Assertion failure"));
    // Starts from ascending order. The next permutation swaps the last two items, one step back
    // restores the sorted order, and a further step back finds nothing smaller and returns false.
    List.FirstPermutation();
    EXPECT_TRUE(List.NextPermutation());
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{1, 2, 3, 5, 4}));
    EXPECT_TRUE(List.PrevPermutation());
    EXPECT_FALSE(List.PrevPermutation());
}

} // namespace
