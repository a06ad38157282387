#pragma once

// The window routines of the foundation: the report-period combo and the desktop calls on
// windows (shadow, foreground, restore, drag) and panels (selection, fill colour). Main thread only.
//
// The shadow of a borderless window is left to the window manager: Linux desktops have no frame
// policy to extend into the client area, and compositing window managers draw their own shadow.

#include "platform/widgets/Graphics.h"

class QWidget;
class TAdvSmoothPanel;
class TGDIPFill;
class TKELMCombobox;

// "Today", "Last week", "Last month", "Last 3 months", "All operations", "Choose" in the current
// language, the first selected.
void FillReportPeriodCombo(TKELMCombobox* Combo);

// Kept for the callers; the window manager decides on non-client rendering.
void SetWindowNCRendering(QWidget* Window, bool Enable);
// False: no frame is extended; the window manager's own shadow applies.
bool ExtendFrameIntoClient(QWidget* Window);
// Raises and activates Window; true when it is the active window afterwards.
bool ForceForegroundWindow(QWidget* Window);
// Brings a minimised window back: to maximised when it was maximised before and UsePlacement is
// set, else to its normal state. True when the window is no longer minimised.
bool RestoreWindow(QWidget* Window, bool UsePlacement);
// Starts moving the window with the mouse (a borderless window's caption drag).
void DragWindow(QWidget* Window);
// When Panel is not Current: Current becomes Panel; its sibling panels of the same class get
// NormalStyler and tag 0, Panel gets SelectedStyler and tag 1.
void SelectPanel(TAdvSmoothPanel* Panel, const TGDIPFill& NormalStyler, const TGDIPFill& SelectedStyler,
                 TAdvSmoothPanel*& Current);
// The four fill colours of a smooth panel, each set only when it differs.
void SetPanelFillColor(TAdvSmoothPanel* Panel, TColor Color);
