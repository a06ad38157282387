// Quotes and journal files from the test peer through the link into the decoders: quotes on the
// listen thread while the main thread replaces the symbol list.

#include "messages/Messages_fixture.h"
#include "messages/Symbols_fixture.h"

#include "NetworkLayer/Unit_ServerRequester.h"
#include "model/Quote.h"
#include "model/nlSymbolsList.h"
#include "platform/MainThreadCall.h"
#include "testpeer/lib/KelmTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The application object keeps using argc and argv for as long as it lives, so both are static
// here rather than locals. An application that already exists is reused, because Qt allows only
// one per process.
QCoreApplication& App() {
    static int Argc = 1;
    static char Name[] = "messages-test";
    static char* Argv[] = {Name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(Argc, Argv); // lives for the whole test program
    }
    return *QCoreApplication::instance();
}

// Runs the main thread's events (the link hands journal files over through them) until Done().
template <class F> bool PumpUntil(F Done) {
    // The deadline keeps a broken link from hanging the test run: after ten seconds the loop gives
    // up. Done() is asked once more at the end, so a condition that became true during the last
    // pass still counts as success.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done() && std::chrono::steady_clock::now() < End) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Done();
}

class QuoteDeliveryTest : public ::testing::Test {
protected:
    // The order matters. The peer starts on port 0, so its real port is known only after Start()
    // and is read back for the link. The journal folder and the handlers are set before Connect(),
    // so that nothing can arrive without them. Tests talk to the link through Session, which is
    // why a missing one stops the test here.
    void SetUp() override {
        App();
        ResumeMainThreadCalls();
        ASSERT_TRUE(Dir.isValid());
        Peer = std::make_unique<TKelmTestServer>(false);
        Peer->Start(0);
        Link = std::make_unique<TServerRequester>(QStringLiteral("127.0.0.1"), Peer->Port(), false, true);
        TListenLimits Limits;
        Limits.JournalFolder = Folder();
        Link->SetListenLimits(Limits);
        Link->InitEventHandlers([](TReceiver*) {}, [](TReceiver*) {}, Messages.QuoteHandler(),
                                Messages.MessageHandler(), Messages.JournalFileHandler());
        Link->Connect(3000);
        Session = Peer->WaitForSession();
        ASSERT_TRUE(Session);
    }
    void TearDown() override {
        Link.reset(); // joins the listen thread before the decoders and the main window go
        Peer.reset();
    }
    // One level below the temporary directory, so that a file saved next to the folder instead of
    // in it can be noticed.
    QString Folder() const { return Dir.path() + QStringLiteral("/Journal"); }
    void DecodeList(const QStringList& Names) {
        auto Mess = SymbolListMessage(Names, true);
        Messages.MessSymbolsList(*Mess);
    }

    QTemporaryDir Dir;
    TRecordingMainForm Main;
    TServerMessages Messages{Main};
    std::unique_ptr<TKelmTestServer> Peer;
    std::unique_ptr<TServerRequester> Link;
    TPeerSessionPtr Session;
};

TEST_F(QuoteDeliveryTest, PushedQuoteUpdatesTheSymbolListAndReachesTheHook) {
    DecodeList({"EURUSD"});
    ASSERT_TRUE(Session->PushQuote(TKELMQuote("EURUSD", 1.08123, 1.08131, 46000.5, 5, false)));
    // Looks for the bid as well as the name, since decoding the list has already sent EURUSD to
    // the refresh with its own price.
    const auto Arrived = [&] {
        for (const auto& Q : Main.QuoteThread->Quotes()) {
            if (Q.SymbolName == "EURUSD" && Q.Bid == 1.08123) {
                return true;
            }
        }
        return false;
    };
    // No event pumping: the quote is handled on the listen thread itself.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Arrived() && std::chrono::steady_clock::now() < End) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Arrived());
    // Read without any further wait, so the test also demands that the symbol list is updated
    // before the quote reaches the hook.
    const TKELMQuote Last = nlSymbolsList::SymbolsList()->GetFI("EURUSD")->LastQuote();
    EXPECT_DOUBLE_EQ(Last.FBid, 1.08123);
    EXPECT_DOUBLE_EQ(Last.FAsk, 1.08131);
    EXPECT_DOUBLE_EQ(Last.QuoteTime, 46000.5);
}

TEST_F(QuoteDeliveryTest, QuotesKeepFlowingWhileTheMainThreadReplacesTheSymbolList) {
    constexpr int Quotes = 300;
    // Odd numbers push EURUSD and even ones GBPUSD. Both names are in every list decoded below, so
    // the replacements never remove a symbol that is being quoted.
    std::thread Pusher([&] {
        for (int I = 0; I < Quotes; ++I) {
            Session->PushQuote(TKELMQuote(I % 2 ? "EURUSD" : "GBPUSD", 1.0 + I / 1000.0, 1.1 + I / 1000.0,
                                          46000.0 + I, 5, false));
        }
    });
    for (int Round = 0; Round < 40; ++Round) {
        DecodeList(Round % 2 ? QStringList{"EURUSD", "GBPUSD"} : QStringList{"EURUSD", "GBPUSD", "XAUUSD"});
    }
    // After the join all 300 quotes have been sent and only their delivery is waited for. A
    // std::thread destroyed while still joinable would end the program.
    Pusher.join();
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Every list hands its symbols' own prices to the refresh too: 20 lists of 3, 20 of 2.
    const size_t Expected = Quotes + 100;
    // The wait ends at 300 + 60 + 40 = 400 entries or at the deadline. A lost quote therefore
    // shows up as a smaller count and not as a hang.
    while (Main.QuoteThread->Quotes().size() < Expected && std::chrono::steady_clock::now() < End) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Main.QuoteThread->Quotes().size(), Expected);
    // The refresh thread stops while quotes still come: nothing reaches it afterwards.
    Main.StopQuoteThread();
    // The highest bid pushed before is 1.299, so a bid of 2.0 can only come from this quote.
    ASSERT_TRUE(Session->PushQuote(TKELMQuote("EURUSD", 2.0, 2.1, 46001.0, 5, false)));
    const auto Done = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The refresh no longer records anything, so the symbol list is the place to see that the
    // listen thread still handles quotes.
    while (nlSymbolsList::SymbolsList()->GetFI("EURUSD")->LastQuote().FBid != 2.0 &&
           std::chrono::steady_clock::now() < Done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_DOUBLE_EQ(nlSymbolsList::SymbolsList()->GetFI("EURUSD")->LastQuote().FBid, 2.0);
}

TEST_F(QuoteDeliveryTest, DeliveredJournalFileStaysInItsFolderAndIsListed) {
    // The pushed name carries two steps to a parent folder and a log ending. The checks below
    // expect the bare name with a txt ending, both in the list and on disk.
    ASSERT_TRUE(Session->PushJournalFile("../../journal03.02.24.log", "line one\n"));
    ASSERT_TRUE(PumpUntil([&] { return Main.Called("RefreshOnMessage 70"); }));
    ASSERT_EQ(Main.OwnData.JournalFilesInfo.size(), 1u);
    EXPECT_EQ(Main.OwnData.JournalFilesInfo[0].FileName, "journal03.02.24.txt");
    EXPECT_EQ(Main.OwnData.JournalFilesInfo[0].Status, Structure::jsOpen);
    EXPECT_TRUE(Main.Called("OpenJournalFile 0"));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"journal03.02.24.txt"});
    // The filter lists files only, so the Journal folder itself does not count and the expected
    // list is empty.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{});
}

} // namespace
