#pragma once

// The account report's exports: the HTML page of a tab and its XLSX workbook, each after the save
// dialog, named after the account, the tab, the server's date and the period.

#include <QByteArray>
#include <QString>

class IMainForm;
class TOperationsForm;
class TStringGrid;

// "GO", "TO", "OO", "DO", "EO" for the tabs 0 to 4.
QString AccountReportTabCode(int Tab);
// The report's period as the file name and the workbook's title block give it.
QString AccountReportPeriod(const TOperationsForm& Form, const IMainForm& Main);
// "#" + account + "_" + tab code + " " + the server's date + " " + the period.
QString AccountReportFileName(const TOperationsForm& Form, const IMainForm& Main, int Tab);
// The page of the tab whose grid is Grid.
QByteArray AccountReportHtml(const TOperationsForm& Form, const IMainForm& Main, TStringGrid* Grid);
// Asks for the file and writes the grid's tab as an HTML page (opened in the browser then) or as
// an XLSX workbook. Failures are told by the main window's notice.
void ExportAccountReport(TOperationsForm& Form, IMainForm& Main, TStringGrid* Grid, bool Xlsx);
