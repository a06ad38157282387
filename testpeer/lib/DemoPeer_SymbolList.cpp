// The demo peer's symbol list update (request 1147): one block of values per change, 26 values, 27
// when the super manager sends it (the prototype server last). Deletions, forbiddings, additions and
// changes are applied in the order sent; the caller then pushes the new symbol list (message 17)
// and restarts: every link is dropped, and the consoles log in again and load everything anew.

#include "DemoPeer.h"

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/unit_Messaging.h"

#include <QHash>

#include <chrono>

namespace {

constexpr int cValues = 26;

} // namespace

uint8_t DemoApplySymbolList(TDemoDataSet& Data, const TBaseMessage& R, bool SuperManager) {
    const int Stride = cValues + (SuperManager ? 1 : 0);
    const int N = int(R.ListParameters.size());
    // A list of another layout is known but cannot be read.
    if (N == 0 || N % Stride != 0)
        return ResultCodeToWire(rrErrorOnServer);
    auto Value = [&](int Entry, int K) { return R.ListParameters[Entry * Stride + K].Value; };
    // Names to their place in the list (the first of a name, as FindSymbol finds it), rebuilt after
    // a deletion moved the places: a list of tens of thousands of changes is applied in one pass.
    QHash<QString, size_t> Index;
    bool Moved = true;
    auto Find = [&](const QString& Name) -> TDemoSymbol* {
        if (Moved) {
            Index.clear();
            for (size_t I = 0; I < Data.Symbols.size(); ++I)
                if (!Index.contains(Data.Symbols[I].Name))
                    Index.insert(Data.Symbols[I].Name, I);
            Moved = false;
        }
        const auto It = Index.constFind(Name);
        return It == Index.cend() ? nullptr : &Data.Symbols[It.value()];
    };
    // Check every change first: a list the server refuses changes nothing.
    for (int E = 0; E < N / Stride; ++E) {
        const int Action = Value(E, 0).toInt();
        const QString Name = Value(E, 1).toString();
        if (Action < 0 || Action > 3 || Name.isEmpty())
            return ResultCodeToWire(rrErrorOnServer);
        if (Action != 1 && !Find(Name))
            return 192; // no such symbol
    }
    for (int E = 0; E < N / Stride; ++E) {
        const int Action = Value(E, 0).toInt();
        const QString Name = Value(E, 1).toString();
        if (Action == 0) {
            std::erase_if(Data.Symbols, [&](const TDemoSymbol& S) { return S.Name == Name; });
            Moved = true;
            continue;
        }
        TDemoSymbol* S = Find(Name);
        if (!S) {
            TDemoSymbol Added;
            Added.Name = Name;
            Added.Bid = 1;
            Added.Ask = 1;
            Data.Symbols.push_back(Added);
            S = &Data.Symbols.back();
            Index.insert(Name, Data.Symbols.size() - 1);
        }
        if (Action == 3) {
            S->TradeForbidden = true;
            continue;
        }
        S->QuotesFeed = Value(E, 2).toString();
        S->QuoteCurrency = Value(E, 3).toString();
        S->Description = Value(E, 5).toString();
        S->SpreadBid = Value(E, 6).toInt();
        S->SpreadAsk = Value(E, 7).toInt();
        S->SpreadType = Value(E, 8).toInt();
        S->SwapLong = Value(E, 9).toDouble();
        S->SwapShort = Value(E, 10).toDouble();
        S->Delay = Value(E, 11).toInt();
        S->StopLevel = Value(E, 12).toInt();
        S->Digits = Value(E, 13).toInt();
        S->GapLevel = Value(E, 14).toInt();
        S->CalculationType = Value(E, 15).toInt();
        S->MarginCurrency = Value(E, 16).toString();
        S->ContractSize = Value(E, 18).toInt();
        S->Percentage = Value(E, 19).toDouble();
        S->CoverageMarginStrategy = Value(E, 20).toInt();
        S->SymbolGroupID = Value(E, 21).toInt();
        S->Commission = Value(E, 22).toDouble();
        S->TradeForbidden = Value(E, 23).toInt() != 0;
        S->Asset = Value(E, 24).toString();
        S->MinimumLot = Value(E, 25).toInt();
        if (SuperManager)
            S->PrototypeServerID = Value(E, 26).toInt();
    }
    return TDemoPeer::cSuccess;
}

void TDemoPeer::RestartSoon(int DelayMs) {
    StartWorker([this, DelayMs] {
        if (Sleep(DelayMs))
            DropLinks();
    });
}
