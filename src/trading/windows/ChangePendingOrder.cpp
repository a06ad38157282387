/*
 * Lets the manager change the volume, open price, take profit and stop loss of one existing
 * pending order, and follows the sent change until its outcome is known. Each edit or quote ends
 * in UpdateChangeOrderButton, which compares the inputs with the listed order and decides whether
 * the change can be sent. A click stores the sent values, locks the window's class and sends
 * request 2008. The end then comes from an order listing (CloseAndMessage), from the wait
 * (RequestReleased) or from the outcome watcher FOutcome. The order is looked up by its number
 * each time, and the main button's text doubles as the "executing" flag.
 */
#include "trading/windows/ChangePendingOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

using TradeMoney::MoneyText;
using TradeMoney::ShowCheck;
using namespace Structure;
using namespace StopsCalculator;
using NewOrderChecks::FormatS;
using TradeFunction::IsSameValue;

// The one window of this kind. As a QPointer it turns null when the window is destroyed, so the
// functions at the end of the file test it before use.
QPointer<TChangePendingOrderForm> ChangePendingOrderForm;

namespace {

constexpr int cWidth = 376, cHeight = 383;
// Counted in points, not in price units: CheckPrice divides it by 10^digits, so a symbol with 5
// digits has a ceiling of 9999.99999.
constexpr double cMaxPrice = 999999999;
using NewOrderChecks::cMaxLots;
using NewOrderChecks::cMaxMoney;

// The even kinds are the buy side. The result goes to SetItemSymbol in the constructor.
bool IsBuyKind(std::uint8_t Kind) {
    return Kind == 100 || Kind == 102 || Kind == 104;
}

} // namespace

// Sets up the wait and the outcome watcher first, then reads the order, builds the controls and
// fills them. The order may be null here; the window is then built without values, which
// ShowChangePendingOrderForm prevents by looking the order up beforehand.
TChangePendingOrderForm::TChangePendingOrderForm(QWidget* AOwner, IMainForm& Main,
                                                 std::unique_ptr<ITradeHost> Host, int TraderID, int OrderID)
    : TChangeWindow(Main, std::move(Host), TraderID, QSize(cWidth, cHeight), AOwner, TOrderParameters(),
                    false),
      FPendingOrderID(OrderID) {
    setObjectName(QStringLiteral("ChangePendingOrderForm"));
    // These callbacks reach BtnClose, CancelFormBtn and FOutcome through this when they run. All
    // three are set further down in the constructor, so the wait must not call back before it is
    // finished.
    FWait = AddOrderWait(
        this,
        [this] {
            return QList<QWidget*>{BtnClose, CancelFormBtn};
        },
        [this](const QString& Reason, bool TimedOut) { RequestReleased(Reason, TimedOut); },
        [this] { FOutcome->Answered(); });
    FWait->SetAsked(cRWAskedOrder);
    FOutcome = new TTradeOutcome(this, *FHost, FTraderID);
    FOutcome->Find = [this](bool Whole) { return ListedOutcome(Whole); };
    FOutcome->Close = [this](const QString& Notice) { CloseAndMessage(Notice); };
    // The check must outlive the window, so it captures only IDs and a copy of the sent values,
    // taken when Orphan is called. The account is looked up anew in the Data of each call; an
    // account that is not there gives an empty notice, which means no outcome yet.
    FOutcome->Orphan = [this] {
        return TTradeOutcome::TListedCheck(
            [TraderID = FTraderID, OrderID = FPendingOrderID, Sent = SentChange()](const Structure::TData& Data, bool Whole) {
                const TTrader* T = DataTrader(Data, TraderID);
                return T ? Outcome(T, OrderID, Sent, Whole) : QString();
            });
    };
    // Only the order's number is fixed, not the volume or prices: two changes of the same order
    // give the same text even when their values differ. The code has to stay the one given to
    // TWaitingTradeHost in ChangeOrderBtnClick.
    FOutcome->Request = [this] {
        return std::pair{2008, HeldFixedText({{QStringLiteral("order"), QString::number(FPendingOrderID)}})};
    };
    // The text alone does not turn the button off. UpdateChangeOrderButton does, because it asks
    // FOutcome->IsHeld().
    FOutcome->Hold = [this](bool Held, const QString& Status) {
        ChangeOrderBtn->SetText(Held ? Status : cMCPModify);
        ChangeOrderBtn->update();
        UpdateChangeOrderButton();
    };
    const TPendingOrder* O = PendingOrder();
    // Has to come before CreateControls and InitLang: InitLang picks the caption by FKind and
    // shows FSymbolName, and CreateControls hands FCurrency to the stops.
    if (O) {
        FKind = O->OrderKind();
        SetItemSymbol(O->SymbolName(), IsBuyKind(FKind));
    }
    CreateControls();
    // Filling the inputs would fire their OnChange handlers and check half-filled values. While
    // this flag is set, those handlers and UpdateChangeOrderButton return at once.
    FUpdating = true;
    InitLang();
    if (O) {
        SetPriceInputFormat(PriceOrder, FDigits, 9);
        const TSymbol* S = Symbol();
        const TTrader* T = Trader();
        const TPositionStep Step = T && S ? TradeFunction::GetTradePositionStep(T, S) : ps0_01;
        // An amount is read as typed; a volume in lots keeps its step's keys.
        VolumeOrder->SetTypedAmount(FIsTradingInMoney ? 0 : -1);
        // An account trading in money edits the order's whole Amount, with no decimals. Otherwise
        // the input holds lots, and the account's position step gives both the smallest volume and
        // the number of decimals.
        if (FIsTradingInMoney) {
            VolumeOrder->SetPrecision(0);
            VolumeOrder->SetMaxDigitLength(8);
            VolumeOrder->ValueConstraints().SetMinFloat(1);
            VolumeOrder->ValueConstraints().SetMaxFloat(cMaxMoney + 1);
            VolumeOrder->ValueConstraints().SetMinValidFloat(1);
            VolumeOrder->ValueConstraints().SetMaxValidFloat(cMaxMoney);
        } else {
            VolumeOrder->SetPrecision(PositionStepDigits(Step, 2));
            VolumeOrder->SetMaxDigitLength(3);
            VolumeOrder->ValueConstraints().SetMinFloat(PositionStepToValue(Step));
            VolumeOrder->ValueConstraints().SetMaxFloat(cMaxLots);
            VolumeOrder->ValueConstraints().SetMinValidFloat(PositionStepToValue(Step));
            VolumeOrder->ValueConstraints().SetMaxValidFloat(999.98);
        }
        // Reads the input's precision and maximum, so it has to follow the constraints set above.
        // The same holds for the volume text on the next line.
        FillVolumeItems();
        VolumeOrder->SetText(
            FormatFixed(FIsTradingInMoney ? O->Amount : O->Volume, VolumeOrder->Precision()));
        PriceOrder->SetText(FormatFixed(O->OpenPrice, FDigits));
        Stops->Load(O->TP, O->SL);
    }
    FUpdating = false;
    // Runs after FUpdating is cleared, as it ends in UpdateChangeOrderButton, which would
    // otherwise do nothing.
    RefreshOnQuote(FSymbolName);
    // Nothing has been edited yet, so the button starts off, also when RefreshOnQuote returned
    // early for want of a symbol and never reached it.
    ChangeOrderBtn->setEnabled(false);
}

TChangePendingOrderForm::~TChangePendingOrderForm() = default;

// Lays the controls out at fixed pixels in two columns of 170, starting at 12 and 194. The right
// one ends at 364, which leaves the same margin of 12 in a window 376 wide; a change of cWidth
// needs these rectangles changed too.
void TChangePendingOrderForm::CreateControls() {
    PaintOrderBackground(this);
    const TOrderCaption Strip = AddOrderCaption(this, QStringLiteral("FormCaptionPnl"), 30, 300);
    FormCaptionPnl = Strip.Panel;
    FormCaption = Strip.Caption;
    BtnClose = Strip.Close;

    SymbolNameLbl =
        PlaceLabel(this, "SymbolNameLbl", QRect(12, 40, 170, 20), QColor(0x19, 0x19, 0x19), 14, true);
    TypeOrderLbl =
        PlaceLabel(this, "TypeOrderLbl", QRect(194, 40, 170, 20), QColor(0x47, 0x47, 0x47), 13, true);

    VolumeLbl = PlaceLabel(this, "VolumeLbl", QRect(12, 70, 170, 16));
    VolumeOrder = AddVolumeInput(this, "VolumeOrder", 12, 88, 170);
    // The volume drives the margin, the pip value and the stops' money results, which
    // RefreshOnQuote recounts. The button is updated again afterwards because RefreshOnQuote
    // returns early when the window is locked or the symbol is not found.
    VolumeOrder->OnChange = [this](QObject*) {
        if (FUpdating)
            return;
        CheckVolume();
        RefreshOnQuote(FSymbolName);
        UpdateChangeOrderButton();
    };
    OpenPriceLbl = PlaceLabel(this, "OpenPriceLbl", QRect(194, 70, 170, 16));
    PriceOrder = AddPriceInput(this, "PriceOrder", QRect(194, 88, 170, 28));
    // The stops are reckoned from the typed open price, so they are recounted before the button is
    // judged.
    PriceOrder->OnChange = [this](TKELMSpinEdit*) {
        if (FUpdating)
            return;
        CheckPrice();
        Stops->Recount();
        UpdateChangeOrderButton();
    };
    DescriptionMarginLbl =
        PlaceLabel(this, "DescriptionMarginLbl", QRect(12, 120, 170, 16), QColor(0x75, 0x75, 0x75), 11);
    PipLbl = PlaceLabel(this, "PipLbl", QRect(194, 120, 170, 16), QColor(0x75, 0x75, 0x75), 11);

    Stops = new TChangeStops(this, TChangeStops::srPendingOrder, 148, 12, 194, 170);
    Stops->Currency = FCurrency;
    // Built afresh at each call from the inputs as they stand, so the stops need not be told of a
    // new price or volume. StopsContext fills DepositRate; while it stays 0, no commission is
    // reckoned in.
    Stops->Context = [this] {
        double DepositRate = 0;
        NewOrderChecks::TOrderContext O = StopsContext(NewOrderChecks::otPendingOrder,
                                                       PriceOrder->FloatValue(), VolumeLots(), &DepositRate);
        TStopsCalculator& C = O.Calc;
        C.RoundProfitPrice = true;
        // The order's commission counts in its money results.
        if (const TSymbol* S = Symbol(); S && DepositRate > 0)
            C.Commission = CommissionFor(S->Commission, C.Lots, DepositRate);
        O.PriceEnabled = true;
        O.PriceValue = C.Open;
        return O;
    };
    Stops->OnChanged = [this] { UpdateChangeOrderButton(); };

    CurrentPriceLbl = PlaceLabel(this, "CurrentPriceLbl", QRect(12, 300, 110, 18));
    CarrentPriceValueLbl = PlaceLabel(this, "CarrentPriceValueLbl", QRect(122, 300, 120, 18),
                                      QColor(0x19, 0x19, 0x19), 13, true);
    const TOrderButtons Buttons = AddOrderButtons(
        this, QStringLiteral("ChangeOrderBtn"), QRect(12, 336, 170, 34), QStringLiteral("CancelFormBtn"),
        QRect(194, 336, 170, 34), [this] { ChangeOrderBtnClick(); });
    ChangeOrderBtn = Buttons.Main;
    CancelFormBtn = Buttons.Cancel;
}

void TChangePendingOrderForm::InitLang() {
    FormCaption->setText(cPPCEditOrder + QStringLiteral(" #") + QString::number(FPendingOrderID));
    CurrentPriceLbl->setText(cWCTTradePositionsFormCurrentPrice + QLatin1Char(':'));
    // The unit follows the account: an amount in its currency, or a volume in lots.
    VolumeLbl->setText(FIsTradingInMoney
                           ? QStringLiteral("%1 (%2)").arg(cWCTAmount, FCurrency)
                           : cWCTTradePositionsFormVolume + QStringLiteral(" (") + cOFLot + QLatin1Char(')'));
    OpenPriceLbl->setText(cMCPOpenPrice);
    ChangeOrderBtn->SetText(cMCPModify);
    CancelFormBtn->SetText(CNMRcansel);
    SymbolNameLbl->setText(FSymbolName);
    QString Type;
    // A kind not listed here leaves the type caption empty.
    switch (FKind) {
    case 100:
        Type = cMOFBuyLimit;
        break;
    case 101:
        Type = cMOFSellLimit;
        break;
    case 102:
        Type = cMOFBuyStop;
        break;
    case 103:
        Type = cMOFSellStop;
        break;
    default:
        break;
    }
    // A positive FKoefOperationTrade stands for the buy side, as in CheckPrice, where it selects
    // the ask.
    ShowSideCaption(TypeOrderLbl, Type, FKoefOperationTrade > 0);
    Stops->InitLang();
}

// --- lookups ---

TPendingOrder* TChangePendingOrderForm::PendingOrder() const {
    // Searches the account's current orders on each call and gives null once the order is gone. Do
    // not keep the pointer across a server message; call this again. The ChangeWindow:: prefix is
    // needed because the member's own name hides the free function.
    return ChangeWindow::PendingOrder(Trader(), FPendingOrderID);
}

// The input's value in lots, whichever unit it is typed in. An amount is first turned into units
// by its margin: 25000 units at a contract size of 100000 give 0.25 lots. Without a symbol,
// account, contract size or finite result it is 0.
double TChangePendingOrderForm::VolumeLots() const {
    const double Volume = VolumeOrder->FloatValue();
    if (!FIsTradingInMoney)
        return Volume;
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    if (!S || !T || S->ContractSize() <= 0)
        return 0;
    const double Units = TradeFunction::GetVolumeByMargin(S, T, Side(), Volume);
    return std::isfinite(Units) ? Units / S->ContractSize() : 0;
}

// Fills the drop-down with a 1-2-5 series. Lots with 2 decimals run 0.01, 0.02, 0.05, 0.1 and so
// on up to 500; amounts run from 1 to 50000, with 8000 and 100000 added.
void TChangePendingOrderForm::FillVolumeItems() {
    QList<double> Values;
    const int Precision = VolumeOrder->Precision();
    if (FIsTradingInMoney) {
        for (int I = 0; I <= 4; ++I)
            Values << std::pow(10.0, I) << 2 * std::pow(10.0, I) << 5 * std::pow(10.0, I);
        Values << 100000 << 8000;
    } else {
        for (int I = -Precision; I <= 2; ++I)
            Values << std::pow(10.0, I) << 2 * std::pow(10.0, I) << 5 * std::pow(10.0, I);
    }
    // The added 8000 comes after larger values, so the list is sorted before it is shown.
    std::sort(Values.begin(), Values.end());
    const double Max = VolumeOrder->ValueConstraints().MaxFloat();
    QStringList Items;
    // Duplicates are found by the formatted text rather than the number, since two values that
    // look alike at this precision would be the same item.
    for (double V : Values)
        if (V <= Max && !Items.contains(FormatFixed(V, Precision)))
            Items << FormatFixed(V, Precision);
    // The whole part of the input's maximum closes the list even when it is not in the series.
    const QString Whole = QString::number(std::trunc(Max), 'f', 0);
    if (!Items.contains(Whole))
        Items << Whole;
    VolumeOrder->SetItems(Items);
}

// --- checks ---

bool TChangePendingOrderForm::CheckVolume() {
    // The first rule that fails gives the hint, so the order matters: an empty or zero input is
    // told to specify a value before any limit or step is looked at. An empty hint means the
    // volume passes.
    QString Hint;
    const double V = VolumeOrder->FloatValue();
    const TTrader* T = Trader();
    const TSymbol* S = Symbol();
    if (VolumeOrder->ValueConstraints().MinFloat() > cMaxLots && !FIsTradingInMoney)
        Hint = cMOFNotEnoughFreeFunds;
    else if (const QString Refusal = VolumeOrder->TypedAmountRefusal(); !Refusal.isEmpty())
        Hint = Refusal;
    else if (VolumeOrder->Text().trimmed().isEmpty() || V == 0 || !std::isfinite(V))
        Hint = FIsTradingInMoney ? cMOFSpecifyAmount : cMOFSpecifyVolume;
    else if (FIsTradingInMoney) {
        // Only the whole part is compared, so a fraction above the limit is not refused.
        if (std::trunc(V) > cMaxMoney)
            Hint = cMOFAvailableAmount + QLatin1Char(' ') + FormatGeneral(cMaxMoney);
    } else if (!(V < cMaxLots)) {
        // The limit itself is already refused; the hint names 999.98 as the highest volume.
        Hint = cMOFAvailableVolume + QLatin1Char(' ') + FormatGeneral(999.98);
    } else if (!IsValidVolume(T && S ? TradeFunction::GetTradePositionStep(T, S) : ps0_01, cMaxLots, V)) {
        // A volume between two steps of the account is no volume the server takes.
        Hint = cTFWWrongVolume;
    }
    ShowCheck(VolumeOrder, Hint);
    return Hint.isEmpty();
}

bool TChangePendingOrderForm::CheckPrice() {
    // Checks the typed price against the market and the symbol's stop level. With no symbol or a
    // disabled input there is nothing to check: the hint stays empty and the price passes.
    QString Hint;
    const TSymbol* S = Symbol();
    if (S && PriceOrder->isEnabled()) {
        const double Precision = std::pow(10.0, FDigits);
        // The stop level is given in points: 20 at 5 digits is 0.0002. A negative level counts as
        // 0.
        const double StopLevel = std::max(0, S->StopLevel) / Precision;
        const double R = FKoefOperationTrade > 0 ? S->Ask() : S->Bid();
        const double Price = PriceOrder->FloatValue();
        // A tenth of a point absorbs rounding in the comparisons below, so a price equal to the
        // bound is refused and one a full point beyond it passes.
        const double Eps = 0.1 / Precision;
        auto Bound = [this](double C) { return FDigits > 0 ? FormatFixed(C, FDigits) : FormatGeneral(C); };
        if (PriceOrder->Text().trimmed().isEmpty() || !(Price > 0))
            Hint = cMOFSpecifyPrice;
        else if (FKind == 100 || FKind == 103) {
            // Buy limit and sell stop must lie below the market. Ask 1.10000 with a stop level of
            // 20 points at 5 digits gives C = 1.09980: a price of 1.09980 is refused, 1.09979
            // passes. When C is one point or less, no positive price is left below it.
            const double C = R - StopLevel;
            if (!(C > 1 / Precision))
                Hint = cMPFNoPricesAvailable;
            else if (Price > C - Eps)
                Hint = FormatS(cMOFPricesBelow, {Bound(C)});
        } else if (FKind == 101 || FKind == 102) {
            // Sell limit and buy stop must lie above the market, the mirror of the case above. A
            // reference of 1.10000 and 20 points give C = 1.10020, so 1.10021 is the first price
            // that passes.
            const double C = R + StopLevel;
            if (C >= cMaxPrice / Precision)
                Hint = cMPFNoPricesAvailable;
            else if (Price < C + Eps)
                Hint = FormatS(cMOFPricesAbove, {Bound(C)});
        }
    }
    ShowCheck(PriceOrder, Hint);
    return Hint.isEmpty();
}

// The one place that decides whether a change can be sent. It needs the order listed, no lock, no
// request under way or held, and at least one value that differs from the listed order.
void TChangePendingOrderForm::UpdateChangeOrderButton() {
    if (FUpdating)
        return;
    const TPendingOrder* O = PendingOrder();
    bool Enabled = false;
    QString Why;
    if (O && !IsLocked() && !IsExecuting() && !FIsWaitingForClose && !FOutcome->IsHeld()) {
        const bool VolumeDiffers =
            !IsSameValue(VolumeOrder->FloatValue(), FIsTradingInMoney ? O->Amount : O->Volume);
        const bool PriceDiffers = !IsSameValue(PriceOrder->FloatValue(), O->OpenPrice);
        const bool StopsDiffer = Stops->IsModified(O->TP, O->SL);
        if (VolumeDiffers || PriceDiffers || StopsDiffer) {
            // Run before the other checks and outside the && chain, so the stops are checked for
            // any difference. Volume and price are checked only when they differ: a moved market
            // that makes the old price invalid does not keep the manager from changing a stop.
            const bool StopsPass = Stops->Check();
            Enabled = StopsPass && (!VolumeDiffers || CheckVolume()) && (!PriceDiffers || CheckPrice());
            // The unchanged inputs are passed as null, so a hint left on one of them is not given
            // as the button's reason.
            Why = FirstRefusal({Stops->TakeProfitEdit, Stops->StopLossEdit, VolumeDiffers ? VolumeOrder : nullptr,
                                PriceDiffers ? PriceOrder : nullptr});
        }
    }
    HoldOffButton(ChangeOrderBtn, Enabled, Why);
}

// Recounts what depends on the market, for quotes of this symbol only. While the window is locked
// or waits to close, its figures stand still and the button is left alone.
void TChangePendingOrderForm::RefreshOnQuote(const QString& SymbolName) {
    if (FIsWaitingForClose || IsLocked() || SymbolName != FSymbolName)
        return;
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    if (!S)
        return;
    if (T) {
        // The line under the volume shows the other side of what is typed: the volume an amount
        // buys, or the margin that a volume in lots takes.
        if (FIsTradingInMoney) {
            const double Units = TradeFunction::GetVolumeByMargin(S, T, Side(), VolumeOrder->FloatValue());
            DescriptionMarginLbl->setText(cWCTTradePositionsFormVolume + QStringLiteral(": ") +
                                          FloatToStrSignificant(2, std::isfinite(Units) ? Units : 0) +
                                          QLatin1Char(' ') + S->Asset);
        } else {
            const double Margin = TradeFunction::GetMargin(S, T, Side(), VolumeLots());
            DescriptionMarginLbl->setText(cMCPMargin + QStringLiteral(": ") +
                                          MoneyText(std::isfinite(Margin) ? Margin : 0, FCurrency));
        }
        // A figure that is not finite is replaced, here by 1 and the margin by 0, so that no "nan"
        // or "inf" is shown.
        const double Point = TradeFunction::GetPointValue(S, T, Side(), VolumeLots(), 0);
        QString Pip =
            cMOFPipValue + QStringLiteral(": ") + FloatToStrSignificant(2, std::isfinite(Point) ? Point : 1);
        if (!FCurrency.isEmpty())
            Pip += QLatin1Char(' ') + FCurrency;
        PipLbl->setText(Pip);
    }
    Stops->Recount();
    const QString Price = FormatFixed(FKind == 100 || FKind == 102 ? S->Ask() : S->Bid(), FDigits);
    if (CarrentPriceValueLbl->text() != Price)
        CarrentPriceValueLbl->setText(Price);
    UpdateChangeOrderButton();
}

// --- sending ---

bool TChangePendingOrderForm::IsLocked() const {
    // Locked by its own flag or by the main window's record. That record goes by class name, not
    // by order, so a lock there holds for whichever order the window shows.
    IMainWindow* Main = MainWindow();
    return FLocked || (Main && Main->LockedWindows().IsLocked(ClassName()));
}

QString TChangePendingOrderForm::MainButtonText() const {
    return ChangeOrderBtn->ButtonSettings().Text();
}

// The state is the button's text itself. Anything that writes another text to the button, as
// InitLang, the Hold callback and UnLockForm do, ends the executing state, so the text must be
// changed before code that asks this.
bool TChangePendingOrderForm::IsExecuting() const {
    return MainButtonText().compare(cMOFExecution, Qt::CaseInsensitive) == 0;
}

void TChangePendingOrderForm::ChangeOrderBtnClick() {
    if (!ChangeOrderBtn->isEnabled() || IsExecuting() || IsLocked())
        return;
    if (!FMain.IsOnlineServerStatus()) {
        FMain.ShowNotice(cMCPNoConnectToServer, 3000, false);
        return;
    }
    // An earlier change's outcome listed now closes the window; one still to come holds it.
    if (!FOutcome->MaySend())
        return;
    // Looked up only after MaySend, which may have closed the window on an earlier outcome.
    const TPendingOrder* O = PendingOrder();
    // Without its number the change would place a new order.
    if (!O || FPendingOrderID < 0 || FTraderID < 0)
        return;
    // Stored before the send: SentChange copies these values, and a listed order is later judged
    // by them rather than by what the inputs hold at that time.
    FSentTakeProfit = Stops->TakeProfitPrice();
    FSentStopLoss = Stops->StopLossPrice();
    FSentVolume = VolumeOrder->FloatValue();
    FSentPrice = PriceOrder->FloatValue();
    FMain.LockedWindows().Lock(ClassName());
    ChangeOrderBtn->SetText(cMOFExecution);
    ChangeOrderBtn->update();
    // Wraps the account's host for this one send, tying request 2008 to FWait. A stop price of 0
    // means no stop, hence the "> 0" flags in the call below.
    TWaitingTradeHost Own(*FHost, *FWait, 2008);
    if (!TradeRequests::SendPendingOrder(Own, FTraderID, FKind, FSymbolName, FSentVolume, Side(), FSentPrice,
                                         FSentTakeProfit > 0, FSentStopLoss > 0, FSentTakeProfit,
                                         FSentStopLoss, FPendingOrderID)) {
        // Refused before sending: every window was released, this one too.
        FWait->Cancel();
        if (FLocked)
            UnLockForm();
        return;
    }
    // Reached only when the request went out. One refused locally returns above, so the watcher
    // never looks for its outcome.
    FOutcome->Sent();
}

QString TChangePendingOrderForm::ListedOutcome(bool Whole) const {
    return Outcome(Trader(), FPendingOrderID, SentChange(), Whole);
}

// Takes all it needs as arguments and no window state, so the Orphan check can use it too. An
// order still listed with other values gives an empty notice, meaning the change has not shown
// yet. A missing order counts as gone only in a whole listing, since during a reload it may simply
// not be in yet.
QString TChangePendingOrderForm::Outcome(const TTrader* T, int OrderID, const TSentChange& Sent, bool Whole) {
    if (const TPendingOrder* O = ChangeWindow::PendingOrder(T, OrderID))
        return Sent.CarriedBy(*O) ? cMPFOrderChangedSuccessfully : QString();
    // Gone from a whole listing: filled (its position names it) or deleted.
    return Whole ? GoneOrderOutcome(T, OrderID, FormatS(cMPFOrderDeleted, {QString::number(OrderID)})) : QString();
}

void TChangePendingOrderForm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Refused, or no word of it in time: back to editing with the reason; nothing is sent again.
    if (IMainWindow* Main = MainWindow())
        Main->LockedWindows().Unlock(ClassName());
    if (FLocked || IsExecuting())
        UnLockForm();
    // A refusal settles the request, so the watcher drops it. After a timeout the watcher may take
    // the window over, and then its own notice stands and the reason is not told below.
    if (!TimedOut)
        FOutcome->Forget();
    // No word of it: the account's orders tell the outcome, now or once the link is back.
    else if (FOutcome->WaitEnded(Reason, false))
        return;
    TellWaitEnded(FMain, {ChangeOrderBtn}, Reason, TimedOut);
}

// A copy by value, with the digits and the unit needed to compare it later without the window. The
// values are given by position, so their order must match the fields of TSentChange.
TChangePendingOrderForm::TSentChange TChangePendingOrderForm::SentChange() const {
    return {FSentVolume, FSentPrice, FSentTakeProfit, FSentStopLoss, FDigits, FIsTradingInMoney};
}

// All four values must match. Prices may differ by less than half a point: at 5 digits that is
// 0.000005, so 1.10000 and 1.10001 are different prices, while rounding noise is not.
bool TChangePendingOrderForm::TSentChange::CarriedBy(const TPendingOrder& O) const {
    const double Point = 0.5 / std::pow(10.0, Digits);
    return IsSameValue(InMoney ? O.Amount : O.Volume, Volume) && std::fabs(O.OpenPrice - Price) < Point &&
           std::fabs(O.TP - TakeProfit) < Point && std::fabs(O.SL - StopLoss) < Point;
}

// --- messages ---

bool TChangePendingOrderForm::IsRefreshedOnPendingOrderServerMessage() {
    // Returns false when the order is gone. The window is then only marked and locked;
    // RefreshOnPositionsServerMessage closes it, once the positions have come as well.
    const TPendingOrder* O = PendingOrder();
    if (!O) {
        FIsWaitingForClose = true;
        if (IMainWindow* Main = MainWindow(); Main && !Main->LockedWindows().IsLocked(ClassName()))
            Main->LockedWindows().Lock(ClassName());
        return false;
    }
    if (IsExecuting()) {
        // The account's orders are listed for any change of the account: only the order carrying
        // what was sent ends the wait.
        if (CarriesSent(*O))
            CloseAndMessage(cMPFOrderChangedSuccessfully);
        return true;
    }
    // No change is under way, so the hints are renewed against the order and market as they now
    // stand, for unchanged inputs too.
    CheckVolume();
    CheckPrice();
    Stops->Check();
    UpdateChangeOrderButton();
    return true;
}

bool TChangePendingOrderForm::IsRefreshedOnPendingOrdersServerMessage() {
    if (!PendingOrder()) {
        FIsWaitingForClose = true;
        if (IMainWindow* Main = MainWindow(); Main && !Main->LockedWindows().IsLocked(ClassName()))
            Main->LockedWindows().Lock(ClassName());
        return false;
    }
    // Found again after the account list was rebuilt; a change under way keeps waiting.
    if (FLostReference && !IsExecuting()) {
        // Clearing the flag also disarms the timer started in RefreshOnLostPendingOrderReference,
        // which does nothing once the reference is found.
        FLostReference = false;
        if (IMainWindow* Main = MainWindow())
            Main->LockedWindows().Unlock(ClassName());
    }
    UpdateChangeOrderButton();
    return true;
}

// Second half of the close begun when an order listing lacked the order. Without that mark a
// positions message changes nothing here.
void TChangePendingOrderForm::RefreshOnPositionsServerMessage() {
    if (FIsWaitingForClose)
        CloseAndMessage(FormatS(cMPFOrderDeleted, {QString::number(FPendingOrderID)}));
}

// The account's lists are being rebuilt, so the window is locked until
// IsRefreshedOnPendingOrdersServerMessage finds the order again or the timer below runs out.
void TChangePendingOrderForm::RefreshOnLostPendingOrderReference() {
    FLostReference = true;
    if (IMainWindow* Main = MainWindow(); Main && !Main->LockedWindows().IsLocked(ClassName()))
        Main->LockedWindows().Lock(ClassName());
    // The account's orders may never be listed again: the wait for them is bounded too.
    QPointer<TChangePendingOrderForm> Self(this);
    // When time is up and the order is still not listed, the window closes with the deleted
    // notice; if it is there, only the lock is lifted. A change under way is left to its own wait.
    // With this as context, the timer does not fire after the window is destroyed.
    QTimer::singleShot(TRequestWait::DefaultTimeoutMs(), this, [Self] {
        if (!Self || !Self->FLostReference || Self->IsExecuting())
            return;
        Self->FLostReference = false;
        if (!Self->PendingOrder()) {
            Self->CloseAndMessage(FormatS(cMPFOrderDeleted, {QString::number(Self->FPendingOrderID)}));
            return;
        }
        if (IMainWindow* Main = MainWindow())
            Main->LockedWindows().Unlock(Self->ClassName());
    });
}

void TChangePendingOrderForm::CloseAndMessage(const QString& MessageText) {
    // The flags, the watcher and the wait are settled before the window closes. FLocked in
    // particular must be false by then, because closeEvent goes by IsLocked.
    FIsWaitingForClose = false;
    FOutcome->Forget();
    FLocked = false;
    FWait->Finish();
    TRequestWait::SwallowClicks();
    QPointer<TChangePendingOrderForm> Self(this);
    if (IMainWindow* Main = MainWindow())
        Main->LockedWindows().CloseForm(ClassName());
    if (Self && isVisible())
        close();
    FMain.ShowNotice(MessageText, 3000, false);
}

// --- locking and closing ---

void TChangePendingOrderForm::LockForm() {
    // A second lock does nothing. FLocked is a flag and not a count, so a single UnLockForm
    // releases the window however often it was locked.
    if (FLocked)
        return;
    FLocked = true;
    Stops->Lock();
    for (QWidget* W :
         std::initializer_list<QWidget*>{VolumeOrder, PriceOrder, ChangeOrderBtn, CancelFormBtn, BtnClose})
        W->setEnabled(false);
}

void TChangePendingOrderForm::UnLockForm() {
    FLocked = false;
    Stops->UnLock();
    // The main button is left out on purpose: whether it is live depends on the edits and checks,
    // which UpdateChangeOrderButton judges at the end.
    for (QWidget* W : std::initializer_list<QWidget*>{VolumeOrder, PriceOrder, CancelFormBtn, BtnClose})
        W->setEnabled(true);
    // The text is restored before that update, since IsExecuting reads it and would keep the
    // button off.
    if (IsExecuting()) {
        ChangeOrderBtn->SetText(cMCPModify);
        ChangeOrderBtn->update();
    }
    UpdateChangeOrderButton();
}

void TChangePendingOrderForm::closeEvent(QCloseEvent* Event) {
    CloseUnlessLocked(this, Event, IsLocked());
}

// --- module ---

TChangePendingOrderForm* ShowChangePendingOrderForm(QWidget* Owner, IMainForm& Main,
                                                    std::unique_ptr<ITradeHost> Host, int TraderID,
                                                    int OrderID) {
    // A visible window that is locked may have a request out, so it is returned as it is, even
    // when another order was asked for. Any other earlier window is deleted first, so its unsent
    // edits are lost.
    if (ChangePendingOrderForm) {
        if (ChangePendingOrderForm->isVisible() && MainWindow() &&
            MainWindow()->LockedWindows().IsLocked(ChangePendingOrderForm->ClassName()))
            return ChangePendingOrderForm.data();
        delete ChangePendingOrderForm.data();
    }
    // The order and symbol are looked up through Host here because the constructor call below
    // moves Host away.
    const TPendingOrder* O = ChangeWindow::PendingOrder(ChangeWindow::Trader(Host.get(), TraderID), OrderID);
    // A missing order (or symbol) opens nothing: there is nothing to change.
    if (!O || !ChangeWindow::Symbol(Host.get(), O->SymbolName()))
        return nullptr;
    return ChangeWindow::ShowOnce(
        ChangePendingOrderForm, new TChangePendingOrderForm(Owner, Main, std::move(Host), TraderID, OrderID));
}

// INT_MIN for either number matches any account or any order. A hidden window counts as not
// showing.
bool IsChangePendingOrderFormShowing(int TraderID, int OrderID) {
    const TChangePendingOrderForm* W = ChangePendingOrderForm.data();
    return W && W->isVisible() && (TraderID == INT_MIN || W->TraderID() == TraderID) &&
           (OrderID == INT_MIN || W->PendingOrderID() == OrderID);
}

// False when there is no window or it is hidden, even if its button still shows the executing
// text.
bool IsChangePendingOrderExecuting() {
    const TChangePendingOrderForm* W = ChangePendingOrderForm.data();
    return W && W->isVisible() && W->IsExecuting();
}
