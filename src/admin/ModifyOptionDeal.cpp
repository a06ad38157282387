/*
 * Runs one dialog that adds an option deal when the deal ID is -1 and changes an existing deal
 * otherwise. The constructor builds the widgets, loads them and only then connects the signals, so
 * loaded values do not count as edits. After that the handlers report to FChange, which keeps the
 * changed and locked state for the button. A click goes through the checks one by one, gathers the
 * fields with Deal, locks the form and sends either an add or a change. RefreshOnMessage and the
 * wait object lead back to the unlocked state.
 */
#include "admin/ModifyOptionDeal.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "admin/EditorFields.h"
#include "admin/EditorKeyFilter.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"
#include "trading/inputs/PasteGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The dialog deletes itself on closing; as a QPointer this becomes null then, unless a newer
// dialog has already taken its place.
QPointer<TModifyOptionDealFrm> ModifyOptionDealFrm;

namespace {

constexpr int cNoticeMs = 3000;
// Seven digits before the point and seven after, matching the 7 decimals the price fields are
// created with. Fourteen digits still fit a double, which holds 15 reliably.
constexpr double cMaxPrice = 9999999.9999999;
// Shared by the input field, the range check on the click and the clamp in Deal, so the three
// agree. Zero is inside the range, so a sum of 0 is accepted.
constexpr int cMinSum = 0, cMaxSum = 10000;
constexpr double cMaxPayout = 999999999999.99;

} // namespace

TModifyOptionDealFrm::TModifyOptionDealFrm(QWidget* AOwner, IMainForm& Main, int OptionDealID, int TraderID)
    : TServerMessageDependingWindow(AOwner, true), FMain(Main), FOptionDealID(OptionDealID),
      FTraderID(TraderID), FWait(new TEditorWait(this, Main, WindowClassOf<TModifyOptionDealFrm>())) {
    FWait->SetAsked(cRWAskedOptionDeal);
    // The answer handler closes the editor on success; one left open is given back.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    setObjectName(QStringLiteral("ModifyOptionDealFrm"));
    setWindowFlags(Qt::Dialog);
    // close() therefore ends the object's life: Qt deletes it once control is back in the event
    // loop. A member that calls close() should return at once.
    setAttribute(Qt::WA_DeleteOnClose);
    TEditorFrame Frame = TEditorFrame::Plain(this, FWait, QMargins(14, 12, 14, 10));
    QVBoxLayout* Column = Frame.Column;
    auto* G = new QGridLayout;
    G->setHorizontalSpacing(10);
    G->setVerticalSpacing(6);
    int Row = 0;
    // Creates the label into the member passed by reference and leaves it blank; InitLang gives it
    // its text. The field spans three columns, so it lines up with the date rows, which use all
    // four.
    auto AddRow = [&](QLabel*& Label, QWidget* Field, const char* Name) {
        Label = new QLabel(this);
        Field->setObjectName(QLatin1String(Name));
        G->addWidget(Label, Row, 0);
        G->addWidget(Field, Row, 1, 1, 3);
        ++Row;
    };
    // Puts a date and its time on one row, each with its own label. Like AddRow it moves Row on,
    // so the order of the calls is the order on the form.
    auto AddPair = [&](QLabel*& Label, QLabel*& TimeLabel, QWidget* Date, QWidget* Time, const char* DateName,
                       const char* TimeName) {
        Label = new QLabel(this);
        TimeLabel = new QLabel(this);
        Date->setObjectName(QLatin1String(DateName));
        Time->setObjectName(QLatin1String(TimeName));
        G->addWidget(Label, Row, 0);
        G->addWidget(Date, Row, 1);
        G->addWidget(TimeLabel, Row, 2);
        G->addWidget(Time, Row, 3);
        ++Row;
    };
    OptionCmb = new QComboBox(this);
    SymbolCmb = new QComboBox(this);
    OptionTypeCmb = new QComboBox(this);
    OptionDirectionCmb = new QComboBox(this);
    AddRow(OptionLbl, OptionCmb, "OptionCmb");
    AddRow(SymbolLbl, SymbolCmb, "SymbolCmb");
    AddRow(OptionTypeLbl, OptionTypeCmb, "OptionTypeCmb");
    AddRow(OptionDirectionLbl, OptionDirectionCmb, "OptionDirectionCmb");
    OpenDateDtp = MakeDateEdit(this);
    OpenTimeDtp = MakeTimeEdit(this);
    ClosingDateDtp = MakeDateEdit(this);
    ClosingTimeDtp = MakeTimeEdit(this);
    AddPair(OpenDateLbl, OpenTimeLbl, OpenDateDtp, OpenTimeDtp, "OpenDateDtp", "OpenTimeDtp");
    AddPair(ClosingDateLbl, ClosingTimeLbl, ClosingDateDtp, ClosingTimeDtp, "ClosingDateDtp", "ClosingTimeDtp");
    // The four price fields share these limits. Zero can be typed in each of them, but the click
    // refuses it for the open and close prices; the two borders may stay at 0. The 7 decimals are
    // a starting value that ApplySettingSymbol adjusts to the symbol.
    auto Price = [this] {
        auto* E = MakeFloatEdit(this, 0, cMaxPrice, 7);
        E->SetFloatIncrement(0.1);
        InstallPriceEditPasteGuard(E);
        return E;
    };
    OpenPriceSEdt = Price();
    ClosePriceSEdt = Price();
    TopBorderPriceSEdt = Price();
    BottomBorderPriceSEdt = Price();
    AddRow(OpenPriceLbl, OpenPriceSEdt, "OpenPriceSEdt");
    AddRow(ClosePriceLbl, ClosePriceSEdt, "ClosePriceSEdt");
    AddRow(TopBorderLbl, TopBorderPriceSEdt, "TopBorderPriceSEdt");
    AddRow(BottomBorderLbl, BottomBorderPriceSEdt, "BottomBorderPriceSEdt");
    SumSEdt = MakeIntEdit(this, cMinSum, cMaxSum);
    AddRow(SumLbl, SumSEdt, "SumSEdt");
    PayoutEdt = MakeFloatEdit(this, 0, cMaxPayout, 2);
    PayoutEdt->SetFloatIncrement(0.01);
    // Money: typed as it comes and read to the cent (the sum whole), or refused with the reason.
    PayoutEdt->SetTypedAmount(2);
    SumSEdt->SetTypedAmount(0);
    AddRow(PayoutLbl, PayoutEdt, "PayoutEdt");
    IsEarlyClosingChb = new QCheckBox(this);
    IsEarlyClosingChb->setObjectName(QStringLiteral("IsEarlyClosingChb"));
    G->addWidget(IsEarlyClosingChb, Row++, 1, 1, 3);
    G->setColumnStretch(1, 1);
    Column->addLayout(G);
    Frame.AddButtons({{&ChangeBtn, "ChangeBtn"}, {&CloseBtn, "CloseBtn"}});

    // Has to come before the connections below and after the widgets and buttons exist. InitLang
    // also needs the buttons, since it sets their captions.
    FillFields();
    InitLang();
    // The date and time fields are handed over with the button, because what is typed in them must
    // be committed through FChange before a click may read them.
    FChange.Setup(ChangeBtn, {OpenDateDtp, OpenTimeDtp, ClosingDateDtp, ClosingTimeDtp});

    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(OptionCmb, &QComboBox::currentIndexChanged, this, [this] { OptionCmbChange(); });
    connect(SymbolCmb, &QComboBox::currentIndexChanged, this, [this] { OptionCmbChange(); });
    connect(OptionTypeCmb, &QComboBox::currentIndexChanged, this, [this] { OptionTypeCmbChange(); });
    connect(OptionDirectionCmb, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    for (QDateTimeEdit* E : {static_cast<QDateTimeEdit*>(OpenDateDtp), static_cast<QDateTimeEdit*>(OpenTimeDtp),
                             static_cast<QDateTimeEdit*>(ClosingDateDtp), static_cast<QDateTimeEdit*>(ClosingTimeDtp)})
        connect(E, &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(); });
    for (TKELMSpinEdit* E : {OpenPriceSEdt, ClosePriceSEdt, TopBorderPriceSEdt, BottomBorderPriceSEdt, SumSEdt, PayoutEdt})
        E->OnChange = [this](TKELMSpinEdit*) { Changed(); };
    connect(IsEarlyClosingChb, &QCheckBox::toggled, this, [this] { Changed(); });
    InstallKeyHandling();
    adjustSize();
    ModifyOptionDealFrm = this;
}

void TModifyOptionDealFrm::InstallKeyHandling() {
    // After each key the text keeps to the field's decimals; a price above the largest one goes
    // back to the text before the key.
    auto AfterKey = [](TKELMSpinEdit* E, const QString* Previous) {
        // The order matters: a text above the maximum is first put back to the one before the key,
        // and the decimals are limited on the result. The precision is read on each key because
        // choosing another setting may change it. The field is written only if the text differs,
        // so an ordinary key leaves the cursor where it was.
        QString Text = E->Text();
        if (Previous)
            RestoreIfAboveMaximum(Text, *Previous);
        LimitDecimalPlaces(Text, E->Rules().Precision);
        if (Text != E->Text())
            PutSpinText(E, Text, int(Text.size()));
    };
    for (TKELMSpinEdit* E : {OpenPriceSEdt, ClosePriceSEdt, TopBorderPriceSEdt, BottomBorderPriceSEdt}) {
        InstallSpinCharFilter(E, [](TNumericEditState& Edit, QChar& Key) {
            FilterNumericKey(&Edit, Key, cMaxPrice, -1, SystemClipboard());
        });
        // One SavePrice serves all four fields: the handler before a key stores that field's own
        // text, and the one after the key uses it straight away. Nothing in it needs to last from
        // one key to the next.
        InstallKeyWatch(
            E->EditText(), [this, E] { SavePrice = E->Text(); }, [this, E, AfterKey] { AfterKey(E, &SavePrice); });
    }
}

void TModifyOptionDealFrm::InitLang() {
    const bool New = FOptionDealID == -1;
    setWindowTitle(New ? cTOAddOptionDeal : cTOModifyOptionDeal);
    // The colon is added here and taken off again by Refuse and ChangeBtnClick, which use the
    // label's text as the field's name in notices.
    auto Label = [](QLabel* L, const QString& Text) { L->setText(Text + QLatin1Char(':')); };
    Label(OptionLbl, cWCTOptionName);
    Label(SymbolLbl, cTOSymbolName);
    Label(OptionTypeLbl, cMODOptionType);
    Label(OptionDirectionLbl, cMODOptionDirection);
    Label(OpenDateLbl, cTOOpenDate);
    Label(ClosingDateLbl, cTOClosingDate);
    Label(OpenTimeLbl, cTOOpenTime);
    Label(ClosingTimeLbl, cTOClosingTime);
    Label(OpenPriceLbl, cTOOpenPrice);
    Label(ClosePriceLbl, cTOClosePrice);
    Label(TopBorderLbl, cOPSTopBorder);
    Label(BottomBorderLbl, cOPSBottomBorder);
    Label(SumLbl, cOPGSum);
    Label(PayoutLbl, cOPGPayout);
    IsEarlyClosingChb->setText(cOPEarlyClosing);
    ChangeBtn->setText(New ? cATBAdd : cWCTTradePositionsFormChange);
    CloseBtn->setText(cWCTTradePositionsFormClose);
}

// Loads the combos first and then the values, either defaults or those of the stored deal.
// FFilling is set throughout, so the change handlers return early if they are reached during the
// load.
void TModifyOptionDealFrm::FillFields() {
    FFilling = true;
    FillOptionTypeCombo(OptionTypeCmb);
    // The directions depend on the chosen type. A new deal takes them for the type selected at the
    // start; an existing deal waits until its own type has been selected further down.
    if (FOptionDealID == -1)
        FillOptionDirectionCombo(OptionTypeCmb, OptionDirectionCmb);
    FillOptionSettingsCombo(OptionCmb);
    if (FMain.Data)
        FillSymbolCombo(SymbolCmb, *FMain.Data, false);
    TOptionDeal D;
    // Set beforehand so that a missing model takes the same path as a deal that was not found.
    D.ID = -1;
    if (FMain.Data)
        D = FMain.Data->OptionDealByID(FOptionDealID);
    if (D.ID == -1) {
        // Tells a deal that was asked for and not found from a new one, which has no record to
        // find.
        FDealMissing = FOptionDealID != -1;
        // Open and close both start at the server's time. The click wants the open time strictly
        // earlier, so a new deal cannot be sent before one of the two is moved.
        for (QDateEdit* E : {OpenDateDtp, ClosingDateDtp})
            SetDateEdit(E, FMain.ServerTime);
        for (QTimeEdit* E : {OpenTimeDtp, ClosingTimeDtp})
            SetTimeEdit(E, FMain.ServerTime);
        SumSEdt->SetIntValue(1);
        PayoutEdt->SetFloatValue(0);
        for (TKELMSpinEdit* E : {OpenPriceSEdt, ClosePriceSEdt, TopBorderPriceSEdt, BottomBorderPriceSEdt})
            E->SetFloatValue(0);
        IsEarlyClosingChb->setChecked(false);
        // Proposes the symbol of the setting shown, looked up by name and type together. If the
        // setting is unknown, or its symbol is not in the list, the combo keeps its current row.
        if (auto List = nlOptionSettingsList::OptionsSettingsList(); List && OptionTypeCmb->currentIndex() >= 0) {
            const TOptionSettings S =
                List->ByName(OptionCmb->currentText(), TOptionType(OptionTypeCmb->currentData().toInt()));
            if (S.ID != -1)
                if (const int At = SymbolCmb->findText(S.SymbolName); At >= 0)
                    SymbolCmb->setCurrentIndex(At);
        }
    } else {
        SetDateEdit(OpenDateDtp, D.OpenDate);
        SetTimeEdit(OpenTimeDtp, D.OpenDate);
        SetDateEdit(ClosingDateDtp, D.CloseDate);
        SetTimeEdit(ClosingTimeDtp, D.CloseDate);
        SumSEdt->SetIntValue(D.InvestmentSum);
        PayoutEdt->SetFloatValue(D.Payout);
        OpenPriceSEdt->SetFloatValue(D.OpenPrice);
        ClosePriceSEdt->SetFloatValue(D.ClosePrice);
        // Type, direction list, direction: the list has to be rebuilt for the deal's type before
        // the direction is searched, or the search would run over another type's entries.
        if (const int At = OptionTypeCmb->findData(int(D.OptionType)); At >= 0)
            OptionTypeCmb->setCurrentIndex(At);
        FillOptionDirectionCombo(OptionTypeCmb, OptionDirectionCmb);
        if (const int At = OptionDirectionCmb->findData(int(D.Direction)); At >= 0)
            OptionDirectionCmb->setCurrentIndex(At);
        // A setting or symbol the lists no longer hold is kept as the combo's text.
        auto Select = [](QComboBox* Combo, const QString& Text) {
            // An appended row carries text but no data. For OptionCmb this means
            // ApplySettingSymbol reads no ID from it and leaves the precision of the prices alone.
            int At = Combo->findText(Text);
            if (At < 0) {
                Combo->addItem(Text);
                At = Combo->count() - 1;
            }
            Combo->setCurrentIndex(At);
        };
        Select(OptionCmb, D.SettingName);
        Select(SymbolCmb, D.SymbolName);
        TopBorderPriceSEdt->SetFloatValue(D.TopBorderPrice);
        BottomBorderPriceSEdt->SetFloatValue(D.BottomBorderPrice);
        IsEarlyClosingChb->setChecked(D.IsEarlyClosing);
    }
    // Passing false sets the decimals only. With true the current bid would replace the stored
    // open and close prices of an existing deal.
    ApplySettingSymbol(false);
    FFilling = false;
}

// Goes from the combo's data to the setting and from there to its symbol. If any link is missing,
// such as the model, the selection, the ID or the symbol, it returns before a field has been
// touched.
void TModifyOptionDealFrm::ApplySettingSymbol(bool WithBid) {
    auto List = nlOptionSettingsList::OptionsSettingsList();
    if (!List || OptionCmb->currentIndex() < 0 || !FMain.Data)
        return;
    bool Ok = false;
    // Ok separates a row with a real ID from one without data; the value alone would be 0 for the
    // latter.
    const qint64 ID = OptionCmb->currentData().toLongLong(&Ok);
    const TOptionSettings S = Ok ? List->ByID(ID) : TOptionSettings{};
    if (!Ok || S.ID == -1)
        return;
    const Structure::TSymbol* Symbol = FMain.Data->Symbols()->GetSymbolByName(S.SymbolName);
    if (!Symbol)
        return;
    for (TKELMSpinEdit* E : {OpenPriceSEdt, ClosePriceSEdt, BottomBorderPriceSEdt, TopBorderPriceSEdt})
        SetSpinEditPrecision(E, Symbol);
    // The decimals are set first, so that the bid goes into fields already adjusted to the symbol.
    // The borders get the precision but no price.
    if (WithBid) {
        OpenPriceSEdt->SetFloatValue(Symbol->Bid());
        ClosePriceSEdt->SetFloatValue(Symbol->Bid());
    }
}

void TModifyOptionDealFrm::Changed() {
    if (!FFilling)
        FChange.SetChanged(true);
}

void TModifyOptionDealFrm::OptionCmbChange() {
    if (FFilling)
        return;
    // Replaces the open and close prices with the bid, typed ones included, when the setting and
    // its symbol are found.
    ApplySettingSymbol(true);
    FChange.SetChanged(true);
}

void TModifyOptionDealFrm::OptionTypeCmbChange() {
    if (FFilling)
        return;
    // The list of directions belongs to the previous type and is rebuilt before the edit is
    // reported.
    FillOptionDirectionCombo(OptionTypeCmb, OptionDirectionCmb);
    FChange.SetChanged(true);
}

// Reads the widgets as they stand and checks nothing itself; ChangeBtnClick calls it after the
// tests on the text, the direction and the sum. The two IDs come from the constructor, so a new
// deal keeps -1.
TOptionDeal TModifyOptionDealFrm::Deal() const {
    TOptionDeal D;
    D.ID = FOptionDealID;
    D.TraderID = FTraderID;
    D.SettingName = OptionCmb->currentText();
    D.SymbolName = SymbolCmb->currentText();
    D.OptionType = TOptionType(OptionTypeCmb->currentData().toInt());
    // Without a selected row the data would read as 0 and pass for a real direction, so the click
    // refuses an empty selection before coming here.
    D.Direction = TOptionDirection(OptionDirectionCmb->currentData().toInt());
    D.OpenPrice = OpenPriceSEdt->FloatValue();
    D.ClosePrice = ClosePriceSEdt->FloatValue();
    D.OpenDate = CombineDateTime(OpenDateDtp, OpenTimeDtp);
    D.CloseDate = CombineDateTime(ClosingDateDtp, ClosingTimeDtp);
    // The save refuses a sum beyond its range; held to it here all the same before it becomes the
    // request's 32-bit value.
    D.InvestmentSum = int(std::clamp<qint64>(qint64(std::llround(SumSEdt->FloatValue())), cMinSum, cMaxSum));
    D.Payout = PayoutEdt->FloatValue();
    D.TopBorderPrice = TopBorderPriceSEdt->FloatValue();
    D.BottomBorderPrice = BottomBorderPriceSEdt->FloatValue();
    D.IsEarlyClosing = IsEarlyClosingChb->isChecked();
    return D;
}

// Builds the notice from the label without its colon, so a label reading Sum: appears as Sum after
// the general text, and moves the focus to the field to be corrected.
void TModifyOptionDealFrm::Refuse(QWidget* Field, const QLabel* Label) {
    QString Name = Label->text();
    if (Name.endsWith(QLatin1Char(':')))
        Name.chop(1);
    FMain.ShowNotice(cMFInvalidValue + QLatin1Char(' ') + Name, cNoticeMs, false);
    Field->setFocus();
}

// The checks run one after another and the first that fails ends the click, with one notice and
// one field in focus. The form is locked only after the last of them, so a refusal leaves
// everything editable.
void TModifyOptionDealFrm::ChangeBtnClick() {
    if (FWait->Waiting() || !FChange.Commit())
        return;
    // Takes the focus out of the field being typed in, so its own handling of a lost focus runs
    // before the values are read.
    ChangeBtn->setFocus();
    // A change of a deal deleted meanwhile would send no direction for a deal that is not there.
    if (FOptionDealID != -1 && (!FMain.Data || FMain.Data->OptionDealByID(FOptionDealID).ID == -1)) {
        FMain.ShowNotice(QString(cMCPPositionNotFound).replace(QStringLiteral("%s"),
                                                               QStringLiteral("#") + QString::number(FOptionDealID)),
                         cNoticeMs, false);
        close();
        return;
    }
    // Blank fields are found by their text, since a typed 0 is a valid sum or payout. The two
    // border prices are not in the list and may be left blank.
    const std::pair<TKELMSpinEdit*, QLabel*> Empty[] = {
        {SumSEdt, SumLbl}, {PayoutEdt, PayoutLbl}, {OpenPriceSEdt, OpenPriceLbl}, {ClosePriceSEdt, ClosePriceLbl}};
    for (const auto& [Field, Label] : Empty)
        if (Field->Text().trimmed().isEmpty()) {
            Refuse(Field, Label);
            return;
        }
    if (OptionDirectionCmb->currentIndex() < 0) {
        Refuse(OptionDirectionCmb, OptionDirectionLbl);
        return;
    }
    // Text that cannot be read as an amount is refused with the field's own reason, and before the
    // range check, which relies on the number read from it.
    for (const auto& [Field, Label] : {std::pair{SumSEdt, SumLbl}, {PayoutEdt, PayoutLbl}})
        if (const QString Refusal = Field->TypedAmountRefusal(); !Refusal.isEmpty()) {
            QString Name = Label->text();
            if (Name.endsWith(QLatin1Char(':')))
                Name.chop(1);
            FMain.ShowNotice(Name + QLatin1Char(' ') + Refusal, cNoticeMs, false);
            Field->setFocus();
            return;
        }
    // A sum beyond its range is refused, never cut to it.
    if (SumSEdt->FloatValue() < cMinSum || SumSEdt->FloatValue() > cMaxSum) {
        Refuse(SumSEdt, SumLbl);
        return;
    }
    // Built after the range check on purpose: Deal clamps the sum, so 12000 would come back as
    // 10000 and look valid.
    const TOptionDeal D = Deal();
    // The deal must open strictly before it closes, and the close may not lie after the server's
    // time. Equal moments are refused as well.
    if (!(D.OpenDate < D.CloseDate) || D.CloseDate > FMain.ServerTime) {
        // The whole part of the value is the day. An open of 45001.25 with a close of 45000.75
        // points to the date field; 45000.75 with 45000.25 falls on one day and points to the time
        // field.
        if (std::floor(D.OpenDate) != std::floor(D.CloseDate))
            Refuse(ClosingDateDtp, ClosingDateLbl);
        else
            Refuse(ClosingTimeDtp, ClosingTimeLbl);
        return;
    }
    if (D.Payout < 0 || D.Payout > cMaxPayout) {
        Refuse(PayoutEdt, PayoutLbl);
        return;
    }
    // The field itself allows 0, the value a new deal starts with, so a price that was never
    // filled in is caught here.
    if (D.OpenPrice <= 0) {
        Refuse(OpenPriceSEdt, OpenPriceLbl);
        return;
    }
    if (D.ClosePrice <= 0) {
        Refuse(ClosePriceSEdt, ClosePriceLbl);
        return;
    }
    // With no server object the click ends before LockForm, and the form stays open for another
    // try.
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // The ID decides the request: -1 adds under number 1119, any other changes under 1110.
    // RefreshOnMessage listens for the same two numbers, so they have to be altered together.
    LockForm();
    if (FOptionDealID == -1)
        Server->Manager_AddOptionDeal(D, FWait->Begin(1119, FMain.AnswerHandler()), mptMiddle, 1);
    else
        Server->Manager_ChangeOptionDeal(D, FWait->Begin(1110, FMain.AnswerHandler()), mptMiddle, 1);
}

void TModifyOptionDealFrm::RefreshOnMessage(int messCode) {
    // Someone else's change gives back no editor that waits for its own.
    if ((messCode == 1110 || messCode == 1119) && !FWait->Waiting()) {
        // The entry in the main form's list of locked windows is cleared first, then the controls
        // come back.
        FMain.LockedWindows().Unlock(ClassName());
        UnLockForm();
    }
}

// What locking covers: every input and both buttons. A field added to the form has to be added
// here too, or it stays editable while a request is out.
QList<QWidget*> TModifyOptionDealFrm::Controls() const {
    return {OptionCmb,          SymbolCmb,     OptionTypeCmb,   OptionDirectionCmb, OpenDateDtp,
            OpenTimeDtp,        ClosingDateDtp, ClosingTimeDtp, OpenPriceSEdt,      ClosePriceSEdt,
            TopBorderPriceSEdt, BottomBorderPriceSEdt, SumSEdt, PayoutEdt,          IsEarlyClosingChb,
            ChangeBtn,          CloseBtn};
}

void TModifyOptionDealFrm::LockForm() {
    // The lock is recorded in FChange as well as on the widgets, since FChange also has a say in
    // the button's state.
    FChange.SetLocked(true);
    SetControlsEnabled(Controls(), false);
}

void TModifyOptionDealFrm::UnLockForm() {
    SetControlsEnabled(Controls(), true);
    // Every control comes back, the button too unless a date or time refuses.
    FChange.SetChanged(true);
    FChange.SetLocked(false);
}

// Returns null, after a notice, for an ID the model does not hold; -1 skips that test because a
// new deal has no record yet.
TModifyOptionDealFrm* ShowModifyOptionDealForm(QWidget* Owner, IMainForm& Main, int OptionDealID, int TraderID) {
    if (OptionDealID != -1 && (!Main.Data || Main.Data->OptionDealByID(OptionDealID).ID == -1)) {
        Main.ShowNotice(QString(cMCPPositionNotFound).replace(QStringLiteral("%s"),
                                                              QStringLiteral("#") + QString::number(OptionDealID)),
                        cNoticeMs, false);
        return nullptr;
    }
    // The closed dialog is deleted later, from the event loop, when the constructor below has
    // already pointed ModifyOptionDealFrm at the new one. That late deletion therefore does not
    // clear the pointer.
    if (ModifyOptionDealFrm)
        ModifyOptionDealFrm->close();
    auto* Form = new TModifyOptionDealFrm(Owner, Main, OptionDealID, TraderID);
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
