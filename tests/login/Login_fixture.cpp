#include "login/Login_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "NetworkLayer/Unit_LoginEnvironment.h"
#include "NetworkLayer/Unit_Server.h"
#include "platform/MainThreadCall.h"

#include "components/KELMEditButton/KELMEditButton.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// QApplication keeps references to argc and argv for its whole life, so they are static here. A
// repeated call finds the existing instance and does nothing.
void LoginApp() {
    static int Argc = 1;
    static char Name[] = "login_test";
    static char* Argv[] = {Name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(Argc, Argv); // lives for the whole test program
}

void TypeInto(TKELMEditButton* Field, const QString& Text) {
    Field->EditText()->setFocus();
    QTest::keyClicks(Field->EditText(), Text);
}

void SaveLoginPicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/login");
    QDir().mkpath(Folder);
    QApplication::processEvents();
    // A window's picture shows the tips and notices over it, as the screen does.
    QList<QWidget*> Over;
    QRect Canvas = Widget->geometry();
    if (Widget->isWindow())
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W != Widget && W->isVisible() &&
                (W->windowType() == Qt::ToolTip || W->windowFlags().testFlag(Qt::WindowStaysOnTopHint))) {
                // Canvas is in screen coordinates and grows to the union of the windows. With the
                // widget at (100,100) and a tip at (80,90), the canvas starts at (80,90), so the
                // widget is painted at (20,10).
                Over << W;
                Canvas = Canvas.united(W->geometry());
            }
    QImage Image(Canvas.size(), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Paint(&Image);
    Paint.drawPixmap(Widget->geometry().topLeft() - Canvas.topLeft(), Widget->grab());
    for (QWidget* W : std::as_const(Over))
        Paint.drawPixmap(W->geometry().topLeft() - Canvas.topLeft(), W->grab());
    Paint.end();
    ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// --- Log ---

TSafeLogCapture::TSafeLogCapture() {
    // The sink holds a plain pointer to this capture and may be called from another thread, hence
    // the lock. The destructor replaces the sink so that no later log line reaches a dead object.
    SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
        std::lock_guard<std::mutex> hold(FLock);
        FLines << Caption + ": " + Text;
    });
}

TSafeLogCapture::~TSafeLogCapture() {
    SetLogSink({});
}

QStringList TSafeLogCapture::Lines() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FLines;
}

bool TSafeLogCapture::Contains(const QString& Part) const {
    std::lock_guard<std::mutex> hold(FLock);
    for (const QString& Line : FLines)
        if (Line.contains(Part))
            return true;
    return false;
}

// --- Main window ---

TLoginMainForm::TLoginMainForm() {
    // Counting the step before looking at Link lets a test tell a step that was skipped from one
    // that found no connection.
    OnConnectToServer = [this] {
        ++AfterConnectSteps;
        Calls << "OnConnectToServer";
        if (Link && Link->Connected())
            Link->Authorize(UserID, UserPassword, Messages.AnswerHandler());
        else
            OnAuthorizationFailed(cseNoResponseFromServer);
    };
    OnConnectToServerAndAuthorize = [this](const TConnectingSettings& Settings) {
        UserID = Settings.ManagerID;
        UserPassword = Settings.Password;
        ServerAddressList = QStringList{Settings.Server.GetServerAddressText()};
        StartThread();
    };
}

TLoginMainForm::~TLoginMainForm() {
    // The attempts hold references to this form and to Messages, so they are destroyed first,
    // while those and Link still exist.
    Thread.reset();
    Previous.reset();
    Link.reset();
}

void TLoginMainForm::StartThread() {
    // A running attempt is told to end but is not waited for; it is parked in Previous while the
    // new one starts. A third call overwrites Previous and so destroys the oldest attempt.
    if (Thread) {
        Thread->Terminate();
        Previous = std::move(Thread);
    }
    Thread = std::make_unique<TConnectionThread>(*this, Messages, OnConnectToServer, Updater);
}

// --- The demo peer ---

void ConnectingTest::SetUp() {
    LoginApp();
    ResumeMainThreadCalls();
    TRealIPConfig none; // both services refuse at once
    none.URL1 = QStringLiteral("https://127.0.0.1:1/ip");
    none.URL2 = QStringLiteral("https://127.0.0.1:2/ip");
    SetRealIPConfig(none);
    Peer = std::make_unique<TDemoPeer>(TDemoOptions{});
    Port = Peer->Start();
    Main = std::make_unique<TLoginMainForm>();
}

void ConnectingTest::TearDown() {
    Main.reset();
    Peer->Stop();
}

bool ConnectingTest::WaitForThreads(int Ms) {
    return PumpUntil(
        [this] {
            // An empty pointer counts as finished, so the wait also works before a second attempt
            // exists.
            return (!Main->Thread || Main->Thread->Finished()) &&
                   (!Main->Previous || Main->Previous->Finished());
        },
        Ms);
}

// --- HTTP stand-in ---

THttpStub::THttpStub(QByteArray Body, bool Silent) : FBody(std::move(Body)), FSilent(Silent) {
    FThread = std::thread([this] {
        const int Fd = FListener.Accept(20000);
        if (Fd < 0)
            return;
        QByteArray Head;
        while (!Head.contains("\r\n\r\n") && !FStop.load()) {
            // Polling in 50 ms slices lets the loop notice FStop even when the client sends
            // nothing more.
            pollfd P{Fd, POLLIN, 0};
            if (::poll(&P, 1, 50) <= 0)
                continue;
            char Buffer[1024];
            const ssize_t N = ::recv(Fd, Buffer, sizeof(Buffer), 0);
            if (N <= 0)
                break;
            Head.append(Buffer, int(N));
        }
        {
            std::lock_guard<std::mutex> hold(FLock);
            FRequest = Head;
        }
        if (!FSilent) {
            WriteAll(Fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        } else {
            while (!FStop.load()) // holds the request open without answering
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(Fd);
    });
}

THttpStub::~THttpStub() {
    FStop = true;
    // An accept still waiting ends with a connection of our own.
    if (FThread.joinable()) {
        // The flag alone cannot wake a thread blocked in Accept, which may wait up to 20 seconds.
        // A failed connect is ignored, since the listener may already have served its one client.
        TTCPClient Poke;
        Poke.Host = QStringLiteral("127.0.0.1");
        Poke.Port = Port();
        try {
            Poke.Connect(500);
        } catch (...) {
        }
        FThread.join();
    }
}

QByteArray THttpStub::Request() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FRequest;
}
