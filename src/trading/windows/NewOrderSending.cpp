// The new order window's sending steps: the open button's request, its answer and the wait for the new order.

#include "trading/windowparts/ChangeStops.h"
#include "trading/windows/NewOrder.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/UserProfile.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/LastOrderParams.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeRequests.h"
#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/OrderWait.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/RequestWait.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

using namespace Structure;
using namespace NewOrderChecks;
using TradeFunction::IsSameValue;

namespace {
constexpr int cNoticeMs = 4000;
constexpr int cDoneNoticeMs = 3000;

// Lots in the locale; an amount of money as every money field reads it, refused rather than guessed.
double ReadVolume(const QString& Text, bool InMoney, int Decimals, bool& Ok) {
    if (InMoney) {
        const MoneyFormat::TTypedAmount A = MoneyFormat::ReadTyped(Text, Decimals);
        Ok = A.Ok;
        return A.Value;
    }
    return QLocale().toDouble(Text, &Ok);
}
} // namespace

bool TNewOrderForm::IsLocked() const {
    IMainWindow* Main = MainWindow();
    return FLocked || (Main && Main->LockedWindows().IsLocked(ClassName()));
}

void TNewOrderForm::OpenOrderBtnClick() {
    if (FRequest != rsNone || !OpenOrderBtn->isEnabled() || IsLocked())
        return;
    // An earlier request's outcome listed now closes the window; one still to come holds it.
    if (!FOutcome->MaySend())
        return;
    if (IMainWindow* Main = MainWindow())
        Main->LockedWindows().Lock(ClassName());
    auto Unlock = [this] { ReleaseClass(); };
    if (!FHost.IsServerConnected()) {
        FHost.ShowNotice(cMOFNoConnectionServer, cNoticeMs);
        Unlock();
        return;
    }
    QString Reason;
    if (!CanOpenOrder(Trader(), Reason)) {
        FHost.ShowNotice(Reason, cNoticeMs);
        Unlock();
        return;
    }
    // A market order goes at the price the manager saw when pressing, whatever the wait for the
    // listing lets the market do meanwhile: the server's own check then decides.
    const TSymbol* Shown = Symbol();
    FPressedPrice = Shown && FOrderType == otPosition
                        ? (Side() == TradeFunction::cSideSell ? Shown->Bid() : Shown->Ask())
                        : -1;
    // Its own new position is told from the account's older ones by their IDs: all of them must
    // be held when it sends.
    FRequest = rsListing;
    SetStatus(cMOFExecution.toUpper());
    OpenOrderBtn->setEnabled(false);
    const bool Asked = FListing->Ask(FHost, FTraderID, [this](bool Listed) {
        FRequest = rsNone;
        if (Listed) {
            SendWhenListed();
            return;
        }
        ReleaseClass();
        UpdateOpenButton();
        ValidateOrder();
        FHost.ShowNotice(cRWAccountNotListed, cNoticeMs);
    });
    if (!Asked) {
        FRequest = rsNone;
        UpdateOpenButton();
        ValidateOrder();
        FHost.ShowNotice(cMOFNoConnectionServer, cNoticeMs);
        Unlock();
    }
}

void TNewOrderForm::SendWhenListed() {
    // The listing may have brought the outcome of an earlier request of the window.
    if (!FOutcome->MaySend()) {
        ReleaseClass();
        return;
    }
    if (FOrderType == otPendingOrder)
        SendPendingOrderRequest();
    else
        SendMarketOrder();
    if (FRequest != rsNone)
        return;
    UpdateOpenButton();
    ReleaseClass();
}

void TNewOrderForm::ReleaseClass() {
    if (IMainWindow* Main = MainWindow())
        Main->LockedWindows().Unlock(ClassName());
    else
        UnLockForm();
}

void TNewOrderForm::RememberKnownOrders(double Lots) {
    FSentOrderType = FOrderType;
    // An amount of money gives no volume to compare.
    FOwn.Take(Trader(), Symbol(), Side(), FIsTradingInMoney ? 0 : Lots);
}

void TNewOrderForm::SendMarketOrder() {
    const QString VolumeText = VolumeOrder->Text();
    const TTrader* T = Trader();
    const TSymbol* S = Symbol();
    if (!T || !T->Group.get() || !S)
        return;
    bool Ok = false;
    const double Volume = ReadVolume(VolumeText, FIsTradingInMoney, VolumeDecimals(), Ok);
    bool Valid = Ok && std::isfinite(Volume) && Volume > 0;
    if (Valid && FIsTradingInMoney) {
        const double StepValue = PositionStepToValue(Step());
        Valid = Volume >= StepValue || IsSameValue(Volume, StepValue);
    } else if (Valid) {
        Valid = IsValidVolume(Step(), cMaxLots, Volume);
    }
    if (!Valid) {
        FHost.ShowNotice(cSMSInvalidVolume, 2000);
        return;
    }
    const double TakeProfit = Stops->TakeProfitPrice();
    const double StopLoss = Stops->StopLossPrice();
    const double Price = FOrderType == otPositionByPrice ? PriceOrder->FloatValue() : -1;
    if (FOrderType == otPositionByPrice && !(Price > 0)) {
        FHost.ShowNotice(cTFWWrongPrice, 3000);
        return;
    }
    RememberKnownOrders(Volume);
    if (SendWaited(1066, [&](ITradeHost& Own) {
            return TradeRequests::OpenMarketPosition(Own, FTraderID, FSymbolName, Side(),
                                                     T->Positions->Equity(), Volume, TakeProfit, StopLoss, 0,
                                                     0, false, false, Price, FPressedPrice);
        }))
        RememberSentVolume(VolumeText);
}

void TNewOrderForm::SendPendingOrderRequest() {
    const QString VolumeText = VolumeOrder->Text();
    bool Ok = false;
    double Volume = ReadVolume(VolumeText, FIsTradingInMoney, VolumeDecimals(), Ok);
    if (!Ok || !std::isfinite(Volume))
        Volume = 0;
    if (PriceOrder->Text().trimmed().isEmpty()) {
        FHost.ShowNotice(cTFWWrongPrice, 3000);
        return;
    }
    if (VolumeText.trimmed().isEmpty()) {
        FHost.ShowNotice(cSMSInvalidVolume, 3000);
        return;
    }
    const TTrader* T = Trader();
    const TSymbol* S = Symbol();
    if (!T || !S)
        return;
    // The account's real step, whatever it is.
    const bool Valid =
        FIsTradingInMoney ? Volume >= PositionStepToValue(Step()) : IsValidVolume(Step(), cMaxLots, Volume);
    if (!Valid || !(Volume > 0)) {
        FHost.ShowNotice(cSMSInvalidVolume, 3000);
        return;
    }
    const double TakeProfit = Stops->TakeProfitPrice();
    const double StopLoss = Stops->StopLossPrice();
    const double Price = PriceOrder->FloatValue();
    const std::uint8_t Kind = PendingKind(Koef(), Price, S->Bid(), S->Ask());
    RememberKnownOrders(Volume);
    if (SendWaited(1067, [&](ITradeHost& Own) {
            return TradeRequests::SendPendingOrder(Own, FTraderID, Kind, FSymbolName, Volume, Side(), Price,
                                                   TPCheck->Checked(), SLCheck->Checked(), TakeProfit,
                                                   StopLoss, -1);
        }))
        RememberSentVolume(VolumeText);
}

bool TNewOrderForm::SendWaited(int RequestCode, const std::function<bool(ITradeHost& Own)>& Send) {
    TWaitingTradeHost Own(FHost, *FWait, RequestCode);
    FRequest = rsSent;
    SetStatus(cMOFExecution.toUpper());
    OpenOrderBtn->setEnabled(false);
    if (Send(Own)) {
        FOutcome->Sent();
        return true;
    }
    FWait->Cancel();
    FRequest = rsNone;
    UpdateOpenButton();
    ValidateOrder();
    return false;
}

void TNewOrderForm::RememberSentVolume(const QString& VolumeText) {
    // Only a volume that went to the server is remembered: a refused or cancelled one is not.
    FSentVolume = VolumeText;
    FSentSymbol = FSymbolName;
    if (!FIsTradingInMoney && FState)
        TradeFunction::SaveLastVolumeAndSymbol(*FState, MainWindow() ? MainWindow()->ProFile() : nullptr,
                                               VolumeText, FSymbolName);
}

void TNewOrderForm::SaveLastParams() {
    if (FSentVolume.isEmpty())
        return;
    if (IMainWindow* Main = MainWindow(); Main && Main->ProFile())
        SaveLastParamsNewOrder(*Main->ProFile(), FSentVolume, FSentSymbol, FIsTradingInMoney);
}

void TNewOrderForm::RequestAccepted() {
    if (FRequest != rsSent)
        return;
    FRequest = rsSucceeded;
    SetStatus(cMOFExecution.toUpper());
    FOutcome->Answered();
    // Its position or order may be listed already (the listing and the answer travel apart).
    if (const QString Notice = ListedOutcome(); !Notice.isEmpty())
        CloseAndNotify(Notice);
}

void TNewOrderForm::RequestReleased(const QString& Reason, bool TimedOut) {
    // Refused, or no word of it in time: the window returns to editing and says why; nothing is
    // sent again until the manager presses the button. An answer lost after its own position was
    // listed tells that position.
    const bool Accepted = FRequest == rsSucceeded;
    FRequest = rsNone;
    if (!TimedOut) {
        FOwn.Refused();
        FOutcome->Forget();
    }
    IMainWindow* Main = MainWindow();
    if (Main && Main->LockedWindows().IsLocked(ClassName()))
        Main->LockedWindows().Unlock(ClassName());
    if (FLocked)
        UnLockForm();
    else
        UpdateOpenButton();
    ValidateOrder();
    // Its outcome may still be listed: the window looks for it, and holds itself while it may come.
    if (TimedOut && FOutcome->WaitEnded(Reason, Accepted))
        return;
    TellWaitEnded(FHost, {OpenOrderBtn}, Reason, TimedOut);
}

void TNewOrderForm::CheckNeedToCloseFormAndShowMessage(int OrderType, const QString& /*LastSymbolName*/,
                                                       double /*LastOpenPrice*/) {
    // Before the answer a listed record may be another party's twin: the answer looks again. Once
    // the wait ended, the outcome part looks for it in every listing.
    if (FRequest != rsSucceeded)
        return;
    if (OrderType != 0 && OrderType != 1)
        return;
    if (const QString Notice = ListedOutcome(); !Notice.isEmpty())
        CloseAndNotify(Notice);
}

QString TNewOrderForm::ListedOutcome() const {
    // The last position listed may be any other of the account's (the server names no position
    // after a manager's own order), so the window looks for the one its request opened.
    return FOwn.Outcome(Trader(), FSentOrderType == otPendingOrder,
                        FRequest == rsSucceeded || FOutcome->IsAnswered(), cRWAskedOrder,
                        FOutcome->IsHeldOnServer());
}

std::pair<int, QString> TNewOrderForm::HeldRequest() const {
    bool Ok = false;
    const double Volume = ReadVolume(VolumeOrder->Text(), FIsTradingInMoney, VolumeDecimals(), Ok);
    const bool Pending = FOrderType == otPendingOrder;
    const double Price = Pending || FOrderType == otPositionByPrice ? PriceOrder->FloatValue() : 0;
    return {Pending ? 1067 : 1066, OrderFixedText(FSymbolName, Side(), Ok ? Volume : 0, Price)};
}

void TNewOrderForm::CloseAndNotify(QString Text) {
    FRequest = rsNone;
    FListing->Cancel();
    FOutcome->Forget();
    FWait->Finish();
    // The rest of the click that closed the window reaches nothing under it.
    TRequestWait::SwallowClicks();
    // The class leaves the registry without being unlocked: the window closes as it stands.
    FLocked = false;
    QPointer<TNewOrderForm> Self(this);
    if (IMainWindow* Main = MainWindow())
        Main->LockedWindows().CloseForm(ClassName());
    if (Self && isVisible())
        close();
    FHost.ShowNotice(Text, cDoneNoticeMs);
}
