// Account and group upkeep: what the decoders ask of the window when accounts are deleted or moved
// and when groups are renamed, deleted or the manager's groups change. Accounts leave every list
// that refers to them; the group filter combos of the pages and their filter records follow the
// groups.

#include "main/pages/AccountPages.h"

#include "main/Main.h"
#include "main/pages/ReportsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

// A group filter combo of a page and the filter record whose group it sets. The combos of pages
// not built yet are absent and skipped.
struct TGroupCombo {
    QComboBox* Combo;
    QString* GroupName;
    // Lists the groups that trade in money; lists the archived groups as well.
    bool WithMoneyGroups;
    bool WithArchived;
};

QList<TGroupCombo> GroupCombos(TMainForm& M) {
    auto Named = [&M](const char* Name) { return M.findChild<QComboBox*>(QLatin1String(Name)); };
    const TGroupCombo All[] = {
        {Named("RegistrationGroupCmb"), &M.FilterRegistration.GroupName, true, false},
        {Named("OnlineGroupCmb"), &M.FilterOnline.GroupName, true, false},
        {Named("TradeGroupsCmb"), &M.FilterTrade.GroupName, true, false},
        {Named("ReportTradeGroupsCmb"), &M.ReportsPage->FilterReportTrade.GroupName, true, false},
        {Named("ReportAccountGroupsCmb"), &M.ReportsPage->FilterReportAccount.GroupName, true, false},
        {Named("RiskDeskAccountsGroupComboBox"), &M.Filters.FilterRiskDeskAccounts.GroupName, false, false},
        {Named("CoveragePositionsGroupCmbx"), &M.FilterCoveragePositions.GroupName, false, false},
        {Named("CoverageGroupsCmb"), &M.FilterHedge.GroupName, false, false},
        {Named("CoverageHedgePositionsGroupCmbx"), &M.FilterCoverageHedgePositions.GroupName, false, false},
        {Named("RiskDeskDealsGroupCmbx"), &M.Filters.FilterRiskDeskDeals.GroupName, false, false},
        {Named("HedgeSymbolsGroupCmbx"), &M.FilterHedgeSymbols.GroupName, false, false},
        {Named("RestoreAccountsFilterGroup"), &M.FilterRestoreAccounts.GroupName, true, true},
    };
    QList<TGroupCombo> Built;
    for (const TGroupCombo& C : All)
        if (C.Combo)
            Built << C;
    return Built;
}

void RefillGroupCombo(TMainForm& M, const TGroupCombo& C, const QString& GroupName) {
    FillGroupsCombo(C.Combo, *M.Data, true, GroupName, C.WithMoneyGroups,
                    C.WithArchived ? &M.ArchivedGroups : nullptr);
}

// The combo back to "All", its record to "All" too.
void ResetGroupFilterCombo(TMainForm& M, const TGroupCombo& C) {
    RefillGroupCombo(M, C, QString());
    C.Combo->setCurrentIndex(C.Combo->count() > 0 ? 0 : -1);
    *C.GroupName = cAllGroup;
}

bool ShowsAll(const QComboBox* Combo) {
    return Combo->currentIndex() < 0 || Combo->currentText() == cAllGroup;
}

} // namespace

// --- accounts ---

void TAccountPages::DeleteTrader(int IDClient) {
    Structure::TGroups* Groups = MF.Data->Groups();
    int GroupID = Groups->GetFindGroupID(IDClient);
    if (GroupID == -1)
        GroupID = MF.ArchivedGroups.GetFindGroupID(IDClient);
    if (Structure::TGroup* Group = Groups->GetByID(GroupID))
        Group->DelClientInList(IDClient);
    Structure::TTrader* Trader = MF.Data->MainFilter()->GetTraderByID(IDClient);
    // Its page positions go while the account still exists.
    if (Trader && !MF.LocalPagination)
        DeleteAllPaginationPositionsForTrader(Trader);
    // Out of every filter; the main filter frees it. An account not loaded frees nothing.
    if (Trader)
        MF.Data->Filters()->DeleteTrader(IDClient);
    DeleteTraderFromTradersIDs(IDClient);
    // A deleted account is no longer chosen, on whatever page it was ticked.
    for (QHash<int, bool>* Ticked :
         {&StateCheckBoxRegistrationAccounts, &StateCheckBoxOnlineAccounts, &StateCheckBoxTradeAccounts})
        Ticked->remove(IDClient);
    UpdateSelectedAccountsLabel();
}

void TAccountPages::DeleteTraderServerPagination(int TraderID, int OldGroupID) {
    TServerPaginator* SP = MF.ServerPaging();
    if (!SP)
        return;
    const QString PageGroup = SP->GetCurrentGridGroupName();
    if (PageGroup.isEmpty())
        return;
    Structure::TGroup* Old = MF.Data->Groups()->GetByID(OldGroupID);
    if (!Old || Old->Name != PageGroup)
        return;
    // The account left the group the page shows.
    if (!MF.Data->MainFilter()->GetTraderByID(TraderID))
        return;
    Old->DelClientInList(TraderID);
    MF.Data->Filters()->DeleteTrader(TraderID);
    DeleteTraderFromTradersIDs(TraderID);
}

void TAccountPages::DeleteTraderFromTradersIDs(int TraderID) {
    const auto At = std::find(MF.TradersIDs.begin(), MF.TradersIDs.end(), TraderID);
    if (At != MF.TradersIDs.end())
        MF.TradersIDs.erase(At);
    // No account left to report on.
    if (MF.TradersIDs.empty()) {
        MF.ReportsPage->ReportTradeDownloadButton->setEnabled(false);
        MF.ReportsPage->ReportAccountDownloadButton->setEnabled(false);
    }
}

void TAccountPages::DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) {
    if (!Trader)
        return;
    const int ID = Trader->ID();
    bool Emptied = false;
    for (auto I = MF.PaginationPositions.size(); I-- > 0;) {
        if (MF.PaginationPositions[I].TraderID != ID)
            continue;
        MF.PaginationPositions.erase(MF.PaginationPositions.begin() + std::ptrdiff_t(I));
        Emptied = Emptied || MF.PaginationPositions.empty();
    }
    // The page in view lost its last row: it is asked for again, once.
    if (Emptied)
        if (TServerPaginator* SP = MF.ServerPaging(); SP && SP->CurrentGridType() == sCoveragePositions)
            SP->BeginPage({sCoveragePositions});
}

int TAccountPages::CalculateAllPositionsCount() {
    int Count = 0;
    const Structure::TMainFilter* Main = MF.Data->MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        Structure::TTrader* Trader = Main->GetTrader(I);
        if (Trader->Positions)
            Count += Trader->Positions->Count();
        if (Trader->PendingOrders)
            Count += Trader->PendingOrders->Count();
        if (Trader->OptionPositions)
            Count += Trader->OptionPositions->Length();
    }
    return Count;
}

void TAccountPages::AllLinkTraderGroup(bool IsRelink) {
    Structure::TGroups* Groups = MF.Data->Groups();
    const Structure::TMainFilter* Main = MF.Data->MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        Structure::TTrader* Account = Main->GetTrader(I);
        if (Account->GroupID == -1 || (!IsRelink && Account->Group))
            continue;
        Structure::TGroup* Group = Groups->GetByID(Account->GroupID);
        Account->Group = Group;
        if (Group && !Group->TraderInFilter(Account->ID()))
            Group->AddClientInList(Account->ID());
    }
    // Archived accounts keep their old link when their group is no longer listed.
    for (int I = 0; I < MF.ArchivedTraders.Count(); ++I) {
        Structure::TTrader* Account = MF.ArchivedTraders.GetTrader(I);
        if (Account->GroupID == -1 || (!IsRelink && Account->Group))
            continue;
        // One archived with its group keeps that group: a new group may take the same ID.
        if (const Structure::TGroup* Own = Account->Group.get();
            Own && Own == MF.ArchivedGroups.GetByID(Account->GroupID))
            continue;
        if (Structure::TGroup* Group = Groups->GetByID(Account->GroupID))
            Account->Group = Group;
    }
}

void TAccountPages::AllLinkTraderDeals() {
    const Structure::TMainFilter* Main = MF.Data->MainFilter();
    MF.Data->Deals()->ForEach([Main](Structure::TDeal* Deal) {
        if (Deal)
            Deal->Client = Main->GetTraderByID(Deal->TraderID);
    });
}

// --- groups in the filter combos ---

void TAccountPages::UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName) {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    // The group is renamed already, so a combo still shows its old description: the new one with
    // the old name in front (or the plain old name).
    const QString NewText = GetGroupDescription(Groups, GroupName);
    const QString OldText =
        NewText.startsWith(GroupName) ? OldGroupName + NewText.mid(GroupName.size()) : QString();
    for (const TGroupCombo& C : GroupCombos(MF)) {
        const QString Shown = C.Combo->currentText();
        const bool ShowsRenamed =
            !ShowsAll(C.Combo) &&
            ((!OldText.isEmpty() && Shown.compare(OldText, Qt::CaseInsensitive) == 0) ||
             Shown == OldGroupName || GetFilterGroupName(C.Combo, Groups) == OldGroupName);
        if (!ShowsRenamed)
            continue;
        RefillGroupCombo(MF, C, GroupName);
        const int At = C.Combo->findText(NewText);
        if (At >= 0)
            C.Combo->setCurrentIndex(At);
        *C.GroupName = GroupName;
    }
}

void TAccountPages::ResetGroupNameFilterCmb() {
    const Structure::TGroups& Groups = *MF.Data->Groups();
    for (const TGroupCombo& C : GroupCombos(MF)) {
        if (ShowsAll(C.Combo) || Groups.GetByCharactersDescription(C.Combo->currentText()))
            continue;
        // A stored group shown by name before the groups were known.
        const QString Text = C.Combo->currentText();
        const QString Description = GetGroupDescription(Groups, *C.GroupName);
        if (Text == *C.GroupName && C.Combo->count() == 1 && !Description.isEmpty()) {
            C.Combo->setItemText(0, Description);
            C.Combo->setCurrentIndex(0);
        } else {
            ResetGroupFilterCombo(MF, C);
        }
    }
}

void TAccountPages::ResetDeletedGroupInFilters(const QString& GroupIDText) {
    bool IsNumber = false;
    const int ID = GroupIDText.trimmed().toInt(&IsNumber);
    if (!IsNumber || ID < 0)
        return;
    const Structure::TGroup* Group = MF.Data->Groups()->GetByID(ID);
    if (!Group)
        return;
    // A combo shows the group's description (or its plain name before the groups were known).
    const QString Name = Group->Name;
    const QString Description = Group->GetCharactersDescription();
    for (const TGroupCombo& C : GroupCombos(MF)) {
        const QString Shown = C.Combo->currentText();
        if (!ShowsAll(C.Combo) && (Shown.compare(Description, Qt::CaseInsensitive) == 0 || Shown == Name))
            ResetGroupFilterCombo(MF, C);
    }
}
