#pragma once

// The administrator's server pages as grids: the main settings rows (captions, editors, the
// values written from the settings record and read back into a copy of it), the monitor values,
// the journal files, the plug-ins, and the three server lists edited in their grids (address
// ranges, data feeds, prototype servers) with the checks of what is typed into them.

#include "model/Structure.h"
#include "model/Unit_QueryTypes_MainSettings.h"

#include <QString>
#include <QStringList>

#include <vector>

class TStringGrid;

namespace ServerGridFill {

using Unit_QueryTypes::TServerMainSettingsInfo;

// --- main settings ---

enum class TSettingKind : quint8 {
    skSection, // a merged caption row
    skText,
    skInteger,
    skDecimal,  // the user's decimal separator
    skBoolText, // True/False in any case, or a number (0 false)
    skExactTrue,
    skList,     // the position in the row's list
    skTime,     // the user's long time
    skButton    // the "Apply" row
};

struct TMainSettingsRow {
    const QString* Caption; // the caption variable: its current text
    bool SuperOnly;
    int Code; // row-kind code of the value cell; 0 none
    TSettingKind Kind;
    // The value's text; false when the value has none (a choice out of its list).
    bool (*Get)(const TServerMainSettingsInfo& Info, QString& Text);
    // Stores the text's value; false when the text does not convert.
    bool (*Set)(TServerMainSettingsInfo& Info, const QString& Text);
    // The drop-down texts in the current language (list rows only).
    QStringList (*List)();
};

// Every row in display order, the super manager's rows included.
const std::vector<TMainSettingsRow>& MainSettingsRows();
// The row of a caption in the current language; none when no row has it.
const TMainSettingsRow* FindMainSettingsRow(const QString& Caption);
// The drop-down texts of a row-kind code (empty for codes without a list).
QStringList MainSettingsList(int Code);

// The rows for the manager: header "Parameter"/"Value", sections merged, codes in the value cells'
// objects, the "Apply" button in the last row. No values.
void BuildMainSettingsHead(TStringGrid* Grid, bool SuperManager);
// The record's values into the rows whose captions match.
void DrawMainSettingsGrid(TStringGrid* Grid, const TServerMainSettingsInfo& Info);
// Reads every value row into Info (a copy the caller sends only when all is well). False at the
// first text that does not convert; BadRow is its row.
bool ReadMainSettingsGrid(const TStringGrid* Grid, TServerMainSettingsInfo& Info, int& BadRow);
// The autoload periods accept one to ten digits.
bool IsQuoteArchiveLoadPeriodText(const QString& Text);

// --- monitor, journals, plug-ins ---

void DrawMonitorGrid(TStringGrid* Grid, const Structure::TServerMonitorInfo& Info);
void DrawJournalsGrid(TStringGrid* Grid, const Structure::TJournalFilesInfo& Files, bool Online);
// One server plug-in as the plug-ins grid lists it.
struct TServerPluginInfo {
    QString Name;
    QString Version;
    QString Copyright;
    QString File;
    bool Enabled = true;
};
// A row per plug-in in list order (at least one empty row): its place in the list from 1, name,
// version, copyright, file and "Enable"/"Disable"; a disabled plug-in greyed. Column 0 carries the
// plug-in's index in the list, which survives the grid's sorting.
void DrawPluginsSettingsGrid(TStringGrid* Grid, const std::vector<TServerPluginInfo>& Plugins);

// --- server lists ---

// The add row's label in column 0.
QString AddRowText();
void DrawIPAccessGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TAllowedIPDiapason>& Ranges);
void DrawDataFeedsGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TDataFeed>& Feeds);
void DrawPrototypeServersGrid(TStringGrid* Grid, const std::vector<Unit_QueryTypes::TPrototypeServer>& Servers);

// Four decimal parts 0-255 and nothing else; Value the address as a number.
bool ParseIPv4(const QString& Text, quint32& Value);
// A range: both addresses valid and the first not above the last; the texts as typed, trimmed.
bool ParseIPRange(const QString& First, const QString& Last, QString& FirstOut, QString& LastOut);
// "a.b.c.d:port": a valid address and a port 1-65535.
bool ParseDataFeedAddress(const QString& Text, QString& Address, int& Port);
// Why a refused entry is refused, for the manager: the column of the cell at fault (1 or 2 for a
// range, 1 for a data feed) and the reason; an empty reason for an entry that is taken.
struct TCellProblem {
    int Column = -1;
    QString Why;
};
TCellProblem IPRangeProblem(const QString& First, const QString& Last);
TCellProblem DataFeedAddressProblem(const QString& Text);
// The first failing check of a prototype server's name and address as the message to show;
// empty when both are good. Others: the other entries, which may share neither.
QString CheckPrototypeServer(const QString& Name, const QString& Address,
                             const std::vector<Unit_QueryTypes::TPrototypeServer>& Others);

} // namespace ServerGridFill
