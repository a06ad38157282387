#pragma once

// Sessions of the demo peer for the tests of the windows' waits: each a new peer with its request
// log, playing what the test set in Play, and a new main window logged in with the fixture's account
// chosen; what the peer received and what the console told, read back.

#include "mainpositions/PositionsPane_fixture.h"

#include "model/Structure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// Every symbol group trades every day around the clock (an option's expiry falls in trading time).
void TradeAroundTheClock();

class WaitsSessionTest : public PositionsPaneTest {
public:
    // What the rows of a table use to open their windows.
    using MainWindowTest::Main;
    using MainWindowTest::PumpUntil;
    using PositionsPaneTest::AccountID;
    using PositionsPaneTest::Pane;
    using PositionsPaneTest::Peer;
    using PositionsPaneTest::Play;
    const Structure::TTrader* Account();
    // The ID of the account's first position, or pending order (waited for), in Symbol; -1 for none.
    int FirstPosition(const QString& Symbol);
    int FirstOrder(const QString& Symbol);
    bool WaitEnabled(QWidget* Button) {
        return PumpUntil([Button] { return Button->isEnabled(); });
    }

protected:
    // A fresh session: a new peer (with its request log), a new main window logged in, the
    // fixture's account chosen.
    bool Session();
    // The console closed and started again on the same profile: the main window and its windows torn
    // down, the record's run ended as the console's end ends it, a new main window logged in as the
    // same manager to the same peer, the account chosen.
    bool Restart();
    // Once the link went: a new login to the same peer, its load whole (the console's own reconnect
    // waits longer).
    bool NewLogin();
    // The requests of Code the peer received (from its log line From on).
    int Requests(int Code, qsizetype From = 0);
    QList<QByteArray> PeerLog();
    // Every notice shown since trace line From, in order.
    QStringList Told(qsizetype From) const;
    // The notices containing Text the window showed since trace line From.
    int Noticed(const QString& Text, qsizetype From) const;

    int FSession = 0;

private:
    // The manager's answers to the window's questions (see Session).
    void AnswerQuestions();

public:
    // How the manager answers the gate's question whether to send beside a request the server may
    // still hold ("No" leaves it waiting).
    bool SendAtTheGate = false;
    // The lines of the peer's request log at each of the manager's "Yes": what was sent after it
    // comes from that line on.
    QList<qsizetype> YesAt;
};
