// The model against the server's reference tables: margin strategies of the server symbols, the
// symbol order, option positions (in the money, payout, profit, early closing with an injected
// clock) and option deals.

#include "model/ModelClock.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using namespace Structure;

namespace {

// Counts the days from 30 December 1899, day zero of a TDateTime, and adds the time as a fraction
// of 1440 minutes. DT(2026, 12, 14, 12, 0) therefore ends in .5, since 720 / 1440 is half a day.
TDateTime DT(int Y, int M, int D, int H = 0, int Mi = 0) {
    return double(QDate(1899, 12, 30).daysTo(QDate(Y, M, D))) + (H * 60 + Mi) / 1440.0;
}

// Installs a server symbol list and symbol groups for one test, and a fixed model clock.
class TReferenceTables : public ::testing::Test {
protected:
    // Fills the symbol group before installing both tables as the global ones that the model looks
    // things up in. The fixture keeps its own shared pointers, so a test can go on adding server
    // symbols to List after it has been installed.
    void SetUp() override {
        // The default locale is process-wide, so the previous one is kept for TearDown. The C
        // locale fixes the decimal point that the expected texts contain.
        FOldLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        List = std::make_shared<nlSymbolsList::TSymbolsList>();
        Groups = std::make_shared<TSymbolGroups>();
        auto Weekdays = std::make_shared<TSymbolGroup>();
        // AddServerSymbol gives every symbol this group ID, so the trading hours below apply to
        // all server symbols of the tests.
        Weekdays->ID = 1;
        Weekdays->Name = QStringLiteral("Forex");
        // Monday to Friday around the clock, weekends closed.
        Weekdays->ParseTradeMode(QStringLiteral("1;0;0;0;0;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;"
                                                "6;0;0;23;59;7;0;0;0;0;"));
        Groups->Add(Weekdays);
        nlSymbolGroups::SetSymbolGroups(Groups);
        nlSymbolsList::SetSymbolsList(List);
        // The lambda reads the member Now at every call. A test moves the model's time simply by
        // assigning Now, without installing another clock.
        SetModelClock([this] { return Now; });
    }
    // Undoes each global that SetUp installed. The clock has to go in particular: its lambda holds
    // this, and the fixture is destroyed after the test.
    void TearDown() override {
        SetModelClock(nullptr);
        nlSymbolsList::SetSymbolsList(nullptr);
        nlSymbolGroups::SetSymbolGroups(nullptr);
        QLocale::setDefault(FOldLocale);
    }

    // Adds a symbol to the installed server list and returns it so that a test can set further
    // fields, such as the margin strategy. With the default Bid of 0 no quote is stored; otherwise
    // the quote is stamped with the current value of Now.
    nlSymbolsList::TSymbol* AddServerSymbol(const QString& Name, int Digits, double Bid = 0, double Ask = 0) {
        nlSymbolsList::TSymbol* S = List->AddSymbol(Name);
        S->Digits = Digits;
        S->SymbolGroupID = 1;
        S->ContractSize = 100000;
        if (Bid > 0) {
            List->UpdateLastQuote(TKELMQuote(Name, Bid, Ask, Now, Digits, false));
        }
        return S;
    }

    std::shared_ptr<nlSymbolsList::TSymbolsList> List;
    std::shared_ptr<TSymbolGroups> Groups;
    // Serves as the model clock. The day matters: a weekday noon lies inside the trading session
    // of the group, so early closing is not refused for lack of a session.
    TDateTime Now = DT(2026, 12, 14, 12, 0); // a Monday noon

private:
    QLocale FOldLocale;
};

// Builds an EURUSD option with an investment of 100 and a payout of 80 %, so a win pays 180
// (profit 80) and a loss pays 0 (profit -100). Each option gets ID 1; a test that puts several
// into one list must give them different IDs, because a duplicate is refused.
TOptionPosition Option(TOptionType Type, TOptionDirection Direction, double OpenPrice, int Interval = 0) {
    TOptionPosition P;
    P.ID = 1;
    P.SymbolName = QStringLiteral("EURUSD");
    P.OptionType = Type;
    P.Direction = Direction;
    P.OpenPrice = OpenPrice;
    P.Interval = Interval;
    P.InvestmentSum = 100;
    P.PayoutPercentage = 80;
    P.ExpiryPrice = -1;
    return P;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Margin of the positions by the symbols' coverage strategies

TEST_F(TReferenceTables, MarginFollowsTheCoverageStrategyOfEachSymbol) {
    struct TCase {
        Unit_QueryTypes::TSymbolCoverageMarginStrategy Strategy;
        double Buy;
        double Sell;
        double Margin;
    };
    // Off adds both sides: 100 + 60 = 160. Max takes the larger side. The 10 % strategy takes the
    // uncovered difference plus a tenth of the smaller side: 40 + 6 = 46, and for 50 against 50 it
    // is 0 + 5. With one side empty the whole other side remains, 80. The last row gives 33.334 +
    // 0.0001 = 33.3341, hence 33.33.
    const TCase Cases[] = {
        {cmsOff, 100, 60, 160},
        {cmsMax, 100, 60, 100},
        {cms10PercentageOfMin, 100, 60, 46},
        {cms10PercentageOfMin, 50, 50, 5},
        {cmsMax, 60, 100, 100},
        {cms10PercentageOfMin, 0, 80, 80},
        {cms10PercentageOfMin, 33.335, 0.001, 33.33}, // rounds to cents, halves to even
    };
    nlSymbolsList::TSymbol* Server = AddServerSymbol(QStringLiteral("EURUSD"), 5);
    TSymbol Model;
    Model.SetSymbolName(QStringLiteral("EURUSD"));
    for (const TCase& C : Cases) {
        // The strategy is changed on the one server symbol between cases. The model symbol carries
        // no strategy here; the margin finds the server's symbol through the name EURUSD.
        Server->CoverageMarginStrategy = C.Strategy;
        TTrader T(1);
        auto* Buy = new TPosition(1);
        Buy->Symbol = &Model;
        // Side 105 is a buy and 104, used below, is a sell.
        Buy->PositionType = 105;
        Buy->Margin = C.Buy;
        auto* Sell = new TPosition(2);
        Sell->Symbol = &Model;
        Sell->PositionType = 104;
        Sell->Margin = C.Sell;
        // The list takes over a position it accepts, so the test deletes neither of them.
        T.Positions->IsPositionAdded(Buy);
        T.Positions->IsPositionAdded(Sell);
        EXPECT_NEAR(T.Positions->Margin(), C.Margin, 1e-9)
            << int(C.Strategy) << " " << C.Buy << "/" << C.Sell;
        // The account holds no options, so its margin is that of its positions alone.
        EXPECT_NEAR(T.Margin(), C.Margin, 1e-9);
    }
}

// Both spellings must be summed before the strategy is applied. Taken apart, EURUSD would give
// max(70, 80) = 80 and eurusd 30, which makes 135 with the 25 of XAUUSD instead of 125.
TEST_F(TReferenceTables, MarginMergesSymbolNamesWithoutRegardToCaseAndCountsUnknownSymbolsInFull) {
    nlSymbolsList::TSymbol* Server = AddServerSymbol(QStringLiteral("EURUSD"), 5);
    Server->CoverageMarginStrategy = cmsMax;
    TSymbol Upper, Lower, Unknown;
    Upper.SetSymbolName(QStringLiteral("EURUSD"));
    Lower.SetSymbolName(QStringLiteral("eurusd"));
    Unknown.SetSymbolName(QStringLiteral("XAUUSD"));
    TTrader T(1);
    // The last row has a side code of neither buy nor sell and a margin of 1000, large enough to
    // show at once if it were counted.
    const struct {
        TSymbol* Symbol;
        uint8_t Side;
        double Margin;
    } Positions[] = {{&Upper, 105, 70},   {&Lower, 105, 30},   {&Upper, 104, 80},
                     {&Unknown, 105, 10}, {&Unknown, 104, 15}, {&Upper, 100, 1000}};
    int ID = 1;
    for (const auto& P : Positions) {
        auto* Position = new TPosition(ID++);
        Position->Symbol = P.Symbol;
        Position->PositionType = P.Side;
        Position->Margin = P.Margin;
        T.Positions->IsPositionAdded(Position);
    }
    // EURUSD: max(70 + 30, 80) = 100; XAUUSD is unknown to the server list: 10 + 15; a side code that
    // is neither buy nor sell adds nothing.
    EXPECT_NEAR(T.Positions->Margin(), 125, 1e-9);
    // The level is equity as a percentage of margin. With no money on the account it is 0; with
    // 250 paid in it is 250 / 125 * 100 = 200, and 250 - 125 = 125 stays free.
    EXPECT_NEAR(T.Positions->levelEquity(), 0, 1e-9);
    T.CurrentSums.SumInput = 250;
    EXPECT_NEAR(T.Positions->levelEquity(), 200, 1e-9);
    EXPECT_NEAR(T.FreeEquity(), 125, 1e-9);
}

// The running sum of a symbol side is carried to 15 significant digits after every addition, so the
// binary noise of the sum does not decide the rounding to cents: 4.31 + 17.955 is 22.264999999999997
// as a double but is carried as 22.265, which lies above the half cent.
TEST_F(TReferenceTables, MarginSumsCarryFifteenSignificantDigits) {
    // With coverage off and buys only, the margin is just the sum of one side, so nothing but the
    // carrying and the final rounding shows in the result.
    AddServerSymbol(QStringLiteral("EURUSD"), 5)->CoverageMarginStrategy = cmsOff;
    TSymbol Upper, Lower;
    Upper.SetSymbolName(QStringLiteral("EURUSD"));
    Lower.SetSymbolName(QStringLiteral("eurusd"));
    struct TCase {
        std::vector<double> Margins;
        bool MixCase; // alternate between two symbol objects whose names differ in case only
        double Margin;
    };
    // The first two rows differ only in MixCase: the sum has to be carried the same way whether
    // its parts come from one symbol object or from two. The last row already is a whole number of
    // cents and must stay unchanged.
    const TCase Cases[] = {
        {{4.31, 17.955}, false, 22.27},
        {{4.31, 17.955}, true, 22.27},
        {{0.1, 0.2, 0.005}, true, 0.3}, // 0.305 carried: the double of 0.305 lies below the half cent
        {{25.21, 66.34}, false, 91.55},
    };
    for (const TCase& C : Cases) {
        TTrader T(1);
        int ID = 1;
        for (double M : C.Margins) {
            auto* P = new TPosition(ID);
            // IDs start at 1, so the first position takes Upper, the second Lower and a third
            // Upper again.
            P->Symbol = (C.MixCase && ID % 2 == 0) ? &Lower : &Upper;
            P->PositionType = 105;
            P->Margin = M;
            T.Positions->IsPositionAdded(P);
            ++ID;
        }
        EXPECT_NEAR(T.Positions->Margin(), C.Margin, 1e-9) << C.Margins.size() << " " << C.MixCase;
    }
}

// ---------------------------------------------------------------------------------------------
// Symbol order and groups

TEST_F(TReferenceTables, NonTradableSymbolsKeepTheServerListOrder) {
    // ZZZ enters the server list before AAA, the reverse of the alphabet, so a sort by name could
    // not produce the expected order.
    AddServerSymbol(QStringLiteral("ZZZ"), 2);
    AddServerSymbol(QStringLiteral("AAA"), 2);
    TSymbols Symbols;
    // Added in an order that differs from the expected one, so the result shows that Sort moved
    // them. MMM is deliberately not in the server list.
    for (const char* Name : {"AAA", "ZZZ", "MMM"}) {
        auto* S = new TSymbol;
        S->SetSymbolName(QString::fromLatin1(Name));
        S->SymbolGroupID = 1;
        // This calculation type is what makes the sort use the server's order within a group.
        S->CalculationTypeID = ctNotTradable;
        Symbols.Add(S);
    }
    auto* First = new TSymbol;
    // Differs from ZZZ in letter case only, so the two can be told apart in the sorted names
    // although both match the same server symbol when case is ignored.
    First->SetSymbolName(QStringLiteral("zzz"));
    First->SymbolGroupID = 0;
    Symbols.Add(First);
    Symbols.Sort();
    // Group 0 first; within group 1 the server list's order, the unknown MMM (-1) before both.
    EXPECT_EQ(Symbols.GetSymbolsNames(), (QStringList{"zzz", "MMM", "ZZZ", "AAA"}));
    // The lower-case zzz sits in group 0 and is not counted here.
    EXPECT_EQ(Symbols.GetSymbolsCountByGroup(QStringLiteral("Forex")), 3);
    EXPECT_EQ(Symbols.SymbolsArrayInGroup(QStringLiteral("Forex")), (QStringList{"MMM", "ZZZ", "AAA"}));
    ASSERT_NE(Symbols.ByName(QStringLiteral("AAA"))->SymbolGroup(), nullptr);
    EXPECT_EQ(Symbols.ByName(QStringLiteral("AAA"))->SymbolGroup()->Name, QStringLiteral("Forex"));
    // Only a group with ID 1 is installed, so ID 0 resolves to no group.
    EXPECT_EQ(First->SymbolGroup(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Option positions

TEST_F(TReferenceTables, OptionWinBorders) {
    // Five digits make a point 0.00001; the interval of an option is counted in these points.
    AddServerSymbol(QStringLiteral("EURUSD"), 5, 1.2003, 1.2005);
    struct TCase {
        TOptionType Type;
        TOptionDirection Direction;
        int Interval;
        double Price;
        bool Win;
    };
    // The borders lie at the open price plus and minus the interval: 1.2 + 50 * 0.00001 = 1.2005
    // and 1.2 - 0.0005 = 1.1995. The price 1.2004995 misses the upper border by 0.0000005, less
    // than the tolerance, and still touches it; 1.20049 misses it by a whole point and does not.
    const TCase Cases[] = {
        // One Touch, border 1.20050, tolerance 1e-6.
        {otOneTouch, odTop, 50, 1.20050, true},
        {otOneTouch, odTop, 50, 1.2006, true},
        {otOneTouch, odTop, 50, 1.2004995, true},
        {otOneTouch, odTop, 50, 1.20049, false},
        {otOneTouch, odBottom, 50, 1.19950, true},
        {otOneTouch, odBottom, 50, 1.19951, false},
        // Express and Classic: strictly beyond the tolerance.
        {otExpress, odHighExpress, 0, 1.2, false},
        {otExpress, odHighExpress, 0, 1.2000005, false},
        {otExpress, odHighExpress, 0, 1.20001, true},
        {otExpress, odLowExpress, 0, 1.19999, true},
        {otClassic, odHighClassic, 0, 1.20001, true},
        {otClassic, odLowClassic, 0, 1.20001, false},
        // Range: inside includes the borders, outside is strict.
        {otRange, odInside, 50, 1.2005, true},
        {otRange, odInside, 50, 1.1995, true},
        {otRange, odInside, 50, 1.20051, false},
        {otRange, odOutside, 50, 1.2005, false},
        {otRange, odOutside, 50, 1.20051, true},
        {otRange, odOutside, 50, 1.19949, true},
        // A direction of another type never wins.
        {otExpress, odTop, 50, 2.0, false},
        {otRange, odHighExpress, 50, 2.0, false},
    };
    for (const TCase& C : Cases) {
        TOptionPosition P = Option(C.Type, C.Direction, 1.2, C.Interval);
        // IsWin takes the price by reference and can replace it, so it gets a copy rather than the
        // constant table entry.
        double Price = C.Price;
        // An arbitrary start value shows that IsWin sets the tolerance itself, even for a
        // direction that does not belong to the type.
        double Epsilon = 123;
        EXPECT_EQ(P.IsWin(Price, Epsilon), C.Win)
            << int(C.Type) << "/" << int(C.Direction) << " at " << C.Price;
        EXPECT_NEAR(Epsilon, 1e-6, 1e-12);
    }
    // -1 means the current bid, handed back to the caller.
    TOptionPosition P = Option(otExpress, odHighExpress, 1.2);
    double Price = -1;
    double Epsilon = 0;
    EXPECT_TRUE(P.IsWin(Price, Epsilon));
    // The bid is used and not the ask of 1.2005; at 1.2003 it lies above the open price of 1.2, so
    // the option wins.
    EXPECT_DOUBLE_EQ(Price, 1.2003);
}

TEST_F(TReferenceTables, OptionPayoutAndProfit) {
    AddServerSymbol(QStringLiteral("EURUSD"), 5, 1.2003, 1.2005);
    struct TCase {
        bool EarlyClosed;
        bool EqualityIsLoss;
        double Price;
        double Payout;
    };
    const TCase Cases[] = {
        {false, false, 1.2001, 180}, // won: investment plus 80 %
        {false, false, 1.1999, 0},   // lost
        {false, false, 1.2, 100},    // equal price: the investment comes back
        {false, true, 1.2, 0},       // unless equality counts as a loss
        {true, false, 1.1999, 90},   // closed early: investment less the 10 % fee, whatever the price
        {true, false, 1.3, 90},
    };
    for (const TCase& C : Cases) {
        TOptionPosition P = Option(otExpress, odHighExpress, 1.2);
        // The fee is set in every case but only counts when the option was closed early: the first
        // row still pays the full 180.
        P.EarlyClosing = 10;
        P.IsEarlyClosing = C.EarlyClosed;
        P.OptionEqualityPrices = C.EqualityIsLoss;
        EXPECT_DOUBLE_EQ(P.Payout(C.Price), C.Payout) << C.Price;
        // Profit is the payout less the investment of 100, so the six rows give 80, -100, 0, -100,
        // -10 and -10.
        EXPECT_DOUBLE_EQ(P.Profit(C.Price), C.Payout - 100) << C.Price;
    }
    TOptionPosition P = Option(otExpress, odHighExpress, 1.2);
    EXPECT_DOUBLE_EQ(P.Profit(-1), 80) << "at the current bid 1.2003";
    P.EarlyClosing = 10;
    // 10 % of the investment of 100; the fee is an amount of money, while EarlyClosing is a
    // percentage.
    EXPECT_DOUBLE_EQ(P.FeePerEarlyClosing(), 10);
}

TEST_F(TReferenceTables, OptionOfAnUnknownSymbolIsNotInTheMoney) {
    QStringList Logged;
    // The sink keeps a reference to the local Logged, so it has to be removed before the test
    // returns.
    SetLogSink([&](const QString& Text, const QString&, int, int) { Logged << Text; });
    TOptionPosition P = Option(otExpress, odHighExpress, 1.2);
    P.SymbolName = QStringLiteral("NOPE");
    // A price of 5 is far above the open price of 1.2. The option would win with a known symbol,
    // so the refusal can only come from the failed lookup.
    double Price = 5;
    double Epsilon = 0;
    EXPECT_FALSE(P.IsWin(Price, Epsilon));
    // An unknown symbol counts as a loss: payout 0 less the investment of 100.
    EXPECT_DOUBLE_EQ(P.Profit(5), -100);
    // Removed before the ASSERT below, which leaves the function at once when it fails.
    SetLogSink(nullptr);
    ASSERT_FALSE(Logged.isEmpty());
    // Only the first message is compared, since the Profit call above may have logged as well.
    EXPECT_EQ(Logged.first(),
              QStringLiteral("Error in TOptionPosition.IsWin: SymbolName \"NOPE\" not found in SymbolsList"));
}

TEST_F(TReferenceTables, OptionExpiryAndEarlyClosingFollowTheClock) {
    AddServerSymbol(QStringLiteral("EURUSD"), 5, 1.2003, 1.2005);
    // An interval of one point puts the upper border at 1.20001.
    TOptionPosition P = Option(otOneTouch, odTop, 1.2, 1);
    P.OpenDate = Now - 1.0 / 24;
    P.ExpiryDate = Now + 1.0 / 24; // 13:00
    // StopLine is in seconds: 600 seconds before 13:00.
    P.StopLine = 600;              // early closing until 12:50
    P.EarlyClosing = 10;
    const double Minute = 1.0 / 1440;
    struct TCase {
        TDateTime Clock;
        TDateTime CheckTime; // 0: now
        bool Forbidden;
        bool Expired;
    };
    // The table is filled while Now is still noon, so its times stay fixed when the loop moves the
    // clock. 12:49 is still allowed and 12:50 no longer is, so the stop time itself is excluded.
    // That row is forbidden but not expired, because expiry looks at the clock and not at
    // CheckTime. Read literally, the last CheckTime would be half a second after midnight on 30
    // December 1899.
    const TCase Cases[] = {
        {Now, 0, false, false},
        {Now, Now + 49 * Minute, false, false},
        {Now, Now + 50 * Minute, true, false},          // at the stop time
        {Now + 61 * Minute, 0, true, true},             // past expiry
        {DT(2026, 12, 13, 12, 0), 0, true, false},      // a Sunday: no session
        {Now + 0.4 / 86400, 0.5 / 86400, false, false}, // within a second of 0 means now
    };
    for (const TCase& C : Cases) {
        Now = C.Clock;
        EXPECT_EQ(P.IsEarlyClosingForbidden(C.CheckTime), C.Forbidden) << C.Clock << " " << C.CheckTime;
        EXPECT_EQ(P.IsExpiration(), C.Expired) << C.Clock;
    }
    // The last case left the clock 0.4 seconds past noon.
    Now = DT(2026, 12, 14, 12, 0);
    EXPECT_NEAR(P.GetStopTime(), Now + 50 * Minute, 1e-9);
    EXPECT_TRUE(P.IsOneTouchByWinExpiration(-1)) << "bid 1.2003 passed the border 1.20001";
    // The early win by touch counts only before the expiry time; at 13:00 sharp it no longer does,
    // although the bid is still past the border.
    Now = P.ExpiryDate;
    EXPECT_FALSE(P.IsOneTouchByWinExpiration(-1));

    TOptionPosition NoFee = P;
    NoFee.EarlyClosing = 0;
    NoFee.StopLine = 0;
    // Back to noon, where P itself may be closed early as the first case shows. Each refusal below
    // therefore comes from the fields changed in that copy and not from the time.
    Now = DT(2026, 12, 14, 12, 0);
    EXPECT_TRUE(NoFee.IsEarlyClosingForbidden(0));
    TOptionPosition Closed = P;
    Closed.IsEarlyClosing = true;
    EXPECT_TRUE(Closed.IsEarlyClosingForbidden(0));
    TOptionPosition Unknown = P;
    Unknown.SymbolName = QStringLiteral("NOPE");
    EXPECT_TRUE(Unknown.IsEarlyClosingForbidden(0));
}

TEST_F(TReferenceTables, OptionPositionsOfAnAccount) {
    AddServerSymbol(QStringLiteral("EURUSD"), 5, 1.2003, 1.2005);
    TOptionPositions Options;
    // At the bid of 1.2003 the high option opened at 1.2 wins and the low one loses. Third is a
    // copy of Lost under its own ID.
    TOptionPosition Won = Option(otExpress, odHighExpress, 1.2);
    Won.ID = 1;
    Won.SettingName = QStringLiteral("Fast");
    TOptionPosition Lost = Option(otExpress, odLowExpress, 1.2);
    Lost.ID = 2;
    TOptionPosition Third = Lost;
    Third.ID = 3;
    EXPECT_TRUE(Options.IsOptionPositionAdded(Won));
    // The same ID a second time is refused, and the length stays at three in the end.
    EXPECT_FALSE(Options.IsOptionPositionAdded(Won));
    Options.IsOptionPositionAdded(Lost);
    Options.IsOptionPositionAdded(Third);
    EXPECT_EQ(Options.Length(), 3);
    EXPECT_DOUBLE_EQ(Options.Investments(), 300);
    EXPECT_EQ(Options.FormattedInvestments(), QStringLiteral("300.00"));
    EXPECT_DOUBLE_EQ(Options.Profit(), 80 - 100 - 100);
    EXPECT_TRUE(Options.IsContains(QStringLiteral("Fast")));
    EXPECT_TRUE(Options.IsContainsSymbol(QStringLiteral("EURUSD")));
    // Unlike the margin, this lookup compares the symbol name with regard to case.
    EXPECT_FALSE(Options.IsContainsSymbol(QStringLiteral("eurusd")));

    Options.DeleteOptionPosition(2);
    ASSERT_EQ(Options.Length(), 2);
    EXPECT_EQ(Options.GetItem(0)->ID, 1);
    EXPECT_EQ(Options.GetItem(1)->ID, 3);
    // An unknown ID removes nothing.
    Options.DeleteOptionPosition(99);
    EXPECT_EQ(Options.Length(), 2);
    // Options are handed out by value here, so a miss is an option with ID -1 and not a null
    // pointer.
    EXPECT_EQ(Options.ByID(2).ID, -1);

    TOptionPositions Changes;
    TOptionPosition Changed = Third;
    Changed.InvestmentSum = 50;
    Changes.Add(Changed);
    TOptionPosition Stranger = Third;
    Stranger.ID = 77;
    Changes.Add(Stranger);
    // Changes are matched by ID: option 3 takes over the investment of 50, and the stranger 77 is
    // passed over.
    Options.UpdateExisting(Changes);
    EXPECT_EQ(Options.Length(), 2) << "positions unknown here are not added";
    EXPECT_EQ(Options.ByID(3).InvestmentSum, 50);

    // The account counts option profit in its equity and the investments in its margin.
    TTrader T(1);
    // Equity is 1000 + 80 = 1080 and the margin is the investment of 100. Free equity is 1000 -
    // 100 = 900 and not 980.
    T.CurrentSums.SumInput = 1000;
    T.EditOptionPositions().IsOptionPositionAdded(Won);
    EXPECT_DOUBLE_EQ(T.Equity(), 1080);
    EXPECT_DOUBLE_EQ(T.Margin(), 100);
    EXPECT_DOUBLE_EQ(T.FreeEquity(), 900) << "free margin leaves the open option profit out";
    EXPECT_TRUE(T.HasOptionPositon(QStringLiteral("EURUSD")));
}

TEST_F(TReferenceTables, OptionDealTexts) {
    AddServerSymbol(QStringLiteral("EURUSD"), 5);
    TOptionDeal Deal;
    Deal.SymbolName = QStringLiteral("EURUSD");
    Deal.OpenPrice = 1.2;
    Deal.TopBorderPrice = 1.2005;
    Deal.InvestmentSum = 100;
    Deal.Payout = 180;
    EXPECT_EQ(Deal.FormattedOpenPrice(), QStringLiteral("1.20000"));
    EXPECT_EQ(Deal.GetFormattedTopBorderPrice(), QStringLiteral("1.20050"));
    // No bottom border was set, and an unset border gives an empty text instead of a zero price.
    EXPECT_EQ(Deal.GetFormattedBottomBorderPrice(), QString());
    EXPECT_EQ(Deal.FormattedProfit(), QStringLiteral("80.00"));
    Deal.SymbolName = QStringLiteral("NOPE");
    // Without the symbol the number of digits is unknown: the open price is written without
    // padding zeros, and the border text stays empty.
    EXPECT_EQ(Deal.FormattedOpenPrice(), QStringLiteral("1.2"));
    EXPECT_EQ(Deal.GetFormattedTopBorderPrice(), QString());
}
