#pragma once

#include "model/Unit_QueryTypes.h"
#include "platform/TCPClient.h"
#include "platform/TimedLock.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

using Unit_QueryTypes::TJournalFileData;

class TBaseMessage;
class TKELMQuote;
class TKelmRijndael;
class TListenThread;
class TReceiver;

// The handlers a connection fires; the higher layers (main window, message dispatcher) bind them.
using TReceiverNotifyEvent = std::function<void(TReceiver* Sender)>;
// Called on the listen thread; the quote lives only for the call, so copy what you keep.
using TOnKELMQuoteEvent = std::function<void(TReceiver* Sender, const TKELMQuote& Quote)>;
// Called on the main thread; the message is freed when the handler returns.
using TOnMessageEvent = std::function<void(TReceiver* Sender, TBaseMessage* Mess)>;
using TOnUnknownMessageEvent = std::function<void(TReceiver* Sender, const QString& Mess)>;
using TOnGetJournalFileEvent =
    std::function<void(TReceiver* Sender, const TJournalFileData& JournalFileData)>;
using TOnTCPErrorEvent = std::function<void(TReceiver* Sender, const ETCPError& E)>;

// Bounds on what the server may send on the receive socket, so no frame can exhaust memory or
// disk, and the folder journal files are stored in.
struct TListenLimits {
    int64_t MaxMessageBody = 2000000;       // compressed body of a message frame
    int64_t MaxLargeMessageBody = 64 << 20; // the same for the bulk codes 2082 and 2083
    int64_t MaxQuoteBlock = 65566;          // the largest block a 16-bit name length allows
    int64_t MaxJournalFile = 512LL << 20;
    int MaxJournalNameLength = 1024;
    int FrameReadTimeoutMs = 20000; // longest wait for the rest of a frame once its code is read
    QString JournalFolder;          // empty: JournalFolder(), beside the profile
};

// What the listen thread uses of its connection.
class IReceiver {
public:
    virtual ~IReceiver() = default;
    virtual TTCPClient* GetTCPClient() = 0;
    virtual bool Connected() = 0;
    virtual void Connect(int AtimeOut) = 0;
    virtual void Disconnect() = 0;
    virtual void ClearBuffer() = 0;
    virtual void Lock() = 0;
    virtual void UnLock() = 0;
    virtual bool TryLock() = 0;
    // The lock of the socket GetTCPClient() gives; held by the listen thread for one frame.
    virtual bool TryLockListenSocket(int TimeoutMs) = 0;
    virtual void UnLockListenSocket() = 0;
    virtual bool IsEncryptionUsed() = 0;
    virtual TKelmRijndael* GetCipher() = 0;
    virtual bool IsTimeUsedInQuotes() = 0;
    virtual bool IsPriorityUsedInQuotes() = 0;
    virtual bool IsNumberUsedInQuotes() = 0;
    virtual const TListenLimits& ListenLimits() = 0;
    virtual QString HostAndPortText() = 0;
    virtual void GenerateOnKELMQuote(const TKELMQuote& Quote) = 0;
    virtual void GenerateOnMessage(TBaseMessage* Mess, bool p_ignorListenTread) = 0;
    virtual void GenerateOnUnknownMessage(const QString& Mess) = 0;
    virtual void GenerateOnTCPError(const ETCPError& E) = 0;
    virtual void GenerateOnJournalFile(const TJournalFileData& JournalFileData) = 0;
};

// Holds a connection's lock for the guard's lifetime, however the scope is left.
class TReceiverLock {
public:
    explicit TReceiverLock(IReceiver& Receiver) : FReceiver(Receiver) { FReceiver.Lock(); }
    ~TReceiverLock() { FReceiver.UnLock(); }
    TReceiverLock(const TReceiverLock&) = delete;
    TReceiverLock& operator=(const TReceiverLock&) = delete;

private:
    IReceiver& FReceiver;
};

// The receive socket of a connection, its listen thread, lock, cipher, handlers and traffic counter.
class TReceiver : public IReceiver {
public:
    TReceiver(const QString& IP, int Port, bool UseCrypting, bool UseQuoteTime, bool UseSynchronization);
    TReceiver(); // "localhost", port 8901, ciphering and quote time on
    ~TReceiver() override;
    TReceiver(const TReceiver&) = delete;
    TReceiver& operator=(const TReceiver&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TReceiver"); }

    virtual QString GetHost();
    virtual void SetHost(const QString& Value);
    virtual int GetPort();
    virtual void SetPort(int Value);
    virtual void SetProxy(const TProxySettings& Value);
    virtual void SetQBXKELMServerID(const QString& Value);
    QString QBXKELMServerID() const { return FQBXKELMServerID; }

    virtual void InitEventHandlers(TReceiverNotifyEvent OnConnect, TReceiverNotifyEvent OnDisconnect,
                                   TOnKELMQuoteEvent OnKELMQuote, TOnMessageEvent OnMessage,
                                   TOnGetJournalFileEvent OnJournalFile);
    virtual void InitUnknownMessageHandler(TOnUnknownMessageEvent OnUnknownMessage);
    void InitTCPErrorHandler(TOnTCPErrorEvent OnTCPError);

    void Connect(int AtimeOut) override;
    void Disconnect() override;
    bool Connected() override;
    TTCPClient* GetTCPClient() override;
    void ClearBuffer() override;

    void Lock() override;
    void UnLock() override;
    bool TryLock() override;
    bool TryLockListenSocket(int TimeoutMs) override;
    void UnLockListenSocket() override;

    bool IsEncryptionUsed() override { return bUseCrypting; }
    TKelmRijndael* GetCipher() override { return RdlCipher.get(); }
    bool IsTimeUsedInQuotes() override { return bUseTimeInQuotes; }
    bool IsPriorityUsedInQuotes() override { return bUsePriorityInQuotes; }
    bool IsNumberUsedInQuotes() override { return bUseNumberInQuotes; }
    const TListenLimits& ListenLimits() override { return FListenLimits; }
    // Set before connecting; the listen thread reads it while it runs.
    void SetListenLimits(const TListenLimits& Limits) { FListenLimits = Limits; }
    QString HostAndPortText() override;

    void GenerateOnKELMQuote(const TKELMQuote& Quote) override;
    void GenerateOnMessage(TBaseMessage* Mess, bool p_ignorListenTread) override;
    void GenerateOnUnknownMessage(const QString& Mess) override;
    void GenerateOnTCPError(const ETCPError& E) override;
    void GenerateOnJournalFile(const TJournalFileData& JournalFileData) override;

    int64_t GetReceivedBytesFromReceiver();

    double LastQuoteCameDateTime() const { return dtLastTimeQuoteCame.load(); }
    double LastQuoteDateTime() const { return FLastQuoteDateTime.load(); }
    bool HasListenThread();

    // Set by message 38 (main thread only).
    QString VztDescription;
    std::atomic<int64_t> ReceivedBytes{0};
    std::atomic<bool> bIsConnected{false};
    std::atomic<bool> bLastPingSuccessful{true};
    bool bUseCrypting = true;
    bool bUseTimeInQuotes = true;
    bool bUsePriorityInQuotes = false;
    bool bUseNumberInQuotes = false;
    bool bReConnectwWhenPingFails = false;
    bool bUseSynchronization = true;
    QString LoadingArchiveSymbolName;

protected:
    // Starts a listen thread on the socket GetTCPClient() gives, after ending the previous one.
    void StartListenThread();
    // Asks the listen thread to end and aborts its read, without waiting.
    void TerminateListenThread();
    // Ends the listen thread and waits for it. Every destructor of the chain calls it first, so the
    // thread never calls into a half-destroyed object.
    void StopListenThread();
    // Joins a listen thread that was asked to end. Called before the connection's lock is taken:
    // such a thread may wait for the main thread, and the main thread for the lock.
    void ReapEndedListenThread();
    // Fires the disconnected handler once per connection.
    void NotifyReceiveDisconnected();

    TRecursiveTimedLock FCriticalSection;   // the connection's lock
    TRecursiveTimedLock FReceiveSocketLock; // reads of the receive socket
    std::unique_ptr<TKelmRijndael> RdlCipher;
    TTCPClient IdTCPClientReceive;
    TProxySettings FProxy;
    QString FQBXKELMServerID;
    TReceiverNotifyEvent FOnConnect;
    TReceiverNotifyEvent FOnDisconnect;
    TOnKELMQuoteEvent FOnGetKELMQuote;
    TOnMessageEvent FOnGetMessage;
    TOnUnknownMessageEvent FOnGetUnknownMessage;
    TOnGetJournalFileEvent FOnGetJournalFile;
    TOnTCPErrorEvent FOnTCPError;
    std::atomic<double> dtLastTimeQuoteCame{0};
    std::atomic<double> FLastQuoteDateTime{0};
    std::atomic<bool> FReceiveDisconnectNotified{false};
    TListenLimits FListenLimits;

private:
    std::mutex FListenThreadGuard; // the pointer below
    std::unique_ptr<TListenThread> ListenThread;
};
