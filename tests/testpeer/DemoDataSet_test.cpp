// The demo broker: repeatable by seed, sized by count, and every message it builds has the
// layout the console's decoders read.

#include "NetworkLayer/unit_Messaging.h"
#include "model/nlSymbolGroups.h"
#include "testpeer/lib/DemoDataSet.h"
#include "testpeer/lib/KelmTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

// Decodes a built message with the console's own message class, so the tests compare what the
// broker writes with what a client reads, not with the broker's own idea of it. The view does not
// own its bytes; body keeps them alive during the construction.
std::unique_ptr<TBaseMessage> Parse(const TDemoMessage& M) {
    const QByteArray body = M.Body();
    return std::make_unique<TBaseMessage>(M.Code, QByteArrayView(body), nullptr);
}

// The pointers lead into D.Accounts itself: they hold only while D lives and its account vector is
// not resized. Order follows the vector, which keeps the blocks built from them repeatable.
std::vector<const TDemoAccount*> AllAccounts(const TDemoDataSet& D) {
    std::vector<const TDemoAccount*> all;
    for (const TDemoAccount& a : D.Accounts)
        all.push_back(&a);
    return all;
}

// Positions come account by account, in each account's own order. As with the accounts, these
// point into D and must not outlive it.
std::vector<const TDemoPosition*> AllPositions(const TDemoDataSet& D) {
    std::vector<const TDemoPosition*> all;
    for (const TDemoAccount& a : D.Accounts)
        for (const TDemoPosition& p : a.Positions)
            all.push_back(&p);
    return all;
}

// Everything a client would load, as bytes.
QByteArray Everything(const TDemoDataSet& D) {
    // Orders are stored per account, so they are flattened here in account order before one block
    // can be built from them.
    std::vector<const TDemoOrder*> orders;
    for (const TDemoAccount& a : D.Accounts)
        for (const TDemoOrder& o : a.Orders)
            orders.push_back(&o);
    // The blocks are joined in a fixed order, so two brokers compare equal only when the joined
    // bytes match to the last one.
    return D.SymbolList().Block + D.AccountRecords(AllAccounts(D)).Block +
           D.PositionRecords(AllPositions(D)).Block + D.OrderRecords(orders).Block +
           D.OnlineAccounts(AllAccounts(D)).Block;
}

TEST(DemoDataSet, OneSeedGivesTheSameBrokerAnotherSeedAnotherOne) {
    // The three numbers are the seed, the number of accounts and the positions per account on
    // average. Here c differs from a in the seed alone, so a difference in the bytes can come from
    // nothing else.
    const TDemoDataSet a({5, 400, 3}), b({5, 400, 3}), c({6, 400, 3});
    EXPECT_EQ(Everything(a), Everything(b));
    EXPECT_NE(Everything(a), Everything(c));
}

// The parameter is the number of accounts to ask for.
class DemoDataSetSize : public ::testing::TestWithParam<int> {};

TEST_P(DemoDataSetSize, HoldsExactlyTheAccountsAndPositionsAskedFor) {
    const int n = GetParam();
    // The position total must be exact: 37 accounts at 3 each make 111 positions. How they are
    // spread over the accounts is left open, so only the sum is checked.
    TDemoDataSet d({3, n, 3});
    ASSERT_EQ(int(d.Accounts.size()), n);
    EXPECT_EQ(d.PositionCount(), 3 * n);
    EXPECT_EQ(int(AllPositions(d).size()), 3 * n);
    // Both sets span the whole broker, so a position ID used by two different accounts fails too,
    // not just a repeat within one account.
    std::set<int> accountIDs, positionIDs;
    for (const TDemoAccount& a : d.Accounts) {
        EXPECT_TRUE(accountIDs.insert(a.ID).second) << "account " << a.ID << " twice";
        EXPECT_NE(d.FindGroup(a.GroupID), nullptr) << "account " << a.ID;
        // Compared by address: the lookup must return the stored account itself, not an equal one
        // elsewhere.
        EXPECT_EQ(d.FindAccount(a.ID), &a);
        for (const TDemoPosition& p : a.Positions) {
            EXPECT_TRUE(positionIDs.insert(p.ID).second) << "position " << p.ID << " twice";
            EXPECT_EQ(p.AccountID, a.ID);
            EXPECT_EQ(d.AccountOfPosition(p.ID), &a);
            EXPECT_NE(d.FindSymbol(p.Symbol), nullptr) << p.Symbol.toStdString();
        }
    }
    // The symbol list does not grow with the accounts; it holds 20 symbols even for a broker with
    // none.
    EXPECT_EQ(d.Symbols.size(), 20u);
}

// Zero checks the empty broker, where the loops above do not run and the totals must still be 0;
// 5000 asks for 15,000 positions with distinct IDs.
INSTANTIATE_TEST_SUITE_P(Counts, DemoDataSetSize, ::testing::Values(0, 1, 37, 5000));

TEST(DemoDataSet, ManagersNinetyNineAndOneSeeTheirGroups) {
    TDemoDataSet d({1, 50, 3});
    const TDemoManager* super = d.FindManager(TDemoDataSet::cSuperManager);
    const TDemoManager* desk = d.FindManager(TDemoDataSet::cOrdinaryManager);
    // Stops the test here, as both pointers are dereferenced below.
    ASSERT_TRUE(super && desk);
    EXPECT_EQ(super->Password, QStringLiteral("demo"));
    EXPECT_EQ(desk->Password, QStringLiteral("demo"));
    EXPECT_TRUE(super->Has(drAdministration));
    EXPECT_FALSE(desk->Has(drAdministration));
    EXPECT_TRUE(desk->Has(drTrade));
    EXPECT_EQ(super->GroupIDs.size(), qsizetype(d.Groups.size()));
    EXPECT_LT(desk->GroupIDs.size(), super->GroupIDs.size());
    // Counts the groups by adding the flag as 0 or 1; exactly one group may have it set.
    int moneyGroups = 0;
    for (const TDemoGroup& g : d.Groups)
        moneyGroups += g.TradingInMoney;
    EXPECT_EQ(moneyGroups, 1);
}

// One message to check. Both functions get the same data set, so the expected count can follow
// from the number of records that went into the message.
struct TLayoutCase {
    const char* Name;
    std::function<TDemoMessage(TDemoDataSet&)> Build;
    std::function<int(TDemoDataSet&)> Values; // the number of values the decoder reads
};

// The lambdas that use first, super or desk capture them by value, because the cases outlive this
// function and references to its locals would dangle.
std::vector<TLayoutCase> LayoutCases() {
    // Looks for an account with positions, orders and deals, so that the per-record part of each
    // account message is really exercised. The cases that take Deals[0] rely on finding one.
    auto first = [](TDemoDataSet& D) -> TDemoAccount& {
        for (TDemoAccount& a : D.Accounts)
            if (!a.Positions.empty() && !a.Orders.empty() && !a.Deals.empty())
                return a;
        return D.Accounts.front();
    };
    auto super = [](TDemoDataSet& D) -> TDemoManager& { return *D.FindManager(TDemoDataSet::cSuperManager); };
    auto desk = [](TDemoDataSet& D) -> TDemoManager& {
        return *D.FindManager(TDemoDataSet::cOrdinaryManager);
    };
    // Most counts are a fixed head plus a fixed number of values per record: with 60 accounts,
    // Accounts44 expects 1 + 39 * 60 = 2341. A manager's own data carries 16 values per group, as
    // many as Group35 has, while another manager's carries 2. The names become test names, so they
    // must be unique and hold only letters, digits and underscores.
    return {
        {"ServerInfo28", [](TDemoDataSet& D) { return D.ServerInfo(); }, [](TDemoDataSet&) { return 15; }},
        {"ServerTime11", [](TDemoDataSet& D) { return D.ServerTime(45000); },
         [](TDemoDataSet&) { return 1; }},
        {"Rights36", [=](TDemoDataSet& D) { return D.Rights(desk(D)); }, [](TDemoDataSet&) { return 19; }},
        {"OwnManagerWithGroups34", [=](TDemoDataSet& D) { return D.ManagerData(super(D), true); },
         [=](TDemoDataSet& D) { return 28 + 16 * int(super(D).GroupIDs.size()); }},
        {"OtherManager34", [=](TDemoDataSet& D) { return D.ManagerData(desk(D), false); },
         [=](TDemoDataSet& D) { return 28 + 2 * int(desk(D).GroupIDs.size()); }},
        {"ManagerList45", [](TDemoDataSet& D) { return D.ManagerList(); },
         [](TDemoDataSet& D) { return 1 + 27 * int(D.Managers.size()); }},
        {"SymbolList17", [](TDemoDataSet& D) { return D.SymbolList(); },
         [](TDemoDataSet& D) { return 1 + 28 * int(D.Symbols.size()); }},
        {"Symbol76", [](TDemoDataSet& D) { return D.SymbolData(D.Symbols[3]); },
         [](TDemoDataSet&) { return 28; }},
        {"Holidays74", [](TDemoDataSet& D) { return D.HolidayList(); },
         [](TDemoDataSet& D) { return 1 + 4 * int(D.Holidays.size()); }},
        {"HedgeParams53", [](TDemoDataSet& D) { return D.HedgeParams(); },
         [](TDemoDataSet& D) { return 1 + 6 * int(D.Symbols.size()); }},
        {"MainSettings57", [](TDemoDataSet& D) { return D.MainSettingsMessage(); },
         [](TDemoDataSet&) { return 100; }},
        {"Monitor7", [](TDemoDataSet& D) { return D.Monitor(); }, [](TDemoDataSet&) { return 11; }},
        {"OptionNames119", [](TDemoDataSet& D) { return D.OptionNames(); }, [](TDemoDataSet&) { return 9; }},
        {"Group35", [](TDemoDataSet& D) { return D.GroupData(D.Groups[0]); },
         [](TDemoDataSet&) { return 16; }},
        {"NewGroup13", [](TDemoDataSet& D) { return D.NewGroup(D.Groups[0]); },
         [](TDemoDataSet&) { return 16; }},
        {"Accounts44", [](TDemoDataSet& D) { return D.AccountRecords(AllAccounts(D)); },
         [](TDemoDataSet& D) { return 1 + 39 * int(D.Accounts.size()); }},
        {"Account19", [=](TDemoDataSet& D) { return D.AccountData(first(D)); },
         [](TDemoDataSet&) { return 30; }},
        {"AccountPositions16", [=](TDemoDataSet& D) { return D.AccountPositions(first(D)); },
         [=](TDemoDataSet& D) { return 9 + 15 * int(first(D).Positions.size()); }},
        {"Positions31", [](TDemoDataSet& D) { return D.PositionRecords(AllPositions(D)); },
         [](TDemoDataSet& D) { return 1 + 15 * D.PositionCount(); }},
        {"AccountOrders18", [=](TDemoDataSet& D) { return D.AccountOrders(first(D)); },
         [=](TDemoDataSet& D) { return 2 + 11 * int(first(D).Orders.size()); }},
        {"AccountDeposits20", [=](TDemoDataSet& D) { return D.AccountDeposits(first(D)); },
         [=](TDemoDataSet& D) { return 2 + 6 * int(first(D).Deposits.size()); }},
        {"AccountDeals21", [=](TDemoDataSet& D) { return D.AccountDeals(first(D), -1e9, 1e9); },
         [=](TDemoDataSet& D) { return 2 + 22 * int(first(D).Deals.size()); }},
        {"Deals10", [=](TDemoDataSet& D) { return D.DealRecords({&first(D).Deals[0]}, false, 10); },
         [](TDemoDataSet&) { return 1 + 21; }},
        {"DealPart141", [=](TDemoDataSet& D) { return D.DealRecords({&first(D).Deals[0]}, true, 141); },
         [](TDemoDataSet&) { return 22; }},
        {"ArchivedAccounts131", [](TDemoDataSet& D) { return D.ArchivedAccountList(false); },
         [](TDemoDataSet& D) { return 2 + 8 * int(D.ArchivedAccounts.size()); }},
        {"ArchivedGroups135", [](TDemoDataSet& D) { return D.ArchivedGroupList(); },
         [](TDemoDataSet& D) { return 6 * int(D.ArchivedGroups.size()); }},
    };
}

class DemoMessageLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(DemoMessageLayout, ParsesWholeWithTheValueCountItsDecoderReads) {
    TDemoDataSet d({11, 60, 3});
    // Built before the expected count is taken, and from the same d, so both see the same records.
    const TDemoMessage m = GetParam().Build(d);
    const auto parsed = Parse(m);
    ASSERT_FALSE(parsed->IsWrong());
    EXPECT_EQ(parsed->ListParameters.size(), GetParam().Values(d));
    // The builder's own tally must agree as well, so a wrong count in the message shows even when
    // the decoder's number is met.
    EXPECT_EQ(parsed->ListParameters.size(), m.ValueCount);
}

INSTANTIATE_TEST_SUITE_P(Messages, DemoMessageLayout, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DemoDataSet, TheSymbolListTellsItsLongLayoutAtValue28) {
    // The decoder takes 28 values a symbol only when value 28 is a text that reads as a number.
    TDemoDataSet d;
    const auto parsed = Parse(d.SymbolList());
    // Index 0 is the leading value and the first symbol fills 1 to 28, so index 28 is its last
    // value and 29 is the second symbol's name.
    const QVariant v = parsed->ListParameters[28].Value;
    // The type is checked separately because a plain integer would also pass the conversion below.
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    bool number = false;
    v.toString().toInt(&number);
    EXPECT_TRUE(number);
    EXPECT_EQ(parsed->ListParameters[29].Value.toString(), d.Symbols[1].Name);
}

TEST(DemoDataSet, AccountRecordsCarryTheFieldsWhereTheDecodersLook) {
    TDemoDataSet d({2, 10, 3});
    const TDemoAccount& a = d.Accounts[4];
    const auto one = Parse(d.AccountData(a));
    EXPECT_EQ(one->ListParameters[1].Value.toInt(), a.ID);
    EXPECT_EQ(one->ListParameters[2].Value.toString(), a.Name);
    EXPECT_EQ(one->ListParameters[15].Value.toInt(), a.Leverage);
    const auto sums = Parse(d.AccountPositions(a, 77));
    EXPECT_EQ(sums->ListParameters[0].Value.toInt(), a.ID);
    EXPECT_DOUBLE_EQ(sums->ListParameters[1].Value.toDouble(), a.SumInput);
    // The 77 passed in must come out as the last of the nine head values, just before the first
    // position.
    EXPECT_EQ(sums->ListParameters[8].Value.toInt(), 77);
    // In a block the record starts after one leading value, so its fields sit at 1 to 39, with the
    // ID first and the group at 38.
    const auto block = Parse(d.AccountRecords({&a}));
    EXPECT_EQ(block->ListParameters[1].Value.toInt(), a.ID);
    EXPECT_EQ(block->ListParameters[38].Value.toInt(), a.GroupID);
}

TEST(DemoDataSet, ALoadBlockFitsOneFrameOfTheReceiveSocket) {
    // The link refuses a frame body above 2,000,000 bytes on the receive socket.
    TDemoDataSet d({9, 6000, 3});
    TPeerSession session(false);
    const auto accounts = AllAccounts(d);
    // The slices need enough records behind them: 6000 accounts give 18,000 positions, well over
    // the 2000 and 5000 taken. Staying under the limit leaves an account less than 1,000 bytes on
    // average and a position less than 400.
    const std::vector<const TDemoAccount*> block(accounts.begin(), accounts.begin() + 2000);
    const auto positions = AllPositions(d);
    const std::vector<const TDemoPosition*> records(positions.begin(), positions.begin() + 5000);
    EXPECT_LT(session.BlockFrame(44, d.AccountRecords(block).Block).size(), 2000000);
    EXPECT_LT(session.BlockFrame(31, d.PositionRecords(records).Block).size(), 2000000);
}

// Options are bought only while their symbol trades now and at expiry: the demo's option symbols
// trade at any hour of any weekday, so that the demo (and every test of it) trades whenever started.
TEST(DemoDataSet, TheOptionsSymbolsTradeAroundTheClockOnEveryDay) {
    // No accounts or positions are needed, since the symbols and option settings exist without
    // them.
    const TDemoDataSet d({1, 0, 0});
    // With no settings the loop would check nothing and the test would pass.
    ASSERT_FALSE(d.OptionSettings.empty());
    for (const TDemoOptionSetting& o : d.OptionSettings) {
        SCOPED_TRACE(o.Symbol.toStdString());
        // Follows the option's symbol name to the symbol, then its group ID to the group that
        // holds the trading times. Each search is asserted before its iterator is dereferenced.
        const auto Symbol = std::find_if(d.Symbols.begin(), d.Symbols.end(),
                                         [&](const TDemoSymbol& s) { return s.Name == o.Symbol; });
        ASSERT_NE(Symbol, d.Symbols.end());
        const auto Group = std::find_if(d.SymbolGroups.begin(), d.SymbolGroups.end(),
                                        [&](const TDemoSymbolGroup& g) { return g.ID == Symbol->SymbolGroupID; });
        ASSERT_NE(Group, d.SymbolGroups.end());
        TSymbolGroup Read;
        // The times go through the console's own parser, so the test sees the hours a client would
        // see.
        Read.ParseTradeMode(Group->TradeTimes);
        // Days are indexed from 1 to 7. Times are fractions of a day, so the end is scaled to
        // milliseconds and rounded, which keeps floating-point error out of the comparison:
        // 23:59:59.999 becomes 86399999.
        for (int Day = 1; Day <= 7; ++Day) {
            EXPECT_EQ(Read.TradeMode[Day].StartTime, 0.0) << "day " << Day;
            // Through the day's last millisecond.
            EXPECT_EQ(std::llround(Read.TradeMode[Day].EndTime * 86400000.0), 86400000 - 1) << "day " << Day;
        }
    }
}

} // namespace
