#include "model/GroupLinks.h"

#include "model/Structure.h"

namespace Structure {

namespace {

// A block's accounts mostly share a few groups: the last one found is asked first.
class TGroupFinder {
public:
    explicit TGroupFinder(const TGroups& Groups) : FGroups(Groups) {}
    TGroup* operator()(int ID) {
        if (ID != FLastID || !FLast) {
            FLast = FGroups.GetByID(ID);
            FLastID = ID;
        }
        return FLast;
    }

private:
    const TGroups& FGroups;
    int FLastID = -1;
    TGroup* FLast = nullptr;
};

void LinkAccount(TTrader& Account, TGroupFinder& FindGroup, bool IsRelink) {
    if (Account.GroupID == -1 || (!IsRelink && Account.Group))
        return;
    TGroup* Group = FindGroup(Account.GroupID);
    Account.Group = Group;
    if (Group)
        Group->AddClientInList(Account.ID()); // listed once however often it is added
}

} // namespace

void LinkAllAccountsToGroups(const TFilter& Accounts, const TGroups& Groups, const TFilter& Archived,
                             const TGroups& ArchivedGroups, bool IsRelink) {
    TGroupFinder FindGroup(Groups);
    for (int I = 0; I < Accounts.Count(); ++I)
        LinkAccount(*Accounts.GetTrader(I), FindGroup, IsRelink);
    // Archived accounts keep their old link when their group is no longer listed.
    for (int I = 0; I < Archived.Count(); ++I) {
        TTrader* Account = Archived.GetTrader(I);
        if (Account->GroupID == -1 || (!IsRelink && Account->Group))
            continue;
        // One archived with its group keeps that group: a new group may take the same ID.
        if (const TGroup* Own = Account->Group.get(); Own && Own == ArchivedGroups.GetByID(Account->GroupID))
            continue;
        if (TGroup* Group = Groups.GetByID(Account->GroupID))
            Account->Group = Group;
    }
}

void LinkAccountsToGroups(const TFilter& Accounts, const TGroups& Groups, const QList<int>& IDs) {
    TGroupFinder FindGroup(Groups);
    // A block of new accounts ends the list in the same order: each is found there without a look-up.
    const int Base = Accounts.Count() - int(IDs.size());
    for (int I = 0; I < int(IDs.size()); ++I) {
        TTrader* Account = Accounts.GetTrader(Base + I);
        if (!Account || Account->ID() != IDs[I])
            Account = Accounts.GetTraderByID(IDs[I]);
        if (Account)
            LinkAccount(*Account, FindGroup, false);
    }
}

} // namespace Structure
