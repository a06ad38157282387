#pragma once

#include "NetworkLayer/unit_Messaging.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Request results, priorities and the pending request.

// Index of a request-queue level; higher is served first.
enum TMessagePriorityTypes { mptLow = 0, mptMiddle = 1, mptHigh = 2 };

// The server's verdict on a request. Each value travels as one byte of 160..228 (see
// ResultCodeToWire); the ordinals are not in wire order.
enum TRequestResult : uint8_t {
    rrFakePositionsRecoveringIsForbidden = 0,
    rrErrorOnServer,
    rrMessageWrong,
    rrSuccess,
    rrQuoteIsChanged,
    rrMarketIsClosed,
    rrNoConnection,
    rrMarginLevel,
    rrWrongPassword,
    rrAlreadyAuthorized,
    rrOperationForbidden, // 10
    rrStopLevelError,
    rrTradeForbidden,
    rrNotEnaughRigths,
    rrTooManyOrders,
    rrIpForbidden,
    rrArchiveIsNotFound,
    rrQueryProcessing,
    rrSymbolIsUsed,
    rrSymbolGroupIsUsed,
    rrCloseOnlyAllowed, // 20
    rrLongOnly,
    rrInvalidPrice,
    rrInvalidVolume,
    rrPositionFreezed,
    rrOrderAlreadyActivated,
    rrOrderAlreadyDeleted,
    rrInvalidNewPassword,
    rrOptionSettingsAlreadyExists,
    rrOptionSettingsNotExists,
    rrOptionSettingsIsUsed, // 30
    rrSymbolAlreadyExists,
    rrSymbolNotFound,
    rrArchiveIsLoading,
    rrErrorGroupStep,
    rrGroupDepositCurrency,
    rrOptionStopTimeError,
    rrSymbolGroupAlreadyExists,
    rrOptionParameterAlreadyExists,
    rrErrorDeposit,
    rrErrorMaxCountAccountExceeded, // 40
    rrErrorMaxCountGroupsExceeded,
    rrErrorMaxCountManagersExceeded,
    rrErrorGroupExists,
    rrErrorLogFileNotFound,
    rrErrorHighPositionStep,
    rrTradeWithRobotsForbidden,
    rrAccountCoveredPositionExist,
    rrGroupCoveredPositionExist,
    rrErrorBrokerRestoreAccounts,
    rrErrorTradingInMoneyPC, // 50
    rrInvalidAmount,
    rrErrorUserWasBanned,
};

constexpr int RequestResultCount = 53;
constexpr int FirstResultByte = 160; // the wire range (TErrorCode) is 160..228
constexpr int LastResultByte = 228;

// Wire byte of each value, by ordinal.
inline constexpr uint8_t WireOfResult[RequestResultCount] = {
    193, 160, 161, 162, 163, 164, 165, 166, 167, 168, 170, 171, 169, 172, 173, 174, 175, 176,
    177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 194, 192, 195, 197, 198,
    199, 200, 201, 202, 203, 204, 205, 208, 210, 213, 214, 218, 219, 220, 225, 226, 227};
// The wire byte of a value of the enumeration, for the results the link itself gives.
constexpr uint8_t WireOf(TRequestResult ResultCode) {
    return WireOfResult[ResultCode];
}

// The wire byte of a value; raises std::runtime_error "wrong request Result code" for an ordinal
// outside 0..52.
uint8_t ResultCodeToWire(TRequestResult ResultCode);
// The value of a wire byte; a byte without a value (and any byte outside 160..228) raises
// std::runtime_error "wrong error code: " and the byte in decimal.
TRequestResult WireToResultCode(int WireByte);
// The user text of the value's wire byte.
QString ResultCodeText(TRequestResult ResultCode);
// The user text of a wire byte of 160..228 (every byte has one); empty outside that range.
QString ErrorCodeText(int WireByte);
// Results the request thread delivers at once without repeating the request:
// 162, 167, 170, 174, 175, 176 and 195.
bool IsFinalResult(int WireByte);

// Opening a demo account: the one request an ending request thread still sends and delivers.
constexpr int cOpenDemoAccountRequest = 2002;

// What the answer handler receives for a wire byte. A byte without a value is delivered as the
// failure rrErrorOnServer (the handlers unlock the waiting windows and skip the request's own
// handling); Text then names the byte: "wrong error code: 190 (No such client in DB)".
struct TDeliveredResult {
    TRequestResult Result = rrErrorOnServer;
    bool HasValue = false;
    QString Text;
};
TDeliveredResult DeliveredResult(int WireByte);

// Receives the outcome of a request on the main thread. AnswerMess is null when the request has no
// answer message (result only, a refusal, or a broken answer). Neither message is owned by the
// handler.
using TRequestAnswerHandler =
    std::function<void(TBaseMessage* RequstMess, TBaseMessage* AnswerMess, TRequestResult ResultCode)>;

// How far the link got with a request, for whoever waits on it: a request freed from the queue
// before the request thread took it up (the link went while it waited behind another) was never
// sent, and its outcome is known; so was one its waiter withdrew while it was still queued.
// rpGated: it waits at the send gate (SetSendGate) for the one of its code ahead of it.
enum TRequestProgress : int { rpQueued, rpTaken, rpDropped, rpWithdrawn, rpGated };
using TRequestProgressMark = std::shared_ptr<std::atomic<int>>;
// The next request made on the calling thread reports its progress to Mark; none: no request
// made here does. A waiting window sets it just before it queues its request.
void TrackNextRequest(TRequestProgressMark Mark);
// Mark is no longer wanted for the next request made on the calling thread (none was queued).
void ForgetTrackedRequest(const TRequestProgressMark& Mark);
// The request of Mark is not to go out any more: true when it was still queued (the request thread
// will drop it unsent), false when it was taken up already (or was never queued).
bool WithdrawTrackedRequest(const TRequestProgressMark& Mark);

// The requests out on the wire that have no verdict yet, by their serial and code. A deferred result
// (43) names only a request code: it can be for a request held already or for one of these, never
// for one sent after it came. Any thread.
class TRequestsInFlight {
public:
    static TRequestsInFlight& Instance();
    void Sent(quint64 Serial, int Code);
    void Done(quint64 Serial);
    std::vector<quint64> OfCode(int Code) const;
    bool Contains(quint64 Serial) const;
    // The last request of the code that went out (its serial; 0: none yet).
    quint64 LastSent(int Code) const;
    void Clear();

private:
    mutable std::mutex FLock;
    std::map<quint64, int> FSent;
    std::map<int, quint64> FLastSent;
};

// Told of every verdict on the main thread, just before its handler runs (Handled false) and just
// after (Handled true): the record of requests the server holds enters a "Query processing" there,
// whatever sent the request. None: nobody is told.
using TVerdictHook =
    std::function<void(quint64 Serial, const TBaseMessage* Request, TRequestResult Result, bool Handled)>;
void SetVerdictHook(TVerdictHook Hook);

class TCallbackedMessage;

// The one gate every request passes on its way to the queue (the record of held requests keeps a
// second request of a code from the server while one is in its hands). Called on the queuing thread:
// true, the request goes now; false, the gate took it (Request is empty) and queues it later through
// Push, or frees it unsent. None: every request goes.
using TSendPush = std::function<void(TCallbackedMessage*)>;
using TSendGate = std::function<bool(std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push)>;
void SetSendGate(TSendGate Gate);
bool PassSendGate(std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push);

// Told, on the freeing thread, of every request freed: whether the request thread took it up to send
// it and whether its verdict was delivered (taken and not delivered: its answer was lost with the
// link). None: nobody is told.
using TRequestEndHook = std::function<void(quint64 Serial, int Code, bool Taken, bool Delivered)>;
void SetRequestEndHook(TRequestEndHook Hook);

// One pending request: the request message, what it expects back, how often it may be sent, its
// queue level and its handler. Owns the request and the answer message.
class TCallbackedMessage {
public:
    // Takes ownership of RequestMess. AnswerCode 0: the result alone answers the request; otherwise
    // an answer message follows a success result. RepeatCount < 1 is a programming error: raises
    // std::invalid_argument "can't repeat less then 0 times".
    TCallbackedMessage(std::unique_ptr<TBaseMessage> RequestMess, TRequestAnswerHandler OnAnswer,
                       TMessagePriorityTypes Priority, int RepeatCount, int AnswerCode);
    TCallbackedMessage(const TCallbackedMessage&) = delete;
    TCallbackedMessage& operator=(const TCallbackedMessage&) = delete;
    ~TCallbackedMessage(); // frees the answer, then the request

    const TRequestAnswerHandler& OnAnswer() const { return FAnswerHandler; }
    void SetOnAnswer(TRequestAnswerHandler Handler) { FAnswerHandler = std::move(Handler); }
    TBaseMessage* Request() const { return FRequestMessage.get(); }
    TBaseMessage* Answer() const { return FAnswerMessage.get(); }
    // Replaces (and frees) the previous answer.
    void SetAnswer(std::unique_ptr<TBaseMessage> Answer) { FAnswerMessage = std::move(Answer); }
    int AnswerCode() const { return FAnswerMessageCode; }
    int RepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(int Count) { FRepeatCount = Count; }

    // Calls the handler, if any, with the request, the answer and DeliveredResult(WireByte); a byte
    // without a value is logged ("FireOnAnswer: " and the text) and still delivered, as a failure.
    // Runs on the caller's thread: the request thread calls it through the main-thread helper.
    void Deliver(int WireByte);
    // The request thread takes it up to send it (it may reach the server from now on); false when its
    // waiter withdrew it first: it is dropped unsent.
    bool MarkTaken();
    // The request's own number, unique in the run.
    quint64 Serial() const { return FSerial; }
    // It waits at the send gate (true), or leaves it for the queue (false). False when its waiter
    // withdrew it meanwhile: the gate frees it unsent.
    bool MarkGated(bool Gated);
    // Its waiter's mark (none: nobody waits on it).
    const TRequestProgressMark& Progress() const { return FProgress; }

    TMessagePriorityTypes Priority;

private:
    quint64 FSerial;
    TRequestProgressMark FProgress;
    bool FTaken = false;
    bool FDelivered = false;
    TRequestAnswerHandler FAnswerHandler;
    std::unique_ptr<TBaseMessage> FRequestMessage;
    std::unique_ptr<TBaseMessage> FAnswerMessage;
    int FAnswerMessageCode;
    int FRepeatCount;
};
