#pragma once

// What the demo peer keeps for account reports beside the data set: closed option deals (added,
// changed and deleted by requests 1119, 1110 and 1109, each followed by the account's message 113)
// and executed pending orders (the answer 37 to request 2024). Used under the peer's lock.

#include "DemoDataSet.h"

#include <QString>

#include <vector>

class TBaseMessage;

// A closed option deal: the account report's stored deals and the risk desk's made ones alike.
struct TDemoOptionDeal {
    int ID = 0, AccountID = 0;
    // The risk desk filters and groups by these; the account report does not send them.
    int GroupID = 0, Period = 60;
    QString SettingName, Symbol;
    int OptionType = 0, Direction = 0;
    double OpenPrice = 0, OpenDate = 0, ClosePrice = 0, CloseDate = 0;
    int InvestmentSum = 0;
    double Payout = 0, Balance = 0, TopBorder = 0, BottomBorder = 0;
    bool EarlyClosing = false;
};

struct TDemoExecutedOrder {
    int ID = 0, AccountID = 0, Kind = 100;
    QString Symbol;
    double Volume = 0, OpenPrice = 0, OpenDate = 0, CloseDate = 0, ClosePrice = 0;
    int Status = 120;
    double TP = 0, SL = 0;
};

class TDemoReports {
public:
    std::vector<TDemoOptionDeal> OptionDeals;
    std::vector<TDemoExecutedOrder> ExecutedOrders;

    // 1119 (account first), 1110 (deal first) and 1109 (the deal's ID as a 64-bit value): the
    // account the deal belongs to, or 0 when there is no such deal. The store changes only for a
    // known deal; the caller checks the account of a new one first.
    int AddOptionDeal(const TBaseMessage& R, double Balance);
    int ChangeOptionDeal(const TBaseMessage& R);
    int DeleteOptionDeal(const TBaseMessage& R);
    // An option settled at its expiry: stored with an ID of its own.
    void AddSettledDeal(TDemoOptionDeal Deal);
    // Message 113 with every deal of the account, newest first; empty when it has none.
    TDemoMessage AccountOptionDeals(int AccountID) const;
    // Message 37: the account, the count, then its executed orders.
    TDemoMessage AccountExecutedOrders(int AccountID) const;
    // A demo account's first report gets one executed order and one option deal, so every tab of
    // the report has a row.
    void SeedAccount(const TDemoAccount& Account, const QString& SettingName);

private:
    std::vector<int> FSeeded;
    int FLastOptionDealID = 7000, FLastExecutedOrderID = 9000;
};
