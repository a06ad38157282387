// Report requests: group and account sums, and operations and deals by group and date.

#include "NetworkLayer/Unit_ServerRequests.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"

using namespace ServerRequestValues;

// Turns report parameters into typed value lists and hands each to Queue with its request number.
// Each method is a single step with no state of its own: values are placed by position, the answer
// handler is moved on, and priority and repeat count pass through unchanged. Except for the group
// sums here, which take only a period, the lists start with a group ID and the two dates. The
// dates are not checked or swapped, so callers must pass start before finish.
void TServerRequests::Broker_GetGroupsSums(TDateTime StartDate, TDateTime FinishDate,
                                           TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                           int RepeatCount) {
    Queue(1100, 0, {DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer), Priority, RepeatCount);
}

// Adds AccountCount as a fourth value, which Broker_GetAccountsSums does not have; the first three
// match.
void TServerRequests::Broker_GetPartAccountsSumsReport(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                                       int AccountCount, TRequestAnswerHandler OnAnswer,
                                                       TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1161, 0, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate), Int32(AccountCount)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetPartOfOperationsByGroupAndDate(int GroupID, TDateTime StartDate,
                                                               TDateTime FinishDate, int DealsCount,
                                                               TRequestAnswerHandler OnAnswer,
                                                               TMessagePriorityTypes Priority,
                                                               int RepeatCount) {
    // DealsCount goes last, after the same three values that Broker_GetAllOperationsByGroupAndDate
    // sends. It is passed on as given, with no lower or upper limit applied.
    Queue(1154, 141, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate), Int32(DealsCount)},
          std::move(OnAnswer), Priority, RepeatCount);
}

void TServerRequests::Broker_GetAccountsSums(int GroupID, TDateTime StartDate, TDateTime FinishDate,
                                             TRequestAnswerHandler OnAnswer, TMessagePriorityTypes Priority,
                                             int RepeatCount) {
    Queue(1101, 56, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

void TServerRequests::Broker_GetAllOperationsByGroupAndDate(int GroupID, TDateTime StartDate,
                                                            TDateTime FinishDate,
                                                            TRequestAnswerHandler OnAnswer,
                                                            TMessagePriorityTypes Priority, int RepeatCount) {
    // This list has the same shape as those of the account sums and the manager deals, so only the
    // two numbers passed to Queue tell the three requests apart. Take care when copying one of
    // them.
    Queue(1102, 10, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}

void TServerRequests::Manager_GetAllDealsByGroupAndDate(int GroupID, TDateTime StartDate,
                                                        TDateTime FinishDate, TRequestAnswerHandler OnAnswer,
                                                        TMessagePriorityTypes Priority, int RepeatCount) {
    Queue(1019, 94, {Int32(GroupID), DateTime(StartDate), DateTime(FinishDate)}, std::move(OnAnswer),
          Priority, RepeatCount);
}
