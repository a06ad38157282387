/*
 * Passes the pages' calls on to three interfaces. The session answers for the model, the link, the
 * rights and the notices, the window for its widget and the connection, the shell for grid
 * visibility and the trace. Only the current account ID is stored here; session values are read
 * anew at each call. Changes go out as signals: the account's from its setter, paging and online
 * state when told.
 */
#include "main/pages/PageContext.h"

#include "ClientLayer/ManagerRights.h"
#include "windows/WindowClasses.h"

// The three interfaces are kept as references, so they must outlive this object.
TPageContext::TPageContext(IMainForm& Session, IMainWindow& Window, IPageShell& Shell, QObject* Parent)
    : QObject(Parent), FSession(Session), FWindow(Window), FShell(Shell) {}

Structure::TData* TPageContext::Data() const {
    return FSession.Data;
}

TServerRequests* TPageContext::Server() const {
    return FSession.Server();
}

TRequestAnswerHandler TPageContext::AnswerHandler() const {
    return FSession.AnswerHandler();
}

bool TPageContext::IsOnlineServerStatus() const {
    return FSession.IsOnlineServerStatus();
}

bool TPageContext::IsServerConnected() const {
    return FWindow.IsServerConnected();
}

const TAccess& TPageContext::Access() const {
    return FSession.Access;
}

bool TPageContext::IsSuperManager() const {
    return FSession.UserID == SuperManagerID;
}

bool TPageContext::UseOptions() const {
    return FSession.UseOptions;
}

bool TPageContext::UseOnlyOptions() const {
    return FSession.UseOnlyOptions;
}

double TPageContext::ServerTime() const {
    return FSession.ServerTime;
}

void TPageContext::RefreshOrAddQueueGrid(TGridType GridType) {
    FSession.RefreshOrAddQueueGrid(GridType);
}

void TPageContext::RefreshGrid(TGridType GridType) {
    FSession.RefreshGrid(GridType);
}

bool TPageContext::IsGridInView(TGridType GridType) const {
    return FShell.IsGridInView(GridType);
}

void TPageContext::SetCurrentTraderID(int TraderID) {
    // Setting the same account again emits nothing, so a slot that sets the ID it was just given
    // does not loop.
    if (FCurrentTraderID == TraderID)
        return;
    // Stored before the signal, so slots that call CurrentTraderID() already get the new account.
    FCurrentTraderID = TraderID;
    Q_EMIT CurrentAccountChanged(TraderID);
}

bool TPageContext::LocalPagination() const {
    return FSession.LocalPagination;
}

void TPageContext::PagingModeChanged() {
    Q_EMIT PagingChanged(FSession.LocalPagination);
}

// The state is passed on, not stored; IsOnlineServerStatus() asks the session instead.
void TPageContext::OnlineStateChanged(bool Online) {
    Q_EMIT OnlineChanged(Online);
}

QWidget* TPageContext::Window() const {
    return FWindow.MainWindowWidget();
}

void TPageContext::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    FSession.ShowNotice(Text, HideDelayMs, Modal);
}

void TPageContext::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    FSession.AskQuestion(Text, std::move(Answer));
}

void TPageContext::SetControlEnabled(TMainControl Control, bool Enabled) {
    FSession.SetControlEnabled(Control, Enabled);
}

void TPageContext::Note(const QString& Line) {
    FShell.Note(Line);
}
