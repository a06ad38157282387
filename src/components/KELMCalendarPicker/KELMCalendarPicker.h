#pragma once

#include "components/KELMCalendarPicker/KELMCalendarView.h"
#include "components/KELMTypesComponents/KELMInputHelper.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "platform/widgets/AdvSmoothPanel.h"

#include <QLineEdit>

#include <functional>

class QLabel;
class TAdvGlowButton;
class TImageList;
class TKELMCalendarPicker;
class TKELMHint;

// The date input: a rounded field 28 pixels high with a calendar button at its right end. The
// button (or, in the list style, a click on the field) opens a drop-down under the field with a
// month calendar and a footer "Today <date>". Picking a day puts it into the field; a valid date
// typed into the field moves the calendar to it. Looks and the error balloon as the other inputs.

// The five colours handed to the drop-down calendar each time it opens.
class TCalendarAppearance : public TChangeNotifier {
    KELM_PROPERTY(TColor, SelectionColor, 0xD98E26)
    KELM_PROPERTY(TColor, HighlightColor, 0xE0A552)
    KELM_PROPERTY(TColor, FocusedColor, 0xFCF6EE)
    KELM_PROPERTY(TColor, TodayTextColor, 0xD98E26)
    KELM_PROPERTY(TColor, OtherMonthsTextColor, 0xA3A3A3)

public:
    TCalendarAppearance() = default;
    TCalendarAppearance(const TCalendarAppearance&) = delete;
    TCalendarAppearance& operator=(const TCalendarAppearance&) = delete;
    void Assign(const TCalendarAppearance& Source);
};

// The drop-down's settings; they take effect the next time it opens.
class TSettingCalendar : public TChangeNotifier {
    KELM_PROPERTY(QString, FooterText, QStringLiteral("Today"))
    KELM_PROPERTY(TDaysOfWeek, FirstDayOfWeek, dwMonday)
    KELM_PROPERTY(TColor, DividingLineColor, 0xCDDEE5)

public:
    TSettingCalendar() = default;
    TSettingCalendar(const TSettingCalendar&) = delete;
    TSettingCalendar& operator=(const TSettingCalendar&) = delete;

    TCalendarAppearance& CalendarAppearance() { return FCalendarAppearance; }
    const TCalendarAppearance& CalendarAppearance() const { return FCalendarAppearance; }
    void SetCalendarAppearance(const TCalendarAppearance& Value) { FCalendarAppearance.Assign(Value); }
    void Assign(const TSettingCalendar& Source);

private:
    TCalendarAppearance FCalendarAppearance;
};

// The picker's date field; the spin edit and the combo box have unrelated edits of this name.
namespace KELMCalendarPicker {
class TKELMMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    TKELMMaskEdit(TKELMCalendarPicker* Owner, QWidget* Parent);
    TKELMCalendarPicker* KELMCalendar() const { return FKELMCalendar; }
    // Text arriving whole (the clipboard, the X selection, a drop): taken only when every character
    // is one the key filter takes.
    void PasteText(const QString& Clip);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    TKELMCalendarPicker* FKELMCalendar;
};
} // namespace KELMCalendarPicker

// The drop-down calendar: a calendar view that knows its picker.
class TKELMCalendar : public TKELMCalendarView {
    Q_OBJECT
public:
    TKELMCalendar(TKELMCalendarPicker* Owner, QWidget* Parent);
    TKELMCalendarPicker* Picker() const { return FOwner; }

private:
    TKELMCalendarPicker* FOwner;
};

class TKELMFooterCalendarPnl : public TAdvSmoothPanel {
    Q_OBJECT
public:
    TKELMFooterCalendarPnl(TKELMCalendarPicker* Owner, QWidget* Parent)
        : TAdvSmoothPanel(Parent), FOwner(Owner) {}
    TKELMCalendarPicker* Picker() const { return FOwner; }

private:
    TKELMCalendarPicker* FOwner;
};

class TKELMDividingPanel : public TAdvSmoothPanel {
    Q_OBJECT
public:
    TKELMDividingPanel(TKELMCalendarPicker* Owner, QWidget* Parent)
        : TAdvSmoothPanel(Parent), FOwner(Owner) {}
    TKELMCalendarPicker* Picker() const { return FOwner; }

private:
    TKELMCalendarPicker* FOwner;
};

// The border-less drop-down window. A child of the picker, so it never outlives it. Closing it
// by a click elsewhere is its deactivation.
class TParentCalendarForm : public QWidget {
    Q_OBJECT
public:
    explicit TParentCalendarForm(TKELMCalendarPicker* Owner);
    TKELMCalendarPicker* Picker() const { return FOwner; }
    // The one-pixel edge that stands in for the desktop's drop shadow.
    static constexpr int Edge = 1;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    TKELMCalendarPicker* FOwner;
};

class TKELMCalendarPicker : public TAdvSmoothPanel {
    Q_OBJECT
public:
    explicit TKELMCalendarPicker(QWidget* Parent = nullptr);
    ~TKELMCalendarPicker() override;

    static constexpr int FixedHeight = 28;

    TKELMAppearance& Appearance() { return FAppearance; }
    void SetAppearance(const TKELMAppearance& Value) { FAppearance.Assign(Value); }
    TSettingCalendar& SettingCalendar() { return FSettingCalendar; }
    void SetSettingCalendar(const TSettingCalendar& Value) { FSettingCalendar.Assign(Value); }
    TKELMHintAppearance& SettingHint() { return FLook.SettingHint(); }
    void SetSettingHint(const TKELMHintAppearance& Value) { FLook.SetSettingHint(Value); }
    bool UseKELMHint() const { return FLook.UseKELMHint(); }
    void SetUseKELMHint(bool Value) { FLook.SetUseKELMHint(Value); }
    bool ShowError() const { return FIsShowError; }
    void SetShowError(bool Value);
    bool ShowFocus() const { return FIsShowFocus; }
    void SetShowFocus(bool Value);
    bool IsHasError() const { return FIsHasError; }
    void SetIsHasError(bool Value);
    QString Hint() const { return FLook.Hint(); }
    void SetHint(const QString& Value) { FLook.SetHint(Value); }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& Value);
    int ImageButtonIndex() const;
    void SetImageButtonIndex(int Value);
    TImageList* IconImages() const { return FIconImages; }
    void SetIconImages(TImageList* Value);
    TKELMComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TKELMComboBoxStyle Value);
    TDate CalendarDate() const { return FDate; }
    void SetCalendarDate(TDate Value);
    // The field's text; a valid date in it also moves the calendar there.
    QString Text();
    void SetText(const QString& Value);
    int MaxLength() const;
    void SetMaxLength(int Value);
    // Taken only when its family is installed.
    void SetFont(const QFont& Value);
    int SelStart() const;
    void SetSelStart(int Value);

    TKELMComponentState ComponentState() const { return FLook.ComponentState(); }
    void SetComponentState(TKELMComponentState Value);
    KELMCalendarPicker::TKELMMaskEdit* Edit() const { return FEdit; }
    TAdvGlowButton* OpenCalendarButton() const { return FOpenCalendarBtn; }
    TKELMCalendar* Calendar() const { return FCalendar; }
    TParentCalendarForm* ParentList() const { return FParentList; }
    TKELMFooterCalendarPnl* FooterPanel() const { return FFooterCalendarPnl; }
    QLabel* FooterLabel() const { return FFooterLabel; }
    TKELMDividingPanel* HeaderDividingLine() const { return FHeaderDividingLine; }
    TKELMDividingPanel* FooterDividingLine() const { return FFooterDividingLine; }
    TKELMHint* Balloon() const { return FLook.Balloon(); }
    bool IsHideList() const { return FIsHideList; }

    virtual void DropDown();
    bool IsDroppedDown() const;
    // Hides an open drop-down (not a deactivation).
    void HideList();
    // The calendar button: first the month view, then open or close.
    void ToggleList();
    // The footer caption's action.
    void TodayClick();
    void ReDraw();
    bool IsMouseOverControl(bool CalendarFocusCounts = true) const;

    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*)> OnDropDown;
    std::function<void(QObject*)> OnCloseUp;
    std::function<void(QObject*, QChar&)> OnKeyPress;
    std::function<void(QObject*, int, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(QObject*, int, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(QObject*, Qt::MouseButton)> OnMouseDownEvent;
    std::function<void(QObject*, Qt::MouseButton)> OnMouseUpEvent;
    std::function<void(QObject*)> OnMouseMoveEvent;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void MouseDown(Qt::MouseButton Button, const QPoint& Pos) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class KELMCalendarPicker::TKELMMaskEdit;
    friend class TParentCalendarForm;

    void ClickOnField();
    void EditChanged();
    // A key of the field: raises OnKeyDown and the key filter; true when the key is dropped.
    bool EditKeyDown(QKeyEvent* Event);
    void EditKeyPress(QChar& Key);
    static bool IsDateKey(QChar Key);
    void Deactivated();
    void CalendarExit();
    void CalendarMouseUp(Qt::MouseButton Button);
    bool IsValidDateText(const QString& Text, QDate* Date = nullptr) const;
    void ShowDateInField(TDate Date);

    bool FIsHideList = true;
    bool FIsEditChange = false;
    bool FClosing = false;
    KELMCalendarPicker::TKELMMaskEdit* FEdit;
    QString FEditMask;
    QLabel* FFooterLabel;
    TDate FDate = 0;
    TAdvGlowButton* FOpenCalendarBtn;
    TKELMCalendar* FCalendar;
    TKELMFooterCalendarPnl* FFooterCalendarPnl;
    TKELMDividingPanel* FHeaderDividingLine;
    TKELMDividingPanel* FFooterDividingLine;
    TParentCalendarForm* FParentList;
    TKELMAppearance FAppearance;
    TKELMInputHelper FLook{this, FAppearance};
    TSettingCalendar FSettingCalendar;
    bool FIsHasError = false;
    bool FIsShowError = false;
    bool FIsShowFocus = false;
    TKELMComboBoxStyle FStyle = kcsDropDown;
    TImageList* FIconImages = nullptr;
};
