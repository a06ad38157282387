#pragma once

// The grids of one account's positions: the current positions grid of the trade tab (open
// positions and pending orders grouped by symbol, then option positions by option setting) and the
// hedge assets grid (the account's coverage positions), the stop-level marking both share with the
// quote refresh, and the images of their cells.
//
// The current positions grid runs in the string grid's row-source mode: a row's key names the kind
// of object and its ID, never the object, so a position or order the server removes while its row
// is in view leaves an empty row until the next fill, never a dangling reference. Only the rows
// painted or read are formatted, from the model as it stands then. Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/KelmFunctions_AdditionalParams.h"
#include "platform/grid/StringGrid.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace Structure {
class TData;
class TSymbol;
class TTrader;
} // namespace Structure

// Colours (0x00BBGGRR): a row within its symbol's stop level, and the price cell that is.
inline constexpr quint32 cStopLevelRowColor = 0x009FEBFD, cStopLevelCellColor = 0x007782FF;
// Images of the type cells (option directions 125..130, order kinds 142..145, sides 146, 147).
inline constexpr int cImageOptionHigh = 125, cImageOptionLow = 126, cImageOptionTop = 127,
                     cImageOptionBottom = 128, cImageOptionOutside = 129, cImageOptionInside = 130;
// Objects of an option row's Close cell: it may be closed; early closing is forbidden before its stop
// time; it is past its stop time.
inline constexpr int cOptionClosable = 3, cOptionCloseForbidden = 10, cOptionCloseAfterStopTime = 36;

// The plain colour of a row far from the stop level: odd rows the hint colour, even rows white.
QColor PositionBandColor(int ARow);
// The image list of the position grids (indexes as the cells use them; the others empty).
QVector<QPixmap> PositionGridImages();
// An option direction's picture in Color, 16 pixels square: 0 up, 1 down, 2 up to a bar, 3 down to
// a bar, 4 apart, 5 together (the grids' images 125..130 in their own colours).
QPixmap OptionDirectionPicture(int Index, const QColor& Color);

// --- row keys ---

enum TPositionRowKind : std::uint8_t { prPosition, prPendingOrder, prOptionPosition };
struct TPositionRow {
    TPositionRowKind Kind = prPosition;
    int ID = 0;
    bool GroupHead = false; // the first row of its symbol or option setting: shows its name
};
qint64 PositionRowKey(TPositionRowKind Kind, int ID, bool GroupHead);
TPositionRow DecodePositionRowKey(qint64 Key);

// The columns of the current positions grid, found by caption; -1 for a column the grid lacks.
struct TCurrentPositionsGridIndexes {
    int Symbol = -1, Number = -1, Type = -1, Volume = -1, Amount = -1, OpenDate = -1, OpenPrice = -1,
        AdditionalParameters = -1, CurrentPrice = -1, Profit = -1, Modify = -1, Close = -1, Account = -1;
    void Init(TStringGrid* Grid);
};

// --- stop-level marking (any position grid) ---

// The eight texts of the limit and stop kinds ("Buy limit" .. "Sell (Stop)").
bool IsPendingOrderTypeText(const QString& Text);
// True when the take profit or stop loss read from the additional-parameters cell lies within Band
// of the current price (inclusive). An unreadable price is logged and gives false.
bool IsNeedToChangeCellColor(const QString& AdditionalParameters, const QString& CurrentPrice, double Band);
// The stop-level mark of one row's cells: a pending order's open price within the band of the
// current price (strictly), or a position's additional parameters by IsNeedToChangeCellColor, gets
// cStopLevelCellColor. IsPendingOrder: the row is a pending order (stop-limit kinds included);
// none: decided by the "Type" text.
void MarkStopLevelCells(QVector<TGridCell>& Cells, const TCurrentPositionsGridIndexes& Indexes,
                        const Structure::TSymbol* Symbol, std::optional<bool> IsPendingOrder = std::nullopt);
// Stored-cell grids: the row coloured except its "Modify" and "Close" columns, then marked, then its
// action images shown enabled. Row -1: nothing.
void PaintOverCells(TStringGrid* Grid, const QColor& Color, int Row, const Structure::TSymbol* Symbol);
// The "Modify" and "Close" cells of row ARow as the grids of positions and orders show them: a live
// one lit while it is HotCell, the cell under the mouse; a dead one greyed. A column of -1 is left.
void PutActionImages(QVector<TGridCell>& Cells, int ARow, QPoint HotCell, int ModifyColumn, bool ModifyLive,
                     int CloseColumn, bool CloseLive);

// --- the current positions grid ---

// What every row of the current positions grid reads besides its order.
struct TPositionRowContext {
    const Structure::TData* Data = nullptr;
    int TraderID = -1;
    bool ProfitInMoney = true;
    bool ProfitInPips = false;
    std::uint16_t AdditionalParams = 989;
    TOptionExpirySwitches Expiry;
    TDateTime ServerTime = 0;
    // Which action cells are live: a dead click never looks live.
    bool CanModify = false;
    bool CanClose = false;
    bool CanCloseOption = false;
    // (column, row) of the action cell under the mouse: its hot image.
    QPoint HotCell{-1, -1};
};

class TPositionsGridFill {
public:
    // The grid is switched to row-source mode and given the images.
    explicit TPositionsGridFill(TStringGrid* Grid);
    // The marks this fill put into the shared list leave it.
    ~TPositionsGridFill();
    TPositionsGridFill(const TPositionsGridFill&) = delete;
    TPositionsGridFill& operator=(const TPositionsGridFill&) = delete;

    TStringGrid* Grid() const { return FGrid; }
    const TCurrentPositionsGridIndexes& Indexes() const { return FIndexes; }
    // Read by every row the grid formats; set it before Fill.
    TPositionRowContext Context;

    // Looks the columns up again and shows the rows of account Context.TraderID: for each model
    // symbol in order its positions, then its pending orders; then the option positions of each
    // option setting in the settings' order. Updates the marks of all its orders. Returns the rows.
    int Fill();
    // The marks of the account's orders on Symbols updated, and the rows in view formatted again,
    // when the account holds an order or option position on one of them; true when it did.
    bool RefreshOnQuote(const QSet<QString>& Symbols);
    // Orders the rows by their texts in column ACol (numbers, their unit aside, as numbers; equal
    // texts keep their order). Sorted rows stand no longer in symbol groups: each names its symbol.
    void SortRows(int ACol, bool Descending);
    // The data row of that object; -1 when the grid shows none.
    int RowOf(TPositionRowKind Kind, int ID) const;
    TPositionRow RowAt(int ARow) const { return DecodePositionRowKey(FGrid->RowKey(ARow)); }
    // The account the rows belong to; none when it is gone.
    Structure::TTrader* Account() const;
    // The keys this fill keeps in the shared list of orders within the stop level.
    QStringList OwnMarks() const { return FMarks.keys(); }

private:
    // The rows of one symbol's pending orders (their IDs in list order) after its positions; the
    // first is the symbol's head row when Head is still set.
    static void DrawPendingOrdersOfSymbol(const QVector<int>& OrderIDs, bool& Head, QVector<qint64>& Keys);
    void FormatRow(qint64 Key, int ARow, QVector<TGridCell>& Cells);
    void FormatPosition(const Structure::TTrader& Account, int ID, bool Head, int ARow,
                        QVector<TGridCell>& Cells);
    void FormatPendingOrder(const Structure::TTrader& Account, int ID, bool Head, int ARow,
                            QVector<TGridCell>& Cells);
    void FormatOptionPosition(const Structure::TTrader& Account, int ID, bool Head, int ARow,
                              QVector<TGridCell>& Cells);
    void PutActionImages(QVector<TGridCell>& Cells, int ARow, bool ModifyLive, bool CloseLive) const;
    // Symbols: the orders on these symbols only; none: every order of the account. True when the
    // account has an order on one of them.
    bool UpdateMarks(const QSet<QString>* Symbols);
    void DropMarks();

    QPointer<TStringGrid> FGrid;
    TCurrentPositionsGridIndexes FIndexes;
    QHash<qint64, int> FRows;       // (kind, ID) -> data row
    QHash<QString, QString> FMarks; // mark key -> its order's symbol
};

// The i-th coverage position of the account in row i + 1 (stored cells; the grid's rows are set
// here). Nothing is written without account and group, or when the group trades in money.
void DrawHedgeAssetsGrid(TStringGrid* Grid, const Structure::TTrader* Account, bool ProfitInMoney,
                         bool ProfitInPips);
// A quote of the symbol: the current price and the profit of the account's coverage positions in it
// whose rows lie in view (or within ten rows below), found by their coverage number. Returns the
// rows rewritten.
int RefreshHedgeAssetsGridOnQuote(TStringGrid* Grid, const Structure::TTrader* Account,
                                  const QString& SymbolName, bool ProfitInMoney, bool ProfitInPips);
