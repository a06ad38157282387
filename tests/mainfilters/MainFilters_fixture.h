#pragma once

// The main window offscreen (tests/main's fixture) logged in at a demo peer on loopback through the
// real link and dispatchers, with helpers that drive a filter combo as a manager does and wait for
// the account grid's rows.

#include "main/Main_fixture.h"
#include "testpeer/lib/DemoPeer.h"

#include <QComboBox>

#include <memory>
#include <mutex>

class MainFiltersTest : public MainWindowTest {
protected:
    ~MainFiltersTest() override;

    // Runs start-up, connects to a demo peer of that many accounts and loads them all; false when
    // the load did not end.
    bool StartOnDemo(int Accounts = 40);
    // Opens the list, picks the item and lets the list close, as the mouse does.
    void Choose(QComboBox* Combo, int Index);
    void Choose(QComboBox* Combo, const QString& Text);
    void PickInList(QComboBox* Combo, int Index);
    // Lets the refresh timer run and waits until the grid of that type shows Keys (in any order).
    bool ShowsRows(TGridType GridType, QVector<qint64> Keys);
    QVector<qint64> Shown(TGridType GridType) const;
    // The IDs of the loaded accounts that pass Test, ascending.
    QVector<qint64> Accounts(const std::function<bool(const Structure::TTrader&)>& Test) const;
    // The tab's filter strip as a picture under artifacts/mainfilters.
    void SaveStrip(const QString& Panel, const QString& Name);

    // The values of every request of that code the peer received, in order.
    QList<QStringList> PeerRequests(int Code) const;

    std::unique_ptr<TDemoPeer> Peer;
    std::shared_ptr<TServerInterAction> Link;

private:
    std::mutex FLogLock;
    QStringList FLog;
};
