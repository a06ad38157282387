#include "windows/WindowRegistries.h"

#include "ClientLayer/LogUnit.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"
#include "windows/WindowClasses.h"

#include <QDialog>

#include <algorithm>
#include <utility>

namespace {

int IndexOfCI(const QStringList& List, const QString& Name) {
    for (int I = 0; I < List.size(); ++I)
        if (List[I].compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

bool MatchesByClass(const TSimpleWindow& Window, const QString& WindowClass) {
    return Window.inherits(WindowClass.toLatin1().constData());
}

bool MatchesByName(const TSimpleWindow& Window, const QString& WindowClass) {
    return Window.ClassName() == WindowClass;
}

// Calls Action on every window of the snapshot that still exists and matches. A window that fails
// does not stop the walk; its failure is logged as ErrorPrefix and the message, silently dropped
// when ErrorPrefix is empty.
template <class TMatch, class TAction>
void ForEachWindow(const QObject* Owner, const QString& WindowClass, TMatch Match, const QString& ErrorPrefix,
                   TAction Action) {
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner)) {
        if (!Window || !Match(*Window, WindowClass))
            continue;
        try {
            Action(*Window);
        } catch (...) {
            if (!ErrorPrefix.isEmpty())
                LogMessage(ErrorPrefix + ExceptionText(std::current_exception()), QStringLiteral("Error"), 1);
        }
    }
}

} // namespace

std::vector<QPointer<TSimpleWindow>> OwnedWindows(const QObject* Owner) {
    std::vector<QPointer<TSimpleWindow>> Result;
    if (!Owner)
        return Result;
    for (QObject* Child : Owner->children())
        if (auto* Window = qobject_cast<TSimpleWindow*>(Child))
            Result.emplace_back(Window);
    return Result;
}

namespace {

// The owned windows of kind TWindow, as TResult pointers, in creation order.
template <class TWindow, class TResult = TWindow> std::vector<TResult*> WindowsOfKind(const QObject* Owner) {
    std::vector<TResult*> Result;
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner))
        if (auto* W = qobject_cast<TWindow*>(Window.data()))
            Result.push_back(W);
    return Result;
}

} // namespace

std::vector<IServerMessageWindow*> ServerMessageWindowsOf(const QObject* Owner) {
    return WindowsOfKind<TServerMessageDependingWindow, IServerMessageWindow>(Owner);
}

std::vector<TQuotesDependingWindow*> QuotesDependingWindowsOf(const QObject* Owner) {
    return WindowsOfKind<TQuotesDependingWindow>(Owner);
}

void RefreshQuotesDependingWindows(const QObject* Owner, const QString& SymbolName) {
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner)) {
        auto* W = qobject_cast<TQuotesDependingWindow*>(Window.data());
        if (!W)
            continue;
        try {
            W->RefreshOnQuote(SymbolName);
        } catch (...) {
            LogError(QStringLiteral("RefreshQuotesDependingWindows"),
                     ExceptionText(std::current_exception()));
        }
    }
}

// --- TLockedWindows ---

void TLockedWindows::Lock(const QString& WindowClass) {
    DropIfGone(WindowClass);
    if (IndexOfCI(FLwindows, WindowClass) >= 0)
        return;
    FLwindows.append(WindowClass);
    QList<QPointer<TSimpleWindow>>& For = FLockedFor[WindowClass.toLower()];
    For.clear();
    ForEachWindow(FOwner, WindowClass, MatchesByClass, {}, [&For](TSimpleWindow& W) {
        For.append(&W);
        W.LockForm();
    });
}

void TLockedWindows::DropIfGone(const QString& WindowClass) {
    const int Index = IndexOfCI(FLwindows, WindowClass);
    if (Index < 0)
        return;
    const auto For = FLockedFor.constFind(WindowClass.toLower());
    if (For == FLockedFor.cend() || For->isEmpty())
        return;
    // A window hidden for good (closed, Esc) is gone too: only a shown one holds the lock.
    for (const QPointer<TSimpleWindow>& W : *For)
        if (W && W->isVisible())
            return;
    FLwindows.removeAt(Index);
    FLockedFor.remove(WindowClass.toLower());
}

void TLockedWindows::Unlock(const QString& WindowClass) {
    const int Index = IndexOfCI(FLwindows, WindowClass);
    if (Index < 0)
        return;
    FLwindows.removeAt(Index);
    bool Waiting = false;
    ForEachWindow(FOwner, WindowClass, MatchesByClass, {}, [&Waiting](TSimpleWindow& W) {
        if (TRequestWait::IsWaitingWindow(&W))
            Waiting = true;
        else
            W.UnLockForm();
    });
    // A window waiting for its own request stays locked, and its class listed, until its answer.
    if (Waiting)
        FLwindows.append(WindowClass);
}

bool TLockedWindows::IsLocked(const QString& WindowClass) {
    DropIfGone(WindowClass);
    return IndexOfCI(FLwindows, WindowClass) >= 0;
}

void TLockedWindows::CloseForm(const QString& WindowClass) {
    if (const int Index = IndexOfCI(FLwindows, WindowClass); Index >= 0)
        FLwindows.removeAt(Index);
    ForEachWindow(FOwner, WindowClass, MatchesByClass, {}, [](TSimpleWindow& W) { W.close(); });
}

void TLockedWindows::CloseOwnForm(const QString& WindowClass) {
    auto* Window = qobject_cast<TSimpleWindow*>(TRequestWait::AnswerOwner());
    if (!Window || !(MatchesByClass(*Window, WindowClass) || MatchesByName(*Window, WindowClass)))
        return;
    if (const int Index = IndexOfCI(FLwindows, WindowClass); Index >= 0)
        FLwindows.removeAt(Index);
    Window->close();
}

TRequestAnswerHandler TLockedWindows::FollowUp(int RequestCode, TRequestAnswerHandler Inner) {
    QWidget* Owner = TRequestWait::AnswerOwner();
    if (TRequestWait* Wait = TRequestWait::Of(Owner))
        return Wait->Await(RequestCode, std::move(Inner));
    if (Owner)
        return TRequestWait::OwnedBy(Owner, std::move(Inner));
    return Inner;
}

// The list is emptied before the windows are told and one failing window does not keep the others
// locked: a registry that kept its names after a failure would lock every later window of them.
// A window waiting for its own request stays locked, and its class listed.
void TLockedWindows::UnlockAll() {
    const QStringList Names = std::exchange(FLwindows, {});
    for (const QString& Name : Names) {
        bool Waiting = false;
        ForEachWindow(FOwner, Name, MatchesByName, QStringLiteral("Error in TLockedWindows.UnlockAll: "),
                      [&Waiting](TSimpleWindow& W) {
                          if (TRequestWait::IsWaitingWindow(&W))
                              Waiting = true;
                          else
                              W.UnLockForm();
                      });
        if (Waiting && IndexOfCI(FLwindows, Name) < 0)
            FLwindows.append(Name);
    }
}

void TLockedWindows::CloseAll() {
    const QStringList Names = std::exchange(FLwindows, {});
    for (const QString& Name : Names)
        ForEachWindow(FOwner, Name, MatchesByName, QStringLiteral("Error in TLockedWindows.CloseAll: "),
                      [](TSimpleWindow& W) {
                          if (TRequestWait* Wait = TRequestWait::Of(&W))
                              Wait->Cancel();
                          W.UnLockForm();
                          W.close();
                      });
}

// --- TOpenedWindows ---

void TOpenedWindows::AddOpenWindow(const QString& WindowClass) {
    Prune();
    for (const TEntry& E : FEntries)
        if (!E.ByWindow && E.Class.compare(WindowClass, Qt::CaseInsensitive) == 0)
            return;
    FEntries.push_back({WindowClass, false, {}});
}

void TOpenedWindows::AddOpenWindow(TSimpleWindow* Window) {
    Prune();
    if (!Window)
        return;
    for (const TEntry& E : FEntries)
        if (E.ByWindow && E.Window == Window)
            return;
    FEntries.push_back({Window->ClassName(), true, Window});
}

void TOpenedWindows::AddEditor(TSimpleWindow* Window, TSimpleWindow* Editor) {
    if (!Window || !Editor)
        return;
    FEditors.emplace_back(Window, Editor);
    const QPointer<TSimpleWindow> Opened(Editor);
    const auto CloseEditor = [Opened] {
        if (Opened && Opened->isVisible())
            Opened->close();
    };
    // However its window goes (closed, deleted, hidden by Esc), the editor goes with it.
    QObject::connect(Window, &QObject::destroyed, Editor, CloseEditor);
    QObject::connect(Window, &QDialog::finished, Editor, CloseEditor);
}

void TOpenedWindows::Prune() {
    std::erase_if(FEntries, [](const TEntry& E) { return E.ByWindow && !E.Window; });
    std::erase_if(FEditors, [](const auto& P) { return !P.first || !P.second; });
}

QStringList TOpenedWindows::OpenedWindows() const {
    QStringList Classes;
    for (const TEntry& E : FEntries)
        if ((!E.ByWindow || E.Window) && IndexOfCI(Classes, E.Class) < 0)
            Classes.append(E.Class);
    return Classes;
}

void TOpenedWindows::DeleteWindow(const QString& WindowClass) {
    Prune();
    const auto Found = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& E) {
        return !E.ByWindow && E.Class.compare(WindowClass, Qt::CaseInsensitive) == 0;
    });
    if (Found == FEntries.end())
        return;
    FEntries.erase(Found);
    ForEachWindow(FOwner, WindowClass, MatchesByName, QStringLiteral("Error TOpenedWindows.DeleteWindow: "),
                  [](TSimpleWindow& W) { W.close(); });
}

bool TOpenedWindows::Kept(const TSimpleWindow& Window) const {
    // Going offline closes no window that waits, was given back by the link, or is held while the
    // server holds its request: each tells its own outcome.
    const auto Stays = [](const QObject* W) {
        return TRequestWait::IsGivenBackByLink(W) || TRequestWait::IsWaitingWindow(W) || IsWindowHeld(W);
    };
    if (Stays(&Window))
        return true;
    // A window and the editor it opened stay together.
    for (const auto& [Opener, Editor] : FEditors) {
        if (Opener == &Window && Editor && Stays(Editor))
            return true;
        if (Editor == &Window && Opener && Stays(Opener))
            return true;
    }
    return false;
}

bool TOpenedWindows::IsCloseAllWindows() {
    Prune();
    bool Closed = false;
    std::vector<TEntry> Stay;
    const auto Close = [this, &Closed](TSimpleWindow& W) {
        if (Kept(W))
            return false;
        const bool WasOpen = W.isVisible();
        if (W.close() && WasOpen)
            Closed = true;
        return true;
    };
    for (TEntry& E : std::exchange(FEntries, {})) {
        if (E.ByWindow) {
            if (E.Window && !Close(*E.Window))
                Stay.push_back(E);
            continue;
        }
        bool Stays = false;
        ForEachWindow(FOwner, E.Class, MatchesByName, QStringLiteral("Error in TOpenedWindows.IsCloseAllWindows: "),
                      [&](TSimpleWindow& W) { Stays = !Close(W) || Stays; });
        if (Stays)
            Stay.push_back(E);
    }
    // An editor whose window closed here goes with it (its own close closes it too).
    for (const auto& [Opener, Editor] : FEditors)
        if (Editor && Editor->isVisible() && (!Opener || !Opener->isVisible()) && !Kept(*Editor))
            Editor->close();
    FEntries.insert(FEntries.end(), Stay.begin(), Stay.end());
    return Closed;
}
