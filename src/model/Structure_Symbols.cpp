/*
 * Keeps the model's symbols with their latest quotes and finds them by name. Quote setters record
 * the direction of the last move and raise a change flag that Direction() lowers. The list owns
 * its symbols and keeps two hashes: one on upper-cased names, updated at once, and one from exact
 * names to positions, which changes other than an append invalidate until GetIndex rebuilds it. A
 * held symbol points back to its list, so a rename reaches both hashes.
 */
#include "model/Structure_Symbols.h"

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/ModelRefData.h"
#include "model/Unit_QueryTypes.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace Structure {

TSymbol::TSymbol(const QString&, bool, void*) {}

// An equal price keeps the former direction but still raises the change flag. From the initial 0,
// a first positive price counts as a move up.
void TSymbol::SetAsk(double Value) {
    if (Value > FAsk) {
        FDirection = tdUp;
    } else if (Value < FAsk) {
        FDirection = tdDown;
    }
    FAsk = Value;
    FChanged = true;
}

void TSymbol::SetBid(double Value) {
    if (Value > FBid) {
        FDirection = tdUp;
    } else if (Value < FBid) {
        FDirection = tdDown;
    }
    FBid = Value;
    FChanged = true;
}

void TSymbol::SetLastQuote(double BidPrice, double AskPrice) {
    if (BidPrice > FBid) {
        FDirection = tdUp;
    } else if (BidPrice < FBid) {
        FDirection = tdDown;
    }
    FBid = BidPrice;
    FAsk = AskPrice;
    FChanged = true;
}

// Reading consumes the flag, so a second reader finds Change() false until the next quote;
// PeekDirection leaves it set.
TToolDirection TSymbol::Direction() {
    FChanged = false;
    return FDirection;
}

QString TSymbol::CalculationType() const {
    const int I = int(CalculationTypeID);
    return I >= 0 && I < 5 ? QString(CalculationTypeNames[I]) : QString();
}

int TSymbol::Precision() const {
    if (FDigits < 0) {
        return 0;
    }
    // Ten to the power of the digits: 4 gives 10000. From 10 digits on the result exceeds int, so
    // it is capped before the cast.
    const float P = std::pow(10.0f, float(FDigits));
    return P >= float(INT_MAX) ? INT_MAX : int(P);
}

double TSymbol::FormattedPrecision() const {
    const int P = Precision();
    return P == 0 ? 0.0 : 1.0 / P;
}

// The price gap in units of the last digit: with 4 digits, 1.1001 and 1.1003 give 10000 * 0.0002,
// or 2. Rounding absorbs the binary error of the subtraction.
int TSymbol::Spread() const {
    return RoundHalfEven(Precision() * (FAsk - FBid));
}

double TSymbol::GetCurrentPrice(uint8_t PositionType) const {
    const double Price = PositionType == 105 ? FBid : FAsk;
    return Price <= 0 ? LastPrice : Price;
}

QString TSymbol::GetFormattedCurrentPrice(uint8_t PositionType) const {
    return MoneyFormat::FormatDigits(GetCurrentPrice(PositionType), FDigits);
}

QString TSymbol::FormattedLastTradeQuote() const {
    return MoneyFormat::FormatDigits(LastPrice, FDigits);
}

// Percent change against the previous close: 110 after 100 gives 10. A price of 0 on either side
// gives 0.
double TSymbol::DayPercentage() const {
    if (LastPrice != 0 && PreviousClosePrice != 0) {
        return LastPrice * 100 / PreviousClosePrice - 100;
    }
    return 0;
}

TFormattedPrice TSymbol::SplitPrice(double Price) const {
    TFormattedPrice R;
    if (Price <= 0) {
        return R;
    }
    const QString T = MoneyFormat::FormatDigits(Price, FDigits);
    R.Half_2 = T.right(2);
    // With 4 digits 1.2345 splits into 1.23 and 45, with 2 digits 12.34 splits into "12." and 34.
    // For other digits Half_1 stays empty and Value alone holds the whole text.
    const qsizetype Sep = T.indexOf(QLocale().decimalPoint());
    if (FDigits == 2 && Sep >= 0) {
        R.Half_1 = T.left(Sep + 1);
    } else if (FDigits == 4 && Sep >= 0) {
        R.Half_1 = T.left(Sep + 3);
    }
    R.Value = T;
    return R;
}

std::shared_ptr<::TSymbolGroup> TSymbol::SymbolGroup() const {
    return SymbolGroupByID(SymbolGroupID);
}

QString TSymbol::SymbolGroupName() const {
    return SymbolGroupNameByID(SymbolGroupID);
}

void TSymbol::SetSymbolName(const QString& Value) {
    if (Value == FSymbolName) {
        return;
    }
    // The old name is kept because the list's hash still files the symbol under it. The new one
    // must be set before Renamed, which reads it from the symbol.
    const QString Old = std::exchange(FSymbolName, Value);
    if (FOwner.List) {
        FOwner.List->Renamed(*this, Old);
    }
}

// ---------------------------------------------------------------------------------------------
// Symbol list of the model

TSymbol* TSymbols::Add(TSymbol* Symbol) {
    if (!Symbol) {
        return nullptr;
    }
    FItems.emplace_back(Symbol);
    Symbol->FOwner.List = this;
    if (FPlacesValid) {
        // An earlier symbol of the same exact name keeps its place; a new name gets the last
        // index.
        FPlaces.insert(Symbol->SymbolName(), FPlaces.value(Symbol->SymbolName(), int(FItems.size()) - 1));
    }
    // Appended: a symbol of an equal name before it stays the one found.
    TNameEntry& E = FByAsciiUpper[AsciiUpper(Symbol->SymbolName())];
    if (E.Count++ == 0) {
        E.First = Symbol;
    }
    return Symbol;
}

void TSymbols::Clear() {
    // The hash holds plain pointers, so it is emptied before the symbols die. The swap leaves the
    // list already empty while their destructors run.
    FByAsciiUpper.clear();
    FPlacesValid = false;
    std::vector<std::unique_ptr<TSymbol>> Gone;
    Gone.swap(FItems);
}

void TSymbols::Reindex() {
    FPlacesValid = false;
    FByAsciiUpper.clear();
    FByAsciiUpper.reserve(qsizetype(FItems.size()));
    for (const auto& S : FItems) {
        TNameEntry& E = FByAsciiUpper[AsciiUpper(S->SymbolName())];
        if (E.Count++ == 0) {
            E.First = S.get();
        }
    }
}

TSymbol* TSymbols::FirstOfKey(const QString& Key, const TSymbol* Except) const {
    for (const auto& S : FItems) {
        if (S.get() != Except && AsciiUpper(S->SymbolName()) == Key) {
            return S.get();
        }
    }
    return nullptr;
}

// Unlike in Add, the symbol may stand anywhere in the list, so a shared key needs a scan. The
// symbol must already bear its new name.
void TSymbols::IndexAdd(TSymbol* Symbol, const QString& Key) {
    TNameEntry& E = FByAsciiUpper[Key];
    if (E.Count++ == 0) {
        E.First = Symbol;
    } else {
        // Names equal but for the case of a-z are rare: the first of them in the list is found.
        E.First = FirstOfKey(Key, nullptr);
    }
}

void TSymbols::IndexRemove(const TSymbol* Symbol, const QString& Key) {
    const auto It = FByAsciiUpper.find(Key);
    if (It == FByAsciiUpper.end()) {
        return;
    }
    // The entry goes with its last symbol; while others share the key, the next of them in the
    // list takes over as First.
    if (--It->Count <= 0) {
        FByAsciiUpper.erase(It);
    } else if (It->First == Symbol) {
        It->First = FirstOfKey(Key, Symbol);
    }
}

void TSymbols::Renamed(TSymbol& Symbol, const QString& OldName) {
    // Done before the key test, since a rename from Abc to ABC keeps the key but changes the exact
    // name GetIndex looks for.
    FPlacesValid = false;
    const QString OldKey = AsciiUpper(OldName);
    const QString NewKey = AsciiUpper(Symbol.SymbolName());
    if (OldKey == NewKey) {
        return;
    }
    IndexRemove(&Symbol, OldKey);
    IndexAdd(&Symbol, NewKey);
}

TSymbol* TSymbols::GetSymbolByName(const QString& SymbolName) const {
    const auto It = FByAsciiUpper.constFind(AsciiUpper(SymbolName));
    return It == FByAsciiUpper.cend() ? nullptr : It->First;
}

int TSymbols::GetIndex(const QString& SymbolName) const {
    if (!FPlacesValid) {
        FPlaces.clear();
        FPlaces.reserve(qsizetype(FItems.size()));
        // Filled from the end so that the lowest index is written last and wins: A, B, A leaves A
        // at 0 and B at 1.
        for (size_t I = FItems.size(); I-- > 0;) {
            FPlaces.insert(FItems[I]->SymbolName(), int(I));
        }
        FPlacesValid = true;
    }
    return FPlaces.value(SymbolName, -1);
}

void TSymbols::DeleteSymbolByName(const QString& SymbolName) {
    TSymbol* S = GetSymbolByName(SymbolName);
    if (!S) {
        return;
    }
    for (auto It = FItems.begin(); It != FItems.end(); ++It) {
        if (It->get() == S) {
            // Keeps the symbol alive past the erase, because its name is still needed to take it
            // out of the hash.
            std::unique_ptr<TSymbol> Gone = std::move(*It);
            FItems.erase(It);
            FPlacesValid = false;
            Gone->FOwner.List = nullptr;
            IndexRemove(Gone.get(), AsciiUpper(Gone->SymbolName()));
            return;
        }
    }
}

QStringList TSymbols::GetSymbolsNames() const {
    QStringList R;
    R.reserve(Count());
    for (const auto& S : FItems) {
        R << S->SymbolName();
    }
    return R;
}

int TSymbols::GetSymbolsCountByGroup(const QString& SymbolGroupName) const {
    return int(SymbolsArrayInGroup(SymbolGroupName).size());
}

QStringList TSymbols::SymbolsArrayInGroup(const QString& SymbolGroupName) const {
    // A symbol whose group is unknown has no group name and never counts.
    QStringList R;
    for (const auto& S : FItems) {
        bool Known = false;
        const QString Name = SymbolGroupNameByID(S->SymbolGroupID, &Known);
        if (Known && Name == SymbolGroupName) {
            R << S->SymbolName();
        }
    }
    return R;
}

namespace {

template <class FIndex> int CompareSymbolsBy(const TSymbol& Left, const TSymbol& Right, FIndex&& IndexOf) {
    if (Left.SymbolGroupID != Right.SymbolGroupID) {
        return Left.SymbolGroupID < Right.SymbolGroupID ? -1 : 1;
    }
    if (Left.CalculationTypeID == ctNotTradable) {
        const int L = IndexOf(Left.SymbolName());
        const int R = IndexOf(Right.SymbolName());
        return L < R ? -1 : (L > R ? 1 : 0);
    }
    const int C = Left.SymbolName().compare(Right.SymbolName(), Qt::CaseSensitive);
    return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

} // namespace

int TSymbols::CompareSymbols(const TSymbol& Left, const TSymbol& Right) {
    return CompareSymbolsBy(Left, Right, [](const QString& Name) { return ServerSymbolIndex(Name); });
}

void TSymbols::Sort() {
    // The server's positions are read once: looked up per comparison, a list of thousands of symbols
    // that are not tradable took minutes to sort.
    const QHash<QString, int> Indexes = ServerSymbolIndexes();
    // Non-tradable symbols of one group that are absent from the snapshot share -1 and compare
    // equal, so the stable sort keeps their present order.
    auto IndexOf = [&Indexes](const QString& Name) { return Indexes.value(Name, -1); };
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const auto& A, const auto& B) { return CompareSymbolsBy(*A, *B, IndexOf) < 0; });
    // After the move the cached places are stale, and another symbol may now be first among those
    // sharing a key.
    Reindex();
}

// The quote and margin symbols go over as their stored names; the links are not followed.
void CopySymbolSettings(const TSymbol& Symbol, Unit_QueryTypes::TSymbolParams& Params) {
    Params.SymbolName = Symbol.SymbolName();
    Params.QuotesFeed = Symbol.QuotesFeed;
    Params.QuoteSymbolCurrency = Symbol.QuoteSymbolCurrency;
    Params.QuoteSymbolName = Symbol.QuoteSymbolName;
    Params.Description = Symbol.Description;
    Params.SpreadBid = Symbol.SpreadBid;
    Params.SpreadAsk = Symbol.SpreadAsk;
    Params.SpreadType = Symbol.SpreadType;
    Params.SwapLong = Symbol.SwapLong;
    Params.SwapShort = Symbol.SwapShort;
    Params.Delay = Symbol.Delay;
    Params.StopLevel = Symbol.StopLevel;
    Params.Digits = Symbol.Digits();
    Params.GapLevel = Symbol.GapLevel;
    Params.CalculationTypeID = Symbol.CalculationTypeID;
    Params.MarginCurrency = Symbol.MarginCurrency;
    Params.MarginSymbolName = Symbol.MarginSymbolName;
    Params.ContractSize = Symbol.ContractSize();
    Params.Percentage = Symbol.Percentage;
    Params.CoverageMarginStrategy = Symbol.CoverageMarginStrategy;
    Params.SymbolGroupID = Symbol.SymbolGroupID;
    Params.Commission = Symbol.Commission;
    Params.Asset = Symbol.Asset;
    Params.MinimumLot = Symbol.MinimumLot;
    Params.TradeForbidden = Symbol.TradeForbidden ? 1 : 0;
    Params.PrototypeServerID = Symbol.PrototypeServerID;
}

} // namespace Structure
