// The trade requests against the recording connection object: the exact values each queues, the
// refusals (what they show and release, and that nothing is queued), and the copy-trading slot that
// only the request's own refusal or answer fills.

#include "Trading_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "trading/rules/TradeRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Structure;
using namespace TradeRequests;
using RequestCatalogue::SameValue;

namespace {

constexpr std::uint8_t Buy = 105;
constexpr std::uint8_t Sell = 104;
constexpr int Account = 7;

class TradeRequestsTest : public ::testing::Test {
protected:
    TradeRequestsTest() {
        Deposit = M.AddSymbol("USDUSD", ctForex, 1, 100, 1, 1);
        Symbol = M.AddSymbol("EURUSD", ctForex, 100000, 100, 1.1, 1.2, 5);
        Symbol->StopLevel = 10;
        Group = M.AddGroup(1, "USD", ps0_01, false, Deposit, 0);
        Trader = M.AddTrader(Account, Group, 100, 10000);
    }

    void ExpectQueued(int Code, const std::vector<TWireValue>& Want) {
        ASSERT_EQ(Host.Requests.Pushed.size(), 1u);
        auto& Pending = Host.Requests.Last();
        EXPECT_EQ(Pending.Request()->MessageCode, Code);
        EXPECT_EQ(Pending.Priority, mptHigh);
        EXPECT_EQ(Pending.RepeatCount(), 1);
        const auto& Got = Pending.Request()->ListParameters;
        ASSERT_EQ(size_t(Got.size()), Want.size());
        for (size_t N = 0; N < Want.size(); ++N) {
            EXPECT_TRUE(SameValue(Got[qsizetype(N)], Want[N])) << "value #" << N + 1;
        }
    }

    bool Open(double Volume, std::uint8_t Side = Buy, double Price = -1, bool IsAutotrading = false,
              const QString& SymbolName = "EURUSD", int TraderID = Account) {
        return OpenMarketPosition(Host, TraderID, SymbolName, Side, Trader->Equity(), Volume, 0, 0, 0, 0, false,
                                  IsAutotrading, Price);
    }

    TTradeModel M;
    TRecordingTradeHost Host{M};
    TSymbol* Deposit = nullptr;
    TSymbol* Symbol = nullptr;
    TGroup* Group = nullptr;
    TTrader* Trader = nullptr;
};

// --- Market orders ---

TEST_F(TradeRequestsTest, MarketBuyGoesAtTheAskWithTheStopLevelAsDeviation) {
    EXPECT_TRUE(OpenMarketPosition(Host, Account, "eurusd", Buy, 10000, 1, 1.3, -5, 40, 0, true, false, -1));
    ExpectQueued(1066, {I(Account), I(0), S("EURUSD"), D(1), B(Buy), D(1.2), I(10), D(1.3), D(0), L(true), I(40),
                        I(0), L(false), S("")});
    EXPECT_TRUE(Host.Events.isEmpty());
}

TEST_F(TradeRequestsTest, MarketSellGoesAtTheBidWithTheFixedDeviationWithoutStopLevel) {
    Host.StopLevelSetting = false;
    EXPECT_TRUE(Open(0.5, Sell));
    ExpectQueued(1066, {I(Account), I(0), S("EURUSD"), D(0.5), B(Sell), D(1.1), I(10000), D(0), D(0), L(false),
                        I(0), I(0), L(false), S("")});
}

TEST_F(TradeRequestsTest, TheManagersPriceTravelsWithTheLargestDeviationAndItsFlag) {
    EXPECT_TRUE(Open(1, Buy, 1.2345, true));
    ExpectQueued(1066, {I(Account), I(0), S("EURUSD"), D(1), B(Buy), D(1.2345), I(2147483647), D(0), D(0), L(false),
                        I(0), I(0), L(true), S(""), L(true)});
}

struct TRefusal {
    const char* Name;
    std::function<void(TRecordingTradeHost&, TTradeModel&, TTrader&)> Setup;
    double Volume;
    std::uint8_t Side;
    QString SymbolName;
    int TraderID;
    QStringList Events;
    TRequestResult SlotResult;
};

class MarketRefusalTest : public TradeRequestsTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(MarketRefusalTest, SendsNothingSaysWhyAndReleasesTheWindows) {
    const TRefusal& C = GetParam();
    if (C.Setup) {
        C.Setup(Host, M, *Trader);
    }
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(Account, Slot);
    EXPECT_FALSE(Open(C.Volume, C.Side, -1, true, C.SymbolName, C.TraderID));
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    EXPECT_EQ(Host.Events, C.Events);
    if (C.TraderID == Account) {
        EXPECT_TRUE(Slot->TradeOperationResultWasReceived());
        EXPECT_EQ(Slot->TradeOperationResult(), C.SlotResult);
    }
}

QString Notice(int Ms, const QString& Text) {
    return QStringLiteral("Notice %1 %2").arg(Ms).arg(Text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarketRefusalTest,
    ::testing::Values(
        TRefusal{"NotEnoughMoney", nullptr, 11, Buy, "EURUSD", Account,
                 {Notice(3000, cTFWErrorNoMany), "UnlockAll"}, rrMarginLevel},
        // Three items at a limit of three, and four (more than the limit): both refused.
        TRefusal{"OrderLimitReached",
                 [](TRecordingTradeHost&, TTradeModel& M, TTrader& T) {
                     T.OrderLevel = 3;
                     TSymbol* S = M.Data.Symbols()->GetSymbolByName("EURUSD");
                     M.AddPosition(&T, 1, S, Buy, 0.01, 10);
                     M.AddPosition(&T, 2, S, Buy, 0.01, 10);
                     M.AddPendingOrder(&T, 3, S, 100, 0.01, 1.0);
                 },
                 0.01, Buy, "EURUSD", Account, {Notice(3000, cWCTPendingOrderForm), "UnlockAll"}, rrTooManyOrders},
        TRefusal{"OrderLimitExceeded",
                 [](TRecordingTradeHost&, TTradeModel& M, TTrader& T) {
                     T.OrderLevel = 3;
                     TSymbol* S = M.Data.Symbols()->GetSymbolByName("EURUSD");
                     for (int ID = 1; ID <= 4; ++ID) {
                         M.AddPosition(&T, ID, S, Buy, 0.01, 10);
                     }
                 },
                 0.01, Buy, "EURUSD", Account, {Notice(3000, cWCTPendingOrderForm), "UnlockAll"}, rrTooManyOrders},
        // The deposit currency has no quote: its rate is unknown, the margin cannot be judged.
        TRefusal{"UnknownRate",
                 [](TRecordingTradeHost&, TTradeModel& M, TTrader&) {
                     TSymbol* D = M.Data.Symbols()->GetSymbolByName("USDUSD");
                     D->SetBid(0);
                     D->SetAsk(0);
                 },
                 0.01, Buy, "EURUSD", Account, {Notice(3000, cTFWErrorNoRate), "UnlockAll"}, rrMarginLevel},
        // A leverage of 0 gives no margin: the equity would stand in for it and pass any order.
        TRefusal{"LeverageZero", [](TRecordingTradeHost&, TTradeModel&, TTrader& T) { T.Leverage = 0; }, 0.01, Buy,
                 "EURUSD", Account,
                 {Notice(3000, QStringLiteral("The account's leverage is 0: the order's margin cannot be computed")),
                  "UnlockAll"},
                 rrMarginLevel},
        // A margin of 0 from the symbol's own figures is no margin either.
        TRefusal{"MarginZero",
                 [](TRecordingTradeHost&, TTradeModel& M, TTrader&) {
                     TSymbol* S = M.Data.Symbols()->GetSymbolByName("EURUSD");
                     S->CalculationTypeID = ctCFD;
                     S->SetBid(0);
                     S->SetAsk(0);
                 },
                 0.01, Buy, "EURUSD", Account,
                 {Notice(3000, QStringLiteral("The order's margin cannot be computed")), "UnlockAll"}, rrMarginLevel},
        TRefusal{"UnknownSymbol", nullptr, 0.01, Buy, "XXXYYY", Account,
                 {Notice(3000, cWCTPendingOrderFormErrorfininst), "UnlockAll"}, rrSymbolNotFound},
        TRefusal{"UnknownAccount", nullptr, 0.01, Buy, "EURUSD", 99, {Notice(3000, cMFAccountNotfound), "UnlockAll"},
                 rrErrorOnServer},
        TRefusal{"ZeroVolume", nullptr, 0, Buy, "EURUSD", Account, {Notice(3000, cTFWWrongVolume), "UnlockAll"},
                 rrOperationForbidden},
        TRefusal{"NegativeVolume", nullptr, -1, Buy, "EURUSD", Account, {Notice(3000, cTFWWrongVolume), "UnlockAll"},
                 rrOperationForbidden},
        TRefusal{"NaNVolume", nullptr, std::numeric_limits<double>::quiet_NaN(), Buy, "EURUSD", Account,
                 {Notice(3000, cTFWWrongVolume), "UnlockAll"}, rrOperationForbidden},
        TRefusal{"NoSide", nullptr, 0.01, 100, "EURUSD", Account, {Notice(3000, cSMTOperationForbidden), "UnlockAll"},
                 rrOperationForbidden},
        TRefusal{"NotConnected", [](TRecordingTradeHost& H, TTradeModel&, TTrader&) { H.Connected = false; }, 0.01, Buy,
                 "EURUSD", Account, {Notice(5000, cSMSNoConnections), "UnlockAll"}, rrNoConnection},
        TRefusal{"NoConnectionObject", [](TRecordingTradeHost& H, TTradeModel&, TTrader&) { H.HasServer = false; },
                 0.01, Buy, "EURUSD", Account, {Notice(5000, cSMSNoConnections), "UnlockAll"}, rrNoConnection},
        TRefusal{"NoServerSymbols", [](TRecordingTradeHost& H, TTradeModel&, TTrader&) { H.HasServerSymbols = false; },
                 0.01, Buy, "EURUSD", Account, {Notice(5000, cSMSNoConnections), "UnlockAll"}, rrNoConnection}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TradeRequestsTest, MoneyModeSkipsTheMarginButNotTheOtherChecks) {
    Group->TradingInMoney = true;
    // An amount far beyond any margin: only minimum deposit and bonuses could refuse.
    EXPECT_TRUE(Open(1000000));
    EXPECT_EQ(Host.Requests.Pushed.size(), 1u);
    Trader->MinDeposit = 20000;
    EXPECT_FALSE(Open(1));
    EXPECT_EQ(Host.Requests.Pushed.size(), 1u);
}

// --- The copy-trading answer slot ---

TEST_F(TradeRequestsTest, OnlyTheRequestsOwnAnswerFillsTheSlot) {
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(Account, Slot);

    EXPECT_TRUE(Open(0.01, Buy, -1, true));
    ASSERT_EQ(Host.Requests.Pushed.size(), 1u);
    EXPECT_FALSE(Slot->TradeOperationResultWasReceived());

    // The manager's own open and close of the same account: answered, the slot untouched.
    M.AddPosition(Trader, 5, Symbol, Buy, 1, 1000);
    EXPECT_TRUE(Open(0.01, Buy, -1, false));
    Host.AnswerLast(rrSuccess);
    EXPECT_TRUE(SendClosePosition(Host, Account, 5, false, 1));
    Host.AnswerLast(rrMarginLevel);
    EXPECT_FALSE(Slot->TradeOperationResultWasReceived());

    // Its own answer fills it, and still reaches the answer handler.
    auto& Own = *Host.Requests.Pushed[0];
    Own.OnAnswer()(Own.Request(), nullptr, rrQuoteIsChanged);
    EXPECT_TRUE(Slot->TradeOperationResultWasReceived());
    EXPECT_EQ(Slot->TradeOperationResult(), rrQuoteIsChanged);
    EXPECT_EQ(Host.Answers, QList<int>({int(rrSuccess), int(rrMarginLevel), int(rrQuoteIsChanged)}));
    // Delivered once: a repeated call changes nothing.
    Own.OnAnswer()(Own.Request(), nullptr, rrSuccess);
    EXPECT_EQ(Slot->TradeOperationResult(), rrQuoteIsChanged);
}

TEST_F(TradeRequestsTest, TheLateAnswerOfAnEarlierRequestDoesNotFillTheSlot) {
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(Account, Slot);
    M.AddPosition(Trader, 5, Symbol, Sell, 1, 1000);
    EXPECT_TRUE(Open(0.01, Buy, -1, true));                    // waited for, then given up
    EXPECT_TRUE(SendClosePosition(Host, Account, 5, true, 1)); // the one waited for now
    ASSERT_EQ(Host.Requests.Pushed.size(), 2u);
    auto& Early = *Host.Requests.Pushed[0];
    Early.OnAnswer()(Early.Request(), nullptr, rrMarginLevel);
    EXPECT_FALSE(Slot->TradeOperationResultWasReceived());
    Host.AnswerLast(rrSuccess);
    EXPECT_TRUE(Slot->TradeOperationResultWasReceived());
    EXPECT_EQ(Slot->TradeOperationResult(), rrSuccess);
}

TEST_F(TradeRequestsTest, AManagersRefusedOrderLeavesTheSlotAlone) {
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(Account, Slot);
    EXPECT_FALSE(Open(11, Buy, -1, false));
    EXPECT_FALSE(Slot->TradeOperationResultWasReceived());
    // Without copy trading the requests neither fail nor report.
    Host.Slots.clear();
    EXPECT_TRUE(Open(0.01, Buy, -1, true));
    Host.AnswerLast(rrSuccess);
    EXPECT_EQ(Host.Answers, QList<int>({int(rrSuccess)}));
}

// --- Pending orders ---

struct TStopLevelCase {
    const char* Name;
    std::uint8_t Side;
    std::uint8_t Kind;
    double Price;
    bool Passes;
};

class StopLevelTest : public TradeRequestsTest, public ::testing::WithParamInterface<TStopLevelCase> {};

TEST_P(StopLevelTest, PriceMustStayOutsideTheStopLevel) {
    const TStopLevelCase& C = GetParam();
    EXPECT_EQ(SendPendingOrder(Host, Account, C.Kind, "EURUSD", 0.1, C.Side, C.Price, false, false, 0, 0), C.Passes);
    EXPECT_EQ(Host.Requests.Pushed.size(), C.Passes ? 1u : 0u);
    if (C.Passes) {
        EXPECT_TRUE(Host.Events.isEmpty());
    } else {
        EXPECT_EQ(Host.Events, QStringList({Notice(3000, cTFWErrorStolLevel), "UnlockAll"}));
    }
}

// Bid 1.1, Ask 1.2, stop level 10 points of 0.00001.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StopLevelTest,
    ::testing::Values(TStopLevelCase{"BuyLimitAtTheLevel", Buy, 100, 1.1999, true},
                      TStopLevelCase{"BuyLimitOnePointInside", Buy, 100, 1.19991, false},
                      TStopLevelCase{"BuyStopAtTheLevel", Buy, 102, 1.2001, true},
                      TStopLevelCase{"BuyStopInside", Buy, 102, 1.2, false},
                      TStopLevelCase{"SellLimitAtTheLevel", Sell, 101, 1.1001, true},
                      TStopLevelCase{"SellLimitInside", Sell, 101, 1.10009, false},
                      TStopLevelCase{"SellStopBelow", Sell, 103, 1.05, true},
                      TStopLevelCase{"SellStopInside", Sell, 103, 1.09995, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TradeRequestsTest, NewPendingOrderValues) {
    EXPECT_TRUE(SendPendingOrder(Host, Account, 100, "EURUSD", 0.3, Buy, 1.15, true, false, 1.25, 1.05));
    ExpectQueued(1067, {I(Account), B(100), S("EURUSD"), D(0.3), D(1.15), D(1.25), D(0), S("")});
}

TEST_F(TradeRequestsTest, ChangedPendingOrderValues) {
    M.AddPendingOrder(Trader, 44, Symbol, 103, 0.3, 1.0);
    EXPECT_TRUE(SendPendingOrder(Host, Account, 103, "EURUSD", 0.2, Sell, 1.05, false, true, 0.9, 1.07, 44));
    ExpectQueued(2008, {I(Account), I(44), B(103), S("EURUSD"), D(0.2), B(Sell), D(1.05), D(0), D(1.07)});
}

TEST_F(TradeRequestsTest, AStopLimitOrdersChangeSendsNothing) {
    M.AddPendingOrder(Trader, 45, Symbol, 104, 0.1, 1.25);
    EXPECT_FALSE(SendPendingOrder(Host, Account, 104, "EURUSD", 0.1, Buy, 1.3, false, false, 0, 0, 45));
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    EXPECT_EQ(Host.Events, QStringList({"UnlockAll"}));
}

struct TPendingRefusal {
    const char* Name;
    std::function<void(TRecordingTradeHost&, TTradeModel&, TTrader&)> Setup;
    std::uint8_t Side;
    std::uint8_t Kind;
    QString SymbolName;
    double Volume;
    double Price;
    int OrderNumber;
    QStringList Events;
};

class PendingRefusalTest : public TradeRequestsTest, public ::testing::WithParamInterface<TPendingRefusal> {};

TEST_P(PendingRefusalTest, SendsNothingAndSaysWhy) {
    const TPendingRefusal& C = GetParam();
    if (C.Setup) {
        C.Setup(Host, M, *Trader);
    }
    EXPECT_FALSE(
        SendPendingOrder(Host, Account, C.Kind, C.SymbolName, C.Volume, C.Side, C.Price, false, false, 0, 0, C.OrderNumber));
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    EXPECT_EQ(Host.Events, C.Events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingRefusalTest,
    ::testing::Values(
        TPendingRefusal{"UnknownSymbol", nullptr, Buy, 100, "XXX", 0.1, 1.0, -1,
                        {Notice(3000, cWCTPendingOrderFormErrorfininst), "UnlockAll"}},
        // A kind of the other side is refused aloud, never silently.
        TPendingRefusal{"KindOfTheOtherSide", nullptr, Sell, 100, "EURUSD", 0.1, 1.0, -1,
                        {Notice(3000, cSMTOperationForbidden), "UnlockAll"}},
        TPendingRefusal{"UnknownKind", nullptr, Buy, 106, "EURUSD", 0.1, 1.0, -1,
                        {Notice(3000, cSMTOperationForbidden), "UnlockAll"}},
        // A stop-limit order never passes, wherever its price is, and nothing is said.
        TPendingRefusal{"BuyStopLimit", nullptr, Buy, 104, "EURUSD", 0.1, 1.25, -1, {"UnlockAll"}},
        TPendingRefusal{"SellStopLimit", nullptr, Sell, 105, "EURUSD", 0.1, 1.0, -1, {"UnlockAll"}},
        TPendingRefusal{"ZeroVolume", nullptr, Buy, 100, "EURUSD", 0, 1.0, -1,
                        {Notice(3000, cTFWWrongVolume), "UnlockAll"}},
        TPendingRefusal{"ZeroPrice", nullptr, Buy, 100, "EURUSD", 0.1, 0, -1, {Notice(3000, cTFWWrongPrice), "UnlockAll"}},
        TPendingRefusal{"OrderLimit",
                        [](TRecordingTradeHost&, TTradeModel& M, TTrader& T) {
                            T.OrderLevel = 1;
                            M.AddPendingOrder(&T, 3, M.Data.Symbols()->GetSymbolByName("EURUSD"), 100, 0.01, 1.0);
                        },
                        Buy, 100, "EURUSD", 0.1, 1.0, -1, {Notice(3000, cWCTPendingOrderForm), "UnlockAll"}},
        // Both reasons are told.
        TPendingRefusal{"OrderLimitAndStopLevel",
                        [](TRecordingTradeHost&, TTradeModel& M, TTrader& T) {
                            T.OrderLevel = 1;
                            M.AddPendingOrder(&T, 3, M.Data.Symbols()->GetSymbolByName("EURUSD"), 100, 0.01, 1.0);
                        },
                        Buy, 100, "EURUSD", 0.1, 1.2, -1,
                        {Notice(3000, cTFWErrorStolLevel), Notice(3000, cWCTPendingOrderForm), "UnlockAll"}},
        // A change names an order the account holds.
        TPendingRefusal{"ChangeOfAnUnknownOrder", nullptr, Buy, 100, "EURUSD", 0.1, 1.0, 77,
                        {Notice(3000, cSMTOperationForbidden), "UnlockAll"}},
        TPendingRefusal{"NotConnected", [](TRecordingTradeHost& H, TTradeModel&, TTrader&) { H.Connected = false; }, Buy,
                        100, "EURUSD", 0.1, 1.0, -1, {Notice(5000, cSMSNoConnections), "UnlockAll"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Closing positions ---

TEST_F(TradeRequestsTest, CloseAtTheMarketTakesTheClosingSidesPrice) {
    TPosition* P = M.AddPosition(Trader, 12, Symbol, Buy, 2, 2000);
    P->TP = 1.3;
    P->SL = 1.0;
    EXPECT_TRUE(SendClosePosition(Host, Account, 12, false, 1.5));
    ExpectQueued(1039, {I(Account), I(12), D(1.5), S("EURUSD"), B(Buy), D(1.1), I(10), D(1.3), D(1.0), L(false)});
}

TEST_F(TradeRequestsTest, CloseOfASellAtTheManagersPrice) {
    M.AddPosition(Trader, 13, Symbol, Sell, 2, 2000);
    EXPECT_TRUE(SendClosePosition(Host, Account, 13, true, 2, 1.25));
    ExpectQueued(1039, {I(Account), I(13), D(2), S("EURUSD"), B(Sell), D(1.25), I(2147483647), D(0), D(0), L(true),
                        L(true)});
    Host.Requests.Pushed.clear();
    EXPECT_TRUE(SendClosePosition(Host, Account, 13, false, 2));
    ExpectQueued(1039, {I(Account), I(13), D(2), S("EURUSD"), B(Sell), D(1.2), I(10), D(0), D(0), L(false)});
}

TEST_F(TradeRequestsTest, CloseRefusalsUnlockTheCallerAndTellTheSlot) {
    M.AddPosition(Trader, 12, Symbol, Buy, 2, 2000);
    auto Slot = std::make_shared<TAutoTradingAnswerSlot>();
    Host.Slots.insert(Account, Slot);
    const QString Caller = WindowClass::TClosePositionFrm;

    Host.Connected = false;
    EXPECT_FALSE(SendClosePosition(Host, Account, 12, true, 1, -1, Caller));
    EXPECT_EQ(Host.Events, QStringList({Notice(5000, cSMSNoConnections), "Unlock " + Caller}));
    EXPECT_EQ(Slot->TradeOperationResult(), rrNoConnection);
    Host.Connected = true;

    struct TCase {
        int PositionID;
        double Volume;
        QString Text;
    };
    for (const TCase& C : {TCase{99, 1, QString(cMCPPositionNotFound).replace("%s", "99")},
                           TCase{12, 2.5, cTFWWrongVolume}, TCase{12, 0, cTFWWrongVolume}}) {
        Host.Events.clear();
        EXPECT_FALSE(SendClosePosition(Host, Account, C.PositionID, false, C.Volume, -1, Caller));
        EXPECT_EQ(Host.Events, QStringList({Notice(3000, C.Text), "Unlock " + Caller}));
    }
    EXPECT_TRUE(Host.Requests.Pushed.empty());
    // The whole volume of a position closes.
    EXPECT_TRUE(SendClosePosition(Host, Account, 12, false, 2));
}

} // namespace
