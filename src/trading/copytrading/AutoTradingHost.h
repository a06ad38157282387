#pragma once

// What the copy-trading threads need of the main window. Every method runs on the main thread: the
// threads reach it only through a synchronous main-thread call, so they never read the model, the
// symbol list or the filters themselves and keep no model pointer, only names and IDs.

#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ITradeHost;

namespace AutoTrading {

// What the reader of one account's positions file reads the file against.
struct TReaderContext {
    // The online accounts are known and every symbol has had a quote since connecting.
    bool Ready = false;
    bool AccountLoaded = false;
    TPositionStep Step = ps0_001;
    QSet<QString> Symbols;
};

// One open position of an account, as the commands compare it.
struct TAccountPosition {
    int ID = 0;
    int Index = 0; // in the account's list
    QString Symbol;
    QString OperationType; // "Buy" / "Sell"
    std::int64_t VolumeUnits = 0;
    int OrderID = 0; // the pending order it was filled from (0: a market order's)
};

class IAutoTradingHost {
public:
    virtual ~IAutoTradingHost() = default;
    virtual TReaderContext ReaderContext(int AccountID) = 0;
    virtual bool IsAccountLoaded(int AccountID) = 0;
    // The account's open positions in list order; none when the account is not loaded.
    virtual std::optional<std::vector<TAccountPosition>> AccountPositions(int AccountID) = 0;
    // Whether the position may not be closed now (it lies within the stop level of the market);
    // the manager is told only when ShowNotice is set.
    virtual bool IsPositionLocked(int AccountID, int PositionIndex, bool ShowNotice) = 0;
    // The trade requests with the automatic-trading flag: they report to the account's answer slot.
    virtual void SendClosePosition(int AccountID, int PositionID) = 0;
    virtual void OpenMarketPosition(int AccountID, const QString& Symbol, bool Buy, double Volume) = 0;
    // Asks the server for the account's positions and pending orders (2014, 2015): its lists whole.
    // Done runs once on the main thread, once both answers have been read into the model, with false
    // when either failed. False when nothing was sent.
    virtual bool RequestAccountPositions(int AccountID, std::function<void(bool Answered)> Done) = 0;
};

// The host over the trade requests' view of the main window.
class TAutoTradingModelHost : public IAutoTradingHost {
public:
    // Ready: the main window's readiness (online accounts known, a quote per symbol).
    TAutoTradingModelHost(ITradeHost& Trade, std::function<bool()> Ready);

    TReaderContext ReaderContext(int AccountID) override;
    bool IsAccountLoaded(int AccountID) override;
    std::optional<std::vector<TAccountPosition>> AccountPositions(int AccountID) override;
    bool IsPositionLocked(int AccountID, int PositionIndex, bool ShowNotice) override;
    void SendClosePosition(int AccountID, int PositionID) override;
    void OpenMarketPosition(int AccountID, const QString& Symbol, bool Buy, double Volume) override;
    bool RequestAccountPositions(int AccountID, std::function<void(bool Answered)> Done) override;

private:
    ITradeHost& FTrade;
    std::function<bool()> FReady;
};

} // namespace AutoTrading
