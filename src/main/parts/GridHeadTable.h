#pragma once

// The head table: the heads of the main window's grids as data.
//
// Per grid its columns in order (column id, alignment, flags), its popup menu with the "Auto
// arrange" item and the "Columns" submenu, and what a column toggle refreshes. Captions come from
// the column catalogue by id, unless a column names its own caption variable; width weights come
// from the catalogue by id and grid type.

#include "ClientLayer/KelmTypes.h"

#include <QString>

#include <vector>

enum TGridHeadFlag : unsigned {
    hfHidden = 1,    // hidden when the head is built (a saved layout or the column menu shows it)
    hfBonuses = 2,   // only while the server uses bonuses
    hfOptions = 4,   // only while the server's option module is in use
    hfCheckBox = 8,  // the header cell holds the select-all check box
    hfNoCaption = 16 // the header cell stays empty (row buttons, check boxes)
};

struct TGridHeadColumn {
    int ID = 0;
    char Align = 'L'; // L left, R right, C centred
    unsigned Flags = 0;
    const QString* Caption = nullptr; // nullptr: the catalogue's caption of ID
};

// What a click in the grid's "Columns" submenu refreshes after the column is shown or hidden.
enum TColumnFollowUp { cfNone, cfQueue, cfMessage, cfHedgeAssets, cfRiskDeskSymbols };

struct TGridHead {
    const char* Grid = nullptr; // object name of the grid
    TGridType GridType = sEmpty;
    const char* Popup = nullptr;        // popup menu
    const char* AutoSizeItem = nullptr; // its "Auto arrange" item
    const char* ColumnsItem = nullptr;  // its "Columns" submenu; nullptr: none
    TColumnFollowUp FollowUp = cfNone;
    int Code = 0;       // cfQueue: the grid type queued; cfMessage: the message code
    bool Queue = false; // queued for a rebuild once its head is built
    bool Fixed = true;  // false: the columns are another routine's (the popup is still ours)
    std::vector<TGridHeadColumn> Columns;
};

// Every grid of the main window that has a head or a column menu, in the order the heads are built.
const std::vector<TGridHead>& GridHeadTable();
const TGridHead* FindGridHead(TGridType GridType);
const TGridHead* FindGridHead(const QString& GridName);

// The header caption a column gets (group report: the two starred captions).
QString GridHeadCaption(const TGridHead& Head, const TGridHeadColumn& Column);
// The columns present under the server's module settings.
std::vector<TGridHeadColumn> PresentColumns(const TGridHead& Head, bool UseBonuses, bool UseOptions);
