// The close position window's volume list and the checks of its inputs behind the close button.

#include "trading/windows/ClosePosition.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/windowparts/OrderInputs.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "trading/windows/DialogTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <cmath>

using namespace Structure;

// --- The volume list ---

namespace ClosePosition {

// Each candidate is written in fixed notation without group separators, and Total is looked for
// among those texts rather than as a number. With Precision 2, a Total of 1.5 is matched as
// "1.50"; if that text is not listed, "1.5" is appended.
QStringList VolumeList(bool IsTradingInMoney, int Precision, double Total, const QLocale& Locale) {
    auto Fixed = [&](double Value) {
        QString Text = Locale.toString(Value, 'f', Precision);
        return Text.remove(Locale.groupSeparator());
    };
    QStringList List;
    for (double C : ReadyVolumes(IsTradingInMoney, Precision))
        if (C <= Total || TradeFunction::IsSameValue(C, Total))
            List << Fixed(C);
    if (!List.contains(Fixed(Total))) {
        // Fifteen significant digits drop binary noise: 0.30000000000000004 comes out as 0.3.
        QString Text = Locale.toString(Total, 'g', 15);
        List << Text.remove(Locale.groupSeparator());
    }
    return List;
}

} // namespace ClosePosition

// Rebuilds the choices around whatever the manager has typed. FUpdating goes back to its earlier
// value instead of false, so a caller that had already raised it keeps it raised.
void TClosePositionFrm::FillVolumeList() {
    const bool Was = FUpdating;
    FUpdating = true;
    const QString Text = VolumeOrder->currentText();
    VolumeOrder->clear();
    VolumeOrder->addItems(ClosePosition::VolumeList(FIsTradingInMoney, FPrecision, FTotal, QLocale()));
    // A combo box filled from empty selects its first item and shows it, so the selection is
    // dropped before the saved text is put back.
    VolumeOrder->setCurrentIndex(-1);
    VolumeOrder->setEditText(Text);
    FUpdating = Was;
}

// --- Checks ---

void TClosePositionFrm::UpdateRemainLabel() {
    // In money mode this is margin left, otherwise lots: a total of 1.00 with 0.30 entered leaves
    // 0.70.
    QString Text = QLocale().toString(FTotal - VolumeValue(), 'f', FPrecision);
    Text.remove(QLocale().groupSeparator());
    Text = cMCPRemain + QStringLiteral(": ") + Text;
    if (ResidualPositionLbl->text() != Text)
        ResidualPositionLbl->setText(Text);
}

// An empty Text means the input passed. Flag, hint and the mark on the widget are set together
// here so that they can't disagree.
void TClosePositionFrm::SetInputError(QWidget* Input, bool& Error, QString& Hint, const QString& Text) {
    Error = !Text.isEmpty();
    Hint = Text;
    ShowInputCheck(Input, Text);
}

bool TClosePositionFrm::CheckVolume() {
    // Set once a pass: a reason cleared first would go and come back on every quote.
    if (!VolumeOrder->isEnabled()) {
        // A disabled box passes whatever text it holds, and any earlier reason is taken off.
        SetInputError(VolumeOrder, FVolumeError, FVolumeHint, QString());
        return true;
    }
    const double Value = VolumeValue();
    QString Hint;
    auto Fixed = [this](double V) {
        QString Text = QLocale().toString(V, 'f', FPrecision);
        return Text.remove(QLocale().groupSeparator());
    };
    // In money mode the reader's own reason for rejecting the text comes before the value checks;
    // lot mode has no such reason.
    const QString Refusal =
        FIsTradingInMoney ? MoneyFormat::ReadTyped(VolumeOrder->currentText(), FPrecision).Reason : QString();
    if (!Refusal.isEmpty()) {
        // Written as a negation so that NaN is refused too.
        Hint = Refusal;
    } else if (!(Value > 0) || VolumeOrder->currentText().trimmed().isEmpty()) {
        Hint = FIsTradingInMoney ? cFixSpecifyAmount : cFixSpecifyVolume;
    } else if (!FIsTradingInMoney) {
        // The limit is the size of the position as it stands now, with the total from set-up as
        // fallback once the position is gone. Only then do the minimum and maximum apply.
        const TPosition* P = Position();
        const double Held = P ? std::fabs(P->Volume) : FTotal;
        auto Above = [](double A, double B) { return A > B && !TradeFunction::IsSameValue(A, B); };
        if (Above(Value, Held))
            Hint = cMOFAvailableVolume + QLatin1Char(' ') + Fixed(FMaxValidFloat);
        else if (Above(FMinValidFloat, Value))
            Hint = NewOrderChecks::FormatS(cMOFValuesAboveAvailable, {FormatGeneral(FMinValidFloat)});
        else if (Above(Value, FMaxValidFloat))
            Hint = cMOFAvailableVolume + QLatin1Char(' ') + FormatGeneral(FMaxValidFloat);
    } else {
        // An amount is limited by the position's current margin alone; the minimum and maximum
        // tests above are for lots.
        const TPosition* P = Position();
        const double Margin = P ? P->Margin : FTotal;
        if (Value > Margin && !TradeFunction::IsSameValue(Value, Margin))
            Hint = cMOFAvailableAmount + QLatin1Char(' ') + Fixed(FMaxValidFloat);
    }
    SetInputError(VolumeOrder, FVolumeError, FVolumeHint, Hint);
    return Hint.isEmpty();
}

bool TClosePositionFrm::CheckPrice() {
    // A disabled price box passes, since the close then goes at the market quote.
    const bool Passed =
        !PriceOrder->isEnabled() || (PriceOrder->value() > 0 && !PriceOrder->text().trimmed().isEmpty());
    SetInputError(PriceOrder, FPriceError, FPriceHint, Passed ? QString() : QString(cFixSpecifyPrice));
    return Passed;
}

void TClosePositionFrm::UpdateCloseButton() {
    // While locked or while the outcome is held, the inputs are not checked, so their marks stay
    // as they were.
    if (FLocked || (FOutcome && FOutcome->IsHeld())) {
        HoldOffButton(ClosePositionBtn, false, QString());
        return;
    }
    // CheckPrice runs only after the volume has passed; a refused volume leaves the price mark
    // untouched.
    const bool Passed = CheckVolume() && CheckPrice();
    HoldOffButton(ClosePositionBtn, Passed, FirstRefusal({VolumeOrder, PriceOrder}));
}

void TClosePositionFrm::UpdateCalcProfitVisibility() {
    // Shown only when the result can differ from the position's own profit and there is a price to
    // work with. RefreshProfit relies on the second condition.
    const bool Visible =
        (VolumeValue() != FTotal || CloseByPriceCheck->isChecked()) && ExpectedCloseProfit().has_value();
    CalcProfitValue->setVisible(Visible);
    IconProfit->setVisible(Visible);
}
