/*
 * Looks up groups and logins by scanning their lists from the start, so the first match wins, and
 * adds group IDs to a login without repeats. A lookup that finds nothing returns null, or -1 where
 * an ID is expected.
 */
#include "model/Structure_Groups.h"

#include <algorithm>

namespace Structure {

// An empty currency is left out with its comma: a demo group A with USD and lots gives A (Demo,
// USD, Lot), and without a currency A (Demo, Lot).
QString TGroup::GetCharactersDescription() const {
    QString S = Name + QStringLiteral(" (") +
                (GroupIsDemo ? QStringLiteral("Demo") : QStringLiteral("Live")) + QStringLiteral(", ");
    if (!DepositCurrency.isEmpty()) {
        S += DepositCurrency + QStringLiteral(", ");
    }
    S += TradingInMoney ? QStringLiteral("Amount") : QStringLiteral("Lot");
    S += QLatin1Char(')');
    return S;
}

TGroup* TGroups::GetByName(const QString& Name) const {
    for (const auto& E : FItems) {
        if (E.Obj->Name == Name) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

TGroup* TGroups::GetByCharactersDescription(const QString& CharactersDescription) const {
    for (const auto& E : FItems) {
        // The text is built anew for each group, so it follows field changes; letter case is
        // ignored, unlike in GetByName.
        if (E.Obj->GetCharactersDescription().compare(CharactersDescription, Qt::CaseInsensitive) == 0) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

int TGroups::GetFindGroupID(int IDClient) const {
    for (const auto& E : FItems) {
        if (E.Obj->TraderInFilter(IDClient)) {
            return E.Obj->ID;
        }
    }
    return -1;
}

int TGroups::GetFindGroupIDByName(const QString& Name) const {
    const TGroup* G = GetByName(Name);
    return G ? G->ID : -1;
}

bool TBroker::IsUseGroup(int GroupID) const {
    return std::find(Groups.begin(), Groups.end(), GroupID) != Groups.end();
}

bool TBroker::GetAddGroup(int p_idGroup) {
    if (IsUseGroup(p_idGroup)) {
        return false;
    }
    Groups.push_back(p_idGroup);
    return true;
}

// Removes every copy of the ID, and returns true even when there was none.
bool TBroker::GetDelGroup(int GroupID) {
    Groups.erase(std::remove(Groups.begin(), Groups.end(), GroupID), Groups.end());
    return true;
}

TBroker* TBrokers::GetByName(const QString& Name) const {
    for (const auto& E : FItems) {
        if (E.Obj->name == Name) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

} // namespace Structure
