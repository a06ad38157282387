#include "platform/grid/StringGrid.h"
#include "platform/grid/StringGrid_p.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <cmath>
#include <numeric>

namespace {

// Formatted rows kept for painting: a direct-mapped cache, large enough for any screen.
constexpr int cRowCacheSlots = 256;
constexpr int cCheckBoxSize = 13;
constexpr int cCellPadding = 3;
// Room at the right of a head cell that shows the sort arrow.
constexpr int cSortArrowRoom = 16;

const TGridCell& EmptyCell() {
    static const TGridCell Empty;
    return Empty;
}

// The sort arrow of a head cell: a small triangle at its right.
QRect SortArrowRect(const QRect& Area) {
    return QRect(Area.right() - 13, Area.center().y() - 3, 9, 7);
}

int SlotOf(int ARow) {
    return ARow % cRowCacheSlots;
}

} // namespace

QColor ColorFromTColor(quint32 Value) {
    if (Value == clNone)
        return QColor();
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// Model

QVariant TStringGridModel::data(const QModelIndex& Index, int Role) const {
    const TGridCell* Cell = FGrid->CellPtr(Index.column(), Index.row() + 1);
    if (!Cell)
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cell->Text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Cell->Alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool TStringGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (Role != Qt::EditRole || !Index.isValid())
        return false;
    const int ACol = Index.column(), ARow = Index.row() + 1;
    FGrid->SetCells(ACol, ARow, Value.toString());
    if (FGrid->OnEditCellDone)
        FGrid->OnEditCellDone(ACol, ARow);
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if ((FGrid->FOptions & goEditing) && !FGrid->IsRowSource())
        Flags |= Qt::ItemIsEditable;
    return Flags;
}

QVariant TStringGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return FGrid->Cells(Section, 0);
    return QVariant();
}

void TStringGridModel::Publish(int Rows, int Cols) {
    if (Cols > FCols) {
        beginInsertColumns(QModelIndex(), FCols, Cols - 1);
        FCols = Cols;
        endInsertColumns();
    } else if (Cols < FCols) {
        beginRemoveColumns(QModelIndex(), Cols, FCols - 1);
        FCols = Cols;
        endRemoveColumns();
    }
    if (Rows > FRows) {
        beginInsertRows(QModelIndex(), FRows, Rows - 1);
        FRows = Rows;
        endInsertRows();
    } else if (Rows < FRows) {
        beginRemoveRows(QModelIndex(), Rows, FRows - 1);
        FRows = Rows;
        endRemoveRows();
    }
}

void TStringGridModel::AllChanged() {
    if (FRows > 0 && FCols > 0)
        Q_EMIT dataChanged(index(0, 0), index(FRows - 1, FCols - 1));
    if (FCols > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, FCols - 1);
}

void TStringGridModel::CellChanged(int Row, int Col) {
    if (Row >= 0 && Row < FRows && Col >= 0 && Col < FCols)
        Q_EMIT dataChanged(index(Row, Col), index(Row, Col));
}

void TStringGridModel::RowsChanged(int First, int Last) {
    First = std::max(First, 0);
    Last = std::min(Last, FRows - 1);
    if (First <= Last && FCols > 0)
        Q_EMIT dataChanged(index(First, 0), index(Last, FCols - 1));
}

// ---------------------------------------------------------------------------------------------
// Header

TStringGridHeader::TStringGridHeader(TStringGrid* Grid) : QHeaderView(Qt::Horizontal, Grid), FGrid(Grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TStringGridHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const {
    if (!Painter || !FGrid->IsValidCell(LogicalIndex, 0))
        return;
    QRect Area = Rect;
    const QPoint Base = FGrid->BaseCell(LogicalIndex, 0);
    if (Base.x() != LogicalIndex)
        return; // covered by a merged header cell, which paints over it
    const QSize Span = FGrid->CellSpan(LogicalIndex, 0);
    for (int C = LogicalIndex + 1; C < LogicalIndex + Span.width(); ++C)
        if (!isSectionHidden(C))
            Area.setRight(Area.right() + sectionSize(C));
    Painter->save();
    Painter->setClipRect(Area);
    TStringGridDelegate::PaintCell(FGrid, Painter, Area, LogicalIndex, 0, false, FPressed == LogicalIndex);
    if (FGrid->ShowsSortArrow(LogicalIndex)) {
        const QRect Arrow = SortArrowRect(Area);
        // A small triangle at the right: up for ascending, down for descending.
        QPolygon Points;
        if (FGrid->SortSettings.Direction == sdAscending)
            Points << Arrow.bottomLeft() << Arrow.bottomRight() << QPoint(Arrow.center().x(), Arrow.top());
        else
            Points << Arrow.topLeft() << Arrow.topRight() << QPoint(Arrow.center().x(), Arrow.bottom());
        Painter->setRenderHint(QPainter::Antialiasing);
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(QColor(0x50, 0x5A, 0x66));
        Painter->drawPolygon(Points);
    }
    Painter->setPen(QColor(0xC8, 0xCE, 0xD6));
    Painter->drawLine(Area.topRight(), Area.bottomRight());
    Painter->drawLine(Area.bottomLeft(), Area.bottomRight());
    Painter->restore();
}

void TStringGridHeader::mousePressEvent(QMouseEvent* Event) {
    const int Section = logicalIndexAt(Event->position().toPoint());
    // The resize handle between sections keeps the header's own behaviour.
    if (cursor().shape() == Qt::SplitHCursor || Section < 0) {
        QHeaderView::mousePressEvent(Event);
        return;
    }
    const int ACol = FGrid->BaseCell(Section, 0).x();
    if (Event->button() == Qt::LeftButton)
        FPressed = ACol;
    if (Event->button() == Qt::RightButton && FGrid->OnRightClickCell)
        FGrid->OnRightClickCell(0, ACol);
    Event->accept();
}

void TStringGridHeader::mouseReleaseEvent(QMouseEvent* Event) {
    const int Pressed = FPressed;
    FPressed = -1;
    if (Pressed < 0) {
        QHeaderView::mouseReleaseEvent(Event);
        return;
    }
    viewport()->update();
    const QPoint Pos = Event->position().toPoint();
    const int Section = logicalIndexAt(Pos);
    if (Section < 0 || FGrid->BaseCell(Section, 0).x() != Pressed)
        return;
    FGrid->HeaderClicked(Pressed, Pos);
}

void TStringGridHeader::mouseDoubleClickEvent(QMouseEvent* Event) {
    const int Section = logicalIndexAt(Event->position().toPoint());
    if (cursor().shape() == Qt::SplitHCursor || Section < 0) {
        QHeaderView::mouseDoubleClickEvent(Event);
        return;
    }
    if (FGrid->OnDblClickCell)
        FGrid->OnDblClickCell(0, FGrid->BaseCell(Section, 0).x());
}

bool TStringGridHeader::viewportEvent(QEvent* Event) {
    if (Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        const int Section = logicalIndexAt(Help->pos());
        const QString Hint = Section >= 0 ? FGrid->HintAt(Section, 0) : FGrid->Hint;
        if (FGrid->ShowHint && !Hint.isEmpty())
            QToolTip::showText(Help->globalPos(), Hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QHeaderView::viewportEvent(Event);
}

// ---------------------------------------------------------------------------------------------
// Delegate

namespace {

QList<QTextLayout::FormatRange> HighlightFormats(const QVector<THighlight>& Highlights, int TextLength) {
    QList<QTextLayout::FormatRange> Formats;
    for (const THighlight& H : Highlights) {
        const int Start = std::clamp(H.Start, 0, TextLength);
        const int Length = std::clamp(H.Length, 0, TextLength - Start);
        if (Length == 0)
            continue;
        QTextLayout::FormatRange Range;
        Range.start = Start;
        Range.length = Length;
        if (H.Color.isValid())
            Range.format.setForeground(H.Color);
        if (H.Bold)
            Range.format.setFontWeight(QFont::Bold);
        Formats.append(Range);
    }
    return Formats;
}

// The ranges that fall in the first Length characters.
QList<QTextLayout::FormatRange> FormatsWithin(const QList<QTextLayout::FormatRange>& Formats, int Length) {
    QList<QTextLayout::FormatRange> Kept;
    for (QTextLayout::FormatRange Range : Formats) {
        if (Range.start >= Length)
            continue;
        Range.length = std::min(Range.length, Length - Range.start);
        Kept.append(Range);
    }
    return Kept;
}

qreal TextWidth(const QString& Text, const QFont& Font, const QList<QTextLayout::FormatRange>& Formats,
                QPaintDevice* Device) {
    // Plain text (most cells) is measured from the font's cached metrics.
    if (Formats.isEmpty())
        return QFontMetricsF(Font, Device).horizontalAdvance(Text);
    QTextLayout Layout(Text, Font, Device);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Layout.setTextOption(Option);
    Layout.setFormats(Formats);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    qreal Width = 0;
    if (Line.isValid()) {
        Line.setLineWidth(1e6);
        Width = Line.naturalTextWidth();
    }
    Layout.endLayout();
    return Width;
}

bool SameHighlights(const QVector<THighlight>& A, const QVector<THighlight>& B) {
    return std::equal(A.cbegin(), A.cend(), B.cbegin(), B.cend(), [](const THighlight& X, const THighlight& Y) {
        return X.Start == Y.Start && X.Length == Y.Length && X.Color == Y.Color && X.Bold == Y.Bold;
    });
}

// The lines at a cell's bottom and right edges. Where a device pixel is a pixel of the cell, one
// pixel wide rectangles fill the very pixels the lines would, at a fraction of the cost.
void PaintGridLines(QPainter* Painter, const QRect& Rect) {
    const QColor Color(0xE1, 0xE5, 0xEA);
    const QTransform Transform = Painter->deviceTransform();
    const bool Plain = Transform.type() <= QTransform::TxTranslate && Transform.dx() == std::trunc(Transform.dx()) &&
                       Transform.dy() == std::trunc(Transform.dy()) &&
                       !Painter->testRenderHint(QPainter::Antialiasing);
    if (Plain) {
        Painter->fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), Color);
        Painter->fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), Color);
    } else {
        Painter->setPen(Color);
        Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
        Painter->drawLine(Rect.topRight(), Rect.bottomRight());
    }
}

} // namespace

bool operator==(const TTextLayoutKey& A, const TTextLayoutKey& B) {
    return A.Width == B.Width && A.HAlign == B.HAlign && A.DpiX == B.DpiX && A.DpiY == B.DpiY && A.Text == B.Text &&
           A.Font == B.Font && SameHighlights(A.Highlights, B.Highlights);
}

size_t qHash(const TTextLayoutKey& Key, size_t Seed) {
    // The highlights only by their number: they are rare, and equality sorts them out.
    return qHashMulti(Seed, Key.Text, Key.Font, Key.Width, Key.HAlign, Key.DpiX, Key.DpiY, Key.Highlights.size());
}

const TLaidOutText& TTextLayoutCache::Get(const TGridCell& Cell, const QFont& Font, int Width,
                                          Qt::Alignment HAlign, QPaintDevice* Device) {
    TTextLayoutKey Key{Cell.Text,
                       Cell.Highlights,
                       Font,
                       Width,
                       int(HAlign),
                       Device ? Device->logicalDpiX() : 0,
                       Device ? Device->logicalDpiY() : 0};
    if (const auto Found = FNew.constFind(Key); Found != FNew.cend())
        return **Found;
    std::shared_ptr<const TLaidOutText> Text;
    if (const auto Found = FOld.constFind(Key); Found != FOld.cend()) {
        Text = *Found;
    } else {
        // Measured and laid out exactly as a text painted once: the cache must not move a pixel.
        const TShownText Shown = TStringGridDelegate::FitText(Cell, Font, Width, Device);
        auto Made = std::make_shared<TLaidOutText>(Shown.Text, Font, Device);
        QTextOption TextOption(HAlign ? HAlign : Qt::AlignLeft);
        TextOption.setWrapMode(QTextOption::NoWrap);
        Made->Layout.setTextOption(TextOption);
        Made->Layout.setFormats(Shown.Formats);
        Made->Layout.setCacheEnabled(true); // kept shaped for the repaints to come
        Made->Layout.beginLayout();
        QTextLine Line = Made->Layout.createLine();
        Line.setLineWidth(Width);
        Made->Layout.endLayout();
        Made->LineHeight = Line.height();
        Text = std::move(Made);
    }
    if (FNew.size() >= cGenerationSize) {
        FOld = std::move(FNew);
        FNew = {};
    }
    return **FNew.insert(std::move(Key), std::move(Text));
}

void TTextLayoutCache::Clear() {
    FNew.clear();
    FOld.clear();
}

TCellLook TStringGridDelegate::Look(TStringGrid* Grid, const TGridCell& Cell, int ACol, int ARow, bool Selected) {
    TCellLook Result;
    Result.Font = ARow == 0 ? Grid->FixedFont() : Grid->font();
    if (ARow == 0)
        Result.Brush = Cell.Color.isValid() ? Cell.Color : Grid->FixedColor;
    else if (Cell.Color.isValid())
        Result.Brush = Cell.Color;
    else if (Grid->FBands.Active)
        Result.Brush = (ARow % 2) ? Grid->FBands.PrimaryColor : Grid->FBands.SecondaryColor;
    else
        Result.Brush = Grid->palette().color(QPalette::Base);
    if (Selected)
        Result.Brush = Grid->SelectionColor;
    // Each setter copies the font: only what differs is set, so most cells share the grid's font.
    QFont& Font = Result.Font;
    const bool Bold = Font.bold() || (Cell.FontStyle & fsBold);
    if (Font.weight() != (Bold ? QFont::Bold : QFont::Normal))
        Font.setBold(Bold);
    const bool Italic = Cell.FontStyle & fsItalic;
    if (Font.style() != (Italic ? QFont::StyleItalic : QFont::StyleNormal))
        Font.setItalic(Italic);
    if (Font.underline() != bool(Cell.FontStyle & fsUnderline))
        Font.setUnderline(Cell.FontStyle & fsUnderline);
    if (Font.strikeOut() != bool(Cell.FontStyle & fsStrikeOut))
        Font.setStrikeOut(Cell.FontStyle & fsStrikeOut);
    if (Grid->OnGetCellColor)
        Grid->OnGetCellColor(Grid, ACol, ARow, Selected, Result.Brush, Result.Font);
    return Result;
}

TCellAreas TStringGridDelegate::Areas(TStringGrid* Grid, const TGridCell& Cell, const QRect& Rect, int ACol,
                                      int ARow) {
    TCellAreas A;
    QRect& Content = A.Text;
    Content = Rect.adjusted(cCellPadding, 1, -cCellPadding, -1);
    // The head's sort arrow keeps its own room at the right.
    if (ARow == 0 && Grid->ShowsSortArrow(ACol))
        Content.setRight(std::min(Content.right(), Rect.right() - cSortArrowRoom));
    const Qt::Alignment HAlign = Cell.Alignment & Qt::AlignHorizontal_Mask;
    if (Cell.HasButton) {
        A.Button = Grid->ButtonRect(Cell, Rect);
        if (A.Button.right() >= Content.right()) {
            A.Text = QRect();
            return A;
        }
        Content.setLeft(A.Button.right() + cCellPadding);
    }
    if (Cell.HasCheckBox()) {
        A.Box = Grid->CheckBoxRect(Rect);
        if (!Cell.Text.isEmpty() || !(HAlign & (Qt::AlignHCenter | Qt::AlignRight)))
            A.Box.moveLeft(Content.left());
        else if (HAlign & Qt::AlignRight)
            A.Box.moveRight(Content.right());
        Content.setLeft(A.Box.right() + cCellPadding + 1);
    }
    if (Cell.ImageIndex >= 0 && Cell.ImageIndex < Grid->FImages.size() &&
        !Grid->FImages[Cell.ImageIndex].isNull()) {
        const QSize Size = Grid->FImages[Cell.ImageIndex].deviceIndependentSize().toSize();
        int X = Content.left();
        if (Cell.ImageHAlign == haRight || Cell.ImageHAlign == haAfterText)
            X = Content.right() - Size.width() + 1;
        else if (Cell.ImageHAlign == haCenter)
            X = Content.left() + (Content.width() - Size.width()) / 2;
        int Y = Content.top() + (Content.height() - Size.height()) / 2;
        if (Cell.ImageVAlign == vaTop)
            Y = Content.top() + 1;
        else if (Cell.ImageVAlign == vaBottom)
            Y = Content.bottom() - Size.height();
        A.Image = QRect(QPoint(X, Y), Size);
        if (Cell.ImageHAlign == haBeforeText || Cell.ImageHAlign == haLeft)
            Content.setLeft(X + Size.width() + cCellPadding);
        else if (Cell.ImageHAlign == haAfterText || Cell.ImageHAlign == haRight)
            Content.setRight(X - cCellPadding);
    }
    return A;
}

TShownText TStringGridDelegate::FitText(const TGridCell& Cell, const QFont& Font, int Width,
                                        QPaintDevice* Device) {
    TShownText Shown;
    Shown.Text = Cell.Text;
    Shown.Formats = HighlightFormats(Cell.Highlights, int(Cell.Text.size()));
    if (Cell.Text.isEmpty() || std::ceil(TextWidth(Cell.Text, Font, Shown.Formats, Device)) <= Width)
        return Shown;
    // The longest start of the text that fits with the ellipsis after it.
    static const QString Ellipsis(QChar(0x2026));
    auto Fits = [&](int Length) {
        const QString Text = Cell.Text.left(Length) + Ellipsis;
        return std::ceil(TextWidth(Text, Font, FormatsWithin(Shown.Formats, Length), Device)) <= Width;
    };
    int Low = 0, High = int(Cell.Text.size()) - 1;
    while (Low < High) {
        const int Mid = (Low + High + 1) / 2;
        if (Fits(Mid))
            Low = Mid;
        else
            High = Mid - 1;
    }
    if (Low > 0 && Cell.Text[Low - 1].isHighSurrogate())
        --Low;
    Shown.Text = Cell.Text.left(Low) + Ellipsis;
    Shown.Formats = FormatsWithin(Shown.Formats, Low);
    Shown.Cut = true;
    return Shown;
}

void TStringGridDelegate::PaintCell(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol,
                                    int ARow, bool Selected, bool Pressed) {
    Painter->save();
    PaintCellParts(Grid, Painter, Rect, ACol, ARow, Selected, Pressed, false);
    Painter->restore();
}

void TStringGridDelegate::PaintCellParts(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol,
                                         int ARow, bool Selected, bool Pressed, bool GridLines) {
    const TGridCell Cell = Grid->Cell(ACol, ARow); // a copy: hooks may format other rows
    const TCellLook Look = TStringGridDelegate::Look(Grid, Cell, ACol, ARow, Selected);
    const TCellAreas Areas = TStringGridDelegate::Areas(Grid, Cell, Rect, ACol, ARow);

    Painter->fillRect(Rect, Look.Brush);
    QStyle* Style = Grid->style();
    if (Cell.HasButton) {
        Painter->setFont(Look.Font);
        QStyleOptionButton Button;
        Button.rect = Areas.Button;
        Button.text = Cell.ButtonCaption;
        Button.state = QStyle::State_Enabled | (Pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        Button.palette = Grid->palette();
        Button.fontMetrics = QFontMetrics(Look.Font);
        Style->drawControl(QStyle::CE_PushButton, &Button, Painter, Grid);
    }
    if (!Areas.Box.isNull()) {
        QStyleOptionButton Box;
        Box.rect = Areas.Box;
        Box.state = QStyle::State_Enabled | (Cell.CheckBox == 2 ? QStyle::State_On : QStyle::State_Off);
        Box.palette = Grid->palette();
        Style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Box, Painter, Grid);
    }
    if (!Areas.Image.isNull())
        Painter->drawPixmap(Areas.Image.topLeft(), Grid->FImages[Cell.ImageIndex]);
    // The lines lie outside the text's room, so they go before the text's clip.
    if (GridLines)
        PaintGridLines(Painter, Rect);
    const QRect& Content = Areas.Text;
    if (!Cell.Text.isEmpty() && Content.width() > 0) {
        const QColor Pen = Cell.FontColor.isValid() ? Cell.FontColor : Grid->palette().color(QPalette::Text);
        // Plain text laid out once; highlighted ranges are formats over it, never markup. A text
        // wider than its room ends in an ellipsis.
        const TLaidOutText& Text = Grid->FTextCache->Get(Cell, Look.Font, Content.width(),
                                                         Cell.Alignment & Qt::AlignHorizontal_Mask, Painter->device());
        const qreal Y = Content.top() + (Content.height() - Text.LineHeight) / 2.0;
        Painter->setPen(Pen);
        Painter->setClipRect(Content, Qt::IntersectClip);
        Text.Layout.draw(Painter, QPointF(Content.left(), Y));
    }
}

void TStringGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                const QModelIndex& Index) const {
    PaintDataCell(FGrid, Painter, Option.rect, Index.column(), Index.row() + 1,
                  Option.state & QStyle::State_Selected, true);
}

void TStringGridDelegate::PaintDataCell(TStringGrid* Grid, QPainter* Painter, const QRect& Rect, int ACol,
                                        int ARow, bool Selected, bool KeepState) {
    const bool Pressed = Grid->FPressedButtonCol == ACol && Grid->FPressedButtonRow == ARow;
    // A plain cell sets only its pen and its text's clip, which the next cell sets again; a box or
    // a button is drawn by the style, whose state is kept from the next cell.
    const TGridCell* Cell = KeepState ? nullptr : Grid->CellPtr(ACol, ARow);
    const bool Save = KeepState || !Cell || Cell->HasButton || Cell->HasCheckBox();
    if (Save)
        Painter->save();
    PaintCellParts(Grid, Painter, Rect, ACol, ARow, Selected, Pressed, true);
    if (Save)
        Painter->restore();
    else
        Painter->setClipping(false);
    if (Grid->OnCustomCellDraw) {
        Painter->save();
        Grid->OnCustomCellDraw(Painter, ACol, ARow, Rect, Selected);
        Painter->restore();
    }
}

QWidget* TStringGridDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                                           const QModelIndex& Index) const {
    const int ACol = Index.column(), ARow = Index.row() + 1;
    TEditorType Type = edNormal;
    if (FGrid->OnGetEditorType)
        FGrid->OnGetEditorType(ACol, ARow, Type);
    if (Type == edComboList || Type == edComboEdit) {
        FGrid->ClearComboString();
        if (FGrid->OnGetEditorProp)
            FGrid->OnGetEditorProp(ACol, ARow);
        auto* Combo = new QComboBox(Parent);
        Combo->setEditable(Type == edComboEdit);
        Combo->addItems(FGrid->ComboList());
        Combo->setFrame(false);
        auto* Self = const_cast<TStringGridDelegate*>(this);
        connect(Combo, &QComboBox::activated, Self, [Self, Combo] {
            Q_EMIT Self->commitData(Combo);
            Q_EMIT Self->closeEditor(Combo);
        });
        if (Type == edComboList)
            QTimer::singleShot(0, Combo, [Combo] { Combo->showPopup(); });
        return Combo;
    }
    auto* Edit = new QLineEdit(Parent);
    Edit->setFrame(false);
    QString Mask;
    if (FGrid->OnGetEditMask)
        FGrid->OnGetEditMask(ACol, ARow, Mask);
    if (!Mask.isEmpty())
        Edit->setInputMask(EditMaskToInputMask(Mask));
    return Edit;
}

void TStringGridDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
    QString Text = FGrid->Cells(Index.column(), Index.row() + 1);
    if (FGrid->OnGetEditText)
        FGrid->OnGetEditText(Index.column(), Index.row() + 1, Text);
    if (auto* Combo = qobject_cast<QComboBox*>(Editor)) {
        const int Found = Combo->findText(Text);
        if (Combo->isEditable())
            Combo->setEditText(Text);
        else if (Found >= 0)
            Combo->setCurrentIndex(Found);
    } else if (auto* Edit = qobject_cast<QLineEdit*>(Editor)) {
        Edit->setText(Text);
        Edit->selectAll();
    }
}

void TStringGridDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model,
                                       const QModelIndex& Index) const {
    if (auto* Combo = qobject_cast<QComboBox*>(Editor))
        Model->setData(Index, Combo->currentText(), Qt::EditRole);
    else if (auto* Edit = qobject_cast<QLineEdit*>(Editor))
        Model->setData(Index, Edit->text(), Qt::EditRole);
}

void TStringGridDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                               const QModelIndex&) const {
    Editor->setGeometry(Option.rect);
}

QString EditMaskToInputMask(const QString& Mask) {
    const QStringList Parts = Mask.split(QLatin1Char(';'));
    const QString Body = Parts.value(0);
    QString Blank = Parts.size() > 2 && !Parts[2].isEmpty() ? Parts[2].left(1) : QStringLiteral("_");
    QString Result;
    for (int I = 0; I < Body.size(); ++I) {
        const QChar C = Body[I];
        switch (C.unicode()) {
        case '!':
            break; // blanks trimming has no input-mask counterpart
        case '0':
            Result += QLatin1Char('9');
            break; // required digit
        case '9':
            Result += QLatin1Char('0');
            break; // optional digit
        case '#':
            Result += QLatin1Char('#');
            break;
        case 'L':
            Result += QLatin1Char('A');
            break;
        case 'l':
            Result += QLatin1Char('a');
            break;
        case 'A':
            Result += QLatin1Char('N');
            break;
        case 'a':
            Result += QLatin1Char('n');
            break;
        case 'C':
            Result += QLatin1Char('X');
            break;
        case 'c':
            Result += QLatin1Char('x');
            break;
        case '>':
        case '<':
            Result += C;
            break;
        case '\\':
            if (I + 1 < Body.size())
                Result += QLatin1Char('\\') + Body[++I];
            break;
        default:
            // Anything else is a literal; escape what the input mask would read as a mask character.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\").contains(C))
                Result += QLatin1Char('\\');
            Result += C;
        }
    }
    return Result + QLatin1Char(';') + Blank;
}

// ---------------------------------------------------------------------------------------------
// Grid

TStringGrid::TStringGrid(QWidget* Parent) : QTableView(Parent), FTextCache(std::make_unique<TTextLayoutCache>()) {
    FModel = new TStringGridModel(this);
    FHeader = new TStringGridHeader(this);
    FDelegate = new TStringGridDelegate(this);
    setHorizontalHeader(FHeader);
    setModel(FModel);
    setItemDelegate(FDelegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    FHeader->setFixedHeight(24);
    FHeader->setDefaultSectionSize(80);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setMouseTracking(true);
    FRowCache.resize(cRowCacheSlots);
    FRowCacheRow.assign(cRowCacheSlots, -1);
    ResizeStore();
    ApplyOptions();
    StructureChanged();
    // Fonts added or removed shape the same texts differently.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TStringGrid::ForgetLaidOutTexts);
}

void TStringGrid::ForgetLaidOutTexts() {
    FTextCache->Clear();
}

void TStringGrid::changeEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
        ForgetLaidOutTexts();
        break;
    default:
        break;
    }
    QTableView::changeEvent(Event);
}

void TStringGrid::paintEvent(QPaintEvent* Event) {
    if (!PaintCells(Event))
        QTableView::paintEvent(Event);
}

// The table view's cell walk, for a grid without merged data cells: the same cells in the same
// rectangles, each painted once, in the same order.
bool TStringGrid::PaintCells(QPaintEvent* Event) {
    if (showGrid() || isRightToLeft() || itemDelegate() != FDelegate ||
        std::any_of(FMerges.cbegin(), FMerges.cend(), [](const QRect& M) { return M.y() >= 1; }))
        return false;
    const QHeaderView* H = horizontalHeader();
    const QHeaderView* V = verticalHeader();
    QPainter Painter(viewport());
    if (H->count() == 0 || V->count() == 0)
        return true;
    const int X = H->length() - H->offset() - 1;
    const int Y = V->length() - V->offset() - 1;
    const int FirstRow = std::max(V->visualIndexAt(0), 0);
    int LastRow = V->visualIndexAt(V->height());
    if (LastRow == -1)
        LastRow = FModel->rowCount() - 1;
    int FirstCol = H->visualIndexAt(0);
    int LastCol = H->visualIndexAt(H->width());
    if (FirstCol == -1)
        FirstCol = 0;
    if (LastCol == -1)
        LastCol = H->count() - 1;
    const int Cols = LastCol - FirstCol + 1;
    std::vector<bool> Drawn(size_t(std::max(0, (LastRow - FirstRow + 1) * Cols)), false);
    const QItemSelectionModel* Selection = selectionModel();
    const bool AnySelected = Selection && Selection->hasSelection();
    for (QRect Dirty : Event->region()) {
        Dirty.setBottom(std::min(Dirty.bottom(), Y));
        Dirty.setRight(std::min(Dirty.right(), X));
        if (!Dirty.isValid())
            continue;
        int Left = H->visualIndexAt(Dirty.left());
        int Right = H->visualIndexAt(Dirty.right());
        if (Left == -1)
            Left = 0;
        if (Right == -1)
            Right = H->count() - 1;
        int Bottom = V->visualIndexAt(Dirty.bottom());
        if (Bottom == -1)
            Bottom = V->count() - 1;
        const int Top = V->visualIndexAt(Dirty.top());
        if (Top == -1 || Top > Bottom)
            continue;
        for (int VisualRow = Top; VisualRow <= Bottom; ++VisualRow) {
            const int ModelRowIndex = V->logicalIndex(VisualRow);
            if (V->isSectionHidden(ModelRowIndex))
                continue;
            const int RowY = rowViewportPosition(ModelRowIndex);
            const int RowH = rowHeight(ModelRowIndex);
            for (int VisualCol = Left; VisualCol <= Right; ++VisualCol) {
                const long Bit = long(VisualRow - FirstRow) * Cols + VisualCol - FirstCol;
                if (Bit < 0 || size_t(Bit) >= Drawn.size() || Drawn[size_t(Bit)])
                    continue;
                Drawn[size_t(Bit)] = true;
                const int ACol = H->logicalIndex(VisualCol);
                if (H->isSectionHidden(ACol))
                    continue;
                const QRect Rect(columnViewportPosition(ACol), RowY, columnWidth(ACol), RowH);
                const bool Selected =
                    AnySelected && Selection->isSelected(FModel->index(ModelRowIndex, ACol));
                TStringGridDelegate::PaintDataCell(this, &Painter, Rect, ACol, ModelRowIndex + 1, Selected,
                                                   false);
            }
        }
    }
    return true;
}

void TStringGrid::hideEvent(QHideEvent* Event) {
    // Only grids in view keep their texts: a page switched away frees them.
    ForgetLaidOutTexts();
    QTableView::hideEvent(Event);
}

TStringGrid::~TStringGrid() = default;

QFont TStringGrid::FixedFont() const {
    QFont Font = font();
    Font.setBold(true);
    return Font;
}

void TStringGrid::ResizeStore() {
    const size_t Rows = IsRowSource() ? 1 : size_t(FRowCount);
    FRows.resize(Rows);
    for (auto& R : FRows)
        R.resize(size_t(FColCount));
    FHiddenCols.resize(size_t(FColCount), false);
    if (FHiddenRows.size() > size_t(FRowCount))
        FHiddenRows.resize(size_t(FRowCount));
    // Merges that no longer fit are dropped.
    FMerges.erase(std::remove_if(FMerges.begin(), FMerges.end(),
                                 [this](const QRect& M) {
                                     return M.x() + M.width() > FColCount || M.y() + M.height() > FRowCount;
                                 }),
                  FMerges.end());
    for (auto& Cells : FRowCache)
        Cells.clear();
    FRowCacheRow.assign(cRowCacheSlots, -1);
}

bool TStringGrid::IsValidCell(int ACol, int ARow) const {
    return ACol >= 0 && ACol < FColCount && ARow >= 0 && ARow < FRowCount;
}

const TGridCell* TStringGrid::CellPtr(int ACol, int ARow) const {
    if (!IsValidCell(ACol, ARow))
        return nullptr;
    if (ARow == 0 || !IsRowSource())
        return size_t(ARow) < FRows.size() ? &FRows[size_t(ARow)][size_t(ACol)] : nullptr;
    const int Slot = SlotOf(ARow);
    QVector<TGridCell>& Cells = FRowCache[size_t(Slot)];
    if (FRowCacheRow[size_t(Slot)] != ARow) {
        Cells.fill(TGridCell(), FColCount);
        FFormatter(FKeys[ARow - 1], ARow, Cells);
        if (Cells.size() != FColCount)
            Cells.resize(FColCount);
        FRowCacheRow[size_t(Slot)] = ARow;
    }
    return &Cells[ACol];
}

TGridCell* TStringGrid::MutableCell(int ACol, int ARow) {
    if (!IsValidCell(ACol, ARow) || (ARow > 0 && IsRowSource()))
        return nullptr;
    return &FRows[size_t(ARow)][size_t(ACol)];
}

void TStringGrid::CellChanged(int ACol, int ARow) {
    if (FUpdateCount > 0) {
        // A few data cells changed in an update repaint alone (a quote's prices); more, or the
        // header, repaint the grid.
        if (!FCellsPending && !IsRowSource() && ARow >= 1 && FPendingCells.size() < cMaxPendingCells) {
            FPendingCells.append(QPoint(ACol, ARow));
        } else {
            FCellsPending = true;
            FPendingCells.clear();
        }
        return;
    }
    if (ARow == 0)
        FHeader->viewport()->update();
    else
        FModel->RowsChanged(ARow - 1, ARow - 1);
    (void)ACol;
}

#define KELM_CELL_SETTER(Field, Value)                                                                       \
    if (TGridCell* C = MutableCell(ACol, ARow)) {                                                            \
        C->Field = Value;                                                                                    \
        CellChanged(ACol, ARow);                                                                             \
    }

QString TStringGrid::Cells(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->Text : QString();
}
void TStringGrid::SetCells(int ACol, int ARow, const QString& Text){
    KELM_CELL_SETTER(Text, Text)} QVariant TStringGrid::Objects(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->Object : QVariant();
}
void TStringGrid::SetObjects(int ACol, int ARow, const QVariant& Object) {
    if (TGridCell* C = MutableCell(ACol, ARow))
        C->Object = Object;
}
Qt::Alignment TStringGrid::Alignments(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->Alignment : Qt::AlignLeft;
}
void TStringGrid::SetAlignments(int ACol, int ARow, Qt::Alignment Alignment){KELM_CELL_SETTER(
    Alignment, Alignment& Qt::AlignHorizontal_Mask)} QColor TStringGrid::Colors(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->Color : QColor();
}
void TStringGrid::SetColors(int ACol, int ARow, const QColor& Color){
    KELM_CELL_SETTER(Color, Color)} QColor TStringGrid::FontColors(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->FontColor : QColor();
}
void TStringGrid::SetFontColors(int ACol, int ARow, const QColor& Color){
    KELM_CELL_SETTER(FontColor, Color)} quint8 TStringGrid::FontStyles(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? C->FontStyle : 0;
}
void TStringGrid::SetFontStyles(int ACol, int ARow, quint8 Style) {
    KELM_CELL_SETTER(FontStyle, Style)
}

void TStringGrid::SetRowColor(int ARow, const QColor& Color, int From) {
    for (int C = std::max(From, 0); C < FColCount; ++C)
        SetColors(C, ARow, Color);
}

void TStringGrid::SetRowFontColor(int ARow, const QColor& Color, int From) {
    for (int C = std::max(From, 0); C < FColCount; ++C)
        SetFontColors(C, ARow, Color);
}

TGridCell TStringGrid::Cell(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C ? *C : EmptyCell();
}

void TStringGrid::SetCell(int ACol, int ARow, const TGridCell& Cell) {
    if (TGridCell* C = MutableCell(ACol, ARow)) {
        *C = Cell;
        CellChanged(ACol, ARow);
    }
}

void TStringGrid::ClearCell(int ACol, int ARow) {
    SetCell(ACol, ARow, TGridCell());
}

void TStringGrid::ClearRow(int ARow) {
    ClearRows(ARow, 1);
}

void TStringGrid::ClearRows(int ARow, int Count) {
    if (IsRowSource())
        Count = std::min(Count, 1 - ARow); // only the header row is stored
    for (int R = std::max(ARow, 0); R < std::min(ARow + Count, FRowCount); ++R) {
        for (auto& C : FRows[size_t(R)])
            C = TGridCell();
        CellChanged(0, R);
    }
}

void TStringGrid::ClearNormalCells() {
    ClearRows(1, FRowCount - 1);
}

void TStringGrid::Clear() {
    SplitAllCells();
    ClearRows(0, FRowCount);
}

// --- size ---------------------------------------------------------------------------------------

void TStringGrid::SetRowCount(int Count) {
    if (IsRowSource())
        return; // the keys decide
    Count = std::max(Count, 1);
    if (Count == FRowCount)
        return;
    FRowCount = Count;
    if (FSortXRef.size() > size_t(0))
        FSortXRef.resize(size_t(Count), -1);
    ResizeStore();
    StructureChanged();
}

void TStringGrid::SetColCount(int Count) {
    SetAllColCount(std::max(Count, 0) + NumHiddenColumns());
}

void TStringGrid::SetAllColCount(int Count) {
    Count = std::max(Count, 1);
    if (Count == FColCount)
        return;
    FColCount = Count;
    ResizeStore();
    StructureChanged();
}

// --- rows and columns ---------------------------------------------------------------------------

void TStringGrid::InsertRows(int ARow, int Count) {
    if (IsRowSource() || Count <= 0 || ARow < 1 || ARow > FRowCount)
        return;
    FRows.insert(FRows.begin() + ARow, size_t(Count), std::vector<TGridCell>(size_t(FColCount)));
    if (FHiddenRows.size() > size_t(ARow))
        FHiddenRows.insert(FHiddenRows.begin() + ARow, size_t(Count), false);
    for (QRect& M : FMerges)
        if (M.y() >= ARow)
            M.translate(0, Count);
    FRowCount += Count;
    FSortXRef.clear();
    StructureChanged();
}

void TStringGrid::RemoveRows(int ARow, int Count) {
    if (IsRowSource() || ARow < 1 || ARow >= FRowCount)
        return;
    Count = std::min(Count, FRowCount - ARow);
    if (Count <= 0)
        return;
    FRows.erase(FRows.begin() + ARow, FRows.begin() + ARow + Count);
    if (FHiddenRows.size() > size_t(ARow))
        FHiddenRows.erase(FHiddenRows.begin() + ARow,
                          FHiddenRows.begin() + std::min<size_t>(FHiddenRows.size(), size_t(ARow + Count)));
    QVector<QRect> Kept;
    for (QRect M : FMerges) {
        if (M.y() + M.height() <= ARow)
            Kept.append(M);
        else if (M.y() >= ARow + Count)
            Kept.append(M.translated(0, -Count));
    }
    FMerges = Kept;
    FRowCount -= Count;
    FSortXRef.clear();
    StructureChanged();
}

void TStringGrid::MoveRow(int FromRow, int ToRow) {
    if (IsRowSource() || FromRow < 1 || ToRow < 1 || FromRow >= FRowCount || ToRow >= FRowCount ||
        FromRow == ToRow)
        return;
    std::vector<int> Order(size_t(FRowCount - 1));
    std::iota(Order.begin(), Order.end(), 1);
    Order.erase(Order.begin() + (FromRow - 1));
    Order.insert(Order.begin() + (ToRow - 1), FromRow);
    PermuteRows(Order);
}

void TStringGrid::InsertCols(int ACol, int Count) {
    if (Count <= 0 || ACol < 0 || ACol > FColCount)
        return;
    for (auto& R : FRows)
        R.insert(R.begin() + ACol, size_t(Count), TGridCell());
    FHiddenCols.insert(FHiddenCols.begin() + ACol, size_t(Count), false);
    for (QRect& M : FMerges)
        if (M.x() >= ACol)
            M.translate(Count, 0);
    FColCount += Count;
    ResizeStore();
    StructureChanged();
}

void TStringGrid::RemoveCols(int ACol, int Count) {
    if (ACol < 0 || ACol >= FColCount)
        return;
    Count = std::min(Count, FColCount - ACol);
    if (Count <= 0 || Count >= FColCount)
        return; // a grid keeps one column
    for (auto& R : FRows)
        R.erase(R.begin() + ACol, R.begin() + ACol + Count);
    FHiddenCols.erase(FHiddenCols.begin() + ACol, FHiddenCols.begin() + ACol + Count);
    QVector<QRect> Kept;
    for (QRect M : FMerges) {
        if (M.x() + M.width() <= ACol)
            Kept.append(M);
        else if (M.x() >= ACol + Count)
            Kept.append(M.translated(-Count, 0));
    }
    FMerges = Kept;
    FColCount -= Count;
    ResizeStore();
    StructureChanged();
}

void TStringGrid::MoveColumn(int FromCol, int ToCol) {
    if (FromCol < 0 || ToCol < 0 || FromCol >= FColCount || ToCol >= FColCount || FromCol == ToCol)
        return;
    auto Move = [&](auto& Vector) {
        auto Item = std::move(Vector[size_t(FromCol)]);
        Vector.erase(Vector.begin() + FromCol);
        Vector.insert(Vector.begin() + ToCol, std::move(Item));
    };
    for (auto& R : FRows)
        Move(R);
    bool Hidden = FHiddenCols[size_t(FromCol)];
    FHiddenCols.erase(FHiddenCols.begin() + FromCol);
    FHiddenCols.insert(FHiddenCols.begin() + ToCol, Hidden);
    const int Width = FHeader->sectionSize(FromCol);
    std::vector<int> Widths;
    for (int C = 0; C < FColCount; ++C)
        Widths.push_back(FHeader->sectionSize(C));
    Widths.erase(Widths.begin() + FromCol);
    Widths.insert(Widths.begin() + ToCol, Width);
    FMerges.clear(); // a moved column breaks any merge across it
    StructureChanged();
    for (int C = 0; C < FColCount; ++C)
        if (!FHiddenCols[size_t(C)])
            setColumnWidth(C, Widths[size_t(C)]);
}

// --- hidden columns and rows ------------------------------------------------------------------

void TStringGrid::HideColumn(int ACol) {
    if (ACol < 0 || ACol >= FColCount || FHiddenCols[size_t(ACol)])
        return;
    FHiddenCols[size_t(ACol)] = true;
    setColumnHidden(ACol, true);
    FHeader->viewport()->update();
}

void TStringGrid::UnHideColumn(int ACol) {
    if (ACol < 0 || ACol >= FColCount || !FHiddenCols[size_t(ACol)])
        return;
    FHiddenCols[size_t(ACol)] = false;
    setColumnHidden(ACol, false);
    if (columnWidth(ACol) == 0)
        setColumnWidth(ACol, FHeader->defaultSectionSize());
    FHeader->viewport()->update();
}

void TStringGrid::UnHideColumnsAll() {
    for (int C = 0; C < FColCount; ++C)
        UnHideColumn(C);
}

bool TStringGrid::IsHiddenColumn(int ACol) const {
    return ACol >= 0 && ACol < FColCount && FHiddenCols[size_t(ACol)];
}

int TStringGrid::NumHiddenColumns() const {
    return int(std::count(FHiddenCols.begin(), FHiddenCols.end(), true));
}

int TStringGrid::DisplColIndex(int ACol) const {
    int Displ = 0;
    for (int C = 0; C < std::min(ACol, FColCount); ++C)
        if (!FHiddenCols[size_t(C)])
            ++Displ;
    return Displ;
}

int TStringGrid::RealColIndex(int ADispl) const {
    int Displ = -1;
    for (int C = 0; C < FColCount; ++C)
        if (!FHiddenCols[size_t(C)] && ++Displ == ADispl)
            return C;
    return ADispl;
}

void TStringGrid::HideRow(int ARow) {
    if (IsRowSource() || ARow < 1 || ARow >= FRowCount)
        return;
    if (FHiddenRows.size() < size_t(FRowCount))
        FHiddenRows.resize(size_t(FRowCount), false);
    FHiddenRows[size_t(ARow)] = true;
    setRowHidden(ModelRow(ARow), true);
}

void TStringGrid::UnHideRow(int ARow) {
    if (!IsHiddenRow(ARow))
        return;
    FHiddenRows[size_t(ARow)] = false;
    setRowHidden(ModelRow(ARow), false);
}

bool TStringGrid::IsHiddenRow(int ARow) const {
    return ARow >= 0 && size_t(ARow) < FHiddenRows.size() && FHiddenRows[size_t(ARow)];
}

int TStringGrid::ColWidths(int ADispl) const {
    const int ACol = RealColIndex(ADispl);
    return ACol >= 0 && ACol < FColCount ? columnWidth(ACol) : 0;
}

void TStringGrid::SetColWidths(int ADispl, int Width) {
    const int ACol = RealColIndex(ADispl);
    if (ACol >= 0 && ACol < FColCount && !FHiddenCols[size_t(ACol)])
        setColumnWidth(ACol, std::max(Width, 0));
}

int TStringGrid::DefaultRowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultRowHeight(int Height) {
    verticalHeader()->setDefaultSectionSize(std::max(Height, 1));
}

// --- merged cells -----------------------------------------------------------------------------

void TStringGrid::MergeCells(int ACol, int ARow, int SpanX, int SpanY) {
    if (!IsValidCell(ACol, ARow) || SpanX < 1 || SpanY < 1)
        return;
    SpanX = std::min(SpanX, FColCount - ACol);
    SpanY = std::min(SpanY, FRowCount - ARow);
    const QRect New(ACol, ARow, SpanX, SpanY);
    // A new merge replaces every merge it overlaps.
    FMerges.erase(
        std::remove_if(FMerges.begin(), FMerges.end(), [&](const QRect& M) { return M.intersects(New); }),
        FMerges.end());
    if (SpanX > 1 || SpanY > 1)
        FMerges.append(New);
    if (FUpdateCount > 0)
        FStructurePending = true;
    else
        ApplySpans();
}

void TStringGrid::SplitCells(int ACol, int ARow) {
    const QPoint Base = BaseCell(ACol, ARow);
    const qsizetype Before = FMerges.size();
    FMerges.erase(
        std::remove_if(FMerges.begin(), FMerges.end(), [&](const QRect& M) { return M.topLeft() == Base; }),
        FMerges.end());
    if (FMerges.size() != Before) {
        if (FUpdateCount > 0)
            FStructurePending = true;
        else
            ApplySpans();
    }
}

void TStringGrid::SplitAllCells() {
    if (FMerges.isEmpty())
        return;
    FMerges.clear();
    if (FUpdateCount > 0)
        FStructurePending = true;
    else
        ApplySpans();
}

bool TStringGrid::IsMergedCell(int ACol, int ARow) const {
    for (const QRect& M : FMerges)
        if (M.contains(ACol, ARow))
            return true;
    return false;
}

bool TStringGrid::IsBaseCell(int ACol, int ARow) const {
    return BaseCell(ACol, ARow) == QPoint(ACol, ARow);
}

QPoint TStringGrid::BaseCell(int ACol, int ARow) const {
    for (const QRect& M : FMerges)
        if (M.contains(ACol, ARow))
            return M.topLeft();
    return QPoint(ACol, ARow);
}

QRect TStringGrid::FullCell(int ACol, int ARow) const {
    for (const QRect& M : FMerges)
        if (M.contains(ACol, ARow))
            return M;
    return QRect(ACol, ARow, 1, 1);
}

QSize TStringGrid::CellSpan(int ACol, int ARow) const {
    return FullCell(ACol, ARow).size();
}

void TStringGrid::ApplySpans() {
    clearSpans();
    for (const QRect& M : FMerges) {
        // Row 0 lives in the header, which paints its own merges; a merge starting there covers
        // only the header row.
        if (M.y() >= 1)
            setSpan(ModelRow(M.y()), M.x(), M.height(), M.width());
    }
    FHeader->viewport()->update();
    viewport()->update();
}

// --- check boxes, buttons, images, highlights -------------------------------------------------

void TStringGrid::AddCheckBox(int ACol, int ARow, bool State) {
    KELM_CELL_SETTER(CheckBox, quint8(State ? 2 : 1))
}

void TStringGrid::RemoveCheckBox(int ACol, int ARow) {
    KELM_CELL_SETTER(CheckBox, quint8(0))
}

bool TStringGrid::HasCheckBox(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C && C->HasCheckBox();
}

bool TStringGrid::GetCheckBoxState(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C && C->CheckBox == 2;
}

void TStringGrid::SetCheckBoxState(int ACol, int ARow, bool State) {
    TGridCell* C = MutableCell(ACol, ARow);
    if (C && C->HasCheckBox()) {
        C->CheckBox = State ? 2 : 1;
        CellChanged(ACol, ARow);
    }
}

void TStringGrid::AddButton(int ACol, int ARow, const QString& Caption, int Width) {
    if (TGridCell* C = MutableCell(ACol, ARow)) {
        C->HasButton = true;
        C->ButtonCaption = Caption;
        C->ButtonWidth = std::max(Width, 0);
        CellChanged(ACol, ARow);
    }
}

void TStringGrid::RemoveButton(int ACol, int ARow) {
    if (TGridCell* C = MutableCell(ACol, ARow)) {
        C->HasButton = false;
        C->ButtonCaption.clear();
        CellChanged(ACol, ARow);
    }
}

bool TStringGrid::HasButton(int ACol, int ARow) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    return C && C->HasButton;
}

void TStringGrid::AddImageIdx(int ACol, int ARow, int Index, THAlign HAlign, TVAlign VAlign) {
    if (TGridCell* C = MutableCell(ACol, ARow)) {
        C->ImageIndex = Index;
        C->ImageHAlign = HAlign;
        C->ImageVAlign = VAlign;
        CellChanged(ACol, ARow);
    }
}

void TStringGrid::RemoveImageIdx(int ACol, int ARow) {
    KELM_CELL_SETTER(ImageIndex, -1)
}

bool TStringGrid::GetImageIdx(int ACol, int ARow, int& Index) const {
    const TGridCell* C = CellPtr(ACol, ARow);
    Index = C ? C->ImageIndex : -1;
    return Index >= 0;
}

void TStringGrid::SetImages(const QVector<QPixmap>& Images) {
    FImages = Images;
    viewport()->update();
}

int TStringGrid::ImageListWidth() const {
    return FImages.isEmpty() ? 0 : FImages.first().deviceIndependentSize().toSize().width();
}

void TStringGrid::AddHighlight(int ACol, int ARow, const THighlight& Range) {
    if (TGridCell* C = MutableCell(ACol, ARow)) {
        C->Highlights.append(Range);
        CellChanged(ACol, ARow);
    }
}

void TStringGrid::ClearHighlights(int ACol, int ARow) {
    TGridCell* C = MutableCell(ACol, ARow);
    if (C && !C->Highlights.isEmpty()) {
        C->Highlights.clear();
        CellChanged(ACol, ARow);
    }
}

#undef KELM_CELL_SETTER

// --- row-source mode --------------------------------------------------------------------------

void TStringGrid::SetRowSource(TRowFormatter Formatter) {
    FFormatter = std::move(Formatter);
    FKeys.clear();
    FHiddenRows.clear();
    FMerges.erase(std::remove_if(FMerges.begin(), FMerges.end(), [](const QRect& M) { return M.y() > 0; }),
                  FMerges.end());
    FSortXRef.clear();
    FRowCount = 1;
    ResizeStore();
    StructureChanged();
}

void TStringGrid::SetRowKeys(QVector<qint64> Keys) {
    if (!IsRowSource())
        return;
    // The current row follows its key and is brought into view when it moved. Without a current
    // row, or when its key left the grid, changed rows show from the first one. The view never
    // follows the moves Qt makes of a current row whose model row goes away.
    // Only a chosen row counts: the view's own current cell (given with the focus) is no choice.
    const QModelIndex Current = currentIndex();
    const bool Chosen = Current.isValid() && selectionModel()->isSelected(Current);
    const int OldRow = Chosen ? Current.row() + 1 : -1;
    const int OldCol = Chosen ? Current.column() : 0;
    const qint64 CurrentKey = RowKey(OldRow);
    // Two empty lists are equal before they are compared: one may hold no storage at all, which
    // the element comparison must not be handed.
    const bool Changed = Keys.size() != FKeys.size() || (!Keys.isEmpty() && Keys != FKeys);
    FKeys = std::move(Keys);
    FRowCacheRow.assign(cRowCacheSlots, -1);
    int NewRow = -1;
    if (CurrentKey >= 0) {
        if (RowKey(OldRow) == CurrentKey) {
            NewRow = OldRow;
        } else {
            const auto Found = std::find(FKeys.cbegin(), FKeys.cend(), CurrentKey);
            if (Found != FKeys.cend())
                NewRow = int(Found - FKeys.cbegin()) + 1;
        }
    }
    FInCurrentChange = true;
    if ((OldRow >= 1 && NewRow != OldRow) || (!Chosen && Changed && Current.isValid())) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    }
    const int NewCount = int(FKeys.size()) + 1;
    if (NewCount != FRowCount) {
        FRowCount = NewCount;
        FModel->Publish(FRowCount - 1, FColCount);
    }
    FInCurrentChange = false;
    if (FUpdateCount > 0)
        FCellsPending = true;
    else
        RefreshVisibleRows();
    if (OldRow >= 1 && NewRow != OldRow) {
        // A current row whose key left the grid becomes the first row.
        const int Row = NewRow >= 1 ? NewRow : (FRowCount > 1 ? 1 : -1);
        if (Row >= 1) {
            const bool AutoScroll = hasAutoScroll();
            setAutoScroll(false);
            FInCurrentChange = true;
            setCurrentIndex(FModel->index(ModelRow(Row), std::clamp(OldCol, 0, FColCount - 1)));
            FInCurrentChange = false;
            setAutoScroll(AutoScroll);
        }
        if (NewRow >= 1)
            ShowRow(NewRow);
        else
            verticalScrollBar()->setValue(0);
    } else if (OldRow < 1 && Changed) {
        verticalScrollBar()->setValue(0);
    }
}

void TStringGrid::ShowChosenOrFirstRow() {
    const QModelIndex Current = currentIndex();
    if (Current.isValid() && selectionModel()->isSelected(Current))
        ShowRow(Current.row() + 1);
    else
        verticalScrollBar()->setValue(0);
}

void TStringGrid::ShowRow(int ARow) {
    if (ARow < 1 || ARow >= FRowCount)
        return;
    const int Y = rowViewportPosition(ModelRow(ARow));
    if (Y >= 0 && Y + rowHeight(ModelRow(ARow)) <= viewport()->height())
        return;
    // Only the rows scroll: the columns in view stay.
    const int X = horizontalScrollBar()->value();
    scrollTo(FModel->index(ModelRow(ARow), 0), QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(X);
}

qint64 TStringGrid::RowKey(int ARow) const {
    return IsRowSource() && ARow >= 1 && ARow <= FKeys.size() ? FKeys[ARow - 1] : -1;
}

void TStringGrid::RefreshVisibleRows() {
    FRowCacheRow.assign(cRowCacheSlots, -1);
    if (FUpdateCount > 0) {
        FCellsPending = true;
        return;
    }
    const int Top = TopRow();
    FModel->RowsChanged(ModelRow(Top), ModelRow(Top + VisibleRowCount()));
}

namespace {

// Whether two cells paint alike: every field a paint or a drawing hook may read.
bool SameCell(const TGridCell& A, const TGridCell& B) {
    return A.Text == B.Text && A.Alignment == B.Alignment && A.Color == B.Color && A.FontColor == B.FontColor &&
           A.FontStyle == B.FontStyle && A.ImageIndex == B.ImageIndex && A.ImageHAlign == B.ImageHAlign &&
           A.ImageVAlign == B.ImageVAlign && A.CheckBox == B.CheckBox && A.HasButton == B.HasButton &&
           A.ButtonCaption == B.ButtonCaption && A.ButtonWidth == B.ButtonWidth &&
           SameHighlights(A.Highlights, B.Highlights) && A.Object == B.Object;
}

} // namespace

void TStringGrid::RefreshChangedCells() {
    // A grid out of sight formats nothing now: it paints whole when it is shown.
    if (!IsRowSource() || FUpdateCount > 0 || !isVisible()) {
        RefreshVisibleRows();
        return;
    }
    const int Top = TopRow();
    const int Last = std::min(Top + VisibleRowCount(), FRowCount - 1);
    // Rows out of view are formatted when they come into view (a scroll paints them).
    for (int& Row : FRowCacheRow)
        if (Row < Top || Row > Last)
            Row = -1;
    QVector<TGridCell> Fresh;
    for (int ARow = Top; ARow <= Last; ++ARow) {
        const size_t Slot = size_t(SlotOf(ARow));
        if (FRowCacheRow[Slot] != ARow) {
            FModel->RowsChanged(ModelRow(ARow), ModelRow(ARow));
            continue;
        }
        Fresh.fill(TGridCell(), FColCount);
        FFormatter(FKeys[ARow - 1], ARow, Fresh);
        if (Fresh.size() != FColCount)
            Fresh.resize(FColCount);
        QVector<TGridCell>& Kept = FRowCache[Slot];
        for (int ACol = 0; ACol < FColCount; ++ACol)
            if (!SameCell(Kept[ACol], Fresh[ACol]))
                FModel->CellChanged(ModelRow(ARow), ACol);
        Kept.swap(Fresh);
    }
}

void TStringGrid::RefreshRow(int ARow) {
    if (ARow >= 1 && ARow < FRowCount) {
        FRowCacheRow[size_t(SlotOf(ARow))] = -1;
        CellChanged(0, ARow);
    }
}

// --- updates ----------------------------------------------------------------------------------

void TStringGrid::BeginUpdate() {
    ++FUpdateCount;
}

void TStringGrid::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    const QVector<QPoint> Cells = std::exchange(FPendingCells, {});
    if (FStructurePending)
        StructureChanged();
    else if (FCellsPending) {
        FCellsPending = false;
        FModel->AllChanged();
        FHeader->viewport()->update();
    } else {
        for (const QPoint& Cell : Cells)
            FModel->CellChanged(ModelRow(Cell.y()), Cell.x());
    }
}

void TStringGrid::StructureChanged() {
    if (FUpdateCount > 0) {
        FStructurePending = true;
        return;
    }
    FStructurePending = false;
    FCellsPending = false;
    const int OldRow = Row(), OldCol = Col();
    FInCurrentChange = true;
    FModel->Publish(FRowCount - 1, FColCount);
    FInCurrentChange = false;
    ApplyHiddenColumns();
    if (!IsRowSource())
        for (int R = 1; R < FRowCount; ++R)
            setRowHidden(ModelRow(R), IsHiddenRow(R));
    ApplySpans();
    FModel->AllChanged();
    // The current cell stays where it was, within the new size.
    if (OldRow >= 1 && FRowCount > 1) {
        const int NewRow = std::min(OldRow, FRowCount - 1);
        const int NewCol = std::clamp(OldCol, 0, FColCount - 1);
        if (NewRow != Row() || NewCol != Col()) {
            FInCurrentChange = true;
            setCurrentIndex(FModel->index(ModelRow(NewRow), NewCol));
            FInCurrentChange = false;
        }
    }
}

void TStringGrid::ApplyHiddenColumns() {
    for (int C = 0; C < FColCount; ++C)
        if (isColumnHidden(C) != FHiddenCols[size_t(C)])
            setColumnHidden(C, FHiddenCols[size_t(C)]);
}

// --- selection, scrolling, geometry -----------------------------------------------------------

int TStringGrid::Row() const {
    const QModelIndex Current = currentIndex();
    return Current.isValid() ? Current.row() + 1 : (FRowCount > 1 ? 1 : 0);
}

void TStringGrid::SetRow(int ARow) {
    if (ARow < 1 || ARow >= FRowCount)
        return;
    const QModelIndex Index = FModel->index(ModelRow(ARow), std::clamp(Col(), 0, FColCount - 1));
    setCurrentIndex(Index);
    scrollTo(Index);
}

int TStringGrid::Col() const {
    const QModelIndex Current = currentIndex();
    return Current.isValid() ? Current.column() : 0;
}

void TStringGrid::SetCol(int ACol) {
    if (ACol < 0 || ACol >= FColCount || FRowCount < 2)
        return;
    setCurrentIndex(FModel->index(ModelRow(std::max(Row(), 1)), ACol));
}

int TStringGrid::TopRow() const {
    const int ModelTop = rowAt(0);
    return ModelTop < 0 ? 1 : ModelTop + 1;
}

int TStringGrid::VisibleRowCount() const {
    return std::max(1, viewport()->height() / std::max(DefaultRowHeight(), 1));
}

int TStringGrid::LeftCol() const {
    const int ACol = columnAt(0);
    return ACol < 0 ? 0 : DisplColIndex(ACol);
}

bool TStringGrid::MouseToCell(const QPoint& ViewportPos, int& ACol, int& ARow) const {
    const QModelIndex Index = indexAt(ViewportPos);
    ACol = Index.isValid() ? Index.column() : -1;
    ARow = Index.isValid() ? Index.row() + 1 : -1;
    return Index.isValid();
}

QRect TStringGrid::CellRect(int ACol, int ARow) const {
    if (!IsValidCell(ACol, ARow))
        return QRect();
    if (ARow == 0)
        return QRect(FHeader->sectionViewportPosition(ACol), 0, FHeader->sectionSize(ACol),
                     FHeader->height());
    return visualRect(FModel->index(ModelRow(ARow), ACol));
}

QRect TStringGrid::CheckBoxRect(const QRect& CellRect) const {
    QRect Box(0, 0, cCheckBoxSize, cCheckBoxSize);
    Box.moveCenter(CellRect.center());
    return Box;
}

QRect TStringGrid::ButtonRect(const TGridCell& Cell, const QRect& CellRect) const {
    QRect Button = CellRect.adjusted(1, 1, -1, -1);
    if (Cell.ButtonWidth > 0 && Cell.ButtonWidth < Button.width())
        Button.setWidth(Cell.ButtonWidth);
    return Button;
}

// --- options ----------------------------------------------------------------------------------

void TStringGrid::SetOptions(quint8 Options) {
    FOptions = Options;
    ApplyOptions();
}

void TStringGrid::ApplyOptions() {
    setSelectionBehavior((FOptions & goRowSelect) ? QAbstractItemView::SelectRows
                                                  : QAbstractItemView::SelectItems);
    if (!(FOptions & goEditing))
        HideInplaceEdit();
    viewport()->update();
}

// --- sorting ----------------------------------------------------------------------------------

void TStringGrid::InitSortXRef() {
    FSortXRef.resize(size_t(FRowCount));
    std::iota(FSortXRef.begin(), FSortXRef.end(), 0);
}

int TStringGrid::UnSortedRowIndex(int ARow) const {
    return ARow >= 0 && size_t(ARow) < FSortXRef.size() ? FSortXRef[size_t(ARow)] : ARow;
}

void TStringGrid::SetSortIndicator(int ACol, TGridSortDirection Direction) {
    SortSettings.Column = ACol;
    SortSettings.Direction = Direction;
    FHeader->viewport()->update();
}

bool TStringGrid::ShowsSortArrow(int ACol) const {
    return ACol >= 0 && ACol < FColCount && ACol == SortSettings.Column && !FHiddenCols[size_t(ACol)] &&
           IsBaseCell(ACol, 0);
}

QRect TStringGrid::SortIndicatorRect(int ACol) const {
    return ShowsSortArrow(ACol) ? SortArrowRect(PaintRect(ACol, 0)) : QRect();
}

QRect TStringGrid::PaintRect(int ACol, int ARow) const {
    if (!IsValidCell(ACol, ARow))
        return QRect();
    const QPoint Base = BaseCell(ACol, ARow);
    if (ARow > 0)
        return visualRect(FModel->index(ModelRow(Base.y()), Base.x()));
    QRect Area(FHeader->sectionViewportPosition(Base.x()), 0, FHeader->sectionSize(Base.x()), FHeader->height());
    const QSize Span = CellSpan(Base.x(), 0);
    for (int C = Base.x() + 1; C < Base.x() + Span.width(); ++C)
        if (!FHeader->isSectionHidden(C))
            Area.setRight(Area.right() + FHeader->sectionSize(C));
    return Area;
}

QString TStringGrid::ShownText(int ACol, int ARow) const {
    if (!IsValidCell(ACol, ARow))
        return QString();
    const QPoint Base = BaseCell(ACol, ARow);
    auto* Self = const_cast<TStringGrid*>(this);
    const TGridCell Cell = this->Cell(Base.x(), Base.y());
    const QRect Rect = PaintRect(Base.x(), Base.y());
    if (Cell.Text.isEmpty() || Rect.isEmpty())
        return Cell.Text;
    const bool Selected = Base.y() > 0 && selectionModel() &&
                          selectionModel()->isSelected(FModel->index(ModelRow(Base.y()), Base.x()));
    const TCellLook Look = TStringGridDelegate::Look(Self, Cell, Base.x(), Base.y(), Selected);
    const TCellAreas Areas = TStringGridDelegate::Areas(Self, Cell, Rect, Base.x(), Base.y());
    if (Areas.Text.width() <= 0)
        return QString();
    QWidget* Device = Base.y() == 0 ? FHeader->viewport() : viewport();
    return TStringGridDelegate::FitText(Cell, Look.Font, Areas.Text.width(), Device).Text;
}

int TStringGrid::TextRoom(int ACol, int ARow) const {
    if (!IsValidCell(ACol, ARow) || IsMergedCell(ACol, ARow))
        return 0;
    auto* Self = const_cast<TStringGrid*>(this);
    const TGridCell Cell = this->Cell(ACol, ARow);
    if (Cell.Text.isEmpty())
        return 0;
    // What the cell keeps for itself does not depend on its width: measured in a wide cell.
    const QRect Wide(0, 0, 100000, ARow == 0 ? FHeader->height() : DefaultRowHeight());
    const TCellAreas Areas = TStringGridDelegate::Areas(Self, Cell, Wide, ACol, ARow);
    if (Areas.Text.width() <= 0)
        return 0;
    const TCellLook Look = TStringGridDelegate::Look(Self, Cell, ACol, ARow, false);
    QWidget* Device = ARow == 0 ? FHeader->viewport() : viewport();
    const qreal Text = TextWidth(Cell.Text, Look.Font, HighlightFormats(Cell.Highlights, int(Cell.Text.size())), Device);
    return int(std::ceil(Text)) + Wide.width() - Areas.Text.width();
}

QString TStringGrid::HintAt(int ACol, int ARow) const {
    QString Result = Hint;
    if (!IsValidCell(ACol, ARow))
        return Result;
    const QPoint Base = BaseCell(ACol, ARow);
    const QString Text = Cells(Base.x(), Base.y());
    if (!Text.isEmpty() && ShownText(Base.x(), Base.y()) != Text)
        Result = Text;
    if (OnGridHint)
        OnGridHint(Base.y(), Base.x(), Result);
    return Result;
}

bool TStringGrid::SortKeys(int ACol, TSortStyle Style, std::vector<TGridSortKey>& Keys) {
    Keys.assign(size_t(FRowCount), TGridSortKey());
    if (Style == ssRaw || (Style == ssCustom && OnSortKeys)) {
        if (!OnSortKeys)
            return false;
        OnSortKeys(this, ACol, Keys);
        Keys.resize(size_t(FRowCount));
        return true;
    }
    // One locale for the whole column; texts fold their case once. A custom sort without its keys
    // reads texts.
    const bool Texts = Style == ssAlphabetic || Style == ssCustom;
    const QLocale Locale;
    const QLocale C = QLocale::c();
    // Qt does not read back the minus it writes where that is a direction mark and a minus
    // ("\u200E-" in he_IL, "\u061C-" in ar_EG): such a sign is read as "-".
    const QString Minus = Locale.negativeSign();
    const bool MarkedMinus = Minus.size() > 1;
    for (int Row = 1; Row < FRowCount; ++Row) {
        const QString Text = Cells(ACol, Row).trimmed();
        bool Ok = false;
        double Value = 0;
        if (!Texts) {
            Value = MarkedMinus && Text.startsWith(Minus)
                        ? Locale.toDouble(QStringLiteral("-") + Text.mid(Minus.size()), &Ok)
                        : Locale.toDouble(Text, &Ok);
            if (!Ok)
                Value = C.toDouble(Text, &Ok);
            Ok = Ok && std::isfinite(Value);
        }
        if (Ok || Style == ssNumeric)
            Keys[size_t(Row)] = TGridSortKey::OfNumber(Ok ? Value : 0);
        else
            Keys[size_t(Row)] = TGridSortKey::OfText(Text.toCaseFolded());
    }
    return true;
}

void TStringGrid::QSort() {
    const int ACol = SortSettings.Column;
    if (IsRowSource() || ACol < 0 || ACol >= FColCount || FRowCount < 3)
        return;
    TSortStyle Style = ssAutomatic;
    if (OnGetFormat)
        OnGetFormat(this, ACol, Style);
    // A totals line keeps its place below the rows it sums.
    const int Last = FRowCount - 1;
    const bool KeepLast = IsMergedCell(FColCount - 1, Last) && FullCell(FColCount - 1, Last).height() == 1;
    const int Sorted = KeepLast ? Last - 1 : Last;
    std::vector<TGridSortKey> Keys;
    if (Sorted < 2 || !SortKeys(ACol, Style, Keys))
        return;
    std::vector<int> Order(size_t(FRowCount - 1));
    std::iota(Order.begin(), Order.end(), 1);
    const bool Descending = SortSettings.Direction == sdDescending;
    // Stable: rows whose keys are equal keep their order in both directions.
    std::stable_sort(Order.begin(), Order.begin() + Sorted, [&](int R1, int R2) {
        return Descending ? Keys[size_t(R2)] < Keys[size_t(R1)] : Keys[size_t(R1)] < Keys[size_t(R2)];
    });
    PermuteRows(Order);
}

void TStringGrid::PermuteRows(const std::vector<int>& Order) {
    // Order[i] is the old row that becomes row i + 1.
    std::vector<int> NewIndexOf(size_t(FRowCount), 0);
    for (size_t I = 0; I < Order.size(); ++I)
        NewIndexOf[size_t(Order[I])] = int(I) + 1;
    std::vector<std::vector<TGridCell>> Rows;
    Rows.reserve(FRows.size());
    Rows.push_back(std::move(FRows[0]));
    for (int Old : Order)
        Rows.push_back(std::move(FRows[size_t(Old)]));
    FRows = std::move(Rows);
    if (!FHiddenRows.empty()) {
        FHiddenRows.resize(size_t(FRowCount), false);
        std::vector<bool> Hidden(size_t(FRowCount), false);
        for (size_t I = 0; I < Order.size(); ++I)
            Hidden[I + 1] = FHiddenRows[size_t(Order[I])];
        FHiddenRows = Hidden;
    }
    if (FSortXRef.size() == size_t(FRowCount)) {
        std::vector<int> XRef(size_t(FRowCount), 0);
        for (size_t I = 0; I < Order.size(); ++I)
            XRef[I + 1] = FSortXRef[size_t(Order[I])];
        FSortXRef = XRef;
    }
    for (QRect& M : FMerges)
        if (M.y() >= 1 && M.height() == 1)
            M.moveTop(NewIndexOf[size_t(M.y())]);
    const int OldRow = Row();
    StructureChanged();
    if (OldRow >= 1 && OldRow < FRowCount) {
        FInCurrentChange = true;
        setCurrentIndex(FModel->index(ModelRow(NewIndexOf[size_t(OldRow)]), std::max(Col(), 0)));
        FInCurrentChange = false;
    }
}

void TStringGrid::HeaderClicked(int ACol, const QPoint& Pos) {
    const TGridCell* Cell = CellPtr(ACol, 0);
    if (Cell && Cell->HasCheckBox()) {
        const QRect Rect = CellRect(ACol, 0);
        QRect Box = CheckBoxRect(Rect);
        const Qt::Alignment HAlign = Cell->Alignment & Qt::AlignHorizontal_Mask;
        if (!Cell->Text.isEmpty() || !(HAlign & (Qt::AlignHCenter | Qt::AlignRight)))
            Box.moveLeft(Rect.left() + cCellPadding);
        if (Box.adjusted(-2, -2, 2, 2).contains(Pos)) {
            ToggleCheckBox(ACol, 0);
            return;
        }
    }
    if (OnClickCell)
        OnClickCell(0, ACol);
    if (!SortSettings.Show)
        return;
    const TGridSortDirection Direction =
        SortSettings.Column == ACol ? (SortSettings.Direction == sdAscending ? sdDescending : sdAscending)
                                    : SortSettings.InitSortDirection;
    bool DoSort = true;
    SetSortIndicator(ACol, Direction);
    if (OnCanSort)
        OnCanSort(this, ACol, DoSort);
    if (DoSort)
        QSort();
    if (OnClickSort)
        OnClickSort(this, ACol);
}

// --- check boxes and buttons by mouse and keyboard --------------------------------------------

void TStringGrid::ToggleCheckBox(int ACol, int ARow) {
    const TGridCell* Cell = CellPtr(ACol, ARow);
    if (!Cell || !Cell->HasCheckBox())
        return;
    const bool State = Cell->CheckBox != 2;
    SetCheckBoxState(ACol, ARow, State); // stored cells only; a row source tells its formatter
    if (OnCheckBoxClick)
        OnCheckBoxClick(ACol, ARow, State);
    if (IsRowSource() && ARow > 0)
        RefreshRow(ARow);
}

void TStringGrid::mousePressEvent(QMouseEvent* Event) {
    const QPoint Pos = Event->position().toPoint();
    int ACol = -1, ARow = -1;
    MouseToCell(Pos, ACol, ARow);
    if (ARow < 1) {
        QTableView::mousePressEvent(Event);
        return;
    }
    if (Event->button() == Qt::RightButton) {
        QTableView::mousePressEvent(Event);
        if (OnRightClickCell)
            OnRightClickCell(ARow, ACol);
        return;
    }
    const TGridCell Cell = this->Cell(ACol, ARow);
    const QRect Rect = visualRect(FModel->index(ModelRow(ARow), ACol));
    if (Event->button() == Qt::LeftButton && Cell.HasButton && ButtonRect(Cell, Rect).contains(Pos)) {
        FPressedButtonCol = ACol;
        FPressedButtonRow = ARow;
        viewport()->update(Rect);
        QTableView::mousePressEvent(Event);
        return;
    }
    QTableView::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton && Cell.HasCheckBox()) {
        QRect Box = CheckBoxRect(Rect);
        const Qt::Alignment HAlign = Cell.Alignment & Qt::AlignHorizontal_Mask;
        if (!Cell.Text.isEmpty() || !(HAlign & (Qt::AlignHCenter | Qt::AlignRight)))
            Box.moveLeft(Rect.left() + cCellPadding);
        else if (HAlign & Qt::AlignRight)
            Box.moveRight(Rect.right() - cCellPadding);
        if (Box.adjusted(-2, -2, 2, 2).contains(Pos))
            ToggleCheckBox(ACol, ARow);
    }
    if (Event->button() == Qt::LeftButton && OnClickCell)
        OnClickCell(ARow, ACol);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* Event) {
    const int PressedCol = FPressedButtonCol, PressedRow = FPressedButtonRow;
    FPressedButtonCol = FPressedButtonRow = -1;
    QTableView::mouseReleaseEvent(Event);
    if (PressedCol < 0)
        return;
    viewport()->update();
    int ACol = -1, ARow = -1;
    const QPoint Pos = Event->position().toPoint();
    MouseToCell(Pos, ACol, ARow);
    if (ACol == PressedCol && ARow == PressedRow) {
        const TGridCell Cell = this->Cell(ACol, ARow);
        if (Cell.HasButton &&
            ButtonRect(Cell, visualRect(FModel->index(ModelRow(ARow), ACol))).contains(Pos)) {
            if (OnButtonClick)
                OnButtonClick(ACol, ARow);
            if (OnClickCell)
                OnClickCell(ARow, ACol);
        }
    }
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
    int ACol = -1, ARow = -1;
    MouseToCell(Event->position().toPoint(), ACol, ARow);
    const TGridCell Cell = this->Cell(ACol, ARow);
    // A double click on a box or a button is two clicks, not an edit.
    if (Cell.HasCheckBox() || Cell.HasButton) {
        mousePressEvent(Event);
        return;
    }
    QTableView::mouseDoubleClickEvent(Event);
    if (ARow >= 1 && OnDblClickCell)
        OnDblClickCell(ARow, ACol);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* Event) {
    QTableView::mouseMoveEvent(Event);
    int ACol = -1, ARow = -1;
    MouseToCell(Event->position().toPoint(), ACol, ARow);
    if (ACol != FMouseCol || ARow != FMouseRow) {
        FMouseCol = ACol;
        FMouseRow = ARow;
        if (OnMouseMoveCell)
            OnMouseMoveCell(ACol, ARow);
    }
}

void TStringGrid::leaveEvent(QEvent* Event) {
    QTableView::leaveEvent(Event);
    FMouseCol = FMouseRow = -1;
    if (OnMouseMoveCell)
        OnMouseMoveCell(-1, -1);
}

void TStringGrid::keyPressEvent(QKeyEvent* Event) {
    const int ARow = Row(), ACol = Col();
    if (ARow >= 1 && !EditorMode() &&
        (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        const TGridCell Cell = this->Cell(ACol, ARow);
        if (Cell.HasCheckBox() && Event->key() == Qt::Key_Space) {
            ToggleCheckBox(ACol, ARow);
            return;
        }
        if (Cell.HasButton) {
            if (OnButtonClick)
                OnButtonClick(ACol, ARow);
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* Event) {
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

bool TStringGrid::viewportEvent(QEvent* Event) {
    if (Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        int ACol = -1, ARow = -1;
        const QString Hint = MouseToCell(Help->pos(), ACol, ARow) ? HintAt(ACol, ARow) : this->Hint;
        if (ShowHint && !Hint.isEmpty())
            QToolTip::showText(Help->globalPos(), Hint, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(Event);
}

void TStringGrid::scrollContentsBy(int DX, int DY) {
    QTableView::scrollContentsBy(DX, DY);
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TStringGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    if (!FInCurrentChange && Previous.isValid() && Current.isValid()) {
        bool Allow = true;
        if (OnCellChanging)
            OnCellChanging(Previous.row() + 1, Previous.column(), Current.row() + 1, Current.column(), Allow);
        if (!Allow) {
            FInCurrentChange = true;
            selectionModel()->setCurrentIndex(
                Previous,
                QItemSelectionModel::ClearAndSelect |
                    ((FOptions & goRowSelect) ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
            FInCurrentChange = false;
            return;
        }
        if (Previous.row() != Current.row() && OnRowChanging)
            OnRowChanging(Previous.row() + 1, Current.row() + 1);
    }
    QTableView::currentChanged(Current, Previous);
}

// --- in-place editing -------------------------------------------------------------------------

bool TStringGrid::CanEditCell(int ACol, int ARow) const {
    if (!(FOptions & goEditing) || IsRowSource() || ARow < 1 || !IsValidCell(ACol, ARow))
        return false;
    const TGridCell* Cell = CellPtr(ACol, ARow);
    if (Cell->HasCheckBox() || Cell->HasButton)
        return false;
    bool CanEdit = true;
    if (OnCanEditCell)
        OnCanEditCell(ACol, ARow, CanEdit);
    return CanEdit;
}

bool TStringGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    if (Index.isValid() && Trigger != NoEditTriggers && !CanEditCell(Index.column(), Index.row() + 1))
        return false;
    return QTableView::edit(Index, Trigger, Event);
}

bool TStringGrid::EditorMode() const {
    return state() == QAbstractItemView::EditingState;
}

void TStringGrid::ShowInplaceEdit(int ACol, int ARow) {
    if (!CanEditCell(ACol, ARow))
        return;
    const QModelIndex Index = FModel->index(ModelRow(ARow), ACol);
    setFocus();
    setCurrentIndex(Index);
    QTableView::edit(Index);
}

void TStringGrid::HideInplaceEdit() {
    if (EditorMode())
        if (QWidget* Editor = indexWidget(currentIndex()))
            Q_EMIT FDelegate->closeEditor(Editor);
    const QModelIndex Current = currentIndex();
    if (Current.isValid() && isPersistentEditorOpen(Current))
        closePersistentEditor(Current);
}
