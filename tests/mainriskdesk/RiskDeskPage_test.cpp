// The options risk desk against the demo peer: the deals page filled from request 1120 with its
// totals equal to the sums over the demo's option deals, the request texts of its filters, the
// accounts page with its search and a quote moving it, and the instruments tree rebuilt in a new
// grouping when its answer comes; the option switch and the early close's refusals.

#include "main/Main_fixture.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainRefresh.h"
#include "main/parts/MainStatusBar.h"
#include "mainriskdesk/RiskDesk_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/CommonFunctions_GroupMenus.h"
#include "ClientLayer/ui/CommonFunctions_Periods.h"
#include "ClientLayer/ui/GridServices.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "grids/AccountGridFill.h"
#include "grids/RiskDeskGridFill.h"
#include "main/parts/FilterComboBox.h"
#include "main/parts/SubPageBars.h"
#include "main/pages/RiskDeskPage.h"
#include "model/CommonFunctions_Model.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/Unit_QueryTypes_Options.h"
#include "model/nlOptionSettingsList.h"
#include "platform/grid/StringGrid.h"
#include "testpeer/lib/DemoPeer.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>

#include <mutex>
#include <optional>

using namespace Structure;
using Unit_QueryTypes::gbOptionType;
using Unit_QueryTypes::gbPeriod;
using Unit_QueryTypes::gbSymbol;

namespace {

enum : int { cpDeals = 4, cpAccounts = 5, cpSymbols = 6 };

class RiskDeskPageTest : public MainWindowTest {
protected:
    // Workers log too: the lines are kept under a lock of the test's own, never on the main thread.
    RiskDeskPageTest() {
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard Hold(FLogLock);
            FLog << Caption + QStringLiteral(": ") + Text;
        });
    }
    ~RiskDeskPageTest() override {
        Main.reset();
        if (Peer)
            Peer->Stop();
    }

    // HeldQuotes: a symbol whose quotes the peer holds back until the test releases them.
    bool LoginToDemo(const QString& HeldQuotes = QString()) {
        TDemoOptions Options;
        Options.Seed = 11;
        Options.Accounts = 60;
        Options.PositionsPerAccount = 2;
        Peer = std::make_unique<TDemoPeer>(Options);
        // The first account with deals trades in money: its deals are listed and counted nowhere.
        Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoGroup& G : D.Groups)
                if (G.TradingInMoney)
                    D.Accounts.at(0).GroupID = G.ID;
            return 0;
        });
        Peer->SetQuoteInterval(3600 * 1000);
        if (!HeldQuotes.isEmpty())
            Peer->HoldQuotes(HeldQuotes);
        Peer->SetLogFile(Dir.filePath(QStringLiteral("peer-%1.log").arg(++FLogins)));
        const int Port = Peer->Start();
        Create();
        Main->StartTimerTimer();
        Main->Session().LocalPagination = true;
        Main->show();
        QApplication::setActiveWindow(Main.get());
        if (!ConnectToPeer(Port))
            return false;
        TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
        Settings.ManagerID = TDemoDataSet::cSuperManager;
        Settings.Password = TDemoDataSet::cPassword;
        Main->LinkState->OnConnectToServer();
        const int Accounts = Peer->WithData([](TDemoDataSet& D) { return int(D.Accounts.size()); });
        return PumpUntil(
            [&] {
                return Main->Session().IsOnlineServerStatus() &&
                       Main->Session().Data->MainFilter()->Count() >= Accounts;
            },
            std::chrono::seconds(30));
    }

    bool Rebuild(const std::function<bool()>& Done) {
        for (int Tick = 0; Tick < 100; ++Tick) {
            Clock->Advance(1100);
            if (PumpUntil(Done, std::chrono::milliseconds(100)))
                return true;
        }
        return false;
    }

    void ShowPage(int Page) {
        QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                          Main->BookmarksTabSet->tabRect(5).center());
        ASSERT_TRUE(Rebuild([&] { return !Main->StatusBar->LockMainContent(); }));
        QTest::mouseClick(Main->SubPageBars->CoveragePages[Page].Button, Qt::LeftButton);
        ASSERT_TRUE(Rebuild([&] {
            return Main->SubPageBars->CoveragePages[Page].Button->Tag == 1 &&
                   !Main->StatusBar->LockMainContent();
        }));
    }

    // The sums of the demo's deals as the grid shows them, each amount to the cent: every deal of
    // a loaded account whose group trades in lots; the wins and losses converted by the deal's
    // group, profit and volume not.
    // A win or loss whose group's deposit symbol has no price yet leaves its figure lacking.
    TRiskDeskTotals ModelTotals() {
        auto Cent = [](double Amount) { return MoneyFormat::Value(MoneyText(Amount)); };
        TRiskDeskTotals T;
        for (const TOptionDeal& D : Main->Session().Data->RiskDeskOptionDeals) {
            const TTrader* A = Main->Session().Data->MainFilter()->GetTraderByID(D.TraderID);
            if (!A || IsTradingInMoney(A))
                continue;
            const std::optional<double> Converted = ConvertForGroup(A->Group.get(), D.Profit());
            ++T.DealsCount;
            T.Profit += Cent(D.Profit());
            T.Volume += D.InvestmentSum;
            if (D.Profit() > 0) {
                ++T.WinsCount;
                T.Wins += Cent(Converted.value_or(0));
                T.WinsUnconverted = T.WinsUnconverted || !Converted;
            } else if (D.Profit() < 0) {
                ++T.LossesCount;
                T.Losses += Cent(Converted.value_or(0));
                T.LossesUnconverted = T.LossesUnconverted || !Converted;
            }
        }
        return T;
    }

    // The grid's totals row holds all five figures, none lacking an amount.
    static bool TotalsComplete(const TStringGrid* Grid) {
        const QMap<QString, QString> F = RiskDeskTotalsFigures(Grid->Cells(0, Grid->RowCount() - 1));
        return F.size() == 5 && !F.values().contains(QString());
    }

    QString MoneyGroupName() {
        return Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoGroup& G : D.Groups)
                if (G.TradingInMoney)
                    return G.Name;
            return QString();
        });
    }

    TRiskDeskPage& Page() { return *Main->RiskDeskPage; }
    // The peer's last logged request of that code (its values and result), empty when none.
    QString LastRequest(int Code) {
        QFile F(Dir.filePath(QStringLiteral("peer-%1.log").arg(FLogins)));
        if (!F.open(QIODevice::ReadOnly))
            return {};
        QString Last;
        for (const QString& Line : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n')))
            if (Line.startsWith(QString::number(Code) + QLatin1Char(' ')))
                Last = Line;
        return Last;
    }
    // Ticks exactly the items of the type list that Ticked names, then closes the list.
    void TickTypes(TFilterComboBox* Combo, const QList<int>& Ticked) {
        auto* Model = qobject_cast<QStandardItemModel*>(Combo->model());
        ASSERT_TRUE(Model);
        for (int K = Model->rowCount() - 1; K >= 0; --K)
            Model->item(K)->setCheckState(Ticked.contains(K) ? Qt::Checked : Qt::Unchecked);
        Combo->OnCloseUp();
    }
    static QList<int> TickedTypes(TFilterComboBox* Combo) {
        QList<int> R;
        if (auto* Model = qobject_cast<QStandardItemModel*>(Combo->model()))
            for (int K = 0; K < Model->rowCount(); ++K)
                if (Model->item(K)->checkState() == Qt::Checked)
                    R << K;
        return R;
    }
    int FLogins = 0;
    std::unique_ptr<TDemoPeer> Peer;
    std::mutex FLogLock;
    QStringList FLog;
};

} // namespace

TEST(RiskDeskRequestTexts, PeriodsAndTypesAreListedOrAll) {
    EXPECT_EQ(TRiskDeskPage::PeriodFilterText({}), QStringLiteral("All"));
    EXPECT_EQ(TRiskDeskPage::PeriodFilterText({QStringLiteral("300")}), QStringLiteral("(300)"));
    EXPECT_EQ(TRiskDeskPage::PeriodFilterText({QStringLiteral("60"), QStringLiteral("300")}),
              QStringLiteral("(60,300)"));
    EXPECT_EQ(TRiskDeskPage::OptionTypeFilterText({true, true, false, true, false}), QStringLiteral("All"));
    EXPECT_EQ(TRiskDeskPage::OptionTypeFilterText({false, true, false, true, false}),
              QStringLiteral("(1,3)"));
    // The fee of an early close: 5 per cent of 200 in dollars.
    EXPECT_EQ(TRiskDeskPage::EarlyCloseQuestion(QStringLiteral("USD"), 200 / 100.0 * 5),
              cPPCCloseOptionPosition + QStringLiteral("\r") + cPPCCloseOptionPositionFee +
                  QStringLiteral(" USD 10.00."));
}

// The risk desk's filters are saved with the profile: after a restart the bars show them (the deals'
// option types, the instruments' grouping, option period and the head of that grouping) and the
// downloads send them as before.
TEST_F(RiskDeskPageTest, SavedFiltersAreShownAndSentAfterARestart) {
    ASSERT_TRUE(LoginToDemo());
    ShowPage(cpDeals);
    TickTypes(Page().RiskDeskDealsTypeCle, {2, 4});
    ASSERT_EQ(Page().FilterRiskDeskDeals.TypeIndex, (TRiskDeskTypeIndex{false, false, true, false, true}));
    Page().RiskDeskDealsDownloadBtn->click();
    ASSERT_TRUE(PumpUntil(
        [&] { return !LastRequest(1120).isEmpty() && Page().RiskDeskDealsDownloadBtn->isEnabled(); }));
    const QString Deals = LastRequest(1120);
    ASSERT_TRUE(Deals.contains(QStringLiteral("(2,4)"))) << Deals.toStdString();

    ShowPage(cpSymbols);
    const Unit_QueryTypes::TRiskDeskSymbolsGroupByOrder Grouping{gbPeriod, gbOptionType, gbSymbol};
    Page().RiskDeskSymbolsGroupingEditBtn->setText(RiskDeskGroupingText(Grouping));
    Page().FilterRiskDeskSymbols.SavedPeriod = QStringList{QStringLiteral("300")};
    Page().FilterRiskDeskSymbols.IsNeedChangeGrouping = true;
    Page().RiskDeskSymbolsDownloadButton->click();
    ASSERT_TRUE(PumpUntil(
        [&] { return !LastRequest(1122).isEmpty() && Page().RiskDeskSymbolsDownloadButton->isEnabled(); }));
    const QString Symbols = LastRequest(1122);
    ASSERT_TRUE(Rebuild([&] { return !Page().FilterRiskDeskSymbols.IsNeedChangeGrouping; }));
    // The head follows the grouping; a column the manager hid stays hidden through a restart.
    const QString FirstKey = Page().RiskDeskSymbolsGrid()->Cells(0, 0);
    const int Hidden = Page().RiskDeskSymbolsGrid()->AllColCount() - 2;
    Page().RiskDeskSymbolsGrid()->HideColumn(Hidden);

    // The console closes (saving its profile) and starts again.
    Main.reset();
    Peer->Stop();
    ASSERT_TRUE(LoginToDemo());
    EXPECT_EQ(TickedTypes(Page().RiskDeskDealsTypeCle), (QList<int>{2, 4}));
    EXPECT_EQ(Page().RiskDeskSymbolsGroupingEditBtn->text(), RiskDeskGroupingText(Grouping));
    EXPECT_EQ(Page().RiskDeskSymbolsOptionPeriodEditBtn->text(), PeriodToText(300));
    EXPECT_EQ(Page().RiskDeskSymbolsGrid()->Cells(0, 0), FirstKey) << "the head of the saved grouping";
    EXPECT_TRUE(Page().RiskDeskSymbolsGrid()->IsHiddenColumn(Hidden)) << "the saved layout kept";
    ShowPage(cpDeals);
    EXPECT_EQ(TickedTypes(Page().RiskDeskDealsTypeCle), (QList<int>{2, 4}));
    SavePicture(Main.get(), QStringLiteral("riskdesk-deals-after-restart"));
    Page().RiskDeskDealsDownloadBtn->click();
    ASSERT_TRUE(PumpUntil(
        [&] { return !LastRequest(1120).isEmpty() && Page().RiskDeskDealsDownloadBtn->isEnabled(); }));
    EXPECT_EQ(LastRequest(1120), Deals);
    ShowPage(cpSymbols);
    EXPECT_EQ(Page().RiskDeskSymbolsGroupingEditBtn->text(), RiskDeskGroupingText(Grouping));
    EXPECT_EQ(Page().RiskDeskSymbolsOptionPeriodEditBtn->text(), PeriodToText(300));
    SavePicture(Main.get(), QStringLiteral("riskdesk-instruments-after-restart"));
    Page().RiskDeskSymbolsDownloadButton->click();
    ASSERT_TRUE(PumpUntil(
        [&] { return !LastRequest(1122).isEmpty() && Page().RiskDeskSymbolsDownloadButton->isEnabled(); }));
    EXPECT_EQ(LastRequest(1122), Symbols);
    EXPECT_EQ(Page().FilterRiskDeskSymbols.Period, QStringList{QStringLiteral("300")});
}

// Another grid's rebuild leaves a risk-desk page's totals in the status bar.
TEST_F(RiskDeskPageTest, AnotherGridsRebuildKeepsTheRiskDeskTotals) {
    ASSERT_TRUE(LoginToDemo());
    for (const int P : {cpDeals, cpAccounts, cpSymbols}) {
        SCOPED_TRACE(P);
        ShowPage(P);
        Main->StatusBar->SetStatusPanelText(0, QStringLiteral("Totals of the page"));
        Main->Session().RefreshGrid(sTrade);
        Main->Session().RefreshGrid(sCoverage);
        EXPECT_EQ(Main->StatusBar->StatusPanelText(0), QStringLiteral("Totals of the page"));
    }
}

TEST_F(RiskDeskPageTest, DealsPageShowsEveryDealWithTotalsOfTheDemoDeals) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(Main->Session().UseOptions);
    EXPECT_FALSE(Main->SubPageBars->CoveragePages[cpDeals].Button->isHidden());
    ShowPage(cpDeals);
    TStringGrid* Grid = Page().RiskDeskDealsGrd();
    // Nothing is asked for on entering: the totals of no deals.
    EXPECT_EQ(Grid->RowCount(), 2);
    // The account edit takes digits only.
    QTest::keyClicks(Page().RiskDeskDealsTraderIDEdt, QStringLiteral("1a2b"));
    EXPECT_EQ(Page().RiskDeskDealsTraderIDEdt->text(), QStringLiteral("12"));
    Page().RiskDeskDealsTraderIDEdt->clear();
    const int Expected = Peer->WithData([](TDemoDataSet& D) { return int(DemoRiskDeskDeals(D).size()); });
    ASSERT_GT(Expected, 10);
    QTest::mouseClick(Page().RiskDeskDealsDownloadBtn, Qt::LeftButton);
    EXPECT_FALSE(Page().RiskDeskDealsDownloadBtn->isEnabled());
    ASSERT_TRUE(Rebuild([&] { return Grid->RowCount() == Expected + 2; })) << Grid->RowCount();
    EXPECT_TRUE(Page().RiskDeskDealsDownloadBtn->isEnabled());
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TMainForm));
    // The cells stand under their heads.
    const int SumCol = GetColumnIndexByCaption(Grid, cOPGSum);
    const int OpenDateCol = GetColumnIndexByCaption(Grid, cWCTOperationOpenDate);
    ASSERT_GE(SumCol, 0);
    ASSERT_GE(OpenDateCol, 0);
    EXPECT_TRUE(Grid->Cells(SumCol, 1).endsWith(QStringLiteral(" USD")) ||
                Grid->Cells(SumCol, 1).endsWith(QStringLiteral(" EUR")))
        << Grid->Cells(SumCol, 1).toStdString();
    EXPECT_EQ(Grid->Cells(OpenDateCol, 1).size(), 19) << Grid->Cells(OpenDateCol, 1).toStdString();
    // Each deal's type shows its option's direction picture, its number whether it was won or lost.
    const int TypeCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Type);
    const int NumberCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Number);
    ASSERT_GE(TypeCol, 0);
    ASSERT_GE(NumberCol, 0);
    QSet<int> NumberImages;
    for (int R = 1; R < Grid->RowCount() - 1; ++R) {
        for (int Col : {TypeCol, NumberCol}) {
            int Image = -1;
            ASSERT_TRUE(Grid->GetImageIdx(Col, R, Image)) << R;
            ASSERT_TRUE(Image >= 0 && Image < Grid->Images().size()) << R << " " << Image;
            if (Col == NumberCol)
                NumberImages << Image;
            EXPECT_FALSE(Grid->Images()[Image].isNull()) << R << " " << Image;
        }
    }
    EXPECT_TRUE(NumberImages.contains(cImageDealWin) && NumberImages.contains(cImageDealLoss));
    const int Last = Grid->RowCount() - 1;
    EXPECT_EQ(Grid->Cells(0, Last).toStdString(), RiskDeskTotalsText(ModelTotals()).toStdString());
    // Every deal is listed; the totals count those of groups trading in lots, and the profit is
    // their column's sum to the cent, euro deals and all.
    const int ProfitCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Profit);
    const int GroupCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Group);
    ASSERT_GE(ProfitCol, 0);
    ASSERT_GE(GroupCol, 0);
    const QString MoneyGroup = MoneyGroupName();
    int MoneyRows = 0;
    double Profits = 0;
    bool Euro = false;
    for (int R = 1; R < Last; ++R) {
        if (Grid->Cells(GroupCol, R) == MoneyGroup) {
            ++MoneyRows;
            continue;
        }
        Profits += MoneyFormat::Value(Grid->Cells(ProfitCol, R));
        Euro = Euro || Grid->Cells(SumCol, R).endsWith(QStringLiteral(" EUR"));
    }
    EXPECT_TRUE(Euro) << "the demo's deals hold euro deals";
    EXPECT_GT(MoneyRows, 0) << "the demo's deals hold deals of a group trading in money";
    EXPECT_EQ(ModelTotals().DealsCount, Expected - MoneyRows);
    EXPECT_TRUE(Grid->Cells(0, Last).startsWith(cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
                                                MoneyText(Profits) + QStringLiteral("    ")))
        << Grid->Cells(0, Last).toStdString();
    // A rebuild of any other grid empties the summary panel; the deals grid's own rebuild writes
    // its totals there.
    EXPECT_TRUE(Rebuild([&] {
        if (Main->StatusBar->StatusPanelText(0) == Grid->Cells(0, Last))
            return true;
        Main->Session().RefreshOrAddQueueGrid(sRiskDeskDeals);
        return false;
    })) << Main->StatusBar->StatusPanelText(0).toStdString();
    SavePicture(Main.get(), QStringLiteral("riskdesk-deals"));

    // Only the Classic type: the server's deals of that type, and their totals.
    auto* Types = qobject_cast<QStandardItemModel*>(Page().RiskDeskDealsTypeCle->model());
    ASSERT_TRUE(Types);
    Types->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Types->item(2)->checkState(), Qt::Unchecked);
    Types->item(2)->setCheckState(Qt::Checked);
    Page().RiskDeskDealsTypeCle->OnCloseUp();
    EXPECT_EQ(TRiskDeskPage::OptionTypeFilterText(Page().FilterRiskDeskDeals.TypeIndex),
              QStringLiteral("(2)"));
    QTest::mouseClick(Page().RiskDeskDealsDownloadBtn, Qt::LeftButton);
    ASSERT_TRUE(Rebuild([&] { return Page().RiskDeskDealsDownloadBtn->isEnabled() && Grid->RowCount() < Expected; }));
    for (const TOptionDeal& D : Main->Session().Data->RiskDeskOptionDeals)
        EXPECT_EQ(D.OptionType, otClassic);
    ASSERT_TRUE(
        Rebuild([&] { return Grid->Cells(0, Grid->RowCount() - 1) == RiskDeskTotalsText(ModelTotals()); }));
    // Nothing ticked: closing the list ticks "All" again.
    for (int K = 0; K < Types->rowCount(); ++K)
        Types->item(K)->setCheckState(Qt::Unchecked);
    Page().RiskDeskDealsTypeCle->OnCloseUp();
    EXPECT_EQ(Types->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(Page().FilterRiskDeskDeals.TypeIndex[0]);
}

// The deals page and the accounts page count the same deals: those of a group trading in money
// are listed on the deals page and left out of both pages' totals.
TEST_F(RiskDeskPageTest, DealsAndAccountsPagesGiveTheSameTotals) {
    ASSERT_TRUE(LoginToDemo());
    ShowPage(cpDeals);
    TStringGrid* Deals = Page().RiskDeskDealsGrd();
    const int Expected = Peer->WithData([](TDemoDataSet& D) { return int(DemoRiskDeskDeals(D).size()); });
    QTest::mouseClick(Page().RiskDeskDealsDownloadBtn, Qt::LeftButton);
    // The totals compared hold every amount: the quotes converting the euro deals have come.
    ASSERT_TRUE(Rebuild([&] { return Deals->RowCount() == Expected + 2 && TotalsComplete(Deals); }))
        << Deals->RowCount() << " " << Deals->Cells(0, Deals->RowCount() - 1).toStdString();
    const int GroupCol = RiskDeskColumnByID(Deals, RiskDeskColumn::Group);
    ASSERT_GE(GroupCol, 0);
    int MoneyRows = 0;
    for (int R = 1; R < Deals->RowCount() - 1; ++R)
        MoneyRows += Deals->Cells(GroupCol, R) == MoneyGroupName() ? 1 : 0;
    ASSERT_GT(MoneyRows, 0) << "the demo's deals hold deals of a group trading in money";
    const QString DealsTotals = Deals->Cells(0, Deals->RowCount() - 1);

    ShowPage(cpAccounts);
    TStringGrid* Accounts = Page().RiskDeskAccountsGrid();
    QTest::mouseClick(Page().RiskDeskAccountsDownloadButton, Qt::LeftButton);
    auto InLots = [&] {
        int Count = 0;
        for (const TRiskDeskAccount& A : Main->Session().Data->RiskDeskAccounts)
            if (const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(A.AccountID);
                T && !IsTradingInMoney(T))
                ++Count;
        return Count;
    };
    ASSERT_TRUE(Rebuild([&] {
        return Page().RiskDeskAccountsDownloadButton->isEnabled() &&
               !Main->Session().Data->RiskDeskAccounts.empty() && Accounts->RowCount() == InLots() + 2 &&
               TotalsComplete(Accounts);
    })) << Accounts->Cells(0, Accounts->RowCount() - 1).toStdString();
    // The same deals reached both pages.
    int Answered = 0;
    for (const TRiskDeskAccount& A : Main->Session().Data->RiskDeskAccounts)
        Answered += A.DealsCount;
    ASSERT_EQ(Answered, Expected);
    const QString AccountsTotals = Accounts->Cells(0, Accounts->RowCount() - 1);
    // Each figure alike; the deals page converts each deal's win to the cent, the accounts page
    // each account's: the converted amounts may part by a cent per account.
    const QMap<QString, QString> D = RiskDeskTotalsFigures(DealsTotals),
                                 A = RiskDeskTotalsFigures(AccountsTotals);
    ASSERT_EQ(D.size(), 5) << DealsTotals.toStdString();
    for (const QString& Exact : {QString(cWCTTradePositionsFormProfitByPosition),
                                 QString(cWCTTradePositionsFormVolume), QString(cRDDealsCount)})
        EXPECT_EQ(D.value(Exact).toStdString(), A.value(Exact).toStdString()) << Exact.toStdString();
    const int Rounded = int(Main->Session().Data->RiskDeskAccounts.size());
    for (const QString& Converted : {QString(cRDWins), QString(cRDLosses)}) {
        const QStringList Own = D.value(Converted).split(QStringLiteral(" / ")),
                          Other = A.value(Converted).split(QStringLiteral(" / "));
        ASSERT_EQ(Own.size(), 2) << Converted.toStdString();
        ASSERT_EQ(Other.size(), 2) << Converted.toStdString();
        EXPECT_NEAR(MoneyFormat::Value(Own[0]), MoneyFormat::Value(Other[0]), 0.01 * Rounded + 1e-9)
            << Converted.toStdString();
        EXPECT_EQ(Own[1].toStdString(), Other[1].toStdString()) << Converted.toStdString();
    }
    EXPECT_EQ(D.value(cRDDealsCount).toInt(), Expected - MoneyRows);
}

// Before the euro's first quote no euro win or loss can be converted: each page's totals show no
// value for a figure lacking one (the others stand, in the grid and the status bar) until that quote
// comes to the page in view; then they show what a rebuild at its price gives, without a new download.
TEST_F(RiskDeskPageTest, TotalsLackNoAmountAfterTheDepositSymbolsFirstQuote) {
    const QString Euro = QStringLiteral("EURUSD");
    struct TCase {
        int Page;
        TGridType GridType;
        int Request;
        TStringGrid* (TRiskDeskPage::*Grid)() const;
        QPushButton* TRiskDeskPage::*Download;
        const char* Picture;
    } Cases[] = {{cpDeals, sRiskDeskDeals, 1120, &TRiskDeskPage::RiskDeskDealsGrd,
                  &TRiskDeskPage::RiskDeskDealsDownloadBtn, "deals"},
                 {cpAccounts, sRiskDeskAccounts, 1121, &TRiskDeskPage::RiskDeskAccountsGrid,
                  &TRiskDeskPage::RiskDeskAccountsDownloadButton, "accounts"},
                 {cpSymbols, sRiskDeskSymbols, 1122, &TRiskDeskPage::RiskDeskSymbolsGrid,
                  &TRiskDeskPage::RiskDeskSymbolsDownloadButton, "instruments"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Picture);
        if (Main) {
            Main.reset();
            Peer->Stop();
        }
        ASSERT_TRUE(LoginToDemo(Euro));
        const TSymbol* Symbol = Main->Session().Data->Symbols()->GetSymbolByName(Euro);
        ASSERT_TRUE(Symbol);
        ASSERT_EQ(Symbol->Bid(), 0.0) << "no quote of the euro yet";
        ShowPage(C.Page);
        TStringGrid* Grid = (Page().*C.Grid)();
        QPushButton* Download = Page().*C.Download;
        QTest::mouseClick(Download, Qt::LeftButton);
        ASSERT_TRUE(Rebuild([&] { return Download->isEnabled() && Grid->RowCount() > 3; }))
            << Grid->RowCount();
        auto Totals = [&] { return Grid->Cells(0, Grid->RowCount() - 1); };
        const QMap<QString, QString> Lacking = RiskDeskTotalsFigures(Totals());
        ASSERT_EQ(Lacking.size(), 5) << Totals().toStdString();
        EXPECT_TRUE(Lacking.value(cRDWins).isEmpty() || Lacking.value(cRDLosses).isEmpty())
            << Totals().toStdString();
        for (const QString& Standing : {QString(cWCTTradePositionsFormProfitByPosition),
                                        QString(cWCTTradePositionsFormVolume), QString(cRDDealsCount)})
            EXPECT_FALSE(Lacking.value(Standing).isEmpty()) << Standing.toStdString();
        if (C.Page == cpDeals) {
            EXPECT_EQ(Totals().toStdString(), RiskDeskTotalsText(ModelTotals()).toStdString());
        }
        EXPECT_EQ(Main->StatusBar->StatusPanelText(0), Totals());
        SavePicture(Main.get(), QStringLiteral("riskdesk-%1-before-the-rate").arg(QLatin1String(C.Picture)));

        Peer->ReleaseQuotes(Euro);
        ASSERT_TRUE(Rebuild([&] { return TotalsComplete(Grid); })) << Totals().toStdString();
        const QString Filled = Totals();
        EXPECT_EQ(Main->StatusBar->StatusPanelText(0), Filled);
        const QMap<QString, QString> Complete = RiskDeskTotalsFigures(Filled);
        for (const QString& Standing : {QString(cWCTTradePositionsFormProfitByPosition),
                                        QString(cWCTTradePositionsFormVolume), QString(cRDDealsCount)})
            EXPECT_EQ(Complete.value(Standing), Lacking.value(Standing)) << Standing.toStdString();
        if (C.Page == cpDeals) {
            EXPECT_EQ(Filled.toStdString(), RiskDeskTotalsText(ModelTotals()).toStdString());
        }
        SavePicture(Main.get(), QStringLiteral("riskdesk-%1-after-the-rate").arg(QLatin1String(C.Picture)));
        // Right: a rebuild from the rows loaded gives the same at that price; one download in all.
        Page().RefreshGrid(C.GridType);
        EXPECT_EQ(Totals().toStdString(), Filled.toStdString());
        EXPECT_EQ(LoggedRequests(Dir.filePath(QStringLiteral("peer-%1.log").arg(FLogins)), C.Request).size(),
                  1);
    }
}

TEST_F(RiskDeskPageTest, AccountsPageSearchesAndFollowsQuotes) {
    ASSERT_TRUE(LoginToDemo());
    ShowPage(cpAccounts);
    TStringGrid* Grid = Page().RiskDeskAccountsGrid();
    QTest::mouseClick(Page().RiskDeskAccountsDownloadButton, Qt::LeftButton);
    ASSERT_TRUE(
        Rebuild([&] { return !Main->Session().Data->RiskDeskAccounts.empty() && Grid->RowCount() > 3; }));
    ASSERT_TRUE(Rebuild([&] { return Page().RiskDeskAccountsDownloadButton->isEnabled(); }));
    const int AccountCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Account);
    const int WinsCol = RiskDeskColumnByID(Grid, RiskDeskColumn::Wins);
    ASSERT_GE(AccountCol, 0);
    ASSERT_GE(WinsCol, 0);
    int Lots = 0;
    for (const TRiskDeskAccount& A : Main->Session().Data->RiskDeskAccounts)
        if (const TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(A.AccountID);
            T && !IsTradingInMoney(T))
            ++Lots;
    EXPECT_EQ(Grid->RowCount(), Lots + 2);
    SavePicture(Main.get(), QStringLiteral("riskdesk-accounts"));

    // The first account's group converts by EURUSD: a quote of it moves the wins in view.
    const int Row = 1;
    const int ID = Grid->Cells(AccountCol, Row).toInt();
    TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(ID);
    ASSERT_TRUE(T && T->Group.get());
    TSymbol* Euro = Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Euro);
    T->Group->DepositSymbol = Euro;
    T->Group->DepositLocation = 1;
    const TRiskDeskAccount* Record = nullptr;
    for (const TRiskDeskAccount& A : Main->Session().Data->RiskDeskAccounts)
        if (A.AccountID == ID)
            Record = &A;
    ASSERT_TRUE(Record);
    Euro->SetLastQuote(2.0, 2.0001);
    Main->Refresh->RefreshOnQuote(QStringLiteral("EURUSD"));
    EXPECT_EQ(Grid->Cells(WinsCol, Row),
              FormatWinLoss(Record->Wins * 2.0, Record->WinsCount, Record->DealsCount));
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0), Grid->Cells(0, Grid->RowCount() - 1));

    // A search for the account's number keeps its row only.
    EXPECT_TRUE(Page().AccountsSearchText().isEmpty());
    QTest::mouseClick(Page().SearchInRiskDeskAccountsEdit, Qt::LeftButton);
    QTest::keyClicks(Page().SearchInRiskDeskAccountsEdit, QString::number(ID));
    EXPECT_EQ(Page().AccountsSearchText(), QString::number(ID));
    QTest::mouseClick(Page().SearchInRiskDeskAccountsButton, Qt::LeftButton);
    ASSERT_TRUE(Rebuild([&] { return Grid->RowCount() <= Lots; }));
    for (int R = 1; R < Grid->RowCount() - 1; ++R) {
        bool Holds = false;
        for (int C = 0; C < Grid->AllColCount(); ++C)
            Holds = Holds || Grid->Cells(C, R).contains(QString::number(ID));
        EXPECT_TRUE(Holds) << R;
    }
    SavePicture(Main.get(), QStringLiteral("riskdesk-accounts-search"));
}

TEST_F(RiskDeskPageTest, InstrumentsPageBuildsTheTreeAndANewGroupingOnItsAnswer) {
    ASSERT_TRUE(LoginToDemo());
    ShowPage(cpSymbols);
    TStringGrid* Grid = Page().RiskDeskSymbolsGrid();
    EXPECT_EQ(Page().RiskDeskSymbolsGroupingEditBtn->text(), RiskDeskGroupingText(Page().Grouping()));
    QTest::mouseClick(Page().RiskDeskSymbolsDownloadButton, Qt::LeftButton);
    ASSERT_TRUE(Rebuild([&] {
        return !Main->Session().Data->RiskDeskSymbols.empty() && Grid->RowCount() > 4;
    })) << Main->Session().Data->RiskDeskSymbols.size()
        << " records, " << Grid->RowCount() << " rows; log:\n"
        << FLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Grid->Objects(0, 1).toInt(), 0);
    EXPECT_EQ(Grid->Cells(0, 0), GetColumnCaption(RiskDeskColumn::OptionType));
    SavePicture(Main.get(), QStringLiteral("riskdesk-instruments"));

    // Symbol - Type - Option period: the keys 1, 0, 2 go with the request and the head follows
    // the answer.
    Page().RiskDeskSymbolsGroupingPopup->popup(QPoint(0, 0));
    Page().RiskDeskSymbolsGroupingPopup->hide();
    QAction* Leaf = nullptr;
    const QString Wanted = GroupingKeyText(gbSymbol) + QStringLiteral(" - ") + GroupingKeyText(gbOptionType) +
                           QStringLiteral(" - ") + GroupingKeyText(gbPeriod);
    for (QAction* A : Page().RiskDeskSymbolsGroupingMI->findChildren<QAction*>())
        if (!A->menu() && GetGroupingPathText(A, Page().RiskDeskSymbolsGroupingMI) == Wanted)
            Leaf = A;
    ASSERT_TRUE(Leaf);
    Leaf->trigger();
    EXPECT_EQ(Page().RiskDeskSymbolsGroupingEditBtn->text(), Wanted);
    EXPECT_TRUE(Page().FilterRiskDeskSymbols.IsNeedChangeGrouping);
    EXPECT_FALSE(Page().IsRiskDeskSymbolsGridUpdatingAllowed());
    QTest::mouseClick(Page().RiskDeskSymbolsDownloadButton, Qt::LeftButton);
    EXPECT_EQ(Main->Filters.RiskDeskGroupByOrder, (std::array<std::int32_t, 3>{1, 0, 2}));
    ASSERT_TRUE(
        Rebuild([&] { return !Page().FilterRiskDeskSymbols.IsNeedChangeGrouping && Grid->RowCount() > 4; }));
    EXPECT_EQ(Grid->Cells(0, 0), GetColumnCaption(RiskDeskColumn::Symbol));
    ASSERT_TRUE(Rebuild([&] {
        return Main->Session().Data->RiskDeskSymbols.size() > 0 &&
               Grid->Cells(0, 1) == QStringLiteral("EURUSD");
    }));
    // Quotes never rewrite the instruments report.
    EXPECT_FALSE(Page().FilterRiskDeskSymbols.IsUpdatingAllowed);
    SavePicture(Main.get(), QStringLiteral("riskdesk-instruments-by-symbol"));

    // The selected row is crossed by two grey lines, at the top of its cells and two pixels above
    // their bottom; the other rows are not.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                      Grid->visualRect(Grid->model()->index(1, 4)).center());
    ASSERT_EQ(Grid->Row(), 2);
    const QImage Shot = Grid->viewport()->grab().toImage();
    const QColor Grey(0x80, 0x80, 0x80);
    for (const auto& [Row, Lined] : {std::pair{2, true}, std::pair{3, false}}) {
        const QRect Cell = Grid->visualRect(Grid->model()->index(Row - 1, 4));
        ASSERT_TRUE(Cell.isValid());
        const int X = Cell.center().x() * Shot.width() / Grid->viewport()->width();
        const qreal Scale = qreal(Shot.height()) / Grid->viewport()->height();
        EXPECT_EQ(Shot.pixelColor(X, int(Cell.top() * Scale)) == Grey, Lined) << Row;
        EXPECT_EQ(Shot.pixelColor(X, int((Cell.bottom() - 2) * Scale)) == Grey, Lined) << Row;
    }
    SavePicture(Main.get(), QStringLiteral("riskdesk-instruments-selected"));
}

TEST_F(RiskDeskPageTest, PeriodItemsComeWithThePageAndADropOnTheTypeListRestoresTheFilter) {
    ASSERT_TRUE(LoginToDemo());
    const auto Settings = nlOptionSettingsList::OptionsSettingsList();
    ASSERT_TRUE(Settings);
    QSet<int> Periods;
    for (const TOptionSettings& S : Settings->GetAllOptionsSettings(false))
        for (const TOptionSettingParams& P : S.OptionSettingsParams)
            Periods << P.Period;
    ASSERT_FALSE(Periods.isEmpty());
    // The period submenus hold every period of the settings before the popup was ever opened.
    auto PeriodItems = [](QMenu* Popup) {
        QSet<int> Found;
        for (QAction* A : Popup->actions())
            if (A->menu())
                for (QAction* Item : A->menu()->actions())
                    Found << Item->property("Tag").toInt();
        return Found;
    };
    ShowPage(cpDeals);
    EXPECT_EQ(PeriodItems(Page().RiskDeskDealsPeriodPopup), Periods);
    ShowPage(cpSymbols);
    EXPECT_EQ(PeriodItems(Page().RiskDeskSymbolsOptionPeriodPopup), Periods);

    // Ticks not yet taken by closing the list go when something is dropped on it.
    ShowPage(cpDeals);
    auto* Types = qobject_cast<QStandardItemModel*>(Page().RiskDeskDealsTypeCle->model());
    ASSERT_TRUE(Types);
    ASSERT_TRUE(Page().FilterRiskDeskDeals.TypeIndex[0]);
    Types->item(0)->setCheckState(Qt::Unchecked);
    Types->item(3)->setCheckState(Qt::Checked);
    QMimeData Dragged;
    Dragged.setText(QStringLiteral("EURUSD"));
    const QPoint At = Page().RiskDeskDealsTypeCle->rect().center();
    QDragEnterEvent Enter(At, Qt::CopyAction, &Dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Page().RiskDeskDealsTypeCle, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(QPointF(At), Qt::CopyAction, &Dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Page().RiskDeskDealsTypeCle, &Drop);
    ASSERT_EQ(Types->rowCount(), 5);
    for (int K = 0; K < Types->rowCount(); ++K)
        EXPECT_EQ(Types->item(K)->checkState(), K == 0 ? Qt::Checked : Qt::Unchecked) << K;
    EXPECT_EQ(TRiskDeskPage::OptionTypeFilterText(Page().FilterRiskDeskDeals.TypeIndex),
              QStringLiteral("All"));
}

TEST_F(RiskDeskPageTest, AccountsPeriodShowsAChosenRangeInPlaceOfChoose) {
    ASSERT_TRUE(LoginToDemo());
    const TDateTime Start = Main->Session().ServerTime - 40, End = Main->Session().ServerTime - 10;
    const QString Range = cCPSFrom + QStringLiteral(": ") + Unit_QueryTypes::DateTimeToStr(Start) +
                          QStringLiteral(" ") + cCPSTo + QStringLiteral(": ") +
                          Unit_QueryTypes::DateTimeToStr(End);
    EXPECT_EQ(TRiskDeskPage::AccountsRangeText({Start, End, 4}), Range);
    struct TCase {
        TDateFilter Saved;
        int Shown;
        QString LastItem;
    };
    const TCase Cases[] = {
        {{Start, End, 4}, 4, Range},
        {{Start, End, 1}, 1, cPDTEnter},
        {{0, End, 0}, 0, cPDTEnter},
    };
    for (const TCase& C : Cases) {
        // The period of the last download (or of the profile): the page's bar starts from it.
        Page().FilterRiskDeskAccounts.DateFilter = C.Saved;
        ShowPage(cpAccounts);
        TFilterComboBox* Combo = Page().RiskDeskAccountsPeriodComboBox;
        ASSERT_EQ(Combo->count(), 5);
        EXPECT_EQ(Combo->currentIndex(), C.Shown) << C.Saved.DateComboIndex;
        EXPECT_EQ(Combo->itemText(4), C.LastItem) << C.Saved.DateComboIndex;
        // Both dates readable.
        EXPECT_GT(Combo->width(), Combo->fontMetrics().horizontalAdvance(Combo->itemText(4)));
        if (C.Shown == 4)
            SavePicture(Main.get(), QStringLiteral("riskdesk-accounts-range"));
        // Opening the list offers "Choose" again; closing it shows the range held.
        Combo->OnDropDown();
        EXPECT_EQ(Combo->itemText(4), cPDTEnter);
        Combo->OnCloseUp();
        EXPECT_EQ(Combo->itemText(4), C.LastItem) << C.Saved.DateComboIndex;
        EXPECT_EQ(Combo->currentIndex(), C.Shown);
        // The download asks for the range shown.
        QTest::mouseClick(Page().RiskDeskAccountsDownloadButton, Qt::LeftButton);
        EXPECT_EQ(Page().FilterRiskDeskAccounts.DateFilter.StartDate, C.Saved.StartDate);
        ASSERT_TRUE(Rebuild([&] { return Page().RiskDeskAccountsDownloadButton->isEnabled(); }));
    }
}

TEST_F(RiskDeskPageTest, OptionSwitchShowsTheRiskDeskOnlyWithOptions) {
    ASSERT_TRUE(LoginToDemo());
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(5).center());
    ASSERT_TRUE(Rebuild([&] { return !Main->StatusBar->LockMainContent(); }));
    EXPECT_TRUE(Page().RiskDeskLabel->isVisible());
    Main->Session().UseOptions = false;
    Main->Session().UseNewOptions();
    EXPECT_FALSE(Page().RiskDeskLabel->isVisible());
    for (int I = cpDeals; I <= cpSymbols; ++I)
        EXPECT_FALSE(Main->SubPageBars->CoveragePages[I].Button->isVisible());
    Main->Session().UseOptions = true;
    Main->Session().UseOnlyOptions = true;
    Main->Filters.Profit = {false, true};
    Main->Session().UseNewOptions();
    Main->Session().SetOnlyOptionsVisible(false);
    EXPECT_TRUE(Main->SubPageBars->CoveragePages[cpDeals].Button->isVisible());
    for (int I = 0; I < 3; ++I)
        EXPECT_FALSE(Main->SubPageBars->CoveragePages[I].Button->isVisible()) << I;
    EXPECT_TRUE(Main->Filters.Profit.Currency);
    EXPECT_FALSE(Main->Filters.Profit.Pips);
}

TEST_F(RiskDeskPageTest, AnEarlyCloseIsAskedOnceAndASecondClickIsRefused) {
    ASSERT_TRUE(LoginToDemo());
    // An option position of the first account that may be closed early.
    TTrader* T = Main->Session().Data->MainFilter()->GetTrader(0);
    ASSERT_TRUE(T);
    TOptionPosition P;
    P.ID = 4242;
    P.TraderID = T->ID();
    P.SymbolName = QStringLiteral("EURUSD");
    P.InvestmentSum = 200;
    P.EarlyClosing = 5;
    P.OpenDate = Main->Session().ServerTime - 1;
    P.ExpiryDate = Main->Session().ServerTime + 1;
    T->EditOptionPositions().IsOptionPositionAdded(P);
    QStringList Asked, Notices;
    bool Answer = true;
    Page().Ask = [&](const QString& Text, std::function<void(bool)> Reply) {
        Asked << Text;
        Reply(Answer);
    };
    Page().Notify = [&](const QString& Text) { Notices << Text; };
    Page().CloseOptionPosition(T->ID(), 4242);
    if (!Notices.isEmpty()) {
        // The demo position's state forbids an early close now: refused without a question.
        EXPECT_TRUE(Asked.isEmpty());
        return;
    }
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains(QStringLiteral(" 10.00.")));
    EXPECT_TRUE(Page().IsCloseSent(4242));
    Page().CloseOptionPosition(T->ID(), 4242);
    EXPECT_EQ(Asked.size(), 1);
    ASSERT_EQ(Notices.size(), 1);
    EXPECT_EQ(Notices[0], cSMTOperationForbidden);
    // Invalid IDs ask nothing.
    Page().CloseOptionPosition(-1, 4242);
    Page().CloseOptionPosition(T->ID(), -3);
    EXPECT_EQ(Asked.size(), 1);
}

TEST_F(RiskDeskPageTest, ATabOpenedOnTheDealsPageShowsItsTotalsRowAndCurrentPeriods) {
    ASSERT_TRUE(LoginToDemo());
    ShowPage(cpDeals);
    TStringGrid* Grid = Page().RiskDeskDealsGrd();
    const int Expected = Peer->WithData([](TDemoDataSet& D) { return int(DemoRiskDeskDeals(D).size()); });
    QTest::mouseClick(Page().RiskDeskDealsDownloadBtn, Qt::LeftButton);
    ASSERT_TRUE(Rebuild([&] { return Grid->RowCount() == Expected + 2; })) << Grid->RowCount();
    auto PeriodItemCount = [this] {
        int Count = 0;
        for (QAction* A : Page().RiskDeskDealsPeriodPopup->actions())
            if (A->menu())
                Count += int(A->menu()->actions().size());
        return Count;
    };
    const int Periods = PeriodItemCount();
    ASSERT_GT(Periods, 0);
    for (QAction* A : Page().RiskDeskDealsPeriodPopup->actions())
        if (A->menu())
            A->menu()->clear();

    // Away and back: the tab opens on the chosen page without its button being clicked.
    Main->BookmarksTabSet->setCurrentIndex(0);
    Main->BookmarksTabSet->setCurrentIndex(5);
    ASSERT_EQ(Main->SubPageBars->CoveragePages[cpDeals].Button->Tag, 1);
    EXPECT_EQ(Main->StatusBar->StatusPanelText(0), LastRowStatusText(Grid));
    EXPECT_EQ(PeriodItemCount(), Periods);
    SavePicture(Main.get(), QStringLiteral("riskdesk-deals-on-opening"));
}
