#include "trading/windowparts/TradeOutcome.h"

#include "ClientLayer/Captions.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeHost.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/RequestWait.h"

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

// Runs Step for every part alive now; a step may close windows and free parts.
template <class F> void ForEachOutcome(F Step) {
    std::vector<QPointer<TTradeOutcome>> Now(AllOutcomes().begin(), AllOutcomes().end());
    for (const QPointer<TTradeOutcome>& Outcome : Now)
        if (Outcome)
            Step(*Outcome);
}

} // namespace

TTradeOutcome::TTradeOutcome(QWidget* Window, ITradeHost& Host, int TraderID)
    : QObject(Window), FWindow(Window), FHost(Host), FTraderID(TraderID),
      FListing(new TAccountListing(this)) {
    AllOutcomes().push_back(this);
}

TTradeOutcome::~TTradeOutcome() {
    std::erase(AllOutcomes(), this);
}

void TTradeOutcome::Sent() {
    FListing->Cancel();
    FState = osNone;
    FAnswered = false;
    FWhole = true;
}

void TTradeOutcome::Forget() {
    FConcluding = false;
    FListing->Cancel();
    FState = osNone;
    FAnswered = false;
}

void TTradeOutcome::SetState(TState State, const QString& Status) {
    const bool WasHeld = IsHeld();
    FState = State;
    if (!Hold)
        return;
    if (IsHeld())
        Hold(true, Status);
    else if (WasHeld)
        Hold(false, QString());
}

namespace {

QString AskedOf(QWidget* Window) {
    const TRequestWait* Wait = TRequestWait::Of(Window);
    return Wait && !Wait->Asked().isEmpty() ? Wait->Asked() : cRWAskedRequest;
}

} // namespace

bool TTradeOutcome::WaitEnded(const QString& Reason, bool WasAccepted) {
    FAnswered = FAnswered || WasAccepted;
    FState = osWatching;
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
    if (FState == osNone)
        return true;
    if (IsHeld() || Check())
        return false;
    FState = osNone;
    return true;
}

bool TTradeOutcome::Check() {
    if (FState == osNone || !Find)
        return false;
    const QString Notice = Find(FWhole);
    if (Notice.isEmpty())
        return false;
    const bool Answered = FAnswered;
    Forget();
    if (Close)
        Close(Answered ? Notice : WithAnswerLost(Notice));
    return true;
}

void TTradeOutcome::AfterReload() {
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

void TTradeOutcome::ListsChanged(int TraderID) {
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
    ForEachOutcome([](TTradeOutcome& Outcome) {
        Outcome.FWhole = false;
        Outcome.FConcluding = false;
        Outcome.FListing->Cancel();
        if (Outcome.FState == osWatching || Outcome.FState == osAwaitListing)
            Outcome.SetState(osAwaitLink, cRWWaitingForLink);
    });
}

void TTradeOutcome::Reloaded() {
    ForEachOutcome([](TTradeOutcome& Outcome) {
        if (Outcome.FState == osAwaitLink)
            Outcome.AfterReload();
        else if (Outcome.FHost.LocalPagination())
            Outcome.FWhole = true;
    });
}
