// The keyed list walks its elements while it is short and keeps a hash index once it is long: driven
// up and down across both limits by random adds, updates, deletions and renames, it must answer
// every lookup, index and iteration as a plain ordered reference does. The main filter's index of
// orders by ID, which shares the trade-off, too.

#include "model/Structure_Lists.h"
#include "model/Structure_Orders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace Structure;

namespace {

struct TValue {
    int V = 0;
};

// Cannot be updated in place: a second add under a key keeps both.
struct TFixed {
    explicit TFixed(int A) : V(A) {}
    TFixed& operator=(const TFixed&) = delete;
    int V = 0;
};

const QStringList& KeyPool() {
    static const QStringList Pool = [] {
        QStringList P{QStringLiteral("straße"), QStringLiteral("STRASSE")};
        for (int I = 0; I < 14; ++I) {
            P << QStringLiteral("k%1").arg(I) << QStringLiteral("K%1").arg(I);
        }
        return P;
    }();
    return Pool;
}

// Grows to about 13 elements, shrinks to about 1, and again, so that the index is built and dropped
// many times.
class TPhases {
public:
    explicit TPhases(std::mt19937& R) : FR(R) {}
    bool Grow(int Count) {
        if (Count >= 13) {
            FGrowing = false;
        } else if (Count <= 1) {
            FGrowing = true;
        }
        return std::uniform_int_distribution<int>(0, 9)(FR) < (FGrowing ? 8 : 2);
    }

private:
    std::mt19937& FR;
    bool FGrowing = true;
};

// The reference of a list whose elements are updated in place: one entry per key without regard to case.
struct TMapReference {
    std::vector<QString> Keys; // list order, as first added
    std::map<QString, int> Values; // upper-cased key -> value
    int IndexOf(const QString& Key) const {
        for (size_t I = 0; I < Keys.size(); ++I) {
            if (Keys[I].toUpper() == Key.toUpper()) {
                return int(I);
            }
        }
        return -1;
    }
    void Remove(int I) {
        Values.erase(Keys[size_t(I)].toUpper());
        Keys.erase(Keys.begin() + I);
    }
};

void ExpectSame(const TKELMObjectList<TValue>& L, const TMapReference& Ref, const std::string& Step) {
    SCOPED_TRACE(Step);
    ASSERT_EQ(L.Count(), int(Ref.Keys.size()));
    std::vector<int> Seen;
    L.ForEach([&](TValue* E) { Seen.push_back(E->V); });
    for (int I = 0; I < L.Count(); ++I) {
        EXPECT_EQ(L.KeyAt(I), Ref.Keys[size_t(I)]);
        EXPECT_EQ(L.At(I)->V, Ref.Values.at(Ref.Keys[size_t(I)].toUpper()));
        EXPECT_EQ(Seen[size_t(I)], L.At(I)->V);
    }
    for (const QString& K : KeyPool()) {
        auto It = Ref.Values.find(K.toUpper());
        TValue* Found = L.ObjectByKey(K);
        if (It == Ref.Values.end()) {
            EXPECT_EQ(Found, nullptr) << K.toStdString();
        } else {
            ASSERT_NE(Found, nullptr) << K.toStdString();
            EXPECT_EQ(Found->V, It->second);
        }
        const int Index = L.IndexOfKey(K);
        EXPECT_EQ(Index, Ref.IndexOf(K)) << K.toStdString();
        if (Index >= 0) {
            EXPECT_EQ(L.At(Index), Found);
        }
    }
    EXPECT_EQ(L.At(-1), nullptr);
    EXPECT_EQ(L.At(L.Count()), nullptr);
}

TEST(KeyedList, AnswersAsAnOrderedMapAcrossTheIndexLimits) {
    std::mt19937 R(62);
    TPhases Phases(R);
    TKELMObjectList<TValue> L;
    TMapReference Ref;
    std::map<QString, TValue*> Stored; // an element updated in place keeps its address
    int Next = 0;
    auto Pick = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); };
    for (int Step = 0; Step < 4000; ++Step) {
        const QString Key = KeyPool()[Pick(int(KeyPool().size()))];
        const int Value = ++Next;
        if (Phases.Grow(L.Count())) {
            TValue* Got = L.AddToObjectList(Key, new TValue{Value});
            const QString Upper = Key.toUpper();
            if (Ref.Values.count(Upper)) {
                EXPECT_EQ(Got, Stored[Upper]);
            } else {
                Ref.Keys.push_back(Key);
                Stored[Upper] = Got;
            }
            Ref.Values[Upper] = Value;
            EXPECT_EQ(Got->V, Value);
        } else if (Step % 97 == 0) {
            L.Clear();
            Ref = TMapReference();
            Stored.clear();
        } else if (Pick(2) == 0) {
            const int I = Pick(L.Count() + 2) - 1; // one outside each end as well
            if (I >= 0 && I < L.Count()) {
                Stored.erase(Ref.Keys[size_t(I)].toUpper());
                Ref.Remove(I);
            }
            L.DeleteFromObjectList(I);
        } else {
            const int I = Ref.IndexOf(Key);
            if (I >= 0) {
                Stored.erase(Key.toUpper());
                Ref.Remove(I);
            }
            L.DeleteFromObjectListByID(Key);
        }
        ExpectSame(L, Ref, "step " + std::to_string(Step));
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(KeyedList, KeepsEveryPairOfElementsThatCannotBeUpdatedAndFindsTheFirst) {
    std::mt19937 R(6);
    TPhases Phases(R);
    TKELMObjectList<TFixed> L;
    std::vector<std::pair<QString, int>> Ref; // list order
    auto First = [&](const QString& K) {
        for (size_t I = 0; I < Ref.size(); ++I) {
            if (Ref[I].first.toUpper() == K.toUpper()) {
                return int(I);
            }
        }
        return -1;
    };
    auto Pick = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); };
    for (int Step = 0; Step < 3000; ++Step) {
        SCOPED_TRACE("step " + std::to_string(Step));
        const QString Key = KeyPool()[Pick(6)]; // few keys: many elements share one
        if (Phases.Grow(L.Count())) {
            L.AddToObjectList(Key, new TFixed(Step));
            Ref.emplace_back(Key, Step);
        } else if (L.Count() > 0 && Pick(2) == 0) {
            const int I = Pick(L.Count());
            L.DeleteFromObjectList(I);
            Ref.erase(Ref.begin() + I);
        } else {
            const int I = First(Key);
            L.DeleteFromObjectListByID(Key);
            if (I >= 0) {
                Ref.erase(Ref.begin() + I);
            }
        }
        ASSERT_EQ(L.Count(), int(Ref.size()));
        for (int K = 0; K < 6; ++K) {
            const QString& Q = KeyPool()[K];
            const int I = First(Q);
            EXPECT_EQ(L.IndexOfKey(Q), I);
            TFixed* Found = L.ObjectByKey(Q);
            if (I < 0) {
                EXPECT_EQ(Found, nullptr);
            } else {
                ASSERT_NE(Found, nullptr);
                EXPECT_EQ(Found->V, Ref[size_t(I)].second);
            }
        }
    }
}

// An order whose ID changes is found under its new ID only, short list or long, and where two share
// an ID the earlier in the list is found.
TEST(KeyedList, FollowsAChangedIDOnEitherSideOfTheLimit) {
    for (int Size : {3, 6, 9, 14}) {
        SCOPED_TRACE("size " + std::to_string(Size));
        TPositions L;
        std::vector<TPosition*> P;
        for (int I = 0; I < Size; ++I) {
            P.push_back(new TPosition(100 + I));
            ASSERT_TRUE(L.IsPositionAdded(P.back()));
        }
        P[1]->SetID(500);
        EXPECT_EQ(L.ByID(500), P[1]);
        EXPECT_EQ(L.ByID(101), nullptr);
        EXPECT_EQ(L.IndexByID(500), 1);
        EXPECT_EQ(L.KeyAt(1), QStringLiteral("500"));

        P.back()->SetID(100); // now shares the ID of the first
        EXPECT_EQ(L.ByID(100), P[0]);
        L.DeleteFromObjectList(0);
        EXPECT_EQ(L.ByID(100), P.back());
        EXPECT_EQ(L.IndexByID(100), Size - 2);
        EXPECT_EQ(L.ByID(100 + Size - 1), nullptr);

        // Shrinking past the lower limit and growing again keeps the lookups.
        while (L.Count() > 2) {
            L.DeleteFromObjectList(0);
        }
        EXPECT_EQ(L.ByID(100), P.back());
        for (int I = 0; I < 10; ++I) {
            ASSERT_TRUE(L.IsPositionAdded(new TPosition(1000 + I)));
        }
        EXPECT_EQ(L.ByID(100), P.back());
        EXPECT_EQ(L.IndexByID(1009), 11);
        const auto Again = std::make_unique<TPosition>(1003);
        EXPECT_FALSE(L.IsPositionAdded(Again.get()));
    }
}

} // namespace

namespace {

// The main filter's index by ID keeps every order of an ID in the order added, whichever leaves.
TEST(OrderIDIndex, KeepsTheOrdersOfOneIDInTheOrderAdded) {
    TPosition A(5), B(5), C(5), D(6), Stranger(5);
    TOrderIDIndex<TPosition> Index;
    for (TPosition* P : {&A, &B, &C, &D}) {
        Index.Add(P);
    }
    using TList = std::vector<TPosition*>;
    EXPECT_EQ(Index.Candidates(5), (TList{&A, &B, &C}));
    EXPECT_EQ(Index.Candidates(6), (TList{&D}));
    Index.Remove(&Stranger); // never added
    Index.Remove(&B);
    EXPECT_EQ(Index.Candidates(5), (TList{&A, &C}));
    Index.Remove(&A);
    EXPECT_EQ(Index.Candidates(5), (TList{&C}));
    Index.Add(&A);
    EXPECT_EQ(Index.Candidates(5), (TList{&C, &A}));
    Index.Remove(&C);
    Index.Remove(&A);
    Index.Remove(&A);
    EXPECT_TRUE(Index.Candidates(5).empty());
    // An order is removed under the ID it was added with, though its ID has changed since.
    D.SetID(7);
    Index.Remove(&D);
    EXPECT_TRUE(Index.Candidates(6).empty());
    EXPECT_TRUE(Index.Candidates(7).empty());
}

} // namespace
