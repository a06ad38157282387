#pragma once

// The main window's grid exports: the "Export to HTML" and "Export to XLSX" items of the grids'
// popups. Each writes the grid as the manager sees it under a title block (the report's name, the
// manager and the server, the period of the data) after the save dialog.

#include "ClientLayer/all_codes_Unit.h"

#include <QByteArray>
#include <QString>

class TMainForm;
class TStringGrid;

// Connects the popup items to their exports; after the grid popups and the pages exist.
void CreateGridExports(TMainForm& MF);

struct TGridExportTitle {
    QString Title;  // the report's name
    QString Period; // the period text
};

// The export of one grid, the way its popup item runs it.
void ExportGridToHTML(TMainForm& MF, TStringGrid* Grid, const TGridExportTitle& Title);
void ReportXLSX(TMainForm& MF, TStringGrid* Grid, const TGridExportTitle& Title);

// The page and the proposed file name (title, the server's date, the period but for "Groups").
QByteArray GridHtmlPage(const TMainForm& MF, const TStringGrid& Grid, const TGridExportTitle& Title);
QString GridExportFileName(const TMainForm& MF, const TGridExportTitle& Title);
