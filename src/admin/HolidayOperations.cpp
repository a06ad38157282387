/*
 * Shows a dialog that adds a holiday or changes an existing one, and sends the result to the
 * server. The constructor builds the form, then fills it from the shared holiday and symbol group
 * tables, each read under its lock. A click on the operation button checks the fields, turns the
 * ticked group names into IDs and sends them through FWait, which locks the window until the
 * verdict. FHolidayID ties the steps together: zero or above selects the change request and its
 * captions, below zero the adding ones.
 */
#include "admin/HolidayOperations.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// The QPointer turns null by itself when the dialog is destroyed, by its owner for instance, so
// deleting through it never hits a dialog already gone.
QPointer<THolidayOperationsFrm> HolidayOperationsFrm;

namespace {

constexpr int cHolidayNoticeMs = 1000;

// The clamp keeps the time inside the day: a count equal to cMSecsPerDay becomes one millisecond
// less, the last of the day, where QTime would otherwise be invalid. A negative count becomes
// midnight.
QDateTime ToQDateTime(TDateTime Value) {
    const QDate Date = DateTimeUnit::DateOfDateTime(Value);
    const qint64 Ms = DateTimeUnit::MSecsOfDay(Value);
    return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(int(std::clamp<qint64>(Ms, 0, DateTimeUnit::cMSecsPerDay - 1))));
}

} // namespace

THolidayOperationsFrm::THolidayOperationsFrm(QWidget* AOwner, IMainForm& Main, int HolidayID)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<THolidayOperationsFrm>())) {
    FWait->SetAsked(cRWAskedHoliday);
    setObjectName(QStringLiteral("HolidayOperationsFrm"));
    // The main window's holiday actions wait with the window.
    FWait->OnRelease = [&Main] {
        // Undoes the disabling at the end of OperationBtnClick. TEditorWait::Release runs this,
        // also when the server takes the request into its hold, so the two actions come back while
        // the window itself stays held.
        Main.SetControlEnabled(mcDeleteHolidayMI, true);
        Main.SetControlEnabled(mcModifyHolidayAct, true);
    };
    TEditorFrame Frame = TEditorFrame::Plain(this, FWait, QMargins(14, 14, 14, 12));
    QVBoxLayout* Column = Frame.Column;
    auto* Fields = new QGridLayout;
    NameLbl = new QLabel(this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // Accepts an empty text, or one without apostrophes that does not begin with a space: "New
    // Year" passes, " New Year" and "New Year's" do not.
    NameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^' ][^']*)?")), NameEdit));
    StartDateLbl = new QLabel(this);
    StartDateDtp = new TDateTimeInputOf<QDateEdit>(this);
    StartDateDtp->setObjectName(QStringLiteral("StartDateDtp"));
    StartTimeDtp = new TDateTimeInputOf<QTimeEdit>(this);
    StartTimeDtp->setObjectName(QStringLiteral("StartTimeDtp"));
    EndDateLbl = new QLabel(this);
    EndDateDtp = new TDateTimeInputOf<QDateEdit>(this);
    EndDateDtp->setObjectName(QStringLiteral("EndDateDtp"));
    EndTimeDtp = new TDateTimeInputOf<QTimeEdit>(this);
    EndTimeDtp->setObjectName(QStringLiteral("EndTimeDtp"));
    // Both dates start as today and both times as 00:00, so a new holiday left at these values has
    // its start equal to its end and is refused on the click.
    for (QDateEdit* D : {StartDateDtp, EndDateDtp}) {
        D->setCalendarPopup(true);
        D->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        D->setDate(QDate::currentDate());
    }
    for (QTimeEdit* T : {StartTimeDtp, EndTimeDtp}) {
        T->setDisplayFormat(QStringLiteral("HH:mm"));
        T->setTime(QTime(0, 0));
    }
    Fields->addWidget(NameLbl, 0, 0);
    Fields->addWidget(NameEdit, 0, 1, 1, 2);
    Fields->addWidget(StartDateLbl, 1, 0);
    Fields->addWidget(StartDateDtp, 1, 1);
    Fields->addWidget(StartTimeDtp, 1, 2);
    Fields->addWidget(EndDateLbl, 2, 0);
    Fields->addWidget(EndDateDtp, 2, 1);
    Fields->addWidget(EndTimeDtp, 2, 2);
    Column->addLayout(Fields);
    auto* GroupsHead = new QHBoxLayout;
    GroupsLbl = new QLabel(this);
    CheckAllGroupBtn = new QPushButton(QStringLiteral("\u2611"), this);
    CheckAllGroupBtn->setObjectName(QStringLiteral("CheckAllGroupBtn"));
    UnCheckAllGroupBtn = new QPushButton(QStringLiteral("\u2610"), this);
    UnCheckAllGroupBtn->setObjectName(QStringLiteral("UnCheckAllGroupBtn"));
    CheckAllGroupBtn->setFixedWidth(32);
    UnCheckAllGroupBtn->setFixedWidth(32);
    GroupsHead->addWidget(GroupsLbl, 1);
    GroupsHead->addWidget(CheckAllGroupBtn);
    GroupsHead->addWidget(UnCheckAllGroupBtn);
    Column->addLayout(GroupsHead);
    GroupsCtv = new QTreeWidget(this);
    GroupsCtv->setObjectName(QStringLiteral("GroupsCtv"));
    GroupsCtv->setHeaderHidden(true);
    GroupsCtv->setRootIsDecorated(false);
    GroupsCtv->setMinimumHeight(160);
    Column->addWidget(GroupsCtv, 1);
    // Fills OperationBtn and CloseButton through their addresses, so it must come before
    // FOperation.Setup and SetCaptions, which use them.
    Frame.AddButtons({{&OperationBtn, "OperationBtn"}, {&CloseButton, "CloseButton"}}, QString(), 85);

    if (const auto Groups = nlSymbolGroups::SymbolGroups()) {
        Groups->Lock();
        for (const auto& G : Groups->Items()) {
            auto* Node = new QTreeWidgetItem(GroupsCtv, {G->Name});
            // A tree item shows a check box only once it has a check state, so even the unchecked
            // one has to be set.
            Node->setCheckState(0, Qt::Unchecked);
        }
        Groups->UnLock();
    }
    if (HolidayID >= 0)
        if (const auto Table = nlHolidaysList::HolidaysDictionary()) {
            Table->Lock();
            if (const auto Holiday = Table->TryGetValue(std::int32_t(HolidayID))) {
                // Taken over only when the table really has the holiday; ShowHolidayOperations
                // relies on this to tell an ID that is gone.
                FHolidayID = HolidayID;
                NameEdit->setText(Holiday->Name());
                const QDateTime Start = ToQDateTime(Holiday->StartDate());
                const QDateTime End = ToQDateTime(Holiday->EndDate());
                StartDateDtp->setDate(Start.date());
                StartTimeDtp->setTime(Start.time());
                EndDateDtp->setDate(End.date());
                EndTimeDtp->setTime(End.time());
            }
            Table->UnLock();
        }
    // The groups that hold this holiday, matched by ID: the table may hold a newer object.
    if (FHolidayID >= 0)
        if (const auto Groups = nlSymbolGroups::SymbolGroups())
            for (int I = 0; I < GroupsCtv->topLevelItemCount(); ++I) {
                QTreeWidgetItem* Node = GroupsCtv->topLevelItem(I);
                Groups->Lock();
                if (const auto Group = Groups->GetSymbolGroup(Node->text(0)))
                    for (const auto& H : Group->Holidays)
                        if (H && H->ID() == FHolidayID)
                            Node->setCheckState(0, Qt::Checked);
                Groups->UnLock();
            }
    FOperation.Setup(OperationBtn, {StartDateDtp, StartTimeDtp, EndDateDtp, EndTimeDtp});
    SetCaptions();

    // Connected after the fields and check marks are filled, so loading a holiday does not count
    // as a change. Values are not compared: an edit put back by hand still counts as one.
    auto Enable = [this] { FOperation.SetChanged(true); };
    connect(NameEdit, &QLineEdit::textEdited, this, Enable);
    for (QDateTimeEdit* E : std::initializer_list<QDateTimeEdit*>{StartDateDtp, StartTimeDtp, EndDateDtp, EndTimeDtp})
        connect(E, &QDateTimeEdit::dateTimeChanged, this, Enable);
    connect(GroupsCtv, &QTreeWidget::itemChanged, this, Enable);
    connect(CheckAllGroupBtn, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(UnCheckAllGroupBtn, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(OperationBtn, &QPushButton::clicked, this, [this] { OperationBtnClick(); });
    resize(420, 420);
}

// Needs FHolidayID settled and the buttons created, so the constructor calls it after both.
void THolidayOperationsFrm::SetCaptions() {
    setWindowTitle(FHolidayID >= 0 ? cHGModifyHoliday : cHGAddHoliday);
    NameLbl->setText(cDFGDataFeedName + QLatin1Char(':'));
    StartDateLbl->setText(cHGStartDate + QLatin1Char(':'));
    EndDateLbl->setText(cHGEndDate + QLatin1Char(':'));
    GroupsLbl->setText(cGGGroups + QLatin1Char(':'));
    OperationBtn->setText(FHolidayID >= 0 ? cATBChange : cATBAdd);
    CloseButton->setText(cCDClose);
}

void THolidayOperationsFrm::CheckAll(bool Checked) {
    for (int I = 0; I < GroupsCtv->topLevelItemCount(); ++I)
        GroupsCtv->topLevelItem(I)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    // Each box that flips already reports through itemChanged; this call also covers boxes that
    // all stood that way, and an empty tree.
    FOperation.SetChanged(true);
}

// Gives names in tree order, not IDs; OperationBtnClick looks each one up again when it sends.
QStringList THolidayOperationsFrm::CheckedGroups() const {
    QStringList Result;
    for (int I = 0; I < GroupsCtv->topLevelItemCount(); ++I)
        if (GroupsCtv->topLevelItem(I)->checkState(0) == Qt::Checked)
            Result << GroupsCtv->topLevelItem(I)->text(0);
    return Result;
}

void THolidayOperationsFrm::OperationBtnClick() {
    if (FWait->Waiting() || !FOperation.Commit())
        return;
    // An empty name is refused with the caret already in its field. A name of blanks only counts
    // as empty, since the check trims it.
    NameEdit->setFocus();
    if (NameEdit->text().trimmed().isEmpty()) {
        FMain.ShowNotice(cMFEmptyField, cHolidayNoticeMs, false);
        return;
    }
    const TDateTime Start = DateTimeUnit::ToDateTime(QDateTime(StartDateDtp->date(), StartTimeDtp->time()));
    const TDateTime End = DateTimeUnit::ToDateTime(QDateTime(EndDateDtp->date(), EndTimeDtp->time()));
    // Equal moments are refused too: 00:00 to 00:00 of one day fails, 00:00 to 00:01 passes.
    if (!(Start < End)) {
        FMain.ShowNotice(cMFInvalidParameter, cHolidayNoticeMs, false);
        EndTimeDtp->setFocus();
        return;
    }
    OperationBtn->setFocus();
    // setText is not held to the validator, so a stored name can still begin with a blank or
    // quote. The untrimmed text is tested, since trimming would hide the blank.
    if (IsFirstCharBlankOrQuote(NameEdit->text())) {
        FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + cDFGDataFeedName, cHolidayNoticeMs, false);
        NameEdit->setFocus();
        return;
    }
    Unit_QueryTypes::THolidayParam P;
    P.Name = NameEdit->text().trimmed();
    P.StartDate = Start;
    P.EndDate = End;
    if (FHolidayID >= 0)
        P.ID = FHolidayID;
    // A list left empty, with no group ticked or all of them gone, does not stop the request.
    QList<int> IDs;
    if (const auto Groups = nlSymbolGroups::SymbolGroups()) {
        Groups->Lock();
        for (const QString& Name : CheckedGroups()) {
            // A group removed since the tree was filled no longer takes holidays.
            if (const auto Group = Groups->GetSymbolGroup(Name))
                IDs << Group->ID;
            else
                LogMessage(QStringLiteral("THolidayOperationsFrm: the symbol group ") + Name +
                               QStringLiteral(" is gone"),
                           QStringLiteral("Info"), 0);
        }
        Groups->UnLock();
    }
    // Checked ahead of Begin: leaving after it would keep the window locked and waiting for a
    // request never sent.
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // Begin comes before the send because it makes the handler the request carries. Its code must
    // match the call below: 1032 goes with Broker_ChangeHoliday, 1033 with Broker_AddHoliday.
    const TRequestAnswerHandler Answer = FWait->Begin(FHolidayID >= 0 ? 1032 : 1033, FMain.AnswerHandler());
    if (FHolidayID >= 0)
        Server->Broker_ChangeHoliday(P, IDs, Answer, mptHigh, 1);
    else
        Server->Broker_AddHoliday(P, IDs, Answer, mptHigh, 1);
    FMain.SetControlEnabled(mcDeleteHolidayMI, false);
    FMain.SetControlEnabled(mcModifyHolidayAct, false);
}

// Shared by LockForm and UnLockForm, so whatever one disables the other gives back. A new input
// has to be added here to be locked during a wait.
QList<QWidget*> THolidayOperationsFrm::Controls() const {
    return {NameEdit,  StartDateDtp,     StartTimeDtp,       EndDateDtp,   EndTimeDtp,
            GroupsCtv, CheckAllGroupBtn, UnCheckAllGroupBtn, OperationBtn, CloseButton};
}

void THolidayOperationsFrm::LockForm() {
    FOperation.SetLocked(true);
    SetControlsEnabled(Controls(), false);
}

void THolidayOperationsFrm::UnLockForm() {
    // Ends with the form marked as changed, so after a refusal the same values can be sent again
    // without another edit.
    SetControlsEnabled(Controls(), true);
    // Every control comes back, the button too unless a date or time refuses.
    FOperation.SetChanged(true);
    FOperation.SetLocked(false);
}

void ShowHolidayOperations(QWidget* Owner, IMainForm& Main, int HolidayID) {
    // Only one such dialog exists at a time: an earlier one is destroyed first, and deleting null
    // does nothing. The new one is not deleted after exec returns, so it can remain until the next
    // call or its owner's end.
    delete HolidayOperationsFrm.data();
    HolidayOperationsFrm = new THolidayOperationsFrm(Owner, Main, HolidayID);
    if (HolidayID >= 0 && !HolidayOperationsFrm->EditsExisting()) {
        // The row's holiday left the table: nothing to change.
        delete HolidayOperationsFrm.data();
        Main.ShowNotice(cMFInvalidParameter, 5000, false);
        return;
    }
    HolidayOperationsFrm->exec();
}
