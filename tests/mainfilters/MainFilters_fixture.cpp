/*
 * Runs a demo server on loopback, logs the offscreen main window in to it, and lets tests drive
 * filter combos and read back the result. StartOnDemo comes first, as it builds the window, peer
 * and link that the other helpers rely on. A choice made through Choose reaches the window as
 * combo signals, and ShowsRows then pumps events and advances the clock until the grid holds the
 * expected keys. Requests that reach the peer are written to its log file, which PeerRequests
 * parses. The destructor takes the link down before the peer and the window.
 */
#include "main/pages/AccountPages.h"
#include "TestPaths.h"
#include "mainfilters/MainFilters_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/messages/ServerMessages.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTest>

#include <algorithm>

MainFiltersTest::~MainFiltersTest() {
    // The link's threads end before the window and its dispatchers go.
    if (Link)
        Link->Disconnect();
    // The session lets go of the link before the reset below. Main, Link and Peer are each checked
    // because a test may end before they are made.
    if (Main)
        Main->Session().SetConnection(nullptr);
    Link.reset();
    if (Peer)
        Peer->Stop();
}

bool MainFiltersTest::StartOnDemo(int Accounts) {
    // The link's threads log too: no hop to the main thread while the sink's lock is held.
    SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
        std::lock_guard<std::mutex> Hold(FLogLock);
        FLog << Caption + QStringLiteral(": ") + Text;
    });
    TDemoOptions Demo;
    Demo.Seed = 7;
    Demo.Accounts = Accounts;
    Demo.PositionsPerAccount = 2;
    Peer = std::make_unique<TDemoPeer>(Demo);
    Peer->SetQuoteInterval(200);
    Peer->SetLogFile(Dir.filePath(QStringLiteral("peer.log")));
    // The link needs the port that Start returns, so the peer runs before the link is built.
    const int Port = Peer->Start();
    Create();
    Main->StartTimerTimer();
    // Set before the login: the wait below expects the model to hold the whole set of accounts,
    // not one page of them.
    Main->Session().LocalPagination = true;
    Link = std::make_shared<TServerInterAction>(QStringLiteral("127.0.0.1"), Port, true, true, true);
    TServerMessages& Messages = *Main->ServerMess;
    TMainForm* Window = Main.get();
    // The handlers are installed before Connect so that the first events find them. They hold a
    // plain pointer to the window, which therefore has to outlive the link.
    Link->InitEventHandlers([Window](TReceiver* Sender) { Window->Session().OnServerConnect(Sender); },
                            [Window](TReceiver* Sender) { Window->Session().OnServerDisconnect(Sender); },
                            Messages.QuoteHandler(), Messages.MessageHandler(),
                            Messages.JournalFileHandler());
    Link->bReConnectwWhenPingFails = false;
    Main->Session().SetConnectingStatus();
    Link->Connect(5000);
    if (!Link->Connected())
        return false;
    Main->Session().SetConnection(Link);
    Main->Session().UserID = TDemoDataSet::cSuperManager;
    Main->Session().UserPassword = TDemoDataSet::cPassword;
    Link->Authorize(Main->Session().UserID, Main->Session().UserPassword, Messages.AnswerHandler());
    // The account count alone is not enough, since it can reach its target while orders are still
    // loading. A timeout after 30 seconds gives false, as a failed connection does above.
    return PumpUntil(
        [&] {
            return Main->Session().Data->MainFilter()->Count() == Accounts && Main->Session().OrdersLoaded &&
                   Main->Session().IsOnlineServerStatus();
        },
        std::chrono::seconds(30));
}

QList<QStringList> MainFiltersTest::PeerRequests(int Code) const {
    QList<QStringList> Requests;
    QFile Log(Dir.filePath(QStringLiteral("peer.log")));
    if (!Log.open(QIODevice::ReadOnly))
        return Requests;
    // For code 115 the head is "115 [", so a line of code 1155 does not match. From "115 [7, Real]
    // -> ..." the values are "7" and "Real"; empty brackets give a list with one empty string.
    const QString Head = QString::number(Code) + QStringLiteral(" [");
    for (const QString& Line : QString::fromUtf8(Log.readAll()).split(QLatin1Char('\n')))
        if (Line.startsWith(Head))
            Requests
                << Line.mid(Head.size()).section(QStringLiteral("] -> "), 0, 0).split(QStringLiteral(", "));
    return Requests;
}

void MainFiltersTest::Choose(QComboBox* Combo, int Index) {
    ASSERT_TRUE(Combo);
    Combo->showPopup();
    QApplication::processEvents();
    // The index is checked after the popup opens, because opening may change the number of items.
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(Index >= 0 && Index < Combo->count()) << Combo->objectName().toStdString() << " " << Index;
    PickInList(Combo, Index);
}

void MainFiltersTest::Choose(QComboBox* Combo, const QString& Text) {
    ASSERT_TRUE(Combo);
    // The list is refilled when it opens: look the item up then.
    Combo->showPopup();
    QApplication::processEvents();
    const int Index = Combo->findText(Text);
    ASSERT_GE(Index, 0) << Text.toStdString();
    PickInList(Combo, Index);
}

void MainFiltersTest::PickInList(QComboBox* Combo, int Index) {
    // As a pick in the list reaches the combo: the list closes, the item becomes current and the
    // combo reports it (mouse clicks on a pop-up list are not dependable offscreen).
    Combo->hidePopup();
    Combo->setCurrentIndex(Index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is raised by
    // hand. It goes out even if the item was already current.
    Q_EMIT Combo->activated(Index);
    QApplication::processEvents();
}

QVector<qint64> MainFiltersTest::Shown(TGridType GridType) const {
    TStringGrid* Grid = GridType == sRegistration ? Main->AccountPages->RegistrationGrid
                        : GridType == sOnline     ? Main->AccountPages->OnlineGrid
                                                  : Main->AccountPages->TradeGrid;
    QVector<qint64> Keys = Grid->RowKeys();
    std::sort(Keys.begin(), Keys.end());
    return Keys;
}

bool MainFiltersTest::ShowsRows(TGridType GridType, QVector<qint64> Keys) {
    std::sort(Keys.begin(), Keys.end());
    return PumpUntil(
        [&] {
            // One sort at a time: a rebuild asked for while one waits would be dropped.
            if (Main->Session().IsSortFinished())
                Clock->Advance(1100);
            // Matching rows do not end the wait while a sort is pending, as that sort could still
            // change them.
            return Shown(GridType) == Keys && Main->Session().IsSortFinished();
        },
        std::chrono::seconds(10));
}

QVector<qint64> MainFiltersTest::Accounts(const std::function<bool(const Structure::TTrader&)>& Test) const {
    QVector<qint64> IDs;
    const Structure::TMainFilter* All = Main->Session().Data->MainFilter();
    // Accounts without a group are left out, so Test may use the group without a null check.
    for (int I = 0; I < All->Count(); ++I)
        if (const Structure::TTrader* T = All->GetTrader(I); T && T->Group && Test(*T))
            IDs << T->ID();
    std::sort(IDs.begin(), IDs.end());
    return IDs;
}

void MainFiltersTest::SaveStrip(const QString& Panel, const QString& Name) {
    QWidget* Strip = Main->findChild<QWidget*>(Panel);
    ASSERT_TRUE(Strip) << Panel.toStdString();
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/mainfilters");
    QDir().mkpath(Folder);
    QApplication::processEvents();
    ASSERT_TRUE(Strip->grab().toImage().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}
