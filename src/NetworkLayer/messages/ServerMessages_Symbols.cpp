// Symbols: the symbol list, one symbol added, changed or deleted, the hedge parameters, the
// symbol groups and the holidays.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "model/nlHolidaysList.h"
#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QSet>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachRecord;
using DecodeRecords::LogBadMessage;

namespace {

// Message 17, one symbol from its name on; the 28th value (prototype server) is newer.
constexpr TValueKind cListSymbolKinds[] = {vkText,    vkText,    vkInteger, vkText,    vkText,    vkInteger,
                                           vkInteger, vkInteger, vkDouble,  vkDouble,  vkInteger, vkInteger,
                                           vkInteger, vkInteger, vkInteger, vkInteger, vkText,    vkText,
                                           vkInteger, vkDouble,  vkInteger, vkInteger, vkDouble,  vkBoolean,
                                           vkText,    vkText,    vkInteger, vkInteger};

// The symbol's name at P is not read here, because the caller needs it first to get S from the
// list. The kinds must have been checked before the call, and Values is the record length found
// for the whole message, 27 or 28.
void ReadListSymbol(const TBaseMessage& Mess, int P, int Values, nlSymbolsList::TSymbol& S) {
    S.QuoteSymbolName = AsText(Mess, P + 1);
    S.QuoteSymbolLocation = AsInteger(Mess, P + 2);
    S.QuoteSymbolCurrency = AsText(Mess, P + 3);
    S.Description = AsText(Mess, P + 4);
    S.SpreadBid = AsInteger(Mess, P + 5);
    S.SpreadAsk = AsInteger(Mess, P + 6);
    S.SpreadType = AsInteger(Mess, P + 7);
    S.SwapLong = AsDouble(Mess, P + 8);
    S.SwapShort = AsDouble(Mess, P + 9);
    S.Delay = AsInteger(Mess, P + 10);
    S.StopLevel = AsInteger(Mess, P + 11);
    S.Digits = AsInteger(Mess, P + 12);
    S.GapLevel = AsInteger(Mess, P + 13);
    // Sent as an integer, read as a byte and cast. CoverageMarginStrategy and MinimumLot are
    // handled the same way.
    S.CalculationTypeID = TCalculationType(AsByte(Mess, P + 14));
    S.MarginSymbolLocation = AsInteger(Mess, P + 15);
    S.MarginSymbol = AsText(Mess, P + 16);
    S.MarginCurrency = AsText(Mess, P + 17);
    S.ContractSize = AsInteger(Mess, P + 18);
    S.Percentage = AsDouble(Mess, P + 19);
    S.CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(AsByte(Mess, P + 20));
    S.SymbolGroupID = AsInteger(Mess, P + 21);
    S.Commission = AsDouble(Mess, P + 22);
    S.TradeForbidden = AsBoolean(Mess, P + 23);
    S.QuotesFeed = AsText(Mess, P + 24);
    S.Asset = AsText(Mess, P + 25);
    S.MinimumLot = TPositionStep(AsByte(Mess, P + 26));
    // In a message with 27 values per symbol, P + 27 is already the name of the next symbol, or
    // past the end. The ID is then left as S had it.
    if (Values == 28) {
        S.PrototypeServerID = AsInteger(Mess, P + 27);
    }
}

// Message 76: one symbol, in its own order.
constexpr TValueKind cAddSymbolKinds[] = {vkText,    vkText,    vkText,    vkInteger, vkInteger, vkInteger,
                                          vkDouble,  vkDouble,  vkInteger, vkInteger, vkInteger, vkInteger,
                                          vkInteger, vkText,    vkInteger, vkDouble,  vkInteger, vkInteger,
                                          vkDouble,  vkBoolean, vkText,    vkInteger, vkInteger, vkText,
                                          vkText,    vkText,    vkInteger, vkInteger};

// The positions are fixed because the message holds one symbol, starting at 0 with the name that
// messAddSymbol reads. S is in the shared list, so the caller holds the list's lock during this
// call.
void ReadAddedSymbol(const TBaseMessage& Mess, nlSymbolsList::TSymbol& S) {
    S.QuoteSymbolCurrency = AsText(Mess, 1);
    S.Description = AsText(Mess, 2);
    S.SpreadBid = AsInteger(Mess, 3);
    S.SpreadAsk = AsInteger(Mess, 4);
    S.SpreadType = AsInteger(Mess, 5);
    S.SwapLong = AsDouble(Mess, 6);
    S.SwapShort = AsDouble(Mess, 7);
    S.Delay = AsInteger(Mess, 8);
    S.StopLevel = AsInteger(Mess, 9);
    S.Digits = AsInteger(Mess, 10);
    S.GapLevel = AsInteger(Mess, 11);
    S.CalculationTypeID = TCalculationType(AsByte(Mess, 12));
    S.MarginCurrency = AsText(Mess, 13);
    S.ContractSize = AsInteger(Mess, 14);
    S.Percentage = AsDouble(Mess, 15);
    S.CoverageMarginStrategy = Unit_QueryTypes::TSymbolCoverageMarginStrategy(AsByte(Mess, 16));
    S.SymbolGroupID = AsInteger(Mess, 17);
    S.Commission = AsDouble(Mess, 18);
    S.TradeForbidden = AsBoolean(Mess, 19);
    // The conversion names and locations come near the end of this message, not at the start as in
    // the list message. They are kept in S alone: messAddSymbol works out the model symbol's own
    // from the currencies.
    S.QuoteSymbolName = AsText(Mess, 20);
    S.QuoteSymbolLocation = AsInteger(Mess, 21);
    S.MarginSymbolLocation = AsInteger(Mess, 22);
    S.MarginSymbol = AsText(Mess, 23);
    S.QuotesFeed = AsText(Mess, 24);
    S.Asset = AsText(Mess, 25);
    // The last two values are in the opposite order to message 17, where MinimumLot comes before
    // the prototype server. Both are integers, so the kind check would not notice a swap.
    S.PrototypeServerID = AsInteger(Mess, 26);
    S.MinimumLot = TPositionStep(AsByte(Mess, 27));
}

// The settings both symbol messages copy from the server symbol into the model symbol.
void CopySettings(const nlSymbolsList::TSymbol& S, Structure::TSymbol& M) {
    // The conversion symbols' names and locations are missing here because the callers fill them
    // differently: MessSymbolsList takes them from the server symbol, messAddSymbol looks them up
    // by currency.
    M.SetSymbolName(S.Name);
    M.QuoteSymbolCurrency = S.QuoteSymbolCurrency;
    M.Description = S.Description;
    M.SpreadBid = S.SpreadBid;
    M.SpreadAsk = S.SpreadAsk;
    M.SpreadType = S.SpreadType;
    M.SwapLong = S.SwapLong;
    M.SwapShort = S.SwapShort;
    M.Delay = S.Delay;
    M.StopLevel = S.StopLevel;
    M.SetDigits(S.Digits);
    M.GapLevel = S.GapLevel;
    M.CalculationTypeID = S.CalculationTypeID;
    M.MarginCurrency = S.MarginCurrency;
    M.SetContractSize(S.ContractSize);
    M.Percentage = S.Percentage;
    M.CoverageMarginStrategy = S.CoverageMarginStrategy;
    // The ID the group lookup would give whenever the group is known, and no failure before.
    M.SymbolGroupID = S.SymbolGroupID;
    M.Commission = S.Commission;
    M.TradeForbidden = S.TradeForbidden;
    M.QuotesFeed = S.QuotesFeed;
    M.PrototypeServerID = S.PrototypeServerID;
    M.Asset = S.Asset;
    M.MinimumLot = S.MinimumLot;
}

// The model symbols of the conversion names, by name ignoring case; none when absent.
void LinkConversionSymbols(Structure::TSymbols& Symbols, Structure::TSymbol& M) {
    // The two names must be set and the symbols they name must be in Symbols before this is
    // called; otherwise the links come out empty.
    M.QuoteSymbol = Symbols.GetSymbolByName(M.QuoteSymbolName);
    M.MarginSymbol = Symbols.GetSymbolByName(M.MarginSymbolName);
}

void HandToRefresh(IMainForm& Main, const Structure::TSymbol& M) {
    // With no refresh thread there is nobody to hand the quote to, and the call does nothing.
    if (const auto Thread = Main.RefreshOnQuoteThread()) {
        Thread->HandQuote(M.SymbolName(), M.Bid(), M.Ask(), M.Time());
    }
}

// Whether the model holds exactly the symbol names of the list (exact comparison both ways).
bool SameNames(const Structure::TSymbols& Symbols, const nlSymbolsList::TSymbolsList& List) {
    // Sets are compared, so order and repeated names play no part: EURUSD, GBPUSD equals GBPUSD,
    // EURUSD. A difference in case alone does count as a different name, although the model's
    // lookup by name ignores case.
    QSet<QString> ModelNames;
    for (int I = 0; I < Symbols.Count(); ++I) {
        ModelNames.insert(Symbols.At(I)->SymbolName());
    }
    QSet<QString> ListNames;
    for (int I = 0; I < List.Count(); ++I) {
        ListNames.insert(List.GetSymbolByIndex(I)->Name);
    }
    return ModelNames == ListNames;
}

// Message 74: a holiday.
constexpr TValueKind cHolidayKinds[] = {vkInteger, vkText, vkDouble, vkDouble};
// Derived from the kinds, so the step through the message follows when a value is added to them.
constexpr int cHolidayValues = int(std::size(cHolidayKinds));

// Message 73: a group record up to its holiday count.
constexpr TValueKind cSymbolGroupKinds[] = {vkInteger, vkText, vkText, vkText, vkInteger};
// The holiday IDs come after these five values, so a group with three holidays takes 8 values in
// all.
constexpr int cSymbolGroupHeadValues = int(std::size(cSymbolGroupKinds));

// Message 53: one symbol's hedge parameters.
constexpr TValueKind cHedgeKinds[] = {vkText, vkText, vkInteger, vkDouble, vkDouble, vkBoolean};

} // namespace

// Works in stages that depend on each other: read the message into a new server list, publish it,
// bring the model symbols into line with it, link them to one another, relink what points at them,
// and refresh the views last.
void TServerMessages::MessSymbolsList(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("MessSymbolsList");
    DecodeGuard::Run(Decoder + QStringLiteral(": "), [&] {
        // Position 28 holds the newer 28th value when it is an integer; otherwise it is the next
        // symbol's name, or there is no such position (one symbol, or none).
        bool HasPrototypeServer = false;
        // The parsed number is thrown away; just the success flag of toInt matters. With 27 values
        // per symbol the first one fills 1 to 27, and position 28 is a name such as EURUSD, which
        // does not parse. With 28 values it holds the first symbol's last integer.
        if (CanRead(Mess, 28, vkText)) {
            AsText(Mess, 28).toInt(&HasPrototypeServer);
        }
        // Decides where the records start: 1, 28, 55 with 27 values, or 1, 29, 57 with 28. A wrong
        // choice would shift the symbols after the first.
        const int Values = HasPrototypeServer ? 28 : 27;

        // The new list is complete before it replaces the old one, so the quote thread never finds
        // the list missing or half built.
        auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
        const bool AllRead =
            ForEachRecord(Decoder, QStringLiteral("symbol"), Mess, 1, cListSymbolKinds, Values,
                          [&](int P) { ReadListSymbol(Mess, P, Values, *List->AddSymbol(AsText(Mess, P))); });
        // An empty message that was read without trouble passes this test and does empty the list.
        // If some symbols could be read, the list goes on with those.
        if (List->Count() == 0 && !AllRead) {
            LogBadMessage(Decoder, Mess, QStringLiteral("no symbol could be read"));
            return;
        }
        // Until this call the list belongs to this function alone, which is why it is filled
        // without LockList. messAddSymbol changes a list that is already shared and has to lock
        // it.
        nlSymbolsList::SetSymbolsList(List);

        Structure::TSymbols& Symbols = *Data().Symbols();
        // One name added, removed or written in another case is enough to rebuild the whole model.
        // With the same names the symbol objects stay and are updated in place, so pointers to
        // them remain good.
        if (!SameNames(Symbols, *List)) {
            Symbols.Clear();
        }
        for (int I = 0; I < List->Count(); ++I) {
            const nlSymbolsList::TSymbol& S = *List->GetSymbolByIndex(I);
            // After a clear this finds nothing and the symbol is created; without one it finds the
            // object to update.
            Structure::TSymbol* M = Symbols.GetSymbolByName(S.Name);
            std::unique_ptr<Structure::TSymbol> New;
            if (!M) {
                // The unique_ptr owns the new symbol until it has been filled, so an exception on
                // the way frees it.
                New = std::make_unique<Structure::TSymbol>(S.Name, false, &FMain);
                New->Use = true;
                M = New.get();
            }
            // This pair is given the fixed price 1, the rate of a currency to itself. It is set
            // before HandToRefresh, so the refresh thread is handed the same price.
            if (S.Name == QLatin1String("USDUSD")) {
                M->SetBid(1);
                M->SetAsk(1);
            }
            CopySettings(S, *M);
            M->QuoteSymbolName = S.QuoteSymbolName;
            M->QuoteSymbolLocation = S.QuoteSymbolLocation;
            M->MarginSymbolLocation = S.MarginSymbolLocation;
            M->MarginSymbolName = S.MarginSymbol;
            if (New) {
                // The symbol enters the model with its settings complete. release() gives up
                // ownership without destroying the object, so M can still be used below.
                Symbols.Add(New.release());
            }
            HandToRefresh(FMain, *M);
        }
        Symbols.Sort();
        // A second pass is needed because a symbol can name a conversion symbol that comes later
        // in the list; a lookup in the first loop would not find it yet.
        for (int I = 0; I < Symbols.Count(); ++I) {
            LinkConversionSymbols(Symbols, *Symbols.At(I));
        }
        // Positions, orders, groups and deals point at the symbols of the same names again.
        Data().RelinkSymbols();

        // The views are refreshed after the relinking, when the symbols and the links to them
        // agree again.
        FMain.RefreshOrAddQueueGrid(sAdminSymbols);
        FMain.RefreshOrAddQueueGrid(sHedgeSymbols);
        if (FMain.IsStatusSymbolsPanelVisible()) {
            FMain.RefreshOrAddQueueGrid(sSymbols);
        }
        // An open order window holds a symbol list of its own, which the grid refreshes do not
        // cover.
        if (FMain.Dialogs().IsWindowOpen(WindowClass::TNewOrderForm)) {
            FMain.Dialogs().NewOrderFillSymbolList();
        }
    });
}

// Serves both a new symbol and a change to a known one. The server list is updated first and the
// model second, because the model's conversion names are looked up in the list.
void TServerMessages::messAddSymbol(TBaseMessage& Mess) {
    // A single symbol of 28 values from position 0. If it fails the check, neither the list nor
    // the model is changed.
    if (!CheckRecord(QStringLiteral("messAddSymbol"), QStringLiteral("symbol"), Mess, 0, cAddSymbolKinds)) {
        return;
    }
    auto List = nlSymbolsList::SymbolsList();
    // A symbol can arrive before any list has. The new empty list is published first and filled
    // afterwards, so the lock below matters for it too.
    if (!List) {
        List = std::make_shared<nlSymbolsList::TSymbolsList>();
        nlSymbolsList::SetSymbolsList(List);
    }
    const QString Name = AsText(Mess, 0);
    List->LockList(); // other threads read the settings
    nlSymbolsList::TSymbol& S = *List->AddSymbol(Name);
    ReadAddedSymbol(Mess, S);
    // The lock covers adding and reading the symbol and ends before the model work, so other
    // threads do not wait for that.
    List->UnlockList();

    Structure::TSymbols& Symbols = *Data().Symbols();
    Structure::TSymbol* M = Symbols.GetSymbolByName(Name);
    // Kept as a flag because M is set in the branch below and no longer tells a new symbol from a
    // changed one.
    const bool IsNew = !M;
    if (IsNew) {
        auto Symbol = std::make_unique<Structure::TSymbol>(Name, false, &FMain);
        Symbol->Use = true;
        Symbol->SetSymbolName(Name);
        M = Symbols.Add(Symbol.release());
        // Hedge parameters that came before the symbol stay.
        if (!Data().HedgeTools()->GetHedgeToolByName(Name)) {
            // A new symbol gets a hedge entry that holds its name and nothing from the server;
            // messSymbolHedgeParams later finds this entry by name and fills it.
            auto Tool = std::make_unique<Structure::THedgeTool>();
            Tool->SymbolName = Name;
            Data().HedgeTools()->Add(Tool.release());
        }
    }
    M->SetLastQuote(1, 1);
    CopySettings(S, *M);
    // Looked up by currency in the list, which already includes this symbol. The conversion names
    // from the message itself are not used for the model.
    M->QuoteSymbolLocation = List->GetSymbolLocation(S.QuoteSymbolCurrency);
    M->QuoteSymbolName = List->GetSymbolByCurrency(S.QuoteSymbolCurrency);
    M->MarginSymbolName = List->GetSymbolByCurrency(S.MarginCurrency);
    M->MarginSymbolLocation = List->GetSymbolLocation(S.MarginCurrency);
    Symbols.Sort();
    // Only this symbol's own links are renewed, and that has to follow the naming above.
    LinkConversionSymbols(Symbols, *M);
    if (IsNew) {
        // Links that named this symbol before it existed find it now.
        Data().RelinkSymbols();
    }
    HandToRefresh(FMain, *M);
    FMain.RefreshOrAddQueueGrid(sAdminSymbols);
    FMain.RefreshOrAddQueueGrid(sHedgeSymbols);
    FMain.RefreshOrAddQueueGrid(sSymbols);
}

// The symbol leaves the server list and the model before any view is refreshed, so grids and open
// windows are filled from what remains.
void TServerMessages::messDeleteSymbol(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkText};
    if (!CheckRecord(QStringLiteral("messDeleteSymbol"), QStringLiteral("name"), Mess, 0, Kinds)) {
        return;
    }
    const QString Name = AsText(Mess, 0);
    // There may be no list yet; the model symbol is deleted all the same.
    if (const auto List = nlSymbolsList::SymbolsList()) {
        List->Delete(Name);
    }
    Data().Symbols()->DeleteSymbolByName(Name);
    FMain.RefreshOrAddQueueGrid(sAdminSymbols);
    FMain.RefreshOrAddQueueGrid(sSymbols);
    FMain.RefreshOrAddQueueGrid(sHedgeSymbols);
    IDialogs& Dialogs = FMain.Dialogs();
    if (Dialogs.IsWindowOpen(WindowClass::TAddQuoteForm)) {
        const QString Selected = FMain.SelectedSymbol();
        // The add-quote window keeps its selection as long as that symbol still exists. If the
        // selected symbol was the one deleted, the lookup fails and an empty name is passed.
        Dialogs.AddQuoteFillSymbols(Data().Symbols()->GetSymbolByName(Selected) ? Selected : QString());
    }
    if (Dialogs.IsWindowOpen(WindowClass::TNewOrderForm)) {
        Dialogs.NewOrderFillSymbolList();
    }
    // The option window, like the order window, has its own symbol choice and is updated when it
    // is open.
    if (Dialogs.IsWindowOpen(WindowClass::TBuyOptionFrm)) {
        Dialogs.BuyOptionUpdateSymbolsCmb();
    }
    FMain.ShowNotice(cSMSSuccess, 1000, false);
}

// Updates hedge tools by symbol name and creates those that are unknown; tools the message does
// not mention are left alone. Six values a record put symbols at 1, 7, 13.
void TServerMessages::messSymbolHedgeParams(TBaseMessage& Mess) {
    Structure::THedgeTools& Tools = *Data().HedgeTools();
    ForEachRecord(QStringLiteral("messSymbolHedgeParams"), QStringLiteral("symbol"), Mess, 1, cHedgeKinds,
                  [&](int P) {
                      const QString Name = AsText(Mess, P);
                      Structure::THedgeTool* Tool = Tools.GetHedgeToolByName(Name);
                      std::unique_ptr<Structure::THedgeTool> New;
                      // Parameters may come before their symbol, so a missing tool is created here
                      // and not treated as an error. messAddSymbol then finds it and leaves it as
                      // it is.
                      if (!Tool) {
                          New = std::make_unique<Structure::THedgeTool>();
                          New->SymbolName = Name;
                          Tool = New.get();
                      }
                      Tool->HedgeName = AsText(Mess, P + 1);
                      Tool->Points = AsInteger(Mess, P + 2);
                      Tool->SvopLong = AsDouble(Mess, P + 3);
                      Tool->SvopShort = AsDouble(Mess, P + 4);
                      Tool->HedgeAllowed = AsBoolean(Mess, P + 5);
                      // Added after its fields are filled, so Tools does not hold a half-filled
                      // entry; until then the unique_ptr owns it.
                      if (New) {
                          Tools.Add(New.release());
                      }
                  });
}

// Groups differ in length, so the start of the next one is known only from the holiday count of
// the present one. That is why a wrong count stops the whole message, while a wrong value costs
// one group.
void TServerMessages::messSymbolGroups(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messSymbolGroups");
    // Holiday IDs are resolved against the table held at this moment. If there is none yet, the
    // groups are still built, but without holidays.
    const auto Holidays = nlHolidaysList::HolidaysDictionary();
    auto Groups = std::make_shared<TSymbolGroups>();
    // A single value left at the end is not taken for a group: one group with two holidays and one
    // more value make 8, Last is 7, and the loop stops when P reaches 7. A message with no value
    // or one does not enter the loop and gives an empty set of groups.
    const int Last = ValueCount(Mess) - 1;
    // The groups are read in full before they replace the old ones: a message whose records do not
    // line up changes nothing.
    for (int P = 0; P < Last;) {
        // The count must be readable before it is used, and a negative one would move P backwards.
        // The sum is made in qint64 so that a huge count cannot overflow. With 8 values and P = 0,
        // three holidays fit, 5 + 3 = 8, while four need 9 and end the reading.
        if (!CanRead(Mess, P + 4, vkInteger) || AsInteger(Mess, P + 4) < 0 ||
            P + cSymbolGroupHeadValues + qint64(AsInteger(Mess, P + 4)) > ValueCount(Mess)) {
            LogBadMessage(Decoder, Mess, QStringLiteral("group at position %1 cut short").arg(P));
            return;
        }
        const int HolidayCount = AsInteger(Mess, P + 4);
        const int Values = cSymbolGroupHeadValues + HolidayCount;
        static constexpr TValueKind HolidayID[] = {vkInteger};
        bool Readable = CheckRecord(Decoder, QStringLiteral("group"), Mess, P, cSymbolGroupKinds);
        // The IDs are checked before the group is created, and the first bad one stops the check,
        // so a group is taken whole or not at all.
        for (int H = 0; Readable && H < HolidayCount; ++H) {
            Readable = CheckRecord(Decoder, QStringLiteral("holiday ID"), Mess,
                                   P + cSymbolGroupHeadValues + H, HolidayID);
        }
        if (!Readable) {
            // The length has already been shown to fit, so the next group can still be found and
            // the reading goes on there.
            P += Values;
            continue;
        }
        auto Group = std::make_shared<TSymbolGroup>();
        Group->ID = AsInteger(Mess, P);
        Group->Name = AsText(Mess, P + 1);
        Group->Description = AsText(Mess, P + 2);
        Group->ParseTradeMode(AsText(Mess, P + 3));
        // Without a holiday table the loop ends at once. With one, it is locked for each lookup,
        // and an ID it does not hold is left out of the group.
        for (int H = 0; H < HolidayCount && Holidays; ++H) {
            Holidays->Lock();
            if (auto Holiday = Holidays->TryGetValue(AsInteger(Mess, P + cSymbolGroupHeadValues + H))) {
                Group->Holidays.append(Holiday);
            }
            Holidays->UnLock();
        }
        Groups->Lock();
        // Group is given away here and must not be used after this line.
        Groups->Add(std::move(Group));
        Groups->UnLock();
        P += Values;
    }
    // The old groups stay in use up to this point; the early return above leaves them as they
    // were.
    nlSymbolGroups::SetSymbolGroups(std::move(Groups));
    FMain.SetControlEnabled(mcDeleteHolidayMI, true);
    FMain.SetControlEnabled(mcModifyHolidayAct, true);
    FMain.SetControlEnabled(mcNewHolidayAct, true);
    FMain.RefreshOrAddQueueGrid(sSymbolGroups);
    FMain.RefreshOrAddQueueGrid(sHolidays);
}

// Value 0 counts the values that follow, not the holidays: two holidays of 4 values give 8 and
// fill positions 1 to 8.
void TServerMessages::messGetHolidays(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messGetHolidays");
    // The count must be smaller than the number of values, because position 0 is one of them: a
    // count of 8 needs a message of at least 9. This keeps the loop below within the message.
    if (!CanRead(Mess, 0, vkInteger) || AsInteger(Mess, 0) < 0 || AsInteger(Mess, 0) >= ValueCount(Mess)) {
        LogBadMessage(Decoder, Mess, QStringLiteral("the value count does not fit"));
        return;
    }
    const int Values = AsInteger(Mess, 0);
    // Filled before it replaces the old table, so no reader finds the table empty meanwhile.
    auto Table = std::make_shared<THolidaysDictionary>();
    // With a count of 6, the record at 1 ends at 4 and is read; the one at 5 would end at 8, so it
    // is logged, and P = 9 ends the loop. A record with wrong kinds is skipped, and the following
    // ones are still read.
    for (int P = 1; P <= Values; P += cHolidayValues) {
        // A record that runs past the counted values is not read, whatever follows them.
        if (P + cHolidayValues - 1 > Values) {
            DecodeRecords::LogBadRecord(Decoder, Mess, QStringLiteral("holiday"), P,
                                        QStringLiteral("cut short by the value count"));
            continue;
        }
        if (!CheckRecord(Decoder, QStringLiteral("holiday"), Mess, P, cHolidayKinds)) {
            continue;
        }
        // The holiday is given the address of the main form's ServerTime, not a copy of its
        // present value.
        auto Holiday = std::make_shared<THoliday>(&FMain.ServerTime);
        Holiday->SetID(AsInteger(Mess, P));
        Holiday->SetName(AsText(Mess, P + 1));
        Holiday->SetStartDate(AsDouble(Mess, P + 2));
        Holiday->SetEndDate(AsDouble(Mess, P + 3));
        Table->Add(std::move(Holiday));
    }
    // A count of 0 is valid and replaces the old table with an empty one, whereas a count that
    // does not fit has returned above and kept it.
    nlHolidaysList::SetHolidaysDictionary(std::move(Table));
    FMain.RefreshOrAddQueueGrid(sHolidays);
}
