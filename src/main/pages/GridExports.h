#pragma once

// TGridExports: the main window's grid exports, the "Export to HTML" and "Export to XLSX" items of
// the grids' popups. Each writes the grid as the manager sees it under a title block (the report's
// name, the manager and the server, the period of the data) after the save dialog.
//
// It works over the pages' context. What it needs of the pages (the grid, its period, its popup
// items) it asks the window for by grid type, through the one lookup the window fills.

#include "ClientLayer/KelmTypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class TPageContext;
class TStringGrid;
struct TDateFilter;

struct TGridExportTitle {
    QString Title;  // the report's name
    QString Period; // the period text
};

class TGridExports : public QObject {
    Q_OBJECT
public:
    // What the export of one grid takes from its page.
    struct TSource {
        TStringGrid* Grid = nullptr;
        // The period the grid's rows are of, in the page's filter record; none: no period.
        const TDateFilter* Period = nullptr;
        // The grid's popup items that export it.
        QList<QAction*> HtmlItems, XlsxItems;
    };
    struct THooks {
        // The source of the grid of that type; asked when the items are connected and again at
        // each export, so a page's grid and filter record are read as they are then.
        std::function<TSource(TGridType GridType)> Source;
        // The caption of the tab in view: the title of an export whose report has no name of its own.
        std::function<QString()> ActiveTabCaption;
    };
    TGridExports(TPageContext& Context, THooks Hooks, QObject* Parent);

    // Connects the popup items to their exports; after the grid popups and the pages exist.
    void Create();

    // The export of one grid, the way its popup item runs it.
    void ExportGridToHTML(TStringGrid* Grid, const TGridExportTitle& Title);
    void ReportXLSX(TStringGrid* Grid, const TGridExportTitle& Title);

    // The page and the proposed file name (title, the server's date, the period but for "Groups").
    QByteArray GridHtmlPage(const TStringGrid& Grid, const TGridExportTitle& Title) const;
    QString GridExportFileName(const TGridExportTitle& Title) const;

private:
    // "<manager> - <server>. "
    QString AccountLine() const;

    TPageContext& Ctx;
    THooks FHooks;
};
