#pragma once

// The filter and choice combos of the windows: filling them (keeping their selection across a
// refill), translating between a combo text and a group, and testing an account or group against
// a filter text. A group is shown in combos by its description (TGroup::GetCharactersDescription).
// Main thread only; the model is passed in. Filling or selecting by code emits none of the combo's
// change signals: only the user's choice reaches the handlers.

#include <QString>
#include <QVector>

#include <array>

class QComboBox;

namespace Structure {
class TData;
class TGroup;
class TGroups;
class TSymbol;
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

// --- Group combos ---
// "Keeps the index" below: the item selected before the refill is selected again (none → the first).

// "All", "Trading in lots", "Trading in money"; selects Index (negative → the first).
void FillGroupTradeTypeCombo(QComboBox* Combo, int Index);
void RefillGroupTradeTypeCombo(QComboBox* Combo);
// "All", "Demo", "Live"; selects Index (negative → the first).
void FillDemoLiveCombo(QComboBox* Combo, int Index);
void RefillDemoLiveCombo(QComboBox* Combo);
// "All" (unless the model has exactly one group), then the descriptions of the groups by ascending
// ID (money groups only WithMoneyGroups), then those of ArchivedGroups in list order. The item
// showing the former text is selected again; a non-empty GroupName selects its group's last item
// (the first item when no group has that name).
void FillGroupsCombo(QComboBox* Combo, const Structure::TData& Data, bool WithAll, const QString& GroupName,
                     bool WithMoneyGroups, const Structure::TGroups* ArchivedGroups /* null: none */);
// One item, selected: the group's description, else the name itself, else "All" for no name.
void ShowGroupInCombo(QComboBox* Combo, const Structure::TGroups& Groups, const QString& GroupName);
// Empty for "All"; else the name of the group the combo text describes (empty when none).
QString GetFilterGroupName(const QComboBox* Combo, const Structure::TGroups& Groups);
// The name of the group the combo text describes; when none, the text itself while it is not "All"
// and the first item is selected; else empty.
QString GetSelectedGroupName(const QComboBox* Combo, const Structure::TGroups& Groups);

// --- Symbol combos (an item's data is its symbol name) ---

// False for no symbol or one not in use; with All set True; else tradable and not forbidden.
bool IsSymbolTradable(const Structure::TSymbol* Symbol, bool All);
// The model symbols passing IsSymbolTradable, in list order; the former symbol selected again, else
// the first.
void FillSymbolCombo(QComboBox* Combo, const Structure::TData& Data, bool All);
// "All", then every symbol in use that is tradable at all; the former symbol selected again.
void FillSymbolFilterCombo(QComboBox* Combo, const Structure::TData& Data);
// FillSymbolFilterCombo, then the item with that text (the first when empty or absent).
void SelectSymbolFilter(QComboBox* Combo, const Structure::TData& Data, const QString& SymbolName);

// --- Option combos ---

// Appends the four option type names, data = the TOptionType ordinal; selects the first.
void FillOptionTypeCombo(QComboBox* Combo);
// Refills the four names; the former option type selected again, else the first.
void RefillOptionTypeCombo(QComboBox* Combo);
// The two directions of the type selected in TypeCombo, data = the TOptionDirection ordinal; the
// first selected. Empty when TypeCombo selects no option type.
void FillOptionDirectionCombo(const QComboBox* TypeCombo, QComboBox* DirectionCombo);
// Appends the name of every option setting of the server, data = the setting's ID (the list is
// replaced as a whole by the server: look a setting up by its ID); selects the first.
void FillOptionSettingsCombo(QComboBox* Combo);
// Checkable items "All" and the four option type names, item k ticked per Flags[k].
void FillOptionTypeCheckList(QComboBox* Combo, const std::array<bool, 5>& Flags);
// As FillOptionTypeCheckList; with nothing ticked "All" is ticked and Flags[0] set.
void FillOptionTypeCheckListChecked(QComboBox* Combo, std::array<bool, 5>& Flags);

// --- Other combos ---

// "All", and unless the server offers only options "Buy", "Sell", "Buy limit", "Sell limit",
// "Buy stop", "Sell stop". The index moves with a change of the item count (see the source).
void FillOrderTypeFilterCombo(QComboBox* Combo, const Structure::TData& Data);
// As FillOrderTypeFilterCombo, then Index (negative → the first).
void FillOrderTypeFilterComboAt(QComboBox* Combo, const Structure::TData& Data, int Index);
// "All", "More 300", "More 1000", "Less 300", "Less 1000"; keeps the index.
void FillAmountFilterCombo(QComboBox* Combo);
// "5", "10", "12"; the item with the former text (none when absent; the first when it was empty).
void FillTradeConditionsCombo(QComboBox* Combo);
// "Deposit/Withdrawal", "Transfer", and "Bonus" when the server uses bonuses; the first selected.
void FillDepositTypeCombo(QComboBox* Combo, const Structure::TData& Data);
// "No coverage", "Market coverage"; keeps the index.
void FillCoverageTypeCombo(QComboBox* Combo);
// "No", "Yes"; keeps the index.
void FillNoYesCombo(QComboBox* Combo);
// Appends "Buy", "Sell"; selects the first.
void FillBuySellCombo(QComboBox* Combo);
// The close-type texts of codes 210, 211, 214 .. 219; the first selected.
void FillCloseTypeCombo(QComboBox* Combo);
