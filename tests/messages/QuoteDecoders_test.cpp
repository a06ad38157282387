/*
 * Checks three kinds of incoming data: live quotes, journal files and quote-archive log lines. A
 * quote goes to the refresh thread and to the shared symbol list, which has to be loaded first for
 * the symbol to be found there. Journal messages update a list of files ordered from the newest
 * date to the oldest, with the date read from the file name. Archive lines end as calls on the
 * update window, provided it is open.
 */
#include "messages/Messages_fixture.h"
#include "messages/Symbols_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/messages/JournalFiles.h"
#include "model/Quote.h"
#include "model/nlSymbolsList.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class QuoteDecodersTest : public ::testing::Test, public TDecoderFixture {
protected:
    // Appends to the end of the list and ignores whether the date could be read, so tests should
    // pass names with a valid date, in the order they want to start from.
    void AddJournal(const QString& Name, qint64 Size, Structure::TJournalStatus Status) {
        Structure::TJournalFileInfo Entry;
        Entry.FileName = Name;
        Entry.FileSize = Size;
        Entry.Status = Status;
        JournalFiles::FileDate(Name, Entry.FileDate);
        Data().JournalFilesInfo.push_back(Entry);
    }
    // One line for each file, with name, size and the status as a number, so that one comparison
    // covers both content and order.
    QStringList Journals() {
        QStringList Lines;
        for (const auto& F : Data().JournalFilesInfo) {
            Lines << QStringLiteral("%1 %2 %3").arg(F.FileName).arg(F.FileSize).arg(int(F.Status));
        }
        return Lines;
    }
};

// --- Quotes ---

TEST_F(QuoteDecodersTest, QuoteReachesTheRefreshAndTheSymbolList) {
    // Loads EURUSD into the symbol list first; the checks on its last quote and market state below
    // depend on it.
    auto Mess = SymbolListMessage({"EURUSD"}, true);
    Messages.MessSymbolsList(*Mess);
    const TKELMQuote Quote("EURUSD", 1.08123, 1.08131, 46000.5, 5, false);
    // Goes through the callable that QuoteHandler returns, while the later quotes call OnKELMQuote
    // directly, so both ways in are covered.
    Messages.QuoteHandler()(nullptr, Quote);
    const auto Quotes = Main.QuoteThread->Quotes();
    ASSERT_FALSE(Quotes.empty());
    EXPECT_EQ(Quotes.back().SymbolName, "EURUSD");
    EXPECT_DOUBLE_EQ(Quotes.back().Bid, 1.08123);
    EXPECT_DOUBLE_EQ(Quotes.back().Ask, 1.08131);
    EXPECT_DOUBLE_EQ(Quotes.back().Time, 46000.5);
    const TKELMQuote Last = nlSymbolsList::SymbolsList()->GetFI("EURUSD")->LastQuote();
    EXPECT_DOUBLE_EQ(Last.FBid, 1.08123);
    EXPECT_EQ(nlSymbolsList::SymbolsList()->GetMarketState("EURUSD"), msOpened);

    // A symbol the list does not know still reaches the refresh; no refresh thread, no failure.
    Messages.OnKELMQuote(nullptr, TKELMQuote("XAUUSD", 2010.5, 2011.0, 46000.6, 2, false));
    EXPECT_EQ(Main.QuoteThread->Quotes().back().SymbolName, "XAUUSD");
    Main.StopQuoteThread();
    // With the refresh thread stopped, the symbol list must still take the quote, which the new
    // ask of 1.3 shows.
    Messages.OnKELMQuote(nullptr, TKELMQuote("EURUSD", 1.2, 1.3, 46000.7, 5, false));
    EXPECT_DOUBLE_EQ(nlSymbolsList::SymbolsList()->GetFI("EURUSD")->LastQuote().FAsk, 1.3);
}

// --- Journal files ---

TEST_F(QuoteDecodersTest, JournalListKeepsTheSameSizeMarksAnotherAndAddsTheNew) {
    AddJournal("journal01.02.24.txt", 100, Structure::jsOpen);
    AddJournal("journal02.02.24.txt", 200, Structure::jsOpen);
    // Names arrive as .log and are listed as .txt. The first file has the same size and keeps
    // status 2; the second comes with 250 instead of 200, so it gets status 1 but keeps its old
    // size. New files start with status 0, and a folder path in front of the name is dropped. The
    // name without a date is skipped, and so is the last one, which has no size after it.
    Decode(&TServerMessages::messJournalFilesInfo,
           {qint32(0), QStringLiteral("journal01.02.24.log"), qint64(100),
            QStringLiteral("journal02.02.24.log"), qint64(250), QStringLiteral("journal05.02.24.log"),
            qint64(7), QStringLiteral("notes.log"), qint64(1),
            QStringLiteral("../../etc/journal03.02.24.log"), qint64(9),
            QStringLiteral("journal04.02.24.log")});
    EXPECT_EQ(Journals(), (QStringList{"journal05.02.24.txt 7 0", "journal03.02.24.txt 9 0",
                                       "journal02.02.24.txt 200 1", "journal01.02.24.txt 100 2"}));
}

TEST_F(QuoteDecodersTest, DeliveredJournalFileIsOpenedListedAndRefreshed) {
    // Each delivered file tells where it was written.
    const QString Saved = QStringLiteral("Notice 3000: ") + cMFJournalSavedIn + QLatin1Char(' ') +
                          QDir::toNativeSeparators(JournalFolder());
    AddJournal("journal01.02.24.txt", 100, Structure::jsUpdate);
    // The delivered size replaces the listed 100 and the status becomes 2. OpenJournalFile gets 0
    // for a file that was already listed, and 1 further down for one that was just added.
    Messages.JournalFileHandler()(nullptr, {"journal01.02.24.log", 150});
    EXPECT_EQ(Journals(), QStringList{"journal01.02.24.txt 150 2"});
    EXPECT_EQ(Main.Calls, (QStringList{Saved, "OpenJournalFile 0", "RefreshOnMessage 70"}));

    Main.Calls.clear();
    Messages.OnJournalFile(nullptr, {"journal03.02.24.log", 30});
    EXPECT_EQ(Journals(), (QStringList{"journal03.02.24.txt 30 2", "journal01.02.24.txt 150 2"}));
    EXPECT_EQ(Main.Calls, (QStringList{Saved, "AddToJournalFileList journal03.02.24.txt 30 2", "OpenJournalFile 1",
                                       "RefreshOnMessage 70"}));

    // A name without a date is not listed, and nothing is opened.
    Main.Calls.clear();
    Messages.OnJournalFile(nullptr, {"readme", 1});
    EXPECT_EQ(Main.Calls, (QStringList{Saved, "RefreshOnMessage 70"}));
}

TEST(JournalFileDate, ReadFromTheName) {
    TDateTime Date = 0;
    ASSERT_TRUE(JournalFiles::FileDate("journal05.02.24.txt", Date));
    // The order is day, month, year: 05.02.24 is 5 February 2024, and two digits of the year count
    // from 2000.
    EXPECT_EQ(DateTimeUnit::DateOfDateTime(Date), QDate(2024, 2, 5));
    // Single digits, a year of four digits and text in front of "journal" are accepted too.
    ASSERT_TRUE(JournalFiles::FileDate("server_journal5.2.2023.txt", Date));
    EXPECT_EQ(DateTimeUnit::DateOfDateTime(Date), QDate(2023, 2, 5));
    // Refused in turn: no date, a day that February does not have, dashes for dots, no "journal"
    // in the name, no year, and a sign before the day.
    for (const char* Name : {"journal.txt", "journal31.02.24.txt", "journal01-02-24.txt",
                             "report01.02.24.txt", "journal01.02.txt", "journal+1.02.24.txt"}) {
        EXPECT_FALSE(JournalFiles::FileDate(Name, Date)) << Name;
    }
}

// --- Quote-archive lines ---

TEST_F(QuoteDecodersTest, ArchiveLinesReachOnlyAnOpenWindow) {
    const QVariantList Update{QStringLiteral("EURUSD"), qint32(60), QStringLiteral("gap")};
    const QVariantList Import{QStringLiteral("EURUSD"),
                              qint32(60),
                              qint32(500),
                              QStringLiteral("ok"),
                              qint32(0),
                              qint32(5),
                              qint32(4)};
    Decode(&TServerMessages::ProcessArchiveUpdateLog, Update);
    Decode(&TServerMessages::ProcessArchiveImportLog, Import);
    EXPECT_TRUE(Main.Calls.isEmpty());

    Main.OpenWindows = {WindowClass::TUpdateArchiveFrm};
    Decode(&TServerMessages::ProcessArchiveUpdateLog, Update);
    Decode(&TServerMessages::ProcessArchiveImportLog, Import);
    // Six of the seven values: the line is dropped, so the list below holds a single import
    // message.
    Decode(&TServerMessages::ProcessArchiveImportLog, Import.mid(0, 6));
    // An update line makes two calls, the message with zeros in the three places it has no values
    // for, and then the count answer. An import line makes one.
    EXPECT_EQ(Main.Calls,
              (QStringList{"UpdateArchiveAddLogMessage EURUSD 60 gap 0 0 0", "UpdateArchiveCountAnswer",
                           "UpdateArchiveAddImportMessage EURUSD 60 500 ok 0 5 4"}));
}

} // namespace
