/*
 * Fills one trade model step by step: each method creates or obtains one object, links it into the
 * model and returns the pointer, so a test can go on changing it. Symbols and groups come first,
 * then accounts that may point to a group, then positions and pending orders, which need an
 * account and a symbol. A position copies its open price from the symbol's quote when it is added,
 * so a later quote change moves it into profit or loss.
 */
#include "Trading_fixture.h"

using namespace Structure;

TSymbol* TTradeModel::AddSymbol(const QString& Name, TCalculationType Type, int ContractSize, double Percentage,
                                double Bid, double Ask, int Digits, Unit_QueryTypes::TSymbolCoverageMarginStrategy Strategy) {
    auto* Made = new TSymbol(Name);
    Made->SetSymbolName(Name);
    // The settings below go to the object that Add returns, not to the one passed in.
    auto* S = Data.Symbols()->Add(Made);
    S->CalculationTypeID = Type;
    S->SetContractSize(ContractSize);
    S->Percentage = Percentage;
    S->SetBid(Bid);
    S->SetAsk(Ask);
    S->SetDigits(Digits);
    S->SetTime(1);
    S->CoverageMarginStrategy = Strategy;
    S->Use = true;
    // The server's entry gets the same strategy, so both lists agree for this name.
    nlSymbolsList::TSymbol* Server = ServerSymbols->AddSymbol(Name);
    Server->CoverageMarginStrategy = Strategy;
    return S;
}

TGroup* TTradeModel::AddGroup(int ID, const QString& Currency, TPositionStep Step, bool TradingInMoney,
                              TSymbol* DepositSymbol, int DepositLocation) {
    auto* G = new TGroup;
    G->ID = ID;
    G->Name = QStringLiteral("G%1").arg(ID);
    G->DepositCurrency = Currency;
    G->PositionStep = Step;
    G->TradingInMoney = TradingInMoney;
    G->DepositSymbol = DepositSymbol;
    G->DepositLocation = DepositLocation;
    return Data.Groups()->Add(G);
}

TTrader* TTradeModel::AddTrader(int ID, TGroup* Group, int Leverage, double Balance) {
    TTrader* T = Data.MainFilter()->AddTrader(ID);
    T->Group = Group;
    // An account without a group gets group ID -1.
    T->GroupID = Group ? Group->ID : -1;
    T->Leverage = Leverage;
    T->CurrentSums.SumInput = Balance;
    T->TradePermission = true;
    T->OrderLevel = 100;
    return T;
}

TPosition* TTradeModel::AddPosition(TTrader* Trader, int ID, TSymbol* Symbol, std::uint8_t Side, double Volume,
                                    double Margin) {
    auto* P = new TPosition(ID);
    P->Client = Trader;
    P->Symbol = Symbol;
    P->PositionType = Side;
    P->Volume = Volume;
    P->Margin = Margin;
    // Side 105 opens at the bid, every other value at the ask: with 1.1000 and 1.1002, side 105
    // gets 1.1000.
    P->OpenPrice = Side == 105 ? Symbol->Bid() : Symbol->Ask();
    Trader->Positions->IsPositionAdded(P);
    return P;
}

TPendingOrder* TTradeModel::AddPendingOrder(TTrader* Trader, int ID, TSymbol* Symbol, std::uint8_t Kind,
                                            double Volume, double Price) {
    auto* O = new TPendingOrder(ID);
    O->Client = Trader;
    O->Symbol = Symbol;
    O->SetOrderKind(Kind);
    O->Volume = Volume;
    O->OpenPrice = Price;
    Trader->EditPendingOrders().IsPendingOrderAdded(O);
    return O;
}
