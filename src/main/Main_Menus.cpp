// The application menu, the language menu and switch, help, the captions of the window's controls,
// the window-message hooks and the layout routines run on resize.

#include "main/Main.h"
#include "main/MainAnalytics.h"
#include "main/MainConnection.h"
#include "main/MainControls.h"
#include "main/MainGridHeads.h"
#include "main/MainRefresh.h"
#include "main/MainUpdate.h"
#include "main/SubPageBars.h"

#include "services/FeedbackInformationForm.h"

#include "main/pages/AccountPages.h"
#include "main/pages/CoveragePage.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/RiskDeskPage.h"
#include "main/pages/SymbolsPage.h"

#include "admin/AddQuote.h"
#include "admin/DataProcessingMessage.h"
#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/LanguageMenu.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/windows/BrandedPreloader.h"
#include "main/MainStatusBar.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/AdvOfficeStatusBar.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>

std::atomic<unsigned> TMainForm::BringToFrontMessage{0};

void TMainForm::CreateMenus() {
    auto MakeAction = [this](const QString& Name) {
        auto* A = new QAction(this);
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
    addAction(AHelp);
    FeedBackMI = MakeAction(QStringLiteral("FeedBackMI"));
    NEditPassword = MakeAction(QStringLiteral("NEditPassword"));
    NCommonSettins = MakeAction(QStringLiteral("NCommonSettins"));
    NAbortSettings = MakeAction(QStringLiteral("NAbortSettings"));
    connect(Authorization, &QAction::triggered, this, [this] { AuthorizationExecute(); });
    connect(FeedBackMI, &QAction::triggered, this, [this] { Analytics->FeedBackBtnClick(); });
    connect(ADisconnect, &QAction::triggered, this, [this] { ADisconnectExecute(); });
    connect(AHelp, &QAction::triggered, this, [this] { AHelpExecute(); });

    PPSettings = new QMenu(this);
    PPSettings->setObjectName(QStringLiteral("PPSettings"));
    PPSettings->addAction(Authorization);
    NChangeAccount = PPSettings->addMenu(QString());
    NChangeAccount->setObjectName(QStringLiteral("NChangeAccount"));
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
    for (const char* Name : Items) {
        QAction* A = ListLanguageMI->addAction(QString());
        A->setObjectName(QLatin1String(Name));
        A->setCheckable(true);
        A->setProperty("Tag", -1);
        A->setVisible(QLatin1String(Name) == QLatin1String("EnglishLangMI"));
        connect(A, &QAction::triggered, this, [this, A] { SetLang(A); });
    }
    EnglishLangMI = LanguageItemByName(QStringLiteral("EnglishLangMI"));
    connect(ListLanguageMI, &QMenu::aboutToShow, this, [this] { BuildLanguageMenu(); });
    PPSettings->addAction(AHelp);
    PPSettings->addAction(NAbortSettings);
    PPSettings->addAction(FeedBackMI);
    connect(AdvAppMenu, &QToolButton::clicked, this, [this] { AdvAppMenuClick(); });
}

QList<QAction*> TMainForm::LanguageItems() const {
    return ListLanguageMI->actions();
}

QAction* TMainForm::LanguageItemByName(const QString& Name) const {
    for (QAction* A : LanguageItems())
        if (A->objectName() == Name)
            return A;
    return nullptr;
}

void TMainForm::BuildLanguageMenu() {
    ::BuildLanguageMenu(QDir(ProgramFolder()).filePath(QStringLiteral("Languages")), *ListLanguageMI,
                        ListLanguages, CurrLang);
    // The menu always shows the current language ticked.
    const int Index = ListLanguages.lastIndexOf(CurrLang);
    bool Any = false;
    for (QAction* A : LanguageItems()) {
        const bool Tick = Index >= 0 && A->property("Tag").toInt() == Index;
        A->setChecked(Tick);
        Any = Any || Tick;
    }
    if (!Any)
        EnglishLangMI->setChecked(true);
}

void TMainForm::SetLang(QAction* Item) {
    if (!Item)
        return;
    const int Tag = Item->property("Tag").toInt();
    // The item's check mark was just flipped by the click; it was ticked before when it is unticked now.
    const bool WasTicked = Item->isCheckable() ? !Item->isChecked() : false;
    if (!WasTicked) {
        CurrLang = Tag == -1 ? QStringLiteral("default") : ListLanguages.value(Tag, QStringLiteral("en"));
        SaveSettingsLang(*FProFile, CurrLang);
        for (QAction* A : LanguageItems())
            A->setChecked(A == Item);
        try {
            LoadLanguage(CurrLang == QLatin1String("default") ? QStringLiteral("en") : CurrLang);
        } catch (const std::exception& E) {
            LogError(QStringLiteral("TMainForm.SetLang"), QString::fromUtf8(E.what()));
        }
        Controls->InitLang();
        GridHeads->GridHead();
        RiskDeskPage->MakeColumnHeadersRiskDeskSymbolsGrid();
        AccountPages->SetFilters();
        ViewTab(ActiveTab(), false);
        Refresh->RefreshOrAddQueueGrid(getGridTypeOnActiveTabIndex(ActiveTab()));
    } else {
        Item->setChecked(true);
    }
    // Open windows re-apply their captions (the dialogs of later issues join here).
    if (TAuthorizationForm* Login = AuthorizationForm())
        Login->InitLang();
    if (FeedbackInformationForm)
        FeedbackInformationForm->InitLang(FeedbackInformationForm->MessageIsPlaceholder(),
                                          FeedbackInformationForm->SubjectIsPlaceholder());
    TradingDialogsInitLang();
    if (AddQuoteForm)
        AddQuoteForm->InitLang();
    if (OperationsForm)
        OperationsForm->ChangeLanguage();
    if (DataProcessingMessageForm && DataProcessingMessageForm->isVisible())
        DataProcessingMessageForm->Prepare();
}

void TMainForm::AuthorizationExecute() {
    const TConnections* Saved = LinkState->Connections();
    LinkState->ShowAuthorization(Saved ? Saved->LastConnectionKey.ToString() : QString(), false);
}

QString TMainForm::HelpFileName() const {
    return Desktop::HelpFile(ProgramFolder(), CurrLang);
}

void TMainForm::AHelpExecute() {
    Desktop::OpenDocument(HelpFileName());
}

void TMainForm::AdvAppMenuClick() {
    Authorization->setEnabled(true);
    NChangeAccount->clear();
    NChangeAccount->menuAction()->setVisible(false);
    if (const TConnections* Saved = LinkState->Connections()) {
        const QString Current = Saved->LastConnectionKey.ToString();
        const bool Connected = LinkState->IsServerConnected();
        for (const TConnectionEntry& Entry : Saved->ArrayConnections()) {
            if (Connected && Entry.first == Current)
                continue;
            QAction* Item = NChangeAccount->addAction(Entry.first);
            // PPChangeAccountClick: the login with that saved connection, at once.
            connect(Item, &QAction::triggered, this,
                    [this, Key = Entry.first] { LinkState->ShowAuthorization(Key, true); });
            NChangeAccount->menuAction()->setVisible(true);
        }
    }
    PPSettings->popup(AdvAppMenu->mapToGlobal(QPoint(0, AdvAppMenu->height())));
}

// --- Window hooks ---

bool TMainForm::WndProc(unsigned Msg, qintptr WParam, qintptr LParam) {
    // Zero is no message at all, whatever the bring-to-front id holds.
    if (Msg == 0)
        return false;
    if (Msg == BringToFrontMessage.load()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        ++BringToFrontCount;
        return true;
    }
    switch (Msg) {
    case WM_ACTIVATE:
        WMActivate();
        return true;
    case WM_MOVE:
    case WM_SIZE:
        StatusBar->CenterPreloader();
        return true;
    case WM_USER:
        WMUpdateProgress(WParam, LParam);
        return true;
    default:
        return false;
    }
}

void TMainForm::WMActivate() {
    if (isMinimized() && BrandedPreloader && !BrandedPreloader->isVisible())
        StatusBar->ShowPreloader(60000, 1000, nullptr);
    // The retry notice kept while the window was minimised.
    if (StatusBar->NotificationHidden() && !isMinimized())
        StatusBar->ShowNotification();
}

void TMainForm::WMUpdateProgress(qintptr WParam, qintptr LParam) {
    // During a critical update the bar is the critical update window's.
    if (Update->ShowCriticalProgress(WParam, LParam))
        return;
    StatusBar->ShowUpdateProgress(WParam, LParam);
}

void TMainForm::changeEvent(QEvent* Event) {
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        WndProc(WM_ACTIVATE, 0, 0);
}

void TMainForm::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    WndProc(WM_MOVE, 0, 0);
}

void TMainForm::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    WndProc(WM_SIZE, 0, 0);
    FormResize();
}

void TMainForm::JvImgBtnHideTerminalClick() {
    PositionsPane->CurrentPositionsPanel->hide();
    BottomBorderPanel->hide();
    AdvPnlUnhide->setProperty("Tag", 1);
    AdvPnlUnhide->show();
    AutoSizeActiveGrid();
}

void TMainForm::JvImgBtnUnHideTerminalClick() {
    AdvPnlUnhide->setProperty("Tag", 0);
    AdvPnlUnhide->hide();
    PositionsPane->CurrentPositionsPanel->show();
    BottomBorderPanel->show();
    AutoSizeActiveGrid();
}

void TMainForm::FormResize() {
    if (!StatusBar || !StatusBar->MainStatusBar)
        return;
    StatusBar->ResizeStatusBar();
    AutoSizeActiveGrid();
    AccountPages->CloseCountLinesDropDown();
    StatusBar->CenterPreloader();
}

void TMainForm::AutoSizeActiveGrid() {
    // The grid in view takes the window's new width (the positions pane's too, folded or not).
    auto Fit = [](TStringGrid* Grid, TGridType GridType) {
        if (Grid)
            AutoSizeGridColumns(Grid, GridType);
    };
    const int Tab = ActiveTab();
    switch (Tab) {
    case 0:
        Fit(AccountPages->RegistrationGrid, sRegistration);
        break;
    case 1:
        Fit(AccountPages->OnlineGrid, sOnline);
        break;
    case 2:
        Fit(PositionsPane->Grid(), sPositions);
        Fit(AccountPages->TradeGrid, sTrade);
        break;
    case 4:
        Fit(SymbolsPage->SymbolsGrid(), sSymbols);
        break;
    case 3:
    case 5:
    case 6: {
        const QList<TSubPage>& Pages = Tab == 3   ? SubPageBars->ReportPages
                                       : Tab == 5 ? SubPageBars->CoveragePages
                                                  : SubPageBars->AdministratorPages;
        for (const TSubPage& S : Pages) {
            if (S.Button->Tag != 1)
                continue;
            switch (S.GridType) {
            // The risk desk fits itself at each rebuild; the option and plug-in lists keep theirs.
            case sRiskDeskDeals:
            case sRiskDeskAccounts:
            case sRiskDeskSymbols:
            case sOptionsSettings:
            case sPluginsSettings:
                break;
            case sCoverage:
                Fit(S.Grid, sCoverage);
                Fit(CoveragePage->HedgeAssetsGrid(), sHedgeAssets);
                break;
            default:
                Fit(S.Grid, S.GridType);
                break;
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}
