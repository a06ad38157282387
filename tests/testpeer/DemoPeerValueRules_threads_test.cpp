// The values the demo peer checks, each beside the request it belongs to, sent through the console's
// own connection object: a change of the console that sends what the server does not take fails
// here, not at a customer's server.

#include "DemoPeer_fixture.h"

#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/Quote.h"
#include "model/Unit_QueryTypes.h"

#include <gtest/gtest.h>

namespace {

int FirstAccountOfGroupOne(TDemoPeer& Peer) {
    return Peer.WithData([](TDemoDataSet& D) {
        for (const TDemoAccount& a : D.Accounts)
            if (a.GroupID == 1)
                return a.ID;
        return 0;
    });
}

// 1063 and 1044 carry the operation type counted from 1: deposit or withdrawal, transfer, bonus.
// Spent bonuses (4) and withdrawals by deal (5) are the server's own records.
TEST_F(DemoPeerTest, ABalanceOperationTypeOutsideOneToThreeIsAWrongMessage) {
    Start(20);
    Peer->ExpectMalformed();
    LoginAndLoad();
    const int account = FirstAccountOfGroupOne(*Peer);
    ASSERT_GT(account, 0);
    const struct {
        int Type;
        TRequestResult Result;
    } Cases[] = {{0, rrMessageWrong}, {1, rrSuccess},      {2, rrSuccess},       {3, rrSuccess},
                 {4, rrMessageWrong}, {5, rrMessageWrong}, {255, rrMessageWrong}};
    for (const auto& C : Cases) {
        const int before =
            Peer->WithData([&](TDemoDataSet& D) { return int(D.FindAccount(account)->Deposits.size()); });
        const TRecordedAnswer in = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.Broker_ClientMoneyInOut(account, NowAsDateTime(), 10, QStringLiteral("in"), quint8(C.Type), H);
        });
        EXPECT_EQ(in.Result, C.Result) << "1063 type " << C.Type;
        const int after =
            Peer->WithData([&](TDemoDataSet& D) { return int(D.FindAccount(account)->Deposits.size()); });
        EXPECT_EQ(after, before + (C.Result == rrSuccess ? 1 : 0)) << "1063 type " << C.Type;
    }
    // The last operation, changed to each type: a refused change leaves it as it was.
    const TDemoDeposit last =
        Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Deposits.back(); });
    for (const auto& C : Cases) {
        const double amount = 20 + C.Type;
        const TRecordedAnswer changed = Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
            L.Broker_ChangeDeposit(Unit_QueryTypes::TDeposit{last.ID, account, amount, quint8(C.Type),
                                                             last.Date, QStringLiteral("changed"), QString()},
                                   H);
        });
        EXPECT_EQ(changed.Result, C.Result) << "1044 type " << C.Type;
        const TDemoDeposit now = Peer->WithData([&](TDemoDataSet& D) {
            for (const TDemoDeposit& d : D.FindAccount(account)->Deposits)
                if (d.ID == last.ID)
                    return d;
            return TDemoDeposit{};
        });
        if (C.Result == rrSuccess) {
            EXPECT_DOUBLE_EQ(now.Amount, amount);
            EXPECT_EQ(now.Status, C.Type - 1) << "the model counts from 0";
        } else {
            EXPECT_NE(now.Amount, amount) << "1044 type " << C.Type;
        }
    }
}

// 1062 carries the e-mail as the manager was sent it. A manager without the contacts right (220)
// is sent the masked text; that text sent back leaves the stored address, anything else is stored.
TEST_F(DemoPeerTest, AnAccountsEMailIsStoredAsSentExceptTheServersOwnMask) {
    Start(20);
    LoginAndLoad();
    const int account = FirstAccountOfGroupOne(*Peer);
    ASSERT_GT(account, 0);
    const QString stored = Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Email; });
    ASSERT_FALSE(stored.isEmpty());
    const struct {
        bool ContactsRight;
        QString Sent, Stored, Pushed;
    } Cases[] = {
        {false, TDemoDataSet::cMaskedEmail, stored, TDemoDataSet::cMaskedEmail},
        {false, QStringLiteral("new@example.com"), QStringLiteral("new@example.com"),
         TDemoDataSet::cMaskedEmail},
        {false, QString(), QString(), TDemoDataSet::cMaskedEmail},
        // A manager who sees the addresses was never sent the mask: the text is an address to him.
        {true, TDemoDataSet::cMaskedEmail, TDemoDataSet::cMaskedEmail, TDemoDataSet::cMaskedEmail},
        {true, stored, stored, stored},
    };
    for (const auto& C : Cases) {
        Unit_QueryTypes::TRealClientParams p;
        Peer->WithData([&](TDemoDataSet& D) {
            D.FindManager(TDemoDataSet::cSuperManager)->Rights[drRight220] = C.ContactsRight;
            const TDemoAccount& a = *D.FindAccount(account);
            p.Name = a.Name;
            p.Surname = a.Surname;
            p.Country = a.Country;
            p.Leverage = a.Leverage;
        });
        p.EMail = C.Sent;
        const qsizetype mark = MessageCount();
        ASSERT_EQ(Call([&](TServerInterAction& L, TRequestAnswerHandler H) {
                      L.Broker_ChangeClientData(account, p, H);
                  }).Result,
                  rrSuccess)
            << C.Sent.toStdString();
        EXPECT_EQ(Peer->WithData([&](TDemoDataSet& D) { return D.FindAccount(account)->Email; }), C.Stored)
            << C.Sent.toStdString();
        // The account's new record reaches the manager masked or not, by his right.
        ASSERT_TRUE(PumpUntil([&] { return !MessagesOf(19, mark).isEmpty(); }));
        EXPECT_EQ(MessagesOf(19, mark).first().Values[10].toString(), C.Pushed) << C.Sent.toStdString();
    }
}

} // namespace
