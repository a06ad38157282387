/*
 * Defines the records of finished operations and the list that owns the closed deals. Deals and
 * executed orders share a base that holds the trader, symbol, dates and prices, and keeps links to
 * the live account and symbol beside plain identifiers and names. The links can be emptied and set
 * again as the model reloads, while the plain values stay and serve as the key for relinking or as
 * a fallback. Formatted texts are computed from the current fields on each call, so changing a
 * field needs no refresh step.
 */
#pragma once

// Closed deals of the trade history, executed pending orders and balance operations (deposits).

#include "ClientLayer/MoneyFormat.h"
#include "model/Structure_Accounts.h"
#include "model/Structure_Lists.h"
#include "model/Structure_Numbers.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"

#include <QString>
#include <QVariant>

namespace Structure {

class TOperationParameters {
public:
    virtual ~TOperationParameters() = default;

    QString FormattedOpenPrice() const { return FormatPrice(OpenPrice); }
    QString FormattedClosePrice() const { return FormatPrice(ClosePrice); }
    QString FormattedTP() const;
    QString FormattedSL() const;

    // Empty while the account of TraderID is not loaded. TData::RelinkClients sets it again after
    // accounts were added or replaced, so test it before use.
    TLink<TTrader> Client;
    int TraderID = 0;
    int ID = 0;
    QString SymbolName;
    // Follows the symbol by name through TData::RelinkSymbols and becomes empty when that name is
    // gone; prices are then formatted without the symbol's digits.
    TLink<TSymbol> Symbol;
    double Volume = 0;
    TDateTime OpenDate = 0;
    TDateTime CloseDate = 0;
    double OpenPrice = 0;
    double ClosePrice = 0;
    double TakeProfit = 0;
    double StopLoss = 0;
    QString LabelField;
    QString GroupName;
    QString ClientFIO;

protected:
    QString FormatPrice(double Price) const;
};

class TDeal : public TOperationParameters {
public:
    TDeal() = default;
    explicit TDeal(int AID) { ID = AID; }

    QString FormattedProfit() const { return MoneyFormat::FormatPlain(Profit); }
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }
    QString FormattedSpendBonus() const { return MoneyFormat::FormatPlain(SpendBonus); }
    QString Group() const;
    QString FIO() const;
    QString FormattedPositionType() const { return OperationType; }
    QString FormattedOpeningType() const;
    double Pips() const;
    // Profit is widened first so that the addition is done in long double. Commission is not part
    // of the sum.
    long double ProfitWithSwap() const { return (long double)Profit + Swap; }

    // Without an InnerName, Name may carry it after a dot, as in "Client.Surname". Letter case
    // does not matter.
    QVariant GetFieldValue(const QString& Name, const QString& InnerName = QString()) const;
    // The same lookup done once: the reader gives what GetFieldValue gives for every object.
    static TFieldReader<TDeal> FieldReader(const QString& Name, const QString& InnerName = QString());

    double Swap = 0;
    double Margin = 0;
    QString OperationType;
    double Profit = 0;
    double SpendBonus = 0;
    int PositionID = 0;
    double Commission = 0;
    double QuoteClosePrice = 0;
    double DepositClosePrice = 0;
    double Balance = 0;
    int ClosedPositionID = 0;
    int TypeOfClosure = 0;
    QString OpeningOrder;
};

class TExecutedOrder : public TOperationParameters {
public:
    double Pips() const;
    QString FormattedPips() const { return FormatFixed(Pips(), 0); }
    QString FormattedOrderKind(bool IsUseLanguage) const;

    uint8_t OrderKind = 0;
    int Status = 0;
    QString Comment;
    double Margin = 0;
    double Amount = 0;
    double ExecutedContractSize = 0;
};

class TDeposit {
public:
    // Depends on Status at the time of the call, so the same stored text can read differently once
    // Status changes.
    QString Comment() const;
    void SetComment(const QString& Value) { FComment = Value; }
    // The comment as the server keeps it (Comment prefixes the deal note of type 4).
    const QString& StoredComment() const { return FComment; }

    int DepositID = 0;
    int TraderID = 0;
    double Equity = 0;
    uint8_t Status = 0;
    TDateTime OperationDate = 0;
    QString Manager;

private:
    QString FComment;
};

// The closed deals of the trade history, keyed by ID; owns them (TData holds the list). A deal links
// to its account and symbol without owning them.
class TDeals : public TKELMObjectList<TDeal> {
public:
    // The key is the ID as decimal text, so the ID must be set before the deal is added. GetById
    // builds the same text: ID 57 is looked up as "57".
    TDeal* Add(TDeal* Deal) { return AddToObjectList(QString::number(Deal->ID), Deal); }
    TDeal* GetById(int ID) const { return ObjectByKey(QString::number(ID)); }
    TDeal* ByID(int ID) const { return GetById(ID); }
    TDeal* GetPattern(int Index) const { return At(Index); }
    TDeal* Pattern(int Index) const { return At(Index); }
    void SortByDate();

    double SumProfitDeals = 0;
    double SumVolumeDeals = 0;
};

// Both give a negative number when Left goes first, a positive one when Right does and 0 for equal
// date and ID. Neither pointer may be null.
int CompareDepositsByDate(const TDeposit* Left, const TDeposit* Right);
int CompareExecutedOrdersByDate(const TExecutedOrder* Left, const TExecutedOrder* Right);

} // namespace Structure
