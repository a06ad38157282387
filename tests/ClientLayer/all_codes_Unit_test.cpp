/*
 * Checks the shared codes, lookup tables and small calculations: enum values, timeframes, position
 * steps, number texts, volume and profit rules. Unknown codes and zero divisors have fixed
 * fallback results, and the tests pin these as firmly as the normal ones. Number texts and volumes
 * are tried with both decimal separators. The contract size lookup is shared state, so the profit
 * tests set it themselves before they calculate.
 */
#include "ClientLayer/all_codes_Unit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A locale with "." and one with "," as decimal separator.
const QLocale DotLocale(QLocale::English, QLocale::UnitedStates);
const QLocale CommaLocale(QLocale::German, QLocale::Germany);

} // namespace

TEST(AllCodes, OrdinalsThatTravelStayInPlace) {
    // The numbers are fixed by hand: a new enumerator placed before one of these shifts it and
    // fails the test.
    EXPECT_EQ(ctStock, 4);
    EXPECT_EQ(odInside, 7);
    EXPECT_EQ(tnCoverageHedgePositions, 7);
    EXPECT_EQ(ftIsTradeInMoney, 13);
    EXPECT_EQ(pspTraderLogoutDate, 12);
    EXPECT_EQ(pspSymbol, 29);
    EXPECT_EQ(pspOperationNumberOperation, 48);
    EXPECT_EQ(pspVolumeOfTransactions, 57);
    EXPECT_EQ(ps1000, 6);
    EXPECT_EQ(ctSend, 0);
    EXPECT_EQ(ctArchive, 1);
    EXPECT_EQ(ctReceive, 2);
}

TEST(AllCodes, AdditionalParametersSetUsesOneBitPerValue) {
    TPaginationAdditionalParametersSet Set{papMargin, papSwap};
    // papMargin is bit 0 and papSwap bit 3, so the set reads 01001. Taking out bit 0 and adding
    // papCommission, bit 4, gives 11000 below.
    EXPECT_EQ(Set.Bits(), 0b01001);
    EXPECT_TRUE(Set.Contains(papSwap));
    EXPECT_FALSE(Set.Contains(papStopLoss));
    Set.Exclude(papMargin);
    Set.Include(papCommission);
    EXPECT_EQ(Set.Bits(), 0b11000);
    // Bits beyond the five known values are dropped: 0xFF becomes 0x1F.
    EXPECT_EQ(TPaginationAdditionalParametersSet::FromBits(0xFF).Bits(), 0x1F);
}

TEST(AllCodes, Timeframes) {
    struct Case {
        int Code;
        int Minutes;
        const char* Name;
    };
    // Codes 0 and 255 stand for unknown input and fall back to D1. The way back is therefore not
    // exact: code 0 gives 1440 minutes, and 1440 minutes belong to code 53.
    for (const Case& C : {Case{50, 1, "M1"}, Case{51, 15, "M15"}, Case{52, 60, "H1"}, Case{53, 1440, "D1"},
                          Case{0, 1440, "D1"}, Case{255, 1440, "D1"}}) {
        SCOPED_TRACE(C.Code);
        EXPECT_EQ(PeriodCodeToMinutes(TPeriodCode(C.Code)), C.Minutes);
        EXPECT_EQ(TimeframeName(TPeriodCode(C.Code)), QString::fromLatin1(C.Name));
        EXPECT_EQ(TimeframeMinutes(QString::fromLatin1(C.Name)), C.Minutes);
    }
    EXPECT_EQ(MinutesToPeriodCode(1), 50);
    EXPECT_EQ(MinutesToPeriodCode(60), 52);
    // No code exists for 5 minutes, so the D1 code is returned and not the nearest timeframe.
    EXPECT_EQ(MinutesToPeriodCode(5), 53);
    EXPECT_EQ(MinutesToTimeframeName(15), QStringLiteral("M15"));
    EXPECT_EQ(MinutesToTimeframeName(5), QStringLiteral("D1"));
    EXPECT_EQ(TimeframeMinutes(QStringLiteral("m1")), 1440); // no case folding
    EXPECT_EQ(TimeframeMinutes(QString()), 1440);
}

TEST(AllCodes, PositionSteps) {
    struct Case {
        TPositionStep Step;
        double Value;
        int Digits;
    };
    for (const Case& C : {Case{ps0_001, 0.001, 3}, Case{ps0_01, 0.01, 2}, Case{ps0_1, 0.1, 1},
                          Case{ps1, 1, 0}, Case{ps10, 10, 0}, Case{ps100, 100, 0}, Case{ps1000, 1000, 0}}) {
        SCOPED_TRACE(int(C.Step));
        EXPECT_EQ(PositionStepToValue(C.Step), C.Value);
        EXPECT_EQ(PositionStepValue(C.Step), C.Value);
        // The second argument is the result for an unknown step. As -7 is no possible number of
        // digits, it would stand out if a known step fell through to it.
        EXPECT_EQ(PositionStepDigits(C.Step, -7), C.Digits);
        EXPECT_EQ(ValueToPositionStep(C.Value), C.Step);
    }
    // An unknown step has the value 0, which callers must not use as a divisor.
    EXPECT_EQ(PositionStepValue(TPositionStep(7)), 0);
    EXPECT_EQ(PositionStepDigits(TPositionStep(9), -7), -7);
    EXPECT_EQ(MaxPositionStep(ps0_01, ps1), ps1);
    EXPECT_EQ(MaxPositionStep(ps100, ps0_1), ps100);
}

TEST(AllCodes, ValueToPositionStepIsTolerantButNotLoose) {
    // volatile makes the division below happen at run time, so its rounding is that of the running
    // program.
    volatile double Ten = 10;
    EXPECT_EQ(ValueToPositionStep(1 / Ten), ps0_1);
    // 0.3 - 0.2 is slightly below 0.1 in binary, about 0.09999999999999998, and must still be
    // recognised.
    EXPECT_EQ(ValueToPositionStep(0.3 - 0.2), ps0_1);
    EXPECT_EQ(ValueToPositionStep(0.1 * 3 / 3 * 10 * 10), ps10);
    // What matches no step gives ps0_001, the same result as a real 0.001, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(ValueToPositionStep(0.5), ps0_001);
    EXPECT_EQ(ValueToPositionStep(0), ps0_001);
    EXPECT_EQ(ValueToPositionStep(-1), ps0_001);
    EXPECT_EQ(ValueToPositionStep(0.0100001), ps0_001);
    EXPECT_EQ(ValueToPositionStep(1000.0000001), ps0_001);
}

TEST(AllCodes, SameValueScalesWithMagnitude) {
    // At a million a gap of 1e-7 is a relative 1e-13 and passes, while 1e-5 is a relative 1e-11
    // and fails. Near zero a relative limit would shrink to nothing, so an absolute one of about
    // 1e-12 applies.
    EXPECT_TRUE(SameValue(1e6, 1e6 + 1e-7));
    EXPECT_FALSE(SameValue(1e6, 1e6 + 1e-5));
    EXPECT_TRUE(SameValue(0.0, 1e-12));
    EXPECT_FALSE(SameValue(0.0, 2e-12));
    EXPECT_TRUE(SameValue(0.1L, static_cast<long double>(0.1)));
    // The long double comparison is stricter: a gap of 1e-15 would pass under the limit that the
    // double rows show.
    EXPECT_FALSE(SameValue(0.1L, 0.1L + 1e-15L));
}

TEST(AllCodes, DirectionAndAddressTexts) {
    EXPECT_EQ(DirectionName('i'), QStringLiteral("Buy"));
    EXPECT_EQ(DirectionName('h'), QStringLiteral("Sell"));
    // Only 'i' is tested as a buy; an unset direction of 0 reads as a sell.
    EXPECT_EQ(DirectionName(0), QStringLiteral("Sell"));
    EXPECT_EQ((TIP{10, 0, 0, 255}.ToString()), QStringLiteral("10.0.0.255"));
    EXPECT_EQ((TIP{192, 168, 0, 1}.ToString()), QStringLiteral("192.168.0.1"));
}

TEST(AllCodes, FilterInitKeepsPips) {
    TFilterServerPagination Filter;
    Filter.GroupName = QStringLiteral("real");
    Filter.ClientType = ctIsClient;
    Filter.DateFilter = {1.5, 2.5, 3};
    Filter.OnlineStatus = osOnline;
    Filter.Balance = Filter.MoneyOuted = Filter.Profitable = Filter.CoverageCovered = 2;
    Filter.GroupTypeIndex = Filter.GroupTradeTypeIndex = Filter.OperationTypeCode = 5;
    Filter.SymbolName = QStringLiteral("EURUSD");
    Filter.Pips = 4;
    Filter.Init();
    // A fresh filter with the same Pips is what Init must leave behind. A new field needs a
    // non-default value above, or this comparison cannot show that Init resets it.
    TFilterServerPagination Expected;
    Expected.Pips = 4;
    EXPECT_EQ(Filter, Expected);
}

TEST(AllCodes, ConstantTables) {
    // The tables are indexed by enumerator, so their order must follow the enum.
    EXPECT_EQ(OptionTypeKeys[otOneTouch], QStringLiteral("One Touch"));
    EXPECT_EQ(OptionTypeNames, OptionTypeKeys);
    EXPECT_EQ(OptionDirectionNames[odLowClassic], QStringLiteral("Low"));
    EXPECT_EQ(OptionDirectionCodes[odHighClassic], QStringLiteral("HighClassic"));
    EXPECT_EQ(CalculationTypeNames[ctForexNonLeverage], QStringLiteral("forex non-leverage"));
    EXPECT_EQ(DepositCurrencies[5], QStringLiteral("TRY"));
    EXPECT_EQ(cNoCoverage, 1);
    EXPECT_EQ(cMarketCoverage, 2);
}

TEST(NumberFormat, FloatToStrSignificant) {
    struct Case {
        int N;
        double X;
        const char* Dot;
    };
    // Below 1, N counts digits from the first non-zero one: 0.01351 with N = 2 needs three
    // decimals and gives 0.014. A whole number gets N decimals, but 12.3456 with N = 5 gets two.
    // 0.125 is exact in binary, so it is a true tie and goes to the even digit, 0.12.
    for (const Case& C : {
             Case{3, 0.000123456, "0.000123"},
             Case{2, 0.5, "0.50"},
             Case{5, 12.3456, "12.35"},
             Case{2, 7, "7.00"},
             Case{4, 3.0, "3.0000"},
             Case{2, 0.0001234, "0.00012"},
             Case{2, 0.125, "0.12"},    // half to even
             Case{2, 0.01351, "0.014"}, // nearest, not truncated
             Case{3, -0.000123456, "-0.000123"},
             Case{1, 0.1, "0.1"},
         }) {
        SCOPED_TRACE(C.Dot);
        const QString Expected = QString::fromLatin1(C.Dot);
        EXPECT_EQ(FloatToStrSignificant(C.N, C.X, DotLocale), Expected);
        EXPECT_EQ(FloatToStrSignificant(C.N, C.X, CommaLocale), QString(Expected).replace('.', ','));
    }
}

TEST(NumberFormat, ShortestTextUsesLocaleSeparator) {
    // The sum is 0.30000000000000004 as a double, so the text must have fewer digits than an exact
    // round trip needs.
    EXPECT_EQ(FloatToStrShortest(0.1 + 0.2, DotLocale), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToStrShortest(1.25, CommaLocale), QStringLiteral("1,25"));
    // No thousands separators are added, although German number texts usually have them.
    EXPECT_EQ(FloatToStrShortest(1234567.5, CommaLocale), QStringLiteral("1234567,5"));
}

TEST(VolumeCheck, IsValidVolume) {
    struct Case {
        TPositionStep Step;
        double Maximum;
        double Volume;
        bool Valid;
    };
    // A volume must lie between the step and the maximum, the maximum included, with no more
    // decimals than the step has. Rounding noise is forgiven, so the decimals cannot be tested by
    // comparing a raw product with a whole number.
    for (const Case& C : {
             Case{ps0_01, 100, 0.015, false}, // three decimals against two
             Case{ps0_01, 100, 0.01, true},
             Case{ps1, 100, 0.5, false},   // below the step
             Case{ps0_1, 10, 10.5, false}, // above the maximum
             Case{ps0_1, 10, 10, true},
             Case{ps0_1, 10, 0.1 + 0.2, true}, // 0.30000000000000004 is 0.3
             Case{ps0_01, 100, 0.07, true},    // 0.07 * 1000 is not quite 70
             Case{ps0_001, 100, 0.0015, false},
             Case{ps1, 100, 2.5, false},
             Case{ps1000, 1e6, 3000, true},
         }) {
        SCOPED_TRACE(C.Volume);
        EXPECT_EQ(IsValidVolume(C.Step, C.Maximum, C.Volume, DotLocale), C.Valid);
        EXPECT_EQ(IsValidVolume(C.Step, C.Maximum, C.Volume, CommaLocale), C.Valid);
    }
}

TEST(ProfitArithmetic, ConversionRate) {
    // The two flags choose how the rates 2 and 3 combine: 1,1 divides the second by the first, 3 /
    // 2 = 1.5, and 1,0 multiplies them, 6. With 0,1 it is one over the product, 1 / (2 * 4) =
    // 0.125, and with 0,0 the first over the second, 3 / 2.
    EXPECT_DOUBLE_EQ(ConversionRate(1, 1, 2, 3), 1.5);
    EXPECT_DOUBLE_EQ(ConversionRate(1, 0, 2, 3), 6);
    EXPECT_DOUBLE_EQ(ConversionRate(0, 1, 2, 4), 0.125);
    EXPECT_DOUBLE_EQ(ConversionRate(0, 0, 3, 2), 1.5);
    // A zero divisor gives a rate of 0, not infinity.
    EXPECT_EQ(ConversionRate(0, 0, 1.2, 0), 0);
    EXPECT_EQ(ConversionRate(1, 1, 0, 5), 0);
    EXPECT_EQ(ConversionRate(0, 1, 0, 5), 0);
}

TEST(ProfitArithmetic, CalcProfit) {
    SetContractSizeLookup({});
    // For a buy it is first price minus second: 0.0010 * 100000 * 1 = 100, at a rate of 1.
    EXPECT_NEAR(CalcProfit(QStringLiteral("EURUSD"), 1, 1, 100000, 0, 1.1010, 1.1000, 1, 'i', 1, 1), 100,
                1e-6);
    // A sell gains when the price falls; swap is added; the rate converts the money.
    EXPECT_NEAR(CalcProfit(QStringLiteral("EURUSD"), 0, 0, 1000, -2, 1.20, 1.25, 2, 'h', 2, 1), 198, 1e-6);
    // No contract size and no lookup: nothing to multiply with.
    EXPECT_EQ(CalcProfit(QStringLiteral("EURUSD"), 1, 1, 0, 3, 1.1010, 1.1000, 1, 'i', 1, 1), 3);
}

TEST(ProfitArithmetic, CalcProfitAsksTheLookupOnlyForAMissingContractSize) {
    int Calls = 0;
    SetContractSizeLookup([&](const QString& Name, int& ContractSize) {
        ++Calls;
        if (Name != QLatin1String("XAUUSD"))
            return false;
        ContractSize = 100;
        return true;
    });
    // The size 0 triggers the lookup, which supplies 100: 10 * 100 * 1 = 1000.
    EXPECT_NEAR(CalcProfit(QStringLiteral("XAUUSD"), 1, 1, 0, 0, 1910, 1900, 1, 'i', 1, 1), 1000, 1e-9);
    // When the lookup returns false the size stays 0, and with no swap the profit is 0.
    EXPECT_EQ(CalcProfit(QStringLiteral("UNKNOWN"), 1, 1, 0, 0, 1910, 1900, 1, 'i', 1, 1), 0);
    EXPECT_EQ(Calls, 2);
    // A given size of 10 is used as it is, 10 * 10 * 1 = 100, and the call count stays at 2.
    EXPECT_NEAR(CalcProfit(QStringLiteral("XAUUSD"), 1, 1, 10, 0, 1910, 1900, 1, 'i', 1, 1), 100, 1e-9);
    EXPECT_EQ(Calls, 2);
    // The lookup refers to the local Calls and must not outlive this test.
    SetContractSizeLookup({});
}

TEST(FileRoutines, FileSizeAndPreIncrement) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Name = Dir.filePath(QStringLiteral("five.bin"));
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("12345");
    File.close();
    EXPECT_EQ(FileSizeByName(Name), 5);
    // -1 marks a file that cannot be found, which keeps it apart from an empty file.
    EXPECT_EQ(FileSizeByName(Dir.filePath(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FileSizeByName(QString()), -1);

    int Counter = 41;
    // The new value is returned and also stored in the caller's variable.
    EXPECT_EQ(PreIncrement(Counter), 42);
    EXPECT_EQ(Counter, 42);
}
