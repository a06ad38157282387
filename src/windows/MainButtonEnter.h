#pragma once

// Enter presses a window's main button from every field of the window. A field reads what was typed
// in it when Enter comes (a date its typed text, a number its digits) and leaves the key to the
// window; the window then judges the button as that reading left it: live, it is pressed; off, the
// key is spent and nothing else is pressed (no other push button of the window takes it as its
// default, a folder chooser or a Cancel). What takes Enter for itself keeps it: a focused button, an
// open list choosing its row, a memo's new line. While the window waits for its answer the request
// wait eats Enter before any of this. Main thread only.

#include <functional>

class QWidget;

// Press runs the button's click (it need not check the button: an off or hidden button is never
// pressed). A push button also becomes the window's default, so that its look says so.
void PressMainButtonOnEnter(QWidget* Window, QWidget* Button, std::function<void()> Press);
// The same for a push button: its click is the press.
void PressMainButtonOnEnter(QWidget* Window, QWidget* Button);
// A window whose buttons are equals that send (deposit or withdraw, a high or a low option): Enter
// from a field presses none of them and none looks like the default; Enter, Space or a click on the
// button the focus was moved to presses that one.
void PressNoButtonOnEnter(QWidget* Window);
