#pragma once

// The administrator tab's reference-data grids: account groups, managers, symbol groups, holidays,
// option settings, and the archived accounts that can be restored. Plain writers over the model
// and the lists the main window holds; they keep no state, and find their columns by caption, so a
// column the head lacks is simply not written. Rows whose entry has an ID carry it as the object of
// their column-0 cell. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "platform/grid/StringGrid.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

class THolidaysDictionary;
class TOptionsSettingsList;
class TSymbolGroups;

namespace Structure {
class TBroker;
class TBrokers;
class TFilter;
class TGroup;
class TGroups;
class TTrader;
} // namespace Structure

// Grey font of a disabled option setting and of an entry shown faded (0x00BBGGRR).
inline constexpr quint32 cAdminGreyFontColor = 0x00808080;
inline constexpr quint32 cAdminOnlineFontColor = 0x00008000;

// --- account groups ---

// One group at Row, then Row moves on.
void DrawBrokerAllGroupGrid(TStringGrid* Grid, const Structure::TGroup& Group, int& Row,
                            bool ServerTradeInMoney);
// The whole groups grid: every group in ascending ID order, at least one (empty) data row, then
// sorted by its sort column when it has one.
void FillBrokerAllGroupGrid(TStringGrid* Grid, const Structure::TGroups& Groups, bool ServerTradeInMoney);

// --- managers ---

// One manager at Row, then Row moves on.
void DrawBrokersGrid(TStringGrid* Grid, const Structure::TBroker& Broker, int& Row);
// The whole managers grid in list order; row r shows entry r - 1. No empty row without managers.
void FillBrokersGrid(TStringGrid* Grid, const Structure::TBrokers& Brokers);

// --- symbol groups, holidays, option settings ---

void DrawSymbolGroupsGrid(TStringGrid* Grid, const TSymbolGroups* Groups);
// Holidays by ascending ID; the "Groups" column names every symbol group listing the holiday.
void DrawHolidaysGrid(TStringGrid* Grid, const THolidaysDictionary* Holidays, const TSymbolGroups* Groups);
void DrawOptionsSettingsGrid(TStringGrid* Grid, TOptionsSettingsList* Settings);

// The entry ID a row of those grids carries; -1 for a header, empty or out-of-range row.
qint64 AdminRowID(const TStringGrid* Grid, int Row);

// --- archived accounts ---

struct TRestoreAccountsContext {
    const Structure::TFilter* Traders = nullptr;
    const QHash<int, bool>* CheckBoxes = nullptr; // account ID -> ticked; absent: unticked
    TFilterRestoreAccounts Filter;
    QString SearchText; // the search edit's text (its placeholder matches everything)
    bool ServerTradeInMoney = false;
};

// The search text holds a search: neither empty nor the placeholder.
bool IsRestoreSearchActive(const QString& SearchText);
bool IsArchivedTraderMatch(const Structure::TTrader& Trader, const QString& SearchText,
                           const TFilterRestoreAccounts& Filter);
QVector<const Structure::TTrader*> GetMatchingArchivedTraders(const TRestoreAccountsContext& Context);
void DrawRestoreAccountsGrid(TStringGrid* Grid, const TRestoreAccountsContext& Context);

// The account number of a row of the archived accounts grid (its "Number" column); false when the
// cell does not read as an integer.
bool RestoreRowAccount(TStringGrid* Grid, int Row, int& AccountID);
