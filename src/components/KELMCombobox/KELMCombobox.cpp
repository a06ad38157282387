/*
 * A combo box built from a one-line edit or a label for the value, a button, and a popup window
 * holding an optional search box over a list. The captions stay in one string list, their
 * formatted texts in a second list of the same order, and the list model holds just indexes into
 * them, so a search narrows the rows without touching the captions. A typed key passes the entry
 * rules before the edit takes it, and the resulting text change runs EditChanged, which cleans up
 * numbers and reports. A choice in the list runs through ChooseRow, SetItemIndex and SetText.
 * Colours are settled in paintEvent from the focus, mouse and error state of that moment, so many
 * methods just store something and ask for a repaint.
 */
#include "components/KELMCombobox/KELMCombobox.h"

#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/HTMLText.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlatformHooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int FieldHeight = 28;
constexpr int ButtonWidth = 24;

// Reads the default locale on every call, so a locale changed while the program runs is followed
// at once.
QChar DecimalSeparator() {
    return QLocale().decimalPoint().at(0);
}
// A locale may have no group separator at all; taking the first character of an empty string would
// be out of bounds, so a comma stands in.
QChar ThousandSeparator() {
    const QString G = QLocale().groupSeparator();
    return G.isEmpty() ? QChar(',') : G.at(0);
}
// The slash and the colon count too, so that IsValidChar can recognise and refuse the separators
// of dates and times in a number.
bool IsSeparator(QChar C) {
    return C == DecimalSeparator() || C == ThousandSeparator() || C == QLatin1Char('/') ||
           C == QLatin1Char(':');
}

// Reads by the locale first, so with an English locale 1,234 gives 1234, and falls back to plain
// digits. Value is written just on success and may be null when the caller wants the yes or no
// alone, as CheckDigitLength does.
bool ToInt(const QString& S, int* Value) {
    bool Ok = false;
    const int V = QLocale().toInt(S, &Ok);
    if (!Ok) {
        const int W = S.toInt(&Ok);
        if (Ok && Value)
            *Value = W;
        return Ok;
    }
    if (Value)
        *Value = V;
    return true;
}
// Group separators are refused, so where the point groups digits, 1.234 fails and is not taken for
// 1234. There is no second attempt as in ToInt, and Value keeps its old content on failure. Texts
// written for this reader must therefore carry no group separators; SetFloatValue strips them.
bool ToFloat(const QString& S, double* Value) {
    bool Ok = false;
    QLocale L;
    L.setNumberOptions(QLocale::RejectGroupSeparator);
    const double V = L.toDouble(S, &Ok);
    if (Ok && Value)
        *Value = V;
    return Ok;
}

// Setting a palette asks for a repaint, and OnDrawFilter calls this while painting. The return for
// an equal colour keeps one paint from causing the next.
void FillEdit(QLineEdit* Edit, TColor Color) {
    QPalette P = Edit->palette();
    const QColor C = ToQColor(Color);
    if (P.color(QPalette::Base) == C)
        return;
    P.setColor(QPalette::Base, C);
    P.setColor(QPalette::Window, C);
    Edit->setPalette(P);
}

// Paints one row: its background in the row or selected-row fill, then its text (marked up while
// a search narrows the list).
class TRowDelegate : public QStyledItemDelegate {
public:
    explicit TRowDelegate(TKELMCombobox* Owner) : QStyledItemDelegate(Owner), FOwner(Owner) {}

    // Measuring wrapped text is slow, so a row is measured just when its length times the widest
    // character exceeds the wrap width. With a box 253 wide and CaptionLeft 0 the wrap width is
    // 229: at 20 pixels a character, 11 characters (220) are taken to fit and 12 (240) are
    // measured. RebuildList uses the same wrap width to decide whether all rows are equally high;
    // change both together.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const override {
        auto& Item = FOwner->SettingListItem();
        const int Pitch = FOwner->SettingList().VerticalSpacing();
        const QString T = FOwner->RowText(Index.row());
        const int Wrap = FOwner->width() + Item.CaptionLeft() - 24;
        QFontMetrics M(Item.Font());
        int H = Item.Height();
        if (T.size() * M.maxWidth() > Wrap) {
            const int Measured =
                M.boundingRect(QRect(0, 0, std::max(Wrap, 1), 100000), Qt::TextWordWrap, T).height();
            if (Measured > H)
                H = Measured + Item.CaptionTop();
        }
        return QSize(FOwner->width(), H + Pitch);
    }

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        auto& Item = FOwner->SettingListItem();
        auto& Sel = FOwner->SettingSelectedItem();
        auto& List = FOwner->SettingList();
        const int Row = Index.row();
        const bool Placeholder = FOwner->ListModel()->IsPlaceholder(Row);
        const bool Selected = !Placeholder && FOwner->ListBox()->currentIndex().row() == Row;
        // The vertical spacing is taken off at the top alone. It is the same amount sizeHint
        // added, so what remains is the row's own height.
        QRect R = Option.rect.adjusted(List.HorizontalSpacing(), List.VerticalSpacing(),
                                       -List.HorizontalSpacing(), 0);
        // The painter is shared by all rows, so pen, font and antialiasing have to be put back for
        // the next one.
        P->save();
        P->setRenderHint(QPainter::Antialiasing);
        const int Round = Selected ? Sel.Round() : Item.Round();
        // The choice of rounded corners belongs to the selected row; the others round all four.
        const QPainterPath Path = RoundedPath(QRectF(R), Round, Selected ? Sel.RoundingType() : rtBoth);
        P->fillPath(Path, ToQColor(Selected ? Sel.Color() : Item.BackgroundColor()));
        const int Border = Selected ? Sel.BorderWidth() : Item.BorderWidth();
        if (Border > 0) {
            P->setPen(QPen(ToQColor(Selected ? Sel.BorderColor() : Item.BorderColor()), Border));
            P->drawPath(Path);
        }
        const QPoint At(R.left() + 6 + Item.CaptionLeft() + (Placeholder ? 1 : 0),
                        R.top() + Item.CaptionTop());
        const QColor TextColor =
            ToQColor(Placeholder ? FOwner->Filter().EmptyTextColor() : FOwner->Appearance().FontColor());
        const QString T = FOwner->RowText(Row);
        QFontMetrics M(Item.Font());
        // A rectangle more than a pixel above the set height means sizeHint made room for
        // wrapping. Such rows, and those too wide for one line, are drawn as plain text, so the
        // search marking shows on one-line rows.
        if (R.height() > Item.Height() + 1 || M.horizontalAdvance(T) > R.width() - 8) {
            // A long row wraps inside its own rectangle.
            P->setFont(Item.Font());
            P->setPen(TextColor);
            P->drawText(QRect(At, QPoint(R.right() - 4, R.bottom())), Qt::TextWordWrap, T);
        } else {
            PaintHTML(*P, At, FOwner->RowMarkup(Row), Item.Font(), TextColor);
        }
        P->restore();
    }

private:
    TKELMCombobox* FOwner;
};

} // namespace

// Walks the outline clockwise from the top left, drawing each corner either as a quarter circle or
// as a plain point. The same path serves for filling and for the border, so the two fit each
// other.
QPainterPath RoundedPath(const QRectF& Rect, qreal Radius, TFillRoundingType Type) {
    QPainterPath Path;
    // A radius beyond half of the shorter side would make the arcs overlap. A rectangle of 100 by
    // 28 with radius 20 is drawn with 14, which gives half circles at both ends.
    Radius = std::min({Radius, Rect.width() / 2, Rect.height() / 2});
    if (Radius <= 0 || Type == rtNone) {
        Path.addRect(Rect);
        return Path;
    }
    const bool TopLeft = Type == rtTop || Type == rtBoth || Type == rtLeft;
    const bool TopRight = Type == rtTop || Type == rtBoth || Type == rtRight;
    const bool BottomRight = Type == rtBottom || Type == rtBoth || Type == rtRight;
    const bool BottomLeft = Type == rtBottom || Type == rtBoth || Type == rtLeft;
    const qreal D = 2 * Radius;
    const qreal L = Rect.left(), T = Rect.top(), R = Rect.right(), B = Rect.bottom();
    // The start leaves room for the top left arc, which is drawn last and ends exactly here.
    Path.moveTo(L + (TopLeft ? Radius : 0), T);
    if (TopRight) {
        Path.lineTo(R - Radius, T);
        // Qt counts angles counter-clockwise from three o'clock. The arc starts at 90, the top of
        // the circle, and turns -90 to end on the right side, where the next line begins; the
        // other corners follow the same pattern.
        Path.arcTo(R - D, T, D, D, 90, -90);
    } else {
        Path.lineTo(R, T);
    }
    if (BottomRight) {
        Path.lineTo(R, B - Radius);
        Path.arcTo(R - D, B - D, D, D, 0, -90);
    } else {
        Path.lineTo(R, B);
    }
    if (BottomLeft) {
        Path.lineTo(L + Radius, B);
        Path.arcTo(L, B - D, D, D, 270, -90);
    } else {
        Path.lineTo(L, B);
    }
    if (TopLeft) {
        Path.lineTo(L, T + Radius);
        Path.arcTo(L, T, D, D, 180, -90);
    }
    Path.closeSubpath();
    return Path;
}

// The search box's panel: its fill with the chosen corners rounded, the magnifier 8 pixels from
// the left, then the underline of the focused search edit.
class TKELMFilterPanel : public TAdvSmoothPanel {
public:
    // The filter creates this panel before its edit, so the handlers below test Edit() for null.
    TKELMFilterPanel(TKELMComboBoxFilter& Filter, QWidget* Parent) : TAdvSmoothPanel(Parent), FFilter(Filter) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts a one-pixel border on pixel centres; on whole coordinates
        // antialiasing would smear it over two pixels.
        const QPainterPath Path =
            RoundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), FFilter.Rounding(), FFilter.RoundingType());
        const bool Focused = FFilter.Edit() && FFilter.Edit()->hasFocus();
        // With the focus the panel takes the plain background, the colour UpdateHover gives a
        // focused edit, so panel and edit look like one field.
        P.fillPath(Path, ToQColor(Focused ? FFilter.BackgroundColor() : Fill().Color()));
        if (FFilter.BorderWidth() > 0) {
            P.setPen(QPen(ToQColor(FFilter.BorderColor()), FFilter.BorderWidth()));
            P.drawPath(Path);
        }
        const TAdvGDIPPicture& Picture = FFilter.PictureSearch();
        if (!Picture.Empty())
            P.drawImage(8, (height() - Picture.Height()) / 2, Picture.Image());
        FFilter.OnDrawFilter(P);
    }
    void resizeEvent(QResizeEvent* Event) override {
        TAdvSmoothPanel::resizeEvent(Event);
        // The edit starts at 25 to clear the magnifier at 8 and ends 2 pixels before the right
        // edge. A panel 28 high leaves it 28 - 12 = 16 pixels, and the lower bound of 1 keeps a
        // tiny panel from producing a negative size.
        if (FFilter.Edit())
            FFilter.Edit()->setGeometry(25, 6, std::max(width() - 27, 1), std::max(height() - 12, 1));
    }
    void MouseEnter() override {
        TAdvSmoothPanel::MouseEnter();
        // Moving from the panel onto its own edit also leaves the panel, so UpdateHover looks at
        // what is under the cursor and does not rely on which event came.
        FFilter.UpdateHover();
    }
    void MouseLeave() override {
        TAdvSmoothPanel::MouseLeave();
        FFilter.UpdateHover();
    }

private:
    TKELMComboBoxFilter& FFilter;
};

// ---------------------------------------------------------------------------------------------
// Look records

void TSettingList::Assign(const TSettingList& Source) {
    // Copies value by value through the setters, so this record's own OnChange stays attached; the
    // source's handler is not taken over.
    SetBackgroundColor(Source.BackgroundColor());
    SetBorderColor(Source.BorderColor());
    SetRound(Source.Round());
    SetVerticalSpacing(Source.VerticalSpacing());
    SetHorizontalSpacing(Source.HorizontalSpacing());
    SetMaxCountVisibleItems(Source.MaxCountVisibleItems());
    SetRoundingType(Source.RoundingType());
    SetPaddingTop(Source.PaddingTop());
    SetShadowOffset(Source.ShadowOffset());
    SetShadowColor(Source.ShadowColor());
    SetShadowType(Source.ShadowType());
    SetHeight(Source.Height());
    SetAutoHeight(Source.AutoHeight());
}

void TSettingListItem::SetFont(const QFont& Value) {
    // A font that is not installed is ignored and the old one stays. The test for an equal font
    // matters because a change makes the combo box rebuild its whole list.
    if (!IsFontInstalled(Value) || FFont == Value)
        return;
    FFont = Value;
    Changed();
}

void TSettingListItem::Assign(const TSettingListItem& Source) {
    SetBackgroundColor(Source.BackgroundColor());
    SetBorderColor(Source.BorderColor());
    SetBorderWidth(Source.BorderWidth());
    SetHeight(Source.Height());
    SetRound(Source.Round());
    SetCaptionTop(Source.CaptionTop());
    SetCaptionLeft(Source.CaptionLeft());
    SetFont(Source.Font());
}

void TSettingSelectedItem::Assign(const TSettingSelectedItem& Source) {
    SetColor(Source.Color());
    SetBorderColor(Source.BorderColor());
    SetBorderWidth(Source.BorderWidth());
    SetRound(Source.Round());
    SetRoundingType(Source.RoundingType());
}

// ---------------------------------------------------------------------------------------------
// Rows

TKELMListModel::TKELMListModel(TKELMCombobox* Owner) : QAbstractListModel(Owner), FOwner(Owner) {}

// Qt asks for children of rows too; a flat list must answer 0 for a valid parent. The placeholder
// counts as one extra row after the real ones.
int TKELMListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FRows.size()) + (FPlaceholder ? 1 : 0);
}

// The model keeps no texts. It asks the combo box, so the text Qt sees is the same one the row
// delegate paints.
QVariant TKELMListModel::data(const QModelIndex& Index, int Role) const {
    if (Role == Qt::DisplayRole)
        return FOwner->RowText(Index.row());
    return {};
}

// Rows holds item indexes in display order: for apple, pear, grape and the search text ap it is
// {0, 2}. The begin and end calls must enclose the change so that the view drops what it knew
// about the old rows. A reset also clears the view's current row, so RebuildList and ApplyFilter
// set it again afterwards.
void TKELMListModel::Reset(std::vector<int> Rows, const QString& FilterText, bool Placeholder) {
    beginResetModel();
    FRows = std::move(Rows);
    FFilter = FilterText;
    FPlaceholder = Placeholder;
    endResetModel();
}

// Row counts displayed rows, and the placeholder is refused because it has no entry in FRows.
// Since the item list loses an element as well, indexes above the removed one move down: {0, 2, 5}
// without row 1 becomes {0, 4}.
void TKELMListModel::RemoveRow(int Row) {
    if (Row < 0 || Row >= int(FRows.size()))
        return;
    beginRemoveRows({}, Row, Row);
    const int Choice = FRows[Row];
    FRows.erase(FRows.begin() + Row);
    for (int& R : FRows)
        if (R > Choice)
            --R;
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------------
// The list

TKELMListBox::TKELMListBox(TKELMCombobox* Owner, QWidget* Parent) : QListView(Parent), FOwner(Owner) {
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // The scroll bar then counts rows and not pixels, and a whole row sits at the top.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Long lists are laid out 200 rows at a time, so the window keeps reacting while the rest
    // follows.
    setLayoutMode(Batched);
    setBatchSize(200);
}

void TKELMListBox::RowSelected(int Row) {
    // The list's item-selected event: a row chosen by a press or by the keys, never the
    // placeholder.
    if (Row < 0 || FOwner->ListModel()->IsPlaceholder(Row))
        return;
    // The current row may already be right because the mouse moved over it before the press; the
    // event below is raised in both cases.
    if (currentIndex().row() != Row)
        setCurrentIndex(FOwner->ListModel()->index(Row));
    if (FOwner->OnItemSelected)
        FOwner->OnItemSelected(this, Row);
}

void TKELMListBox::keyPressEvent(QKeyEvent* Event) {
    auto* M = FOwner->ListModel();
    if (M->rowCount() == 0 || M->IsPlaceholder(0))
        return;
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        FOwner->ChooseRow(currentIndex().row());
        return;
    }
    // Qt decides what a key does to the current row; comparing before and after reports just a
    // real move, so Down on the last row raises nothing.
    const int Before = currentIndex().row();
    QListView::keyPressEvent(Event);
    if (currentIndex().row() != Before)
        RowSelected(currentIndex().row());
}

void TKELMListBox::mousePressEvent(QMouseEvent* Event) {
    const QPoint Pos = Event->position().toPoint();
    if (FOwner->OnMouseDown)
        FOwner->OnMouseDown(this, Event->button(), Pos);
    if (Event->button() != Qt::LeftButton)
        return QListView::mousePressEvent(Event);
    // These three fields live in the combo box because DropDown, ToggleList and ChooseRow reset
    // them as well. A release counts as a choice when the press also happened in this list.
    FOwner->FIsMouseDown = true;
    FOwner->FIsMouseMoved = false;
    FOwner->FClick = Pos;
    const QModelIndex Under = indexAt(Pos);
    if (Under.isValid())
        RowSelected(Under.row());
    viewport()->update();
}

void TKELMListBox::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint Pos = Event->position().toPoint();
    // A movement of up to 2 pixels in each direction is still a click: from a press at (10, 10), a
    // move to (12, 12) keeps the choice and (13, 10) turns it into a drag.
    if (FOwner->FIsMouseDown && (Event->buttons() & Qt::LeftButton) &&
        (std::abs(Pos.x() - FOwner->FClick.x()) > 2 || std::abs(Pos.y() - FOwner->FClick.y()) > 2))
        FOwner->FIsMouseMoved = true;
    if (FOwner->OnMouseMove)
        FOwner->OnMouseMove(this, Event->buttons(), Pos);
    const QModelIndex Under = indexAt(Pos);
    // Hovering moves the current row without raising OnItemSelected. ItemIndex reads the same
    // current row, so while the list is open it follows the mouse although the text has not
    // changed.
    if (Under.isValid() && !FOwner->ListModel()->IsPlaceholder(Under.row()) && Under != currentIndex())
        setCurrentIndex(Under);
}

void TKELMListBox::mouseReleaseEvent(QMouseEvent* Event) {
    if (FOwner->OnMouseUp)
        FOwner->OnMouseUp(this, Event->button(), Event->position().toPoint());
    if (Event->button() != Qt::LeftButton)
        return QListView::mouseReleaseEvent(Event);
    const bool Pressed = FOwner->FIsMouseDown;
    // Cleared before the tests below, so that a release without a choice does not leave a press
    // pending.
    FOwner->FIsMouseDown = false;
    const QModelIndex Under = indexAt(Event->position().toPoint());
    if (!Under.isValid() || !Pressed || FOwner->FIsMouseMoved ||
        FOwner->ListModel()->IsPlaceholder(Under.row()))
        return;
    // Raised while the list is still open; ChooseRow closes it and writes the text.
    if (FOwner->OnItemClick)
        FOwner->OnItemClick(this, Under.row());
    FOwner->FIsMouseMoved = false;
    FOwner->ChooseRow(Under.row());
}

// Does not set the pressed flag, so the release that ends a double click is not taken for another
// choice.
void TKELMListBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QModelIndex Under = indexAt(Event->position().toPoint());
    if (Under.isValid() && FOwner->OnItemDblClick)
        FOwner->OnItemDblClick(this, Under.row());
}

// ---------------------------------------------------------------------------------------------
// The drop-down window

TParentListForm::TParentListForm(TKELMCombobox* Owner)
    : QWidget(Owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), FOwner(Owner) {
    // The window must be see-through for the rounded corners and the painted shadow to show what
    // lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(1, 1, 1, 1);
    Layout->setSpacing(0);
}

void TParentListForm::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    auto& L = FOwner->SettingList();
    const int Off = std::max(L.ShadowOffset(), 0);
    // The body leaves the shadow its offset: right and bottom, bottom only, or all around.
    QRectF Body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Starts as the full area. The surrounding shadow keeps it and shows around the shrunken body,
    // while the other two kinds replace it by a shifted copy of the body.
    QRectF Shadow = Body;
    switch (L.ShadowType()) {
    case stRightBottom:
        // With an offset of 4 the body loses 4 pixels on the right and at the bottom and the
        // shadow is the body moved by 4, so both end inside the window. ApplyListLook keeps the
        // same room free from the child widgets.
        Body.adjust(0, 0, -Off, -Off);
        Shadow = Body.translated(Off, Off);
        break;
    case stBottom:
        Body.adjust(0, 0, 0, -Off);
        Shadow = Body.translated(0, Off);
        break;
    case stSurround:
        Body.adjust(Off / 2.0, Off / 2.0, -Off / 2.0, -Off / 2.0);
        break;
    }
    // The window's see-through colour draws no shadow.
    if (Off > 0 && L.ShadowColor() != 0xF0FFFF && L.ShadowColor() != clNone)
        P.fillPath(RoundedPath(Shadow, L.Round(), L.RoundingType()), ToQColor(L.ShadowColor()));
    const QPainterPath Path = RoundedPath(Body, L.Round(), L.RoundingType());
    P.fillPath(Path, ToQColor(L.BackgroundColor()));
    P.setPen(ToQColor(L.BorderColor()));
    P.drawPath(Path);
    // A list rounded at the bottom only looks open towards the field above it.
    if (L.RoundingType() == rtBottom) {
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setPen(ToQColor(L.BackgroundColor()));
        P.drawLine(1, 0, width() - Off - 2, 0);
    }
}

void TParentListForm::mousePressEvent(QMouseEvent* Event) {
    // A press on the combo box that owns us closes the list without reaching the combo box again,
    // so its button toggles instead of reopening.
    const QPoint Global = Event->globalPosition().toPoint();
    if (!rect().contains(Event->position().toPoint()) &&
        QRect(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size()).contains(Global))
        setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(Event);
}

// Runs however the popup closes. CloseUp holds FClosing while it hides the window, so OnCloseUp is
// raised when Qt closes the popup itself, as on a press outside. The field is repainted because
// its colours depend on the list being open.
void TParentListForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    FOwner->FLook.HideBalloon();
    if (!FOwner->FClosing && FOwner->OnCloseUp)
        FOwner->OnCloseUp(FOwner);
    FOwner->update();
}

// ---------------------------------------------------------------------------------------------
// The open-list button

TKELMComboButton::TKELMComboButton(QWidget* Parent) : QWidget(Parent) {
    setCursor(Qt::ArrowCursor);
}

void TKELMComboButton::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.fillRect(rect(), ToQColor(Color));
    // A missing image list or an index outside it falls through to the drawn arrow.
    if (Images && ImageIndex >= 0 && ImageIndex < Images->Count()) {
        Images->Draw(P, (width() - Images->Width()) / 2, (height() - Images->Height()) / 2, ImageIndex,
                     isEnabled());
        return;
    }
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(isEnabled() ? QColor(0x75, 0x6D, 0x58) : QColor(0xBA, 0xB6, 0xAE), 1.6));
    // On a button of 24 by 24 the centre is (12, 12) and the arrow runs from (8, 10) over (12, 14)
    // to (16, 10).
    const QPointF C(width() / 2.0, height() / 2.0);
    P.drawPolyline(QPolygonF{C + QPointF(-4, -2), C + QPointF(0, 2), C + QPointF(4, -2)});
}

void TKELMComboButton::mousePressEvent(QMouseEvent* Event) {
    // Reacts to the press and not to the release, so the list opens at once.
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------
// The search box

TKELMComboBoxFilter::TKELMComboBoxFilter(TKELMCombobox* Owner) : FOwner(Owner) {
    // The panel becomes a child of the drop-down window, so that window has to exist before the
    // filter is created. It stays hidden until Apply shows it.
    FContainer = new TKELMFilterPanel(*this, Owner->ParentList());
    FContainer->setFixedHeight(28);
    FContainer->Fill().SetRounding(3);
    FContainer->Fill().SetBorderColor(BorderColor());
    SetFillColors(*FContainer, BackgroundColor());
    FEdit = new KELMCombobox::TKELMMaskEdit(Owner, FContainer, true);
    FEdit->setGeometry(25, 6, 100, 16);
    FEdit->setFrame(false);
    FillEdit(FEdit, BackgroundHoverColor());
    FFont = FEdit->font();
    FPictureSearch.OnChange = [this] { Changed(); };
    // The edit is also the context object of the connection, so the link ends with the edit and no
    // call arrives after its death.
    QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this] { EditChanged(); });
    FContainer->hide();
}

TAdvSmoothPanel* TKELMComboBoxFilter::Container() const {
    return FContainer;
}

void TKELMComboBoxFilter::SetFont(const QFont& Value) {
    if (!IsFontInstalled(Value) || FFont == Value)
        return;
    FFont = Value;
    Changed();
}

// Pushes the stored settings into the widgets. The combo box hangs it on OnChange and calls it
// again before the list opens, so it must be harmless to repeat.
void TKELMComboBoxFilter::Apply() {
    SetFillColors(*FContainer, BackgroundColor());
    FContainer->Fill().SetBorderColor(BorderColor());
    FContainer->Fill().SetBorderWidth(BorderWidth());
    FContainer->Fill().SetRounding(Rounding());
    FEdit->SetEmptyText(EmptyText());
    FEdit->setFont(FFont);
    FillEdit(FEdit, BackgroundColor());
    // 32767 is the length QLineEdit allows by default, so zero or a negative number means no limit
    // of our own.
    FEdit->setMaxLength(MaxLength() > 0 ? MaxLength() : 32767);
    FContainer->setVisible(Visible());
    // setText raises textChanged and moves the caret to the end, so an equal text must not be set
    // again.
    if (FEdit->text() != FilterText())
        FEdit->setText(FilterText());
    if (FEdit->hasFocus())
        FContainer->repaint();
    else
        FContainer->update();
}

void TKELMComboBoxFilter::OnDrawFilter(QPainter& Canvas) {
    if (!FEdit->hasFocus())
        return;
    FillEdit(FEdit, BackgroundColor());
    // The underline: LineHeight thick, its top LineHeight + 1 pixels above the bottom (a zero
    // height still draws a hairline).
    const int H = LineHeight();
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setPen(QPen(ToQColor(LineColor()), H));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(QRectF(0, FContainer->height() - (H + 1), FContainer->width(), H));
    Canvas.restore();
}

// The focus counts as hovering. A focused edit still gets the plain background, because the panel
// paints itself in that colour too while its edit has the focus.
void TKELMComboBoxFilter::UpdateHover() {
    QWidget* Under = WindowUnderCursor();
    const bool Hover = Under == FContainer || Under == FEdit || FEdit->hasFocus();
    const TColor Color = Hover ? BackgroundHoverColor() : BackgroundColor();
    SetFillColors(*FContainer, Color);
    FillEdit(FEdit, FEdit->hasFocus() ? BackgroundColor() : Color);
    FContainer->update();
}

// The list is narrowed first, so a handler of OnFilterProcessed already sees the resulting rows.
void TKELMComboBoxFilter::ProcessFilter(const QString& FilterValue) {
    FOwner->ApplyFilter(FilterValue);
    if (FOwner->OnFilterProcessed)
        FOwner->OnFilterProcessed(FContainer, FilterValue);
}

// Works on a copy that a handler may change or forbid, then decides whether to search. A search
// starts at two characters: typing a does nothing, ab narrows the list. Going back to a single
// character while the list is narrowed ends the search, empties the edit and brings all rows back.
void TKELMComboBoxFilter::EditChanged() {
    if (!Visible() || FInFlow)
        return;
    bool IsAllow = true;
    QString S = FEdit->text();
    if (FOwner->OnFilterChange)
        FOwner->OnFilterChange(FOwner, S, IsAllow);
    const int Break = S.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (Break >= 0)
        S.truncate(Break);
    // Both tests are needed: a search text that every item contains narrows nothing in number, yet
    // the filter is still in force.
    const bool Narrowed = FOwner->ListModel()->rowCount() != FOwner->Items().size() ||
                          !FOwner->ListModel()->FilterText().isEmpty();
    if (Narrowed && S.size() == 1)
        S.clear();
    if (IsAllow && (Narrowed || S.size() >= 2)) {
        ProcessFilter(S);
        if (FEdit->text() != S) {
            // setText raises textChanged again; the flag keeps that call from starting a second
            // search.
            FInFlow = true;
            FEdit->setText(S);
            FEdit->setCursorPosition(S.size());
            FInFlow = false;
        }
    }
}

// The focus stays in the search edit while these keys act on the list. True means the key is used
// up and must not reach the edit.
bool TKELMComboBoxFilter::EditKeyDown(int Key) {
    auto* List = FOwner->ListBox();
    auto* M = FOwner->ListModel();
    const int Count = M->rowCount();
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        if (Count == 0)
            return true;
        // With no current row, -1, both directions end at row 0. The empty list had to return
        // earlier, because std::clamp needs a lower bound that is not above the upper one.
        const int Target =
            std::clamp(List->currentIndex().row() + (Key == Qt::Key_Up ? -1 : 1), 0, Count - 1);
        if (!M->IsPlaceholder(Target))
            List->setCurrentIndex(M->index(Target));
        return true;
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Tab) {
        const int Row = List->currentIndex().row();
        // With no current row, or on the placeholder, the key is swallowed and the list stays
        // open.
        if (Row >= 0 && !M->IsPlaceholder(Row))
            FOwner->ChooseRow(Row);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The inner edit

KELMCombobox::TKELMMaskEdit::TKELMMaskEdit(TKELMCombobox* Owner, QWidget* Parent, bool IsSearch)
    : QLineEdit(Parent), FKELMCombobox(Owner), FIsSearch(IsSearch) {
    setFrame(false);
    // The standard menu would call QLineEdit's own paste and cut, past the number checks in
    // PasteText and Cut.
    setContextMenuPolicy(Qt::NoContextMenu);
}

KELMCombobox::TKELMMaskEdit::~TKELMMaskEdit() {
    FKELMCombobox = nullptr;
}

void KELMCombobox::TKELMMaskEdit::SetEmptyText(const QString& Value) {
    if (FEmptyText == Value)
        return;
    FEmptyText = Value;
    update();
}

bool KELMCombobox::TKELMMaskEdit::event(QEvent* Event) {
    // Tab is ours (a beep in the field, a choice in the search box), not focus navigation.
    if (Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) {
            // Caught here because QWidget::event moves the focus on Tab before keyPressEvent is
            // called. Returning true ends the key; keyPressEvent then decides by the kind of edit.
            keyPressEvent(Key);
            return true;
        }
    }
    return QLineEdit::event(Event);
}

// Takes the key through several stages: clipboard shortcuts, the search box's own keys, navigation
// and deletion, the window's OnKeyDown, the minus sign, the character rules and at last QLineEdit.
// Each stage may end the key, so their order decides who gets to see it.
void KELMCombobox::TKELMMaskEdit::keyPressEvent(QKeyEvent* Event) {
    auto* C = FKELMCombobox;
    if (!C)
        return QLineEdit::keyPressEvent(Event);
    // Both shortcuts are matched before anything else, so OnKeyDown does not see them and the text
    // goes through the checks in PasteText and Cut.
    if (Event->matches(QKeySequence::Paste))
        return Paste();
    if (Event->matches(QKeySequence::Cut))
        return Cut();
    if (FIsSearch) {
        if (C->FFilter->EditKeyDown(Event->key()))
            return;
        return QLineEdit::keyPressEvent(Event);
    }
    // A copy that can be set to 0 to mark the key as dealt with. OnKeyDown is still called then
    // and is given the 0.
    int Key = Event->key();
    const int Pos = cursorPosition();
    // IsCanDelete counts characters from 1. With the caret at 1 in 123, Backspace passes 1 for the
    // first character and Delete, further down, passes 2 for the second.
    if (Key == Qt::Key_Backspace && !C->IsCanDelete(Pos))
        Key = 0;
    else if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
        MessageBeep();
        Key = 0;
    } else if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        C->StepItem(Key == Qt::Key_Down);
        Key = 0;
    } else if (Key == Qt::Key_Delete && !C->IsCanDelete(Pos + 1))
        Key = 0;
    if (C->OnKeyDown)
        C->OnKeyDown(this, Key, Event->modifiers());
    // Ctrl+A selects the whole text whatever a window's key filter says: what is typed next
    // replaces it.
    if (Event->matches(QKeySequence::SelectAll)) {
        if (C->Style() == kcsDropDown)
            selectAll();
        return;
    }
    if (Key == 0)
        return;
    // Enter acts like Tab in such a field; with Ctrl or Alt it keeps its other meaning.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && C->ReturnTab() &&
        !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        C->focusNextPrevChild(true);
        return;
    }
    if (Event->modifiers() & Qt::ControlModifier) {
        if (Key == Qt::Key_A) {
            if (C->Style() == kcsDropDown)
                selectAll();
            return;
        }
        return QLineEdit::keyPressEvent(Event);
    }

    // The typed character, as the key-press rules see it.
    QChar Ch;
    // The character rules know Enter and Backspace by their control codes 13 and 8, so these come
    // from the key and not from the event's text.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        Ch = QChar(13);
    else if (Key == Qt::Key_Backspace)
        Ch = QChar(8);
    else if (!Event->text().isEmpty())
        Ch = Event->text().at(0);
    // Keys without a character, such as the arrows and Home, skip the entry rules.
    if (Ch.isNull())
        return QLineEdit::keyPressEvent(Event);
    if (Ch == QChar(13) && !C->ReturnLines()) {
        Event->ignore(); // Enter still reaches the dialog's default button
        return;
    }
    // A minus in an amount of a field that takes none goes in as typed: the field says why not.
    if (Ch == QLatin1Char('-') && (C->Signed() || !C->IsTypedAmount())) {
        if (C->Signed() && (C->Text().isEmpty() || (hasSelectedText() && selectionStart() == 0))) {
            // Typed over a leading selection, or into an empty field, the minus starts a negative
            // number: what follows is typed after it.
            QString Rest = C->Text().mid(selectedText().size());
            // A sign already present must not be doubled. In 123 with 12 selected the rest is 3,
            // so the text becomes -3 with the caret behind the minus.
            if (Rest.startsWith(QLatin1Char('-')))
                Rest.remove(0, 1);
            C->SetText(QLatin1Char('-') + Rest);
            setCursorPosition(1);
        } else if (C->Signed()) {
            // Elsewhere in the text the minus switches the sign and the caret moves with its
            // digit: 25 with the caret at 1 becomes -25 with the caret at 2, and a second minus
            // restores both. A selection starting at 0 was handled above, so moving its start back
            // by one cannot go below 0.
            QString T = C->Text();
            int Caret = cursorPosition();
            const int SelLength = selectedText().size();
            const int SelFrom = hasSelectedText() ? selectionStart() : -1;
            if (T.startsWith(QLatin1Char('-'))) {
                T.remove(0, 1);
                --Caret;
            } else {
                T.prepend(QLatin1Char('-'));
                ++Caret;
            }
            C->SetText(T);
            if (SelFrom >= 0)
                setSelection(SelFrom + (T.startsWith(QLatin1Char('-')) ? 1 : -1), SelLength);
            else
                setCursorPosition(std::clamp(Caret, 0, int(T.size())));
        }
        return;
    }
    // Takes the character by reference and may replace it, turning a point or comma into the
    // locale's decimal separator.
    if (!C->IsValidChar(Ch)) {
        MessageBeep();
        return;
    }
    if (Ch == QChar(8) && !C->IsCanDelete(cursorPosition()))
        return;
    if (C->OnKeyPress)
        C->OnKeyPress(this, Ch);
    // A character that is null after the handler ends the key here.
    if (Ch.isNull())
        return;
    // QLineEdit inserts the event's text, not our character, so a changed one needs an event of
    // its own. In a locale with a decimal comma a typed point goes in as a comma this way. Control
    // codes keep the original event.
    if (Ch.unicode() >= 32 && Ch != (Event->text().isEmpty() ? QChar() : Event->text().at(0))) {
        QKeyEvent Changed(QEvent::KeyPress, Key, Event->modifiers(), QString(Ch));
        return QLineEdit::keyPressEvent(&Changed);
    }
    QLineEdit::keyPressEvent(Event);
}

void KELMCombobox::TKELMMaskEdit::keyReleaseEvent(QKeyEvent* Event) {
    QLineEdit::keyReleaseEvent(Event);
    if (FKELMCombobox && !FIsSearch && FKELMCombobox->OnKeyUp)
        FKELMCombobox->OnKeyUp(this, Event->key());
}

void KELMCombobox::TKELMMaskEdit::Paste() {
    PasteText(QApplication::clipboard()->text());
}

void KELMCombobox::TKELMMaskEdit::mouseReleaseEvent(QMouseEvent* Event) {
    // Text from the middle button, like dropped text, takes the same checks as Paste.
    if (!PasteOnMiddleButton(this, Event, [this](const QString& Text) { PasteText(Text); }))
        QLineEdit::mouseReleaseEvent(Event);
}

void KELMCombobox::TKELMMaskEdit::dropEvent(QDropEvent* Event) {
    PasteOnDrop(this, Event, [this](const QString& Text) { PasteText(Text); });
}

// Builds the text the edit would hold after the paste and checks that; the edit itself is not
// touched until everything has passed.
void KELMCombobox::TKELMMaskEdit::PasteText(const QString& Clip) {
    auto* C = FKELMCombobox;
    if (isReadOnly() || Clip.isEmpty() || !C)
        return;
    // The paste ends at the first carriage return, so one line of a copied table or paragraph goes
    // in.
    const QString T =
        Clip.left(Clip.indexOf(QLatin1Char('\r')) >= 0 ? Clip.indexOf(QLatin1Char('\r')) : Clip.size());
    QString S = text();
    const int From = hasSelectedText() ? selectionStart() : cursorPosition();
    S.replace(From, selectedText().size(), T);
    // Refused as a whole; QLineEdit would otherwise cut the text silently at its limit.
    if (C->MaxLength() > 0 && S.size() > C->MaxLength())
        return;
    bool IsAllow = true;
    if (C->OnClipboardPaste)
        C->OnClipboardPaste(this, S, IsAllow);
    const QChar Dec = DecimalSeparator();
    if (IsAllow && C->IsTypedAmount()) {
        // An amount goes in as it came: ReadTyped tells what is wrong with it.
        IsAllow = C->WholeDigitsFit(S);
    } else if (IsAllow && C->EditType() == kstInteger) {
        // Spaces are taken out of the checked copy alone. The inserted text still has them, and
        // EditChanged removes them once they are in the edit.
        S.remove(QLatin1Char(' '));
        int V = 0;
        IsAllow = ToInt(S, &V) && C->InRange(V, true);
    } else if (IsAllow && C->EditType() == kstFloat) {
        S.remove(QLatin1Char(' '));
        if (!S.contains(Dec))
            S.replace(QLatin1Char('.'), Dec).replace(QLatin1Char(','), Dec);
        double V = 0;
        IsAllow = ToFloat(S, &V) && C->InRange(V, false);
        if (IsAllow) {
            // Writing the number out again drops trailing zeros, so 2.500 becomes 2.5 and counts
            // as one decimal against Precision.
            S = QLocale().toString(V, 'g', 15);
            const int D = S.indexOf(Dec);
            const int Digits = C->MaxDigitLength();
            if (D < 0)
                IsAllow = Digits <= 0 || S.size() <= Digits;
            else
                IsAllow =
                    (Digits <= 0 || D <= Digits) && S.size() - D - 1 <= C->Precision() && C->Precision() > 0;
        }
    }
    // insert replaces the selection and keeps the undo history, which setText would clear.
    if (IsAllow)
        insert(T);
}

void KELMCombobox::TKELMMaskEdit::Cut() {
    auto* C = FKELMCombobox;
    if (isReadOnly() || !hasSelectedText() || !C)
        return;
    // Copied before the checks, so the text reaches the clipboard even when what would remain is
    // refused.
    QApplication::clipboard()->setText(selectedText());
    QString S = text();
    S.remove(selectionStart(), selectedText().size());
    // An empty rest and any type other than the two numbers need no check, so the selection is
    // simply deleted.
    if (S.isEmpty() || (C->EditType() != kstInteger && C->EditType() != kstFloat)) {
        del();
        return;
    }
    if (C->EditType() == kstInteger) {
        int V = 0;
        // The rest must still be a number within the checked bounds, or the field stays as it was.
        // Cutting 12 out of 1250 leaves 50, which a checked minimum of 100 forbids.
        if (ToInt(S, &V) && C->InRange(V, true))
            setText(QString::number(V));
        return;
    }
    double V = 0;
    if (!ToFloat(S, &V) || !C->InRange(V, false))
        return;
    const int D = S.indexOf(DecimalSeparator());
    if (C->MaxDigitLength() > 0 && (D < 0 ? S.size() : D) > C->MaxDigitLength())
        return;
    setText(QLocale().toString(V, 'g', 15));
}

void KELMCombobox::TKELMMaskEdit::paintEvent(QPaintEvent* Event) {
    QLineEdit::paintEvent(Event);
    // The hint text shows in an empty edit without the focus, so it is gone as soon as the user
    // can type.
    if (!text().isEmpty() || FEmptyText.isEmpty() || hasFocus())
        return;
    QPainter P(this);
    P.setPen(ToQColor(clGray));
    P.setFont(font());
    const QRect R = rect().adjusted(3, 1, 0, 0);
    P.drawText(R, Qt::AlignLeft | Qt::AlignVCenter, FEmptyText);
}

void KELMCombobox::TKELMMaskEdit::focusInEvent(QFocusEvent* Event) {
    QLineEdit::focusInEvent(Event);
    if (FKELMCombobox && FIsSearch)
        FKELMCombobox->FFilter->UpdateHover();
    if (FKELMCombobox) {
        if (!FIsSearch)
            FKELMCombobox->TellWhileWorking();
        // The combo box picks its frame colours by the focus of this edit, so it has to paint
        // again.
        FKELMCombobox->update();
    }
}

void KELMCombobox::TKELMMaskEdit::focusOutEvent(QFocusEvent* Event) {
    QLineEdit::focusOutEvent(Event);
    if (!FKELMCombobox)
        return;
    if (FIsSearch) {
        FKELMCombobox->FFilter->UpdateHover();
        return;
    }
    // Opening our own list moves the focus into it; that is not leaving the control.
    if (Event->reason() != Qt::PopupFocusReason && !FKELMCombobox->IsDroppedDown()) {
        // DoExit may rewrite the number, so it runs before the message is considered and the
        // message then concerns the final text.
        FKELMCombobox->DoExit();
        FKELMCombobox->TellWhileWorking();
    }
    FKELMCombobox->update();
}

void KELMCombobox::TKELMMaskEdit::mousePressEvent(QMouseEvent* Event) {
    QLineEdit::mousePressEvent(Event);
    if (!FIsSearch && FKELMCombobox && Event->button() == Qt::LeftButton)
        FKELMCombobox->ClickAction();
}

// ---------------------------------------------------------------------------------------------
// The combo box

TKELMCombobox::TKELMCombobox(QWidget* Parent) : TAdvSmoothPanel(Parent) {
    resize(253, FieldHeight);
    setFixedHeight(FieldHeight);
    Fill().SetRounding(3);
    setFocusPolicy(Qt::StrongFocus);

    // The order of creation matters: the list and the search box are placed in this window, the
    // filter's constructor asks for it, and the scroll look set further down needs the list.
    FParentList = new TParentListForm(this);
    FModel = new TKELMListModel(this);
    FListBox = new TKELMListBox(this, FParentList);
    FListBox->setModel(FModel);
    FListBox->setItemDelegate(new TRowDelegate(this));
    FListBox->setUniformItemSizes(true);
    FFilter = new TKELMComboBoxFilter(this);
    FParentList->layout()->addWidget(FFilter->Container());
    FParentList->layout()->addWidget(FListBox);
    SetScrollColor(0xB8C3CC);

    // The change handlers are attached once the widgets they touch exist. A change of the row look
    // rebuilds the list because font and height alter the row sizes, while the selected row's look
    // just repaints.
    FAppearance.OnChange = [this] {
        ApplyBorderColor(FAppearance.BorderColor());
        ApplyBackgroundColor(FAppearance.BackgroundColor());
        ReDraw();
    };
    FValueConstraints.OnChange = [this] { update(); };
    FSettingListItem.OnChange = [this] { RebuildList(); };
    FSettingList.OnChange = [this] {
        ApplyListLook();
        FListBox->viewport()->update();
    };
    FSettingSelectedItem.OnChange = [this] { FListBox->viewport()->update(); };
    FFilter->OnChange = [this] { FFilter->Apply(); };

    FEdit = new KELMCombobox::TKELMMaskEdit(this, this, false);
    FEdit->setFocusPolicy(Qt::ClickFocus);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChanged(); });

    FStaticText = new QLabel(this);
    FStaticText->setTextFormat(Qt::PlainText);
    FStaticText->setAutoFillBackground(true);
    FStaticText->setFocusPolicy(Qt::ClickFocus);
    // QLabel has no click of its own to report; eventFilter picks up the press that opens the
    // list.
    FStaticText->installEventFilter(this);
    FStaticText->hide();

    FButtonOpenList = new TKELMComboButton(this);
    FButtonOpenList->OnClick = [this] { ToggleList(); };
    // Hidden until RebuildList finds at least one row to show.
    FButtonOpenList->hide();

    FLook.AddSurface(FEdit);
    FLook.AddSurface(FStaticText);
    ApplyBackgroundColor(FAppearance.BackgroundColor());
    ApplyBorderColor(FAppearance.BorderColor());
}

TKELMCombobox::~TKELMCombobox() {
    // These handlers capture this object and reach into widgets that are about to go, so they are
    // detached first.
    FFilter->OnChange = nullptr;
    FSettingListItem.OnChange = nullptr;
    FAppearance.OnChange = nullptr;
    // Keeps the closing window from raising OnCloseUp on an object that is half destroyed.
    FClosing = true;
    // The search panel is a child of this window and holds a reference to the filter, so the
    // window must go before the filter does. The null afterwards makes IsDroppedDown answer false.
    delete FParentList;
    FParentList = nullptr;
    delete FFilter;
}

void TKELMCombobox::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    LayoutValue();
}

void TKELMCombobox::LayoutValue() {
    // At the standard size of 253 by 28 the button starts at 227, and the value runs from 8 to
    // there, 219 pixels. With no indent the edit is 28 - 7 - 4 = 17 high and the label 20. The
    // lower bound of 1 covers a large indent.
    const int Right = width() - ButtonWidth - 2;
    // The value's top margin is 7, moved by TextTopIndent; the bottom margins stay.
    const int Top = 7 + FTextTopIndent;
    FButtonOpenList->setGeometry(Right, 2, ButtonWidth, height() - 4);
    FEdit->setGeometry(8, Top, Right - 8, std::max(height() - Top - 4, 1));
    FStaticText->setGeometry(8, Top, Right - 8, std::max(height() - Top - 1, 1));
}

void TKELMCombobox::SetTextTopIndent(int Value) {
    if (FTextTopIndent == Value)
        return;
    FTextTopIndent = Value;
    LayoutValue();
}

QFont TKELMCombobox::Font() const {
    return FStaticText->isVisible() || FStyle == kcsDropDownList ? FStaticText->font() : FEdit->font();
}

void TKELMCombobox::SetFont(const QFont& Value) {
    if (!IsFontInstalled(Value))
        return;
    FEdit->setFont(Value);
    FStaticText->setFont(Value);
    // The width of the text changed with the font, so the full value is shortened anew.
    if (FStyle == kcsDropDownList)
        FStaticText->setText(FitStaticText(FStaticValue));
    update();
}

// Items ----------------------------------------------------------------------------------------

void TKELMCombobox::SetItems(const QStringList& Value) {
    FItems = Value;
    RebuildList();
}

void TKELMCombobox::AddItem(const QString& Caption) {
    // Each call rebuilds the whole list, so many captions are better given to AddItems at once.
    FItems.append(Caption);
    RebuildList();
}

void TKELMCombobox::AddItems(const QStringList& Captions) {
    FItems.append(Captions);
    RebuildList();
}

void TKELMCombobox::DeleteItem(const QString& Caption) {
    // Removes every caption equal to this one, upper and lower case told apart, unlike the search
    // for the current text.
    FItems.removeAll(Caption);
    RebuildList();
}

void TKELMCombobox::DeleteItem(int Index) {
    if (Index < 0 || Index >= FItems.size())
        return;
    const int Row = FModel->ChoiceOf(Index) == Index ? Index : -1;
    FItems.removeAt(Index);
    FFormatted.removeAt(Index);
    FModel->RemoveRow(Row >= 0 ? Row : Index);
}

void TKELMCombobox::Clear() {
    // The three stores must be emptied together, because the rows are indexes into the other two.
    // The field's text stays.
    FItems.clear();
    FFormatted.clear();
    FModel->Reset({}, {}, false);
}

QString TKELMCombobox::FormatChoice(const QString& Choice) const {
    // An integer field shows 007 as 7, and a float field with two decimals shows 2.5 as 2.50 where
    // the point is the decimal separator. A caption that does not read as a number is shown as it
    // is; a type not listed here gives empty rows.
    switch (FEditType) {
    case kstString:
        return Choice;
    case kstInteger: {
        int V = 0;
        return ToInt(Choice.trimmed(), &V) ? QString::number(V) : Choice;
    }
    case kstFloat: {
        double V = 0;
        return ToFloat(Choice.trimmed(), &V) ? QLocale().toString(V, 'f', std::max(FPrecision, 0)) : Choice;
    }
    default:
        return QString();
    }
}

QString TKELMCombobox::RowText(int Row) const {
    if (FModel->IsPlaceholder(Row))
        return FEmptyValueListItem;
    // Two steps lead to the text: the row gives the item index, the index gives the formatted
    // caption. An index outside the list gives an empty text.
    const int Choice = FModel->ChoiceOf(Row);
    return Choice >= 0 && Choice < FFormatted.size() ? FFormatted.at(Choice) : QString();
}

QString TKELMCombobox::RowMarkup(int Row) const {
    // The result is painted as markup, so signs such as the ampersand in the text must be escaped.
    if (FModel->IsPlaceholder(Row))
        return EscapeHTML(FEmptyValueListItem);
    return HighlightMatches(RowText(Row), FModel->FilterText(), FFilter->LineColor());
}

// Marks each match of S in T, taken from left to right without overlap: in Anna the search text an
// marks the first two letters, and the search goes on behind them.
QString TKELMCombobox::HighlightMatches(const QString& T, const QString& S, TColor C) {
    // An empty search text would match at every position without moving on, and the loop below
    // would not end.
    if (S.isEmpty())
        return EscapeHTML(T);
    // Changes ASCII letters alone and one for one, so a position found in the folded copy is the
    // same in the original. A full lower-casing can alter the length. ApplyFilter compares all
    // letters without case, so a row may be listed for a match that is not marked.
    auto Fold = [](QString V) {
        for (QChar& Ch : V)
            if (Ch >= QLatin1Char('A') && Ch <= QLatin1Char('Z'))
                Ch = QChar(Ch.unicode() + 32);
        return V;
    };
    const QString FT = Fold(T), FS = Fold(S);
    const QString Open = QStringLiteral("<B><font color=\"%1\">").arg(ColorToHtmlHex(C));
    const QString Close = QStringLiteral("</font></b>");
    QString Out;
    int From = 0;
    for (int At = FT.indexOf(FS, 0); At >= 0; At = FT.indexOf(FS, From)) {
        // The pieces are escaped one by one, so the text's own angle brackets stay literal while
        // the inserted marks work.
        Out += EscapeHTML(T.mid(From, At - From)) + Open + EscapeHTML(T.mid(At, S.size())) + Close;
        From = At + S.size();
    }
    return Out + EscapeHTML(T.mid(From));
}

QString TKELMCombobox::StripTags(const QString& Markup) {
    static const QRegularExpression Break(QStringLiteral("<(BR|HR)>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Tag(QStringLiteral("<[^>]*>"));
    QString S = Markup;
    // Line breaks are turned into newlines first; the general pattern would remove them with the
    // other tags.
    S.replace(Break, QStringLiteral("\n"));
    return S.remove(Tag);
}

// Formats all captions, shows every one again and so ends a running search. The row whose caption
// equals the field's text becomes current, or the first row if none does; the field's text itself
// is not changed.
void TKELMCombobox::RebuildList() {
    if (!FModel)
        return;
    FFormatted.clear();
    FFormatted.reserve(FItems.size());
    const QString Current = Text();
    int Selected = -1;
    const QFontMetrics M(FSettingListItem.Font());
    const int Wrap = width() + FSettingListItem.CaptionLeft() - 24;
    bool Uniform = true;
    // Widths of the ASCII characters, so that most rows are known to fit without shaping them.
    int Advance[128];
    for (int C = 0; C < 128; ++C)
        Advance[C] = M.horizontalAdvance(QChar(C));
    auto Fits = [&](const QString& T) {
        int W = 0;
        for (QChar C : T) {
            if (C.unicode() >= 128)
                return M.horizontalAdvance(T) <= Wrap;
            W += Advance[C.unicode()];
        }
        // A sum of single widths ignores kerning, so it is trusted with 2 pixels to spare. A text
        // closer to the limit is measured as a whole, as is one with a character outside ASCII.
        return W + 2 <= Wrap || M.horizontalAdvance(T) <= Wrap;
    };
    std::vector<int> Rows(FItems.size());
    for (int I = 0; I < FItems.size(); ++I) {
        FFormatted.append(FormatChoice(FItems.at(I)));
        Rows[I] = I;
        // The first match wins, so equal captions further down are not considered.
        if (Selected < 0 && QString::compare(FItems.at(I), Current, Qt::CaseInsensitive) == 0)
            Selected = I;
        if (Uniform && !Fits(FFormatted.last()))
            Uniform = false;
    }
    FUniformRows = Uniform;
    // With uniform sizes the view asks for one row's height and uses it for all, which is much
    // faster but holds just when no row wraps. It is set before the reset, after which the view
    // lays the rows out.
    FListBox->setUniformItemSizes(Uniform);
    FModel->Reset(std::move(Rows), {}, false);
    if (FModel->rowCount() > 0)
        FListBox->setCurrentIndex(FModel->index(Selected < 0 ? 0 : Selected));
    ScrollToSelected();
    FButtonOpenList->setVisible(FModel->rowCount() > 0);
}

// Narrows the rows to the captions containing S, without regard to case; an empty S brings the
// full list back. An open window is then fitted to the new number of rows.
void TKELMCombobox::ApplyFilter(const QString& S) {
    if (S.isEmpty()) {
        RebuildList();
    } else {
        std::vector<int> Rows;
        const QString Current = Text();
        int Selected = -1;
        for (int I = 0; I < FItems.size(); ++I) {
            // Literal containment: "(" or "*" in the search text are plain characters.
            if (!FItems.at(I).contains(S, Qt::CaseInsensitive))
                continue;
            // Remembers the position among the narrowed rows, not the item index: for red, green,
            // grey and the search text gre the rows are {1, 2}, and a field showing grey makes row
            // 1 current.
            if (Selected < 0 && QString::compare(FItems.at(I), Current, Qt::CaseInsensitive) == 0)
                Selected = int(Rows.size());
            Rows.push_back(I);
        }
        // Worked out before the rows are moved into the model, because the vector must not be read
        // after that.
        const bool Placeholder = Rows.empty() && FIsAddEmptyValueListItem;
        FModel->Reset(std::move(Rows), S, Placeholder);
        if (!Placeholder && FModel->rowCount() > 0)
            FListBox->setCurrentIndex(FModel->index(Selected < 0 ? 0 : Selected));
        ScrollToSelected();
    }
    if (IsDroppedDown()) {
        // A narrowed list takes the height of its rows even if a fixed height is set; the setting
        // is put back afterwards. Placing comes last, since a window that opens upwards starts
        // higher or lower with its height.
        const bool Auto = FSettingList.AutoHeight();
        FSettingList.SetAutoHeight(true);
        UpdateListHeight();
        FSettingList.SetAutoHeight(Auto);
        PlaceList();
    }
    FListBox->viewport()->update();
}

void TKELMCombobox::ScrollToSelected() {
    const int Count = FModel->rowCount();
    const int Visible = std::max(FSettingList.MaxCountVisibleItems(), 1);
    const int Row = FListBox->currentIndex().row();
    if (Count <= Visible || Row < 0) {
        FListBox->verticalScrollBar()->setValue(0);
        return;
    }
    // The last possible top row is the count less the visible rows. Of 20 rows with 8 visible,
    // current row 15 puts row 12 at the top and is itself in view, while current row 5 goes to the
    // top.
    FListBox->scrollTo(FModel->index(std::min(Row, Count - Visible)), QAbstractItemView::PositionAtTop);
}

void TKELMCombobox::ApplyListLook() {
    // The shadow's room stays outside the rows and the search box.
    const int Off = std::max(FSettingList.ShadowOffset(), 0);
    QMargins M(1, 1, 1, 1);
    if (FSettingList.ShadowType() == stRightBottom)
        M += QMargins(0, 0, Off, Off);
    else if (FSettingList.ShadowType() == stBottom)
        M += QMargins(0, 0, 0, Off);
    else
        M += QMargins(Off / 2, Off / 2, Off - Off / 2, Off - Off / 2);
    FParentList->layout()->setContentsMargins(M);
    FParentList->update();
}

// Sums the visible rows one by one because wrapped rows differ in height. Three rows of 26, a
// spacing of 2 and a shadow offset of 4 give 2 + 4 + 78 + 2 = 86, and a search box 28 high makes
// it 114. The 2 stands for the margins of one pixel. Without automatic height the set height takes
// the place of the sum.
void TKELMCombobox::UpdateListHeight() {
    int H = FSettingList.Height();
    if (FSettingList.AutoHeight()) {
        const int Count = FModel->rowCount();
        const int Visible = std::min(Count, std::max(FSettingList.MaxCountVisibleItems(), 1));
        H = FSettingList.VerticalSpacing() + FSettingList.ShadowOffset();
        for (int R = 0; R < Visible; ++R)
            H += FListBox->sizeHintForRow(R);
        H += 2;
    }
    if (FFilter->Visible())
        H += FFilter->Container()->height();
    FParentList->resize(width() + FSettingList.ShadowOffset() + 2, H);
}

void TKELMCombobox::PlaceList() {
    const QSize Size = FParentList->size();
    // One pixel to the left makes up for the window's own margin, so the list lines up with the
    // field.
    QPoint At = mapToGlobal(QPoint(-1, height() + FSettingList.PaddingTop()));
    if (QScreen* S = screen()) {
        const QRect Avail = S->availableGeometry();
        // A field near the bottom of the screen opens upwards when there is more room there.
        const int Top = mapToGlobal(QPoint(0, 0)).y();
        // QRect::bottom is the last pixel inside, hence the + 1. On a screen of 1000 lines, a
        // field at 900 with height 28 and a list of 200 would end at 1128; there are 900 pixels
        // above and 71 below, so the list goes to 700.
        if (At.y() + Size.height() > Avail.bottom() + 1 && Top - Avail.top() > Avail.bottom() - At.y())
            At.setY(Top - FSettingList.PaddingTop() - Size.height());
        // A window wider than the screen would leave the clamp an upper bound below the lower one;
        // the inner maximum prevents that and the window starts at the left edge.
        At.setX(std::clamp(At.x(), Avail.left(), std::max(Avail.left(), Avail.right() + 1 - Size.width())));
        At.setY(std::max(At.y(), Avail.top()));
    }
    FParentList->move(At);
}

void TKELMCombobox::DropDown() {
    // Called before the rows are built, so a handler can still fill the items.
    if (OnDropDown)
        OnDropDown(this);
    // The list starts as if the mouse had moved with no button down, so the release of the click
    // that opened it does not choose a row.
    FIsMouseMoved = true;
    FIsMouseDown = false;
    // The following steps build on one another: the rows decide the height, the height decides the
    // place, and the window is shown when it is already there.
    RebuildList();
    ApplyListLook();
    FFilter->Apply();
    UpdateListHeight();
    PlaceList();
    // An earlier press on the field may have left this switched on in the window.
    FParentList->setAttribute(Qt::WA_NoMouseReplay, false);
    FParentList->show();
    // The first scrolling, within RebuildList, was done while the window was hidden and not yet
    // sized.
    ScrollToSelected();
    // The popup reason tells the edit's focusOutEvent that the user has not left the control.
    if (FFilter->Visible())
        FFilter->Edit()->setFocus(Qt::PopupFocusReason);
    else
        FListBox->setFocus(Qt::PopupFocusReason);
    update();
}

void TKELMCombobox::CloseUp() {
    if (!IsDroppedDown())
        return;
    // hide runs the window's hideEvent before it returns, so the flag needs to be up for just this
    // call.
    FClosing = true;
    FParentList->hide();
    FClosing = false;
}

bool TKELMCombobox::IsDroppedDown() const {
    return FParentList && FParentList->isVisible();
}

void TKELMCombobox::ToggleList() {
    // The focus goes to the field before the list opens, so a click on the button also makes this
    // control the active one.
    if (!hasFocus() && !FEdit->hasFocus() && !FStaticText->hasFocus()) {
        FEdit->setCursorPosition(FEdit->text().size());
        SetFocus();
    }
    if (IsDroppedDown()) {
        FIsMouseMoved = false;
        CloseUp();
    } else {
        DropDown();
    }
}

// Row counts the displayed rows, perhaps narrowed by a search. Closing does not rebuild them, so
// the number still fits when SetItemIndex uses it. The focus goes back to the field.
void TKELMCombobox::ChooseRow(int Row) {
    CloseUp();
    SetItemIndex(Row);
    FIsMouseDown = FIsMouseMoved = false;
    SetFocus();
}

void TKELMCombobox::hideEvent(QHideEvent* Event) {
    // No drop-down outlives the field it belongs to.
    CloseUp();
    FLook.ControlHidden();
    TAdvSmoothPanel::hideEvent(Event);
}

// Selection and value ----------------------------------------------------------------------------

int TKELMCombobox::ItemIndex() const {
    // The result is a row of the displayed list. While a search narrows it, row 0 may be item 1 or
    // any later one.
    if (FModel->rowCount() == 0)
        return -1;
    return FListBox->currentIndex().row();
}

void TKELMCombobox::SetItemIndex(int Value) {
    if (FModel->rowCount() == 0)
        RebuildList();
    const int Current = ItemIndex();
    if (Current >= 0 && FModel->IsPlaceholder(Current))
        return;
    // A number outside the rows clears the current row; the text then stays and no event follows.
    // Choosing the row that is already current still writes its text, which restores a choice the
    // user has typed over.
    if (Value != Current && FModel->rowCount() > 0) {
        if (Value < 0 || Value >= FModel->rowCount())
            FListBox->setCurrentIndex(QModelIndex());
        else if (!FModel->IsPlaceholder(Value))
            FListBox->setCurrentIndex(FModel->index(Value));
    }
    const int Selected = ItemIndex();
    if (Selected >= 0) {
        SetText(RowText(Selected));
        if (OnItemChanged)
            OnItemChanged(this, Selected);
    }
}

QString TKELMCombobox::Text() const {
    // The label may show a shortened text, so in the list-only style the full value is kept apart
    // and returned from there.
    return FStyle == kcsDropDownList ? FStaticValue : FEdit->text();
}

QString TKELMCombobox::FitStaticText(const QString& Value) const {
    const QFontMetrics M(FStaticText->font());
    // Before the button is shown its place is worked out as in LayoutValue, 227 for a width of
    // 253. A text too wide for the label is then cut to 227 - 15 = 212 pixels.
    const int Left = FButtonOpenList->isVisible() ? FButtonOpenList->x() : width() - ButtonWidth - 2;
    if (Left <= 0 || M.horizontalAdvance(Value) < FStaticText->width())
        return Value;
    return ShortenTextToWidth(Value, M, Left - 15);
}

void TKELMCombobox::SetText(const QString& Value) {
    if (Value == Text())
        return;
    // Stored before the widgets change: setting the edit runs EditChanged and with it OnChange,
    // and a handler asking for Text in the list-only style must get the new value.
    FStaticValue = Value;
    if (FStyle == kcsDropDownList) {
        const QString D = FitStaticText(Value);
        FEdit->setText(D);
        FStaticText->setText(D);
        // The dots at the end mark a shortened value, whose full text then goes into the hint.
        // With an error flagged the hint is left alone.
        if (!FIsHasError && D.endsWith(QStringLiteral("..."))) {
            FLook.SetUseKELMHint(true);
            FLook.SetHint(Value);
        }
    } else {
        FEdit->setText(Value);
        FEdit->setCursorPosition(Value.size());
        FStaticText->setText(Value);
    }
    if (OnChange)
        OnChange(this);
}

// Runs for every change of the edit, whether typed, pasted or set by code.
void TKELMCombobox::EditChanged() {
    FLook.HideBalloon();
    // While the flag is up TellWhileWorking does nothing, so a handler that sets an error or a
    // hint does not show it halfway. The one call after the flag is down shows the result.
    FInEditChange = true;
    if (OnChange)
        OnChange(this);
    FInEditChange = false;
    TellWhileWorking();
    if (FStyle == kcsDropDownList)
        return update();
    QString T = FEdit->text();
    // An amount stays as typed: its separators are read, never rewritten.
    if ((FEditType == kstInteger || FEditType == kstFloat) && !IsTypedAmount()) {
        T.remove(QLatin1Char(' '));
        if (FEditType == kstFloat)
            T.replace(QLatin1Char('.'), DecimalSeparator()).replace(QLatin1Char(','), DecimalSeparator());
        // Setting the cleaned text runs this method once more; nothing is left to clean then, so
        // it ends there. The caret goes back to where it was, or to the end if the text became
        // shorter: 1 250 turns into 1250.
        if (T != FEdit->text()) {
            const int Caret = FEdit->cursorPosition();
            SetText(T);
            FEdit->setCursorPosition(std::min(Caret, int(T.size())));
        }
    }
    update();
}

// An empty field counts as 0, while text that does not read as a number gives the lower bound.
// DoExit relies on this to replace such text when the user leaves.
int TKELMCombobox::IntValue() const {
    const QString T = Text();
    if (T.isEmpty())
        return 0;
    int V = 0;
    return ToInt(T, &V) ? V : FValueConstraints.MinInteger();
}

void TKELMCombobox::SetIntValue(int Value) {
    SetText(QString::number(ClampInt(Value)));
    // A text field shows zero as empty.
    if (FEditType == kstString && Value == 0)
        SetText(QString());
}

QString TKELMCombobox::TypedAmountRefusal() const {
    return IsTypedAmount() ? MoneyFormat::ReadTyped(Text(), FTypedAmountDecimals, FSigned).Reason : QString();
}

double TKELMCombobox::FloatValue() const {
    const QString T = Text();
    if (T.isEmpty())
        return 0;
    if (IsTypedAmount())
        return MoneyFormat::ReadTyped(T, FTypedAmountDecimals, FSigned).Value;
    double V = 0;
    return ToFloat(T, &V) ? V : FValueConstraints.MinFloat();
}

void TKELMCombobox::SetFloatValue(double Value) {
    const double X = ClampFloat(Value);
    QString T;
    // A negative precision gives four significant digits, zero the shortest exact form, a positive
    // one fixed decimals: 1.23456 becomes 1.235 with -1, and 2.5 becomes 2.5 with 0 and 2.50 with
    // 2, given a decimal point.
    if (FPrecision < 0)
        T = QLocale().toString(X, 'g', 4);
    else if (FPrecision == 0)
        T = QLocale().toString(X, 'g', QLocale::FloatingPointShortest);
    else
        T = QLocale().toString(X, 'f', FPrecision);
    // ToFloat refuses group separators, so a text such as 1,234.50 could not be read back; it is
    // stored as 1234.50.
    T.remove(QLocale().groupSeparator());
    SetText(T);
    if (FEditType == kstString && Value == 0)
        SetText(QString());
}

// A range counts as set when a switch is on or when the two bounds differ. The clamps then still
// ask each side's switch, while CheckTypedRange compares with both bounds.
bool TKELMCombobox::IsRangeActive() const {
    const bool Switch = FIsCheckMinValue || FIsCheckMaxValue;
    if (FEditType == kstInteger)
        return Switch || FValueConstraints.MinInteger() != FValueConstraints.MaxInteger();
    if (FEditType == kstFloat)
        return Switch || FValueConstraints.MinFloat() != FValueConstraints.MaxFloat();
    return false;
}

int TKELMCombobox::ClampInt(int Value) const {
    if (!IsRangeActive())
        return Value;
    if (FIsCheckMinValue && Value < FValueConstraints.MinInteger())
        return FValueConstraints.MinInteger();
    if (FIsCheckMaxValue && Value > FValueConstraints.MaxInteger())
        return FValueConstraints.MaxInteger();
    return Value;
}

double TKELMCombobox::ClampFloat(double Value) const {
    if (!IsRangeActive())
        return Value;
    if (FIsCheckMinValue && Value < FValueConstraints.MinFloat())
        return FValueConstraints.MinFloat();
    if (FIsCheckMaxValue && Value > FValueConstraints.MaxFloat())
        return FValueConstraints.MaxFloat();
    return Value;
}

// This second range just marks the field as wrong and does not alter the value. It needs a switch
// as well as two different bounds.
bool TKELMCombobox::IsValidRangeActive() const {
    const bool Switch = FIsCheckMinValidValue || FIsCheckMaxValidValue;
    if (FEditType == kstInteger)
        return Switch && FValueConstraints.MinValidInteger() != FValueConstraints.MaxValidInteger();
    if (FEditType == kstFloat)
        return Switch && FValueConstraints.MinValidFloat() != FValueConstraints.MaxValidFloat();
    return false;
}

bool TKELMCombobox::IsOutOfValidRange() const {
    if (!IsValidRangeActive())
        return false;
    if (FEditType == kstInteger) {
        int V = 0;
        if (!ToInt(Text(), &V))
            return true;
        // One unit beyond either end is still accepted: for 10..20 the numbers 9 and 21 pass, 8
        // and 22 do not. The sums are done in 64 bits because a bound at the end of the int range
        // would overflow.
        return qint64(V) < qint64(FValueConstraints.MinValidInteger()) - 1 ||
               qint64(V) > qint64(FValueConstraints.MaxValidInteger()) + 1;
    }
    double V = 0;
    if (!ToFloat(Text(), &V))
        return true;
    // The same margin in the last shown decimal: a precision of 2 gives 0.01. Text that does not
    // read as a number, an empty one too, was already counted as outside.
    const double Step = std::pow(10.0, -FPrecision);
    return V < FValueConstraints.MinValidFloat() - Step || V > FValueConstraints.MaxValidFloat() + Step;
}

void TKELMCombobox::SetIsHasError(bool Value) {
    // Taking the error away has no effect while the value is out of the valid range, so the flag
    // is the sum of both.
    const bool B = Value || IsOutOfValidRange();
    if (B == FIsHasError)
        return;
    FIsHasError = B;
    if (B)
        FLook.SetUseKELMHint(true);
    TellWhileWorking();
    update();
}

void TKELMCombobox::SetHint(const QString& Value) {
    if (Value == FLook.Hint())
        return;
    FLook.SetHint(Value);
    TellWhileWorking();
}

void TKELMCombobox::TellWhileWorking() {
    // Inside a change the text's own check tells once it has run; an open list is read first.
    if (!FInEditChange && !IsDroppedDown())
        FLook.TellWhileWorking(FIsHasError, IsMouseInside(true));
}

void TKELMCombobox::SetCheckMinValidValue(bool Value) {
    if (FIsCheckMinValidValue == Value)
        return;
    // A repaint is enough, because paintEvent asks IsOutOfValidRange afresh.
    FIsCheckMinValidValue = Value;
    update();
}

void TKELMCombobox::SetCheckMaxValidValue(bool Value) {
    if (FIsCheckMaxValidValue == Value)
        return;
    FIsCheckMaxValidValue = Value;
    update();
}

void TKELMCombobox::DoExit() {
    CloseUp();
    // Reading and writing the value back brings it into its bounds and its standard form: with a
    // checked minimum of 10 a typed 5 becomes 10 when the user leaves.
    if (FEditType == kstInteger)
        SetIntValue(IntValue());
    else if (FEditType == kstFloat && !IsTypedAmount()) // an amount stays as typed, refused or not
        SetFloatValue(FloatValue());
    update();
}

// Settings ---------------------------------------------------------------------------------------

void TKELMCombobox::SetStyle(TKELMComboBoxStyle Value) {
    if (FStyle == Value)
        return;
    // Text picks its source by the style, so it has to be read before the style changes.
    const QString Current = Text();
    FStyle = Value;
    FEdit->setReadOnly(Value == kcsDropDownList);
    FEdit->setVisible(Value == kcsDropDown);
    FStaticText->setVisible(Value == kcsDropDownList);
    FStaticValue = Current;
    FStaticText->setText(Value == kcsDropDownList ? FitStaticText(Current) : Current);
    update();
}

void TKELMCombobox::SetEditType(TKELMType Value) {
    if (FEditType == Value)
        return;
    FEditType = Value;
    // The row texts depend on the type, see FormatChoice.
    RebuildList();
}

void TKELMCombobox::SetPrecision(int Value) {
    FPrecision = Value;
    if (FEditType == kstFloat)
        RebuildList();
}

int TKELMCombobox::MaxLength() const {
    // The counterpart of SetMaxLength: QLineEdit's default length is reported as 0, no limit.
    return FEdit->maxLength() == 32767 ? 0 : FEdit->maxLength();
}

void TKELMCombobox::SetMaxLength(int Value) {
    FEdit->setMaxLength(Value > 0 ? Value : 32767);
}

void TKELMCombobox::SetShowFocus(bool Value) {
    FIsShowFocus = Value;
    update();
}

void TKELMCombobox::SetShowError(bool Value) {
    FIsShowError = Value;
    update();
}

void TKELMCombobox::SetScrollColor(TColor Value) {
    FScrollColor = Value;
    ApplyScrollLook();
}

void TKELMCombobox::SetScrollWidth(int Value) {
    FScrollWidth = Value;
    ApplyScrollLook();
}

void TKELMCombobox::SetScrollPadding(int Value) {
    FScrollPadding = Value;
    ApplyScrollLook();
}

void TKELMCombobox::SetScrollOpacity(int Value) {
    FScrollOpacity = std::clamp(Value, 0, 255);
    ApplyScrollLook();
}

void TKELMCombobox::ApplyScrollLook() {
    // The thin thumb of the list: no arrows, no groove, rounded, ScrollPadding above and below,
    // ScrollWidth - 1 wide; a thumb of 2 pixels or less is not drawn.
    const int Thumb = std::max(FScrollWidth - 1, 1);
    // A thumb too thin to draw gets an alpha of 0, so the bar keeps its place in the layout
    // without showing.
    const QColor Color = ToQColor(FScrollColor, Thumb > 2 ? FScrollOpacity : 0);
    // The numbered places are filled in the order of the arg calls, and a number may occur twice.
    // A scroll width of 7 gives a bar width of 9 and a thumb of 6 with corners of radius 3. The
    // four colour parts are joined first and go in as one argument.
    FListBox->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:%1px;margin:%4px 2px %4px 0;}"
                       "QScrollBar::handle:vertical{background:rgba(%2);border-radius:%3px;min-height:%1px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                       "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(FScrollWidth + 2)
            .arg(QStringLiteral("%1,%2,%3,%4").arg(Color.red()).arg(Color.green()).arg(Color.blue()).arg(Color.alpha()))
            .arg(Thumb / 2)
            .arg(std::max(FScrollPadding, 0)));
}

TImageList* TKELMCombobox::IconImages() const {
    return FButtonOpenList->Images;
}

void TKELMCombobox::SetIconImages(TImageList* Images) {
    if (FButtonOpenList->Images == Images)
        return;
    FButtonOpenList->Images = Images;
    FButtonOpenList->update();
}

int TKELMCombobox::ButtonImageIndex() const {
    return FButtonOpenList->ImageIndex;
}

void TKELMCombobox::SetButtonImageIndex(int Value) {
    if (FButtonOpenList->ImageIndex == Value)
        return;
    FButtonOpenList->ImageIndex = Value;
    FButtonOpenList->update();
}

void TKELMCombobox::SetIconImages(TImageList* Images, int ImageIndex) {
    SetIconImages(Images);
    SetButtonImageIndex(ImageIndex);
}

int TKELMCombobox::SelStart() const {
    return FEdit->cursorPosition();
}

void TKELMCombobox::SetSelStart(int Value) {
    if (FEdit->cursorPosition() != Value)
        FEdit->setCursorPosition(Value);
}

// Focus, clicks and looks -----------------------------------------------------------------------

void TKELMCombobox::SetFocus() {
    if (FEdit->isVisible()) {
        FEdit->setCursorPosition(FEdit->text().size());
        FEdit->setFocus();
    } else {
        FStaticText->setFocus();
    }
}

// The panel itself does not hold the focus; it passes it to the edit or the label.
void TKELMCombobox::focusInEvent(QFocusEvent* Event) {
    TAdvSmoothPanel::focusInEvent(Event);
    SetFocus();
    update();
}

// In the style with typing, a click on the value closes an open list and puts the caret into the
// edit. In the list-only style it opens the list, since there is nothing to type.
void TKELMCombobox::ClickAction() {
    if (FStyle == kcsDropDown || IsDroppedDown()) {
        CloseUp();
        if (FEdit->isVisible() && !FEdit->hasFocus()) {
            FEdit->setFocus();
            if (!FEdit->isReadOnly())
                FEdit->setCursorPosition(FEdit->text().size());
        }
    } else {
        ToggleList();
    }
}

bool TKELMCombobox::eventFilter(QObject* Watched, QEvent* Event) {
    // The value of the list-only style opens and closes the list.
    if (Watched == FStaticText && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        // Returning true keeps the press from going on to the panel behind the label, where
        // ClickAction could toggle the list a second time.
        ToggleList();
        return true;
    }
    return TAdvSmoothPanel::eventFilter(Watched, Event);
}

void TKELMCombobox::Click() {
    ClickAction();
    TAdvSmoothPanel::Click();
}

void TKELMCombobox::MouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    TAdvSmoothPanel::MouseDown(Button, Pos);
    if (OnMouseDown)
        OnMouseDown(this, Button, Pos);
}

void TKELMCombobox::MouseUp(Qt::MouseButton Button, const QPoint& Pos) {
    TAdvSmoothPanel::MouseUp(Button, Pos);
    if (OnMouseUp)
        OnMouseUp(this, Button, Pos);
}

// Answers whether the control counts as being in use, not just where the pointer is: the focus on
// the panel or button is enough. The list is a window of its own, so its children are tested
// separately, and just while it is open.
bool TKELMCombobox::IsMouseInside(bool ListFocusCounts) const {
    if (FButtonOpenList->hasFocus() || hasFocus())
        return true;
    QWidget* Under = WindowUnderCursor();
    if (!Under)
        return false;
    if (Under == this || Under == FEdit || Under == FButtonOpenList || Under == FStaticText)
        return true;
    if (!IsDroppedDown())
        return false;
    if (FParentList->isAncestorOf(Under) || Under == FParentList)
        return true;
    return ListFocusCounts && (FListBox->hasFocus() || FFilter->Edit()->hasFocus());
}

void TKELMCombobox::ApplyBorderColor(TColor Color) {
    if (Fill().BorderColor() != Color)
        Fill().SetBorderColor(Color);
}

void TKELMCombobox::ApplyBackgroundColor(TColor Color) {
    FLook.ApplyColors(Fill().BorderColor(), Color);
    if (FButtonOpenList->Color != Color) {
        FButtonOpenList->Color = Color;
        FButtonOpenList->update();
    }
}

// Picks the colours for the state that ChooseState has settled on, so it has to run after that.
void TKELMCombobox::ReDraw() {
    ApplyBorderColor(FAppearance.BorderColorOf(ComponentState()));
    ApplyBackgroundColor(FAppearance.BackgroundColorOf(ComponentState()));
}

// Works out the state anew at each paint. This is why focus, mouse and error changes elsewhere
// need no more than an update call. The colours are applied just when ChooseState asks for it,
// since setting them requests another paint.
void TKELMCombobox::paintEvent(QPaintEvent* Event) {
    const bool Active = FEdit->hasFocus() || FStaticText->hasFocus() ||
                        (IsDroppedDown() && (FListBox->hasFocus() || FFilter->Visible()));
    if (FLook.ChooseState(isEnabled(), FIsShowError && (FIsHasError || IsOutOfValidRange()),
                          FIsShowFocus && Active, FIsShowFocus && IsMouseInside(true)))
        ReDraw();
    TAdvSmoothPanel::paintEvent(Event);
}

void TKELMCombobox::enterEvent(QEnterEvent* Event) {
    TAdvSmoothPanel::enterEvent(Event);
    if (IsMouseInside(true) && !IsDroppedDown())
        FLook.ShowBalloon(FIsHasError);
    update();
}

void TKELMCombobox::leaveEvent(QEvent* Event) {
    TAdvSmoothPanel::leaveEvent(Event);
    update();
    // Moving from the panel onto its own edit or button also ends here, but the pointer is then
    // still inside.
    if (!IsMouseInside(true))
        FLook.PointerLeft();
}

void TKELMCombobox::changeEvent(QEvent* Event) {
    TAdvSmoothPanel::changeEvent(Event);
    if (Event->type() != QEvent::EnabledChange)
        return;
    FButtonOpenList->setEnabled(isEnabled());
    FEdit->setEnabled(isEnabled());
    // The edit's palette is copied, given the text colour for the new state and set on both
    // widgets, so edit and label look alike.
    QPalette P = FEdit->palette();
    const TColor Font = isEnabled() ? FAppearance.FontColor() : FAppearance.FontDisableColor();
    P.setColor(QPalette::Text, ToQColor(Font));
    P.setColor(QPalette::WindowText, ToQColor(Font));
    FEdit->setPalette(P);
    FStaticText->setPalette(P);
    if (isEnabled())
        FEdit->setCursorPosition(FEdit->text().size());
    else
        CloseUp();
    update();
}

// Entry rules -------------------------------------------------------------------------------------

void TKELMCombobox::StepItem(bool Next) {
    if (FItems.isEmpty())
        return;
    // SetItemIndex counts displayed rows, so the full list has to be back for an item index to
    // mean the same row.
    if (FModel->rowCount() != FItems.size() || !FModel->FilterText().isEmpty())
        RebuildList();
    int Index = -1;
    // Looks for the field's text and not the current row, because the user may have typed
    // something else since.
    for (int I = 0; I < FItems.size() && Index < 0; ++I)
        if (QString::compare(FItems.at(I), Text(), Qt::CaseInsensitive) == 0)
            Index = I;
    // A text that is not in the list leads to the first item in both directions. At either end the
    // step does nothing: with A, B, C and the text b, Down gives C, and another Down leaves it
    // there.
    if (Index < 0)
        Index = 0;
    else if (Next ? Index + 1 >= FItems.size() : Index == 0)
        return;
    else
        Index += Next ? 1 : -1;
    SetItemIndex(Index);
    FEdit->setCursorPosition(FEdit->text().size());
}

// The text as it would be after the key, for the rules to judge beforehand. With the caret at 2 in
// 123, a 5 gives 1253 and Backspace gives 13; a selection is replaced or removed as a whole.
QString TKELMCombobox::WouldBeText(QChar Key) const {
    QString T = FEdit->text();
    const bool Sel = FEdit->hasSelectedText();
    const int From = Sel ? FEdit->selectionStart() : FEdit->cursorPosition();
    if (Key == QChar(8)) {
        if (Sel)
            T.remove(From, FEdit->selectedText().size());
        else if (From > 0)
            T.remove(From - 1, 1);
        return T;
    }
    return T.replace(From, Sel ? FEdit->selectedText().size() : 0, Key);
}

// Each side is tested just if its switch is on. An int fits into a double without loss, so one
// method serves both types.
bool TKELMCombobox::InRange(double Value, bool IsInt) const {
    const double Min = IsInt ? FValueConstraints.MinInteger() : FValueConstraints.MinFloat();
    const double Max = IsInt ? FValueConstraints.MaxInteger() : FValueConstraints.MaxFloat();
    if (FIsCheckMinValue && Value < Min)
        return false;
    return !(FIsCheckMaxValue && Value > Max);
}

bool TKELMCombobox::CheckDigitLength(QChar Key) const {
    if ((FEditType != kstInteger && FEditType != kstFloat) || FMaxDigitLength <= 0)
        return true;
    const QChar Dec = DecimalSeparator();
    const bool Point = Key == Dec || Key == QLatin1Char('.') || Key == QLatin1Char(',');
    if (!(Key == QChar(8) || Point || IsDecimalDigit(Key)))
        return false;
    const int D = FEdit->text().indexOf(Dec);
    // To the right of the decimal separator a key adds decimals and leaves the whole digits as
    // they are.
    if (D >= 0 && D < FEdit->cursorPosition())
        return true;
    QString S;
    // A separator adds no whole digit. Over a selection the text without the selected part is
    // checked.
    if (Point) {
        if (!FEdit->hasSelectedText())
            return true;
        S = FEdit->text().remove(FEdit->selectionStart(), FEdit->selectedText().size());
    } else {
        S = WouldBeText(Key);
    }
    // The sign is no digit and does not use up the limit.
    if (FSigned && S.startsWith(QLatin1Char('-')))
        S.remove(0, 1);
    const int Cut = S.indexOf(Dec);
    if (Cut >= 0)
        S.truncate(Cut);
    // With a limit of 3 and the caret at 1 in 123.4, a 9 would give the whole part 1923, four
    // digits, and is refused. A null pointer goes to ToInt because just the test matters.
    return S.size() <= FMaxDigitLength && (S.isEmpty() || ToInt(S, nullptr));
}

bool TKELMCombobox::CheckPrecision(QChar Key) const {
    if (FEditType != kstFloat || !IsRangeActive() || Key != DecimalSeparator())
        return true;
    // A separator put into the middle turns the digits behind it into decimals: in 12345 with the
    // caret at 1 it would leave four of them, too many for a precision of 2.
    QString S = FEdit->text();
    S.insert(FEdit->cursorPosition(), Key);
    const int D = S.indexOf(Key);
    return S.size() - D - 1 <= FPrecision;
}

bool TKELMCombobox::CheckTypedRange(QChar Key) const {
    if ((FEditType != kstInteger && FEditType != kstFloat) || !IsRangeActive())
        return true;
    const bool Point = Key == DecimalSeparator() || Key == QLatin1Char('.') || Key == QLatin1Char(',');
    if (!(Key == QChar(8) || Point || IsDecimalDigit(Key)))
        return true;
    const QString S = WouldBeText(Key);
    double V = 0;
    if (!ToFloat(S, &V))
        V = 0;
    // Text that does not read as a number was set to zero above. It passes together with a real
    // zero, so a field can be emptied or begun with a sign.
    if (V == 0)
        return true;
    const bool IsInt = FEditType == kstInteger;
    const double Min = IsInt ? FValueConstraints.MinInteger() : FValueConstraints.MinFloat();
    const double Max = IsInt ? FValueConstraints.MaxInteger() : FValueConstraints.MaxFloat();
    return V >= Min && V <= Max;
}

bool TKELMCombobox::WholeDigitsFit(const QString& Text) const {
    if (FMaxDigitLength <= 0)
        return true;
    const qsizetype Point = Text.indexOf(DecimalSeparator());
    const QString Whole = Point < 0 ? Text : Text.left(Point);
    // Counts digits and not characters, so group separators, spaces and signs are free: 1,234.50
    // has four whole digits when the point is the decimal separator.
    return std::count_if(Whole.cbegin(), Whole.cend(), IsDecimalDigit) <= FMaxDigitLength;
}

// The gate for a typed character. Key goes by reference because a point or comma is replaced by
// the locale's decimal separator; Code keeps what was typed.
bool TKELMCombobox::IsValidChar(QChar& Key) {
    const ushort Code = Key.unicode();
    // The control codes of copy, paste and cut pass in every type of field.
    if (Code == 3 || Code == 22 || Code == 24)
        return true;
    if (FEditType == kstString)
        return true;
    if (Code == 1 && FStyle == kcsDropDown) {
        FEdit->selectAll();
        return true;
    }
    // An amount takes any key as it comes (ReadTyped tells what is wrong with the text); only a
    // digit past the whole digits is kept out.
    if (IsTypedAmount())
        return (Code < 32 && Code != 13) || (Code >= 32 && !IsDecimalDigit(Key)) ||
               WholeDigitsFit(WouldBeText(Key));
    const QChar Dec = DecimalSeparator();
    if (Key == QLatin1Char('.') || Key == QLatin1Char(','))
        Key = Dec;
    bool Valid = IsSeparator(Key) || IsDecimalDigit(Key) ||
                 (FSigned && (Key == QLatin1Char('-') || Key == QLatin1Char('+'))) ||
                 (Code < 32 && Code != 13);
    // A whole number takes no separator at all, not even the one for groups.
    if (FEditType == kstInteger && IsSeparator(Key))
        return false;
    // Only the decimal separator belongs in a number; a date or time separator never does.
    if (FEditType == kstFloat && IsSeparator(Key) &&
        (Key != Dec || FPrecision <= 0 || FEdit->text().contains(Dec)))
        return false;
    // Each of the three checks answers true when its rule does not apply, so they can simply be
    // joined.
    if (!Valid || !CheckDigitLength(Key) || !CheckPrecision(Key) || !CheckTypedRange(Key))
        return false;
    if (FEditType != kstFloat || Code == 8 || Code == 13 || Code == 27 || Code == '.')
        return true;
    if (Key == ThousandSeparator())
        Key = Dec;
    if (Key == Dec) {
        if (FEdit->hasSelectedText() && FEdit->selectedText() == FEdit->text())
            return true;
        if (FEdit->text().contains(Dec) || FPrecision == 0)
            return false;
    }
    const QString T = FEdit->text();
    // One past the decimal separator, or 0 without one. With precision 2 and 1.25 it is 2, the
    // length 4 reaches 2 + 2, and a further digit at the end is refused. Before the separator, or
    // over a selection that makes room, digits still go in.
    const int D = T.indexOf(Dec) + 1;
    return !(FPrecision > 0 && D > 0 && FEdit->cursorPosition() >= D && !FEdit->hasSelectedText() &&
             T.size() >= D + FPrecision);
}

// Asks what would remain after deleting the selection, or the character at Position, counted from
// 1, and allows the deletion if that is still a proper value.
bool TKELMCombobox::IsCanDelete(int Position) const {
    if (Text().isEmpty())
        return true;
    QString S = FEdit->text();
    const int Count = FEdit->hasSelectedText() ? FEdit->selectedText().size() : 1;
    const int From = FEdit->hasSelectedText() ? FEdit->selectionStart() : Position - 1;
    // Backspace at the start and Delete at the end have nothing to remove, so they are let
    // through.
    if (From < 0 || From >= S.size())
        return true;
    if (FEditType == kstInteger) {
        S.remove(From, Count);
        int V = 0;
        // In 150 with a checked minimum of 100 the 1 cannot be deleted, because 50 would remain.
        // An empty rest is allowed, so the field can be cleared.
        if (!S.isEmpty() && !(ToInt(S, &V) && InRange(V, true)))
            return false;
        return FMaxDigitLength <= 0 || S.size() <= FMaxDigitLength;
    }
    if (FEditType == kstFloat) {
        const QChar Dec = DecimalSeparator();
        const bool SelHasDec = FEdit->hasSelectedText() && FEdit->selectedText().contains(Dec);
        // Removing a digit of a decimal number is not checked. Removing the separator is, because
        // it joins both sides: 12.34 becomes 1234, too long for a limit of 3 whole digits and
        // perhaps above the maximum.
        if (FEdit->text().at(From) != Dec && !SelHasDec)
            return true;
        S.remove(From, Count);
        const int Cut = S.indexOf(Dec);
        if (Cut >= 0)
            S.truncate(Cut);
        if (FMaxDigitLength > 0 && S.size() > FMaxDigitLength)
            return false;
        double V = 0;
        return S.isEmpty() || (ToFloat(S, &V) && InRange(V, false));
    }
    return true;
}
