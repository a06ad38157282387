#include "model/CommonFunctions_Model.h"

#include "model/Structure.h"

bool IsTradingInMoney(const Structure::TTrader* Trader) {
    const Structure::TGroup* G = Trader ? Trader->Group.get() : nullptr;
    return G && G->TradingInMoney;
}

Structure::TPosition* FindTraderPosition(const Structure::TTrader* Trader, const Structure::TSymbol* Symbol) {
    if (!Trader || !Symbol) {
        return nullptr;
    }
    Structure::TPosition* Found = nullptr;
    for (int I = 0; I < Trader->Positions->Count(); ++I) {
        Structure::TPosition* P = Trader->Positions->Pattern(I);
        if (P->Symbol.get() == Symbol) {
            Found = P;
        }
    }
    return Found;
}
