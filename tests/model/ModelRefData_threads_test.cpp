// The sort thread reads account figures (option profit, prices of option deals) while the main
// thread changes a symbol of the server symbol list: the reads must go through the list's lock.

#include "model/Unit_QueryTypes_Options.h"
#include "model/nlSymbolsList.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <atomic>
#include <thread>

// Results are only counted on the reader thread and asserted after the join. The expected texts
// use a decimal point, so the default locale is pinned to C first and put back at the end.
TEST(ModelRefDataThreads, OptionFiguresWhileTheMainThreadChangesTheSymbol) {
    const QLocale OldLocale;
    QLocale::setDefault(QLocale::c());
    auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
    nlSymbolsList::TSymbol* Server = List->AddSymbol(QStringLiteral("EURUSD"));
    Server->Digits = 5;
    List->UpdateLastQuote(TKELMQuote(QStringLiteral("EURUSD"), 1.2003, 1.2005, 1, 5, false));
    nlSymbolsList::SetSymbolsList(List);

    std::atomic<bool> Stop{false};
    std::atomic<int> Odd{0};
    std::thread Reader([&] {
        TOptionPosition P;
        P.SymbolName = QStringLiteral("EURUSD");
        P.OptionType = otExpress;
        P.Direction = odHighExpress;
        P.OpenPrice = 1.2;
        P.InvestmentSum = 100;
        P.PayoutPercentage = 80;
        TOptionDeal Deal;
        Deal.SymbolName = QStringLiteral("EURUSD");
        Deal.OpenPrice = 1.2;
        while (!Stop.load()) {
            // 100 invested at a payout of 80 percent gives 80, as the bid 1.2003 lies above the
            // opening price 1.2.
            if (P.Profit(-1) != 80) {
                ++Odd;
            }
            const QString Text = Deal.FormattedOpenPrice();
            // Digits flips between 4 and 5 while this runs, so both texts are right; any other
            // text counts as odd.
            if (Text != QStringLiteral("1.20000") && Text != QStringLiteral("1.2000")) {
                ++Odd;
            }
        }
    });
    nlSymbolsList::TSymbol Settings;
    Settings.Name = QStringLiteral("EURUSD");
    for (int I = 0; I < 2000; ++I) {
        Settings.Digits = 4 + I % 2;
        List->SetFI(QStringLiteral("EURUSD"), Settings);
    }
    // The flag must be set before the join, or the reader loops forever; the list is withdrawn
    // only once nobody reads it.
    Stop = true;
    Reader.join();
    nlSymbolsList::SetSymbolsList(nullptr);
    QLocale::setDefault(OldLocale);
    EXPECT_EQ(Odd.load(), 0);
}
