// The real kelm-manager under a virtual display against the demo peer, logged in as the super
// manager: every tab and sub-page is shown, every window the menus and tool buttons open is opened
// and closed again, and the program is still running afterwards, ends cleanly and reports nothing
// to the sanitizers. The walker (walk/Walker.cpp) is preloaded into the program and driven by the
// table below; a new window is one more row. Last, with copy trading on for one account, a copied
// position opens while New order is open and idle: the window stays usable.

#include "e2e/Program_fixture.h"
#include "TestPaths.h"
#include "testpeer/lib/DemoDataSet.h"
#include "testpeer/lib/DemoPeer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// name | tab | opener | menu item | window class | close (see walk/Walker.cpp)
const char* const cWalk[] = {
    "tabs            |    | BookmarksTabSet",
    "login           | -1 | click:AdvAppMenu                | Authorization        | TAuthorizationForm        | close",
    "change-password | -1 | click:AdvAppMenu                | NEditPassword        | TChangePasswordForm       | close",
    "options         | -1 | click:AdvAppMenu                | NCommonSettins       | TCommonSettingsForm       | close",
    "feedback        | -1 | click:AdvAppMenu                | FeedBackMI           | TFeedbackInformationForm  | click:CancelBtn",
    // The copy-trading accounts: the list from the options, the entry editor from the list.
    "auto-trading-options | -1 | click:AdvAppMenu           | NCommonSettins       | TCommonSettingsForm       | keep",
    "auto-trading-list | -1 | tab:CommonSettingsTbs=2;click:EditAccountWithAutoTradingList | | TAccountsWithAutoTradingListForm | keep",
    "auto-trading-entry | -1 | click:AccountsWithAutoTradingListForm/AddBtn | | TNewAccountWithAutoTradingForm | click:CancelBtn",
    "auto-trading-list-close | -1 | shown:TAccountsWithAutoTradingListForm | | TAccountsWithAutoTradingListForm | click:CloseBtn",
    "auto-trading-options-close | -1 | shown:TCommonSettingsForm |            | TCommonSettingsForm       | close",
    // The proxy settings from the connection page of the options.
    "proxy-options   | -1 | click:AdvAppMenu                | NCommonSettins       | TCommonSettingsForm       | keep",
    "proxy           | -1 | tab:CommonSettingsTbs=0;click:AdvGlowButton3 |         | TProxyForm                | close",
    "proxy-options-close | -1 | shown:TCommonSettingsForm   |                      | TCommonSettingsForm       | close",
    "period          |  0 | combo:PeriodRegistrationsCmb=4  |                      | TPeriodDateForm           | escape",
    "trade-period    |  2 | combo:TradeRegistrationPeriodCmb=4 |                   | TPeriodDateForm           | close",
    "report-period   |  3 | combo:ReportTradeDateCmb=4      |                      | TPeriodDateForm           | close",
    "delete-account  |  2 | rclick:TradeGrid@80,35          | DeleteAccountTradeMI | TDeleteAccountMessageForm | click:CancelBtn",
    "new-order       |  2 | click:NewMarketOrderBtn         |                      | TNewOrderForm             | click:CancelFormBtn",
    "pane-new-order  |  2 | rclick:CurrentPositionsGrid@80,35 | CurrentPositionsNewOrderMI | TNewOrderForm     | escape",
    // Real double and triple clicks on BUY (the peer refuses the first two orders: the price
    // changed), and on Create of a new account, served: each click sequence sends once, and the
    // presses after the window closed reach nothing beneath it.
    // An account with money and no positions (the eleventh row) for the order, the one before
    // chosen again after.
    "buy-refused     |  2 | cell:TradeGrid@1,11;click:NewMarketOrderBtn |      | TNewOrderForm             | keep",
    "buy-double-click | -1 | clicks:OpenOrderBtn=2,150,1066",
    "buy-triple-click | -1 | clicks:OpenOrderBtn=3,80,1066",
    "buy-refused-close | -1 | shown:TNewOrderForm           |                      | TNewOrderForm             | click:CancelFormBtn",
    "buy-account-back |  2 | cell:TradeGrid@1,2             |                      | visible:CurrentPositionsGrid |",
    "create-account  |  2 | action:ANewAccount              |                      | TNewAccountForm           | keep",
    "create-account-fill | -1 | shown:TNewAccountForm;type:NameEdit=Xavier;type:SurnameEdit=Triple;type:CountryEdit=Malta;type:EmailEdit=x@example.com;type:PasswordEdit=Triple12Click | | TNewAccountForm | keep",
    "create-account-triple | -1 | clicks:NewAccountForm/MainBtn=3,120,1078",
    // The account chosen by the row above: its positions pane offers the trading windows.
    "pending-order   |  2 | action:ANewPendingOrder          |                      | TNewPendingOrderForm      | close",
    "buy-option      |  2 | rclick:CurrentPositionsGrid@40,60 | CurrentPositionsBuyOptionMI | TBuyOptionFrm        | close",
    "close-position  |  2 | rclick:CurrentPositionsGrid@80,35 | ClosePositionPopupMI | TClosePositionFrm   | click:CancelFormBtn",
    "client-info     | -1 | click:AdvAppMenu                | AClientInfo          | TClientInfoForm           | close",
    "about           | -1 | click:AdvAppMenu                | NAbortSettings       | TAboutForm                | close",
    "data-processing | -1 | click:DataProcessingSettingsBtn |                      | TDataProcessingMessageForm | click:CancelBtn",
    "add-quote       |  4 | rclick:SymbolsGrid@80,35        | AddQuoteSymbolsMI    | TAddQuoteForm             | click:CloseButton",
    "option-names    |  6 | click:OptionsSettingsButtonPnl;click:OptionsTypeNameBtn | | TOptionSettingAliasNameFrm | click:CloseButton",
    // The group, manager and option settings editors from the administration pages' buttons.
    "new-group       |  6 | click:GroupsButtonPnl;click:NewGroupBtn |         | TNewGroupForm             | click:CancelFormBtn",
    "new-manager     |  6 | click:ManagersButtonPnl;click:NewBrokerBtn |      | TNewBrokerForm            | click:CloseButton",
    "new-option-settings | 6 | click:OptionsSettingsButtonPnl;click:NewOptionSettingsBtn | | TOptionSettingsOperationsFrm | keep",
    "option-period-row | -1 | click:OptionSettingsOperationsFrm/AddParamBtn |  | TOptionParamSettingsFrm   | click:CloseParamBtn",
    "new-option-settings-close | -1 | shown:TOptionSettingsOperationsFrm |     | TOptionSettingsOperationsFrm | click:CloseButton",
    // "Modify" by a double click on a row of the chosen account's positions pane.
    "change-position |  2 | dblclick:CurrentPositionsGrid@40,35 |                   | TNewChangePositionForm    | click:CancelBtn",
    "change-order    |  2 | dblclick:CurrentPositionsGrid@40,143 |                  | TChangePendingOrderForm   | click:CancelFormBtn",
    "delete-order    |  2 | rclick:CurrentPositionsGrid@40,143 | DeleteOrderPopupMI | TDeleteOrderMessageForm | click:CancelBtn",
    "new-symbol      |  6 | click:AdminSymbolsButtonPnl;click:NewSymbolBtn | | TAddSymbol | click:CancelFormBtn",
    "change-symbol   |  4 | rclick:SymbolsGrid@80,35        | ChangeSymbolMI       | TAddSymbol                | click:CancelFormBtn",
    "update-archive  |  6 | click:AdminSymbolsButtonPnl;click:UpdateArchiveBtn | | TUpdateArchiveFrm | click:CloseBtn",
    "new-symbol-group | 6 | click:SymbolGroupsButtonPnl;click:NewSymbolGroupBtn | | TSymbolGroupOperationsFrm | click:CloseButton",
    "new-holiday     |  6 | click:HolidaysButtonPnl;click:NewHolidayBtn | | THolidayOperationsFrm | click:CloseButton",
    // The administrator pages' first rows: their editors by a double click, their delete questions
    // from the popups (answered Cancel).
    "edit-group      |  6 | click:GroupsButtonPnl;dblclick:BrokerAllGroupGrid@80,35 | | TNewGroupForm | click:CancelFormBtn",
    "delete-group    |  6 | click:GroupsButtonPnl;rclick:BrokerAllGroupGrid@80,35 | DelGroupBrokerAllGroupGridMenuItem | TDeleteMessageForm | click:CancelButton",
    "edit-manager    |  6 | click:ManagersButtonPnl;dblclick:BrokersGrid@80,35 | | TNewBrokerForm | click:CloseButton",
    "delete-manager  |  6 | click:ManagersButtonPnl;rclick:BrokersGrid@80,35 | DeletebrokerBrokersMenuItem | TSystemMessageForm | escape",
    "edit-holiday    |  6 | click:HolidaysButtonPnl;dblclick:HolidaysGrd@80,35 | | THolidayOperationsFrm | click:CloseButton",
    "delete-holiday  |  6 | click:HolidaysButtonPnl;rclick:HolidaysGrd@80,35 | DeleteHolidayMI | TSystemMessageForm | escape",
    "edit-symbol-group | 6 | click:SymbolGroupsButtonPnl;dblclick:SymbolGroupsGrd@80,35 | | TSymbolGroupOperationsFrm | click:CloseButton",
    "delete-symbol-group | 6 | click:SymbolGroupsButtonPnl;rclick:SymbolGroupsGrd@80,35 | DeleteSymbolGroupMI | TSystemMessageForm | escape",
    "edit-option-settings | 6 | click:OptionsSettingsButtonPnl;dblclick:OptionsSettingsGrd@80,35 | | TOptionSettingsOperationsFrm | click:CloseButton",
    "delete-option-settings | 6 | click:OptionsSettingsButtonPnl;rclick:OptionsSettingsGrd@80,35 | DeleteOptionSettingsMI | TSystemMessageForm | escape",
    "edit-admin-symbol | 6 | click:AdminSymbolsButtonPnl;dblclick:AdminSymbolsGrid@80,35 | | TAddSymbol | click:CancelFormBtn",
    // The risk desk's period filters: the option periods list, the month range.
    "riskdesk-deals-periods | 5 | click:RiskDeskDealsButtonPnl;click:RiskDeskDealsPeriodButton | SelectPeriodRiskDeskDealsMI | TPeriodListForm | close",
    "riskdesk-accounts-period | 5 | click:RiskDeskAccountsButtonPanel;combo:RiskDeskAccountsPeriodComboBox=4 | | TPeriodDateForm | close",
    "riskdesk-symbols-periods | 5 | click:RiskDeskSymbolsButtonPanel;click:RiskDeskSymbolsOptionPeriodButton | SelectPeriodRiskDeskSymbolsMI | TPeriodListForm | close",
    // The account editor, the money of an account and the coverage settings.
    "new-account     |  0 | click:NewClientButton           |                      | TNewAccountForm           | click:CancelBtn",
    "edit-account    |  2 | rclick:TradeGrid@80,35          | AEditClient          | TNewAccountForm           | click:CancelBtn",
    "deposits        |  2 | rclick:TradeGrid@80,35          | AInoutDeposit        | TDepositOperationsForm    | keep",
    "deposit-editor  | -1 | rclick:DepositOperationsForm/DepositGrd@60,35 | ChangeDepositAct | TModifyDepositForm | click:CloseBtn",
    "deposits-close  | -1 | shown:TDepositOperationsForm    |                      | TDepositOperationsForm    | click:CloseBtn",
    "account-coverage|  5 | action:AChangeStrategy          |                      | TEditClientHedgeForm      | click:CloseBtn",
    "symbol-coverage |  5 | click:CoverageSymbolsButtonPnl;dblclick:HedgeSymbolsGrid@60,10 | | TEditHedgeSymbolForm | click:CloseBtn",
    // The account report of the trade grid's account, its tabs, and its two editors.
    "report          |  2 | rclick:TradeGrid@80,35          | AClientOperation     | TOperationsForm           | keep",
    "report-option-deal | -1 | rclick:OperationsForm/GeneralReportGrd@80,35 | AddOption | TModifyOptionDealFrm | click:CloseBtn",
    "report-trades   | -1 | shown:TOperationsForm;tab:OperationsForm/ReportTab=1 | | TOperationsForm       | keep",
    "report-closed-trade | -1 | rclick:OperationsForm/HistoryOperationGrd@80,35 | NewOperation | TChangeOperationForm | click:CloseBtn",
    "report-close    | -1 | shown:TOperationsForm           |                      | TOperationsForm           | click:CancelBtn",
    // The exports: the save dialog answers itself into the walk's folder (KELM_E2E_SAVE_FOLDER).
    "export-html     |  2 | rclick:TradeGrid@80,35          | ExportToHTMLTradeMI  | file:.html                |",
    "export-xlsx     |  2 | rclick:TradeGrid@80,35          | ExportToXLSXTradeMI  | file:.xlsx                |",
    "report-export   |  2 | rclick:TradeGrid@80,35          | AClientOperation     | TOperationsForm           | keep",
    "report-html     | -1 | click:OperationsForm/ReportButton |                    | file:.html                |",
    "report-xlsx     | -1 | click:OperationsForm/ReportXLSXBtn |                   | file:.xlsx                |",
    "report-export-close | -1 | shown:TOperationsForm       |                      | TOperationsForm           | click:CancelBtn",
    // The server pages' questions, closed unanswered (nothing is restarted, downloaded or deleted).
    "restart-question | 6 | click:MonitorButtonPnl;cell:MonitorGrid@1,13 |        | TSystemMessageForm        | close",
    "journal-question | 6 | click:JournalsButtonPnl;cell:JournalsGrd@1,1 |         | TSystemMessageForm        | close",
    "ip-delete-question | 6 | click:IPAccessButtonPnl;cell:IPAccessGrid@4,1 |     | TSystemMessageForm        | close",
    "feed-delete-question | 6 | click:DataFeedsButtonPnl;cell:DataFeedsGrid@4,1 | | TSystemMessageForm        | close",
    "prototype-delete-question | 6 | click:PrototypeServersButtonPnl;cell:PrototypeServersGrid@3,1 | | TSystemMessageForm | close",
    // The coverage positions pane under the coverage accounts, folded to its bar and unfolded.
    "coverage-fold   |  5 | click:CoverageAccountsButtonPnl;click:HideHedgeAssetsPanel | | hidden:HedgeAssetsPanel |",
    "coverage-unfold |  5 | click:UnhideHedgeAssetsPanel   |                      | visible:HedgeAssetsPanel  |",
    // The plug-ins page, whose button the layout hides, shown by its button's click; its popup's Add.
    "plugin-add      |  6 | click:PluginsSettingsButtonPnl;rclick:PluginsSettingsGrid@20,10 | PluginAddAction | TServerPluginForm | click:CancelBtn",
    // The symbol list written to a file, and the file dialog of its import.
    "export-symbols  |  6 | click:AdminSymbolsButtonPnl;click:ExportToCSVBtn | | file:.csv                 |",
    "export-quotes   |  4 | click:ExportToCSVSymbolsBtn     |                      | file:.csv                 |",
    "import-symbols-file | 6 | click:AdminSymbolsButtonPnl;click:ImportFromCSVBtn | | QFileDialog | escape",
    // The import window of the list the admin page exported, closed without importing.
    "import-symbols  |  6 | click:AdminSymbolsButtonPnl;click:ImportFromCSVBtn | | QFileDialog | accept:saved/Symbol List – KELM Demo.csv",
    "import-symbols-window | -1 | shown:TUpdateSymbolsListFrm |          | TUpdateSymbolsListFrm     | click:CloseBtn",
};

// Copy trading, after every other row (its positions move the chosen account's rows): New order
// kept open and idle, a line written to the copied account's positions file, the copy's opening at
// the server; New order is not locked by it (its Cancel closes it), and the console takes input
// afterwards.
const char* const cCopyTradingWalk[] = {
    "copy-new-order | 2  | click:NewMarketOrderBtn | | TNewOrderForm | keep",
    "copy-trading   | -1 | copy                    | | TNewOrderForm | click:CancelFormBtn",
    "copy-usable    | -1 | online",
};

// The account copied: a live account trading in lots, other than those the walk works on (the
// first rows of the trade grid).
int CopiedAccount(int Accounts) {
    TDemoOptions Options;
    Options.Accounts = Accounts;
    const TDemoDataSet Data(Options);
    int Result = -1;
    for (const TDemoAccount& A : Data.Accounts) {
        const auto Group = std::find_if(Data.Groups.cbegin(), Data.Groups.cend(),
                                        [&](const TDemoGroup& G) { return G.ID == A.GroupID; });
        if (A.TradePermission && Group != Data.Groups.cend() && !Group->IsDemo && !Group->TradingInMoney)
            Result = std::max(Result, A.ID);
    }
    return Result;
}

// An export saved into a folder nothing can be written to (the kernel's proc folder, whose files
// block the reading a dialog might do to name them): the dialog lists it, the save is told as
// failed, and the next export's dialog opens where the exports went before, not there.
QList<QByteArray> UnwritableSaveRows(const QString& Saved) {
    return {"unwritable-export | 2 | rclick:TradeGrid@80,35 | ExportToHTMLTradeMI | QFileDialog | save:/proc",
            "unwritable-told | -1 | shown:TSystemMessageForm | | TSystemMessageForm | close",
            "after-unwritable | 2 | rclick:TradeGrid@80,35 | ExportToXLSXTradeMI | QFileDialog | in:" +
                Saved.toUtf8()};
}

// The desktop's launcher the console hands its pages to: a script first on the search path that
// notes each address in Opened and succeeds. The search path to give the console.
QString FakeLauncher(const QString& Folder, const QString& Opened) {
    QDir().mkpath(Folder);
    QFile Script(QDir(Folder).filePath(QStringLiteral("xdg-open")));
    if (!Script.open(QIODevice::WriteOnly))
        return {};
    Script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(Opened) + "\"\n");
    Script.close();
    Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Folder + QLatin1Char(':') + qEnvironmentVariable("PATH");
}

// The tabs the super manager sees.
constexpr int cTabs = 7;

QStringList ReadLines(const QString& FileName) {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}


// One run of the console under the walker: the table of rows written where the walker reads it,
// the program started with Extra in its environment and waited for within TimeoutMs. Ended says
// whether it ended by itself; Lines are what the walker wrote of its steps. Every row must have
// ended well, and the program cleanly.
struct TWalkRun {
    bool Ended = false;
    QStringList Lines;
    std::string Walk() const { return Lines.join(QLatin1Char('\n')).toStdString(); }
};

TWalkRun RunWalk(const QString& Report, const QString& Home, const std::vector<const char*>& Rows,
                 QProcessEnvironment Extra, const QString& PeerLog, int TimeoutMs) {
    TWalkRun Run;
    const QString TableFile = QDir(Report).filePath(QStringLiteral("table.txt"));
    {
        QFile F(TableFile);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Text));
        for (const char* Row : Rows)
            F.write(QByteArray(Row) + '\n');
    }
    Extra.insert(QStringLiteral("KELM_E2E_PEER_LOG"), PeerLog);
    Extra.insert(QStringLiteral("KELM_E2E_WALK"), TableFile);
    Extra.insert(QStringLiteral("KELM_E2E_WALK_REPORT"), Report);
    // The sanitizer runtime must come first among the libraries it watches.
    const QString Runtime = QStringLiteral(KELM_SANITIZER_RUNTIME);
    QProcess Console;
    StartConsole(Console, Home, Extra,
                 (Runtime.isEmpty() ? QString() : Runtime + QLatin1Char(':')) + TestPaths::Walker());
    if (!Console.waitForStarted(10000)) {
        ADD_FAILURE() << "the program did not start";
        return Run;
    }
    Run.Ended = WaitForEnd(Console, TimeoutMs);
    if (!Run.Ended) {
        // Where the program stood: its threads' stacks, and when each step of the walk ended.
        std::cerr << ProgramStacks(Console, "kelm-manager").toStdString()
                  << ReadLines(QDir(Report).filePath(QStringLiteral("times.txt"))).join(QLatin1Char('\n')).toStdString()
                  << std::endl;
        KillConsole(Console);
    }
    const QString Errors = QString::fromUtf8(Console.readAllStandardError());
    Run.Lines = ReadLines(QDir(Report).filePath(QStringLiteral("walk.txt")));
    if (!Run.Ended)
        return Run;
    EXPECT_EQ(Console.exitStatus(), QProcess::NormalExit) << Errors.toStdString();
    EXPECT_EQ(Console.exitCode(), 0) << Errors.toStdString();
    EXPECT_FALSE(HasSanitizerReport(Errors)) << Errors.toStdString();
    for (const QString& Line : Run.Lines)
        EXPECT_FALSE(Line.contains(QStringLiteral(" fail "))) << Line.toStdString();
    for (const char* Row : Rows) {
        const QString Name = QString::fromLatin1(Row).section(QLatin1Char('|'), 0, 0).trimmed();
        if (Name != QLatin1String("tabs")) {
            EXPECT_TRUE(Run.Lines.contains(Name + QStringLiteral(" ok"))) << Name.toStdString() << "\n"
                                                                           << Run.Walk();
        }
    }
    return Run;
}

} // namespace

TEST(WalkTest, EveryTabPageAndWindowOpensAndClosesAndTheProgramLivesOn) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const QString Report = (TestPaths::Artifacts() + QStringLiteral("/e2e/walk"));
    QDir(Report).removeRecursively();
    QDir().mkpath(Report);
    constexpr int cAccounts = 200;
    const QString PeerLog = QDir(Report).filePath(QStringLiteral("peer-requests.txt"));
    // The first two orders are refused as a real server refuses them when the price changed (163).
    TPeerProcess Peer(cAccounts,
                      {QStringLiteral("--log"), PeerLog, QStringLiteral("--refuse"), QStringLiteral("1066=163x2")});
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    QTemporaryDir Home;
    // The copy trading pauses at the weekend: its rows run on working days only.
    const bool CopyTrading = QDate::currentDate().dayOfWeek() < Qt::Saturday;
    const int Copied = CopiedAccount(cAccounts);
    ASSERT_GT(Copied, 0);
    const QString PositionsFile = QDir(Home.path()).filePath(QStringLiteral("copied/positions.txt"));
    QDir().mkpath(QFileInfo(PositionsFile).absolutePath());
    const QString ProfileError = WriteDemoProfile(
        Home.path(), Peer.Port,
        {QStringLiteral("--auto-trading"), QStringLiteral("%1=%2").arg(Copied).arg(PositionsFile)});
    ASSERT_TRUE(ProfileError.isEmpty()) << ProfileError.toStdString();

    const QString Saved = QDir(Report).filePath(QStringLiteral("saved"));
    QDir().mkpath(Saved);
    std::vector<const char*> Rows(std::begin(cWalk), std::end(cWalk));
    const QList<QByteArray> Unwritable = UnwritableSaveRows(Saved);
    {
        auto After = std::find_if(Rows.begin(), Rows.end(), [](const char* Row) {
            return QByteArray(Row).startsWith("report-export-close ");
        });
        ASSERT_NE(After, Rows.end());
        ++After;
        for (const QByteArray& Row : Unwritable)
            After = Rows.insert(After, Row.constData()) + 1;
    }
    if (CopyTrading)
        Rows.insert(Rows.end(), std::begin(cCopyTradingWalk), std::end(cCopyTradingWalk));
    else
        std::cerr << "copy trading pauses at the weekend: its rows are left out" << std::endl;
    QProcessEnvironment Extra;
    Extra.insert(QStringLiteral("KELM_E2E_COPY_FILE"), PositionsFile);
    Extra.insert(QStringLiteral("KELM_E2E_COPY_LINE"), QStringLiteral("%1|EURUSD|0|0.1").arg(Copied));
    Extra.insert(QStringLiteral("KELM_E2E_SAVE_FOLDER"), Saved);
    const QString Opened = QDir(Report).filePath(QStringLiteral("opened.txt"));
    const QString Path = FakeLauncher(QDir(Home.path()).filePath(QStringLiteral("launcher")), Opened);
    ASSERT_FALSE(Path.isEmpty());
    Extra.insert(QStringLiteral("PATH"), Path);
    // The walker closes the window when it is through. A fully loaded machine takes the walk under
    // the sanitizer to eight minutes and more: the wait is a bound on a hung program, not a measure
    // of speed, and leaves more than twice that.
    const TWalkRun Run = RunWalk(Report, Home.path(), Rows, Extra, PeerLog, 1200000);
    ASSERT_TRUE(Run.Ended) << "the program did not end; the walk so far:\n" << Run.Walk();
    const QStringList& Lines = Run.Lines;
    const std::string Walk = Run.Walk();
    // One order per click sequence on BUY (both refused), one new account for the triple click on
    // Create; the copied position was asked for once, and nothing else opened one.
    const QStringList Requests = ReadLines(PeerLog);
    const QStringList Openings = Requests.filter(QRegularExpression(QStringLiteral("^1066 \\[")));
    const QStringList Refused = Openings.filter(QStringLiteral("-> 163 (refused as told)"));
    EXPECT_EQ(Refused.size(), 2) << Openings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Requests.filter(QRegularExpression(QStringLiteral("^1078 \\["))).size(), 1);
    ASSERT_EQ(Openings.size() - Refused.size(), CopyTrading ? 1 : 0) << Openings.join(QLatin1Char('\n')).toStdString();
    if (CopyTrading) {
        EXPECT_TRUE(Openings.last().startsWith(QStringLiteral("1066 [%1,").arg(Copied))) << Openings.last().toStdString();
    }
    for (int Tab = 0; Tab < cTabs; ++Tab)
        EXPECT_TRUE(Lines.contains(QStringLiteral("tab %1 ok").arg(Tab))) << Tab << "\n" << Walk;
    // The sub-pages of the reports, symbols, coverage and administrator tabs.
    EXPECT_GE(Lines.filter(QRegularExpression(QStringLiteral("^page \\S+ ok$"))).size(), 20) << Walk;
    EXPECT_TRUE(Lines.contains(QStringLiteral("done"))) << Walk;
    // Every picture is listed, in the order taken, with the class of the window it shows.
    const QStringList Pictures = ReadLines(QDir(Report).filePath(QStringLiteral("pictures.txt")));
    const QStringList Files = QDir(Report).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_FALSE(Files.isEmpty());
    for (const QString& File : Files) {
        const QStringList Listed = Pictures.filter(QStringLiteral(" ") + File + QStringLiteral(" "));
        ASSERT_FALSE(Listed.isEmpty()) << File.toStdString();
        // Number, file, class, size.
        EXPECT_EQ(Listed.last().split(QLatin1Char(' ')).size(), 4) << Listed.last().toStdString();
    }
    // The main window filled the 1280 x 800 screen.
    EXPECT_FALSE(
        Pictures.filter(QRegularExpression(QStringLiteral("^\\d+ tab-0\\.png \\S+ 1280x800$"))).isEmpty())
        << Pictures.join(QLatin1Char('\n')).toStdString();
    // The exports wrote a page and a workbook (the page's texts are escaped, a workbook is a zip).
    const QDir SavedDir(Saved);
    const QStringList Pages = SavedDir.entryList({QStringLiteral("*.html")}, QDir::Files);
    const QStringList Books = SavedDir.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    EXPECT_EQ(Pages.size(), 2) << Pages.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Books.size(), 2) << Books.join(QLatin1Char(',')).toStdString();
    for (const QString& Name : Pages) {
        QFile F(SavedDir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Page = F.readAll();
        EXPECT_TRUE(Page.startsWith("\xEF\xBB\xBF<!DOCTYPE")) << Name.toStdString();
        EXPECT_TRUE(Page.contains("<table>")) << Name.toStdString();
    }
    for (const QString& Name : Books) {
        QFile F(SavedDir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_TRUE(F.read(2) == "PK") << Name.toStdString();
    }
    // Each page saved went to the desktop's launcher; the save into the proc folder was told as an
    // error and left nothing there.
    QStringList PagesOpened;
    for (const QString& Name : Pages)
        PagesOpened << SavedDir.filePath(Name);
    QStringList Launched = ReadLines(Opened);
    Launched.sort();
    PagesOpened.sort();
    EXPECT_EQ(Launched, PagesOpened);
    const QStringList Told = ReadLines(QDir(Report).filePath(QStringLiteral("texts.txt")))
                                 .filter(QRegularExpression(QStringLiteral("^unwritable-told: ")));
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told.first().contains(QStringLiteral("Error: "))) << Told.first().toStdString();
    EXPECT_TRUE(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("*.html")}, QDir::Files).isEmpty());
}

// Under a German desktop, whose short date shows a two-digit year, a manager types dates with the X
// server's own key presses: the German short form "06.11.26 10:00" into the quote archive's
// year-first start date (Clear sends 6 November 2026, never 2006), and into the change-position
// window's date picker a whole date with its four-digit year, then one with the month's name. The
// requests the server receives carry the days and years meant. An impossible day pasted from the
// picker's right-click menu is refused on the field and Modify then sends nothing.
TEST(WalkTest, ADateTypedUnderAGermanDesktopKeepsItsYear) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const QString Report = (TestPaths::Artifacts() + QStringLiteral("/e2e/walk-de"));
    QDir(Report).removeRecursively();
    QDir().mkpath(Report);
    const QString PeerLog = QDir(Report).filePath(QStringLiteral("peer-requests.txt"));
    TPeerProcess Peer(200, {QStringLiteral("--log"), PeerLog});
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    QTemporaryDir Home;
    const QString ProfileError = WriteDemoProfile(Home.path(), Peer.Port, {});
    ASSERT_TRUE(ProfileError.isEmpty()) << ProfileError.toStdString();
    const char* const Rows[] = {
        "typed-archive | 6 | click:AdminSymbolsButtonPnl;click:UpdateArchiveBtn | | TUpdateArchiveFrm | keep",
        "typed-archive-fill | -1 | "
        "shown:TUpdateArchiveFrm;click:UpdateArchiveFrm/AllCheckBtn;click:UpdateArchiveFrm/Period0Chb@8,10 | "
        "| TUpdateArchiveFrm | keep",
        "typed-archive-start | -1 | keys:StartDateDtp=06.11.26 10:00",
        "typed-archive-clear | -1 | clicks:UpdateArchiveFrm/ClearBtn=1,0,1115",
        "typed-archive-sent | -1 | logged:1115=2026-11-06 10:00",
        "typed-archive-close | -1 | shown:TUpdateArchiveFrm | | TUpdateArchiveFrm | click:CloseBtn",
        "typed-account | 2 | cell:TradeGrid@1,2 | | visible:CurrentPositionsGrid |",
        "typed-change  | 2 | dblclick:CurrentPositionsGrid@40,35 | | TNewChangePositionForm | keep",
        "typed-date    | -1 | keys:OpenDatePicker=05.11.2026",
        "typed-modify  | -1 | clicks:NewChangePositionForm/ChangePositionBtn=1,0,1125",
        "typed-sent    | -1 | logged:1125=2026-11-05",
        "typed-change-month | 2 | dblclick:CurrentPositionsGrid@40,35 | | TNewChangePositionForm | keep",
        "typed-month   | -1 | keys:OpenDatePicker=4. Nov. 2026",
        "typed-month-modify | -1 | clicks:NewChangePositionForm/ChangePositionBtn=1,0,1125",
        "typed-month-sent | -1 | logged:1125=2026-11-04",
        "pasted-change | 2 | dblclick:CurrentPositionsGrid@40,35 | | TNewChangePositionForm | keep",
        "pasted-valid  | -1 | keys:OpenDatePicker=05.11.2026",
        "pasted-date   | -1 | paste:OpenDatePicker=30.02.2026",
        "pasted-modify | -1 | click:NewChangePositionForm/ChangePositionBtn | | "
        "visible:NewChangePositionForm/OpenDatePicker |",
        "pasted-close  | -1 | shown:TNewChangePositionForm | | TNewChangePositionForm | click:CancelBtn",
    };
    QProcessEnvironment Extra;
    Extra.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    Extra.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const TWalkRun Run =
        RunWalk(Report, Home.path(), {std::begin(Rows), std::end(Rows)}, Extra, PeerLog, 240000);
    ASSERT_TRUE(Run.Ended) << "the program did not end; the walk so far:\n" << Run.Walk();
    const QStringList Requests = ReadLines(PeerLog);
    const QStringList Clears = Requests.filter(QRegularExpression(QStringLiteral("^1115 \\[")));
    ASSERT_EQ(Clears.size(), 1) << Requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Clears.first().startsWith(QStringLiteral("1115 [2026-11-06 10:00:00.000, ")))
        << Clears.first().toStdString();
    const QStringList Changes = Requests.filter(QRegularExpression(QStringLiteral("^1125 \\[")));
    ASSERT_EQ(Changes.size(), 2) << Requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Changes.first().contains(QStringLiteral(", 2026-11-05 "))) << Changes.first().toStdString();
    EXPECT_TRUE(Changes.last().contains(QStringLiteral(", 2026-11-04 "))) << Changes.last().toStdString();
    // The impossible day pasted from the menu is refused on the field, never moved to 28 February,
    // and Modify sends nothing.
    EXPECT_TRUE(Run.Lines.contains(QStringLiteral("pasted-date pasted 30.02.2026 hint Incorrect date")))
        << Run.Walk();
    EXPECT_TRUE(Run.Lines.contains(QStringLiteral("pasted-modify ok"))) << Run.Walk();
}

// Under server paging, the account report read from the demo broker as a manager does: the report's
// page, its Download, the page bar's next page. Each page asked for comes (the broker refuses none)
// with rows of its own.
TEST(WalkTest, TheAccountReportIsReadPageByPageUnderServerPaging) {
    ProgramTestApp();
    if (XvfbRun().isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const QString Report = (TestPaths::Artifacts() + QStringLiteral("/e2e/walk-server-paging"));
    QDir(Report).removeRecursively();
    QDir().mkpath(Report);
    const QString PeerLog = QDir(Report).filePath(QStringLiteral("peer-requests.txt"));
    constexpr int cAccounts = 200;
    TPeerProcess Peer(cAccounts, {QStringLiteral("--log"), PeerLog});
    ASSERT_GT(Peer.Port, 0) << "the demo peer did not start";
    QTemporaryDir Home;
    const QString ProfileError =
        WriteDemoProfile(Home.path(), Peer.Port, {QStringLiteral("--paging"), QStringLiteral("server")});
    ASSERT_TRUE(ProfileError.isEmpty()) << ProfileError.toStdString();
    const char* const Rows[] = {
        "report-account | 3 | click:ReportAccountButtonPnl | | visible:ReportAccountGrid |",
        "report-account-page-1 | -1 | click:ReportAccountDownloadButton | | rows:ReportAccountGrid=50 |",
        "report-account-page-2 | -1 | click:NextPageButton | | rows:ReportAccountGrid=50 |",
    };
    QProcessEnvironment Extra;
    const TWalkRun Run =
        RunWalk(Report, Home.path(), {std::begin(Rows), std::end(Rows)}, Extra, PeerLog, 240000);
    ASSERT_TRUE(Run.Ended) << "the program did not end; the walk so far:\n" << Run.Walk();
    const QStringList& Lines = Run.Lines;
    const std::string Walk = Run.Walk();
    // The two pages, each asked for once and served; each shows rows of its own.
    const QStringList Pages = ReadLines(PeerLog).filter(QRegularExpression(QStringLiteral("^1160 \\[")));
    ASSERT_EQ(Pages.size(), 2) << Pages.join(QLatin1Char('\n')).toStdString();
    for (int Page = 1; Page <= 2; ++Page) {
        const QString Line = Pages[Page - 1];
        EXPECT_TRUE(Line.startsWith(QStringLiteral("1160 [50, %1, ").arg(Page))) << Line.toStdString();
        EXPECT_TRUE(Line.endsWith(QStringLiteral("] -> %1").arg(TDemoPeer::cSuccess))) << Line.toStdString();
    }
    const QStringList Shown =
        Lines.filter(QRegularExpression(QStringLiteral("^report-account-page-\\d rows 50 first ")));
    ASSERT_EQ(Shown.size(), 2) << Walk;
    EXPECT_NE(Shown[0].section(QStringLiteral(" first "), 1), Shown[1].section(QStringLiteral(" first "), 1));
}
