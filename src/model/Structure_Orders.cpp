/*
 * Works out prices, pips, profit, margin and display texts for open positions, pending orders and
 * coverage positions, and adds them up per list. A position's profit starts from its symbol and
 * its client's group, which give the quote and deposit prices; those are checked for zeros and
 * then go into the profit arithmetic. The lists add up their elements' results, and equity, free
 * equity and margin level build on those sums. When elements join, leave or change ID, the lists
 * report it through NoteAccountSumsChanged with their client. An absent symbol, client or group
 * gives a neutral value such as 0 or an empty text, not an error.
 */
#include "model/Structure_Orders.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/AccountSums.h"
#include "model/FilterSums.h"
#include "model/ModelRefData.h"
#include "model/Structure_Accounts.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace Structure {

// A broker holds hundreds of thousands of positions: a member that opens a hole costs megabytes.
static_assert(sizeof(void*) != 8 || sizeof(TPosition) <= 216, "a position's members leave padding");

// The new ID is stored before the watching list is told, so the list finds it on the object and
// gets the old one as an argument. Setting the same ID again notifies nobody.
void TSimpleOrder::SetID(int Value) {
    const int Old = FID;
    FID = Value;
    if (Old != Value && FIDWatcher.List) {
        FIDWatcher.List->OrderIDChanged(this, Old);
    }
}

// Without a symbol the price texts are formatted with 0 digits.
int TSimpleOrder::SymbolDigits() const {
    const TSymbol* S = Symbol.get();
    return S ? S->Digits() : 0;
}

double TSimpleOrder::SymbolPrecision() const {
    const TSymbol* S = Symbol.get();
    return S ? S->Precision() : 0;
}

QString TSimpleOrder::FormattedOpenPrice() const {
    return MoneyFormat::FormatDigits(OpenPrice, SymbolDigits());
}

QString TSimpleOrder::FormattedTP() const {
    return MoneyFormat::FormatDigits(TP, SymbolDigits());
}

QString TSimpleOrder::FormattedSL() const {
    return MoneyFormat::FormatDigits(SL, SymbolDigits());
}

int TSimpleOrder::TraderID() const {
    return Client ? Client->ID() : 0;
}

QString TSimpleOrder::FIO() const {
    return Client ? Client->FIO() : QString();
}

QString TSimpleOrder::Group() const {
    const TGroup* G = Client ? Client->Group.get() : nullptr;
    return G ? G->Name : QString();
}

QString TSimpleOrder::SymbolName() const {
    const TSymbol* S = Symbol.get();
    return S ? S->SymbolName() : QString();
}

// Type 104 is closed at the ask and 105 at the bid, so the conversion prices are taken from the
// same side. The outputs start at 1, a neutral factor, and keep it where a symbol is absent or the
// type is another one. A symbol that is present can still put 0 here, which PositionProfitRates
// checks for.
void GetPricesByPositionType(const TSymbol* Symbol, const TSymbol* DepositSymbol, uint8_t PositionType,
                             double& QuotePrice, double& DepositPrice, int& QuoteSymbolLocation) {
    QuotePrice = 1;
    DepositPrice = 1;
    QuoteSymbolLocation = 1;
    const TSymbol* Quote = Symbol ? Symbol->QuoteSymbol.get() : nullptr;
    if (PositionType == 104) {
        if (Quote) {
            QuotePrice = Quote->Ask();
        }
        if (DepositSymbol) {
            DepositPrice = DepositSymbol->Ask();
        }
    } else if (PositionType == 105) {
        if (Quote) {
            QuotePrice = Quote->Bid();
        }
        if (DepositSymbol) {
            DepositPrice = DepositSymbol->Bid();
        }
    }
    // Quote is set only when Symbol is, so Symbol can be dereferenced here without a test of its
    // own.
    if (Quote) {
        QuoteSymbolLocation = Symbol->QuoteSymbolLocation;
    }
}

double TPosition::CurrentPrice() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    return PositionType == 104 ? S->Ask() : S->Bid();
}

// Any code other than 105 reads as a sell, not just 104.
QString TPosition::FormattedPositionType() const {
    return PositionType == 105 ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

// Pips are positive when the position gains, so the subtraction turns round with the side. A sell
// opened at 1.2050 with the ask at 1.2030 and a precision of 10000 has 10000 * 0.0020 = 20 pips.
double TPosition::Pips() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    if (PositionType == 104) {
        return S->Precision() * (OpenPrice - S->Ask());
    }
    return S->Precision() * (S->Bid() - OpenPrice);
}

// Returns false when a price the conversion depends on is 0. With both locations 1 that is the
// deposit price, with quote 0 and deposit 1 either price, with both 0 the quote price; quote 1
// with deposit 0 is not tested. The outputs are filled in on false too, and stay at 1 when the
// symbol or group is null.
bool PositionProfitRates(const TSymbol* Symbol, const TGroup* Group, uint8_t PositionType, double& QuotePrice,
                         double& DepositPrice, int& QuoteLocation) {
    QuotePrice = 1;
    DepositPrice = 1;
    QuoteLocation = 1;
    if (!Group || !Symbol) {
        return false;
    }
    GetPricesByPositionType(Symbol, Group->DepositSymbol.get(), PositionType, QuotePrice, DepositPrice,
                            QuoteLocation);
    const int DepositLocation = Group->DepositLocation;
    return !((QuoteLocation == 1 && DepositLocation == 1 && DepositPrice == 0) ||
             (QuoteLocation == 0 && DepositLocation == 1 && (QuotePrice == 0 || DepositPrice == 0)) ||
             (QuoteLocation == 0 && DepositLocation == 0 && QuotePrice == 0));
}

double PositionConversionRate(int QuoteLocation, int DepositLocation, double QuotePrice,
                              double DepositPrice) {
    // The profit arithmetic takes the deposit price first.
    return ConversionRate(QuoteLocation, DepositLocation, DepositPrice, QuotePrice);
}

// On false, Rate is 0 if the prices could not be used, but it may also hold the rejected value
// (infinite, NaN or not positive), so callers have to go by the result and not by Rate.
bool PositionConversionRate(const TSymbol* Symbol, const TGroup* Group, uint8_t PositionType, double& Rate) {
    Rate = 0;
    double QuotePrice = 1;
    double DepositPrice = 1;
    int QuoteLocation = 1;
    if (!PositionProfitRates(Symbol, Group, PositionType, QuotePrice, DepositPrice, QuoteLocation)) {
        return false;
    }
    Rate = PositionConversionRate(QuoteLocation, Group->DepositLocation, QuotePrice, DepositPrice);
    return std::isfinite(Rate) && Rate > 0;
}

// When the rates are unusable the result is a plain 0, with neither swap nor commission in it.
// Past that check S and G are known to be non-null, which the lines below rely on. Swap enters
// through CalcProfit, while the commission is taken off afterwards.
double PositionProfit(const TSymbol* S, const TGroup* G, uint8_t PositionType, int OpenContractSize, double Swap,
                      double OpenPrice, double Volume, double Commission) {
    double QuotePrice = 1;
    double DepositPrice = 1;
    int QuoteLocation = 1;
    if (!PositionProfitRates(S, G, PositionType, QuotePrice, DepositPrice, QuoteLocation)) {
        return 0;
    }
    const int DepositLocation = G->DepositLocation;
    const double ClosePrice = PositionType == 105 ? S->Bid() : S->Ask();
    return CalcProfit(S->SymbolName(), QuoteLocation, DepositLocation, OpenContractSize, Swap, ClosePrice,
                      OpenPrice, Volume, PositionType, DepositPrice, QuotePrice) -
           Commission;
}

// The profit of an order depends on up to three symbols: its own, the quote symbol that converts
// from it, and the deposit symbol of the client's group. A quote for one of them is enough to make
// the order's figures out of date.
bool IsMovedByQuotes(const TSimpleOrder& Order, const QSet<QString>& Quoted) {
    auto IsQuoted = [&Quoted](const TSymbol* S) { return S && Quoted.contains(S->SymbolName()); };
    const TSymbol* S = Order.Symbol.get();
    if (Quoted.contains(Order.SymbolName()) || IsQuoted(S) || (S && IsQuoted(S->QuoteSymbol.get()))) {
        return true;
    }
    const TGroup* G = Order.Client ? Order.Client->Group.get() : nullptr;
    return G && IsQuoted(G->DepositSymbol.get());
}

double TPosition::Profit() const {
    return PositionProfit(Symbol.get(), Client ? Client->Group.get() : nullptr, PositionType, OpenContractSize,
                          Swap, OpenPrice, Volume, Commission);
}

QString TPosition::FormattedPips() const {
    return FormatFixed(Pips(), 0);
}

QString TPosition::FormattedProfit() const {
    return MoneyFormat::FormatPlain(Profit());
}

QString TPosition::FormattedPledge() const {
    return MoneyFormat::FormatPlain(Margin);
}

// The match is on the coverage position's IDInKELM, not on its own ID, and walks the client's
// whole coverage list when nothing matches.
QString TPosition::GetHedgeStrategyID() const {
    if (Client && Client->HedgePositions->GetPositionByIDInKelm(ID())) {
        return QStringLiteral("Market coverage");
    }
    return QStringLiteral("No coverage");
}

namespace {
// The separator goes in only between parts. Parts that end in a space therefore read "A / B", and
// the first part gets nothing in front of it.
void AppendPart(QString& Text, const QString& Part) {
    if (!Text.isEmpty()) {
        Text += QStringLiteral("/ ");
    }
    Text += Part;
}

// A level of 0 means none is set, so its part is left out even when the set asks for it. A
// TrailingStop of 0 or more puts "TS: " before the stop loss; a negative one leaves the prefix
// off.
void AppendTPSL(QString& Text, const TSimpleOrder& O, TAdditionalParametersSet Set) {
    if ((Set & ApBit(apTakeProfit)) && O.TP != 0) {
        AppendPart(Text,
                   cWCTTradePositionsFormTP + QStringLiteral(": ") + O.FormattedTP() + QLatin1Char(' '));
    }
    if ((Set & ApBit(apStopLoss)) && O.SL != 0) {
        AppendPart(Text, cWCTTradePositionsFormSL + QStringLiteral(": ") +
                             (O.TrailingStop >= 0 ? QStringLiteral("TS: ") : QString()) + O.FormattedSL() +
                             QLatin1Char(' '));
    }
}
} // namespace

// The set picks the parts, while their order is fixed here: margin, take profit, stop loss, swap,
// commission. Swap and commission appear even when they are 0, unlike the two levels.
QString TPosition::AdditionalParameters() const {
    QString Text;
    const TAdditionalParametersSet Set = AdditionalParametersSet;
    if (Set & ApBit(apMargin)) {
        AppendPart(Text, cWCTTradePositionsFormMarginByPosition + QStringLiteral(": ") + FormattedPledge() +
                             QLatin1Char(' '));
    }
    AppendTPSL(Text, *this, Set);
    if (Set & ApBit(apSwap)) {
        AppendPart(Text, cWCTTradePositionsFormSwap + QStringLiteral(": ") + MoneyFormat::FormatPlain(Swap) +
                             QLatin1Char(' '));
    }
    if (Set & ApBit(apCommission)) {
        AppendPart(Text, cWCTTradePositionsFormCommission + QStringLiteral(": ") +
                             MoneyFormat::FormatPlain(Commission));
    }
    return Text;
}

// Points between the closing price and the nearer of take profit and stop loss. INT_MAX stands for
// "no distance": no symbol, another type, or no usable level. Callers must not treat it as a real
// number of points or add to it.
int TPosition::PointsBeforeOpen() const {
    int Result = INT_MAX;
    const TSymbol* S = Symbol.get();
    if (!S || (PositionType != 104 && PositionType != 105)) {
        return Result;
    }
    const bool Buy = PositionType == 105;
    const double P = Buy ? S->Bid() : S->Ask();
    const double Precision = S->Precision();
    auto Points = [&](double Level) { return RoundHalfEven(Precision * std::fabs(P - Level)); };
    // A level counts as absent only when it is exactly 0. If one of the two is negative, no branch
    // applies and INT_MAX remains.
    if (TP > 0 && SL == 0) {
        Result = Points(TP);
    } else if (SL > 0 && TP == 0) {
        Result = Points(SL);
    } else if (TP > 0 && SL > 0) {
        // Picks the level with the smaller remaining distance; a tie goes to the stop loss. For a
        // buy with bid 1.2000, SL 1.1900 and TP 1.2050 the distances are 0.0100 and 0.0050, so TP
        // is taken, and a precision of 10000 gives 50 points.
        const bool TakeTP = Buy ? (P - SL) > (TP - P) : (SL - P) > (P - TP);
        Result = Points(TakeTP ? TP : SL);
    }
    return Result;
}

// Either a current price on the closing side or a last known price above 0 is enough.
bool TPosition::IsParamFillingAllowed() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return false;
    }
    const double Price = PositionType == 104 ? S->Ask() : S->Bid();
    return Price > 0 || S->LastPrice > 0;
}

// Surrounding spaces are accepted, but an empty text or one that is not a decimal int throws
// std::invalid_argument, so callers need to be ready for the exception.
int TCoveragePosition::HedgedID() const {
    bool Ok = false;
    const int V = IDInMT.trimmed().toInt(&Ok, 10);
    if (!Ok) {
        throw std::invalid_argument("'" + IDInMT.toStdString() + "' is not a valid integer value");
    }
    return V;
}

// Buy kinds have the even codes and take the ask, sell kinds the odd ones and take the bid.
double TPendingOrder::CurrentPrice() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    switch (PositionType) {
    case 100:
    case 102:
    case 104:
        return S->Ask();
    case 101:
    case 103:
    case 105:
        return S->Bid();
    default:
        return 0;
    }
}

// These codes do not mean what they mean for an open position: 104 is a buy stop limit here, while
// TPosition shows 104 as a sell.
QString FixedKindText(uint8_t Kind) {
    switch (Kind) {
    case 100:
        return QStringLiteral("Buy limit");
    case 101:
        return QStringLiteral("Sell limit");
    case 102:
        return QStringLiteral("Buy stop");
    case 103:
        return QStringLiteral("Sell stop");
    case 104:
        return QStringLiteral("Buy stop limit");
    case 105:
        return QStringLiteral("Sell stop limit");
    default:
        return QString();
    }
}

QString KindCaption(uint8_t Kind) {
    switch (Kind) {
    case 100:
        return cWCTBuyLimit;
    case 101:
        return cWCTSellLimit;
    case 102:
        return cWCTBuyStop;
    case 103:
        return cWCTSellStop;
    default:
        return QString();
    }
}

QString TPendingOrder::FormattedPositionType() const {
    return FixedKindText(FOrderKind);
}

// The captions cover only kinds 100 to 103, so the stop limit kinds keep their fixed text even
// when the language is asked for.
QString TPendingOrder::FormattedOrderKind(bool IsUseLanguage) const {
    if (IsUseLanguage && FOrderKind >= 100 && FOrderKind <= 103) {
        return KindCaption(FOrderKind);
    }
    return FixedKindText(FOrderKind);
}

// Stop limit orders show their StopPrice, the others their OpenPrice; an unknown kind gives an
// empty text.
QString TPendingOrder::FormattedOpenPrice() const {
    double Price;
    if (FOrderKind >= 100 && FOrderKind <= 103) {
        Price = OpenPrice;
    } else if (FOrderKind == 104 || FOrderKind == 105) {
        Price = StopPrice;
    } else {
        return QString();
    }
    return FormatFixed(Price, SymbolDigits(), int(FormatGeneral(Price).size()));
}

// Chooses the price as FormattedOpenPrice does, except that an unknown kind falls back to
// OpenPrice.
double TPendingOrder::OpenPriceByType() const {
    return FOrderKind == 104 || FOrderKind == 105 ? StopPrice : OpenPrice;
}

// The sign of the volume is dropped for display.
QString TPendingOrder::FormattedVolume() const {
    return FormatFixed(std::fabs(Volume), 2);
}

// Distance from the market price to OpenPrice, rounded with halves to even. Here 0 also stands for
// "no symbol" and for kinds outside 100 to 103, whereas TPosition answers INT_MAX when it has no
// distance.
int TPendingOrder::PointsBeforeOpen() const {
    const TSymbol* S = Symbol.get();
    if (!S) {
        return 0;
    }
    double Price;
    switch (FOrderKind) {
    case 100:
    case 102:
        Price = S->Ask();
        break;
    case 101:
    case 103:
        Price = S->Bid();
        break;
    default:
        return 0;
    }
    return RoundHalfEven(S->Precision() * std::fabs(Price - OpenPrice));
}

QString TPendingOrder::AdditionalParameters() const {
    QString Text;
    AppendTPSL(Text, *this, AdditionalParametersSet);
    return Text;
}

// ---------------------------------------------------------------------------------------------
// Position lists

void TPositions::ItemAdded(TPosition* Item) {
    // An element updated in place passes through ItemRemoving and then through here, so new values
    // under a known ID are reported just as a new element is.
    TIndexedOrderList<TPosition>::ItemAdded(Item);
    NoteAccountSumsChanged(Client);
}

void TPositions::ItemRemoving(TPosition* Item) {
    // The list calls this while Item is still among its elements, so a sum taken during the call
    // would still count it.
    TIndexedOrderList<TPosition>::ItemRemoving(Item);
    NoteAccountSumsChanged(Client);
}

void TPositions::IDChanged(TPosition* Item) {
    TIndexedOrderList<TPosition>::IDChanged(Item);
    NoteAccountSumsChanged(Client);
}

void TPendingOrders::ItemAdded(TPendingOrder* Item) {
    TIndexedOrderList<TPendingOrder>::ItemAdded(Item);
    NoteAccountSumsChanged(Client);
}

void TPendingOrders::ItemRemoving(TPendingOrder* Item) {
    TIndexedOrderList<TPendingOrder>::ItemRemoving(Item);
    NoteAccountSumsChanged(Client);
}

void TPendingOrders::IDChanged(TPendingOrder* Item) {
    TIndexedOrderList<TPendingOrder>::IDChanged(Item);
    NoteAccountSumsChanged(Client);
}

void THedgePositions::ItemAdded(TCoveragePosition* Item) {
    // The coverage list sits on TOrderList, not on the indexed list the other two use, so its
    // hooks must forward to that base.
    TOrderList<TCoveragePosition>::ItemAdded(Item);
    NoteAccountSumsChanged(Client);
}

void THedgePositions::ItemRemoving(TCoveragePosition* Item) {
    TOrderList<TCoveragePosition>::ItemRemoving(Item);
    NoteAccountSumsChanged(Client);
}

void THedgePositions::IDChanged(TCoveragePosition* Item) {
    TOrderList<TCoveragePosition>::IDChanged(Item);
    NoteAccountSumsChanged(Client);
}

// Ownership passes to the list only on true; on false the caller still owns Position. The check
// has to come before AddStored, which for an ID already present would overwrite the stored
// position and free the one passed in.
bool TPositions::IsPositionAdded(TPosition* Position) {
    if (!Position || ByID(Position->ID())) {
        return false;
    }
    AddStored(Position->ID(), std::unique_ptr<TPosition>(Position));
    return true;
}

// Compares names with regard to case and returns the first match in list order.
TPosition* TPositions::BySymbolName(const QString& SymbolName) const {
    for (const auto& E : FItems) {
        const TSymbol* S = E.Obj->Symbol.get();
        if (S && S->SymbolName() == SymbolName) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

namespace {
// Adds to Sum the profits of the elements Take accepts. An element that throws ends the sum where it
// stands; the failure's text is returned then.
template <class TSum, class TEntries, class TTake>
std::optional<QString> AddProfits(const TEntries& Items, TTake&& Take, TSum& Sum) {
    try {
        for (const auto& E : Items) {
            if (Take(*E.Obj)) {
                Sum += E.Obj->Profit();
            }
        }
    } catch (const std::exception& Ex) {
        return QString::fromUtf8(Ex.what());
    }
    return std::nullopt;
}

const auto EveryOrder = [](const TSimpleOrder&) { return true; };

// The returned filter holds a reference to SymbolName, so it must not outlive the text. The
// callers here use it up within the same call.
auto OnSymbol(const QString& SymbolName) {
    return [&SymbolName](const TSimpleOrder& O) { return O.SymbolName() == SymbolName; };
}

// The profits in cents, halves away from zero; a broken sum is logged and left as it stands.
template <class TEntries, class TTake>
double ProfitInCents(const TEntries& Items, TTake&& Take, const char* Where) {
    // Rounding happens once, on the full sum, so fractions of a cent are not lost per element:
    // three profits of 0.004 add up to 0.012 and give 0.01, where rounding each first would give
    // 0.
    long double Sum = 0;
    if (const auto Failure = AddProfits(Items, Take, Sum)) {
        LogInfo(QStringLiteral("Error in ") + QLatin1String(Where) + QStringLiteral(": ") + *Failure);
        // The partial sum goes back without rounding to cents.
        return double(Sum);
    }
    return double(RoundCentsAway(Sum));
}
} // namespace

double TPositions::Profit() const {
    return AccountSums::ProfitInCents(
        FItems.size(), [this](size_t I) { return FItems[I].Obj->Profit(); }, "TPositions.Profit");
}

double TPositions::ProfitBySymbol(const QString& SymbolName) const {
    return ProfitInCents(FItems, OnSymbol(SymbolName), "TPositions.ProfitBySymbol");
}

namespace {
// The pips of a list's elements added up; an element that throws ends the sum where it stands.
template <class TEntries> double SumPips(const TEntries& Items) {
    // A failure here leaves no trace in the log, unlike in ProfitInCents.
    double Sum = 0;
    try {
        for (const auto& E : Items) {
            Sum += E.Obj->Pips();
        }
    } catch (const std::exception&) {
    }
    return Sum;
}
} // namespace

double TPositions::Pips() const {
    return SumPips(FItems);
}

namespace {
// The coverage margin strategy of a symbol of the server symbol list. A symbol the list does not
// know nets nothing: its margins count in full.
TSymbolCoverageMarginStrategy StrategyOf(const QString& SymbolName) {
    return ServerCoverageMarginStrategy(SymbolName, cmsOff);
}

} // namespace

// A running margin sum is carried to 15 significant digits after every addition: the decimal
// rounding of the exact binary value, read back.
double AccountSums::CarrySumExact(double Value) {
    // Scientific format with 14 digits after the point makes 15 significant digits, at most 22
    // characters with sign and exponent, so 32 are enough. For example, 0.1 + 0.2 is
    // 0.30000000000000004 as a double; it is written as 3.00000000000000e-01 and read back as 0.3.
    char Buf[32];
    const std::to_chars_result End =
        std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific, 14);
    // Preset to Value because from_chars leaves its target untouched on failure.
    double Carried = Value;
    std::from_chars(Buf, End.ptr, Carried);
    return Carried;
}

// 256 slots match the 8 bits that the hash in Of keeps.
TMarginSymbolCache::TMarginSymbolCache() : FSlots(256) {
    Begin();
}

// Raising the pass number makes the slots stale at once, without clearing them. The names and
// ranks start afresh, so class numbers from an earlier pass mean nothing in the new one.
void TMarginSymbolCache::Begin() {
    ++FPass;
    FNames.clear();
    FRanks.clear();
}

// The reference points into a slot that a later call may overwrite with another symbol, so copy
// the facts if they are needed beyond the next call.
const TMarginSymbolCache::TFacts& TMarginSymbolCache::Of(const TSymbol* Symbol) {
    // Direct-mapped by address: a pass meets few symbols, and a collision only costs a lookup.
    const size_t Index = size_t((reinterpret_cast<uintptr_t>(Symbol) >> 4) * 0x9E3779B97F4A7C15ULL >> 56) %
                         FSlots.size();
    TSlot& Slot = FSlots[Index];
    // The address alone is not enough: a slot from an earlier pass may carry an outdated strategy
    // and a class number that no longer applies.
    if (Slot.Pass != FPass || Slot.Symbol != Symbol) {
        Slot.Facts = Lookup(Symbol);
        Slot.Symbol = Symbol;
        Slot.Pass = FPass;
    }
    return Slot.Facts;
}

// Gives a symbol its strategy and its class, the position of its name among the names met in this
// pass. Names are compared without regard to case, so separate symbol objects with one name share
// a class, and null symbols share the class of the empty name. A symbol pushed out of its slot
// gets the same class again, since its name is still in FNames.
TMarginSymbolCache::TFacts TMarginSymbolCache::Lookup(const TSymbol* Symbol) {
    const QString Name = Symbol ? Symbol->SymbolName() : QString();
    TFacts Facts;
    Facts.Strategy = StrategyOf(Name);
    size_t K = 0;
    while (K < FNames.size() && FNames[K].compare(Name, Qt::CaseInsensitive) != 0) {
        ++K;
    }
    if (K == FNames.size()) {
        // FRanks keeps the alphabetical place of each class as names arrive: the new name ranks
        // after the smaller ones, and the rest move up by one. Meeting EURUSD, AUDUSD, GBPUSD
        // gives classes 0, 1, 2 and ranks 1, 0, 2.
        int Rank = 0;
        for (size_t I = 0; I < FNames.size(); ++I) {
            if (FNames[I].compare(Name, Qt::CaseInsensitive) < 0) {
                ++Rank;
            } else {
                ++FRanks[I];
            }
        }
        FNames.push_back(Name);
        FRanks.push_back(Rank);
    }
    Facts.Class = int(K);
    return Facts;
}

double TPositions::Margin() const {
    // Kept per thread so that the slots are allocated once and not shared between threads. Begin
    // is then required, as the cache still holds the previous call's pass.
    thread_local TMarginSymbolCache Symbols;
    Symbols.Begin();
    return Margin(Symbols);
}

// Does not call Begin itself, which lets a caller use one cache across several lists.
double TPositions::Margin(TMarginSymbolCache& Symbols) const {
    return AccountSums::Margin(
        FItems.size(),
        [this](size_t I) {
            const TPosition* P = FItems[I].Obj.get();
            return AccountSums::TMarginItem{P->Symbol.get(), P->PositionType, P->Margin};
        },
        Symbols);
}

// Without a client this is the profit alone.
double TPositions::Equity() const {
    return Profit() + (Client ? Client->InputEquity() : 0.0);
}

double TPositions::FreeEquity() const {
    return Equity() - Margin();
}

double TPositions::levelEquity() const {
    // Held in a local because Margin walks the whole list. A margin of 0 gives a level of 0
    // instead of a division by zero; equity 1500 on margin 500 gives 300 percent.
    const double M = Margin();
    if (M == 0) {
        return 0;
    }
    return Equity() / M * 100;
}

// Ownership works as in TPositions::IsPositionAdded: on false the order still belongs to the
// caller.
bool TPendingOrders::IsPendingOrderAdded(TPendingOrder* PendingOrder) {
    if (!PendingOrder || ByID(PendingOrder->ID())) {
        return false;
    }
    AddStored(PendingOrder->ID(), std::unique_ptr<TPendingOrder>(PendingOrder));
    return true;
}

bool THedgePositions::IsCoveragePositionAdded(TCoveragePosition* CoveragePosition) {
    if (!CoveragePosition || ByID(CoveragePosition->ID())) {
        return false;
    }
    AddStored(CoveragePosition->ID(), std::unique_ptr<TCoveragePosition>(CoveragePosition));
    return true;
}

// IDInKELM is not the key of this list, so no index helps and the elements are walked; the first
// match wins.
TCoveragePosition* THedgePositions::GetPositionByIDInKelm(int ID) const {
    for (const auto& E : FItems) {
        if (E.Obj->IDInKELM == ID) {
            return E.Obj.get();
        }
    }
    return nullptr;
}

// The failure text is dropped, so an element that throws cuts the sum short silently. The result
// is not rounded to cents, unlike TPositions::Profit.
double THedgePositions::Profit() const {
    double Sum = 0;
    AddProfits(FItems, EveryOrder, Sum);
    return Sum;
}

// Logs a failure, yet still returns the sum reached so far, also without rounding.
double THedgePositions::ProfitBySymbol(const QString& SymbolName) const {
    double Sum = 0;
    if (const auto Failure = AddProfits(FItems, OnSymbol(SymbolName), Sum)) {
        LogInfo(QStringLiteral("Error in THedgePositions.ProfitBySymbol: ") + *Failure);
    }
    return Sum;
}

double THedgePositions::Pips() const {
    return SumPips(FItems);
}

} // namespace Structure
