// The quote refresh: quotes from a network thread coalesce per symbol and reach the model in the
// next batch on the main thread, never while a server page loads; the server's clock they carry
// never stands in the status bar for a link that went.

#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"
#include "model/Structure.h"

#include <thread>

namespace {

// Quotes as the link's listen thread hands them over.
void SendQuotes(IRefreshOnQuoteThread& Thread, const QString& Symbol, int Count, double FirstBid) {
    std::thread Network([&] {
        for (int I = 0; I < Count; ++I)
            Thread.ProcessQuote(Symbol, FirstBid + I, FirstBid + I + 0.5, 46000 + I);
    });
    Network.join();
}

class MainQuotesTest : public MainWindowTest {
protected:
    // A started window whose model holds one symbol, EURUSD.
    Structure::TSymbol* StartWithEuro() {
        Create();
        Main->StartTimerTimer();
        auto* Euro = Main->Session().Data->Symbols()->Add(new Structure::TSymbol);
        Euro->SetSymbolName(QStringLiteral("EURUSD"));
        return Euro;
    }
};

} // namespace

TEST_F(MainQuotesTest, QuotesCoalescePerSymbolAndOnlyModelSymbolsTakeThem) {
    Structure::TSymbol* Euro = StartWithEuro();
    auto Thread = Main->Session().RefreshOnQuoteThread();
    ASSERT_TRUE(Thread);
    SendQuotes(*Thread, QStringLiteral("EURUSD"), 10, 1.0);
    SendQuotes(*Thread, QStringLiteral("NOTLISTED"), 1, 5.0);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 10.0); // the last of the ten
    EXPECT_DOUBLE_EQ(Euro->Time(), 46009.0);
    EXPECT_FALSE(Euro->NeedToRefreshGrids);
    // The server time is the latest quote the model took; the unknown symbol moved nothing.
    EXPECT_EQ(Main->Session().ServerTime, 46009.0);

    // Nothing new: the next batch leaves the symbol alone.
    Euro->SetLastQuote(0, 0);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 0.0);
}

TEST_F(MainQuotesTest, NoQuoteIsAppliedWhileAServerPageLoads) {
    Structure::TSymbol* Euro = StartWithEuro();
    bool Loading = true;
    Main->Refresh->IsServerPageLoading = [&Loading] { return Loading; };
    auto Thread = Main->Session().RefreshOnQuoteThread();
    ASSERT_TRUE(Thread);
    const QString TimePanel = Main->StatusBar->StatusPanelText(2);
    SendQuotes(*Thread, QStringLiteral("EURUSD"), 3, 2.0);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 0.0);
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), TimePanel);
    // After the load the waiting quote is applied.
    Loading = false;
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 4.0);

    // Quotes held back by a load that the lost link ended: taken, but the status bar still says
    // the console is offline.
    TFakeLink* Link = AttachLink();
    Loading = true;
    SendQuotes(*Thread, QStringLiteral("EURUSD"), 5, 10.0);
    Main->Refresh->QuoteRefresh();
    Link->Up = false;
    Main->SetOfflineStatus();
    Loading = false;
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 14.0);
    EXPECT_EQ(Main->StatusBar->StatusPanelText(2), TMainStatusBar::sOffline);
}

TEST_F(MainQuotesTest, AReloadedListsQuoteDoesNotReplaceTheOneWaitingForTheBatch) {
    Structure::TSymbol* Euro = StartWithEuro();
    auto Thread = Main->Session().RefreshOnQuoteThread();
    ASSERT_TRUE(Thread);
    // A quote waits; a symbol list reloaded meanwhile hands back the model's own quote, whose time
    // (the server's, not the quote proxy's) can even be later.
    SendQuotes(*Thread, QStringLiteral("EURUSD"), 1, 7.0);
    Thread->HandQuote(QStringLiteral("EURUSD"), 1.0, 1.5, 46001);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 7.0);
    EXPECT_DOUBLE_EQ(Euro->Time(), 46000.0);
    // With nothing waiting the model's quote is handed back, and a later quote replaces it.
    Thread->HandQuote(QStringLiteral("EURUSD"), 1.0, 1.5, 46001);
    SendQuotes(*Thread, QStringLiteral("EURUSD"), 1, 8.0);
    Main->Refresh->QuoteRefresh();
    EXPECT_DOUBLE_EQ(Euro->Bid(), 8.0);
}
