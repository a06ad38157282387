#include "NetworkLayer/Unit_Server.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

#include <cstdlib>
#include <mutex>

QString FormatOSVersionText(const TOSVersionFacts& Facts) {
    if (!Facts.Available)
        return QString();
    QString result = QStringLiteral("Name: ") + Facts.ProductName + QStringLiteral(" ");
    if (Facts.MajorVersion >= 0)
        result += QStringLiteral("Version: %1.%2.%3")
                      .arg(Facts.MajorVersion)
                      .arg(Facts.MinorVersion)
                      .arg(Facts.BuildNumber) +
                  QStringLiteral(" ") + QStringLiteral("Build: ") + Facts.BuildNumber;
    else
        result += QStringLiteral("Version: %1 Build: %2").arg(Facts.CurrentVersion, Facts.BuildNumber) +
                  QStringLiteral(" ");
    return result;
}

TOSVersionFacts CurrentOSVersionFacts() {
    // The product name and version of the distribution, the kernel's release as the build.
    TOSVersionFacts f;
    f.ProductName = QSysInfo::prettyProductName();
    f.Available = !f.ProductName.isEmpty();
    const QVersionNumber v = QVersionNumber::fromString(QSysInfo::productVersion());
    f.BuildNumber = QSysInfo::kernelVersion();
    f.CurrentVersion = QSysInfo::productVersion();
    if (!v.isNull()) {
        f.MajorVersion = v.majorVersion();
        f.MinorVersion = v.minorVersion();
    }
    return f;
}

QString GetOSVersionText() {
    return FormatOSVersionText(CurrentOSVersionFacts());
}

QString GetOSLanguageName() {
    const QLocale l = QLocale::system();
    return QLocale::languageToString(l.language()) + QStringLiteral(" (") +
           QLocale::territoryToString(l.territory()) + QStringLiteral(")");
}

QString TimeZoneAbbreviation(int OffsetFromUtcSeconds) {
    if (OffsetFromUtcSeconds == 0)
        return QStringLiteral("GMT");
    const int total = std::abs(OffsetFromUtcSeconds) / 60;
    QString result = QStringLiteral("GMT") +
                     (OffsetFromUtcSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                     QStringLiteral("%1").arg(total / 60, 2, 10, QLatin1Char('0'));
    if (total % 60 != 0)
        result += QStringLiteral(":%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    return result;
}

QString CurrentTimeZoneAbbreviation() {
    return TimeZoneAbbreviation(QDateTime::currentDateTime().offsetFromUtc());
}

QString ScreenSizeText(int Width, int Height) {
    return QString::number(Width) + QStringLiteral(" x ") + QString::number(Height);
}

namespace {
std::mutex EnvironmentGuard;
TLoginEnvironment& EnvironmentRef() {
    static TLoginEnvironment e = DefaultLoginEnvironment();
    return e;
}

QString ProgramFileVersion() {
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}
} // namespace

TLoginEnvironment DefaultLoginEnvironment() {
    TLoginEnvironment e;
    e.FileVersion = &ProgramFileVersion;
    e.OSVersionText = &GetOSVersionText;
    e.ScreenSize = [] { return ScreenSizeText(0, 0); }; // until the window layer tells
    e.OSLanguageName = &GetOSLanguageName;
    e.TimeZone = &CurrentTimeZoneAbbreviation;
    return e;
}

void SetLoginEnvironment(const TLoginEnvironment& Environment) {
    std::lock_guard<std::mutex> hold(EnvironmentGuard);
    EnvironmentRef() = Environment;
}

TLoginEnvironment LoginEnvironment() {
    std::lock_guard<std::mutex> hold(EnvironmentGuard);
    return EnvironmentRef();
}

// ---------------------------------------------------------------------------------------------

namespace {
void LogInfo(const QString& Text) {
    LogMessage(Text, QStringLiteral("Info"), 0, -1);
}
} // namespace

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
    TimerTryReconnect->SetEnabled(true);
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
    // Timers first, then the workers.
    TimerTryReconnect.reset();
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
    TServerRequester::Connect(AtimeOut);
    FConnected = true;
}

void TServerInterAction::Disconnect() {
    LogInfo(QStringLiteral("TServerInterAction.Disconnect"));
    // Not connected afterwards, however this ends; declared first, so the lock is let go before.
    struct TMarkDisconnected {
        std::atomic<bool>& Connected;
        ~TMarkDisconnected() { Connected = false; }
    } markDisconnected{FConnected};
    // Abort first: an exchange holding the lock fails at once, and a request thread waiting for the
    // main thread gives up, so the lock below is free within moments without pumping events.
    FExchange.StopRequestThread();
    IdTCPClientQuery.Shutdown();
    IdTCPClientReceive.Shutdown();
    // A pusher still opening the archive connection would leave it open after this; ended before
    // any lock is taken, since joining it under one could wait on that lock.
    const bool archiveCut = ArchiveReciever && ArchiveReciever->CancelPushers();
    TReceiverLock hold(*this);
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
