/*
 * Keeps symbol settings and last quotes in one shared list, reached by name through a hash or by
 * position through a vector. Settings arrive through SetFI or SetSymbolParameters, and quotes
 * through UpdateLastQuote, which also opens the market. Queries run under the re-entrant list
 * lock, and a symbol's quote has its own lock inside it, so the order is list first, quote second.
 * Deletion takes two steps: Delete drops the name from the hash, and the next call of Items frees
 * the object. The global list is handed out as a shared pointer, and setting it also connects
 * contract size lookup.
 */
#include "model/nlSymbolsList.h"

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/SharedGlobal.h"
#include "model/nlSymbolGroups.h"

#include <algorithm>
#include <cmath>

namespace nlSymbolsList {

namespace {

using TSymbolsGuard = std::lock_guard<std::recursive_mutex>;

// A private copy, so that a name read on one thread shares no text data with another.
QString Detached(const QString& Text) {
    // Building from pointer and length allocates new text, where a plain QString copy would only
    // share the buffer and its reference count.
    return QString(Text.constData(), Text.size());
}

const QString cUSD = QStringLiteral("USD");

// constinit guarantees initialisation before any dynamic initialiser runs, so code in other static
// initialisers can already use the holder.
constinit TSharedGlobal<TSymbolsList> GSymbolsList;
std::once_flag GLookupInstalled;

} // namespace

// --- TSymbol ---

TSymbol::TSymbol()
    : Name(QStringLiteral("USDUSD")), FLastQuote(QStringLiteral("USDUSD"), 0, 0, NowAsDateTime(), -1, false) {
}

// Delegation sets up the placeholder quote first, then only Name is replaced. The quote inside
// keeps the name USDUSD until UpdateLastQuote or SetLastQuote writes another.
TSymbol::TSymbol(const QString& ASymbolName) : TSymbol() {
    Name = ASymbolName;
}

// Returns a copy made under the quote lock, so a thread that holds just a symbol pointer can read
// a whole quote without taking the list lock.
TKELMQuote TSymbol::LastQuote() const {
    std::lock_guard<std::mutex> Guard(FQuoteLock);
    return FLastQuote;
}

void TSymbol::SetLastQuote(const TKELMQuote& Quote) {
    std::lock_guard<std::mutex> Guard(FQuoteLock);
    FLastQuote = Quote;
}

// Resolved by ID on each call rather than cached, so a replaced global group list or a changed
// SymbolGroupID takes effect at once. The local shared pointer keeps the group list alive during
// the lookup.
std::shared_ptr<TSymbolGroup> TSymbol::SymbolGroup() const {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    return Groups ? Groups->GetSymbolGroup(SymbolGroupID) : nullptr;
}

std::int32_t TSymbol::Pips() const {
    if (Digits == -1)
        return 0;
    // The upper clamp keeps the result inside 32 bits: 9 gives 1000000000, while 10 would overflow
    // the cast. Digits 5 gives 100000, 0 gives 1, and a negative value such as -2 gives 0.01,
    // truncated to 0.
    const float Scale = static_cast<float>(std::pow(10.0, std::clamp(Digits, -38, 9)));
    return static_cast<std::int32_t>(Scale);
}

// --- TSymbolsList ---

TSymbolsList::~TSymbolsList() {
    TSymbolsGuard Guard(FLock);
    // The hash and the deleted set hold bare pointers into FItems, so they are emptied before the
    // symbols are freed.
    FSymbolsDictionary.clear();
    FDeleted.clear();
    FItems.clear();
}

// Case-sensitive, and null for a name that is absent or already deleted, even if its object still
// waits in FItems.
TSymbol* TSymbolsList::Find(const QString& SymbolName) const {
    return FSymbolsDictionary.value(SymbolName, nullptr);
}

// A name that was deleted but not yet purged gets a new object at the end of the list; the old one
// is told apart by its address, not its name.
TSymbol* TSymbolsList::AddSymbol(const QString& ASymbolName) {
    TSymbolsGuard Guard(FLock);
    if (TSymbol* Existing = Find(ASymbolName))
        return Existing;
    auto Symbol = std::make_unique<TSymbol>(ASymbolName);
    TKELMQuote Quote = Symbol->LastQuote();
    // The constructor stamps the quote with the current time; zero keeps a symbol that has had no
    // quote from looking freshly quoted.
    Quote.QuoteTime = 0;
    Symbol->SetLastQuote(Quote);
    // Taken before the move empties the unique_ptr. The address stays good when the vector grows,
    // because only the owning pointers move, not the symbols.
    TSymbol* Result = Symbol.get();
    FItems.push_back(std::move(Symbol));
    FSymbolsDictionary.insert(ASymbolName, Result);
    return Result;
}

void TSymbolsList::Delete(const QString& SymbolName) {
    TSymbolsGuard Guard(FLock);
    // Out of the lookup at once; out of the list order at the next walk, so that deleting many
    // symbols one by one walks the list once.
    if (const TSymbol* S = FSymbolsDictionary.take(SymbolName))
        FDeleted.insert(S);
}

// Const to callers, yet it may erase elements and free symbols, which invalidates iterators and
// references into the vector. A loop over the result may call Delete, which only marks, but must
// not call anything that comes back here after a deletion.
const std::vector<std::unique_ptr<TSymbol>>& TSymbolsList::Items() const {
    if (!FDeleted.isEmpty()) {
        std::erase_if(FItems,
                      [this](const std::unique_ptr<TSymbol>& S) { return FDeleted.contains(S.get()); });
        // Cleared together with the erase, since a later symbol could be allocated at a freed
        // address and would then be taken for a deleted one.
        FDeleted.clear();
    }
    return FItems;
}

TSymbol* TSymbolsList::GetFI(const QString& SymbolName) const {
    TSymbolsGuard Guard(FLock);
    return Find(SymbolName);
}

// SymbolName selects the target and Value.Name may differ, which renames it. If the rename is
// refused, the old name stays but the remaining settings are still copied.
void TSymbolsList::SetFI(const QString& SymbolName, const TSymbol& Value) {
    TSymbolsGuard Guard(FLock);
    TSymbol* S = Find(SymbolName);
    if (!S || S == &Value)
        return;
    S->QuoteSymbolName = Value.QuoteSymbolName;
    S->QuoteSymbolLocation = Value.QuoteSymbolLocation;
    S->QuoteSymbolCurrency = Value.QuoteSymbolCurrency;
    if (S->Name != Value.Name) {
        // The dictionary follows the name, so that the symbol stays reachable under it; a name
        // another symbol holds is not taken.
        if (Find(Value.Name)) {
            LogError(QStringLiteral("TSymbolsList.SetFI"),
                     QStringLiteral("%1 cannot be renamed to %2, which exists").arg(S->Name, Value.Name));
        } else {
            // The old key must go while S->Name still holds it; after the assignment the stale
            // entry could no longer be found by name. Renaming A to B leaves B pointing to the
            // same object, so held pointers and the list position survive.
            FSymbolsDictionary.remove(S->Name);
            S->Name = Value.Name;
            FSymbolsDictionary.insert(S->Name, S);
        }
    }
    S->Description = Value.Description;
    S->SpreadBid = Value.SpreadBid;
    S->SpreadAsk = Value.SpreadAsk;
    S->SpreadType = Value.SpreadType;
    S->SwapLong = Value.SwapLong;
    S->SwapShort = Value.SwapShort;
    S->Delay = Value.Delay;
    S->StopLevel = Value.StopLevel;
    S->Digits = Value.Digits;
    S->GapLevel = Value.GapLevel;
    S->HedgePoints = Value.HedgePoints;
    S->HedgeName = Value.HedgeName;
    S->HedgeSwapLong = Value.HedgeSwapLong;
    S->HedgeSwapShort = Value.HedgeSwapShort;
    S->HedgeAllowed = Value.HedgeAllowed;
    S->CalculationTypeID = Value.CalculationTypeID;
    S->MarginSymbolLocation = Value.MarginSymbolLocation;
    S->MarginSymbol = Value.MarginSymbol;
    S->MarginCurrency = Value.MarginCurrency;
    S->ContractSize = Value.ContractSize;
    S->Commission = Value.Commission;
    S->Percentage = Value.Percentage;
    S->TradeForbidden = Value.TradeForbidden;
    S->CoverageMarginStrategy = Value.CoverageMarginStrategy;
    S->QuotesFeed = Value.QuotesFeed;
    S->PrototypeServerID = Value.PrototypeServerID;
    S->Asset = Value.Asset;
    S->MinimumLot = Value.MinimumLot;
}

// Unlike SetFI, this also moves the symbol to another group and never renames it. Hedge settings
// and the two symbol locations are left as they were.
void TSymbolsList::SetSymbolParameters(const Unit_QueryTypes::TSymbolParams& P) {
    TSymbolsGuard Guard(FLock);
    TSymbol* S = Find(P.SymbolName);
    if (!S)
        return;
    S->QuoteSymbolCurrency = P.QuoteSymbolCurrency;
    S->Description = P.Description;
    S->SpreadBid = P.SpreadBid;
    S->SpreadAsk = P.SpreadAsk;
    S->SpreadType = P.SpreadType;
    S->SwapLong = P.SwapLong;
    S->SwapShort = P.SwapShort;
    S->Delay = P.Delay;
    S->StopLevel = P.StopLevel;
    S->Digits = P.Digits;
    S->GapLevel = P.GapLevel;
    S->CalculationTypeID = P.CalculationTypeID;
    S->MarginCurrency = P.MarginCurrency;
    S->ContractSize = P.ContractSize;
    S->Percentage = P.Percentage;
    S->CoverageMarginStrategy = P.CoverageMarginStrategy;
    S->MarginSymbol = P.MarginSymbolName;
    S->QuoteSymbolName = P.QuoteSymbolName;
    S->SymbolGroupID = P.SymbolGroupID;
    S->Commission = P.Commission;
    // Only the value 1 forbids trading; any other number allows it.
    S->TradeForbidden = P.TradeForbidden == 1;
    S->QuotesFeed = P.QuotesFeed;
    S->PrototypeServerID = P.PrototypeServerID;
    S->Asset = P.Asset;
    S->MinimumLot = P.MinimumLot;
}

// Going through Items purges pending deletions first, so deleted symbols are not counted.
int TSymbolsList::Count() const {
    TSymbolsGuard Guard(FLock);
    return static_cast<int>(Items().size());
}

TSymbol* TSymbolsList::GetSymbolByIndex(int SymbolIndex) const {
    TSymbolsGuard Guard(FLock);
    const auto& List = Items();
    if (SymbolIndex < 0 || static_cast<size_t>(SymbolIndex) >= List.size()) {
        LogError(QStringLiteral("TSymbolsList.GetSymbolByIndex"),
                 QStringLiteral("index %1 out of range (%2 symbols)").arg(SymbolIndex).arg(List.size()));
        return nullptr;
    }
    return List[static_cast<size_t>(SymbolIndex)].get();
}

// Scans the vector because the hash stores no positions. The index holds only until a deletion
// shifts the later symbols down.
int TSymbolsList::GetSymbolIndexByName(const QString& SymbolName) const {
    TSymbolsGuard Guard(FLock);
    const auto& List = Items();
    for (size_t I = 0; I < List.size(); ++I)
        if (List[I]->Name == SymbolName)
            return static_cast<int>(I);
    return -1;
}

// A linear scan, since the hash matches exact case only.
bool TSymbolsList::IsSymbolExists(const QString& SymbolName) const {
    const QString Upper = SymbolName.toUpper();
    TSymbolsGuard Guard(FLock);
    const auto& List = Items();
    return std::any_of(List.begin(), List.end(), [&](const auto& S) { return S->Name.toUpper() == Upper; });
}

QStringList TSymbolsList::GetSymbolsNamesList() const {
    TSymbolsGuard Guard(FLock);
    QStringList Names;
    for (const auto& S : Items())
        Names << S->Name;
    return Names;
}

QStringList TSymbolsList::GetForexSymbolsNamesList() const {
    TSymbolsGuard Guard(FLock);
    QStringList Names;
    for (const auto& S : Items())
        if (S->CalculationTypeID == ctForex)
            Names << S->Name;
    return Names;
}

QList<TKELMQuote> TSymbolsList::GetLastQuotes() const {
    TSymbolsGuard Guard(FLock);
    QList<TKELMQuote> Quotes;
    for (const auto& S : Items())
        Quotes << S->LastQuote();
    return Quotes;
}

// The result follows list order, not the order of SymbolsArray. Unknown names are skipped, and a
// name given twice still yields one quote.
QList<TKELMQuote> TSymbolsList::GetLastQuotesArray(const QStringList& SymbolsArray) const {
    TSymbolsGuard Guard(FLock);
    QList<TKELMQuote> Quotes;
    for (const auto& S : Items())
        if (SymbolsArray.contains(S->Name))
            Quotes << S->LastQuote();
    return Quotes;
}

// Less runs under the list lock. The stable sort keeps list order between equal symbols, and an
// empty Less returns plain list order.
std::vector<TSymbol*>
TSymbolsList::GetSortedArray(const std::function<bool(const TSymbol*, const TSymbol*)>& Less) const {
    TSymbolsGuard Guard(FLock);
    std::vector<TSymbol*> Result;
    for (const auto& S : Items())
        Result.push_back(S.get());
    if (Less)
        std::stable_sort(Result.begin(), Result.end(), Less);
    return Result;
}

QString TSymbolsList::GetSymbolNameByHedgeName(const QString& HedgeName) const {
    {
        TSymbolsGuard Guard(FLock);
        for (const auto& S : Items())
            if (S->HedgeName == HedgeName)
                return S->Name;
    }
    // The inner block has ended, so the list lock taken here is released before logging.
    LogMessage(HedgeName + QStringLiteral(" is not found"), QStringLiteral("Info"), 0);
    return QString();
}

bool TSymbolsList::SymbolGroupIsUse(std::int32_t SymbolGroupID) const {
    TSymbolsGuard Guard(FLock); // lock order: the symbol list, then the symbol groups
    for (const auto& S : Items()) {
        const auto Group = S->SymbolGroup();
        if (Group && Group->ID == SymbolGroupID)
            return true;
    }
    return false;
}

void TSymbolsList::UpdateLastQuote(const TKELMQuote& Quote) {
    TSymbolsGuard Guard(FLock);
    TSymbol* S = Find(Quote.SymbolName);
    if (!S)
        return;
    {
        // Taken inside the list lock and released before the market state is touched. It covers
        // all the assignments, so LastQuote cannot return a new bid with an old ask.
        std::lock_guard<std::mutex> QuoteGuard(S->FQuoteLock);
        TKELMQuote& Last = S->FLastQuote;
        // The name rarely differs after the first quote, so the comparison spares a text
        // allocation per quote.
        if (Last.SymbolName != Quote.SymbolName)
            Last.SymbolName = Detached(Quote.SymbolName);
        Last.bHasErrorCreation = Quote.bHasErrorCreation;
        Last.FBid = Quote.FBid;
        Last.FAsk = Quote.FAsk;
        Last.QuoteTime = Quote.QuoteTime;
        Last.Digits = Quote.Digits;
    }
    // Runs for each accepted quote, but once the market is open the exchange returns the same
    // state and nothing is logged.
    SetMarketState(msOpened, S);
}

void TSymbolsList::SetMarketState(TMarketState Value, TSymbol* Symbol) {
    if (!Symbol)
        return;
    // One exchange, so that two threads opening the same market log it once.
    const TMarketState Old = Symbol->MarketState.exchange(Value);
    if (Old == Value)
        return;
    const QString Text = Old == msClosed && Value == msOpened ? QStringLiteral("market openning on ")
                                                              : QStringLiteral("market closing on ");
    LogMessage(Text + Symbol->Name, QStringLiteral("Info"), 0);
}

// An unknown symbol reads as closed.
TMarketState TSymbolsList::GetMarketState(const QString& SymbolName) const {
    TSymbolsGuard Guard(FLock);
    const TSymbol* S = Find(SymbolName);
    return S ? S->MarketState.load() : msClosed;
}

// For EUR it tries USDEUR, then EURUSD. Candidates are upper-cased before an exact lookup, so a
// listed name in lower case does not match.
bool TSymbolsList::IsCurrencySymbolExists(const QString& Currency, const QString& SymbolName) const {
    if (AsciiUpper(Currency) == cUSD)
        return true;
    const QString UpperSymbol = AsciiUpper(SymbolName);
    TSymbolsGuard Guard(FLock);
    for (const QString& Candidate : {AsciiUpper(cUSD + Currency), AsciiUpper(Currency + cUSD)}) {
        if (!SymbolName.isEmpty() && Candidate == UpperSymbol)
            return true; // the symbol being created counts as existing
        if (Exists(Candidate))
            return true;
    }
    return false;
}

// USD itself returns USDUSD without needing such a symbol in the list. Otherwise the USD-first
// form wins: JPY gives USDJPY if listed, else JPYUSD, else an empty string.
QString TSymbolsList::GetSymbolByCurrency(const QString& Currency) const {
    const QString UsdFirst = AsciiUpper(cUSD + Currency);
    if (UsdFirst == QStringLiteral("USDUSD"))
        return UsdFirst;
    TSymbolsGuard Guard(FLock);
    if (const TSymbol* S = Find(UsdFirst))
        return S->Name;
    if (const TSymbol* S = Find(AsciiUpper(Currency + cUSD)))
        return S->Name;
    return QString();
}

// Tells on which side the currency stands: 0 with USDJPY listed for JPY, 1 with only EURUSD listed
// for EUR. Having neither also gives 0, so the result does not prove that a symbol exists.
int TSymbolsList::GetSymbolLocation(const QString& Currency) const {
    if (AsciiUpper(Currency) == cUSD)
        return 1;
    TSymbolsGuard Guard(FLock);
    if (Exists(AsciiUpper(cUSD + Currency)))
        return 0;
    return Exists(AsciiUpper(Currency + cUSD)) ? 1 : 0;
}

bool TSymbolsList::IsExistsQuotesSymbol(const QString& DepositCurrency) {
    const QString D = AsciiUpper(DepositCurrency);
    if (D == cUSD)
        return true;
    const auto List = SymbolsList();
    if (!List)
        return false;
    // Declared after List, so the guard unlocks before the shared pointer lets go of the list that
    // owns the mutex.
    TSymbolsGuard Guard(List->FLock);
    for (const QString& Candidate : {D + cUSD, cUSD + D})
        if (const TSymbol* S = List->Find(Candidate)) {
            // The first symbol found decides: if EURUSD is listed with equal bid and ask, the
            // answer is false and USDEUR is not tried. A symbol without a quote yet has both at 1
            // and so counts as unknown.
            const TKELMQuote Quote = S->LastQuote();
            return Quote.FBid != Quote.FAsk;
        }
    return false;
}

void TSymbolsList::FillSymbolLastQuoteCacheDictionary(TSymbolLastQuoteCacheDictionary& Dictionary) const {
    Dictionary.clear();
    TSymbolsGuard Guard(FLock);
    const auto& List = Items();
    Dictionary.reserve(static_cast<qsizetype>(List.size()));
    for (const auto& S : List) {
        const TKELMQuote Quote = S->LastQuote();
        Dictionary.insert(S->Name, TSymbolLastQuoteCache(Quote.FBid, Quote.FAsk));
    }
}

// With a sell and a quote symbol at bid 1.10 and ask 1.12, QuoteSymbolPrice becomes 1.12; a buy
// gives 1.10. The margin symbol takes the opposite side.
void TSymbolsList::GetPricesByOrderType(const QString& QuoteSymbolName, const QString& DepositSymbolName,
                                        const QString& MarginSymbolName, std::uint8_t PositionType,
                                        double& QuoteSymbolPrice, double& DepositSymbolPrice,
                                        double& MarginSymbolPrice,
                                        const TSymbolLastQuoteCacheDictionary* Dictionary) const {
    const bool Sell = PositionType == cTradeOperationSell;
    if (!Sell && PositionType != cTradeOperationBuy)
        return;
    // Bid or ask of one symbol; 1.0 for a symbol that is not there.
    auto Price = [&](const QString& Name, bool Ask) {
        if (Dictionary) {
            const auto It = Dictionary->constFind(Name);
            return It == Dictionary->constEnd() ? 1.0 : (Ask ? It->Ask : It->Bid);
        }
        // Locked per price, so without a Dictionary the three prices may come from different
        // moments; a snapshot gives a consistent set.
        TSymbolsGuard Guard(FLock);
        const TSymbol* S = Find(Name);
        if (!S)
            return 1.0;
        const TKELMQuote Quote = S->LastQuote();
        return Ask ? Quote.FAsk : Quote.FBid;
    };
    QuoteSymbolPrice = Price(QuoteSymbolName, Sell);
    DepositSymbolPrice = Price(DepositSymbolName, Sell);
    MarginSymbolPrice = Price(MarginSymbolName, !Sell);
}

// Returns with the lock held, so it needs one UnlockList on the same thread. That thread can still
// call the other methods meanwhile, because the lock is re-entrant.
const std::vector<std::unique_ptr<TSymbol>>& TSymbolsList::LockList() const {
    FLock.lock();
    return Items();
}

void TSymbolsList::UnlockList() const {
    FLock.unlock();
}

// --- The global list ---

std::shared_ptr<TSymbolsList> SymbolsList() {
    return GSymbolsList.Get();
}

void SetSymbolsList(std::shared_ptr<TSymbolsList> List) {
    InstallContractSizeLookup();
    GSymbolsList.Set(std::move(List));
}

void InstallContractSizeLookup() {
    std::call_once(GLookupInstalled, [] {
        SetContractSizeLookup([](const QString& SymbolName, int& ContractSize) {
            // Fetched on every lookup, so one installation keeps working after the global list is
            // replaced.
            const auto List = SymbolsList();
            if (!List)
                return false;
            // Held from the search through the read, so the symbol cannot be deleted or its
            // settings rewritten in between. ContractSize is left untouched when the symbol is not
            // found.
            List->LockList();
            const TSymbol* S = List->GetFI(SymbolName);
            if (S)
                ContractSize = S->ContractSize;
            List->UnlockList();
            return S != nullptr;
        });
    });
}

} // namespace nlSymbolsList
