#include "connections/windows/KelmFunctions_Windows.h"

#include <QWidget>

bool ForceForegroundWindow(QWidget* Window) {
    if (!Window)
        return false;
    if (Window->isActiveWindow())
        return true;
    Window->raise();
    Window->activateWindow();
    return Window->isActiveWindow();
}

bool RestoreWindow(QWidget* Window, bool UsePlacement) {
    if (!Window)
        return false;
    // Qt keeps the maximised flag beside the minimised one, as the window placement does.
    if (UsePlacement && (Window->windowState() & Qt::WindowMaximized))
        Window->setWindowState(Qt::WindowMaximized);
    else
        Window->setWindowState(Qt::WindowNoState);
    return !Window->isMinimized();
}
