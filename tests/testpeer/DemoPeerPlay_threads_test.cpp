// What the demo peer plays on its switches, as the console's link receives it: records last first,
// the requester's messages ahead of a trading request's result or behind it, a late result (also
// one past the link's read time-out while the listing came at once), the positions before a close's
// result, quotes and the server time on clocks of their own, no time message at login; and a close
// at the manager's own price. The default run is checked beside them.

#include "DemoPeer_fixture.h"

#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The request a case sends, and the listing of the account that follows it.
enum TAction { acOpen, acClose, acPending, acOption };

struct TListingLayout {
    int Code;
    int Header; // values before the first record
    int Record; // values per record (the record's ID first)
};

TListingLayout LayoutOf(TAction Action) {
    switch (Action) {
    case acPending:
        return {18, 2, 11};
    case acOption:
        return {112, 4, 14};
    default:
        return {16, 9, 15};
    }
}

// What the link saw of one trading request.
struct TSeen {
    TRequestResult Result = rrErrorOnServer;
    steady_clock::time_point Sent, Answered;
    qsizetype ListingsAtAnswer = 0; // listings received when the result was handed over
    std::optional<TRecordedMessage> Listing;
    qsizetype ListingIndex = -1, CloseResultIndex = -1; // their places among all messages
    QList<int> ListedIDs;
    QList<int> HeldIDs; // the account's records in the peer's own order, after the request
};

class DemoPeerPlay : public DemoPeerTest {
protected:
    int Account = 0;

    void SetUp() override {
        DemoPeerTest::SetUp();
        Start(20);
        LoginAndLoad();
        Account = Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.Positions.size() >= 2 && !D.FindGroup(A.GroupID)->TradingInMoney)
                    return A.ID;
            return 0;
        });
        ASSERT_GT(Account, 0);
        // No order the moving quotes fill and no option that expires sends a listing of its own
        // meanwhile; the account gets three orders far from the market, so every listing has
        // records to order.
        Peer->WithData([this](TDemoDataSet& D) {
            for (TDemoAccount& Other : D.Accounts) {
                Other.Orders.clear();
                Other.OptionPositions.clear();
            }
            TDemoAccount& A = *D.FindAccount(Account);
            const TDemoSymbol& S = *D.FindSymbol(QStringLiteral("EURUSD"));
            for (int I = 1; I <= 3; ++I) {
                TDemoOrder O;
                O.Symbol = S.Name;
                O.Kind = 100;
                O.Volume = 0.1 * I;
                O.Price = S.Ask - 0.01 * I;
                D.AddOrder(A, O);
            }
            return 0;
        });
    }

    QList<int> Held(TAction Action) {
        return Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = *D.FindAccount(Account);
            QList<int> IDs;
            if (Action == acPending)
                for (const TDemoOrder& O : A.Orders)
                    IDs << O.ID;
            else if (Action == acOption)
                for (const TDemoOptionPosition& O : A.OptionPositions)
                    IDs << O.ID;
            else
                for (const TDemoPosition& P : A.Positions)
                    IDs << P.ID;
            return IDs;
        });
    }

    void Send(TAction Action, TRequestAnswerHandler H, double ManagerPrice = -1) {
        const TDemoPosition First =
            Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(Account)->Positions.front(); });
        switch (Action) {
        case acOpen: {
            Unit_QueryTypes::TOpenPositionParams P;
            P.TraderID = Account;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.2;
            P.OperationType = 105;
            Link->OpenPosition(P, H);
            break;
        }
        case acClose:
            Link->ClosePosition(Account, First.ID, First.Volume, First.Symbol, quint8(First.Type),
                                ManagerPrice > 0 ? ManagerPrice : 0, 0, 0, 0, H, mptHigh, 1, false, QString(),
                                false, ManagerPrice > 0);
            break;
        case acPending: {
            Unit_QueryTypes::TPendingOrderParams P;
            P.TraderID = Account;
            P.OrderType = 100;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.3;
            P.Price = Peer->WithData([](TDemoDataSet& D) {
                return D.FindSymbol(QStringLiteral("EURUSD"))->Ask;
            }) - 0.05;
            Link->OpenPendingOrder(P, H);
            break;
        }
        case acOption: {
            // The longest period: the option does not expire while the test runs.
            const auto [Setting, Row] = Peer->WithData([](TDemoDataSet& D) {
                std::pair<int, int> Found{0, 0};
                int Period = 0;
                for (const TDemoOptionSetting& S : D.OptionSettings)
                    for (const TDemoOptionSetting::TRow& R : S.Rows)
                        if (S.OptionType == 0 && R.Period > Period) {
                            Period = R.Period;
                            Found = {S.ID, R.ID};
                        }
                return Found;
            });
            TOptionPosition O;
            O.TraderID = Account;
            O.Direction = odHighExpress;
            O.OpenPrice = 1.1;
            O.InvestmentSum = 10;
            Link->OpenOptionPosition(O, Row, Setting, H);
            break;
        }
        }
    }

    // Sends one request of the action and waits for its result and the account's listing after it.
    TSeen Trade(TAction Action, double ManagerPrice = -1) {
        const TListingLayout Layout = LayoutOf(Action);
        const qsizetype Mark = MessageCount();
        auto Listings = [&] {
            qsizetype N = 0;
            for (const TRecordedMessage& M : MessagesOf(Layout.Code, Mark))
                N += M.Values.value(0).toInt() == Account ? 1 : 0;
            return N;
        };
        TSeen Seen;
        bool Answered = false;
        Seen.Sent = steady_clock::now();
        Send(
            Action,
            [&](TBaseMessage*, TBaseMessage*, TRequestResult Result) {
                Seen.Answered = steady_clock::now();
                Seen.Result = Result;
                Seen.ListingsAtAnswer = Listings();
                Answered = true;
            },
            ManagerPrice);
        EXPECT_TRUE(PumpUntil([&] { return Answered && Listings() > 0; }))
            << "no result or no listing " << Layout.Code;
        // A close's result and listing come together: both are in once the later one is.
        PumpUntil([&] { return Action != acClose || !MessagesOf(78, Mark).isEmpty(); });
        const QList<TRecordedMessage> All = Messages();
        for (qsizetype I = Mark; I < All.size(); ++I) {
            if (All[I].Code == Layout.Code && All[I].Values.value(0).toInt() == Account && !Seen.Listing) {
                Seen.Listing = All[I];
                Seen.ListingIndex = I;
            }
            if (All[I].Code == 78 && Seen.CloseResultIndex < 0)
                Seen.CloseResultIndex = I;
        }
        if (Seen.Listing)
            for (qsizetype K = Layout.Header; K + Layout.Record <= Seen.Listing->Values.size();
                 K += Layout.Record)
                Seen.ListedIDs << Seen.Listing->Values[K].toInt();
        Seen.HeldIDs = Held(Action);
        return Seen;
    }
};

long long Ms(steady_clock::duration D) {
    return std::chrono::duration_cast<milliseconds>(D).count();
}

// Each switch on the wire, for each kind of listing: the records in the peer's order or last first,
// the listing ahead of the result or behind it (by the gap at least), the result late by the time
// asked, or past the link's read time-out (the link gives up, the listing is in), a close's
// positions before its result. Order within the client is what counts: the times are only held
// against the peer's lower bounds, which no load can shorten.
TEST_F(DemoPeerPlay, EachSwitchShowsOnTheWire) {
    enum TOrder { orAny, orListingFirst, orResultFirst };
    struct TCase {
        const char* Name;
        TDemoPlay Play;
        TOrder Order;
        int ResultNotBeforeMs;  // from the send
        int ListingNotBeforeMs; // from the send
        int ReadTimeoutMs = 0;  // the link's read time-out (0: its own)
        TRequestResult Result = rrSuccess;
    };
    auto With = [](auto Set) {
        TDemoPlay P;
        Set(P);
        return P;
    };
    const TCase Cases[] = {
        {"default", {}, orAny, 0, 0},
        {"reversed-records", With([](TDemoPlay& P) { P.ReversedRecords = true; }), orAny, 0, 0},
        {"listing-first", With([](TDemoPlay& P) { P.Listing = TDemoPlay::lsFirst; }), orListingFirst, 300, 0},
        {"listing-last", With([](TDemoPlay& P) {
             P.Listing = TDemoPlay::lsLast;
             P.ListingGapMs = 600;
         }),
         orResultFirst, 0, 600},
        // The listing follows the late result at once, on the other socket: the two race.
        {"answer-late", With([](TDemoPlay& P) { P.AnswerLateMs = 700; }), orAny, 700, 700},
        {"listing-first-answer-late", With([](TDemoPlay& P) {
             P.Listing = TDemoPlay::lsFirst;
             P.AnswerLateMs = 900;
         }),
         orListingFirst, 900, 0},
        {"positions-before-close", With([](TDemoPlay& P) { P.PositionsBeforeCloseResult = true; }), orAny, 0,
         0},
        // The link reads for a second; the result comes 2.5 s after the listing.
        {"answer-past-the-read-time-out", With([](TDemoPlay& P) {
             P.Listing = TDemoPlay::lsFirst;
             P.AnswerLateMs = 2500;
         }),
         orListingFirst, 1000, 0, 1000, rrNoConnection},
    };
    for (const TCase& C : Cases)
        for (const TAction Action : {acOpen, acClose, acPending, acOption}) {
            SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(LayoutOf(Action).Code) +
                         (Action == acClose ? " close" : ""));
            Peer->SetPlay(C.Play);
            TRequestExchange::SetQueryReadTimeoutMs(C.ReadTimeoutMs);
            const TSeen Seen = Trade(Action);
            TRequestExchange::SetQueryReadTimeoutMs(0);
            if (C.Result != rrSuccess) {
                // The peer answers in order: once the time asked for came, the late result has gone
                // and the next request is read at once.
                EXPECT_EQ(
                    Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetServerTime(H); }).Result,
                    rrSuccess);
            }
            ASSERT_EQ(Seen.Result, C.Result);
            ASSERT_TRUE(Seen.Listing.has_value());
            QList<int> Expected = Seen.HeldIDs;
            if (C.Play.ReversedRecords)
                std::reverse(Expected.begin(), Expected.end());
            EXPECT_EQ(Seen.ListedIDs, Expected);
            if (C.Order == orListingFirst) {
                EXPECT_EQ(Seen.ListingsAtAnswer, 1) << "the result came before the listing";
            }
            if (C.Order == orResultFirst) {
                EXPECT_EQ(Seen.ListingsAtAnswer, 0) << "the listing came before the result";
            }
            EXPECT_GE(Ms(Seen.Answered - Seen.Sent), C.ResultNotBeforeMs);
            EXPECT_GE(Ms(Seen.Listing->At - Seen.Sent), C.ListingNotBeforeMs);
            if (Action == acClose) {
                ASSERT_GE(Seen.CloseResultIndex, 0);
                // One socket carries both: their order is the peer's.
                EXPECT_EQ(Seen.ListingIndex < Seen.CloseResultIndex, C.Play.PositionsBeforeCloseResult);
            }
        }
}

// The quotes' times and the server's time each run ahead of the trade clock, or behind it, by the
// seconds asked, whether the time comes at login or asked for; without the time message the login
// sends none, and the time asked for still comes.
TEST_F(DemoPeerPlay, QuotesAndServerTimeRunOnTheirOwnClocks) {
    struct TCase {
        int QuoteOffsetS, TimeOffsetS;
        bool NoTimeMessage;
    };
    const TCase Cases[] = {{0, 0, false},       {5, 0, false},   {3600, 0, false},
                           {-3600, 0, false},   {0, 180, false}, {0, -180, false},
                           {3600, -180, false}, {0, 0, true},    {0, 180, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "quotes " << C.QuoteOffsetS << " s, time " << C.TimeOffsetS
                                          << " s" << (C.NoTimeMessage ? ", no time message" : ""));
        TDemoPlay Play;
        Play.QuoteClockOffsetS = C.QuoteOffsetS;
        Play.TimeClockOffsetS = C.TimeOffsetS;
        Play.NoTimeMessage = C.NoTimeMessage;
        Peer->SetPlay(Play);
        // A new link logs in under the play.
        Link->Disconnect();
        Link.reset();
        Connect(Peer->Port());
        const qsizetype Mark = MessageCount();
        LoginAndLoad();
        const double Now = NowAsDateTime();
        const QList<TRecordedMessage> AtLogin = MessagesOf(11, Mark);
        ASSERT_EQ(AtLogin.size(), C.NoTimeMessage ? 0 : 1);
        if (!AtLogin.isEmpty()) {
            EXPECT_NEAR((AtLogin[0].Values.value(0).toDouble() - Now) * 86400, C.TimeOffsetS, 5);
        }
        const TRecordedAnswer Time =
            Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetServerTime(H); });
        ASSERT_EQ(Time.Result, rrSuccess);
        ASSERT_TRUE(Time.Answer.has_value());
        EXPECT_NEAR((Time.Answer->Values.value(0).toDouble() - NowAsDateTime()) * 86400, C.TimeOffsetS, 2);
        const qsizetype Before = Quotes().size();
        ASSERT_EQ(Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetLastQuotes(H); }).Result,
                  rrSuccess);
        ASSERT_TRUE(PumpUntil([&] { return Quotes().size() > Before; }));
        EXPECT_NEAR((Quotes()[Before].Time - NowAsDateTime()) * 86400, C.QuoteOffsetS, 2);
    }
}

// A close that carries the manager's flag goes at the manager's price, as an open does: the close
// result, the deal and the balance take it. Without the flag it closes at the market.
TEST_F(DemoPeerPlay, ACloseAtTheManagersPriceGoesAtThatPrice) {
    for (const bool Own : {true, false}) {
        SCOPED_TRACE(Own ? "the manager's price" : "at the market");
        const auto [ID, Market] = Peer->WithData([this](TDemoDataSet& D) {
            const TDemoPosition& P = D.FindAccount(Account)->Positions.front();
            const TDemoSymbol& S = *D.FindSymbol(P.Symbol);
            return std::pair{P.ID, P.Type == 105 ? S.Bid : S.Ask};
        });
        const double Price = std::round((Market + 0.0123) * 1e5) / 1e5;
        const TSeen Seen = Trade(acClose, Own ? Price : -1);
        ASSERT_EQ(Seen.Result, rrSuccess);
        ASSERT_GE(Seen.CloseResultIndex, 0);
        const TRecordedMessage Result = Messages()[Seen.CloseResultIndex];
        EXPECT_EQ(Result.Values.value(0).toInt(), ID);
        const double Closed = Result.Values.value(1).toDouble();
        const TDemoDeal Deal =
            Peer->WithData([this](TDemoDataSet& D) { return D.FindAccount(Account)->Deals.back(); });
        EXPECT_EQ(Deal.ClosedPositionID, ID);
        EXPECT_DOUBLE_EQ(Deal.ClosePrice, Closed);
        if (Own) {
            EXPECT_DOUBLE_EQ(Closed, Price);
        } else {
            EXPECT_NEAR(Closed, Market, 0.01) << "the quotes move between the look and the close";
        }
        EXPECT_FALSE(Seen.HeldIDs.contains(ID));
    }
}

} // namespace
