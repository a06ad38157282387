#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

TEST(LogUnit, SilentWithoutSinkAndSurvivesThrowingSink) {
    SetLogSink({});
    LogMessage(QStringLiteral("nobody listens"));
    SetLogSink([](const QString&, const QString&, int, int) { throw std::runtime_error("sink failed"); });
    EXPECT_NO_THROW(LogMessage(QStringLiteral("x"), QStringLiteral("Info"), 0, -1));
    SetLogSink({});
}

TEST(LogUnit, CallsFromManyThreadsAreSerialised) {
    int inside = 0, maxInside = 0, calls = 0;
    SetLogSink([&](const QString&, const QString&, int, int) {
        ++inside;
        maxInside = std::max(maxInside, inside);
        ++calls;
        --inside;
    });
    SetServerTraceSink([&](int, const QString&, bool) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                LogError(QStringLiteral("TTest.Run"), QStringLiteral("boom"));
                LogServerMessage(2025, QString());
            }
        });
    for (auto& th : threads)
        th.join();
    SetLogSink({});
    SetServerTraceSink({});
    EXPECT_EQ(calls, 4 * 500 * 2);
    EXPECT_EQ(maxInside, 1);
}
