#pragma once

#include "components/KELMTypesComponents/KELMInputHelper.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QAbstractListModel>
#include <QPainterPath>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class TImageList;
class TKELMCombobox;
class TKELMHint;
class TParentListForm;

// Which corners of a fill are rounded.
enum TFillRoundingType { rtNone, rtTop, rtBottom, rtBoth, rtLeft, rtRight };
// Where a fill's shadow falls.
enum TShadowType { stRightBottom, stBottom, stSurround };

// Rect with the corners Type names rounded by Radius, the others square.
QPainterPath RoundedPath(const QRectF& Rect, qreal Radius, TFillRoundingType Type);

// Look of the drop-down list. Height and AutoHeight only store (no repaint of their own).
// MaxCountVisibleItems: rows shown before the list scrolls; a window that sets none gets ten, so a
// list never opens as a sliver of one row.
class TSettingList : public TChangeNotifier {
    KELM_PROPERTY(TColor, BackgroundColor, clWhite)
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(int, Round, 3)
    KELM_PROPERTY(int, VerticalSpacing, 5)
    KELM_PROPERTY(int, HorizontalSpacing, 4)
    KELM_PROPERTY(int, MaxCountVisibleItems, 10)
    KELM_PROPERTY(TFillRoundingType, RoundingType, rtBoth)
    KELM_PROPERTY(int, PaddingTop, 4)
    KELM_PROPERTY(int, ShadowOffset, 0)
    // The default is the window's see-through colour: no visible shadow.
    KELM_PROPERTY(TColor, ShadowColor, 0xF0FFFF)
    KELM_PROPERTY(TShadowType, ShadowType, stRightBottom)
public:
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value) { FAutoHeight = Value; }
    void Assign(const TSettingList& Source);

private:
    int FHeight = 0;
    bool FAutoHeight = true;
};

class TSettingListItem : public TChangeNotifier {
    KELM_PROPERTY(TColor, BackgroundColor, clWhite)
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(int, BorderWidth, 0)
    KELM_PROPERTY(int, Height, 23)
    KELM_PROPERTY(int, Round, 3)
    KELM_PROPERTY(int, CaptionTop, 4)
    KELM_PROPERTY(int, CaptionLeft, -2)
public:
    const QFont& Font() const { return FFont; }
    // Taken only when the family is installed.
    void SetFont(const QFont& Value);
    void Assign(const TSettingListItem& Source);

private:
    QFont FFont;
};

class TSettingSelectedItem : public TChangeNotifier {
    KELM_PROPERTY(TColor, Color, 0xE3EFF2)
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(int, BorderWidth, 0)
    KELM_PROPERTY(int, Round, 3)
    KELM_PROPERTY(TFillRoundingType, RoundingType, rtBoth)
public:
    void Assign(const TSettingSelectedItem& Source);
};

// The combo box's inner edit; the spin edit has one of the same name in its own namespace.
namespace KELMCombobox {
class TKELMMaskEdit;
}
class TKELMFilterPanel;

// The search box above the list: its settings and its two controls (a panel and an edit), which
// live as long as the combo box and are only shown and hidden.
class TKELMComboBoxFilter : public TChangeNotifier {
    KELM_PROPERTY(TColor, BackgroundColor, clWhite)
    KELM_PROPERTY(TColor, BackgroundHoverColor, clWhite)
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(int, BorderWidth, 0)
    KELM_PROPERTY(int, MaxLength, 0)
    KELM_PROPERTY(TColor, LineColor, 0xD98E26)
    KELM_PROPERTY(int, LineHeight, 0)
    KELM_PROPERTY(QString, EmptyText, QString())
    KELM_PROPERTY(TColor, EmptyTextColor, 0x757575)
    KELM_PROPERTY(QString, FilterText, QString())
    KELM_PROPERTY(bool, Visible, false)
    KELM_PROPERTY(int, Rounding, 3)
    KELM_PROPERTY(TFillRoundingType, RoundingType, rtTop)
public:
    explicit TKELMComboBoxFilter(TKELMCombobox* Owner);
    TKELMComboBoxFilter(const TKELMComboBoxFilter&) = delete;
    TKELMComboBoxFilter& operator=(const TKELMComboBoxFilter&) = delete;

    KELMCombobox::TKELMMaskEdit* Edit() const { return FEdit; }
    TAdvSmoothPanel* Container() const;
    // The search text's font; taken only when the family is installed.
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    // The magnifier at the left; assigning copies the picture.
    const TAdvGDIPPicture& PictureSearch() const { return FPictureSearch; }
    void SetPictureSearch(const TAdvGDIPPicture& Value) { FPictureSearch.Assign(Value); }
    // The panel's paint step: the underline while the search edit has the focus.
    void OnDrawFilter(QPainter& Canvas);
    // The pointer entered or left the panel or its edit.
    void UpdateHover();
    // Narrows the owner's list to S and raises its OnFilterProcessed.
    void ProcessFilter(const QString& FilterValue);
    void Apply();

private:
    friend class TKELMCombobox;
    friend class KELMCombobox::TKELMMaskEdit;
    void EditChanged();
    bool EditKeyDown(int Key);

    TKELMCombobox* FOwner;
    TKELMFilterPanel* FContainer = nullptr;
    KELMCombobox::TKELMMaskEdit* FEdit = nullptr;
    QFont FFont;
    TAdvGDIPPicture FPictureSearch;
    bool FInFlow = false;
};

// The inner edit of the combo box and the edit of its search box. Every key, paste and cut of the
// inner edit goes through the combo box's entry rules.
namespace KELMCombobox {
class TKELMMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    TKELMMaskEdit(TKELMCombobox* Owner, QWidget* Parent, bool IsSearch);
    ~TKELMMaskEdit() override;

    QString EmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString& Value);
    TKELMCombobox* Combobox() const { return FKELMCombobox; }

    // The clipboard actions under the owning combo box's rules.
    void Paste();
    void Cut();
    // Text arriving whole (the clipboard, the X selection, a drop) under the same rules as a paste.
    void PasteText(const QString& Clip);

protected:
    bool event(QEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    TKELMCombobox* FKELMCombobox;
    bool FIsSearch;
    QString FEmptyText;
};
} // namespace KELMCombobox

// The rows of the drop-down: indices into the combo box's formatted choices, narrowed by the
// search text. Only painted rows are ever measured or marked up.
class TKELMListModel : public QAbstractListModel {
public:
    explicit TKELMListModel(TKELMCombobox* Owner);
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

    void Reset(std::vector<int> Rows, const QString& FilterText, bool Placeholder);
    int ChoiceOf(int Row) const { return Row >= 0 && Row < int(FRows.size()) ? FRows[Row] : -1; }
    bool IsPlaceholder(int Row) const { return FPlaceholder && Row == 0; }
    const QString& FilterText() const { return FFilter; }
    void RemoveRow(int Row);

private:
    TKELMCombobox* FOwner;
    std::vector<int> FRows;
    QString FFilter;
    bool FPlaceholder = false;
};

class TKELMListBox : public QListView {
    Q_OBJECT
public:
    explicit TKELMListBox(TKELMCombobox* Owner, QWidget* Parent);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void RowSelected(int Row);
    TKELMCombobox* FOwner;
};

// The border-less drop-down window. A child of the combo box, so it never outlives it.
class TParentListForm : public QWidget {
    Q_OBJECT
public:
    explicit TParentListForm(TKELMCombobox* Owner);
    TKELMCombobox* Owner() const { return FOwner; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    TKELMCombobox* FOwner;
};

// The open-list button at the right edge: a picture of the image list, or a small chevron.
class TKELMComboButton : public QWidget {
public:
    explicit TKELMComboButton(QWidget* Parent);
    TImageList* Images = nullptr;
    int ImageIndex = -1;
    TColor Color = clWhite;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
};

class TKELMCombobox : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMCombobox(QWidget* Parent = nullptr);
    ~TKELMCombobox() override;

    TKELMAppearance& Appearance() { return FAppearance; }
    TValueConstraints& ValueConstraints() { return FValueConstraints; }
    TSettingList& SettingList() { return FSettingList; }
    TSettingListItem& SettingListItem() { return FSettingListItem; }
    TSettingSelectedItem& SettingSelectedItem() { return FSettingSelectedItem; }
    TKELMComboBoxFilter& Filter() { return *FFilter; }
    TKELMHintAppearance& SettingHint() { return FLook.SettingHint(); }
    TKELMHint* Balloon() const { return FLook.Balloon(); }

    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& Value);
    void AddItem(const QString& Caption);
    void AddItems(const QStringList& Captions);
    // Every choice equal to Caption (case-sensitive), then a rebuild.
    void DeleteItem(const QString& Caption);
    // The choice and the row at Index; no rebuild.
    void DeleteItem(int Index);
    void Clear();

    int ItemIndex() const;
    void SetItemIndex(int Value);
    QString Text() const;
    void SetText(const QString& Value);
    int IntValue() const;
    void SetIntValue(int Value);
    double FloatValue() const;
    void SetFloatValue(double Value);

    TKELMComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TKELMComboBoxStyle Value);
    TKELMType EditType() const { return FEditType; }
    void SetEditType(TKELMType Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    int MaxLength() const;
    void SetMaxLength(int Value);
    int MaxDigitLength() const { return FMaxDigitLength; }
    void SetMaxDigitLength(int Value) { FMaxDigitLength = Value; }
    bool Signed() const { return FSigned; }
    void SetSigned(bool Value) { FSigned = Value; }
    // A money field: every key and every text brought in goes in as it comes (a digit only within
    // MaxDigitLength whole digits) and the value is what MoneyFormat::ReadTyped reads with Decimals
    // decimals; -1 ends it.
    void SetTypedAmount(int Decimals) { FTypedAmountDecimals = Decimals; }
    bool IsTypedAmount() const { return FTypedAmountDecimals >= 0; }
    // Why the text is no amount; empty when it is one or is empty.
    QString TypedAmountRefusal() const;
    bool ShowFocus() const { return FIsShowFocus; }
    void SetShowFocus(bool Value);
    bool ShowError() const { return FIsShowError; }
    void SetShowError(bool Value);
    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    bool UseKELMHint() const { return FLook.UseKELMHint(); }
    void SetUseKELMHint(bool Value) { FLook.SetUseKELMHint(Value); }
    QString Hint() const { return FLook.Hint(); }
    // Shown while the pointer is over the control, and at once while the manager works in it when
    // the control is in error.
    void SetHint(const QString& Value);
    bool ReturnLines() const { return FReturnLines; }
    void SetReturnLines(bool Value) { FReturnLines = Value; }
    bool AddEmptyValueListItem() const { return FIsAddEmptyValueListItem; }
    void SetAddEmptyValueListItem(bool Value) { FIsAddEmptyValueListItem = Value; }
    QString EmptyValueListItem() const { return FEmptyValueListItem; }
    void SetEmptyValueListItem(const QString& Value) { FEmptyValueListItem = Value; }
    bool CheckMinValue() const { return FIsCheckMinValue; }
    void SetCheckMinValue(bool Value) { FIsCheckMinValue = Value; }
    bool CheckMaxValue() const { return FIsCheckMaxValue; }
    void SetCheckMaxValue(bool Value) { FIsCheckMaxValue = Value; }
    bool CheckMinValidValue() const { return FIsCheckMinValidValue; }
    void SetCheckMinValidValue(bool Value);
    bool CheckMaxValidValue() const { return FIsCheckMaxValidValue; }
    void SetCheckMaxValidValue(bool Value);
    TColor ScrollColor() const { return FScrollColor; }
    void SetScrollColor(TColor Value);
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value);
    int ScrollPadding() const { return FScrollPadding; }
    void SetScrollPadding(int Value);
    int ScrollOpacity() const { return FScrollOpacity; }
    void SetScrollOpacity(int Value);
    TImageList* IconImages() const;
    void SetIconImages(TImageList* Images);
    int ButtonImageIndex() const;
    void SetButtonImageIndex(int Value);
    void SetIconImages(TImageList* Images, int ImageIndex);
    // The static text's font while it shows, else the inner edit's; a font whose family is not
    // installed is ignored.
    QFont Font() const;
    void SetFont(const QFont& Value);
    // Moves the value down (up when negative) from its top margin of 7 pixels.
    int TextTopIndent() const { return FTextTopIndent; }
    void SetTextTopIndent(int Value);
    // Enter in the inner edit moves the focus on like Tab.
    bool ReturnTab() const { return FReturnTab; }
    void SetReturnTab(bool Value) { FReturnTab = Value; }
    int SelStart() const;
    void SetSelStart(int Value);

    TKELMComponentState ComponentState() const { return FLook.ComponentState(); }
    KELMCombobox::TKELMMaskEdit* Edit() const { return FEdit; }
    QLabel* StaticText() const { return FStaticText; }
    QWidget* ButtonOpenList() const { return FButtonOpenList; }
    TKELMListBox* ListBox() const { return FListBox; }
    TParentListForm* ParentList() const { return FParentList; }
    TKELMListModel* ListModel() const { return FModel; }

    // Opens the drop-down below the field (above it when the screen has no room below).
    virtual void DropDown();
    void CloseUp();
    bool IsDroppedDown() const;
    void ToggleList();
    void RebuildList();
    void ApplyFilter(const QString& S);
    // The text of the row as shown (the formatted choice, or the placeholder's text).
    QString RowText(int Row) const;
    // The row's markup with the matches of the search text in bold LineColor.
    QString RowMarkup(int Row) const;
    void ReDraw();
    void SetFocus();

    // A typed character under the entry rules; may change Key (a "." or "," becomes the decimal
    // separator). False drops it.
    virtual bool IsValidChar(QChar& Key);
    bool IsCanDelete(int Position) const;
    bool IsRangeActive() const;
    bool IsValidRangeActive() const;
    bool IsOutOfValidRange() const;
    bool IsMouseInside(bool ListFocusCounts) const;

    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*)> OnDropDown;
    std::function<void(QObject*)> OnCloseUp;
    std::function<void(QObject*, QString&, bool&)> OnFilterChange;
    std::function<void(QObject*, const QString&)> OnFilterProcessed;
    std::function<void(QObject*, int)> OnItemClick;
    std::function<void(QObject*, int)> OnItemDblClick;
    std::function<void(QObject*, int)> OnItemChanged;
    std::function<void(QObject*, int)> OnItemSelected;
    std::function<void(QObject*, const QString&, bool&)> OnClipboardPaste;
    std::function<void(QObject*, int&, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(QObject*, QChar&)> OnKeyPress;
    std::function<void(QObject*, int)> OnKeyUp;
    // Presses, releases and moves of the pointer over the drop-down list (Sender: the list) and
    // over the field itself (Sender: the combo box).
    std::function<void(QObject*, Qt::MouseButton, const QPoint&)> OnMouseDown;
    std::function<void(QObject*, Qt::MouseButton, const QPoint&)> OnMouseUp;
    std::function<void(QObject*, Qt::MouseButtons, const QPoint&)> OnMouseMove;

    // Formatting tags out of a row text: <BR> and <HR> become a line break, other tags vanish.
    static QString StripTags(const QString& Markup);
    // T with every occurrence of S (A to Z folded) wrapped in bold tags of colour C. The pieces
    // are escaped, so a choice holding "<" still shows as written.
    static QString HighlightMatches(const QString& T, const QString& S, TColor C);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void Click() override;
    void MouseDown(Qt::MouseButton Button, const QPoint& Pos) override;
    void MouseUp(Qt::MouseButton Button, const QPoint& Pos) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class KELMCombobox::TKELMMaskEdit;
    friend class TKELMListBox;
    friend class TKELMComboBoxFilter;
    friend class TParentListForm;
    void TellWhileWorking();

    void EditChanged();
    void ClickAction();
    void DoExit() override;
    void ChooseRow(int Row);
    void ApplyBorderColor(TColor Color);
    void ApplyBackgroundColor(TColor Color);
    void ApplyListLook();
    void ApplyScrollLook();
    void LayoutValue();
    void UpdateListHeight();
    void ScrollToSelected();
    void PlaceList();
    void StepItem(bool Next);
    QString FitStaticText(const QString& Value) const;
    QString FormatChoice(const QString& Choice) const;
    bool CheckDigitLength(QChar Key) const;
    bool CheckPrecision(QChar Key) const;
    bool CheckTypedRange(QChar Key) const;
    QString WouldBeText(QChar Key) const;
    // A typed amount's whole part holds at most MaxDigitLength digits (no limit at 0).
    bool WholeDigitsFit(const QString& Text) const;
    bool InRange(double Value, bool IsInt) const;
    int ClampInt(int Value) const;
    double ClampFloat(double Value) const;

    bool FIsMouseDown = false;
    bool FIsMouseMoved = false;
    QPoint FClick;
    QString FStaticValue;
    QLabel* FStaticText = nullptr;
    KELMCombobox::TKELMMaskEdit* FEdit = nullptr;
    TKELMComboButton* FButtonOpenList = nullptr;
    QStringList FItems;
    QStringList FFormatted;
    TKELMListModel* FModel = nullptr;
    TKELMListBox* FListBox = nullptr;
    TParentListForm* FParentList = nullptr;
    TKELMType FEditType = kstString;
    TKELMAppearance FAppearance;
    TKELMInputHelper FLook{this, FAppearance};
    TValueConstraints FValueConstraints;
    TSettingListItem FSettingListItem;
    TSettingList FSettingList;
    TSettingSelectedItem FSettingSelectedItem;
    TKELMComboBoxFilter* FFilter = nullptr;
    bool FIsShowFocus = false;
    bool FIsShowError = false;
    TKELMComboBoxStyle FStyle = kcsDropDown;
    TColor FScrollColor = 0xB8C3CC;
    int FScrollWidth = 6;
    int FScrollPadding = 5;
    int FScrollOpacity = 255;
    int FTextTopIndent = 0;
    bool FReturnTab = true;
    int FPrecision = 0;
    int FMaxDigitLength = 0;
    bool FIsAddEmptyValueListItem = false;
    QString FEmptyValueListItem;
    bool FIsHasError = false;
    bool FInEditChange = false;
    bool FIsCheckMinValue = false;
    bool FIsCheckMaxValue = false;
    bool FIsCheckMinValidValue = false;
    bool FIsCheckMaxValidValue = false;
    bool FSigned = false;
    int FTypedAmountDecimals = -1;
    bool FReturnLines = false;
    bool FClosing = false;
    bool FUniformRows = true;
};
