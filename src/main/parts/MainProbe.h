#pragma once

// TMainProbe: test tooling, the end-to-end test's look at the main window once it is online.
//
// Once the window is online and the initial load has ended, it shows the accounts tab, saves a
// picture of the window and a few facts into a folder, and closes the window as the manager would.
// Only active when the entry point is asked for it.

#include <QObject>
#include <QString>

class TMainForm;

class TMainProbe : public QObject {
    Q_OBJECT
public:
    TMainProbe(TMainForm& Main, QString ReportFolder);

private:
    void Poll();
    void Report();
    TMainForm& FMain;
    QString FFolder;
    bool FDone = false;
    int FWaits = 0;
};
