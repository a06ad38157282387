#pragma once

// The column catalogue: a grid column is known by the id stored as the object of its header cell;
// the id gives the header text and, with the grid type, the column's relative width. The grid
// routines reach it through GridServices (InstallColumnCatalogue); main thread only.

#include "ClientLayer/KelmTypes.h"

#include <QString>

// The current text of the id's caption variable; empty for an id without a caption.
QString ColumnCaptionByID(int ColumnID);
// The relative width of a column in a grid type: the grid type's own weight, else the default one.
// 1 before FillDefaultColumnCoefficients; 1 with a log line for an id without a weight.
double ColumnCoefficientByID(int ColumnID, TGridType GridType);
// Builds the default weights (the user's decimal separator) and the per-grid weights anew; run at
// start and after every language change.
void FillDefaultColumnCoefficients();
void FreeColumnCoefficients();
// The default caption of a child window by its class name; any other class leaves Caption as it was.
void WindowCaptionOfClass(const QString& ClassName, QString& Caption);
