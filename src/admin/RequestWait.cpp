/*
 * Ties a window's lock to one numbered request. Begin numbers the wait, locks, starts the time-out
 * and wraps the caller's answer handler; the wrapper later compares numbers, runs the inner
 * handler and passes the result to Verdict. Refusals and the time-out go through Release, which
 * unlocks and gives the reason, while a closed window goes through End alone. The live waits stand
 * in one shared list, which Shield walks to keep other windows of the class open while an answer
 * is handled.
 */
#include "admin/RequestWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "platform/widgets/PlatformHooks.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QWidget>

#include <vector>

namespace {

constexpr int cReasonMs = 3000;

// Every wait alive, for the shield of a class.
std::vector<TRequestWait*>& AllWaits() {
    static std::vector<TRequestWait*> Waits;
    return Waits;
}

} // namespace

// The wait is a child of Window and dies with it. Without a window no event filter is set, so
// neither the shield nor the hide rule applies.
TRequestWait::TRequestWait(QWidget* Window, IMainForm& Main, const QString& WindowClass, int TimeoutMs)
    : QObject(Window), FWindow(Window), FMain(Main), FWindowClass(WindowClass), FTimer(new TTimer(this)) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(TimeoutMs);
    FTimer->OnTimer = [this] { TimedOut(); };
    if (Window)
        Window->installEventFilter(this);
    AllWaits().push_back(this);
}

TRequestWait::~TRequestWait() {
    // Shield walks plain pointers, so a destroyed wait must leave the list here.
    std::erase(AllWaits(), this);
}

TRequestAnswerHandler TRequestWait::Begin(TRequestAnswerHandler Inner) {
    FWaiting = true;
    // A new number makes earlier answers strangers: if wait 1 timed out and the window asked again
    // as wait 2, the late answer still carries 1 and ends nothing.
    const quint64 Token = ++FToken;
    if (!FWindowClass.isEmpty())
        FMain.LockedWindows().Lock(FWindowClass);
    if (OnLock)
        OnLock();
    // Off and on again, so that the time-out counts from this request and not from an earlier one.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
    // Copied into the handler, because the handler can outlive this object and must still shield
    // the class.
    const QString Class = FWindowClass;
    return [Self = QPointer<TRequestWait>(this), Token, Class,
            Inner = std::move(Inner)](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        // Decided before Inner runs, since Inner may close the window or end the wait.
        const bool Own = Self && Self->FWaiting && Self->FToken == Token;
        // The answer handler closes windows by class: only the one that waits for this very
        // verdict may go, not one editing again nor one waiting for a request of its own.
        TRequestWait* Owner = Own ? Self.data() : nullptr;
        if (!Class.isEmpty())
            Shield(Class, Owner, true);
        if (Inner)
            Inner(Request, Answer, Result);
        if (!Class.isEmpty())
            Shield(Class, Owner, false);
        // Self is tested a second time: Inner may have destroyed the window, and this wait with
        // it.
        if (Own && Self)
            Self->Verdict(Token, Result);
    };
}

// The number is checked again because Inner may have ended the wait or begun another one.
void TRequestWait::Verdict(quint64 Token, TRequestResult Result) {
    if (!FWaiting || FToken != Token)
        return;
    if (Result != rrSuccess) {
        Release(RefusalReason(Result));
        return;
    }
    if (OnSuccess) {
        OnSuccess();
        return;
    }
    // Closed by the answer handler: done. Left open: it waits for its message within the time-out.
    if (!FWindow || !FWindow->isVisible())
        End();
}

void TRequestWait::TimedOut() {
    if (FWaiting)
        Release(cNoAnswerFromServer);
}

bool TRequestWait::Hold() {
    if (!FWaiting)
        return false;
    // A general unlock may have taken the class out of the registry already, so it is put back
    // while the wait lasts.
    if (!FWindowClass.isEmpty() && !FMain.LockedWindows().IsLocked(FWindowClass))
        FMain.LockedWindows().Lock(FWindowClass);
    return true;
}

void TRequestWait::Release(const QString& Reason) {
    const bool Was = FWaiting;
    // The wait must be over before Unlock is called: the window's UnLockForm asks Hold, which
    // would otherwise keep it locked.
    End();
    if (Was && !FWindowClass.isEmpty()) {
        ILockedWindows& Locked = FMain.LockedWindows();
        // When the class is no longer registered there is nothing to unlock there, so the window
        // itself is unlocked directly.
        if (Locked.IsLocked(FWindowClass))
            Locked.Unlock(FWindowClass);
        else if (auto* Window = qobject_cast<TSimpleWindow*>(FWindow.data()))
            Window->UnLockForm();
    }
    if (OnRelease)
        OnRelease();
    if (!Reason.isEmpty())
        FMain.ShowNotice(Reason, cReasonMs, false);
}

void TRequestWait::End() {
    FWaiting = false;
    FTimer->SetEnabled(false);
}

// Matching uses inherits, so windows of derived classes are covered too. With a null Except, every
// waiting object of the class is flagged.
void TRequestWait::Shield(const QString& Class, const TRequestWait* Except, bool On) {
    for (TRequestWait* Wait : AllWaits())
        if (Wait != Except && Wait->FWindow && Wait->FWindow->inherits(Class.toLatin1().constData()))
            Wait->FShielded = On;
}

bool TRequestWait::eventFilter(QObject* Watched, QEvent* Event) {
    if (FShielded && Watched == FWindow && Event->type() == QEvent::Close) {
        // Ignoring the event and swallowing it keeps the window open without its own close
        // handling running.
        Event->ignore();
        return true;
    }
    // A window that goes waits no more: its class leaves the registry, for the next window.
    if (FWaiting && !FWindowClass.isEmpty() && Watched == FWindow && Event->type() == QEvent::Hide &&
        !FWindow->isVisible()) {
        // A minimised window also gets hide events but still counts as visible, so it goes on
        // waiting.
        End();
        if (!FWindowClass.isEmpty() && FMain.LockedWindows().IsLocked(FWindowClass))
            FMain.LockedWindows().Unlock(FWindowClass);
    }
    return QObject::eventFilter(Watched, Event);
}

QString TRequestWait::RefusalReason(TRequestResult Result) {
    switch (Result) {
    // The verdicts whose result check shows a notice of its own.
    case rrFakePositionsRecoveringIsForbidden:
    case rrErrorOnServer:
    case rrQuoteIsChanged:
    case rrMarketIsClosed:
    case rrMarginLevel:
    case rrErrorDeposit:
    case rrOperationForbidden:
    case rrStopLevelError:
    case rrTradeForbidden:
    case rrNotEnaughRigths:
    case rrTooManyOrders:
    case rrIpForbidden:
    case rrQueryProcessing:
    case rrSymbolIsUsed:
    case rrSymbolGroupIsUsed:
    case rrInvalidVolume:
    case rrOptionSettingsAlreadyExists:
    case rrOptionSettingsNotExists:
    case rrOptionSettingsIsUsed:
    case rrOptionParameterAlreadyExists:
    case rrSymbolAlreadyExists:
    case rrErrorGroupStep:
    case rrGroupDepositCurrency:
    case rrOptionStopTimeError:
    case rrSymbolGroupAlreadyExists:
    case rrErrorMaxCountAccountExceeded:
    case rrErrorMaxCountGroupsExceeded:
    case rrErrorMaxCountManagersExceeded:
    case rrErrorGroupExists:
    case rrErrorLogFileNotFound:
    case rrErrorHighPositionStep:
        // The empty text lets Release unlock the window without a second notice.
        return QString();
    default: {
        const QString Text = ResultCodeText(Result);
        return Text.isEmpty() ? cSMTServerError : Text;
    }
    }
}
