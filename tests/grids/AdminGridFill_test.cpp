// The administrator's reference-data grids and the archived accounts grid written from a small
// fixed model: what each row shows, the entry IDs the rows carry, the minimum empty row, the grey and
// green fonts, and the archived accounts' search with its highlights and ticks.

#include "Grids_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "grids/AccountGridFill.h"
#include "grids/AdminGridFill.h"
#include "model/Structure.h"
#include "model/nlHolidaysList.h"
#include "model/nlOptionSettingsList.h"
#include "model/nlSymbolGroups.h"

#include <gtest/gtest.h>

using namespace Structure;

namespace {

// Seconds are left at zero, so a value built here loses nothing when a grid shows it to the
// minute: At(2025, 3, 4, 10, 30) is expected back as "04.03.2025 10:30", day before month.
TDateTime At(int Y, int M, int D, int H, int Min) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Y, M, D), QTime(H, Min)));
}

// Base classes are constructed in the order listed and before members, so the application part is
// in place by the time Grid is built. Keep it first. GoogleTest makes a new fixture object for
// each test, so no grid content passes from one test to another.
class AdminGridFillTest : public TGridsApplication, public ::testing::Test {
protected:
    // A grid whose head holds these captions, in this order.
    static void Head(TStringGrid& Grid, const QStringList& Captions) {
        // The columns must exist before the captions are written into them. Captions go to row 0,
        // which is why data rows are counted from 1 throughout.
        Grid.SetAllColCount(int(Captions.size()));
        for (int C = 0; C < Captions.size(); ++C)
            Grid.SetCells(C, 0, Captions[C]);
    }
    // Finding the column by caption keeps the checks independent of column order, but the caption
    // must be one the test passed to Head.
    static QString Cell(TStringGrid& Grid, const QString& Caption, int Row) {
        return Grid.Cells(GetColumnIndexByCaption(&Grid, Caption), Row);
    }
    static TGroup* AddGroup(TGroups& Groups, int ID, const QString& Name, bool Demo,
                            const QString& Currency) {
        auto* G = new TGroup(ID);
        G->Name = Name;
        // The description is derived from the name, so "Real EUR" gives the "Real EUR accounts"
        // that the group test expects.
        G->Description = Name + QStringLiteral(" accounts");
        G->GroupIsDemo = Demo;
        G->DepositCurrency = Currency;
        return Groups.Add(G);
    }
    TStringGrid Grid;
};

TEST_F(AdminGridFillTest, GroupsAreListedByIDWithTheirKindAndAnEmptyListKeepsOneRow) {
    Head(Grid, {QStringLiteral("ID"), cWCTQuoteName, cWCTAccountListFormCurrencyOfDeposit, cLSDescription,
                cNGAccountType});
    TGroups Groups;
    // The same grid is filled twice. This first fill leaves the header and one empty row, and the
    // later one must replace that row rather than append to it, giving 3 rows and not 4.
    FillBrokerAllGroupGrid(&Grid, Groups, false);
    ASSERT_EQ(Grid.RowCount(), 2);
    EXPECT_TRUE(Grid.Cells(0, 1).isEmpty());

    // Added as 7 and then 2, so finding 2 in the first row shows that the fill sorts by ID instead
    // of keeping insertion order.
    AddGroup(Groups, 7, QStringLiteral("Real EUR"), false, QStringLiteral("EUR"));
    AddGroup(Groups, 2, QStringLiteral("Demo USD"), true, QStringLiteral("USD"));
    FillBrokerAllGroupGrid(&Grid, Groups, false);
    ASSERT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("2"));
    EXPECT_EQ(Cell(Grid, cNGAccountType, 1), cGGDemo);
    EXPECT_EQ(Grid.Cells(0, 2), QStringLiteral("7"));
    EXPECT_EQ(Cell(Grid, cNGAccountType, 2), cGGLive);
    EXPECT_EQ(Cell(Grid, cWCTAccountListFormCurrencyOfDeposit, 2), QStringLiteral("EUR"));
    EXPECT_EQ(Cell(Grid, cLSDescription, 2), QStringLiteral("Real EUR accounts"));
}

TEST_F(AdminGridFillTest, ManagersShowRightsAndTheirLastLoginByOnlineState) {
    Head(Grid, {cWCTOperationNumberOperation, cWCTQuoteName, cRULcreateaccount, cMFTrade,
                cWCTTraderAuthorizationDate, cWCTTraderLogoutDate, cIAGLastIP});
    TBrokers Brokers;
    const TDateTime Day = At(2025, 3, 4, 10, 30);
    auto* Online = Brokers.Add(new TBroker(12));
    Online->name = QStringLiteral("Desk");
    Online->AllowTrade = true;
    Online->IsOnline = true;
    Online->AuthorizationDate = Day;
    // An online manager is given a logout date on purpose: the empty logout cell expected below
    // then comes from the online state and not from a missing value.
    Online->LogoutDate = Day - 1;
    Online->IP = QStringLiteral("10.0.0.1");
    auto* Offline = Brokers.Add(new TBroker(5));
    Offline->name = QStringLiteral("Night");
    // Each manager gets just one of the two rights, and the No expected for manager 12 relies on a
    // new TBroker starting without this one.
    Offline->AllowCreateTraderAcccount = true;
    Offline->LogoutDate = Day;
    Offline->IP = QStringLiteral("10.0.0.2");
    FillBrokersGrid(&Grid, Brokers);

    // ASSERT ends the test on a wrong row count, so the cell checks below do not go on to read
    // rows that were never filled.
    ASSERT_EQ(Grid.RowCount(), 3);
    // List order, not by number.
    EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("12"));
    EXPECT_EQ(Cell(Grid, cMFTrade, 1), CWCtYes);
    EXPECT_EQ(Cell(Grid, cRULcreateaccount, 1), CWCtNO);
    EXPECT_EQ(Cell(Grid, cWCTTraderAuthorizationDate, 1), QStringLiteral("04.03.2025 10:30"));
    EXPECT_TRUE(Cell(Grid, cWCTTraderLogoutDate, 1).isEmpty()) << "online: no logout date";
    const int IP = GetColumnIndexByCaption(&Grid, cIAGLastIP);
    EXPECT_EQ(Grid.FontColors(IP, 1), ColorFromTColor(cAdminOnlineFontColor));
    EXPECT_EQ(Cell(Grid, cWCTTraderLogoutDate, 2), QStringLiteral("04.03.2025 10:30"));
    EXPECT_TRUE(Cell(Grid, cWCTTraderAuthorizationDate, 2).isEmpty()) << "never logged in";
    EXPECT_NE(Grid.FontColors(IP, 2), ColorFromTColor(cAdminOnlineFontColor));

    // Without managers there is no empty row.
    FillBrokersGrid(&Grid, TBrokers());
    // Only the header is left, unlike the group and holiday grids, which keep one empty row.
    EXPECT_EQ(Grid.RowCount(), 1);
}

TEST_F(AdminGridFillTest, HolidaysByIDNameTheSymbolGroupsListingThem) {
    Head(Grid, {cWCTQuoteName, cHGStartDate, cHGEndDate, cGGGroups});
    THolidaysDictionary Holidays;
    // The entry is shared: the dictionary and the caller hold the same THoliday, so a symbol group
    // can list the very object the grid draws.
    auto Holiday = [&](int ID, const QString& Name) {
        auto H = std::make_shared<THoliday>();
        H->SetID(ID);
        H->SetName(Name);
        H->SetStartDate(At(2025, 12, 31, 0, 0));
        H->SetEndDate(At(2026, 1, 1, 23, 59));
        Holidays.Add(H);
        return H;
    };
    // ID 9 is added before ID 3, so the expected order of rows, 3 then 9, can only come from
    // sorting.
    const auto NewYear = Holiday(9, QStringLiteral("New Year"));
    Holiday(3, QStringLiteral("Unlisted"));
    TSymbolGroups Groups;
    for (const char* Name : {"Forex", "Metals", "Stocks"}) {
        auto G = std::make_shared<TSymbolGroup>();
        // The count is read before the group is added, so the IDs run 1, 2, 3.
        G->ID = int(Groups.Count()) + 1;
        G->Name = QLatin1String(Name);
        // Leaving out the middle group shows that names are picked by membership. The result is
        // "Forex;Stocks;", with a separator after the last name too.
        if (G->Name != QLatin1String("Metals"))
            G->Holidays << NewYear;
        Groups.Add(G);
    }
    DrawHolidaysGrid(&Grid, &Holidays, &Groups);
    ASSERT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(AdminRowID(&Grid, 1), 3);
    EXPECT_EQ(Cell(Grid, cWCTQuoteName, 1), QStringLiteral("Unlisted"));
    EXPECT_TRUE(Cell(Grid, cGGGroups, 1).isEmpty());
    EXPECT_EQ(AdminRowID(&Grid, 2), 9);
    EXPECT_EQ(Cell(Grid, cGGGroups, 2), QStringLiteral("Forex;Stocks;"));
    EXPECT_EQ(Cell(Grid, cHGStartDate, 2), QStringLiteral("31.12.2025 00:00"));
    EXPECT_EQ(Cell(Grid, cHGEndDate, 2), QStringLiteral("01.01.2026 23:59"));

    // A null dictionary is accepted and draws like an empty list, clearing the two holidays from
    // the previous draw.
    DrawHolidaysGrid(&Grid, nullptr, &Groups);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(AdminRowID(&Grid, 1), -1) << "the empty row carries no holiday";
}

TEST_F(AdminGridFillTest, SymbolGroupsCarryTheirIDs) {
    Head(Grid, {cWCTQuoteName, cLSDescription});
    TSymbolGroups Groups;
    auto G = std::make_shared<TSymbolGroup>();
    G->ID = 42;
    G->Name = QStringLiteral("Forex");
    G->Description = QStringLiteral("Currency pairs");
    Groups.Add(G);
    DrawSymbolGroupsGrid(&Grid, &Groups);
    ASSERT_EQ(Grid.RowCount(), 2);
    // No column shows the ID, so it has to travel with the row apart from the visible text.
    EXPECT_EQ(AdminRowID(&Grid, 1), 42);
    EXPECT_EQ(Cell(Grid, cLSDescription, 1), QStringLiteral("Currency pairs"));
}

TEST_F(AdminGridFillTest, ADisabledOptionSettingIsGreyInAllFourColumns) {
    Head(Grid, {cWCTQuoteName, cTOSymbolName, cQASType, cWCTQuoteStatus});
    TOptionsSettingsList List;
    TOptionSettings On;
    // Larger than 32 bits can hold: cut down to an int it would come back as 705032705.
    On.ID = 5000000001LL;
    On.Name = QStringLiteral("Express EURUSD");
    On.SymbolName = QStringLiteral("EURUSD");
    On.IsUseSetting = true;
    // A copy, so the two settings differ only in ID, name and the use flag, and the grey font can
    // be put down to the flag.
    TOptionSettings Off = On;
    Off.ID = 7;
    Off.Name = QStringLiteral("Old");
    Off.IsUseSetting = false;
    List.Add(On);
    List.Add(Off);
    DrawOptionsSettingsGrid(&Grid, &List);
    ASSERT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(AdminRowID(&Grid, 1), 5000000001LL) << "the 64-bit ID survives";
    EXPECT_EQ(Cell(Grid, cWCTQuoteStatus, 1), cOPSOptionsSettingUse);
    EXPECT_EQ(Cell(Grid, cWCTQuoteStatus, 2), cOPSOptionsSettingNotUse);
    for (int C = 0; C < 4; ++C) {
        EXPECT_EQ(Grid.FontColors(C, 2), ColorFromTColor(cAdminGreyFontColor)) << C;
        EXPECT_NE(Grid.FontColors(C, 1), ColorFromTColor(cAdminGreyFontColor)) << C;
    }
}

TEST_F(AdminGridFillTest, ARowWithoutAnEntryHasNoID) {
    Grid.SetRowCount(4);
    // The entry ID is read from the object of column 0. Text that is not a number gives -1, and so
    // does a stored zero, so 0 cannot serve as a real ID.
    Grid.SetObjects(0, 1, QStringLiteral("abc"));
    Grid.SetObjects(0, 2, 0);
    Grid.SetObjects(0, 3, 17);
    // Row 0 exists but has no object, while 4 and -1 lie just outside the four rows. All of them
    // must give -1 instead of failing.
    const std::pair<int, qint64> Cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, 17}, {4, -1}, {-1, -1}};
    for (const auto& [Row, ID] : Cases)
        EXPECT_EQ(AdminRowID(&Grid, Row), ID) << "row " << Row;
}

class RestoreAccountsFillTest : public AdminGridFillTest {
protected:
    RestoreAccountsFillTest() {
        // The first caption is empty because column 0 holds the tick boxes.
        Head(Grid, {QString(), cWCTOperationNumberOperation, cWCTAccountListFormFIO, cWCTAccountListFormEmail,
                    cDateOfDeletion, cMGroup, cWCTAccountListFormCurrencyOfDeposit});
        Promo = AddGroup(Groups, 5, QStringLiteral("Old Promo"), false, QStringLiteral("EUR"));
        Add(90001, QStringLiteral("Petra"), QStringLiteral("Lind"), QStringLiteral("petra@example.com"),
            Promo);
        Add(90002, QStringLiteral("Oskar"), QStringLiteral("Berg"), QStringLiteral("oskar@example.com"),
            nullptr);
        // The context keeps pointers to the fixture's own members, so a tick recorded later in a
        // test is seen by the next draw without setting the context again.
        Context.Traders = &Traders;
        Context.CheckBoxes = &Ticks;
    }
    void Add(int ID, const QString& Name, const QString& Surname, const QString& Email, TGroup* Group) {
        TTrader* T = Traders.AddTrader(ID);
        T->Name = Name;
        T->Surname = Surname;
        T->Email = Email;
        T->Group = Group;
        // An account without a group still carries a group ID, 99, which matches nothing in
        // Groups.
        T->GroupID = Group ? Group->ID : 99;
        T->DelDate = At(2025, 2, 1, 8, 0);
    }
    // The minimum empty row is read as well, so a search without matches yields a list with one
    // empty string, not an empty list. The cases below write that as {QString()}.
    QStringList Numbers() {
        QStringList N;
        for (int R = 1; R < Grid.RowCount(); ++R)
            N << Cell(Grid, cWCTOperationNumberOperation, R);
        return N;
    }
    // Members are destroyed in reverse order, so the groups outlive the traders that point to
    // them. Keep Groups above Traders.
    TGroups Groups;
    TGroup* Promo = nullptr;
    TFilter Traders{true};
    // Keyed by account number, not by row, so a tick stays with its account when a search moves
    // the rows.
    QHash<int, bool> Ticks;
    TRestoreAccountsContext Context;
};

TEST_F(RestoreAccountsFillTest, TheSearchFiltersByTheSwitchedFieldsOnly) {
    struct TCase {
        const char* Name;
        QString Text;
        // Of the four flags, the first switches the number, the second the name and the last the
        // group's currency. An empty initializer leaves all of them off, which matters only once
        // there is a real search text.
        TFilterRestoreAccounts Filter;
        QStringList Numbers;
    } Cases[] = {
        {"no search", QString(), {}, {QStringLiteral("90001"), QStringLiteral("90002")}},
        {"placeholder", cEnterTheKeyword, {}, {QStringLiteral("90001"), QStringLiteral("90002")}},
        {"every switch off", QStringLiteral("lind"), {}, {QString()}},
        {"name, any case",
         QStringLiteral("LIND"),
         {QString(), false, true, false, false},
         {QStringLiteral("90001")}},
        {"name switch off", QStringLiteral("lind"), {QString(), true, false, true, true}, {QString()}},
        {"number", QStringLiteral("0002"), {QString(), true, false, false, false}, {QStringLiteral("90002")}},
        {"currency of the group",
         QStringLiteral("eur"),
         {QString(), false, false, false, true},
         {QStringLiteral("90001")}},
    };
    // All cases draw into one grid, so each must also undo the previous one, including the
    // header's box, which goes when nothing matches and returns with the next match.
    for (const TCase& C : Cases) {
        Context.SearchText = C.Text;
        Context.Filter = C.Filter;
        DrawRestoreAccountsGrid(&Grid, Context);
        EXPECT_EQ(Numbers(), C.Numbers) << C.Name;
        // Without matches the header keeps no box to tick.
        EXPECT_EQ(Grid.HasCheckBox(0, 0), !C.Numbers.value(0).isEmpty()) << C.Name;
    }
}

TEST_F(RestoreAccountsFillTest, TheMatchIsHighlightedAndTicksComeFromTheRecordedState) {
    Ticks[90002] = true;
    Context.SearchText = QStringLiteral("oskar");
    Context.Filter.FullName = true;
    Context.Filter.Email = true;
    DrawRestoreAccountsGrid(&Grid, Context);
    ASSERT_EQ(Numbers(), QStringList{QStringLiteral("90002")});
    // Account 90002 is the only match and so stands in row 1 here. After the full list is drawn
    // below, row 1 belongs to 90001 and must be unticked.
    EXPECT_TRUE(Grid.GetCheckBoxState(0, 1));
    EXPECT_EQ(Grid.Cell(GetColumnIndexByCaption(&Grid, cWCTAccountListFormEmail), 1).Highlights.size(), 1);
    EXPECT_TRUE(
        Grid.Cell(GetColumnIndexByCaption(&Grid, cWCTOperationNumberOperation), 1).Highlights.isEmpty());
    EXPECT_TRUE(Cell(Grid, cMGroup, 1).isEmpty()) << "no group: nothing written";

    // The placeholder lists everything and highlights nothing.
    Context.SearchText = cEnterTheKeyword;
    // The name and email switches are still on from the first draw, so only the placeholder text
    // turns the search off.
    DrawRestoreAccountsGrid(&Grid, Context);
    ASSERT_EQ(Grid.RowCount(), 3);
    for (int R = 1; R < 3; ++R)
        for (int C = 0; C < Grid.AllColCount(); ++C)
            EXPECT_TRUE(Grid.Cell(C, R).Highlights.isEmpty()) << C << "," << R;
    EXPECT_FALSE(Grid.GetCheckBoxState(0, 1));
    EXPECT_EQ(Cell(Grid, cMGroup, 1), QStringLiteral("Old Promo"));
    EXPECT_EQ(Cell(Grid, cDateOfDeletion, 1), QStringLiteral("01.02.2025 08:00"));

    // The number of a row reads back; a row whose number is not one reads as no account.
    int ID = 0;
    EXPECT_TRUE(RestoreRowAccount(&Grid, 2, ID));
    EXPECT_EQ(ID, 90002);
    // Overwriting the visible text is enough to make the lookup fail, so the account number is
    // taken from the cell itself.
    Grid.SetCells(GetColumnIndexByCaption(&Grid, cWCTOperationNumberOperation), 2, QStringLiteral("n/a"));
    EXPECT_FALSE(RestoreRowAccount(&Grid, 2, ID));
}

} // namespace
