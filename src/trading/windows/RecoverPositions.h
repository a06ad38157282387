#pragma once

// The position recovery dialog: asks the server to recover the positions of a date and time range
// (request 1046). Recovery is not idempotent: the request goes once (one try), the window stays
// locked while it is outstanding, and a range whose finish lies before its start is never sent.
// The answer handler closes the window on success. Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "trading/windowparts/OrderWindowNames.h"
#include "windows/WindowClasses.h"

#include <QPointer>

class TRecoverPositionsForm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TRecoverPositionsForm(QWidget* AOwner, IMainForm& Main);

    void RecoverBtnClick();
    void CloseBtnClick() { close(); }
    void LockForm() override;
    void UnLockForm() override;

    // The range the pickers hold: the start date's day plus the start time's time of day, the same
    // for the finish.
    TDateTime StartDateTime() const;
    TDateTime FinishDateTime() const;
    // The finish does not lie before the start.
    bool IsRangeValid() const;

    QLabel* StartDateLbl = nullptr;
    QDateEdit* StartDateDtp = nullptr;
    QTimeEdit* StartTimeDtp = nullptr;
    QLabel* FinishDateLbl = nullptr;
    QDateEdit* FinishDateDtp = nullptr;
    QTimeEdit* FinishTimeDtp = nullptr;
    QWidget* ControlPnlG = nullptr;
    QPushButton* RecoverBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate();
    void UpdateRecoverBtn();

    IMainForm& FMain;
    bool FLocked = false;
    // Recover is off while one of the pickers refuses what was typed there.
    TDateFieldHold FDates;
    // The wait for the recovery request's own verdict.
    TRequestWait* FWait = nullptr;
};

// The one recovery window; none when it is closed.
extern QPointer<TRecoverPositionsForm> RecoverPositionsForm;

// ARecoverAssets: creates the window over Owner and shows it modally (without blocking the caller).
TRecoverPositionsForm* ShowRecoverPositionsForm(QWidget* Owner, IMainForm& Main);
