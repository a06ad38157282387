// Shut-down while the workers run and a connection attempt hangs in its handshake: the window
// closes within seconds, in order, and leaves no thread behind.

#include "main/parts/MainConnection.h"
#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"

#include "connections/ConnectionRecords.h"

#include <QDir>
#include <QElapsedTimer>

#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The threads of the process; the sanitizers' own helper starts with the first thread, so one is
// started and joined before the first count.
int ThreadCount() {
    static const bool Warm = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)Warm;
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A loopback server that takes connections but never says a word: a handshake waits on it.
class TSilentServer {
public:
    TSilentServer() {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A);
        listen(FSocket, 8);
        socklen_t L = sizeof A;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &L);
        Port = ntohs(A.sin_port);
    }
    ~TSilentServer() { close(FSocket); }
    int Port = 0;

private:
    int FSocket = -1;
};

} // namespace

TEST_F(MainWindowTest, ClosingDuringAConnectionAttemptJoinsEveryWorkerInOrder) {
    TSilentServer Silent;
    const int ThreadsBefore = ThreadCount();
    Create();
    Main->StartTimerTimer(); // ping and quote-refresh threads
    ASSERT_TRUE(Main->isVisible());
    TConnectingSettings Settings;
    Settings.Server.ServerHost = QStringLiteral("127.0.0.1");
    Settings.Server.ServerPort = QString::number(Silent.Port);
    Settings.ManagerID = 99;
    Settings.Password = QStringLiteral("demo");
    Main->Session().ConnectToServerAndAuthorize(Settings);
    ASSERT_TRUE(
        PumpUntil([&] { return Main->StatusBar->StatusPanelText(2) == QStringLiteral("Connecting"); }));
    EXPECT_TRUE(Main->LinkState->ConnectionRunning());
    EXPECT_TRUE(Main->LinkState->ReconnectTimerEnabled());
    EXPECT_GT(ThreadCount(), ThreadsBefore);

    QElapsedTimer T;
    T.start();
    Main->close();
    Main.reset();
    EXPECT_LT(T.elapsed(), 7000) << "the close waits at most for the attempt's connect time-out";
    const QStringList Order = {QStringLiteral("FormCloseQuery"), QStringLiteral("StopTimers"),
                               QStringLiteral("JoinWorkers"), QStringLiteral("FreeLink"),
                               QStringLiteral("FreeModel")};
    qsizetype Last = -1;
    for (const QString& Step : Order) {
        const qsizetype At = Trace.indexOf(Step);
        EXPECT_GT(At, Last) << Step.toStdString();
        Last = At;
    }
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == ThreadsBefore; }, std::chrono::seconds(10)))
        << ThreadCount() << " threads, " << ThreadsBefore << " before";
    // The profile was written where the window reads it next time.
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("home/KELM Manager/Config/profile.ini"))));
}

TEST_F(MainWindowTest, ClosingWhileOnlineStopsTheWorkersAndDisconnects) {
    const int ThreadsBefore = ThreadCount();
    Create();
    Main->StartTimerTimer();
    TFakeLink* Link = AttachLink();
    ASSERT_TRUE(Link->Up);
    Main->Session().UserID = 99;
    Main->Session().UserPassword = QStringLiteral("demo");
    Main->Session().Reconnect = true;
    // Quotes arrive from another thread while the window closes.
    std::atomic<bool> Stop{false};
    TMainForm* Window = Main.get();
    std::thread Quotes([&] {
        while (!Stop)
            if (auto Thread = Window->Session().RefreshOnQuoteThread())
                Thread->ProcessQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 46100.5);
    });
    Pump(600); // a quote batch or two
    Window->close();
    EXPECT_FALSE(Link->Up) << "the link is closed at close";
    EXPECT_FALSE(Window->LinkState->ReconnectTimerEnabled());
    Stop = true;
    Quotes.join();
    Main.reset();
    // Threads that end once their last event is handled take longer under the thread sanitizer on
    // a loaded machine: the bound is for their end, not for a speed.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == ThreadsBefore; }, std::chrono::seconds(10)));
}
