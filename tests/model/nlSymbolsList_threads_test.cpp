#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using nlSymbolsList::TSymbolsList;

namespace {

const char* const cNames[] = {"EURUSD", "GBPUSD", "USDJPY", "AUDUSD"};

std::shared_ptr<TSymbolsList> NewList() {
    auto List = std::make_shared<TSymbolsList>();
    for (const char* Name : cNames)
        List->AddSymbol(QString::fromLatin1(Name))->Digits = 5;
    return List;
}

// Quote I of a feed carries bid I, ask I + 0.5 and time I: a reader that sees them disagree saw
// two quotes mixed.
bool Consistent(const TKELMQuote& Q) {
    return Q.bHasErrorCreation || (Q.FAsk == Q.FBid + 0.5 && Q.QuoteTime == Q.FBid);
}

// Two network threads feed quotes while the main thread replaces the symbol list and reads prices.
TEST(SymbolsListThreads, QuotesWhileTheListIsReplaced) {
    nlSymbolsList::SetSymbolsList(NewList());
    std::atomic<bool> Stop{false};
    std::atomic<long> Updates{0};
    std::vector<std::thread> Feeds;
    for (int Feed = 0; Feed < 2; ++Feed)
        Feeds.emplace_back([&, Feed] {
            // Each thread builds its own names: no text is shared with the main thread.
            std::vector<QString> Names;
            for (const char* Name : cNames)
                Names.push_back(QString::fromLatin1(Name));
            for (long I = 1; !Stop.load(std::memory_order_relaxed); ++I) {
                const double Price = static_cast<double>(I * 2 + Feed);
                const TKELMQuote Quote(Names[static_cast<size_t>(I) % Names.size()], Price, Price + 0.5,
                                       Price, 5, false);
                if (const auto List = nlSymbolsList::SymbolsList()) // quote delivery skips a missing list
                    List->UpdateLastQuote(Quote);
                Updates.fetch_add(1, std::memory_order_relaxed);
            }
        });

    int Mixed = 0;
    nlSymbolsList::TSymbolLastQuoteCacheDictionary Cache;
    for (int Round = 0; Round < 1000; ++Round) {
        nlSymbolsList::SetSymbolsList(Round % 100 == 50 ? nullptr : NewList());
        const auto List = nlSymbolsList::SymbolsList();
        if (!List)
            continue;
        for (const TKELMQuote& Q : List->GetLastQuotes())
            Mixed += Consistent(Q) ? 0 : 1;
        if (const auto* Symbol = List->GetFI(QStringLiteral("EURUSD")))
            Mixed += Consistent(Symbol->LastQuote()) ? 0 : 1;
        List->FillSymbolLastQuoteCacheDictionary(Cache);
        for (const auto& Entry : Cache)
            Mixed += Entry.Bid == 1 || Entry.Ask == Entry.Bid + 0.5 ? 0 : 1;
        List->GetMarketState(QStringLiteral("GBPUSD"));
        std::this_thread::yield();
    }
    // Let the feeds reach the last list too.
    const long Seen = Updates.load();
    while (Updates.load() < Seen + 1000)
        std::this_thread::yield();
    Stop = true;
    for (auto& Feed : Feeds)
        Feed.join();

    EXPECT_EQ(Mixed, 0);
    const auto Last = nlSymbolsList::SymbolsList();
    ASSERT_TRUE(Last);
    EXPECT_EQ(Last->GetMarketState(QStringLiteral("EURUSD")), msOpened);
    nlSymbolsList::SetSymbolsList(nullptr);
}

} // namespace

// The main thread deletes symbols one by one and adds some back while another thread walks the list
// and quotes: every symbol a walk meets is the one its name finds, and a deleted name is never met.
TEST(SymbolsListThreads, WalksWhileSymbolsAreDeleted) {
    TSymbolsList List;
    constexpr int cCount = 400;
    for (int I = 0; I < cCount; ++I)
        List.AddSymbol(QStringLiteral("S%1").arg(I));
    std::atomic<bool> Stop{false};
    std::atomic<int> Strays{0};
    std::atomic<long> Walks{0};
    std::thread Reader([&] {
        while (!Stop.load(std::memory_order_relaxed)) {
            const auto& Items = List.LockList();
            for (const auto& S : Items)
                if (List.GetFI(S->Name) != S.get())
                    Strays.fetch_add(1, std::memory_order_relaxed);
            List.UnlockList();
            List.UpdateLastQuote(TKELMQuote(QStringLiteral("S7"), 1.1, 1.2, 45000, 5, false));
            Walks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int I = 0; I < cCount; I += 2) {
        List.Delete(QStringLiteral("S%1").arg(I));
        if (I % 20 == 0)
            List.AddSymbol(QStringLiteral("S%1").arg(I));
        std::this_thread::yield();
    }
    const long Seen = Walks.load();
    while (Walks.load() < Seen + 3)
        std::this_thread::yield();
    Stop = true;
    Reader.join();

    EXPECT_EQ(Strays.load(), 0);
    EXPECT_EQ(List.Count(), cCount / 2 + cCount / 20);
}
