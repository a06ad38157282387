#pragma once

// Count left clicks at the screen point X, Y, each press GapMs after the one before, made by the X
// server (XTEST). Returns at once; the server plays them. False when the display has no XTEST.
bool RealClicks(int X, int Y, int Count, int GapMs);

// Text typed by the X server's own key presses (digits, letters, capitals with Shift, ". , / - : "
// and a tab), after Ctrl+A when SelectAllFirst. Returns once the server has them. False without
// XTEST.
bool RealKeys(const char* Text, bool SelectAllFirst);

// A right click at the screen point X, Y made by the X server (XTEST). False without XTEST.
bool RealRightClick(int X, int Y);
