#pragma once

// The popup submenus built on demand: the change-group submenu of one account, the
// move-accounts-to-group submenu of the accounts ticked in an account grid, and the risk desk's
// change-grouping menu offering every order of its three grouping keys. An item's tag is its
// QAction property "Tag" (int); a click calls the OnClick given (the main window's handler).
// Main thread only.

#include "model/Unit_QueryTypes.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class TStringGrid;

namespace Structure {
class TData;
} // namespace Structure

using Unit_QueryTypes::TRiskDeskSymbolsGroupBy;
using Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder;

// The groups an account of group GroupID may move to: every other group compatible with the
// account's demo flag, money flag and deposit currency, by ascending ID (caption the description,
// Tag the ID). Disabled when it has no item, and always when the model has a single group.
void BuildChangeGroupMenu(QMenu* Menu, const Structure::TData& Data, int GroupID, bool IsDemo, bool IsMoney,
                          const QString& Currency, const std::function<void(QAction*)>& OnClick);
// The groups the accounts ticked in Grid (check box in column 0, group name in the "Group" column)
// may move to: the compatible groups none of them is in. Ticked accounts of several groups that are
// not all compatible get no item. Disabled when it has no item.
void BuildMoveAccountsToGroupMenu(QMenu* Menu, const Structure::TData& Data, bool IsDemo, bool IsMoney,
                                  TStringGrid* Grid, const QString& Currency,
                                  const std::function<void(QAction*)>& OnClick);

// "Type", "Symbol", "Option period" in the current language.
QString GroupingKeyText(TRiskDeskSymbolsGroupBy Key);
// 0, 1 or 2 by caption; 0 for any other text.
int GroupingKeyFromText(const QString& Text);
// The captions from Item up through its parent items, below Root, joined by " - ", outermost first.
QString GetGroupingPathText(const QAction* Item, const QMenu* Root);
// The three captions of the grouping joined by " - ": the text of the grouping edit.
QString RiskDeskGroupingText(const TRiskDeskSymbolsGroupByOrder& Grouping);
// Rebuilds Menu with the six orders of the keys as three levels of items (Tag = the key). The
// innermost item whose path reads EditText is ticked with its parents; innermost items call OnClick.
void BuildRiskDeskGroupingMenu(QMenu* Menu, const QString& EditText,
                               const std::function<void(QAction*)>& OnClick);
