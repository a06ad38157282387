// Every account, order and position decoder fed messages cut short at every length and counts
// larger than what follows: nothing is read past the end (AddressSanitizer watches), a record cut
// short adds nothing, and a message that cannot be whole changes nothing.

#include "messages/Decoders_fixture.h"

#include <climits>

using namespace DecoderRecordsFixture;

namespace {

struct TDecoderCase {
    const char* Name;
    TMessageDecoder Decoder;
    int Code;
    QVariantList Header;
    QVariantList First;
    QVariantList Second;
    // The message is the complete set of one account: a record cut short changes nothing at all.
    bool CompleteSet = false;
    // A message with no values at all still acts (it says that nothing is online).
    bool EmptyActs = false;
    // The header counts the records: a record cut short leaves the count wrong.
    bool Counted = false;
    // Values of a record the decoder needs (0: all); the last value of a 19 record is not read.
    int Needed = 0;
};

std::vector<TDecoderCase> Cases() {
    using M = TServerMessages;
    return {
        {"19",
         &M::MesGetClientData,
         19,
         {0},
         ClientDataRecord(7, "A"),
         ClientDataRecord(8, "B"),
         false,
         false,
         false,
         28},
        {"26", &M::MesOpenAccount, 26, {12, "pw", 45000.0, "inv"}, {}, {}},
        {"30", &M::MesClientConnectionChange, 30, {}, {7, "ip", true, 1.0, 2.0}, {8, "ip", true, 1.0, 2.0}},
        {"24", &M::ProcessOnlineClients, 24, {0}, {7, "ip", 1.0}, {8, "ip", 1.0}, false, true},
        {"8", &M::ProcessAllTradersIDs, 8, {2}, {7}, {8}, false, false, true},
        {"33", &M::messClientDeleted, 33, {7}, {}, {}},
        {"68", &M::messClientsDeleted, 68, {2}, {7, 0}, {8, 0}, false, false, true},
        {"1", &M::messClientsOnlineCount, 1, {5}, {}, {}},
        {"6", &M::messDatabasesState, 6, {true}, {}, {}},
        {"44", &M::MesBrokerGetClients, 44, {0}, AccountRecord(7, "A"), AccountRecord(8, "B")},
        {"140",
         &M::MesPaginationBrokerGetClients,
         140,
         {0, 2, 1},
         PageAccountRecord(5, "A"),
         PageAccountRecord(6, "B")},
        {"55", &M::messRelinkTrader, 55, {7, 4, 3}, {}, {}},
        {"131",
         &M::MesArchivedAccounts,
         131,
         {2, true},
         ArchivedAccountRecord(31, "Gold"),
         ArchivedAccountRecord(32, "Gold"),
         false,
         false,
         true},
        {"135", &M::MesArchivedGroups, 135, {}, ArchivedGroupRecord(20, "A"), ArchivedGroupRecord(21, "B")},
        {"130", &M::MesRestoredAccounts, 130, {""}, AccountRecord(7, "A"), AccountRecord(8, "B")},
        {"134", &M::MesRestoredGroups, 134, {""}, RestoredGroupRecord(20, "A"), RestoredGroupRecord(21, "B")},
        {"32", &M::MesPendingOrders, 32, {0}, OrdersRecord(7, 701), OrdersRecord(8, 800)},
        {"18", &M::MesPendingOrder, 18, {7, 0}, OrderRecord(701), OrderRecord(702), true},
        {"16", &M::MesTraderTradePositions, 16, PositionsHeader(7), PositionRecord(71), PositionRecord(72),
         true},
        {"31", &M::MesAllTraderTradePositions, 31, {0}, AllPositionsRecord(71, 7), AllPositionsRecord(80, 8)},
        {"142", &M::MessPaginationBrokerGetPositions, 142, PageHeader(2, 1, 1, 1),
         PagePositionRecord(90, 9, "Gold"), PagePositionRecord(91, 7, "Gold")},
        {"143", &M::MessPaginationBrokerGetHedgePositions, 143, PageHeader(2, 1, 1, 1),
         PageHedgeRecord(5, 7, "Gold"), PageHedgeRecord(6, 7, "Gold")},
    };
}

// The picture of a populated model (on a server page) after one decoder ran on Values; none ran
// when C is none.
QString After(const TDecoderCase* C, const QVariantList& Values = {}) {
    struct TRun : DecoderTest {
        void TestBody() override {}
        using DecoderTest::Populate;
    } Run;
    Run.Main.LocalPagination = false;
    Run.Main.PaginationPositions = {{7, 70, TPageItem::pkPosition}, {7, 700, TPageItem::pkPendingOrder}};
    Run.Populate();
    if (C) {
        Run.Decode(C->Decoder, C->Code, Values);
    }
    return ModelPicture(Run.Main);
}

TEST(DecoderBounds, EveryLengthOfEveryMessage) {
    for (const TDecoderCase& C : Cases()) {
        const QVariantList Whole = C.Header + C.First + C.Second;
        for (int N = 0; N <= Whole.size(); ++N) {
            After(&C, Whole.mid(0, N)); // nothing read past the end, whatever the length
        }
    }
}

TEST(DecoderBounds, MessageCutShortInsideItsHeaderChangesNothing) {
    const QString Untouched = After(nullptr);
    for (const TDecoderCase& C : Cases()) {
        for (int N = C.EmptyActs ? 1 : 0; N < C.Header.size(); ++N) {
            EXPECT_EQ(After(&C, C.Header.mid(0, N)), Untouched) << C.Name << " with " << N << " values";
        }
    }
}

TEST(DecoderBounds, RecordCutShortAddsNothing) {
    const QString Untouched = After(nullptr);
    for (const TDecoderCase& C : Cases()) {
        const QString HeaderOnly = After(&C, C.Header);
        for (int K = 1; K < (C.Needed ? C.Needed : C.First.size()); ++K) {
            EXPECT_EQ(After(&C, C.Header + C.First.mid(0, K)), C.CompleteSet ? Untouched : HeaderOnly)
                << C.Name << " with " << K << " values of its record";
        }
        // A whole first record followed by a cut second one keeps the first.
        if (!C.Second.isEmpty() && !C.CompleteSet && !C.Counted) {
            EXPECT_EQ(After(&C, C.Header + C.First + C.Second.mid(0, 1)), After(&C, C.Header + C.First))
                << C.Name;
        }
    }
}

TEST(DecoderBounds, CountLargerThanTheRecordsChangesNothing) {
    const QString Untouched = After(nullptr);
    using M = TServerMessages;
    const TDecoderCase IDs{"8", &M::ProcessAllTradersIDs, 8, {}, {}, {}};
    const TDecoderCase Deleted{"68", &M::messClientsDeleted, 68, {}, {}, {}};
    const TDecoderCase Archived{"131", &M::MesArchivedAccounts, 131, {}, {}, {}};
    for (int Count : {3, 1000, INT_MAX, -1, INT_MIN}) {
        EXPECT_EQ(After(&IDs, {Count, 7, 8}), Untouched) << Count;
        EXPECT_EQ(After(&Deleted, {Count, 7, 0, 8, 0}), Untouched) << Count;
        EXPECT_EQ(After(&Archived, QVariantList{Count, true} + ArchivedAccountRecord(31, "Gold") +
                                       ArchivedAccountRecord(32, "Gold")),
                  Untouched)
            << Count;
    }
}

} // namespace
