/*
 * Sets up one main window per test, with a temporary folder, recording callbacks and a manual
 * clock. The constructor fills Options, Create builds the window from them, and the destructor
 * takes the window down before the things it reports to. Waiting is done by handling events on the
 * main thread, so timers, queued calls and link reports run while a test waits. A link comes from
 * AttachLink, which uses no network, or from ConnectToPeer, which connects for real.
 */
#include "main/Main_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_Server.h"
#include "platform/MainThreadCall.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {
QApplication& App() {
    // QApplication keeps references to argc and argv, so both must outlive it. The instance is
    // never deleted and serves every test in the process.
    static int Argc = 1;
    static char Name[] = "main_test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}
} // namespace

void TFakeLink::PushRequest(TCallbackedMessage* Request) {
    // The code is read first because the link owns the request and frees it here.
    Codes << Request->Request()->MessageCode;
    delete Request;
}

MainWindowTest::MainWindowTest() {
    App();
    ResumeMainThreadCalls();
    QDir().mkpath(ProgramPath(QStringLiteral("Journal")));
    QDir().mkpath(Dir.filePath(QStringLiteral("home")));
    SetProgramFolder(Dir.filePath(QStringLiteral("program")));
    CurrLang = QStringLiteral("en");
    SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
        RunOnMainThread([&] { LogLines << Caption + QStringLiteral(": ") + Text; });
    });
    Options.HomeFolder = Dir.filePath(QStringLiteral("home"));
    Options.ArmStartTimer = false;
    Options.AskRetry = [this](const QString& Text) {
        Notices << Text;
        return AnswerRetry;
    };
    Options.OnTrace = [this](const QString& Line) { Trace << Line; };
    Clock = std::make_unique<TManualClock>();
}

MainWindowTest::~MainWindowTest() {
    // The window goes first, while the log sink, the trace and the clock it may still use exist.
    Main.reset();
    SetLogSink({});
    LoadLanguage(QStringLiteral("en")); // English captions for the next test
    Clock.reset();
    QApplication::processEvents();
}

QString MainWindowTest::ProgramPath(const QString& Relative) const {
    return Dir.filePath(QStringLiteral("program/") + Relative);
}

void MainWindowTest::Create(bool Arm) {
    Options.ArmStartTimer = Arm;
    // The new window is built before the assignment destroys an old one, so a test that restarts
    // the window calls Main.reset() first.
    Main = std::make_unique<TMainForm>(Options);
    Main->resize(1280, 800);
}

namespace {
// Handles the events waiting, then sleeps until the next one comes, at most a millisecond or two. A
// wait that spins takes a core from the peer and the link threads it waits for, and the suite runs
// many such tests at once.
void PumpOnce() {
    static QTimer* Tick = [] {
        auto* T = new QTimer; // wakes the wait below when nothing else does
        T->setInterval(2);
        T->start();
        return T;
    }();
    (void)Tick;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

bool MainWindowTest::PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Limit) {
    QElapsedTimer T;
    T.start();
    // Done is tested before the time, so a condition that came true during the last pump still
    // counts.
    while (!Done()) {
        if (T.elapsed() > Limit.count())
            return false;
        PumpOnce();
    }
    return true;
}

void MainWindowTest::Pump(int Ms) {
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < Ms)
        PumpOnce();
}

void MainWindowTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/main");
    QDir().mkpath(Folder);
    QApplication::processEvents();
    const QImage Image = Widget->grab().toImage();
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

TFakeLink* MainWindowTest::AttachLink() {
    // The caller gets a bare pointer that is good only as long as the session keeps the link.
    auto Link = std::make_shared<TFakeLink>();
    Main->Session().SetConnection(Link);
    return Link.get();
}

bool MainWindowTest::ConnectToPeer(int Port, const QString& ServerID) {
    TMainForm* M = Main.get();
    auto Link = std::make_shared<TServerInterAction>(QStringLiteral("127.0.0.1"), Port, true, true, false);
    Link->InitEventHandlers([M](TReceiver* S) { M->Session().OnServerConnect(S); },
                            [M](TReceiver* S) { M->Session().OnServerDisconnect(S); },
                            M->ServerMess->QuoteHandler(), M->ServerMess->MessageHandler(),
                            M->ServerMess->JournalFileHandler());
    if (!ServerID.isEmpty())
        Link->SetQBXKELMServerID(ServerID);
    // The session holds the link before it connects, so the connect report finds it in place.
    M->Session().SetConnection(Link);
    Link->Connect(5000);
    return Link->Connected();
}

bool MainWindowTest::OnModal(const char* Class, const std::function<void()>& Open,
                             const std::function<void(QWidget*)>& Check, const QString& Picture) {
    bool Seen = false;
    auto* Poll = new QTimer;
    // Open usually blocks in the dialog's own event loop, so this timer finds the window from
    // inside that loop. It stops before Check, whose own event handling would otherwise fire it
    // again.
    QObject::connect(Poll, &QTimer::timeout, [&, Poll] {
        QWidget* W = QApplication::activeModalWidget();
        if (!W || !W->inherits(Class))
            return;
        Poll->stop();
        Seen = true;
        if (!Picture.isEmpty())
            SavePicture(W, Picture);
        // Check may close and delete the window; the guard then reads null.
        QPointer<QWidget> Guard = W;
        Check(W);
        if (Guard && Guard->isVisible())
            Guard->close();
    });
    Poll->start(50);
    QTimer::singleShot(30000, Poll, [Poll] { Poll->stop(); });
    Open();
    // Open may return before the window shows.
    PumpUntil([&] { return Seen; }, std::chrono::seconds(30));
    delete Poll;
    return Seen;
}
