// The string grid widget offscreen: merged cells, hidden columns, check boxes and buttons by mouse
// and keyboard, the in-place editors, highlight ranges, texts cut with an ellipsis and their hints,
// the sort arrow, the row-source mode, the current row and the view across refreshes, the texts
// kept laid out between paints, and the grid's own walk of the cells it paints.

#include "Grid_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

// Draws a filled circle 10 pixels across in a 12-pixel square, which leaves a clear border of one
// pixel for the antialiased edge.
QPixmap Dot(const QColor& Color) {
    QPixmap Image(12, 12);
    // A new pixmap holds undefined pixels, so it is cleared before the painter opens on it.
    // Without this the corners round the circle could show garbage.
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(Color);
    Painter.setPen(Qt::NoPen);
    Painter.drawEllipse(1, 1, 10, 10);
    return Image;
}

// The point is relative to the widget that paints the row: the header's viewport for row 0, the
// grid's viewport for data rows. Callers have to send their events to the matching one.
QPoint Centre(TStringGrid& Grid, int ACol, int ARow) {
    return Grid.CellRect(ACol, ARow).center();
}

// The tooltip the grid shows for the mouse resting on a cell (row 0: the head).
QString ToolTipAt(TStringGrid& Grid, int ACol, int ARow) {
    // The head is painted by a separate header widget with a viewport of its own, so a help event
    // for row 0 sent to the grid's viewport would miss it.
    QWidget* Target = ARow == 0 ? Grid.horizontalHeader()->viewport() : Grid.viewport();
    const QPoint Pos = Centre(Grid, ACol, ARow);
    // A tip being hidden keeps its text a while: a mark tells "no tip" from a tip.
    const QString Mark = QStringLiteral("(none)");
    // The mark goes up before the event. A tip from the grid replaces it, while a grid that hides
    // the tip or does nothing leaves the mark as the text read below, which is returned as an
    // empty string.
    QToolTip::showText(Target->mapToGlobal(Pos), Mark, Target);
    QHelpEvent Event(QEvent::ToolTip, Pos, Target->mapToGlobal(Pos));
    // sendEvent returns after the event is handled, unlike postEvent, so the tip's text can be
    // read on the next line.
    QApplication::sendEvent(Target, &Event);
    const QString Text = QToolTip::text();
    return Text == Mark ? QString() : Text;
}

// Counts from First to Last with both ends included, downwards when First is the larger.
// KeyRange(1, 200) gives 1, 2 ... 200, KeyRange(200, 1) gives 200, 199 ... 1, and equal ends give
// one key.
QVector<qint64> KeyRange(qint64 First, qint64 Last) {
    QVector<qint64> Keys;
    for (qint64 K = First; First <= Last ? K <= Last : K >= Last; K += First <= Last ? 1 : -1)
        Keys.append(K);
    return Keys;
}

} // namespace

// gtest builds a new fixture object for each test, so the grid starts without cells, hooks or a
// current row from the test before.
class StringGridTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        // The size bounds how many rows fit in the view. The row-source test leans on that when it
        // expects fewer than 60 formatted rows out of 100,000.
        Grid.resize(520, 240);
    }
    // To be called once the grid is set up: cell positions, mouse clicks and the rows in view mean
    // something only after the window is exposed. ASSERT_TRUE needs a function that returns void,
    // and a failure leaves this helper alone.
    void Show() {
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }
    TStringGrid Grid;
};

TEST_F(StringGridTest, EveryIndexIsRangeChecked) {
    Grid.SetAllColCount(3);
    Grid.SetRowCount(3);
    // Valid indexes are 0 to 2 both ways. The pairs step one below and one above the range in each
    // direction, and the last is far outside in both.
    for (const auto& [C, R] : std::vector<std::pair<int, int>>{{-1, 1}, {3, 1}, {0, -1}, {0, 3}, {99, 99}}) {
        // The writes come before the reads, so a value stored for a bad index would turn up in the
        // two checks below.
        Grid.SetCells(C, R, QStringLiteral("x"));
        Grid.AddCheckBox(C, R, true);
        Grid.MergeCells(C, R, 2, 2);
        EXPECT_EQ(Grid.Cells(C, R), QString());
        EXPECT_FALSE(Grid.HasCheckBox(C, R));
    }
    Grid.HideColumn(-1);
    // Column 3 is the count itself, the first index that is not a column.
    Grid.HideColumn(3);
    EXPECT_EQ(Grid.NumHiddenColumns(), 0);
    Grid.RemoveRows(0, 1); // the header row stays
    // Asks for 50 rows from row 2 of a three-row grid: just row 2 goes. With the header kept by
    // the call before, 3 - 1 = 2 rows remain.
    Grid.RemoveRows(2, 50);
    EXPECT_EQ(Grid.RowCount(), 2);
    Grid.MergeCells(1, 1, 10, 10); // clipped to the grid
    // Three columns and two rows are left, so a 10 by 10 merge from (1, 1) shrinks to columns 1
    // and 2 of row 1. Asking a covered cell, (2, 1), gives the rectangle of the whole merge.
    EXPECT_EQ(Grid.FullCell(2, 1), QRect(1, 1, 2, 1));
}

TEST_F(StringGridTest, MergedCellsAndHiddenColumns) {
    SetHead(Grid, {{"Section", 1}, {"Value", 2}, {"Hidden", 3}, {"Note", 4}});
    Grid.SetRowCount(5);
    // The merge spans the four columns, among them the one hidden further down, so the checks can
    // show that hiding a column inside a merge leaves the merge whole.
    Grid.MergeCells(0, 1, 4, 1);
    Grid.SetCells(0, 1, QStringLiteral("Quotes archive"));
    Grid.SetFontStyles(0, 1, fsBold);
    Grid.SetColors(0, 1, ColorFromTColor(0x009FEBFD));
    for (int R = 2; R < 5; ++R) {
        Grid.SetCells(0, R, QStringLiteral("Parameter %1").arg(R));
        Grid.SetCells(1, R, QString::number(R * 100));
        Grid.SetAlignments(1, R, Qt::AlignRight);
        Grid.SetCells(2, R, QStringLiteral("secret"));
        Grid.SetCells(3, R, QStringLiteral("note"));
    }
    Grid.HideColumn(2);
    EXPECT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.AllColCount(), 4);
    // Shown indexes skip the hidden column: with real column 2 hidden, shown column 2 is real
    // column 3. DisplColIndex goes the other way, and an index that matches no shown column comes
    // back unchanged.
    EXPECT_EQ(Grid.RealColIndex(2), 3);
    EXPECT_EQ(Grid.DisplColIndex(3), 2);
    EXPECT_EQ(Grid.RealColIndex(7), 7); // no such shown column
    EXPECT_TRUE(Grid.IsMergedCell(2, 1));
    // Column 3 lies past the three shown ones, yet it still answers as a covered cell of the merge
    // whose base is (0, 1).
    EXPECT_FALSE(Grid.IsBaseCell(3, 1));
    EXPECT_EQ(Grid.BaseCell(3, 1), QPoint(0, 1));
    // Setting the shown count keeps the hidden column on top.
    Grid.SetColCount(3);
    EXPECT_EQ(Grid.AllColCount(), 4);
    Show();
    // The Qt model has no row for the head, so grid row 1 is model row 0. The span still counts
    // four columns, though one of them is hidden.
    EXPECT_EQ(Grid.columnSpan(0, 0), 4);
    const QRect Merged = Grid.visualRect(Grid.model()->index(0, 0));
    // On screen the merge is as wide as the three shown columns together. ColWidths is asked here
    // by shown index, so 2 means the "Note" column.
    EXPECT_EQ(Merged.width(), Grid.ColWidths(0) + Grid.ColWidths(1) + Grid.ColWidths(2));
    SavePng(&Grid, QStringLiteral("merged_and_hidden"));

    Grid.SortSettings.Show = true;
    Grid.SetSortIndicator(1, sdAscending);
    Grid.UnHideColumn(2);
    EXPECT_EQ(Grid.ColCount(), 4);
    // The split is asked at a covered cell, not at the base, and still undoes the whole merge, as
    // the check at column 0 shows.
    Grid.SplitCells(3, 1);
    EXPECT_FALSE(Grid.IsMergedCell(0, 1));
}

TEST_F(StringGridTest, CheckBoxesByMouseAndKeyboard) {
    SetHead(Grid, {{QString(), 248}, {"Number", 1}, {"Name", 2}});
    Grid.SetOptions(goRowSelect);
    Grid.Bands().Active = true;
    Grid.SetRowCount(4);
    Grid.AddCheckBox(0, 0, false);
    Grid.SetAlignments(0, 0, Qt::AlignHCenter);
    for (int R = 1; R < 4; ++R) {
        Grid.AddCheckBox(0, R, false);
        Grid.SetAlignments(0, R, Qt::AlignHCenter);
        Grid.SetCells(1, R, QString::number(1000 + R));
        Grid.SetCells(2, R, QStringLiteral("Account %1").arg(R));
    }
    Grid.SetColWidths(0, 30);
    std::vector<std::tuple<int, int, bool>> Ticks;
    // The hook is handed the state after the click. The list keeps the order of the calls, so one
    // comparison at the end covers the cells, their states and clicks that should have reported
    // nothing.
    Grid.OnCheckBoxClick = [&](int C, int R, bool State) { Ticks.emplace_back(C, R, State); };
    Show();

    // A click on a box does two things: it ticks the box and makes its row the current one.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Centre(Grid, 0, 2));
    EXPECT_TRUE(Grid.GetCheckBoxState(0, 2));
    EXPECT_EQ(Grid.Row(), 2);
    // This click ticks nothing but makes row 3 current, which the Space key below relies on.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Centre(Grid, 2, 3)); // not on a box
    EXPECT_FALSE(Grid.GetCheckBoxState(0, 3));
    // Space acts on the current cell, so the column is moved onto the box first; the row is still
    // 3 from the last click.
    Grid.SetCol(0);
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_TRUE(Grid.GetCheckBoxState(0, 3));
    // The head's box belongs to the header widget, so the click goes to the header's viewport.
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, Centre(Grid, 0, 0));
    EXPECT_TRUE(Grid.GetCheckBoxState(0, 0));
    // Four actions give three reports: row 2 by mouse, row 3 by keyboard and the head by mouse.
    // The click beside a box is missing from the list.
    const std::vector<std::tuple<int, int, bool>> Expected = {{0, 2, true}, {0, 3, true}, {0, 0, true}};
    EXPECT_EQ(Ticks, Expected);
    SavePng(&Grid, QStringLiteral("check_boxes"));
}

TEST_F(StringGridTest, CellButtonsByMouseAndKeyboard) {
    SetHead(Grid, {{"Parameter", 117}, {"Value", 118}});
    Grid.SetColWidths(0, 260);
    Grid.SetColWidths(1, 200);
    Grid.SetRowCount(3);
    Grid.SetCells(0, 1, QStringLiteral("Reload archive"));
    Grid.AddButton(1, 1, QStringLiteral("Start reload"), 110);
    Grid.SetCells(0, 2, QStringLiteral("Apply settings"));
    Grid.AddButton(1, 2, QStringLiteral("Apply"), 70);
    std::vector<QPoint> Clicks;
    // QPoint serves as a pair here, with the column as x and the row as y.
    Grid.OnButtonClick = [&](int C, int R) { Clicks.emplace_back(C, R); };
    Show();
    const QRect Cell = Grid.CellRect(1, 2);
    // The button is 70 pixels wide in a column of 200. A point 20 pixels from the cell's left edge
    // hits it; the next click, at 150 pixels, falls on the bare part of the same cell.
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Cell.topLeft() + QPoint(20, Cell.height() / 2));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Cell.topLeft() + QPoint(150, Cell.height() / 2));
    EXPECT_EQ(Clicks, std::vector<QPoint>{QPoint(1, 2)}); // beside the button is no click
    // The key press goes to the button of the current cell, so row and column are both set before
    // it.
    Grid.SetRow(1);
    Grid.SetCol(1);
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_EQ(Clicks.back(), QPoint(1, 1));
    Grid.RemoveButton(1, 1);
    EXPECT_FALSE(Grid.HasButton(1, 1));
    SavePng(&Grid, QStringLiteral("cell_buttons"));
}

TEST_F(StringGridTest, EditorsChosenPerCell) {
    SetHead(Grid, {{"Parameter", 117}, {"Value", 118}});
    Grid.SetColWidths(0, 220);
    Grid.SetColWidths(1, 200);
    Grid.SetOptions(goEditing);
    Grid.SetRowCount(4);
    Grid.SetCells(0, 1, QStringLiteral("Use bonuses"));
    Grid.SetCells(1, 1, QStringLiteral("False"));
    // The numbers 5 and 233 are tags that the hooks below read back through Objects: 5 selects the
    // combo box and 233 the time mask. Row 3 has no tag.
    Grid.SetObjects(1, 1, 5);
    Grid.SetCells(0, 2, QStringLiteral("Backup time"));
    Grid.SetCells(1, 2, QStringLiteral("00:00:00"));
    Grid.SetObjects(1, 2, 233);
    Grid.SetCells(0, 3, QStringLiteral("Name"));
    // Column 1 may be edited except in row 3, so one hook covers both an allowed and a refused
    // cell.
    Grid.OnCanEditCell = [](int C, int R, bool& CanEdit) { CanEdit = C == 1 && R != 3; };
    // Editor is changed for the cell tagged 5 alone. Other cells keep the type the grid passed in,
    // which for row 2 gives the line edit looked up below.
    Grid.OnGetEditorType = [this](int C, int R, TEditorType& Editor) {
        if (Grid.Objects(C, R).toInt() == 5)
            Editor = edComboList;
    };
    // The order of the calls fixes the indexes: "True" is item 0 and "False" item 1.
    Grid.OnGetEditorProp = [this](int, int) {
        Grid.AddComboString(QStringLiteral("True"));
        Grid.AddComboString(QStringLiteral("False"));
    };
    Grid.OnGetEditMask = [this](int C, int R, QString& Mask) {
        if (Grid.Objects(C, R).toInt() == 233)
            Mask = QStringLiteral("!00:00:00;1; ");
    };
    std::vector<QPoint> Done;
    Grid.OnEditCellDone = [&](int C, int R) { Done.emplace_back(C, R); };
    Show();

    Grid.ShowInplaceEdit(1, 1);
    // The in-place editor is a child of the viewport, so the test can find it by its type without
    // an accessor on the grid.
    auto* Combo = Grid.viewport()->findChild<QComboBox*>();
    ASSERT_NE(Combo, nullptr);
    EXPECT_EQ(Combo->count(), 2);
    // The list opens on the cell's present text, the second item, not on the first.
    EXPECT_EQ(Combo->currentText(), QStringLiteral("False"));
    SavePng(&Grid, QStringLiteral("editor_combo"));
    Combo->setCurrentIndex(0);
    // QComboBox emits activated when a user picks an item, not when code sets the index, so the
    // signal is sent by hand to stand for the pick.
    Q_EMIT Combo->activated(0);
    // Pending events run before the cell is read, so a commit that was put off is done by then.
    QApplication::processEvents();
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("True"));

    Grid.ShowInplaceEdit(1, 2);
    auto* Edit = Grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(Edit, nullptr);
    // QLineEdit leaves the blank character out of the mask it reports when that character is a
    // space, so a mask set as "99:99:99; " reads back without its tail.
    EXPECT_EQ(Edit->inputMask(), QStringLiteral("99:99:99"));
    // Typing starts at the first digit slot. The six digits overwrite the zeros and skip the fixed
    // colons, so 123456 becomes 12:34:56.
    Edit->setCursorPosition(0);
    QTest::keyClicks(Edit, QStringLiteral("123456"));
    QTest::keyClick(Edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral("12:34:56"));
    // One report for each finished edit, in the order they were made.
    EXPECT_EQ(Done, (std::vector<QPoint>{QPoint(1, 1), QPoint(1, 2)}));

    Grid.ShowInplaceEdit(1, 3); // refused by the hook
    EXPECT_FALSE(Grid.EditorMode());
    // With no options set, cell (1, 2) is refused although the hook still allows it and it was
    // edited a moment ago.
    Grid.SetOptions(0);
    Grid.ShowInplaceEdit(1, 2); // editing off
    EXPECT_FALSE(Grid.EditorMode());
}

TEST_F(StringGridTest, HighlightRangesAreNotMarkup) {
    SetHead(Grid, {{"Name", 1}, {"Email", 2}});
    Grid.SetColWidths(0, 240);
    Grid.SetColWidths(1, 240);
    Grid.SetImages({Dot(QColor(0x2E, 0x7D, 0x32)), Dot(QColor(0xC6, 0x28, 0x28))});
    Grid.SetRowCount(3);
    Grid.SetCells(0, 1, QStringLiteral("John Smith"));
    // The fields are start, length, colour and bold, so this range covers "Jo". It is stored
    // beside the text, which stays as it was given.
    Grid.AddHighlight(0, 1, THighlight{0, 2, QColor(0x1D, 0xC9, 0x57), true});
    Grid.AddImageIdx(0, 1, 0);
    Grid.SetCells(1, 1, QStringLiteral("<b>not bold</b>"));
    Grid.SetCells(0, 2, QStringLiteral("Range past the end"));
    // The range starts at "past", where 12 characters are left, and asks for 500. The paint below
    // has to stop at the end of the text.
    Grid.AddHighlight(0, 2, THighlight{6, 500, QColor(Qt::red), false});
    Grid.AddImageIdx(0, 2, 9); // an index the image list lacks: no image
    Show();
    // Tags in a text are ordinary characters: they are kept, and come back from Cells as they were
    // set.
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(Grid.Cell(0, 1).Highlights.size(), 1);
    SavePng(&Grid, QStringLiteral("highlights"));
    Grid.ClearHighlights(0, 1);
    EXPECT_TRUE(Grid.Cell(0, 1).Highlights.isEmpty());
}

TEST_F(StringGridTest, CurrentRowKeptAcrossARefill) {
    SetHead(Grid, {{"Number", 1}});
    Grid.SetOptions(goRowSelect);
    Grid.SetRowCount(11);
    Show();
    Grid.SetRow(7);
    // Between BeginUpdate and EndUpdate the grid shrinks to a header and one row, then grows to 20
    // data rows. Row 7 does not exist for a while, yet has to be current again at the end, so the
    // short moment must not move it.
    Grid.BeginUpdate();
    Grid.ClearNormalCells();
    Grid.SetRowCount(2);
    Grid.SetRowCount(21);
    for (int R = 1; R < 21; ++R)
        Grid.SetCells(0, R, QString::number(R));
    Grid.EndUpdate();
    EXPECT_EQ(Grid.Row(), 7);
    // Four rows are indexes 0 to 3. Row 7 is gone for good this time, and the last row takes its
    // place.
    Grid.SetRowCount(4);
    EXPECT_EQ(Grid.Row(), 3);
    std::vector<std::pair<int, int>> Moves;
    Grid.OnRowChanging = [&](int Old, int New) { Moves.emplace_back(Old, New); };
    // OnCellChanging may veto a move; here it forbids row 1. OnRowChanging is told of accepted
    // moves, so two key presses from row 3 leave the single entry 3 to 2.
    Grid.OnCellChanging = [](int, int, int NewRow, int, bool& Allow) { Allow = NewRow != 1; };
    QTest::keyClick(&Grid, Qt::Key_Up);
    EXPECT_EQ(Grid.Row(), 2);
    QTest::keyClick(&Grid, Qt::Key_Up); // refused
    EXPECT_EQ(Grid.Row(), 2);
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{3, 2}}));
}

TEST_F(StringGridTest, RowSourceFormatsOnlyTheRowsInView) {
    SetHead(Grid, {{"Account", 1}, {"Equity", 2}, {QString(), 248}});
    // Indexing a std::map creates a missing entry as 0.0, so the formatter can ask for a key that
    // has no value yet.
    std::map<qint64, double> Equity;
    // Counts calls of the formatter, one for each row formatted, to show that the cost follows the
    // view and not the number of keys.
    int Formatted = 0;
    Grid.SetRowSource([&](qint64 Key, int, QVector<TGridCell>& Cells) {
        ++Formatted;
        Cells[0].Text = QString::number(Key);
        Cells[1].Text = QString::number(Equity[Key], 'f', 2);
        Cells[1].Alignment = Qt::AlignRight;
        // A value of 2 is a ticked box and 1 an empty one, so odd keys start ticked. The click
        // near the end of the test relies on it.
        Cells[2].CheckBox = Key % 2 ? 2 : 1;
        Cells[2].Alignment = Qt::AlignHCenter;
    });
    QVector<qint64> Keys;
    for (qint64 K = 1; K <= 100000; ++K)
        Keys.append(K);
    Grid.SetRowKeys(Keys);
    // One header row and 100,000 data rows.
    EXPECT_EQ(Grid.RowCount(), 100001);
    Show();
    EXPECT_LT(Formatted, 60); // the rows in view, not the 100,000

    // Selection follows its key through a reordering refresh.
    Grid.SetRow(5);
    // Data row R shows the key at position R - 1 of the list, so before the reversal row 5 holds
    // key 5.
    EXPECT_EQ(Grid.RowKey(5), 5);
    std::reverse(Keys.begin(), Keys.end());
    Grid.SetRowKeys(Keys);
    // In the reversed list key 5 stands at position 99,995, counted from 0, and the header adds
    // one: row 99,996.
    EXPECT_EQ(Grid.Row(), 99996);
    EXPECT_EQ(Grid.RowKey(Grid.Row()), 5);
    // Brings the view back to the first rows, where the keys changed below now stand.
    Grid.SetRow(1);

    // A quote refresh: one change signal covering the rows in view.
    QSignalSpy Changed(Grid.model(), &QAbstractItemModel::dataChanged);
    // The 60 keys from 100000 down to 99941 fill the first 60 rows, more than the view holds.
    for (qint64 K = 100000; K > 99940; --K)
        Equity[K] = 1000.5;
    Grid.RefreshVisibleRows();
    ASSERT_EQ(Changed.count(), 1);
    // Argument 1 of dataChanged is the bottom right index. Its row has to stay near the view's
    // last row, so that a refresh does not announce the 100,000 rows.
    const QModelIndex Bottom = Changed[0][1].value<QModelIndex>();
    EXPECT_LE(Bottom.row(), Grid.VisibleRowCount() + 1);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("1000.50"));

    // Writes to data rows are refused; the header stays writable.
    Grid.SetCells(0, 1, QStringLiteral("x"));
    EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("100000"));
    std::vector<std::tuple<int, int, bool>> Ticks;
    Grid.OnCheckBoxClick = [&](int C, int R, bool State) { Ticks.emplace_back(C, R, State); };
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Centre(Grid, 2, 2));
    EXPECT_EQ(Ticks, (std::vector<std::tuple<int, int, bool>>{{2, 2, false}})); // key 99999 was ticked
    SavePng(&Grid, QStringLiteral("row_source"));

    // An empty key list leaves the header alone, and the key of a row that does not exist reads as
    // -1.
    Grid.SetRowKeys({});
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.RowKey(1), -1);
}

TEST_F(StringGridTest, TextsWiderThanTheirColumnEndInAnEllipsisAndShowWholeAsTheHint) {
    SetHead(Grid, {{"Name", 1}, {"Equity", 2}, {"Group with a long caption", 3}, {"Comment", 4}});
    Grid.SetRowCount(3);
    const QString Name = QStringLiteral("Alexandra Konstantinopolskaya-Vasilyeva");
    const QString Comment = QStringLiteral("Deposit by bank transfer, reference 2026-11-30/7781");
    Grid.SetCells(0, 1, Name);
    Grid.AddHighlight(0, 1, {10, 8, QColor(0x1D, 0xC9, 0x57), true}); // "Konstanti"
    Grid.SetCells(1, 1, QStringLiteral("1250.00"));
    Grid.SetAlignments(1, 1, Qt::AlignRight);
    Grid.SetCells(2, 1, QStringLiteral("Real"));
    Grid.SetCells(3, 1, Comment);
    Grid.AddCheckBox(3, 1, true); // the box takes room from the text
    Grid.SetCells(0, 2, QStringLiteral("Ann"));
    Grid.SetCells(1, 2, QStringLiteral("99999999999.00"));
    Grid.SetAlignments(1, 2, Qt::AlignRight);
    Grid.SetSortIndicator(2, sdDescending); // the arrow takes room from the caption
    Show();
    // The columns are narrowed after the window is up, so texts already laid out at the old widths
    // have to be cut again for 90 pixels.
    for (int C = 0; C < 4; ++C)
        Grid.SetColWidths(C, 90);
    QApplication::processEvents();

    // Columns 1 and 2 each hold a text that fits and one that does not, so the cut is decided cell
    // by cell, not for a whole column.
    const struct {
        int Col, Row;
        bool Cut;
    } Cases[] = {
        {0, 1, true}, {1, 1, false}, {2, 1, false}, {3, 1, true}, {0, 2, false}, {1, 2, true},
        {2, 0, true}, // the head's caption
        {0, 0, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "cell " << Case.Col << "," << Case.Row);
        const QString Text = Grid.Cells(Case.Col, Case.Row);
        const QString Shown = Grid.ShownText(Case.Col, Case.Row);
        if (Case.Cut) {
            ASSERT_TRUE(Shown.endsWith(QChar(0x2026))) << Shown.toStdString();
            // Without the ellipsis, what is shown has to be the beginning of the full text. This
            // also holds for the right-aligned number, which is cut at its end too.
            EXPECT_TRUE(Text.startsWith(Shown.chopped(1))) << Shown.toStdString();
            EXPECT_GT(Shown.size(), 1) << "a 90-pixel column shows more than the ellipsis";
            // The head has a font of its own, so its caption must be measured with that one and
            // not with the grid's.
            const QFont Font = Case.Row == 0 ? Grid.FixedFont() : Grid.font();
            // The bound is the full cell width. The room taken by margins, a check box or the
            // arrow is not subtracted, so the check catches an overflow of the cell, not of the
            // text's own area.
            EXPECT_LE(QFontMetrics(Font).horizontalAdvance(Shown), Grid.CellRect(Case.Col, Case.Row).width());
            EXPECT_EQ(ToolTipAt(Grid, Case.Col, Case.Row), Text);
        } else {
            // A text that fits is shown unchanged and gives no tip, since a hint would just repeat
            // it.
            EXPECT_EQ(Shown, Text);
            EXPECT_EQ(ToolTipAt(Grid, Case.Col, Case.Row), QString());
        }
    }
    // The grid's own hint, and what the hint hook makes of it, still come first.
    Grid.OnGridHint = [](int ARow, int ACol, QString& Hint) {
        // This hook takes the row before the column, the reverse of the order used by Cells or
        // CellRect.
        if (ARow == 1 && ACol == 1)
            Hint = QStringLiteral("equity");
    };
    // Cell (1, 1) is not cut, so its tip comes from the hook alone. For (0, 1) the hook leaves the
    // hint untouched, and the full name still shows.
    EXPECT_EQ(ToolTipAt(Grid, 1, 1), QStringLiteral("equity"));
    EXPECT_EQ(ToolTipAt(Grid, 0, 1), Name);
    SavePng(&Grid, QStringLiteral("cut_texts"));

    // Wide enough: nothing is cut, nothing is hinted.
    Grid.SetColWidths(0, 400);
    EXPECT_EQ(Grid.ShownText(0, 1), Name);
    EXPECT_EQ(ToolTipAt(Grid, 0, 1), QString());
    // The tooltip is shared by the whole application, so it is taken down before another test
    // runs.
    QToolTip::hideText();
}

TEST_F(StringGridTest, TheSortArrowShowsWhoeverSortsTheRows) {
    SetHead(Grid, {{"Number", 1}, {"Name", 2}, {"Equity", 3}});
    Grid.SetRowCount(4);
    // Rows 1 to 3 get "b", "c" and "d". Row 1 still reading "b" after the click on the head shows
    // that no descending sort took place.
    for (int R = 1; R < 4; ++R)
        Grid.SetCells(1, R, QString(QChar('a' + R)));
    Show();
    // A grid whose rows another part sorts: its head clicks do not sort, but the arrow shows.
    Grid.SortSettings.Show = false;
    int Clicks = 0;
    // The comparison adds 1 for the head row and 0 for a data row.
    Grid.OnClickCell = [&](int ARow, int) { Clicks += ARow == 0; };
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, Centre(Grid, 1, 0));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("b"));
    EXPECT_TRUE(Grid.SortIndicatorRect(1).isEmpty());

    Grid.SetSortIndicator(1, sdDescending);
    const QRect Arrow = Grid.SortIndicatorRect(1);
    ASSERT_FALSE(Arrow.isEmpty());
    EXPECT_TRUE(Grid.CellRect(1, 0).contains(Arrow));
    // The centre of the head cell is the dividing line: the arrow's left edge has to lie beyond
    // it.
    EXPECT_GT(Arrow.left(), Grid.CellRect(1, 0).center().x()) << "at the right of the head cell";
    EXPECT_TRUE(Grid.SortIndicatorRect(0).isEmpty());
    EXPECT_TRUE(Grid.SortIndicatorRect(2).isEmpty());
    SavePng(&Grid, QStringLiteral("sort_arrow_descending"));
    Grid.HideColumn(1);
    // Column 1 is still the sorted one, but while hidden it has no place on screen and its arrow's
    // rectangle is empty.
    EXPECT_TRUE(Grid.SortIndicatorRect(1).isEmpty());
    Grid.UnHideColumn(1);
    Grid.SetSortIndicator(-1, sdDescending); // the sort removed
    EXPECT_TRUE(Grid.SortIndicatorRect(1).isEmpty());
}

TEST_F(StringGridTest, TheViewStaysOnTheFirstRowOrTheCurrentOneAcrossRefills) {
    SetHead(Grid, {{"Account", 1}, {"Name", 2}});
    Grid.SetOptions(goRowSelect);
    Grid.SetRowSource([](qint64 Key, int, QVector<TGridCell>& Cells) {
        Cells[0].Text = QString::number(Key);
        Cells[1].Text = QStringLiteral("Client %1").arg(Key);
    });
    Grid.SetRowKeys(KeyRange(1, 200));
    Show();
    // The whole row has to be inside the viewport; a row cut off at the top or bottom edge does
    // not count as in view.
    auto RowInView = [&](int ARow) {
        const QRect Rect = Grid.CellRect(0, ARow);
        return Rect.top() >= 0 && Rect.bottom() < Grid.viewport()->height();
    };

    // No chosen row (the focus gives the view a current cell, which is no choice): a new order (a
    // sort, a search, "All") shows from the first row.
    EXPECT_FALSE(Grid.selectionModel()->hasSelection());
    Grid.SetRowKeys(KeyRange(200, 1));
    EXPECT_EQ(Grid.TopRow(), 1);
    EXPECT_FALSE(Grid.selectionModel()->hasSelection()) << "a refill chooses nothing by itself";
    // The view is first moved to the far end, so that a top row of 1 after the refill is the
    // refill's doing and not a position left over.
    Grid.verticalScrollBar()->setValue(Grid.verticalScrollBar()->maximum());
    Grid.SetRowKeys(KeyRange(1, 30)); // a search that leaves fewer rows
    EXPECT_EQ(Grid.TopRow(), 1);
    Grid.SetRowKeys(KeyRange(1, 200)); // "All"
    EXPECT_EQ(Grid.TopRow(), 1);

    // The same rows again (a quote or a timer refresh): the view stays where the user left it.
    Grid.verticalScrollBar()->setValue(80);
    // The top row is read back instead of being worked out from 80, so the check does not depend
    // on what one step of the scroll bar stands for.
    const int Top = Grid.TopRow();
    Grid.SetRowKeys(KeyRange(1, 200));
    EXPECT_EQ(Grid.TopRow(), Top);

    // A current row follows its account into view when a sort moves it ...
    Grid.SetRow(20);
    // With the view at the top, row 181 is far out of sight. Finding it in view afterwards proves
    // that the refill scrolled to it.
    Grid.verticalScrollBar()->setValue(0);
    Grid.SetRowKeys(KeyRange(200, 1));
    // In descending order key 20 stands at position 180, counted from 0, which is row 181.
    EXPECT_EQ(Grid.Row(), 181);
    EXPECT_EQ(Grid.RowKey(Grid.Row()), 20);
    EXPECT_TRUE(RowInView(181)) << "top row " << Grid.TopRow();
    // ... the view is left alone while the row stays where it is ...
    Grid.verticalScrollBar()->setValue(0);
    // Adding key 201 at the end changes the list but not the row of key 20. The view therefore
    // stays at the top, even though the current row is outside it.
    Grid.SetRowKeys(KeyRange(200, 1) + QVector<qint64>{201});
    EXPECT_EQ(Grid.Row(), 181);
    EXPECT_EQ(Grid.TopRow(), 1);
    // ... and when a search leaves it out, the first row is current and in view, not the last.
    Grid.SetRow(150);
    // In the descending list row 150 held key 51, which 1 to 40 does not contain, so there is no
    // row for the selection to follow.
    Grid.SetRowKeys(KeyRange(1, 40));
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Grid.TopRow(), 1);
    SavePng(&Grid, QStringLiteral("refill_first_row"));
    Grid.SetRowKeys({});
    EXPECT_EQ(Grid.RowCount(), 1);
}

// Texts are laid out once and kept for the repaints that follow: after any change the grid paints
// what a grid painting everything afresh paints, and never the text it showed before.
TEST_F(StringGridTest, APaintedCellFollowsEveryChangeOfItsTextRoomOrLook) {
    // The row formatter reads this through a reference at each call, so a case can change what is
    // written without touching the grid's keys.
    QString Suffix; // what the row formatter appends to the names
    // Gives a grid the same starting picture in either mode: cells written one by one, or rows
    // formatted from keys.
    auto Build = [&](TStringGrid& G, bool RowSource) {
        SetHead(G, {{"Name", 1}, {"Equity", 2}, {"Comment", 3}});
        G.resize(420, 160);
        G.SetColWidths(0, 150);
        G.SetColWidths(1, 90);
        G.SetColWidths(2, 80);
        const QStringList Names = {QStringLiteral("Ann Lee"), QStringLiteral("Bartholomew Featherstonehaugh")};
        if (RowSource) {
            // Names is local to this lambda and is copied, because the formatter is called after
            // the lambda has returned. Suffix may stay a reference, since it lives as long as the
            // test.
            G.SetRowSource([&, Names](qint64 Key, int, QVector<TGridCell>& Cells) {
                // The keys 0 and 1 double as positions in Names.
                Cells[0].Text = Names[int(Key)] + Suffix;
                Cells[1].Text = QStringLiteral("1250.00");
                Cells[1].Alignment = Qt::AlignRight;
            });
            G.SetRowKeys({0, 1});
            return;
        }
        G.SetRowCount(3);
        for (int R = 1; R < 3; ++R) {
            G.SetCells(0, R, Names[R - 1]);
            G.SetCells(1, R, QStringLiteral("1250.00"));
            G.SetAlignments(1, R, Qt::AlignRight);
        }
        G.SetCells(2, 1, QStringLiteral("Deposit by bank transfer"));
    };
    const struct {
        const char* Name;
        bool RowSource;
        std::function<void(TStringGrid&)> Change;
    } Cases[] = {
        {"text_set", false, [](TStringGrid& G) { G.SetCells(1, 1, QStringLiteral("1250.10")); }},
        {"bold", false, [](TStringGrid& G) { G.SetFontStyles(0, 1, fsBold); }},
        {"italic", false, [](TStringGrid& G) { G.SetFontStyles(0, 1, fsItalic); }},
        {"aligned_right", false, [](TStringGrid& G) { G.SetAlignments(0, 1, Qt::AlignRight); }},
        {"highlight", false, [](TStringGrid& G) { G.AddHighlight(0, 1, {0, 3, QColor(Qt::red), true}); }},
        {"font_colour", false, [](TStringGrid& G) { G.SetFontColors(1, 1, QColor(Qt::red)); }},
        {"column_narrowed", false, [](TStringGrid& G) { G.SetColWidths(0, 70); }},
        {"column_widened", false, [](TStringGrid& G) { G.SetColWidths(2, 200); }},
        {"grid_font", false,
         [](TStringGrid& G) {
             QFont Font = G.font();
             Font.setPointSize(Font.pointSize() + 3);
             G.setFont(Font);
         }},
        {"font_from_the_hook", false,
         [](TStringGrid& G) {
             // The texts stay the same here and just the font handed out by the hook changes, so a
             // layout kept by text alone would come out without the underline.
             G.OnGetCellColor = [](TStringGrid*, int ACol, int ARow, bool, QColor&, QFont& Font) {
                 if (ACol == 1 && ARow == 2)
                     Font.setUnderline(true);
             };
         }},
        {"caption_after_a_language_change", false,
         [](TStringGrid& G) {
             QEvent Event(QEvent::LanguageChange);
             QApplication::sendEvent(&G, &Event);
             G.SetCells(0, 0, QStringLiteral("Nom"));
         }},
        {"rows_formatted_again", true,
         [&](TStringGrid& G) {
             // Changing Suffix tells the grid nothing; the refresh is what makes it format its
             // rows again.
             Suffix = QStringLiteral(" (demo)");
             G.RefreshVisibleRows();
         }},
        {"many_other_texts_in_between", false,
         [](TStringGrid& G) {
             // 80 rounds of 6 cells paint 480 different texts. The two names are then written
             // back, so they are drawn again after many others have been laid out, while the other
             // columns keep the last round's texts and the picture still differs from the first.
             for (int Round = 0; Round < 80; ++Round) {
                 for (int R = 1; R < 3; ++R)
                     for (int C = 0; C < 3; ++C)
                         G.SetCells(C, R, QStringLiteral("%1.%2.%3").arg(Round).arg(R).arg(C));
                 (void)G.grab();
             }
             G.SetCells(0, 1, QStringLiteral("Ann Lee"));
             G.SetCells(0, 2, QStringLiteral("Bartholomew Featherstonehaugh"));
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Suffix.clear();
        // A new grid for each case, so no layout kept in one case can help or spoil the next.
        TStringGrid G;
        Build(G, Case.RowSource);
        G.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&G));
        // Besides giving the picture to compare with, this paint has the texts laid out before the
        // change, so the next one has something stale it could use.
        const QImage Before = G.grab().toImage();
        Case.Change(G);
        QApplication::processEvents();
        const QImage Kept = G.grab().toImage();
        // Dropping the kept layouts forces the next grab to lay out each text anew. The two
        // pictures of the same state must then agree to the pixel.
        G.ForgetLaidOutTexts();
        const QImage Afresh = G.grab().toImage();
        // Guards the comparison below: if a change left no trace in the picture, equal images
        // would prove nothing about kept texts.
        EXPECT_NE(Kept, Before) << "the change shows";
        EXPECT_EQ(Kept, Afresh) << "texts kept from earlier paints show as texts laid out afresh";
        SavePng(&G, QStringLiteral("kept_texts_") + QLatin1String(Case.Name));
    }
}

// The grid walks its data cells itself unless a data row holds merged cells, when the view's own
// walk paints them: both paint the same pixels, whatever the cells hold and whatever is chosen.
TEST_F(StringGridTest, TheGridsOwnCellWalkPaintsAsTheViewsWalk) {
    // ChosenRow -1 means that no cell is chosen, since Build moves the current cell for rows above
    // 0. The scroll values go to the scroll bars as they are.
    struct TCase {
        const char* Name;
        quint8 Options;
        int ChosenRow, ChosenCol;
        int ScrollX, ScrollY;
    };
    const TCase Cases[] = {
        {"nothing_chosen", 0, -1, 0, 0, 0},
        {"row_chosen_scrolled", goRowSelect, 4, 0, 60, 0},
        {"cell_chosen_rows_scrolled", 0, 9, 2, 0, 3},
    };
    // The two grids of a case differ in nothing but the merge, so a difference between their
    // pictures comes from the walk that painted them.
    auto Build = [](TStringGrid& G, const TCase& Case, bool MergeOutOfView) {
        G.resize(280, 240);
        G.SetAllColCount(5);
        G.SetImages({Dot(QColor(0x2E, 0x7D, 0x32))});
        for (int C = 0; C < 5; ++C)
            G.SetCells(C, 0, QStringLiteral("Head %1").arg(C));
        G.SetRowCount(61);
        for (int R = 1; R < 61; ++R) {
            G.AddCheckBox(0, R, R % 3 == 0);
            G.SetCells(1, R, QStringLiteral("Account holder %1").arg(R));
            G.SetCells(2, R, QStringLiteral("%1.50").arg(R * 37));
            G.SetAlignments(2, R, Qt::AlignRight);
            G.SetCells(4, R, QStringLiteral("note"));
        }
        G.AddHighlight(1, 2, THighlight{0, 7, QColor(0x1D, 0xC9, 0x57), true});
        G.AddImageIdx(1, 3, 0);
        G.SetColors(2, 5, QColor(0xBC, 0xEF, 0xFE));
        G.SetFontColors(2, 6, QColor(0xCB, 0x23, 0x2C));
        G.SetFontStyles(1, 7, fsBold | fsItalic);
        G.AddButton(4, 2, QStringLiteral("Close"));
        G.AddButton(4, 8, QStringLiteral("Modify"), 40);
        // A hidden column and a hidden row lie among the painted ones, so both walks have to skip
        // them alike.
        G.HideColumn(3);
        G.HideRow(6);
        // Draws a bar four pixels wide in column 2 of each fourth row, which checks that both
        // walks call the hook with the same cell and rectangle.
        G.OnCustomCellDraw = [](QPainter* Painter, int ACol, int ARow, const QRect& Rect, bool) {
            if (ACol == 2 && ARow % 4 == 0)
                Painter->fillRect(Rect.left(), Rect.top(), 4, Rect.height(), Qt::darkBlue);
        };
        // Row 60 is the last one, far below a window 240 pixels high. The merge switches the way
        // of painting without changing a visible pixel.
        if (MergeOutOfView)
            G.MergeCells(1, 60, 2, 1);
        G.SetOptions(Case.Options);
        G.show();
        if (Case.ChosenRow > 0) {
            G.SetRow(Case.ChosenRow);
            G.SetCol(Case.ChosenCol);
        }
        // The scroll bars come last, because making a cell current may scroll the view by itself.
        G.horizontalScrollBar()->setValue(Case.ScrollX);
        G.verticalScrollBar()->setValue(Case.ScrollY);
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TStringGrid Own, Merged;
        Build(Own, Case, false);
        Build(Merged, Case, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Own));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Merged));
        ASSERT_TRUE(Merged.IsMergedCell(1, 60));
        // The chosen row must not lie below the view, or the pictures would match without showing
        // the chosen cell.
        ASSERT_GT(Own.TopRow() + Own.VisibleRowCount(), Case.ChosenRow);
        const QImage Walked = Own.grab().toImage();
        EXPECT_EQ(Walked, Merged.grab().toImage());
        SavePng(&Own, QStringLiteral("own_cell_walk_") + QLatin1String(Case.Name));
    }
}

TEST(GridEditMask, Conversion) {
    // In the source mask 0 is a required digit, which Qt writes as 9. The leading "!" and the
    // middle field are dropped, and the last field becomes the blank character after the
    // semicolon.
    EXPECT_EQ(EditMaskToInputMask(QStringLiteral("!00:00:00;1; ")), QStringLiteral("99:99:99; "));
    // The two digit signs swap meaning between the notations: 9, an optional digit, becomes 0, and
    // the required 0 becomes 9. L, a required letter, becomes A.
    EXPECT_EQ(EditMaskToInputMask(QStringLiteral("990.LL;0;_")), QStringLiteral("009.AA;_"));
    // An escaped character stays a literal with its backslash, so this A is not taken for a mask
    // sign. A mask without a blank field gets "_".
    EXPECT_EQ(EditMaskToInputMask(QStringLiteral("\\A0")), QStringLiteral("\\A9;_"));
}
