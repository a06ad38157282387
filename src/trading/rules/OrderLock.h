#pragma once

// Whether an order may not be changed now because it lies within the stop level of the market
// (TMainForm.IsOrderLocked): the grids mark such orders as they paint them, and a marked order is
// locked with a notice naming the level that is too close. Main thread only.

class ITradeHost;

namespace OrderLock {

// OrderIndex: the list index of the position (pType 0) or pending order (pType 1) in the account's
// lists, or in the server page under server paging; TraderID -1: the account selected in the main
// window. True also for an account or order that cannot be found and for any other pType. The notice
// is shown whatever ShowErrorMessage says.
bool IsOrderLocked(ITradeHost& Host, int OrderIndex, int pType, bool ShowErrorMessage, int TraderID);

} // namespace OrderLock
