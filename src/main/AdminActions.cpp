// The main window's openers of the administration's small windows: manager information, About,
// add quote, the data-processing mode, the period list of the risk desk, the option type names,
// the server plug-in window and the account group deletion.

#include "main/Main.h"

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
#include "main/pages/AdminReferencePages.h"
#include "main/pages/AdminServerPages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "connections/BrokerSettings.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/Connections.h"
#include "NetworkLayer/Unit_Server.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

// Hooks the administration's actions, buttons and menu items to their handlers. UpdateBtn,
// PanelTopFooter, StatusBrokersPanel and AdminReferencePages are used here or in
// CreateAdminEditorActions without a null check, so they must exist before this runs. A second
// call would create the buttons again and connect the handlers twice.
void TMainForm::CreateAdminActions() {
    connect(AClientInfo, &QAction::triggered, this, [this] { AClientInfoExecute(); });
    connect(NAbortSettings, &QAction::triggered, this, [this] { NAbortSettingsClick(); });
    if (QAction* AddQuote = ActionByName(QStringLiteral("AAddQuote")))
        connect(AddQuote, &QAction::triggered, this, [this] { AAddQuoteExecute(); });
    // The data-processing settings button sits on the top bar beside the refresh button.
    // A picture, no text: its caption is the tool tip.
    DataProcessingSettingsBtn = new QPushButton(PanelTopFooter);
    DataProcessingSettingsBtn->setObjectName(QStringLiteral("DataProcessingSettingsBtn"));
    {
        // The cog is drawn around the centre (8, 8) of a 16 by 16 picture: eight teeth 45 degrees
        // apart, from radius 5 to 7.5, then a ring of radius 4.5. Tooth 2, for instance, is turned
        // by 90 degrees and runs from (13, 8) to (15.5, 8).
        QPixmap Cog(16, 16);
        Cog.fill(Qt::transparent);
        QPainter P(&Cog);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 2));
        for (int Tooth = 0; Tooth < 8; ++Tooth) {
            // Save and restore drop the shift and turn after each tooth; without them the
            // transformations would add up and the ring would be displaced too.
            P.save();
            P.translate(8, 8);
            P.rotate(Tooth * 45);
            P.drawLine(QPointF(0, -5), QPointF(0, -7.5));
            P.restore();
        }
        P.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        DataProcessingSettingsBtn->setIcon(QIcon(Cog));
    }
    DataProcessingSettingsBtn->setCursor(Qt::PointingHandCursor);
    DataProcessingSettingsBtn->setStyleSheet(UpdateBtn->styleSheet());
    // With the refresh button at index 3 this one goes in at 4. If the panel has another kind of
    // layout, the button remains a child of the panel but no layout places it.
    if (auto* Row = qobject_cast<QHBoxLayout*>(PanelTopFooter->layout()))
        Row->insertWidget(Row->indexOf(UpdateBtn) + 1, DataProcessingSettingsBtn);
    connect(DataProcessingSettingsBtn, &QPushButton::clicked, this, [this] { DataProcessingSettingsBtnClick(); });
    // The option type names button of the options page.
    auto* Names = new QPushButton(StatusBrokersPanel);
    Names->setObjectName(QStringLiteral("OptionsTypeNameBtn"));
    Names->setMinimumWidth(75);
    Names->setCursor(Qt::PointingHandCursor);
    // Goes in before the last item of the bar, so that item keeps its place at the end. In an
    // empty bar the index is -1, which Qt takes as "append".
    if (auto* Bar = qobject_cast<QHBoxLayout*>(StatusBrokersPanel->layout()))
        Bar->insertWidget(Bar->count() - 1, Names);
    Names->hide();
    AdministratorPages[10].ToolButtons << Names;
    connect(Names, &QPushButton::clicked, this, [this] { OptionsTypeNameBtnClick(); });
    // Several actions may carry this object name, so all of them are looked up and connected, not
    // just the first match.
    for (QAction* Item : findChildren<QAction*>(QStringLiteral("DelGroupBrokerAllGroupGridMenuItem")))
        connect(Item, &QAction::triggered, this, [this] { DelGroupBrokerAllGroupGridMenuItemClick(); });
    // The plug-ins grid's menu.
    auto* PluginAdd = new QAction(this);
    PluginAdd->setObjectName(QStringLiteral("PluginAddAction"));
    auto* PluginEdit = new QAction(this);
    PluginEdit->setObjectName(QStringLiteral("PluginEditAction"));
    connect(PluginAdd, &QAction::triggered, this, [this] { PluginAddActionExecute(); });
    connect(PluginEdit, &QAction::triggered, this, [this] { PluginEditActionExecute(); });
    // They join the grid's popup with the page's controls (TAdminServerPages).
    CreateAdminEditorActions();
}

void TMainForm::AClientInfoExecute() {
    ShowClientInfoForm(this, *this);
}

void TMainForm::NAbortSettingsClick() {
    const TAboutForm::TVersion Version{VersionInfo.Major, VersionInfo.Minor, VersionInfo.Release,
                                       VersionInfo.Build};
    // The form gets two callbacks into this window: one to put a question, whose answer comes back
    // through a function, and one that clears the saved logins. Both capture the window, so it has
    // to outlive the form.
    ShowAboutForm(
        this, BrokerSettings().About, Version,
        [this](const QString& Question, std::function<void(bool)> Answer) {
            AskQuestion(Question, std::move(Answer));
        },
        [this] { ClearSavedLogins(); });
}

void TMainForm::ClearSavedLogins() {
    if (FProFile) {
        if (TOptionsSection* Clients = FProFile->FindOptionsSection(QStringLiteral("ClientsConnected")))
            delete Clients;
        if (TOption* Last = FProFile->FindOption(QStringLiteral("LastConnectedClient")))
            delete Last;
    }
    // The profile is written from the saved logins at close: they go too, or they would come back.
    if (FConnections) {
        // The loop walks its own copy of the list, because Delete changes the connections while it
        // runs.
        const QList<TConnectionEntry> Entries = FConnections->ArrayConnections();
        for (const TConnectionEntry& Entry : Entries)
            FConnections->Delete(Entry.second.ManagerID, Entry.second.ServerName);
        // The key of the last connection is reset as well, so it does not go on naming a login
        // that has just been deleted.
        FConnections->LastConnectionKey.AssignDefaultValues();
    }
    Note(QStringLiteral("ClearSavedLogins"));
}

void TMainForm::AAddQuoteExecute() {
    // Only while a symbol is selected.
    if (SelectedSymbol().isEmpty())
        return;
    ShowAddQuoteForm(this, *this);
}

void TMainForm::DataProcessingSettingsBtnClick() {
    // The form is created on the first click and kept for later ones, so its callbacks are set
    // once. ModeInForce reads PaginationType when it is called and therefore reports the present
    // mode, not the one at creation.
    if (!DataProcessingMessageForm) {
        DataProcessingMessageForm = new TDataProcessingMessageForm(this);
        DataProcessingMessageForm->ModeInForce = [this] { return PaginationType; };
        DataProcessingMessageForm->OnSave = [this](TPaginationType Mode) { ApplyPaginationType(Mode); };
    }
    DataProcessingMessageForm->exec();
}

void TMainForm::ApplyPaginationType(TPaginationType Mode) {
    UpdateAutomaticSort(true);
    // The automatic mode is decided by the accounts loaded; it needs the new mode in force first.
    PaginationType = Mode;
    // ptAuto leaves the choice to AutoChangePagination; any other mode sets it directly, ptLocal
    // as local paging and the rest as server paging.
    if (Mode == ptAuto)
        AutoChangePagination();
    else
        ChangePagination(Mode == ptLocal, IsOnlineServerStatus());
    FProfileState.PaginationType = Mode;
    // Read after the switch above, so the profile state holds both the mode chosen and the paging
    // in force. Under ptAuto the two are separate facts: the mode stays ptAuto whichever paging
    // was picked.
    FProfileState.UseLocalPagination = LocalPagination;
    if (FProFile)
        SavePaginationTypeSettings(*FProFile, FProfileState);
    // The refresh button is shown under server paging and hidden under local paging.
    UpdateBtn->setVisible(!LocalPagination);
    if (!LocalPagination)
        SignLoaderStartStop(false);
    Note(QStringLiteral("ApplyPaginationType %1").arg(int(Mode)));
}

void TMainForm::OptionsTypeNameBtnClick() {
    ShowOptionSettingAliasNameFrm(this, *this);
}

void TMainForm::PluginAddActionExecute() {
    ShowServerPluginForm(this, *this, fstAdd);
}

void TMainForm::PluginEditActionExecute() {
    ServerPages->PluginEditActionExecute();
}

void TMainForm::DelGroupBrokerAllGroupGridMenuItemClick() {
    const int CurrentGroupID = AdminReferencePages->FCurrentGroupID;
    const Structure::TGroup* Group =
        Data && Data->Groups() ? Data->Groups()->GetByID(CurrentGroupID) : nullptr;
    if (!Group)
        return;
    // The ID is copied because the dialog below waits for the user while events go on being
    // handled, and the group list may change meanwhile. After the dialog, Group is not touched
    // again.
    const int GroupID = Group->ID;
    // In Arabic the question mark and the name come before the caption, "?Name caption"; in other
    // languages the order is "caption Name?".
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Group->Name + QLatin1Char(' ') + cDMDeleteGroup
                                 : cDMDeleteGroup + QLatin1Char(' ') + Group->Name + QStringLiteral("?");
    const QString Message = Group->GroupIsDemo ? cDMDeleteDemoGroupMessage : cDMDeleteGroupMessage;
    if (AskDeleteMessage(this, cDMDeleteGroup, Question, Message, false, 3000) != TDeleteMessageForm::mrOk)
        return;
    // The connection is fetched after the confirmation, since it may be absent by then; in that
    // case nothing is sent. The group is not removed from the local data here: the answer goes to
    // AnswerHandler.
    if (TServerRequests* Link = Server())
        Link->Broker_DeleteGroup(GroupID, AnswerHandler(), mptMiddle, 1);
}

// --- The group, manager and option settings editors ---

void TMainForm::CreateAdminEditorActions() {
    // Connects an action found by its object name; a name that is not found is skipped silently,
    // so a renamed action loses its handler without an error.
    auto OnAction = [this](const char* Name, std::function<void()> Run) {
        if (QAction* A = ActionByName(QLatin1String(Name)))
            connect(A, &QAction::triggered, this, std::move(Run));
    };
    // The lambda keeps the bare pointer to the action name until the click, so callers must pass
    // string literals or other text that lives as long as the button.
    auto OnButton = [this](QPushButton* B, const char* Action) {
        if (B)
            connect(B, &QPushButton::clicked, this, [this, Action] {
                // The action is looked up and tested at each click, so disabling the action also
                // makes its button do nothing, although the button itself may look enabled.
                if (QAction* A = ActionByName(QLatin1String(Action)); A && A->isEnabled())
                    A->trigger();
            });
    };
    OnAction("ANewGroup", [this] { ANewGroupExecute(); });
    OnAction("AEditGroup", [this] { AEditGroupExecute(); });
    OnButton(AdminReferencePages->NewGroupBtn, "ANewGroup");
    OnAction("ANewBroker", [this] { ANewBrokerExecute(); });
    OnAction("AEditBroker", [this] { AEditBrokerExecute(); });
    OnButton(AdminReferencePages->NewBrokerBtn, "ANewBroker");
    if (QAction* Item = AdminReferencePages->EditbrokerBrokersMenuItem)
        connect(Item, &QAction::triggered, this, [this] { AEditBrokerExecute(); });
    // This button opens the form directly instead of through an action, so no action's enabled
    // state holds it back. The ID -1 asks for a new record.
    if (QPushButton* B = AdminReferencePages->NewOptionSettingsBtn)
        connect(B, &QPushButton::clicked, this, [this] { ShowOptionSettingsOperationsFrm(this, *this, -1); });
    OnAction("ModifyOptionSettingsAct", [this] { ModifyOptionSettingsActExecute(); });
}

void TMainForm::ANewGroupExecute() {
    // -1 stands for a group that does not exist yet; AEditGroupExecute passes a real ID to the
    // same form.
    ShowNewGroupForm(this, *this, -1);
}

void TMainForm::AEditGroupExecute() {
    // The group selected in the group list.
    const int GroupID = AdminReferencePages->FCurrentGroupID;
    // The remembered ID may outlive its group, so it is looked up again before the form opens.
    if (Data && Data->Groups() && Data->Groups()->GetByID(GroupID))
        ShowNewGroupForm(this, *this, GroupID);
}

void TMainForm::ANewBrokerExecute() {
    ShowNewBrokerForm(this, *this, -1);
}

void TMainForm::AEditBrokerExecute() {
    // The manager of the selected row of the manager list.
    const int BrokerID = AdminReferencePages->CurrentBrokerID;
    if (!Data || !Data->Brokers() || !Data->Brokers()->GetByID(BrokerID))
        return;
    // The callback opens the password form for the manager ID the editor hands back; its parameter
    // hides the outer BrokerID of the same name.
    ShowNewBrokerForm(this, *this, BrokerID, [this](int BrokerID, const QString& Password) {
        CreateChangePasswordForm(*this, this, BrokerID, Password, false, true)->exec();
    });
}

void TMainForm::ModifyOptionSettingsActExecute() {
    // The record selected in the option settings list.
    const std::shared_ptr<TOptionsSettingsList> List = nlOptionSettingsList::OptionsSettingsList();
    const qint64 ID = AdminReferencePages->CurrentOptionSettingsID;
    // A negative ID means no record is selected. The list check also stops an ID whose record has
    // gone, and the local shared pointer keeps the list alive meanwhile.
    if (ID < 0 || !List || !List->IsContains(ID))
        return;
    ShowOptionSettingsOperationsFrm(this, *this, ID);
}

// --- The server pages' heads after the rights ---

void TMainForm::RefreshMainSettingsGridHead() {
    // ServerPages is used unchecked here and in RedrawPrototypeServerGrid, so both may be called
    // only once the server pages exist.
    ServerPages->RefreshMainSettingsGridHead();
}

void TMainForm::RedrawPrototypeServerGrid() {
    ServerPages->RedrawPrototypeServerGrid();
}
