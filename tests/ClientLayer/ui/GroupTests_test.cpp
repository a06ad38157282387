/*
 * Table-driven checks of the helpers that filter, look up and match account groups and the
 * accounts in them. The tests take their groups from the fixture's model, add accounts under new
 * IDs where a helper works on an account, and compare the result of a free function with the
 * expected value. Whether the server trades in money is a field of that same model, so rows that
 * depend on it write it before the call. Accounts without a group, null accounts and empty texts
 * run through the tables as ordinary cases.
 */
#include "Combos_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"

#include <gtest/gtest.h>

using namespace Structure;

namespace {

constexpr int gNone = -1; // an account without a group

// GoogleTest builds a new fixture object for each test, so accounts added to M and settings
// changed in it do not reach the next test. The captions are globals outside M and do not get this
// treatment.
class GroupTests : public ::testing::Test {
protected:
    TComboModel M;
};

// The text has to be the caption for everything or the one for the group's own kind. Any other
// text lets nothing through: an empty string and "live" both fail for a live group. Without a
// group the answer is false even for cAllGroup.
TEST_F(GroupTests, DemoLiveFilterOfAccountsAndGroups) {
    struct Case {
        int GroupID;
        QString Text;
        bool Expected;
    };
    const Case Cases[] = {
        {gDemoUSD, cAllGroup, true},  {gDemoUSD, cGGDemo, true},
        {gDemoUSD, cGGLive, false},   {gLiveEUR, cAllGroup, true},
        {gLiveEUR, cGGLive, true},    {gLiveEUR, cGGDemo, false},
        {gLiveUSD, QString(), false}, {gLiveUSD, QStringLiteral("live"), false},
        {gNone, cAllGroup, false},    {gNone, cGGDemo, false},
    };
    // The increment comes before the use, so the ten rows add accounts 101 to 110 and no ID
    // repeats within the model.
    int ID = 100;
    for (const Case& C : Cases) {
        SCOPED_TRACE(QStringLiteral("group %1, text '%2'").arg(C.GroupID).arg(C.Text).toStdString());
        EXPECT_EQ(TraderMatchesDemoLive(M.AddTrader(++ID, C.GroupID), C.Text), C.Expected);
        EXPECT_EQ(GroupMatchesDemoLive(M.Group(C.GroupID), C.Text), C.Expected);
    }
    // A null account is answered with false even under the caption that admits all groups.
    EXPECT_FALSE(TraderMatchesDemoLive(nullptr, cAllGroup));
}

// While the server setting is off, the text plays no part: "anything" passes, and a money group
// passes under the lots caption. Once it is on, the text must be cAllGroup or the caption for the
// group's own way of trading. A missing group fails under both settings.
TEST_F(GroupTests, TradeTypeFilterDependsOnTheServerAllowingMoney) {
    struct Case {
        bool ServerMoney;
        int GroupID;
        QString Text;
        bool Expected;
    };
    const Case Cases[] = {
        // The server does not trade in money: every account with a group passes.
        {false, gLiveUSDMoney, cNGTradingInLots, true},
        {false, gLiveUSD, QStringLiteral("anything"), true},
        {false, gNone, cAllGroup, false},
        {true, gLiveUSD, cAllGroup, true},
        {true, gLiveUSD, cNGTradingInLots, true},
        {true, gLiveUSD, cNGTradingInMoney, false},
        {true, gLiveUSDMoney, cNGTradingInMoney, true},
        {true, gLiveUSDMoney, cNGTradingInLots, false},
        {true, gLiveUSDMoney, QString(), false},
        {true, gNone, cAllGroup, false},
    };
    int ID = 200;
    for (const Case& C : Cases) {
        SCOPED_TRACE(QStringLiteral("server money %1, group %2, text '%3'")
                         .arg(C.ServerMoney)
                         .arg(C.GroupID)
                         .arg(C.Text)
                         .toStdString());
        // The value written for the previous row stays in the model, so it must be set anew before
        // each call.
        M.Data.ServerMainSettingsInfo.TradeInMoney = C.ServerMoney;
        EXPECT_EQ(TraderMatchesTradeType(M.Data, M.AddTrader(++ID, C.GroupID), C.Text), C.Expected);
    }
    EXPECT_FALSE(TraderMatchesTradeType(M.Data, nullptr, cAllGroup));
}

TEST_F(GroupTests, FiltersReadTheCurrentLanguage) {
    // The caption is a global that other tests also compare with, so its value is kept here and
    // put back at the end. EXPECT failures do not leave the function, so the restoring line is
    // still reached after one.
    const QString Demo = cGGDemo;
    cGGDemo = QStringLiteral("Демо");
    // The filter has to compare with the caption as it is at the moment of the call. A copy taken
    // earlier would still accept the old text and fail both checks.
    EXPECT_TRUE(GroupMatchesDemoLive(M.Group(gDemoUSD), QStringLiteral("Демо")));
    EXPECT_FALSE(GroupMatchesDemoLive(M.Group(gDemoUSD), QStringLiteral("Demo")));
    cGGDemo = Demo;
}

// A group trading in lots is available under either server setting, while a money group needs the
// server to allow money. With no group the answer is false.
TEST_F(GroupTests, TradeTypeAvailability) {
    struct Case {
        bool ServerMoney;
        int GroupID;
        bool Expected;
    };
    const Case Cases[] = {
        {false, gLiveUSD, true},     {false, gLiveUSDMoney, false}, {true, gLiveUSD, true},
        {true, gLiveUSDMoney, true}, {true, gNone, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(
            QStringLiteral("server money %1, group %2").arg(C.ServerMoney).arg(C.GroupID).toStdString());
        M.Data.ServerMainSettingsInfo.TradeInMoney = C.ServerMoney;
        EXPECT_EQ(IsGroupTradeTypeAvailable(M.Data, M.Group(C.GroupID)), C.Expected);
    }
}

// One differing property is enough to refuse a group, and the three rows marked as differing
// change one property each. An empty currency does not act as a wildcard, and a missing group is
// refused even when both flags are false and the currency is empty.
TEST_F(GroupTests, CompatibilityNeedsCurrencyDemoAndMoneyToMatch) {
    struct Case {
        int GroupID;
        bool IsDemo;
        bool IsMoney;
        QString Currency;
        bool Expected;
    };
    const Case Cases[] = {
        {gLiveUSD, false, false, QStringLiteral("USD"), true},
        {gLiveUSD, false, false, QStringLiteral("usd"), true}, // currencies ignore case
        {gDemoUsdLower, true, false, QStringLiteral("USD"), true},
        {gLiveUSD, true, false, QStringLiteral("USD"), false},  // demo flag differs
        {gLiveUSD, false, true, QStringLiteral("USD"), false},  // money flag differs
        {gLiveUSD, false, false, QStringLiteral("EUR"), false}, // currency differs
        {gLiveUSDMoney, false, true, QStringLiteral("USD"), true},
        {gLiveEUR, false, false, QStringLiteral("EUR"), true},
        {gLiveEUR, false, false, QString(), false},
        {gNone, false, false, QString(), false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(QStringLiteral("group %1, demo %2, money %3, '%4'")
                         .arg(C.GroupID)
                         .arg(C.IsDemo)
                         .arg(C.IsMoney)
                         .arg(C.Currency)
                         .toStdString());
        EXPECT_EQ(IsGroupCompatible(M.Group(C.GroupID), C.IsDemo, C.IsMoney, C.Currency), C.Expected);
    }
}

TEST_F(GroupTests, LookupsBetweenNamesDescriptionsAndIDs) {
    const TGroups& G = *M.Data.Groups();
    // Taking the description from the group itself keeps the test independent of how that text is
    // composed.
    const QString Description = M.Group(gLiveEUR)->GetCharactersDescription();
    EXPECT_EQ(GetGroupDescription(G, QStringLiteral("LiveEUR")), Description);
    EXPECT_EQ(GetGroupDescription(G, QStringLiteral("liveeur")), QString()); // names are exact
    EXPECT_EQ(GetGroupDescription(G, QString()), QString());

    EXPECT_EQ(GetGroupNameByDescription(G, Description), QStringLiteral("LiveEUR"));
    // Descriptions are found regardless of case, unlike names, which must match exactly.
    EXPECT_EQ(GetGroupNameByDescription(G, Description.toUpper()), QStringLiteral("LiveEUR"));
    EXPECT_EQ(GetGroupNameByDescription(G, QStringLiteral("LiveEUR")), QString());
    EXPECT_EQ(GetGroupNameByDescription(G, cAllGroup), QString());

    // The last argument is the answer for an unknown or empty name. Two different values, -5 and
    // 42, show that it is handed back as given and is not a fixed constant.
    EXPECT_EQ(GetGroupIDByName(G, QStringLiteral("LiveUSDMoney"), -5), gLiveUSDMoney);
    EXPECT_EQ(GetGroupIDByName(G, QStringLiteral("Nobody"), -5), -5);
    EXPECT_EQ(GetGroupIDByName(G, QString(), 42), 42);

    EXPECT_EQ(GetSortedGroupIDs(G),
              (QVector<int>{gLiveUSD, gLiveEUR, gLiveUSDMoney, gDemoUSD, gDemoUsdLower}));
    EXPECT_TRUE(GetSortedGroupIDs(TGroups()).isEmpty());
}

// The answer comes from the account's group, so a missing group or a null account counts as not
// trading in money.
TEST_F(GroupTests, TradingInMoneyFollowsTheGroup) {
    EXPECT_TRUE(IsTraderTradingInMoney(M.AddTrader(301, gLiveUSDMoney)));
    EXPECT_FALSE(IsTraderTradingInMoney(M.AddTrader(302, gLiveUSD)));
    EXPECT_FALSE(IsTraderTradingInMoney(M.AddTrader(303, gNone)));
    EXPECT_FALSE(IsTraderTradingInMoney(nullptr));
}

} // namespace
