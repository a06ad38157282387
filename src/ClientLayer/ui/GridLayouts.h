#pragma once

// The layouts of a window's string grids in the user profile: one section per grid, captioned
// with the grid's object name, holding its size, its auto-arrange state and per column (by column
// id) the width and whether it is hidden.

class QSplitter;
class QWidget;
class TOptionsSection;

// The largest grid side and column width written to or taken from the profile, in pixels.
constexpr int MaxGridExtent = 16384;
constexpr int MaxColumnWidth = 2048;

// Writes the layout of every string grid below Form into Section, replacing each grid's section.
// Under options-only handling (WasOnlyOptions, or the server offers only options now) the symbol
// columns without meaning for options keep the hidden state remembered before they were hidden.
void SaveGridLayouts(QWidget* Form, TOptionsSection& Section, bool WasOnlyOptions);
// Applies the stored layouts to Form's grids. A malformed grid entry is logged and skipped (its grid
// keeps its layout); a malformed column entry likewise; the other entries still apply.
void LoadGridLayouts(QWidget* Form, const TOptionsSection* Section);
// Sets a vertical splitter whose panes each hold one grid with a stored layout to the split those
// grids' stored heights make (a pane keeps its own room beside its grid), so that the split left at
// the last close comes back. The grids' sizes alone do not: a splitter shares its height by its
// panes' size hints and stretch, which moved the split at every start. Nothing changes unless every
// pane has its grid's height stored.
void RestoreSplitterFromGridLayouts(QSplitter* Splitter, const TOptionsSection* Section);
