// The buffered read and write streams against a plain QBuffer, with tiny buffers.

#include "ClientLayer/containers/BufferedStreams.h"
#include "ClientLayer/containers/ConsoleOutputStream.h"
#include "ClientLayer/containers/ContainerErrors.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

// Each byte follows from its position, so data read from the wrong place shows up, except for a
// shift by a multiple of 26.
QByteArray Bytes(int N) {
    QByteArray Data;
    for (int I = 0; I < N; ++I)
        Data.append(static_cast<char>('a' + I % 26));
    return Data;
}

TEST(BufferedReadStream, ChunksSeeksAndRefusals) {
    QBuffer Source;
    Source.setData(Bytes(10));
    Source.open(QIODevice::ReadOnly);
    // A buffer of 4 with reads of 3 makes single reads straddle a refill.
    TBufferedReadStream S(&Source, false, 4);
    QByteArray Got;
    std::vector<int64_t> Sizes;
    char Chunk[3];
    for (int I = 0; I < 5; ++I) {
        Sizes.push_back(S.Read(Chunk, 3));
        // Only the returned number of bytes is taken, since a short read leaves old bytes in the
        // rest of Chunk.
        Got.append(Chunk, static_cast<qsizetype>(Sizes.back()));
    }
    EXPECT_EQ(Sizes, (std::vector<int64_t>{3, 3, 3, 1, 0}));
    EXPECT_EQ(Got, Bytes(10));

    EXPECT_EQ(S.Seek(int64_t{2}, soBeginning), 2);
    // A refused seek returns the unchanged position, here the 2 from the seek before.
    EXPECT_EQ(S.Seek(int64_t{10}, soBeginning), 2) << "the size itself is refused";
    EXPECT_EQ(S.Seek(int64_t{0}, soEnd), 9) << "from the end, 0 is the last byte";
    // Origin 1 counts from the current position: 9 - 3 is 6. Origin 3 below names no known origin
    // and raises.
    EXPECT_EQ(S.Seek(int32_t{-3}, uint16_t{1}), 6);
    EXPECT_THROW(S.Seek(int32_t{0}, uint16_t{3}), EContainerError);
    EXPECT_THROW(S.Write("x", 1), EContainerError);
}

// Random seeks and reads of random lengths return what the bytes at that position are.
TEST(BufferedReadStream, MatchesTheBufferUnderRandomSeeks) {
    // 997 is no multiple of any of the buffer sizes, so the last fill is always a partial one.
    const QByteArray Data = Bytes(997);
    std::mt19937 Random(143);
    for (int BufSize : {4, 7, 64}) {
        QBuffer Source;
        Source.setData(Data);
        Source.open(QIODevice::ReadOnly);
        TBufferedReadStream S(&Source, false, BufSize);
        for (int Step = 0; Step < 2000; ++Step) {
            if (Random() % 3 == 0)
                S.Seek(static_cast<int64_t>(Random() % 1000), soBeginning);
            // Read back rather than assumed, because seeks to 997, 998 or 999 are refused and
            // leave the stream where it was.
            const int64_t At = S.Position();
            char Out[20];
            // 0 to 19 bytes fit Out and cover empty reads as well as reads longer than the small
            // buffers.
            const int64_t Want = static_cast<int64_t>(Random() % 20);
            const int64_t N = S.Read(Out, Want);
            // Near the end a read is cut short: at position 990 a request for 15 returns 7.
            ASSERT_EQ(N, std::min<int64_t>(Want, Data.size() - At)) << BufSize << " step " << Step;
            ASSERT_EQ(QByteArray(Out, static_cast<qsizetype>(N)), Data.mid(At, N)) << BufSize << " step " << Step;
        }
    }
}

TEST(BufferedWriteStream, WritesEverythingInPlace) {
    QBuffer Destination;
    Destination.open(QIODevice::ReadWrite);
    {
        // The inner scope destroys the stream before the data is compared, because bytes may stay
        // buffered until then.
        TBufferedWriteStream S(&Destination, false, 4);
        EXPECT_EQ(S.Write(Bytes(10).constData(), 10), 10);
        char In;
        EXPECT_THROW(S.Read(&In, 1), EContainerError);
    }
    EXPECT_EQ(Destination.data(), Bytes(10));
    {
        // A new stream starts at position 0 although the buffer already holds 10 bytes, so XYZ
        // replaces abc, Q then replaces Y, and the mark at 8 replaces i.
        TBufferedWriteStream S(&Destination, false, 4);
        S.Write("XYZ", 3); // buffered, then a seek back over written data
        S.Seek(int64_t{1}, soBeginning);
        S.Write("Q", 1);
        S.Seek(int64_t{8}, soBeginning);
        S.Write("!", 1);
    }
    EXPECT_EQ(Destination.data(), QByteArray("XQZdefgh!j"));
    {
        TBufferedWriteStream S(&Destination, false, 64);
        S.Write("12", 2);
        // Cuts the ten bytes to four: the new 12 followed by the Z and d left from before.
        S.SetSize(4); // the buffered bytes reach the buffer first
    }
    EXPECT_EQ(Destination.data(), QByteArray("12Zd"));
}

// Random seeks and writes against a byte model.
TEST(BufferedWriteStream, MatchesAModelUnderRandomSeeks) {
    std::mt19937 Random(431);
    for (int BufSize : {4, 5, 32}) {
        QBuffer Destination;
        Destination.open(QIODevice::ReadWrite);
        QByteArray Model;
        {
            TBufferedWriteStream S(&Destination, false, BufSize);
            int64_t Pos = 0;
            for (int Step = 0; Step < 2000; ++Step) {
                // An empty model has no position to seek to, and the remainder by its size would
                // divide by zero.
                if (Random() % 4 == 0 && !Model.isEmpty()) {
                    Pos = static_cast<int64_t>(Random() % static_cast<unsigned>(Model.size()));
                    S.Seek(Pos, soBeginning);
                }
                QByteArray Chunk;
                // Lengths run from 0 to 8, so some writes are empty and some exceed the two
                // smaller buffers.
                for (unsigned I = 0, N = Random() % 9; I < N; ++I)
                    Chunk.append(static_cast<char>('A' + Random() % 26));
                S.Write(Chunk.constData(), Chunk.size());
                // The model grows first so that the replacement below covers existing bytes and
                // keeps the length unchanged.
                if (Model.size() < Pos + Chunk.size())
                    Model.resize(static_cast<qsizetype>(Pos + Chunk.size()));
                Model.replace(static_cast<qsizetype>(Pos), Chunk.size(), Chunk);
                Pos += Chunk.size();
            }
        }
        EXPECT_EQ(Destination.data(), Model) << BufSize;
    }
}

} // namespace

namespace {

TEST(ConsoleOutputStream, WritesUnitsAndRefusesTheRest) {
    TConsoleOutputStream Console;
    const char16_t Text[] = u"ok";
    testing::internal::CaptureStdout();
    // The count is in bytes: two UTF-16 units make 4, although the console shows two characters.
    EXPECT_EQ(Console.Write(reinterpret_cast<const char*>(Text), 4), 4);
    TConsoleOutputStream::Writeln();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ok\n");
    char Byte;
    EXPECT_THROW(Console.Read(&Byte, 1), EContainerError);
    EXPECT_THROW(Console.Seek(0, 0), EContainerError);
    EXPECT_THROW(Console.Size(), EContainerError);
    EXPECT_THROW(Console.SetSize(1), EContainerError);
}

} // namespace

namespace {

TEST(StringListStream, LinesFromWrites) {
    QStringList Lines;
    TStringListStream S(&Lines, QStringLiteral("\r\n"));
    const QString Break = QStringLiteral("\r\n"), A = QStringLiteral("ab"), B = QStringLiteral("c");
    // Passes the raw UTF-16 units; the stream counts bytes, two for each unit.
    const auto Put = [&](const QString& Text) { return S.Write(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2); };
    EXPECT_EQ(Put(A), 4);
    EXPECT_EQ(Put(B), 2);
    EXPECT_EQ(Put(Break), 4);
    EXPECT_EQ(Put(Break), 4);
    EXPECT_EQ(Put(B), 2);
    EXPECT_EQ(S.Write("x", 0), 0);
    // Writes without a break continue the current line, so ab and c join. The second break ends an
    // empty line, and the last c stands without a break of its own.
    EXPECT_EQ(Lines, (QStringList{"abc", "", "c"}));
    char Byte;
    EXPECT_THROW(S.Read(&Byte, 1), EContainerError);
}

TEST(MemoryStream, GrowsOnWritesPastTheEnd) {
    TMemoryStream S;
    // Seeking past the end is accepted here. The write that follows fills the gap with three zero
    // bytes and makes the size 5.
    S.Seek(int64_t{3}, soBeginning);
    S.WriteBuffer("ab", 2);
    // The length is given explicitly because the literal begins with zero bytes, where a plain C
    // string would end.
    EXPECT_EQ(S.Data(), QByteArray("\0\0\0ab", 5));
    // Lands on 5 - 2 = 3. Unlike in the buffered read stream, the end here is the size itself, so
    // two bytes remain.
    S.Seek(int64_t{-2}, soEnd);
    char Out[4];
    EXPECT_EQ(S.Read(Out, 4), 2);
    // ReadBuffer insists on the full count and raises at the end, where Read would just return
    // fewer bytes.
    EXPECT_THROW(S.ReadBuffer(Out, 1), EReadError);
    // Shrinking below the current position pulls the position back to the new end.
    S.SetSize(1);
    EXPECT_EQ(S.Position(), 1);
}

} // namespace
