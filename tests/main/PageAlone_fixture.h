#pragma once

// What the pages' context asks of the shell and of the main window, for a page built in a test
// with no main window behind it.

#include "main/pages/PageContext.h"
#include "windows/WindowClasses.h"

#include <QWidget>

class TPageAloneShell : public IPageShell {
public:
    bool IsGridInView(TGridType GridType) const override { return AllInView || GridType == InView; }
    void Note(const QString&) override {}
    // The grid in view; every grid while AllInView.
    TGridType InView = sEmpty;
    bool AllInView = false;
};

class TPageAloneWindow : public IMainWindow {
public:
    explicit TPageAloneWindow(ILockedWindows& Locked) : FLocked(Locked) {}
    QWidget* MainWindowWidget() override { return &Widget; }
    ILockedWindows& LockedWindows() override { return FLocked; }
    TOptionsSection* ProFile() override { return nullptr; }
    bool IsServerConnected() override { return true; }
    QWidget Widget;

private:
    ILockedWindows& FLocked;
};
