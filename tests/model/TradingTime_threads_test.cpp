/*
 * Runs a stress test in which one thread repeatedly asks a trading-time question while the main
 * thread edits, deletes and re-adds the symbol it concerns. Answers given during the race are
 * counted but not checked. Only the final one, asked after the join, must be true.
 */
#include "model/Unit_QueryTypes.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The quote-history import asks about bars on its own thread while the main thread applies the
// server's symbol changes: edits of a symbol's settings and its deletion and re-creation.
TEST(TradingTimeThreads, ArchiveTestWhileTheMainThreadChangesTheSymbol) {
    auto Groups = std::make_shared<TSymbolGroups>();
    // Both groups get the same schedule, so switching the symbol between them should not alter the
    // final answer.
    for (int ID : {1, 2}) {
        auto Group = std::make_shared<TSymbolGroup>();
        Group->ID = ID;
        Group->ParseTradeMode(QStringLiteral("2;0;0;23;59;"));
        Groups->Add(Group);
    }
    nlSymbolGroups::SetSymbolGroups(Groups);
    auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
    List->AddSymbol(QStringLiteral("EURUSD"))->SymbolGroupID = 1;
    nlSymbolsList::SetSymbolsList(List);

    const TDateTime MondayNoon = 45355.5; // 4 March 2024
    std::atomic<bool> Stop{false};
    std::atomic<int> Answers{0};
    std::thread Import([&] {
        const QString Name = QStringLiteral("EURUSD");
        while (!Stop.load()) {
            Unit_QueryTypes::IsArchiveQuoteTradeTime(Name, 1, true, MondayNoon);
            Answers.fetch_add(1);
        }
    });

    Unit_QueryTypes::TSymbolParams Params;
    Params.SymbolName = QStringLiteral("EURUSD");
    for (int Round = 0; Round < 2000; ++Round) {
        Params.SymbolGroupID = 1 + Round % 2;
        List->SetSymbolParameters(Params);
        // Round 1990 is the last to re-add the symbol; rounds 1991 to 1999 set its parameters
        // again, ending with group 1 + 1999 % 2 = 2.
        if (Round % 10 == 0) {
            List->Delete(QStringLiteral("EURUSD"));
            List->AddSymbol(QStringLiteral("EURUSD"));
        }
    }
    // The edits may finish before the import thread has run much, so wait for at least 100
    // completed queries.
    while (Answers.load() < 100)
        std::this_thread::yield();
    Stop = true;
    Import.join();
    EXPECT_TRUE(Unit_QueryTypes::IsArchiveQuoteTradeTime(QStringLiteral("EURUSD"), 1, true, MondayNoon));

    nlSymbolsList::SetSymbolsList(nullptr);
    nlSymbolGroups::SetSymbolGroups(nullptr);
}

} // namespace
