// The group, manager and option settings editors offscreen, over the recording main window: what
// each offers, what it refuses before sending and the values its requests carry, in order.

#include "ForgetSent.h"
#include "admin/NewBroker.h"
#include "AdminPictures.h"
#include "TestPaths.h"
#include "admin/NewGroup.h"
#include "admin/OptionSettingsOperations.h"
#include "WindowClicks.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/all_codes_Unit.h"
#include "messages/Messages_fixture.h"
#include "model/Structure.h"
#include "model/nlSymbolsList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Listed after the test base but still a base class, so its constructor runs before the fixture's
// members. Owner is a QWidget and needs a QApplication to exist by then. The fixture is built anew
// for each test, and the instance check makes the later ones reuse the first application.
struct TApplicationFirst {
    TApplicationFirst() {
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv for its whole life, so the count, the
            // name and the array are static rather than locals of this constructor.
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// Being a gtest fatal assertion inside a void helper, the ASSERT leaves this helper and not its
// caller: a picture that cannot be written fails the test, but the checks after it still run.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// A real press and release in the middle of the widget, so what the widget does with a click is
// tested and not just its slot. The event queue is drained afterwards, so that anything the click
// posted has run before the caller looks.
void Click(QWidget* Widget) {
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, Widget->rect().center());
    QApplication::processEvents();
}

// Each test gets its own records, main window and owner widget. Forms are opened as children of
// Owner, act on Main, and are judged by what they show and by what Main recorded. Group 1, manager
// 8 and option settings 40 are the records being changed; an ID of -1 opens an editor for a new
// one.
class AdminEditors : public ::testing::Test, public TApplicationFirst {
protected:
    AdminEditors() {
        // A lot group whose values differ from the ones a new group starts with: step 0.1 against
        // 0.01, robots off against on, option sums 5, 500, 20, 30, 40 against 1, 10000, 10, 25,
        // 100. An editor that sent its defaults in place of the record would fail the tests.
        auto* Live = new Structure::TGroup(1);
        Live->Name = QStringLiteral("Real USD");
        Live->Description = QStringLiteral("Main");
        Live->DepositCurrency = QStringLiteral("USD");
        Live->PositionStep = ps0_1;
        Live->TradeWithRobots = false;
        // Option sums of its own, which no window shows.
        Live->MinOptionSumm = 5;
        Live->MaxOptionSumm = 500;
        Live->OptionSummLevel1 = 20;
        Live->OptionSummLevel2 = 30;
        Live->OptionSummLevel3 = 40;
        Live->OptionEqualityPrices = false;
        Main.OwnData.Groups()->Add(Live);
        // The counterpart of group 1: demo, traded in money, with a step of 10 that only makes
        // sense in the money list. It stands second, so it is row 1 in the manager editor's tree
        // of groups.
        auto* Demo = new Structure::TGroup(2);
        Demo->Name = QStringLiteral("Demo EUR");
        Demo->DepositCurrency = QStringLiteral("EUR");
        Demo->GroupIsDemo = true;
        Demo->TradingInMoney = true;
        Demo->PositionStep = ps10;
        Main.OwnData.Groups()->Add(Demo);
        // EUR converts through EURUSD and has a quote; GBP converts but has none yet.
        Symbols = std::make_shared<nlSymbolsList::TSymbolsList>();
        Symbols->AddSymbol(QStringLiteral("EURUSD"))
            ->SetLastQuote(TKELMQuote(QStringLiteral("EURUSD"), 1.1, 1.1002, 5, false));
        Symbols->AddSymbol(QStringLiteral("GBPUSD"));
        // The list is published globally, outside the fixture, which is why the destructor has to
        // put null back before the next test sets its own.
        nlSymbolsList::SetSymbolsList(Symbols);
        // The logged-in manager 7 lacks "Delete accounts" and IP control; manager 8 is edited.
        auto* Own = new Structure::TBroker(7);
        Own->name = QStringLiteral("Lead");
        // A loop over pointers to members: it sets the five named rights on this one record and
        // leaves the others as the TBroker constructor made them. The tests on disabled nodes rest
        // on a right left out here.
        for (bool Structure::TBroker::*Flag :
             {&Structure::TBroker::AllowObserverGroup, &Structure::TBroker::AllowCreateTraderAcccount,
              &Structure::TBroker::AllowChangeAccount, &Structure::TBroker::AllowTrade,
              &Structure::TBroker::AllowAdministration})
            Own->*Flag = true;
        Main.OwnData.Brokers()->Add(Own);
        auto* Edited = new Structure::TBroker(8);
        Edited->name = QStringLiteral("Dealer");
        Edited->Password = QStringLiteral("Old#Pass12");
        Edited->AllowObserverGroup = true;
        Edited->AllowTrade = true;
        // Off on purpose. A new login is sent with the mail right on, so a change that took the
        // new login's value instead of this record's would show up in the request.
        Edited->AllowSendMail = false;
        Edited->Groups = {2};
        Main.OwnData.Brokers()->Add(Edited);
        // Chooses whose rights limit the manager editor. Tests that need another manager set it
        // before they open the form.
        Main.UserID = 7;
        Options = std::make_shared<TOptionsSettingsList>();
        TOptionSettings Setting;
        Setting.ID = 40;
        Setting.Name = QStringLiteral("Fast");
        Setting.SymbolName = QStringLiteral("EURUSD");
        Setting.OptionType = otClassic;
        Setting.IsUseSetting = true;
        // The rows are given with the longer period first, 300 before 60, so the editor has to
        // order them itself: the tests expect 60 in row 0. Each holds ID, period, stop, payout,
        // early closing and interval.
        Setting.OptionSettingsParams = {TOptionSettingParams{401, 300, 0, 80, 0, 0},
                                        TOptionSettingParams{400, 60, 30, 75, 10, 0}};
        Options->Add(Setting);
        nlOptionSettingsList::SetOptionsSettingsList(Options);
        auto* Symbol = new Structure::TSymbol;
        Symbol->SetSymbolName(QStringLiteral("EURUSD"));
        Symbol->SetDigits(5);
        Symbol->Use = true;
        Main.OwnData.Symbols()->Add(Symbol);
        Main.OnlineServerStatus = true;
        Main.OwnData.ServerMainSettingsInfo.TradeInMoney = true;
        Owner.resize(800, 600);
    }
    // Forms still open are deleted first, while the global lists and Main are there for their
    // destructors. Then the lists are cleared for the next test, and the last events are run
    // before the members go.
    ~AdminEditors() override {
        for (QWidget* W : Owner.findChildren<TSimpleWindow*>())
            delete W;
        nlSymbolsList::SetSymbolsList(nullptr);
        nlOptionSettingsList::SetOptionsSettingsList(nullptr);
        QApplication::processEvents();
    }
    // The codes of the requests sent, in order. Comparing the whole list also catches a second
    // request that should not have gone out.
    QList<int> Codes() const { return Main.Requests.Codes(); }
    // Gives the values of the request with this code in the order its parameters are listed. The
    // listing is done on a copy, so the recorded message stays as it was sent. A code that was not
    // sent gives an empty list, which is why tests assert the size before indexing, or read with
    // value(), which returns an invalid QVariant when out of range.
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
    // Goes into failure messages: when an expected request is missing, the notice shown instead
    // usually tells why.
    QString AllCalls() const { return Main.Calls.join(QLatin1Char('\n')); }
    // Opens the form without blocking and lets the events of its first showing run, so visibility
    // can be checked at once. The form belongs to Owner; a test that opens several may delete one
    // itself, since Qt then takes it off its parent.
    TNewGroupForm* OpenGroup(int GroupID) {
        auto* Form = new TNewGroupForm(&Owner, Main, GroupID);
        Form->show();
        QApplication::processEvents();
        return Form;
    }

    // Declared before Owner and so destroyed after it: members go in reverse order, and a form
    // that still hung on Owner would go while Main exists.
    TRecordingMainForm Main;
    QWidget Owner;
    std::shared_ptr<nlSymbolsList::TSymbolsList> Symbols;
    // The same list object that is published globally, so a setting a test adds here is found by
    // an editor opened afterwards.
    std::shared_ptr<TOptionsSettingsList> Options;

    TNewBrokerForm* OpenBroker(int BrokerID) {
        auto* Form = new TNewBrokerForm(&Owner, Main, BrokerID);
        Form->show();
        QApplication::processEvents();
        return Form;
    }
    // A click on a node's picture.
    static void ClickPicture(QTreeWidget* Tree, int Row) {
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport.
        // Eight pixels from its left edge falls on the picture, which is the part that toggles.
        const QRect R = Tree->visualItemRect(Tree->topLevelItem(Row));
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(R.left() + 8, R.center().y()));
    }
    // Eighty pixels in is past the picture and on the text, for showing that a click there toggles
    // nothing.
    static void ClickText(QTreeWidget* Tree, int Row) {
        const QRect R = Tree->visualItemRect(Tree->topLevelItem(Row));
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(R.left() + 80, R.center().y()));
    }
    // As with the other editors, -1 opens it for new settings and an existing ID for a change. The
    // ID is 64 bits wide here, unlike those of groups and managers.
    TOptionSettingsOperationsFrm* OpenOptions(qint64 ID) {
        auto* Form = new TOptionSettingsOperationsFrm(&Owner, Main, ID);
        Form->show();
        QApplication::processEvents();
        return Form;
    }
};

// --- Group editor ---

TEST_F(AdminEditors, NewGroupOffersALiveLotGroupWithRobotsAndEnablesCreateOnANameAndACurrency) {
    // With -1 there is no record to read, so everything checked up to the picture is the form's
    // own starting state.
    TNewGroupForm* Form = OpenGroup(-1);
    EXPECT_EQ(Form->FormCaption->text(), cNGCreateGroup);
    EXPECT_EQ(Form->CreateGroupBtn->text(), cMBCreate);
    EXPECT_TRUE(Form->CheckLive->isChecked());
    EXPECT_TRUE(Form->CheckVolumeLot->isChecked());
    EXPECT_TRUE(Form->CheckTradeRobots->isChecked());
    EXPECT_EQ(Form->ListCurrency->currentText(), QStringLiteral("USD"));
    EXPECT_EQ(Form->ListCurrency->count(), 8);
    // The lot list runs 0.01, 0.1, 1. Later tests rely on that order when they pick index 1 for
    // ps0_1 and index 2 for ps1.
    EXPECT_EQ(Form->ListMinValues->count(), 3);
    EXPECT_EQ(Form->ListMinValues->currentText(), QStringLiteral("0.01"));
    EXPECT_EQ(Form->WarningLbl->text(), cNGWarningMoneyOn);
    EXPECT_TRUE(Form->ShowHelpBtn->isVisible());
    EXPECT_FALSE(Form->CreateGroupBtn->isEnabled());
    SavePng(Form, QStringLiteral("new-group"));
    // Held off by a field, the button says why in the words its press would, from the opening on,
    // where the untouched field is not framed yet.
    const QString BadName = Form->GroupNameLbl->text() + QLatin1Char(' ') + cMFInvalidValue;
    const QString NoCurrency = Form->CurrencyLbl->text() + QLatin1Char(' ') + cMFEmptyField;
    EXPECT_EQ(ToldReason(Form->CreateGroupBtn), BadName);
    EXPECT_EQ(ToldReason(Form->GroupNameEdt), QString());
    // The cases share one form, so the button has to go on and off again as the fields change. A
    // name or a currency of blanks alone counts as empty. The last case clears the name after a
    // valid state, showing that the button does not stay on once it has been on.
    struct TCase {
        const char* Name;
        const char* Currency;
        bool Enabled;
        QString Why;
    } Cases[] = {{"   ", "USD", false, BadName},
                 {"VIP", "  ", false, NoCurrency},
                 {"VIP", "USD", true, {}},
                 {"", "USD", false, BadName}};
    for (const TCase& C : Cases) {
        Form->GroupNameEdt->setText(QLatin1String(C.Name));
        // The currency list is editable: its text is set as typing would set it, without choosing
        // an item, so currencies outside the list can be tried as well.
        Form->ListCurrency->setEditText(QLatin1String(C.Currency));
        EXPECT_EQ(Form->CreateGroupBtn->isEnabled(), C.Enabled) << C.Name << "/" << C.Currency;
        EXPECT_EQ(ToldReason(Form->CreateGroupBtn), C.Why) << C.Name << "/" << C.Currency;
    }
    Form->GroupNameEdt->setText(QStringLiteral("  "));
    // The blanks were entered after the opening, so now the field itself is marked too. Right
    // after opening the same bad name was told by the button alone.
    EXPECT_TRUE(Form->GroupNameEdt->property("error").toBool());
}

TEST_F(AdminEditors, NewGroupRefusesBadInputInTheChecksOrderAndSendsNothing) {
    // Each case is stopped by one check, and the rows follow the checks' order. The second has
    // both a bad name and no currency, yet the name alone is reported. CHF has no symbol in the
    // fixture, GBP has one without a quote, and EUR passes both, so it gets as far as the
    // connection check.
    struct TCase {
        const char* Name;
        const char* Currency;
        bool Online;
        QString Notice;
    } Cases[] = {
        {"'VIP", "USD", true, QStringLiteral("Notice 1000: ") + cWCTQuoteName + QLatin1Char(' ') + cMFInvalidValue},
        {"VIP'", "", true, QStringLiteral("Notice 1000: ") + cWCTQuoteName + QLatin1Char(' ') + cMFInvalidValue},
        {"VIP", " ", true,
         QStringLiteral("Notice 2000: ") + cWCTAccountListFormCurrencyOfDeposit + QLatin1Char(' ') + cMFEmptyField},
        {"VIP", "CHF", true,
         QStringLiteral("Notice 2000: ") + cWCTAccountListFormCurrencyOfDeposit + QLatin1Char(' ') +
             cMFInvalidValue},
        {"VIP", "GBP", true, QStringLiteral("Notice 2000: ") + cGFDepositCurrency + QStringLiteral(": ") +
                                 cGFQuotesNotFound},
        {"VIP", "EUR", false, QStringLiteral("Notice 2000: ") + cSMSNoConnections},
    };
    TNewGroupForm* Form = OpenGroup(-1);
    for (const TCase& C : Cases) {
        // Cleared for each case, so the comparison below covers the whole press: exactly one
        // notice, and no lock of the form either.
        Main.Calls.clear();
        Main.OnlineServerStatus = C.Online;
        Form->GroupNameEdt->setText(QLatin1String(C.Name));
        Form->ListCurrency->setEditText(QLatin1String(C.Currency));
        // Called directly, because with a blank currency the button is disabled and a mouse click
        // would not reach the handler. The handler has to refuse by itself.
        Form->CreateGroupBtnClick();
        EXPECT_TRUE(Codes().isEmpty()) << C.Name << "/" << C.Currency;
        EXPECT_EQ(Main.Calls, QStringList{C.Notice}) << C.Name << "/" << C.Currency;
    }
}

TEST_F(AdminEditors, NewGroupSendsTheRecordWithQuotesReplacedAndLocks) {
    TNewGroupForm* Form = OpenGroup(-1);
    // The apostrophe is inside the name, which is allowed; only at its start or end is it refused.
    // The outer blanks are trimmed and the apostrophe becomes a double quote, giving O"Neil in the
    // request.
    Form->GroupNameEdt->setText(QStringLiteral(" O'Neil "));
    Form->GroupDescriptionEdt->SetText(QStringLiteral("Bob's"));
    Form->ListCurrency->setEditText(QStringLiteral("EUR"));
    Form->CheckDemo->setChecked(true);
    Form->ListMinValues->setCurrentIndex(1);
    Click(Form->CreateGroupBtn);
    ASSERT_EQ(Codes(), QList<int>{1082});
    EXPECT_TRUE(Main.Called(QStringLiteral("Lock TNewGroupForm"))) << AllCalls().toStdString();
    const QVariantList V = Values(1082);
    // Thirteen values in order: name, description, currency, step, demo, five option sums, equal
    // prices, robots, trading in money. The size is asserted first because the lines below index
    // the list directly.
    ASSERT_EQ(V.size(), 13);
    EXPECT_EQ(V[0].toString(), QStringLiteral("O\"Neil"));
    EXPECT_EQ(V[1].toString(), QStringLiteral("Bob\"s"));
    EXPECT_EQ(V[2].toString(), QStringLiteral("EUR"));
    EXPECT_EQ(V[3].toInt(), int(ps0_1));
    EXPECT_TRUE(V[4].toBool()); // demo
    // The sums a new group gets. The test fills in nothing for them, so they come from the form's
    // own defaults.
    const QVariantList Sums{1, 10000, 10, 25, 100};
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(V[5 + I].toInt(), Sums[I].toInt()) << I;
    EXPECT_TRUE(V[10].toBool());  // equal prices
    EXPECT_TRUE(V[11].toBool());  // robots
    EXPECT_FALSE(V[12].toBool()); // lots
    // The answer's refusal unlocks it with the values kept.
    Form->LockForm();
    EXPECT_FALSE(Form->GroupNameEdt->isEnabled());
    Form->UnLockForm();
    EXPECT_TRUE(Form->ListCurrency->isEnabled());
    // Trimming and replacing were done for the request alone. The field keeps what was typed, so
    // the user can correct it and press again.
    EXPECT_EQ(Form->GroupNameEdt->text(), QStringLiteral(" O'Neil "));
}

TEST_F(AdminEditors, MoneyModeOffersSumsHidesRobotsAndSendsNoRobots) {
    TNewGroupForm* Form = OpenGroup(-1);
    // Clicked and not set by code, so the switch of mode is tested the way a user causes it.
    Click(Form->CheckTradeInMoney);
    EXPECT_EQ(Form->TradingType(), TNewGroupForm::ttMoney);
    EXPECT_FALSE(Form->CheckTradeRobots->isVisible());
    EXPECT_FALSE(Form->ShowHelpBtn->isVisible());
    EXPECT_EQ(Form->MinLotLbl->text(), cNGMinimumSum);
    QStringList Items;
    for (int I = 0; I < Form->ListMinValues->count(); ++I)
        Items << Form->ListMinValues->itemText(I);
    EXPECT_EQ(Items, (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                  QStringLiteral("1000")}));
    // The list is refilled with sums on the switch and starts at its first value.
    EXPECT_EQ(Form->ListMinValues->currentIndex(), 0);
    SavePng(Form, QStringLiteral("new-group-money"));
    Form->GroupNameEdt->setText(QStringLiteral("Cash"));
    // The same index means another step in each mode: 2 is 100 in money and 1 in lots. The check
    // on ps100 below proves that the request reads it against the money list.
    Form->ListMinValues->setCurrentIndex(2);
    Click(Form->CreateGroupBtn);
    const QVariantList V = Values(1082);
    ASSERT_EQ(V.size(), 13);
    EXPECT_EQ(V[3].toInt(), int(ps100));
    // The robots box was checked when the form opened and nobody unchecked it. In money mode it is
    // hidden, and the request carries false whatever the box holds.
    EXPECT_FALSE(V[11].toBool());
    EXPECT_TRUE(V[12].toBool());
    // Back to lots: the lot values again, the robots box shown.
    Click(Form->CheckVolumeLot);
    EXPECT_TRUE(Form->CheckTradeRobots->isVisible());
    // Index 2 was chosen in money mode, but the refilled lot list begins at its first value again
    // and does not carry the index over to 1.
    EXPECT_EQ(Form->ListMinValues->currentText(), QStringLiteral("0.01"));
}

TEST_F(AdminEditors, WithoutTradingInMoneyTheTypeIsNotOfferedAndTheWarningSaysSo) {
    // Set before the form opens, since the server's setting decides which controls the form
    // offers.
    Main.OwnData.ServerMainSettingsInfo.TradeInMoney = false;
    TNewGroupForm* Form = OpenGroup(-1);
    EXPECT_FALSE(Form->CheckTradeInMoney->isVisible());
    EXPECT_FALSE(Form->TypeTradeLbl->isVisible());
    EXPECT_EQ(Form->WarningLbl->text(), cNGWarningMoneyOff);
    EXPECT_EQ(Form->TradingType(), TNewGroupForm::ttLot);
}

TEST_F(AdminEditors, ChangingAGroupKeepsItsFixedFieldsAndItsOptionSums) {
    TNewGroupForm* Form = OpenGroup(1);
    EXPECT_EQ(Form->FormCaption->text(), cNGChangeGroup);
    EXPECT_EQ(Form->CreateGroupBtn->text(), cMBChange);
    EXPECT_FALSE(Form->WarningLbl->isVisible());
    EXPECT_EQ(Form->GroupNameEdt->text(), QStringLiteral("Real USD"));
    EXPECT_EQ(Form->ListMinValues->currentText(), QStringLiteral("0.1"));
    EXPECT_FALSE(Form->CheckTradeRobots->isChecked());
    EXPECT_EQ(Form->GroupDescriptionEdt->Lines(), QStringList{QStringLiteral("Main")});
    // The controls are of different classes, so the list is typed with their common base. Whether
    // the group is live or demo, how it trades and its currency are fixed once it exists.
    for (QWidget* W : std::initializer_list<QWidget*>{Form->CheckLive, Form->CheckDemo, Form->CheckVolumeLot,
                                                       Form->CheckTradeInMoney, Form->ListCurrency})
        EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
    // The fields hold exactly what the record holds, so there is nothing to send yet.
    EXPECT_FALSE(Form->CreateGroupBtn->isEnabled());
    SavePng(Form, QStringLiteral("change-group"));
    // Edit is on only for a change of what may change.
    Form->GroupNameEdt->setText(QString());
    EXPECT_FALSE(Form->CreateGroupBtn->isEnabled());
    Form->GroupNameEdt->setText(QStringLiteral("Real USD"));
    // One field that differs is enough to enable the button. The name was put back first, because
    // an empty one holds the button off whatever else has changed.
    Form->CheckTradeRobots->setChecked(true);
    EXPECT_TRUE(Form->CreateGroupBtn->isEnabled());
    // Puts the robots back as recorded, so the step alone, moved from 0.1 to 1, enables the button
    // next.
    Form->CheckTradeRobots->setChecked(false);
    Form->ListMinValues->setCurrentIndex(2);
    EXPECT_TRUE(Form->CreateGroupBtn->isEnabled());
    Click(Form->CreateGroupBtn);
    ASSERT_EQ(Codes(), QList<int>{1091});
    const QVariantList V = Values(1091);
    ASSERT_EQ(V.size(), 13);
    // The group's ID leads this request, which moves the name to 1 and the step to 4. The option
    // sums still start at 5, as no demo flag stands between them and the step here.
    EXPECT_EQ(V[0].toInt(), 1);
    EXPECT_EQ(V[1].toString(), QStringLiteral("Real USD"));
    EXPECT_EQ(V[4].toInt(), int(ps1));
    // The sums of the fixture's record, not those of a new group. The window has no fields for
    // them, so a change has to carry them over or the server would receive other values.
    const QVariantList Sums{5, 500, 20, 30, 40};
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(V[5 + I].toInt(), Sums[I].toInt()) << I;
    EXPECT_FALSE(V[10].toBool());
    // A refusal unlocks what may change and nothing else.
    Form->LockForm();
    Form->UnLockForm();
    EXPECT_TRUE(Form->GroupNameEdt->isEnabled());
    EXPECT_FALSE(Form->ListCurrency->isEnabled());
    EXPECT_FALSE(Form->CheckDemo->isEnabled());
}

TEST_F(AdminEditors, TheGroupDescriptionIsTypedOnLinesAndHoldsAtMost255Characters) {
    TNewGroupForm* Form = OpenGroup(-1);
    // Name and currency are filled so that the button is on for the description alone to be
    // judged.
    Form->GroupNameEdt->setText(QStringLiteral("Lines"));
    Form->ListCurrency->setEditText(QStringLiteral("EUR"));
    // Keys go to the active window's focused widget, so the form is made active and the memo
    // focused before anything is typed.
    QApplication::setActiveWindow(Form);
    Form->GroupDescriptionEdt->Memo()->setFocus();
    TypeThroughWindow(Form, QStringLiteral("First"));
    KeyThroughWindow(Form, Qt::Key_Return);
    // Longer than the room left. "First" and the line break take 7 characters, so 248 of these 260
    // fit into 255 and the last 12 are dropped.
    TypeThroughWindow(Form, QString(260, QLatin1Char('x')));
    // The line break takes two of the 255 characters, as it is sent.
    const QString Expected = QStringLiteral("First\r\n") + QString(248, QLatin1Char('x'));
    // The memo's text ends with a line break of its own. It does not count towards the 255 and is
    // not sent, as the value checked at the end shows.
    EXPECT_EQ(Form->GroupDescriptionEdt->Text(), Expected + QStringLiteral("\r\n"));
    SavePng(Form, QStringLiteral("new-group-description"));
    Click(Form->CreateGroupBtn);
    ASSERT_EQ(Codes(), QList<int>{1082});
    EXPECT_EQ(Values(1082).value(1).toString(), Expected);
}

TEST_F(AdminEditors, AStepTheListDoesNotOfferIsShownAndSentAsItIs) {
    // Steps missing from the list of the group's own mode. Lots offer 0.01, 0.1 and 1, so 0.001,
    // 10 and 1000 are foreign to group 1; money offers 1 to 1000, so 0.01 is foreign to group 2.
    // The form has to show such a step, not the nearest one it knows.
    const struct {
        int GroupID;
        TPositionStep Step;
        const char* Shown;
    } Cases[] = {{1, ps0_001, "0.001"}, {1, ps10, "10"}, {1, ps1000, "1000"}, {2, ps0_01, "0.01"}};
    for (const auto& C : Cases) {
        // All cases send the same code, so the earlier request is dropped for Values to find the
        // one from this pass.
        ForgetSent(Main.Requests);
        Main.OwnData.Groups()->GetByID(C.GroupID)->PositionStep = C.Step;
        TNewGroupForm* Form = OpenGroup(C.GroupID);
        EXPECT_EQ(Form->ListMinValues->currentText(), QLatin1String(C.Shown)) << C.Shown;
        // Showing an unlisted step must not count as a change by itself, or every such group would
        // open ready to be sent.
        EXPECT_FALSE(Form->CreateGroupBtn->isEnabled()) << "nothing changed: " << C.Shown;
        if (C.Step == ps0_001)
            SavePng(Form, QStringLiteral("change-group-unlisted-step"));
        // A change of the description alone keeps the step.
        Form->GroupDescriptionEdt->SetText(QStringLiteral("Other"));
        ASSERT_TRUE(Form->CreateGroupBtn->isEnabled());
        Click(Form->CreateGroupBtn);
        // Had the form fallen back to an entry of its list, editing the description would have
        // changed the group's step unnoticed.
        EXPECT_EQ(Values(1091).value(4).toInt(), int(C.Step)) << C.Shown;
        delete Form;
    }
}

TEST_F(AdminEditors, AMoneyGroupOpensInMoneyModeWithItsSum) {
    // Group 2 is recorded as traded in money, so the form has to switch its mode before it looks
    // up the step: 10 is in the money list but not in the lot list.
    TNewGroupForm* Form = OpenGroup(2);
    EXPECT_TRUE(Form->CheckTradeInMoney->isChecked());
    EXPECT_TRUE(Form->CheckDemo->isChecked());
    EXPECT_EQ(Form->ListMinValues->currentText(), QStringLiteral("10"));
    EXPECT_EQ(Form->ListCurrency->currentText(), QStringLiteral("EUR"));
}

TEST_F(AdminEditors, TheKeptGroupWindowAnswersForItsGroupAndClosesWithANotice) {
    // ShowNewGroupForm does not return while its window is open. The checks are therefore queued
    // beforehand on a zero timer and run from the window's own event loop, with the locals
    // captured by reference still alive.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(NewGroupForm);
        // -1 asks whether the window is open for any group, so it is true although the window was
        // opened for group 1. Another ID is answered true only for the window's own group.
        EXPECT_TRUE(IsNewGroupFormShowing(-1));
        EXPECT_TRUE(IsNewGroupFormShowing(1));
        EXPECT_FALSE(IsNewGroupFormShowing(2));
        TNewGroupForm::CloseAndMessage(Main, cSMGroupChangedAnother);
        EXPECT_TRUE(Main.Called(QStringLiteral("CloseForm TNewGroupForm")));
        EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000: ") + cSMGroupChangedAnother));
        // The recording main window notes the request to close without carrying it out, so the
        // test closes the window itself; otherwise ShowNewGroupForm would not return.
        NewGroupForm->close();
    });
    ShowNewGroupForm(&Owner, Main, 1);
    QApplication::processEvents();
    // The same question as inside the timer, now false: once the window is closed no group is
    // being edited.
    EXPECT_FALSE(IsNewGroupFormShowing(-1));
}

TEST_F(AdminEditors, TheMinimumLotHelpOpensLeftOfItsButton) {
    TNewGroupForm* Form = OpenGroup(-1);
    Form->move(600, 100); // room on the left for the menu
    Click(Form->ShowHelpBtn);
    ASSERT_TRUE(Form->MinLotHelp->isVisible());
    const QPoint Button = Form->ShowHelpBtn->mapToGlobal(QPoint(0, 0));
    // The menu's right edge may reach the button's left edge, with one pixel to spare, but not
    // cover the button.
    EXPECT_LE(Form->MinLotHelp->geometry().right(), Button.x() + 1);
    SavePng(Form->MinLotHelp, QStringLiteral("new-group-help"));
    // An open popup takes the mouse for itself, so it is hidden before the test ends.
    Form->MinLotHelp->hide();
}

// --- Manager editor ---

TEST_F(AdminEditors, TheRightsTreeOffersOnlyTheRightsTheManagerHoldsHimself) {
    // Manager 7 is limited by his own record: node 0, which he holds, is offered, while node 3,
    // deleting accounts, is not. There is no record for 99, and then nothing is held back. The
    // tested nodes are picked for this difference.
    struct TCase {
        int UserID;
        int Node;
        bool Enabled;
    } Cases[] = {{7, 0, true},  {7, 3, false}, {7, 14, true}, {7, 13, false},
                 {7, 17, true}, {99, 3, true}, {99, 13, true}};
    for (const TCase& C : Cases) {
        Main.UserID = C.UserID;
        TNewBrokerForm* Form = OpenBroker(-1);
        QTreeWidgetItem* Node = Form->BrokerRightsTrv->topLevelItem(C.Node);
        EXPECT_EQ(bool(Node->flags() & Qt::ItemIsEnabled), C.Enabled) << C.UserID << "/" << C.Node;
        ClickPicture(Form->BrokerRightsTrv, C.Node);
        // Picture 2 is a granted right and 1 an ungranted one. A click on a disabled node must
        // leave it at 1, so being disabled stops the toggle and does not merely look grey.
        EXPECT_EQ(TNewBrokerForm::Picture(Node), C.Enabled ? 2 : 1) << C.UserID << "/" << C.Node;
        // The rights offered are judged against the logged-in manager, and the click has altered
        // the tree, so the next case starts with a new form.
        delete Form;
    }
}

TEST_F(AdminEditors, NewLoginShowsEveryRightUngrantedAndTogglesOnlyOnThePicture) {
    TNewBrokerForm* Form = OpenBroker(-1);
    EXPECT_EQ(Form->windowTitle(), cNewBroker);
    EXPECT_FALSE(Form->ChangePasswordButton->isVisible());
    EXPECT_TRUE(Form->PasswordEdit->isVisible());
    // Unlike the group editor's button, this one is on from the start with the name still empty. A
    // new login's fields are checked when it is pressed.
    EXPECT_TRUE(Form->SaveButton->isEnabled());
    ASSERT_EQ(Form->BrokerRightsTrv->topLevelItemCount(), TNewBrokerForm::cRightCount);
    // These two pin the order of the tree's nodes, since the other tests address the rights by
    // number.
    EXPECT_EQ(Form->BrokerRightsTrv->topLevelItem(17)->text(0), cRULAdministration);
    EXPECT_EQ(Form->BrokerRightsTrv->topLevelItem(14)->text(0), cRULIPControl);
    for (int Node = 0; Node < TNewBrokerForm::cRightCount; ++Node)
        EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerRightsTrv->topLevelItem(Node)), 1) << Node;
    ASSERT_EQ(Form->BrokerGroupsTrv->topLevelItemCount(), 2);
    EXPECT_EQ(Form->BrokerGroupsTrv->topLevelItem(0)->text(0), QStringLiteral("Real USD"));
    EXPECT_TRUE(Form->PasswordEdit->toolTip().contains(cCPFPassSecondPart));
    // The same node is clicked twice, first on its text and then on its picture, so where the
    // click landed is all that makes the difference.
    ClickText(Form->BrokerRightsTrv, 1);
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerRightsTrv->topLevelItem(1)), 1);
    ClickPicture(Form->BrokerRightsTrv, 1);
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerRightsTrv->topLevelItem(1)), 2);
    SavePng(Form, QStringLiteral("new-manager"));
}

TEST_F(AdminEditors, AdministratorTicksEveryGroupAndLocksTheGroupsUntilUnticked) {
    TNewBrokerForm* Form = OpenBroker(-1);
    ClickPicture(Form->BrokerRightsTrv, TNewBrokerForm::cAdministratorNode);
    EXPECT_FALSE(Form->BrokerGroupsTrv->isEnabled());
    // The user ticked no group: granting the administrator right ticked them both, and the
    // disabled tree keeps them so.
    for (int I = 0; I < 2; ++I)
        EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerGroupsTrv->topLevelItem(I)), 2) << I;
    SavePng(Form, QStringLiteral("new-manager-administrator"));
    ClickPicture(Form->BrokerRightsTrv, TNewBrokerForm::cAdministratorNode);
    EXPECT_TRUE(Form->BrokerGroupsTrv->isEnabled());
    // Taking the right back unlocks the groups but leaves them ticked. The former choice is not
    // restored, so the user has to untick what is not wanted.
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerGroupsTrv->topLevelItem(0)), 2);
}

TEST_F(AdminEditors, NewLoginRefusesBadInputInTheChecksOrder) {
    // The password rule as the form puts it together from three captions, with a carriage return
    // before the third and the permitted signs at the end. The doubled backslash is a single one
    // in the text.
    const QString Rule = cCPFPassFirstPart + QLatin1Char(' ') + cCPFPassSecondPart + QChar(13) + cCPFPassThirdPart +
                         QStringLiteral(": ! @ # $ % = { } ; : ( ) - / [ _ ] \\");
    // Each case breaks one rule and keeps the other field good, so the notice can only come from
    // that rule. A blank in front of the name is refused, whereas one behind it is accepted and
    // trimmed, as the sending test shows.
    struct TCase {
        const char* Name;
        const char* Password;
        QString Notice;
    } Cases[] = {
        {"", "Abcdef#123", QStringLiteral("Notice 1000: ") + cAFFName + QLatin1Char(' ') + cWCTAccountListFormError},
        {"Bob", "abc", QStringLiteral("Notice 5000: ") + Rule},
        {" Bob", "Abcdef#123", QStringLiteral("Notice 1000: ") + cMFInvalidValue + QLatin1Char(' ') + cAFFName},
        {"Bob'", "Abcdef#123", QStringLiteral("Notice 1000: ") + cWCTFieldName},
    };
    TNewBrokerForm* Form = OpenBroker(-1);
    for (const TCase& C : Cases) {
        Main.Calls.clear();
        // Set by code, which a line edit's filter for typed text does not stop. That is how the
        // apostrophe gets to the check on pressing.
        Form->NameEdt->setText(QLatin1String(C.Name));
        Form->PasswordEdit->setText(QLatin1String(C.Password));
        Form->SaveButtonClick();
        EXPECT_TRUE(Codes().isEmpty()) << C.Name;
        EXPECT_EQ(Main.Calls, QStringList{C.Notice}) << C.Name;
    }
    // An apostrophe cannot be typed.
    Form->NameEdt->clear();
    // Typed key by key this time: the apostrophe is dropped at once and the letters around it
    // stay.
    QTest::keyClicks(Form->NameEdt, QStringLiteral("O'Neil"));
    EXPECT_EQ(Form->NameEdt->text(), QStringLiteral("ONeil"));
}

TEST_F(AdminEditors, NewLoginSendsItsRightsPasswordAndGroupsInTheRequestOrder) {
    TNewBrokerForm* Form = OpenBroker(-1);
    Form->NameEdt->setText(QStringLiteral(" Newbie"));
    // Replaces the text with the leading blank. What remains has a trailing one, which is cut off
    // for the request.
    Form->NameEdt->setText(QStringLiteral("Newbie "));
    Form->PasswordEdit->setText(QStringLiteral("Abcdef#123"));
    // The tree and the request order the rights differently: node 0 is flag 0, node 4 is flag 6
    // (trade) and node 2 is flag 7 (change account). Flag 8, e-mail, is true below without having
    // been ticked.
    for (int Node : {0, 4, 2})
        ClickPicture(Form->BrokerRightsTrv, Node);
    ClickPicture(Form->BrokerGroupsTrv, 1);
    Click(Form->SaveButton);
    ASSERT_EQ(Codes(), QList<int>{1084}) << AllCalls().toStdString();
    EXPECT_TRUE(Main.Called(QStringLiteral("Lock TNewBrokerForm")));
    const QVariantList V = Values(1084);
    // The name, 17 flags, the password, two more values, one in front of the groups and two for
    // the single ticked group. The password is therefore at 18 and the group's ID at 22.
    ASSERT_EQ(V.size(), 1 + 17 + 1 + 2 + 1 + 2);
    EXPECT_EQ(V[0].toString(), QStringLiteral("Newbie"));
    // bObserve, bCreateAccount, bDeleteAccount, bInOutMoney, bChangeDeposit, bDeleteDeposit, bTrade,
    // bChangeAccount, bEMail (a new login gets it), ...
    const bool Flags[17] = {true,  false, false, false, false, false, true,  true, true,
                            false, false, false, false, false, false, false, false};
    for (int I = 0; I < 17; ++I)
        EXPECT_EQ(V[1 + I].toBool(), Flags[I]) << I;
    EXPECT_EQ(V[18].toString(), QStringLiteral("Abcdef#123"));
    EXPECT_EQ(V[21].toInt(), 1);
    EXPECT_EQ(V[22].toInt(), 2);
    // A new login has no ID yet, so none is left for the main window here. A change leaves the
    // manager's own ID, as the next test shows.
    EXPECT_EQ(Main.BrokerForChangingGroups, 0);
    EXPECT_EQ(Form->BrokerGroupsList(), std::vector<int>{2});
}

TEST_F(AdminEditors, ChangingAManagerSendsNoPasswordAndKeepsItsMailRight) {
    TNewBrokerForm* Form = OpenBroker(8);
    EXPECT_EQ(Form->windowTitle(), cEditBroker + QStringLiteral(" - 8"));
    EXPECT_FALSE(Form->PasswordEdit->isVisible());
    EXPECT_TRUE(Form->ChangePasswordButton->isVisible());
    // A change starts with saving off until something differs, whereas a new login may be pressed
    // at once.
    EXPECT_FALSE(Form->SaveButton->isEnabled());
    EXPECT_EQ(Form->NameEdt->text(), QStringLiteral("Dealer"));
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerRightsTrv->topLevelItem(4)), 2);
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerGroupsTrv->topLevelItem(1)), 2);
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerGroupsTrv->topLevelItem(0)), 1);
    SavePng(Form, QStringLiteral("edit-manager"));
    int AskedFor = 0;
    QString Known;
    // Stands in for the password dialog: it takes down what the button hands over, which is the
    // manager's ID and the password in the record.
    Form->OnChangePassword = [&](int ID, const QString& Password) {
        AskedFor = ID;
        Known = Password;
    };
    Click(Form->ChangePasswordButton);
    EXPECT_EQ(AskedFor, 8);
    EXPECT_EQ(Known, QStringLiteral("Old#Pass12"));
    ClickPicture(Form->BrokerGroupsTrv, 0);
    EXPECT_TRUE(Form->SaveButton->isEnabled());
    Click(Form->SaveButton);
    ASSERT_EQ(Codes(), QList<int>{1086});
    const QVariantList V = Values(1086);
    // ID, name and an empty password come first, then the 17 flags from index 3, then two more
    // values. The flags keep the order of the new login's request, so trade is at 3 + 6 and e-mail
    // at 3 + 8.
    ASSERT_EQ(V.size(), 3 + 17 + 2);
    EXPECT_EQ(V[0].toInt(), 8);
    EXPECT_EQ(V[1].toString(), QStringLiteral("Dealer"));
    EXPECT_EQ(V[2].toString(), QString());
    EXPECT_TRUE(V[3].toBool());       // observe
    EXPECT_TRUE(V[3 + 6].toBool());   // trade
    EXPECT_FALSE(V[3 + 8].toBool());  // e-mail, as the manager had it
    // Asserted before it is dereferenced: after the send, the form's data must be available
    // outside the form, with the ID of the manager changed.
    ASSERT_TRUE(NewBrokerParams());
    EXPECT_EQ(NewBrokerParams()->BrokerID, 8);
    EXPECT_EQ(Main.BrokerForChangingGroups, 8);
    // The groups come in the order of the tree's rows, not in the order of ticking: group 1 was
    // ticked just now and still stands first.
    EXPECT_EQ(Form->BrokerGroupsList(), (std::vector<int>{1, 2}));
    // With the right held, the e-mail right stays on.
    delete Form;
    ForgetSent(Main.Requests);
    // The record is altered between the two forms, so the second opens with the mail right held.
    // Together the two halves show that the flag follows the record and is not a fixed value.
    Main.OwnData.Brokers()->GetByID(8)->AllowSendMail = true;
    Form = OpenBroker(8);
    Form->NameEdt->setText(QStringLiteral("Dealer 2"));
    Click(Form->SaveButton);
    EXPECT_TRUE(Values(1086).value(3 + 8).toBool());
}

TEST_F(AdminEditors, OwnLoginOrNoLinkSendsNothingAndSaysWhy) {
    // The logged-in manager opens his own record. His rights are locked in the tree, but the name
    // can still be edited and saving comes on, so it is the press that has to refuse.
    Main.UserID = 8;
    TNewBrokerForm* Form = OpenBroker(8);
    EXPECT_FALSE(Form->BrokerRightsTrv->isEnabled());
    Form->NameEdt->setText(QStringLiteral("Me"));
    Click(Form->SaveButton);
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000: ") + cMFOperationForbidden)) << AllCalls().toStdString();
    delete Form;
    // Back to manager 7, for whom record 8 is another's. Permission no longer stands in the way,
    // and the missing connection alone is left to stop the request.
    Main.UserID = 7;
    Main.OnlineServerStatus = false;
    Form = OpenBroker(8);
    EXPECT_TRUE(Form->BrokerRightsTrv->isEnabled());
    Form->NameEdt->setText(QStringLiteral("Other"));
    Click(Form->SaveButton);
    EXPECT_TRUE(Codes().isEmpty());
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000: ") + cSMSNoConnections));
}

TEST_F(AdminEditors, ANewRightOfTheLoggedInManagerReachesTheOpenTree) {
    TNewBrokerForm* Form = OpenBroker(8);
    EXPECT_FALSE(Form->BrokerRightsTrv->topLevelItem(3)->flags() & Qt::ItemIsEnabled);
    // The right is granted in the data while the form is already open, as an update from the
    // server would do it. The form takes it up when CheckBrokerRight is called.
    Main.OwnData.Brokers()->GetByID(7)->AllowDeleteAccount = true;
    Form->CheckBrokerRight();
    EXPECT_TRUE(Form->BrokerRightsTrv->topLevelItem(3)->flags() & Qt::ItemIsEnabled);
    // Saving is on after the refresh although the user has edited nothing.
    EXPECT_TRUE(Form->SaveButton->isEnabled());
    // The rights the edited manager holds are shown again, not lost.
    EXPECT_EQ(TNewBrokerForm::Picture(Form->BrokerRightsTrv->topLevelItem(4)), 2);
}

// --- Option settings editor ---

TEST_F(AdminEditors, ChangingOptionSettingsShowsTheRowsByPeriodAndSendsTheirIDs) {
    TOptionSettingsOperationsFrm* Form = OpenOptions(40);
    EXPECT_EQ(Form->windowTitle(), cWNModifyOptionSettings);
    EXPECT_EQ(Form->OperationBtn->text(), cATBChange);
    EXPECT_FALSE(Form->OperationBtn->isEnabled());
    EXPECT_FALSE(Form->TypeCmb->isEnabled());
    ASSERT_EQ(Form->OptionsParamsGrid->rowCount(), 2);
    EXPECT_EQ(Form->Rows()[0].Period, 60);
    // Row 1 is the period of 300. The zero behind this cell is shown as an empty text, while in
    // the next column an early closing of 0 reads as denied; row 0 has its 10 there.
    EXPECT_EQ(Form->OptionsParamsGrid->item(1, 3)->text(), QString());
    EXPECT_EQ(Form->OptionsParamsGrid->item(1, 4)->text(), cOPDenied);
    EXPECT_EQ(Form->OptionsParamsGrid->item(0, 4)->text(), QStringLiteral("10"));
    SavePng(Form, QStringLiteral("option-settings-change"));
    // The name emptied: framed, its reason beside it and on the button held off.
    QTest::keyClick(Form->NameEdt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form->NameEdt, Qt::Key_Delete);
    const QString NoName = cMFEmptyField + QLatin1Char(' ') + cWCTQuoteName;
    EXPECT_FALSE(Form->OperationBtn->isEnabled());
    EXPECT_EQ(ToldReason(Form->NameEdt), NoName);
    EXPECT_EQ(ToldReason(Form->OperationBtn), NoName);
    // A good name turns the button on and clears the reason at the field in one step.
    Form->NameEdt->setText(QStringLiteral("Faster"));
    ASSERT_TRUE(Form->OperationBtn->isEnabled());
    EXPECT_EQ(ToldReason(Form->NameEdt), QString());
    Click(Form->OperationBtn);
    ASSERT_EQ(Codes(), QList<int>{1001}) << AllCalls().toStdString();
    const QVariantList V = Values(1001);
    // Six values for the settings as a whole, then five for each of the two rows. Row 0 takes 6 to
    // 10 and row 1 takes 11 to 15.
    ASSERT_EQ(V.size(), 6 + 2 * 5);
    EXPECT_EQ(V[0].toLongLong(), 40);
    EXPECT_EQ(V[1].toString(), QStringLiteral("Faster"));
    EXPECT_EQ(V[4].toInt(), 2);
    // Period, stop, payout, early closing, interval per row; no row IDs: the request has no place for them.
    const int Rows[10] = {60, 30, 75, 10, 0, 300, 0, 80, 0, 0};
    for (int I = 0; I < 10; ++I)
        EXPECT_EQ(V[6 + I].toInt(), Rows[I]) << I;
}

TEST_F(AdminEditors, AnOptionTypeWithoutANameIsShownByItsNumberAndKept) {
    TOptionSettings Odd = Options->ByID(40);
    Odd.ID = 41;
    Odd.Name = QStringLiteral("Odd");
    // A value the type list has no caption for. The form has to show the number and send 9 back,
    // since replacing it with a known type would change the settings when only their name was
    // edited.
    Odd.OptionType = TOptionType(9);
    Options->Add(Odd);
    TOptionSettingsOperationsFrm* Form = OpenOptions(41);
    EXPECT_EQ(Form->TypeCmb->currentText(), QStringLiteral("9"));
    Form->NameEdt->setText(QStringLiteral("Odder"));
    ASSERT_TRUE(Form->OperationBtn->isEnabled());
    Click(Form->OperationBtn);
    ASSERT_EQ(Codes(), QList<int>{1001}) << AllCalls().toStdString();
    EXPECT_EQ(Values(1001).value(3).toInt(), 9);
}

TEST_F(AdminEditors, NewOptionSettingsRefuseAnEmptyTableADuplicateAndOneTouchWithoutInterval) {
    TOptionSettingsOperationsFrm* Form = OpenOptions(-1);
    EXPECT_EQ(Form->windowTitle(), cWNAddOptionSettings);
    EXPECT_FALSE(Form->ChangeParamBtn->isEnabled());
    EXPECT_TRUE(Form->TypeCmb->isEnabled());
    // Off from the opening, the button says why.
    EXPECT_FALSE(Form->OperationBtn->isEnabled());
    EXPECT_EQ(ToldReason(Form->OperationBtn), cMFEmptyField + QLatin1Char(' ') + cWCTQuoteName);
    // The name is good now, so the reason moves on to the next thing missing: a period, as the
    // table has no row.
    Form->NameEdt->setText(QStringLiteral("Fast"));
    EXPECT_FALSE(Form->OperationBtn->isEnabled());
    EXPECT_EQ(ToldReason(Form->OperationBtn), cMFEmptyField + QLatin1Char(' ') + cOPSPeriod);
    // The button is off, so the handler is called directly. It gives the same reason by a notice.
    Form->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cMFEmptyField + QLatin1Char(' ') + cOPSPeriod));
    // The index is the enum's value itself, so the type combo has to keep its entries in the order
    // of TOptionType.
    Form->TypeCmb->setCurrentIndex(otClassic);
    // -1 adds a row, while an index would replace one. Once the table has a row the type can no
    // longer be changed; it is released again below when the last row is deleted.
    Form->WriteRow(-1, {0, 120, 80, 0, 0, 0});
    EXPECT_FALSE(Form->TypeCmb->isEnabled());
    EXPECT_TRUE(Form->OperationBtn->isEnabled());
    // The fixture already has Classic settings named Fast, so the press is refused although the
    // button is on: the button looks at the fields and the press also looks at the list.
    Form->OperationBtnClick();
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cMFOptionSettingsAlreadyExists));
    Form->OptionsParamsGrid->selectRow(0);
    Form->DeleteParamBtnClick();
    EXPECT_TRUE(Form->TypeCmb->isEnabled());
    Form->TypeCmb->setCurrentIndex(otOneTouch);
    // The same row as before, now under One Touch, where its interval of 0 is not accepted.
    Form->WriteRow(-1, {0, 120, 80, 0, 0, 0});
    Main.Calls.clear();
    Form->OperationBtnClick();
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("Notice 1000: ") + cMFInvalidValuePeriods});
    EXPECT_TRUE(Codes().isEmpty());
    // The row is still wrong, yet only the name is reported: the name is checked before the
    // periods.
    Form->NameEdt->setText(QStringLiteral(" x"));
    Main.Calls.clear();
    Form->OperationBtnClick();
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("Notice 1000: ") + cMFInvalidValue + QLatin1Char(' ') +
                                      cWCTQuoteName});
}

// --- Both change editors ---

// A change editor opens with its button off and, while the pointer is on it, says nothing differs
// from the record yet; a change every field takes puts it on, a refused one tells the field's
// reason. Changed back, the group's is held off again; the option settings' stays on once touched.
TEST_F(AdminEditors, ChangeEditorsSayWhyTheirButtonIsOffWhileNothingDiffers) {
    TNewGroupForm* GroupForm = OpenGroup(1);
    TOptionSettingsOperationsFrm* OptionsForm = OpenOptions(40);
    // One step of a walk through the same window, each building on the one before. The name goes
    // in, and the button's state and reason are expected out.
    struct TState {
        const char* Case;
        const char* Name; // nullptr: as opened
        bool Live;
        QString Why;
    };
    // What the two editors have in common for this test, so that one loop can drive both. They
    // part at "changed back": the group form compares with its record and goes off, while the
    // options form stays on.
    struct TEditor {
        const char* Picture;
        QWidget* Window;
        QLineEdit* Name;
        QPushButton* Button;
        std::vector<TState> States;
    } Editors[] = {
        {"change-group-unchanged", GroupForm, GroupForm->GroupNameEdt, GroupForm->CreateGroupBtn,
         {{"opened", nullptr, false, cEDNothingChanged},
          {"changed", "Real EUR", true, {}},
          {"changed back", "Real USD", false, cEDNothingChanged},
          {"a blank name", "  ", false, cWCTQuoteName + QLatin1Char(' ') + cMFInvalidValue}}},
        {"option-settings-unchanged", OptionsForm, OptionsForm->NameEdt, OptionsForm->OperationBtn,
         {{"opened", nullptr, false, cEDNothingChanged},
          {"changed", "Faster", true, {}},
          {"changed back", "Fast", true, {}},
          {"no name", "", false, cMFEmptyField + QLatin1Char(' ') + cWCTQuoteName}}},
    };
    for (const TEditor& E : Editors)
        for (const TState& S : E.States) {
            SCOPED_TRACE(std::string(E.Picture) + ": " + S.Case);
            // A null name leaves the field untouched, which is not the same as an empty one: that
            // is written and counts as an edit.
            if (S.Name)
                E.Name->setText(QLatin1String(S.Name));
            EXPECT_EQ(E.Button->isEnabled(), S.Live);
            EXPECT_EQ(ToldReason(E.Button), S.Why);
            // The pointer on the button, sent as the offscreen platform does not track one.
            const QPointF At(E.Button->rect().center());
            QEnterEvent Enter(At, At, QPointF(E.Button->mapToGlobal(At)));
            QApplication::sendEvent(E.Button, &Enter);
            // The balloon is looked for just where a reason is expected, as an enabled button has
            // none to show.
            if (!S.Why.isEmpty()) {
                EXPECT_TRUE(ShownReason(E.Window, S.Why));
            }
            if (!S.Name)
                SavePngWithBalloons(E.Window, QLatin1String(E.Picture));
            // Takes the pointer off again, so a balloon from this state cannot be taken for the
            // next one's.
            QEvent Leave(QEvent::Leave);
            QApplication::sendEvent(E.Button, &Leave);
        }
}

TEST_F(AdminEditors, TheRowEditorChecksItsFieldsInOrderAndWritesTheRow) {
    TOptionSettingsOperationsFrm* Form = OpenOptions(40);
    const QString Invalid = QStringLiteral("Notice 1000: ") + cMFInvalidValue + QLatin1Char(' ');
    // Record 40 already holds periods 60 and 300. Five minutes is 300 seconds, yet the case with a
    // stop of 10 minutes reports the stop, so duplicates are looked for after the fields. One
    // minute is 60 seconds and is found as a duplicate, while 60 entered as seconds is refused for
    // its range first. Thirty seconds is the lowest count and is written.
    struct TCase {
        int PeriodUnit;
        const char* PeriodCount;
        const char* Payout;
        bool Stop;
        int StopUnit;
        const char* StopCount;
        QString Notice; // empty: written
    } Cases[] = {
        {0, "29", "80", false, 0, "0", Invalid + cOPSPeriod},
        {1, "0", "80", false, 0, "0", Invalid + cOPSPeriod},
        {1, "2", "1001", false, 0, "0", Invalid + cOPSPayoutPercentage},
        {1, "5", "80", true, 1, "10", Invalid + cOPSStop},
        {1, "1", "80", false, 0, "0", QStringLiteral("Notice 1000: ") + cMFPeriodExists},
        {0, "60", "80", false, 0, "0", QStringLiteral("Notice 3000: ") + cMFInvalidValue + QLatin1Char(' ') +
                                           cOPSPeriod + QStringLiteral(". ") + cOPValidValues + QLatin1Char(' ') +
                                           cOPSeconds + QLatin1Char(' ') + cOPFromOneTo + QStringLiteral(" 59")},
        {0, "30", "80", false, 0, "0", QString()},
    };
    for (const TCase& C : Cases) {
        Main.Calls.clear();
        auto* Row = new TOptionParamSettingsFrm(Form);
        Row->PeriodCmb->setCurrentIndex(C.PeriodUnit);
        // Choosing the unit by code does not run the click handler, so it is called here as a
        // user's choice would.
        Row->PeriodCmbClick();
        {
            // The field corrects a count as it changes, turning 12 seconds into 30. With its
            // signals blocked the bad count stays in place and the check on adding the row has to
            // find it.
            const QSignalBlocker Quiet(Row->PeriodTimeCmb);
            Row->PeriodTimeCmb->setEditText(QLatin1String(C.PeriodCount));
        }
        Row->PayoutPercentageEdt->setText(QLatin1String(C.Payout));
        if (C.Stop) {
            Row->OptionsStopUseChb->setChecked(true);
            // Setting the box by code does not count as a click either. The handler is called
            // before the stop's unit and count are filled in.
            Row->OptionsStopUseChbClick();
            Row->StopLineCmb->setCurrentIndex(C.StopUnit);
            Row->StopTimeCmb->setEditText(QLatin1String(C.StopCount));
        }
        if (C.PeriodUnit == 0 && C.Notice.isEmpty())
            SavePng(Row, QStringLiteral("option-period-row"));
        Row->AddParamBtnClick();
        const QString Case = QLatin1String(C.PeriodCount) + QLatin1Char('/') + QLatin1String(C.Payout);
        if (C.Notice.isEmpty())
            EXPECT_TRUE(Main.Calls.isEmpty()) << Case.toStdString() << AllCalls().toStdString();
        else
            EXPECT_EQ(Main.Calls, QStringList{C.Notice}) << Case.toStdString();
        delete Row;
    }
    // The two rows of the record and the one case without a notice: none of the refused cases left
    // a row behind.
    ASSERT_EQ(Form->Rows().size(), 3u);
    // The new row was written last but is the shortest, so it is sorted to the front.
    EXPECT_EQ(Form->Rows()[0].Period, 30);
    EXPECT_EQ(Form->Rows()[0].StopLine, 0);
    EXPECT_EQ(Form->OptionsParamsGrid->item(0, 4)->text(), cOPDenied);
}

TEST_F(AdminEditors, TheRowEditorKeepsCountsInRangeAndFiltersItsKeys) {
    TOptionSettingsOperationsFrm* Form = OpenOptions(40);
    // The second argument is the row to change, here row 0 with its 60 seconds. Without it the
    // editor adds a row.
    auto* Row = new TOptionParamSettingsFrm(Form, 0);
    EXPECT_EQ(Row->windowTitle(), cOPSModifyOptionParam);
    // 60 seconds shows as 1 minute, its stop of 30 seconds and early closing 10.
    EXPECT_EQ(Row->PeriodCmb->currentIndex(), 1);
    EXPECT_EQ(Row->PeriodTimeCmb->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(Row->OptionsStopUseChb->isChecked());
    EXPECT_EQ(Row->StopTimeCmb->currentText(), QStringLiteral("30"));
    EXPECT_EQ(Row->EarlyClosingEdt->text(), QStringLiteral("10"));
    EXPECT_FALSE(Row->IntervalEdt->isEnabled()); // a Classic record
    Row->show();
    SavePng(Row, QStringLiteral("option-period-row-change"));
    // Seconds never go below 30, minutes never above 59.
    Row->PeriodCmb->setCurrentIndex(0);
    Row->PeriodTimeCmb->setEditText(QStringLiteral("12"));
    EXPECT_EQ(Row->PeriodTimeCmb->currentText(), QStringLiteral("30"));
    Row->PeriodCmb->setCurrentIndex(1);
    Row->PeriodTimeCmb->setEditText(QStringLiteral("75"));
    EXPECT_EQ(Row->PeriodTimeCmb->currentText(), QStringLiteral("59"));
    // This unit allows a single count, so the field is set to 1 and disabled, and the 59 from the
    // minutes does not survive.
    Row->PeriodCmb->setCurrentIndex(5);
    EXPECT_FALSE(Row->PeriodTimeCmb->isEnabled());
    EXPECT_EQ(Row->PeriodTimeCmb->currentText(), QStringLiteral("1"));
    // Early closing takes no value above 100.
    Row->EarlyClosingEdt->clear();
    // The keys are judged one at a time: 1 and 10 are in range, and the last 1 would make 101 and
    // is dropped, so 10 remains.
    QTest::keyClicks(Row->EarlyClosingEdt, QStringLiteral("101"));
    EXPECT_EQ(Row->EarlyClosingEdt->text(), QStringLiteral("10"));
    QTest::keyClicks(Row->PayoutPercentageEdt, QStringLiteral("a1"));
    EXPECT_FALSE(Row->PayoutPercentageEdt->text().contains(QLatin1Char('a')));
    // Off, the stop is cleared and its fields disabled.
    Row->OptionsStopUseChb->setChecked(false);
    // Unchecking by code does not emit a click, so the handler that clears and disables the stop
    // is called by hand.
    Row->OptionsStopUseChbClick();
    EXPECT_FALSE(Row->StopTimeCmb->isEnabled());
    EXPECT_EQ(Row->StopTimeCmb->currentText(), QStringLiteral("0"));
    delete Row;
}

} // namespace
