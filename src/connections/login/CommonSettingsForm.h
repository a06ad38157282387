#pragma once

// The options window: proxy use and the proxy dialog, automatic download of updates, the default
// order volume and stop level, automatic copy trading with its accounts, and the paging mode.
// Saving rebuilds the main window's common settings and writes them with the paging mode into the
// profile. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "connections/UserProfile.h"
#include "windows/WindowClasses.h"

#include <functional>

#include <QList>
#include <QPointer>

class IMainForm;
class QLabel;
class QTabBar;
class TKELMButton;
class TKELMCombobox;
class TKELMRadioButton;

class TCommonSettingsForm : public TSettingsDependingWindow {
    Q_OBJECT
public:
    // ActivePage 0 connection, 1 trade, 2 auto trading, 3 pagination; with a page given (0 or
    // more) only that tab is shown. Without one the trade tab is active.
    TCommonSettingsForm(IMainForm& Main, QWidget* Owner, int ActivePage = -1);
    ~TCommonSettingsForm() override;

    void InitLang();
    // Shows the active tab's panel.
    void ViewPanel();
    void SaveBtnClick();
    void EditAccountWithAutoTradingListClick();
    void AdvGlowButton3Click();

    // The account list being edited.
    const TAccountsAutoTradingSettings& AccountsCopy() const { return FAccounts; }

    QWidget* TabPnl;
    QTabBar* CommonSettingsTbs;
    QWidget* ConnectPanel;
    TKELMRadioButton* UseProxy;
    TKELMButton* AdvGlowButton3;
    TKELMRadioButton* AdvChckBxAutomat;
    TKELMRadioButton* UseDDE;
    QWidget* TradingPanel;
    QLabel* PositionSizeLbl;
    TKELMCombobox* VolumeCmb;
    TKELMCombobox* VolumeValueCmb;
    QLabel* StopLevelLbl;
    TKELMCombobox* StopLevelCmb;
    QWidget* AutoTradingPnl;
    TKELMRadioButton* UseAutoTradingChckBx;
    QLabel* AccountsWithAutoTradingLbl;
    TKELMButton* EditAccountWithAutoTradingList;
    QWidget* PaginationPnl;
    QLabel* PaginationLbl;
    TKELMRadioButton* UseServerPagination;
    QWidget* ControlPnlG;
    TKELMButton* SaveBtn;
    TKELMButton* CloseBtn;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    void Changed();
    void VolumeCmbChange();
    void VolumeValueDropDown();
    // The typed volume's refusal shown on the field; true when it reads.
    bool ShowVolumeRefusal();
    QString DefaultVolume() const;

    IMainForm& FMain;
    TAccountsAutoTradingSettings FAccounts;
    bool FShown = false;
    bool FFilling = false; // FormShow sets the controls: no change of the user's
};
