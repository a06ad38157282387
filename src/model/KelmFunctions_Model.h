#pragma once

// The account check before a new order (of the windows' text and validator routines).

#include <QString>

namespace Structure {
class TTrader;
}

// False with the reason when the account may not trade, its equity is below its minimum deposit or
// it holds as many positions and pending orders as it may; True with an empty reason otherwise.
// No account: False with an empty reason.
bool CanOpenOrder(const Structure::TTrader* Trader, QString& Reason);
