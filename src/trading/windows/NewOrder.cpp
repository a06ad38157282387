// The new order window: its controls, symbols, volume, prices and stops, checks, locking and the
// module's one window. The side tabs are in NewOrderSideTab, the sending steps in NewOrderSending.

#include "trading/windows/NewOrder.h"

#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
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
#include "trading/windows/NewOrderSideTab.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/StopControls.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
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

constexpr int cWidth = 376, cHeight = 465;
constexpr double cMaxMoney = 10000000;
constexpr double cMaxPoints = 999999999;

QPointer<TNewOrderForm> GInstance;

// Colours as the controls take them (0xBBGGRR).
constexpr TColor tcSell = 0x463CDD, tcSellHover = 0x6B63E4, tcSellPressed = 0x7E77E7;
constexpr TColor tcBuy = 0x64C91D, tcBuyHover = 0x83D44A, tcBuyPressed = 0x93D961;

void PaintButton(TKELMButton* B, TColor Normal, TColor Hover, TColor Pressed) {
    auto Fill = [](TKELMButtonFill& F, TColor C) {
        F.SetBorderColor(C);
        F.SetColor(C);
        F.SetColorTo(C);
        F.SetColorMirror(C);
        F.SetColorMirrorTo(C);
        F.SetFontColor(clWhite);
    };
    Fill(B->ButtonSettings().FillDefault(), Normal);
    Fill(B->ButtonSettings().FillHover(), Hover);
    Fill(B->ButtonSettings().FillPressed(), Pressed);
}

QString Html(const QString& Text) {
    return Text.toHtmlEscaped();
}

} // namespace

namespace {
const QString cHelpTopic = QStringLiteral("new_order.htm");
} // namespace

std::function<void(const QString& Topic)> TNewOrderForm::ShowHelpTopic = [](const QString& Topic) {
    Desktop::OpenHelp(ProgramFolder(), CurrLang, Topic);
};

TNewOrderForm::TNewOrderForm(QWidget* AOwner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                             TUserProfileState* State)
    : TNewOrderWindow(AOwner, OrderParameters, true), FHost(Host), FState(State) {
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(cWidth, cHeight);
    CreateControls();
    FWait = new TRequestWait(this);
    FWait->CloseControls = [this] { return QList<QWidget*>{BtnClose, CancelFormBtn}; };
    FWait->OnAccepted = [this](TBaseMessage*, TBaseMessage*) { RequestAccepted(); };
    FWait->OnReleased = [this](const QString& Reason, bool TimedOut, bool) {
        RequestReleased(Reason, TimedOut);
    };
    FUpdating = true;
    FTraderID = OrderParameters.TraderID;
    RefreshTrader();
    if (const TTrader* T = Trader()) {
        FIsTradingInMoney = ::IsTradingInMoney(T);
        if (const TGroup* G = T->Group.get()) {
            FGroupName = G->Name;
            FCurrency = G->DepositCurrency;
        }
    }
    FMaxVolume = FIsTradingInMoney ? cMaxMoney : cMaxLots;
    if (IMainWindow* Main = MainWindow(); Main && Main->ProFile())
        LoadLastParamsNewOrder(*Main->ProFile(), FLastVolume, FLastSymbol, FIsTradingInMoney);
    FillSymbolList(false);
    if (OrderParameters.Symbol)
        SetSymbol(OrderParameters.Symbol->SymbolName());
    LastRestrictionsType.Init(StopsCalculator::rtNone, 0, 0);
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
    ShowReferenceBtn = ToolButton(CaptionPnl, "ShowReferenceBtn", QStringLiteral("?"));
    ShowReferenceBtn->setGeometry(316, 2, 26, 26);
    ShowReferenceBtn->setVisible(bool(ShowHelpTopic));
    connect(ShowReferenceBtn, &QToolButton::clicked, this, [] {
        if (ShowHelpTopic)
            ShowHelpTopic(cHelpTopic);
    });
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
    PriceDescriptionLbl = MakeLabel(this, 80, 200, QColor(0x75, 0x75, 0x75));
    PriceDescriptionLbl->setObjectName(QStringLiteral("PriceDescriptionLbl"));
    PriceDescriptionLbl->setGeometry(70, 200, 112, 16);
    PriceDescriptionLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto Spin = [this](const char* Name, int X, int Y) {
        auto* S = new TKELMSpinEdit(this);
        S->setObjectName(QLatin1String(Name));
        S->setGeometry(X, Y, 170, 28);
        S->SetSpinType(kstFloat);
        S->SetIsShowError(true);
        S->SetIsCheckMinValue(true);
        S->SetIsCheckMaxValue(true);
        return S;
    };
    PriceOrder = Spin("PriceOrder", 12, 218);
    PriceOrder->setEnabled(false);
    PriceOrder->OnChange = [this](TKELMSpinEdit*) {
        if (FUpdating)
            return;
        CheckPrice();
        DrawStopHints(false);
        DrawStopHints(true);
        UpdatePriceDescription();
        ValidateOrder();
    };
    VolumeLbl = MakeLabel(this, 194, 200);
    VolumeLbl->setObjectName(QStringLiteral("VolumeLbl"));
    VolumeOrder = MakeCombo(this, 194, 218, 170);
    VolumeOrder->setObjectName(QStringLiteral("VolumeOrder"));
    VolumeOrder->SetStyle(kcsDropDown);
    VolumeOrder->SetEditType(kstFloat);
    VolumeOrder->SetShowError(true);
    VolumeOrder->OnChange = [this](QObject*) {
        if (FUpdating)
            return;
        CheckVolume();
        UpdateLabels();
        ValidateOrder();
    };
    VolumeOrder->OnDropDown = [this](QObject*) { RefreshVolumeList(); };

    DescriptionMarginLbl = MakeLabel(this, 12, 250, QColor(0x75, 0x75, 0x75), 11);
    DescriptionMarginLbl->setObjectName(QStringLiteral("DescriptionMarginLbl"));
    DescriptionMarginLbl->setGeometry(12, 250, 170, 16);
    DescriptionPipLbl = MakeLabel(this, 194, 250, QColor(0x75, 0x75, 0x75), 11);
    DescriptionPipLbl->setObjectName(QStringLiteral("DescriptionPipLbl"));
    DescriptionPipLbl->setGeometry(194, 250, 170, 16);

    RestrictionsLbl = MakeLabel(this, 12, 284);
    RestrictionsLbl->setObjectName(QStringLiteral("RestrictionsLbl"));
    const TRestrictionsMenu Modes = AddRestrictionsMenu(
        this, this, QRect(194, 278, 170, 24), [this](TRestrictionsType Type) { SetRestrictionsType(Type); },
        [this] { return IsProfitAvailable(); });
    RestrictionsBtn = Modes.Button;
    ListRestrictionsType = Modes.Menu;
    ByPriceMI = Modes.ByPrice;
    ByPipsMI = Modes.ByPips;
    ByProfitMI = Modes.ByProfit;

    TPCheck = MakeCheckBox(this, 12, 310);
    TPCheck->setObjectName(QStringLiteral("TPCheck"));
    TPCheck->OnClick = [this](QWidget*) { SetTakeProfitOn(TPCheck->Checked()); };
    SLCheck = MakeCheckBox(this, 194, 310);
    SLCheck->setObjectName(QStringLiteral("SLCheck"));
    SLCheck->OnClick = [this](QWidget*) { SetStopLossOn(SLCheck->Checked()); };
    TakeProfitEdit = Spin("TakeProfitEdit", 12, 334);
    StopLossEdit = Spin("StopLossEdit", 194, 334);
    TakeProfitEdit->setEnabled(false);
    StopLossEdit->setEnabled(false);
    for (TKELMSpinEdit* E : {TakeProfitEdit, StopLossEdit}) {
        E->SetIsEmptyValueAsZero(true);
        const bool IsStopLoss = E == StopLossEdit;
        E->OnChange = [this, IsStopLoss](TKELMSpinEdit*) {
            if (FUpdating)
                return;
            CheckStop(IsStopLoss);
            DrawStopHints(IsStopLoss);
            ValidateOrder();
        };
    }
    ConvertTPPnl = AddConversionPanel(this, "ConvertTPPnl", QRect(12, 364, 170, 36), TPPipsLbl, TPProfitLbl,
                                      "TPPipsLbl", "TPProfitLbl");
    ConvertSlPnl = AddConversionPanel(this, "ConvertSlPnl", QRect(194, 364, 170, 36), SlPipsLbl, SlProfitLbl,
                                      "SlPipsLbl", "SlProfitLbl");

    const TOrderButtons Buttons = AddOrderButtons(this, QStringLiteral("OpenOrderBtn"),
                                                  QRect(12, 418, 170, 34), QStringLiteral("CancelFormBtn"),
                                                  QRect(194, 418, 170, 34), [this] { OpenOrderBtnClick(); });
    OpenOrderBtn = Buttons.Main;
    CancelFormBtn = Buttons.Cancel;
    setAutoFillBackground(true);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, QColor(0xF7, 0xF6, 0xF0));
    setPalette(Pal);
}

void TNewOrderForm::InitLang() {
    const QString Account = CurrLang == QLatin1String("de")
                                ? cMOFNewOrder + QStringLiteral(" - ") + cOSAccount
                                : cMOFNewOrder + QStringLiteral("  -  ") + cOSAccount.toLower();
    FormCaption->setText(Account + QLatin1Char(' ') + QString::number(FTraderID));
    setWindowTitle(FormCaption->text());
    const bool Updating = FUpdating;
    FUpdating = true;
    const int Type = TypeOrderCbb->ItemIndex();
    TypeOrderCbb->SetItems({cMOFMarketOrder, cMOFPendingOrder, cMOFPriceOrder});
    TypeOrderCbb->SetItemIndex(Type < 0 ? int(FOrderType) : Type);
    FUpdating = Updating;
    OrderTypeHelp->clear();
    const QString Dash = CurrLang == QLatin1String("es") ? QStringLiteral(": ") : QStringLiteral(" - ");
    const QStringList Names = {cMOFMarketOrder, cMOFPendingOrder, cMOFPriceOrder};
    const QStringList Texts = {cMOFMarketOrderDescription, cMOFPendingOrderDescription, cMOFPriceOrderDescription};
    for (int I = 0; I < 3; ++I) {
        QAction* A = OrderTypeHelp->addAction(Names[I] + Dash + Texts[I]);
        A->setEnabled(false);
    }
    VolumeLbl->setText(FIsTradingInMoney ? FormatS(QStringLiteral("%s (%s)"), {cWCTAmount, FCurrency})
                                         : cMCPVolumeLot);
    TypeOrderLbl->setText(cMOFTypeOrder);
    PriceOrderLbl->setText(cWCTTradePositionsFormOpenPrice);
    RestrictionsLbl->setText(cNMOFconfines);
    ByPriceMI->setText(cMOFByPrice);
    ByPipsMI->setText(cMOFByPips);
    ByProfitMI->setText(cMOFByProfit);
    CancelFormBtn->SetText(CNMRcansel);
    ShowReferenceBtn->setToolTip(cMFHelp);
    SymbolCbb->Filter().SetEmptyText(cMOFSymbolSearch);
    BuyTabPnl->Label->setText(cMOFBuy.toUpper());
    SellTabPnl->Label->setText(cMOFSell.toUpper());
    TPCheck->SetCaption(cWCTTradePositionsFormTP);
    SLCheck->SetCaption(cWCTTradePositionsFormSL);
    for (QLabel* L : {TypeOrderLbl, PriceOrderLbl, VolumeLbl, RestrictionsLbl})
        L->adjustSize();
    UpdateOpenButton();
    SetRestrictionsType(FRestrictionsType); // the button's caption
    UpdatePriceDescription();
    UpdateLabels();
}

// --- lookups ---

TTrader* TNewOrderForm::Trader() const {
    return HostTrader(FHost, FTraderID);
}

TSymbol* TNewOrderForm::Symbol() const {
    return HostSymbol(FHost, FSymbolName);
}

void TNewOrderForm::RefreshTrader() {
    // The account is looked up by its ID whenever it is needed; nothing is kept.
    UpdateLabels();
}

std::uint8_t TNewOrderForm::Side() const {
    return FOperationTrade == otBuy ? TradeFunction::cSideBuy : TradeFunction::cSideSell;
}

double TNewOrderForm::OpenPrice() const {
    if (FOrderType != otPosition)
        return PriceOrder->FloatValue();
    const TSymbol* S = Symbol();
    return S ? (FOperationTrade == otBuy ? S->Ask() : S->Bid()) : 0;
}

double TNewOrderForm::ClosePrice() const {
    const TSymbol* S = Symbol();
    return S ? (FOperationTrade == otBuy ? S->Bid() : S->Ask()) : 0;
}

namespace {

// The rates of the order's side: ProfitRate from the quote currency, DepositRate of the commission.
bool ProfitRates(const TSymbol* Symbol, const TTrader* Trader, std::uint8_t Side, double& ProfitRate,
                 double& DepositRate) {
    const TradeMoney::TProfitRates R =
        TradeMoney::GetProfitRates(Symbol, Trader ? Trader->Group.get() : nullptr, Side);
    ProfitRate = R.ProfitRate;
    DepositRate = R.DepositRate;
    return R.Known;
}

} // namespace

bool TNewOrderForm::IsProfitAvailable() const {
    double Rate = 1, DepositRate = 1;
    return ProfitRates(Symbol(), Trader(), Side(), Rate, DepositRate);
}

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
    ProfitRates(S, Trader(), Side(), C.ProfitRate, DepositRate);
    C.Commission = CommissionFor(S->Commission, C.Lots, DepositRate);
    return C;
}

TOrderContext TNewOrderForm::OrderContext() const {
    TOrderContext O;
    O.Calc = Calculator();
    O.OrderType = FOrderType;
    if (const TSymbol* S = Symbol()) {
        O.Bid = S->Bid();
        O.Ask = S->Ask();
        O.StopLevel = S->StopLevel;
    }
    O.Restrictions = FRestrictionsType;
    O.RatesKnown = IsProfitAvailable();
    O.PriceEnabled = PriceOrder->isEnabled();
    O.PriceValue = PriceOrder->FloatValue();
    return O;
}

// --- symbols ---

void TNewOrderForm::FillSymbolList(bool KeepCurrent) {
    const QString Current = KeepCurrent ? FSymbolName : QString();
    FSymbolCaptions.clear();
    FSymbolNames.clear();
    if (const TData* Data = FHost.Data(); Data && Data->Symbols())
        for (int I = 0; I < Data->Symbols()->Count(); ++I) {
            const TSymbol* S = Data->Symbols()->At(I);
            if (!IsSymbolTradable(S, false))
                continue;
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
    if (Index < 0 || Name == FSymbolName)
        return;
    FSymbolName = Name;
    const bool Updating = FUpdating;
    FUpdating = true;
    SymbolCbb->SetItemIndex(Index);
    FUpdating = Updating;
    SymbolChanged();
}

void TNewOrderForm::SymbolCbbChange() {
    if (FUpdating)
        return;
    const int Index = FSymbolCaptions.indexOf(SymbolCbb->Text());
    if (Index < 0)
        return;
    SetSymbol(FSymbolNames[Index]);
    SetVolumePrecision();
    NormalizeVolume();
    ValidateOrder();
}

void TNewOrderForm::SymbolChanged() {
    const TSymbol* S = Symbol();
    if (!S)
        return;
    FShiftPrice = S->Precision() > 0 ? 3.0 * std::max(0, S->StopLevel) / S->Precision() : 0;
    const int Digits = S->Digits();
    PriceOrder->SetPrecision(Digits);
    PriceOrder->SetMaxDigitLength(11 - Digits);
    PriceOrder->ValueConstraints().SetMaxFloat(cMaxPoints / std::pow(10.0, Digits));
    PriceOrder->ValueConstraints().SetMinFloat(0);
    PriceOrder->SetFloatIncrement(1 / std::pow(10.0, Digits));
    if (FRestrictionsType == rtPrice)
        SetStopsEditsLimits();
    SetDefaultPrice();
    SetDefaultStop(false, true);
    SetDefaultStop(true, true);
    RefreshOnQuote(FSymbolName);
    if (FOrderType != otPendingOrder)
        FMaxVolume = std::min(VolumeOrder->ValueConstraints().MaxFloat(), GetMaxVolume());
    CheckVolume();
}

// --- side and type ---

void TNewOrderForm::SetOperationTrade(TOperationTradeType Value) {
    if (Value == FOperationTrade || FLocked || FRequest != rsNone)
        return;
    FOperationTrade = Value;
    BuyTabPnl->SetSelected(Value == otBuy);
    SellTabPnl->SetSelected(Value == otSell);
    SetVolumeUpperBound();
    RefreshVolumeList();
    UpdateOpenButton();
    SetDefaultPrice();
    UpdatePriceDescription();
    SetDefaultStop(false, true);
    SetDefaultStop(true, true);
    CheckVolume();
    ValidateOrder();
    RefreshOnQuote(FSymbolName);
}

void TNewOrderForm::SetOrderType(TNewOrderType Value) {
    if (Value == FOrderType)
        return;
    FOrderType = Value;
    const bool Updating = FUpdating;
    FUpdating = true;
    TypeOrderCbb->SetItemIndex(int(Value));
    FUpdating = Updating;
    SetVolumeUpperBound();
    RefreshVolumeList();
    PriceOrder->setEnabled(Value != otPosition);
    SetDefaultPrice();
    UpdatePriceDescription();
    UpdateOpenButton();
    SetDefaultStop(false, true);
    SetDefaultStop(true, true);
    ValidateOrder();
}

// --- volume ---

TPositionStep TNewOrderForm::Step() const {
    return TradeFunction::GetTradePositionStep(Trader(), Symbol());
}

int TNewOrderForm::VolumeDecimals() const {
    if (FIsTradingInMoney)
        return 0;
    switch (Step()) {
    case ps0_01:
        return 2;
    case ps0_1:
        return 1;
    default:
        return 0;
    }
}

void TNewOrderForm::SetVolumePrecision() {
    VolumeOrder->SetPrecision(VolumeDecimals());
    VolumeOrder->SetTypedAmount(FIsTradingInMoney ? VolumeDecimals() : -1);
    VolumeOrder->SetMaxDigitLength(FIsTradingInMoney ? 8 : 3);
    VolumeOrder->ValueConstraints().SetMinValidFloat(PositionStepToValue(Step()));
}

void TNewOrderForm::SetVolumeUpperBound() {
    double Max = 999;
    if (FIsTradingInMoney)
        Max = cMaxMoney;
    else if (Step() == ps0_01)
        Max = FOrderType == otPendingOrder ? 999.98 : cMaxLots;
    else if (Step() == ps0_1)
        Max = 999.9;
    VolumeOrder->ValueConstraints().SetMaxFloat(Max);
    const double Valid = GetMaxVolume();
    if (!IsSameValue(VolumeOrder->ValueConstraints().MaxValidFloat(), Valid))
        VolumeOrder->ValueConstraints().SetMaxValidFloat(Valid);
}

double TNewOrderForm::GetMaxVolumeLots() const {
    const TTrader* T = Trader();
    const TSymbol* S = Symbol();
    if (!T || !S || FOrderType == otPendingOrder)
        return cMaxLots;
    const double Max = TradeFunction::MaxVolumeOnType(T, S, Side());
    return std::isfinite(Max) ? std::min(Max, cMaxLots) : cMaxLots;
}

double TNewOrderForm::GetMaxVolume() const {
    const double Lots = GetMaxVolumeLots();
    if (!FIsTradingInMoney)
        return Lots;
    const TTrader* T = Trader();
    const TSymbol* S = Symbol();
    if (!T || !S)
        return cMaxMoney;
    const double Margin = TradeFunction::GetMargin(S, T, Side(), Lots);
    return std::isfinite(Margin) ? std::floor(Margin) : cMaxMoney;
}

void TNewOrderForm::InitVolume() {
    const bool Updating = FUpdating;
    FUpdating = true;
    VolumeOrder->SetMaxLength(8);
    VolumeOrder->SetPrecision(0);
    VolumeOrder->ValueConstraints().SetMinFloat(0);
    VolumeOrder->ValueConstraints().SetMinValidFloat(1);
    SetVolumePrecision();
    SetVolumeUpperBound();
    const double MinValid = VolumeOrder->ValueConstraints().MinValidFloat();
    double Value = MinValid;
    if (!FLastVolume.isEmpty()) {
        bool Ok = false;
        double Read = 0;
        if (FIsTradingInMoney) {
            // A remembered amount is read as a typed one: what cannot be read one way only is not used.
            const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(FLastVolume, VolumeDecimals());
            Ok = A.Ok;
            Read = A.Value;
        } else {
            Read = QLocale().toDouble(FLastVolume, &Ok);
        }
        if (!Ok && !FIsTradingInMoney) {
            QString Swapped = FLastVolume;
            for (QChar& C : Swapped)
                C = C == QLatin1Char(',') ? QLatin1Char('.') : C == QLatin1Char('.') ? QLatin1Char(',') : C;
            Read = QLocale().toDouble(Swapped, &Ok);
        }
        if (!Ok && !FIsTradingInMoney)
            Read = QLocale::c().toDouble(FLastVolume, &Ok);
        if (Ok && std::isfinite(Read)) {
            Value = Read;
            const double Max = FMaxVolume;
            if (Value < MinValid)
                Value = MinValid;
            else if (Value > Max && Max >= MinValid)
                Value = Max;
        }
    }
    VolumeOrder->SetText(FormatFixed(Value, VolumeDecimals()));
    NormalizeVolume();
    FUpdating = Updating;
}

void TNewOrderForm::NormalizeVolume() {
    const double MinValid = VolumeOrder->ValueConstraints().MinValidFloat();
    double Value = VolumeOrder->FloatValue();
    if (!std::isfinite(Value) || Value < MinValid)
        Value = MinValid;
    Value = RoundTo(Value, VolumeDecimals());
    const bool Updating = FUpdating;
    FUpdating = true;
    VolumeOrder->SetText(FormatFixed(Value, VolumeDecimals()));
    FUpdating = Updating;
}

void TNewOrderForm::RefreshVolumeList() {
    double Max = VolumeOrder->ValueConstraints().MaxFloat();
    if (FOrderType != otPendingOrder)
        Max = std::min(Max, GetMaxVolume());
    FMaxVolume = Max;
    const int Decimals = VolumeDecimals();
    std::vector<double> Candidates;
    if (FIsTradingInMoney) {
        for (double Power = 1; Power <= 10000; Power *= 10)
            for (double F : {1.0, 2.0, 5.0})
                Candidates.push_back(F * Power);
        Candidates.push_back(100000);
        Candidates.push_back(8000);
    } else {
        for (int I = -Decimals; I <= 2; ++I)
            for (double F : {1.0, 2.0, 5.0})
                Candidates.push_back(F * std::pow(10.0, I));
        Candidates.push_back(999);
    }
    std::sort(Candidates.begin(), Candidates.end());
    const double StepValue = FIsTradingInMoney ? 1 : PositionStepToValue(Step());
    QStringList Items;
    double Last = -1;
    for (double C : Candidates)
        if ((C >= StepValue || IsSameValue(C, StepValue)) && (C <= FMaxVolume || IsSameValue(C, FMaxVolume))) {
            Items << FormatFixed(C, Decimals);
            Last = C;
        }
    if (Max > 0 && !IsSameValue(Max, Last))
        Items << FormatGeneral(Max);
    VolumeOrder->ValueConstraints().SetMaxValidFloat(Max);
    const QString Current = VolumeOrder->Text();
    const bool Updating = FUpdating;
    FUpdating = true;
    VolumeOrder->SetItems(Items);
    const int Index = Items.indexOf(Current);
    if (Index >= 0)
        VolumeOrder->SetItemIndex(Index);
    VolumeOrder->SetText(Current);
    FUpdating = Updating;
}

QStringList TNewOrderForm::VolumeList() const {
    return VolumeOrder->Items();
}

double TNewOrderForm::GetVolumeLots() const {
    const double Value = VolumeOrder->FloatValue();
    if (!FIsTradingInMoney)
        return std::isfinite(Value) ? Value : 0;
    const TSymbol* S = Symbol();
    // A contract size of 0 gives no volume rather than a division by zero.
    if (!S || S->ContractSize() == 0)
        return 0;
    const double Units = TradeFunction::GetVolumeByMargin(S, Trader(), Side(), Value);
    const double Lots = Units / S->ContractSize();
    return std::isfinite(Lots) ? Lots : 0;
}

// --- prices and captions ---

void TNewOrderForm::SetDefaultPrice() {
    const bool Updating = FUpdating;
    FUpdating = true;
    PriceOrder->SetText(QString());
    const TSymbol* S = Symbol();
    if (S && FOrderType != otPosition) {
        const double P = S->Precision() > 0 ? S->Precision() : 1;
        const double Market = FOperationTrade == otBuy ? S->Ask() : S->Bid();
        double Price = Market;
        if (FOrderType == otPendingOrder)
            Price = std::clamp(Market - Koef() * FShiftPrice, 1 / P, cMaxPoints / P);
        PriceOrder->SetText(FormatFixed(Price, S->Digits()));
    }
    FUpdating = Updating;
}

void TNewOrderForm::UpdatePriceDescription() {
    const TSymbol* S = Symbol();
    if (FOrderType != otPendingOrder || !S) {
        PriceDescriptionLbl->clear();
        return;
    }
    const double Price = PriceOrder->FloatValue();
    if (FOperationTrade == otSell)
        PriceDescriptionLbl->setText(Price > S->Bid()   ? cMOFSellLimit
                                     : Price < S->Bid() ? cMOFSellStop
                                                        : cMOFSell);
    else
        PriceDescriptionLbl->setText(Price > S->Ask()   ? cMOFBuyStop
                                     : Price < S->Ask() ? cMOFBuyLimit
                                                        : cMOFBuy);
}

void TNewOrderForm::UpdateOpenButton() {
    if (FRequest != rsNone) {
        OpenOrderBtn->SetText(cMOFExecution.toUpper());
    } else if (FOrderType == otPendingOrder) {
        OpenOrderBtn->SetText(cMOFPlace.toUpper());
    } else {
        OpenOrderBtn->SetText(FOperationTrade == otSell ? cMOFDoSell.toUpper() : cMOFDoBuy.toUpper());
    }
    if (FOperationTrade == otSell)
        PaintButton(OpenOrderBtn, tcSell, tcSellHover, tcSellPressed);
    else
        PaintButton(OpenOrderBtn, tcBuy, tcBuyHover, tcBuyPressed);
    OpenOrderBtn->update();
}

void TNewOrderForm::SetStatus(const QString& Status) {
    OpenOrderBtn->SetText(Status);
    OpenOrderBtn->update();
}

QString TNewOrderForm::Status() const {
    return OpenOrderBtn->ButtonSettings().Text();
}

bool TNewOrderForm::IsExecuting() const {
    return isVisible() && Status().compare(cMOFExecution.toUpper(), Qt::CaseInsensitive) == 0;
}

void TNewOrderForm::UpdateLabels() {
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    if (!S || !T)
        return;
    const double Lots = GetVolumeLots();
    if (!FIsTradingInMoney) {
        const double Margin = TradeFunction::GetMargin(S, T, Side(), Lots);
        DescriptionMarginLbl->setText(cMCPMargin + QStringLiteral(": ") + MoneyText(Margin, FCurrency));
    } else {
        const double Units = TradeFunction::GetVolumeByMargin(S, T, Side(), VolumeOrder->FloatValue());
        DescriptionMarginLbl->setText(cWCTTradePositionsFormVolume + QStringLiteral(": ") +
                                      FloatToStrSignificant(2, Units) + QLatin1Char(' ') + S->Asset);
    }
    const QFontMetrics M(DescriptionMarginLbl->font());
    DescriptionMarginLbl->setToolTip(M.horizontalAdvance(DescriptionMarginLbl->text()) > DescriptionMarginLbl->width()
                                         ? DescriptionMarginLbl->text()
                                         : QString());
    QString Pip = cMOFPipValue + QStringLiteral(": ") +
                  FloatToStrSignificant(2, TradeFunction::GetPointValue(S, T, Side(), Lots, 0));
    if (!FCurrency.isEmpty())
        Pip += QLatin1Char(' ') + FCurrency;
    DescriptionPipLbl->setText(Pip);
}

void TNewOrderForm::RefreshOnQuote(const QString& SymbolName) {
    if (IsLocked() || SymbolName != FSymbolName || !Trader())
        return;
    const TSymbol* S = Symbol();
    if (!S)
        return;
    UpdateLabels();
    BuyTabPnl->Price->setText(FormatFixed(S->Ask(), S->Digits()));
    SellTabPnl->Price->setText(FormatFixed(S->Bid(), S->Digits()));
    SetVolumeUpperBound();
    CheckVolume();
    ValidateOrder();
    DrawStopHints(false);
    DrawStopHints(true);
    UpdatePriceDescription();
}

// --- stops ---

void TNewOrderForm::SetStopsEditsLimits() {
    const TSymbol* S = Symbol();
    const int Digits = S ? S->Digits() : 0;
    for (TKELMSpinEdit* E : {TakeProfitEdit, StopLossEdit})
        SetStopInputFormat(E, FRestrictionsType, Digits, 11, cMaxProfit);
}

void TNewOrderForm::EnsureRestrictionsType() {
    const bool Any = TPCheck->Checked() || SLCheck->Checked();
    if (Any && FRestrictionsType == StopsCalculator::rtNone)
        SetRestrictionsType(FOldRestrictionsType != StopsCalculator::rtNone ? FOldRestrictionsType : rtPrice);
    else if (!Any && FRestrictionsType != StopsCalculator::rtNone)
        SetRestrictionsType(StopsCalculator::rtNone);
}

void TNewOrderForm::SetTakeProfitOn(bool On) {
    SetStopOn(false, On);
}

void TNewOrderForm::SetStopLossOn(bool On) {
    SetStopOn(true, On);
}

void TNewOrderForm::SetStopOn(bool StopLoss, bool On) {
    TKELMRadioButton* Box = StopLoss ? SLCheck : TPCheck;
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    if (Box->Checked() != On)
        Box->SetChecked(On);
    Edit->setEnabled(On);
    (StopLoss ? ConvertSlPnl : ConvertTPPnl)->setVisible(On);
    EnsureRestrictionsType();
    SetDefaultStop(StopLoss, true);
    if (On)
        Edit->SetFocus();
    ValidateOrder();
}

void TNewOrderForm::SetRestrictionsType(TRestrictionsType Value) {
    // "By profit" needs the rates: without them a money amount has no price.
    if (Value == rtProfit && !IsProfitAvailable())
        Value = FRestrictionsType;
    const QString Names[] = {QString(), cMOFByPrice, cMOFByPips, cMOFByProfit};
    ByPriceMI->setChecked(Value == rtPrice);
    ByPipsMI->setChecked(Value == rtPips);
    ByProfitMI->setChecked(Value == rtProfit);
    RestrictionsBtn->setText(Names[Value].isEmpty() ? QString() : Names[Value] + QStringLiteral(" \u25BE"));
    RestrictionsBtn->setEnabled(Value != StopsCalculator::rtNone && !FLocked);
    if (Value == FRestrictionsType)
        return;
    FOldRestrictionsType = FRestrictionsType;
    LastRestrictionsType.Init(FRestrictionsType, StopLossEdit->FloatValue(), TakeProfitEdit->FloatValue());
    FRestrictionsType = Value;
    if (Value == StopsCalculator::rtNone) {
        TakeProfitEdit->setEnabled(false);
        StopLossEdit->setEnabled(false);
    }
    SetStopsEditsLimits();
    SetDefaultStop(true, false);
    SetDefaultStop(false, false);
}

void TNewOrderForm::SetDefaultStop(bool StopLoss, bool UseDefault) {
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    const TKELMRadioButton* Check = StopLoss ? SLCheck : TPCheck;
    const bool Updating = FUpdating;
    FUpdating = true;
    Edit->SetText(QString());
    FUpdating = Updating;
    if (!Check->Checked() || FRestrictionsType == StopsCalculator::rtNone) {
        DrawStopHints(StopLoss);
        return;
    }
    const TStopsCalculator C = Calculator();
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    const TSymbol* S = Symbol();
    const int Digits = S ? S->Digits() : 0;
    double Value = 0;
    if (UseDefault) {
        const double V = 3.0 * TradeFunction::GetStopLevel(S);
        Value = FRestrictionsType == rtPrice  ? RoundTo(C.Convert(ccPipsToPrice, V, Kind), Digits)
                : FRestrictionsType == rtPips ? V
                                              : C.Convert(ccPipsToProfit, V, Kind);
        LastRestrictionsType.Restrictions = FOldRestrictionsType;
    } else {
        const double Last = StopLoss ? LastRestrictionsType.StopLossValue : LastRestrictionsType.TakeProfitValue;
        Value = C.Convert(GetConversionCode(FRestrictionsType, FOldRestrictionsType), Last, Kind);
        if (FRestrictionsType == rtPrice)
            Value = RoundTo(Value, Digits);
        LastRestrictionsType.Restrictions = FRestrictionsType;
    }
    const int Decimals = FRestrictionsType == rtPrice ? Digits : FRestrictionsType == rtPips ? 0 : 2;
    FUpdating = true;
    Edit->SetText(FormatFixed(Value, Decimals));
    FUpdating = Updating;
    if (StopLoss)
        LastRestrictionsType.StopLossValue = Edit->FloatValue();
    else
        LastRestrictionsType.TakeProfitValue = Edit->FloatValue();
    CheckStop(StopLoss);
    DrawStopHints(StopLoss);
}

void TNewOrderForm::DrawStopHints(bool StopLoss) {
    QLabel* Upper = StopLoss ? SlPipsLbl : TPPipsLbl;
    QLabel* Lower = StopLoss ? SlProfitLbl : TPProfitLbl;
    const TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    const bool On = (StopLoss ? SLCheck : TPCheck)->Checked();
    if (!On || FRestrictionsType == StopsCalculator::rtNone || !Symbol()) {
        Upper->clear();
        Lower->clear();
        return;
    }
    const TStopsCalculator C = Calculator();
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    const double X = Edit->FloatValue();
    const int Digits = C.Digits;
    const QLocale L;
    auto Grey = [](const QString& Text) { return QStringLiteral("<font color=\"#757575\">%1</font>").arg(Html(Text)); };
    auto PipsHint = [&](double Pips) {
        return Grey(cMCPPips + QStringLiteral(": ") + L.toString(std::trunc(Pips), 'f', 0));
    };
    auto PriceHint = [&](double Price) {
        return Grey(cMCPPrice + QStringLiteral(": ") + L.toString(Price, 'f', Digits));
    };
    auto ProfitHint = [&](double Profit) {
        if (!std::isfinite(Profit) || Profit < -cMaxProfit || Profit > cMaxProfit)
            Profit = 0;
        return Grey(cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ")) +
               QStringLiteral("<font color=\"%1\">%2</font>")
                   .arg(Profit >= 0 ? QStringLiteral("#1DC964") : QStringLiteral("#DD3C46"),
                        Html(MoneyText(Profit, FCurrency)));
    };
    switch (FRestrictionsType) {
    case rtPrice:
        Upper->setText(PipsHint(C.Convert(ccPriceToPips, X, Kind)));
        Lower->setText(ProfitHint(RoundTo(C.Convert(ccPriceToProfit, X, Kind), 2)));
        break;
    case rtPips:
        Upper->setText(PriceHint(RoundTo(C.Convert(ccPipsToPrice, X, Kind), Digits)));
        Lower->setText(ProfitHint(RoundTo(C.Convert(ccPipsToProfit, X, Kind), 2)));
        break;
    case rtProfit: {
        Upper->setText(PriceHint(RoundTo(C.Convert(ccProfitToPrice, X, Kind), Digits)));
        const double Pips = C.Convert(ccProfitToPips, X, Kind);
        Lower->setText(PipsHint(StopLoss ? std::trunc(Pips) : RoundTo(Pips, 0)));
        break;
    }
    case StopsCalculator::rtNone:
        break;
    }
}

double TNewOrderForm::StopPrice(bool StopLoss) const {
    const TKELMRadioButton* Check = StopLoss ? SLCheck : TPCheck;
    const TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    if (!Check->Checked())
        return 0;
    const TStopsCalculator C = Calculator();
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    switch (FRestrictionsType) {
    case rtPrice:
        return Edit->FloatValue();
    case rtPips:
        return RoundTo(C.Convert(ccPipsToPrice, Edit->FloatValue(), Kind), C.Digits);
    case rtProfit:
        return C.Convert(ccProfitToPrice, Edit->FloatValue(), Kind);
    case StopsCalculator::rtNone:
        break;
    }
    return 0;
}

// --- checks ---

namespace {

TInput SpinInput(const TKELMSpinEdit* Edit) {
    TInput I;
    I.Enabled = Edit->isEnabled();
    I.Text = Edit->Text();
    I.Value = Edit->FloatValue();
    return I;
}

} // namespace

bool TNewOrderForm::CheckPrice() {
    const QString Hint = NewOrderChecks::CheckPrice(OrderContext(), SpinInput(PriceOrder));
    ShowCheck(PriceOrder, Hint);
    return Hint.isEmpty();
}

bool TNewOrderForm::CheckVolume() {
    TVolumeLimits Limits;
    Limits.MaxVolume = FMaxVolume;
    Limits.MinValidFloat = VolumeOrder->ValueConstraints().MinValidFloat();
    Limits.MaxValidFloat = VolumeOrder->ValueConstraints().MaxValidFloat();
    Limits.IsTradingInMoney = FIsTradingInMoney;
    TInput I;
    I.Text = VolumeOrder->Text();
    I.Value = VolumeOrder->FloatValue();
    QString Hint = VolumeOrder->TypedAmountRefusal();
    if (Hint.isEmpty())
        Hint = NewOrderChecks::CheckVolume(Limits, I);
    ShowCheck(VolumeOrder, Hint);
    return Hint.isEmpty();
}

bool TNewOrderForm::CheckStop(bool StopLoss) {
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    const TInput I = SpinInput(Edit);
    const QString Hint = StopLoss ? NewOrderChecks::CheckStopLoss(OrderContext(), I)
                                  : NewOrderChecks::CheckTakeProfit(OrderContext(), I);
    ShowCheck(Edit, Hint);
    return Hint.isEmpty();
}

void TNewOrderForm::ValidateOrder() {
    if (FUpdating || !OpenOrderBtn)
        return;
    if (!Symbol()) {
        OpenOrderBtn->setEnabled(false);
        return;
    }
    const bool Passed = CheckStop(false) && CheckStop(true) && CheckVolume() && CheckPrice();
    // A request of this window is under way: nothing more is sent until it is refused.
    OpenOrderBtn->setEnabled(Passed && FRequest == rsNone && !FLocked);
    if (OpenOrderBtn->isEnabled())
        UpdateOpenButton();
}

// --- locking and closing ---

void TNewOrderForm::LockForm() {
    if (FLocked)
        return;
    FIsEnabledPriceOrder = PriceOrder->isEnabled();
    FIsEnabledTakeProfit = TakeProfitEdit->isEnabled();
    FIsEnabledStopLoss = StopLossEdit->isEnabled();
    FLocked = true;
    for (QWidget* W : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (W != CaptionPnl)
            W->setEnabled(false);
    BtnClose->setEnabled(false);
}

void TNewOrderForm::UnLockForm() {
    FLocked = false;
    for (QWidget* W : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        W->setEnabled(true);
    BtnClose->setEnabled(true);
    PriceOrder->setEnabled(FIsEnabledPriceOrder);
    TakeProfitEdit->setEnabled(FIsEnabledTakeProfit);
    StopLossEdit->setEnabled(FIsEnabledStopLoss);
    RestrictionsBtn->setEnabled(FRestrictionsType != StopsCalculator::rtNone);
    // A request under way keeps its caption; otherwise the side's caption and look come back.
    if (FRequest == rsNone)
        UpdateOpenButton();
    ValidateOrder();
}

void TNewOrderForm::closeEvent(QCloseEvent* Event) {
    SaveLastParams();
    CloseUnlessLocked(this, Event, IsLocked());
}

void TNewOrderForm::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && ShowHelpTopic) {
        ShowHelpTopic(cHelpTopic);
        return;
    }
    if (!CloseOnEscape(this, Event))
        TNewOrderWindow::keyPressEvent(Event);
}

void TNewOrderForm::showEvent(QShowEvent* Event) {
    TNewOrderWindow::showEvent(Event);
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

TNewOrderForm* Instance() {
    return GInstance.data();
}

TNewOrderForm* ShowNewOrderForm(QWidget* Owner, const TOrderParameters& OrderParameters, ITradeHost& Host,
                                TUserProfileState* State) {
    if (GInstance) {
        // A window left from before goes first; one waiting for its answer stays.
        if (GInstance->isVisible() && MainWindow() && MainWindow()->LockedWindows().IsLocked(GInstance->ClassName()))
            return GInstance.data();
        delete GInstance.data();
    }
    auto* Form = new TNewOrderForm(Owner, OrderParameters, Host, State);
    GInstance = Form;
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return Form;
}

} // namespace NewOrder
