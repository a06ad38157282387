#pragma once

// The main window offscreen, with a program folder and a home folder of its own, the test clock
// driving its timers, a connection object that never touches the network, and the retry notice
// answered by the test.

#include "NetworkLayer/Unit_Server.h"
#include "main/MainForm.h"
#include "platform/widgets/PlatformHooks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// A connected link that records the requests it is given.
class TFakeLink : public TServerInterAction {
public:
    TFakeLink() : TServerInterAction(QStringLiteral("127.0.0.1"), 1, true, true, true) {}
    ~TFakeLink() override { StopWorkers(); }
    bool Connected() override { return Up; }
    void Disconnect() override { Up = false; }
    void PushRequest(TCallbackedMessage* Request) override;
    std::atomic<bool> Up{true};
    QList<int> Codes; // main thread
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // A new main window; the start timer stays off unless Arm.
    void Create(bool Arm = false);
    // Processes events until Done or Limit.
    bool PumpUntil(const std::function<bool()>& Done,
                   std::chrono::milliseconds Limit = std::chrono::seconds(10));
    void Pump(int Ms = 50);
    void SavePicture(QWidget* Widget, const QString& Name);
    // Opens a modal window with Open; when one of that class shows, its picture is saved under
    // Picture (none when empty), Check runs on it and the window is closed unless Check closed it.
    // False when no window of that class came within the wait.
    bool OnModal(const char* Class, const std::function<void()>& Open, const std::function<void(QWidget*)>& Check,
                 const QString& Picture = QString());
    // A connected fake link handed to the window as a connection attempt would.
    TFakeLink* AttachLink();
    // A link to the test peer on Port, made as the window's connection thread makes it (its
    // reports go to the session), with the server id a proxy routes by when one is given, handed to
    // the window and connected; whether it connected.
    bool ConnectToPeer(int Port, const QString& ServerID = {});
    QString ProgramPath(const QString& Relative) const;

    QTemporaryDir Dir;
    TMainFormOptions Options;
    QStringList Trace;   // what the window noted, also while it was destroyed
    QStringList Notices; // the retry notices asked
    bool AnswerRetry = false;
    QStringList LogLines; // "Caption: Text"
    std::unique_ptr<TManualClock> Clock;
    std::unique_ptr<TMainForm> Main;
};
