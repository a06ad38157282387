// Account and group upkeep: what the decoders ask of the window when accounts are deleted or moved
// and when groups are renamed, deleted or the manager's groups change. Accounts leave every list
// that refers to them; the group filter combos of the pages and their filter records follow the
// groups.

#include "main/pages/AccountPages.h"

#include "main/parts/FilterComboBox.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/mrServerPagination.h"
#include "model/GroupLinks.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

bool ShowsAll(const QComboBox* Combo) {
    return Combo->currentIndex() < 0 || Combo->currentText() == cAllGroup;
}

} // namespace

// The account tabs' group combos first, then the other pages' that are built.
QList<TAccountPages::TGroupCombo> TAccountPages::GroupCombos() {
    QList<TGroupCombo> Built;
    for (const TGroupCombo& C :
         {TGroupCombo{RegistrationGroupCmb, &FilterRegistration.GroupName, true, false},
          TGroupCombo{OnlineGroupCmb, &FilterOnline.GroupName, true, false},
          TGroupCombo{TradeGroupsCmb, &FilterTrade.GroupName, true, false}})
        if (C.Combo)
            Built << C;
    if (FShell.OtherGroupCombos)
        for (const TGroupCombo& C : FShell.OtherGroupCombos())
            if (C.Combo)
                Built << C;
    return Built;
}

void TAccountPages::RefillGroupCombo(const TGroupCombo& C, const QString& GroupName) {
    FillGroupsCombo(C.Combo, *FContext.Data(), true, GroupName, C.WithMoneyGroups,
                    C.WithArchived ? &FContext.Session().ArchivedGroups : nullptr);
}

// The combo back to "All", its record to "All" too.
void TAccountPages::ResetGroupFilterCombo(const TGroupCombo& C) {
    RefillGroupCombo(C, QString());
    C.Combo->setCurrentIndex(C.Combo->count() > 0 ? 0 : -1);
    *C.GroupName = cAllGroup;
}

// --- accounts ---

void TAccountPages::DeleteTrader(int IDClient) {
    Structure::TGroups* Groups = FContext.Data()->Groups();
    int GroupID = Groups->GetFindGroupID(IDClient);
    if (GroupID == -1)
        GroupID = FContext.Session().ArchivedGroups.GetFindGroupID(IDClient);
    if (Structure::TGroup* Group = Groups->GetByID(GroupID))
        Group->DelClientInList(IDClient);
    Structure::TTrader* Trader = FContext.Data()->MainFilter()->GetTraderByID(IDClient);
    // Its page positions go while the account still exists.
    if (Trader && !FContext.LocalPagination())
        DeleteAllPaginationPositionsForTrader(Trader);
    // Out of every filter; the main filter frees it. An account not loaded frees nothing.
    if (Trader)
        FContext.Data()->Filters()->DeleteTrader(IDClient);
    DeleteTraderFromTradersIDs(IDClient);
    // A deleted account is no longer chosen, on whatever page it was ticked.
    for (QHash<int, bool>* Ticked :
         {&StateCheckBoxRegistrationAccounts, &StateCheckBoxOnlineAccounts, &StateCheckBoxTradeAccounts})
        Ticked->remove(IDClient);
    UpdateSelectedAccountsLabel();
}

void TAccountPages::DeleteTraderServerPagination(int TraderID, int OldGroupID) {
    TServerPaginator* SP = FShell.ServerPaging();
    if (!SP)
        return;
    const QString PageGroup = SP->GetCurrentGridGroupName();
    if (PageGroup.isEmpty())
        return;
    Structure::TGroup* Old = FContext.Data()->Groups()->GetByID(OldGroupID);
    if (!Old || Old->Name != PageGroup)
        return;
    // The account left the group the page shows.
    if (!FContext.Data()->MainFilter()->GetTraderByID(TraderID))
        return;
    Old->DelClientInList(TraderID);
    FContext.Data()->Filters()->DeleteTrader(TraderID);
    DeleteTraderFromTradersIDs(TraderID);
}

void TAccountPages::DeleteTraderFromTradersIDs(int TraderID) {
    std::vector<int>& IDs = FContext.Session().TradersIDs;
    const auto At = std::find(IDs.begin(), IDs.end(), TraderID);
    if (At != IDs.end())
        IDs.erase(At);
    // No account left to report on.
    if (IDs.empty())
        FShell.ReportDownloadsEnabled(false);
}

void TAccountPages::DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader) {
    if (!Trader)
        return;
    const int ID = Trader->ID();
    bool Emptied = false;
    std::vector<TPageItem>& Positions = FContext.Session().PaginationPositions;
    for (auto I = Positions.size(); I-- > 0;) {
        if (Positions[I].TraderID != ID)
            continue;
        Positions.erase(Positions.begin() + std::ptrdiff_t(I));
        Emptied = Emptied || Positions.empty();
    }
    // The page in view lost its last row: it is asked for again, once.
    if (Emptied)
        if (TServerPaginator* SP = FShell.ServerPaging(); SP && SP->CurrentGridType() == sCoveragePositions)
            SP->BeginPage({sCoveragePositions});
}

int TAccountPages::CalculateAllPositionsCount() {
    int Count = 0;
    const Structure::TMainFilter* Main = FContext.Data()->MainFilter();
    for (int I = 0; I < Main->Count(); ++I) {
        Structure::TTrader* Trader = Main->GetTrader(I);
        if (Trader->Positions)
            Count += Trader->Positions->Count();
        Count += Trader->PendingOrders->Count();
        Count += Trader->OptionPositions->Length();
    }
    return Count;
}

void TAccountPages::AllLinkTraderGroup(bool IsRelink) {
    Structure::LinkAllAccountsToGroups(*FContext.Data()->MainFilter(), *FContext.Data()->Groups(),
                                       FContext.Session().ArchivedTraders, FContext.Session().ArchivedGroups,
                                       IsRelink);
}

void TAccountPages::LinkTraderGroups(const QList<int>& IDs) {
    Structure::LinkAccountsToGroups(*FContext.Data()->MainFilter(), *FContext.Data()->Groups(), IDs);
}

void TAccountPages::AllLinkTraderDeals() {
    const Structure::TMainFilter* Main = FContext.Data()->MainFilter();
    FContext.Data()->Deals()->ForEach([Main](Structure::TDeal* Deal) {
        if (Deal)
            Deal->Client = Main->GetTraderByID(Deal->TraderID);
    });
}

// --- groups in the filter combos ---

void TAccountPages::UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName) {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    // The group is renamed already, so a combo still shows its old description: the new one with
    // the old name in front (or the plain old name).
    const QString NewText = GetGroupDescription(Groups, GroupName);
    const QString OldText =
        NewText.startsWith(GroupName) ? OldGroupName + NewText.mid(GroupName.size()) : QString();
    for (const TGroupCombo& C : GroupCombos()) {
        const QString Shown = C.Combo->currentText();
        const bool ShowsRenamed =
            !ShowsAll(C.Combo) &&
            ((!OldText.isEmpty() && Shown.compare(OldText, Qt::CaseInsensitive) == 0) ||
             Shown == OldGroupName || GetFilterGroupName(C.Combo, Groups) == OldGroupName);
        if (!ShowsRenamed)
            continue;
        RefillGroupCombo(C, GroupName);
        const int At = C.Combo->findText(NewText);
        if (At >= 0)
            C.Combo->setCurrentIndex(At);
        *C.GroupName = GroupName;
    }
}

void TAccountPages::ResetGroupNameFilterCmb() {
    const Structure::TGroups& Groups = *FContext.Data()->Groups();
    for (const TGroupCombo& C : GroupCombos()) {
        if (ShowsAll(C.Combo) || Groups.GetByCharactersDescription(C.Combo->currentText()))
            continue;
        // A stored group shown by name before the groups were known.
        const QString Text = C.Combo->currentText();
        const QString Description = GetGroupDescription(Groups, *C.GroupName);
        if (Text == *C.GroupName && C.Combo->count() == 1 && !Description.isEmpty()) {
            C.Combo->setItemText(0, Description);
            C.Combo->setCurrentIndex(0);
        } else {
            ResetGroupFilterCombo(C);
        }
    }
}

void TAccountPages::ResetDeletedGroupInFilters(const QString& GroupIDText) {
    bool IsNumber = false;
    const int ID = GroupIDText.trimmed().toInt(&IsNumber);
    if (!IsNumber || ID < 0)
        return;
    const Structure::TGroup* Group = FContext.Data()->Groups()->GetByID(ID);
    if (!Group)
        return;
    // A combo shows the group's description (or its plain name before the groups were known).
    const QString Name = Group->Name;
    const QString Description = Group->GetCharactersDescription();
    for (const TGroupCombo& C : GroupCombos()) {
        const QString Shown = C.Combo->currentText();
        if (!ShowsAll(C.Combo) && (Shown.compare(Description, Qt::CaseInsensitive) == 0 || Shown == Name))
            ResetGroupFilterCombo(C);
    }
}
