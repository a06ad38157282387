// The main window's side of the paging: it makes the paging object with what it reaches of the
// window, and forwards the session's paging calls to it.

#include "main/MainForm.h"

#include "main/parts/MainAnalytics.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/AccountPages.h"

#include <QLabel>

// Makes the paging object from the pages, filters and controls it works on, and gives it hooks
// back into the window. The three pages and the status bar are dereferenced here, so they must be
// made before. Refresh is linked last and in the other direction: it asks the new object whether a
// server page is still loading.
void TMainForm::CreatePaging() {
    TMainPaging::THooks Hooks;
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.ChosenReportGridType = [this] {
        const TSubPage* Page = SubPageBars->ChosenPageOfTab(3);
        // With no report chosen the answer is sEmpty.
        return Page ? Page->GridType : sEmpty;
    };
    Hooks.ShowPreloader = [this](int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout) {
        StatusBar->ShowPreloader(TimeoutMs, ShowAfterMs, std::move(OnTimeout));
    };
    Hooks.ShowNotification = [this] { StatusBar->ShowNotification(); };
    Hooks.ReplayMessage = [this](TBaseMessage& Mess) {
        // The message goes through the usual server handler again, with no sender; without a
        // handler it is dropped.
        if (ServerMess)
            ServerMess->OnServerMessage(nullptr, &Mess);
    };
    Hooks.PageTurned = [this] {
        // A page turned on an account tab is an analytics goal.
        static const char* const TabNames[] = {"Registrations", "Online", "Accounts"};
        const int Tab = ActiveTab();
        // The bounds keep Tab inside TabNames: tabs 0 to 2 are reported, tab 3 and above are not.
        if (Tab >= 0 && Tab < 3 && Analytics->IsCanSendYaMetric())
            Analytics->YaMetricRealize(Analytics->MetricTerminalName,
                                       TMainAnalytics::InitParamsVisit(QLatin1String(TabNames[Tab]), true,
                                                                       AccountPages->CountLinesLbl->text()),
                                       QStringLiteral("ClickBtnPagination"));
    };
    Paging = std::make_unique<TMainPaging>(*FPageContext, Session(),
                                           TMainPaging::TLinks{*AccountPages, *ReportsPage, *CoveragePage,
                                                               Filters, PaginatorPnl, AccountsCountLbl,
                                                               UpdateBtn, StatusBar->SmallRoundProgress},
                                           std::move(Hooks));
    // Paging is tested at each call, so the answer is false while there is no paging object.
    Refresh->IsServerPageLoading = [this] { return Paging && Paging->IsServerPageLoading(); };
}
