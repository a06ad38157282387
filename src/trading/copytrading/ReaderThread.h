#pragma once

// The reader of one copied account's positions file (TReaderThread): polls the file, and hands the
// wanted positions to the account's command thread, which it creates and owns.
//
// A file is acted on once what the account takes from it has come to rest (the half-write guard,
// see platform/StableFile.h): the account's wanted positions and the symbols it holds, whatever
// other accounts' lines and the fields after the fifth do. A take that only adds is acted on once
// reads SettleMs apart agree; one that would close a copy or drop an open (a position gone, another
// volume, an empty file), or that ends inside a line, once it held StableMs. A read that catches
// the terminal rewriting its file (emptied, or the first of the account's lines, the last maybe cut
// short) is not a new take: what is acted on is the take it interrupts, until such a state itself
// held StableMs. A take is acted on only when it reads whole (see ParsePositionsFile). What could
// not be acted on is told once per take: a journal line, and the account's status; so is a file
// whose take does not come to rest within KeepsChangingMs: nothing of it is acted on until a take
// comes to rest.

#include "platform/StableFile.h"
#include "trading/copytrading/AccountAutoTradingThread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace AutoTrading {

struct TReaderContext;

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
    // Why the file's last content was not acted on whole: the journal lines that told it, one per
    // line of text; empty when it was acted on whole. Any thread.
    QString Status() const;

protected:
    void Execute() override;

private:
    void Pass();
    // Reads the file once and judges the read (see TContentRest), as seen when the read ended; false
    // when it could not be opened.
    bool ReadOnce(const QString& Path, const TReaderContext& Context);
    std::int64_t NowMs() const;
    // Writes the lines to the journal; they are the account's status until the next content.
    void Told(const QStringList& JournalLines);
    // The take in a form that compares alike whenever it would be acted on alike.
    static QByteArray TakeOf(const TPositionsFileResult& Result);
    // Whether acting on the snapshot would undo what was handed over last.
    bool UndoesPushed(const TPositionsSnapshot& Snapshot) const;

    IAutoTradingHost& FHost;
    const TAutoTradingOptions FOptions;
    mutable std::mutex FReaderThreadCriticalSection; // the path, the read flag and the status
    QString FPathToFileWithPositions;
    bool FReadNow = true; // FDateOfFileLastModification = 0
    QString FStatus;
    // The loop's own state.
    TContentRest FRest{FOptions.StableMs}; // the file's reads
    // A take with the read it came from: the content's, and that of a read interrupting it.
    struct TTakenRead {
        QByteArray Take;
        TPositionsFileResult Result;
        std::uint64_t Parse = 0; // FParses when it was read
    };
    std::optional<TTakenRead> FContentRead, FInterruptionRead;
    bool FActed = false;    // its content at rest was acted on (or refused)
    TFileStamp FActedStamp; // the file's size and time then
    std::int64_t FLastSentMs = 0;
    bool FToldChanging = false; // the run of changes was told
    bool FUnwatched = false;    // passes went by without a read
    QStringList FTold;          // the lines last told
    bool FHasTold = false;
    std::optional<TPositionsSnapshot> FPushed;   // the snapshot handed over last
    std::optional<TPositionsFileResult> FParsed; // the last read, parsed
    QByteArray FParsedBytes;
    TPositionStep FParsedStep = ps0_001;
    QSet<QString> FParsedSymbols;
    QByteArray FParsedTake; // TakeOf the last read
    std::uint64_t FParses = 0;
    std::unique_ptr<TAccountAutoTradingThread> FAccountThread;
};

} // namespace AutoTrading
