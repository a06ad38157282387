#include "NetworkLayer/Unit_Server.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

TServerInterAction::TServerInterAction(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime,
                                       bool IsServerGuard)
    : TServerRequester(IP, Port, UseCrypting, UseQuoteTime), FExchange(*this) {
    ArchiveReciever = std::make_unique<TArchiveRequester>(IP, Port, false, true);
    ArchiveReciever->ConnectionType = ctArchive;
    ArchiveReciever->SetSocketsInUse(siuOneSocketToSendAndRecieve);
    ArchiveReciever->bReConnectwWhenPingFails = false;

    if (IsServerGuard) {
        RealIP = QStringLiteral("127.0.0.1");
    } else {
        QString address;
        RealIP = GetRealIP(address) ? address : QStringLiteral("0.0.0.0");
    }

    TimerTryReconnect = std::make_unique<TThreadedTimer>();
    TimerTryReconnect->NameThreadForDebugging(QStringLiteral("TimerTryReconnect of ") + ClassName());
    TimerTryReconnect->SetInterval(cLinkCheckInterval);
    TimerTryReconnect->SetOnTimer([this](TTimerThread*) { OnTimerCheckConnectTimer(); });
    // Enabled by Connect: its thread calls virtuals, which a subclass still being built cannot take.
    LogInfo(QStringLiteral("TServerInterAction created"));
}

TServerInterAction::~TServerInterAction() {
    StopWorkers();
    try {
        if (FConnected)
            Disconnect();
        if (ArchiveReciever) {
            if (ArchiveReciever->Connected())
                ArchiveReciever->Disconnect();
            ArchiveReciever.reset();
        }
    } catch (...) {
        LogInfo(QStringLiteral("TServerInterAction destroyed with error"));
    }
    LogInfo(QStringLiteral("TServerInterAction destroyed normally"));
}

void TServerInterAction::StopWorkers() {
    // Timers first, then the workers. Taken out under the guard, so no later Connect restarts it.
    std::unique_ptr<TThreadedTimer> timer;
    {
        std::lock_guard<std::mutex> hold(FLinkCheckGuard);
        timer = std::move(TimerTryReconnect);
    }
    timer.reset(); // joins its thread
    FExchange.StopRequestThread();
    IdTCPClientQuery.Shutdown();
    FExchange.JoinStoppedThreads();
    StopListenThread();
    if (ArchiveReciever)
        ArchiveReciever->StopWorkers();
}

void TServerInterAction::SetHost(const QString& Value) {
    TServerRequester::SetHost(Value);
    if (ArchiveReciever)
        ArchiveReciever->SetHost(Value);
}

void TServerInterAction::SetPort(int Value) {
    TServerRequester::SetPort(Value);
    if (ArchiveReciever)
        ArchiveReciever->SetPort(Value);
}

void TServerInterAction::SetProxy(const TProxySettings& Value) {
    TServerRequester::SetProxy(Value);
    if (ArchiveReciever)
        ArchiveReciever->SetProxy(Value);
}

void TServerInterAction::SetQBXKELMServerID(const QString& Value) {
    TServerRequester::SetQBXKELMServerID(Value);
    if (ArchiveReciever)
        ArchiveReciever->SetQBXKELMServerID(Value);
}

void TServerInterAction::InitEventHandlers(TReceiverNotifyEvent OnConnect, TReceiverNotifyEvent OnDisconnect,
                                           TOnKELMQuoteEvent OnKELMQuote, TOnMessageEvent OnMessage,
                                           TOnGetJournalFileEvent OnJournalFile) {
    TServerRequester::InitEventHandlers(OnConnect, OnDisconnect, OnKELMQuote, OnMessage, OnJournalFile);
    SetQueryDisconnectedHandler(OnDisconnect);
    if (ArchiveReciever)
        ArchiveReciever->InitEventHandlers(
            [](TReceiver*) { LogInfo(QStringLiteral("connected to archive server")); },
            [](TReceiver*) { LogInfo(QStringLiteral("disconnected to archive server")); }, {}, OnMessage,
            OnJournalFile);
}

void TServerInterAction::InitUnknownMessageHandler(TOnUnknownMessageEvent OnUnknownMessage) {
    TServerRequester::InitUnknownMessageHandler(OnUnknownMessage);
    if (ArchiveReciever)
        ArchiveReciever->InitUnknownMessageHandler(OnUnknownMessage);
}

void TServerInterAction::Connect(int AtimeOut) {
    // Before the lock, as the requester's Connect does: an ended listen thread may wait for the
    // main thread, and the main thread for the lock.
    ReapEndedListenThread();
    // The state is stored under the lock the connect ran under, so a Disconnect lands before or
    // after both.
    TReceiverLock hold(*this);
    TServerRequester::Connect(AtimeOut);
    BeforeConnectedStateStored(true);
    FConnected = true;
    StartLinkCheck();
}

void TServerInterAction::StartLinkCheck() {
    std::lock_guard<std::mutex> hold(FLinkCheckGuard);
    if (TimerTryReconnect)
        TimerTryReconnect->SetEnabled(true);
}

void TServerInterAction::Disconnect() {
    LogInfo(QStringLiteral("TServerInterAction.Disconnect"));
    // Abort first: an exchange holding the lock fails at once, and a request thread waiting for the
    // main thread gives up, so the lock below is free within moments without pumping events.
    FExchange.StopRequestThread();
    // The listen thread is told before its socket goes: it must not take this for a dropped link
    // and disconnect (and report it) a second time on its own thread.
    TerminateListenThread();
    IdTCPClientQuery.Shutdown();
    IdTCPClientReceive.Shutdown();
    // A pusher still opening the archive connection would leave it open after this; ended before
    // any lock is taken, since joining it under one could wait on that lock.
    const bool archiveCut = ArchiveReciever && ArchiveReciever->CancelPushers();
    TReceiverLock hold(*this);
    // Not connected afterwards, however this ends; declared after the lock, so the state is stored
    // before it is let go and a Connect lands before or after both.
    struct TMarkDisconnected {
        TServerInterAction& Owner;
        ~TMarkDisconnected() {
            Owner.BeforeConnectedStateStored(false);
            Owner.FConnected = false;
        }
    } markDisconnected{*this};
    try {
        if (ArchiveReciever && (archiveCut || ArchiveReciever->Connected())) {
            ArchiveReciever->Exchange().StopRequestThread();
            ArchiveReciever->IdTCPClientQuery.Shutdown();
            TReceiverLock holdArchive(*ArchiveReciever);
            ArchiveReciever->Disconnect();
        }
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("fail to disconnect archive: ") + QString::fromUtf8(e.what()));
    }
    try {
        TServerRequester::Disconnect();
    } catch (const std::exception& e) {
        LogInfo(QStringLiteral("fail to disconnect requester: ") + QString::fromUtf8(e.what()));
    }
}

void TServerInterAction::StopRecievingArchive() {
    if (ArchiveReciever)
        ArchiveReciever->Disconnect();
}

int64_t TServerInterAction::GetSendByte() {
    if (!ArchiveReciever)
        return 0;
    return sendByte + ArchiveReciever->sendByte;
}

int64_t TServerInterAction::GetReceivedBytes() {
    if (!ArchiveReciever)
        return 0;
    return ReceivedBytes + ArchiveReciever->ReceivedBytes;
}

void TServerInterAction::PushRequest(TCallbackedMessage* Request) {
    FExchange.RequestsQueue.Push(Request);
}

void TServerInterAction::ArchiveGetQuoteArchive(const QString& SymbolName, TPeriodCode Period,
                                                TDateTime StartDate, TDateTime FinishDate,
                                                TRequestAnswerHandler OnAnswer,
                                                TMessagePriorityTypes Priority, int RepeatCount,
                                                bool IsBacktesting) {
    if (ArchiveReciever)
        ArchiveReciever->GetQuoteArchive(SymbolName, Period, StartDate, FinishDate, std::move(OnAnswer),
                                         Priority, RepeatCount, IsBacktesting);
}

void TServerInterAction::ArchiveGetQuoteArchiveLast(const QString& SymbolName, TPeriodCode Period,
                                                    int CandleCount, TRequestAnswerHandler OnAnswer,
                                                    TMessagePriorityTypes Priority, int RepeatCount) {
    if (ArchiveReciever)
        ArchiveReciever->GetQuoteArchiveLast(SymbolName, Period, CandleCount, std::move(OnAnswer), Priority,
                                             RepeatCount);
}

void TServerInterAction::Authorize(int iLogin, const QString& sPassword, TRequestAnswerHandler OnAnswer,
                                   TMessagePriorityTypes Priority, int RepeatCount,
                                   const QString& CurrentLanguage) {
    const TLoginEnvironment env = LoginEnvironment();
    QString os = env.OSVersionText ? env.OSVersionText() : QString();
    os.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    const QVariantList values{
        QVariant(qint32(iLogin)),
        QVariant(sPassword),
        QVariant(RealIP),
        QVariant(env.FileVersion ? env.FileVersion() : QString()),
        QVariant(os),
        QVariant(env.ScreenSize ? env.ScreenSize() : QString()),
        QVariant(env.OSLanguageName ? env.OSLanguageName() : QString()),
        QVariant(CurrentLanguage),
        QVariant(env.TimeZone ? env.TimeZone() : QString()),
    };
    PushRequest(new TCallbackedMessage(std::make_unique<TBaseMessage>(2001, values), std::move(OnAnswer),
                                       Priority, RepeatCount, 0));
}

void TServerInterAction::OnTimerCheckConnectTimer() {
    try {
        if (Connected())
            TryToReconnect();
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Exception in TReceiver.OnTimerCheckConnectTimer: ") +
                       QString::fromUtf8(e.what()),
                   QStringLiteral("Error"), 1, -1);
    }
}

void TServerInterAction::TryToReconnect() {
    // A held lock means an exchange or a listen step is under way: the link is in use, and waiting
    // here could keep the timer from stopping at shut-down.
    if (!TryLock())
        return;
    try {
        const double silenceMs = (NowAsDateTime() - dtLastTimeQuoteCame.load()) * 86400000.0;
        if (silenceMs > cLinkCheckInterval && Connected() && !HasListenThread()) {
            StartListenThread();
            dtLastTimeQuoteCame = NowAsDateTime();
            FLastQuoteDateTime = NowAsDateTime();
        }
    } catch (...) {
        UnLock();
        throw;
    }
    UnLock();
}
