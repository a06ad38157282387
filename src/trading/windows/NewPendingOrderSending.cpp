// The new pending order window's checks before sending, the request, its wait and the messages
// that end it.

#include "trading/windows/NewPendingOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/MoneyFormat.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "connections/UserProfile.h"
#include "grids/PositionGridFill.h"
#include "grids/ReportGridFill.h"
#include "model/Structure.h"
#include "trading/inputs/PasteGuard.h"
#include "trading/inputs/PriceInputFilters.h"
#include "trading/inputs/VolumeKeyFilters.h"
#include "trading/rules/LastOrderParams.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/DropDownComboBox.h"
#include "windows/RequestWait.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include <cmath>

namespace {

double Round10(double Value) {
    return std::round(Value * 1e10) / 1e10;
}

// A group that trades in money orders whole amounts of its deposit currency up to this.
constexpr double cMaxAmount = 10000000;

bool IsAmount(double Value) {
    return Value >= 1 && Value <= cMaxAmount && Value == std::floor(Value);
}

constexpr int cNoticeMs = 3000;

} // namespace

void TNewPendingOrderForm::StopPrices(double& TakeProfit, double& StopLoss) const {
    TakeProfit = 0;
    StopLoss = 0;
    const Structure::TSymbol* S = Symbol();
    if (!S || S->Precision() <= 0)
        return;
    const double Open = OpenPriceSEdt->value();
    if (FRestrictionState == rsPips) {
        const double TP = TakeProfitByPipsSEdt->value() / double(S->Precision());
        const double SL = StopLossByPipsSEdt->value() / double(S->Precision());
        if (TakeProfitByPipsSEdt->value() > 0)
            TakeProfit = IsBuy() ? Open + TP : Open - TP;
        if (StopLossByPipsSEdt->value() > 0)
            StopLoss = IsBuy() ? Open - SL : Open + SL;
    } else if (FRestrictionState == rsPrice) {
        TakeProfit = TakeProfitByPriceSEdt->value();
        StopLoss = StopLossByPriceSEdt->value();
    }
}

QString TNewPendingOrderForm::PriceRefusal() const {
    const Structure::TSymbol* S = Symbol();
    const double Open = OpenPriceSEdt->value();
    if (Open <= 0)
        return cMOFSpecifyPrice;
    const double D = S->StopLevel / double(S->Precision());
    const double P = Round10(Open);
    // No tolerance beyond the floating-point resolution: the bound itself is refused.
    switch (TypeTab->currentIndex()) {
    case 0:
        return P < Round10(S->Ask() - D)
                   ? QString()
                   : NewOrderChecks::FormatS(cMOFPricesBelow, {FormatGeneral(Round10(S->Ask() - D))});
    case 1:
        return P > Round10(S->Bid() + D)
                   ? QString()
                   : NewOrderChecks::FormatS(cMOFPricesAbove, {FormatGeneral(Round10(S->Bid() + D))});
    case 2:
        return P > Round10(S->Ask() + D)
                   ? QString()
                   : NewOrderChecks::FormatS(cMOFPricesAbove, {FormatGeneral(Round10(S->Ask() + D))});
    default:
        return P < Round10(S->Bid() - D)
                   ? QString()
                   : NewOrderChecks::FormatS(cMOFPricesBelow, {FormatGeneral(Round10(S->Bid() - D))});
    }
}

bool TNewPendingOrderForm::IsVolumeOnStep(double Volume) const {
    const Structure::TTrader* T = Trader();
    const Structure::TSymbol* S = Symbol();
    if (!T || !S)
        return true;
    // The volume in the account's step, as every trading window takes it.
    const TPositionStep Step = TradeFunction::GetTradePositionStep(T, S);
    const double Rounded = TradeFunction::RoundVolumeToStep(Step, false, Volume);
    return Rounded > 0 && TradeFunction::IsSameValue(Rounded, Volume);
}

QString TNewPendingOrderForm::VolumeRefusal() const {
    const double Volume = VolumeValue();
    const bool InMoney = TradeFunction::IsTraderTradingInMoney(Trader());
    if (const QString Refusal = TypedVolume().Reason; !Refusal.isEmpty())
        return Refusal;
    if (!(Volume > 0))
        return InMoney ? cMOFSpecifyAmount : cMOFSpecifyVolume;
    if (!InMoney)
        return IsVolumeOnStep(Volume) ? QString() : QString(cSMSInvalidVolume);
    if (IsAmount(Volume))
        return QString();
    if (Volume < 1)
        return NewOrderChecks::FormatS(cMOFMinimumAmount, {QStringLiteral("1")});
    if (Volume > cMaxAmount)
        return cMOFAvailableAmount + QLatin1Char(' ') + FormatGeneral(cMaxAmount);
    return cMOFInvalidValue;
}

void TNewPendingOrderForm::StopRefusals(QString& TakeProfitHint, QString& StopLossHint) const {
    TakeProfitHint.clear();
    StopLossHint.clear();
    const Structure::TSymbol* S = Symbol();
    const double Open = OpenPriceSEdt->value();
    if (Open <= 0)
        return;
    double TakeProfit = 0, StopLoss = 0;
    StopPrices(TakeProfit, StopLoss);
    const double MaxPrice = cMaxStopPrice / S->Precision();
    // A stop below zero is no price: refused, never dropped silently.
    auto Valid = [MaxPrice](double Price) { return Price >= 0 && Price <= MaxPrice; };
    if (FRestrictionState == rsPips) {
        // 0 is no stop; the stop level itself is refused.
        const QString Above =
            NewOrderChecks::FormatS(cMOFValuesAboveAvailable, {QString::number(std::max(0, S->StopLevel))});
        auto Check = [&](int Pips, double Price) {
            if (Pips != 0 && Pips <= S->StopLevel)
                return Above;
            return Valid(Price) ? QString() : QString(cMOFInvalidValue);
        };
        TakeProfitHint = Check(TakeProfitByPipsSEdt->value(), TakeProfit);
        StopLossHint = Check(StopLossByPipsSEdt->value(), StopLoss);
        return;
    }
    const double D = S->StopLevel / double(S->Precision());
    // Each given stop strictly farther than the stop level from the open price, on its own side: the
    // border rule of every order window.
    auto Check = [&](double Price, bool Up) {
        if (!Valid(Price))
            return QString(cMOFInvalidValue);
        if (Price == 0 || NewOrderChecks::IsBeyondBorder(Price, Up ? Open + D : Open - D, Up ? 1 : -1,
                                                         double(S->Precision())))
            return QString();
        return NewOrderChecks::FormatS(Up ? cMOFValuesAboveAvailable : cMOFValuesBelowAvailable,
                                       {FormatGeneral(Round10(Up ? Open + D : Open - D))});
    };
    TakeProfitHint = Check(TakeProfit, IsBuy());
    StopLossHint = Check(StopLoss, !IsBuy());
}

bool TNewPendingOrderForm::CheckTrade() {
    if (FLocked || FMain.LockedWindows().IsLocked(ClassName()) || (FOutcome && FOutcome->IsHeld())) {
        HoldOffButton(SetButton, false, QString());
        return false;
    }
    const Structure::TSymbol* S = Symbol();
    const bool HasSymbol = S && S->Precision() > 0;
    // Every field that refuses shows why; "Place" waits for all of them.
    QString PriceHint, TakeProfitHint, StopLossHint;
    if (HasSymbol) {
        PriceHint = PriceRefusal();
        StopRefusals(TakeProfitHint, StopLossHint);
    }
    const QString VolumeHint = VolumeRefusal();
    ShowInputCheck(SymbolCmb, HasSymbol ? QString() : QString(cSMTSymbolNotFound));
    ShowInputCheck(OpenPriceSEdt, PriceHint);
    ShowInputCheck(VolumeCmb, VolumeHint);
    const bool Pips = FRestrictionState == rsPips;
    ShowInputCheck(TakeProfitByPipsSEdt, Pips ? TakeProfitHint : QString());
    ShowInputCheck(StopLossByPipsSEdt, Pips ? StopLossHint : QString());
    ShowInputCheck(TakeProfitByPriceSEdt, Pips ? QString() : TakeProfitHint);
    ShowInputCheck(StopLossByPriceSEdt, Pips ? QString() : StopLossHint);
    const bool Enabled = HasSymbol && Trader() && PriceHint.isEmpty() && VolumeHint.isEmpty() &&
                         TakeProfitHint.isEmpty() && StopLossHint.isEmpty();
    HoldOffButton(SetButton, Enabled,
                  FirstRefusal({SymbolCmb, OpenPriceSEdt, VolumeCmb, TakeProfitByPipsSEdt, StopLossByPipsSEdt,
                                TakeProfitByPriceSEdt, StopLossByPriceSEdt}));
    return Enabled;
}

void TNewPendingOrderForm::SetButtonClick() {
    ILockedWindows& Locked = FMain.LockedWindows();
    // One request at a time, and only with inputs the check passes.
    if (FLocked || Locked.IsLocked(ClassName()) || !CheckTrade())
        return;
    // An earlier request's outcome listed now closes the window.
    if (!FOutcome->MaySend())
        return;
    const bool InMoney = TradeFunction::IsTraderTradingInMoney(Trader());
    // The remembered volume is in lots: an amount is not one.
    if (TUserProfileState* State = FMain.ProfileState(); State && !InMoney)
        TradeFunction::SaveLastVolumeAndSymbol(*State, FMain.ProFile(), VolumeCmb->currentText(),
                                               FSymbolName);
    const double Volume = VolumeValue();
    if (OpenPriceSEdt->text().isEmpty()) {
        FMain.ShowNotice(cTFWWrongPrice, cNoticeMs, false);
        return;
    }
    if (VolumeCmb->currentText().isEmpty()) {
        FMain.ShowNotice(cSMSInvalidVolume, cNoticeMs, false);
        return;
    }
    const Structure::TTrader* T = Trader();
    const Structure::TSymbol* S = Symbol();
    if (!T || !S)
        return;
    double TakeProfit = 0, StopLoss = 0;
    StopPrices(TakeProfit, StopLoss);
    if (!FHost->Server() || !FHost->IsServerConnected()) {
        FMain.ShowNotice(cMOFNoConnectionServer, cNoticeMs, false);
        return;
    }
    Locked.Lock(ClassName());
    // What was typed at the press is what is sent, once the account's positions and orders are all
    // held: its own new order is told from the older ones by their IDs.
    const TPendingSend Send{Volume, InMoney, OpenPriceSEdt->value(), TakeProfit, StopLoss};
    const bool Asked = FListing->Ask(*FHost, FClientID, [this, Send](bool Listed) {
        if (Listed) {
            SendListed(Send);
            return;
        }
        FMain.LockedWindows().Unlock(ClassName());
        FMain.ShowNotice(cRWAccountNotListed, cNoticeMs, false);
    });
    if (!Asked) {
        Locked.Unlock(ClassName());
        FMain.ShowNotice(cMOFNoConnectionServer, cNoticeMs, false);
    }
}

void TNewPendingOrderForm::SendListed(const TPendingSend& Send) {
    // The listing may have brought the outcome of an earlier request of the window.
    if (!FOutcome->MaySend()) {
        FMain.LockedWindows().Unlock(ClassName());
        return;
    }
    // What the request asks for: the order that appears later and matches it is this request's
    // (an order that fills at once comes back as a new position of the account).
    FOwn.Take(Trader(), Symbol(), FOrderOperation, Send.InMoney ? 0 : Send.Volume);
    TWaitingTradeHost Own(*FHost, *FWait, 1067);
    const bool Sent = TradeRequests::SendPendingOrder(Own, FClientID, FTypeOrder, FSymbolName, Send.Volume,
                                                      FOrderOperation, Send.Price, Send.TakeProfit > 0,
                                                      Send.StopLoss > 0, Send.TakeProfit, Send.StopLoss, -1);
    FWaiting = Sent;
    if (Sent)
        FOutcome->Sent();
    if (!Sent) {
        FWait->Cancel();
        FMain.LockedWindows().Unlock(ClassName());
    }
}

void TNewPendingOrderForm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Refused, or no word of it in time: back to editing with the reason; nothing is sent again.
    // An answer lost after its own order was listed tells that order.
    FWaiting = false;
    if (!TimedOut) {
        FOwn.Refused();
        FOutcome->Forget();
    }
    FMain.LockedWindows().Unlock(ClassName());
    if (FLocked)
        UnLockForm();
    // Its outcome may still be listed: the window looks for it, and holds itself while it may come.
    if (TimedOut && FOutcome->WaitEnded(Reason, false))
        return;
    TellWaitEnded(FMain, {SetButton}, Reason, TimedOut);
}

QString TNewPendingOrderForm::ListedOutcome() const {
    // Its new order, or the position it filled into at once.
    return FOwn.Outcome(Trader(), true, FOutcome->IsAnswered(), cRWAskedOrder, FOutcome->IsHeldOnServer());
}

void TNewPendingOrderForm::RefreshOnMessage(int messCode) {
    // Before the answer a listed order may be another party's twin: the answer looks again. Once
    // the wait ended, the outcome part looks for it in every listing.
    if (!FWaiting || !FWait->IsAccepted() || !FMain.LockedWindows().IsLocked(ClassName()))
        return;
    if (messCode != 16 && messCode != 18 && messCode != 32)
        return;
    if (const QString Notice = ListedOutcome(); !Notice.isEmpty())
        CloseWithNotice(Notice);
}

void TNewPendingOrderForm::CloseWithNotice(const QString& Notice) {
    FWaiting = false;
    FListing->Cancel();
    FOutcome->Forget();
    FWait->Finish();
    TRequestWait::SwallowClicks();
    FMain.LockedWindows().CloseForm(ClassName());
    FMain.ShowNotice(Notice, cNoticeMs, false);
}
