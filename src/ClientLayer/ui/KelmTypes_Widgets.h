#pragma once

// The routines of the shared types module that touch widgets: the button-bar layout, column widths
// for a text, and the sort click of TSortStatusGrid (declared with the record).

#include "ClientLayer/KelmTypes.h"

#include <QString>

class QWidget;
class TAdvGlowButton;
class TStringGrid;

// A control's Tag, as the button bars order their controls: a smooth panel's own Tag, else the
// widget's "Tag" property (0 when unset).
int ControlTag(const QWidget* Control);
void SetControlTag(QWidget* Control, int Tag);

// Lays out the direct children of Panel by Tag: Tag >= 0 from the left (or, RightAligned, from the
// right edge leftwards), Tag < 0 always from the right edge, the most negative rightmost. Only one
// control per Tag is placed (the later one); hidden controls are skipped. Glow buttons are sized to
// their captions (at least MinWidth); OnlyGlowButtons skips other controls and blank buttons of the
// first group.
void ResizeMenuButton(QWidget* Panel, bool RightAligned, bool OnlyGlowButtons, int MinWidth);
// Sizes a glow button to its caption: text width + 20, + 32 with an image, at least MinWidth. Gap
// is the space the bar leaves after it.
void FitButtonWidth(TAdvGlowButton* Button, int& Gap, int MinWidth);
// The width of Text in the grid's font plus 20, at least 75.
int GetColumnWidthForText(const TStringGrid* Grid, const QString& Text);
