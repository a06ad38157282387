#pragma once

#include "platform/widgets/Graphics.h"

#include <QDate>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QObject;
class QPainter;
class TCalendarHeaderInfo;
class TCalendarLocale;
class TCalendarViewDrawer;
class TCellItemViewInfo;
class TDrawParams;
class TDrawViewInfoParams;

// The calendar's layout tree: for the shown view (a month of days, sixteen months or sixteen
// years) a tree of items that know their rectangles, dates and texts, hit-test, react to clicks
// and keys, and draw themselves through the drawer (CalendarViewDrawer.cpp holds every Draw).
// Nothing here talks to the control directly: the items get its ICalendarViewController.

// Days since 30 December 1899; the whole part is the day.
using TDate = double;
// The absence of a date.
inline constexpr TDate NullDate = -700000;

enum TDisplayMode { dmMonth, dmYear, dmDecade };
enum TDaysOfWeek { dwSunday, dwMonday, dwTuesday, dwWednesday, dwThursday, dwFriday, dwSaturday };
enum TSelectionMode { smNone, smSingle, smMultiple };
enum TDateNavigatorButtonOrientation { nboNone, nboNext, nboPrev };
// The keyboard's moves of the focused cell.
enum TCellFocusDirection { cfdUp, cfdDown, cfdLeft, cfdRight, cfdPrevPage, cfdNextPage };

using TDrawViewInfoEvent = std::function<void(QObject* Sender, TDrawViewInfoParams& DrawParams,
                                              TCellItemViewInfo& CalendarViewViewInfo)>;
using TDrawDayOfWeekEvent =
    std::function<void(QObject* Sender, TDrawParams& DrawParams, int DayNumber, QString& Text)>;
using TDrawEvent = std::function<void(QObject* Sender, TDrawParams& DrawParams, QString& Text)>;
using TDrawNavigationEvent = std::function<void(QObject* Sender, TDrawParams& DrawParams,
                                                TDateNavigatorButtonOrientation Orientation)>;

namespace CalendarDates {
// The dates a TDate holds: 1 January 0001 .. 31 December 9999. The calendar never leaves them.
TDate MinDate();
TDate MaxDate();
// Any day, also one before MinDate or after MaxDate (grid cells at the ends of time).
QDate ToQDate(TDate Date);
TDate FromQDate(const QDate& Date);
// A real date: neither the null date nor a value that is not finite.
bool IsDate(TDate Date);
TDate WholeDay(TDate Date);
int YearOf(TDate Date);
int MonthOf(TDate Date);
int DayOf(TDate Date);
// 0 Sunday .. 6 Saturday.
int DayOfWeek(TDate Date);
TDate StartOfMonth(TDate Date);
TDate StartOfYear(TDate Date);
TDate EncodeDate(int Year, int Month, int Day);
// Months added; a day beyond the new month's end becomes its last day (31 January + 1 month is
// 28 or 29 February).
TDate IncMonth(TDate Date, int Months);
bool SameMonth(TDate A, TDate B);
// Within MinDate..MaxDate: a view never steps to a period beyond them.
bool InTDateRange(TDate Date);
// The latest day not after Date that falls on FirstDay.
TDate WeekStart(TDate Date, TDaysOfWeek FirstDay);
} // namespace CalendarDates

// What the layout items need of the control.
class ICalendarViewController {
public:
    virtual ~ICalendarViewController() = default;

    // A slide of the cell area with the strip of old and new rows.
    virtual void AnimateNavigation(const QImage& Strip, bool Forward) = 0;
    // A zoom from the old body picture to the new one.
    virtual void AnimateViewChange(const QImage& OldImage, const QImage& NewImage, bool ZoomIn,
                                   const QRect& OldRect, const QRect& NewRect) = 0;
    // The year lies within FirstYear..LastYear (a zero bound is no bound).
    virtual bool IsDateAllowed(TDate Date) const = 0;
    virtual void ClickOnDate(TDate Date) = 0;
    virtual TColor BorderColor() const = 0;
    virtual int BorderSize() const = 0;
    virtual TColor Color() const = 0;
    virtual int CurrentPPI() const = 0;
    virtual TDisplayMode DisplayMode() const = 0;
    virtual TCalendarViewDrawer& Drawer() = 0;
    virtual bool Enabled() const = 0;
    virtual TDaysOfWeek FirstDayOfWeek() const = 0;
    virtual QFont Font() const = 0;
    virtual bool HighlightToday() const = 0;
    virtual int NumberOfWeeksInView() const = 0;
    virtual const TDrawViewInfoEvent& OnDrawDayItem() const = 0;
    virtual const TDrawViewInfoEvent& OnDrawMonthItem() const = 0;
    virtual const TDrawViewInfoEvent& OnDrawYearItem() const = 0;
    // The control (the sender of the cell draw events).
    virtual QObject* Owner() const = 0;
    virtual bool ShowDayOfWeek() const = 0;
    virtual bool IsDateSelected(TDate Date) const = 0;
    // Clamped into MinYear..MaxYear and into the dates a TDate holds.
    virtual TDate CorrectDate(TDate Date) const = 0;
    virtual bool Navigate(bool Forward) = 0;
    virtual void SetDisplayDate(TDate Date) = 0;
    virtual void SetDisplayMode(TDisplayMode Mode) = 0;
    virtual void InvalidateDate(TDate Date) = 0;
    virtual void ResetFocusedItem() = 0;
    virtual int FocusedItemIndex() const = 0;
    virtual void SetFocusedItemIndex(int Index) = 0;
    virtual const TCalendarLocale& Locale() const = 0;
};

// Every item of the tree. It owns its children; destroying it raises OnDestroy first.
class TCalendarViewInfoBase {
public:
    TCalendarViewInfoBase() = default;
    virtual ~TCalendarViewInfoBase();
    TCalendarViewInfoBase(const TCalendarViewInfoBase&) = delete;
    TCalendarViewInfoBase& operator=(const TCalendarViewInfoBase&) = delete;

    template <class T> T* AddChild(T* Item) {
        Q_ASSERT_X(Item, "AddChild", "no item");
        FChildren.emplace_back(Item);
        Item->FParent = this;
        return Item;
    }
    const std::vector<std::unique_ptr<TCalendarViewInfoBase>>& Children() const { return FChildren; }
    void ClearChildren() { FChildren.clear(); }

    bool Focused() const { return FIsFocused; }
    void SetFocused(bool Value) { FIsFocused = Value; }
    bool Highlighted() const { return FIsHighlighted; }
    void SetHighlighted(bool Value) { FIsHighlighted = Value; }
    TCalendarViewInfoBase* Parent() const { return FParent; }
    QPoint Position() const { return FPosition; }
    void SetPosition(const QPoint& Value) { FPosition = Value; }
    int Left() const { return FPosition.x(); }
    int Top() const { return FPosition.y(); }
    void SetLeft(int Value) { FPosition.setX(Value); }
    void SetTop(int Value) { FPosition.setY(Value); }
    QSize Size() const { return FSize; }
    void SetSize(const QSize& Value) { FSize = Value; }
    int Width() const { return FSize.width(); }
    int Height() const { return FSize.height(); }
    void SetWidth(int Value) { FSize.setWidth(Value); }
    void SetHeight(int Value) { FSize.setHeight(Value); }
    QRect LocalRect() const { return QRect(FPosition, FSize); }
    QRect SizeRect() const { return QRect(QPoint(0, 0), FSize); }
    // In control coordinates: the own position plus every ancestor's.
    QRect GlobalRect() const;

    virtual int TabOrder() const { return -1; }
    // Takes the keyboard focus index for this item.
    virtual void Click(ICalendarViewController& Controller, bool ByMouse);
    virtual bool IsContainsPoint(const QPoint& Point) const;
    // Plain items fill their rectangle with the background and draw their children.
    virtual void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                      TCalendarViewDrawer& Drawer);

    // The deepest item at Point (control coordinates), or none.
    TCalendarViewInfoBase* FindAtPoint(const QPoint& Point);
    void DrawChildren(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
                      TCalendarViewDrawer& Drawer);
    // Drawn at the global rectangle.
    void DrawDefault(QPainter& Canvas, ICalendarViewController& Controller, TCalendarViewDrawer& Drawer);
    // Drawn into a white picture of the global rectangle's size, which is then copied there.
    void DrawDefaultBuffered(QPainter& Canvas, ICalendarViewController& Controller,
                             TCalendarViewDrawer& Drawer);

    std::function<void(TCalendarViewInfoBase*)> OnDestroy;

private:
    std::vector<std::unique_ptr<TCalendarViewInfoBase>> FChildren;
    bool FIsHighlighted = false;
    TCalendarViewInfoBase* FParent = nullptr;
    QPoint FPosition;
    QSize FSize;
    bool FIsFocused = false;
};

class TCustomCalendarHeaderItem : public TCalendarViewInfoBase {
public:
    explicit TCustomCalendarHeaderItem(TCalendarHeaderInfo* HeaderInfo) : FHeaderInfo(HeaderInfo) {}
    TCalendarHeaderInfo* HeaderInfo() const { return FHeaderInfo; }

private:
    TCalendarHeaderInfo* FHeaderInfo;
};

// The title: a click zooms out (month to year to decade).
class TCalendarHeaderText : public TCustomCalendarHeaderItem {
public:
    using TCustomCalendarHeaderItem::TCustomCalendarHeaderItem;
    QString Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    int TabOrder() const override { return 0; }
    void Click(ICalendarViewController& Controller, bool ByMouse) override;
    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;

private:
    QString FText;
};

class TCalendarHeaderNavigatorButton : public TCustomCalendarHeaderItem {
public:
    TCalendarHeaderNavigatorButton(TCalendarHeaderInfo* HeaderInfo,
                                   TDateNavigatorButtonOrientation Orientation, int TabOrder)
        : TCustomCalendarHeaderItem(HeaderInfo), FOrientation(Orientation), FTabOrder(TabOrder) {}
    TDateNavigatorButtonOrientation Orientation() const { return FOrientation; }
    int TabOrder() const override { return FTabOrder; }
    void Click(ICalendarViewController& Controller, bool ByMouse) override;
    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;

private:
    TDateNavigatorButtonOrientation FOrientation;
    int FTabOrder;
};

class TCalendarDaysOfWeekViewInfo : public TCustomCalendarHeaderItem {
public:
    using TCustomCalendarHeaderItem::TCustomCalendarHeaderItem;
    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;
};

class TCalendarNavigationButtons : public TCalendarViewInfoBase {
public:
    explicit TCalendarNavigationButtons(TCalendarHeaderInfo* HeaderInfo);
    TCalendarHeaderNavigatorButton* ButtonNext() const { return FButtonNext; }
    TCalendarHeaderNavigatorButton* ButtonPrev() const { return FButtonPrev; }

private:
    TCalendarHeaderNavigatorButton* FButtonPrev;
    TCalendarHeaderNavigatorButton* FButtonNext;
};

class THeaderViewInfo : public TCalendarViewInfoBase {
public:
    explicit THeaderViewInfo(TCalendarHeaderInfo* HeaderInfo);
    TCalendarHeaderInfo* HeaderInfo() const { return FHeaderInfo; }
    TCalendarHeaderText* HeaderText() const { return FHeaderText; }
    TCalendarNavigationButtons* NavigationButtons() const { return FNavigationButtons; }
    // Lays the title and the buttons out in Inner, measured with TitleFont.
    void Calculate(const QSize& Inner, const QFont& TitleFont);
    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;

private:
    TCalendarHeaderInfo* FHeaderInfo;
    TCalendarHeaderText* FHeaderText;
    TCalendarNavigationButtons* FNavigationButtons;
};

// One cell: a day, a month or a year.
class TCellItemViewInfo : public TCalendarViewInfoBase {
public:
    TCellItemViewInfo(const QPoint& Cell, TDate Date) : FCell(Cell), FDate(Date) {}
    QPoint Cell() const { return FCell; }
    TDate Date() const { return FDate; }

    virtual QString GetText(const TCalendarLocale& Locale) const = 0;
    virtual QString GetGroupText(const TCalendarLocale& Locale) const = 0;
    virtual bool IsToday(const TCalendarLocale& Locale) const = 0;
    // Raises the control's draw event of this kind of cell, when assigned.
    virtual void DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) = 0;
    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;

protected:
    void RaiseDrawEvent(const TDrawViewInfoEvent& Event, TDrawViewInfoParams& DrawParams,
                        ICalendarViewController& Controller);

private:
    QPoint FCell;
    TDate FDate;
};

class TCellDayInfo : public TCellItemViewInfo {
public:
    using TCellItemViewInfo::TCellItemViewInfo;
    QString GetText(const TCalendarLocale& Locale) const override;
    QString GetGroupText(const TCalendarLocale& Locale) const override;
    bool IsToday(const TCalendarLocale& Locale) const override;
    void DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) override;
    void Click(ICalendarViewController& Controller, bool ByMouse) override;
};

class TCellMonthInfo : public TCellItemViewInfo {
public:
    using TCellItemViewInfo::TCellItemViewInfo;
    QString GetText(const TCalendarLocale& Locale) const override;
    QString GetGroupText(const TCalendarLocale& Locale) const override;
    bool IsToday(const TCalendarLocale& Locale) const override;
    void DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) override;
    void Click(ICalendarViewController& Controller, bool ByMouse) override;
};

class TCellYearInfo : public TCellItemViewInfo {
public:
    using TCellItemViewInfo::TCellItemViewInfo;
    QString GetText(const TCalendarLocale& Locale) const override;
    QString GetGroupText(const TCalendarLocale& Locale) const override;
    bool IsToday(const TCalendarLocale& Locale) const override;
    void DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) override;
    void Click(ICalendarViewController& Controller, bool ByMouse) override;
};

// The grid of cells. Its dates: the start date (the first cell's), the actual date (inside the
// shown period; the title follows it) and the focused date.
class TCalendarCellItemsViewInfo : public TCalendarViewInfoBase {
public:
    TCalendarCellItemsViewInfo(ICalendarViewController& Controller, TDisplayMode DisplayMode)
        : FController(Controller), FDisplayMode(DisplayMode) {}

    TDate ActualDate() const { return FActualDate; }
    void SetActualDate(TDate Value) { FActualDate = Value; }
    TDate StartDate() const { return FStartDate; }
    void SetStartDate(TDate Value) { FStartDate = Value; }
    TDate FocusedDate() const { return FFocusedDate; }
    void SetFocusedDate(TDate Value) { FFocusedDate = Value; }
    bool DisplayFocused() const { return FIsDisplayFocused; }
    void SetDisplayFocused(bool Value) { FIsDisplayFocused = Value; }
    bool InAnimationState() const { return FIsAnimationState; }
    void SetInAnimationState(bool Value) { FIsAnimationState = Value; }
    TDisplayMode DisplayMode() const { return FDisplayMode; }
    ICalendarViewController& Controller() const { return FController; }

    int CellCount() const { return int(Children().size()); }
    TCellItemViewInfo* Cells(int Index) const;
    int CellHeight() const { return FCellHeight; }
    virtual int CountInRow() const = 0;
    virtual int CountInCol() const = 0;
    // The date of cell N counted from the start date.
    virtual TDate CellDate(int N) const = 0;
    virtual bool IsItemFirstOfGroup(TDate Date) const = 0;
    virtual bool IsItemInCurrentRange(TDate Date) const = 0;

    // Index of the first cell showing the focused date; 0 when none does.
    int FocusedCellIndex() const;
    // Focuses the date of that cell; an index outside the cells focuses the null date.
    void SetFocusedCellIndex(int Index);
    QPoint FocusedCell() const;
    void SetFocusedCell(const QPoint& Cell);
    TCellItemViewInfo* FocusedCellInfo() const;

    // Recreates CountInRow x Rows cells and spreads them over Size.
    void Calculate(const QSize& Size, int Rows);

protected:
    virtual TCellItemViewInfo* CreateCell(const QPoint& Cell, TDate Date) const = 0;

private:
    ICalendarViewController& FController;
    TDisplayMode FDisplayMode;
    TDate FActualDate = 0;
    TDate FStartDate = 0;
    TDate FFocusedDate = 0;
    int FCellHeight = 0;
    bool FIsAnimationState = false;
    bool FIsDisplayFocused = false;
};

class TCalendarCellItemsMonthlyViewInfo : public TCalendarCellItemsViewInfo {
public:
    explicit TCalendarCellItemsMonthlyViewInfo(ICalendarViewController& Controller)
        : TCalendarCellItemsViewInfo(Controller, dmMonth) {}
    int CountInRow() const override { return 7; }
    int CountInCol() const override;
    TDate CellDate(int N) const override;
    bool IsItemFirstOfGroup(TDate Date) const override;
    bool IsItemInCurrentRange(TDate Date) const override;

protected:
    TCellItemViewInfo* CreateCell(const QPoint& Cell, TDate Date) const override;
};

class TCalendarCellItemsYearlyViewInfo : public TCalendarCellItemsViewInfo {
public:
    explicit TCalendarCellItemsYearlyViewInfo(ICalendarViewController& Controller)
        : TCalendarCellItemsViewInfo(Controller, dmYear) {}
    int CountInRow() const override { return 4; }
    int CountInCol() const override { return 4; }
    TDate CellDate(int N) const override;
    bool IsItemFirstOfGroup(TDate Date) const override;
    bool IsItemInCurrentRange(TDate Date) const override;

protected:
    TCellItemViewInfo* CreateCell(const QPoint& Cell, TDate Date) const override;
};

class TCalendarCellItemsDecadeViewInfo : public TCalendarCellItemsViewInfo {
public:
    explicit TCalendarCellItemsDecadeViewInfo(ICalendarViewController& Controller)
        : TCalendarCellItemsViewInfo(Controller, dmDecade) {}
    int CountInRow() const override { return 4; }
    int CountInCol() const override { return 4; }
    TDate CellDate(int N) const override;
    bool IsItemFirstOfGroup(TDate Date) const override;
    bool IsItemInCurrentRange(TDate Date) const override;

protected:
    TCellItemViewInfo* CreateCell(const QPoint& Cell, TDate Date) const override;
};

// The root of a tree: the body (cell area, weekday row) and the header.
class TCalendarViewViewInfoBase : public TCalendarViewInfoBase {
public:
    TCalendarViewViewInfoBase(TCalendarHeaderInfo* HeaderInfo, ICalendarViewController& Controller);

    TCalendarViewInfoBase* Body() const { return FBody; }
    THeaderViewInfo* Header() const { return FHeader; }
    TCalendarCellItemsViewInfo* CellsInfo() const { return FCellsInfo; }
    TCalendarHeaderInfo* HeaderInfo() const { return FHeaderInfo; }
    ICalendarViewController& Controller() const { return FController; }

    // A - B in the view's unit: days, months or years.
    virtual int DateDiff(TDate A, TDate B) const = 0;
    virtual TDisplayMode DisplayMode() const = 0;
    virtual QString GetHeaderText() const = 0;
    virtual TDate ActualDate() const { return FCellsInfo->ActualDate(); }
    virtual TDate FocusedDate() const { return FCellsInfo->FocusedDate(); }
    virtual TDate StartDate() const { return FCellsInfo->StartDate(); }
    // The first date after the shown period.
    virtual TDate NextDate() const = 0;
    // The setters store the date and lay the tree out again.
    virtual void SetActualDate(TDate Value);
    virtual void SetFocusedDate(TDate Value);
    virtual void SetStartDate(TDate Value);
    virtual void Calculate(const QSize& Size);
    virtual void FocusCell(TCellFocusDirection Direction) = 0;
    // One step forward or back; false when a limit stops it.
    virtual bool IsNavigate(bool Forward) = 0;

    void Draw(const QPoint& Pos, QPainter& Canvas, ICalendarViewController& Controller,
              TCalendarViewDrawer& Drawer) override;

protected:
    // Lays the tree out again at its present size.
    void Relayout() { Calculate(Size()); }
    // The rows the cell area shows.
    virtual int RowCount() const { return FCellsInfo->CountInCol(); }
    // The extra height above the cell area inside the body (the weekday row).
    virtual int CalculateBodyTop(int InnerWidth) { return 0; }
    // Draws the strip of old and new rows and starts the slide.
    void Scroll(bool Forward, bool AnimationState, TDate OldStart, TDate NewStart, TDate NewActual);
    void SetCellsInfo(TCalendarCellItemsViewInfo* CellsInfo);
    void FocusChanged();

private:
    ICalendarViewController& FController;
    TCalendarHeaderInfo* FHeaderInfo;
    TCalendarViewInfoBase* FBody;
    THeaderViewInfo* FHeader;
    TCalendarCellItemsViewInfo* FCellsInfo = nullptr;
};

class TCalendarViewMonthlyViewInfo : public TCalendarViewViewInfoBase {
public:
    TCalendarViewMonthlyViewInfo(TCalendarHeaderInfo* HeaderInfo, ICalendarViewController& Controller);
    TCalendarDaysOfWeekViewInfo* WeekDays() const { return FWeekDays; }

    int DateDiff(TDate A, TDate B) const override;
    TDisplayMode DisplayMode() const override { return dmMonth; }
    QString GetHeaderText() const override;
    TDate NextDate() const override;
    void SetActualDate(TDate Value) override;
    void SetFocusedDate(TDate Value) override;
    void SetStartDate(TDate Value) override;
    void FocusCell(TCellFocusDirection Direction) override;
    bool IsNavigate(bool Forward) override;
    // The week start of the first day of the month of V + 7 days.
    TDate CorrectStartDate(TDate Value) const;

protected:
    int CalculateBodyTop(int InnerWidth) override;

private:
    TCalendarDaysOfWeekViewInfo* FWeekDays = nullptr;
};

class TCalendarViewYearlyViewInfo : public TCalendarViewViewInfoBase {
public:
    TCalendarViewYearlyViewInfo(TCalendarHeaderInfo* HeaderInfo, ICalendarViewController& Controller);

    int DateDiff(TDate A, TDate B) const override;
    TDisplayMode DisplayMode() const override { return dmYear; }
    QString GetHeaderText() const override;
    TDate NextDate() const override;
    void SetActualDate(TDate Value) override;
    void SetStartDate(TDate Value) override;
    void FocusCell(TCellFocusDirection Direction) override;
    bool IsNavigate(bool Forward) override;
    TDate CorrectStartDate(TDate Value) const;
};

class TCalendarViewDecadeViewInfo : public TCalendarViewViewInfoBase {
public:
    TCalendarViewDecadeViewInfo(TCalendarHeaderInfo* HeaderInfo, ICalendarViewController& Controller);

    int DateDiff(TDate A, TDate B) const override;
    TDisplayMode DisplayMode() const override { return dmDecade; }
    QString GetHeaderText() const override;
    TDate NextDate() const override;
    void FocusCell(TCellFocusDirection Direction) override;
    bool IsNavigate(bool Forward) override;
};

// The union of the items' local rectangles.
struct TViewInfoUtils {
    static QRect GetLocalBounds(const std::vector<const TCalendarViewInfoBase*>& Items);
};

// The tree for a display mode.
std::unique_ptr<TCalendarViewViewInfoBase> CreateCalendarViewInfo(TDisplayMode Mode,
                                                                  TCalendarHeaderInfo* HeaderInfo,
                                                                  ICalendarViewController& Controller);
