#pragma once

// The grid's model, header and delegate; private to the grid library.

#include "platform/grid/StringGrid.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

// How a cell is painted: its brush and font after the cell's own style and the drawing hook.
struct TCellLook {
    QFont Font;
    QColor Brush;
};

// Where the parts of a cell go; a null rectangle for a part the cell has not. Text is the room
// left for the text (null when a button takes the whole cell).
struct TCellAreas {
    QRect Button;
    QRect Box;
    QRect Image;
    QRect Text;
};

// A cell's text as it fits its room: whole, or cut with an ellipsis.
struct TShownText {
    QString Text;
    QList<QTextLayout::FormatRange> Formats;
    bool Cut = false;
};

// A text laid out for painting in its room: the fitted text, its one line, and its height.
struct TLaidOutText {
    TLaidOutText(const QString& Text, const QFont& Font, QPaintDevice* Device) : Layout(Text, Font, Device) {}
    QTextLayout Layout;
    qreal LineHeight = 0;
};

// What decides how a cell's text is laid out: the text, its highlights, the font, the room and
// the alignment, and the resolution of the device painted on.
struct TTextLayoutKey {
    QString Text;
    QVector<THighlight> Highlights;
    QFont Font;
    int Width = 0;
    int HAlign = 0;
    int DpiX = 0;
    int DpiY = 0;
};
bool operator==(const TTextLayoutKey& A, const TTextLayoutKey& B);
size_t qHash(const TTextLayoutKey& Key, size_t Seed = 0);

// Texts laid out for painting, by what decides their layout. Most cells paint the same text in the
// same room on every repaint (a quote changes a few prices), so a repaint neither measures nor shapes
// them again. Two generations bound the memory: when the newer fills up, the older is dropped and
// the texts still painted move over as they are used.
class TTextLayoutCache {
public:
    const TLaidOutText& Get(const TGridCell& Cell, const QFont& Font, int Width, Qt::Alignment HAlign,
                            QPaintDevice* Device);
    void Clear();

private:
    static constexpr int cGenerationSize = 1024;
    QHash<TTextLayoutKey, std::shared_ptr<const TLaidOutText>> FNew, FOld;
};

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringGridModel(TStringGrid* Grid) : QAbstractTableModel(Grid), FGrid(Grid) {}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() ? 0 : FRows;
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() ? 0 : FCols;
    }
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // Tells the view about the grid's dimensions, growing or shrinking at the end.
    void Publish(int Rows, int Cols);
    void AllChanged();
    void RowsChanged(int First, int Last);
    void CellChanged(int Row, int Col);

private:
    TStringGrid* FGrid;
    int FRows = 0;
    int FCols = 0;
};

// Draws row 0 of the grid: texts, images, check boxes and the sort indicator.
class TStringGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TStringGridHeader(TStringGrid* Grid);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;

private:
    TStringGrid* FGrid;
    int FPressed = -1;
};

class TStringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TStringGridDelegate(TStringGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const override;

    // Paints one data cell into Rect with its grid lines and the grid's own drawing over it.
    // KeepState: the painter's state is kept; else only a plain cell's pen may be left changed.
    static void PaintDataCell(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol, int ARow,
                              bool Selected, bool KeepState);
    // Paints one cell (also the header's) into Rect; the painter's state is kept.
    static void PaintCell(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol, int ARow,
                          bool Selected, bool Pressed);
    // The same, leaving the painter's state to the caller; with GridLines, the lines at the
    // cell's bottom and right edges too.
    static void PaintCellParts(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol, int ARow,
                               bool Selected, bool Pressed, bool GridLines);
    static TCellLook Look(TStringGrid* Grid, const TGridCell& Cell, int ACol, int ARow, bool Selected);
    static TCellAreas Areas(TStringGrid* Grid, const TGridCell& Cell, const QRect& Rect, int ACol, int ARow);
    static TShownText FitText(const TGridCell& Cell, const QFont& Font, int Width, QPaintDevice* Device);

private:
    TStringGrid* FGrid;
};
