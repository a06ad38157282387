#pragma once

// TMainControls: the main window's rights, captions and named controls.
//
// What the logged-in manager may see and do (ApplyRights, the rights' tool buttons and popup items),
// the current language's text in every control (InitLang), the enabled state of the controls the
// decoders name (TMainControl), the options switch, and the look-ups of the window's grids, menus
// and actions by object name. It searches the window's children, reaches the pages and parts
// through the window's owners and asks the window for its tabs through hooks. Main thread only.

#include "ClientLayer/KelmTypes.h"
#include "main/MainPageOwners.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

enum TMainControl : std::uint8_t;

class IMainForm;
class QAction;
class QMenu;
class QTabBar;
class QPushButton;
class QWidget;
class TAdminActions;
class TMainRefresh;
class TStringGrid;
struct TProfileFilters;

class TMainControls {
public:
    // The window's owners of the parts and pages set here; some are filled after this object is made.
    struct TLinks : TMainPageOwners {
        std::unique_ptr<TMainRefresh>& Refresh;
        std::unique_ptr<TAdminActions>& AdminActions;
        // The options switch resets the profit filters.
        TProfileFilters& Filters;
    };
    // The window's controls and menu actions the rights and captions set; all made before this object.
    struct TControls {
        QTabBar* BookmarksTabSet = nullptr;
        QWidget *RegistrationPanel = nullptr, *TradePanel = nullptr, *CoveragePnl = nullptr,
                *AdvPnlUnhide = nullptr;
        QPushButton* UpdateBtn = nullptr;
        QMenu* ListLanguageMI = nullptr;
        QAction *ANewAccount = nullptr, *AInoutDeposit = nullptr, *AEditClient = nullptr,
                *AClientInfo = nullptr, *AEditSymbol = nullptr, *AChangeSymbol = nullptr,
                *BuyOptionAct = nullptr, *CloseOptionAct = nullptr;
    };
    // What the rights and captions ask of the window; every one set.
    struct THooks {
        std::function<bool()> IsSuperManager;
        std::function<int()> ActiveTab;
        std::function<void(int Index)> SetActiveTab;
        std::function<void(int Index, bool IsNeedSendMetric)> ViewTab;
        std::function<TStringGrid*(int ActiveTabIndex)> GetGridOnActiveTabIndex;
        std::function<TGridType(int ActiveTabIndex)> getGridTypeOnActiveTabIndex;
    };

    // Window: the root whose children are looked up, and the owner of what is made here.
    TMainControls(IMainForm& Session, QWidget& Window, TLinks Links, TControls Controls, THooks Hooks);
    ~TMainControls();
    TMainControls(const TMainControls&) = delete;
    TMainControls& operator=(const TMainControls&) = delete;

    // --- The window's children by object name; none when absent ---
    TStringGrid* GridByName(const QString& Name) const;
    QMenu* MenuByName(const QString& Name) const;
    // The action of that name that is not a submenu's.
    QAction* ActionByName(const QString& Name) const;

    // --- Rights ---
    // The actions, popup items and tool buttons the rights show and hide; once, after the menus.
    void CreateRightsControls();
    void ApplyRights();
    void ApplyCheckBoxColumnRights();
    void ApplyRowButtonColumnRights();
    // Right 212 held over the current link: the broker items take input. Set by the rights, cleared
    // when the link goes.
    bool IsAdminConnect = false;

    // --- Captions ---
    void InitLang();

    // --- Named controls and the options switch ---
    void SetControlEnabled(TMainControl Control, bool Enabled);
    void ChangeStateComponent(TMainControl Control);
    void SetOptionsVisible();
    void SetOnlyOptionsVisible(bool OldUseOnlyOptions);

private:
    void SetActionRight(const QString& Name, bool Enabled, bool Visible, bool Recorded);
    void SetNamedVisible(const QString& Name, bool Visible);
    QWidget* MainControlWidget(TMainControl Control, QAction** Action);
    // Options switched off: the buy option window closes.
    void HideOptions();

    IMainForm& FSession;
    QWidget& FWindow;
    TLinks FLinks;
    TControls FControls;
    THooks FHooks;
};
