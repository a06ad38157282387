#include "windows/WindowRegistries.h"

#include "ClientLayer/LogUnit.h"
#include "windows/WindowClasses.h"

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

// Calls Action on every window of the snapshot that still exists and matches.
template <class TMatch, class TAction>
void ForEachWindow(const QObject* Owner, const QString& WindowClass, TMatch Match, TAction Action) {
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner))
        if (Window && Match(*Window, WindowClass))
            Action(*Window);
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

std::vector<IServerMessageWindow*> ServerMessageWindowsOf(const QObject* Owner) {
    std::vector<IServerMessageWindow*> Result;
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner))
        if (auto* W = qobject_cast<TServerMessageDependingWindow*>(Window.data()))
            Result.push_back(W);
    return Result;
}

std::vector<TQuotesDependingWindow*> QuotesDependingWindowsOf(const QObject* Owner) {
    std::vector<TQuotesDependingWindow*> Result;
    for (const QPointer<TSimpleWindow>& Window : OwnedWindows(Owner))
        if (auto* W = qobject_cast<TQuotesDependingWindow*>(Window.data()))
            Result.push_back(W);
    return Result;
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
    if (IndexOfCI(FLwindows, WindowClass) >= 0)
        return;
    FLwindows.append(WindowClass);
    ForEachWindow(FOwner, WindowClass, MatchesByClass, [](TSimpleWindow& W) {
        try {
            W.LockForm();
        } catch (...) {
        }
    });
}

void TLockedWindows::Unlock(const QString& WindowClass) {
    const int Index = IndexOfCI(FLwindows, WindowClass);
    if (Index < 0)
        return;
    FLwindows.removeAt(Index);
    ForEachWindow(FOwner, WindowClass, MatchesByClass, [](TSimpleWindow& W) {
        try {
            W.UnLockForm();
        } catch (...) {
        }
    });
}

bool TLockedWindows::IsLocked(const QString& WindowClass) {
    return IndexOfCI(FLwindows, WindowClass) >= 0;
}

void TLockedWindows::CloseForm(const QString& WindowClass) {
    if (const int Index = IndexOfCI(FLwindows, WindowClass); Index >= 0)
        FLwindows.removeAt(Index);
    ForEachWindow(FOwner, WindowClass, MatchesByClass, [](TSimpleWindow& W) {
        try {
            W.close();
        } catch (...) {
        }
    });
}

// The list is emptied before the windows are told and one failing window does not keep the others
// locked: a registry that kept its names after a failure would lock every later window of them.
void TLockedWindows::UnlockAll() {
    const QStringList Names = std::exchange(FLwindows, {});
    for (const QString& Name : Names)
        ForEachWindow(FOwner, Name, MatchesByName, [](TSimpleWindow& W) {
            try {
                W.UnLockForm();
            } catch (...) {
                LogError(QStringLiteral("TLockedWindows.UnlockAll"), ExceptionText(std::current_exception()));
            }
        });
}

void TLockedWindows::CloseAll() {
    const QStringList Names = std::exchange(FLwindows, {});
    for (const QString& Name : Names)
        ForEachWindow(FOwner, Name, MatchesByName, [](TSimpleWindow& W) {
            try {
                W.UnLockForm();
                W.close();
            } catch (...) {
                LogError(QStringLiteral("TLockedWindows.CloseAll"), ExceptionText(std::current_exception()));
            }
        });
}

// --- TOpenedWindows ---

void TOpenedWindows::AddOpenWindow(const QString& WindowClass) {
    if (IndexOfCI(FOpenedWindows, WindowClass) < 0)
        FOpenedWindows.append(WindowClass);
}

void TOpenedWindows::DeleteWindow(const QString& WindowClass) {
    const int Index = IndexOfCI(FOpenedWindows, WindowClass);
    if (Index < 0)
        return;
    FOpenedWindows.removeAt(Index);
    ForEachWindow(FOwner, WindowClass, MatchesByName, [](TSimpleWindow& W) {
        try {
            W.close();
        } catch (...) {
            LogMessage(QStringLiteral("Error TOpenedWindows.DeleteWindow: ") +
                           ExceptionText(std::current_exception()),
                       QStringLiteral("Error"), 1);
        }
    });
}

bool TOpenedWindows::IsCloseAllWindows() {
    bool Closed = false;
    const QStringList Names = std::exchange(FOpenedWindows, {});
    for (const QString& Name : Names)
        ForEachWindow(FOwner, Name, MatchesByName, [&Closed](TSimpleWindow& W) {
            try {
                const bool WasOpen = W.isVisible();
                if (W.close() && WasOpen)
                    Closed = true;
            } catch (...) {
                LogError(QStringLiteral("TOpenedWindows.IsCloseAllWindows"),
                         ExceptionText(std::current_exception()));
            }
        });
    return Closed;
}
