// The application menu's object made and wired, the window-message hooks and the layout routines run
// on resize.

#include "main/MainForm.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainUpdate.h"
#include "main/parts/SubPageBars.h"

#include "main/pages/AccountPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/windows/BrandedPreloader.h"
#include "main/parts/MainStatusBar.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/AdvOfficeStatusBar.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>

// Turns Qt's activation, move and resize events into numbered messages that one dispatcher,
// WndProc, answers, and refits the window's parts when its size changes. Each event runs the
// QMainWindow handler first and then WndProc, which hands the work to the status bar or the update
// part. A resize goes on to FormResize and so to AutoSizeActiveGrid, which folding and unfolding
// the positions pane call too. The bring-to-front id below is atomic and zero until it is set;
// WndProc loads it afresh for each message. MakeMenus stands apart: it builds the menu object and
// its hooks back into the window.
std::atomic<unsigned> TMainForm::BringToFrontMessage{0};

// The hooks reach Analytics, Controls and the profile through the window when they are called, so
// those need to exist only by then. What goes into TLinks is handed over right here.
void TMainForm::MakeMenus() {
    TMainMenus::THooks Hooks;
    Hooks.ADisconnectExecute = [this] { ADisconnectExecute(); };
    Hooks.FeedBackBtnClick = [this] { Analytics->FeedBackBtnClick(); };
    Hooks.Profile = [this] { return FProFile.get(); };
    Hooks.InitLang = [this] { Controls->InitLang(); };
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.ViewTab = [this](int Index, bool IsNeedSendMetric) { ViewTab(Index, IsNeedSendMetric); };
    Hooks.getGridTypeOnActiveTabIndex = [this](int Index) { return getGridTypeOnActiveTabIndex(Index); };
    Menus = std::make_unique<TMainMenus>(
        *this, TMainMenus::TLinks{LinkState, GridHeads, RiskDeskPage, AccountPages, Refresh},
        std::move(Hooks));
}

// --- Window hooks ---

bool TMainForm::WndProc(unsigned Msg, qintptr WParam, qintptr LParam) {
    // Zero is no message at all, whatever the bring-to-front id holds.
    if (Msg == 0)
        return false;
    // Compared ahead of the switch because the id is known only at run time and cannot be a case
    // label.
    if (Msg == BringToFrontMessage.load()) {
        // raise() and activateWindow() do not restore a minimised window, so that comes first.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        ++BringToFrontCount;
        return true;
    }
    switch (Msg) {
    case WM_ACTIVATE:
        WMActivate();
        return true;
    case WM_MOVE:
    case WM_SIZE:
        StatusBar->CenterPreloader();
        return true;
    case WM_USER:
        WMUpdateProgress(WParam, LParam);
        return true;
    default:
        // Tells the caller that the message was not handled here.
        return false;
    }
}

// While the window is minimised, activation asks for the preloader with a timeout of 60000 ms and
// a delay of 1000 ms, unless it is already visible.
void TMainForm::WMActivate() {
    if (isMinimized() && BrandedPreloader && !BrandedPreloader->isVisible())
        StatusBar->ShowPreloader(60000, 1000, nullptr);
    // The retry notice kept while the window was minimised.
    if (StatusBar->NotificationHidden() && !isMinimized())
        StatusBar->ShowNotification();
}

void TMainForm::WMUpdateProgress(qintptr WParam, qintptr LParam) {
    // During a critical update the bar is the critical update window's.
    if (Update->ShowCriticalProgress(WParam, LParam))
        return;
    StatusBar->ShowUpdateProgress(WParam, LParam);
}

void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    // Qt sends ActivationChange on losing the focus as well; isActiveWindow lets through just the
    // gain.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        WndProc(WM_ACTIVATE, 0, 0);
}

void TMainForm::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    WndProc(WM_MOVE, 0, 0);
}

// The preloader is centred twice: by WM_SIZE at once, and at the end of FormResize, after the
// status bar has taken its new size.
void TMainForm::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    WndProc(WM_SIZE, 0, 0);
    FormResize();
}

void TMainForm::JvImgBtnHideTerminalClick() {
    PositionsPane->CurrentPositionsPanel->hide();
    BottomBorderPanel->hide();
    // The "Tag" property is 1 while the positions pane is folded and 0 once it is unfolded again.
    AdvPnlUnhide->setProperty("Tag", 1);
    AdvPnlUnhide->show();
    AutoSizeActiveGrid();
}

void TMainForm::JvImgBtnUnHideTerminalClick() {
    AdvPnlUnhide->setProperty("Tag", 0);
    AdvPnlUnhide->hide();
    PositionsPane->CurrentPositionsPanel->show();
    BottomBorderPanel->show();
    // Runs after the panels are back, so the grids are fitted to the layout that has the pane in
    // it.
    AutoSizeActiveGrid();
}

void TMainForm::FormResize() {
    // Does nothing until the status bar object and its widget are both made.
    if (!StatusBar || !StatusBar->MainStatusBar)
        return;
    StatusBar->ResizeStatusBar();
    AutoSizeActiveGrid();
    AccountPages->CloseCountLinesDropDown();
    StatusBar->CenterPreloader();
}

void TMainForm::AutoSizeActiveGrid() {
    // The grid in view takes the window's new width (the positions pane's too, folded or not).
    auto Fit = [](TStringGrid* Grid, TGridType GridType) {
        // A page whose grid is not there is passed over.
        if (Grid)
            AutoSizeGridColumns(Grid, GridType);
    };
    const int Tab = ActiveTab();
    switch (Tab) {
    case 0:
        Fit(AccountPages->RegistrationGrid, sRegistration);
        break;
    case 1:
        Fit(AccountPages->OnlineGrid, sOnline);
        break;
    case 2:
        Fit(PositionsPane->Grid(), sPositions);
        Fit(AccountPages->TradeGrid, sTrade);
        break;
    case 4:
        Fit(SymbolsPage->SymbolsGrid(), sSymbols);
        break;
    case 3:
    case 5:
    case 6: {
        // Tabs 3, 5 and 6 hold several sub-pages each; the tab number chooses the list that is
        // searched for the chosen one.
        const QList<TSubPage>& Pages = Tab == 3   ? SubPageBars->ReportPages
                                       : Tab == 5 ? SubPageBars->CoveragePages
                                                  : SubPageBars->AdministratorPages;
        for (const TSubPage& S : Pages) {
            // Tag 1 on the button marks the chosen sub-page. The break after the inner switch ends
            // the search there, so one sub-page at most is fitted.
            if (S.Button->Tag != 1)
                continue;
            switch (S.GridType) {
            // The risk desk fits itself at each rebuild; the option and plug-in lists keep theirs.
            case sRiskDeskDeals:
            case sRiskDeskAccounts:
            case sRiskDeskSymbols:
            case sOptionsSettings:
            case sPluginsSettings:
                break;
            case sCoverage:
                Fit(S.Grid, sCoverage);
                // The coverage page shows two grids, and the second is not in the sub-page record,
                // so it is fitted by name.
                Fit(CoveragePage->HedgeAssetsGrid(), sHedgeAssets);
                break;
            default:
                Fit(S.Grid, S.GridType);
                break;
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}
