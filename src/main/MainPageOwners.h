#pragma once

// The main window's owners of its pages and of the parts that show them, as references: the shell's
// objects made before the pages see each page once it is made. Main thread only.

#include <memory>

class TAccountPages;
class TAdminReferencePages;
class TAdminServerPages;
class TCoveragePage;
class TMainPaging;
class TMainStatusBar;
class TPositionsPane;
class TReportsPage;
class TRiskDeskPage;
class TSubPageBars;
class TSymbolsPage;

struct TMainPageOwners {
    std::unique_ptr<TMainStatusBar>& StatusBar;
    std::unique_ptr<TSubPageBars>& SubPageBars;
    std::unique_ptr<TAccountPages>& AccountPages;
    std::unique_ptr<TPositionsPane>& PositionsPane;
    std::unique_ptr<TSymbolsPage>& SymbolsPage;
    std::unique_ptr<TReportsPage>& ReportsPage;
    std::unique_ptr<TCoveragePage>& CoveragePage;
    std::unique_ptr<TRiskDeskPage>& RiskDeskPage;
    std::unique_ptr<TAdminReferencePages>& AdminReferencePages;
    std::unique_ptr<TAdminServerPages>& ServerPages;
    std::unique_ptr<TMainPaging>& Paging;
};
