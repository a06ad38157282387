#pragma once

// What the grid routines need of the layers above them: the column catalogue (captions and width
// weights), the main window's column-menu handlers, grid refresh and a few of its flags. The main
// window and the column catalogue install these at start; tests install their own. Until then the
// catalogue knows no column (empty caption, weight 1) and the handlers do nothing.

#include "ClientLayer/KelmTypes.h"

#include <QString>

#include <functional>

class QAction;

struct TGridServices {
    // Caption of a column id in the current language; empty for an unknown id.
    std::function<QString(int ColumnID)> GetColumnCaption;
    // Width weight of a column id in a grid type (halves occur); 1 when the catalogue has none.
    std::function<double(int ColumnID, TGridType GridType)> GetColumnCoefficient;
    // The main window's column-menu click handler of a grid type (the clicked item is the sender).
    std::function<void(TGridType GridType, QAction* Item)> ColumnClick;
    // Redraws the grid of that type at once when its tab is visible.
    std::function<void(TGridType GridType)> RefreshGrid;
    // The server offers nothing but options.
    bool UseOnlyOptions = false;
    // The server uses bonuses.
    bool UseBonuses = false;
    // The remembered auto-arrange state of grids whose popup has no auto-arrange item.
    bool ColumnMenuAutoArrange = true;
};

TGridServices& GridServices();

QString GetColumnCaption(int ColumnID);
double GetColumnCoefficient(int ColumnID, TGridType GridType);

// Points the column lookups at the program's column catalogue (ClientLayer/ColumnCaptions.h).
void InstallColumnCatalogue();
