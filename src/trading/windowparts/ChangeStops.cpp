/*
 * Builds and runs the take-profit and stop-loss block of the new-order, pending-order and position
 * windows, with FRules choosing where they differ. A stop is entered as a price, in pips or as
 * profit, and is converted with the calculator that the window's Context callback returns at the
 * moment of use. A tick goes through SetOn, which settles the mode and writes a default; typing
 * refreshes the conversions, checks the input and reports through Changed. FUpdating mutes that
 * path while code writes the text. Context must be set before Load, which does nothing without it;
 * StopPrice gives the result as a price whatever the mode.
 */
#include "trading/windowparts/ChangeStops.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"
#include "model/Structure.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/StopControls.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeMoney.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace StopsCalculator;
using NewOrderChecks::TInput;
using NewOrderChecks::TOrderContext;

namespace {

// The labels show rich text, so the text is escaped first: a < or & in a caption must not be read
// as markup.
QString Grey(const QString& Text) {
    return QStringLiteral("<font color=\"#757575\">%1</font>").arg(Text.toHtmlEscaped());
}

// The money a stop's inputs may hold: the pending order's smaller range, the others' larger one.
double MaxMoneyOf(TChangeStops::TRules Rules) {
    return Rules == TChangeStops::srPendingOrder ? cMaxPendingProfit : cMaxProfit;
}

} // namespace

TChangeStops::TChangeStops(QWidget* Parent, TRules Rules, int Top, int Left, int Right, int Width)
    : QObject(Parent), FRules(Rules) {
    RestrictionsLbl = MakeLabel(Parent, Left, Top + 4);
    RestrictionsLbl->setObjectName(QStringLiteral("RestrictionsLbl"));
    // A money amount has no price until the rates are known.
    const TRestrictionsMenu Modes = AddRestrictionsMenu(
        Parent, this, QRect(Right, FRules == srNewOrder ? Top - 2 : Top, Width, 24),
        [this](TRestrictionsType Type) { SetRestrictionsType(Type); },
        [this] { return Context && Context().RatesKnown; });
    RestrictionsBtn = Modes.Button;
    ListRestrictionsType = Modes.Menu;
    ByPriceMI = Modes.ByPrice;
    ByPipsMI = Modes.ByPips;
    ByProfitMI = Modes.ByProfit;

    TPCheck = MakeCheckBox(Parent, Left, Top + 30);
    TPCheck->setObjectName(QStringLiteral("TPCheck"));
    TPCheck->OnClick = [this](QWidget*) { SetTakeProfitOn(TPCheck->Checked()); };
    SLCheck = MakeCheckBox(Parent, Right, Top + 30);
    SLCheck->setObjectName(QStringLiteral("SLCheck"));
    SLCheck->OnClick = [this](QWidget*) { SetStopLossOn(SLCheck->Checked()); };
    if (FRules != srNewOrder) {
        // The change windows' captions carry the unit: the boxes keep the column's width.
        TPCheck->setFixedWidth(Width);
        SLCheck->setFixedWidth(Width);
    }
    TakeProfitEdit = AddPriceInput(Parent, "TakeProfitEdit", QRect(Left, Top + 54, Width, 28), false);
    StopLossEdit = AddPriceInput(Parent, "StopLossEdit", QRect(Right, Top + 54, Width, 28), false);
    for (TKELMSpinEdit* E : {TakeProfitEdit, StopLossEdit}) {
        const bool IsStopLoss = E == StopLossEdit;
        if (FRules == srNewOrder) {
            E->SetIsCheckMinValue(true);
            E->SetIsCheckMaxValue(true);
        }
        // Text written by SetStopValue or Load also lands here; without the FUpdating test it
        // would be checked and reported as if the user had typed it.
        E->OnChange = [this, IsStopLoss](TKELMSpinEdit*) {
            if (FUpdating)
                return;
            ShowConversions(IsStopLoss);
            CheckStop(IsStopLoss);
            Changed();
        };
    }
    ConvertTPPnl = AddConversionPanel(Parent, "ConvertTPPnl", QRect(Left, Top + 84, Width, 36), TPPipsLbl,
                                      TPProfitLbl, "TPPipsLbl", "TPProfitLbl");
    ConvertSlPnl = AddConversionPanel(Parent, "ConvertSlPnl", QRect(Right, Top + 84, Width, 36), SlPipsLbl,
                                      SlProfitLbl, "SlPipsLbl", "SlProfitLbl");
    ConvertTPPnl->setVisible(false);
    ConvertSlPnl->setVisible(false);
    RestrictionsBtn->setEnabled(false);
    if (FRules == srPosition) {
        // The position's block starts by price with both boxes clear.
        FRestrictionsType = rtPrice;
        ByPriceMI->setChecked(true);
    }
    ApplyStopsInputFormat();
}

// Fills in what the order and its symbol give. Precision is 10 to the power of Digits, so 5 digits
// make 100000 points to a price unit. A null symbol leaves the prices, the stop level and the
// contract size at their defaults. RatesKnown is not set here, and without it the profit mode
// stays closed; CheckStop adds the mode and the money limit itself.
TOrderContext TChangeStops::BaseContext(NewOrderChecks::TNewOrderType Type, const Structure::TSymbol* Symbol,
                                        int Koef, int Digits, double Open, double Lots) {
    TOrderContext O;
    O.OrderType = Type;
    TStopsCalculator& C = O.Calc;
    C.Koef = Koef;
    C.Digits = Digits;
    C.Precision = std::pow(10.0, Digits);
    C.Open = Open;
    C.Lots = Lots;
    if (Symbol) {
        C.ContractSize = Symbol->ContractSize();
        O.Bid = Symbol->Bid();
        O.Ask = Symbol->Ask();
        O.StopLevel = Symbol->StopLevel;
    }
    return O;
}

void TChangeStops::InitLang() {
    RestrictionsLbl->setText(cMCPStops);
    ByPriceMI->setText(cMOFByPrice);
    ByPipsMI->setText(cMOFByPips);
    ByProfitMI->setText(cMOFByProfit);
    UpdateCaptions();
}

// Names is indexed by the mode's enum value, so its order must stay none, price, pips, profit. The
// button is blank while no mode is chosen. Only the position's block adds a unit to its boxes, for
// example the currency in profit mode, and none in price mode.
void TChangeStops::UpdateCaptions() {
    const QString Names[] = {QString(), cMOFByPrice, cMOFByPips, cMOFByProfit};
    RestrictionsBtn->setText(Names[FRestrictionsType].isEmpty()
                                 ? QString()
                                 : Names[FRestrictionsType] + QStringLiteral(" \u25BE"));
    QString Unit;
    if (FRules == srPosition) {
        if (FRestrictionsType == rtPips)
            Unit = QStringLiteral(" (") + cMCPPips + QLatin1Char(')');
        else if (FRestrictionsType == rtProfit && !Currency.isEmpty())
            Unit = QStringLiteral(" (") + Currency + QLatin1Char(')');
    }
    TPCheck->SetCaption(cWCTTradePositionsFormTP + Unit);
    SLCheck->SetCaption(cWCTTradePositionsFormSL + Unit);
}

void TChangeStops::Changed() {
    if (OnChanged && !FUpdating)
        OnChanged();
}

// Must run again whenever the mode or the digits change, because the input's format depends on
// both. Without a Context it falls back on the digits of a default TOrderContext.
void TChangeStops::ApplyStopsInputFormat() {
    const TOrderContext O = Context ? Context() : TOrderContext();
    for (TKELMSpinEdit* E : {TakeProfitEdit, StopLossEdit}) {
        SetStopInputFormat(E, FRestrictionsType, O.Calc.Digits, FRules == srPendingOrder ? 9 : 11,
                           MaxMoneyOf(FRules));
        // In the change windows only a price needs its input filled; the new order's checks tell an
        // empty input apart themselves.
        E->SetIsEmptyValueAsZero(FRules == srNewOrder || FRestrictionsType != rtPrice);
    }
}

// Changes the unit of both stops and keeps their meaning. The old mode and the values in the
// inputs are saved first, because SetStopValue then clears each input and converts the saved
// number from the old mode to the new one. Going to rtNone also saves the old mode, which lets
// SetOn bring it back at the next tick. The profit mode is refused while the rates are unknown.
void TChangeStops::SetRestrictionsType(TRestrictionsType Value) {
    if (Value == rtProfit && !(Context && Context().RatesKnown))
        return;
    if (Value == FRestrictionsType)
        return;
    FOldRestrictionsType = FRestrictionsType;
    FLast.Restrictions = FRestrictionsType;
    FLast.StopLossValue = StopLossEdit->FloatValue();
    FLast.TakeProfitValue = TakeProfitEdit->FloatValue();
    FRestrictionsType = Value;
    ByPriceMI->setChecked(Value == rtPrice);
    ByPipsMI->setChecked(Value == rtPips);
    ByProfitMI->setChecked(Value == rtProfit);
    if (Value == rtNone) {
        TakeProfitEdit->setEnabled(false);
        StopLossEdit->setEnabled(false);
        RestrictionsBtn->setEnabled(false);
    } else {
        RestrictionsBtn->setEnabled(!FLocked);
    }
    UpdateCaptions();
    ApplyStopsInputFormat();
    SetStopValue(true, false);
    SetStopValue(false, false);
    Changed();
}

void TChangeStops::SetTakeProfitOn(bool On) {
    SetOn(false, On);
}

void TChangeStops::SetStopLossOn(bool On) {
    SetOn(true, On);
}

// Outside the position's block the mode follows the boxes: the first tick brings back the last
// mode, or price if there was none, and clearing the last box sets rtNone. The position's block
// keeps its mode and only enables or disables the button. The box is set only when it differs,
// since a click has already changed it.
void TChangeStops::SetOn(bool StopLoss, bool On) {
    TKELMRadioButton* Box = StopLoss ? SLCheck : TPCheck;
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    if (Box->Checked() != On)
        Box->SetChecked(On);
    Edit->setEnabled(On);
    (StopLoss ? ConvertSlPnl : ConvertTPPnl)->setVisible(On);
    const bool Any = TPCheck->Checked() || SLCheck->Checked();
    if (FRules != srPosition) {
        if (Any && FRestrictionsType == rtNone)
            SetRestrictionsType(FOldRestrictionsType != rtNone ? FOldRestrictionsType : rtPrice);
        else if (!Any && FRestrictionsType != rtNone)
            SetRestrictionsType(rtNone);
    } else {
        RestrictionsBtn->setEnabled(Any && !FLocked);
    }
    // Comes after the mode switch above, so that the default replaces whatever the switch
    // converted into a newly ticked input. For a cleared box it empties the input and its
    // conversions.
    SetStopValue(StopLoss, true);
    if (On) {
        Edit->SetFocus();
        Edit->SetSelStart(Edit->Text().size());
        CheckStop(StopLoss);
    } else {
        Edit->SetIsHasError(false);
        Edit->SetHint(QString());
    }
    Changed();
}

// Rewrites one input, either with a default or with its last value converted from the previous
// mode. The input is emptied first, so a stop that is off, has no mode or has no Context ends up
// blank. FUpdating is put back to its former value rather than to false, so that a caller that had
// already muted the block keeps it muted.
void TChangeStops::SetStopValue(bool StopLoss, bool UseDefault) {
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    const TKELMRadioButton* Box = StopLoss ? SLCheck : TPCheck;
    const bool Updating = FUpdating;
    FUpdating = true;
    Edit->SetText(QString());
    FUpdating = Updating;
    if (!Box->Checked() || FRestrictionsType == rtNone || !Context) {
        ShowConversions(StopLoss);
        return;
    }
    const TOrderContext O = Context();
    const TStopsCalculator& C = O.Calc;
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    double Value = 0;
    if (UseDefault) {
        // The default distance is three times the stop level, counted as at least 1: a level of 20
        // gives 60 pips and a level of 0 gives 3.
        const double N = 3.0 * std::max(1, O.StopLevel);
        if (FRestrictionsType == rtPrice) {
            Value = C.Convert(ccPipsToPrice, N, Kind);
            // The position's level far from the market: the default counts from the market, in the
            // price unit on both sides of the comparison.
            const double Close = O.Close();
            // With StopLevel 20 and Precision 10000 the default moves to the market once Open and
            // Close are more than 0.0060 apart; with StopLevel 0 the smallest difference is
            // enough. The Precision test keeps the divisions off zero.
            if (FRules == srPosition && C.Precision > 0 &&
                3.0 * O.StopLevel / C.Precision < std::fabs(C.Open - Close))
                Value = Close + 3.0 * N / C.Precision * double(Kind) * C.Koef;
            Value = RoundTo(Value, C.Digits);
        } else if (FRestrictionsType == rtPips) {
            Value = N;
        } else {
            Value = C.Convert(ccPipsToProfit, N, Kind);
        }
    } else {
        // FLast holds the number in the unit of FOldRestrictionsType, so the two must be saved
        // together, as SetRestrictionsType does before it calls this.
        const double Last = StopLoss ? FLast.StopLossValue : FLast.TakeProfitValue;
        Value = C.Convert(GetConversionCode(FRestrictionsType, FOldRestrictionsType), Last, Kind);
        if (FRestrictionsType == rtPrice)
            Value = RoundTo(Value, C.Digits);
    }
    const int Decimals = FRestrictionsType == rtPrice ? C.Digits : FRestrictionsType == rtPips ? 0 : 2;
    FUpdating = true;
    Edit->SetText(FormatFixed(Value, Decimals));
    FUpdating = Updating;
    // Read back from the input rather than taken from Value, so that what is remembered is the
    // rounded number on the screen.
    if (StopLoss)
        FLast.StopLossValue = Edit->FloatValue();
    else
        FLast.TakeProfitValue = Edit->FloatValue();
    FLast.Restrictions = FRestrictionsType;
    // The new order marks a proposed stop the market has already passed at once.
    if (FRules == srNewOrder)
        CheckStop(StopLoss);
    ShowConversions(StopLoss);
}

// A stop whose box is clear gets no default; its input is only emptied.
void TChangeStops::SetDefaults() {
    SetStopValue(false, true);
    SetStopValue(true, true);
}

// Shows the stored levels of an order or position. They are prices, so if either is above 0 the
// mode becomes price before the inputs are formatted. FUpdating is on meanwhile, so loading
// neither marks errors nor calls OnChanged; the closing Refresh fills in the conversions.
void TChangeStops::Load(double TakeProfit, double StopLoss) {
    if (!Context)
        return;
    const int Digits = Context().Calc.Digits;
    const bool Any = TakeProfit > 0 || StopLoss > 0;
    FUpdating = true;
    if (Any)
        FRestrictionsType = rtPrice;
    // The inputs were built before the window's order was known: they take its digits now, before
    // the first key.
    ApplyStopsInputFormat();
    ByPriceMI->setChecked(FRestrictionsType == rtPrice);
    auto One = [&](bool IsStopLoss, double Level) {
        TKELMRadioButton* Box = IsStopLoss ? SLCheck : TPCheck;
        TKELMSpinEdit* Edit = IsStopLoss ? StopLossEdit : TakeProfitEdit;
        // A position's level below 0 still ticks its box (the server keeps it), left unedited.
        const bool On = Level > 0 || (FRules == srPosition && Level != 0);
        Box->SetChecked(On);
        Edit->setEnabled(Level > 0);
        (IsStopLoss ? ConvertSlPnl : ConvertTPPnl)->setVisible(Level > 0);
        Edit->SetText(Level > 0 ? FormatFixed(Level, Digits) : QString());
    };
    One(false, TakeProfit);
    One(true, StopLoss);
    FUpdating = false;
    RestrictionsBtn->setEnabled(Any && !FLocked);
    UpdateCaptions();
    Refresh();
}

// Gives the stop as a price whatever unit it was typed in, where 0 means no stop: the box is
// clear, no mode is chosen or there is no Context. A typed price is returned as it stands; pips
// and profit are converted and rounded to the symbol's digits.
double TChangeStops::StopPrice(bool StopLoss) const {
    const TKELMRadioButton* Box = StopLoss ? SLCheck : TPCheck;
    const TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    if (!Box->Checked() || !Context)
        return 0;
    const TStopsCalculator C = Context().Calc;
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    switch (FRestrictionsType) {
    case rtPrice:
        return Edit->FloatValue();
    case rtPips:
        return RoundTo(C.Convert(ccPipsToPrice, Edit->FloatValue(), Kind), C.Digits);
    case rtProfit:
        return RoundTo(C.Convert(ccProfitToPrice, Edit->FloatValue(), Kind), C.Digits);
    case rtNone:
        break;
    }
    return 0;
}

// True when the input has no error. A disabled input, or a block without a Context, gets an empty
// hint, which counts as passed and also clears an older mark. The mode and money limit are filled
// in here because the window's Context need not know them.
bool TChangeStops::CheckStop(bool StopLoss) {
    TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    QString Hint;
    // Money that reads not one way only says so first.
    if (Context && Edit->isEnabled())
        Hint = Edit->TypedAmountRefusal();
    if (Hint.isEmpty() && Context && Edit->isEnabled()) {
        TOrderContext O = Context();
        O.Restrictions = FRestrictionsType;
        O.MaxMoney = MaxMoneyOf(FRules);
        TInput I;
        I.Enabled = true;
        I.Text = Edit->Text();
        I.Value = Edit->FloatValue();
        Hint = StopLoss ? NewOrderChecks::CheckStopLoss(O, I) : NewOrderChecks::CheckTakeProfit(O, I);
    }
    TradeMoney::ShowCheck(Edit, Hint);
    return Hint.isEmpty();
}

// Both checks run before the results are joined; joining the calls directly with && would leave a
// wrong stop loss unmarked whenever the take profit had failed.
bool TChangeStops::Check() {
    const bool TakeProfit = CheckStop(false);
    const bool StopLoss = CheckStop(true);
    return TakeProfit && StopLoss;
}

// Recomputes the labels from the current Context, for instance after a price move. The inputs and
// their error marks are left as they are.
void TChangeStops::Refresh() {
    ShowConversions(false);
    ShowConversions(true);
}

// The two labels show the units the input is not in: pips and profit for a price, price and profit
// for pips, price and pips for a profit.
void TChangeStops::ShowConversions(bool StopLoss) {
    QLabel* Upper = StopLoss ? SlPipsLbl : TPPipsLbl;
    QLabel* Lower = StopLoss ? SlProfitLbl : TPProfitLbl;
    const TKELMSpinEdit* Edit = StopLoss ? StopLossEdit : TakeProfitEdit;
    if (!(StopLoss ? SLCheck : TPCheck)->Checked() || FRestrictionsType == rtNone || !Context) {
        // Hidden with its box; cleared so that it never shows an old level when it comes back.
        Upper->clear();
        Lower->clear();
        return;
    }
    const TOrderContext O = Context();
    const TStopsCalculator& C = O.Calc;
    const TStopKind Kind = StopLoss ? skStopLoss : skTakeProfit;
    const double X = Edit->FloatValue();
    const QLocale L;
    auto Pips = [&](double N) {
        // Cut toward zero rather than rounded, so 12.9 pips read as 12.
        return Grey(cMCPPips + QStringLiteral(": ") + L.toString(std::trunc(N), 'f', 0));
    };
    const bool NewOrder = FRules == srNewOrder;
    auto Price = [&](double P) {
        return Grey(cMCPPrice + QStringLiteral(": ") +
                    (NewOrder ? L.toString(P, 'f', C.Digits) : FormatFixed(P, C.Digits)));
    };
    // The new order writes money as the account's money and names it the position's profit.
    auto Profit = [&](double M) {
        // A figure that is not finite or lies beyond cMaxProfit either way is shown as 0, and 0 is
        // painted green like a gain.
        if (!std::isfinite(M) || M < -cMaxProfit || M > cMaxProfit)
            M = 0;
        QString Amount;
        if (NewOrder) {
            Amount = TradeMoney::MoneyText(M, Currency);
        } else {
            Amount = L.toString(M, 'f', 2);
            if (!Currency.isEmpty())
                Amount += QLatin1Char(' ') + Currency;
        }
        const QString Red = NewOrder ? QStringLiteral("#DD3C46") : QStringLiteral("#DA3B45");
        return Grey((NewOrder ? cWCTTradePositionsFormProfitByPosition : cMCPProfit) + QStringLiteral(": ")) +
               QStringLiteral("<font color=\"%1\">%2</font>")
                   .arg(M >= 0 ? QStringLiteral("#1DC964") : Red, Amount.toHtmlEscaped());
    };
    switch (FRestrictionsType) {
    case rtPrice:
        Upper->setText(Pips(C.Convert(ccPriceToPips, X, Kind)));
        Lower->setText(Profit(RoundTo(C.Convert(ccPriceToProfit, X, Kind), 2)));
        break;
    case rtPips:
        Upper->setText(Price(RoundTo(C.Convert(ccPipsToPrice, X, Kind), C.Digits)));
        Lower->setText(Profit(RoundTo(C.Convert(ccPipsToProfit, X, Kind), 2)));
        break;
    case rtProfit:
        // Without a volume (or the rates) a money amount is no level; the new order shows what the
        // conversions give (0).
        if (!NewOrder && (C.Lots <= 0 || !O.RatesKnown))
            return;
        Upper->setText(Price(RoundTo(C.Convert(ccProfitToPrice, X, Kind), C.Digits)));
        Lower->setText(Pips(C.Convert(ccProfitToPips, X, Kind)));
        break;
    case rtNone:
        break;
    }
}

// Compares the block with the stored levels, where 0 means not set. A box that disagrees with its
// stored level is a change by itself; two stops that are both off are equal. With 5 digits the
// threshold is 0.000005, so 1.100001 against a stored 1.10000 is no change and 1.10001 is one. The
// lower bound of 1 keeps the division off zero.
bool TChangeStops::IsModified(double TakeProfit, double StopLoss) const {
    const double Precision = Context ? Context().Calc.Precision : 1;
    auto Differs = [&](bool IsStopLoss, double Stored) {
        const bool On = (IsStopLoss ? SLCheck : TPCheck)->Checked();
        if (On != (Stored != 0))
            return true;
        if (!On)
            return false;
        const double Price = StopPrice(IsStopLoss);
        // Half a point apart is another level; converted prices carry the arithmetic's dust.
        return std::fabs(Price - Stored) >= 0.5 / std::max(1.0, Precision);
    };
    return Differs(false, TakeProfit) || Differs(true, StopLoss);
}

// A second call must not get through: the inputs are disabled by then, and UnLock would bring them
// back disabled.
void TChangeStops::Lock() {
    if (FLocked)
        return;
    FLocked = true;
    FIsEnabledTakeProfit = TakeProfitEdit->isEnabled();
    FIsEnabledStopLoss = StopLossEdit->isEnabled();
    for (QWidget* W :
         std::initializer_list<QWidget*>{RestrictionsBtn, TPCheck, SLCheck, TakeProfitEdit, StopLossEdit})
        W->setEnabled(false);
}

// The inputs return to the state Lock saved, so a stop that was off stays closed. The button is
// worked out anew: it needs a ticked box in the position's block and a chosen mode in the others.
void TChangeStops::UnLock() {
    if (!FLocked)
        return;
    FLocked = false;
    TPCheck->setEnabled(true);
    SLCheck->setEnabled(true);
    TakeProfitEdit->setEnabled(FIsEnabledTakeProfit);
    StopLossEdit->setEnabled(FIsEnabledStopLoss);
    RestrictionsBtn->setEnabled(FRules == srPosition ? (TPCheck->Checked() || SLCheck->Checked())
                                                     : FRestrictionsType != rtNone);
}

QList<QWidget*> TChangeStops::Controls() const {
    return {RestrictionsLbl, RestrictionsBtn, TPCheck,
            SLCheck,         TakeProfitEdit,  StopLossEdit,
            ConvertTPPnl,    ConvertSlPnl,    ListRestrictionsType};
}
