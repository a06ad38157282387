/*
 * Pins down how a lockable array of records behaves: values are copied in, items come out as
 * pointers to the stored records, and a bad index or length is refused with a log message while
 * the content stays. The fixture gathers log text in a list, so a test can count the refusals its
 * calls caused. Each test builds its own arrays; the last one brings in other threads to probe the
 * lock.
 */
#include "model/nlThreadSafeObjectArray.h"

#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <thread>

namespace {

// The defaulted equality compares all three fields, so a copy that lost its text or its rows fails
// the checks.
struct TRecord {
    int ID = 0;
    QString Name;
    std::vector<int> Rows;
    bool operator==(const TRecord&) const = default;
};

// Adds nothing to its base; it gives Clone a derived type to start from.
class TDerivedArray : public TThreadSafeObjectArray<TRecord> {};

class TArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds this fixture's address, so TearDown must remove it before the fixture is
        // destroyed.
        SetLogSink([this](const QString& Text, const QString&, int, int) { Log << Text; });
    }
    void TearDown() override { SetLogSink(nullptr); }
    QStringList Log;
};

TEST_F(TArrayTest, EmptyArrayHasHighMinusOne) {
    TThreadSafeObjectArray<TRecord> A;
    EXPECT_EQ(A.Length(), 0);
    EXPECT_EQ(A.High(), -1);
    int Visited = 0;
    for (int I = 0; I <= A.High(); ++I)
        ++Visited;
    EXPECT_EQ(Visited, 0);
}

TEST_F(TArrayTest, AddStoresAnIndependentCopy) {
    TThreadSafeObjectArray<TRecord> A;
    TRecord R{1, QStringLiteral("one"), {1, 2}};
    A.Add(R);
    R.Name = QStringLiteral("changed");
    R.Rows.push_back(3);
    ASSERT_EQ(A.Length(), 1);
    EXPECT_EQ(*A.GetItem(0), (TRecord{1, QStringLiteral("one"), {1, 2}}));

    TRecord Other{2, QStringLiteral("two"), {}};
    A.SetItem(0, &Other);
    Other.ID = 3;
    EXPECT_EQ(A.GetItem(0)->ID, 2);
}

TEST_F(TArrayTest, IndexOutsideTheArrayIsRefusedAndLogged) {
    TThreadSafeObjectArray<TRecord> A;
    A.Add({1, QStringLiteral("one"), {}});
    const TRecord Value{9, QStringLiteral("nine"), {}};
    // With one record only index 0 is valid: -1 lies just below it and 1 equals the length.
    for (int Index : {-1, 1, 1000}) {
        Log.clear();
        EXPECT_EQ(A.GetItem(Index), nullptr);
        A.SetItem(Index, &Value);
        ASSERT_EQ(Log.size(), 2);
        EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Error while trying to get item: ")))
            << Log[0].toStdString();
        EXPECT_TRUE(Log[1].startsWith(QStringLiteral("Error while trying to set item: ")))
            << Log[1].toStdString();
    }
    EXPECT_EQ(A.Length(), 1);
    EXPECT_EQ(A.GetItem(0)->ID, 1);
}

TEST_F(TArrayTest, SetLengthGrowsWithEmptyRecordsAndShrinks) {
    TThreadSafeObjectArray<TRecord> A;
    A.Add({1, QStringLiteral("one"), {1}});
    A.SetLength(3);
    EXPECT_EQ(A.Length(), 3);
    EXPECT_EQ(*A.GetItem(2), TRecord{});
    A.SetLength(1);
    EXPECT_EQ(A.High(), 0);
    // The refused length keeps the one record. The single log entry also shows that growing to 3
    // and shrinking to 1 logged nothing.
    A.SetLength(-1);
    EXPECT_EQ(A.Length(), 1);
    ASSERT_EQ(Log.size(), 1);
    EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Error while trying to set length: ")));
}

TEST_F(TArrayTest, CloneOfDerivedIsGenericAndIndependent) {
    TDerivedArray D;
    D.Add({1, QStringLiteral("one"), {1}});
    D.Add({2, QStringLiteral("two"), {2}});
    auto C = D.Clone();
    ASSERT_TRUE(C);
    EXPECT_EQ(dynamic_cast<TDerivedArray*>(C.get()), nullptr);
    ASSERT_EQ(C->Length(), 2);
    EXPECT_EQ(*C->GetItem(1), *D.GetItem(1));
    // GetItem points into the clone, so this write changes the clone's record in place while D
    // still reads "one".
    C->GetItem(0)->Name = QStringLiteral("changed");
    C->Clear();
    EXPECT_EQ(D.Length(), 2);
    EXPECT_EQ(D.GetItem(0)->Name, QStringLiteral("one"));
}

TEST_F(TArrayTest, ReplaceCopiesInOrderAndEmptyListEmpties) {
    TThreadSafeObjectArray<TRecord> A, B, Empty;
    A.Add({1, QStringLiteral("old"), {}});
    B.Add({2, QStringLiteral("b1"), {}});
    B.Add({3, QStringLiteral("b2"), {}});
    A.Replace(B);
    ASSERT_EQ(A.Length(), 2);
    EXPECT_EQ(A.GetItem(0)->ID, 2);
    EXPECT_EQ(A.GetItem(1)->ID, 3);
    A.Replace(A); // replacing with itself keeps the content
    EXPECT_EQ(A.Length(), 2);
    A.Replace(Empty);
    EXPECT_EQ(A.Length(), 0);
}

TEST_F(TArrayTest, LockIsReentrantAndExcludesOtherThreads) {
    TThreadSafeObjectArray<TRecord> A;
    A.Lock();
    A.Add({1, QString(), {}}); // the accessor nests inside the caller's lock
    EXPECT_TRUE(A.TryLock());
    A.UnLock();
    // Starts true, so the false expected below can only come from the other thread's attempt.
    bool OtherGotIt = true;
    std::thread([&] { OtherGotIt = A.TryLock(); }).join();
    EXPECT_FALSE(OtherGotIt);
    A.UnLock();
    std::thread([&] {
        OtherGotIt = A.TryLock();
        // The thread that took the lock must release it, before it ends.
        if (OtherGotIt)
            A.UnLock();
    }).join();
    EXPECT_TRUE(OtherGotIt);
}

} // namespace
