// The new order window: its controls, symbols, side and type, locking and the module's one window.
// The volume is in NewOrderVolume, the prices and captions in NewOrderPrices, the stops and checks
// in NewOrderStops, the side tabs in NewOrderSideTab, the sending steps in NewOrderSending.

#include "trading/windows/NewOrder.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/TradeOutcome.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/UserProfile.h"
#include "connections/login/DialogParts.h"
#include "model/CommonFunctions_Model.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "platform/Desktop.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windows/NewOrderSideTab.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using TradeMoney::MoneyText;
using TradeMoney::ShowCheck;
using namespace Structure;
using namespace StopsCalculator;
using namespace NewOrderChecks;
using TradeFunction::IsSameValue;

namespace {

// The layout is absolute: two columns of 170 with margins and a gap of 12 fill the width (12 + 170
// + 12 + 170 + 12 = 376). The bottom buttons end at 418 + 34 = 452, so a new row needs a larger
// height and new coordinates below it.
constexpr int cWidth = 376, cHeight = 465;

// A guarded pointer: it turns null by itself when the window is destroyed, whether by its owner or
// by ShowNewOrderForm.
QPointer<TNewOrderForm> GInstance;

} // namespace

namespace {
// Shared by the help button and the F1 key.
const QString cHelpTopic = QStringLiteral("new_order.htm");
} // namespace

// Replaceable by the program. An empty function switches help off: the button is hidden when the
// window is built and F1 is handled like any other key. The language is read at the moment of the
// call.
std::function<void(const QString& Topic)> TNewOrderForm::ShowHelpTopic = [](const QString& Topic) {
    Desktop::OpenHelp(ProgramFolder(), CurrLang, Topic);
};

// Host is kept by reference and must outlive the window. The order of steps matters: controls
// first, then the account's facts, then the symbols, then the texts, and last the volume, stops
// and price that depend on all of them.
TNewOrderForm::TNewOrderForm(QWidget* AOwner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                             TUserProfileState* State)
    : TNewOrderWindow(AOwner, OrderParameters, true), FHost(Host), FState(State) {
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(cWidth, cHeight);
    CreateControls();
    FWait = AddOrderWait(
        this,
        [this] {
            return QList<QWidget*>{BtnClose, CancelFormBtn};
        },
        [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] { RequestAccepted(); });
    FWait->SetAsked(cRWAskedOrder);
    FListing = new TAccountListing(this);
    // While this is set, the change handlers of the combos, the price and the volume return at
    // once. It stays set until the symbols and texts are in place, so no check runs on a
    // half-built window.
    FUpdating = true;
    FTraderID = OrderParameters.TraderID;
    // The account ID is handed over at construction, so FTraderID has to be set before this line.
    FOutcome = new TTradeOutcome(this, FHost, FTraderID);
    FOutcome->Find = [this](bool) { return ListedOutcome(); };
    FOutcome->Close = [this](const QString& Notice) { CloseAndNotify(Notice); };
    // The check captures copies of the window's own record, the kind of order sent and the account
    // ID, but not the window itself, so it can still run after the window is gone.
    FOutcome->Orphan = [this] {
        return TTradeOutcome::TListedCheck([Own = FOwn, Pending = FSentOrderType == otPendingOrder,
                                            TraderID = FTraderID](const Structure::TData& Data, bool) {
            return Own.OwnListed(DataTrader(Data, TraderID), Pending);
        });
    };
    // A held outcome puts its status on the button; its release brings back the side's caption.
    // The order is validated again either way.
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        if (Held)
            SetStatus(Status.toUpper());
        else
            UpdateOpenButton();
        ValidateOrder();
    };
    // What the account holds before the window sends is never its own.
    FOwn.Observe(Trader());
    // The record of what the account already holds grows only with no request under way or in the
    // listing state. In the other states a new entry may be this window's own, and observing it
    // would mark it as foreign.
    FOutcome->Observe = [this] {
        if (FRequest == rsNone || FRequest == rsListing)
            FOwn.Observe(Trader());
    };
    FOutcome->Request = [this] { return HeldRequest(); };
    FOutcome->MayBe = [this] { return FOwn.MayBe(Trader(), FSentOrderType == otPendingOrder, cRWAskedOrder); };
    RefreshTrader();
    // Whether the account trades in money decides the volume ceiling, the saved values loaded
    // below and the volume label, so it is settled before them. Without an account the defaults
    // stay.
    if (const TTrader* T = Trader()) {
        FIsTradingInMoney = ::IsTradingInMoney(T);
        if (const TGroup* G = T->Group.get()) {
            FGroupName = G->Name;
            FCurrency = G->DepositCurrency;
        }
    }
    Stops->Currency = FCurrency;
    FMaxVolume = FIsTradingInMoney ? cMaxMoney : cMaxLots;
    // Has to come before FillSymbolList, which prefers FLastSymbol when there is no current symbol
    // to keep.
    if (IMainWindow* Main = MainWindow(); Main && Main->ProFile())
        LoadLastParamsNewOrder(*Main->ProFile(), FLastVolume, FLastSymbol, FIsTradingInMoney);
    FillSymbolList(false);
    // The caller's symbol overrides the remembered one. A symbol missing from the tradable list is
    // ignored by SetSymbol, and the earlier pick stays.
    if (OrderParameters.Symbol)
        SetSymbol(OrderParameters.Symbol->SymbolName());
    InitLang();
    FUpdating = false;
    SetOperationTrade(otBuy);
    InitVolume();
    RefreshVolumeList();
    SetTakeProfitOn(false);
    SetStopLossOn(false);
    RestrictionsBtn->setEnabled(false);
    SetDefaultPrice();
    UpdatePriceDescription();
    ValidateOrder();
}

TNewOrderForm::~TNewOrderForm() = default;

// --- controls ---

void TNewOrderForm::CreateControls() {
    const TOrderCaption Strip = AddOrderCaption(this, QStringLiteral("CaptionPnl"), 30, 280);
    CaptionPnl = Strip.Panel;
    FormCaption = Strip.Caption;
    BtnClose = Strip.Close;
    auto ToolButton = [](QWidget* Parent, const char* Name, const QString& Text) {
        auto* B = new QToolButton(Parent);
        B->setObjectName(QLatin1String(Name));
        B->setText(Text);
        B->setAutoRaise(true);
        return B;
    };
    // The help button sits inside the caption panel, which LockForm leaves enabled, so help stays
    // available while a request is under way.
    ShowReferenceBtn = ToolButton(CaptionPnl, "ShowReferenceBtn", QStringLiteral("?"));
    ShowReferenceBtn->setGeometry(316, 2, 26, 26);
    ShowReferenceBtn->setVisible(bool(ShowHelpTopic));
    // Tested again at the click, because the static function can be replaced after the window was
    // built.
    connect(ShowReferenceBtn, &QToolButton::clicked, this, [] {
        if (ShowHelpTopic)
            ShowHelpTopic(cHelpTopic);
    });
    // The close button was created first, so by default Tab would reach it before the help button.
    QWidget::setTabOrder(ShowReferenceBtn, BtnClose);

    SellTabPnl = new TSideTab(this, false);
    SellTabPnl->setObjectName(QStringLiteral("SellTabPnl"));
    SellTabPnl->setGeometry(12, 40, 170, 60);
    SellTabPnl->OnClick = [this] { SetOperationTrade(otSell); };
    BuyTabPnl = new TSideTab(this, true);
    BuyTabPnl->setObjectName(QStringLiteral("BuyTabPnl"));
    BuyTabPnl->setGeometry(194, 40, 170, 60);
    BuyTabPnl->OnClick = [this] { SetOperationTrade(otBuy); };

    SymbolCbb = MakeCombo(this, 12, 110, 352);
    SymbolCbb->setObjectName(QStringLiteral("SymbolCbb"));
    SymbolCbb->SetStyle(kcsDropDownList);
    SymbolCbb->Filter().SetVisible(true);
    SymbolCbb->OnChange = [this](QObject*) { SymbolCbbChange(); };

    TypeOrderLbl = MakeLabel(this, 12, 146);
    TypeOrderLbl->setObjectName(QStringLiteral("TypeOrderLbl"));
    TypeOrderCbb = MakeCombo(this, 12, 164, 318);
    TypeOrderCbb->setObjectName(QStringLiteral("TypeOrderCbb"));
    TypeOrderCbb->SetStyle(kcsDropDownList);
    // The item index is cast straight to the order type, so the items set in InitLang must keep
    // the order of the enumeration. An index of -1, no selection, is ignored.
    TypeOrderCbb->OnChange = [this](QObject*) {
        if (!FUpdating && TypeOrderCbb->ItemIndex() >= 0)
            SetOrderType(TNewOrderType(TypeOrderCbb->ItemIndex()));
    };
    ShowHelpBtn = ToolButton(this, "ShowHelpBtn", QStringLiteral("?"));
    ShowHelpBtn->setGeometry(336, 164, 28, 28);
    OrderTypeHelp = new QMenu(this);
    OrderTypeHelp->setObjectName(QStringLiteral("OrderTypeHelp"));
    connect(ShowHelpBtn, &QToolButton::clicked, this,
            [this] { OrderTypeHelp->popup(ShowHelpBtn->mapToGlobal(QPoint(ShowHelpBtn->width(), 0))); });

    PriceOrderLbl = MakeLabel(this, 12, 200);
    PriceOrderLbl->setObjectName(QStringLiteral("PriceOrderLbl"));
    PriceDescriptionLbl =
        PlaceLabel(this, "PriceDescriptionLbl", QRect(70, 200, 112, 16), QColor(0x75, 0x75, 0x75));
    PriceDescriptionLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto Spin = [this](const char* Name, int X, int Y) {
        TKELMSpinEdit* S = AddPriceInput(this, Name, QRect(X, Y, 170, 28));
        S->SetIsCheckMinValue(true);
        S->SetIsCheckMaxValue(true);
        return S;
    };
    PriceOrder = Spin("PriceOrder", 12, 218);
    // The state that SetOrderType gives for otPosition, whose price comes from the quote and not
    // from this field.
    PriceOrder->setEnabled(false);
    PriceOrder->OnChange = [this](TKELMSpinEdit*) {
        if (FUpdating)
            return;
        CheckPrice();
        Stops->Refresh();
        UpdatePriceDescription();
        ValidateOrder();
    };
    VolumeLbl = MakeLabel(this, 194, 200);
    VolumeLbl->setObjectName(QStringLiteral("VolumeLbl"));
    VolumeOrder = AddVolumeInput(this, "VolumeOrder", 194, 218, 170);
    VolumeOrder->OnChange = [this](QObject*) {
        if (FUpdating)
            return;
        CheckVolume();
        UpdateLabels();
        ValidateOrder();
    };
    VolumeOrder->OnDropDown = [this](QObject*) { RefreshVolumeList(); };

    DescriptionMarginLbl =
        PlaceLabel(this, "DescriptionMarginLbl", QRect(12, 250, 170, 16), QColor(0x75, 0x75, 0x75), 11);
    DescriptionPipLbl =
        PlaceLabel(this, "DescriptionPipLbl", QRect(194, 250, 170, 16), QColor(0x75, 0x75, 0x75), 11);

    CreateStops();

    const TOrderButtons Buttons = AddOrderButtons(this, QStringLiteral("OpenOrderBtn"),
                                                  QRect(12, 418, 170, 34), QStringLiteral("CancelFormBtn"),
                                                  QRect(194, 418, 170, 34), [this] { OpenOrderBtnClick(); });
    OpenOrderBtn = Buttons.Main;
    CancelFormBtn = Buttons.Cancel;
    PaintOrderBackground(this);
}

void TNewOrderForm::InitLang() {
    // German nouns keep their capital letter; in the other languages the word for the account is
    // lowered in mid-caption.
    const QString Account = CurrLang == QLatin1String("de")
                                ? cMOFNewOrder + QStringLiteral(" - ") + cOSAccount
                                : cMOFNewOrder + QStringLiteral("  -  ") + cOSAccount.toLower();
    FormCaption->setText(Account + QLatin1Char(' ') + QString::number(FTraderID));
    setWindowTitle(FormCaption->text());
    // The earlier value is saved and put back, not simply cleared: the constructor calls this with
    // the flag already set, and clearing it would let the handlers run too early.
    const bool Updating = FUpdating;
    FUpdating = true;
    // Read before the items are replaced, so a change of language keeps the user's choice. On the
    // first call nothing is selected and FOrderType supplies the index.
    const int Type = TypeOrderCbb->ItemIndex();
    TypeOrderCbb->SetItems({cMOFMarketOrder, cMOFPendingOrder, cMOFPriceOrder});
    TypeOrderCbb->SetItemIndex(Type < 0 ? int(FOrderType) : Type);
    FUpdating = Updating;
    OrderTypeHelp->clear();
    const QString Dash = CurrLang == QLatin1String("es") ? QStringLiteral(": ") : QStringLiteral(" - ");
    const QStringList Names = {cMOFMarketOrder, cMOFPendingOrder, cMOFPriceOrder};
    const QStringList Texts = {cMOFMarketOrderDescription, cMOFPendingOrderDescription,
                               cMOFPriceOrderDescription};
    for (int I = 0; I < 3; ++I) {
        QAction* A = OrderTypeHelp->addAction(Names[I] + Dash + Texts[I]);
        // The entries are only text to read, so none of them can be chosen.
        A->setEnabled(false);
    }
    VolumeLbl->setText(FIsTradingInMoney ? FormatS(QStringLiteral("%s (%s)"), {cWCTAmount, FCurrency})
                                         : cMCPVolumeLot);
    TypeOrderLbl->setText(cMOFTypeOrder);
    PriceOrderLbl->setText(cWCTTradePositionsFormOpenPrice);
    Stops->InitLang();
    // The new order names its stops block in its own words.
    RestrictionsLbl->setText(cNMOFconfines);
    CancelFormBtn->SetText(CNMRcansel);
    ShowReferenceBtn->setToolTip(cMFHelp);
    SymbolCbb->Filter().SetEmptyText(cMOFSymbolSearch);
    BuyTabPnl->Label->setText(cMOFBuy.toUpper());
    SellTabPnl->Label->setText(cMOFSell.toUpper());
    // The labels were sized for their earlier texts; without this a longer translation would be
    // cut off.
    for (QLabel* L : {TypeOrderLbl, PriceOrderLbl, VolumeLbl, RestrictionsLbl})
        L->adjustSize();
    UpdateOpenButton();
    UpdatePriceDescription();
    UpdateLabels();
}

// --- lookups ---

TTrader* TNewOrderForm::Trader() const {
    return HostTrader(FHost, FTraderID);
}

TSymbol* TNewOrderForm::Symbol() const {
    // Looked up by name on each call, so no symbol pointer is kept between calls. The result may
    // be null; OpenPrice and ClosePrice then give 0.
    return HostSymbol(FHost, FSymbolName);
}

void TNewOrderForm::RefreshTrader() {
    // The account is looked up by its ID whenever it is needed; nothing is kept.
    UpdateLabels();
}

std::uint8_t TNewOrderForm::Side() const {
    return FOperationTrade == otBuy ? TradeFunction::cSideBuy : TradeFunction::cSideSell;
}

// A market order opens at the quote, the other types at the typed price. With Bid 1.1000 and Ask
// 1.1002 a market buy opens at 1.1002 and ClosePrice gives 1.1000, so it starts 0.0002 behind.
double TNewOrderForm::OpenPrice() const {
    if (FOrderType != otPosition)
        return PriceOrder->FloatValue();
    const TSymbol* S = Symbol();
    return S ? (FOperationTrade == otBuy ? S->Ask() : S->Bid()) : 0;
}

// The opposite side of the quote for every order type: a typed price affects only the opening.
double TNewOrderForm::ClosePrice() const {
    const TSymbol* S = Symbol();
    return S ? (FOperationTrade == otBuy ? S->Bid() : S->Ask()) : 0;
}

namespace {

// The rates of the order's side: ProfitRate from the quote currency, DepositRate of the commission.
bool ProfitRates(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side, double& ProfitRate,
                 double& DepositRate) {
    // Both rates are written even when they are not known; the returned flag tells whether they
    // can be relied on. Without an account the group is passed as null.
    const TradeMoney::TProfitRates R =
        TradeMoney::GetProfitRates(Symbol, Trader ? Trader->Group.get() : nullptr, Side);
    ProfitRate = R.ProfitRate;
    DepositRate = R.DepositRate;
    return R.Known;
}

} // namespace

bool TNewOrderForm::IsProfitAvailable() const {
    // Only the flag matters here; the two rates are thrown away.
    double Rate = 1, DepositRate = 1;
    return ProfitRates(Symbol(), Trader(), Side(), Rate, DepositRate);
}

// Takes a snapshot of the inputs as they stand, so callers need a new one after any change.
// Without a symbol it returns the calculator's default values.
TStopsCalculator TNewOrderForm::Calculator() const {
    TStopsCalculator C;
    const TSymbol* S = Symbol();
    if (!S)
        return C;
    C.Precision = S->Precision();
    C.Digits = S->Digits();
    C.ContractSize = S->ContractSize();
    C.Koef = Koef();
    C.Lots = GetVolumeLots();
    C.Open = OpenPrice();
    double DepositRate = 1;
    // The flag is not used here; OrderContext reports it as RatesKnown. The call must precede the
    // commission, which needs DepositRate as well as the lots.
    ProfitRates(S, Trader(), Side(), C.ProfitRate, DepositRate);
    C.Commission = CommissionFor(S->Commission, C.Lots, DepositRate);
    return C;
}

// Gathers the state that the order checks read. Without a symbol the quote and the stop level keep
// their defaults.
TOrderContext TNewOrderForm::OrderContext() const {
    TOrderContext O;
    O.Calc = Calculator();
    O.OrderType = FOrderType;
    if (const TSymbol* S = Symbol()) {
        O.Bid = S->Bid();
        O.Ask = S->Ask();
        O.StopLevel = S->StopLevel;
    }
    O.Restrictions = Stops->RestrictionsType();
    O.RatesKnown = IsProfitAvailable();
    O.PriceEnabled = PriceOrder->isEnabled();
    O.PriceValue = PriceOrder->FloatValue();
    return O;
}

// --- symbols ---

void TNewOrderForm::FillSymbolList(bool KeepCurrent) {
    // The remembered symbol counts only when there is nothing to keep. If the current symbol is no
    // longer tradable, the pick falls to the first in the list and not to FLastSymbol. With an
    // empty list the pick is empty, SetSymbol finds no index and the window has no symbol.
    const QString Current = KeepCurrent ? FSymbolName : QString();
    FSymbolCaptions.clear();
    FSymbolNames.clear();
    if (const TData* Data = FHost.Data(); Data && Data->Symbols())
        for (int I = 0; I < Data->Symbols()->Count(); ++I) {
            const TSymbol* S = Data->Symbols()->At(I);
            if (!IsSymbolTradable(S, false))
                continue;
            // The names and the captions grow together and share their indexes; SymbolCbbChange
            // relies on this to get from a caption to its name.
            FSymbolNames << S->SymbolName();
            FSymbolCaptions << S->SymbolName() + QStringLiteral(" (") + S->Description + QLatin1Char(')');
        }
    const bool Updating = FUpdating;
    FUpdating = true;
    SymbolCbb->SetItems(FSymbolCaptions);
    FUpdating = Updating;
    QString Pick;
    if (!Current.isEmpty() && FSymbolNames.contains(Current))
        Pick = Current;
    else if (Current.isEmpty() && FSymbolNames.contains(FLastSymbol))
        Pick = FLastSymbol;
    else if (!FSymbolNames.isEmpty())
        Pick = FSymbolNames.first();
    FSymbolName.clear(); // the pick runs the change even when it is the same name
    SetSymbol(Pick);
}

void TNewOrderForm::SetSymbol(const QString& Name) {
    const int Index = FSymbolNames.indexOf(Name);
    // Unknown names and the present one change nothing, so the price and stops the user entered
    // are not reset without need.
    if (Index < 0 || Name == FSymbolName)
        return;
    FSymbolName = Name;
    const bool Updating = FUpdating;
    // Keeps the combo's own change handler from running while its selection is brought into line.
    FUpdating = true;
    SymbolCbb->SetItemIndex(Index);
    FUpdating = Updating;
    SymbolChanged();
}

void TNewOrderForm::SymbolCbbChange() {
    if (FUpdating)
        return;
    // Matched by the shown text and not by the combo's index. Text that is not a full caption is
    // ignored.
    const int Index = FSymbolCaptions.indexOf(SymbolCbb->Text());
    if (Index < 0)
        return;
    SetSymbol(FSymbolNames[Index]);
    // These steps run after a choice in the combo even if SetSymbol found the symbol unchanged.
    SetVolumePrecision();
    NormalizeVolume();
    ValidateOrder();
}

void TNewOrderForm::SymbolChanged() {
    const TSymbol* S = Symbol();
    if (!S)
        return;
    // Three stop levels as a price distance: a StopLevel of 10 with a Precision of 10000 gives 3 *
    // 10 / 10000 = 0.003. A negative level counts as 0, and a Precision of 0 gives 0 instead of a
    // division by zero.
    FShiftPrice = S->Precision() > 0 ? 3.0 * std::max(0, S->StopLevel) / S->Precision() : 0;
    const int Digits = S->Digits();
    // The new symbol's digits must be set before SetDefaultPrice fills the field.
    SetPriceInputFormat(PriceOrder, Digits, 11);
    PriceOrder->ValueConstraints().SetMinFloat(0);
    if (Stops->RestrictionsType() == rtPrice)
        Stops->ApplyStopsInputFormat();
    SetDefaultPrice();
    Stops->SetDefaults();
    RefreshOnQuote(FSymbolName);
    // The smaller of the input's ceiling and what GetMaxVolume gives: 100 and 2.5 make 2.5. For a
    // pending order the limit stays as it was.
    if (FOrderType != otPendingOrder)
        FMaxVolume = std::min(VolumeOrder->ValueConstraints().MaxFloat(), GetMaxVolume());
    CheckVolume();
}

// --- side and type ---

void TNewOrderForm::SetOperationTrade(TOperationTradeType Value) {
    // The side tabs call this directly, so the side is guarded here: it cannot change while the
    // window is locked or a request is under way.
    if (Value == FOperationTrade || FLocked || FRequest != rsNone)
        return;
    FOperationTrade = Value;
    BuyTabPnl->SetSelected(Value == otBuy);
    SellTabPnl->SetSelected(Value == otSell);
    // The upper bound is renewed first, then the list of volumes and, further down, the check of
    // the entered volume. The price is likewise reset before the stops take their defaults.
    SetVolumeUpperBound();
    RefreshVolumeList();
    UpdateOpenButton();
    SetDefaultPrice();
    UpdatePriceDescription();
    Stops->SetDefaults();
    CheckVolume();
    ValidateOrder();
    RefreshOnQuote(FSymbolName);
}

void TNewOrderForm::SetOrderType(TNewOrderType Value) {
    if (Value == FOrderType)
        return;
    FOrderType = Value;
    // The type may be set by code as well as by the combo. The flag stops the selection below from
    // coming back through the combo's handler.
    const bool Updating = FUpdating;
    FUpdating = true;
    TypeOrderCbb->SetItemIndex(int(Value));
    FUpdating = Updating;
    SetVolumeUpperBound();
    RefreshVolumeList();
    // Must be settled before ValidateOrder, because OrderContext passes the field's enabled state
    // to the checks.
    PriceOrder->setEnabled(Value != otPosition);
    SetDefaultPrice();
    UpdatePriceDescription();
    UpdateOpenButton();
    Stops->SetDefaults();
    ValidateOrder();
}

// --- locking and closing ---

void TNewOrderForm::LockForm() {
    // A second lock would record the already disabled price field as its normal state, and
    // unlocking would then leave it disabled.
    if (FLocked)
        return;
    FIsEnabledPriceOrder = PriceOrder->isEnabled();
    FLocked = true;
    // Comes before the loop, which disables the stops controls too: the stops box has to note
    // their states while they are still the user's.
    Stops->Lock();
    // Disabling a parent disables its children in Qt, so the caption panel is left out to keep the
    // help button working. The close button inside it is disabled on its own below.
    for (QWidget* W : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (W != CaptionPnl)
            W->setEnabled(false);
    BtnClose->setEnabled(false);
}

void TNewOrderForm::UnLockForm() {
    FLocked = false;
    // The stops box brings its own states back; one that was never locked is left as it is.
    const bool StopsLocked = Stops->IsLocked();
    const QList<QWidget*> StopsControls = Stops->Controls();
    for (QWidget* W : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (StopsLocked || !StopsControls.contains(W))
            W->setEnabled(true);
    BtnClose->setEnabled(true);
    // The loop has enabled every other control, so the remembered states go back only after it.
    // The price field of a market order, for example, becomes disabled again.
    PriceOrder->setEnabled(FIsEnabledPriceOrder);
    Stops->UnLock();
    // A request under way keeps its caption; otherwise the side's caption and look come back.
    if (FRequest == rsNone)
        UpdateOpenButton();
    // The loop also enabled the open button without regard to the inputs, so the order is checked
    // again at the end.
    ValidateOrder();
}

void TNewOrderForm::closeEvent(QCloseEvent* Event) {
    // Runs before the lock is tested, so the values are saved even when the close is then refused.
    SaveLastParams();
    CloseUnlessLocked(this, Event, IsLocked());
}

void TNewOrderForm::keyPressEvent(QKeyEvent* Event) {
    // Only a plain F1 opens help; with a modifier, or with no help function, the key goes on to
    // the Escape check and then to the base class.
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && ShowHelpTopic) {
        ShowHelpTopic(cHelpTopic);
        return;
    }
    if (!CloseOnEscape(this, Event))
        TNewOrderWindow::keyPressEvent(Event);
}

void TNewOrderForm::showEvent(QShowEvent* Event) {
    TNewOrderWindow::showEvent(Event);
    // The constructor has already validated the order; the empty texts let the window appear
    // without warnings on fields the user has not touched yet.
    if (Symbol()) {
        ShowCheck(VolumeOrder, QString());
        ShowCheck(PriceOrder, QString());
        RefreshOnQuote(FSymbolName);
    } else {
        FHost.ShowNotice(cCHNoSymbols, 5000);
    }
}

// --- module ---

namespace NewOrder {

// Null when no window has been opened or the last one is already destroyed.
TNewOrderForm* Instance() {
    return GInstance.data();
}

TNewOrderForm* ShowNewOrderForm(QWidget* Owner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                                TUserProfileState* State) {
    // Keeps at most one window. The one returned while its request is locked is the old one, so
    // its account and symbol may differ from the OrderParameters passed here.
    if (GInstance) {
        // A window left from before goes first; one waiting for its answer stays.
        if (GInstance->isVisible() && MainWindow() &&
            MainWindow()->LockedWindows().IsLocked(GInstance->ClassName()))
            return GInstance.data();
        // Deleted at once and not later, so this must not be reached from one of the old window's
        // own handlers. Pointers to it kept elsewhere become invalid, while GInstance clears
        // itself.
        delete GInstance.data();
    }
    auto* Form = new TNewOrderForm(Owner, OrderParameters, Host, State);
    GInstance = Form;
    // The modality has to be set before the window is shown to take effect. Unlike exec, show
    // returns immediately, so the caller gets the window while it is still open.
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}

} // namespace NewOrder
