// Account, group and manager-login requests.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

#include <algorithm>

using namespace ServerRequestValues;
using namespace Unit_QueryTypes;

namespace {
// The personal data of an account, in the server's order (index, address, e-mail), not the record's.
template <class TParams> void AppendPersonalData(QVariantList& Values, const TParams& P) {
    Values << String(P.Name) << String(P.Patronimic) << String(P.Surname) << String(P.Country)
           << String(P.Region) << String(P.City) << String(P.Index) << String(P.Address) << String(P.EMail);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Accounts

void TServerRequests::Broker_OpenCountAndAddToGroups(const TRealClientParams& NewClient,
                                                     TRequestAnswerHandler OnAnswer,
                                                     TMessagePriorityTypes Priority, int RepeatCount,
                                                     const QString& MasterAccountID,
                                                     const QString& MasterAccountFund) {
    QVariantList Values;
    AppendPersonalData(Values, NewClient);
    Values << Int32(NewClient.Deposit) << Boolean(NewClient.TradingPermision) << Int32(NewClient.Delay)
           << Int32(NewClient.Leverage) << String(NewClient.Comment) << Int32(NewClient.StopOut)
           << Int32(NewClient.DepositPercent) << Int32(NewClient.MinDeposit)
           << Int32(NewClient.MaxOrdersCount) << Int32(NewClient.GroupID)
           << Byte(quint8(NewClient.HedgeStrategyID)) << Boolean(NewClient.SpendBonuses)
           << Byte(quint8(NewClient.PriceStrategy)) << String(NewClient.ClientPassword)
           << String(MasterAccountID) << String(MasterAccountFund) << Boolean(NewClient.ShowBonuses)
           << Int32(NewClient.TradeWithRobots) << String(NewClient.InvestorPassword)
           << Byte(quint8(NewClient.AllowAuthorization));
    Queue(1078, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeClientData(int ClientID, const TRealClientParams& NewClient,
                                              TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                              int RepeatCount) {
    // Neither the deposit nor a password; price strategy before hedge strategy here.
    QVariantList Values{Int32(ClientID)};
    AppendPersonalData(Values, NewClient);
    Values << Boolean(NewClient.TradingPermision) << Int32(NewClient.Delay) << Int32(NewClient.Leverage)
           << String(NewClient.Comment) << Int32(NewClient.StopOut) << Int32(NewClient.DepositPercent)
           << Int32(NewClient.MinDeposit) << Int32(NewClient.MaxOrdersCount)
           << Byte(quint8(NewClient.PriceStrategy)) << Byte(quint8(NewClient.HedgeStrategyID))
           << Boolean(NewClient.SpendBonuses) << Int32(NewClient.GroupID) << Boolean(NewClient.ShowBonuses)
           << Int32(NewClient.TradeWithRobots) << Byte(quint8(NewClient.AllowAuthorization));
    Queue(1062, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteClient(int ClientID, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1075, 0, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteMultipleAccounts(QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    std::sort(IDs.begin(), IDs.end());
    QVariantList Values;
    AppendCountedIDs(Values, IDs);
    Queue(1164, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_MoveAccountsToGroup(QList<int>& IDs, int GroupID, TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority, int RepeatCount) {
    std::sort(IDs.begin(), IDs.end());
    QVariantList Values{Int32(GroupID)};
    AppendCountedIDs(Values, IDs);
    Queue(1162, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddRemoveTraderToGroup(int TraderID, int GroupID, bool Add,
                                                    TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1090, 0, {Int32(TraderID), Int32(GroupID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::ChangePassword(int Login, const QString& OldPassword, const QString& NewPassword,
                                     bool IsInvestorPassword, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2003, 0, {Int32(Login), String(OldPassword), String(NewPassword), Boolean(IsInvestorPassword)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_RestoreAccounts(const QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                                             TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values;
    AppendCountedIDs(Values, IDs);
    Queue(1145, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_RestoreGroups(const QList<int>& IDs, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values;
    AppendCountedIDs(Values, IDs);
    Queue(1149, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetArchivedAccounts(const QString& GroupName, TRequestAnswerHandler OnAnswer,
                                                 TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1146, 0, {String(GroupName)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetArchivedGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                               int RepeatCount) {
    Queue(1148, 0, {Int32(cMaxIntFiller)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientAssets(int ClientID, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2014, 16, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientLimitOrders(int ClientID, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2015, 18, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientRights(int ClientID, TRequestAnswerHandler OnAnswer,
                                      TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2022, 36, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Client_OpenDemoAccount(const TDemoAccountParameters& DemoAccountParameters,
                                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                             int RepeatCount) {
    const TDemoAccountParameters& P = DemoAccountParameters;
    QVariantList Values;
    AppendPersonalData(Values, P);
    Values << Double(P.Deposit) << Int32(P.Delay) << Int32(P.Leverage) << Int32(P.GroupID);
    Queue(cOpenDemoAccountRequest, 25, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetClientData(int ClientID, TRequestAnswerHandler OnAnswer,
                                    TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2013, 19, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::GetTraderGroup(int ClientID, TRequestAnswerHandler OnAnswer,
                                     TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(2030, 65, {Int32(ClientID)}, std::move(OnAnswer), Priority, RepeatCount);
}

// ---------------------------------------------------------------------------------------------
// Groups and manager logins

void TServerRequests::Broker_CreateGroup(const TGroupRecord& Group, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    // Minimum option sum before the maximum, the reverse of the record.
    Queue(1082, 0,
          {String(Group.Name), String(Group.Description), String(Group.DepositCurrency),
           Byte(quint8(Group.PositionStep)), Boolean(Group.GroupIsDemo), Int32(Group.MinOptionSum),
           Int32(Group.MaxOptionSum), Int32(Group.OptionSumLevel1), Int32(Group.OptionSumLevel2),
           Int32(Group.OptionSumLevel3), Boolean(Group.OptionEqualityPrices), Boolean(Group.TradeWithRobots),
           Boolean(Group.TradingInMoney)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeGroup(const TGroupRecord& Group, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    // GroupIsDemo cannot change.
    Queue(1091, 0,
          {Int32(Group.ID), String(Group.Name), String(Group.Description), String(Group.DepositCurrency),
           Byte(quint8(Group.PositionStep)), Int32(Group.MinOptionSum), Int32(Group.MaxOptionSum),
           Int32(Group.OptionSumLevel1), Int32(Group.OptionSumLevel2), Int32(Group.OptionSumLevel3),
           Boolean(Group.OptionEqualityPrices), Boolean(Group.TradeWithRobots),
           Boolean(Group.TradingInMoney)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteGroup(int GroupID, TRequestAnswerHandler OnAnswer,
                                         TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1083, 0, {Int32(GroupID)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetGroupInfo(int GroupID, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount, bool IsManager) {
    QVariantList Values{Int32(GroupID)};
    if (IsManager)
        Values << Boolean(true);
    Queue(1077, 35, Values, std::move(OnAnswer), Priority, RepeatCount);
}

namespace {
// The seventeen rights flags that 1084 and 1086 send in the same order (bTrade before bChangeAccount).
void AppendManagerRights(QVariantList& Values, const TBrokerParams& B) {
    Values << Boolean(B.bObserve);
    Values << Boolean(B.bCreateAccount);
    Values << Boolean(B.bDeleteAccount);
    Values << Boolean(B.bInOutMoney);
    Values << Boolean(B.bChangeDepositOperation);
    Values << Boolean(B.bDeleteDepositOperation);
    Values << Boolean(B.bTrade);
    Values << Boolean(B.bChangeAccount);
    Values << Boolean(B.bEMail);
    Values << Boolean(B.bHedge);
    Values << Boolean(B.bAddOperation);
    Values << Boolean(B.bChangeOperation);
    Values << Boolean(B.bDeleteOperation);
    Values << Boolean(B.bAdministration);
    Values << Boolean(B.bChangeSymbols);
    Values << Boolean(B.bIPControl);
    Values << Boolean(B.bExportToHTML);
}

} // namespace

void TServerRequests::Broker_CreateBroker(const TBrokerParams& BrokerData, const QList<int>& GroupsIDs,
                                          TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                          int RepeatCount) {
    const TBrokerParams& B = BrokerData;
    // bTrade before bChangeAccount; the password after the seventeenth flag.
    QVariantList Values{String(B.Name)};
    AppendManagerRights(Values, B);
    Values << String(B.Password) << Boolean(B.bShowContacts) << Boolean(B.bAddQuote)
           << Int32(qint32(GroupsIDs.size()));
    for (int GroupID : GroupsIDs)
        Values << Int32(GroupID) << Byte(0);
    Queue(1084, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_ChangeBrokerData(int BrokerId, const TBrokerParams& NewBrokerParams,
                                              TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                              int RepeatCount) {
    const TBrokerParams& B = NewBrokerParams;
    // The groups follow in request 1089.
    QVariantList Values{Int32(BrokerId), String(B.Name), String(B.Password)};
    AppendManagerRights(Values, B);
    Values << Boolean(B.bShowContacts) << Boolean(B.bAddQuote);
    Queue(1086, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_DeleteBroker(int BrokerId, TRequestAnswerHandler OnAnswer,
                                          TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1085, 0, {Int32(BrokerId)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_AddRemoveBrokerToGroup(int BrokerId, const QList<int>& GroupsIDs,
                                                    TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    QVariantList Values{Int32(BrokerId), Int32(qint32(GroupsIDs.size()))};
    for (int GroupID : GroupsIDs)
        Values << Int32(GroupID) << Int32(cMaxIntFiller);
    Queue(1089, 0, Values, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_BrokersGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1092, 47, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllTradersIDsOfBroker(TRequestAnswerHandler OnAnswer,
                                                      TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1103, 8, {Byte(0)}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_BrokerList(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                        int RepeatCount) {
    Queue(1087, 45, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GroupList(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                       int RepeatCount) {
    Queue(1088, 46, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_TradersGroups(TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1093, 48, {Int32(RandomFiller())}, std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetBrokerData(int BrokerId, TRequestAnswerHandler OnAnswer,
                                           TMessagePriorityTypes Priority, int RepeatCount, bool IsManager) {
    QVariantList Values{Int32(BrokerId)};
    if (IsManager)
        Values << Boolean(true);
    Queue(1076, 34, Values, std::move(OnAnswer), Priority, RepeatCount);
}
