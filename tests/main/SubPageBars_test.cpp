// The sub-page bars built alone: what a click on a page button does on each tab and while the
// content is locked, and the page a bar shows when the tab comes into view.

#include "main/Main_fixture.h"
#include "main/parts/SubPageBars.h"
#include "main/parts/SubPageIndexes.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The bars over a bare window, with hooks that record what they were asked.
struct TBarsAlone {
    QWidget Window;
    int Tab = 0;
    bool Locked = false;
    QStringList Trace;
    QList<TGridType> Queued;
    std::unique_ptr<TSubPageBars> Bars;

    TBarsAlone() {
        TSubPageBars::THooks H;
        H.ActiveTab = [this] { return Tab; };
        H.IsContentLocked = [this] { return Locked; };
        H.SetStatusPanelText = [this](int Panel, const QString& Text) {
            Trace << QStringLiteral("Status %1 '%2'").arg(Panel).arg(Text);
        };
        H.RefreshOrAddQueueGrid = [this](TGridType GridType) { Queued << GridType; };
        H.CoverageButtonClick = [this](int SubPage) { Trace << QStringLiteral("Coverage %1").arg(SubPage); };
        H.RiskDeskButtonClick = [this](int SubPage) { Trace << QStringLiteral("RiskDesk %1").arg(SubPage); };
        H.SubPageChosen = [this](TPageButton* B) { Trace << QStringLiteral("Chosen ") + B->objectName(); };
        Bars = std::make_unique<TSubPageBars>(std::move(H), &Window);
        Bars->CreateReportTab();
        QWidget* Coverage = Bars->CreateCoverageTab();
        Bars->CreateAdminCoverageBar(Coverage);
        Bars->CreateAdministratorTab();
    }
    TPageButton* Button(const char* Name) {
        return Name == QLatin1String("AdminCoveragePositionsButtonPnl")
                   ? Bars->AdminCoveragePositionsButtonPnl
                   : Bars->SubPageButton(QLatin1String(Name));
    }
    QStringList Chosen() const {
        QStringList Names;
        for (const auto* Pages : {&Bars->ReportPages, &Bars->CoveragePages, &Bars->AdministratorPages})
            for (const TSubPage& S : *Pages)
                if (S.Button->Tag == 1)
                    Names << S.Button->objectName();
        if (Bars->AdminCoveragePositionsButtonPnl->Tag == 1)
            Names << Bars->AdminCoveragePositionsButtonPnl->objectName();
        return Names;
    }
};

} // namespace

// The fixture for its application object.
using SubPageBarsTest = MainWindowTest;

TEST_F(SubPageBarsTest, AClickGoesToThePagesOwnHandlerOrSwitchesThePage) {
    struct TCase {
        int Tab;
        bool Locked;
        const char* Before; // the chosen button before the click; none when null
        const char* Click;
        QStringList Trace;
        QStringList Chosen;
    };
    const TCase Cases[] = {
        // A request under way: the click does nothing.
        {6, true, "MonitorButtonPnl", "JournalsButtonPnl", {}, {"MonitorButtonPnl"}},
        {5, true, nullptr, "RiskDeskDealsButtonPnl", {}, {}},
        // The coverage and risk-desk pages switch themselves on their tab.
        {5, false, nullptr, "CoverageSymbolsButtonPnl", {"Coverage 1"}, {}},
        {5, false, nullptr, "CoveragePositionsButtonPnl", {"Coverage 3"}, {}},
        {5, false, nullptr, "RiskDeskDealsButtonPnl", {"RiskDesk 0"}, {}},
        {5, false, nullptr, "RiskDeskSymbolsButtonPanel", {"RiskDesk 2"}, {}},
        // The short bar's one button is the positions page's, and marks itself.
        {5,
         false,
         nullptr,
         "AdminCoveragePositionsButtonPnl",
         {"Coverage 3"},
         {"AdminCoveragePositionsButtonPnl"}},
        // Elsewhere the bar switches: the totals line goes unless the page left writes it, the
        // button is the bar's chosen one, and the shell shows the tab again.
        {6,
         false,
         "MonitorButtonPnl",
         "JournalsButtonPnl",
         {"Status 0 ''", "Chosen JournalsButtonPnl"},
         {"JournalsButtonPnl"}},
        {3,
         false,
         "ReportTradeButtonPnl",
         "ReportAccountButtonPnl",
         {"Chosen ReportAccountButtonPnl"},
         {"ReportAccountButtonPnl"}},
        {3,
         false,
         "ReportAccountButtonPnl",
         "ReportGroupButtonPnl",
         {"Status 0 ''", "Chosen ReportGroupButtonPnl"},
         {"ReportGroupButtonPnl"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(QStringLiteral("tab %1 %2").arg(C.Tab).arg(QLatin1String(C.Click)).toStdString());
        TBarsAlone B;
        B.Tab = C.Tab;
        B.Locked = C.Locked;
        if (C.Before)
            B.Bars->SelectSubPageButton(B.Button(C.Before));
        Q_EMIT B.Button(C.Click)->Clicked();
        EXPECT_EQ(B.Trace, C.Trace);
        EXPECT_EQ(B.Chosen(), C.Chosen);
    }
}

TEST_F(SubPageBarsTest, TheFirstChosenPageIsShownWithItsToolPanelAndQueuesItsGrids) {
    TBarsAlone B;
    QList<TSubPage>& Pages = B.Bars->CoveragePages;
    B.Bars->ShowSubPagePanel(Pages[cpSymbols].Page, Pages[cpSymbols].ToolPanel, B.Bars->CoverageStatusPnl);
    Pages[cpPositions].Button->Tag = 1;
    B.Bars->ShowFirstChosenPage(Pages, B.Bars->CoverageStatusPnl);
    for (int I = 0; I < Pages.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Pages[I].Page->isHidden(), I != cpPositions);
        EXPECT_EQ(Pages[I].ToolPanel->isHidden(), I != cpPositions);
    }
    EXPECT_EQ(B.Queued, QList<TGridType>({sCoveragePositions, sHedgeAssets}));
    EXPECT_EQ(B.Chosen(), QStringList({QStringLiteral("CoveragePositionsButtonPnl")}));
}
