#pragma once

// What the dispatchers ask of the trading dialogs (their part of IDialogs), answered from each
// dialog's single instance: nothing happens, and the "not open" answer comes, when it is not
// there. The main window's dialogs object and the tests' main window both answer through these.
// Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/TradeLists.h"

#include <QString>

#include <optional>

namespace Structure {
class TData;
}

namespace TradingDialogHooks {

// --- By class: none when WindowClass is no trading dialog (or, for the button text, when the
// change windows are not open) ---
std::optional<int> WindowTraderID(const QString& WindowClass);
std::optional<QString> MainButtonText(const QString& WindowClass);
// True when it was a trading dialog's window and it was unlocked.
bool UnLockForm(const QString& WindowClass);
void SetStatus(const QString& WindowClass, const QString& Status);

// --- The change pending order and change position windows ---
void ChangePendingOrderCloseAndMessage(const QString& MessageText);
bool IsRefreshedOnPendingOrdersServerMessage();
bool IsRefreshedOnPendingOrderServerMessage();
void ChangePendingOrderRefreshOnPositionsServerMessage();
void ChangePendingOrderRefreshOnLostPendingOrderReference();
void ChangePositionMainBtnChangeActive();
bool ChangePositionValues(int& PositionID, double& TakeProfit, double& StopLoss);
void ChangePositionCheckNeedToCloseFormAndShowMessage();
void ChangePositionCloseFormPositionClosed();

// --- The close position, delete order and buy option windows ---
int ClosePositionID();
void ClosePositionShowMessageAndClose(double ClosePrice, bool IsClosePosition);
int DeleteOrderID();
void DeleteOrderNeedToCloseFormAndShowMessage();
void DeleteOrderShowSMFormOrderPositionAndClose(int PositionID);
void BuyOptionSetTerminalOffline(bool Value);
void BuyOptionUpdateSymbolsCmb();

// --- Every trading window that looks for its outcome after its wait ended without it ---
// Data: the model, where the requests of windows gone are judged too.
void TradeListsChanged(int TraderID, TTradeList Listed, const Structure::TData* Data);
void TradeListsReloaded(const Structure::TData* Data, bool LocalPaging);
void TradeDeferredResult(int RequestCode, TRequestResult Result);
void TradeLoggedIn();
// The manager signed out: no window looks for the outcome of a request of that login any more.
void TradeSignedOut();
// After the waits the link ended: the listings asked for end, and the windows wait for the reload.
void TradeLinkLost();

} // namespace TradingDialogHooks
