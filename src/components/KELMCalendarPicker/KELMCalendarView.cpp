/*
 * Implements a calendar widget that shows one tree of drawable items for the current display mode
 * and turns mouse, wheel and keyboard input into navigation and selection. Setters change a field
 * and then either repaint or call Changed, which lays the tree out again. The items reach the
 * widget through the controller, which also owns the running animation. Painting goes through an
 * off-screen image: Render draws the tree, while an animation works on a canvas of its own that
 * paintEvent shows instead. The tree is built on demand and replaced as a whole when the mode
 * changes, so pointers into it are short-lived.
 */
#include "components/KELMCalendarPicker/KELMCalendarView.h"

#include "components/KELMCalendarPicker/CalendarAnimation.h"
#include "components/KELMCalendarPicker/CalendarLocale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace CalendarDates;

namespace {
constexpr unsigned AnimationDuration = 250;
constexpr unsigned AnimationInterval = 10;
// The focus index of no item: Tab from here reaches the title.
constexpr int NoFocusIndex = 3;
} // namespace

// Header info --------------------------------------------------------------------------------------

TCalendarHeaderInfo::TCalendarHeaderInfo(TKELMCustomCalendarView* CalendarView)
    : FCalendarView(CalendarView), FDaysOfWeekFont(CalendarFont(9)), FFont(CalendarFont(10)),
      FHighlightFontColor(clHighlight) {}

// OnChange runs before the view lays itself out, so a handler sees the new setting with the old
// layout. The view's own Changed does nothing while it is being destroyed or has an empty size.
void TCalendarHeaderInfo::Changed() {
    if (OnChange)
        OnChange();
    if (FCalendarView)
        FCalendarView->Changed();
}

void TCalendarHeaderInfo::SetDaysOfWeekFont(const QFont& Value) {
    FDaysOfWeekFont = Value;
    Changed();
}

void TCalendarHeaderInfo::SetFont(const QFont& Value) {
    FFont = Value;
    Changed();
}

void TCalendarHeaderInfo::SetFontColor(TColor Value) {
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    Changed();
}

void TCalendarHeaderInfo::SetHighlightFontColor(TColor Value) {
    FHighlightFontColor = Value;
    Changed();
}

void TCalendarHeaderInfo::SetOnDrawDayOfWeek(TDrawDayOfWeekEvent Value) {
    FOnDrawDayOfWeek = std::move(Value);
    Changed();
}

void TCalendarHeaderInfo::SetOnDrawHeader(TDrawEvent Value) {
    FOnDrawHeader = std::move(Value);
    Changed();
}

void TCalendarHeaderInfo::SetOnDrawNavigationButton(TDrawNavigationEvent Value) {
    FOnDrawNavigationButton = std::move(Value);
    Changed();
}

// Params and Text go to the handler by reference, so it can alter what the caller then goes on to
// draw. Without a handler both stay as they were passed in.
void TCalendarHeaderInfo::DoOnDrawDayOfWeek(TDrawParams& Params, int DayNumber, QString& Text) {
    if (FOnDrawDayOfWeek)
        FOnDrawDayOfWeek(FCalendarView, Params, DayNumber, Text);
}

void TCalendarHeaderInfo::DoOnDrawHeader(TDrawParams& Params, QString& Text) {
    if (FOnDrawHeader)
        FOnDrawHeader(FCalendarView, Params, Text);
}

void TCalendarHeaderInfo::DoOnDrawNavigationButton(TDrawParams& Params,
                                                   TDateNavigatorButtonOrientation Orientation) {
    if (FOnDrawNavigationButton)
        FOnDrawNavigationButton(FCalendarView, Params, Orientation);
}

// Controller ----------------------------------------------------------------------------------------

TCalendarViewController::TCalendarViewController(TKELMCustomCalendarView* CalendarView)
    : FCalendarView(CalendarView) {}

// Defined here, where the animation header is included, because a unique_ptr needs the complete
// type to delete what it holds.
TCalendarViewController::~TCalendarViewController() = default;

// The callbacks are cleared before the object is released, so nothing that happens during its
// teardown can reach the view through them. With no animation held this does nothing, so it can be
// called at any time.
void TCalendarViewController::StopAnimation() {
    if (!FAnimation)
        return;
    FAnimation->OnFinished = nullptr;
    FAnimation->OnFrame = nullptr;
    FAnimation.reset();
}

// Takes ownership of the animation. The callbacks are attached before Start so that no frame goes
// unseen, and they capture this controller, which owns the animation. Callers run StopAnimation
// first, because the assignment itself does not detach the callbacks of an animation already held.
void TCalendarViewController::StartAnimation(std::unique_ptr<TBaseCalendarAnimation> Animation,
                                             unsigned Duration, unsigned Interval) {
    FAnimation = std::move(Animation);
    FAnimation->OnFrame = [this] { FCalendarView->update(); };
    FAnimation->OnFinished = [this] { FCalendarView->AnimationFinished(); };
    FAnimation->Start(Duration, Interval);
}

// Expects the tree to be at its new position already, since both the canvas and the cell rectangle
// are taken from its current state. The slide holds a plain pointer to the view's canvas, so the
// old animation must be stopped before the canvas is replaced, and the canvas must outlive the new
// one.
void TCalendarViewController::AnimateNavigation(const QImage& Strip, bool Forward) {
    StopAnimation();
    // The frame starts as the new state; the slide then paints the cell area over it.
    FCalendarView->FAnimationCanvas = FCalendarView->Render();
    auto Slide = std::make_unique<TSlideCalendarAnimation>();
    Slide->Direction = Forward ? sdUp : sdDown;
    Slide->SetAnimateBitmap(Strip);
    Slide->Destination = &FCalendarView->FAnimationCanvas;
    Slide->DestinationRect = FCalendarView->NeedCurrentViewInfo().CellsInfo()->GlobalRect();
    StartAnimation(std::move(Slide), AnimationDuration, AnimationInterval);
}

// Both images and both rectangles come ready-made from SetDisplayMode, because by now the old tree
// has been retired and only the new one can be rendered. As with navigation, the canvas is filled
// only after the previous animation has stopped.
void TCalendarViewController::AnimateViewChange(const QImage& OldImage, const QImage& NewImage, bool ZoomIn,
                                                const QRect& OldRect, const QRect& NewRect) {
    StopAnimation();
    FCalendarView->FAnimationCanvas = FCalendarView->Render();
    auto Zoom = std::make_unique<TZoomCalendarAnimation>();
    Zoom->BackColor = Drawer().PrepareCalendarBackground(true);
    Zoom->SetPrevImage(OldImage);
    Zoom->SetNewImage(NewImage);
    Zoom->DestinationRect = NewRect;
    Zoom->SourceRect = OldRect;
    Zoom->Destination = &FCalendarView->FAnimationCanvas;
    Zoom->ZoomMode = ZoomIn ? zmOut : zmIn;
    StartAnimation(std::move(Zoom), AnimationDuration, AnimationInterval);
}

bool TCalendarViewController::IsDateAllowed(TDate Date) const {
    return FCalendarView->IsDateAllowed(Date);
}

void TCalendarViewController::ClickOnDate(TDate Date) {
    FCalendarView->ClickOnDate(Date);
}

TColor TCalendarViewController::BorderColor() const {
    return FCalendarView->BorderColor();
}

int TCalendarViewController::BorderSize() const {
    return FCalendarView->BorderSize();
}

TColor TCalendarViewController::Color() const {
    return FCalendarView->Color();
}

int TCalendarViewController::CurrentPPI() const {
    return FCalendarView->logicalDpiY();
}

TDisplayMode TCalendarViewController::DisplayMode() const {
    return FCalendarView->DisplayMode();
}

TCalendarViewDrawer& TCalendarViewController::Drawer() {
    return FCalendarView->Drawer();
}

bool TCalendarViewController::Enabled() const {
    return FCalendarView->isEnabled();
}

TDaysOfWeek TCalendarViewController::FirstDayOfWeek() const {
    return FCalendarView->FirstDayOfWeek();
}

QFont TCalendarViewController::Font() const {
    return FCalendarView->Font();
}

bool TCalendarViewController::HighlightToday() const {
    return FCalendarView->IsHighlightToday();
}

int TCalendarViewController::NumberOfWeeksInView() const {
    return FCalendarView->NumberOfWeeksInView();
}

const TDrawViewInfoEvent& TCalendarViewController::OnDrawDayItem() const {
    return FCalendarView->OnDrawDayItem;
}

const TDrawViewInfoEvent& TCalendarViewController::OnDrawMonthItem() const {
    return FCalendarView->OnDrawMonthItem;
}

const TDrawViewInfoEvent& TCalendarViewController::OnDrawYearItem() const {
    return FCalendarView->OnDrawYearItem;
}

QObject* TCalendarViewController::Owner() const {
    return FCalendarView;
}

bool TCalendarViewController::ShowDayOfWeek() const {
    return FCalendarView->IsShowDayOfWeek();
}

// An exact comparison: the selection holds whole days, so a value with a time part is not found.
bool TCalendarViewController::IsDateSelected(TDate Date) const {
    return FCalendarView->FSelectedDates.contains(Date);
}

TDate TCalendarViewController::CorrectDate(TDate Date) const {
    return FCalendarView->CorrectDate(Date);
}

// Returns what the current tree reports for the step in that direction.
bool TCalendarViewController::Navigate(bool Forward) {
    return FCalendarView->NeedCurrentViewInfo().IsNavigate(Forward);
}

void TCalendarViewController::SetDisplayDate(TDate Date) {
    FCalendarView->SetDisplayDate(Date);
}

void TCalendarViewController::SetDisplayMode(TDisplayMode Mode) {
    FCalendarView->SetDisplayMode(Mode);
}

// The date is ignored and the whole view is scheduled for repaint, so a caller need not know where
// the date is shown.
void TCalendarViewController::InvalidateDate(TDate) {
    FCalendarView->update();
}

// Takes the focus mark off the item but keeps the stored index, so a later focus-in returns to the
// same item. When the index belongs to no item, only the repaint happens.
void TCalendarViewController::ResetFocusedItem() {
    if (TCalendarViewInfoBase* Item = FCalendarView->ItemOfTabOrder(FCalendarView->FLastFocusedItemIndex))
        Item->SetFocused(false);
    FCalendarView->update();
}

int TCalendarViewController::FocusedItemIndex() const {
    return FCalendarView->FLastFocusedItemIndex;
}

void TCalendarViewController::SetFocusedItemIndex(int Index) {
    FCalendarView->FLastFocusedItemIndex = Index;
}

const TCalendarLocale& TCalendarViewController::Locale() const {
    return CalendarLocale();
}

// The control ----------------------------------------------------------------------------------------

TKELMCustomCalendarView::TKELMCustomCalendarView(QWidget* Parent)
    : QWidget(Parent), FController(std::make_unique<TCalendarViewController>(this)),
      FHeaderInfo(std::make_unique<TCalendarHeaderInfo>(this)), FFont(CalendarFont(10)) {
    // The controller and header info were given this pointer before the widget was complete, which
    // works because their constructors only store it. The display date comes last, as it builds
    // the first tree and needs both of them.
    resize(208, 230);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // paintEvent covers the widget with a finished image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetDisplayDate(FromQDate(CalendarLocale().Today()));
}

TKELMCustomCalendarView::~TKELMCustomCalendarView() {
    // From here on Changed returns at once, so a late notification cannot build a new tree. The
    // animation goes first because it points to the view's canvas. The trees are then released
    // explicitly, while the controller and header info they were built with still exist.
    FDestroying = true;
    FController->StopAnimation();
    FLastHoverItem = nullptr;
    FViewInfo.reset();
    FRetiredViewInfo.reset();
}

std::unique_ptr<TCalendarViewDrawer> TKELMCustomCalendarView::CreateDrawer() {
    return std::make_unique<TCalendarViewDrawerNative>(this);
}

// Created on first use, and again after a style change has dropped it. Don't keep the reference
// across events.
TCalendarViewDrawer& TKELMCustomCalendarView::Drawer() {
    if (!FDrawer)
        FDrawer = CreateDrawer();
    return *FDrawer;
}

// Builds the tree for the current mode if there is none. A new tree has no layout until Calculate
// runs, so callers follow up with Changed or Calculate, and Render checks the size itself.
TCalendarViewViewInfoBase& TKELMCustomCalendarView::NeedCurrentViewInfo() {
    if (!FViewInfo)
        FViewInfo = CreateCalendarViewInfo(FDisplayMode, FHeaderInfo.get(), *FController);
    return *FViewInfo;
}

// Keeps the outgoing tree alive instead of deleting it, because an item's Click may be what led
// here and must still be able to return. Just one retired tree is held: the next call frees the
// one before it. FViewInfo is left null, so the next NeedCurrentViewInfo builds a new tree.
void TKELMCustomCalendarView::RetireViewInfo() {
    SetHoverItem(nullptr);
    FRetiredViewInfo = std::move(FViewInfo);
}

// The hover item is dropped before the layout is recalculated, since the item under the mouse may
// move or disappear; the next mouse move finds it again.
void TKELMCustomCalendarView::Changed() {
    if (FDestroying || size().isEmpty())
        return;
    SetHoverItem(nullptr);
    NeedCurrentViewInfo().Calculate(size());
    update();
}

// Settings ---------------------------------------------------------------------------------------------

void TKELMCustomCalendarView::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // Integer division scales the border in whole steps, with a floor of one pixel: 96 and 144 dpi
    // give 1, 192 dpi gives 2.
    FBorderSize = Value == bsSingle ? std::max(1, logicalDpiX() / 96) : 0;
    Changed();
}

void TKELMCustomCalendarView::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TKELMCustomCalendarView::SetFont(const QFont& Value) {
    FFont = Value;
    Changed();
}

void TKELMCustomCalendarView::SetHighlightToday(bool Value) {
    if (FIsHighlightToday == Value)
        return;
    FIsHighlightToday = Value;
    update();
}

void TKELMCustomCalendarView::SetNumberOfWeeksInView(int Value) {
    // Values outside 2 to 8 are pulled to the nearest bound rather than refused, so 1 becomes 2
    // and 12 becomes 8.
    SetAndRelayout(FNumberOfWeeksInView, std::clamp(Value, 2, 8));
}

void TKELMCustomCalendarView::SetShowFirstOfGroupLabel(bool Value) {
    FIsShowFirstOfGroupLabel = Value;
    update();
}

void TKELMCustomCalendarView::SetFirstDayOfWeek(int Value) {
    // In C++ the remainder of a negative number is negative, so 7 is added and the remainder taken
    // again. This brings every integer into 0 to 6: -1 gives 6 and 9 gives 2.
    FFirstDayOfWeek = TDaysOfWeek(((Value % 7) + 7) % 7);
    if (FViewInfo) {
        // The tree is set to its date again under the new first day before Changed lays it out.
        // Today stands in when nothing is selected.
        const TDate Current = Date();
        FViewInfo->SetActualDate(IsDate(Current) ? Current : FromQDate(CalendarLocale().Today()));
    }
    Changed();
}

void TKELMCustomCalendarView::SetShowDayOfWeek(bool Value) {
    if (FIsShowDayOfWeek == Value)
        return;
    // The dates are copied out before the tree is retired, and the flag changes before the new
    // tree is built, so construction already sees the new value through the controller. Restoring
    // both dates keeps the user at the same place.
    TCalendarViewViewInfoBase& Old = NeedCurrentViewInfo();
    const TDate Start = Old.StartDate(), Actual = Old.ActualDate();
    RetireViewInfo();
    FIsShowDayOfWeek = Value;
    TCalendarViewViewInfoBase& New = NeedCurrentViewInfo();
    New.SetStartDate(Start);
    New.SetActualDate(Actual);
    Changed();
}

// Swaps the tree and animates from the old body to the new one. The order matters: everything
// needed from the old tree, its picture included, is taken before it is retired, and the new tree
// must be dated and calculated before its body has a size to draw. OnChangeView comes last, when
// the new mode is fully in place.
void TKELMCustomCalendarView::SetDisplayMode(TDisplayMode Value) {
    if (FDisplayMode == Value)
        return;
    const TDisplayMode OldMode = FDisplayMode;
    TCalendarViewViewInfoBase& Old = NeedCurrentViewInfo();
    const TDate OldStart = Old.StartDate(), OldActual = Old.ActualDate();
    const bool DisplayFocused = Old.CellsInfo()->DisplayFocused();
    const QRect OldRect = Old.Body()->GlobalRect();
    // Draws a tree's body alone, at the origin of an image of its own size. The cells are told
    // that they are being drawn for an animation, and the flag is reset afterwards so that normal
    // painting is not affected. The size is at least 1 by 1, because QPainter cannot paint on a
    // null image.
    auto DrawBody = [this](TCalendarViewViewInfoBase& Tree) {
        QImage Image(Tree.Body()->Size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::white);
        QPainter Canvas(&Image);
        Tree.CellsInfo()->SetInAnimationState(true);
        Tree.Body()->Draw(QPoint(0, 0), Canvas, *FController, Drawer());
        Tree.CellsInfo()->SetInAnimationState(false);
        return Image;
    };
    const QImage OldImage = DrawBody(Old);

    RetireViewInfo();
    FDisplayMode = Value;
    TCalendarViewViewInfoBase& New = NeedCurrentViewInfo();
    // A month whose first week began in the previous year belongs to the next one.
    const int Year = YearOf(OldActual) != YearOf(OldStart) ? YearOf(OldStart) + 1 : YearOf(OldStart);
    // For example, January 2025 laid out from 29 December 2024 has start year 2024 and actual year
    // 2025, so the new tree starts at 1 January 2025.
    New.SetStartDate(EncodeDate(Year, 1, 1));
    New.SetActualDate(OldActual);
    New.CellsInfo()->SetDisplayFocused(DisplayFocused);
    // The stored index outlives the tree, so the counterpart of the previously focused item takes
    // over the focus mark.
    if (TCalendarViewInfoBase* Item = ItemOfTabOrder(FLastFocusedItemIndex)) {
        Item->SetFocused(true);
        FLastFocusedItemIndex = Item->TabOrder();
    }
    New.Calculate(size());
    const QImage NewImage = DrawBody(New);
    // A mode with a lower enumerator than the old one counts as zooming in.
    FController->AnimateViewChange(OldImage, NewImage, Value < OldMode, OldRect, New.Body()->GlobalRect());
    if (OnChangeView)
        OnChangeView(this, OldMode, Value);
}

// Dates and selection -------------------------------------------------------------------------------------

TDate TKELMCustomCalendarView::CorrectDate(TDate Value) const {
    if (!std::isfinite(Value))
        return Value;
    if (FMinYear != 0 && YearOf(Value) < FMinYear)
        Value = EncodeDate(FMinYear, 1, 1);
    if (FMaxYear != 0 && YearOf(Value) > FMaxYear)
        Value = EncodeDate(FMaxYear, 12, 31);
    return std::clamp(Value, MinDate(), MaxDate());
}

// A yes-or-no test against FFirstYear and FLastYear, where 0 leaves that side open, and against
// the latest selectable day. FMinYear and FMaxYear play no part here; CorrectDate applies those.
bool TKELMCustomCalendarView::IsDateAllowed(TDate Value) const {
    if (!IsDate(Value) || IsAfterMaxSelectable(Value))
        return false;
    const int Year = YearOf(Value);
    return (FFirstYear == 0 || Year >= FFirstYear) && (FLastYear == 0 || Year <= FLastYear);
}

bool TKELMCustomCalendarView::IsAfterMaxSelectable(TDate Value) const {
    // The time of day is cut off first, so any moment on the last selectable day still passes.
    // NullDate as the limit means there is none.
    return FMaxSelectableDate != NullDate && IsDate(Value) && WholeDay(Value) > FMaxSelectableDate;
}

void TKELMCustomCalendarView::SetMaxSelectableDate(TDate Value) {
    // Anything that is not a date removes the limit. Days already selected beyond a new limit stay
    // selected.
    const TDate Day = IsDate(Value) ? WholeDay(Value) : NullDate;
    if (Day == FMaxSelectableDate)
        return;
    FMaxSelectableDate = Day;
    Changed();
}

// With several days selected this is the one added last, not the latest in the calendar. Without
// selection the tree's focused date takes its place.
TDate TKELMCustomCalendarView::Date() const {
    if (FSelectionMode == smNone)
        return FViewInfo ? FViewInfo->FocusedDate() : NullDate;
    return FSelectedDates.isEmpty() ? NullDate : FSelectedDates.last();
}

// While a batch is open (FChangeCounter above 0) the change is only noted; whoever brings the
// counter back to 0 calls this again. The note is cleared before OnChange runs, so a change made
// by the handler is not lost.
void TKELMCustomCalendarView::AnnounceChange() {
    if (FChangeCounter > 0) {
        FIsWasChanged = true;
        return;
    }
    FIsWasChanged = false;
    if (OnChange)
        OnChange(this);
    update();
}

// Replaces the whole selection with one day, whatever the mode; 0 or a non-date empties it.
// OnChange fires only if the selection really differs. The latest selectable day is not checked
// here but in AddOne and ClickOnDate.
void TKELMCustomCalendarView::SetDate(TDate Value) {
    if (IsDate(Value) && Value != 0) {
        const TDate Day = WholeDay(CorrectDate(Value));
        if (!(FSelectedDates.size() == 1 && FSelectedDates.first() == Day)) {
            FSelectedDates.clear();
            FSelectedDates.append(Day);
            AnnounceChange();
        }
    } else if (!FSelectedDates.isEmpty()) {
        FSelectedDates.clear();
        AnnounceChange();
    }
    // Read again instead of using Value, because the date may have been corrected and an OnChange
    // handler may have selected another.
    const TDate Now = Date();
    if (IsDate(Now) && Now > 0 && FViewInfo)
        FViewInfo->SetActualDate(Now);
    Changed();
}

// The common path for adding a day: in single mode it replaces the selection through SetDate, in
// multiple mode it appends unless the day is already there, and otherwise it does nothing. Days
// are stored without their time, which the contains and removeAll calls elsewhere rely on.
void TKELMCustomCalendarView::AddOne(TDate Value) {
    if (!IsDate(Value) || IsAfterMaxSelectable(Value))
        return;
    const TDate Day = WholeDay(CorrectDate(Value));
    if (FSelectionMode == smSingle) {
        if (Day != Date())
            SetDate(Day);
    } else if (FSelectionMode == smMultiple) {
        if (!FSelectedDates.contains(Day)) {
            FSelectedDates.append(Day);
            AnnounceChange();
        }
    }
}

void TKELMCustomCalendarView::AddToSelectedDates(TDate Value) {
    AddOne(Value);
}

void TKELMCustomCalendarView::AddToSelectedDates(const QList<TDate>& Values) {
    ++FChangeCounter;
    // Closes the batch in a destructor, so the counter comes down even if AddOne exits by an
    // exception. For a list of five new days in multiple mode, OnChange fires once. Inside an
    // outer batch the counter stays above 0 and the outer one announces.
    struct Batch {
        TKELMCustomCalendarView* View;
        ~Batch() {
            if (--View->FChangeCounter == 0 && View->FIsWasChanged)
                View->AnnounceChange();
        }
    } End{this};
    for (TDate Value : Values)
        AddOne(Value);
}

// In single mode the argument does not matter: the selection is emptied. In multiple mode the
// result tells whether the day was selected.
bool TKELMCustomCalendarView::IsRemoveFromSelectedDates(TDate Value) {
    if (FSelectionMode == smSingle) {
        SetDate(NullDate);
        return true;
    }
    if (FSelectionMode == smMultiple) {
        const bool Was = FSelectedDates.removeAll(WholeDay(Value)) > 0;
        AnnounceChange();
        return Was;
    }
    return true;
}

// Silent: neither OnChange nor a repaint follows, so the caller has to see to both.
void TKELMCustomCalendarView::ClearSelection() {
    FSelectedDates.clear();
}

void TKELMCustomCalendarView::ClickOnDate(TDate Value) {
    // Ignored as a whole: the selection held stays.
    if (IsAfterMaxSelectable(Value))
        return;
    if (FSelectionMode == smSingle) {
        // Emptying first makes a click on the day already selected count as a change too;
        // otherwise AddOne would find the same date and do nothing.
        ClearSelection();
        AddOne(Value);
    } else if (FSelectionMode == smMultiple) {
        if (FSelectedDates.contains(WholeDay(Value)))
            IsRemoveFromSelectedDates(Value);
        else
            AddOne(Value);
    }
    update();
}

// Toggles a range with both ends included, in either direction: if every day is already selected
// they are all removed, otherwise the missing ones are added. From and To must be a whole number
// of days apart, since the loops end only when D equals To. Selecting from the 10th to the 7th
// appends 10, 9, 8, 7, so Date() then returns the 7th.
void TKELMCustomCalendarView::SelectRange(TDate From, TDate To) {
    const int Step = To >= From ? 1 : -1;
    bool AllSelected = true;
    for (TDate D = From;; D += Step) {
        AllSelected = AllSelected && FSelectedDates.contains(D);
        if (D == To)
            break;
    }
    // Opens a batch so that OnChange fires at most once for the range, and not at all if nothing
    // changed.
    ++FChangeCounter;
    for (TDate D = From;; D += Step) {
        if (AllSelected) {
            if (FSelectedDates.removeAll(D) > 0)
                AnnounceChange();
        } else {
            AddOne(D);
        }
        if (D == To)
            break;
    }
    if (--FChangeCounter == 0 && FIsWasChanged)
        AnnounceChange();
    update();
}

void TKELMCustomCalendarView::SetDisplayDate(TDate Value) {
    if (!IsDateAllowed(Value))
        return;
    // Only the dates a TDate holds; MinYear and MaxYear bound what is chosen, not what is shown.
    NeedCurrentViewInfo().SetActualDate(std::clamp(WholeDay(Value), MinDate(), MaxDate()));
    Changed();
}

// Painting ----------------------------------------------------------------------------------------------

QImage TKELMCustomCalendarView::Render() {
    QImage Image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    Image.fill(ToQColor(FColor));
    QPainter Canvas(&Image);
    if (Canvas.isActive()) {
        TCalendarViewViewInfoBase& Tree = NeedCurrentViewInfo();
        if (Tree.Size() != size())
            Tree.Calculate(size());
        Tree.DrawDefaultBuffered(Canvas, *FController, Drawer());
    }
    return Image;
}

void TKELMCustomCalendarView::paintEvent(QPaintEvent*) {
    QPainter Canvas(this);
    const TBaseCalendarAnimation* Running = FController->Animation();
    // The canvas is shown only while its size matches the widget. After a resize in mid-animation
    // the current state is drawn instead of a frame of the wrong size.
    if (Running && Running->Started() && FAnimationCanvas.size() == size())
        Canvas.drawImage(0, 0, FAnimationCanvas);
    else
        Canvas.drawImage(0, 0, Render());
}

void TKELMCustomCalendarView::AnimationFinished() {
    update();
}

void TKELMCustomCalendarView::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Changed();
}

void TKELMCustomCalendarView::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    // The drawer is only dropped; the next use of Drawer() creates one for the new style.
    if (Event->type() == QEvent::StyleChange)
        FDrawer.reset();
    if (Event->type() == QEvent::EnabledChange)
        update();
}

// Mouse -------------------------------------------------------------------------------------------------

void TKELMCustomCalendarView::SetHoverItem(TCalendarViewInfoBase* Item) {
    if (Item == FLastHoverItem)
        return;
    if (FLastHoverItem) {
        FLastHoverItem->SetHighlighted(false);
        FLastHoverItem->OnDestroy = nullptr;
        update(FLastHoverItem->GlobalRect());
    }
    FLastHoverItem = Item;
    if (Item) {
        Item->SetHighlighted(true);
        // The view holds a plain pointer to an item the tree owns. This callback clears it if the
        // item is destroyed first; it is detached above when the hover moves on.
        Item->OnDestroy = [this](TCalendarViewInfoBase* Gone) {
            if (FLastHoverItem == Gone)
                FLastHoverItem = nullptr;
        };
        update(Item->GlobalRect());
    }
}

void TKELMCustomCalendarView::mouseMoveEvent(QMouseEvent* Event) {
    QWidget::mouseMoveEvent(Event);
    const QPoint At = Event->position().toPoint();
    SetHoverItem(NeedCurrentViewInfo().FindAtPoint(At));
    if (OnMouseMove)
        OnMouseMove(this, At);
}

void TKELMCustomCalendarView::leaveEvent(QEvent* Event) {
    QWidget::leaveEvent(Event);
    SetHoverItem(nullptr);
}

void TKELMCustomCalendarView::mousePressEvent(QMouseEvent* Event) {
    // A click takes the focus only if the focus policy includes Tab. The constructor sets NoFocus,
    // so this has no effect until the policy is changed.
    if (Event->button() == Qt::LeftButton && isEnabled() && (focusPolicy() & Qt::TabFocus))
        setFocus(Qt::MouseFocusReason);
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->position().toPoint());
}

void TKELMCustomCalendarView::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton && FViewInfo) {
        TCalendarViewInfoBase* Item = FViewInfo->FindAtPoint(At);
        // Done before the click is carried out, while the hovered item still belongs to the
        // current tree.
        SetHoverItem(nullptr);
        auto* Day = dynamic_cast<TCellDayInfo*>(Item);
        // Shift-click extends from this date, so it is read before anything changes. Without a
        // usable focused date the click is handled as a plain one.
        const TDate Focused = FViewInfo->FocusedDate();
        if (Day && FDisplayMode == dmMonth && FSelectionMode == smMultiple &&
            (Event->modifiers() & Qt::ShiftModifier) && IsDate(Focused) && Focused > 0) {
            SelectRange(WholeDay(Focused), Day->Date());
        } else if (Item) {
            update(Item->GlobalRect());
            // The click may replace the whole tree (a zoom): nothing of the old one is touched after.
            Item->Click(*FController, true);
            // Looked up anew, since the click may have put another tree in place.
            if (TCalendarViewInfoBase* Holder = ItemOfTabOrder(FLastFocusedItemIndex))
                Holder->SetFocused(false);
            update();
        }
        if (OnClick)
            OnClick(this);
    }
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), At);
}

void TKELMCustomCalendarView::wheelEvent(QWheelEvent* Event) {
    const int Delta = Event->angleDelta().y();
    // Only the sign counts, so each event moves one step however large its delta: -120 goes
    // forward, 120 back. A purely horizontal scroll has delta 0 and does not navigate.
    if (Delta != 0)
        FController->Navigate(Delta < 0);
    Event->accept();
}

// Keyboard and focus ------------------------------------------------------------------------------------

TCalendarViewInfoBase* TKELMCustomCalendarView::ItemOfTabOrder(int TabOrder) {
    if (!FViewInfo)
        return nullptr;
    THeaderViewInfo* Header = FViewInfo->Header();
    switch (TabOrder) {
    case -1:
        return FViewInfo->CellsInfo();
    case 0:
        return Header->HeaderText();
    case 1:
        return Header->NavigationButtons()->ButtonPrev();
    case 2:
        return Header->NavigationButtons()->ButtonNext();
    default:
        return nullptr;
    }
}

// Moves the focus mark one place and returns true if the key should go on to Qt and leave the
// widget. Going forward, the index runs 0, 1, 2, 3 and then wraps to 0; going back from 0 or from
// the cells at -1 it wraps to 3. Only a wrap lets the focus out, and only if KeepTabInside() is
// false.
bool TKELMCustomCalendarView::TabStep(bool Back) {
    if (TCalendarViewInfoBase* Item = ItemOfTabOrder(FLastFocusedItemIndex)) {
        Item->SetFocused(false);
        if (Item == FViewInfo->CellsInfo())
            FViewInfo->CellsInfo()->SetDisplayFocused(false);
    }
    int Index = FLastFocusedItemIndex + (Back ? -1 : 1);
    bool Wrapped = false;
    if (Index > NoFocusIndex) {
        Index = 0;
        Wrapped = true;
    } else if (Index < 0) {
        Index = NoFocusIndex;
        Wrapped = true;
    }
    FLastFocusedItemIndex = Index;
    if (TCalendarViewInfoBase* Item = ItemOfTabOrder(Index))
        Item->SetFocused(true);
    update();
    return Wrapped && !KeepTabInside();
}

// Tab has to be caught here, because QWidget::event uses it to move the focus between widgets
// before keyPressEvent would see it. Shift+Tab can arrive as Backtab or as Tab with the Shift
// modifier, so both count as going back.
bool TKELMCustomCalendarView::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress && FViewInfo) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) {
            const bool Back = Key->key() == Qt::Key_Backtab || (Key->modifiers() & Qt::ShiftModifier);
            if (TabStep(Back))
                return QWidget::event(Event);
            Event->accept();
            return true;
        }
    }
    return QWidget::event(Event);
}

void TKELMCustomCalendarView::keyPressEvent(QKeyEvent* Event) {
    if (!FViewInfo) {
        QWidget::keyPressEvent(Event);
        return;
    }
    TCalendarCellItemsViewInfo* Area = FViewInfo->CellsInfo();
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        TCalendarViewInfoBase* Item = ItemOfTabOrder(FLastFocusedItemIndex);
        // The area stands for its cells, so the key acts on the focused cell, if there is one. The
        // click may replace the tree, so neither Item nor Area is used afterwards.
        if (Item == Area)
            Item = Area->FocusedCellInfo();
        if (Item)
            Item->Click(*FController, false);
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The arrow and page keys move between cells, so they act only while the cell area holds
        // the focus index.
        if (FLastFocusedItemIndex != Area->TabOrder())
            break;
        static const std::pair<int, TCellFocusDirection> Keys[] = {
            {Qt::Key_Up, cfdUp},       {Qt::Key_Down, cfdDown},       {Qt::Key_Left, cfdLeft},
            {Qt::Key_Right, cfdRight}, {Qt::Key_PageUp, cfdPrevPage}, {Qt::Key_PageDown, cfdNextPage}};
        for (const auto& [K, Direction] : Keys)
            if (K == Event->key())
                FViewInfo->FocusCell(Direction);
        break;
    }
    default:
        break;
    }
    // Accepted even for keys not handled above, so with a tree present no key press travels on to
    // the parent widget.
    Event->accept();
}

// Gives the focus mark back to the item that last had it. If that is the cell area, it also needs
// a date to focus: the previous one if usable, otherwise the date the tree is showing.
void TKELMCustomCalendarView::focusInEvent(QFocusEvent* Event) {
    if (TCalendarViewInfoBase* Item = ItemOfTabOrder(FLastFocusedItemIndex)) {
        Item->SetFocused(true);
        FLastFocusedItemIndex = Item->TabOrder();
        if (Item == FViewInfo->CellsInfo()) {
            TCalendarCellItemsViewInfo* Area = FViewInfo->CellsInfo();
            const TDate Focused = FViewInfo->FocusedDate();
            Area->SetFocusedDate(IsDate(Focused) && Focused != 0 ? Focused : FViewInfo->ActualDate());
            Area->SetDisplayFocused(hasFocus());
        }
    }
    update();
    QWidget::focusInEvent(Event);
}

// The mark is removed but the index stays, which is how focusInEvent finds the same item again.
// OnExit runs last, after the widget has finished its own handling.
void TKELMCustomCalendarView::focusOutEvent(QFocusEvent* Event) {
    if (TCalendarViewInfoBase* Item = ItemOfTabOrder(FLastFocusedItemIndex))
        Item->SetFocused(false);
    update();
    QWidget::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}
