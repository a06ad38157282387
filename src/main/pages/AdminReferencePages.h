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

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TMainForm;
class TStringGrid;

class TAdminReferencePages : public QObject {
    Q_OBJECT
public:
    explicit TAdminReferencePages(TMainForm& Main);
    ~TAdminReferencePages() override;

    TMainForm& MF;

    // The tool-bar controls, popup items and grid events; once the window's grids, menus and
    // actions exist.
    void CreateControls();
    // The rebuild of a grid type of these pages; false for another type.
    bool RefreshGrid(TGridType GridType);

    TStringGrid* GroupsGrid() const;
    TStringGrid* BrokersGrid() const;
    TStringGrid* HolidaysGrid() const;
    TStringGrid* SymbolGroupsGrid() const;
    TStringGrid* OptionsSettingsGrid() const;
    TStringGrid* AdminSymbolsGrid() const;
    TStringGrid* RestoreAccountsGrid() const;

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

    // --- archived accounts (AdminReferencePages_Restore.cpp) ---
    QLabel* RestoreAccountsFilterGroupLbl = nullptr;
    QComboBox* RestoreAccountsFilterGroup = nullptr;
    QPushButton *RestoreAccountsBtn = nullptr, *RestoreAccountsSearchBtn = nullptr,
                *RestoreAccountsFilterFieldsBtn = nullptr;
    QWidget* RestoreAccountsSearchPnl = nullptr;
    QLineEdit* RestoreAccountsSearchEdit = nullptr;
    QToolButton* RestoreAccountsClearBtn = nullptr;
    QMenu* RestoreAccountsSearchFilterPopup = nullptr;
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
    void HookGrids();
    bool DrawGrid(TGridType GridType);
    void CreatePopupItems();
    void CreateRestoreControls();
    void HookRestoreGrid();
    // Sends 1149 for the archived groups of the accounts, then 1145 for the accounts.
    void RestoreAccounts(const QList<int>& AccountIDs);
    QList<int> TickedAccounts() const;
    void SetActionEnabled(const char* Name, bool Enabled);
    QAction* Action(const char* Name) const;
    bool IsArabic() const;

    int FSortGroupsIndex = 0;
};
