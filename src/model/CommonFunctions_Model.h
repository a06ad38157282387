#pragma once

// The account routines of the windows' shared routines that need model objects.

namespace Structure {
class TTrader;
class TSymbol;
class TPosition;
} // namespace Structure

// True when the account has a group that trades amounts of money.
bool IsTradingInMoney(const Structure::TTrader* Trader);
// The account's open position on that symbol (the last in list order); none for no account, no
// symbol or no such position.
Structure::TPosition* FindTraderPosition(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol);
