#pragma once

// The main window logged in to the demo peer through the real link: the connection thread, the
// login, the initial load and the dispatchers, as a manager starts the console. The window's timers
// run on the test clock; the refresh engine rebuilds a grid when the test moves the clock on.

#include "main/Main_fixture.h"
#include "testpeer/lib/DemoPeer.h"
#include "NetworkLayer/Unit_Server.h"

#include <QPoint>

#include <functional>
#include <mutex>

class QMenu;
class TStringGrid;

class TUpdateArchiveFrm;

class MainAccountsTest : public MainWindowTest {
protected:
    MainAccountsTest();
    ~MainAccountsTest() override;

    // Starts the peer, creates the window, logs Manager in and waits for the initial load.
    // With SecondRealGroup the peer has a second live USD group ("Real USD 2", the managers see it),
    // so that accounts have somewhere to move.
    bool LoginToDemo(int Manager = TDemoDataSet::cSuperManager, bool LocalPaging = true,
                     bool SecondRealGroup = false);
    // Shows the quote archive window as the main window's button does (modal: run it from OnModal).
    void ShowArchiveWindow();
    // Sets the archive window to import the files of Folder over 6 to 7 March 2024.
    static void ImportFromFolder(TUpdateArchiveFrm* F, const QString& Folder);
    // After the peer dropped the link (a server restart), links the window again and logs in as its
    // reconnection does; the test's window has no connection thread of its own to do it.
    bool Relink();
    // Whether the window's current link to the peer is up.
    bool LinkUp() const {
        const auto Link = FLink.lock();
        return Link && Link->Connected();
    }
    // Chooses an item of the rows-per-page list by the mouse, as a manager does.
    void ChooseRowsPerPage(int Item);
    // The IDs the grid shows, in order.
    static QList<int> GridIDs(TStringGrid* Grid);
    // Shows the tab and waits until its grid holds the rows of a rebuild.
    bool OpenTab(int Tab);
    // Moves the clock past the refresh gap and waits until the grid's rows satisfy Done.
    bool Rebuild(TStringGrid* Grid, const std::function<bool()>& Done);
    // The peer's request log lines with that code, in order ("<code> ...").
    int RequestsOf(int Code);
    QStringList PeerLog();
    // Centre of a data row's cell, in the grid's viewport.
    static QPoint CellCentre(TStringGrid* Grid, int ACol, int ARow);
    // Ticks the check box of a data row with the mouse.
    static void ClickCheckBox(TStringGrid* Grid, int ARow);
    void SaveShot(QWidget* Widget, const QString& Name);

    TDemoOptions DemoOptions();
    // Runs on the peer before it starts (quote-proxy tests hand its quotes to a proxy).
    std::function<void(TDemoPeer&)> BeforePeerStart;
    // The quote-proxy server ID the link names at its handshake, as "host:port#ID" gives it.
    QString QBXServerID;
    std::unique_ptr<TDemoPeer> Peer;
    int PeerPort = 0;
    QString PeerLogPath;
    // The window owns its link; the test only looks at it.
    std::weak_ptr<TServerInterAction> FLink;
    bool LinkToPeer();
    std::mutex FLogLock;
    QStringList FLog;
};
