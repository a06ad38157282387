/*
 * Runs a dialog that sends the server one position recovery request for a start and a finish
 * moment. The constructor builds the pickers and buttons and leaves captions, size and default
 * dates to FormCreate; after that a change in a picker decides anew whether Recover is enabled. A
 * press commits pending edits, checks the range, locks the window's class in the main form's
 * LockedWindows and sends, with FWait supplying the answer handler. When the wait ends in failure,
 * the callback given to FWait releases that lock and returns the window to editing.
 * ShowRecoverPositionsForm keeps to a single window through the global pointer.
 */
#include "trading/windows/RecoverPositions.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "windows/MainButtonEnter.h"
#include "windows/RequestWait.h"
#include "windows/WindowFrame.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// A QPointer turns null by itself when the window is destroyed, so no code has to clear it and the
// next opening makes a new window.
QPointer<TRecoverPositionsForm> RecoverPositionsForm;

namespace {

constexpr int cClientWidth = 166, cMinWidth = 172;
constexpr int cButtonWidth = 75;

// Falls back to this computer's date when the value gives no valid day; QDateEdit ignores an
// invalid date and would keep its own.
QDate DayOf(TDateTime Value) {
    const QDate Day = DateTimeUnit::DateOfDateTime(Value);
    return Day.isValid() ? Day : QDate::currentDate();
}

// The day of the date picker plus the time of day of the time picker.
TDateTime Combine(const QDateEdit* Date, const QTimeEdit* Time) {
    const QDateTime Day(Date->date(), QTime(0, 0));
    // The floor leaves a whole day number before the time is added as a fraction: 06:00 is
    // 21,600,000 ms, a quarter of a day, so the result is the day plus 0.25.
    const double Days = std::floor(DateTimeUnit::ToDateTime(Day));
    return Days + Time->time().msecsSinceStartOfDay() / double(DateTimeUnit::cMSecsPerDay);
}

} // namespace

TRecoverPositionsForm::TRecoverPositionsForm(QWidget* AOwner, IMainForm& Main)
    : TServerMessageDependingWindow(AOwner, true), FMain(Main) {
    setObjectName(QStringLiteral("RecoverPositionsForm"));
    FWait = AddOrderWait(this, [this] { return QList<QWidget*>{CloseBtn}; },
                         [this](const QString& Reason, bool TimedOut) {
                             // Refused ("operation forbidden" among them), or no word of it in time:
                             // back to editing with the reason; nothing is sent again.
                             FMain.LockedWindows().Unlock(ClassName());
                             // FLocked is the window's own flag, separate from the class lock
                             // released above; a window already back in editing is not unlocked a
                             // second time.
                             if (FLocked)
                                 UnLockForm();
                             TellWaitEnded(FMain, {RecoverBtn}, Reason, TimedOut);
                         });
    FWait->SetAsked(cRWAskedPositions);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TRecoverPositionsForm{background:white;}"));
    auto* Column = new QVBoxLayout(this);
    Column->setContentsMargins(12, 10, 12, 8);
    Column->setSpacing(4);
    // Takes the members by reference, so one call creates a label and its two pickers and leaves
    // them in the fields.
    auto MakeRow = [&](QLabel*& Label, QDateEdit*& Date, QTimeEdit*& Time, const char* LabelName,
                       const char* DateName, const char* TimeName) {
        Label = new QLabel(this);
        Label->setObjectName(QLatin1String(LabelName));
        Column->addWidget(Label);
        auto* Row = new QHBoxLayout;
        Row->setSpacing(4);
        Date = new TDateTimeInputOf<QDateEdit>(this);
        Date->setObjectName(QLatin1String(DateName));
        Date->setCalendarPopup(true);
        Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        Time = new TDateTimeInputOf<QTimeEdit>(this);
        Time->setObjectName(QLatin1String(TimeName));
        Time->setDisplayFormat(QStringLiteral("HH:mm"));
        // Set before the signals are connected below: RecoverBtn does not exist while the rows are
        // built, and UpdateRecoverBtn dereferences it.
        Time->setTime(QTime(0, 0));
        Row->addWidget(Date, 3);
        Row->addWidget(Time, 2);
        Column->addLayout(Row);
        for (QWidget* W : {static_cast<QWidget*>(Date), static_cast<QWidget*>(Time)})
            connect(static_cast<QDateTimeEdit*>(W), &QDateTimeEdit::dateTimeChanged, this,
                    [this] { UpdateRecoverBtn(); });
    };
    MakeRow(StartDateLbl, StartDateDtp, StartTimeDtp, "StartDateLbl", "StartDateDtp", "StartTimeDtp");
    MakeRow(FinishDateLbl, FinishDateDtp, FinishTimeDtp, "FinishDateLbl", "FinishDateDtp", "FinishTimeDtp");
    ControlPnlG = new QWidget(this);
    ControlPnlG->setObjectName(QStringLiteral("ControlPnlG"));
    auto* Buttons = new QHBoxLayout(ControlPnlG);
    Buttons->setContentsMargins(0, 6, 0, 0);
    Buttons->addStretch(1);
    RecoverBtn = new QPushButton(ControlPnlG);
    RecoverBtn->setObjectName(QStringLiteral("RecoverBtn"));
    CloseBtn = new QPushButton(ControlPnlG);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* B : {RecoverBtn, CloseBtn}) {
        B->setMinimumWidth(cButtonWidth);
        Buttons->addWidget(B);
    }
    PressMainButtonOnEnter(this, RecoverBtn);
    Column->addWidget(ControlPnlG);
    connect(RecoverBtn, &QPushButton::clicked, this, [this] { RecoverBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    FDates.Watch({StartDateDtp, StartTimeDtp, FinishDateDtp, FinishTimeDtp}, [this] { UpdateRecoverBtn(); });
    // Comes last, because setting the dates fires dateTimeChanged, whose handler needs the
    // finished buttons.
    FormCreate();
}

void TRecoverPositionsForm::FormCreate() {
    setWindowTitle(cRARecoverPositionsByDate);
    StartDateLbl->setText(cRAStartDate);
    FinishDateLbl->setText(cRAFinishDate);
    RecoverBtn->setText(cRARecover);
    CloseBtn->setText(cRAClose);
    // Wide enough for the caption strip's title and for both buttons.
    const int CaptionWidth = TWindowFrame::WidthForTitle(windowTitle());
    // Each button counts for at least cButtonWidth, so two short captions need 75 + 75 + 21 + 24 =
    // 195; a longer translation raises the sum.
    const int ButtonsWidth = std::max(cButtonWidth, RecoverBtn->sizeHint().width()) +
                             std::max(cButtonWidth, CloseBtn->sizeHint().width()) + 21 + 24;
    setMinimumWidth(std::max({cMinWidth, CaptionWidth, ButtonsWidth}));
    resize(std::max({cClientWidth, CaptionWidth, ButtonsWidth}), sizeHint().height());
    const TDateTime Now = FMain.ServerTime;
    StartDateDtp->setDate(DayOf(Now));
    // One day later: with both times at 00:00 the proposed range runs from the start of the
    // server's day to the start of the next.
    FinishDateDtp->setDate(DayOf(Now + 1));
    UpdateRecoverBtn();
}

TDateTime TRecoverPositionsForm::StartDateTime() const {
    return Combine(StartDateDtp, StartTimeDtp);
}

TDateTime TRecoverPositionsForm::FinishDateTime() const {
    return Combine(FinishDateDtp, FinishTimeDtp);
}

// An equal start and finish passes; 10:00 to 09:59 on the same day does not.
bool TRecoverPositionsForm::IsRangeValid() const {
    return FinishDateTime() >= StartDateTime();
}

// Does nothing while the window is locked, so an edit signal cannot turn Recover on during a
// request.
void TRecoverPositionsForm::UpdateRecoverBtn() {
    if (!FLocked)
        RecoverBtn->setEnabled(IsRangeValid() && !FDates.Refused());
}

void TRecoverPositionsForm::RecoverBtnClick() {
    // Pending edits of the pickers are committed before they are read; a refused one sends nothing.
    if (!FDates.Commit())
        return;
    RecoverBtn->setFocus();
    ILockedWindows& Locked = FMain.LockedWindows();
    // One request at a time, and never for a range that ends before it starts.
    if (FLocked || Locked.IsLocked(ClassName()) || !IsRangeValid())
        return;
    // Checked before the lock is taken, so without a server the dialog stays editable and there is
    // nothing to release.
    TServerRequests* Server = FMain.Server();
    if (!Server) {
        FMain.ShowNotice(cMCPNoConnectToServer, 3000, false);
        return;
    }
    const TDateTime Start = StartDateTime();
    const TDateTime Finish = FinishDateTime();
    // Locked before the send: another press while the request is outstanding stops at the IsLocked
    // test above.
    Locked.Lock(ClassName());
    Server->Broker_RecoverAssets(Start, Finish, FWait->Await(1046, FMain.AnswerHandler()), mptMiddle, 1);
}

void TRecoverPositionsForm::LockForm() {
    FLocked = true;
    SetControlsEnabled(this, false, ControlPnlG);
}

// The order matters: FLocked must be false for UpdateRecoverBtn to act, and that call must follow
// the blanket enabling, which would otherwise leave Recover on for an invalid range.
void TRecoverPositionsForm::UnLockForm() {
    FLocked = false;
    SetControlsEnabled(this, true);
    UpdateRecoverBtn();
}

void TRecoverPositionsForm::closeEvent(QCloseEvent* Event) {
    // Not while the request is outstanding: only its answer (or a lost link) ends the wait.
    CloseUnlessLocked(this, Event, FMain.LockedWindows().IsLocked(ClassName()),
                      [&] { TServerMessageDependingWindow::closeEvent(Event); });
}

TRecoverPositionsForm* ShowRecoverPositionsForm(QWidget* Owner, IMainForm& Main) {
    // An open window is reused with the dates entered in it; Owner and Main matter only for a new
    // one.
    if (FocusOpenWindow(RecoverPositionsForm, false))
        return RecoverPositionsForm;
    // The maker assigns the global pointer itself, so it is already set when the window is shown.
    ShowMadeWindow([&] { return RecoverPositionsForm = new TRecoverPositionsForm(Owner, Main); }, true,
                   "ShowRecoverPositionsForm");
    return RecoverPositionsForm;
}
