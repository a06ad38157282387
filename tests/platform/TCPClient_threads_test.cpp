/*
 * Checks that Shutdown, called from another thread, ends a blocked read and a connect in progress.
 * Each test runs the blocking call in a second thread and expects ETCPConnectionClosed within two
 * seconds, far below the 30 or 20 seconds the call itself was given. Disconnect comes only after
 * that thread is joined.
 */
#include "FullListener.h"
#include "Loopback_fixture.h"
#include "platform/TCPClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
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
        // An exception that left the thread function would end the whole process, so others are
        // swallowed and show only as closedSeen staying false.
        try {
            client.ReadInt32();
        } catch (const ETCPConnectionClosed&) {
            closedSeen = true;
        } catch (...) {
        }
    });
    // Gives the reader time to block; the server sends nothing, so the read cannot finish by
    // itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Shutdown();
    reader.join();
    EXPECT_TRUE(closedSeen.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(client.Connected());
    client.Disconnect();
    close(server);
}

TEST(TCPClientThreads, ShutdownAbortsAConnectInProgressUntilDisconnect) {
    TFullListener first;
    ASSERT_TRUE(first.IsValid());

    TTCPClient client;
    client.Host = first.Host();
    client.Port = first.Port();
    std::atomic<bool> started{false}, closedSeen{false};
    std::thread connecting([&] {
        started = true;
        try {
            client.Connect(20000);
        } catch (const ETCPConnectionClosed&) {
            closedSeen = true;
        } catch (...) {
        }
    });
    while (!started.load())
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    client.Shutdown(); // before or during the connect: either way it must not go on
    connecting.join();
    EXPECT_TRUE(closedSeen.load());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(client.Connected());

    // Disconnect clears the shut-down: the client can connect again.
    client.Disconnect();
    TLoopbackListener listener;
    // Only the port changes: the host is still that of the full listener, so both must be
    // reachable at the same address.
    client.Port = listener.Port();
    client.Connect(2000);
    EXPECT_TRUE(client.Connected());
}
