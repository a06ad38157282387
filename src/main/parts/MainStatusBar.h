#pragma once

// TMainStatusBar: the main window's status bar and its busy indicators.
//
// The status bar shows the totals line, the server, the link state or the server's clock, the
// traffic or the update's progress. The busy indicators: the preloader over the grid in view, the
// retry notice, the small loading sign of the top bar and the lock of the content while a wait
// lasts. Owned by the window; main thread only, except where a method says otherwise.

#include "ClientLayer/KelmTypes.h"
#include "main/parts/MainThreads.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class IMainForm;
class QLabel;
class QProgressBar;
class QWidget;
class TAdvOfficeStatusBar;
class TServerInterAction;
class TServerPaginator;
class TStringGrid;
class TTimer;

class TMainStatusBar {
public:
    // What the bar and the indicators ask of the window.
    struct THooks {
        // The link in use; none while there is none.
        std::function<TServerInterAction*()> Link;
        // The first server time after a login: the tab in view takes the server's month.
        std::function<void()> FirstServerTime;
        // The window closes: no busy indicator appears any more.
        std::function<bool()> Closed;
        // What the busy indicator centres on: the grid in view, or the window's content.
        std::function<QWidget*()> ActiveGridWidget;
        // The busy indicator went: the page bar takes clicks again.
        std::function<void()> PreloaderHidden;
        // The modal retry notice; true when the manager chose OK. None: the notice window.
        std::function<bool(const QString& Text)> AskRetry;
        std::function<TServerPaginator*()> ServerPaging;
        std::function<TGridType()> ActiveTabGridType;
        // The tab bar, and the panels in view, that a lock disables.
        std::function<QWidget*()> Tabs;
        std::function<QList<QWidget*>()> ContentPanels;
        std::function<void(const QString& Line)> Note;
    };

    // Window: the owner of the indicator and the notice, and where locked controls are found again.
    TMainStatusBar(IMainForm& Session, QWidget& Window, THooks Hooks);

    // Panel 2's two fixed texts while no server time shows (the link state reads them back).
    static const QString sOffline;
    static const QString sConnecting;

    // --- Status bar ---
    // The bar at the foot of the window's column, with the update's progress bar in it.
    void CreateStatusBar(QWidget* Central);
    // The loading sign of the top bar, in Parent (the window places it).
    QLabel* CreateSmallRoundProgress(QWidget* Parent);
    // The server clock's one-second tick (started when online).
    void CreateRealServerTimeTmr();
    QString StatusPanelText(int Panel) const;
    int StatusPanelWidth(int Panel) const;
    void SetStatusPanelText(int Panel, const QString& Text);
    void ResizeStatusBar();
    void UpdateStatusBarServerTime();
    void UpdateStatusBarTraffic();
    // Panel 3 and its figures start again for a new link.
    void ResetTrafficCounter();
    // Status-bar panel 0 shows the grid's last row (a totals line).
    void ShowLastRowInStatusBar(TStringGrid* Grid);
    // Panel 3 shows the update's progress instead of the traffic; Total < 0 ends it.
    void ShowUpdateProgress(qintptr Total, qintptr Done);
    TAdvOfficeStatusBar* MainStatusBar = nullptr;
    QProgressBar* AdvPrgrssBrUpdate = nullptr;
    QLabel* SmallRoundProgress = nullptr;
    TTimer* RealServerTimeTmr = nullptr;

    // --- Busy indicators ---
    // Any thread.
    void ShowPreloader(int PreloaderTimeout, int ShowSecond, std::function<void()> OnTimeoutProcedure);
    void HidePreloader();
    bool IsPreloaderShown();
    void CenterPreloader();
    void ShowNotification();
    void ShowNotification(const QString& NotificationMessage, bool AutoHide);
    // The retry notice open; none otherwise.
    QDialog* Notification() const { return FNotification.data(); }
    // The retry notice waits for the minimised window to be shown again.
    bool NotificationHidden() const { return FNotificationHidden; }
    void SignLoaderStartStop(bool IsStart);
    void SetLockMainContent(bool Value);
    bool LockMainContent() const { return FIsLockMainContent; }
    // The enabled states of the controls a lock disabled; rights changed meanwhile update them.
    TComponentStateDictionary ComponentsStateDictionary;

private:
    void RealServerTimeTmrTimer();
    void OnShowPreloader();
    void OnHidePreloader();
    bool AskNotification(const QString& Text, bool AutoHide);
    void LockContent();
    void UnLockContent();
    void SetControlTreeEnabled(QWidget* Control, bool Enabled);

    IMainForm& FSession;
    QWidget& FWindow;
    THooks FHooks;
    qint64 TrafficSended = 0;
    qint64 TrafficReceived = 0;
    bool TrafficDisplay = true;
    bool FIsLockMainContent = false;
    bool FNotificationShowing = false;
    bool FNotificationHidden = false;
    QPointer<QDialog> FNotification;
};
