/*
 * Formats the rows of the coverage accounts grid and of the two coverage position grids, and sums
 * the profit and volume of a selection of page items. A fill hands keys to a grid in row-source
 * mode; when the grid asks for a row, the callback resolves its key in the model and a Format
 * function writes the cells, so a row shows the model as it stands at that moment. RefreshOnQuote
 * looks for one affected row near the view and then has the visible rows formatted again. The
 * totals come in two forms: CoveragePositionsTotals walks the model on each call, while
 * TCoveragePositionsTotals keeps the numbers in flat columns, gathers again the accounts noted as
 * changed, and applies the current prices once per kind of position.
 */
#include "grids/CoverageGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/GridCells.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

using namespace Structure;

namespace {

using GridCells::CellAt;
using GridCells::ColourRow;
using GridCells::Put;
using GridCells::PutProfit;
using GridCells::PutWithImage;

// Volume 1.5 of a symbol with asset EUR reads "1.50 lot EUR", with the locale's decimal separator.
// Without a symbol the asset is left out.
QString VolumeText(double Volume, const TSymbol* Symbol) {
    return MoneyText(Volume) + QStringLiteral(" lot ") + (Symbol ? Symbol->Asset : QString());
}

// The price an order is closed or opened at now: a buy position closes at the bid; buy kinds of a
// pending order open at the ask.
QString CurrentPriceText(const TSimpleOrder& Order, const TSymbol& Symbol) {
    // The pending order is tested first because the two code sets overlap: 104 is a buy kind as an
    // OrderKind, but a sell as a PositionType.
    if (const auto* O = dynamic_cast<const TPendingOrder*>(&Order)) {
        const int Kind = O->OrderKind();
        return Kind == 100 || Kind == 102 || Kind == 104 ? Symbol.FormattedAsk().Value : Symbol.FormattedBid().Value;
    }
    return Order.PositionType == 105 ? Symbol.FormattedBid().Value : Symbol.FormattedAsk().Value;
}

int PointsBeforeOpen(const TSimpleOrder& Order) {
    if (const auto* O = dynamic_cast<const TPendingOrder*>(&Order))
        return O->PointsBeforeOpen();
    if (const auto* P = dynamic_cast<const TPosition*>(&Order))
        return P->PointsBeforeOpen();
    // Another class of order gives 0, which FormatPositionLine counts as near for a stop level of
    // 0 or more.
    return 0;
}

// The open date's text of a row. A quote formats the rows in view again and their dates never
// move, so the texts of the dates last asked for are kept, each in a slot of its own value's bits.
QString OpenDateText(TDateTime Value) {
    // Known tells an unused slot from one that holds the date 0, whose bits are 0 as well.
    struct TEntry {
        bool Known = false;
        std::uint64_t Bits = 0;
        QString Text;
    };
    // One cache per thread, so it needs no lock. Its size is fixed at 64 texts; a date that falls
    // on a taken slot replaces the text there.
    thread_local std::array<TEntry, 64> Texts;
    std::uint64_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof Bits);
    // The shift by 58 leaves the top 6 of 64 bits, a slot from 0 to 63. The array size and the
    // shift must change together.
    TEntry& Entry = Texts[size_t(((Bits ^ (Bits >> 31)) * 0x9E3779B97F4A7C15ull) >> 58)];
    // The slot alone proves nothing, since different dates can share it; the bits are compared in
    // full before the text is used again.
    if (!Entry.Known || Entry.Bits != Bits) {
        Entry.Text = GridDateTimeText(Value);
        Entry.Bits = Bits;
        Entry.Known = true;
    }
    return Entry.Text;
}

// Carries the column places over to the index type MarkStopLevelCells takes. Fields not named here
// keep their defaults.
TCurrentPositionsGridIndexes MarkColumns(const TPositionsGridIndexes& I) {
    TCurrentPositionsGridIndexes M;
    M.Type = I.TypeIndex;
    M.OpenPrice = I.OpenPriceIndex;
    M.AdditionalParameters = I.AdditionalParameters;
    M.CurrentPrice = I.CurrentPriceIndex;
    M.Modify = I.ModifyIndex;
    M.Close = I.CloseIndex;
    return M;
}

} // namespace

bool IsValidTrader(const TTrader* Account) {
    try {
        // Asks for the account, its group and its positions in this order, so a null account is
        // not read.
        return Account && Account->Group.get() && Account->Positions;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in IsValidTrader: ") + QString::fromUtf8(E.what()), QStringLiteral("Error"), 1);
        return false;
    }
}

// With local pagination, coverage is a fact of the model: the position is covered when its account
// holds a coverage position under this position's ID. Otherwise the strategy ID carried by the
// position decides, and 0 means not covered. A position without an account counts as not covered.
bool IsPositionNotCovered(const TPosition& Position, bool LocalPagination) {
    if (!LocalPagination)
        return Position.HedgeStrategyID == 0;
    const TTrader* Account = Position.Client;
    return !Account || !Account->HedgePositions->GetPositionByIDInKelm(Position.ID());
}

// An unknown code gives an empty text, which FormatCoverageRow takes as a sign to leave the
// strategy cell alone.
QString HedgeStrategyText(int HedgeStrategyID) {
    switch (HedgeStrategyID) {
    case 1:
        return QStringLiteral("No coverage");
    case 2:
        return QStringLiteral("Market coverage");
    case 3:
        return QStringLiteral("Pending coverage");
    default:
        return QString();
    }
}

bool FormatCoverageRow(const TTrader* Account, const THedgeGridIndexes& I, const TCoverageRowContext& Context,
                       QVector<TGridCell>& Cells) {
    // Checked before the first cell is written, so a refused account leaves Cells as they were.
    if (!IsValidTrader(Account))
        return false;
    const Qt::Alignment R = Qt::AlignRight;
    const TAccountSums& Sums = Account->CurrentSums;
    Put(Cells, I.NumberIndex, QString::number(Account->ID()));
    Put(Cells, I.GroupIndex, Account->Group.get()->Name);
    Put(Cells, I.StatusIndex, Account->FormattedPriceStrategy());
    Put(Cells, I.DelayIndex, QString::number(Account->Delay), R);
    if (const QString Strategy = HedgeStrategyText(Account->HedgeStrategyID); !Strategy.isEmpty())
        Put(Cells, I.StrategyIndex, Strategy);
    Put(Cells, I.DepositIndex, MoneyText(Sums.SumInput), R);
    Put(Cells, I.WithdrawIndex, MoneyText(Sums.SumOutput), R);
    Put(Cells, I.DealsIndex, MoneyText(Sums.SumHistory), R);
    // Both switches on: the points win, as they are written last.
    const TPositions& Positions = *Account->Positions;
    const THedgePositions& Hedge = *Account->HedgePositions;
    // With both switches off the texts stay empty, though the numeric profit is still passed on
    // below.
    QString Profit, HedgeProfit;
    if (Context.ProfitInMoney) {
        Profit = Positions.FormattedProfit();
        HedgeProfit = Hedge.FormattedProfit();
    }
    if (Context.ProfitInPips) {
        Profit = Positions.FormattedPips();
        HedgeProfit = Hedge.FormattedPips();
    }
    // Tells PutProfit which text it was given: false as soon as points are shown, even with the
    // money switch on.
    const bool InMoney = Context.ProfitInMoney && !Context.ProfitInPips;
    PutProfit(Cells, I.ProfitIndex, Profit, Positions.Profit(), InMoney);
    Put(Cells, I.FreeIndex, Positions.FormattedfreeEquity(), R);
    Put(Cells, I.EquityIndex, Positions.FormattedEquity(), R);
    Put(Cells, I.CoverageDealsIndex, MoneyText(Sums.SumHedgeHistory), R);
    PutProfit(Cells, I.CoverageProfitIndex, HedgeProfit, Hedge.Profit(), InMoney);
    Put(Cells, I.ResultIndex, MoneyText(double(Account->HedgeResult())), R);
    return true;
}

namespace {

// A position within its symbol's stop level is listed among the orders near their stop level, one
// moved away leaves that list: the positions pane's menu and the copy-trading close lock read it.
void NoteStopLevel(const TPosition& Position, bool Near) {
    // A negative index means the position has no mark. Adding only then keeps one mark per
    // position; position 812 of type 105 is listed as "812_105". The list is updated as rows are
    // formatted, so a position whose row is not formatted keeps its earlier state.
    const int Index = MarkedNearOpenPriceIndex(Position.ID(), Position.PositionType);
    if (Near && Index < 0)
        NearOpenPriceMarks.append(QString::number(Position.ID()) + QLatin1Char('_') +
                                  QString::number(Position.PositionType));
    else if (!Near && Index >= 0)
        NearOpenPriceMarks.removeAt(Index);
}

// The type code the order's type text stands for: a position's side, a pending order's kind.
int TypeCode(const TSimpleOrder& Order) {
    if (const auto* Pending = dynamic_cast<const TPendingOrder*>(&Order))
        return Pending->OrderKind();
    return Order.PositionType;
}

} // namespace

bool FormatPositionLine(const TSimpleOrder* Order, const TPositionsGridIndexes& I, const TCoverageRowContext& Context,
                        int ARow, QVector<TGridCell>& Cells) {
    // An item may have left the model since the selection was made. The line below needs the
    // account, its group and the symbol, so without one of them nothing is written.
    if (!Order || !Order->Client || !Order->Client->Group.get() || !Order->Symbol.get())
        return false;
    try {
        const TTrader& Account = *Order->Client;
        const TSymbol& Symbol = *Order->Symbol.get();
        const auto* Position = dynamic_cast<const TPosition*>(Order);
        const auto* Pending = dynamic_cast<const TPendingOrder*>(Order);
        const Qt::Alignment R = Qt::AlignRight;
        Put(Cells, I.CurrentPriceIndex, CurrentPriceText(*Order, Symbol), R);
        // Gives a pending order an empty, right-aligned profit cell; a position's profit replaces
        // it below.
        Put(Cells, I.ProfitIndex, QString(), R);
        if (Position) {
            QString Profit;
            if (Context.ProfitInMoney)
                Profit = Position->FormattedProfit();
            // Written after the money text, so the points win when both switches are on.
            if (Context.ProfitInPips)
                Profit = Position->FormattedPips();
            PutProfit(Cells, I.ProfitIndex, Profit, Position->Profit(),
                      Context.ProfitInMoney && !Context.ProfitInPips);
        }
        Put(Cells, I.GroupIndex, Account.Group.get()->Name);
        Put(Cells, I.AccountIndex, QString::number(Account.ID()));
        Put(Cells, I.FIOIndex, Account.FIO());
        // The number cell carries the position type as its object next to the ID in its text. Put
        // gives null when the grid lacks the column.
        if (TGridCell* Number = Put(Cells, I.NumberIndex, QString::number(Order->ID())))
            Number->Object = int(Order->PositionType);
        Put(Cells, I.OpenDateIndex, OpenDateText(Order->OpenDate));
        Put(Cells, I.SymbolIndex, Symbol.SymbolName());
        int Image = -1;
        QString Caption;
        // A pending order is shown by its kind and a position by its side; the codes overlap, so
        // each needs its own lookup.
        if (Pending)
            GetPendingOrderTypeView(Pending->OrderKind(), Image, Caption);
        else
            GetDirectionView(Order->PositionType, Image, Caption);
        PutWithImage(Cells, I.TypeIndex, Caption, Image);
        // Shown without its sign, as the direction is in the type column.
        Put(Cells, I.VolumeIndex, VolumeText(std::fabs(Order->Volume), &Symbol), R);
        Put(Cells, I.OpenPriceIndex, Order->FormattedOpenPrice(), R);
        Put(Cells, I.AdditionalParameters, Order->AdditionalParameters());
        // Emptied first for the sake of pending orders, which have no coverage text.
        Put(Cells, I.StrategyIndex, QString());
        if (Position)
            Put(Cells, I.StrategyIndex,
                IsPositionNotCovered(*Position, Context.LocalPagination) ? HedgeStrategyText(1) : HedgeStrategyText(2));
        // The action cells look live only when their action can run.
        PutActionImages(Cells, ARow, Context.HotCell, I.ModifyIndex, Context.CanModify, I.CloseIndex,
                        Context.CanClose);
        // The limit itself counts as near: with a stop level of 20, a distance of 20 is near and
        // 21 is not.
        const bool Near = PointsBeforeOpen(*Order) <= Symbol.StopLevel;
        if (Position) {
            // The whole row is coloured before single cells are marked, so the marks are applied
            // on top. The modify and close columns are passed along to be treated apart.
            ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.ModifyIndex,
                      I.CloseIndex);
            // Called for a position whether it is near or not, unlike for a pending order, and
            // with the last flag off. Only positions enter the list of marks.
            MarkStopLevelCells(Cells, MarkColumns(I), &Symbol, false);
            NoteStopLevel(*Position, Near);
        } else {
            ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.ModifyIndex,
                      I.CloseIndex);
            if (Near)
                MarkStopLevelCells(Cells, MarkColumns(I), &Symbol, true);
        }
        return true;
    } catch (const std::exception& E) {
        // Caught here so that one broken record does not stop the grid from formatting its other
        // rows.
        LogMessage(QStringLiteral("Error in DrawPositionLine: ") + QString::fromUtf8(E.what()), QStringLiteral("Info"),
                   0);
        return false;
    }
}

namespace {

// The prices and the profit of a coverage position's row, as a quote rewrites them; an error leaves
// the rest of the row as it was.
void DrawPricesAndProfitInCoveragePositionsGrd(const TCoveragePosition& P, const TSymbol& Symbol,
                                               const TCoverageHedgePositionsGridIndexes& I, bool ShowMoney,
                                               int ARow, QVector<TGridCell>& Cells) {
    const Qt::Alignment R = Qt::AlignRight;
    try {
        Put(Cells, I.CurrentPriceIndex, CurrentPriceText(P, Symbol), R);
        Put(Cells, I.OpenPriceIndex, P.FormattedOpenPrice(), R);
        // One flag: the points whenever it is off.
        PutProfit(Cells, I.ProfitIndex, ShowMoney ? P.FormattedProfit() : P.FormattedPips(), P.Profit(),
                  ShowMoney);
        // The comparison is the reverse of the one in FormatPositionLine but draws the same line:
        // a distance equal to the stop level gets the stop-level colour.
        ColourRow(Cells, P.PointsBeforeOpen() > Symbol.StopLevel ? PositionBandColor(ARow)
                                                                 : ColorFromTColor(cStopLevelRowColor));
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in DrawPricesAndProfitInCoveragePositionsGrd: ") +
                       QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
    }
}

} // namespace

bool FormatHedgePositionLine(const TSimpleOrder* Order, const TCoverageHedgePositionsGridIndexes& I,
                             const TCoverageRowContext& Context, int ARow, QVector<TGridCell>& Cells) {
    // The cast gives null for a null order and for one that is no coverage position, so one test
    // refuses both.
    const auto* P = dynamic_cast<const TCoveragePosition*>(Order);
    if (!P || !P->Client || !P->Client->Group.get())
        return false;
    const TTrader& Account = *P->Client;
    const TSymbol* Symbol = P->Symbol.get();
    const Qt::Alignment R = Qt::AlignRight;
    // A coverage position whose symbol the model lacks leaves its symbol cells empty.
    if (Symbol)
        Put(Cells, I.SymbolIndex, Symbol->SymbolName());
    Put(Cells, I.GroupIndex, Account.Group.get()->Name);
    Put(Cells, I.AccountIndex, QString::number(Account.ID()));
    // The row shows two numbers: the one under which IsPositionNotCovered looks coverage up, and
    // the one of the coverage itself.
    Put(Cells, I.NumberIndex, QString::number(P->IDInKELM));
    Put(Cells, I.CoverageNumberIndex, P->IDInMT);
    int Image = -1;
    QString Caption;
    GetDirectionView(P->PositionType, Image, Caption);
    PutWithImage(Cells, I.TypeIndex, Caption, Image);
    Put(Cells, I.VolumeIndex, VolumeText(P->Volume, Symbol), R);
    Put(Cells, I.DateIndex, ShortDateLongTimeText(P->OpenDate));
    // Without a symbol there is no price or stop level to compare with, so prices, profit and row
    // colour are left out while the row itself still shows.
    if (Symbol)
        DrawPricesAndProfitInCoveragePositionsGrd(*P, *Symbol, I, Context.ProfitInMoney, ARow, Cells);
    return true;
}

namespace {
// The items of one account stand together in a selection: [First, End) from First on, and the
// kinds of item among them.
using TItemRun = TCoverageItemRun;

// Takes items from First on while the account stays the same: with account IDs 7, 7, 9 a start at
// 0 gives [0, 2) and a start at 2 gives [2, 3). An account that comes up again further on gets a
// run of its own. For a valid First the run holds at least one item, which is what lets the
// callers' loops advance.
TItemRun RunFrom(const QVector<TPageItem>& Items, qsizetype First) {
    TItemRun Run;
    Run.First = Run.End = First;
    while (Run.End < Items.size() && Items[Run.End].TraderID == Items[First].TraderID) {
        const TPageItem::TKind Kind = Items[Run.End].Kind;
        Run.HasPositions = Run.HasPositions || Kind == TPageItem::pkPosition;
        Run.HasPendingOrders = Run.HasPendingOrders || Kind == TPageItem::pkPendingOrder;
        Run.HasHedgePositions = Run.HasHedgePositions || Kind == TPageItem::pkCoveragePosition;
        ++Run.End;
    }
    return Run;
}

// A long run's items are looked up in a set; a short one is searched.
constexpr qsizetype cSearchedRun = 16;

// Packs ID and kind into one number, as objects of different kinds may share an ID: ID 25 with
// kind 2 gives 102. Keys stay distinct as long as kinds lie between 0 and 3. The ID is widened
// first so that the product cannot overflow an int.
qint64 ItemKey(int ID, TPageItem::TKind Kind) {
    return qint64(ID) * 4 + int(Kind);
}

// An item listed twice in a run gives one key. The short search in ForEachChosen has the same
// effect, as it walks the account's objects and not the items.
QSet<qint64> WantedOf(const QVector<TPageItem>& Items, const TItemRun& Run) {
    QSet<qint64> Wanted;
    for (qsizetype I = Run.First; I < Run.End; ++I)
        Wanted.insert(ItemKey(Items[I].ID, Items[I].Kind));
    return Wanted;
}

// Calls Fn for each chosen object of the account's lists, in list order: positions, pending
// orders, coverage positions. A list the run has no kind of is not walked.
template <class TFn>
void ForEachChosen(const TTrader& Account, const QVector<TPageItem>& Items, const TItemRun& Run,
                   const QSet<qint64>* Wanted, TFn&& Fn) {
    // Wanted is null for a short run, whose items are then compared one by one.
    auto Chosen = [&](int ID, TPageItem::TKind Kind) {
        if (Wanted)
            return Wanted->contains(ItemKey(ID, Kind));
        for (qsizetype I = Run.First; I < Run.End; ++I)
            if (Items[I].ID == ID && Items[I].Kind == Kind)
                return true;
        return false;
    };
    if (Run.HasPositions && Account.Positions)
        Account.Positions->ForEach([&](TPosition* P) {
            if (Chosen(P->ID(), TPageItem::pkPosition))
                Fn(*P, false);
        });
    // The second argument of Fn is true just for pending orders; Gather relies on it to tell which
    // objects have a contract size.
    if (Run.HasPendingOrders)
        Account.PendingOrders->ForEach([&](TPendingOrder* O) {
            if (Chosen(O->ID(), TPageItem::pkPendingOrder))
                Fn(*O, true);
        });
    if (Run.HasHedgePositions)
        Account.HedgePositions->ForEach([&](TCoveragePosition* C) {
            if (Chosen(C->ID(), TPageItem::pkCoveragePosition))
                Fn(*C, false);
        });
}

void AddObjects(const TTrader& Account, const QVector<TPageItem>& Items, const TItemRun& Run,
                const QSet<qint64>* Wanted, bool IsInCurrency, double& TotalProfit, double& TotalVolume) {
    ForEachChosen(Account, Items, Run, Wanted, [&](const TSimpleOrder& Order, bool) {
        // Adds to the totals it is given, so the caller sets them to 0 first.
        TotalProfit += IsInCurrency ? Order.Profit() : Order.Pips();
        TotalVolume += Order.Volume;
    });
}
} // namespace

void CoveragePositionsTotals(const TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
                             double& TotalProfit, double& TotalVolume) {
    TotalProfit = 0;
    TotalVolume = 0;
    const TMainFilter* Main = Data.MainFilter();
    for (qsizetype First = 0; First < Items.size();) {
        const TItemRun Run = RunFrom(Items, First);
        // Moved on before the account is looked up; otherwise the continue below would repeat the
        // same run without end.
        First = Run.End;
        const TTrader* Account = Main->GetTraderByID(Items[Run.First].TraderID);
        if (!Account)
            continue;
        QSet<qint64> Wanted;
        // A run of 16 items is still searched, one of 17 gets a set. The same test decides below
        // whether the set is passed on.
        if (Run.End - Run.First > cSearchedRun)
            Wanted = WantedOf(Items, Run);
        AddObjects(*Account, Items, Run, Run.End - Run.First > cSearchedRun ? &Wanted : nullptr, IsInCurrency,
                   TotalProfit, TotalVolume);
    }
}

// The pointer and the watch on its life token are set together, so the watch speaks for the
// account stored beside it. A null account clears both.
void TCoveragePositionsTotals::TRun::Set(const TTrader* A) {
    Account = A;
    Alive = A ? A->LifeToken().Watch() : nullptr;
}

// The columns of numbers share a type and can be cleared in one loop; Kind holds indexes and is
// handled by itself. A new column has to be added here, in Reserve and Append, and where Gather
// fills the rows.
void TCoveragePositionsTotals::TRows::Clear() {
    for (auto* Values : {&Volume, &SizeVolume, &OpenPrice, &Swap, &Commission})
        Values->clear();
    Kind.clear();
}

void TCoveragePositionsTotals::TRows::Reserve(size_t Rows) {
    for (auto* Values : {&Volume, &SizeVolume, &OpenPrice, &Swap, &Commission})
        Values->reserve(Rows);
    Kind.reserve(Rows);
}

// Copies the same range of each column, so that one index still addresses one object across them.
void TCoveragePositionsTotals::TRows::Append(const TRows& From, size_t First, size_t Count) {
    const auto Copy = [&](auto& To, const auto& Values) {
        To.insert(To.end(), Values.begin() + qsizetype(First), Values.begin() + qsizetype(First + Count));
    };
    Copy(Volume, From.Volume);
    Copy(SizeVolume, From.SizeVolume);
    Copy(OpenPrice, From.OpenPrice);
    Copy(Swap, From.Swap);
    Copy(Commission, From.Commission);
    Copy(Kind, From.Kind);
}

// Reads one run from the model again. Its new rows go to the end of the columns, because their
// number may differ from before; the old ones stay behind, counted as garbage until Compact or
// ClearRows removes them.
void TCoveragePositionsTotals::Gather(size_t RunIndex) {
    TRun& Run = FRuns[RunIndex];
    TSpan& Span = FSpans[RunIndex];
    FGarbage += Span.Rows;
    // Takes the run's old state out of the count before the flag is reset; the last line adds the
    // new state.
    FDirectRuns -= Run.Direct ? 1 : 0;
    FVolumeKnown = false;
    Span.Row = std::uint32_t(FRows.Size());
    Span.Rows = 0;
    Run.Direct = false;
    const TTrader* Account = Run.Account; // alive: the callers looked it up or asked it
    // A run without an account keeps an empty span and adds nothing to the sums.
    if (!Account)
        return;
    const std::uint32_t Group = FGroups.Of(Account->Group.get());
    ForEachChosen(*Account, FItems, Run, Run.Wanted >= 0 ? &FWanted[size_t(Run.Wanted)] : nullptr,
                  [&](const TSimpleOrder& O, bool Pending) {
                      int ContractSize = 0;
                      // Pending orders stay at kind 0, the reserved entry that Terms does not
                      // compute. Their volume is still stored and summed.
                      std::uint32_t Kind = 0;
                      if (!Pending) {
                          // The cast is unchecked. It rests on Pending being false just for
                          // objects from the position and coverage position lists.
                          ContractSize = static_cast<const TPosition&>(O).OpenContractSize;
                          // An object that names another client may belong to another group than
                          // the one in the key below. One such object makes the whole run be
                          // summed from its objects.
                          Run.Direct = Run.Direct || O.Client != Account;
                          // Objects that agree in these four values share one set of price terms:
                          // 500 buys of one symbol in one group, all with a contract size, need a
                          // single entry.
                          const TKind Key{Group, FSymbols.Of(O.Symbol.get()), O.PositionType, ContractSize != 0};
                          const auto It = FKindOf.constFind(Key);
                          if (It != FKindOf.constEnd()) {
                              Kind = *It;
                          } else {
                              // The index is taken before the entry is added, so it is the place
                              // the entry will have.
                              Kind = std::uint32_t(FKinds.size());
                              FKinds.push_back(Key);
                              FKindOf.insert(Key, Kind);
                          }
                      }
                      FRows.Volume.push_back(O.Volume);
                      // As the profit multiplies them: the contract size (a whole number) first.
                      FRows.SizeVolume.push_back(ContractSize * O.Volume);
                      FRows.OpenPrice.push_back(O.OpenPrice);
                      FRows.Swap.push_back(O.Swap);
                      FRows.Commission.push_back(O.Commission);
                      FRows.Kind.push_back(Kind);
                  });
    // Counted from the column size after the walk, so it covers exactly the rows appended above.
    Span.Rows = std::uint32_t(FRows.Size()) - Span.Row;
    FDirectRuns += Run.Direct ? 1 : 0;
}

void TCoveragePositionsTotals::ClearRows() {
    FRows.Clear();
    FGarbage = 0;
    FVolumeKnown = false;
    // The symbol and group slots go together with the kinds, since a kind refers to both by slot
    // number.
    FSymbols.Clear();
    FGroups.Clear();
    // Entry 0 is set aside for rows without price terms, so the first real kind gets index 1.
    FKinds.assign(1, TKind{});
    FKindOf.clear();
    // Needs FRuns to be complete, as spans and runs are matched by index. Empty spans also keep
    // the next Gather from counting removed rows as garbage.
    FSpans.assign(FRuns.size(), TSpan{});
    FDirectRuns = 0;
    for (TRun& Run : FRuns)
        Run.Direct = false;
}

void TCoveragePositionsTotals::GatherAll() {
    ClearRows();
    for (size_t K = 0; K < FRuns.size(); ++K)
        Gather(K);
}

// Copies the live rows together, run by run, and drops the rest: 1000 rows with 600 of garbage
// become 400. Kind numbers stay valid, as the table of kinds is not touched; entries no longer
// used remain there until ClearRows.
void TCoveragePositionsTotals::Compact() {
    TRows Rows;
    Rows.Reserve(FRows.Size() - FGarbage);
    for (TSpan& Span : FSpans) {
        const auto First = std::uint32_t(Rows.Size());
        Rows.Append(FRows, Span.Row, Span.Rows);
        // Changed after the copy, which still needs the old start.
        Span.Row = First;
    }
    FRows = std::move(Rows);
    FGarbage = 0;
}

void TCoveragePositionsTotals::LookUpAccounts(bool OnlyMissing) {
    FAnyMissing = false;
    for (size_t K = 0; K < FRuns.size(); ++K) {
        TRun& Run = FRuns[K];
        // With OnlyMissing, just runs that never found an account are tried; otherwise also those
        // whose account is no longer there.
        if (OnlyMissing ? !Run.Account : !Run.Get()) {
            // Read without a write access: a copy that stays shared compares with the next
            // selection by its data alone.
            Run.Set(FMain->GetTraderByID(FItems.at(Run.First).TraderID));
            // Done even when the lookup fails, so the rows of an account that is gone drop out of
            // the sums.
            Gather(K);
        }
        // Judged after the lookup, so a run that has just found its account no longer counts as
        // missing.
        FAnyMissing = FAnyMissing || !Run.Account;
    }
}

void TCoveragePositionsTotals::Build(const QVector<TPageItem>& Items) {
    // Kept for two uses: Take compares the next selection with it, and the runs refer to places in
    // it.
    FItems = Items;
    FRuns.clear();
    FWanted.clear();
    FRunsOfID.clear();
    // The rows are gathered below: what was noted before them is in them.
    FNotes.Restart();
    for (qsizetype First = 0; First < Items.size();) {
        TRun Run;
        // Fills just the part of the run that describes the items; the account and the place of
        // its set keep their defaults.
        static_cast<TItemRun&>(Run) = RunFrom(Items, First);
        if (Run.End - Run.First > cSearchedRun) {
            Run.Wanted = int(FWanted.size());
            FWanted.push_back(WantedOf(Items, Run));
        }
        // The run's index before it is added. One account may have several runs, so the table
        // holds more than one entry per ID.
        FRunsOfID.insert(Items[First].TraderID, std::uint32_t(FRuns.size()));
        First = Run.End;
        FRuns.push_back(std::move(Run));
    }
    // Comes after the loop because it makes one span per run, and before the lookup because that
    // already gathers rows.
    ClearRows();
    FRows.Reserve(size_t(Items.size()));
    // New runs have no account yet, so this looks each of them up and gathers it.
    LookUpAccounts(true);
    FFreed = FreedAccountCount();
}

// Brings the stored rows up to date with as little work as the change allows, then applies today's
// prices. A new selection or another model rebuilds everything; otherwise freed or missing
// accounts are looked up first, then the noted changes are gathered. The accounts must come first,
// since gathering reads through their pointers.
void TCoveragePositionsTotals::Take(const TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
                                    double& TotalProfit, double& TotalVolume) {
    TotalProfit = 0;
    TotalVolume = 0;
    const TMainFilter* Main = Data.MainFilter();
    if (Main != FMain || Items != FItems) {
        FMain = Main;
        Build(Items);
    } else {
        if (const std::uint64_t Freed = FreedAccountCount(); Freed != FFreed) {
            // Not there when the selection was made, or freed since: the account of that ID now.
            LookUpAccounts(false);
            FFreed = Freed;
        } else if (FAnyMissing) {
            LookUpAccounts(true);
        }
        FNoted.clear();
        if (!FNotes.Read(FNoted)) {
            // More changed than the log keeps: every run again, with fresh slots.
            GatherAll();
        } else if (!FNoted.empty()) {
            // An account noted several times is gathered once. Repeats would give the same rows
            // and leave the earlier copies as garbage.
            std::sort(FNoted.begin(), FNoted.end());
            FNoted.erase(std::unique(FNoted.begin(), FNoted.end()), FNoted.end());
            for (const int ID : FNoted)
                for (auto [It, End] = FRunsOfID.equal_range(ID); It != End; ++It)
                    Gather(*It);
        }
        // Waits until more than half of the rows are garbage: of 1000 rows, 500 are left alone and
        // 501 are removed. This bounds the memory without copying after each small change.
        if (FGarbage > FRows.Size() / 2)
            Compact();
    }
    // Computed on each call, as prices move without the rows being gathered again.
    Terms(IsInCurrency);
    TotalProfit = IsInCurrency ? SumProfit<true>() : SumProfit<false>();
    // Volume does not depend on prices, so the sum is kept until Gather or ClearRows marks it as
    // unknown.
    if (!FVolumeKnown) {
        FVolume = SumVolume();
        // The objects of a run summed directly are read as they stand.
        FVolumeKnown = FDirectRuns == 0;
    }
    TotalVolume = FVolume;
}

void TCoveragePositionsTotals::Terms(bool IsInCurrency) {
    FTerms.assign(FKinds.size(), TTerms{});
    // Starts at 1, leaving the entry for pending orders at its defaults.
    for (size_t K = 1; K < FKinds.size(); ++K) {
        const TKind& Kind = FKinds[K];
        const TSymbol* S = FSymbols.At(Kind.Symbol);
        TTerms& T = FTerms[K];
        if (!S)
            continue;
        // Points are the price difference times Precision. With a Precision of 10000, a position
        // opened at 1.1000 and a price of 1.1025 give 25 for a buy and -25 for a sell.
        if (!IsInCurrency) {
            // As TPosition::Pips takes them: a sell from the ask, any other from the bid.
            T.State = TTerms::cShows;
            T.Rate = S->Precision();
            T.Price = Kind.PositionType == 104 ? S->Ask() : S->Bid();
            T.Sign = Kind.PositionType == 104 ? -1 : 1;
            continue;
        }
        const TGroup* Group = FGroups.At(Kind.Group);
        // Without a contract size on the position, the stored product of size and volume is 0 and
        // of no use. SumProfit then asks PositionProfit for each such row.
        if (!Kind.SizeGiven) {
            T.State = TTerms::cModel;
            continue;
        }
        // As CalcProfit takes them: a buy closes at the bid and gains as it rises; any other
        // closes at the ask and gains as it falls.
        double QuotePrice = 1;
        double DepositPrice = 1;
        int QuoteLocation = 1;
        // No rates, no terms: the rows of this kind add 0.
        if (!PositionProfitRates(S, Group, Kind.PositionType, QuotePrice, DepositPrice, QuoteLocation))
            continue;
        T.State = TTerms::cShows;
        T.Price = Kind.PositionType == 105 ? S->Bid() : S->Ask();
        T.Sign = Kind.PositionType == cTradeOperationBuy ? 1 : -1;
        T.Rate = ConversionRate(QuoteLocation, Group->DepositLocation, DepositPrice, QuotePrice);
    }
}

// The sides' differences are taken as one subtraction and a sign: b - a is -(a - b) to the bit, but
// for the sign of a zero, which a sum that starts at +0 never keeps.
template <bool InCurrency> double TCoveragePositionsTotals::SumProfit() const {
    const TTerms* Terms = FTerms.data();
    const std::uint32_t* Kind = FRows.Kind.data();
    const double* SizeVolume = FRows.SizeVolume.data();
    const double* OpenPrice = FRows.OpenPrice.data();
    const double* Swap = FRows.Swap.data();
    const double* Commission = FRows.Commission.data();
    double Sum = 0;
    // Goes by spans and not straight through the columns. That skips garbage and keeps the order
    // of the runs, wherever a run's rows now lie, so the additions follow the same order as in
    // CoveragePositionsTotals.
    for (size_t K = 0; K < FSpans.size(); ++K) {
        if (FDirectRuns > 0 && FRuns[K].Direct) {
            const TRun& Run = FRuns[K];
            // Added through a copy, so that the sum itself stays in a register.
            double Part = Sum, Volume = 0;
            if (const TTrader* Account = Run.Get())
                AddObjects(*Account, FItems, Run, Run.Wanted >= 0 ? &FWanted[size_t(Run.Wanted)] : nullptr,
                           InCurrency, Part, Volume);
            Sum = Part;
            continue;
        }
        const size_t End = size_t(FSpans[K].Row) + FSpans[K].Rows;
        for (size_t R = FSpans[K].Row; R < End; ++R) {
            const TTerms& T = Terms[Kind[R]];
            double Profit;
            if (InCurrency && T.State == TTerms::cModel) {
                const TKind& Of = FKinds[Kind[R]];
                Profit = PositionProfit(FSymbols.At(Of.Symbol), FGroups.At(Of.Group), Of.PositionType, 0, Swap[R],
                                        OpenPrice[R], FRows.Volume[R], Commission[R]);
            } else {
                const double Difference = (T.Price - OpenPrice[R]) * T.Sign;
                // In money, a swap of -2, size times volume of 50000, a difference of 0.002, a
                // rate of 1 and a commission of 3 give -2 + 100 - 3 = 95. Swap and commission are
                // outside the conversion and do not count in points.
                if constexpr (InCurrency)
                    Profit = Swap[R] + (SizeVolume[R] * Difference) * T.Rate - Commission[R];
                else
                    Profit = T.Rate * Difference;
                // A kind without usable terms adds 0, its swap and commission included.
                Profit = T.State == TTerms::cShows ? Profit : 0.0;
            }
            Sum += Profit;
        }
    }
    return Sum;
}

// Adds the volumes in the same run order as the profit, pending orders included. Runs marked as
// direct are read from their objects.
double TCoveragePositionsTotals::SumVolume() const {
    const double* Volume = FRows.Volume.data();
    double Sum = 0;
    for (size_t K = 0; K < FSpans.size(); ++K) {
        if (FDirectRuns > 0 && FRuns[K].Direct) {
            const TRun& Run = FRuns[K];
            if (const TTrader* Account = Run.Get())
                ForEachChosen(*Account, FItems, Run, Run.Wanted >= 0 ? &FWanted[size_t(Run.Wanted)] : nullptr,
                              [&](const TSimpleOrder& O, bool) { Sum += O.Volume; });
            continue;
        }
        const size_t End = size_t(FSpans[K].Row) + FSpans[K].Rows;
        for (size_t R = FSpans[K].Row; R < End; ++R)
            Sum += Volume[R];
    }
    return Sum;
}

// --- TCoverageGridFill ---

namespace {
// The rows a quote may move: those in view and ten below them.
std::pair<int, int> QuoteRows(const TStringGrid& Grid) {
    // Row 0 is the header. With row 5 on top, 20 rows in view and 200 in the grid this gives 5 to
    // 35; in a grid without data rows Last is below First, so the callers' loops do not run.
    const int First = std::max(1, Grid.TopRow());
    const int Last = std::min(Grid.RowCount() - 1, First + Grid.VisibleRowCount() + 10);
    return {First, Last};
}
} // namespace

TCoverageGridFill::TCoverageGridFill(TStringGrid* Grid) : FGrid(Grid) {
    // The callback keeps a pointer to this object, which must therefore stay where it is for as
    // long as the grid may call it.
    FGrid->SetRowSource([this](qint64 Key, int, QVector<TGridCell>& Cells) {
        // The key is the account's ID, looked up at each call. An account that is gone gives null,
        // and its row stays empty.
        const TTrader* Account = Context.Data ? Context.Data->MainFilter()->GetTraderByID(int(Key)) : nullptr;
        FormatCoverageRow(Account, FIndexes, Context, Cells);
    });
}

int TCoverageGridFill::Fill(const QVector<qint64>& IDs) {
    // The columns come first, so that they are in place when the new keys make the grid ask for
    // rows.
    FIndexes.Init(FGrid);
    FGrid->SetRowKeys(IDs);
    // Counts the IDs given, including those without an account.
    return int(IDs.size());
}

bool TCoverageGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (!FGrid || !Context.Data || Symbols.isEmpty() || FGrid->RowKeys().isEmpty())
        return false;
    const auto [First, Last] = QuoteRows(*FGrid);
    const TMainFilter* Main = Context.Data->MainFilter();
    // The first affected row ends the search, since one refresh covers the visible rows together.
    for (int Row = First; Row <= Last; ++Row) {
        const TTrader* Account = Main->GetTraderByID(int(FGrid->RowKey(Row)));
        if (!Account)
            continue;
        // A quote of a conversion or deposit symbol moves the account's profits too.
        if (Account->IsMovedByQuotes(Symbols)) {
            FGrid->RefreshVisibleRows();
            return true;
        }
        // Positions and coverage positions are asked separately; the coverage lookup answers with
        // a negative number when it finds none.
        for (const QString& Symbol : Symbols)
            if ((Account->Positions && Account->HasPosition(Symbol)) ||
                (Account->HasHedgePositionAndResultID(Symbol) >= 0)) {
                FGrid->RefreshVisibleRows();
                return true;
            }
    }
    return false;
}

// --- TCoveragePositionsGridFill ---

TCoveragePositionsGridFill::TCoveragePositionsGridFill(TStringGrid* Grid, TGridType GridType)
    : FGrid(Grid), FGridType(GridType) {
    FGrid->SetImages(PositionGridImages());
    FGrid->SetRowSource([this](qint64 Key, int ARow, QVector<TGridCell>& Cells) {
        // The key is a place in FItems and is checked against the list as it stands now.
        if (!Context.Data || Key < 0 || Key >= FItems.size())
            return;
        // Resolved for each row formatted, so no pointer to an order is kept between calls. An
        // order that is gone gives an empty row.
        const TSimpleOrder* Order = ResolvePageItem(*Context.Data, FItems.at(int(Key)));
        if (FGridType == sCoveragePositions)
            FormatPositionLine(Order, FPositions, Context, ARow, Cells);
        else
            FormatHedgePositionLine(Order, FHedge, Context, ARow, Cells);
    });
}

int TCoveragePositionsGridFill::Fill(const QVector<TPageItem>& Items) {
    FPositions.Init(FGrid);
    FHedge.Init(FGrid);
    // The keys are the items' places: a position and an order may share an ID.
    QVector<qint64> Keys;
    Keys.reserve(Items.size());
    for (qsizetype I = 0; I < Items.size(); ++I)
        Keys.append(I);
    // The same items in the same order keep the view as it is.
    if (Items == FItems && Keys == FGrid->RowKeys()) {
        FGrid->RefreshVisibleRows();
        return int(Items.size());
    }
    // Replaced before the keys are set, because the callback reads this list.
    FItems = Items;
    // Other objects under the same keys: the grid must not take them for the rows it had.
    FGrid->SetRowKeys({});
    FGrid->SetRowKeys(std::move(Keys));
    return int(FItems.size());
}

TPageItem TCoveragePositionsGridFill::ItemAt(int ARow) const {
    const qint64 Key = FGrid ? FGrid->RowKey(ARow) : -1;
    // The header and rows out of range give a default item.
    return Key >= 0 && Key < FItems.size() ? FItems[int(Key)] : TPageItem{};
}

bool TCoveragePositionsGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (!FGrid || !Context.Data || Symbols.isEmpty() || FItems.isEmpty())
        return false;
    const auto [First, Last] = QuoteRows(*FGrid);
    try {
        for (int Row = First; Row <= Last; ++Row) {
            const TSimpleOrder* Order = ResolvePageItem(*Context.Data, ItemAt(Row));
            // Skips rows whose item is gone as well as those the quote does not touch.
            if (!Order || !IsMovedByQuotes(*Order, Symbols))
                continue;
            // A row of the positions grid answers a quote when its type text is the one of its
            // order's code; a stop-limit order's (its own words) waits for the next fill.
            if (FGridType == sCoveragePositions && FPositions.TypeIndex >= 0 &&
                FGrid->Cells(FPositions.TypeIndex, Row) != OrderTypeToText(TypeCode(*Order)))
                continue;
            FGrid->RefreshVisibleRows();
            return true;
        }
    } catch (const std::exception& E) {
        // An error ends the search and counts as no refresh; the rows keep what they show.
        LogMessage(QStringLiteral("Error in RefreshCoveragePositionsGrdOnQuote: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Info"), 0);
    }
    return false;
}
