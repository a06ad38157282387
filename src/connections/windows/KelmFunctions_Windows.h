#pragma once

// The desktop calls on windows the shell makes when another start asks it to come forward:
// restore and foreground. Main thread only.

class QWidget;

// Raises and activates Window; true when it is the active window afterwards.
bool ForceForegroundWindow(QWidget* Window);
// Brings a minimised window back: to maximised when it was maximised before and UsePlacement is
// set, else to its normal state. True when the window is no longer minimised.
bool RestoreWindow(QWidget* Window, bool UsePlacement);
