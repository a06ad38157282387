#pragma once

// TServerMessages: the one receiver of everything the trade server sends. The message dispatcher
// takes a message and calls the decoder of its code; the answer dispatcher takes a request, its
// answer and its verdict, reacts to the verdict and decodes or hands on the answer. A decoder reads
// the values of one message by position (MessageValues.h) and writes them into the model; it never
// reports an error to the user. Main thread only.

#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_Receiver.h"
#include "NetworkLayer/messages/MessageValues.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class TServerMessages;

using TMessageDecoder = void (TServerMessages::*)(TBaseMessage& Mess);

// Message code to decoder (the message dispatcher's table). Codes the dispatcher handles itself
// (28, 29, 43, 78, 152) and codes with no decoder have no row.
struct TMessageDecoderEntry {
    int Code;
    const char* Name;
    TMessageDecoder Decoder;
};
const TMessageDecoderEntry* FindMessageDecoder(int Code);
const TMessageDecoderEntry* MessageDecoderTable(int& Count);

// How the answer handler treats the answer of a request that carries data.
enum TAnswerRoute : std::uint8_t {
    arDecode,   // the named decoder on the answer itself
    arDispatch, // the answer goes to the message dispatcher
    arNone,     // the answer handler reads it itself, or not at all: the row holds the re-issue policy
};
// A failed load is sent again with this priority and repeat count (RepeatCount 0: not re-issued).
struct TRequestAnswerEntry {
    int RequestCode;
    int AnswerCode; // 0: the result alone
    TAnswerRoute Route;
    const char* DecoderName; // of arDecode
    TMessageDecoder Decoder; // of arDecode
    TMessagePriorityTypes ReissuePriority;
    int ReissueRepeatCount;
};
const TRequestAnswerEntry* FindRequestAnswer(int RequestCode);
const TRequestAnswerEntry* RequestAnswerTable(int& Count);

class TServerMessages {
public:
    explicit TServerMessages(IMainForm& MainForm);
    // Frees the holiday table and the server symbol list that the decoders created.
    ~TServerMessages();
    TServerMessages(const TServerMessages&) = delete;
    TServerMessages& operator=(const TServerMessages&) = delete;

    // --- Dispatchers ---
    // Message dispatcher of both connections; Sender is not used. Mess is read during the call only.
    void OnServerMessage(TReceiver* Sender, TBaseMessage* Mess);
    // Answer handler of every request. Either message may be absent. Never raises.
    void OnServerAnswer(TBaseMessage* RequestMess, TBaseMessage* AnswerMess, TRequestResult ResultCode);
    // Tells the main window and every open server-message window that data of that code changed;
    // one failing window does not keep the others from being told.
    void RefreshFormsOnMessage(int messCode);
    // The handlers to give the connection object and the request methods.
    TRequestAnswerHandler AnswerHandler();
    TOnMessageEvent MessageHandler();

    // --- Request result reactions ---
    // True: the answer handler goes on with the request's own handling.
    bool CheckRequestResult(TRequestResult ResultCode, int RequestCode);
    bool IsNewOrderExecuting();
    bool IsChangePositionExecuting();
    bool IsDeleteOrderExecuting();

    // --- Routines shared by the decoders and the dispatchers ---
    bool IsNewAccountFormShowing();
    bool IsNewOrderFormShowing();
    void CloseAccountWindowWithMessage(const QString& TraderID, const QString& MessageText);
    void CloseGroupWindowWithMessage(int GroupID, const QString& MessageText);
    bool IsCheckChangeParameters(const TBaseMessage& Mess);
    bool IsCheckGroupChangeParameters(const TBaseMessage& Mess);
    void ProcessClosePositionResult(TBaseMessage& Mess);
    void ChangeGroups();

    // --- Decoders: accounts, online state, orders and positions ---
    void messClientsOnlineCount(TBaseMessage& Mess);
    void messDatabasesState(TBaseMessage& Mess);
    void MesGetAllTradersIDs(TBaseMessage& Mess);
    void ProcessAllTradersIDs(TBaseMessage& Mess);
    void MesGetClientData(TBaseMessage& Mess);
    void ProcessOnlineClients(TBaseMessage& Mess);
    void MesOpenAccount(TBaseMessage& Mess);
    void MesClientConnectionChange(TBaseMessage& Mess);
    void messClientDeleted(TBaseMessage& Mess);
    void messClientsDeleted(TBaseMessage& Mess);
    void MesRestoredAccounts(TBaseMessage& Mess);
    void MesArchivedAccounts(TBaseMessage& Mess);
    void MesRestoredGroups(TBaseMessage& Mess);
    void MesArchivedGroups(TBaseMessage& Mess);
    void MesPendingOrder(TBaseMessage& Mess);
    void MesPendingOrders(TBaseMessage& Mess);
    void MesBrokerGetClients(TBaseMessage& Mess);
    void messRelinkTrader(TBaseMessage& Mess);
    void MesPaginationBrokerGetClients(TBaseMessage& Mess);
    void RequestNextTradersPage();
    void MesTraderTradePositions(TBaseMessage& Mess);
    void MesAllTraderTradePositions(TBaseMessage& Mess);
    void MessPaginationBrokerGetPositions(TBaseMessage& Mess);
    void MessPaginationBrokerGetHedgePositions(TBaseMessage& Mess);

    // --- Decoders: history, reports, groups, managers, settings, monitor ---
    void messMainSettings(TBaseMessage& Mess);
    void messAllHistoryOperation(TBaseMessage& Mess);
    void mesHistoryDeposit(TBaseMessage& Mess);
    void mesHistoryOperation(TBaseMessage& Mess);
    void mesHistoryDelayedOrders(TBaseMessage& Mess);
    void MessPartOfHistoryOperations(TBaseMessage& Mess);
    void messPaginationHistoryOperation(TBaseMessage& Mess);
    void messGroupDeleted(TBaseMessage& Mess);
    void messGroupInfo(TBaseMessage& Mess);
    void MesRights(TBaseMessage& Mess);
    void MessBrokerList(TBaseMessage& Mess);
    void MessGroupList(TBaseMessage& Mess);
    void messBrokersGroups(TBaseMessage& Mess);
    void messGroupsSums(TBaseMessage& Mess);
    void messAccountsSums(TBaseMessage& Mess);
    void messPaginationAccountsSums(TBaseMessage& Mess);
    void messBrokerDeleted(TBaseMessage& Mess);
    void messNewGroup(TBaseMessage& Mess);
    void messBrokerData(TBaseMessage& Mess);
    void messBrokerGroups(TBaseMessage& Mess);
    void messMaxClientsInSession(TBaseMessage& Mess);
    void messTotalConnections(TBaseMessage& Mess);
    void messMarketState(TBaseMessage& Mess);
    void messQuoteArchiveState(TBaseMessage& Mess);
    void messMonitorParameters(TBaseMessage& Mess);
    void messServerTime(TBaseMessage& Mess);

    // --- Decoders: reference lists, options, quotes and the risk desk ---
    void ProcessOptionsSettings(TBaseMessage& Mess);
    void ProcessTraderOptionPositions(TBaseMessage& Mess);
    void ProcessOptionDeals(TBaseMessage& Mess);
    void ProcessRiskDeskOptionDeals(TBaseMessage& Mess);
    void ProcessOptionAliasTypeNames(TBaseMessage& Mess);
    void messHedgedAssets(TBaseMessage& Mess);
    void messAllHedgedAssets(TBaseMessage& Mess);
    void messAllDataFeeds(TBaseMessage& Mess);
    void messAllowedIPDiapason(TBaseMessage& Mess);
    void messJournalFilesInfo(TBaseMessage& Mess);
    void messGetHolidays(TBaseMessage& Mess);
    void messAddSymbol(TBaseMessage& Mess);
    void messDeleteSymbol(TBaseMessage& Mess);
    void ProcessAddOptionSettings(TBaseMessage& Mess);
    void ProcessChangeOptionSettings(TBaseMessage& Mess);
    void ProcessDeleteOptionSettings(TBaseMessage& Mess);
    void ProcessAllOptionPositions(TBaseMessage& Mess);
    void MessSymbolsList(TBaseMessage& Mess);
    void messSymbolGroups(TBaseMessage& Mess);
    void messSymbolHedgeParams(TBaseMessage& Mess);
    void ProcessArchiveUpdateLog(TBaseMessage& Mess);
    void ProcessArchiveImportLog(TBaseMessage& Mess);
    void ProcessRiskDeskAccounts(TBaseMessage& Mess);
    void ProcessRiskDeskSymbols(TBaseMessage& Mess);
    void ProcessCoverageState(TBaseMessage& Mess);
    void ProcessPrototypeServers(TBaseMessage& Mess);
    void ProcessAddPtototypeServer(TBaseMessage& Mess);
    void ProcessingMessGroupOperation(TBaseMessage& Mess, TGroupOperationType Operation);
    void UpdateJournalFilesInfo(const Unit_QueryTypes::TJournalFileData& JournalFileData);
    // The quote handler of the connection and of the quote-proxy thread. It runs on the network
    // thread that received the quote, so it touches only the thread-safe symbol list and the
    // quote-refresh thread's entry. Errors reach the calling thread.
    void OnKELMQuote(TReceiver* Sender, const TKELMQuote& Quote);
    // The journal-file handler (main thread): the link has stored the file in the journal folder.
    void OnJournalFile(TReceiver* Sender, const Unit_QueryTypes::TJournalFileData& JournalFileData);
    TOnKELMQuoteEvent QuoteHandler();
    TOnGetJournalFileEvent JournalFileHandler();
    // Removes the accounts a group deletion removed, as one batch followed by one refresh.
    void RemoveDeletedAccounts(const std::vector<int>& AccountIDs);
    void ShowGroupOperationResult(const QString& Text, int FailCount, int SuccessCount,
                                  const QString& SuccessCaption, const QString& FailCaption,
                                  const QString& AllDoneText);

    // --- Test seams ---
    // Sees every decoder call (its name and message) before the decoder runs.
    using TDecoderSpy = std::function<void(const char* DecoderName, const TBaseMessage& Mess)>;
    void SetDecoderSpy(TDecoderSpy Spy) { FDecoderSpy = std::move(Spy); }
    // Runs Action after DelayMs on the main thread; a timer by default.
    using TScheduler = std::function<void(int DelayMs, std::function<void()> Action)>;
    void SetScheduler(TScheduler Scheduler) { FScheduler = std::move(Scheduler); }

    // A failed load is sent again at most this many times in a row, after 500 ms, 1 s, 2 s ...;
    // then the manager is told and the load is given up until the next success or login.
    static constexpr int cMaxReissues = 5;
    static constexpr int cFirstReissueDelayMs = 500;

    IMainForm& MainForm() { return FMain; }
    Structure::TData& Data() { return *FMain.Data; }
    // After a deposit of Amount to an account without trade permission: asks whether trading is
    // allowed now, and sends the change on "Yes" (also after a deposit's deferred success).
    static void AskTradePermission(IMainForm& Main, int TraderID, double Amount);

private:
    // The change that allows trading on the account (1062), as the account is listed now.
    static void SendTradePermission(IMainForm& Main, int TraderID);
    // Every decoder call goes through here, so the spy sees it.
    void Decode(const char* Name, TBaseMessage& Mess, const std::function<void()>& Run);
    void Decode(const char* Name, TMessageDecoder Decoder, TBaseMessage& Mess);
    // The decoder of the message table for that code; false when the code has none.
    bool Decode(int Code, TBaseMessage& Mess);
    // Queues Send again for a failed load of RequestCode, paced and bounded; false when the
    // request failed too often in a row and is not sent again.
    bool Reissue(int RequestCode, std::function<void(TServerRequests&)> Send);
    void ResetReissues(int RequestCode) { FReissues.remove(RequestCode); }

    // One finished request as the answer handler sees it.
    struct TAnswer {
        TBaseMessage& Request;
        TBaseMessage* Answer; // may be absent
        TRequestResult Result;
        int Code() const { return Request.MessageCode; }
        bool Success() const { return Result == rrSuccess; }
        bool Loaded() const { return Success() && Answer; }
    };
    void HandleAnswer(TBaseMessage& RequestMess, TBaseMessage* AnswerMess, TRequestResult ResultCode);
    // The protocol trace of a handled answer: the request's code and the result's English text.
    static void TraceAnswer(int RequestCode, TRequestResult ResultCode);
    // Each handles the requests of its family and says whether the code was one of them.
    bool HandleLinkAnswer(const TAnswer& A);
    bool HandleLoadAnswer(const TAnswer& A);
    bool HandleAccountsAnswer(const TAnswer& A);
    bool HandleReportAnswer(const TAnswer& A);
    bool HandleTradingAnswer(const TAnswer& A);
    bool HandleAdministrationAnswer(const TAnswer& A);
    void Login();
    // The server refused the login (the first one, or the one after a reconnect).
    void LoginRefused(TRequestResult Result);
    // The answer goes to the decoder or the dispatcher its request's row names.
    void ReadAnswer(int RequestCode, TBaseMessage& Answer);
    // A load that delivered resets its re-issue count; one that did not is sent again.
    void SettleLoad(const TBaseMessage& RequestMess, bool Loaded);
    void ReissueLoad(const TBaseMessage& RequestMess);
    // A page request that will get no page: the server paginator stops waiting for it.
    void EndRefusedPageLoad(const TBaseMessage* Request);
    static bool IsPageRequest(int RequestCode);
    // A page request or page of a load the server paginator no longer waits for.
    bool IsOtherPageLoad(const TBaseMessage& Mess);
    void EnableAndRecord(TMainControl Control);
    void CheckDepositTrader();
    // The trading windows let go of an account another manager deleted.
    void CloseTradingWindowsOfDeletedAccount(int TraderID);
    // The last block of accounts is in: the IDs follow the main filter, the grids and the
    // report buttons come alive.
    void FinishAccountsLoad();
    // The link is dropped (when there is one); the manager is told unless it reconnects anyway.
    void CloseConnectionAndTell();
    void ProcessClientMoneyInOut(TBaseMessage& RequestMess);

    void HandleMessage(TBaseMessage& Mess);
    void EndInitialLoad();
    void ProcessServerInformation(TBaseMessage& Mess, bool FromAnswer);
    void ProcessServerCommand(TBaseMessage& Mess);
    void ProcessDeferredResult(TBaseMessage& Mess);
    void ProcessAccountData(TBaseMessage& Mess);
    void ProcessAccountDeleted(TBaseMessage& Mess);
    void ProcessGroupOperation(TBaseMessage& Mess, TGroupOperationType Operation);

    IMainForm& FMain;
    TDecoderSpy FDecoderSpy;
    TScheduler FScheduler;
    QHash<int, int> FReissues; // request code -> re-issues in a row

    // --- Groups: the 16-value group record of messages 35, 13, 34 and 134 ---
    static constexpr int cGroupValues = 16;
    static const TValueKind cGroupKinds[cGroupValues];
    // Message 13 carries OptionEqualityPrices before GroupIsTrust; the others the other way round.
    enum TGroupLayout : std::uint8_t { glTrustFirst, glEqualityFirst };
    // Fields 1 to 15 of a checked record at P (field 0 is the ID the caller used).
    void ReadGroupRecord(const TBaseMessage& Mess, int P, TGroupLayout Layout, Structure::TGroup& G);
    // Every manager allowed to administrate is given the group.
    void GiveGroupToAdministrators(int GroupID);

    // --- Accounts: the account list loaded in blocks under local paging ---
    // Frees every account of the main filter.
    void ClearAccounts();
    // The 39-value account records of messages 44, 153 and 130 from position 1 into the main filter
    // (accounts created when missing); the IDs of the records read, in message order.
    QList<int> ReadAccountList(const TBaseMessage& Mess);
    // Under server paging: the page entry of an object just replaced keeps its place only for a
    // group that trades by volume; the entries of Kind whose object the account no longer holds
    // leave the page, and the next page is loaded when that empties the positions page.
    void KeepPageItem(const Structure::TTrader& T, TPageItem::TKind Kind, int ID);
    void DropStalePageItems(const Structure::TTrader& T, TPageItem::TKind Kind);
    void SendTradersBlock(const QList<int>& Block);
    void RetryTradersBlock(const QList<int>& Block);
    int FTradersLoad = 0;               // counts account lists; a block of an older one is dropped
    bool FTradersBlockRetrying = false; // a failed block waits to be sent again
};
