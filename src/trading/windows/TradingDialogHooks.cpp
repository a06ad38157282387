/*
 * Passes calls from outside on to the trading dialogs through their global pointers and turns a
 * missing dialog into a neutral answer. The functions taking a class name compare it with the
 * known dialogs, and some of them tell a closed dialog from a class they do not handle. UnLockForm
 * and ChangePositionMainBtnChangeActive first ask TRequestWait, so a dialog waiting for its own
 * request is left alone. The calls about lists, login and the link go on to TTradeOutcome,
 * THeldRequests and TAccountListing whether or not a dialog is open. No state is kept here.
 */
#include "trading/windows/TradingDialogHooks.h"

#include "trading/windowparts/AccountListing.h"
#include "trading/windowparts/TradeOutcome.h"
#include "windows/HeldRequests.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/clBuyOption.h"
#include "windows/RequestWait.h"

namespace TradingDialogHooks {

// Has three kinds of answer: the account of an existing dialog, -1 for a known class whose dialog
// is not there, and nullopt for a class not listed. A caller must therefore test for -1 as well as
// for an empty optional.
std::optional<int> WindowTraderID(const QString& WindowClass) {
    // The parameter and the scope before :: share one name. C++ looks only for namespaces and
    // types in front of ::, so the left side is the parameter and the right side the constant.
    if (WindowClass == WindowClass::TBuyOptionFrm)
        return BuyOptionFrm ? BuyOptionFrm->TraderID() : -1;
    if (WindowClass == WindowClass::TNewPendingOrderForm)
        return NewPendingOrderForm ? NewPendingOrderForm->ClientID() : -1;
    if (WindowClass == WindowClass::TNewChangePositionForm)
        return NewChangePositionForm ? NewChangePositionForm->TraderID() : -1;
    if (WindowClass == WindowClass::TChangePendingOrderForm)
        return ChangePendingOrderForm ? ChangePendingOrderForm->TraderID() : -1;
    if (WindowClass == WindowClass::TClosePositionFrm)
        return ClosePositionFrm ? ClosePositionFrm->TraderID() : -1;
    if (WindowClass == WindowClass::TDeleteOrderMessageForm)
        return DeleteOrderMessageForm ? DeleteOrderMessageForm->TraderID() : -1;
    return std::nullopt;
}

// The two change windows answer only while they exist and otherwise fall through to nullopt. The
// close and delete windows give their Status() as the text, and an empty string when they are not
// there, so empty and nullopt mean different things.
std::optional<QString> MainButtonText(const QString& WindowClass) {
    if (WindowClass == WindowClass::TNewChangePositionForm && NewChangePositionForm)
        return NewChangePositionForm->MainButtonText();
    if (WindowClass == WindowClass::TChangePendingOrderForm && ChangePendingOrderForm)
        return ChangePendingOrderForm->MainButtonText();
    if (WindowClass == WindowClass::TClosePositionFrm)
        return ClosePositionFrm ? ClosePositionFrm->Status() : QString();
    if (WindowClass == WindowClass::TDeleteOrderMessageForm)
        return DeleteOrderMessageForm ? DeleteOrderMessageForm->Status() : QString();
    return std::nullopt;
}

// Handles the change pending order and delete order windows; another class, or a closed dialog,
// gives false. A window still waiting for its request also gives true although it stays locked, so
// true says that the call was dealt with, not that the controls are enabled.
bool UnLockForm(const QString& WindowClass) {
    // A window waiting for its own request is released by that request's verdict only.
    if (WindowClass == WindowClass::TChangePendingOrderForm &&
        TRequestWait::IsWaitingWindow(ChangePendingOrderForm))
        return true;
    if (WindowClass == WindowClass::TDeleteOrderMessageForm &&
        TRequestWait::IsWaitingWindow(DeleteOrderMessageForm))
        return true;
    if (WindowClass == WindowClass::TChangePendingOrderForm && ChangePendingOrderForm)
        ChangePendingOrderForm->UnLockForm();
    else if (WindowClass == WindowClass::TDeleteOrderMessageForm && DeleteOrderMessageForm)
        DeleteOrderMessageForm->UnLockForm();
    else
        return false;
    return true;
}

// Only the close position and buy option windows take a status; for another class or a closed
// dialog the text is dropped.
void SetStatus(const QString& WindowClass, const QString& Status) {
    if (WindowClass == WindowClass::TClosePositionFrm && ClosePositionFrm)
        ClosePositionFrm->SetStatus(Status);
    else if (WindowClass == WindowClass::TBuyOptionFrm && BuyOptionFrm)
        BuyOptionFrm->ShowQueryStatus(Status);
}

// --- the change pending order and change position windows ---

void ChangePendingOrderCloseAndMessage(const QString& MessageText) {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->CloseAndMessage(MessageText);
}

// A missing dialog gives false, which the caller cannot tell from an open one that answers false.
bool IsRefreshedOnPendingOrdersServerMessage() {
    return ChangePendingOrderForm && ChangePendingOrderForm->IsRefreshedOnPendingOrdersServerMessage();
}

bool IsRefreshedOnPendingOrderServerMessage() {
    return ChangePendingOrderForm && ChangePendingOrderForm->IsRefreshedOnPendingOrderServerMessage();
}

void ChangePendingOrderRefreshOnPositionsServerMessage() {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->RefreshOnPositionsServerMessage();
}

void ChangePendingOrderRefreshOnLostPendingOrderReference() {
    if (ChangePendingOrderForm)
        ChangePendingOrderForm->RefreshOnLostPendingOrderReference();
}

// A window in the middle of its wait is left out, so its main button is not worked out anew before
// the request has ended.
void ChangePositionMainBtnChangeActive() {
    if (NewChangePositionForm && !TRequestWait::IsWaitingWindow(NewChangePositionForm))
        NewChangePositionForm->MainBtnChangeActive();
}

// The three references are written only when true is returned; on false they keep what the caller
// had in them.
bool ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss) {
    if (!NewChangePositionForm)
        return false;
    PositionID = NewChangePositionForm->PositionID();
    TakeProfit = NewChangePositionForm->SentTakeProfit();
    StopLoss = NewChangePositionForm->SentStopLoss();
    return true;
}

void ChangePositionCheckNeedToCloseFormAndShowMessage() {
    if (NewChangePositionForm)
        NewChangePositionForm->CheckNeedToCloseFormAndShowMessage();
}

void ChangePositionCloseFormPositionClosed() {
    if (NewChangePositionForm)
        NewChangePositionForm->CloseFormPositionClosed();
}

// --- the close position, delete order and buy option windows ---

int ClosePositionID() {
    // A dialog that exists but is hidden counts as not open, so its position is not reported.
    return ClosePositionFrm && ClosePositionFrm->isVisible() ? ClosePositionFrm->PositionID() : -1;
}

// Unlike ClosePositionID this does not ask for visibility: a hidden dialog that still exists gets
// the call too.
void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition) {
    if (ClosePositionFrm)
        ClosePositionFrm->ShowMessageAndClose(ClosePrice, IsClosePosition);
}

int DeleteOrderID() {
    // The confirmation stays referenced after it closed: only a showing one counts.
    return DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible() ? DeleteOrderMessageForm->OrderID()
                                                                         : -1;
}

void DeleteOrderNeedToCloseFormAndShowMessage() {
    // The same visibility rule as in DeleteOrderID, so a confirmation already closed does not
    // report an outcome.
    if (DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible())
        DeleteOrderMessageForm->NeedToCloseFormAndShowMessage();
}

void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID) {
    if (DeleteOrderMessageForm && DeleteOrderMessageForm->isVisible())
        DeleteOrderMessageForm->ShowSMFormOrderPositionAndClose(PositionID);
}

// The value is not kept here: a window opened later does not learn of it through this call.
void BuyOptionSetTerminalOffline(bool Value) {
    if (BuyOptionFrm)
        BuyOptionFrm->SetTerminalOffline(Value);
}

void BuyOptionUpdateSymbolsCmb() {
    if (BuyOptionFrm)
        BuyOptionFrm->UpdateSymbolsCmb();
}

void TradeListsChanged(int TraderID, TTradeList Listed, const Structure::TData* Data) {
    // First: a close result waiting for this listing tells the close with its price.
    if (ClosePositionFrm)
        ClosePositionFrm->ListsChanged(TraderID);
    // Reached with no dialog open as well, and for each account and kind of list.
    TTradeOutcome::ListsChanged(TraderID, Listed, Data);
}

void TradeListsReloaded(const Structure::TData* Data, bool LocalPaging) {
    TTradeOutcome::Reloaded(Data, LocalPaging);
}

void TradeDeferredResult(int RequestCode, TRequestResult Result) {
    // Whose it is the record tells, for every sender alike.
    THeldRequests::Instance().DeferredResult(RequestCode, Result);
}

void TradeLoggedIn() {
    THeldRequests::Instance().LoginSucceeded();
}

void TradeSignedOut() {
    TTradeOutcome::SignedOut();
}

void TradeLinkLost() {
    // The windows' own listings are cancelled first: they wait for the reload, not for a refusal.
    TTradeOutcome::LinkLost();
    TAccountListing::LinkLost();
}

} // namespace TradingDialogHooks
