/*
 * Turns the console's actions into messages for the server and leaves the transport to a derived
 * class. A public method packs its arguments into a message with its answer handler, and the
 * result goes through Queue to PushRequest, which the derived connection implements and which
 * becomes the owner of the pending request. Nothing comes back from the call itself; results reach
 * the caller through OnAnswer. The two GetQuoteArchive overloads take another path, through the
 * archive hooks, and CurrentDateTime is virtual so that the clock can be replaced. FAlive ties
 * requests kept for later to the lifetime of the link.
 */
#pragma once

#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_MainSettings.h"
#include "model/nlOptionSettingsList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

// Forward declarations are enough here because the three types appear only as const references in
// parameter lists. A source file that reads their members has to include the full definitions
// itself. Keep the class and struct keywords equal to those of the definitions, since some ABIs
// encode the keyword in the mangled name of functions that take the type.
class TThreadedSymbolsList;
struct TOptionPosition;
struct TOptionDeal;

// The new alias of each option type, indexed by TOptionType.
using TOptionTypeArray = std::array<QString, 4>;

// The request catalogue of the connection object: one method per server request. A method only
// builds the request message, wraps it in a pending request with its answer code and hands it to
// PushRequest; it never waits and never touches a socket, so it may be called from any thread
// that the queue behind PushRequest accepts.
//
// Every method ends with OnAnswer, Priority and RepeatCount. The defaults of Priority and
// RepeatCount (and of the optional flags after them) are what the console sends; callers that
// send otherwise pass their own. No method logs anything: passwords travel only in the message.
class TServerRequests {
public:
    using TOpenPositionParams = Unit_QueryTypes::TOpenPositionParams;
    using TPendingOrderParams = Unit_QueryTypes::TPendingOrderParams;
    using TRealClientParams = Unit_QueryTypes::TRealClientParams;
    using TDemoAccountParameters = Unit_QueryTypes::TDemoAccountParameters;
    using TBrokerParams = Unit_QueryTypes::TBrokerParams;
    using TGroupRecord = Unit_QueryTypes::TGroupRecord;
    using TSymbolParams = Unit_QueryTypes::TSymbolParams;
    using TUpdateSymbolParams = Unit_QueryTypes::TUpdateSymbolParams;
    using TSymbolGroupParam = Unit_QueryTypes::TSymbolGroupParam;
    using THolidayParam = Unit_QueryTypes::THolidayParam;
    using TSymbolHedgeParams = Unit_QueryTypes::TSymbolHedgeParams;
    using TRiskDeskSymbolsGroupByOrder = Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder;
    using TDeposit = Unit_QueryTypes::TDeposit;
    using TOperation = Unit_QueryTypes::TOperation;
    using TServerMainSettingsInfo = Unit_QueryTypes::TServerMainSettingsInfo;
    using TArchiveQuote = Unit_QueryTypes::TArchiveQuote;

    // Virtual, so that a connection may be deleted through a TServerRequests pointer. The derived
    // destructor and the derived members go first and the base members last, so FAlive is still
    // held while a derived destructor body runs.
    virtual ~TServerRequests() = default;

    // Filler values of requests that carry no argument.
    static constexpr qint32 cMaxIntFiller = 2147483647;

    // --- Initial data, reference lists and link upkeep ---
    void GetAllDataForManager(TPaginationType PaginationType, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Takes no pagination type, unlike GetAllDataForManager: the choice of local paging lies in
    // the method called and not in an argument.
    void GetAllDataForLocalPagination(TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The one request of this section that defaults to mptMiddle; the others here go out as
    // mptHigh unless the caller says otherwise.
    void GetServerName(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                       int RepeatCount = 1);
    void GetServerTime(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                       int RepeatCount = 1);
    // Defaults to a RepeatCount of 3, where the other requests of this section use 1. A caller
    // that passes its own Priority keeps the 3 unless it also gives a count.
    void Ping(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void GetTradeRules(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                       int RepeatCount = 1);
    void GetSymbolGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                         int RepeatCount = 1);
    void GetHolidays(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                     int RepeatCount = 1);
    void GetOptionsSettings(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                            int RepeatCount = 1);
    void GetOptionsAliasTypeName(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                 int RepeatCount = 1);
    void GetAllOptionPositions(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                               int RepeatCount = 1);
    // NotSendQuotes is a negative flag and is true by default, so false is the value that has to
    // be asked for. It comes after RepeatCount, and a bool converts silently to int: a call with
    // (Handler, mptHigh, false) sets RepeatCount to 0 and leaves the flag true, while (Handler,
    // mptHigh, 1, false) does clear the flag.
    void GetLastQuotes(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                       int RepeatCount = 1, bool NotSendQuotes = true);
    // Sends the names of one snapshot of the list; the list is not kept.
    void SubscriptionToSymbols(const TThreadedSymbolsList& SymbolsList, TRequestAnswerHandler OnAnswer,
                               TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void GetMarketState(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                        int RepeatCount = 1);
    void GetMarketDepth(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                        int RepeatCount = 1);
    void GetPrototypeServers(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 1);
    // Starting the collection and reading it are two separate requests, each with its own answer
    // handler. Neither method returns a state to the caller, so a caller that depends on the start
    // has to wait for this request's answer before it calls GetStatistic.
    void BeginCollectStatistic(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                               int RepeatCount = 1);
    void GetStatistic(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                      int RepeatCount = 1);

    // --- Trading ---
    void OpenPosition(const TOpenPositionParams& Active, TRequestAnswerHandler OnAnswer,
                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                      bool IsAutotrading = false, const QString& AlgoSyncFuncGUID = QString(),
                      bool IsAlgoRequest = false, bool IsUseManagerPrice = false);
    // The arguments are loose values and not a record, so the compiler catches few mistakes in
    // their order: Volume, ClosePrice, TakeProfit and StopLoss are all double. MaxDeviation is an
    // int between two prices, so a double passed there loses its fraction, 1.5 becoming 1.
    // PositionType is a quint8, so larger numbers wrap, 300 becoming 44.
    void ClosePosition(int ClientID, int PositionID, double Volume, const QString& SymbolName,
                       quint8 PositionType, double ClosePrice, int MaxDeviation, double TakeProfit,
                       double StopLoss, TRequestAnswerHandler OnAnswer,
                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                       bool IsAutotrading = false, const QString& AlgoSyncFuncGUID = QString(),
                       bool IsAlgoRequest = false, bool IsUseManagerPrice = false);
    // The optional tail is shorter than that of OpenPosition and ClosePosition: AlgoSyncFuncGUID
    // follows RepeatCount directly, with no IsAutotrading before it and no IsUseManagerPrice at
    // the end. An argument list copied from those methods does not fit here.
    void OpenPendingOrder(const TPendingOrderParams& LimitOrder, TRequestAnswerHandler OnAnswer,
                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                          const QString& AlgoSyncFuncGUID = QString(), bool IsAlgoRequest = false);
    // OrderNumber names the existing order and LimitOrder holds its values. There is no separate
    // client argument as in DeleteDelayedOrder, so a client number can only come from LimitOrder.
    void ChangePendingOrder(int OrderNumber, const TPendingOrderParams& LimitOrder,
                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                            int RepeatCount = 1, const QString& AlgoSyncFuncGUID = QString(),
                            bool IsAlgoRequest = false);
    // The client comes first and the order second, both as int, so swapped arguments still
    // compile. DeleteDelayedOrder(57, 1200, Handler) is order 1200 of client 57.
    void DeleteDelayedOrder(int ClientID, int OrderNumber, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                            const QString& AlgoSyncFuncGUID = QString(), bool IsAlgoRequest = false);
    // The identifiers travel as Double values.
    void Broker_ChangePosition(double PositionID, double TargetClientID, double TakeProfit, double StopLoss,
                               TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                               int RepeatCount, double Volume, double OpenPrice, TDateTime OpenDate,
                               double Commisson, double Swap, bool IsAdjustMargin);
    // The first four arguments are those of Broker_ChangePosition, but the volume, open price,
    // open date, commission and swap are absent, so only the two protective levels can be given
    // here. Both must be passed in each call: to move one, pass the present value of the other.
    // The IDs are double, which holds any 32-bit int exactly, so passing an int loses nothing.
    void Client_ChangePosition(double PositionID, double TargetClientID, double TakeProfit, double StopLoss,
                               TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                               int RepeatCount = 1, const QString& AlgoSyncFuncGUID = QString(),
                               bool IsAlgoRequest = false);
    // The two setting numbers are both int and stand side by side: OptionSettingParamsID first,
    // then OptionSettingID. Swapped values compile and would name other settings.
    void OpenOptionPosition(const TOptionPosition& OptionPosition, int OptionSettingParamsID,
                            int OptionSettingID, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Takes client and position only, with no price and no time, so the caller has no say in the
    // values the option is closed at.
    void CloseOptionPosition(int ClientID, int PositionID, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Has exactly the signature of CloseOptionPosition, so only the method name separates closing
    // from deleting. The compiler gives no warning when one is used for the other.
    void DeleteOptionPosition(int ClientID, int PositionID, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Works on a period and names no client, so the call cannot be narrowed to one account. The
    // start date comes first. RepeatCount defaults to 3, against 1 for Broker_RecoverToPosition.
    void Broker_RecoverAssets(TDateTime StartDate, TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 3);
    // The operation's number is the whole argument; neither the client nor the values of the
    // position to be restored can be passed along.
    void Broker_RecoverToPosition(int OperationID, TRequestAnswerHandler OnAnswer,
                                  TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);

    // --- Accounts ---
    void Broker_OpenCountAndAddToGroups(const TRealClientParams& NewClient, TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                                        const QString& MasterAccountID = QString(),
                                        const QString& MasterAccountFund = QString());
    // ClientID says which account is meant and NewClient what its data shall be. The same record
    // type serves Broker_OpenCountAndAddToGroups, which has no number to pass because the account
    // does not exist yet.
    void Broker_ChangeClientData(int ClientID, const TRealClientParams& NewClient,
                                 TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                 int RepeatCount = 1);
    // The default priority is mptMiddle, while Broker_DeleteMultipleAccounts uses mptHigh.
    // Replacing a loop of single deletes by one call for the list therefore changes the priority
    // as well, unless the caller passes it.
    void Broker_DeleteClient(int ClientID, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // Sorts the caller's IDs ascending, in place, before sending them.
    void Broker_DeleteMultipleAccounts(QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Sorts the caller's IDs ascending, in place, before sending them.
    void Broker_MoveAccountsToGroup(QList<int>& IDs, int GroupID, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Add is not part of the message.
    void Broker_AddRemoveTraderToGroup(int TraderID, int GroupID, bool Add, TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The old password precedes the new one and both are QString, so a swap compiles.
    // IsInvestorPassword has no default: the caller must always decide which of the two passwords
    // of the login is meant. RepeatCount defaults to 3, unlike the other methods here that change
    // an account.
    void ChangePassword(int Login, const QString& OldPassword, const QString& NewPassword,
                        bool IsInvestorPassword, TRequestAnswerHandler OnAnswer,
                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Takes the list as const, so the caller's order stays as it is. Broker_DeleteMultipleAccounts
    // and Broker_MoveAccountsToGroup need a modifiable list and sort it, so a temporary or const
    // list that works here cannot be given to them.
    void Broker_RestoreAccounts(const QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Has the same signature as Broker_RestoreAccounts, but the numbers are those of groups. Both
    // are plain int lists, so nothing in the types keeps account numbers out of this call.
    void Broker_RestoreGroups(const QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Selects the group by its name and not by its number, unlike Broker_GetGroupInfo and the
    // report requests that take a GroupID.
    void Broker_GetArchivedAccounts(const QString& GroupName, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_GetArchivedGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                  int RepeatCount = 1);
    // This and the next two requests read one client's data and default to a RepeatCount of 3.
    // GetClientData and GetTraderGroup also read by client but default to 1.
    void GetClientAssets(int ClientID, TRequestAnswerHandler OnAnswer,
                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void GetClientLimitOrders(int ClientID, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void GetClientRights(int ClientID, TRequestAnswerHandler OnAnswer,
                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Carries only the application data and no account number, so a caller learns about the new
    // account from the answer and not from the call.
    void Client_OpenDemoAccount(const TDemoAccountParameters& DemoAccountParameters,
                                TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                int RepeatCount = 1);
    void GetClientData(int ClientID, TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                       int RepeatCount = 1);
    void GetTraderGroup(int ClientID, TRequestAnswerHandler OnAnswer,
                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);

    // --- Groups and manager logins ---
    void Broker_CreateGroup(const TGroupRecord& Group, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // There is no separate GroupID, so the group to change can only be identified by what Group
    // holds. Fill the record from the existing group before changing fields, since a
    // default-filled record would not name it.
    void Broker_ChangeGroup(const TGroupRecord& Group, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Needs the number alone and has no argument for what becomes of the accounts in the group.
    // Moving them first is a request of its own, Broker_MoveAccountsToGroup.
    void Broker_DeleteGroup(int GroupID, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // IsManager is the last parameter and false by default, so a caller that sets it must also
    // write out Priority and RepeatCount. RepeatCount is 3 here, and writing 1 out of habit
    // changes it.
    void Broker_GetGroupInfo(int GroupID, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 3,
                             bool IsManager = false);
    // The starting groups go into the same request as the new login's data, so no second call is
    // needed to assign them. An empty GroupsIDs is accepted by the signature and gives no groups.
    void Broker_CreateBroker(const TBrokerParams& BrokerData, const QList<int>& GroupsIDs,
                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 1);
    // Has no list of groups beside the data. Groups are set with Broker_AddRemoveBrokerToGroup,
    // which replaces the whole list: a login with groups 3 and 5 that shall also get 8 needs 3, 5
    // and 8, as sending 8 alone would drop the other two.
    void Broker_ChangeBrokerData(int BrokerId, const TBrokerParams& NewBrokerParams,
                                 TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                 int RepeatCount = 1);
    void Broker_DeleteBroker(int BrokerId, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // The list replaces the groups of the manager login.
    void Broker_AddRemoveBrokerToGroup(int BrokerId, const QList<int>& GroupsIDs,
                                       TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_BrokersGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                              int RepeatCount = 1);
    // Takes no BrokerId, so a caller cannot ask for the traders of some other login through this
    // method.
    void Broker_GetAllTradersIDsOfBroker(TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void Broker_BrokerList(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                           int RepeatCount = 1);
    void Broker_GroupList(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                          int RepeatCount = 1);
    void Broker_TradersGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                              int RepeatCount = 1);
    // As in Broker_GetGroupInfo, IsManager defaults to false and is reached only by writing out
    // Priority and RepeatCount before it.
    void Broker_GetBrokerData(int BrokerId, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                              bool IsManager = false);

    // --- Symbols, symbol groups, holidays and quotes ---
    void Broker_AddSymbol(const TSymbolParams& SymbolParam, TRequestAnswerHandler OnAnswer,
                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Uses the same record as Broker_AddSymbol and no separate key, so the symbol to change has to
    // be recognisable from SymbolParam itself. Adding and changing differ only in the method
    // called.
    void Broker_ChangeSymbol(const TSymbolParams& SymbolParam, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // One block of values per element, no count before the blocks.
    void Broker_UpdateSymbolsList(const QList<TUpdateSymbolParams>& UpdateSymbolsListParams,
                                  TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                  int RepeatCount = 1, bool IsSuperManagerMode = false);
    // A symbol is addressed by its name, while symbol groups and holidays are deleted by number.
    void Broker_DeleteSymbol(const QString& SymbolName, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void Broker_AddSymbolGroup(const TSymbolGroupParam& SymbolGroupParam, TRequestAnswerHandler OnAnswer,
                               TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The group to change is given only through the record, since there is no separate number as
    // in Broker_DeleteSymbolGroup.
    void Broker_ChangeSymbolGroup(const TSymbolGroupParam& SymbolGroupParam, TRequestAnswerHandler OnAnswer,
                                  TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_DeleteSymbolGroup(int GroupID, TRequestAnswerHandler OnAnswer,
                                  TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void Broker_AddHoliday(const THolidayParam& HolidayParam, const QList<int>& SymbolGroupsIDs,
                           TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                           int RepeatCount = 1);
    void Broker_ChangeHoliday(const THolidayParam& HolidayParam, const QList<int>& SymbolGroupsIDs,
                              TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                              int RepeatCount = 1);
    // Needs only the holiday's number; its symbol groups are not asked for again.
    void Broker_DeleteHoliday(int HolidayID, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // Prices in points (price times ten to the symbol's digits).
    void Broker_AddQuote(const QString& SymbolName, int PriceBid, int PriceAsk,
                         TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                         int RepeatCount = 1);
    // The hedge parameters have a request of their own, so they can be changed without sending a
    // full TSymbolParams through Broker_ChangeSymbol.
    void Broker_ChangeSymbolHedgeParams(const TSymbolHedgeParams& SymbolHedgeParams,
                                        TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Takes no symbol name, so the request cannot be limited to one symbol. A caller interested in
    // a single symbol has to pick it out of the answer.
    void Broker_GetSymbolHedgeParams(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                     int RepeatCount = 1);

    // --- Option settings, option deals and the risk desk ---
    void Manager_AddOptionSettings(const TOptionSettings& OptionSettings, TRequestAnswerHandler OnAnswer,
                                   TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The setting to change is known only from OptionSettings, as there is no separate number.
    // Manager_DeleteOptionSettings, in contrast, takes the number and no record.
    void Manager_ChangeOptionSettings(const TOptionSettings& OptionSettings, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The number is a qint64 here, but OpenOptionPosition takes its setting numbers as int. Values
    // up to 2147483647 pass through both unchanged; a larger one fits only here.
    void Manager_DeleteOptionSettings(qint64 OptionSettingsID, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // The array has four elements in every call, and an element the caller leaves alone is a null
    // QString and not the present alias. To rename one type, fill in the current names of the
    // other three as well. The index is the value of TOptionType, so element 2 belongs to the type
    // with the value 2.
    void Manager_ChangeOptionAliasName(const TOptionTypeArray& OptionAliasNames,
                                       TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Manager_AddOptionDeal(const TOptionDeal& OptionDeal, TRequestAnswerHandler OnAnswer,
                               TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // The deal is identified by the record alone, as with the option settings above. TOptionDeal
    // is only declared in this header, so the caller needs its definition to fill one.
    void Manager_ChangeOptionDeal(const TOptionDeal& OptionDeal, TRequestAnswerHandler OnAnswer,
                                  TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void Manager_DeleteOptionDeal(qint64 OptionDealID, TRequestAnswerHandler OnAnswer,
                                  TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // GroupID and TraderID are both int but stand on either side of the dates, and the three text
    // conditions follow in the order symbol, period, option type. Period is text here, a
    // TPeriodCode in GetQuoteArchive and an int in Manager_UpdateArchiveFromFile, so the values
    // cannot simply be handed from one to another. No condition has a default: each has to be
    // given.
    void Manager_GetAllOptionDealsByFilter(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                           int TraderID, const QString& SymbolName, const QString& Period,
                                           const QString& TypeOption, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Selects by group name, while the other group reports of this class take a GroupID. The text
    // is sent by the caller's choice and not looked up here.
    void Manager_GetRiskDeskAccounts(const QString& GroupName, TDateTime StartDate, TDateTime FinishDate,
                                     TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                     int RepeatCount = 3);
    // Covers a period without any group or account condition. The grouping and order of the result
    // are part of the request, so changing them in the view takes a new request with a new
    // RiskDeskSymbolsGroupByOrder.
    void Manager_GetRiskDeskSymbols(TDateTime StartDate, TDateTime FinishDate,
                                    const TRiskDeskSymbolsGroupByOrder& RiskDeskSymbolsGroupByOrder,
                                    TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                    int RepeatCount = 3);
    // Offers the group and period conditions of Manager_GetAllOptionDealsByFilter without the
    // trader, symbol, period and type ones. RepeatCount is 1 here and 3 there.
    void Manager_GetAllOptionDealsByGroupAndDate(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                                 TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority = mptHigh,
                                                 int RepeatCount = 1);
    // The trader's number comes before the dates, as the group's number does in the group
    // requests. Both are plain int, so the method name alone tells which kind of number is
    // expected.
    void GetOptionDealsByTrader(int TraderID, TDateTime StartDate, TDateTime FinishDate,
                                TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                int RepeatCount = 1);
    // TraderID is not part of the message.
    void GetOptionPositionsByTrader(int TraderID, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);

    // --- Deposits, balance operations and closed operations ---
    void Broker_ClientMoneyInOut(int ClientID, TDateTime DateOfAction, double Money, const QString& Comment,
                                 quint8 StatusID, TRequestAnswerHandler OnAnswer,
                                 TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The only request of the class whose RepeatCount defaults to 2. The deposit is identified by
    // the record itself, while Broker_DeleteDeposit takes its number.
    void Broker_ChangeDeposit(const TDeposit& Deposit, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 2);
    void Broker_DeleteDeposit(int DepositID, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // TraderID is passed beside the record because a new operation has to be assigned to an
    // account. Broker_ChangeOperation has no such argument and works from the record alone.
    void Broker_AddOperation(const TOperation& Operation, int TraderID, TRequestAnswerHandler OnAnswer,
                             TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void Broker_ChangeOperation(const TOperation& Operation, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // Needs the operation's number only. Balance operations have their own request,
    // Broker_DeleteDeposit, and both take a plain int, so a deposit's number passed here compiles.
    void Broker_DeleteOperation(int OperationID, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void GetClientDepositOperations(int ClientID, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Two bool flags close the list, IsTraderRequest before IsAlgoRequest. To set only the second,
    // a caller has to write all that precedes it: mptHigh, 3, false, true. Leaving out the false
    // would set IsTraderRequest instead.
    void GetOperationHistory(int ClientID, TDateTime StartDate, TDateTime FinishDate,
                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 3, bool IsTraderRequest = false, bool IsAlgoRequest = false);
    // Has the flags of GetOperationHistory but no dates, so a period cannot be asked for and any
    // narrowing by time is left to the receiver of the answer.
    void GetClientExecutedOrders(int ClientID, TRequestAnswerHandler OnAnswer,
                                 TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3,
                                 bool IsTraderRequest = false, bool IsAlgoRequest = false);
    // This and the next two requests select by manager login and not by client, although both
    // numbers are int. They carry no period; the group and date variants under the reports do.
    void Broker_GetAllOperations(int BrokerId, TRequestAnswerHandler OnAnswer,
                                 TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_GetAllDeposits(int BrokerId, TRequestAnswerHandler OnAnswer,
                               TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_GetAllExecutedLimitOrders(int BrokerId, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_GetAllHedgeOperations(TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The per-client counterpart of Broker_GetAllHedgeOperations.
    void Broker_HedgeOperations(int ClientID, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);

    // --- Server paging and bulk loads ---
    void Broker_GetPaginationOfTradersData(const TPaginationSortSave& PaginationSort, TTableName TableName,
                                           TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // Has no TTableName, unlike the requests for traders, operations and sums. What goes beyond
    // paging and sorting is given through AdditionalParameters, which must be passed even when
    // nothing extra is wanted.
    void Broker_GetPaginationOfPositionsData(const TPaginationSortSave& PaginationSort,
                                             TPaginationAdditionalParametersSet AdditionalParameters,
                                             TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // IsInCurrency takes the place that AdditionalParameters has for ordinary positions. It has no
    // default, so the caller always decides the unit of the result.
    void Broker_GetPaginationOfHedgePositionsData(const TPaginationSortSave& PaginationSort,
                                                  bool IsInCurrency, TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority = mptHigh,
                                                  int RepeatCount = 1);
    // With the "today" period (DateComboIndex 0) the end date is the current time (CurrentDateTime).
    void Broker_GetPaginationOfOperationsByGroupAndDate(const TPaginationSortSave& PaginationSort,
                                                        TTableName TableName, TRequestAnswerHandler OnAnswer,
                                                        TMessagePriorityTypes Priority = mptHigh,
                                                        int RepeatCount = 1);
    // Should be called with the same PaginationSort and TableName as the page it accompanies,
    // since the sums are a separate request and nothing here links the two answers.
    void Broker_GetPaginationAccountsSums(const TPaginationSortSave& PaginationSort, TTableName TableName,
                                          TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The numbers are read while the message is built, before the call returns, so the caller may
    // change or discard the list right afterwards. The same holds for the other requests below
    // that take TradersIDs.
    void Broker_GetPositionsForIDTraders(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void Broker_GetOrdersForIDTraders(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void Broker_GetOnlineForIDTraders(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void Broker_GetHedgedAssetsForIDTraders(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void Broker_GetTradersDataByArrayID(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // IsManager defaults to true here, but to false in Broker_GetGroupInfo and
    // Broker_GetBrokerData. A caller that relies on the defaults therefore sends different flags
    // from one method to the other. Otherwise the arguments are those of
    // Broker_GetTradersDataByArrayID.
    void Broker_GetPartOfTradersData(const QList<int>& TradersIDs, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                                     bool IsManager = true);
    // Loads without a list of traders; Broker_GetPositionsForIDTraders is the one to use for a
    // known set. This and Broker_GetAllOrders default to a RepeatCount of 3, the online and hedged
    // loads after them to 1.
    void Broker_GetAllAssets(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 3);
    void Broker_GetAllOrders(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 3);
    void Broker_GetOnlineClients(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                 int RepeatCount = 1);
    void Broker_GetAllHedgedAssets(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                   int RepeatCount = 1);
    // One client's share of what Broker_GetAllHedgedAssets asks for; for several clients
    // Broker_GetHedgedAssetsForIDTraders needs one request where this needs one per client.
    void Broker_GetHedgedAssets(int ClientID, TRequestAnswerHandler OnAnswer,
                                TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);

    // --- Reports ---
    void Broker_GetGroupsSums(TDateTime StartDate, TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // AccountCount: accounts of the report already held.
    void Broker_GetPartAccountsSumsReport(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                          int AccountCount, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // DealsCount: closed deals already held.
    void Broker_GetPartOfOperationsByGroupAndDate(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                                  int DealsCount, TRequestAnswerHandler OnAnswer,
                                                  TMessagePriorityTypes Priority = mptHigh,
                                                  int RepeatCount = 1);
    // Asks for the report without a count of accounts already held, so it cannot continue one that
    // has arrived in part. Broker_GetPartAccountsSumsReport takes the same group and period plus
    // that count.
    void Broker_GetAccountsSums(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                int RepeatCount = 1);
    // The counterpart of Broker_GetPartOfOperationsByGroupAndDate without DealsCount: a caller
    // that already holds some of the operations has no way to say so here.
    void Broker_GetAllOperationsByGroupAndDate(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                               TRequestAnswerHandler OnAnswer,
                                               TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Manager_GetAllDealsByGroupAndDate(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                           TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);

    // --- Server administration ---
    void Broker_GetMainSettings(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                                int RepeatCount = 3);
    // The settings carry credentials: they go into the message only, never into a log.
    void Broker_ApplyMainSettings(const TServerMainSettingsInfo& ServerMainSettingsInfo,
                                  TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                                  int RepeatCount = 1);
    // In this section the requests that read default to a RepeatCount of 3 and those that change
    // something, this one included, to 1. Keep that split when adding a method.
    void Broker_RestartServer(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                              int RepeatCount = 1);
    void Broker_GetMonitorParameters(TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 3);
    void Broker_GetAllDataFeeds(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                                int RepeatCount = 3);
    // A new feed is given by address and port alone. The block name that Broker_EditDataFeed and
    // Broker_DelDataFeed use as their key is not an argument here, so the caller does not choose
    // it.
    void Broker_AddDataFeed(const QString& IP, int Port, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    // The block name selects the feed and comes before the address. Both are QString, so a swap
    // compiles. Address and port are both required, so to change the port the present address has
    // to be sent again.
    void Broker_EditDataFeed(const QString& VZTServerBlockName, const QString& IP, int Port,
                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                             int RepeatCount = 1);
    void Broker_DelDataFeed(const QString& VZTServerBlockName, TRequestAnswerHandler OnAnswer,
                            TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_GetAllowedBrokersIPs(TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 3);
    void Broker_AddAllowedBrokersIPs(const QString& FirstIP, const QString& LastIP,
                                     TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                                     int RepeatCount = 1);
    // The number selects the range and the two addresses give its new bounds, first before last.
    // Both bounds are required even if only one changes.
    void Broker_EditAllowedBrokersIPs(int IPsDiapasonID, const QString& FirstIP, const QString& LastIP,
                                      TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Broker_DelAllowedBrokersIPs(int IPsDiapasonID, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1);
    void Manager_AddPrototypeServer(const QString& ServerName, const QString& ServerAddress,
                                    TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    // Name and address are both required and both QString, in that order. To change only one of
    // them, pass the present value of the other.
    void Manager_EditPrototypeServer(int PrototypeServerID, const QString& ServerName,
                                     const QString& ServerAddress, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void Manager_DeletePrototypeServer(int PrototypeServerID, TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 1);
    void GetJournalFilesInfo(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                             int RepeatCount = 3);
    // The file name is the only key; there is no offset or length, so a part of a file cannot be
    // asked for.
    void GetJournalFile(const QString& FileName, TRequestAnswerHandler OnAnswer,
                        TMessagePriorityTypes Priority = mptMiddle, int RepeatCount = 3);

    // --- Quote archive ---
    void Broker_ReloadArchive(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptMiddle,
                              int RepeatCount = 1);
    // The selective form of Broker_ReloadArchive. The defaults differ as well: mptHigh and 3 here,
    // against mptMiddle and 1 for the reload without a list.
    void Manager_ReloadArchiveBySymbols(const QStringList& Symbols, TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Called on the file-import thread.
    void Manager_UpdateArchiveFromFile(const QString& SymbolName, int Period,
                                       bool UpdateD1WithSynchronization, TDateTime StartDate,
                                       TDateTime FinishDate, const QList<TArchiveQuote>& QuotesArray,
                                       TRequestAnswerHandler OnAnswer,
                                       TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Port is text here but an int in Broker_AddDataFeed. Symbols and Periods are two independent
    // lists with no pairing by index: a single period cannot be given for one symbol and withheld
    // from another in the same request, which takes two calls.
    void Manager_UpdateArchiveFromServer(const QString& Host, const QString& Port, TDateTime StartDate,
                                         TDateTime FinishDate, int TimeDifference, bool UpdateD1ByH1,
                                         const QStringList& Symbols, const QList<int>& Periods,
                                         TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Dates, symbols and periods are all required, so clearing everything cannot happen through an
    // omitted argument. As in Manager_UpdateArchiveFromServer, the two lists are not paired with
    // each other.
    void Manager_ClearArchive(TDateTime StartDate, TDateTime FinishDate, const QStringList& SymbolsArray,
                              const QList<int>& PeriodsArray, TRequestAnswerHandler OnAnswer,
                              TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    // Carries no number or symbol that would single out one update or clearing, so a caller cannot
    // choose which one to stop.
    void Manager_StopUpdateOrClearArchive(TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 3);
    void GetArchiveState(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                         int RepeatCount = 1);
    // Both hand their request to the archive connection unchanged.
    void GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                         TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                         TMessagePriorityTypes Priority = mptHigh, int RepeatCount = 1,
                         bool IsBacktesting = false);
    // Asks for a number of candles instead of a period of time. The compiler picks the overload by
    // the arguments: one int before the handler leads here, two dates to the other. This form has
    // no IsBacktesting flag.
    void GetQuoteArchive(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                         TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority = mptHigh,
                         int RepeatCount = 1);

    // Seconds since 1 January 1970 00:00 of a date-time, without any time-zone shift, rounded to
    // whole seconds (the main settings' backup time travels this way).
    static qint64 DateTimeToUnixSeconds(TDateTime Value);

protected:
    // Takes ownership of Request. Called on the caller's thread; must not block.
    virtual void PushRequest(TCallbackedMessage* Request) = 0;

    // The archive connection's two requests.
    virtual void ArchiveGetQuoteArchive(const QString& SymbolName, TPeriodCode Period, TDateTime StartDate,
                                        TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                        TMessagePriorityTypes Priority, int RepeatCount,
                                        bool IsBacktesting) = 0;
    // Has a name of its own where the public side uses an overload, so a derived class overrides
    // it without hiding the request by dates. It has no default arguments: the caller passes on
    // the priority and count it was given.
    virtual void ArchiveGetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period, int CandleCount,
                                            TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                            int RepeatCount) = 0;

    // The local date and time; a seam for tests.
    virtual TDateTime CurrentDateTime() const;

    // A fresh random filler from 0 to 2147483646.
    static qint32 RandomFiller();

    // Builds the message (without values: the code-only message) and its pending request and
    // hands it to PushRequest.
    void Queue(int Code, int AnswerCode, const QVariantList& Values, TRequestAnswerHandler OnAnswer,
               TMessagePriorityTypes Priority, int RepeatCount, bool IsAlgoRequest = false);

private:
    // Alive while this link is: a request the send gate kept goes through it only then.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
