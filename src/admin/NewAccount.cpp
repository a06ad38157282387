/*
 * Builds the window that opens a new trading account or edits an existing one, and sends the
 * result to the server. The constructor creates the fields, fills them from the model and only
 * then attaches the handlers; from there an edit marks its field where it has a check and ends in
 * CheckMainButton, which decides whether saving is offered. MainBtnClick checks again, collects
 * the fields into one parameter record, locks the form and sends, with FWait following the request
 * until its answer. FIsCreateTrader picks between the two modes, FPending marks a save under way,
 * and FReadOnly keeps the fields off for users without the right to modify. Accounts and groups
 * are looked up in the model at the time of use rather than kept as pointers.
 */
#include "admin/NewAccount.h"
#include "windows/HeldRequests.h"
#include "admin/EditorWait.h"

#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/PasswordPolicy.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/windows/SystemMessage.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so ShowNewAccountForm can
// test it without a dangling pointer.
QPointer<TNewAccountForm> NewAccountForm;
// Stays -1 until MainBtnClick has handed over a request for a new account, then holds the group
// that request named.
int NewAccountGroupID = -1;

namespace {

// Text that may stand in the email field in place of an address: IsEmailValid accepts it, and the
// constructor and UnLockForm switch the field off when an existing account holds it.
const QString cNotAllowed = QStringLiteral("Not allowed");
// A position counted from zero in LeverageItems (1, 5, 10, 33, 40, 50, 100), so adding or removing
// an item before 100 there shifts the default.
constexpr int cDefaultLeverageItem = 6; // "1:100"

// Creates a text field owned by Parent; MaxLength caps what can be entered, such as 65 characters
// for a name.
TKELMSpinEdit* MakeTextEdit(QWidget* Parent, const char* Name, int MaxLength) {
    auto* E = new TKELMSpinEdit(Parent);
    E->setObjectName(QLatin1String(Name));
    E->SetSpinType(kstString);
    E->SetMaxLength(MaxLength);
    E->setFixedHeight(TKELMSpinEdit::FixedHeight);
    return E;
}

// Creates a whole-number field with both bounds enforced. Digits has to be wide enough for Max: 9
// for 999999999, 6 for the delay's 120000.
TKELMSpinEdit* MakeIntEdit(QWidget* Parent, const char* Name, int Min, int Max, int Digits) {
    auto* E = new TKELMSpinEdit(Parent);
    E->setObjectName(QLatin1String(Name));
    E->SetSpinType(kstInteger);
    E->ValueConstraints().SetMinInteger(Min);
    E->ValueConstraints().SetMaxInteger(Max);
    E->SetIsCheckMinValue(true);
    E->SetIsCheckMaxValue(true);
    // A minus sign is accepted only where the range goes below zero, which here is DelayEdit with
    // its minimum of -1.
    E->SetSigned(Min < 0);
    E->SetMaxDigitLength(Digits);
    E->setFixedHeight(TKELMSpinEdit::FixedHeight);
    return E;
}

QComboBox* MakeCombo(QWidget* Parent, const char* Name) {
    auto* C = new QComboBox(Parent);
    C->setObjectName(QLatin1String(Name));
    C->setMaxVisibleItems(5);
    return C;
}

// A typed single quote becomes a double quote: the server keeps texts between single quotes.
void ReplaceQuoteKey(TKELMSpinEdit* Edit) {
    // Key is passed by reference, so changing it here replaces the character about to be typed.
    Edit->OnKeyPress = [](QWidget*, QChar& Key) {
        if (Key == QLatin1Char('\''))
            Key = QLatin1Char('"');
    };
}

// Reads the number after the colon: in "1:200" the colon is at 1, the text from 2 is "200", the
// result 200. Without a colon indexOf gives -1, so reading starts at 0 and takes the whole text;
// text that is no number gives 0.
int LeverageOf(const QString& Text) {
    return Text.mid(Text.indexOf(QLatin1Char(':')) + 1).toInt();
}

} // namespace

// The items must stay in ascending order: the constructor walks them from the start to find where
// a leverage missing from the list belongs.
QStringList LeverageItems() {
    QStringList Items;
    for (int L : {1, 5, 10, 33, 40, 50, 100, 200, 400, 500, 1000})
        Items << QStringLiteral("1:%1").arg(L);
    return Items;
}

// TraderID -1 means a new account, another value the account to edit. The order matters: widgets,
// defaults, the account's values over them, the group list, and the handlers last, so that filling
// the fields does not count as editing.
TNewAccountForm::TNewAccountForm(QWidget* AOwner, IMainForm& Main, int TraderID)
    : TServerMessageDependingWindow(AOwner), FMain(Main),
      FWait(new TEditorWait(this, Main, WindowClassOf<TNewAccountForm>())) {
    FWait->SetAsked(cRWAskedAccount);
    // The account as listed holds everything the editor shows: its change went through.
    FWait->ListedNow = [this] { return Trader() && !IsChanged(); };
    setObjectName(QStringLiteral("NewAccountForm"));
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait);
    CaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;

    QGridLayout* G = Frame.AddFieldBody(QMargins(16, 8, 16, 8), 6);
    QWidget* Body = Frame.Body;
    G->setHorizontalSpacing(12);
    NameEdit = MakeTextEdit(Body, "NameEdit", 65);
    SurnameEdit = MakeTextEdit(Body, "SurnameEdit", 65);
    PatronymicEdit = MakeTextEdit(Body, "PatronymicEdit", 65);
    EmailEdit = MakeTextEdit(Body, "EmailEdit", 255);
    CountryEdit = MakeTextEdit(Body, "CountryEdit", 50);
    RegionEdit = MakeTextEdit(Body, "RegionEdit", 50);
    CityEdit = MakeTextEdit(Body, "CityEdit", 50);
    IndexEdit = MakeTextEdit(Body, "IndexEdit", 11);
    AddressEdit = MakeTextEdit(Body, "AddressEdit", 100);
    CommentEdit = MakeTextEdit(Body, "CommentEdit", 255);
    PasswordEdit = MakeTextEdit(Body, "PasswordEdit", 15);
    InvestorPasswordEdit = MakeTextEdit(Body, "InvestorPasswordEdit", 15);
    ChangePasswordBtn = new QPushButton(Body);
    ChangePasswordBtn->setObjectName(QStringLiteral("ChangePasswordBtn"));
    GroupNameCbb = MakeCombo(Body, "GroupNameCbb");
    LiverangeCbb = MakeCombo(Body, "LiverangeCbb");
    StopoutEdit = MakeIntEdit(Body, "StopoutEdit", 0, 999999999, 9);
    MaxOrdersEdit = MakeIntEdit(Body, "MaxOrdersEdit", 0, 999999999, 9);
    MinDepositEdit = MakeIntEdit(Body, "MinDepositEdit", 0, 999999999, 9);
    // Money, in whole units: typed as it comes and read as every amount is, so that a separator or
    // cents are refused on the field with the reason, never joined into a larger sum.
    MinDepositEdit->SetTypedAmount(0);
    DelayEdit = MakeIntEdit(Body, "DelayEdit", -1, 120000, 6);
    StatusEditCbb = MakeCombo(Body, "StatusEditCbb");
    TradeRobotsCbb = MakeCombo(Body, "TradeRobotsCbb");
    SettingsMobileAppCbb = MakeCombo(Body, "SettingsMobileAppCbb");
    CheckTrade = new QCheckBox(Body);
    CheckTrade->setObjectName(QStringLiteral("CheckTrade"));
    CheckShowBonuses = new QCheckBox(Body);
    CheckShowBonuses->setObjectName(QStringLiteral("CheckShowBonuses"));
    CheckTradeBonuses = new QCheckBox(Body);
    CheckTradeBonuses->setObjectName(QStringLiteral("CheckTradeBonuses"));
    // The same texts are passed through TrimAndReplaceQuotes when ClientParams collects them,
    // except the index, which is just trimmed there.
    for (TKELMSpinEdit* E :
         {NameEdit, PatronymicEdit, SurnameEdit, CountryEdit, RegionEdit, CityEdit, IndexEdit, AddressEdit, CommentEdit})
        ReplaceQuoteKey(E);

    // Left column: the person; right column: the trading settings.
    const struct {
        // Becomes the label's object name, by which InitLang finds it to set the caption; the two
        // tables must spell it alike.
        const char* Label;
        QWidget* Field;
        int Column;
        // Adds just the red star. What a save really demands is decided in IsFormValid,
        // CheckMainButton and MainBtnClick.
        bool Required;
    } Rows[] = {
        {"NameLbl", NameEdit, 0, true},
        {"SurnameLbl", SurnameEdit, 0, true},
        {"PatronymicLbl", PatronymicEdit, 0, false},
        {"EmailLbl", EmailEdit, 0, true},
        {"CountryLbl", CountryEdit, 0, true},
        {"RegionLbl", RegionEdit, 0, false},
        {"CityLbl", CityEdit, 0, false},
        {"IndexLbl", IndexEdit, 0, false},
        {"AddressLbl", AddressEdit, 0, false},
        {"CommentLbl", CommentEdit, 0, false},
        {"PasswordLbl", PasswordEdit, 0, true},
        {"InvestorPasswordLbl", InvestorPasswordEdit, 0, false},
        {"GroupNameLbl", GroupNameCbb, 1, false},
        {"LiverangeLbl", LiverangeCbb, 1, false},
        {"StopoutLbl", StopoutEdit, 1, false},
        {"MaxOrdersLbl", MaxOrdersEdit, 1, false},
        {"MinDepositLbl", MinDepositEdit, 1, false},
        {"DelayLbl", DelayEdit, 1, false},
        {"StatusLbl", StatusEditCbb, 1, false},
        {"TradeRobotsLbl", TradeRobotsCbb, 1, false},
        {"SettingsMobileAppLbl", SettingsMobileAppCbb, 1, false},
    };
    // The next free row of the left and the right column, counted separately because the columns
    // differ in length.
    int Row[2] = {0, 0};
    for (const auto& R : Rows) {
        auto* Caption = new QWidget(Body);
        auto* CH = new QHBoxLayout(Caption);
        CH->setContentsMargins(0, 0, 0, 0);
        CH->setSpacing(3);
        auto* Label = new QLabel(Caption);
        Label->setObjectName(QLatin1String(R.Label));
        CH->addWidget(Label);
        if (R.Required) {
            auto* Star = new QLabel(QStringLiteral("*"), Caption);
            Star->setStyleSheet(QStringLiteral("color:red;"));
            Star->setAlignment(Qt::AlignTop);
            CH->addWidget(Star);
        }
        CH->addStretch(1);
        // A form column takes two grid columns, caption then field: column 0 uses 0 and 1, column
        // 1 uses 2 and 3.
        const int C = R.Column * 2;
        G->addWidget(Caption, Row[R.Column], C);
        G->addWidget(R.Field, Row[R.Column], C + 1);
        R.Field->setMinimumWidth(190);
        ++Row[R.Column];
        // The change button shares the grid cell of the password field. Row[0] has already moved
        // on, hence the -1 to get back to the same row; the visibility set further down shows one
        // of the two.
        if (R.Field == PasswordEdit) {
            PasswordLbl = Label;
            G->addWidget(ChangePasswordBtn, Row[0] - 1, 1);
        } else if (R.Field == InvestorPasswordEdit) {
            InvestorPasswordLbl = Label;
            Caption->setObjectName(QStringLiteral("InvestorPasswordCaption"));
        } else if (R.Field == TradeRobotsCbb) {
            TradeRobotsLbl = Label;
        } else if (R.Field == SettingsMobileAppCbb) {
            SettingsMobileAppLbl = Label;
        }
    }
    auto* Checks = new QVBoxLayout;
    Checks->setSpacing(10);
    Checks->addWidget(CheckTrade);
    Checks->addWidget(CheckShowBonuses);
    Checks->addWidget(CheckTradeBonuses);
    // The check boxes go under the right column's nine rows: they start at row 9 and span three
    // rows and two grid columns.
    G->addLayout(Checks, Row[1], 2, 3, 2);
    // The first row below both columns takes the spare height, so the fields stay together at the
    // top. With 12 rows on the left and 9 + 3 on the right that is row 12.
    G->setRowStretch(std::max(Row[0], Row[1] + 3), 1);
    Frame.AddButtons({{&MainBtn, "MainBtn"}, {&CancelBtn, "CancelBtn"}}, QStringLiteral("BottomPnl"));

    // Construction.
    SettingsMobileAppCbb->addItems({cAAMAForbidden, cAAMAAllowed, cAAMAAllowedBeforeReconnection,
                                    cAAMAForbiddenBeforeReconnection});
    SettingsMobileAppCbb->setCurrentIndex(2); // allowed before reconnecting
    TradeRobotsCbb->addItems({cTWRForbidden, cTWRAllowed, cTWRGroupPriority});
    TradeRobotsCbb->setCurrentIndex(0);
    LiverangeCbb->addItems(LeverageItems());
    LiverangeCbb->setCurrentIndex(cDefaultLeverageItem);
    StatusEditCbb->addItems({QStringLiteral("Free"), QStringLiteral("Prof"), QStringLiteral("Adaptive")});
    StatusEditCbb->setCurrentIndex(0);
    StopoutEdit->SetIntValue(20);
    MaxOrdersEdit->SetIntValue(20);
    FTraderID = TraderID;
    // Fixed for the life of the form. Trader() returns null in this mode, so code that needs the
    // account is skipped when creating.
    FIsCreateTrader = TraderID == -1;
    DelayEdit->SetIntValue(1000);
    MinDepositEdit->SetIntValue(0);
    CheckTrade->setChecked(true);
    CheckShowBonuses->setChecked(false);
    CheckTradeBonuses->setChecked(false);
    // Hidden boxes still count: ClientParams reads them whether shown or not, so an existing
    // account's bonus settings go back as they were loaded.
    CheckShowBonuses->setVisible(FMain.UseBonuses);
    CheckTradeBonuses->setVisible(FMain.UseBonuses);
    // Shown for user ID 99 alone. For other users the loaded or default choice is still sent with
    // the save.
    SettingsMobileAppLbl->setVisible(FMain.UserID == 99);
    SettingsMobileAppCbb->setVisible(FMain.UserID == 99);
    // Caption and button text for a new account; the block below replaces them once an existing
    // account is found.
    FormCaption->setText(cNCBFCaption);
    MainBtn->setText(cMBCreate);

    if (!FIsCreateTrader) {
        if (const Structure::TTrader* T = Trader()) {
            // Right 202 decides whether the account can be edited here or just viewed.
            const bool CanModify = FMain.Access.IsInRights(202);
            FTraderID = T->ID();
            FormCaption->setText(cWNDNEdit + QStringLiteral(" #") + QString::number(FTraderID));
            NameEdit->SetText(T->Name);
            SurnameEdit->SetText(T->Surname);
            PatronymicEdit->SetText(T->Patronymic);
            EmailEdit->SetText(T->Email);
            CountryEdit->SetText(T->Country);
            RegionEdit->SetText(T->Region);
            CityEdit->SetText(T->City);
            IndexEdit->SetText(T->Index);
            AddressEdit->SetText(T->Address);
            CommentEdit->SetText(T->Comment);
            // The combo index is the stored value itself, so the order of the items added above
            // must match the values of AllowAuthorizationMobileApp. The status and robots combos
            // work the same way.
            SettingsMobileAppCbb->setCurrentIndex(int(T->AllowAuthorizationMobileApp));
            // A leverage the list lacks is offered as it is, so that a save keeps it.
            const QString Leverage = QStringLiteral("1:%1").arg(T->Leverage);
            int At = LiverangeCbb->findText(Leverage);
            if (At < 0 && T->Leverage > 0) {
                At = 0;
                // Stops at the first item that is not smaller, which keeps the list ascending. A
                // leverage of 75 passes 1, 5, 10, 33, 40 and 50 and stops at 100, so "1:75" goes
                // in at index 6; one above 1000 lands at the end.
                while (At < LiverangeCbb->count() && LeverageOf(LiverangeCbb->itemText(At)) < T->Leverage)
                    ++At;
                LiverangeCbb->insertItem(At, Leverage);
            }
            // At is still -1 when the account's leverage is not in the list and not above zero;
            // the default item then stays selected.
            if (At >= 0)
                LiverangeCbb->setCurrentIndex(At);
            StopoutEdit->SetIntValue(T->StopOut);
            MaxOrdersEdit->SetIntValue(T->OrderLevel);
            MinDepositEdit->SetIntValue(T->MinDeposit);
            DelayEdit->SetIntValue(T->Delay);
            StatusEditCbb->setCurrentIndex(T->PriceStrategyID);
            TradeRobotsCbb->setCurrentIndex(T->TradeWithRobots);
            CheckTrade->setChecked(T->TradePermission);
            CheckShowBonuses->setChecked(T->ShowBonuses);
            CheckTradeBonuses->setChecked(T->SpendBonuses);
            GroupNameCbb->setEnabled(CanModify);
            // The setting as it was when the editor opened. MainBtnClick compares against it to
            // refuse switching bonus spending off while positions are open.
            FSpendBonuses = T->SpendBonuses;
            // Handed to the password dialog when it is opened; ChangePassword refreshes it from
            // the model.
            FPasswordTrader = T->Password;
            MainBtn->setText(cMBChange);
            // The address is masked for this user, so it cannot be edited. The mask is sent back
            // as it is by ClientParams.
            if (EmailEdit->Text() == cNotAllowed)
                EmailEdit->setEnabled(false);
            if (!CanModify) {
                // Remembered because UnLockForm would otherwise switch the fields back on after a
                // lock.
                FReadOnly = true;
                MainBtn->hide();
                FormCaption->setText(cWNDNInfo + QStringLiteral(" #") + QString::number(FTraderID));
                ChangePasswordBtn->setEnabled(false);
                // The group combo is already off through CanModify. The robots and mobile combos
                // stay usable, but with the main button hidden a choice made there has no way to
                // be saved from this form.
                for (QWidget* W : Inputs())
                    if (W != GroupNameCbb && W != TradeRobotsCbb && W != SettingsMobileAppCbb)
                        W->setEnabled(false);
            }
        }
    }
    // Needs FIsCreateTrader and FTraderID as set above, since they decide which groups are offered
    // and which one is preselected.
    FillGroupNameList();
    PasswordEdit->setVisible(FIsCreateTrader);
    // The label's parent is the caption widget that also holds the red star, so both show or hide
    // together. This caption stays in both modes because the field and the change button share its
    // row.
    PasswordLbl->parentWidget()->setVisible(true);
    InvestorPasswordLbl->parentWidget()->setVisible(FIsCreateTrader);
    InvestorPasswordEdit->setVisible(FIsCreateTrader);
    ChangePasswordBtn->setVisible(!FIsCreateTrader);
    InitLang();
    // Taken after the caption is final, so the title carries the account number where there is
    // one.
    setWindowTitle(FormCaption->text());

    connect(MainBtn, &QPushButton::clicked, this, [this] { MainBtnClick(); });
    // The dialog gets the editor's parent as its own and runs modally inside exec. Creating it may
    // give null, in which case the click does nothing.
    connect(ChangePasswordBtn, &QPushButton::clicked, this, [this] {
        if (TChangePasswordForm* Form =
                CreateChangePasswordForm(FMain, parentWidget(), FTraderID, FPasswordTrader, true, false))
            Form->exec();
    });
    connect(GroupNameCbb, &QComboBox::currentIndexChanged, this, [this] { GroupNameCbbChange(); });
    for (QComboBox* C : {LiverangeCbb, StatusEditCbb, TradeRobotsCbb, SettingsMobileAppCbb})
        connect(C, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    for (QCheckBox* C : {CheckTrade, CheckShowBonuses, CheckTradeBonuses})
        connect(C, &QCheckBox::toggled, this, [this] { EditChange(); });
    // These texts are checked on leaving the field as well as on change, so that a field passed
    // over while empty is marked too.
    for (TKELMSpinEdit* E : {NameEdit, SurnameEdit, CountryEdit}) {
        E->OnChange = [this](TKELMSpinEdit* S) {
            CheckRequired(S);
            EditChange();
        };
        E->OnExit = [this](TKELMSpinEdit* S) {
            CheckRequired(S);
            EditChange();
        };
    }
    // Number fields are checked on change alone; they start with a value, so an empty one comes
    // from editing.
    for (TKELMSpinEdit* E : {StopoutEdit, MaxOrdersEdit, MinDepositEdit, DelayEdit})
        E->OnChange = [this](TKELMSpinEdit* S) {
            CheckRequired(S);
            EditChange();
        };
    EmailEdit->OnChange = [this](TKELMSpinEdit*) {
        CheckEmail();
        EditChange();
    };
    // Copies the handler as it stands, so it has to follow the assignment of OnChange. The
    // password field below does the same.
    EmailEdit->OnExit = EmailEdit->OnChange;
    // PasswordEditChange also looks at the investor password, since the two may not be equal.
    PasswordEdit->OnChange = [this](TKELMSpinEdit*) {
        PasswordEditChange();
        EditChange();
    };
    PasswordEdit->OnExit = PasswordEdit->OnChange;
    InvestorPasswordEdit->OnChange = [this](TKELMSpinEdit*) {
        InvestorPasswordEditChange();
        EditChange();
    };
    for (TKELMSpinEdit* E : {PatronymicEdit, RegionEdit, CityEdit, IndexEdit, AddressEdit, CommentEdit})
        E->OnChange = [this](TKELMSpinEdit*) { EditChange(); };
    // Until here CheckMainButton returns at once, so a half-filled form never decides the button's
    // state.
    FLoading = false;
    // FillGroupNameList blocks the combo's signals, so the preselected group has to be applied by
    // hand: this sets FGroupName and the visibility of the robots row, and gives the button its
    // first real state.
    GroupNameCbbChange();
    // Comes last, when it is settled which rows are visible.
    adjustSize();
}

// Sets the captions by looking the labels up by object name. A name with no matching label is
// skipped silently, so a new row needs an entry both here and in the constructor's table.
void TNewAccountForm::InitLang() {
    const struct {
        const char* Label;
        const QString& Text;
    } Captions[] = {
        {"NameLbl", cWCTAccountListFormName},
        {"SurnameLbl", cWCTAccountListFormSurname},
        {"PatronymicLbl", cWCTAccountListFormPatr},
        {"EmailLbl", cWCTAccountListFormEmail},
        {"CountryLbl", cWCTAccountListFormCountry},
        {"RegionLbl", cWCTAccountListFormRegion},
        {"CityLbl", cWCTAccountListFormCity},
        {"IndexLbl", cWCTAccountListFormIndex},
        {"AddressLbl", cWCTAccountListFormAddress},
        {"CommentLbl", cWCTOperationDepositComment},
        {"PasswordLbl", cLPFPAss},
        {"InvestorPasswordLbl", cCPInvestorPassword},
        {"GroupNameLbl", cGFCaption},
        {"LiverangeLbl", cWCTAccountListFormLeverage},
        {"StopoutLbl", cNCBFStopOut},
        {"MaxOrdersLbl", cNCBFMaxOrders},
        {"MinDepositLbl", cNCBFMinDeposit},
        {"DelayLbl", cWCTAccountListFormDelay},
        {"StatusLbl", cWCTQuoteStatus},
        {"TradeRobotsLbl", cTWRTradeWithRobots},
        {"SettingsMobileAppLbl", cAAMASettingConnectMobileApp},
    };
    for (const auto& C : Captions)
        if (auto* L = findChild<QLabel*>(QLatin1String(C.Label)))
            L->setText(C.Text);
    ChangePasswordBtn->setText(cMBChange);
    CheckTrade->setText(cALSFtradePermitions);
    CheckShowBonuses->setText(cNCBFShowBonuses);
    CheckTradeBonuses->setText(cNCBFSpendBonuses);
    CancelBtn->setText(cCancel);
}

// Looks the account up by ID on each call. Null when creating, when the model or its filter is
// absent, or when the account is not found, so callers have to test it; the pointer should not be
// kept across a reload.
Structure::TTrader* TNewAccountForm::Trader() const {
    if (FIsCreateTrader || !FMain.Data || !FMain.Data->MainFilter())
        return nullptr;
    return FMain.Data->MainFilter()->GetTraderByID(FTraderID);
}

Structure::TGroup* TNewAccountForm::TraderGroup() const {
    const Structure::TTrader* T = Trader();
    if (!T || !FMain.Data)
        return nullptr;
    // The model's group list comes first; the group object attached to the account serves only if
    // the list does not have the ID. The result can still be null.
    Structure::TGroup* G = FMain.Data->Groups()->GetByID(T->GroupID);
    return G ? G : T->Group.get();
}

// Keeps the group's name rather than the longer description shown in the combo; MainBtnClick finds
// the group by it.
void TNewAccountForm::SetGroupName(const QString& Value) {
    if (FGroupName != Value)
        FGroupName = Value;
}

// Rebuilds the list of groups on offer and preselects the account's own. Without a model the list
// is left empty.
void TNewAccountForm::FillGroupNameList() {
    // Clearing and filling would otherwise run GroupNameCbbChange for passing selections.
    const QSignalBlocker Block(GroupNameCbb);
    GroupNameCbb->clear();
    if (!FMain.Data)
        return;
    const Structure::TGroups& Groups = *FMain.Data->Groups();
    // Null when creating, so exactly one of the two conditions below applies: an existing account
    // is offered groups compatible with its own in demo flag, trading in money and deposit
    // currency, a new one the groups whose trade type is available.
    const Structure::TGroup* Own = TraderGroup();
    for (int ID : GetSortedGroupIDs(Groups)) {
        const Structure::TGroup* G = Groups.GetByID(ID);
        if (!G)
            continue;
        if ((Own && IsGroupCompatible(G, Own->GroupIsDemo, Own->TradingInMoney, Own->DepositCurrency)) ||
            (FIsCreateTrader && IsGroupTradeTypeAvailable(*FMain.Data, G)))
            GroupNameCbb->addItem(G->GetCharactersDescription());
    }
    if (GroupNameCbb->count() > 0)
        GroupNameCbb->setCurrentIndex(0);
    // Found by the same description the items were added with. If it is not among them, the first
    // item stays selected.
    if (Own) {
        const int At = GroupNameCbb->findText(Own->GetCharactersDescription());
        if (At >= 0)
            GroupNameCbb->setCurrentIndex(At);
    }
}

void TNewAccountForm::GroupNameCbbChange() {
    if (!FMain.Data)
        return;
    // The combo stores no IDs, so the group is found again by its shown description. If none
    // matches, FGroupName keeps its earlier value.
    const Structure::TGroup* G = FMain.Data->Groups()->GetByCharactersDescription(GroupNameCbb->currentText());
    if (G) {
        SetGroupName(G->Name);
        // The robots setting is hidden for groups trading in money. Its index is still read by
        // IsChanged and ClientParams.
        TradeRobotsLbl->setVisible(!G->TradingInMoney);
        TradeRobotsCbb->setVisible(!G->TradingInMoney);
    }
    EditChange();
}

// Takes the password from the model again, so that the password dialog does not start from an
// outdated one. Without an account the old value stays.
void TNewAccountForm::ChangePassword() {
    if (const Structure::TTrader* T = Trader())
        FPasswordTrader = T->Password;
}

void TNewAccountForm::UpdateTrader() {
    // The account is looked up by ID each time; a reload leaves nothing to re-point.
    ChangePassword();
}

// Writes a change out as named values, so that it can be described while its outcome is open. Both
// passwords are left out. A field added to the request has to be added here as well to be part of
// that text.
QString TNewAccountForm::HeldFixed(const Unit_QueryTypes::TRealClientParams& P) {
    // One helper for numbers and flags: they pass through double, so a flag becomes 1 or 0 and a
    // small integer type prints as a number, not a character. With 15 significant digits 999999999
    // comes out in full, without an exponent.
    const auto N = [](double Value) { return QString::number(Value, 'g', 15); };
    return HeldFixedText({{QStringLiteral("name"), P.Name},
                          {QStringLiteral("surname"), P.Surname},
                          {QStringLiteral("patronymic"), P.Patronimic},
                          {QStringLiteral("email"), P.EMail},
                          {QStringLiteral("country"), P.Country},
                          {QStringLiteral("region"), P.Region},
                          {QStringLiteral("city"), P.City},
                          {QStringLiteral("index"), P.Index},
                          {QStringLiteral("address"), P.Address},
                          {QStringLiteral("comment"), P.Comment},
                          {QStringLiteral("group"), N(P.GroupID)},
                          {QStringLiteral("leverage"), N(P.Leverage)},
                          {QStringLiteral("stop out"), N(P.StopOut)},
                          {QStringLiteral("orders"), N(P.MaxOrdersCount)},
                          {QStringLiteral("min deposit"), N(P.MinDeposit)},
                          {QStringLiteral("delay"), N(P.Delay)},
                          {QStringLiteral("strategy"), N(P.PriceStrategy)},
                          {QStringLiteral("robots"), N(P.TradeWithRobots)},
                          {QStringLiteral("trade"), N(P.TradingPermision)},
                          {QStringLiteral("show bonuses"), N(P.ShowBonuses)},
                          {QStringLiteral("spend bonuses"), N(P.SpendBonuses)},
                          {QStringLiteral("mobile"), N(P.AllowAuthorization)}});
}

bool TNewAccountForm::IsHeld() const {
    return FWait->Held();
}

// Returns true when the listed account is the one being saved and equals the fields; the ID comes
// as text and is trimmed before comparing.
bool TNewAccountForm::TakeListed(const QString& TraderID) {
    // The account as listed now holds everything the held (or still unanswered) change fixed: it was
    // this editor's. The server may list it before its answer comes on the other connection; that
    // answer then tells the outcome.
    if (!(FWait->Watching() || FWait->Waiting()) || !Trader() ||
        QString::number(Trader()->ID()) != TraderID.trimmed() || IsChanged())
        return false;
    // A held change is settled by the listing. One still waiting is left alone although the result
    // is true, since its answer is yet to come.
    if (FWait->Watching())
        FWait->Listed();
    return true;
}

// Message 19 refreshes the password and lets a listed account settle an open change; 1062 and 1078
// are the codes this form's own saves use, for a change and for a new account.
void TNewAccountForm::RefreshOnMessage(int MessCode) {
    switch (MessCode) {
    case 19:
        ChangePassword();
        if (Trader())
            TakeListed(QString::number(Trader()->ID()));
        break;
    case 1062:
    case 1078:
        // Only the answer to this editor's own save releases it (the coverage dialog and the
        // deposit window send 1062 too).
        if (!FPending || FWait->Waiting())
            break;
        // The order matters: UnLockForm ends in CheckMainButton, which may switch the button on
        // while the model still holds the old values. Switching it off comes last so that the save
        // just answered is not offered again.
        FMain.LockedWindows().Unlock(ClassName());
        UnLockForm();
        MainBtn->setEnabled(false);
        break;
    default:
        break;
    }
}

// The fields that LockForm, UnLockForm and the read-only mode switch together. A new field missing
// here would stay editable while a save is under way. ChangePasswordBtn is not in the list and is
// handled separately by each of them.
QList<QWidget*> TNewAccountForm::Inputs() const {
    return {NameEdit,       SurnameEdit,    PatronymicEdit,       EmailEdit,     CountryEdit,      RegionEdit,
            CityEdit,       IndexEdit,      AddressEdit,          CommentEdit,   PasswordEdit,     InvestorPasswordEdit,
            GroupNameCbb,   LiverangeCbb,   StopoutEdit,          MaxOrdersEdit, MinDepositEdit,   DelayEdit,
            StatusEditCbb,  TradeRobotsCbb, SettingsMobileAppCbb, CheckTrade,    CheckShowBonuses, CheckTradeBonuses};
}

// FPending goes up with the lock, and from then on CheckMainButton and MainBtnClick refuse a
// second save.
void TNewAccountForm::LockForm() {
    FPending = true;
    for (QWidget* W : Inputs())
        W->setEnabled(false);
    ChangePasswordBtn->setEnabled(false);
    MainBtn->setEnabled(false);
}

// Does nothing unless LockForm came first, so a repeated call does no harm to the fields' states.
void TNewAccountForm::UnLockForm() {
    if (!FPending)
        return;
    // Must be cleared before CheckMainButton at the end, which keeps the button off as long as a
    // save is pending.
    FPending = false;
    if (!FReadOnly) {
        // Switches on the whole list, then takes back the exceptions: the group needs right 202
        // unless the account is new, and a masked email of an existing account stays off.
        for (QWidget* W : Inputs())
            W->setEnabled(true);
        ChangePasswordBtn->setEnabled(true);
        GroupNameCbb->setEnabled(FIsCreateTrader || FMain.Access.IsInRights(202));
        EmailEdit->setEnabled(!(Trader() && EmailEdit->Text() == cNotAllowed));
    }
    CheckMainButton();
}

void TNewAccountForm::showEvent(QShowEvent* Event) {
    TServerMessageDependingWindow::showEvent(Event);
    CheckMainButton();
}

void TNewAccountForm::closeEvent(QCloseEvent* Event) {
    TServerMessageDependingWindow::closeEvent(Event);
}

// --- Field checks ---

bool TNewAccountForm::IsEmailValid(const QString& Email) {
    // Compiled once and shared by later calls. The part after the last dot must be at least two
    // letters, so an ending of ".c" fails and ".com" passes.
    static const QRegularExpression Pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString Text = Email.trimmed();
    // Empty counts as valid here, so an untouched field is not marked. MainBtnClick still refuses
    // an empty address, because it looks for the "@".
    return Text.isEmpty() || Text == cNotAllowed || Pattern.match(Text).hasMatch();
}

void TNewAccountForm::CheckRequired(TKELMSpinEdit* Edit) {
    // An emptied field says so, as the editors' notices do; an amount that does not read says why.
    QString Refusal = Edit->TypedAmountRefusal();
    if (Refusal.isEmpty() && Edit->Text().trimmed().isEmpty())
        Refusal = cMFEmptyField;
    // Set on each check, so an empty refusal also clears the hint and the mark left from before.
    Edit->SetHint(Refusal);
    Edit->SetIsHasError(!Refusal.isEmpty());
}

void TNewAccountForm::CheckEmail() {
    const bool Valid = IsEmailValid(EmailEdit->Text());
    EmailEdit->SetHint(Valid ? QString() : QString(cWCTAccountListFormErrormail));
    EmailEdit->SetIsHasError(!Valid);
}

// Checks the account password, then the investor password again, because a change here can make
// the two equal or different without the other field being touched.
void TNewAccountForm::PasswordEditChange() {
    const bool Ok = CheckPasswordPolicy(PasswordEdit->Text(), false);
    PasswordEdit->SetIsHasError(!Ok);
    PasswordEdit->SetHint(Ok ? QString() : cNAPasswordHint);
    const QString Investor = InvestorPasswordEdit->Text();
    if (!Investor.isEmpty()) {
        // Lifts a mark that may be left from an equality now gone. An investor password that fails
        // the policy keeps the mark its own handler gave it.
        if (CheckPasswordPolicy(Investor, false)) {
            InvestorPasswordEdit->SetIsHasError(false);
            InvestorPasswordEdit->SetHint(QString());
        }
        // Runs after the clearing above so that equality has the last word. Case and outer spaces
        // do not count: "Word1" and "word1 " are the same here.
        if (Investor.trimmed().compare(PasswordEdit->Text().trimmed(), Qt::CaseInsensitive) == 0) {
            InvestorPasswordEdit->SetIsHasError(true);
            InvestorPasswordEdit->SetHint(cNAInvestorPasswordHint);
        }
    }
}

// Clears the mark first and sets it again if needed. An empty investor password is fine, as the
// account may go without one.
void TNewAccountForm::InvestorPasswordEditChange() {
    InvestorPasswordEdit->SetIsHasError(false);
    InvestorPasswordEdit->SetHint(QString());
    const QString Investor = InvestorPasswordEdit->Text();
    if (!Investor.isEmpty() &&
        (!CheckPasswordPolicy(Investor, false) ||
         Investor.compare(PasswordEdit->Text().trimmed(), Qt::CaseInsensitive) == 0)) {
        InvestorPasswordEdit->SetIsHasError(true);
        InvestorPasswordEdit->SetHint(cNAInvestorPasswordHint);
    }
}

void TNewAccountForm::EditChange() {
    CheckMainButton();
}

// Covers the required texts, the numbers and the email, in both modes. The passwords matter only
// for a new account and are checked in CheckMainButton.
bool TNewAccountForm::IsFormValid() const {
    for (const TKELMSpinEdit* E : {NameEdit, SurnameEdit, CountryEdit, StopoutEdit, MaxOrdersEdit, MinDepositEdit, DelayEdit})
        if (E->Text().trimmed().isEmpty() || !E->TypedAmountRefusal().isEmpty())
            return false;
    // A field switched off, such as a masked address, is not held against the user, who could not
    // correct it.
    return !EmailEdit->isEnabled() || IsEmailValid(EmailEdit->Text());
}

int TNewAccountForm::Leverage() const {
    return LeverageOf(LiverangeCbb->currentText());
}

// Compares the fields with the account as the model holds it now. Besides the button, the wait's
// ListedNow and TakeListed rely on it to tell that a change has arrived, so a field left out here
// could be taken as saved too early. Also false when the account or its group is not found.
bool TNewAccountForm::IsChanged() const {
    const Structure::TTrader* T = Trader();
    const Structure::TGroup* G = TraderGroup();
    if (!T || !G)
        return false;
    const std::pair<const TKELMSpinEdit*, const QString*> Texts[] = {
        {NameEdit, &T->Name},       {SurnameEdit, &T->Surname}, {PatronymicEdit, &T->Patronymic},
        {EmailEdit, &T->Email},     {CountryEdit, &T->Country}, {RegionEdit, &T->Region},
        {CityEdit, &T->City},       {IndexEdit, &T->Index},     {AddressEdit, &T->Address},
        {CommentEdit, &T->Comment},
    };
    for (const auto& [Edit, Value] : Texts)
        if (Edit->Text().trimmed() != *Value)
            return true;
    // The group is compared by its shown description and the leverage by its number, so the
    // position of an inserted leverage item does not matter.
    return SettingsMobileAppCbb->currentIndex() != int(T->AllowAuthorizationMobileApp) ||
           GroupNameCbb->currentText() != G->GetCharactersDescription() || Leverage() != T->Leverage ||
           StopoutEdit->IntValue() != T->StopOut || MaxOrdersEdit->IntValue() != T->OrderLevel ||
           MinDepositEdit->IntValue() != T->MinDeposit || DelayEdit->IntValue() != T->Delay ||
           StatusEditCbb->currentIndex() != T->PriceStrategyID || TradeRobotsCbb->currentIndex() != T->TradeWithRobots ||
           CheckTrade->isChecked() != T->TradePermission || CheckShowBonuses->isChecked() != T->ShowBonuses ||
           CheckTradeBonuses->isChecked() != T->SpendBonuses;
}

// The one place that weighs the fields for the button: a new account needs valid fields and
// passwords, an existing one valid fields and at least one difference from the model.
void TNewAccountForm::CheckMainButton() {
    if (FLoading)
        return;
    // While a save waits for its answer nothing enables the button again.
    if (FPending) {
        MainBtn->setEnabled(false);
        return;
    }
    const bool Valid = IsFormValid();
    bool Enabled = false;
    if (FIsCreateTrader) {
        const QString Password = PasswordEdit->Text();
        const QString Investor = InvestorPasswordEdit->Text().trimmed();
        // The investor password may be empty; if given, it must meet the policy too and differ
        // from the account password.
        Enabled = Valid && CheckPasswordPolicy(Password, false) && Password != Investor &&
                  (Investor.isEmpty() || (CheckPasswordPolicy(Investor, false) && Investor != Password));
    } else {
        Enabled = Valid && IsChanged();
    }
    HoldOffButton(MainBtn, Enabled,
                  FirstRefusal({NameEdit, SurnameEdit, CountryEdit, EmailEdit, PasswordEdit, InvestorPasswordEdit,
                                StopoutEdit, MaxOrdersEdit, MinDepositEdit, DelayEdit}));
}

// --- Saving ---

void TNewAccountForm::Refuse(const QString& Text, int Ms, QWidget* Focus) {
    FMain.ShowNotice(Text, Ms, false);
    if (Focus)
        Focus->setFocus();
    // MainBtnClick switched the button off on entry. Nothing has been sent or locked at this
    // point, so it is given back for another try.
    MainBtn->setEnabled(true);
}

// Collects the fields into the request's record. GroupID is not set here: MainBtnClick fills it in
// once it has found the group.
Unit_QueryTypes::TRealClientParams TNewAccountForm::ClientParams() const {
    Unit_QueryTypes::TRealClientParams P;
    P.Name = TrimAndReplaceQuotes(NameEdit->Text());
    P.Patronimic = TrimAndReplaceQuotes(PatronymicEdit->Text());
    P.Surname = TrimAndReplaceQuotes(SurnameEdit->Text());
    P.Country = TrimAndReplaceQuotes(CountryEdit->Text());
    P.Region = TrimAndReplaceQuotes(RegionEdit->Text());
    P.City = TrimAndReplaceQuotes(CityEdit->Text());
    // A masked address goes back as the server masked it; the server knows its own mask.
    P.EMail = TrimAndReplaceQuotes(EmailEdit->Text());
    P.Address = TrimAndReplaceQuotes(AddressEdit->Text());
    P.Comment = TrimAndReplaceQuotes(CommentEdit->Text());
    P.Index = IndexEdit->Text().trimmed();
    P.Deposit = 0;
    P.Leverage = Leverage();
    P.TradingPermision = CheckTrade->isChecked();
    P.StopOut = StopoutEdit->IntValue();
    P.MinDeposit = MinDepositEdit->IntValue();
    P.MaxOrdersCount = MaxOrdersEdit->IntValue();
    P.Delay = DelayEdit->IntValue();
    P.DepositPercent = 0;
    // Passwords go along only with a new account; for an existing one they are changed through the
    // separate dialog.
    if (FIsCreateTrader) {
        P.ClientPassword = PasswordEdit->Text().trimmed();
        P.InvestorPassword = InvestorPasswordEdit->Text().trimmed();
    }
    P.SpendBonuses = CheckTradeBonuses->isChecked();
    P.ShowBonuses = CheckShowBonuses->isChecked();
    P.PriceStrategy = std::uint8_t(StatusEditCbb->currentIndex());
    P.TradeWithRobots = TradeRobotsCbb->currentIndex();
    P.AllowAuthorization = std::uint8_t(SettingsMobileAppCbb->currentIndex());
    const Structure::TTrader* T = Trader();
    // The editor has no field for this, so the account's own value is carried over to keep a save
    // from altering it; a new account gets 1.
    P.HedgeStrategyID = T ? T->HedgeStrategyID : 1;
    return P;
}

// Runs the checks in order, the first failure ending the save with its reason, then finds the
// group and the server, builds the record, locks and sends. No request leaves before the checks
// have passed and the wait allows it.
void TNewAccountForm::MainBtnClick() {
    if (FPending)
        return;
    // Off from the first click on. The exits below have to settle its state again, through Refuse,
    // CheckMainButton or directly.
    MainBtn->setEnabled(false);
    // Either right is enough, for a new account as for a change. Without both the click ends with
    // no notice.
    if (!FMain.Access.IsInRights(202) && !FMain.Access.IsInRights(201)) {
        CheckMainButton();
        return;
    }
    // The button stays off while the minimum deposit is refused; a save that comes all the same
    // says why and sends nothing.
    if (const QString Refusal = MinDepositEdit->TypedAmountRefusal(); !Refusal.isEmpty()) {
        FMain.ShowNotice(cNCBFMinDeposit + QStringLiteral(": ") + Refusal, 1000, false);
        MinDepositEdit->setFocus();
        CheckMainButton();
        return;
    }
    const QString Email = EmailEdit->Text().trimmed();
    // The masked text has no "@" and passes only for a user without right 220; with that right a
    // real address is demanded. An empty field fails in both cases.
    if ((FMain.Access.IsInRights(220) || Email != cNotAllowed) && !Email.contains(QLatin1Char('@'))) {
        Refuse(cWCTAccountListFormErrormail, 1000, EmailEdit);
        return;
    }
    const QString PassMust = cCPFPassMust + cCPFPassMust2 + cCPFPassMust3;
    if (FIsCreateTrader) {
        if (!CheckPasswordPolicy(PasswordEdit->Text(), false)) {
            Refuse(PassMust, 3000, PasswordEdit);
            return;
        }
        if (!InvestorPasswordEdit->Text().isEmpty() && !CheckPasswordPolicy(InvestorPasswordEdit->Text(), false)) {
            Refuse(PassMust, 3000, InvestorPasswordEdit);
            return;
        }
    }
    // For an existing account the investor field is hidden, so the comparison is skipped.
    if (InvestorPasswordEdit->isVisible() || FIsCreateTrader) {
        if (InvestorPasswordEdit->Text().trimmed() == PasswordEdit->Text().trimmed()) {
            Refuse(cSMTWrongPassword, 2000, InvestorPasswordEdit);
            return;
        }
    }
    Structure::TTrader* T = Trader();
    if (T) {
        // Counted at the time of the save, so positions opened while the editor was up are
        // included. An account without a position list counts as 0.
        FPositionsCount = T->Positions ? T->Positions->Count() : 0;
        FOptionPositionsLength = T->OptionPositions->Length();
        // Refuses just the step from on to off. With spending on at opening, the box now cleared
        // and one position open, the save stops; switching it on, or off with no positions, goes
        // through.
        if (FSpendBonuses && !CheckTradeBonuses->isChecked() && (FPositionsCount > 0 || FOptionPositionsLength > 0)) {
            Refuse(cMFNotChangeSpendBonuses, 3000, nullptr);
            return;
        }
    }
    const Structure::TGroups& Groups = *FMain.Data->Groups();
    // Looked up anew, since the group may have been renamed or deleted while the editor was open.
    // An existing account then falls back to its current group; a new one has none and gets the
    // notice.
    const Structure::TGroup* Group = Groups.GetByName(FGroupName);
    if (!Group)
        Group = TraderGroup();
    if (!Group) {
        // The editor's own question-free notice: modal over the editor, not the main window.
        ShowSystemMessage(this, cNCBGroupChangedOrDeleted, 4000, true);
        GroupNameCbb->setFocus();
        MainBtn->setEnabled(true);
        return;
    }
    TServerRequests* Server = FMain.Server();
    if (!Server) {
        // Nothing was sent: the manager is told so before Save is offered again.
        FMain.ShowNotice(cCUTnoConnectToServer, 5000, false);
        MainBtn->setEnabled(true);
        return;
    }
    Unit_QueryTypes::TRealClientParams P = ClientParams();
    P.GroupID = Group->ID;
    // An account in group 7 saved with group 7 sends 0, moved to group 9 it sends 9. For a new
    // account T is null and the chosen ID stays.
    if (T && Groups.GetFindGroupID(T->ID()) == Group->ID)
        P.GroupID = 0; // no change of group
    // An account found in the model makes this a change, otherwise a new account is opened.
    // RefreshOnMessage listens for the same two codes.
    const int Code = T ? 1062 : 1078;
    const int Account = T ? FTraderID : 0;
    // Has to follow the group decision above, because the text includes GroupID as it will be
    // sent.
    const QString Fixed = HeldFixed(P);
    // Asked before locking, so a refusal leaves the fields usable and sends nothing.
    if (!FWait->MaySend()) {
        CheckMainButton();
        return;
    }
    // Locked before sending: the fields and the button stay as sent until the answer.
    LockForm();
    // The wait begins before the request goes out, because the handler it returns has to travel
    // with the request to receive the answer.
    const TRequestAnswerHandler Answer = FWait->Begin(Code, FMain.AnswerHandler(), Account, Fixed);
    if (T) {
        Server->Broker_ChangeClientData(FTraderID, P, Answer, mptHigh, 1);
    } else {
        Server->Broker_OpenCountAndAddToGroups(P, Answer, mptHigh, 1);
        NewAccountGroupID = Group->ID;
    }
}

// Returns the open editor, a new one, or null with a notice when there is no model or no group an
// account could belong to.
TNewAccountForm* ShowNewAccountForm(QWidget* Owner, IMainForm& Main, int TraderID) {
    if (!Main.Data || Main.Data->Groups()->Count() == 0) {
        Main.ShowNotice(cMFAccountGroupNoRight, 3000, false);
        return nullptr;
    }
    // An editor that is kept is returned as it is, even if it was opened for a different TraderID,
    // so the caller cannot count on getting the account it asked for.
    if (NewAccountForm) {
        // One waiting for its answer stays; an idle one makes way.
        if ((NewAccountForm->IsPending() || NewAccountForm->IsHeld()) && NewAccountForm->isVisible())
            return NewAccountForm;
        // Unsaved edits in an idle editor are dropped here. The delete also clears the QPointer,
        // before the new form is stored in it.
        delete NewAccountForm.data();
    }
    auto* Form = new TNewAccountForm(Owner, Main, TraderID);
    NewAccountForm = Form;
    // Must be set before show, since Qt does not apply a new modality to a window already visible.
    // show returns at once, so the caller goes on while the other windows are blocked.
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
