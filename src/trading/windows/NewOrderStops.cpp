// The new order window's stops (by price, points or money, with their conversions under the inputs)
// and the checks of its inputs.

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
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/StopControls.h"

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

namespace {

QString Html(const QString& Text) {
    return Text.toHtmlEscaped();
}

} // namespace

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
        const double Last =
            StopLoss ? LastRestrictionsType.StopLossValue : LastRestrictionsType.TakeProfitValue;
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
    auto Grey = [](const QString& Text) {
        return QStringLiteral("<font color=\"#757575\">%1</font>").arg(Html(Text));
    };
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
