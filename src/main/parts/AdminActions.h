#pragma once

// TAdminActions: the openers of the administration's small windows and the actions wired to them.
//
// The windows: manager information, About (and its hidden forgetting of the saved logins), add
// quote, the data-processing mode button and its dialog, the option type names, the server plug-ins,
// the account group deletion, the group, manager and option settings editors, the symbol, symbol
// group and holiday editors, the quote history import, the symbol list as a CSV file, and the
// settings menu's password and common settings dialogs.
//
// The dialogs are owned by the main window (the context's window) and work with the session the
// context hands over. The shell hands the actions and controls over typed (TLinks) and wires what
// stays its own (THooks, every one set): the paging mode, the tab in view, the window's input.
//
// AdminActions.cpp the small windows and the editors; AdminActions_SymbolEditors.cpp the symbol,
// symbol group and holiday editors and the quote history import; AdminActions_SymbolListCsv.cpp
// the symbol list's export and import.

#include "ClientLayer/KelmTypes.h"
#include "admin/About.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QPushButton;
class QWidget;
class TAdminReferencePages;
class TAdminServerPages;
class TPageContext;

class TAdminActions : public QObject {
    Q_OBJECT
public:
    // The window's actions and controls the openers are wired to; an action that is missing is
    // left alone.
    struct TLinks {
        // The settings menu.
        QAction *AClientInfo = nullptr, *NAbortSettings = nullptr, *NEditPassword = nullptr,
                *NCommonSettins = nullptr;
        QAction* AAddQuote = nullptr;
        // The symbol editor: new, and change from the administrator and symbols tabs' menus.
        QAction *ANewSymbol = nullptr, *AEditSymbol = nullptr, *AChangeSymbol = nullptr;
        QAction *ANewSymbolGroup = nullptr, *AModifySymbolGroup = nullptr, *NewHolidayAct = nullptr,
                *ModifyHolidayAct = nullptr;
        QAction *ANewGroup = nullptr, *AEditGroup = nullptr, *ANewBroker = nullptr, *AEditBroker = nullptr,
                *ModifyOptionSettingsAct = nullptr;
        // Every copy of the group lists' "delete group" item.
        QList<QAction*> DelGroupBrokerAllGroupGridMenuItems;
        // The top bar the data-processing button joins, right of its refresh button.
        QWidget* TopBar = nullptr;
        QPushButton* UpdateBtn = nullptr;
        // The administrator tab's tool strip the option type names button joins.
        QWidget* AdminToolStrip = nullptr;
        // The symbol list's export buttons (administrator symbols page, symbols tab) and import button.
        QList<QPushButton*> ExportToCSVButtons;
        QPushButton* ImportFromCSVBtn = nullptr;
        // The quote history import reads a file rather than the server: the window's flag.
        bool* IsReloadArchiveFromFile = nullptr;
    };
    // What the openers ask of the shell.
    struct THooks {
        // The program's version, shown by About.
        std::function<TAboutForm::TVersion()> Version;
        // The data-processing mode chosen in its dialog, applied and saved.
        std::function<void(TPaginationType Mode)> ApplyPaginationType;
        std::function<int()> ActiveTab;
        // The window's content and menu take input or not (the import window stays usable).
        std::function<void(bool Enabled)> SetMainEnabled;
    };

    TAdminActions(TPageContext& Context, TAdminReferencePages& ReferencePages, TAdminServerPages& ServerPages,
                  TLinks Links, THooks Hooks);
    ~TAdminActions() override;

    // The buttons and actions made and the openers wired, in this order; after the window's menus,
    // grid menus and rights controls exist. The plug-in actions are the window's children, found
    // by name ("PluginAddAction", "PluginEditAction").
    void CreateAdminActions();
    void CreateSymbolEditorActions();
    void CreateSymbolListCsvActions();

    // The data-processing mode button of the top bar.
    QPushButton* DataProcessingSettingsBtn = nullptr;
    // The option type names button of the options page's tool strip (hidden until the page shows).
    QPushButton* OptionsTypeNameBtn = nullptr;

    // Enabled while the server reports its quote archive available.
    void SetUpdateArchiveBtnEnabled(bool Enabled);

private:
    void CreateAdminEditorActions();
    void CreateSymbolGroupEditorActions();
    void ExportToCSVBtnClick();
    void ImportFromCSVBtnClick();
    // The symbols any account of the main filter holds a position or pending order in.
    QSet<QString> HeldSymbolNames() const;
    void AClientInfoExecute();
    void NAbortSettingsClick();
    // Forgets every saved login (the About window's hidden button).
    void ClearSavedLogins();
    void NEditPasswordClick();
    void NCommonSettinsClick();
    void AAddQuoteExecute();
    void DataProcessingSettingsBtnClick();
    void OptionsTypeNameBtnClick();
    void PluginAddActionExecute();
    void PluginEditActionExecute();
    void ANewGroupExecute();
    void AEditGroupExecute();
    void ANewBrokerExecute();
    void AEditBrokerExecute();
    void ModifyOptionSettingsActExecute();
    void DelGroupBrokerAllGroupGridMenuItemClick();

    TPageContext& FContext;
    TAdminReferencePages& FReferencePages;
    TAdminServerPages& FServerPages;
    TLinks FLinks;
    THooks FHooks;
    QPointer<QDialog> FCommonSettingsForm;
};
