/*
 * Tests the list of option settings against four fixed records that differ in name, symbol, type
 * and the used and shown flags. Each fixture test gets a fresh list from SetUp, so changes and
 * deletions do not reach the next test. Lookups hand out copies, and a miss gives a record with ID
 * -1, which is why so many checks compare only the ID. The model clock, the log sink and
 * OptionTypeNames are shared by the whole process; a test that changes one of them puts it back
 * before it ends.
 */
#include "model/nlOptionSettingsList.h"

#include "model/ModelClock.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace {

// LastSelectedParamID is not set here and keeps its default, so a test that needs another value
// must change it through the list.
TOptionSettings Setting(std::int64_t ID, const QString& Name, const QString& Symbol, TOptionType Type,
                        bool Used, bool Shown, QList<TOptionSettingParams> Rows = {}) {
    TOptionSettings S;
    S.ID = ID;
    S.Name = Name;
    S.SymbolName = Symbol;
    S.OptionType = Type;
    S.IsUseSetting = Used;
    S.IsShowOption = Shown;
    S.OptionSettingsParams = Rows;
    return S;
}

class TOptionSettingsTest : public ::testing::Test {
protected:
    // The records overlap on purpose: 10 and 13 share name and symbol but not type, and row ID 102
    // occurs in both 10 and 12. The numbers of a row are its ID, period, stop line, payout
    // percentage, early closing and interval, so row 101 lasts 60 seconds with a stop line of 10.
    void SetUp() override {
        List.Add(Setting(10, QStringLiteral("beta"), QStringLiteral("EURUSD"), otExpress, true, false,
                         {{101, 60, 10, 80, 5, 0}, {102, 300, 30, 75, 5, 0}}));
        List.Add(Setting(11, QStringLiteral("Alpha"), QStringLiteral("EURUSD"), otClassic, true, true,
                         {{111, 900, 60, 70, 10, 0}}));
        List.Add(Setting(12, QStringLiteral("gamma"), QStringLiteral("GBPUSD"), otOneTouch, false, true,
                         {{121, 3600, 60, 150, 0, 50}, {102, 60, 0, 0, 0, 0}}));
        List.Add(Setting(13, QStringLiteral("beta"), QStringLiteral("EURUSD"), otClassic, false, false));
    }
    // The ID is appended because two records are named "beta"; "beta10" and "beta13" show which
    // one is meant and in what order they come.
    static QStringList Names(const QList<TOptionSettings>& Settings) {
        QStringList Result;
        for (const auto& S : Settings)
            Result << S.Name + QString::number(S.ID);
        return Result;
    }
    QStringList Names() { return Names(List.GetAllOptionsSettings(false)); }
    TOptionsSettingsList List;
};

TEST_F(TOptionSettingsTest, LookupsReturnCopiesOrTheNotFoundRecord) {
    struct TCase {
        const char* What;
        TOptionSettings Found;
        std::int64_t ID;
    };
    // Names are matched with their letter case, so "BETA" finds nothing. An empty name in
    // BySymbolName accepts any name and gives the first record of the symbol, here 10 before 11
    // and 13. Row 102 belongs to settings 10 and 12, and the later one is returned.
    const TCase Cases[] = {
        {"ByID", List.ByID(12), 12},
        {"ByID unknown", List.ByID(99), -1},
        {"ByName", List.ByName(QStringLiteral("beta"), otClassic), 13},
        {"ByName case", List.ByName(QStringLiteral("BETA"), otExpress), -1},
        {"BySymbolName typed",
         List.BySymbolName(QStringLiteral("EURUSD"), otClassic, QStringLiteral("Alpha")), 11},
        {"BySymbolName any name", List.BySymbolName(QStringLiteral("EURUSD"), QString()), 10},
        {"BySymbolName named", List.BySymbolName(QStringLiteral("EURUSD"), QStringLiteral("Alpha")), 11},
        {"BySymbolName none", List.BySymbolName(QStringLiteral("USDJPY"), QString()), -1},
        {"by row, last wins", List.GetOptionSettingByParamsID(102), 12},
        {"by row unknown", List.GetOptionSettingByParamsID(999), -1},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(C.Found.ID, C.ID) << C.What;
    EXPECT_TRUE(List.ByID(99).Name.isEmpty());
    EXPECT_TRUE(List.ByID(99).OptionSettingsParams.isEmpty());

    // The row is searched only within the setting found by name and type. Row 111 exists, but in
    // "Alpha", so asking "beta" for it gives ID -1.
    EXPECT_EQ(List.GetOptionSettingParamsByID(QStringLiteral("beta"), 102, otExpress).Period, 300);
    EXPECT_EQ(List.GetOptionSettingParamsByID(QStringLiteral("beta"), 111, otExpress).ID, -1);
    EXPECT_EQ(List.GetOptionSettingParamsByID(QStringLiteral("none"), 102, otExpress).ID, -1);

    // Writing to a row of the returned copy must not reach the list, although Qt lists share their
    // data until one of them is changed.
    TOptionSettings Copy = List.ByID(10);
    Copy.OptionSettingsParams[0].Period = 1;
    EXPECT_EQ(List.ByID(10).OptionSettingsParams[0].Period, 60);
}

TEST_F(TOptionSettingsTest, CopyByIDCopiesTheWholeRecordOrLeavesItsArgument) {
    const TOptionSettings Before = Setting(77, QStringLiteral("kept"), QStringLiteral("USDJPY"), otRange,
                                           true, true, {{771, 5, 0, 0, 0, 0}});
    // Gives record 12 a value that Setting() never fills, so the comparison below also notices a
    // copy that leaves this field out.
    List.ChangeLastSelectedParamID(12, 121);
    struct TCase {
        const char* What;
        std::int64_t ID;
        TOptionSettings Expected;
    };
    const TCase Cases[] = {
        {"every field and row", 12, List.ByID(12)},
        {"a record without rows", 13, List.ByID(13)},
        {"unknown ID", 99, Before},
        {"ID -1", -1, Before},
    };
    for (const TCase& C : Cases) {
        TOptionSettings Copy = Before;
        // The result is true for the unknown IDs as well, so it does not tell whether a record was
        // found. Only the argument does: it still holds the record "kept" with ID 77.
        EXPECT_TRUE(List.CopyByID(C.ID, Copy)) << C.What;
        EXPECT_EQ(Copy, C.Expected) << C.What;
    }

    // The rows copied are the copy's own.
    TOptionSettings Copy;
    // An assertion that stops the test, since the next line indexes the rows and would run past
    // the end of an empty list.
    ASSERT_TRUE(List.CopyByID(10, Copy));
    Copy.OptionSettingsParams[0].Period = 1;
    Copy.OptionSettingsParams.removeLast();
    EXPECT_EQ(List.ByID(10).OptionSettingsParams.size(), 2);
    EXPECT_EQ(List.ByID(10).OptionSettingsParams[0].Period, 60);
}

TEST_F(TOptionSettingsTest, FillOptionPositionTakesTheSettingAndItsRowOrLeavesThePosition) {
    constexpr TDateTime Now = 45000.25;
    // The opening time comes from the model clock, so a fixed clock makes it exact. Now is
    // constexpr, which lets the lambda return it without a capture.
    Structure::SetModelClock([] { return Now; });
    // What the caller fills, and fields of an earlier position the new one must not keep.
    TOptionPosition Before;
    Before.ID = 5;
    Before.TraderID = 1001;
    Before.Direction = odBottom;
    Before.OpenPrice = 1.5;
    Before.InvestmentSum = 250;
    Before.OptionType = otRange;
    Before.SettingName = QStringLiteral("old");
    Before.SymbolName = QStringLiteral("OLD");
    Before.StopLine = Before.PayoutPercentage = Before.EarlyClosing = Before.Interval = Before.Period = 9;
    Before.OpenDate = Before.ExpiryDate = 1;
    Before.IsEarlyClosing = true;
    Before.ExpiryPrice = 2;
    Before.OptionEqualityPrices = true;
    // Flattens a position into one line so that one comparison covers every field listed. The last
    // part holds the opening time, the lifetime in seconds, the early closing flag and the expiry
    // price. The lifetime is a difference of day numbers times 86400, and three decimals hide the
    // rounding error of that subtraction.
    auto Text = [](const TOptionPosition& P) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7|%8 %9 %10 %11 %12 %13|%14 %15 %16 %17")
            .arg(P.ID)
            .arg(P.TraderID)
            .arg(int(P.Direction))
            .arg(P.OpenPrice)
            .arg(P.InvestmentSum)
            .arg(int(P.OptionEqualityPrices))
            .arg(int(P.OptionType))
            .arg(P.SettingName + QLatin1Char('/') + P.SymbolName)
            .arg(P.StopLine)
            .arg(P.PayoutPercentage)
            .arg(P.EarlyClosing)
            .arg(P.Interval)
            .arg(P.Period)
            .arg(P.OpenDate, 0, 'f', 6)
            .arg((P.ExpiryDate - P.OpenDate) * 86400, 0, 'f', 3)
            .arg(int(P.IsEarlyClosing))
            .arg(P.ExpiryPrice);
    };
    // What the caller has filled must survive: ID, trader, direction, open price, sum and the
    // equality flag. The number that follows in each expected text is the option type, which is
    // replaced by that of the setting.
    const QString Caller = QStringLiteral("5 1001 5 1.5 250 1 ");
    struct TCase {
        const char* What;
        std::int32_t SettingID, RowID;
        bool Filled;
        QString Expected;
    };
    // In the first case the type changes from otRange to 0 and row 101 supplies 10, 80, 5, 0 and
    // 60. Opening at 45000.25, the position expires 60/86400 of a day later. The early closing
    // flag goes from true to 0 and the expiry price from 2 to -1, so nothing of the earlier
    // position is left. In the three failing cases the text must equal that of Before, which means
    // that no field is written before both the setting and its row are found.
    const TCase Cases[] = {
        // A period of 60 seconds expires one minute after the opening.
        {"row of 60 s", 10, 101, true,
         Caller + QStringLiteral("0|beta/EURUSD 10 80 5 0 60|45000.250000 60.000 0 -1")},
        {"row with an interval", 12, 121, true,
         Caller + QStringLiteral("2|gamma/GBPUSD 60 150 0 50 3600|45000.250000 3600.000 0 -1")},
        // Row 102 of setting 12, not the row of the same ID in setting 10.
        {"row ID shared with another setting", 12, 102, true,
         Caller + QStringLiteral("2|gamma/GBPUSD 0 0 0 0 60|45000.250000 60.000 0 -1")},
        {"unknown setting", 99, 101, false, Text(Before)},
        {"row of another setting", 10, 111, false, Text(Before)},
        {"setting without rows", 13, 101, false, Text(Before)},
    };
    for (const TCase& C : Cases) {
        TOptionPosition Position = Before;
        EXPECT_EQ(List.FillOptionPosition(C.SettingID, C.RowID, Position), C.Filled) << C.What;
        EXPECT_EQ(Text(Position).toStdString(), C.Expected.toStdString()) << C.What;
    }
    // The clock is shared with other tests, so the fixed time must not outlast this one.
    Structure::SetModelClock(nullptr);
}

// Type is an output and is preset to otRange, a type that no record in the list has, so a call
// that fails to write it shows up.
TEST_F(TOptionSettingsTest, UsedSettingsAndTheirTypes) {
    TOptionType Type = otRange;
    EXPECT_EQ(List.GetOneUsedOptionSettings(Type).ID, 10);
    EXPECT_EQ(Type, otExpress);
    Type = otRange;
    EXPECT_EQ(List.GetOptionSettingsFromUsed(List.ByID(11), Type).ID, 11);
    EXPECT_EQ(Type, otClassic);
    EXPECT_EQ(List.GetOptionSettingsFromUsed(List.ByID(12), Type).ID, -1); // not in use
    // A miss here leaves Type as the previous call set it. GetOneUsedOptionSettings differs: with
    // no used setting it still writes otExpress, as the end of this test shows.
    EXPECT_EQ(Type, otClassic);

    TOptionsSettingsList Unused;
    Unused.Add(Setting(1, QStringLiteral("x"), QString(), otRange, false, false));
    Type = otRange;
    EXPECT_EQ(Unused.GetOneUsedOptionSettings(Type).ID, -1);
    EXPECT_EQ(Type, otExpress);
}

TEST_F(TOptionSettingsTest, ContainsTests) {
    EXPECT_TRUE(List.IsContains(std::int64_t(12)));
    EXPECT_FALSE(List.IsContains(std::int64_t(99)));
    EXPECT_TRUE(List.IsContains(QStringLiteral("beta"), otClassic));
    EXPECT_FALSE(List.IsContains(QStringLiteral("beta"), otRange));
    EXPECT_TRUE(List.IsContains(QStringLiteral("GBPUSD")));
    EXPECT_FALSE(List.IsContains(QStringLiteral("gbpusd")));
    // Duplicate check: the record itself does not count.
    EXPECT_FALSE(List.IsContains(11, QStringLiteral("Alpha"), otClassic));
    // ID 99 is not in the list, so record 11 is not excluded and counts as a duplicate.
    EXPECT_TRUE(List.IsContains(99, QStringLiteral("Alpha"), otClassic));
    // Record 10 is an otExpress itself; the match is record 13, which has the same name and the
    // type asked for.
    EXPECT_TRUE(List.IsContains(10, QStringLiteral("beta"), otClassic));
    EXPECT_TRUE(List.IsUsedExists());
    EXPECT_TRUE(List.IsUsedByOptionTypeExists(otClassic));
    // Record 12 is the only otOneTouch and is not in use, so its presence alone is not enough.
    EXPECT_FALSE(List.IsUsedByOptionTypeNameExists(otOneTouch));
    EXPECT_TRUE(List.IsUsedTraderOptionTypeExists(otClassic));
    // The trader variants also need the setting to be shown. Record 10 is used but hidden, while
    // 11 is both used and shown.
    EXPECT_FALSE(List.IsUsedTraderOptionTypeExists(otExpress));
}

TEST_F(TOptionSettingsTest, SelectionsAndSorting) {
    // Equal names keep no defined order.
    QStringList Sorted = Names(List.GetAllOptionsSettings(true));
    // Stops the test on a wrong size, because first(), last() and the indexes below need the
    // elements to be there.
    ASSERT_EQ(Sorted.size(), 4);
    EXPECT_EQ(Sorted.first(), QStringLiteral("Alpha11"));
    EXPECT_EQ(Sorted.last(), QStringLiteral("gamma12"));
    EXPECT_TRUE(Sorted[1].startsWith(QStringLiteral("beta")) && Sorted[2].startsWith(QStringLiteral("beta")));
    // With false the records come in the order they were added, with true by name. Records 12 and
    // 13 are missing from both because they are not in use.
    EXPECT_EQ(Names(List.GetAllUsedOptionsSettings(false)),
              QStringList({QStringLiteral("beta10"), QStringLiteral("Alpha11")}));
    EXPECT_EQ(Names(List.GetAllUsedOptionsSettings(true)),
              QStringList({QStringLiteral("Alpha11"), QStringLiteral("beta10")}));
    EXPECT_EQ(Names(List.GetUsedOptionsSettingsByOptionType(otClassic, false)),
              QStringList({QStringLiteral("Alpha11")}));
    EXPECT_EQ(Names(List.GetUsedOptionsSettingsByOptionTypeName(otExpress, true)),
              QStringList({QStringLiteral("beta10")}));
    // The only used otExpress is record 10, which is hidden, so the trader selection is empty.
    EXPECT_TRUE(List.GetUsedTraderOptionsSettingsByOptionType(otExpress, false).isEmpty());

    QList<TOptionSettings> Three = {Setting(1, QStringLiteral("beta"), {}, otExpress, 0, 0),
                                    Setting(2, QStringLiteral("Alpha"), {}, otExpress, 0, 0),
                                    Setting(3, QStringLiteral("gamma"), {}, otExpress, 0, 0)};
    // The static sort works in place on the caller's array and needs no list object.
    TOptionsSettingsList::SortOptionSettingsArray(Three);
    EXPECT_EQ(Names(Three),
              QStringList({QStringLiteral("Alpha2"), QStringLiteral("beta1"), QStringLiteral("gamma3")}));
}

TEST_F(TOptionSettingsTest, Deletions) {
    List.DeleteOptionSettings(11);
    EXPECT_EQ(Names(),
              QStringList({QStringLiteral("beta10"), QStringLiteral("gamma12"), QStringLiteral("beta13")}));
    // An unknown ID removes nothing, and the three remaining records stay.
    List.DeleteOptionSettings(99);
    EXPECT_EQ(List.Length(), 3);
    List.DeleteOptionSettingsTheSymbol(QStringLiteral("EURUSD")); // 10 and 13, also adjacent ones
    EXPECT_EQ(Names(), QStringList({QStringLiteral("gamma12")}));
    List.DeleteOptionSettings(12);
    EXPECT_EQ(List.Length(), 0);
    // Deleting by symbol from an empty list has to be harmless too.
    List.DeleteOptionSettingsTheSymbol(QStringLiteral("GBPUSD"));
}

// Success and failure both return the record with ID -1, so the return value cannot tell them
// apart. A change shows in the list itself, and an unknown ID shows as one log line for each call.
TEST_F(TOptionSettingsTest, ChangesAreMadeInTheListAndReturnOnlyIDMinusOne) {
    TLogCapture Log;
    const TOptionSettings Shown = List.ChangeShowOptionSetting(10, true);
    EXPECT_EQ(Shown, TOptionSettings::NotFound());
    EXPECT_TRUE(List.ByID(10).IsShowOption);
    EXPECT_EQ(List.ChangeLastSelectedParamID(12, 121), TOptionSettings::NotFound());
    EXPECT_EQ(List.ByID(12).LastSelectedParamID, 121);
    EXPECT_TRUE(Log.Lines.isEmpty());

    EXPECT_EQ(List.ChangeShowOptionSetting(99, true).ID, -1);
    EXPECT_EQ(List.ChangeLastSelectedParamID(99, 1).ID, -1);
    EXPECT_EQ(Log.Lines.size(), 2);
}

TEST_F(TOptionSettingsTest, OwnLockComesBeforeTheArrayLock) {
    List.Lock();
    EXPECT_EQ(List.ByID(10).ID, 10); // re-entrant
    bool ArrayFree = false;
    // The attempt has to come from another thread: a re-entrant lock would let the thread that
    // holds it in again, and the test would prove nothing. The same thread must release what it
    // took, and join() makes ArrayFree readable afterwards. UnLock is called with the base class
    // named because the list's own UnLock releases the other lock.
    std::thread([&] {
        ArrayFree = List.TryLock();
        if (ArrayFree)
            List.TThreadSafeObjectArray<TOptionSettings>::UnLock();
    }).join();
    EXPECT_TRUE(ArrayFree); // this class's lock is its own
    List.UnLock();
}

TEST(OptionTypeNames, LookupsByNameAndKey) {
    TLogCapture Log;
    // The names are a global table that can be changed while the keys stay fixed. Renaming
    // otOneTouch to "Touch" makes the two differ: the name lookup then knows only "Touch", while
    // the key lookup still knows "One Touch".
    const QString Saved = OptionTypeNames[otOneTouch];
    OptionTypeNames[otOneTouch] = QStringLiteral("Touch");
    EXPECT_TRUE(nlOptionSettingsList::IsOptionTypeName(QStringLiteral("Touch")));
    EXPECT_FALSE(nlOptionSettingsList::IsOptionTypeName(QStringLiteral("One Touch")));
    EXPECT_EQ(nlOptionSettingsList::OptionTypeByName(QStringLiteral("Touch")), otOneTouch);
    EXPECT_EQ(nlOptionSettingsList::OptionTypeByKey(QStringLiteral("One Touch")), otOneTouch);
    EXPECT_EQ(nlOptionSettingsList::OptionTypeByKey(QStringLiteral("Range")), otRange);
    EXPECT_TRUE(Log.Lines.isEmpty());
    // An unknown name falls back to otExpress, which is also a valid answer, so the log line is
    // what marks the miss.
    EXPECT_EQ(nlOptionSettingsList::OptionTypeByName(QStringLiteral("none")), otExpress);
    EXPECT_EQ(Log.Lines.size(), 1);
    OptionTypeNames[otOneTouch] = Saved;
}

} // namespace
