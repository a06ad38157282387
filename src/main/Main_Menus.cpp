// The application menu, the language menu and switch, help, the captions of the window's controls,
// the window-message hooks and the layout routines run on resize.

#include "main/Main.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/LanguageMenu.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/windows/BrandedPreloader.h"
#include "platform/widgets/AdvOfficeStatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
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
#include <QUrl>

std::atomic<unsigned> TMainForm::BringToFrontMessage{0};

namespace {
QString Centered(const QString& Caption) {
    return Caption;
}
} // namespace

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
    connect(ADisconnect, &QAction::triggered, this, [this] { ADisconnectExecute(); });
    connect(AHelp, &QAction::triggered, this, [this] { AHelpExecute(); });
    connect(NEditPassword, &QAction::triggered, this, [this] { NEditPasswordClick(); });
    connect(NCommonSettins, &QAction::triggered, this, [this] { NCommonSettinsClick(); });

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
        InitLang();
        FillDefaultColumnCoefficients();
        // Grid heads and filters of the pages follow with their issues.
        ViewTab(ActiveTab(), false);
        RefreshOrAddQueueGrid(getGridTypeOnActiveTabIndex(ActiveTab()));
    } else {
        Item->setChecked(true);
    }
    // Open windows re-apply their captions (the dialogs of later issues join here).
    if (TAuthorizationForm* Login = AuthorizationForm())
        Login->InitLang();
}

void TMainForm::InitLang() {
    SetStatusPanelText(0, QString());
    const QString Tabs[] = {cTabRegistration, QStringLiteral("Online"), cAccounts,        cTabReports,
                            cQSSymbols,       cTabRiskManagement,       cTabAdministrator};
    for (int I = 0; I < 7; ++I)
        BookmarksTabSet->setTabText(I, Tabs[I]);
    ListLanguageMI->setTitle(QStringLiteral("Language"));
    static const QHash<QString, QString> Native = {
        {QStringLiteral("EnglishLangMI"), QStringLiteral("English")},
        {QStringLiteral("PolishLangMI"), QStringLiteral("Polski")},
        {QStringLiteral("RussianLangMI"), QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439")},
        {QStringLiteral("MongolianLangMI"), QStringLiteral("Mongolian")},
        {QStringLiteral("GermanLangMI"), QStringLiteral("Deutsch")},
        {QStringLiteral("IndonesianLangMI"), QStringLiteral("Indonesian")},
        {QStringLiteral("ArabicLangMI"), QStringLiteral("Arabic")},
        {QStringLiteral("FrenchLangMI"), QStringLiteral("French")},
        {QStringLiteral("GeorgianLangMI"), QStringLiteral("Georgian")},
        {QStringLiteral("ChinaLangMI"), QStringLiteral("Chinese")},
        {QStringLiteral("SpanishLangMI"), QStringLiteral("Espa\u00F1ol")},
        {QStringLiteral("PersianLangMI"), QStringLiteral("Persian")},
        {QStringLiteral("KoreanLangMI"), QStringLiteral("Korean")},
        {QStringLiteral("TraditionalChineseLangMI"), QStringLiteral("Traditional Chinese")},
        {QStringLiteral("SwedishLangMI"), QStringLiteral("Swedish")},
        {QStringLiteral("PortugueseLangMI"), QStringLiteral("Portugu\u00EAs")}};
    for (QAction* A : LanguageItems())
        A->setText(Native.value(A->objectName()));
    // Actions and the settings menu.
    Authorization->setText(cBTNConnect);
    AClientInfo->setText(cMAFAccountInformation);
    AInoutDeposit->setText(cAKFInputOutputDeposit);
    AEditSymbol->setText(cWNEditSymbol);
    AChangeSymbol->setText(cWNEditSymbol);
    ANewAccount->setText(cNCBFCaption);
    AClientOperation->setText(cMFReport);
    BuyOptionAct->setText(cMFBuyOption);
    CloseOptionAct->setText(cPPCDeleteOptionPosition);
    ADisconnect->setText(cBTNDisconnect);
    NChangeAccount->setTitle(cMAFChangeAccount);
    NEditPassword->setText(cMFEditPAssword);
    NCommonSettins->setText(cMFCommonSettings);
    AHelp->setText(cMFHelp);
    NAbortSettings->setText(cMFAbout);
    FeedBackMI->setText(cAlgoFeedBack);
    // Sub-page buttons.
    const QHash<QString, QString> Buttons = {
        {QStringLiteral("ReportTradeButtonPnl"), cRTReportTrade},
        {QStringLiteral("ReportAccountButtonPnl"), cRTReportAccount},
        {QStringLiteral("ReportGroupButtonPnl"), cRTReportGroup},
        {QStringLiteral("CoverageAccountsButtonPnl"), cAccounts},
        {QStringLiteral("CoverageSymbolsButtonPnl"), cQSSymbols},
        {QStringLiteral("CoverageHedgePositionsButtonPnl"), cWCTCoveragePositions},
        {QStringLiteral("CoveragePositionsButtonPnl"), cLBlPositions},
        {QStringLiteral("RiskDeskDealsButtonPnl"), cWCTDeals},
        {QStringLiteral("RiskDeskAccountsButtonPanel"), cAccounts},
        {QStringLiteral("RiskDeskSymbolsButtonPanel"), cRDTools},
        {QStringLiteral("MonitorButtonPnl"), cMGMonitor},
        {QStringLiteral("MainSettingsButtonPnl"), cMSGMainSettings},
        {QStringLiteral("DataFeedsButtonPnl"), cDFGDataFeeds},
        {QStringLiteral("IPAccessButtonPnl"), cIAGIPAccess},
        {QStringLiteral("GroupsButtonPnl"), cGGGroups},
        {QStringLiteral("ManagersButtonPnl"), cMGManagers},
        {QStringLiteral("AdminSymbolsButtonPnl"), cQSSymbols},
        {QStringLiteral("JournalsButtonPnl"), cJGJournals},
        {QStringLiteral("PrototypeServersButtonPnl"), cPGPrototypeServers},
        {QStringLiteral("SymbolGroupsButtonPnl"), cSGSymbolGroups},
        {QStringLiteral("HolidaysButtonPnl"), cHGHolidays},
        {QStringLiteral("OptionsSettingsButtonPnl"), cOSGOptions},
        {QStringLiteral("PluginsSettingsButtonPnl"), cMFPlugins},
        {QStringLiteral("RestoreAccountsButtonPnl"), cArchivedAccounts}};
    for (QList<TSubPage>* Pages : {&ReportPages, &CoveragePages, &AdministratorPages})
        for (TSubPage& S : *Pages)
            S.Button->SetCaption(Centered(Buttons.value(S.Button->objectName())));
    AdminCoveragePositionsButtonPnl->SetCaption(CoveragePages[3].Button->Caption());
    RiskDeskLabel->setText(cRiskDesk);
    // Tool buttons.
    for (QPushButton* B : {RegistrationDowloadBtn, OnlineDowloadBtn, TradeDowloadBtn}) {
        B->setText(cBTNRequest);
        B->setToolTip(cBTNHintRequest);
    }
    for (QPushButton* B : {ReportTradeDownloadButton, ReportAccountDownloadButton, ReportGroupDownloadButton,
                           RestoreAccountsLoadBtn})
        B->setText(cMFDownload);
    NewBrokerBtn->setText(cNewBroker);
    UpdateBtn->setText(cMFRefreshPagination);
    UpdateBtn->setToolTip(cMFRefreshPagination);
    for (QLineEdit* E : centralWidget()->findChildren<QLineEdit*>())
        E->setPlaceholderText(E->objectName().startsWith(QLatin1String("Find")) ? cFindSymbolPlaceHolder
                                                                                : cEnterTheKeyword);
    findChild<QPushButton*>(QStringLiteral("JvImgBtnHideTerminal"))
        ->setText(QStringLiteral("\u25BE  ") + cLBlPositions);
    static_cast<QPushButton*>(AdvPnlUnhide)->setText(QStringLiteral("\u25B4  ") + cLBlPositions);
    // Counters follow the language too.
    ViewTab(ActiveTab(), false);
}

void TMainForm::AuthorizationExecute() {
    ShowAuthorization(FConnections ? FConnections->LastConnectionKey.ToString() : QString(), false);
}

QString TMainForm::HelpFileName() const {
    const QString Suffix = CurrLang == QLatin1String("ru") ? QStringLiteral("ru") : QStringLiteral("en");
    return QDir(ProgramFolder()).filePath(QStringLiteral("Help/KELMManager_%1.pdf").arg(Suffix));
}

void TMainForm::AHelpExecute() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFileName()));
}

void TMainForm::AdvAppMenuClick() {
    Authorization->setEnabled(true);
    NChangeAccount->clear();
    NChangeAccount->menuAction()->setVisible(false);
    if (FConnections) {
        const QString Current = FConnections->LastConnectionKey.ToString();
        const bool Connected = FServer && FServer->Connected();
        for (const TConnectionEntry& Entry : FConnections->ArrayConnections()) {
            if (Connected && Entry.first == Current)
                continue;
            NChangeAccount->addAction(Entry.first);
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
        CenterPreloader();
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
        ShowPreloader(60000, 1000, nullptr);
}

void TMainForm::WMUpdateProgress(qintptr WParam, qintptr LParam) {
    if (WParam >= 0) {
        AdvPrgrssBrUpdate->setGeometry(MainStatusBar->PanelRect(3).adjusted(2, 3, -2, -3));
        AdvPrgrssBrUpdate->show();
        TrafficDisplay = false;
        MainStatusBar->Panels()[3].Width = 60;
        SetStatusPanelText(3, QString());
        AdvPrgrssBrUpdate->setMaximum(int(WParam));
        AdvPrgrssBrUpdate->setValue(int(LParam));
        return;
    }
    AdvPrgrssBrUpdate->hide();
    TrafficDisplay = true;
    if (FServer)
        SetStatusPanelText(3, QStringLiteral("%1/%2 Kb")
                                  .arg(FServer->GetReceivedBytes() / 1024)
                                  .arg(FServer->GetSendByte() / 1024));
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
    CurrentPositionsPanel->hide();
    BottomBorderPanel->hide();
    AdvPnlUnhide->setProperty("Tag", 1);
    AdvPnlUnhide->show();
    AutoSizeActiveGrid();
}

void TMainForm::JvImgBtnUnHideTerminalClick() {
    AdvPnlUnhide->setProperty("Tag", 0);
    AdvPnlUnhide->hide();
    CurrentPositionsPanel->show();
    BottomBorderPanel->show();
    AutoSizeActiveGrid();
}

void TMainForm::FormResize() {
    if (!MainStatusBar)
        return;
    ResizeStatusBar();
    AutoSizeActiveGrid();
    CenterPreloader();
}

void TMainForm::AutoSizeActiveGrid() {
    // The column weights per grid type come with the grid heads.
}

void TMainForm::CenterPreloader() {
    if (BrandedPreloader && BrandedPreloader->isVisible())
        BrandedPreloader->SetCenterPositionRelativeTo();
}
