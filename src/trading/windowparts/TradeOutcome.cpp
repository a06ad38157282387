#include "trading/windowparts/TradeOutcome.h"

#include "ClientLayer/Captions.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeHost.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"
#include "windows/WindowClasses.h"
#include "windows/WindowHold.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<TTradeOutcome*>& AllOutcomes() {
    static std::vector<TTradeOutcome*> Outcomes;
    return Outcomes;
}

// The manager signed out: a wait the link's end gives back now is not held for the next login.
bool GSignedOut = false;

// Runs Step for every part alive now; a step may close windows and free parts.
template <class F> void ForEachOutcome(F Step) {
    std::vector<QPointer<TTradeOutcome>> Now(AllOutcomes().begin(), AllOutcomes().end());
    for (const QPointer<TTradeOutcome>& Outcome : Now)
        if (Outcome)
            Step(*Outcome);
}

QString AskedOf(QWidget* Window) {
    const TRequestWait* Wait = TRequestWait::Of(Window);
    return Wait && !Wait->Asked().isEmpty() ? Wait->Asked() : cRWAskedRequest;
}

} // namespace

TTradeOutcome::TTradeOutcome(QWidget* Window, ITradeHost& Host, int TraderID)
    : QObject(Window), FWindow(Window), FHost(Host), FTraderID(TraderID),
      FListing(new TAccountListing(this)), FBound(new QTimer(this)), FControls(new TWindowHold(this)) {
    FBound->setSingleShot(true);
    connect(FBound, &QTimer::timeout, this, &TTradeOutcome::BoundPassed);
    if (Window)
        Window->installEventFilter(this);
    AllOutcomes().push_back(this);
    // The record attributes each deferred result; only this window's own entry concerns it.
    THeldRequests& Record = THeldRequests::Instance();
    connect(&Record, &THeldRequests::Resolved, this, [this](quint64 ID, TRequestResult Result) {
        if (ID != 0 && ID == FHeldID)
            Deferred(Result);
    });
    connect(&Record, &THeldRequests::MayBeResolved, this, [this](quint64 ID, TRequestResult Result) {
        if (ID != 0 && ID == FHeldID)
            FHost.ShowNotice(NewOrderChecks::FormatS(cRWMayBeOwnResult, {ResultCodeText(Result), AskedOf(FWindow)}),
                             TradeWaitNoticeMs(true));
    });
    connect(&Record, &THeldRequests::Abandoned, this, [this](quint64 ID) {
        if (ID == 0 || ID != FHeldID || FState == osNone)
            return;
        Forget();
        if (Close)
            Close(NewOrderChecks::FormatS(cRWSignedOutWhileHeld, {AskedOf(FWindow)}));
    });
}

TTradeOutcome::~TTradeOutcome() {
    std::erase(AllOutcomes(), this);
    // Freed without being hidden: the record tells the outcome, judged by the deferred result alone.
    if (FHeldID != 0)
        THeldRequests::Instance().Unfollow(FHeldID);
}

bool TTradeOutcome::eventFilter(QObject* Watched, QEvent* Event) {
    // A window closed (hidden by the program or by the manager) looks for nothing any more.
    if (Watched == FWindow && Event->type() == QEvent::Hide && !Event->spontaneous()) {
        // Closed on its outcome listed before its answer came (the option's listing closes it); a
        // window being destroyed has nothing left to look in.
        if (FHeldID == 0 && !TSimpleWindow::IsGoing(FWindow))
            RequestSeenListed(true);
        Forget();
    }
    return QObject::eventFilter(Watched, Event);
}

void TTradeOutcome::Sent() {
    GSignedOut = false;
    FLostCode = 0;
    FSending = true;
    Forget();
    FSending = false;
    FWhole = true;
    FSentFixed = Request ? Request().second : QString();
    if (TRequestWait* Wait = TRequestWait::Of(FWindow))
        Wait->SetDeferrable(true);
}

void TTradeOutcome::Forget() {
    FConcluding = false;
    FListing->Cancel();
    FBound->stop();
    FState = osNone;
    FAnswered = false;
    FDeferred = false;
    // The record follows the request on: its outcome is told once known, and its account's lists
    // are still looked at for it.
    if (const quint64 ID = std::exchange(FHeldID, 0)) {
        const THeldRequest* Entry = THeldRequests::Instance().Find(ID);
        if (Entry && Entry->IsHeld() && Orphan && !FSending && !TSimpleWindow::IsGoing(FWindow))
            THeldRequests::Instance().Watch(ID, Orphan(), FWhole);
        THeldRequests::Instance().Unfollow(ID);
    }
    FMayBeShown.clear();
    SetWindowHeld(FWindow, false);
    FControls->Release();
}

void TTradeOutcome::Concluded() {
    if (RecordHolds())
        THeldRequests::Instance().Listed(FHeldID);
    else if (FHeldID == 0)
        RequestSeenListed(false);
    Forget();
}

void TTradeOutcome::RequestSeenListed(bool IfFound) {
    // Its answer not come yet: the request out without a verdict ends with its outcome, not later as
    // one whose answer the link lost.
    const TRequestWait* Wait = TRequestWait::Of(FWindow);
    if (!Wait || !Wait->IsWaiting() || Wait->IsAccepted() || Wait->IsGated())
        return;
    if (!IfFound || (Find && !Find(FWhole).isEmpty()))
        THeldRequests::Instance().SeenListed(Wait->RequestCode(), FTraderID);
}

void TTradeOutcome::SetState(TState State, const QString& Status) {
    const bool WasHeld = IsHeld();
    FState = State;
    SetWindowHeld(FWindow, IsHeld());
    // Held: nothing in the window but its Cancel and close box takes a press or typing.
    if (IsHeld() && !WasHeld) {
        const TRequestWait* Wait = TRequestWait::Of(FWindow);
        FControls->Hold(FWindow, Wait && Wait->CloseControls ? Wait->CloseControls() : QList<QWidget*>());
    } else if (!IsHeld()) {
        FControls->Release();
    }
    if (!Hold)
        return;
    if (IsHeld())
        Hold(true, Status);
    else if (WasHeld)
        Hold(false, QString());
}

bool TTradeOutcome::WaitEnded(const QString& Reason, bool WasAccepted) {
    // A wait the sign-out ended belongs to no login to come.
    if (GSignedOut)
        return false;
    FAnswered = FAnswered || WasAccepted;
    FState = osWatching;
    const TRequestWait* Wait = TRequestWait::Of(FWindow);
    if (Wait && Wait->IsDeferred()) {
        // In the server's hands: it may still be carried out, so the window is not live until its
        // deferred result or its listing tells the outcome. The result check told "in progress".
        FDeferred = true;
        THeldRequests& Record = THeldRequests::Instance();
        // Entered where the 176 was read; followed here, so the window tells its outcome.
        FHeldID = Record.Delivering();
        if (FHeldID == 0)
            FHeldID = Record.Hold(Wait->RequestCode(), FTraderID, FSentFixed);
        Record.Describe(FHeldID, FTraderID, FSentFixed, AskedOf(FWindow));
        Record.Follow(FHeldID);
        // A result that came before the 176 may have ended it already.
        if (const THeldRequest* Entry = THeldRequests::Instance().Find(FHeldID); Entry && !Entry->IsHeld()) {
            SetState(osAwaitDeferred, cRWInProgress);
            Deferred(Entry->Result);
            return true;
        }
        if (Check())
            return true;
        HoldOnServer();
        return true;
    }
    // Its answer lost with the link: the record holds it as out without a verdict (it may be in the
    // server's hands), so the window follows it and is not live after the reconnect until its outcome.
    if (Reason == cLinkLostDuringWait && !FAnswered) {
        THeldRequests& Record = THeldRequests::Instance();
        const THeldRequest* Entry = Record.Find(Record.Delivering());
        if (Entry && Entry->State == THeldRequest::hsOut && Wait && Entry->RequestCode == Wait->RequestCode()) {
            FHeldID = Entry->ID;
            Record.Describe(FHeldID, FTraderID, FSentFixed, AskedOf(FWindow));
            Record.Follow(FHeldID);
        } else if (Wait) {
            // The link's end may reach the window before the record enters the request as out.
            FLostCode = Wait->RequestCode();
        }
    }
    if (Check())
        return true;
    const QString Asked = AskedOf(FWindow);
    if (Reason == cLinkLostDuringWait || !FHost.IsServerConnected()) {
        SetState(osAwaitLink, cRWWaitingForLink);
        FHost.ShowNotice(LinkLostNotice(Asked, FAnswered), TradeWaitNoticeMs(true));
        return true;
    }
    if (FAnswered) {
        // Carried out: sending it again would do it twice.
        SetState(osAwaitListing, cRWWaitingForListing);
        FHost.ShowNotice(cRWCarriedOut, TradeWaitNoticeMs(true));
        return true;
    }
    return false;
}

bool TTradeOutcome::MaySend() {
    if (IsHeld())
        return false;
    // Still watching until the window really sends: a listing asked for before it may bring the
    // earlier request's outcome yet.
    // A request of a kind the server holds waits at the record's gate.
    return !(FState != osNone && Check());
}

bool TTradeOutcome::RecordHolds() const {
    const THeldRequest* Entry = FHeldID ? THeldRequests::Instance().Find(FHeldID) : nullptr;
    return Entry && Entry->IsHeld();
}

void TTradeOutcome::HoldOnServer() {
    SetState(osAwaitDeferred, cRWInProgress);
    TellMayBe();
    FBound->start(TRequestWait::DefaultTimeoutMs());
}

void TTradeOutcome::TellMayBe() {
    if (!MayBe || !IsHeldOnServer())
        return;
    const QString Notice = MayBe();
    if (Notice.isEmpty() || Notice == FMayBeShown)
        return;
    FMayBeShown = Notice;
    FHost.ShowNotice(Notice, TradeWaitNoticeMs(true));
}

bool TTradeOutcome::Check() {
    if (FState == osNone || !Find || !FWindow->isVisible())
        return false;
    const QString Notice = Find(FWhole);
    if (Notice.isEmpty()) {
        TellMayBe();
        return false;
    }
    const bool Answered = FAnswered || FDeferred;
    // Its outcome listed: the record's entry ends, which may leave another's result one reading. Told
    // while the window still follows it: the window tells it.
    // (Listed also ends the wait for the listing of a success its 43 alone told.)
    if (FHeldID != 0)
        THeldRequests::Instance().Listed(FHeldID);
    else if (const TRequestWait* Wait = TRequestWait::Of(FWindow); Wait)
        THeldRequests::Instance().SeenListed(Wait->RequestCode(), FTraderID);
    Forget();
    if (Close)
        Close(Answered ? Notice : WithAnswerLost(Notice));
    return true;
}

void TTradeOutcome::Deferred(TRequestResult Result) {
    if (FState == osNone) {
        if (const quint64 ID = std::exchange(FHeldID, 0))
            THeldRequests::Instance().Unfollow(ID);
        return;
    }
    if (Result != rrSuccess) {
        if (const quint64 ID = std::exchange(FHeldID, 0))
            THeldRequests::Instance().Unfollow(ID);
        FBound->stop();
        // After a success its 43 alone told: either result may have been another request's.
        const bool AfterSuccess = FAnswered && FState == osAwaitListing;
        // Refused: live again with the reason, but still watching as after a wait with no answer: a
        // server whose result belies what it did lists the outcome all the same, and that listing
        // closes the window (a press looks at the lists first, and the record asks before it goes).
        FDeferred = false;
        FAnswered = false;
        SetState(osWatching);
        FHost.ShowNotice(AfterSuccess ? NewOrderChecks::FormatS(cHRRefusedAfterSuccess,
                                                             {AskedOf(FWindow), DeferredRefusalReason(Result)})
                                      : DeferredRefusalReason(Result),
                         TradeWaitNoticeMs(AfterSuccess));
        Check();
        return;
    }
    FAnswered = true;
    // The success is the server's word: the window follows the entry on until its listing shows it.
    THeldRequests::Instance().AwaitListing(FHeldID);
    // After a lost link the lists tell the outcome once the reload is whole.
    if (FState == osAwaitLink)
        return;
    FBound->stop();
    if (Check())
        return;
    SetState(osAwaitListing, cRWWaitingForListing);
    FBound->start(TRequestWait::DefaultTimeoutMs());
}

void TTradeOutcome::BoundPassed() {
    // The hold goes on (sending again could do it twice); the manager's Cancel ends it.
    if (FState == osAwaitDeferred)
        FHost.ShowNotice(NewOrderChecks::FormatS(cRWStillInProgress, {AskedOf(FWindow)}),
                         TradeWaitNoticeMs(true));
    else if (FState == osAwaitListing)
        FHost.ShowNotice(FDeferred ? NewOrderChecks::FormatS(cRWSuccessNotListed, {AskedOf(FWindow)}) : cRWCarriedOut,
                         TradeWaitNoticeMs(true));
}

void TTradeOutcome::SignedOut() {
    GSignedOut = true;
    ForEachOutcome([](TTradeOutcome& Outcome) {
        // Held on the server: the window stays held and concludes after the next login of the same
        // manager on the same server as after a reconnect (the record abandons it at another's).
        // So does one whose success came: sending again would do it twice.
        if (Outcome.IsHeld() && ((Outcome.IsHeldOnServer() && Outcome.RecordHolds()) || Outcome.FAnswered)) {
            Outcome.FWhole = false;
            Outcome.FConcluding = false;
            Outcome.FListing->Cancel();
            Outcome.FBound->stop();
            Outcome.SetState(osAwaitLink, cRWWaitingForLink);
            return;
        }
        Outcome.SetState(osNone);
        Outcome.Forget();
    });
}

void TTradeOutcome::FollowLost() {
    const int Code = std::exchange(FLostCode, 0);
    if (Code == 0 || FHeldID != 0 || FAnswered)
        return;
    // One request of a code is out at a time: the one out without a verdict that no window follows
    // is this window's.
    THeldRequests& Record = THeldRequests::Instance();
    for (const THeldRequest& E : Record.HeldEntries())
        if (E.State == THeldRequest::hsOut && E.RequestCode == Code && E.Followers == 0 &&
            (E.TraderID == 0 || E.TraderID == FTraderID)) {
            FHeldID = E.ID;
            Record.Describe(FHeldID, FTraderID, FSentFixed, AskedOf(FWindow));
            Record.Follow(FHeldID);
            return;
        }
}

void TTradeOutcome::AfterReload() {
    FollowLost();
    if (FHost.LocalPagination()) {
        FWhole = true;
        Conclude();
        return;
    }
    // Under server paging the console holds a page: the account's own listing tells it whole.
    QPointer<TTradeOutcome> Self(this);
    FListing->Ask(FHost, FTraderID, [Self](bool Listed) {
        if (!Self || Self->FState != osAwaitLink)
            return;
        if (Listed) {
            Self->FWhole = true;
            Self->Conclude();
            return;
        }
        // The server still holds it: held, never live by itself.
        if (Self->RecordHolds()) {
            Self->HoldOnServer();
            return;
        }
        // Carried out: held until its listing comes, whatever this listing did.
        if (Self->FAnswered) {
            Self->SetState(osAwaitListing, cRWWaitingForListing);
            Self->FHost.ShowNotice(cRWCarriedOut, TradeWaitNoticeMs(true));
            return;
        }
        // Live again: before it sends, the window looks again (and asks for the listing anew).
        Self->SetState(osWatching);
        Self->FHost.ShowNotice(NewOrderChecks::FormatS(cRWNotListedAfterReconnect, {AskedOf(Self->FWindow)}),
                               TradeWaitNoticeMs(true));
    });
}

void TTradeOutcome::Conclude() {
    if (Check())
        return;
    if (!FHost.LocalPagination() && Ready && !Ready()) {
        FConcluding = true;
        QPointer<TTradeOutcome> Self(this);
        QTimer::singleShot(TRequestWait::DefaultTimeoutMs(), this, [Self] {
            if (Self && Self->FConcluding && Self->FState == osAwaitLink)
                Self->ConcludeNow();
        });
        return;
    }
    ConcludeNow();
}

void TTradeOutcome::ConcludeNow() {
    FConcluding = false;
    if (Check())
        return;
    if (FAnswered) {
        SetState(osAwaitListing, cRWWaitingForListing);
        FHost.ShowNotice(cRWCarriedOut, TradeWaitNoticeMs(true));
        return;
    }
    // The server still holds it: its deferred result, its listing or the manager's Cancel ends it.
    if (RecordHolds()) {
        HoldOnServer();
        return;
    }
    SetState(osWatching);
    FHost.ShowNotice(NotHeldNotice(AskedOf(FWindow)), TradeWaitNoticeMs(true));
}

QString TTradeOutcome::LinkLostNotice(const QString& Asked, bool Answered) {
    return cLinkLostDuringWait + QStringLiteral(". ") +
           (Answered ? cRWCarriedOut : NewOrderChecks::FormatS(cRWOutcomeAfterReconnect, {Asked}));
}

QString TTradeOutcome::NotHeldNotice(const QString& Asked) {
    return NewOrderChecks::FormatS(cRWNotHeldAfterReconnect, {Asked});
}

void TTradeOutcome::ListsChanged(int TraderID, TTradeList Listed, const Structure::TData* Data) {
    THeldRequests::Instance().Judge(Data, TraderID, Listed);
    ForEachOutcome([TraderID](TTradeOutcome& Outcome) {
        if (TraderID != -1 && Outcome.FTraderID != TraderID)
            return;
        if (Outcome.FState == osNone) {
            if (Outcome.Observe)
                Outcome.Observe();
            return;
        }
        if (Outcome.Check())
            return;
        if (Outcome.FConcluding && Outcome.FState == osAwaitLink && Outcome.Ready && Outcome.Ready())
            Outcome.ConcludeNow();
    });
}

void TTradeOutcome::LinkLost() {
    THeldRequests::Instance().ListsBroken();
    ForEachOutcome([](TTradeOutcome& Outcome) {
        Outcome.FWhole = false;
        Outcome.FConcluding = false;
        Outcome.FListing->Cancel();
        Outcome.FBound->stop();
        if (Outcome.FState == osWatching || Outcome.FState == osAwaitListing ||
            Outcome.FState == osAwaitDeferred)
            Outcome.SetState(osAwaitLink, cRWWaitingForLink);
    });
}

void TTradeOutcome::Reloaded(const Structure::TData* Data, bool LocalPaging) {
    // Under server paging the console holds a page: an account's own listing tells it whole.
    THeldRequests::Instance().Judge(Data, LocalPaging);
    ForEachOutcome([](TTradeOutcome& Outcome) {
        if (Outcome.FState == osAwaitLink)
            Outcome.AfterReload();
        else if (Outcome.FHost.LocalPagination())
            Outcome.FWhole = true;
    });
}
