// Storages, fields and joins: the field registry, the ownership of a group, joins, callbacks,
// multi-field sorting, cloning and the flat tree interface.

#include "Containers_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Exercises storages through the views that sit on them: a test builds an integer view over a
// chosen storage class, adds further fields beside it, changes items through one view and checks
// what the others see. Handles returned by an add tie the fields of one item together, so a value
// is written and read with the same handle as its key. The counters here are shared by the counted
// classes below and the first test, which has to zero them before each case. Tests of refusals
// also check the message an error carries.
std::array<int, 3> Destroyed; // key view, value view, storage

// The counted classes add only a destructor, so they behave as their bases do while leaving a
// trace of who was freed.
struct TCountedKeys : TTInteger {
    using TTInteger::TTInteger;
    ~TCountedKeys() override { ++Destroyed[0]; }
};
struct TCountedValues : TTInteger {
    using TTInteger::TTInteger;
    ~TCountedValues() override { ++Destroyed[1]; }
    // Has the shape of a field class entry: it is handed a container and returns a new view on it.
    // The view is not freed here, because the group it joins takes care of that.
    static TTCustom* Class(TCCustom* Container) { return new TCountedValues(Container); }
};
struct TCountedMap : TCMap {
    ~TCountedMap() override { ++Destroyed[2]; }
};

// Freeing any member of a key-value group frees each member exactly once (a second free would
// be caught by the address sanitizer, a missing one by the leak check and the counts).
TEST(Storage, FreeingAnyMemberFreesTheGroupOnce) {
    // Each case starts from the key view and deletes a different member reached from it. The last
    // one deletes the join, which is the container of the value view.
    struct TCase {
        const char* Name;
        std::function<void(TCountedKeys*)> Free;
    } Cases[] = {
        {"key view", [](TCountedKeys* Keys) { delete Keys; }},
        {"value view", [](TCountedKeys* Keys) { delete Keys->MapValues(); }},
        {"storage", [](TCountedKeys* Keys) { delete Keys->Storage(); }},
        {"join", [](TCountedKeys* Keys) { delete Keys->MapValues()->Container(); }},
    };
    for (const TCase& Case : Cases) {
        // Counts add up across cases, so without this reset the second case would see twos.
        Destroyed = {};
        // The group lives on the heap because deleting the storage or the value view also destroys
        // the key view, which would be wrong for a local variable.
        auto* Keys = new TCountedKeys(&StorageClass<TCountedMap>, {&TCountedValues::Class});
        Keys->AddPair(1, 10);
        // Leaves a callback registered through the value view, so that teardown is also tested
        // with a handler in place.
        Keys->MapValues()->SetOnDeleted([](int32_t) {});
        Case.Free(Keys);
        EXPECT_EQ(Destroyed, (std::array<int, 3>{1, 1, 1})) << Case.Name;
    }
}

TEST(Storage, ViewsOnTheStackLetGoOfTheirStorage) {
    {
        TCVector Vec; // the storage outlives the view that reads it
        int Deleted = 0;
        {
            // A view built over an existing storage registers itself as a field there. Deleting it
            // must take that field back to zero while the two items stay in the vector.
            auto* View = new TTInteger(&Vec);
            View->Add(1);
            View->Add(2);
            View->SetOnDeleted([&](int32_t) { ++Deleted; });
            delete View;
        }
        EXPECT_EQ(Vec.FieldCount(), 0);
        EXPECT_EQ(Vec.Count(), 2);
        Vec.Delete(0); // the view's handler went with it
        EXPECT_EQ(Deleted, 0);
    }
    // A view made without a storage owns a new vector, freed with it (the leak check watches).
    TTInteger Own;
    // No storage class was named, so the dynamic type shows which one is chosen by default.
    EXPECT_NE(dynamic_cast<TCVector*>(Own.Storage()), nullptr);
    EXPECT_NE(Own.Add(3), -1);
}

TEST(Storage, FieldRegistry) {
    // Three integer fields of 4 bytes give an item of 12: the key comes first, then field 1 at
    // offset 4 and field 2 at offset 8.
    TTInteger Keys(&StorageClass<TCMap>, {&TTInteger::Class, &TTInteger::Class});
    Keys.SetName(QStringLiteral("Key"));
    Keys.GetField(2)->SetName(QStringLiteral("Extra"));
    TCCustom* Map = Keys.Storage();
    EXPECT_EQ(Map->ItemSize(), 12);
    // Fields after the first do not sit on the map directly but on a join, which knows how far
    // into the item its value begins.
    EXPECT_EQ(static_cast<T_CJoin*>(Keys.GetField(1)->Container())->Offset(), 4);
    EXPECT_EQ(static_cast<T_CJoin*>(Keys.GetField(2)->Container())->Offset(), 8);
    EXPECT_EQ(Map->GetFieldByName(QStringLiteral("extra")), Keys.GetField(2)) << "ignoring case";
    EXPECT_EQ(Map->GetFieldByName(QStringLiteral("none")), nullptr);
    EXPECT_EQ(Map->IndexOfField(Keys.GetField(1)), 1);
    // Indexes start at 0, so the field count, 3 here, is the first index that must be refused.
    EXPECT_TRUE(RaisesContainerError([&] { Map->GetField(Map->FieldCount()); }, "Invalid index"));
    EXPECT_TRUE(RaisesContainerError([&] { Keys.GetField(1)->SetContainer(Map); }, "Assertion failure"))
        << "a view has one storage";
}

TEST(Storage, JoinsReachThePartnersItems) {
    TTInteger Keys(&StorageClass<TCMap>, {&TTInteger::Class});
    // Adding 3, 1, 2 makes the order of insertion differ from the key order, so the sibling and
    // text checks below can tell the two apart.
    for (int32_t Key : {3, 1, 2})
        Keys.AddPair(Key, Key * 100);
    TTCustom* Values = Keys.MapValues();
    TCCustom* Join = Values->Container();
    const int32_t Two = Keys.Find(2);
    // The join uses the handles of the map, and its neighbours follow the keys: after 2 comes 3,
    // before it 1.
    EXPECT_EQ(Join->GetNextSibling(Two), Keys.Find(3));
    EXPECT_EQ(Join->GetPrevSibling(Two), Keys.Find(1));
    EXPECT_EQ(Join->Count(), 3);
    EXPECT_EQ(Values->Text(), QStringLiteral("100\r\n200\r\n300"));
    int32_t Item = 7;
    const auto* Bytes = reinterpret_cast<const std::byte*>(&Item);
    // These calls add, search or remove by a value alone. Items are placed by their key, which the
    // join does not cover, so it refuses them.
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    } Refused[] = {
        {"AddItem", [&] { Join->AddItem(Bytes); }},
        {"Find", [&] { Join->Find(Bytes); }},
        {"FindMin", [&] { Join->FindMin(); }},
        {"Remove", [&] { Join->Remove(Bytes); }},
        {"InsertItem", [&] { Join->InsertItem(Two, Bytes); }},
        {"AddRootItem", [&] { Join->AddRootItem(Bytes); }},
        {"Add through the value view", [&] { static_cast<TTInteger*>(Values)->Add(5); }},
    };
    for (const auto& Case : Refused)
        EXPECT_TRUE(RaisesContainerError(Case.Call, "Invalid operation")) << Case.Name;
    // Key 2 held 200 and now holds 7.
    Join->Put(Two, Bytes); // the value only: the key order is not touched
    EXPECT_EQ(Keys.GetMap(2).toInt(), 7);
    EXPECT_EQ(Walk(Keys), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Storage, DeleteAndCopyHandlers) {
    TTInteger List;
    for (int32_t V : {10, 20, 30})
        List.Add(V);
    std::vector<int32_t> Deleted;
    std::vector<std::pair<int32_t, int32_t>> Copied;
    TCCustom* Vec = List.Storage();
    // Only the address matters: it labels both handlers so that they can be removed later by the
    // same pointer.
    int Owner = 0;
    Vec->AddDeleteHandler([&](int32_t H) { Deleted.push_back(H); }, &Owner);
    Vec->AddCopyHandler([&](int32_t S, int32_t D) { Copied.emplace_back(S, D); }, &Owner);
    // The target's old item counts as deleted, so the delete handler hears of 2 and then the copy
    // handler gets the pair 0, 2. That handler only records the call, which is why the list still
    // reads 10, 20, 30.
    Vec->Copy(0, 2); // the handler copies instead of the raw move
    EXPECT_EQ(Deleted, std::vector<int32_t>{2});
    EXPECT_EQ(Copied, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{10, 20, 30}));
    Vec->RemoveCopyHandler(&Owner);
    // With no copy handler left the item is really copied, and 30 becomes 10. The delete handler
    // is still registered and fires again, which makes the second entry counted below.
    Vec->Copy(0, 2);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{10, 20, 10}));
    Vec->RemoveDeleteHandler(&Owner);
    List.Delete(0);
    EXPECT_EQ(Deleted.size(), 2u) << "removed handlers are not called";

    // A view's OnDeleted hears of every deleted item, also of a tree's.
    TTInteger Set(&StorageClass<TCSet>);
    std::vector<int32_t> Gone;
    // Reads the item by its handle inside the callback, so the item must still be intact when the
    // handler runs.
    Set.SetOnDeleted([&](int32_t H) { Gone.push_back(Set.GetItem(H)); });
    for (int32_t V : {1, 2, 3})
        Set.Add(V);
    Set.Remove(2);
    Set.RemoveMinValue();
    EXPECT_EQ(Gone, (std::vector<int32_t>{2, 1}));
    // An empty handler ends the notifications, so clearing the remaining 3 adds nothing to the
    // record.
    Set.SetOnDeleted(nullptr);
    Set.Clear();
    EXPECT_EQ(Gone.size(), 2u);
}

// The multi-field sort compares field by field, the first difference deciding; a value view's
// own sort is the multi-field sort by that field alone.
TEST(Storage, SortsByFields) {
    TTInteger Rows(&StorageClass<TCVector>, {&TTInteger::Class});
    auto* Second = static_cast<TTInteger*>(Rows.GetField(1));
    const std::pair<int32_t, int32_t> Data[] = {{2, 1}, {1, 9}, {2, 0}, {1, 3}};
    // The add returns the handle of the new row, and the second field is then filled through that
    // same handle.
    for (const auto& [A, B] : Data)
        Second->SetItem(Rows.Add(A), B);
    const auto Pairs = [&] {
        std::vector<std::pair<int32_t, int32_t>> Seen;
        for (int32_t H = Rows.First(); H != -1; Rows.Next(H))
            Seen.emplace_back(Rows.GetItem(H), Second->GetItem(H));
        return Seen;
    };
    // The rows 1, 9 and 1, 3 tie on the first field, so the second decides and 1, 3 comes first.
    Rows.Sort(std::vector<TTCustom*>{&Rows, Second});
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {1, 9}, {2, 0}, {2, 1}}));
    // Ordering by the second field gives 0, 1, 3, 9, whose rows begin with 2, 2, 1, 1.
    Second->Sort();
    EXPECT_EQ(Second->Text(), QStringLiteral("0\r\n1\r\n3\r\n9"));
    EXPECT_EQ(Rows.Text(), QStringLiteral("2\r\n2\r\n1\r\n1")) << "items move whole";
    Rows.Sort(std::vector<TTCustom*>{}); // nothing
    EXPECT_EQ(Rows.Text(), QStringLiteral("2\r\n2\r\n1\r\n1"));
}

TEST(Storage, CloneAndAssign) {
    TTInteger Keys(&StorageClass<TCMap>, {&TTInteger::Class});
    for (int32_t Key : {5, -1, 3})
        Keys.AddPair(Key, Key * 2);
    // A clone into a vector keeps the tree's order and both fields.
    TTCustom* Copy = Keys.MapValues()->Clone(&StorageClass<TCVector>);
    EXPECT_NE(dynamic_cast<TCVector*>(Copy->Storage()), nullptr);
    EXPECT_EQ(Copy->Storage()->GetField(1), Copy) << "the clone's view at the same field";
    EXPECT_EQ(Copy->Storage()->GetField(0)->Text(), QStringLiteral("-1\r\n3\r\n5"));
    EXPECT_EQ(Copy->Text(), QStringLiteral("-2\r\n6\r\n10"));
    // Assigning back from the vector reorders nothing it should not: values stay with their keys.
    auto* Back = static_cast<TTInteger*>(Keys.CloneShell());
    EXPECT_NE(dynamic_cast<TCMap*>(Back->Storage()), nullptr);
    EXPECT_EQ(Back->Count(), 0);
    Back->Assign(Copy->Storage()->GetField(0));
    EXPECT_EQ(Walk(*Back), (std::vector<int32_t>{-1, 3, 5}));
    EXPECT_EQ(Back->GetMap(5).toInt(), 10);
    // Each copy is a group of its own, released through one of its views.
    delete Copy;
    delete Back;
    TTInteger Single;
    // One field on the left and two on the right: the items have different layouts, so the
    // assignment is refused.
    EXPECT_TRUE(RaisesContainerError([&] { Single.Storage()->Assign(Keys.Storage()); }, "Invalid operation"))
        << "field counts differ";
}

// Items copied into a storage of another order (a map, a sorted vector) or imported keep each
// value with its key.
TEST(Storage, CopiesKeepValuesWithTheirKeys) {
    TTInteger Source(&StorageClass<TCVector>, {&TTInteger::Class});
    auto* SourceValues = static_cast<TTInteger*>(Source.GetField(1));
    // Values are ten times their key, so a pairing can be checked from the target alone, without
    // knowing where an item ended up.
    for (int32_t Key : {9, 1, 5, 1})
        SourceValues->SetItem(Source.Add(Key), Key * 10);
    const auto Check = [](TTInteger& Target, const char* Name) {
        const auto* TargetValues = static_cast<TTInteger*>(Target.GetField(1));
        for (int32_t H = Target.First(); H != -1; Target.Next(H))
            EXPECT_EQ(TargetValues->GetItem(H), Target.GetItem(H) * 10) << Name;
    };
    TTInteger Sorted(&StorageClass<TCVector>, {&TTInteger::Class});
    Sorted.SetSorted(true);
    // The items arrive as 9, 1, 5, 1 and end up ordered, but the sorted flag itself is taken over
    // from the source and is off afterwards.
    Sorted.Assign(&Source);
    EXPECT_EQ(Walk(Sorted), (std::vector<int32_t>{1, 1, 5, 9}));
    EXPECT_FALSE(Sorted.Sorted()) << "as the source";
    Check(Sorted, "sorted vector");
    TTInteger Map(&StorageClass<TCMap>, {&TTInteger::Class});
    Map.Assign(&Source);
    EXPECT_EQ(Walk(Map), (std::vector<int32_t>{1, 5, 9})) << "the second 1 is not added";
    Check(Map, "map");
    TTInteger Imported(&StorageClass<TCMap>, {&TTInteger::Class});
    Imported.AddPair(7, 70);
    // The source offers 9, 1, 5 and 1 again. The second 1 is refused because its key exists, so
    // the last item added is the 5, not the last one offered.
    const int32_t Last = Imported.ImportObject(Source.Storage());
    EXPECT_EQ(Last, Imported.Find(5)) << "the last item added";
    EXPECT_EQ(Walk(Imported), (std::vector<int32_t>{1, 5, 7, 9}));
    Check(Imported, "import");
}

TEST(Storage, FlatTreeInterfaceAndPositions) {
    TTInteger List;
    for (int32_t V : {4, 5, 6})
        List.Add(V);
    // In a flat list the items are all roots without children, and a handle is simply the
    // position.
    EXPECT_EQ(List.RootCount(), 3);
    EXPECT_EQ(List.FirstRoot(), 0);
    EXPECT_EQ(List.LastRoot(), 2);
    EXPECT_EQ(List.GetParent(1), -1);
    EXPECT_EQ(List.GetChildCount(1), 0);
    EXPECT_EQ(List.GetFirstChild(1), -1);
    EXPECT_EQ(List.GetNextSibling(1), 2);
    // A parent of -1 means the root level, so this appends. A real parent, as in the refused call
    // below, cannot take children here.
    EXPECT_EQ(List.AddChild(-1, 7), 3);
    EXPECT_EQ(List.AddRoot(8), 4);
    EXPECT_TRUE(RaisesContainerError([&] { List.AddChild(0, 9); }, "Assertion failure"));
    EXPECT_TRUE(RaisesContainerError([&] { List.ChangeParent(1, 0); }, "Invalid operation"));
    // Both ends count, so 1 to 3 is three items. A start of -1 is no item and gives a length of 0.
    EXPECT_EQ(List.GetRangeLength(1, 3), 3);
    EXPECT_EQ(List.GetRangeLength(-1, 3), 0);
    List.Storage()->Swap(0, 1, 3); // 4 5 with 7 8
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{7, 8, 6, 4, 5}));
    // The last permutation is the descending order, the first one the ascending order, whatever
    // the order before.
    List.LastPermutation();
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{8, 7, 6, 5, 4}));
    List.FirstPermutation();
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{4, 5, 6, 7, 8}));
    List.DeleteNext(0);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{4, 6, 7, 8}));
    // A tree has the same flat interface but refuses positions.
    TTInteger Set(&StorageClass<TCSet>);
    for (int32_t V : {3, 1, 2})
        Set.Add(V);
    EXPECT_EQ(Set.GetNextSibling(Set.Find(1)), Set.Find(2));
    // The order of a set follows from its values, so calls that would place items by position are
    // refused.
    EXPECT_TRUE(RaisesContainerError([&] { Set.Reverse(); }, "Invalid operation"));
    EXPECT_TRUE(RaisesContainerError([&] { Set.Push(0); }, "Invalid operation"));
    EXPECT_TRUE(RaisesContainerError([&] { Set.NextPermutation(); }, "Invalid operation"));
    Set.Sort(); // always ordered: nothing to do
    EXPECT_EQ(Walk(Set), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Storage, TextGetters) {
    TTInteger Keys(&StorageClass<TCMap>, {&TTInteger::Class});
    Keys.AddPair(1, 10);
    Keys.AddPair(2, -20);
    // Fields of an item are parted by a space and items by a line break, with none after the last.
    EXPECT_EQ(Keys.Storage()->Text(), QStringLiteral("1 10\r\n2 -20"));
    EXPECT_EQ(Keys.Storage()->UnicodeText(), Keys.Storage()->Text());
    EXPECT_EQ(Keys.Storage()->AnsiText(), QByteArray("1 10\r\n2 -20"));
    // No view was attached, so there is no field that could turn the item bytes into text.
    TCVector Bare;
    EXPECT_TRUE(RaisesContainerError([&] { Bare.Text(); }, "Invalid operation")) << "no fields";
}

} // namespace
