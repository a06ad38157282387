/*
 * Lets the user pick a start and an end day and hands them back through the caller's variables.
 * PeriodDateDialog wraps ShowPeriodDateDialog in a callback; the latter copies the caller's dates
 * into a modal form, whose OK handler writes the calendar days back into the same two fields
 * before exec returns. The fields must be filled before the form is shown, because showEvent loads
 * them into the calendars.
 */
#include "admin/PeriodDate.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "components/KELMCalendarPicker/KELMCalendarView.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "windows/WindowFrame.h"
#include "platform/widgets/WindowPlacement.h"

#include <QLabel>
#include <QPointer>
#include <QShowEvent>

namespace {

// The width is two calendars and three margins: 10 + 180 + 10 + 180 + 10 = 390. The calendars end
// at 28 + 180 = 208, just above the buttons at 214.
constexpr int cClientWidth = 390, cClientHeight = 252;
constexpr int cCalendarSize = 180;
constexpr int cMargin = 10;
constexpr int cButtonsTop = 214;
constexpr int cButtonWidth = 75;

TAdvGlowButton* MakeButton(QWidget* Parent, int Tag) {
    auto* B = new TAdvGlowButton(Parent);
    B->setGeometry(0, 7, cButtonWidth, 25);
    SetControlTag(B, Tag);
    return B;
}

} // namespace

TPeriodDateForm::TPeriodDateForm(QWidget* Owner, TDateTime RealServerTime)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint),
      FServerDay(StartOfTheDay(RealServerTime)) {
    PlaceOnShow(this);
    setFixedSize(cClientWidth, cClientHeight);
    Lblstart = new QLabel(this);
    Lblstart->move(cMargin, 8);
    Lblend = new QLabel(this);
    Lblend->move(2 * cMargin + cCalendarSize, 8);
    Clndrstart = new TKELMCalendarView(this);
    Clndrstart->setGeometry(cMargin, 28, cCalendarSize, cCalendarSize);
    Clndrend = new TKELMCalendarView(this);
    Clndrend->setGeometry(2 * cMargin + cCalendarSize, 28, cCalendarSize, cCalendarSize);
    Clndrend->OnChange = [this](QObject*) { ClndrendChange(); };

    ButtonsPnl = new QWidget(this);
    ButtonsPnl->setGeometry(0, cButtonsTop, cClientWidth, cClientHeight - cButtonsTop);
    // Laid out from the right edge in Tag order: Cancel rightmost, OK before it.
    CancelBtn = MakeButton(ButtonsPnl, 0);
    OKBtn = MakeButton(ButtonsPnl, 1);
    OKBtn->SetDefault(true);
    CancelBtn->SetCancel(true);
    OKBtn->OnClick = [this](QWidget*) { OKBtnClick(); };
    CancelBtn->OnClick = [this](QWidget*) { reject(); };
    InitLang();
    TWindowFrame::Install(this); // frame and caption strip of the window framework
}

void TPeriodDateForm::InitLang() {
    setWindowTitle(cPDFcaption);
    Lblstart->setText(cPDFStart + QLatin1Char(':'));
    Lblend->setText(cPDFEnd + QLatin1Char(':'));
    Lblstart->adjustSize();
    Lblend->adjustSize();
    OKBtn->SetCaption(QStringLiteral("OK"));
    CancelBtn->SetCaption(CNMRcansel);
    ResizeMenuButton(ButtonsPnl, true, false, cButtonWidth);
}

void TPeriodDateForm::showEvent(QShowEvent* Event) {
    // Spontaneous show events come from the window system, for example on restoring the window;
    // reloading then would discard the days picked so far.
    if (!Event->spontaneous())
        ShowPeriod();
    QDialog::showEvent(Event);
}

void TPeriodDateForm::ShowPeriod() {
    InitLang();
    // One missing date replaces both: with a server day of 15 March the proposal is 15 February to
    // 15 March.
    if (StartDate == 0 || EndDate == 0) {
        EndDate = FServerDay;
        StartDate = IncMonth(FServerDay, -1);
    }
    Clndrend->SetMaxSelectableDate(FServerDay);
    // The start first: a later end day then pulls it back and bounds it.
    Clndrstart->SetMaxSelectableDate(NullDate);
    Clndrstart->SetDate(StartDate);
    Clndrend->SetDate(EndDate);
    // Reads the day back from the calendar, so the limit follows what is shown there even if it
    // differs from EndDate.
    Clndrstart->SetMaxSelectableDate(Clndrend->Date());
}

// Keeps the start no later than the end. With a start of 10 May, picking 3 May as the end moves
// the start to 3 May first and only then lowers its limit. A cleared end changes nothing.
void TPeriodDateForm::ClndrendChange() {
    const TDate End = Clndrend->Date();
    if (End == NullDate)
        return;
    if (Clndrstart->Date() != NullDate && End < Clndrstart->Date())
        Clndrstart->SetDate(End);
    Clndrstart->SetMaxSelectableDate(End);
}

void TPeriodDateForm::OKBtnClick() {
    StartDate = Clndrstart->Date();
    EndDate = Clndrend->Date();
    accept();
}

bool ShowPeriodDateDialog(QWidget* Owner, TDateTime RealServerTime, TDateTime& StartDate,
                          TDateTime& EndDate) {
    // exec runs a nested event loop in which Owner can be destroyed and delete this child form.
    // The QPointer then turns null, which prevents a second delete and leaves the caller's dates
    // untouched.
    QPointer<TPeriodDateForm> Form = new TPeriodDateForm(Owner, RealServerTime);
    Form->StartDate = StartDate;
    Form->EndDate = EndDate;
    const bool Ok = Form->exec() == QDialog::Accepted;
    if (!Form)
        return false; // its owner went away while it was open
    if (Ok) {
        StartDate = Form->StartDate;
        EndDate = Form->EndDate;
    }
    delete Form.data();
    return Ok;
}

TPeriodDialog PeriodDateDialog(QWidget* Owner, std::function<TDateTime()> RealServerTime) {
    // The callback may outlive the widget; the guard then yields null and the dialog opens without
    // a parent.
    QPointer<QWidget> Guard(Owner);
    return [Guard, RealServerTime](TDateTime& StartDate, TDateTime& EndDate) {
        return ShowPeriodDateDialog(Guard.data(), RealServerTime ? RealServerTime() : 0, StartDate, EndDate);
    };
}
