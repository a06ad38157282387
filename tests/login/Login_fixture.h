#pragma once

// Shared by the login tests: the application object, a thread-safe log capture, the demo peer
// with a recording main window whose connect step runs the real connection thread, and a
// one-answer HTTP stand-in for the quote proxy's REST endpoint.

#include "NetworkLayer/EventPump.h"
#include "connections/login/ConnectionThread.h"
#include "messages/Messages_fixture.h"
#include "platform/Loopback_fixture.h"
#include "testpeer/lib/DemoPeer.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

class TKELMEditButton;
class QWidget;

// The QApplication of the whole test program (widgets and threads tests share it).
void LoginApp();
// Types Text into the field's inner edit, as the keyboard does.
void TypeInto(TKELMEditButton* Field, const QString& Text);
// Saves the widget's picture as artifacts/login/<Name>.png.
void SaveLoginPicture(QWidget* Widget, const QString& Name);

// What the program logs while it lives, from any thread.
class TSafeLogCapture {
public:
    TSafeLogCapture();
    ~TSafeLogCapture();
    QStringList Lines() const;
    bool Contains(const QString& Part) const;

private:
    mutable std::mutex FLock;
    QStringList FLines;
};

// The main window for the login tests: the recording one, whose connect step starts the real
// connection thread, and whose after-connect step sends the login as the main window does.
class TLoginMainForm : public TRecordingMainForm {
public:
    TLoginMainForm();
    ~TLoginMainForm() override;
    TServerMessages Messages{*this};
    // ConnectToServerAndAuthorize: the address list, the current settings and a new thread.
    void StartThread();
    // The after-connect step: login when connected, else cseNoResponseFromServer reported.
    std::function<void()> OnConnectToServer;
    std::unique_ptr<TConnectionThread> Thread;
    std::unique_ptr<TConnectionThread> Previous; // a terminated attempt still running
    int AfterConnectSteps = 0;
    IAutoUpdateClient* Updater = nullptr;
};

// The demo peer, the dispatchers over the login main window, a quiet public-address lookup.
class ConnectingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Pumps the main thread until the connection thread (and a previous one) has ended.
    bool WaitForThreads(int Ms = 30000);

    std::unique_ptr<TDemoPeer> Peer;
    int Port = 0;
    std::unique_ptr<TLoginMainForm> Main;
    TSafeLogCapture Log;
};

// Answers one HTTP request on loopback with Body (status 200, JSON) and keeps the request head.
class THttpStub {
public:
    explicit THttpStub(QByteArray Body, bool Silent = false);
    ~THttpStub();
    int Port() const { return FListener.Port(); }
    QByteArray Request() const;

private:
    TLoopbackListener FListener;
    QByteArray FBody;
    bool FSilent;
    mutable std::mutex FLock;
    QByteArray FRequest;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
