/*
 * Checks the account model in memory: number texts, keyed lists, orders, accounts, filters,
 * groups, deals, the TData container and the symbol list. A test typically builds objects with the
 * two Make helpers, hands them to an account or list that then owns them, changes a field and
 * reads the derived value back. Symbols that join no list are held by the test itself and must
 * live as long as they are used. Texts with decimals depend on the process-wide default locale,
 * which TLocaleScope pins for one scope. The container tests follow ID lookups and links between
 * objects through removal, ID changes, rebuilding and relinking.
 */
#include "model/Structure.h"

#include "ClientLayer/Captions.h"
#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <climits>
#include <cmath>
#include <vector>

using namespace Structure;

namespace {

// Sets the default locale for one test and puts the previous one back.
class TLocaleScope {
public:
    // The old default is copied in the initializer, before the body replaces it; read any later,
    // it would already be the new one.
    explicit TLocaleScope(QLocale::Language Language, QLocale::Territory Territory = QLocale::AnyTerritory)
        : FOld(QLocale()) {
        QLocale::setDefault(QLocale(Language, Territory));
    }
    // Nested scopes end in reverse order, so an inner German scope first puts the C locale back
    // and the outer one then restores the original. This also holds when an ASSERT leaves the test
    // early.
    ~TLocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// Returns a bare pointer: the caller either adds the symbol to a list, which then frees it, or
// holds it in a unique_ptr.
TSymbol* MakeSymbol(const QString& Name, int Digits, double Bid, double Ask) {
    auto* S = new TSymbol;
    S->SetSymbolName(Name);
    S->SetDigits(Digits);
    S->SetBid(Bid);
    S->SetAsk(Ask);
    return S;
}

// Side is 105 for a buy and 104 for a sell. Symbol may be null where only IDs or margins matter.
// Client is left unset, so a test that needs the account's group or deposit symbol has to set it.
TPosition* MakePosition(int ID, TSymbol* Symbol, uint8_t Side, double Margin = 0) {
    auto* P = new TPosition(ID);
    P->Symbol = Symbol;
    P->PositionType = Side;
    P->Margin = Margin;
    return P;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Number texts and roundings

TEST(ModelNumbers, FixedTextKeepsTenSignificantDigitsAndTheLocaleSeparator) {
    TLocaleScope C(QLocale::C);
    struct TCase {
        double Value;
        int Digits;
        const char* Text;
    };
    // Ten significant digits turn 1234567.891234 into 1234567.891, and the fourth decimal is
    // filled with a zero. Halves go away from zero, so 0.125 gives 0.13 and 0.5 without decimals
    // gives 1. A negative value that rounds to zero loses its sign: -0.001 reads 0.00.
    const TCase Cases[] = {
        {12.5, 2, "12.50"},
        {3, 2, "3.00"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {-0.001, 2, "0.00"},
        {1.2345, 4, "1.2345"},
        {1234567.891234, 4, "1234567.8910"},
        {0.5, 0, "1"},
        {1536000.0 / 1024, 0, "1500"},
        {99.995, 2, "100.00"},
        {0, 5, "0.00000"},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(FormatFixed(Case.Value, Case.Digits).toStdString(), Case.Text) << Case.Value;
    }
    // Opened while the C scope is still active; the innermost scope decides the separator.
    TLocaleScope De(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatFixed(12.5, 2), QStringLiteral("12,50"));
}

TEST(ModelNumbers, CentsRoundHalfEvenForBalancesAndHalfAwayForProfitSums) {
    struct TCase {
        double Value;
        double Even;
        double Away;
    };
    // Only an exact half separates the two rules: 0.125 is 12.5 cents, which goes to the even 12
    // or away from zero to 13. For 0.135 both rules give 14, because the even neighbour is also
    // the one farther from zero.
    const TCase Cases[] = {
        {0.125, 0.12, 0.13}, {-0.125, -0.12, -0.13}, {0.135, 0.14, 0.14}, {2.5, 2.5, 2.5}, {0.0, 0.0, 0.0},
    };
    for (const TCase& Case : Cases) {
        EXPECT_NEAR(double(RoundCentsEven(Case.Value)), Case.Even, 1e-12) << Case.Value;
        EXPECT_NEAR(double(RoundCentsAway(Case.Value)), Case.Away, 1e-12) << Case.Value;
    }
    // Through the account: the balance rounds halves to even, the profit sum halves away.
    TTrader T(1);
    // The profit of a position is 0 as long as its account has no group, so the group is needed
    // for the swap to show at all.
    auto* G = new TGroup(1);
    G->DepositLocation = 1;
    TGroups Groups;
    Groups.Add(G);
    T.Group = G;
    std::unique_ptr<TSymbol> S(MakeSymbol("EURUSD", 4, 1.1, 1.1));
    auto* P = MakePosition(1, S.get(), 105);
    // The position reaches the group through its account, so the link has to be set before the
    // profit is asked for.
    P->Client = &T;
    P->OpenContractSize = 100000;
    P->Swap = 0.125; // volume 0: the profit is the swap
    T.Positions->IsPositionAdded(P);
    T.CurrentSums.SumInput = 0.125;
    EXPECT_NEAR(T.InputEquity(), 0.12, 1e-12);
    EXPECT_NEAR(T.Positions->Profit(), 0.13, 1e-12);
    // The list holds the same object, so the sum follows a field changed after the position was
    // added.
    P->Swap = -0.125;
    T.CurrentSums.SumInput = -0.125;
    EXPECT_NEAR(T.InputEquity(), -0.12, 1e-12);
    EXPECT_NEAR(T.Positions->Profit(), -0.13, 1e-12);
}

// The cents of the exact value, whatever the width the sums are computed in: the same table in
// plain double and in long double.
TEST(ModelNumbers, CentsAreTheSameComputedInDoubleAndInLongDouble) {
    struct TCase {
        double Value;
        double Even;
        double Away;
    };
    // The value 0.165 is stored slightly above 16.5 cents, but multiplied by 100 in double it
    // becomes exactly 16.5. Rounding that product to even would give 0.16, so the lost remainder
    // has to be taken into account to reach 0.17. In the same way 2.675 is stored below 267.5
    // cents and must give 2.67 under both rules.
    const TCase Cases[] = {
        {12.5, 12.5, 12.5},     {1234567.5, 1234567.5, 1234567.5},
        {0.125, 0.12, 0.13},                         // exact halves
        {-0.125, -0.12, -0.13}, {0.165, 0.17, 0.17}, // just above a half; the product in double lands on it
        {-0.165, -0.17, -0.17}, {0.015, 0.01, 0.01}, // just below
        {0.045, 0.04, 0.04},    {-0.045, -0.04, -0.04},
        {2.675, 2.67, 2.67},    {1.005, 1.0, 1.0},
        {0.0, 0.0, 0.0},
    };
    for (const TCase& Case : Cases) {
        // Compared exactly and not with EXPECT_NEAR: the result has to be the very double that the
        // literal in the table stands for.
        EXPECT_EQ(RoundCentsEvenIn<double>(Case.Value), Case.Even) << "double " << Case.Value;
        EXPECT_EQ(RoundCentsAwayIn<double>(Case.Value), Case.Away) << "double " << Case.Value;
        // The long double result is narrowed before the comparison, because it may carry digits
        // that the double in the table cannot hold.
        EXPECT_EQ(double(RoundCentsEvenIn<long double>(Case.Value)), Case.Even)
            << "long double " << Case.Value;
        EXPECT_EQ(double(RoundCentsAwayIn<long double>(Case.Value)), Case.Away)
            << "long double " << Case.Value;
        // The functions without a chosen width have to agree with both variants.
        EXPECT_EQ(double(RoundCentsEven(Case.Value)), Case.Even) << Case.Value;
        EXPECT_EQ(double(RoundCentsAway(Case.Value)), Case.Away) << Case.Value;
    }
}

// The cheap nearest integer agrees with the library's in either width: halves of both signs go to
// even, values just off a half and beyond the fast range keep their place.
TEST(ModelNumbers, NearestIntegerMatchesTheLibraryForBothSignsAndWidths) {
    // Halves go to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2.
    // 4503599627370495.5 is half below 2 to the power of 52, where doubles are still 0.5 apart, so
    // it is the last half a double can hold. 9007199254740993 is 2 to the power of 53 plus 1,
    // which a double cannot hold.
    const std::vector<long double> Groups[] = {
        {0.5L, 1.5L, 2.5L, -0.5L, -1.5L, -2.5L},                              // halves
        {-0.3L, 0.3L, -0.0L, 12.49999L, -12.50001L},                          // near zero, near a half
        {1234567.5L, -1234567.5L, 4503599627370495.5L, -4503599627370497.0L}, // large
        {9007199254740993.0L, 1e300L, -1e300L},                               // beyond the fast range
    };
    for (const auto& Values : Groups) {
        for (const long double V : Values) {
            // The value is narrowed first and compared with the library's result for the narrowed
            // value. 9007199254740993 becomes 9007199254740992 here, so the double and the long
            // double checks have different right answers.
            const auto D = double(V);
            EXPECT_EQ(RintIn(D), std::nearbyint(D)) << "double " << D;
            EXPECT_EQ(RintIn(V), std::nearbyint(V)) << "long double " << double(V);
        }
    }
}

TEST(ModelNumbers, JournalFileNameShowsKilobytes) {
    TLocaleScope C(QLocale::C);
    TJournalFileInfo Info;
    Info.FileName = QStringLiteral("journal_2020.log");
    Info.FileSize = 1536000;
    // 1536000 / 1024 = 1500; the extension is dropped from the name and the size is written
    // without a group separator.
    EXPECT_EQ(Info.FormattedFileName(), QStringLiteral("journal_2020 - 1500 Kb"));
}

// ---------------------------------------------------------------------------------------------
// Owning keyed list

TEST(KELMObjectList, KeysIgnoreCaseAndOutOfRangeIndexesAnswerNone) {
    // The tools are keyed by symbol name, and the list owns the tool added to it.
    THedgeTools Tools;
    auto* Tool = new THedgeTool;
    Tool->SymbolName = QStringLiteral("EURUSD");
    Tools.Add(Tool);
    EXPECT_EQ(Tools.GetHedgeToolByName(QStringLiteral("eurusd")), Tool);
    // An index of -1 and one equal to the count are the two nearest misses; both answer null, so a
    // caller has to check the pointer.
    EXPECT_EQ(Tools.Pattern(-1), nullptr);
    EXPECT_EQ(Tools.Pattern(Tools.Count()), nullptr);
    Tools.DeleteFromObjectList(5); // outside: nothing
    // A key that is not in the list removes nothing, as the unchanged count shows.
    Tools.DeleteFromObjectListByID(QStringLiteral("GBPUSD"));
    EXPECT_EQ(Tools.Count(), 1);
    Tools.DeleteFromObjectListByID(QStringLiteral("EurUsd"));
    EXPECT_EQ(Tools.Count(), 0);
    EXPECT_EQ(Tools.GetHedgeToolByName(QStringLiteral("EURUSD")), nullptr);
}

// Add returns the object the list holds, which for a known ID is the earlier one with the new
// contents copied into it. A caller has to go on with the returned pointer and not with the one it
// passed. The profit is 12 afterwards, not 10 + 12.
TEST(KELMObjectList, AddingAnExistingIDUpdatesTheStoredObjectSoNothingCountsTwice) {
    TDeals Deals;
    auto* First = new TDeal(7);
    First->Profit = 10;
    TDeal* Stored = Deals.Add(First);
    auto* Again = new TDeal(7);
    Again->Profit = 12;
    EXPECT_EQ(Deals.Add(Again), Stored);
    ASSERT_EQ(Deals.Count(), 1);
    EXPECT_EQ(Deals.GetById(7), Stored);
    EXPECT_DOUBLE_EQ(Stored->Profit, 12);
}

// IsPositionAdded differs from Add: for a known ID it returns false and leaves the stored position
// alone.
TEST(KELMObjectList, PositionsRefuseADuplicateID) {
    TPositions Positions;
    auto* P = new TPosition(5);
    EXPECT_TRUE(Positions.IsPositionAdded(P));
    // Lives on the stack, which works only because a refused position is not taken over by the
    // list.
    TPosition Other(5);
    EXPECT_FALSE(Positions.IsPositionAdded(&Other));
    EXPECT_EQ(Positions.Count(), 1);
    EXPECT_EQ(Positions.ByID(5), P);
    EXPECT_EQ(Positions.IndexByID(5), 0);
    // A miss is -1 for an index and null for a pointer.
    EXPECT_EQ(Positions.IndexByID(6), -1);
    EXPECT_EQ(Positions.Pattern(-1), nullptr);
    EXPECT_EQ(Positions.Pattern(1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Orders and positions

TEST(Positions, PointsToTheNearerExit) {
    struct TCase {
        uint8_t Side;
        double TP, SL, Bid, Ask;
        int Points;
    };
    // With two digits a point is 0.01. A buy measures from the bid: the first take profit is 1.75
    // - 1.5 = 25 points away, and a stop loss at 1.4 is 10 away and wins. A sell measures from the
    // ask: 1.5 - 1.3 = 20 to the take profit, but only 10 to a stop loss at 1.6. A level of 0
    // means it is not set; without any level the answer is INT_MAX, above any real distance.
    const TCase Cases[] = {
        {105, 1.75, 0, 1.5, 1.52, 25},      // TP only
        {105, 1.75, 1.25, 1.5, 1.52, 25},   // a tie takes the stop loss
        {105, 1.75, 1.4, 1.5, 1.52, 10},    // SL distance not above TP distance: SL
        {105, 1.55, 1.2, 1.5, 1.52, 5},     // SL farther: TP
        {104, 1.3, 0, 1.48, 1.5, 20},       // a sell measures from the Ask
        {104, 1.3, 1.6, 1.48, 1.5, 10},     // sell: SL nearer
        {105, 0, 0, 1.5, 1.52, INT_MAX},    // no levels
        {100, 1.75, 0, 1.5, 1.52, INT_MAX}, // not a position side
    };
    for (const TCase& C : Cases) {
        std::unique_ptr<TSymbol> S(MakeSymbol("X", 2, C.Bid, C.Ask));
        TPosition P(1);
        P.Symbol = S.get();
        P.PositionType = C.Side;
        P.TP = C.TP;
        P.SL = C.SL;
        EXPECT_EQ(P.PointsBeforeOpen(), C.Points) << int(C.Side) << " " << C.TP << " " << C.SL;
    }
}

// Walks through what a profit needs, one step at a time: first no group, then a group but no price
// to convert with, and at last both.
TEST(Positions, ProfitIsZeroWithoutConversionPricesOrGroup) {
    TTrader T(1);
    std::unique_ptr<TSymbol> S(MakeSymbol("EURJPY", 3, 130.0, 130.02));
    // The profit arises in the quote currency and is converted through this symbol, which starts
    // without prices.
    std::unique_ptr<TSymbol> Quote(MakeSymbol("USDJPY", 3, 0, 0));
    S->QuoteSymbol = Quote.get();
    S->QuoteSymbolLocation = 0;
    auto* P = MakePosition(1, S.get(), 104);
    P->Client = &T;
    P->Volume = 1;
    P->OpenPrice = 131;
    P->OpenContractSize = 100000;
    P->Commission = 5;
    T.Positions->IsPositionAdded(P);
    // The zero is exact: the commission of 5 is not taken off while the profit cannot be computed.
    EXPECT_EQ(P->Profit(), 0) << "no group";

    TGroups Groups;
    auto* G = Groups.Add(new TGroup(3));
    G->DepositLocation = 0;
    T.Group = G;
    EXPECT_EQ(P->Profit(), 0) << "quote symbol Ask 0: no commission deducted either";

    Quote->SetAsk(100.0);
    Quote->SetBid(100.0);
    // Sell at Ask 130.02: 100000 * (131 - 130.02) * (1 / 100) - 5, ConversionRate(0, 0, 1, 100).
    EXPECT_NEAR(P->Profit(), 100000 * (131 - 130.02) * (1.0 / 100) - 5, 1e-6);
}

TEST(Positions, TextsOfSideKindAndAdditionalParameters) {
    TLocaleScope C(QLocale::C);
    std::unique_ptr<TSymbol> S(MakeSymbol("EURUSD", 5, 1.1, 1.2));
    TPosition P(1);
    P.Symbol = S.get();
    // The text knows a second code for a sell besides 104.
    P.PositionType = 7;
    EXPECT_EQ(P.FormattedPositionType(), QStringLiteral("Sell"));
    P.PositionType = 105;
    EXPECT_EQ(P.FormattedPositionType(), QStringLiteral("Buy"));

    P.Margin = 12.5;
    P.Commission = 3;
    // The set is a bit mask that chooses the parts of the text. Chosen parts are joined with a
    // slash in a fixed order.
    P.AdditionalParametersSet = ApBit(apMargin) | ApBit(apCommission);
    EXPECT_EQ(P.AdditionalParameters(), cWCTTradePositionsFormMarginByPosition + ": 12.50 / " +
                                            cWCTTradePositionsFormCommission + ": 3.00");
    P.AdditionalParametersSet = ApBit(apTakeProfit) | ApBit(apStopLoss) | ApBit(apSwap);
    P.TP = 1.25;
    // The stop loss is chosen in the mask but has no value, so its part is left out together with
    // its separator.
    P.SL = 0;
    P.Swap = -1;
    EXPECT_EQ(P.AdditionalParameters(),
              cWCTTradePositionsFormTP + ": 1.25000 / " + cWCTTradePositionsFormSwap + ": -1.00 ");
    P.SL = 1.05;
    // A trailing stop of -1 means none, while 0 already counts as set: the TS part then appears
    // with the stop loss price.
    P.TrailingStop = -1;
    EXPECT_EQ(P.AdditionalParameters(), cWCTTradePositionsFormTP + ": 1.25000 / " + cWCTTradePositionsFormSL +
                                            ": 1.05000 / " + cWCTTradePositionsFormSwap + ": -1.00 ");
    P.TrailingStop = 0;
    EXPECT_TRUE(P.AdditionalParameters().contains(QStringLiteral("TS: 1.05000")));
}

TEST(PendingOrders, StopLimitKindsShowTheStopPriceAndHaveNoDistance) {
    TLocaleScope C(QLocale::C);
    std::unique_ptr<TSymbol> S(MakeSymbol("EURUSD", 4, 1.2, 1.2002));
    struct TCase {
        uint8_t Kind;
        const char* Open;
        int Points;
        double Current;
        const char* Type;
    };
    // Order kinds have their own codes: 104 and 105 are stop limit orders here, not the sell and
    // buy of a position. Buys measure from the ask, (1.2002 - 1.15) * 10000 = 502 points, and
    // sells from the bid, 500 points. The stop limit kinds show the StopPrice of 1.3 instead of
    // the OpenPrice. An unknown kind such as 99 answers with empty texts and zeros.
    const TCase Cases[] = {
        {100, "1.1500", 502, 1.2002, "Buy limit"},
        {101, "1.1500", 500, 1.2, "Sell limit"},
        {102, "1.1500", 502, 1.2002, "Buy stop"},
        {103, "1.1500", 500, 1.2, "Sell stop"},
        {104, "1.3000", 0, 1.2002, "Buy stop limit"},
        {105, "1.3000", 0, 1.2, "Sell stop limit"},
        {99, "", 0, 0, ""},
    };
    for (const TCase& Case : Cases) {
        TPendingOrder O(1);
        O.Symbol = S.get();
        O.SetOrderKind(Case.Kind);
        // The kind is set in both places because the test reads both texts, the one of the
        // position type and the one of the order kind.
        O.PositionType = Case.Kind;
        O.OpenPrice = 1.15;
        O.StopPrice = 1.3;
        EXPECT_EQ(O.FormattedOpenPrice().toStdString(), Case.Open) << int(Case.Kind);
        EXPECT_EQ(O.PointsBeforeOpen(), Case.Points) << int(Case.Kind);
        EXPECT_DOUBLE_EQ(O.CurrentPrice(), Case.Current) << int(Case.Kind);
        EXPECT_EQ(O.FormattedPositionType().toStdString(), Case.Type);
        EXPECT_EQ(O.FormattedOrderKind(false).toStdString(), Case.Type);
        // A pending order is not open yet, so it has neither profit nor pips, whatever the prices
        // are.
        EXPECT_EQ(O.Profit(), 0);
        EXPECT_EQ(O.Pips(), 0);
    }
}

TEST(PositionLists, CoveragePositionsNameTheCoveredPosition) {
    TTrader T(1);
    auto* P = MakePosition(10, nullptr, 105);
    // The position looks for its coverage among the hedge positions of its account, so it needs
    // the link to the account.
    P->Client = &T;
    T.Positions->IsPositionAdded(P);
    EXPECT_EQ(P->GetHedgeStrategyID(), QStringLiteral("No coverage"));
    auto* Cover = new TCoveragePosition(99);
    // IDInKELM ties the coverage to position 10; its own ID of 99 plays no part in that.
    Cover->IDInKELM = 10;
    Cover->IDInMT = QStringLiteral("12345");
    EXPECT_TRUE(T.EditHedgePositions().IsCoveragePositionAdded(Cover));
    EXPECT_EQ(P->GetHedgeStrategyID(), QStringLiteral("Market coverage"));
    EXPECT_EQ(P->GetFieldValue(QStringLiteral("HedgeStrategyID")).toString(),
              QStringLiteral("Market coverage"));
    // The ID is a text in IDInMT and is converted to a number on each call, so a change of the
    // text shows at once.
    EXPECT_EQ(Cover->HedgedID(), 12345);
    EXPECT_EQ(Cover->KelmID(), 10);
    EXPECT_EQ(T.GetHedgePositionIndexByIDInMT(QStringLiteral("12345")), 0);
    Cover->IDInMT = QStringLiteral("abc");
    EXPECT_THROW(Cover->HedgedID(), std::invalid_argument);
    // Asked by name, the same failed conversion gives an invalid value instead of an exception, so
    // a caller such as a grid sort need not catch anything.
    EXPECT_FALSE(Cover->GetFieldValue(QStringLiteral("HedgedID")).isValid());
    // An ordinary position has no hedged ID at all, and asking for one throws.
    EXPECT_THROW(P->HedgedID(), EAbstractError);
}

// ---------------------------------------------------------------------------------------------
// Accounts

TEST(Accounts, NewAccountDefaults) {
    TTrader T(42);
    EXPECT_EQ(T.ID(), 42);
    // -1 stands for no group assigned, the same value that a failed group lookup returns.
    EXPECT_EQ(T.GroupID, -1);
    EXPECT_EQ(T.InputEquity(), 0);
    EXPECT_EQ(T.PositionStep(), ps0_01);
    EXPECT_EQ(T.Positions->Count(), 0);
    // The list knows its account from the start.
    EXPECT_EQ(T.Positions->Client, &T);
    EXPECT_TRUE(T.IsLoggedInByInvestorPassword);
    EXPECT_TRUE(T.IsLoggedInFundAccount);
    EXPECT_FALSE(T.IsOptionDealDeleted);
    // Without margin the level is 0; the division by a zero margin is avoided.
    EXPECT_EQ(T.Positions->levelEquity(), 0);
    EXPECT_FALSE(T.IsDemo());
    EXPECT_FALSE(T.HasClient());
    // Going online keeps the address that was already received; going offline clears it, so an
    // address is to be set again for a new session.
    T.IP = QStringLiteral("10.0.0.1");
    T.SetOnlineStatus(true);
    EXPECT_EQ(T.IP, QStringLiteral("10.0.0.1"));
    T.SetOnlineStatus(false);
    EXPECT_TRUE(T.IP.isEmpty());
}

TEST(Accounts, FullNameVariants) {
    struct TCase {
        const char* Lang;
        const char* Surname;
        const char* Name;
        const char* Patronymic;
        const char* FIO;
    };
    // The language en puts the surname first, default puts the first name first and shortens the
    // patronymic to an initial. An empty first name between two filled parts leaves both
    // separators, hence the two spaces in the fourth row, while empty parts at either end leave
    // none.
    const TCase Cases[] = {
        {"en", "Ivanov", "Ivan", "Petrovich", "Ivanov Ivan Petrovich"},
        {"en", "Ivanov", "Ivan", "", "Ivanov Ivan"},
        {"en", "", "Ivan", "", "Ivan"},
        {"en", "Ivanov", "", "Petrovich", "Ivanov  Petrovich"},
        {"default", "Ivanov", "Ivan", "Petrovich", "Ivan P. Ivanov"},
        {"default", "Ivanov", "Ivan", "", "Ivan Ivanov"},
        {"default", "", "Ivan", "Petrovich", "Ivan P."},
    };
    // CurrLang is a global that FIO reads, so the old value is kept and put back after the loop.
    // The loop uses only EXPECT, which does not leave the function, so the last line is reached
    // even when a case fails.
    const QString Old = CurrLang;
    for (const TCase& C : Cases) {
        CurrLang = QString::fromLatin1(C.Lang);
        TTrader T(1);
        T.Surname = QString::fromLatin1(C.Surname);
        T.Name = QString::fromLatin1(C.Name);
        T.Patronymic = QString::fromLatin1(C.Patronymic);
        EXPECT_EQ(T.FIO().toStdString(), C.FIO) << C.Lang;
    }
    CurrLang = Old;
}

TEST(Accounts, PersonalEquityBelowZeroIsZeroWithTheLocaleSeparator) {
    TTrader T(1);
    T.CurrentSums.SumInput = 10;
    T.CurrentSums.SumInputBonus = 50; // the bonus counts in the balance and is taken off again
    // The balance is 10 + 50 - 55 = 5. Less the bonus of 50 that is -45, which is reported as 0.
    T.CurrentSums.SumHistory = -55;
    EXPECT_EQ(T.PersonalEquity(), 0);
    EXPECT_EQ(T.BalanceStar(), 0);
    {
        TLocaleScope C(QLocale::C);
        EXPECT_EQ(T.FormattedPersonalEquity(), QStringLiteral("0.00"));
    }
    {
        // The zero has to be formatted like any other amount; a fixed text would keep the point
        // under the German locale.
        TLocaleScope De(QLocale::German, QLocale::Germany);
        EXPECT_EQ(T.FormattedPersonalEquity(), QStringLiteral("0,00"));
    }
    // Without the loss the balance is 60, and 60 - 50 leaves 10 as personal equity.
    T.CurrentSums.SumHistory = 0;
    TLocaleScope C(QLocale::C);
    EXPECT_EQ(T.FormattedPersonalEquity(), QStringLiteral("10.00"));
    EXPECT_EQ(T.FormattedBalance(), QStringLiteral("60.00"));
}

TEST(Accounts, SearchTextsFollowTheChosenFields) {
    TTrader T(7);
    T.Surname = QStringLiteral("S");
    T.Name = QStringLiteral("N");
    T.Patronymic = QStringLiteral("P");
    T.Email = QStringLiteral("e@x");
    T.City = QStringLiteral("C");
    T.Comment = QStringLiteral("note");
    TFilterSearchFields F;
    // With no field chosen there is nothing to search, not everything.
    EXPECT_TRUE(T.GetFieldsForSearch(F).isEmpty());
    F.IsOnAccountNumber = true;
    F.IsOnComment = true;
    EXPECT_EQ(T.GetFieldsForSearch(F), (QStringList{"7", "note"}));
    // A fresh struct clears the flags of the previous step, which would otherwise add their texts
    // to the result.
    F = TFilterSearchFields{};
    F.IsOnFullName = true;
    // The full name gives the pairs, the displayed name and the single parts, so a search can
    // match the name in several spellings.
    EXPECT_EQ(T.GetFieldsForSearch(F), (QStringList{"S N", "S P", "N P", T.FIO(), "N", "S", "P"}));
    F = TFilterSearchFields{};
    F.IsOnAddress = true;
    // Only the city is filled, yet five texts come back: empty address fields are included.
    EXPECT_EQ(T.GetFieldsForSearch(F).size(), 5);
}

TEST(Accounts, ValuesByNameForTheGridSort) {
    TTrader T(5);
    T.CurrentSums.SumHistory = 12.5;
    T.CurrentSums.SumInput = 100;
    TGroups Groups;
    auto* G = Groups.Add(new TGroup(2));
    G->Name = QStringLiteral("Main");
    T.Group = G;
    T.SetOnlineStatus(true);
    EXPECT_EQ(T.GetFieldValue(QStringLiteral("ID")).toInt(), 5);
    // Field names are matched without regard to case.
    EXPECT_EQ(T.GetFieldValue(QStringLiteral("id")).toInt(), 5);
    EXPECT_DOUBLE_EQ(T.GetFieldValue(QStringLiteral("Equity")).toDouble(), 112.5);
    // The part of a record can be given as a second argument or after a dot in the same name; both
    // forms lead to the same value.
    EXPECT_DOUBLE_EQ(T.GetFieldValue(QStringLiteral("CurrentSums"), QStringLiteral("SumHistory")).toDouble(),
                     12.5);
    EXPECT_DOUBLE_EQ(T.GetFieldValue(QStringLiteral("CurrentSums.SumHistory")).toDouble(), 12.5);
    EXPECT_EQ(T.GetFieldValue(QStringLiteral("Group"), QStringLiteral("Name")).toString(),
              QStringLiteral("Main"));
    EXPECT_EQ(T.GetFieldValue(QStringLiteral("OnlineStatus")).typeId(), QMetaType::Bool);
    EXPECT_DOUBLE_EQ(
        T.GetFieldValue(QStringLiteral("Positions"), QStringLiteral("GetLevelEquity")).toDouble(), 0);
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("Group")).isValid()) << "an object needs an inner name";
    // An unknown name, outer or inner, gives an invalid value and no exception.
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("NoSuchField")).isValid());
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("Group"), QStringLiteral("NoSuchField")).isValid());
    // With no group assigned the inner name cannot be reached, and the result is invalid again. A
    // caller has to check isValid before comparing.
    T.Group = nullptr;
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("Group"), QStringLiteral("Name")).isValid());
}

// The group column sorts every grid by "Group" with the inner name "Name": on orders and deals
// "Group" is a text property, so the inner name is ignored; a plain field with an inner name
// resolves to nothing.
TEST(Accounts, InnerNameIsIgnoredForPropertiesAndRefusedForPlainFields) {
    TTrader T(5);
    TGroups Groups;
    auto* G = Groups.Add(new TGroup(2));
    G->Name = QStringLiteral("Main");
    T.Group = G;
    T.CurrentSums.SumInput = 7;
    // Belongs to no list; its account link alone is enough to find the group name.
    TPosition P(9);
    P.Client = &T;
    TDeal Deal(3);
    Deal.GroupName = QStringLiteral("Received");
    const QString Group = QStringLiteral("Group");
    const QString Name = QStringLiteral("Name");
    EXPECT_EQ(P.GetFieldValue(Group, Name).toString(), QStringLiteral("Main"));
    // The deal has no linked account and answers with the group name it received.
    EXPECT_EQ(Deal.GetFieldValue(Group, Name).toString(), QStringLiteral("Received"));
    // The ID of a position is a property as well, so the unfitting inner name does no harm.
    EXPECT_EQ(P.GetFieldValue(QStringLiteral("ID"), Name).toInt(), 9);
    EXPECT_DOUBLE_EQ(T.GetFieldValue(QStringLiteral("Equity"), Name).toDouble(), 7);
    // Fields that hold neither a record nor an object.
    EXPECT_FALSE(P.GetFieldValue(QStringLiteral("Volume"), Name).isValid());
    EXPECT_FALSE(Deal.GetFieldValue(QStringLiteral("GroupName"), Name).isValid());
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("Email"), Name).isValid());
    EXPECT_FALSE(T.GetFieldValue(QStringLiteral("FID"), Name).isValid());
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST(Filters, NewFiltersHoldTheMainFilter) {
    TFilters Filters;
    ASSERT_EQ(Filters.Count(), 1);
    EXPECT_EQ(Filters.Filter(0)->Caption(), QStringLiteral("All"));
    // The key in the list differs from the caption shown to the user; lookups by caption use the
    // latter.
    EXPECT_EQ(Filters.KeyAt(0), QStringLiteral("MainFilter"));
    EXPECT_EQ(Filters.GetFilterByCaption(QStringLiteral("All")), Filters.Filter(0));
    // The sub-filters for client trade and online clients are created by this call, so it has to
    // come before they are used.
    Filters.Filter(0)->CreateFilters();
    EXPECT_EQ(Filters.Filter(0)->ClientTrade()->Caption(), QStringLiteral("AllClientTrade"));
    EXPECT_EQ(Filters.Filter(0)->OnlineClients()->Caption(), QStringLiteral("AllOnline"));
}

TEST(Filters, SortOrdersByKeyText) {
    TFilter F(true);
    // The keys are texts, and texts compare character by character: "10" comes before "2", and "2"
    // before "9". Numeric order would be 2, 9, 10.
    for (int ID : {2, 10, 9}) {
        F.AddTrader(ID);
    }
    F.Sort();
    std::vector<int> Order;
    for (int I = 0; I < F.Count(); ++I) {
        Order.push_back(F.Traders(I)->ID());
    }
    EXPECT_EQ(Order, (std::vector<int>{10, 2, 9}));
    // The lookup by ID still finds its account after the sort has moved it.
    EXPECT_EQ(F.TraderByID(9)->ID(), 9);
}

TEST(Filters, AddingAnExistingIDKeepsTheFilter) {
    TFilter F(true);
    TTrader* T = F.AddTrader(3);
    EXPECT_EQ(F.AddTrader(3), T);
    // A second object with a known ID is not taken into the filter, so it may live on the stack
    // here.
    TTrader Other(3);
    F.AddTrader(&Other);
    EXPECT_EQ(F.Count(), 1);
    // The count itself is already one past the last index.
    EXPECT_EQ(F.GetTrader(F.Count()), nullptr);
    EXPECT_EQ(F.GetTrader(-1), nullptr);
}

TEST(Filters, SumsOverAccounts) {
    TFilter F(true);
    for (int ID = 1; ID <= 3; ++ID) {
        TTrader* T = F.AddTrader(ID);
        // Positions without a symbol have no profit, but their margin counts in full: 10 + 20 + 30
        // = 60.
        T->Positions->IsPositionAdded(MakePosition(ID, nullptr, 105, 10.0 * ID));
    }
    EXPECT_DOUBLE_EQ(F.Pladge(), 60);
    EXPECT_EQ(F.ProfitByPosition(), 0);
    EXPECT_EQ(F.ProfitByOperation(), 0);
}

// ---------------------------------------------------------------------------------------------
// Groups, brokers

TEST(Groups, DisplayTextAndLookups) {
    TGroups Groups;
    auto* Main = Groups.Add(new TGroup(1));
    Main->Name = QStringLiteral("Main");
    auto* Usd = Groups.Add(new TGroup(2));
    Usd->Name = QStringLiteral("Dollars");
    Usd->DepositCurrency = QStringLiteral("USD");
    Usd->GroupIsDemo = true;
    Usd->TradingInMoney = true;
    // The currency is part of the description only when one is set; the first group has none.
    EXPECT_EQ(Main->MainCharactersDescription(), QStringLiteral("Main (Live, Lot)"));
    EXPECT_EQ(Usd->MainCharactersDescription(), QStringLiteral("Dollars (Demo, USD, Amount)"));
    // The description is found without regard to case, while the plain name in the next line has
    // to match exactly.
    EXPECT_EQ(Groups.ByCharactersDescription(QStringLiteral("main (live, lot)")), Main);
    EXPECT_EQ(Groups.ByName(QStringLiteral("main")), nullptr);
    EXPECT_EQ(Groups.FindGroupIDByName(QStringLiteral("Dollars")), 2);
    Usd->AddClientInList(77);
    // Adding the same client twice keeps a single entry, so the one removal below is enough to
    // take the client out.
    Usd->AddClientInList(77);
    EXPECT_EQ(Groups.FindGroupID(77), 2);
    // A client that is in no group's list gives -1.
    EXPECT_EQ(Groups.FindGroupID(78), -1);
    Usd->DelClientInList(77);
    EXPECT_FALSE(Usd->TraderInFilter(77));
    EXPECT_EQ(Groups.Pattern(2), nullptr);
}

TEST(Groups, BrokerGroupList) {
    TBroker B(4);
    EXPECT_EQ(B.BrokerId, 4);
    EXPECT_TRUE(B.AddGroup(1));
    EXPECT_FALSE(B.AddGroup(1));
    // Writing to the vector directly goes past the duplicate check of AddGroup and leaves 1, 2, 1.
    // DelGroup must remove every entry with that value and not just the first.
    B.Groups.push_back(2);
    B.Groups.push_back(1);
    EXPECT_TRUE(B.DelGroup(1));
    EXPECT_EQ(B.Groups, (std::vector<int>{2}));
    TBrokers Brokers;
    auto* Stored = Brokers.Add(new TBroker(4));
    Stored->name = QStringLiteral("Manager");
    EXPECT_EQ(Brokers.ByName(QStringLiteral("Manager")), Stored);
    EXPECT_EQ(Brokers.ByID(4), Stored);
}

// ---------------------------------------------------------------------------------------------
// Deals, executed orders, deposits

TEST(Deals, PipsTextsAndFallbacks) {
    TLocaleScope C(QLocale::C);
    std::unique_ptr<TSymbol> S(MakeSymbol("EURUSD", 4, 1.2, 1.2));
    TDeal Deal(1);
    Deal.Symbol = S.get();
    // The sell gains (1.2050 - 1.2000) * 10000 = 50 pips; the same prices lose 50 for a buy. The
    // direction is read from the text in OperationType.
    Deal.OpenPrice = 1.2050;
    Deal.ClosePrice = 1.2000;
    Deal.OperationType = QStringLiteral("Sell");
    EXPECT_EQ(Deal.Pips(), 50);
    Deal.OperationType = QStringLiteral("Buy");
    EXPECT_EQ(Deal.Pips(), -50);
    // A stop loss that was never set reads as an empty text, not as 0.0000.
    EXPECT_EQ(Deal.FormattedSL(), QString());
    Deal.StopLoss = 1.19;
    EXPECT_EQ(Deal.FormattedSL(), QStringLiteral("1.1900"));
    // Without the symbol neither the digits nor the size of a pip is known, so the price is
    // written without padding and the pips are 0.
    Deal.Symbol = nullptr;
    EXPECT_EQ(Deal.FormattedOpenPrice(), QStringLiteral("1.205"));
    EXPECT_EQ(Deal.Pips(), 0);

    // The deal is linked to no account, so it answers with the group and name it received with its
    // own data.
    Deal.GroupName = QStringLiteral("Received group");
    Deal.ClientFIO = QStringLiteral("Received name");
    EXPECT_EQ(Deal.Group(), Deal.GroupName);
    EXPECT_EQ(Deal.FIO(), Deal.ClientFIO);
}

TEST(Deals, OpeningTypeTexts) {
    struct TCase {
        const char* OpeningOrder;
        QString Expected;
    };
    // The text has to be a known code, one space and a number. Code 101 is a sell limit and 100 a
    // buy limit, and the number is appended to the caption. An unknown code, a further word, a
    // double space or an empty text all count as a market deal.
    const TCase Cases[] = {
        {"101 5555", cWCTSellLimit + "5555"}, {"100 7", cWCTBuyLimit + "7"}, {"104 7", cCSFMarket},
        {"101 5555 x", cCSFMarket},           {"101  5555", cCSFMarket},     {"", cCSFMarket},
    };
    for (const TCase& C : Cases) {
        TDeal Deal;
        Deal.OpeningOrder = QString::fromLatin1(C.OpeningOrder);
        EXPECT_EQ(Deal.FormattedOpeningType(), C.Expected) << C.OpeningOrder;
    }
}

TEST(Deals, ExecutedOrdersAndDeposits) {
    TExecutedOrder O;
    O.OpenPrice = 1.5;
    O.ClosePrice = 1.75;
    O.OrderKind = 100;
    // Here the pips are the plain price difference, 1.75 - 1.5, without scaling by a symbol's
    // digits. A sell kind turns the sign round.
    EXPECT_DOUBLE_EQ(O.Pips(), 0.25);
    O.OrderKind = 103;
    EXPECT_DOUBLE_EQ(O.Pips(), -0.25);
    EXPECT_EQ(O.FormattedOrderKind(false), QStringLiteral("Sell stop"));
    O.OrderKind = 104;
    // Kind 104 has no direction in this calculation, so the result is 0 although both prices are
    // set.
    EXPECT_EQ(O.Pips(), 0);
    EXPECT_EQ(O.FormattedOrderKind(true), QString());

    TDeposit D;
    D.SetComment(QStringLiteral("1234"));
    EXPECT_EQ(D.Comment(), QStringLiteral("1234"));
    // Status 4 changes how the stored comment is read: it is taken as a deal number and shown
    // behind a caption.
    D.Status = 4;
    EXPECT_EQ(D.Comment(), cQRFWithdrawFundsByDeal + QStringLiteral(" #1234"));

    TDeposit A, B;
    A.OperationDate = B.OperationDate = 100;
    // With equal dates the ID decides, the smaller one first, so the order of deposits is
    // definite. With different dates the later deposit comes first.
    A.DepositID = 1;
    B.DepositID = 2;
    EXPECT_LT(CompareDepositsByDate(&A, &B), 0);
    EXPECT_GT(CompareDepositsByDate(&B, &A), 0);
    B.OperationDate = 101;
    EXPECT_LT(CompareDepositsByDate(&B, &A), 0) << "later first";
}

// ---------------------------------------------------------------------------------------------
// The container

TEST(Data, DeleteByTraderRemovesEveryMatchAndKeepsOrder) {
    TData Data;
    for (int I = 0; I < 5; ++I) {
        auto* D = new TDeposit;
        D->DepositID = I;
        // Trader 9 owns entries 1, 2 and 4: two neighbours and the last one. A loop that skipped
        // the entry after a removed one would leave entry 2 behind. Entries 0 and 3 remain in
        // their order.
        D->TraderID = (I == 1 || I == 2 || I == 4) ? 9 : 3;
        Data.Deposits.push_back(D);
    }
    Data.DeleteDepositsByTrader(9);
    ASSERT_EQ(Data.Deposits.size(), 2u);
    EXPECT_EQ(Data.Deposits[0]->DepositID, 0);
    EXPECT_EQ(Data.Deposits[1]->DepositID, 3);
    Data.DeleteDepositsByTrader(3);
    EXPECT_TRUE(Data.Deposits.empty());

    for (int I = 0; I < 4; ++I) {
        auto* Deal = new TDeal(I);
        // Deals 1 and 3 belong to trader 1, so deals 0 and 2 remain.
        Deal->TraderID = I % 2;
        Data.Deals()->Add(Deal);
    }
    Data.DeleteDealsByTrader(1);
    EXPECT_EQ(Data.Deals()->Count(), 2);
    EXPECT_EQ(Data.DealByID(1), nullptr);
    EXPECT_NE(Data.DealByID(2), nullptr);
}

TEST(Data, LookupsAnswerNoneOutsideTheirData) {
    TData Data;
    Data.Deals()->Add(new TDeal(1));
    // A marker that is only compared and never dereferenced. It shows that a failed TryToGetDeal
    // leaves the caller's pointer as it was.
    TDeal* Deal = reinterpret_cast<TDeal*>(0x1);
    EXPECT_FALSE(Data.TryToGetDeal(Data.Deals()->Count(), Deal));
    EXPECT_EQ(Deal, reinterpret_cast<TDeal*>(0x1));
    EXPECT_TRUE(Data.TryToGetDeal(0, Deal));
    EXPECT_EQ(Deal->ID, 1);
    // Option deals come back by value, so a miss has ID -1, while the pointer lookups below answer
    // null.
    EXPECT_EQ(Data.OptionDealByID(5).ID, -1);
    TOptionDeal OD;
    OD.ID = 5;
    Data.OptionDeals.push_back(OD);
    EXPECT_EQ(Data.OptionDealByID(5).ID, 5);
    EXPECT_EQ(Data.DepositByID(1), nullptr);
    EXPECT_EQ(Data.RiskDeskDealByID(1), nullptr);
}

TEST(Data, PositionByIDTakesTheFirstAccountInFilterOrder) {
    TData Data;
    TTrader* A = Data.MainFilter()->AddTrader(1);
    TTrader* B = Data.MainFilter()->AddTrader(2);
    auto* PB = MakePosition(50, nullptr, 105);
    B->Positions->IsPositionAdded(PB);
    EXPECT_EQ(Data.PositionByID(50), PB);
    auto* PA = MakePosition(50, nullptr, 105);
    // Account 1 comes before account 2 in the filter, so its position is found now, although the
    // one of account 2 was added earlier.
    A->Positions->IsPositionAdded(PA);
    EXPECT_EQ(Data.PositionByID(50), PA);
    EXPECT_EQ(Data.PositionByID(51), nullptr);

    // The index follows removals and freed accounts.
    A->Positions->DeleteFromObjectListByID(QStringLiteral("50"));
    // Once the position of account 1 is gone, the one with the same ID on account 2 must show
    // again; an index that kept a single entry per ID and dropped it would miss it.
    EXPECT_EQ(Data.PositionByID(50), PB);
    B->EditPendingOrders().IsPendingOrderAdded(new TPendingOrder(60));
    EXPECT_EQ(Data.OrderByID(60), B->PendingOrders->ByID(60));
    // Deleting the account frees its position and its pending order too, so PB must not be used
    // from here on.
    Data.MainFilter()->Delete(2);
    EXPECT_EQ(Data.PositionByID(50), nullptr);
    EXPECT_EQ(Data.OrderByID(60), nullptr);
    // An account with positions joins later: its positions are found too.
    auto* Late = new TTrader(3);
    Late->Positions->IsPositionAdded(MakePosition(70, nullptr, 104));
    // The account arrives with a position already in its list, and joining the filter has to bring
    // that position into the index.
    Data.MainFilter()->AddTrader(Late);
    EXPECT_EQ(Data.PositionByID(70), Late->Positions->ByID(70));
    Data.Filters()->Clear();
    EXPECT_EQ(Data.PositionByID(70), nullptr);
}

// An order's ID can change after it was added: the account's list and the main filter's index
// follow the change, for each kind of order an account holds.
TEST(Data, LookupsByIDFollowAChangedID) {
    TData Data;
    TTrader* A = Data.MainFilter()->AddTrader(1);
    auto* P = MakePosition(50, nullptr, 105);
    A->Positions->IsPositionAdded(P);
    auto* O = new TPendingOrder(60);
    A->EditPendingOrders().IsPendingOrderAdded(O);
    auto* H = new TCoveragePosition(80);
    A->EditHedgePositions().IsCoveragePositionAdded(H);

    // The three kinds of order are already in lists, which are keyed by ID. SetID has to pass the
    // change on to them.
    P->SetID(51);
    O->SetID(61);
    H->SetID(81);
    EXPECT_EQ(Data.PositionByID(51), P);
    EXPECT_EQ(Data.PositionByID(50), nullptr);
    EXPECT_EQ(Data.OrderByID(61), O);
    EXPECT_EQ(Data.OrderByID(60), nullptr);
    EXPECT_EQ(A->Positions->ByID(51), P);
    EXPECT_EQ(A->Positions->ByID(50), nullptr);
    EXPECT_EQ(A->PendingOrders->ByID(61), O);
    EXPECT_EQ(A->HedgePositions->ByID(81), H);
    EXPECT_EQ(A->HedgePositions->ByID(80), nullptr);

    // The old ID is free again; the changed order is removed by its new one.
    auto* Newer = MakePosition(50, nullptr, 104);
    // Succeeds only because the list has released ID 50; a leftover key would make it refuse the
    // position as a duplicate.
    EXPECT_TRUE(A->Positions->IsPositionAdded(Newer));
    EXPECT_EQ(Data.PositionByID(50), Newer);
    A->Positions->DeleteFromObjectListByID(QStringLiteral("51"));
    EXPECT_EQ(Data.PositionByID(51), nullptr);
    EXPECT_EQ(Data.PositionByID(50), Newer);

    // An order updated in place through its key takes the ID it was given.
    A->EditPendingOrders().AddToObjectList(QStringLiteral("61"), new TPendingOrder(62));
    // The key 61 is known, so the stored order takes over the contents of the new one, including
    // ID 62, and the count stays at 1. The pointer O remains valid and is found under the new ID.
    EXPECT_EQ(A->PendingOrders->Count(), 1);
    EXPECT_EQ(Data.OrderByID(62), O);
    EXPECT_EQ(Data.OrderByID(61), nullptr);

    // A copy of an order is in no list: changing its ID changes nothing there.
    TPendingOrder Copy(*O);
    Copy.SetID(63);
    EXPECT_EQ(Data.OrderByID(62), O);
    EXPECT_EQ(Data.OrderByID(63), nullptr);
}

// Which quotes move an order's profit and an account's figures: its own symbol's, the one its profit
// converts through, its account's deposit symbol's; no other, and no name in other letter case.
TEST(Data, QuotesThatMoveAProfit) {
    TData Data;
    TSymbols& Symbols = *Data.Symbols();
    for (const char* Name : {"GBPJPY", "USDJPY", "EURUSD", "AUDUSD", "XAUUSD"})
        Symbols.Add(MakeSymbol(Name, 3, 1, 1));
    // The profit of GBPJPY is converted through USDJPY, so a quote for either moves it.
    Symbols.ByName(QStringLiteral("GBPJPY"))->QuoteSymbol = Symbols.ByName(QStringLiteral("USDJPY"));
    auto* Euro = Data.Groups()->Add(new TGroup(3));
    Euro->DepositSymbol = Symbols.ByName(QStringLiteral("EURUSD"));
    TTrader* T = Data.MainFilter()->AddTrader(1);
    // Only the number is stored here; RelinkGroups below turns it into the pointer to the group.
    // It has to run before the deposit symbol can be reached from the accounts.
    T->GroupID = 3;
    TTrader* Empty = Data.MainFilter()->AddTrader(2);
    Empty->GroupID = 3;
    Data.RelinkGroups();
    auto* P = MakePosition(1, Symbols.ByName(QStringLiteral("GBPJPY")), 105);
    // Without the link to its account the position could not reach the deposit symbol EURUSD.
    P->Client = T;
    T->Positions->IsPositionAdded(P);
    // The coverage belongs to the same account but has another symbol, so a quote for XAUUSD moves
    // the account's figures and not the position.
    auto* Cover = new TCoveragePosition(2);
    Cover->Symbol = Symbols.ByName(QStringLiteral("XAUUSD"));
    Cover->Client = T;
    T->EditHedgePositions().IsCoveragePositionAdded(Cover);

    struct TCase {
        QSet<QString> Quoted;
        bool Position, Account, EmptyAccount;
    };
    // The account without positions still depends on its deposit symbol, so EURUSD is the only
    // quote that moves all three. AUDUSD is in the symbol list but linked to nothing here. The
    // lower-case names fit no symbol, since quoted names are compared exactly.
    const TCase Cases[] = {
        {{QStringLiteral("GBPJPY")}, true, true, false},
        {{QStringLiteral("USDJPY")}, true, true, false},
        {{QStringLiteral("EURUSD")}, true, true, true},
        {{QStringLiteral("XAUUSD")}, false, true, false},
        {{QStringLiteral("AUDUSD")}, false, false, false},
        {{QStringLiteral("gbpjpy"), QStringLiteral("eurusd")}, false, false, false},
        {{}, false, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(QStringList(C.Quoted.cbegin(), C.Quoted.cend()).join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(IsMovedByQuotes(*P, C.Quoted), C.Position);
        EXPECT_EQ(T->IsMovedByQuotes(C.Quoted), C.Account);
        EXPECT_EQ(Empty->IsMovedByQuotes(C.Quoted), C.EmptyAccount);
    }
}

// Rebuilding symbols or groups must not leave pointers at the freed ones.
TEST(Data, RelinkAfterSymbolsAndGroupsAreRebuilt) {
    TData Data;
    Data.Symbols()->Add(MakeSymbol("EURUSD", 4, 1.1, 1.1002));
    auto* G = Data.Groups()->Add(new TGroup(3));
    G->Name = QStringLiteral("Old");
    TTrader* T = Data.MainFilter()->AddTrader(1);
    T->GroupID = 3;
    Data.RelinkGroups();
    ASSERT_EQ(T->Group.get(), G);
    auto* P = MakePosition(1, Data.Symbols()->ByName("EURUSD"), 105);
    P->Client = T;
    T->Positions->IsPositionAdded(P);
    auto* Deal = Data.Deals()->Add(new TDeal(8));
    // The deal stores only the number of its account and the name of its symbol. RelinkClients and
    // RelinkSymbols turn them into pointers, which is why both are called before the pointers are
    // checked.
    Deal->TraderID = 1;
    Deal->SymbolName = QStringLiteral("EURUSD");
    Data.RelinkSymbols();
    Data.RelinkClients();
    ASSERT_EQ(Deal->Client.get(), T);
    ASSERT_NE(Deal->Symbol.get(), nullptr);

    // Wholesale rebuild: the old objects are freed; until relinked, everything answers neutrally.
    Data.Symbols()->Clear();
    Data.Groups()->Clear();
    // The links notice that their object was freed and read as null, so nothing here reaches the
    // old symbol or group.
    EXPECT_EQ(P->Symbol.get(), nullptr);
    EXPECT_EQ(P->CurrentPrice(), 0);
    EXPECT_EQ(P->Profit(), 0);
    EXPECT_EQ(P->Group(), QString());
    EXPECT_EQ(T->Group.get(), nullptr);
    EXPECT_EQ(Deal->Symbol.get(), nullptr);

    TSymbol* Fresh = Data.Symbols()->Add(MakeSymbol("EURUSD", 4, 1.2, 1.2002));
    auto* NewG = Data.Groups()->Add(new TGroup(3));
    NewG->Name = QStringLiteral("New");
    // The new objects have the name EURUSD and the group ID 3 of the freed ones. Adding them is
    // not what the test relies on: the relink calls renew the pointers of positions, deals and
    // accounts.
    Data.RelinkSymbols();
    Data.RelinkGroups();
    EXPECT_EQ(P->Symbol.get(), Fresh);
    EXPECT_EQ(Deal->Symbol.get(), Fresh);
    EXPECT_EQ(P->Group(), QStringLiteral("New"));
    // A buy is valued at the bid, 1.2, not at the ask of 1.2002.
    EXPECT_DOUBLE_EQ(P->CurrentPrice(), 1.2);

    // A deleted account: deals fall back to what they received.
    Deal->ClientFIO = QStringLiteral("Kept");
    // Deleting the account also frees its position P. The deal is held by the container and
    // survives with a null account link.
    Data.Filters()->DeleteTrader(1);
    EXPECT_EQ(Deal->Client.get(), nullptr);
    EXPECT_EQ(Deal->FIO(), QStringLiteral("Kept"));
}

// ---------------------------------------------------------------------------------------------
// Model symbol

TEST(ModelSymbol, DirectionChangeAndPrices) {
    TSymbol S;
    EXPECT_EQ(S.PeekDirection(), tdEmpty);
    EXPECT_FALSE(S.Change());
    EXPECT_TRUE(S.NeedToRefreshGrids);
    EXPECT_EQ(S.PrototypeServerID, -1);
    EXPECT_EQ(S.SymbolGroupID, 0);
    S.SetBid(1.5);
    // The bid rose from 0 to 1.5. PeekDirection only reads the direction, while Direction also
    // resets the change flag, as the checks below show.
    EXPECT_EQ(S.PeekDirection(), tdUp);
    S.Direction();
    S.SetBid(1.5);
    // Setting a price marks a change even when the price is the same.
    EXPECT_TRUE(S.Change());
    EXPECT_EQ(S.Direction(), tdUp) << "an equal price keeps the direction";
    EXPECT_FALSE(S.Change());
    S.SetLastQuote(1.4, 1.6);
    // The bid fell from 1.5 to 1.4, and a falling bid turns the direction down.
    EXPECT_EQ(S.PeekDirection(), tdDown);
    S.SetDigits(0);
    // The precision is ten to the power of the digits: 1 for 0 digits and 100000 for 5. A negative
    // number of digits gives 0 instead of a fraction.
    EXPECT_EQ(S.Precision(), 1);
    S.SetDigits(5);
    EXPECT_EQ(S.Precision(), 100000);
    S.SetDigits(-1);
    EXPECT_EQ(S.Precision(), 0);
    EXPECT_EQ(S.FormattedPrecision(), 0);
    S.SetDigits(1);
    // With one digit the spread is (1.6 - 1.4) * 10 = 2 points.
    EXPECT_EQ(S.Spread(), 2);
    // With no bid, a buy is valued at the last price instead. A sell still has its ask of 1.6.
    S.SetBid(0);
    S.LastPrice = 1.45;
    EXPECT_DOUBLE_EQ(S.GetCurrentPrice(105), 1.45);
    EXPECT_DOUBLE_EQ(S.GetCurrentPrice(104), 1.6);
    S.PreviousClosePrice = 1.45;
    // The last price equals the previous close, so the day's change is 0.
    EXPECT_DOUBLE_EQ(S.DayPercentage(), 0);
}

TEST(ModelSymbol, PriceSplitForTheQuoteBoard) {
    TLocaleScope C(QLocale::C);
    struct TCase {
        int Digits;
        double Price;
        const char *Half1, *Half2, *Value;
    };
    // The second half is the last two digits. The first half holds the rest only with 2 or 4
    // digits; with 3 or 5 it stays empty, although Value has the whole price. A price of zero or
    // below counts as missing and leaves all three texts empty.
    const TCase Cases[] = {
        {4, 1.2345, "1.23", "45", "1.2345"},
        {5, 1.23456, "", "56", "1.23456"},
        {2, 145.67, "145.", "67", "145.67"},
        {3, 145.678, "", "78", "145.678"},
        {4, 0, "", "", ""},
        {4, -1, "", "", ""},
    };
    for (const TCase& Case : Cases) {
        TSymbol S;
        S.SetDigits(Case.Digits);
        S.SetAsk(Case.Price);
        const TFormattedPrice F = S.FormattedAsk();
        EXPECT_EQ(F.Half_1.toStdString(), Case.Half1) << Case.Price;
        EXPECT_EQ(F.Half_2.toStdString(), Case.Half2) << Case.Price;
        EXPECT_EQ(F.Value.toStdString(), Case.Value) << Case.Price;
    }
}

TEST(ModelSymbol, ListLookupAndOrder) {
    TSymbols Symbols;
    auto* Eur = Symbols.Add(MakeSymbol("EURUSD", 5, 1, 1));
    EXPECT_EQ(Symbols.ByName(QStringLiteral("eurusd")), Eur);
    // GetIndex compares the name exactly, while ByName above ignores the case.
    EXPECT_EQ(Symbols.GetIndex(QStringLiteral("eurusd")), -1);
    EXPECT_EQ(Symbols.GetIndex(QStringLiteral("EURUSD")), 0);
    auto* B = Symbols.Add(MakeSymbol("B", 2, 1, 1));
    auto* A = Symbols.Add(MakeSymbol("a", 2, 1, 1));
    // Both share a group, so the name decides between them. The comparison goes by character code,
    // where the capital B comes before the small a. EURUSD comes first because its group number is
    // lower.
    B->SymbolGroupID = 1;
    A->SymbolGroupID = 1;
    Eur->SymbolGroupID = 0;
    Symbols.Sort();
    EXPECT_EQ(Symbols.GetSymbolsNames(), (QStringList{"EURUSD", "B", "a"}));
    // The name is matched without regard to case and removes B.
    Symbols.DeleteSymbolByName(QStringLiteral("b"));
    EXPECT_EQ(Symbols.GetSymbolsNames(), (QStringList{"EURUSD", "a"}));
    EXPECT_EQ(Symbols.ByName(QStringLiteral("A")), A);
}

// The name lookup after each step of a list's life: adding, deleting, renaming a symbol in the list,
// sorting and clearing. A name of no symbol is a miss; among names equal but for the letter case of
// a-z the first symbol of the list is found.
TEST(ModelSymbol, NameLookupFollowsEveryChangeOfTheList) {
    enum TOp { opAdd, opDelete, opRename, opSort, opClear };
    struct TStep {
        TOp Op;
        const char* Name;    // added, deleted, or the label of the symbol renamed
        const char* NewName; // the new name of a rename
        // Looked up name and the label of the symbol found ("" for none).
        std::vector<std::pair<const char*, const char*>> Expect;
    };
    // The steps form one running script: each works on the list its predecessors left, so
    // inserting or removing a step changes what the later ones have to expect.
    const TStep Steps[] = {
        {opAdd, "EURUSD", "", {{"EURUSD", "EURUSD"}, {"eurusd", "EURUSD"}, {"GBPUSD", ""}}},
        {opAdd, "eurusd", "", {{"EURUSD", "EURUSD"}, {"eurusd", "EURUSD"}}},
        // The first of two equal names leaves that name: the second is found under it.
        {opRename, "EURUSD", "EURUSD.x", {{"EURUSD", "eurusd"}, {"eurusd.X", "EURUSD"}}},
        {opDelete, "EURUSD", "", {{"EURUSD", ""}, {"eurusd", ""}, {"EURUSD.X", "EURUSD"}}},
        {opAdd, "chf", "", {{"CHF", "chf"}}},
        // Renamed into a name a later symbol holds: the earlier symbol is found.
        {opRename, "EURUSD", "CHF", {{"chf", "EURUSD"}, {"EURUSD.x", ""}}},
        {opRename, "EURUSD", "CAD", {{"chf", "chf"}, {"cad", "EURUSD"}}},
        {opRename, "chf", "chf", {{"CHF", "chf"}}},
        // Only a-z compare without regard to case.
        {opAdd, "ÉUR", "", {{"ÉUR", "ÉUR"}, {"éur", ""}}},
        {opDelete, "nothing", "", {{"CAD", "EURUSD"}, {"CHF", "chf"}, {"nothing", ""}}},
        // Sorted by name code unit by code unit: "B" comes before "b" and is found first.
        {opAdd, "b", "", {{"B", "b"}}},
        {opAdd, "B", "", {{"b", "b"}}},
        {opSort, "", "", {{"b", "B"}, {"CAD", "EURUSD"}}},
        {opDelete, "b", "", {{"b", "b"}, {"B", "b"}}},
        {opDelete, "B", "", {{"b", ""}, {"CHF", "chf"}}},
        {opClear, "", "", {{"CAD", ""}, {"CHF", ""}, {"ÉUR", ""}}},
        {opAdd, "CAD", "", {{"cad", "CAD"}}},
    };
    TSymbols Symbols;
    // A label stays with its object through renames, so it tells which of two symbols with equal
    // names was found.
    QHash<QString, TSymbol*> Labels; // the label of a symbol is the name it was added under
    for (size_t I = 0; I < std::size(Steps); ++I) {
        const TStep& Step = Steps[I];
        SCOPED_TRACE(testing::Message() << "step " << I);
        // The names contain a letter outside ASCII, so they are read as UTF-8.
        const QString Name = QString::fromUtf8(Step.Name);
        switch (Step.Op) {
        case opAdd:
            Labels.insert(Name, Symbols.Add(MakeSymbol(Name, 5, 1, 1)));
            break;
        case opDelete:
            // The label is removed first, while the symbol still exists, since the deletion below
            // frees it. The symbol is looked up by its current name, which after a rename differs
            // from its label: deleting EURUSD in the fourth step hits the symbol labelled eurusd.
            // For an unknown name there is no label to remove.
            if (TSymbol* Gone = Symbols.ByName(Name))
                Labels.remove(Labels.key(Gone));
            Symbols.DeleteSymbolByName(Name);
            break;
        case opRename:
            // Stops the test before a null pointer is used when no symbol has this label. The
            // labels are matched exactly.
            ASSERT_TRUE(Labels.value(Name));
            Labels.value(Name)->SetSymbolName(QString::fromUtf8(Step.NewName));
            break;
        case opSort:
            // Here the list holds CAD, chf, ÉUR, b and B; sorted it is B, CAD, b, chf and ÉUR, so
            // a lookup of b now meets B first.
            Symbols.Sort();
            break;
        case opClear:
            Symbols.Clear();
            Labels.clear();
            break;
        }
        for (const auto& [Looked, Label] : Step.Expect) {
            TSymbol* Found = Symbols.ByName(QString::fromUtf8(Looked));
            // A miss becomes an empty text, which matches the empty label in the table.
            EXPECT_EQ(Found ? Labels.key(Found) : QString(), QString::fromUtf8(Label)) << Looked;
        }
        // Every symbol's place is where a walk of the list meets its exact name first.
        for (int K = 0; K < Symbols.Count(); ++K) {
            const QString Exact = Symbols.At(K)->SymbolName();
            int First = 0;
            // The walk needs no end check: the symbol at K has this very name, so the loop stops
            // there at the latest.
            while (Symbols.At(First)->SymbolName() != Exact)
                ++First;
            EXPECT_EQ(Symbols.GetIndex(Exact), First) << Exact.toStdString();
        }
        // This name is never added, so it has to stay unknown after every step, the clearing
        // included.
        EXPECT_EQ(Symbols.GetIndex(QStringLiteral("nothing")), -1);
    }
}
