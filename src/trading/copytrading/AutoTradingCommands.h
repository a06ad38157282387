#pragma once

// The command list of one copied account: what to keep, open and close so that the account holds
// what the positions file wants. Pure data: the command thread runs it, tests drive it directly.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

namespace AutoTrading {

enum TTradeOperation : std::uint8_t {
    tpNoAction, // a platform position that is wanted and there
    tpOpen,     // a wanted position to open
    tpClose,    // a platform position to close
};

// One command (TTradeCommandData), the symbol by name.
struct TTradeCommandData {
    QString Symbol;
    std::int64_t VolumeUnits = 0; // after the coefficient
    QString OperationType;        // "Buy" / "Sell"
    std::int64_t MTPositionID = -1;
    // Milliseconds on the thread's clock when the last try got a refusal worth waiting after; 0: none.
    std::int64_t LastSendedTime = 0;
    TRequestResult Status = rrSuccess;
    bool Found = false;
    TTradeOperation Action = tpNoAction;
    // An open that was sent and got no answer: before it is sent again the account's positions are
    // asked afresh, and a position that was not there before (OpenedBefore) is taken as its result.
    bool OpenUnconfirmed = false;
    QSet<int> OpenedBefore;
    // A close that was sent and got no answer: it may have been carried out. Wanted again, the
    // command is kept only once the account's positions (asked afresh) still hold its position;
    // otherwise it is opened again.
    bool CloseUnconfirmed = false;
    // An open or close the server holds ("Query processing"): its entry in the console's record of
    // held requests. Nothing is sent for the command while the entry is held; its deferred result,
    // or its outcome in the account's positions, ends it. HeldPositionID: the position a held close
    // closes (0 for an open).
    quint64 HeldID = 0;
    int HeldPositionID = 0;
};
using TTradeCommands = std::vector<TTradeCommandData>;

// The wanted positions of a snapshot as commands (each repeated Count times), volumes times the
// coefficient; all tpNoAction.
TTradeCommands ParseSnapshot(const TPositionsData& Snapshot, int Coefficient);

// Merges the commands of a new snapshot into the pending ones: a wanted position already held or
// being opened is kept (also one whose close is pending; one whose close went unanswered keeps its
// CloseUnconfirmed, so that it is looked for), one no longer wanted is closed (or its open
// dropped), a new one is opened. The commands of a held symbol stay exactly as they are and the
// snapshot's positions of that symbol are not taken: a line of it could not be acted on.
void ReconcileCommands(TTradeCommands& Commands, TTradeCommands New, const QSet<QString>& HeldSymbols = {});

// Whether acting on New would undo something of Commands: a position held or being opened, of a
// symbol HeldSymbols does not hold, that New no longer wants as it is (gone, or another volume).
// Such a snapshot closes a copy, or drops an open, and must be sure of its file before it is acted on.
bool ReconcileUndoes(const TTradeCommands& Commands, const TTradeCommands& New,
                     const QSet<QString>& HeldSymbols);

// Whether a command refused with Status may be tried again ElapsedMs after the refusal.
bool IsRetryDue(TRequestResult Status, std::int64_t ElapsedMs);

} // namespace AutoTrading
