// The openers of the administration's small windows: manager information, About, add quote, the
// data-processing mode, the option type names, the server plug-in window, the account group
// deletion, the group, manager and option settings editors and the settings menu's dialogs.

#include "main/parts/AdminActions.h"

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
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/BrokerSettings.h"
#include "connections/Connections.h"
#include "connections/login/ChangePasswordForm.h"
#include "connections/login/CommonSettingsForm.h"
#include "model/Structure_Data.h"
#include "model/nlOptionSettingsList.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

// Connects the administration's menu actions and buttons to small handlers, each of which opens a
// dialog, and builds the few controls the window does not hand over ready-made. CreateAdminActions
// does all the wiring and ends with the editors' part; a second call would add the buttons again
// and run each handler twice per click. Handlers read the session, the data and the selected IDs
// when they run, not when they are wired. Editors take an ID, with -1 for a new record, and a
// selected ID is looked up before its editor opens. The context and both page objects are held by
// reference, so they must outlive this object.
TAdminActions::TAdminActions(TPageContext& Context, TAdminReferencePages& ReferencePages,
                             TAdminServerPages& ServerPages, TLinks Links, THooks Hooks)
    : FContext(Context), FReferencePages(ReferencePages), FServerPages(ServerPages), FLinks(std::move(Links)),
      FHooks(std::move(Hooks)) {}

TAdminActions::~TAdminActions() = default;

void TAdminActions::CreateAdminActions() {
    QWidget* Window = FContext.Window();
    // Passing this as the context object makes Qt drop the connection when this object is
    // destroyed, so a late click cannot reach a dead handler.
    connect(FLinks.AClientInfo, &QAction::triggered, this, [this] { AClientInfoExecute(); });
    connect(FLinks.NAbortSettings, &QAction::triggered, this, [this] { NAbortSettingsClick(); });
    connect(FLinks.NEditPassword, &QAction::triggered, this, [this] { NEditPasswordClick(); });
    connect(FLinks.NCommonSettins, &QAction::triggered, this, [this] { NCommonSettinsClick(); });
    if (QAction* AddQuote = FLinks.AAddQuote)
        connect(AddQuote, &QAction::triggered, this, [this] { AAddQuoteExecute(); });
    // The data-processing settings button sits on the top bar beside the refresh button.
    // A picture, no text: its caption is the tool tip.
    QWidget* TopBar = FLinks.TopBar;
    QPushButton* UpdateBtn = FLinks.UpdateBtn;
    DataProcessingSettingsBtn = new QPushButton(TopBar);
    DataProcessingSettingsBtn->setObjectName(QStringLiteral("DataProcessingSettingsBtn"));
    {
        QPixmap Cog(16, 16);
        Cog.fill(Qt::transparent);
        // Declared after the pixmap and so destroyed before it: a painter must not outlive what it
        // paints on.
        QPainter P(&Cog);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 2));
        // Eight teeth, 45 degrees apart, around the centre (8, 8). Tooth 0 points up; tooth 2 is
        // turned by 90 degrees and runs from (13, 8) to (15.5, 8). Save and restore keep each turn
        // from adding to the one before.
        for (int Tooth = 0; Tooth < 8; ++Tooth) {
            P.save();
            P.translate(8, 8);
            P.rotate(Tooth * 45);
            P.drawLine(QPointF(0, -5), QPointF(0, -7.5));
            P.restore();
        }
        // The ring has radius 4.5 around the same centre. Its pen is 2 wide and covers radii 3.5
        // to 5.5, so it overlaps the teeth, which start at 5, and leaves no gap.
        P.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        DataProcessingSettingsBtn->setIcon(QIcon(Cog));
    }
    DataProcessingSettingsBtn->setCursor(Qt::PointingHandCursor);
    // This copies the style text as it is now; a later change to the refresh button's style does
    // not carry over.
    DataProcessingSettingsBtn->setStyleSheet(UpdateBtn->styleSheet());
    // Position is the refresh button's index plus one. If that button is not in the row, indexOf
    // gives -1 and the new one goes first, at 0. With another kind of layout the cast gives null
    // and the button remains a child of the bar, outside its layout.
    if (auto* Row = qobject_cast<QHBoxLayout*>(TopBar->layout()))
        Row->insertWidget(Row->indexOf(UpdateBtn) + 1, DataProcessingSettingsBtn);
    connect(DataProcessingSettingsBtn, &QPushButton::clicked, this,
            [this] { DataProcessingSettingsBtnClick(); });
    // The option type names button of the options page.
    QWidget* ToolStrip = FLinks.AdminToolStrip;
    auto* Names = new QPushButton(ToolStrip);
    Names->setObjectName(QStringLiteral("OptionsTypeNameBtn"));
    Names->setMinimumWidth(75);
    Names->setCursor(Qt::PointingHandCursor);
    // Inserted before the strip's last item: with 5 items it takes index 4 and the last one moves
    // to 5. In an empty strip the index is -1, which Qt treats as append.
    if (auto* Bar = qobject_cast<QHBoxLayout*>(ToolStrip->layout()))
        Bar->insertWidget(Bar->count() - 1, Names);
    Names->hide();
    OptionsTypeNameBtn = Names;
    connect(Names, &QPushButton::clicked, this, [this] { OptionsTypeNameBtnClick(); });
    // The copies share one handler, which takes the group from the reference pages and not from
    // the item clicked.
    for (QAction* Item : FLinks.DelGroupBrokerAllGroupGridMenuItems)
        connect(Item, &QAction::triggered, this, [this] { DelGroupBrokerAllGroupGridMenuItemClick(); });
    // The plug-ins grid's menu.
    auto* PluginAdd = new QAction(Window);
    // No pointer to either plug-in action is kept here, so the object name is the handle for other
    // code; rename it only together with the code that looks it up.
    PluginAdd->setObjectName(QStringLiteral("PluginAddAction"));
    auto* PluginEdit = new QAction(Window);
    PluginEdit->setObjectName(QStringLiteral("PluginEditAction"));
    connect(PluginAdd, &QAction::triggered, this, [this] { PluginAddActionExecute(); });
    connect(PluginEdit, &QAction::triggered, this, [this] { PluginEditActionExecute(); });
    // They join the grid's popup with the page's controls (TAdminServerPages).
    CreateAdminEditorActions();
}

void TAdminActions::AClientInfoExecute() {
    ShowClientInfoForm(FContext.Window(), FContext.Session());
}

void TAdminActions::NAbortSettingsClick() {
    // The version is asked for at each opening. The last callback forgets the logins, so nothing
    // is cleared unless the About window calls it.
    ShowAboutForm(
        FContext.Window(), BrokerSettings().About, FHooks.Version(),
        [this](const QString& Question, std::function<void(bool)> Answer) {
            FContext.AskQuestion(Question, std::move(Answer));
        },
        [this] { ClearSavedLogins(); });
}

void TAdminActions::ClearSavedLogins() {
    IMainForm& Session = FContext.Session();
    if (TOptionsSection* ProFile = Session.ProFile()) {
        // Each entry is looked up before it is deleted, so a profile that lacks one or both is no
        // error.
        if (TOptionsSection* Clients = ProFile->FindOptionsSection(QStringLiteral("ClientsConnected")))
            delete Clients;
        if (TOption* Last = ProFile->FindOption(QStringLiteral("LastConnectedClient")))
            delete Last;
    }
    // The profile is written from the saved logins at close: they go too, or they would come back.
    if (TConnections* Connections = Session.Connections()) {
        // The loop walks its own copy of the list, because Delete changes the saved connections
        // while it runs.
        const QList<TConnectionEntry> Entries = Connections->ArrayConnections();
        for (const TConnectionEntry& Entry : Entries)
            Connections->Delete(Entry.second.ManagerID, Entry.second.ServerName);
        // Reset as well, so that the last-used key does not go on naming a login that was just
        // deleted.
        Connections->LastConnectionKey.AssignDefaultValues();
    }
    FContext.Note(QStringLiteral("ClearSavedLogins"));
}

// --- Settings menu ---

// Both dialogs delete themselves when closed: they live on the heap, and the reference clears.
void TAdminActions::NEditPasswordClick() {
    IMainForm& Session = FContext.Session();
    // The form opens for the signed-in user's own ID and password; when none is created, the click
    // does nothing.
    if (TChangePasswordForm* Form = CreateChangePasswordForm(Session, FContext.Window(), Session.UserID,
                                                             Session.UserPassword, false, true))
        Form->exec();
}

void TAdminActions::NCommonSettinsClick() {
    FCommonSettingsForm = new TCommonSettingsForm(FContext.Session(), FContext.Window());
    FCommonSettingsForm->exec();
}

void TAdminActions::AAddQuoteExecute() {
    // Only while a symbol is selected.
    if (FContext.Session().SelectedSymbol().isEmpty())
        return;
    ShowAddQuoteForm(FContext.Window(), FContext.Session());
}

void TAdminActions::DataProcessingSettingsBtnClick() {
    // Made at the first click and used again while the pointer is set. The mode is handed over as
    // a callback, so a reused dialog can still ask for the session's present mode instead of the
    // one from its creation.
    if (!DataProcessingMessageForm) {
        DataProcessingMessageForm = new TDataProcessingMessageForm(FContext.Window());
        DataProcessingMessageForm->ModeInForce = [this] { return FContext.Session().PaginationType; };
        DataProcessingMessageForm->OnSave = [this](TPaginationType Mode) {
            FHooks.ApplyPaginationType(Mode);
        };
    }
    DataProcessingMessageForm->exec();
}

void TAdminActions::OptionsTypeNameBtnClick() {
    ShowOptionSettingAliasNameFrm(FContext.Window(), FContext.Session());
}

void TAdminActions::PluginAddActionExecute() {
    ShowServerPluginForm(FContext.Window(), FContext.Session(), fstAdd);
}

void TAdminActions::PluginEditActionExecute() {
    FServerPages.PluginEditActionExecute();
}

void TAdminActions::DelGroupBrokerAllGroupGridMenuItemClick() {
    const int CurrentGroupID = FReferencePages.FCurrentGroupID;
    Structure::TData* Data = FContext.Data();
    const Structure::TGroup* Group =
        Data && Data->Groups() ? Data->Groups()->GetByID(CurrentGroupID) : nullptr;
    if (!Group)
        return;
    // Copied before the question is asked: the group list may change while the dialog waits, so
    // after the answer only the number is used and not the Group pointer.
    const int GroupID = Group->ID;
    // Arabic joins the parts in the opposite order. For a group named Gold it gives "?Gold " and
    // then the caption; other languages give the caption and then " Gold?".
    const QString Question = CurrLang == QLatin1String("ar")
                                 ? QStringLiteral("?") + Group->Name + QLatin1Char(' ') + cDMDeleteGroup
                                 : cDMDeleteGroup + QLatin1Char(' ') + Group->Name + QStringLiteral("?");
    const QString Message = Group->GroupIsDemo ? cDMDeleteDemoGroupMessage : cDMDeleteGroupMessage;
    // Any result other than mrOk, a closed dialog included, leaves the group alone.
    if (AskDeleteMessage(FContext.Window(), cDMDeleteGroup, Question, Message, false, 3000) !=
        TDeleteMessageForm::mrOk)
        return;
    // The link is fetched after the answer and not before the question, since the wait may be
    // long. Without one nothing is sent. The local group list is not touched here; this only sends
    // the request.
    if (TServerRequests* Link = FContext.Server())
        Link->Broker_DeleteGroup(GroupID, FContext.AnswerHandler(), mptMiddle, 1);
}

// --- The group, manager and option settings editors ---

void TAdminActions::CreateAdminEditorActions() {
    auto OnAction = [this](QAction* A, std::function<void()> Run) {
        if (A)
            connect(A, &QAction::triggered, this, std::move(Run));
    };
    // The page's button does what the action does, while the rights leave the action enabled.
    auto OnButton = [this](QPushButton* B, QAction* A) {
        if (B)
            connect(B, &QPushButton::clicked, this, [A] {
                // Tested at each click, so a change of rights counts without rewiring. Triggering
                // the action runs the same handler as its menu item.
                if (A && A->isEnabled())
                    A->trigger();
            });
    };
    OnAction(FLinks.ANewGroup, [this] { ANewGroupExecute(); });
    OnAction(FLinks.AEditGroup, [this] { AEditGroupExecute(); });
    OnButton(FReferencePages.NewGroupBtn, FLinks.ANewGroup);
    OnAction(FLinks.ANewBroker, [this] { ANewBrokerExecute(); });
    OnAction(FLinks.AEditBroker, [this] { AEditBrokerExecute(); });
    OnButton(FReferencePages.NewBrokerBtn, FLinks.ANewBroker);
    // Wired to the handler and not through AEditBroker, so this item's own enabled state decides
    // whether it runs.
    if (QAction* Item = FReferencePages.EditbrokerBrokersMenuItem)
        connect(Item, &QAction::triggered, this, [this] { AEditBrokerExecute(); });
    // This button has no action behind it and opens the editor directly for a new record.
    if (QPushButton* B = FReferencePages.NewOptionSettingsBtn)
        connect(B, &QPushButton::clicked, this,
                [this] { ShowOptionSettingsOperationsFrm(FContext.Window(), FContext.Session(), -1); });
    OnAction(FLinks.ModifyOptionSettingsAct, [this] { ModifyOptionSettingsActExecute(); });
}

void TAdminActions::ANewGroupExecute() {
    ShowNewGroupForm(FContext.Window(), FContext.Session(), -1);
}

void TAdminActions::AEditGroupExecute() {
    // The group selected in the group list.
    const int GroupID = FReferencePages.FCurrentGroupID;
    Structure::TData* Data = FContext.Data();
    // An ID that no longer matches a group, or data not yet there, opens nothing.
    if (Data && Data->Groups() && Data->Groups()->GetByID(GroupID))
        ShowNewGroupForm(FContext.Window(), FContext.Session(), GroupID);
}

void TAdminActions::ANewBrokerExecute() {
    ShowNewBrokerForm(FContext.Window(), FContext.Session(), -1);
}

void TAdminActions::AEditBrokerExecute() {
    // The manager of the selected row of the manager list.
    const int BrokerID = FReferencePages.CurrentBrokerID;
    Structure::TData* Data = FContext.Data();
    if (!Data || !Data->Brokers() || !Data->Brokers()->GetByID(BrokerID))
        return;
    // The callback's BrokerID is the one the editor passes back and hides the outer one. The
    // password form then opens for that manager, not for the signed-in user.
    ShowNewBrokerForm(
        FContext.Window(), FContext.Session(), BrokerID, [this](int BrokerID, const QString& Password) {
            CreateChangePasswordForm(FContext.Session(), FContext.Window(), BrokerID, Password, false, true)
                ->exec();
        });
}

void TAdminActions::ModifyOptionSettingsActExecute() {
    // The record selected in the option settings list.
    const std::shared_ptr<TOptionsSettingsList> List = nlOptionSettingsList::OptionsSettingsList();
    const qint64 ID = FReferencePages.CurrentOptionSettingsID;
    // A negative ID means no record is selected. The list is tested before it is asked for the ID,
    // so the order of these tests matters.
    if (ID < 0 || !List || !List->IsContains(ID))
        return;
    ShowOptionSettingsOperationsFrm(FContext.Window(), FContext.Session(), ID);
}
