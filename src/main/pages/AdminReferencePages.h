#pragma once

// TAdminReferencePages: the administrator tab's reference-data pages (symbols, account groups,
// managers, holidays, symbol groups, option settings) and its archived accounts page. The page
// decides when an editor may open and with which entry, asks the delete questions and sends the
// delete requests; the editors send their own requests. The archived accounts page loads the
// archived groups and accounts, searches and ticks them, and asks the server to restore the ticked
// accounts, their archived groups first. The grids are written by grids/AdminGridFill.
//
// Rows carry entry IDs (or account numbers), never model objects: an action looks its entry up
// when it runs and does nothing when the entry has gone. Main thread only.
//
// AdminReferencePages.cpp the reference pages; AdminReferencePages_Restore.cpp the archived accounts.

#include "ClientLayer/KelmTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class IMainForm;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TPageContext;
class TStringGrid;

class TAdminReferencePages : public QObject {
    Q_OBJECT
public:
    // What the page asks of the shell and, through it, of other pages.
    struct THooks {
        // The manager may change managers.
        std::function<bool()> IsAdminConnect;
        // The symbols page makes the symbol of that row of a symbols grid the chosen one.
        std::function<void(TStringGrid* Grid, int Row)> SelectSymbolRow;
        // The search box of the account page in view takes the focus.
        std::function<void()> FocusActiveSearchEdit;
        // The refresh queue waits while a filter list is dropped down (true) and goes on (false).
        std::function<void(bool Hold)> HoldRefresh;
    };
    // The sub-page holders of the administrator tab the page builds its grids into, and the tab's
    // tool strip its buttons go into.
    struct THolders {
        QWidget *AdminSymbols = nullptr, *SymbolGroups = nullptr, *Holidays = nullptr, *Groups = nullptr,
                *Managers = nullptr, *OptionsSettings = nullptr, *RestoreAccounts = nullptr;
        QWidget* ToolStrip = nullptr;
    };
    // The window's actions the popups, double clicks and deletions of the pages use.
    struct TActions {
        QAction *AEditSymbol = nullptr, *AChangeSymbol = nullptr, *ADeleteSymbol = nullptr,
                *AEditGroup = nullptr, *AEditBroker = nullptr, *ModifyHolidayAct = nullptr,
                *AModifySymbolGroup = nullptr, *ModifyOptionSettingsAct = nullptr;
    };

    // FilterRestoreAccounts: the archived accounts' filter record, which the profile keeps.
    TAdminReferencePages(TPageContext& Context, TFilterRestoreAccounts& FilterRestoreAccounts, THooks Hooks,
                         QObject* Parent = nullptr);
    ~TAdminReferencePages() override;

    // Builds the seven grids, their popups with the pages' own items, and the tool-bar controls
    // (hidden) into the holders; before the window's grid menus are made.
    void CreateControls(const THolders& Holders);
    // Wires the grids' events and the popups to the window's actions; once these exist.
    void Create(const TActions& Actions);
    // The rebuild of a grid type of these pages; false for another type.
    bool RefreshGrid(TGridType GridType);

    TStringGrid* GroupsGrid() const { return FGroupsGrid; }
    TStringGrid* BrokersGrid() const { return FBrokersGrid; }
    TStringGrid* HolidaysGrid() const { return FHolidaysGrid; }
    TStringGrid* SymbolGroupsGrid() const { return FSymbolGroupsGrid; }
    TStringGrid* OptionsSettingsGrid() const { return FOptionsSettingsGrid; }
    TStringGrid* AdminSymbolsGrid() const { return FAdminSymbolsGrid; }
    TStringGrid* RestoreAccountsGrid() const { return FRestoreAccountsGrid; }
    // The tool-bar controls of the sub-page of that grid type, in bar order.
    QList<QWidget*> ToolButtons(TGridType GridType) const;

    // --- the tool-bar buttons (the window wires the editors' ones to its actions) ---
    QPushButton *NewSymbolBtn = nullptr, *UpdateArchiveBtn = nullptr, *NewSymbolGroupBtn = nullptr,
                *NewHolidayBtn = nullptr, *NewGroupBtn = nullptr, *NewBrokerBtn = nullptr,
                *NewOptionSettingsBtn = nullptr, *RestoreAccountsLoadBtn = nullptr;
    // "Total: N" beside the symbols page's buttons: the symbols the console holds.
    QLabel* AdminSymbolsCountLbl = nullptr;
    // The count brought up to date: when the symbols page is chosen and at each rebuild of its grid.
    void UpdateAdminSymbolsCount();

    // --- the entries the editors open with ---
    // The group chosen in the group list.
    int FCurrentGroupID = 0;
    // The manager chosen in the manager list.
    int CurrentBrokerID = 0;
    // The record chosen in the option settings list; -1 none.
    qint64 CurrentOptionSettingsID = -1;

    // Asks a delete question; true when the manager confirmed. Default: the question window with
    // OK and Cancel.
    std::function<bool(const QString& Text)> Ask;

    // --- selection ---
    // The group named in column 0 of the row becomes the current group (when it exists); a text
    // that is no number names none.
    void SelectGroupRow(int Row);
    void SelectBrokerRow(int Row);
    // The symbol archive reads "True": symbols may be edited from the administrator grid.
    bool IsQuoteArchiveAvailable() const;

    // --- deletions ---
    void DeleteSymbolExecute();
    void DeleteBrokerClick();
    void DeleteHolidayClick();
    void DeleteSymbolGroupClick();
    void DeleteOptionSettingsClick();

    // --- the popups opening ---
    void GroupsPopupPopup();
    void HolidayPopupPopup();
    void OptionsSettingsPopupPopup();
    void AdminSymbolsPopupPopup();
    QAction* EditSymbolAdminSymbolsMI = nullptr;
    // The popup items of the pages' own (the window captions them by their names).
    QAction *EditbrokerBrokersMenuItem = nullptr, *DeletebrokerBrokersMenuItem = nullptr,
            *DeleteHolidayMI = nullptr, *DeleteSymbolGroupMI = nullptr, *DeleteOptionSettingsMI = nullptr,
            *RestoreAccountsMenuItem = nullptr;

    // --- archived accounts (AdminReferencePages_Restore.cpp) ---
    QLabel* RestoreAccountsFilterGroupLbl = nullptr;
    QComboBox* RestoreAccountsFilterGroup = nullptr;
    QPushButton *RestoreAccountsBtn = nullptr, *RestoreAccountsSearchBtn = nullptr,
                *RestoreAccountsFilterFieldsBtn = nullptr;
    QWidget* RestoreAccountsSearchPnl = nullptr;
    QLineEdit* RestoreAccountsSearchEdit = nullptr;
    QToolButton* RestoreAccountsClearBtn = nullptr;
    // The search fields' popup and its items: the four fields, then "all" and "none".
    QMenu* RestoreAccountsSearchFilterPopup = nullptr;
    QAction *RestoreAccountsSearchNumber = nullptr, *RestoreAccountsSearchFullName = nullptr,
            *RestoreAccountsSearchEmail = nullptr, *RestoreAccountsSearchCurrency = nullptr,
            *RestoreAccountsSearchSelectAll = nullptr, *RestoreAccountsSearchSelectNone = nullptr;
    void GetArchivedGroups();
    void GetArchivedAccounts();
    void RestoreAccountsLoadActionExecute();
    // The page shown: its restore button disabled until a row is ticked.
    void RestoreAccountsPageShown();
    // Every ticked account, the archived groups among theirs first.
    void RestoreAccountsActExecute();
    // The popup item: the ticked accounts when the chosen row is ticked, else its account alone.
    void RestoreAccountsContextExecute();
    void RestoreAccountsCheckBoxChange(int ACol, int ARow, bool State);
    void SetAllRestoreAccountsCheckBoxes(bool State);
    void UpdateRestoreAccountsButton();
    // The right mouse button over a row: the popup item for that row.
    void RestoreAccountsRightClick(int ARow);
    void RestoreAccountsSearchBtnClick();
    void RestoreAccountsClearBtnClick();
    void RestoreAccountsSearchEditChange();
    void RestoreAccountsFilterFieldsBtnClick();
    void RestoreAccountsFilterGroupDropDown();
    void RestoreAccountsFilterGroupChange();
    // The search text the grid is filtered by.
    QString RestoreSearchText() const;

    // --- sorting shared with the plug-ins grid ---
    // The column the option settings grid or the plug-ins grid was last sorted by, whichever was
    // clicked last (0: the first column only). Both grids write it; both are sorted by it.
    int FSortOptionSettingIndex = 0;
    // By the first column, then by the remembered one in the grid's current direction.
    void SortByOptionSettingColumn(TStringGrid* Grid);

private:
    TPageContext& FContext;
    TFilterRestoreAccounts& FFilterRestoreAccounts;
    THooks FHooks;
    TActions FActions;
    TStringGrid *FGroupsGrid = nullptr, *FBrokersGrid = nullptr, *FHolidaysGrid = nullptr,
                *FSymbolGroupsGrid = nullptr, *FOptionsSettingsGrid = nullptr, *FAdminSymbolsGrid = nullptr,
                *FRestoreAccountsGrid = nullptr;
    // The session the decoders fill: the archived accounts and groups, the ticks.
    IMainForm& Session() const;
    void CreateGrids(const THolders& Holders);
    void CreateToolButtons(QWidget* ToolStrip);
    void CreatePopups();
    void HookGrids();
    bool DrawGrid(TGridType GridType);
    void CreatePopupItems();
    void CreateRestoreControls(QWidget* ToolStrip);
    void CreateRestoreSearchPopup();
    void HookRestoreControls();
    void HookRestoreGrid();
    // Sends 1149 for the archived groups of the accounts, then 1145 for the accounts.
    void RestoreAccounts(const QList<int>& AccountIDs);
    QList<int> TickedAccounts() const;
    static void SetEnabled(std::initializer_list<QAction*> Items, bool Enabled);
    bool IsArabic() const;

    int FSortGroupsIndex = 0;
};
