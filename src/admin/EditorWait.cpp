#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "windows/RequestWait.h"
#include "windows/WindowClasses.h"

#include <QCloseEvent>
#include <QWidget>

#include <vector>

namespace {

constexpr int cReasonMs = 3000;

// Every editor wait alive, for the shield of a class.
std::vector<TEditorWait*>& AllWaits() {
    static std::vector<TEditorWait*> Waits;
    return Waits;
}

} // namespace

TEditorWait::TEditorWait(QWidget* Window, IMainForm& Main, const QString& WindowClass)
    : QObject(Window), FWindow(Window), FMain(Main), FWindowClass(WindowClass),
      FWait(new TRequestWait(Window)) {
    FWait->OnAccepted = [this](TBaseMessage*, TBaseMessage*) {
        if (OnSuccess)
            OnSuccess();
    };
    FWait->OnReleased = [this](const QString& Reason, bool TimedOut, bool) {
        if (TimedOut) {
            FGaveUp = true;
            Release(Reason == cLinkLostDuringWait ? LinkLostWaitNotice(FWait->Asked()) : cNoAnswerFromServer);
        } else if (!FWindow || !FWindow->isVisible()) {
            // The verdict's own handling closed the window and said why.
            Release(QString());
        } else {
            Release(WaitRefusalReason(FWait->LastResult()));
        }
    };
    // Installed after the wait's own: it sees a closing window first.
    if (Window)
        Window->installEventFilter(this);
    AllWaits().push_back(this);
}

TEditorWait::~TEditorWait() {
    std::erase(AllWaits(), this);
}

void TEditorWait::SetAsked(const QString& Asked) {
    FWait->SetAsked(Asked);
}

void TEditorWait::SetCloseControls(std::function<QList<QWidget*>()> Controls) {
    FWait->CloseControls = std::move(Controls);
}

bool TEditorWait::Waiting() const {
    return FWait->IsWaiting();
}

TRequestAnswerHandler TEditorWait::Begin(int Code, TRequestAnswerHandler Inner) {
    const quint64 Serial = ++FSerial;
    FGaveUp = false;
    if (!FWindowClass.isEmpty()) {
        ILockedWindows& Locked = FMain.LockedWindows();
        // A class left listed by a window that is gone locks nothing by itself.
        if (Locked.IsLocked(FWindowClass)) {
            if (auto* Window = qobject_cast<TSimpleWindow*>(FWindow.data()))
                Window->LockForm();
        } else {
            Locked.Lock(FWindowClass);
        }
    }
    if (OnLock)
        OnLock();
    const QString Class = FWindowClass;
    TRequestAnswerHandler Guarded = [Self = QPointer<TEditorWait>(this), Serial, Class,
                                     Inner = std::move(Inner)](TBaseMessage* Request, TBaseMessage* Answer,
                                                               TRequestResult Result) {
        const bool Stale = !Self || Self->FSerial != Serial || Self->FGaveUp;
        // The answer handler closes windows by class: none may go for a verdict not its own.
        if (Stale && !Class.isEmpty())
            Shield(Class, true);
        if (Inner)
            Inner(Request, Answer, Result);
        if (Stale && !Class.isEmpty())
            Shield(Class, false);
    };
    return FWait->Await(Code, std::move(Guarded));
}

void TEditorWait::Release(const QString& Reason) {
    FWait->Finish();
    if (!FWindowClass.isEmpty()) {
        ILockedWindows& Locked = FMain.LockedWindows();
        if (Locked.IsLocked(FWindowClass))
            Locked.Unlock(FWindowClass);
        else if (auto* Window = qobject_cast<TSimpleWindow*>(FWindow.data()))
            Window->UnLockForm();
    }
    if (OnRelease)
        OnRelease();
    // One about an unknown outcome stays until it can have been read.
    if (!Reason.isEmpty())
        FMain.ShowNotice(Reason, IsLinkLostWaitNotice(Reason) ? TradeWaitNoticeMs(true) : cReasonMs, false);
}

void TEditorWait::Shield(const QString& Class, bool On) {
    for (TEditorWait* Wait : AllWaits())
        if (Wait->FWindow && Wait->FWindow->inherits(Class.toLatin1().constData()))
            Wait->FShielded = On;
}

bool TEditorWait::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FWindow && !FWindowClass.isEmpty()) {
        if (FShielded && Event->type() == QEvent::Close) {
            Event->ignore();
            return true;
        }
        // A window that goes waits no more, and its class leaves the registry for the next one.
        if (Event->type() == QEvent::Hide && !Event->spontaneous() && FWait->IsWaiting()) {
            FGaveUp = true;
            FWait->Cancel();
            // Not while the main window goes: its registry goes with it.
            if (MainWindow() && FMain.LockedWindows().IsLocked(FWindowClass))
                FMain.LockedWindows().Unlock(FWindowClass);
        }
    }
    return QObject::eventFilter(Watched, Event);
}

