#pragma once

// Grid routines of the windows: columns found by caption, the column menus built from the header
// row or from a column list, hiding and re-adding columns, automatic column widths, and the totals
// rows of the report grids.
//
// A column menu item's caption is a column caption; a ticked item means the column is shown. The
// routines read an item's tick as it stood before the click (the menus tick themselves again when
// they open). A grid's Tag counts its hidden columns.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "platform/grid/StringGrid.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;

// Column id of the check-box column of the account grids.
inline constexpr int cCheckBoxColumnID = 248;
// The check-box columns of the trade, registration and online grids (the header holds the
// select-all box).
inline constexpr int cTradeCheckBoxColumnID = 289, cRegistrationCheckBoxColumnID = 290,
                     cOnlineCheckBoxColumnID = 291;
inline constexpr bool IsCheckBoxColumnID(int ID) {
    return ID == cCheckBoxColumnID || ID == cTradeCheckBoxColumnID || ID == cRegistrationCheckBoxColumnID ||
           ID == cOnlineCheckBoxColumnID;
}
// Width of a check-box column under automatic widths.
inline constexpr int cCheckBoxColumnWidth = 30;
// Brush of a totals-row cell (0x00BBGGRR).
inline constexpr quint32 cTotalsCellColor = 0x009FEBFD;

int GetColumnIndexByCaption(TStringGrid* Grid, const QString& Caption);
// Index of the first column whose header text is exactly Header; -1 when none.
int ColumnByHeader(TStringGrid* Grid, const QString& Header);
void ReplaceGridColumn(TStringGrid* Grid, int ColumnIDA, int ColumnIDB);
void RemoveEmptyColumns(TStringGrid* Grid);
int GetGridCellInt(TStringGrid* Grid, const QString& Caption, int Row);

// Writes the header cell of column Index (after appending a column when Append is set): alignment,
// the catalogue's caption unless NoCaption, and the id as its object; Index then moves on by one.
void AddGridColumn(TStringGrid* Grid, int ColumnID, Qt::Alignment Alignment, bool NoCaption, bool Append,
                   int& Index);

// A menu item's caption as shown (without the mnemonic escapes).
QString MenuItemCaption(const QAction* Item);
QAction* FindMenuItemByCaption(QMenu* Item, const QString& Caption);
void BuildColumnsMenuFromList(const QStringList& ColumnList, QMenu* Item, TGridType GridType);
void BuildColumnsMenu(TStringGrid* Grid, QMenu* Item, TGridType GridType);
void CheckColumnsMenuByList(TStringGrid* Grid, const QStringList& ColumnList, QMenu* Item);
void CheckColumnsMenu(TStringGrid* Grid, QMenu* Item);
void ToggleListedColumn(TStringGrid* Grid, const QStringList& ColumnList, QAction* Item, TGridType GridType);
// The column ids of a column list ("caption=id;alignment" entries), in the list's order.
QList<int> ListedColumnIDs(const QStringList& ColumnList);
// Gives Grid exactly the columns IDs names, in that order: a column it holds moves there, one it
// lacks is made from its ColumnList entry, the others go. An id the list lacks is skipped; none
// left, and the grid stays as it is.
void ArrangeListedColumns(TStringGrid* Grid, const QStringList& ColumnList, const QList<int>& IDs);
void ToggleColumnVisibility(TStringGrid* Grid, QAction* Item, TGridType GridType);
void AutoSizeGridColumns(TStringGrid* Grid, TGridType GridType);
// Keeps the automatic widths of the grid fitting whenever its view changes width (a tab shown, the
// window resized or shown for the first time, a splitter moved); with "Auto arrange" off the
// widths are left alone.
void KeepColumnsArranged(TStringGrid* Grid, TGridType GridType);
// The widths of columns sharing Width by their weights, where each column gets at least its room
// (what shows its texts whole) and the others share what is left; the column Skip gets none.
std::vector<int> ShareColumnWidths(const std::vector<double>& Weights, const std::vector<int>& Rooms, int Width,
                                   int Skip = -1);

// Options-only display: OptionsIndex is OptionsOnlyColumnIndex of the column's caption.
bool IsColumnAllowed(TGridType GridType, int OptionsIndex);
bool WasColumnHidden(TGridType GridType, int OptionsIndex);
void MarkColumnHidden(TGridType GridType, int OptionsIndex);
// Clears the three masks, then marks the hidden, not allowed columns of every grid below MainWindow
// whose name gives a grid type.
void RememberHiddenSymbolColumns(QWidget* MainWindow);

// --- report totals rows ---

// Which sums a report wants.
struct TShowResult {
    bool Balance = false;
    bool Profit = false;
    bool Comission = false;
    bool Svop = false;
    bool Result = false;
};

struct TSettings {
    bool Usefilter = false;
    QString CaptionFilter;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
};

struct TTotalsDeal {
    int TraderID = 0;
    TDateTime CloseDate = 0;
    double Profit = 0, SpendBonus = 0, Swap = 0, Volume = 0, Commission = 0, Pips = 0;
};

struct TTotalsDeposit {
    int TraderID = 0;
    double Equity = 0; // negative for a withdrawal
    int Status = 0;    // 2: bonus
    TDateTime OperationDate = 0;
};

// What the totals rows read of the data model (its closed deals, deposits and account filters).
class TReportTotalsSource {
public:
    virtual ~TReportTotalsSource() = default;
    virtual int DealCount() const = 0;
    virtual TTotalsDeal Deal(int Index) const = 0;
    virtual int DepositCount() const = 0;
    virtual TTotalsDeposit Deposit(int Index) const = 0;
    virtual bool HasFilter(const QString& Caption) const = 0;
    virtual bool FilterHoldsAccount(const QString& Caption, int TraderID) const = 0;
};

// The profit sum is coloured by its sign (a highlight range over the number).
inline constexpr quint32 cProfitUpColor = 0x00407E12, cProfitDownColor = 0x002C23CB, cProfitZeroColor = 0;

void AddReportTotalsRow(const TShowResult& ShowResult, bool ShowProfit, bool ShowPips, TStringGrid* Grid,
                        const TSettings& Settings, int AccountID, int N, const TReportTotalsSource& Source);
void AddDepositTotalsRow(TStringGrid* Grid, int N, int AccountID, TDateTime EndDate, TDateTime StartDate,
                         const TReportTotalsSource& Source);
// Cell-drawing hook of grids with a totals row.
void StyleTotalsRowCell(TStringGrid* Grid, int ACol, int ARow, QFont& Font, QColor& Brush);

struct TFormatSettings {
    QLocale Locale;
    quint8 CurrencyFormat = 0; // 3: amount, space, symbol
    quint8 NegCurrFormat = 0;  // 8: minus, amount, space, symbol
    QString CurrencyString;
};
// Money format of an account: DepositCurrency is its group's deposit currency, empty when there is
// no account or it has no group.
void GetDepositFormatSettings(const QString& DepositCurrency, TFormatSettings& Settings);
