// The account report of a demo account, logged in at the demo peer: every tab with its totals; a
// closed trade and an option deal added, changed and deleted from the report's menus; the chosen
// trade recovered to a position.

#include "main/parts/MainMenus.h"
#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/ChangeOperation.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/Operations.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>

namespace {

class OperationsDemoTest : public MainAccountsTest {
protected:
    // Answers the next question of the main window with OK.
    void AnswerNextQuestion() {
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, Poll, [Poll] {
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
                Poll->deleteLater();
                Q->done(TSystemMessageForm::mrOk);
            }
        });
        Poll->start(20);
    }
    int DealsOf(int Account) {
        int N = 0;
        const Structure::TDeals* Deals = Main->Session().Data->Deals();
        for (int I = 0; I < Deals->Count(); ++I)
            N += Deals->Pattern(I)->TraderID == Account;
        return N;
    }
    // An account of the demo with at least two deals (and a deposit when asked), its report window
    // opened from the menu and asked to load; none when there is none.
    std::pair<int, TOperationsForm*> OpenReportOfAccountWithDeals(bool WithDeposit) {
        const int Account = Peer->WithData([WithDeposit](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.Deals.size() >= 2 && (!WithDeposit || !A.Deposits.empty()))
                    return A.ID;
            return -1;
        });
        if (Account < 0 ||
            !PumpUntil([&] { return Main->Session().Data->MainFilter()->GetTraderByID(Account) != nullptr; }))
            return {Account, nullptr};
        Main->PageContext().SetCurrentTraderID(Account);
        Main->Menus->AClientOperation->trigger();
        TOperationsForm* Form = OperationsForm;
        if (Form)
            Form->LoadBtn->click();
        return {Account, Form};
    }
    int OptionDealsOf(int Account) {
        int N = 0;
        for (const TOptionDeal& D : Main->Session().Data->OptionDeals)
            N += D.TraderID == Account;
        return N;
    }
    // The row of the trade grid holding the trade.
    static int RowOf(TStringGrid* G, int ID) {
        const int Col = GetColumnIndexByCaption(G, cWCTOperationNumberOperation);
        for (int Row = 1; Row < G->RowCount(); ++Row)
            if (G->Cells(Col, Row) == QString::number(ID))
                return Row;
        return -1;
    }
};

// Under "Auto arrange" the profit columns of the general report and the trades take the room of
// the unit they show now: switched to points and back to money, every profit in view reads whole.
TEST_F(OperationsDemoTest, AProfitSwitchedToAnotherUnitReadsWhole) {
    ASSERT_TRUE(LoginToDemo());
    const auto [Account, Form] = OpenReportOfAccountWithDeals(false);
    ASSERT_GT(Account, 0);
    ASSERT_TRUE(Form);
    ASSERT_TRUE(PumpUntil([&] { return DealsOf(Account) >= 2 && Form->LoadBtn->isEnabled(); }));
    const struct {
        int Tab;
        TStringGrid* Grid;
        TOperationsForm::TMenuItems& Items;
    } Cases[] = {{TOperationsForm::tGeneral, Form->GeneralReportGrd, Form->GeneralItems},
                 {TOperationsForm::tTrade, Form->HistoryOperationGrd, Form->TradeItems}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Tab);
        Form->SetActiveTab(C.Tab);
        Pump(50);
        ASSERT_TRUE(C.Items.AutoArrange && C.Items.AutoArrange->isChecked());
        const int Profit = GetColumnIndexByCaption(C.Grid, cWCTTradePositionsFormProfitByPosition);
        ASSERT_GE(Profit, 0);
        ASSERT_FALSE(C.Grid->IsHiddenColumn(Profit));
        for (QAction* Unit : {C.Items.Pips, C.Items.Money}) {
            SCOPED_TRACE(Unit->objectName().toStdString());
            Unit->trigger();
            Pump(50);
            int Rows = 0;
            for (int Row = 1; Row < C.Grid->RowCount(); ++Row) {
                // The totals rows are one merged cell.
                if (C.Grid->IsMergedCell(Profit, Row))
                    continue;
                ++Rows;
                EXPECT_EQ(C.Grid->ShownText(Profit, Row).toStdString(),
                          C.Grid->Cells(Profit, Row).toStdString())
                    << "row " << Row;
            }
            EXPECT_GE(Rows, 2);
        }
    }
    SavePicture(Form, QStringLiteral("report-trades-money-after-points"));
}

TEST_F(OperationsDemoTest, ReportTabsEditorsAndRecovery) {
    ASSERT_TRUE(LoginToDemo());
    const auto [Account, Form] = OpenReportOfAccountWithDeals(true);
    ASSERT_GT(Account, 0);
    ASSERT_TRUE(Form);
    // All three answers in the model (the executed orders come last).
    ASSERT_TRUE(PumpUntil([&] {
        for (const Structure::TExecutedOrder* O : Main->Session().Data->ExecutedOrders)
            if (O->TraderID == Account)
                return Form->LoadBtn->isEnabled();
        return false;
    }));
    Form->ShowReport();
    // The general report holds the account's balance operations beside its trades.
    bool HasBalanceRow = false;
    for (int Row = 1; Row < Form->GeneralReportGrd->RowCount(); ++Row)
        HasBalanceRow = HasBalanceRow || Form->GeneralReportGrd->Objects(0, Row).toInt() == 2;
    EXPECT_TRUE(HasBalanceRow);
    // Every tab the server offers has rows and its totals.
    for (int Tab = 0; Tab < 5; ++Tab) {
        if (!Form->ReportTab->isTabVisible(Tab))
            continue;
        Form->SetActiveTab(Tab);
        Pump(50);
        TStringGrid* G = Tab == 0   ? Form->GeneralReportGrd
                         : Tab == 1 ? Form->HistoryOperationGrd
                         : Tab == 2 ? Form->OptionDealsGrd
                         : Tab == 3 ? Form->DepositsGrd
                                    : Form->ExecutedOrdersGrd;
        EXPECT_GE(G->RowCount(), 2) << Tab;
        EXPECT_FALSE(G->Cells(0, 1).isEmpty() && G->Cells(FirstVisibleScrolledColumn(G), 1).isEmpty()) << Tab;
        SavePicture(Form, QStringLiteral("report-tab-%1").arg(Tab));
    }

    // A closed trade added from the trade tab.
    Form->SetActiveTab(TOperationsForm::tTrade);
    const int Before = DealsOf(Account);
    Form->TradeItems.NewOperation->trigger();
    ASSERT_TRUE(ChangeOperationForm);
    TChangeOperationForm* Editor = ChangeOperationForm;
    Editor->SymbolCmb->setCurrentIndex(std::max(0, Editor->SymbolCmb->findText(QStringLiteral("EURUSD"))));
    Editor->VolumeEdt->setText(QStringLiteral("0.1"));
    Editor->MarginEdt->SetFloatValue(100);
    const QDate Today = DateTimeUnit::DateOfDateTime(Main->Session().ServerTime);
    Editor->OpenDateDtp->setDate(Today.addDays(-2));
    Editor->ClosingDateDtp->setDate(Today.addDays(-1));
    SavePicture(Editor, QStringLiteral("report-closed-trade-add"));
    Editor->ChangeBtn->click();
    ASSERT_TRUE(PumpUntil([&] { return !ChangeOperationForm && DealsOf(Account) == Before + 1; }));
    TStringGrid* Trades = Form->HistoryOperationGrd;
    int Added = -1;
    for (int I = 0; I < Main->Session().Data->Deals()->Count(); ++I) {
        const Structure::TDeal* D = Main->Session().Data->Deals()->Pattern(I);
        if (D->TraderID == Account)
            Added = std::max(Added, D->ID);
    }
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Trades, Added) > 0; }));

    // Changed: its profit.
    Trades->SetRow(RowOf(Trades, Added));
    Form->PPhistoryOperationsPopup();
    Form->TradeItems.ModifyOperation->trigger();
    ASSERT_TRUE(ChangeOperationForm);
    ChangeOperationForm->ProfitFSE->SetFloatValue(12.5);
    ChangeOperationForm->ChangeBtn->click();
    ASSERT_TRUE(PumpUntil([&] {
        const Structure::TDeal* D = Main->Session().Data->DealByID(Added);
        return !ChangeOperationForm && D && std::abs(D->Profit - 12.5) < 1e-9;
    }));

    // Deleted after the question.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Trades, Added) > 0; }));
    Trades->SetRow(RowOf(Trades, Added));
    AnswerNextQuestion();
    Form->TradeItems.DeleteOperation->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().Data->DealByID(Added); }));

    // The chosen trade recovered to a position: it leaves the history.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Trades, Added) < 0 && Trades->RowCount() > 2; }));
    const int Chosen = Trades->Cells(GetColumnIndexByCaption(Trades, cWCTOperationNumberOperation), 1).toInt();
    Trades->SetRow(1);
    Form->PPhistoryOperationsPopup();
    ASSERT_TRUE(Form->TradeItems.Recover->isEnabled());
    AnswerNextQuestion();
    Form->TradeItems.Recover->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !Main->Session().Data->DealByID(Chosen); }));
    EXPECT_EQ(RequestsOf(1058), 1);

    // An option deal added, changed and deleted from the option deals tab.
    Main->Session().UseOptions = true;
    const int OptionsBefore = OptionDealsOf(Account);
    Form->AddOptionClick();
    ASSERT_TRUE(ModifyOptionDealFrm);
    TModifyOptionDealFrm* Option = ModifyOptionDealFrm;
    Option->OpenDateDtp->setDate(Today.addDays(-1));
    Option->OpenPriceSEdt->SetFloatValue(1.1);
    Option->ClosePriceSEdt->SetFloatValue(1.2);
    Option->PayoutEdt->SetFloatValue(150);
    SavePicture(Option, QStringLiteral("report-option-deal-add"));
    Option->ChangeBtn->click();
    ASSERT_TRUE(PumpUntil([&] { return !ModifyOptionDealFrm && OptionDealsOf(Account) == OptionsBefore + 1; }));
    Form->SetActiveTab(TOperationsForm::tOptions);
    ASSERT_TRUE(PumpUntil([&] { return Form->OptionDealsGrd->RowCount() >= 3; }));
    int NewOption = -1;
    for (const TOptionDeal& D : Main->Session().Data->OptionDeals)
        if (D.TraderID == Account)
            NewOption = std::max(NewOption, D.ID);
    int OptionRow = -1;
    for (int Row = 1; Row < Form->OptionDealsGrd->RowCount(); ++Row)
        if (Form->OptionDealsGrd->Objects(0, Row).toInt() == NewOption)
            OptionRow = Row;
    ASSERT_GT(OptionRow, 0);
    Form->OptionDealsGrd->SetRow(OptionRow);
    Form->ModifyOptionClick(Form->OptionDealsGrd);
    ASSERT_TRUE(ModifyOptionDealFrm);
    ModifyOptionDealFrm->PayoutEdt->SetFloatValue(170);
    ModifyOptionDealFrm->ChangeBtn->click();
    ASSERT_TRUE(PumpUntil([&] {
        return !ModifyOptionDealFrm &&
               std::abs(Main->Session().Data->OptionDealByID(NewOption).Payout - 170) < 1e-9;
    }));
    for (int Row = 1; Row < Form->OptionDealsGrd->RowCount(); ++Row)
        if (Form->OptionDealsGrd->Objects(0, Row).toInt() == NewOption)
            Form->OptionDealsGrd->SetRow(Row);
    AnswerNextQuestion();
    Form->DeleteOptionClick(Form->OptionDealsGrd);
    ASSERT_TRUE(PumpUntil([&] { return Main->Session().Data->OptionDealByID(NewOption).ID == -1; }));
    SavePicture(Form, QStringLiteral("report-after-edits"));
    Form->close();
}

} // namespace
