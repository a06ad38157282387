#pragma once

// What the entry point and the tests choose for the main window, and the window messages its hook
// handles.

#include <QString>

#include <functional>

// Window messages the main window's hook handles (the desktop's numbers).
enum TWindowMessage : unsigned {
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_LBUTTONUP = 0x0202,
    WM_USER = 0x0400,
};

// What the entry point chooses and what tests replace.
struct TMainFormOptions {
    // The folder under which "KELM Manager/Config/profile.ini" lies ($HOME by default).
    QString HomeFolder;
    // FormCreate arms the start timer (tests run the steps themselves).
    bool ArmStartTimer = true;
    // The modal retry notice; true when the manager chose OK. Default: a message box.
    std::function<bool(const QString& Text)> AskRetry;
    // Runs before each start-up step (tests record or fail steps).
    std::function<void(const QString& Step)> OnStartupStep;
    // Sees every line of Trace, also those written while the window is destroyed.
    std::function<void(const QString& Line)> OnTrace;
    // The update client asks the update service before each connection attempt.
    bool UseUpdateClient = true;
};
