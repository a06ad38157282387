/*
 * Checks how lists of option deals are merged into the deals already held. Accounts named in a
 * message get their deals replaced, other accounts keep theirs, and the result is ordered by close
 * date, newest first. An empty message names no account, so flags on the accounts decide what is
 * cleared.
 */
#include "messages/Messages_fixture.h"

#include "model/Unit_QueryTypes_Options.h"

#include <gtest/gtest.h>

namespace {

QVariantList OptionDeal(int ID, int TraderID, double CloseDate) {
    return {ID,  QString("S"), QString("EURUSD"), 0,     1,   1.1, 45000.0, 1.2, CloseDate,
            100, 180.0,        TraderID,          900.0, 1.3, 1.0, false,   0.0};
}

TOptionDeal Held(int ID, int TraderID) {
    TOptionDeal D;
    D.ID = ID;
    D.TraderID = TraderID;
    return D;
}

std::vector<int> IDs(const std::vector<TOptionDeal>& Deals) {
    std::vector<int> Result;
    for (const auto& D : Deals) {
        Result.push_back(D.ID);
    }
    return Result;
}

class OptionDealsTest : public ::testing::Test, public TDecoderFixture {};

TEST_F(OptionDealsTest, AnAccountsDealsInTwoRunsAreAllKept) {
    Main.OwnData.OptionDeals = {Held(90, 7), Held(91, 8), Held(92, 9)};
    Decode(&TServerMessages::ProcessOptionDeals, 113,
           OptionDeal(1, 7, 45003.0) + OptionDeal(2, 8, 45002.0) + OptionDeal(3, 7, 45001.0));
    // Account 7's old deal is replaced by both of its new ones; account 9 is not named and keeps its.
    EXPECT_EQ(IDs(Main.OwnData.OptionDeals), (std::vector<int>{1, 2, 3, 92}));
}

TEST_F(OptionDealsTest, ATrailingPartialDealAndABadDealAreNotRead) {
    Main.OwnData.RiskDeskOptionDeals = {Held(90, 8)};
    QVariantList Bad = OptionDeal(2, 8, 45002.0);
    // Index 5 holds a price. As deal 2 is dropped, it does not count as naming account 8, whose
    // held deal 90 therefore stays.
    Bad[5] = QString("price");
    QVariantList V = OptionDeal(1, 7, 45003.0) + Bad + QVariantList{4};
    // Two records of 17 values plus one stray value make 35.
    ASSERT_EQ(V.size(), 35);
    Decode(&TServerMessages::ProcessRiskDeskOptionDeals, 121, V);
    EXPECT_EQ(IDs(Main.OwnData.RiskDeskOptionDeals), (std::vector<int>{1, 90}));
}

TEST_F(OptionDealsTest, AnEmptyMessageClearsTheFlaggedAccounts) {
    Main.OwnData.MainFilter()->AddTrader(7)->IsOptionDealDeleted = true;
    Main.OwnData.MainFilter()->AddTrader(8);
    Main.OwnData.OptionDeals = {Held(90, 7), Held(91, 8)};
    Decode(&TServerMessages::ProcessOptionDeals, 113, {});
    EXPECT_EQ(IDs(Main.OwnData.OptionDeals), std::vector<int>{91});
    // The flag is used up by the clearing, so it does not apply to a later empty message.
    EXPECT_FALSE(Main.OwnData.MainFilter()->GetTraderByID(7)->IsOptionDealDeleted);
}

} // namespace
