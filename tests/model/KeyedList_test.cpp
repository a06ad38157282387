// The keyed list walks its elements while it is short and keeps a hash index once it is long: driven
// up and down across both limits by random adds, updates, deletions and renames, it must answer
// every lookup, index and iteration as a plain ordered reference does. The main filter's index of
// orders by ID, which shares the trade-off, too.

#include "model/Structure_Lists.h"
#include "model/Structure_Orders.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// Whether a text is the one an ID is written as, the only kind of key text an order list keeps.
bool IsIDText(const QString& Text) {
    bool Ok = false;
    const int Number = Text.toInt(&Ok);
    return Ok && QString::number(Number) == Text;
}

// The order lists keep IDs as numbers; they must answer every text as the list of decimal texts did:
// an ID's own text finds it, any other spelling of the number finds nothing.
TEST(KeyedList, OrderListsReadKeyTextsAsTheDecimalTextsDid) {
    const QStringList Texts{QStringLiteral("0"),           QStringLiteral("7"),
                            QStringLiteral("-7"),          QStringLiteral("2147483647"),
                            QStringLiteral("-2147483648"), QStringLiteral("1234567890"),
                            QStringLiteral("007"),         QStringLiteral("+7"),
                            QStringLiteral(" 7"),          QStringLiteral("7 "),
                            QStringLiteral("-0"),          QStringLiteral("00"),
                            QStringLiteral("-"),           QStringLiteral(""),
                            QStringLiteral("2147483648"),  QStringLiteral("-2147483649"),
                            QStringLiteral("99999999999"), QStringLiteral("7a"),
                            QStringLiteral("0x7"),         QStringLiteral("1e3"),
                            QStringLiteral("\uFF17"),      QStringLiteral("\u0667"),
                            QStringLiteral("--7"),         QStringLiteral("7-")};
    for (const QString& Text : Texts) {
        SCOPED_TRACE(Text.toStdString());
        const std::optional<int> Read = TIDKeys::FindOf(Text);
        EXPECT_EQ(Read.has_value(), IsIDText(Text));
        if (Read) {
            EXPECT_EQ(*Read, Text.toInt());
        }
    }
}

// Driven through adds by ID and by text, updates in place, changed IDs (to a free one and to one
// held), and deletions, on either side of the index limit, a list of orders answers every lookup as
// the list of texts it replaced: the first element stored under a text, compared without regard to
// case, whatever the element's ID is now. The one difference: an element added under a text that
// names no ID (no caller adds one) is held under no key, so no lookup finds it.
TEST(KeyedList, OrderListsAnswerAsTheirTextKeysDid) {
    struct TRef {
        std::vector<std::pair<QString, TPendingOrder*>> Items; // list order
        int IndexOf(const QString& Text) const {
            for (size_t I = 0; I < Items.size(); ++I) {
                if (IsIDText(Items[I].first) && Items[I].first.toUpper() == Text.toUpper()) {
                    return int(I);
                }
            }
            return -1;
        }
    };
    auto Expect = [](const TPendingOrders& L, const TRef& Ref, const std::vector<int>& IDs) {
        ASSERT_EQ(L.Count(), int(Ref.Items.size()));
        for (int I = 0; I < L.Count(); ++I) {
            EXPECT_EQ(L.At(I), Ref.Items[size_t(I)].second);
            const QString& Key = Ref.Items[size_t(I)].first;
            // A text that names no ID keeps no key.
            EXPECT_EQ(L.KeyAt(I), IsIDText(Key) ? Key : QString()) << I;
        }
        QStringList Texts{QStringLiteral("abc"), QStringLiteral("-0"), QString()};
        for (int ID : IDs) {
            const QString Plain = QString::number(ID);
            Texts << Plain << QLatin1Char('0') + Plain << QLatin1Char('+') + Plain
                  << Plain + QLatin1Char(' ');
            const int Index = Ref.IndexOf(Plain);
            EXPECT_EQ(L.IndexByID(ID), Index) << ID;
            EXPECT_EQ(L.ByID(ID), Index < 0 ? nullptr : Ref.Items[size_t(Index)].second) << ID;
        }
        for (const QString& Text : Texts) {
            const int Index = Ref.IndexOf(Text);
            EXPECT_EQ(L.IndexOfKey(Text), Index) << Text.toStdString();
            EXPECT_EQ(L.ObjectByKey(Text), Index < 0 ? nullptr : Ref.Items[size_t(Index)].second)
                << Text.toStdString();
        }
    };
    for (int Size : {3, 8, 9, 14}) {
        SCOPED_TRACE("size " + std::to_string(Size));
        TPendingOrders L;
        TRef Ref;
        std::vector<int> IDs{0, -5, INT_MAX, INT_MIN, 61, 62, 63, 999};
        auto AddByID = [&](int ID) {
            auto* O = new TPendingOrder(ID);
            ASSERT_TRUE(L.IsPendingOrderAdded(O));
            Ref.Items.emplace_back(QString::number(ID), O);
        };
        for (int ID : {0, -5, INT_MAX, INT_MIN}) {
            AddByID(ID);
        }
        for (int I = 4; I < Size; ++I) {
            AddByID(100 + I);
            IDs.push_back(100 + I);
        }
        Expect(L, Ref, IDs);

        struct TStep {
            const char* What;
            std::function<void()> Do;
        };
        const TStep Steps[] = {
            {"an ID changed to a free one",
             [&] {
                 L.ByID(-5)->SetID(61);
                 Ref.Items[1].first = QStringLiteral("61");
             }},
            {"an update in place through a text key keeps the key",
             [&] {
                 TPendingOrder* Held = L.ByID(61);
                 EXPECT_EQ(L.AddToObjectList(QStringLiteral("61"), new TPendingOrder(62)), Held);
                 EXPECT_EQ(Held->ID(), 62);
             }},
            {"the held order's ID changes: its key no longer follows it", [&] { L.At(1)->SetID(63); }},
            {"an ID changed to one held: the earlier keeps the lookups",
             [&] {
                 L.At(2)->SetID(0);
                 Ref.Items[2].first = QStringLiteral("0");
             }},
            {"added under a text that names no ID",
             [&] {
                 auto* O = new TPendingOrder(999);
                 EXPECT_EQ(L.AddToObjectList(QStringLiteral("0999"), O), O);
                 Ref.Items.emplace_back(QStringLiteral("0999"), O);
             }},
            {"a deletion by a text that names no ID removes nothing",
             [&] {
                 L.DeleteFromObjectListByID(QStringLiteral("+0"));
                 L.DeleteFromObjectListByID(QStringLiteral("0999"));
             }},
            {"the first of two under one ID leaves: the other is found",
             [&] {
                 L.DeleteByID(0);
                 Ref.Items.erase(Ref.Items.begin());
             }},
            {"deleted by its own text",
             [&] {
                 L.DeleteFromObjectListByID(QString::number(INT_MIN));
                 Ref.Items.erase(Ref.Items.begin() + Ref.IndexOf(QString::number(INT_MIN)));
             }},
        };
        for (const TStep& Step : Steps) {
            SCOPED_TRACE(Step.What);
            Step.Do();
            Expect(L, Ref, IDs);
        }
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

namespace {

// Driven up to thousands of orders and down again, with IDs drawn from a narrow range (many orders
// share one, long probe runs) and from a wide one, the index answers every ID as a plain list of
// (ID, order) pairs in the order added does, whichever orders leave.
TEST(OrderIDIndex, AnswersAsAListOfPairsWhileItGrowsAndEmpties) {
    for (int Range : {300, 1 << 30}) {
        SCOPED_TRACE("range " + std::to_string(Range));
        std::mt19937 R{uint32_t(Range)};
        std::vector<std::unique_ptr<TPosition>> Orders;
        std::vector<TPosition*> Held; // in the order added
        TOrderIDIndex<TPosition> Index;
        auto Pick = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); };
        auto Check = [&](int ID) {
            std::vector<TPosition*> Expected;
            for (TPosition* P : Held) {
                if (P->ID() == ID) {
                    Expected.push_back(P);
                }
            }
            EXPECT_EQ(Index.Candidates(ID), Expected) << ID;
        };
        for (int Step = 0; Step < 6000; ++Step) {
            const bool Growing = (Step / 1500) % 2 == 0;
            if (Held.empty() || Pick(10) < (Growing ? 7 : 3)) {
                const int ID = Pick(Range) - Range / 3; // negative IDs too
                Orders.push_back(std::make_unique<TPosition>(ID));
                Index.Add(Orders.back().get());
                Held.push_back(Orders.back().get());
            } else {
                const size_t I = size_t(Pick(int(Held.size())));
                Index.Remove(Held[I]);
                Index.Remove(Held[I]); // a second time changes nothing
                Held.erase(Held.begin() + std::ptrdiff_t(I));
            }
            if (Step % 50 == 0) {
                for (TPosition* P : Held) {
                    Check(P->ID());
                }
                Check(Range); // held by none
            }
            if (testing::Test::HasFailure()) {
                return;
            }
        }
        while (!Held.empty()) {
            Index.Remove(Held.back());
            Held.pop_back();
        }
        Check(Orders.front()->ID());
    }
}

} // namespace
