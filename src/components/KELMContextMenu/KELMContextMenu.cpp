/*
 * Shows a popup menu made of plain widgets: the menu copies its items into a list widget, which
 * measures, paints and hit-tests the rows inside a borderless window that closes itself. Popup
 * creates the window and the list when they do not exist, then refreshes rows, selection, size and
 * position on each call. The list reads spacing, fills, fonts and images from the menu while it
 * paints, so it holds a reference to the menu and must not outlive it. Mouse input travels back
 * the same way: hovering raises OnItemSelected, and a release calls ItemClicked, which runs the
 * handlers.
 */
#include "components/KELMContextMenu/KELMContextMenu.h"

#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/HTMLText.h"
#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr TColor SelectedItemColor = 0xE3EFF2;
constexpr int TextIndent = 10; // caption start inside an item
constexpr int ImageMargin = 3;

QFont RobotoFont() {
    QFont Font(QStringLiteral("Roboto"));
    Font.setPointSize(9);
    return Font;
}

// The four item states share border width and rounding, so a change of state alters an item's
// colours but not its outline.
void InitItemFill(TGDIPFill& Fill, TColor Border, TColor Color) {
    Fill.SetBorderColor(Border);
    Fill.SetBorderWidth(1);
    Fill.SetRounding(3);
    Fill.SetColors(Color);
}

} // namespace

TKELMItemsAppearance::TKELMItemsAppearance()
    : FCaptionFont(RobotoFont()), FCaptionSelectedFont(RobotoFont()), FCaptionDisabledFont(RobotoFont()) {
    InitItemFill(FFill, clWhite, clWhite);
    InitItemFill(FFillPressed, 0xEEF5F7, 0xEEF5F7);
    InitItemFill(FFillSelected, clWhite, SelectedItemColor);
    InitItemFill(FFillDisabled, clWhite, clWhite);
}

void TKELMItemsAppearance::SetCaptionFont(const QFont& Value) {
    if (IsFontInstalled(Value))
        FCaptionFont = Value;
}

void TKELMItemsAppearance::SetCaptionSelectedFont(const QFont& Value) {
    if (IsFontInstalled(Value))
        FCaptionSelectedFont = Value;
}

// Copying is deleted for this class, so every new field has to be added here by hand to reach the
// menu.
void TKELMItemsAppearance::Assign(const TKELMItemsAppearance& Source) {
    if (&Source == this)
        return;
    // Going through the setters means that a font that is not installed leaves the target with the
    // one it already had. The disabled font is copied without that check.
    SetCaptionFont(Source.FCaptionFont);
    SetCaptionSelectedFont(Source.FCaptionSelectedFont);
    SetCaptionDisabledFont(Source.FCaptionDisabledFont);
    FCaptionColor = Source.FCaptionColor;
    FCaptionSelectedColor = Source.FCaptionSelectedColor;
    FCaptionDisabledColor = Source.FCaptionDisabledColor;
    FFill.Assign(Source.FFill);
    FFillPressed.Assign(Source.FFillPressed);
    FFillSelected.Assign(Source.FFillSelected);
    FFillDisabled.Assign(Source.FFillDisabled);
    Height = Source.Height;
    VerticalSpacing = Source.VerticalSpacing;
    HorizontalSpacing = Source.HorizontalSpacing;
    FontVerticalSpacing = Source.FontVerticalSpacing;
    SeparatorColor = Source.SeparatorColor;
    SeparatorHeight = Source.SeparatorHeight;
}

TKELMMenuSettings::TKELMMenuSettings() {
    FFill.SetBorderColor(0xC4CDD4);
    FFill.SetColors(clWhite);
}

// SetMenuSettings copies into the menu's one settings object through this method, so references
// obtained from MenuSettings stay valid.
void TKELMMenuSettings::Assign(const TKELMMenuSettings& Source) {
    if (&Source == this)
        return;
    MultiSelect = Source.MultiSelect;
    AutoEdgeDetection = Source.AutoEdgeDetection;
    FFill.Assign(Source.FFill);
    FItemsAppearance.Assign(Source.FItemsAppearance);
    AutoHeight = Source.AutoHeight;
    AutoWidth = Source.AutoWidth;
    Height = Source.Height;
    Width = Source.Width;
}

// ---- the list

TKELMPopupListBox::TKELMPopupListBox(TKELMContextMenu& Menu, QWidget* Parent) : QWidget(Parent), FMenu(Menu) {
    // Without tracking, move events come only while a button is held, and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

// An index outside the list counts as no selection: with 5 items, 5 becomes -1. The early return
// lets the mouse move handler call this for every pixel while OnItemSelected is raised just once
// per change. Clearing raises nothing. Separators and disabled items are not filtered out here.
void TKELMPopupListBox::SetSelectedItemIndex(int Index) {
    if (Index < -1 || Index >= FItems.size())
        Index = -1;
    if (FSelected == Index)
        return;
    FSelected = Index;
    update();
    if (Index >= 0 && FMenu.OnItemSelected)
        FMenu.OnItemSelected(this, Index);
}

void TKELMPopupListBox::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    if (!Value && !FPicked.isEmpty()) {
        FPicked.clear();
        update();
    }
}

// Joins the picked items with the one under the pointer. Picks are stored in click order, hence
// the sort: picks 4 and 1 with the pointer on 2 give 1, 2, 4.
QList<int> TKELMPopupListBox::SelectedItems() const {
    QList<int> Result = FPicked;
    if (FSelected >= 0 && !Result.contains(FSelected))
        Result.append(FSelected);
    std::sort(Result.begin(), Result.end());
    return Result;
}

void TKELMPopupListBox::ClearSelection() {
    FPicked.clear();
    SetSelectedItemIndex(-1);
    // SetSelectedItemIndex returns early when nothing was highlighted, so the cleared picks need
    // their own repaint.
    update();
}

// Adds up the rows from the top, with one VerticalSpacing before each. With the default height 22,
// spacing 5 and separator height 1, an item, a separator and an item start at 5, 32 and 38. An
// index not in the list gives an empty rectangle, which contains no point.
QRect TKELMPopupListBox::ItemRect(int Index) const {
    const TKELMItemsAppearance& A = FMenu.MenuSettings().ItemsAppearance();
    const TGDIPFill& Fill = FMenu.MenuSettings().Fill();
    int Y = A.VerticalSpacing;
    for (int I = 0; I < FItems.size(); ++I) {
        const TKELMPopupListItem& Item = FItems.at(I);
        const int H = Item.Separator ? A.SeparatorHeight : (Item.Height > 0 ? Item.Height : A.Height);
        // Spacing and border are taken off on both sides, the shadow on the right only, as the
        // fill leaves room for it there.
        if (I == Index)
            return QRect(A.HorizontalSpacing + Fill.BorderWidth(), Y,
                         width() - 2 * A.HorizontalSpacing - 2 * Fill.BorderWidth() - Fill.ShadowOffset(), H);
        Y += H + A.VerticalSpacing;
    }
    return {};
}

// Has to follow the same row rule as ItemRect, or the last rows would be cut off. The three rows
// of the example there need 5 + 27 + 6 + 27 = 65, plus the shadow.
int TKELMPopupListBox::ItemsHeight() const {
    const TKELMItemsAppearance& A = FMenu.MenuSettings().ItemsAppearance();
    int Height = A.VerticalSpacing;
    for (const TKELMPopupListItem& Item : FItems)
        Height += (Item.Separator ? A.SeparatorHeight : (Item.Height > 0 ? Item.Height : A.Height)) +
                  A.VerticalSpacing;
    return Height + FMenu.MenuSettings().Fill().ShadowOffset();
}

// The gaps between rows belong to no item, so the highlight goes out while the pointer crosses
// them.
int TKELMPopupListBox::ItemAtPos(const QPoint& Pos) const {
    for (int I = 0; I < FItems.size(); ++I)
        if (ItemRect(I).contains(Pos))
            return I;
    return -1;
}

void TKELMPopupListBox::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    const TKELMMenuSettings& Settings = FMenu.MenuSettings();
    const TKELMItemsAppearance& A = Settings.ItemsAppearance();
    Settings.Fill().Paint(Painter, rect());
    for (int I = 0; I < FItems.size(); ++I) {
        const TKELMPopupListItem& Item = FItems.at(I);
        const QRect R = ItemRect(I);
        if (Item.Separator) {
            // At least one pixel is drawn, so a separator height of 0 still leaves a visible line.
            Painter.fillRect(QRect(R.left(), R.top(), R.width(), std::max(A.SeparatorHeight, 1)),
                             ToQColor(A.SeparatorColor));
            continue;
        }
        const bool Selected = IsItemSelected(I);
        // Disabled wins over selected. The pressed look goes only to the item under the pointer;
        // other picked items keep the selected look during a press.
        const TGDIPFill& Fill = !Item.Enabled ? A.FillDisabled()
                                : Selected    ? (FPressed && I == FSelected ? A.FillPressed() : A.FillSelected())
                                              : A.Fill();
        Fill.Paint(Painter, R);
        int TextLeft = R.left() + TextIndent;
        // With an image list, each caption is moved past the image column, even for an item
        // without an image, so that captions line up: 16-pixel images put the text at 3 + 16 + 3 =
        // 22 instead of 10.
        if (FMenu.Images()) {
            FMenu.Images()->Draw(Painter, R.left() + ImageMargin,
                                 R.top() + (R.height() - FMenu.Images()->Height()) / 2, Item.ImageIndex,
                                 Item.Enabled);
            TextLeft = R.left() + ImageMargin + FMenu.Images()->Width() + ImageMargin;
        }
        const QFont& Font = !Item.Enabled ? A.CaptionDisabledFont()
                            : Selected    ? A.CaptionSelectedFont()
                                          : A.CaptionFont();
        const TColor Color = !Item.Enabled ? A.CaptionDisabledColor()
                             : Selected    ? A.CaptionSelectedColor()
                                           : A.CaptionColor();
        PaintHTML(Painter, QPoint(TextLeft, R.top() + A.FontVerticalSpacing), Item.NotesText, Font,
                  ToQColor(Color));
    }
}

void TKELMPopupListBox::mouseMoveEvent(QMouseEvent* Event) {
    SetSelectedItemIndex(ItemAtPos(Event->position().toPoint()));
}

void TKELMPopupListBox::leaveEvent(QEvent*) {
    // A release that follows without a new press is then no click. The picked items stay.
    FPressed = false;
    SetSelectedItemIndex(-1);
}

void TKELMPopupListBox::mousePressEvent(QMouseEvent* Event) {
    const int Index = ItemAtPos(Event->position().toPoint());
    // Separators are stopped here too, since BuildItems marks them as disabled.
    if (Index < 0 || !FItems.at(Index).Enabled)
        return;
    FPressed = true;
    if (FMultiSelect && (Event->modifiers() & Qt::ControlModifier)) {
        // removeOne returns false when the item was not picked, which makes Ctrl+press a toggle.
        if (!FPicked.removeOne(Index))
            FPicked.append(Index);
    } else {
        FPicked.clear();
    }
    SetSelectedItemIndex(Index);
    // The pointer normally highlights the item before the press, so SetSelectedItemIndex may
    // return early; the new pressed state or pick still has to be painted.
    update();
}

// The click goes to the item under the pointer at release, provided a press began on some enabled
// item: pressing on item 1 and releasing on item 3 clicks item 3.
void TKELMPopupListBox::mouseReleaseEvent(QMouseEvent* Event) {
    const int Index = ItemAtPos(Event->position().toPoint());
    const bool Valid = Index >= 0 && FItems.at(Index).Enabled && !FItems.at(Index).Separator;
    const bool WasPressed = FPressed;
    FPressed = false;
    update();
    if (!Valid || !WasPressed)
        return;
    const bool KeepOpen = Event->modifiers() & Qt::ControlModifier;
    // A click handler may delete the list, so after the call no member is touched unless Guard
    // still holds it.
    QPointer<TKELMPopupListBox> Guard(this);
    FMenu.ItemClicked(Index);
    // Ctrl+click keeps the list open for picking several entries.
    if (Guard && !KeepOpen && parentWidget())
        parentWidget()->hide();
}

// ---- the window

TKELMPopupForm::TKELMPopupForm(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets the area that the list's fill leaves unpainted, such as outside its rounded corners,
    // show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TKELMPopupForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The filter sees the events of the whole application, so it is installed only while the
    // window is shown; hideEvent is its counterpart.
    qApp->installEventFilter(this);
}

void TKELMPopupForm::hideEvent(QHideEvent* Event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(Event);
}

bool TKELMPopupForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The desktop hid the window when it lost the activation; here a press anywhere else, or the
    // owner window losing the activation, closes it.
    if (Event->type() == QEvent::MouseButtonPress) {
        // Qt also sends presses to window objects that are not widgets. The cast yields null for
        // those and they are passed over; the widget's own press follows.
        auto* Widget = qobject_cast<QWidget*>(Watched);
        if (Widget && Widget->window() != this)
            hide();
    } else if (Event->type() == QEvent::WindowDeactivate && parentWidget() &&
               Watched == parentWidget()->window()) {
        hide();
    }
    // Nothing is swallowed: the press that closes the menu still reaches the control it was made
    // on.
    return false;
}

void TKELMPopupForm::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        hide();
}

// ---- the menu

TKELMContextMenu::TKELMContextMenu(QWidget* Owner)
    : QObject(Owner), FOwner(Owner), FMenuSettings(std::make_unique<TKELMMenuSettings>()) {}

TKELMContextMenu::~TKELMContextMenu() {
    // Hiding first lets hideEvent take the application filter off. The list is then deleted at
    // once because it refers to this menu, whereas a window with an owner is left for the owner to
    // free. The pointers are already null if the owner destroyed both earlier.
    if (FPopupForm)
        FPopupForm->hide();
    delete FPopupListBox.data();
    // Without an owner form nobody else frees the window.
    if (FPopupForm && !FPopupForm->parent())
        delete FPopupForm.data();
}

bool TKELMContextMenu::Visible() const {
    return FPopupForm && FPopupForm->isVisible();
}

void TKELMContextMenu::UnSelectedAll() {
    if (FPopupListBox)
        FPopupListBox->ClearSelection();
}

void TKELMContextMenu::ItemClicked(int Index) {
    if (OnItemClick)
        OnItemClick(FPopupListBox, Index);
    // The rows were copied at the last popup and the menu's items may have changed since, also in
    // OnItemClick just above, so the index is checked again.
    if (Index >= 0 && Index < FItems.size() && FItems.at(Index).OnClick)
        FItems.at(Index).OnClick();
}

// Needs the list box to exist. Row numbers equal item numbers, since separators and empty captions
// keep their rows; ItemClicked relies on that. WidestCaption stays 0 when there is no caption to
// measure.
void TKELMContextMenu::BuildItems(int& WidestCaption) {
    const TKELMItemsAppearance& A = FMenuSettings->ItemsAppearance();
    // The list always mirrors the menu as it is now, however many items it had before.
    QList<TKELMPopupListItem>& List = FPopupListBox->Items();
    // Rows that survive the resize keep their old contents, so the loop has to write each field
    // anew.
    List.resize(FItems.size());
    WidestCaption = 0;
    for (int I = 0; I < FItems.size(); ++I) {
        const TKELMMenuItem& MenuItem = FItems.at(I);
        TKELMPopupListItem& Item = List[I];
        Item.NotesText = MenuItem.Caption;
        Item.Enabled = MenuItem.Enabled;
        Item.ImageIndex = MenuItem.ImageIndex;
        Item.Separator = MenuItem.IsSeparator();
        Item.Height = 0;
        if (Item.Separator) {
            Item.Enabled = false;
            continue;
        }
        if (MenuItem.Caption.isEmpty())
            continue;
        const QFont& Font = Item.Enabled ? A.CaptionFont() : A.CaptionDisabledFont();
        WidestCaption = std::max(WidestCaption, MeasureHTML(MenuItem.Caption, Font).width());
    }
}

// Takes the width from the list as it stands, so Popup sets the width first.
void TKELMContextMenu::FitHeight() {
    const int Height = FMenuSettings->AutoHeight ? FPopupListBox->ItemsHeight() : FMenuSettings->Height;
    FPopupListBox->resize(FPopupListBox->width(), Height);
    FPopupForm->resize(FPopupListBox->width(), Height);
}

void TKELMContextMenu::PlacePopup(int X, int Y) {
    const int Shadow = FMenuSettings->Fill().ShadowOffset();
    const QSize Size = FPopupForm->size();
    int Left = X, Top = Y + 4;
    if (FMenuSettings->AutoEdgeDetection && FOwner) {
        const QRect Owner = FOwner->window()->geometry();
        // The frame is the owner's window, not the screen. With the owner at 100 and 800 wide, a
        // 200-wide popup at X 750 gives 650 + 200 + 13 = 863, over 800, and moves to 688 plus the
        // shadow: its right edge then lies 12 pixels inside the owner, shadow not counted.
        if ((X - Owner.left()) + Size.width() + 13 > Owner.width())
            Left = Owner.left() + Owner.width() - Size.width() - 12 + Shadow;
        if (FPopupComponent && (Y - Owner.top()) + Size.height() + 35 > Owner.height()) {
            QWidget* Component = FPopupComponent;
            // pos() is relative to the parent and has to be mapped; for a component without a
            // parent it is already a screen position.
            const QPoint ComponentTop = Component->parentWidget()
                                            ? Component->parentWidget()->mapToGlobal(Component->pos())
                                            : Component->pos();
            // Y exactly at the component's lower edge means a drop-down, which must clear the
            // component when it opens upwards. For a component at 500, 30 high, and a 200-high
            // popup, Y is 530 and Top 296 plus the shadow, 4 pixels above it. For other points the
            // popup simply ends at Y.
            if (Y == ComponentTop.y() + Component->height())
                Top = Y - Size.height() - Component->height() - 4 + Shadow;
            else
                Top = Y - Size.height();
        }
    }
    FPopupForm->move(Left, Top);
}

void TKELMContextMenu::Popup(int X, int Y) {
    // Raised before anything is read, so the handler can still change items and settings for this
    // popup.
    if (OnPopup)
        OnPopup();
    if (!FPopupForm) {
        FPopupForm = new TKELMPopupForm(FOwner);
        FPopupListBox = new TKELMPopupListBox(*this, FPopupForm);
        FPopupListBox->setObjectName(QStringLiteral("T") + objectName());
        FPopupListBox->move(0, 0);
    }
    // The look and the items are taken afresh at every popup.
    FPopupListBox->setToolTip(QString());
    int Widest = 0;
    BuildItems(Widest);
    // Every popup starts a fresh pick.
    FPopupListBox->ClearSelection();
    FPopupListBox->SetMultiSelect(FMenuSettings->MultiSelect);
    // Comes after BuildItems, because the index is checked against the new rows, and after
    // ClearSelection, which would undo it. It raises OnItemSelected like a hover does.
    if (FMenuSettings->SelectedItemIndex != -1) {
        FPopupListBox->SetSelectedItemIndex(FMenuSettings->SelectedItemIndex);
        FMenuSettings->SelectedItemIndex = -1;
    }
    int Width = FMenuSettings->Width;
    if (FMenuSettings->AutoWidth) {
        // For a widest caption of 100 and a shadow of 4 this gives 132, and 148 with 16-pixel
        // images.
        Width = Widest + FMenuSettings->Fill().ShadowOffset() + 28;
        if (FImages)
            Width += FImages->Width();
    }
    FPopupListBox->resize(Width, FPopupListBox->height());
    FPopupForm->resize(Width, FPopupForm->height());
    FitHeight();
    PlacePopup(X, Y);
    FPopupForm->setEnabled(true);
    FPopupListBox->show();
    // show() does nothing on a window that is already visible; hiding it first makes a repeated
    // popup go through hideEvent and showEvent again.
    FPopupForm->hide();
    FPopupForm->show();
    FPopupListBox->update();
}
