#pragma once

// Accounts point at their groups by ID on the wire; these make the model's links and the groups'
// client lists from those IDs. The main window runs them after account loads and group changes.

#include <QList>

namespace Structure {

class TFilter;
class TGroups;

// Every account of Accounts, then the archived ones. Without IsRelink only the accounts not linked
// yet are linked; with it every account is pointed at the group its ID names now. An archived
// account keeps its link when its group is no longer listed, or when it was archived with its
// group (a new group may take the same ID).
void LinkAllAccountsToGroups(const TFilter& Accounts, const TGroups& Groups, const TFilter& Archived,
                             const TGroups& ArchivedGroups, bool IsRelink);

// Only the accounts of Accounts named by IDs (a block just read), each only when not linked yet:
// what a full walk without IsRelink would do to them, without visiting the others.
void LinkAccountsToGroups(const TFilter& Accounts, const TGroups& Groups, const QList<int>& IDs);

} // namespace Structure
