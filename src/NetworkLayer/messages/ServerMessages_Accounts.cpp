// Accounts and their online state: account data (19, 44, 153), a new account (26), logins and
// logouts (30), the accounts online (24), the list of all account IDs and its loading in blocks (8),
// account pages of server paging (140, 1150), moves between groups (55), deletions (33, 68) and two
// monitor values (1, 6).
//
// Every record is checked whole before it is read: a record cut short or with a value of the wrong
// kind is logged and skipped, and a record repeating an ID met earlier in the same message is
// skipped, so that neither corrupts an account nor hides the records after it. Messages whose
// header or count is wrong are logged and change nothing.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "model/SharedText.h"
#include "model/TextPool.h"

#include <climits>
#include <span>

using namespace MessageValues;
using DecodeRecords::CheckRecord;
using DecodeRecords::ForEachRecord;
using DecodeRecords::IsRepeated;
using DecodeRecords::LogBadMessage;
using Structure::TTrader;

namespace {

constexpr int cTradersBlockSize = 10000;

// Field 0 (the ID) and fields 1 to 23 (personal data and trading settings) are common to the account
// records of messages 19, 44/153 and 140/1150.
#define PERSONAL_KINDS                                                                                       \
    vkText, vkText, vkText, vkText, vkText, vkText, vkText, vkText, vkText, vkBoolean, vkDouble, vkText,     \
        vkInteger, vkInteger, vkText, vkInteger, vkInteger, vkInteger, vkInteger, vkText, vkInteger,         \
        vkInteger, vkBoolean

// Message 19: 29 values a record, the last one not read.
constexpr TValueKind ClientDataKinds[] = {vkInteger, PERSONAL_KINDS, vkDouble,
                                          vkBoolean, vkInteger,      vkInteger};
constexpr int cClientDataRecord = 29;

// Messages 44, 153 and the restored accounts of 130: 39 values.
constexpr TValueKind AccountKinds[] = {vkInteger, PERSONAL_KINDS, vkDouble,  vkDouble,  vkDouble, vkDouble,
                                       vkDouble,  vkDouble,       vkDouble,  vkDouble,  vkDouble, vkDouble,
                                       vkBoolean, vkDouble,       vkInteger, vkInteger, vkInteger};
constexpr int cAccountRecord = 39;
static_assert(std::size(AccountKinds) == cAccountRecord);

// Messages 140 and 1150: the 39 values, the address and the online state.
constexpr TValueKind PageAccountKinds[] = {vkInteger, PERSONAL_KINDS, vkDouble,  vkDouble, vkDouble,
                                           vkDouble,  vkDouble,       vkDouble,  vkDouble, vkDouble,
                                           vkDouble,  vkDouble,       vkBoolean, vkDouble, vkInteger,
                                           vkInteger, vkInteger,      vkText,    vkBoolean};
constexpr int cPageAccountRecord = 41;
static_assert(std::size(PageAccountKinds) == cPageAccountRecord);
#undef PERSONAL_KINDS

// A text an account keeps of its own, and the value it is read from.
struct TOwnText {
    QString& Field;
    QString Text;
};

// The texts an account keeps of its own (not shared with other accounts), copied on this (the main)
// thread into one buffer that they share. The message's texts were made on the thread that read
// the frame: an account holding them would pin that thread's heap, and every frame read after would
// need fresh memory instead of reusing it. One buffer rather than one a text: a broker's accounts
// are many, and each block costs the allocator's header and rounding too.
void KeepOwnTexts(std::span<const TOwnText> Texts) {
    qsizetype Units = 0;
    for (const TOwnText& T : Texts) {
        Units += Structure::TTextPool::UnitsFor(T.Text);
    }
    Structure::TTextPool Pool;
    Pool.Reserve(Units);
    for (const TOwnText& T : Texts) {
        T.Field = Pool.Copy(T.Text);
    }
}

// Fields 1 to 23 of a record whose field 0 is at First, and the address the account is logged in
// from at IPField when there is one (not below 0).
// Names and places repeat over a broker's accounts: each distinct text is held once.
void ReadPersonalData(TTrader& T, const TBaseMessage& M, int First, int IPField = -1) {
    using Structure::SharedText;
    T.Name = SharedText(AsText(M, First + 1));
    T.Patronymic = SharedText(AsText(M, First + 2));
    T.Surname = SharedText(AsText(M, First + 3));
    T.Country = SharedText(AsText(M, First + 4));
    T.Region = SharedText(AsText(M, First + 5));
    T.City = SharedText(AsText(M, First + 6));
    T.TradePermission = AsBoolean(M, First + 10);
    T.RegistrationDate = AsDouble(M, First + 11);
    T.Delay = AsInteger(M, First + 13);
    T.Leverage = AsInteger(M, First + 14);
    T.Comment = SharedText(AsText(M, First + 15));
    T.StopOut = AsInteger(M, First + 16);
    T.PercentOnFreeDeposit = AsInteger(M, First + 17);
    T.MinDeposit = AsInteger(M, First + 18);
    T.OrderLevel = AsInteger(M, First + 19);
    T.SetPriceStrategy(Structure::TPriceStrategy(AsByte(M, First + 21)));
    T.HedgeStrategyID = AsByte(M, First + 22);
    T.SpendBonuses = AsBoolean(M, First + 23);
    TOwnText Own[] = {
        {T.Index, AsText(M, First + 7)},           {T.Address, AsText(M, First + 8)},
        {T.Email, AsText(M, First + 9)},           {T.Password, AsText(M, First + 12)},
        {T.RegistrationIP, AsText(M, First + 20)}, {T.IP, IPField < 0 ? QString() : AsText(M, IPField)}};
    KeepOwnTexts(std::span(Own, IPField < 0 ? std::size(Own) - 1 : std::size(Own)));
}

// Fields 1 to 38 of a 39-value account record (and the address at IPField, see ReadPersonalData).
void ReadAccount(TTrader& T, const TBaseMessage& M, int First, int IPField = -1) {
    ReadPersonalData(T, M, First, IPField);
    Structure::TAccountSums& S = T.CurrentSums;
    S.SumInput = AsDouble(M, First + 24);
    S.SumOutput = AsDouble(M, First + 25);
    S.SumInputBonus = AsDouble(M, First + 26);
    S.SumOutputBonus = AsDouble(M, First + 27);
    S.SumSpendBonus = AsDouble(M, First + 28);
    S.SumHistory = AsDouble(M, First + 29);
    S.SumHedgeHistory = AsDouble(M, First + 30);
    S.SumOptionDeals = AsDouble(M, First + 31);
    S.SumOptionPositions = AsDouble(M, First + 32);
    T.AuthorizationDate = AsDouble(M, First + 33);
    T.ShowBonuses = AsBoolean(M, First + 34);
    T.LogoutDate = AsDouble(M, First + 35);
    T.TradeWithRobots = AsInteger(M, First + 36);
    T.GroupID = AsInteger(M, First + 37);
    T.AllowAuthorizationMobileApp = Structure::TSettingConnectMobileApp(AsByte(M, First + 38));
}

// The records of RecordSize values from First on: each whole, well-formed record whose ID is new to
// the message goes into its account of the main filter (created when missing). Returns the IDs read.
QList<int> ReadAccountRecords(Structure::TData& Data, const TBaseMessage& M, const QString& Decoder,
                              int First, const TValueKind* Kinds, int RecordSize) {
    QList<int> IDs;
    DecodeRecords::ForEachNewRecord(Decoder, QStringLiteral("account"), M, First, Kinds, RecordSize,
                                    [&](int P) {
                                        const int ID = AsInteger(M, P);
                                        TTrader* T = Data.MainFilter()->AddTrader(ID);
                                        const bool HasIP = RecordSize > cAccountRecord;
                                        ReadAccount(*T, M, P, HasIP ? P + 39 : -1);
                                        if (HasIP) {
                                            T->SetOnlineStatus(AsBoolean(M, P + 40));
                                        }
                                        IDs << ID;
                                    });
    return IDs;
}

bool IsSkipped(IMainForm& Main, TTrader* Trader) {
    IServerPaginator* Paginator = Main.ServerPaginator();
    return Paginator && Paginator->IsSkipMessage(Trader);
}

// Message 8: the count, then that many IDs. False (and nothing changed) when the count is negative
// or larger than the IDs the message holds, or an ID is not a number.
bool ReadAllTradersIDs(IMainForm& Main, const TBaseMessage& M) {
    const QString Decoder = QStringLiteral("MesGetAllTradersIDs");
    if (!CanRead(M, 0, vkInteger) || AsInteger(M, 0) < 0 || AsInteger(M, 0) > ValueCount(M) - 1) {
        LogBadMessage(Decoder, M, QStringLiteral("count missing or larger than the IDs sent"));
        return false;
    }
    const int N = AsInteger(M, 0);
    std::vector<int> IDs;
    IDs.reserve(size_t(N));
    QSet<int> Seen;
    for (int I = 1; I <= N; ++I) {
        if (!CanRead(M, I, vkInteger)) {
            LogBadMessage(Decoder, M, QStringLiteral("ID at %1 is not a number").arg(I));
            return false;
        }
        const int ID = AsInteger(M, I);
        if (!IsRepeated(Decoder, M, Seen, ID)) {
            IDs.push_back(ID);
        }
    }
    Main.Data->TradersCount = int(IDs.size());
    Main.CheckPaginationMode();
    Main.TradersIDs = std::move(IDs);
    return true;
}

// The paginator's counts of a page of one grid.
void SetPageCounts(IServerPaginator* Paginator, TGridType Grid, int Total, int Count, int Page) {
    if (Paginator) {
        Paginator->SetFullRecordsCount(Grid, Total);
        Paginator->SetRecordsCount(Grid, Count);
        Paginator->SetCurrentPage(Grid, Page);
    }
}

} // namespace

// --- Account data ---

void TServerMessages::MesGetClientData(TBaseMessage& Mess) {
    const QString Decoder = QStringLiteral("MesGetClientData");
    QSet<int> Seen;
    for (int P = 1; P < ValueCount(Mess); P += cClientDataRecord) {
        if (!CheckRecord(Decoder, QStringLiteral("account"), Mess, P, ClientDataKinds)) {
            continue;
        }
        const int ID = AsInteger(Mess, P);
        TTrader* T = Data().MainFilter()->GetTraderByID(ID);
        // A page is loading that this account does not belong to: the rest waits for the page.
        if (IsSkipped(FMain, T)) {
            return;
        }
        if (IsRepeated(Decoder, Mess, Seen, ID)) {
            continue;
        }
        if (!T) {
            T = Data().MainFilter()->AddTrader(ID);
        }
        ReadPersonalData(*T, Mess, P);
        T->AuthorizationDate = AsDouble(Mess, P + 24);
        T->ShowBonuses = AsBoolean(Mess, P + 25);
        T->TradeWithRobots = AsInteger(Mess, P + 26);
        T->AllowAuthorizationMobileApp = Structure::TSettingConnectMobileApp(AsByte(Mess, P + 27));
    }
}

void TServerMessages::MesOpenAccount(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkText, vkDouble, vkText};
    if (!CheckRecord(QStringLiteral("MesOpenAccount"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    const int ID = AsInteger(Mess, 0);
    TTrader* T = Data().MainFilter()->GetTraderByID(ID);
    if (IsSkipped(FMain, T)) {
        return;
    }
    if (!T) {
        T = Data().MainFilter()->AddTrader(ID);
    }
    T->Password = AsText(Mess, 1);
    T->RegistrationDate = AsDouble(Mess, 2);
    if (Structure::TGroup* Group = Data().Groups()->GetByID(FMain.Dialogs().NewAccountGroupID())) {
        Group->AddClientInList(ID);
    }
    T->InvestorPassword = AsText(Mess, 3);
}

void TServerMessages::MesClientConnectionChange(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkText, vkBoolean, vkDouble, vkDouble};
    // A trailing part of a record is logged and left out rather than half applied.
    ForEachRecord(QStringLiteral("MesClientConnectionChange"), QStringLiteral("record"), Mess, 0, Kinds,
                  [&](int P) {
                      const int ID = AsInteger(Mess, P);
                      if (TTrader* T = Data().MainFilter()->GetTraderByID(ID)) {
                          T->IP = AsText(Mess, P + 1);
                          T->SetOnlineStatus(AsBoolean(Mess, P + 2));
                          T->AuthorizationDate = AsDouble(Mess, P + 3);
                          T->LogoutDate = AsDouble(Mess, P + 4);
                      } else if (Structure::TBroker* B = Data().Brokers()->GetByID(ID)) {
                          B->IsOnline = AsBoolean(Mess, P + 2);
                          if (B->IsOnline) {
                              B->IP = AsText(Mess, P + 1);
                          }
                          B->AuthorizationDate = AsDouble(Mess, P + 3);
                          B->LogoutDate = AsDouble(Mess, P + 4);
                      }
                  });
}

void TServerMessages::ProcessOnlineClients(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger, vkText, vkDouble};
    Structure::TMainFilter* Main = Data().MainFilter();
    if (Main->OnlineClients()) {
        Main->OnlineClients()->Clear();
    }
    for (int I = 0; I < Main->Count(); ++I) {
        if (TTrader* T = Main->GetTrader(I)) {
            T->SetOnlineStatus(false);
        }
    }
    ForEachRecord(QStringLiteral("ProcessOnlineClients"), QStringLiteral("record"), Mess, 1, Kinds,
                  [&](int P) {
                      if (TTrader* T = Main->GetTraderByID(AsInteger(Mess, P))) {
                          T->IP = AsText(Mess, P + 1);
                          T->SetOnlineStatus(true);
                          if (Main->OnlineClients()) {
                              Main->OnlineClients()->AddTrader(T);
                          }
                          T->AuthorizationDate = AsDouble(Mess, P + 2);
                      }
                  });
    if (FMain.AutoTradingEnabled) {
        FMain.StartAutoTrading();
    }
    FMain.OrdersLoaded = true;
}

void TServerMessages::MesGetAllTradersIDs(TBaseMessage& Mess) {
    ReadAllTradersIDs(FMain, Mess);
}

void TServerMessages::messClientDeleted(TBaseMessage& Mess) {
    if (!FMain.IsSortFinished(Mess)) {
        return;
    }
    static constexpr TValueKind Kinds[] = {vkInteger};
    if (!CheckRecord(QStringLiteral("messClientDeleted"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    --Data().TradersCount;
    FMain.DeleteTrader(AsInteger(Mess, 0));
    FMain.CheckPaginationMode();
}

void TServerMessages::messClientsDeleted(TBaseMessage& Mess) {
    if (!FMain.IsSortFinished(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("messClientsDeleted");
    // Every ID is checked first: a count larger than the pairs sent deletes nothing.
    const int N = CanRead(Mess, 0, vkInteger) ? AsInteger(Mess, 0) : -1;
    bool Whole = N >= 0 && N <= ValueCount(Mess) / 2;
    for (int I = 0; Whole && I < N; ++I) {
        Whole = CanRead(Mess, 1 + 2 * I, vkInteger);
    }
    if (!Whole) {
        LogBadMessage(Decoder, Mess, QStringLiteral("count missing, wrong or larger than the IDs sent"));
        return;
    }
    QSet<int> Seen;
    for (int I = 0; I < N; ++I) {
        const int ID = AsInteger(Mess, 1 + 2 * I);
        if (IsRepeated(Decoder, Mess, Seen, ID)) {
            continue;
        }
        FMain.DeleteTrader(ID);
        --Data().TradersCount;
    }
    FMain.CheckPaginationMode();
}

void TServerMessages::messClientsOnlineCount(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkInteger};
    if (!CheckRecord(QStringLiteral("messClientsOnlineCount"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    Data().ServerMonitorInfo.OnlineClients = AsInteger(Mess, 0);
    RefreshFormsOnMessage(Mess.MessageCode);
}

void TServerMessages::messDatabasesState(TBaseMessage& Mess) {
    static constexpr TValueKind Kinds[] = {vkBoolean};
    if (!CheckRecord(QStringLiteral("messDatabasesState"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    Data().ServerMonitorInfo.DatabasesState = AsBoolean(Mess, 0);
    RefreshFormsOnMessage(Mess.MessageCode);
}

// --- The account list and account pages ---

void TServerMessages::ClearAccounts() {
    Data().MainFilter()->Clear();
    Data().ClearAccountsReports();
    if (FMain.Dialogs().IsChangePendingOrderFormShowing(INT_MIN, INT_MIN)) {
        FMain.Dialogs().ChangePendingOrderRefreshOnLostPendingOrderReference();
    }
}

void TServerMessages::ProcessAllTradersIDs(TBaseMessage& Mess) {
    if (!ReadAllTradersIDs(FMain, Mess)) {
        return;
    }
    // A block still in flight or waiting to be sent again belongs to the list just replaced.
    ++FTradersLoad;
    FTradersBlockRetrying = false;
    ResetReissues(1104);
    ClearAccounts();
    if (!FMain.TradersIDs.empty()) {
        if (FMain.LocalPagination && !FMain.IsGetAllDataForManager) {
            RequestNextTradersPage();
        }
        return;
    }
    if (IServerPaginator* Paginator = FMain.ServerPaginator()) {
        Paginator->SetRecordsCount(sRegistration, 0);
        Paginator->SetRecordsCount(sOnline, 0);
        Paginator->SetRecordsCount(sTrade, 0);
    }
    for (TGridType Grid : {sRegistration, sTrade, sCoverage, sOnline, sReportAccount}) {
        FMain.RefreshOrAddQueueGrid(Grid);
    }
    FMain.IsPaginationLoaded = true;
}

void TServerMessages::RequestNextTradersPage() {
    // The failed block goes again first; the ones after it follow its answer.
    if (FTradersBlockRetrying) {
        return;
    }
    std::vector<int>& IDs = FMain.TradersIDs;
    const size_t Take = std::min(IDs.size(), size_t(cTradersBlockSize));
    const QList<int> Block(IDs.begin(), IDs.begin() + std::ptrdiff_t(Take));
    IDs.erase(IDs.begin(), IDs.begin() + std::ptrdiff_t(Take));
    SendTradersBlock(Block);
}

void TServerMessages::SendTradersBlock(const QList<int>& Block) {
    TServerRequests* Server = FMain.Server();
    if (!Server) {
        return;
    }
    const int Load = FTradersLoad;
    Server->Broker_GetPartOfTradersData(
        Block,
        [this, Block, Load](TBaseMessage* RequestMess, TBaseMessage* AnswerMess, TRequestResult ResultCode) {
            if (Load == FTradersLoad) {
                if (ResultCode == rrSuccess && AnswerMess) {
                    ResetReissues(1104);
                } else if (FMain.LocalPagination) {
                    RetryTradersBlock(Block);
                }
            }
            OnServerAnswer(RequestMess, AnswerMess, ResultCode);
        },
        mptHigh, 1, true);
}

void TServerMessages::RetryTradersBlock(const QList<int>& Block) {
    if (FReissues.value(1104) >= cMaxReissues) {
        // Reissue below tells the manager; the log says which accounts are missing.
        LogMessage(QStringLiteral("RequestNextTradersPage: %1 accounts not loaded (IDs %2 to %3)")
                       .arg(Block.size())
                       .arg(Block.isEmpty() ? 0 : Block.front())
                       .arg(Block.isEmpty() ? 0 : Block.back()),
                   QStringLiteral("Info"), 0);
        FTradersBlockRetrying = false;
    } else {
        FTradersBlockRetrying = true;
    }
    const int Load = FTradersLoad;
    Reissue(1104, [this, Block, Load](TServerRequests&) {
        if (Load != FTradersLoad) {
            return;
        }
        FTradersBlockRetrying = false;
        SendTradersBlock(Block);
    });
}

QList<int> TServerMessages::ReadAccountList(const TBaseMessage& Mess) {
    return ReadAccountRecords(Data(), Mess, QStringLiteral("MesBrokerGetClients"), 1, AccountKinds,
                              cAccountRecord);
}

void TServerMessages::MesBrokerGetClients(TBaseMessage& Mess) {
    ReadAccountList(Mess);
}

void TServerMessages::MesPaginationBrokerGetClients(TBaseMessage& Mess) {
    IServerPaginator* Paginator = FMain.ServerPaginator();
    // The page comes apart from its request: which load it answers is told by the order the pages
    // were asked for in. A copy kept during a sort keeps what it was told.
    if (Paginator && Mess.PageLoad == 0 && CanRead(Mess, 0, vkInteger)) {
        Mess.PageLoad = Paginator->AccountPageLoad(AsByte(Mess, 0));
    }
    if (IsOtherPageLoad(Mess) || !FMain.IsSortFinished(Mess)) {
        return;
    }
    const QString Decoder = QStringLiteral("MesPaginationBrokerGetClients");
    static constexpr TValueKind Header[] = {vkInteger, vkInteger, vkInteger};
    if (!CheckRecord(Decoder, QStringLiteral("header"), Mess, 0, Header)) {
        return;
    }
    ClearAccounts();
    const std::uint8_t Kind = AsByte(Mess, 0);
    const int Total = AsInteger(Mess, 1);
    const int Page = AsInteger(Mess, 2);
    const QList<int> IDs = ReadAccountRecords(Data(), Mess, Decoder, 3, PageAccountKinds, cPageAccountRecord);
    FMain.AllLinkTraderGroup(false);

    TServerRequests* Server = FMain.Server();
    const auto Handler = AnswerHandler();
    switch (Kind) {
    case 0:
        FMain.RefreshOrAddQueueGrid(sRegistration);
        SetPageCounts(Paginator, sRegistration, Total, int(IDs.size()), Page);
        break;
    case 1:
        SetPageCounts(Paginator, sOnline, Total, int(IDs.size()), Page);
        FMain.RefreshOrAddQueueGrid(sOnline);
        if (Server) {
            Server->Broker_GetOnlineForIDTraders(IDs, Handler, mptHigh, 3);
        }
        break;
    case 2:
        SetPageCounts(Paginator, sTrade, Total, int(IDs.size()), Page);
        FMain.TradePaginationDataReady.Init();
        FMain.TradePaginationDataReady.IsTradePaginationRequest = true;
        if (Server) {
            Server->Broker_GetPositionsForIDTraders(IDs, Handler, mptHigh, 3);
            Server->Broker_GetOrdersForIDTraders(IDs, Handler, mptHigh, 3);
            // The page's accounts are new: their option positions, which the positions pane lists,
            // come only with the list of all of them (the accounts not on the page are skipped).
            Server->GetAllOptionPositions(Handler, mptHigh, 1);
        }
        break;
    case 3:
        SetPageCounts(Paginator, sCoverage, Total, int(IDs.size()), Page);
        FMain.RefreshOrAddQueueGrid(sCoverage);
        if (Server) {
            Server->Broker_GetHedgedAssetsForIDTraders(IDs, Handler, mptHigh, 3);
            Server->Broker_GetPositionsForIDTraders(IDs, Handler, mptHigh, 3);
            Server->Broker_GetOrdersForIDTraders(IDs, Handler, mptHigh, 3);
        }
        break;
    default:
        break;
    }
    if (Paginator) {
        Paginator->EndLoad(Mess.PageLoad);
    }
}

void TServerMessages::messRelinkTrader(TBaseMessage& Mess) {
    // All three values are needed: moving an account by halves would leave it in two groups or
    // count it twice.
    static constexpr TValueKind Kinds[] = {vkInteger, vkInteger, vkInteger};
    if (!CheckRecord(QStringLiteral("messRelinkTrader"), QStringLiteral("message"), Mess, 0, Kinds)) {
        return;
    }
    const int TraderID = AsInteger(Mess, 0);
    const int NewGroupID = AsInteger(Mess, 1);
    const int OldGroupID = AsInteger(Mess, 2);
    Structure::TGroup* NewGroup = Data().Groups()->GetByID(NewGroupID);
    TTrader* T = Data().MainFilter()->GetTraderByID(TraderID);
    if (NewGroup && T) {
        NewGroup->AddClientInList(TraderID);
        T->Group = NewGroup;
        T->GroupID = NewGroup->ID;
    }
    if (OldGroupID != NewGroupID) {
        if (Structure::TGroup* OldGroup = Data().Groups()->GetByID(OldGroupID)) {
            OldGroup->DelClientInList(TraderID);
        }
    }
    if (OldGroupID == -1) {
        ++Data().TradersCount;
    }
    if (!FMain.LocalPagination) {
        FMain.DeleteTraderServerPagination(TraderID, OldGroupID);
    }
    FMain.CheckPaginationMode();
}
