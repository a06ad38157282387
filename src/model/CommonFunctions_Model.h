#pragma once

// The account routines of the windows' shared routines that need model objects.

namespace Structure {
class TTrader;
} // namespace Structure

// True when the account has a group that trades amounts of money.
bool IsTradingInMoney(const Structure::TTrader* Trader);