/*
 * Tests the symbol list: adding, finding and deleting symbols, taking in quotes, choosing prices
 * and conversion symbols, and copying settings. Most lookups need the exact name, a few ignore
 * letter case, and the tests fix which is which. The fixture works on a private list, while the
 * tests of static and free functions install a global list and remove it before they end. Symbols
 * are owned by their list and reached by plain pointers, so such a pointer is good only until its
 * symbol is deleted or the list goes away.
 */
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

using nlSymbolsList::TSymbol;
using nlSymbolsList::TSymbolsList;

namespace {

// A private list with the symbols named, each with the digits given.
class TSymbolsListTest : public ::testing::Test {
protected:
    // The pointer belongs to List. AddSymbol gives back an existing symbol for a known name, so a
    // second call changes the digits and type of the same object.
    TSymbol* Add(const QString& Name, int Digits = 5, TCalculationType Type = ctForex) {
        TSymbol* S = List.AddSymbol(Name);
        S->Digits = Digits;
        S->CalculationTypeID = Type;
        return S;
    }
    // Goes through UpdateLastQuote, so the first quote for a symbol also opens its market.
    void Quote(const QString& Name, double Bid, double Ask, TDateTime Time = 45000.5) {
        List.UpdateLastQuote(TKELMQuote(Name, Bid, Ask, Time, 5, false));
    }
    TSymbolsList List;
};

TEST_F(TSymbolsListTest, NewSymbolHoldsTheErrorQuoteAndIsClosed) {
    const TSymbol Plain;
    EXPECT_EQ(Plain.Name, QStringLiteral("USDUSD"));
    EXPECT_EQ(Plain.Digits, -1);
    EXPECT_EQ(Plain.Delay, 1000);
    EXPECT_EQ(Plain.StopLevel, 5);
    // Pips is ten to the power of Digits, and 0 while Digits is still -1. With Digits at 3,
    // further down, it is 1000.
    EXPECT_EQ(Plain.Pips(), 0);

    TSymbol* S = List.AddSymbol(QStringLiteral("EURUSD"));
    // A symbol without quotes already holds one, marked as an error, with bid and ask both 1.0 and
    // time 0. Readers therefore get a usable value but must look at the flag or the time to know
    // that no price has arrived.
    const TKELMQuote Last = S->LastQuote();
    EXPECT_TRUE(Last.bHasErrorCreation);
    EXPECT_EQ(Last.SymbolName, QStringLiteral("USDUSD")); // until the first quote arrives
    EXPECT_EQ(Last.FBid, 1.0);
    EXPECT_EQ(Last.FAsk, 1.0);
    EXPECT_EQ(Last.QuoteTime, 0.0);
    EXPECT_EQ(List.GetMarketState(QStringLiteral("EURUSD")), msClosed);
    EXPECT_EQ(List.AddSymbol(QStringLiteral("EURUSD")), S); // an existing name gives its symbol
    EXPECT_EQ(List.Count(), 1);
    S->Digits = 3;
    EXPECT_EQ(S->Pips(), 1000);
}

TEST_F(TSymbolsListTest, FirstQuoteOpensTheMarketOnce) {
    TLogCapture Log;
    Add(QStringLiteral("EURUSD"));
    // Three quotes give one log line, since only the change from closed to opened is reported. The
    // last of them has I = 2, hence bid 3.1, ask 3.2 and time 45002.
    for (int I = 0; I < 3; ++I)
        Quote(QStringLiteral("EURUSD"), 1.1 + I, 1.2 + I, 45000.0 + I);
    EXPECT_EQ(List.GetMarketState(QStringLiteral("EURUSD")), msOpened);
    EXPECT_EQ(Log.Lines, QStringList({QStringLiteral("Info|0|market openning on EURUSD")}));
    const TKELMQuote Last = List.GetFI(QStringLiteral("EURUSD"))->LastQuote();
    EXPECT_EQ(Last.SymbolName, QStringLiteral("EURUSD"));
    EXPECT_FALSE(Last.bHasErrorCreation);
    EXPECT_EQ(Last.FBid, 3.1);
    EXPECT_EQ(Last.FAsk, 3.2);
    EXPECT_EQ(Last.QuoteTime, 45002.0);

    List.SetMarketState(msClosed, List.GetFI(QStringLiteral("EURUSD")));
    EXPECT_EQ(Log.Lines.last(), QStringLiteral("Info|0|market closing on EURUSD"));
    List.SetMarketState(msOpened, nullptr); // no symbol: nothing
}

TEST_F(TSymbolsListTest, UnknownNamesChangeNothing) {
    TLogCapture Log;
    Add(QStringLiteral("EURUSD"));
    // A quote for a name that is not in the list is dropped; it does not create the symbol.
    Quote(QStringLiteral("GBPUSD"), 1.3, 1.4);
    List.Delete(QStringLiteral("GBPUSD"));
    // Deleting needs the exact letter case, so EURUSD stays.
    List.Delete(QStringLiteral("eurusd"));
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetMarketState(QStringLiteral("EURUSD")), msClosed);
    EXPECT_EQ(List.GetMarketState(QStringLiteral("GBPUSD")), msClosed);
    EXPECT_TRUE(Log.Lines.isEmpty());
}

TEST_F(TSymbolsListTest, LookupsByExactNameAndIgnoringCase) {
    Add(QStringLiteral("EURUSD"));
    Add(QStringLiteral("USDJPY"), 3);
    // IsSymbolExists ignores letter case but GetFI does not, so a true result here does not mean
    // that GetFI finds the symbol under the same text.
    EXPECT_TRUE(List.IsSymbolExists(QStringLiteral("eurusd")));
    EXPECT_EQ(List.GetFI(QStringLiteral("eurusd")), nullptr);
    EXPECT_EQ(List.GetSymbolIndexByName(QStringLiteral("USDJPY")), 1);
    EXPECT_EQ(List.GetSymbolIndexByName(QStringLiteral("usdjpy")), -1);
    EXPECT_EQ(List.GetSymbolByIndex(1)->Name, QStringLiteral("USDJPY"));

    List.Delete(QStringLiteral("EURUSD"));
    EXPECT_EQ(List.GetSymbolsNamesList(), QStringList({QStringLiteral("USDJPY")}));
    EXPECT_EQ(List.GetFI(QStringLiteral("EURUSD")), nullptr);
}

// Deleted symbols, one by one and among other changes, are gone from every view of the list at
// once; a name added again after its deletion is a new symbol at the end.
TEST_F(TSymbolsListTest, DeletedSymbolsAreGoneFromEveryView) {
    for (const char* Name : {"AUDUSD", "EURUSD", "GBPUSD", "USDJPY"})
        Add(QString::fromLatin1(Name), 3);
    // Starting from AUDUSD, EURUSD, GBPUSD, USDJPY, the first two deletions leave AUDUSD and
    // GBPUSD. Deleting USDJPY again and the unknown NZDUSD changes nothing. EURUSD, added again,
    // goes to the end with index 2, not back to its old index 1.
    List.Delete(QStringLiteral("EURUSD"));
    List.Delete(QStringLiteral("USDJPY"));
    List.Delete(QStringLiteral("USDJPY"));
    List.Delete(QStringLiteral("NZDUSD"));
    TSymbol* Again = List.AddSymbol(QStringLiteral("EURUSD"));
    // A late quote for a deleted symbol must not bring it back.
    Quote(QStringLiteral("USDJPY"), 150, 151);

    const QStringList Order{QStringLiteral("AUDUSD"), QStringLiteral("GBPUSD"), QStringLiteral("EURUSD")};
    EXPECT_EQ(List.Count(), 3);
    EXPECT_EQ(List.GetSymbolsNamesList(), Order);
    EXPECT_EQ(List.GetForexSymbolsNamesList(), Order);
    EXPECT_EQ(List.GetLastQuotes().size(), 3);
    for (int I = 0; I < Order.size(); ++I) {
        EXPECT_EQ(List.GetSymbolIndexByName(Order[I]), I);
        // Stops the test if the index gives nothing, since the next line reads the name through
        // the pointer.
        ASSERT_TRUE(List.GetSymbolByIndex(I));
        EXPECT_EQ(List.GetSymbolByIndex(I)->Name, Order[I]);
    }
    EXPECT_EQ(List.GetSymbolIndexByName(QStringLiteral("USDJPY")), -1);
    EXPECT_EQ(List.GetFI(QStringLiteral("USDJPY")), nullptr);
    EXPECT_FALSE(List.IsSymbolExists(QStringLiteral("usdjpy")));
    EXPECT_EQ(List.GetMarketState(QStringLiteral("USDJPY")), msClosed);
    // The name added again holds nothing of the deleted symbol.
    EXPECT_EQ(List.GetFI(QStringLiteral("EURUSD")), Again);
    // The deleted EURUSD had 3 digits; -1 is the value of a fresh symbol.
    EXPECT_EQ(Again->Digits, -1);
    // The reference may be read only between LockList and UnlockList, so the pointers are copied
    // out first and the comparisons, which call the list again, come after the unlock.
    const auto& Items = List.LockList();
    std::vector<const TSymbol*> Held;
    for (const auto& S : Items)
        Held.push_back(S.get());
    List.UnlockList();
    EXPECT_EQ(Held, (std::vector<const TSymbol*>{List.GetFI(QStringLiteral("AUDUSD")),
                                                 List.GetFI(QStringLiteral("GBPUSD")), Again}));
    // No comparison function is needed: a null one still gives all the symbols.
    EXPECT_EQ(List.GetSortedArray(nullptr).size(), 3u);
}

TEST_F(TSymbolsListTest, IndexOutsideTheListGivesNothingAndLogs) {
    TLogCapture Log;
    Add(QStringLiteral("EURUSD"));
    // With one symbol in the list, 1 is the first index past the end. Both calls give a null
    // pointer and a log line each.
    EXPECT_EQ(List.GetSymbolByIndex(-1), nullptr);
    EXPECT_EQ(List.GetSymbolByIndex(1), nullptr);
    EXPECT_EQ(Log.Count(QStringLiteral("out of range")), 2);
}

TEST_F(TSymbolsListTest, ListsKeepListOrder) {
    Add(QStringLiteral("XAUUSD"), 2, ctCFD);
    Add(QStringLiteral("EURUSD"));
    Add(QStringLiteral("AUDUSD"));
    Quote(QStringLiteral("AUDUSD"), 0.7, 0.71);
    // XAUUSD is left out because its calculation type is ctCFD, and the others keep the order in
    // which they were added.
    EXPECT_EQ(List.GetForexSymbolsNamesList(),
              QStringList({QStringLiteral("EURUSD"), QStringLiteral("AUDUSD")}));
    // The names select symbols but do not set the order: AUDUSD is asked for first and still comes
    // second. A symbol without a quote is not skipped and gives its starting quote.
    const auto Quotes = List.GetLastQuotesArray({QStringLiteral("AUDUSD"), QStringLiteral("XAUUSD")});
    ASSERT_EQ(Quotes.size(), 2);
    EXPECT_EQ(Quotes[0].SymbolName, QStringLiteral("USDUSD")); // XAUUSD first, still without a quote
    EXPECT_EQ(Quotes[1].FBid, 0.7);
    EXPECT_EQ(List.GetLastQuotes().size(), 3);
    // The sorted result is an array of its own, ordered by the function passed in.
    const auto Sorted =
        List.GetSortedArray([](const TSymbol* A, const TSymbol* B) { return A->Name < B->Name; });
    ASSERT_EQ(Sorted.size(), 3u);
    EXPECT_EQ(Sorted[0]->Name, QStringLiteral("AUDUSD"));
    EXPECT_EQ(Sorted[2]->Name, QStringLiteral("XAUUSD"));
}

TEST_F(TSymbolsListTest, HedgeNameLookupSaysWhenNothingIsFound) {
    TLogCapture Log;
    Add(QStringLiteral("EURUSD"))->HedgeName = QStringLiteral("EURUSD.h");
    EXPECT_EQ(List.GetSymbolNameByHedgeName(QStringLiteral("EURUSD.h")), QStringLiteral("EURUSD"));
    EXPECT_TRUE(Log.Lines.isEmpty());
    // Hedge names are compared with their letter case. A miss gives an empty name and one log line
    // that contains the text searched for.
    EXPECT_EQ(List.GetSymbolNameByHedgeName(QStringLiteral("eurusd.h")), QString());
    EXPECT_EQ(Log.Lines, QStringList({QStringLiteral("Info|0|eurusd.h is not found")}));
}

// For a currency the list is searched for "USD" followed by it, which has location 0, and then for
// it followed by "USD", which has location 1. Letter case is ignored, so "jpy" gives USDJPY and 0,
// and "eur" gives EURUSD and 1.
TEST_F(TSymbolsListTest, CurrencyConversionSymbolChoice) {
    Add(QStringLiteral("USDJPY"), 3);
    Add(QStringLiteral("EURUSD"));
    Add(QStringLiteral("USDCHF"));
    Add(QStringLiteral("CHFUSD")); // both sides present: "USD" first wins
    struct TCase {
        QString Currency;
        QString Symbol;
        int Location;
        bool Exists;
    };
    // USD itself gives USDUSD although no such symbol is in the list. A currency without a symbol
    // also reports location 0, the same as a symbol that starts with USD, so the name or the
    // existence check has to be asked first.
    const TCase Cases[] = {
        {QStringLiteral("usd"), QStringLiteral("USDUSD"), 1, true},
        {QStringLiteral("USD"), QStringLiteral("USDUSD"), 1, true},
        {QStringLiteral("jpy"), QStringLiteral("USDJPY"), 0, true},
        {QStringLiteral("eur"), QStringLiteral("EURUSD"), 1, true},
        {QStringLiteral("CHF"), QStringLiteral("USDCHF"), 0, true},
        {QStringLiteral("GBP"), QString(), 0, false},
        {QString(), QString(), 0, false},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(List.GetSymbolByCurrency(C.Currency), C.Symbol) << C.Currency.toStdString();
        EXPECT_EQ(List.GetSymbolLocation(C.Currency), C.Location) << C.Currency.toStdString();
        EXPECT_EQ(List.IsCurrencySymbolExists(C.Currency, QString()), C.Exists) << C.Currency.toStdString();
    }
    // The symbol being created counts as existing, in either order and any letter case.
    EXPECT_TRUE(List.IsCurrencySymbolExists(QStringLiteral("GBP"), QStringLiteral("gbpusd")));
    EXPECT_TRUE(List.IsCurrencySymbolExists(QStringLiteral("gbp"), QStringLiteral("USDGBP")));
    // A pair that contains GBP is not enough; the other side has to be USD.
    EXPECT_FALSE(List.IsCurrencySymbolExists(QStringLiteral("GBP"), QStringLiteral("EURGBP")));
}

// IsExistsQuotesSymbol is static and reads the global list, not the fixture's. A fresh symbol has
// bid and ask equal at 1.0, which counts as no quote. EURUSD passes once it holds 1.1 and 1.2, and
// USD needs no symbol at all.
TEST_F(TSymbolsListTest, QuoteOfTheDepositCurrencyIsKnownOnceBidDiffersFromAsk) {
    auto Global = std::make_shared<TSymbolsList>();
    Global->AddSymbol(QStringLiteral("EURUSD"));
    Global->AddSymbol(QStringLiteral("USDJPY"));
    nlSymbolsList::SetSymbolsList(Global);
    EXPECT_TRUE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("usd")));
    EXPECT_FALSE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("EUR")));
    EXPECT_FALSE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("GBP")));
    Global->UpdateLastQuote(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 45000.0, 5, false));
    Global->UpdateLastQuote(TKELMQuote(QStringLiteral("USDJPY"), 150.1, 150.2, 45000.0, 3, false));
    EXPECT_TRUE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("eur")));
    EXPECT_TRUE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("JPY")));
    // Takes the list away again for later tests; without a list the answer for EUR is false even
    // though its quote was known before.
    nlSymbolsList::SetSymbolsList(nullptr);
    EXPECT_FALSE(TSymbolsList::IsExistsQuotesSymbol(QStringLiteral("EUR")));
}

TEST_F(TSymbolsListTest, PricesByOrderSide) {
    Add(QStringLiteral("EURUSD"));
    Add(QStringLiteral("USDJPY"), 3);
    Add(QStringLiteral("GBPUSD"));
    Quote(QStringLiteral("EURUSD"), 1.1, 1.2);
    Quote(QStringLiteral("USDJPY"), 150.1, 150.2);
    Quote(QStringLiteral("GBPUSD"), 1.3, 1.4);
    nlSymbolsList::TSymbolLastQuoteCacheDictionary Cache;
    // Filling has to clear the cache first: with this entry left in, the size would be 4 instead
    // of 3.
    Cache.insert(QStringLiteral("stale"), {9, 9});
    List.FillSymbolLastQuoteCacheDictionary(Cache);
    EXPECT_EQ(Cache.size(), 3);

    struct TCase {
        std::uint8_t Side;
        QString Margin;
        double Quote, Deposit, MarginPrice;
    };
    // For side 104 the quote and deposit symbols give their ask, 1.2 and 150.2, and the margin
    // symbol its bid, 1.3. Side 105 turns all three round. An unknown margin symbol gives a price
    // of 1.0.
    const TCase Cases[] = {
        {104, QStringLiteral("GBPUSD"), 1.2, 150.2, 1.3},
        {105, QStringLiteral("GBPUSD"), 1.1, 150.1, 1.4},
        {105, QStringLiteral("NOSUCH"), 1.1, 150.1, 1.0},
        {100, QStringLiteral("GBPUSD"), -7, -7, -7}, // not a side: outputs untouched
    };
    // The prices can come from the list itself, with a null pointer, or from the cache filled
    // above; both ways must give the same results.
    for (const auto* Dictionary :
         {static_cast<const nlSymbolsList::TSymbolLastQuoteCacheDictionary*>(nullptr),
          static_cast<const nlSymbolsList::TSymbolLastQuoteCacheDictionary*>(&Cache)}) {
        for (const TCase& C : Cases) {
            // -7 cannot come from the quotes above, so it shows whether an output was written or
            // left alone.
            double Q = -7, D = -7, M = -7;
            List.GetPricesByOrderType(QStringLiteral("EURUSD"), QStringLiteral("USDJPY"), C.Margin, C.Side, Q,
                                      D, M, Dictionary);
            EXPECT_EQ(Q, C.Quote) << int(C.Side);
            EXPECT_EQ(D, C.Deposit) << int(C.Side);
            EXPECT_EQ(M, C.MarginPrice) << int(C.Side) << C.Margin.toStdString();
        }
    }
}

TEST_F(TSymbolsListTest, SettingsCopiesLeaveIdentityAndQuoteAlone) {
    TSymbol* S = Add(QStringLiteral("EURUSD"));
    S->SymbolID = 7;
    S->SymbolGroupID = 3;
    Quote(QStringLiteral("EURUSD"), 1.1, 1.2);

    // The symbol is found by SymbolName. The ID 99 is not taken over, but the group is:
    // SymbolGroupID goes from 3 to 5. QuoteSymbolLocation is not copied either and stays 0.
    Unit_QueryTypes::TSymbolParams P;
    P.SymbolID = 99;
    P.SymbolName = QStringLiteral("EURUSD");
    P.Digits = 4;
    P.ContractSize = 100000;
    P.MarginSymbolName = QStringLiteral("EURUSD");
    P.SymbolGroupID = 5;
    P.QuoteSymbolLocation = 1;
    P.TradeForbidden = 2; // only 1 forbids
    P.MinimumLot = ps0_01;
    List.SetSymbolParameters(P);
    EXPECT_EQ(S->SymbolID, 7);
    EXPECT_EQ(S->Digits, 4);
    EXPECT_EQ(S->ContractSize, 100000);
    EXPECT_EQ(S->MarginSymbol, QStringLiteral("EURUSD"));
    EXPECT_EQ(S->SymbolGroupID, 5);
    EXPECT_EQ(S->QuoteSymbolLocation, 0);
    EXPECT_FALSE(S->TradeForbidden);
    EXPECT_EQ(S->MinimumLot, ps0_01);
    P.TradeForbidden = 1;
    List.SetSymbolParameters(P);
    EXPECT_TRUE(S->TradeForbidden);
    // An unknown name must change no other symbol, so EURUSD keeps its 4 digits.
    P.SymbolName = QStringLiteral("NOSUCH");
    P.Digits = 1;
    List.SetSymbolParameters(P);
    EXPECT_EQ(S->Digits, 4);

    // SetFI copies the settings of a whole symbol but leaves out its ID and, unlike
    // SetSymbolParameters, its group. Value is new, closed and without a quote, so the checks
    // below also show that market state and last quote are not overwritten.
    TSymbol Value(QStringLiteral("EURUSD"));
    Value.SymbolID = 1;
    Value.SymbolGroupID = 1;
    Value.Digits = 2;
    Value.HedgeName = QStringLiteral("H");
    List.SetFI(QStringLiteral("EURUSD"), Value);
    EXPECT_EQ(S->SymbolID, 7);
    EXPECT_EQ(S->SymbolGroupID, 5);
    EXPECT_EQ(S->Digits, 2);
    EXPECT_EQ(S->HedgeName, QStringLiteral("H"));
    EXPECT_EQ(S->MarketState.load(), msOpened);
    EXPECT_EQ(S->LastQuote().FBid, 1.1);

    // A renamed symbol stays reachable under its new name.
    Value.Name = QStringLiteral("EURUSD.x");
    // The object stays the same and only its name changes, so the lookup by name has to be updated
    // with it. S remains valid, and the old name finds nothing.
    List.SetFI(QStringLiteral("EURUSD"), Value);
    EXPECT_EQ(List.GetFI(QStringLiteral("EURUSD.x")), S);
    EXPECT_EQ(List.GetFI(QStringLiteral("EURUSD")), nullptr);
}

// A group counts as used only if a symbol names it and the global group list contains it. Group 4
// is named by GBPUSD but is not in the list, and group 3 stops counting once that list is removed.
TEST_F(TSymbolsListTest, GroupInUseOnlyForGroupsThatExist) {
    auto Groups = std::make_shared<TSymbolGroups>();
    auto Group = std::make_shared<TSymbolGroup>();
    Group->ID = 3;
    Groups->Add(Group);
    nlSymbolGroups::SetSymbolGroups(Groups);
    Add(QStringLiteral("EURUSD"))->SymbolGroupID = 3;
    Add(QStringLiteral("GBPUSD"))->SymbolGroupID = 4; // group 4 is not in the list
    EXPECT_TRUE(List.SymbolGroupIsUse(3));
    EXPECT_FALSE(List.SymbolGroupIsUse(4));
    EXPECT_EQ(List.GetFI(QStringLiteral("EURUSD"))->SymbolGroup(), Group);
    nlSymbolGroups::SetSymbolGroups(nullptr);
    EXPECT_FALSE(List.SymbolGroupIsUse(3));
}

TEST(SymbolsListGlobal, ContractSizeLookupFollowsTheGlobalList) {
    auto Global = std::make_shared<TSymbolsList>();
    Global->AddSymbol(QStringLiteral("EURUSD"))->ContractSize = 100000;
    // CalcProfit is given no list, so it can read the contract size only from the global one. The
    // profit is 0.0010 times 100000 times volume 1, which is 100. The difference of the two prices
    // is not exact in binary, hence the tolerance.
    nlSymbolsList::SetSymbolsList(Global);
    // A buy of volume 1 from 1.1000 to 1.1010 with the contract size left to the list.
    EXPECT_NEAR(CalcProfit(QStringLiteral("EURUSD"), 1, 1, 0, 0, 1.1010, 1.1000, 1, cTradeOperationBuy, 1, 1),
                100, 1e-6);
    // Without a contract size to find, for an unknown symbol or with no global list, the profit is
    // 0.
    EXPECT_EQ(CalcProfit(QStringLiteral("NOSUCH"), 1, 1, 0, 0, 1.1010, 1.1000, 1, cTradeOperationBuy, 1, 1),
              0);
    nlSymbolsList::SetSymbolsList(nullptr);
    EXPECT_EQ(CalcProfit(QStringLiteral("EURUSD"), 1, 1, 0, 0, 1.1010, 1.1000, 1, cTradeOperationBuy, 1, 1),
              0);
}

TEST(SymbolsListGlobal, ReplacedListStaysAliveForItsHolder) {
    auto First = std::make_shared<TSymbolsList>();
    First->AddSymbol(QStringLiteral("EURUSD"));
    nlSymbolsList::SetSymbolsList(First);
    // Taking the shared pointer is what keeps the list alive, so code that works on it for longer
    // has to hold a copy like this one.
    const auto Held = nlSymbolsList::SymbolsList();
    std::weak_ptr<TSymbolsList> Watch = First;
    // After this and the replacement below, Held is the only owner left; the weak pointer watches
    // without owning.
    First.reset();
    nlSymbolsList::SetSymbolsList(std::make_shared<TSymbolsList>());
    // Fatal, because the next line uses the old list.
    ASSERT_FALSE(Watch.expired());
    Held->UpdateLastQuote(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 5, false)); // still usable
    // The quote went to the old list, and the new global list is a separate, empty one.
    EXPECT_EQ(nlSymbolsList::SymbolsList()->Count(), 0);
    nlSymbolsList::SetSymbolsList(nullptr);
}

} // namespace
