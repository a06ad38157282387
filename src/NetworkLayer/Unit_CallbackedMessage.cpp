/*
 * Carries a request from its creation to its answer and translates result bytes into enum values
 * and texts. A request takes a serial and, if its thread has set one, a progress mark; MarkTaken
 * enters it among the requests in flight, and Deliver removes it and calls the handler between two
 * calls of the verdict hook. The mark is an atomic state changed by compare-and-swap, so that
 * withdrawing and taking a request exclude each other. Hooks live in locked slots and are called
 * outside the lock.
 */
#include "NetworkLayer/Unit_CallbackedMessage.h"

#include "ClientLayer/LogUnit.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// Texts by wire byte - 160.
const char* const ResultTexts[LastResultByte - FirstResultByte + 1] = {
    "Error on server",
    "Message is wrong",
    "Success",
    "Quote is changed",
    "Market closed",
    "No connection",
    "Margin level",
    "Wrong password",
    "Already authorized",
    "Trade forbidden",
    "Operation forbidden", // 170
    "Stop level",
    "Broker operation forbidden",
    "Too much orders",
    "Ip forbidden",
    "Archive is not found",
    "Query processing",
    "Symbol is used",
    "Symbol group is used",
    "Close only allowed",
    "Long only allowed", // 180
    "Invalid price",
    "Invalid volume",
    "Position freezed",
    "Order already activated",
    "Order already deleted",
    "Invalid new password",
    "Option settings already exists",
    "Option settings not exists",
    "Option settings is used",
    "No such client in DB", // 190
    "Precision mismatch",
    "Symbol not found",
    "Fake positions recovering is forbidden",
    "Symbol already exist",
    "Archive is loading",
    "Invalid terminal version",
    "Incorrect minimum lot",
    "The currency is not the same",
    "Option position can not be closed after stop time",
    "Symbol group with that name already exists", // 200
    "Option with such parameters already exists",
    "Not enough money",
    "Maximum number of accounts is exceeded",
    "Maximum number of groups is exceeded",
    "Maximum number of managers is exceeded",
    "Invalid parameter",
    "Incorrect data",
    "This group of accounts is already exists",
    "The allowed number of requests per second has been exceeded",
    "The log file was not found on the server", // 210
    "Invalid URI",
    "Incorrect parameter commandCode value",
    "Invalid Position Step",
    "Trade with robots forbidden",
    "Demo account deposit limit has been reached",
    "Trading in Investor mode is forbidden",
    "Trade on live account is forbidden",
    "Unable to delete this account as there are covered positions",
    "Unable to delete this group as there are covered positions",
    "Error when restoring an archive account", // 220
    "No such position in DB",
    "Demo/Live type mismatch",
    "Trading on this symbol is forbidden",
    "Trade type Mismatch",
    "This account is unavailable in the desktop version",
    "Invalid amount",
    "Access restricted",
    "No access rights",
};

// Ordinal by wire byte - 160, or -1 for a byte without a value.
struct TWireTable {
    int Ordinal[LastResultByte - FirstResultByte + 1];
    // Inverts WireOfResult: a result whose wire byte is 165 puts its ordinal into slot 5. Slots
    // that no result names keep -1, which is why the fill comes first.
    constexpr TWireTable() : Ordinal{} {
        for (int& O : Ordinal)
            O = -1;
        for (int I = 0; I < RequestResultCount; ++I)
            Ordinal[WireOfResult[I] - FirstResultByte] = I;
    }
};
constexpr TWireTable WireTable;

// Gives -1 both for a byte outside the range and for one inside it that has no enum value.
int OrdinalOfWire(int WireByte) {
    if (WireByte < FirstResultByte || WireByte > LastResultByte)
        return -1;
    return WireTable.Ordinal[WireByte - FirstResultByte];
}

} // namespace

uint8_t ResultCodeToWire(TRequestResult ResultCode) {
    const int Ordinal = int(ResultCode);
    // An enum can hold a cast value outside its list, which would index past the table.
    if (Ordinal < 0 || Ordinal >= RequestResultCount)
        throw std::runtime_error("wrong request Result code");
    return WireOfResult[Ordinal];
}

// Throws on an unknown byte; DeliveredResult is the variant that falls back to a value instead.
TRequestResult WireToResultCode(int WireByte) {
    const int Ordinal = OrdinalOfWire(WireByte);
    if (Ordinal < 0)
        throw std::runtime_error("wrong error code: " + std::to_string(WireByte));
    return TRequestResult(Ordinal);
}

QString ResultCodeText(TRequestResult ResultCode) {
    return ErrorCodeText(ResultCodeToWire(ResultCode));
}

// Covers bytes without an enum value too, so a text does not prove that WireToResultCode accepts
// the byte. Byte 165 reads entry 5, "No connection"; outside the range the result is a null
// string.
QString ErrorCodeText(int WireByte) {
    if (WireByte < FirstResultByte || WireByte > LastResultByte)
        return QString();
    return QString::fromLatin1(ResultTexts[WireByte - FirstResultByte]);
}

// True for just these seven bytes, which include "Query processing" (176) and "Archive is loading"
// (195). Any other byte, even one outside the range, gives false.
bool IsFinalResult(int WireByte) {
    switch (WireByte) {
    case 162:
    case 167:
    case 170:
    case 174:
    case 175:
    case 176:
    case 195:
        return true;
    default:
        return false;
    }
}

// Turns any byte into something a handler can take: an unknown one becomes rrErrorOnServer, with
// the byte kept in the text. For example, 300 gives "wrong error code: 300".
TDeliveredResult DeliveredResult(int WireByte) {
    TDeliveredResult R;
    const int Ordinal = OrdinalOfWire(WireByte);
    if (Ordinal >= 0) {
        R.Result = TRequestResult(Ordinal);
        R.HasValue = true;
        R.Text = ErrorCodeText(WireByte);
        return R;
    }
    R.Result = rrErrorOnServer;
    R.Text = QStringLiteral("wrong error code: ") + QString::number(WireByte);
    // Finds a text only for a byte inside the range that has no enum value.
    const QString Known = ErrorCodeText(WireByte);
    if (!Known.isEmpty())
        R.Text += QStringLiteral(" (") + Known + QLatin1Char(')');
    return R;
}

namespace {
// One slot per thread, so a mark can only go to a request constructed on the thread that set it.
thread_local TRequestProgressMark GNextProgress;
// The first serial is 1, which leaves 0 free for LastSent to mean "none".
std::atomic<quint64> GLastSerial{0};
// A hook is set on the main thread while the request threads may already read it.
template <class F> class THookSlot {
public:
    void Set(F Fn) {
        std::shared_ptr<const F> Next = Fn ? std::make_shared<const F>(std::move(Fn)) : nullptr;
        // Taken after Next is built and released before Next is destroyed, so the old hook's
        // destructor runs outside the lock.
        std::lock_guard<std::mutex> Guard(FLock);
        FFn.swap(Next);
    }
    // The returned pointer keeps the hook alive while the caller runs it, even if Set replaces it
    // meanwhile.
    std::shared_ptr<const F> Get() const {
        std::lock_guard<std::mutex> Guard(FLock);
        return FFn;
    }

private:
    mutable std::mutex FLock;
    std::shared_ptr<const F> FFn;
};
THookSlot<TVerdictHook>& VerdictHook() {
    static THookSlot<TVerdictHook> Hook;
    return Hook;
}
THookSlot<TSendGate>& SendGate() {
    static THookSlot<TSendGate> Gate;
    return Gate;
}
THookSlot<TRequestEndHook>& RequestEndHook() {
    static THookSlot<TRequestEndHook> Hook;
    return Hook;
}
} // namespace

TRequestsInFlight& TRequestsInFlight::Instance() {
    static TRequestsInFlight Requests;
    return Requests;
}

void TRequestsInFlight::Sent(quint64 Serial, int Code) {
    std::lock_guard<std::mutex> Guard(FLock);
    FSent[Serial] = Code;
    quint64& Last = FLastSent[Code];
    // Threads may report out of order: serial 7 arriving after 9 leaves 9 in place.
    Last = std::max(Last, Serial);
}

// Harmless when repeated, as happens when a delivered request is later destroyed. FLastSent is
// kept, so LastSent still knows a finished request.
void TRequestsInFlight::Done(quint64 Serial) {
    std::lock_guard<std::mutex> Guard(FLock);
    FSent.erase(Serial);
}

std::vector<quint64> TRequestsInFlight::OfCode(int Code) const {
    std::lock_guard<std::mutex> Guard(FLock);
    std::vector<quint64> Serials;
    for (const auto& [Serial, SentCode] : FSent)
        if (SentCode == Code)
            Serials.push_back(Serial);
    return Serials;
}

bool TRequestsInFlight::Contains(quint64 Serial) const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSent.count(Serial) != 0;
}

quint64 TRequestsInFlight::LastSent(int Code) const {
    std::lock_guard<std::mutex> Guard(FLock);
    const auto It = FLastSent.find(Code);
    return It == FLastSent.end() ? 0 : It->second;
}

void TRequestsInFlight::Clear() {
    std::lock_guard<std::mutex> Guard(FLock);
    FSent.clear();
    FLastSent.clear();
}

void SetVerdictHook(TVerdictHook Hook) {
    VerdictHook().Set(std::move(Hook));
}

void SetSendGate(TSendGate Gate) {
    SendGate().Set(std::move(Gate));
}

bool PassSendGate(std::unique_ptr<TCallbackedMessage>& Request, const TSendPush& Push) {
    const std::shared_ptr<const TSendGate> Gate = SendGate().Get();
    // Without a gate, or with a null request, the answer is true. The gate gets the owning pointer
    // by reference and can therefore take the request over.
    return !Gate || !Request || (*Gate)(Request, Push);
}

void SetRequestEndHook(TRequestEndHook Hook) {
    RequestEndHook().Set(std::move(Hook));
}

void TrackNextRequest(TRequestProgressMark Mark) {
    GNextProgress = std::move(Mark);
}

void ForgetTrackedRequest(const TRequestProgressMark& Mark) {
    // Clears the slot only if it still holds this mark, so a newer one set on this thread
    // survives.
    if (GNextProgress == Mark)
        GNextProgress.reset();
}

// Succeeds only while the request is queued or gated. Against MarkTaken the compare-and-swap lets
// one side win: once this returns true, MarkTaken returns false, and once the request is taken,
// this returns false.
bool WithdrawTrackedRequest(const TRequestProgressMark& Mark) {
    if (!Mark)
        return false;
    int Queued = rpQueued;
    if (Mark->compare_exchange_strong(Queued, rpWithdrawn))
        return true;
    int Gated = rpGated;
    return Mark->compare_exchange_strong(Gated, rpWithdrawn);
}

TCallbackedMessage::TCallbackedMessage(std::unique_ptr<TBaseMessage> RequestMess,
                                       TRequestAnswerHandler OnAnswer, TMessagePriorityTypes APriority,
                                       int RepeatCount, int AnswerCode)
    : Priority(APriority), FSerial(GLastSerial.fetch_add(1) + 1), FAnswerHandler(std::move(OnAnswer)), FRequestMessage(std::move(RequestMess)),
      FAnswerMessageCode(AnswerCode), FRepeatCount(RepeatCount) {
    // Checked before the mark is claimed, so a refused construction leaves it for the next request
    // on this thread.
    if (RepeatCount <= 0)
        throw std::invalid_argument("can't repeat less then 0 times");
    // Empties the slot as it reads it, so a single request receives the mark.
    FProgress = std::exchange(GNextProgress, nullptr);
    if (FProgress)
        FProgress->store(rpQueued);
}

TCallbackedMessage::~TCallbackedMessage() {
    TRequestsInFlight::Instance().Done(FSerial);
    // Runs for undelivered requests too, and the two flags tell the cases apart. The hook must not
    // throw, since an exception leaving a destructor ends the program.
    if (const std::shared_ptr<const TRequestEndHook> Hook = RequestEndHook().Get(); Hook && FRequestMessage)
        (*Hook)(FSerial, FRequestMessage->MessageCode, FTaken, FDelivered);
    // Freed before the request thread took it up: it never left the queue.
    int Queued = rpQueued;
    // A failed exchange writes the actual state into Queued, so the second test sees a gated
    // request. Taken and withdrawn marks stay as they are.
    if (FProgress && !FProgress->compare_exchange_strong(Queued, rpDropped) && Queued == rpGated)
        FProgress->store(rpDropped);
    FAnswerMessage.reset();
    FRequestMessage.reset();
}

bool TCallbackedMessage::MarkGated(bool Gated) {
    if (!FProgress)
        return true;
    int Was = Gated ? rpQueued : rpGated;
    // False only for a withdrawn request: after a failed exchange Was holds the real state, and
    // any other state passes unchanged.
    return FProgress->compare_exchange_strong(Was, Gated ? rpGated : rpQueued) || Was != rpWithdrawn;
}

bool TCallbackedMessage::MarkTaken() {
    int Queued = rpQueued;
    // A withdrawn request is refused before it is flagged or entered as sent. A request already
    // taken passes again.
    if (FProgress && !FProgress->compare_exchange_strong(Queued, rpTaken) && Queued == rpWithdrawn)
        return false;
    FTaken = true;
    if (FRequestMessage)
        TRequestsInFlight::Instance().Sent(FSerial, FRequestMessage->MessageCode);
    return true;
}

void TCallbackedMessage::Deliver(int WireByte) {
    const TDeliveredResult R = DeliveredResult(WireByte);
    if (!R.HasValue)
        LogError(QStringLiteral("FireOnAnswer: ") + R.Text);
    // Done before the handler runs, so a handler that looks at the requests in flight no longer
    // finds this one.
    TRequestsInFlight::Instance().Done(FSerial);
    FDelivered = true;
    // Told after the handler too when it raises: what the hook set for the verdict must not outlive it.
    struct TAfter {
        // Fetched once and kept, so the calls before and after the handler reach the same hook
        // even if SetVerdictHook replaces it in between.
        const std::shared_ptr<const TVerdictHook> Hook;
        const TCallbackedMessage& Self;
        TRequestResult Result;
        ~TAfter() {
            if (Hook)
                (*Hook)(Self.FSerial, Self.FRequestMessage.get(), Result, true);
        }
    } After{VerdictHook().Get(), *this, R.Result};
    if (After.Hook)
        (*After.Hook)(FSerial, FRequestMessage.get(), R.Result, false);
    if (FAnswerHandler)
        FAnswerHandler(FRequestMessage.get(), FAnswerMessage.get(), R.Result);
}
