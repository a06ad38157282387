// The critical update flow headless: the critical check shows the critical update window and waits
// for the manager. "Update now" downloads, hands over with restart and closes the console; "Work
// offline" and "Cancel update" change nothing and fetch nothing; shutting down during the question
// ends the check at once.

#include "services/UpdateService_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "services/AutoUpdateClient.h"
#include "services/CriticalUpdateForm.h"
#include "windows/WindowFrame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The tests set this as the client's UpdateApplication and expect it back as the second number
// after the CU line of the file request.
constexpr qint32 cApp = 3;

// The folder is made first because saving a picture does not create missing folders. The result of
// the save is not checked, so a picture that cannot be written does not fail a test.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/services");
    QDir().mkpath(Folder);
    Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

class CriticalUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServicesApp();
        // The console is older than the service's minimum: a critical update.
        Script.Entries = {{QStringLiteral("2.0.0.0"), QStringLiteral("7"), QStringLiteral("kelm-manager"),
                           QStringLiteral("1.5.0.0")}};
        // 64 KiB of one letter, the same bytes that the download test later compares with the .tmp
        // file.
        Script.Files = {{"kelm-manager", QByteArray(64 * 1024, 'N'), {}}};
    }
    // Also runs after a failed ASSERT, when the worker may still be inside the check. A
    // std::thread that is destroyed while joinable ends the whole process, so it has to be joined
    // here.
    void TearDown() override {
        if (Thread.joinable()) {
            // Stop first, then pump, then join: join blocks this thread, so the window's events
            // are served before it. The five seconds limit the pumping only, not the join.
            Client->Stop();
            PumpUntil([&] { return Done.load(); }, 5000);
            Thread.join();
        }
        CloseCriticalUpdateForm();
    }

    // The connection thread's part: the critical check in prompt mode on a thread of its own.
    void Start() {
        // The stub is built from Script here, so a test that changes the script does it before
        // calling Start. The stub also has to exist before the client can be given its port.
        Stub = std::make_unique<TUpdateServiceStub>(Script);
        Client = std::make_unique<TAutoUpdateClient>(Dir.Paths(QStringLiteral("1.0.0.0")), Recorder.Hooks());
        Client->SetAddress(QStringLiteral("127.0.0.1"));
        Client->SetPort(Stub->Port());
        Client->SetUpdateMode(umPrompt);
        Client->SetEnabled(true);
        Client->UpdateApplication = cApp;
        // Result is written before Done, so whoever sees Done as true reads the finished answer.
        Thread = std::thread([this] {
            Result = Client->CheckCriticalVersion();
            Done = true;
        });
        // The check runs on the worker while the widgets live on this thread, so the window can
        // appear only while events are pumped here.
        ASSERT_TRUE(PumpUntil([] { return CriticalUpdateForm && CriticalUpdateForm->isVisible(); }));
    }
    // Joins only when the check has ended. After a timeout the thread stays joinable, and TearDown
    // stops and joins it.
    bool Finish(int TimeoutMs = 10000) {
        const bool Ended = PumpUntil([&] { return Done.load(); }, TimeoutMs);
        if (Ended)
            Thread.join();
        // The condition is never true, so this pumps for the full 50 ms and lets events still
        // queued after the check take effect before the test looks at the window and the recorder.
        PumpUntil([] { return false; }, 50);
        return Ended;
    }
    static void Click(QWidget* Button) { QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center()); }

    TProgramFolder Dir;
    TUpdateRecorder Recorder;
    TUpdateServiceScript Script;
    TUpdateLog Log;
    std::unique_ptr<TUpdateServiceStub> Stub;
    // Members are destroyed in reverse order, so the client goes before the stub it talks to and
    // before the recorder whose hooks it was given.
    std::unique_ptr<TAutoUpdateClient> Client;
    std::thread Thread;
    // Atomic because the worker writes both flags while the test thread polls them.
    std::atomic<bool> Done{false};
    std::atomic<bool> Result{false};
};

TEST_F(CriticalUpdateTest, TheWindowAsksBeforeAnythingIsFetched) {
    Start();
    TCriticalUpdateForm* F = CriticalUpdateForm;
    SavePng(F, QStringLiteral("critical-update"));
    EXPECT_EQ(F->windowTitle(), cMFInfoSymbols);
    EXPECT_EQ(F->lblupdate1->text(), cSMPromtCriticalPath1);
    EXPECT_EQ(F->lblupdate2->text(), cSMPromtCriticalPath2);
    EXPECT_EQ(F->OKBtn->Caption(), cSMNow);
    EXPECT_EQ(F->CancelBtn->Caption(), cSMWorkOffline);
    // The client area under the frame's caption strip; both buttons in the bar, side by side.
    EXPECT_EQ(F->width(), TCriticalUpdateForm::cClientWidth);
    EXPECT_EQ(F->height(), TCriticalUpdateForm::cClientHeight + TWindowFrame::ClientTop(F));
    // This rect starts at 0,0 in the panel's own coordinates, so comparing it with the button
    // geometries is meaningful only while the buttons are direct children of the panel.
    const QRect Bar = F->AdvPanelGroup1->rect();
    EXPECT_TRUE(Bar.contains(F->OKBtn->geometry()));
    EXPECT_TRUE(Bar.contains(F->CancelBtn->geometry()));
    EXPECT_LT(F->OKBtn->geometry().right(), F->CancelBtn->geometry().left());
    for (QLabel* L : {F->lblupdate1, F->lblupdate2})
        EXPECT_LE(L->fontMetrics().horizontalAdvance(L->text()), L->width()) << L->text().toStdString();
    EXPECT_FALSE(F->UserAnswered());
    // Only the list was asked for; the worker waits for the answer.
    EXPECT_EQ(Stub->Connections(), 1);
    EXPECT_FALSE(Done);
}

TEST_F(CriticalUpdateTest, UpdateNowDownloadsHandsOverWithRestartAndClosesTheConsole) {
    Start();
    Click(CriticalUpdateForm->OKBtn);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(Result);
    // The close request is waited for separately, as it may reach the recorder after the check has
    // returned.
    EXPECT_TRUE(PumpUntil([&] { return Recorder.Closes == 1; }, 2000));
    EXPECT_TRUE(CriticalUpdateForm.isNull());
    ASSERT_EQ(Stub->Requests().size(), 2);
    EXPECT_EQ(Stub->Requests()[1], QByteArray("CU\r\n") + Be32(2) + Be32(cApp) + Be32(1) + Be32(0));
    EXPECT_EQ(Dir.Read(QStringLiteral("kelm-manager.tmp")), QByteArray(64 * 1024, 'N'));
    EXPECT_TRUE(QFileInfo(Dir.Folder + QStringLiteral("kelm-manager.tmp")).isExecutable());
    ASSERT_EQ(Recorder.Starts().size(), 1);
    // value(1) gives an empty string when there are fewer arguments, so a missing one fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(Recorder.Starts()[0].value(1), QStringLiteral("-1"));
    // The critical download's progress is not ended in the status bar: the window showed it.
    EXPECT_FALSE(Recorder.Progress.isEmpty());
    EXPECT_NE(Recorder.Progress.last(), qMakePair(qint64(-1), qint64(-1)));
}

TEST_F(CriticalUpdateTest, WorkOfflineAndCancelUpdateChangeNothing) {
    for (const bool CancelDuringDownload : {false, true}) {
        SCOPED_TRACE(CancelDuringDownload ? "Cancel update" : "Work offline");
        // SetUp does not run between the two rounds. Done is still true from the first one, and
        // Finish would take that for the end of the second check.
        Done = false;
        // The pause between chunks keeps the download running long enough for the cancel click to
        // fall into it.
        Script.ChunkDelayMs = CancelDuringDownload ? 20 : 0;
        Start();
        TCriticalUpdateForm* F = CriticalUpdateForm;
        if (CancelDuringDownload) {
            Click(F->OKBtn);
            // No events are pumped after the click, so the button has to be disabled by the click
            // handling itself.
            EXPECT_FALSE(F->OKBtn->isEnabled());
            EXPECT_EQ(F->CancelBtn->Caption(), cSMCancelUpdate);
            // The second connection is the file request. Waiting for it makes sure that a running
            // download is cancelled, not one about to begin.
            ASSERT_TRUE(PumpUntil([&] { return Stub->Connections() == 2; }));
            SavePng(F, QStringLiteral("critical-update-downloading"));
        }
        Click(F->CancelBtn);
        ASSERT_TRUE(Finish());
        EXPECT_TRUE(Result); // the window was shown: the attempt makes no connection
        EXPECT_EQ(Stub->Connections(), CancelDuringDownload ? 2 : 1);
        EXPECT_FALSE(Dir.Exists(QStringLiteral("kelm-manager.tmp")));
        EXPECT_TRUE(Recorder.Starts().isEmpty());
        EXPECT_EQ(Recorder.Closes, 0);
        EXPECT_TRUE(CriticalUpdateForm.isNull());
        EXPECT_FALSE(Client->Updating());
        Stub.reset();
        Client.reset();
    }
}

TEST_F(CriticalUpdateTest, ShuttingDownDuringTheQuestionEndsWithinASecond) {
    Start();
    // The clock starts before Stop so that time spent inside Stop counts too. Finish adds its 50
    // ms of pumping, which leaves the check about 950 ms to end.
    const auto Begin = std::chrono::steady_clock::now();
    Client->Stop();
    ASSERT_TRUE(Finish(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - Begin, std::chrono::seconds(1));
    EXPECT_TRUE(CriticalUpdateForm.isNull());
    EXPECT_TRUE(Recorder.Starts().isEmpty());
    EXPECT_EQ(Stub->Connections(), 1);
}

TEST_F(CriticalUpdateTest, ProgressShowsTheWindowAndKeepsUpdateNowDisabled) {
    TCriticalUpdateForm F(nullptr, true, QString());
    // The bar counts in thousandths: 1000 of 4000 gives 250. A total of 0 must give 0 without a
    // division, and the last pair, 12884901888 and half of it, exceeds 32 bits and still has to
    // give 500.
    for (const auto& [Total, Counted, Value] :
         {std::tuple<qint64, qint64, int>{0, 0, 0}, {4000, 1000, 250}, {qint64(3) << 32, qint64(3) << 31, 500}}) {
        F.SetProgress(Total, Counted);
        EXPECT_TRUE(F.isVisible());
        EXPECT_FALSE(F.OKBtn->isEnabled());
        EXPECT_EQ(F.AdvProgressBar1->value(), Value) << Total;
    }
    SavePng(&F, QStringLiteral("critical-update-progress"));
    // Closing the window counts as an answer, and the answer is no.
    F.close();
    EXPECT_TRUE(F.UserAnswered());
    EXPECT_FALSE(F.DoUpdate());
}

} // namespace
