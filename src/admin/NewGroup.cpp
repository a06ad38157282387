/*
 * Builds the group editor's window, keeps its save button in step with the fields, and turns the
 * fields into the record that goes to the server. The constructor creates the widgets, connects
 * them and only then fills them, so the first values of an existing group pass through the same
 * handlers as typing does. Edits of name, description, currency, step, trading type and robots box
 * end in CheckButtonState, which asks HoldReason whether there is something to send.
 * CreateGroupBtnClick then checks name and currency more strictly before it hands the result of
 * GroupRecord to the request. FTradingType drives the step caption, the step list, the robots box
 * and the record together, so it has to be changed through SetTradingType.
 */
#include "admin/NewGroup.h"
#include "admin/EditorWait.h"

#include "admin/EditorFrame.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/nlSymbolsList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

QPointer<TNewGroupForm> NewGroupForm;

namespace {

// Both limits are set on the input widgets themselves; GroupRecord does no length check of its
// own.
constexpr int cNameMaxLength = 50;
constexpr int cDescriptionMaxLength = 255;
// These are suggestions only. The combo is editable, so a currency outside the list can be typed,
// and CreateGroupBtnClick decides whether it is accepted.
const char* const cCurrencies[] = {"USD", "EUR", "RUB", "GBP", "PLN", "TRY", "AUD", "CAD"};

// One side is parsed from text and the other comes out of a conversion, so equal steps may differ
// in their last bits. The tolerance is absolute and lies far below 0.01, the smallest step
// FillMinValues offers, so neighbouring steps are never taken for one another.
bool SameStep(double A, double B) {
    return std::fabs(A - B) < 1e-9;
}

} // namespace

// The order here matters: widgets, signals, InitLang, values. InitLang gives the labels their
// text, and NameRefusal and CurrencyRefusal build their messages from those labels, so it has to
// run before setText can fire the handlers.
TNewGroupForm::TNewGroupForm(QWidget* AOwner, IMainForm& Main, int GroupID)
    : TSimpleWindow(AOwner), FMain(Main), FIsCreateGroup(GroupID == -1), FGroupID(GroupID),
      FWait(new TEditorWait(this, Main, WindowClassOf<TNewGroupForm>())) {
    FWait->SetAsked(cRWAskedGroup);
    setObjectName(QStringLiteral("NewGroupForm"));
    // Closing deletes the object. The QPointer NewGroupForm then reads as null by itself, so no
    // code here has to clear it.
    setAttribute(Qt::WA_DeleteOnClose);
    TEditorFrame Frame = TEditorFrame::Framed(this, FWait, QStringLiteral("FormCaptionPnl"));
    setFixedWidth(420);
    FormCaptionPnl = Frame.CaptionPanel;
    FormCaption = Frame.Caption;
    BtnClose = Frame.Close;

    QGridLayout* G = Frame.AddFieldBody();
    QWidget* Body = Frame.Body;
    GroupNameLbl = new QLabel(Body);
    GroupNameEdt = new QLineEdit(Body);
    GroupNameEdt->setObjectName(QStringLiteral("GroupNameEdt"));
    GroupNameEdt->setMaxLength(cNameMaxLength);
    GroupDescriptionLbl = new QLabel(Body);
    GroupDescriptionEdt = new TKELMMemoEdit(Body);
    GroupDescriptionEdt->setObjectName(QStringLiteral("GroupDescriptionEdt"));
    GroupDescriptionEdt->setFixedHeight(54);
    GroupDescriptionEdt->SetMaxLength(cDescriptionMaxLength);
    CurrencyLbl = new QLabel(Body);
    ListCurrency = new QComboBox(Body);
    ListCurrency->setObjectName(QStringLiteral("ListCurrency"));
    ListCurrency->setEditable(true);
    // Without this, pressing Enter in the editable combo would add the typed text to the list of
    // currencies.
    ListCurrency->setInsertPolicy(QComboBox::NoInsert);
    MinLotLbl = new QLabel(Body);
    ShowHelpBtn = new QToolButton(Body);
    ShowHelpBtn->setObjectName(QStringLiteral("ShowHelpBtn"));
    ShowHelpBtn->setText(QStringLiteral("?"));
    ShowHelpBtn->setAutoRaise(true);
    ShowHelpBtn->setFixedSize(18, 18);
    auto* MinLotRow = new QHBoxLayout;
    MinLotRow->setSpacing(5);
    MinLotRow->addWidget(MinLotLbl);
    MinLotRow->addWidget(ShowHelpBtn);
    MinLotRow->addStretch(1);
    ListMinValues = new QComboBox(Body);
    ListMinValues->setObjectName(QStringLiteral("ListMinValues"));
    TypeAccountLbl = new QLabel(Body);
    CheckLive = new QRadioButton(QStringLiteral("Live"), Body);
    CheckLive->setObjectName(QStringLiteral("CheckLive"));
    CheckDemo = new QRadioButton(QStringLiteral("Demo"), Body);
    CheckDemo->setObjectName(QStringLiteral("CheckDemo"));
    // Qt makes radio buttons with the same parent exclude each other, and all four sit on Body.
    // Without a group for each pair, choosing lots or money would clear Live or Demo.
    auto* AccountTypes = new QButtonGroup(this);
    AccountTypes->addButton(CheckLive);
    AccountTypes->addButton(CheckDemo);
    auto* AccountRow = new QHBoxLayout;
    AccountRow->addWidget(CheckLive);
    AccountRow->addWidget(CheckDemo);
    AccountRow->addStretch(1);
    TypeTradeLbl = new QLabel(Body);
    CheckVolumeLot = new QRadioButton(Body);
    CheckVolumeLot->setObjectName(QStringLiteral("CheckVolumeLot"));
    CheckTradeInMoney = new QRadioButton(Body);
    CheckTradeInMoney->setObjectName(QStringLiteral("CheckTradeInMoney"));
    auto* TradeTypes = new QButtonGroup(this);
    TradeTypes->addButton(CheckVolumeLot);
    TradeTypes->addButton(CheckTradeInMoney);
    auto* TradeRow = new QHBoxLayout;
    TradeRow->addWidget(CheckVolumeLot);
    TradeRow->addWidget(CheckTradeInMoney);
    TradeRow->addStretch(1);
    CheckTradeRobots = new QCheckBox(Body);
    CheckTradeRobots->setObjectName(QStringLiteral("CheckTradeRobots"));
    WarningLbl = new QLabel(Body);
    WarningLbl->setObjectName(QStringLiteral("WarningLbl"));
    WarningLbl->setWordWrap(true);
    WarningLbl->setStyleSheet(QStringLiteral("color:#9a5b00;"));
    G->addWidget(GroupNameLbl, 0, 0);
    G->addWidget(GroupNameEdt, 0, 1);
    G->addWidget(GroupDescriptionLbl, 1, 0, Qt::AlignTop);
    G->addWidget(GroupDescriptionEdt, 1, 1);
    G->addWidget(CurrencyLbl, 2, 0);
    G->addWidget(ListCurrency, 2, 1);
    G->addLayout(MinLotRow, 3, 0);
    G->addWidget(ListMinValues, 3, 1);
    G->addWidget(TypeAccountLbl, 4, 0);
    G->addLayout(AccountRow, 4, 1);
    G->addWidget(TypeTradeLbl, 5, 0);
    G->addLayout(TradeRow, 5, 1);
    G->addWidget(CheckTradeRobots, 6, 1);
    G->addWidget(WarningLbl, 7, 0, 1, 2);
    G->setColumnStretch(1, 1);
    Frame.AddButtons({{&CreateGroupBtn, "CreateGroupBtn"}, {&CancelFormBtn, "CancelFormBtn"}});

    // The help text as one disabled, word-wrapped item.
    MinLotHelp = new QMenu(this);
    MinLotHelp->setObjectName(QStringLiteral("MinLotHelp"));
    auto* HelpItem = new QWidgetAction(MinLotHelp);
    HelpItem->setObjectName(QStringLiteral("HelpDescriptionMinLotMI"));
    auto* HelpText = new QLabel(MinLotHelp);
    HelpText->setWordWrap(true);
    HelpText->setContentsMargins(8, 4, 8, 4);
    HelpText->setFixedWidth(420);
    // The item is disabled, its text still reads plainly.
    HelpText->setStyleSheet(QStringLiteral("QLabel{color:#272944;}"));
    // The action owns the label from here on. InitLang finds it again through the menu's first
    // action, so this has to stay the first item.
    HelpItem->setDefaultWidget(HelpText);
    HelpItem->setEnabled(false);
    MinLotHelp->addAction(HelpItem);

    for (const char* C : cCurrencies)
        ListCurrency->addItem(QLatin1String(C));
    // Set before the signals are connected, so CurrencyRefusal does not run while its label is
    // still without text.
    ListCurrency->setEditText(QStringLiteral("USD"));

    connect(CreateGroupBtn, &QPushButton::clicked, this, [this] { CreateGroupBtnClick(); });
    connect(ShowHelpBtn, &QToolButton::clicked, this, [this] { ShowHelpBtnClick(); });
    // The signal is clicked, not toggled: it fires for the user's click but not for setChecked.
    // The code below that ticks these buttons therefore calls SetTradingType itself.
    connect(CheckVolumeLot, &QRadioButton::clicked, this, [this] {
        SetTradingType(ttLot);
        CheckButtonState();
    });
    connect(CheckTradeInMoney, &QRadioButton::clicked, this, [this] {
        SetTradingType(ttMoney);
        CheckButtonState();
    });
    // The frame follows the same rule as the button: a name of blanks only trims to nothing and is
    // refused. An empty style sheet takes the frame off again once the name is accepted.
    connect(GroupNameEdt, &QLineEdit::textChanged, this, [this] {
        const QString Why = NameRefusal();
        GroupNameEdt->setProperty("error", !Why.isEmpty());
        GroupNameEdt->setStyleSheet(Why.isEmpty() ? QString()
                                                  : QStringLiteral("QLineEdit{border:1px solid #d9534f;}"));
        TellReason(GroupNameEdt, Why);
        CheckButtonState();
    });
    GroupDescriptionEdt->OnChange = [this](TKELMMemoEdit*) { CheckButtonState(); };
    // This signal comes for typing and for picking an entry alike, so one handler judges both.
    connect(ListCurrency, &QComboBox::editTextChanged, this, [this] {
        const QString Why = CurrencyRefusal();
        ListCurrency->setProperty("error", !Why.isEmpty());
        ListCurrency->setStyleSheet(Why.isEmpty() ? QString()
                                                  : QStringLiteral("QComboBox{border:1px solid #d9534f;}"));
        TellReason(ListCurrency, Why);
        CheckButtonState();
    });
    // FillMinValues blocks this signal while it refills the list, which is why the trading type
    // handlers above call CheckButtonState themselves.
    connect(ListMinValues, &QComboBox::currentIndexChanged, this, [this] { CheckButtonState(); });
    connect(CheckTradeRobots, &QCheckBox::toggled, this, [this] { CheckButtonState(); });

    // FTradingType is still ttNone at this point, so the step label starts with the lot caption;
    // SetTradingType corrects it for a money group.
    InitLang();
    if (FIsCreateGroup) {
        CheckLive->setChecked(true);
        CheckVolumeLot->setChecked(true);
        CheckTradeRobots->setChecked(true);
        // The type starts as ttNone, so this first call counts as a change and fills the step
        // list.
        SetTradingType(ttLot);
    } else {
        WarningLbl->hide();
        if (const Structure::TGroup* Group = this->Group()) {
            GroupNameEdt->setText(Group->Name);
            ListCurrency->setEditText(Group->DepositCurrency);
            CheckDemo->setChecked(Group->GroupIsDemo);
            CheckLive->setChecked(!Group->GroupIsDemo);
            CheckTradeRobots->setChecked(Group->TradeWithRobots);
            if (Group->TradingInMoney) {
                CheckTradeInMoney->setChecked(true);
                SetTradingType(ttMoney);
            } else {
                CheckVolumeLot->setChecked(true);
                SetTradingType(ttLot);
            }
            // PositionStep is not the number shown: it goes through PositionStepToValue here and
            // back through ValueToPositionStep in GroupRecord. SetTradingType has just filled
            // FMinValueList for the group's type, so in lots the search runs over 0.01, 0.1 and 1,
            // and a value of 0.1 gives Found = 1.
            const double Step = PositionStepToValue(Group->PositionStep);
            int Found = -1;
            for (int At = 0; At < FMinValueList.size(); ++At)
                if (SameStep(QLocale().toDouble(FMinValueList[At]), Step))
                    Found = At;
            if (Found < 0) {
                // A step the list does not offer is shown as it is, so an untouched save keeps it.
                QLocale Locale;
                // The same number format as in FillMinValues, so SelectedValue reads the extra
                // entry like the others. A lot step of 0.05 matches none of the three entries and
                // becomes entry 3.
                Locale.setNumberOptions(QLocale::OmitGroupSeparator);
                const QSignalBlocker Block(ListMinValues);
                ListMinValues->addItem(Locale.toString(Step, 'g', 6));
                Found = ListMinValues->count() - 1;
            }
            ListMinValues->setCurrentIndex(Found);
        } else {
            // No group under this ID: the name stays empty and the currency keeps USD, but the
            // step list still needs its values.
            SetTradingType(ttLot);
        }
        // Account type, trading type and currency cannot be edited in an existing group, and
        // HoldReason accordingly leaves them out of its comparison.
        DisableFixedFields();
    }
    // The trading type is offered only when the server trades in money.
    const bool InMoney = FMain.Data && FMain.Data->ServerMainSettingsInfo.TradeInMoney;
    // Hiding the buttons does not touch FTradingType: a group that trades in money stays one in
    // the record even when the choice is not shown.
    TypeTradeLbl->setVisible(InMoney);
    CheckVolumeLot->setVisible(InMoney);
    CheckTradeInMoney->setVisible(InMoney);
    WarningLbl->setText(InMoney ? cNGWarningMoneyOn : cNGWarningMoneyOff);
    RefreshHelpButton();
    // Earlier calls from the handlers saw a half-filled form, so the state is worked out once
    // more. The description is not in yet; showEvent adds it.
    CheckButtonState();
    // Comes last, when the visibility of the trading type row is settled, so that the height fits
    // what is shown.
    adjustSize();
}

// Gives null for a new group and when no group list is there. Callers test the result on each use
// and do not store it.
Structure::TGroup* TNewGroupForm::Group() const {
    return !FIsCreateGroup && FMain.Data && FMain.Data->Groups() ? FMain.Data->Groups()->GetByID(FGroupID) : nullptr;
}

// Sets texts only, never a value, so it can run again without losing what was typed. The step
// caption follows the current FTradingType.
void TNewGroupForm::InitLang() {
    const QString Caption = FIsCreateGroup ? cNGCreateGroup : cNGChangeGroup;
    FormCaption->setText(Caption);
    setWindowTitle(Caption);
    GroupNameLbl->setText(cWCTQuoteName);
    GroupDescriptionLbl->setText(cLSDescription);
    CurrencyLbl->setText(cWCTAccountListFormCurrencyOfDeposit);
    MinLotLbl->setText(FTradingType == ttMoney ? cNGMinimumSum : cAGMinimumLot);
    TypeAccountLbl->setText(cNGAccountType);
    TypeTradeLbl->setText(cNGTradeType);
    CheckVolumeLot->setText(cNGTradingInLots);
    CheckTradeInMoney->setText(cNGTradingInMoney);
    CheckTradeRobots->setText(cTWRTradeWithRobots);
    CreateGroupBtn->setText(FIsCreateGroup ? cMBCreate : cMBChange);
    CancelFormBtn->setText(cCancel);
    if (auto* Item = qobject_cast<QWidgetAction*>(MinLotHelp->actions().value(0)))
        if (auto* Text = qobject_cast<QLabel*>(Item->defaultWidget())) {
            // The new text has to be in place before heightForWidth measures it, at the width of
            // 420 fixed in the constructor. In Polish, a text that needs 140 pixels gives max(118,
            // 140) = 140, and the menu becomes 147 high.
            Text->setText(cNGHelpDescriptionMinLot);
            // The item is taller in the languages whose text runs longer.
            const int ItemHeight = CurrLang == QLatin1String("en") ? 106 : CurrLang == QLatin1String("pl") ? 118 : 130;
            // Never shorter than the text needs in this font.
            const int Height = std::max(ItemHeight, Text->heightForWidth(Text->width()));
            Text->setFixedHeight(Height);
            MinLotHelp->setFixedHeight(Height + 7);
        }
}

// Fills FMinValueList and the combo in the user's number format, because SelectedValue parses the
// shown text with the same locale. Lots give 0.01, 0.1 and 1; money gives 1, 10, 100 and 1000. The
// selection goes back to the first, smallest entry.
void TNewGroupForm::FillMinValues() {
    FMinValueList.clear();
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (FTradingType == ttLot) {
        // Digits serves as the exponent and as the number of decimals: 2 gives 10^-2 written with
        // two places, 0.01, and 0 gives a plain 1.
        for (int Digits : {2, 1, 0})
            FMinValueList << Locale.toString(std::pow(10.0, -Digits), 'f', Digits);
    } else {
        for (int Power = 0; Power <= 3; ++Power)
            FMinValueList << Locale.toString(std::pow(10.0, Power), 'g', 6);
    }
    // Clearing and refilling move the current index; blocked, the handler does not run on a
    // half-filled list.
    const QSignalBlocker Block(ListMinValues);
    ListMinValues->clear();
    ListMinValues->addItems(FMinValueList);
    ListMinValues->setCurrentIndex(0);
}

// The comparison protects the chosen step: clicking the button that is already selected leaves the
// list alone, while a real change refills it and drops the earlier choice. Hiding the robots box
// does not untick it, so GroupRecord has to look at the trading type as well.
void TNewGroupForm::SetTradingType(TTradingType Value) {
    if (Value != FTradingType) {
        FTradingType = Value;
        MinLotLbl->setText(Value == ttMoney ? cNGMinimumSum : cAGMinimumLot);
        CheckTradeRobots->setVisible(Value == ttLot);
        FillMinValues();
    }
    RefreshHelpButton();
}

void TNewGroupForm::RefreshHelpButton() {
    ShowHelpBtn->setVisible(FTradingType == ttLot);
}

void TNewGroupForm::ShowHelpBtnClick() {
    // To the left of the button: the menu's right edge one pixel right of the button's left edge.
    const QPoint At = ShowHelpBtn->mapToGlobal(QPoint(0, 0));
    // The menu may not have been shown yet, so its width comes from the size hint. With the button
    // at x = 500 and a menu 430 wide, it opens at 71 and ends at 501, four pixels above the
    // button's top.
    const int Width = MinLotHelp->sizeHint().width();
    MinLotHelp->popup(QPoint(At.x() + 1 - Width, At.y() - 4));
}

// Reads the shown text rather than indexing FMinValueList, because the combo may hold one more
// entry than that list: the group's own step. A text that is no number gives 0.
double TNewGroupForm::SelectedValue() const {
    return QLocale().toDouble(ListMinValues->currentText());
}

// UnLockForm has to call this again after it has enabled everything, or the fixed fields would
// open up after a refused change.
void TNewGroupForm::DisableFixedFields() {
    for (QWidget* W : std::initializer_list<QWidget*>{TypeAccountLbl, CheckLive, CheckDemo, TypeTradeLbl,
                                                       CheckVolumeLot, CheckTradeInMoney, ListCurrency})
        W->setEnabled(false);
}

// While the form is locked the button is left alone, so a field signal arriving during the wait
// cannot enable it again.
void TNewGroupForm::CheckButtonState() {
    if (FLocked)
        return;
    const QString Why = HoldReason();
    HoldOffButton(CreateGroupBtn, Why.isEmpty(), Why);
}

// Refuses only a blank name. A quote mark at either end passes here and is stopped by the click.
QString TNewGroupForm::NameRefusal() const {
    if (!GroupNameEdt->text().trimmed().isEmpty())
        return QString();
    return GroupNameLbl->text() + QLatin1Char(' ') + cMFInvalidValue;
}

// Refuses only a blank currency. Whether it is known and has quotes is asked on the click.
QString TNewGroupForm::CurrencyRefusal() const {
    if (!ListCurrency->currentText().trimmed().isEmpty())
        return QString();
    return CurrencyLbl->text() + QLatin1Char(' ') + cMFEmptyField;
}

QString TNewGroupForm::HoldReason() const {
    // A field's reason as the field tells it, also before the field was typed in (a new group opens
    // with no name, unframed).
    if (QString Why = NameRefusal(); !Why.isEmpty())
        return Why;
    if (QString Why = CurrencyRefusal(); !Why.isEmpty())
        return Why;
    const Structure::TGroup* Group = this->Group();
    // Either a new group or one that is no longer in the list: there is nothing to compare with,
    // so nothing holds the button back.
    if (!Group)
        return QString();
    // Texts are compared trimmed, so "VIP " against a group named "VIP" counts as unchanged. The
    // step goes through SameStep because it has been parsed from text.
    const bool Changed = GroupNameEdt->text().trimmed() != Group->Name ||
                         GroupDescriptionEdt->Text().trimmed() != Group->Description ||
                         !SameStep(SelectedValue(), PositionStepToValue(Group->PositionStep)) ||
                         CheckTradeRobots->isChecked() != Group->TradeWithRobots;
    return Changed ? QString() : cEDNothingChanged;
}

Unit_QueryTypes::TGroupRecord TNewGroupForm::GroupRecord() const {
    Unit_QueryTypes::TGroupRecord R;
    R.ID = FGroupID;
    R.Name = TrimAndReplaceQuotes(GroupNameEdt->text());
    R.Description = TrimAndReplaceQuotes(GroupDescriptionEdt->Text());
    R.TradingInMoney = FTradingType == ttMoney;
    R.PositionStep = ValueToPositionStep(SelectedValue());
    R.DepositCurrency = ListCurrency->currentText().trimmed();
    R.GroupIsDemo = CheckDemo->isChecked();
    // The robots box keeps its tick while it is hidden for money, so the trading type has the last
    // word: ticked together with money gives false.
    R.TradeWithRobots = CheckTradeRobots->isChecked() && !R.TradingInMoney;
    // A new group starts with the server's usual option sums; a change keeps the group's own,
    // which this window does not show.
    R.MinOptionSum = 1;
    R.MaxOptionSum = 10000;
    R.OptionSumLevel1 = 10;
    R.OptionSumLevel2 = 25;
    R.OptionSumLevel3 = 100;
    R.OptionEqualityPrices = true;
    // The group is looked up at this moment, so the sums sent are those it holds now, not those it
    // held when the window opened.
    if (const Structure::TGroup* Group = this->Group()) {
        R.MinOptionSum = Group->MinOptionSumm;
        R.MaxOptionSum = Group->MaxOptionSumm;
        R.OptionSumLevel1 = Group->OptionSummLevel1;
        R.OptionSumLevel2 = Group->OptionSummLevel2;
        R.OptionSumLevel3 = Group->OptionSummLevel3;
        R.OptionEqualityPrices = Group->OptionEqualityPrices;
    }
    return R;
}

void TNewGroupForm::Notice(const QString& Text, int Ms) {
    FMain.ShowNotice(Text, Ms, false);
}

// The checks run one after another and stop at the first that fails, with a notice; nothing is
// sent and the form is not locked until all have passed. The first test ignores a click while an
// answer is still due.
void TNewGroupForm::CreateGroupBtnClick() {
    if (FWait->Waiting())
        return;
    const QString Name = GroupNameEdt->text().trimmed();
    // Emptiness is tested first, because front() and back() need at least one character. A quote
    // mark at either end is refused; one inside, as in Pro's, passes and is left to
    // TrimAndReplaceQuotes.
    if (Name.isEmpty() || Name.front() == QLatin1Char('\'') || Name.back() == QLatin1Char('\'')) {
        Notice(GroupNameLbl->text() + QLatin1Char(' ') + cMFInvalidValue, 1000);
        GroupNameEdt->setFocus();
        return;
    }
    const QString Currency = ListCurrency->currentText().trimmed();
    if (Currency.isEmpty()) {
        Notice(CurrencyLbl->text() + QLatin1Char(' ') + cMFEmptyField, 2000);
        ListCurrency->setFocus();
        return;
    }
    const std::shared_ptr<nlSymbolsList::TSymbolsList> Symbols = nlSymbolsList::SymbolsList();
    // USD passes without a symbol list; another currency passes only if the list is there and
    // knows it. The comparison with USD ignores case, while the record carries the text as it was
    // typed.
    const bool Convertible = AsciiUpper(Currency) == QLatin1String("USD") ||
                             (Symbols && Symbols->IsCurrencySymbolExists(Currency, QString()));
    if (!Convertible) {
        Notice(CurrencyLbl->text() + QLatin1Char(' ') + cMFInvalidValue, 2000);
        ListCurrency->setFocus();
        return;
    }
    // Unlike the check before it, this one is also made for USD.
    if (!nlSymbolsList::TSymbolsList::IsExistsQuotesSymbol(Currency)) {
        Notice(cGFDepositCurrency + QStringLiteral(": ") + cGFQuotesNotFound, 2000);
        return;
    }
    const Unit_QueryTypes::TGroupRecord Record = GroupRecord();
    TServerRequests* Server = FMain.Server();
    // Tested before Begin: a wait started without a connection would have no answer to end it.
    if (!FMain.IsOnlineServerStatus() || !Server) {
        Notice(cSMSNoConnections, 2000);
        return;
    }
    // Begin takes the main window's handler and returns the one that goes with the request, so it
    // has to come before the send. Its code must match the call below: 1082 with
    // Broker_CreateGroup, 1091 with Broker_ChangeGroup.
    const TRequestAnswerHandler Answer = FWait->Begin(FIsCreateGroup ? 1082 : 1091, FMain.AnswerHandler());
    if (FIsCreateGroup)
        Server->Broker_CreateGroup(Record, Answer, mptHigh, 1);
    else
        Server->Broker_ChangeGroup(Record, Answer, mptHigh, 1);
}

// Holds the cancel and close buttons too, so neither can be used while the form is locked. A new
// input has to be added here, or it stays editable during the wait.
QList<QWidget*> TNewGroupForm::Controls() const {
    return {GroupNameEdt,   GroupDescriptionEdt, ListCurrency,     ListMinValues,  TypeAccountLbl,
            CheckLive,      CheckDemo,           TypeTradeLbl,     CheckVolumeLot, CheckTradeInMoney,
            CheckTradeRobots, ShowHelpBtn,       CreateGroupBtn,   CancelFormBtn,  BtnClose};
}

void TNewGroupForm::LockForm() {
    FLocked = true;
    SetControlsEnabled(Controls(), false);
}

// The flag is cleared first, since CheckButtonState returns at once while it is set. Everything is
// enabled, the fixed fields are switched off again, and last the save button gets its state from
// the fields instead of from the general enabling.
void TNewGroupForm::UnLockForm() {
    FLocked = false;
    SetControlsEnabled(Controls(), true);
    if (!FIsCreateGroup)
        DisableFixedFields();
    CheckButtonState();
}

void TNewGroupForm::showEvent(QShowEvent* Event) {
    TSimpleWindow::showEvent(Event);
    // The memo takes its text once its window exists (it was shown before this window's event).
    if (!FDescriptionShown) {
        // Done once only: a second show event would otherwise overwrite a description the user has
        // changed.
        FDescriptionShown = true;
        if (const Structure::TGroup* Group = FIsCreateGroup ? nullptr : this->Group())
            GroupDescriptionEdt->SetText(Group->Description);
    }
    GroupNameEdt->setFocus();
}

void TNewGroupForm::closeEvent(QCloseEvent* Event) {
    // The help menu is a popup window of its own, so it is hidden explicitly.
    MinLotHelp->hide();
    TSimpleWindow::closeEvent(Event);
}

// Static, so the caller needs no pointer to a window that may be gone by then.
void TNewGroupForm::CloseAndMessage(IMainForm& Main, const QString& MessageText) {
    Main.LockedWindows().CloseForm(WindowClassOf<TNewGroupForm>());
    Main.ShowNotice(MessageText, 2000, false);
}

void ShowNewGroupForm(QWidget* Owner, IMainForm& Main, int GroupID) {
    NewGroupForm = new TNewGroupForm(Owner, Main, GroupID);
    // exec runs an event loop of its own until the window closes, so events are still handled
    // meanwhile. The window is then deleted, so nothing after this line may rely on it.
    NewGroupForm->exec();
}

// For a visible window on group 7, the arguments 7 and -1 give true and 8 gives false. So -1 asks
// for any group here, not for a new one.
bool IsNewGroupFormShowing(int GroupID) {
    return NewGroupForm && NewGroupForm->isVisible() && (GroupID == -1 || NewGroupForm->GroupID() == GroupID);
}
