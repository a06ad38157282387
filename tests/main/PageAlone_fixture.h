#pragma once

// What the pages' context asks of the shell and of the main window, for a page built in a test
// with no main window behind it.

#include "main/parts/WrapRowLayout.h"
#include "main/pages/PageContext.h"
#include "windows/WindowClasses.h"

#include <QVBoxLayout>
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

// A sub-page's tool panel (a wrapping row) and page (a column) added to the column of a stand-in
// sub-page bar, as the shell makes them.
template <class TSubPageHolder>
void AddSubPageHolder(TSubPageHolder& S, QWidget* Right, QVBoxLayout* Column) {
    S.ToolPanel = new QWidget(Right);
    new TWrapRowLayout(S.ToolPanel);
    Column->addWidget(S.ToolPanel);
    S.Page = new QWidget(Right);
    new QVBoxLayout(S.Page);
    Column->addWidget(S.Page, 1);
}
