// Column captions, width weights per grid type and window captions, and the grid routines reading
// them through the grid services.

#include "KelmTypes_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class ColumnCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        FillDefaultColumnCoefficients();
        // The lines are kept as "caption: text", so a test can count them or compare one whole.
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            Log << Caption + QStringLiteral(": ") + Text;
        });
    }
    void TearDown() override {
        // The sink captures this fixture and must be taken out before the fixture is destroyed.
        // The locale and the captions are shared by the whole process, so they are put back for
        // the tests that follow.
        SetLogSink({});
        FreeColumnCoefficients();
        QLocale::setDefault(QLocale::c());
        RestoreDefaultCaptions();
    }
    QStringList Log;
};

} // namespace

TEST_F(ColumnCatalogue, Captions) {
    // Besides columns with a text, the list holds IDs whose caption is empty: 0, 23, 289, 290 and
    // the negative -1.
    const std::pair<int, const char*> Cases[] = {
        {0, ""},     {1, "Symbol"},   {21, "Type of closure"},
        {22, "ID"},  {23, ""},        {75, "Double"},
        {80, "Ask"}, {81, "Bid"},     {148, "%"},
        {227, "#"},  {288, "Amount"}, {289, ""},
        {290, ""},   {-1, ""},
    };
    for (const auto& [ID, Text] : Cases)
        EXPECT_EQ(ColumnCaptionByID(ID), QString::fromUtf8(Text)) << ID;

    // Captions follow the language; the fixed texts do not.
    cWCTTradePositionsFormCommission = QStringLiteral("Kommission");
    // The variable is read at the time of the call, so a changed text shows without building
    // anything again.
    EXPECT_EQ(ColumnCaptionByID(34), QStringLiteral("Kommission"));
    EXPECT_EQ(ColumnCaptionByID(22), QStringLiteral("ID"));
}

TEST_F(ColumnCatalogue, WeightsPerGridType) {
    struct TCase {
        int ID;
        TGridType Grid;
        double Weight;
        bool Logged;
    } Cases[] = {
        {22, sGroups, 1, false},      // the block's own line
        {22, sTrade, 1, true},        // no block line and no default
        {16, sTrade, 4.5, false},     // the default: the block has no line for 16
        {14, sTrade, 4, false},       // the block wins over the default 2
        {14, sReportTrade, 2, false}, // report grids use no block
        {14, sEmpty, 2, false},         {119, sTrade, 0.5, false},  {119, sDataFeeds, 1, false},
        {195, sPositions, 18, false},   {289, sTrade, 1, false}, // the check-box column's line
        {290, sRegistration, 1, false}, {2, sHolidays, 3, false},   {68, sRegistration, 9, false},
        {68, sPositions, 13, false},    {999, sPositions, 1, true},
    };
    for (const TCase& C : Cases) {
        // Emptied for each case, because a weight of 1 alone is ambiguous: 22 in sGroups finds its
        // line and stays silent, while 22 in sTrade falls back to 1 and logs one error.
        Log.clear();
        EXPECT_DOUBLE_EQ(ColumnCoefficientByID(C.ID, C.Grid), C.Weight)
            << C.ID << " in " << GridTypeName(C.Grid).toStdString();
        EXPECT_EQ(Log.size(), C.Logged ? 1 : 0) << C.ID;
    }
    Log.clear();
    ColumnCoefficientByID(22, sTrade);
    EXPECT_EQ(Log, QStringList{QStringLiteral("Error: Error while get koef for column: 22")});
}

TEST_F(ColumnCatalogue, HalvesUnderACommaLocaleAndBeforeTheLists) {
    // German writes a half as 4,5. SetUp filled the lists under the earlier locale, so they are
    // filled again under this one; the halves must come out whole.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FillDefaultColumnCoefficients();
    EXPECT_DOUBLE_EQ(ColumnCoefficientByID(16, sTrade), 4.5);
    EXPECT_DOUBLE_EQ(ColumnCoefficientByID(120, sPositions), 0.5);
    EXPECT_TRUE(Log.isEmpty());

    // Until the lists are built every weight is 1, silently.
    FreeColumnCoefficients();
    // With the lists filled, 22 in sTrade logs an error; without them it does not. TearDown frees
    // the lists a second time, so freeing has to accept lists that are already gone.
    EXPECT_DOUBLE_EQ(ColumnCoefficientByID(16, sTrade), 1);
    EXPECT_DOUBLE_EQ(ColumnCoefficientByID(22, sTrade), 1);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(ColumnCatalogue, WindowCaptions) {
    const std::pair<const char*, const char*> Cases[] = {
        {"TTradePositionsForm", "Trade positions"},
        {"TQuotesForm", "Quotes"},
        {"TOperationsForm", "Operations"},
        {"TClientPositionsForm", "Client positions"},
        {"TAccountListForm", "Accounts"},
        {"TPendingOrdersForm", "Pending orders"},
        {"TOperationdepositForm", "Deposit operations"},
        {"TGraphWindow", "Chart"},
        {"TMainForm", "unchanged"},
        {"tquotesform", "unchanged"},
    };
    for (const auto& [Class, Caption] : Cases) {
        // Set beforehand because an unknown class leaves the text as it was. Names are compared
        // with their case, so "tquotesform" is unknown too.
        QString Text = QStringLiteral("unchanged");
        WindowCaptionOfClass(QString::fromUtf8(Class), Text);
        EXPECT_EQ(Text, QString::fromUtf8(Caption)) << Class;
    }
    CWNQuotes = QStringLiteral("Kurse");
    QString Text;
    WindowCaptionOfClass(QStringLiteral("TQuotesForm"), Text);
    EXPECT_EQ(Text, QStringLiteral("Kurse"));
}

// The grid routines see the catalogue through the grid services; half weights keep their halves.
TEST_F(ColumnCatalogue, AutoSizeUsesTheCatalogueWeights) {
    EnsureKelmTypesApplication();
    // A copy, since GridServices returns a reference to the shared object that
    // InstallColumnCatalogue changes.
    const TGridServices Saved = GridServices();
    InstallColumnCatalogue();
    TStringGrid Grid;
    Grid.resize(1200, 200);
    Grid.SetAllColCount(4);
    // Nothing here raises Index: AddGridColumn moves it on through a reference, so the four IDs
    // land in columns 0 to 3.
    int Index = 0;
    for (int ID : {117, 118, 119, 120}) // Parameter 1, Value 4, Delete 0.5, Edit 0.5: defaults
        AddGridColumn(&Grid, ID, Qt::AlignLeft, false, false, Index);
    Grid.SetRowCount(2);
    Grid.show();
    QApplication::processEvents();
    AutoSizeGridColumns(&Grid, sAutoTradingData);
    EXPECT_EQ(Grid.Cells(0, 0), QStringLiteral("Parameter"));
    EXPECT_EQ(Grid.Cells(2, 0), QStringLiteral("Delete"));
    // The weights add up to 1 + 4 + 0.5 + 0.5 = 6, so an even share of 1200 pixels would make a
    // unit 200. The other columns are checked against the measured unit, with a pixel or two left
    // for rounding.
    const int Unit = Grid.ColWidths(0);
    EXPECT_GT(Unit, 100);
    EXPECT_NEAR(Grid.ColWidths(1), 4 * Unit, 2);
    EXPECT_NEAR(Grid.ColWidths(2), Unit / 2.0, 1);
    EXPECT_NEAR(Grid.ColWidths(3), Unit / 2.0, 2);
    SaveKelmTypesPng(&Grid, QStringLiteral("column_weights"));
    // Without this, later tests in the same process would go on using the catalogue's services.
    GridServices() = Saved;
}
