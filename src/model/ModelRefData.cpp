/*
 * Answers single questions about the shared symbol list and symbol groups by copying values out,
 * so callers hold no lock and no symbol pointer. Most symbol lookups go through ReadServerSymbol,
 * which pairs the lock with the unlock around a small reader function; the index and group lookups
 * fetch their table themselves.
 */
#include "model/ModelRefData.h"

#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

namespace Structure {

namespace {
// Runs Read on the symbol of that exact name while holding the list's lock, so that the main
// thread cannot change or free the symbol during the read; False when there is no such symbol.
template <class F> bool ReadServerSymbol(const QString& SymbolName, F&& Read) {
    // The shared pointer held here keeps the list alive until UnlockList has run, even if the
    // global one is replaced meanwhile.
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    if (!List) {
        return false;
    }
    List->LockList();
    const nlSymbolsList::TSymbol* S = List->GetFI(SymbolName);
    if (S) {
        // Read should only copy values out: the symbol may change or be freed once the lock is
        // released, and an early exit by exception would skip UnlockList.
        Read(*S);
    }
    List->UnlockList();
    return S != nullptr;
}
} // namespace

// Digits and LastBid keep the caller's values when the symbol is unknown, since the lambda then
// never runs.
bool ServerSymbolQuote(const QString& SymbolName, int& Digits, double& LastBid) {
    return ReadServerSymbol(SymbolName, [&](const nlSymbolsList::TSymbol& S) {
        Digits = S.Digits;
        LastBid = S.LastQuote().FBid;
    });
}

bool ServerSymbolDigits(const QString& SymbolName, int& Digits) {
    return ReadServerSymbol(SymbolName, [&](const nlSymbolsList::TSymbol& S) { Digits = S.Digits; });
}

int ServerSymbolIndex(const QString& SymbolName) {
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    return List ? List->GetSymbolIndexByName(SymbolName) : -1;
}

QHash<QString, int> ServerSymbolIndexes() {
    QHash<QString, int> Indexes;
    const std::shared_ptr<nlSymbolsList::TSymbolsList> List = nlSymbolsList::SymbolsList();
    if (!List)
        return Indexes;
    // Items refers to the list's own storage, so it is used only up to UnlockList. The contains
    // check keeps the first position of a repeated name, where insert alone would overwrite it:
    // names A, B, A give A=0 and B=1.
    const auto& Items = List->LockList();
    Indexes.reserve(qsizetype(Items.size()));
    for (size_t I = 0; I < Items.size(); ++I)
        if (!Indexes.contains(Items[I]->Name))
            Indexes.insert(Items[I]->Name, int(I));
    List->UnlockList();
    return Indexes;
}

Unit_QueryTypes::TSymbolCoverageMarginStrategy
ServerCoverageMarginStrategy(const QString& SymbolName,
                             Unit_QueryTypes::TSymbolCoverageMarginStrategy Default) {
    Unit_QueryTypes::TSymbolCoverageMarginStrategy Strategy = Default;
    ReadServerSymbol(SymbolName,
                     [&](const nlSymbolsList::TSymbol& S) { Strategy = S.CoverageMarginStrategy; });
    return Strategy;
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
    // Known tells a missing group from one whose name is empty, as both return an empty string.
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
