/*
 * Converts between the selection of a period combo and a start and end date, for report periods
 * and for calendar months, and sorts the option periods into five menus by length. The item's
 * index decides the range, so the order in which a combo is filled must agree with the cPeriod and
 * cMonth constants. A range picked by hand comes from the dialog callback and is shown as the text
 * of the combo's last item. The combo functions block the combo's signals while they work, so
 * their own changes do not set off its handlers. Ranges end on the last millisecond of a day, and
 * a start of 0 means no lower limit.
 */
#include "ClientLayer/ui/CommonFunctions_Periods.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "model/nlOptionSettingsList.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>

#include <set>

using DateTimeUnit::DateOfDateTime;
using DateTimeUnit::ToDateTime;

// --- Dates ---

TDateTime StartOfTheDay(TDateTime Value) {
    return ToDateTime(QDateTime(DateOfDateTime(Value), QTime(0, 0)));
}

TDateTime EndOfTheDay(TDateTime Value) {
    return ToDateTime(QDateTime(DateOfDateTime(Value), QTime(23, 59, 59, 999)));
}

TDateTime IncMonth(TDateTime Value, int Months) {
    // The last millisecond of a day may round up to a whole day.
    const qint64 Ms = std::clamp<qint64>(DateTimeUnit::MSecsOfDay(Value), 0, DateTimeUnit::cMSecsPerDay - 1);
    // addMonths falls back to the last day of a shorter month: 31 March less one month is 28 or 29
    // February. The time of day is kept; without the clamp above, a full day of milliseconds would
    // give an invalid QTime.
    return ToDateTime(
        QDateTime(DateOfDateTime(Value).addMonths(Months), QTime::fromMSecsSinceStartOfDay(int(Ms))));
}

QString RangeText(TDateTime StartDate, TDateTime EndDate) {
    const QLocale Locale;
    return Locale.toString(DateOfDateTime(StartDate), QLocale::ShortFormat) + QStringLiteral(" - ") +
           Locale.toString(DateOfDateTime(EndDate), QLocale::ShortFormat);
}

namespace {

// The last item becomes Text, selected.
void ReplaceLastItem(QComboBox* Combo, const QString& Text) {
    // An empty combo simply gets Text as its one item. Callers block the signals, since removing,
    // adding and selecting would each be able to emit a change.
    if (Combo->count() > 0)
        Combo->removeItem(Combo->count() - 1);
    Combo->addItem(Text);
    Combo->setCurrentIndex(Combo->count() - 1);
}

} // namespace

// --- Report periods ---

QStringList ReportPeriodItems() {
    // The order is a contract: ApplyReportPeriod reads the index as cPeriodToday up to
    // cPeriodChoose.
    return {cPDTCurrent, cPDTWeek, cPDTmonth, cPDT3month, cPDTAll, cPDTEnter};
}

void FillReportPeriodCombo(QComboBox* Combo) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    Combo->clear();
    Combo->addItems(ReportPeriodItems());
    Combo->setCurrentIndex(cPeriodToday);
}

void ApplyReportPeriod(QComboBox* Combo, TDateTime& EndDate, TDateTime& StartDate, TDateTime RealServerTime,
                       const TPeriodDialog& Dialog) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    const int Index = Combo->currentIndex();
    if (Index == cPeriodChoose) {
        // The dialog works on copies, so cancelling it leaves the caller's range untouched. An
        // empty Dialog counts as cancelled.
        TDateTime Start = StartDate, End = EndDate;
        if (Dialog && Dialog(Start, End)) {
            StartDate = StartOfTheDay(Start);
            EndDate = EndOfTheDay(End);
        }
        // The sixth item shows the range in force, chosen now or kept.
        while (Combo->count() > cPeriodChoose)
            Combo->removeItem(Combo->count() - 1);
        Combo->addItem(RangeText(StartDate, EndDate));
        Combo->setCurrentIndex(Combo->count() - 1);
        return;
    }
    // No selection (-1) or an index past the presets leaves both dates as they are.
    if (Index < cPeriodToday || Index > cPeriodAll)
        return;
    EndDate = EndOfTheDay(RealServerTime);
    switch (Index) {
    case cPeriodToday:
        StartDate = StartOfTheDay(RealServerTime);
        break;
    case cPeriodWeek:
        // Counted back from the end of today: on 15 March the start is 8 March 23:59:59.999, so
        // the range covers the seven days from 9 to 15 March. The month presets start at the end
        // of a day in the same way.
        StartDate = EndDate - 7;
        break;
    case cPeriodMonth:
        StartDate = IncMonth(EndDate, -1);
        break;
    case cPeriod3Months:
        StartDate = IncMonth(EndDate, -3);
        break;
    default:
        StartDate = 0; // no lower limit
    }
}

void FillReportPeriodComboFromFilter(QComboBox* Combo, TDateFilter& Filter, TDateTime ServerTime) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    // The blocker inside this call restores the state it found, so signals remain blocked here
    // after it returns.
    FillReportPeriodCombo(Combo);
    // A later item is just selected again, and the filter's dates stay as they were stored. Today
    // is worked out anew below, because a stored "today" may be a past day.
    if (Filter.DateComboIndex > cPeriodToday && Filter.DateComboIndex < Combo->count()) {
        Combo->setCurrentIndex(Filter.DateComboIndex);
        return;
    }
    // An index a profile may hold but the combo has not counts as today.
    Combo->setCurrentIndex(cPeriodToday);
    Filter.StartDate = StartOfTheDay(ServerTime);
    Filter.EndDate = EndOfTheDay(ServerTime);
    Filter.DateComboIndex = cPeriodToday;
}

void SetPeriodCombo(QComboBox* Combo, const TDateFilter& Period) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    if (Period.DateComboIndex >= cPeriodToday && Period.DateComboIndex <= cPeriodAll) {
        // An index the combo has no item for clears the selection (-1) rather than showing another
        // period.
        Combo->setCurrentIndex(Period.DateComboIndex < Combo->count() ? Period.DateComboIndex : -1);
    } else if (Period.DateComboIndex == cPeriodChoose) {
        // A chosen range becomes the combo's single item, at index 0; FillReportPeriodCombo brings
        // the full list back.
        Combo->clear();
        Combo->addItem(RangeText(Period.StartDate, Period.EndDate));
        Combo->setCurrentIndex(0);
    }
}

// --- Months ---

QString MonthPeriodText(int Month, int Year) {
    const QString* Names[] = {&cMonthJanuary,   &cMonthFebruary, &cMonthMarch,    &cMonthApril,
                              &cMonthMay,       &cMonthJune,     &cMonthJuly,     &cMonthAugust,
                              &cMonthSeptember, &cMonthOctober,  &cMonthNovember, &cMonthDecember};
    if (Month >= 1 && Month <= 12)
        return *Names[Month - 1] + QLatin1Char(' ') + QString::number(Year);
    // Month may run back past January by two: 0 is December and -1 November of the year before. In
    // January 2024, 1, 0 and -1 give January 2024, December 2023 and November 2023. Lower values
    // give an empty text.
    if (Month == 0 || Month == -1)
        return *Names[Month + 11] + QLatin1Char(' ') + QString::number(Year - 1);
    return QString();
}

void FillMonthPeriodCombo(QComboBox* Combo, TDateTime ServerTime) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    // Read before clear(), which resets the index. The same position is selected again after the
    // refill, or the first item if nothing was selected.
    const int Index = Combo->currentIndex();
    const QDate Today = DateOfDateTime(ServerTime);
    Combo->clear();
    Combo->addItem(cAllGroup);
    for (int Back = 0; Back < 3; ++Back)
        Combo->addItem(MonthPeriodText(Today.month() - Back, Today.year()));
    Combo->addItem(cPDTEnter);
    Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : 0);
}

// Returns true when a range was applied, and only then stores the combo's index in Filter. On
// false, Filter is unchanged.
bool ApplyMonthPeriod(QComboBox* Combo, TDateFilter& Filter, bool ShowDialog, TDateTime ServerTime,
                      const TPeriodDialog& Dialog) {
    if (!Combo)
        return false;
    const QSignalBlocker Quiet(Combo);
    const int Index = Combo->currentIndex();
    bool Result = true;
    if (Index == cMonthAll) {
        Filter.StartDate = 0;
        Filter.EndDate = EndOfTheDay(ServerTime);
    } else if (Index >= 1 && Index <= 3) {
        const QDate Today = DateOfDateTime(ServerTime);
        // Item 1 is the current month and item 3 two months back: in January 2024, item 3 gives 1
        // November 2023. The end is the day before the next month's first, so February 2024 ends
        // on the 29th; the current month runs to its own end, not to today.
        const QDate First = QDate(Today.year(), Today.month(), 1).addMonths(1 - Index);
        Filter.StartDate = ToDateTime(QDateTime(First, QTime(0, 0)));
        Filter.EndDate = EndOfTheDay(ToDateTime(QDateTime(First.addMonths(1).addDays(-1), QTime(0, 0))));
    } else if (Index == cMonthChoose) {
        TDateTime Start = Filter.StartDate, End = Filter.EndDate;
        Result = ShowDialog && Dialog && Dialog(Start, End);
        if (Result) {
            Filter.StartDate = Start;
            Filter.EndDate = EndOfTheDay(End);
            ReplaceLastItem(Combo, RangeText(Filter.StartDate, Filter.EndDate));
        } else {
            // Without a new range the combo returns to the selection stored in Filter, or to the
            // first item if that index does not fit. If the stored one is the last item, its text
            // is rewritten with the range in force.
            const int Last = Combo->count() - 1;
            Combo->setCurrentIndex(
                Filter.DateComboIndex >= 0 && Filter.DateComboIndex <= Last ? Filter.DateComboIndex : 0);
            if (Filter.DateComboIndex == Last)
                ReplaceLastItem(Combo, RangeText(Filter.StartDate, Filter.EndDate));
        }
    } else {
        return false;
    }
    if (Result)
        Filter.DateComboIndex = Combo->currentIndex();
    return Result;
}

// Expects a combo that is already filled; an index outside the known items changes nothing.
void SetDateFilterCombo(QComboBox* Combo, const TDateFilter& Filter) {
    if (!Combo)
        return;
    const QSignalBlocker Quiet(Combo);
    if (Filter.DateComboIndex >= cMonthAll && Filter.DateComboIndex < cMonthChoose)
        Combo->setCurrentIndex(Filter.DateComboIndex < Combo->count() ? Filter.DateComboIndex : -1);
    else if (Filter.DateComboIndex == cMonthChoose)
        ReplaceLastItem(Combo, RangeText(Filter.StartDate, Filter.EndDate));
}

// --- Option periods ---

void BuildOptionPeriodMenus(const std::array<QMenu*, 5>& Menus,
                            const std::function<void(QAction*)>& OnClick) {
    const auto List = nlOptionSettingsList::OptionsSettingsList();
    if (!List)
        return;
    // The set drops periods shared by several settings and keeps the rest ascending, which is also
    // their order within a menu.
    std::set<std::int32_t> Periods;
    for (const TOptionSettings& S : List->GetAllOptionsSettings(false))
        for (const TOptionSettingParams& P : S.OptionSettingsParams)
            Periods.insert(P.Period);
    for (QMenu* M : Menus)
        if (M)
            M->clear();
    // Four ascending limits split the periods into the five slots, and a period equal to a limit
    // goes to the upper one: 3599 lands in slot 0, 3600 in slot 1, and 31536000 or more in slot 4.
    // A period whose slot has no menu is left out.
    const std::int32_t Limits[] = {3600, 86400, 2592000, 31536000};
    for (std::int32_t P : Periods) {
        size_t Slot = 0;
        while (Slot < std::size(Limits) && P >= Limits[Slot])
            ++Slot;
        QMenu* Menu = Menus[Slot];
        if (!Menu)
            continue;
        QAction* Item = Menu->addAction(PeriodToText(std::uint32_t(P)));
        Item->setProperty("Tag", P);
        if (OnClick)
            QObject::connect(Item, &QAction::triggered, Item, [Item, OnClick] { OnClick(Item); });
    }
}

void HideEmptyPeriodMenus(const std::array<QMenu*, 5>& Menus) {
    // Works on the menu's entry in its parent, and shows it again once the menu has items, so it
    // belongs after BuildOptionPeriodMenus.
    for (QMenu* M : Menus)
        if (M)
            M->menuAction()->setVisible(!M->isEmpty());
}

void SetPeriodListFromItem(const QAction* Item, QStringList& PeriodList) {
    PeriodList.clear();
    // The Tag set by BuildOptionPeriodMenus becomes the list's one entry, so 3600 gives "3600".
    // Without an item the list stays empty.
    if (Item)
        PeriodList << QString::number(Item->property("Tag").toInt());
}
