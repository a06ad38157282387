/*
 * Checks that logging stays harmless to its caller when no sink is set, when the log sink throws,
 * when many threads log at once and when a sink logs in turn. The sinks are shared by the whole
 * program and some capture test locals by reference, so each test clears them at its end.
 */
#include "ClientLayer/LogUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
        // These are plain ints, so the counts hold only if calls do not overlap. The trace sink
        // raises calls too, which means the two sinks must also exclude each other.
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

TEST(LogUnit, ASinkThatLogsDoesNotHang) {
    int outer = 0;
    SetLogSink([&](const QString&, const QString&, int, int) {
        ++outer;
        LogMessage(QStringLiteral("sink failed"));
        LogServerMessage(1, QStringLiteral("from the log sink"));
    });
    SetServerTraceSink([&](int, const QString&, bool) { LogMessage(QStringLiteral("trace sink failed")); });
    std::promise<void> done;
    // The future has to be taken before the promise moves into the thread.
    std::future<void> finished = done.get_future();
    // Detached, so that a hang fails the test instead of blocking it.
    std::thread([done = std::move(done)]() mutable {
        LogMessage(QStringLiteral("first"));
        LogServerMessage(2, QString());
        done.set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    SetLogSink({});
    SetServerTraceSink({});
    // Only "first" is counted: a message logged from inside either sink does not reach the log
    // sink again.
    EXPECT_EQ(outer, 1);
}
