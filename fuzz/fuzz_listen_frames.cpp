// Feeds arbitrary bytes to the listen thread's loop as what the server sends on the receive socket,
// then the end of the connection. The loop runs on the fuzzer's thread over an in-memory connection,
// and hand-overs to the main thread run inline. Every frame kind is read (quotes, journal files, ping
// answers, messages); the loop must end by itself, disconnecting its owner, must hand over no error
// quote and no broken message as a message, and must never write outside the journal folder.
#include "NetworkLayer/Unit_Receiver.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/listenThread.h"
#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

class TFuzzReceiver : public IReceiver {
public:
    TTCPClient Socket;
    TKelmRijndael Cipher;
    TListenLimits Limits;
    TRecursiveTimedLock ConnectionLock, SocketLock;
    int Disconnects = 0;

    TTCPClient* GetTCPClient() override { return &Socket; }
    bool Connected() override { return Socket.Connected(); }
    void Connect(int) override {}
    void Disconnect() override {
        Socket.Shutdown();
        ++Disconnects;
    }
    void ClearBuffer() override { Socket.ClearBuffer(); }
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
    void GenerateOnKELMQuote(const TKELMQuote& Quote) override { Check(!Quote.bHasErrorCreation); }
    void GenerateOnMessage(TBaseMessage* Mess, bool) override { Check(Mess && !Mess->IsWrong()); }
    void GenerateOnUnknownMessage(const QString&) override {}
    void GenerateOnTCPError(const ETCPError&) override {}
    void GenerateOnJournalFile(const TJournalFileData&) override {}
};

// In memory where there is a memory file system: the journal's synced rename then costs nothing.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/kelm-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/kelm-fuzz-XXXXXX"));
    return dir;
}

void MainThread() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    MainThread();
    TFuzzReceiver owner;
    owner.Limits.MaxMessageBody = 1 << 16;
    owner.Limits.MaxLargeMessageBody = 1 << 16;
    owner.Limits.MaxJournalFile = 1 << 16;
    owner.Limits.JournalFolder = Folder().path() + QStringLiteral("/Journal");
    owner.Socket.AttachMemory(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    TListenThread thread(&owner, QString(), QStringLiteral("ListenThread"));
    // Every input ends in the closed connection, which must disconnect the owner once.
    thread.RunHere();
    Check(owner.Disconnects == 1);
    Check(thread.Terminated());
    // Nothing may land beside the journal folder.
    Check(QDir(Folder().path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    return 0;
}
