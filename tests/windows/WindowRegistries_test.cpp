#include "Windows_fixture.h"

#include "windows/RequestWait.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString cBase = WindowClassOf<TRecordingWindow>();
const QString cDerived = WindowClassOf<TDerivedRecordingWindow>();

class RegistriesTest : public WindowsTest {
protected:
    TFakeMainWindow Main;
    QStringList Journal;

    TRecordingWindow* Open(const QString& Name, bool Derived = false) {
        TRecordingWindow* W = Derived ? new TDerivedRecordingWindow(&Main.Widget, Journal, Name)
                                      : new TRecordingWindow(&Main.Widget, Journal, Name);
        W->setAttribute(Qt::WA_DeleteOnClose);
        W->show();
        return W;
    }
};

} // namespace

TEST_F(RegistriesTest, LockAndUnlockReachTheClassAndItsDescendantsOnce) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    TRecordingWindow* B = Open(QStringLiteral("B"), true);
    Main.Locked.Lock(cBase);
    Main.Locked.Lock(cBase.toLower()); // the list is looked up ignoring case
    EXPECT_EQ(Journal, QStringList({"A lock", "B lock"}));
    EXPECT_TRUE(Main.Locked.IsLocked(cBase.toUpper()));
    EXPECT_FALSE(Main.Locked.IsLocked(cDerived));

    Journal.clear();
    Main.Locked.Unlock(cBase);
    Main.Locked.Unlock(cBase);
    EXPECT_EQ(Journal, QStringList({"A unlock", "B unlock"}));
    EXPECT_FALSE(A->Locked);
    EXPECT_FALSE(B->Locked);
    EXPECT_TRUE(Main.Locked.Lwindows().isEmpty());
}

TEST_F(RegistriesTest, TheRegistryShowsTheNewStateToTheWindowItTells) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    bool SeenLocked = false;
    A->OnNotice = [&] { SeenLocked = Main.Locked.IsLocked(cBase); };
    Main.Locked.Lock(cBase);
    EXPECT_TRUE(SeenLocked);
    A->OnNotice = [&] { SeenLocked = Main.Locked.IsLocked(cBase); };
    Main.Locked.Unlock(cBase);
    EXPECT_FALSE(SeenLocked);
}

TEST_F(RegistriesTest, AWindowCreatedWhileItsClassIsLockedStartsLocked) {
    Main.Locked.Lock(cBase);
    // Before it is shown: the first polish runs the creation steps.
    auto* Hidden = new TRecordingWindow(&Main.Widget, Journal, QStringLiteral("Hidden"));
    Pump();
    EXPECT_TRUE(Hidden->Locked);
    // The test asks for the window's own class: a locked base class does not lock it.
    TRecordingWindow* Derived = Open(QStringLiteral("Derived"), true);
    EXPECT_FALSE(Derived->Locked);
    Main.Locked.Lock(cDerived);
    TRecordingWindow* Second = Open(QStringLiteral("Second"), true);
    EXPECT_TRUE(Second->Locked);
    // Creation locks once; a later lock of the same class does not lock again.
    Main.Locked.Lock(cDerived);
    EXPECT_EQ(Journal.count(QStringLiteral("Second lock")), 1);
    Main.Locked.Unlock(cDerived);

    // The answer arrives before the window is first polished: it opens unlocked.
    Main.Locked.Unlock(cBase);
    Journal.clear();
    Main.Locked.Lock(cDerived);
    auto* Late = new TDerivedRecordingWindow(&Main.Widget, Journal, QStringLiteral("Late"));
    Main.Locked.Unlock(cDerived);
    Late->show();
    EXPECT_FALSE(Late->Locked);
    EXPECT_EQ(Journal.count(QStringLiteral("Late lock")), 0);
}

TEST_F(RegistriesTest, UnlockAllMatchesByNameWhileUnlockMatchesByClass) {
    struct Case {
        const char* Name;
        bool UnlockAll;
        bool DerivedUnlocked;
    } Cases[] = {{"UnlockAll", true, false}, {"Unlock", false, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Journal.clear();
        TRecordingWindow* Base = Open(QStringLiteral("Base"));
        TRecordingWindow* Derived = Open(QStringLiteral("Derived"), true);
        Main.Locked.Lock(cBase);
        ASSERT_TRUE(Derived->Locked);
        if (C.UnlockAll)
            Main.Locked.UnlockAll();
        else
            Main.Locked.Unlock(cBase);
        EXPECT_FALSE(Base->Locked);
        EXPECT_EQ(!Derived->Locked, C.DerivedUnlocked);
        EXPECT_TRUE(Main.Locked.Lwindows().isEmpty());
        delete Base;
        delete Derived;
    }
}

TEST_F(RegistriesTest, CloseFormClosesTheClassWhetherLockedOrNot) {
    QPointer<TRecordingWindow> A = Open(QStringLiteral("A"));
    QPointer<TRecordingWindow> B = Open(QStringLiteral("B"), true);
    QPointer<TRecordingWindow> Other = Open(QStringLiteral("Other"), true);
    Main.Locked.Lock(cDerived);
    Main.Locked.CloseForm(cBase); // never locked itself
    Pump();
    EXPECT_TRUE(A.isNull());
    EXPECT_TRUE(B.isNull());
    EXPECT_TRUE(Other.isNull());
    // Every window it was locked for is gone: the class locks nothing any more.
    EXPECT_FALSE(Main.Locked.IsLocked(cDerived));
    EXPECT_TRUE(Main.Locked.Lwindows().isEmpty());
}

TEST_F(RegistriesTest, AWindowThatClosesOrOpensAnotherWhileToldBreaksNothing) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    QPointer<TRecordingWindow> B = Open(QStringLiteral("B"));
    QPointer<TRecordingWindow> Opened;
    // A destroys B at once and opens a new window of the same class while it is being locked.
    A->OnNotice = [&] {
        delete B.data();
        Opened = new TRecordingWindow(&Main.Widget, Journal, QStringLiteral("C"));
    };
    Main.Locked.Lock(cBase);
    EXPECT_TRUE(B.isNull());
    EXPECT_EQ(Journal, QStringList({"A lock"}));
    // The new window was not in the walk, but starts locked since its class is.
    Opened->show();
    EXPECT_TRUE(Opened->Locked);

    // The same while closing: A destroys C while it is being unlocked.
    A->OnNotice = [&] { delete Opened.data(); };
    Main.Locked.CloseAll();
    Pump();
    EXPECT_TRUE(Opened.isNull());
    EXPECT_TRUE(Main.Locked.Lwindows().isEmpty());
}

TEST_F(RegistriesTest, ClearingAlwaysEmptiesTheListEvenWhenAWindowFails) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    TRecordingWindow* B = Open(QStringLiteral("B"));
    Main.Locked.Lock(cBase);
    Main.Locked.Lock(cDerived);
    A->OnNotice = [] { throw std::runtime_error("window failed"); };
    Main.Locked.UnlockAll();
    EXPECT_TRUE(Main.Locked.Lwindows().isEmpty());
    EXPECT_FALSE(B->Locked); // the failure of A did not keep B locked
    // A later window of the class is no longer locked at creation.
    TRecordingWindow* Later = Open(QStringLiteral("Later"));
    EXPECT_FALSE(Later->Locked);
}

TEST_F(RegistriesTest, AnUnlockForAClosedWindowAndTheMainWindowsOwnClassOnlyTouchTheList) {
    QPointer<TRecordingWindow> A = Open(QStringLiteral("A"));
    Main.Locked.Lock(cBase);
    A->close();
    Pump();
    ASSERT_TRUE(A.isNull());
    Main.Locked.Unlock(cBase);
    Main.Locked.CloseForm(cBase);
    EXPECT_EQ(Journal, QStringList({"A lock", "A close"}));

    Journal.clear();
    Open(QStringLiteral("B"));
    Main.Locked.Lock(WindowClass::TMainForm);
    EXPECT_TRUE(Main.Locked.IsLocked(WindowClass::TMainForm));
    Main.Locked.Unlock(WindowClass::TMainForm);
    EXPECT_TRUE(Journal.isEmpty());
}

TEST_F(RegistriesTest, OpenWindowsCloseByNameAndReportWhetherAnyWasOpen) {
    EXPECT_FALSE(Main.Opened.IsCloseAllWindows());

    QPointer<TRecordingWindow> Base = Open(QStringLiteral("Base"));
    QPointer<TRecordingWindow> Derived = Open(QStringLiteral("Derived"), true);
    Main.Opened.AddOpenWindow(cBase);
    Main.Opened.AddOpenWindow(cBase);
    EXPECT_EQ(Main.Opened.OpenedWindows().size(), 1);
    Main.Opened.DeleteWindow(cBase);
    Pump();
    EXPECT_TRUE(Base.isNull());
    EXPECT_FALSE(Derived.isNull());     // exactly that class
    Main.Opened.DeleteWindow(cDerived); // not listed: nothing
    EXPECT_FALSE(Derived.isNull());

    Main.Opened.AddOpenWindow(cDerived);
    Main.Opened.AddOpenWindow(cBase); // listed, but no window of it is open
    EXPECT_TRUE(Main.Opened.IsCloseAllWindows());
    Pump();
    EXPECT_TRUE(Derived.isNull());
    EXPECT_TRUE(Main.Opened.OpenedWindows().isEmpty());
    Main.Opened.AddOpenWindow(cBase);
    EXPECT_FALSE(Main.Opened.IsCloseAllWindows());

    // A window listed itself leaves the list when it goes, however it goes.
    QPointer<TRecordingWindow> Listed = Open(QStringLiteral("Listed"));
    Main.Opened.AddOpenWindow(Listed.data());
    EXPECT_EQ(Main.Opened.OpenedWindows(), QStringList({cBase}));
    delete Listed.data();
    EXPECT_TRUE(Main.Opened.OpenedWindows().isEmpty());
}

TEST_F(RegistriesTest, TheDispatchersListsFollowTheOwnedWindows) {
    TRecordingWindow* A = Open(QStringLiteral("A"));
    QPointer<TRecordingWindow> B = Open(QStringLiteral("B"), true);
    for (IServerMessageWindow* W : ServerMessageWindowsOf(&Main.Widget))
        W->RefreshOnMessage(36);
    EXPECT_EQ(Journal, QStringList({"A message 36", "B message 36"}));
    B->close();
    Pump();
    EXPECT_EQ(ServerMessageWindowsOf(&Main.Widget), std::vector<IServerMessageWindow*>{A});
    EXPECT_TRUE(QuotesDependingWindowsOf(&Main.Widget).empty());
}

namespace {

// Who sends the request whose success the answer handler answers with CloseOwnForm.
enum TSender { sdWindowsWait, sdOwnedBy, sdPlainHandler, sdLateAnswer, sdWindowClosedMeanwhile };

} // namespace

// The answer handler closes a window by class on success only when the verdict is that window's
// own: not a request sent with the plain handler, not one the window stopped waiting for.
TEST_F(RegistriesTest, CloseOwnFormClosesOnlyTheWindowWhoseVerdictItIs) {
    struct TCase {
        const char* Name;
        TSender Sender;
        bool Closed;
    };
    const TCase Cases[] = {
        {"its own wait", sdWindowsWait, true},
        {"its own request without a wait", sdOwnedBy, true},
        {"a request sent with the plain handler", sdPlainHandler, false},
        {"an answer after the wait gave up", sdLateAnswer, false},
        {"a window closed while its request was out", sdWindowClosedMeanwhile, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        QPointer<TRecordingWindow> Idle = Open(QStringLiteral("Idle"));
        QPointer<TRecordingWindow> W = Open(QStringLiteral("W"), true);
        auto* Wait = new TRequestWait(W);
        const TRequestAnswerHandler CloseOnSuccess = [this](TBaseMessage*, TBaseMessage*, TRequestResult) {
            Main.Locked.CloseOwnForm(cBase);
        };
        TRequestAnswerHandler Handler = CloseOnSuccess;
        if (C.Sender == sdWindowsWait || C.Sender == sdLateAnswer)
            Handler = Wait->Await(1033, CloseOnSuccess);
        else if (C.Sender == sdOwnedBy || C.Sender == sdWindowClosedMeanwhile)
            Handler = TRequestWait::OwnedBy(W, CloseOnSuccess);
        if (C.Sender == sdLateAnswer)
            Wait->Cancel();
        QPointer<TRecordingWindow> Reopened;
        if (C.Sender == sdWindowClosedMeanwhile) {
            W->close();
            Pump();
            Reopened = Open(QStringLiteral("W again"), true);
        }
        TBaseMessage Request(1033);
        Handler(&Request, nullptr, rrSuccess);
        Pump();
        EXPECT_EQ(W.isNull() || !W->isVisible(), C.Closed || C.Sender == sdWindowClosedMeanwhile);
        EXPECT_TRUE(Idle && Idle->isVisible()) << "an idle window of the class closed";
        if (Reopened) {
            EXPECT_TRUE(Reopened->isVisible()) << "the window opened again closed";
            Reopened->close();
        }
        for (TRecordingWindow* Left : {Idle.data(), W.data()})
            if (Left)
                Left->close();
        Pump();
    }
}

// A request sent while a window's own verdict is handled, as its next step, is that window's as
// well: the window waits on it, its refusal gives the window back, its success closes it.
TEST_F(RegistriesTest, AFollowUpRequestIsTheWindowsOwn) {
    for (const bool Refused : {true, false}) {
        SCOPED_TRACE(Refused ? "refused" : "accepted");
        QPointer<TRecordingWindow> W = Open(QStringLiteral("W"));
        auto* Wait = new TRequestWait(W);
        QString Reason;
        Wait->OnReleased = [&Reason](const QString& Why, bool, bool) { Reason = Why; };
        TRequestAnswerHandler Next;
        const TRequestAnswerHandler First =
            Wait->Await(1086, [this, &Next](TBaseMessage*, TBaseMessage*, TRequestResult) {
                Next =
                    Main.Locked.FollowUp(1089, [this](TBaseMessage*, TBaseMessage*, TRequestResult Result) {
                        if (Result == rrSuccess)
                            Main.Locked.CloseOwnForm(cBase);
                    });
            });
        TBaseMessage Change(1086);
        First(&Change, nullptr, rrSuccess);
        ASSERT_TRUE(Next);
        EXPECT_TRUE(Wait->IsWaiting()) << "the window stopped waiting before its groups were answered";
        EXPECT_EQ(Wait->RequestCode(), 1089);
        TBaseMessage Groups(1089);
        Next(&Groups, nullptr, Refused ? rrNotEnaughRigths : rrSuccess);
        Pump();
        if (Refused) {
            ASSERT_TRUE(W);
            EXPECT_TRUE(W->isVisible());
            EXPECT_FALSE(Wait->IsWaiting());
            EXPECT_EQ(Wait->LastResult(), rrNotEnaughRigths);
            // The result check tells this refusal with a notice of its own: the window adds none.
            EXPECT_TRUE(Reason.isEmpty());
            W->close();
            Pump();
        } else {
            EXPECT_TRUE(W.isNull() || !W->isVisible());
        }
    }
    // Outside a window's verdict a follow-up is the plain handler itself.
    int Calls = 0;
    const TRequestAnswerHandler Plain =
        Main.Locked.FollowUp(1089, [&Calls](TBaseMessage*, TBaseMessage*, TRequestResult) { ++Calls; });
    TBaseMessage Groups(1089);
    Plain(&Groups, nullptr, rrSuccess);
    EXPECT_EQ(Calls, 1);
}
