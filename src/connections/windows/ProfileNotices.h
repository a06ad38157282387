#pragma once

// What became of the profile, told to the manager with the message window, each text once: what
// the start found (a file read in part or not at all) once the main window is in view, what the
// close met (a save that failed) after the main window went, alone on the screen. A program that
// ends on a signal shows nothing more: the log has the text. Main thread only.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

class TProfileNotices : public QObject {
    Q_OBJECT
public:
    explicit TProfileNotices(QWidget* MainWindow);

    void Tell(const QString& Text);
    // From here on nothing is shown: the program ends on a signal.
    void EndQuietly() { FQuiet = true; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowWaiting();

    QPointer<QWidget> FMain;
    bool FMainShown = false;
    bool FQuiet = false;
    QStringList FWaiting; // told before the main window was first shown
};
