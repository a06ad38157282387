// The buy option window's periods, payout and prices, and the checks behind its direction buttons.

#include "trading/windowparts/TradeOutcome.h"
#include "trading/windows/clBuyOption.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <cmath>

// --- Periods, payout and prices ---

void TBuyOptionFrm::FillPeriods() {
    const bool Was = FUpdating;
    FUpdating = true;
    PeriodCmb->clear();
    if (FOptionSettings.ID != -1 && !FSymbolName.isEmpty()) {
        for (const TOptionSettingParams& Row : FOptionSettings.OptionSettingsParams) {
            QString Text = PeriodToText(std::uint32_t(std::max(0, Row.Period)));
            if (!IsOpenUntil(Row.Period))
                Text += QStringLiteral(" (") + cOPClosed + QLatin1Char(')');
            PeriodCmb->addItem(Text, Row.ID);
        }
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
            const double D = Row.Interval * std::pow(10.0, -Digits);
            BottomBorderPriceValueLbl->setText(QString::number(std::max(0.0, Bid - D), 'f', Digits));
            TopBorderPriceValueLbl->setText(QString::number(Bid + D, 'f', Digits));
        }
    }
    ShowPriceLabels();
}

void TBuyOptionFrm::ShowPriceLabels() {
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
    FStatusShown = true;
    ShowPriceLabels();
}

// --- Checks ---

bool TBuyOptionFrm::IsEnoughMoney() const {
    const Structure::TTrader* T = Trader();
    if (!T)
        return false;
    const Structure::TAccountSums& S = T->CurrentSums;
    const double Investments = T->OptionPositions->Investments();
    const double G =
        T->Positions->Profit() +
        (S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus + S.SumHistory + S.SumOptionDeals) -
        Investments;
    const double F = Sum();
    const double Margin = T->Positions->Margin();
    if ((Margin != 0 || F > G) && Margin > G - F)
        return false;
    if (G < T->MinDeposit)
        return false;
    if (!T->SpendBonuses) {
        const double H = G - (S.SumInputBonus - S.SumOutputBonus + S.SumSpendBonus) - F;
        if (H < 0 || H < std::abs(Margin))
            return false;
    }
    return true;
}

bool TBuyOptionFrm::IsDirectionAllowed() const {
    if (OptionNameCmb->currentText().isEmpty() || SumCmb->currentText().isEmpty() ||
        PeriodCmb->currentText().isEmpty())
        return false;
    if (FIsOptionOpening || FTerminalOffline || !Symbol())
        return false;
    const Structure::TGroup* Group = TraderGroup();
    if (!Group)
        return false;
    const int S = Sum();
    if (S < Group->MinOptionSumm || S > Group->MaxOptionSumm)
        return false;
    const TOptionSettingParams Row = PeriodRow();
    if (Row.ID == -1 || !IsOpenUntil(Row.Period))
        return false;
    return IsEnoughMoney();
}

void TBuyOptionFrm::RefreshDirectionButtons() {
    const bool Enabled = IsDirectionAllowed() && !(FOutcome && FOutcome->IsHeld());
    LowBtn->setEnabled(Enabled);
    HighBtn->setEnabled(Enabled);
}
