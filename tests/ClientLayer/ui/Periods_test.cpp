/*
 * Checks how period combo boxes turn a selected item into a date range, and how option periods are
 * sorted into menus. Server time is passed in as an argument, so the expected dates do not depend
 * on the machine's clock. A combo is filled first, then an item is selected, then the choice is
 * applied; a free range comes from a dialog callback, played here by a fake that records what it
 * was shown. The menu tests read their periods from a globally installed settings list, which is
 * removed after each test.
 */
#include "Combos_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "model/nlOptionSettingsList.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The time parts default to midnight, so At(2024, 3, 31) is the start of that day. The end of a
// day has to be spelled out as 23, 59, 59, 999.
TDateTime At(int Y, int M, int D, int H = 0, int Mi = 0, int S = 0, int Ms = 0) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Y, M, D), QTime(H, Mi, S, Ms)));
}

// "yyyy-MM-dd hh:mm:ss.zzz", or "0" for no date.
QString Str(TDateTime V) {
    if (V == 0)
        return QStringLiteral("0");
    // Milliseconds are part of the text so that an end of 23:59:59.999 can be told from the next
    // midnight.
    return DateTimeUnit::DateOfDateTime(V).toString(Qt::ISODate) + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(int(DateTimeUnit::MSecsOfDay(V)))
               .toString(QStringLiteral("hh:mm:ss.zzz"));
}

QStringList Items(const QComboBox& Combo) {
    QStringList L;
    for (int I = 0; I < Combo.count(); ++I)
        L << Combo.itemText(I);
    return L;
}

// A dialog stand-in: records the range it was shown and answers with its own.
struct TFakeDialog {
    bool Ok = true;
    TDateTime ChosenStart = 0, ChosenEnd = 0;
    int Calls = 0;
    // Zero already means "no date", so -1 marks a range that was not shown yet.
    TDateTime ShownStart = -1, ShownEnd = -1;
    TPeriodDialog Fn() {
        // The callback keeps a pointer to this object, so the fake must outlive each call made
        // through it.
        return [this](TDateTime& S, TDateTime& E) {
            ++Calls;
            ShownStart = S;
            ShownEnd = E;
            // A cancelled dialog leaves both references as they came in. Whatever the caller holds
            // afterwards is then its own doing.
            if (Ok) {
                S = ChosenStart;
                E = ChosenEnd;
            }
            return Ok;
        };
    }
};

// Base classes are constructed before members, so whatever TApplicationFirst sets up is in place
// when Combo is created. Qt requires an application object before the first widget.
class Periods : public ::testing::Test, public TApplicationFirst {
protected:
    QComboBox Combo;
};

// Months 0 and -1 count back into the previous year: month 0 of 2025 is December 2024. That is as
// far as two months before January reaches, and anything beyond, such as -2 or 13, gives an empty
// text.
TEST_F(Periods, MonthTexts) {
    struct Case {
        int Month, Year;
        QString Expected;
    };
    const Case Cases[] = {
        {1, 2025, QStringLiteral("January 2025")},
        {12, 2024, QStringLiteral("December 2024")},
        {0, 2025, QStringLiteral("December 2024")},
        {-1, 2025, QStringLiteral("November 2024")},
        {-2, 2025, QString()},
        {13, 2025, QString()},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(MonthPeriodText(C.Month, C.Year), C.Expected) << C.Month;
}

TEST_F(Periods, MonthComboInJanuaryReachesBackIntoLastYear) {
    FillMonthPeriodCombo(&Combo, At(2025, 1, 15, 9));
    EXPECT_EQ(Items(Combo),
              (QStringList{cAllGroup, QStringLiteral("January 2025"), QStringLiteral("December 2024"),
                           QStringLiteral("November 2024"), cPDTEnter}));
    EXPECT_EQ(Combo.currentIndex(), 0);
    // Refilling keeps the selected position, not the selected text. Item 2 is December 2024 when
    // filled in January, and January 2025 after filling in February.
    Combo.setCurrentIndex(2);
    FillMonthPeriodCombo(&Combo, At(2025, 2, 1));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("January 2025"));
    SavePng(&Combo, QStringLiteral("month-period"));
}

// Item 0 leaves the start open, and items 1 to 3 are the current month and the two before it, from
// the first midnight to the last millisecond. A server date of 31 March must still give a February
// ending on the 29th, and January 2025 must reach back into 2024.
TEST_F(Periods, MonthItemsCoverWholeCalendarMonths) {
    struct Case {
        TDateTime ServerTime;
        int Index;
        QString Start, End;
    };
    const Case Cases[] = {
        {At(2024, 3, 31, 12), 0, QStringLiteral("0"), QStringLiteral("2024-03-31 23:59:59.999")},
        {At(2024, 3, 31, 12), 1, QStringLiteral("2024-03-01 00:00:00.000"),
         QStringLiteral("2024-03-31 23:59:59.999")},
        {At(2024, 3, 31, 12), 2, QStringLiteral("2024-02-01 00:00:00.000"),
         QStringLiteral("2024-02-29 23:59:59.999")},
        {At(2024, 3, 31, 12), 3, QStringLiteral("2024-01-01 00:00:00.000"),
         QStringLiteral("2024-01-31 23:59:59.999")},
        {At(2025, 1, 10), 2, QStringLiteral("2024-12-01 00:00:00.000"),
         QStringLiteral("2024-12-31 23:59:59.999")},
        {At(2025, 1, 10), 3, QStringLiteral("2024-11-01 00:00:00.000"),
         QStringLiteral("2024-11-30 23:59:59.999")},
    };
    TFakeDialog Dialog;
    for (const Case& C : Cases) {
        SCOPED_TRACE(Str(C.ServerTime).toStdString() + " item " + std::to_string(C.Index));
        FillMonthPeriodCombo(&Combo, C.ServerTime);
        Combo.setCurrentIndex(C.Index);
        TDateFilter Filter;
        EXPECT_TRUE(ApplyMonthPeriod(&Combo, Filter, true, C.ServerTime, Dialog.Fn()));
        EXPECT_EQ(Str(Filter.StartDate), C.Start);
        EXPECT_EQ(Str(Filter.EndDate), C.End);
        EXPECT_EQ(Filter.DateComboIndex, C.Index);
    }
    // The same fake serves all six rows, so this one count shows that none of the plain items
    // opened the dialog.
    EXPECT_EQ(Dialog.Calls, 0);
}

// A chosen range is stored in the filter and shown in the combo. If the dialog is not allowed or
// is cancelled, the call returns false, and both the filter and the selected item go back to what
// they were.
TEST_F(Periods, ChoosingAMonthRange) {
    const TDateTime Now = At(2024, 3, 31, 12);
    const TDateFilter Former{At(2024, 2, 1), At(2024, 2, 29, 23, 59, 59, 999), 2};
    struct Case {
        const char* Name;
        bool ShowDialog;
        bool Ok;
        int FormerIndex;
        bool Expected;
    };
    const Case Cases[] = {
        {"no dialog", false, true, 2, false},
        {"cancelled", true, false, 2, false},
        {"cancelled, former range", true, false, cMonthChoose, false},
        {"chosen", true, true, 2, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillMonthPeriodCombo(&Combo, Now);
        Combo.setCurrentIndex(cMonthChoose);
        // A successful call writes into the filter, so each row starts from its own copy and
        // Former stays usable for comparison.
        TDateFilter Filter = Former;
        Filter.DateComboIndex = C.FormerIndex;
        TFakeDialog Dialog;
        Dialog.Ok = C.Ok;
        Dialog.ChosenStart = At(2024, 3, 5);
        Dialog.ChosenEnd = At(2024, 3, 9);
        EXPECT_EQ(ApplyMonthPeriod(&Combo, Filter, C.ShowDialog, Now, Dialog.Fn()), C.Expected);
        // Without permission to show it the dialog must not run at all, even though the fake would
        // have accepted.
        EXPECT_EQ(Dialog.Calls, C.ShowDialog ? 1 : 0);
        if (C.ShowDialog) {
            // The dialog opens with the range currently held in the filter, not with an empty one.
            EXPECT_EQ(Dialog.ShownStart, Former.StartDate);
            EXPECT_EQ(Dialog.ShownEnd, Former.EndDate);
        }
        // The range text takes over an existing item. Adding one instead would make the combo grow
        // with each choice.
        EXPECT_EQ(Combo.count(), 5);
        if (C.Expected) {
            EXPECT_EQ(Str(Filter.StartDate), QStringLiteral("2024-03-05 00:00:00.000"));
            // The dialog answered with midnight on 9 March. The end is moved to the last
            // millisecond so that the whole last day belongs to the range.
            EXPECT_EQ(Str(Filter.EndDate), QStringLiteral("2024-03-09 23:59:59.999"));
            EXPECT_EQ(Filter.DateComboIndex, cMonthChoose);
            EXPECT_EQ(Combo.currentText(), RangeText(Filter.StartDate, Filter.EndDate));
            continue;
        }
        // Nothing changes, and the former choice is shown again.
        EXPECT_EQ(Filter.StartDate, Former.StartDate);
        EXPECT_EQ(Filter.EndDate, Former.EndDate);
        EXPECT_EQ(Filter.DateComboIndex, C.FormerIndex);
        EXPECT_EQ(Combo.currentIndex(), C.FormerIndex);
        // If the former choice was itself a range, the selected index alone proves little, because
        // the item must also carry the former dates again.
        if (C.FormerIndex == cMonthChoose) {
            EXPECT_EQ(Combo.currentText(), RangeText(Former.StartDate, Former.EndDate));
        }
    }
    SavePng(&Combo, QStringLiteral("month-period-chosen"));
}

// Each period ends with the last millisecond of the server's day. Apart from today and the open
// start, the beginning is that same moment moved back: 31 March less seven days is 24 March at
// 23:59:59.999, so the week covers 25 to 31 March in full.
TEST_F(Periods, ReportPeriodsEndTodayOnTheServerClock) {
    const TDateTime Now = At(2024, 3, 31, 10, 30);
    struct Case {
        int Index;
        QString Start;
    };
    const Case Cases[] = {
        {cPeriodToday, QStringLiteral("2024-03-31 00:00:00.000")},
        {cPeriodWeek, QStringLiteral("2024-03-24 23:59:59.999")},
        // Month arithmetic keeps the day within the shorter month.
        {cPeriodMonth, QStringLiteral("2024-02-29 23:59:59.999")},
        {cPeriod3Months, QStringLiteral("2023-12-31 23:59:59.999")},
        {cPeriodAll, QStringLiteral("0")},
    };
    TDateFilter Filter;
    FillReportPeriodComboFromFilter(&Combo, Filter, Now);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Index);
        Combo.setCurrentIndex(C.Index);
        // Starting from -1 exposes an argument that was left unwritten. With 0 it would pass for
        // the open start expected of cPeriodAll.
        TDateTime Start = -1, End = -1;
        // The end comes before the start in this argument list, and both have the same type, so
        // swapping them would still compile. The empty callback shows that these items manage
        // without a dialog.
        ApplyReportPeriod(&Combo, End, Start, Now, TPeriodDialog());
        EXPECT_EQ(Str(Start), C.Start);
        EXPECT_EQ(Str(End), QStringLiteral("2024-03-31 23:59:59.999"));
    }
}

TEST_F(Periods, ChoosingAReportRange) {
    TDateFilter Filter{0, 0, cPeriodWeek};
    FillReportPeriodComboFromFilter(&Combo, Filter, At(2024, 3, 31));
    const TDateTime FormerStart = At(2024, 3, 1), FormerEnd = At(2024, 3, 10, 23, 59, 59, 999);
    for (bool Ok : {false, true}) {
        SCOPED_TRACE(Ok);
        Combo.setCurrentIndex(cPeriodChoose);
        TFakeDialog Dialog;
        Dialog.Ok = Ok;
        Dialog.ChosenStart = At(2024, 3, 12);
        Dialog.ChosenEnd = At(2024, 3, 20);
        TDateTime Start = FormerStart, End = FormerEnd;
        ApplyReportPeriod(&Combo, End, Start, At(2024, 3, 31), Dialog.Fn());
        EXPECT_EQ(Dialog.ShownStart, FormerStart);
        EXPECT_EQ(Dialog.ShownEnd, FormerEnd);
        // Cancelling keeps the dates that were passed in, yet the combo stays on the range item
        // and shows them. The month combo behaves differently and returns to its former item.
        EXPECT_EQ(Str(Start), Ok ? QStringLiteral("2024-03-12 00:00:00.000") : Str(FormerStart));
        EXPECT_EQ(Str(End), Ok ? QStringLiteral("2024-03-20 23:59:59.999") : Str(FormerEnd));
        // Either way the sixth item shows the range held.
        ASSERT_EQ(Combo.count(), 6);
        EXPECT_EQ(Combo.currentIndex(), cPeriodChoose);
        EXPECT_EQ(Combo.currentText(), RangeText(Start, End));
    }
    SavePng(&Combo, QStringLiteral("report-period-chosen"));
}

// An index that belongs to an item is selected as it is. Indexes 9 and -2 belong to none and fall
// back to today. Whenever today is the result, the filter's dates are rewritten from the server
// time, since saved dates would belong to an earlier day.
TEST_F(Periods, ReportComboShowsTheFilter) {
    const TDateTime Now = At(2024, 5, 7, 16);
    struct Case {
        int Index;
        int Shown;
        bool SetToToday;
    };
    const Case Cases[] = {{cPeriodToday, 0, true},
                          {cPeriod3Months, 3, false},
                          {cPeriodChoose, 5, false},
                          {9, 0, true},
                          {-2, 0, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Index);
        // The dates from 2020 lie far from Now, so it is plain whether the filter was rewritten or
        // left alone.
        TDateFilter Filter{At(2020, 1, 1), At(2020, 1, 2), C.Index};
        FillReportPeriodComboFromFilter(&Combo, Filter, Now);
        EXPECT_EQ(Items(Combo), ReportPeriodItems());
        EXPECT_EQ(Combo.currentIndex(), C.Shown);
        if (C.SetToToday) {
            EXPECT_EQ(Str(Filter.StartDate), QStringLiteral("2024-05-07 00:00:00.000"));
            EXPECT_EQ(Str(Filter.EndDate), QStringLiteral("2024-05-07 23:59:59.999"));
            EXPECT_EQ(Filter.DateComboIndex, 0);
        } else {
            EXPECT_EQ(Filter.StartDate, At(2020, 1, 1));
        }
    }
    // A saved period: an item directly, a chosen range as the only item.
    SetPeriodCombo(&Combo, TDateFilter{0, 0, cPeriodAll});
    EXPECT_EQ(Combo.currentIndex(), cPeriodAll);
    SetPeriodCombo(&Combo, TDateFilter{At(2024, 1, 2), At(2024, 2, 3), cPeriodChoose});
    EXPECT_EQ(Items(Combo), QStringList{RangeText(At(2024, 1, 2), At(2024, 2, 3))});
    EXPECT_EQ(Combo.currentIndex(), 0);

    QComboBox Months;
    FillMonthPeriodCombo(&Months, Now);
    SetDateFilterCombo(&Months, TDateFilter{0, 0, 2});
    EXPECT_EQ(Months.currentIndex(), 2);
    // Here the range text replaces the text of the last item and the combo keeps its five items,
    // whereas SetPeriodCombo above left the range as the single item at index 0.
    SetDateFilterCombo(&Months, TDateFilter{At(2024, 1, 2), At(2024, 2, 3), cMonthChoose});
    EXPECT_EQ(Months.count(), 5);
    EXPECT_EQ(Months.currentIndex(), cMonthChoose);
    EXPECT_EQ(Months.currentText(), RangeText(At(2024, 1, 2), At(2024, 2, 3)));
}

TEST_F(Periods, RangeTextUsesTheShortDateFormat) {
    // A default-constructed QLocale is a copy of the current default. It is taken before the
    // switch because the default applies to the whole process and has to be restored for the tests
    // that follow.
    const QLocale Former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only the dates appear in the text, so the times 13:00 and 23:59:59.999 leave no trace.
    EXPECT_EQ(RangeText(At(2024, 3, 5, 13), At(2024, 3, 9, 23, 59, 59, 999)),
              QStringLiteral("05.03.24 - 09.03.24"));
    QLocale::setDefault(Former);
}

// Adds five submenus under one popup, and helpers that install option settings and read back which
// periods ended up in which submenu.
class OptionPeriods : public Periods {
protected:
    void SetUp() override {
        // Popup is the parent of the submenus and deletes them. The array merely points to them.
        for (QMenu*& M : Menus)
            M = new QMenu(&Popup);
        for (QMenu* M : Menus)
            Popup.addMenu(M);
    }
    // The settings list is global, so leaving it installed would let one test's periods appear in
    // the next. NothingBeforeTheServerSentOptionSettings relies on there being none.
    void TearDown() override { nlOptionSettingsList::SetOptionsSettingsList(nullptr); }
    // Each inner list becomes one setting with one row per period, and IDs count up from 1.
    // {{3600, 300, 86400}, {60, 300}} gives setting 1 three rows and setting 2 two rows.
    static void InstallPeriods(const QList<QList<int>>& PerSetting) {
        auto List = std::make_shared<TOptionsSettingsList>();
        int ID = 0;
        for (const QList<int>& Periods : PerSetting) {
            TOptionSettings S;
            S.ID = ++ID;
            for (int P : Periods) {
                TOptionSettingParams Row;
                Row.Period = P;
                S.OptionSettingsParams << Row;
            }
            List->Add(S);
        }
        nlOptionSettingsList::SetOptionsSettingsList(List);
    }
    QList<int> Tags(int Menu) const {
        QList<int> L;
        // The period in seconds is stored in the action's "Tag" property, so reading the actions
        // in turn checks both content and order.
        for (QAction* A : Menus[size_t(Menu)]->actions())
            L << A->property("Tag").toInt();
        return L;
    }
    QMenu Popup;
    std::array<QMenu*, 5> Menus{};
};

// Periods from all settings are merged: 300 occurs in both but gets a single action, and 60
// precedes it although it was installed later. An hour goes to the second submenu and a day to the
// third.
TEST_F(OptionPeriods, PeriodsLandInTheSubmenuOfTheirLengthInNumericOrder) {
    InstallPeriods({{3600, 300, 86400}, {60, 300}});
    QList<QAction*> Clicked;
    BuildOptionPeriodMenus(Menus, [&](QAction* A) { Clicked << A; });
    EXPECT_EQ(Tags(0), (QList<int>{60, 300}));
    EXPECT_EQ(Tags(1), QList<int>{3600});
    EXPECT_EQ(Tags(2), QList<int>{86400});
    EXPECT_TRUE(Tags(3).isEmpty());
    EXPECT_TRUE(Tags(4).isEmpty());
    EXPECT_EQ(Menus[0]->actions()[1]->text(), PeriodToText(300));

    HideEmptyPeriodMenus(Menus);
    // A submenu is shown or hidden through its own action in the parent menu. The first three hold
    // periods here, the last two are empty.
    for (int M = 0; M < 5; ++M)
        EXPECT_EQ(Menus[size_t(M)]->menuAction()->isVisible(), M < 3) << M;

    Menus[1]->actions()[0]->trigger();
    ASSERT_EQ(Clicked.size(), 1);
    QStringList Periods{QStringLiteral("5"), QStringLiteral("7")};
    // The clicked period replaces the whole list: "5" and "7" are gone and only "3600" remains.
    SetPeriodListFromItem(Clicked[0], Periods);
    EXPECT_EQ(Periods, QStringList{QStringLiteral("3600")});

    // Rebuilt from new settings: the menus hold only the new periods.
    InstallPeriods({{2592000, 31536000, 63072000, 86399}});
    // Building again must clear the former actions first, or 60 and 300 would still be in the
    // first submenu. A null handler is accepted.
    BuildOptionPeriodMenus(Menus, nullptr);
    EXPECT_TRUE(Tags(0).isEmpty());
    EXPECT_EQ(Tags(1), QList<int>{86399}); // a second short of a day
    EXPECT_TRUE(Tags(2).isEmpty());
    // Thirty days, 30 * 86400 = 2592000 seconds, already count for the fourth submenu, and 365
    // days, 31536000 seconds, for the fifth.
    EXPECT_EQ(Tags(3), QList<int>{2592000});
    EXPECT_EQ(Tags(4), (QList<int>{31536000, 63072000}));
}

// With no settings list installed, building returns without clearing, so an action that was
// already there survives.
TEST_F(OptionPeriods, NothingBeforeTheServerSentOptionSettings) {
    Menus[0]->addAction(QStringLiteral("kept"));
    BuildOptionPeriodMenus(Menus, nullptr);
    EXPECT_EQ(Menus[0]->actions().size(), 1);
}

} // namespace
