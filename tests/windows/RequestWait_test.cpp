#include "Windows_fixture.h"

#include "ClientLayer/Captions.h"
#include "WindowClicks.h"
#include "windows/RequestWait.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

const QString cBase = WindowClassOf<TRecordingWindow>();

class RequestWaitTest : public WindowsTest {
protected:
    TFakeMainWindow Main;
    QStringList Journal;
    QStringList Released;

    void SetUp() override { TRequestWait::SetDefaultTimeoutMs(200); }
    void TearDown() override {
        TRequestWait::SetDefaultTimeoutMs(60000);
        WindowsTest::TearDown();
    }

    TRecordingWindow* Open(const QString& Name) {
        auto* W = new TRecordingWindow(&Main.Widget, Journal, Name);
        W->show();
        return W;
    }
    TRequestWait* WaitOf(TRecordingWindow* W) {
        auto* Wait = new TRequestWait(W);
        Wait->OnReleased = [this](const QString& Reason, bool TimedOut, bool Accepted) {
            Released << QStringLiteral("%1 %2%3").arg(Reason, TimedOut ? "timed out" : "refused",
                                                      Accepted ? " after success" : "");
        };
        return Wait;
    }
    // Locks the window's class and starts its wait; the handler to answer with.
    TRequestAnswerHandler Send(TRequestWait* Wait, QStringList* Dispatched = nullptr) {
        Main.Locked.Lock(cBase);
        return Wait->Await(1066, [this, Dispatched](TBaseMessage*, TBaseMessage*, TRequestResult Result) {
            if (Dispatched)
                *Dispatched << QString::number(int(Result));
            // The dispatcher's general unlock after any refusal.
            if (Result != rrSuccess)
                Main.Locked.UnlockAll();
        });
    }
};

} // namespace

TEST_F(RequestWaitTest, OnlyItsOwnRequestsVerdictReleasesAWaitingWindow) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    TRequestWait* Wait = WaitOf(A);
    QStringList Dispatched;
    TRequestAnswerHandler Own = Send(Wait, &Dispatched);
    ASSERT_TRUE(A->Locked);

    // Someone else's refusal: the general unlock leaves the waiting window locked and listed.
    Main.Locked.UnlockAll();
    Main.Locked.Unlock(cBase);
    EXPECT_TRUE(A->Locked);
    EXPECT_TRUE(Main.Locked.IsLocked(cBase));
    EXPECT_TRUE(Wait->IsWaiting());

    // Its own refusal: the dispatcher ran, the window is unlocked with the server's text.
    Own(nullptr, nullptr, rrOperationForbidden);
    EXPECT_EQ(Dispatched, QStringList({QString::number(int(rrOperationForbidden))}));
    EXPECT_FALSE(A->Locked);
    EXPECT_FALSE(Wait->IsWaiting());
    EXPECT_FALSE(Main.Locked.IsLocked(cBase));
    // The result check tells "operation forbidden" with a notice of its own: the window adds none.
    EXPECT_EQ(Wait->LastReason(), QString());
    EXPECT_EQ(Released, QStringList({" refused"}));

    // A late second answer of the same request changes nothing.
    Own(nullptr, nullptr, rrErrorOnServer);
    EXPECT_EQ(Released.size(), 1);

    // A verdict without a notice of its own gives the window the result's text.
    Own = Send(Wait);
    Own(nullptr, nullptr, rrInvalidPrice);
    EXPECT_EQ(Wait->LastReason(), ResultCodeText(rrInvalidPrice));
    EXPECT_EQ(Released.last(), ResultCodeText(rrInvalidPrice) + " refused");
}

TEST_F(RequestWaitTest, AnEarlierRequestsAnswerIsNotTheAwaitedOnes) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    TRequestWait* Wait = WaitOf(A);
    TRequestAnswerHandler First = Send(Wait);
    TRequestAnswerHandler Second = Send(Wait);
    int Accepted = 0;
    Wait->OnAccepted = [&](TBaseMessage*, TBaseMessage*) { ++Accepted; };
    First(nullptr, nullptr, rrSuccess);
    First(nullptr, nullptr, rrMarketIsClosed);
    EXPECT_EQ(Accepted, 0);
    EXPECT_TRUE(Wait->IsWaiting());
    EXPECT_TRUE(A->Locked);
    Second(nullptr, nullptr, rrSuccess);
    EXPECT_EQ(Accepted, 1);
    EXPECT_TRUE(Wait->IsAccepted());
    EXPECT_TRUE(Wait->IsWaiting()); // for the message confirming it
    Wait->Finish();
    EXPECT_FALSE(Wait->IsWaiting());
    EXPECT_TRUE(Released.isEmpty());
}

TEST_F(RequestWaitTest, EveryWaitEndsWithinItsBound) {
    struct Case {
        const char* Name;
        bool Accept; // the server accepts, the confirming message never comes
        int OwnBoundMs;
    };
    for (const Case& C : {Case{"unanswered", false, 0}, Case{"accepted, unconfirmed", true, 0},
                          Case{"own bound", false, 120}}) {
        SCOPED_TRACE(C.Name);
        Released.clear();
        TRecordingWindow* A = Open(QStringLiteral("A"));
        TRequestWait* Wait = WaitOf(A);
        Wait->SetTimeoutMs(C.OwnBoundMs);
        EXPECT_EQ(Wait->TimeoutMs(), C.OwnBoundMs > 0 ? C.OwnBoundMs : 200);
        TRequestAnswerHandler Own = Send(Wait);
        if (C.Accept)
            Own(nullptr, nullptr, rrSuccess);
        QElapsedTimer Clock;
        Clock.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Wait->IsWaiting(); }, 5000));
        EXPECT_LT(Clock.elapsed(), 4000);
        EXPECT_EQ(Wait->LastReason(), cNoAnswerFromServer);
        EXPECT_EQ(Released,
                  QStringList({cNoAnswerFromServer + " timed out" + (C.Accept ? " after success" : "")}));
        // The answer that comes after the bound is not told to the window.
        Own(nullptr, nullptr, rrErrorOnServer);
        EXPECT_EQ(Released.size(), 1);
        Main.Locked.UnlockAll();
        delete A;
    }
}

// A request the link freed from its queue before sending it, or still held in the queue of a link
// that went (a new link has a queue of its own), was never sent: its window is told so, and may
// send again; one the link took up has an unknown outcome, and so has one still queued when the
// bound passes while the link stands (it may still go).
TEST_F(RequestWaitTest, ARequestTheLinkNeverSentIsToldAsNotSent) {
    enum TFate { fTaken, fHeld, fDropped };
    enum TEnd { eLinkLost, eBound };
    struct Case {
        const char* Name;
        TFate Fate;
        TEnd End;
        const char* Told;
    };
    const QString Unknown = cLinkLostDuringWait + " timed out";
    const QString NotSent = cRWRequestNotSent + " refused";
    const Case Cases[] = {
        {"sent, then the link went", fTaken, eLinkLost, "unknown"},
        {"still queued when the link went", fHeld, eLinkLost, "not sent"},
        // Taken back: the request thread drops it, so the manager may send it again.
        {"still queued when the bound passed", fHeld, eBound, "not sent"},
        {"freed from the queue when the link went", fDropped, eLinkLost, "not sent"},
        {"sent, no answer by the bound", fTaken, eBound, "no answer"},
        {"freed from the queue, then the bound", fDropped, eBound, "not sent"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Released.clear();
        TRecordingWindow* A = Open(QStringLiteral("A"));
        TRequestWait* Wait = WaitOf(A);
        TRequestAnswerHandler Own = Send(Wait);
        // The request queued right after the wait began, as a window sends it.
        auto Request =
            std::make_unique<TCallbackedMessage>(std::make_unique<TBaseMessage>(1125), Own, mptHigh, 1, 0);
        // A request made later is not the awaited one.
        TCallbackedMessage Other(std::make_unique<TBaseMessage>(2025), nullptr, mptHigh, 1, 0);
        if (C.Fate == fTaken)
            Request->MarkTaken();
        if (C.Fate == fDropped)
            Request.reset();
        if (C.End == eLinkLost)
            EXPECT_EQ(TRequestWait::LinkLost(), 1);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Wait->IsWaiting(); }, 5000));
        const QString Expected = QString::fromLatin1(C.Told) == "not sent" ? NotSent
                                 : QString::fromLatin1(C.Told) == "unknown"
                                     ? Unknown
                                     : cNoAnswerFromServer + " timed out";
        EXPECT_EQ(Released, QStringList{Expected});
        EXPECT_EQ(Wait->GivenBackByLink(), C.End == eLinkLost || C.Fate != fTaken);
        // What the request thread does when it comes to the request at last: one the window was
        // told was not sent never goes out.
        if (Request) {
            EXPECT_EQ(Request->MarkTaken(), !(C.Fate == fHeld && C.End == eBound));
        }
        Main.Locked.UnlockAll();
        delete A;
    }
}

TEST_F(RequestWaitTest, AClosedWindowWaitsForNothingAndGoingOfflineClosesAWaitingWindow) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    TRequestWait* Wait = WaitOf(A);
    TRequestAnswerHandler Own = Send(Wait);
    A->hide();
    EXPECT_FALSE(Wait->IsWaiting());
    Own(nullptr, nullptr, rrOperationForbidden);
    EXPECT_TRUE(Released.isEmpty());

    A->show();
    Send(Wait);
    Main.Locked.CloseAll();
    EXPECT_FALSE(A->isVisible());
    EXPECT_FALSE(Wait->IsWaiting());
}

TEST_F(RequestWaitTest, SwallowClicksEatsTheRestOfTheClickSequence) {
    // A window whose button closes it swallows the rest of that click's sequence (its double and
    // triple click, as the window system delivers them), and nothing after it.
    QWidget Under;
    QPushButton Button(&Under);
    Under.resize(100, 60);
    Button.setGeometry(0, 0, 100, 60);
    Under.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Under));
    TRequestWait Wait(&Under);
    int Clicks = 0;
    QObject::connect(&Button, &QPushButton::clicked, [&] {
        if (++Clicks == 1)
            TRequestWait::SwallowClicks();
    });
    TClickSequence Sequence(Button.mapToGlobal(QPoint(50, 30)));
    Sequence.Click(0, &Under);
    EXPECT_EQ(Clicks, 1);
    const int Interval = QApplication::doubleClickInterval();
    Sequence.Click(Interval / 2, &Under);
    Sequence.Click(Interval, &Under);
    EXPECT_EQ(Clicks, 1) << "a later press of the sequence reached the window";
    Sequence.Click(2 * Interval + 1, &Under);
    EXPECT_EQ(Clicks, 2) << "a new click sequence was swallowed";
}
