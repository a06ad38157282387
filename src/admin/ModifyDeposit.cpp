/*
 * Runs a modal editor for one balance operation: it is filled from the model, checks the fields
 * against their limits and the server's clock, and sends the result as one change request.
 * ShowModifyDepositForm creates the form and puts the values in through the setters; from then on
 * the field signals lead to Changed, which marks bad fields and sets the button. A click checks
 * everything again, fills the request and locks the form. FLocked and FWait carry the state from
 * sending to the answer. Both IDs must be set before a click can send, since either one at -1
 * stops it silently.
 */
#include "admin/ModifyDeposit.h"
#include "windows/HeldRequests.h"

#include "ClientLayer/MoneyFormat.h"
#include "admin/EditorFields.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/ModelClock.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// A QPointer turns null by itself when the form is destroyed, so ShowModifyDepositForm can test it
// without holding a dangling address.
QPointer<TModifyDepositForm> ModifyDepositForm;

TModifyDepositForm::TModifyDepositForm(QWidget* AOwner, IMainForm& Main)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TModifyDepositForm>())) {
    FWait->SetAsked(cRWAskedDeposit);
    // The answer handler closes the editor on success; one left open is given back.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    setObjectName(QStringLiteral("ModifyDepositForm"));
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    setFixedWidth(340);
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;

    QGridLayout* G = Frame.AddFieldBody();
    QWidget* Body = Frame.Body;
    SumLbl = new QLabel(Body);
    SumEdt = new TKELMSpinEdit(Body);
    SumEdt->setObjectName(QStringLiteral("SumEdt"));
    SumEdt->SetSpinType(kstFloat);
    SumEdt->SetPrecision(2);
    // Negative sums are accepted here and go out with their sign; zero is what SumRefusal turns
    // down.
    SumEdt->SetSigned(true);
    SumEdt->ValueConstraints().SetMinFloat(-999999999999.99);
    SumEdt->ValueConstraints().SetMaxFloat(999999999999.99);
    SumEdt->SetIsCheckMinValue(true);
    SumEdt->SetIsCheckMaxValue(true);
    // The longest value in range, -999999999999.99, takes 16 characters: the sign, 12 digits, the
    // point and 2 decimals. The limit leaves one to spare, so raising the bounds means raising
    // this too.
    SumEdt->SetMaxLength(17);
    SumEdt->SetTypedAmount(2);
    SumEdt->setFixedHeight(TKELMSpinEdit::FixedHeight);
    StatusLbl = new QLabel(Body);
    StatusCmb = new QComboBox(Body);
    StatusCmb->setObjectName(QStringLiteral("StatusCmb"));
    OperationDateLbl = new QLabel(Body);
    OperationDateDtp = new TDateTimeInputOf<QDateEdit>(Body);
    OperationDateDtp->setObjectName(QStringLiteral("OperationDateDtp"));
    OperationDateDtp->setCalendarPopup(true);
    OperationTimeLbl = new QLabel(Body);
    OperationTimeDtp = new TDateTimeInputOf<QTimeEdit>(Body);
    OperationTimeDtp->setObjectName(QStringLiteral("OperationTimeDtp"));
    OperationTimeDtp->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    CommentLbl = new QLabel(Body);
    CommentMem = new QPlainTextEdit(Body);
    CommentMem->setObjectName(QStringLiteral("CommentMem"));
    CommentMem->setFixedHeight(60);
    int Row = 0;
    // Row order on the form is the order of this list. The comment's label sits at the top because
    // its field is several lines high; the others are centred on their fields.
    for (const auto& [Label, Field] : {std::pair<QLabel*, QWidget*>{SumLbl, SumEdt},
                                      {StatusLbl, StatusCmb},
                                      {OperationDateLbl, OperationDateDtp},
                                      {OperationTimeLbl, OperationTimeDtp},
                                      {CommentLbl, CommentMem}}) {
        G->addWidget(Label, Row, 0, Field == CommentMem ? Qt::AlignTop : Qt::AlignVCenter);
        G->addWidget(Field, Row, 1);
        ++Row;
    }
    G->setColumnStretch(1, 1);
    // Fills ModifyBtn and CloseBtn through the addresses passed in. Both are null until this call,
    // so their captions and connections have to come after it.
    Frame.AddButtons({{&ModifyBtn, "ModifyBtn"}, {&CloseBtn, "CloseBtn"}});

    // FormCreate: the types and the captions.
    if (FMain.Data)
        FillDepositTypeCombo(StatusCmb, *FMain.Data);
    // Each row's number becomes its data, which ties the combo to the model's type codes:
    // SetStatusCode searches by this data and StatusCode returns it. A change in the order of the
    // rows would therefore change the type that is sent.
    for (int I = 0; I < StatusCmb->count(); ++I)
        StatusCmb->setItemData(I, I);
    Frame.SetCaption(cCDModifyDeposit);
    SumLbl->setText(cCDSum);
    StatusLbl->setText(cCDStatus);
    OperationDateLbl->setText(cCDOperationDate);
    OperationTimeLbl->setText(cCDOperationTime);
    CommentLbl->setText(cCDComment);
    ModifyBtn->setText(cCDModify);
    CloseBtn->setText(cCDClose);

    // Connected after the combo and captions are filled, so building the form runs no checks. The
    // setters called later by the opener do reach Changed through these signals.
    FDates.Watch({OperationDateDtp, OperationTimeDtp}, [this] { Changed(); });
    connect(ModifyBtn, &QPushButton::clicked, this, [this] { ModifyBtnClick(); });
    SumEdt->OnChange = [this](TKELMSpinEdit*) { Changed(); };
    connect(StatusCmb, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(OperationDateDtp, &QDateEdit::dateChanged, this, [this] { Changed(); });
    connect(OperationTimeDtp, &QTimeEdit::timeChanged, this, [this] { Changed(); });
    connect(CommentMem, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    adjustSize();
}

void TModifyDepositForm::SetSum(double Value) {
    // The input takes keys: no group separators, which it would read as decimal separators.
    SumEdt->SetText(MoneyFormat::FormatPlain(Value));
}

// Selects the row whose data equals the code. If no row holds code 4, one is appended with 4 as
// its data, so StatusCode later gives back 4 and ModifyBtnClick refuses to send it.
void TModifyDepositForm::SetStatusCode(int Code) {
    int At = StatusCmb->findData(Code);
    if (At < 0 && Code >= 0) {
        // A type the manager cannot choose (bonus without bonuses, spent bonuses, withdrawal by
        // deal) is shown and kept as it is.
        const QString Text = Code == 4 ? cQRFWithdrawFundsByDeal : DepositTypeText(std::uint8_t(Code));
        StatusCmb->addItem(Text.isEmpty() ? QString::number(Code) : Text, Code);
        At = StatusCmb->count() - 1;
    }
    // A negative code is not added to the list; it falls back to the first row.
    StatusCmb->setCurrentIndex(At >= 0 ? At : 0);
}

int TModifyDepositForm::StatusCode() const {
    return StatusCmb->currentIndex() >= 0 ? StatusCmb->currentData().toInt() : 0;
}

// Splits one value over two pickers. The remainder keeps the time below a full day: a count equal
// to a whole day would make an invalid QTime, and here it becomes 0, midnight.
void TModifyDepositForm::SetOperationDate(TDateTime Value) {
    const QDate Day = DateTimeUnit::DateOfDateTime(Value);
    OperationDateDtp->setDate(Day);
    OperationTimeDtp->setTime(QTime::fromMSecsSinceStartOfDay(int(DateTimeUnit::MSecsOfDay(Value) % DateTimeUnit::cMSecsPerDay)));
}

void TModifyDepositForm::SetComment(const QString& Value) {
    CommentMem->setPlainText(Value);
}

// Gives a reason only for a time that is too late on the server's current day. With the server at
// 14:30:00, today at 15:00 gets a text naming 14:30:00 as the latest time, while tomorrow at 15:00
// returns empty because the date field answers for that.
QString TModifyDepositForm::TimeRefusal() const {
    const QDate Day = OperationDateDtp->date();
    if (FDates.Refused() || !Day.isValid())
        return QString();
    const TDateTime Picked = DateTimeUnit::ToDateTime(QDateTime(Day, OperationTimeDtp->time()));
    // The server's time is the local clock plus the known difference, turned from seconds into
    // TDateTime units.
    const TDateTime ServerNow = Structure::ModelNow() + FMain.DifferenceServerAndLocalTime * DateTimeUnit::cOneSecond;
    if (Picked <= ServerNow)
        return QString();
    // A later day is refused on the date itself; a later time of the server's day here.
    if (Day > DateTimeUnit::DateOfDateTime(ServerNow))
        return QString();
    return TDateFieldHold::TimeAvailableUpTo(
        OperationTimeDtp,
        QTime::fromMSecsSinceStartOfDay(int(DateTimeUnit::MSecsOfDay(ServerNow) % DateTimeUnit::cMSecsPerDay)));
}

// The reason for unreadable text goes first; the request to specify an amount is left for a blank
// field or a zero. A sum of -5 passes, 0 does not.
QString TModifyDepositForm::SumRefusal() const {
    if (const QString Refusal = SumEdt->TypedAmountRefusal(); !Refusal.isEmpty())
        return Refusal;
    return SumEdt->Text().trimmed().isEmpty() || SumEdt->FloatValue() == 0 ? QString(cMOFSpecifyAmount) : QString();
}

// The yes or no behind the button, used on each change, on unlocking and again on the click. A
// moment equal to the server's time still passes. An empty comment is not tested here, so the
// button can be enabled without one and the click then shows a notice.
bool TModifyDepositForm::IsCheckCorrect() const {
    if (FDates.Refused())
        return false;
    const QDate Day = OperationDateDtp->date();
    if (!Day.isValid() || !IsValidKelmDate(QLocale().toString(Day, QLocale::ShortFormat)))
        return false;
    const TDateTime Picked = DateTimeUnit::ToDateTime(QDateTime(Day, OperationTimeDtp->time()));
    const TDateTime ServerNow = Structure::ModelNow() + FMain.DifferenceServerAndLocalTime * DateTimeUnit::cOneSecond;
    if (Picked > ServerNow)
        return false;
    return SumRefusal().isEmpty();
}

void TModifyDepositForm::Changed() {
    // A sum that cannot be read one way only, or none, and a time after the server's say why.
    const QString Sum = SumRefusal();
    SumEdt->SetHint(Sum);
    SumEdt->SetIsHasError(!Sum.isEmpty());
    // A text the time picker refuses is its own to tell, in its own frame and balloon.
    if (!TDateFieldHold::Refused(OperationTimeDtp)) {
        const QString Time = TimeRefusal();
        SetFieldErrorLook(OperationTimeDtp, !Time.isEmpty());
        TellReason(OperationTimeDtp, Time);
    }
    // While a request is out the button belongs to LockForm; a field signal arriving then may
    // update hints but must not bring the button back.
    if (!FLocked)
        HoldOffButton(ModifyBtn, IsCheckCorrect(),
                      FirstRefusal({SumEdt, OperationDateDtp, OperationTimeDtp}));
}

void TModifyDepositForm::showEvent(QShowEvent* Event) {
    TServerMessageDependingWindow::showEvent(Event);
    ModifyBtn->setEnabled(false);
    // Only the day is limited here, from the server's time at the moment of showing. The time of
    // day is compared later, against a fresh reading, in TimeRefusal and IsCheckCorrect.
    TDateFieldHold::SetLatestServerDay({OperationDateDtp}, FMain.ServerTimeNow());
}

// Conditions the form already shows end the click silently; a forbidden type or an empty comment
// gets a notice. Nothing is locked until all of them pass, so an early return leaves the editor
// usable.
void TModifyDepositForm::ModifyBtnClick() {
    // What is being typed is read first: the click sends nothing the editor would not take.
    if (!FDates.Commit() || !IsCheckCorrect() || FLocked || FWait->Waiting() || FWait->Held() || FOperationID < 0 ||
        FClientID < 0 || !SumEdt->TypedAmountRefusal().isEmpty())
        return;
    // A request carries the types 1 to 3 only: spent bonuses and withdrawals by deal are the
    // server's own records and are not changed from here.
    if (StatusCode() < 0 || StatusCode() > 2) {
        FMain.ShowNotice(StatusCmb->currentText() + QStringLiteral(": ") + cMFOperationForbidden, 2000,
                         false);
        return;
    }
    if (CommentMem->toPlainText().isEmpty()) {
        FMain.ShowNotice(cTFWErrorComment, 1000, false);
        return;
    }
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    Unit_QueryTypes::TDeposit D;
    D.DepositID = FOperationID;
    D.ClientId = FClientID;
    D.Equity = SumEdt->FloatValue();
    // The model counts types from 0 and the request from 1: code 2 goes out as 3. The range check
    // above keeps the result within 1 to 3.
    D.Status = std::uint8_t(StatusCode() + 1);
    D.OperationDate = DateTimeUnit::ToDateTime(QDateTime(OperationDateDtp->date(), OperationTimeDtp->time()));
    D.Comment = CommentMem->toPlainText();
    // A text form of what is being sent, handed to the wait with the request. A sum of -12.5 is
    // written as -12.50. Fifteen digits leave ten decimals after a five-digit day number, far
    // finer than one second.
    const QString Fixed = HeldFixedText({{QStringLiteral("operation"), QString::number(D.DepositID)},
                                         {QStringLiteral("sum"), QString::number(D.Equity, 'f', 2)},
                                         {QStringLiteral("type"), QString::number(D.Status)},
                                         {QStringLiteral("date"), QString::number(D.OperationDate, 'g', 15)},
                                         {QStringLiteral("comment"), D.Comment}});
    // Asked before locking: a return after LockForm would leave the controls disabled with no
    // request out to bring them back.
    if (!FWait->MaySend())
        return;
    LockForm();
    // One try: the link would send a refused change again by itself.
    Server->Broker_ChangeDeposit(D, FWait->Begin(1044, FMain.AnswerHandler(), FClientID, Fixed), mptMiddle, 1);
}

// 1044 is the number the wait was started with. An unlocked form is passed over, because
// UnLockForm could enable the button on values nobody has edited.
void TModifyDepositForm::RefreshOnMessage(int MessCode) {
    // Someone else's change gives back no editor that waits for its own.
    if (MessCode == 1044 && FLocked && !FWait->Waiting()) {
        FMain.LockedWindows().Unlock(ClassName());
        UnLockForm();
    }
}

// Both ways to close are in the list, so a locked form cannot be dismissed by its own buttons.
QList<QWidget*> TModifyDepositForm::Controls() const {
    return {SumEdt, StatusCmb, OperationDateDtp, OperationTimeDtp, CommentMem, ModifyBtn, CloseBtn, BtnClose};
}

void TModifyDepositForm::LockForm() {
    FLocked = true;
    SetControlsEnabled(Controls(), false);
}

// Enabling the whole list also enables ModifyBtn, so its state is worked out again afterwards from
// the fields.
void TModifyDepositForm::UnLockForm() {
    FLocked = false;
    SetControlsEnabled(Controls(), true);
    ModifyBtn->setEnabled(IsCheckCorrect());
}

// Returns null for an unknown operation or a negative ID. A visible editor that is locked is
// returned as it is, even if it shows another operation, so its pending request keeps its window;
// otherwise the old form is deleted and a new one built.
TModifyDepositForm* ShowModifyDepositForm(QWidget* Owner, IMainForm& Main, int DepositID, int ClientID) {
    const Structure::TDeposit* Deposit = Main.Data ? Main.Data->DepositByID(DepositID) : nullptr;
    if (!Deposit || DepositID < 0 || ClientID < 0)
        return nullptr;
    if (ModifyDepositForm) {
        if (ModifyDepositForm->isVisible() && Main.LockedWindows().IsLocked(ModifyDepositForm->ClassName()))
            return ModifyDepositForm;
        delete ModifyDepositForm.data();
    }
    auto* Form = new TModifyDepositForm(Owner, Main);
    ModifyDepositForm = Form;
    Form->SetOperationID(Deposit->DepositID);
    Form->SetClientID(ClientID);
    Form->SetSum(Deposit->Equity);
    Form->SetStatusCode(Deposit->Status);
    Form->SetOperationDate(Deposit->OperationDate);
    Form->SetComment(Deposit->StoredComment());
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    // The setters above can run Changed and so set the button. It is switched off last, so a newly
    // opened editor sends nothing until something is edited.
    Form->ModifyBtn->setEnabled(false);
    return Form;
}
