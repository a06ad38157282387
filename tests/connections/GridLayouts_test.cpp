// The grid layouts of a window in the profile: written and read back, options-only handling, and a
// malformed entry among good ones.

#include "ClientLayer/Captions.h"
#include "TestPaths.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridLayouts.h"
#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

void EnsureLayoutApplication() {
    if (QApplication::instance())
        return;
    static int Argc = 1;
    static char Name[] = "test_connections";
    static char* Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
}

// A window with two grids: "DealsGrid" (with an auto-arrange command) and "TradeGrid".
struct TLayoutWindow {
    TLayoutWindow() {
        Form.resize(700, 400);
        Deals = AddGrid(QStringLiteral("DealsGrid"),
                        {{14, "Number"}, {25, "Symbol"}, {33, "Volume"}, {37, "Profit"}});
        Trade = AddGrid(QStringLiteral("TradeGrid"), {{83, "Group"}, {5, ""}, {57, "Equity"}});
        Trade->SetCells(1, 0, cWCTQuoteAsk);
        Trade->setGeometry(440, 0, 250, 150);
        Menu.addAction(CoAutoSize)->setCheckable(true);
        Deals->PopupMenu = &Menu;
    }
    TStringGrid* AddGrid(const QString& Name, const std::vector<std::pair<int, const char*>>& Columns) {
        auto* Grid = new TStringGrid(&Form);
        Grid->setObjectName(Name);
        Grid->SetAllColCount(int(Columns.size()));
        Grid->SetRowCount(3);
        for (int C = 0; C < int(Columns.size()); ++C) {
            Grid->SetObjects(C, 0, Columns[size_t(C)].first);
            Grid->SetCells(C, 0, QString::fromUtf8(Columns[size_t(C)].second));
            Grid->SetCells(C, 1, QStringLiteral("r1c%1").arg(C));
        }
        return Grid;
    }
    QWidget Form;
    QMenu Menu;
    TStringGrid* Deals;
    TStringGrid* Trade;
};

class GridLayoutsTest : public ::testing::Test {
protected:
    GridLayoutsTest() { EnsureLayoutApplication(); }
    void SetUp() override {
        GridServices() = TGridServices();
        SetLogSink([this](const QString& Text, const QString&, int, int) { Log << Text; });
    }
    void TearDown() override {
        SetLogSink({});
        GridServices() = TGridServices();
        RestoreDefaultCaptions();
    }
    QStringList Log;
};

const TOptionsSection* Column(const TOptionsSection& Profile, const char* Grid, const char* ID) {
    const TOptionsSection* Layout = Profile.FindOptionsSection(QLatin1String(Grid));
    const TOptionsSection* Cols = Layout ? Layout->FindOptionsSection(QStringLiteral("Cols")) : nullptr;
    return Cols ? Cols->FindOptionsSection(QLatin1String(ID)) : nullptr;
}

} // namespace

TEST_F(GridLayoutsTest, WrittenAndReadBack) {
    TLayoutWindow Before;
    Before.Deals->resize(420, 180);
    Before.Deals->setColumnWidth(0, 50);
    Before.Deals->setColumnWidth(1, 120);
    Before.Deals->setColumnWidth(3, 90);
    Before.Deals->HideColumn(2);
    Before.Menu.actions().first()->setChecked(true);
    TOptionsSection Profile;
    SaveGridLayouts(&Before.Form, Profile, false);

    const TOptionsSection* Layout = Profile.FindOptionsSection("DealsGrid");
    ASSERT_NE(Layout, nullptr);
    EXPECT_EQ(Layout->FindOption("Width")->Value().toInt(), 420);
    EXPECT_EQ(Layout->FindOption("AutoSize")->Value().toBool(), true);
    EXPECT_EQ(Profile.FindOptionsSection("TradeGrid")->FindOption("AutoSize"), nullptr); // no command
    ASSERT_NE(Column(Profile, "DealsGrid", "33"), nullptr);
    EXPECT_TRUE(Column(Profile, "DealsGrid", "33")->FindOption("Visible")->Value().toBool()); // hidden
    EXPECT_FALSE(Column(Profile, "DealsGrid", "25")->FindOption("Visible")->Value().toBool());

    // Through the text form into a fresh window.
    TOptionsSection Read;
    ASSERT_TRUE(OptionsFromText(OptionsToText(Profile), Read));
    TLayoutWindow After;
    After.Deals->SetCells(1, 0, QStringLiteral("tempcolname1"));
    LoadGridLayouts(&After.Form, &Read);
    EXPECT_EQ(After.Deals->size(), QSize(420, 180));
    EXPECT_TRUE(After.Deals->IsHiddenColumn(2));
    EXPECT_FALSE(After.Deals->IsHiddenColumn(1));
    EXPECT_EQ(After.Deals->Tag, 1);
    EXPECT_EQ(After.Deals->columnWidth(1), 120);
    EXPECT_EQ(After.Deals->columnWidth(3), 90);
    EXPECT_EQ(After.Deals->Cells(1, 0), QString()); // a placeholder head is cleared
    EXPECT_TRUE(After.Menu.actions().first()->isChecked());
    // Auto arrange on: the user cannot drag the column borders.
    EXPECT_EQ(After.Deals->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_TRUE(Log.isEmpty()) << Log.join('\n').toStdString();

    After.Form.show();
    QDir().mkpath(TestPaths::Artifacts() + QStringLiteral("/connections"));
    EXPECT_TRUE(After.Form.grab().save(TestPaths::Artifacts() +
                                       QStringLiteral("/connections/grid_layout_restored.png")));
}

// A column the grid lacks for a while (the option columns, until the server says it uses options)
// keeps what the manager chose for it through the saves made meanwhile.
TEST_F(GridLayoutsTest, AColumnTheGridLacksForAWhileKeepsItsEntry) {
    TLayoutWindow Before;
    Before.Deals->HideColumn(2);
    Before.Deals->setColumnWidth(3, 90);
    TOptionsSection Profile;
    SaveGridLayouts(&Before.Form, Profile, false);

    // The next start: the grid is built without the volume column and saved before it comes back.
    TLayoutWindow Without;
    Without.Deals->RemoveCols(2, 1);
    LoadGridLayouts(&Without.Form, &Profile);
    SaveGridLayouts(&Without.Form, Profile, false);
    SaveGridLayouts(&Without.Form, Profile, false);
    ASSERT_NE(Column(Profile, "DealsGrid", "33"), nullptr);
    EXPECT_TRUE(Column(Profile, "DealsGrid", "33")->FindOption("Visible")->Value().toBool());

    TLayoutWindow After;
    LoadGridLayouts(&After.Form, &Profile);
    EXPECT_TRUE(After.Deals->IsHiddenColumn(2));
    EXPECT_FALSE(After.Deals->IsHiddenColumn(1));
    EXPECT_EQ(After.Deals->columnWidth(3), 90);
    // One layout per grid, one entry per column.
    int Layouts = 0;
    for (int I = 0; I < Profile.ChildCount(); ++I)
        Layouts += Profile.Child(I)->Caption() == QLatin1String("DealsGrid") ? 1 : 0;
    EXPECT_EQ(Layouts, 1);
    EXPECT_EQ(Profile.FindOptionsSection("DealsGrid")->FindOptionsSection("Cols")->ChildCount(), 4);
}

// Under options-only use the symbol columns without meaning for options are hidden by the program:
// they save the state remembered before; the user's own hidden columns keep theirs.
TEST_F(GridLayoutsTest, OptionsOnlyKeepsTheUsersHiddenColumns) {
    TLayoutWindow Window;
    Window.Trade->HideColumn(0); // the user hid "Group"
    Window.Trade->HideColumn(1); // the program hid "Ask"
    TOptionsSection Profile;
    SaveGridLayouts(&Window.Form, Profile, true);
    EXPECT_TRUE(Column(Profile, "TradeGrid", "83")->FindOption("Visible")->Value().toBool());
    EXPECT_FALSE(Column(Profile, "TradeGrid", "5")->FindOption("Visible")->Value().toBool());

    MarkColumnHidden(sTrade, 2); // "Ask" was hidden before options-only use began
    SaveGridLayouts(&Window.Form, Profile, true);
    EXPECT_TRUE(Column(Profile, "TradeGrid", "5")->FindOption("Visible")->Value().toBool());
    EXPECT_EQ(Profile.ChildCount(), 2); // each grid's section replaced, not added

    // Loading under options-only use hides the columns not allowed, and counts them once.
    GridServices().UseOnlyOptions = true;
    TLayoutWindow Next;
    LoadGridLayouts(&Next.Form, &Profile);
    EXPECT_TRUE(Next.Trade->IsHiddenColumn(1));
    EXPECT_TRUE(Next.Trade->IsHiddenColumn(0));
    EXPECT_EQ(Next.Trade->Tag, 2);
    MarkColumnHidden(sTrade, -1);
}

// Widths stretched by an overlong caption are cut when saved, and when read from an older profile.
TEST_F(GridLayoutsTest, OverlongSizesAreClamped) {
    TLayoutWindow Before;
    Before.Deals->resize(30000, 180);
    Before.Deals->setColumnWidth(1, 32767);
    TOptionsSection Profile;
    SaveGridLayouts(&Before.Form, Profile, false);
    EXPECT_EQ(Profile.FindOptionsSection("DealsGrid")->FindOption("Width")->Value().toInt(), MaxGridExtent);
    EXPECT_EQ(Column(Profile, "DealsGrid", "25")->FindOption("ColWidth")->Value().toInt(), MaxColumnWidth);

    const_cast<TOptionsSection*>(Column(Profile, "DealsGrid", "25"))->FindOption("ColWidth")->SetValue(32767);
    Profile.FindOptionsSection("DealsGrid")->FindOption("Width")->SetValue(32767);
    TLayoutWindow After;
    LoadGridLayouts(&After.Form, &Profile);
    EXPECT_EQ(After.Deals->width(), MaxGridExtent);
    EXPECT_EQ(After.Deals->columnWidth(1), MaxColumnWidth);
    EXPECT_TRUE(Log.isEmpty()) << Log.join('\n').toStdString();
}

TEST_F(GridLayoutsTest, MalformedEntriesAreSkippedAndTheRestSurvives) {
    TLayoutWindow Before;
    Before.Deals->resize(400, 150);
    Before.Trade->resize(300, 120);
    Before.Trade->HideColumn(2);
    TOptionsSection Profile;
    SaveGridLayouts(&Before.Form, Profile, false);
    Profile.AddOptionsSection("OtherWindowGrid")->AddOption("Width", 10);
    Profile.FindOptionsSection("DealsGrid")->FindOption("Width")->SetValue(QStringLiteral("wide"));
    const_cast<TOptionsSection*>(Column(Profile, "TradeGrid", "83"))->FindOption("ColWidth")->SetValue(-4);
    const_cast<TOptionsSection*>(Column(Profile, "TradeGrid", "57"))->FindOption("ColWidth")->SetValue(77);

    TLayoutWindow After;
    After.Deals->resize(111, 99);
    LoadGridLayouts(&After.Form, &Profile);
    EXPECT_EQ(After.Deals->size(), QSize(111, 99)); // skipped whole
    EXPECT_EQ(After.Trade->size(), QSize(300, 120));
    EXPECT_TRUE(After.Trade->IsHiddenColumn(2));
    EXPECT_EQ(Log.size(), 2) << Log.join('\n').toStdString();
    EXPECT_TRUE(Log.join('\n').contains(QStringLiteral("\"DealsGrid\" has no valid size")));

    // The next save writes every grid as it stands and leaves other windows' grids alone.
    SaveGridLayouts(&After.Form, Profile, false);
    EXPECT_EQ(Profile.FindOptionsSection("DealsGrid")->FindOption("Width")->Value().toInt(), 111);
    EXPECT_TRUE(Column(Profile, "TradeGrid", "57")->FindOption("Visible")->Value().toBool());
    EXPECT_NE(Profile.FindOptionsSection("OtherWindowGrid"), nullptr);

    // A grid's entry written as an option (a hand-edited profile) gives way to its layout.
    delete Profile.FindOptionsSection("TradeGrid");
    Profile.AddOption("TradeGrid", 5);
    ASSERT_NO_THROW(SaveGridLayouts(&After.Form, Profile, false));
    EXPECT_EQ(Profile.FindOption("TradeGrid"), nullptr);
    ASSERT_NE(Profile.FindOptionsSection("TradeGrid"), nullptr);
    EXPECT_EQ(Profile.FindOptionsSection("TradeGrid")->FindOption("Width")->Value().toInt(), 300);

    // No section at all: nothing changes.
    LoadGridLayouts(&After.Form, nullptr);
    EXPECT_EQ(After.Trade->size(), QSize(300, 120));
}
