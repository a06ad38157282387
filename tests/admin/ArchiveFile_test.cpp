// The quote-history files: the name split, the line checks, the bar alignment, the time shift and
// the range, the price and volume texts, and newest-first files sent oldest first.

#include "admin/ArchiveFile.h"

#include "ClientLayer/DateTimeUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace ArchiveFile;

// Checks how quote-history text becomes bars ready to send, mostly by feeding small in-memory
// inputs and comparing results, so no file or network is touched. The tests go from the parts to
// the whole: first the name split, the line check and the price and volume conversion, then
// ReadArchiveText, which the later expectations show combining them with bar alignment, time shift
// and range. KnownSymbol stands in for the caller's symbol list, while At and Request build the
// dates and settings the reading tests start from and then adjust. The tests share no changing
// state and can run in any order.
QString KnownSymbol(const QString& Name) {
    // The match ignores case but the listed spelling is returned, which is why "eurusd60" is
    // expected to give EURUSD.
    for (const QString& S : {QStringLiteral("EURUSD"), QStringLiteral("US30"), QStringLiteral("US3")})
        if (S.compare(Name, Qt::CaseInsensitive) == 0)
            return S;
    // A null string tells the parser that this split has no known symbol.
    return QString();
}

// The digits at the end are ambiguous when a symbol itself ends in digits. "US3060" must give US30
// and 60, and "US301" gives US30 and 1, but "US315" gives US3 and 15 because US31 is not known.
// "EURUSD5" fails although its symbol is known, since 5 is not an accepted timeframe here.
TEST(ArchiveFile, FileNamesSplitAtTheShortestTimeframeAfterAKnownSymbol) {
    const struct {
        QString Name;
        bool Ok;
        QString Symbol;
        int Minutes;
    } Cases[] = {
        {QStringLiteral("EURUSD1440"), true, QStringLiteral("EURUSD"), 1440},
        {QStringLiteral("eurusd60"), true, QStringLiteral("EURUSD"), 60},
        {QStringLiteral("EURUSD15"), true, QStringLiteral("EURUSD"), 15},
        {QStringLiteral("EURUSD1"), true, QStringLiteral("EURUSD"), 1},
        {QStringLiteral("US3060"), true, QStringLiteral("US30"), 60},
        {QStringLiteral("US301"), true, QStringLiteral("US30"), 1},
        {QStringLiteral("US315"), true, QStringLiteral("US3"), 15},
        {QStringLiteral("EURUSD5"), false, {}, 0},
        {QStringLiteral("GBPUSD60"), false, {}, 0},
        {QStringLiteral("60"), false, {}, 0},
        {QStringLiteral("EURUSD"), false, {}, 0},
    };
    for (const auto& C : Cases) {
        QString Symbol;
        int Minutes = 0;
        EXPECT_EQ(ParseArchiveFileName(C.Name, KnownSymbol, Symbol, Minutes), C.Ok) << C.Name.toStdString();
        // The outputs are compared only on success, so these cases promise nothing about them
        // after a refused name.
        if (C.Ok) {
            EXPECT_EQ(Symbol, C.Symbol) << C.Name.toStdString();
            EXPECT_EQ(Minutes, C.Minutes) << C.Name.toStdString();
        }
    }
}

// The check is about the form of the fields, not about whether the prices agree: the second case
// passes with a close of -1 below its low of 0.5. An eighth field is allowed but must be a number,
// and the date must exist in the calendar, so 30 February is refused.
TEST(ArchiveFile, LineChecks) {
    const struct {
        const char* Line;
        bool Valid;
    } Cases[] = {
        {"2024.03.04,10:30,1.1,1.2,1.0,1.15,100", true},
        {"2024.03.04,10:30,1,2,0.5,-1,100,7", true},
        {"2024.03.04,10:30,1,2,0.5,-1,100,x", false},
        {"2024.03.04,10:30,1.1,1.2,1.0,1.15", false}, // six fields
        {"2024-03-04,10:30,1.1,1.2,1.0,1.15,100", false},
        {"2024.02.30,10:30,1.1,1.2,1.0,1.15,100", false},
        {"2024.03.04,10:3,1.1,1.2,1.0,1.15,100", false},
        {"2024.03.04,24:00,1.1,1.2,1.0,1.15,100", false},
        {"2024.03.04,10:30,1,1,2,1.15,1e3", false},
        {"2024.03.04,10:30,1,1,2,1.15,", false},
        {"", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(StringReviews(QString::fromLatin1(C.Line).split(QLatin1Char(','))), C.Valid) << C.Line;
}

TEST(ArchiveFile, PricesAndVolumesAsTheServerTakesThem) {
    // Prices become whole points by moving the decimal point and cutting the rest, without
    // rounding: 1.234567 at 5 digits is 123456, not 123457.
    EXPECT_EQ(NormalizePriceText(QStringLiteral("1.2"), 5), QStringLiteral("120000"));
    EXPECT_EQ(NormalizePriceText(QStringLiteral("1.234567"), 5), QStringLiteral("123456"));
    EXPECT_EQ(NormalizePriceText(QStringLiteral("1"), 5), QStringLiteral("100000"));
    EXPECT_EQ(NormalizePriceText(QStringLiteral("1950.5"), 0), QStringLiteral("1950"));
    // The volume is scaled by ten to the power of Digits minus the decimals written in the open
    // price. With 5 digits, 1.2345 has four decimals, so 150 becomes 1500. Six decimals divide by
    // ten, and halves go to the even number: 15.5 gives 16, 14.5 gives 14, 2.5 gives 2 and 3.5
    // gives 4.
    const struct {
        const char *Volume, *Open;
        int Digits;
        const char* Sent;
    } Cases[] = {
        {"150", "1.2345", 5, "1500"},  {"150", "1.23456", 5, "150"}, {"155", "1.234567", 5, "16"},
        {"145", "1.234567", 5, "14"},  {"25", "1.123456", 5, "2"},    {"35", "1.123456", 5, "4"},
        {"7", "100", 2, "700"},
    };
    for (const auto& C : Cases) {
        const std::optional<QString> V = ScaleVolume(QString::fromLatin1(C.Volume), QString::fromLatin1(C.Open), C.Digits);
        // Stops the test on an empty result, because reading the value of an empty optional is
        // undefined.
        ASSERT_TRUE(V) << C.Volume;
        EXPECT_EQ(*V, QString::fromLatin1(C.Sent)) << C.Volume << " " << C.Open;
    }
    // Extreme scaling is refused with an empty result: forty decimals against 5 digits here, and
    // below a product near 1e22, which no 64-bit integer holds.
    EXPECT_FALSE(ScaleVolume(QStringLiteral("9"), QStringLiteral("1.") + QString(40, QLatin1Char('1')), 5));
    EXPECT_FALSE(ScaleVolume(QStringLiteral("99999999999999"), QStringLiteral("1"), 8));
}

TDateTime At(int Year, int Month, int Day, int Hour, int Minute) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute)));
}

// The default range is the single day of the sample lines, from midnight to midnight. Tests with
// other dates must widen it, or their bars could fall outside it. Shift is in hours.
TFileRequest Request(int Minutes, int Shift = 0) {
    TFileRequest R;
    R.Symbol = QStringLiteral("EURUSD");
    R.Minutes = Minutes;
    R.Digits = 5;
    R.TimeDifference = Shift;
    R.RangeStart = At(2024, 3, 4, 0, 0);
    R.RangeEnd = At(2024, 3, 5, 0, 0);
    R.Reasons = TLineReasons::Current();
    return R;
}

// A 10:30 line is pulled back to 10:00 for H1 and fits M15 as it is, but D1 refuses it rather than
// moving it to midnight. M15 likewise refuses 10:05.
TEST(ArchiveFile, BarsAlignToTheirTimeframe) {
    const QString Line = QStringLiteral("2024.03.04,10:30,1.1,1.2,1.0,1.15,100\n");
    TFileResult H1 = ReadArchiveText(Line, Request(60));
    ASSERT_EQ(H1.Outcome, foBars);
    // Times are fractions of a day, so they are compared with a tolerance; 1e-9 of a day is under
    // a tenth of a millisecond.
    EXPECT_NEAR(H1.Bars[0].DateTime, At(2024, 3, 4, 10, 0), 1e-9);
    EXPECT_EQ(ReadArchiveText(Line, Request(15)).Outcome, foBars);
    const TFileResult D1 = ReadArchiveText(Line, Request(1440));
    EXPECT_EQ(D1.Outcome, foUnsupportedFormat);
    // The refused line's fields come back as they were written, not as converted points.
    EXPECT_EQ(D1.BadFields.join(QStringLiteral(", ")), QStringLiteral("2024.03.04, 10:30, 1.1, 1.2, 1.0, 1.15, 100"));
    EXPECT_TRUE(D1.Bars.isEmpty());
    const TFileResult M15 = ReadArchiveText(QStringLiteral("2024.03.04,10:05,1,1,1,1,1\n"), Request(15));
    EXPECT_EQ(M15.Outcome, foUnsupportedFormat);
    EXPECT_EQ(ReadArchiveText(QStringLiteral("garbage\r\n"), Request(1)).Outcome, foInvalidFormat);
    EXPECT_EQ(ReadArchiveText(QString(), Request(1)).Outcome, foNoData);
}

// A bad line refuses its file: named by its number with why, and nothing of the file goes. Every
// price that goes is a whole number of points.
TEST(ArchiveFile, ABadLineRefusesTheWholeFileAndEveryPriceSentIsWholePoints) {
    const QString Good = QStringLiteral("2024.03.04,10:00,1.1,1.2,1.0,1.15,100");
    struct TCase {
        const char* Name;
        QString Bad;
        int Digits;
        TFileOutcome Kind;
    };
    // Some rows look like numbers but leave nothing to send. At 0 digits ".2" has no digit before
    // its point and "-.5" leaves a lone minus. The large volume would be multiplied by 10000,
    // because 1.1 has one decimal against 5 digits.
    const TCase Cases[] = {
        {"garbage", QStringLiteral("garbage"), 5, foInvalidFormat},
        {"a header", QStringLiteral("DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME"), 5, foInvalidFormat},
        {"six fields", QStringLiteral("2024.03.04,10:01,1.1,1.2,1.0,1.15"), 5, foInvalidFormat},
        {"letters in a price", QStringLiteral("2024.03.04,10:01,1.1,x,1.0,1.15,100"), 5, foInvalidFormat},
        {"a price without points at 0 digits", QStringLiteral("2024.01.02,10:00,1.23410507,.2,.2300,1.230,1"),
         0, foInvalidFormat},
        {"a lone minus price", QStringLiteral("2024.03.04,10:30,1.1,-.5,1.0,1.15,100"), 0, foInvalidFormat},
        {"a volume beyond what is sent",
         QStringLiteral("2024.03.04,10:30,1.1,1.2,1.0,1.15,99999999999999999"), 5, foInvalidFormat},
        {"too long",
         QStringLiteral("2024.03.04,10:01,1.1,1.2,1.0,1.15,100,") + QString(600, QLatin1Char('1')), 5,
         foInvalidFormat},
        {"a time off the timeframe", QStringLiteral("2024.03.04,10:07,1.1,1.2,1.0,1.15,100"), 5,
         foUnsupportedFormat},
    };
    for (const TCase& C : Cases) {
        TFileRequest R = Request(15);
        R.Digits = C.Digits;
        // The wide range takes in the January row too, so a refusal cannot be confused with a bar
        // being out of range.
        R.RangeStart = 0;
        R.RangeEnd = At(2030, 1, 1, 0, 0);
        // The bad line sits between two good ones. Line numbers start at 1, so it must be reported
        // as 2, and the single entry expected in BadLines shows that the good line after it raised
        // no complaint.
        const QString Text = Good + QStringLiteral("\r\n") + C.Bad + QStringLiteral("\r\n") +
                             QString(Good).replace(QStringLiteral("10:00"), QStringLiteral("10:15")) +
                             QStringLiteral("\r\n");
        const TFileResult Result = ReadArchiveText(Text, R);
        EXPECT_EQ(Result.Outcome, C.Kind) << C.Name;
        EXPECT_TRUE(Result.Bars.isEmpty()) << C.Name;
        ASSERT_EQ(Result.BadLines.size(), 1) << C.Name;
        EXPECT_EQ(Result.BadLines.at(0).Line, 2) << C.Name;
        EXPECT_EQ(Result.BadLines.at(0).Kind, C.Kind) << C.Name;
        EXPECT_FALSE(Result.BadLines.at(0).Why.isEmpty()) << C.Name;
    }
    // Without the bad line the file goes whole.
    {
        TFileRequest R = Request(15);
        R.RangeStart = 0;
        R.RangeEnd = At(2030, 1, 1, 0, 0);
        const TFileResult Whole = ReadArchiveText(Good + QStringLiteral("\r\n"), R);
        ASSERT_EQ(Whole.Outcome, foBars);
        for (const Unit_QueryTypes::TArchiveQuote& Bar : Whole.Bars)
            for (const QString& Price : {Bar.Open, Bar.High, Bar.Low, Bar.Close})
                EXPECT_TRUE(IsWholePriceText(Price)) << Price.toStdString();
    }
    // A last line without its line break may be cut inside its volume ("…,15" read as "…,1").
    {
        TFileRequest R = Request(15);
        R.RangeStart = 0;
        R.RangeEnd = At(2030, 1, 1, 0, 0);
        // Dropping two characters turns the volume 100 into 1, still a valid number, so only the
        // missing line break gives the cut away.
        const TFileResult Cut = ReadArchiveText(Good + QStringLiteral("\r\n") + Good.left(Good.size() - 2), R);
        EXPECT_EQ(Cut.Outcome, foInvalidFormat);
        EXPECT_TRUE(Cut.Bars.isEmpty());
        ASSERT_EQ(Cut.BadLines.size(), 1);
        EXPECT_EQ(Cut.BadLines.at(0).Line, 2);
        EXPECT_TRUE(Cut.BadLines.at(0).Why.contains(QStringLiteral("no line break")));
    }
    // The fuzzed line alone: refused, nothing to send.
    TFileRequest Zero = Request(60);
    // With no digits after the point, ".2" and ".2300" have no whole part left to send.
    Zero.Digits = 0;
    Zero.RangeStart = 0;
    Zero.RangeEnd = At(2030, 1, 1, 0, 0);
    const TFileResult Fuzzed =
        ReadArchiveText(QStringLiteral("2024.01.02,10:00,1.23410507,.2,.2300,1.230,1\n"), Zero);
    EXPECT_EQ(Fuzzed.Outcome, foInvalidFormat);
    EXPECT_TRUE(Fuzzed.Bars.isEmpty());
    // A whole price is digits with at most a leading minus; a plus sign, a point or an exponent
    // disqualifies it.
    for (const char* Price : {"", "-", "1.0", "+1", "1e5"})
        EXPECT_FALSE(IsWholePriceText(QString::fromLatin1(Price))) << Price;
    for (const char* Price : {"0", "-12", "123456"})
        EXPECT_TRUE(IsWholePriceText(QString::fromLatin1(Price))) << Price;
}

TEST(ArchiveFile, AShiftMovesBarsAndTheRangeAndNewestFirstIsSentOldestFirst) {
    // 21:00 plus three hours is midnight of the next day; the range is checked in file time.
    const QString Text = QStringLiteral("2024.03.04,21:00,1.1,1.2,1.0,1.15,100\r\n"
                                        "2024.03.04,20:00,1.1,1.2,1.0,1.15,100\r\n"
                                        "2024.03.03,21:00,1.1,1.2,1.0,1.15,100\r\n"
                                        "2024.03.03,20:00,1.1,1.2,1.0,1.15,100\r\n");
    TFileRequest R = Request(60, 3);
    // Both ends of the range count. After the shift the bars fall at 00:00 on the 5th, 23:00 and
    // 00:00 on the 4th, and 23:00 on the 3rd, so only the last is dropped.
    R.RangeStart = At(2024, 3, 4, 0, 0);
    R.RangeEnd = At(2024, 3, 5, 0, 0);
    const TFileResult Result = ReadArchiveText(Text, R);
    ASSERT_EQ(Result.Outcome, foBars);
    ASSERT_EQ(Result.Bars.size(), 3);
    EXPECT_NEAR(Result.Bars[0].DateTime, At(2024, 3, 4, 0, 0), 1e-9);
    EXPECT_NEAR(Result.Bars[1].DateTime, At(2024, 3, 4, 23, 0), 1e-9);
    EXPECT_NEAR(Result.Bars[2].DateTime, At(2024, 3, 5, 0, 0), 1e-9);
    EXPECT_EQ(Result.Bars[0].Open, QStringLiteral("110000"));
    // The open 1.1 has one decimal against 5 digits, so the volume 100 is multiplied by 10000.
    EXPECT_EQ(Result.Bars[0].Volume, QStringLiteral("1000000"));
    // Bars outside trading time are left out.
    R.IsTradeTime = [](TDateTime Time) { return DateTimeUnit::MSecsOfDay(Time) != 0; };
    EXPECT_EQ(ReadArchiveText(Text, R).Bars.size(), 1);
}

TEST(ArchiveFile, TextsWithAByteOrderMarkAreDecoded) {
    const QString Line = QStringLiteral("2024.03.04,10:00,1,1,1,1,1");
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF") + Line.toUtf8()), Line);
    QByteArray Utf16("\xFF\xFE", 2);
    // Each character is written low byte first, matching the mark. The high byte can be a constant
    // zero because the line is plain ASCII.
    for (QChar C : Line)
        Utf16 += char(C.unicode()), Utf16 += char(0);
    EXPECT_EQ(DecodeText(Utf16), Line);
    // Without a mark the bytes must still decode to the same text.
    EXPECT_EQ(DecodeText(Line.toLatin1()), Line);
}

} // namespace
