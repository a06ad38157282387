#include "grids/CoverageGridFill.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/PositionGridFill.h"
#include "model/Structure.h"

#include <QLocale>

#include <cmath>
#include <exception>
#include <vector>

using namespace Structure;

namespace {

TGridCell* CellAt(QVector<TGridCell>& Cells, int Index) {
    return Index >= 0 && Index < Cells.size() ? &Cells[Index] : nullptr;
}

TGridCell* Put(QVector<TGridCell>& Cells, int Index, const QString& Text, Qt::Alignment Alignment = Qt::AlignLeft) {
    TGridCell* Cell = CellAt(Cells, Index);
    if (Cell) {
        Cell->Text = Text;
        Cell->Alignment = Alignment;
    }
    return Cell;
}

// Money is coloured by its sign; points stay black.
void PutProfit(QVector<TGridCell>& Cells, int Index, const QString& Text, double Value, bool InMoney) {
    if (TGridCell* Cell = Put(Cells, Index, Text, Qt::AlignRight))
        Cell->FontColor = InMoney ? ProfitFontColor(Value) : QColor(Qt::black);
}

// The row's colour in every column but the action columns.
void ColourRow(QVector<TGridCell>& Cells, const QColor& Color, int Modify = -1, int Close = -1) {
    for (int C = 0; C < Cells.size(); ++C)
        if (C != Modify && C != Close)
            Cells[C].Color = Color;
}

QString VolumeText(double Volume, const TSymbol* Symbol) {
    return MoneyText(Volume) + QStringLiteral(" lot ") + (Symbol ? Symbol->Asset : QString());
}

// The price an order is closed or opened at now: a buy position closes at the bid; buy kinds of a
// pending order open at the ask.
QString CurrentPriceText(const TSimpleOrder& Order, const TSymbol& Symbol) {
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
    return 0;
}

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
        return Account && Account->Group.get() && Account->Positions && Account->HedgePositions;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in IsValidTrader: ") + QString::fromUtf8(E.what()), QStringLiteral("Error"), 1);
        return false;
    }
}

bool IsPositionNotCovered(const TPosition& Position, bool LocalPagination) {
    if (!LocalPagination)
        return Position.HedgeStrategyID == 0;
    const TTrader* Account = Position.Client;
    return !Account || !Account->HedgePositions || !Account->HedgePositions->GetPositionByIDInKelm(Position.ID());
}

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
    QString Profit, HedgeProfit;
    if (Context.ProfitInMoney) {
        Profit = Positions.FormattedProfit();
        HedgeProfit = Hedge.FormattedProfit();
    }
    if (Context.ProfitInPips) {
        Profit = Positions.FormattedPips();
        HedgeProfit = Hedge.FormattedPips();
    }
    const bool InMoney = Context.ProfitInMoney && !Context.ProfitInPips;
    PutProfit(Cells, I.ProfitIndex, Profit, Positions.Profit(), InMoney);
    Put(Cells, I.FreeIndex, Positions.FormattedfreeEquity(), R);
    Put(Cells, I.EquityIndex, Positions.FormattedEquity(), R);
    Put(Cells, I.CoverageDealsIndex, MoneyText(Sums.SumHedgeHistory), R);
    PutProfit(Cells, I.CoverageProfitIndex, HedgeProfit, Hedge.Profit(), InMoney);
    Put(Cells, I.ResultIndex, MoneyText(double(Account->HedgeResult())), R);
    return true;
}

bool FormatPositionLine(const TSimpleOrder* Order, const TPositionsGridIndexes& I, const TCoverageRowContext& Context,
                        int ARow, QVector<TGridCell>& Cells) {
    if (!Order || !Order->Client || !Order->Client->Group.get() || !Order->Symbol.get())
        return false;
    try {
        const TTrader& Account = *Order->Client;
        const TSymbol& Symbol = *Order->Symbol.get();
        const auto* Position = dynamic_cast<const TPosition*>(Order);
        const auto* Pending = dynamic_cast<const TPendingOrder*>(Order);
        const Qt::Alignment R = Qt::AlignRight;
        Put(Cells, I.CurrentPriceIndex, CurrentPriceText(*Order, Symbol), R);
        Put(Cells, I.ProfitIndex, QString(), R);
        if (Position) {
            QString Profit;
            if (Context.ProfitInMoney)
                Profit = Position->FormattedProfit();
            if (Context.ProfitInPips)
                Profit = Position->FormattedPips();
            PutProfit(Cells, I.ProfitIndex, Profit, Position->Profit(),
                      Context.ProfitInMoney && !Context.ProfitInPips);
        }
        Put(Cells, I.GroupIndex, Account.Group.get()->Name);
        Put(Cells, I.AccountIndex, QString::number(Account.ID()));
        Put(Cells, I.FIOIndex, Account.FIO());
        if (TGridCell* Number = Put(Cells, I.NumberIndex, QString::number(Order->ID())))
            Number->Object = int(Order->PositionType);
        Put(Cells, I.OpenDateIndex, GridDateTimeText(Order->OpenDate));
        Put(Cells, I.SymbolIndex, Symbol.SymbolName());
        int Image = -1;
        QString Caption;
        if (Pending)
            GetPendingOrderTypeView(Pending->OrderKind(), Image, Caption);
        else
            GetDirectionView(Order->PositionType, Image, Caption);
        if (TGridCell* Type = Put(Cells, I.TypeIndex, Caption)) {
            Type->ImageIndex = Image;
            Type->ImageHAlign = haBeforeText;
        }
        Put(Cells, I.VolumeIndex, VolumeText(std::fabs(Order->Volume), &Symbol), R);
        Put(Cells, I.OpenPriceIndex, Order->FormattedOpenPrice(), R);
        Put(Cells, I.AdditionalParameters, Order->AdditionalParameters());
        Put(Cells, I.StrategyIndex, QString());
        if (Position)
            Put(Cells, I.StrategyIndex,
                IsPositionNotCovered(*Position, Context.LocalPagination) ? HedgeStrategyText(1) : HedgeStrategyText(2));
        // The action cells look live only when their action can run.
        auto Action = [&](int ACol, bool Live, int Normal, int Disabled) {
            if (TGridCell* Cell = CellAt(Cells, ACol)) {
                Cell->ImageIndex = Live ? Normal : Disabled;
                Cell->ImageHAlign = haCenter;
                Cell->Alignment = Qt::AlignHCenter;
            }
        };
        Action(I.ModifyIndex, Context.CanModify, cImageModify, cImageModifyDisabled);
        Action(I.CloseIndex, Context.CanClose, cImageClose, cImageCloseDisabled);
        const bool Near = PointsBeforeOpen(*Order) <= Symbol.StopLevel;
        if (Position) {
            ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.ModifyIndex,
                      I.CloseIndex);
            MarkStopLevelCells(Cells, MarkColumns(I), &Symbol, false);
        } else {
            ColourRow(Cells, Near ? ColorFromTColor(cStopLevelRowColor) : PositionBandColor(ARow), I.ModifyIndex,
                      I.CloseIndex);
            if (Near)
                MarkStopLevelCells(Cells, MarkColumns(I), &Symbol, true);
        }
        return true;
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in DrawPositionLine: ") + QString::fromUtf8(E.what()), QStringLiteral("Info"),
                   0);
        return false;
    }
}

bool FormatHedgePositionLine(const TSimpleOrder* Order, const TCoverageHedgePositionsGridIndexes& I,
                             const TCoverageRowContext& Context, int ARow, QVector<TGridCell>& Cells) {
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
    Put(Cells, I.NumberIndex, QString::number(P->IDInKELM));
    Put(Cells, I.CoverageNumberIndex, P->IDInMT);
    int Image = -1;
    QString Caption;
    GetDirectionView(P->PositionType, Image, Caption);
    if (TGridCell* Type = Put(Cells, I.TypeIndex, Caption)) {
        Type->ImageIndex = Image;
        Type->ImageHAlign = haBeforeText;
    }
    Put(Cells, I.VolumeIndex, VolumeText(P->Volume, Symbol), R);
    const QDateTime Open(DateTimeUnit::DateOfDateTime(P->OpenDate),
                         QTime::fromMSecsSinceStartOfDay(
                             int(DateTimeUnit::MSecsOfDay(P->OpenDate) % DateTimeUnit::cMSecsPerDay)));
    Put(Cells, I.DateIndex,
        QLocale().toString(Open.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            QLocale().toString(Open.time(), QLocale::LongFormat));
    if (!Symbol)
        return true;
    try {
        // The prices and the profit, as a quote rewrites them.
        Put(Cells, I.CurrentPriceIndex, CurrentPriceText(*P, *Symbol), R);
        Put(Cells, I.OpenPriceIndex, P->FormattedOpenPrice(), R);
        // One flag: the points whenever it is off.
        PutProfit(Cells, I.ProfitIndex, Context.ProfitInMoney ? P->FormattedProfit() : P->FormattedPips(), P->Profit(),
                  Context.ProfitInMoney);
        ColourRow(Cells, P->PointsBeforeOpen() > Symbol->StopLevel ? PositionBandColor(ARow)
                                                                     : ColorFromTColor(cStopLevelRowColor));
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in DrawPricesAndProfitInCoveragePositionsGrd: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Error"), 1);
    }
    return true;
}

void TCoveragePositionsTotals::TRun::Set(const TTrader* A) {
    Account = A;
    Alive = A ? A->LifeToken().Watch() : nullptr;
    Positions = A && HasPositions ? A->Positions.get() : nullptr;
    PendingOrders = A && HasPendingOrders ? A->PendingOrders.get() : nullptr;
    HedgePositions = A && HasHedgePositions ? A->HedgePositions.get() : nullptr;
}

void CoveragePositionsTotals(const TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
                             double& TotalProfit, double& TotalVolume) {
    TCoveragePositionsTotals().Take(Data, Items, IsInCurrency, TotalProfit, TotalVolume);
}

void TCoveragePositionsTotals::LookUpAccounts(bool OnlyMissing) {
    FAnyMissing = false;
    for (TRun& Run : FRuns) {
        if (OnlyMissing ? !Run.Account : !Run.Get())
            Run.Set(FMain->GetTraderByID(FItems[Run.First].TraderID));
        FAnyMissing = FAnyMissing || !Run.Account;
    }
}

void TCoveragePositionsTotals::Take(const TData& Data, const QVector<TPageItem>& Items, bool IsInCurrency,
                                    double& TotalProfit, double& TotalVolume) {
    TotalProfit = 0;
    TotalVolume = 0;
    // Every quote batch walks the whole selection: the items of one account stand together, so the
    // account is looked up once and its lists are walked, not searched by text key item by item.
    const TMainFilter* Main = Data.MainFilter();
    if (Main != FMain || Items != FItems) {
        FMain = Main;
        FItems = Items;
        FRuns.clear();
        FWanted.clear();
        for (qsizetype First = 0; First < Items.size();) {
            TRun Run;
            Run.First = Run.End = First;
            while (Run.End < Items.size() && Items[Run.End].TraderID == Items[First].TraderID) {
                const TPageItem::TKind Kind = Items[Run.End].Kind;
                Run.HasPositions = Run.HasPositions || Kind == TPageItem::pkPosition;
                Run.HasPendingOrders = Run.HasPendingOrders || Kind == TPageItem::pkPendingOrder;
                Run.HasHedgePositions = Run.HasHedgePositions || Kind == TPageItem::pkCoveragePosition;
                ++Run.End;
            }
            if (Run.End - First > 16) {
                Run.Wanted = int(FWanted.size());
                QSet<qint64>& Wanted = FWanted.emplace_back();
                for (qsizetype I = First; I < Run.End; ++I)
                    Wanted.insert(qint64(Items[I].ID) * 4 + int(Items[I].Kind));
            }
            FRuns.push_back(std::move(Run));
            First = FRuns.back().End;
        }
        LookUpAccounts(true);
        FFreed = FreedAccountCount();
    } else if (const std::uint64_t Freed = FreedAccountCount(); Freed != FFreed) {
        // Not there when the selection was made, or freed since: the account of that ID now.
        LookUpAccounts(false);
        FFreed = Freed;
    } else if (FAnyMissing) {
        LookUpAccounts(true);
    }
    // The walk waits on memory (accounts, lists and orders lie all over the heap), so it asks for
    // the lists a few runs ahead early, one level deeper each run nearer.
    constexpr size_t Ahead = 8;
    const size_t Runs = FRuns.size();
    for (size_t R = 0; R < Runs; ++R) {
        if (R + 3 * Ahead < Runs) {
            const TRun& Next = FRuns[R + 3 * Ahead];
            __builtin_prefetch(Next.Positions);
            __builtin_prefetch(Next.PendingOrders);
            __builtin_prefetch(Next.HedgePositions);
            if (Next.Account) // the profit reads the account's group
                __builtin_prefetch(&Next.Account->Group);
        }
        if (R + 2 * Ahead < Runs) {
            const TRun& Next = FRuns[R + 2 * Ahead];
            if (Next.Positions)
                Next.Positions->PrefetchEntries();
            if (Next.PendingOrders)
                Next.PendingOrders->PrefetchEntries();
            if (Next.HedgePositions)
                Next.HedgePositions->PrefetchEntries();
        }
        if (R + Ahead < Runs) {
            const TRun& Next = FRuns[R + Ahead];
            if (Next.Positions)
                Next.Positions->PrefetchObjects();
            if (Next.PendingOrders)
                Next.PendingOrders->PrefetchObjects();
            if (Next.HedgePositions)
                Next.HedgePositions->PrefetchObjects();
        }
        const TRun& Run = FRuns[R];
        if (!Run.Account)
            continue;
        const QSet<qint64>* Wanted = Run.Wanted >= 0 ? &FWanted[size_t(Run.Wanted)] : nullptr;
        auto Chosen = [&](int ID, TPageItem::TKind Kind) {
            if (Wanted)
                return Wanted->contains(qint64(ID) * 4 + int(Kind));
            for (qsizetype I = Run.First; I < Run.End; ++I)
                if (Items[I].ID == ID && Items[I].Kind == Kind)
                    return true;
            return false;
        };
        auto Add = [&](const TSimpleOrder& Order) {
            TotalProfit += IsInCurrency ? Order.Profit() : Order.Pips();
            TotalVolume += Order.Volume;
        };
        // A list the run has no kind of adds nothing: it is not walked.
        if (Run.Positions)
            Run.Positions->ForEach([&](TPosition* P) {
                if (Chosen(P->ID(), TPageItem::pkPosition))
                    Add(*P);
            });
        if (Run.PendingOrders)
            Run.PendingOrders->ForEach([&](TPendingOrder* O) {
                if (Chosen(O->ID(), TPageItem::pkPendingOrder))
                    Add(*O);
            });
        if (Run.HedgePositions)
            Run.HedgePositions->ForEach([&](TCoveragePosition* C) {
                if (Chosen(C->ID(), TPageItem::pkCoveragePosition))
                    Add(*C);
            });
    }
}

// --- TCoverageGridFill ---

namespace {
// The rows a quote may move: those in view and ten below them.
std::pair<int, int> QuoteRows(const TStringGrid& Grid) {
    const int First = std::max(1, Grid.TopRow());
    const int Last = std::min(Grid.RowCount() - 1, First + Grid.VisibleRowCount() + 10);
    return {First, Last};
}
} // namespace

TCoverageGridFill::TCoverageGridFill(TStringGrid* Grid) : FGrid(Grid) {
    FGrid->SetRowSource([this](qint64 Key, int, QVector<TGridCell>& Cells) {
        const TTrader* Account = Context.Data ? Context.Data->MainFilter()->GetTraderByID(int(Key)) : nullptr;
        FormatCoverageRow(Account, FIndexes, Context, Cells);
    });
}

int TCoverageGridFill::Fill(const QVector<qint64>& IDs) {
    FIndexes.Init(FGrid);
    FGrid->SetRowKeys(IDs);
    return int(IDs.size());
}

bool TCoverageGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (!FGrid || !Context.Data || Symbols.isEmpty() || FGrid->RowKeys().isEmpty())
        return false;
    const auto [First, Last] = QuoteRows(*FGrid);
    const TMainFilter* Main = Context.Data->MainFilter();
    for (int Row = First; Row <= Last; ++Row) {
        const TTrader* Account = Main->GetTraderByID(int(FGrid->RowKey(Row)));
        if (!Account)
            continue;
        for (const QString& Symbol : Symbols)
            if ((Account->Positions && Account->HasPosition(Symbol)) ||
                (Account->HedgePositions && Account->HasHedgePositionAndResultID(Symbol) >= 0)) {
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
        if (!Context.Data || Key < 0 || Key >= FItems.size())
            return;
        const TSimpleOrder* Order = ResolvePageItem(*Context.Data, FItems[int(Key)]);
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
    FItems = Items;
    // Other objects under the same keys: the grid must not take them for the rows it had.
    FGrid->SetRowKeys({});
    FGrid->SetRowKeys(std::move(Keys));
    return int(FItems.size());
}

TPageItem TCoveragePositionsGridFill::ItemAt(int ARow) const {
    const qint64 Key = FGrid ? FGrid->RowKey(ARow) : -1;
    return Key >= 0 && Key < FItems.size() ? FItems[int(Key)] : TPageItem{};
}

bool TCoveragePositionsGridFill::RefreshOnQuote(const QSet<QString>& Symbols) {
    if (!FGrid || !Context.Data || Symbols.isEmpty() || FItems.isEmpty())
        return false;
    const auto [First, Last] = QuoteRows(*FGrid);
    try {
        for (int Row = First; Row <= Last; ++Row) {
            const TSimpleOrder* Order = ResolvePageItem(*Context.Data, ItemAt(Row));
            if (Order && Symbols.contains(Order->SymbolName())) {
                FGrid->RefreshVisibleRows();
                return true;
            }
        }
    } catch (const std::exception& E) {
        LogMessage(QStringLiteral("Error in RefreshCoveragePositionsGrdOnQuote: ") + QString::fromUtf8(E.what()),
                   QStringLiteral("Info"), 0);
    }
    return false;
}
