// Presses made by the X server itself (its XTEST extension): the program receives them as from a
// mouse, stamped with the server's times and through the window system's own double-click
// detection. Kept apart from the walker, whose Qt names the X headers' macros would clash with.

#include "RealInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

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

bool RealRightClick(int X, int Y) {
    Display* D = Connection();
    int Event = 0, Error = 0, Major = 0, Minor = 0;
    if (!D || !XTestQueryExtension(D, &Event, &Error, &Major, &Minor))
        return false;
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    XTestFakeButtonEvent(D, Button3, True, CurrentTime);
    XTestFakeButtonEvent(D, Button3, False, 10);
    XFlush(D);
    return true;
}

bool RealKeys(const char* Text, bool SelectAllFirst) {
    Display* D = Connection();
    int Event = 0, Error = 0, Major = 0, Minor = 0;
    if (!D || !XTestQueryExtension(D, &Event, &Error, &Major, &Minor))
        return false;
    const auto Key = [D](KeySym Sym, bool Down) {
        if (const KeyCode Code = XKeysymToKeycode(D, Sym))
            XTestFakeKeyEvent(D, Code, Down ? True : False, CurrentTime);
    };
    // A character on its key's second level (a capital, a colon on most maps) with Shift held.
    const auto Press = [D, &Key](KeySym Sym) {
        const KeyCode Code = XKeysymToKeycode(D, Sym);
        const bool Shift = Code && XkbKeycodeToKeysym(D, Code, 0, 0) != Sym;
        if (Shift)
            Key(XK_Shift_L, true);
        Key(Sym, true);
        Key(Sym, false);
        if (Shift)
            Key(XK_Shift_L, false);
    };
    if (SelectAllFirst) {
        Key(XK_Control_L, true);
        Press(XK_a);
        Key(XK_Control_L, false);
    }
    for (const char* C = Text; *C; ++C) {
        // The characters a date or an amount is typed with, on the server's own key map.
        switch (*C) {
        case '.':
            Press(XK_period);
            break;
        case ',':
            Press(XK_comma);
            break;
        case '/':
            Press(XK_slash);
            break;
        case '-':
            Press(XK_minus);
            break;
        case ' ':
            Press(XK_space);
            break;
        case ':':
            Press(XK_colon);
            break;
        case '\t':
            Press(XK_Tab);
            break;
        default:
            Press(XStringToKeysym(std::string(1, *C).c_str()));
            break;
        }
    }
    XFlush(D);
    return true;
}
