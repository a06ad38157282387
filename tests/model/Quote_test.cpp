/*
 * Follows a quote from its prices to the wire: scaling prices to 32-bit integers and back,
 * building and copying quotes, packing them into byte blocks, judging their age and sending them
 * as frames. The block tests feed the output of QuoteStreamFill to FromQuoteBlock. A block does
 * not say which optional parts it holds, so writer and reader must be given the same three flags.
 * The sending tests replace the peer with a connection that records bytes and events or fails on
 * demand.
 */
#include "model/Quote.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

TEST(QuotePrice, ScalesToIntegersWithTiesToEven) {
    struct TCase {
        double Price;
        int Digits;
        std::int32_t Int;
    };
    // The ties are fractions that binary holds exactly, so they really are halfway: 0.125 at 2
    // digits is 12.5 and goes to 12, 0.375 is 37.5 and goes to 38, and -2.5 goes to -2.
    const TCase Cases[] = {
        {1.5, 2, 150},        {1.25, 2, 125},  {1.23456, 5, 123456}, {0.5, 0, 0},    {1.5, 0, 2},
        {2.5, 0, 2},          {3.5, 0, 4},     {-2.5, 0, -2},        {0.125, 2, 12}, {0.375, 2, 38},
        {110.123, 3, 110123}, {0.0625, 3, 62}, {0.0, 5, 0},
    };
    for (const TCase& C : Cases) {
        TLogCapture Log;
        EXPECT_EQ(PriceToInt(QStringLiteral("X"), C.Price, C.Digits), C.Int) << C.Price << " / " << C.Digits;
    }
}

TEST(QuotePrice, OutOfRangeIsClampedAndLogged) {
    TLogCapture Log;
    // 1e12 at 5 digits would be 1e17, far outside 32 bits, so the result stops at the nearest
    // limit. Each of the two calls logs one line.
    EXPECT_EQ(PriceToInt(QString(), 1e12, 5), 2147483647);
    EXPECT_EQ(PriceToInt(QString(), -1e12, 5), -2147483647 - 1);
    EXPECT_EQ(Log.Lines.size(), 2);
}

TEST(QuotePrice, IntegerBackToPrice) {
    struct TCase {
        std::int32_t Int;
        int Digits;
        double Price;
    };
    // The last case needs a scale of 10^10, which itself exceeds a 32-bit integer although the
    // scaled price is just 1.
    const TCase Cases[] = {{150, 2, 1.5}, {123456, 5, 1.23456}, {7, 0, 7}, {-125, 2, -1.25}, {1, 10, 1e-10}};
    for (const TCase& C : Cases) {
        EXPECT_DOUBLE_EQ(IntToPrice(QString(), C.Int, C.Digits), C.Price) << C.Int;
        EXPECT_EQ(PriceToInt(QString(), IntToPrice(QString(), C.Int, C.Digits), C.Digits), C.Int);
    }
}

TEST(QuoteCreate, PriceBelowMinimumGivesTheErrorQuote) {
    struct TCase {
        double Bid, Ask;
        bool Error;
    };
    // One side below 0.0001 is enough to spoil the quote; 0.0001 itself still passes. A spoiled
    // quote becomes USDUSD at 1.0 on both sides.
    const TCase Cases[] = {{0, 1.2, true},     {1.2, 0, true},          {-1, -1, true},
                           {0.00009, 1, true}, {0.0001, 0.0001, false}, {1.1, 1.2, false}};
    for (const TCase& C : Cases) {
        const TKELMQuote Q(QStringLiteral("EURUSD"), C.Bid, C.Ask, 45000.5, 5, false);
        EXPECT_EQ(Q.bHasErrorCreation, C.Error) << C.Bid << " " << C.Ask;
        EXPECT_EQ(Q.SymbolName, C.Error ? QStringLiteral("USDUSD") : QStringLiteral("EURUSD"));
        EXPECT_EQ(Q.FBid, C.Error ? 1.0 : C.Bid);
        EXPECT_EQ(Q.FAsk, C.Error ? 1.0 : C.Ask);
        EXPECT_EQ(Q.QuoteTime, 45000.5); // the time stays, also on the error quote
    }
    // The constructors differ by the arguments between ask and digits: none leaves the time at -1,
    // one is the time, two are the time and the priority.
    const TKELMQuote Base(QStringLiteral("EURUSD"), 1.1, 1.2, 5, false);
    EXPECT_EQ(Base.QuoteTime, -1);
    const TKELMQuote WithPriority(QStringLiteral("EURUSD"), 1.1, 1.2, 1.0, 9, 5, true);
    EXPECT_EQ(WithPriority.iPriority, 9);
    EXPECT_EQ(WithPriority.Digits, 5);
    EXPECT_TRUE(WithPriority.IsExchange);
}

TEST(QuoteCreate, CopyDropsVolumeCopyWithVolumeKeepsIt) {
    TKELMQuote Q(QStringLiteral("EURUSD"), 1.1, 1.2, 2.0, 3, 5, false);
    Q.Volume = 7;
    Q.iNumber = 99;
    const TKELMQuote C = Q.Copy();
    EXPECT_EQ(C.Volume, 0);
    EXPECT_EQ(C.iNumber, 99);
    EXPECT_EQ(C.iPriority, 3);
    EXPECT_EQ(C.QuoteTime, 2.0);
    EXPECT_EQ(Q.CopyWithVolume().Volume, 7);
}

TEST(QuoteBlock, SizesFollowTheOptionalParts) {
    // The number has eight different bytes, so a lost or swapped byte would show after the round
    // trip.
    TKELMQuote Q(QStringLiteral("EURUSD"), 1.5, 1.25, 3.25, 0x12345, 2, false);
    Q.iNumber = 0x0102030405060708LL;
    struct TCase {
        bool Time, Priority, Number;
        int Size;
    };
    // The fixed part takes 26 bytes: 2 for the name length, 12 for six UTF-16 characters and 4
    // each for bid, ask and digits. Time adds 8, priority 2 and number 8, which makes 44 with all
    // three.
    const TCase Cases[] = {{false, false, false, 26}, {true, false, false, 34}, {false, true, false, 28},
                           {false, false, true, 34},  {true, true, false, 36},  {true, true, true, 44}};
    for (const TCase& C : Cases) {
        QByteArray Block;
        Q.QuoteStreamFill(&Block, C.Time, C.Priority, C.Number);
        ASSERT_EQ(Block.size(), C.Size);
        const auto Back = TKELMQuote::FromQuoteBlock(Block, {C.Time, C.Priority, C.Number});
        ASSERT_TRUE(Back.has_value());
        EXPECT_EQ(Back->SymbolName, QStringLiteral("EURUSD"));
        EXPECT_DOUBLE_EQ(Back->FBid, 1.5);
        EXPECT_DOUBLE_EQ(Back->FAsk, 1.25);
        EXPECT_EQ(Back->Digits, 2);
        EXPECT_EQ(Back->QuoteTime, C.Time ? 3.25 : -1);
        EXPECT_EQ(Back->iPriority, C.Priority ? 0x2345 : 0); // 16 bits travel, the high half stays 0
        EXPECT_EQ(Back->iNumber, C.Number ? Q.iNumber : 0);
    }
}

TEST(QuoteBlock, BytesAreLittleEndianWithoutPadding) {
    const TKELMQuote Q(QStringLiteral("AB"), 1.5, 1.25, 2, false);
    QByteArray Block;
    Q.QuoteStreamFill(&Block, false, false, false);
    // The length counts characters, not bytes: 2 for AB, followed by 4 bytes of text. Then come
    // bid 150 (0x96), ask 125 (0x7d) and digits 2.
    const QByteArray Expected = QByteArray::fromHex("0200"
                                                    "41004200"
                                                    "96000000"
                                                    "7d000000"
                                                    "02000000");
    EXPECT_EQ(Block.toHex(), Expected.toHex());
    Q.QuoteStreamFill(nullptr, true, true, true); // no stream: nothing happens
}

TEST(QuoteBlock, BrokenBlocksAreRefused) {
    const TKELMQuote Q(QStringLiteral("EURUSD"), 1.5, 1.25, 3.0, 2, false);
    QByteArray Full;
    Q.QuoteStreamFill(&Full, true, false, false);
    // Tries each shorter prefix, from the empty block to one lacking only its last byte.
    for (int Cut = 0; Cut < Full.size(); ++Cut)
        EXPECT_FALSE(TKELMQuote::FromQuoteBlock(Full.left(Cut), {true, false, false})) << Cut;
    EXPECT_FALSE(TKELMQuote::FromQuoteBlock(Full, {false, false, false})); // bytes left over
    QByteArray Negative = Full;
    // The first two bytes are the name length; ff ff reads as -1 when signed and 65535 when
    // unsigned, and neither fits the block.
    Negative[0] = '\xff';
    Negative[1] = '\xff';
    EXPECT_FALSE(TKELMQuote::FromQuoteBlock(Negative, {true, false, false}));
}

TEST(QuoteAge, IsOldByDelayAndExchange) {
    const TDateTime Now = 45000.5;
    // Times count in days, so this is one millisecond as a fraction of a day.
    const double Ms = 1.0 / 86400000.0;
    struct TCase {
        TDateTime Time;
        bool Exchange;
        int Delay;
        bool Old;
    };
    // The limit itself counts as old: 1000 ms at a delay of 1000 is old, 999 ms is not. A time
    // 1000 ms ahead is old as well, so distance counts in both directions. Without a time (-1) a
    // quote is old even at a huge delay, while the exchange quotes here are not old at all.
    const TCase Cases[] = {
        {-1, false, 0, true},
        {-1, false, 2000000000, true},
        {-1, true, 0, false},
        {Now - 1000 * Ms, false, 1000, true},
        {Now - 999 * Ms, false, 1000, false},
        {Now + 1000 * Ms, false, 1000, true},
        {Now - 5000 * Ms, true, 1000, false},
    };
    for (const TCase& C : Cases) {
        TKELMQuote Q(QStringLiteral("EURUSD"), 1.1, 1.2, C.Time, 5, C.Exchange);
        EXPECT_EQ(Q.IsOld(C.Delay, Now), C.Old) << (C.Time - Now) / Ms << " ms, delay " << C.Delay;
    }
    EXPECT_TRUE(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, 5, false).IsOld(1000));
    EXPECT_FALSE(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.2, NowAsDateTime(), 5, false).IsOld(60000));
}

// Appends all writes into one array, so the tests compare the whole frame however many writes it
// took. A failing write throws before anything is recorded.
class TRecordingConnection : public TQuoteConnection {
public:
    void Write(const QByteArray& Bytes) override {
        if (FailWrites)
            throw std::runtime_error("peer gone");
        Sent += Bytes;
    }
    void BeginWork() override { Events << QStringLiteral("begin"); }
    void EndWork() override { Events << QStringLiteral("end"); }
    QByteArray Sent;
    QStringList Events;
    bool FailWrites = false;
};

TEST(QuoteSend, FrameCarriesCodeLengthAndBlock) {
    const TKELMQuote Q(QStringLiteral("EURUSD"), 1.5, 1.25, 2, false);
    QByteArray Block;
    Q.QuoteStreamFill(&Block, false, false, false);

    TRecordingConnection Own;
    Q.SendQuote(Own, false, false, false, true, nullptr, false);
    // The 12 bytes ahead of the block are big-endian, unlike the block itself: a 4-byte code 14
    // (0x0e) and an 8-byte length, here 26 (0x1a).
    EXPECT_EQ(Own.Sent.toHex(), (QByteArray::fromHex("0000000e"
                                                     "000000000000001a") +
                                 Block)
                                    .toHex());
    EXPECT_EQ(Own.Events, QStringList({QStringLiteral("begin"), QStringLiteral("end")}));

    // A caller's stream is sent as it stands, whatever this quote holds, and stays the caller's.
    const QByteArray Callers = QByteArray::fromHex("0100580001000000020000000300000000");
    // The bytes after the 12-byte header must be the caller's for both values of the last
    // argument, even though the three flags ask for optional parts. With the fifth argument false,
    // no begin or end is reported.
    for (bool Create : {false, true}) {
        TRecordingConnection C;
        Q.SendQuote(C, true, true, true, false, &Callers, Create);
        EXPECT_EQ(C.Sent.mid(12), Callers);
        EXPECT_TRUE(C.Events.isEmpty());
    }
    EXPECT_EQ(Callers, QByteArray::fromHex("0100580001000000020000000300000000"));
}

TEST(QuoteSend, FailureIsLoggedPassedOnAndEndsWork) {
    TLogCapture Log;
    const TKELMQuote Q(QStringLiteral("EURUSD"), 1.5, 1.25, 2, false);
    TRecordingConnection C;
    C.FailWrites = true;
    // The exception must reach the caller, yet the end event still has to follow the begin, or the
    // connection would stay marked as working.
    EXPECT_THROW(Q.SendQuote(C, false, false, false, true, nullptr, false), std::runtime_error);
    EXPECT_EQ(C.Events, QStringList({QStringLiteral("begin"), QStringLiteral("end")}));
    EXPECT_EQ(Log.Lines, QStringList({QStringLiteral("Error|1|exception while sending quote peer gone")}));
}

} // namespace
