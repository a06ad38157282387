/*
 * Drives a calendar widget with clicks, keys, wheel events and rendering, and compares the
 * resulting dates, titles, focus and pixels with expected values, largely held in tables. The
 * fixture pins the locale and the current day, and holds a manual clock, so a slide or zoom stands
 * still until a test advances the time. Its helpers ask the widget for its current tree of view
 * infos, look cells up by date and turn their rectangles into click points. A test that goes
 * through several views lets the running animation finish between steps. Single cases mostly get a
 * fresh widget, so no selection or limit carries over.
 */
#include "Controls_fixture.h"

#include "components/KELMCalendarPicker/CalendarAnimation.h"
#include "components/KELMCalendarPicker/CalendarLocale.h"
#include "components/KELMCalendarPicker/KELMCalendarView.h"
#include "platform/widgets/PlatformHooks.h"

#include <QTest>

#include <cmath>
#include <map>
#include <optional>

using namespace CalendarDates;

namespace {

// A TDate counts days: adding 1 gives the next day, and a fraction is a time of day, which some
// tests add on purpose to see it cut off.
TDate D(int Y, int M, int Day) {
    return EncodeDate(Y, M, Day);
}

// Dates are compared in this form where a failure should print 2024-12-31 and not a bare day
// number.
QString Text(TDate Date) {
    return ToQDate(Date).toString(Qt::ISODate);
}

} // namespace

// A calendar under a pinned locale and day (10 December 2024) with a manual clock, so that
// animations run only when the test lets time pass.
class CalendarTest : public ControlsTest {
protected:
    // The base fixture comes first, then the locale and the clock, so both are in place before a
    // test builds its first view.
    void SetUp() override {
        ControlsTest::SetUp();
        PinLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Clock.emplace();
    }
    // Undoes SetUp in reverse order. Passing null replaces the pinned locale, so its fixed day
    // does not stay set for whatever runs next.
    void TearDown() override {
        Clock.reset();
        SetCalendarLocale(nullptr);
        ControlsTest::TearDown();
    }
    // Tests may call it again to change language in mid-run; the day stays 10 December 2024
    // whichever locale is passed.
    static void PinLocale(const QLocale& Locale) {
        SetCalendarLocale(std::make_shared<TQtCalendarLocale>(Locale, QDate(2024, 12, 10)));
    }
    // Asks the view for its tree at each call. Tests that switch the mode or an option call it
    // again instead of holding on to an earlier reference.
    static TCalendarViewViewInfoBase& Tree(TKELMCalendarView& View) { return View.NeedCurrentViewInfo(); }
    static TCalendarCellItemsViewInfo& Area(TKELMCalendarView& View) { return *Tree(View).CellsInfo(); }
    static QString Title(TKELMCalendarView& View) { return Tree(View).Header()->HeaderText()->Text(); }
    // Matches the exact date a cell stands for, so the year view needs the first of a month and
    // the decade view 1 January. Null means the date is not shown, which tests also use to check
    // that a day is in view.
    static TCellItemViewInfo* CellOf(TKELMCalendarView& View, TDate Date) {
        TCalendarCellItemsViewInfo& A = Area(View);
        for (int I = 0; I < A.CellCount(); ++I)
            if (A.Cells(I)->Date() == Date)
                return A.Cells(I);
        return nullptr;
    }
    void ClickAt(TKELMCalendarView& View, const QRect& Rect,
                 Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        Click(&View, Rect.center(), Modifiers);
    }
    // The assertion leaves only this helper, not the calling test: a missing cell is recorded as a
    // failure and nothing is clicked, but the test goes on.
    void ClickDay(TKELMCalendarView& View, TDate Date, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        TCellItemViewInfo* Cell = CellOf(View, Date);
        ASSERT_TRUE(Cell) << Text(Date).toStdString();
        ClickAt(View, Cell->GlobalRect(), Modifiers);
    }
    void ClickTitle(TKELMCalendarView& View) {
        ClickAt(View, Tree(View).Header()->HeaderText()->GlobalRect());
    }
    void ClickNext(TKELMCalendarView& View, bool Forward = true) {
        auto* Buttons = Tree(View).Header()->NavigationButtons();
        ClickAt(View, (Forward ? Buttons->ButtonNext() : Buttons->ButtonPrev())->GlobalRect());
    }
    // 300 is more than the 250 after which the slide test finds its animation ended, so nothing is
    // still moving afterwards.
    void Settle() { Clock->Advance(300); }

    // Optional so that the clock starts after the base SetUp and ends before the base TearDown; a
    // plain member would live as long as the fixture object.
    std::optional<TManualClock> Clock;
};

// Checks which days the month grid holds: the first cell, the last cell and where the current
// range ends, for different first weekdays and numbers of rows.
TEST_F(CalendarTest, MonthGridFollowsTheFirstDayOfWeekAndRowCount) {
    struct Case {
        TDaysOfWeek FirstDay;
        int Rows;
        TDate Shown;
        TDate FirstCell;
        TDate LastCurrent; // the month's last day: in the current range
        TDate FirstOther;  // the next month's first day: outside it
    };
    // 1 December 2024 is a Sunday. With Monday first, its row begins six days earlier, on 25
    // November; with Sunday first, the 1st is itself the first cell.
    const Case Cases[] = {
        {dwMonday, 6, D(2024, 12, 15), D(2024, 11, 25), D(2024, 12, 31), D(2025, 1, 1)},
        {dwSunday, 6, D(2024, 12, 15), D(2024, 12, 1), D(2024, 12, 31), D(2025, 1, 1)},
        // A leap February from Monday 29 January; the 29th is still February.
        {dwMonday, 6, D(2024, 2, 10), D(2024, 1, 29), D(2024, 2, 29), D(2024, 3, 1)},
        // February 2021 begins on a Monday: no day of January is shown.
        {dwMonday, 6, D(2021, 2, 1), D(2021, 2, 1), D(2021, 2, 28), D(2021, 3, 1)},
        // Four rows cut the month short: 28 cells from 25 November.
        {dwMonday, 4, D(2024, 12, 15), D(2024, 11, 25), D(2024, 12, 22), D(2024, 12, 23)},
    };
    for (const Case& C : Cases) {
        TKELMCalendarView View;
        View.SetNumberOfWeeksInView(C.Rows);
        View.SetFirstDayOfWeek(C.FirstDay);
        View.SetDisplayDate(C.Shown);
        TCalendarCellItemsViewInfo& A = Area(View);
        const std::string Label = Text(C.Shown).toStdString() + " first " + std::to_string(C.FirstDay);
        ASSERT_EQ(A.CellCount(), 7 * C.Rows) << Label;
        EXPECT_EQ(Text(A.Cells(0)->Date()), Text(C.FirstCell)) << Label;
        // The cells run on day by day without a break: six rows from 25 November end 41 days
        // later, on 5 January 2025.
        EXPECT_EQ(A.Cells(A.CellCount() - 1)->Date(), C.FirstCell + 7 * C.Rows - 1) << Label;
        EXPECT_TRUE(A.IsItemInCurrentRange(C.LastCurrent)) << Label;
        // With four rows the range ends at the last cell, 22 December, so the 23rd counts as
        // outside although it belongs to the same month.
        EXPECT_FALSE(A.IsItemInCurrentRange(C.FirstOther)) << Label;
        EXPECT_TRUE(A.IsItemInCurrentRange(StartOfMonth(C.Shown))) << Label;
    }
}

// A month step keeps the day number where the target month has it and otherwise takes that month's
// last day, so 31 January 2024 plus one month is 29 February.
TEST_F(CalendarTest, MonthStepsKeepMonthEndsAndLeapDays) {
    struct Case {
        TDate From;
        int Months;
        TDate To;
    };
    // The century years differ: 1900 has no 29 February, so 31 March 1900 less a month gives the
    // 28th, while 29 February 2000 finds its like again after 48 months. A negative count steps
    // back.
    const Case Cases[] = {
        {D(2024, 1, 31), 1, D(2024, 2, 29)},  {D(2023, 1, 31), 1, D(2023, 2, 28)},
        {D(2024, 2, 29), 12, D(2025, 2, 28)}, {D(2024, 3, 31), -1, D(2024, 2, 29)},
        {D(2024, 12, 31), 2, D(2025, 2, 28)}, {D(2000, 2, 29), 48, D(2004, 2, 29)},
        {D(1900, 3, 31), -1, D(1900, 2, 28)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Text(IncMonth(C.From, C.Months)), Text(C.To))
            << Text(C.From).toStdString() << " + " << C.Months;
}

// 209 pixels do not divide by seven: columns of 29 would leave 6 pixels bare. The widths therefore
// have to differ, and the test checks that they still join up and add up to the whole.
TEST_F(CalendarTest, CellsFillTheAreaWithoutGaps) {
    TKELMCalendarView View;
    // 209 pixels of cell area inside a one-pixel frame.
    View.resize(211, 230);
    View.Render();
    TCalendarCellItemsViewInfo& A = Area(View);
    ASSERT_EQ(A.Width(), 209);
    for (int Row = 0; Row < 6; ++Row) {
        // Next holds the edge where the previous cell ended. Comparing it with each left side
        // finds gaps and overlaps, and Sum shows that the last column reaches the right edge.
        int Sum = 0, Next = 0;
        for (int Col = 0; Col < 7; ++Col) {
            TCellItemViewInfo* Cell = A.Cells(Row * 7 + Col);
            EXPECT_EQ(Cell->Left(), Next);
            Next = Cell->Left() + Cell->Width();
            Sum += Cell->Width();
        }
        EXPECT_EQ(Sum, 209) << Row;
    }
    // Cell 41 is the last of the 42, and its position is relative to the cell area, so its lower
    // edge has to equal the area's height.
    EXPECT_EQ(A.Cells(41)->Top() + A.Cells(41)->Height(), A.Height());
    // Header, weekday row and cells stack inside the frame.
    TCalendarViewViewInfoBase& T = Tree(View);
    EXPECT_EQ(T.Header()->GlobalRect().top(), 1);
    // QRect::bottom() is the last row inside a rectangle, so the body begins one row further down.
    EXPECT_EQ(T.Body()->GlobalRect().top(), T.Header()->GlobalRect().bottom() + 1);
    // Rows run from 0 to 229 and the frame takes row 229, which leaves 228 as the body's last.
    EXPECT_EQ(T.Body()->GlobalRect().bottom(), 230 - 2);
    EXPECT_EQ(T.Header()->NavigationButtons()->Size(), QSize(45, 20));
}

// Changes the locale for each case and checks the weekday names, the title, the first cell and the
// month names of the year view.
TEST_F(CalendarTest, LocaleGivesNamesTitleAndFirstDay) {
    struct Case {
        QLocale Locale;
        TDaysOfWeek FirstDay;
        QString FirstName;
        QString Title;
        TDate FirstCell;
        QString MonthCell;
    };
    // The Russian names are taken from QLocale itself, so the expectation follows the locale data
    // of the Qt in use. The other cases spell their names out.
    const Case Cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), dwSunday, "Sun", "December 2024", D(2024, 12, 1),
         "Jan"},
        {QLocale(QLocale::German, QLocale::Germany), dwMonday, "Mo", "Dezember 2024", D(2024, 11, 25), "Jan"},
        // The title names the month on its own (not the form used with a day).
        {QLocale(QLocale::Russian, QLocale::Russia), dwMonday,
         QLocale(QLocale::Russian).standaloneDayName(1, QLocale::ShortFormat),
         QLocale(QLocale::Russian).standaloneMonthName(12) + " 2024", D(2024, 11, 25),
         QLocale(QLocale::Russian).standaloneMonthName(1, QLocale::ShortFormat)},
    };
    for (const Case& C : Cases) {
        PinLocale(C.Locale);
        TKELMCalendarView View;
        View.SetFirstDayOfWeek(CalendarLocale().FirstDayOfWeek());
        QStringList Names;
        // The names are collected as they are drawn, so the list fills only during Render. Seven
        // calls are expected, and the first brings the name of the leftmost column.
        View.HeaderInfo().SetOnDrawDayOfWeek(
            [&](QObject*, TDrawParams&, int, QString& Name) { Names << Name; });
        View.Render();
        const std::string Label = C.Locale.name().toStdString();
        EXPECT_EQ(View.FirstDayOfWeek(), C.FirstDay) << Label;
        ASSERT_EQ(Names.size(), 7) << Label;
        EXPECT_EQ(Names.first(), C.FirstName) << Label;
        // Only the beginning is compared, and without regard to case, so a locale may add an
        // ending after the year or write the month with a capital.
        EXPECT_TRUE(Title(View).startsWith(C.Title, Qt::CaseInsensitive)) << Title(View).toStdString();
        EXPECT_EQ(Text(Area(View).Cells(0)->Date()), Text(C.FirstCell)) << Label;
        // The year view begins with January, so its first cell shows the short name of that month.
        View.SetDisplayMode(dmYear);
        EXPECT_EQ(Area(View).Cells(0)->GetText(CalendarLocale()), C.MonthCell) << Label;
    }
}

// Takes one step per case and checks whether the view moved, where its first cell then lies and,
// in the month view, what the title says.
TEST_F(CalendarTest, NavigationStepsAndStopsAtTheLimits) {
    struct Case {
        TDisplayMode Mode;
        int MaxYear;
        TDate Shown;
        // Steps taken before the measured one, to reach a view that already stands at its limit.
        int StepsBefore;
        bool Forward;
        bool Moves;
        // The date of the first cell after the step, not the first of the month. Cases that do not
        // move leave it 0, and it is not read.
        TDate NewStart;
        QString NewTitle;
    };
    // January 2025 starts on a Wednesday, so its grid begins on Monday 30 December. In the coarser
    // views a step is one row of four cells: four months in the year view, 1 January to 1 May
    // 2024, and four years in the decade view, 2024 to 2028.
    const Case Cases[] = {
        {dmMonth, 0, D(2024, 12, 10), 0, true, true, D(2024, 12, 30), "January 2025"},
        {dmMonth, 0, D(2025, 1, 10), 0, false, true, D(2024, 11, 25), "December 2024"},
        {dmMonth, 0, D(2024, 1, 31), 0, true, true, D(2024, 1, 29), "February 2024"},
        // The grid of January 3001 starts on 29 December 3000, inside the limit; the next does not.
        {dmMonth, 3000, D(3000, 12, 10), 0, true, true, D(3000, 12, 29), "January 3001"},
        {dmMonth, 3000, D(3000, 12, 10), 1, true, false, 0, "January 3001"},
        // The ends of the dates a TDate holds stop the calendar without a limit set.
        {dmMonth, 0, D(9999, 12, 1), 0, true, false, 0, "December 9999"},
        {dmMonth, 0, D(1, 1, 1), 0, false, false, 0, "January 0001"},
        {dmYear, 0, D(2024, 12, 10), 0, true, true, D(2024, 5, 1), ""},
        {dmYear, 0, D(2024, 12, 10), 0, false, true, D(2023, 9, 1), ""},
        {dmDecade, 0, D(2024, 12, 10), 0, true, true, D(2028, 1, 1), ""},
        {dmDecade, 0, D(2024, 12, 10), 0, false, true, D(2020, 1, 1), ""},
    };
    for (const Case& C : Cases) {
        TKELMCalendarView View;
        View.SetMaxYear(C.MaxYear);
        View.SetDisplayDate(C.Shown);
        View.SetDisplayMode(C.Mode);
        // IsNavigate carries out the step besides reporting whether it was possible, so these
        // calls already move the view.
        for (int I = 0; I < C.StepsBefore; ++I)
            Tree(View).IsNavigate(C.Forward);
        // Lets the animations of the preparing steps end, so that the measured step starts from a
        // view at rest.
        Settle();
        const TDate Before = Tree(View).StartDate();
        const std::string Label = Text(C.Shown).toStdString() + (C.Forward ? " next" : " back");
        EXPECT_EQ(Tree(View).IsNavigate(C.Forward), C.Moves) << Label;
        if (C.Moves) {
            EXPECT_EQ(Text(Tree(View).StartDate()), Text(C.NewStart)) << Label;
            // DateDiff counts in the unit of the view, months or years, so both coarser views give
            // 4. The sign depends on the direction and is dropped.
            if (C.Mode != dmMonth) {
                EXPECT_EQ(std::abs(Tree(View).DateDiff(Tree(View).StartDate(), Before)), 4) << Label;
            }
        } else {
            EXPECT_EQ(Tree(View).StartDate(), Before) << Label;
        }
        // The cases for the year and decade views leave the title empty, so it is compared in the
        // month view alone.
        if (C.Mode == dmMonth) {
            EXPECT_EQ(Title(View), C.NewTitle) << Label;
        }
        Settle();
    }
}

// Follows one slide by the manual clock, then starts the opposite one before the first has ended.
TEST_F(CalendarTest, SlideRunsOnTheClockAndAStartReplacesTheRunningOne) {
    TKELMCalendarView View;
    View.SetDate(D(2024, 12, 10));
    ClickNext(View);
    // The cast gives null both when there is no animation and when it is of another kind, so the
    // assertion below covers the two together.
    auto* Slide = dynamic_cast<TSlideCalendarAnimation*>(View.Controller().Animation());
    ASSERT_TRUE(Slide);
    EXPECT_TRUE(Slide->Started());
    EXPECT_EQ(Slide->Direction, sdUp);
    // 25 November to 30 December: five rows of cells come in from below.
    EXPECT_EQ(Slide->WholeMovement(), 5 * Area(View).CellHeight());
    // The title already names the new month while the cells are still moving.
    EXPECT_EQ(Title(View), "January 2025");
    Clock->Advance(100);
    EXPECT_TRUE(Slide->Started());

    // A second step replaces the running slide at once.
    ClickNext(View, false);
    // From here on only Back is read; the earlier pointer stands for the animation that was
    // replaced.
    auto* Back = dynamic_cast<TSlideCalendarAnimation*>(View.Controller().Animation());
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->Direction, sdDown);
    EXPECT_EQ(Title(View), "December 2024");
    // The time is counted from the second start: the 100 that passed during the first slide does
    // not shorten this one.
    Clock->Advance(250);
    EXPECT_FALSE(Back->Started());
    // The wheel steps too: down is forward.
    QWheelEvent Wheel(QPointF(50, 100), View.mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the title can be read at once. The turn
    // of -120 is one notch and moves the view by one month.
    QApplication::sendEvent(&View, &Wheel);
    EXPECT_EQ(Title(View), "January 2025");
    Settle();
    EXPECT_FALSE(View.Controller().Animation()->Started());
}

// Goes from month to year to decade by the title and back by the cells, recording each change of
// view on the way.
TEST_F(CalendarTest, TitleZoomsOutAndCellsZoomIn) {
    TKELMCalendarView View;
    View.SetDate(D(2024, 12, 10));
    std::vector<std::pair<TDisplayMode, TDisplayMode>> Changes;
    // Keeps the old and the new mode of each change. Four entries are expected at the end; the
    // title click in the decade view changes nothing and adds none.
    View.OnChangeView = [&](QObject*, TDisplayMode Old, TDisplayMode New) { Changes.emplace_back(Old, New); };

    ClickTitle(View);
    EXPECT_EQ(View.DisplayMode(), dmYear);
    EXPECT_EQ(Title(View), "2024");
    EXPECT_EQ(Text(Tree(View).StartDate()), "2024-01-01");
    ASSERT_TRUE(dynamic_cast<TZoomCalendarAnimation*>(View.Controller().Animation()));
    // The step to the coarser view carries zmIn, and the step back from decade to year further
    // down carries zmOut.
    EXPECT_EQ(dynamic_cast<TZoomCalendarAnimation*>(View.Controller().Animation())->ZoomMode, zmIn);
    Settle();
    ClickTitle(View);
    EXPECT_EQ(View.DisplayMode(), dmDecade);
    // The view holds sixteen years, so one that starts with 2024 ends with 2024 + 15 = 2039.
    EXPECT_EQ(Title(View), "2024 - 2039");
    ClickTitle(View);
    EXPECT_EQ(View.DisplayMode(), dmDecade) << "the decade view is the coarsest";
    Settle();

    // In the decade view the cell of a year is found by its 1 January, and a click on it opens the
    // year view for that year.
    ClickDay(View, D(2025, 1, 1));
    EXPECT_EQ(View.DisplayMode(), dmYear);
    EXPECT_EQ(YearOf(Tree(View).ActualDate()), 2025);
    EXPECT_EQ(Title(View), "2025");
    EXPECT_EQ(dynamic_cast<TZoomCalendarAnimation*>(View.Controller().Animation())->ZoomMode, zmOut);
    Settle();
    ClickDay(View, D(2025, 3, 1));
    EXPECT_EQ(View.DisplayMode(), dmMonth);
    EXPECT_EQ(Title(View), "March 2025");
    EXPECT_EQ(View.Date(), D(2024, 12, 10)) << "zooming selects nothing";
    ASSERT_EQ(Changes.size(), 4u);
    EXPECT_EQ(Changes[0], std::make_pair(dmMonth, dmYear));
    EXPECT_EQ(Changes[3], std::make_pair(dmYear, dmMonth));
    Settle();

    // A month whose first week began in the previous year zooms out to its own year.
    View.SetDisplayDate(D(2025, 1, 15));
    // The grid of January 2025 begins on 30 December 2024, so a year taken from the first cell
    // would give 2024.
    ClickTitle(View);
    EXPECT_EQ(Title(View), "2025");
    EXPECT_EQ(Text(Tree(View).StartDate()), "2025-01-01");
}

// Each case clicks a day, presses one key and checks the focused day, the month shown and what
// Enter then selects.
TEST_F(CalendarTest, ArrowKeysMoveTheFocusAcrossMonthAndYearEnds) {
    struct Case {
        TDate From;
        int Key;
        TDate To;
        QString Title;
    };
    // Up and Down move by a week: 26 February 2024 plus 7 days is 4 March, as that month has 29
    // days. A page is six weeks: 10 December plus 42 days is 21 January, and minus 42 days is 29
    // October.
    const Case Cases[] = {
        {D(2024, 1, 31), Qt::Key_Right, D(2024, 2, 1), "February 2024"},
        {D(2024, 3, 1), Qt::Key_Left, D(2024, 2, 29), "February 2024"},
        {D(2023, 3, 1), Qt::Key_Left, D(2023, 2, 28), "February 2023"},
        {D(2024, 12, 31), Qt::Key_Right, D(2025, 1, 1), "January 2025"},
        {D(2025, 1, 3), Qt::Key_Up, D(2024, 12, 27), "December 2024"},
        {D(2024, 2, 26), Qt::Key_Down, D(2024, 3, 4), "March 2024"},
        {D(2024, 12, 10), Qt::Key_Down, D(2024, 12, 17), "December 2024"},
        {D(2024, 12, 10), Qt::Key_PageDown, D(2025, 1, 21), "January 2025"},
        {D(2024, 12, 10), Qt::Key_PageUp, D(2024, 10, 29), "October 2024"},
    };
    for (const Case& C : Cases) {
        TKELMCalendarView View;
        View.SetDisplayDate(C.From);
        // The click selects the day and also makes it the starting point for the key that follows.
        ClickDay(View, C.From);
        const std::string Label = Text(C.From).toStdString() + " key " + std::to_string(C.Key);
        ASSERT_EQ(View.Date(), C.From) << Label;
        QTest::keyClick(&View, Qt::Key(C.Key));
        // The key is checked on the focused date; the selected date is not read again until Enter
        // has been pressed.
        EXPECT_EQ(Text(Tree(View).FocusedDate()), Text(C.To)) << Label;
        EXPECT_EQ(Title(View), C.Title) << Label;
        ASSERT_TRUE(CellOf(View, C.To)) << Label << ": the focused day is in view";
        // Enter picks the focused day.
        QTest::keyClick(&View, Qt::Key_Return);
        EXPECT_EQ(View.Date(), C.To) << Label;
    }
}

TEST_F(CalendarTest, KeysStayInsideTheLimitsAndTheOtherViews) {
    TKELMCalendarView View;
    View.SetMinYear(1900);
    // A week before 2 January 1900 would be 26 December 1899, before the first year allowed, so
    // the Up key below has to stop at 1 January.
    View.SetDate(D(1900, 1, 2));
    ClickDay(View, D(1900, 1, 2));
    QTest::keyClick(&View, Qt::Key_Up);
    EXPECT_EQ(Text(Tree(View).FocusedDate()), "1900-01-01") << "clamped to the first day of MinYear";

    // Year view: a page moves the focus sixteen months and the months shown follow it.
    View.SetDisplayDate(D(2024, 12, 10));
    View.SetDisplayMode(dmYear);
    Settle();
    // Clicking a month goes to its month view, and the title click further down leads back to the
    // year view.
    ClickDay(View, D(2024, 12, 1));
    EXPECT_EQ(View.DisplayMode(), dmMonth);
    Settle();
    ClickTitle(View);
    Settle();
    // Index -1 names no item, so the key press below starts without a focused one.
    View.Controller().SetFocusedItemIndex(-1);
    QTest::keyClick(&View, Qt::Key_PageDown);
    // The page may have moved the view, so the test first makes sure that a date is focused at all
    // and then that its cell is among those shown.
    const TDate Focused = Tree(View).FocusedDate();
    ASSERT_TRUE(IsDate(Focused));
    EXPECT_TRUE(CellOf(View, Focused)) << Text(Focused).toStdString();

    // Decade view: one year per step.
    ClickTitle(View);
    Settle();
    View.Controller().SetFocusedItemIndex(-1);
    // Read before the keys are pressed, because the page key below may change the first year
    // shown.
    const TDate Start = Tree(View).StartDate();
    QTest::keyClick(&View, Qt::Key_Right);
    EXPECT_EQ(YearOf(Tree(View).FocusedDate()), YearOf(Start) + 1);
    QTest::keyClick(&View, Qt::Key_PageUp);
    // Right went one year on, and a page takes sixteen years off: start + 1 - 16 = start - 15.
    EXPECT_EQ(YearOf(Tree(View).FocusedDate()), YearOf(Start) - 15);
    EXPECT_TRUE(CellOf(View, Tree(View).FocusedDate()));
}

// Follows the keyboard focus through the header: index 0 is the title, 1 the previous button, 2
// the next button, and 3 lies past the last of them.
TEST_F(CalendarTest, TabCyclesTitleAndButtonsThenLeaves) {
    QWidget Window;
    // The window is the parent and deletes both widgets when it goes out of scope.
    auto* View = new TKELMCalendarView(&Window);
    View->setFocusPolicy(Qt::StrongFocus);
    // A second widget that accepts Tab, so the focus has somewhere to go when the calendar gives
    // it up.
    auto* After = new QWidget(&Window);
    After->setFocusPolicy(Qt::StrongFocus);
    Window.show();
    // A widget gets the keyboard focus only in the active window, so without this step the focus
    // checks below could not hold.
    QApplication::setActiveWindow(&Window);
    View->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(View->hasFocus());
    THeaderViewInfo* Header = Tree(*View).Header();
    // From nothing, Tab marks the title for the next visit and hands the focus on.
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_EQ(View->LastFocusedItemIndex(), 0);
    EXPECT_FALSE(View->hasFocus());
    // Coming back, the calendar puts the focus on the item it marked when it was left.
    View->setFocus();
    EXPECT_TRUE(Header->HeaderText()->Focused());
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_TRUE(Header->NavigationButtons()->ButtonPrev()->Focused());
    EXPECT_FALSE(Header->HeaderText()->Focused());
    // Enter on the next button steps a month on.
    QTest::keyClick(View, Qt::Key_Tab);
    QTest::keyClick(View, Qt::Key_Return);
    EXPECT_EQ(Title(*View), "January 2025");
    QTest::keyClick(View, Qt::Key_Tab);
    // Past the last button the index becomes 3, yet the calendar still holds the focus, and
    // Backtab returns from there to the next button.
    EXPECT_EQ(View->LastFocusedItemIndex(), 3);
    EXPECT_TRUE(View->hasFocus());
    QTest::keyClick(View, Qt::Key_Backtab);
    // The header is fetched again here because Enter has changed the month since the pointer above
    // was taken.
    EXPECT_TRUE(Tree(*View).Header()->NavigationButtons()->ButtonNext()->Focused());
    EXPECT_TRUE(View->hasFocus());
}

// Covers what SetDate does with days outside the limits, with times of day and with values that
// are no date, and which calls raise OnChange.
TEST_F(CalendarTest, DatesAreClampedAndChangesAnnounced) {
    TKELMCalendarView View;
    int Changes = 0;
    View.OnChange = [&](QObject*) { ++Changes; };
    View.SetMinYear(1900);
    View.SetMaxYear(3000);
    struct Case {
        TDate Set;
        TDate Got;
    };
    // A year beyond a limit becomes the nearest day allowed: June 3100 gives 31 December 3000, and
    // June 1850 gives 1 January 1900. The 0.75 is 18 hours and falls away.
    const Case Cases[] = {
        {D(3100, 6, 1), D(3000, 12, 31)},
        {D(1850, 6, 1), D(1900, 1, 1)},
        {D(2024, 2, 29) + 0.75, D(2024, 2, 29)},
        // Far outside the dates a TDate holds: the last or first day, never a crash.
        {1e12, D(3000, 12, 31)},
    };
    for (const Case& C : Cases) {
        View.SetDate(C.Set);
        EXPECT_EQ(Text(View.Date()), Text(C.Got)) << C.Set;
    }
    // 0 removes a year limit, which leaves the range of TDate itself, from 1 January of year 1 to
    // 31 December 9999.
    View.SetMaxYear(0);
    View.SetMinYear(0);
    View.SetDate(-1e12);
    EXPECT_EQ(Text(View.Date()), "0001-01-01");
    View.SetDate(1e12);
    EXPECT_EQ(Text(View.Date()), "9999-12-31");
    EXPECT_EQ(Title(View), "December 9999");
    // Comparisons with NaN are false, so a check against a lower and an upper limit alone would
    // let it through.
    View.SetDate(std::nan(""));
    EXPECT_EQ(View.Date(), NullDate) << "not a date clears like the null date";

    Changes = 0;
    View.SetDate(D(2024, 5, 5));
    View.SetDate(NullDate);
    View.SetDate(NullDate);
    // Three calls but two changes: clearing a selection that is already empty announces nothing.
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(View.Date(), NullDate);
    EXPECT_EQ(View.SelectionCount(), 0);

    // Single selection: clicking the selected day announces again.
    View.SetDate(D(2024, 12, 10));
    Changes = 0;
    ClickDay(View, D(2024, 12, 10));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(View.Date(), D(2024, 12, 10));

    // FirstYear and LastYear refuse to show other years; the view stays.
    View.SetFirstYear(2000);
    // SetDisplayDate does not move to the nearest year allowed: with 2000 as the first year, a
    // request for 1999 leaves the month as it was.
    View.SetDisplayDate(D(1999, 5, 1));
    EXPECT_EQ(Title(View), "December 2024");

    // A number past the seven weekdays is neither refused nor cut to the last day; 9 comes out as
    // Tuesday.
    View.SetFirstDayOfWeek(9);
    EXPECT_EQ(View.FirstDayOfWeek(), dwTuesday);
}

// The first view checks adding and removing by call, the second one ranges chosen with Shift.
TEST_F(CalendarTest, MultipleSelectionBatchesAndRanges) {
    TKELMCalendarView View;
    View.SetSelectionMode(smMultiple);
    int Changes = 0;
    View.OnChange = [&](QObject*) { ++Changes; };
    // The half days show that the time is cut off: the first selected date below equals 1 December
    // exactly.
    QList<TDate> Ten;
    for (int I = 1; I <= 10; ++I)
        Ten << D(2024, 12, I) + 0.5;
    View.AddToSelectedDates(Ten);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(View.SelectionCount(), 10);
    EXPECT_EQ(View.SelectedDates(0), D(2024, 12, 1));
    // The call removes the day and tells whether it was selected, so the same call on the next
    // line gives false.
    EXPECT_TRUE(View.IsRemoveFromSelectedDates(D(2024, 12, 5)));
    EXPECT_FALSE(View.IsRemoveFromSelectedDates(D(2024, 12, 5)));
    View.AddToSelectedDates(QList<TDate>{});
    // Since the empty batch adds nothing, the two changes after the first batch come from the two
    // removals, although the second found nothing to remove.
    EXPECT_EQ(Changes, 3) << "an empty batch announces nothing";

    TKELMCalendarView Range;
    Range.SetSelectionMode(smMultiple);
    Range.SetDisplayDate(D(2024, 12, 10));
    ClickDay(Range, D(2024, 12, 3));
    EXPECT_EQ(Range.SelectionCount(), 1);
    // Attached after the plain click, so only the choices made with Shift are counted.
    int RangeChanges = 0;
    Range.OnChange = [&](QObject*) { ++RangeChanges; };
    ClickDay(Range, D(2024, 12, 7), Qt::ShiftModifier);
    // The range runs from the clicked 3rd to the 7th with both ends included, five days, and is
    // announced as one change.
    EXPECT_EQ(Range.SelectionCount(), 5);
    EXPECT_EQ(RangeChanges, 1);
    ClickDay(Range, D(2024, 12, 7), Qt::ShiftModifier);
    EXPECT_EQ(Range.SelectionCount(), 0) << "the same range again deselects it";
    // Backwards from the focused 3rd to 1 December.
    ClickDay(Range, D(2024, 12, 1), Qt::ShiftModifier);
    // The 3rd is still the fixed end after two clicks with Shift, so this range holds the 1st, 2nd
    // and 3rd.
    EXPECT_EQ(Range.SelectionCount(), 3);
}

// The limit applies to clicks, to paging and to batches of dates alike.
TEST_F(CalendarTest, DaysAfterTheLatestSelectableDayCannotBeChosen) {
    TKELMCalendarView View;
    View.resize(208, 230);
    View.SetDate(D(2024, 12, 3));
    // The time of day is cut off, so the limit is the whole of 10 December, and that day itself
    // can still be chosen.
    View.SetMaxSelectableDate(D(2024, 12, 10) + 0.75);
    EXPECT_EQ(View.MaxSelectableDate(), D(2024, 12, 10));
    ClickDay(View, D(2024, 12, 11));
    EXPECT_EQ(Text(View.Date()), QStringLiteral("2024-12-03")) << "the selection held stays";
    ClickDay(View, D(2024, 12, 10));
    EXPECT_EQ(Text(View.Date()), QStringLiteral("2024-12-10"));
    // The grid of January begins on 30 December and would hold no day up to the 10th. Going back
    // stays possible.
    EXPECT_FALSE(Tree(View).IsNavigate(true)) << "no paging past the limit";
    EXPECT_TRUE(Tree(View).IsNavigate(false));
    Settle();

    TKELMCalendarView Several;
    Several.SetSelectionMode(smMultiple);
    Several.SetMaxSelectableDate(D(2024, 12, 2));
    // A batch is not refused as a whole: the 3rd is left out and the two days up to the limit are
    // added.
    Several.AddToSelectedDates(QList<TDate>{D(2024, 12, 1), D(2024, 12, 2), D(2024, 12, 3)});
    EXPECT_EQ(Several.SelectionCount(), 2);
    // The null date lifts the limit, so the 3rd can now be added.
    Several.SetMaxSelectableDate(NullDate);
    Several.AddToSelectedDates(D(2024, 12, 3));
    EXPECT_EQ(Several.SelectionCount(), 3);
}

// Reads the colours and states handed to the draw event, then checks pixels for days painted by a
// handler and for the disabled look.
TEST_F(CalendarTest, CellLooksFollowHoverSelectionTodayAndRange) {
    TKELMCalendarView View;
    View.resize(208, 230);
    View.SetDate(D(2024, 12, 12));
    struct Seen {
        TViewInfoPropertySet Props;
        TColor Selection, Focused, Bk;
    };
    std::map<TDate, Seen> Cells;
    // Entries are kept by date, and a later drawing overwrites an earlier one, so after Render the
    // map holds the last state of each cell.
    View.OnDrawDayItem = [&](QObject*, TDrawViewInfoParams& P, TCellItemViewInfo& Cell) {
        Cells[Cell.Date()] = {P.ViewInfoProperties, P.SelectionColor, P.FocusedColor, P.BkColor};
    };
    // The pointer stands on the selected day, so one cell has to carry both states at once.
    MovePointer(&View, CellOf(View, D(2024, 12, 12))->GlobalRect().center());
    View.Render();
    const Seen& Hovered = Cells[D(2024, 12, 12)];
    EXPECT_TRUE(Hovered.Props.Contains(vpHighlighted));
    EXPECT_TRUE(Hovered.Props.Contains(vpSelected));
    // A selected day under the pointer takes the mix of the two colours at one half.
    EXPECT_EQ(Hovered.Selection, Blend(0xD98E26, 0xE0A552, 0.5));
    EXPECT_EQ(Hovered.Focused, TColor(0xFCF6EE));
    // The 10th is the pinned current day while the 12th is selected, which keeps the two states
    // apart.
    EXPECT_TRUE(Cells[D(2024, 12, 10)].Props.Contains(vpToday));
    EXPECT_FALSE(Cells[D(2024, 12, 10)].Props.Contains(vpSelected));
    EXPECT_FALSE(Cells[D(2024, 11, 30)].Props.Contains(vpCurrent));
    EXPECT_EQ(Cells[D(2024, 11, 30)].Bk, clBtnFace) << "other months show in OtherMonthsTextColor";
    EXPECT_TRUE(Cells[D(2024, 12, 1)].Props.Contains(vpFirstOfGroup));
    SavePicture(&View, "calendar_month_hover_selected");

    // A handler that paints every day itself leaves the cell area plain.
    View.OnDrawDayItem = [](QObject*, TDrawViewInfoParams& P, TCellItemViewInfo&) { P.Handled = true; };
    // With the pointer still over a day, its hover look could change pixels in the picture taken
    // next.
    PointerAway(&View);
    const QImage Plain = View.Render();
    const QRect AreaRect = Area(View).GlobalRect();
    const QRgb Background = Plain.pixel(AreaRect.topLeft());
    // Counts the sampled pixels that differ from the corner of the area; looking at every second
    // pixel in both directions keeps the loop short.
    int Other = 0;
    for (int Y = AreaRect.top(); Y <= AreaRect.bottom(); Y += 2)
        for (int X = AreaRect.left(); X <= AreaRect.right(); X += 2)
            Other += Plain.pixel(X, Y) != Background;
    EXPECT_EQ(Other, 0);

    // Disabled: the background is the mix of white and button face.
    View.setEnabled(false);
    TColor Fill = 0;
    // The handler that marks the days as painted is taken off before the view is rendered again.
    View.OnDrawDayItem = nullptr;
    EXPECT_EQ(View.Drawer().PrepareCalendarBackground(false), Blend(clWhite, clBtnFace, 0.5));
    Fill = FromQColor(QColor(View.Render().pixel(AreaRect.topLeft() + QPoint(1, 1))));
    EXPECT_EQ(Fill, Blend(clWhite, clBtnFace, 0.5));
}

// Switches the weekday row off and on that view also changes the colour for days of the
// neighbouring months.
TEST_F(CalendarTest, WeekdayRowAndOtherMonthColours) {
    TKELMCalendarView View;
    View.SetDisplayDate(D(2024, 12, 10));
    const int WithRow = Area(View).CellHeight();
    // The cast is unchecked and holds only while the month view is shown, which is the mode this
    // test stays in.
    ASSERT_TRUE(static_cast<TCalendarViewMonthlyViewInfo&>(Tree(View)).WeekDays());
    View.SetShowDayOfWeek(false);
    // The tree is fetched again after the option has changed, and WeekDays() is now null.
    auto& Month = static_cast<TCalendarViewMonthlyViewInfo&>(Tree(View));
    EXPECT_FALSE(Month.WeekDays());
    EXPECT_EQ(Area(View).Top(), 0);
    EXPECT_GT(Area(View).CellHeight(), WithRow) << "the cells take the row's room";
    EXPECT_EQ(Title(View), "December 2024") << "the period stays";
    EXPECT_EQ(Text(Area(View).Cells(0)->Date()), "2024-11-25");

    // Days of other months use OtherMonthsTextColor only while DisabledColor is the button face.
    std::map<TDate, TColor> Back;
    View.OnDrawDayItem = [&](QObject*, TDrawViewInfoParams& P, TCellItemViewInfo& Cell) {
        Back[Cell.Date()] = P.BkColor;
    };
    View.Render();
    EXPECT_EQ(Back[D(2024, 11, 30)], clBtnFace);
    EXPECT_EQ(Back[D(2024, 12, 1)], clWhite);
    // Any colour other than the button face is used as it is: 30 November goes from clBtnFace to
    // 0xEEEEEE.
    View.SetDisabledColor(0xEEEEEE);
    View.Render();
    EXPECT_EQ(Back[D(2024, 11, 30)], TColor(0xEEEEEE));
}

// The weekday names stand on the bottom edge of their row, centred in their columns, in either
// reading direction.
TEST_F(CalendarTest, WeekdayNamesStandOnTheRowsBottomEdge) {
    for (const Qt::LayoutDirection Direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(Direction == Qt::LeftToRight ? "left to right" : "right to left");
        TKELMCalendarView View;
        View.setLayoutDirection(Direction);
        View.resize(208, 230);
        View.SetDisplayDate(D(2024, 12, 10));
        auto& Month = static_cast<TCalendarViewMonthlyViewInfo&>(Tree(View));
        ASSERT_TRUE(Month.WeekDays());
        const QImage Picture = View.Render();
        const QRect Row = Month.WeekDays()->GlobalRect();
        // One pixel in from the corner lies clear of the names and gives the colour that
        // everything else is compared with.
        const QRgb Background = Picture.pixel(Row.topLeft() + QPoint(1, 1));
        // Where each column's name has ink, inside the column shrunk by a pixel on each side.
        const double W = Row.width() / 7.0;
        const QFontMetrics Metrics(View.HeaderInfo().DaysOfWeekFont());
        for (int I = 0; I < 7; ++I) {
            // Each edge is rounded on its own, so neighbouring columns meet. In a row 206 pixels
            // wide the edges fall at 0, 29, 59 and 88, giving widths of 29, 30 and 29.
            const QRect Column = QRect(Row.left() + int(std::lround(I * W)), Row.top(),
                                       int(std::lround((I + 1) * W)) - int(std::lround(I * W)), Row.height())
                                     .adjusted(1, 1, -1, -1);
            // Starts empty; uniting an empty rectangle with the first inked pixel gives that
            // pixel, and each further one widens it.
            QRect Ink;
            for (int Y = Column.top(); Y <= Column.bottom(); ++Y)
                for (int X = Column.left(); X <= Column.right(); ++X)
                    if (Picture.pixel(X, Y) != Background)
                        Ink |= QRect(X, Y, 1, 1);
            ASSERT_FALSE(Ink.isEmpty()) << "column " << I;
            const int Above = Ink.top() - Column.top(), Below = Column.bottom() - Ink.bottom();
            // A name without letters reaching below the baseline ends higher up by the font's
            // descent, so that much room, and one pixel more, is allowed beneath it.
            EXPECT_LE(Below, Metrics.descent() + 1) << "column " << I;
            EXPECT_GT(Above, Below) << "column " << I;
            // The two pixels of play take up the rounding of the columns and the uneven shapes of
            // the letters.
            EXPECT_LE(std::abs(Ink.center().x() - Column.center().x()), 2) << "column " << I;
        }
        SavePicture(&View, Direction == Qt::LeftToRight ? "calendar_weekdays" : "calendar_weekdays_rtl");
    }
}

// Mainly saves pictures of the month, year and decade views; the mode checked at the end shows
// that the clicks led where they should.
TEST_F(CalendarTest, PicturesOfTheThreeViews) {
    QWidget Window;
    Window.resize(240, 250);
    auto* View = new TKELMCalendarView(&Window);
    View->move(16, 10);
    View->SetDate(D(2024, 12, 12));
    Window.show();
    QApplication::processEvents();
    SavePicture(View, "calendar_month");
    ClickTitle(*View);
    Settle();
    SavePicture(View, "calendar_year");
    ClickTitle(*View);
    Settle();
    SavePicture(View, "calendar_decade");
    // Half-way through a zoom back in.
    ClickDay(*View, D(2025, 1, 1));
    // Stops the clock before the zoom has ended, so that the picture catches it in motion.
    Clock->Advance(120);
    SavePicture(View, "calendar_zoom_midway");
    Settle();
    EXPECT_EQ(View->DisplayMode(), dmYear);
}
