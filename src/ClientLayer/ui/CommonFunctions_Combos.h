#pragma once

// The filter and choice combos of the windows: filling them (keeping their selection across a
// refill), translating between a combo text and a group, and testing an account or group against
// a filter text. A group is shown in combos by its description (TGroup::GetCharactersDescription).
// Main thread only; the model is passed in.

#include <QString>
#include <QVector>

#include <array>

class QComboBox;

namespace Structure {
class TData;
class TGroup;
class TGroups;
class TTrader;
} // namespace Structure

// --- Group tests ---

// True when the account has a group that trades amounts of money.
bool IsTraderTradingInMoney(const Structure::TTrader* Trader);
// False without account or group; True for "All", a demo group with "Demo", a live one with "Live".
bool TraderMatchesDemoLive(const Structure::TTrader* Trader, const QString& FilterText);
bool GroupMatchesDemoLive(const Structure::TGroup* Group, const QString& FilterText);
// False without account or group; True when the server does not allow trading in money, for "All",
// and for "Trading in money" / "Trading in lots" matching the group's mode.
bool TraderMatchesTradeType(const Structure::TData& Data, const Structure::TTrader* Trader,
                            const QString& FilterText);
// True when the server allows trading in money or the group trades by volume; False for no group.
bool IsGroupTradeTypeAvailable(const Structure::TData& Data, const Structure::TGroup* Group);
// The group's deposit currency equals Currency (ignoring case), its demo flag IsDemo and its money
// flag IsMoney. False for no group.
bool IsGroupCompatible(const Structure::TGroup* Group, bool IsDemo, bool IsMoney, const QString& Currency);

// --- Group lookups ---

// The description of the group with exactly that name; empty when none.
QString GetGroupDescription(const Structure::TGroups& Groups, const QString& GroupName);
// The name of the group whose description equals the text ignoring case; empty when none.
QString GetGroupNameByDescription(const Structure::TGroups& Groups, const QString& Description);
// The group's ID; Default for an empty name or a name no group has.
int GetGroupIDByName(const Structure::TGroups& Groups, const QString& Name, int Default);
// Every group ID, ascending.
QVector<int> GetSortedGroupIDs(const Structure::TGroups& Groups);
