// The foundation's grid routines: column lookup, column menus, auto-size, sorting, row routines
// and the totals rows.

#include "Grid_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QMenu>
#include <QScrollBar>

namespace {

// Data rows from 1 down, the totals row included; row 0 is the header. Tests compare the whole
// list, so a lost or doubled row shows up as well as a wrong order.
QStringList Column(const TStringGrid& Grid, int ACol) {
    QStringList Texts;
    for (int R = 1; R < Grid.RowCount(); ++R)
        Texts << Grid.Cells(ACol, R);
    return Texts;
}

QStringList Heads(const TStringGrid& Grid) {
    QStringList Texts;
    for (int C = 0; C < Grid.AllColCount(); ++C)
        Texts << Grid.Cells(C, 0);
    return Texts;
}

// -1, 0 or 1 comparing the keys of two texts read by Read.
template <class TRead> int Order(const QString& First, const QString& Second, TRead Read) {
    // Built on "<" alone, the way a sort sees the keys: 0 means neither comes before the other,
    // which is what makes two rows equal to a stable sort.
    const TGridSortKey A = Read(First), B = Read(Second);
    return A < B ? -1 : (B < A ? 1 : 0);
}

int NumericOrder(const char* First, const char* Second, const QLocale& Locale) {
    const TGridSortKeyReader Reader(Locale);
    return Order(QString::fromUtf8(First), QString::fromUtf8(Second),
                 [&](const QString& Text) { return Reader.Number(Text); });
}

// The reader is made on each call and without a locale, so that a test can set the default locale
// first and have the texts read by it.
int DateTimeOrder(const QString& First, const QString& Second) {
    const TGridSortKeyReader Reader;
    return Order(First, Second, [&](const QString& Text) { return Reader.DateTime(Text); });
}

} // namespace

// Texts as numbers: what is no number comes first, among themselves by text; the amounts each
// locale writes, grouped, negative and with a currency after them, read as the numbers they show.
TEST(GridCompare, NumericTexts) {
    const QLocale Dot(QLocale::English, QLocale::UnitedStates);
    const QLocale Comma(QLocale::German, QLocale::Germany);
    const QLocale Finnish(QLocale::Finnish, QLocale::Finland);
    const QLocale French(QLocale::French, QLocale::France);
    struct Case {
        const char* First;
        const char* Second;
        int Result;
        const QLocale* Locale;
    };
    // What reads as no number sorts before the numbers, while an empty text counts as 0: "abc"
    // comes before "" and before -1. In de_DE "1,5" is 1.5 and beats "1,25", but in en_US "1,5" is
    // neither a decimal nor a group of three, so it is text and comes before "1.25". The currency
    // is not compared, which makes 100,00 USD equal to 100,00 EUR.
    for (const Case& C :
         {Case{"9", "10", -1, &Dot}, Case{"", "9", -1, &Dot}, Case{"", "0", 0, &Dot},
          Case{"abc", "", -1, &Dot}, Case{"abc", "abd", -1, &Dot}, Case{"x", "x", 0, &Dot},
          Case{"-1", "abc", 1, &Dot}, Case{"1e3", "999", 1, &Dot}, Case{"1,5", "1,25", 1, &Comma},
          Case{"1.5", "1,25", 1, &Comma}, Case{"1,5", "1,5", 0, &Comma}, Case{"1,5", "1.25", -1, &Dot},
          // fi_FI writes its own minus sign.
          Case{"\u22125,5", "1", -1, &Finnish}, Case{"\u22125,5", "\u22126", 1, &Finnish},
          Case{"-5,5", "\u22125,5", 0, &Finnish},
          // Grouped and negative, as MoneyFormat writes them.
          Case{"-1.073,83", "-1.027,68", -1, &Comma}, Case{"1.027,68", "999,99", 1, &Comma},
          Case{"-1.027,68", "-999,99", -1, &Comma}, Case{"12.345.678,90", "12.345.679,00", -1, &Comma},
          Case{"\u22121\u00A0027,68", "9\u00A0957,35", -1, &Finnish},
          Case{"\u22121 073,83", "\u22121\u00A0027,68", -1, &Finnish},
          Case{"-1\u202F027,68", "-999,99", -1, &French}, Case{"1\u202F000,00", "1 000,00", 0, &French},
          Case{"-1,073.83", "-1,027.68", -1, &Dot}, Case{"1,000.01", "999.99", 1, &Dot},
          // With the currency after the amount.
          Case{"50,00 EUR", "100,00 EUR", -1, &Comma}, Case{"100,00 USD", "100,00 EUR", 0, &Comma},
          Case{"1.250,00 EUR", "200,00 USD", 1, &Comma}, Case{"9\u00A0957,35 EUR", "\u22121\u00A0027,68 USD", 1, &Finnish},
          // What groups no threes is no grouped amount.
          Case{"1.5", "1,25", 1, &Comma}, Case{"1.23.4", "0", -1, &Comma}, Case{"EUR", "0", -1, &Comma}}) {
        SCOPED_TRACE(std::string(C.First) + " vs " + C.Second);
        EXPECT_EQ(NumericOrder(C.First, C.Second, *C.Locale), C.Result);
    }
}

TEST(GridCompare, DateTimeTexts) {
    struct Case {
        const char* First;
        const char* Second;
        int Result;
    };
    // A text that is no date gets one shared key below the dates tried here, so "garbage" equals
    // "nonsense" and comes before the year 1900. One-digit fields read like two-digit ones.
    for (const Case& C : {Case{"01.02.2024 10:00", "01.02.2024 09:59", 1}, Case{"31.12.2023 23:59", "01.01.2024 00:00", -1},
                          Case{"05.06.2024 12:00", "05.06.2024 12:00", 0}, Case{"garbage", "nonsense", 0},
                          Case{"garbage", "01.01.1900 00:00", -1}, Case{"1.2.2024 9:05", "01.02.2024 09:05", 0}}) {
        SCOPED_TRACE(std::string(C.First) + " vs " + C.Second);
        EXPECT_EQ(DateTimeOrder(QString::fromLatin1(C.First), QString::fromLatin1(C.Second)), C.Result);
    }
    EXPECT_EQ(SortStyleByColumnID(19), ssRaw);
    EXPECT_EQ(SortStyleByColumnID(51), ssAlphabetic);
    EXPECT_EQ(SortStyleByColumnID(55), ssCustom);
    EXPECT_EQ(SortStyleByColumnID(1), ssAutomatic);
}

class GridSorting : public TGridTest {};

// Every form the grids write a date-time in, under every locale the console may start in (fi_FI,
// da_DK and id_ID write the time with "."): the texts compare as their values, and a date column
// sorts by them.
TEST_F(GridSorting, EveryDateTimeTheGridsWriteComparesAsItsValueInEveryLocale) {
    const auto At = [](int Year, int Month, int Day, int H, int M, int S) {
        return DateTimeUnit::ToDateTime(QDateTime(QDate(Year, Month, Day), QTime(H, M, S)));
    };
    // Ascending, a minute apart at least; a day before its month, a morning before an evening.
    const TDateTime Values[] = {At(2023, 12, 31, 23, 59, 30), At(2024, 1, 1, 0, 0, 0),
                                At(2024, 2, 1, 9, 5, 7),      At(2024, 2, 1, 21, 0, 0),
                                At(2024, 11, 1, 9, 5, 7),     At(2025, 1, 2, 9, 5, 7)};
    // ColumnID goes into the header cell, where SetupGridSorting finds out that the column holds
    // dates. Write takes no locale: the texts follow the default locale set in the loop, so they
    // must be made after setDefault.
    const struct {
        const char* Form;
        int ColumnID;
        QString (*Write)(TDateTime);
    } Forms[] = {
        {"dd.mm.yyyy hh:nn", 84, [](TDateTime V) { return GridDateTimeText(V); }},
        {"dd.mm.yy hh:nn", 84, [](TDateTime V) { return GridDateTimeText(V, true); }},
        {"dd.mm.yyyy hh:nn:ss", 17, [](TDateTime V) { return GridDateTimeText(V, false, true); }},
        {"short date, long time", 77, [](TDateTime V) { return ShortDateLongTimeText(V); }},
    };
    const QLocale Was;
    for (const char* Locale : {"C", "en_US", "de_DE", "fr_FR", "ru_RU", "fi_FI", "da_DK", "id_ID"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const auto& F : Forms) {
            QStringList Texts;
            for (const TDateTime V : Values)
                Texts << F.Write(V);
            SCOPED_TRACE(std::string(Locale) + ", " + F.Form + ": " +
                         Texts.join(QStringLiteral(" | ")).toStdString());
            for (int I = 0; I < Texts.size(); ++I) {
                EXPECT_EQ(DateTimeOrder(Texts[I], Texts[I]), 0);
                // Without this check the test could pass on keys that mean nothing: a text not
                // read as a date has the same key as "garbage" and would give 0 here.
                EXPECT_EQ(DateTimeOrder(Texts[I], QStringLiteral("garbage")), 1) << "read as no date";
                for (int J = I + 1; J < Texts.size(); ++J) {
                    EXPECT_EQ(DateTimeOrder(Texts[I], Texts[J]), -1) << I << " " << J;
                    EXPECT_EQ(DateTimeOrder(Texts[J], Texts[I]), 1) << J << " " << I;
                }
            }
            // A column of them, shuffled, sorts back into their order.
            TStringGrid Grid;
            Grid.SetAllColCount(1);
            Grid.SetRowCount(int(Texts.size()) + 1);
            Grid.SetCells(0, 0, QStringLiteral("Date"));
            Grid.SetObjects(0, 0, F.ColumnID);
            // Shuffles without loss: 5 and 6 share no factor, so the six texts are each taken
            // once, in the order 3, 2, 1, 0, 5, 4.
            for (int I = 0; I < Texts.size(); ++I)
                Grid.SetCells(0, I + 1, Texts[(I * 5 + 3) % Texts.size()]);
            SetupGridSorting(&Grid);
            Grid.SetSortIndicator(0, sdAscending);
            Grid.QSort();
            EXPECT_EQ(Column(Grid, 0), Texts);
        }
    }
    QLocale::setDefault(Was);
}

// The grids' own form, written and read in one routine: the time in the locale's separator, or ":";
// a two-digit year is this century's; no other text is a date.
TEST(GridCompare, TheGridsDateTimeFormIsReadAsWritten) {
    const struct {
        const char* Locale;
        const char* Text;
        bool Read;
        QDateTime Value;
    } Cases[] = {
        {"fi_FI", "01.02.2024 09.05", true, {QDate(2024, 2, 1), QTime(9, 5)}},
        {"fi_FI", "01.02.24 09.05", true, {QDate(2024, 2, 1), QTime(9, 5)}},
        {"da_DK", "01.02.2024 09.05.07", true, {QDate(2024, 2, 1), QTime(9, 5, 7)}},
        {"id_ID", "01.02.2024 09.05.07", true, {QDate(2024, 2, 1), QTime(9, 5, 7)}},
        {"fi_FI", "01.02.2024 09:05:07", true, {QDate(2024, 2, 1), QTime(9, 5, 7)}},
        {"fi_FI", " 01.02.2024 ", true, {QDate(2024, 2, 1), QTime(0, 0)}},
        {"C", "1.2.2024 9:05", true, {QDate(2024, 2, 1), QTime(9, 5)}},
        {"C", "01.02.2024 09.05", false, {}},
        {"fi_FI", "01.02.2024 09.05:07", false, {}},
        {"fi_FI", "31.02.2024 09.05", false, {}},
        {"fi_FI", "01.02.2024 24.05", false, {}},
        {"fi_FI", "01.02.2024 09-05", false, {}},
        {"fi_FI", "", false, {}},
    };
    // The separator is the locale's or ":", but not both in one text, so "09.05:07" fails in
    // fi_FI. Under "C" the two are the same and "09.05" is no time. A date alone reads as
    // midnight, and blanks around it do not matter. Days and hours are checked against the
    // calendar: 31 February and hour 24 are refused.
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Locale) + " \"" + C.Text + "\"");
        QDateTime Value;
        ASSERT_EQ(
            ReadGridDateTimeText(QLatin1String(C.Text), Value, nullptr, QLocale(QLatin1String(C.Locale))),
            C.Read);
        if (C.Read) {
            EXPECT_EQ(Value, C.Value);
        }
    }
    // What is written is read back to the second in every form.
    const QLocale Finnish(QStringLiteral("fi_FI"));
    // The seconds are not zero, so a form that drops them has to read back as 17:50:00 and one
    // that keeps them as 17:50:05. Form reports which of the two was found, along with the length
    // of the year.
    const TDateTime V = DateTimeUnit::ToDateTime(QDateTime(QDate(2031, 7, 9), QTime(17, 50, 5)));
    for (const bool TwoDigitYear : {false, true})
        for (const bool WithSeconds : {false, true}) {
            const QString Text = GridDateTimeText(V, TwoDigitYear, WithSeconds, Finnish);
            QDateTime Value;
            TGridDateTimeForm Form;
            ASSERT_TRUE(ReadGridDateTimeText(Text, Value, &Form, Finnish)) << Text.toStdString();
            EXPECT_EQ(Value, QDateTime(QDate(2031, 7, 9), QTime(17, 50, WithSeconds ? 5 : 0)))
                << Text.toStdString();
            EXPECT_EQ(Form.TwoDigitYear, TwoDigitYear);
            EXPECT_EQ(Form.WithSeconds, WithSeconds);
            EXPECT_TRUE(Form.TwoDigitFields);
        }
    // The last millisecond of a day stays in its day.
    EXPECT_EQ(GridDateTimeText(DateTimeUnit::ToDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0))) + 1 -
                                   0.1 / 86400000.0,
                               false, true, Finnish),
              QStringLiteral("01.02.2024 23.59.59"));
}

// Rows of (text in the numeric column, tag); the last row becomes a merged totals line.
TEST_F(GridSorting, TotalsRowStaysLastAndEqualKeysKeepTheirOrder) {
    TStringGrid Grid;
    SetHead(Grid, {{QStringLiteral("Profit"), 1}, {QStringLiteral("Tag"), 2}});
    // Two pairs of equal values, an empty cell and a text. The Tag column gets the index of each
    // value, so it tells apart rows that look the same.
    const QStringList Values = {QStringLiteral("10"), QStringLiteral("9"), QString(), QStringLiteral("abc"),
                                QStringLiteral("9"), QStringLiteral("10")};
    Grid.SetRowCount(int(Values.size()) + 2);
    for (int I = 0; I < Values.size(); ++I) {
        Grid.SetCells(0, I + 1, Values[I]);
        Grid.SetCells(1, I + 1, QString::number(I));
    }
    Grid.SetCells(0, Grid.RowCount() - 1, QStringLiteral("Total: 38"));
    // This has to come before the sort, since the merge is what marks the last row as totals. No
    // tag was set in that row, hence the "" at the end of the tag lists.
    MergeTotalsRow(&Grid);
    SetupGridSorting(&Grid);

    Grid.SetSortIndicator(0, sdAscending);
    Grid.QSort();
    // "abc" is text and comes first, the empty cell counts as 0, then the numbers by value: 9
    // before 10, where texts would put 10 first.
    EXPECT_EQ(Column(Grid, 0), (QStringList{"abc", "", "9", "9", "10", "10", "Total: 38"}));
    EXPECT_EQ(Column(Grid, 1), (QStringList{"3", "2", "1", "4", "0", "5", ""}));
    EXPECT_TRUE(Grid.IsMergedCell(1, Grid.RowCount() - 1));

    Grid.SetSortIndicator(0, sdDescending);
    Grid.QSort();
    EXPECT_EQ(Column(Grid, 0), (QStringList{"10", "10", "9", "9", "", "abc", "Total: 38"}));
    // Equal keys are not turned round: the nines stay 1, 4 and the tens 0, 5. Reversing the
    // ascending result would give 4, 1 and 5, 0.
    EXPECT_EQ(Column(Grid, 1), (QStringList{"0", "5", "1", "4", "2", "3", ""}));
}

// A grid set up as the risk desk's, sorted by an amount column as MoneyFormat writes it (with and
// without a currency after it), in every locale the console starts in: the amounts stand in the
// order of their values in both directions, the totals row last, no row lost.
TEST_F(GridSorting, AmountsInTheLocalesFormSortByTheirValuesInEveryLocale) {
    const double Values[] = {-12345678.9, -1073.83, -1027.68, -999.99, -0.5, 0, 0.01, 50, 75, 100,
                             125, 200, 999.99, 1027.68, 9957.35, 1234567.89};
    const QLocale Was;
    for (const char* Locale : {"C", "en_US", "de_DE", "fr_FR", "fi_FI", "da_DK", "id_ID", "he_IL", "ar_EG"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const char* Currency : {"", " EUR"}) {
            QStringList Texts;
            for (const double V : Values)
                Texts << MoneyFormat::Format(V) + QLatin1String(Currency);
            SCOPED_TRACE(std::string(Locale) + ": " + Texts.join(QStringLiteral(" | ")).toStdString());
            TStringGrid Grid;
            SetHead(Grid, {{QStringLiteral("Sum"), 1}, {QStringLiteral("N"), 2}});
            Grid.SetRowCount(int(Texts.size()) + 2);
            for (int I = 0; I < Texts.size(); ++I) {
                // A fixed shuffle: 7 and 16 share no factor, so the sixteen texts are each placed
                // once. Column "N" keeps the index, and with it the last loop can tell whether a
                // row's two cells moved together.
                const int From = (I * 7 + 3) % int(Texts.size());
                Grid.SetCells(0, I + 1, Texts[From]);
                Grid.SetCells(1, I + 1, QString::number(From));
            }
            Grid.SetCells(0, Grid.RowCount() - 1, QStringLiteral("Total"));
            MergeTotalsRow(&Grid);
            SetupGridSorting(&Grid);
            for (const TGridSortDirection Direction : {sdAscending, sdDescending}) {
                Grid.SetSortIndicator(0, Direction);
                Grid.QSort();
                QStringList Expected = Texts;
                if (Direction == sdDescending)
                    std::reverse(Expected.begin(), Expected.end());
                Expected << QStringLiteral("Total");
                EXPECT_EQ(Column(Grid, 0).join(QStringLiteral(" | ")).toStdString(),
                          Expected.join(QStringLiteral(" | ")).toStdString());
                // Each row keeps its own cells.
                for (int Row = 1; Row < Grid.RowCount() - 1; ++Row)
                    EXPECT_EQ(Grid.Cells(0, Row), Texts[Grid.Cells(1, Row).toInt()]);
            }
        }
    }
    QLocale::setDefault(Was);
}

// The grid's own styles over one column with a totals line: numbers where the cells read as one
// (texts before them), texts without case, numbers alone (0 for what is none), a raw sort without
// its keys leaving the rows as they are, a custom one without them reading texts. Equal keys keep
// their order in both directions; the totals line stays last.
TEST_F(GridSorting, EachStyleOrdersByItsKeysAndKeepsTheTotalsLast) {
    // Tags are the positions in this list. Under ssAutomatic the order is "", a, b, B, -1, 9, 9,
    // 10: texts first, with b and B equal and so left as 1 and 4. ssNumeric puts -1 first, then
    // the four cells that count as 0 (1 3 4 6), then 9, 9 and 10. ssAlphabetic compares "10" and
    // "9" as texts.
    const QStringList Cells = {"10", "b", "9", "", "B", "-1", "a", "9"};
    const struct {
        TSortStyle Style;
        const char* Ascending;
        const char* Descending;
    } Cases[] = {
        {ssAutomatic, "3 6 1 4 5 2 7 0", "0 2 7 5 1 4 6 3"},
        {ssAlphabetic, "3 5 0 2 7 6 1 4", "1 4 6 2 7 0 5 3"},
        {ssNumeric, "5 1 3 4 6 2 7 0", "0 2 7 1 3 4 6 5"},
        {ssRaw, "0 1 2 3 4 5 6 7", "0 1 2 3 4 5 6 7"},
        {ssCustom, "3 5 0 2 7 6 1 4", "1 4 6 2 7 0 5 3"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Style));
        TStringGrid Grid;
        SetHead(Grid, {{QStringLiteral("Value"), 1}, {QStringLiteral("Tag"), 2}});
        Grid.SetRowCount(int(Cells.size()) + 2);
        for (int I = 0; I < Cells.size(); ++I) {
            Grid.SetCells(0, I + 1, Cells[I]);
            Grid.SetCells(1, I + 1, QString::number(I));
        }
        Grid.SetCells(0, Grid.RowCount() - 1, QStringLiteral("Total"));
        MergeTotalsRow(&Grid);
        const TSortStyle Style = C.Style;
        // Sets the style directly instead of through SetupGridSorting, so ssRaw and ssCustom run
        // without keys of their own. The local copy is caught by value.
        Grid.OnGetFormat = [Style](TStringGrid*, int, TSortStyle& S) { S = Style; };
        for (const TGridSortDirection Direction : {sdAscending, sdDescending}) {
            Grid.SetSortIndicator(0, Direction);
            Grid.QSort();
            QStringList Tags = Column(Grid, 1);
            EXPECT_EQ(Tags.takeLast(), QString());
            EXPECT_EQ(Tags.join(QLatin1Char(' ')), QLatin1String(Direction == sdAscending ? C.Ascending : C.Descending));
            EXPECT_EQ(Column(Grid, 0).last(), QStringLiteral("Total"));
            for (int Row = 1; Row < Grid.RowCount() - 1; ++Row)
                EXPECT_EQ(Grid.Cells(0, Row), Cells[Grid.Cells(1, Row).toInt()]);
        }
    }
}

TEST_F(GridSorting, WithoutATotalsLineTheLastRowSortsToo) {
    TStringGrid Grid;
    // Column id 19 has the raw style, which moves nothing unless keys are supplied, so this also
    // shows that SetupGridSorting supplies them. The earliest date stands in the last row and has
    // to leave it.
    SetHead(Grid, {{QStringLiteral("Close date"), 19}});
    Grid.SetRowCount(4);
    Grid.SetCells(0, 1, QStringLiteral("02.01.2024 10:00"));
    Grid.SetCells(0, 2, QStringLiteral("03.01.2024 10:00"));
    Grid.SetCells(0, 3, QStringLiteral("01.01.2024 10:00"));
    SetupGridSorting(&Grid);
    Grid.SetSortIndicator(0, sdAscending);
    Grid.QSort();
    EXPECT_EQ(Column(Grid, 0), (QStringList{"01.01.2024 10:00", "02.01.2024 10:00", "03.01.2024 10:00"}));
}

TEST_F(GridSorting, HeaderClickAsksTheHooksAndFlipsTheDirection) {
    TStringGrid Grid;
    SetHead(Grid, {{QStringLiteral("N"), 1}});
    Grid.SetRowCount(4);
    // The rows begin in ascending order, so the first click changes nothing but the direction. The
    // second must turn them round.
    for (int R = 1; R <= 3; ++R)
        Grid.SetCells(0, R, QString::number(R));
    SetupGridSorting(&Grid);
    int Sorted = 0;
    Grid.OnClickSort = [&](TStringGrid*, int) { ++Sorted; };
    Grid.show();
    const QPoint Head = Grid.CellRect(0, 0).center();
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, Head);
    EXPECT_EQ(Grid.SortSettings.Direction, sdAscending);
    QTest::mouseClick(Grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, Head);
    EXPECT_EQ(Grid.SortSettings.Direction, sdDescending);
    EXPECT_EQ(Column(Grid, 0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(Sorted, 2);
    SavePng(&Grid, QStringLiteral("sort_indicator_descending"));
}

class GridRows : public TGridTest {};

TEST_F(GridRows, SelectGridRow) {
    struct Case {
        int DataRows, Row;
        bool AfterDeletion;
        int Selected;
    };
    // Row -1 and rows beyond the end select the last row, and 0, the header, gives row 1. With
    // AfterDeletion the highest choice is one row less: of 5 rows, 5 and -1 both give 4, while 3
    // stays 3. With a single data row it is still row 1.
    for (const Case& C : {Case{5, -1, false, 5}, Case{5, 0, false, 1}, Case{1, 3, true, 1}, Case{5, 5, true, 4},
                          Case{5, -1, true, 4}, Case{5, 3, false, 3}, Case{5, 3, true, 3}, Case{5, 99, false, 5}}) {
        SCOPED_TRACE(testing::Message() << C.DataRows << " rows, row " << C.Row << ", after deletion "
                                        << C.AfterDeletion);
        TStringGrid Grid;
        Grid.SetRowCount(C.DataRows + 1);
        SelectGridRow(&Grid, C.Row, C.AfterDeletion);
        EXPECT_EQ(Grid.Row(), C.Selected);
    }
    TStringGrid HeaderOnly;
    HeaderOnly.SetRowCount(1);
    SelectGridRow(&HeaderOnly, 1, false); // nothing to select, nothing breaks
    EXPECT_EQ(HeaderOnly.RowCount(), 1);
}

TEST_F(GridRows, MergeTotalsRowKeepsTheFirstTextAndImageFromTheFirstShownColumn) {
    TStringGrid Grid;
    SetHead(Grid, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    Grid.SetRowCount(3);
    // The text and the image stand in column 2, while the merge begins in column 1, the first one
    // shown. Both have to move there, or the merged cell would hide them. A later text in the row
    // is given up.
    Grid.SetCells(2, 2, QStringLiteral("Total"));
    Grid.AddImageIdx(2, 2, 7);
    Grid.SetCells(3, 2, QStringLiteral("dropped"));
    Grid.HideColumn(0);
    MergeTotalsRow(&Grid);
    EXPECT_EQ(Grid.FullCell(1, 2), QRect(1, 2, 3, 1));
    EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral("Total"));
    EXPECT_EQ(Grid.Cells(3, 2), QString());
    int Image = -1;
    EXPECT_TRUE(Grid.GetImageIdx(1, 2, Image));
    EXPECT_EQ(Image, 7);
    EXPECT_EQ(Grid.Colors(0, 2), ColorFromTColor(cTotalsRowColor));
    EXPECT_EQ(FirstVisibleScrolledColumn(&Grid), 1);
}

TEST_F(GridRows, ActionImagesAndHover) {
    TStringGrid Grid;
    SetHead(Grid, {{cWCTOperationNumberOperation, 1}, {cWCTTradePositionsAdditionalParameters, 2},
                   {cWCTTradePositionsFormChange, 3}, {cWCTTradePositionsFormClose, 4}});
    // Gives captions to ids 1 and 4 alone. Hints are looked up by column id here, which is why the
    // Modify column, id 3, has none.
    Captions = {{1, cWCTOperationNumberOperation}, {4, cWCTTradePositionsFormClose}};
    Grid.SetRowCount(3);
    Grid.SetCells(0, 1, QStringLiteral("1001"));
    Grid.SetCells(1, 1, QStringLiteral("TP: 1.2"));
    SetRowActionImages(&Grid, true, 1);
    SetRowActionImages(&Grid, false, 2);
    int Image = -1;
    Grid.GetImageIdx(3, 2, Image);
    EXPECT_EQ(Image, cImageCloseDisabled);

    // Cell (column, row) lit at the moment, or (-1, -1) for none. UpdateGridHover reads it to put
    // the last lit cell back and writes the new one, so the same variable must go into the calls
    // that follow.
    QPoint Hot(-1, -1);
    UpdateGridHover(&Grid, QPoint(2, 1), Hot);
    EXPECT_EQ(Hot, QPoint(2, 1));
    Grid.GetImageIdx(2, 1, Image);
    EXPECT_EQ(Image, cImageModifyHot);
    EXPECT_EQ(Grid.Hint, QString()); // the Modify column's id has no caption here
    SetRowActionImages(&Grid, true, 1); // a hot cell keeps its look
    Grid.GetImageIdx(2, 1, Image);
    EXPECT_EQ(Image, cImageModifyHot);

    // Column 1 has no action, so nothing is lit and the Modify cell gets its plain image back. The
    // hint shows the cell's own text.
    UpdateGridHover(&Grid, QPoint(1, 1), Hot);
    EXPECT_EQ(Hot, QPoint(-1, -1));
    Grid.GetImageIdx(2, 1, Image);
    EXPECT_EQ(Image, cImageModify);
    EXPECT_EQ(Grid.Hint, QStringLiteral("TP: 1.2"));

    UpdateGridHover(&Grid, QPoint(3, 2), Hot); // disabled cell, empty number: no light
    EXPECT_EQ(Hot, QPoint(-1, -1));
    EXPECT_EQ(Grid.Hint, cWCTTradePositionsFormClose);
    UpdateGridHover(&Grid, QPoint(3, 0), Hot);
    EXPECT_EQ(Grid.Hint, QString());
}

TEST_F(GridRows, GridTypeByNameAndOptionsColumns) {
    TStringGrid Grid;
    // The whole name has to match: "AdminSymbolsGrid" ends in "SymbolsGrid" and is still another
    // type. An unknown name gives sNoGridType.
    for (const auto& [Name, Type] : std::vector<std::pair<const char*, TGridType>>{
             {"TradeGrid", sTrade}, {"SymbolsGrid", sSymbols}, {"AdminSymbolsGrid", sAdminSymbols},
             {"OrdersGrid", sNoGridType}}) {
        Grid.setObjectName(QString::fromLatin1(Name));
        EXPECT_EQ(GridTypeByName(&Grid), Type) << Name;
    }
    // Place in the list of symbol columns that UseOnlyOptions leaves out, or -1 for a column not
    // in it. Index 0 is a real column, so a caller must test for -1 and not for 0.
    EXPECT_EQ(OptionsOnlyColumnIndex(cWCTDeals), 0);
    EXPECT_EQ(OptionsOnlyColumnIndex(cWCTQuoteSpreadAsk), 10);
    EXPECT_EQ(OptionsOnlyColumnIndex(QStringLiteral("Bid")), -1);
}

class GridColumns : public TGridTest {};

TEST_F(GridColumns, LookupByCaption) {
    Captions = {{5, QStringLiteral("Group")}, {6, QStringLiteral("Name")}};
    TStringGrid Grid;
    // Columns 0, 1 and 3 have empty headers: id 248 without a caption here, id 5 with one in
    // Captions, and id 0 with none. The lookup has to find "Group" by its id and must not take the
    // other two for it.
    SetHead(Grid, {{QString(), 248}, {QString(), 5}, {QStringLiteral("Name"), 6}, {QString(), 0}});
    Grid.HideColumn(2);
    EXPECT_EQ(GetColumnIndexByCaption(&Grid, QStringLiteral("Group")), 1); // header cleared, id names it
    EXPECT_EQ(GetColumnIndexByCaption(&Grid, QStringLiteral("Name")), 2);  // hidden columns count
    EXPECT_EQ(GetColumnIndexByCaption(&Grid, QStringLiteral("Equity")), -1);
    Grid.SetRowCount(2);
    Grid.SetCells(1, 1, QStringLiteral("42"));
    Grid.SetCells(2, 1, QStringLiteral("4x"));
    EXPECT_EQ(GetGridCellInt(&Grid, QStringLiteral("Group"), 1), 42);
    EXPECT_EQ(GetGridCellInt(&Grid, QStringLiteral("Name"), 1), 0);
    EXPECT_EQ(GetGridCellInt(&Grid, QStringLiteral("Equity"), 1), 0); // no column -1 read

    Captions[7] = QStringLiteral("Leverage");
    ReplaceGridColumn(&Grid, 6, 7);
    EXPECT_EQ(Grid.Cells(2, 0), QStringLiteral("Leverage"));
    EXPECT_EQ(Grid.Objects(2, 0).toInt(), 7);
    // An empty caption would otherwise match the empty header of column 0, here and in the lookup
    // below.
    ReplaceGridColumn(&Grid, 99, 7); // an id without a caption names no column: nothing written
    EXPECT_EQ(Grid.Cells(0, 0), QString());
    EXPECT_EQ(GetColumnIndexByCaption(&Grid, QString()), -1);
    // Goes by the header text alone: column 1 is removed although its id still names "Group".
    RemoveEmptyColumns(&Grid);
    EXPECT_EQ(Heads(Grid), QStringList{QStringLiteral("Leverage")});
}

TEST_F(GridColumns, AutoSizeSharesTheWidthByWeight) {
    Weights = {{1, 1}, {2, 2}, {3, 1}};
    TStringGrid Grid;
    SetHead(Grid, {{QString(), 248}, {"A", 1}, {"B", 2}, {"C", 3}});
    Grid.resize(400, 200);
    Grid.show();
    Grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame takes part of the width, so the difference between grid and viewport is added to
    // get a viewport of exactly 430.
    Grid.resize(Grid.width() - Grid.viewport()->width() + 430, 200);
    ASSERT_EQ(Grid.viewport()->width(), 430);
    AutoSizeGridColumns(&Grid, sTrade);
    // The column with id 248 takes a fixed 30. The other 400 are shared 1 : 2 : 1, giving 100, 200
    // and 100.
    EXPECT_EQ((std::vector<int>{Grid.ColWidths(0), Grid.ColWidths(1), Grid.ColWidths(2), Grid.ColWidths(3)}),
              (std::vector<int>{30, 100, 200, 100}));

    // A hidden column takes no share; without any weight the columns share equally.
    Weights = {{1, 0}, {2, 0}, {3, 0}};
    Grid.HideColumn(2);
    AutoSizeGridColumns(&Grid, sTrade);
    EXPECT_EQ((std::vector<int>{Grid.ColWidths(0), Grid.ColWidths(1), Grid.ColWidths(2)}),
              (std::vector<int>{30, 200, 200}));

    // The popup's "Auto arrange" item decides; unticked, the user sizes the columns again.
    QMenu Popup;
    // A new checkable action is unticked, so AutoSizeGridColumns must leave the 77 set below alone
    // and hand the header back to the user.
    QAction* AutoArrange = Popup.addAction(CoAutoSize);
    AutoArrange->setCheckable(true);
    Grid.PopupMenu = &Popup;
    Grid.SetColWidths(1, 77);
    AutoSizeGridColumns(&Grid, sTrade);
    EXPECT_EQ(Grid.ColWidths(1), 77);
    EXPECT_EQ(Grid.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    SavePng(&Grid, QStringLiteral("autosize"));
}

TEST(ShareColumnWidths, EachColumnGetsItsRoomAndTheOthersShareTheRest) {
    struct Case {
        const char* What;
        std::vector<double> Weights;
        // Least width per column. A share below it is raised to it, and the columns still free
        // divide what is left. Skip is the index of a column that gets 0, or -1 for none.
        std::vector<int> Rooms;
        int Width;
        int Skip;
        std::vector<int> Widths;
    };
    // The case "a room met after another is fixed" needs more than one pass. The shares of 100 are
    // 20, 20 and 60; 20 is below the first room, so that column is fixed at 25. The 75 left give
    // 18.75 and 56.25, now below the second room of 19, which leaves 56 for the last column. One
    // pass would have found 20 enough for the second column.
    const Case Cases[] = {
        {"no rooms: by weight alone", {1, 2, 1}, {0, 0, 0}, 400, -1, {100, 200, 100}},
        {"every share suffices: by weight alone", {1, 2, 1}, {100, 200, 100}, 400, -1, {100, 200, 100}},
        {"the skipped column takes none", {0, 1, 2, 1}, {0, 0, 0, 0}, 400, 0, {0, 100, 200, 100}},
        {"narrow columns get their room", {1, 8, 1}, {60, 0, 60}, 400, -1, {60, 280, 60}},
        {"the last column keeps its room", {8, 1}, {0, 90}, 300, -1, {210, 90}},
        {"a room met after another is fixed", {2, 2, 6}, {25, 19, 0}, 100, -1, {25, 19, 56}},
        {"rooms wider than the grid: it scrolls", {1, 1}, {300, 300}, 400, -1, {300, 300}},
        // A last column of images and no weight ("Close") after texts that fill the grid.
        {"nothing left: the last column of no weight keeps its room",
         {1, 1, 0},
         {300, 300, 40},
         400,
         -1,
         {300, 300, 40}},
        {"rounding: halves to even, the last takes the rest", {1, 1, 1}, {0, 0, 0}, 100, -1, {33, 33, 34}},
        // 51.5 and 51.5 round to 52 each, one more than the 103 shared: the widest gives it back.
        {"rounded shares leave the last column its room", {1, 1, 0.1}, {0, 0, 50}, 153, -1, {51, 52, 50}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ShareColumnWidths(C.Weights, C.Rooms, C.Width, C.Skip), C.Widths) << C.What;
}

TEST_F(GridColumns, AutoSizeShowsNarrowColumnsWhole) {
    // A heavy free-text column beside account numbers and dates: the numbers are read, not hovered.
    Weights = {{1, 1}, {2, 1}, {3, 9}};
    TStringGrid Grid;
    SetHead(Grid, {{QStringLiteral("Account"), 1}, {QStringLiteral("Date"), 2},
                   {QStringLiteral("Additional parameters"), 3}});
    Grid.SetRowCount(3);
    for (int R = 1; R < 3; ++R) {
        Grid.SetCells(0, R, QStringLiteral("100000%1").arg(R));
        Grid.SetCells(1, R, QStringLiteral("2026.12.13 06:15:3%1").arg(R));
        Grid.SetCells(2, R, QStringLiteral("comment %1").arg(R));
    }
    Grid.resize(600, 160);
    Grid.show();
    // Widths depend on the real viewport and font, so the window has to be on screen before they
    // are worked out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    AutoSizeGridColumns(&Grid, sTrade);
    QApplication::processEvents();
    // ShownText is what fits into the cell, shortened if it must be, so equality means nothing is
    // cut. Row 0 takes the headers in as well.
    for (int C = 0; C < 3; ++C)
        for (int R = 0; R < 3; ++R)
            EXPECT_EQ(Grid.ShownText(C, R), Grid.Cells(C, R)) << "column " << C << " row " << R;
    EXPECT_GT(Grid.ColWidths(2), Grid.ColWidths(0) + Grid.ColWidths(1)) << "the heavy column keeps the rest";
    EXPECT_EQ(Grid.ColWidths(0) + Grid.ColWidths(1) + Grid.ColWidths(2), Grid.viewport()->width());
    SavePng(&Grid, QStringLiteral("autosize_narrow_whole"));

    // A text wider than a third of the grid is cut at that third, not let to crowd the others out.
    Grid.SetCells(1, 1, QString(200, QLatin1Char('8')));
    AutoSizeGridColumns(&Grid, sTrade);
    EXPECT_EQ(Grid.ColWidths(1), Grid.viewport()->width() / 3);
}

TEST_F(GridColumns, AutoSizedColumnsThatCannotFitScrollSideways) {
    TStringGrid Grid;
    std::vector<std::pair<QString, int>> Head;
    for (int ID = 1; ID <= 24; ++ID)
        Head.emplace_back(QStringLiteral("Column %1").arg(ID), ID);
    SetHead(Grid, Head);
    Grid.SetRowCount(3);
    for (int C = 0; C < 24; ++C)
        Grid.SetCells(C, 1, QStringLiteral("value %1").arg(C + 1));
    // 300 pixels for 24 columns are about 12 each, too few for the texts. The columns keep the
    // width they need and the header grows past the viewport.
    Grid.resize(300, 160);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    AutoSizeGridColumns(&Grid, sTrade);
    QApplication::processEvents();
    ASSERT_GT(Grid.horizontalHeader()->length(), Grid.viewport()->width()) << "the columns cannot fit";
    ASSERT_TRUE(Grid.horizontalScrollBar()->isVisible());
    Grid.horizontalScrollBar()->setValue(Grid.horizontalScrollBar()->maximum());
    const QRect Last = Grid.CellRect(23, 1);
    EXPECT_GE(Last.left(), 0);
    EXPECT_LE(Last.right(), Grid.viewport()->width()) << "the last column can be brought into view";
    SavePng(&Grid, QStringLiteral("autosize_scrolled"));

    // Wide enough again: the columns fit and the bar goes.
    Grid.resize(2400, 160);
    AutoSizeGridColumns(&Grid, sTrade);
    QApplication::processEvents();
    EXPECT_LE(Grid.horizontalHeader()->length(), Grid.viewport()->width());
    EXPECT_FALSE(Grid.horizontalScrollBar()->isVisible());
}

TEST_F(GridColumns, MenusFromHeaderAndToggles) {
    Captions = {{10, "Number"}, {11, "Name"}, {12, "Email"}};
    TStringGrid Grid;
    Grid.setObjectName(QStringLiteral("TradeGrid"));
    // Column 3 has id 12 and another header text than the caption of that id. The menu item is
    // later found by cWCTDeals, so the menu takes its texts from the headers.
    SetHead(Grid, {{QString(), 248}, {"Number", 10}, {"Name", 11}, {cWCTDeals, 12}});
    Grid.AddCheckBox(0, 0, false);
    std::vector<std::pair<TGridType, QString>> Clicks;
    GridServices().ColumnClick = [&](TGridType Type, QAction* Item) { Clicks.emplace_back(Type, MenuItemCaption(Item)); };
    std::vector<TGridType> Refreshed;
    GridServices().RefreshGrid = [&](TGridType Type) { Refreshed.push_back(Type); };

    QMenu Columns;
    BuildColumnsMenu(&Grid, &Columns, sTrade);
    // Four columns but three items: the check box column is not offered for hiding.
    ASSERT_EQ(Columns.actions().size(), 3);
    CheckColumnsMenu(&Grid, &Columns);
    QAction* Name = FindMenuItemByCaption(&Columns, QStringLiteral("Name"));
    ASSERT_NE(Name, nullptr);
    EXPECT_TRUE(Name->isChecked());
    // trigger() flips the tick of a checkable action before its handler runs, so the tick has to
    // be put back for ToggleColumnVisibility, which reads it as the state before the click.
    Name->trigger();
    ASSERT_EQ(Clicks.size(), 1u);
    EXPECT_EQ(Clicks[0].first, sTrade);
    EXPECT_TRUE(Name->isChecked()); // the handler sees the tick as before the click

    ToggleColumnVisibility(&Grid, Name, sTrade);
    EXPECT_TRUE(Grid.IsHiddenColumn(2));
    // Tag goes up by one when a column is hidden and down when it is shown again: 1, then 2,
    // unchanged by the refused toggle, then 1.
    EXPECT_EQ(Grid.Tag, 1);
    ToggleColumnVisibility(&Grid, FindMenuItemByCaption(&Columns, cWCTDeals), sTrade);
    EXPECT_EQ(Grid.ColCount(), 2);
    // Check box and one data column left: that column stays.
    ToggleColumnVisibility(&Grid, FindMenuItemByCaption(&Columns, QStringLiteral("Number")), sTrade);
    EXPECT_FALSE(Grid.IsHiddenColumn(1));
    EXPECT_EQ(Grid.Tag, 2);

    CheckColumnsMenu(&Grid, &Columns);
    EXPECT_FALSE(Name->isChecked());
    ToggleColumnVisibility(&Grid, Name, sTrade);
    EXPECT_FALSE(Grid.IsHiddenColumn(2));
    EXPECT_EQ(Grid.Tag, 1);
    // Three of the four toggles hid a column or were refused and one showed a column again, yet a
    // single refresh is logged.
    EXPECT_EQ(Refreshed, std::vector<TGridType>{sTrade});

    // Only options traded: the symbol columns without meaning leave the menu.
    GridServices().UseOnlyOptions = true;
    // Built into the same menu a second time. Two items show that the old ones were cleared first
    // and that the cWCTDeals item is gone.
    BuildColumnsMenu(&Grid, &Columns, sTrade);
    EXPECT_EQ(FindMenuItemByCaption(&Columns, cWCTDeals), nullptr);
    EXPECT_EQ(Columns.actions().size(), 2);
    BuildColumnsMenu(&Grid, &Columns, sOnline);
    EXPECT_NE(FindMenuItemByCaption(&Columns, cWCTDeals), nullptr);

    // Deals (options index 0) hidden in the trade grid is remembered.
    QWidget Window;
    Grid.setParent(&Window);
    RememberHiddenSymbolColumns(&Window);
    EXPECT_TRUE(WasColumnHidden(sTrade, 0));
    EXPECT_FALSE(WasColumnHidden(sSymbols, 0));
    EXPECT_FALSE(WasColumnHidden(sTrade, 1));
    // A widget deletes its children. Window is destroyed before Grid, as it was declared later, so
    // Grid must leave it or it would be destroyed twice.
    Grid.setParent(nullptr);
}

TEST_F(GridColumns, ListedColumnsKeepTheListOrder) {
    Captions = {{1, "Number"}, {2, "Name"}, {3, "Email"}, {4, "City"}};
    // Caption, then the column id, then a number for the alignment: "Email=3;1" gives id 3 and
    // right alignment, as checked below.
    const QStringList List = {"Number=1;0", "Name=2;0", "Email=3;1", "City=4;2"};
    TStringGrid Grid;
    SetHead(Grid, {{"Number", 1}, {"City", 4}});
    Grid.SetRowCount(2);
    Grid.SetCells(1, 1, QStringLiteral("Berlin"));

    QMenu Columns;
    BuildColumnsMenuFromList(List, &Columns, sCoveragePositions); // no list handler for this grid
    ASSERT_EQ(Columns.actions().size(), 4);
    CheckColumnsMenuByList(&Grid, List, &Columns);
    QAction* Email = FindMenuItemByCaption(&Columns, QStringLiteral("Email"));
    EXPECT_FALSE(Email->isChecked());
    EXPECT_TRUE(FindMenuItemByCaption(&Columns, QStringLiteral("City"))->isChecked());

    // The tick is off, so the column is added. Its place comes from the list: after "Number" and
    // before "City", with "Name" passed over because the grid does not have it. Tag falls by one
    // for the added column.
    ToggleListedColumn(&Grid, List, Email, sTrade);
    EXPECT_EQ(Heads(Grid), (QStringList{"Number", "Email", "City"}));
    EXPECT_EQ(Grid.Objects(1, 0).toInt(), 3);
    EXPECT_EQ(Grid.Alignments(1, 0), Qt::AlignRight);
    EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("Berlin")); // data moved with its column
    EXPECT_EQ(Grid.Tag, -1);

    // Ticked now, so the same call removes the column and Tag returns to 0.
    Email->setChecked(true);
    ToggleListedColumn(&Grid, List, Email, sTrade);
    EXPECT_EQ(Heads(Grid), (QStringList{"Number", "City"}));
    EXPECT_EQ(Grid.Tag, 0);
}

// --- totals rows ---

namespace {

// Hands the totals routines deals and deposits from plain lists. Indices are not checked, so a
// caller has to stay below the counts.
class TFakeTotals : public TReportTotalsSource {
public:
    std::vector<TTotalsDeal> Deals;
    std::vector<TTotalsDeposit> Deposits;
    std::map<QString, std::vector<int>> Filters;

    int DealCount() const override { return int(Deals.size()); }
    TTotalsDeal Deal(int I) const override { return Deals[size_t(I)]; }
    int DepositCount() const override { return int(Deposits.size()); }
    TTotalsDeposit Deposit(int I) const override { return Deposits[size_t(I)]; }
    bool HasFilter(const QString& Caption) const override { return Filters.count(Caption) > 0; }
    // at() throws for an unknown caption, so HasFilter must be asked first. FilterAndEdgeCases
    // tries this with the filter "Nobody".
    bool FilterHoldsAccount(const QString& Caption, int TraderID) const override {
        const auto& IDs = Filters.at(Caption);
        return std::find(IDs.begin(), IDs.end(), TraderID) != IDs.end();
    }
};

TTotalsDeal Deal(int Trader, TDateTime Closed, double Profit, double Volume, double Swap = 0, double Commission = 0) {
    TTotalsDeal D;
    D.TraderID = Trader;
    D.CloseDate = Closed;
    D.Profit = Profit;
    D.Volume = Volume;
    D.Swap = Swap;
    D.Commission = Commission;
    // Ten pips per deal, so the pips sum shows how many deals were counted: 20.00 means two.
    D.Pips = 10;
    return D;
}

} // namespace

class GridTotals : public TGridTest {
protected:
    // The base goes first, then the locale, so that the sums are written with a point. Four rows
    // are the header, two data rows and the totals row.
    void SetUp() override {
        TGridTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetHead(Grid, {{"Number", 1}, {"Type", 2}, {"Profit", 3}});
        Grid.SetRowCount(4);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        TGridTest::TearDown();
    }
    TStringGrid Grid;
    TFakeTotals Data;
};

TEST_F(GridTotals, DealsRowSumsTheAccountsDealsInThePeriod) {
    // The period leaves its start out and takes its end in: a close date of 5.0 does not count,
    // one of 20.0 does. That leaves two deals with 5.006 - 2.5 = 2.506, shown as 2.51, and volume
    // 1 + 0.5 = 1.50. The second "Profit" in the text is the pips sum.
    Data.Deals = {Deal(7, 10.0, 5.006, 1, 0.5, -1), Deal(7, 20.0, -2.5, 0.5), // counted
                  Deal(7, 5.0, 100, 1),    // closed exactly at the start: not counted
                  Deal(7, 25.0, 100, 1),   // after the end
                  Deal(8, 15.0, 100, 1)};  // another account
    TShowResult Show;
    Show.Profit = Show.Svop = Show.Comission = true;
    TSettings Settings;
    Settings.StartDate = 5.0;
    Settings.EndDate = 20.0;
    // The 2 is the number of data rows, so the totals go to row 3, after the header and the data,
    // and a row already there is written over instead of added.
    AddReportTotalsRow(Show, true, true, &Grid, Settings, 7, 2, Data);
    ASSERT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.FullCell(2, 3), QRect(0, 3, 3, 1));
    const QString Text = Grid.Cells(0, 3);
    EXPECT_EQ(Text, QStringLiteral("Profit: 2.51    Profit: 20.00    Swap: 0.50    Commission: -1.00    "
                                   "Volume: 1.50    "));
    const TGridCell Cell = Grid.Cell(0, 3);
    // The one coloured run covers the amount and not its label: "Profit: " is eight characters, so
    // the run starts at 8 and has length 4.
    ASSERT_EQ(Cell.Highlights.size(), 1);
    EXPECT_EQ(Text.mid(Cell.Highlights[0].Start, Cell.Highlights[0].Length), QStringLiteral("2.51"));
    EXPECT_EQ(Cell.Highlights[0].Color, QColor(0x12, 0x7E, 0x40));
    EXPECT_EQ(Grid.Colors(1, 3), ColorFromTColor(cTotalsRowColor));
    EXPECT_TRUE(Text.indexOf(QLatin1Char('<')) < 0); // no markup in cell text

    GridServices().UseBonuses = true;
    Show = TShowResult();
    Show.Result = true; // only makes the row appear
    Data.Deals = {Deal(7, 10.0, 3, 1), Deal(7, 11.0, -3, 1)};
    AddReportTotalsRow(Show, true, false, &Grid, Settings, 7, 2, Data);
    EXPECT_EQ(Grid.Cells(0, 3), QStringLiteral("Spent bonuses: 0.00    Volume: 2.00    "));
    Show.Profit = true;
    AddReportTotalsRow(Show, true, false, &Grid, Settings, 7, 2, Data);
    EXPECT_EQ(Grid.Cell(0, 3).Highlights.value(0).Color, QColor(Qt::black)); // a zero sum in black
}

TEST_F(GridTotals, FilterAndEdgeCases) {
    // Profits of 1, 2 and 4 make each sum tell which accounts went in: 5 can come from accounts 1
    // and 3 alone. Account 0 is passed, so the filter does the choosing.
    Data.Deals = {Deal(1, 10.0, 1, 1), Deal(2, 10.0, 2, 1), Deal(3, 10.0, 4, 1)};
    Data.Filters[QStringLiteral("VIP")] = {1, 3};
    TShowResult Show;
    Show.Profit = true;
    TSettings Settings;
    Settings.Usefilter = true;
    Settings.CaptionFilter = QStringLiteral("VIP");
    Settings.EndDate = 30.0;
    AddReportTotalsRow(Show, true, false, &Grid, Settings, 0, 2, Data);
    EXPECT_TRUE(Grid.Cells(0, 3).startsWith(QStringLiteral("Profit: 5.00")));

    // An unknown filter lets no account through, rather than letting all through. The row stays,
    // so the grid keeps its shape.
    Settings.CaptionFilter = QStringLiteral("Nobody");
    AddReportTotalsRow(Show, true, false, &Grid, Settings, 0, 2, Data);
    EXPECT_EQ(Grid.RowCount(), 4); // present but empty
    EXPECT_TRUE(Grid.IsMergedCell(0, 3));
    EXPECT_EQ(Grid.Cells(0, 3), QString());

    AddReportTotalsRow(TShowResult(), true, true, &Grid, Settings, 0, 5, Data); // nothing wanted
    EXPECT_EQ(Grid.RowCount(), 4);
    AddReportTotalsRow(Show, true, true, &Grid, Settings, 0, -3, Data); // nonsense count
    EXPECT_EQ(Grid.RowCount(), 4);
}

TEST_F(GridTotals, DepositsRow) {
    auto Deposit = [](int Trader, double Amount, int Status, TDateTime When) {
        TTotalsDeposit D;
        D.TraderID = Trader;
        D.Equity = Amount;
        D.Status = Status;
        D.OperationDate = When;
        return D;
    };
    // Status 0 counts as funds and 2 as bonuses. Both ends of the period count here, unlike for
    // deals: 20 is the end and 5 the start. Funds are 100 + 5 = 105, bonuses 50, together 155; the
    // withdrawal of -30 brings the sum to 125. The amount of 0, the date 21 and account 8 add
    // nothing.
    Data.Deposits = {Deposit(7, 100, 0, 10), Deposit(7, 50, 2, 10), Deposit(7, 0, 0, 10), Deposit(7, -30, 0, 20),
                     Deposit(7, 1000, 0, 21), Deposit(8, 1000, 0, 10), Deposit(7, 5, 0, 5)};
    AddDepositTotalsRow(&Grid, 1, 7, 20, 5, Data);
    EXPECT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(Grid.Cells(0, 2), QStringLiteral("Sum: 125.00    \u0422otal deposit / funds / bonuses: 155.00 / "
                                               "105.00 / 50.00    Withdraw: -30.00    "));
}

TEST_F(GridTotals, TotalsCellStyleAndMoneyFormat) {
    Grid.SetRowCount(3);
    // The merge from column 0 is what makes a row a totals row for the styling; the one from
    // column 1 must leave the brush as it was.
    Grid.MergeCells(0, 2, 3, 1);
    Grid.MergeCells(1, 1, 2, 1);
    QFont Font;
    QColor Brush(Qt::white);
    StyleTotalsRowCell(&Grid, 1, 1, Font, Brush); // merge not from column 0
    EXPECT_EQ(Brush, QColor(Qt::white));
    // Cell 2 lies inside the merge and is not its base, and it has to be styled too.
    StyleTotalsRowCell(&Grid, 2, 2, Font, Brush);
    EXPECT_EQ(Brush, ColorFromTColor(cTotalsCellColor));
    EXPECT_TRUE(Font.bold());

    TFormatSettings Format;
    GetDepositFormatSettings(QStringLiteral("EUR"), Format);
    EXPECT_EQ(Format.CurrencyFormat, 3);
    EXPECT_EQ(Format.NegCurrFormat, 8);
    EXPECT_EQ(Format.CurrencyString, QStringLiteral("EUR"));
    // Format still holds EUR from the call before, so an empty currency has to overwrite it.
    GetDepositFormatSettings(QString(), Format);
    EXPECT_EQ(Format.CurrencyString, QString());
}
