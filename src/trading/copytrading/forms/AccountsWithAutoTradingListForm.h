#pragma once

// The list of the accounts copy trading serves, as the common-settings window edits it: Add and
// Edit open the entry editor, Delete removes the selected entry; a row's hint tells why the
// account's positions file was last not acted on whole. The list takes effect when the
// common settings are saved. Main thread only.

#include "trading/copytrading/forms/NewAccountWithAutoTradingForm.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class TStringGrid;

class TAccountsWithAutoTradingListForm : public QDialog {
    Q_OBJECT
public:
    TAccountsWithAutoTradingListForm(QWidget* Owner, const TAccountsAutoTradingSettings& AccountsPathsToFiles,
                                     TMayHoldPositions MayHoldPositions);

    void InitLang();
    // The grid from the list.
    void FillGrid();
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

    const TAccountsAutoTradingSettings& Accounts() const { return FAccountsAutoTradingSettings; }

    // The copy-trading status of an account (why its file's last content was not acted on whole),
    // shown as its row's hint; none: no status.
    std::function<QString(int AccountID)> StatusOf;

    // Runs the editor; true when it ended with OK. Default: modally. Tests replace it.
    std::function<bool(TNewAccountWithAutoTradingForm& Editor)> RunEditor;

    TStringGrid* AutoTradingDataGrd = nullptr;
    QMenu* AutoTradingDataPopup = nullptr;
    QAction* AutoSizeDataFeedsMI = nullptr;
    QWidget* PanelGroupButtons = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    // The account ID of the selected row; -1 for none.
    int SelectedAccountID() const;

    TAccountsAutoTradingSettings FAccountsAutoTradingSettings;
    TMayHoldPositions FMayHoldPositions;
};
