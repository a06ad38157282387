#include "mainaccounts/MainAccounts_fixture.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainStatusBar.h"
#include "main/pages/AccountPages.h"

#include "ClientLayer/LogUnit.h"
#include "admin/UpdateArchive.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "grids/mrServerPagination.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QPointer>

MainAccountsTest::MainAccountsTest() {
    PeerLogPath = Dir.filePath(QStringLiteral("peer.log"));
    // The link's threads log too: they must not wait for the main thread, which may be logging.
    SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
        std::lock_guard Hold(FLogLock);
        FLog << Caption + QStringLiteral(": ") + Text;
    });
}

MainAccountsTest::~MainAccountsTest() {
    // The window lets go of the link before the peer goes.
    Main.reset();
    if (Peer)
        Peer->Stop();
}

TDemoOptions MainAccountsTest::DemoOptions() {
    TDemoOptions Options;
    Options.Seed = 7;
    Options.Accounts = 120;
    Options.PositionsPerAccount = 1;
    return Options;
}

bool MainAccountsTest::LinkToPeer() {
    const bool Connected = ConnectToPeer(PeerPort, QBXServerID);
    FLink = Main->Session().Connection();
    return Connected;
}

bool MainAccountsTest::Relink() {
    if (!LinkToPeer())
        return false;
    Main->LinkState->OnReconnect();
    return true;
}

bool MainAccountsTest::LoginToDemo(int Manager, bool LocalPaging, bool SecondRealGroup) {
    Peer = std::make_unique<TDemoPeer>(DemoOptions());
    if (SecondRealGroup)
        Peer->WithData([](TDemoDataSet& D) {
            TDemoGroup G = D.Groups.front();
            G.ID = D.NextGroupID();
            G.Name = QStringLiteral("Real USD 2");
            G.Description = QStringLiteral("More live accounts in US dollars");
            D.Groups.push_back(G);
            for (TDemoManager& M : D.Managers)
                M.GroupIDs << G.ID;
        });
    Peer->SetLogFile(PeerLogPath);
    Peer->SetQuoteInterval(1000);
    if (BeforePeerStart)
        BeforePeerStart(*Peer);
    const int Port = Peer->Start();
    PeerPort = Port;
    Create();
    Main->StartTimerTimer();
    Main->Session().LocalPagination = LocalPaging;
    // The login asks the server for this paging, which then sends pages instead of every account.
    Main->Session().PaginationType = LocalPaging ? ptLocal : ptServer;
    Main->show();
    // Focus moves between the window's controls only in the active window.
    QApplication::setActiveWindow(Main.get());
    // The window's link to the peer, made as its connection thread makes it, and the login.
    if (!LinkToPeer())
        return false;
    TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
    Settings.ManagerID = Manager;
    Settings.Password = TDemoDataSet::cPassword;
    Main->LinkState->OnConnectToServer();
    // The load ends with the message that makes the window subscribe to the symbols and ask for
    // the last quotes (2029); the accounts may all be there before it. Until the peer has that
    // request, the requests the window sends of its own are not all counted yet.
    auto LoadEnded = [&] { return !Main->Session().IsGetAllDataForManager && RequestsOf(2029) > 0; };
    if (!LocalPaging)
        return PumpUntil(
            [&] {
                return Main->Session().IsPaginationLoaded && !Main->Paging->ServerPaging()->IsDataLoading() &&
                       LoadEnded();
            },
            std::chrono::seconds(30));
    const int Accounts = Peer->WithData([&](TDemoDataSet& D) {
        int N = 0;
        for (const TDemoAccount& A : D.Accounts)
            N += D.Sees(*D.FindManager(Manager), A.GroupID) ? 1 : 0;
        return N;
    });
    return PumpUntil(
        [&] {
            return Main->Session().IsOnlineServerStatus() &&
                   Main->Session().Data->MainFilter()->Count() >= Accounts && LoadEnded();
        },
        std::chrono::seconds(30));
}

bool MainAccountsTest::OpenTab(int Tab) {
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                      Main->BookmarksTabSet->tabRect(Tab).center());
    TStringGrid* Grid = Main->GetGridOnActiveTabIndex(Tab);
    return Grid && Rebuild(Grid, [Grid] { return Grid->RowCount() > 2; });
}

bool MainAccountsTest::Rebuild(TStringGrid* Grid, const std::function<bool()>& Done) {
    (void)Grid;
    // Two ticks of the refresh timer: a rebuild waits 1001 ms after the last one. The rows can be
    // in place while the background sort still runs; its busy indicator locks the page's controls
    // until it ends, so the rebuild is done only once the indicator is gone.
    Clock->Advance(2100);
    return PumpUntil([&] { return Done() && !Main->StatusBar->IsPreloaderShown(); },
                     std::chrono::seconds(10));
}

QStringList MainAccountsTest::PeerLog() {
    QFile F(PeerLogPath);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int MainAccountsTest::RequestsOf(int Code) {
    int N = 0;
    for (const QString& Line : PeerLog())
        N += Line.startsWith(QString::number(Code) + QLatin1Char(' ')) ? 1 : 0;
    return N;
}

void MainAccountsTest::ChooseRowsPerPage(int Item) {
    if (!Main->AccountPages->DropDownPanel->isVisible())
        QTest::mouseClick(Main->AccountPages->CountLinesCbb, Qt::LeftButton);
    QListWidget* List = Main->AccountPages->CountLinesDropDownList;
    const QPoint At = List->visualItemRect(List->item(Item)).center();
    QTest::mouseMove(List->viewport(), At);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At);
}

QList<int> MainAccountsTest::GridIDs(TStringGrid* Grid) {
    QList<int> IDs;
    for (const qint64 Key : Grid->RowKeys())
        IDs << int(Key);
    return IDs;
}

QPoint MainAccountsTest::CellCentre(TStringGrid* Grid, int ACol, int ARow) {
    return Grid->CellRect(ACol, ARow).center();
}

void MainAccountsTest::ClickCheckBox(TStringGrid* Grid, int ARow) {
    Grid->scrollTo(Grid->model()->index(ARow - 1, 0));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(0, ARow).center());
}

void MainAccountsTest::SaveShot(QWidget* Widget, const QString& Name) {
    SavePicture(Widget, QStringLiteral("accounts-") + Name);
}

void MainAccountsTest::ImportFromFolder(TUpdateArchiveFrm* F, const QString& Folder) {
    F->LoadTypeCmb->setCurrentIndex(0);
    F->DirectoryEdt->setText(Folder);
    F->StartDateDtp->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    F->EndDateDtp->setDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
}

void MainAccountsTest::ShowArchiveWindow() {
    ShowUpdateArchive(Main.get(), Main->Session(),
                      {[this] { return Main->IsReloadArchiveFromFile; },
                       [this](bool Value) { Main->IsReloadArchiveFromFile = Value; }});
}
