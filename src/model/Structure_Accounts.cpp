/*
 * Derives an account's figures from what it holds: most sum a result of Positions and one of
 * OptionPositions, others come straight from CurrentSums or ReportSums. Positions exists from
 * construction, while the other lists start empty and are read through their members. BonusBalance
 * feeds the two figures that show the client's own money. The symbol lookups share one search that
 * gives -1 for no match, and the yes-or-no questions on positions and pending orders are built on
 * that.
 */
#include "model/Structure_Accounts.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "model/Unit_QueryTypes_Options.h"

#include <atomic>
#include <cmath>

namespace Structure {

namespace {
// Removes characters up to the blank from both ends (the platform's Trim).
QString TrimControl(const QString& S) {
    // Every code up to 32 counts, so tabs and line breaks go too. For a string of blanks B reaches
    // E, the second loop does not run and the result is empty.
    int B = 0;
    int E = int(S.size());
    while (B < E && S.at(B).unicode() <= 32) {
        ++B;
    }
    while (E > B && S.at(E - 1).unicode() <= 32) {
        --E;
    }
    return S.mid(B, E - B);
}
} // namespace

// No list of cancelled pending orders is made: nothing fills one, and a broker's many accounts would
// each carry an empty list. Whoever reads CanceledPendingOrders checks it first. The pending orders,
// coverage and option positions are made when the account first gets one.
TTrader::TTrader(int ID) : TSimpleTrader(ID), Positions(std::make_unique<TPositions>(this)), FID(ID) {}

TOptionPositions& TTrader::EditOptionPositions() {
    return OptionPositions.Make();
}

namespace {
// Shared by all accounts of the process and only ever raised. It is atomic so that no increment is
// lost between threads.
std::atomic<uint64_t> FreedAccounts{0};
} // namespace

uint64_t FreedAccountCount() {
    return FreedAccounts.load(std::memory_order_relaxed);
}

// The lists are released in the body because members die in reverse order of declaration: left to
// that, Group and CurrentSums would be gone before the lists that were given this account.
TTrader::~TTrader() {
    FreedAccounts.fetch_add(1, std::memory_order_relaxed);
    Positions.reset();
    CanceledPendingOrders.reset();
    PendingOrders.Free();
    HedgePositions.Free();
    OptionPositions.Free();
}

// Going offline drops the address as well, so an IP stored before SetOnlineStatus(false) is lost.
// Going online leaves IP for the caller to fill.
void TTrader::SetOnlineStatus(bool Value) {
    FOnlineStatus = Value;
    if (!Value) {
        IP.clear();
    }
}

double TTrader::OptionProfit() const {
    return OptionPositions->Profit();
}

double TTrader::OptionInvestments() const {
    return OptionPositions->Investments();
}

// Real and bonus money together: 1000 in, 200 out, 50 bonus in and 10 bonus out give 840. Results
// of trading and spent bonuses are not part of it.
double TTrader::InOut() const {
    const TAccountSums& S = CurrentSums;
    return S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus;
}

double TTrader::ReportInOut() const {
    const TReportSums& R = ReportSums;
    return R.SumInput - R.SumOutput + R.SumInputBonus - R.SumOutputBonus;
}

double TTrader::InputEquity() const {
    const TAccountSums& S = CurrentSums;
    // The cast on the first operand makes the whole chain run in long double, as it is evaluated
    // from the left; the sum is narrowed to double only after rounding.
    const long double Sum = (long double)S.SumInput - S.SumOutput + S.SumInputBonus - S.SumOutputBonus +
                            S.SumHistory + S.SumOptionDeals;
    return double(RoundCentsEven(Sum));
}

// SumSpendBonus is added with the sign it carries: 100 - 30 + (-20) leaves 50.
double TTrader::BonusBalance() const {
    const TAccountSums& S = CurrentSums;
    return S.SumInputBonus - S.SumOutputBonus + S.SumSpendBonus;
}

double TTrader::Profit() const {
    return Positions->Profit() + OptionProfit();
}

double TTrader::Equity() const {
    return Positions->Equity() + OptionProfit();
}

double TTrader::Margin() const {
    return Positions->Margin() + OptionInvestments();
}

// Margin counts the money put into options as tied up, so the same amount comes off here.
double TTrader::FreeEquity() const {
    return Positions->FreeEquity() - OptionInvestments();
}

// Held at zero from below: positions' equity 300, option profit 50 and bonuses 400 make -50, which
// is returned as 0.
double TTrader::PersonalEquity() const {
    const double V = Positions->Equity() + OptionProfit() - BonusBalance();
    return V < 0 ? 0 : V;
}

QString TTrader::FormattedPersonalEquity() const {
    return MoneyFormat::FormatPlain(PersonalEquity());
}

// Like PersonalEquity but without the option profit. Positions is tested first because using a
// null pointer raises no std::exception that the handler could catch.
double TTrader::BalanceStar() const {
    try {
        if (!Positions) {
            return 0;
        }
        const double V = Positions->Equity() - BonusBalance();
        return V < 0 ? 0 : V;
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("TTrader.GetBalanceStar exception: ") + QString::fromUtf8(E.what()));
        return 0;
    }
}

double TTrader::HedgeProfit() const {
    return HedgePositions->Profit();
}

// The coverage side, open and closed, less the client's side, open and closed: 120 + 30 - 100 - 20
// = 30. An exception gives 0 without a log entry.
long double TTrader::HedgeResult() const {
    try {
        return (long double)HedgePositions->Profit() + CurrentSums.SumHedgeHistory - Positions->Profit() -
               CurrentSums.SumHistory;
    } catch (const std::exception&) {
        return 0;
    }
}

double TTrader::Pips() const {
    return Positions->Pips();
}

TPositionStep TTrader::PositionStep() const {
    const TGroup* G = Group.get();
    return G ? G->PositionStep : ps0_01;
}

QString TTrader::FormattedPriceStrategy() const {
    switch (PriceStrategyID) {
    case 0:
        return QStringLiteral("Free");
    case 1:
        return QStringLiteral("Prof");
    case 2:
        return QStringLiteral("Adaptive");
    default:
        return QString();
    }
}

// With name N, patronymic Pqr and surname S the default language gives "N P. S", any other "S N
// Pqr". Trimming removes the blank that an empty part leaves at either end.
QString TTrader::FIO() const {
    if (CurrLang == QLatin1String("default")) {
        QString S = Name + QLatin1Char(' ');
        if (!Patronymic.isEmpty()) {
            S += Patronymic.left(1) + QStringLiteral(". ");
        }
        S += Surname;
        return TrimControl(S);
    }
    return TrimControl(Surname + QLatin1Char(' ') + Name + QLatin1Char(' ') + Patronymic);
}

bool TTrader::IsDemo() const {
    const TGroup* G = Group.get();
    return G ? G->GroupIsDemo : false;
}

// Judged by equity, not by any list. The tolerance absorbs the residue of floating-point sums, and
// a negative equity counts as well.
bool TTrader::HasClient() const {
    return std::fabs(Equity()) > 1e-12;
}

bool TTrader::GetHasPosition(const QString& SymbolName) const {
    return GetHasPositionAndResultID(SymbolName) != -1;
}

// The deposit symbol is tried first, as a hit there spares walking the lists. Option positions are
// not examined.
bool TTrader::IsMovedByQuotes(const QSet<QString>& Quoted) const {
    const TGroup* G = Group.get();
    if (G && G->DepositSymbol.get() && Quoted.contains(G->DepositSymbol->SymbolName())) {
        return true;
    }
    bool Moved = false;
    auto Check = [&](const TSimpleOrder* O) {
        // Once Moved is set, the remaining elements are visited but not tested. The Structure::
        // prefix is needed: inside the class the plain name finds this method instead of the free
        // function.
        Moved = Moved || (O && Structure::IsMovedByQuotes(*O, Quoted));
    };
    if (Positions) {
        Positions->ForEach(Check);
    }
    PendingOrders->ForEach(Check);
    HedgePositions->ForEach(Check);
    return Moved;
}

bool TTrader::GetHasPendingOrder(const QString& SymbolName) const {
    return GetHasPendingOrderAndResultID(SymbolName) != -1;
}

bool TTrader::GetHasOptionPosition(const QString& SymbolName) const {
    return OptionPositions->IsContainsSymbol(SymbolName);
}

namespace {
// The ID (as IDOf reads it) of the first element of List on the symbol SymbolName; -1 when none.
template <class TList, class FID>
int FirstIDOnSymbol(const TList& List, const QString& SymbolName, FID&& IDOf) {
    // The first match in list order wins when several elements share the symbol. Elements with no
    // linked symbol are skipped, and letter case matters in the comparison.
    for (int I = 0; I < List.Count(); ++I) {
        const auto* P = List.Pattern(I);
        const TSymbol* S = P->Symbol.get();
        if (S && S->SymbolName() == SymbolName) {
            return IDOf(*P);
        }
    }
    return -1;
}
} // namespace

int TTrader::GetHasPositionAndResultID(const QString& SymbolName) const {
    return FirstIDOnSymbol(*Positions, SymbolName, [](const TPosition& P) { return P.ID(); });
}

int TTrader::GetHasPendingOrderAndResultID(const QString& SymbolName) const {
    return FirstIDOnSymbol(*PendingOrders, SymbolName, [](const TPendingOrder& P) { return P.ID(); });
}

// The number returned is IDInKELM, not the ID that the two lookups above give.
int TTrader::GetHasHedgePositionAndResultID(const QString& SymbolName) const {
    return FirstIDOnSymbol(*HedgePositions, SymbolName,
                           [](const TCoveragePosition& P) { return P.IDInKELM; });
}

// Gives a place in the list, not an ID, so it holds only until the list changes.
int TTrader::GetHedgePositionIndexByIDInMT(const QString& IDInMT) const {
    for (int I = 0; I < HedgePositions->Count(); ++I) {
        if (HedgePositions->Pattern(I)->IDInMT == IDInMT) {
            return I;
        }
    }
    return -1;
}

QStringList TTrader::GetFieldsForSearch(const TFilterSearchFields& F) const {
    QStringList R;
    if (F.IsOnAccountNumber) {
        R << QString::number(ID());
    }
    if (F.IsOnFullName) {
        // Pairs of name parts are listed beside the full form so that a search text of just two
        // parts can match. The pairs are not trimmed: an empty second part leaves a blank at the
        // end.
        R << Surname + QLatin1Char(' ') + Name << Surname + QLatin1Char(' ') + Patronymic
          << Name + QLatin1Char(' ') + Patronymic << FIO() << Name << Surname << Patronymic;
    }
    if (F.IsOnEmail) {
        R << Email;
    }
    if (F.IsOnAddress) {
        R << Index << Address << Country << Region << City;
    }
    if (F.IsOnComment) {
        R << Comment;
    }
    return R;
}

} // namespace Structure
