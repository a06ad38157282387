/*
 * Runs one request at a time over the query socket: it writes the frame, reads frames until the
 * one carrying the request's own code brings a result byte, and can then read a separate answer
 * frame. Frames with other codes met on the way are built into messages and handed to the
 * connection's handlers on the main thread. The connection's lock is held for a whole exchange,
 * while FThreadGuard covers just the thread pointers and the cancel token. Stopping a thread
 * cancels its token and parks it in a list; joining happens later, outside that guard. Socket
 * failures end as rrNoConnection, and those that ruin the stream also set FLinkBroken for a later
 * disconnect.
 */
#include "NetworkLayer/Unit_RequestExchange.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/Unit_ServerRequester.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"

#include <exception>
#include <stdexcept>

namespace {

// Exchanges with this code skip the query and result log lines; a failure is still logged.
constexpr int cPing = 2025;

// The query socket as SendMessage sees it.
class TQueryFrameConnection : public IFrameConnection {
public:
    explicit TQueryFrameConnection(TTCPClient& Client) : FClient(Client) {}
    bool Connected() override { return FClient.Connected(); }
    void Write(const QByteArray& Bytes) override { FClient.WriteBytes(Bytes); }

private:
    TTCPClient& FClient;
};

// The query stream can no longer be trusted to start a frame where we read: a frame body was
// skipped or a length is absurd. Treated like a broken socket, so the link is disconnected.
class EOutOfStep : public ETCPError {
public:
    explicit EOutOfStep(const std::string& What) : ETCPError(What) {}
};

// Rethrows the stored exception to sort it by type. The timeout handler comes first so that a
// timeout is not counted as a break, while EOutOfStep, being an ETCPError, is.
bool IsLinkBroken(const std::exception_ptr& E) {
    try {
        std::rethrow_exception(E);
    } catch (const ETCPReadTimeout&) {
        return false; // 20 s without data: the link may still be fine
    } catch (const ETCPError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A result frame carries its request's code, so the same test picks the cipher for both
// directions. Null means the frame travels without one.
TKelmCipher* CipherFor(TServerRequester& Server, int Code) {
    return IsEncryptedMessageCode(Code) ? Server.GetCipher() : nullptr;
}

} // namespace

namespace {

std::atomic<int> GQueryReadTimeoutMs{TRequestExchange::cQueryReadTimeout};

} // namespace

int TRequestExchange::QueryReadTimeoutMs() {
    return GQueryReadTimeoutMs.load();
}

void TRequestExchange::SetQueryReadTimeoutMs(int Ms) {
    // Zero or a negative value restores the default, so SetQueryReadTimeoutMs(0) gives 20000
    // again.
    GQueryReadTimeoutMs.store(Ms > 0 ? Ms : cQueryReadTimeout);
}

TRequestExchange::TRequestExchange(TServerRequester& Server) : FServer(Server) {}

TRequestExchange::~TRequestExchange() {
    // The order matters: cancelling first releases a thread that waits for the main thread, the
    // join then finishes, and the queue is emptied once the joined threads can no longer take from
    // it.
    StopRequestThread();
    JoinStoppedThreads();
    RequestsQueue.Clear();
}

void TRequestExchange::StartRequestThread() {
    // Called before the guard is taken, because it locks the same non-recursive mutex.
    JoinEndedThreads();
    std::lock_guard<std::mutex> hold(FThreadGuard);
    if (FThread && !FThread->Terminated())
        return;
    // Each thread gets a fresh token, since the previous one may have been cancelled and would
    // make the new thread's main-thread calls give up. The lambda keeps its own copy, so replacing
    // FToken later does not affect a running thread.
    FToken = std::make_shared<TMainThreadCancelToken>();
    TMainThreadCancelTokenPtr token = FToken;
    FThread = std::make_unique<TProccessMessageQueueThread>(
        &RequestsQueue, this, [token](const std::function<void()>& Call) { RunOnMainThread(Call, token); });
}

void TRequestExchange::StopRequestThread() {
    std::lock_guard<std::mutex> hold(FThreadGuard);
    if (FToken)
        FToken->Cancel();
    if (FThread) {
        FThread->Terminate();
        // Parked instead of destroyed: the destructor joins, and the caller may be this very
        // thread.
        FStopped.push_back(std::move(FThread));
    }
}

void TRequestExchange::JoinStoppedThreads() {
    std::vector<std::unique_ptr<TProccessMessageQueueThread>> joinable;
    {
        // Threads are only collected under the guard and joined after its release. A stopping
        // thread may still need the guard, for instance in OnStoppedThread or RunOnMain, and
        // joining it here would deadlock.
        std::lock_guard<std::mutex> hold(FThreadGuard);
        for (auto it = FStopped.begin(); it != FStopped.end();) {
            // A thread cannot join itself, so it stays listed for a later call from another
            // thread.
            if ((*it)->IsCurrentThread()) {
                ++it;
            } else {
                joinable.push_back(std::move(*it));
                it = FStopped.erase(it);
            }
        }
    }
    joinable.clear(); // each destructor joins its thread
}

void TRequestExchange::JoinEndedThreads() {
    std::vector<std::unique_ptr<TProccessMessageQueueThread>> ended;
    {
        std::lock_guard<std::mutex> hold(FThreadGuard);
        for (auto it = FStopped.begin(); it != FStopped.end();) {
            if ((*it)->Ended() && !(*it)->IsCurrentThread()) {
                ended.push_back(std::move(*it));
                it = FStopped.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool TRequestExchange::OnStoppedThread() {
    std::lock_guard<std::mutex> hold(FThreadGuard);
    for (const auto& t : FStopped)
        if (t->IsCurrentThread())
            return true;
    return false;
}

bool TRequestExchange::RunOnMain(const std::function<void()>& Call) {
    TMainThreadCancelTokenPtr token;
    {
        std::lock_guard<std::mutex> hold(FThreadGuard);
        // The token is copied out and the guard released before waiting, because StopRequestThread
        // needs the guard to cancel that wait.
        token = FToken;
    }
    return RunOnMainThread(Call, token);
}

void TRequestExchange::DisconnectBrokenLink() {
    {
        std::lock_guard<std::mutex> hold(FThreadGuard);
        // Already being disconnected by someone else: nothing to add.
        if (!FThread || FThread->Terminated())
            return;
    }
    // Reached with the guard released, since a disconnect that stops the request thread locks it
    // again.
    FServer.Disconnect();
}

uint8_t TRequestExchange::InteractWithServer(TBaseMessage* Mess) {
    if (!Mess || Mess->IsWrong()) {
        // Nothing is written, but the link answered no differently than a server refusal would.
        if (OnExchangeEnded)
            OnExchangeEnded(WireOf(rrMessageWrong));
        return WireOf(rrMessageWrong);
    }
    uint8_t result = WireOf(rrNoConnection);
    const int code = Mess->MessageCode;
    TTCPClient& query = FServer.IdTCPClientQuery;
    std::exception_ptr failure;
    // Held from the write until the result is read, so the frames of two requests cannot mix on
    // the socket.
    FServer.Lock();
    if (code != cOpenDemoAccountRequest && OnStoppedThread()) {
        // This thread waited for the lock across a disconnect: the link may now be a new one,
        // not logged in, which the request was never meant for. It is not delivered anyway.
        FServer.UnLock();
        return WireOf(rrNoConnection);
    }
    try {
        if (code != cPing)
            LogInfo(QStringLiteral("query to server: ") + QString::number(code));
        query.SetReadTimeout(QueryReadTimeoutMs());
        TQueryFrameConnection connection(query);
        // Adds to the counter only when SendMessage returns; a throw leaves sendByte as it was.
        FServer.sendByte += Mess->SendMessage(&connection, CipherFor(FServer, code));
        result = ReadErrorMessage(code);
    } catch (...) {
        failure = std::current_exception();
        result = WireOf(rrNoConnection);
    }
    // Restored on success and failure alike, and before the unlock, so the next holder of the lock
    // finds the idle timeout.
    query.SetReadTimeout(cIdleReadTimeout);
    FServer.UnLock();
    if (failure) {
        LogInfo(QStringLiteral("query to server failed ") + ExceptionText(failure));
        // Only marks the link; the flag stays set until TakeBrokenLink reads and clears it. A
        // timeout also returns rrNoConnection but leaves the flag alone.
        if (IsLinkBroken(failure))
            FLinkBroken = true;
    }
    if (OnExchangeEnded)
        OnExchangeEnded(result);
    return result;
}

int16_t TRequestExchange::ReadCommandForError(TTCPClient& Connection) {
    try {
        // Keeps the low 16 bits of the four-byte code: 67561 (0x107E9) becomes 0x07E9, which is
        // 2025.
        return int16_t(uint32_t(Connection.ReadInt32()) & 0xFFFF);
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("error while reading command of error message ") +
                QString::fromUtf8(e.what()));
        throw;
    }
}

uint8_t TRequestExchange::ReadErrorMessage(int iMessageCode) {
    TTCPClient& query = FServer.IdTCPClientQuery;
    if (!query.Connected())
        return WireOf(rrNoConnection);
    // Cut the same way as the code read from the socket, so large codes still match: 40000 becomes
    // -25536 on both sides.
    const int16_t expected = int16_t(uint32_t(iMessageCode) & 0xFFFF);
    int16_t command = ReadCommandForError(query);
    int wrong = 0;
    // Waiting for 2025 while 38, 21, 2025 arrive, the loop handles two frames and stops at the
    // third code. After 1000 other frames one more code has been read, and it is still accepted if
    // it matches.
    while (command != expected && wrong < cMaxWrongMessages) {
        ++wrong;
        // Must consume the whole body, or the next read would take body bytes for a code.
        UssualMessageProccesing(command, query);
        command = ReadCommandForError(query);
        LogInfo(QStringLiteral("read2 command is ") + QString::number(command));
    }
    if (command != expected) {
        LogInfo(QStringLiteral("count of wrong messages is greater then cMaxWrongMessages") +
                QString::number(cMaxWrongMessages));
        // The unread frame still sits on the socket: reading on would take its body for a code.
        throw EOutOfStep("query stream out of step after " + std::to_string(cMaxWrongMessages) +
                         " other frames");
    }

    QByteArray body;
    bool broken = false;
    try {
        const int32_t length = query.ReadInt32();
        // Checked before reading, so a bad length never sizes a buffer: 100000 passes, 100001 and
        // -1 throw.
        if (length < 0 || length > cMaxWaitingBody)
            throw EOutOfStep("result frame length " + std::to_string(length));
        body = query.ReadBytes(length);
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("error while reading stream of error message ") + QString::fromUtf8(e.what()));
        throw; // the socket itself failed or is out of step
    }
    // The body has been read in full, so the stream still stands at a frame boundary. A body that
    // fails to decompress therefore gives rrNoConnection without throwing, and the link is not
    // marked broken.
    try {
        DecompressStream(body, cMaxWaitingBody);
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("error while reading stream of error message ") + QString::fromUtf8(e.what()));
        broken = true;
    }
    if (broken)
        return WireOf(rrNoConnection);
    // Starts as a failure, so the request does not count as successful unless the constructor sets
    // another value.
    uint8_t errorCode = WireOf(rrNoConnection);
    TBaseMessage frame(iMessageCode, body, CipherFor(FServer, iMessageCode), errorCode);
    if (frame.IsWrong())
        return WireOf(rrNoConnection);
    if (iMessageCode != cPing)
        LogInfo(QStringLiteral("Result of query ") + QString::number(iMessageCode) + QStringLiteral(" = ") +
                ErrorCodeText(errorCode));
    return errorCode;
}

void TRequestExchange::UssualMessageProccesing(int iCommand, TTCPClient& Connection) {
    QByteArray body;
    try {
        const int32_t length = Connection.ReadInt32();
        if (length < 0 || length > cMaxWaitingBody) {
            LogMessage(QStringLiteral("big stream size is ") + QString::number(length),
                       QStringLiteral("Error"), 1, -1);
            throw EOutOfStep("frame body of " + std::to_string(length) + " bytes on the query socket");
        }
        // Counts the compressed body only, without the eight bytes of code and length.
        FServer.ReceivedBytes += length;
        body = Connection.ReadBytes(length);
        DecompressStream(body, MaxInflatedSize());
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("exception while reading stream ") + QString::fromUtf8(e.what()));
        throw;
    }
    // Codes 21, 22 and 133 are read without a cipher here, whatever IsEncryptedMessageCode says.
    const bool ciphered =
        IsEncryptedMessageCode(iCommand) && iCommand != 21 && iCommand != 22 && iCommand != 133;
    auto message = std::make_unique<TBaseMessage>(iCommand, body, ciphered ? FServer.GetCipher() : nullptr);
    TServerRequester& server = FServer;
    TBaseMessage* handed = message.get();
    RunOnMain([&server, handed] {
        // Caught inside the call, so a failing handler does not end the wait for the request's
        // result.
        try {
            if (handed->IsWrong())
                server.GenerateOnUnknownMessage(handed->GenerateMessage());
            else
                server.GenerateOnMessage(handed, false);
        } catch (const std::exception& e) {
            LogMessage(QStringLiteral("fail generate secondary message: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("Error"), 1, -1);
        }
    });
}

uint8_t TRequestExchange::InteractAndReadMessage(TBaseMessage* messOut, int iMessageCode,
                                                 std::unique_ptr<TBaseMessage>& messIn) {
    // Emptied first, so messIn holds a message on return only if a valid answer came.
    messIn.reset();
    TTCPClient& query = FServer.IdTCPClientQuery;
    // Held across both steps, so no other reader takes the answer between the result and it.
    FServer.Lock();
    // Takes the connection's lock a second time on this thread, so that lock has to be recursive.
    // A zero iMessageCode means no answer frame follows the result.
    const uint8_t r = InteractWithServer(messOut);
    if (r != WireOf(rrSuccess) || iMessageCode == 0) {
        FServer.UnLock();
        return r;
    }
    std::exception_ptr failure;
    try {
        // Needed again, because InteractWithServer has put the idle timeout back.
        query.SetReadTimeout(QueryReadTimeoutMs());
        const int32_t code = query.ReadInt32();
        LogInfo(QStringLiteral("command is ") + QString::number(code) + QStringLiteral(" in IaRM"));
        const int32_t length = query.ReadInt32();
        // Answers may be far larger than results: up to MaxLargeMessageBody, 67108864 bytes by
        // default, against 100000.
        if (length < 0 || length > FServer.ListenLimits().MaxLargeMessageBody)
            throw EOutOfStep("answer frame length " + std::to_string(length));
        FServer.ReceivedBytes += length;
        QByteArray body = query.ReadBytes(length);
        std::unique_ptr<TBaseMessage> answer;
        // A decompression error leaves answer null and joins the wrong-message path below, since
        // the frame was read whole and the stream is still in step.
        try {
            DecompressStream(body, MaxInflatedSize());
            answer = std::make_unique<TBaseMessage>(code, body, CipherFor(FServer, code));
        } catch (const EZlibError&) {
        }
        if (!answer || answer->IsWrong())
            LogInfo(QStringLiteral("came wrong message")); // delivered as success without an answer
        else
            messIn = std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    query.SetReadTimeout(cIdleReadTimeout);
    FServer.UnLock();
    if (!failure)
        return WireOf(rrSuccess);
    messIn.reset();
    LogInfo(QStringLiteral("fail to intercact and read message ") + ExceptionText(failure));
    if (IsLinkBroken(failure))
        FLinkBroken = true;
    return WireOf(rrNoConnection);
}
