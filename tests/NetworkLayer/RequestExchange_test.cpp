#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequester.h"

#include <gtest/gtest.h>

#include <vector>

// Every exchange reports its result, also one that never reached the socket: the archive
// connection counts any result but no-connection as the link being alive.
TEST(RequestExchange, ABrokenRequestStillReportsItsResult) {
    TServerRequester Server(QStringLiteral("127.0.0.1"), 1, false, false);
    TRequestExchange Exchange(Server);
    std::vector<int> Ended;
    Exchange.OnExchangeEnded = [&](uint8_t Result) { Ended.push_back(Result); };
    EXPECT_EQ(Exchange.InteractWithServer(nullptr), 161);
    EXPECT_EQ(Ended, std::vector<int>{161});
}
