#pragma once

// The program's string grid: one widget over a QTableView with its own model and one delegate.
//
// Coordinates are the original's: a cell is (ACol, ARow); row 0 is the header row, drawn by the
// grid's header, rows 1 .. RowCount()-1 are the data rows. Cell routines take the real column index
// (hidden columns counted, 0 .. AllColCount()-1); ColCount() is the number of shown columns and
// ColWidths the widths by display position; RealColIndex / DisplColIndex map between the two.
// Every index is range-checked: a read outside the grid gives the empty cell, a write does nothing.
//
// Two modes. Stored cells (the default) keep every cell. Row-source mode (SetRowSource) keeps one
// key per data row and asks the row formatter for the rows that are painted or read, so a refresh
// of many rows costs a copy of the keys and a quote refresh repaints only the rows in view. The
// header row is stored in both modes.
//
// Cell text is plain text; highlighted parts are character ranges painted by the delegate, never
// markup. Colours are QColor (an invalid colour is "none").

#include "platform/Colors.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class TStringGridModel;
class TStringGridHeader;
class TStringGridDelegate;
class TTextLayoutCache;

// A colour given in the original's 0x00BBGGRR order; clNone (0x1FFFFFFF) gives the invalid colour.
QColor ColorFromTColor(quint32 Value);

enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Where an image stands in its cell.
enum THAlign : quint8 { haLeft, haRight, haCenter, haBeforeText, haAfterText };
enum TVAlign : quint8 { vaTop, vaCenter, vaBottom };
enum TEditorType : quint8 { edNormal, edComboList, edComboEdit };
// How a column sort reads a column's cells: ssAutomatic as numbers where they read as one, else
// as texts; ssAlphabetic as texts; ssNumeric as numbers (0 for none); ssRaw and ssCustom by the
// grid's OnSortKeys.
enum TSortStyle : quint8 { ssAutomatic, ssAlphabetic, ssNumeric, ssRaw, ssCustom };
enum TGridSortDirection : quint8 { sdAscending, sdDescending };
enum TGridOption : quint8 { goEditing = 1, goRowSelect = 2 };

// A highlighted run of characters of a cell's text.
struct THighlight {
    int Start = 0;
    int Length = 0;
    QColor Color;
    bool Bold = true;
};

struct TGridCell {
    QString Text;
    QVariant Object;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QColor Color;     // brush; invalid: the row's band or the grid's colour
    QColor FontColor; // invalid: the grid's font colour
    quint8 FontStyle = 0;
    int ImageIndex = -1;
    THAlign ImageHAlign = haBeforeText;
    TVAlign ImageVAlign = vaCenter;
    quint8 CheckBox = 0; // 0 none, 1 unticked, 2 ticked
    bool HasButton = false;
    QString ButtonCaption;
    int ButtonWidth = 0; // 0: the whole cell
    QVector<THighlight> Highlights;

    bool HasCheckBox() const { return CheckBox != 0; }
};

// Row-source mode: fills the cells of one data row (AllColCount() cells, reset beforehand) for
// its key. Called on the main thread for the rows painted or read.
using TRowFormatter = std::function<void(qint64 Key, int ARow, QVector<TGridCell>& Cells)>;

struct TGridBands {
    bool Active = false;
    QColor PrimaryColor = QColor(0xF2, 0xF6, 0xFB);
    QColor SecondaryColor = QColor(Qt::white);
};

// A row's key in a column sort: a number, or a text where the cell reads as none. Texts come before
// numbers; texts among themselves compare by their UTF-16 code units.
struct TGridSortKey {
    double Number = 0;
    QString Text;
    bool IsText = false;

    static TGridSortKey OfNumber(double Value) { return {Value, QString(), false}; }
    static TGridSortKey OfText(QString Value) { return {0, std::move(Value), true}; }
    friend bool operator<(const TGridSortKey& A, const TGridSortKey& B) {
        if (A.IsText != B.IsText)
            return A.IsText;
        return A.IsText ? A.Text < B.Text : A.Number < B.Number;
    }
};

struct TGridSortSettings {
    bool Show = false; // header clicks sort the grid's own rows
    int Column = -1;   // real column of the indicator, drawn in the head whoever sorts; -1 none
    TGridSortDirection Direction = sdAscending;
    TGridSortDirection InitSortDirection = sdAscending; // a click on a new column starts so
    bool NormalCellsOnly = true;
};

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* Parent = nullptr);
    ~TStringGrid() override;

    // --- size ---
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Count); // at least 1 (the header row)
    int AllColCount() const { return FColCount; }
    int ColCount() const { return FColCount - NumHiddenColumns(); }
    // Sets the number of shown columns: the hidden ones come on top.
    void SetColCount(int Count);
    void SetAllColCount(int Count);

    // --- cells (real column index) ---
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& Text);
    QVariant Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, const QVariant& Object);
    Qt::Alignment Alignments(int ACol, int ARow) const;
    void SetAlignments(int ACol, int ARow, Qt::Alignment Alignment);
    QColor Colors(int ACol, int ARow) const;
    void SetColors(int ACol, int ARow, const QColor& Color);
    QColor FontColors(int ACol, int ARow) const;
    void SetFontColors(int ACol, int ARow, const QColor& Color);
    quint8 FontStyles(int ACol, int ARow) const;
    void SetFontStyles(int ACol, int ARow, quint8 Style);
    // Every cell of the row from column From on.
    void SetRowColor(int ARow, const QColor& Color, int From = 0);
    void SetRowFontColor(int ARow, const QColor& Color, int From = 0);
    // The whole cell (row-source rows are formatted on demand); the empty cell outside the grid.
    TGridCell Cell(int ACol, int ARow) const;
    void SetCell(int ACol, int ARow, const TGridCell& Cell);
    bool IsValidCell(int ACol, int ARow) const;

    // Clears texts, objects, images, check boxes, buttons, colours and highlights.
    void ClearCell(int ACol, int ARow);
    void ClearRow(int ARow);
    void ClearRows(int ARow, int Count);
    void ClearNormalCells(); // every data row
    void Clear();            // every row, the header included; merges split

    // --- rows and columns ---
    void InsertRows(int ARow, int Count);
    void RemoveRows(int ARow, int Count);
    void MoveRow(int FromRow, int ToRow);
    void InsertCols(int ACol, int Count);
    void RemoveCols(int ACol, int Count);
    void MoveColumn(int FromCol, int ToCol);

    // --- hidden columns and rows ---
    void HideColumn(int ACol);
    void UnHideColumn(int ACol);
    void UnHideColumnsAll();
    bool IsHiddenColumn(int ACol) const;
    int NumHiddenColumns() const;
    // Display position of a shown column; for a hidden one the position it would take.
    int DisplColIndex(int ACol) const;
    // Real column of the ADispl-th shown column; ADispl itself when there is none.
    int RealColIndex(int ADispl) const;
    void HideRow(int ARow);
    void UnHideRow(int ARow);
    bool IsHiddenRow(int ARow) const;

    int ColWidths(int ADispl) const;
    void SetColWidths(int ADispl, int Width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int Height);

    // --- merged cells ---
    void MergeCells(int ACol, int ARow, int SpanX, int SpanY);
    void SplitCells(int ACol, int ARow);
    void SplitAllCells();
    bool IsMergedCell(int ACol, int ARow) const;
    bool IsBaseCell(int ACol, int ARow) const; // the top-left cell of a merge, or an unmerged cell
    QPoint BaseCell(int ACol, int ARow) const;
    QRect FullCell(int ACol, int ARow) const; // the merged rectangle (the cell itself when unmerged)
    QSize CellSpan(int ACol, int ARow) const; // (1,1) for an unmerged cell

    // --- check boxes, buttons, images, highlights ---
    void AddCheckBox(int ACol, int ARow, bool State);
    void RemoveCheckBox(int ACol, int ARow);
    bool HasCheckBox(int ACol, int ARow) const;
    bool GetCheckBoxState(int ACol, int ARow) const;
    void SetCheckBoxState(int ACol, int ARow, bool State);
    void AddButton(int ACol, int ARow, const QString& Caption, int Width = 0);
    void RemoveButton(int ACol, int ARow);
    bool HasButton(int ACol, int ARow) const;
    void AddImageIdx(int ACol, int ARow, int Index, THAlign HAlign = haBeforeText, TVAlign VAlign = vaCenter);
    void RemoveImageIdx(int ACol, int ARow);
    bool GetImageIdx(int ACol, int ARow, int& Index) const;
    void SetImages(const QVector<QPixmap>& Images);
    const QVector<QPixmap>& Images() const { return FImages; }
    int ImageListWidth() const;
    void AddHighlight(int ACol, int ARow, const THighlight& Range);
    void ClearHighlights(int ACol, int ARow);

    // --- row-source mode ---
    void SetRowSource(TRowFormatter Formatter);
    bool IsRowSource() const { return bool(FFormatter); }
    // The data rows become one row per key (row = index + 1). The current row follows its key
    // and is scrolled into view when it moved; when its key is gone the first row becomes current.
    // Without a current row, or when its key is gone, changed rows show from the first one.
    // Unchanged keys leave the view as it is.
    void SetRowKeys(QVector<qint64> Keys);
    const QVector<qint64>& RowKeys() const { return FKeys; }
    qint64 RowKey(int ARow) const; // -1 outside the data rows
    // Formats the rows in view again: one change signal for them.
    void RefreshVisibleRows();
    // Formats the rows in view again and repaints only the cells that now paint differently (text,
    // object, colours, style, image, box, button, highlights); a row not formatted since its last
    // repaint is repainted whole. For rows whose hooks read nothing but their cells and the
    // selection: a quote moves a few figures of a row, and the rest is not painted again.
    void RefreshChangedCells();
    void RefreshRow(int ARow);

    // --- updates ---
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // --- selection, scrolling, geometry ---
    int Row() const;
    void SetRow(int ARow);
    // Scrolls the rows (not the columns) so that data row ARow is wholly in view.
    void ShowRow(int ARow);
    // The chosen (current and selected) row into view, or the first row when none is chosen.
    void ShowChosenOrFirstRow();
    int Col() const;
    void SetCol(int ACol);
    int TopRow() const;          // first data row in view
    int VisibleRowCount() const; // data rows that fit in view
    int LeftCol() const;         // display position of the first column in view
    bool MouseToCell(const QPoint& ViewportPos, int& ACol, int& ARow) const;
    QRect CellRect(int ACol, int ARow) const; // viewport coordinates (the header row: header's)

    // --- options, look ---
    quint8 Options() const { return FOptions; }
    void SetOptions(quint8 Options);
    TGridBands& Bands() { return FBands; }
    QColor SelectionColor = ColorFromTColor(0x00A5EAFE);
    QFont FixedFont() const;
    QColor FixedColor = QColor(0xE8, 0xEC, 0xF1);
    QString Hint;
    bool ShowHint = true;
    int Tag = 0;
    QMenu* PopupMenu = nullptr;
    TGridSortSettings SortSettings;

    // --- sorting (stored cells) ---
    // Stable sort of the data rows by SortSettings.Column and Direction: each cell of the column is
    // read once into a key (the style and OnSortKeys decide how), and the rows are ordered by their
    // keys. A last row merged across the grid's last column (a totals line) stays last.
    void QSort();
    void InitSortXRef();
    // The row's index before the sorts since InitSortXRef (the row itself without one).
    int UnSortedRowIndex(int ARow) const;
    void SetSortIndicator(int ACol, TGridSortDirection Direction);
    // Where the head shows the sort arrow of column ACol (header viewport coordinates); empty
    // when that column shows none.
    QRect SortIndicatorRect(int ACol) const;

    // --- texts that do not fit ---
    // The cell's text as painted: the whole text, or its start and "…" when the text is wider
    // than the room its column leaves it. The cell's hint is then the whole text.
    QString ShownText(int ACol, int ARow) const;
    // The column width that shows the cell's whole text with what the cell paints beside it
    // (padding, image, box, button, the head's sort arrow); 0 for an empty or merged cell.
    int TextRoom(int ACol, int ARow) const;
    // The hint at a point of the viewport (row > 0) or of the head (row 0): the grid's Hint, the
    // whole text of a cell shown cut, then what OnGridHint makes of it.
    QString HintAt(int ACol, int ARow) const;

    // Texts are laid out once for painting and kept while their text, font, room and look stay;
    // this drops them all (the grid does so itself when fonts, style or language change, and when
    // it is hidden).
    void ForgetLaidOutTexts();

    // --- in-place editing ---
    void ClearComboString() { FComboList.clear(); }
    void AddComboString(const QString& Text) { FComboList.append(Text); }
    const QStringList& ComboList() const { return FComboList; }
    bool EditorMode() const;
    void ShowInplaceEdit(int ACol, int ARow);
    void HideInplaceEdit();

    // --- events (assign to handle) ---
    std::function<void(int ARow, int ACol)> OnClickCell;
    std::function<void(int ARow, int ACol)> OnDblClickCell;
    std::function<void(int ARow, int ACol)> OnRightClickCell;
    std::function<void(int ACol, int ARow, bool State)> OnCheckBoxClick;
    std::function<void(int ACol, int ARow)> OnButtonClick;
    std::function<void(int ACol, int ARow, bool& CanEdit)> OnCanEditCell;
    std::function<void(int ACol, int ARow, TEditorType& Editor)> OnGetEditorType;
    std::function<void(int ACol, int ARow)> OnGetEditorProp; // fills the combo list
    std::function<void(int ACol, int ARow, QString& Mask)> OnGetEditMask;
    // The text the cell's editor starts from, when it differs from what the cell shows (a value
    // shown in a form its edit mask does not hold).
    std::function<void(int ACol, int ARow, QString& Value)> OnGetEditText;
    std::function<void(int ACol, int ARow)> OnEditCellDone;
    // Drawing hook: may change the brush and the font of a cell before it is painted.
    std::function<void(TStringGrid* Grid, int ACol, int ARow, bool Selected, QColor& Brush, QFont& Font)>
        OnGetCellColor;
    // Drawing hook: paints over a data cell once the grid has painted it.
    std::function<void(QPainter* Painter, int ACol, int ARow, const QRect& Rect, bool Selected)>
        OnCustomCellDraw;
    std::function<void(int ARow, int ACol, QString& Hint)> OnGridHint;
    // A move of the current cell; set Allow false to refuse it.
    std::function<void(int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)> OnCellChanging;
    std::function<void(int OldRow, int NewRow)> OnRowChanging;
    std::function<void(int ACol, int ARow)> OnMouseMoveCell; // (-1, -1) when the mouse leaves
    std::function<void()> OnTopLeftChanged;
    // Sorting hooks: a header click asks OnCanSort, sorts, then tells OnClickSort. OnSortKeys fills Keys[Row] for
    // every data row of the column (Keys holds RowCount keys) of a ssRaw or ssCustom sort; without
    // it a ssRaw sort leaves the rows as they are and a ssCustom one reads texts.
    std::function<void(TStringGrid* Grid, int ACol, bool& DoSort)> OnCanSort;
    std::function<void(TStringGrid* Grid, int ACol, TSortStyle& Style)> OnGetFormat;
    std::function<void(TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys)> OnSortKeys;
    std::function<void(TStringGrid* Grid, int ACol)> OnClickSort;

    // Model row of a data row and back (the header row has none).
    static int ModelRow(int ARow) { return ARow - 1; }

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void scrollContentsBy(int DX, int DY) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TStringGridModel;
    friend class TStringGridHeader;
    friend class TStringGridDelegate;

    const TGridCell* CellPtr(int ACol, int ARow) const;
    TGridCell* MutableCell(int ACol, int ARow);
    void CellChanged(int ACol, int ARow);
    void StructureChanged();
    void ApplySpans();
    void ApplyHiddenColumns();
    void ApplyOptions();
    // Paints the data cells in the dirty region as the table view would, without its per-cell
    // style panel (which every cell paints over) and item option copies. False when the view's
    // own painting is needed: merged data cells, right-to-left, the view's grid lines.
    bool PaintCells(QPaintEvent* Event);
    void ResizeStore();
    void PermuteRows(const std::vector<int>& Order);
    void HeaderClicked(int ACol, const QPoint& Pos);
    bool CanEditCell(int ACol, int ARow) const;
    void ToggleCheckBox(int ACol, int ARow);
    // The keys of column ACol's data rows, read as Style says; false when the rows stay as they are.
    bool SortKeys(int ACol, TSortStyle Style, std::vector<TGridSortKey>& Keys);
    bool ShowsSortArrow(int ACol) const;
    // The painted rectangle of a cell, merges included: the head's viewport coordinates for row
    // 0, the view's for the others.
    QRect PaintRect(int ACol, int ARow) const;
    QRect CheckBoxRect(const QRect& CellRect) const;
    QRect ButtonRect(const TGridCell& Cell, const QRect& CellRect) const;

    TStringGridModel* FModel = nullptr;
    TStringGridHeader* FHeader = nullptr;
    TStringGridDelegate* FDelegate = nullptr;
    std::unique_ptr<TTextLayoutCache> FTextCache;

    int FRowCount = 2;
    int FColCount = 5;
    std::vector<std::vector<TGridCell>> FRows; // stored mode: all rows; row-source mode: row 0 only
    std::vector<bool> FHiddenCols;
    std::vector<bool> FHiddenRows;
    QVector<QRect> FMerges; // x, y: base cell; w, h: span
    QVector<QPixmap> FImages;
    quint8 FOptions = 0;
    TGridBands FBands;
    QStringList FComboList;
    std::vector<int> FSortXRef;

    TRowFormatter FFormatter;
    QVector<qint64> FKeys;
    mutable std::vector<QVector<TGridCell>> FRowCache; // per data row in view: formatted cells
    mutable std::vector<int> FRowCacheRow;             // the data row each cache slot holds, -1 none

    int FUpdateCount = 0;
    bool FStructurePending = false;
    bool FCellsPending = false;
    // Data cells changed during an update, while they are few; FCellsPending once they are not.
    static constexpr int cMaxPendingCells = 256;
    QVector<QPoint> FPendingCells;
    bool FInCurrentChange = false;
    int FMouseCol = -1, FMouseRow = -1;
    int FPressedButtonCol = -1, FPressedButtonRow = -1;
};

// An edit mask of the grid's editors ("!00:00:00;1; ") as a QLineEdit input mask.
QString EditMaskToInputMask(const QString& Mask);

// The type name the window code uses for its grids.
using TAdvStringGrid = TStringGrid;
