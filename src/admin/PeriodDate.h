#pragma once

// The period date dialog: a start and an end day picked on two month calendars. The end day can be
// no later than the server's current day and the start day no later than the end day. The report
// window and the main window's period combos open it for their item "Choose" (through the
// TPeriodDialog of ClientLayer/ui/CommonFunctions_Periods.h). Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"

#include <QDialog>

class QLabel;
class TAdvGlowButton;
class TKELMCalendarView;

class TPeriodDateForm : public QDialog {
    Q_OBJECT
public:
    // RealServerTime: the server's current time, whose day bounds the end day.
    TPeriodDateForm(QWidget* Owner, TDateTime RealServerTime);

    void InitLang();

    // In: the period to show (0: none, then the last month up to the server's day is proposed).
    // Out on OK: the two calendars' days.
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;

    QLabel* Lblstart;
    QLabel* Lblend;
    TKELMCalendarView* Clndrstart;
    TKELMCalendarView* Clndrend;
    QWidget* ButtonsPnl;
    TAdvGlowButton* OKBtn;
    TAdvGlowButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Puts the period on the calendars and sets their limits.
    void ShowPeriod();
    void ClndrendChange();
    void OKBtnClick();

    TDateTime FServerDay;
};

// Asks for a range over Owner; on OK StartDate and EndDate hold the chosen days. True on OK.
bool ShowPeriodDateDialog(QWidget* Owner, TDateTime RealServerTime, TDateTime& StartDate, TDateTime& EndDate);
// The dialog as the period routines take it; RealServerTime is read when the dialog opens.
TPeriodDialog PeriodDateDialog(QWidget* Owner, std::function<TDateTime()> RealServerTime);
