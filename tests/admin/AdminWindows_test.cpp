// The administration's small windows offscreen, over the recording main window: the account
// deletion confirmation, the result of an operation on several accounts, the manager information,
// add quote, option type names, the data-processing mode and About.

#include "ForgetSent.h"
#include "admin/About.h"
#include "TestPaths.h"
#include "admin/AddQuote.h"
#include "admin/ClientInfo.h"
#include "admin/DataProcessingMessage.h"
#include "admin/DeleteAccountMessage.h"
#include "admin/DeleteMessage.h"
#include "admin/OptionSettingAliasName.h"
#include "admin/PeriodList.h"
#include "admin/ResultOperation.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "admin/ServerPlugin.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmFunctions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "messages/Messages_fixture.h"
#include "model/Structure.h"
#include "platform/Desktop.h"
#include "platform/FakeLauncher.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A base class rather than a member, because bases are built before members: the fixture holds a
// QWidget, which cannot be constructed until a QApplication exists. The first test creates the
// application and later tests find it through instance().
struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to the count and the pointer to the arguments for its
            // whole life, so these are static and not locals of the constructor.
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// A fatal assertion in a helper ends the helper and not its caller: when a picture cannot be
// written the test is marked failed but its remaining checks still run.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// Presses and releases in the middle of the widget, then runs the pending events so that queued
// work is done before the caller checks the outcome. A disabled button ignores such a click.
void Click(QWidget* Widget) {
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, Widget->rect().center());
    QApplication::processEvents();
}

// Gives each test fresh data: two groups, one account in each, a fixed-spread and a
// floating-spread symbol. Windows are opened over Owner and given Main, whose recorded requests
// and calls are what the tests compare.
class AdminWindows : public ::testing::Test, public TApplicationFirst {
protected:
    AdminWindows() {
        Main.OwnData.MainFilter()->CreateFilters();
        auto* Live = new Structure::TGroup(1);
        Live->Name = QStringLiteral("Real USD");
        Main.OwnData.Groups()->Add(Live);
        auto* Demo = new Structure::TGroup(2);
        Demo->Name = QStringLiteral("Demo USD");
        Demo->GroupIsDemo = true;
        Main.OwnData.Groups()->Add(Demo);
        // Account 11 goes into the live group and 12 into the demo one; the deletion tests rely on
        // these numbers.
        for (const auto& [ID, Group] : {std::pair{11, Live}, {12, Demo}}) {
            Structure::TTrader* T = Main.OwnData.MainFilter()->AddTrader(ID);
            T->Group = Group;
            T->GroupID = Group->ID;
        }
        auto* Symbol = new Structure::TSymbol;
        Symbol->SetSymbolName(QStringLiteral("EURUSD"));
        Symbol->SetDigits(5);
        // The fixed-spread symbol: with type 0 the add quote window keeps the ask 5 - 3 = 2 points
        // above the bid, and takes 3 and 5 points off again when it sends.
        Symbol->SpreadBid = 3;
        Symbol->SpreadAsk = 5;
        Symbol->SpreadType = 0;
        Symbol->SetLastQuote(1.1, 1.10008);
        Symbol->Use = true;
        Main.OwnData.Symbols()->Add(Symbol);
        auto* Floating = new Structure::TSymbol;
        Floating->SetSymbolName(QStringLiteral("GOLD"));
        Floating->SetDigits(2);
        // Type 1 is the floating spread, where bid and ask are entered independently. Two digits
        // make one point 0.01.
        Floating->SpreadType = 1;
        Floating->SetLastQuote(1900, 1900.5);
        Floating->Use = true;
        Main.OwnData.Symbols()->Add(Floating);
        // Requests are sent only while this is true; the offline test switches it off after its
        // window is already open.
        Main.OnlineServerStatus = true;
        Owner.resize(800, 600);
    }
    ~AdminWindows() override {
        // The add quote form is reached through a global pointer, so one left open would carry
        // over into the next test. It goes here, while Main and Owner are still alive; deleting a
        // null pointer does nothing.
        delete AddQuoteForm.data();
        QApplication::processEvents();
    }
    QList<int> Codes() const { return Main.Requests.Codes(); }
    // Returns the parameters of the recorded request with this code, in the order in which the
    // message lists them. The list is built on a copy, so the recorded request stays as it was
    // sent. An unrecorded code gives an empty list, from which value(0).toInt() reads 0.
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

    // Declared before Owner and so destroyed after it: windows still owned by Owner go away while
    // the main window they refer to exists.
    TRecordingMainForm Main;
    QWidget Owner;
};

// --- The deletion confirmation ---

TEST_F(AdminWindows, DeletionConfirmationWordsALiveAndADemoAccount) {
    // The same window words itself by the account's group: 11 is live and gets the note about
    // restoring, 12 is demo and gets its own description without the note.
    const struct {
        int TraderID;
        QString Description;
        bool RestoreNote;
    } Cases[] = {
        {11, cDAMDeleteAccountDescription, true},
        {12, cDAMDeleteDemoAccountDescription, false},
    };
    for (const auto& C : Cases) {
        auto* Form = new TDeleteAccountMessageForm(&Owner, Main, C.TraderID);
        Form->show();
        // Lets the layout settle, as the label heights checked below are final only after the
        // window has been laid out.
        QApplication::processEvents();
        EXPECT_EQ(Form->DeleteMessageLbl->text(),
                  QString(cDAMDeleteAcountQuestion).replace(QStringLiteral("%s"), QString::number(C.TraderID)));
        EXPECT_EQ(Form->DeleteAccountDescriptionLbl->text(), C.Description);
        EXPECT_EQ(Form->DeleteAccountRestoredDescriptionLbl->isVisible(), C.RestoreNote) << C.TraderID;
        // Nothing is clipped: every label is as tall as its wrapped text.
        for (QLabel* L : {Form->DeleteMessageLbl, Form->DeleteAccountDescriptionLbl})
            EXPECT_GE(L->height(), L->heightForWidth(L->width()));
        SavePng(Form, QStringLiteral("delete-account-%1").arg(C.TraderID));
        Click(Form->DeleteAccountBtn);
        EXPECT_EQ(Codes(), QList<int>{1075});
        EXPECT_EQ(Values(1075).value(0).toInt(), C.TraderID);
        // The button goes off once the request is sent, so a second click cannot send the deletion
        // twice.
        EXPECT_FALSE(Form->DeleteAccountBtn->isEnabled());
        // Without this the second round would find the first round's code in the list as well, and
        // the comparison with a single 1075 would fail.
        ForgetSent(Main.Requests);
        Form->close();
    }
}

TEST_F(AdminWindows, DeletionOfflineOrOfAVanishedAccountSendsNothing) {
    auto* Form = new TDeleteAccountMessageForm(&Owner, Main, 11);
    // Becomes null if the form deletes itself on closing, which lets the last checks ask about it
    // without touching a dead object.
    QPointer<TDeleteAccountMessageForm> Guard = Form;
    Form->show();
    // Switched off after the window is shown: the connection is looked at when the button is
    // clicked. The refusal leaves the window open and its button enabled, so the manager can try
    // again.
    Main.OnlineServerStatus = false;
    Click(Form->DeleteAccountBtn);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cMCPNoConnectToServer));
    EXPECT_TRUE(Form->DeleteAccountBtn->isEnabled());
    EXPECT_TRUE(Form->isVisible());
    Main.OnlineServerStatus = true;
    // The account disappears while its confirmation is still open. Unlike the offline case there
    // is nothing left to retry, so the window tells it and closes.
    Main.OwnData.Filters()->DeleteTrader(11);
    Click(Form->DeleteAccountBtn);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cDAMDeleteAccountNotFound));
    QApplication::processEvents();
    // Both outcomes of closing are accepted: the form already deleted, or merely hidden and
    // waiting for its deletion.
    EXPECT_TRUE(Guard.isNull() || !Guard->isVisible());
    EXPECT_TRUE(Codes().isEmpty());
}

// The constructor that takes ready texts and a list of accounts serves a whole set with one
// request, 1164, in place of one 1075 for each account. Account 999 is not in the fixture's data,
// and its presence does not stop the request.
TEST_F(AdminWindows, DeletingASetLocksTheWindowAndSendsEveryID) {
    auto* Form = new TDeleteAccountMessageForm(&Owner, Main, cMFDeleteAccounts,
                                               QStringLiteral("Delete&nbsp;them (2)?"), cMFDescriptionDeletingAccounts,
                                               cMFDeletedCanRecovered, {11, 999});
    bool Busy = false;
    // The hook has to be in place before the click, since the form calls it while sending.
    Form->ShowBusy = [&Busy] { Busy = true; };
    Form->show();
    // The question is given with an HTML entity, and the label must hold the real no-break space,
    // U+00A0, not the entity's letters.
    EXPECT_EQ(Form->DeleteMessageLbl->text(), QStringLiteral("Delete\u00A0them (2)?"));
    Click(Form->DeleteAccountBtn);
    EXPECT_TRUE(Main.Called(QStringLiteral("Lock TDeleteAccountMessageForm")));
    EXPECT_EQ(Codes(), QList<int>{1164});
    EXPECT_TRUE(Busy);
    Form->close();
}

// --- The result window ---

TEST_F(AdminWindows, ResultWindowCountsAllAccountsAndScrollsPastFourFailures) {
    // Failures arrive parted by two carriage returns. The memo turns each into a line feed, so a
    // blank line stands between accounts.
    const QString List = QStringLiteral("101  Account not found\r\r102  Account not found");
    // The text is the same two rows in both rounds, so the scroll bar follows the number of
    // failures passed in, not the length of the text. The totals are 2 + 4 = 6 and 2 + 5 = 7.
    for (const auto& [Failures, Scroll] : {std::pair{4, false}, {5, true}}) {
        auto* Form = ShowResultOperationForm(&Owner, List, 2, Failures);
        QApplication::processEvents();
        EXPECT_EQ(Form->InfoLbl->text(),
                  QStringLiteral("Changed 2 out of %1").arg(2 + Failures)); // the English caption
        EXPECT_EQ(Form->ResultMemo->Memo()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, Scroll)
            << Failures;
        EXPECT_EQ(Form->ResultMemo->Memo()->toPlainText(),
                  QString(List).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        if (Failures == 4)
            SavePng(Form, QStringLiteral("result-operation"));
        Click(Form->CancelBtn);
    }
}

TEST_F(AdminWindows, ResultWindowCopiesItsTextAndShowsCopiedUntilThePointerLeaves) {
    auto* Form = ShowResultOperationForm(&Owner, QStringLiteral("101  Account not found"), 0, 1);
    QApplication::processEvents();
    EXPECT_EQ(Form->CopyBtn->toolTip(), cEFCopyError);
    Click(Form->CopyBtn);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("101  Account not found"));
    EXPECT_EQ(Form->CopyImageIndex(), 1);
    EXPECT_EQ(Form->CopyBtn->toolTip(), cROCopied);
    // A second click must keep the copied state; a button that toggled would return to image 0
    // here.
    Click(Form->CopyBtn);
    EXPECT_EQ(Form->CopyImageIndex(), 1);
    // The event is sent by hand because the test does not move a real pointer off the button.
    // Leaving restores both the image and the hint.
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Form->CopyBtn, &Leave);
    EXPECT_EQ(Form->CopyImageIndex(), 0);
    EXPECT_EQ(Form->CopyBtn->toolTip(), cEFCopyError);
    QPointer<TResultOperationForm> Guard = Form;
    Click(Form->BtnClose);
    QApplication::processEvents();
    // A form closed with deleteLater() is removed by a deferred-delete event, which
    // processEvents() alone may leave waiting. Sending those events explicitly makes the check
    // below dependable.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Guard.isNull());
}

// --- Manager information ---

TEST_F(AdminWindows, ManagerInformationListsEveryRightHeldInTheTablesOrder) {
    // A user number other than 0 is needed for any right or group to be listed; the end of the
    // test shows the window for number 0.
    Main.UserID = 5;
    Main.BrokerName = QStringLiteral("Desk");
    const struct {
        std::vector<int> Rights;
        QStringList Shown;
    } Cases[] = {
        // Neither 201 nor 206-210: still listed.
        {{202, 204}, {cMFTrade, cRULeditaccount}},
        {{212, 201, 221, 204}, {cMFTrade, cRULcreateaccount, cRULAddQuotes, cRULAdministration}},
        {{}, {}},
    };
    for (const auto& C : Cases) {
        // Starts each case without rights, otherwise those of the case before would still be set.
        Main.Access = TAccess();
        for (int R : C.Rights)
            Main.Access.Rights.set(std::size_t(R));
        TClientInfoForm Form(&Owner, Main);
        QStringList Shown;
        for (QLabel* L : Form.FRightsLabelsList)
            Shown << L->text();
        // The labels do not go by number: 204, the right both filled cases share, is the trade one
        // and comes first, ahead of 201. The order of the numbers in the case has no effect, as
        // they only set bits.
        EXPECT_EQ(Shown, C.Shown);
        EXPECT_EQ(Form.windowTitle(), cMAFAccountInformation + QStringLiteral(" - 5"));
        // One label for each of the fixture's two groups, whatever the rights are, even with none.
        EXPECT_EQ(Form.FGroupsLabelsList.size(), 2);
        if (C.Rights.size() == 4) {
            Form.show();
            SavePng(&Form, QStringLiteral("client-info"));
        }
    }
    // With user number 0 nothing is listed although every right is set, and the title loses its
    // number.
    Main.UserID = 0;
    Main.Access.Rights.set();
    TClientInfoForm Nobody(&Owner, Main);
    EXPECT_TRUE(Nobody.FRightsLabelsList.isEmpty());
    EXPECT_TRUE(Nobody.FGroupsLabelsList.isEmpty());
    EXPECT_EQ(Nobody.windowTitle(), cMAFAccountInformation);
}

// --- Add quote ---

TEST_F(AdminWindows, AddQuoteSendsPointsLessTheMarkupAndLocks) {
    // The window opens on the symbol selected in the main window, so this is set before it is
    // shown.
    Main.SelectedSymbolName = QStringLiteral("EURUSD");
    TAddQuoteForm* Form = ShowAddQuoteForm(&Owner, Main);
    EXPECT_EQ(Form->ToolNameCmb->currentText(), QStringLiteral("EURUSD"));
    // A fixed spread: the ask follows the bid by the markup difference and is not typed.
    EXPECT_FALSE(Form->AskSpinEdit->isEnabled());
    // The bid alone is entered; the ask becomes 1.23456 + 2 points of 0.00001 = 1.23458.
    Form->BidSpinEdit->SetFloatValue(1.23456);
    EXPECT_NEAR(Form->AskSpinEdit->FloatValue(), 1.23458, 1e-9);
    SavePng(Form, QStringLiteral("add-quote"));
    Click(Form->AddBtn);
    ASSERT_EQ(Codes(), QList<int>{1047});
    const QVariantList V = Values(1047);
    EXPECT_EQ(V.value(0).toString(), QStringLiteral("EURUSD"));
    // The price in points less the symbol's markup: 123456 - 3 = 123453. The ask gives 123458 - 5,
    // again 123453, so a fixed spread sends equal raw prices.
    EXPECT_EQ(V.value(1).toInt(), 123453);
    EXPECT_EQ(V.value(2).toInt(), 123458 - 5);
    EXPECT_TRUE(Main.Called(QStringLiteral("Lock TAddQuoteForm")));
    // A floating spread: the ask is free.
    Form->ToolNameCmb->setCurrentText(QStringLiteral("GOLD"));
    EXPECT_TRUE(Form->AskSpinEdit->isEnabled());
    // Choosing another symbol also loads its last quote, replacing the bid typed for the previous
    // one.
    EXPECT_NEAR(Form->BidSpinEdit->FloatValue(), 1900, 1e-9);
}

TEST_F(AdminWindows, AddQuoteRefusesPricesTheServerCannotTake) {
    // The floating symbol, because these cases need an ask that can be set apart from the bid. A
    // fixed spread would make an ask below the bid impossible to enter.
    Main.SelectedSymbolName = QStringLiteral("GOLD");
    TAddQuoteForm* Form = ShowAddQuoteForm(&Owner, Main);
    // An empty Field marks a price that must be accepted. The second case is one point under the
    // bid, 1899.99 against 1900, and is refused, while the third shows that an ask equal to the
    // bid passes.
    const struct {
        double Bid, Ask;
        QString Field;
    } Cases[] = {
        {0, 1, cWCTQuoteBid},
        {1900, 1899.99, cWCTQuoteAsk},
        // 9999999 at two digits is 999999900 points: it fits; at 5 digits it would not.
        {9999999, 9999999, QString()},
    };
    for (const auto& C : Cases) {
        // Notices and requests are both forgotten before each case, so that a refusal seen below
        // belongs to this click and not to an earlier one.
        Main.Calls.clear();
        ForgetSent(Main.Requests);
        Form->BidSpinEdit->SetFloatValue(C.Bid);
        Form->AskSpinEdit->SetFloatValue(C.Ask);
        Click(Form->AddBtn);
        if (C.Field.isEmpty()) {
            EXPECT_EQ(Codes(), QList<int>{1047}) << C.Bid;
            continue;
        }
        EXPECT_TRUE(Codes().isEmpty()) << C.Bid;
        // The notice ends with the name of the field at fault, which tells a refused bid from a
        // refused ask.
        EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFInvalidValue + QLatin1Char(' ') + C.Field))
            << Main.Calls.join(QLatin1Char('\n')).toStdString();
    }
    // Five digits: a price of 99999 is 9999900000 points, beyond 32 bits.
    Form->ToolNameCmb->setCurrentText(QStringLiteral("EURUSD"));
    ForgetSent(Main.Requests);
    // Only the bid is set, as the ask of this fixed-spread symbol follows it. The largest signed
    // 32-bit number is 2147483647, so the price in points would not fit the message.
    Form->BidSpinEdit->SetFloatValue(99999);
    Click(Form->AddBtn);
    EXPECT_TRUE(Codes().isEmpty());
}

// --- Option type names ---

TEST_F(AdminWindows, OptionTypeNamesAreSentTrimmedAndTheWindowWaitsForTheAnswer) {
    // The names are global and shared with other tests; this copy is what the last line puts back.
    std::array<QString, 4> Saved = OptionTypeNames;
    // Queued before the window is shown because the show call below does not return until the
    // window closes. The steps run inside that wait, and the close() at their end is what lets the
    // test go on.
    QTimer::singleShot(0, [&] {
        TOptionSettingAliasNameFrm* Form = OptionSettingAliasNameFrm;
        ASSERT_TRUE(Form);
        EXPECT_EQ(Form->ExpressEdt->text(), OptionTypeNames[0]);
        EXPECT_FALSE(Form->ChangeNameBtn->isEnabled());
        // Blanks alone count as no name, so the button stays off; the next text has letters
        // between its blanks and turns it on.
        Form->ClassicEdt->setText(QStringLiteral("   "));
        EXPECT_FALSE(Form->ChangeNameBtn->isEnabled());
        Form->ClassicEdt->setText(QStringLiteral("  Vanilla "));
        EXPECT_TRUE(Form->ChangeNameBtn->isEnabled());
        SavePng(Form, QStringLiteral("option-type-names"));
        Click(Form->ChangeNameBtn);
        EXPECT_TRUE(Form->isVisible()); // until its answer
        EXPECT_TRUE(Main.Called(QStringLiteral("Lock TOptionSettingAliasNameFrm")));
        Form->close();
    });
    ShowOptionSettingAliasNameFrm(&Owner, Main);
    // The request holds a count and then an old and a new name for each type: 1 + 4 * 2 = 9
    // values. The second type is therefore at 3 and 4, and its new name has lost the blanks around
    // it.
    const QVariantList V = Values(2068);
    ASSERT_EQ(V.size(), 9);
    EXPECT_EQ(V[0].toInt(), 4);
    EXPECT_EQ(V[3].toString(), QStringLiteral("Classic"));
    EXPECT_EQ(V[4].toString(), QStringLiteral("Vanilla"));
    OptionTypeNames = Saved;
}

// --- Data-processing mode ---

TEST_F(AdminWindows, DataProcessingModeIsChosenByARowReleasedInsideIt) {
    TPaginationType InForce = ptLocal;
    std::vector<TPaginationType> Saved;
    TDataProcessingMessageForm Form(&Owner);
    // Both hooks are set before Prepare(), which brings the rows in line with the mode in force.
    Form.ModeInForce = [&] { return InForce; };
    Form.OnSave = [&](TPaginationType M) { Saved.push_back(M); };
    Form.Prepare();
    Form.show();
    // Image 4 marks the chosen row and 0 a row not chosen.
    EXPECT_EQ(Form.MarkerImage(ptLocal), 4);
    EXPECT_EQ(Form.MarkerImage(ptServer), 0);
    EXPECT_FALSE(Form.SaveBtn->isEnabled());
    SavePng(&Form, QStringLiteral("data-processing"));
    // Pressed on the server row, released outside it: nothing chosen.
    QWidget* Server = Form.ServerRow.Label;
    // Both events go to the same label, as they do when a pressed mouse is dragged away. Only the
    // release point lies outside, at y = 200, and that is enough to drop the choice.
    QTest::mousePress(Server, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(Server, Qt::LeftButton, Qt::NoModifier, QPoint(2, 200));
    EXPECT_EQ(Form.SelectedPaginationType(), ptLocal);
    EXPECT_FALSE(Form.SaveBtn->isEnabled());
    // The mode in force again: Save stays off.
    Click(Form.ClientRow.Label);
    EXPECT_FALSE(Form.SaveBtn->isEnabled());
    // The marker beside the label picks the row just as the label does. The choice moves the mark
    // off the old row and, differing from the mode in force, turns Save on.
    Click(Form.ServerRow.Marker);
    EXPECT_EQ(Form.SelectedPaginationType(), ptServer);
    EXPECT_EQ(Form.MarkerImage(ptLocal), 0);
    EXPECT_TRUE(Form.SaveBtn->isEnabled());
    Click(Form.SaveBtn);
    EXPECT_EQ(Saved, std::vector<TPaginationType>{ptServer});
    EXPECT_FALSE(Form.isVisible());
    // Cancel applies nothing.
    Form.show();
    // A row is chosen before cancelling, so that there is a choice to throw away; the count of
    // saved modes stays at 1.
    Click(Form.AutoRow.Label);
    Click(Form.CancelBtn);
    EXPECT_EQ(Saved.size(), 1u);
}

// --- About ---

class TRecordingShell : public Desktop::TDesktopShell {
public:
    // Notes the link and reports success, so nothing is launched and the caller has no failure to
    // tell.
    bool OpenUrl(const QUrl& Url) override {
        Opened << Url.toString();
        return true;
    }
    QStringList Opened;
};

TEST_F(AdminWindows, AboutShowsTheBrandAndOpensOnlyWebAndMailLinks) {
    TRecordingShell Shell;
    // The shell is set globally and points at a local object, so it is taken out again before the
    // test returns.
    Desktop::SetShell(&Shell);
    TAboutInfo Info;
    Info.CompanySite = QStringLiteral("https://broker.example");
    Info.CompanyEmail = QStringLiteral("help@broker.example");
    Info.Copyrights2 = QStringLiteral("file:///usr/bin/xterm");
    Info.CompanyName.clear();
    TAboutForm Form(&Owner, Info, {3, 2, 15, 700});
    Form.show();
    // The version has four parts but the label shows three; the 700 is left out.
    EXPECT_EQ(Form.VersionLbl->text(), QStringLiteral("Version 3.2.15"));
    EXPECT_TRUE(Form.CompanyNameLbl->text().isEmpty());
    SavePng(&Form, QStringLiteral("about"));
    for (QLabel* L : {Form.CompanySiteLbl, Form.CompanyEmailLbl, Form.CopyrightsSiteLbl})
        Click(L);
    // The site is passed on as given, the e-mail address gains the mailto: scheme, and the third
    // click leaves no entry.
    EXPECT_EQ(Shell.Opened, (QStringList{QStringLiteral("https://broker.example"),
                                         QStringLiteral("mailto:help@broker.example")}));
    Desktop::SetShell(nullptr);
}

// With no browser or mail program behind the desktop's launcher, each link the manager clicks is
// told as not opened, naming it.
TEST_F(AdminWindows, AboutTellsTheLinksTheDesktopCannotOpen) {
    // With no shell set, links go the desktop's own way, through the launcher that the next line
    // replaces.
    Desktop::SetShell(nullptr);
    // The replacement ends with code 3, the same number the notice must repeat.
    const TFakeLauncher Launcher("exit 3");
    QStringList Told;
    // The handler holds a reference to the local list, so it is removed at the end of the test.
    Desktop::SetOpenFailed([&Told](const QString& Notice) { Told << Notice; });
    TAboutInfo Info;
    Info.CompanySite = QStringLiteral("https://broker.example");
    Info.CompanyEmail = QStringLiteral("help@broker.example");
    Info.Copyrights2 = QStringLiteral("https://maker.example");
    TAboutForm Form(&Owner, Info, {3, 2, 15, 700});
    Form.show();
    const struct {
        QLabel* Label;
        const char* Link;
    } Cases[] = {{Form.CompanySiteLbl, "https://broker.example"},
                 {Form.CompanyEmailLbl, "mailto:help@broker.example"},
                 {Form.CopyrightsSiteLbl, "https://maker.example"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Link);
        // Emptied for each link, as the wait below ends on the first notice and would otherwise
        // stop at once on the previous one.
        Told.clear();
        Click(C.Label);
        QElapsedTimer Waited;
        Waited.start();
        // The launcher is a separate process and its failure arrives later through the event loop.
        // The wait ends with the first notice, or after 10 seconds, when the checks below fail
        // instead of the test hanging.
        while (Told.isEmpty() && Waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(Launcher.Asked(), QLatin1String(C.Link));
        EXPECT_EQ(Told,
                  QStringList{
                      QStringLiteral("Cannot open %1: no program could open it (xdg-open ended with code 3)")
                          .arg(QLatin1String(C.Link))});
    }
    Desktop::SetOpenFailed(nullptr);
}

TEST_F(AdminWindows, AboutClearsTheSavedLoginsOnlyAfterAskingFromItsHiddenButton) {
    TAboutForm Form(&Owner, TAboutInfo(), {});
    int Cleared = 0;
    QStringList Asked;
    bool Answer = false;
    // Answers at once through the callback, in place of a question window; Answer is read at each
    // call, so the test can change it between clicks.
    Form.Ask = [&](const QString& Q, std::function<void(bool)> A) {
        Asked << Q;
        A(Answer);
    };
    Form.ClearAccounts = [&] { ++Cleared; };
    Form.show();
    // The button appears only on a double click with Shift and Control together. The first try
    // lacks Control and the second is a single click, and each must leave it hidden.
    QTest::mouseDClick(Form.AdvPanel1, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_FALSE(Form.ClearAccountsBtn->isVisible());
    QTest::mouseClick(Form.AdvPanel1, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    EXPECT_FALSE(Form.ClearAccountsBtn->isVisible());
    QTest::mouseDClick(Form.AdvPanel1, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    EXPECT_TRUE(Form.ClearAccountsBtn->isVisible());
    // The first answer is no: the question was asked, yet nothing is cleared.
    Click(Form.ClearAccountsBtn);
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(Cleared, 0);
    Answer = true;
    Click(Form.ClearAccountsBtn);
    EXPECT_EQ(Cleared, 1);
}

// --- Period list ---

TEST_F(AdminWindows, PeriodListGroupsThePeriodsByLength) {
    // Two settings offer 3600: one node.
    TPeriodListForm Form(&Owner, {86400, 60, 3600, 2592000, 3600, 31536000}, true, {});
    // The lengths are in seconds and given unsorted; the categories come out from shortest to
    // longest. 2592000 is 30 * 86400, a month, and 31536000 is 365 * 86400, a year.
    EXPECT_EQ(Form.Categories(), (QStringList{"Minutes", "Hours", "Days", "Months", "Year"}));
    for (int I = 0; I < 5; ++I) {
        QTreeWidgetItem* C = Form.PeriodsTrv->topLevelItem(I);
        // The hours would have two children if the repeated 3600 were kept twice.
        EXPECT_EQ(C->childCount(), 1) << I;
        EXPECT_EQ(C->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(Form.PeriodsTrv->topLevelItem(1)->child(0)->text(0), PeriodToText(3600));
    // Nothing has been changed yet, so there is nothing to save.
    EXPECT_FALSE(Form.SaveBtn->isEnabled());
    // Without option settings every category goes.
    TPeriodListForm Empty(&Owner, {}, true, {});
    EXPECT_EQ(Empty.PeriodsTrv->topLevelItemCount(), 0);
}

TEST_F(AdminWindows, PeriodListSavesAllOneOrSeveralAndNeverAnEmptyChoice) {
    TPeriodListForm Form(&Owner, {60, 300, 3600}, false, {QStringLiteral("300")});
    QStringList Saved;
    QString Text;
    Form.OnSave = [&](const QString& T, const QStringList& P) {
        Text = T;
        Saved = P;
    };
    Form.show();
    QTreeWidgetItem* Minutes = Form.PeriodsTrv->topLevelItem(0);
    // Only 300 starts ticked, and 60 beside it does not, so their category is half ticked.
    EXPECT_EQ(Minutes->checkState(0), Qt::PartiallyChecked);
    SavePng(&Form, QStringLiteral("period-list"));
    // A click on the check box of 60: ticked, Save allowed.
    QTreeWidgetItem* Sixty = Minutes->child(0);
    const QRect Row = Form.PeriodsTrv->visualItemRect(Sixty);
    QTest::mouseClick(Form.PeriodsTrv->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Row.left() + 10, Row.center().y()));
    // The second click is made only when the first missed the box; after a hit it would take the
    // tick off again.
    if (Sixty->checkState(0) != Qt::Checked) { // the check box's offset differs between styles
        QTest::mouseClick(Form.PeriodsTrv->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(Row.left() + 4, Row.center().y()));
    }
    ASSERT_EQ(Sixty->checkState(0), Qt::Checked);
    EXPECT_TRUE(Form.SaveBtn->isEnabled());
    Click(Form.SaveBtn);
    EXPECT_EQ(Text, cSeveral);
    // Not the order of the tree, where 60 is the first child: "300" stands before "60", as it does
    // when they are compared as text.
    EXPECT_EQ(Saved, (QStringList{"300", "60"}));
    // The handlers are called directly here. A full choice is saved as the text for all with an
    // empty list, so an empty list does not mean that nothing was chosen.
    Form.SelectAllBtnClick();
    Form.SaveUsabilityOfTools();
    EXPECT_EQ(Text, cAllGroup);
    EXPECT_TRUE(Saved.isEmpty());
    Form.RemoveAllBtnClick();
    Form.PeriodsTrv->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
    Form.SaveUsabilityOfTools();
    // A single period is saved under its own name instead of the word for several.
    EXPECT_EQ(Text, PeriodToText(3600));
    EXPECT_EQ(Saved, QStringList{"3600"});
    // Nothing ticked (the Space key leaves Save as it was): not saved.
    Form.RemoveAllBtnClick();
    // Emptied so that a call of OnSave would show: the text would no longer be empty.
    Text.clear();
    Form.SaveUsabilityOfTools();
    EXPECT_TRUE(Text.isEmpty());
}

// --- Delete confirmation ---

TEST_F(AdminWindows, DeleteConfirmationAnswersOneForDeleteAndNoneForItsTimer) {
    // The three ways the question can end. The timer gives 0, which differs from the answer of the
    // Cancel button, so the caller can tell silence from a refusal.
    const struct {
        const char* Press; // empty: the timer closes it
        int Result;
    } Cases[] = {{"DeleteButton", TDeleteMessageForm::mrOk}, {"CancelButton", TDeleteMessageForm::mrNo}, {"", 0}};
    for (const auto& C : Cases) {
        // AskDeleteMessage() blocks until it has an answer, so the press is queued beforehand and
        // happens inside its wait. The form is found as a child of Owner.
        QTimer::singleShot(50, [&] {
            auto* Form = Owner.findChild<TDeleteMessageForm*>();
            ASSERT_TRUE(Form);
            EXPECT_EQ(Form->DeleteButton->text(), cDMDelete);
            // No button is pressed in this case; the form stays until its own timer ends it.
            if (*C.Press == 0)
                return;
            SavePng(Form, QStringLiteral("delete-group"));
            Click(Form->findChild<QPushButton*>(QLatin1String(C.Press)));
        });
        // The self-closing is switched on only for the case without a button. Its 300 milliseconds
        // leave the step queued at 50 time to look at the form first.
        EXPECT_EQ(AskDeleteMessage(&Owner, cDMDeleteGroup, cDMDeleteGroup + QStringLiteral(" Real USD?"),
                                   cDMDeleteGroupMessage, *C.Press == 0, 300),
                  C.Result)
            << C.Press;
    }
}

// --- Server plug-in ---

TEST_F(AdminWindows, PluginWindowMarksItsListsAndSaysItCannotSave) {
    // Opened for adding: each list then ends in a row whose column 1 holds the marker for a new
    // entry.
    TServerPluginForm Form(&Owner, Main, fstAdd);
    Form.show();
    QApplication::processEvents();
    for (TStringGrid* Grid : {Form.FirstGrd, Form.SecondGrd})
        EXPECT_EQ(Grid->Cells(1, Grid->RowCount() - 1), TServerPluginForm::AddMarker());
    SavePng(&Form, QStringLiteral("server-plugin"));
    // An empty cell of column 1 takes the marker.
    Form.FirstGrd->SetRowCount(3);
    // The row comes first here, while Cells() takes the column first: (2, 1) and Cells(1, 2) are
    // the same cell.
    Form.GridClickCell(Form.FirstGrd, 2, 1);
    EXPECT_EQ(Form.FirstGrd->Cells(1, 2), TServerPluginForm::AddMarker());
    // The same click on a cell that already holds the marker opens the list of parameters instead.
    Form.GridClickCell(Form.FirstGrd, 2, 1);
    EXPECT_TRUE(Form.ListParamsPopup->isVisible());
    Form.ListParamsPopup->close();
    // Each list's own Edit and Delete menu opens on a right click.
    for (TStringGrid* Grid : {Form.FirstGrd, Form.SecondGrd}) {
        ASSERT_TRUE(Grid->PopupMenu);
        EXPECT_EQ(Grid->PopupMenu->objectName(), QStringLiteral("ParameterMenuPopup"));
        QStringList Items;
        for (const QAction* A : Grid->PopupMenu->actions())
            Items << A->text();
        EXPECT_EQ(Items, (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));
        // Sent to the viewport, the inner widget that receives the mouse over the cells. The event
        // carries the same point twice, in the viewport's and in the screen's coordinates.
        QContextMenuEvent Right(QContextMenuEvent::Mouse, QPoint(20, 20),
                                Grid->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(Grid->viewport(), &Right);
        EXPECT_TRUE(Grid->PopupMenu->isVisible());
        Grid->PopupMenu->close();
    }
    Click(Form.SaveBtn);
    // Clicking Save gives exactly one notice, and nothing done with the lists before it gave any.
    EXPECT_EQ(Main.CallsOf(QStringLiteral("Notice")).size(), 1);
    TServerPluginForm Edit(&Owner, Main, fstEdit);
    // Shown before the check because a child of a hidden window is never visible; after show() a
    // hidden name field is the work of the edit mode.
    Edit.show();
    EXPECT_FALSE(Edit.NameEdt->isVisible());
}

} // namespace
