#include "trading/copytrading/AutoTradingCommands.h"

#include <QHash>

#include <algorithm>

namespace AutoTrading {

TTradeCommands ParseSnapshot(const TPositionsData& Snapshot, int Coefficient) {
    TTradeCommands Commands;
    const int K = std::clamp(Coefficient, 1, 100);
    for (const TPositionData& Position : Snapshot) {
        TTradeCommandData Command;
        Command.Symbol = Position.Symbol;
        Command.OperationType = Position.OperationType;
        Command.VolumeUnits = Position.VolumeUnits * K;
        Command.MTPositionID = Position.PositionID;
        Command.Action = tpNoAction;
        for (int I = 0; I < Position.Count; ++I) {
            Commands.push_back(Command);
        }
    }
    return Commands;
}

namespace {

TTradeCommandData* FindCommand(TTradeCommands& Commands, const TTradeCommandData& Wanted, TTradeOperation Action) {
    for (TTradeCommandData& Command : Commands) {
        if (!Command.Found && Command.Action == Action && Command.MTPositionID == Wanted.MTPositionID &&
            Command.Symbol == Wanted.Symbol && Command.OperationType == Wanted.OperationType &&
            Command.VolumeUnits == Wanted.VolumeUnits) {
            return &Command;
        }
    }
    return nullptr;
}

} // namespace

void ReconcileCommands(TTradeCommands& Commands, TTradeCommands New, const QSet<QString>& HeldSymbols) {
    if (!HeldSymbols.isEmpty()) {
        New.erase(std::remove_if(New.begin(), New.end(),
                                 [&](const TTradeCommandData& C) { return HeldSymbols.contains(C.Symbol); }),
                  New.end());
    }
    // A held command counts as found: it is neither dropped nor turned into a close.
    for (TTradeCommandData& Command : Commands) {
        Command.Found = HeldSymbols.contains(Command.Symbol);
    }
    for (TTradeCommandData& Command : New) {
        Command.Found = false;
    }
    for (TTradeCommandData& Wanted : New) {
        if (TTradeCommandData* Held = FindCommand(Commands, Wanted, tpNoAction)) {
            Held->Found = Wanted.Found = true;
        } else if (TTradeCommandData* Opening = FindCommand(Commands, Wanted, tpOpen)) {
            Opening->Found = Wanted.Found = true;
        } else if (TTradeCommandData* Closing = FindCommand(Commands, Wanted, tpClose)) {
            // Wanted again before its close went through: the position is kept. Dropping the close
            // and opening anew would leave the old position open beside the new one.
            Closing->Found = Wanted.Found = true;
        }
    }
    Commands.erase(std::remove_if(Commands.begin(), Commands.end(),
                                  [](const TTradeCommandData& C) {
                                      // One the server holds may still open its position: it stays
                                      // until its outcome is known (and is closed then when unwanted).
                                      return C.Action == tpOpen && !C.Found && C.HeldID == 0;
                                  }),
                   Commands.end());
    for (TTradeCommandData& Command : Commands) {
        if (HeldSymbols.contains(Command.Symbol)) {
            continue;
        }
        if (Command.Action == tpClose && Command.Found) {
            Command.Action = tpNoAction;
            Command.LastSendedTime = 0;
            Command.Status = rrSuccess;
        } else if (Command.Action == tpNoAction && !Command.Found) {
            Command.Action = tpClose;
            Command.LastSendedTime = 0;
            Command.Status = rrSuccess;
        }
    }
    for (TTradeCommandData& Wanted : New) {
        if (!Wanted.Found) {
            Wanted.Action = tpOpen;
            Wanted.LastSendedTime = 0;
            Commands.push_back(std::move(Wanted));
        }
    }
}

bool ReconcileUndoes(const TTradeCommands& Commands, const TTradeCommands& New,
                     const QSet<QString>& HeldSymbols) {
    // Identical commands stand for one another: enough wanted of each kind keeps all of its kind.
    auto Key = [](const TTradeCommandData& C) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(C.Symbol, C.OperationType)
            .arg(C.MTPositionID)
            .arg(C.VolumeUnits);
    };
    QHash<QString, int> Wanted;
    for (const TTradeCommandData& Command : New) {
        if (!HeldSymbols.contains(Command.Symbol)) {
            ++Wanted[Key(Command)];
        }
    }
    for (const TTradeCommandData& Command : Commands) {
        if (Command.Action == tpClose || HeldSymbols.contains(Command.Symbol)) {
            continue;
        }
        int& Left = Wanted[Key(Command)];
        if (Left == 0) {
            return true;
        }
        --Left;
    }
    return false;
}

bool IsRetryDue(TRequestResult Status, std::int64_t ElapsedMs) {
    switch (Status) {
    case rrQuoteIsChanged:
        return true;
    case rrNoConnection:
        // Until the link is back every try would fail alike; the notice of each try stays rare.
        return ElapsedMs >= 5000;
    case rrErrorOnServer:
    case rrMarketIsClosed:
    case rrStopLevelError:
    case rrMarginLevel:
    case rrOperationForbidden:
    case rrTradeForbidden:
    case rrTooManyOrders:
    default:
        return ElapsedMs >= 60000;
    }
}

} // namespace AutoTrading
