#pragma once

// The container of the model: one TData holds the symbols, filters (and with them every account),
// groups, brokers, hedge tools, deals and the arrays of operations the server reports.

#include "model/Structure_Deals.h"
#include "model/Structure_Filters.h"
#include "model/Structure_Groups.h"
#include "model/Structure_Lists.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"
#include "model/Unit_QueryTypes_MainSettings.h"

#include <memory>
#include <vector>

namespace Structure {

// Owns its six lists, and the objects of the arrays Deposits, RiskDeskDeals, ExecutedOrders,
// AlgoExecutedOrders and AlgoDeals: the operations that remove them free them.
class TData {
public:
    TData();
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    TSymbols* Symbols() const { return FTools.get(); }
    TFilters* Filters() const { return FFilters.get(); }
    TGroups* Groups() const { return FGroup.get(); }
    TBrokers* Brokers() const { return FBrokers.get(); }
    THedgeTools* HedgeTools() const { return FHedgeTools.get(); }
    TDeals* Deals() const { return FDeals.get(); }
    TMainFilter* MainFilter() const { return FFilters->MainFilter(); }

    TPosition* PositionByID(int ID) const;
    TPendingOrder* OrderByID(int ID) const;
    TDeal* DealByID(int ID) const { return FDeals->GetById(ID); }
    TDeal* RiskDeskDealByID(int ID) const;
    TDeposit* DepositByID(int ID) const;
    TOptionDeal OptionDealByID(int ID) const;

    bool TryToGetDeal(int Index, TDeal*& Deal) const;
    bool TryToGetRiskDeskDeal(int Index, TDeal*& Deal) const;
    bool TryToGetDeposit(int Index, TDeposit*& Deposit) const;
    bool TryToGetOptionDeals(int Index, TOptionDeal& OptionDeal) const;
    bool TryToGetRiskDeskOptionDeals(int Index, TOptionDeal& OptionDeal) const;

    void DeleteDealsByTrader(int TraderID);
    void DeleteRiskDeskDealsByTrader(int TraderID);
    void DeleteAlgoDealsByTrader(int TraderID);
    void DeleteDepositsByTrader(int TraderID);
    void DeleteExecutedOrdersByTrader(int TraderID);
    void DeleteAlgoExecutedOrdersByTrader(int TraderID);
    void DeleteOptionDealsByTrader(int TraderID);
    void DeleteRiskDeskOptionDealsByTrader(int TraderID);
    void DeleteAllNotOptionsOperations();
    void DeleteAllNotOptionsRiskDeskOperations();
    void DeleteAllOptionsOperations();
    void AddAccountReport(int ID) { ReportsAccountsID.push_back(ID); }
    void ClearAccountsReports() { ReportsAccountsID.clear(); }

    // After the model symbols were rebuilt or changed: every symbol reference of the model
    // (conversion symbols, deposit symbols, positions, orders, deals, executed orders) points again
    // at the symbol of the name it had; none when that name is gone.
    void RelinkSymbols();
    // After the groups were rebuilt: every account points at the group of its GroupID (none when
    // absent) and every group's deposit symbol is relinked.
    void RelinkGroups();
    // After accounts were added or replaced: every deal and executed order points at the loaded
    // account of its TraderID (none when it is not loaded).
    void RelinkClients();

    std::vector<TOptionDeal> OptionDeals;
    std::vector<TDeposit*> Deposits;
    std::vector<TDeal*> RiskDeskDeals;
    std::vector<TExecutedOrder*> ExecutedOrders;
    TServerMonitorInfo ServerMonitorInfo;
    Unit_QueryTypes::TServerMainSettingsInfo ServerMainSettingsInfo;
    std::vector<Unit_QueryTypes::TDataFeed> DataFeeds;
    std::vector<Unit_QueryTypes::TAllowedIPDiapason> IPDiapasons;
    TJournalFilesInfo JournalFilesInfo;
    std::vector<Unit_QueryTypes::TPrototypeServer> PrototypeServers;
    std::vector<TOptionDeal> RiskDeskOptionDeals;
    std::vector<Unit_QueryTypes::TRiskDeskAccount> RiskDeskAccounts;
    std::vector<Unit_QueryTypes::TRiskDeskSymbol> RiskDeskSymbols;
    std::vector<TExecutedOrder*> AlgoExecutedOrders;
    std::vector<TDeal*> AlgoDeals;
    int TradersCount = 0;
    std::vector<int> ReportsAccountsID;

private:
    std::unique_ptr<TSymbols> FTools;
    std::unique_ptr<TFilters> FFilters;
    std::unique_ptr<TGroups> FGroup;
    std::unique_ptr<TBrokers> FBrokers;
    std::unique_ptr<THedgeTools> FHedgeTools;
    std::unique_ptr<TDeals> FDeals;
};

} // namespace Structure
