// The ordered map: AA tree shape, handle stability, and the integer map over it.

#include "Containers_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

// A map with integer keys and integer values, seen through one view. The unchecked cast in Tree()
// holds only while the storage is created from TCMap, so change the two together.
struct TMap {
    // The class list adds one more integer field beside the key. GetField(1) reaches it, and
    // EmptyMap checks that it sits 4 bytes into an 8-byte item.
    TTInteger Keys{&StorageClass<TCMap>, {&TTInteger::Class}};
    TCAATree& Tree() const { return *static_cast<TCAATree*>(Keys.Storage()); }
    // Reads by handle with no key lookup, so a test notices when a value has parted from its
    // handle.
    int32_t Value(int32_t H) const { return Keys.GetField(1)->GetAsInteger(H); }
};

class MapDifferential : public ::testing::TestWithParam<TMemoryManagerType> {};

// Random puts, adds, removals, deletes by handle and re-keys against std::map; after every
// operation the tree is a valid AA tree and every live handle still names its own key and value.
TEST_P(MapDifferential, MatchesStdMapAndKeepsHandles) {
    TMap M;
    // The allocator has to be chosen while the tree is still empty; Refusals shows the same call
    // raising once an item lives.
    M.Tree().SetMemoryManagerType(GetParam());
    std::map<int32_t, std::pair<int32_t, int32_t>> Model; // key -> handle, value
    // The fixed seed repeats the same operations on each run with the same standard library, so a
    // reported step number can be reached again.
    std::mt19937 Random(61);
    // There are 601 possible keys for 10000 steps, so puts, adds and re-keys often hit a key that
    // is already taken.
    std::uniform_int_distribution<int32_t> KeyOf(-300, 300);
    // Callers test for an empty model first: with no entries, size() - 1 would wrap to a huge
    // unsigned number.
    auto AnyLive = [&]() {
        auto It = Model.begin();
        std::advance(It, std::uniform_int_distribution<size_t>(0, Model.size() - 1)(Random));
        return It;
    };
    for (int Step = 0; Step < 10000; ++Step) {
        const int32_t Key = KeyOf(Random), Value = static_cast<int32_t>(Random());
        switch (Random() % 6) {
        case 0: { // PutMap: add or replace
            M.Keys.PutMap(Key, Value);
            // A new key learns its handle through Find. For a known key only the modelled value
            // changes, so the check after the switch also proves that replacing kept the old
            // handle.
            auto It = Model.find(Key);
            if (It == Model.end())
                Model[Key] = {M.Keys.Find(Key), Value};
            else
                It->second.second = Value;
            break;
        }
        case 1: { // AddPair keeps an existing value
            const int32_t H = M.Keys.AddPair(Key, Value);
            // A refused add returns -1 and leaves the model alone. If the tree had overwritten the
            // value anyway, the value comparison below would fail.
            if (Model.count(Key)) {
                EXPECT_EQ(H, -1);
            } else {
                Model[Key] = {H, Value};
            }
            break;
        }
        case 2:
            // The key is often absent, in which case both the map and the model must stay as they
            // are.
            M.Keys.Remove(Key);
            Model.erase(Key);
            break;
        case 3:
            if (!Model.empty()) {
                auto It = AnyLive();
                M.Keys.Delete(It->second.first);
                Model.erase(It);
            }
            break;
        case 4: // re-key: onto a taken key the item disappears
            if (!Model.empty()) {
                auto It = AnyLive();
                // Handle and value are copied out because erasing the entry below invalidates It.
                const auto [H, V] = It->second;
                // Decided before the erase, while the model still shows who holds Key. Re-keying
                // an item to its own key counts as free: moving 5 to 5 keeps the item, although
                // count(5) is 1.
                const bool Free = Key == It->first || !Model.count(Key);
                M.Keys.SetItem(H, Key);
                Model.erase(It);
                if (Free)
                    Model[Key] = {H, V};
            }
            break;
        default:
            // Model[Key] is evaluated only when the key exists; otherwise operator[] would insert
            // an entry and spoil the model.
            EXPECT_EQ(M.Keys.Find(Key), Model.count(Key) ? Model[Key].first : -1);
            break;
        }
        ASSERT_EQ(M.Keys.Count(), static_cast<int>(Model.size())) << "step " << Step;
        CheckTree(M.Tree());
        for (const auto& [K, HV] : Model) {
            ASSERT_EQ(M.Keys.GetItem(HV.first), K) << "step " << Step;
            ASSERT_EQ(M.Value(HV.first), HV.second) << "step " << Step;
        }
        // EXPECT failures do not stop a test, and a fatal failure inside a called helper ends only
        // that helper. This check stops at the first bad step.
        if (::testing::Test::HasFailure())
            FAIL() << "step " << Step;
    }
    // std::map iterates in ascending key order, so the collected keys are what a forward walk must
    // give.
    std::vector<int32_t> Expected;
    for (const auto& Entry : Model)
        Expected.push_back(Entry.first);
    EXPECT_EQ(Walk(M.Keys), Expected);
}

// The whole random sequence runs once with each of the two allocators.
INSTANTIATE_TEST_SUITE_P(Allocators, MapDifferential, ::testing::Values(mmDefault, mmFixed));

TEST(OrderedMap, EmptyMap) {
    TMap M;
    EXPECT_EQ(M.Keys.First(), -1);
    EXPECT_EQ(M.Keys.Last(), -1);
    EXPECT_TRUE(M.Keys.GetMap(7).isNull());
    EXPECT_EQ(M.Keys.Count(), 0);
    EXPECT_EQ(M.Tree().TreeHeight(), 0);
    EXPECT_EQ(M.Tree().ItemSize(), 8);
    EXPECT_EQ(static_cast<T_CJoin*>(M.Keys.GetField(1)->Container())->Offset(), 4) << "value after the key";
}

TEST(OrderedMap, WalksInKeyOrderBothWays) {
    struct TCase {
        std::vector<int32_t> Put, Forward;
    } Cases[] = {
        {{5, -3, 0, 7}, {-3, 0, 5, 7}},
        {{INT_MAX, INT_MIN, 0, -1}, {INT_MIN, -1, 0, INT_MAX}}, // compared, not subtracted
        {{1}, {1}},
    };
    for (const TCase& Case : Cases) {
        TMap M;
        for (int32_t Key : Case.Put)
            M.Keys.PutMap(Key, Key / 2);
        EXPECT_EQ(Walk(M.Keys), Case.Forward);
        // The backward walk is expected to be the forward list reversed, so a case needs only one
        // expected order.
        EXPECT_EQ(Walk(M.Keys, true), std::vector<int32_t>(Case.Forward.rbegin(), Case.Forward.rend()));
    }
}

TEST(OrderedMap, ExistingKeys) {
    TMap M;
    M.Keys.PutMap(4, 40);
    M.Keys.PutMap(4, 41); // replaces
    EXPECT_EQ(M.Keys.Count(), 1);
    EXPECT_EQ(M.Keys.GetMap(4).toInt(), 41);
    EXPECT_EQ(M.Keys.AddPair(4, 99), -1); // keeps
    EXPECT_EQ(M.Keys.GetMap(4).toInt(), 41);
    // Preset to a value that is never stored, so the check after the failed lookup can tell that
    // GetValue left its output alone.
    int32_t Untouched = -5;
    EXPECT_EQ(M.Keys.GetValue(8, Untouched), -1);
    EXPECT_EQ(Untouched, -5);
    // SetValue on an absent key adds the pair and returns a real handle, which the next line
    // compares with Find.
    EXPECT_NE(M.Keys.SetValue(8, 80), -1);
    EXPECT_EQ(M.Keys.GetValue(8, Untouched), M.Keys.Find(8));
    EXPECT_EQ(Untouched, 80);
    EXPECT_THROW(M.Keys.PutMap(9, QVariant(QStringLiteral("nine"))), EVariantTypeCastError);
}

TEST(OrderedMap, ReKeying) {
    std::vector<int32_t> Deleted; // outlives the map, whose destruction notifies too
    TMap M;
    for (int32_t Key : {1, 2, 3})
        M.Keys.PutMap(Key, Key * 10);
    const int32_t One = M.Keys.Find(1);
    M.Keys.SetItem(One, 9); // to a free key: moves with its value
    EXPECT_EQ(Walk(M.Keys), (std::vector<int32_t>{2, 3, 9}));
    EXPECT_EQ(M.Keys.Find(9), One);
    EXPECT_EQ(M.Value(One), 10);

    // Registered after the first re-key, so the list records only what the move onto a taken key
    // deletes.
    M.Tree().AddDeleteHandler([&](int32_t H) { Deleted.push_back(H); });
    const int32_t Two = M.Keys.Find(2);
    M.Keys.SetItem(Two, 3); // onto a taken key: the re-keyed item is dropped
    EXPECT_EQ(M.Keys.Count(), 2);
    EXPECT_EQ(Walk(M.Keys), (std::vector<int32_t>{3, 9}));
    // The deleted handle is that of the moved item, not of the item that already held 3. Key 3
    // therefore keeps its 30 and does not take over 20.
    EXPECT_EQ(Deleted, std::vector<int32_t>{Two});
    EXPECT_EQ(M.Value(M.Keys.Find(3)), 30);
}

TEST(OrderedMap, StaysBalancedUnderSortedInput) {
    for (bool Ascending : {true, false}) {
        TMap M;
        for (int I = 0; I < 1000; ++I)
            M.Keys.Add(Ascending ? I : -I);
        // An AA tree of n items is at most about 2 * log2(n + 1) high: for 1000 items that is
        // 19.9, hence 20. Without rebalancing, sorted input would give a chain 1000 deep.
        EXPECT_LE(M.Tree().TreeHeight(), 20);
        CheckTree(M.Tree());
    }
}

TEST(OrderedMap, MinMaxAndPositions) {
    TMap M;
    for (int32_t Key : {5, -3, 0, 7})
        M.Keys.Add(Key);
    EXPECT_EQ(M.Keys.GetMinValue(), -3);
    EXPECT_EQ(M.Keys.GetMaxValue(), 7);
    EXPECT_EQ(M.Keys.RemoveMaxValue(), 7);
    EXPECT_EQ(M.Keys.RemoveMinValue(), -3);
    EXPECT_EQ(Walk(M.Keys), (std::vector<int32_t>{0, 5}));
    // Out-of-range positions differ by side: with two items left, -4 yields the first item, while
    // 2 yields -1.
    EXPECT_EQ(M.Tree().GetHandle(-4), M.Keys.First());
    EXPECT_EQ(M.Tree().GetHandle(1), M.Keys.Last());
    EXPECT_EQ(M.Tree().GetHandle(2), -1);
    EXPECT_EQ(M.Tree().GetIndex(M.Keys.Last()), 1);
    int32_t H = M.Keys.Find(5);
    // Keys are unique in a map, so the search for another 5 sets the handle to -1.
    M.Keys.FindNextEqual(5, H);
    EXPECT_EQ(H, -1);
}

TEST(OrderedMap, Refusals) {
    TMap M;
    const int32_t H = M.Keys.Add(1);
    // The lambdas capture the map and H by reference and run one after another on the same map, so
    // each refusal must leave it fit for the next.
    struct TCase {
        const char* Name;
        std::function<void()> Call;
        const char* Message;
    } Cases[] = {
        {"Get(-1)", [&] { M.Tree().Get(-1); }, "Invalid handle"},
        {"Put(-1)", [&] { M.Tree().Put(-1, M.Tree().Get(H)); }, "Invalid handle"},
        {"Count := 3", [&] { M.Tree().SetCount(3); }, "Invalid operation"},
        {"Insert", [&] { M.Tree().Insert(H); }, "Invalid operation"},
        {"InsertAfter", [&] { M.Tree().InsertAfter(H); }, "Invalid operation"},
        {"Swap", [&] { M.Tree().Swap(H, H); }, "Invalid operation"},
        {"Move", [&] { M.Tree().Move(H, H); }, "Invalid operation"},
        {"Copy", [&] { M.Tree().Copy(H, H); }, "Invalid operation"},
        {"GetField(2)", [&] { M.Keys.GetField(2); }, "Invalid index"},
        {"allocator swap while items live", [&] { M.Tree().SetMemoryManagerType(mmFixed); },
         "Invalid operation"},
        {"no allocator while items live", [&] { M.Tree().SetMemoryManagerType(mmNone); }, "Invalid operation"},
        {"optimization for speed while items live", [&] { M.Keys.SetOptimization(optSpeed); },
         "Invalid operation"},
        {"another field while items live", [&] { M.Keys.AddField(&TTInteger::Class); }, "Invalid operation"},
    };
    for (const TCase& Case : Cases) {
        try {
            Case.Call();
            ADD_FAILURE() << Case.Name << " was accepted";
        } catch (const EContainerError& E) {
            // rfind with position 0 can match only at the start, so this is a prefix test and the
            // message may go on after the expected words.
            EXPECT_EQ(std::string(E.what()).rfind(Case.Message, 0), 0u) << Case.Name << ": " << E.what();
        }
        EXPECT_EQ(Walk(M.Keys), std::vector<int32_t>{1}) << Case.Name << " left the map usable";
    }
    // The refused requests for another allocator and for speed must not have taken partial effect.
    EXPECT_EQ(M.Tree().MemoryManagerType(), mmDefault);
    M.Tree().SetCount(0); // clears
    EXPECT_EQ(M.Keys.Count(), 0);
    // Choosing speed also switches the allocator, as the next check shows, so it too needs an
    // empty map.
    M.Keys.SetOptimization(optSpeed); // empty: allowed
    EXPECT_EQ(M.Tree().MemoryManagerType(), mmFixed);
    EXPECT_NE(M.Keys.Add(3), -1);
    M.Keys.Clear();
    M.Tree().SetMemoryManagerType(mmNone);
    EXPECT_TRUE(RaisesContainerError([&] { M.Keys.Add(4); }, "Invalid operation")) << "no allocator, no items";
    EXPECT_EQ(M.Keys.Count(), 0);
}

TEST(OrderedMap, ClearNotifiesEachItemOnlyWithHandlers) {
    for (TMemoryManagerType Type : {mmDefault, mmFixed}) {
        // Declared before the map because destroying the map notifies as well, and the handler
        // still refers to this counter.
        int Notified = 0;
        TMap M;
        M.Tree().SetMemoryManagerType(Type);
        for (int I = 0; I < 100; ++I)
            M.Keys.Add(I);
        M.Keys.Clear();
        EXPECT_EQ(M.Keys.Count(), 0);
        EXPECT_EQ(M.Tree().MemoryManager()->InUse(), 0);
        // Attached only after the first Clear, so that one runs without handlers and the second
        // with them; the count covers just the second hundred items.
        M.Tree().AddDeleteHandler([&](int32_t) { ++Notified; });
        for (int I = 0; I < 100; ++I)
            M.Keys.Add(I);
        M.Keys.Clear();
        EXPECT_EQ(Notified, 100);
        EXPECT_EQ(M.Keys.First(), -1);
        EXPECT_NE(M.Keys.Add(1), -1) << "usable after clearing";
    }
}

} // namespace
