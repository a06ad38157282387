// The change list of a symbol list import, its trial on a copy of the server's symbol list, and the
// comparison of that copy with the list the server sends after it applied the changes.

#include "admin/UpdateSymbolsList.h"

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "model/Structure_Groups.h"
#include "model/Structure_Symbols.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <utility>

namespace UpdateSymbolsList {

using namespace SymbolListCsv;
using namespace Unit_QueryTypes;

namespace {

// Ends each message line in DeletedSymbolsText and the comparison text, and separates the errors
// joined into ErrorString.
const QString cChangesCrLf = QStringLiteral("\r\n");

// The switch has no default: uslaDel, or a value outside the enumerators, leaves it and gets the
// deletion text.
QString ActionText(TUpdateSymbolListActions Action) {
    switch (Action) {
    case uslaAdd:
        return QStringLiteral("Добавление");
    case uslaUpd:
        return QStringLiteral("Обновление");
    case uslaDis:
        return QStringLiteral("Запрет торговли");
    case uslaDel:
        break;
    }
    return QStringLiteral("Удаление");
}

// The result of CsvToInt is not looked at here, so the caller must check the text first.
// FillUpdateSymbolParams reaches this only for rows that passed ValidateImportedSymbol.
int IntOf(const QString& Text) {
    int V = 0;
    CsvToInt(Text, V);
    return V;
}

double DoubleOf(const QString& Text) {
    double V = 0;
    CsvToDouble(Text, V);
    return V;
}

} // namespace

// Gives one key to spellings that differ in outer spaces or ASCII case: " eurusd " and "EURUSD"
// both become "EURUSD". File lines and model symbols have to go through this same function, or
// they will not meet in the maps and sets.
QString SymbolNameKey(const QString& Name) {
    return AsciiUpper(Name.trimmed());
}

// Counts entries, not distinct names: an existing symbol that stands on two lines of the file
// counts as two changes.
TChangeCounts CountChanges(const TChangeList& ChangeList) {
    TChangeCounts C;
    for (const TUpdateSymbolParams& E : ChangeList)
        switch (E.Action) {
        case uslaAdd:
            ++C.Added;
            break;
        case uslaUpd:
            ++C.Changed;
            break;
        case uslaDel:
            ++C.Deleted;
            break;
        case uslaDis:
            ++C.Forbidden;
            break;
        }
    return C;
}

// The action is the caller's choice, so this also lists forbidden, added or updated names. Names
// keep the order of the list, and repeats stay.
QStringList RemovedNames(const TChangeList& ChangeList, TUpdateSymbolListActions Action) {
    QStringList Names;
    for (const TUpdateSymbolParams& E : ChangeList)
        if (E.Action == Action)
            Names << E.SymbolParams.SymbolName;
    return Names;
}

// With the map filled, a miss is final. The linear source, Context.Symbols, is asked only while
// the map is empty, for a state whose owner did not fill it or a model without symbols.
const Structure::TSymbol* TSymbolImportState::Model(const QString& Name) const {
    if (ModelByName.isEmpty())
        return Context.Symbols ? Context.Symbols->GetSymbolByName(Name.trimmed()) : nullptr;
    return ModelByName.value(SymbolNameKey(Name), nullptr);
}

// Every new entry of the change list starts from these values, and FillUpdateSymbolParams then
// overwrites them. What it leaves alone reaches the result as set here, for example
// PrototypeServerID -1 when the manager is not a super manager.
TUpdateSymbolParams DefaultUpdateSymbolParams() {
    TUpdateSymbolParams E;
    E.Action = uslaAdd;
    TSymbolParams& P = E.SymbolParams;
    P.SymbolName = QStringLiteral("ABCDEF");
    P.QuoteSymbolCurrency = QStringLiteral("USD");
    P.QuoteSymbolName = QStringLiteral("USDUSD");
    P.Description = QStringLiteral("Text");
    P.SpreadBid = 1;
    P.SpreadAsk = 1;
    P.SpreadType = 0;
    P.SwapLong = 1.0;
    P.SwapShort = 1.0;
    P.Delay = 1;
    P.StopLevel = 1;
    P.Digits = 1;
    P.GapLevel = 1;
    P.CalculationTypeID = ctForex;
    P.MarginCurrency = QStringLiteral("USD");
    P.MarginSymbolName = QStringLiteral("USDUSD");
    P.ContractSize = 1;
    P.Percentage = 1.0;
    P.CoverageMarginStrategy = cmsOff;
    P.SymbolGroupID = 1;
    P.Commission = 1.0;
    P.TradeForbidden = 0;
    P.PrototypeServerID = -1;
    P.MinimumLot = ps0_001;
    return E;
}

// Fills one existing entry in two layers: first the settings of the model symbol, then the cells
// of the file row, so the row wins. An Index outside the list, such as -1, means the last entry,
// which is why callers append an entry before the call. Deletions and trading bans pass no row, so
// all their values come from the symbol.
void FillUpdateSymbolParams(TUpdateSymbolListActions Action, const QStringList* Row,
                            const Structure::TSymbol* Symbol, int Index, TChangeList& ChangeList,
                            TSymbolImportState& State) {
    if (ChangeList.isEmpty())
        return;
    if (Index < 0 || Index >= ChangeList.size())
        Index = int(ChangeList.size() - 1);
    TUpdateSymbolParams& E = ChangeList[Index];
    E.Action = Action;
    TSymbolParams& P = E.SymbolParams;
    if (Symbol) {
        // Only the super manager sets a symbol's prototype server.
        const int PrototypeServerID = P.PrototypeServerID;
        Structure::CopySymbolSettings(*Symbol, P);
        if (!State.Context.IsSuperManager)
            P.PrototypeServerID = PrototypeServerID;
        if (Action == uslaDis)
            P.TradeForbidden = 1;
    }
    // A rejected row changes nothing: an update keeps the model's settings, a new entry its
    // default values, and a repeated new name what its earlier row gave. The same State.Errors
    // list later decides whether the changes may be sent.
    if (Row && ValidateImportedSymbol(*Row, State.HasMinimumLot, State.Context.SymbolGroups, State.Errors)) {
        const QStringList& R = *Row;
        const nlSymbolsList::TSymbolsList* List = State.Context.SymbolsList;
        P.SymbolName = R.at(sccName).trimmed();
        P.QuotesFeed = R.at(sccQuotesFeed);
        P.QuoteSymbolCurrency = R.at(sccQuoteSymbolCurrency);
        // The file names only the currency. The conversion symbol is looked up in the context's
        // list, not in the trial copy, and stays empty without a list. The margin symbol below is
        // found the same way.
        P.QuoteSymbolName = List ? List->GetSymbolByCurrency(P.QuoteSymbolCurrency) : QString();
        P.Description = R.at(sccDescription);
        P.SpreadBid = IntOf(R.at(sccSpreadBid));
        P.SpreadAsk = IntOf(R.at(sccSpreadAsk));
        P.SpreadType = IntOf(R.at(sccSpreadType));
        P.Delay = IntOf(R.at(sccDelay));
        P.StopLevel = IntOf(R.at(sccStopLevel));
        P.Digits = IntOf(R.at(sccDigits));
        P.GapLevel = IntOf(R.at(sccGapLevel));
        P.ContractSize = IntOf(R.at(sccContractSize));
        // The cast takes whatever number the cell held, so the range of these enumerations rests
        // on the validation above.
        P.CoverageMarginStrategy = TSymbolCoverageMarginStrategy(IntOf(R.at(sccCoverageMarginStrategy)));
        P.CalculationTypeID = TCalculationType(IntOf(R.at(sccCalculationTypeID)));
        P.TradeForbidden = std::uint8_t(IntOf(R.at(sccTradeForbidden)));
        P.SwapLong = DoubleOf(R.at(sccSwapLong));
        P.SwapShort = DoubleOf(R.at(sccSwapShort));
        P.Percentage = DoubleOf(R.at(sccPercentage));
        P.Commission = DoubleOf(R.at(sccCommission));
        P.MarginCurrency = R.at(sccMarginCurrency);
        P.MarginSymbolName = List ? List->GetSymbolByCurrency(P.MarginCurrency) : QString();
        P.SymbolGroupID = State.Context.SymbolGroups
                              ? State.Context.SymbolGroups->GetSymbolGroupID(R.at(sccSymbolGroup))
                              : -1;
        P.Asset = R.at(sccAsset);
        // The step starts at ps0_001 because the result of CsvToPositionStep is not looked at.
        TPositionStep Step = ps0_001;
        CsvToPositionStep(R.at(sccMinimumLot), Step);
        P.MinimumLot = Step;
        // An empty cell keeps the value already in the entry: the model's for an update, -1 for a
        // symbol just added.
        if (State.Context.IsSuperManager && !R.at(sccPrototypeServerID).isEmpty())
            P.PrototypeServerID = IntOf(R.at(sccPrototypeServerID));
    }
}

// Orders the list in runs: deletions, trading bans, new symbols with "USD" in the name, other new
// symbols, updates. Within a run the former order stays, so later lines for one symbol are still
// applied later. For example, update EURGBP, add EURJPY, add EURUSD, delete GBPCHF becomes GBPCHF,
// EURUSD, EURJPY, EURGBP.
void SortUpdateSymbolParams(TChangeList& ChangeList) {
    // The run of each entry, told before any entry moves: a moved-from entry has no name.
    auto RunOf = [](const TUpdateSymbolParams& E) {
        switch (E.Action) {
        case uslaDel:
            return 0;
        case uslaDis:
            return 1;
        case uslaAdd:
            // ApplyUpdatesToSymbolsList checks currencies against the list as built so far. Adding
            // the USD symbols first lets the checks of the other new symbols see them.
            return E.SymbolParams.SymbolName.contains(QStringLiteral("USD")) ? 2 : 3;
        default:
            return 4;
        }
    };
    QList<int> Runs;
    Runs.reserve(ChangeList.size());
    for (const TUpdateSymbolParams& E : std::as_const(ChangeList))
        Runs << RunOf(E);
    // Moved, not copied: a list may hold tens of thousands of entries.
    TChangeList Sorted;
    Sorted.reserve(ChangeList.size());
    for (int Run = 0; Run <= 4; ++Run)
        for (qsizetype I = 0; I < ChangeList.size(); ++I)
            if (Runs.at(I) == Run)
                Sorted << std::move(ChangeList[I]);
    ChangeList = std::move(Sorted);
}

// A null list gives an empty copy, never a null pointer. The source stays locked for the whole
// walk, so the copy shows one state of it.
std::unique_ptr<nlSymbolsList::TSymbolsList> CopySymbolsList(const nlSymbolsList::TSymbolsList* List) {
    auto Copy = std::make_unique<nlSymbolsList::TSymbolsList>();
    if (!List)
        return Copy;
    const auto& Items = List->LockList();
    for (const auto& S : Items) {
        nlSymbolsList::TSymbol* C = Copy->AddSymbol(S->Name);
        // C was taken before this call and is written to after it, so SetFI has to fill the entry
        // in place and not replace it. The identifiers and the margin link are set afterwards, so
        // they win over what SetFI wrote.
        Copy->SetFI(S->Name, *S);
        C->SymbolID = S->SymbolID;
        C->SymbolGroupID = S->SymbolGroupID;
        C->QuoteSymbolID = S->QuoteSymbolID;
        C->MarginSymbolID = S->MarginSymbolID;
        C->MarginSymbol = S->MarginSymbol;
    }
    List->UnlockList();
    return Copy;
}

// The return value tells only whether the entry has a name and can be applied. Broken rules go to
// State.Errors and still return true, so the trial runs on and gathers the errors of all entries,
// while any one of them keeps the import from being sent.
bool IsAllowChangeSymbol(const TSymbolParams& P, const nlSymbolsList::TSymbolsList& Virtual,
                         const QString& Action, TSymbolImportState& State) {
    if (P.SymbolName.isEmpty())
        return false;
    const QString Prefix =
        QStringLiteral("Символ: ") + P.SymbolName + QStringLiteral(", Действие: ") + Action;
    try {
        if (P.Commission < 0)
            State.Errors << Prefix + QStringLiteral("; Invalid Сomission value");
        // Both limits are allowed: 0.1 and 10000 pass, 0.09 and 10001 do not.
        if (P.Percentage < 0.1 || P.Percentage > 10000)
            State.Errors << Prefix + QStringLiteral("; Invalid Percentage value");
        if (P.ContractSize <= 0)
            State.Errors << Prefix + QStringLiteral("; Invalid ContractSize value");
        // The outcome depends on when this runs: Virtual holds the changes of the entries before
        // this one. A symbol being added is not in it yet, so its own name is passed along.
        if (!Virtual.IsCurrencySymbolExists(P.QuoteSymbolCurrency, P.SymbolName))
            State.Errors << Prefix + QStringLiteral("; Profit symbol not found");
        if (!Virtual.IsCurrencySymbolExists(P.MarginCurrency, P.SymbolName))
            State.Errors << Prefix + QStringLiteral("; Margin symbol not found");
    } catch (const std::exception& E) {
        const QString Message = QString::fromUtf8(E.what());
        LogMessage(QStringLiteral("Error in IsAllowChangeSymbol: ") + Message, QStringLiteral("Error"), 1);
        State.Errors << Prefix + QStringLiteral("; ") + Message;
    }
    return true;
}

// Maps each conversion symbol to the symbols quoted or margined through it, once for the whole
// list, so that checking a deletion need not walk the model again. The links come from the model,
// as they were before the import. A symbol that converts through itself is not its own dependent.
TDeletionIndex::TDeletionIndex(const Structure::TSymbols* Symbols, const TChangeList& ChangeList)
    : FHasSymbols(Symbols != nullptr) {
    for (int I = 0; Symbols && I < Symbols->Count(); ++I) {
        const Structure::TSymbol* S = Symbols->At(I);
        if (!S)
            continue;
        for (const QString& Through : {S->QuoteSymbolName, S->MarginSymbolName}) {
            if (Through == S->SymbolName())
                continue;
            QList<const Structure::TSymbol*>& Dependents = FDependents[Through];
            // Quoted and margined through the same symbol: one dependent.
            if (Dependents.isEmpty() || Dependents.constLast() != S)
                Dependents << S;
        }
    }
    for (const TUpdateSymbolParams& E : ChangeList)
        if (E.Action == uslaDel)
            ++FDeleted[E.SymbolParams.SymbolName.trimmed()];
}

// Takes back one deletion entry of the name, and the name leaves the index with its last one. A
// name that is not in the index changes nothing.
void TDeletionIndex::Dropped(const QString& SymbolName) {
    const auto It = FDeleted.find(SymbolName.trimmed());
    if (It != FDeleted.end() && --It.value() <= 0)
        FDeleted.erase(It);
}

// A symbol may go only if each symbol that converts through it goes too, and so on down the chain.
// If EURGBP is margined through EURUSD, deleting EURUSD needs EURGBP deleted, along with whatever
// converts through EURGBP. Visited ends cycles and must start empty for each symbol asked about
// from outside.
bool IsDependentSymbolsDeleted(const QString& SymbolName, const TDeletionIndex& Index,
                               std::set<QString>& Visited) {
    if (!Index.HasSymbols())
        return true;
    // A symbol already under check is being deleted with the ones that led here.
    if (!Visited.insert(SymbolName.trimmed()).second)
        return true;
    for (const Structure::TSymbol* S : Index.DependentsOf(SymbolName)) {
        if (!Index.IsDeleted(S->SymbolName()) || !IsDependentSymbolsDeleted(S->SymbolName(), Index, Visited))
            return false;
    }
    return true;
}

// Builds the index anew on each call, so a loop over many deletions should build one index and use
// the overload above.
bool IsDependentSymbolsDeleted(const QString& SymbolName, const Structure::TSymbols* Symbols,
                               const TChangeList& ChangeList, std::set<QString>& Visited) {
    const TDeletionIndex Index(Symbols, ChangeList);
    return IsDependentSymbolsDeleted(SymbolName, Index, Visited);
}

// Refuses in two ways. An order on the symbol, or a group whose deposit currency resolves to it,
// adds an error, which blocks the whole import. Dependents that stay only make the result false,
// and the caller then drops this one deletion.
bool IsAllowDeleteSymbol(const TUpdateSymbolParams& Entry, const nlSymbolsList::TSymbolsList& Virtual,
                         const TDeletionIndex& Index, TSymbolImportState& State) {
    const QString& Name = Entry.SymbolParams.SymbolName;
    const QString Prefix = QStringLiteral("Символ: ") + Name + QStringLiteral(", Действие: Удаление; ");
    const Structure::TSymbol* Model = State.Model(Name);
    if (Model && State.Context.IsOrderWithSymbolExist &&
        State.Context.IsOrderWithSymbolExist(Model->SymbolName()))
        State.Errors << Prefix +
                            QStringLiteral("Impossible delete current symbol. Exist order with symbol #") +
                            Model->SymbolName();
    // Asked of the trial copy, so additions and updates of this import already count. Each group
    // concerned adds its own message.
    if (const Structure::TGroups* Groups = State.Context.Groups)
        for (int I = 0; I < Groups->Count(); ++I)
            if (const Structure::TGroup* G = Groups->At(I);
                G && Virtual.GetSymbolByCurrency(G->DepositCurrency) == Name)
                State.Errors << Prefix + QStringLiteral("Not allowed to delete symbol ") + Name;
    std::set<QString> Visited;
    return IsDependentSymbolsDeleted(Name, Index, Visited);
}

// Runs two passes over the list: additions, updates and bans first, in list order, then deletions,
// so that these are judged against the changed list. False means either a cancelled run or an
// empty list, and the caller has to ask Progress which it was. After a cancel Virtual is only
// partly changed.
bool ApplyUpdatesToSymbolsList(nlSymbolsList::TSymbolsList& Virtual, QString& DeletedSymbolsText,
                               TChangeList& ChangeList, TSymbolImportState& State,
                               TPrepareProgress* Progress) {
    for (const TUpdateSymbolParams& E : ChangeList) {
        if (Progress) {
            if (Progress->Cancelled())
                return false;
            // Deletions count here too, one step per entry. The second pass only looks for a
            // cancel, so the steps match the size added to Total.
            Progress->Step();
        }
        if (E.Action == uslaDel)
            continue;
        if (!IsAllowChangeSymbol(E.SymbolParams, Virtual, ActionText(E.Action), State))
            continue;
        // A name already in the copy is not added again; its parameters are simply overwritten
        // below.
        if (E.Action == uslaAdd && !Virtual.GetFI(E.SymbolParams.SymbolName))
            Virtual.AddSymbol(E.SymbolParams.SymbolName);
        Virtual.SetSymbolParameters(E.SymbolParams);
    }
    TDeletionIndex Index(State.Context.Symbols, ChangeList);
    // Dropped deletions leave the list in one pass at the end, in list order.
    QSet<qsizetype> Drop;
    // The list does not shrink during this walk. Entry and Name refer into it, and Drop holds
    // positions, so both stay valid until the rebuild below.
    for (qsizetype I = ChangeList.size() - 1; I >= 0; --I) {
        if (ChangeList.at(I).Action != uslaDel)
            continue;
        if (Progress && Progress->Cancelled())
            return false;
        const TUpdateSymbolParams& Entry = ChangeList.at(I);
        if (IsAllowDeleteSymbol(Entry, Virtual, Index, State)) {
            Virtual.Delete(Entry.SymbolParams.SymbolName);
        } else {
            const QString& Name = Entry.SymbolParams.SymbolName;
            DeletedSymbolsText += QStringLiteral("Символ: ") + Name +
                                  QStringLiteral(", Действие: Удаление; Not allowed to delete symbol ") +
                                  Name + QStringLiteral(" Exist Quote or Margin Symbols ") + cChangesCrLf;
            // Symbols checked after this one must see that it stays, or a conversion symbol it
            // needs could still be deleted.
            Index.Dropped(Name);
            Drop.insert(I);
        }
    }
    if (!Drop.isEmpty()) {
        TChangeList Kept;
        Kept.reserve(ChangeList.size() - Drop.size());
        for (qsizetype I = 0; I < ChangeList.size(); ++I)
            if (!Drop.contains(I))
                Kept << ChangeList.at(I);
        ChangeList = std::move(Kept);
    }
    return !ChangeList.isEmpty();
}

// On a read failure only ReadError is set and no trial takes place.
TPrepareResult PrepareSymbolsUpdate(const QString& FileName, const TSymbolImportOptions& Options,
                                    const TSymbolImportContext& Context) {
    TSymbolCsvFile File;
    QString Error;
    if (!ReadSymbolCsvFile(FileName, File, Error)) {
        TPrepareResult Result;
        Result.ReadError = Error;
        return Result;
    }
    return PrepareSymbolsUpdate(File, Options, Context);
}

// Builds the change list from the file, sorts it and tries it on a copy of the symbol list, so the
// list in Context is left as it was. A cancel returns early with Cancelled set and the change list
// as far as it got.
TPrepareResult PrepareSymbolsUpdate(const TSymbolCsvFile& File, const TSymbolImportOptions& Options,
                                    const TSymbolImportContext& Context, TPrepareProgress* Progress) {
    TPrepareResult Result;
    const bool Missing = (Options.IsDeleteSymbols || Options.IsDisableSymbols) && Context.Symbols;
    // Total grows in two stages, since the number of changes is not known yet. With 100 lines, 50
    // model symbols to look through and 120 changes, it is 150 here and 270 after sorting.
    if (Progress)
        Progress->Total.store(int(File.Lines.size()) + (Missing ? Context.Symbols->Count() : 0));
    auto Stopped = [&] {
        if (!Progress)
            return false;
        if (Progress->Cancelled()) {
            Result.Cancelled = true;
            return true;
        }
        Progress->Step();
        return false;
    };
    TSymbolImportState State;
    State.Context = Context;
    // The map must be ready before the first line asks for its model. Of two symbols with the same
    // key, the first one counts.
    for (int I = 0; Context.Symbols && I < Context.Symbols->Count(); ++I)
        if (const Structure::TSymbol* S = Context.Symbols->At(I);
            S && !State.ModelByName.contains(SymbolNameKey(S->SymbolName())))
            State.ModelByName.insert(SymbolNameKey(S->SymbolName()), S);

    State.HasMinimumLot = File.HasMinimumLot;
    TChangeList& ChangeList = Result.ChangeList;
    // At most one entry per line and per model symbol: growing a list of tens of thousands step by
    // step copies it again and again.
    ChangeList.reserve(File.Lines.size() + (Missing ? Context.Symbols->Count() : 0));
    QHash<QString, int> NewNames; // upper-cased name -> its entry
    QSet<QString> FileNames;      // upper-cased names of every data line
    for (const TSymbolCsvLine& Line : File.Lines) {
        if (Stopped())
            return Result;
        // Looked up before the row is parsed, because ParseSymbolCsvRowOf takes the model symbol
        // as well.
        const Structure::TSymbol* Model = State.Model(File.Field(Line, sccName));
        const QStringList Row = ParseSymbolCsvRowOf(File, Line, Model);
        const QString Key = SymbolNameKey(Row.at(sccName));
        // Recorded before the options are looked at: a symbol that stands in the file is not
        // missing, even if updates are switched off.
        FileNames.insert(Key);
        if (Model) {
            if (!Options.IsUpdateSymbols)
                continue;
            ChangeList << DefaultUpdateSymbolParams();
            FillUpdateSymbolParams(uslaUpd, &Row, Model, -1, ChangeList, State);
        } else if (Options.IsAddNewSymbols) {
            // The last row of a repeated new name wins.
            auto It = NewNames.find(Key);
            if (It == NewNames.end()) {
                ChangeList << DefaultUpdateSymbolParams();
                // Positions hold only while the list grows at its end; sorting makes them stale,
                // and they are not used after it.
                NewNames.insert(Key, int(ChangeList.size() - 1));
                FillUpdateSymbolParams(uslaAdd, &Row, nullptr, -1, ChangeList, State);
            } else {
                FillUpdateSymbolParams(uslaAdd, &Row, nullptr, It.value(), ChangeList, State);
            }
        }
    }
    if (Missing)
        for (int I = 0; I < Context.Symbols->Count(); ++I) {
            if (Stopped())
                return Result;
            const Structure::TSymbol* S = Context.Symbols->At(I);
            if (!S || FileNames.contains(SymbolNameKey(S->SymbolName())))
                continue;
            ChangeList << DefaultUpdateSymbolParams();
            // If both options are set, deletion goes before the trading ban.
            FillUpdateSymbolParams(Options.IsDeleteSymbols ? uslaDel : uslaDis, nullptr, S, -1, ChangeList,
                                   State);
        }
    SortUpdateSymbolParams(ChangeList);
    if (Progress)
        Progress->Total.fetch_add(int(ChangeList.size()));
    Result.VirtualSymbolsList = CopySymbolsList(Context.SymbolsList);
    const bool Remain = ApplyUpdatesToSymbolsList(*Result.VirtualSymbolsList, Result.DeletedSymbolsText,
                                                  ChangeList, State, Progress);
    // Asked before the result is judged, because a cancelled trial has not checked all entries.
    if (Progress && Progress->Cancelled()) {
        Result.Cancelled = true;
        return Result;
    }
    Result.ErrorString = State.Errors.join(cChangesCrLf);
    // Dropped deletions do not block sending as long as other entries remain; a single error does.
    Result.Send = Remain && State.Errors.isEmpty();
    return Result;
}

// The context borrows: its pointers and the lambda's this refer to the snapshot, which must stay
// alive and at its place while the context or a copy of it is in use.
TSymbolImportContext TSymbolImportSnapshot::Context() const {
    TSymbolImportContext C;
    C.Symbols = &Symbols;
    C.SymbolsList = SymbolsList.get();
    C.SymbolGroups = SymbolGroups.get();
    C.Groups = &Groups;
    C.IsSuperManager = IsSuperManager;
    C.IsOrderWithSymbolExist = [this](const QString& Name) { return HeldSymbols.contains(Name); };
    return C;
}

// Copies only symbols and groups. The caller still has to set SymbolsList, SymbolGroups,
// HeldSymbols and IsSuperManager before Context() gives a full picture. Null arguments leave the
// matching part empty.
std::unique_ptr<TSymbolImportSnapshot> TakeSymbolImportSnapshot(const Structure::TSymbols* Symbols,
                                                                const Structure::TGroups* Groups) {
    auto Snapshot = std::make_unique<TSymbolImportSnapshot>();
    for (int I = 0; Symbols && I < Symbols->Count(); ++I)
        if (const Structure::TSymbol* S = Symbols->At(I)) {
            // The settings and conversion names only: the copy links to nothing of the model.
            auto* Copy = new Structure::TSymbol;
            Copy->SetSymbolName(S->SymbolName());
            Snapshot->Symbols.Add(Copy);
            TSymbolParams P;
            // Goes through the same function that fills change entries. A setting added there must
            // also be added to the assignments below, or an import that runs on a snapshot loses
            // it.
            Structure::CopySymbolSettings(*S, P);
            Copy->QuotesFeed = P.QuotesFeed;
            Copy->QuoteSymbolCurrency = P.QuoteSymbolCurrency;
            Copy->QuoteSymbolName = P.QuoteSymbolName;
            Copy->Description = P.Description;
            Copy->SpreadBid = P.SpreadBid;
            Copy->SpreadAsk = P.SpreadAsk;
            Copy->SpreadType = P.SpreadType;
            Copy->SwapLong = P.SwapLong;
            Copy->SwapShort = P.SwapShort;
            Copy->Delay = P.Delay;
            Copy->StopLevel = P.StopLevel;
            Copy->SetDigits(P.Digits);
            Copy->GapLevel = P.GapLevel;
            Copy->CalculationTypeID = P.CalculationTypeID;
            Copy->MarginCurrency = P.MarginCurrency;
            Copy->MarginSymbolName = P.MarginSymbolName;
            Copy->SetContractSize(P.ContractSize);
            Copy->Percentage = P.Percentage;
            Copy->CoverageMarginStrategy = P.CoverageMarginStrategy;
            Copy->SymbolGroupID = P.SymbolGroupID;
            Copy->Commission = P.Commission;
            Copy->Asset = P.Asset;
            Copy->MinimumLot = P.MinimumLot;
            Copy->TradeForbidden = P.TradeForbidden != 0;
            Copy->PrototypeServerID = P.PrototypeServerID;
        }
    // The deletion check reads only the deposit currency of a group, so nothing else but the ID is
    // copied.
    for (int I = 0; Groups && I < Groups->Count(); ++I)
        if (const Structure::TGroup* G = Groups->At(I)) {
            auto* Copy = new Structure::TGroup(G->ID);
            Copy->DepositCurrency = G->DepositCurrency;
            Snapshot->Groups.Add(Copy);
        }
    return Snapshot;
}

// Appends to Text and returns true if this call added nothing; text that was there before does not
// count. The walk follows the virtual list, so the messages are about the symbols it holds.
bool CompareSymbolLists(const nlSymbolsList::TSymbolsList& ServerList,
                        const nlSymbolsList::TSymbolsList& VirtualList, QString& Text) {
    const qsizetype Before = Text.size();
    const QStringList& Columns = SymbolCsvColumnNames();
    // The server's symbols change under the link's thread: read them under their lock, whole.
    struct TListLock {
        const nlSymbolsList::TSymbolsList& List;
        explicit TListLock(const nlSymbolsList::TSymbolsList& L) : List(L) { List.LockList(); }
        ~TListLock() { List.UnlockList(); }
    };
    const TListLock ServerLock(ServerList);
    const TListLock VirtualLock(VirtualList);
    // This locks a list the guard already holds, so the lock must allow nesting in one thread.
    // Items stays protected after the inner unlock, until the guard goes.
    const auto& Items = VirtualList.LockList(); // the guard holds it; this only hands out the list
    VirtualList.UnlockList();
    for (const auto& V : Items) {
        const nlSymbolsList::TSymbol* S = ServerList.GetFI(V->Name);
        if (!S) {
            Text += QStringLiteral("Символ ") + V->Name + QStringLiteral(" отсутствует в БД") + cChangesCrLf;
            continue;
        }
        // Column serves as an index into the CSV column names, so the message shows the heading
        // known from the file.
        auto Differs = [&](bool Different, int Column) {
            if (Different)
                Text += QStringLiteral("Символ ") + V->Name +
                        QStringLiteral(" - различное значение в поле ") + Columns.at(Column) + cChangesCrLf;
        };
        Differs(S->QuoteSymbolCurrency != V->QuoteSymbolCurrency, sccQuoteSymbolCurrency);
        Differs(S->Description != V->Description, sccDescription);
        Differs(S->SpreadBid != V->SpreadBid, sccSpreadBid);
        Differs(S->SpreadAsk != V->SpreadAsk, sccSpreadAsk);
        Differs(S->SpreadType != V->SpreadType, sccSpreadType);
        // Compared exactly, without a tolerance: a value rounded on its way through the server is
        // reported as different.
        Differs(S->SwapLong != V->SwapLong, sccSwapLong);
        Differs(S->SwapShort != V->SwapShort, sccSwapShort);
        Differs(S->Delay != V->Delay, sccDelay);
        Differs(S->StopLevel != V->StopLevel, sccStopLevel);
        Differs(S->Digits != V->Digits, sccDigits);
        Differs(S->GapLevel != V->GapLevel, sccGapLevel);
        Differs(S->CalculationTypeID != V->CalculationTypeID, sccCalculationTypeID);
        Differs(S->MarginCurrency != V->MarginCurrency, sccMarginCurrency);
        Differs(S->ContractSize != V->ContractSize, sccContractSize);
        Differs(S->Percentage != V->Percentage, sccPercentage);
        Differs(S->CoverageMarginStrategy != V->CoverageMarginStrategy, sccCoverageMarginStrategy);
        // The identifiers are compared, though the message names the group column of the file.
        Differs(S->SymbolGroupID != V->SymbolGroupID, sccSymbolGroup);
        Differs(S->Commission != V->Commission, sccCommission);
        Differs(S->TradeForbidden != V->TradeForbidden, sccTradeForbidden);
        Differs(S->QuotesFeed != V->QuotesFeed, sccQuotesFeed);
    }
    return Text.size() == Before;
}

} // namespace UpdateSymbolsList
