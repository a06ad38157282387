#pragma once

// The main window logged in to the demo peer through the real link, under local or server paging,
// with one account that trades in several symbols: two positions in EURUSD (one with its take
// profit within the stop level), one in GBPUSD, a pending order in EURUSD and one in USDJPY, and an
// option position. The peer's quotes stand still; the tests move them.

#include "main/Main_fixture.h"
#include "testpeer/lib/DemoPeer.h"

#include <QPoint>

#include <functional>
#include <mutex>
#include <utility>

class TPositionsGridFill;
class TPositionsPane;
class TStringGrid;

class PositionsPaneTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    PositionsPaneTest();
    ~PositionsPaneTest() override;

    bool LocalPaging() const { return GetParam(); }
    // Starts the peer, creates the window, logs the super manager in and waits for the initial load.
    bool LoginToDemo();
    // A new window logged in as the super manager to the peer listening on Port, its initial load
    // waited for (LoginToDemo's second half).
    bool LogInTo(int Port);
    // Shows the trade tab, clicks the account's row and waits for the pane to show its rows.
    bool PickAccount(int AccountID);
    // Moves the clock past the refresh gap and waits until Done.
    bool Rebuild(const std::function<bool()>& Done);
    // The peer's data changed for the account: its positions (message 16) or pending orders
    // (message 18) go to the console as the server pushes them.
    void PushPositions(int AccountID);
    void PushOrders(int AccountID);

    // Waits until the symbol has a price.
    bool QuoteOf(const QString& Name);
    // A balance operation the editor may change (a deposit or a withdrawal) and its account, loaded
    // into the model as the account's report loads it; none when there is none.
    std::pair<int, int> LoadedDeposit();

    TPositionsPane& Pane();
    TStringGrid* Grid();
    TPositionsGridFill& Fill();
    static QPoint CellCentre(TStringGrid* Grid, int ACol, int ARow);
    void SaveShot(QWidget* Widget, const QString& Name);

    std::unique_ptr<TDemoPeer> Peer;
    // Set before LoginToDemo: the data set the peer generates before the fixture adds its own.
    TDemoOptions DemoOptions{5, 80, 1};
    // The peer's request log (one line per request), when set before LoginToDemo.
    QString PeerLogFile;
    int AccountID = 0; // the account the fixture gave its trades
    // Set before LoginToDemo: the account is in the group that trades in money, and the peer writes
    // its request log here.
    bool MoneyGroup = false;
    QString PeerLog;
    // Set before LoginToDemo: more data for the peer, after the fixture's own.
    std::function<void(TDemoDataSet&)> MoreData;
    // Set before LoginToDemo: what the peer plays from its start (by default a plain server).
    TDemoPlay Play;
    std::mutex FLogLock;
    QStringList FLog;
};
