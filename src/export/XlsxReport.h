#pragma once

// The XLSX workbook of a report: one sheet with a title block in rows 1 to 3 and the copied grid
// from row 4 (its header row) down: the cells' texts and looks, column widths, merged cells and an
// autofilter over exactly the copied rows and columns. Texts are written as texts (a text that
// starts with "=" stays a text), plain decimal numbers as numbers and the grids' dates as dates.
// Written by libxlsxwriter.

#include "export/GridExport.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

struct TSheetTitle {
    QString Caption; // row 1, large and centred
    QString User;    // row 2
    QString Date;    // row 3
};

// The sheet rows above the copied grid.
inline constexpr int cXlsxTitleRows = 3;

// Writes the workbook straight to FileName; false with the reason in Error.
bool WriteXlsxWorkbook(const QString& FileName, const QString& SheetName, const TExportTable& Table,
                       const TSheetTitle& Title, QString& Error);
// The same through a temporary file that replaces FileName only when it is complete.
bool SaveXlsxWorkbook(const QString& FileName, const QString& SheetName, const TExportTable& Table,
                      const TSheetTitle& Title, QString& Error);

// A name a spreadsheet accepts for a sheet: at most 31 characters, none of []:*?/\ .
QString XlsxSheetName(const QString& Name);
// A plain decimal number with the locale's decimal separator, as the grids write numbers ("-12.50",
// "-12,50" in a comma locale; not "1e5", "007" or "1 000"): its value and its decimals.
bool IsPlainNumber(const QString& Text, double& Value, int& Decimals, const QLocale& Locale = QLocale());
// A date (and time) as the grids write it: "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yy HH:mm"
// or "dd.MM.yyyy", the time's ":" also the locale's time separator; its value and the sheet's number
// format that shows it the same way.
bool IsGridDate(const QString& Text, QDateTime& Value, QByteArray& NumFormat);
