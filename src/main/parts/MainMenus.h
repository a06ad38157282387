#pragma once

// TMainMenus: the main window's application menu, its actions and the switch of the language.
//
// Its button in the top bar, the menu's actions (login, disconnect, account items, the trade actions
// the pages wire, help, feedback), the change-account list, the language menu and the switch of the
// language, and the branding file's pictures of the button. The actions are the window's children,
// so that the window finds them by name. What a language switch asks of the window and the pages
// goes through the hooks and links. Main thread only.

#include "ClientLayer/KelmTypes.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TAccountPages;
class TMainConnection;
class TMainGridHeads;
class TMainRefresh;
class TOptionsSection;
class TRiskDeskPage;

class TMainMenus {
public:
    // The shell's parts the menus reach; some are made after the menus.
    struct TLinks {
        std::unique_ptr<TMainConnection>& LinkState;
        std::unique_ptr<TMainGridHeads>& GridHeads;
        std::unique_ptr<TRiskDeskPage>& RiskDeskPage;
        std::unique_ptr<TAccountPages>& AccountPages;
        std::unique_ptr<TMainRefresh>& Refresh;
    };
    // What the menus ask of the window; every one set.
    struct THooks {
        std::function<void()> ADisconnectExecute;
        std::function<void()> FeedBackBtnClick;
        // The profile the chosen language is saved to.
        std::function<TOptionsSection*()> Profile;
        // The window's own captions.
        std::function<void()> InitLang;
        std::function<int()> ActiveTab;
        std::function<void(int Index, bool IsNeedSendMetric)> ViewTab;
        std::function<TGridType(int ActiveTabIndex)> getGridTypeOnActiveTabIndex;
    };

    // Window: the parent of the actions and the menu, and where F1 is heard.
    TMainMenus(QWidget& Window, TLinks Links, THooks Hooks);
    ~TMainMenus();
    TMainMenus(const TMainMenus&) = delete;
    TMainMenus& operator=(const TMainMenus&) = delete;

    // The application-menu button, in Parent (the window places it); before CreateMenus.
    QToolButton* CreateAppMenuButton(QWidget* Parent);
    void CreateMenus();

    // --- Language ---
    void BuildLanguageMenu();
    // At start-up: the menu ticks the language in use, English for the default one.
    void TickCurrentLanguage();

    // --- Login and the button's pictures ---
    void AuthorizationExecute();
    void ResetAppMenuPictures();

    QToolButton* AdvAppMenu = nullptr;
    // The branding file's menu-button pictures; none when they were not all there.
    QIcon AppMenuPicture;
    QMenu* PPSettings = nullptr;
    QMenu* ListLanguageMI = nullptr;
    QAction *Authorization = nullptr, *ADisconnect = nullptr, *AClientInfo = nullptr, *ANewAccount = nullptr,
            *AInoutDeposit = nullptr, *AEditSymbol = nullptr, *AChangeSymbol = nullptr,
            *AEditClient = nullptr, *AClientOperation = nullptr, *ANewPendingOrder = nullptr,
            *BuyOptionAct = nullptr, *CloseOptionAct = nullptr, *AHelp = nullptr, *FeedBackMI = nullptr,
            *NEditPassword = nullptr, *NCommonSettins = nullptr, *NAbortSettings = nullptr,
            *EnglishLangMI = nullptr;

private:
    QList<QAction*> LanguageItems() const;
    QAction* LanguageItemByName(const QString& Name) const;
    void SetLang(QAction* Item);
    QString HelpFileName() const;
    void AHelpExecute();
    void AdvAppMenuClick();

    QWidget& FWindow;
    TLinks FLinks;
    THooks FHooks;
    QMenu* NChangeAccount = nullptr;
    QStringList ListLanguages;
};
