/*
 * Runs a connection attempt on a worker thread and passes its result to the main window through
 * main-thread calls that share one cancel token. The worker tests the terminated flag after its
 * blocking steps, so Terminate ends it at the next test, and the destructor then waits for it.
 */
#include "main/MainConnect.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/ConnectionRecords.h"
#include "main/Main.h"

#include <QThread>

TMainConnectAttempt::TMainConnectAttempt(TMainForm& Main, QString Address, std::function<void()> OnConnect)
    : FMain(Main), FAddress(std::move(Address)), FOnConnect(std::move(OnConnect)) {
    FThread = std::thread([this] {
        QThread::currentThread()->setObjectName(QStringLiteral("ConnectionThread"));
        Execute();
        FFinished = true;
    });
}

TMainConnectAttempt::~TMainConnectAttempt() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TMainConnectAttempt::Terminate() {
    // The flag goes first, so a worker released from a cancelled call already finds it set.
    FTerminated = true;
    FToken->Cancel();
}

void TMainConnectAttempt::Execute() {
    if (!RunOnMainThread([this] { FMain.SetConnectingStatus(); }, FToken) || FTerminated)
        return;
    QString Host, Port, ServerID;
    SplitServerAddress(FAddress, Host, Port, ServerID);
    std::unique_ptr<TServerInterAction> Link;
    try {
        const bool Loopback = Host.startsWith(QLatin1String("127.")) || Host == QLatin1String("localhost") ||
                              Host == QLatin1String("::1");
        Link = std::make_unique<TServerInterAction>(Host, Port.toInt(), true, true, Loopback);
        if (!ServerID.isEmpty())
            Link->SetQBXKELMServerID(ServerID);
        // The handlers and the journal folder are the main window's; set them on its thread.
        if (!RunOnMainThread([&] { FMain.PrepareLink(*Link); }, FToken) || FTerminated)
            return;
        Link->Connect(cConnectTimeoutMs);
    } catch (const std::exception& E) {
        // Execution goes on after a failure: Link is null if its construction threw, otherwise the
        // object is still handed over below.
        LogError(QStringLiteral("TConnectionThread.Execute"), QString::fromUtf8(E.what()));
    }
    if (FTerminated)
        return;
    RunOnMainThread(
        [&] {
            if (Link)
                FMain.SetServer(std::move(Link));
            if (FMain.isVisible() && FOnConnect)
                FOnConnect();
        },
        FToken);
}
