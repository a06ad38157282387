/*
 * Checks the symbol set first on one thread, for names held once and compared with case, and then
 * with one thread adding while another reads. The second test takes no lock of its own, so it
 * leans entirely on the set's synchronization.
 */
#include "NetworkLayer/ThreadedSymbolsList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ThreadedSymbolsList, NamesAreKeptOnceAndCompareExactly) {
    TThreadedSymbolsList Set;
    EXPECT_TRUE(Set.IsEmpty());
    EXPECT_TRUE(Set.AsArray().isEmpty());
    Set.Add(QStringLiteral("EURUSD"));
    Set.Add(QStringLiteral("EURUSD"));
    EXPECT_EQ(Set.Count(), 1);
    Set.Add(QStringLiteral("eurusd"));
    EXPECT_EQ(Set.Count(), 2);
    EXPECT_TRUE(Set.Contains(QStringLiteral("eurusd")));
    EXPECT_FALSE(Set.Contains(QStringLiteral("Eurusd")));
    Set.Clear();
    EXPECT_TRUE(Set.IsEmpty());

    for (const char* Name : {"A", "B", "C"})
        Set.Add(QString::fromLatin1(Name));
    QStringList Names = Set.AsArray();
    // Sorted so that the check does not depend on the order AsArray returns.
    Names.sort();
    EXPECT_EQ(Names, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

// The main window fills a set on one thread while the quote-proxy thread reads it.
TEST(ThreadedSymbolsList, FilledOnOneThreadReadOnAnother) {
    TThreadedSymbolsList Set;
    std::atomic<bool> Done{false};
    std::thread Reader([&] {
        int Last = 0;
        while (!Done.load()) {
            const QStringList Names = Set.AsArray();
            EXPECT_GE(Names.size(), Last); // the set only grows here
            Last = static_cast<int>(Names.size());
            Set.Contains(QStringLiteral("S10"));
        }
    });
    // The 2000 additions cycle through S0 to S499 four times, so after the first 500 each one is a
    // duplicate.
    for (int I = 0; I < 2000; ++I)
        Set.Add(QStringLiteral("S%1").arg(I % 500));
    Done = true;
    // The reader uses Set and Done by reference and must end before they are destroyed.
    Reader.join();
    EXPECT_EQ(Set.Count(), 500);
}

} // namespace
