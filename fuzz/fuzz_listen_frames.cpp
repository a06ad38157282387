// Feeds arbitrary bytes to the listen thread as what the server sends on the receive socket, then
// closes the socket. Every frame kind is read (quotes, journal files, ping answers, messages); the
// thread must end by itself, disconnecting its owner, and must never write outside the journal
// folder.
#include "NetworkLayer/Unit_Receiver.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/listenThread.h"
#include "model/Quote.h"

#include <QDir>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class TFuzzReceiver : public IReceiver {
public:
    TTCPClient Socket;
    TKelmRijndael Cipher;
    TListenLimits Limits;
    TRecursiveTimedLock ConnectionLock, SocketLock;
    std::mutex DoneLock;
    std::condition_variable DoneChanged;
    bool Done = false;

    TTCPClient* GetTCPClient() override { return &Socket; }
    bool Connected() override { return Socket.Connected(); }
    void Connect(int) override {}
    void Disconnect() override {
        Socket.Shutdown();
        std::lock_guard<std::mutex> guard(DoneLock);
        Done = true;
        DoneChanged.notify_all();
    }
    void ClearBuffer() override {}
    void Lock() override { ConnectionLock.lock(); }
    void UnLock() override { ConnectionLock.unlock(); }
    bool TryLock() override { return ConnectionLock.try_lock(); }
    bool TryLockListenSocket(int TimeoutMs) override {
        return SocketLock.try_lock_for(std::chrono::milliseconds(TimeoutMs));
    }
    void UnLockListenSocket() override { SocketLock.unlock(); }
    bool IsEncryptionUsed() override { return true; }
    TKelmRijndael* GetCipher() override { return &Cipher; }
    bool IsTimeUsedInQuotes() override { return true; }
    bool IsPriorityUsedInQuotes() override { return false; }
    bool IsNumberUsedInQuotes() override { return false; }
    const TListenLimits& ListenLimits() override { return Limits; }
    QString HostAndPortText() override { return QStringLiteral("fuzz Port 0"); }
    void GenerateOnKELMQuote(const TKELMQuote& Quote) override {
        if (Quote.bHasErrorCreation)
            std::abort(); // error quotes are never handed over
    }
    void GenerateOnMessage(TBaseMessage*, bool) override {}
    void GenerateOnUnknownMessage(const QString&) override {}
    void GenerateOnTCPError(const ETCPError&) override {}
    void GenerateOnJournalFile(const TJournalFileData&) override {}
};

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size > 60000)
        return 0; // stays within the socket's buffer, so the writer never waits for the reader
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    TFuzzReceiver owner;
    owner.Limits.MaxMessageBody = 1 << 16;
    owner.Limits.MaxLargeMessageBody = 1 << 16;
    owner.Limits.MaxJournalFile = 1 << 16;
    owner.Limits.JournalFolder = Folder().path() + QStringLiteral("/Journal");
    owner.Socket.AttachSocket(pair[0]);
    size_t written = 0;
    while (written < Size) {
        const ssize_t n = send(pair[1], Data + written, Size - written, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(pair[1]); // the server goes away after its bytes
    {
        TListenThread thread(&owner, QStringLiteral("fuzz"), QStringLiteral("ListenThread"));
        thread.Start();
        std::unique_lock<std::mutex> guard(owner.DoneLock);
        // Every input ends in the closed socket, which must disconnect the owner.
        if (!owner.DoneChanged.wait_for(guard, std::chrono::seconds(30), [&] { return owner.Done; }))
            std::abort();
    }
    // Nothing may land beside the journal folder.
    if (!QDir(Folder().path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        std::abort();
    return 0;
}
