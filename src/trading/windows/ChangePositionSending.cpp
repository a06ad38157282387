// The change position window's previews of the profit and the margin after the change, the request
// and the messages that end its wait.

#include "trading/windows/ChangePosition.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/login/DialogParts.h"
#include "model/KelmFunctions_Model.h"
#include "model/Structure.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/rules/TradeFunction.h"
#include "trading/rules/TradeHost.h"
#include "trading/rules/TradeMoney.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/OrderWindowParts.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/RequestWait.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using TradeMoney::MoneyText;
using namespace Structure;
using namespace StopsCalculator;
using TradeFunction::IsSameValue;

namespace {

using NewOrderChecks::cMaxLots;

// As long as the close window's notice of the same: a notice that stays on gets in the way of the
// next ones.
constexpr int cPositionNotFoundMs = 3000;

// Zero counts as a gain and comes out green; only a value below zero is red. The money text
// carries the currency's name into rich text, so it is escaped before it goes between the tags.
QString Coloured(double Value, const QString& Currency, int PixelSize) {
    return QStringLiteral("<span style=\"font-size:%1px;color:%2\">%3</span>")
        .arg(PixelSize)
        .arg(Value >= 0 ? QStringLiteral("#1DC964") : QStringLiteral("#DA3B45"),
             MoneyText(Value, Currency).toHtmlEscaped());
}

} // namespace

// --- previews ---

std::optional<double> TNewChangePositionForm::NewProfit() const {
    // Missing data gives 0, while none is kept for a text an input refuses. ShowProfitPreview
    // hides its arrow on none but compares a 0 like any other profit.
    const TPosition* P = Position();
    const TSymbol* S = Symbol();
    const TTrader* T = Trader();
    const TGroup* G = T ? T->Group.get() : nullptr;
    if (!P || !S || !G)
        return 0;
    // A text an input refuses is no number to count ("-" would count as the lowest swap).
    if (!CountsRead())
        return std::nullopt;
    // The rates and the location start at 1 and PositionProfitRates fills them in. When it reports
    // failure they are not used and the profit is 0.
    double Quote = 1, Deposit = 1;
    int Location = 1;
    if (!PositionProfitRates(S, G, P->PositionType, Quote, Deposit, Location))
        return 0;
    // A positive FKoefOperationTrade closes at the bid, anything else at the ask.
    const double Close = FKoefOperationTrade > 0 ? S->Bid() : S->Ask();
    const double Close2 = QLocale().toDouble(FormatFixed(Close, FDigits));
    // The swap goes into CalcProfit, the commission is taken off its result: 50.00 from CalcProfit
    // with a commission of 3 leaves 47.00. Adding the commission to the call as well would count
    // it twice.
    const double Profit =
        CalcProfit(FSymbolName, Location, G->DepositLocation, P->OpenContractSize, SwapValue(), Close2,
                   OpenPriceSpinEdit->FloatValue(), VolumeLots(), P->PositionType, Deposit, Quote) -
        CommissionValue();
    // An infinite or undefined result, as from an absurd price, shows as 0 and doesn't reach the
    // label.
    return std::isfinite(Profit) ? RoundTo(Profit, 2) : 0;
}

// The arrow with the new profit appears only when it differs from the position's present profit.
// Both sides go through the same RoundTo, so a difference lost in the rounding doesn't make it
// flicker with the quotes.
void TNewChangePositionForm::ShowProfitPreview() {
    const TPosition* P = Position();
    if (!P)
        return;
    const std::optional<double> Profit = NewProfit();
    const bool Differs = Profit && RoundTo(*Profit, 2) != RoundTo(P->Profit(), 2);
    ChangeProfitLbl->setVisible(Differs);
    if (Differs)
        ChangeProfitLbl->setText(QStringLiteral("\u2192 ") + Coloured(*Profit, FCurrency, 12));
}

// Keeps the margin check box in step with the inputs and shows the margin it would lead to. In a
// group that trades in money nothing here is touched.
void TNewChangePositionForm::ShowMarginPreview() {
    if (FIsTradingInMoney)
        return;
    const TPosition* P = Position();
    const TTrader* T = Trader();
    if (!P || !T)
        return;
    const bool VolumeDiffers = !IsSameValue(VolumeCmbBox->FloatValue(), P->Volume);
    // A new open price matters only where the symbol's margin depends on the price; elsewhere only
    // a new volume lets the margin be adjusted.
    const bool PriceDiffers = !IsSameValue(OpenPriceSpinEdit->FloatValue(), P->OpenPrice) &&
                              TradeFunction::IsMarginDependsOnPrice(FSymbolName, T->Group.get(), Symbol());
    MarginCheck->setEnabled(VolumeDiffers || PriceDiffers);
    // The request carries this box's state, so a box that no longer applies is cleared as well as
    // disabled. Otherwise a tick left from an edit since undone would still be sent.
    if (!MarginCheck->isEnabled())
        MarginCheck->SetChecked(false);
    // The adjusted margin counts the volume and the open price: none while either refuses its text.
    if (MarginCheck->Checked() && VolumeHint().isEmpty() && OpenPriceHint().isEmpty()) {
        const double Margin = TradeFunction::GetPositionAmountByVolume(
            P, T->Group.get(), VolumeCmbBox->FloatValue(), OpenPriceSpinEdit->FloatValue());
        ChangeMarginLbl->setText(
            QStringLiteral("\u2192 <span style=\"font-size:11px;color:#1DC964\">%1</span>")
                .arg(MoneyText(std::isfinite(Margin) ? Margin : 0, FCurrency).toHtmlEscaped()));
        ChangeMarginLbl->setVisible(true);
    } else {
        ChangeMarginLbl->setVisible(false);
    }
}

// Only for groups that trade in money, where the dealer types an amount: shows what it comes to in
// units of the asset. For example 0.5 lots with a contract size of 100000 reads as 50000.
void TNewChangePositionForm::ShowCalcVolume() {
    if (!FIsTradingInMoney)
        return;
    const TSymbol* S = Symbol();
    if (!S)
        return;
    const QString Text = cWCTTradePositionsFormVolume + QStringLiteral(": ") +
                         FloatToStrSignificant(2, VolumeLots() * S->ContractSize()) + QLatin1Char(' ') +
                         S->Asset;
    if (CalcVolumeLbl->text() != Text)
        CalcVolumeLbl->setText(Text);
}

// Quotes of other symbols leave at once. For its own symbol the close price, both profits and the
// stops are redrawn first, and the button is judged last, on refreshed values.
void TNewChangePositionForm::RefreshOnQuote(const QString& SymbolName) {
    if (SymbolName != FSymbolName)
        return;
    const TSymbol* S = Symbol();
    const TPosition* P = Position();
    if (!S || !P)
        return;
    CurrentPriceLbl->setText(FormatFixed(ClosePrice(), FDigits));
    ShowProfitPreview();
    Stops->Refresh();
    ProfitLbl->setText(Coloured(P->Profit(), FCurrency, 12));
    UpdateButton();
}

// --- sending and ending ---

QString TNewChangePositionForm::MainButtonText() const {
    return ChangePositionBtn->ButtonSettings().Text();
}

// Changes the caption only. Whether the window is executing is kept in FExecuting, not read from
// this text.
void TNewChangePositionForm::SetMainButtonText(const QString& Text) {
    ChangePositionBtn->SetText(Text);
    ChangePositionBtn->update();
}

bool TNewChangePositionForm::IsExecuting() const {
    return FExecuting;
}

// Checks everything before anything is marked as executing, so an early return leaves the window
// open for editing, except when the position is gone and the window closes. The order decides
// which notice comes first: date, volume, open price, then the link to the server.
void TNewChangePositionForm::ChangePositionBtnClick() {
    // What is being typed in the date and time is read first: a refused text sends nothing.
    if (!FDates.Commit() || FExecuting || !ChangePositionBtn->isEnabled())
        return;
    // An earlier change's outcome listed now closes the window; one still to come holds it.
    if (!FOutcome->MaySend())
        return;
    TakeProfitValue = Stops->TakeProfitPrice();
    StopLossValue = Stops->StopLossPrice();
    // Looked up again at the click, because the position may have been closed since the window
    // opened. There is nothing left to change then, so the window goes with a notice.
    const TPosition* P = Position();
    if (!P) {
        FMain.ShowNotice(NewOrderChecks::FormatS(cMCPPositionNotFound, {QString::number(FPositionID)}),
                         cPositionNotFoundMs, false);
        close();
        return;
    }
    const double OpenDate = EnteredOpenDate();
    const double Clock = OpenDateClock(FMain);
    // A clock of 0 sets no bound. IsSameValue lets through a date that is above the clock only by
    // the noise of floating point.
    if (Clock > 0 && OpenDate > Clock && !IsSameValue(OpenDate, Clock)) {
        FMain.LockedWindows().UnlockAll();
        FMain.ShowNotice(cMFInvalidParameter, 2000, false);
        // The focus goes to the field at fault. With the clock at 14:00 on the 10th, the 11th
        // points to the date, while 15:00 on the 10th points to the time.
        if (OpenDatePicker->date() > TDateFieldHold::ServerDay(Clock))
            OpenDatePicker->setFocus();
        else
            OpenTimeSpinEdit->setFocus();
        return;
    }
    bool Ok = false;
    double Volume = 0;
    if (VolumeCmbBox->IsTypedAmount()) {
        // An amount as the field reads it: group separators and all.
        Ok = !VolumeCmbBox->Text().trimmed().isEmpty() && VolumeCmbBox->TypedAmountRefusal().isEmpty();
        Volume = VolumeCmbBox->FloatValue();
    } else {
        // Lots are read from the text and not from FloatValue, so that a text that is no number is
        // told apart from a real value through Ok.
        Volume = QLocale().toDouble(VolumeCmbBox->Text().trimmed(), &Ok);
    }
    const TTrader* T = Trader();
    // Without the account or the symbol the step falls back to ps0_01.
    const TPositionStep Step = T && Symbol() ? TradeFunction::GetTradePositionStep(T, Symbol()) : ps0_01;
    // An amount of money must be at least 1, with a hair below 1 still taken as 1. Lots must fit
    // the step and stay within cMaxLots.
    const bool VolumeValid =
        Ok && std::isfinite(Volume) &&
        (FIsTradingInMoney ? (Volume >= 1 || IsSameValue(Volume, 1)) : IsValidVolume(Step, cMaxLots, Volume));
    if (!VolumeValid) {
        FMain.ShowNotice(cSMSInvalidVolume, 2000, true);
        return;
    }
    const double OpenPrice = OpenPriceSpinEdit->FloatValue();
    // Written as a negated comparison so that an undefined number is refused too; infinity needs
    // the second test.
    if (!(OpenPrice > 0) || !std::isfinite(OpenPrice)) {
        FMain.LockedWindows().UnlockAll();
        FMain.ShowNotice(cMFInvalidParameter, 2000, false);
        OpenPriceSpinEdit->SetFocus();
        return;
    }
    TServerRequests* Server = FHost ? FHost->Server() : nullptr;
    // Asked after the inputs, so a wrong value is reported even while the link is down.
    if (!FMain.IsOnlineServerStatus() || !Server) {
        FMain.LockedWindows().UnlockAll();
        FMain.ShowNotice(cMCPNoConnectToServer, 5000, false);
        return;
    }
    if (FPositionID < 0 || FTraderID < 0)
        return;
    // From here the window counts as executing. CheckNeedToCloseFormAndShowMessage compares the
    // listed position with the values kept below, so they are all stored before the request goes
    // out.
    FExecuting = true;
    FSentVolume = Volume;
    FSentOpenPrice = OpenPrice;
    FSentOpenDate = OpenDate;
    FSentSwap = SwapValue();
    FSentCommission = CommissionValue();
    SetMainButtonText(cMOFExecution);
    ChangePositionBtn->setEnabled(false);
    // One try: a refused change sent again could be carried out after the window was told "no".
    FOutcome->Sent();
    // The commission goes before the swap here, the reverse of their order in TSentChange. Both
    // are doubles, so a mix-up would compile without a word. Await ties the answer to this
    // window's wait for 1125.
    Server->Broker_ChangePosition(FPositionID, FTraderID, TakeProfitValue, StopLossValue,
                                  FWait->Await(1125, FHost->AnswerHandler()), mptHigh, 1, Volume, OpenPrice,
                                  OpenDate, FSentCommission, FSentSwap, MarginCheck->Checked());
}

// The values are matched to the members by position alone, so this order must follow the
// declaration of TSentChange; nearly all are doubles and the compiler can't notice a swap.
TNewChangePositionForm::TSentChange TNewChangePositionForm::SentChange() const {
    return {TakeProfitValue, StopLossValue, FSentVolume, FSentOpenPrice, FSentSwap, FSentCommission,
            FSentOpenDate, FDigits, FIsTradingInMoney};
}

bool TNewChangePositionForm::TSentChange::CarriedBy(const TPosition& P) const {
    // The server lists the position again for many reasons: only one carrying what was sent is
    // this change done.
    const double Point = 0.5 / std::pow(10.0, Digits);
    // Prices may differ by less than half of the last digit: with 5 digits 1.100004 passes for
    // 1.10000, but 1.10001 doesn't. In a money group an amount was sent, which can't be compared
    // with the listed lots, so the volume is left out. The swap and commission must agree within
    // half a cent, the date within half a second, as dates count in days.
    return std::fabs(P.TP - TakeProfit) < Point && std::fabs(P.SL - StopLoss) < Point &&
           std::fabs(P.OpenPrice - OpenPrice) < Point && (InMoney || IsSameValue(P.Volume, Volume)) &&
           std::fabs(P.Swap - Swap) < 0.005 && std::fabs(P.Commission - Commission) < 0.005 &&
           // The open date and time go to the second.
           std::fabs(P.OpenDate - OpenDate) < 0.5 / 86400;
}

QString TNewChangePositionForm::ListedOutcome(bool Whole) const {
    return Outcome(Trader(), FPositionID, SentChange(), Whole);
}

// Static and fed by value, so it needs no window. A listed position gives the success notice if it
// carries what was sent, and an empty text if it doesn't yet. A missing one counts as gone only
// when Whole is set; otherwise it is empty too.
QString TNewChangePositionForm::Outcome(const TTrader* T, int PositionID, const TSentChange& Sent, bool Whole) {
    if (const TPosition* P = ChangeWindow::Position(T, PositionID))
        return Sent.CarriedBy(*P) ? cMCPPositionChangedSuccsess : QString();
    return Whole ? NewOrderChecks::FormatS(cMCPPositionNotFound, {QString::number(PositionID)}) : QString();
}

// FExecuting is cleared before UpdateButton, which must see the window as editing again. The
// button is enabled first and UpdateButton runs last, so that its verdict on the inputs stands.
void TNewChangePositionForm::MainBtnChangeActive() {
    FExecuting = false;
    FWait->Cancel();
    SetMainButtonText(cMCPModify);
    ChangePositionBtn->setEnabled(true);
    UpdateButton();
}

// A listing that doesn't carry every sent value changes nothing and the wait goes on.
void TNewChangePositionForm::CheckNeedToCloseFormAndShowMessage() {
    if (!FExecuting)
        return;
    const TPosition* P = Position();
    if (!P || !CarriesSent(*P))
        return;
    // Cleared before the window closes, so another positions message that arrives meanwhile stops
    // at the first check and doesn't give the notice twice.
    FExecuting = false;
    FWait->Finish();
    // The rest of the click that closed the window reaches nothing under it.
    TRequestWait::SwallowClicks();
    close();
    FMain.ShowNotice(cMCPPositionChangedSuccsess, 3000, false);
}

// Unlike CheckNeedToCloseFormAndShowMessage this also acts while nothing is executing: a position
// that is gone ends the window in either state.
void TNewChangePositionForm::CloseFormPositionClosed() {
    // After its wait ended the change looks for its outcome in the account's listing.
    if (FOutcome->IsWatching())
        return;
    FMain.LockedWindows().UnlockAll();
    FExecuting = false;
    close();
    FMain.ShowNotice(NewOrderChecks::FormatS(cMCPPositionNotFound, {QString::number(FPositionID)}),
                     cPositionNotFoundMs, false);
}
