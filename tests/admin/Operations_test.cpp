// The account report window and its two editors offscreen, over the recording main window and a
// fixed model: every tab's rows, totals and colours, the date order of the general report, the
// redraw rules, the menus' items by kind and right, the profile, and the editors' saves.

#include "ForgetSent.h"
#include "admin/ChangeOperation.h"
#include "TestPaths.h"
#include "WindowClicks.h"
#include "admin/EditorFields.h"
#include "admin/ModifyOptionDeal.h"
#include "ClientLayer/MoneyFormat.h"
#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CloseTypeTexts.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "messages/Messages_fixture.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"
#include "windows/WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Structure;

namespace {

// Creates the application object as a base class of the fixture. Base classes are constructed
// before data members, so the fixture's QWidget member finds a QApplication; constructing a
// QWidget without one makes Qt abort.
struct TApplicationFirst {
    TApplicationFirst() {
        // The application is made once per process and left alive, so later fixtures find the
        // instance and skip this branch. The argument count and array are static because
        // QApplication keeps references to them for as long as it lives; locals would dangle as
        // soon as the constructor returned.
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
        // Stands outside the branch above, so it runs again for each fixture and not just when the
        // application is first made.
        InstallColumnCatalogue();
    }
};

// Saves a picture of the widget for inspection by eye; nothing is compared with it. The assertion
// sits in a void helper, so a failed save marks the test as failed but returns only from here, and
// the calling test carries on.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// Builds a model time from calendar parts, at noon unless an hour is given. The default matters in
// the period tests: Day(2026, 12, 3) is 12:00 of that day, the exact close time of trade 102,
// while midnight has to be asked for with a 0.
TDateTime Day(int Y, int M, int D, int H = 12, int Min = 0) {
    return DateTimeUnit::ToDateTime(QDateTime(QDate(Y, M, D), QTime(H, Min)));
}

// Windows are opened for cAccount. cOther exists so that a row or a sum leaking in from another
// account is noticed.
constexpr int cAccount = 11, cOther = 12;

// One in-memory model, main window and profile for each test. Tests change them through Main,
// Group and Profile, mostly before opening a window, and read the results from the window's grids.
// GoogleTest builds a new fixture object for each test, so these changes do not carry over;
// process-wide state such as the default locale and the captions does, and the tests that touch it
// put it back.
class OperationsReport : public ::testing::Test, public TApplicationFirst {
protected:
    OperationsReport() {
        // The filters are created first because the accounts below are added through the main
        // filter, which is also where a report looks its account up.
        Main.OwnData.MainFilter()->CreateFilters();
        Group = new TGroup(1);
        Group->Name = QStringLiteral("Real USD");
        Group->DepositCurrency = QStringLiteral("USD");
        Main.OwnData.Groups()->Add(Group);
        // Both accounts share the one Group object, so a test that sets TradingInMoney or
        // DepositLocation on it changes the terms of both.
        for (int ID : {cAccount, cOther}) {
            TTrader* T = Main.OwnData.MainFilter()->AddTrader(ID);
            T->Group = Group;
            T->GroupID = 1;
        }
        auto* Symbol = new TSymbol;
        Symbol->SetSymbolName(QStringLiteral("EURUSD"));
        Symbol->SetDigits(5);
        // With this contract size 0.1 lot is 10,000 EUR, and a move of 0.0025 on it is worth 25
        // USD. The money account and proposed profit tests rest on these two numbers.
        Symbol->SetContractSize(100000);
        Symbol->Asset = QStringLiteral("EUR");
        // The first price is the bid; the editor test that clicks an empty stop expects exactly
        // this 1.1.
        Symbol->SetLastQuote(1.1, 1.10008);
        Symbol->Use = true;
        Main.OwnData.Symbols()->Add(Symbol);
        // Every right is granted by default. A test about rights replaces Main.Access as a whole,
        // since adding rights to a full set would change nothing.
        Main.Access.Rights.set();
        Main.OnlineServerStatus = true;
        // The clock stands at 18:00 on 10 December, after every trade below. The closed-trade
        // editor refuses a close time later than this, and its test uses 18:00:01 to step just
        // over the limit.
        Main.ServerTime = Main.RealServerTime = Day(2026, 12, 10, 18);
        Main.Profile = &Profile;
        // Closed trades oldest first, as the model keeps them.
        AddDeal(101, cAccount, Day(2026, 12, 1), 25.5, QStringLiteral("Buy"), 210);
        AddDeal(102, cAccount, Day(2026, 12, 3), -10.25, QStringLiteral("Sell"), 214);
        // This trade belongs to the other account. Without it the three trades of cAccount add up
        // to 25.5 - 10.25 + 4.75 = 20; if it leaked in, the sum would be 119.
        AddDeal(103, cOther, Day(2026, 12, 4), 99, QStringLiteral("Buy"), 210);
        AddDeal(104, cAccount, Day(2026, 12, 5), 4.75, QStringLiteral("Buy"), 212);
        // The trade tab lists deals in the model's order, so the order established here is the one
        // its test expects: 101, 102, 104.
        Main.OwnData.Deals()->SortByDate();
        // Balance operations and option deals newest first.
        AddDeposit(501, cAccount, Day(2026, 12, 4), -40, 0);
        AddDeposit(500, cAccount, Day(2026, 11, 30), 1000, 0);
        TOptionDeal O;
        O.ID = 701;
        O.TraderID = cAccount;
        O.SettingName = QStringLiteral("Turbo");
        O.SymbolName = QStringLiteral("EURUSD");
        O.OptionType = otClassic;
        O.Direction = odLowClassic;
        // Open from 10:00 to 12:00 on 2 December, which places the deal between trade 102 of the
        // 3rd and trade 101 of the 1st in the general report.
        O.OpenDate = Day(2026, 12, 2, 10);
        O.CloseDate = Day(2026, 12, 2);
        O.OpenPrice = 1.1;
        O.ClosePrice = 1.09;
        // The deal's profit is the payout less the investment, 180 - 100 = 80, and the totals are
        // checked against that figure.
        O.InvestmentSum = 100;
        O.Payout = 180;
        // The bottom border is not set, and the options tab is expected to leave its cell empty
        // instead of writing a zero.
        O.TopBorderPrice = 1.2;
        Main.OwnData.OptionDeals.push_back(O);
        // Dated 6 December, later than all the trades, yet it appears only on the executed orders
        // tab. The general report's count of eight rows would be off by one if it were listed
        // there too.
        auto* Executed = new TExecutedOrder;
        Executed->ID = 901;
        Executed->TraderID = cAccount;
        Executed->SymbolName = QStringLiteral("EURUSD");
        Executed->OrderKind = 100;
        Executed->Status = 125;
        Executed->Volume = 0.5;
        Executed->OpenDate = Day(2026, 12, 6, 9);
        Executed->CloseDate = Day(2026, 12, 6);
        Main.OwnData.ExecutedOrders.push_back(Executed);
        Owner.resize(1300, 700);
    }
    // Windows a test left open are deleted here, while Main, Profile and Owner still exist;
    // members are destroyed only after this body has run. The three globals are guarded pointers
    // that turn null once their window is gone, and deleting null does nothing, so a test may also
    // have closed its windows itself.
    ~OperationsReport() override {
        for (QWidget* W : {static_cast<QWidget*>(OperationsForm.data()), static_cast<QWidget*>(ChangeOperationForm.data()),
                           static_cast<QWidget*>(ModifyOptionDealFrm.data())})
            delete W;
        QApplication::processEvents();
    }
    // Adds one closed trade. Side, result and close type vary while the prices and volume are the
    // same for all, so the recorded Profit does not follow from the prices. The reports are
    // checked against the recorded figure and the editor's proposal against the one worked out
    // from the prices.
    void AddDeal(int ID, int TraderID, TDateTime Close, double Profit, const QString& Side, int CloseType) {
        auto* D = new TDeal(ID);
        D->TraderID = TraderID;
        D->SymbolName = QStringLiteral("EURUSD");
        D->OperationType = Side;
        D->Volume = 0.1;
        // The opening is put a little before the close, which gives the editor the ordered times
        // it requires.
        D->OpenDate = Close - 0.1;
        D->CloseDate = Close;
        D->OpenPrice = 1.1;
        D->ClosePrice = 1.1025;
        D->Profit = Profit;
        D->Margin = 110;
        D->TypeOfClosure = CloseType;
        D->OpeningOrder = QStringLiteral("-1");
        // With both conversion prices at 1 the proposed profit stays in the quote currency's
        // amount. The test of the conversion sets its own prices.
        D->QuoteClosePrice = D->DepositClosePrice = 1;
        Main.OwnData.Deals()->Add(D);
    }
    // Adds one balance operation; the sign of Amount decides whether it reads as money paid in or
    // taken out. It goes to the end of the list, so callers have to add the newest first to keep
    // the model's order. The comment text carries the number, as in "note 500", so a test can tell
    // whose comment a cell shows.
    void AddDeposit(int ID, int TraderID, TDateTime When, double Amount, int Status) {
        auto* D = new TDeposit;
        D->DepositID = ID;
        D->TraderID = TraderID;
        D->OperationDate = When;
        D->Equity = Amount;
        D->Status = uint8_t(Status);
        D->SetComment(QStringLiteral("note %1").arg(ID));
        Main.OwnData.Deposits.push_back(D);
    }
    // The window, downloaded (the answers are in the model already), on the tab.
    TOperationsForm* Open(int Tab = TOperationsForm::tGeneral) {
        // The openers write what was asked for into Opened instead of opening an editor, so a test
        // can compare both the action and the operation number, for example "modify 102". They
        // capture the fixture and therefore must not outlive it, which the destructor sees to.
        TOperationsOpeners Openers;
        Openers.NewOperation = [this](int ID) { Opened << QStringLiteral("new %1").arg(ID); };
        Openers.ModifyOperation = [this](int ID) { Opened << QStringLiteral("modify %1").arg(ID); };
        Openers.DeleteOperation = [this](int ID) { Opened << QStringLiteral("delete %1").arg(ID); };
        Openers.RecoverToPosition = [this](int ID) { Opened << QStringLiteral("recover %1").arg(ID); };
        auto* Form = ShowOperationsForm(&Owner, Main, cAccount, Openers);
        // The download button only records its three requests here, since no server answers. They
        // stay in Main.Requests, so a test that counts requests after Open starts from three.
        Form->LoadBtnClick();
        Form->SetActiveTab(Tab);
        // This refresh draws the active tab from the model. It has to come after the download
        // click: the same message before a download leaves the grid blank.
        Form->RefreshOnMessage(113);
        QApplication::processEvents();
        return Form;
    }
    static QString Cell(TStringGrid* G, const QString& Caption, int Row) {
        const int Col = GetColumnIndexByCaption(G, Caption);
        return Col < 0 ? QStringLiteral("<none>") : G->Cells(Col, Row);
    }
    // The totals are one merged cell in the last row, with the text stored where the merge begins,
    // at the first column in view. Use it for grids that have a totals row; the executed orders
    // grid has none.
    static QString TotalsText(TStringGrid* G) {
        const int Row = G->RowCount() - 1;
        return G->Cells(FirstVisibleScrolledColumn(G), Row);
    }

    TRecordingMainForm Main;
    // Belongs to the fixture and not to a window, so what one window saves on closing is there for
    // the next one opened in the same test.
    TOptionsSection Profile{nullptr};
    TGroup* Group = nullptr;
    QWidget Owner;
    // What the openers were asked to do, in call order.
    QStringList Opened;
};

TEST_F(OperationsReport, NothingIsDrawnBeforeDownloadAndDownloadSendsTheThreeRequests) {
    // Opened directly and not through Open, because Open would already have pressed the download
    // button. The empty set of openers is enough, as no row action is used.
    auto* Form = ShowOperationsForm(&Owner, Main, cAccount, {});
    ASSERT_TRUE(Form);
    EXPECT_EQ(Form->windowTitle(), cMFReport + QStringLiteral(" #11"));
    EXPECT_EQ(Form->CmbBxperiod->currentIndex(), 4);
    // The default period has a zero start date, so it cuts off none of the fixture's rows.
    EXPECT_EQ(Form->StartDate, 0);
    Form->RefreshOnMessage(113);
    // An empty grid still has two rows, the heading and one blank row. Elsewhere in these tests a
    // count of two likewise means that nothing is listed.
    EXPECT_EQ(Form->GeneralReportGrd->RowCount(), 2);
    EXPECT_TRUE(Form->GeneralReportGrd->Cells(0, 1).isEmpty());
    // Without a connection the click must end in a notice and send nothing. The same window then
    // downloads once the connection is back, so the refused click has not left it stuck.
    Main.OnlineServerStatus = false;
    Form->LoadBtnClick();
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cCUTnoConnectToServer));
    Main.OnlineServerStatus = true;
    Form->LoadBtnClick();
    // The whole list is compared, which fixes the order of the three requests and shows that the
    // offline click added none.
    EXPECT_EQ(Main.Requests.Codes(), (QList<int>{2011, 2016, 2024}));
    EXPECT_TRUE(Main.Locked.contains(QStringLiteral("TOperationsForm")));
    // On the general report the first two answers do not redraw and the window stays locked.
    Form->RefreshOnMessage(21);
    EXPECT_EQ(Form->GeneralReportGrd->RowCount(), 2);
    // This message completes the download for the general report: the window is unlocked and the
    // rows are drawn together.
    Form->RefreshOnMessage(37);
    EXPECT_FALSE(Main.Locked.contains(QStringLiteral("TOperationsForm")));
    EXPECT_GT(Form->GeneralReportGrd->RowCount(), 2);
    // A report of an account the main filter does not hold opens nothing.
    EXPECT_EQ(ShowOperationsForm(&Owner, Main, 999, {}), nullptr);
}

TEST_F(OperationsReport, GeneralReportListsEveryKindNewestFirstWithTotals) {
    TOperationsForm* Form = Open();
    TStringGrid* G = Form->GeneralReportGrd;
    // Two deposits, three trades and one option deal of the account, then the totals row.
    ASSERT_EQ(G->RowCount(), 8);
    // By date the rows are 5 December (104), 4 December (501), 3 December (102), 2 December (701),
    // 1 December (101) and 30 November (500). The other account's trade 103, also of 4 December,
    // must not appear.
    const QStringList Numbers = {QStringLiteral("104"), QStringLiteral("501"), QStringLiteral("102"),
                                 QStringLiteral("701"), QStringLiteral("101"), QStringLiteral("500")};
    for (int Row = 1; Row <= 6; ++Row)
        EXPECT_EQ(Cell(G, cWCTOperationNumberOperation, Row), Numbers[Row - 1]) << Row;
    // Each data row keeps its kind in the object of its first cell: 1 a trade, 2 a balance
    // operation, 4 an option deal. The menus need the kind to decide which actions to offer.
    const int Kinds[] = {1, 2, 1, 4, 1, 2};
    for (int Row = 1; Row <= 6; ++Row) {
        EXPECT_EQ(G->Objects(0, Row).toInt(), Kinds[Row - 1]);
        // OperationsData runs parallel to the grid but has no heading entry, so grid row 1 is
        // element 0. Code that reorders one without the other would make a row action work on the
        // wrong operation.
        EXPECT_EQ(Form->OperationsData[size_t(Row - 1)].ID, Numbers[Row - 1].toInt());
    }
    // A withdrawal says so; the deposit's amount cell carries its operation type and amount.
    EXPECT_EQ(Cell(G, cWCTOperationOperationType, 2), cWCTOperationDepositOutputMoney);
    EXPECT_EQ(Cell(G, cWCTOperationOperationType, 6), cWCTOperationDepositInputMoney);
    // A balance operation has no symbol, volume or prices, so its type and amount are written
    // across the columns from the one after the close date. For row 2 that is the text of status
    // 0, a colon and -40 with two decimals.
    const int AfterClose = GetColumnIndexByCaption(G, cWCTOperationCloseDate) + 1;
    EXPECT_EQ(G->Cells(AfterClose, 2), DepositTypeText(0) + QStringLiteral(": ") + FormatFixed(-40, 2));
    EXPECT_TRUE(G->IsMergedCell(AfterClose, 2));
    // The option deal: its sum in the group's currency, its profit image.
    EXPECT_EQ(Cell(G, cWCTTradePositionsFormVolume, 4), FormatFixed(100, 2) + QStringLiteral(" USD"));
    // The call reports whether the cell has an image and writes its index into the argument.
    // Starting from -1 shows an index that was not written.
    int Image = -1;
    EXPECT_TRUE(G->GetImageIdx(0, 4, Image));
    EXPECT_EQ(Image, 104);
    // The trade: lots and asset, its close type in the comment, the profit coloured by its sign.
    EXPECT_EQ(Cell(G, cWCTTradePositionsFormVolume, 3), FormatFixed(0.1, 2) + QLatin1Char(' ') + cOFLot +
                                                            QStringLiteral(" EUR"));
    // The expected text comes from the same lookup the close types use, so the check holds
    // whatever wording the captions have.
    QString Stop;
    CloseTypeText(214, Stop);
    EXPECT_EQ(Cell(G, cWCTOperationDepositComment, 3), Stop);
    // Row 3 is trade 102 with -10.25 and takes the loss colour; row 1 is trade 104 with 4.75 and
    // row 4 the option deal with 80, and both take the gain colour.
    const int ProfitCol = GetColumnIndexByCaption(G, cWCTTradePositionsFormProfitByPosition);
    EXPECT_EQ(G->FontColors(ProfitCol, 3), ColorFromTColor(cProfitDownColor));
    EXPECT_EQ(G->FontColors(ProfitCol, 1), ColorFromTColor(cProfitUpColor));
    EXPECT_EQ(G->FontColors(ProfitCol, 4), ColorFromTColor(cProfitUpColor)); // the option deal's
    // In this grid an unwanted column is taken out altogether, so the lookup gives -1. The trade
    // grid keeps such a column and hides it, which is why its tests ask IsHiddenColumn instead.
    EXPECT_EQ(GetColumnIndexByCaption(G, cWCTTradePositionsFormCommission), -1);
    // Totals: balance, deposits, withdrawals, profit of trades and option deal.
    const QString Totals = TotalsText(G);
    // Deposits and withdrawals are summed apart and both are written without a sign: 1000 paid in
    // and 40 taken out, not a net 960.
    EXPECT_TRUE(Totals.contains(cWCTOperationDepositInputMoney + QStringLiteral(": ") + FormatFixed(1000, 2)));
    EXPECT_TRUE(Totals.contains(cWCTOperationDepositOutputMoney + QStringLiteral(": ") + FormatFixed(40, 2)));
    // The trades give 20 and the option deal 80, so the expected total is 100. The other account's
    // 99 would show up here at once.
    EXPECT_TRUE(Totals.contains(cWCTTradePositionsFormProfitByPosition + QStringLiteral(": ") +
                                FormatFixed(25.5 - 10.25 + 4.75 + 80, 2)));
    EXPECT_EQ(G->Colors(FirstVisibleScrolledColumn(G), 7), ColorFromTColor(cTotalsRowColor));
    // Statistics of the trades written.
    EXPECT_EQ(Form->ProfitableCount, 2);
    EXPECT_EQ(Form->LossableCount, 1);
    EXPECT_DOUBLE_EQ(Form->MostLossable, -10.25);
    Form->resize(1184, 476);
    SavePng(Form, QStringLiteral("report-general"));
}

// One window is taken through all the tabs. After the first, SetActiveTab alone has to fill the
// grid, as no further download or refresh is issued.
TEST_F(OperationsReport, EachTabDrawsItsOwnRowsAndTotals) {
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    TStringGrid* Trade = Form->HistoryOperationGrd;
    ASSERT_EQ(Trade->RowCount(), 5); // 101, 102, 104 in the model's order, totals
    EXPECT_EQ(Cell(Trade, cWCTOperationNumberOperation, 1), QStringLiteral("101"));
    QString Expiration;
    CloseTypeText(212, Expiration);
    EXPECT_EQ(Cell(Trade, cWCTOperationCloseType, 3), Expiration);
    // The column exists in the trade grid but is hidden, unlike in the general report, where it is
    // absent.
    EXPECT_TRUE(Trade->IsHiddenColumn(GetColumnIndexByCaption(Trade, cWCTTradePositionsFormCommission)));
    EXPECT_TRUE(TotalsText(Trade).contains(FormatFixed(20, 2)));
    SavePng(Form, QStringLiteral("report-trade"));

    Form->SetActiveTab(TOperationsForm::tDeposit);
    TStringGrid* Deposits = Form->DepositsGrd;
    // The heading, the two balance operations and the totals.
    ASSERT_EQ(Deposits->RowCount(), 4);
    EXPECT_EQ(Cell(Deposits, cWCTOperationDepositMoney, 1), FormatFixed(-40, 2));
    EXPECT_EQ(Cell(Deposits, cWCTOperationDepositComment, 2), QStringLiteral("note 500"));
    SavePng(Form, QStringLiteral("report-deposit"));

    Form->SetActiveTab(TOperationsForm::tExecuted);
    TStringGrid* Executed = Form->ExecutedOrdersGrd;
    // The heading and the one order; this tab has no totals row.
    ASSERT_EQ(Executed->RowCount(), 2);
    EXPECT_EQ(Cell(Executed, cWCTOperationCloseType, 1), cOS_ErrorDeviatio);
    EXPECT_EQ(Cell(Executed, cWCTOperationOperationType, 1), cMOFBuyLimit);
    // The amount column belongs to accounts that trade in money. This group trades in lots, so the
    // column is absent; the money account test checks the opposite case.
    EXPECT_EQ(GetColumnIndexByCaption(Executed, cWCTAmount), -1);
    SavePng(Form, QStringLiteral("report-executed"));

    Main.UseOptions = true;
    Form->SetActiveTab(TOperationsForm::tOptions);
    TStringGrid* Options = Form->OptionDealsGrd;
    ASSERT_EQ(Options->RowCount(), 3);
    EXPECT_EQ(Cell(Options, cOPGType, 1), OptionTypeNames[1]);
    EXPECT_EQ(Cell(Options, cOPSBottomBorder, 1), QString());
    // On this tab the first cell's object holds the deal's number, whereas in the general report
    // it holds the row's kind. Deleting an option deal depends on the right number being there.
    EXPECT_EQ(Options->Objects(0, 1).toInt(), 701);
    EXPECT_TRUE(TotalsText(Options).contains(FormatFixed(80, 2)));
    SavePng(Form, QStringLiteral("report-options"));
}

// Every tab's grid by every column, both directions, under locales that write their amounts and
// times each their own way: every row stays with its cells, a totals row stays last (the rows
// compared as a set of their texts), and an option deal's row keeps its deal.
TEST_F(OperationsReport, EverySortOfEveryTabKeepsEveryRowAndTheTotalsLast) {
    Main.UseOptions = true;
    // Turns each data row into one string, with the object of its first cell in front. A sort that
    // moved the texts but left the objects behind would therefore change the strings, even if
    // every text was still in its row.
    const auto Rows = [](const TStringGrid* G) {
        QStringList Texts;
        for (int Row = 1; Row < G->RowCount(); ++Row) {
            QStringList Cells{G->Objects(0, Row).toString()};
            for (int Col = 0; Col < G->AllColCount(); ++Col)
                Cells << G->Cells(Col, Row);
            Texts << Cells.join(QLatin1Char('|'));
        }
        return Texts;
    };
    // A default-constructed QLocale is the current default. It is kept and restored at the end
    // because the default locale is process-wide and would otherwise carry over into later tests.
    const QLocale Was;
    for (const char* Locale : {"fi_FI", "de_DE", "en_US", "he_IL", "ar_EG"}) {
        // Set before the window is opened, so that its amounts and times are written in this
        // locale and then sorted in it.
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        TOperationsForm* Form = Open();
        const std::pair<int, TStringGrid*> Tabs[] = {
            {TOperationsForm::tGeneral, Form->GeneralReportGrd}, {TOperationsForm::tTrade, Form->HistoryOperationGrd},
            {TOperationsForm::tOptions, Form->OptionDealsGrd},   {TOperationsForm::tDeposit, Form->DepositsGrd},
            {TOperationsForm::tExecuted, Form->ExecutedOrdersGrd}};
        for (const auto& [Tab, G] : Tabs) {
            Form->SetActiveTab(Tab);
            // A merged last cell in the last row marks a totals row. The check below also ties
            // this to the tab, so a totals row that lost its merge fails here and is not quietly
            // treated as data.
            const bool Totals = G->IsMergedCell(G->AllColCount() - 1, G->RowCount() - 1);
            EXPECT_EQ(Totals, Tab != TOperationsForm::tExecuted) << Tab;
            QStringList Before = Rows(G);
            // The totals text is taken out of the list before sorting, so its place at the end can
            // be checked on its own. The other rows are compared without regard to order.
            const QString Last = Totals ? Before.takeLast() : QString();
            std::sort(Before.begin(), Before.end());
            for (int Col = 0; Col < G->AllColCount(); ++Col)
                for (const TGridSortDirection Direction : {sdAscending, sdDescending}) {
                    SCOPED_TRACE(std::string(Locale) + " tab " + std::to_string(Tab) + " by " +
                                 G->Cells(Col, 0).toStdString() + (Direction == sdAscending ? " up" : " down"));
                    // QSort takes its column and direction from the indicator, so the indicator is
                    // set first. The sorts run one after another on the same grid, each starting
                    // from the order the previous one left.
                    G->SetSortIndicator(Col, Direction);
                    G->QSort();
                    QStringList After = Rows(G);
                    if (Totals) {
                        EXPECT_EQ(After.takeLast().toStdString(), Last.toStdString());
                    }
                    // Sorting both lists makes this a comparison of contents: a lost, doubled or
                    // mixed-up row fails, while the order within the column is not judged.
                    std::sort(After.begin(), After.end());
                    EXPECT_EQ(After.join(QLatin1Char('\n')).toStdString(), Before.join(QLatin1Char('\n')).toStdString());
                }
        }
        Form->close();
        QApplication::processEvents();
    }
    QLocale::setDefault(Was);
}

TEST_F(OperationsReport, PeriodBoundsApplyAlikeToRowsAndTotals) {
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    // A period starting exactly at trade 102's close: the row and the totals both count it.
    Form->PeriodDialog = [](TDateTime& Start, TDateTime& End) {
        // Start and end are both midnight of 3 December, yet trade 102, closed at noon, is
        // expected in the report. The end date therefore has to cover its whole day and not stop
        // at its first instant.
        Start = Day(2026, 12, 3, 0);
        End = Day(2026, 12, 3, 0);
        return true;
    };
    // Choosing item 5 is what calls the period dialog. The three rows afterwards are the heading,
    // trade 102 and the totals.
    Form->CmbBxperiod->setCurrentIndex(5);
    ASSERT_EQ(Form->HistoryOperationGrd->RowCount(), 3);
    EXPECT_TRUE(TotalsText(Form->HistoryOperationGrd).contains(FormatFixed(-10.25, 2)));
    // Noon is exactly when trade 102 closed, so the lower bound has to be inclusive. If the rows
    // and the totals used different comparisons, one of them would drop the trade here.
    Form->StartDate = Day(2026, 12, 3);
    Form->ShowReport();
    EXPECT_TRUE(TotalsText(Form->HistoryOperationGrd).contains(FormatFixed(-10.25, 2)));
    // Another item brings "Choose" back.
    Form->CmbBxperiod->setCurrentIndex(4);
    // Choosing a range by hand replaces the text of item 5 with that range, so moving to another
    // item has to restore the caption that invites a choice.
    EXPECT_EQ(Form->CmbBxperiod->itemText(5), cPDTEnter);
}

TEST_F(OperationsReport, MoneyAccountsShowAmounts) {
    // Set on the shared group before the window opens, so that its columns and volumes are built
    // for a money account from the start.
    Group->TradingInMoney = true;
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    EXPECT_TRUE(Form->IsTradeInMoney());
    // 0.1 lot of a 100,000 contract is written as an amount of 10,000 EUR instead of as lots.
    EXPECT_EQ(Cell(Form->HistoryOperationGrd, cWCTTradePositionsFormVolume, 1),
              FloatToStrSignificant(2, 10000) + QStringLiteral(" EUR"));
    Form->SetActiveTab(TOperationsForm::tExecuted);
    EXPECT_GE(GetColumnIndexByCaption(Form->ExecutedOrdersGrd, cWCTAmount), 0);
}

TEST_F(OperationsReport, RowActionsReadTheRowTheyRunForWhateverTheColumnOrder) {
    TOperationsForm* Form = Open();
    TStringGrid* G = Form->GeneralReportGrd;
    // "Number" moved away from the first column: the row's trade is still the one acted on.
    const int Number = GetColumnIndexByCaption(G, cWCTOperationNumberOperation);
    G->MoveColumn(Number, 3);
    // Row 3 is trade 102. With its number no longer in the first column, an action that read the
    // number from a fixed position would get something else.
    G->SetRow(3);
    // The popup handler runs before the menu is shown and sets the visibility of the items for the
    // selected row, so it has to be called again after a change of row before visibility is
    // checked.
    Form->PPGeneralReportPopup();
    ASSERT_TRUE(Form->GeneralItems.ModifyOperation->isVisible());
    Form->GeneralItems.ModifyOperation->trigger();
    Form->GeneralItems.DeleteOperation->trigger();
    // The recovery takes the row selected when it runs, not one remembered from a row change.
    G->SetRow(1);
    // Triggered on row 1 without running the popup handler again. The expected "recover 104" shows
    // that the row is read at the moment of the action, while 102 was the row the menu was
    // prepared for.
    Form->GeneralItems.Recover->trigger();
    EXPECT_EQ(Opened, (QStringList{"modify 102", "delete 102", "recover 104"}));
    // A balance operation's row offers no row action; an option deal's offers its own.
    G->SetRow(2);
    Form->PPGeneralReportPopup();
    for (QAction* A : {Form->GeneralItems.ModifyOperation, Form->GeneralItems.DeleteOperation,
                       Form->GeneralItems.Recover, Form->GeneralItems.ModifyOption})
        EXPECT_FALSE(A->isVisible());
    G->SetRow(4);
    Form->PPGeneralReportPopup();
    EXPECT_TRUE(Form->GeneralItems.ModifyOption->isVisible());
    EXPECT_FALSE(Form->GeneralItems.ModifyOperation->isVisible());
}

TEST_F(OperationsReport, MenuItemsFollowTheRights) {
    // Right 211 alone gives the modify item, and 218 together with 204 gives the delete item.
    // Neither of these sets is enough for recovery or for a new operation, which show up only in
    // the first case.
    const struct {
        std::vector<int> Rights;
        bool Modify, Delete, Recover, New;
    } Cases[] = {
        {{211, 218, 204, 217}, true, true, true, true},
        {{211}, true, false, false, false},
        {{218, 204}, false, true, false, false},
        {{}, false, false, false, false},
    };
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    for (const auto& C : Cases) {
        // Starts from an empty set of rights, because the fixture grants all of them and rights
        // from the previous case would otherwise remain.
        Main.Access = TAccess();
        for (int R : C.Rights)
            Main.Access.Rights.set(std::size_t(R));
        // Row 1 is trade 101 in each case, so differences in the menu come from the rights and not
        // from the row.
        Form->HistoryOperationGrd->SetRow(1);
        Form->PPhistoryOperationsPopup();
        const auto& I = Form->TradeItems;
        EXPECT_EQ(I.ModifyOperation->isVisible(), C.Modify);
        EXPECT_EQ(I.DeleteOperation->isVisible(), C.Delete);
        EXPECT_EQ(I.Recover->isVisible(), C.Recover);
        EXPECT_EQ(I.NewOperation->isVisible(), C.New);
        // The separator is shown when at least one of the four items is, so an empty group leaves
        // no stray line in the menu.
        EXPECT_EQ(I.Separator->isVisible(), C.Modify || C.Delete || C.Recover || C.New);
    }
    // With no trade in the period the row actions are off.
    Main.Access.Rights.set();
    // A one-day period years before the first trade leaves no trade to list. The popup handler is
    // not called again, so it is the redraw itself that has to disable the row actions.
    Form->StartDate = Form->EndDate = Day(2020, 1, 1);
    Form->ShowReport();
    EXPECT_EQ(Form->HistoryOperationGrd->RowCount(), 2);
    EXPECT_FALSE(Form->TradeItems.ModifyOperation->isEnabled());
    EXPECT_FALSE(Form->TradeItems.Recover->isEnabled());
}

TEST_F(OperationsReport, DeletingAnOptionDealAsksThenSendsItsIDOnce) {
    Main.UseOptions = true;
    TOperationsForm* Form = Open(TOperationsForm::tOptions);
    Form->OptionDealsGrd->SetRow(1);
    // Answering no must leave everything as it was: the question is asked, but the requests are
    // still the three of the download.
    Main.QuestionAnswer = false;
    Form->OptionItems.DeleteOption->trigger();
    EXPECT_TRUE(Main.Called(QStringLiteral("Question: ") + cTODeleteOperation + QStringLiteral(" #701?")));
    EXPECT_TRUE(Main.Requests.Codes().size() == 3);
    Main.QuestionAnswer = true;
    Form->OptionItems.DeleteOption->trigger();
    EXPECT_EQ(Main.Requests.Codes().count(1109), 1);
    // The account is marked as soon as the request goes out; no answer has been given at this
    // point.
    EXPECT_TRUE(Main.OwnData.MainFilter()->GetTraderByID(cAccount)->IsOptionDealDeleted);
    // The totals row holds no deal.
    Form->OptionDealsGrd->SetRow(2);
    // The answer to the question is still yes here, so only the missing deal on the totals row
    // keeps the count of delete requests at one.
    Form->OptionItems.DeleteOption->trigger();
    EXPECT_EQ(Main.Requests.Codes().count(1109), 1);
}

TEST_F(OperationsReport, AnAccountDeletedWhileWaitingClosesTheWindowWithANotice) {
    auto* Form = ShowOperationsForm(&Owner, Main, cAccount, {});
    // A QPointer turns null when its object is destroyed, so it can tell at the end whether the
    // window is really gone. Form itself would be left dangling.
    QPointer<TOperationsForm> Guard(Form);
    Form->LoadBtnClick();
    ASSERT_TRUE(Main.Locked.contains(QStringLiteral("TOperationsForm")));
    // The account disappears between the request and the answer. The next refresh has to notice
    // this, release the lock and close, because a window waiting for a vanished account would
    // otherwise stay locked.
    Main.OwnData.Filters()->DeleteTrader(cAccount);
    Form->RefreshOnMessage(33);
    QApplication::processEvents();
    EXPECT_FALSE(Main.Locked.contains(QStringLiteral("TOperationsForm")));
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cSMAccountDeletedAnother));
    // Outside a running event loop processEvents leaves deferred deletions in the queue. They are
    // sent explicitly here and in other tests, because a closed window would otherwise still exist
    // when the next check is made.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Guard.isNull());
}

TEST_F(OperationsReport, TheProfileKeepsTheTradeSettingsAndLayouts) {
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    Form->SetProfitMode(true);
    const int Swap = GetColumnIndexByCaption(Form->HistoryOperationGrd, cWCTTradePositionsFormSwap);
    Form->HistoryOperationGrd->HideColumn(Swap);
    Form->close();
    // The first window is destroyed before the second is opened, so whatever the second one shows
    // can only have come from Profile.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Profile.FindOptionsSection(QStringLiteral("SetingsHistoryPosition")));
    ASSERT_TRUE(Profile.FindOptionsSection(QStringLiteral("TOperationsForm")));
    ASSERT_TRUE(Profile.FindOptionsSection(QStringLiteral("HistoryOperationGrd")));
    TOperationsForm* Again = Open(TOperationsForm::tTrade);
    // SetProfitMode(true) stands for pips, and the two flags exclude each other. Checking both
    // catches a restore that sets one without clearing the other.
    EXPECT_TRUE(Again->ShowProfit.Pips);
    EXPECT_FALSE(Again->ShowProfit.Currency);
    EXPECT_TRUE(Again->HistoryOperationGrd->IsHiddenColumn(
        GetColumnIndexByCaption(Again->HistoryOperationGrd, cWCTTradePositionsFormSwap)));
}

// The report names its account in a caption strip of its own, with or without a window manager.
TEST_F(OperationsReport, TheCaptionNamesTheAccount) {
    TOperationsForm* Form = Open();
    const TWindowFrame* Frame = TWindowFrame::Of(Form);
    ASSERT_TRUE(Frame);
    ASSERT_TRUE(Frame->CaptionLabel());
    EXPECT_TRUE(Frame->CaptionLabel()->isVisible());
    EXPECT_EQ(Frame->CaptionLabel()->text(), cMFReport + QStringLiteral(" #%1").arg(cAccount));
    SavePng(Form, QStringLiteral("report-caption"));
}

// A column the manager hides from a grid's column menu stays hidden when the window opens again
// with the same profile, on every grid that offers the menu.
TEST_F(OperationsReport, AColumnHiddenFromTheMenuStaysHiddenInEveryGridAfterAReopening) {
    // The grid is given as a pointer to member, so one case can be applied to the first window and
    // again to the reopened one, whose grids are different objects.
    struct TCase {
        int Tab;
        TStringGrid* TOperationsForm::*Grid;
        QString Column;
    };
    const TCase Cases[] = {
        {TOperationsForm::tGeneral, &TOperationsForm::GeneralReportGrd, cWCTTradePositionsFormSwap},
        {TOperationsForm::tTrade, &TOperationsForm::HistoryOperationGrd, cWCTTradePositionsFormSwap},
        {TOperationsForm::tOptions, &TOperationsForm::OptionDealsGrd, QString()},
        {TOperationsForm::tExecuted, &TOperationsForm::ExecutedOrdersGrd, QString()},
    };
    // A column counts as not shown both when it is hidden and when it is missing. The test can
    // then treat the general report, which takes columns out, like the grids that hide them.
    const auto Shown = [](TStringGrid* G, const QString& Caption) {
        const int Col = GetColumnIndexByCaption(G, Caption);
        return Col >= 0 && !G->IsHiddenColumn(Col);
    };
    // The column menu's item of Caption, as the manager finds it when the menu opens.
    const auto MenuItem = [](TStringGrid* G, const QString& Caption) -> QAction* {
        // The column list is brought up to date by its aboutToShow signal, so the signal is sent
        // by hand before the items are searched. A grid without the menu gives null, which the
        // callers assert on.
        auto* Columns = G->PopupMenu ? G->PopupMenu->findChild<QMenu*>(QStringLiteral("ColumnsMenu")) : nullptr;
        if (!Columns)
            return nullptr;
        Q_EMIT Columns->aboutToShow();
        for (QAction* A : Columns->actions())
            if (A->text() == Caption)
                return A;
        return nullptr;
    };
    for (const TCase& Case : Cases) {
        TOperationsForm* Form = Open(Case.Tab);
        TStringGrid* Grid = Form->*Case.Grid;
        // Without a column of its own in the case, the grid's second shown column.
        QString Column = Case.Column;
        // The search starts at column 1, so the leftmost column is never picked, and it skips
        // hidden columns and those without a heading. It stops as soon as a heading has been
        // found.
        for (int C = 1, Seen = 0; Column.isEmpty() && C < Grid->AllColCount(); ++C)
            if (!Grid->IsHiddenColumn(C) && !Grid->Cells(C, 0).isEmpty() && ++Seen == 1)
                Column = Grid->Cells(C, 0);
        SCOPED_TRACE(Grid->objectName().toStdString() + " " + Column.toStdString());
        ASSERT_TRUE(Shown(Grid, Column));
        QAction* Item = MenuItem(Grid, Column);
        ASSERT_TRUE(Item);
        ASSERT_TRUE(Item->isChecked());
        // Triggering the item flips its tick, so the assertion before it matters: on a column
        // already hidden this would show it.
        Item->trigger();
        ASSERT_FALSE(Shown(Grid, Column));
        Form->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        TOperationsForm* Again = Open(Case.Tab);
        TStringGrid* After = Again->*Case.Grid;
        EXPECT_FALSE(Shown(After, Column));
        // New rows keep it hidden too.
        Again->RefreshOnMessage(113);
        EXPECT_FALSE(Shown(After, Column));
        // The menu offers it back.
        QAction* Back = MenuItem(After, Column);
        ASSERT_TRUE(Back);
        EXPECT_FALSE(Back->isChecked());
        Back->trigger();
        EXPECT_TRUE(Shown(After, Column));
        Again->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OperationsReport, GeneralReportColumnsTakenOutComeBackAtTheirPlaceWithTheirRows) {
    TOperationsForm* Form = Open();
    TStringGrid* G = Form->GeneralReportGrd;
    auto* Columns = G->PopupMenu->findChild<QMenu*>(QStringLiteral("ColumnsMenu"));
    ASSERT_TRUE(Columns);
    // Reads the headings from left to right, hidden columns included, so comparing two such lists
    // checks the presence and the order of the columns together.
    const auto Heads = [G] {
        QStringList H;
        for (int C = 0; C < G->AllColCount(); ++C)
            H << G->Cells(C, 0);
        return H;
    };
    const auto Item = [Columns](const QString& Caption) -> QAction* {
        Q_EMIT Columns->aboutToShow();
        for (QAction* A : Columns->actions())
            if (A->text() == Caption)
                return A;
        return nullptr;
    };
    const QStringList Before = Heads();
    // More than six columns, so that the column at index 5 has at least one after it. Otherwise
    // being put back in its place and being put at the end would look the same.
    ASSERT_GT(Before.size(), 6);
    const QString Early = Before[2], Late = Before[5];
    const QString EarlyCell = Cell(G, Early, 1), LateCell = Cell(G, Late, 1);
    const Qt::Alignment LateAlignment = G->Alignments(5, 0) & Qt::AlignHorizontal_Mask;
    // The list offers the commission the window took out, unticked.
    ASSERT_TRUE(Item(cWCTTradePositionsFormCommission));
    EXPECT_FALSE(Item(cWCTTradePositionsFormCommission)->isChecked());

    for (const QString& Caption : {Early, Late}) {
        QAction* A = Item(Caption);
        ASSERT_TRUE(A && A->isChecked()) << Caption.toStdString();
        A->trigger();
        // The column is gone from the grid and not merely hidden, so putting it back means
        // building it again, with its heading, alignment and cells.
        EXPECT_EQ(GetColumnIndexByCaption(G, Caption), -1) << Caption.toStdString();
    }
    EXPECT_EQ(G->AllColCount(), Before.size() - 2);
    // The later one first: each lands before the next listed column shown, not at the end.
    for (const QString& Caption : {Late, Early}) {
        QAction* A = Item(Caption);
        ASSERT_TRUE(A && !A->isChecked()) << Caption.toStdString();
        A->trigger();
    }
    EXPECT_EQ(Heads(), Before);
    EXPECT_EQ(G->Alignments(5, 0) & Qt::AlignHorizontal_Mask, LateAlignment);
    // Row 1 is compared because a column put back has lost its cells: they have to be filled again
    // from the operation of that row.
    EXPECT_EQ(Cell(G, Early, 1), EarlyCell);
    EXPECT_EQ(Cell(G, Late, 1), LateCell);
}

// A language file of the program folder of a temporary directory, loaded; English again after.
class TLanguageSwitch {
public:
    // Only writes the language file and points the program folder at it. The captions stay English
    // until Load is called, so a test can open its window in English first and change the language
    // afterwards.
    explicit TLanguageSwitch(const QList<std::pair<QString, QString>>& Pairs) {
        QDir(Dir.path()).mkpath(QStringLiteral("Languages"));
        QDir(Dir.path()).mkpath(QStringLiteral("Config"));
        SetProgramFolder(Dir.path());
        QFile F(QDir(Dir.path()).filePath(QStringLiteral("Languages/de.ulng")));
        F.open(QIODevice::WriteOnly);
        // The file begins with the UTF-8 byte order mark. Each entry then takes two lines, the key
        // with an equals sign and the text after one; cMFReport becomes "cMFReport=" followed by
        // "=Bericht".
        QByteArray Bytes("\xEF\xBB\xBF");
        for (const auto& [Key, Text] : Pairs)
            Bytes += (Key + QStringLiteral("=\r\n=") + Text + QStringLiteral("\r\n")).toUtf8();
        F.write(Bytes);
    }
    void Load() {
        CurrLang = QStringLiteral("de");
        LoadLanguage(CurrLang);
    }
    // Static, so a test can go back to English in the middle of a run while its language file
    // still exists for a later Load.
    static void English() {
        CurrLang = QStringLiteral("en");
        LoadLanguage(QStringLiteral("default"));
    }
    // The captions are process-wide, so English is restored for the tests that follow. The folder
    // setting is cleared in this body, before the member Dir is destroyed and the temporary
    // directory removed with it, so it does not keep naming a deleted folder.
    ~TLanguageSwitch() {
        English();
        SetProgramFolder(QString());
    }

private:
    QTemporaryDir Dir;
};

TEST_F(OperationsReport, ALanguageChangeRetitlesTheWindowAndKeepsItsColumnsPeriodAndRows) {
    TLanguageSwitch German({{"cMFReport", "Bericht"},
                            {"cOFGeneralReport", "Gesamtbericht"},
                            {"cOFTradeOperation", "Handel"},
                            {"cICPeriod", "Zeitraum"},
                            {"cMFDownload", "Laden"},
                            {"cPDT3month", "Letzte 3 Monate"},
                            {"cPDTEnter", "Wählen"},
                            {"cWCTOperationNumberOperation", "Nummer"},
                            {"cWCTTradePositionsFormSwap", "Tausch"}});
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    TStringGrid* Trade = Form->HistoryOperationGrd;
    // Hidden by hand before the change, to tell it apart from the commission, which is hidden by
    // default. Both have to survive the new headings.
    Trade->HideColumn(GetColumnIndexByCaption(Trade, cWCTTradePositionsFormSwap));
    Form->CmbBxperiod->setCurrentIndex(3);
    const TDateTime Start = Form->StartDate;
    const int Rows = Trade->RowCount();

    // Loading replaces the caption texts only. The open window keeps its old words until
    // ChangeLanguage carries the new ones over.
    German.Load();
    Form->ChangeLanguage();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Bericht #11"));
    EXPECT_EQ(Form->ReportTab->tabText(TOperationsForm::tGeneral), QStringLiteral("Gesamtbericht"));
    EXPECT_EQ(Form->ReportTab->tabText(TOperationsForm::tTrade), QStringLiteral("Handel"));
    EXPECT_EQ(Form->DateLbl->text(), QStringLiteral("Zeitraum:"));
    EXPECT_EQ(Form->LoadBtn->text(), QStringLiteral("Laden"));
    // The period chosen stays chosen, in the new words.
    EXPECT_EQ(Form->CmbBxperiod->currentIndex(), 3);
    EXPECT_EQ(Form->CmbBxperiod->currentText(), QStringLiteral("Letzte 3 Monate"));
    EXPECT_EQ(Form->CmbBxperiod->itemText(5), QStringLiteral("Wählen"));
    EXPECT_EQ(Form->StartDate, Start);
    // New headings over the same rows; the column hidden by hand and the ones hidden by default stay so.
    ASSERT_EQ(Trade->RowCount(), Rows);
    EXPECT_EQ(Cell(Trade, QStringLiteral("Nummer"), 1), QStringLiteral("101"));
    EXPECT_TRUE(Trade->IsHiddenColumn(GetColumnIndexByCaption(Trade, QStringLiteral("Tausch"))));
    // The commission has no entry in the language file, so its heading is still found by the
    // caption in force after the load.
    EXPECT_TRUE(Trade->IsHiddenColumn(GetColumnIndexByCaption(Trade, cWCTTradePositionsFormCommission)));
    EXPECT_FALSE(Trade->IsHiddenColumn(GetColumnIndexByCaption(Trade, cWCTTradePositionsFormProfitByPosition)));
    EXPECT_EQ(GetColumnIndexByCaption(Form->GeneralReportGrd, cWCTTradePositionsFormCommission), -1);
    EXPECT_GE(GetColumnIndexByCaption(Form->GeneralReportGrd, QStringLiteral("Nummer")), 0);
    QApplication::processEvents();
    SavePng(Form, QStringLiteral("report-language"));

    // A range chosen by hand survives the change without asking for it again.
    int Asked = 0;
    Form->PeriodDialog = [&Asked](TDateTime& From, TDateTime& To) {
        // Counts the calls, because selecting item 5 again while the list is refilled could bring
        // the dialog up a second time.
        ++Asked;
        // From 2 to 4 December the account has one trade, 102 of the 3rd. Trade 101 of the 1st and
        // 104 of the 5th fall outside, and 103 of the 4th belongs to the other account.
        From = Day(2026, 12, 2, 0);
        To = Day(2026, 12, 4, 0);
        return true;
    };
    Form->CmbBxperiod->setCurrentIndex(5);
    ASSERT_EQ(Asked, 1);
    const QString Range = Form->CmbBxperiod->itemText(5);
    const TDateTime From = Form->StartDate, To = Form->EndDate;
    // The language is the same as before, but the list of periods is still rebuilt. Item 5 has to
    // keep the text of the range and not fall back to its caption.
    Form->ChangeLanguage();
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Form->CmbBxperiod->currentIndex(), 5);
    EXPECT_EQ(Form->CmbBxperiod->itemText(5), Range);
    EXPECT_EQ(Form->StartDate, From);
    EXPECT_EQ(Form->EndDate, To);
    EXPECT_EQ(Trade->RowCount(), 3); // trade 102 and the totals
}

// The manager's column choice (columns taken out of the general report and one added; columns
// hidden in the trade operations and one shown) comes back whichever way the window closed, with or
// without a language change while it was open, over a profile that held every column before.
TEST_F(OperationsReport, TheColumnChoiceIsKeptHoweverTheWindowIsClosedAndAfterALanguageChange) {
    // A name for the failure message and the way of closing. Each way goes through real clicks or
    // keys, so the path a user takes is tested and not just a call to close().
    struct TWay {
        const char* Name;
        std::function<void(TOperationsForm*)> Close;
    };
    const TWay Ways[] = {
        {"Close", [](TOperationsForm* F) { ClickThroughWindow(F->CancelBtn); }},
        {"Esc", [](TOperationsForm* F) { KeyThroughWindow(F->HistoryOperationGrd, Qt::Key_Escape); }},
        {"the frame's cross",
         [](TOperationsForm* F) {
             // The cross belongs to the drawn frame and is found by its object name. A failed
             // assertion here leaves only this lambda; the window then stays open and the caller's
             // check reports it.
             auto* Cross = F->findChild<QAbstractButton*>(QStringLiteral("WindowCloseButton"));
             ASSERT_TRUE(Cross);
             ClickThroughWindow(Cross);
         }},
    };
    TLanguageSwitch German({{"cWCTTradePositionsFormSwap", "Tausch"},
                            {"cWCTTradePositionsFormCommission", "Provision"},
                            {"cWCTOperationOperationType", "Typ"},
                            {"cWCTBalance", "Saldo"}});
    // Swap, Take Profit, Type, Balance and Sum/Margin go; Commission, out by default, comes in.
    const QList<int> Out = {35, 71, 16, 188, 287};
    const int Commission = 34, Profit = 37;
    // The heading cell's object holds the column's number, which does not change with the
    // language. Comparing numbers lets the same expected list serve before and after a language
    // change.
    const auto HeadIDs = [](TStringGrid* G) {
        QList<int> IDs;
        for (int C = 0; C < G->AllColCount(); ++C)
            IDs << G->Objects(C, 0).toInt();
        return IDs;
    };
    // Sorted, because these columns are compared as a set and not by their position.
    const auto HiddenIDs = [](TStringGrid* G) {
        QList<int> IDs;
        for (int C = 0; C < G->AllColCount(); ++C)
            if (G->IsHiddenColumn(C))
                IDs << G->Objects(C, 0).toInt();
        std::sort(IDs.begin(), IDs.end());
        return IDs;
    };
    // Ticks or unticks the column in the grid's column menu, as the manager does.
    const auto Choose = [](TStringGrid* G, int ID) {
        auto* Columns =
            G->PopupMenu ? G->PopupMenu->findChild<QMenu*>(QStringLiteral("ColumnsMenu")) : nullptr;
        ASSERT_TRUE(Columns);
        Q_EMIT Columns->aboutToShow();
        QAction* Item = nullptr;
        for (QAction* A : Columns->actions())
            if (A->text() == GetColumnCaption(ID))
                Item = A;
        ASSERT_TRUE(Item) << GetColumnCaption(ID).toStdString();
        // The one call serves both directions: it takes out a column that is shown and brings in
        // one that is not. The item was found by the caption in the current language.
        Item->trigger();
    };
    const auto Closed = [](TOperationsForm* Form, const TWay& Way) {
        const QPointer<TOperationsForm> Alive = Form;
        // Keys and clicks are delivered reliably only to a shown and active window, so the window
        // is activated and waited for before it is closed.
        Form->activateWindow();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        Way.Close(Form);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The guarded pointer must be null after the deferred deletions. A way of closing that
        // only hid the window would fail here.
        ASSERT_FALSE(Alive) << "the window stays";
        EXPECT_TRUE(OperationsForm.isNull());
    };
    // Three ways of closing, each with and without a language change, make six rounds.
    for (const bool LanguageChange : {false, true})
        for (const TWay& Way : Ways) {
            SCOPED_TRACE(std::string(Way.Name) + (LanguageChange ? ", language changed" : ""));
            // The previous round may have ended in German. Going back to English before any window
            // opens makes each round begin with the same headings.
            TLanguageSwitch::English();
            // Removes what the previous round saved, so its choice cannot pass for the one made in
            // this round. A section that is not there gives null, and deleting null does nothing.
            for (const char* Section :
                 {"TOperationsForm", "SetingsHistoryPosition", "GeneralReportGrd", "HistoryOperationGrd"})
                delete Profile.FindOptionsSection(QLatin1String(Section));
            // The window was open before: the profile holds every column.
            Open()->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            TOperationsForm* Form = Open(TOperationsForm::tTrade);
            // The expected lists are built from what the window shows by default and not written
            // out in full, so the test states only the changes it makes.
            QList<int> General = HeadIDs(Form->GeneralReportGrd);
            QList<int> Hidden = HiddenIDs(Form->HistoryOperationGrd);
            ASSERT_TRUE(Hidden.contains(Commission));
            // A column that goes is removed from the general report's list but added to the hidden
            // ones of the trade grid, following the different ways the two grids drop a column.
            for (int ID : Out) {
                ASSERT_TRUE(General.contains(ID)) << ID;
                General.removeAll(ID);
                Hidden << ID;
            }
            // The commission is expected directly before the profit column. The profit column is
            // not among those taken out, so its index can be found.
            General.insert(General.indexOf(Profit), Commission);
            Hidden.removeAll(Commission);
            std::sort(Hidden.begin(), Hidden.end());
            for (int ID : Out + QList<int>{Commission}) {
                Choose(Form->GeneralReportGrd, ID);
                Choose(Form->HistoryOperationGrd, ID);
            }
            // The choice is checked before the window closes, so a later failure points to the
            // saving or loading and not to the menu.
            ASSERT_EQ(HeadIDs(Form->GeneralReportGrd), General);
            ASSERT_EQ(HiddenIDs(Form->HistoryOperationGrd), Hidden);
            if (LanguageChange) {
                German.Load();
                Form->ChangeLanguage();
                EXPECT_GE(GetColumnIndexByCaption(Form->GeneralReportGrd, QStringLiteral("Provision")), 0);
                EXPECT_EQ(HeadIDs(Form->GeneralReportGrd), General);
                EXPECT_EQ(HiddenIDs(Form->HistoryOperationGrd), Hidden);
            }
            Closed(Form, Way);

            TOperationsForm* Again = Open(TOperationsForm::tTrade);
            EXPECT_EQ(HeadIDs(Again->GeneralReportGrd), General);
            EXPECT_EQ(HiddenIDs(Again->HistoryOperationGrd), Hidden);
            // The column added is written like the others.
            Again->SetActiveTab(TOperationsForm::tGeneral);
            // The fixture gives its trades no commission, so the cell has to read 0.00. An empty
            // cell would mean that the restored column was added without being filled.
            EXPECT_EQ(Cell(Again->GeneralReportGrd, GetColumnCaption(Commission), 1), QStringLiteral("0.00"));
            Again->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

TEST_F(OperationsReport, ScrollingSidewaysMergesTheTotalsRowAgainFromTheFirstColumnInView) {
    Main.UseOptions = true;
    TOperationsForm* Form = Open(TOperationsForm::tTrade);
    // Made narrow on purpose, so that the columns do not fit and the scroll bar has a range to
    // move in.
    Form->resize(640, 300);
    for (int Tab : {TOperationsForm::tTrade, TOperationsForm::tOptions}) {
        Form->SetActiveTab(Tab);
        QApplication::processEvents();
        TStringGrid* G = Tab == TOperationsForm::tTrade ? Form->HistoryOperationGrd : Form->OptionDealsGrd;
        // Arranged by hand, the columns are wider than the window.
        (Tab == TOperationsForm::tTrade ? Form->TradeItems : Form->OptionItems).AutoArrange->trigger();
        // Equal fixed widths, set after automatic arranging has been switched, bring the grid well
        // beyond the window's width on any font.
        for (int D = 0; D < G->ColCount(); ++D)
            G->SetColWidths(D, 110);
        QApplication::processEvents();
        const int Row = G->RowCount() - 1;
        // The text and its coloured parts are kept from before the scroll, because the merge is
        // built anew at another column and has to bring both along.
        const QString Totals = TotalsText(G);
        const QVector<THighlight> Sums = G->Cell(FirstVisibleScrolledColumn(G), Row).Highlights;
        ASSERT_FALSE(Totals.isEmpty()) << Tab;
        ASSERT_FALSE(Sums.isEmpty()) << Tab;
        ASSERT_GT(G->horizontalScrollBar()->maximum(), 2) << Tab;
        // Half of the range is at least 1, as the maximum was asserted to be above 2. The check
        // that follows makes sure the first column in view has really changed, without which the
        // test would prove nothing.
        G->horizontalScrollBar()->setValue(G->horizontalScrollBar()->maximum() / 2);
        QApplication::processEvents();
        const int First = FirstVisibleScrolledColumn(G);
        ASSERT_GT(First, 0) << Tab;
        // BaseCell gives the cell where a merge begins. Asked for the last column it has to answer
        // with the first one in view, and the width then covers all columns from there: 16 if the
        // grid had 20 and began at 4.
        EXPECT_EQ(G->BaseCell(G->AllColCount() - 1, Row).x(), First) << Tab;
        EXPECT_EQ(G->CellSpan(First, Row).width(), G->AllColCount() - First) << Tab;
        EXPECT_EQ(G->Cells(First, Row), Totals) << Tab;
        // The coloured profit keeps its colour; the data rows stay unmerged.
        ASSERT_EQ(G->Cell(First, Row).Highlights.size(), Sums.size()) << Tab;
        EXPECT_EQ(G->Cell(First, Row).Highlights[0].Color, Sums[0].Color) << Tab;
        // The row above is an ordinary data row. A merge left over or put one row too high would
        // show here.
        EXPECT_FALSE(G->IsMergedCell(First, Row - 1)) << Tab;
        SavePng(Form, QStringLiteral("report-scrolled-%1").arg(Tab));
        // Back to the left edge: the row starts at the first column again.
        G->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        EXPECT_EQ(G->BaseCell(G->AllColCount() - 1, Row).x(), FirstVisibleScrolledColumn(G)) << Tab;
    }
}

// --- The closed-trade editor ---

class ChangeOperation : public OperationsReport {
protected:
    // Builds the editor's input from a trade in the model. The values are copied at the time of
    // the call, so a test has to alter the trade first. The number must belong to an existing
    // trade, as the result of the lookup is used at once. Fields not copied here, such as the
    // swap, keep their defaults.
    TDealParams ParamsOf(int ID) {
        const TDeal* D = Main.OwnData.DealByID(ID);
        TDealParams P;
        P.OperationID = D->ID;
        P.TraderID = D->TraderID;
        P.SymbolName = D->SymbolName;
        P.OperationType = D->OperationType;
        P.Volume = D->Volume;
        P.Margin = D->Margin;
        P.OpenDateTime = D->OpenDate;
        P.CloseDateTime = D->CloseDate;
        P.OpenPrice = D->OpenPrice;
        P.ClosePrice = D->ClosePrice;
        P.QuoteClosePrice = D->QuoteClosePrice;
        P.DepositClosePrice = D->DepositClosePrice;
        P.TypeOfClosure = D->TypeOfClosure;
        P.Profit = D->Profit;
        return P;
    }
    // Returns the parameters of a recorded request in the order they are sent. The list is filled
    // in on a copy, so the recorded message is not altered. In the trade request the tests read 0
    // as the number, 2 as the volume, 9 as the swap, 10 as the close type and the last as the
    // margin or amount. Without such a request the list is empty.
    QVariantList Values(int Code) const {
        QVariantList Result;
        if (TCallbackedMessage* M = Main.Requests.Find(Code)) {
            std::unique_ptr<TBaseMessage> Copy = M->Request()->CopyMessage();
            Copy->AddParametersInList();
            for (const TParameter& P : Copy->ListParameters)
                Result << P.Value;
        }
        return Result;
    }
};

TEST_F(ChangeOperation, ANewTradeStartsEmptyAndStopsAtTheOpenPrice) {
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, NewOperationParams(cAccount, Main.ServerTime));
    QApplication::processEvents();
    EXPECT_EQ(Form->windowTitle(), cTOAddOperation);
    EXPECT_EQ(Form->SymbolCmb->currentIndex(), -1);
    EXPECT_FALSE(Form->RecommendedProfitEdt->isVisible());
    // A new trade proposes a conversion price of 1, the value that leaves a profit unconverted.
    EXPECT_DOUBLE_EQ(Form->QuoteClosePriceFse->FloatValue(), 1);
    SavePng(Form, QStringLiteral("closed-trade-new"));
    // With nothing filled in, the save stops at the open price and sends nothing. The notice names
    // the field, so the order of the checks is part of what is tested.
    Form->ChangeBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cTOOpenPrice + QStringLiteral(": ") +
                            cMFInvalidParameter));
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
}

TEST_F(ChangeOperation, WhatTheEditorCannotOfferIsKeptOnSave) {
    // A trade closed at the contract expiration, of a volume finer than a new trade may have.
    Main.OwnData.DealByID(104)->Volume = 0.005;
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(104));
    QApplication::processEvents();
    QString Expiration;
    CloseTypeText(212, Expiration);
    EXPECT_EQ(Form->TypeOfClosureCmb->currentText(), Expiration);
    // Three decimals have to be shown although a typed volume may have two; shown as 0.01 or 0.00
    // the volume would be altered by a save that touched nothing.
    EXPECT_EQ(ReadNumber(Form->VolumeEdt->text()), 0.005);
    EXPECT_TRUE(Form->RecommendedProfitEdt->isVisible());
    SavePng(Form, QStringLiteral("closed-trade-modify"));
    // The answer handler's refresh, as it runs for the editor's own answer.
    Main.Handler = [Form](TBaseMessage*, TBaseMessage*, TRequestResult) { Form->RefreshOnMessage(1045); };
    Form->ChangeBtnClick();
    Main.Handler = nullptr;
    ASSERT_EQ(Main.Requests.Codes(), QList<int>{1045});
    const QVariantList V = Values(1045);
    // Positions 0, 2 and 10 are the number, the volume and the close type, all as they were in the
    // model.
    EXPECT_EQ(V.value(0).toInt(), 104);
    EXPECT_DOUBLE_EQ(V.value(2).toDouble(), 0.005);
    EXPECT_EQ(V.value(10).toInt(), 212);
    EXPECT_TRUE(Main.Locked.contains(QStringLiteral("TChangeOperationForm")));
    // Another change's refresh gives back no editor that waits; its own answer does.
    Form->RefreshOnMessage(1045);
    EXPECT_FALSE(Form->ChangeBtn->isEnabled()) << "released by a change not its own";
    TCallbackedMessage* Sent = Main.Requests.Find(1045);
    ASSERT_TRUE(Sent);
    // Runs the callback the editor sent along with its request, as a successful answer would. This
    // is what releases the button, in contrast to the general refresh just before.
    Sent->OnAnswer()(Sent->Request(), nullptr, rrSuccess);
    EXPECT_TRUE(Form->ChangeBtn->isEnabled());
}

// The swap is signed: a lone minus, or any text that is not a number, is neither counted in the
// calculated profit nor sent (it would read as the lowest swap the field allows); the save stops at
// the swap and says why. A number typed is counted and sent as typed.
TEST_F(ChangeOperation, ASwapThatDoesNotReadIsNeitherCountedNorSent) {
    const struct {
        const char* Typed;
        bool Reads;
    } Cases[] = {{"-", false}, {"-2.5", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // The recorded calls, requests and locks are cleared for each case, so a notice or request
        // of the previous one cannot satisfy the checks of this one.
        Main.Calls.clear();
        ForgetSent(Main.Requests);
        Main.Locked.clear();
        TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(104));
        QApplication::processEvents();
        QLineEdit* Swap = Form->SwapEdt->EditText();
        // The old text is selected so that the keys replace it. The keys go to the inner line edit
        // and pass through the field's own handling, which a direct SetText would skip.
        Swap->selectAll();
        QTest::keyClicks(Swap, QString::fromLatin1(C.Typed));
        ASSERT_EQ(Form->SwapEdt->Text(), QString::fromLatin1(C.Typed));
        Form->ChangeBtnClick();
        if (!C.Reads) {
            EXPECT_TRUE(Form->RecommendedProfitEdt->text().isEmpty())
                << Form->RecommendedProfitEdt->text().toStdString();
            // The reason is taken from the same reader the field uses, with five decimals and a
            // sign allowed, so the notice is checked against the actual cause and not against a
            // fixed wording.
            EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cTOSwap + QStringLiteral(": ") +
                                    MoneyFormat::ReadTyped(QString::fromLatin1(C.Typed), 5, true).Reason));
            EXPECT_TRUE(Main.Requests.Codes().isEmpty());
        } else {
            bool Number = false;
            Form->RecommendedProfitEdt->text().toDouble(&Number);
            EXPECT_TRUE(Number) << Form->RecommendedProfitEdt->text().toStdString();
            ASSERT_EQ(Main.Requests.Codes(), QList<int>{1045});
            EXPECT_DOUBLE_EQ(Values(1045).value(9).toDouble(), -2.5);
        }
        Form->close();
        // Deleted at once and not left to the event queue. Destroying a QObject also removes the
        // events still posted to it, so a deferred deletion from the close above cannot reach it
        // afterwards.
        delete Form;
    }
}

// What the manager leaves alone goes out as it was read: the amount of a money account (its field
// shows no decimals) with the volume it stands for, and a trade recorded without margin. What the
// manager changes keeps the rules.
TEST_F(ChangeOperation, FieldsLeftAloneAreSentAsRead) {
    // Pairs of the same margin with and without typing show the rule: a zero that was read is sent
    // as zero, but a zero that was typed is refused.
    const struct {
        const char* Name;
        bool Money;
        double Margin;
        QString TypedMargin; // empty: left alone
        bool Sent;
    } Cases[] = {
        {"MoneyAmountWithCents", true, 110.37, {}, true},
        {"LotsWithoutMargin", false, 0, {}, true},
        {"MoneyWithoutAmount", true, 0, {}, true},
        {"MoneyAmountTyped", true, 110.37, QStringLiteral("200"), true},
        {"MarginTypedToZero", false, 110, QStringLiteral("0"), false},
    };
    for (const auto& C : Cases) {
        Main.Calls.clear();
        ForgetSent(Main.Requests);
        Main.Locked.clear();
        Group->TradingInMoney = C.Money;
        Main.OwnData.DealByID(101)->Margin = C.Margin;
        // Six decimals, far finer than the two a volume field takes. If the editor sent what it
        // displays, or worked the volume out from the amount again, the digits would be lost and
        // the comparison below would fail.
        Main.OwnData.DealByID(101)->Volume = 0.123456;
        TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
        QApplication::processEvents();
        if (!C.TypedMargin.isEmpty())
            Form->MarginEdt->SetText(C.TypedMargin);
        Form->ChangeBtnClick();
        if (!C.Sent) {
            EXPECT_TRUE(Main.Requests.Codes().isEmpty()) << C.Name;
            EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + Form->MarginLbl->text() +
                                    QLatin1Char(' ') + cMFInvalidParameter))
                << C.Name << Main.Calls.join('|').toStdString();
        } else {
            ASSERT_EQ(Main.Requests.Codes(), QList<int>{1045})
                << C.Name << Main.Calls.join('|').toStdString();
            const QVariantList V = Values(1045);
            if (C.TypedMargin.isEmpty()) {
                EXPECT_DOUBLE_EQ(V.value(2).toDouble(), 0.123456) << C.Name;
                EXPECT_DOUBLE_EQ(V.last().toDouble(), C.Margin) << C.Name;
            } else {
                EXPECT_DOUBLE_EQ(V.last().toDouble(), 200) << C.Name;
                // A typed amount of 200 replaces the recorded 110.37, so the volume belonging to
                // the old amount must not be sent with it.
                EXPECT_NE(V.value(2).toDouble(), 0.123456) << C.Name;
            }
        }
        Form->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChangeOperation, ChangedVolumesKeepTheRulesAndFieldErrorsAreReported) {
    // The accepted range for a changed volume runs up to 999.99 in steps of 0.01. 0.005 is refused
    // here because it was entered anew, while a trade that already had it may keep it. Text that
    // is not a number gets the field's own notice and not the one about a wrong volume.
    const struct {
        QString Volume;
        QString Notice; // empty: sent
    } Cases[] = {
        {QStringLiteral("999.99"), QString()},
        {QStringLiteral("1000"), QStringLiteral("Notice 2000 modal: ") + cTFWWrongVolume},
        {QStringLiteral("0.005"), QStringLiteral("Notice 2000 modal: ") + cTFWWrongVolume},
        {QStringLiteral("abc"), QStringLiteral("Notice 1000: ") + cTOVolume + QStringLiteral(" (") + cOFLot +
                                    QStringLiteral("): ") + cMFInvalidParameter},
    };
    for (const auto& C : Cases) {
        Main.Calls.clear();
        ForgetSent(Main.Requests);
        Main.Locked.clear();
        TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
        // Set directly and not typed, because the key filter would keep out letters and a fourth
        // whole digit. This way the check made on saving is tested by itself.
        Form->VolumeEdt->setText(C.Volume);
        Form->ChangeBtnClick();
        if (C.Notice.isEmpty())
            EXPECT_EQ(Main.Requests.Codes(), QList<int>{1045}) << C.Volume.toStdString();
        else {
            EXPECT_TRUE(Main.Called(C.Notice)) << C.Volume.toStdString() << Main.Calls.join('|').toStdString();
            EXPECT_TRUE(Main.Requests.Codes().isEmpty());
        }
        Form->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChangeOperation, TimesMustBeOrderedAndNotAfterTheServerTime) {
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
    // The close is set to the very moment of the opening. Equal times are refused too, so the
    // close has to be strictly later, and the notice names the opening time.
    Form->ClosingDateDtp->setDate(Form->OpenDateDtp->date());
    Form->ClosingTimeDtp->setTime(Form->OpenTimeDtp->time());
    Form->ChangeBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + Form->OpenTimeLbl->text() + QLatin1Char(' ') +
                            cMFInvalidParameter));
    Main.Calls.clear();
    // One second past the server time of 18:00:00. The opening is earlier, so the first rule is
    // met and the notice names the closing time instead.
    Form->ClosingDateDtp->setDate(QDate(2026, 12, 10));
    Form->ClosingTimeDtp->setTime(QTime(18, 0, 1));
    Form->ChangeBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + Form->ClosingTimeLbl->text() + QLatin1Char(' ') +
                            cMFInvalidParameter));
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
}

// Typing into an edit as the manager does: the text and caret set, then the keys. "^V" pastes
// Clip, "<Del>" is the Delete key.
void Type(QLineEdit* Edit, const QString& Text, int Caret, const QString& Keys, const QString& Clip = QString()) {
    // The starting text is set directly, past the key filter, so a case can begin from any state.
    // A negative caret means the end of the text.
    Edit->setText(Text);
    Edit->setCursorPosition(Caret < 0 ? int(Text.size()) : Caret);
    if (Keys == QLatin1String("^V")) {
        // The clipboard is shared by the process, so the text is put there immediately before the
        // paste that reads it.
        QGuiApplication::clipboard()->setText(Clip);
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    } else if (Keys == QLatin1String("<Del>")) {
        QTest::keyClick(Edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(Edit, Keys);
    }
}

void Type(TKELMSpinEdit* Edit, const QString& Text, int Caret, const QString& Keys, const QString& Clip = QString()) {
    // The field may write the text in its own form. That form is read back and used as the
    // starting text, so the caret position of a case counts in what the field really shows.
    Edit->SetText(Text);
    Type(Edit->EditText(), Edit->Text(), Caret, Keys, Clip);
}

// The proposed profit converts the price difference as a position's profit does: 0.1 lot of
// 100,000 moved 0.0025 is 25 in the quote money, then the rate of the conversion prices
// (quote 1.25, deposit 0.8) by where the quote and the deposit currency stand in their pairs.
TEST_F(ChangeOperation, TheProposedProfitConvertsAsAPositionsProfit) {
    // Serves only as the pair of the quote currency in the cases that need one. Its own price
    // plays no part, since the trade's recorded conversion prices are used.
    auto* Cross = new TSymbol;
    Cross->SetSymbolName(QStringLiteral("USDCHF"));
    Cross->SetLastQuote(0.9, 0.90008);
    Main.OwnData.Symbols()->Add(Cross);
    TSymbol* EurUsd = Main.OwnData.Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    // A quote location of 1 multiplies by the quote price and 0 divides by it; for the deposit it
    // is the other way round. So 1 and 1 give 25 * 1.25 / 0.8 = 39.0625, shown as 39.06. In the
    // mixed cases the two prices cancel out, because 1.25 * 0.8 is 1.
    const struct {
        int Deal; // 101 a buy, 102 a sell, both opened at 1.1 and closed at 1.1025
        bool QuoteSymbol;
        int QuoteLocation, DepositLocation;
        const char* Expected;
    } Cases[] = {
        {101, false, 1, 1, "39.06"},                              // 25 * 1.25 / 0.8
        {102, false, 1, 1, "-39.06"},                             // a sell loses what a buy wins
        {101, true, 0, 0, "16.00"},                               // 25 * 0.8 / 1.25
        {102, true, 0, 0, "-16.00"},  {101, true, 0, 1, "25.00"}, // 25 / (1.25 * 0.8)
        {101, true, 1, 0, "25.00"},                               // 25 * 1.25 * 0.8
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Deal << " " << C.QuoteLocation << C.DepositLocation);
        EurUsd->QuoteSymbol = C.QuoteSymbol ? Cross : nullptr;
        EurUsd->QuoteSymbolLocation = C.QuoteLocation;
        Group->DepositLocation = C.DepositLocation;
        TDeal* D = Main.OwnData.DealByID(C.Deal);
        // Two different prices, neither of them 1, so that using the wrong one or turning a
        // division round changes the result.
        D->QuoteClosePrice = 1.25;
        D->DepositClosePrice = 0.8;
        TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(C.Deal));
        QApplication::processEvents();
        ASSERT_TRUE(Form->RecommendedProfitEdt->isVisible());
        EXPECT_EQ(Form->RecommendedProfitEdt->text(), QString::fromLatin1(C.Expected));
        // The next case needs an editor built from the changed symbol, group and trade, so this
        // one is removed first.
        delete Form;
        QApplication::processEvents();
    }
}

TEST_F(ChangeOperation, TheVolumeTakesOnlyAVolumeOfItsStep) {
    const struct {
        QString Text;
        QString Keys;
        QString Clip;
        QString Expected;
    } Cases[] = {
        {"", "12", "", "12"},
        {"999", "9", "", "999"},      // the whole part stays below 1000
        {"", "a-x", "", ""},          // no letters, no sign
        {"5", ".25", "", "5.25"},     // the separator brings its zeros, the decimals are typed over
        {"5.25", "7", "", "5.25"},    // no third decimal
        {"", "^V", "1.5", "1.5"},     // a volume pastes
        {"", "^V", "1.555", ""},      // a finer one does not
        {"", "^V", "abc", ""},
    };
    // One editor serves all the cases, as Type replaces the whole text before sending its keys.
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
    for (const auto& C : Cases) {
        Type(Form->VolumeEdt, C.Text, -1, C.Keys, C.Clip);
        EXPECT_EQ(Form->VolumeEdt->text(), C.Expected) << C.Text.toStdString() << " + " << C.Keys.toStdString();
    }
}

TEST_F(ChangeOperation, MoneyFieldsKeepTheirRangeAndTheCommissionTypesItsDecimalsOver) {
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
    QApplication::processEvents();
    // The Delete cases have the caret at 7, right before the separator. Removing it would join the
    // digits, 1234567.00 becoming 123456700 and 1000000.5 becoming 10000005, so the text is left
    // alone. With 10000000.00 and the caret at 9, a typed 5 would give 10000000.50, above the
    // maximum, and is dropped.
    const struct {
        TKELMSpinEdit* Field;
        QString Text;
        int Caret;
        QString Keys;
        QString Expected;
    } Cases[] = {
        {Form->CommissionEdt, "12.34", 3, "5", "12.54"},                 // over the next decimal
        {Form->CommissionEdt, "12.34", 3, "56", "12.56"},
        {Form->CommissionEdt, "12.34", 5, "5", "12.345"},                // kept as typed, refused when read
        {Form->CommissionEdt, "12.34", 1, "7", "172.34"},                // the whole part takes digits
        {Form->CommissionEdt, "10000000.00", 9, "5", "10000000.00"},     // at the maximum nothing is typed over
        {Form->CommissionEdt, "1234567.00", 7, "<Del>", "1234567.00"},   // a Delete leaving the range
        {Form->SwapEdt, "12.5", -1, "3", "12.53"},
        {Form->SwapEdt, "-9999999.5", 1, "9", "-99999999.5"},            // kept as typed, refused when saved
        {Form->SwapEdt, "1000000.5", 7, "<Del>", "1000000.5"},           // a Delete leaving the range
        {Form->ProfitFSE, "12", -1, "-", "-12"},                         // the minus turns the sign
        {Form->ProfitFSE, "-12", 0, "-", "12"},
        {Form->BonusFSE, "1.5", -1, ".", "1.5."},                        // a second separator, refused when read
    };
    for (const auto& C : Cases) {
        Type(C.Field, C.Text, C.Caret, C.Keys);
        EXPECT_EQ(C.Field->Text(), C.Expected)
            << C.Field->objectName().toStdString() << ": " << C.Text.toStdString() << " + " << C.Keys.toStdString();
    }
    // The last case left the bonus as "1.5.", which typing allows but reading refuses. The profit
    // was left as "12" and has nothing to refuse. The editor relies on this difference when it
    // saves.
    EXPECT_FALSE(Form->BonusFSE->TypedAmountRefusal().isEmpty());
    EXPECT_TRUE(Form->ProfitFSE->TypedAmountRefusal().isEmpty());
}

TEST_F(ChangeOperation, AClickOnAnEmptyStopFillsInTheBid) {
    TChangeOperationForm* Form = ShowChangeOperationForm(&Owner, Main, ParamsOf(101));
    QApplication::processEvents();
    // A value of 0 counts as an empty stop and takes the symbol's bid of 1.1. The third case
    // clicks a stop of 1.2, which must not be overwritten.
    const struct {
        TKELMSpinEdit* Field;
        double Before, After;
    } Cases[] = {
        {Form->TakeProfitFse, 0, 1.1},
        {Form->StopLossFse, 0, 1.1},
        {Form->TakeProfitFse, 1.2, 1.2}, // a stop already set stays
    };
    for (const auto& C : Cases) {
        C.Field->SetFloatValue(C.Before);
        QTest::mouseClick(C.Field->EditText(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(C.Field->FloatValue(), C.After) << C.Field->objectName().toStdString();
    }
    EXPECT_TRUE(Form->ChangeBtn->isEnabled());
    Form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without a known symbol there is no bid to take.
    TChangeOperationForm* New = ShowChangeOperationForm(&Owner, Main, NewOperationParams(cAccount, Main.ServerTime));
    QApplication::processEvents();
    // A new trade has no symbol chosen yet, so the click has no price to offer and the stop stays
    // at 0.
    QTest::mouseClick(New->StopLossFse->EditText(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(New->StopLossFse->FloatValue(), 0);
}

// --- The option deal editor ---

TEST_F(ChangeOperation, OptionDealFieldsKeepTheirMaximaAndDecimals) {
    TModifyOptionDealFrm* Form = ShowModifyOptionDealForm(&Owner, Main, 701, cAccount);
    QApplication::processEvents();
    // Two kinds of fields meet here. The money fields keep whatever is typed and leave the refusal
    // to the reading, while the price fields drop a key at once: decimals beyond the seventh, or a
    // digit that would take 9999999 to 99999999.
    const struct {
        TKELMSpinEdit* Field;
        QString Text;
        QString Keys;
        QString Clip;
        QString Expected;
    } Cases[] = {
        {Form->PayoutEdt, "", "12.345", "", "12.345"},               // kept as typed, refused when read
        {Form->PayoutEdt, "", "-5", "", "-5"},                       // kept as typed, refused when read
        {Form->SumSEdt, "", "12a.5", "", "12a.5"},                   // every key kept, refused when read
        {Form->OpenPriceSEdt, "", "1.123456789", "", "1.1234567"},
        {Form->OpenPriceSEdt, "9999999", "9", "", "9999999"},       // above the largest price
        {Form->ClosePriceSEdt, "1.5", "^V", "99999999", "1.5"},     // a paste above it goes back
        {Form->TopBorderPriceSEdt, "", "^V", "1.25", "1.25"},
    };
    for (const auto& C : Cases) {
        Type(C.Field, C.Text, -1, C.Keys, C.Clip);
        EXPECT_EQ(C.Field->Text(), C.Expected)
            << C.Field->objectName().toStdString() << ": " << C.Text.toStdString() << " + " << C.Keys.toStdString();
    }
    // A setting's symbol leaves the prices fewer decimals: the next key cuts the text to them.
    Form->OpenPriceSEdt->SetText(QStringLiteral("1.1234567"));
    Form->OpenPriceSEdt->SetPrecision(5);
    // Lowering the precision does not touch the text by itself; the key press does. The digits are
    // cut and not rounded, as rounding 1.1234567 to five decimals would give 1.12346.
    QTest::keyClick(Form->OpenPriceSEdt->EditText(), Qt::Key_End);
    EXPECT_EQ(Form->OpenPriceSEdt->Text(), QStringLiteral("1.12345"));
}

// The payout is money: typed in any locale it is sent to the cent, or refused with its reason.
TEST_F(ChangeOperation, AnOptionDealsPayoutTypedInAnyLocaleIsSentToTheCentOrRefused) {
    const QLocale Was;
    for (const char* Locale : {"en_US", "de_DE", "fr_FR", "C"}) {
        QLocale::setDefault(QLocale(QLatin1String(Locale)));
        for (const char* Text : {"25.50", "25,50", "1,000.25", "1.000,25", "0.01", "2500,50"}) {
            SCOPED_TRACE(std::string(Text) + " in " + Locale);
            // The expected outcome comes from the money reader under the same locale, since the
            // same text may be an amount in one locale and be refused in another. The editor has
            // to agree with it in both cases.
            const MoneyFormat::TTypedAmount Expected = MoneyFormat::ReadTyped(QLatin1String(Text), 2);
            TModifyOptionDealFrm* Form = ShowModifyOptionDealForm(&Owner, Main, 701, cAccount);
            ASSERT_TRUE(Form);
            QApplication::processEvents();
            // Each round starts with no recorded request, so an accepted payout must give exactly
            // one and a refused one none.
            ForgetSent(Main.Requests);
            Type(Form->PayoutEdt, QString(), -1, QLatin1String(Text));
            EXPECT_EQ(Form->PayoutEdt->Text(), QLatin1String(Text)) << "every key kept";
            Form->ChangeBtnClick();
            if (Expected.Ok) {
                EXPECT_EQ(Main.Requests.Codes(), QList<int>{1110});
                EXPECT_DOUBLE_EQ(Form->Deal().Payout, Expected.Value);
            } else {
                EXPECT_TRUE(Main.Requests.Codes().isEmpty()) << "nothing sent";
                // The notice names the field by its label without the label's last character,
                // followed by the reader's own reason.
                EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + Form->PayoutLbl->text().chopped(1) +
                                        QLatin1Char(' ') + Expected.Reason));
            }
            Form->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QLocale::setDefault(Was);
}

TEST_F(ChangeOperation, OptionDealEditorChangesAKnownDealAndRefusesAGoneOne) {
    TModifyOptionDealFrm* Form = ShowModifyOptionDealForm(&Owner, Main, 701, cAccount);
    ASSERT_TRUE(Form);
    QApplication::processEvents();
    EXPECT_EQ(Form->windowTitle(), cTOModifyOptionDeal);
    EXPECT_EQ(Form->OptionCmb->currentText(), QStringLiteral("Turbo"));
    EXPECT_EQ(Form->OptionDirectionCmb->count(), 2);
    // Nothing has been changed yet, so there is nothing to save. Setting another payout below is
    // what enables the button.
    EXPECT_FALSE(Form->ChangeBtn->isEnabled());
    SavePng(Form, QStringLiteral("option-deal-modify"));
    Form->PayoutEdt->SetFloatValue(150);
    EXPECT_TRUE(Form->ChangeBtn->isEnabled());
    Form->ChangeBtnClick();
    ASSERT_EQ(Main.Requests.Codes(), QList<int>{1110});
    // The deal as the editor would send it. The number, direction and sum were not touched and
    // have to come through unchanged beside the new payout.
    const TOptionDeal Sent = Form->Deal();
    EXPECT_EQ(Sent.ID, 701);
    EXPECT_EQ(Sent.Direction, odLowClassic);
    EXPECT_EQ(Sent.InvestmentSum, 100);
    Form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A deal the model no longer holds: a notice, no editor, no request.
    Main.OwnData.OptionDeals.clear();
    // The earlier change request is forgotten first, otherwise the final check for no requests
    // could not hold.
    ForgetSent(Main.Requests);
    // The caller gets null and has to be ready for it; the notice is the only sign that the deal
    // is gone.
    EXPECT_EQ(ShowModifyOptionDealForm(&Owner, Main, 701, cAccount), nullptr);
    EXPECT_FALSE(Main.CallsOf(QStringLiteral("Notice 3000: ")).isEmpty());
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
}

TEST_F(ChangeOperation, ANewOptionDealStopsAtTheCloseTimeAndAtASumBeyondItsRange) {
    // A number of -1 asks for a new deal. The title and, at the end, the request code 1119 differ
    // from those of a change, which sends 1110.
    TModifyOptionDealFrm* Form = ShowModifyOptionDealForm(&Owner, Main, -1, cAccount);
    QApplication::processEvents();
    EXPECT_EQ(Form->windowTitle(), cTOAddOptionDeal);
    SavePng(Form, QStringLiteral("option-deal-new"));
    // The prices are filled in so that the save gets as far as the closing time, which is then the
    // first thing refused.
    Form->OpenPriceSEdt->SetFloatValue(1.1);
    Form->ClosePriceSEdt->SetFloatValue(1.2);
    Form->ChangeBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMFInvalidValue + QLatin1Char(' ') + cTOClosingTime));
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
    // An hour between opening and closing satisfies the time check, so the next refusal can only
    // concern the sum.
    Form->OpenTimeDtp->setTime(QTime(10, 0));
    Form->ClosingTimeDtp->setTime(QTime(11, 0));
    // A sum the request could not carry is refused, never cut to the largest one.
    Form->SumSEdt->SetText(QStringLiteral("99999999999"));
    Form->ChangeBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMFInvalidValue + QLatin1Char(' ') +
                            Form->SumLbl->text().chopped(1)));
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
    // The same editor accepts a sum within the range after two refusals, so a refused save leaves
    // it usable and the other fields as they were.
    Form->SumSEdt->SetText(QStringLiteral("10000"));
    Form->ChangeBtnClick();
    EXPECT_EQ(Main.Requests.Codes(), QList<int>{1119});
    EXPECT_EQ(Form->Deal().InvestmentSum, 10000);
}

} // namespace
