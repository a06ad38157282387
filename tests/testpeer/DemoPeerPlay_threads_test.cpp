// What the demo peer plays on its switches, as the console's link receives it: records last first,
// the requester's messages ahead of a trading request's result or behind it, a late result (also
// one past the link's read time-out while the listing came at once), the positions before a close's
// result, the link lost before a trading request's result or before its listing, a listing of
// positions that lacks another party's position pushed ahead of it, quotes and the server time on
// clocks of their own, no time message at login; a close at the manager's own price, a close
// carried out in part, and the login after a dropped link refused. The default run is checked
// beside them.

#include "DemoPeer_fixture.h"

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The request a case sends, and the listing of the account that follows it (or that it asks for).
enum TAction {
    acOpen,
    acClose,
    acPending,
    acOption,
    acListPositions,
    acListOrders,
    acModifyPosition,
    acModifyOrder,
    acDeleteOrder
};

int CodeOf(TAction Action) {
    switch (Action) {
    case acOpen:
        return 1066;
    case acClose:
        return 1039;
    case acPending:
        return 1067;
    case acOption:
        return 2060;
    case acListPositions:
        return 2014;
    case acListOrders:
        return 2015;
    case acModifyPosition:
        return 1125;
    case acModifyOrder:
        return 2008;
    case acDeleteOrder:
        return 2009;
    }
    return 0;
}

struct TListingLayout {
    int Code;
    int Header; // values before the first record
    int Record; // values per record (the record's ID first)
};

TListingLayout LayoutOf(TAction Action) {
    switch (Action) {
    case acPending:
    case acListOrders:
    case acModifyOrder:
    case acDeleteOrder:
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
    std::optional<uint8_t> Wire;    // the result byte the link read (no connection: none came)
    qsizetype ListingsAtWire = 0;   // listings received when it read it
    std::optional<TRecordedMessage> Listing;
    std::optional<TRecordedMessage> Answer;             // a listing asked for
    qsizetype ListingIndex = -1, CloseResultIndex = -1; // their places among all messages
    QList<int> ListedIDs;
    QList<int> HeldIDs; // the account's records in the peer's own order, after the request
};

// Another session of the super manager: what the peer pushes to the other sessions that see an
// account.
class TOtherSession {
public:
    explicit TOtherSession(int Port)
        : FLink(std::make_unique<TServerInterAction>(QStringLiteral("127.0.0.1"), Port, true, true, true)) {
        FLink->InitEventHandlers([](TReceiver*) {}, [](TReceiver*) {}, [](TReceiver*, const TKELMQuote&) {},
                                 [this](TReceiver*, TBaseMessage* M) {
                                     std::lock_guard<std::mutex> Guard(FLock);
                                     FMessages.append(Record(*M));
                                 },
                                 [](TReceiver*, const TJournalFileData&) {});
        FLink->Connect(5000);
    }
    ~TOtherSession() { FLink->Disconnect(); }

    TRequestResult Login() {
        auto Got = std::make_shared<std::optional<TRequestResult>>();
        FLink->Authorize(TDemoDataSet::cSuperManager, QStringLiteral("demo"),
                         [Got](TBaseMessage*, TBaseMessage*, TRequestResult R) { *Got = R; });
        PumpUntil([&] { return Got->has_value(); });
        return Got->value_or(rrNoConnection);
    }
    qsizetype Count() {
        std::lock_guard<std::mutex> Guard(FLock);
        return FMessages.size();
    }
    // The account's listings of that code among the messages after the first Skip.
    // The messages of that code after the first Skip.
    QList<TRecordedMessage> Of(int Code, qsizetype Skip = 0) {
        std::lock_guard<std::mutex> Guard(FLock);
        QList<TRecordedMessage> Found;
        for (qsizetype I = Skip; I < FMessages.size(); ++I)
            if (FMessages[I].Code == Code)
                Found.append(FMessages[I]);
        return Found;
    }
    QList<TRecordedMessage> Listings(int Code, int Account, qsizetype Skip) {
        std::lock_guard<std::mutex> Guard(FLock);
        QList<TRecordedMessage> Found;
        for (qsizetype I = Skip; I < FMessages.size(); ++I)
            if (FMessages[I].Code == Code && FMessages[I].Values.value(0).toInt() == Account)
                Found.append(FMessages[I]);
        return Found;
    }

private:
    std::mutex FLock;
    QList<TRecordedMessage> FMessages;
    std::unique_ptr<TServerInterAction> FLink; // goes first: its threads hand over into the list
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
            if (LayoutOf(Action).Code == 18)
                for (const TDemoOrder& O : A.Orders)
                    IDs << O.ID;
            else if (LayoutOf(Action).Code == 112)
                for (const TDemoOptionPosition& O : A.OptionPositions)
                    IDs << O.ID;
            else
                for (const TDemoPosition& P : A.Positions)
                    IDs << P.ID;
            return IDs;
        });
    }

    void Send(TAction Action, TRequestAnswerHandler H, double ManagerPrice = -1) {
        const auto [First, FirstOrder] = Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = *D.FindAccount(Account);
            return std::pair{A.Positions.front(), A.Orders.empty() ? TDemoOrder{} : A.Orders.front()};
        });
        switch (Action) {
        case acOpen: {
            Unit_QueryTypes::TOpenPositionParams P;
            P.TraderID = Account;
            P.SymbolName = QStringLiteral("EURUSD");
            P.Volume = 0.2;
            P.OperationType = 105;
            if (ManagerPrice > 0)
                P.Price = ManagerPrice;
            Link->OpenPosition(P, H, mptHigh, 1, false, QString(), false, ManagerPrice > 0);
            break;
        }
        case acModifyPosition:
            // A take-profit well above the market; the rest as the position stands.
            Link->Broker_ChangePosition(First.ID, Account, std::round(First.OpenPrice * 1.2 * 1e5) / 1e5, 0,
                                        H, mptHigh, 1, First.Volume, First.OpenPrice, First.OpenDate,
                                        First.Commission, First.Swap, false);
            break;
        case acModifyOrder: {
            Unit_QueryTypes::TPendingOrderParams P;
            P.TraderID = Account;
            P.OrderType = quint8(FirstOrder.Kind);
            P.OperationType = 105;
            P.SymbolName = FirstOrder.Symbol;
            P.Volume = 0.4;
            P.Price = std::round((FirstOrder.Price - 0.001) * 1e5) / 1e5;
            Link->ChangePendingOrder(FirstOrder.ID, P, H);
            break;
        }
        case acDeleteOrder:
            Link->DeleteDelayedOrder(Account, FirstOrder.ID, H);
            break;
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
        case acListPositions:
            Link->GetClientAssets(Account, H);
            break;
        case acListOrders:
            Link->GetClientLimitOrders(Account, H);
            break;
        }
    }

    // Sends one request of the action and waits for its result and, when Listed, the account's
    // listing after it (with a close's result). When the link Drops, it waits for the drop and the
    // result byte the link read (or its failing read) instead: a lost link may hand over no answer.
    TSeen Trade(TAction Action, double ManagerPrice = -1, bool Listed = true, bool Drops = false) {
        const TListingLayout Layout = LayoutOf(Action);
        const qsizetype Mark = MessageCount();
        auto Listings = [this, Mark, Code = Layout.Code, Account = Account] {
            qsizetype N = 0;
            for (const TRecordedMessage& M : MessagesOf(Code, Mark))
                N += M.Values.value(0).toInt() == Account ? 1 : 0;
            return N;
        };
        // Filled by the link's request thread and its handler, which may come after this returns.
        struct TOutcome {
            std::mutex Lock;
            std::optional<uint8_t> Wire;
            qsizetype ListingsAtWire = 0;
            bool Answered = false;
            TRequestResult Result = rrErrorOnServer;
            steady_clock::time_point At;
            qsizetype ListingsAtAnswer = 0;
            std::optional<TRecordedMessage> Answer;
        };
        auto Out = std::make_shared<TOutcome>();
        Link->Exchange().OnExchangeEnded = [Out, Listings](uint8_t Result) {
            const qsizetype N = Listings();
            std::lock_guard<std::mutex> Guard(Out->Lock);
            if (!Out->Wire) {
                Out->Wire = Result;
                Out->ListingsAtWire = N;
            }
        };
        const int DropsBefore = Disconnects.load();
        TSeen Seen;
        Seen.Sent = steady_clock::now();
        Send(
            Action,
            [Out, Listings](TBaseMessage*, TBaseMessage* Answer, TRequestResult Result) {
                const qsizetype N = Listings();
                std::lock_guard<std::mutex> Guard(Out->Lock);
                Out->At = steady_clock::now();
                Out->Result = Result;
                if (Answer)
                    Out->Answer = Record(*Answer);
                Out->ListingsAtAnswer = N;
                Out->Answered = true;
            },
            ManagerPrice);
        EXPECT_TRUE(PumpUntil([&] {
            bool Ended = false;
            {
                std::lock_guard<std::mutex> Guard(Out->Lock);
                Ended = Out->Wire && (Drops || Out->Answered);
            }
            return Ended && (!Drops || Disconnects.load() > DropsBefore) && (!Listed || Listings() > 0);
        })) << "no result, no listing "
            << Layout.Code << " or no drop";
        // A close's result and listing come together: both are in once the later one is.
        PumpUntil([&] { return !Listed || Action != acClose || !MessagesOf(78, Mark).isEmpty(); });
        {
            std::lock_guard<std::mutex> Guard(Out->Lock);
            Seen.Result = Out->Result;
            Seen.Answered = Out->At;
            Seen.ListingsAtAnswer = Out->ListingsAtAnswer;
            Seen.Answer = Out->Answer;
            Seen.Wire = Out->Wire;
            Seen.ListingsAtWire = Out->ListingsAtWire;
        }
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
            Seen.ListedIDs = ListedIDs(*Seen.Listing, Layout);
        Seen.HeldIDs = Held(Action);
        return Seen;
    }

    static QList<int> ListedIDs(const TRecordedMessage& Listing, const TListingLayout& Layout) {
        QList<int> IDs;
        for (qsizetype K = Layout.Header; K + Layout.Record <= Listing.Values.size(); K += Layout.Record)
            IDs << Listing.Values[K].toInt();
        return IDs;
    }

    // The account's positions, orders and option positions as the peer holds them: what a request
    // carried out changes.
    QString Records() {
        return Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = *D.FindAccount(Account);
            QStringList Out;
            for (const TDemoPosition& P : A.Positions)
                Out << QStringLiteral("p%1 %2 %3 %4 %5")
                           .arg(P.ID)
                           .arg(P.Symbol)
                           .arg(P.Type)
                           .arg(P.Volume)
                           .arg(P.TP);
            for (const TDemoOrder& O : A.Orders)
                Out << QStringLiteral("o%1 %2 %3 %4").arg(O.ID).arg(O.Symbol).arg(O.Volume).arg(O.Price);
            for (const TDemoOptionPosition& O : A.OptionPositions)
                Out << QStringLiteral("x%1").arg(O.ID);
            return Out.join(u';');
        });
    }
};

// What the peer's log says became of the last request of the code: the text after its values.
QString LastOutcome(const QString& LogFile, int Code) {
    QFile File(LogFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString Found;
    const QString Head = QString::number(Code) + QStringLiteral(" [");
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
        if (Line.startsWith(Head))
            Found = Line.mid(Line.lastIndexOf(QStringLiteral("] -> ")) + 5);
    return Found;
}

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

// The link lost once a trading request was carried out, before its result or right after it, and a
// listing of positions answered as it stood before another party's position that was pushed first.
// What the requester gets (the result or none, its listing and a close's result or none), its link
// dropped, and the change carried out all the same and pushed to the account's other session; the
// stale listing's position listed by message 16 ahead of the answer that lacks it, and a listing of
// orders answered as usual, with no position made for it.
TEST_F(DemoPeerPlay, ALostLinkAndAStaleListingShowOnTheWire) {
    TOtherSession Other(Peer->Port());
    ASSERT_EQ(Other.Login(), rrSuccess);
    struct TCase {
        const char* Name;
        TDemoPlay Play;
        std::vector<TAction> Actions;
        TRequestResult Result; // the result byte on the wire (no connection: none)
        bool Dropped;          // the requester's link drops
        bool Listed;           // the requester gets its listing (and a close's result), ahead of the answer
    };
    auto With = [](auto Set) {
        TDemoPlay P;
        Set(P);
        return P;
    };
    auto Stale = [&](const char* Symbol, int Type, double Volume) {
        return With([&](TDemoPlay& P) {
            P.StaleListing = {true, QString::fromLatin1(Symbol), Type, Volume};
        });
    };
    const std::vector<TAction> Trades = {acOpen, acClose, acPending, acOption};
    const TCase Cases[] = {
        {"drop-before-result", With([](TDemoPlay& P) { P.DropBeforeResult = true; }), Trades, rrNoConnection,
         true, false},
        // Listed first or not: nothing of the request reaches the requester.
        {"drop-before-result, listing first", With([](TDemoPlay& P) {
             P.DropBeforeResult = true;
             P.Listing = TDemoPlay::lsFirst;
         }),
         Trades, rrNoConnection, true, false},
        {"drop-before-listing", With([](TDemoPlay& P) { P.DropBeforeListing = true; }), Trades, rrSuccess,
         true, false},
        // The listing went before the result; the link drops after the result.
        {"drop-before-listing, listing first", With([](TDemoPlay& P) {
             P.DropBeforeListing = true;
             P.Listing = TDemoPlay::lsFirst;
         }),
         Trades, rrSuccess, true, true},
        {"stale-listing, a buy", Stale("AUDUSD", 105, 0.1), {acListPositions}, rrSuccess, false, true},
        {"stale-listing, a sell", Stale("EURUSD", 104, 0.3), {acListPositions}, rrSuccess, false, true},
        {"stale-listing, orders", Stale("AUDUSD", 105, 0.1), {acListOrders}, rrSuccess, false, false},
    };
    for (const TCase& C : Cases)
        for (const TAction Action : C.Actions) {
            const TListingLayout Layout = LayoutOf(Action);
            SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(Layout.Code) +
                         (Action == acClose ? " close" : ""));
            Peer->SetPlay(C.Play);
            const QList<int> Before = Held(Action);
            const QList<int> PositionsBefore = Held(acOpen);
            const std::size_t TwinsBefore = Peer->StaleListingTwins().size();
            const int DropsBefore = Disconnects.load();
            const qsizetype Mark = MessageCount();
            const qsizetype OtherMark = Other.Count();
            const TSeen Seen = Trade(Action, -1, C.Listed, C.Dropped);
            ASSERT_TRUE(Seen.Wire.has_value());
            EXPECT_EQ(*Seen.Wire, WireOf(C.Result));
            EXPECT_EQ(Disconnects.load() > DropsBefore, C.Dropped);
            // Once the link dropped nothing more can come: what the requester got is whole.
            qsizetype OwnListings = 0;
            for (const TRecordedMessage& M : MessagesOf(Layout.Code, Mark))
                OwnListings += M.Values.value(0).toInt() == Account ? 1 : 0;
            EXPECT_EQ(OwnListings, C.Listed ? 1 : 0);
            if (Action == acClose) {
                EXPECT_EQ(MessagesOf(78, Mark).size(), C.Listed ? 1 : 0);
            }
            if (C.Listed) {
                EXPECT_EQ(Seen.ListingsAtWire, 1) << "the result came before the listing";
            }

            // The account's other session is told whatever became of the requester's link.
            auto OtherGot = [&](const QList<int>& IDs) {
                return PumpUntil([&] {
                    for (const TRecordedMessage& M : Other.Listings(Layout.Code, Account, OtherMark))
                        if (ListedIDs(M, Layout) == IDs)
                            return true;
                    return false;
                });
            };
            if (Action == acListPositions) {
                const std::vector<int> Twins = Peer->StaleListingTwins();
                ASSERT_EQ(Twins.size(), TwinsBefore + 1);
                const int Twin = Twins.back();
                EXPECT_FALSE(PositionsBefore.contains(Twin));
                ASSERT_TRUE(Seen.Answer.has_value());
                EXPECT_EQ(Seen.Answer->Code, 16);
                EXPECT_EQ(ListedIDs(*Seen.Answer, Layout), PositionsBefore)
                    << "the answer is the listing as it stood";
                EXPECT_EQ(Seen.ListedIDs, Seen.HeldIDs);
                EXPECT_TRUE(Seen.ListedIDs.contains(Twin))
                    << "the pushed listing lacks the other party's position";
                const TDemoPosition TwinHeld = Peer->WithData([&](TDemoDataSet& D) {
                    for (const TDemoPosition& P : D.FindAccount(Account)->Positions)
                        if (P.ID == Twin)
                            return P;
                    return TDemoPosition{};
                });
                EXPECT_EQ(TwinHeld.Symbol, C.Play.StaleListing.Symbol);
                EXPECT_EQ(TwinHeld.Type, C.Play.StaleListing.Type);
                EXPECT_DOUBLE_EQ(TwinHeld.Volume, C.Play.StaleListing.Volume);
                EXPECT_TRUE(OtherGot(Seen.HeldIDs));
            } else if (Action == acListOrders) {
                EXPECT_EQ(Peer->StaleListingTwins().size(), TwinsBefore);
                EXPECT_EQ(Held(acOpen), PositionsBefore);
                ASSERT_TRUE(Seen.Answer.has_value());
                EXPECT_EQ(Seen.Answer->Code, 18);
                EXPECT_EQ(ListedIDs(*Seen.Answer, Layout), Before);
            } else {
                // Carried out all the same.
                if (Action == acClose) {
                    EXPECT_FALSE(Seen.HeldIDs.contains(PositionsBefore.value(0)));
                } else {
                    EXPECT_EQ(Seen.HeldIDs.size(), Before.size() + 1);
                }
                EXPECT_TRUE(OtherGot(Seen.HeldIDs)) << "the other session was not told";
            }
            if (C.Dropped) {
                Link->Disconnect();
                Link.reset();
                Connect(Peer->Port());
                LoginAndLoad();
            }
        }
}

// A play whose requests are answered "Query processing" and carried out 400 ms later, the listing
// 600 ms after the deferred result; Set changes the rest.
template <typename Setter>
TDemoPlay HeldPlay(Setter Set) {
    TDemoPlay P;
    P.QueryProcessingMs = 400;
    P.DeferredListingGapMs = 600;
    Set(P);
    return P;
}

// What else a server may answer a trading request, each alone and with the plays before: "Query
// processing" (176) at once and the request carried out later, with its deferred result (43: the
// result byte, then the request's code) and the requester's listing after it, or a refusal as that
// result; a market order filled at part of its volume, also at the manager's own price; a pending
// order half filled at once; and a market order whose link drops without it being carried out while
// another party opens its twin. Each row: what the request's handler gets, the 43 or none, the
// listing after it or none, the link dropped or kept, the change made once or not at all in the
// peer's data and log (one request, one outcome), and the account's other session told.
TEST_F(DemoPeerPlay, AnAnswerInProcessAPartFillAndATwinShowOnTheWire) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Log = Dir.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(Peer->SetLogFile(Log));
    TOtherSession Other(Peer->Port());
    ASSERT_EQ(Other.Login(), rrSuccess);
    struct TCase {
        const char* Name;
        TDemoPlay Play;
        std::vector<TAction> Actions;
        TRequestResult Result; // handed to the request's handler (no connection: the link dropped)
        int Outcome;           // the result the peer's log gives the request (-1: none, not carried out)
        bool Sent43;           // the requester gets message 43 with that result
        bool Dropped;          // the requester's link drops
        bool Listed;           // the requester gets its listing (and a close's result)
        uint8_t Refuse = 0;    // refused as told with this result
        bool OwnPrice = false; // a market order at the manager's own price
    };
    auto InProcess = [&](auto Set) {
        return HeldPlay([&](TDemoPlay& P) {
            P.QueryProcessing = true;
            Set(P);
        });
    };
    const TDemoPlay Later = InProcess([](TDemoPlay&) {});
    const TDemoPlay LaterListingFirst = InProcess([](TDemoPlay& P) { P.Listing = TDemoPlay::lsFirst; });
    const TDemoPlay LaterDropAtResult = InProcess([](TDemoPlay& P) { P.DropBeforeResult = true; });
    const TDemoPlay LaterDropAfterIt = InProcess([](TDemoPlay& P) { P.DropBeforeListing = true; });
    const TDemoPlay LaterHalfVolume = InProcess([](TDemoPlay& P) { P.FillVolume = 0.5; });
    const TDemoPlay LaterTwin = InProcess([](TDemoPlay& P) { P.TwinWhileDown = true; });
    const TDemoPlay HalfVolume = HeldPlay([](TDemoPlay& P) { P.FillVolume = 0.5; });
    const TDemoPlay QuarterVolumeListedLast = HeldPlay([](TDemoPlay& P) {
        P.FillVolume = 0.25;
        P.Listing = TDemoPlay::lsLast;
    });
    const TDemoPlay HalfFilledPending = HeldPlay([](TDemoPlay& P) { P.HalfFillPending = true; });
    const TDemoPlay TwinOnOrder = HeldPlay([](TDemoPlay& P) { P.TwinWhileDown = true; });
    const std::vector<TAction> Windows = {acOpen,           acPending,     acClose,      acOption,
                                          acModifyPosition, acModifyOrder, acDeleteOrder};
    // clang-format off
    const TCase Cases[] = {
        {"query processing", Later, Windows, rrQueryProcessing, 162, true, false, true},
        {"query processing, refused", Later, {acOpen, acDeleteOrder}, rrQueryProcessing, 169, true, false,
         false, 169},
        {"query processing, listing first", LaterListingFirst, {acPending, acClose}, rrQueryProcessing, 162,
         true, false, true},
        {"query processing, drop before result", LaterDropAtResult, {acOpen}, rrQueryProcessing, 162, false,
         true, false},
        {"query processing, drop before listing", LaterDropAfterIt, {acOption}, rrQueryProcessing, 162, true,
         true, false},
        {"query processing, part filled", LaterHalfVolume, {acOpen}, rrQueryProcessing, 162, true, false,
         true},
        {"query processing, a twin", LaterTwin, {acOpen}, rrQueryProcessing, -1, false, true, false},
        {"part filled", HalfVolume, {acOpen}, rrSuccess, 162, false, false, true},
        {"part filled, at the manager's price", HalfVolume, {acOpen}, rrSuccess, 162, false, false, true, 0,
         true},
        {"part filled, listing last", QuarterVolumeListedLast, {acOpen}, rrSuccess, 162, false, false, true},
        {"half filled pending", HalfFilledPending, {acPending}, rrSuccess, 162, false, false, true},
        {"a twin while down", TwinOnOrder, {acOpen}, rrNoConnection, -1, false, true, false},
    };
    // clang-format on
    for (const TCase& C : Cases)
        for (const TAction Action : C.Actions) {
            const TListingLayout Layout = LayoutOf(Action);
            const int Code = CodeOf(Action);
            SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(Code));
            Peer->SetPlay(C.Play);
            if (C.Refuse)
                Peer->RefuseRequests(Code, C.Refuse, 1);
            const QString RecordsBefore = Records();
            const QList<int> PositionsBefore = Held(acOpen);
            const QList<int> OrdersBefore = Held(acPending);
            const std::size_t TwinsBefore = Peer->TwinsWhileDown().size();
            const qsizetype LoggedBefore = LoggedRequests(Log, Code).size();
            const QList<int> DeferredBefore = LoggedDeferredResults(Log, Code);
            const int DropsBefore = Disconnects.load();
            const qsizetype Mark = MessageCount();
            const qsizetype OtherMark = Other.Count();
            const double OwnPrice = C.OwnPrice ? Peer->WithData([](TDemoDataSet& D) {
                return std::round((D.FindSymbol(QStringLiteral("EURUSD"))->Ask + 0.001) * 1e5) / 1e5;
            })
                                               : -1;
            // A play that drops the link drops it after the 176 as well: wait for the drop then.
            const TSeen Seen = Trade(Action, OwnPrice, C.Listed, C.Dropped);
            ASSERT_TRUE(Seen.Wire.has_value());
            EXPECT_EQ(*Seen.Wire, WireOf(C.Result));
            if (!C.Dropped) {
                EXPECT_EQ(Seen.Result, C.Result);
            }
            const bool Deferred = C.Play.QueryProcessing;
            if (C.Sent43) {
                ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(43, Mark).isEmpty(); }))
                    << "no deferred result";
            }
            if (Deferred) {
                // What the peer did with the request is logged once it was done; the play's drop
                // or its 43 comes after.
                ASSERT_TRUE(PumpUntil(
                    [&] { return LoggedDeferredResults(Log, Code).size() > DeferredBefore.size(); }));
            }
            const QList<TRecordedMessage> All = Messages();
            qsizetype At43 = -1;
            for (qsizetype I = Mark; I < All.size(); ++I)
                if (All[I].Code == 43) {
                    EXPECT_EQ(At43, -1) << "a second 43";
                    At43 = I;
                }
            ASSERT_EQ(At43 >= 0, C.Sent43);
            if (C.Sent43) {
                const TRecordedMessage& M = All[At43];
                ASSERT_EQ(M.Values.size(), 2);
                EXPECT_EQ(M.Values[0].typeId(), QMetaType::UChar) << "the result goes as a byte";
                EXPECT_EQ(M.Values[0].toInt(), C.Outcome);
                EXPECT_EQ(M.Values[1].typeId(), QMetaType::Int);
                EXPECT_EQ(M.Values[1].toInt(), Code);
                EXPECT_GE(Ms(M.At - Seen.Sent), C.Play.QueryProcessingMs) << "carried out at once";
            }
            EXPECT_EQ(Disconnects.load() > DropsBefore, C.Dropped);
            // Once the link dropped nothing more can come; a listing of a deferred request comes
            // after its 43 by the gap (listing first: at the change, ahead of the 43).
            qsizetype OwnListings = 0;
            for (const TRecordedMessage& M : MessagesOf(Layout.Code, Mark))
                OwnListings += M.Values.value(0).toInt() == Account ? 1 : 0;
            EXPECT_EQ(OwnListings, C.Listed ? 1 : 0);
            if (Action == acClose) {
                EXPECT_EQ(MessagesOf(78, Mark).size(), C.Listed ? 1 : 0);
            }
            if (C.Listed && Deferred) {
                ASSERT_TRUE(Seen.Listing.has_value());
                if (C.Play.Listing == TDemoPlay::lsFirst) {
                    EXPECT_LT(Seen.ListingIndex, At43);
                } else {
                    EXPECT_GT(Seen.ListingIndex, At43);
                    EXPECT_GE(Ms(Seen.Listing->At - Seen.Sent),
                              C.Play.QueryProcessingMs + C.Play.DeferredListingGapMs);
                }
            }

            // One request in the log, and what became of it: carried out (162), refused as told,
            // or not carried out at all.
            EXPECT_EQ(LoggedRequests(Log, Code).size(), LoggedBefore + 1);
            const QList<int> DeferredNow = LoggedDeferredResults(Log, Code);
            if (Deferred) {
                EXPECT_TRUE(LastOutcome(Log, Code).startsWith(QStringLiteral("176")));
                EXPECT_EQ(DeferredNow, DeferredBefore + QList<int>{C.Outcome});
            } else {
                EXPECT_EQ(DeferredNow, DeferredBefore);
                EXPECT_TRUE(LastOutcome(Log, Code).startsWith(C.Outcome < 0 ? QStringLiteral("none")
                                                                            : QString::number(C.Outcome)))
                    << LastOutcome(Log, Code).toStdString();
            }
            const bool Twin = C.Play.TwinWhileDown && Action == acOpen;
            EXPECT_EQ(Records() != RecordsBefore, C.Outcome == 162 || Twin) << "changed, or not, as logged";
            EXPECT_EQ(Peer->TwinsWhileDown().size(), TwinsBefore + (Twin ? 1 : 0));

            // The new records: the volume filled, the half filled and its order's rest, the twin.
            const QList<int> PositionsNow = Held(acOpen);
            QList<TDemoPosition> NewPositions;
            Peer->WithData([&](TDemoDataSet& D) {
                for (const TDemoPosition& P : D.FindAccount(Account)->Positions)
                    if (!PositionsBefore.contains(P.ID))
                        NewPositions << P;
                return 0;
            });
            if (Action == acOpen && (C.Outcome == 162 || Twin)) {
                ASSERT_EQ(NewPositions.size(), 1) << "one position for one order";
                const TDemoPosition& P = NewPositions[0];
                EXPECT_EQ(P.Symbol, QStringLiteral("EURUSD"));
                EXPECT_EQ(P.Type, 105);
                EXPECT_EQ(P.OrderID, 0);
                if (C.OwnPrice) {
                    EXPECT_DOUBLE_EQ(P.OpenPrice, OwnPrice);
                }
                const double Asked = 0.2;
                EXPECT_NEAR(P.Volume, Twin ? Asked : Asked * C.Play.FillVolume, 1e-9);
                if (Twin) {
                    EXPECT_EQ(Peer->TwinsWhileDown().back(), P.ID);
                } else if (C.Listed) {
                    // The listing carries the volume filled.
                    ASSERT_TRUE(Seen.Listing.has_value());
                    bool Listed = false;
                    for (qsizetype K = Layout.Header; K + Layout.Record <= Seen.Listing->Values.size();
                         K += Layout.Record)
                        if (Seen.Listing->Values[K].toInt() == P.ID) {
                            Listed = true;
                            EXPECT_NEAR(Seen.Listing->Values[K + 2].toDouble(), P.Volume, 1e-9);
                        }
                    EXPECT_TRUE(Listed);
                }
            }
            if (Action == acPending && C.Outcome == 162) {
                const QList<int> OrdersNow = Held(acPending);
                ASSERT_EQ(OrdersNow.size(), OrdersBefore.size() + 1);
                const int Order = OrdersNow.back();
                const double Rest = Peer->WithData([&](TDemoDataSet& D) {
                    for (const TDemoOrder& O : D.FindAccount(Account)->Orders)
                        if (O.ID == Order)
                            return O.Volume;
                    return 0.0;
                });
                if (C.Play.HalfFillPending) {
                    ASSERT_EQ(NewPositions.size(), 1);
                    EXPECT_EQ(NewPositions[0].OrderID, Order) << "the fill carries its order's ID";
                    EXPECT_NEAR(NewPositions[0].Volume, 0.15, 1e-9);
                    EXPECT_NEAR(Rest, 0.15, 1e-9);
                    // Pushed as a fill is: the positions (with the order's ID, the record's last
                    // value), then the orders.
                    qsizetype At16 = -1;
                    for (qsizetype I = Mark; I < All.size() && At16 < 0; ++I)
                        if (All[I].Code == 16 && All[I].Values.value(0).toInt() == Account)
                            At16 = I;
                    ASSERT_GE(At16, 0);
                    EXPECT_LT(At16, Seen.ListingIndex);
                    const TRecordedMessage& L16 = All[At16];
                    bool Carries = false;
                    for (qsizetype K = 9; K + 15 <= L16.Values.size(); K += 15)
                        Carries |= L16.Values[K].toInt() == NewPositions[0].ID &&
                                   L16.Values[K + 14].toInt() == Order;
                    EXPECT_TRUE(Carries);
                } else {
                    EXPECT_TRUE(NewPositions.isEmpty());
                    EXPECT_NEAR(Rest, 0.3, 1e-9);
                }
            }

            // The account's other session is told of the change (or of the twin) whatever
            // became of the requester.
            if (C.Outcome == 162 || Twin) {
                const QList<int> Now = Held(Twin ? acOpen : Action);
                EXPECT_TRUE(PumpUntil([&] {
                    for (const TRecordedMessage& M : Other.Listings(Layout.Code, Account, OtherMark))
                        if (ListedIDs(M, Layout) == Now)
                            return true;
                    return false;
                })) << "the other session was not told";
            }
            if (C.Dropped) {
                Link->Disconnect();
                Link.reset();
                Connect(Peer->Port());
                LoginAndLoad();
            }
            if (Twin) {
                // The listing a console reloads after the reconnect holds the twin.
                const TRecordedAnswer Reloaded = Call(
                    [&](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(Account, H); });
                ASSERT_EQ(Reloaded.Result, rrSuccess);
                ASSERT_TRUE(Reloaded.Answer.has_value());
                EXPECT_EQ(ListedIDs(*Reloaded.Answer, Layout), PositionsNow);
                EXPECT_TRUE(PositionsNow.contains(Peer->TwinsWhileDown().back()));
            }
            Peer->ServeRequests(Code);
        }
    Peer->SetPlay({});
}

// Requests the server holds, of any code and for any account: a deposit answered "Query processing"
// (176) and carried out later with its 43, or refused in its 43 with the result asked; two market
// orders of two accounts told last first, the earlier account's refused; the 43 ahead of its 176;
// the link lost after the 176 and the request carried out after the reconnect, told to the new
// session by the account's messages alone, or by its 43 too where every 43 goes to the manager's
// sessions; the requester's messages after the 43 made when they go, so a change pushed in between
// is in them; the first or the second of two requests in the server's hands refused in its 43; a
// 43 that tells the contrary of what was done; and a 43 told once more after the next request's 176. Each row: what every request's handler got, the 43s
// in the order they came, the requester's own messages of each account after its 43, and the peer's
// data and log (one request, one outcome each).
TEST_F(DemoPeerPlay, HeldRequestsOfAnyCodeShowOnTheWire) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Log = Dir.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(Peer->SetLogFile(Log));
    // A second account of the manager, trading in lots.
    const int Second = Peer->WithData([this](TDemoDataSet& D) {
        for (const TDemoAccount& A : D.Accounts)
            if (A.ID != Account && A.TradePermission && !D.FindGroup(A.GroupID)->TradingInMoney)
                return A.ID;
        return 0;
    });
    ASSERT_GT(Second, 0);
    enum TCode { cdDeposit = 1063, cdOpen = 1066 };
    struct TCase {
        const char* Name;
        TDemoPlay Play;
        TCode Code;
        bool TwoAccounts;      // a second request of the code, for the second account, right after
        QList<int> Results43;  // the 43s the requester gets, in order
        QList<int> CarriedOut; // the accounts whose request is carried out, in that order
        bool Drops = false;    // the link drops after the 176 (the change is told after the reconnect)
        bool PushBetween = false; // another party's position pushed between the 43 and the messages
        bool Contrary = false;    // the 43s tell the contrary of what was done
        bool AfterItsResult = false; // the second request goes once the first one's 43 came
    };
    const int First = Account;
    // clang-format off
    const TCase Cases[] = {
        {"a deposit held", HeldPlay([](TDemoPlay& P) { P.QueryProcessingCodes[1063] = 500; }), cdDeposit, false,
         {162}, {First}},
        {"a deposit refused in its 43", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessingCodes[1063] = 300;
             P.DeferredRefusal = 166;
         }), cdDeposit, false, {166}, {}},
        {"two accounts last first, the first refused", HeldPlay([&](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.DeferredLastFirst = true;
             P.DeferredRefusal = 166;
             P.DeferredRefusalAccount = First;
         }), cdOpen, true, {162, 166}, {Second}},
        {"two deposits last first", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessingCodes[1063] = 300;
             P.DeferredLastFirst = true;
         }), cdDeposit, true, {162, 162}, {Second, First}},
        {"the 43 before its 176", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.DeferredResultFirst = true;
             P.ListingGapMs = 700;
         }), cdOpen, false, {162}, {First}},
        {"the link lost after the 176", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.QueryProcessingMs = 6000;
             P.DropAfterQueryProcessingMs = 300;
         }), cdOpen, false, {}, {First}, true},
        {"messages made when they go", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.DeferredListingGapMs = 1500;
         }), cdOpen, false, {162}, {First}, false, true},
        // The Nth taken into the server's hands refused, the other carried out (told last first, so
        // that the order of the 43s is the play's).
        {"two accounts, the first taken refused", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.DeferredLastFirst = true;
             P.DeferredRefusedNth = 1;
         }), cdOpen, true, {162, 166}, {Second}},
        {"two deposits, the second taken refused", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessingCodes[1063] = 300;
             P.DeferredLastFirst = true;
             P.DeferredRefusedNth = 2;
             P.DeferredRefusedNthResult = 202;
         }), cdDeposit, true, {202, 162}, {First}},
        {"carried out, its 43 a refusal", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.ContraryDeferredResult = 166;
         }), cdOpen, false, {166}, {First}, false, false, true},
        {"not carried out, its 43 a success", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessingCodes[1063] = 300;
             P.ContraryDeferredResult = 162;
         }), cdDeposit, false, {162}, {}, false, false, true},
        // The 43 of the request the lost session sent, to the manager's session logged in then.
        {"the link lost after the 176, the 43 to the new session", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessing = true;
             P.QueryProcessingMs = 6000;
             P.DropAfterQueryProcessingMs = 300;
             P.DeferredToManagerSessions = true;
         }), cdOpen, false, {162}, {First}, true},
        // The first's refusal again 400 ms after the second's 176, before the second's own 43.
        {"the first's 43 again after the second's 176", HeldPlay([](TDemoPlay& P) {
             P.QueryProcessingCodes[1063] = 1200;
             P.DeferredRefusedNth = 1;
             P.DeferredAgainAfterNextMs = 400;
         }), cdDeposit, true, {166, 166, 162}, {Second}, false, false, false, true},
    };
    // clang-format on
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Peer->SetPlay(C.Play);
        const int Code = C.Code;
        const auto OwnDelay = C.Play.QueryProcessingCodes.find(Code);
        const int DelayMs = OwnDelay != C.Play.QueryProcessingCodes.end() ? OwnDelay->second : C.Play.QueryProcessingMs;
        const QList<int> Accounts = C.TwoAccounts ? QList<int>{First, Second} : QList<int>{First};
        // What each account holds that the request changes: its positions, or its deposits.
        auto Held = [&](int ID) {
            return Peer->WithData([&](TDemoDataSet& D) {
                const TDemoAccount& A = *D.FindAccount(ID);
                QList<int> IDs;
                if (Code == cdDeposit)
                    for (const TDemoDeposit& X : A.Deposits)
                        IDs << X.ID;
                else
                    for (const TDemoPosition& X : A.Positions)
                        IDs << X.ID;
                return IDs;
            });
        };
        QList<QList<int>> Before;
        for (int ID : Accounts)
            Before << Held(ID);
        const qsizetype LoggedBefore = LoggedRequests(Log, Code).size();
        const qsizetype DeferredBefore = LoggedDeferredResults(Log, Code).size();
        const int DropsBefore = Disconnects.load();
        const qsizetype Mark = MessageCount();
        struct TGot {
            std::optional<TRequestResult> Result;
            steady_clock::time_point At;
        };
        auto Got = std::make_shared<std::vector<TGot>>(Accounts.size());
        const auto Sent = steady_clock::now();
        for (qsizetype K = 0; K < Accounts.size(); ++K) {
            if (C.AfterItsResult && K > 0) {
                ASSERT_TRUE(PumpUntil([&] { return MessagesOf(43, Mark).size() >= K; })) << "no 43";
            }
            TRequestAnswerHandler H = [Got, K](TBaseMessage*, TBaseMessage*, TRequestResult R) {
                (*Got)[size_t(K)] = {R, steady_clock::now()};
            };
            if (Code == cdDeposit) {
                Link->Broker_ClientMoneyInOut(Accounts[K], 0, 100, QStringLiteral("held"), 1, H);
            } else {
                Unit_QueryTypes::TOpenPositionParams P;
                P.TraderID = Accounts[K];
                P.SymbolName = QStringLiteral("EURUSD");
                P.Volume = 0.1;
                P.OperationType = 105;
                Link->OpenPosition(P, H);
            }
        }
        ASSERT_TRUE(PumpUntil([&] {
            return std::all_of(Got->begin(), Got->end(), [](const TGot& G) { return G.Result.has_value(); });
        })) << "no 176";
        for (const TGot& G : *Got) {
            EXPECT_EQ(*G.Result, rrQueryProcessing);
        }
        if (C.Drops) {
            ASSERT_TRUE(PumpUntil([&] { return Disconnects.load() > DropsBefore; })) << "the link stayed";
            EXPECT_EQ(LoggedDeferredResults(Log, Code).size(), DeferredBefore) << "carried out before the drop";
            Link->Disconnect();
            Link.reset();
            Connect(Peer->Port());
        }
        const qsizetype Reconnected = MessageCount();
        if (C.Drops)
            LoginAndLoad();
        int Twin = 0;
        if (C.PushBetween) {
            // Another party's position, pushed between the 43 and the requester's messages.
            ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(43, Mark).isEmpty(); })) << "no 43";
            Twin = Peer->OpenPositionElsewhere(First, QStringLiteral("AUDUSD"), 105, 0.1);
            ASSERT_GT(Twin, 0);
        }
        // Every request dealt with, and its 43 (or the reconnected session's listing) in.
        const qsizetype Dealt = C.Drops ? 1 : Accounts.size();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return LoggedDeferredResults(Log, Code).size() == DeferredBefore + Dealt &&
                       MessagesOf(43, Mark).size() >= C.Results43.size();
            },
            std::chrono::seconds(30)))
            << "not dealt with";
        // The messages that follow the last 43 are in by the gap.
        PumpUntil([] { return false; }, milliseconds(C.Play.DeferredListingGapMs + C.Play.ListingGapMs + 400));
        const QList<TRecordedMessage> All = Messages();
        QList<int> Results;
        QList<qsizetype> At43;
        for (qsizetype I = Mark; I < All.size(); ++I)
            if (All[I].Code == 43) {
                ASSERT_EQ(All[I].Values.size(), 2);
                EXPECT_EQ(All[I].Values[1].toInt(), Code);
                Results << All[I].Values[0].toInt();
                At43 << I;
                if (!C.Play.DeferredResultFirst) {
                    EXPECT_GE(Ms(All[I].At - Sent), DelayMs) << "carried out at once";
                }
            }
        EXPECT_EQ(Results, C.Results43);
        if (const int Again = C.Play.DeferredAgainAfterNextMs; Again > 0 && At43.size() > 1 && Got->size() > 1) {
            // Once more, the time after the next 176 of its code (as the console saw that 176: half of
            // it, the two sockets' delays apart), and logged as such.
            EXPECT_GE(Ms(All[At43[1]].At - (*Got)[1].At), Again / 2);
            QFile File(Log);
            ASSERT_TRUE(File.open(QIODevice::ReadOnly));
            EXPECT_EQ(File.readAll().count("\nagain " + QByteArray::number(Code) + " ["), C.Results43.size() - Dealt);
        }
        if (C.Play.DeferredResultFirst && !At43.isEmpty()) {
            EXPECT_LT(All[At43[0]].At, (*Got)[0].At) << "the 176 came before the 43";
        }

        // Carried out once for each account told so, in that order; nothing for the others.
        QList<int> NewIDs;
        for (qsizetype K = 0; K < Accounts.size(); ++K) {
            QList<int> New;
            for (int ID : Held(Accounts[K]))
                if (!Before[K].contains(ID) && ID != Twin)
                    New << ID;
            EXPECT_EQ(New.size(), C.CarriedOut.contains(Accounts[K]) ? 1 : 0) << "account " << Accounts[K];
            NewIDs << New.value(0, 0);
        }
        if (C.CarriedOut.size() == 2) {
            // The record made first has the lower ID.
            EXPECT_LT(NewIDs[Accounts.indexOf(C.CarriedOut[0])], NewIDs[Accounts.indexOf(C.CarriedOut[1])]);
        }
        EXPECT_EQ(LoggedRequests(Log, Code).size(), LoggedBefore + Accounts.size());
        const QList<int> Deferred = LoggedDeferredResults(Log, Code).mid(DeferredBefore);
        if (C.Contrary) {
            // The log has what the 43 told.
            EXPECT_EQ(Deferred, C.Results43);
        } else {
            EXPECT_EQ(Deferred.count(162), C.CarriedOut.size());
        }

        // Each account carried out lists the change to the requester: after its own 43 (after the
        // 176 where the 43 went first), or to the new session after the reconnect.
        const int ListingCode = Code == cdDeposit ? 20 : 16;
        for (const int ID : C.CarriedOut) {
            const qsizetype K = Accounts.indexOf(ID);
            const int NewID = NewIDs[K];
            qsizetype Listed = -1;
            for (qsizetype I = C.Drops ? Reconnected : Mark; I < All.size() && Listed < 0; ++I)
                if (All[I].Code == ListingCode && All[I].Values.value(0).toInt() == ID &&
                    (Code == cdDeposit || ListedIDs(All[I], LayoutOf(acOpen)).contains(NewID)))
                    Listed = I;
            ASSERT_GE(Listed, 0) << "account " << ID << " not listed";
            if (!C.Drops) {
                // The n-th request carried out is told by the n-th success among the 43s (by the
                // n-th 43 where they tell the contrary).
                qsizetype Own43 = -1;
                for (qsizetype N = 0, J = 0; J < Results.size() && Own43 < 0; ++J)
                    if ((C.Contrary || Results[J] == 162) && N++ == C.CarriedOut.indexOf(ID))
                        Own43 = At43[J];
                ASSERT_GE(Own43, 0);
                EXPECT_GT(Listed, Own43) << "listed before its 43";
                if (C.Play.DeferredResultFirst) {
                    EXPECT_GT(All[Listed].At, (*Got)[0].At) << "listed before the 176";
                }
            } else {
                EXPECT_GE(Ms(All[Listed].At - Sent), DelayMs) << "carried out at once";
            }
        }
        if (C.PushBetween) {
            // The requester's last listing of the account holds what was pushed before it went.
            QList<int> Last;
            for (const TRecordedMessage& M : MessagesOf(16, Mark))
                if (M.Values.value(0).toInt() == First)
                    Last = ListedIDs(M, LayoutOf(acOpen));
            EXPECT_TRUE(Last.contains(Twin)) << "a listing made earlier went over the push";
            EXPECT_TRUE(Last.contains(NewIDs[0]));
        }
        Peer->SetPlay({});
    }
}

// A close in the server's hands whose position another party closes first: the account's positions
// without it reach the requester and the manager's other session, then the close's 43 refuses it as
// any close of a position no longer there; no close result, one deal. Every 43 goes to every session
// of the requester's manager logged in then, the requester's own among them.
TEST_F(DemoPeerPlay, AHeldCloseWhosePositionAnotherClosesFirstShowsOnTheWire) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Log = Dir.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(Peer->SetLogFile(Log));
    TOtherSession Other(Peer->Port());
    ASSERT_EQ(Other.Login(), rrSuccess);
    TDemoPlay Play = HeldPlay([](TDemoPlay& P) {
        P.QueryProcessing = true;
        P.ClosedFirstByAnother = true;
        P.DeferredToManagerSessions = true;
    });
    Peer->SetPlay(Play);
    const TDemoPosition First =
        Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(Account)->Positions.front(); });
    const qsizetype Mark = MessageCount(), OtherMark = Other.Count();
    auto Got = std::make_shared<std::optional<TRequestResult>>();
    Link->ClosePosition(Account, First.ID, First.Volume, First.Symbol, quint8(First.Type), 0, 0, 0, 0,
                        [Got](TBaseMessage*, TBaseMessage*, TRequestResult R) { *Got = R; }, mptHigh, 1, false,
                        QString(), false, false);
    ASSERT_TRUE(PumpUntil([&] { return Got->has_value(); }));
    EXPECT_EQ(**Got, rrQueryProcessing);
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(43, Mark).isEmpty() && !Other.Of(43, OtherMark).isEmpty(); }))
        << "no 43";
    const QList<TRecordedMessage> All = Messages();
    qsizetype Gone = -1, At43 = -1;
    for (qsizetype I = Mark; I < All.size(); ++I) {
        if (Gone < 0 && All[I].Code == 16 && All[I].Values.value(0).toInt() == Account &&
            !ListedIDs(All[I], LayoutOf(acOpen)).contains(First.ID))
            Gone = I;
        if (At43 < 0 && All[I].Code == 43)
            At43 = I;
    }
    ASSERT_GE(Gone, 0) << "the position's close not pushed";
    EXPECT_LT(Gone, At43) << "the 43 before the other party's close";
    EXPECT_EQ(All[At43].Values, (QVariantList{QVariant::fromValue(quint8(170)), 1039}));
    EXPECT_EQ(Other.Of(43, OtherMark).front().Values, All[At43].Values);
    EXPECT_FALSE(Other.Listings(16, Account, OtherMark).isEmpty()) << "the other session was not told the close";
    // Nothing more of the close: no close result, one deal, its position the one closed first.
    PumpUntil([] { return false; }, milliseconds(Play.DeferredListingGapMs + 300));
    EXPECT_TRUE(MessagesOf(78, Mark).isEmpty());
    EXPECT_EQ(MessagesOf(43, Mark).size(), 1);
    const int Deals = Peer->WithData([&](TDemoDataSet& D) {
        const auto& Own = D.FindAccount(Account)->Deals;
        return int(std::count_if(Own.begin(), Own.end(), [&](const TDemoDeal& X) { return X.ClosedPositionID == First.ID; }));
    });
    EXPECT_EQ(Deals, 1);
    EXPECT_EQ(Peer->ClosedByAnother(), std::vector<int>{First.ID});
    EXPECT_EQ(LoggedRequests(Log, 1039).size(), 1);
    EXPECT_EQ(LoggedDeferredResults(Log, 1039), QList<int>{170});
    Peer->SetPlay({});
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

// A close carried out in part: a full close of the account's first position closes the share the
// play gives (cut down to hundredths of a lot), the requester gets its close result and the position
// listed with the rest. The first login after the peer dropped the manager's link is refused with
// the result played, and the login after it goes; a login with no link dropped before goes too.
TEST_F(DemoPeerPlay, APartCloseAndARefusedReloginShowOnTheWire) {
    TDemoPlay Play;
    Play.PartClose = 0.5;
    Peer->SetPlay(Play);
    const TDemoPosition First =
        Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(Account)->Positions.front(); });
    const double Closed = std::floor(First.Volume * 0.5 * 100 + 1e-6) / 100;
    ASSERT_GT(Closed, 0) << "a position too small to part";
    const TSeen Seen = Trade(acClose);
    ASSERT_EQ(Seen.Result, rrSuccess);
    ASSERT_GE(Seen.CloseResultIndex, 0) << "no close result";
    ASSERT_TRUE(Seen.Listing.has_value());
    bool Listed = false;
    for (qsizetype K = 9; K + 15 <= Seen.Listing->Values.size(); K += 15)
        if (Seen.Listing->Values[K].toInt() == First.ID) {
            Listed = true;
            EXPECT_NEAR(Seen.Listing->Values[K + 2].toDouble(), First.Volume - Closed, 1e-9) << "the rest";
        }
    EXPECT_TRUE(Listed) << "the position is not listed with the rest";
    const double Dealt = Peer->WithData([&](TDemoDataSet& D) {
        for (const TDemoDeal& Deal : D.FindAccount(Account)->Deals)
            if (Deal.ClosedPositionID == First.ID)
                return Deal.Volume;
        return 0.0;
    });
    EXPECT_NEAR(Dealt, Closed, 1e-9);

    Play = {};
    Play.RefuseRelogin = 160;
    Peer->SetPlay(Play);
    TOtherSession Other(Peer->Port());
    EXPECT_EQ(Other.Login(), rrSuccess) << "refused with no link dropped";
    Peer->DropLinks();
    Link.reset();
    Connect(Peer->Port());
    EXPECT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrErrorOnServer);
    EXPECT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
}
