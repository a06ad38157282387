// The main window's side of the administration's small windows: their openers' object made and
// handed the window's actions and controls, the data-processing mode its dialog chose applied to
// the window's paging, and what the dispatchers ask of them.

#include "main/MainForm.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"

#include "admin/About.h"
#include "admin/AddQuote.h"
#include "admin/ClientInfo.h"
#include "admin/DataProcessingMessage.h"
#include "admin/DeleteMessage.h"
#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/OptionSettingAliasName.h"
#include "admin/OptionSettingsOperations.h"
#include "admin/ServerPlugin.h"
#include "main/parts/AdminActions.h"
#include "main/parts/MainPaging.h"
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

void TMainForm::MakeAdminActions() {
    TAdminActions::TLinks Links;
    Links.AClientInfo = Menus->AClientInfo;
    Links.NAbortSettings = Menus->NAbortSettings;
    Links.NEditPassword = Menus->NEditPassword;
    Links.NCommonSettins = Menus->NCommonSettins;
    Links.AAddQuote = Controls->ActionByName(QStringLiteral("AAddQuote"));
    Links.ANewSymbol = Controls->ActionByName(QStringLiteral("ANewSymbol"));
    Links.AEditSymbol = Menus->AEditSymbol;
    Links.AChangeSymbol = Menus->AChangeSymbol;
    Links.ANewSymbolGroup = Controls->ActionByName(QStringLiteral("ANewSymbolGroup"));
    Links.AModifySymbolGroup = Controls->ActionByName(QStringLiteral("AModifySymbolGroup"));
    Links.NewHolidayAct = Controls->ActionByName(QStringLiteral("NewHolidayAct"));
    Links.ModifyHolidayAct = Controls->ActionByName(QStringLiteral("ModifyHolidayAct"));
    Links.ANewGroup = Controls->ActionByName(QStringLiteral("ANewGroup"));
    Links.AEditGroup = Controls->ActionByName(QStringLiteral("AEditGroup"));
    Links.ANewBroker = Controls->ActionByName(QStringLiteral("ANewBroker"));
    Links.AEditBroker = Controls->ActionByName(QStringLiteral("AEditBroker"));
    Links.ModifyOptionSettingsAct = Controls->ActionByName(QStringLiteral("ModifyOptionSettingsAct"));
    Links.DelGroupBrokerAllGroupGridMenuItems =
        findChildren<QAction*>(QStringLiteral("DelGroupBrokerAllGroupGridMenuItem"));
    Links.TopBar = PanelTopFooter;
    Links.UpdateBtn = UpdateBtn;
    Links.AdminToolStrip = SubPageBars->StatusBrokersPanel;
    // The administrator symbols page's export and import buttons are made with the rights controls.
    Links.ExportToCSVButtons = {findChild<QPushButton*>(QStringLiteral("ExportToCSVBtn")),
                                SymbolsPage->ExportToCSVSymbolsBtn};
    Links.ImportFromCSVBtn = findChild<QPushButton*>(QStringLiteral("ImportFromCSVBtn"));
    Links.IsReloadArchiveFromFile = &IsReloadArchiveFromFile;
    TAdminActions::THooks Hooks;
    Hooks.Version = [this] {
        return TAboutForm::TVersion{VersionInfo.Major, VersionInfo.Minor, VersionInfo.Release,
                                    VersionInfo.Build};
    };
    Hooks.ApplyPaginationType = [this](TPaginationType Mode) { ApplyPaginationType(Mode); };
    Hooks.ActiveTab = [this] { return ActiveTab(); };
    Hooks.SetMainEnabled = [this](bool Enabled) {
        if (QWidget* Central = centralWidget())
            Central->setEnabled(Enabled);
        if (QMenuBar* Menu = menuBar())
            Menu->setEnabled(Enabled);
    };
    AdminActions = std::make_unique<TAdminActions>(*FPageContext, *AdminReferencePages, *ServerPages,
                                                   std::move(Links), std::move(Hooks));
    AdminActions->CreateAdminActions();
    SubPageBars->AdministratorPages[10].ToolButtons << AdminActions->OptionsTypeNameBtn;
    AdminActions->CreateSymbolEditorActions();
    AdminActions->CreateSymbolListCsvActions();
}

void TMainForm::ApplyPaginationType(TPaginationType Mode) {
    Paging->UpdateAutomaticSort(true);
    // The automatic mode is decided by the accounts loaded; it needs the new mode in force first.
    Session().PaginationType = Mode;
    if (Mode == ptAuto)
        Paging->AutoChangePagination();
    else
        Paging->ChangePagination(Mode == ptLocal, LinkState->IsOnlineServerStatus());
    FProfileState.PaginationType = Mode;
    FProfileState.UseLocalPagination = Session().LocalPagination;
    if (FProFile)
        SavePaginationTypeSettings(*FProFile, FProfileState);
    UpdateBtn->setVisible(!Session().LocalPagination);
    if (!Session().LocalPagination)
        StatusBar->SignLoaderStartStop(false);
    Note(QStringLiteral("ApplyPaginationType %1").arg(int(Mode)));
}

// --- The server pages' heads after the rights ---
