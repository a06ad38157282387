// The vector storage: growth, positions, sorted adds and removals, rotation and permutations.

#include "ClientLayer/containers/Vector.h"
#include "ClientLayer/containers/Views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Tests the vector storage by position and compares whole lists after the calls. This helper ties
// an integer view to a vector and offers both sides: typed adds and reads go through the view, raw
// positional calls through the storage. The tests first pin down fixed cases for growth, rotation,
// permutations, sorted lists and refused arguments. The last test then runs a long random mix of
// operations beside a standard vector, which serves as the model.
struct TList {
    TTInteger View{&StorageClass<TCVector>};
    // The cast needs no check because the view above is constructed with the vector storage class.
    TCVector& Vec() const { return *static_cast<TCVector*>(View.Storage()); }
    explicit TList(std::vector<int32_t> Items = {}, bool Sorted = false) {
        for (int32_t Item : Items)
            View.Add(Item);
        // Set after the items are in, so they are first appended in the given order and then
        // sorted by switching the flag on: 9, 1, 5 becomes 1, 5, 9.
        Vec().SetSorted(Sorted);
    }
    std::vector<int32_t> Items() const {
        std::vector<int32_t> Result;
        // Handles run from the first to -1, so an empty list ends the loop at once.
        for (int32_t H = View.First(); H != -1; View.Next(H))
            Result.push_back(View.GetItem(H));
        return Result;
    }
};

TEST(Vector, GrowthRule) {
    TList L;
    std::vector<int> Capacities;
    for (int I = 0; I < 120; ++I) {
        L.View.Add(I);
        // Records a capacity only when it changes, which leaves the sequence of growth steps.
        if (Capacities.empty() || Capacities.back() != L.Vec().Capacity())
            Capacities.push_back(L.Vec().Capacity());
    }
    // Small capacities grow by 4 up to 12, then by 16 up to 76, then by a quarter rounded down: 76
    // + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
    EXPECT_EQ(Capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

TEST(Vector, RotateAndPermutations) {
    // A positive shift moves items towards the end, and what falls off returns at the front. With
    // five items a shift of 5 is a full turn, and 7 has the effect of 2.
    struct TCase {
        int Shift;
        std::vector<int32_t> After;
    } Rotations[] = {{1, {4, 0, 1, 2, 3}}, {-1, {1, 2, 3, 4, 0}}, {5, {0, 1, 2, 3, 4}}, {7, {3, 4, 0, 1, 2}}};
    for (const TCase& Case : Rotations) {
        TList L({0, 1, 2, 3, 4});
        L.Vec().Rotate(4, 0, Case.Shift); // bounds in either order
        EXPECT_EQ(L.Items(), Case.After) << Case.Shift;
    }
    // At the last or first arrangement the call returns false and leaves the items alone, where
    // the standard functions would wrap around. Equal items count as one, so 1, 1, 2 goes straight
    // to 1, 2, 1.
    struct TPerm {
        std::vector<int32_t> Before;
        bool Next, Result;
        std::vector<int32_t> After;
    } Perms[] = {
        {{1, 2, 3}, true, true, {1, 3, 2}},
        {{3, 2, 1}, true, false, {3, 2, 1}},
        {{1, 3, 2}, false, true, {1, 2, 3}},
        {{1, 2, 3}, false, false, {1, 2, 3}},
        {{1, 1, 2}, true, true, {1, 2, 1}},
    };
    for (const TPerm& Case : Perms) {
        TList L(Case.Before);
        EXPECT_EQ(Case.Next ? L.Vec().NextPermutation() : L.Vec().PrevPermutation(), Case.Result);
        EXPECT_EQ(L.Items(), Case.After);
    }
    // Walking all permutations matches the standard library's order.
    std::vector<int32_t> Std{1, 2, 2, 3, 4};
    TList L(Std);
    // The standard call comes first in the condition. When it wraps and returns false the list is
    // not advanced, so it stays at its last arrangement for the check after the loop.
    do {
        ASSERT_EQ(L.Items(), Std);
    } while (std::next_permutation(Std.begin(), Std.end()) && L.Vec().NextPermutation());
    EXPECT_FALSE(L.Vec().NextPermutation());
}

TEST(Vector, SortedAddsAndRemovals) {
    TList L({9, 1, 5}, true);
    EXPECT_EQ(L.Items(), (std::vector<int32_t>{1, 5, 9}));
    EXPECT_EQ(L.View.Add(5), 1) << "before the first equal item";
    EXPECT_EQ(L.Items(), (std::vector<int32_t>{1, 5, 5, 9}));
    EXPECT_EQ(L.View.Add(0), 0);
    // The list holds 0, 1, 5, 5, 9 by now, so 10 goes to the end at position 5.
    EXPECT_EQ(L.View.Add(10), 5);
    // No 4 is present. Its place would be between 1 and 5, and neither neighbour may be removed.
    L.View.RemoveAll(4);
    EXPECT_EQ(L.Items(), (std::vector<int32_t>{0, 1, 5, 5, 9, 10}));
    L.View.RemoveAll(5);
    EXPECT_EQ(L.Items(), (std::vector<int32_t>{0, 1, 9, 10}));
    // Without the sorted flag the equal items are scattered over positions 0, 2 and 4, so finding
    // one run of them is not enough.
    TList U({5, 1, 5, 2, 5});
    U.View.RemoveAll(5);
    EXPECT_EQ(U.Items(), (std::vector<int32_t>{1, 2}));
}

TEST(Vector, EndsAndRefusals) {
    TList L({1, 2, 3});
    // Stepping past either end changes the handle in place to -1.
    int32_t H = 2;
    L.View.Next(H);
    EXPECT_EQ(H, -1);
    H = 0;
    L.View.Prev(H);
    EXPECT_EQ(H, -1);
    int32_t Three = 3;
    // With three items the valid handles are 0 to 2, so 3 is the first one refused. An insert may
    // also name the position after the last, so there the first refused is 4.
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {"Put(Count)", [&] { L.Vec().Put(3, reinterpret_cast<std::byte*>(&Three)); }, "Invalid handle"},
        {"Move(Count)", [&] { L.Vec().Move(0, 3); }, "Invalid handle"},
        {"Delete(-1)", [&] { L.Vec().Delete(-1); }, "Invalid handle"},
        {"Insert(Count+1)", [&] { L.Vec().Insert(4); }, "Invalid handle"},
        {"Count := -1", [&] { L.Vec().SetCount(-1); }, "Invalid count"},
        {"Capacity < Count", [&] { L.Vec().SetCapacity(2); }, "Invalid capacity"},
        {"Rotate past the end", [&] { L.Vec().Rotate(0, 3, 1); }, "Invalid handle"},
    };
    for (const TCase& Case : Cases) {
        try {
            Case.Call();
            ADD_FAILURE() << Case.Name << " was accepted";
        } catch (const EContainerError& E) {
            // Searching backwards from position 0 can only match at the start, so this tests a
            // prefix and tolerates further text after the message.
            EXPECT_EQ(std::string(E.what()).rfind(Case.Message, 0), 0u) << Case.Name << ": " << E.what();
        }
        // The cases share one list, so a refused call must not leave a partial change behind.
        EXPECT_EQ(L.Items(), (std::vector<int32_t>{1, 2, 3})) << Case.Name;
    }
}

TEST(Vector, DeleteHandlersAndGrowDown) {
    std::vector<int32_t> Deleted;
    TList L({1, 2, 3, 4});
    L.Vec().AddDeleteHandler([&](int32_t H) { Deleted.push_back(H); });
    // Lets the capacity shrink with the count: four items and one delete give 3, and clearing
    // gives 0.
    L.Vec().SetGrowDown(true);
    L.Vec().Delete(1);
    EXPECT_EQ(L.Vec().Capacity(), 3);
    // Removes position 2 and then 1. Together with the earlier delete of 1 the handler has heard
    // 1, 2, 1.
    L.Vec().SetCount(1); // from the last one down
    EXPECT_EQ(Deleted, (std::vector<int32_t>{1, 2, 1}));
    L.Vec().SetCount(3); // new items zero-filled
    EXPECT_EQ(L.Items(), (std::vector<int32_t>{1, 0, 0}));
    L.View.Clear();
    EXPECT_EQ(L.Vec().Capacity(), 0);
}

// Random positional operations against std::vector, contents compared after each.
TEST(Vector, MatchesStdVector) {
    TList L;
    std::vector<int32_t> Model;
    // A fixed seed gives the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 Random(137);
    // N must not be zero, hence the checks for an empty model before positions are drawn.
    auto Pos = [&](size_t N) { return static_cast<int32_t>(Random() % N); };
    for (int Step = 0; Step < 10000; ++Step) {
        const int32_t V = static_cast<int32_t>(Random() % 1000) - 500;
        const bool Empty = Model.empty();
        switch (Random() % 9) {
        case 0:
            L.View.Add(V);
            Model.push_back(V);
            break;
        case 1: {
            const int32_t At = Pos(Model.size() + 1);
            // An empty list has no item to insert before, so the handle is -1 there.
            if (Empty) {
                L.Vec().InsertItem(-1, reinterpret_cast<const std::byte*>(&V));
            } else {
                L.Vec().InsertItem(At, reinterpret_cast<const std::byte*>(&V));
            }
            Model.insert(Model.begin() + (Empty ? 0 : At), V);
            break;
        }
        case 2:
            if (!Empty) {
                const int32_t At = Pos(Model.size());
                L.View.Delete(At);
                Model.erase(Model.begin() + At);
            }
            break;
        case 3:
            if (!Empty) {
                const int32_t At = Pos(Model.size());
                L.View.SetItem(At, V);
                Model[static_cast<size_t>(At)] = V;
            }
            break;
        case 4:
            if (!Empty) {
                const int32_t A = Pos(Model.size()), B = Pos(Model.size());
                // The target is the item's final position: moving 0 to 2 in a, b, c gives b, c, a.
                // The model gets the same by erasing first and inserting afterwards.
                L.Vec().Move(A, B);
                const int32_t Item = Model[static_cast<size_t>(A)];
                Model.erase(Model.begin() + A);
                Model.insert(Model.begin() + B, Item);
            }
            break;
        case 5:
            if (!Empty) {
                const int32_t A = Pos(Model.size()), B = Pos(Model.size());
                L.Vec().Swap(A, B);
                std::swap(Model[static_cast<size_t>(A)], Model[static_cast<size_t>(B)]);
            }
            break;
        case 6:
            if (!Empty) {
                int32_t A = Pos(Model.size()), B = Pos(Model.size());
                const int Shift = static_cast<int>(Random() % 11) - 5;
                L.Vec().Rotate(A, B, Shift);
                // The vector takes its bounds in either order, but the iterators below need the
                // lower one first.
                if (A > B)
                    std::swap(A, B);
                const int N = B - A + 1;
                // The standard rotate turns left by an offset from 0 to N - 1, so a right shift is
                // converted. For N = 5 and Shift = 1 the offset is 4. The added N is needed
                // because the remainder of a negative number is negative or zero.
                std::rotate(Model.begin() + A, Model.begin() + A + ((-Shift) % N + N) % N, Model.begin() + B + 1);
            }
            break;
        case 7:
            // Sorting is kept rare so that the other operations mostly meet unsorted contents.
            if (!Empty && Random() % 20 == 0) {
                L.Vec().Sort();
                std::sort(Model.begin(), Model.end());
            }
            break;
        default:
            // With duplicates both sides must report the first match, and -1 when there is none.
            EXPECT_EQ(L.Vec().Find(reinterpret_cast<const std::byte*>(&V)),
                      std::find(Model.begin(), Model.end(), V) == Model.end()
                          ? -1
                          : static_cast<int32_t>(std::find(Model.begin(), Model.end(), V) - Model.begin()));
            break;
        }
        // Stops at the first difference, since later steps would only repeat it.
        ASSERT_EQ(L.Items(), Model) << "step " << Step;
    }
}

} // namespace
