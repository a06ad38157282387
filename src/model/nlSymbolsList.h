#pragma once

// The trade server's symbol settings with each symbol's last quote, and the global list of them.

#include "ClientLayer/all_codes_Unit.h"
#include "model/Quote.h"
#include "model/Unit_QueryTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TSymbolGroup;

namespace nlSymbolsList {

class TSymbol {
public:
    // "USDUSD", the error quote as last quote (bid = ask = 1), market closed.
    TSymbol();
    explicit TSymbol(const QString& ASymbolName);
    TSymbol(const TSymbol&) = delete;
    TSymbol& operator=(const TSymbol&) = delete;

    std::int32_t SymbolID = 0;
    QString Name;
    std::int32_t QuoteSymbolID = 0;
    QString QuoteSymbolName;
    std::int32_t QuoteSymbolLocation = 0;
    QString QuoteSymbolCurrency;
    QString Description;
    std::int32_t SpreadBid = 0;
    std::int32_t SpreadAsk = 0;
    std::int32_t SpreadType = 0;
    double SwapLong = 0;
    double SwapShort = 0;
    std::int32_t Delay = 1000;
    std::int32_t StopLevel = 5;
    std::int32_t Digits = -1;
    std::int32_t GapLevel = 0;
    QString HedgePoints;
    QString HedgeName;
    double HedgeSwapLong = 0;
    double HedgeSwapShort = 0;
    bool HedgeAllowed = false;
    TCalculationType CalculationTypeID = ctForex;
    std::int32_t MarginSymbolID = 0;
    std::int32_t MarginSymbolLocation = 0;
    QString MarginSymbol;
    QString MarginCurrency;
    std::int32_t ContractSize = 0;
    double Commission = 0;
    double Percentage = 0;
    Unit_QueryTypes::TSymbolCoverageMarginStrategy CoverageMarginStrategy = Unit_QueryTypes::cmsOff;
    bool TradeForbidden = false;
    std::int32_t SymbolGroupID = 0;
    // Opened by the first quote on the network thread, read anywhere.
    std::atomic<TMarketState> MarketState{msClosed};
    QString QuotesFeed;
    std::int32_t PrototypeServerID = 0;
    bool IsRemoved = false;
    QString Asset;
    TPositionStep MinimumLot = ps0_001;

    // The last quote, copied as a whole: bid, ask and time always belong to one quote.
    TKELMQuote LastQuote() const;
    void SetLastQuote(const TKELMQuote& Quote);

    // The group of SymbolGroupID in the global symbol groups, or nothing.
    std::shared_ptr<TSymbolGroup> SymbolGroup() const;
    // 10^Digits truncated; 0 while Digits is -1.
    std::int32_t Pips() const;

private:
    friend class TSymbolsList; // updates the last quote in place
    mutable std::mutex FQuoteLock;
    TKELMQuote FLastQuote;
};

// A symbol's last bid and ask, in a snapshot of all symbols.
struct TSymbolLastQuoteCache {
    double Bid = 0;
    double Ask = 0;
    TSymbolLastQuoteCache() = default;
    TSymbolLastQuoteCache(double ABid, double AAsk) : Bid(ABid), Ask(AAsk) {}
};
using TSymbolLastQuoteCacheDictionary = QHash<QString, TSymbolLastQuoteCache>;

// The symbols in the order they were added, with a lookup by exact name; owns them. Every
// operation takes the list's re-entrant lock for its own duration. A symbol a caller got from the
// list stays valid while the caller holds the list and the main thread does not delete it.
class TSymbolsList {
public:
    TSymbolsList() = default;
    TSymbolsList(const TSymbolsList&) = delete;
    TSymbolsList& operator=(const TSymbolsList&) = delete;
    ~TSymbolsList();

    // The symbol of that exact name; a new one (last-quote time 0) when there is none. Lookup and
    // insertion are one step.
    TSymbol* AddSymbol(const QString& ASymbolName);
    void Delete(const QString& SymbolName);
    // The symbol of that exact name, or nothing.
    TSymbol* GetFI(const QString& SymbolName) const;
    // Copies the settings of Value into the symbol of that name (IDs, group, market state, removed
    // flag and last quote stay); an unknown name changes nothing.
    void SetFI(const QString& SymbolName, const TSymbol& Value);
    void SetSymbolParameters(const Unit_QueryTypes::TSymbolParams& SymbolParams);

    int Count() const;
    // The symbol at that position; nothing (and a log line) outside the list.
    TSymbol* GetSymbolByIndex(int SymbolIndex) const;
    int GetSymbolIndexByName(const QString& SymbolName) const;
    // Ignoring case, unlike every other lookup here.
    bool IsSymbolExists(const QString& SymbolName) const;
    QStringList GetSymbolsNamesList() const;
    QStringList GetForexSymbolsNamesList() const;
    // Copies of the last quotes, in list order.
    QList<TKELMQuote> GetLastQuotes() const;
    QList<TKELMQuote> GetLastQuotesArray(const QStringList& SymbolsArray) const;
    std::vector<TSymbol*>
    GetSortedArray(const std::function<bool(const TSymbol*, const TSymbol*)>& Less) const;
    // Name of the first symbol with that hedge name; empty and logged when none.
    QString GetSymbolNameByHedgeName(const QString& HedgeName) const;
    // Whether some symbol's group has that ID (a symbol whose group is missing does not count).
    bool SymbolGroupIsUse(std::int32_t SymbolGroupID) const;

    // Called on the network thread for every quote: copies name, error flag, bid, ask, time and
    // digits into the symbol's last quote and opens its market. Unknown symbols are ignored.
    void UpdateLastQuote(const TKELMQuote& Quote);
    // Logs a change of state ("market openning on ", "market closing on ") and stores it.
    void SetMarketState(TMarketState Value, TSymbol* Symbol);
    TMarketState GetMarketState(const QString& SymbolName) const;

    // Conversion of a currency to USD through "USD"+C or C+"USD".
    bool IsCurrencySymbolExists(const QString& Currency, const QString& SymbolName) const;
    QString GetSymbolByCurrency(const QString& Currency) const;
    int GetSymbolLocation(const QString& Currency) const;
    // Whether the conversion rate of a deposit currency is known: its symbol in the global list has
    // a quote with bid different from ask.
    static bool IsExistsQuotesSymbol(const QString& DepositCurrency);

    // A snapshot of every symbol's last bid and ask, taken under one lock.
    void FillSymbolLastQuoteCacheDictionary(TSymbolLastQuoteCacheDictionary& Dictionary) const;
    // The conversion prices of an order side: 104 sell takes ask, ask, bid; 105 buy bid, bid, ask; any
    // other side leaves the outputs. Prices come from Dictionary when given, else from the last
    // quotes; a missing symbol gives 1.0.
    void GetPricesByOrderType(const QString& QuoteSymbolName, const QString& DepositSymbolName,
                              const QString& MarginSymbolName, std::uint8_t PositionType,
                              double& QuoteSymbolPrice, double& DepositSymbolPrice, double& MarginSymbolPrice,
                              const TSymbolLastQuoteCacheDictionary* Dictionary) const;

    // Holds the lock across several calls; the returned list is valid until UnlockList.
    const std::vector<std::unique_ptr<TSymbol>>& LockList() const;
    void UnlockList() const;

private:
    TSymbol* Find(const QString& SymbolName) const; // caller holds the lock
    bool Exists(const QString& SymbolName) const { return Find(SymbolName) != nullptr; }
    // The symbols in list order, the deleted ones taken out first; caller holds the lock.
    const std::vector<std::unique_ptr<TSymbol>>& Items() const;

    mutable std::recursive_mutex FLock;
    mutable std::vector<std::unique_ptr<TSymbol>> FItems;
    QHash<QString, TSymbol*> FSymbolsDictionary;
    mutable QSet<const TSymbol*> FDeleted; // out of the lookup, still in FItems
};

// The global list: nothing until the first symbol-list message. The list is shared: a thread that
// fetched it keeps it alive while the main thread replaces it.
std::shared_ptr<TSymbolsList> SymbolsList();
// Replaces the global list (the old one is freed once its last user lets go) and makes sure the
// profit arithmetic looks contract sizes up in it.
void SetSymbolsList(std::shared_ptr<TSymbolsList> List);
// Lets CalcProfit find a symbol's contract size in the global list; SetSymbolsList calls it.
void InstallContractSizeLookup();

} // namespace nlSymbolsList
