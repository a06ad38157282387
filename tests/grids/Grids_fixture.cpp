#include "Grids_fixture.h"

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/unit_Messaging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include <algorithm>

void EnsureGridsApplication() {
    if (!QApplication::instance()) {
        // QApplication keeps references to the argument count and array, so they are static and
        // outlive this call.
        static int Argc = 1;
        static char Name[] = "test_grids";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
        // Texts compare in the user's locale: make it the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        // Done is tested before the clock, so a condition that already holds succeeds even with a
        // zero timeout.
        if (Clock.elapsed() > TimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool TRecordingHost::IsSubPageActive(TGridType GridType) {
    return std::find(ActivePanels.begin(), ActivePanels.end(), GridType) != ActivePanels.end();
}

void TRecordingHost::RefreshOrAddQueueGrid(TGridType GridType) {
    Calls << QStringLiteral("RefreshOrAddQueueGrid ") + GridTypeName(GridType);
}

void TRecordingHost::RefreshGrid(TGridType GridType) {
    Calls << QStringLiteral("RefreshGrid ") + GridTypeName(GridType);
}

void TRecordingHost::FillSortedGrid(const TSortedRows& Rows) {
    Calls << QStringLiteral("Fill %1 %2").arg(GridTypeName(Rows.GridType)).arg(Rows.IDs.size());
    // The hook runs after the call is logged but before the rows are stored, so inside it Fills
    // does not yet contain this fill.
    if (OnFill) {
        OnFill(Rows);
    }
    Fills.push_back(Rows);
}

TStringGrid* TRecordingHost::SortableGrid(TGridType GridType) {
    auto It = Grids.find(GridType);
    return It == Grids.end() ? nullptr : It->second;
}

void TRecordingHost::ShowSortPreloader() {
    Calls << QStringLiteral("ShowSortPreloader");
    if (OnShowPreloader) {
        OnShowPreloader();
    }
}

void TRecordingHost::HidePreloader() {
    Calls << QStringLiteral("HidePreloader");
}

void TRecordingHost::ServerPaginatorSort(int ACol) {
    Calls << QStringLiteral("ServerPaginatorSort %1").arg(ACol);
}

void TRecordingHost::ReplayMessage(TBaseMessage& Mess) {
    Calls << QStringLiteral("Replay %1").arg(Mess.MessageCode);
}
