/*
 * Builds, lays out and drives the item tree of the calendar's month, year and decade views. A root
 * holds a body and a header, and each view adds its own cell area to the body. The dates live in
 * that area: a root setter stores one and relayouts, which destroys and recreates the cells, so no
 * cell pointer may be kept across it. Keys enter through FocusCell, steps through IsNavigate and
 * Scroll, and clicks travel from an item to the controller, which may replace the tree. Date
 * arithmetic goes through QDate, so its results are whole days.
 */
#include "components/KELMCalendarPicker/CalendarViewInfo.h"

#include "ClientLayer/DateTimeUnit.h"
#include "components/KELMCalendarPicker/CalendarLocale.h"
#include "components/KELMCalendarPicker/KELMCalendarView.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Dates -------------------------------------------------------------------------------------------

namespace CalendarDates {

TDate MinDate() {
    return double(DateTimeUnit::cMinDateTimeDays);
}

TDate MaxDate() {
    return double(DateTimeUnit::cMaxDateTimeDays);
}

// The fraction is cut toward zero, so -1.25 gives day -1. NaN and infinity become day 0, which is
// 30 December 1899.
QDate ToQDate(TDate Date) {
    // Far beyond the dates a TDate holds the day number is pinned, so the conversion never fails.
    const double Days = std::isfinite(Date) ? std::clamp(std::trunc(Date), -1e8, 1e8) : 0.0;
    return DateTimeUnit::DateTimeEpoch().addDays(qint64(Days));
}

TDate FromQDate(const QDate& Date) {
    return double(DateTimeUnit::DateTimeEpoch().daysTo(Date));
}

// NullDate is itself a finite number, so it needs its own test.
bool IsDate(TDate Date) {
    return std::isfinite(Date) && Date != NullDate;
}

TDate WholeDay(TDate Date) {
    return std::trunc(Date);
}

int YearOf(TDate Date) {
    return ToQDate(Date).year();
}

int MonthOf(TDate Date) {
    return ToQDate(Date).month();
}

int DayOf(TDate Date) {
    return ToQDate(Date).day();
}

// Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the other
// days alone, matching TDaysOfWeek.
int DayOfWeek(TDate Date) {
    return ToQDate(Date).dayOfWeek() % 7;
}

TDate StartOfMonth(TDate Date) {
    const QDate D = ToQDate(Date);
    return FromQDate(QDate(D.year(), D.month(), 1));
}

TDate StartOfYear(TDate Date) {
    return FromQDate(QDate(ToQDate(Date).year(), 1, 1));
}

// An impossible day such as 30 February makes an invalid QDate, for which daysTo returns 0, the
// same value as 30 December 1899.
TDate EncodeDate(int Year, int Month, int Day) {
    return FromQDate(QDate(Year, Month, Day));
}

// The time of day is lost on the way through QDate.
TDate IncMonth(TDate Date, int Months) {
    return FromQDate(ToQDate(Date).addMonths(Months));
}

bool InTDateRange(TDate Date) {
    return Date >= MinDate() && Date <= MaxDate();
}

bool SameMonth(TDate A, TDate B) {
    const QDate X = ToQDate(A), Y = ToQDate(B);
    return X.year() == Y.year() && X.month() == Y.month();
}

TDate WeekStart(TDate Date, TDaysOfWeek FirstDay) {
    const TDate Day = WholeDay(Date);
    // Adding 7 keeps the left side of % from going negative. A Wednesday (3) with weeks starting
    // on Saturday (6) gives (3 - 6 + 7) % 7 = 4, and four days back is the Saturday.
    return Day - ((DayOfWeek(Day) - int(FirstDay) + 7) % 7);
}

} // namespace CalendarDates

using namespace CalendarDates;

// Items -------------------------------------------------------------------------------------------

TCalendarViewInfoBase::~TCalendarViewInfoBase() {
    // The derived part is already gone here, so a handler may use nothing beyond the base item.
    // The children still exist and raise their own OnDestroy after this one.
    if (OnDestroy)
        OnDestroy(this);
}

QRect TCalendarViewInfoBase::GlobalRect() const {
    // Positions are relative to the parent, so they are summed up to the root. With a border of 1
    // the header sits at (1, 1) and its title at (10, 0), giving (11, 1).
    QPoint At = FPosition;
    for (const TCalendarViewInfoBase* P = FParent; P; P = P->FParent)
        At += P->FPosition;
    return QRect(At, FSize);
}

void TCalendarViewInfoBase::Click(ICalendarViewController& Controller, bool) {
    // The reset comes first so that it cannot undo the index and flag set after it. An item
    // without its own tab order passes -1.
    Controller.ResetFocusedItem();
    Controller.SetFocusedItemIndex(TabOrder());
    SetFocused(true);
}

bool TCalendarViewInfoBase::IsContainsPoint(const QPoint& Point) const {
    return GlobalRect().contains(Point);
}

TCalendarViewInfoBase* TCalendarViewInfoBase::FindAtPoint(const QPoint& Point) {
    // Children are tried only inside their parent's rectangle, so a part that sticks out of it
    // cannot be hit. Where children overlap, the one added first wins.
    if (!IsContainsPoint(Point))
        return nullptr;
    for (const auto& Child : FChildren)
        if (TCalendarViewInfoBase* Found = Child->FindAtPoint(Point))
            return Found;
    return this;
}

void TCalendarHeaderText::Click(ICalendarViewController& Controller, bool ByMouse) {
    TCalendarViewInfoBase::Click(Controller, ByMouse);
    // The tree this title belongs to is replaced by the mode change: nothing of it is used after.
    const TDisplayMode Mode = Controller.DisplayMode();
    // The step up relies on the order of TDisplayMode. The decade view is the last one, so its
    // title takes the focus and does nothing more.
    if (Mode == dmMonth || Mode == dmYear)
        Controller.SetDisplayMode(TDisplayMode(Mode + 1));
}

void TCalendarHeaderNavigatorButton::Click(ICalendarViewController& Controller, bool ByMouse) {
    TCalendarViewInfoBase::Click(Controller, ByMouse);
    // The result is not used: the button has taken the focus even when a limit stops the step.
    Controller.Navigate(FOrientation == nboNext);
}

TCalendarNavigationButtons::TCalendarNavigationButtons(TCalendarHeaderInfo* HeaderInfo) {
    // The tab orders continue after the title's 0. AddChild takes ownership, so the stored
    // pointers stay valid as long as the children are not cleared.
    FButtonPrev = AddChild(new TCalendarHeaderNavigatorButton(HeaderInfo, nboPrev, 1));
    FButtonNext = AddChild(new TCalendarHeaderNavigatorButton(HeaderInfo, nboNext, 2));
}

THeaderViewInfo::THeaderViewInfo(TCalendarHeaderInfo* HeaderInfo) : FHeaderInfo(HeaderInfo) {
    FHeaderText = AddChild(new TCalendarHeaderText(HeaderInfo));
    FNavigationButtons = AddChild(new TCalendarNavigationButtons(HeaderInfo));
}

// The title's text must be set before this call, because its width is measured here.
void THeaderViewInfo::Calculate(const QSize& Inner, const QFont& TitleFont) {
    const QFontMetrics Metrics(TitleFont);
    const int H = std::min(Metrics.height(), Inner.height());
    const int TitleWidth = std::min(Metrics.horizontalAdvance(FHeaderText->Text()) + 2, Inner.width() + 2);
    // A third of the line height is added as room: a height of 15 gives a title 20 high.
    const int TitleHeight = H + H / 3;
    FHeaderText->SetPosition(QPoint(10, 0));
    FHeaderText->SetSize(QSize(TitleWidth, TitleHeight));

    TCalendarHeaderNavigatorButton* Prev = FNavigationButtons->ButtonPrev();
    TCalendarHeaderNavigatorButton* Next = FNavigationButtons->ButtonNext();
    Prev->SetPosition(QPoint(0, -1));
    Prev->SetSize(QSize(18, 20));
    Next->SetPosition(QPoint(Prev->Left() + Prev->Width() + 9, -1));
    Next->SetSize(QSize(18, 20));
    // The buttons cover 0 to 17 and 27 to 44, so the group is 45 wide. In an inner width of 250 it
    // starts at 250 - 45 - 15 = 190, leaving 15 free on the right.
    const QRect Group = TViewInfoUtils::GetLocalBounds({Prev, Next});
    FNavigationButtons->SetSize(Group.size());
    FNavigationButtons->SetPosition(QPoint(Inner.width() - Group.width() - 15, (TitleHeight - H) / 2));
    SetSize(QSize(Inner.width(), TitleHeight));
}

QRect TViewInfoUtils::GetLocalBounds(const std::vector<const TCalendarViewInfoBase*>& Items) {
    // Starts null so that the first rectangle is taken as it is instead of being joined with the
    // origin. An empty list returns this null rectangle, whose size is 0 x 0.
    QRect Result;
    for (const TCalendarViewInfoBase* Item : Items)
        Result = Result.isNull() ? Item->LocalRect() : Result.united(Item->LocalRect());
    return Result;
}

// Cells -------------------------------------------------------------------------------------------

void TCellItemViewInfo::RaiseDrawEvent(const TDrawViewInfoEvent& Event, TDrawViewInfoParams& DrawParams,
                                       ICalendarViewController& Controller) {
    // Calling an empty std::function throws, so an unassigned event is skipped.
    if (Event)
        Event(Controller.Owner(), DrawParams, *this);
}

QString TCellDayInfo::GetText(const TCalendarLocale&) const {
    return QString::number(DayOf(Date()));
}

QString TCellDayInfo::GetGroupText(const TCalendarLocale& Locale) const {
    return Locale.ShortMonthName(MonthOf(Date()));
}

bool TCellDayInfo::IsToday(const TCalendarLocale& Locale) const {
    return ToQDate(Date()) == Locale.Today();
}

void TCellDayInfo::DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) {
    RaiseDrawEvent(Controller.OnDrawDayItem(), DrawParams, Controller);
}

void TCellDayInfo::Click(ICalendarViewController& Controller, bool ByMouse) {
    // The area takes the focus in place of the cell, and its focus mark is shown for the keyboard
    // but not for the mouse. The area's own SetFocusedDate just stores the date; the root's would
    // recreate the cells and free this one in the middle of the click.
    if (auto* Area = dynamic_cast<TCalendarCellItemsViewInfo*>(Parent())) {
        Area->SetFocusedDate(Date());
        Area->SetDisplayFocused(!ByMouse);
        Controller.ResetFocusedItem();
        Area->SetFocused(true);
        // The area does not override TabOrder, so the index passed here is -1.
        Controller.SetFocusedItemIndex(Area->TabOrder());
    }
    // Stays last, since the controller may react by rebuilding the grid this cell belongs to.
    Controller.ClickOnDate(Date());
}

QString TCellMonthInfo::GetText(const TCalendarLocale& Locale) const {
    return Locale.ShortMonthName(MonthOf(Date()));
}

QString TCellMonthInfo::GetGroupText(const TCalendarLocale&) const {
    // Years are padded to four digits, so 987 reads 0987.
    return QString::number(YearOf(Date())).rightJustified(4, QLatin1Char('0'));
}

bool TCellMonthInfo::IsToday(const TCalendarLocale& Locale) const {
    const QDate D = ToQDate(Date()), Today = Locale.Today();
    return D.year() == Today.year() && D.month() == Today.month();
}

void TCellMonthInfo::DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) {
    RaiseDrawEvent(Controller.OnDrawMonthItem(), DrawParams, Controller);
}

void TCellMonthInfo::Click(ICalendarViewController& Controller, bool) {
    const TDate D = Date();
    // A month outside the allowed years ignores the click before any focus or mode has changed.
    if (!Controller.IsDateAllowed(D))
        return;
    if (auto* Area = dynamic_cast<TCalendarCellItemsViewInfo*>(Parent()))
        Area->SetFocusedCell(Cell());
    // The mode change frees this cell: only the copied date is used after it.
    const TDisplayMode Mode = Controller.DisplayMode();
    if (Mode != dmMonth)
        Controller.SetDisplayMode(TDisplayMode(Mode - 1));
    Controller.SetDisplayDate(D);
}

QString TCellYearInfo::GetText(const TCalendarLocale&) const {
    return QString::number(YearOf(Date())).rightJustified(4, QLatin1Char('0'));
}

QString TCellYearInfo::GetGroupText(const TCalendarLocale& Locale) const {
    const int Type = Locale.CalendarType();
    return Type == 3 || Type == 5 ? Locale.EraName(ToQDate(Date())) : QString();
}

bool TCellYearInfo::IsToday(const TCalendarLocale& Locale) const {
    return YearOf(Date()) == Locale.Today().year();
}

void TCellYearInfo::DoDrawItem(TDrawViewInfoParams& DrawParams, ICalendarViewController& Controller) {
    RaiseDrawEvent(Controller.OnDrawYearItem(), DrawParams, Controller);
}

void TCellYearInfo::Click(ICalendarViewController& Controller, bool) {
    const TDate D = Date();
    if (!Controller.IsDateAllowed(D))
        return;
    if (auto* Area = dynamic_cast<TCalendarCellItemsViewInfo*>(Parent()))
        Area->SetFocusedCell(Cell());
    // Shown before the mode changes (the year view then starts at this year).
    Controller.SetDisplayDate(D);
    // The date change may already have recreated the cells, so from here on the code uses the
    // controller and no member of this cell.
    const TDisplayMode Mode = Controller.DisplayMode();
    if (Mode != dmMonth)
        Controller.SetDisplayMode(TDisplayMode(Mode - 1));
}

// Cell areas --------------------------------------------------------------------------------------

TCellItemViewInfo* TCalendarCellItemsViewInfo::Cells(int Index) const {
    // The cast holds as long as Calculate alone adds children to the area, because it takes them
    // from CreateCell. An index outside the grid gives null.
    return Index >= 0 && Index < CellCount() ? static_cast<TCellItemViewInfo*>(Children()[Index].get())
                                             : nullptr;
}

// Dates are compared exactly, so a focused date with a time of day, or one that is not the first
// of its month in the year view, matches no whole-day cell. The result 0 then looks the same as a
// focused first cell, and arrow moves in the year and decade views start from there.
int TCalendarCellItemsViewInfo::FocusedCellIndex() const {
    for (int I = 0; I < CellCount(); ++I)
        if (Cells(I)->Date() == FFocusedDate)
            return I;
    return 0;
}

void TCalendarCellItemsViewInfo::SetFocusedCellIndex(int Index) {
    TCellItemViewInfo* Cell = Cells(Index);
    FFocusedDate = Cell ? Cell->Date() : NullDate;
}

QPoint TCalendarCellItemsViewInfo::FocusedCell() const {
    const int Index = FocusedCellIndex();
    // In a row of seven, index 9 is column 2 of row 1; SetFocusedCell reverses this as 1 * 7 + 2.
    return QPoint(Index % CountInRow(), Index / CountInRow());
}

void TCalendarCellItemsViewInfo::SetFocusedCell(const QPoint& Cell) {
    SetFocusedCellIndex(Cell.y() * CountInRow() + Cell.x());
}

TCellItemViewInfo* TCalendarCellItemsViewInfo::FocusedCellInfo() const {
    return Cells(FocusedCellIndex());
}

void TCalendarCellItemsViewInfo::Calculate(const QSize& Size, int Rows) {
    // Frees every old cell, so pointers from Cells or FocusedCellInfo are dead after this line.
    ClearChildren();
    const int PerRow = CountInRow();
    for (int N = 0; N < PerRow * Rows; ++N)
        AddChild(CreateCell(QPoint(N % PerRow, N / PerRow), CellDate(N)));
    SetSize(Size);
    // The cells exist by now and keep their dates, but they stay without a size, and FCellHeight
    // keeps its former value.
    if (Size.width() <= 0 || Rows <= 0)
        return;
    const double W = double(Size.width()) / PerRow;
    const double H = double(Size.height()) / Rows;
    for (int N = 0; N < CellCount(); ++N) {
        TCellItemViewInfo* Cell = Cells(N);
        const int Col = Cell->Cell().x(), Row = Cell->Cell().y();
        // Each edge is rounded from its own multiple, so rounding errors do not add up. Width 200
        // in seven columns gives W = 28.57 and left edges 0, 29, 57 and so on; the first cell then
        // grows from 28 to 29 to meet the second.
        Cell->SetPosition(QPoint(int(std::lround(Col * W)), int(std::lround(Row * H))));
        Cell->SetSize(QSize(int(W), int(H)));
        // Rounding must leave no gap: each neighbour reaches this cell's edge.
        if (Col > 0) {
            TCellItemViewInfo* LeftCell = Cells(N - 1);
            LeftCell->SetWidth(Cell->Left() - LeftCell->Left());
        }
        if (Row > 0) {
            TCellItemViewInfo* Upper = Cells(N - PerRow);
            Upper->SetHeight(Cell->Top() - Upper->Top());
        }
        // The last column and row take what remains, so the grid ends exactly at the area's edge:
        // 200 - 171 = 29 in the same example.
        if (Col == PerRow - 1)
            Cell->SetWidth(Size.width() - Cell->Left());
        if (Row == Rows - 1)
            Cell->SetHeight(Size.height() - Cell->Top());
    }
    // The height rounded down; Scroll uses it to size the extra rows of its strip.
    FCellHeight = int(H);
}

int TCalendarCellItemsMonthlyViewInfo::CountInCol() const {
    // Asked of the controller on each call, so a changed number of weeks takes effect with the
    // next layout.
    return Controller().NumberOfWeeksInView();
}

TDate TCalendarCellItemsMonthlyViewInfo::CellDate(int N) const {
    return StartDate() + N;
}

bool TCalendarCellItemsMonthlyViewInfo::IsItemFirstOfGroup(TDate Date) const {
    return DayOf(Date) == 1;
}

bool TCalendarCellItemsMonthlyViewInfo::IsItemInCurrentRange(TDate Date) const {
    const TDate Start = StartDate();
    // The rows that Scroll adds below the normal grid count as outside the range.
    if (Date < Start || Date >= Start + CountInCol() * 7)
        return false;
    // The first row contains the 1st of the shown month, so a week after the start is surely
    // inside that month. A grid from 29 January 2024 gives 5 February, and February's days are in
    // range.
    const TDate Shown = DayOf(Start) == 1 ? Start : Start + 7;
    return SameMonth(Date, Shown);
}

TCellItemViewInfo* TCalendarCellItemsMonthlyViewInfo::CreateCell(const QPoint& Cell, TDate Date) const {
    return new TCellDayInfo(Cell, Date);
}

TDate TCalendarCellItemsYearlyViewInfo::CellDate(int N) const {
    // Counted from the start date, not from the cell before, so a day shortened in one month does
    // not carry over to the next.
    return IncMonth(StartDate(), N);
}

bool TCalendarCellItemsYearlyViewInfo::IsItemFirstOfGroup(TDate Date) const {
    return MonthOf(Date) == 1;
}

bool TCalendarCellItemsYearlyViewInfo::IsItemInCurrentRange(TDate Date) const {
    // The year comes from the actual date, not from the grid: with January 2024 first and 2024
    // actual, the last four cells, January to April 2025, are out of range.
    return YearOf(Date) == YearOf(ActualDate());
}

TCellItemViewInfo* TCalendarCellItemsYearlyViewInfo::CreateCell(const QPoint& Cell, TDate Date) const {
    return new TCellMonthInfo(Cell, Date);
}

TDate TCalendarCellItemsDecadeViewInfo::CellDate(int N) const {
    return IncMonth(StartDate(), 12 * N);
}

bool TCalendarCellItemsDecadeViewInfo::IsItemFirstOfGroup(TDate Date) const {
    const TDate From = StartOfYear(StartDate());
    // Each of the sixteen years from the start counts as a group of its own; years in the extra
    // rows of a scroll strip do not.
    return Date >= From && Date < IncMonth(From, 16 * 12);
}

bool TCalendarCellItemsDecadeViewInfo::IsItemInCurrentRange(TDate Date) const {
    return IsItemFirstOfGroup(Date);
}

TCellItemViewInfo* TCalendarCellItemsDecadeViewInfo::CreateCell(const QPoint& Cell, TDate Date) const {
    return new TCellYearInfo(Cell, Date);
}

// Roots -------------------------------------------------------------------------------------------

TCalendarViewViewInfoBase::TCalendarViewViewInfoBase(TCalendarHeaderInfo* HeaderInfo,
                                                     ICalendarViewController& Controller)
    : FController(Controller), FHeaderInfo(HeaderInfo) {
    // The body is added before the header, so FindAtPoint tries it first. The cell area is still
    // null here: the derived constructor must call SetCellsInfo before any date is read or set.
    FBody = AddChild(new TCalendarViewInfoBase);
    FHeader = AddChild(new THeaderViewInfo(HeaderInfo));
}

void TCalendarViewViewInfoBase::SetCellsInfo(TCalendarCellItemsViewInfo* CellsInfo) {
    FCellsInfo = FBody->AddChild(CellsInfo);
}

void TCalendarViewViewInfoBase::SetActualDate(TDate Value) {
    FCellsInfo->SetActualDate(Value);
    Relayout();
}

void TCalendarViewViewInfoBase::SetFocusedDate(TDate Value) {
    FCellsInfo->SetFocusedDate(Value);
    Relayout();
}

void TCalendarViewViewInfoBase::SetStartDate(TDate Value) {
    FCellsInfo->SetStartDate(Value);
    Relayout();
}

// The order matters: the title's text sets its width, the header's height sets the weekday row,
// and the cells get what is left. At 252 x 280 with border 1, header 20 and weekday row 20, the
// cells get 250 x 238 and the body starts at y = 21.
void TCalendarViewViewInfoBase::Calculate(const QSize& Size) {
    const int Border = FController.BorderSize();
    const QSize Inner(Size.width() - 2 * Border, Size.height() - 2 * Border);
    FHeader->HeaderText()->SetText(GetHeaderText());
    // Without a header info the control's own font is used.
    FHeader->Calculate(Inner, FHeaderInfo ? FHeaderInfo->Font() : FController.Font());
    FHeader->SetPosition(QPoint(Border, Border));
    const int Above = CalculateBodyTop(Inner.width());
    FCellsInfo->Calculate(QSize(Inner.width(), Inner.height() - FHeader->Height() - Above), RowCount());
    FCellsInfo->SetPosition(QPoint(0, Above));
    std::vector<const TCalendarViewInfoBase*> Parts;
    for (const auto& Child : FBody->Children())
        Parts.push_back(Child.get());
    FBody->SetPosition(QPoint(Border, FHeader->Top() + FHeader->Height()));
    FBody->SetSize(TViewInfoUtils::GetLocalBounds(Parts).size());
    // The stored size is what Relayout passes back in, so a later date change keeps the same outer
    // size.
    SetSize(Size);
}

void TCalendarViewViewInfoBase::FocusChanged() {
    FCellsInfo->SetDisplayFocused(true);
    // Reads the focused date, so callers store the new one first.
    FController.InvalidateDate(FocusedDate());
}

void TCalendarViewViewInfoBase::Scroll(bool Forward, bool AnimationState, TDate OldStart, TDate NewStart,
                                       TDate NewActual) {
    TCalendarCellItemsViewInfo* Area = FCellsInfo;
    // The number of rows the grid moves by. From 29 January to 26 February 2024 is 28 days, or 4
    // rows of seven, so six visible rows make a strip of ten.
    const int Extra = std::abs(DateDiff(NewStart, OldStart)) / Area->CountInRow();
    const QSize Normal = Area->Size();
    const int Height = Normal.height() + Area->CellHeight() * Extra;
    // The strip runs from the earlier date to the later one. Forward it starts at the old rows;
    // backward it must start at the new ones.
    if (!Forward)
        Area->SetStartDate(NewStart);
    Area->Calculate(QSize(Normal.width(), Height), RowCount() + Extra);
    QImage Strip(QSize(Normal.width(), std::max(Height, 0)), QImage::Format_ARGB32_Premultiplied);
    // An empty area or a failed allocation leaves a null image, which cannot be painted on; the
    // dates still change and the controller receives the null strip.
    if (!Strip.isNull()) {
        Strip.fill(Qt::white);
        QPainter Canvas(&Strip);
        Area->SetInAnimationState(AnimationState);
        Area->Draw(QPoint(0, 0), Canvas, FController, FController.Drawer());
        Area->SetInAnimationState(false);
    }
    // Stored through the area, because the root's setters would correct the start, derive another
    // actual date and lay out once more each time. The Relayout below also returns the enlarged
    // area to its normal rows.
    Area->SetStartDate(NewStart);
    Area->SetActualDate(NewActual);
    Relayout();
    FController.AnimateNavigation(Strip, Forward);
}

// Month view

TCalendarViewMonthlyViewInfo::TCalendarViewMonthlyViewInfo(TCalendarHeaderInfo* HeaderInfo,
                                                           ICalendarViewController& Controller)
    : TCalendarViewViewInfoBase(HeaderInfo, Controller) {
    SetCellsInfo(new TCalendarCellItemsMonthlyViewInfo(Controller));
    // Decided once for the life of the tree; showing or hiding the row later needs a new tree.
    if (Controller.ShowDayOfWeek())
        FWeekDays = Body()->AddChild(new TCalendarDaysOfWeekViewInfo(HeaderInfo));
}

int TCalendarViewMonthlyViewInfo::CalculateBodyTop(int InnerWidth) {
    if (!FWeekDays)
        return 0;
    FWeekDays->SetPosition(QPoint(0, 0));
    // The weekday row is as high as the header, which must therefore be laid out before it.
    FWeekDays->SetSize(QSize(InnerWidth, Header()->Height()));
    return FWeekDays->Height();
}

int TCalendarViewMonthlyViewInfo::DateDiff(TDate A, TDate B) const {
    return int(WholeDay(A) - WholeDay(B));
}

QString TCalendarViewMonthlyViewInfo::GetHeaderText() const {
    return Controller().Locale().YearMonthText(ToQDate(ActualDate()));
}

TDate TCalendarViewMonthlyViewInfo::NextDate() const {
    return StartDate() + CellsInfo()->CountInCol() * 7;
}

TDate TCalendarViewMonthlyViewInfo::CorrectStartDate(TDate Value) const {
    // The 7 days carry a grid start from the end of the previous month into the month it shows: 29
    // January 2024 gives 5 February, then 1 February, then 29 January again with Monday first. A
    // date in a month's last week therefore selects the next month.
    return WeekStart(StartOfMonth(Value + 7), Controller().FirstDayOfWeek());
}

void TCalendarViewMonthlyViewInfo::SetActualDate(TDate Value) {
    CellsInfo()->SetActualDate(Value);
    // Unlike SetStartDate this shows the month of Value itself, with no shift by a week.
    CellsInfo()->SetStartDate(WeekStart(StartOfMonth(Value), Controller().FirstDayOfWeek()));
    Relayout();
}

void TCalendarViewMonthlyViewInfo::SetStartDate(TDate Value) {
    if (Value == StartDate())
        return;
    const TDate C = CorrectStartDate(Value);
    if (C == StartDate())
        return;
    // The actual date becomes the 1st of the shown month: a grid from 29 January gets 1 February.
    CellsInfo()->SetActualDate(DayOf(C) == 1 ? C : StartOfMonth(IncMonth(StartOfMonth(C), 1)));
    CellsInfo()->SetStartDate(C);
    Relayout();
}

void TCalendarViewMonthlyViewInfo::SetFocusedDate(TDate Value) {
    // Compares with the old focus, so it must run before the new one is stored. Within the same
    // month the grid stays where it is.
    if (!SameMonth(Value, FocusedDate()) || !IsDate(FocusedDate()))
        SetActualDate(Value);
    TCalendarViewViewInfoBase::SetFocusedDate(Value);
}

void TCalendarViewMonthlyViewInfo::FocusCell(TCellFocusDirection Direction) {
    const int Rows = CellsInfo()->CountInCol();
    TDate F = FocusedDate();
    // With no focus, or one before the grid, the move starts from the first cell.
    if (!IsDate(F) || F < StartDate())
        F = StartDate();
    // The page steps depend on the number of rows, so they are 0 here and filled in below.
    static const int Steps[] = {-7, 7, -1, 1, 0, 0};
    int Step = Steps[Direction];
    if (Direction == cfdPrevPage)
        Step = -Rows * 7;
    else if (Direction == cfdNextPage)
        Step = Rows * 7;
    const TDate P = Controller().CorrectDate(F + Step);
    if (SameMonth(P, F)) {
        // Also a day just past the last row is off the grid.
        if (P < StartDate() || P >= StartDate() + Rows * 7)
            SetStartDate(P);
    } else {
        // When the focused month changes, SetFocusedDate below settles the view on the month of P:
        // from 31 January one row down is 7 February, and February is shown.
        SetStartDate(Step > 0 ? P + 14 : P - 14);
    }
    SetFocusedDate(P);
    FocusChanged();
}

bool TCalendarViewMonthlyViewInfo::IsNavigate(bool Forward) {
    const TDate S = StartDate();
    // T is the 1st of the neighbouring month and N the start of its grid. From 29 January 2024
    // forward, with Monday first, T is 1 March and N is 26 February.
    const TDate T = IncMonth(StartOfMonth(S + 7), Forward ? 1 : -1);
    const TDate N = CorrectStartDate(T);
    // A corrected date that lands in another month means N lies beyond a limit. Nothing has been
    // changed yet, so every refusal leaves the view as it was.
    if (!SameMonth(Controller().CorrectDate(N), N) || !InTDateRange(T))
        return false;
    if (!Controller().IsDateAllowed(T))
        return false;
    CellsInfo()->SetDisplayFocused(true);
    Scroll(Forward, true, S, N, T);
    return true;
}

// Year view

TCalendarViewYearlyViewInfo::TCalendarViewYearlyViewInfo(TCalendarHeaderInfo* HeaderInfo,
                                                         ICalendarViewController& Controller)
    : TCalendarViewViewInfoBase(HeaderInfo, Controller) {
    SetCellsInfo(new TCalendarCellItemsYearlyViewInfo(Controller));
}

int TCalendarViewYearlyViewInfo::DateDiff(TDate A, TDate B) const {
    const QDate X = ToQDate(A), Y = ToQDate(B);
    // Days are ignored: 31 January and 1 February are one month apart.
    return (X.year() - Y.year()) * 12 + X.month() - Y.month();
}

QString TCalendarViewYearlyViewInfo::GetHeaderText() const {
    return QString::number(YearOf(ActualDate())).rightJustified(4, QLatin1Char('0'));
}

TDate TCalendarViewYearlyViewInfo::NextDate() const {
    return IncMonth(StartDate(), 16);
}

TDate TCalendarViewYearlyViewInfo::CorrectStartDate(TDate Value) const {
    return StartOfMonth(Controller().CorrectDate(Value));
}

void TCalendarViewYearlyViewInfo::SetActualDate(TDate Value) {
    if (Value == ActualDate())
        return;
    CellsInfo()->SetActualDate(Value);
    // A month already in the grid changes the title and the range but does not move the cells.
    // With January 2024 to April 2025 shown, March 2025 stays in place and May 2025 becomes the
    // first cell.
    if (Value < StartDate() || Value >= NextDate())
        CellsInfo()->SetStartDate(CorrectStartDate(Value));
    Relayout();
}

void TCalendarViewYearlyViewInfo::SetStartDate(TDate Value) {
    const TDate C = CorrectStartDate(Value);
    if (C == StartDate())
        return;
    const TDate Year = StartOfYear(C);
    // The title takes the year whose January is in the grid: a start in May 2024 gives 2025.
    // Sixteen cells always reach the next January.
    CellsInfo()->SetActualDate(MonthOf(C) == 1 ? Year : IncMonth(Year, 12));
    CellsInfo()->SetStartDate(C);
    Relayout();
}

void TCalendarViewYearlyViewInfo::FocusCell(TCellFocusDirection Direction) {
    static const int Steps[] = {-4, 4, -1, 1, -16, 16};
    const int I = CellsInfo()->FocusedCellIndex() + Steps[Direction];
    const TDate D = IncMonth(StartDate(), I);
    // The date must pass unchanged, so a move beyond a limit is dropped instead of stopping at the
    // limit.
    if (Controller().CorrectDate(D) != D)
        return;
    // Whole rows of three move until the focused month is in view (a page step needs two).
    TDate Start = StartDate();
    // Steps of twelve months keep the same month in the first cell. From January 2024, focus on
    // April 2025 and a page down give August 2026, and the start moves to January 2026.
    while (DateDiff(D, Start) < 0)
        Start = IncMonth(Start, -12);
    while (DateDiff(D, Start) >= 16)
        Start = IncMonth(Start, 12);
    if (Start != StartDate())
        SetStartDate(Start);
    SetFocusedDate(D);
    FocusChanged();
}

bool TCalendarViewYearlyViewInfo::IsNavigate(bool Forward) {
    const TDate S = StartDate();
    // Four months are one row. The same date serves as new start and actual date, so the title
    // shows the year of the first cell.
    const TDate T = IncMonth(StartOfMonth(S), Forward ? 4 : -4);
    if (!SameMonth(Controller().CorrectDate(T), T) || !InTDateRange(T))
        return false;
    Scroll(Forward, false, S, T, T);
    return true;
}

// Decade view

TCalendarViewDecadeViewInfo::TCalendarViewDecadeViewInfo(TCalendarHeaderInfo* HeaderInfo,
                                                         ICalendarViewController& Controller)
    : TCalendarViewViewInfoBase(HeaderInfo, Controller) {
    SetCellsInfo(new TCalendarCellItemsDecadeViewInfo(Controller));
}

int TCalendarViewDecadeViewInfo::DateDiff(TDate A, TDate B) const {
    return YearOf(B) - YearOf(A);
}

QString TCalendarViewDecadeViewInfo::GetHeaderText() const {
    // The range follows the start date, not the actual date: a start in 2016 reads 2016 - 2031.
    int Year = YearOf(StartDate());
    if (Year == 0)
        Year = 1;
    return QStringLiteral("%1 - %2").arg(Year).arg(Year + 15);
}

TDate TCalendarViewDecadeViewInfo::NextDate() const {
    return IncMonth(StartDate(), 16 * 12);
}

void TCalendarViewDecadeViewInfo::FocusCell(TCellFocusDirection Direction) {
    // One year per step, as the month and year views move one cell.
    static const int Steps[] = {-4, 4, -1, 1, -16, 16};
    const int I = CellsInfo()->FocusedCellIndex() + Steps[Direction];
    const TDate D = IncMonth(StartDate(), 12 * I);
    if (Controller().CorrectDate(D) != D)
        return;
    TDate Start = StartDate();
    // The start moves by twelve years, three rows, at a time. With 2016 first, one row down from
    // 2031 is 2035, and the grid then starts at 2028.
    while (YearOf(D) < YearOf(Start))
        Start = IncMonth(Start, -12 * 12);
    while (YearOf(D) - YearOf(Start) >= 16)
        Start = IncMonth(Start, 12 * 12);
    if (Start != StartDate())
        SetStartDate(Start);
    SetFocusedDate(D);
    FocusChanged();
}

bool TCalendarViewDecadeViewInfo::IsNavigate(bool Forward) {
    const TDate S = StartDate();
    const TDate T = IncMonth(StartOfYear(S), Forward ? 48 : -48);
    // Just the year is compared, so a limit in the middle of a year still lets that year be
    // reached. The 48 months above are four years, or one row.
    if (YearOf(Controller().CorrectDate(T)) != YearOf(T) || !InTDateRange(T))
        return false;
    Scroll(Forward, false, S, T, T);
    return true;
}

// The new tree has no size and its dates are 0, so the caller must set them and call Calculate
// before it can be shown.
std::unique_ptr<TCalendarViewViewInfoBase> CreateCalendarViewInfo(TDisplayMode Mode,
                                                                  TCalendarHeaderInfo* HeaderInfo,
                                                                  ICalendarViewController& Controller) {
    switch (Mode) {
    case dmMonth:
        return std::make_unique<TCalendarViewMonthlyViewInfo>(HeaderInfo, Controller);
    case dmYear:
        return std::make_unique<TCalendarViewYearlyViewInfo>(HeaderInfo, Controller);
    case dmDecade:
        return std::make_unique<TCalendarViewDecadeViewInfo>(HeaderInfo, Controller);
    }
    // The assertion vanishes in release builds, where an unknown mode returns null.
    Q_ASSERT_X(false, "CreateCalendarViewInfo", "ViewInfo not created");
    return nullptr;
}
