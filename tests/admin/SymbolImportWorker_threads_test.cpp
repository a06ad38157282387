// The symbol list import's preparation on a thread of its own: it ends once with what the same
// preparation gives on the main thread, shows its progress meanwhile, and a stop ends it without
// its result ever reaching the window, while the link's thread replaces the server's list and
// quotes its symbols.

#include "admin/UpdateSymbolsList.h"

#include "model/nlSymbolGroups.h"
#include "model/nlSymbolsList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace UpdateSymbolsList;
using namespace SymbolListCsv;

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

const QByteArray cHeader =
    "NAME;QUOTES_FEED;QUOTE_SYMBOL_CURRENCY;DESCRIPTION;SPREAD_BID;SPREAD_ASK;SPREAD_TYPE;"
    "SWAP_LONG;SWAP_SHORT;DELAY;STOP_LEVEL;DIGITS;GAPLEVEL;CALCULATION_TYPE_ID;"
    "MARGIN_CURRENCY;CONTRACT_SIZE;PERCENTAGE;COVERAGE_MARGIN_STRATEGY;SYMBOL_GROUP;"
    "COMMISSION;TRADE_FORBIDDEN;PROTOTYPE_SERVER_ID;ASSET;MINIMUM_LOT\r\n";

QString NameOf(int I) {
    return QStringLiteral("S%1").arg(I, 6, 10, QLatin1Char('0'));
}

std::shared_ptr<nlSymbolsList::TSymbolsList> ServerListOf(int N) {
    auto List = std::make_shared<nlSymbolsList::TSymbolsList>();
    for (int I = 0; I < N; ++I) {
        nlSymbolsList::TSymbol* S = List->AddSymbol(NameOf(I));
        S->QuoteSymbolCurrency = QStringLiteral("USD");
        S->MarginCurrency = QStringLiteral("USD");
        S->ContractSize = 100000;
        S->Percentage = 100;
        S->SymbolGroupID = 1;
    }
    return List;
}

// A model and server list of N symbols, a file keeping the second half and adding as many new ones;
// every tenth kept symbol quotes through one the file leaves out, and one left out is held.
class SymbolImportWorkerThreads : public ::testing::Test, public TApplicationFirst {
protected:
    static constexpr int N = 4000;

    SymbolImportWorkerThreads() {
        auto G = std::make_shared<TSymbolGroup>();
        G->ID = 1;
        G->Name = QStringLiteral("Forex");
        Groups->Add(G);
        nlSymbolGroups::SetSymbolGroups(Groups);
        nlSymbolsList::SetSymbolsList(ServerListOf(N));
        for (int I = 0; I < N; ++I) {
            auto* M = new Structure::TSymbol;
            M->SetSymbolName(NameOf(I));
            M->QuoteSymbolCurrency = QStringLiteral("USD");
            M->MarginCurrency = QStringLiteral("USD");
            M->SymbolGroupID = 1;
            M->SetContractSize(100000);
            M->Percentage = 100;
            if (I >= N / 2 && I % 10 == 0)
                M->QuoteSymbolName = NameOf(I - N / 2);
            Symbols.Add(M);
        }
        QByteArray Text = cHeader;
        for (int I = N / 2; I < N + N / 2; ++I)
            Text += NameOf(I).toLatin1() +
                    ";Feed;USD;Text;1;2;0;0.5;-0.5;0;5;5;10;0;USD;100000;100;0;Forex;0;0;3;;0.01\r\n";
        QString Error;
        EXPECT_TRUE(ParseSymbolCsvText(Text, File, Error)) << Error.toStdString();
    }
    ~SymbolImportWorkerThreads() override {
        nlSymbolsList::SetSymbolsList(nullptr);
        nlSymbolGroups::SetSymbolGroups(nullptr);
    }

    std::unique_ptr<TSymbolImportSnapshot> Snapshot() {
        auto S = TakeSymbolImportSnapshot(&Symbols, &AccountGroups);
        S->File = File;
        S->Options = {true, true, true, false};
        S->HeldSymbols = {NameOf(7)};
        S->SymbolsList = nlSymbolsList::SymbolsList();
        S->SymbolGroups = nlSymbolGroups::SymbolGroups();
        return S;
    }

    // The link's thread meanwhile: quotes the server's symbols and now and then replaces the list.
    void StartLink() {
        Link = std::thread([this] {
            for (int Round = 0; !StopLink.load(); ++Round) {
                const auto List = nlSymbolsList::SymbolsList();
                if (List) {
                    const auto& Items = List->LockList();
                    for (size_t I = 0; I < Items.size(); I += 97)
                        Items[I]->Description = QStringLiteral("quoted %1").arg(Round);
                    List->UnlockList();
                }
                if (Round % 50 == 49)
                    nlSymbolsList::SetSymbolsList(ServerListOf(N));
                std::this_thread::yield();
            }
        });
    }
    void StopLinkThread() {
        StopLink.store(true);
        if (Link.joinable())
            Link.join();
    }

    Structure::TSymbols Symbols;
    Structure::TGroups AccountGroups;
    std::shared_ptr<TSymbolGroups> Groups = std::make_shared<TSymbolGroups>();
    TSymbolCsvFile File;
    std::thread Link;
    std::atomic<bool> StopLink{false};
};

QStringList Entries(const TChangeList& List) {
    QStringList Out;
    for (const TUpdateSymbolParams& E : List)
        Out << QString::number(int(E.Action)) + QLatin1Char(' ') + E.SymbolParams.SymbolName;
    return Out;
}

} // namespace

TEST_F(SymbolImportWorkerThreads, EndsOnceWithTheMainThreadsResultAndShowsItsProgress) {
    // The same preparation on this thread, before the link starts: the reference.
    const auto Reference = Snapshot();
    const TPrepareResult Expected = PrepareSymbolsUpdate(File, Reference->Options, Reference->Context());
    ASSERT_FALSE(Expected.Send); // the held symbol may not go
    ASSERT_FALSE(Expected.DeletedSymbolsText.isEmpty());

    StartLink();
    QObject Window;
    int Ended = 0;
    std::shared_ptr<TPrepareResult> Got;
    TSymbolImportWorker Worker(Snapshot(), &Window, [&](std::shared_ptr<TPrepareResult> R) {
        EXPECT_EQ(QThread::currentThread(), Window.thread());
        ++Ended;
        Got = std::move(R);
    });
    QList<int> Seen;
    QElapsedTimer Clock;
    Clock.start();
    while (Ended == 0 && Clock.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        Seen << Worker.DoneCount();
    }
    StopLinkThread();
    // Anything posted twice would arrive now.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(Ended, 1);
    ASSERT_TRUE(Got);
    EXPECT_FALSE(Got->Cancelled);
    EXPECT_EQ(Entries(Got->ChangeList), Entries(Expected.ChangeList));
    EXPECT_EQ(Got->ErrorString, Expected.ErrorString);
    EXPECT_EQ(Got->DeletedSymbolsText, Expected.DeletedSymbolsText);
    EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end()));
    EXPECT_EQ(Worker.DoneCount(), Worker.Total());
    EXPECT_GE(Worker.Total(), int(File.Lines.size()) + N);
}

TEST_F(SymbolImportWorkerThreads, AStopEndsTheWorkAndItsResultNeverArrives) {
    StartLink();
    QObject Window;
    for (int StopAfterMs : {0, 5, 40}) {
        int Ended = 0;
        auto Worker = std::make_unique<TSymbolImportWorker>(
            Snapshot(), &Window, [&](std::shared_ptr<TPrepareResult>) { ++Ended; });
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < StopAfterMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool EndedBefore = Ended > 0;
        Clock.restart();
        Worker->Stop();
        EXPECT_LT(Clock.elapsed(), 5000) << StopAfterMs;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // A result already delivered stays the only one; none comes after the stop.
        EXPECT_EQ(Ended, EndedBefore ? 1 : 0) << StopAfterMs;
        Worker.reset();
    }
    StopLinkThread();
}
