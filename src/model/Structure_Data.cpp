/*
 * Owns the lists of symbols, filters, groups, brokers, hedge tools and deals, next to plain arrays
 * of other operations. Positions, orders and accounts are reached through the main filter, deals
 * through their own list, and the arrays by linear scan. Since data can be decoded before what it
 * refers to is there, the Relink methods join it up afterwards: symbols by name, groups by GroupID
 * and clients by TraderID. Each of them works from the lists as they stand when it is called.
 */
#include "model/Structure_Data.h"

#include "model/Unit_QueryTypes_Options.h"
#include "model/nlSymbolsList.h"

namespace Structure {

// All six lists exist from here on, which is why the methods below use them without a null test.
TData::TData()
    : FTools(std::make_unique<TSymbols>()), FFilters(std::make_unique<TFilters>()),
      FGroup(std::make_unique<TGroups>()), FBrokers(std::make_unique<TBrokers>()),
      FHedgeTools(std::make_unique<THedgeTools>()), FDeals(std::make_unique<TDeals>()) {}

TData::~TData() {
    FTools.reset();
    FFilters.reset();
    FGroup.reset();
    FBrokers.reset();
    FHedgeTools.reset();
    FDeals.reset();
    JournalFilesInfo.clear();
    ReportsAccountsID.clear();
    // Takes care of Deposits and ExecutedOrders, so they are not named below. The arrays of bare
    // pointers are emptied explicitly because a vector does not free the objects its pointers
    // refer to.
    DeleteAllNotOptionsOperations();
    TArrayActions::Init(RiskDeskDeals);
    TArrayActions::Init(AlgoExecutedOrders);
    TArrayActions::Init(AlgoDeals);
}

TPosition* TData::PositionByID(int ID) const {
    return MainFilter()->PositionByID(ID);
}

TPendingOrder* TData::OrderByID(int ID) const {
    return MainFilter()->OrderByID(ID);
}

// Slots of the array may be null and are passed over. The first deal with the ID is returned, or
// null when there is none.
TDeal* TData::RiskDeskDealByID(int ID) const {
    for (TDeal* D : RiskDeskDeals) {
        if (D && D->ID == ID) {
            return D;
        }
    }
    return nullptr;
}

TDeposit* TData::DepositByID(int ID) const {
    for (TDeposit* D : Deposits) {
        if (D && D->DepositID == ID) {
            return D;
        }
    }
    return nullptr;
}

// Returns a copy, so changing it does not touch the array. There is no null to return for a
// record, hence a caller has to test for ID -1.
TOptionDeal TData::OptionDealByID(int ID) const {
    for (const TOptionDeal& D : OptionDeals) {
        if (D.ID == ID) {
            return D;
        }
    }
    TOptionDeal None;
    None.ID = -1;
    return None;
}

namespace {
// Out = Items[Index] (a copy for records) and true; false and Out untouched outside the array.
template <class T, class TOut> bool TryToGetAt(const std::vector<T>& Items, int Index, TOut& Out) {
    // The size is compared as int so that a negative index is caught before the conversion to
    // size_t would turn it into a huge one.
    if (Index < 0 || Index >= int(Items.size())) {
        return false;
    }
    Out = Items[size_t(Index)];
    return true;
}
} // namespace

bool TData::TryToGetDeal(int Index, TDeal*& Deal) const {
    TDeal* Found = FDeals->At(Index); // none outside the list, and the list holds no empty slot
    if (Found) {
        Deal = Found;
    }
    return Found != nullptr;
}

// True says only that the index lies inside the array: the pointer handed out can still be null,
// just as the scan in RiskDeskDealByID allows for.
bool TData::TryToGetRiskDeskDeal(int Index, TDeal*& Deal) const {
    return TryToGetAt(RiskDeskDeals, Index, Deal);
}

bool TData::TryToGetDeposit(int Index, TDeposit*& Deposit) const {
    return TryToGetAt(Deposits, Index, Deposit);
}

bool TData::TryToGetOptionDeals(int Index, TOptionDeal& OptionDeal) const {
    return TryToGetAt(OptionDeals, Index, OptionDeal);
}

bool TData::TryToGetRiskDeskOptionDeals(int Index, TOptionDeal& OptionDeal) const {
    return TryToGetAt(RiskDeskOptionDeals, Index, OptionDeal);
}

void TData::DeleteDealsByTrader(int TraderID) {
    // The IDs are gathered first and deleted in a second pass, because deleting during the walk
    // would shift the deals and make the index skip some.
    std::vector<int> IDs;
    for (int I = 0; I < FDeals->Count(); ++I) {
        if (FDeals->Pattern(I)->TraderID == TraderID) {
            IDs.push_back(FDeals->Pattern(I)->ID);
        }
    }
    for (int ID : IDs) {
        FDeals->DeleteFromObjectListByID(QString::number(ID));
    }
}

namespace {
template <class T> void DeleteObjectsByTrader(std::vector<T*>& Items, int TraderID) {
    int I = 0;
    while (I < int(Items.size())) {
        if (Items[size_t(I)] && Items[size_t(I)]->TraderID == TraderID) {
            // The index stays put after a deletion, as the next item has moved into its place. For
            // traders 7, 7, 9 and TraderID 7, index 0 is deleted twice, then 9 is passed and the
            // loop ends.
            TArrayActions::Delete(I, Items, true);
        } else {
            ++I;
        }
    }
}

// The same walk for arrays that hold the records themselves, so there is no null slot to test.
void DeleteRecordsByTrader(std::vector<TOptionDeal>& Items, int TraderID) {
    int I = 0;
    while (I < int(Items.size())) {
        if (Items[size_t(I)].TraderID == TraderID) {
            TArrayActions::Delete(I, Items);
        } else {
            ++I;
        }
    }
}
} // namespace

// This and the following deletions each handle one array. Dropping all operations of an account
// takes every one of them and DeleteDealsByTrader.
void TData::DeleteRiskDeskDealsByTrader(int TraderID) {
    DeleteObjectsByTrader(RiskDeskDeals, TraderID);
}

void TData::DeleteAlgoDealsByTrader(int TraderID) {
    DeleteObjectsByTrader(AlgoDeals, TraderID);
}

void TData::DeleteDepositsByTrader(int TraderID) {
    DeleteObjectsByTrader(Deposits, TraderID);
}

void TData::DeleteExecutedOrdersByTrader(int TraderID) {
    DeleteObjectsByTrader(ExecutedOrders, TraderID);
}

void TData::DeleteAlgoExecutedOrdersByTrader(int TraderID) {
    DeleteObjectsByTrader(AlgoExecutedOrders, TraderID);
}

void TData::DeleteOptionDealsByTrader(int TraderID) {
    DeleteRecordsByTrader(OptionDeals, TraderID);
}

void TData::DeleteRiskDeskOptionDealsByTrader(int TraderID) {
    DeleteRecordsByTrader(RiskDeskOptionDeals, TraderID);
}

// Deals, risk desk deals and the algo arrays stay as they are.
void TData::DeleteAllNotOptionsOperations() {
    TArrayActions::Init(Deposits);
    TArrayActions::Init(ExecutedOrders);
}

// Clears the shared Deposits and ExecutedOrders too, not just the risk desk's deals.
void TData::DeleteAllNotOptionsRiskDeskOperations() {
    TArrayActions::Init(RiskDeskDeals);
    TArrayActions::Init(Deposits);
    TArrayActions::Init(ExecutedOrders);
}

void TData::DeleteAllOptionsOperations() {
    OptionDeals.clear();
    RiskDeskOptionDeals.clear();
}

namespace {

// A group decoded before the symbol list had no conversion symbol to name: its deposit symbol and
// location come from its currency again once the list is there.
template <class TResolve> void LinkDepositSymbol(TGroup& G, const TResolve& Resolve) {
    const auto List = nlSymbolsList::SymbolsList();
    const QString Name = List ? List->GetSymbolByCurrency(G.DepositCurrency) : QString();
    // With no list, or no symbol named for the currency, the link is only looked up again by the
    // key it has and DepositLocation keeps its value.
    if (Name.isEmpty()) {
        G.DepositSymbol.Relink(Resolve);
        return;
    }
    G.DepositSymbol = Resolve(Name);
    // List needs no test here: a name that is not empty can only have come from it.
    G.DepositLocation = List->GetSymbolLocation(G.DepositCurrency);
}

} // namespace

// To be called once the symbol list has been filled or replaced. It goes through the symbols'
// links to each other, then the groups, the accounts with what they hold, and last the operations.
void TData::RelinkSymbols() {
    NoteAllAccountSumsChanged(); // the positions' symbol links move in place
    auto Resolve = [this](const QString& Name) { return FTools->GetSymbolByName(Name); };
    for (int I = 0; I < FTools->Count(); ++I) {
        TSymbol* S = FTools->At(I);
        S->QuoteSymbol.Relink(Resolve);
        S->MarginSymbol.Relink(Resolve);
    }
    for (int I = 0; I < FGroup->Count(); ++I) {
        LinkDepositSymbol(*FGroup->At(I), Resolve);
    }
    const TMainFilter* Main = MainFilter();
    // Gathered over all accounts, so that the hedge sums are recounted at most once, after the
    // last link has moved.
    bool KeysMoved = false;
    for (int I = 0; I < Main->Count(); ++I) {
        TTrader* T = Main->GetTrader(I);
        if (!T) {
            continue;
        }
        T->ToolOfDeposit.Relink(Resolve);
        // The hedge sums know positions by symbol name: a name found in other letter case moves them.
        auto RelinkCounted = [&](TPosition* P) {
            // Copied before the relink, which may change the key: "eurusd" turning into "EURUSD"
            // counts as moved.
            const QString Before = P->Symbol.LinkKey();
            P->Symbol.Relink(Resolve);
            KeysMoved = KeysMoved || P->Symbol.LinkKey() != Before;
        };
        T->Positions->ForEach(RelinkCounted);
        // Pending orders, like the cancelled ones below, are relinked without comparing keys,
        // since they do not call for a recount of the hedge sums.
        T->PendingOrders->ForEach([&](TPendingOrder* P) { P->Symbol.Relink(Resolve); });
        T->HedgePositions->ForEach(RelinkCounted);
        if (T->CanceledPendingOrders) {
            T->CanceledPendingOrders->ForEach([&](TPosition* P) { P->Symbol.Relink(Resolve); });
        }
    }
    auto RelinkOperation = [&](TOperationParameters* O) {
        if (!O) {
            return;
        }
        // A link that has a key is looked up by it; one without falls back on the name stored in
        // the operation. With neither, the operation stays as it is.
        if (O->Symbol.HasKey()) {
            O->Symbol.Relink(Resolve);
        } else if (!O->SymbolName.isEmpty()) {
            O->Symbol = Resolve(O->SymbolName);
        }
    };
    if (KeysMoved) {
        MainFilter()->HedgeSymbolSums().Recount();
    }
    FDeals->ForEach(RelinkOperation);
    for (TDeal* D : RiskDeskDeals) {
        RelinkOperation(D);
    }
    for (TDeal* D : AlgoDeals) {
        RelinkOperation(D);
    }
    for (TExecutedOrder* O : ExecutedOrders) {
        RelinkOperation(O);
    }
    for (TExecutedOrder* O : AlgoExecutedOrders) {
        RelinkOperation(O);
    }
}

void TData::RelinkGroups() {
    const TMainFilter* Main = MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        if (TTrader* T = Main->GetTrader(I)) {
            // The assignment goes through TAccountGroupLink, which reports to the sums and the
            // watcher only if the group object differs. Repeating the call with unchanged groups
            // therefore sets off no recount.
            T->Group = FGroup->GetByID(T->GroupID);
        }
    }
    // Group objects that are new need their deposit symbols as well, so that step of RelinkSymbols
    // is repeated here.
    auto Resolve = [this](const QString& Name) { return FTools->GetSymbolByName(Name); };
    for (int I = 0; I < FGroup->Count(); ++I) {
        LinkDepositSymbol(*FGroup->At(I), Resolve);
    }
}

// Needed after accounts have been added or replaced, as operations point straight at them. Client
// is overwritten with whatever the lookup gives, and the lambda takes the common base type so that
// it serves deals and executed orders alike.
void TData::RelinkClients() {
    const TMainFilter* Main = MainFilter();
    auto Link = [Main](TOperationParameters* O) {
        if (O) {
            O->Client = Main->GetTraderByID(O->TraderID);
        }
    };
    FDeals->ForEach(Link);
    for (TDeal* D : RiskDeskDeals) {
        Link(D);
    }
    for (TDeal* D : AlgoDeals) {
        Link(D);
    }
    for (TExecutedOrder* O : ExecutedOrders) {
        Link(O);
    }
    for (TExecutedOrder* O : AlgoExecutedOrders) {
        Link(O);
    }
}

} // namespace Structure
