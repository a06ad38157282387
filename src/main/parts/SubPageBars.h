#pragma once

// TSubPageBars: the sub-page bars of the reports, coverage and administrator tabs.
//
// Each tab is a column of page buttons beside a tool strip over the pages' content panel. One
// button of a bar is the chosen one (Tag 1); the shell reads the chosen pages to know which grid is
// in view, and the pages build their grids and tool buttons into the holders made here.

#include "ClientLayer/KelmTypes.h"
#include "main/parts/PageButton.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;
class TStringGrid;

// A sub-page: its button, page panel, tool panel and grid types queued when it is shown.
struct TSubPage {
    TPageButton* Button = nullptr;
    QWidget* Page = nullptr;
    QWidget* ToolPanel = nullptr;
    TStringGrid* Grid = nullptr;
    TGridType GridType = sEmpty;
    QList<TGridType> Queued;
    QList<QWidget*> ToolButtons; // administrator pages: tool-bar buttons made visible
};

class TSubPageBars : public QObject {
public:
    // What the bars ask of the shell.
    struct THooks {
        std::function<int()> ActiveTab;
        // A request under way locks the content: the buttons take no clicks then.
        std::function<bool()> IsContentLocked;
        // Status-bar panel 0, where some pages keep their totals line.
        std::function<void(int Panel, const QString& Text)> SetStatusPanelText;
        std::function<void(TGridType GridType)> RefreshOrAddQueueGrid;
        // The coverage pages' own handlers (cpAccounts .. cpPositions) and the risk desk's (0 .. 2):
        // on the coverage tab their buttons switch through them.
        std::function<void(int SubPage)> CoverageButtonClick;
        std::function<void(int SubPage)> RiskDeskButtonClick;
        // Any other button chose its page: the shell shows the tab again.
        std::function<void(TPageButton* Button)> SubPageChosen;
    };

    // Window: the tab panels' parent until the shell places them.
    TSubPageBars(THooks Hooks, QWidget* Window);

    // The tabs' panels with their bars, content and tool holders; the pages fill them after.
    QWidget* CreateReportTab();
    QWidget* CreateCoverageTab();
    // Managers without the coverage right see only the positions page, through a bar of its own.
    void CreateAdminCoverageBar(QWidget* CoverageTab);
    QWidget* CreateAdministratorTab();

    TSubPage* FindSubPage(const QString& ButtonName);
    TPageButton* SubPageButton(const QString& ButtonName) { return FindSubPage(ButtonName)->Button; }
    // The chosen page of the report (3) or coverage (5) tab that decides its grid; none when none is.
    const TSubPage* ChosenPageOfTab(int TabIndex) const;
    static bool IsChosen(const QList<TSubPage>& Pages, int Index);

    void SelectSubPageButton(TPageButton* Button);
    void HideUntaggedPanels(QWidget* Container);
    void ShowSubPagePanel(QWidget* Page, QWidget* ToolPanel, QWidget* Holder);
    void BeginSubPageSwitch(TPageButton* Button);
    // A sub-page button was clicked (the pages' own handlers run from here).
    void SubPageButtonClick(TPageButton* Button);
    void ShowFirstChosenPage(QList<TSubPage>& Pages, QWidget* Holder);
    void HideAdministratorToolButtons();

    QList<TSubPage> ReportPages, CoveragePages, AdministratorPages;
    QWidget *ReportTabsPnl = nullptr, *ReportContentPnl = nullptr, *ReportsStatusPnl = nullptr;
    QWidget *CoverageTabsPnl = nullptr, *CoverageContentPnl = nullptr, *CoverageStatusPnl = nullptr;
    QWidget *AdministratorTabsPnl = nullptr, *AdministratorContentPnl = nullptr,
            *StatusBrokersPanel = nullptr;
    QWidget* AdminCoverageTabsPnl = nullptr;
    TPageButton* AdminCoveragePositionsButtonPnl = nullptr;

private:
    void DockToolPanel(QWidget* ToolPanel, QWidget* Holder);
    // OwnGrids: the sub-pages whose page builds its grid into the page panel.
    QWidget* CreateSubPageTab(const QString& Name, QList<TSubPage>& Pages, const QStringList& Buttons,
                              const QStringList& PageNames, const QList<QList<TGridType>>& Queued,
                              QWidget*& Bar, QWidget*& Content, QWidget*& ToolHolder,
                              const QList<int>& OwnGrids = {});

    THooks FHooks;
    QWidget* FWindow;
};
