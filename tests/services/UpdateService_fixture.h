#pragma once

// A scripted update service on loopback: answers the list request and the file request of the
// update protocol as the script says and records every byte each connection sent. Also the
// application the window tests need, a log capture and a recording set of update hooks.

#include "platform/Loopback_fixture.h"
#include "services/AutoUpdateClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QApplication;

QApplication& ServicesApp();

// Big-endian helpers for golden bytes.
QByteArray Be32(qint32 Value);
QByteArray Be64(qint64 Value);

struct TStubFile {
    QByteArray Name;
    QByteArray Data;
    std::optional<qint64> Size; // the size announced (the data's size by default)
};

struct TUpdateServiceScript {
    QList<TUpdateFileInfo> Entries;
    qint32 Status = 1;
    // Replaces the whole list answer (and the connection closes after it).
    std::optional<QByteArray> RawListAnswer;
    // Close the connection right after the list request.
    bool CloseAfterListRequest = false;
    // The answer to the file request: these files in this order.
    QList<TStubFile> Files;
    std::optional<qint32> FileCount;   // announced count (Files.size() by default)
    std::optional<qint64> Total;       // announced total (the sum of the sizes by default)
    int ChunkDelayMs = 0;              // a pause after every 1024 bytes of a file
};

class TUpdateServiceStub {
public:
    explicit TUpdateServiceStub(TUpdateServiceScript Script);
    ~TUpdateServiceStub();
    int Port() const { return FListener.Port(); }
    // What each connection sent, in the order of the connections.
    QList<QByteArray> Requests() const;
    int Connections() const;

private:
    void Run();
    void Serve(int Fd);

    TUpdateServiceScript FScript;
    TLoopbackListener FListener;
    mutable std::mutex FLock;
    QList<QByteArray> FRequests;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Log lines, from any thread.
class TUpdateLog {
public:
    TUpdateLog();
    ~TUpdateLog();
    QStringList Lines() const;
    bool Contains(const QString& Part) const;

private:
    mutable std::mutex FLock;
    QStringList FLines;
};

// What the client asked of the main thread and of the process list.
struct TUpdateRecorder {
    std::mutex Lock;
    QList<QStringList> Started; // the companion's arguments, one list per start
    QList<QPair<qint64, qint64>> Progress;
    std::atomic<int> Closes{0};
    std::atomic<int> Questions{0};
    bool Answer = true; // the answer to the download question
    TAutoUpdateHooks Hooks();
    QList<QStringList> Starts();
};

// A program folder in a temporary folder, with the console's file and version.
struct TProgramFolder {
    TProgramFolder();
    ~TProgramFolder();
    QString Folder;     // with a trailing "/"
    QString WorkFolder; // the private folder of the queue
    TAutoUpdatePaths Paths(const QString& Version = QStringLiteral("1.2.3.4")) const;
    void Write(const QString& Name, const QByteArray& Data) const;
    QByteArray Read(const QString& Name) const;
    bool Exists(const QString& Name) const;
    // Sets the file's last write (UTC).
    void Touch(const QString& Name, const QDateTime& Utc) const;

private:
    QString FRoot;
};

// Runs Work on a thread of its own while the main thread pumps events; false when it did not end
// within TimeoutMs.
bool RunPumping(const std::function<void()>& Work, int TimeoutMs = 20000);
// Pumps the main thread until Done() or TimeoutMs.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 10000);
