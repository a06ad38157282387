#pragma once

// Open option positions of an account and closed option deals, with their in-the-money test,
// payout, profit and early-closing limits.

#include "ClientLayer/all_codes_Unit.h"
#include "model/nlThreadSafeObjectArray.h"

#include <QString>

struct TOptionPosition {
    int ID = 0;
    int TraderID = 0;
    TOptionType OptionType = otExpress;
    TOptionDirection Direction = odHighExpress;
    QString SettingName;
    QString SymbolName;
    int StopLine = 0;
    int PayoutPercentage = 0;
    int EarlyClosing = 0;
    int Interval = 0;
    double OpenPrice = 0;
    TDateTime OpenDate = 0;
    TDateTime ExpiryDate = 0;
    int InvestmentSum = 0;
    bool IsEarlyClosing = false;
    double ExpiryPrice = 0;
    int Period = 0;
    bool OptionEqualityPrices = false;

    // In the money at CurrentPrice (-1: at the symbol's last bid, written back); Epsilon receives the
    // price tolerance of the symbol. A symbol the server list does not know is never in the money.
    bool IsWin(double& CurrentPrice, double& Epsilon) const;
    bool IsHighLowAndEqualsValue(double CurrentPrice, double Epsilon) const;
    bool IsOneTouchByWinExpiration(double PriceToCalculate) const;
    bool IsExpiration() const;
    double Payout(double PriceToCalculate) const;
    double Profit(double PriceToCalculate) const { return Payout(PriceToCalculate) - InvestmentSum; }
    TDateTime GetStopTime() const;
    // TimeOfVerifying within a second of 0 means now (the model clock).
    bool IsEarlyClosingForbidden(TDateTime TimeOfVerifying) const;
    double FeePerEarlyClosing() const { return double(InvestmentSum) / 100 * EarlyClosing; }
};

struct TOptionDeal {
    int ID = 0;
    int TraderID = 0;
    QString SettingName;
    QString SymbolName;
    TOptionType OptionType = otExpress;
    TOptionDirection Direction = odHighExpress;
    double OpenPrice = 0;
    TDateTime OpenDate = 0;
    double ClosePrice = 0;
    TDateTime CloseDate = 0;
    int InvestmentSum = 0;
    double Payout = 0;
    double Balance = 0;
    double TopBorderPrice = 0;
    double BottomBorderPrice = 0;
    bool IsEarlyClosing = false;
    double SpendBonus = 0;
    int OptionPeriod = 0;

    double Profit() const { return Payout - InvestmentSum; }
    QString FormattedProfit() const;
    QString FormattedBalance() const;
    QString FormattedSpendBonus() const;
    QString FormattedOpenPrice() const;
    QString FormattedClosePrice() const;
    QString GetFormattedTopBorderPrice() const;
    QString GetFormattedBottomBorderPrice() const;
};

// Every operation holds the array's lock for its whole run.
class TOptionPositions : public TThreadSafeObjectArray<TOptionPosition> {
public:
    // A copy of the first position with that ID; ID -1 when none.
    TOptionPosition ByID(int ID) const;
    bool IsOptionPositionAdded(const TOptionPosition& OptionPosition);
    void Update(int ID, const TOptionPosition& NewOptionPosition);
    void UpdateExisting(const TOptionPositions& NewOptionPositions);
    void DeleteOptionPosition(int OptionPositionID);
    bool IsContains(const QString& OptionSettingsName) const;
    bool IsContainsSymbol(const QString& SymbolName) const;
    double Investments() const;
    QString FormattedInvestments() const;
    // Profit of every position at its symbol's current bid.
    double Profit() const;

private:
    int IndexOf(int ID) const;
};
