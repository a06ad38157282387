// The sort click of a grid header and the column width for a text.

#include "KelmTypes_fixture.h"

#include "ClientLayer/ui/KelmTypes_Widgets.h"
#include "platform/grid/StringGrid.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

TEST(SortClick, ThreeClicksAndUnknownColumns) {
    EnsureKelmTypesApplication();
    TStringGrid Grid;
    Grid.SetAllColCount(3);
    // The object of a cell in row 0 carries the column's ID, from which Init finds the sort field.
    Grid.SetObjects(0, 0, 37);  // profit
    Grid.SetObjects(1, 0, 999); // no sort field
    Grid.SetObjects(2, 0, 83);  // group
    TSortStatusGrid S;

    // Counts as the caller of Init must: the same column again passes the count plus one, another
    // column starts at 0.
    auto Click = [&](int Column) {
        const int Count = Column == S.ColNumberBefore ? S.SortsCount + 1 : 0;
        S.Init(&Grid, Count, Column, false, sTrade);
    };
    Click(0);
    EXPECT_EQ(S.FieldNameSort, QStringLiteral("Pips"));
    EXPECT_EQ(Grid.SortSettings.Column, 0);
    EXPECT_EQ(Grid.SortSettings.Direction, sdDescending);
    Click(0);
    EXPECT_EQ(Grid.SortSettings.Direction, sdAscending);
    EXPECT_EQ(S.SortsCount, 1);
    Click(0);
    // The third click passes a count of 2, which clears the sort. ColNumberBefore falls to -1, so
    // the next click on column 0 counts as a first one and sorts descending again.
    EXPECT_EQ(S.ColNumberBefore, -1);
    EXPECT_EQ(S.SortsCount, 0);
    EXPECT_EQ(S.FieldNameSort, QString());
    EXPECT_EQ(Grid.SortSettings.Column, -1);
    Click(0);
    EXPECT_EQ(Grid.SortSettings.Direction, sdDescending);
    EXPECT_EQ(Grid.SortSettings.Column, 0);

    Click(1);
    // A column without a sort field is still remembered and marked descending; only the field name
    // stays empty.
    EXPECT_EQ(S.FieldNameSort, QString());
    EXPECT_EQ(S.ColNumberBefore, 1);
    EXPECT_EQ(Grid.SortSettings.Direction, sdDescending);
    Click(2);
    EXPECT_EQ(S.FieldNameSort, QStringLiteral("Group"));
    EXPECT_EQ(S.InnerFieldNameSort, QStringLiteral("Name"));
}

TEST(ColumnWidthForText, AtLeastSeventyFive) {
    EnsureKelmTypesApplication();
    TStringGrid Grid;
    const QFontMetrics Metrics(Grid.font());
    QString Short = QStringLiteral("a"), Long;
    while (Metrics.horizontalAdvance(Long) < 100)
        Long += u'w';
    // One letter plus 20 stays under the floor of 75; a text of 100 gives 120.
    EXPECT_EQ(GetColumnWidthForText(&Grid, Short), 75);
    EXPECT_EQ(GetColumnWidthForText(&Grid, Long), Metrics.horizontalAdvance(Long) + 20);
}
