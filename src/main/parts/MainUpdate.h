#pragma once

// TMainUpdate: the update client as the main window owns and drives it.
//
// Created with the window, given to each connection attempt, switched off on disconnect, offline
// and close; its progress shown in the status bar by the shell, or in the critical update window.
// Main thread only.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class IMainForm;
class QWidget;
class TAutoUpdateClient;

class TMainUpdate {
public:
    // What the update client asks of the shell; every one set.
    struct THooks {
        // The window has begun to close: no notice or question is shown any more.
        std::function<bool()> IsClosed;
        // A download's progress (Total, Counted; -1, -1 when it ends), as the window's message.
        std::function<void(qint64 Total, qint64 Counted)> Progress;
    };

    // Owner: the main window, the owner of the questions and what the client may close.
    // HomeFolder: the folder the profile's "KELM Manager/Config" lies in.
    TMainUpdate(QWidget& Owner, IMainForm& Main, QString HomeFolder, bool UseUpdateClient, THooks Hooks);
    ~TMainUpdate();

    // Given to every connection attempt; none when the options leave it out.
    std::unique_ptr<TAutoUpdateClient> AutoUpdateClient;
    void CreateAutoUpdateClient();
    void SetUpdaterEnabled(bool Value);
    void StopAutoUpdateClient();
    // During a critical update the progress is its window's: true when that window took it.
    bool ShowCriticalProgress(qintptr WParam, qintptr LParam);

private:
    QWidget& FOwner;
    IMainForm& FMain;
    QString FHomeFolder;
    bool FUseUpdateClient;
    THooks FHooks;
};
