#pragma once

// A small grid with what an export must get right: a hidden column, trade-mode icons in "Group",
// texts a spreadsheet or a browser would take for code, numbers, and a merged totals row with a
// coloured part.

#include <QString>

class TStringGrid;

void EnsureApplication();
void BuildSampleGrid(TStringGrid& Grid);
// The artifacts folder of the export tests.
QString ArtifactsFolder();
