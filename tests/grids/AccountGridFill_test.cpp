// The account grid fills against a small model: columns found by caption, the row writers'
// texts, colours and images, search highlights as ranges, and the rows a quote refreshes.

#include "Grids_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/LogUnit.h"
#include "grids/AccountGridFill.h"
#include "grids/GridCells.h"
#include "grids/SymbolGridFill.h"
#include "model/Structure.h"

#include <QApplication>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

using namespace Structure;

namespace {

// Money as the grids write it: two decimals, no thousands separator.
QString Money(double Value) {
    // A default-built QLocale takes the default locale of that moment, so the expected text
    // follows a test that calls QLocale::setDefault. The option below is set on this copy and
    // leaves the default as it is.
    QLocale L;
    L.setNumberOptions(QLocale::OmitGroupSeparator);
    return L.toString(Value, 'f', 2);
}

// mkpath also creates missing parent folders and succeeds when the folder is there already. The
// pictures are for people to look at; the tests do not read them back.
void SavePng(QWidget* Widget, const QString& Name) {
    QDir().mkpath(TestPaths::Artifacts());
    Widget->grab().save((TestPaths::Artifacts() + QStringLiteral("/")) + Name + QStringLiteral(".png"));
}

// Holds a model with two groups and two symbols, and a row context that points into it. Tests add
// the accounts they need and either format rows directly or hand a copy of the context to a fill.
class AccountGridFillTest : public ::testing::Test {
protected:
    AccountGridFillTest() {
        // Widgets need an application object, so it is made here, before a test body builds its
        // first grid.
        EnsureGridsApplication();
        auto* Real = new TGroup;
        Real->ID = 1;
        Real->Name = QStringLiteral("Real-USD");
        // This flag makes group 1 the one that trades in money. Group 2 leaves it at its default
        // and serves the tests as the lots group.
        Real->TradingInMoney = true;
        Data.Groups()->Add(Real);
        auto* Demo = new TGroup;
        Demo->ID = 2;
        Demo->Name = QStringLiteral("Demo");
        Data.Groups()->Add(Demo);
        // Add hands back the symbol it was given, and the fixture keeps the pointer so that tests
        // can name the symbol or send it quotes.
        Euro = Data.Symbols()->Add(new TSymbol);
        Euro->SetSymbolName(QStringLiteral("EURUSD"));
        Gold = Data.Symbols()->Add(new TSymbol);
        Gold->SetSymbolName(QStringLiteral("XAUUSD"));
        // The context holds pointers to members of the fixture. A copy of it therefore still sees
        // accounts, settings and ticks changed later in the test.
        Context.Data = &Data;
        Context.CheckBoxes = &Checked;
    }

    // A null Group is allowed: it makes the account without a group that the fills have to leave
    // out.
    TTrader* Account(int ID, TGroup* Group, const QString& Surname, const QString& Name = QString()) {
        TTrader* T = Data.MainFilter()->AddTrader(ID);
        T->Group = Group;
        T->Surname = Surname;
        T->Name = Name;
        return T;
    }
    // Sets just the owner, the symbol and a volume, with no prices: enough for tests that ask who
    // holds a symbol, not for those that check figures.
    void OpenPosition(TTrader* T, int ID, TSymbol* Symbol) {
        auto* P = new TPosition(ID);
        P->Client = T;
        P->Symbol = Symbol;
        P->Volume = 1;
        // The name reads like a question, but this call is how the position gets into the
        // account's list.
        T->Positions->IsPositionAdded(P);
    }
    // The captions are all that the column lookup has to go by, so their order here decides the
    // indexes a test sees.
    static void SetHead(TStringGrid& Grid, const QStringList& Captions) {
        Grid.SetAllColCount(int(Captions.size()));
        for (int I = 0; I < Captions.size(); ++I)
            Grid.SetCells(I, 0, Captions[I]);
    }
    // Collects a row as the grid holds it, in the same form that the row formatters fill, so the
    // two can be compared cell by cell.
    QVector<TGridCell> Row(TStringGrid& Grid, int ARow) {
        QVector<TGridCell> Cells;
        for (int I = 0; I < Grid.AllColCount(); ++I)
            Cells.append(Grid.Cell(I, ARow));
        return Cells;
    }

    TData Data;
    TSymbol* Euro = nullptr;
    TSymbol* Gold = nullptr;
    QHash<int, bool> Checked;
    TAccountRowContext Context;
};

// The tests below use fixed positions in this list: 0 the check box, 1 the number, 2 the full
// name, 3 the group, 4 the deposit, 5 the bonuses, 6 the deals, 7 the leverage, 8 the equity and 9
// the balance. Inserting a caption shifts those that follow.
const QStringList TradeHead() {
    return {QString(),  cWCTOperationNumberOperation,   cWCTAccountListFormFIO,
            cMGroup,    cWCTOperationDepositInputMoney, cWCTBonusInOut,
            cWCTDeals,  cWCTAccountListFormLeverage,    cWCTAccountListFormEquity,
            cWCTBalance};
}

} // namespace

TEST_F(AccountGridFillTest, ColumnsAreFoundByCaptionAndAMissingColumnIsLeftOut) {
    TStringGrid Grid;
    SetHead(Grid, {QString(), cWCTOperationNumberOperation, cMGroup, cWCTAccountListFormFIO,
                   cWCTAccountListFormEmail});
    TRegistrationGridIndexes I;
    I.Init(&Grid);
    EXPECT_EQ(I.NumberIndex, 1);
    EXPECT_EQ(I.GroupIndex, 2);
    EXPECT_EQ(I.NameIndex, 3);
    EXPECT_EQ(I.EMailIndex, 4);
    // The head has no column for the city or the comment, and -1 records that. The row writer
    // below has to skip such values: the account does have a city.
    EXPECT_EQ(I.CityIndex, -1);
    EXPECT_EQ(I.CommentIndex, -1);

    TTrader* T = Account(7, Data.Groups()->GetByID(2), QStringLiteral("Smith"), QStringLiteral("John"));
    T->City = QStringLiteral("Riga");
    T->Email = QStringLiteral("js@example.com");
    Grid.SetRowCount(3);
    int RowNo = 1;
    DrawRegistrationGrid(&Grid, T, RowNo, I, Context);
    // The row number is passed by reference and moves on by one after a row is written, so a
    // caller can draw accounts one after another.
    EXPECT_EQ(RowNo, 2);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("7"));
    EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("Demo"));
    EXPECT_EQ(Grid.Cells(4, 1), QStringLiteral("js@example.com"));
    EXPECT_TRUE(Grid.HasCheckBox(0, 1));

    // The column moved: the next lookup follows it.
    Grid.MoveColumn(4, 1);
    // The indexes are a snapshot taken by Init and do not follow the grid by themselves. The email
    // column went from 4 to 1, and a second Init is what finds it there.
    I.Init(&Grid);
    EXPECT_EQ(I.EMailIndex, 1);
}

TEST_F(AccountGridFillTest, AnAccountWithoutGroupWritesNothingAndKeepsTheRow) {
    TStringGrid Grid;
    SetHead(Grid, TradeHead());
    Grid.SetRowCount(3);
    TTradeGridIndexes I;
    I.Init(&Grid);
    TTrader* Orphan = Account(5, nullptr, QStringLiteral("Nobody"));
    TTrader* T = Account(6, Data.Groups()->GetByID(1), QStringLiteral("Doe"));
    int RowNo = 1;
    // Neither an account without a group nor a null account moves the row number on. The next real
    // account then takes row 1, and no blank row is left between accounts.
    DrawTradeGrid(&Grid, Orphan, RowNo, I, Context);
    DrawTradeGrid(&Grid, nullptr, RowNo, I, Context);
    EXPECT_EQ(RowNo, 1);
    EXPECT_TRUE(Grid.Cells(1, 1).isEmpty());
    DrawTradeGrid(&Grid, T, RowNo, I, Context);
    EXPECT_EQ(RowNo, 2);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("6"));
}

TEST_F(AccountGridFillTest, TradeRowWritesMoneyLeverageDealsAndTheTradeModeImage) {
    TStringGrid Grid;
    SetHead(Grid, TradeHead());
    TTradeGridIndexes I;
    I.Init(&Grid);
    // Balance is the last of the ten captions, so a right answer here means the lookup got through
    // the whole head.
    EXPECT_EQ(I.Balance, 9);
    TTrader* T = Account(42, Data.Groups()->GetByID(1), QStringLiteral("Doe"));
    T->CurrentSums.SumInput = 1234.5;
    T->CurrentSums.SumInputBonus = 10;
    T->CurrentSums.SumOutputBonus = 2.25;
    T->CurrentSums.SumHistory = 100;
    T->CurrentSums.SumOptionDeals = 7;
    T->Leverage = 100;

    // UseOptions and the server's setting are switched together, and each case lists the deals
    // text and the group image it should give.
    struct TCase {
        bool UseOptions, ServerTradeInMoney;
        QString Deals;
        int Image;
    };
    // Without options the deals cell adds the option deals to the history, 100 + 7 = 107; with
    // options it shows the history alone, 100. The group's image needs the server's setting as
    // well: with it off there is none (-1), although the group trades in money.
    for (const TCase& C :
         {TCase{false, false, Money(107), -1}, TCase{true, true, Money(100), cImageTradingInMoney}}) {
        SCOPED_TRACE(C.UseOptions);
        Context.UseOptions = C.UseOptions;
        Data.ServerMainSettingsInfo.TradeInMoney = C.ServerTradeInMoney;
        // New cells for each case, so a text or image from the case before cannot pass for this
        // one's result.
        QVector<TGridCell> Cells(Grid.AllColCount());
        ASSERT_TRUE(FormatTradeRow(T, I, Context, Cells));
        EXPECT_EQ(Cells[4].Text, Money(1234.5));
        EXPECT_TRUE(Cells[4].Alignment & Qt::AlignRight);
        // Two sums share this cell, bonus paid in before bonus paid out, each written as money: 10
        // and 2.25 with a slash between them.
        EXPECT_EQ(Cells[5].Text, Money(10) + "/" + Money(2.25));
        EXPECT_EQ(Cells[6].Text, C.Deals);
        EXPECT_EQ(Cells[7].Text, QStringLiteral("1:100"));
        EXPECT_EQ(Cells[3].Text, QStringLiteral("Real-USD"));
        EXPECT_EQ(Cells[3].ImageIndex, C.Image);
    }
    // A lots group shows the other image.
    T->Group = Data.Groups()->GetByID(2);
    // The server's setting is still on from the last case above, so the group's own flag alone
    // decides which image is shown here.
    QVector<TGridCell> Cells(Grid.AllColCount());
    ASSERT_TRUE(FormatTradeRow(T, I, Context, Cells));
    EXPECT_EQ(Cells[3].ImageIndex, cImageTradingInLots);
}

TEST_F(AccountGridFillTest, MoneyHasTwoDecimalsAndKeepsItsCentsAtAnySize) {
    const QLocale L;
    EXPECT_EQ(MoneyText(0), Money(0));
    // The third decimal is rounded away: .891 becomes .89, and the minus sign stays.
    EXPECT_EQ(MoneyText(-1234567.891), Money(-1234567.89));
    EXPECT_FALSE(MoneyText(1234567.0).contains(L.groupSeparator()));
    // Fourteen significant digits, which a double can still hold, so the final cent has to appear.
    EXPECT_EQ(MoneyText(123456789012.01), Money(123456789012.01));
    // A sum this large must still be written out in digits and not switch to exponent notation.
    EXPECT_FALSE(MoneyText(10000000000000.01).contains(QLatin1Char('E'), Qt::CaseInsensitive));
}

TEST_F(AccountGridFillTest, OnlineRowColoursTheStatusAndHidesTheLogoutOfAnOnlineAccount) {
    TStringGrid Grid;
    SetHead(Grid, {QString(), cWCTOperationNumberOperation, cWCTTraderOnlineStatus, cWCTTraderLogoutDate,
                   cCIFDateRegistration, cWCTAccountListFormCurrentIP});
    TOnlineGridIndexes I;
    I.Init(&Grid);
    TTrader* T = Account(3, Data.Groups()->GetByID(2), QStringLiteral("Roe"));
    T->LogoutDate = 46000.5;
    // A date is a count of days with the time as its fraction: day 46000 is 9 December 2025 and
    // .25 of a day is 06:00, which gives the text expected below.
    T->RegistrationDate = 46000.25;
    for (const bool Online : {false, true}) {
        SCOPED_TRACE(Online);
        T->SetOnlineStatus(Online);
        // The field may hold several entries split by commas, with blanks round them. The cell
        // shows the first one, trimmed.
        T->IP = QStringLiteral(" 10.0.0.1 , 10.0.0.2");
        QVector<TGridCell> Cells(Grid.AllColCount());
        ASSERT_TRUE(FormatOnlineRow(T, I, Context, Cells));
        EXPECT_EQ(Cells[2].Text, Online ? QStringLiteral("Online") : QStringLiteral("Offline"));
        EXPECT_EQ(Cells[2].FontColor, ColorFromTColor(Online ? cOnlineFontColor : cOfflineFontColor));
        // The logout cell is empty exactly when the account is online. The stored logout date is
        // the same in both passes, so it is the status that hides it.
        EXPECT_EQ(Cells[3].Text.isEmpty(), Online);
        EXPECT_EQ(Cells[4].Text, QStringLiteral("09.12.25 06:00"));
        EXPECT_EQ(Cells[5].Text, QStringLiteral("10.0.0.1"));
    }
}

// The date-time cells write the hours, minutes and seconds apart with the locale's time separator,
// as the symbols tab writes its quote times; a value that is no date leaves the cell empty.
TEST_F(AccountGridFillTest, DateTimeCellsTakeTheLocalesTimeSeparator) {
    TStringGrid Grid;
    SetHead(Grid, {QString(), cWCTOperationNumberOperation, cCIFDateRegistration, cWCTTraderAuthorizationDate});
    TRegistrationGridIndexes Registration;
    Registration.Init(&Grid);
    TOnlineGridIndexes Online;
    Online.Init(&Grid);
    TTrader* T = Account(3, Data.Groups()->GetByID(2), QStringLiteral("Roe"));
    // Built from a calendar date and time, so the expected texts can be read straight off: 25
    // December 2025, 12:30.
    const TDateTime Christmas = DateTimeUnit::ToDateTime(QDateTime(QDate(2025, 12, 25), QTime(12, 30)));
    const struct {
        const char* Locale;
        const char *Long, *Short, *Seconds;
    } Cases[] = {
        {"C", "25.12.2025 12:30", "25.12.25 12:30", "25.12.2025 12:30:00"},
        {"fi_FI", "25.12.2025 12.30", "25.12.25 12.30", "25.12.2025 12.30.00"},
        {"de_DE", "25.12.2025 12:30", "25.12.25 12:30", "25.12.2025 12:30:00"},
    };
    // The default locale belongs to the whole process. It is remembered here and put back at the
    // end, or later tests would write their numbers in the last locale of the table.
    const QLocale Before;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Locale);
        QLocale::setDefault(QLocale(QLatin1String(C.Locale)));
        T->RegistrationDate = Christmas;
        T->AuthorizationDate = Christmas;
        QVector<TGridCell> Cells(Grid.AllColCount());
        ASSERT_TRUE(FormatRegistrationRow(T, Registration, Context, Cells));
        EXPECT_EQ(Cells[2].Text, QLatin1String(C.Long)) << "registration grid";
        // The other grid's formatter starts from empty cells, so that a text left by the
        // registration row cannot stand in for a missing one.
        Cells = QVector<TGridCell>(Grid.AllColCount());
        ASSERT_TRUE(FormatOnlineRow(T, Online, Context, Cells));
        EXPECT_EQ(Cells[2].Text, QLatin1String(C.Short)) << "online grid, two-digit year";
        EXPECT_EQ(Cells[3].Text, QLatin1String(C.Long)) << "online grid, authorization";
        EXPECT_EQ(GridCells::DateTimeWithSeconds(Christmas), QLatin1String(C.Seconds));
        // section with a start of 1 returns what follows the first blank, the time part. Just the
        // times are compared, since the two functions need not write the date alike.
        EXPECT_EQ(FormatQuoteTime(Christmas).section(QLatin1Char(' '), 1),
                  QString::fromLatin1(C.Seconds).section(QLatin1Char(' '), 1))
            << "the symbols tab's time";
        // Neither value stands for a day of the calendar. NaN fails comparisons, so a plain range
        // check can let it through, and 1e300 is far too big to convert to a day number.
        for (const TDateTime NoDate : {std::numeric_limits<double>::quiet_NaN(), 1e300}) {
            EXPECT_TRUE(GridDateTimeText(NoDate).isEmpty()) << NoDate;
            EXPECT_TRUE(GridCells::DateTimeWithSeconds(NoDate).isEmpty()) << NoDate;
        }
    }
    QLocale::setDefault(Before);
}

TEST_F(AccountGridFillTest, ATickedAccountGetsItsBoxTickedAndTheCheckedColour) {
    TStringGrid Grid;
    SetHead(Grid, TradeHead());
    TTradeGridIndexes I;
    I.Init(&Grid);
    TTrader* T = Account(9, Data.Groups()->GetByID(2), QStringLiteral("Poe"));
    // Ticks are stored by account ID, not by row, so they stay with the account when rows move.
    Checked.insert(9, true);
    QVector<TGridCell> Cells(Grid.AllColCount());
    ASSERT_TRUE(FormatTradeRow(T, I, Context, Cells));
    // 2 is a ticked box and 1 an empty one.
    EXPECT_EQ(Cells[0].CheckBox, 2);
    // The colour is set on the whole row, including cells without a text.
    for (const TGridCell& C : Cells)
        EXPECT_EQ(C.Color, ColorFromTColor(cCheckedRowColor));
    // Inserting under an existing key replaces its value. An entry that says false has to count
    // the same as no entry at all.
    Checked.insert(9, false);
    QVector<TGridCell> Plain(Grid.AllColCount());
    ASSERT_TRUE(FormatTradeRow(T, I, Context, Plain));
    EXPECT_EQ(Plain[0].CheckBox, 1);
    // An invalid colour means that the cell has none of its own.
    EXPECT_FALSE(Plain[1].Color.isValid());
}

// Search highlights: at most one range, the search text taken literally.
TEST(SearchHighlight, MarksTheFirstMatchAsARange) {
    // The three flags go to the function in this order. Matching ignores case, and Start counts
    // characters from 0: for "xx sm" in "John Smith" the first word is not found, so the range is
    // the "Sm" at 5, two characters long. With Exact set a part is not enough, and "smi" marks
    // nothing.
    struct TCase {
        const char* Search;
        const char* Cell;
        bool Exact, ByWords, WholeWord;
        int Start, Length; // -1: no range
    } Cases[] = {
        {"jo sm", "John Smith", false, false, true, 0, 2}, // the first searched word that occurs
        {"xx sm", "John Smith", false, false, true, 5, 2},
        {"smith", "John Smith", true, false, true, 5, 5}, // a whole word in exact mode
        {"smi", "John Smith", true, false, true, -1, 0},
        {"024", "10245", true, true, false, 1, 3}, // numbers are searched by words
        {"js@example.com", "JS@example.com", true, false, false, 0, 14},
        {"js@example", "js@example.com", true, false, false, -1, 0},
        {"(jr", "John (Jr) Smith", false, false, true, 5, 3}, // "(" is a character
        {"(Jr)", "John (Jr) Smith", true, false, true, 5, 4},
        {"a+b", "xa+by", false, false, false, 1, 3},
        {"[", "a[b", true, false, true, 1, 1},
        {"<b>", "<b>Bold</b> Ltd", false, false, false, 0, 3}, // markup is plain text
        {"", "John", false, false, false, -1, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Search);
        const QVector<THighlight> R = AddSearchHighlight(
            QString::fromUtf8(C.Search), QString::fromUtf8(C.Cell), C.Exact, C.ByWords, C.WholeWord);
        // Cases without a match end here, as there is no range to look into.
        if (C.Start < 0) {
            EXPECT_TRUE(R.isEmpty());
            continue;
        }
        // One range even when several searched words occur: "jo sm" marks "Jo" and leaves "Sm"
        // plain.
        ASSERT_EQ(R.size(), 1);
        EXPECT_EQ(R[0].Start, C.Start);
        EXPECT_EQ(R[0].Length, C.Length);
        EXPECT_EQ(R[0].Color, ColorFromTColor(cSearchHighlightColor));
        EXPECT_TRUE(R[0].Bold);
    }
    const QVector<THighlight> S = AddSubstringHighlight(QStringLiteral("usd"), QStringLiteral("EURUSD"));
    // The plain substring search ignores case too: "usd" is found in "EURUSD" from position 3.
    ASSERT_EQ(S.size(), 1);
    EXPECT_EQ(S[0].Start, 3);
}

TEST_F(AccountGridFillTest, SearchedNamesAreHighlightedAndNoRowGoesMissing) {
    TStringGrid Grid;
    Grid.resize(900, 300);
    SetHead(Grid, TradeHead());
    TAccountGridFill Fill(&Grid, sTrade);
    Account(1, Data.Groups()->GetByID(1), QStringLiteral("Smith"), QStringLiteral("<b>John</b> (Jr)"));
    Account(2, Data.Groups()->GetByID(2), QStringLiteral("Brown"), QStringLiteral("Ann"));
    // The context is copied, so the search settings below change the fill's own copy and leave the
    // fixture's as it was.
    Fill.Context = Context;
    Fill.Context.SearchText = QStringLiteral("(J");
    Fill.Context.SearchFields.IsOnFullName = true;
    Fill.Context.SearchFields.IsExactMatch = true;
    EXPECT_EQ(Fill.Fill({1, 2}), 2);
    ASSERT_EQ(Grid.RowCount(), 3);
    // A copy of the cell, taken before the next search. Its text stays the same, so it can still
    // tell below where the match should start.
    const TGridCell Name = Grid.Cell(2, 1);
    EXPECT_TRUE(Name.Text.contains(QStringLiteral("<b>John</b>")));
    EXPECT_TRUE(Name.Highlights.isEmpty()); // "(J" is no whole word in exact mode
    EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral("2"));
    Fill.Context.SearchText = QStringLiteral("(Jr");
    // A new search text needs no new fill: a refresh formats the rows in view again, and they then
    // read the changed context.
    Grid.RefreshVisibleRows();
    ASSERT_EQ(Grid.Cell(2, 1).Highlights.size(), 1);
    EXPECT_EQ(Grid.Cell(2, 1).Highlights[0].Start, int(Name.Text.indexOf(QStringLiteral("(Jr"))));
    EXPECT_EQ(Grid.Cell(2, 1).Highlights[0].Length, 3);
    Grid.show();
    SavePng(&Grid, QStringLiteral("grids_trade_search"));
}

TEST_F(AccountGridFillTest, FillKeepsOnlyLiveAccountsWithAGroupInTheGivenOrder) {
    TStringGrid Grid;
    SetHead(Grid, TradeHead());
    TAccountGridFill Fill(&Grid, sTrade);
    Fill.Context = Context;
    Account(10, Data.Groups()->GetByID(1), QStringLiteral("A"));
    Account(11, nullptr, QStringLiteral("B"));
    Account(12, Data.Groups()->GetByID(2), QStringLiteral("C"));
    // Of the four IDs, 11 has no group and 99 is no account, so two rows remain. They keep the
    // order of the list, 12 before 10, not the order of the numbers.
    EXPECT_EQ(Fill.Fill({12, 11, 99, 10}), 2);
    EXPECT_EQ(Grid.RowKeys(), (QVector<qint64>{12, 10}));
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("12"));
    // An account freed after the fill leaves an empty row, never half of one.
    Data.MainFilter()->Delete(12);
    // Row 1 still carries key 12 after the account is gone. The refresh has to look the account up
    // again by its ID; a pointer kept from the fill would now be dangling.
    Grid.RefreshVisibleRows();
    for (int ACol = 0; ACol < Grid.AllColCount(); ++ACol)
        EXPECT_TRUE(Grid.Cells(ACol, 1).isEmpty() && !Grid.HasCheckBox(ACol, 1)) << ACol;
}

// A refresh hands the fill the same IDs again: whatever changed in between, the rows are those a
// first fill of the model as it stands would give.
TEST_F(AccountGridFillTest, ARefreshOfTheSameIDsFollowsEveryChangeOfTheAccounts) {
    const auto AccountOf = [](TData& D, int ID) { return D.MainFilter()->GetTraderByID(ID); };
    // A group ID of 0 makes an account without a group.
    const auto AddAccount = [](TData& D, int ID, int GroupID) {
        D.MainFilter()->AddTrader(ID)->Group = GroupID ? D.Groups()->GetByID(GroupID) : nullptr;
    };
    // The expected keys are written out by hand, so the second fill is checked against known rows
    // and not against another run of the same code.
    const struct {
        const char* Change;
        std::function<void(TData&)> Apply;
        QVector<qint64> Expected;
    } Cases[] = {
        {"nothing", [](TData&) {}, {12, 10, 13}},
        {"a position opened",
         [&](TData& D) {
             auto* P = new TPosition(1);
             P->Client = AccountOf(D, 10);
             P->Volume = 1;
             AccountOf(D, 10)->Positions->IsPositionAdded(P);
         },
         {12, 10, 13}},
        {"a missing account added", [&](TData& D) { AddAccount(D, 99, 1); }, {12, 99, 10, 13}},
        {"an account given a group",
         [&](TData& D) { AccountOf(D, 11)->Group = D.Groups()->GetByID(2); },
         {12, 11, 10, 13}},
        {"an account's group taken away", [&](TData& D) { AccountOf(D, 10)->Group = nullptr; }, {12, 13}},
        {"an account deleted", [](TData& D) { D.MainFilter()->Delete(12); }, {10, 13}},
        {"a group freed",
         [](TData& D) { D.Groups()->DeleteFromObjectListByID(QStringLiteral("2")); },
         {10, 13}},
    };
    for (const auto& Case : Cases) {
        // Each case changes its own model, so that a deleted account or group does not carry over
        // to the next.
        TData D;
        D.Groups()->Add(new TGroup(1))->Name = QStringLiteral("Real");
        D.Groups()->Add(new TGroup(2))->Name = QStringLiteral("Demo");
        AddAccount(D, 10, 1);
        AddAccount(D, 11, 0);
        AddAccount(D, 12, 2);
        AddAccount(D, 13, 1);
        TStringGrid Grid;
        SetHead(Grid, TradeHead());
        TAccountGridFill Fill(&Grid, sTrade);
        Fill.Context.Data = &D;
        // Out of these five, 11 starts without a group and 99 does not exist, which leaves 12, 10
        // and 13 for the first fill.
        const QVector<qint64> IDs{12, 11, 99, 10, 13};
        ASSERT_EQ(Fill.Fill(IDs), 3);
        Case.Apply(D);
        // The list is the same as before, so comparing IDs alone cannot tell that rows are out of
        // date. Freeing group 2, for example, has to drop account 12, which belonged to it, and
        // leave 10 and 13.
        EXPECT_EQ(Fill.Fill(IDs), int(Case.Expected.size())) << Case.Change;
        EXPECT_EQ(Grid.RowKeys(), Case.Expected) << Case.Change;
    }
}

TEST_F(AccountGridFillTest, AQuoteRefreshesTheRowsInViewOnlyForAccountsHoldingTheSymbol) {
    TStringGrid Grid;
    Grid.resize(900, 200);
    SetHead(Grid, TradeHead());
    TAccountGridFill Fill(&Grid, sTrade);
    Fill.Context = Context;
    QVector<qint64> IDs;
    // Far more accounts than a window 200 pixels high can show, so most rows are outside the view.
    for (int ID = 1; ID <= 500; ++ID) {
        Account(ID, Data.Groups()->GetByID(1), QStringLiteral("A%1").arg(ID));
        IDs.append(ID);
    }
    // Account 3 stands in row 3, near the top, and account 400 in row 400. Each holds one symbol,
    // so the symbol quoted decides which of the two rows is concerned.
    OpenPosition(Data.MainFilter()->GetTraderByID(3), 1003, Euro);
    OpenPosition(Data.MainFilter()->GetTraderByID(400), 1400, Gold);
    Fill.Fill(IDs);
    // The result tells whether the quote concerned a row in view. It is true for the symbol of
    // account 3, and false for a symbol held out of sight or by nobody.
    EXPECT_TRUE(Fill.RefreshOnQuote({QStringLiteral("EURUSD")}));
    EXPECT_FALSE(Fill.RefreshOnQuote({QStringLiteral("XAUUSD")})); // account 400 is far below the view
    EXPECT_FALSE(Fill.RefreshOnQuote({QStringLiteral("GBPUSD")}));
}

namespace {

// Gathers what a widget is asked to paint.
class TPaintSpy : public QObject {
public:
    // Adding regions unites them, so several small paint events add up to one area. A test has to
    // empty it before the step it measures.
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(Event)->region();
        // Returning false passes the event on, so the watched widget still paints itself.
        return false;
    }
};

} // namespace

// A quote repaints at once the cells whose figures or colours it moved and nothing else, and the
// window then shows what a repaint of the whole grid paints (ticked box, chosen row, colours).
TEST_F(AccountGridFillTest, AQuoteRepaintsTheCellsItMovedAndTheWindowShowsTheWholeGridsPicture) {
    TStringGrid Grid;
    Grid.resize(700, 220);
    SetHead(Grid, {QString(), cWCTOperationNumberOperation, cWCTAccountListFormFIO, cMGroup,
                   cWCTTradePositionsFormProfitByPosition, cWCTAccountListFormEquity, cWCTAccountListFormLeverage});
    // Positions in the head set just above; both have to be changed if a column is added before
    // them.
    constexpr int cProfit = 4, cEquity = 5;
    TAccountGridFill Fill(&Grid, sTrade);
    Fill.Context = Context;
    QVector<qint64> IDs;
    for (int ID = 1; ID <= 6; ++ID) {
        Account(ID, Data.Groups()->GetByID(1), QStringLiteral("Holder %1").arg(ID))->CurrentSums.SumInput = 1000;
        IDs.append(ID);
    }
    Checked.insert(3, true);
    Fill.Context.CheckBoxes = &Checked;
    // Account 2 buys a lot of euros; account 4 sells an ounce of gold.
    for (const auto& [ID, Symbol, Type, Size] : {std::tuple{2, Euro, 105, 100000}, std::tuple{4, Gold, 104, 1}}) {
        // The quote starts at the opening price, so both positions begin without a profit or loss.
        Symbol->SetLastQuote(1.1, 1.1);
        auto* P = new TPosition(1000 + ID);
        P->Client = Data.MainFilter()->GetTraderByID(ID);
        P->Symbol = Symbol;
        P->PositionType = std::uint8_t(Type);
        P->Volume = 1;
        P->OpenContractSize = Size;
        P->OpenPrice = 1.1;
        P->Client->Positions->IsPositionAdded(P);
    }
    Fill.Fill(IDs);
    Grid.SetRow(5);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    // Paints still waiting from the first show are done before the spy is installed, otherwise
    // they would count as repaints caused by a quote.
    QCoreApplication::processEvents();
    TPaintSpy Spy;
    Grid.viewport()->installEventFilter(&Spy);
    // Reads the window's pixels from the screen, that is, what earlier paints have left there.
    // Grid.grab() would paint the whole grid anew and hide a cell that was not refreshed. The
    // common format makes the two kinds of picture comparable.
    const auto Shown = [&Grid] {
        return Grid.screen()->grabWindow(Grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Joins the rectangles of some cells of a row into one region, in the viewport's coordinates,
    // the same as those of the paint events the spy gathers.
    const auto Cells = [&Grid](int ARow, std::initializer_list<int> Cols) {
        QRegion R;
        for (int ACol : Cols)
            R += Grid.CellRect(ACol, ARow);
        return R;
    };

    struct TCase {
        const char* What;
        TSymbol* Symbol;
        double Bid;
        QRegion Moved; // the cells whose text or colour the quote changes
        QString Profit;
    };
    const TCase Cases[] = {
        {"a gain", Euro, 1.1010, Cells(2, {cProfit, cEquity}), Money(100)},
        {"a loss: the colour and the figures", Euro, 1.0990, Cells(2, {cProfit, cEquity}), Money(-100)},
        {"a step that rounds to the same cents", Euro, 1.09900001, QRegion(), Money(-100)},
        {"a step of the other account, no cent moved", Gold, 1.100001, QRegion(), Money(-100)},
    };
    // The cases build on each other: each starts from the quotes the last one left. 1.1010 against
    // 1.1 on 100,000 units gives 100, and 1.0990 gives -100. The step to 1.09900001 moves the
    // result by 0.001, less than a cent, so nothing should be painted.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const QImage Before = Shown();
        Spy.Painted = QRegion();
        // The symbol takes the new price first; the fill is handed just a name and works out the
        // figures from the symbol.
        C.Symbol->SetLastQuote(C.Bid, C.Bid);
        ASSERT_TRUE(Fill.RefreshOnQuote({C.Symbol->SymbolName()}));
        // update() merely posts a request to paint. Sending the pending requests makes the
        // painting happen now, so the spy has its answer on the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // The regions have to be equal, which catches both a moved cell left out and a cell
        // repainted without need.
        EXPECT_EQ(Spy.Painted, C.Moved);
        // Row 2 is checked in the gold case as well, where account 2 must keep its loss of 100.
        EXPECT_EQ(Grid.Cells(cProfit, 2), C.Profit);
        const QImage After = Shown();
        ASSERT_FALSE(After.isNull());
        // What partial repaints have left on the screen must equal a full repaint, pixel for
        // pixel.
        EXPECT_EQ(After, Grid.grab().toImage().convertToFormat(QImage::Format_RGB32));
        // The moved cells show something new; the rest of the window is as it was.
        const QPoint Viewport = Grid.viewport()->mapTo(&Grid, QPoint());
        // Cell rectangles count from the viewport's corner, while the pictures cover the whole
        // grid with its head, so each one is shifted by the viewport's offset.
        for (const QRect& R : C.Moved)
            EXPECT_NE(After.copy(R.translated(Viewport)), Before.copy(R.translated(Viewport)));
        // The moved cells are blackened in copies of both pictures, so that comparing the copies
        // checks the rest of the window alone.
        QImage Rest = After, RestBefore = Before;
        {
            // The block ends both painters before the images are compared.
            QPainter OnRest(&Rest), OnRestBefore(&RestBefore);
            for (const QRect& R : C.Moved) {
                OnRest.fillRect(R.translated(Viewport), Qt::black);
                OnRestBefore.fillRect(R.translated(Viewport), Qt::black);
            }
        }
        EXPECT_EQ(Rest, RestBefore);
    }
}

TEST(RowColours, ProfitFontFollowsTheSignOfANumber) {
    EnsureGridsApplication();
    TStringGrid Grid;
    Grid.SetAllColCount(2);
    Grid.SetCells(1, 0, cWCTTradePositionsFormProfitByPosition);
    Grid.SetRowCount(2);
    const QLocale L;
    struct TCase {
        QString Text;
        QColor Font;
    } Cases[] = {{L.toString(0.0, 'f', 2), Qt::black},
                 {L.toString(-1.5, 'f', 2), ColorFromTColor(cProfitNegativeColor)},
                 {L.toString(2.0, 'f', 2), ColorFromTColor(cProfitPositiveColor)},
                 {QStringLiteral("n/a"), Qt::blue}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        Grid.SetCells(1, 1, C.Text);
        // The font colour starts as blue so that an untouched value can be told from black, the
        // colour expected for zero. The text "n/a" has to leave it blue.
        QColor Brush, Font = Qt::blue;
        GetProfitCellColor(&Grid, 1, 1, false, Brush, Font, true);
        EXPECT_EQ(Font, C.Font);
        EXPECT_FALSE(Brush.isValid());
        // Puts the starting colour back into the cell, so the row-wide function is tested from the
        // same state as the cell function above.
        Grid.SetFontColors(1, 1, Qt::blue);
        ColorRowByProfit(&Grid, 1, Qt::yellow, true, false);
        EXPECT_EQ(Grid.FontColors(1, 1), C.Font);
        // The row's own colour reaches column 0 too, although the profit stands in column 1.
        EXPECT_EQ(Grid.Colors(0, 1), QColor(Qt::yellow));
    }
    QColor Brush, Font;
    // Column 0 is not the profit column and the cell is passed as selected: it gets the background
    // of a selected cell, and its font colour stays unset.
    GetProfitCellColor(&Grid, 0, 1, true, Brush, Font, true);
    EXPECT_EQ(Brush, ColorFromTColor(cSelectedCellColor));
    EXPECT_FALSE(Font.isValid());
}

// The trade grid colours its profit from the value: the same colour as the number its text shows,
// at the half-cent bound where two decimals round to zero, at the sizes written with an exponent,
// and for values that are no number.
TEST(RowColours, TheProfitColourFromTheValueIsTheColourOfTheNumberShown) {
    EnsureGridsApplication();
    // The bound between a shown 0.00 and 0.01. nextafter gives the nearest double below it, so the
    // list tests both sides as closely as a double allows, with either sign.
    const double Half = 0.005;
    const double Values[] = {0.0,
                             -0.0,
                             0.004,
                             -0.004,
                             std::nextafter(Half, 0.0),
                             -std::nextafter(Half, 0.0),
                             Half,
                             -Half,
                             0.01,
                             -1.5,
                             123456789.99,
                             -999999999.0,
                             1e9,
                             -1.5e12,
                             1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double Value : Values) {
        const QString Text = FormatFixed(Value, 2);
        SCOPED_TRACE(Text.toStdString());
        bool IsNumber = false;
        // Reads the text back as a user would see it: 0.004 is shown as zero, so its colour has to
        // be that of zero although the value itself is positive.
        const double Shown = QLocale().toDouble(Text, &IsNumber);
        // A text that does not read back as a number expects an invalid colour, that is, no profit
        // colour at all.
        EXPECT_EQ(ShownProfitFontColor(Value, Text), IsNumber ? ProfitFontColor(Shown) : QColor());
    }
}

// The fill keeps the texts of the rows it formatted; after each change its row reads as a fresh
// format of the account: every value's text, the profit's colour, and the locale they are written in.
TEST_F(AccountGridFillTest, KeptTradeTextsFollowEveryChangeOfTheirValues) {
    TStringGrid Grid;
    Grid.resize(1200, 200);
    SetHead(Grid, {QString(), cWCTOperationNumberOperation, cWCTOperationDepositInputMoney,
                   cWCTOperationDepositOutputMoney, cWCTBonusInOut, cNTCInOut, cWCTDeals, cNTCMarginLevel,
                   cWCTTradePositionsFormProfitByPosition, cWCTSummMargin, cLRFree, cWCTAccountListFormEquity,
                   cWCTAccountListFormLeverage, cWCTSpentBonus, cWCTOptionDeals, cWCTPersonalEquity,
                   cWCTBalance});
    TAccountGridFill Fill(&Grid, sTrade);
    Fill.Context = Context;
    Euro->SetContractSize(100000);
    // The bid equals the opening price used below, so the account starts with a position that
    // stands near zero.
    Euro->SetLastQuote(1.1, 1.1002);
    TTrader* T = Account(7, Data.Groups()->GetByID(1), QStringLiteral("Doe"));
    T->CurrentSums.SumInput = 1000;
    T->Leverage = 100;
    auto* P = new TPosition(70);
    P->Client = T;
    P->Symbol = Euro;
    P->Volume = 1;
    P->OpenPrice = 1.1;
    T->Positions->IsPositionAdded(P);
    TTradeGridIndexes I;
    I.Init(&Grid);
    const QLocale Before;
    struct TCase {
        const char* Change;
        std::function<void()> Apply;
    };
    // The changes add up, since none is undone before the next. Some are awkward for a plain
    // comparison with the last value: -0.0 equals 0.0 though it may be written differently, NaN
    // does not equal itself, and a new locale changes the texts while the values stay the same.
    const TCase Cases[] = {
        {"nothing", [] {}},
        {"a deposit", [&] { T->CurrentSums.SumInput = 1250.75; }},
        {"a withdrawal of minus zero", [&] { T->CurrentSums.SumOutput = -0.0; }},
        {"the second bonus", [&] { T->CurrentSums.SumOutputBonus = 3.5; }},
        {"the leverage", [&] { T->Leverage = 200; }},
        {"a quote up", [&] { Euro->SetLastQuote(1.1003, 1.1005); }},
        {"a quote to the open price", [&] { Euro->SetLastQuote(1.1, 1.1002); }},
        {"a quote down", [&] { Euro->SetLastQuote(1.0996, 1.0998); }},
        {"a deposit that is no number", [&] { T->CurrentSums.SumInput = std::nan(""); }},
        {"another locale", [&] { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }},
    };
    // The one fill of the test. The changes that follow reach the grid through refreshes, which is
    // when texts kept from earlier are used.
    Fill.Fill({7});
    for (const TCase& C : Cases) {
        C.Apply();
        Grid.RefreshVisibleRows();
        // Empty cells formatted directly from the account, without the fill, give the text that
        // the kept one has to match.
        QVector<TGridCell> Fresh(Grid.AllColCount());
        ASSERT_TRUE(FormatTradeRow(T, I, Context, Fresh)) << C.Change;
        const QVector<TGridCell> Shown = Row(Grid, 1);
        // Starts at column 1, because column 0 is the check box column and has no figures to
        // compare.
        for (int Col = 1; Col < Grid.AllColCount(); ++Col) {
            EXPECT_EQ(Shown[Col].Text, Fresh[Col].Text) << C.Change << ", column " << Col;
            EXPECT_EQ(Shown[Col].FontColor, Fresh[Col].FontColor) << C.Change << ", column " << Col;
        }
    }
    QLocale::setDefault(Before);
}

TEST(RowColours, LastRowTextAndClearedPaginationGrid) {
    EnsureGridsApplication();
    TStringGrid Grid;
    Grid.SetAllColCount(2);
    Grid.SetRowCount(1);
    // With the header alone there is no last data row, so the text is empty and the header is not
    // taken for one.
    EXPECT_TRUE(LastRowStatusText(&Grid).isEmpty());
    Grid.SetRowCount(3);
    Grid.SetCells(0, 2, QStringLiteral("Total: 5"));
    // The status is read from column 0 of the last row, here row 2.
    EXPECT_EQ(LastRowStatusText(&Grid), QStringLiteral("Total: 5"));
    ClearPaginationGrid(&Grid);
    // Clearing leaves the header and one blank row, not the header alone.
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_TRUE(Grid.Cells(0, 1).isEmpty());
}

TEST_F(AccountGridFillTest, OtherGridsFindTheirColumnsTooAndLackingOnesAreMinusOne) {
    TStringGrid Grid;
    SetHead(Grid, {cWCTOperationNumberOperation, cWCTHadgeProfit, cWCTTradePositionsFormResult,
                   cWCTClientsPositionsSymbol, cHSTPositionIDInMT});
    // Both index sets are looked up in the same head. Each takes the captions it knows, and a
    // field whose caption is missing becomes -1.
    THedgeGridIndexes Hedge;
    Hedge.Init(&Grid);
    EXPECT_EQ(Hedge.NumberIndex, 0);
    EXPECT_EQ(Hedge.CoverageProfitIndex, 1);
    EXPECT_EQ(Hedge.ResultIndex, 2);
    EXPECT_EQ(Hedge.RiskIndex, -1);
    TCoverageHedgePositionsGridIndexes Coverage;
    Coverage.Init(&Grid);
    EXPECT_EQ(Coverage.SymbolIndex, 3);
    EXPECT_EQ(Coverage.CoverageNumberIndex, 4);
    EXPECT_EQ(Coverage.DateIndex, -1);
}

TEST_F(AccountGridFillTest, HintsNameTheTradeModeOverItsImageAndSelectAllOverTheHeaderBox) {
    TStringGrid Grid;
    Grid.resize(600, 200);
    SetHead(Grid, TradeHead());
    // The list is filled up with blank pictures so that the index of the trade mode image finds an
    // entry; what they show does not matter here.
    Grid.SetImages(QVector<QPixmap>(150, QPixmap(16, 16)));
    Grid.SetRowCount(2);
    AddTradeModeImage(&Grid, 3, 1, true, true);
    Grid.AddCheckBox(0, 0, false);
    Grid.show();
    const QRect Cell = Grid.CellRect(3, 1);
    // The mouse position matters for the cell with the image: two pixels in is on the image, while
    // 20 pixels past the image's width is on the text beside it.
    struct TCase {
        int ARow, ACol;
        QPoint Mouse;
        QString Hint;
    } Cases[] = {
        {1, 3, Cell.topLeft() + QPoint(2, 2), cNGTradingInMoney},
        {1, 3, Cell.topLeft() + QPoint(Grid.ImageListWidth() + 20, 2), QStringLiteral("as made")},
        {0, 0, QPoint(), cMFSelectAllonPage},
        {1, 1, QPoint(), QStringLiteral("as made")},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Hint.toStdString());
        // The hint is passed in with a text already set. Where the function has nothing better to
        // say, that text has to come back unchanged.
        QString Hint = QStringLiteral("as made");
        CommonGridHint(&Grid, C.ARow, C.ACol, C.Mouse, Hint);
        EXPECT_EQ(Hint, C.Hint);
    }
    // Without trading in money on the server the group shows no image.
    AddTradeModeImage(&Grid, 2, 1, false, true);
    int Image = -1;
    // GetImageIdx answers false for a cell without an image. The group's own flag is on here, so
    // the server's setting alone is what withholds it.
    EXPECT_FALSE(Grid.GetImageIdx(2, 1, Image));
}
