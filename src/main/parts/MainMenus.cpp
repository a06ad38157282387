// The application menu, the language menu and switch, help and the menu button's pictures.

#include "main/parts/MainMenus.h"

#include "main/parts/MainConnection.h"
#include "main/parts/MainGridHeads.h"
#include "main/parts/MainRefresh.h"
#include "main/pages/AccountPages.h"
#include "main/pages/RiskDeskPage.h"

#include "services/FeedbackInformationForm.h"

#include "admin/AddQuote.h"
#include "admin/DataProcessingMessage.h"
#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/LanguageMenu.h"
#include "components/KELMMemoMessage/MemoMessageForm.h"
#include "connections/Connections.h"
#include "connections/UserProfile.h"
#include "connections/login/AuthorizationForm.h"
#include "platform/Desktop.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/clBuyOption.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

// Builds the application menu under the main window and carries out its login, language and help
// entries. CreateAppMenuButton has to run before CreateMenus, which connects the button's click. A
// language item's "Tag" property is its index in ListLanguages, or -1 while it has none, and both
// the ticking code and SetLang depend on it. A chosen language goes into CurrLang and the profile,
// then the window, grids, filters and open dialogs are redone in turn. The links refer to the
// shell's owning pointers, so parts made after this object are found at click time.
TMainMenus::TMainMenus(QWidget& Window, TLinks Links, THooks Hooks)
    : FWindow(Window), FLinks(Links), FHooks(std::move(Hooks)) {}

// The actions and the menu are the window's children and go with it.
TMainMenus::~TMainMenus() = default;

QToolButton* TMainMenus::CreateAppMenuButton(QWidget* Parent) {
    AdvAppMenu = new QToolButton(Parent);
    AdvAppMenu->setObjectName(QStringLiteral("AdvAppMenu"));
    AdvAppMenu->setText(QStringLiteral("KELM Manager"));
    AdvAppMenu->setAutoRaise(true);
    AdvAppMenu->setStyleSheet(QStringLiteral("QToolButton{color:#E6E6E6;font-weight:bold;padding:6px 10px;}"
                                             "QToolButton:disabled{color:#BEBEBE;}"
                                             "QToolButton:hover{background:#34485E;border-radius:3px;}"));
    return AdvAppMenu;
}

// The connections use the window as their context and capture this object, so it must be alive
// whenever an action can fire. Actions without a connection here are only created and named.
void TMainMenus::CreateMenus() {
    auto MakeAction = [this](const QString& Name) {
        auto* A = new QAction(&FWindow);
        A->setObjectName(Name);
        return A;
    };
    Authorization = MakeAction(QStringLiteral("Authorization"));
    ADisconnect = MakeAction(QStringLiteral("ADisconnect"));
    AClientInfo = MakeAction(QStringLiteral("AClientInfo"));
    ANewAccount = MakeAction(QStringLiteral("ANewAccount"));
    AInoutDeposit = MakeAction(QStringLiteral("AInoutDeposit"));
    AEditSymbol = MakeAction(QStringLiteral("AEditSymbol"));
    AChangeSymbol = MakeAction(QStringLiteral("AChangeSymbol"));
    AEditClient = MakeAction(QStringLiteral("AEditClient"));
    AClientOperation = MakeAction(QStringLiteral("AClientOperation"));
    ANewPendingOrder = MakeAction(QStringLiteral("ANewPendingOrder"));
    BuyOptionAct = MakeAction(QStringLiteral("BuyOptionAct"));
    CloseOptionAct = MakeAction(QStringLiteral("CloseOptionAct"));
    AHelp = MakeAction(QStringLiteral("AHelp"));
    AHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // A shortcut is heard through the widgets its action is added to. The menu is a popup that is
    // usually closed, so the window carries F1 itself.
    FWindow.addAction(AHelp);
    FeedBackMI = MakeAction(QStringLiteral("FeedBackMI"));
    NEditPassword = MakeAction(QStringLiteral("NEditPassword"));
    NCommonSettins = MakeAction(QStringLiteral("NCommonSettins"));
    NAbortSettings = MakeAction(QStringLiteral("NAbortSettings"));
    QObject::connect(Authorization, &QAction::triggered, &FWindow, [this] { AuthorizationExecute(); });
    QObject::connect(FeedBackMI, &QAction::triggered, &FWindow, [this] { FHooks.FeedBackBtnClick(); });
    QObject::connect(ADisconnect, &QAction::triggered, &FWindow, [this] { FHooks.ADisconnectExecute(); });
    QObject::connect(AHelp, &QAction::triggered, &FWindow, [this] { AHelpExecute(); });

    PPSettings = new QMenu(&FWindow);
    PPSettings->setObjectName(QStringLiteral("PPSettings"));
    PPSettings->addAction(Authorization);
    NChangeAccount = PPSettings->addMenu(QString());
    NChangeAccount->setObjectName(QStringLiteral("NChangeAccount"));
    // A submenu is hidden through its menu action. AdvAppMenuClick shows it again once there is a
    // connection to list.
    NChangeAccount->menuAction()->setVisible(false);
    PPSettings->addAction(AClientInfo);
    PPSettings->addAction(ADisconnect);
    PPSettings->addSeparator();
    PPSettings->addAction(NEditPassword);
    PPSettings->addAction(NCommonSettins);
    ListLanguageMI = PPSettings->addMenu(QString());
    ListLanguageMI->setObjectName(QStringLiteral("ListLanguageMI"));
    static const char* const Items[] = {
        "GermanLangMI",  "EnglishLangMI",  "SpanishLangMI",   "PolishLangMI",     "PortugueseLangMI",
        "RussianLangMI", "GeorgianLangMI", "MongolianLangMI", "IndonesianLangMI", "ArabicLangMI",
        "FrenchLangMI",  "ChinaLangMI",    "PersianLangMI",   "KoreanLangMI",     "TraditionalChineseLangMI",
        "SwedishLangMI"};
    // Each item starts with no index (-1), and only English is visible at this point.
    for (const char* Name : Items) {
        QAction* A = ListLanguageMI->addAction(QString());
        A->setObjectName(QLatin1String(Name));
        A->setCheckable(true);
        A->setProperty("Tag", -1);
        A->setVisible(QLatin1String(Name) == QLatin1String("EnglishLangMI"));
        QObject::connect(A, &QAction::triggered, &FWindow, [this, A] { SetLang(A); });
    }
    // Looked up by object name, so it must follow the loop. The ticking code falls back on this
    // item when the current language has no place in the list.
    EnglishLangMI = LanguageItemByName(QStringLiteral("EnglishLangMI"));
    QObject::connect(ListLanguageMI, &QMenu::aboutToShow, &FWindow, [this] { BuildLanguageMenu(); });
    PPSettings->addAction(AHelp);
    PPSettings->addAction(NAbortSettings);
    PPSettings->addAction(FeedBackMI);
    QObject::connect(AdvAppMenu, &QToolButton::clicked, &FWindow, [this] { AdvAppMenuClick(); });
}

// Read from the menu at each call, so no separate list can fall out of step with it.
QList<QAction*> TMainMenus::LanguageItems() const {
    return ListLanguageMI->actions();
}

QAction* TMainMenus::LanguageItemByName(const QString& Name) const {
    for (QAction* A : LanguageItems())
        if (A->objectName() == Name)
            return A;
    return nullptr;
}

void TMainMenus::BuildLanguageMenu() {
    ::BuildLanguageMenu(QDir(ProgramFolder()).filePath(QStringLiteral("Languages")), *ListLanguageMI,
                        ListLanguages, CurrLang);
    // The menu always shows the current language ticked.
    const int Index = ListLanguages.lastIndexOf(CurrLang);
    // Stays false when CurrLang is not in ListLanguages, and also when no item carries its index;
    // English is then ticked.
    bool Any = false;
    for (QAction* A : LanguageItems()) {
        // The test for Index >= 0 matters: an unknown language gives -1, which would otherwise
        // match every item whose Tag is still -1.
        const bool Tick = Index >= 0 && A->property("Tag").toInt() == Index;
        A->setChecked(Tick);
        Any = Any || Tick;
    }
    if (!Any)
        EnglishLangMI->setChecked(true);
}

void TMainMenus::TickCurrentLanguage() {
    // "default" is turned into "en" here, so later look-ups and the help file get a real language
    // code.
    if (CurrLang == QLatin1String("default")) {
        CurrLang = QStringLiteral("en");
        for (QAction* Item : LanguageItems())
            Item->setChecked(Item == EnglishLangMI);
        return;
    }
    const int Index = ListLanguages.indexOf(CurrLang);
    for (QAction* Item : LanguageItems())
        Item->setChecked(Index >= 0 ? Item->property("Tag").toInt() == Index : Item == EnglishLangMI);
}

// Runs after Qt has already flipped the clicked item's check mark. The dialogs at the end are
// refreshed even when the language did not change.
void TMainMenus::SetLang(QAction* Item) {
    if (!Item)
        return;
    const int Tag = Item->property("Tag").toInt();
    // The item's check mark was just flipped by the click; it was ticked before when it is unticked now.
    const bool WasTicked = Item->isCheckable() ? !Item->isChecked() : false;
    if (!WasTicked) {
        // Tag 2 takes the third entry of ListLanguages, a Tag past the end gives "en", and -1
        // gives "default", which is saved as such but loaded as "en".
        CurrLang = Tag == -1 ? QStringLiteral("default") : ListLanguages.value(Tag, QStringLiteral("en"));
        SaveSettingsLang(*FHooks.Profile(), CurrLang);
        // The items form no exclusive group, so the others are unticked by hand. setChecked does
        // not emit triggered, so this does not call SetLang again.
        for (QAction* A : LanguageItems())
            A->setChecked(A == Item);
        // A failed load is only logged. The choice is already saved, and the steps below still run
        // with the captions then in place.
        try {
            LoadLanguage(CurrLang == QLatin1String("default") ? QStringLiteral("en") : CurrLang);
        } catch (const std::exception& E) {
            LogError(QStringLiteral("TMainForm.SetLang"), QString::fromUtf8(E.what()));
        }
        FHooks.InitLang();
        // The captions must be loaded by now, as the heads copy them into cells. Rebuilding a head
        // clears its grid, which is why the active tab's grid is queued for a refresh last.
        FLinks.GridHeads->GridHead();
        FLinks.RiskDeskPage->MakeColumnHeadersRiskDeskSymbolsGrid();
        FLinks.AccountPages->SetFilters();
        FHooks.ViewTab(FHooks.ActiveTab(), false);
        FLinks.Refresh->RefreshOrAddQueueGrid(FHooks.getGridTypeOnActiveTabIndex(FHooks.ActiveTab()));
    } else {
        // Clicking the current language unticked it; the tick is put back and nothing is reloaded.
        Item->setChecked(true);
    }
    // Open windows re-apply their captions (the dialogs of later issues join here).
    if (TAuthorizationForm* Login = AuthorizationForm())
        Login->InitLang();
    // Both flags are read before InitLang starts, so they describe the fields as they were under
    // the previous captions.
    if (FeedbackInformationForm)
        FeedbackInformationForm->InitLang(FeedbackInformationForm->MessageIsPlaceholder(),
                                          FeedbackInformationForm->SubjectIsPlaceholder());
    if (NewPendingOrderForm)
        NewPendingOrderForm->InitLang();
    if (BuyOptionFrm)
        BuyOptionFrm->InitLang();
    if (AddQuoteForm)
        AddQuoteForm->InitLang();
    if (OperationsForm)
        OperationsForm->ChangeLanguage();
    if (DataProcessingMessageForm && DataProcessingMessageForm->isVisible())
        DataProcessingMessageForm->Prepare();
    if (MemoMessageForm)
        MemoMessageForm->InitLang();
}

// Opens the login with the last used connection's key, or an empty one when there are no saved
// connections.
void TMainMenus::AuthorizationExecute() {
    const TConnections* Saved = FLinks.LinkState->Connections();
    FLinks.LinkState->ShowAuthorization(Saved ? Saved->LastConnectionKey.ToString() : QString(), false);
}

QString TMainMenus::HelpFileName() const {
    return Desktop::HelpFile(ProgramFolder(), CurrLang);
}

void TMainMenus::AHelpExecute() {
    Desktop::OpenDocument(HelpFileName());
}

// The account list is rebuilt on each click, so it follows the saved connections and the link's
// present state.
void TMainMenus::AdvAppMenuClick() {
    Authorization->setEnabled(true);
    // Clearing deletes the actions the submenu owns, and their connections go with them.
    NChangeAccount->clear();
    NChangeAccount->menuAction()->setVisible(false);
    if (const TConnections* Saved = FLinks.LinkState->Connections()) {
        const QString Current = Saved->LastConnectionKey.ToString();
        const bool Connected = FLinks.LinkState->IsServerConnected();
        for (const TConnectionEntry& Entry : Saved->ArrayConnections()) {
            // With three saved connections, being connected through one lists the other two; when
            // disconnected, all three are listed.
            if (Connected && Entry.first == Current)
                continue;
            // The handler keeps its own copy of the key, because Entry is gone by the time the
            // item is clicked.
            QAction* Item = NChangeAccount->addAction(Entry.first);
            // PPChangeAccountClick: the login with that saved connection, at once.
            QObject::connect(Item, &QAction::triggered, &FWindow,
                             [this, Key = Entry.first] { FLinks.LinkState->ShowAuthorization(Key, true); });
            NChangeAccount->menuAction()->setVisible(true);
        }
    }
    // The menu opens at the button's lower left corner: a button 30 pixels high gives the local
    // point (0, 30). popup returns at once, without waiting for a choice.
    PPSettings->popup(AdvAppMenu->mapToGlobal(QPoint(0, AdvAppMenu->height())));
}

// Needs the button to exist. An empty AppMenuPicture leaves it with its text alone.
void TMainMenus::ResetAppMenuPictures() {
    AdvAppMenu->setIcon(AppMenuPicture);
}
