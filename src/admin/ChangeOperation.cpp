/*
 * Lets an administrator enter a closed trade for an account or change an existing one. The
 * constructor fills the fields from the given values and notes in FRead what they showed, so
 * untouched values go back without rounding. Edits pass through Changed, which checks the money
 * fields and recalculates the proposed profit. ChangeBtnClick validates everything, keeps the
 * request in FSent, locks the form and sends it through FWait. Besides the answer, the account's
 * trade list can confirm the save: RefreshOnMessage looks there for a trade that matches FSent.
 */
#include "admin/ChangeOperation.h"
#include "windows/HeldRequests.h"
#include "admin/EditorFrame.h"
#include "admin/EditorWait.h"

#include "admin/EditorFields.h"
#include "admin/EditorKeyFilter.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMCalendarPicker/DateFieldHold.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"
#include "trading/inputs/PriceInputFilters.h"
#include "trading/rules/TradeFunction.h"
#include "trading/inputs/VolumeKeyFilters.h"
#include "trading/inputs/PasteGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

using namespace Structure;

// The constructor sets it, and it clears itself when the form is deleted.
QPointer<TChangeOperationForm> ChangeOperationForm;

namespace {

constexpr int cFieldNoticeMs = 1000, cVolumeNoticeMs = 2000;
constexpr double cMaxDealVolume = 999.99;
// Limits the margin and, with both signs, the swap and the commission.
constexpr double cMaxMargin = 10000000;
constexpr double cMaxMoney = 999999999999.99;
constexpr double cMaxConversion = 9999999.99999;

QString VolumeText(double Volume, int Precision) {
    // Shown as the trade holds it: a finer volume is not rounded away.
    QString Text = FormatFixed(Volume, Precision);
    // With two decimals, 0.125 does not read back as the same number, so it is shown with up to 12
    // significant digits as "0.125".
    if (std::fabs(ReadNumber(Text) - Volume) > 1e-12)
        Text = QLocale().toString(Volume, 'g', 12);
    return Text;
}

} // namespace

// An OperationID of -1 marks a new trade throughout the form. Both conversion prices start at 1
// because ChangeBtnClick refuses zero. The two times start equal, which it also refuses, so the
// user has to set a real opening time or period.
TDealParams NewOperationParams(int TraderID, TDateTime ServerTime) {
    TDealParams P;
    P.OperationID = -1;
    P.TraderID = TraderID;
    P.OperationType = QStringLiteral("Buy");
    P.OpenDateTime = P.CloseDateTime = ServerTime;
    P.QuoteClosePrice = P.DepositClosePrice = 1;
    return P;
}

// The order matters: FWait exists before the frame that takes it, the fields exist before they are
// filled, and the signals are connected after the filling, so loading a trade does not count as a
// change.
TChangeOperationForm::TChangeOperationForm(QWidget* AOwner, IMainForm& Main, const TDealParams& P)
    : TServerMessageDependingWindow(AOwner, true), FMain(Main), FOperationID(P.OperationID),
      FTraderID(P.TraderID), FWait(new TEditorWait(this, Main, WindowClassOf<TChangeOperationForm>())) {
    FWait->SetAsked(cRWAskedClosedTrade);
    // The answer handler closes the editor on success; one left open is given back.
    FWait->OnSuccess = [this] { FWait->Release(QString()); };
    FWait->ListedNow = [this] { return IsSentListed(); };
    // Cancelled while held: the record looks for the save among the account's closed trades.
    FWait->Orphan = [this] {
        // The check captures copies and not the form, because it may run after the form has been
        // closed and deleted. An empty text means that the trade is not listed yet.
        return THeldRequests::TListedCheck(
            [TraderID = FTraderID, Sent = FSent, Before = FListedBefore](const TData& Data, bool) {
                return SentListed(Data, TraderID, Sent, Before) ? cSMSSuccess : QString();
            });
    };
    setObjectName(QStringLiteral("ChangeOperationForm"));
    setWindowFlags(Qt::Dialog);
    // Closing deletes the form, so callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    TEditorFrame Frame = TEditorFrame::Plain(this, FWait, QMargins(14, 12, 14, 10));
    QVBoxLayout* Column = Frame.Column;
    auto* G = new QGridLayout;
    G->setHorizontalSpacing(10);
    G->setVerticalSpacing(6);
    // Two columns of fields: the trade on the left, the money on the right.
    int Row = 0, Side = 0;
    // Puts a label and its field in the next row: grid columns 0 and 1 for side 0, 3 and 4 for
    // side 1, with column 2 as the gap. A second field shares the cell with the first in a ratio
    // of 3 to 2, with its own label between them.
    auto Place = [&](QLabel*& Label, QWidget* Field, const char* Name, QLabel** SecondLabel = nullptr,
                     QWidget* Second = nullptr, const char* SecondName = nullptr) {
        Label = new QLabel(this);
        Field->setObjectName(QLatin1String(Name));
        G->addWidget(Label, Row, Side * 3);
        if (Second) {
            Second->setObjectName(QLatin1String(SecondName));
            *SecondLabel = new QLabel(this);
            auto* Pair = new QHBoxLayout;
            Pair->addWidget(Field, 3);
            Pair->addWidget(*SecondLabel);
            Pair->addWidget(Second, 2);
            G->addLayout(Pair, Row, Side * 3 + 1);
        } else {
            G->addWidget(Field, Row, Side * 3 + 1);
        }
        ++Row;
    };
    SymbolCmb = new QComboBox(this);
    TypeCmb = new QComboBox(this);
    VolumeEdt = new QLineEdit(this);
    // Paste from the context menu does not arrive as a key, so it would get past the volume key
    // filter.
    VolumeEdt->setContextMenuPolicy(Qt::NoContextMenu);
    MarginEdt = MakeFloatEdit(this, 0, cMaxMargin, 2);
    MarginEdt->SetFloatIncrement(0.1);
    MarginEdt->SetTypedAmount(2);
    OpenDateDtp = MakeDateEdit(this);
    OpenTimeDtp = MakeTimeEdit(this);
    ClosingDateDtp = MakeDateEdit(this);
    ClosingTimeDtp = MakeTimeEdit(this);
    auto Price = [this] {
        auto* E = MakeFloatEdit(this, 0, 9999999, 2);
        InstallPriceEditPasteGuard(E);
        return E;
    };
    OpenPriceFse = Price();
    ClosePriceFse = Price();
    TakeProfitFse = Price();
    StopLossFse = Price();
    QuoteClosePriceFse = MakeFloatEdit(this, 0, cMaxConversion, 5);
    DepositClosePriceFse = MakeFloatEdit(this, 0, cMaxConversion, 5);
    SwapEdt = MakeFloatEdit(this, -cMaxMargin, cMaxMargin, 5);
    // A trade's commission is charged (negative) as often as it is paid.
    CommissionEdt = MakeFloatEdit(this, -cMaxMargin, cMaxMargin, 2);
    CommissionEdt->SetFloatIncrement(0.01);
    CommissionEdt->SetMaxLength(11);
    ProfitFSE = MakeFloatEdit(this, -cMaxMoney, cMaxMoney, 2);
    ProfitFSE->SetFloatIncrement(0.01);
    BonusFSE = MakeFloatEdit(this, -cMaxMoney, cMaxMoney, 2);
    // Margin, swap, commission, profit and bonus are money: typed as it comes and read to the field's
    // decimals, or refused with the reason (a key filter would drop a separator it does not know and
    // send a hundred times more).
    for (TKELMSpinEdit* E : {CommissionEdt, ProfitFSE, BonusFSE})
        E->SetTypedAmount(2);
    SwapEdt->SetTypedAmount(5);
    TypeOfClosureCmb = new QComboBox(this);
    RecommendedProfitEdt = new QLineEdit(this);
    RecommendedProfitEdt->setReadOnly(true);
    Place(SymbolLbl, SymbolCmb, "SymbolCmb");
    Place(TypeLbl, TypeCmb, "TypeCmb");
    Place(VolumeLbl, VolumeEdt, "VolumeEdt");
    Place(MarginLbl, MarginEdt, "MarginEdt");
    Place(OpenDateLbl, OpenDateDtp, "OpenDateDtp", &OpenTimeLbl, OpenTimeDtp, "OpenTimeDtp");
    Place(ClosingDateLbl, ClosingDateDtp, "ClosingDateDtp", &ClosingTimeLbl, ClosingTimeDtp, "ClosingTimeDtp");
    Place(TypeOfClosureLbl, TypeOfClosureCmb, "TypeOfClosureCmb");
    Place(RecommendedProfitLbl, RecommendedProfitEdt, "RecommendedProfitEdt");
    // The right column starts again at the top row.
    Row = 0;
    Side = 1;
    Place(OpenPriceLbl, OpenPriceFse, "OpenPriceFse");
    Place(ClosePriceLbl, ClosePriceFse, "ClosePriceFse");
    Place(TakeProfitLbl, TakeProfitFse, "TakeProfitFse");
    Place(StopLossLbl, StopLossFse, "StopLossFse");
    Place(QuoteClosePriceLbl, QuoteClosePriceFse, "QuoteClosePriceFse");
    Place(DepositClosePriceLbl, DepositClosePriceFse, "DepositClosePriceFse");
    Place(SwapLbl, SwapEdt, "SwapEdt");
    Place(CommissionLbl, CommissionEdt, "CommissionEdt");
    Place(ProfitLbl, ProfitFSE, "ProfitFSE");
    Place(BonusLbl, BonusFSE, "BonusFSE");
    G->setColumnStretch(1, 1);
    G->setColumnStretch(4, 1);
    G->setColumnMinimumWidth(2, 16);
    Column->addLayout(G);
    Frame.AddButtons({{&ChangeBtn, "ChangeBtn"}, {&CloseBtn, "CloseBtn"}});

    // Construction: the combos, the account, then the trade's values.
    FFilling = true;
    if (FMain.Data)
        FillSymbolCombo(SymbolCmb, *FMain.Data, false);
    FillBuySellCombo(TypeCmb);
    FillCloseTypeCombo(TypeOfClosureCmb);
    const TTrader* T = Trader();
    // In money mode the user enters an amount instead of a volume. The margin field then takes
    // that amount in whole units, and the volume is derived from it.
    FIsTradingInMoney = IsTraderTradingInMoney(T);
    if (FIsTradingInMoney) {
        MarginEdt->SetPrecision(0);
        MarginEdt->SetFloatIncrement(1);
        MarginEdt->SetTypedAmount(0);
    }
    // Decimals of the volume text: a volume derived from an amount needs far more than the two
    // used for lots.
    FPrecision = FIsTradingInMoney ? 10 : 2;
    if (P.SymbolName != FSymbolName || P.SymbolName.isEmpty()) {
        int At = SymbolCmb->findText(P.SymbolName);
        if (At < 0 && !P.SymbolName.isEmpty()) {
            // A symbol the server no longer lists keeps its name.
            SymbolCmb->addItem(P.SymbolName);
            At = SymbolCmb->count() - 1;
        }
        SymbolCmb->setCurrentIndex(At);
    }
    // Sets the digits and the largest value of the price fields, so it has to run before the
    // prices are put in below.
    ResolveSymbol();
    // The first entry is the fallback when the caption is not found in the list.
    TypeCmb->setCurrentIndex(0);
    if (const int At = TypeCmb->findText(P.OperationType == QLatin1String("Sell") ? cMOFSell : cMOFBuy); At >= 0)
        TypeCmb->setCurrentIndex(At);
    // Kept so that ChangeBtnClick can tell an untouched volume from a typed one.
    FOldVolumeText = VolumeText(P.Volume, FPrecision);
    VolumeEdt->setText(FOldVolumeText);
    MarginEdt->SetFloatValue(P.Margin);
    SetDateEdit(OpenDateDtp, P.OpenDateTime);
    SetTimeEdit(OpenTimeDtp, P.OpenDateTime);
    SetDateEdit(ClosingDateDtp, P.CloseDateTime);
    SetTimeEdit(ClosingTimeDtp, P.CloseDateTime);
    OpenPriceFse->SetFloatValue(P.OpenPrice);
    ClosePriceFse->SetFloatValue(P.ClosePrice);
    QuoteClosePriceFse->SetFloatValue(P.QuoteClosePrice);
    DepositClosePriceFse->SetFloatValue(P.DepositClosePrice);
    TakeProfitFse->SetFloatValue(P.TakeProfit);
    StopLossFse->SetFloatValue(P.StopLoss);
    BonusFSE->SetFloatValue(P.SpendBonus);
    SwapEdt->SetFloatValue(P.Swap);
    TypeOfClosureCmb->setCurrentIndex(0);
    QString CloseText;
    CloseTypeText(P.TypeOfClosure, CloseText);
    // A close type without a text leaves the first entry selected.
    if (!CloseText.isEmpty()) {
        int At = TypeOfClosureCmb->findText(CloseText);
        if (At < 0) {
            // A close type a new trade cannot have (expiration, pending order) stays the trade's.
            TypeOfClosureCmb->addItem(CloseText);
            At = TypeOfClosureCmb->count() - 1;
        }
        TypeOfClosureCmb->setCurrentIndex(At);
    }
    CommissionEdt->SetFloatValue(P.Commission);
    ProfitFSE->SetFloatValue(P.Profit);
    // The trade's original volume, margin and opening price: the base from which a new amount is
    // turned into a volume.
    OldVolume = P.Volume;
    OldMargin = P.Margin;
    OldOpenPrice = P.OpenPrice;
    // Runs after all the fields are filled, because it stores the text that each one shows beside
    // the exact value and the amount the text reads as. A margin of 12.345 shown with two decimals
    // can so go back as 12.345. A new trade gets no entries, so all of its fields count as typed.
    if (FOperationID != -1)
        for (const auto& [Field, Value] : {std::pair<const TKELMSpinEdit*, double>{MarginEdt, P.Margin},
                                           {OpenPriceFse, P.OpenPrice},
                                           {ClosePriceFse, P.ClosePrice},
                                           {QuoteClosePriceFse, P.QuoteClosePrice},
                                           {DepositClosePriceFse, P.DepositClosePrice},
                                           {TakeProfitFse, P.TakeProfit},
                                           {StopLossFse, P.StopLoss},
                                           {BonusFSE, P.SpendBonus},
                                           {SwapEdt, P.Swap},
                                           {CommissionEdt, P.Commission},
                                           {ProfitFSE, P.Profit}})
            FRead.insert(Field,
                         {Field->Text(), Value, Field->IsTypedAmount() ? Field->ReadFloat() : std::nullopt});
    FFilling = false;

    InitLang();
    RecommendedProfitEdt->setEnabled(false);

    FChange.Setup(ChangeBtn, {OpenDateDtp, OpenTimeDtp, ClosingDateDtp, ClosingTimeDtp});
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(SymbolCmb, &QComboBox::currentIndexChanged, this, [this] { SymbolCmbChange(); });
    connect(TypeCmb, &QComboBox::currentIndexChanged, this, [this] { Changed(true); });
    connect(TypeOfClosureCmb, &QComboBox::currentIndexChanged, this, [this] { Changed(false); });
    connect(VolumeEdt, &QLineEdit::textChanged, this, [this] { Changed(true); });
    for (QDateTimeEdit* E : {static_cast<QDateTimeEdit*>(OpenDateDtp), static_cast<QDateTimeEdit*>(OpenTimeDtp),
                             static_cast<QDateTimeEdit*>(ClosingDateDtp), static_cast<QDateTimeEdit*>(ClosingTimeDtp)})
        connect(E, &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(false); });
    // These fields enter the proposed profit, so a change recalculates it; the stops, the profit
    // and the bonus in the next loop do not.
    for (TKELMSpinEdit* E : {CommissionEdt, SwapEdt, QuoteClosePriceFse, DepositClosePriceFse})
        E->OnChange = [this](TKELMSpinEdit*) { Changed(true); };
    for (TKELMSpinEdit* E : {TakeProfitFse, StopLossFse, ProfitFSE, BonusFSE})
        E->OnChange = [this](TKELMSpinEdit*) { Changed(false); };
    // The margin affects the proposal in money mode alone, where the volume follows from it.
    MarginEdt->OnChange = [this](TKELMSpinEdit*) { Changed(FIsTradingInMoney); };
    OpenPriceFse->OnChange = [this](TKELMSpinEdit*) {
        // A price entered while no listed symbol is chosen is remembered, so SymbolCmbChange can
        // restore it when the user returns to such a symbol.
        if (!Symbol())
            FOpenPriceOfNotExistedSymbol = OpenPriceFse->FloatValue();
        Changed(true);
    };
    ClosePriceFse->OnChange = [this](TKELMSpinEdit*) {
        if (!Symbol())
            FClosePriceOfNotExistedSymbol = ClosePriceFse->FloatValue();
        Changed(true);
    };
    InstallKeyHandling();
    ChangeOperationForm = this;
}

// Installs the key filters and paste guards. The constructor calls it once, after the fields
// exist; a second call would install the filters again.
void TChangeOperationForm::InstallKeyHandling() {
    InstallEditFilter(VolumeEdt, [this](TEditState& Edit, QChar& Key) {
        VolumeKeyFilters::FilterVolumeEditKey(Edit, Key, FIsTradingInMoney ? ps1 : ps0_01, FIsTradingInMoney,
                                              SystemClipboard());
    });
    // An amount of money takes the keys every money field takes; the price keys would drop a separator.
    const std::vector<TKELMSpinEdit*> Guarded{QuoteClosePriceFse, DepositClosePriceFse};
    const std::vector<TKELMSpinEdit*> Prices{OpenPriceFse,         ClosePriceFse, QuoteClosePriceFse,
                                             DepositClosePriceFse, TakeProfitFse, StopLossFse};
    // The other four price fields got their paste guard when the constructor made them.
    for (TKELMSpinEdit* E : Guarded)
        InstallPriceEditPasteGuard(E);
    for (TKELMSpinEdit* E : Prices) {
        E->OnKeyDown = [E](QWidget*, int& Key, Qt::KeyboardModifiers Shift) {
            TSpinEditActions::PriceSpinEditKeyDown(SpinEditState(E), Key, Shift);
        };
        InstallSpinCharFilter(E, [](TNumericEditState& Edit, QChar& Key) {
            TSpinEditActions::PriceSpinEditKeyPress(Edit, Key);
        });
    }
    InstallSpinCharFilter(CommissionEdt, [](TNumericEditState& Edit, QChar& Key) {
        // A decimal is typed over the one after the caret while the value is below the maximum.
        const qsizetype Separator = Edit.Text.indexOf(QLocale().decimalPoint());
        // With "1.25" and the caret right after the point, typing 7 gives "1.75". At the end of
        // the text or with a selection the condition fails, and the key is handled in the normal
        // way.
        if (IsDecimalDigit(Key) && Separator >= 0 && Edit.SelStart > Separator && Edit.SelLength == 0 &&
            Edit.SelStart < Edit.Text.size() && Edit.FloatValue < Edit.MaxFloatValue) {
            Edit.Text[Edit.SelStart] = Key;
            ++Edit.SelStart;
            // A cleared key is not inserted a second time after the text has been changed here.
            Key = QChar(0);
        }
        // Any other key goes to the typed amount as it comes.
    });
    // A click lands either on the spin edit or on the line edit inside it, so both are watched.
    for (TKELMSpinEdit* E : {TakeProfitFse, StopLossFse}) {
        E->installEventFilter(this);
        E->EditText()->installEventFilter(this);
    }
}

bool TChangeOperationForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseButtonPress)
        for (TKELMSpinEdit* E : {TakeProfitFse, StopLossFse})
            if (Watched == E || Watched == E->EditText())
                StopFieldClick(E);
    // The click is passed on, so the field still takes the focus and places its caret.
    return TServerMessageDependingWindow::eventFilter(Watched, Event);
}

void TChangeOperationForm::StopFieldClick(TKELMSpinEdit* Field) {
    // An empty stop starts from the market: the symbol's bid.
    const TSymbol* S = Symbol();
    // Zero stands for no stop. A level that is already set is left alone, and so is the field when
    // the symbol is not listed.
    if (S && Field->isEnabled() && Field->FloatValue() == 0)
        Field->SetFloatValue(S->Bid());
}

// Looked up by ID on each call; null when there is no data, so callers have to check.
TTrader* TChangeOperationForm::Trader() const {
    return FMain.Data ? FMain.Data->MainFilter()->GetTraderByID(FTraderID) : nullptr;
}

// Looked up by name on each call because the decoders re-create symbols; a pointer must not be
// kept across a server message. Null when the chosen name is not listed, since FSymbolName is then
// empty.
TSymbol* TChangeOperationForm::Symbol() const {
    return FMain.Data && !FSymbolName.isEmpty() ? FMain.Data->Symbols()->GetSymbolByName(FSymbolName) : nullptr;
}

// Depends on the mode, on the chosen symbol and on whether the trade is new, so showEvent calls it
// again after resolving the symbol.
void TChangeOperationForm::InitLang() {
    const bool New = FOperationID == -1;
    setWindowTitle(New ? cTOAddOperation : cTOModifyOperation);
    auto Label = [](QLabel* L, const QString& Text) { L->setText(Text + QLatin1Char(':')); };
    Label(SymbolLbl, cTOSymbolName);
    Label(TypeLbl, cTOOperationeType);
    const TSymbol* S = Symbol();
    if (FIsTradingInMoney)
        Label(VolumeLbl, S ? cTOVolume + QStringLiteral(" (") + S->Asset + QLatin1Char(')') : cTOVolume);
    else
        Label(VolumeLbl, cTOVolume + QStringLiteral(" (") + cOFLot + QLatin1Char(')'));
    Label(MarginLbl, FIsTradingInMoney ? cWCTAmount : cWCTTradePositionsFormMarginByPosition);
    Label(OpenDateLbl, cTOOpenDate);
    Label(ClosingDateLbl, cTOClosingDate);
    Label(OpenTimeLbl, cTOOpenTime);
    Label(ClosingTimeLbl, cTOClosingTime);
    Label(OpenPriceLbl, cTOOpenPrice);
    Label(ClosePriceLbl, cTOClosePrice);
    Label(TakeProfitLbl, cTOTakeProfit);
    Label(StopLossLbl, cTOStopLoss);
    Label(QuoteClosePriceLbl, cCOQuoteClosePrice);
    Label(DepositClosePriceLbl, cCODepositClosePrice);
    Label(SwapLbl, cTOSwap);
    Label(CommissionLbl, cWCTTradePositionsFormCommission);
    Label(ProfitLbl, cWCTTradePositionsFormProfitByPosition);
    Label(BonusLbl, cWCTBonus);
    Label(TypeOfClosureLbl, cTOTypeOfClosure);
    Label(RecommendedProfitLbl, cTOCalculatedProfit);
    ChangeBtn->setText(New ? cATBAdd : cWCTTradePositionsFormChange);
    CloseBtn->setText(cWCTTradePositionsFormClose);
    // The close types' list is as wide as its widest text.
    int Widest = 0;
    for (int I = 0; I < TypeOfClosureCmb->count(); ++I)
        Widest = std::max(Widest, TypeOfClosureCmb->fontMetrics().horizontalAdvance(TypeOfClosureCmb->itemText(I)));
    TypeOfClosureCmb->view()->setMinimumWidth(Widest + 20);
}

// Takes the combo's text as the current symbol, or an empty name when the server does not list it.
// The precision of the price fields is left alone in that case.
void TChangeOperationForm::ResolveSymbol() {
    const TSymbol* S =
        FMain.Data ? FMain.Data->Symbols()->GetSymbolByName(SymbolCmb->currentText()) : nullptr;
    FSymbolName = S ? S->SymbolName() : QString();
    if (S)
        for (TKELMSpinEdit* E : {OpenPriceFse, ClosePriceFse, TakeProfitFse, StopLossFse}) {
            SetSpinEditPrecision(E, S);
            // Keeps a price within nine digits when counted in points: with 5 digits the largest
            // price is 9999.99999.
            E->ValueConstraints().SetMaxFloat(999999999 / std::pow(10.0, S->Digits()));
        }
}

void TChangeOperationForm::showEvent(QShowEvent* Event) {
    TServerMessageDependingWindow::showEvent(Event);
    // A trade ends by the server's day.
    TDateFieldHold::SetLatestServerDay({OpenDateDtp, ClosingDateDtp}, FMain.ServerTimeNow());
    // The symbol list may have changed since construction, so the symbol and the texts that depend
    // on it are set anew.
    ResolveSymbol();
    InitLang();
    const bool Known = Symbol() != nullptr;
    RecommendedProfitLbl->setVisible(Known);
    RecommendedProfitEdt->setVisible(Known);
    BonusLbl->setVisible(FMain.UseBonuses);
    BonusFSE->setVisible(FMain.UseBonuses);
    // In money mode the amount takes the volume's place.
    VolumeLbl->setVisible(!FIsTradingInMoney);
    VolumeEdt->setVisible(!FIsTradingInMoney);
    // While this flag is off, CalcRecommendedProfit returns at once. Showing the form turns it on
    // and clears the changed mark, so values filled in beforehand do not count as edits.
    if (!FIsCanCalcRecommendProfit) {
        FChange.SetChanged(false);
        FIsCanCalcRecommendProfit = true;
    }
    CalcRecommendedProfit();
}

// Resets the prices for the newly chosen symbol. FFilling keeps each field's own change signal
// from recalculating halfway, while the old and the new values are mixed; one recalculation
// follows at the end.
void TChangeOperationForm::SymbolCmbChange() {
    if (FFilling)
        return;
    FFilling = true;
    ResolveSymbol();
    // A listed symbol starts both prices at its bid. One that is not listed gets back the prices
    // last entered for such a symbol.
    if (const TSymbol* S = Symbol()) {
        OpenPriceFse->SetFloatValue(S->Bid());
        ClosePriceFse->SetFloatValue(S->Bid());
    } else {
        for (TKELMSpinEdit* E : {OpenPriceFse, ClosePriceFse, TakeProfitFse, StopLossFse})
            E->SetPrecision(2);
        OpenPriceFse->SetFloatValue(FOpenPriceOfNotExistedSymbol);
        ClosePriceFse->SetFloatValue(FClosePriceOfNotExistedSymbol);
    }
    // The old levels mean nothing at another symbol's price, so both return to zero, which is no
    // stop.
    TakeProfitFse->SetFloatValue(0);
    StopLossFse->SetFloatValue(0);
    FFilling = false;
    const bool Known = Symbol() != nullptr;
    // Before the form is shown both stay hidden, and showEvent decides about them.
    RecommendedProfitLbl->setVisible(Known && isVisible());
    RecommendedProfitEdt->setVisible(Known && isVisible());
    FChange.SetChanged(true);
    CalcRecommendedProfit();
}

// The common end of all field changes. It does nothing while code fills the fields; Recalculate is
// true for fields that enter the proposed profit.
void TChangeOperationForm::Changed(bool Recalculate) {
    if (FFilling)
        return;
    CheckAmounts();
    FChange.SetChanged(true);
    if (Recalculate)
        CalcRecommendedProfit();
}

void TChangeOperationForm::CheckAmounts() {
    // An amount typed that does not read says why on its field and holds the change back; one left
    // as read goes out as read.
    for (TKELMSpinEdit* Field : {MarginEdt, CommissionEdt, ProfitFSE, BonusFSE, SwapEdt}) {
        // An untouched value may have more decimals than the field accepts from the keyboard, so
        // it is not tested as typed text.
        const QString Refusal = IsAsRead(Field) ? QString() : Field->TypedAmountRefusal();
        Field->SetHint(Refusal);
        Field->SetIsHasError(!Refusal.isEmpty());
    }
    FChange.SetRefusal(FirstRefusal({MarginEdt, CommissionEdt, ProfitFSE, BonusFSE, SwapEdt}));
}

// Shows the profit that the entered prices would give and, in money mode, also leaves the derived
// volume in FVolumeAmount. ChangeBtnClick calls it for that volume, so this is more than a display
// routine. Without a listed symbol nothing is updated.
void TChangeOperationForm::CalcRecommendedProfit() {
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    if (!FIsCanCalcRecommendProfit || !S)
        return;
    const TGroup* Group = T ? T->Group.get() : nullptr;
    // Index 1 of the list is Sell, sent on as 104; Buy is 105.
    const uint8_t Side = TypeCmb->currentIndex() == 1 ? 104 : 105;
    double Q = 1, P = 1;
    int Location = 1;
    GetPricesByPositionType(S, Group ? Group->DepositSymbol.get() : nullptr, Side, Q, P, Location);
    // The entered conversion prices replace the market's when both are above zero; one alone is
    // not used.
    if (DepositClosePriceFse->FloatValue() > 0 && QuoteClosePriceFse->FloatValue() > 0) {
        Q = QuoteClosePriceFse->FloatValue();
        P = DepositClosePriceFse->FloatValue();
    }
    // The rate a position's profit takes, so the proposal is the profit the grids would show.
    const double K = PositionConversionRate(Location, Group ? Group->DepositLocation : 0, Q, P);
    // Open minus close is a seller's gain, so a buy turns the sign. A buy of 0.1 lots from 1.1000
    // to 1.1050 with contract size 100,000 and rate 1 gives 50; commission 2 and swap -1 make it
    // 47.
    double D = OpenPriceFse->FloatValue() - ClosePriceFse->FloatValue();
    if (Side == 105)
        D = -D;
    if (FIsTradingInMoney) {
        // A new trade takes the amount itself as its volume. For an existing trade the volume is
        // worked out from its old volume, margin and opening price together with the amount and
        // opening price now in the fields.
        FVolumeAmount = FOperationID == -1
                            ? MarginEdt->FloatValue()
                            : TradeFunction::GetVolumeByAmount(S, Group, S->SymbolName(), OldVolume,
                                                               OldMargin, SentValue(MarginEdt), OldOpenPrice,
                                                               SentValue(OpenPriceFse));
    } else {
        const double V = ReadNumber(VolumeEdt->text());
        // An unreadable volume counts as zero, so the proposal then consists of commission and
        // swap alone.
        FVolumeAmount = std::isnan(V) ? 0 : V;
    }
    // A commission or swap that is no number (a lone "-") is not counted as one: no proposal then.
    const std::optional<double> Commission = CommissionEdt->ReadFloat(), Swap = SwapEdt->ReadFloat();
    if (!Commission || !Swap) {
        RecommendedProfitEdt->clear();
        // FVolumeAmount is already set at this point, so the volume is up to date even when there
        // is no proposal.
        return;
    }
    const double Profit = S->ContractSize() * FVolumeAmount * D * K - *Commission + *Swap;
    RecommendedProfitEdt->setText(FormatFixed(Profit, 2));
}

// Tells whether a field still holds what was loaded. The same text is enough; for money fields the
// same amount is too, so "1.5" typed over "1.50" counts as untouched. A new trade has no entries,
// and the answer is false.
bool TChangeOperationForm::IsAsRead(const TKELMSpinEdit* Field) const {
    const auto It = FRead.constFind(Field);
    if (It == FRead.cend())
        return false;
    if (It->Text == Field->Text())
        return true;
    // One reading for every text of the same amount.
    const std::optional<double> Typed = Field->IsTypedAmount() ? Field->ReadFloat() : std::nullopt;
    // Compares with the amount the loaded text read as, not with the exact value, which the field
    // may have shown rounded.
    return Typed && It->Shown && *Typed == *It->Shown;
}

// The value for the request: the exact loaded one when the field is untouched, otherwise what the
// field holds. A commission of 1.234 shown as 1.23 goes out as 1.234.
double TChangeOperationForm::SentValue(const TKELMSpinEdit* Field) const {
    return IsAsRead(Field) ? FRead.value(Field).Value : Field->FloatValue();
}

void TChangeOperationForm::Refuse(QWidget* Field, const QLabel* Label) {
    FMain.ShowNotice(Label->text() + QLatin1Char(' ') + cMFInvalidParameter, cFieldNoticeMs, false);
    Field->setFocus();
}

// Checks the fields one group at a time and stops at the first refusal with a notice and the focus
// on that field. When all pass it builds the request, records it for later comparison, locks the
// form and sends. Nothing is recorded or locked before the checks are through, so a refusal leaves
// the form ready for editing.
void TChangeOperationForm::ChangeBtnClick() {
    // A save that is still waiting or held must be settled first, otherwise the same trade could
    // be sent twice.
    if (FWait->Waiting() || FWait->Held() || !FChange.Commit())
        return;
    // Moving the focus to the button ends the edit of a field still being typed in, before the
    // values are read.
    ChangeBtn->setFocus();
    auto Empty = [](const TKELMSpinEdit* E) { return E->Text().trimmed().isEmpty(); };
    const std::pair<TKELMSpinEdit*, QLabel*> Positive[] = {{OpenPriceFse, OpenPriceLbl},
                                                           {ClosePriceFse, ClosePriceLbl},
                                                           {QuoteClosePriceFse, QuoteClosePriceLbl},
                                                           {DepositClosePriceFse, DepositClosePriceLbl}};
    // A trade needs both of its prices and both conversion prices above zero.
    for (const auto& [Field, Label] : Positive)
        if (Empty(Field) || Field->FloatValue() <= 0) {
            Refuse(Field, Label);
            return;
        }
    // Zero is allowed here and means no stop; an empty field is refused.
    for (const auto& [Field, Label] : {std::pair{TakeProfitFse, TakeProfitLbl}, {StopLossFse, StopLossLbl}})
        if (Empty(Field)) {
            Refuse(Field, Label);
            return;
        }
    if (FMain.UseBonuses && Empty(BonusFSE)) {
        Refuse(BonusFSE, BonusLbl);
        return;
    }
    // An amount left as read goes out as read, cents and all; only a typed one must read cleanly,
    // within its field's range.
    const std::pair<TKELMSpinEdit*, QLabel*> Amounts[] = {{MarginEdt, MarginLbl},
                                                          {CommissionEdt, CommissionLbl},
                                                          {ProfitFSE, ProfitLbl},
                                                          {BonusFSE, BonusLbl},
                                                          {SwapEdt, SwapLbl}};
    for (const auto& [Field, Label] : Amounts) {
        // The bonus field is hidden when bonuses are not in use. A refusal there would send the
        // user to a field that cannot be seen.
        if (IsAsRead(Field) || !Field->isVisible())
            continue;
        if (const QString Refusal = Field->TypedAmountRefusal(); !Refusal.isEmpty()) {
            FMain.ShowNotice(Label->text() + QLatin1Char(' ') + Refusal, cFieldNoticeMs, false);
            Field->setFocus();
            return;
        }
        // A text can read cleanly and still lie outside the field's limits, so the range is
        // checked separately.
        if (!Field->Rules().IsFloatInRange(Field->FloatValue())) {
            Refuse(Field, Label);
            return;
        }
    }
    // A trade recorded with no margin keeps it.
    if (Empty(MarginEdt) || (MarginEdt->FloatValue() <= 0 && !IsAsRead(MarginEdt))) {
        Refuse(MarginEdt, MarginLbl);
        return;
    }
    if (TypeOfClosureCmb->currentText().isEmpty()) {
        Refuse(TypeOfClosureCmb, TypeOfClosureLbl);
        return;
    }
    for (const auto& [Field, Label] :
         {std::pair{CommissionEdt, CommissionLbl}, {ProfitFSE, ProfitLbl}, {SwapEdt, SwapLbl}})
        if (Empty(Field)) {
            Refuse(Field, Label);
            return;
        }
    // The swap is signed: a lone minus is no number, and would go out as the lowest swap.
    if (!IsAsRead(SwapEdt) && !SwapEdt->ReadFloat()) {
        Refuse(SwapEdt, SwapLbl);
        return;
    }
    double Volume = 0;
    if (FIsTradingInMoney) {
        // Brings FVolumeAmount up to date with the fields before it is used.
        CalcRecommendedProfit();
        // The volume follows the amount only when the amount or the open price was changed.
        Volume = Symbol() && !(IsAsRead(MarginEdt) && IsAsRead(OpenPriceFse)) ? FVolumeAmount : OldVolume;
        // This limit also holds for an amount left as read, which the loop over the amounts passes
        // by.
        if (MarginEdt->FloatValue() < 0 || MarginEdt->FloatValue() > MarginEdt->ValueConstraints().MaxFloat()) {
            Refuse(MarginEdt, MarginLbl);
            return;
        }
    } else {
        const QString Text = VolumeEdt->text().trimmed();
        Volume = ReadNumber(Text);
        // An unreadable volume is a field error like the others, not a silent stop.
        if (Text.isEmpty() || std::isnan(Volume) || !(Volume > 0)) {
            Refuse(VolumeEdt, VolumeLbl);
            return;
        }
        // The trade's own volume passes unchanged; a changed one keeps to a new trade's rules.
        const bool Unchanged = FOperationID != -1 && Text == FOldVolumeText;
        // The trade's stored volume goes out, not the reading of its text, which may have been cut
        // to 12 significant digits.
        if (Unchanged)
            Volume = OldVolume;
        else if (!IsValidVolume(ps0_01, cMaxDealVolume, Volume)) {
            FMain.ShowNotice(cTFWWrongVolume, cVolumeNoticeMs, true);
            VolumeEdt->setFocus();
            return;
        }
    }
    const std::pair<QDateTimeEdit*, QLabel*> Dates[] = {{OpenDateDtp, OpenDateLbl},
                                                       {OpenTimeDtp, OpenTimeLbl},
                                                       {ClosingDateDtp, ClosingDateLbl},
                                                       {ClosingTimeDtp, ClosingTimeLbl}};
    // 30 December 1899 is day 0 of TDateTime, the date of a zero value, so it counts as not filled
    // in.
    for (const auto& [Field, Label] : Dates)
        if (!Field->date().isValid() || Field->date() == QDate(1899, 12, 30)) {
            Refuse(Field, Label);
            return;
        }
    // The dates are compared before the full times, so the notice names the date when the days are
    // wrong and the time when the order within one day is wrong.
    if (OpenDateDtp->date() > ClosingDateDtp->date()) {
        Refuse(OpenDateDtp, OpenDateLbl);
        return;
    }
    const TDateTime Open = CombineDateTime(OpenDateDtp, OpenTimeDtp);
    const TDateTime Close = CombineDateTime(ClosingDateDtp, ClosingTimeDtp);
    // Equal times are refused as well: the trade must last for some time.
    if (!(Open < Close)) {
        Refuse(OpenTimeDtp, OpenTimeLbl);
        return;
    }
    // A closed trade cannot end later than the server's present time.
    if (Close > FMain.ServerTime) {
        Refuse(ClosingTimeDtp, ClosingTimeLbl);
        return;
    }
    Unit_QueryTypes::TOperation Op;
    Op.OperationID = FOperationID;
    Op.AccountID = FTraderID;
    // Taken from the list and not from FSymbolName, which is empty for a symbol the server no
    // longer lists.
    Op.SymbolName = SymbolCmb->currentText();
    Op.Volume = Volume;
    Op.OpenDate = Open;
    Op.CloseDate = Close;
    Op.OpenPrice = SentValue(OpenPriceFse);
    Op.ClosePrice = SentValue(ClosePriceFse);
    Op.QuoteClosePrice = SentValue(QuoteClosePriceFse);
    Op.DepositClosePrice = SentValue(DepositClosePriceFse);
    Op.TakeProfit = SentValue(TakeProfitFse);
    Op.StopLoss = SentValue(StopLossFse);
    Op.Swap = SentValue(SwapEdt);
    Op.TypeOfClosure = CloseTypeFromText(TypeOfClosureCmb->currentText());
    // The request carries these fixed words, not the list's translated captions.
    Op.OperationType = TypeCmb->currentIndex() == 1 ? QStringLiteral("Sell") : QStringLiteral("Buy");
    Op.Profit = SentValue(ProfitFSE);
    Op.Commission = SentValue(CommissionEdt);
    Op.Margin = SentValue(MarginEdt);
    Op.SpendBonus = SentValue(BonusFSE);
    TServerRequests* Server = FMain.Server();
    if (!Server)
        return;
    // A new trade goes out as request 1118, a change as 1045; RefreshOnMessage watches for the
    // same two codes.
    const int Code = FOperationID == -1 ? 1118 : 1045;
    const auto Number = [](double Value) { return QString::number(Value, 'g', 15); };
    // A readable summary of what the save fixes, handed to the wait with the request. Fifteen
    // significant digits keep the numbers practically exact.
    const QString Fixed = HeldFixedText({{QStringLiteral("operation"), QString::number(FOperationID)},
                                         {QStringLiteral("symbol"), Op.SymbolName},
                                         {QStringLiteral("side"), Op.OperationType},
                                         {QStringLiteral("volume"), Number(Op.Volume)},
                                         {QStringLiteral("open"), Number(Op.OpenDate)},
                                         {QStringLiteral("close"), Number(Op.CloseDate)},
                                         {QStringLiteral("open price"), Number(Op.OpenPrice)},
                                         {QStringLiteral("close price"), Number(Op.ClosePrice)},
                                         {QStringLiteral("profit"), Number(Op.Profit)}});
    // Asked before FSent is replaced: when sending is not allowed, the record of the earlier
    // request stays as it was.
    if (!FWait->MaySend())
        return;
    FSent = Op;
    // Notes the trades that already look like the one being sent, so an identical older trade is
    // not taken as proof of this save. This matters for a change too: if just the swap or the
    // commission differs, the trade matches beforehand and its listing proves nothing.
    FListedBefore.clear();
    if (FMain.Data)
        for (int I = 0; I < FMain.Data->Deals()->Count(); ++I)
            if (const TDeal* D = FMain.Data->Deals()->Pattern(I); D && ListsSent(*D))
                FListedBefore.insert(D->ID);
    // The form is locked before the request leaves, so no edit or second press can come in
    // between.
    LockForm();
    const TRequestAnswerHandler Answer = FWait->Begin(Code, FMain.AnswerHandler(), FTraderID, Fixed);
    if (Code == 1118)
        Server->Broker_AddOperation(Op, FTraderID, Answer, mptMiddle, 1);
    else
        Server->Broker_ChangeOperation(Op, Answer, mptMiddle, 1);
}

// Decides whether a listed trade is the one that was sent. A new trade has no ID yet, so any ID
// fits; a change must match its own. Stops, swap, commission, margin, bonus and close type are not
// compared.
bool TChangeOperationForm::ListsSent(const TDeal& D, int TraderID, const Unit_QueryTypes::TOperation& Sent) {
    // Everything the save fixed, as the listing carries it back.
    const auto Near = [](double A, double B, double Within) { return std::fabs(A - B) <= Within; };
    // One second as a fraction of a day. Times may differ by that much, prices and volume by
    // floating-point error, and the profit by half a cent.
    const double Second = 1.0 / 86400;
    return D.TraderID == TraderID && (Sent.OperationID == -1 || D.ID == Sent.OperationID) &&
           D.SymbolName == Sent.SymbolName && D.OperationType == Sent.OperationType &&
           Near(D.Volume, Sent.Volume, 1e-9) && Near(D.OpenDate, Sent.OpenDate, Second) &&
           Near(D.CloseDate, Sent.CloseDate, Second) && Near(D.OpenPrice, Sent.OpenPrice, 1e-9) &&
           Near(D.ClosePrice, Sent.ClosePrice, 1e-9) && Near(D.Profit, Sent.Profit, 0.005);
}

// Uses its arguments alone and no form, because the held request's check calls it after the editor
// may be gone. Trades in Before are passed over even when they match.
bool TChangeOperationForm::SentListed(const TData& Data, int TraderID, const Unit_QueryTypes::TOperation& Sent,
                                      const QSet<int>& Before) {
    for (int I = 0; I < Data.Deals()->Count(); ++I)
        if (const TDeal* D = Data.Deals()->Pattern(I); D && !Before.contains(D->ID) && ListsSent(*D, TraderID, Sent))
            return true;
    return false;
}

// Called by the wait and by RefreshOnMessage; without data the answer is false, and the save stays
// undecided.
bool TChangeOperationForm::IsSentListed() const {
    return FMain.Data && SentListed(*FMain.Data, FTraderID, FSent, FListedBefore);
}

void TChangeOperationForm::RefreshOnMessage(int messCode) {
    // The account's closed trades: a held save whose trade is listed as sent was carried out.
    if (messCode == 21 && FWait->Watching() && IsSentListed()) {
        // The listing settles the save in place of the answer, so nothing more is done with this
        // message.
        FWait->Listed();
        return;
    }
    // Someone else's change gives back no editor that waits for its own.
    if ((messCode == 1045 || messCode == 1118) && !FWait->Waiting()) {
        // The entry in the main form's locked windows and the form's own controls are released
        // together; with just one of them freed the two would disagree.
        FMain.LockedWindows().Unlock(ClassName());
        UnLockForm();
    }
}

// The recommended profit field is left out on purpose of the code that uses this list: it stays
// disabled, and unlocking must not enable it.
QList<QWidget*> TChangeOperationForm::Controls() const {
    return {SymbolCmb,     TypeCmb,       VolumeEdt,          MarginEdt,
            OpenDateDtp,   OpenTimeDtp,   ClosingDateDtp,     ClosingTimeDtp,
            OpenPriceFse,  ClosePriceFse, TakeProfitFse,      StopLossFse,
            QuoteClosePriceFse, DepositClosePriceFse, SwapEdt, CommissionEdt,
            ProfitFSE,     BonusFSE,      TypeOfClosureCmb,   ChangeBtn,
            CloseBtn};
}

// The close button is locked as well, since it is in Controls.
void TChangeOperationForm::LockForm() {
    FChange.SetLocked(true);
    SetControlsEnabled(Controls(), false);
}

// Runs when a save gives the editor back. The values still differ from what the server holds, so
// the form is marked as changed and can be sent again without another edit.
void TChangeOperationForm::UnLockForm() {
    SetControlsEnabled(Controls(), true);
    // Every control comes back, the button too unless a date or time refuses.
    FChange.SetChanged(true);
    FChange.SetLocked(false);
}

// Opens the editor and closes one that is still open, so at most one is in use. The returned form
// deletes itself when closed.
TChangeOperationForm* ShowChangeOperationForm(QWidget* Owner, IMainForm& Main, const TDealParams& DealParams) {
    if (ChangeOperationForm)
        ChangeOperationForm->close();
    auto* Form = new TChangeOperationForm(Owner, Main, DealParams);
    // The constructor connects its signals after filling, so choosing the symbol there did not
    // fetch any prices; for a new trade this call puts in the symbol's bid.
    if (DealParams.OperationID == -1)
        Form->SymbolCmbChange();
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}
