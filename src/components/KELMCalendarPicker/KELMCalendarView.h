/*
 * Declares a calendar widget together with two helpers it owns: a record of the header's look, and
 * a controller through which code holding just the abstract ICalendarViewController reads the
 * widget's settings and asks for navigation, selection and animation. Both helpers keep a plain
 * pointer back to the widget, so neither may outlive it. Many setters share one template that
 * compares, stores and then calls Changed, while a few plain ones store the value and do nothing
 * more. News leaves through public callbacks, which may be empty. The item under the mouse is
 * remembered by a raw pointer into the layout tree, so it is valid no longer than that tree.
 */
#pragma once

#include "components/KELMCalendarPicker/CalendarViewDrawer.h"
#include "components/KELMCalendarPicker/CalendarViewInfo.h"
#include "platform/widgets/AdvGlowButton.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

// Names are enough for the pointers and references below; a source file that creates or destroys
// an animation has to include the full type.
class TBaseCalendarAnimation;
class TCalendarViewDrawer;
class TKELMCustomCalendarView;

// The owner-drawn calendar: a month of days, sixteen months or sixteen years under a header with
// the title and two navigation buttons. The geometry lives in the layout tree (CalendarViewInfo),
// the painting in the drawer, the movement in the animations; this control keeps the settings
// and the selection and turns mouse, wheel and keys into calls on the tree.

using TChangeViewEvent = std::function<void(QObject* Sender, TDisplayMode OldMode, TDisplayMode NewMode)>;

// The header's fonts, colours and draw events. Every change raises OnChange (which the control
// leaves unassigned) and repaints the control.
class TCalendarHeaderInfo {
public:
    explicit TCalendarHeaderInfo(TKELMCustomCalendarView* CalendarView);

    const QFont& DaysOfWeekFont() const { return FDaysOfWeekFont; }
    void SetDaysOfWeekFont(const QFont& Value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TColor HighlightFontColor() const { return FHighlightFontColor; }
    void SetHighlightFontColor(TColor Value);
    const TDrawDayOfWeekEvent& OnDrawDayOfWeek() const { return FOnDrawDayOfWeek; }
    void SetOnDrawDayOfWeek(TDrawDayOfWeekEvent Value);
    const TDrawEvent& OnDrawHeader() const { return FOnDrawHeader; }
    void SetOnDrawHeader(TDrawEvent Value);
    const TDrawNavigationEvent& OnDrawNavigationButton() const { return FOnDrawNavigationButton; }
    void SetOnDrawNavigationButton(TDrawNavigationEvent Value);

    // Params and Text go by reference, so what is written into them during the call can come back
    // to the drawing code.
    void DoOnDrawDayOfWeek(TDrawParams& Params, int DayNumber, QString& Text);
    void DoOnDrawHeader(TDrawParams& Params, QString& Text);
    void DoOnDrawNavigationButton(TDrawParams& Params, TDateNavigatorButtonOrientation Orientation);

    std::function<void()> OnChange;

private:
    void Changed();

    // Not owned. The widget holds this record through a unique pointer, and the way back is needed
    // to repaint it after a change.
    TKELMCustomCalendarView* FCalendarView;
    QFont FDaysOfWeekFont;
    QFont FFont;
    TColor FFontColor = clBlack;
    TColor FHighlightFontColor;
    TDrawDayOfWeekEvent FOnDrawDayOfWeek;
    TDrawEvent FOnDrawHeader;
    TDrawNavigationEvent FOnDrawNavigationButton;
};

// The control's side of ICalendarViewController; owns the running animation.
class TCalendarViewController : public ICalendarViewController {
public:
    explicit TCalendarViewController(TKELMCustomCalendarView* CalendarView);
    // Declared here and defined in a source file, because std::unique_ptr needs the complete
    // animation type to delete it and this header knows just its name.
    ~TCalendarViewController() override;

    // The pictures come as const references. QImage shares its pixels until one side writes, so
    // keeping a copy for the length of an animation is cheap.
    void AnimateNavigation(const QImage& Strip, bool Forward) override;
    void AnimateViewChange(const QImage& OldImage, const QImage& NewImage, bool ZoomIn, const QRect& OldRect,
                           const QRect& NewRect) override;
    bool IsDateAllowed(TDate Date) const override;
    void ClickOnDate(TDate Date) override;
    TColor BorderColor() const override;
    int BorderSize() const override;
    TColor Color() const override;
    int CurrentPPI() const override;
    TDisplayMode DisplayMode() const override;
    TCalendarViewDrawer& Drawer() override;
    bool Enabled() const override;
    TDaysOfWeek FirstDayOfWeek() const override;
    QFont Font() const override;
    bool HighlightToday() const override;
    int NumberOfWeeksInView() const override;
    // Returns the callback by reference, without a copy; it may be empty, so test it before
    // calling.
    const TDrawViewInfoEvent& OnDrawDayItem() const override;
    const TDrawViewInfoEvent& OnDrawMonthItem() const override;
    const TDrawViewInfoEvent& OnDrawYearItem() const override;
    QObject* Owner() const override;
    bool ShowDayOfWeek() const override;
    bool IsDateSelected(TDate Date) const override;
    TDate CorrectDate(TDate Date) const override;
    bool Navigate(bool Forward) override;
    void SetDisplayDate(TDate Date) override;
    void SetDisplayMode(TDisplayMode Mode) override;
    void InvalidateDate(TDate Date) override;
    void ResetFocusedItem() override;
    int FocusedItemIndex() const override;
    void SetFocusedItemIndex(int Index) override;
    const TCalendarLocale& Locale() const override;

    // Null while no animation is held. The controller stays the owner, so a caller must not delete
    // the result or keep it beyond the running animation.
    TBaseCalendarAnimation* Animation() const { return FAnimation.get(); }
    // Frees the running animation without its end handler.
    void StopAnimation();

private:
    // Takes the animation by value: the caller hands it over with std::move and is left with an
    // empty pointer.
    void StartAnimation(std::unique_ptr<TBaseCalendarAnimation> Animation, unsigned Duration,
                        unsigned Interval);

    TKELMCustomCalendarView* FCalendarView;
    // Room for one animation; giving this pointer another one destroys the one before it.
    std::unique_ptr<TBaseCalendarAnimation> FAnimation;
};

class TKELMCustomCalendarView : public QWidget {
    Q_OBJECT
public:
    explicit TKELMCustomCalendarView(QWidget* Parent = nullptr);
    ~TKELMCustomCalendarView() override;

    // Settings ------------------------------------------------------------------------------------
    TColor BorderColor() const { return FBorderColor; }
    // Colours take the same path as sizes: a real change costs a whole Changed call, an equal
    // value costs nothing.
    void SetBorderColor(TColor Value) { SetAndRelayout(FBorderColor, Value); }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int BorderSize() const { return FBorderSize; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor Value) { SetAndRelayout(FDisabledColor, Value); }
    TDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TDisplayMode Value);
    TDaysOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
    // Values above 6 count on modulo 7.
    void SetFirstDayOfWeek(int Value);
    int FirstYear() const { return FFirstYear; }
    // The four year setters just store. They do not compare the years with one another, do not
    // call Changed and do not look again at dates already selected.
    void SetFirstYear(int Value) { FFirstYear = Value; }
    int LastYear() const { return FLastYear; }
    void SetLastYear(int Value) { FLastYear = Value; }
    int MinYear() const { return FMinYear; }
    void SetMinYear(int Value) { FMinYear = Value; }
    int MaxYear() const { return FMaxYear; }
    void SetMaxYear(int Value) { FMaxYear = Value; }
    TColor FocusedColor() const { return FFocusedColor; }
    void SetFocusedColor(TColor Value) { SetAndRelayout(FFocusedColor, Value); }
    // The latest day the user may select (NullDate: no limit). Later days look like days of
    // another month, a click on one is ignored and the view does not page past the limit.
    TDate MaxSelectableDate() const { return FMaxSelectableDate; }
    void SetMaxSelectableDate(TDate Value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { SetAndRelayout(FHighlightColor, Value); }
    bool IsHighlightToday() const { return FIsHighlightToday; }
    void SetHighlightToday(bool Value);
    int NumberOfWeeksInView() const { return FNumberOfWeeksInView; }
    // 2..8 week rows.
    void SetNumberOfWeeksInView(int Value);
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value) { SetAndRelayout(FSelectionColor, Value); }
    TSelectionMode SelectionMode() const { return FSelectionMode; }
    // Stores the mode alone; dates selected under the earlier mode stay in the list until
    // something else changes them.
    void SetSelectionMode(TSelectionMode Value) { FSelectionMode = Value; }
    bool IsShowDayOfWeek() const { return FIsShowDayOfWeek; }
    void SetShowDayOfWeek(bool Value);
    bool IsShowFirstOfGroupLabel() const { return FIsShowFirstOfGroupLabel; }
    void SetShowFirstOfGroupLabel(bool Value);
    TColor TodayColor() const { return FTodayColor; }
    void SetTodayColor(TColor Value) { SetAndRelayout(FTodayColor, Value); }
    TColor OtherMonthsTextColor() const { return FOtherMonthsTextColor; }
    void SetOtherMonthsTextColor(TColor Value) { SetAndRelayout(FOtherMonthsTextColor, Value); }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    // The cell font's colour.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { SetAndRelayout(FFontColor, Value); }
    // Hands out the live record, not a copy, so it may be used as long as the control exists.
    TCalendarHeaderInfo& HeaderInfo() { return *FHeaderInfo; }

    // Dates and selection ---------------------------------------------------------------------------
    TDate Date() const;
    void SetDate(TDate Value);
    // QList counts in qsizetype; the cast serves callers that loop with int.
    int SelectionCount() const { return int(FSelectedDates.size()); }
    // Index must lie in 0..SelectionCount() - 1. QList::at does not extend the list, and it
    // asserts on a bad index in debug builds.
    TDate SelectedDates(int Index) const { return FSelectedDates.at(Index); }
    void AddToSelectedDates(TDate Value);
    void AddToSelectedDates(const QList<TDate>& Values);
    bool IsRemoveFromSelectedDates(TDate Value);
    // Shows the period holding Value without selecting it.
    void SetDisplayDate(TDate Value);
    // Clamped into MinYear..MaxYear and into the dates a TDate holds.
    TDate CorrectDate(TDate Value) const;
    bool IsDateAllowed(TDate Value) const;
    void ClickOnDate(TDate Value);

    // The tree ----------------------------------------------------------------------------------------
    TCalendarViewViewInfoBase& NeedCurrentViewInfo();
    TCalendarViewDrawer& Drawer();
    TCalendarViewController& Controller() { return *FController; }
    int LastFocusedItemIndex() const { return FLastFocusedItemIndex; }
    // Starts as null. The item belongs to the layout tree, so this pointer has to be dropped
    // before that tree is freed.
    TCalendarViewInfoBase* LastHoverItem() const { return FLastHoverItem; }
    // Lays the tree out for the client size and repaints.
    void Changed();
    void AnimationFinished();
    // The frame picture the running animation paints into.
    QImage& AnimationCanvas() { return FAnimationCanvas; }
    // The whole control as painted now (tree and running animation).
    QImage Render();

    virtual bool KeepTabInside() const { return false; }
    // Virtual, so that a descendant can supply its own drawer. While the base constructor runs,
    // C++ calls this class's version and not the override, so a descendant's drawer is reached
    // just by a call made after construction.
    virtual std::unique_ptr<TCalendarViewDrawer> CreateDrawer();

    // Calling an empty std::function throws std::bad_function_call, so these callbacks need a test
    // before the call.
    std::function<void(QObject*)> OnChange;
    TChangeViewEvent OnChangeView;
    TDrawViewInfoEvent OnDrawDayItem;
    TDrawViewInfoEvent OnDrawMonthItem;
    TDrawViewInfoEvent OnDrawYearItem;
    std::function<void(QObject*)> OnClick;
    // Mouse events after the control's own handling.
    std::function<void(QObject*, Qt::MouseButton, const QPoint&)> OnMouseDown;
    std::function<void(QObject*, Qt::MouseButton, const QPoint&)> OnMouseUp;
    std::function<void(QObject*, const QPoint&)> OnMouseMove;
    std::function<void(QObject*)> OnExit;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    // QWidget::event turns Tab into focus navigation before keyPressEvent gets it, so a widget
    // that wants Tab for its own items has to catch it at this level.
    bool event(QEvent* Event) override;

private:
    // Gives the controller access to the private fields and helpers without a public method for
    // each of them.
    friend class TCalendarViewController;
    // T is deduced from both arguments, so the value must have exactly the field's type or the
    // call does not compile. The early return for an equal value spares a layout and a repaint,
    // and it also ends a chain in which a change handler sets the same value again.
    template <class T> void SetAndRelayout(T& Field, T Value) {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void AnnounceChange();
    void AddOne(TDate Value);
    bool IsAfterMaxSelectable(TDate Value) const;
    void ClearSelection();
    void SetHoverItem(TCalendarViewInfoBase* Item);
    void RetireViewInfo();
    TCalendarViewInfoBase* ItemOfTabOrder(int TabOrder);
    void SelectRange(TDate From, TDate To);
    // True when the Tab left the control.
    bool TabStep(bool Back);

    TColor FBorderColor = 0xE6E6E6;
    int FBorderSize = 1;
    TBorderStyle FBorderStyle = bsSingle;
    int FChangeCounter = 0;
    // Members are destroyed in reverse order of declaration. Whatever the destructor has not freed
    // itself therefore goes as retired tree, current tree, header record, drawer and controller,
    // so the trees go while the controller and the drawer still exist. Keep this order when fields
    // are added.
    std::unique_ptr<TCalendarViewController> FController;
    TColor FColor = clWhite;
    TColor FDisabledColor = clBtnFace;
    TDisplayMode FDisplayMode = dmMonth;
    std::unique_ptr<TCalendarViewDrawer> FDrawer;
    TDaysOfWeek FFirstDayOfWeek = dwMonday;
    int FFirstYear = 0;
    TColor FFocusedColor = 0xFCF6EE;
    std::unique_ptr<TCalendarHeaderInfo> FHeaderInfo;
    TColor FHighlightColor = 0xE0A552;
    TCalendarViewInfoBase* FLastHoverItem = nullptr;
    int FLastYear = 0;
    int FMaxYear = 0;
    TDate FMaxSelectableDate = NullDate;
    int FMinYear = 0;
    // Six rows of seven days give 42 cells. A month of 31 days that starts in the last column uses
    // 6 + 31 = 37 of them, more than the 35 of five rows, so six rows can show a whole month
    // wherever it starts.
    int FNumberOfWeeksInView = 6;
    QList<TDate> FSelectedDates;
    TColor FSelectionColor = 0xD98E26;
    bool FIsShowFirstOfGroupLabel = false;
    TColor FTodayColor = 0xD98E26;
    TColor FOtherMonthsTextColor = 0xA3A3A3;
    std::unique_ptr<TCalendarViewViewInfoBase> FViewInfo;
    // A tree replaced while one of its items was still running (a title or cell click); freed at
    // the next replacement.
    std::unique_ptr<TCalendarViewViewInfoBase> FRetiredViewInfo;
    bool FIsWasChanged = false;
    int FLastFocusedItemIndex = 3;
    bool FIsHighlightToday = false;
    TSelectionMode FSelectionMode = smSingle;
    bool FIsShowDayOfWeek = true;
    QFont FFont;
    TColor FFontColor = clWindowText;
    // A field and not a local picture, because AnimationCanvas hands it out by reference and it
    // has to last from one animation step to the next.
    QImage FAnimationCanvas;
    bool FDestroying = false;
};

// Adds no behaviour: it inherits the constructors and has its own meta-object, so qobject_cast and
// the class name tell it from its base.
class TKELMCalendarView : public TKELMCustomCalendarView {
    Q_OBJECT
public:
    using TKELMCustomCalendarView::TKELMCustomCalendarView;
};
