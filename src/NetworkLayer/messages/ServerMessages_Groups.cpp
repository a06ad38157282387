// Account groups, manager logins and the logged-in manager's rights: the group list (46), one
// group (35), a deleted group (12), new groups (13), the manager list (45), every manager's groups
// (47), one manager's data (34), a deleted manager (9), the edited manager's groups (62), the
// rights (36), and the group step after a manager was changed (ChangeGroups).

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/nlSymbolsList.h"

#include <algorithm>
#include <array>
#include <climits>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::CheckRecords;
using DecodeRecords::ForEachRecord;
using DecodeRecords::LogBadMessage;
using Structure::TBroker;
using Structure::TGroup;

// --- Group records ---

const TValueKind TServerMessages::cGroupKinds[cGroupValues] = {
    vkInteger, vkText,    vkText,    vkDouble,  vkText,    vkInteger, vkBoolean, vkInteger,
    vkInteger, vkInteger, vkInteger, vkInteger, vkBoolean, vkBoolean, vkBoolean, vkBoolean};

// Copies fields 1 to 15 of the record at P. Field 0, the ID, is left to the caller, who needs it
// first to find or create G. The kinds must have been checked against cGroupKinds beforehand.
void TServerMessages::ReadGroupRecord(const TBaseMessage& M, int P, TGroupLayout Layout, TGroup& G) {
    G.Name = AsText(M, P + 1);
    G.Description = AsText(M, P + 2);
    G.RegistryDate = AsDouble(M, P + 3);
    G.DepositCurrency = AsText(M, P + 4);
    G.PositionStep = TPositionStep(AsByte(M, P + 5));
    G.GroupIsDemo = AsBoolean(M, P + 6);
    G.MinOptionSumm = AsInteger(M, P + 7);
    G.MaxOptionSumm = AsInteger(M, P + 8);
    G.OptionSummLevel1 = AsInteger(M, P + 9);
    G.OptionSummLevel2 = AsInteger(M, P + 10);
    G.OptionSummLevel3 = AsInteger(M, P + 11);
    const bool TrustFirst = Layout == glTrustFirst;
    // The layouts swap fields 12 and 13. Both are booleans, so the kind check cannot notice a
    // wrong Layout: the two settings would silently change places.
    G.GroupIsTrust = AsBoolean(M, P + (TrustFirst ? 12 : 13));
    G.OptionEqualityPrices = AsBoolean(M, P + (TrustFirst ? 13 : 12));
    G.TradeWithRobots = AsBoolean(M, P + 14);
    G.TradingInMoney = AsBoolean(M, P + 15);
    // The symbol list may be null, and the group then gets no deposit symbol and location 0.
    // DepositCurrency must already be read, as both lookups start from it.
    const auto List = nlSymbolsList::SymbolsList();
    G.DepositSymbol =
        List ? Data().Symbols()->GetSymbolByName(List->GetSymbolByCurrency(G.DepositCurrency)) : nullptr;
    G.DepositLocation = List ? List->GetSymbolLocation(G.DepositCurrency) : 0;
}

// Message 13 names no managers, so messNewGroup uses this to add the group to each manager with
// AllowAdministration set.
void TServerMessages::GiveGroupToAdministrators(int GroupID) {
    Data().Brokers()->ForEach([GroupID](TBroker* B) {
        if (B->AllowAdministration) {
            B->AddGroup(GroupID);
        }
    });
}

namespace {

// The group or manager of that ID, created and listed when it is not there.
template <class TList> auto* FindOrAdd(TList& List, int ID) {
    using TItem = std::remove_pointer_t<decltype(List.GetByID(ID))>;
    // An object already listed is returned as it is, so pointers that accounts hold to a group
    // stay good and fields the message does not carry keep their values.
    if (TItem* Found = List.GetByID(ID)) {
        return Found;
    }
    return List.Add(new TItem(ID));
}

// After the groups were rebuilt: every account points at the new group of its GroupID, and an
// archived account that pointed at a freed live group points at the group of its ID again.
void RelinkGroups(IMainForm& Main) {
    Structure::TData& D = *Main.Data;
    D.RelinkGroups();
    Structure::TFilter& Archived = Main.ArchivedTraders;
    for (int I = 0; I < Archived.Count(); ++I) {
        Structure::TTrader* T = Archived.GetTrader(I);
        // Only a link to a freed group is replaced; an account linked to a group that still exists
        // keeps it. The live group of the ID is preferred to the archived one.
        if (T && T->Group.IsDangling()) {
            TGroup* G = D.Groups()->GetByID(T->GroupID);
            T->Group = G ? G : Main.ArchivedGroups.GetByID(T->GroupID);
        }
    }
}

// --- Manager records ---

constexpr int cBrokerFields = 27;
constexpr int cBrokerFlags = 17;

// Message 34 has RegistryDate before the 17 permission flags, message 45 after them.
enum TBrokerLayout : std::uint8_t { blDateFirst, blFlagsFirst };

// Builds the kinds at compile time. The date and the flags share fields 3 to 20: date first puts
// the date at 3 and the flags at 4 to 20, flags first puts the flags at 3 to 19 and the date at
// 20. Fields 21 to 26 are the same in both.
constexpr auto BrokerKinds(TBrokerLayout Layout) {
    std::array<TValueKind, cBrokerFields> K{};
    K[0] = vkInteger;
    K[1] = vkText;
    K[2] = vkText;
    const int Flags = Layout == blDateFirst ? 4 : 3;
    K[Layout == blDateFirst ? 3 : 20] = vkDouble;
    for (int I = 0; I < cBrokerFlags; ++I) {
        K[Flags + I] = vkBoolean;
    }
    K[21] = vkBoolean;
    K[22] = vkDouble;
    K[23] = vkDouble;
    K[24] = vkBoolean;
    K[25] = vkText;
    K[26] = vkBoolean;
    return K;
}
constexpr auto BrokerKinds34 = BrokerKinds(blDateFirst);
constexpr auto BrokerKinds45 = BrokerKinds(blFlagsFirst);

// Fields 1 to 26 of a checked manager record at P.
void ReadBroker(const TBaseMessage& M, int P, TBrokerLayout Layout, TBroker& B) {
    B.name = AsText(M, P + 1);
    B.Password = AsText(M, P + 2);
    B.RegistryDate = AsDouble(M, P + (Layout == blDateFirst ? 3 : 20));
    // The order here is the order in the message. Moving an entry gives managers the wrong
    // permissions without failing the kind check, since all 17 are booleans, and an entry too few
    // leaves a null pointer that the loop writes through.
    bool* const Flags[cBrokerFlags] = {&B.AllowObserverGroup,
                                       &B.AllowCreateTraderAcccount,
                                       &B.AllowInOutMoney,
                                       &B.AllowTrade,
                                       &B.AllowChangeAccount,
                                       &B.AllowSendMail,
                                       &B.AllowUseHedge,
                                       &B.AllowChangeOperation,
                                       &B.AllowAdministration,
                                       &B.AllowChangeSymbols,
                                       &B.IPControl,
                                       &B.AllowDeleteAccount,
                                       &B.AllowChangeDepositOperation,
                                       &B.AllowDeleteDepositOperation,
                                       &B.AllowAddOperation,
                                       &B.AllowDeleteOperation,
                                       &B.AllowExportToHTML};
    // AllowAdministration is entry 8, so it is read from P + 12 in message 34 and from P + 11 in
    // message 45.
    const int First = P + (Layout == blDateFirst ? 4 : 3);
    for (int I = 0; I < cBrokerFlags; ++I) {
        *Flags[I] = AsBoolean(M, First + I);
    }
    B.AllowShowContacts = AsBoolean(M, P + 21);
    B.AuthorizationDate = AsDouble(M, P + 22);
    B.LogoutDate = AsDouble(M, P + 23);
    B.IsOnline = AsBoolean(M, P + 24);
    B.IP = AsText(M, P + 25);
    B.AllowAddQuote = AsBoolean(M, P + 26);
}

// A window whose group is gone (or no longer the manager's) closes with a notice.
void CloseForLostGroup(IMainForm& Main, const QString& WindowClass) {
    Main.Dialogs().CloseWindow(WindowClass);
    Main.ShowNotice(cMFAccountGroupNoRight, 4000, false);
}

} // namespace

// --- Groups ---

void TServerMessages::MessGroupList(TBaseMessage& Mess) {
    static const TValueKind Kinds[] = {vkInteger, vkText, vkText, vkDouble};
    Structure::TGroups& Groups = *Data().Groups();
    // Groups are added or updated in place; a group that the message does not name stays listed.
    ForEachRecord(QStringLiteral("MessGroupList"), QStringLiteral("group"), Mess, 1, Kinds, [&](int P) {
        const int ID = AsInteger(Mess, P);
        TGroup* G = Groups.GetByID(ID);
        if (!G) {
            // This message has only four values per group, so the full record of a group not yet
            // known is requested. Without a server object the group is still listed, with these
            // values alone.
            if (TServerRequests* Server = FMain.Server()) {
                Server->Broker_GetGroupInfo(ID, AnswerHandler(), mptMiddle, 3, false);
            }
            G = Groups.Add(new TGroup(ID));
        }
        G->Name = AsText(Mess, P + 1);
        G->Description = AsText(Mess, P + 2);
        G->RegistryDate = AsDouble(Mess, P + 3);
    });
}

void TServerMessages::messGroupInfo(TBaseMessage& Mess) {
    if (!CheckRecord(QStringLiteral("messGroupInfo"), QStringLiteral("group"), Mess, 0, cGroupKinds)) {
        return;
    }
    TGroup* G = FindOrAdd(*Data().Groups(), AsInteger(Mess, 0));
    // The name is copied before ReadGroupRecord overwrites it, because the combo box entry is
    // found by the old name.
    const QString OldName = G->Name;
    ReadGroupRecord(Mess, 0, glTrustFirst, *G);
    if (G->Name != OldName) {
        FMain.UpdateGroupNameCmb(G->Name, OldName);
    }
}

// Takes a group out of the filters, the managers' lists and the account lists, leaving an archived
// copy behind. Steps that need G's name, accounts or currency come before its removal from the
// group list; those after it use only the ID. A group that is not listed is ignored, so a repeated
// message changes nothing.
void TServerMessages::messGroupDeleted(TBaseMessage& Mess) {
    static const TValueKind Kinds[] = {vkInteger, vkDouble};
    if (!CheckRecord(QStringLiteral("messGroupDeleted"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    const int ID = AsInteger(Mess, 0);
    Structure::TData& D = Data();
    TGroup* G = D.Groups()->GetByID(ID);
    if (!G) {
        return;
    }
    FMain.ResetDeletedGroupInFilters(QString::number(ID));
    if (!FMain.LocalPagination) {
        if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
            Paginator->DeleteGroupFromFilter(G->Name);
        }
    }
    D.Brokers()->ForEach([ID](TBroker* B) { B->DelGroup(ID); });

    // The group's account list is copied: freeing an account must not change what is walked.
    const QList<int> TraderIDs = G->TraderIDDictionary.keys();
    for (int TraderID : TraderIDs) {
        // Lowered before the lookup, so an account of the group that the main filter does not hold
        // leaves the count too.
        --D.TradersCount;
        Structure::TTrader* Trader = D.MainFilter()->GetTraderByID(TraderID);
        if (!Trader) {
            continue;
        }
        if (!FMain.LocalPagination) {
            FMain.DeleteAllPaginationPositionsForTrader(Trader);
        }
        CloseAccountWindowWithMessage(QString::number(TraderID), cSMAccountDeletedAnother);
        if (FMain.Dialogs().IsChangePendingOrderFormShowing(TraderID, INT_MIN)) {
            FMain.Dialogs().ChangePendingOrderCloseAndMessage(cSMAccountDeletedAnother);
        }
        // This comes last for the account: the pagination step above still needs the Trader
        // object.
        D.Filters()->DeleteTrader(TraderID);
    }

    // Archived accounts outlive the group and need something to point at, so the copy takes the
    // fields it needs while G still exists.
    auto* Archived = new TGroup(ID);
    Archived->Name = G->Name;
    Archived->DepositCurrency = G->DepositCurrency;
    Archived->TradingInMoney = G->TradingInMoney;
    Archived->Deleted = true;
    Archived->DelDate = AsDouble(Mess, 1);
    Archived = FMain.ArchivedGroups.Add(Archived);
    Structure::TFilter& ArchivedTraders = FMain.ArchivedTraders;
    // Archived accounts move to the copy before the live group goes, so that none is left with a
    // pointer to a freed object.
    for (int I = 0; I < ArchivedTraders.Count(); ++I) {
        if (Structure::TTrader* T = ArchivedTraders.GetTrader(I); T && T->GroupID == ID) {
            T->Group = Archived;
        }
    }

    // G must not be used from here on.
    D.Groups()->DeleteFromObjectListByID(QString::number(ID));

    // A form with trader ID -1 is closed only when the last group has gone; while other groups
    // remain it stays open.
    if (D.Groups()->Count() == 0 && IsNewAccountFormShowing() &&
        FMain.Dialogs().WindowTraderID(WindowClass::TNewAccountForm) == -1) {
        CloseForLostGroup(FMain, WindowClass::TNewAccountForm);
    }
    CloseGroupWindowWithMessage(ID, cSMGroupDeletedAnother);
    CheckDepositTrader();
    FMain.CheckPaginationMode();
}

void TServerMessages::messNewGroup(TBaseMessage& Mess) {
    Structure::TData& D = Data();
    ForEachRecord(QStringLiteral("messNewGroup"), QStringLiteral("group"), Mess, 0, cGroupKinds, [&](int P) {
        // A group already listed keeps its object and its accounts; it is updated in place.
        TGroup* G = FindOrAdd(*D.Groups(), AsInteger(Mess, P));
        // Here field 12 is OptionEqualityPrices and field 13 is GroupIsTrust, the reverse of
        // message 35.
        ReadGroupRecord(Mess, P, glEqualityFirst, *G);
        GiveGroupToAdministrators(G->ID);
    });
}

// --- Managers ---

void TServerMessages::MessBrokerList(TBaseMessage& Mess) {
    Structure::TBrokers& Brokers = *Data().Brokers();
    // The message replaces the whole list. The managers' group lists go with it and are filled
    // again by messBrokersGroups.
    Brokers.Clear();
    ForEachRecord(QStringLiteral("MessBrokerList"), QStringLiteral("manager"), Mess, 1, BrokerKinds45.data(),
                  cBrokerFields, [&](int P) {
                      // A repeated ID of this message updates the manager read before.
                      ReadBroker(Mess, P, blFlagsFirst, *FindOrAdd(Brokers, AsInteger(Mess, P)));
                  });
}

void TServerMessages::messBrokersGroups(TBaseMessage& Mess) {
    Structure::TData& D = Data();
    // Every list is emptied first, so a manager whom no pair names ends up without groups.
    D.Brokers()->ForEach([](TBroker* B) { B->Groups.clear(); });
    static const TValueKind Kinds[] = {vkInteger, vkInteger};
    ForEachRecord(QStringLiteral("messBrokersGroups"), QStringLiteral("pair"), Mess, 1, Kinds, [&](int P) {
        const int GroupID = AsInteger(Mess, P);
        TBroker* B = D.Brokers()->GetByID(AsInteger(Mess, P + 1));
        // Each pair is group ID, then manager ID. A pair is dropped if either is not listed, so
        // the group list and the manager list have to be read before this message.
        if (B && D.Groups()->GetByID(GroupID)) {
            B->AddGroup(GroupID);
        }
    });
}

// The ID in value 0 decides what follows from position 28: whole group records for the logged-in
// manager, or group IDs at every second position for another manager. Either form is checked to
// its end before data changes, so a bad message leaves everything as it was.
void TServerMessages::messBrokerData(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("messBrokerData");
    Structure::TData& D = Data();
    const int Count = ValueCount(Mess);
    static constexpr TValueKind IDKind[] = {vkInteger};
    if (!CheckRecord(Decoder, QStringLiteral("manager ID"), Mess, 0, IDKind)) {
        return;
    }
    const int ID = AsInteger(Mess, 0);
    TBroker* Login = nullptr;
    if (ID == FMain.UserID) {
        // The logged-in manager's own groups: only a message of whole, well-formed group records
        // rebuilds them; anything else is dropped whole.
        static constexpr TValueKind Names[] = {vkText, vkText};
        // Group records have 16 values, so a message of 60 values holds two, at 28 and 44. Exactly
        // 28 values is accepted and leaves the manager with no groups.
        if (Count < 28 || !CheckRecord(Decoder, QStringLiteral("name and password"), Mess, 1, Names) ||
            !CheckRecords(Decoder, QStringLiteral("group"), Mess, 28, cGroupKinds)) {
            LogBadMessage(Decoder, Mess, QStringLiteral("the manager's own groups cannot be read"));
            return;
        }
        FMain.BrokerName = AsText(Mess, 1);
        FMain.UserPassword = AsText(Mess, 2);
        // The logged-in manager may be missing from the list; the groups are still rebuilt, and
        // only the manager's own entry is passed over.
        Login = D.Brokers()->GetByID(FMain.UserID);
        if (Login) {
            Login->Password = FMain.UserPassword;
            Login->name = FMain.BrokerName;
            Login->Groups.clear();
        }
        // Accounts still point at the groups cleared here. Nothing may follow an account's group
        // until RelinkGroups has run below.
        D.Groups()->Clear();
        for (int P = 28; P < Count; P += cGroupValues) {
            TGroup* G = D.Groups()->Add(new TGroup(AsInteger(Mess, P)));
            ReadGroupRecord(Mess, P, glTrustFirst, *G);
            if (Login) {
                Login->GetAddGroup(G->ID);
            }
        }
        RelinkGroups(FMain);
        FMain.ResetGroupNameFilterCmb();
        CheckDepositTrader();
        // The page in view follows the manager's groups; during the initial load the accounts'
        // IDs (message 8) that follow ask for the first page, which is asked for once.
        if (!FMain.LocalPagination && !FMain.IsGetAllDataForManager) {
            if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
                Paginator->SendMessage();
            }
        }
    } else {
        bool Good =
            CheckRecord(Decoder, QStringLiteral("manager"), Mess, 0, BrokerKinds34.data(), cBrokerFields);
        // Only positions 28, 30, 32 and so on are checked, as only these are read; the value after
        // each ID is not used.
        for (int P = 28; Good && P < Count; P += 2) {
            Good = CheckRecord(Decoder, QStringLiteral("group ID"), Mess, P, IDKind);
        }
        if (!Good) {
            LogBadMessage(Decoder, Mess, QStringLiteral("the manager cannot be read"));
            return;
        }
        // A manager not yet listed is created here, so the same message serves for new and changed
        // managers.
        Login = FindOrAdd(*D.Brokers(), ID);
        ReadBroker(Mess, 0, blDateFirst, *Login);
        Login->Groups.clear();
        for (int P = 28; P < Count; P += 2) {
            Login->GetAddGroup(AsInteger(Mess, P));
        }
    }
    // The ID is kept instead of a pointer, which would not survive a rebuilt manager list; 0 means
    // no manager.
    FMain.BrokerForChangingGroups = Login ? Login->ID() : 0;

    // Windows whose group is gone close with a notice.
    const Structure::TGroups& Groups = *D.Groups();
    IDialogs& Dialogs = FMain.Dialogs();
    // With groups left, the account form is closed only if it belongs to an existing account, that
    // is, its trader ID is not -1, and its group name is no longer found. The order form below has
    // no such exception.
    if (IsNewAccountFormShowing() &&
        (Groups.Count() == 0 || (Dialogs.WindowTraderID(WindowClass::TNewAccountForm) != -1 &&
                                 !Groups.GetByName(Dialogs.WindowGroupName(WindowClass::TNewAccountForm))))) {
        CloseForLostGroup(FMain, WindowClass::TNewAccountForm);
    }
    if (IsNewOrderFormShowing() &&
        (Groups.Count() == 0 || !Groups.GetByName(Dialogs.WindowGroupName(WindowClass::TNewOrderForm)))) {
        CloseForLostGroup(FMain, WindowClass::TNewOrderForm);
    }
}

void TServerMessages::messBrokerDeleted(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger};
    if (!CheckRecord(QStringLiteral("messBrokerDeleted"), QStringLiteral("manager ID"), Mess, 0, Kinds)) {
        return;
    }
    Data().Brokers()->DeleteFromObjectListByID(QString::number(AsInteger(Mess, 0)));
}

// The message does not say whose groups it holds: they go to the manager in the dialog's
// parameters. Without those parameters, or if that manager is not listed, it is ignored.
void TServerMessages::messBrokerGroups(TBaseMessage& Mess) {
    const Unit_QueryTypes::TBrokerParams* Params = FMain.Dialogs().NewBrokerParams();
    TBroker* Login = Params ? Data().Brokers()->GetByID(Params->BrokerID) : nullptr;
    if (!Login) {
        return;
    }
    const int Count = ValueCount(Mess);
    bool Good = CanRead(Mess, 0, vkInteger);
    // For N = 3 the IDs are at 1, 3 and 5, and at least 6 values are required. Comparing N with
    // Count / 2 avoids doubling an N that could overflow.
    const int N = Good ? AsInteger(Mess, 0) : 0;
    // N pairs must be there: positions 1 .. 2N-1 hold the IDs.
    Good = Good && N >= 0 && N <= Count / 2;
    // Every ID is checked before the old list is cleared, so a bad message keeps the manager's
    // groups.
    for (int I = 0; Good && I < N; ++I) {
        Good = CanRead(Mess, 1 + 2 * I, vkInteger);
    }
    if (!Good) {
        LogBadMessage(QStringLiteral("messBrokerGroups"), Mess,
                      QStringLiteral("the group count does not fit"));
        return;
    }
    Login->Groups.clear();
    for (int I = 0; I < N; ++I) {
        Login->GetAddGroup(AsInteger(Mess, 1 + 2 * I));
    }
}

// --- Rights ---

void TServerMessages::MesRights(TBaseMessage& Mess) {
    constexpr int cRightValues = RightsMessageValueCount;
    std::array<TValueKind, cRightValues> Kinds{};
    Kinds.fill(vkBoolean);
    // The rights stay as they were rather than half granted.
    if (!CheckRecord(QStringLiteral("MesRights"), QStringLiteral("rights"), Mess, 1, Kinds.data(),
                     cRightValues)) {
        return;
    }
    // P is the position in the message, so the rights are numbered from 1; value 0 is not read.
    for (int P = 1; P <= cRightValues; ++P) {
        FMain.Access.ApplyRightsMessageValue(P, AsBoolean(Mess, P));
    }
}

// Compares the groups chosen in the manager form with those the manager has. If they are equal,
// the form closes with a success notice and nothing is sent; otherwise the change is requested and
// the form stays open for now.
void TServerMessages::ChangeGroups() {
    const Unit_QueryTypes::TBrokerParams* Params = FMain.Dialogs().NewBrokerParams();
    TBroker* Broker = Params ? Data().Brokers()->GetByID(Params->BrokerID) : nullptr;
    if (!Broker || !FMain.Dialogs().IsWindowOpen(WindowClass::TNewBrokerForm)) {
        return;
    }
    std::vector<int> Wanted = FMain.Dialogs().NewBrokerGroupsList();
    // Sorting both lists makes the comparison ignore order: 7, 3 equals 3, 7. The manager's stored
    // list stays sorted afterwards.
    std::sort(Wanted.begin(), Wanted.end());
    std::sort(Broker->Groups.begin(), Broker->Groups.end());
    if (Wanted == Broker->Groups) {
        FMain.ShowNotice(cSMSSuccess, 1000, false);
        FMain.LockedWindows().CloseOwnForm(WindowClass::TNewBrokerForm);
        return;
    }
    if (TServerRequests* Server = FMain.Server()) {
        // The complete wanted list is sent, not just the differences. Without a server object
        // nothing is sent and the form remains open.
        Server->Broker_AddRemoveBrokerToGroup(Broker->BrokerId, QList<int>(Wanted.begin(), Wanted.end()),
                                              FMain.LockedWindows().FollowUp(1089, AnswerHandler()), mptHigh,
                                              1);
    }
}
