#pragma once

// The two registries the main window keeps to address its windows by class instead of by
// instance: the window classes waiting for a server answer (TLockedWindows) and the dialog classes
// that are open (TOpenedWindows). Both act on the windows the main window owns (its children
// derived from TSimpleWindow), in creation order.
//
// A window class matches "by class" when the window is of that class or derives from it, and "by
// name" when its own class name is exactly that name. The list changes before any window is told,
// so a window that asks the registry from LockForm or UnLockForm sees the new state. Every walk
// works on a snapshot of the windows taken first, and skips a window that has been destroyed
// meanwhile, so a window that closes or opens another while it is told breaks nothing.
// A window waiting for the answer to its own request (RequestWait.h) is left locked by Unlock and
// UnlockAll, and its class stays listed: only its own answer, or the bound of its wait, releases it.
// Main thread only.

#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class TSimpleWindow;
class TQuotesDependingWindow;

class TLockedWindows : public ILockedWindows {
public:
    // Owner: the main window, whose children are the windows.
    explicit TLockedWindows(QObject* Owner) : FOwner(Owner) {}

    // Adds the class and locks its windows (by class); nothing when it is locked already.
    void Lock(const QString& WindowClass) override;
    // Removes the class and unlocks its windows (by class); nothing when it is not locked.
    void Unlock(const QString& WindowClass) override;
    bool IsLocked(const QString& WindowClass) override;
    // Removes the class when listed, then closes its windows (by class) in any case.
    void CloseForm(const QString& WindowClass) override;
    // Removes the class and closes the answer owner (RequestWait.h) when it is of that class (by
    // class or by name); nothing else.
    void CloseOwnForm(const QString& WindowClass) override;
    // The answer owner's wait goes on with RequestCode.
    TRequestAnswerHandler FollowUp(int RequestCode, TRequestAnswerHandler Inner) override;
    // Unlocks the windows of every listed class (by name), and empties the list.
    void UnlockAll() override;
    // Unlocks and closes the windows of every listed class (by name), and empties the list.
    void CloseAll();

    const QStringList& Lwindows() const { return FLwindows; }

private:
    // Drops the class when every window it was locked for is gone.
    void DropIfGone(const QString& WindowClass);

    QObject* FOwner;
    QStringList FLwindows;
    // The windows each class was locked for (lower-case class name); none: it stands for no window
    // of the owner (the owner itself, a window elsewhere) and stays until unlocked.
    QHash<QString, QList<QPointer<TSimpleWindow>>> FLockedFor;
};

class TOpenedWindows {
public:
    explicit TOpenedWindows(QObject* Owner) : FOwner(Owner) {}

    // Dialogs call it when they are shown: the class (its windows by name), or the window itself,
    // which leaves the list by itself when it is gone.
    void AddOpenWindow(const QString& WindowClass);
    void AddOpenWindow(TSimpleWindow* Window);
    // Window opened Editor: Editor closes when Window goes, and going offline closes both or keeps
    // both.
    void AddEditor(TSimpleWindow* Window, TSimpleWindow* Editor);
    // Dialogs call it from their close handler: when listed, removes the class and closes its
    // windows (by name).
    void DeleteWindow(const QString& WindowClass);
    // Closes the windows of every listed class (by name) and every listed window, and empties the
    // list; true when at least one open window was closed. The main window calls it when it goes
    // offline. A window the link's end gave back (RequestWait.h) stays open and listed, with what
    // the manager typed, and so do the window and editor tied to it.
    bool IsCloseAllWindows();

    // The classes listed whose windows are still there.
    QStringList OpenedWindows() const;

private:
    struct TEntry {
        QString Class;
        // Listed as a window: the entry ends with it. Else listed by class name.
        bool ByWindow = false;
        QPointer<TSimpleWindow> Window;
    };
    // The entries whose window is gone leave the list.
    void Prune();
    bool Kept(const TSimpleWindow& Window) const;

    QObject* FOwner;
    std::vector<TEntry> FEntries;
    std::vector<std::pair<QPointer<TSimpleWindow>, QPointer<TSimpleWindow>>> FEditors;
};

// The windows the owner holds, in creation order, as guarded pointers.
std::vector<QPointer<TSimpleWindow>> OwnedWindows(const QObject* Owner);
// The open windows that depend on server messages, and those that depend on quotes, in creation
// order: what the main window hands the message dispatcher and its quote refresh.
std::vector<IServerMessageWindow*> ServerMessageWindowsOf(const QObject* Owner);
std::vector<TQuotesDependingWindow*> QuotesDependingWindowsOf(const QObject* Owner);
// Calls RefreshOnQuote of every quote-dependent window of the owner, over a snapshot.
void RefreshQuotesDependingWindows(const QObject* Owner, const QString& SymbolName);
