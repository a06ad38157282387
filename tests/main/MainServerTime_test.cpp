// The first server time after a login: the month lists of the registration page take the months of
// the server's date, which the local clock need not share.

#include "main/parts/MainStatusBar.h"
#include "main/pages/AccountPages.h"

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/MainRefresh.h"
#include "main/Main_fixture.h"
#include "main/pages/RiskDeskPage.h"

#include <QComboBox>

namespace {

QStringList Items(const QComboBox* Combo) {
    QStringList R;
    for (int I = 0; I < Combo->count(); ++I)
        R << Combo->itemText(I);
    return R;
}

} // namespace

TEST_F(MainWindowTest, TheFirstServerTimeAfterALoginTakesTheMonthsOfTheServersDate) {
    Create();
    TAccountPages& Page = *Main->AccountPages;
    Page.FillFilterCombos(); // by the local clock: no server time yet
    Page.PeriodRegistrationsCmb->setCurrentIndex(1);
    Page.TradeRegistrationPeriodCmb->setCurrentIndex(cMonthChoose); // a range chosen earlier stays
    const QStringList Chosen = Items(Page.TradeRegistrationPeriodCmb);

    // The server's date lies two months on.
    const TDateTime Server = NowAsDateTime() + 62;
    QComboBox Expected;
    FillMonthPeriodCombo(&Expected, Server);
    Expected.setCurrentIndex(1);
    TDateFilter ExpectedFilter;
    ASSERT_TRUE(ApplyMonthPeriod(&Expected, ExpectedFilter, false, Server, nullptr));
    ASSERT_NE(Items(&Expected), Items(Page.PeriodRegistrationsCmb));

    Main->Refresh->ClearQueuedGrids();
    Main->Session().SavedServerTime = 0; // as the login leaves it
    Main->Session().ServerTime = Server;
    Main->StatusBar->UpdateStatusBarServerTime();
    EXPECT_EQ(Items(Page.PeriodRegistrationsCmb), Items(&Expected));
    EXPECT_EQ(Page.PeriodRegistrationsCmb->currentIndex(), 1);
    EXPECT_EQ(Main->Filters.FilterRegistration.DateFilter.DateComboIndex, 1);
    EXPECT_DOUBLE_EQ(Main->Filters.FilterRegistration.DateFilter.StartDate, ExpectedFilter.StartDate);
    EXPECT_DOUBLE_EQ(Main->Filters.FilterRegistration.DateFilter.EndDate, ExpectedFilter.EndDate);
    EXPECT_TRUE(Main->Refresh->QueuedGrids().contains(sRegistration));
    EXPECT_EQ(Items(Page.TradeRegistrationPeriodCmb), Chosen);
    EXPECT_EQ(Page.TradeRegistrationPeriodCmb->currentIndex(), cMonthChoose);

    // Later server times are only shown; a first one on another tab changes no list either.
    const auto Filter = Main->Filters.FilterRegistration.DateFilter;
    for (const int Tab : {0, 2}) {
        SCOPED_TRACE(Tab);
        Main->SetActiveTab(Tab);
        Main->Session().SavedServerTime = Tab == 0 ? Server : 0;
        Main->Session().ServerTime = Server + 40;
        Main->StatusBar->UpdateStatusBarServerTime();
        EXPECT_EQ(Items(Page.PeriodRegistrationsCmb), Items(&Expected));
        EXPECT_DOUBLE_EQ(Main->Filters.FilterRegistration.DateFilter.StartDate, Filter.StartDate);
    }
}

// On the risk management tab the first server time re-applies the risk-desk accounts period the same
// way; a chosen range stays.
TEST_F(MainWindowTest, TheFirstServerTimeOnTheRiskTabTakesTheMonthsOfTheServersDate) {
    Create();
    Main->StartTimerTimer();
    TFilterComboBox* Combo = Main->RiskDeskPage->RiskDeskAccountsPeriodComboBox;
    Combo->setCurrentIndex(2);
    const TDateTime Server = NowAsDateTime() + 62;
    QComboBox Expected;
    FillMonthPeriodCombo(&Expected, Server);
    Expected.setCurrentIndex(2);
    TDateFilter ExpectedFilter;
    ASSERT_TRUE(ApplyMonthPeriod(&Expected, ExpectedFilter, false, Server, nullptr));
    ASSERT_NE(Items(&Expected), Items(Combo));

    Main->SetActiveTab(5);
    Main->Session().SavedServerTime = 0;
    Main->Session().ServerTime = Server;
    Main->StatusBar->UpdateStatusBarServerTime();
    EXPECT_EQ(Items(Combo), Items(&Expected));
    EXPECT_EQ(Combo->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(Main->RiskDeskPage->FilterRiskDeskAccounts.SavedDateFilter.StartDate,
                     ExpectedFilter.StartDate);
    EXPECT_DOUBLE_EQ(Main->RiskDeskPage->FilterRiskDeskAccounts.SavedDateFilter.EndDate,
                     ExpectedFilter.EndDate);
}
