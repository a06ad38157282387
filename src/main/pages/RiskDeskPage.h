#pragma once

// TRiskDeskPage: the options risk desk of the coverage tab (deals, accounts and instruments pages,
// each with a filter bar whose data come only from its download button) and the option actions of
// the trade tab (deleting an option position, closing one early) and the option switch that shows or
// hides the option features as the server reports them.
//
// The grids are written by grids/RiskDeskGridFill from the model's risk desk arrays; the page holds
// the filter records' edits, the requests, and the rebuilds the refresh engine and the quotes ask for.
// Option positions are kept by account and position ID, never by model pointer. Main thread only.
//
// RiskDeskPage.cpp controls, filters, downloads and rebuilds; RiskDeskPage_Options.cpp the option
// actions and the option switch.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "model/Unit_QueryTypes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class TFilterComboBox;
class TMainForm;
class TPageButton;
class TStringGrid;

class TRiskDeskPage : public QObject {
    Q_OBJECT
public:
    explicit TRiskDeskPage(TMainForm& Main);
    ~TRiskDeskPage() override;

    TMainForm& MF;

    // Asks a yes/no question (the main window's notice by default; tests answer it).
    std::function<void(const QString& Text, std::function<void(bool Yes)> Answer)> Ask;
    // Shows a short notice that closes by itself (the main window's by default).
    std::function<void(const QString& Text)> Notify;

    // The filter bars, popups and hooks; once the window's controls and grid menus exist.
    void CreateControls();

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
    // Refills a page's filter bar from its filter record: 4 deals, 5 accounts, 6 instruments.
    void FillFilterControls(int Kind);

    // --- Option actions and switch (RiskDeskPage_Options.cpp) ---
    // Deletes the option position selected in the current positions grid (request 2078), after asking.
    void CloseOptionActExecute();
    // The early close of an option position from its "Close" cell (request 2066), after asking.
    void CloseOptionPosition(int TraderID, int OptionPositionID);
    // Closes already sent and not refused: a second click is refused.
    bool IsCloseSent(int OptionPositionID) const { return FClosesSent.contains(OptionPositionID); }
    void UseNewOptions();
    void SetOnlyOptionsVisible(bool OldUseOnlyOptions);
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
    void RebuildAccounts();
    void RebuildSymbols();
    std::array<QMenu*, 5> PeriodMenus(QMenu* Popup) const;
    bool FChangingChecks = false;
    int FDealsRows = 0;
    QSet<int> FClosesSent;
};
