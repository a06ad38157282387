// Presses made by the X server itself (its XTEST extension): the program receives them as from a
// mouse, stamped with the server's times and through the window system's own double-click
// detection. Kept apart from the walker, whose Qt names the X headers' macros would clash with.

#include "RealInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// The walker's own connection to the display, kept open: the server plays delayed presses only
// while the connection that queued them lives.
Display* Connection() {
    static Display* D = XOpenDisplay(nullptr);
    return D;
}

} // namespace

bool RealClicks(int X, int Y, int Count, int GapMs) {
    Display* D = Connection();
    int Event = 0, Error = 0, Major = 0, Minor = 0;
    if (!D || !XTestQueryExtension(D, &Event, &Error, &Major, &Minor))
        return false;
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    // Each delay counts from the event before it: a press, its release 10 ms later, the next press
    // GapMs after the one before.
    constexpr int cHoldMs = 10;
    for (int I = 0; I < Count; ++I) {
        XTestFakeButtonEvent(D, Button1, True, I == 0 ? CurrentTime : GapMs - cHoldMs);
        XTestFakeButtonEvent(D, Button1, False, cHoldMs);
    }
    XFlush(D);
    return true;
}
