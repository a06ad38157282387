#pragma once

// Where a notice stands: one rule for every notice of the console, the message windows, the
// balloons of the input controls and the tips of refused dates alike. A notice covers none of the
// buttons, fields and captions (a label's text, a window's title bar or caption strip) of the
// windows shown, nor another notice or a list open over them, so that a press meant for a control
// always reaches the control and never lands on the notice. A notice about a field stands under
// it (else over or beside it); a notice about a window where it was to open (centred on its
// owner), else beside the window where the window leaves no room. It is always whole on its
// screen. Where no spot is clear, the one that covers least, and a field's notice covers a greyed
// control before one in use.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The dynamic property (true) of a window's own caption strip: notices keep it clear as they keep
// the title bar a window manager draws.
inline constexpr char cCaptionStripProperty[] = "CaptionStrip";

// The top left of the frame of Notice (of FrameSize, on the screen) about Field, Gap pixels from
// the field. Notice: the notice's own window, left out of what it keeps clear (none before it
// exists).
QPoint FieldNoticeSpot(const QWidget* Field, QSize FrameSize, const QWidget* Notice, int Gap);

// The top left of the frame of Notice about the window the manager works in, that was to stand at
// Wanted (on the screen).
QPoint WindowNoticeSpot(const QRect& Wanted, const QWidget* Notice);

// What a notice leaves readable of Window, on the screen: its buttons, fields and captions and its
// title bar or caption strip; of the main window (a QMainWindow) its buttons and fields (the
// keyword, the filters' lists, the page number), its grids filling the window and being no fields.
// Field and what holds it or lies inside it are left out. Greyed: where the disabled ones go
// (none: with the others).
void NoticeKeepOut(const QWidget* Window, const QWidget* Field, QList<QRect>& InUse, QList<QRect>* Greyed);

// The rectangle on the screen a control takes to the eye: an input inside a framed control (a
// spin edit's or a list's line) is that control.
QRect ControlArea(const QWidget* Control);
