#pragma once

// TPageContext: what the pages of the main window share, owned by the window and handed to every
// page: the model and the link, the rights and options of the session, the refresh queue, the
// current account and the paging mode, with signals for their changes. A page reaches the window
// through this object alone; it never holds the window or another page.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QObject>
#include <QString>

#include <functional>

class IMainWindow;
class QWidget;
class TAccess;
class TServerRequests;
namespace Structure {
class TData;
}

// What the window does for its pages beyond the dispatchers' interface.
class IPageShell {
public:
    virtual ~IPageShell() = default;
    // The grid of that type is on the tab and sub-page in view.
    virtual bool IsGridInView(TGridType GridType) const = 0;
    // A line of the window's trace (tests read it).
    virtual void Note(const QString& Line) = 0;
};

class TPageContext : public QObject {
    Q_OBJECT
public:
    TPageContext(IMainForm& Session, IMainWindow& Window, IPageShell& Shell, QObject* Parent = nullptr);

    // --- the model and the link ---
    Structure::TData* Data() const;
    // None while there is no connection object.
    TServerRequests* Server() const;
    TRequestAnswerHandler AnswerHandler() const;
    bool IsOnlineServerStatus() const;
    bool IsServerConnected() const;

    // --- the session's rights and options ---
    const TAccess& Access() const;
    bool IsSuperManager() const;
    bool UseOptions() const;
    bool UseOnlyOptions() const;
    // The server's clock (days since 1899-12-30).
    double ServerTime() const;

    // --- the refresh queue ---
    void RefreshOrAddQueueGrid(TGridType GridType);
    void RefreshGrid(TGridType GridType);
    bool IsGridInView(TGridType GridType) const;

    // --- the current account: -1 none ---
    int CurrentTraderID() const { return FCurrentTraderID; }
    void SetCurrentTraderID(int TraderID);

    // --- the paging mode ---
    bool LocalPagination() const;
    // The window tells its pages that the mode changed (after it changed it).
    void PagingModeChanged();

    // --- going online and offline: the window tells its pages ---
    void OnlineStateChanged(bool Online);

    // --- the manager ---
    // The owner of the pages' windows and notices.
    QWidget* Window() const;
    // The window as the dialogs and waits a page opens work with it (their locks and notices).
    IMainForm& Session() const { return FSession; }
    void ShowNotice(const QString& Text, int HideDelayMs, bool Modal);
    void AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer);
    void SetControlEnabled(TMainControl Control, bool Enabled);
    void Note(const QString& Line);

Q_SIGNALS:
    void CurrentAccountChanged(int TraderID);
    void PagingChanged(bool Local);
    void OnlineChanged(bool Online);

private:
    IMainForm& FSession;
    IMainWindow& FWindow;
    IPageShell& FShell;
    int FCurrentTraderID = -1;
};
