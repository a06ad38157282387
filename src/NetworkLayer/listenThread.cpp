#include "NetworkLayer/listenThread.h"

#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_Crypt.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <chrono>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int cIdleReadTimeout = 500;
constexpr int cLockPollMs = 100;
constexpr int cPingAnswerCode = 28783;
constexpr int cPingAnswerSecond = 28263;

QString What(const std::exception& E) {
    return QString::fromUtf8(E.what());
}

// Restores the idle read time-out however a frame handler ends.
struct TFrameTimeout {
    TTCPClient* Socket;
    TFrameTimeout(TTCPClient* S, int Ms) : Socket(S) { Socket->SetReadTimeout(Ms); }
    ~TFrameTimeout() { Socket->SetReadTimeout(cIdleReadTimeout); }
};

} // namespace

TListenThread::TListenThread(IReceiver* AOwnerReceiver, const QString& LoadingArchiveSymbolName,
                             const QString& Name)
    : OwnerReceiver(AOwnerReceiver), FLoadingArchiveSymbolName(LoadingArchiveSymbolName), FName(Name) {
    if (!AOwnerReceiver)
        throw std::invalid_argument("nil reciever is not allowed");
}

TListenThread::~TListenThread() {
    Terminate();
    WaitFor();
}

void TListenThread::Start() {
    FThread = std::thread([this] {
        const QByteArray name = FName.toUtf8().left(15); // the kernel keeps 15 bytes
        pthread_setname_np(pthread_self(), name.constData());
        Execute();
    });
}

void TListenThread::Terminate() {
    {
        std::lock_guard<std::mutex> guard(FWaitLock);
        FTerminated.store(true);
    }
    FWake.notify_all();
    FHandOverToken->Cancel();
}

void TListenThread::WaitFor() {
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

bool TListenThread::Pause(int Ms) {
    std::unique_lock<std::mutex> guard(FWaitLock);
    return !FWake.wait_for(guard, std::chrono::milliseconds(Ms), [this] { return FTerminated.load(); });
}

QString TListenThread::IdText() const {
    return QString::number(FThreadId.load());
}

void TListenThread::Execute() {
    FThreadId.store(static_cast<long>(gettid()));
    LogInfo(QStringLiteral("TListenThread.Execute ThreadID = ") + IdText());
    while (!Terminated()) {
        try {
            LTReceivedBytes.store(0);
            NeedToWait = NeedStartOnKELMQuote = NeedStartOnMessage = NeedUpdateOnJournalFile = false;
            FOutOfStep = false;
            MakeRoomForHandOver();
            TTCPClient* socket = OwnerReceiver->GetTCPClient();
            if (socket) {
                if (!LockReceiver())
                    break;
                bool connected = true;
                try {
                    connected = OwnerReceiver->Connected();
                    if (connected)
                        ReadFrame(socket);
                } catch (...) {
                    OwnerReceiver->UnLockListenSocket();
                    HandOver(); // what was read before the failure still goes out
                    throw;
                }
                OwnerReceiver->UnLockListenSocket();
                if (!connected) {
                    // The socket went away without a Disconnect (which would have ended this
                    // thread first): the link is lost, so disconnect rather than wait or spin.
                    DisconnectOwnerReceiver();
                    break;
                }
                HandOver();
                if (FOutOfStep) {
                    DisconnectOwnerReceiver();
                    break;
                }
            }
            if (Terminated())
                break;
            if (CheckStopThread())
                break;
        } catch (const ETCPReadTimeout& e) {
            HandleFailure(e, true, true);
        } catch (const ETCPError& e) {
            HandleFailure(e, true, false);
        } catch (const std::exception& e) {
            HandleFailure(e, false, false);
        } catch (...) {
            HandleFailure(std::runtime_error("unknown failure"), false, false);
        }
    }
    FinishHandOver(); // the handler may use this thread's owner
    LogInfo(QStringLiteral("TListenThread.NilOwnerReceiver (TListenThread.Execute completed) ThreadID = ") +
            IdText());
}

void TListenThread::HandleFailure(const std::exception& E, bool IsNetwork, bool IsTimeout) {
    if (Terminated()) {
        LogError(QStringLiteral("Exception in TListenThread.Execute ThreadID = ") + IdText() +
                 QStringLiteral(": ") + What(E));
        return;
    }
    try {
        if (!IsNetwork) {
            LogInfo(QStringLiteral("Unknown Exception in TListenThread ThreadID = ") + IdText() +
                    QStringLiteral(": ") + What(E));
        } else if (IsTimeout) {
            LogInfo(QStringLiteral("EIdReadTimeout Exception in TListenThread ThreadID = ") + IdText() +
                    QStringLiteral(": ") + What(E));
            Pause(100);
        } else {
            LogInfo(QStringLiteral("EIdException Exception in TListenThread ThreadID = ") + IdText() +
                    QStringLiteral(": ") + What(E));
            DisconnectOwnerReceiver();
        }
        // The socket's unread input is left alone: the frame that failed was read whole or the
        // link is gone, and dropping input would put the stream out of step.
        LogError(QStringLiteral("Exception in TListenThread ThreadID = ") + IdText() + QStringLiteral(": ") +
                 What(E));
    } catch (...) {
    }
}

void TListenThread::DisconnectOwnerReceiver() {
    // The message before is handled first, as it came first; and before the lock is taken, since
    // its handler may want the lock too.
    FinishHandOver();
    try {
        // The connection lock, not the socket lock (Disconnect takes that itself); polled, so a
        // connection that ends this thread while holding its lock is never waited for.
        bool locked = false;
        while (!locked && !Terminated()) {
            locked = OwnerReceiver->TryLock();
            if (!locked)
                Pause(cLockPollMs);
        }
        if (locked) {
            try {
                OwnerReceiver->Disconnect();
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Exception in TListenThread.DisconnectOwnerReceiver ThreadID = ") +
                         IdText() + QStringLiteral(": ") + What(e));
            }
            OwnerReceiver->UnLock();
        }
    } catch (...) {
    }
    Terminate();
}

bool TListenThread::LockReceiver() {
    const auto start = std::chrono::steady_clock::now();
    int loggedMinutes = 0;
    while (!Terminated()) {
        if (OwnerReceiver->TryLockListenSocket(cLockPollMs)) {
            if (Terminated()) {
                OwnerReceiver->UnLockListenSocket();
                break;
            }
            if (loggedMinutes > 0)
                LogInfo(QStringLiteral("TListenThread.LockReceiver: trying to lock finished (Host ") +
                        OwnerReceiver->HostAndPortText() + QStringLiteral(")"));
            return true;
        }
        const auto minutes =
            std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - start)
                .count();
        if (minutes >= loggedMinutes + 5) {
            loggedMinutes += 5;
            LogInfo(QStringLiteral("TListenThread.LockReceiver: trying to lock lasts ") +
                    QString::number(loggedMinutes) + QStringLiteral(" minutes (Host ") +
                    OwnerReceiver->HostAndPortText() + QStringLiteral(")"));
        }
    }
    return false;
}

bool TListenThread::CheckStopThread() {
    try {
        return !OwnerReceiver->GetTCPClient() || !OwnerReceiver->Connected();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TListenThread.CheckStopThread ThreadID = ") + IdText() +
                 QStringLiteral(": ") + What(e));
        return true;
    }
}

void TListenThread::ReadFrame(TTCPClient* Socket) {
    Socket->SetReadTimeout(cIdleReadTimeout);
    try {
        Command = Socket->ReadInt32();
    } catch (const ETCPReadTimeout&) {
        NeedToWait = true; // nothing arrived
        Command = -1;
        return;
    }
    if (Command == cPingAnswerCode) {
        try {
            TFrameTimeout timeout(Socket, OwnerReceiver->ListenLimits().FrameReadTimeoutMs);
            Command = Socket->ReadInt32();
            if (Command == cPingAnswerSecond) {
                LogInfo(QStringLiteral("Pong!"));
                Socket->ReadInt16();
            } else {
                // Not a ping answer after all: whatever follows cannot be framed.
                FOutOfStep = true;
            }
        } catch (const ETCPReadTimeout& e) {
            // Cut short: the rest may still come later and be read as a frame code.
            LogInfo(QStringLiteral("Pong exception: ") + What(e));
            FOutOfStep = true;
        } catch (const std::exception& e) {
            LogInfo(QStringLiteral("Pong exception: ") + What(e));
            throw;
        }
        return;
    }
    TFrameTimeout timeout(Socket, OwnerReceiver->ListenLimits().FrameReadTimeoutMs);
    if (Command == cQuoteMessageCode)
        ProcessKELMQuote(Socket);
    else if (Command == 69)
        ProcessGetJournalFile(Socket);
    else
        ProcessMessageCommand(Socket);
}

void TListenThread::ProcessMessageCommand(TTCPClient* Socket) {
    if (Command < 1 || Command > 2098) {
        LogInfo(QStringLiteral("TListenThread.ProcessMessageCommand: wrong Command ") +
                QString::number(Command));
        Mess = std::make_unique<TBaseMessage>(22);
        Mess->bHasErrorCreation = true;
        NeedStartOnMessage = true;
        FOutOfStep = true;
        return;
    }
    Mess = UssualMessageProcessing(Socket, Command);
    NeedStartOnMessage = true;
}

std::unique_ptr<TBaseMessage> TListenThread::UssualMessageProcessing(TTCPClient* Socket, int ACommand) {
    const TListenLimits& limits = OwnerReceiver->ListenLimits();
    QByteArray body;
    try {
        const int32_t n = Socket->ReadInt32();
        const bool bulk = ACommand == 2082 || ACommand == 2083;
        const int64_t cap = bulk ? limits.MaxLargeMessageBody : limits.MaxMessageBody;
        if (n < 0 || n > cap) {
            LogInfo(QStringLiteral("TListenThread.UssualMessageProcessing: Error: stream size is wrong"));
            LTReceivedBytes.store(4);
            FOutOfStep = true;
            auto broken = std::make_unique<TBaseMessage>(14);
            broken->bHasErrorCreation = true;
            return broken;
        }
        LTReceivedBytes.store(n);
        body = Socket->ReadBytes(n);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TListenThread.UssualMessageProcessing ThreadID = ") + IdText() +
                 QStringLiteral(": ") + What(e));
        // Part of a frame may have been consumed: the stream can no longer be trusted.
        FOutOfStep = true;
        auto broken = std::make_unique<TBaseMessage>(14);
        broken->bHasErrorCreation = true;
        return broken;
    }
    // A body that does not inflate was still read whole: the failure goes to the main loop and the
    // next frame is read normally.
    DecompressStream(body);
    TKelmRijndael* cipher = IsEncryptedMessageCode(ACommand) ? OwnerReceiver->GetCipher() : nullptr;
    return std::make_unique<TBaseMessage>(ACommand, QByteArrayView(body), cipher);
}

void TListenThread::ProcessKELMQuote(TTCPClient* Socket) {
    try {
        FOutOfStep = true; // until the whole block is read
        const int64_t n = Socket->ReadInt64();
        if (n < 0 || n > OwnerReceiver->ListenLimits().MaxQuoteBlock)
            throw std::runtime_error("quote block size is wrong: " + std::to_string(n));
        const QByteArray block = Socket->ReadBytes(n);
        FOutOfStep = false;
        LTReceivedBytes.store(n);
        TQuoteBlockLayout layout;
        layout.SendTime = OwnerReceiver->IsTimeUsedInQuotes();
        layout.SendPriority = OwnerReceiver->IsPriorityUsedInQuotes();
        layout.SendNumber = OwnerReceiver->IsNumberUsedInQuotes();
        std::optional<TKELMQuote> quote = TKELMQuote::FromQuoteBlock(block, layout);
        if (!quote)
            throw std::runtime_error("quote block is malformed");
        quote->IsExchange = false;
        KELMQuote = std::make_unique<TKELMQuote>(*quote);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TListenThread.ProcessKELMQuote ThreadID = ") + IdText() +
                 QStringLiteral(": ") + What(e));
    }
    NeedStartOnKELMQuote = true;
}

QString TListenThread::JournalStoreName(const QString& ReceivedName) {
    QString name = ReceivedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    QString clean;
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c != QLatin1Char(':'))
            clean += c;
    if (clean == QLatin1String("..") || clean == QLatin1String("."))
        clean.clear();
    if (clean.isEmpty())
        return QStringLiteral("txt");
    // A name without an extension keeps its name: stored as one "txt", every such journal would
    // replace the one before.
    const int dot = clean.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? clean + QStringLiteral(".txt") : clean.left(dot + 1) + QStringLiteral("txt");
}

void TListenThread::ProcessGetJournalFile(TTCPClient* Socket) {
    const TListenLimits& limits = OwnerReceiver->ListenLimits();
    JournalFileData = TJournalFileData();
    try {
        FOutOfStep = true; // until the whole file is read
        const QByteArray countLine = Socket->ReadLn(32).trimmed();
        bool ok = false;
        const int64_t n = countLine.toLongLong(&ok);
        if (!ok || n < 0 || n > limits.MaxJournalFile)
            throw std::runtime_error("journal file size is wrong: " + countLine.left(32).toStdString());
        const QString name = QString::fromUtf8(Socket->ReadLn(limits.MaxJournalNameLength));
        JournalFileData = TJournalFileData(name, n);

        QString folder = limits.JournalFolder;
        if (folder.isEmpty())
            folder = ::JournalFolder(); // where the window opens them
        QDir().mkpath(folder);
        QSaveFile file(QDir(folder).filePath(JournalStoreName(name)));
        const bool open = file.open(QIODevice::WriteOnly);
        // Read in pieces, so a big file never sits in memory whole; the bytes are consumed even when
        // the file cannot be written, to keep the stream in step. A file cut short is not kept.
        Socket->ReadChunks(n, [&](const QByteArray& part) {
            if (open)
                file.write(part);
        });
        FOutOfStep = false;
        LTReceivedBytes.store(n);
        if (!open || !file.commit())
            throw std::runtime_error("cannot write " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TListenThread.ProcessGetJournalFile ThreadID = ") + IdText() +
                 QStringLiteral(": ") + What(e));
    }
    // Handed over also after a failure of the file, but never without a header: an entry with no
    // name or the previous file's name would be wrong.
    NeedUpdateOnJournalFile = !JournalFileData.FileName.isNull();
}

void TListenThread::FinishHandOver() {
    while (!FHandedOver.empty())
        ReleaseFront();
    FHandOverBytes.store(0);
    FQueuedBytes.store(0); // of hand-overs given up
}

void TListenThread::ReleaseHandled() {
    while (!FHandedOver.empty() && FHandedOver.front().Handled.load())
        ReleaseFront();
}

void TListenThread::MakeRoomForHandOver() {
    ReleaseHandled();
    while (FHandedOver.size() >= cHandOverBound)
        ReleaseFront();
}

void TListenThread::ReleaseFront() {
    THandedOver& oldest = FHandedOver.front();
    oldest.Call.Wait(); // the handler, or the call's last steps after it
    if (oldest.Message)
        RecycleValues(oldest.Message->ListParameters); // the next frame is decoded into it
    // Freed here, not on the main thread, which has enough to do.
    FHandedOver.pop_front();
}

void TListenThread::HandOver() {
    // In the order the frames came: a message after the messages before it; a quote or a journal
    // file, which do not go through the main thread's queue, once those were handled.
    if (NeedStartOnMessage) {
        ReleaseHandled();
    } else if (NeedStartOnKELMQuote || NeedUpdateOnJournalFile) {
        FinishHandOver();
        FHandOverBytes.store(LTReceivedBytes.load());
    }
    if (NeedStartOnKELMQuote) {
        if (KELMQuote && !KELMQuote->bHasErrorCreation) {
            try {
                OwnerReceiver->GenerateOnKELMQuote(*KELMQuote);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Exception in TListenThread.GenerateOnKELMQuote ThreadID = ") +
                         IdText() + QStringLiteral(": ") + What(e));
            }
        }
        KELMQuote.reset();
        FHandOverBytes.store(0);
    } else if (NeedStartOnMessage) {
        // Kept until the hand-over is waited for: the next frames are read into Mess meanwhile.
        THandedOver& handed = FHandedOver.emplace_back();
        handed.Message = std::move(Mess);
        const int64_t bytes = LTReceivedBytes.load();
        FQueuedBytes += bytes;
        auto handOver = [this, message = handed.Message.get(), bytes, handled = &handed.Handled] {
            FQueuedBytes -= bytes;
            FHandOverBytes.store(bytes);
            try {
                if (!message || message->IsWrong())
                    OwnerReceiver->GenerateOnUnknownMessage(message ? message->GenerateMessage()
                                                                    : QStringLiteral("22"));
                else
                    OwnerReceiver->GenerateOnMessage(message, true);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("Exception in TListenThread.GenerateOnMessage ThreadID = ") +
                         IdText() + QStringLiteral(": ") + What(e));
            }
            FHandOverBytes.store(0); // counted
            handled->store(true);
        };
        if (!FLoadingArchiveSymbolName.isEmpty())
            handOver();
        else
            handed.Call = TMainThreadCall::Post(handOver, FHandOverToken);
    } else if (NeedUpdateOnJournalFile) {
        RunOnMainThread(
            [this] {
                try {
                    OwnerReceiver->GenerateOnJournalFile(JournalFileData);
                } catch (const std::exception& e) {
                    LogError(QStringLiteral("Exception in TListenThread.GenerateOnJournalFile ThreadID = ") +
                             IdText() + QStringLiteral(": ") + What(e));
                }
            },
            FHandOverToken);
        FHandOverBytes.store(0);
    } else if (NeedToWait) {
        Pause(100);
    }
    NeedToWait = NeedStartOnKELMQuote = NeedStartOnMessage = NeedUpdateOnJournalFile = false;
}
