#include "Loopback_fixture.h"
#include "platform/TCPClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

TEST(TCPClientThreads, ShutdownAbortsABlockedReadAtOnce) {
    TLoopbackListener listener;
    TTCPClient client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = listener.Port();
    client.Connect(2000);
    const int server = listener.Accept();
    client.SetReadTimeout(30000);
    std::atomic<bool> closedSeen{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        try {
            client.ReadInt32();
        } catch (const ETCPConnectionClosed&) {
            closedSeen = true;
        } catch (...) {
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Shutdown();
    reader.join();
    EXPECT_TRUE(closedSeen.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(client.Connected());
    client.Disconnect();
    close(server);
}
