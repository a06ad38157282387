// The new order window's volume (or amount of money): its step, bounds, list and lots.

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

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace Structure;
using namespace StopsCalculator;
using namespace NewOrderChecks;
using TradeFunction::IsSameValue;
// --- volume ---

TPositionStep TNewOrderForm::Step() const {
    return TradeFunction::GetTradePositionStep(Trader(), Symbol());
}

// Gives the digits after the point for the input, its list and its rounding alike: money is in
// whole units, a step of 0.01 needs two digits, 0.1 needs one and larger steps none.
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
    // In lots -1 is passed in place of a number of decimals, so only money gets the typed amount
    // reading with its own refusals.
    VolumeOrder->SetTypedAmount(FIsTradingInMoney ? VolumeDecimals() : -1);
    VolumeOrder->SetMaxDigitLength(FIsTradingInMoney ? 8 : 3);
    // The step is also the smallest valid volume: with a step of 0.01, 0.01 is the least that can
    // be ordered.
    VolumeOrder->ValueConstraints().SetMinValidFloat(PositionStepToValue(Step()));
}

// Sets two bounds. MaxFloat is a fixed ceiling chosen by mode, step and order type, while
// MaxValidFloat follows what GetMaxVolume finds for the account now. RefreshVolumeList reads
// MaxFloat back, so this has to run before it.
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
    // The comparison leaves the constraint alone when the limit has moved by no more than rounding
    // noise.
    if (!IsSameValue(VolumeOrder->ValueConstraints().MaxValidFloat(), Valid))
        VolumeOrder->ValueConstraints().SetMaxValidFloat(Valid);
}

// A pending order is not limited by the present margin, so it gets the general ceiling, as does a
// window without account or symbol. A limit that comes out infinite or not a number falls back to
// the same ceiling.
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
    // In money the limit is the margin that the largest volume in lots would take. It is rounded
    // down, so 1234.56 gives 1234 and a whole amount at the limit still fits.
    const double Margin = TradeFunction::GetMargin(S, T, Side(), Lots);
    return std::isfinite(Margin) ? std::floor(Margin) : cMaxMoney;
}

void TNewOrderForm::InitVolume() {
    // The old flag is put back at the end rather than cleared, so a caller that is itself in the
    // middle of an update stays muted.
    const bool Updating = FUpdating;
    FUpdating = true;
    VolumeOrder->SetMaxLength(8);
    VolumeOrder->SetPrecision(0);
    VolumeOrder->ValueConstraints().SetMinFloat(0);
    VolumeOrder->ValueConstraints().SetMinValidFloat(1);
    // Replaces the general precision and minimum set just above with those of the current mode and
    // step; the bounds and the value below depend on it.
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
        // Remembered lots may have been written under another locale. Where the comma is the
        // decimal sign, "0.05" is not a valid number at first; with the signs swapped it becomes
        // "0,05" and reads as 0.05. The plain C format is the last try.
        if (!Ok && !FIsTradingInMoney) {
            QString Swapped = FLastVolume;
            for (QChar& C : Swapped)
                C = C == QLatin1Char(',') ? QLatin1Char('.') : C == QLatin1Char('.') ? QLatin1Char(',') : C;
            Read = QLocale().toDouble(Swapped, &Ok);
        }
        if (!Ok && !FIsTradingInMoney)
            Read = QLocale::c().toDouble(FLastVolume, &Ok);
        // When no reading worked, Value is still the minimum from above, so the input never starts
        // empty.
        if (Ok && std::isfinite(Read)) {
            Value = Read;
            // A maximum below the minimum is not applied: with a minimum of 0.01 and a maximum of
            // 0 the value stays as read, and the refusal is left to CheckVolume.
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

// Raises an unreadable or too small value to the minimum and rounds the rest to the digits of the
// step, so 0.126 becomes 0.13 at two digits. It does not cut at the maximum.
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
    // For a pending order only the fixed ceiling counts; otherwise the list also ends at what the
    // account can open now.
    if (FOrderType != otPendingOrder)
        Max = std::min(Max, GetMaxVolume());
    FMaxVolume = Max;
    const int Decimals = VolumeDecimals();
    std::vector<double> Candidates;
    if (FIsTradingInMoney) {
        // Gives 1, 2, 5, 10 and so on up to 50000; the two amounts added after the loop are why
        // the list has to be sorted.
        for (double Power = 1; Power <= 10000; Power *= 10)
            for (double F : {1.0, 2.0, 5.0})
                Candidates.push_back(F * Power);
        Candidates.push_back(100000);
        Candidates.push_back(8000);
    } else {
        // With two decimals this runs from 0.01, 0.02, 0.05 up to 100, 200, 500; with none it
        // starts at 1.
        for (int I = -Decimals; I <= 2; ++I)
            for (double F : {1.0, 2.0, 5.0})
                Candidates.push_back(F * std::pow(10.0, I));
        Candidates.push_back(999);
    }
    std::sort(Candidates.begin(), Candidates.end());
    const double StepValue = FIsTradingInMoney ? 1 : PositionStepToValue(Step());
    QStringList Items;
    // Last holds the largest candidate kept, or -1 for none. With a step of 0.1 and a maximum of
    // 3.7 the list runs 0.1, 0.2, 0.5, 1, 2, and 3.7 is then added; with a maximum of 5 nothing is
    // added, as 5 is already last. This relies on the sorted order.
    double Last = -1;
    // The comparisons by IsSameValue keep a candidate that equals a bound but differs in its last
    // binary digits, as a power of ten computed with pow can.
    for (double C : Candidates)
        if ((C >= StepValue || IsSameValue(C, StepValue)) &&
            (C <= FMaxVolume || IsSameValue(C, FMaxVolume))) {
            Items << FormatFixed(C, Decimals);
            Last = C;
        }
    if (Max > 0 && !IsSameValue(Max, Last))
        Items << FormatGeneral(Max);
    VolumeOrder->ValueConstraints().SetMaxValidFloat(Max);
    // The text is taken before the list is replaced and written back last, so a typed volume
    // survives even when it is not among the new items.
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

// Gives the volume in lots whichever way it was typed, with 0 for anything that cannot be worked
// out.
double TNewOrderForm::GetVolumeLots() const {
    const double Value = VolumeOrder->FloatValue();
    if (!FIsTradingInMoney)
        return std::isfinite(Value) ? Value : 0;
    const TSymbol* S = Symbol();
    // A contract size of 0 gives no volume rather than a division by zero.
    if (!S || S->ContractSize() == 0)
        return 0;
    // An amount is turned back through the margin into units and then lots: 150000 units at a
    // contract size of 100000 are 1.5 lots.
    const double Units = TradeFunction::GetVolumeByMargin(S, Trader(), Side(), Value);
    const double Lots = Units / S->ContractSize();
    return std::isfinite(Lots) ? Lots : 0;
}
