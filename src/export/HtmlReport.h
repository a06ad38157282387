#pragma once

// The HTML page of a report: a title block above a table copied from a grid. Every text that
// reaches the page is escaped (grid texts, account comments and the server's name are the
// manager's or the server's, never markup); a highlighted run of a cell keeps its colour.

#include "export/GridExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

QString HtmlEscape(const QString& Text);
// The cell's text, escaped, with its highlighted runs in their colour (bold when they are).
QString HtmlCellText(const TExportCell& Cell);
// "<div class="body"><table>", one "<tr>" per row (odd rows "active", or the row's own class),
// one line per written cell, "</table></div>". Row 0 is a row of th cells.
QStringList HtmlTableLines(const TExportTable& Table);

struct THtmlPage {
    QString Title;   // the title element (empty: none)
    QString Heading; // h2
    QString Account; // after "Account:" in the head's left part
    QString Right;   // the head's right part
    QStringList Table;
};

// The whole document: UTF-8 with a byte-order mark, CR LF line ends.
QByteArray HtmlDocument(const THtmlPage& Page);
// The style block, one line.
QString HtmlStyleLine();
