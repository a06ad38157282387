// The account grids' selection on a live link to the demo peer: under server paging the peer
// filters the page and the window shows the page as it came, whatever its own filter records say;
// under local paging the same filter is applied by the window to every loaded account.

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "grids/mrPaginator.h"
#include "grids/mrServerPagination.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainPaging.h"
#include "main/MainSelection_fixture.h"
#include "main/pages/AccountPages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"
#include "testpeer/lib/DemoPeer.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <mutex>

namespace {

std::vector<qint64> Sorted(QVector<qint64> IDs) {
    std::vector<qint64> R(IDs.begin(), IDs.end());
    std::sort(R.begin(), R.end());
    return R;
}

// The filter the test applies both ways: online accounts of one group whose name holds a word.
struct TOnlineFilter {
    QString GroupName;
    QString Word;
    int GroupAccounts = 0; // every account of the group, online or not
};

class MainSelectionDemoTest : public MainSelectionFixture {
protected:
    MainSelectionDemoTest() {
        // The link's threads log too: they must not wait for the main thread, which may be logging.
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard Hold(FLogLock);
            FLog << Caption + QStringLiteral(": ") + Text;
        });
        TDemoOptions Broker;
        Broker.Seed = 3;
        Broker.Accounts = 300;
        Peer = std::make_unique<TDemoPeer>(Broker);
        Peer->SetQuoteInterval(1000);
        Port = Peer->Start();
    }
    ~MainSelectionDemoTest() override {
        Main.reset(); // the link goes with the window, before the peer
        Peer->Stop();
    }

    // The group with the most online accounts and the surname of one of them.
    TOnlineFilter ChooseFilter() {
        return Peer->WithData([](TDemoDataSet& D) {
            QHash<int, int> Online;
            for (const TDemoAccount& A : D.Accounts)
                if (A.Online)
                    ++Online[A.GroupID];
            int Best = -1;
            for (auto It = Online.cbegin(); It != Online.cend(); ++It)
                if (Best == -1 || It.value() > Online.value(Best))
                    Best = It.key();
            TOnlineFilter F;
            F.GroupName = D.FindGroup(Best)->Name;
            for (const TDemoAccount& A : D.Accounts) {
                if (A.GroupID != Best)
                    continue;
                ++F.GroupAccounts;
                if (A.Online && F.Word.isEmpty())
                    F.Word = A.Surname.left(4);
            }
            return F;
        });
    }

    // The window's link to the peer, made as its connection thread makes it, and the login.
    void ConnectAndLogin(bool LocalPaging) {
        Create();
        Main->StartTimerTimer();
        Main->Session().LocalPagination = LocalPaging;
        ASSERT_TRUE(ConnectToPeer(Port));
        TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
        Settings.ManagerID = TDemoDataSet::cSuperManager;
        Settings.Password = TDemoDataSet::cPassword;
        Main->LinkState->OnConnectToServer();
    }

    void OpenOnlineTab() {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(1).center());
    }

    bool OnlineGridShows(const std::vector<qint64>& Expected) {
        return GridShows(sOnline, Main->AccountPages->OnlineGrid, QVector<qint64>(Expected.begin(), Expected.end()));
    }

    // The loaded accounts that have a group: what a page holds.
    std::vector<qint64> LoadedAccounts() {
        QVector<qint64> IDs;
        const Structure::TMainFilter* F = Main->Session().Data->MainFilter();
        for (int I = 0; I < F->Count(); ++I)
            if (F->GetTrader(I)->Group.get())
                IDs << F->GetTrader(I)->ID();
        return Sorted(IDs);
    }

    std::unique_ptr<TDemoPeer> Peer;
    int Port = 0;
    std::mutex FLogLock;
    QStringList FLog;
};

TEST_F(MainSelectionDemoTest, TheServerFiltersThePageAndLocalPagingFiltersTheSameWay) {
    const TOnlineFilter Filter = ChooseFilter();
    ASSERT_FALSE(Filter.Word.isEmpty());
    TFilterSearchFields ByName;
    ByName.IsOnFullName = true;

    // Server paging: the online tab's page, filtered by the peer.
    ConnectAndLogin(false);
    TServerPaginator* Pages = Main->Paging->ServerPaging();
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().IsPaginationLoaded && !Pages->IsDataLoading(); },
                          std::chrono::seconds(30)));
    OpenOnlineTab();
    Pages->ChanceGrid(sOnline);
    Pump(500);
    ASSERT_TRUE(PumpUntil([&] { return !Pages->IsDataLoading(); }));
    Pages->ChangeFiltr(ftOnlineStatus, int(osOnline));
    Pages->ChangeFiltr(ftGroupName, Filter.GroupName);
    Pages->ChangeSearcFiltr(ByName, Filter.Word); // requests page 1 at once
    // Pages asked for before may still come in: wait for the one of the group.
    auto PageOfTheGroup = [&] {
        const Structure::TMainFilter* F = Main->Session().Data->MainFilter();
        for (int I = 0; I < F->Count(); ++I)
            if (const Structure::TGroup* G = F->GetTrader(I)->Group.get(); G && G->Name != Filter.GroupName)
                return false;
        return F->Count() > 0;
    };
    ASSERT_TRUE(
        PumpUntil([&] { return !Pages->IsDataLoading() && PageOfTheGroup(); }, std::chrono::seconds(20)))
        << "no page of the group arrived";
    Pump(500);
    ASSERT_FALSE(Pages->IsDataLoading());
    const std::vector<qint64> Page = LoadedAccounts();
    ASSERT_FALSE(Page.empty());
    ASSERT_LT(int(Page.size()), Filter.GroupAccounts) << "the peer filtered nothing";
    const Structure::TMainFilter* Loaded = Main->Session().Data->MainFilter();
    for (const qint64 ID : Page) {
        const Structure::TTrader* T = Loaded->GetTraderByID(int(ID));
        EXPECT_TRUE(T->OnlineStatus()) << ID;
        EXPECT_EQ(T->Group->Name, Filter.GroupName) << ID;
        EXPECT_TRUE(T->Surname.contains(Filter.Word, Qt::CaseInsensitive) ||
                    T->Name.contains(Filter.Word, Qt::CaseInsensitive) ||
                    T->Patronymic.contains(Filter.Word, Qt::CaseInsensitive))
            << ID;
    }
    // The window's own records would let none of them through: under server paging they do not count.
    Main->Filters.FilterOnline.OnlineStatus = osOffline;
    Main->AccountPages->OnlineSearchKey = QStringLiteral("nobody-at-all");
    Main->Filters.SearchFields = ByName;
    EXPECT_TRUE(OnlineGridShows(Page)) << Main->AccountPages->OnlineGrid->RowKeys().size() << " rows of " << Page.size();
    SavePicture(Main.get(), QStringLiteral("selection-server-paging-online"));

    // Local paging: every account is loaded, and the window applies the same filter itself.
    Main->Session().ChangePagination(true, true);
    const int Total = Peer->WithData([](TDemoDataSet& D) { return int(D.Accounts.size()); });
    ASSERT_TRUE(PumpUntil([&] { return int(LoadedAccounts().size()) == Total; }, std::chrono::seconds(30)))
        << LoadedAccounts().size();
    // The online states come after the accounts.
    const std::vector<qint64> PeerOnline = Peer->WithData([](TDemoDataSet& D) {
        QVector<qint64> IDs;
        for (const TDemoAccount& A : D.Accounts)
            if (A.Online)
                IDs << A.ID;
        return Sorted(IDs);
    });
    auto LoadedOnline = [&] {
        QVector<qint64> IDs;
        const Structure::TMainFilter* F = Main->Session().Data->MainFilter();
        for (int I = 0; I < F->Count(); ++I)
            if (F->GetTrader(I)->OnlineStatus())
                IDs << F->GetTrader(I)->ID();
        return Sorted(IDs);
    };
    ASSERT_TRUE(PumpUntil([&] { return LoadedOnline() == PeerOnline; }, std::chrono::seconds(20)))
        << LoadedOnline().size() << " of " << PeerOnline.size();
    // The page's combos and search box hold the filter: a rebuild reads them.
    Main->Filters.FilterOnline = {Filter.GroupName, osOnline, 0};
    Main->AccountPages->SetFilters();
    auto* Search = Main->findChild<QLineEdit*>(QStringLiteral("SearchInOnlineEdt"));
    ASSERT_TRUE(Search);
    Main->AccountPages->ClearSearchPlaceholder(Search);
    Search->setText(Filter.Word);
    Main->AccountPages->OnlineSearchKey = Filter.Word;
    EXPECT_TRUE(OnlineGridShows(Page)) << Main->AccountPages->OnlineGrid->RowKeys().size() << " rows of " << Page.size();
    SavePicture(Main.get(), QStringLiteral("selection-local-paging-online"));

    // Without the search every online account of the group shows.
    Main->AccountPages->OnlineSearchKey.clear();
    std::vector<qint64> OnlineOfTheGroup;
    for (const qint64 ID : PeerOnline)
        if (Main->Session().Data->MainFilter()->GetTraderByID(int(ID))->Group->Name == Filter.GroupName)
            OnlineOfTheGroup.push_back(ID);
    ASSERT_GT(OnlineOfTheGroup.size(), Page.size());
    EXPECT_TRUE(OnlineGridShows(OnlineOfTheGroup)) << Main->AccountPages->OnlineGrid->RowKeys().size() << " rows";
}

} // namespace
