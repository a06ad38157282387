// The new order window's stops (the shared stops box, by price, points or money, with their
// conversions under the inputs) and the checks of its inputs.

#include "trading/windows/NewOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/UserProfile.h"
#include "connections/login/DialogParts.h"
#include "model/CommonFunctions_Model.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using TradeMoney::MoneyText;
using TradeMoney::ShowCheck;
using namespace Structure;
using namespace StopsCalculator;
using namespace NewOrderChecks;

// --- stops ---

void TNewOrderForm::CreateStops() {
    Stops = new TChangeStops(this, TChangeStops::srNewOrder, 280, 12, 194, 170);
    // The context is built anew at each call, so the box judges the stops by the window's present
    // symbol, side and price rather than by a copy from its creation.
    Stops->Context = [this] { return OrderContext(); };
    // A change in the box runs the whole check of the window, which in turn asks the box through
    // CheckStop.
    Stops->OnChanged = [this] { ValidateOrder(); };
    // From here on the form's members are second pointers to the box's own widgets, not widgets of
    // the form. They hold only as long as Stops lives and must be set again if it is ever
    // replaced.
    RestrictionsLbl = Stops->RestrictionsLbl;
    RestrictionsBtn = Stops->RestrictionsBtn;
    ListRestrictionsType = Stops->ListRestrictionsType;
    ByPriceMI = Stops->ByPriceMI;
    ByPipsMI = Stops->ByPipsMI;
    ByProfitMI = Stops->ByProfitMI;
    TPCheck = Stops->TPCheck;
    SLCheck = Stops->SLCheck;
    TakeProfitEdit = Stops->TakeProfitEdit;
    StopLossEdit = Stops->StopLossEdit;
    ConvertTPPnl = Stops->ConvertTPPnl;
    ConvertSlPnl = Stops->ConvertSlPnl;
    TPPipsLbl = Stops->TPPipsLbl;
    TPProfitLbl = Stops->TPProfitLbl;
    SlPipsLbl = Stops->SlPipsLbl;
    SlProfitLbl = Stops->SlProfitLbl;
}

TRestrictionsType TNewOrderForm::RestrictionsType() const {
    return Stops->RestrictionsType();
}

void TNewOrderForm::SetRestrictionsType(TRestrictionsType Value) {
    Stops->SetRestrictionsType(Value);
}

void TNewOrderForm::SetTakeProfitOn(bool On) {
    Stops->SetTakeProfitOn(On);
}

void TNewOrderForm::SetStopLossOn(bool On) {
    Stops->SetStopLossOn(On);
}

// --- checks ---

namespace {

// Takes the edit's state, raw text and number together, so a rule can tell an empty or unreadable
// text from a real value.
TInput SpinInput(const TKELMSpinEdit* Edit) {
    TInput I;
    I.Enabled = Edit->isEnabled();
    I.Text = Edit->Text();
    I.Value = Edit->FloatValue();
    return I;
}

} // namespace

bool TNewOrderForm::CheckPrice() {
    // The qualified name is needed: inside the class, plain CheckPrice would find this method and
    // not the rule. An empty hint means the price passed, and ShowCheck is told in either case.
    const QString Hint = NewOrderChecks::CheckPrice(OrderContext(), SpinInput(PriceOrder));
    ShowCheck(PriceOrder, Hint);
    return Hint.isEmpty();
}

bool TNewOrderForm::CheckVolume() {
    TVolumeLimits Limits;
    // FMaxVolume is the bound RefreshVolumeList last stored, so that list has to be refreshed
    // before a check can follow a new margin or symbol.
    Limits.MaxVolume = FMaxVolume;
    Limits.MinValidFloat = VolumeOrder->ValueConstraints().MinValidFloat();
    Limits.MaxValidFloat = VolumeOrder->ValueConstraints().MaxValidFloat();
    Limits.IsTradingInMoney = FIsTradingInMoney;
    TInput I;
    I.Text = VolumeOrder->Text();
    I.Value = VolumeOrder->FloatValue();
    // What the edit itself refuses about the typed text comes first; the limits are compared only
    // when it has no objection, because the number behind a refused text means nothing.
    QString Hint = VolumeOrder->TypedAmountRefusal();
    if (Hint.isEmpty())
        Hint = NewOrderChecks::CheckVolume(Limits, I);
    ShowCheck(VolumeOrder, Hint);
    return Hint.isEmpty();
}

void TNewOrderForm::ValidateOrder() {
    // Code that fills several inputs sets FUpdating, so half-written values are not judged. The
    // test of the button covers calls that come while the window is still being built.
    if (FUpdating || !OpenOrderBtn)
        return;
    if (!Symbol()) {
        // Without a symbol there is nothing to check against, so the button is held off with no
        // reason given.
        HoldOffButton(OpenOrderBtn, false, QString());
        return;
    }
    // The checks stop at the first refusal: with a bad stop, CheckVolume and CheckPrice do not run
    // in this pass. FirstRefusal below is given the edits with the stops first, then volume and
    // price, in line with this order.
    const bool Passed = Stops->CheckStop(false) && Stops->CheckStop(true) && CheckVolume() && CheckPrice();
    // A request of this window is under way: nothing more is sent until it is refused.
    HoldOffButton(OpenOrderBtn, Passed && FRequest == rsNone && !FLocked && !(FOutcome && FOutcome->IsHeld()),
                  FirstRefusal({Stops->TakeProfitEdit, Stops->StopLossEdit, VolumeOrder, PriceOrder}));
    // The open button is brought up to date only when it may be pressed; otherwise it keeps what
    // HoldOffButton gave it.
    if (OpenOrderBtn->isEnabled())
        UpdateOpenButton();
}
