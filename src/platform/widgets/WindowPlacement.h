#pragma once

// Where a window opens: one rule for every window, dialog and notice of the console. The window is
// centred on its owner's window and kept inside the available geometry of the owner's screen, so
// that its whole frame (caption, fields, buttons) is on screen, with or without a window manager.
// A window larger than that area is made as large as the area: its content scrolls inside (see
// ScrollWhenTall) or its layout shrinks it.

#include <QRect>

class QWidget;

// The top left corner (of the frame) at which a window of FrameSize opens centred on Owner and
// inside Area. Owner empty: centred in Area.
QPoint PlacedFrameAt(const QRect& Owner, QSize FrameSize, const QRect& Area);

// Places Window (a top-level widget) by the rule, its size final. Owner: the widget it belongs to
// (its window counts), none for the window's parent, or the screen when it has none.
void PlaceWindow(QWidget* Window, const QWidget* Owner = nullptr);

// Places Window by the rule every time the program shows it (not when the window manager gives it
// back), for the windows that do not derive from the window base classes.
void PlaceOnShow(QWidget* Window);

// The available area of the screen a window of Owner opens on (the owner's screen, else the
// primary one).
QRect AvailableArea(const QWidget* Owner);
