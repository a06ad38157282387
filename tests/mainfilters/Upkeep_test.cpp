// Account and group upkeep of the main window: accounts leaving every list, the loaded-account IDs
// and the report buttons, the positions of a server page, the group links, and the group filter
// combos with their filter records after a group is renamed, deleted or the manager's groups change.
// A small model of three groups and four accounts; the combos of pages not built yet are absent.

#include "main/parts/MainStatusBar.h"
#include "main/Main_fixture.h"
#include "main/pages/AccountPages.h"
#include "main/pages/ReportsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/mrServerPagination.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainPaging.h"
#include "model/Structure.h"

#include <QPushButton>

namespace {

using Structure::TGroup;
using Structure::TTrader;

} // namespace

class UpkeepTest : public MainWindowTest {
protected:
    void SetUp() override {
        Create();
        AddGroup(1, "Real", false);
        AddGroup(2, "Demo", true);
        AddGroup(3, "Gold", false);
        // Accounts 11 and 12 in Real, 21 in Demo, 31 in Gold.
        for (auto [ID, Group] : {std::pair{11, 1}, {12, 1}, {21, 2}, {31, 3}})
            AddAccount(ID, Group);
        Main->Session().TradersIDs = {11, 12, 21, 31};
        Main->AccountPages->FillFilterCombos();
        Main->ReportsPage->ReportTradeDownloadButton->setEnabled(true);
        Main->ReportsPage->ReportAccountDownloadButton->setEnabled(true);
    }
    TGroup* AddGroup(int ID, const char* Name, bool Demo) {
        auto* G = new TGroup(ID);
        G->Name = QLatin1String(Name);
        G->GroupIsDemo = Demo;
        G->DepositCurrency = QStringLiteral("USD");
        return Main->Session().Data->Groups()->Add(G);
    }
    TTrader* AddAccount(int ID, int GroupID) {
        TTrader* T = Main->Session().Data->MainFilter()->AddTrader(ID);
        T->GroupID = GroupID;
        T->Group = Main->Session().Data->Groups()->GetByID(GroupID);
        T->Group->AddClientInList(ID);
        return T;
    }
    QString Description(int GroupID) const {
        return Main->Session().Data->Groups()->GetByID(GroupID)->GetCharactersDescription();
    }
    // The combo refilled and showing that group, and the record following it (as after a rebuild).
    void Show(QComboBox* Combo, QString& Record, int GroupID) {
        FillGroupsCombo(Combo, *Main->Session().Data, true, QString(), true, nullptr);
        Combo->setCurrentIndex(Combo->findText(Description(GroupID)));
        ASSERT_GE(Combo->currentIndex(), 0);
        Record = Main->Session().Data->Groups()->GetByID(GroupID)->Name;
    }
};

// --- accounts ---

TEST_F(UpkeepTest, DeleteTraderTakesTheAccountOutOfEveryListAndFreesOnlyALoadedOne) {
    struct TCase {
        const char* Name;
        int ID;
        bool Loaded;
        int GroupID; // whose member list held it
    };
    const TCase Cases[] = {
        {"loaded", 11, true, 1},
        // Listed by its group and among the IDs, but never loaded.
        {"not loaded", 77, false, 3},
    };
    Main->Session().Data->Groups()->GetByID(3)->AddClientInList(77);
    Main->Session().TradersIDs.push_back(77);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const int Loaded = Main->Session().Data->MainFilter()->Count();
        Main->Session().DeleteTrader(C.ID);
        EXPECT_FALSE(Main->Session().Data->Groups()->GetByID(C.GroupID)->TraderInFilter(C.ID));
        EXPECT_EQ(Main->Session().Data->MainFilter()->GetTraderByID(C.ID), nullptr);
        EXPECT_EQ(Main->Session().Data->MainFilter()->Count(), Loaded - (C.Loaded ? 1 : 0));
        EXPECT_EQ(std::count(Main->Session().TradersIDs.begin(), Main->Session().TradersIDs.end(), C.ID), 0);
        // Accounts remain: the report buttons stay.
        EXPECT_TRUE(Main->ReportsPage->ReportTradeDownloadButton->isEnabled());
    }
    // The other accounts are untouched.
    EXPECT_TRUE(Main->Session().Data->Groups()->GetByID(1)->TraderInFilter(12));
    EXPECT_NE(Main->Session().Data->MainFilter()->GetTraderByID(12), nullptr);
}

TEST_F(UpkeepTest, TheLastAccountGoneDisablesBothReportDownloadButtons) {
    for (int ID : {11, 12, 21}) {
        Main->Session().DeleteTrader(ID);
        EXPECT_TRUE(Main->ReportsPage->ReportTradeDownloadButton->isEnabled()) << ID;
    }
    Main->Session().DeleteTrader(31);
    EXPECT_TRUE(Main->Session().TradersIDs.empty());
    EXPECT_FALSE(Main->ReportsPage->ReportTradeDownloadButton->isEnabled());
    EXPECT_FALSE(Main->ReportsPage->ReportAccountDownloadButton->isEnabled());
}

TEST_F(UpkeepTest, DeleteTraderFromTradersIDsRemovesTheFirstEntryOnly) {
    struct TCase {
        std::vector<int> Before;
        int ID;
        std::vector<int> After;
        bool ButtonsOn;
    };
    const TCase Cases[] = {
        {{11, 12, 21}, 12, {11, 21}, true},
        {{11, 12, 11}, 11, {12, 11}, true},
        {{11}, 99, {11}, true},
        {{11}, 11, {}, false},
        // Already empty: the buttons go off all the same.
        {{}, 11, {}, false},
    };
    for (const TCase& C : Cases) {
        Main->Session().TradersIDs = C.Before;
        Main->ReportsPage->ReportTradeDownloadButton->setEnabled(true);
        Main->ReportsPage->ReportAccountDownloadButton->setEnabled(true);
        Main->AccountPages->DeleteTraderFromTradersIDs(C.ID);
        EXPECT_EQ(Main->Session().TradersIDs, C.After) << C.ID;
        EXPECT_EQ(Main->ReportsPage->ReportTradeDownloadButton->isEnabled(), C.ButtonsOn) << C.ID;
        EXPECT_EQ(Main->ReportsPage->ReportAccountDownloadButton->isEnabled(), C.ButtonsOn) << C.ID;
    }
}

TEST_F(UpkeepTest, TheLastPositionOfTheShownCoveragePageAsksForThePageOnce) {
    TFakeLink* Link = AttachLink();
    // Online: logged in, the symbols sent, the server's clock in the status bar.
    Main->Session().SetOnlineStatus();
    Main->Session().IsPushSymbolsParamsToServer = true;
    Main->Session().ServerTime = 46100.5;
    Main->StatusBar->UpdateStatusBarServerTime();
    ASSERT_TRUE(Main->Session().IsOnlineServerStatus());
    TServerPaginator* SP = Main->Paging->ServerPaging();
    // To the coverage positions page without a request, then server paging.
    SP->ChanceGrid(sCoveragePositions);
    SP->Entry(sCoveragePositions)->CurrentPage = 1; // a page is shown
    Main->Session().LocalPagination = false;
    Main->Session().PaginationPositions = {
        {11, 1, TPageItem::pkPosition}, {21, 2, TPageItem::pkPosition}, {11, 3, TPageItem::pkPendingOrder}};
    Link->Codes.clear();
    // Account 11 leaves two rows; one remains: nothing asked.
    Main->Session().DeleteAllPaginationPositionsForTrader(
        Main->Session().Data->MainFilter()->GetTraderByID(11));
    EXPECT_EQ(Main->Session().PaginationPositions, (std::vector<TPageItem>{{21, 2, TPageItem::pkPosition}}));
    Pump(20);
    EXPECT_TRUE(Link->Codes.isEmpty());
    // The last row goes: the page is asked for again, once.
    Main->Session().DeleteTrader(21);
    EXPECT_TRUE(Main->Session().PaginationPositions.empty());
    Pump(20);
    EXPECT_EQ(Link->Codes, QList<int>{1155});
    // Another grid in view: an emptied list asks for nothing.
    Main->Session().LocalPagination = true;
    SP->ChanceGrid(sTrade);
    Main->Session().LocalPagination = false;
    Main->Session().PaginationPositions = {{12, 5, TPageItem::pkPosition}};
    Link->Codes.clear();
    Main->Session().DeleteTrader(12);
    Pump(20);
    EXPECT_TRUE(Main->Session().PaginationPositions.empty());
    EXPECT_TRUE(Link->Codes.isEmpty());
}

TEST_F(UpkeepTest, AnAccountLeavingTheGroupOfTheServerPageIsDropped) {
    TServerPaginator* SP = Main->Paging->ServerPaging();
    Main->Session().LocalPagination = false;
    SP->WithGrid(SP->CurrentGridType(), [&] { SP->ChangeFiltr(ftGroupName, QStringLiteral("Real")); });
    // Moved from Gold: the page shows Real, it stays.
    Main->Session().DeleteTraderServerPagination(31, 3);
    EXPECT_NE(Main->Session().Data->MainFilter()->GetTraderByID(31), nullptr);
    // Moved out of Real: gone from the page's model.
    Main->Session().DeleteTraderServerPagination(11, 1);
    EXPECT_EQ(Main->Session().Data->MainFilter()->GetTraderByID(11), nullptr);
    EXPECT_FALSE(Main->Session().Data->Groups()->GetByID(1)->TraderInFilter(11));
    EXPECT_EQ(Main->Session().TradersIDs, (std::vector<int>{12, 21, 31}));
}

TEST_F(UpkeepTest, LinkingAccountsToGroupsRelinksOnlyWhenAsked) {
    TTrader* Unlinked = AddAccount(41, 1);
    Unlinked->Group = nullptr;
    Main->Session().Data->Groups()->GetByID(1)->DelClientInList(41);
    // 12 says Demo now but is still linked to Real.
    TTrader* Moved = Main->Session().Data->MainFilter()->GetTraderByID(12);
    Moved->GroupID = 2;
    Main->Session().AllLinkTraderGroup(false);
    EXPECT_EQ(Unlinked->Group.get(), Main->Session().Data->Groups()->GetByID(1));
    EXPECT_TRUE(Main->Session().Data->Groups()->GetByID(1)->TraderInFilter(41));
    EXPECT_EQ(Moved->Group.get(), Main->Session().Data->Groups()->GetByID(1));
    Main->Session().AllLinkTraderGroup(true);
    EXPECT_EQ(Moved->Group.get(), Main->Session().Data->Groups()->GetByID(2));
    EXPECT_TRUE(Main->Session().Data->Groups()->GetByID(2)->TraderInFilter(12));
}

TEST_F(UpkeepTest, ABlockLinksItsOwnAccountsAndLeavesTheOthersAsTheyWere) {
    Structure::TGroups& Groups = *Main->Session().Data->Groups();
    auto Unlinked = [&](Structure::TFilter& Filter, int ID, int GroupID) {
        TTrader* T = Filter.AddTrader(ID);
        T->GroupID = GroupID;
        return T;
    };
    TTrader* InBlock = Unlinked(*Main->Session().Data->MainFilter(), 41, 2);
    // Read in an earlier block before its group was listed.
    TTrader* Earlier = Unlinked(*Main->Session().Data->MainFilter(), 42, 9);
    AddGroup(9, "Late", false);
    TTrader* Archived = Unlinked(Main->Session().ArchivedTraders, 51, 3);
    // 12 says Demo now but is still linked to Real.
    TTrader* Moved = Main->Session().Data->MainFilter()->GetTraderByID(12);
    Moved->GroupID = 2;
    // 51 is archived, 77 is held nowhere.
    Main->Session().LinkTraderGroups({41, 12, 51, 77});
    EXPECT_EQ(InBlock->Group.get(), Groups.GetByID(2));
    EXPECT_TRUE(Groups.GetByID(2)->TraderInFilter(41));
    EXPECT_EQ(Moved->Group.get(), Groups.GetByID(1));
    EXPECT_FALSE(Groups.GetByID(2)->TraderInFilter(12));
    EXPECT_EQ(Earlier->Group.get(), nullptr);
    EXPECT_FALSE(Groups.GetByID(9)->TraderInFilter(42));
    EXPECT_EQ(Archived->Group.get(), nullptr);
    // The walk at the end of the load takes up the ones left.
    Main->Session().AllLinkTraderGroup(false);
    EXPECT_EQ(Earlier->Group.get(), Groups.GetByID(9));
    EXPECT_TRUE(Groups.GetByID(9)->TraderInFilter(42));
    EXPECT_EQ(Archived->Group.get(), Groups.GetByID(3));
    EXPECT_EQ(Moved->Group.get(), Groups.GetByID(1));
}

TEST_F(UpkeepTest, CalculateAllPositionsCountIsZeroWithoutPositions) {
    EXPECT_EQ(Main->AccountPages->CalculateAllPositionsCount(), 0);
}

// --- group filter combos ---

TEST_F(UpkeepTest, ARenamedGroupIsRenamedInTheCombosShowingIt) {
    Show(Main->AccountPages->RegistrationGroupCmb, Main->Filters.FilterRegistration.GroupName, 1);
    Show(Main->AccountPages->TradeGroupsCmb, Main->Filters.FilterTrade.GroupName, 3);
    // The model is renamed first, as the group message does.
    Main->Session().Data->Groups()->GetByID(1)->Name = QStringLiteral("Real Pro");
    Main->Session().UpdateGroupNameCmb(QStringLiteral("Real Pro"), QStringLiteral("Real"));
    EXPECT_EQ(Main->AccountPages->RegistrationGroupCmb->currentText(), Description(1));
    EXPECT_TRUE(Main->AccountPages->RegistrationGroupCmb->currentText().startsWith(QStringLiteral("Real Pro (")));
    EXPECT_EQ(Main->Filters.FilterRegistration.GroupName, QStringLiteral("Real Pro"));
    // A group no combo shows: nothing changes.
    const QString TradeShown = Main->AccountPages->TradeGroupsCmb->currentText();
    Main->Session().Data->Groups()->GetByID(2)->Name = QStringLiteral("Demo 2");
    Main->Session().UpdateGroupNameCmb(QStringLiteral("Demo 2"), QStringLiteral("Demo"));
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->currentText(), TradeShown);
    EXPECT_EQ(Main->Filters.FilterTrade.GroupName, QStringLiteral("Gold"));
    EXPECT_EQ(Main->AccountPages->OnlineGroupCmb->currentText(), cAllGroup);
    EXPECT_EQ(Main->Filters.FilterOnline.GroupName, QString());
}

TEST_F(UpkeepTest, TheManagersGroupsChangedResetsOnlyCombosOfGroupsGone) {
    Show(Main->AccountPages->RegistrationGroupCmb, Main->Filters.FilterRegistration.GroupName, 1);
    Show(Main->AccountPages->TradeGroupsCmb, Main->Filters.FilterTrade.GroupName, 3);
    // A stored group shown by name before the groups were known.
    ShowGroupInCombo(Main->AccountPages->OnlineGroupCmb, Structure::TGroups(), QStringLiteral("Demo"));
    Main->Filters.FilterOnline.GroupName = QStringLiteral("Demo");
    // Gold is no longer the manager's.
    Main->Session().Data->Groups()->DeleteFromObjectListByID(QStringLiteral("3"));
    Main->Session().ResetGroupNameFilterCmb();
    EXPECT_EQ(Main->AccountPages->RegistrationGroupCmb->currentText(), Description(1));
    EXPECT_EQ(Main->Filters.FilterRegistration.GroupName, QStringLiteral("Real"));
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->currentIndex(), 0);
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->currentText(), cAllGroup);
    EXPECT_EQ(Main->Filters.FilterTrade.GroupName, cAllGroup);
    EXPECT_EQ(Main->AccountPages->OnlineGroupCmb->currentText(), Description(2));
    EXPECT_EQ(Main->Filters.FilterOnline.GroupName, QStringLiteral("Demo"));
    // A name no group has any more, shown alone, goes back to "All" rather than to an empty item.
    ShowGroupInCombo(Main->AccountPages->OnlineGroupCmb, Structure::TGroups(), QStringLiteral("Gold"));
    Main->Filters.FilterOnline.GroupName = QStringLiteral("Gold");
    Main->Session().ResetGroupNameFilterCmb();
    EXPECT_EQ(Main->AccountPages->OnlineGroupCmb->currentText(), cAllGroup);
    EXPECT_EQ(Main->Filters.FilterOnline.GroupName, cAllGroup);
}

TEST_F(UpkeepTest, ADeletedGroupShownByACombosIsReallyReset) {
    Show(Main->AccountPages->RegistrationGroupCmb, Main->Filters.FilterRegistration.GroupName, 3);
    Show(Main->AccountPages->TradeGroupsCmb, Main->Filters.FilterTrade.GroupName, 1);
    ShowGroupInCombo(Main->AccountPages->OnlineGroupCmb, Structure::TGroups(), QStringLiteral("Gold"));
    Main->Filters.FilterOnline.GroupName = QStringLiteral("Gold");
    struct TCase {
        QString IDText;
        bool Resets;
    };
    // No number, a negative one and an ID no group has change nothing.
    for (const TCase& C : {TCase{QStringLiteral("x"), false}, TCase{QStringLiteral("-3"), false},
                           TCase{QStringLiteral("9"), false}, TCase{QStringLiteral("3"), true}}) {
        Main->Session().ResetDeletedGroupInFilters(C.IDText);
        // The combo showing Gold's description and the one showing its name.
        EXPECT_EQ(Main->AccountPages->RegistrationGroupCmb->currentText() == cAllGroup, C.Resets) << C.IDText.toStdString();
        EXPECT_EQ(Main->AccountPages->OnlineGroupCmb->currentText() == cAllGroup, C.Resets) << C.IDText.toStdString();
    }
    EXPECT_EQ(Main->Filters.FilterRegistration.GroupName, cAllGroup);
    EXPECT_EQ(Main->Filters.FilterOnline.GroupName, cAllGroup);
    // The combo of another group keeps it.
    EXPECT_EQ(Main->AccountPages->TradeGroupsCmb->currentText(), Description(1));
    EXPECT_EQ(Main->Filters.FilterTrade.GroupName, QStringLiteral("Real"));
}
