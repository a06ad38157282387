/*
 * Shows one account's deposits and withdrawals with their net total, and sends a new one as a
 * signed amount. A click handler checks the input and calls SendMoney, which records what is sent
 * in FSent, locks the controls and starts the wait in FWait. The wait ends through its callbacks,
 * or when FillGrid finds the recorded operation in the model's list. Server messages come in
 * through RefreshOnMessage, which updates the free equity, refills the grid and asks for the list
 * again after a new load. FLocked and the typed sum together decide whether the two money buttons
 * can be pressed.
 */
#include "admin/DepositOperations.h"
#include "admin/EditorWait.h"

#include "ClientLayer/MoneyFormat.h"
#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/ModelClock.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"
#include "windows/DropDownComboBox.h"
#include "windows/HeldRequests.h"
#include "windows/MainButtonEnter.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

// Becomes null by itself when the window is deleted, on closing or by ShowDepositOperationsForm,
// so it can be tested at any time.
QPointer<TDepositOperationsForm> DepositOperationsForm;

namespace {

// The upper limit is enforced twice: as a constraint of the sum editor and again in both click
// handlers before sending.
constexpr double cMaxSum = 999999999999.99;
constexpr double cTolerance = 0.001;

// Not above the limit: below it or within the tolerance of it.
bool NotAbove(double Value, double Limit) {
    // With a limit of 100, the value 100.0005 passes because it is within 0.001, while 100.002
    // does not. This keeps floating-point noise from refusing a withdrawal of the exact limit.
    return Value < Limit || std::fabs(Value - Limit) <= cTolerance;
}

// "dd.mm.yyyy hh:nn", as every grid writes it.
QString DateText(TDateTime Value) {
    return GridDateTimeText(Value);
}

// A typed single quote becomes a double quote.
class TQuoteFilter : public QObject {
public:
    using QObject::QObject;
    // Only key presses are looked at, so a quote that arrives by pasting stays as it is. Returning
    // true swallows the key; otherwise the memo would insert the single quote as well.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->text() == QLatin1String("'")) {
            if (auto* Memo = qobject_cast<QPlainTextEdit*>(Watched))
                Memo->insertPlainText(QStringLiteral("\""));
            return true;
        }
        return false;
    }
};

// The order here is also the order of the Heads and IDs arrays in the constructor; a new column
// has to be put at the same place in all three.
enum TDepositColumn { dcNumber, dcDate, dcSum, dcStatus, dcComment, dcManager, dcCount };

} // namespace

// Type index 2 is limited by B, and also by F when SpendBonuses is set; every other type is
// limited by F less B. With M 50, F 100 and B 60, type 2 passes (50 is under 60 and under 100),
// while another type is refused because only 40 is left.
bool IsWithdrawalAllowed(int TypeIndex, double M, double F, double B, bool SpendBonuses) {
    if (TypeIndex == 2)
        return NotAbove(M, B) && (!SpendBonuses || NotAbove(M, F));
    return NotAbove(M, F - B);
}

TDepositOperationsForm::TDepositOperationsForm(QWidget* AOwner, IMainForm& Main, int TraderID, int ManagerID)
    : TServerMessageDependingWindow(AOwner, true), FMain(Main), FTraderID(TraderID), FManagerID(ManagerID),
      FWait(new TEditorWait(this, Main, WindowClassOf<TDepositOperationsForm>())) {
    FWait->SetAsked(cRWAskedDeposit);
    // The window stays open for the next operation.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    FWait->ListedNow = [this] { return IsSentListed(); };
    // The account's operations are listed when asked, not pushed.
    FWait->Relist = [this] { AskOperations(); };
    // Cancelled while held: the record looks for the operation in the account's operations.
    FWait->Orphan = [this] {
        // The account number and FSent are captured by value, so the check needs nothing from this
        // window and can still run after it is gone. An empty string means the operation was not
        // found in the data given.
        return THeldRequests::TListedCheck([TraderID = FTraderID, Sent = FSent](const Structure::TData& Data, bool) {
            return SentListed(Data, TraderID, Sent) ? cSMSSuccess : QString();
        });
    };
    // Told as its answer's success is; the list then shows it.
    FWait->OnHeldSuccess = [this] {
        FMain.ShowNotice(cSMSSuccess, 1000, true);
        AskOperations();
        // As after its answer's success: trading may be allowed now.
        TServerMessages::AskTradePermission(FMain, FTraderID, FSent.Amount);
    };
    setObjectName(QStringLiteral("DepositOperationsForm"));
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    resize(640, 560);
    QVBoxLayout* Column = Frame.Column;
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;

    auto* Body = new QWidget(this);
    auto* V = new QVBoxLayout(Body);
    V->setContentsMargins(12, 8, 12, 8);
    AccountParamsGrb = new QGroupBox(Body);
    AccountParamsGrb->setObjectName(QStringLiteral("AccountParamsGrb"));
    auto* P = new QGridLayout(AccountParamsGrb);
    // Each entry holds the address of a label member, so the loop below both creates the label and
    // stores it in the form. Rows follow the order of the entries.
    const struct {
        const QString& Caption;
        QLabel** Value;
        const char* Name;
    } Params[] = {
        {cWCTAccountListFormFIO, &FIOValueLbl, "FIOValueLbl"},
        {cWCTOperationOpenDate, &DateRegValueLbl, "DateRegValueLbl"},
        {cWCTTradePositionsFormAccountNumber, &AccountNumberValueLbl, "AccountNumberValueLbl"},
        {cWCTAccountListFormFreeMeans, &FreeEquityValueLbl, "FreeEquityValueLbl"},
        {cAKFInputOutputDeposit, &DepositValueLbl, "DepositValueLbl"},
    };
    int Row = 0;
    for (const auto& Param : Params) {
        P->addWidget(new QLabel(Param.Caption + QLatin1Char(':'), AccountParamsGrb), Row, 0);
        *Param.Value = new QLabel(AccountParamsGrb);
        (*Param.Value)->setObjectName(QLatin1String(Param.Name));
        P->addWidget(*Param.Value, Row, 1);
        ++Row;
    }
    P->setColumnStretch(1, 1);
    V->addWidget(AccountParamsGrb);
    DepositGrd = new TStringGrid(Body);
    DepositGrd->setObjectName(QStringLiteral("DepositGrd"));
    V->addWidget(DepositGrd, 1);
    auto* Inputs = new QGridLayout;
    auto* SumLbl = new QLabel(cWCTOperationDepositMoney + QLatin1Char(':'), Body);
    SumEdt = new TKELMSpinEdit(Body);
    SumEdt->setObjectName(QStringLiteral("SumEdt"));
    SumEdt->SetSpinType(kstFloat);
    SumEdt->SetPrecision(2);
    SumEdt->SetSigned(false);
    SumEdt->ValueConstraints().SetMinFloat(0);
    SumEdt->ValueConstraints().SetMaxFloat(cMaxSum);
    SumEdt->SetIsCheckMinValue(true);
    SumEdt->SetIsCheckMaxValue(true);
    SumEdt->SetMaxLength(16);
    SumEdt->SetTypedAmount(2);
    SumEdt->setFixedHeight(TKELMSpinEdit::FixedHeight);
    auto* StatusLbl = new QLabel(cWCTQuoteStatus + QLatin1Char(':'), Body);
    auto* StatusDropDown = new TDropDownComboBox(Body);
    StatusDropDown->OnDropDown = [this] { StatusCmbDropDown(); };
    StatusCmb = StatusDropDown;
    StatusCmb->setObjectName(QStringLiteral("StatusCmb"));
    auto* CommentLbl = new QLabel(cWCTOperationDepositComment + QLatin1Char(':'), Body);
    CommentMem = new QPlainTextEdit(Body);
    CommentMem->setObjectName(QStringLiteral("CommentMem"));
    CommentMem->setLineWrapMode(QPlainTextEdit::NoWrap);
    CommentMem->setFixedHeight(56);
    CommentMem->installEventFilter(new TQuoteFilter(CommentMem));
    Inputs->addWidget(SumLbl, 0, 0);
    Inputs->addWidget(SumEdt, 0, 1);
    Inputs->addWidget(StatusLbl, 0, 2);
    Inputs->addWidget(StatusCmb, 0, 3);
    Inputs->addWidget(CommentLbl, 1, 0, Qt::AlignTop);
    Inputs->addWidget(CommentMem, 1, 1, 1, 3);
    Inputs->setColumnStretch(1, 1);
    Inputs->setColumnStretch(3, 1);
    V->addLayout(Inputs);
    Column->addWidget(Body, 1);
    auto* Bottom = new QWidget(this);
    auto* B = new QHBoxLayout(Bottom);
    B->setContentsMargins(12, 6, 12, 12);
    B->addStretch(1);
    AddBtn = new QPushButton(cATBAdd, Bottom);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    OutputBtn = new QPushButton(cDOFOutput, Bottom);
    OutputBtn->setObjectName(QStringLiteral("OutputBtn"));
    CloseBtn = new QPushButton(cWCTTradePositionsFormClose, Bottom);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* Button : {AddBtn, OutputBtn, CloseBtn}) {
        Button->setFixedWidth(75);
        B->addWidget(Button);
    }
    Column->addWidget(Bottom);
    Frame.SetCancel(CloseBtn);
    // Deposit and withdraw are equals: Enter presses neither.
    PressNoButtonOnEnter(this);
    InOutDepositPop = new QMenu(this);
    InOutDepositPop->setObjectName(QStringLiteral("InOutDepositPop"));

    Frame.SetCaption(cAKFInputOutputDeposit);
    AccountParamsGrb->setTitle(cDOFParamAccount + QLatin1Char(':'));
    DepositValueLbl->setText(MoneyFormat::Format(0));
    if (const Structure::TTrader* T = Trader()) {
        FIOValueLbl->setText(T->FIO());
        DateRegValueLbl->setText(DateText(T->RegistrationDate));
        AccountNumberValueLbl->setText(QString::number(T->ID()));
        RefreshFreeEquity();
        AskOperations();
    }
    // The grid: Number (hidden), Date, Sum, Status, Comment, Manager.
    DepositGrd->SetColCount(dcCount);
    DepositGrd->SetRowCount(2);
    const QString Heads[dcCount] = {cWCTOperationNumberOperation, cEDDate, cWCTOperationDepositMoney,
                                    cWCTQuoteStatus, cWCTOperationDepositComment, cWCTOperationDepositManagerName};
    // Each head carries its column's id: the column lookup and the width weights go by it.
    const int IDs[dcCount] = {14, 77, 67, 76, 68, 165};
    for (int C = 0; C < dcCount; ++C) {
        DepositGrd->SetCells(C, 0, Heads[C]);
        DepositGrd->SetObjects(C, 0, IDs[C]);
    }
    // The column is hidden but must stay filled: SelectedOperationID reads the operation's number
    // from it.
    DepositGrd->HideColumn(dcNumber);
    FillStatusCombo();
    // The sum starts out empty, so both buttons start disabled; SumEdtChange enables them once a
    // usable sum is typed.
    AddBtn->setEnabled(false);
    OutputBtn->setEnabled(false);

    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(OutputBtn, &QPushButton::clicked, this, [this] { OutputBtnClick(); });
    SumEdt->OnChange = [this](TKELMSpinEdit*) { SumEdtChange(); };
    DepositGrd->PopupMenu = InOutDepositPop;
    // The row under the pointer is selected on a right click, so that the menu's actions apply to
    // that row and not to the one selected before.
    DepositGrd->OnRightClickCell = [this](int ARow, int) { SelectGridRow(DepositGrd, ARow, false); };
    DepositGrd->OnDblClickCell = [this](int ARow, int) {
        // Row 0 is the heading. The double click triggers the same action as the menu, so it does
        // nothing while that action is absent or disabled.
        if (ARow < 1 || !FMain.Access.IsInRights(215))
            return;
        SelectGridRow(DepositGrd, ARow, false);
        if (FChangeDeposit && FChangeDeposit->isEnabled())
            FChangeDeposit->trigger();
    };
}

// The account is looked up afresh on each call, not kept, since the model may drop it while the
// window is open. Null means that the data, its filter or the account is absent, and callers have
// to test for it.
Structure::TTrader* TDepositOperationsForm::Trader() const {
    return FMain.Data && FMain.Data->MainFilter() ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
}

// Either action may be null and is then left out of the menu. FillGrid runs last because it also
// sets whether the actions are enabled, which depends on there being rows.
void TDepositOperationsForm::SetActions(QAction* ChangeDeposit, QAction* DeleteDeposit) {
    FChangeDeposit = ChangeDeposit;
    FDeleteDeposit = DeleteDeposit;
    InOutDepositPop->clear();
    for (QAction* A : {ChangeDeposit, DeleteDeposit})
        if (A)
            InOutDepositPop->addAction(A);
    FillGrid();
}

void TDepositOperationsForm::FillStatusCombo() {
    if (FMain.Data)
        FillDepositTypeCombo(StatusCmb, *FMain.Data);
}

void TDepositOperationsForm::StatusCmbDropDown() {
    // The type chosen stays chosen while it is still offered.
    const QString Chosen = StatusCmb->currentText();
    FillStatusCombo();
    // findText gives -1 when the type is no longer offered; the selection then stays as the refill
    // left it.
    if (const int At = StatusCmb->findText(Chosen); At >= 0)
        StatusCmb->setCurrentIndex(At);
}

// The difference is held in seconds, so it is scaled by the length of one second in model time
// before it is added to the local clock.
double TDepositOperationsForm::ServerNow() const {
    return Structure::ModelNow() + FMain.DifferenceServerAndLocalTime * DateTimeUnit::cOneSecond;
}

void TDepositOperationsForm::RefreshFreeEquity() {
    if (const Structure::TTrader* T = Trader())
        FreeEquityValueLbl->setText(MoneyFormat::Format(T->Positions ? T->Positions->FreeEquity() : 0));
}

// Rebuilds the grid from the model's deposits, keeping only this account's. It also ends a wait
// whose operation has turned up in the list, so it has to run whenever the deposits change.
void TDepositOperationsForm::FillGrid() {
    if (!FMain.Data)
        return;
    // Must be read before the rows are cut to the heading, since the number comes from the grid
    // itself. The selection is then restored by operation number, because its row may have moved.
    const int Selected = SelectedOperationID();
    DepositGrd->SetRowCount(1);
    double Sum = 0;
    int Row = 0;
    for (const Structure::TDeposit* D : FMain.Data->Deposits) {
        if (!D || D->TraderID != FTraderID)
            continue;
        ++Row;
        DepositGrd->SetRowCount(Row + 1);
        DepositGrd->SetCells(dcNumber, Row, QString::number(D->DepositID));
        DepositGrd->SetCells(dcDate, Row, DateText(D->OperationDate));
        DepositGrd->SetCells(dcSum, Row, MoneyFormat::Format(D->Equity));
        DepositGrd->SetAlignments(dcSum, Row, Qt::AlignRight | Qt::AlignVCenter);
        DepositGrd->SetCells(dcStatus, Row, DepositTypeText(D->Status));
        DepositGrd->SetCells(dcComment, Row, D->Comment());
        DepositGrd->SetCells(dcManager, Row, D->Manager);
        // Withdrawals carry a negative amount, so this is a net total: 500 in and 200 out gives
        // 300.
        Sum += D->Equity;
        if (D->DepositID == Selected)
            DepositGrd->SetRow(Row);
    }
    if (Row == 0)
        DepositGrd->SetRowCount(2); // one empty data row
    if (FWait->Watching() && IsSentListed())
        FWait->Listed();
    DepositValueLbl->setText(MoneyFormat::Format(Sum));
    // The columns take the room of what they show now.
    if (isVisible())
        AutoSizeGridColumns(DepositGrd, sAccountDeposits);
    for (QAction* A : {FChangeDeposit.data(), FDeleteDeposit.data()})
        if (A)
            A->setEnabled(Row > 0 && A->isVisible());
}

// Returns -1 for the heading, for a row outside the grid, and for the placeholder row, whose empty
// number cell does not convert.
int TDepositOperationsForm::SelectedOperationID() const {
    const int Row = DepositGrd->Row();
    if (Row < 1 || Row >= DepositGrd->RowCount())
        return -1;
    bool Ok = false;
    const int ID = DepositGrd->Cells(dcNumber, Row).toInt(&Ok);
    return Ok && ID >= 0 ? ID : -1;
}

void TDepositOperationsForm::AskOperations() {
    if (TServerRequests* Server = FMain.Server()) {
        Server->GetClientDepositOperations(FTraderID, FMain.AnswerHandler(), mptHigh, 1);
        // Set only when there was a server to ask. Without one the flag stays as it was, and
        // RefreshOnMessage tries again at a later message if it is false.
        FOperationsAsked = true;
    }
}

// While a load runs, each message clears FOperationsAsked and the last test holds the request
// back. The first message after the load then asks once, and the flag stops further requests until
// another load.
void TDepositOperationsForm::RefreshOnMessage(int MessCode) {
    // A new login's load: what the list shows was read over a link that went, and operations made
    // meanwhile are not in it. Once the load has ended the account's list is asked for again.
    if (FMain.IsGetAllDataForManager)
        FOperationsAsked = false;
    if (!Trader())
        return;
    RefreshFreeEquity();
    if (MessCode == 20)
        FillGrid();
    // The load ends before the window's status reads online: the link that loaded it is enough.
    if (!FOperationsAsked && !FMain.IsGetAllDataForManager)
        AskOperations();
}

void TDepositOperationsForm::CheckTrader() {
    // Offline, or while a new login's accounts and groups are still coming, an account missing from
    // the list is not gone: the window (given back by the link's end) keeps what was typed.
    if (!FMain.IsOnlineServerStatus() || FMain.IsGetAllDataForManager)
        return;
    const Structure::TTrader* T = Trader();
    bool Gone = !T;
    // Manager number 99 skips the group check. For others the account also counts as gone when its
    // group is not one the manager uses; a manager not found in the list leaves the window open.
    if (T && FManagerID != 99 && FMain.Data)
        if (const Structure::TBroker* Broker = FMain.Data->Brokers()->GetByID(FManagerID))
            Gone = !Broker->IsUseGroup(T->GroupID);
    if (Gone) {
        // The window deletes itself on close, but Qt defers that deletion to the event loop, so
        // FMain can still be used on the next line.
        close();
        FMain.ShowNotice(cSMAccountAccessDenied, 4000, false);
    }
}

double TDepositOperationsForm::SumValue() const {
    return SumEdt->FloatValue();
}

// Decides the state of both money buttons from the lock and the typed sum. An unreadable sum takes
// precedence over a missing one when the reason is chosen, and a sum of zero counts as missing.
void TDepositOperationsForm::SumEdtChange() {
    // A sum that cannot be read one way only says why and sends nothing.
    const QString Refusal = SumEdt->TypedAmountRefusal();
    SumEdt->SetHint(Refusal);
    SumEdt->SetIsHasError(!Refusal.isEmpty());
    const bool Missing = SumEdt->Text().trimmed().isEmpty() || SumValue() == 0;
    const bool Enabled = !FLocked && Refusal.isEmpty() && !Missing;
    // The buttons held off by the sum say why, as the sum does; a wait holds them for no fault.
    const QString Why = FLocked ? QString() : !Refusal.isEmpty() ? Refusal : Missing ? cMOFSpecifyAmount : QString();
    HoldOffButton(AddBtn, Enabled, Why);
    HoldOffButton(OutputBtn, Enabled, Why);
}

// The amount is written with two decimals and keeps its sign, so a withdrawal of 1500 is recorded
// as "-1500.00".
QString TDepositOperationsForm::SentFixed() const {
    return HeldFixedText({{QStringLiteral("sum"), QString::number(FSent.Amount, 'f', 2)},
                          {QStringLiteral("type"), QString::number(FSent.Type)},
                          {QStringLiteral("comment"), FSent.Comment}});
}

bool TDepositOperationsForm::IsSentListed() const {
    return FMain.Data && SentListed(*FMain.Data, FTraderID, FSent);
}

// Static and given everything it compares, so it serves both the open window and the check that
// outlives it. Amounts match within half a cent: for 100 sent, 100.004 matches and 100.01 does
// not. The first type in the combo is sent as 1 and listed as 0. Excluding the numbers in Before
// keeps an older, identical operation from passing for the new one.
bool TDepositOperationsForm::SentListed(const Structure::TData& Data, int TraderID, const TSent& Sent) {
    for (const Structure::TDeposit* D : Data.Deposits)
        // An operation of the account that was not there when it was sent, with everything it fixed
        // (the model's type codes are one below the sent ones).
        if (D && D->TraderID == TraderID && !Sent.Before.contains(D->DepositID) &&
            std::fabs(D->Equity - Sent.Amount) < 0.005 && D->Status + 1 == Sent.Type && D->Comment() == Sent.Comment)
            return true;
    return false;
}

// Amount is positive for a deposit and negative for a withdrawal. The callers have already checked
// the limits and the comment; here FSent is filled first, because SentFixed and the later search
// in the list both read it.
void TDepositOperationsForm::SendMoney(double Amount) {
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // What was sent last may be listed by now.
    if (!FWait->MaySend())
        return;
    FSent.Amount = Amount;
    FSent.Type = StatusCmb->currentIndex() + 1;
    FSent.Comment = CommentMem->toPlainText();
    // Takes the operation numbers known right before sending. Anything of this account outside
    // this set can later be recognised as new, so the set must be complete before the request
    // leaves.
    FSent.Before.clear();
    if (FMain.Data)
        for (const Structure::TDeposit* D : FMain.Data->Deposits)
            if (D && D->TraderID == FTraderID)
                FSent.Before.insert(D->DepositID);
    FWait->SetMainButton(Amount > 0 ? AddBtn : OutputBtn);
    LockForm();
    // Begin is evaluated as an argument, so the wait has started before the request function is
    // entered, and what it returns travels with the request.
    Server->Broker_ClientMoneyInOut(FTraderID, ServerNow(), Amount, FSent.Comment, quint8(FSent.Type),
                                    FWait->Begin(1063, FMain.AnswerHandler(), FTraderID, SentFixed()), mptHigh, 1);
    // After a withdrawal the account's operations and assets are requested at once, behind the
    // money request; a deposit does not do this here.
    if (Amount < 0) {
        Server->GetClientDepositOperations(FTraderID, FMain.AnswerHandler(), mptHigh, 3);
        Server->GetClientAssets(FTraderID, FMain.AnswerHandler(), mptHigh, 3);
    }
}

// An account that cannot be found counts as having no bonus and not spending bonuses, so the limit
// is then the free equity alone.
bool TDepositOperationsForm::CheckFreeEquity(double MoneyForOut, double FreeEquity) const {
    const Structure::TTrader* T = Trader();
    return IsWithdrawalAllowed(StatusCmb->currentIndex(), MoneyForOut, FreeEquity, T ? T->BonusBalance() : 0,
                               T && T->SpendBonuses);
}

// The checks run from the state of the window to the input, and the first that fails ends the
// click with its notice. A repeated click during a wait and a sum of zero are dropped without one.
void TDepositOperationsForm::AddBtnClick() {
    if (FLocked || FWait->Waiting() || FWait->Held())
        return;
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cCUTnoConnectToServer, 5000, false);
        return;
    }
    if (!Trader()) {
        FMain.ShowNotice(cSMAccountAccessDenied, 4000, false);
        return;
    }
    if (CommentMem->toPlainText().isEmpty()) {
        FMain.ShowNotice(cTFWErrorComment, 1000, false);
        return;
    }
    const double Sum = SumValue();
    if (Sum < 0 || Sum > cMaxSum) {
        FMain.ShowNotice(cMFInvalidParameter, 1000, true);
        return;
    }
    if (Sum == 0)
        return;
    SendMoney(std::fabs(Sum));
}

void TDepositOperationsForm::OutputBtnClick() {
    if (FLocked || FWait->Waiting() || FWait->Held())
        return;
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cCUTnoConnectToServer, 5000, false);
        return;
    }
    if (CommentMem->toPlainText().isEmpty()) {
        FMain.ShowNotice(cTFWErrorComment, 1000, false);
        return;
    }
    const double M = SumValue();
    if (M < 0 || M > cMaxSum) {
        FMain.ShowNotice(cMFInvalidParameter, 1000, true);
        return;
    }
    Structure::TTrader* T = Trader();
    if (!T) {
        FMain.ShowNotice(cSMAccountAccessDenied, 4000, false);
        return;
    }
    // Missing positions count as zero equity. What is invested in options is taken off, so it
    // cannot be withdrawn.
    const double F = (T->Positions ? T->Positions->FreeEquity() : 0) - T->OptionPositions->Investments();
    // The free margin as the window shows it, read back in the same locale.
    const double R = MoneyFormat::Value(MoneyFormat::Format(F));
    // The typed sum is checked, not the adjusted one below; a sum slightly above F therefore has
    // to pass the tolerance here first.
    if (!CheckFreeEquity(M, F)) {
        FMain.ShowNotice(cOS_ErrorDeposit, 1000, false);
        return;
    }
    // Withdrawing the free margin as shown withdraws the exact free margin.
    const double A = F < M && M == R ? F : M;
    if (A == 0)
        return;
    SendMoney(-A);
}

// Shared by LockForm and UnLockForm, so both act on the same set. The two close buttons are in it,
// so they too are disabled during a lock.
QList<QWidget*> TDepositOperationsForm::Controls() const {
    return {DepositGrd, SumEdt, StatusCmb, CommentMem, AddBtn, OutputBtn, CloseBtn, BtnClose};
}

void TDepositOperationsForm::LockForm() {
    FLocked = true;
    SetControlsEnabled(Controls(), false);
}

void TDepositOperationsForm::UnLockForm() {
    FLocked = false;
    // This enables the money buttons regardless of the sum, so SumEdtChange must follow to hold
    // them off again where needed. FLocked has to be false by then, or it would keep them
    // disabled.
    SetControlsEnabled(Controls(), true);
    SumEdtChange();
}

void TDepositOperationsForm::showEvent(QShowEvent* Event) {
    TServerMessageDependingWindow::showEvent(Event);
    // FillGrid skips the column widths while the window is hidden, so rows filled before the first
    // show get theirs here.
    AutoSizeGridColumns(DepositGrd, sAccountDeposits);
}

void TDepositOperationsForm::resizeEvent(QResizeEvent* Event) {
    TServerMessageDependingWindow::resizeEvent(Event);
    if (isVisible())
        AutoSizeGridColumns(DepositGrd, sAccountDeposits);
}

// Opens the window for an account the model knows, and returns null for any other. A visible,
// locked window is returned as it is, even if it belongs to another account, because it is still
// waiting for its operation. An unlocked one is deleted and built anew, which discards what was
// typed in it.
TDepositOperationsForm* ShowDepositOperationsForm(QWidget* Owner, IMainForm& Main, int TraderID, int ManagerID) {
    if (TraderID < 0 || !Main.Data || !Main.Data->MainFilter()->GetTraderByID(TraderID))
        return nullptr;
    if (DepositOperationsForm) {
        if (DepositOperationsForm->isVisible() && DepositOperationsForm->IsLocked())
            return DepositOperationsForm;
        delete DepositOperationsForm.data();
    }
    auto* Form = new TDepositOperationsForm(Owner, Main, TraderID, ManagerID);
    DepositOperationsForm = Form;
    Form->setAttribute(Qt::WA_DeleteOnClose);
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
