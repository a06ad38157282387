#include "ClientLayer/ManagerRights.h"
#include "windows/WindowClasses.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ManagerRights, EachMessageValueGrantsAndWithdrawsOnlyItsRights) {
    const std::vector<std::vector<int>> Table = {
        {},    {207, 208, 209, 210},
        {201}, {203},
        {202}, {204},
        {205}, {206},
        {211}, {212},
        {213}, {214},
        {215}, {216},
        {217}, {218},
        {219}, {220},
        {221},
    };
    for (int Value = 0; Value <= 19; ++Value) {
        SCOPED_TRACE(Value);
        TRights Expected;
        if (Value < int(Table.size()))
            for (int R : Table[std::size_t(Value)])
                Expected.set(std::size_t(R));
        EXPECT_EQ(RightsOfMessageValue(Value), Expected);

        TAccess Access;
        Access.AddRight(MakeRights({0, 100, 255}));
        Access.ApplyRightsMessageValue(Value, true);
        EXPECT_EQ(Access.Rights, Expected | MakeRights({0, 100, 255}));
        Access.ApplyRightsMessageValue(Value, false);
        EXPECT_EQ(Access.Rights, MakeRights({0, 100, 255}));
    }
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
