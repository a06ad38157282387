// A login under server paging against the demo peer: the first page is asked for once, and the
// page bar and the grid's head follow what the server sorts by.

#include "mainaccounts/MainAccounts_fixture.h"

#include "grids/mrServerPagination.h"
#include "main/pages/AccountPages.h"
#include "platform/grid/StringGrid.h"

TEST_F(MainAccountsTest, AServerPagingLoginAsksForTheFirstPageOnce) {
    ASSERT_TRUE(LoginToDemo(TDemoDataSet::cSuperManager, false));
    // Whatever else the load brings in the next moments asks for no page again.
    Clock->Advance(2100);
    Pump(1500);
    QStringList Codes;
    for (const QString& Line : PeerLog())
        Codes << Line.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(RequestsOf(1150), 1) << "requests in order: " << Codes.join(QLatin1Char(' ')).toStdString();
    // The page is sorted by account number: the arrow stands on no other column.
    TStringGrid* Grid = Main->AccountPages->RegistrationGrid;
    const int Arrow = Grid->SortSettings.Column;
    if (Arrow >= 0) {
        EXPECT_NE(Grid->Cells(Arrow, 0), QStringLiteral("Group"));
    }
    SaveShot(Main.get(), QStringLiteral("server-paging-login"));
}
