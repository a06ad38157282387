// The period text of the risk desk pages: the period edit of the page in view reads "All" for no
// period, the period itself for one, and "Several" for more.

#include "main/Main_fixture.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/RiskDeskPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"

#include <QLineEdit>

class RiskDeskPeriodTest : public MainWindowTest {};

TEST_F(RiskDeskPeriodTest, ThePageInViewShowsItsPeriodList) {
    Create();
    TRiskDeskPage& Page = *Main->RiskDeskPage;
    // The option period edits of the two pages.
    QLineEdit* Deals = Page.RiskDeskDealsPeriodEditBtn;
    QLineEdit* Symbols = Page.RiskDeskSymbolsOptionPeriodEditBtn;
    struct TCase {
        QStringList Periods;
        QString Shown;
    };
    const TCase Cases[] = {
        {{}, cAllGroup},
        {{QStringLiteral("3600")}, PeriodToText(3600)},
        {{QStringLiteral("60"), QStringLiteral("300")}, cSeveral},
    };
    for (const TCase& C : Cases) {
        Page.FilterRiskDeskDeals.Period = C.Periods;
        Page.FilterRiskDeskSymbols.Period = C.Periods;
        Deals->clear();
        Symbols->clear();
        // The deals page chosen: only its edit is written.
        Main->SubPageBars->SubPageButton(QStringLiteral("RiskDeskDealsButtonPnl"))->Tag = 1;
        Main->SubPageBars->SubPageButton(QStringLiteral("RiskDeskSymbolsButtonPanel"))->Tag = 0;
        Page.CheckPeriodFilter();
        EXPECT_EQ(Deals->text(), C.Shown);
        EXPECT_TRUE(Symbols->text().isEmpty());
        Main->SubPageBars->SubPageButton(QStringLiteral("RiskDeskDealsButtonPnl"))->Tag = 0;
        Main->SubPageBars->SubPageButton(QStringLiteral("RiskDeskSymbolsButtonPanel"))->Tag = 1;
        Deals->clear();
        Page.CheckPeriodFilter();
        EXPECT_EQ(Symbols->text(), C.Shown);
        EXPECT_TRUE(Deals->text().isEmpty());
    }
}
