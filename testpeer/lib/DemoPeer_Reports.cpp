/*
 * Keeps closed option deals and executed pending orders in two vectors and turns them into the
 * report messages 113 and 37. Adding, changing or deleting a deal returns its account, the key
 * AccountOptionDeals needs to build the list afterwards; a change or deletion that finds no deal
 * returns 0. Request values are read by position, so the order in ReadTail has to match the
 * sender's. Option deals draw their IDs from one counter whether they were requested, settled or
 * seeded.
 */
#include "DemoPeer_Reports.h"

#include "NetworkLayer/unit_Messaging.h"

#include <algorithm>

namespace {

// A position past the end of the request reads as 0 here, and as 0, an empty text or false in the
// three readers below, so a short request never indexes outside the list.
int I(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toInt() : 0;
}
double D(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toDouble() : 0;
}
QString S(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() ? R.ListParameters[K].Value.toString() : QString();
}
bool B(const TBaseMessage& R, int K) {
    return K < R.ListParameters.size() && R.ListParameters[K].Value.toBool();
}

// The values after the first: setting, symbol, type, direction, open price and date, close price
// and date, sum, payout, borders, early closing.
void ReadTail(const TBaseMessage& R, TDemoOptionDeal& X) {
    // Reading starts at 1 because value 0 is the account in an addition and the deal in a change.
    // ID, AccountID and Balance are not touched, so a changed deal keeps them.
    X.SettingName = S(R, 1);
    X.Symbol = S(R, 2);
    X.OptionType = I(R, 3);
    X.Direction = I(R, 4);
    X.OpenPrice = D(R, 5);
    X.OpenDate = D(R, 6);
    X.ClosePrice = D(R, 7);
    X.CloseDate = D(R, 8);
    X.InvestmentSum = I(R, 9);
    X.Payout = D(R, 10);
    X.TopBorder = D(R, 11);
    X.BottomBorder = D(R, 12);
    X.EarlyClosing = B(R, 13);
}

} // namespace

int TDemoReports::AddOptionDeal(const TBaseMessage& R, double Balance) {
    TDemoOptionDeal X;
    X.ID = ++FLastOptionDealID;
    X.AccountID = I(R, 0);
    ReadTail(R, X);
    // The balance after the deal: 1000 with 100 invested and 180 paid out gives 1080.
    X.Balance = Balance + X.Payout - X.InvestmentSum;
    OptionDeals.push_back(X);
    return X.AccountID;
}

int TDemoReports::ChangeOptionDeal(const TBaseMessage& R) {
    for (TDemoOptionDeal& X : OptionDeals)
        if (X.ID == I(R, 0)) {
            ReadTail(R, X);
            return X.AccountID;
        }
    return 0;
}

int TDemoReports::DeleteOptionDeal(const TBaseMessage& R) {
    // The ID is compared as 64 bits, so a value too large for an int cannot wrap round to a stored
    // deal's ID.
    const qint64 ID = R.ListParameters.isEmpty() ? 0 : R.ListParameters[0].Value.toLongLong();
    const auto It =
        std::find_if(OptionDeals.begin(), OptionDeals.end(), [ID](const TDemoOptionDeal& X) { return X.ID == ID; });
    if (It == OptionDeals.end())
        return 0;
    // Read before the erase, which invalidates the iterator.
    const int Account = It->AccountID;
    OptionDeals.erase(It);
    return Account;
}

void TDemoReports::AddSettledDeal(TDemoOptionDeal Deal) {
    // Whatever ID the caller left in the deal is replaced.
    Deal.ID = ++FLastOptionDealID;
    OptionDeals.push_back(std::move(Deal));
}

TDemoMessage TDemoReports::AccountOptionDeals(int AccountID) const {
    // Pointers into OptionDeals save copying the deals for the sort; they stay valid because
    // nothing here changes that vector.
    std::vector<const TDemoOptionDeal*> Deals;
    for (const TDemoOptionDeal& X : OptionDeals)
        if (X.AccountID == AccountID)
            Deals.push_back(&X);
    std::sort(Deals.begin(), Deals.end(),
              [](const TDemoOptionDeal* L, const TDemoOptionDeal* R) { return L->CloseDate > R->CloseDate; });
    TValueBlock V;
    for (const TDemoOptionDeal* X : Deals) {
        V.Int32(X->ID);
        V.Text(X->SettingName);
        V.Text(X->Symbol);
        V.Int32(X->OptionType);
        V.Int32(X->Direction);
        V.Double(X->OpenPrice);
        V.Double(X->OpenDate);
        V.Double(X->ClosePrice);
        V.Double(X->CloseDate);
        V.Int32(X->InvestmentSum);
        V.Double(X->Payout);
        V.Int32(X->AccountID);
        V.Double(X->Balance);
        V.Double(X->TopBorder);
        V.Double(X->BottomBorder);
        V.Boolean(X->EarlyClosing);
        V.Double(0);
    }
    return MakeMessage(113, V);
}

TDemoMessage TDemoReports::AccountExecutedOrders(int AccountID) const {
    TValueBlock V;
    V.Int32(AccountID);
    // The count uses the same account test as the loop below; the two must agree, or the count
    // would not match the rows after it.
    V.Int32(int(std::count_if(ExecutedOrders.begin(), ExecutedOrders.end(),
                              [AccountID](const TDemoExecutedOrder& O) { return O.AccountID == AccountID; })));
    for (const TDemoExecutedOrder& O : ExecutedOrders) {
        if (O.AccountID != AccountID)
            continue;
        V.Int32(O.ID);
        V.Int32(O.Kind);
        V.Text(O.Symbol);
        V.Double(O.Volume);
        V.Double(O.OpenPrice);
        V.Double(O.OpenDate);
        V.Double(O.CloseDate);
        V.Double(O.ClosePrice);
        V.Int32(O.Status);
        V.Double(O.TP);
        V.Double(O.SL);
        V.Text(QString());
        V.Double(0);
        V.Double(0);
        V.Double(0);
    }
    return MakeMessage(37, V);
}

void TDemoReports::SeedAccount(const TDemoAccount& Account, const QString& SettingName) {
    if (std::find(FSeeded.begin(), FSeeded.end(), Account.ID) != FSeeded.end())
        return;
    // Marked before the check for deals, so an account without any on its first call is not seeded
    // by a later one either.
    FSeeded.push_back(Account.ID);
    if (Account.Deals.empty())
        return;
    const TDemoDeal& Deal = Account.Deals.front();
    TDemoExecutedOrder O;
    O.ID = ++FLastExecutedOrderID;
    O.AccountID = Account.ID;
    O.Symbol = Deal.Symbol;
    O.Volume = Deal.Volume;
    O.OpenPrice = O.ClosePrice = Deal.OpenPrice;
    // Dates count in days, so 0.01 is 14.4 minutes: the order was placed that long before it
    // became the position.
    O.OpenDate = Deal.OpenDate - 0.01;
    O.CloseDate = Deal.OpenDate;
    ExecutedOrders.push_back(O);
    TDemoOptionDeal X;
    X.ID = ++FLastOptionDealID;
    X.AccountID = Account.ID;
    X.SettingName = SettingName;
    X.Symbol = Deal.Symbol;
    X.OpenPrice = Deal.OpenPrice;
    X.ClosePrice = Deal.ClosePrice;
    X.OpenDate = Deal.CloseDate - 0.02;
    X.CloseDate = Deal.CloseDate - 0.01;
    X.InvestmentSum = 100;
    X.Payout = 180;
    X.Balance = Account.Balance();
    OptionDeals.push_back(X);
}
