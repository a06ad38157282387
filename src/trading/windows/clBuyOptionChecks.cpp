// The buy option window's periods, payout and prices, and the checks behind its direction buttons.

#include "trading/windowparts/TradeOutcome.h"
#include "trading/windows/clBuyOption.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windowparts/OrderWindowParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cmath>

// --- Periods, payout and prices ---

void TBuyOptionFrm::FillPeriods() {
    // The earlier value is put back at the end, so a call made while FUpdating is already set does
    // not end the outer update. The flag covers the index signals that clearing and filling the
    // list send out.
    const bool Was = FUpdating;
    FUpdating = true;
    PeriodCmb->clear();
    if (FOptionSettings.ID != -1 && !FSymbolName.isEmpty()) {
        for (const TOptionSettingParams& Row : FOptionSettings.OptionSettingsParams) {
            // A negative period is shown as 0, because the unsigned cast would turn -1 into
            // 4294967295.
            QString Text = PeriodToText(std::uint32_t(std::max(0, Row.Period)));
            // A closed period stays in the list with a mark; PeriodRefusal is what holds its
            // purchase back.
            if (!IsOpenUntil(Row.Period))
                Text += QStringLiteral(" (") + cOPClosed + QLatin1Char(')');
            PeriodCmb->addItem(Text, Row.ID);
        }
        // The choice is found again by row ID, as the text changes with the closed mark. If that
        // row is gone, the first one is taken and its ID stored, so that field and list agree.
        int Index = PeriodCmb->findData(FOptionSettingsParamsID);
        if (Index < 0 && PeriodCmb->count() > 0) {
            Index = 0;
            FOptionSettingsParamsID = PeriodCmb->itemData(0).toInt();
        }
        PeriodCmb->setCurrentIndex(Index);
    }
    FUpdating = Was;
}

void TBuyOptionFrm::RefreshPayout() {
    const TOptionSettingParams Row = PeriodRow();
    if (SumCmb->currentText().isEmpty() || Row.ID == -1) {
        PayoutValueLbl->clear();
        return;
    }
    // The payout includes the stake: a sum of 200 at 85 percent gives 200 + 170, shown as "370.00
    // (85%)".
    const double A = Sum();
    PayoutValueLbl->setText(QStringLiteral("%1 (%2%)")
                                .arg(QString::number(A + A * Row.PayoutPercentage / 100.0, 'f', 2))
                                .arg(Row.PayoutPercentage));
}

void TBuyOptionFrm::RefreshPrices() {
    const Structure::TSymbol* S = Symbol();
    if (!S) {
        PriceValueLbl->clear();
        BottomBorderPriceValueLbl->clear();
        TopBorderPriceValueLbl->clear();
    } else {
        const int Digits = S->Digits();
        const double Bid = S->Bid();
        PriceValueLbl->setText(QString::number(Bid, 'f', Digits));
        const TOptionSettingParams Row = PeriodRow();
        if ((FOptionType == otOneTouch || FOptionType == otRange) && Row.ID != -1) {
            // Interval counts units of the last price digit: 25 with 4 digits is 0.0025, so a bid
            // of 1.1000 gives 1.0975 and 1.1025. The lower barrier stops at zero.
            const double D = Row.Interval * std::pow(10.0, -Digits);
            BottomBorderPriceValueLbl->setText(QString::number(std::max(0.0, Bid - D), 'f', Digits));
            TopBorderPriceValueLbl->setText(QString::number(Bid + D, 'f', Digits));
        }
    }
    ShowPriceLabels();
}

void TBuyOptionFrm::ShowPriceLabels() {
    // A status text replaces the prices, and later price refreshes keep it in view because they
    // end here too.
    const bool Prices = !FStatusShown;
    PriceValueLbl->setVisible(Prices && (FOptionType == otExpress || FOptionType == otClassic));
    BottomBorderPriceValueLbl->setVisible(Prices && (FOptionType == otOneTouch || FOptionType == otRange));
    TopBorderPriceValueLbl->setVisible(Prices && (FOptionType == otOneTouch || FOptionType == otRange));
    RangeDelimiterLbl->setVisible(Prices && FOptionType == otRange);
    PriceCaptionLbl->setVisible(Prices);
    QueryStatusLbl->setVisible(!Prices);
    // The labels' new texts take their full width at once.
    ContentPnl->layout()->invalidate();
    ContentPnl->layout()->activate();
}

void TBuyOptionFrm::ShowQueryStatus(const QString& Status) {
    QueryStatusLbl->setText(Status);
    // Must be set before ShowPriceLabels, which reads it.
    FStatusShown = true;
    ShowPriceLabels();
}

// --- Checks ---

QString TBuyOptionFrm::FundsRefusal() const {
    const Structure::TTrader* T = Trader();
    if (!T)
        return cMOFNotEnoughFreeFunds;
    const Structure::TAccountSums& S = T->CurrentSums;
    const double Investments = T->OptionPositions->Investments();
    // G is the account's money with open profit, less what is already invested in options.
    const double G =
        T->Positions->Profit() +
        (S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus + S.SumHistory + S.SumOptionDeals) -
        Investments;
    const double F = Sum();
    const double Margin = T->Positions->Margin();
    // The purchase must leave the margin covered: with G 500 and margin 450, a sum of 100 leaves
    // 400 and is refused, while 50 passes.
    if ((Margin != 0 || F > G) && Margin > G - F)
        return cMOFNotEnoughFreeFunds;
    if (G < T->MinDeposit)
        return NewOrderChecks::FormatS(cMOFEquityLessDeposit, {QString::number(T->ID())});
    if (!T->SpendBonuses) {
        // Without the right to spend bonuses, they are taken out as well: G 500, net bonus 150,
        // SumSpendBonus 0 and a sum of 100 leave 250, enough for a margin of 200 but not 300.
        const double H = G - (S.SumInputBonus - S.SumOutputBonus + S.SumSpendBonus) - F;
        if (H < 0 || H < std::abs(Margin))
            return cMOFNotEnoughFreeFunds;
    }
    return QString();
}

QString TBuyOptionFrm::SumRefusal() const {
    const QString Text = SumCmb->currentText();
    if (const QString Typed = MoneyFormat::ReadTyped(Text, 0).Reason; !Typed.isEmpty())
        return Typed;
    if (Text.trimmed().isEmpty())
        return cMOFSpecifyAmount;
    // Without the group the limits are unknown and nothing is refused here, so IsDirectionAllowed
    // tests the group itself first.
    const Structure::TGroup* Group = TraderGroup();
    if (!Group)
        return QString();
    const int S = Sum();
    // Both limits are themselves allowed sums. Funds are looked at only once the sum lies within
    // them.
    if (S < Group->MinOptionSumm)
        return NewOrderChecks::FormatS(cMOFMinimumAmount, {QString::number(Group->MinOptionSumm)});
    if (S > Group->MaxOptionSumm)
        return cMOFAvailableAmount + QLatin1Char(' ') + QString::number(Group->MaxOptionSumm);
    return FundsRefusal();
}

QString TBuyOptionFrm::PeriodRefusal() const {
    const TOptionSettingParams Row = PeriodRow();
    // A missing row or symbol gives no refusal here; IsDirectionAllowed stops on those separately.
    return Row.ID != -1 && Symbol() && !IsOpenUntil(Row.Period) ? QString(cSMSMarketIsClosed) : QString();
}

bool TBuyOptionFrm::IsDirectionAllowed(QString* Reason) const {
    QString Why;
    // The first failed check decides the reason. The lambda lets each early return still reach the
    // write to Reason, so the caller's old text is replaced even when there is nothing to say.
    const bool Allowed = [&] {
        if (OptionNameCmb->currentText().isEmpty() || PeriodCmb->currentText().isEmpty())
            return false;
        // A purchase under way holds the buttons for no fault of the choice.
        if (FIsOptionOpening)
            return false;
        if (FTerminalOffline) {
            Why = cMOFNoConnectionServer;
            return false;
        }
        if (!Symbol()) {
            Why = cSMTSymbolNotFound;
            return false;
        }
        if (!TraderGroup())
            return false;
        if (const QString Sum = SumRefusal(); !Sum.isEmpty()) {
            Why = Sum;
            return false;
        }
        const TOptionSettingParams Row = PeriodRow();
        if (Row.ID == -1)
            return false;
        Why = PeriodRefusal();
        return Why.isEmpty();
    }();
    if (Reason)
        *Reason = Why;
    return Allowed;
}

void TBuyOptionFrm::RefreshDirectionButtons() {
    QString Reason;
    const bool Allowed = IsDirectionAllowed(&Reason);
    // A held outcome also turns the buttons off, with an empty reason, since the choice itself
    // passed.
    const bool Enabled = Allowed && !(FOutcome && FOutcome->IsHeld());
    // The sum and the period tell what they hold back, the buttons why they are off.
    if (!FIsOptionOpening) {
        // Each field gets its own refusal, so both can be marked at once while the buttons name
        // only the first. During a purchase the marks stay as they were.
        ShowInputCheck(SumCmb, SumRefusal());
        ShowInputCheck(PeriodCmb, PeriodRefusal());
    }
    for (QPushButton* B : {LowBtn, HighBtn})
        HoldOffButton(B, Enabled, Reason);
}
