#pragma once

// The period choices of the reports and history views: the report period combo (today, last week,
// last month, last 3 months, all, or a chosen range), the month combo (all, the last three
// calendar months, or a chosen range) and the option period submenus. Dates come from the server
// clock passed in (ServerTime, RealServerTime of the main window), never from the local clock.
// Main thread only; filling or selecting by code emits none of the combo's change signals.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QMenu;

// Asks the user for a range (the period date dialog); StartDate and EndDate hold the range to show
// (0: none) and, on OK, the chosen days. True on OK.
using TPeriodDialog = std::function<bool(TDateTime& StartDate, TDateTime& EndDate)>;

// Indexes of the report period combo.
enum : int { cPeriodToday, cPeriodWeek, cPeriodMonth, cPeriod3Months, cPeriodAll, cPeriodChoose };
// Indexes of the month combo (1 to 3 are the current month and the two before it).
enum : int { cMonthAll = 0, cMonthChoose = 4 };

// The first and the last millisecond of the day of Value.
TDateTime StartOfTheDay(TDateTime Value);
TDateTime EndOfTheDay(TDateTime Value);
// Value moved by Months calendar months, the day kept within the shorter month, the time kept.
TDateTime IncMonth(TDateTime Value, int Months);
// The start date, " - " and the end date, each in the user's short date format.
QString RangeText(TDateTime StartDate, TDateTime EndDate);

// "Today", "Last week", "Last month", "Last 3 months", "All operations", "Choose".
QStringList ReportPeriodItems();
// The combo holds the report periods alone, the first selected.
void FillReportPeriodCombo(QComboBox* Combo);
// Sets the range of the selected report period. "Choose" asks Dialog with the current range; on OK
// the range becomes the chosen start day to the end of the chosen end day. Either way the last item
// then shows the range held, selected. Other items end at the end of the day of RealServerTime.
void ApplyReportPeriod(QComboBox* Combo, TDateTime& EndDate, TDateTime& StartDate, TDateTime RealServerTime,
                       const TPeriodDialog& Dialog);
// Fills the six report items and shows the filter's item; a filter on "Today" (or on no valid item)
// is set to today of ServerTime.
void FillReportPeriodComboFromFilter(QComboBox* Combo, TDateFilter& Filter, TDateTime ServerTime);
// Shows a saved report period: items 0 to 4 directly, "Choose" as its range text alone.
void SetPeriodCombo(QComboBox* Combo, const TDateFilter& Period);

// The month's caption, a space and the year; months 0 and -1 are December and November of the year
// before; empty for other months.
QString MonthPeriodText(int Month, int Year);
// "All", the month of ServerTime and the two before it, "Choose"; keeps the index.
void FillMonthPeriodCombo(QComboBox* Combo, TDateTime ServerTime);
// Sets the filter's range from the selected month item. "Choose" asks Dialog only when ShowDialog
// is set; when the choice does not stand the filter's former item is shown again and False is
// returned, the dates unchanged. On success DateComboIndex becomes the selected index.
bool ApplyMonthPeriod(QComboBox* Combo, TDateFilter& Filter, bool ShowDialog, TDateTime ServerTime,
                      const TPeriodDialog& Dialog);
// Shows a filter's month item: 0 to 3 directly, "Choose" as the range text in the last item.
void SetDateFilterCombo(QComboBox* Combo, const TDateFilter& Filter);

// The option periods of the server's option settings, each once, in numeric order, as items of
// the submenu of their length: under an hour, a day, 30 days, 365 days, and longer. An item's
// caption is the period text, its "Tag" property the period in seconds, a click calls OnClick.
// Nothing happens before the server sent its option settings.
void BuildOptionPeriodMenus(const std::array<QMenu*, 5>& Menus, const std::function<void(QAction*)>& OnClick);
// Each submenu is visible in its popup exactly when it has items.
void HideEmptyPeriodMenus(const std::array<QMenu*, 5>& Menus);
// The list holds the clicked item's period (its "Tag") as decimal text, and nothing else.
void SetPeriodListFromItem(const QAction* Item, QStringList& PeriodList);
