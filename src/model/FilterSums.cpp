#include "model/FilterSums.h"

#include "ClientLayer/all_codes_Unit.h"
#include "model/AccountSums.h"
#include "model/Structure_Accounts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <mutex>

namespace Structure {

namespace {
// The accounts noted since the rows of some filter were built, by ID, in a ring: rows that fell
// further behind than the ring holds are built again.
struct TChangeLog {
    static constexpr size_t cRing = size_t(1) << 14;
    std::mutex Lock;
    uint64_t Next = 0;     // entries ever written
    uint64_t AllNoted = 0; // whole changes noted
    std::vector<int> Ring;
};

TChangeLog& Log() {
    static TChangeLog* L = new TChangeLog; // lives for the whole program, as the accounts may
    return *L;
}

// Nothing is noted while no filter keeps rows: loading a broker's accounts pays nothing for sums
// nobody asked for.
std::atomic<int> LiveRows{0};
} // namespace

void NoteAccountSumsChanged(const TTrader* Account) {
    if (!Account || LiveRows.load(std::memory_order_relaxed) == 0) {
        return;
    }
    TChangeLog& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    if (L.Ring.empty()) {
        L.Ring.resize(TChangeLog::cRing);
    }
    L.Ring[L.Next % TChangeLog::cRing] = Account->ID();
    ++L.Next;
}

void NoteAllAccountSumsChanged() {
    TChangeLog& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    ++L.AllNoted;
}

TFilterSumRows::TFilterSumRows() {
    LiveRows.fetch_add(1, std::memory_order_relaxed);
}

TFilterSumRows::~TFilterSumRows() {
    LiveRows.fetch_sub(1, std::memory_order_relaxed);
}

namespace {
// A position's side in the rates of a pass: sell, buy, anything else.
uint32_t SideOf(uint8_t PositionType) {
    return PositionType == 104 ? 0 : PositionType == 105 ? 1 : 2;
}
} // namespace

TFilterSumRows::TAccountRow TFilterSumRows::Gather(const TTrader& Account) {
    TAccountRow Row;
    Row.First = uint32_t(FMargins.size());
    Row.Group = FGroups.Of(Account.Group.get()) & 0x03FFFFFFu;
    if (!Account.Positions) {
        return Row;
    }
    Account.Positions->ForEach([&](const TPosition* P) {
        if (P->Client != &Account) {
            Row.Direct = 1; // its profit reads another account's group
        }
        if (P->OpenContractSize == 0) {
            Row.ListedSize = 1;
        }
        const uint32_t Symbol = FSymbols.Of(P->Symbol.get());
        FMargins.push_back(
            TMarginRow{P->Margin, AccountSums::CarrySum(0.0 + P->Margin), Symbol, P->PositionType});
        // The product as the profit takes it (an int times a double), so it is taken once here.
        const bool Listed = P->OpenContractSize == 0;
        FProfits.push_back(TProfitRow{Listed ? P->Volume : P->OpenContractSize * P->Volume, P->OpenPrice,
                                      Symbol * 3 + SideOf(P->PositionType), P->PositionType, Listed});
        FCharges.push_back(TChargeRow{P->Swap, P->Commission});
        if (P->Swap != 0 || P->Commission != 0) {
            Row.Charged = 1; // NaN included
        }
        ++Row.Count;
    });
    return Row;
}

void TFilterSumRows::Rebuild(size_t Count, const TAccountAt& At) {
    {
        TChangeLog& L = Log();
        std::lock_guard<std::mutex> Guard(L.Lock);
        FSeen = L.Next;
        FAllSeen = L.AllNoted;
    }
    FAccounts.clear();
    FMargins.clear();
    FProfits.clear();
    FCharges.clear();
    FGarbage = 0;
    FRowOfID.clear();
    FSymbols.Clear();
    FGroups.Clear();
    FSides.clear();
    FMarginTerms.clear();
    FSymbolTerms.clear();
    FGroupTerms.clear();
    FAccounts.reserve(Count);
    FRowOfID.reserve(qsizetype(Count));
    for (size_t I = 0; I < Count; ++I) {
        const TTrader* T = At(I);
        FAccounts.push_back(T ? Gather(*T) : TAccountRow{});
        if (T) {
            FRowOfID.insert(T->ID(), uint32_t(I));
        }
    }
    FBuilt = true;
}

void TFilterSumRows::Append(const TTrader* Account) {
    if (!FBuilt || !Account) {
        return;
    }
    FRowOfID.insert(Account->ID(), uint32_t(FAccounts.size()));
    FAccounts.push_back(Gather(*Account));
}

void TFilterSumRows::Sync(size_t Count, const TAccountAt& At) {
    std::vector<int> Noted;
    bool Whole = !FBuilt || FAccounts.size() != Count;
    if (!Whole) {
        TChangeLog& L = Log();
        std::lock_guard<std::mutex> Guard(L.Lock);
        Whole = L.AllNoted != FAllSeen || L.Next - FSeen > TChangeLog::cRing;
        if (!Whole) {
            for (uint64_t I = FSeen; I < L.Next; ++I) {
                Noted.push_back(L.Ring[I % TChangeLog::cRing]);
            }
            FSeen = L.Next;
        }
    }
    if (Whole) {
        Rebuild(Count, At);
        return;
    }
    std::sort(Noted.begin(), Noted.end());
    Noted.erase(std::unique(Noted.begin(), Noted.end()), Noted.end());
    for (const int ID : Noted) {
        const auto It = FRowOfID.constFind(ID);
        if (It == FRowOfID.constEnd()) {
            continue; // an account of another filter
        }
        const TTrader* T = At(*It);
        if (!T || T->ID() != ID) {
            Rebuild(Count, At);
            return;
        }
        TAccountRow& Row = FAccounts[*It];
        FGarbage += Row.Count;
        Row = Gather(*T);
    }
    if (FGarbage > FMargins.size() / 2) {
        Compact();
    }
}

void TFilterSumRows::Compact() {
    std::vector<TMarginRow> Margins;
    std::vector<TProfitRow> Profits;
    std::vector<TChargeRow> Charges;
    Margins.reserve(FMargins.size() - FGarbage);
    Profits.reserve(FMargins.size() - FGarbage);
    Charges.reserve(FMargins.size() - FGarbage);
    FSides.clear(); // the next margin pass takes them again
    for (TAccountRow& Row : FAccounts) {
        Row.SidesKept = 0;
        const auto First = uint32_t(Margins.size());
        Margins.insert(Margins.end(), FMargins.begin() + Row.First, FMargins.begin() + Row.First + Row.Count);
        Profits.insert(Profits.end(), FProfits.begin() + Row.First, FProfits.begin() + Row.First + Row.Count);
        Charges.insert(Charges.end(), FCharges.begin() + Row.First, FCharges.begin() + Row.First + Row.Count);
        Row.First = First;
    }
    FMargins.swap(Margins);
    FProfits.swap(Profits);
    FCharges.swap(Charges);
    FGarbage = 0;
}

void TFilterSumRows::Resolve() {
    FSymbolNow.resize(FSymbols.Count());
    for (size_t I = 0; I < FSymbols.Count(); ++I) {
        FSymbolNow[I] = FSymbols.At(I);
    }
    FGroupNow.resize(FGroups.Count());
    for (size_t I = 0; I < FGroups.Count(); ++I) {
        FGroupNow[I] = FGroups.At(I);
    }
}

double TFilterSumRows::Margin(const TAccountAt& At) {
    // One set of symbol facts for the whole pass: most accounts share their symbols.
    TMarginSymbolCache Symbols;
    Symbols.Begin();
    Resolve();
    // The facts of every symbol at once; a symbol no position holds any more only adds a name to
    // the order, which leaves the order of the others as it is.
    FFactsNow.resize(FSymbolNow.size());
    // An account's margin reads only its own symbols' names and strategies, and the order of its
    // names depends on those names alone: an account none of whose symbols moved keeps its margin.
    bool AllSame = FMarginTerms.size() <= FSymbolNow.size();
    FMarginTerms.resize(FSymbolNow.size());
    FSlotMoved.assign(FSymbolNow.size(), 0);
    for (size_t K = 0; K < FSymbolNow.size(); ++K) {
        const TSymbol* S = FSymbolNow[K];
        FFactsNow[K] = Symbols.Of(S);
        TMarginTerms Terms{S != nullptr, S ? S->SymbolName() : QString(), FFactsNow[K].Strategy};
        TMarginTerms& Was = FMarginTerms[K];
        if (Terms.Present != Was.Present || Terms.Name != Was.Name) {
            FSlotMoved[K] |= cNameMoved;
        }
        if (Terms.Strategy != Was.Strategy) {
            FSlotMoved[K] |= cStrategyMoved;
        }
        if (!(Terms == Was)) {
            AllSame = false;
            Was = std::move(Terms);
        }
    }
    FSides.resize(FMargins.size());
    thread_local std::vector<AccountSums::TSides> Sides;
    double Sum = 0;
    for (size_t I = 0; I < FAccounts.size(); ++I) {
        TAccountRow& Row = FAccounts[I];
        uint8_t Moved = 0;
        if (!AllSame) {
            const TMarginRow* Rows = FMargins.data() + Row.First;
            for (uint32_t K = 0; K < Row.Count; ++K) {
                Moved |= FSlotMoved[Rows[K].Symbol];
            }
        }
        if (Row.MarginKept && Moved == 0) {
            Sum += Row.Margin;
            continue;
        }
        const bool NamesSame = (Moved & cNameMoved) == 0;
        Row.MarginKept = 0;
        if (Row.SidesKept && (NamesSame || (Row.SidesOneSymbol &&
                                            SortKeptSides(FSides.data() + Row.First, Row.Sides, Symbols)))) {
            // The names' sums stand, and so does their order (sorted again after a rename); only
            // their netting may have changed.
            const TSideRow* Kept = FSides.data() + Row.First;
            Row.Margin = AccountSums::NetSides(Row.Sides, [&](size_t K) {
                return AccountSums::TSides{0, FFactsNow[Kept[K].Symbol].Strategy, 0, Kept[K].Buy,
                                           Kept[K].Sell};
            });
            Row.MarginKept = 1;
            Sum += Row.Margin;
            continue;
        }
        Row.SidesKept = 0;
        // An account that throws is left out.
        try {
            if (Row.Direct) {
                if (const TTrader* T = At(I)) {
                    Sum += T->Positions->Margin(Symbols);
                }
                continue;
            }
            const TMarginRow* Rows = FMargins.data() + Row.First;
            AccountSums::SidesOf(
                Row.Count,
                [&](size_t K) {
                    const TMarginRow& M = Rows[K];
                    return AccountSums::TMarginItem{FSymbolNow[M.Symbol], M.PositionType, M.Margin,
                                                    &FFactsNow[M.Symbol], true,           M.Carried};
                },
                Symbols, Sides);
            TSideRow* Kept = FSides.data() + Row.First;
            for (size_t K = 0; K < Sides.size(); ++K) {
                Kept[K] = TSideRow{Sides[K].Buy, Sides[K].Sell, Rows[Sides[K].First].Symbol};
            }
            Row.Sides = uint32_t(Sides.size()) & 0x7FFFFFFFu;
            Row.SidesKept = 1;
            // As many symbols as names: each name held one.
            const uint32_t Mark = NextMark();
            size_t Distinct = 0;
            for (uint32_t K = 0; K < Row.Count; ++K) {
                uint32_t& Seen = MarkOf(Rows[K].Symbol);
                Distinct += Seen != Mark;
                Seen = Mark;
            }
            Row.SidesOneSymbol = Distinct == Sides.size() ? 1 : 0;
            Row.Margin = AccountSums::NetSides(
                Sides.size(), [&](size_t K) -> const AccountSums::TSides& { return Sides[K]; });
            Row.MarginKept = 1;
            Sum += Row.Margin;
        } catch (const std::exception&) {
        }
    }
    return Sum;
}

uint32_t TFilterSumRows::NextMark() {
    if (++FMark == 0) {
        std::fill(FMarks.begin(), FMarks.end(), 0);
        FMark = 1;
    }
    return FMark;
}

uint32_t& TFilterSumRows::MarkOf(size_t Index) {
    if (Index >= FMarks.size()) {
        FMarks.resize(Index + 1, 0);
    }
    return FMarks[Index];
}

bool TFilterSumRows::SortKeptSides(TSideRow* Kept, size_t Count, TMarginSymbolCache& Symbols) {
    const uint32_t Mark = NextMark();
    for (size_t K = 0; K < Count; ++K) {
        uint32_t& Seen = MarkOf(size_t(FFactsNow[Kept[K].Symbol].Class));
        if (Seen == Mark) {
            return false;
        }
        Seen = Mark;
    }
    const auto Rank = [&](const TSideRow& Side) { return Symbols.Rank(FFactsNow[Side.Symbol].Class); };
    std::sort(Kept, Kept + Count, [&](const TSideRow& A, const TSideRow& B) { return Rank(A) < Rank(B); });
    return true;
}

namespace {
uint64_t Bits(double Value) {
    return std::bit_cast<uint64_t>(Value);
}

struct TRates {
    enum : uint8_t { cUnknown, cShows, cNone };
    uint8_t State = cUnknown;
    bool Buy = false; // the close minus the open price, else the open minus the close
    double Close = 0;
    double Rate = 0;
};
constexpr size_t cMaxRates = size_t(1) << 16;

// What a position's profit reads of its symbol and group, as PositionProfit takes it.
void FillRates(TRates& R, const TSymbol* S, const TGroup* Group, uint8_t PositionType) {
    double QuotePrice = 1;
    double DepositPrice = 1;
    int QuoteLocation = 1;
    if (PositionProfitRates(S, Group, PositionType, QuotePrice, DepositPrice, QuoteLocation)) {
        R.State = TRates::cShows;
        R.Buy = PositionType == cTradeOperationBuy;
        R.Close = PositionType == 105 ? S->Bid() : S->Ask();
        R.Rate = ConversionRate(QuoteLocation, Group->DepositLocation, DepositPrice, QuotePrice);
    } else {
        R.State = TRates::cNone;
    }
}

[[gnu::noinline]] bool FillRatesCaught(TRates& R, const TSymbol* S, const TGroup* Group,
                                       uint8_t PositionType) {
    try {
        FillRates(R, S, Group, PositionType);
        return true;
    } catch (const std::exception&) {
        R = TRates{};
        return false;
    }
}

// CalcProfit's arithmetic with its contract size given.
[[gnu::always_inline]] inline double KnownDifference(const TRates& R, double OpenPrice) {
    return R.Buy ? R.Close - OpenPrice : OpenPrice - R.Close;
}

// The plain case of a quote pass in a function of its own, with no call on its way, so that the sums
// stay in registers: accounts whose profit stands, and accounts of their own group and contract sizes
// whose rates of the pass are known. The profits of the accounts from I on are added to Total in
// filter order; the index of the first account it leaves to the caller.
template <class TAccountRow, class TProfitRow, class TChargeRow>
[[gnu::noinline]] size_t SumKnownProfits(TAccountRow* Accounts, size_t I, size_t Count,
                                         const TProfitRow* Profits, const TChargeRow* Charges,
                                         const TRates* Rates, size_t RatesPerGroup,
                                         const uint8_t* SymbolMoved, bool KeptStand, double& Total) {
    double Sum = Total;
    for (; I < Count; ++I) {
        TAccountRow& Row = Accounts[I];
        // The row is read before its flag is written: a load of the word a byte was just stored
        // into waits for the store.
        const uint32_t First = Row.First;
        const uint32_t Positions = Row.Count;
        const bool Kept = Row.ProfitKept;
        const TProfitRow* P = Profits + First;
        if (Kept && KeptStand) {
            bool Moved = false;
            for (uint32_t K = 0; K < Positions; ++K) {
                Moved = Moved || SymbolMoved[P[K].Key / 3];
            }
            if (!Moved) {
                Sum += Row.Profit;
                continue;
            }
        }
        if (Row.Direct || Row.ListedSize) {
            break;
        }
        const TRates* GroupRates = Rates + size_t(Row.Group) * RatesPerGroup;
        // A position without a profit adds nothing, as adding a zero to a sum that started at +0
        // changes no bit; so does a zero swap or commission.
        long double Account = 0;
        double Magnitude = 0; // bounds the account's sum: a NaN or an infinity fails the bound too
        // Two loops, so that an account without charges does not read them.
        const auto SumPositions = [&]<bool Charged>() {
            const TChargeRow* C = Charges + First;
            uint32_t K = 0;
            for (; K < Positions; ++K) {
                const TRates& R = GroupRates[P[K].Key];
                if (R.State != TRates::cShows) [[unlikely]] {
                    if (R.State == TRates::cUnknown) {
                        break;
                    }
                    continue;
                }
                const double Moved = (P[K].Lots * KnownDifference(R, P[K].OpenPrice)) * R.Rate;
                double Profit = Moved;
                if constexpr (Charged) {
                    Profit = C[K].Swap + Moved - C[K].Commission;
                }
                Account += Profit;
                Magnitude += std::fabs(Profit);
            }
            return K;
        };
        const uint32_t K =
            Row.Charged ? SumPositions.template operator()<true>() : SumPositions.template operator()<false>();
        double Profit;
        if (K < Positions || !(Magnitude < 0x1p44) || !RoundCentsAwaySmall(Account, Profit)) [[unlikely]] {
            break; // rates not yet taken in this pass, a huge sum or cents on a half
        }
        Row.Profit = Profit;
        if (!Kept) {
            Row.ProfitKept = 1;
        }
        Sum += Profit;
    }
    Total = Sum;
    return I;
}
} // namespace

double TFilterSumRows::Profit(const TAccountAt& At) {
    Resolve();
    // Which symbols and groups read otherwise than in the last pass (a slot new since is new).
    FSymbolMoved.assign(FSymbolNow.size(), 0);
    // Then no account keeps its profit (one holding none of them gives the same bits again).
    bool EverySymbolMoved = true;
    const size_t SymbolsBefore = FSymbolTerms.size();
    FSymbolTerms.resize(FSymbolNow.size());
    for (size_t K = 0; K < FSymbolNow.size(); ++K) {
        const TSymbol* S = FSymbolNow[K];
        const TSymbol* Q = S ? S->QuoteSymbol.get() : nullptr;
        TProfitTerms Terms;
        if (S) {
            Terms = TProfitTerms{S,
                                 Bits(S->Bid()),
                                 Bits(S->Ask()),
                                 Q,
                                 Q ? Bits(Q->Bid()) : 0,
                                 Q ? Bits(Q->Ask()) : 0,
                                 S->QuoteSymbolLocation,
                                 S->SymbolName()};
        }
        if (K >= SymbolsBefore || !(Terms == FSymbolTerms[K])) {
            FSymbolMoved[K] = 1;
            FSymbolTerms[K] = std::move(Terms);
        } else if (S) {
            EverySymbolMoved = false;
        }
    }
    bool GroupsSame = FGroupTerms.size() <= FGroupNow.size();
    FGroupTerms.resize(FGroupNow.size());
    for (size_t K = 0; K < FGroupNow.size(); ++K) {
        const TGroup* G = FGroupNow[K];
        const TSymbol* D = G ? G->DepositSymbol.get() : nullptr;
        TProfitTerms Terms;
        if (G) {
            Terms = TProfitTerms{
                G, 0, 0, D, D ? Bits(D->Bid()) : 0, D ? Bits(D->Ask()) : 0, G->DepositLocation, {}};
        }
        if (!(Terms == FGroupTerms[K])) {
            GroupsSame = false; // rare: a group edit or a deposit currency's quote
            FGroupTerms[K] = std::move(Terms);
        }
    }
    // What a position's profit reads of its symbol and group, once per (group, symbol, side) and
    // pass while the table stays small; the profit itself as PositionProfit takes it.
    const size_t Groups = FGroupNow.size();
    const size_t Symbols = FSymbolNow.size();
    const bool Memo = Groups * Symbols <= cMaxRates / 3;
    thread_local std::vector<TRates> Rates;
    Rates.assign(Memo ? Groups * Symbols * 3 : 0, TRates{});
    const auto KnownProfit = [](const TRates& R, const TProfitRow& P, const TChargeRow& C) {
        if (R.State == TRates::cNone) {
            return 0.0;
        }
        return C.Swap + (P.Lots * KnownDifference(R, P.OpenPrice)) * R.Rate - C.Commission;
    };
    const auto ProfitOf = [&](const TGroup* Group, TRates* GroupRates, const TProfitRow& P,
                              const TChargeRow& C) {
        const TSymbol* S = FSymbolNow[P.Key / 3];
        if (!Memo || P.ListedSize) {
            // A size of 1 times the lots is the product the profit takes of a size of its own.
            return PositionProfit(S, Group, P.PositionType, P.ListedSize ? 0 : 1, C.Swap, P.OpenPrice, P.Lots,
                                  C.Commission);
        }
        TRates& R = GroupRates[P.Key];
        if (R.State == TRates::cUnknown) {
            FillRates(R, S, Group, P.PositionType);
        }
        return KnownProfit(R, P, C);
    };
    const bool KeptStand = GroupsSame && !EverySymbolMoved;
    double Sum = 0;
    for (size_t I = 0; I < FAccounts.size(); ++I) {
        if (Memo) {
            I = SumKnownProfits(FAccounts.data(), I, FAccounts.size(), FProfits.data(), FCharges.data(),
                                Rates.data(), Symbols * 3, FSymbolMoved.data(), KeptStand, Sum);
            if (I == FAccounts.size()) {
                break;
            }
        }
        TAccountRow& Row = FAccounts[I];
        const TProfitRow* Profits = FProfits.data() + Row.First;
        const TChargeRow* Charges = FCharges.data() + Row.First;
        if (Row.ProfitKept && KeptStand) {
            bool Moved = false;
            for (uint32_t K = 0; K < Row.Count; ++K) {
                Moved = Moved || FSymbolMoved[Profits[K].Key / 3];
            }
            if (!Moved) {
                Sum += Row.Profit;
                continue;
            }
        }
        // The row is read whole before its flag is written: a load of the word a byte was just
        // stored into waits for the store.
        const uint32_t GroupSlot = Row.Group;
        const bool Direct = Row.Direct;
        const bool ListedSize = Row.ListedSize;
        const uint32_t Count = Row.Count;
        const TGroup* Group = FGroupNow[GroupSlot];
        TRates* GroupRates = Memo ? Rates.data() + size_t(GroupSlot) * Symbols * 3 : nullptr;
        if (Memo && !Direct && !ListedSize) {
            // Nothing here throws once the rates are known, so the sum stays in a register; a
            // position whose rates throw sends the account the long way, which logs it.
            bool Whole = true;
            for (;;) {
                // No call in this loop: the sum stays in a register. A position without a profit adds
                // nothing, as adding a zero to a sum that started at +0 changes no bit.
                long double Account = 0;
                uint32_t K = 0;
                for (; K < Count; ++K) {
                    const TRates& R = GroupRates[Profits[K].Key];
                    if (R.State != TRates::cShows) [[unlikely]] {
                        if (R.State == TRates::cUnknown) {
                            break;
                        }
                        continue;
                    }
                    Account += KnownProfit(R, Profits[K], Charges[K]);
                }
                if (K == Count) {
                    Row.Profit = double(RoundCentsAway(Account));
                    break;
                }
                // Rates not yet taken in this pass: taken, then the account is summed again.
                for (; K < Count && Whole; ++K) {
                    TRates& R = GroupRates[Profits[K].Key];
                    if (R.State == TRates::cUnknown) {
                        Whole = FillRatesCaught(R, FSymbolNow[Profits[K].Key / 3], Group,
                                                Profits[K].PositionType);
                    }
                }
                if (!Whole) {
                    break;
                }
            }
            if (Whole) {
                Row.ProfitKept = 1;
                Sum += Row.Profit;
                continue;
            }
        }
        Row.ProfitKept = 0;
        try {
            if (Direct) {
                if (const TTrader* T = At(I)) {
                    Sum += T->Positions->Profit();
                }
                continue;
            }
            Row.Profit = AccountSums::ProfitInCents(
                Count, [&](size_t K) { return ProfitOf(Group, GroupRates, Profits[K], Charges[K]); },
                "TPositions.Profit");
            Row.ProfitKept = ListedSize ? 0 : 1;
            Sum += Row.Profit;
        } catch (const std::exception&) {
        }
    }
    return Sum;
}

TAccountSumsNotes::TAccountSumsNotes() {
    LiveRows.fetch_add(1, std::memory_order_relaxed);
    Restart();
}

TAccountSumsNotes::~TAccountSumsNotes() {
    LiveRows.fetch_sub(1, std::memory_order_relaxed);
}

void TAccountSumsNotes::Restart() {
    TChangeLog& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    FSeen = L.Next;
    FAllSeen = L.AllNoted;
}

bool TAccountSumsNotes::Read(std::vector<int>& Noted) {
    TChangeLog& L = Log();
    std::lock_guard<std::mutex> Guard(L.Lock);
    const bool Whole = L.AllNoted != FAllSeen || L.Next - FSeen > TChangeLog::cRing;
    if (!Whole) {
        for (uint64_t I = FSeen; I < L.Next; ++I) {
            Noted.push_back(L.Ring[I % TChangeLog::cRing]);
        }
    }
    FSeen = L.Next;
    FAllSeen = L.AllNoted;
    return !Whole;
}

} // namespace Structure
