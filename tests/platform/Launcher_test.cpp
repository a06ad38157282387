// The desktop's launcher as the console starts it for a document or a link: what it is handed, a
// launcher that is missing, ends in failure or stops abnormally is told to the manager, one that
// succeeds is not, and none is ever waited for: the call returns at once, and a launcher that ends
// only after its patience (it ran the browser itself) is no longer told.

#include "platform/Desktop.h"
#include "platform/FakeLauncher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace {

QCoreApplication& App() {
    static int Argc = 1;
    static char Name[] = "launcher_test";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication* Instance = new QCoreApplication(Argc, Argv);
    return *Instance;
}

bool PumpUntil(const std::function<bool()>& Done, int Ms) {
    QElapsedTimer T;
    T.start();
    while (!Done() && T.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

class LauncherTest : public ::testing::Test {
protected:
    LauncherTest() {
        App();
        Desktop::SetShell(nullptr);
        Desktop::SetOpenFailed([this](const QString& Notice) { Told << Notice; });
        QFile Page(Report);
        EXPECT_TRUE(Page.open(QIODevice::WriteOnly));
        Page.write("<p>report</p>");
    }
    ~LauncherTest() override {
        Desktop::SetOpenFailed(nullptr);
        Desktop::SetLaunchPatienceMs(30000);
    }
    QTemporaryDir Dir;
    const QString Report = Dir.filePath(QStringLiteral("Trade report.html"));
    QStringList Told;
};

TEST_F(LauncherTest, ALauncherThatFailsIsToldOneThatSucceedsIsNot) {
    const QString Link = QStringLiteral("https://broker.example/terms?a=1");
    const QString Cannot = QStringLiteral("Cannot open %1: ");
    const struct {
        const char* Name;
        QByteArray Body; // empty: no launcher
        bool Document;
        bool Started;
        QString Notice; // empty: none
    } Cases[] = {
        {"a page opened", "exit 0", true, true, {}},
        {"a link opened", "exit 0", false, true, {}},
        {"no browser behind the launcher", "exit 3", true, true,
         Cannot.arg(Report) + QStringLiteral("no program could open it (xdg-open ended with code 3)")},
        {"a link without a browser", "exit 4", false, true,
         Cannot.arg(Link) + QStringLiteral("no program could open it (xdg-open ended with code 4)")},
        {"the launcher stopped abnormally", "kill -9 $$", true, true,
         Cannot.arg(Report) + QStringLiteral("no program could open it (xdg-open stopped abnormally)")},
        {"no launcher at all",
         {},
         true,
         false,
         Cannot.arg(Report) + QStringLiteral("no program to open it could be started")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Told.clear();
        TFakeLauncher Launcher(C.Body);
        QElapsedTimer Call;
        Call.start();
        const bool Started = C.Document ? Desktop::OpenDocument(Report) : Desktop::OpenLink(Link);
        EXPECT_LT(Call.elapsed(), 1000) << "the launcher was waited for";
        EXPECT_EQ(Started, C.Started);
        if (!C.Started) {
            EXPECT_EQ(Told, QStringList{C.Notice});
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return !Launcher.Asked().isEmpty(); }, 10000));
        EXPECT_EQ(Launcher.Asked(), C.Document ? Report : Link);
        if (C.Notice.isEmpty()) {
            // The launcher has ended by now or soon: nothing is told of it.
            PumpUntil([&] { return !Told.isEmpty(); }, 1000);
            EXPECT_EQ(Told, QStringList());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !Told.isEmpty(); }, 10000));
            EXPECT_EQ(Told, QStringList{C.Notice});
        }
    }
}

// A launcher that runs the browser itself ends only when the browser does: after its patience its
// end, whatever it is, says nothing of the opening.
TEST_F(LauncherTest, ALauncherEndingAfterItsPatienceIsNotTold) {
    Desktop::SetLaunchPatienceMs(300);
    TFakeLauncher Launcher("sleep 1\nexit 1");
    QElapsedTimer Call;
    Call.start();
    EXPECT_TRUE(Desktop::OpenDocument(Report));
    EXPECT_LT(Call.elapsed(), 1000);
    ASSERT_TRUE(PumpUntil([&] { return !Launcher.Asked().isEmpty(); }, 10000));
    PumpUntil([&] { return !Told.isEmpty(); }, 2500);
    EXPECT_EQ(Told, QStringList());
}

} // namespace
