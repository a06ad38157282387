#pragma once

#include "platform/widgets/GDIPFill.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TImageList;
class TKELMContextMenu;

// A popup menu in the look of the program's controls: its items are shown in a borderless,
// rounded list window that never takes the activation (nor the focus) from its form. Forms add
// items (a caption "-" is a separator), give a look through MenuSettings and call Popup. Item
// captions may carry the small markup of HTMLText.h; put any text from the server or the user
// in through EscapeHTML.

struct TKELMMenuItem {
    QString Caption;
    bool Enabled = true;
    int ImageIndex = -1;
    std::function<void()> OnClick;
    bool IsSeparator() const { return Caption == QStringLiteral("-"); }
};

class TKELMItemsAppearance {
public:
    TKELMItemsAppearance();
    TKELMItemsAppearance(const TKELMItemsAppearance&) = delete;
    TKELMItemsAppearance& operator=(const TKELMItemsAppearance&) = delete;

    const QFont& CaptionFont() const { return FCaptionFont; }
    const QFont& CaptionSelectedFont() const { return FCaptionSelectedFont; }
    const QFont& CaptionDisabledFont() const { return FCaptionDisabledFont; }
    // Taken only when the family is installed.
    void SetCaptionFont(const QFont& Value);
    void SetCaptionSelectedFont(const QFont& Value);
    // Always taken.
    void SetCaptionDisabledFont(const QFont& Value) { FCaptionDisabledFont = Value; }
    TColor CaptionColor() const { return FCaptionColor; }
    TColor CaptionSelectedColor() const { return FCaptionSelectedColor; }
    TColor CaptionDisabledColor() const { return FCaptionDisabledColor; }
    void SetCaptionColor(TColor Value) { FCaptionColor = Value; }
    void SetCaptionSelectedColor(TColor Value) { FCaptionSelectedColor = Value; }
    void SetCaptionDisabledColor(TColor Value) { FCaptionDisabledColor = Value; }

    TGDIPFill& Fill() { return FFill; }
    TGDIPFill& FillPressed() { return FFillPressed; }
    TGDIPFill& FillSelected() { return FFillSelected; }
    TGDIPFill& FillDisabled() { return FFillDisabled; }
    const TGDIPFill& Fill() const { return FFill; }
    const TGDIPFill& FillPressed() const { return FFillPressed; }
    const TGDIPFill& FillSelected() const { return FFillSelected; }
    const TGDIPFill& FillDisabled() const { return FFillDisabled; }

    int Height = 22;
    int VerticalSpacing = 5;
    int HorizontalSpacing = 4;
    int FontVerticalSpacing = 5;
    TColor SeparatorColor = 0xC4CDD4;
    int SeparatorHeight = 1;

    void Assign(const TKELMItemsAppearance& Source);

private:
    QFont FCaptionFont, FCaptionSelectedFont, FCaptionDisabledFont;
    TColor FCaptionColor = clBlack, FCaptionSelectedColor = clBlack, FCaptionDisabledColor = 0xA3A3A3;
    TGDIPFill FFill, FFillPressed, FFillSelected, FFillDisabled;
};

// Stored only; everything is applied at the next popup.
class TKELMMenuSettings {
public:
    TKELMMenuSettings();
    TKELMMenuSettings(const TKELMMenuSettings&) = delete;
    TKELMMenuSettings& operator=(const TKELMMenuSettings&) = delete;

    bool MultiSelect = true;
    TGDIPFill& Fill() { return FFill; }
    const TGDIPFill& Fill() const { return FFill; }
    TKELMItemsAppearance& ItemsAppearance() { return FItemsAppearance; }
    const TKELMItemsAppearance& ItemsAppearance() const { return FItemsAppearance; }
    bool AutoHeight = true;
    bool AutoWidth = true;
    int Height = 200;
    int Width = 250;
    bool ShowHint = false;
    bool UseKELMHint = false;
    // Selected at the next popup, which sets it back to -1.
    int SelectedItemIndex = -1;
    bool AutoEdgeDetection = true;

    // Not ShowHint, UseKELMHint or SelectedItemIndex.
    void Assign(const TKELMMenuSettings& Source);

private:
    TGDIPFill FFill;
    TKELMItemsAppearance FItemsAppearance;
};

// One entry of the popup list.
struct TKELMPopupListItem {
    QString NotesText;
    bool Enabled = true;
    bool Separator = false;
    int Height = 0; // 0: the list's item height
    int ImageIndex = -1;
};

class TKELMPopupListBox : public QWidget {
    Q_OBJECT
public:
    TKELMPopupListBox(TKELMContextMenu& Menu, QWidget* Parent);

    QList<TKELMPopupListItem>& Items() { return FItems; }
    const QList<TKELMPopupListItem>& Items() const { return FItems; }
    int SelectedItemIndex() const { return FSelected; }
    void SetSelectedItemIndex(int Index);
    // With multi-select on, a Ctrl+press adds an item to (or takes it from) the picked items,
    // which stay highlighted while the pointer moves on; otherwise only one item is ever
    // highlighted.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool IsItemSelected(int Index) const { return Index == FSelected || FPicked.contains(Index); }
    QList<int> SelectedItems() const;
    void ClearSelection();
    // The item at a point of the list, or -1.
    int ItemAtPos(const QPoint& Pos) const;
    QRect ItemRect(int Index) const;
    // The height the items need with the given spacing.
    int ItemsHeight() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TKELMContextMenu& FMenu;
    QList<TKELMPopupListItem> FItems;
    int FSelected = -1;
    QList<int> FPicked;
    bool FMultiSelect = true;
    bool FPressed = false;
};

class TKELMPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TKELMPopupForm(QWidget* Owner);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;
};

class TKELMContextMenu : public QObject {
    Q_OBJECT
public:
    // Owner: the form; it owns the popup window and is the frame of edge detection.
    explicit TKELMContextMenu(QWidget* Owner);
    ~TKELMContextMenu() override;

    QList<TKELMMenuItem>& Items() { return FItems; }
    TKELMMenuSettings& MenuSettings() { return *FMenuSettings; }
    void SetMenuSettings(const TKELMMenuSettings& Value) { FMenuSettings->Assign(Value); }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value) { FImages = Value; }
    // The control a popup opens from (for opening upwards above it); may be null.
    QWidget* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(QWidget* Value) { FPopupComponent = Value; }

    // X, Y in screen pixels: raises OnPopup, then builds and shows the list.
    void Popup(int X, int Y);
    bool Visible() const;
    void UnSelectedAll();

    std::function<void()> OnPopup;
    std::function<void(QObject* Sender, int Index)> OnItemClick;
    std::function<void(QObject* Sender, int Index)> OnItemSelected;

    TKELMPopupForm* PopupForm() const { return FPopupForm; }
    TKELMPopupListBox* PopupListBox() const { return FPopupListBox; }

private:
    friend class TKELMPopupListBox;
    void BuildItems(int& WidestCaption);
    void FitHeight();
    void PlacePopup(int X, int Y);
    void ItemClicked(int Index);

    QWidget* FOwner;
    QList<TKELMMenuItem> FItems;
    QPointer<TKELMPopupForm> FPopupForm;
    QPointer<TKELMPopupListBox> FPopupListBox;
    std::unique_ptr<TKELMMenuSettings> FMenuSettings;
    TImageList* FImages = nullptr;
    QPointer<QWidget> FPopupComponent;
};
