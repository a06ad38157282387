// The file import's worker against the main thread's count of answers: the import is over exactly
// once, after the worker has sent its last file and the last expected answer came, however early
// the server answers and with two answers for an H1 file that also updates D1.

#include "admin/LoadArchiveThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

void Write(const QString& Path, const QByteArray& Content) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Content);
}

class ArchiveImportThreads : public ::testing::Test, public TApplicationFirst {
protected:
    ArchiveImportThreads() {
        const QByteArray Bars = "2024.03.04,10:00,1.10000,1.10100,1.09900,1.10050,120\n"
                                "2024.03.04,11:00,1.10050,1.10200,1.10000,1.10150,80\n";
        // Many files so the worker is still sending while answers come in.
        for (int I = 0; I < 20; ++I) {
            const QString Symbol = QStringLiteral("SYM%1").arg(QChar('A' + I));
            Job.SymbolDigits.insert(Symbol, 5);
            Job.Symbols << Symbol;
            Write(Dir.filePath(Symbol + QStringLiteral("60.csv")), Bars);
            Write(Dir.filePath(Symbol + QStringLiteral("15.CSV")), Bars);
        }
        // Not taken: an unknown symbol, a number that is no timeframe.
        Write(Dir.filePath(QStringLiteral("OTHER60.csv")), Bars);
        Write(Dir.filePath(QStringLiteral("SYMA5.csv")), Bars);
        Job.Folder = Dir.path();
        Job.PeriodCodes = {cPeriodM15, cPeriodH1};
        Job.D1FromH1 = true;
        Job.TimeDifference = 2;
        Job.StartDate = 45355; // 2024.03.04
        Job.FinishDate = 45356;
    }

    // Runs an import; the server answers each request at once (Immediate) or after the worker
    // finished. Returns how often the import ended.
    int Run(bool Immediate) {
        QObject Context;
        TArchiveImportProgress Progress;
        Progress.Start();
        int Ends = 0;
        bool WorkerDone = false;
        int Pending = 0;
        auto End = [&] {
            ++Ends;
            // Ending means every answer of every request sent is in.
            EXPECT_TRUE(WorkerDone);
            EXPECT_EQ(Progress.Answers(), Progress.Expected());
        };
        auto AnswerOne = [&] {
            if (Progress.Answer())
                End();
        };
        TArchiveImportEvents Events;
        Events.ProgressMaximum = [](int) {};
        Events.ProgressGrow = [](int) {};
        Events.Log = [&](const QString& Line) { Logs << Line; };
        Events.LogMessage = [&](const QString& Symbol, int, const QString& Text) { Logs << Symbol + Text; };
        Events.AskMissingFiles = [&](const QStringList&) { ADD_FAILURE() << "no file is missing"; };
        Events.Send = [&](const TArchiveFileRequest& Request) {
            Sent << Request;
            Progress.Sent(Request.Answers);
            for (int I = 0; I < Request.Answers; ++I) {
                if (Immediate)
                    AnswerOne();
                else
                    ++Pending;
            }
        };
        Events.Finished = [&](bool Cancelled) {
            EXPECT_FALSE(Cancelled);
            WorkerDone = true;
            if (Progress.SenderFinished())
                End();
            for (; Pending > 0; --Pending)
                QTimer::singleShot(0, &Context, AnswerOne);
        };
        {
            TLoadArchiveFromFileThread Worker(&Context, Job, Events);
            QElapsedTimer Clock;
            Clock.start();
            while ((!WorkerDone || Progress.Running()) && Clock.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QApplication::processEvents();
        return Ends;
    }

    QTemporaryDir Dir;
    TArchiveImportJob Job;
    QList<TArchiveFileRequest> Sent;
    QStringList Logs;
};

TEST_F(ArchiveImportThreads, TheImportEndsOnceAfterTheLastAnswerOfTheLastFile) {
    for (bool Immediate : {true, false}) {
        Sent.clear();
        Logs.clear();
        EXPECT_EQ(Run(Immediate), 1) << Immediate;
        ASSERT_EQ(Sent.size(), 40) << Logs.join('\n').toStdString();
        int H1 = 0;
        for (const TArchiveFileRequest& R : Sent) {
            EXPECT_EQ(R.Answers, R.Minutes == 60 ? 2 : 1);
            H1 += R.Minutes == 60 ? 1 : 0;
            // Each file's start is its own.
            EXPECT_DOUBLE_EQ(R.StartDate, R.Bars.last().DateTime) << R.Symbol.toStdString();
        }
        EXPECT_EQ(H1, 20);
    }
}

TEST(ArchiveImportProgress, EndsWhenTheSenderIsDoneAndEveryAnswerIsIn) {
    TArchiveImportProgress P;
    P.Start();
    P.Sent(2);
    EXPECT_FALSE(P.Answer());
    EXPECT_FALSE(P.Answer()); // answers equal the requests so far, but more may come
    P.Sent(1);
    EXPECT_FALSE(P.SenderFinished());
    EXPECT_TRUE(P.Answer());
    EXPECT_FALSE(P.Answer()); // a late answer ends nothing again
    P.Start();
    EXPECT_TRUE(P.SenderFinished()); // nothing sent: over at once
}

} // namespace
