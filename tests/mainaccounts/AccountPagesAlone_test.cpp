// The account tabs built alone over the pages' context and stand-in hooks, with no main window
// behind them: the grids, search boxes, load buttons, filter lists and rows-per-page box they build
// into the shell's holders, and the filters and the search choosing the accounts each grid shows
// from a small model, through the real sort thread.

#include "main/Main_fixture.h"
#include "main/PageAlone_fixture.h"
#include "messages/Messages_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Combos.h"
#include "grids/SortThread.h"
#include "grids/mrPaginator.h"
#include "main/parts/FilterComboBox.h"
#include "main/pages/AccountPages.h"
#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace Structure;

// The paginator and the sort manager as the shell has them: the sorted rows go back to the page.
class TSortShell : public IPaginatorHost, public ISortHost {
public:
    // IPaginatorHost
    int MainTabIndex() override { return Tab; }
    bool IsSubPageActive(TGridType) override { return false; }
    void SetPageBarCurrentPage(int) override {}
    void RefreshOrAddQueueGrid(TGridType) override {}
    void RefreshGrid(TGridType) override {}
    // ISortHost
    void FillSortedGrid(const TSortedRows& Rows) override {
        QVector<qint64> IDs;
        for (int ID : Rows.IDs)
            IDs.append(ID);
        Page->FillSortedAccountGrid(Rows.GridType, IDs);
        ++Fills;
    }
    bool LocalPagination() override { return true; }
    TStringGrid* SortableGrid(TGridType GridType) override {
        return GridType == sRegistration ? Page->RegistrationGrid
               : GridType == sOnline     ? Page->OnlineGrid
               : GridType == sTrade      ? Page->TradeGrid
                                         : nullptr;
    }
    bool IsProfitInMoney(TGridType) override { return true; }
    QString CountLinesText() override { return QStringLiteral("50"); }
    TGridType GridTypeOnActiveTab() override {
        return Tab == 1 ? sOnline : Tab == 2 ? sTrade : sRegistration;
    }
    void SetPageCount(int) override {}
    void SetAccountsCountText(const QString&) override {}
    void ShowSortPreloader() override {}
    void HidePreloader() override {}
    void ServerPaginatorSort(int) override {}
    void ReplayMessage(TBaseMessage&) override {}

    TAccountPages* Page = nullptr;
    // The account tab in view (0 registration, 1 online, 2 trade): the paginator pages its grid.
    int Tab = 0;
    int Fills = 0;
};

class AccountPagesAloneTest : public MainWindowTest {
protected:
    AccountPagesAloneTest() : Window(Session), Context(Session, Window, Shell) {
        BuildModel();
        Records.SearchFields.IsOnFullName = true;
        Page = std::make_unique<TAccountPages>(Context,
                                               TAccountPages::TRecords{Records.Registration, Records.Online,
                                                                       Records.Trade, Records.SearchFields,
                                                                       Records.ReportAccount},
                                               RecordingShell());
        Sorts.Page = Page.get();

        // The shell's tab panels, tool strips and the trade tab's splitter, stacked in one window.
        auto* Column = new QVBoxLayout(&Window.Widget);
        Column->setContentsMargins(0, 0, 0, 0);
        for (int Tab = 0; Tab < 3; ++Tab) {
            auto* Panel = new QWidget(&Window.Widget);
            auto* L = new QVBoxLayout(Panel);
            L->setContentsMargins(0, 0, 0, 0);
            L->setSpacing(0);
            Holders.ToolStrips[Tab] = PageWidgets::ToolStrip(QStringLiteral("Strip%1").arg(Tab), Panel);
            L->addWidget(Holders.ToolStrips[Tab]);
            if (Tab < 2) {
                Holders.GridHolders[Tab] = Panel;
            } else {
                Splitter = new QSplitter(Qt::Vertical, Panel);
                L->addWidget(Splitter, 1);
                Holders.GridHolders[Tab] = Splitter;
            }
            Column->addWidget(Panel, 1);
        }
        Page->CreateControls(Holders);
        PaginatorPnl = new QWidget(&Window.Widget);
        CountLbl = new QLabel(PaginatorPnl);
        Column->addWidget(PaginatorPnl);
        Page->CreateAccountTabControls(PaginatorPnl, CountLbl);
        Page->CreateFilterControls();
        Page->CreateFills();
        // The Yes/No lists get their items with the window's captions.
        for (QComboBox* Combo :
             {static_cast<QComboBox*>(Page->IsClientCmb), static_cast<QComboBox*>(Page->OnlineOnlineCmb),
              static_cast<QComboBox*>(Page->TradeMoneyOutedCmb),
              static_cast<QComboBox*>(Page->TradeProfitableCmb)})
            Combo->addItems({cAllGroup, CWCtYes, CWCtNO});
        Page->FillFilterCombos();
        // Heads of a few columns, as the window's grid heads give them.
        for (TStringGrid* Grid : {Page->RegistrationGrid, Page->OnlineGrid, Page->TradeGrid}) {
            const QStringList Head = {QString(), cWCTOperationNumberOperation, cWCTAccountListFormFIO,
                                      cMGroup};
            Grid->SetAllColCount(int(Head.size()));
            for (int I = 0; I < Head.size(); ++I)
                Grid->SetCells(I, 0, Head[I]);
        }
        Window.Widget.resize(1280, 800);
    }

    // Two groups, a live and a demo one, of two accounts each; one account of each is online.
    void BuildModel() {
        TData& Data = Session.OwnData;
        const struct {
            int ID;
            const char* Name;
            bool Demo;
        } Groups[] = {{1, "Real", false}, {2, "Trial", true}};
        for (const auto& G : Groups) {
            auto* Group = new TGroup;
            Group->ID = G.ID;
            Group->Name = QLatin1String(G.Name);
            Group->GroupIsDemo = G.Demo;
            Data.Groups()->Add(Group);
        }
        const struct {
            int ID;
            int Group;
            const char* Surname;
            bool Online;
        } Accounts[] = {{101, 1, "Smith", false},
                        {102, 1, "Jones", true},
                        {103, 2, "Smithers", false},
                        {104, 2, "Brown", true}};
        for (const auto& A : Accounts) {
            TTrader* T = Data.MainFilter()->AddTrader(A.ID);
            T->Group = Data.Groups()->GetByID(A.Group);
            T->GroupID = A.Group;
            T->Surname = QLatin1String(A.Surname);
            T->SetOnlineStatus(A.Online);
            Data.Groups()->GetByID(A.Group)->AddClientInList(A.ID);
        }
    }

    TAccountPages::TShell RecordingShell() {
        TAccountPages::TShell S;
        S.ActiveTab = [this] { return Sorts.Tab; };
        S.SortManager = [this] { return &Sort; };
        S.ServerPaging = [] { return nullptr; };
        S.Paginator = [this] { return &Paging; };
        S.UpdateAutomaticSort = [](bool) {};
        S.SetAllFilters = [] {};
        S.EnterStopRefreshGrid = [] {};
        S.ExitStopRefreshGrid = [] {};
        S.RefreshOnMessage = [](int) {};
        S.ShowPreloader = [](int, int, std::function<void()>) {};
        S.HidePreloader = [] {};
        S.ShowNotification = [] {};
        S.CanSendMetric = [] { return false; };
        S.SendMetric = [](const QString&) {};
        S.TradeAccountChosen = [](bool) {};
        S.ReportDownloadsEnabled = [this](bool Any) {
            Asked << QStringLiteral("ReportDownloads %1").arg(Any);
        };
        S.OtherGroupCombos = [] { return QList<TAccountPages::TGroupCombo>(); };
        S.ShowOtherFilters = [] {};
        S.OtherSearchEdit = [] { return nullptr; };
        return S;
    }

    // The combo at the item of that group (by its name); none: at "All".
    void ChooseGroup(QComboBox* Combo, const QString& Name) {
        for (int I = 0; I < Combo->count(); ++I) {
            Combo->setCurrentIndex(I);
            if (GetSelectedGroupName(Combo, *Session.OwnData.Groups()) == Name)
                return;
        }
        ADD_FAILURE() << "no item of group " << Name.toStdString();
    }

    // The accounts the grid shows after a rebuild on its tab, as the refresh tick does it.
    QList<qint64> Rebuilt(TGridType GridType) {
        Sorts.Tab = GridType == sOnline ? 1 : GridType == sTrade ? 2 : 0;
        const int Before = Sorts.Fills;
        Page->ReadFilterControls(GridType);
        Page->RefreshAccountGrid(GridType);
        EXPECT_TRUE(PumpUntil([&] { return Sorts.Fills > Before; }));
        TStringGrid* Grid = Sorts.SortableGrid(GridType);
        QList<qint64> IDs(Grid->RowKeys().cbegin(), Grid->RowKeys().cend());
        std::sort(IDs.begin(), IDs.end());
        return IDs;
    }

    TRecordingMainForm Session;
    TPageAloneWindow Window;
    TPageAloneShell Shell;
    TPageContext Context;
    struct {
        TFilterRegistration Registration;
        TFilterOnline Online;
        TFilterTrade Trade;
        TFilterSearchFields SearchFields;
        TFilterReportAccount ReportAccount;
    } Records;
    TSortShell Sorts;
    TPaginator Paging{&Sorts};
    TSortManager Sort{&Sorts, &Paging};
    std::unique_ptr<TAccountPages> Page;
    TAccountPages::THolders Holders;
    QSplitter* Splitter = nullptr;
    QWidget* PaginatorPnl = nullptr;
    QLabel* CountLbl = nullptr;
    QStringList Asked;
};

} // namespace

TEST_F(AccountPagesAloneTest, BuildsEachTabIntoItsHoldersUnderTheNamesTheProfileKnows) {
    const struct {
        TStringGrid* Grid;
        const char* GridName;
        QPushButton* Load;
        const char* LoadName;
        const char* SearchName;
        QVector<TFilterComboBox*> Filters;
    } Tabs[] = {
        {Page->RegistrationGrid,
         "RegistrationGrid",
         Page->RegistrationDowloadBtn,
         "RegistrationDowloadBtn",
         "SearchInRegistrationEdt",
         {Page->RegistrationGroupCmb, Page->RegistrationGroupTypeCmb, Page->PeriodRegistrationsCmb,
          Page->IsClientCmb}},
        {Page->OnlineGrid,
         "OnlineGrid",
         Page->OnlineDowloadBtn,
         "OnlineDowloadBtn",
         "SearchInOnlineEdt",
         {Page->OnlineGroupCmb, Page->OnlineOnlineCmb, Page->OnlineGroupTypeCmb}},
        {Page->TradeGrid,
         "TradeGrid",
         Page->TradeDowloadBtn,
         "TradeDowloadBtn",
         "SearchInTradeEdt",
         {Page->TradeGroupsCmb, Page->TradeGroupTypeCmb, Page->TradeDepositCmb,
          Page->TradeRegistrationPeriodCmb, Page->TradeMoneyOutedCmb, Page->TradeProfitableCmb}},
    };
    for (int I = 0; I < 3; ++I) {
        const auto& T = Tabs[I];
        ASSERT_TRUE(T.Grid && T.Load) << I;
        EXPECT_EQ(T.Grid->objectName(), QLatin1String(T.GridName));
        EXPECT_EQ(T.Grid->parentWidget(), Holders.GridHolders[I]);
        EXPECT_EQ(T.Load->objectName(), QLatin1String(T.LoadName));
        EXPECT_EQ(T.Load->parentWidget(), Holders.ToolStrips[I]);
        auto* Search = Holders.ToolStrips[I]->findChild<QLineEdit*>(QLatin1String(T.SearchName));
        ASSERT_TRUE(Search) << T.SearchName;
        EXPECT_TRUE(TAccountPages::IsSearchPlaceholderShown(Search)) << T.SearchName;
        // The filters, the search and the load button in this order along the strip.
        const int FiltersAt = Holders.ToolStrips[I]->layout()->indexOf(T.Filters.front()->parentWidget());
        const int SearchAt = Holders.ToolStrips[I]->layout()->indexOf(Search->parentWidget());
        const int LoadAt = Holders.ToolStrips[I]->layout()->indexOf(T.Load);
        EXPECT_TRUE(FiltersAt >= 0 && FiltersAt < SearchAt && SearchAt < LoadAt)
            << I << ": " << FiltersAt << " " << SearchAt << " " << LoadAt;
        for (TFilterComboBox* Combo : T.Filters) {
            ASSERT_TRUE(Combo) << I;
            EXPECT_TRUE(Holders.ToolStrips[I]->isAncestorOf(Combo)) << Combo->objectName().toStdString();
            EXPECT_GT(Combo->count(), 0) << Combo->objectName().toStdString();
            EXPECT_EQ(Combo->currentIndex(), 0) << Combo->objectName().toStdString();
        }
    }
    // The trade grid is the upper part of the splitter, over what the shell puts below it.
    EXPECT_EQ(Splitter->widget(0), Page->TradeGrid);
    // The rows-per-page box and the selected-accounts label share the page bar with its counter.
    ASSERT_TRUE(Page->CountLinesCbb && Page->SelectLbl);
    for (QWidget* W :
         {Page->CountLinesCbb, static_cast<QWidget*>(Page->SelectLbl), static_cast<QWidget*>(CountLbl)})
        EXPECT_TRUE(PaginatorPnl->isAncestorOf(W)) << W->objectName().toStdString();
    // The popups and actions belong to the window, where the menu tables find them by name.
    for (const char* Name : {"RegistrationPopup", "OnlinePopup", "TradePopup", "AccountsGroupOperationsPopup",
                             "SearchFilterFieldsPopup"})
        EXPECT_TRUE(Window.Widget.findChild<QMenu*>(QLatin1String(Name))) << Name;
    for (const char* Name : {"ADeleteAccount", "ADeleteMultipleAccounts", "AChangeClientGroup"})
        EXPECT_TRUE(Window.Widget.findChild<QAction*>(QLatin1String(Name))) << Name;
}

TEST_F(AccountPagesAloneTest, TheFiltersAndTheSearchChooseTheAccountsEachGridShows) {
    Window.Widget.show();
    // All accounts at first; a group; the demo or live type; online only; the group back to all.
    EXPECT_EQ(Rebuilt(sRegistration), QList<qint64>({101, 102, 103, 104}));
    ChooseGroup(Page->RegistrationGroupCmb, QStringLiteral("Trial"));
    EXPECT_EQ(Rebuilt(sRegistration), QList<qint64>({103, 104}));
    EXPECT_EQ(Records.Registration.GroupName, QStringLiteral("Trial"));

    EXPECT_EQ(Rebuilt(sTrade), QList<qint64>({101, 102, 103, 104}));
    ChooseGroup(Page->TradeGroupsCmb, QStringLiteral("Real"));
    EXPECT_EQ(Rebuilt(sTrade), QList<qint64>({101, 102}));
    // Accounts listed: the reports may be downloaded.
    EXPECT_TRUE(Asked.contains(QStringLiteral("ReportDownloads 1")));

    Page->OnlineOnlineCmb->setCurrentIndex(int(osOnline));
    EXPECT_EQ(Rebuilt(sOnline), QList<qint64>({102, 104}));
    EXPECT_EQ(Records.Online.OnlineStatus, osOnline);

    // A keyword of the registration tab, then cleared: the group filter still holds.
    auto* Search = Holders.ToolStrips[0]->findChild<QLineEdit*>(QStringLiteral("SearchInRegistrationEdt"));
    ASSERT_TRUE(Search);
    ChooseGroup(Page->RegistrationGroupCmb, QString());
    Page->ClearSearchPlaceholder(Search);
    Search->setText(QStringLiteral("Smith"));
    Page->SearchInRegistrationBtnClick();
    EXPECT_EQ(Page->RegistrationSearchKey, QStringLiteral("Smith"));
    EXPECT_EQ(Rebuilt(sRegistration), QList<qint64>({101, 103}));
    SavePicture(&Window.Widget, QStringLiteral("account-pages-alone"));
    Page->ClearSearchRegistrationBtnClick();
    EXPECT_TRUE(Page->RegistrationSearchKey.isEmpty());
    EXPECT_EQ(Rebuilt(sRegistration), QList<qint64>({101, 102, 103, 104}));
}
