#pragma once

// The model symbol (quotes, digits, the symbol's settings) and the list of model symbols.

#include "model/Structure_Numbers.h"
#include "model/Structure_Types.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace Unit_QueryTypes {
struct TSymbolParams;
}

namespace Structure {

class TSymbols;

struct TFormattedPrice {
    QString Half_1;
    QString Half_2;
    QString Value;
};

class TSymbol {
public:
    TSymbol(const QString& SymbolName = QString(), bool NeedTPSL = false, void* AOwner = nullptr);
    TSymbol(const TSymbol&) = default;
    // Assigning would rename a symbol behind its list's back.
    TSymbol& operator=(const TSymbol&) = delete;
    virtual ~TSymbol() = default;

    double Ask() const { return FAsk; }
    void SetAsk(double Value);
    double Bid() const { return FBid; }
    void SetBid(double Value);
    void SetLastQuote(double BidPrice, double AskPrice);
    QString CalculationType() const;
    int Precision() const;
    double FormattedPrecision() const;
    // Returns the last move and clears Change.
    TToolDirection Direction();
    void SetDirection(TToolDirection Value) { FDirection = Value; }
    TToolDirection PeekDirection() const { return FDirection; }
    bool Change() const { return FChanged; }
    const QString& SymbolName() const { return FSymbolName; }
    // The list that holds the symbol finds it under the new name.
    void SetSymbolName(const QString& Value);
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value) { FTime = Value; }
    int Spread() const;
    // The symbol group of SymbolGroupID in the global symbol groups; none when there is none. The
    // reference stays valid only until the groups are rebuilt.
    std::shared_ptr<::TSymbolGroup> SymbolGroup() const;
    QString SymbolGroupName() const;
    TFormattedPrice FormattedBid() const { return SplitPrice(FBid); }
    TFormattedPrice FormattedAsk() const { return SplitPrice(FAsk); }
    int Digits() const { return FDigits; }
    void SetDigits(int Value) { FDigits = Value; }
    int ContractSize() const { return FContractSize; }
    void SetContractSize(int Value) { FContractSize = Value; }
    QString FormattedLastTradeQuote() const;
    double DayPercentage() const;

    double GetCurrentPrice(uint8_t PositionType) const;
    QString GetFormattedCurrentPrice(uint8_t PositionType) const;

    QVariant GetFieldValue(const QString& Name) const;
    const TLifeToken& LifeToken() const { return FLife; }

    bool Use = false;
    TLink<TSymbol> QuoteSymbol;
    QString QuoteSymbolName;
    int QuoteSymbolLocation = 0;
    QString QuoteSymbolCurrency;
    QString Description;
    int SpreadBid = 0;
    int SpreadAsk = 0;
    int SpreadType = 0;
    double SwapLong = 0;
    double SwapShort = 0;
    int Delay = 0;
    int StopLevel = 0;
    int GapLevel = 0;
    TCalculationType CalculationTypeID = ctForex;
    TLink<TSymbol> MarginSymbol;
    int MarginSymbolLocation = 0;
    QString MarginSymbolName;
    QString MarginCurrency;
    double Percentage = 0;
    TSymbolCoverageMarginStrategy CoverageMarginStrategy = cmsOff;
    bool TradeForbidden = false;
    void* DDEQuote = nullptr;
    void* DDEBid = nullptr;
    void* DDEAsk = nullptr;
    void* DDETime = nullptr;
    double Commission = 0;
    double PriceStep = 0;
    QString SymbolCode;
    int SymbolGroupID = 0;
    double LastPrice = 0;
    double MaxPrice = 0;
    double MinPrice = 0;
    double OpenPrice = 0;
    double PreviousClosePrice = 0;
    int PrototypeServerID = -1;
    bool NeedToRefreshGrids = true;
    QString QuotesFeed;
    QString Asset;
    TPositionStep MinimumLot = ps0_001;

protected:
    TFormattedPrice SplitPrice(double Price) const;

    double FBid = 0;
    double FAsk = 0;
    TToolDirection FDirection = tdEmpty;
    bool FChanged = false;
    QString FGroup;
    QString FSymbolName;
    TDateTime FTime = 0;
    int FSpread = 0;
    int FDigits = 0;
    int FContractSize = 0;

private:
    friend class TSymbols;
    // The list that holds the symbol; a copy is held by none.
    struct TOwner {
        TSymbols* List = nullptr;
        TOwner() = default;
        TOwner(const TOwner&) {}
        TOwner& operator=(const TOwner&) = delete;
    };
    TLifeToken FLife;
    TOwner FOwner;
};

inline QString TLinkKey<TSymbol>::Of(const TSymbol& S) {
    return S.SymbolName();
}

// The model symbols; owns them. The order used by Sort is the symbol ordering of the model.
class TSymbols {
public:
    TSymbols() = default;
    TSymbols(const TSymbols&) = delete;
    TSymbols& operator=(const TSymbols&) = delete;
    ~TSymbols() = default;

    int Count() const { return int(FItems.size()); }
    TSymbol* operator[](int Index) const { return At(Index); }
    TSymbol* At(int Index) const {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
    }
    // Takes ownership; returns the symbol.
    TSymbol* Add(TSymbol* Symbol);
    void Clear();

    // The first symbol whose name equals SymbolName with a-z compared without regard to case.
    TSymbol* GetSymbolByName(const QString& SymbolName) const;
    TSymbol* ByName(const QString& SymbolName) const { return GetSymbolByName(SymbolName); }
    // Index of the first symbol of exactly that name; -1 when none.
    int GetIndex(const QString& SymbolName) const;
    void DeleteSymbolByName(const QString& SymbolName);
    QStringList GetSymbolsNames() const;
    int GetSymbolsCountByGroup(const QString& SymbolGroupName) const;
    QStringList SymbolsArrayInGroup(const QString& SymbolGroupName) const;
    // Orders the symbols by CompareSymbols.
    void Sort();
    // <0, 0, >0: lower group first; within a group a non-tradable Left orders by the position in the
    // server symbol list, otherwise by name code unit by code unit.
    static int CompareSymbols(const TSymbol& Left, const TSymbol& Right);

private:
    friend class TSymbol;
    // The symbols of one ASCII-upper-cased name: how many, and the first of them in the list.
    struct TNameEntry {
        TSymbol* First = nullptr;
        int Count = 0;
    };
    void Reindex();
    TSymbol* FirstOfKey(const QString& Key, const TSymbol* Except) const;
    void IndexAdd(TSymbol* Symbol, const QString& Key);
    void IndexRemove(const TSymbol* Symbol, const QString& Key);
    void Renamed(TSymbol& Symbol, const QString& OldName);
    std::vector<std::unique_ptr<TSymbol>> FItems;
    QHash<QString, TNameEntry> FByAsciiUpper;
    // Place of the first symbol of each exact name, built at the first look-up after a change: a
    // grid of every symbol asks for each row's place.
    mutable QHash<QString, int> FPlaces;
    mutable bool FPlacesValid = false;
};

// Writes the symbol's settings into the fields of Params that the symbol editor and the symbol list
// import take from it; the server's IDs and locations are left as they are.
void CopySymbolSettings(const TSymbol& Symbol, Unit_QueryTypes::TSymbolParams& Params);

} // namespace Structure
