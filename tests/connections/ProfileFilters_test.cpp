// The filter and display choices of the main window's pages in the profile: written and read back,
// the read rules, and a profile with broken entries among good ones.

#include "connections/ProfileFilters.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "connections/UserProfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The three values fill TDateFilter by position, so a change in the order of its fields silently
// changes what these tests write. Each call passes three different numbers, which lets a swap
// between start, end and combo index show up when filters are compared.
TDateFilter Dates(double Start, double End, int Combo) {
    return {Start, End, Combo};
}

// Every choice away from its default.
TProfileFilters Chosen() {
    TProfileFilters F;
    F.Profit = {true, true};
    F.OptionExpirationCloseDate = false;
    F.OptionExpirationRemainedTime = true;
    F.ProfitReportTrade = {true, false};
    F.ProfitHedgeAssets = {false, true};
    F.ProfitHedge = {true, true};
    F.ProfitCoveragePositions = {true, false};
    F.ProfitPositions = {false, true};
    // The backslash in this name, like the quotes in the next one, must come back unchanged from
    // the profile file, so both names exercise the escaping of text values.
    F.FilterRegistration = {QStringLiteral("real\\eur"), ctIsNotClient, Dates(45000.25, 45031.75, 3), 2};
    F.FilterTrade = {QStringLiteral("demo \"usd\""), 1, 2, 3, 4, Dates(44000, 44001.5, 5)};
    // A different number in each field: if the writer and the reader disagreed about which key
    // belongs to which field, the values read back would differ from these.
    F.FilterHedge = {QStringLiteral("hedge"), 5, 6, 7, 8, 9};
    F.FilterReportTrade.GroupName = QStringLiteral("reports");
    F.FilterReportTrade.GroupIndex = 7;
    F.FilterReportTrade.PipsConditions = 2;
    F.FilterReportTrade.DateFilter = Dates(1, 2, 3);
    F.FilterReportTrade.GroupTypeIndex = 1;
    F.FilterReportAccount.GroupName = QStringLiteral("accounts");
    F.FilterReportAccount.DateFilter = Dates(4, 5, 6);
    F.FilterReportAccount.GroupTypeIndex = 2;
    F.FilterReportAccount.GroupTradeTypeIndex = 3;
    F.FilterRecoverAssets = Dates(7, 8, 9);
    F.FilterReportGroup.DateFilter = Dates(10, 11, 12);
    F.FilterReportGroup.GroupTypeIndex = 4;
    F.FilterHedgeSymbols.GroupName = QStringLiteral("symbols");
    F.FilterCoveragePositions.GroupName = QStringLiteral("coverage");
    F.FilterCoveragePositions.DateFilter = Dates(13, 14, 15);
    F.FilterPositions.GroupName = QStringLiteral("positions");
    F.FilterPositions.SymbolName = QStringLiteral("EURUSD");
    F.FilterPositions.OrderTypeIndex = 2;
    F.FilterPositions.GroupTypeIndex = 1;
    F.FilterOnline = {QStringLiteral("online"), osOffline, 3};
    F.CoverageOptionExpirationCloseDate = true;
    F.CoverageOptionExpirationRemainedTime = true;
    // Each bit is stored as an entry of its own, named by its position from the lowest bit. Here
    // bits 0, 2 and 9 are set; ReadRules spoils entry "2" and expects 0b1000000001.
    F.AdditionalParameters0 = 0b1000000101;
    F.AdditionalParameters35 = 0b0111000000;
    F.AdditionalParameters36 = 0b010;
    F.FilterRiskDeskAccounts.GroupName = QStringLiteral("risk");
    F.FilterRiskDeskAccounts.DateFilter = Dates(16, 17, 18);
    // A permutation other than the default 0, 1, 2, so that a reader which falls back to the
    // default order is noticed. It is written in the TFilterRiskDeskSymbols section as
    // GroupByOrder0 to GroupByOrder2.
    F.RiskDeskGroupByOrder = {2, 0, 1};
    F.FilterRiskDeskSymbols.DateFilter = Dates(19, 20, 21);
    F.FilterRiskDeskSymbols.TypeIndex = {false, true, false, true, false};
    F.FilterRiskDeskSymbols.SymbolName = QStringLiteral("GBPUSD");
    // Three periods, because a list is stored as a single text joined with commas; one period
    // alone, as in the deals filter below, would not show the separator.
    F.FilterRiskDeskSymbols.Period = {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("30")};
    F.FilterRiskDeskDeals.GroupName = QStringLiteral("deals");
    F.FilterRiskDeskDeals.TraderID = 123456;
    F.FilterRiskDeskDeals.DateFilter = Dates(22, 23, 24);
    F.FilterRiskDeskDeals.TypeIndex = {true, false, false, false, true};
    F.FilterRiskDeskDeals.SymbolName = QStringLiteral("XAUUSD");
    F.FilterRiskDeskDeals.Period = {QStringLiteral("60")};
    F.SearchFields = {false, true, false, true, false, true};
    F.FilterRestoreAccounts = {QStringLiteral("archive"), false, true, false, true};
    return F;
}

// Keeps the order of the children and takes options and subsections alike, so comparing the result
// pins the layout of a section as well as its names.
QStringList ChildCaptions(const TOptionsSection& Section) {
    QStringList Captions;
    for (int I = 0; I < Section.ChildCount(); ++I)
        Captions << Section.Child(I)->Caption();
    return Captions;
}

// The "ConfigureTypes" section of a profile.
TOptionsSection* ConfigureTypes(TOptionsSection& Profile) {
    return Profile.FindOptionsSection(QStringLiteral("ConfigureTypes"));
}

class ProfileFiltersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        SetLogSink([this](const QString& Text, const QString&, int, int) { Log << Text; });
    }
    void TearDown() override { SetLogSink({}); }
    QStringList Log;
};

} // namespace

TEST_F(ProfileFiltersTest, WrittenAndReadBackThroughTheProfileFile) {
    QTemporaryDir Home;
    const QString FileName = Home.filePath(QStringLiteral("profile.ini"));
    const TProfileFilters Written = Chosen();
    TUserProfileState State;
    // SaveProfile runs this callback with the root of the profile tree, and SaveFilters adds its
    // ConfigureTypes section there. The lambda refers to Written, which must outlive the save.
    State.SaveFilters = [&](TOptionsSection& Root) { SaveFilters(Root, Written); };
    TOptionsSection Profile;
    SaveProfile(Profile, FileName, State);

    // The layout checks look at the tree that SaveProfile filled in memory; the file itself is
    // read only in the second half of the test.
    const TOptionsSection* Root = ConfigureTypes(Profile);
    ASSERT_NE(Root, nullptr);
    // The lists are compared in order, so a section that is renamed, moved, added or dropped fails
    // here. These captions are what stored profiles are read by.
    EXPECT_EQ(ChildCaptions(*Root), QStringList({"TProfit",
                                                 "OptionExpiration",
                                                 "ProfitReportTrade",
                                                 "ProfitHedgeAssets",
                                                 "ProfitHedge",
                                                 "ProfitCoveragePositions",
                                                 "ProfitPositions",
                                                 "TFilterRegistration",
                                                 "TFilterTrade",
                                                 "TFilterHedge",
                                                 "TFilterReportTrade",
                                                 "TFilterReportAccount",
                                                 "TFilterRecoverAssets",
                                                 "TFilterReportGroup",
                                                 "TFilterHedgeSymbols",
                                                 "TFilterCoveragePositions",
                                                 "TFilterPositions",
                                                 "TFilterOnline",
                                                 "CoverageOptionExpiration",
                                                 "AdditionalParameters0",
                                                 "AdditionalParameters35",
                                                 "AdditionalParameters36",
                                                 "TFilterRiskDeskAccounts",
                                                 "TFilterRiskDeskSymbols",
                                                 "TFilterRiskDeskDeals",
                                                 "TSearchFieldsFilter",
                                                 "TFilterRestoreAccounts"}));
    // The date filter gets no section of its own: its three fields are written as options next to
    // the other fields of the trade filter.
    EXPECT_EQ(ChildCaptions(*Root->FindOptionsSection("TFilterTrade")),
              QStringList({"GroupName", "Balance", "MoneyOuted", "Profitable", "GroupTypeIndex", "StartDate",
                           "EndDate", "DateComboIndex"}));
    // Arrays are written one option per element with the index appended to the name, while the
    // period list stays a single option.
    EXPECT_EQ(ChildCaptions(*Root->FindOptionsSection("TFilterRiskDeskSymbols")),
              QStringList({"GroupByOrder0", "GroupByOrder1", "GroupByOrder2", "StartDate", "EndDate",
                           "DateComboIndex", "TypeIndex0", "TypeIndex1", "TypeIndex2", "TypeIndex3",
                           "TypeIndex4", "SymbolName", "Period"}));
    EXPECT_EQ(Root->FindOptionsSection("TFilterRiskDeskSymbols")->FindOption("Period")->Value().toString(),
              QStringLiteral("1,5,30"));
    // One entry per bit, zero bits included: 0b010 has one bit set but still gives three children.
    EXPECT_EQ(Root->FindOptionsSection("AdditionalParameters36")->ChildCount(), 3);

    // Starts from the defaults. A chosen value that the reader skipped would stay at its default
    // and break the comparison with Written.
    TProfileFilters Read;
    TUserProfileState Next;
    Next.LoadFilters = [&](const TOptionsSection& Root) { LoadFilters(Root, Read); };
    TOptionsSection Again;
    ASSERT_TRUE(LoadProfile(Again, FileName, Next));
    // This comparison covers the whole structure but reports only true or false. The checks after
    // it show the actual values for a list, an escaped name and a date with a fraction.
    EXPECT_TRUE(Read == Written);
    EXPECT_EQ(Read.FilterRiskDeskSymbols.Period, Written.FilterRiskDeskSymbols.Period);
    EXPECT_EQ(Read.FilterRegistration.GroupName, Written.FilterRegistration.GroupName);
    EXPECT_DOUBLE_EQ(Read.FilterRegistration.DateFilter.EndDate, 45031.75);
    EXPECT_TRUE(Log.isEmpty()) << Log.join('\n').toStdString();
}

TEST_F(ProfileFiltersTest, ReadRules) {
    TOptionsSection Profile;
    SaveFilters(Profile, Chosen());
    TOptionsSection* Root = ConfigureTypes(Profile);
    // Both expiry columns off; every risk-desk type off; no search-field section; an empty period.
    auto Set = [&](const char* Section, const char* Key, const QVariant& Value) {
        // Overwrites an entry in place, so the section and the key must both exist in the tree
        // that SaveFilters built.
        Root->FindOptionsSection(Section)->FindOption(Key)->SetValue(Value);
    };
    Set("OptionExpiration", "CloseDate", false);
    Set("OptionExpiration", "RemainedTime", false);
    for (const char* Key : {"TypeIndex0", "TypeIndex1", "TypeIndex2", "TypeIndex3", "TypeIndex4"})
        Set("TFilterRiskDeskSymbols", Key, 0);
    Set("TFilterRiskDeskDeals", "TypeIndex4", 7); // only 1 sets a flag
    Set("TFilterRiskDeskDeals", "Period", QString());
    Set("AdditionalParameters0", "2", 2);
    // Deleting a node also takes it out of its parent, so LoadFilters finds these two sections
    // missing rather than empty.
    delete Root->FindOptionsSection("TSearchFieldsFilter");
    delete Root->FindOptionsSection("CoverageOptionExpiration");

    TProfileFilters F;
    // The values set before the read are picked to tell the rules apart: a false close date has to
    // be turned on, a true remaining time has to be left alone, and the stale period has to go.
    F.CoverageOptionExpirationCloseDate = false;
    F.CoverageOptionExpirationRemainedTime = true;
    F.FilterRiskDeskDeals.Period = {QStringLiteral("stale")};
    F.SearchFields = {};
    LoadFilters(Profile, F);

    // With both flags stored as false the reader turns the close date on, so one of the two expiry
    // columns stays visible.
    EXPECT_TRUE(F.OptionExpirationCloseDate);
    EXPECT_FALSE(F.OptionExpirationRemainedTime);
    EXPECT_TRUE(F.CoverageOptionExpirationCloseDate); // a missing section turns the close date on
    EXPECT_TRUE(F.CoverageOptionExpirationRemainedTime);
    // Five stored zeros do not give five false flags: when no type is selected, the first one is
    // switched on.
    EXPECT_EQ(F.FilterRiskDeskSymbols.TypeIndex, (TRiskDeskTypeIndex{true, false, false, false, false}));
    // Here the first flag is the stored one. Only the last changes, from true to false, because
    // its entry holds 7 instead of 1.
    EXPECT_EQ(F.FilterRiskDeskDeals.TypeIndex, (TRiskDeskTypeIndex{true, false, false, false, false}));
    // An empty text gives an empty list, not a list with one empty period in it, and the stale
    // value is gone.
    EXPECT_TRUE(F.FilterRiskDeskDeals.Period.isEmpty());
    EXPECT_EQ(F.FilterRiskDeskSymbols.Period, QStringList({"1", "5", "30"}));
    EXPECT_EQ(F.AdditionalParameters0, 0b1000000001);
    // Without its section the search filter does not keep the all-false value set above: the first
    // five fields come on and the last is off.
    EXPECT_EQ(F.SearchFields, (TFilterSearchFields{true, true, true, true, true, false}));

    // Without the section nothing is read; the periods and grouping levels start afresh.
    TOptionsSection Empty;
    // Not a valid order, so the 0, 1, 2 expected below can come only from the reset and not from a
    // value left in place.
    F.RiskDeskGroupByOrder = {2, 2, 2};
    LoadFilters(Empty, F);
    EXPECT_TRUE(F.FilterRiskDeskSymbols.Period.isEmpty());
    EXPECT_EQ(F.RiskDeskGroupByOrder, (std::array<std::int32_t, 3>{0, 1, 2}));
    // The name came from the earlier load into the same F, which shows that a profile without the
    // section leaves the other choices as they were.
    EXPECT_EQ(F.FilterRegistration.GroupName, QStringLiteral("real\\eur"));
}

// A broken entry is logged and keeps its value; the entries after it are read, and saving again
// writes them back instead of defaults.
TEST_F(ProfileFiltersTest, BrokenEntriesAmongGoodOnes) {
    TOptionsSection Profile;
    SaveFilters(Profile, Chosen());
    TOptionsSection* Root = ConfigureTypes(Profile);
    delete Root->FindOptionsSection("TFilterTrade")->FindOption("Balance");
    Root->FindOptionsSection("TFilterTrade")->FindOption("StartDate")->SetValue(QStringLiteral("yesterday"));
    Root->FindOptionsSection("TFilterRegistration")->FindOption("ClientType")->SetValue(7);
    // A well-formed number that does not fit in 32 bits. It has to count as broken; cut down to 32
    // bits it would be read as 1215752191.
    Root->FindOptionsSection("TFilterOnline")
        ->FindOption("GroupTypeIndex")
        ->SetValue(QStringLiteral("99999999999"));

    // F is fresh, so for a broken entry "kept" means the default: 0 for the numbers and ctAll for
    // the client type.
    TProfileFilters F;
    LoadFilters(Profile, F);
    const TProfileFilters Expected = Chosen();
    EXPECT_EQ(F.FilterTrade.Balance, 0);                  // kept
    EXPECT_EQ(F.FilterTrade.DateFilter.StartDate, 0);     // kept
    EXPECT_EQ(F.FilterTrade.DateFilter.EndDate, 44001.5); // read
    EXPECT_EQ(F.FilterTrade.GroupName, Expected.FilterTrade.GroupName);
    EXPECT_EQ(F.FilterRegistration.ClientType, ctAll);
    EXPECT_EQ(F.FilterRegistration.DateFilter, Expected.FilterRegistration.DateFilter);
    EXPECT_EQ(F.FilterOnline.GroupTypeIndex, 0);
    EXPECT_EQ(F.FilterRiskDeskDeals, Expected.FilterRiskDeskDeals);
    EXPECT_EQ(F.FilterRestoreAccounts, Expected.FilterRestoreAccounts);
    // Four entries are broken but three lines are logged, one for each section: the missing
    // Balance and the malformed StartDate of TFilterTrade share a line.
    EXPECT_EQ(Log.size(), 3) << Log.join('\n').toStdString();
    EXPECT_TRUE(
        Log.join('\n').contains(QStringLiteral("TFilterTrade lacks or has malformed Balance, StartDate")));

    TOptionsSection Saved;
    SaveFilters(Saved, F);
    TProfileFilters Again;
    LoadFilters(Saved, Again);
    // TFilterRiskDeskDeals and the search fields come after the damaged sections. Had the first
    // broken entry ended the read, this save would have replaced them with defaults.
    EXPECT_EQ(Again.FilterRiskDeskDeals, Expected.FilterRiskDeskDeals);
    EXPECT_EQ(Again.SearchFields, Expected.SearchFields);
    EXPECT_EQ(Again.FilterTrade.DateFilter.EndDate, 44001.5);
}
