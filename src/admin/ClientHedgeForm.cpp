/*
 * Lets a manager change the delay, price strategy and coverage strategy of one account.
 * ShowEditClientHedgeForm checks that the account is known and builds the dialog; the constructor
 * loads the three values from the trader record and only then connects the change signals.
 * ChangeBtnClick validates the delay, fetches the record again, fills a complete parameter set
 * from the fields and the record, locks the form and sends it. FWait follows the request from then
 * on, and its Waiting state keeps a second click from sending again.
 */
#include "admin/ClientHedgeForm.h"
#include "admin/EditorWait.h"

#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, so testing it is enough to know
// whether one exists.
QPointer<TEditClientHedgeForm> EditClientHedgeForm;

// The fields are filled before the change signals are connected. In the other order, loading the
// account's values would count as an edit and enable Change.
TEditClientHedgeForm::TEditClientHedgeForm(QWidget* AOwner, IMainForm& Main, int IDTrader)
    : TServerMessageDependingWindow(AOwner), FMain(Main), FTraderID(IDTrader),
      FWait(new TEditorWait(this, Main, WindowClassOf<TEditClientHedgeForm>())) {
    FWait->SetAsked(cRWAskedCoverage);
    setObjectName(QStringLiteral("EditClientHedgeForm"));
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;
    Frame.SetCaption(cECHFCaption + QStringLiteral(" - ") + QString::number(IDTrader));

    QGridLayout* G = Frame.AddFieldBody();
    QWidget* Body = Frame.Body;
    DelayLbl = new QLabel(cWCTAccountListFormDelay + QLatin1Char(':'), Body);
    DelayEdt = new QLineEdit(Body);
    DelayEdt->setObjectName(QStringLiteral("DelayEdt"));
    DelayEdt->installEventFilter(this);
    StatusCmb = new QComboBox(Body);
    StatusCmb->setObjectName(QStringLiteral("StatusCmb"));
    // The item order is part of the data: the index is used directly as the price strategy number,
    // both when loading and when sending. Prof, for instance, is index 1 and travels as 1, so
    // inserting or sorting items would change what is stored.
    StatusCmb->addItems({QStringLiteral("Free"), QStringLiteral("Prof"), QStringLiteral("Adaptive")});
    StrategyCmb = new QComboBox(Body);
    StrategyCmb->setObjectName(QStringLiteral("StrategyCmb"));
    StrategyCmb->installEventFilter(this);
    auto* StatusLbl = new QLabel(cWCTQuoteStatus + QLatin1Char(':'), Body);
    auto* StrategyLbl = new QLabel(cWCTStrategy + QLatin1Char(':'), Body);
    G->addWidget(DelayLbl, 0, 0);
    G->addWidget(DelayEdt, 0, 1);
    G->addWidget(StatusLbl, 1, 0);
    G->addWidget(StatusCmb, 1, 1);
    G->addWidget(StrategyLbl, 2, 0);
    G->addWidget(StrategyCmb, 2, 1);
    G->setColumnStretch(1, 1);
    // Receives the addresses of the two members and fills them, so ChangeBtn and CloseBtn can be
    // used only after this call.
    Frame.AddButtons({{&ChangeBtn, "ChangeBtn"}, {&CloseBtn, "CloseBtn"}});
    ChangeBtn->setText(cWCTTradePositionsFormChange);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    // The longest translated label sets the width. A widest label of 140 gives 140 + 160 + 32 =
    // 332, while one of 90 gives 282 and is raised to the minimum of 300.
    const int Widest =
        std::max({DelayLbl->sizeHint().width(), StatusLbl->sizeHint().width(), StrategyLbl->sizeHint().width()});
    setFixedWidth(std::max(Widest + 160 + 32, 300));

    FillCoverageTypeCombo(StrategyCmb);
    // Nothing stays selected unless the account's record supplies a strategy below.
    StrategyCmb->setCurrentIndex(-1);
    if (const Structure::TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(IDTrader) : nullptr) {
        DelayEdt->setText(QString::number(T->Delay));
        StatusCmb->setCurrentIndex(T->PriceStrategyID);
        // Strategy numbers start at 1 and combo rows at 0: 1 selects row 0, 2 selects row 1, and
        // other values leave the combo empty. ChangeBtnClick holds the reverse mapping, and the
        // two must be changed together.
        StrategyCmb->setCurrentIndex(T->HedgeStrategyID == 1 ? 0 : T->HedgeStrategyID == 2 ? 1 : -1);
    }
    ChangeBtn->setEnabled(false);

    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    // Typing clears the error mark at once, so a corrected number does not keep the look of the
    // rejected one.
    connect(DelayEdt, &QLineEdit::textChanged, this, [this] {
        SetDelayError(false);
        ChangeBtn->setEnabled(true);
    });
    for (QComboBox* C : {StatusCmb, StrategyCmb})
        connect(C, &QComboBox::currentIndexChanged, this, [this] { ChangeBtn->setEnabled(true); });
    adjustSize();
}

bool TEditClientHedgeForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == DelayEdt && Event->type() == QEvent::KeyPress) {
        // Digits only; the editing keys pass.
        auto* Key = static_cast<QKeyEvent*>(Event);
        // Keys such as the arrows carry no printable text and skip the filter. For the rest,
        // FilterDigitKey nulls a character it refuses, and returning true then keeps the key from
        // the field. Pasted text does not arrive as key presses, which is one reason
        // ChangeBtnClick parses the text again.
        if (!Key->text().isEmpty() && Key->text().at(0).isPrint()) {
            QChar C = Key->text().at(0);
            FilterDigitKey(C);
            if (C.isNull())
                return true;
        }
    } else if (Watched == StrategyCmb && Event->type() == QEvent::MouseButtonPress) {
        // The list is refilled on the press, before the combo handles it. Without the blocker the
        // refill would emit currentIndexChanged and enable Change although nothing was chosen.
        const QSignalBlocker Block(StrategyCmb);
        FillCoverageTypeCombo(StrategyCmb);
    }
    return TServerMessageDependingWindow::eventFilter(Watched, Event);
}

void TEditClientHedgeForm::SetDelayError(bool Value) {
    FDelayError = Value;
    SetFieldErrorLook(DelayEdt, Value);
}

// Each check that fails returns before the form is locked, so the user can correct the field and
// click again.
void TEditClientHedgeForm::ChangeBtnClick() {
    if (FWait->Waiting())
        return;
    const QString DelayText = DelayEdt->text().trimmed();
    QString Label = DelayLbl->text();
    // The label's text is reused as the field name in the notices, where its trailing colon would
    // be out of place.
    Label.remove(QLatin1Char(':'));
    if (DelayText.isEmpty()) {
        FMain.ShowNotice(Label + QLatin1Char(' ') + cWCTAccountListFormError, 1000, false);
        return;
    }
    bool Ok = false;
    // Ok turns false for text that is not a whole number and also for one too large for an int,
    // such as 99999999999.
    const int Delay = DelayText.toInt(&Ok);
    if (!Ok) {
        SetDelayError(true);
        DelayEdt->setFocus();
        FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Label, 1000, false);
        return;
    }
    // The record is fetched again instead of being kept from the constructor, because the account
    // may have left the list while the dialog was open. Without a record there is nothing to copy
    // the remaining settings from, so nothing is sent.
    const Structure::TTrader* T = FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
    TServerRequests* Server = FMain.Server();
    if (!T || !Server)
        return;
    if (!FWait->MaySend())
        return;
    Unit_QueryTypes::TRealClientParams P;
    P.Delay = Delay;
    // Reverse of the mapping in the constructor: row 0 goes out as 1, row 1 as 2, and an empty
    // combo as 0. An account loaded with strategy 2 shows row 1 and is sent as 2 again if left
    // alone.
    P.HedgeStrategyID = StrategyCmb->currentIndex() == 0 ? 1 : StrategyCmb->currentIndex() == 1 ? 2 : 0;
    P.PriceStrategy = std::uint8_t(StatusCmb->currentIndex());
    // The request carries the whole set of client parameters, not just the three edited ones, so a
    // field added to it also needs its copy from the record here.
    P.Name = T->Name;
    P.Patronimic = T->Patronymic;
    P.Surname = T->Surname;
    P.Country = T->Country;
    P.Region = T->Region;
    P.City = T->City;
    // A masked address goes back as the server masked it.
    P.EMail = T->Email;
    P.Address = T->Address;
    P.Index = T->Index;
    P.Leverage = T->Leverage;
    P.TradingPermision = T->TradePermission;
    P.StopOut = T->StopOut;
    P.DepositPercent = T->PercentOnFreeDeposit;
    P.MinDeposit = T->MinDeposit;
    P.MaxOrdersCount = T->OrderLevel;
    P.Comment = T->Comment;
    // The settings this dialog does not show go as the account has them; group 0 keeps the group.
    P.GroupID = 0;
    P.SpendBonuses = T->SpendBonuses;
    P.ShowBonuses = T->ShowBonuses;
    P.TradeWithRobots = T->TradeWithRobots;
    P.AllowAuthorization = std::uint8_t(T->AllowAuthorizationMobileApp);
    LockForm();
    // Begin runs while the arguments are evaluated, so the wait is already in place when the
    // request leaves and its answer handler goes along with it.
    Server->Broker_ChangeClientData(FTraderID, P, FWait->Begin(1062, FMain.AnswerHandler()), mptHigh, 1);
}

// Locking and unlocking share this list, so a control added here is covered by both. Both close
// buttons are in it, which means neither can be used while the form is locked.
QList<QWidget*> TEditClientHedgeForm::Controls() const {
    return {DelayEdt, StatusCmb, StrategyCmb, ChangeBtn, CloseBtn, BtnClose};
}

void TEditClientHedgeForm::LockForm() {
    SetControlsEnabled(Controls(), false);
}

// Change comes back enabled as well, so the same values can be sent again without a new edit.
void TEditClientHedgeForm::UnLockForm() {
    SetControlsEnabled(Controls(), true);
}

TEditClientHedgeForm* ShowEditClientHedgeForm(QWidget* Owner, IMainForm& Main, int TraderID) {
    // The account is checked before an existing dialog is touched, so a call with an unknown ID
    // leaves that one open.
    if (TraderID < 0 || !Main.Data || !Main.Data->MainFilter()->GetTraderByID(TraderID))
        return nullptr;
    if (EditClientHedgeForm) {
        // A visible dialog that is locked is returned as it is, whichever account was asked for,
        // because deleting it would drop the form in the middle of its request. An unlocked or
        // hidden one is replaced.
        if (EditClientHedgeForm->isVisible() && Main.LockedWindows().IsLocked(EditClientHedgeForm->ClassName()))
            return EditClientHedgeForm;
        delete EditClientHedgeForm.data();
    }
    auto* Form = new TEditClientHedgeForm(Owner, Main, TraderID);
    EditClientHedgeForm = Form;
    // Modality has to be set before show(), since Qt does not apply it to a window that is already
    // visible.
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
