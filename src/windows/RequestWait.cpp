#include "windows/RequestWait.h"

#include "ClientLayer/Captions.h"
#include "windows/WindowClasses.h"
#include "windows/HeldRequests.h"
#include "windows/WindowFrame.h"
#include "windows/WindowHold.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

int GDefaultTimeoutMs = 60000;

// Every wait alive, for a lost link.
std::vector<TRequestWait*>& AllWaits() {
    static std::vector<TRequestWait*> Waits;
    return Waits;
}

// The window whose own verdict is being handled (see AnswerOwner).
QPointer<QWidget> GAnswerOwner;

// How deep the handling of link-ended verdicts is nested (see IsLinkEndVerdict); 0 while the windows
// the link gave back tell their notices.
int GLinkEndVerdicts = 0;

class TLinkEndVerdictScope {
public:
    explicit TLinkEndVerdictScope(bool Active) : FActive(Active) { GLinkEndVerdicts += FActive ? 1 : 0; }
    ~TLinkEndVerdictScope() { GLinkEndVerdicts -= FActive ? 1 : 0; }
    TLinkEndVerdictScope(const TLinkEndVerdictScope&) = delete;
    TLinkEndVerdictScope& operator=(const TLinkEndVerdictScope&) = delete;

private:
    bool FActive;
};

// Makes Window the answer owner for the life of the scope; the one before comes back after it.
class TAnswerOwnerScope {
public:
    explicit TAnswerOwnerScope(QWidget* Window) : FPrevious(GAnswerOwner) { GAnswerOwner = Window; }
    ~TAnswerOwnerScope() { GAnswerOwner = FPrevious; }
    TAnswerOwnerScope(const TAnswerOwnerScope&) = delete;
    TAnswerOwnerScope& operator=(const TAnswerOwnerScope&) = delete;

private:
    QPointer<QWidget> FPrevious;
};

// Eats Enter and Esc in a waiting window. The Enter that sent is often pressed twice: the greyed
// button hands its focus on, and a second Enter would press whatever got it (Cancel closes the window
// while its request is outstanding); Esc would close it. Key events go to the focused child, so it
// watches the application; it is an object of its own so that the window's filters still see the
// window's other events first.
class TEnterGuard : public QObject {
public:
    explicit TEnterGuard(QObject* Wait) : QObject(Wait) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            auto* W = qobject_cast<QWidget*>(Watched);
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) && W &&
                W->window() == parent()->parent())
                return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

// The rest of a click sequence. The window system delivers every press of a double or triple click
// as a plain press (a double-click event follows the second one), so the sequence is told by the
// presses' own times and places, as the window system tells a double click: the same button within
// the double-click distance, each press within the double-click interval of the one before it.
// Armed by a click that sent a request (or closed a window), it eats every later press of that
// sequence with its double click and release: in the window that sent, and anywhere once that
// window is gone. A press that starts a new sequence ends it. One object for the application; it
// also keeps the last press, since the click that sends is handled on its release.
class TClickSequenceGuard : public QObject {
public:
    static TClickSequenceGuard& Instance() {
        static QPointer<TClickSequenceGuard> Guard;
        if (!Guard) {
            Guard = new TClickSequenceGuard(qApp);
            qApp->installEventFilter(Guard);
        }
        return *Guard;
    }

    // Window: where the sequence's presses are eaten while it is shown; none: everywhere.
    void Arm(QWidget* Window) {
        if (!FLast.Valid)
            return;
        FSequence = FLast;
        FWindow = Window;
        FArmed = true;
        FEatRelease = false;
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
        }
        const auto* Mouse = static_cast<const QMouseEvent*>(Event);
        const TPress Press{Mouse->timestamp(), Mouse->globalPosition(), Mouse->button(), true};
        if (Event->type() == QEvent::MouseButtonRelease) {
            if (!FEatRelease || Mouse->button() != FSequence.Button)
                return false;
            FEatRelease = false;
            return true;
        }
        const bool Eat =
            FArmed && Continues(Press, Event->type() == QEvent::MouseButtonDblClick) && Covers(Watched);
        if (Event->type() == QEvent::MouseButtonPress) {
            // A press the guard does not eat starts a sequence of its own (the same press is seen
            // again on its way from the window system's window to the widget).
            FLast = Press;
            if (!Eat && FArmed && !Continues(Press, false))
                FArmed = false;
        }
        if (!Eat)
            return false;
        FSequence.Time = std::max(FSequence.Time, Press.Time);
        FEatRelease = true;
        return true;
    }

private:
    struct TPress {
        quint64 Time = 0;
        QPointF Global;
        Qt::MouseButton Button = Qt::NoButton;
        bool Valid = false;
    };

    using QObject::QObject;

    // Whether Press is a later press of the armed sequence. A double-click event is the window
    // system's own word that it is (tests may deliver it alone, without its press).
    bool Continues(const TPress& Press, bool DoubleClick) const {
        const QStyleHints* Hints = QGuiApplication::styleHints();
        if (Press.Button != FSequence.Button ||
            (Press.Global - FSequence.Global).manhattanLength() > Hints->mouseDoubleClickDistance())
            return false;
        if (DoubleClick)
            return true;
        // A press made up without a time (a program's own event) is no later press of anything.
        return Press.Time != 0 && FSequence.Time != 0 && Press.Time >= FSequence.Time &&
               Press.Time - FSequence.Time <= quint64(Hints->mouseDoubleClickInterval());
    }

    // Whether a press delivered to Watched falls where the sequence is eaten.
    bool Covers(QObject* Watched) const {
        if (!FWindow || !FWindow->isVisible())
            return true;
        if (auto* W = qobject_cast<QWidget*>(Watched))
            return W->window() == FWindow;
        if (auto* Handle = qobject_cast<QWindow*>(Watched))
            return Handle == FWindow->windowHandle();
        return false;
    }

    TPress FLast;
    TPress FSequence;
    QPointer<QWidget> FWindow;
    bool FArmed = false;
    bool FEatRelease = false;
};

} // namespace

TRequestWait::TRequestWait(QWidget* Window)
    : QObject(Window), FTimer(new QTimer(this)), FEnterGuard(new TEnterGuard(this)), FGateHold(new TWindowHold(this)) {
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TRequestWait::TimedOut);
    // Watching the presses from now on: the click that sends is known when its request goes.
    if (qApp)
        TClickSequenceGuard::Instance();
    if (Window)
        Window->installEventFilter(this);
    AllWaits().push_back(this);
}

TRequestWait::~TRequestWait() {
    std::erase(AllWaits(), this);
}

bool TRequestWait::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != parent())
        return QObject::eventFilter(Watched, Event);
    // The window system's close (the close box, Alt+F4) is the manager's: refused while waiting.
    if (Event->type() == QEvent::Close && Event->spontaneous() && IsWaiting() && !IsGated()) {
        Event->ignore();
        return true;
    }
    // A window that goes waits for nothing any more (a minimised one still waits).
    if (Event->type() == QEvent::Hide && !Event->spontaneous()) {
        Cancel();
        WindowGone();
    }
    return QObject::eventFilter(Watched, Event);
}

void TRequestWait::WindowGone() {
    // A window that is gone keeps no lock: the next one of its class opens at once. Not while the
    // main window goes (its registry goes with it), nor for a part of the main window.
    auto* Window = qobject_cast<TSimpleWindow*>(parent());
    IMainWindow* Main = MainWindow();
    if (!Window || !Main)
        return;
    const QString Class = Window->ClassName();
    ILockedWindows& Locked = Main->LockedWindows();
    if (!Locked.IsLocked(Class))
        return;
    // Another window of the class that still waits keeps it.
    for (TRequestWait* Other : AllWaits())
        if (Other != this && Other->IsWaiting())
            if (auto* W = qobject_cast<TSimpleWindow*>(Other->parent()); W && W->ClassName() == Class)
                return;
    Locked.Unlock(Class);
}

void TRequestWait::HoldCloseControls(bool Hold) {
    if (Hold) {
        QList<QWidget*> Controls = CloseControls ? CloseControls() : QList<QWidget*>();
        if (const TWindowFrame* Frame = TWindowFrame::Of(qobject_cast<QWidget*>(parent())))
            Controls.append(Frame->CloseButton());
        for (QWidget* Control : Controls)
            if (Control && Control->isEnabled() && !FHeldControls.contains(Control)) {
                Control->setEnabled(false);
                FHeldControls.append(Control);
            }
        return;
    }
    for (const QPointer<QWidget>& Control : std::exchange(FHeldControls, {}))
        if (Control)
            Control->setEnabled(true);
}

void TRequestWait::HoldAtGate() {
    // Not in the main window: a server list waiting there leaves the rest of the window to the manager.
    auto* Window = qobject_cast<QWidget*>(parent());
    if (!Window || Window->inherits("QMainWindow"))
        return;
    // The window's own lock holds its Cancel off too (or what holds it), but nothing is out yet:
    // only they are live, the rest stays as the lock left it.
    QList<QWidget*> Controls = CloseControls ? CloseControls() : QList<QWidget*>();
    if (const TWindowFrame* Frame = TWindowFrame::Of(Window))
        Controls.append(Frame->CloseButton());
    Controls.removeAll(nullptr);
    FGateHold->Hold(Window, Controls);
}

int TRequestWait::LinkLost() {
    // The windows given back here tell their notices, even when the link's end was found while a
    // link-ended verdict was being handled.
    const int Verdicts = std::exchange(GLinkEndVerdicts, 0);
    const auto Restore = qScopeGuard([Verdicts] { GLinkEndVerdicts = Verdicts; });
    std::vector<QPointer<TRequestWait>> Waiting;
    for (TRequestWait* Wait : AllWaits())
        if (Wait->IsWaiting() && !Wait->FOutlivesLostLink)
            Waiting.emplace_back(Wait);
    int Ended = 0;
    for (const QPointer<TRequestWait>& Wait : Waiting) {
        if (!Wait || !Wait->IsWaiting())
            continue;
        const bool WasAccepted = Wait->FAccepted;
        Wait->Cancel();
        Wait->FLastResult = rrNoConnection;
        Wait->ReleasedUnanswered(cLinkLostDuringWait, WasAccepted, true);
        ++Ended;
    }
    return Ended;
}

int TRequestWait::DefaultTimeoutMs() {
    return GDefaultTimeoutMs;
}

void TRequestWait::SetDefaultTimeoutMs(int Ms) {
    GDefaultTimeoutMs = Ms > 0 ? Ms : 60000;
}

int TRequestWait::TimeoutMs() const {
    return FTimeoutMs > 0 ? FTimeoutMs : GDefaultTimeoutMs;
}

void TRequestWait::StartTimer() {
    FTimer->start(TimeoutMs());
    HoldCloseControls(true);
    // Not in the main window: a server list waiting there leaves the rest of the window to the manager.
    if (parent() && !parent()->inherits("QMainWindow"))
        qApp->installEventFilter(FEnterGuard);
}

TRequestAnswerHandler TRequestWait::Await(int RequestCode, TRequestAnswerHandler Inner) {
    FToken = ++FLastToken;
    FGivenBackByLink = false;
    FRequestCode = RequestCode;
    FAccepted = false;
    FLastResult = rrSuccess;
    // Until a request takes it up, nothing says it was not sent.
    FProgress = std::make_shared<std::atomic<int>>(rpTaken);
    TrackNextRequest(FProgress);
    StartTimer();
    // The rest of the click that sent must not send again, nor reach what lies beneath once the
    // window closes on its answer. A wait without a window (copy trading) was sent by no click.
    if (auto* Window = qobject_cast<QWidget*>(parent()))
        TClickSequenceGuard::Instance().Arm(Window->window());
    QPointer<TRequestWait> Self(this);
    return [Self, Token = FToken, Inner = std::move(Inner)](TBaseMessage* Request, TBaseMessage* Answer,
                                                            TRequestResult Result) {
        const bool Own = Self && Self->FToken == Token;
        const bool WasAccepted = Own && Self->FAccepted;
        // While the dispatcher handles this window's own answer, the window does not count as
        // waiting: its unlock or close is this very answer's.
        if (Own)
            Self->Cancel();
        if (Inner) {
            // A verdict the wait no longer expects is nobody's: it closes no window.
            TAnswerOwnerScope Scope(Own ? qobject_cast<QWidget*>(Self->parent()) : nullptr);
            TLinkEndVerdictScope LinkEnd(Result == rrNoConnection);
            Inner(Request, Answer, Result);
        }
        if (!Own || !Self)
            return;
        if (Result == rrNoConnection) {
            // The exchange failed half way (the link broke, or its read of the result ran out and
            // the answer handler dropped the link): the request may have reached the server, so
            // its outcome is unknown, as after a lost link.
            Self->FLastResult = Result;
            Self->Released(cLinkLostDuringWait, true, WasAccepted);
            return;
        }
        if (Result == rrQueryProcessing && Self->FDeferrable) {
            // In the server's hands: its outcome comes later (a deferred result, or a listing), so
            // it is no refusal; the window's outcome part holds it meanwhile.
            Self->FLastResult = Result;
            Self->Released(cSMTQueryProcessing, true, WasAccepted);
            return;
        }
        if (Result != rrSuccess) {
            Self->FLastResult = Result;
            // A result the result check tells with its own notice gives the window no second one.
            Self->Released(WaitRefusalReason(Result), false, WasAccepted);
            return;
        }
        // Accepted: unless the dispatcher's handling closed the window, it waits on for the message
        // that confirms the request, within a new bound.
        auto* Window = qobject_cast<QWidget*>(Self->parent());
        if (Self->FToken != 0 || !Window || !Window->isVisible())
            return;
        Self->FToken = Token;
        Self->FAccepted = true;
        Self->StartTimer();
        if (Self->OnAccepted)
            Self->OnAccepted(Request, Answer);
    };
}

void TRequestWait::Released(const QString& Reason, bool TimedOut, bool WasAccepted) {
    FLastReason = Reason.isEmpty() && TimedOut ? cNoAnswerFromServer : Reason;
    FGivenBackByLink = TimedOut && Reason == cLinkLostDuringWait;
    if (OnReleased)
        OnReleased(FLastReason, TimedOut, WasAccepted);
}

bool TRequestWait::NeverSent(bool LinkGone) const {
    if (!FProgress)
        return false;
    const int Progress = FProgress->load();
    // Still in the queue when the link went: that queue is never sent on (a new link has its own).
    return Progress == rpDropped || Progress == rpWithdrawn || (LinkGone && Progress == rpQueued);
}

void TRequestWait::ReleasedUnanswered(const QString& Reason, bool WasAccepted, bool LinkGone) {
    if (!NeverSent(LinkGone)) {
        Released(Reason, true, WasAccepted);
        return;
    }
    // Not sent: the manager may send it again, with no outcome to check first.
    FLastReason = cRWRequestNotSent;
    FGivenBackByLink = true;
    if (OnReleased)
        OnReleased(FLastReason, false, false);
}

bool TRequestWait::IsGated() const {
    return FProgress && FProgress->load() == rpGated;
}

void TRequestWait::GateChanged(const void* Mark, bool Gated, const QString& Text) {
    for (TRequestWait* Wait : AllWaits()) {
        if (!Wait->IsWaiting() || Wait->FProgress.get() != Mark)
            continue;
        // At the gate nothing is on its way yet: Cancel is live, and the bound starts once it goes.
        if (Gated) {
            Wait->FTimer->stop();
            Wait->HoldCloseControls(false);
            Wait->HoldAtGate();
        } else {
            Wait->FGateHold->Release();
            Wait->StartTimer();
        }
        if (Wait->OnGated)
            Wait->OnGated(Gated, Text);
    }
}

void TRequestWait::TimedOut() {
    if (!IsWaiting())
        return;
    if (IsGated())
        return;
    const bool WasAccepted = FAccepted;
    // Still queued behind a long exchange: it must not go out after the window was given back.
    if (FProgress)
        WithdrawTrackedRequest(FProgress);
    Cancel();
    ReleasedUnanswered(cNoAnswerFromServer, WasAccepted);
}

void TRequestWait::Cancel() {
    if (FProgress) {
        ForgetTrackedRequest(FProgress);
        // Still at the gate: it never goes, and the record lets it go at once.
        int Gated = rpGated;
        if (FProgress->compare_exchange_strong(Gated, rpWithdrawn))
            QMetaObject::invokeMethod(
                &THeldRequests::Instance(), [Code = FRequestCode] { THeldRequests::Instance().Withdrawn(Code); },
                Qt::QueuedConnection);
    }
    FToken = 0;
    FAccepted = false;
    FTimer->stop();
    FGateHold->Release();
    HoldCloseControls(false);
    if (qApp)
        qApp->removeEventFilter(FEnterGuard);
}

bool TRequestWait::IsLinkEndVerdict() {
    return GLinkEndVerdicts > 0;
}

QWidget* TRequestWait::AnswerOwner() {
    return GAnswerOwner.data();
}

TRequestAnswerHandler TRequestWait::OwnedBy(QWidget* Window, TRequestAnswerHandler Inner) {
    return [Window = QPointer<QWidget>(Window),
            Inner = std::move(Inner)](TBaseMessage* Request, TBaseMessage* Answer, TRequestResult Result) {
        if (!Inner)
            return;
        // A window closed meanwhile owns nothing any more (nor does one opened at its address).
        TAnswerOwnerScope Scope(Window && Window->isVisible() ? Window.data() : nullptr);
        Inner(Request, Answer, Result);
    };
}

TRequestWait* TRequestWait::Of(const QObject* Window) {
    return Window ? Window->findChild<TRequestWait*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool TRequestWait::IsWaitingWindow(const QObject* Window) {
    const TRequestWait* Wait = Of(Window);
    return Wait && Wait->IsWaiting();
}

bool TRequestWait::IsGivenBackByLink(const QObject* Window) {
    const TRequestWait* Wait = Of(Window);
    return Wait && Wait->GivenBackByLink();
}

QString LinkLostWaitNotice(const QString& Asked) {
    QString Outcome = cRWOutcomeOfUnknown;
    Outcome.replace(QStringLiteral("%s"), Asked.isEmpty() ? cRWAskedRequest : Asked);
    return cLinkLostDuringWait + QStringLiteral(". ") + Outcome;
}

bool IsLinkLostWaitNotice(const QString& Text) {
    return Text.startsWith(cLinkLostDuringWait + QStringLiteral(". "));
}

void TRequestWait::SwallowClicks() {
    if (qApp)
        TClickSequenceGuard::Instance().Arm(nullptr);
}

QString WaitRefusalReason(TRequestResult Result) {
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
        return QString();
    default: {
        const QString Text = ResultCodeText(Result);
        return Text.isEmpty() ? cSMTServerError : Text;
    }
    }
}

QString DeferredRefusalReason(TRequestResult Result) {
    switch (Result) {
    case rrErrorOnServer: return cMOFOrderNotExecuted;
    case rrQuoteIsChanged: return cSMSQuoteIsChanged;
    case rrMarketIsClosed: return cSMSMarketIsClosed;
    case rrMarginLevel:
    case rrErrorDeposit: return cOS_ErrorDeposit;
    case rrOperationForbidden:
    case rrTradeForbidden: return cSMTOperationForbidden;
    case rrStopLevelError: return cTFWErrorStolLevel;
    case rrNotEnaughRigths: return cMOFNotRightTrade;
    case rrTooManyOrders: return cWCTPendingOrderForm;
    case rrInvalidVolume: return cSMSInvalidVolume;
    default: {
        const QString Text = ResultCodeText(Result);
        return Text.isEmpty() ? cSMTServerError : Text;
    }
    }
}
