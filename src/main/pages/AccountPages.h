#pragma once

// TAccountPages: the registration, online and trade tabs of the main window. The page owns their
// grids, filter combos, search boxes, the rows-per-page box, the check boxes that choose accounts
// for a group operation, the popups and account actions, the wiring of the grids' fills, and the
// upkeep of the loaded accounts and groups. The page builds its controls into the tab panels and
// tool strips the shell hands it; the shell keeps the panels, the trade tab's splitter and the page
// bar, and forwards to the page what the dispatchers ask about accounts.
//
// AccountPages_Tabs.cpp search, rows per page, selection and check boxes; AccountPages_Filters.cpp
// the filter combos; AccountPages_Actions.cpp the account actions; AccountPages_Upkeep.cpp account
// and group upkeep; AccountPages_Fill.cpp the grids' fills and head clicks.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TAccountGridFill;
class TFilterComboBox;
class TPageContext;
class TPaginator;
class TServerPaginator;
class TSortManager;
class TStringGrid;
class TTradeSelection;
struct TGridSelectionInput;
namespace Structure {
class TTrader;
}

class TAccountPages : public QObject {
    Q_OBJECT
public:
    // The filter records of the three tabs and the search fields they share with the account
    // report, which the profile keeps; the account report's period starts with the tabs' periods.
    struct TRecords {
        TFilterRegistration& FilterRegistration;
        TFilterOnline& FilterOnline;
        TFilterTrade& FilterTrade;
        TFilterSearchFields& FilterSearchFields;
        TFilterReportAccount& FilterReportAccount;
    };
    // A group filter combo of a page and the filter record whose group it sets.
    struct TGroupCombo {
        QComboBox* Combo;
        QString* GroupName;
        // Lists the groups that trade in money; lists the archived groups as well.
        bool WithMoneyGroups;
        bool WithArchived;
    };
    // What the page asks of the shell: the tab in view, the paging, the busy indicator, the
    // analytics goals, and the narrow links to the other pages.
    struct TShell {
        // --- the window ---
        // The main tab in view (0 registration, 1 online, 2 trade).
        std::function<int()> ActiveTab;
        // --- paging ---
        std::function<TSortManager*()> SortManager;
        std::function<TServerPaginator*()> ServerPaging;
        std::function<TPaginator*()> Paginator;
        std::function<void(bool IsAutomatic)> UpdateAutomaticSort;
        // Under server paging: every grid's filter from its record.
        std::function<void()> SetAllFilters;
        // The rebuilds wait while a filter list is open.
        std::function<void()> EnterStopRefreshGrid, ExitStopRefreshGrid;
        // The grids a message of that code changes are rebuilt.
        std::function<void(int Code)> RefreshOnMessage;
        // --- the busy indicator and its retry notice ---
        std::function<void(int TimeoutMs, int ShowAfterMs, std::function<void()> OnTimeout)> ShowPreloader;
        std::function<void()> HidePreloader;
        std::function<void()> ShowNotification;
        // --- analytics ---
        std::function<bool()> CanSendMetric;
        std::function<void(const QString& Goal)> SendMetric;
        // --- the other pages ---
        // The trade grid chose an account: the positions pane shows profit in money or in points.
        std::function<void(bool TradingInMoney)> TradeAccountChosen;
        // Accounts are listed (or none is left): the account and trade reports may be downloaded.
        std::function<void(bool Any)> ReportDownloadsEnabled;
        // The other pages' group combos with their records, in the order the upkeep goes through them.
        std::function<QList<TGroupCombo>()> OtherGroupCombos;
        // The other pages' filter combos shown from their records (after the profile and a language change).
        std::function<void()> ShowOtherFilters;
        // The search box of the tab in view when that tab is another page's; none.
        std::function<QLineEdit*()> OtherSearchEdit;
    };
    // The tab panels the shell made, in tab order (registration, online, trade): the grids go into
    // the first two panels' column, and the trade grid into the trade tab's splitter. The tool strips
    // of the three tabs.
    struct THolders {
        QWidget* GridHolders[3] = {};
        QWidget* ToolStrips[3] = {};
    };
    // The window's actions and the popups' change-group submenus; after the menus exist.
    struct TLinks {
        QAction *AEditClient = nullptr, *AInoutDeposit = nullptr, *AClientOperation = nullptr;
        QMenu *ChangeGroupRegMenuItem = nullptr, *OnlineMoveToGroupMI = nullptr,
              *ChangeGroupTradeMenuItem = nullptr, *MoveAccountsToGroupMenuItem = nullptr;
        // The coverage popup's change-group submenu, which the same action fills.
        QMenu* ChangeGroupHadgeMenuItem = nullptr;
    };

    TAccountPages(TPageContext& Context, TRecords Records, TShell Shell, QObject* Parent = nullptr);
    ~TAccountPages() override;

    TFilterRegistration& FilterRegistration;
    TFilterOnline& FilterOnline;
    TFilterTrade& FilterTrade;
    TFilterSearchFields& FilterSearchFields;
    TFilterReportAccount& FilterReportAccount;

    // The grids, search boxes and load buttons into the holders.
    void CreateControls(const THolders& Holders);
    // The actions and submenus of the window the page uses; after the menus exist.
    void Link(const TLinks& Links);

    // --- Grids and load buttons ---
    TStringGrid *RegistrationGrid = nullptr, *OnlineGrid = nullptr, *TradeGrid = nullptr;
    QPushButton *RegistrationDowloadBtn = nullptr, *OnlineDowloadBtn = nullptr, *TradeDowloadBtn = nullptr;
    // The search keys last applied to each grid (trimmed); empty: no search.
    QString RegistrationSearchKey, OnlineSearchKey, TradeSearchKey;
    // Account ID -> ticked, one per grid: the accounts chosen for a group operation.
    QHash<int, bool> StateCheckBoxRegistrationAccounts, StateCheckBoxOnlineAccounts,
        StateCheckBoxTradeAccounts;

    // --- Fills ---
    void CreateFills();
    // Shows the accounts of IDs in that order in the account grid of that type; the rows are
    // formatted when painted. Returns the number of rows.
    int FillAccountGrid(TGridType GridType, const QVector<qint64>& IDs);
    TAccountGridFill* AccountGridFill(TGridType GridType) const;
    // The rebuild of an account grid: filter records from the combos, the selection, the sort.
    void RefreshAccountGrid(TGridType GridType);
    // Writes the sorted IDs of the page into the account grid of that type.
    void FillSortedAccountGrid(TGridType GridType, const QVector<qint64>& IDs);

    // --- Filter combos of the account tabs (AccountPages_Filters.cpp) ---
    // The labels and filter combos of the registration, online and trade tabs, in their tool strips.
    void CreateFilterControls();
    // Start-up: the filter combos filled, each at its first item.
    void FillFilterCombos();
    // Shows the stored filter records in their combos (after the profile and after a language change).
    void SetFilters();
    // Every combo of an account tab into that tab's filter record; before the grid is rebuilt.
    void ReadFilterControls(TGridType GridType);
    // The combo's text of the chosen range after a period combo closes.
    void PeriodRegistrationsCmbCloseUp();
    void TradeRegistrationPeriodCmbCloseUp();
    // Asks for a date range ("Choose" of a period combo); true on OK. Default: the period dialog.
    std::function<bool(TDateTime& StartDate, TDateTime& EndDate)> PeriodDialog;
    TFilterComboBox *RegistrationGroupCmb = nullptr, *IsClientCmb = nullptr,
                    *PeriodRegistrationsCmb = nullptr, *RegistrationGroupTypeCmb = nullptr;
    TFilterComboBox *OnlineGroupCmb = nullptr, *OnlineOnlineCmb = nullptr, *OnlineGroupTypeCmb = nullptr;
    TFilterComboBox *TradeGroupsCmb = nullptr, *TradeDepositCmb = nullptr, *TradeMoneyOutedCmb = nullptr,
                    *TradeProfitableCmb = nullptr, *TradeGroupTypeCmb = nullptr,
                    *TradeRegistrationPeriodCmb = nullptr;

    // --- Account and group upkeep (AccountPages_Upkeep.cpp) ---
    void DeleteTraderFromTradersIDs(int TraderID);
    // Open positions, pending orders and option positions of every loaded account.
    int CalculateAllPositionsCount();

    // --- Account tabs: search, rows per page, selection, check boxes, popups (AccountPages_Tabs.cpp) ---
    // The rows-per-page box and the selected-accounts label in the shell's page bar, beside its
    // counter; the actions, the popups and the grids' hooks.
    void CreateAccountTabControls(QWidget* PaginatorPnl, QLabel* AccountsCountLbl);
    // Search boxes: an empty box shows the grey placeholder in the box itself.
    static constexpr unsigned cPlaceholderColor = 0xB3B3B3; // #RRGGBB
    static bool IsSearchPlaceholderShown(const QLineEdit* Edit);
    void ShowSearchPlaceholder(QLineEdit* Edit);
    void ClearSearchPlaceholder(QLineEdit* Edit);
    void SearchInRegistrationChange() { SearchChange(0); }
    void SearchInOnlineChange() { SearchChange(1); }
    void SearchInTradeChange() { SearchChange(2); }
    void SearchInRegistrationBtnClick() { SearchBtnClick(0); }
    void SearchInOnlineBtnClick() { SearchBtnClick(1); }
    void SearchInTradeBtnClick() { SearchBtnClick(2); }
    void ClearSearchRegistrationBtnClick() { ClearSearchBtnClick(0); }
    void ClearSearchOnlineBtnClick() { ClearSearchBtnClick(1); }
    void ClearSearchTradeBtnClick() { ClearSearchBtnClick(2); }
    void ResetPaginationSearchLine();
    void UpdateSearchButton();
    // The search-fields popup under the active tab's search-fields button.
    void ShowSearchFieldsMenu();
    void FocusActiveSearchEdit();
    void SearchFilterFieldsClick(QAction* Item);
    // Rows per page.
    void CountLinesDropDownBtnClick();
    void CountLinesDropDownListMouseUp(int Item);
    void CloseCountLinesDropDown();
    bool IsNotFocusedCountLinesCbb = true;
    // Selecting an account and ticking accounts for a group operation.
    void SelectCurrentUserInGrid(TStringGrid* Grid, int ARow);
    Structure::TTrader* GetClient(TStringGrid* Grid, int Row) const;
    // The account ID of a data row; -1 when the row names none.
    int RowAccountID(TStringGrid* Grid, int Row) const;
    void UpdateStateCheckBoxAccounts(const QVector<qint64>& AccountIDs, TStringGrid* Grid);
    void GridSetCheckBoxState(TStringGrid* Grid, bool IsState);
    void ColorRowGroupOperation(TStringGrid* Grid, int Col, int Row, bool IsState);
    void UpdateHeaderCheckBox(TStringGrid* Grid, bool Value, int Row);
    void UpdateSelectedAccountsLabel();
    void GridCheckBoxChange(TStringGrid* Grid, int ACol, int ARow, bool State);
    void GridCheckBoxClick(TStringGrid* Grid, int ACol, int ARow, bool State);
    bool IsGroupOperationRow(TStringGrid* Grid, int CheckedCount, int Row) const;
    bool IsMouseOnGridCheckBox(TStringGrid* Grid) const;
    // The check-box dictionary of the active tab; none on the other tabs.
    QHash<int, bool>* ActiveTabCheckBoxes();
    QHash<int, bool>* CheckBoxesOf(TGridType GridType);
    // The dictionary of an account grid; none for another grid.
    QHash<int, bool>* CheckBoxesOfGrid(const TStringGrid* Grid);
    void AccountGridRowChanging(TStringGrid* Grid, int NewRow);
    void AccountGridRightClickCell(TStringGrid* Grid, int ARow, int ACol);
    void AccountGridDblClick(TStringGrid* Grid);
    void DeleteSelectedAccounts();
    bool IsShowRegistrationMenuChangeSeparator() const;
    bool IsShowTradeMenuChangeSeparator() const;
    bool HeaderRowMouseDown = false;
    QLabel* SelectLbl = nullptr;
    QWidget* CountLinesCbb = nullptr;
    QLabel* CountLinesLbl = nullptr;
    QToolButton* CountLinesDropDownBtn = nullptr;
    QFrame* DropDownPanel = nullptr;
    QListWidget* CountLinesDropDownList = nullptr;
    QMenu *SearchFilterFieldsPopup = nullptr, *AccountsGroupOperationsPopup = nullptr;
    QMenu *RegistrationPopup = nullptr, *OnlinePopup = nullptr, *TradePopup = nullptr;
    // Items of those popups the page acts on itself; the window's popup table places them.
    QAction *DeleteAccountRegistrationMI = nullptr, *DeleteAccountTradeMI = nullptr;
    QAction *SearchFilterAccountNumberMI = nullptr, *SearchFilterFullNameMI = nullptr,
            *SearchFilterAddressMI = nullptr, *SearchFilterCommentMI = nullptr, *SearchFilterEmailMI = nullptr,
            *SearchFilterSelectAllMI = nullptr, *SearchFilterSelectNoneMI = nullptr,
            *SearchFilterExactMatchMI = nullptr;

    // --- Account actions (AccountPages_Actions.cpp) ---
    void ADeleteAccountExecute();
    void ADeleteMultipleAccountsExecute();
    void AChangeClientGroupExecute();
    void ChangeTraderGroupPopupClick(QAction* Item);
    void MoveAccountsToGroupPopupClick(QAction* Item);
    bool IsSameDepositCurrency(const Structure::TTrader* Trader, const QString& Currency) const;
    // The selected account, looked up again in the main filter; none when it is gone.
    Structure::TTrader* CurrentTrader() const;
    QAction *ADeleteAccount = nullptr, *ADeleteMultipleAccounts = nullptr, *AChangeClientGroup = nullptr;

    // --- Paging of the account grids ---
    // A click on a column head: local paging sorts here, server paging asks the server for the
    // page in that order.
    void AccountGridHeadClick(TGridType GridType, int ACol);
    // The label shows the rows per page of that grid type's local page ("All" for the super
    // manager's whole list).
    void ShowRowsPerPage(TGridType GridType);
    bool IsAllRowsOnPage(TGridType GridType) const;
    // The download buttons ask for the tab's page; under local paging they do nothing.
    void DowloadBtnClick();
    // The month periods as of the server's date, on the first server time after a login.
    void ReapplyMonthPeriods();
    // The search box of the server paginator's grid into its entry and into the tab's key.
    QString GetSearchString() const;
    void SetSearchFilterKeys();
    void SetSearchFilter();

    // --- The dispatchers' calls the main window forwards ---
    int IsClientCmbItemIndex();
    void UncheckGridHeaderCheckBox(TGridType GridType);
    void DeleteTrader(int TraderID);
    void DeleteTraderServerPagination(int TraderID, int OldGroupID);
    void DeleteAllPaginationPositionsForTrader(Structure::TTrader* Trader);
    void AllLinkTraderGroup(bool IsRelink);
    void LinkTraderGroups(const QList<int>& IDs);
    void AllLinkTraderDeals();
    void UpdateGroupNameCmb(const QString& GroupName, const QString& OldGroupName);
    void ResetGroupNameFilterCmb();
    void ResetDeletedGroupInFilters(const QString& GroupIDText);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // One search box of an account tab with its buttons.
    struct TAccountSearch {
        int Tab = 0;
        TGridType GridType = sRegistration;
        QLineEdit* Edit = nullptr;
        QPushButton* SearchBtn = nullptr;
        QToolButton *ClearBtn = nullptr, *FieldsBtn = nullptr;
        QString* Key = nullptr;
    };
    TAccountSearch FSearches[3];
    void SearchChange(int Tab);
    void SearchBtnClick(int Tab);
    void ClearSearchBtnClick(int Tab);
    void CreateSearchControls(int Tab, const QString& Name, QString* Key, TGridType GridType, QWidget* Tools);
    void CreateRowsPerPageBox(QWidget* PaginatorPnl, QLabel* AccountsCountLbl);
    // A choice in a period list: the date range of the month, or one chosen in the dialog.
    void PeriodChange(TFilterComboBox* Combo, TGridType GridType, int Index, bool ByManager);
    void HookAccountGrid(TStringGrid* Grid, TGridType GridType);
    void SetCountLinesBorder(unsigned TColorValue);
    TGridSelectionInput SelectionInput() const;
    // The grid and grid type of the tab in view; none off the account tabs.
    TStringGrid* ActiveTabGrid() const;
    TGridType ActiveTabGridType() const;
    // The date the month lists are made for: the server's, or the local clock's before it is known.
    TDateTime ServerNow() const;
    QList<TGroupCombo> GroupCombos();
    void RefillGroupCombo(const TGroupCombo& C, const QString& GroupName);
    void ResetGroupFilterCombo(const TGroupCombo& C);
    TPageContext& FContext;
    TShell FShell;
    TLinks FLinks;
    THolders FHolders;
    std::unique_ptr<TAccountGridFill> FRegistrationFill, FOnlineFill, FTradeFill;
    // The trade grid's accounts, kept between refreshes while nothing they depend on changed.
    std::unique_ptr<TTradeSelection> FTradeSelection;
};
