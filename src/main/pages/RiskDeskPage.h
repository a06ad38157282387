#pragma once

// TRiskDeskPage: the options risk desk of the coverage tab (deals, accounts and instruments pages,
// each with a filter bar whose data come only from its download button) and the option actions of
// the trade tab (deleting an option position, closing one early). The risk desk shows only while the
// server reports options in use.
//
// The grids are written by grids/RiskDeskGridFill from the model's risk desk arrays; the page holds
// the filter records' edits, the requests, and the rebuilds the refresh engine and the quotes ask for.
// Option positions are kept by account and position ID, never by model pointer. Main thread only.
//
// The page builds its grids, filter bars, period and grouping popups and its label into the holders
// of the coverage tab's sub-page bar the shell hands it; the shell wires what the page reaches
// outside itself (THooks, every one set) and reads the grids back for its sub-page records.
//
// RiskDeskPage.cpp controls, filters, downloads and rebuilds; RiskDeskPage_Options.cpp the option
// actions and the option switch.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "grids/RiskDeskGridFill.h"
#include "model/Unit_QueryTypes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TFilterComboBox;
class TPageContext;
class TStringGrid;

class TRiskDeskPage : public QObject {
    Q_OBJECT
public:
    // The risk desk's sub-pages, in bar order.
    enum TSubPageIndex : int { spDeals = 0, spAccounts = 1, spSymbols = 2 };

    // The profile's records of the risk desk. The shell keeps them with the profile's other choices
    // and loads and saves them; the page reads and changes them in place.
    struct TFilterRecords {
        TFilterRiskDeskDeals& Deals;
        TFilterRiskDeskAccounts& Accounts;
        TFilterRiskDeskSymbols& Symbols;
        // The instruments report's three grouping keys.
        std::array<std::int32_t, 3>& GroupByOrder;
        // The deals grid's extra-parameter columns (bit i for column i).
        std::uint16_t& AdditionalParameters36;
    };

    // What the page asks of the shell.
    struct THooks {
        // A sub-page of the coverage tab's bar is the chosen one (its button marked).
        std::function<bool(int SubPage)> IsSubPageChosen;
        // Switching to a sub-page: the bar's marks first, its page and tool panel shown after.
        std::function<void(int SubPage)> BeginSubPageSwitch;
        std::function<void(int SubPage)> ShowSubPagePanel;
        std::function<void(bool IsAutomatic)> UpdateAutomaticSort;
        // While a filter list is open, the refresh engine leaves the grids alone.
        std::function<void()> EnterStopRefreshGrid;
        std::function<void()> ExitStopRefreshGrid;
        std::function<void(int Code)> RefreshOnMessage;
        std::function<void(int Panel, const QString& Text)> SetStatusPanelText;
        std::function<void(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout)> ShowPreloader;
        std::function<void()> HidePreloader;
        // The grey "Enter the keyword" of the search boxes the account pages use too.
        std::function<bool(const QLineEdit* Edit)> IsSearchPlaceholderShown;
        std::function<void(QLineEdit* Edit)> ShowSearchPlaceholder;
        std::function<void(QLineEdit* Edit)> ClearSearchPlaceholder;
        // The option position of the current positions grid's selected row; -1 none.
        std::function<int()> SelectedOptionID;
    };

    // The holders of the three sub-pages in the coverage tab's bar (spDeals, spAccounts, spSymbols)
    // and the place of the risk desk's caption in the bar.
    struct THolders {
        struct TSubPage {
            QWidget *Button = nullptr, *Page = nullptr, *ToolPanel = nullptr;
        };
        std::array<TSubPage, 3> SubPages;
        QWidget* LabelBar = nullptr;
        int LabelAt = 0;
    };
    // What the shell hands over once its grid menus exist.
    struct TLinks {
        // The deals grid popup's "Auto arrange": the additional parameters go before it.
        QAction* DealsAutoSizeItem = nullptr;
        // The instruments grid popup's "Columns", rebuilt with every new head.
        QMenu* SymbolsColumnsMenu = nullptr;
    };

    TRiskDeskPage(TPageContext& Context, TFilterRecords Records, THooks Hooks, QObject* Parent = nullptr);
    ~TRiskDeskPage() override;

    TFilterRiskDeskDeals& FilterRiskDeskDeals;
    TFilterRiskDeskAccounts& FilterRiskDeskAccounts;
    TFilterRiskDeskSymbols& FilterRiskDeskSymbols;

    // Asks a yes/no question (the manager's question by default; tests answer it).
    std::function<void(const QString& Text, std::function<void(bool Yes)> Answer)> Ask;
    // Shows a short notice that closes by itself (the manager's by default).
    std::function<void(const QString& Text)> Notify;

    // The grids, the filter bars with their popups, and the caption, built into the holders.
    void CreateControls(const THolders& Holders);
    // Wires the grids and their popups; once the window's grid menus exist.
    void Create(const TLinks& Links);
    TStringGrid* RiskDeskDealsGrd() const { return FRiskDeskDealsGrd; }
    TStringGrid* RiskDeskAccountsGrid() const { return FRiskDeskAccountsGrid; }
    TStringGrid* RiskDeskSymbolsGrid() const { return FRiskDeskSymbolsGrid; }
    // The tab opened on one of the pages without its button being clicked: its columns fitted to
    // what it holds and its period submenus built from the current option settings.
    void ShowAsFirstChosen(TGridType GridType);
    // The caption over the risk desk's buttons in the coverage tab's bar.
    QLabel* RiskDeskLabel = nullptr;

    // --- Deals page ---
    TFilterComboBox *RiskDeskDealsGroupCmbx = nullptr, *RiskDeskDealsDataCmbx = nullptr,
                    *RiskDeskDealsTypeCle = nullptr, *RiskDeskDealsSymbolCmbx = nullptr;
    QLineEdit *RiskDeskDealsTraderIDEdt = nullptr, *RiskDeskDealsPeriodEditBtn = nullptr;
    QPushButton* RiskDeskDealsDownloadBtn = nullptr;
    QMenu *RiskDeskDealsPeriodPopup = nullptr, *RiskDeskDealsPopup = nullptr;
    void RiskDeskDealsButtonPnlClick();
    void RiskDeskDealsDownloadBtnClick();
    // The period and option type texts of request 1120 ("All", or "(60,300)" and "(1,3)").
    static QString PeriodFilterText(const QStringList& Periods);
    static QString OptionTypeFilterText(const TRiskDeskTypeIndex& TypeIndex);
    // Something dropped on the type list: it shows the filter's types again, dropping unsaved ticks.
    void RiskDeskDealsTypeCleDragDrop();
    // The rows of the last deals rebuild passed these totals (tests read them).
    int DealsRowsWritten() const { return FDealsRows; }

    // --- Accounts page ---
    TFilterComboBox *RiskDeskAccountsGroupComboBox = nullptr, *RiskDeskAccountsPeriodComboBox = nullptr;
    QPushButton *RiskDeskAccountsDownloadButton = nullptr, *SearchInRiskDeskAccountsButton = nullptr;
    QLineEdit* SearchInRiskDeskAccountsEdit = nullptr;
    void RiskDeskAccountsButtonPanelClick();
    void RiskDeskAccountsDownloadButtonClick();
    void RiskDeskAccountsPeriodComboBoxCloseUp();
    // The first server time after a login: the period list takes the months of the server's date.
    void ReapplyMonthPeriod();
    // The text "Choose" gives way to once a range is chosen: "from: <start> by: <end>".
    static QString AccountsRangeText(const TDateFilter& Filter);
    // The search box's text, empty while it shows its placeholder.
    QString AccountsSearchText() const;

    // --- Instruments page ---
    QLineEdit *RiskDeskSymbolsGroupingEditBtn = nullptr, *RiskDeskSymbolsOptionPeriodEditBtn = nullptr;
    TFilterComboBox *RiskDeskSymbolsPeriodComboBox = nullptr, *RiskDeskSymbolsTypeCle = nullptr,
                    *RiskDeskSymbolsSymbolComboBox = nullptr;
    QPushButton* RiskDeskSymbolsDownloadButton = nullptr;
    QMenu *RiskDeskSymbolsGroupingPopup = nullptr, *RiskDeskSymbolsGroupingMI = nullptr,
          *RiskDeskSymbolsOptionPeriodPopup = nullptr;
    void RiskDeskSymbolsButtonPanelClick();
    void RiskDeskSymbolsDownloadButtonClick();
    // A leaf of "Change grouping" was chosen (its path is the new grouping).
    void RiskDeskSymbolsGroupByMenuItemClick(QAction* Item);
    // The instruments grid's head from the grouping order.
    void MakeColumnHeadersRiskDeskSymbolsGrid();
    // Whether quotes may rewrite the instruments grid: never (the sums are the server's, of a period).
    bool IsRiskDeskSymbolsGridUpdatingAllowed() const;
    Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder Grouping() const;

    // --- Rebuilds, answers and quotes ---
    void RefreshGrid(TGridType GridType);
    // Answer 123 arrived: a new grouping gets its head first.
    void RiskDeskSymbolsAnswered();
    // A quote batch moved these symbols: the accounts (or instruments) page in view follows.
    void RefreshOnQuote(const QSet<QString>& Symbols);
    bool IsPageShown(TGridType GridType) const;
    // Refills a page's filter bar from its filter record: 4 deals, 5 accounts, 6 instruments (their
    // places in the coverage tab's bar).
    void FillFilterControls(int Kind);
    // The option period edit of the page in view shows its filter's periods: "All", the one
    // period, or "Several".
    void CheckPeriodFilter();
    // "Choose" of a period popup: the period list of the page in view.
    void SelectPeriodClick();

    // --- Option actions and switch (RiskDeskPage_Options.cpp) ---
    // Deletes the option position selected in the current positions grid (request 2078), after asking.
    void CloseOptionActExecute();
    // The early close of an option position from its "Close" cell (request 2066), after asking.
    void CloseOptionPosition(int TraderID, int OptionPositionID);
    // Closes already sent and not refused: a second click is refused.
    bool IsCloseSent(int OptionPositionID) const { return FClosesSent.contains(OptionPositionID); }
    // The options switch: the caption and the three buttons show only while options are in use.
    void UseNewOptions();
    // The question of an early close.
    static QString EarlyCloseQuestion(const QString& Currency, double Fee);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateDealsBar();
    void CreateAccountsBar();
    void CreateSymbolsBar();
    void CreatePeriodPopup(QMenu*& Popup, QLineEdit* Edit, bool Deals);
    // The five period submenus of the popup from the option settings' periods.
    void BuildPeriodMenus(QMenu* Popup);
    void ShowAccountsRangeText();
    void PeriodItemClick(QAction* Item);
    void ApplyTypeClick(TFilterComboBox* Combo, int Index);
    void CloseTypeList(TFilterComboBox* Combo, TRiskDeskTypeIndex* TypeIndex);
    void BeginPage(int Page);
    TRequestAnswerHandler DownloadHandler(QPushButton* Button, bool UnlockMain);
    void EndDealsWait();
    void RebuildDeals(bool Full);
    // Rewrites the deals' totals with the prices as they stand; the status text.
    QString FillInDealsTotals();
    void RebuildAccounts();
    void RebuildSymbols();
    std::array<QMenu*, 5> PeriodMenus(QMenu* Popup) const;
    TDateTime ServerNow() const;
    TPageContext& Ctx;
    std::array<std::int32_t, 3>& FGroupByOrder;
    std::uint16_t& FAdditionalParameters36;
    THooks FHooks;
    THolders FHolders;
    TStringGrid *FRiskDeskDealsGrd = nullptr, *FRiskDeskAccountsGrid = nullptr,
                *FRiskDeskSymbolsGrid = nullptr;
    QMenu* FSymbolsColumnsMenu = nullptr;
    bool FChangingChecks = false;
    int FDealsRows = 0;
    // What each grid's totals row shows, and the deals the deals grid lists: a first quote of a
    // deposit symbol fills in a figure that lacked its price.
    std::vector<TOptionDeal> FDealsListed;
    TRiskDeskTotals FDealsTotals, FAccountsTotals, FSymbolsTotals;
    QSet<int> FClosesSent;
};
