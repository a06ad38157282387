#include "ClientLayer/ManagerRights.h"
#include "windows/WindowClasses.h"

#include <gtest/gtest.h>

// The table itself is checked value by value through the rights message (tests/messages); here:
// the values share no right, together they are exactly 201 to 221, and each one granted and
// withdrawn again leaves every other right as it was.
TEST(ManagerRights, EachMessageValueGrantsAndWithdrawsOnlyItsRights) {
    TRights All;
    for (int Value = 0; Value <= RightsMessageValueCount + 1; ++Value) {
        SCOPED_TRACE(Value);
        const TRights Own = RightsOfMessageValue(Value);
        EXPECT_EQ(Own.any(), Value >= 1 && Value <= RightsMessageValueCount);
        EXPECT_TRUE((All & Own).none());
        All |= Own;

        TAccess Access;
        const TRights Others = MakeRights({0, 100, 200, 222, 255});
        Access.AddRight(Others);
        Access.ApplyRightsMessageValue(Value, true);
        EXPECT_EQ(Access.Rights, Others | Own);
        Access.ApplyRightsMessageValue(Value, false);
        EXPECT_EQ(Access.Rights, Others);
    }
    TRights Expected;
    for (int N = 201; N <= 221; ++N)
        Expected.set(std::size_t(N));
    EXPECT_EQ(All, Expected);
}

TEST(ManagerRights, SetOperationsAndQueries) {
    TAccess Access;
    for (int N : {0, 201, 255})
        EXPECT_FALSE(Access.IsInRights(std::uint8_t(N))) << N;
    Access.AddRight(RightsOfMessageValue(1));
    Access.AddRight(MakeRights({204}));
    EXPECT_TRUE(Access.IsInRights(209));
    // Value 1 withdrawn takes 207 to 210 together and leaves the rest.
    Access.ApplyRightsMessageValue(1, false);
    for (int N : {207, 208, 209, 210})
        EXPECT_FALSE(Access.IsInRights(std::uint8_t(N))) << N;
    EXPECT_TRUE(Access.IsInRights(204));
    Access.DelRight(MakeRights({204, 205}));
    EXPECT_TRUE(Access.Rights.none());
}

TEST(OrderParameters, InitFillsTheThreeFieldsAndTheDefaults) {
    struct Case {
        Structure::TSymbol* Symbol;
        int TraderID;
        int OrderIndex;
    } Cases[] = {{nullptr, 0, 0}, {nullptr, 1001, 3}, {reinterpret_cast<Structure::TSymbol*>(0x10), -5, 7}};
    for (const Case& C : Cases) {
        const TOrderParameters P = TOrderParameters::Init(C.Symbol, C.TraderID, C.OrderIndex);
        EXPECT_EQ(P.Symbol, C.Symbol);
        EXPECT_EQ(P.TraderID, C.TraderID);
        EXPECT_EQ(P.OrderIndex, C.OrderIndex);
        EXPECT_EQ(P.OrderType, 100);
        EXPECT_EQ(P.MarketDepthPrice, 0.0);
    }
}
