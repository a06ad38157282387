#pragma once

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "windows/WindowClasses.h"
#include "windows/WindowRegistries.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class TStringGrid;

#include <gtest/gtest.h>

#include <memory>

// The main window as the windows see it: a plain widget that owns the windows, its locked-window
// registry, an optional profile and a connected flag. Registered for the test's lifetime.
class TFakeMainWindow : public IMainWindow {
public:
    TFakeMainWindow();
    ~TFakeMainWindow() override;

    QWidget* MainWindowWidget() override { return &Widget; }
    ILockedWindows& LockedWindows() override { return Locked; }
    TOptionsSection* ProFile() override { return Profile.get(); }
    bool IsServerConnected() override { return Connected; }

    QWidget Widget;
    TLockedWindows Locked{&Widget};
    TOpenedWindows Opened{&Widget};
    std::unique_ptr<TOptionsSection> Profile;
    bool Connected = false;
};

// A window that records what the registries and the dispatchers tell it, into a shared journal.
class TRecordingWindow : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TRecordingWindow(QWidget* Owner, QStringList& Journal, const QString& Name)
        : TServerMessageDependingWindow(Owner), FJournal(Journal), FName(Name) {}

    void LockForm() override;
    void UnLockForm() override;
    void RefreshOnMessage(int messCode) override;

    bool Locked = false;
    // Run once inside the next LockForm / UnLockForm (a window that acts on others while told).
    std::function<void()> OnNotice;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void Notice();
    QStringList& FJournal;
    QString FName;
};

// A window class derived from the recording one, for the by-class and by-name matches.
class TDerivedRecordingWindow : public TRecordingWindow {
    Q_OBJECT
public:
    using TRecordingWindow::TRecordingWindow;
};

// A settings window holding one named grid of three columns (IDs 11, 0 and 12), 400 x 300.
class TGridWindow : public TSettingsDependingWindow {
    Q_OBJECT
public:
    explicit TGridWindow(QWidget* Owner);
    TStringGrid* Grid;
};

class WindowsTest : public ::testing::Test {
protected:
    // The application exists before any member widget of a derived fixture.
    WindowsTest();
    void TearDown() override;

public:
    // Saves Widget's picture as artifacts/windows/<Name>.png.
    static void SavePicture(QWidget* Widget, const QString& Name);
    // Runs posted events and deferred deletes.
    static void Pump();
};
