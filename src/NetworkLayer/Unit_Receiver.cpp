/*
 * Runs the receiving connection: opens the socket, sends the opening bytes, keeps a listen thread
 * on it and passes what arrives to the installed handlers. Connect and Disconnect take
 * FCriticalSection first and FReceiveSocketLock second, an order new code must keep.
 * FListenThreadGuard protects only the pointer to the listen thread and is held briefly, never
 * while waiting for a thread to end. The GenerateOn methods stamp the arrival time, collect the
 * byte count and then call the handler.
 */
#include "NetworkLayer/Unit_Receiver.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/listenThread.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

TReceiver::TReceiver(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime,
                     bool UseSynchronization)
    : RdlCipher(std::make_unique<TKelmRijndael>()) {
    RdlCipher->SetKeySize(ks128);
    IdTCPClientReceive.SetReadTimeout(500);
    // Both stamps start at the present, so an age taken from them before the first quote counts
    // from construction.
    dtLastTimeQuoteCame.store(NowAsDateTime());
    FLastQuoteDateTime.store(NowAsDateTime());
    bUseTimeInQuotes = UseQuoteTime;
    bUseCrypting = UseCrypting;
    bUseSynchronization = UseSynchronization;
    IdTCPClientReceive.Host = IP;
    IdTCPClientReceive.Port = Port;
}

TReceiver::TReceiver() : TReceiver(QStringLiteral("localhost"), 8901, true, true, true) {}

TReceiver::~TReceiver() {
    // The thread must have ended before the handlers are cleared, or it could call one while it is
    // being emptied.
    StopListenThread();
    FOnGetKELMQuote = nullptr;
    FOnGetMessage = nullptr;
    FOnGetUnknownMessage = nullptr;
    IdTCPClientReceive.Disconnect();
}

QString TReceiver::GetHost() {
    return IdTCPClientReceive.Host;
}
void TReceiver::SetHost(const QString& Value) {
    IdTCPClientReceive.Host = Value;
}
int TReceiver::GetPort() {
    return IdTCPClientReceive.Port;
}
void TReceiver::SetPort(int Value) {
    IdTCPClientReceive.Port = Value;
}
void TReceiver::SetProxy(const TProxySettings& Value) {
    // Only stored here; Connect copies it to the socket, so a change leaves an open connection as
    // it is.
    FProxy = Value;
}
void TReceiver::SetQBXKELMServerID(const QString& Value) {
    FQBXKELMServerID = Value;
}

QString TReceiver::HostAndPortText() {
    return GetHost() + QStringLiteral(" Port ") + QString::number(GetPort());
}

void TReceiver::InitEventHandlers(TReceiverNotifyEvent OnConnect, TReceiverNotifyEvent OnDisconnect,
                                  TOnKELMQuoteEvent OnKELMQuote, TOnMessageEvent OnMessage,
                                  TOnGetJournalFileEvent OnJournalFile) {
    // No lock guards the handlers, so they must be set before Connect starts the listen thread
    // that may use them.
    FOnConnect = std::move(OnConnect);
    FOnDisconnect = std::move(OnDisconnect);
    FOnGetKELMQuote = std::move(OnKELMQuote);
    FOnGetMessage = std::move(OnMessage);
    FOnGetJournalFile = std::move(OnJournalFile);
}

void TReceiver::InitUnknownMessageHandler(TOnUnknownMessageEvent OnUnknownMessage) {
    FOnGetUnknownMessage = std::move(OnUnknownMessage);
}

void TReceiver::InitTCPErrorHandler(TOnTCPErrorEvent OnTCPError) {
    FOnTCPError = std::move(OnTCPError);
}

void TReceiver::Connect(int AtimeOut) {
    ReapEndedListenThread();
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    {
        // Held until the handshake is written, so the listen thread's first read follows it.
        std::lock_guard<TRecursiveTimedLock> socketGuard(FReceiveSocketLock);
        // An open connection is left untouched: no handler call, no second handshake and no new
        // listen thread.
        if (IdTCPClientReceive.Connected())
            return;
        try {
            ReceivedBytes.store(0);
            IdTCPClientReceive.Proxy = FProxy;
            if (FProxy.Kind != pkNone)
                IdTCPClientReceive.SetReadTimeout(500);
            IdTCPClientReceive.Connect(AtimeOut);
            // Arms the single disconnect notice for this connection; NotifyReceiveDisconnected
            // stays silent until this is reset.
            FReceiveDisconnectNotified.store(false);
            // The handler runs with both locks held, before the handshake is written and while
            // bIsConnected is still false. An exception it throws makes the whole Connect fail.
            if (FOnConnect)
                FOnConnect(this);
            if (!FQBXKELMServerID.isEmpty())
                IdTCPClientReceive.WriteLn(FQBXKELMServerID.toUtf8());
            IdTCPClientReceive.WriteInt16(0);
            bIsConnected.store(true);
        } catch (const ETCPError& e) {
            // A socket error is reported to the handler and also rethrown, other exceptions are
            // only rethrown. Either way the listen thread is not started.
            bIsConnected.store(false);
            GenerateOnTCPError(e);
            throw;
        } catch (...) {
            bIsConnected.store(false);
            throw;
        }
    }
    StartListenThread();
}

void TReceiver::Disconnect() {
    // Abort a blocked read first, so whoever holds a lock lets go at once.
    TerminateListenThread();
    // The thread was flagged first, so when its read breaks off it can tell an intended end from a
    // lost link. Nothing here waits for it; its object stays until the next Connect or
    // StopListenThread removes it.
    IdTCPClientReceive.Shutdown();
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    IdTCPClientReceive.SetReadTimeout(500);
    try {
        std::lock_guard<TRecursiveTimedLock> socketGuard(FReceiveSocketLock);
        IdTCPClientReceive.Disconnect();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TReceiver.Disconnect: ") + QString::fromUtf8(e.what()));
    }
    // Reached even when closing the socket raised an exception, so the state and the notice do not
    // depend on a clean close.
    bIsConnected.store(false);
    NotifyReceiveDisconnected();
}

void TReceiver::NotifyReceiveDisconnected() {
    // The exchange tests and sets in one step: if two threads report the same loss, only the first
    // calls the handler.
    if (!FReceiveDisconnectNotified.exchange(true) && FOnDisconnect)
        FOnDisconnect(this);
}

bool TReceiver::Connected() {
    return IdTCPClientReceive.Connected();
}

TTCPClient* TReceiver::GetTCPClient() {
    return &IdTCPClientReceive;
}

void TReceiver::ClearBuffer() {
    std::lock_guard<TRecursiveTimedLock> guard(FCriticalSection);
    // The listen thread may be in the middle of a frame; then there is nothing safe to drop.
    if (!FReceiveSocketLock.try_lock_for(std::chrono::milliseconds(1000)))
        return;
    // A std::exception is caught here so that the unlock below, done by hand, is still reached.
    try {
        IdTCPClientReceive.ClearBuffer();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TReceiver.ClearBuffer: ") + QString::fromUtf8(e.what()));
    }
    FReceiveSocketLock.unlock();
}

void TReceiver::Lock() {
    FCriticalSection.lock();
}
void TReceiver::UnLock() {
    FCriticalSection.unlock();
}
bool TReceiver::TryLock() {
    return FCriticalSection.try_lock();
}

bool TReceiver::TryLockListenSocket(int TimeoutMs) {
    // After true, the same thread must call UnLockListenSocket; after false it must not.
    return FReceiveSocketLock.try_lock_for(std::chrono::milliseconds(TimeoutMs));
}
void TReceiver::UnLockListenSocket() {
    FReceiveSocketLock.unlock();
}

void TReceiver::StartListenThread() {
    std::unique_ptr<TListenThread> old;
    {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        // Only the pointer is moved under the guard. The old thread may itself need this guard in
        // a GenerateOn method, so waiting for it while holding the guard could block both forever.
        old = std::move(ListenThread);
    }
    old.reset(); // ends it and waits
    auto thread = std::make_unique<TListenThread>(this, LoadingArchiveSymbolName,
                                                  QStringLiteral("ListenThread of ") + ClassName());
    // Started under the guard, so no one sees the thread object before its thread exists.
    std::lock_guard<std::mutex> guard(FListenThreadGuard);
    ListenThread = std::move(thread);
    ListenThread->Start();
}

void TReceiver::ReapEndedListenThread() {
    std::unique_ptr<TListenThread> ended;
    {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        // A thread cannot wait for its own end, so when the caller is the listen thread its object
        // is left in place.
        if (ListenThread && ListenThread->Terminated() && !ListenThread->IsCurrentThread())
            ended = std::move(ListenThread);
    }
    ended.reset(); // waits for it
}

void TReceiver::TerminateListenThread() {
    std::lock_guard<std::mutex> guard(FListenThreadGuard);
    if (ListenThread)
        ListenThread->Terminate();
}

void TReceiver::StopListenThread() {
    std::unique_ptr<TListenThread> thread;
    {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        thread = std::move(ListenThread);
    }
    if (!thread)
        return;
    // Flag, then shutdown, then wait: the shutdown breaks a blocked read, without which the wait
    // could last until data or a timeout came. The thread object is freed on return.
    thread->Terminate();
    if (TTCPClient* socket = GetTCPClient())
        socket->Shutdown();
    thread->WaitFor();
}

bool TReceiver::HasListenThread() {
    std::lock_guard<std::mutex> guard(FListenThreadGuard);
    return ListenThread != nullptr;
}

int64_t TReceiver::GetReceivedBytesFromReceiver() {
    std::lock_guard<std::mutex> guard(FListenThreadGuard);
    if (!ListenThread)
        return 0;
    // Adds what the listen thread has not handed over yet: 1000 counted and 24 uncounted give
    // 1024. Without a listen thread the answer is 0, whatever ReceivedBytes holds.
    return ReceivedBytes.load() + ListenThread->UncountedBytes();
}

void TReceiver::GenerateOnKELMQuote(const TKELMQuote& Quote) {
    const double now = NowAsDateTime();
    dtLastTimeQuoteCame.store(now);
    // This stamp is renewed by quotes alone, while dtLastTimeQuoteCame is also renewed by messages
    // and unknown messages.
    FLastQuoteDateTime.store(now);
    if (!FOnGetKELMQuote)
        return;
    {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        // Without a listen thread the quote is dropped, although both stamps have already been
        // renewed.
        if (!ListenThread)
            return;
        ReceivedBytes += ListenThread->TakeReceivedBytes();
    }
    // Called after the guard is released: the mutex is not recursive, and a handler that asks
    // HasListenThread would otherwise block itself.
    FOnGetKELMQuote(this, Quote);
}

void TReceiver::GenerateOnMessage(TBaseMessage* Mess, bool p_ignorListenTread) {
    dtLastTimeQuoteCame.store(NowAsDateTime());
    // The answer with code 38 is evaluated even when no message handler is set. Its first
    // parameter becomes the description; a missing one, one that cannot be text, or "0" gives
    // "OldVZT". A numeric 0 converts to "0" and so ends the same way.
    if (Mess && Mess->MessageCode == 38) {
        const QVariant first =
            Mess->ListParameters.isEmpty() ? QVariant() : Mess->ListParameters.first().Value;
        const bool isText = first.isValid() && first.canConvert<QString>();
        const QString text = isText ? first.toString() : QString();
        VztDescription = (!isText || text == QLatin1String("0")) ? QStringLiteral("OldVZT") : text;
        bLastPingSuccessful.store(true);
    }
    if (!FOnGetMessage)
        return;
    // The flag only decides whether the bytes are collected. Unlike a quote, the message is
    // delivered even when there is no listen thread.
    if (p_ignorListenTread) {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        if (ListenThread)
            ReceivedBytes += ListenThread->TakeReceivedBytes();
    }
    FOnGetMessage(this, Mess);
}

void TReceiver::GenerateOnUnknownMessage(const QString& Mess) {
    dtLastTimeQuoteCame.store(NowAsDateTime());
    if (FOnGetUnknownMessage)
        FOnGetUnknownMessage(this, Mess);
}

void TReceiver::GenerateOnTCPError(const ETCPError& E) {
    if (FOnTCPError)
        FOnTCPError(this, E);
}

void TReceiver::GenerateOnJournalFile(const TJournalFileData& JournalFileData) {
    if (!FOnGetJournalFile)
        return;
    {
        std::lock_guard<std::mutex> guard(FListenThreadGuard);
        // As with quotes, the data is dropped when the listen thread is gone; dtLastTimeQuoteCame
        // is not renewed here.
        if (!ListenThread)
            return;
        ReceivedBytes += ListenThread->TakeReceivedBytes();
    }
    const TJournalFileData copy = JournalFileData;
    FOnGetJournalFile(this, copy);
}
