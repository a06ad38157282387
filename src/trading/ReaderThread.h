#pragma once

// The reader of one copied account's positions file (TReaderThread): polls the file, and hands the
// wanted positions to the account's command thread, which it creates and owns.
//
// A file is acted on only when it reads the same twice in a row (the writer is not half-way
// through); its unreadable lines are skipped and logged once per content. An empty file, or one
// that wants no position of the account, must stay unchanged for a while before its copies are
// closed.

#include "trading/AccountAutoTradingThread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

namespace AutoTrading {

class TReaderThread : public TAutoTradingWorker {
public:
    // Main thread: creates the command thread as well; Start runs both.
    TReaderThread(IAutoTradingHost& Host, const QString& PathToFileWithPositions, int IDOfAccount, int Coefficient,
                  TAutoTradingOptions Options);
    ~TReaderThread() override;

    const int AccountID;
    void Start();
    // Main thread: a new path or coefficient; the next pass reads the file.
    void RefreshThreadData(const QString& PathToFile, int Coefficient);
    // Never blocks: asks both threads to end.
    void Terminate() override;
    TAccountAutoTradingThread* AccountThread() const { return FAccountThread.get(); }
    QString PathToFile() const;

protected:
    void Execute() override;

private:
    void Pass();
    std::int64_t NowMs() const;

    IAutoTradingHost& FHost;
    const TAutoTradingOptions FOptions;
    mutable std::mutex FReaderThreadCriticalSection; // the path and the read flag
    QString FPathToFileWithPositions;
    bool FReadNow = true; // FDateOfFileLastModification = 0
    // The loop's own state.
    QDateTime FDateOfFileLastModification;
    qint64 FFileSize = -1;
    std::int64_t FLastReadMs = 0;
    QByteArray FLastBytes;
    bool FHasLastBytes = false;
    std::int64_t FContentSinceMs = 0;
    QByteArray FLastRefusal; // the content whose unreadable lines were last told
    std::unique_ptr<TAccountAutoTradingThread> FAccountThread;
};

} // namespace AutoTrading
