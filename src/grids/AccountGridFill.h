#pragma once

// The account grids of the main window (registration, online, trade) and the row routines the
// other grid fills share: columns found by caption, search highlights as character ranges, the
// trade-mode image before a group name, and the row colours.
//
// The account grids run in the string grid's row-source mode: a fill hands the grid the account
// IDs in display order, and the row writers format only the rows the grid paints or reads, from
// the model as it stands then. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "grids/GridIndexes.h"
#include "platform/grid/StringGrid.h"

#include <QHash>
#include <QLocale>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Structure {
class TAccountSumsNotes;
class TData;
class TMainFilter;
class TTrader;
} // namespace Structure

// Image indexes of the grids' image list.
inline constexpr int cImageTradingInLots = 148, cImageTradingInMoney = 149;
// Colours (0x00BBGGRR).
inline constexpr quint32 cSearchHighlightColor = 0x0057C91D; // #1DC957
inline constexpr quint32 cCheckedRowColor = 0x00BCEFFE;
inline constexpr quint32 cSelectedCellColor = 0x00A5EAFE;
inline constexpr quint32 cOfflineFontColor = 0x000000E0, cOnlineFontColor = 0x00008000;
inline constexpr quint32 cProfitPositiveColor = 0x00407E12, cProfitNegativeColor = 0x002C23CB;

// --- search highlight ---

// The ranges of CellText to highlight for SearchText: at most one. The search text is matched
// literally (no character of it has a special meaning) and case-insensitively; see the .cpp for
// the three modes.
QVector<THighlight> AddSearchHighlight(const QString& SearchText, const QString& CellText, bool IsExactMatch,
                                       bool AlwaysByWords, bool WholeWord);
// The first case-insensitive occurrence of the whole search text.
QVector<THighlight> AddSubstringHighlight(const QString& SearchText, const QString& CellText);

// The group's trade-mode image before the cell text, only when the server trades in money.
void AddTradeModeImage(TGridCell& Cell, bool ServerTradeInMoney, bool IsTradingInMoney);
void AddTradeModeImage(TStringGrid* Grid, int ACol, int ARow, bool ServerTradeInMoney, bool IsTradingInMoney);

// --- texts ---

// Money with two decimals: fixed point, the locale's decimal separator, no thousands separator;
// exponent notation past ten integer digits.
QString MoneyText(double Value);
// The grids' date-times: GridDateTimeText (ClientLayer/KelmTypes.h).

// --- row writers ---

// What every account row writer reads besides the account.
struct TAccountRowContext {
    const Structure::TData* Data = nullptr;
    QString SearchText;
    TFilterSearchFields SearchFields;
    const QHash<int, bool>* CheckBoxes = nullptr; // account ID -> ticked; absent: unticked
    bool UseOptions = false;
};

// Fill Cells (AllColCount cells, empty beforehand) with one account's row. False, and nothing
// written, when the account or its group is missing. May throw on a broken record.
bool FormatRegistrationRow(const Structure::TTrader* Account, const TRegistrationGridIndexes& Indexes,
                           const TAccountRowContext& Context, QVector<TGridCell>& Cells);
bool FormatOnlineRow(const Structure::TTrader* Account, const TOnlineGridIndexes& Indexes,
                     const TAccountRowContext& Context, QVector<TGridCell>& Cells);
// The texts of the trade rows last formatted (defined with the row writer): with it, a cell whose
// value did not change since its row was last formatted takes its text again.
class TTradeRowTexts;
bool FormatTradeRow(const Structure::TTrader* Account, const TTradeGridIndexes& Indexes,
                    const TAccountRowContext& Context, QVector<TGridCell>& Cells, TTradeRowTexts* Texts = nullptr);

// Stored-cell grids: write the row at Row and move Row on by one. The row is formatted whole
// before it is written, so a record that fails is logged, nothing of it reaches the grid, and the
// next record goes to the same row.
void DrawRegistrationGrid(TStringGrid* Grid, const Structure::TTrader* Account, int& Row,
                          const TRegistrationGridIndexes& Indexes, const TAccountRowContext& Context);
void DrawOnlineGrid(TStringGrid* Grid, const Structure::TTrader* Account, int& Row,
                    const TOnlineGridIndexes& Indexes, const TAccountRowContext& Context);
void DrawTradeGrid(TStringGrid* Grid, const Structure::TTrader* Account, int& Row,
                   const TTradeGridIndexes& Indexes, const TAccountRowContext& Context);

// One account grid in row-source mode.
class TAccountGridFill {
public:
    // GridType: sRegistration, sOnline or sTrade. The grid is switched to row-source mode.
    TAccountGridFill(TStringGrid* Grid, TGridType GridType);
    ~TAccountGridFill();

    TStringGrid* Grid() const { return FGrid; }
    TGridType GridType() const { return FGridType; }
    // Read by every row the grid formats; set it before Fill.
    TAccountRowContext Context;

    // Looks the columns up again and shows the accounts of IDs in that order; IDs without a live
    // account with a group are left out. Returns the number of rows.
    int Fill(const QVector<qint64>& IDs);
    // Formats the rows in view again when an account among them (the rows in view plus 10) holds
    // a position or an option position in one of Symbols; true when it did. Only the cells that
    // now paint differently are repainted.
    bool RefreshOnQuote(const QSet<QString>& Symbols);

private:
    void FormatRow(qint64 Key, int ARow, QVector<TGridCell>& Cells);
    // Whether the accounts of the last IDs may have changed their place in the grid since they
    // were checked: an account freed, added or pointed at another group, or a group freed.
    bool LastCheckStale(const QVector<qint64>& IDs);
    void CheckAccounts(const QVector<qint64>& IDs);

    TStringGrid* FGrid;
    TGridType FGridType;
    TRegistrationGridIndexes FRegistration;
    TOnlineGridIndexes FOnline;
    TTradeGridIndexes FTrade;
    // The last IDs given and the rows they gave: a refresh of the same accounts, unchanged, looks
    // none of them up again.
    const Structure::TMainFilter* FCheckedMain = nullptr;
    QVector<qint64> FCheckedIDs, FCheckedKeys;
    QVector<qint64> FMissingIDs; // given but left out
    std::vector<std::shared_ptr<const bool>> FCheckedGroups;
    std::uint64_t FCheckedFreed = 0;
    std::unique_ptr<Structure::TAccountSumsNotes> FNotes;
    std::vector<int> FNoted;
    std::unique_ptr<TTradeRowTexts> FTradeTexts;
};

// --- row colours and small grid routines ---

void SetRowColors(TStringGrid* Grid, int ARow, const QColor& AColor);
// The same except the "Modify" and "Close" columns.
void PaintRowExceptButtons(TStringGrid* Grid, int ARow, const QColor& AColor);
// The font of a profit: black for 0, else by its sign.
QColor ProfitFontColor(double Value);
// The font of the trade grid's profit cell, whose Text is Value with two decimals (FormatFixed): by
// the sign of the number shown, so a value that shows as zero is black; none (an invalid colour)
// for a text that is no number.
QColor ShownProfitFontColor(double Value, const QString& Text);
void ColorRowByProfit(TStringGrid* Grid, int ARow, const QColor& AColor, bool ColourProfit, bool Force);
// A cell colour decision: the font of the profit column (ProfitCaption, "Profit" when empty) by
// the sign of its number, left as it is for a text that is no number; the brush of a selected cell.
void GetProfitCellColor(TStringGrid* Grid, int ACol, int ARow, bool Selected, QColor& Brush,
                        QColor& FontColor, bool ColourBySign, const QString& ProfitCaption = QString());
// The text of the last data row in the first shown column from the left-most one in view; empty
// when the grid has no data row.
QString LastRowStatusText(TStringGrid* Grid);
// The hint of a cell of the account, report and group grids: the trade mode of a group when the
// mouse (viewport coordinates) is over the trade-mode image, "select all" over the header's check
// box; Hint is left as it is otherwise.
void CommonGridHint(TStringGrid* Grid, int ARow, int ACol, const QPoint& MousePos, QString& Hint);
// Header and one empty data row.
void ClearPaginationGrid(TStringGrid* Grid);
