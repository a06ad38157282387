// The administration's small windows opened from the main window's menus and buttons, logged in at
// the demo peer: each is shown and pictured; an added quote reaches the symbols tab; deleting a set
// with one unknown account shows the result window with that one failure; the option type names
// window closes on success and keeps the names on a refusal; the data-processing mode applied.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/AddQuote.h"
#include "admin/DataProcessingMessage.h"
#include "admin/DeleteAccountMessage.h"
#include "admin/OptionSettingAliasName.h"
#include "admin/ResultOperation.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "main/parts/AdminActions.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/pages/AccountPages.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Each test logs in to the demo peer, opens a window as a user would by a menu action or button,
// and checks the widgets, the session data or the peer's log. Windows handed to OnModal are
// checked inside its callback; the add-quote, delete and result windows are reached through their
// pointers and polled with PumpUntil, because answers come in only while events are pumped.
class MainAdminTest : public MainAccountsTest {
protected:
    // Hides the base's OnModal, so calls from these tests must name a picture, and "about" becomes
    // "admin-about". Pictures taken directly with SavePicture bypass this and spell out the prefix
    // themselves.
    bool OnModal(const char* Class, const std::function<void()>& Open, const std::function<void(QWidget*)>& Check,
                 const QString& Picture) {
        return MainAccountsTest::OnModal(Class, Open, Check, QStringLiteral("admin-") + Picture);
    }
};

TEST_F(MainAdminTest, MenuItemsAndButtonsOpenTheirWindows) {
    ASSERT_TRUE(LoginToDemo());
    EXPECT_TRUE(OnModal(
        "TClientInfoForm", [&] { Main->Menus->AClientInfo->trigger(); },
        [&](QWidget* W) {
            // The super manager holds every right of the list and sees every group.
            EXPECT_EQ(W->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Right\\d+Lbl$"))).size(), 15);
            EXPECT_TRUE(W->windowTitle().endsWith(QStringLiteral(" - 99")));
        },
        QStringLiteral("client-info")));
    EXPECT_TRUE(OnModal(
        "TAboutForm", [&] { Main->Menus->NAbortSettings->trigger(); },
        [](QWidget* W) { EXPECT_EQ(W->windowTitle(), cMFAbout); }, QStringLiteral("about")));
    // An assertion that ends the test, since the click below goes through this pointer.
    ASSERT_TRUE(Main->AdminActions->DataProcessingSettingsBtn);
    EXPECT_TRUE(OnModal(
        "TDataProcessingMessageForm",
        [&] { QTest::mouseClick(Main->AdminActions->DataProcessingSettingsBtn, Qt::LeftButton); },
        [](QWidget* W) {
            // The cast is unchecked: it holds only because the class name given to OnModal is that
            // of this type.
            auto* Form = static_cast<TDataProcessingMessageForm*>(W);
            EXPECT_EQ(Form->MarkerImage(ptLocal), 4); // this test's window pages locally
            // No other mode has been picked yet, so there is nothing to save;
            // SavingTheServerModeShowsTheRefreshButton clicks a row first for that reason.
            EXPECT_FALSE(Form->SaveBtn->isEnabled());
        },
        QStringLiteral("data-processing")));
    auto* Names = Main->findChild<QPushButton*>(QStringLiteral("OptionsTypeNameBtn"));
    ASSERT_TRUE(Names);
    EXPECT_TRUE(OnModal(
        "TOptionSettingAliasNameFrm", [&] { Names->click(); },
        [](QWidget* W) {
            // Compared with the live array, not a literal, because the names can be changed while
            // the program runs, as a later test does.
            EXPECT_EQ(static_cast<TOptionSettingAliasNameFrm*>(W)->ExpressEdt->text(), OptionTypeNames[0]);
        },
        QStringLiteral("option-type-names")));
}

TEST_F(MainAdminTest, AnAddedQuoteArrivesInTheSymbolsTab) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(4));
    TStringGrid* Grid = Main->SymbolsPage->SymbolsGrid();
    // Looked up by caption, so the test does not depend on the order of the columns.
    const int Col = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    // The scan starts below the heading row 0. If EURUSD is absent, Row ends equal to RowCount and
    // the assertion after the loop stops the test before a click on a row that does not exist.
    int Row = 1;
    while (Row < Grid->RowCount() && Grid->Cells(Col, Row) != QLatin1String("EURUSD"))
        ++Row;
    ASSERT_LT(Row, Grid->RowCount());
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, CellCentre(Grid, 1, Row));
    // The window takes its symbol from this selection, so a missed click is told here and not as a
    // wrong name in the combo box.
    ASSERT_EQ(Main->Session().SelectedSymbol(), QStringLiteral("EURUSD"));
    Main->Controls->ActionByName(QStringLiteral("AAddQuote"))->trigger();
    ASSERT_TRUE(AddQuoteForm);
    ASSERT_TRUE(AddQuoteForm->isVisible());
    EXPECT_EQ(AddQuoteForm->ToolNameCmb->currentText(), QStringLiteral("EURUSD"));
    const Structure::TSymbol* Symbol =
        Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Symbol);
    // The symbol list comes before the first quote: the price to move away from is the first quote's.
    ASSERT_TRUE(PumpUntil([&] { return Symbol->Bid() > 0; }, std::chrono::seconds(30)));
    // Far from the moving price, so the quote that arrives is ours.
    const double Bid = std::round(Symbol->Bid() * 1.5 * 1e4) / 1e4;
    // With a bid of 1.0800 the new one is round(16200) / 10000 = 1.6200, and the ask, where it can
    // be edited, is 1.6202, just above it.
    AddQuoteForm->BidSpinEdit->SetFloatValue(Bid);
    if (AddQuoteForm->AskSpinEdit->isEnabled())
        AddQuoteForm->AskSpinEdit->SetFloatValue(Bid + 0.0002);
    SavePicture(AddQuoteForm, QStringLiteral("admin-add-quote"));
    QTest::mouseClick(AddQuoteForm->AddBtn, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const Structure::TSymbol* S =
                Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
            // The old price is a third below the new one, 0.54 away in the case of 1.0800, so it
            // cannot pass the 0.02 tolerance, while a small move after our quote still does. The
            // symbol is looked up anew at each poll.
            return S && std::fabs(S->Bid() - Bid) < 0.02;
        },
        std::chrono::seconds(30)))
        << PeerLog().filter(QStringLiteral("1047")).join(QLatin1Char('\n')).toStdString() << "\n"
        << Trace.join(QLatin1Char('\n')).toStdString() << "\nbid " << Bid << " now "
        << Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"))->Bid();
    // The answer released the window; it stays open for the next quote.
    ASSERT_TRUE(PumpUntil([&] { return AddQuoteForm->AddBtn->isEnabled(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(AddQuoteForm->isVisible());
    AddQuoteForm->close();
}

TEST_F(MainAdminTest, DeletingASetWithAnUnknownAccountShowsTheOneFailure) {
    ASSERT_TRUE(LoginToDemo());
    ASSERT_TRUE(OpenTab(0));
    // Read before the deletion, since the first trader may be another one afterwards.
    const int Known = Main->Session().Data->MainFilter()->GetTrader(0)->ID();
    // The marks are set directly in the map the tab's check boxes use, as an account that does not
    // exist has no row to tick.
    Main->AccountPages->StateCheckBoxRegistrationAccounts[Known] = true;
    Main->AccountPages->StateCheckBoxRegistrationAccounts[999999] = true;
    Main->AccountPages->ADeleteMultipleAccountsExecute();
    ASSERT_TRUE(DeleteAccountMessageForm);
    ASSERT_TRUE(PumpUntil([&] { return DeleteAccountMessageForm->isVisible(); }));
    QTest::mouseClick(DeleteAccountMessageForm->DeleteAccountBtn, Qt::LeftButton);
    TResultOperationForm* Result = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        // Searched again at each poll, as the window may not exist until the deletions are
        // answered; once the wait succeeds, Result is set and visible.
        Result = Main->findChild<TResultOperationForm*>();
        return Result && Result->isVisible();
    }));
    EXPECT_EQ(Result->InfoLbl->text(), QStringLiteral("Changed 1 out of 2"));
    EXPECT_TRUE(Result->ResultMemo->Memo()->toPlainText().contains(QStringLiteral("999999")));
    // The two spaces after the number keep a short id from matching the start of a longer one.
    EXPECT_FALSE(
        Result->ResultMemo->Memo()->toPlainText().contains(QString::number(Known) + QStringLiteral("  ")));
    SavePicture(Result, QStringLiteral("admin-result-operation"));
    // The counter alone would not prove it: the known account must also be gone from the session's
    // data.
    EXPECT_FALSE(Main->Session().Data->MainFilter()->GetTraderByID(Known));
    Result->close();
}

TEST_F(MainAdminTest, OptionTypeNamesCloseOnSuccessAndStayWithTheNamesOnARefusal) {
    ASSERT_TRUE(LoginToDemo());
    auto* Names = Main->findChild<QPushButton*>(QStringLiteral("OptionsTypeNameBtn"));
    ASSERT_TRUE(Names);
    // Set before the window opens, and for one request only: the first click is refused and the
    // second, with the same text, goes through.
    Peer->RefuseRequests(2068, 170, 1);
    // Kept outside the callback and false from the start, so the checks after OnModal also fail if
    // the callback never ran or stopped early.
    bool Refused = false, Renamed = false;
    EXPECT_TRUE(OnModal(
        "TOptionSettingAliasNameFrm", [&] { Names->click(); },
        [&](QWidget* W) {
            auto* Form = static_cast<TOptionSettingAliasNameFrm*>(W);
            Form->RangeEdt->setText(QStringLiteral("Corridor"));
            QTest::mouseClick(Form->ChangeNameBtn, Qt::LeftButton);
            // Refused: released, still open, the name kept.
            Refused = PumpUntil([&] { return Form->ChangeNameBtn->isEnabled(); });
            EXPECT_TRUE(Form->isVisible());
            EXPECT_EQ(Form->RangeEdt->text(), QStringLiteral("Corridor"));
            QTest::mouseClick(Form->ChangeNameBtn, Qt::LeftButton);
            // A successful rename may hide the window or destroy it; the guard turns null in the
            // second case, where polling W itself would read freed memory.
            QPointer<QWidget> Guard = W;
            Renamed = PumpUntil([&] { return Guard.isNull() || !Guard->isVisible(); });
        },
        QStringLiteral("option-type-names-refused")));
    EXPECT_TRUE(Refused);
    EXPECT_TRUE(Renamed);
    // Entry 3 is the name edited in RangeEdt. It is waited for, as the window's closing does not
    // by itself show that the array has been updated.
    EXPECT_TRUE(PumpUntil([] { return OptionTypeNames[3] == QLatin1String("Corridor"); }));
}

TEST_F(MainAdminTest, SavingTheServerModeShowsTheRefreshButton) {
    ASSERT_TRUE(LoginToDemo());
    // Checked beforehand, so that the button seen at the end is the result of the save.
    EXPECT_FALSE(Main->UpdateBtn->isVisible());
    EXPECT_TRUE(OnModal(
        "TDataProcessingMessageForm",
        [&] { QTest::mouseClick(Main->AdminActions->DataProcessingSettingsBtn, Qt::LeftButton); },
        [](QWidget* W) {
            auto* Form = static_cast<TDataProcessingMessageForm*>(W);
            // The row comes first: Save is disabled until a different mode is chosen, and a click
            // on a disabled button does nothing.
            QTest::mouseClick(Form->ServerRow.Label, Qt::LeftButton);
            QTest::mouseClick(Form->SaveBtn, Qt::LeftButton);
        },
        QStringLiteral("data-processing-server")));
    // The session keeps the mode in two fields, and both must have switched from local to server.
    EXPECT_FALSE(Main->Session().LocalPagination);
    EXPECT_EQ(Main->Session().PaginationType, ptServer);
    EXPECT_TRUE(Main->UpdateBtn->isVisible());
}

} // namespace
