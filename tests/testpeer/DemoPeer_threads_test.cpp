// The demo peer through the console's own connection object: login, the initial load, quotes,
// trading and money that keep the data consistent, every request of the catalogue, the refusals,
// the dropped link, the request log, and the refusals and silences a test tells the peer to give.

#include "DemoPeer_fixture.h"

#include "ClientLayer/all_codes_Unit.h"

#include "NetworkLayer/ServerRequests_fixture.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "NetworkLayer/ThreadedSymbolsList.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <typeinfo>

namespace {

using TCallFn = std::function<void(TServerInterAction&, TRequestAnswerHandler)>;

int CountRecords(const QList<TRecordedMessage>& Messages, int Header, int Record) {
    int n = 0;
    for (const TRecordedMessage& m : Messages)
        n += int(m.Values.size() - Header) / Record;
    return n;
}

// An account of a group both demo managers see, with at least one open position.
int TradableAccount(TDemoPeer& Peer) {
    return Peer.WithData([](TDemoDataSet& D) {
        for (const TDemoAccount& a : D.Accounts)
            if (a.GroupID == 1 && !a.Positions.empty())
                return a.ID;
        return 0;
    });
}

TEST_F(DemoPeerTest, LoginLoadsTheManagersWholeBrokerEndingWithTheOnlineAccounts) {
    Start();
    LoginAndLoad();
    const QList<TRecordedMessage> all = Messages();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().Code, 28);
    EXPECT_EQ(all.last().Code, 24);
    const auto at = [&](int Code) {
        return std::find_if(all.begin(), all.end(),
                            [&](const TRecordedMessage& M) { return M.Code == Code; }) -
               all.begin();
    };
    for (int code : {36, 34, 17, 73, 74, 8})
        EXPECT_LT(at(code), at(44)) << "message " << code << " after the accounts";
    const auto [accounts, positions, orders, groups] = Peer->WithData([](TDemoDataSet& D) {
        return std::make_tuple(int(D.Accounts.size()), D.PositionCount(), D.OrderCount(),
                               int(D.Groups.size()));
    });
    EXPECT_EQ(MessagesOf(8).first().Values.first().toInt(), accounts);
    EXPECT_EQ(CountRecords(MessagesOf(44), 1, 39), accounts);
    EXPECT_EQ(CountRecords(MessagesOf(31), 1, 15), positions);
    EXPECT_EQ(CountRecords(MessagesOf(32), 1, 11), orders);
    EXPECT_EQ((MessagesOf(34).first().Values.size() - 28) / 16, groups);
    EXPECT_TRUE(PumpUntil([&] { return Peer->InitialLoadsSent() == 1; }));
}

TEST_F(DemoPeerTest, TheOrdinaryManagerGetsOnlyTheAccountsOfItsGroups) {
    Start();
    LoginAndLoad(TDemoDataSet::cOrdinaryManager);
    const int seen = Peer->WithData([](TDemoDataSet& D) {
        const TDemoManager& m = *D.FindManager(TDemoDataSet::cOrdinaryManager);
        return int(std::count_if(D.Accounts.begin(), D.Accounts.end(),
                                 [&](const TDemoAccount& A) { return D.Sees(m, A.GroupID); }));
    });
    EXPECT_LT(seen, Peer->WithData([](TDemoDataSet& D) { return int(D.Accounts.size()); }));
    EXPECT_EQ(MessagesOf(8).first().Values.first().toInt(), seen);
    EXPECT_EQ(CountRecords(MessagesOf(44), 1, 39), seen);
    EXPECT_TRUE(MessagesOf(57).isEmpty()) << "main settings are for administrators";
}

TEST_F(DemoPeerTest, SubscribedSymbolsGetMovingQuotesAndTheLastQuotesOnRequest) {
    Start(20);
    LoginAndLoad();
    const TRecordedAnswer subscribed = Call([](TServerInterAction& L, TRequestAnswerHandler H) {
        TThreadedSymbolsList names;
        names.Add(QStringLiteral("EURUSD"));
        names.Add(QStringLiteral("XAUUSD"));
        L.SubscriptionToSymbols(names, H);
    });
    ASSERT_EQ(subscribed.Result, rrSuccess);
    ASSERT_TRUE(subscribed.Answer);
    EXPECT_EQ(subscribed.Answer->Code, 129);
    ASSERT_TRUE(PumpUntil([&] {
        std::set<double> bids;
        for (const auto& q : Quotes())
            if (q.Name == QStringLiteral("EURUSD"))
                bids.insert(q.Bid);
        return bids.size() >= 3;
    })) << "EURUSD did not move";
    for (const auto& q : Quotes()) {
        EXPECT_TRUE(q.Name == QStringLiteral("EURUSD") || q.Name == QStringLiteral("XAUUSD"))
            << q.Name.toStdString();
        EXPECT_GT(q.Ask, q.Bid);
    }
    const auto before = Quotes().size();
    const TRecordedAnswer last =
        Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetLastQuotes(H); });
    EXPECT_EQ(last.Result, rrSuccess);
    ASSERT_TRUE(last.Answer);
    EXPECT_EQ(last.Answer->Code, 63);
    EXPECT_TRUE(PumpUntil([&] {
        const auto q = Quotes();
        return std::any_of(q.begin() + before, q.end(),
                           [](const auto& X) { return X.Name == QStringLiteral("US500"); });
    })) << "the last quotes cover every symbol";
}

// Value 8 of message 16 names the new position only for the copy trading's order (the request's
// automatic-trading flag); after a manager's own order it is negative and the new position is the
// one listed that the account did not hold.
TEST_F(DemoPeerTest, AMarketOrderOpensAPositionAndPushesTheAccountsPositions) {
    Start();
    LoginAndLoad();
    const int account = TradableAccount(*Peer);
    for (const bool Autotrading : {false, true}) {
        SCOPED_TRACE(Autotrading ? "copy trading" : "manager's own order");
        const auto heldIDs = Peer->WithData([&](TDemoDataSet& D) {
            QSet<int> ids;
            for (const TDemoPosition& p : D.FindAccount(account)->Positions)
                ids.insert(p.ID);
            return ids;
        });
        const qsizetype mark = MessageCount();
        const TRecordedAnswer opened = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            Unit_QueryTypes::TOpenPositionParams p;
            p.TraderID = account;
            p.SymbolName = QStringLiteral("EURUSD");
            p.Volume = 1.5;
            p.OperationType = 105;
            L.OpenPosition(p, H, mptHigh, 1, Autotrading);
        });
        ASSERT_EQ(opened.Result, rrSuccess);
        ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(16, mark).isEmpty(); })) << "no message 16";
        const TRecordedMessage m = MessagesOf(16, mark).first();
        EXPECT_EQ(m.Values[0].toInt(), account);
        ASSERT_EQ((m.Values.size() - 9) % 15, 0);
        EXPECT_EQ((m.Values.size() - 9) / 15, heldIDs.size() + 1);
        QList<int> newIDs;
        for (qsizetype k = 9; k < m.Values.size(); k += 15)
            if (!heldIDs.contains(m.Values[k].toInt()))
                newIDs << m.Values[k].toInt();
        ASSERT_EQ(newIDs.size(), 1);
        const int positionID = newIDs.first();
        EXPECT_EQ(m.Values[8].toInt(), Autotrading ? positionID : -1);
        const auto opened_ = Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount* a = D.AccountOfPosition(positionID);
            return std::make_pair(a ? a->ID : 0, a ? a->Positions.back().OpenPrice : 0.0);
        });
        EXPECT_EQ(opened_.first, account);
        EXPECT_GT(opened_.second, 0);

        const qsizetype afterOpen = MessageCount();
        const TRecordedAnswer closed = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.ClosePosition(account, positionID, 1.5, QStringLiteral("EURUSD"), 105, 0, 0, 0, 0, H);
        });
        ASSERT_EQ(closed.Result, rrSuccess);
        ASSERT_TRUE(PumpUntil(
            [&] { return !MessagesOf(78, afterOpen).isEmpty() && !MessagesOf(16, afterOpen).isEmpty(); }));
        EXPECT_EQ(MessagesOf(78, afterOpen).first().Values[0].toInt(), positionID);
        const TRecordedMessage after = MessagesOf(16, afterOpen).first();
        EXPECT_EQ((after.Values.size() - 9) / 15, heldIDs.size());
        EXPECT_LT(after.Values[8].toInt(), 0);
        EXPECT_EQ(Peer->WithData([&](TDemoDataSet& D) { return D.AccountOfPosition(positionID); }), nullptr);
    }
}

// A close books its profit in the account's currency as the console counts it before the close
// (its own profit routine, at the closing side's prices of the dollar pairs of the quote and the
// deposit currency: a buy's at the bids, a sell's at the asks), and the deal keeps those prices; in
// full and in part, whatever currency the symbol is quoted in. The quotes stand still meanwhile.
TEST_F(DemoPeerTest, ACloseBooksItsProfitInTheAccountsCurrencyAsTheConsoleCountsIt) {
    Start(300, 3600 * 1000);
    LoginAndLoad();
    struct TCase {
        const char* Deposit;
        const char* Symbol;
        int Type;
        double Held, Closed; // lots
    } Cases[] = {
        {"USD", "USDJPY", 104, 4.4, 4.4}, // the deposit currency first, quoted in yen
        {"USD", "EURJPY", 105, 1.6, 1.6}, // a cross quoted in yen
        {"USD", "EURJPY", 104, 1.6, 0.5}, // in part
        {"USD", "EURUSD", 104, 1.0, 1.0}, // quoted in the deposit currency
        {"EUR", "EURGBP", 105, 2.0, 2.0}, // the deposit currency first, quoted in pounds
        {"EUR", "EURUSD", 104, 2.0, 0.7}, // quoted in dollars, in part
        {"EUR", "USDJPY", 105, 1.0, 1.0}, // neither currency the deposit's
        {"EUR", "DE40", 105, 3.0, 3.0},   // quoted in the deposit currency
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Symbol) + (C.Type == 105 ? " buy" : " sell") + " on an account in " +
                     C.Deposit);
        const QString Symbol = QString::fromLatin1(C.Symbol);
        // A position 1 % away from the market, on an account of that currency trading in lots.
        int Account = 0, PositionID = 0;
        double SumBefore = 0;
        Peer->WithData([&](TDemoDataSet& D) {
            for (TDemoAccount& A : D.Accounts) {
                const TDemoGroup* G = D.FindGroup(A.GroupID);
                if (!G || G->TradingInMoney || G->DepositCurrency != QLatin1String(C.Deposit))
                    continue;
                A.Positions.clear();
                A.Orders.clear();
                const TDemoSymbol& S = *D.FindSymbol(Symbol);
                TDemoPosition P;
                P.Symbol = Symbol;
                P.Type = C.Type;
                P.Volume = C.Held;
                P.OpenPrice = (C.Type == 105 ? S.Ask : S.Bid) * (C.Type == 105 ? 0.99 : 1.01);
                P.OpenContractSize = S.ContractSize;
                Account = A.ID;
                PositionID = D.AddPosition(A, P).ID;
                SumBefore = A.SumHistory;
                return;
            }
        });
        ASSERT_GT(Account, 0);
        const TRecordedAnswer Closed = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.ClosePosition(Account, PositionID, C.Closed, Symbol, quint8(C.Type), 0, 0, 0, 0, H);
        });
        ASSERT_EQ(Closed.Result, rrSuccess);
        Peer->WithData([&](TDemoDataSet& D) {
            const TDemoAccount& A = *D.FindAccount(Account);
            ASSERT_FALSE(A.Deals.empty());
            const TDemoDeal& Deal = A.Deals.back();
            ASSERT_EQ(Deal.ClosedPositionID, PositionID);
            EXPECT_DOUBLE_EQ(Deal.Volume, C.Closed);
            // The console's conversion prices: those of the dollar pairs the symbol list and the
            // group's currency name, on the closing side.
            const QSet<QString> Names = D.SymbolNames();
            const auto PriceOf = [&](const QString& Currency) {
                const TDemoSymbol* Pair = D.FindSymbol(TDemoDataSet::ConversionSymbol(Currency, Names));
                return !Pair ? 1.0 : C.Type == 105 ? Pair->Bid : Pair->Ask;
            };
            const TDemoSymbol& S = *D.FindSymbol(Symbol);
            const QString Deposit = QString::fromLatin1(C.Deposit);
            const double QuotePrice = PriceOf(S.QuoteCurrency), DepositPrice = PriceOf(Deposit);
            const double Expected = CalcProfit(
                Symbol, TDemoDataSet::ConversionLocation(S.QuoteCurrency, Names),
                TDemoDataSet::ConversionLocation(Deposit, Names), S.ContractSize, 0, Deal.ClosePrice,
                Deal.OpenPrice, C.Closed, TTradeOperationCode(C.Type), DepositPrice, QuotePrice);
            EXPECT_NEAR(Deal.Profit, Expected, 0.005 + 1e-9);
            EXPECT_GT(std::fabs(Deal.Profit), 1) << "a close with nothing to convert";
            EXPECT_DOUBLE_EQ(Deal.QuoteClosePrice, QuotePrice);
            EXPECT_DOUBLE_EQ(Deal.DepositClosePrice, DepositPrice);
            EXPECT_NEAR(A.SumHistory - SumBefore, Deal.Profit, 1e-9) << "the account's deals";
        });
    }
}

TEST_F(DemoPeerTest, AMarketOrderTakesTheManagersPriceAndAnAmountOfMoney) {
    Start();
    LoginAndLoad();
    const int account = TradableAccount(*Peer);
    auto Open = [&](double Volume, double Price, bool OwnPrice) {
        const TRecordedAnswer a = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            Unit_QueryTypes::TOpenPositionParams p;
            p.TraderID = account;
            p.SymbolName = QStringLiteral("EURUSD");
            p.Volume = Volume;
            p.OperationType = 105;
            p.Price = Price;
            L.OpenPosition(p, H, mptHigh, 1, false, QString(), false, OwnPrice);
        });
        EXPECT_EQ(a.Result, rrSuccess);
        return Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Positions.back(); });
    };
    const TDemoPosition Own = Open(0.2, 1.2345, true);
    EXPECT_DOUBLE_EQ(Own.OpenPrice, 1.2345);
    EXPECT_DOUBLE_EQ(Own.Volume, 0.2);
    // The same group trading in money: the volume is an amount, the margin of the lots it opens. A
    // lot's margin takes the market's conversion price, not the price the manager gave.
    const int leverage = Peer->WithData([&](TDemoDataSet& D) {
        TDemoAccount* a = D.FindAccount(account);
        D.FindGroup(a->GroupID)->TradingInMoney = true;
        return a->Leverage;
    });
    const TDemoPosition Amount = Open(5000, 1.25, true);
    ASSERT_GT(Amount.Volume, 0);
    EXPECT_DOUBLE_EQ(Amount.OpenPrice, 1.25);
    const double PerLot = Amount.Margin / Amount.Volume;
    // Half a lot step off at most, plus the half cent a lot's margin is rounded to, per lot.
    EXPECT_NEAR(Amount.Volume * PerLot, 5000, (PerLot + Amount.Volume) * 0.005 + 0.01);
    const double Ask =
        Peer->WithData([](TDemoDataSet& D) { return D.FindSymbol(QStringLiteral("EURUSD"))->Ask; });
    EXPECT_NEAR(PerLot * leverage / 100000, Ask, 0.01);
}

TEST_F(DemoPeerTest, ADepositChangesTheBalanceAndPushesTheAccount) {
    Start();
    LoginAndLoad();
    const int account = TradableAccount(*Peer);
    const double input = Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->SumInput; });
    const qsizetype mark = MessageCount();
    const TRecordedAnswer paid = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_ClientMoneyInOut(account, NowAsDateTime(), 500, QStringLiteral("top up"), 1, H);
    });
    ASSERT_EQ(paid.Result, rrSuccess);
    ASSERT_TRUE(PumpUntil([&] {
        return !MessagesOf(16, mark).isEmpty() && !MessagesOf(19, mark).isEmpty() &&
               !MessagesOf(20, mark).isEmpty();
    }));
    EXPECT_EQ(MessagesOf(19, mark).first().Values[1].toInt(), account);
    EXPECT_DOUBLE_EQ(MessagesOf(16, mark).first().Values[1].toDouble(), input + 500);
    const TRecordedMessage deposits = MessagesOf(20, mark).first();
    EXPECT_EQ(deposits.Values.last().toString(), QStringLiteral("Super Manager"));

    const double balance = Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Balance(); });
    const TRecordedAnswer overdrawn = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_ClientMoneyInOut(account, NowAsDateTime(), -(balance + 1), QString(), 1, H);
    });
    EXPECT_EQ(overdrawn.Result, rrErrorDeposit);
}

TEST_F(DemoPeerTest, AnAccountEditPushesTheChangedRecord) {
    Start();
    LoginAndLoad();
    const int account = TradableAccount(*Peer);
    Unit_QueryTypes::TRealClientParams p;
    Peer->WithData([&](TDemoDataSet& D) {
        const TDemoAccount& a = *D.FindAccount(account);
        p.Name = QStringLiteral("Renamed");
        p.Surname = a.Surname;
        p.Leverage = 300;
        p.GroupID = a.GroupID;
    });
    const qsizetype mark = MessageCount();
    ASSERT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                  L.Broker_ChangeClientData(account, p, H);
              }).Result,
              rrSuccess);
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(19, mark).isEmpty(); }));
    const TRecordedMessage m = MessagesOf(19, mark).first();
    EXPECT_EQ(m.Values[1].toInt(), account);
    EXPECT_EQ(m.Values[2].toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(m.Values[15].toInt(), 300);
}

struct TLoginCase {
    int Manager;
    const char* Password;
};

class DemoPeerLogin : public DemoPeerTest, public ::testing::WithParamInterface<TLoginCase> {};

TEST_P(DemoPeerLogin, AnyOtherPasswordOrManagerGetsTheWrongPasswordResult) {
    Start(10);
    EXPECT_EQ(Login(GetParam().Manager, QString::fromUtf8(GetParam().Password)).Result, rrWrongPassword);
    EXPECT_EQ(Peer->LoggedInSessions(), 0);
    EXPECT_EQ(
        Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(100001, H); }).Result,
        rrOperationForbidden);
}

INSTANTIATE_TEST_SUITE_P(Refused, DemoPeerLogin,
                         ::testing::Values(TLoginCase{99, "wrong"}, TLoginCase{1, "Demo"}, TLoginCase{99, ""},
                                           TLoginCase{5, "demo"}),
                         [](const auto& Info) {
                             return "Manager" + std::to_string(Info.param.Manager) + "Password" +
                                    (*Info.param.Password ? std::string(Info.param.Password)
                                                          : std::string("Empty"));
                         });

TEST_F(DemoPeerTest, AnUnknownRequestIsRefusedAndARightTheManagerLacksToo) {
    Start(10);
    ASSERT_EQ(Login(TDemoDataSet::cOrdinaryManager, QStringLiteral("demo")).Result, rrSuccess);
    const TRecordedAnswer unknown = Call([](TServerInterAction& L, TRequestAnswerHandler H) {
        L.PushRequest(new TCallbackedMessage(
            std::make_unique<TBaseMessage>(1999, QVariantList{QVariant(qint32(1))}), H, mptHigh, 1, 0));
    });
    EXPECT_EQ(unknown.RequestCode, 1999);
    EXPECT_EQ(unknown.Result, rrMessageWrong);
    EXPECT_EQ(
        Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.Broker_GetMainSettings(H); }).Result,
        rrNotEnaughRigths);
}

TEST_F(DemoPeerTest, EveryRequestOfTheCatalogueGetsAnOutcomeAndItsAnswer) {
    Start(40);
    // The catalogue's values are made up: some break the request table, which is not this test's
    // concern (DemoPeerRequestRules_test.cpp is).
    Peer->ExpectMalformed();
    ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    for (const RequestCatalogue::TCase& c : RequestCatalogue::Cases()) {
        SCOPED_TRACE(c.Name);
        TRecordedAnswer got;
        const int malformed = Peer->MalformedRequests();
        try {
            got = Call([&](TServerInterAction& L, TRequestAnswerHandler H) { c.Call(L, H); });
        } catch (const std::bad_cast&) {
            continue; // a case that sets the catalogue's recording clock, which this link has not
        }
        EXPECT_EQ(got.RequestCode, c.Code);
        if (got.Result == rrMessageWrong) {
            EXPECT_GT(Peer->MalformedRequests(), malformed) << "the peer does not know " << c.Code;
        }
        if (got.Result == rrSuccess && c.AnswerCode != 0) {
            ASSERT_TRUE(got.Answer.has_value()) << "no answer to " << c.Code;
            EXPECT_EQ(got.Answer->Code, c.AnswerCode);
        }
    }
}

TEST_F(DemoPeerTest, DroppingTheLinkReachesTheClient) {
    Start(10);
    ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    EXPECT_EQ(Peer->LoggedInSessions(), 1);
    Peer->DropLinks();
    EXPECT_EQ(Peer->LoggedInSessions(), 0);
    EXPECT_TRUE(PumpUntil([&] { return Disconnects.load() > 0; }));
}

TEST_F(DemoPeerTest, TheLogHasOneLinePerRequestWithoutThePassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Start(10);
    const QString path = dir.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(Peer->SetLogFile(path));
    ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    EXPECT_EQ(Call([](TServerInterAction& L, TRequestAnswerHandler H) { L.GetClientAssets(1, H); }).Result,
              rrOperationForbidden);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("2001 [99, ***")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("-> 162"));
    EXPECT_FALSE(lines[0].contains("demo"));
    EXPECT_EQ(lines[1], QByteArray("2014 [1] -> 170"));
}

} // namespace

namespace {

// A page of accounts (1150) asked for; the page itself comes pushed as message 140.
TRecordedAnswer AskForAPage(const std::function<TRecordedAnswer(const TCallFn&)>& Call) {
    TPaginationSortSave Page;
    Page.RowCount = 10;
    Page.CurrentPage = 1;
    return Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_GetPaginationOfTradersData(Page, tnTrade, H);
    });
}

} // namespace

TEST_F(DemoPeerTest, ToldRulesRefuseOrLeaveUnansweredTheNextRequestsOfACodeAndCarryNothingOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Start(50);
    const QString path = dir.filePath(QStringLiteral("peer.log"));
    ASSERT_TRUE(Peer->SetLogFile(path));
    ASSERT_EQ(Login(TDemoDataSet::cSuperManager, QStringLiteral("demo")).Result, rrSuccess);
    auto call = [this](const TCallFn& F) { return Call(F); };
    // Whether a page arrives within a while after the request.
    auto pageCame = [this](qsizetype Mark, int Ms) {
        return PumpUntil([&] { return !MessagesOf(140, Mark).isEmpty(); }, std::chrono::milliseconds(Ms));
    };

    struct TCase {
        const char* Why;
        std::function<void()> Tell;
        TRequestResult Result;
    } cases[] = {
        {"refused with the byte given", [&] { Peer->RefuseRequests(1150, TDemoPeer::cNoRight, 1); },
         rrNotEnaughRigths},
        {"left unanswered", [&] { Peer->DropRequests(1150, 1); }, rrSuccess},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        c.Tell();
        const qsizetype mark = MessageCount();
        EXPECT_EQ(AskForAPage(call).Result, c.Result);
        EXPECT_FALSE(pageCame(mark, 500));
        // The rule served its one request: the next is answered as usual.
        const qsizetype again = MessageCount();
        EXPECT_EQ(AskForAPage(call).Result, rrSuccess);
        EXPECT_TRUE(pageCame(again, 5000));
    }

    // A rule without a count holds until it is lifted; a refused change changes nothing.
    const int account = TradableAccount(*Peer);
    const double input = Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->SumInput; });
    Peer->RefuseRequests(1063, 160);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                      L.Broker_ClientMoneyInOut(account, NowAsDateTime(), 500, QString(), 1, H);
                  }).Result,
                  rrErrorOnServer);
    EXPECT_DOUBLE_EQ(Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->SumInput; }),
                     input);
    Peer->ServeRequests(1063);
    EXPECT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                  L.Broker_ClientMoneyInOut(account, NowAsDateTime(), 500, QString(), 1, H);
              }).Result,
              rrSuccess);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.contains("-> 172 (refused as told)\n"));
    EXPECT_TRUE(log.contains("-> 162 (left unanswered)\n"));
    EXPECT_EQ(log.count("1063 ["), 3);
}

TEST_F(DemoPeerTest, ARecoveryByDateReopensTheDealsClosedInTheRangeAndAnInvertedRangeNothing) {
    Start();
    LoginAndLoad();
    const int account = TradableAccount(*Peer);
    // A deal closed now, and one closed long ago that stays closed.
    const auto [deals, positions] = Peer->WithData([&](TDemoDataSet& D) {
        TDemoAccount& a = *D.FindAccount(account);
        TDemoDeal recent, old;
        recent.Symbol = old.Symbol = QStringLiteral("EURUSD");
        recent.OperationType = old.OperationType = QStringLiteral("Buy");
        recent.Volume = old.Volume = 1;
        recent.OpenPrice = old.OpenPrice = 1.1;
        recent.CloseDate = NowAsDateTime();
        old.CloseDate = recent.CloseDate - 400;
        D.AddDeal(a, recent);
        D.AddDeal(a, old);
        return std::make_pair(int(a.Deals.size()), int(a.Positions.size()));
    });
    const double now = NowAsDateTime();
    const TRecordedAnswer inverted = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_RecoverAssets(now + 1, now - 1, H, mptMiddle, 1);
    });
    EXPECT_NE(inverted.Result, rrSuccess);
    const qsizetype mark = MessageCount();
    const TRecordedAnswer recovered = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_RecoverAssets(now - 1, now + 1, H, mptMiddle, 1);
    });
    ASSERT_EQ(recovered.Result, rrSuccess);
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(16, mark).isEmpty(); })) << "no message 16";
    const auto after = Peer->WithData([&](TDemoDataSet& D) {
        const TDemoAccount& a = *D.FindAccount(account);
        return std::make_pair(int(a.Deals.size()), int(a.Positions.size()));
    });
    EXPECT_EQ(after.first, deals - 1);
    EXPECT_EQ(after.second, positions + 1);
}

// A group made while another lies in the archive never takes the archived one's ID; and where a
// live group holds an archived group's ID all the same, neither that group nor its accounts come
// back over it: the live group stays as it is.
TEST_F(DemoPeerTest, AnArchivedGroupNeverComesBackOverALiveGroupOfItsID) {
    Start();
    LoginAndLoad();
    const std::vector<int> Archived =
        Peer->WithData([](TDemoDataSet& D) {
            std::vector<int> IDs;
            for (const TDemoGroup& G : D.ArchivedGroups)
                IDs.push_back(G.ID);
            return IDs;
        });
    ASSERT_FALSE(Archived.empty());
    for (int I = 0; I < 3; ++I) {
        const int ID = Peer->WithData([](TDemoDataSet& D) { return D.NextGroupID(); });
        EXPECT_TRUE(std::find(Archived.begin(), Archived.end(), ID) == Archived.end()) << ID;
    }
    // A live group holding the archived group's ID, as a server that handed it out would have.
    const int Taken = Archived.front();
    Peer->WithData([&](TDemoDataSet& D) {
        TDemoGroup Live = *D.FindGroup(1);
        Live.ID = Taken;
        Live.Name = QStringLiteral("New Promo");
        D.Groups.push_back(Live);
    });
    const qsizetype Mark = MessageCount();
    const TRecordedAnswer Groups = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_RestoreGroups({Taken}, H, mptHigh, 1);
    });
    EXPECT_EQ(Groups.Result, rrSuccess);
    const TRecordedAnswer Accounts = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
        L.Broker_RestoreAccounts({90001}, H, mptHigh, 1);
    });
    EXPECT_EQ(Accounts.Result, rrSuccess);
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(134, Mark).isEmpty() && !MessagesOf(130, Mark).isEmpty(); }));
    // Each refusal says why, and nothing came back.
    EXPECT_TRUE(MessagesOf(134, Mark).first().Values.value(0).toString().contains(QStringLiteral("held by a live group")));
    EXPECT_EQ(MessagesOf(134, Mark).first().Values.size(), 1);
    EXPECT_TRUE(MessagesOf(130, Mark).first().Values.value(0).toString().contains(QStringLiteral("90001")));
    Peer->WithData([&](TDemoDataSet& D) {
        const TDemoGroup* Live = D.FindGroup(Taken);
        ASSERT_TRUE(Live);
        EXPECT_EQ(Live->Name, QStringLiteral("New Promo"));
        EXPECT_EQ(std::count_if(D.Groups.begin(), D.Groups.end(), [&](const TDemoGroup& G) { return G.ID == Taken; }), 1);
        EXPECT_EQ(D.ArchivedGroups.size(), Archived.size());
        EXPECT_FALSE(D.FindAccount(90001));
        EXPECT_TRUE(std::any_of(D.ArchivedAccounts.begin(), D.ArchivedAccounts.end(),
                                [](const TDemoArchivedAccount& A) { return A.ID == 90001; }));
    });
}
