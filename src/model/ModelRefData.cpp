#include "model/ModelRefData.h"

#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

namespace Structure {

bool ServerSymbolQuote(const QString& SymbolName, int& Digits, double& LastBid) {
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    const nlSymbolsList::TSymbol* S = List ? List->GetFI(SymbolName) : nullptr;
    if (!S) {
        return false;
    }
    Digits = S->Digits;
    LastBid = S->LastQuote().FBid;
    return true;
}

bool ServerSymbolDigits(const QString& SymbolName, int& Digits) {
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    const nlSymbolsList::TSymbol* S = List ? List->GetFI(SymbolName) : nullptr;
    if (!S) {
        return false;
    }
    Digits = S->Digits;
    return true;
}

int ServerSymbolIndex(const QString& SymbolName) {
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    return List ? List->GetSymbolIndexByName(SymbolName) : -1;
}

Unit_QueryTypes::TSymbolCoverageMarginStrategy
ServerCoverageMarginStrategy(const QString& SymbolName,
                             Unit_QueryTypes::TSymbolCoverageMarginStrategy Default) {
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    const nlSymbolsList::TSymbol* S = List ? List->GetFI(SymbolName) : nullptr;
    return S ? S->CoverageMarginStrategy : Default;
}

bool ServerSymbolTradeTime(const QString& SymbolName, TDateTime Time) {
    return Unit_QueryTypes::IsSymbolTradeTime(SymbolName, Time);
}

std::shared_ptr<TSymbolGroup> SymbolGroupByID(int GroupID) {
    const std::shared_ptr<TSymbolGroups> Groups = nlSymbolGroups::SymbolGroups();
    return Groups ? Groups->GetSymbolGroup(GroupID) : nullptr;
}

QString SymbolGroupNameByID(int GroupID, bool* Known) {
    const std::shared_ptr<TSymbolGroup> Group = SymbolGroupByID(GroupID);
    if (Known) {
        *Known = Group != nullptr;
    }
    if (!Group) {
        return QString();
    }
    const std::shared_ptr<TSymbolGroups> Groups = nlSymbolGroups::SymbolGroups();
    if (Groups) {
        Groups->Lock();
    }
    const QString Name = Group->Name;
    if (Groups) {
        Groups->UnLock();
    }
    return Name;
}

} // namespace Structure
