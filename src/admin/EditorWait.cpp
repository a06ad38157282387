#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMButton/KELMButton.h"
#include "platform/PlatformTexts.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"
#include "windows/WindowClasses.h"
#include "windows/WindowHold.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>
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
      FWait(new TRequestWait(Window)), FHold(new TWindowHold(this)) {
    FListingBound = new QTimer(this);
    FListingBound->setSingleShot(true);
    connect(FListingBound, &QTimer::timeout, this, [this] {
        if (FSuccessTold && FHeldID != 0)
            FMain.ShowNotice(PlatformTexts::FillS(cRWSuccessNotListed, {FWait->Asked()}), TradeWaitNoticeMs(true), false);
    });
    FWait->OnAccepted = [this](TBaseMessage*, TBaseMessage*) {
        if (OnSuccess)
            OnSuccess();
    };
    FWait->OnReleased = [this](const QString& Reason, bool TimedOut, bool) {
        const THeldRequest* Out = THeldRequests::Instance().Find(THeldRequests::Instance().Delivering());
        if (TimedOut && FWait->IsDeferred() && FHeldCode != 0) {
            HoldOnServer();
        } else if (TimedOut && Reason == cLinkLostDuringWait && FHeldCode != 0 && Out &&
                   Out->State == THeldRequest::hsOut && Out->RequestCode == FHeldCode) {
            // Its answer lost with the link: it may be in the server's hands, so the window is held as
            // one the server holds until its outcome is known or the manager cancels it.
            FMain.ShowNotice(LinkLostWaitNotice(FWait->Asked()), TradeWaitNoticeMs(true), false);
            HoldOnServer();
        } else if (TimedOut) {
            FGaveUp = true;
            const bool Lost = Reason == cLinkLostDuringWait;
            FLostWatch = Lost && FHeldCode != 0;
            Release(Lost ? LinkLostWaitNotice(FWait->Asked()) : cNoAnswerFromServer);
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
    THeldRequests& Record = THeldRequests::Instance();
    connect(&Record, &THeldRequests::Resolved, this, [this](quint64 ID, TRequestResult Result) {
        if (ID != 0 && ID == FHeldID)
            Conclude(Result);
    });
    connect(&Record, &THeldRequests::Abandoned, this, [this](quint64 ID) {
        if (ID != 0 && ID == FHeldID)
            CloseHeld();
    });
}

TEditorWait::~TEditorWait() {
    std::erase(AllWaits(), this);
}

void TEditorWait::SetAsked(const QString& Asked) {
    FWait->SetAsked(Asked);
}

void TEditorWait::SetCloseControls(std::function<QList<QWidget*>()> Controls) {
    FCloseControls = Controls;
    FWait->CloseControls = std::move(Controls);
}

bool TEditorWait::Waiting() const {
    return FWait->IsWaiting();
}

TRequestAnswerHandler TEditorWait::Begin(int Code, TRequestAnswerHandler Inner, int TraderID, const QString& Fixed) {
    TRequestAnswerHandler Handler = Begin(Code, std::move(Inner));
    FHeldCode = Code;
    FHeldTrader = TraderID;
    FHeldFixed = Fixed;
    FWait->SetDeferrable(true);
    return Handler;
}

bool TEditorWait::MaySend() {
    // The request lost with the link was carried out after all: nothing goes again.
    if (FLostWatch && ListedNow && ListedNow()) {
        Listed();
        return false;
    }
    return true;
}

TRequestAnswerHandler TEditorWait::Begin(int Code, TRequestAnswerHandler Inner) {
    const quint64 Serial = ++FSerial;
    // Whatever changes something may be held by the server: the window holds on its 176.
    FHeldCode = THeldRequests::IsChangingRequest(Code) ? Code : 0;
    FHeldTrader = 0;
    FHeldFixed.clear();
    FWait->SetDeferrable(FHeldCode != 0);
    FGaveUp = false;
    FLostWatch = false;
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

void TEditorWait::HoldOnServer() {
    THeldRequests& Record = THeldRequests::Instance();
    // Entered where the 176 was read; followed here, so the window tells its outcome.
    quint64 ID = Record.Delivering();
    if (ID == 0)
        ID = Record.Hold(FHeldCode, FHeldTrader, FHeldFixed);
    const THeldRequest* Described = Record.Find(ID);
    Record.Describe(ID, FHeldTrader != 0 ? FHeldTrader : (Described ? Described->TraderID : 0), FHeldFixed,
                    FWait->Asked());
    Record.Follow(ID);
    // The registry's lock goes with the wait: the window is held by its own means, which no general
    // unlock reaches. A part of the main window stays locked as its OnLock left it.
    if (FWindowClass.isEmpty())
        FWait->Finish();
    else
        Release(QString());
    const THeldRequest* Entry = Record.Find(ID);
    if (Entry && !Entry->IsHeld()) {
        Record.Unfollow(ID);
        // A part of the main window was left locked above: its result is in, so it is given back.
        if (FWindowClass.isEmpty() && OnRelease)
            OnRelease();
        // Its result had come before its 176.
        if (Entry->State == THeldRequest::hsSucceeded || Entry->State == THeldRequest::hsRefused)
            Conclude(Entry->Result);
        return;
    }
    FHeldID = ID;
    SetHold(true);
}

void TEditorWait::SetHold(bool Held) {
    if (!Held) {
        FSuccessTold = false;
        FListingBound->stop();
    }
    if (!FWindow)
        return;
    SetWindowHeld(FWindow, Held);
    if (FWindowClass.isEmpty()) {
        // A part of the main window: the rest of the window stays the manager's.
        if (Held)
            return;
        if (const quint64 ID = std::exchange(FHeldID, 0)) {
            THeldRequests::Instance().Unfollow(ID);
            if (OnRelease)
                OnRelease();
        }
        return;
    }
    if (Held) {
        FHold->Hold(FWindow, FCloseControls ? FCloseControls() : QList<QWidget*>());
        if (FMainButton) {
            FMainButtonText = FMainButton->text();
            FMainButtonRect = FMainButton->geometry();
            FMainButtonWidths = {FMainButton->minimumWidth(), FMainButton->maximumWidth()};
            ShowOnButton(cRWInProgress);
        }
        return;
    }
    // The record follows the request on: its outcome is told once known.
    if (const quint64 ID = std::exchange(FHeldID, 0)) {
        if (Orphan && !TSimpleWindow::IsGoing(FWindow))
            THeldRequests::Instance().Watch(ID, Orphan(), true);
        THeldRequests::Instance().Unfollow(ID);
    }
    FHold->Release();
    if (FMainButton && !FMainButtonText.isEmpty()) {
        FMainButton->setMinimumWidth(FMainButtonWidths.first);
        FMainButton->setMaximumWidth(FMainButtonWidths.second);
        FMainButton->setGeometry(FMainButtonRect);
        SetWholeText(FMainButton, std::exchange(FMainButtonText, QString()));
    }
    // Back to editing as the window's own unlock makes it.
    if (auto* Window = qobject_cast<TSimpleWindow*>(FWindow.data()))
        Window->UnLockForm();
}

void TEditorWait::ShowOnButton(const QString& Text) {
    // A status wider than the button widens it: in a layout, which gives it the room beside it; placed
    // by hand, to the left where nothing else stands. Else its font is made smaller.
    QPushButton* Button = FMainButton;
    const QVariant Own = Button->property("kelmOwnFont");
    const int Needed = QFontMetrics(Own.isValid() ? Own.value<QFont>() : Button->font()).horizontalAdvance(Text) + 16;
    const bool Wide = Needed > FMainButtonRect.width();
    QWidget* Parent = Button->parentWidget();
    if (Parent && Parent->layout() && Parent->layout()->indexOf(Button) >= 0) {
        Button->setMinimumWidth(Wide ? Needed : FMainButtonWidths.first);
        Button->setMaximumWidth(Wide ? Needed : FMainButtonWidths.second);
    } else if (Parent) {
        const QRect Wider = FMainButtonRect.adjusted(Wide ? FMainButtonRect.width() - Needed : 0, 0, 0, 0);
        bool Free = Wider.left() >= 0;
        for (const QWidget* Other : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (Other != Button && Other->isVisible() && Other->geometry().intersects(Wider))
                Free = false;
        Button->setGeometry(Free ? Wider : FMainButtonRect);
    }
    SetWholeText(Button, Text);
}

void TEditorWait::LinkChanged(bool Up) {
    for (TEditorWait* Wait : AllWaits())
        if (Wait->FHeldID != 0 && Wait->FMainButton)
            Wait->ShowOnButton(Up ? cRWInProgress : cRWWaitingForLink);
}

void TEditorWait::Listed() {
    if (FHeldID != 0)
        THeldRequests::Instance().Listed(FHeldID);
    else if (!std::exchange(FLostWatch, false))
        return;
    else
        THeldRequests::Instance().SeenListed(FHeldCode, FHeldTrader);
    Conclude(rrSuccess);
}

void TEditorWait::Conclude(TRequestResult Result) {
    // A success its deferred result alone told, where the window asks for its listing: held until
    // the listing shows it (Listed), told carried out only then.
    if (Result == rrSuccess && FHeldID != 0 && ListedNow && Relist && !ListedNow() && FWindow && FWindow->isVisible()) {
        if (!std::exchange(FSuccessTold, true)) {
            THeldRequests::Instance().AwaitListing(FHeldID);
            if (FMainButton)
                ShowOnButton(cRWWaitingForListing);
            FListingBound->start(TRequestWait::DefaultTimeoutMs());
            Relist();
        }
        return;
    }
    const bool AfterSuccess = std::exchange(FSuccessTold, false);
    FListingBound->stop();
    SetHold(false);
    if (!FWindow || !FWindow->isVisible())
        return;
    if (Result != rrSuccess) {
        // After a success its 43 alone told, either result may have been another request's.
        FMain.ShowNotice(AfterSuccess ? PlatformTexts::FillS(cHRRefusedAfterSuccess,
                                                             {FWait->Asked(), DeferredRefusalReason(Result)})
                                      : DeferredRefusalReason(Result),
                         AfterSuccess ? TradeWaitNoticeMs(true) : cReasonMs, false);
        // A server whose result belies what it did lists the change all the same: the window watches
        // on, and its change listed (now or later) is its outcome.
        FLostWatch = FHeldCode != 0 && ListedNow;
        if (FLostWatch && ListedNow())
            Listed();
        else if (FLostWatch && Relist)
            Relist();
        return;
    }
    if (OnHeldSuccess) {
        OnHeldSuccess();
        return;
    }
    // A part of the main window is not closed with it.
    if (!FWindowClass.isEmpty())
        FWindow->close();
    FMain.ShowNotice(cSMSSuccess, 1000, false);
}

void TEditorWait::CloseHeld() {
    const QString Asked = FWait->Asked().isEmpty() ? cRWAskedRequest : FWait->Asked();
    SetHold(false);
    if (!FWindow || !FWindow->isVisible())
        return;
    if (!FWindowClass.isEmpty())
        FWindow->close();
    QString Notice = cRWSignedOutWhileHeld;
    FMain.ShowNotice(Notice.replace(QStringLiteral("%s"), Asked), TradeWaitNoticeMs(true), false);
}

void TEditorWait::Shield(const QString& Class, bool On) {
    for (TEditorWait* Wait : AllWaits())
        if (Wait->FWindow && Wait->FWindow->inherits(Class.toLatin1().constData()))
            Wait->FShielded = On;
}

bool TEditorWait::eventFilter(QObject* Watched, QEvent* Event) {
    // A held window that goes leaves its request to the record.
    if (Watched == FWindow && Event->type() == QEvent::Hide && !Event->spontaneous()) {
        FLostWatch = false;
        if (FHeldID != 0)
            SetHold(false);
    }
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

