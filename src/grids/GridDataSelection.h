#pragma once

// Which records the filtered grids of the main window show: the accounts of the registration,
// online, trade, coverage and account report grids, the closed deals of the trade report and the
// positions of the two coverage position grids. Under local paging every filter of the page and
// its search box applies; under server paging the server has filtered the page already and the
// loaded records are taken almost as they are.
//
// Everything works over an input record filled by the main window (no widgets here). The results
// are in selection order and own nothing. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "model/Structure_Types.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Structure {
class TAccountSumsNotes;
class TData;
class TDeal;
class TGroup;
class TSimpleOrder;
class TMainFilter;
class TTrader;
class TCoveragePosition;
} // namespace Structure

// The search box of a page.
struct TSelectionSearch {
    QString Key;                     // the keyword last applied (trimmed); empty: no search
    bool IsPlaceholderShown = false; // the box shows its grey placeholder: nothing is searched
};

// What the selection reads: the model, the filter records as the page's controls set them, the
// searches, and the texts of the chosen Demo/Live and trade-type items (cAllGroup when the page
// has no such item).
struct TGridSelectionInput {
    const Structure::TData* Data = nullptr;
    bool LocalPagination = true;
    TFilterSearchFields SearchFields;

    TFilterRegistration Registration;
    TSelectionSearch RegistrationSearch;
    QString RegistrationGroupType;

    TFilterOnline Online;
    TSelectionSearch OnlineSearch;
    QString OnlineGroupType;

    TFilterTrade Trade;
    TSelectionSearch TradeSearch;
    QString TradeGroupType;

    TFilterHedge Hedge;
    QString HedgeGroupType;

    TFilterReportAccount ReportAccount;
    TSelectionSearch ReportAccountSearch;
    QString ReportAccountGroupType, ReportAccountTradeType;

    // The report's period combo shows its first item ("All"): the period has no end.
    bool ReportTradePeriodIsFirstItem = false;
    QString ReportTradeGroupType, ReportTradeTradeType;

    TFilterCoveragePositions CoveragePositions;
    QString CoveragePositionsGroupType;
    QString CoveragePositionsOrderType; // the type combo's item at OrderTypeIndex; empty: none
    Structure::TAdditionalParametersSet CoveragePositionsParameters = 0;

    TFilterCoverageHedgePositions CoverageHedgePositions;
};

// --- the selections ---

std::vector<Structure::TTrader*> CollectRegistrationTraders(const TGridSelectionInput& Input);
// GroupID: of the online filter's group, -1 for none.
std::vector<Structure::TTrader*> CollectOnlineTraders(const TGridSelectionInput& Input, int GroupID);
std::vector<Structure::TTrader*> CollectTradeTraders(const TGridSelectionInput& Input);
// The page's own trade filters and search let every account with a group through (or the server
// pages): the trade selection is then every account of the main filter that has a group.
bool TradeFiltersTakeEveryGroupedAccount(const TGridSelectionInput& Input);

// The trade page's accounts (CollectTradeTraders) and their IDs, kept from one refresh to the next.
// While the page's filters take every account with a group, the selection depends only on the main
// filter's accounts, their order and which of them have a group; it is given again without
// visiting an account until one of these may have changed (an account added, freed or moved to
// another group or to none, the accounts reordered, a group freed). With filters set it is taken
// afresh each time, as their tests read live figures.
class TTradeSelection {
public:
    TTradeSelection();
    ~TTradeSelection();
    TTradeSelection(const TTradeSelection&) = delete;
    TTradeSelection& operator=(const TTradeSelection&) = delete;

    void Collect(const TGridSelectionInput& Input);
    const std::vector<Structure::TTrader*>& Traders() const { return FTraders; }
    const std::vector<int>& IDs() const { return FIDs; }
    // The last Collect gave the kept selection.
    bool WasKept() const { return FWasKept; }

private:
    bool IsKept(const TGridSelectionInput& Input);
    void TakeEveryGroupedAccount(const Structure::TMainFilter& Main);
    void Watch(const Structure::TGroup* Group);

    std::vector<Structure::TTrader*> FTraders;
    std::vector<int> FIDs;
    bool FKeepable = false;
    bool FWasKept = false;
    const Structure::TMainFilter* FMain = nullptr;
    std::uint64_t FRevision = 0, FFreed = 0;
    std::vector<int> FWithoutGroup; // sorted: the main filter's accounts left out
    QSet<const Structure::TGroup*> FGroups;
    std::vector<std::shared_ptr<const bool>> FGroupsAlive;
    std::unique_ptr<Structure::TAccountSumsNotes> FNotes;
    std::vector<int> FNoted;
};
std::vector<Structure::TTrader*> CollectCoverageTraders(const TGridSelectionInput& Input);
std::vector<Structure::TTrader*> CollectReportAccountTraders(const TGridSelectionInput& Input);
// Filter is the main window's trade report filter: its period is settled here first (an "All"
// period loses its end) and then applied.
std::vector<Structure::TDeal*> CollectReportTradeDeals(const TGridSelectionInput& Input,
                                                       TFilterReportTrade& Filter);
// Local paging only; each order taken gets the coverage positions grid's parameter set.
std::vector<Structure::TSimpleOrder*> CollectCoveragePositions(const TGridSelectionInput& Input);
std::vector<Structure::TSimpleOrder*> CollectCoverageHedgePositions(const TGridSelectionInput& Input);
// Every position and pending order of Orders gets that parameter set.
void SetAdditionalParameters(const std::vector<Structure::TSimpleOrder*>& Orders,
                             Structure::TAdditionalParametersSet Parameters);

// --- the search box ---

// The keyword is matched literally and without regard to case. Non-exact: some word of the key
// (split at blanks) lies in some chosen field. Exact: some chosen field is the whole key, or, with
// the account number chosen, the number is one of the words.
bool TraderMatchesSearch(const Structure::TTrader* Trader, const TSelectionSearch& Search,
                         const TFilterSearchFields& Fields);
// Some word lies in some field.
bool SearchFieldsMatch(const QStringList& Fields, const QStringList& Words);

// --- the single tests ---

// The chosen group of a page: the model group of that name; none for an empty or unknown name.
const Structure::TGroup* ChosenGroup(const Structure::TData& Data, const QString& GroupName);
// The equity the amount choices and the client type read; an account without a positions list has
// only its balance.
double SelectionEquity(const Structure::TTrader& Trader);
// Amount choice: 0 every account, 1 equity >= 300, 2 >= 1000, 3 <= 300, 4 <= 1000, other none.
bool BalanceMatches(int Balance, double Equity);
// Money-out and profitable choices: 0 every account, 1 the sum > 0, 2 the sum <= 0, other none.
bool SumChoiceMatches(int Choice, double Sum);

bool ClientTypeMatches(const Structure::TTrader& Trader, TClientType ClientType);
// Chosen: the page's chosen group (ChosenGroup), none for every group.
bool RegistrationDateAndGroupMatch(const Structure::TTrader& Trader, const TDateFilter& Period,
                                   const Structure::TGroup* Chosen);
bool RegistrationTraderMatches(const TGridSelectionInput& Input, const Structure::TTrader& Trader,
                               const Structure::TGroup* Chosen);
bool OnlineTraderMatchesStatus(const Structure::TTrader& Trader, TOnlineStatuses Status);
bool TraderInGroupID(const Structure::TData& Data, const Structure::TTrader& Trader, int GroupID);
bool OnlineTraderMatches(const TGridSelectionInput& Input, const Structure::TTrader& Trader, int GroupID);
bool TradeBalanceMatches(const TFilterTrade& Filter, const Structure::TTrader& Trader);
bool TradeMoneyMatches(const TFilterTrade& Filter, const Structure::TTrader& Trader);
bool TradeProfitableMatches(const TFilterTrade& Filter, const Structure::TTrader& Trader);
bool TradeDateAndGroupMatch(const TFilterTrade& Filter, const Structure::TTrader& Trader,
                            const Structure::TGroup* Chosen);
bool TradeTraderMatches(const TGridSelectionInput& Input, const Structure::TTrader& Trader,
                        const Structure::TGroup* Chosen);
bool CoverageMoneyMatches(const TFilterHedge& Filter, const Structure::TTrader& Trader);
bool CoverageProfitableMatches(const TFilterHedge& Filter, const Structure::TTrader& Trader);
bool CoverageHedgedMatches(const TFilterHedge& Filter, const Structure::TTrader& Trader);
bool ReportTraderGroupMatches(const Structure::TGroup* Chosen, const Structure::TTrader& Trader);
bool ReportAccountTraderMatches(const TGridSelectionInput& Input, const Structure::TTrader& Trader,
                                const Structure::TGroup* Chosen);
bool ReportTradeDealMatches(const Structure::TData& Data, const TFilterReportTrade& Filter,
                            const Structure::TDeal& Deal, const Structure::TGroup* Chosen);
// After the start, and before the end unless the end is 0 (no end); both strict.
bool ReportTradeDealDateMatches(const TDateFilter& Period, TDateTime CloseDate);
// The symbol filter is empty or the symbol, and the open date lies strictly inside the period.
bool CoveragePositionDateSymbolMatch(const TFilterCoveragePositions& Filter, const QString& SymbolName,
                                     TDateTime OpenDate);
bool CoverageHedgeTraderMatches(const TFilterCoverageHedgePositions& Filter,
                                const Structure::TTrader& Trader);

// The coverage positions' type choice over the type combo's items ("All", "Buy", "Sell", then the
// four pending-order kinds): TypeIndex 0 takes everything, else ItemText names the side or kind.
bool IsPositionTypeInFilter(int TypeIndex, const QString& ItemText, int TypeCode);
bool IsOrderTypeInFilter(int TypeIndex, const QString& ItemText, int Kind);
