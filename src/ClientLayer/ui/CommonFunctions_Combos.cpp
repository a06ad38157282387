#include "ClientLayer/ui/CommonFunctions_Combos.h"

#include "ClientLayer/Captions.h"
#include "model/CommonFunctions_Model.h"
#include "model/Structure.h"

#include <algorithm>

using Structure::TData;
using Structure::TGroup;
using Structure::TGroups;
using Structure::TTrader;

// --- Group tests ---

bool IsTraderTradingInMoney(const TTrader* Trader) {
    return IsTradingInMoney(Trader);
}

bool GroupMatchesDemoLive(const TGroup* Group, const QString& FilterText) {
    if (!Group)
        return false;
    if (FilterText == cAllGroup)
        return true;
    return Group->GroupIsDemo ? FilterText == cGGDemo : FilterText == cGGLive;
}

bool TraderMatchesDemoLive(const TTrader* Trader, const QString& FilterText) {
    return Trader && GroupMatchesDemoLive(Trader->Group.get(), FilterText);
}

bool TraderMatchesTradeType(const TData& Data, const TTrader* Trader, const QString& FilterText) {
    const TGroup* Group = Trader ? Trader->Group.get() : nullptr;
    if (!Group)
        return false;
    if (!Data.ServerMainSettingsInfo.TradeInMoney || FilterText == cAllGroup)
        return true;
    return Group->TradingInMoney ? FilterText == cNGTradingInMoney : FilterText == cNGTradingInLots;
}

bool IsGroupTradeTypeAvailable(const TData& Data, const TGroup* Group) {
    return Group && (Data.ServerMainSettingsInfo.TradeInMoney || !Group->TradingInMoney);
}

bool IsGroupCompatible(const TGroup* Group, bool IsDemo, bool IsMoney, const QString& Currency) {
    return Group && Group->DepositCurrency.compare(Currency, Qt::CaseInsensitive) == 0 &&
           Group->GroupIsDemo == IsDemo && Group->TradingInMoney == IsMoney;
}

// --- Group lookups ---

QString GetGroupDescription(const TGroups& Groups, const QString& GroupName) {
    const TGroup* G = Groups.GetByName(GroupName);
    return G ? G->GetCharactersDescription() : QString();
}

QString GetGroupNameByDescription(const TGroups& Groups, const QString& Description) {
    const TGroup* G = Groups.GetByCharactersDescription(Description);
    return G ? G->Name : QString();
}

int GetGroupIDByName(const TGroups& Groups, const QString& Name, int Default) {
    if (Name.isEmpty())
        return Default;
    const TGroup* G = Groups.GetByName(Name);
    return G ? G->ID : Default;
}

QVector<int> GetSortedGroupIDs(const TGroups& Groups) {
    QVector<int> IDs;
    IDs.reserve(Groups.Count());
    Groups.ForEach([&](const TGroup* G) { IDs.push_back(G->ID); });
    std::sort(IDs.begin(), IDs.end());
    return IDs;
}
