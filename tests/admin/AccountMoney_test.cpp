// The account editor, the deposit operations window, the deposit editor and the two coverage
// dialogs offscreen, over the recording main window: what enables their buttons, what their
// requests carry, and that a save waiting for its answer cannot be sent twice.

#include "ForgetSent.h"
#include "admin/ClientHedgeForm.h"
#include "AdminPictures.h"
#include "TestPaths.h"
#include "WindowClicks.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/ModifyDeposit.h"
#include "components/KELMHint/FieldReason.h"
#include "components/KELMHint/KELMHint.h"
#include "admin/NewAccount.h"

#include "ClientLayer/Captions.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "messages/Messages_fixture.h"
#include "model/ModelClock.h"
#include "model/Structure.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The program's one application object is made here, before any widget, and the fixture below
// builds a small model with one account and puts windows over a main form that records requests
// and notices instead of talking to a server. A test opens a window, changes its fields, clicks,
// then counts the recorded requests by code or reads their values by position. Time comes from a
// fixed model clock, with the server's offset set per test. The windows keep a reference to the
// main form, so they have to be gone before it is. Pictures of the windows are saved along the
// way.
struct TApplicationFirst {
    TApplicationFirst() {
        // QApplication keeps references to the argument count and array it is given, hence the
        // statics. The object is not deleted here, so tests that come later find it through
        // instance() and make no second one.
        if (!QApplication::instance()) {
            static int Argc = 1;
            static char Name[] = "test_admin";
            static char* Argv[] = {Name, nullptr};
            new QApplication(Argc, Argv);
        }
    }
};

// The assertion returns from this helper only: a picture that cannot be written fails the test,
// yet the caller runs on. Pending events are handled first so that the picture shows the latest
// state of the window.
void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/admin");
    QDir().mkpath(Folder);
    QApplication::processEvents();
    ASSERT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

// The event goes straight to the widget, not through its window. A disabled widget drops it, which
// is how a second click on a waiting button is shown to send nothing. Events posted by the click
// are handled before the caller looks at the result.
void Click(QWidget* Widget) {
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, Widget->rect().center());
    QApplication::processEvents();
}

// 1 January 2026, 12:00 local time as the model's clock.
constexpr TDateTime cNow = 46023.5;

// TApplicationFirst is a base and not a member because bases are built before members: Owner is a
// QWidget and needs the application to exist already.
class AccountMoney : public ::testing::Test, public TApplicationFirst {
protected:
    AccountMoney() {
        // Dates in the tests are compared with exact values, so the model must not read the real
        // clock. The destructor takes this function off again, as the setting outlives the
        // fixture.
        Structure::SetModelClock([] { return cNow; });
        Main.OwnData.MainFilter()->CreateFilters();
        // Groups 1 and 3 are live and in USD, group 2 is a demo group. Account 11 sits in group 1,
        // so its editor has exactly one other group to offer, number 3.
        Live = AddGroup(1, "Real USD", false);
        AddGroup(2, "Demo USD", true);
        AddGroup(3, "Real USD 2", false);
        Structure::TTrader* T = AddTrader(11, Live);
        T->Name = QStringLiteral("Anna");
        T->Surname = QStringLiteral("Berg");
        T->Email = QStringLiteral("anna@example.com");
        T->Country = QStringLiteral("Norway");
        // Later expectations lean on these numbers: the "changed value" cases pick others (stop
        // out 30 against 20, delay 0 against 1000), and strategy 2 is what an unchanged save has
        // to send back.
        T->Leverage = 100;
        T->StopOut = 20;
        T->OrderLevel = 20;
        T->Delay = 1000;
        T->TradePermission = true;
        T->HedgeStrategyID = 2;
        // All rights are granted at the start. A test about a missing right clears that single
        // bit, and does so before it opens the window.
        Main.Access.Rights.set();
        Main.OnlineServerStatus = true;
        Main.UserID = 99;
        Owner.resize(900, 700);
    }
    ~AccountMoney() override {
        // Windows left open by a test are deleted while Main still lives, since they refer to it.
        // A pointer whose window a test has already closed is null, and deleting null does
        // nothing.
        for (QWidget* W : {static_cast<QWidget*>(NewAccountForm.data()), static_cast<QWidget*>(DepositOperationsForm.data()),
                           static_cast<QWidget*>(ModifyDepositForm.data()), static_cast<QWidget*>(EditClientHedgeForm.data()),
                           static_cast<QWidget*>(EditHedgeSymbolForm.data())})
            delete W;
        QApplication::processEvents();
        Structure::SetModelClock({});
    }
    // Callers go on with the pointer that Add returns, not with the object made here.
    Structure::TGroup* AddGroup(int ID, const char* Name, bool Demo) {
        auto* G = new Structure::TGroup(ID);
        G->Name = QLatin1String(Name);
        G->DepositCurrency = QStringLiteral("USD");
        G->GroupIsDemo = Demo;
        return Main.OwnData.Groups()->Add(G);
    }
    // The link is stored on both sides: the account holds the group and its ID, and the group
    // lists the account. A change to one side has to be made to the other, or the model
    // contradicts itself.
    Structure::TTrader* AddTrader(int ID, Structure::TGroup* G) {
        Structure::TTrader* T = Main.OwnData.MainFilter()->AddTrader(ID);
        T->Group = G;
        T->GroupID = G->ID;
        G->AddClientInList(ID);
        return T;
    }
    Structure::TTrader* Trader(int ID) { return Main.OwnData.MainFilter()->GetTraderByID(ID); }
    // Requests pile up during a test, so an expected count of 1 after a second click means that
    // the second click added nothing. Tests that loop call ForgetSent to begin again from zero.
    int Count(int Code) const { return int(Main.Requests.Codes().count(Code)); }
    // Gives the parameters of a recorded request in the order the message lists them; tests index
    // into that order. With no such request the list is empty, so callers assert the size before
    // they read an element.
    QVariantList Values(int Code) const {
        QVariantList Result;
        if (TCallbackedMessage* M = Main.Requests.Find(Code)) {
            // The parameter list is filled in on a copy, which leaves the recorded request as it
            // was sent, ready to be answered or read again.
            std::unique_ptr<TBaseMessage> Copy = M->Request()->CopyMessage();
            Copy->AddParametersInList();
            for (const TParameter& P : Copy->ListParameters)
                Result << P.Value;
        }
        return Result;
    }
    // Goes straight into the model's list and tells no window. A window already open shows the
    // operation only after a refresh. The date is a day before the model clock, so it does not
    // count as a future one.
    void AddDeposit(int ID, int TraderID, double Equity, int Status, const QString& Comment) {
        auto* D = new Structure::TDeposit;
        D->DepositID = ID;
        D->TraderID = TraderID;
        D->Equity = Equity;
        D->Status = std::uint8_t(Status);
        D->OperationDate = cNow - 1;
        D->SetComment(Comment);
        D->Manager = QStringLiteral("Admin");
        Main.OwnData.Deposits.push_back(D);
    }

    // Declared before Owner on purpose: members are destroyed in reverse order, so Owner and
    // whatever windows it still holds go first, while the main form they refer to is alive.
    TRecordingMainForm Main;
    QWidget Owner;
    Structure::TGroup* Live = nullptr;
};

// --- The account editor ---

TNewAccountForm* FillNewAccount(TNewAccountForm* F) {
    F->NameEdit->SetText(QStringLiteral("Ivan"));
    F->SurnameEdit->SetText(QStringLiteral("Petrov"));
    F->CountryEdit->SetText(QStringLiteral("Latvia"));
    F->EmailEdit->SetText(QStringLiteral("ivan@example.com"));
    F->PasswordEdit->SetText(QStringLiteral("Secret123"));
    return F;
}

// A fresh form is filled and then spoiled for each case, so no fault carries over into the next.
// Emptiness is judged after trimming: a name of two blanks holds the button off just like no name.
// The e-mail may be empty but not malformed.
TEST_F(AccountMoney, NewAccountButtonFollowsEachRequiredField) {
    // From a complete form, one field at a time made wrong.
    const struct {
        const char* Case;
        std::function<void(TNewAccountForm*)> Spoil;
        bool Enabled;
    } Cases[] = {
        {"complete", [](TNewAccountForm*) {}, true},
        {"no name", [](TNewAccountForm* F) { F->NameEdit->SetText(QStringLiteral("  ")); }, false},
        {"no surname", [](TNewAccountForm* F) { F->SurnameEdit->SetText(QString()); }, false},
        {"no country", [](TNewAccountForm* F) { F->CountryEdit->SetText(QString()); }, false},
        {"no stop out", [](TNewAccountForm* F) { F->StopoutEdit->SetText(QString()); }, false},
        {"no max orders", [](TNewAccountForm* F) { F->MaxOrdersEdit->SetText(QString()); }, false},
        {"no min deposit", [](TNewAccountForm* F) { F->MinDepositEdit->SetText(QString()); }, false},
        {"no delay", [](TNewAccountForm* F) { F->DelayEdit->SetText(QString()); }, false},
        {"bad e-mail", [](TNewAccountForm* F) { F->EmailEdit->SetText(QStringLiteral("ivan@")); }, false},
        {"empty e-mail", [](TNewAccountForm* F) { F->EmailEdit->SetText(QString()); }, true},
        {"weak password", [](TNewAccountForm* F) { F->PasswordEdit->SetText(QStringLiteral("secret123")); }, false},
        {"weak investor", [](TNewAccountForm* F) { F->InvestorPasswordEdit->SetText(QStringLiteral("abc")); }, false},
        {"investor = password", [](TNewAccountForm* F) { F->InvestorPasswordEdit->SetText(QStringLiteral("Secret123")); }, false},
        {"investor differs by case", [](TNewAccountForm* F) { F->InvestorPasswordEdit->SetText(QStringLiteral("sECRET123")); }, true},
        {"good investor", [](TNewAccountForm* F) { F->InvestorPasswordEdit->SetText(QStringLiteral("Other456x")); }, true},
    };
    for (const auto& C : Cases) {
        auto* F = new TNewAccountForm(&Owner, Main, -1);
        F->show();
        // A new form begins without its required fields, so the button has to start disabled.
        // Otherwise the "complete" case would prove nothing about the filling.
        EXPECT_FALSE(F->MainBtn->isEnabled()) << "untouched";
        FillNewAccount(F);
        C.Spoil(F);
        EXPECT_EQ(F->MainBtn->isEnabled(), C.Enabled) << C.Case;
        // Held off by an emptied or malformed field, the button says why, as the field does.
        for (const auto& [Case, Why] : {std::pair{"no name", QString(cMFEmptyField)},
                                        {"no surname", QString(cMFEmptyField)},
                                        {"no country", QString(cMFEmptyField)},
                                        {"no min deposit", QString(cMFEmptyField)},
                                        {"bad e-mail", QString(cWCTAccountListFormErrormail)}})
            if (std::string(C.Case) == Case) {
                // Only the cases listed in the loop are held to a told reason; for the remaining
                // ones just the button's state is checked.
                EXPECT_EQ(ToldReason(F->MainBtn), Why) << C.Case;
            }
        // Two comparisons are at work. An investor password exactly equal to the main one disables
        // the button, while one that differs only in case, "sECRET123" against "Secret123", marks
        // the field and still leaves the save open.
        if (std::string(C.Case) == "investor differs by case") {
            EXPECT_TRUE(F->InvestorPasswordEdit->IsHasError()) << "equal ignoring case is marked";
        }
        if (std::string(C.Case) == "bad e-mail") {
            EXPECT_TRUE(F->EmailEdit->IsHasError());
            SavePng(F, QStringLiteral("account-new-error-email"));
        }
        if (std::string(C.Case) == "complete")
            SavePng(F, QStringLiteral("account-new"));
        delete F;
    }
}

// For an existing account the button needs two things at once: a value that differs from the
// stored one, and a valid form. "nothing" fails the first, "name emptied" fails the second
// although the name did change.
TEST_F(AccountMoney, ExistingAccountButtonWakesOnEachChangedValue) {
    const struct {
        const char* Case;
        std::function<void(TNewAccountForm*)> Change;
        bool Enabled;
    } Cases[] = {
        {"nothing", [](TNewAccountForm*) {}, false},
        {"own group again", [](TNewAccountForm* F) { F->GroupNameCbb->setCurrentIndex(F->GroupNameCbb->currentIndex()); }, false},
        {"name", [](TNewAccountForm* F) { F->NameEdit->SetText(QStringLiteral("Anne")); }, true},
        {"patronymic", [](TNewAccountForm* F) { F->PatronymicEdit->SetText(QStringLiteral("K")); }, true},
        {"e-mail", [](TNewAccountForm* F) { F->EmailEdit->SetText(QStringLiteral("a@b.no")); }, true},
        {"region", [](TNewAccountForm* F) { F->RegionEdit->SetText(QStringLiteral("West")); }, true},
        {"city", [](TNewAccountForm* F) { F->CityEdit->SetText(QStringLiteral("Bergen")); }, true},
        {"zip", [](TNewAccountForm* F) { F->IndexEdit->SetText(QStringLiteral("5003")); }, true},
        {"address", [](TNewAccountForm* F) { F->AddressEdit->SetText(QStringLiteral("Quay 1")); }, true},
        {"comment", [](TNewAccountForm* F) { F->CommentEdit->SetText(QStringLiteral("vip")); }, true},
        {"group", [](TNewAccountForm* F) { F->GroupNameCbb->setCurrentIndex(F->GroupNameCbb->count() - 1); }, true},
        {"leverage", [](TNewAccountForm* F) { F->LiverangeCbb->setCurrentIndex(0); }, true},
        {"stop out", [](TNewAccountForm* F) { F->StopoutEdit->SetIntValue(30); }, true},
        {"max orders", [](TNewAccountForm* F) { F->MaxOrdersEdit->SetIntValue(5); }, true},
        {"min deposit", [](TNewAccountForm* F) { F->MinDepositEdit->SetIntValue(100); }, true},
        {"delay", [](TNewAccountForm* F) { F->DelayEdit->SetIntValue(0); }, true},
        {"status", [](TNewAccountForm* F) { F->StatusEditCbb->setCurrentIndex(2); }, true},
        {"robots", [](TNewAccountForm* F) { F->TradeRobotsCbb->setCurrentIndex(1); }, true},
        {"mobile app", [](TNewAccountForm* F) { F->SettingsMobileAppCbb->setCurrentIndex(1); }, true},
        {"trade permission", [](TNewAccountForm* F) { F->CheckTrade->setChecked(false); }, true},
        {"show bonuses", [](TNewAccountForm* F) { F->CheckShowBonuses->setChecked(true); }, true},
        {"spend bonuses", [](TNewAccountForm* F) { F->CheckTradeBonuses->setChecked(true); }, true},
        {"name emptied", [](TNewAccountForm* F) { F->NameEdit->SetText(QString()); }, false},
    };
    for (const auto& C : Cases) {
        auto* F = new TNewAccountForm(&Owner, Main, 11);
        F->show();
        // Groups 1 and 3 qualify and the demo group is left out. The "group" case depends on this,
        // since it takes the last item as the one that is not the account's own.
        ASSERT_EQ(F->GroupNameCbb->count(), 2) << "the live groups of the same currency";
        C.Change(F);
        EXPECT_EQ(F->MainBtn->isEnabled(), C.Enabled) << C.Case;
        if (std::string(C.Case) == "nothing")
            SavePng(F, QStringLiteral("account-edit"));
        if (std::string(C.Case) == "name emptied") {
            EXPECT_TRUE(F->NameEdit->IsHasError());
            SavePng(F, QStringLiteral("account-edit-error-name"));
        }
        delete F;
    }
}

// Enter in a field presses the editor's own button, once: while the editor waits, Enter goes
// nowhere. The editor opens whole on the screen, centred on its owner.
TEST_F(AccountMoney, EnterInAFieldCreatesTheAccountOnceAndTheEditorOpensOnScreen) {
    // The owner is kept inside the usable screen area, so that a window centred on it can also fit
    // the screen. Both are checked below.
    Owner.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(20, 10, -20, -10));
    Owner.show();
    auto* F = FillNewAccount(new TNewAccountForm(&Owner, Main, -1));
    F->show();
    // Focus and the default button work only in the active window, and a window shown by a test
    // does not become active on every platform by itself.
    QApplication::setActiveWindow(F);
    const QRect Screen = F->screen()->availableGeometry();
    EXPECT_TRUE(Screen.contains(F->frameGeometry())) << F->frameGeometry().y() << " " << F->frameGeometry().height();
    EXPECT_TRUE(Screen.contains(QRect(F->MainBtn->mapToGlobal(QPoint(0, 0)), F->MainBtn->size())));
    // Centres are whole pixels, so an odd and an even width can differ by one when centred
    // correctly.
    EXPECT_LE(std::abs(F->frameGeometry().center().x() - Owner.frameGeometry().center().x()), 1);
    ASSERT_TRUE(F->MainBtn->isEnabled());
    ASSERT_TRUE(F->MainBtn->isDefault());
    // SurnameEdit is a composite control; the line edit inside it is what takes the focus and the
    // keys.
    auto* Field = F->SurnameEdit->findChild<QLineEdit*>();
    ASSERT_TRUE(Field);
    Field->setFocus();
    QTest::keyClick(Field, Qt::Key_Return);
    EXPECT_EQ(Count(1078), 1);
    // The waiting editor has disabled its fields, so the focus may be on another widget or on
    // none. Return goes to whatever has it, and the keypad's Enter goes to the form itself, which
    // covers both ways to the default button.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : F, Qt::Key_Return);
    QTest::keyClick(F, Qt::Key_Enter);
    EXPECT_EQ(Count(1078), 1);
    EXPECT_TRUE(F->isVisible());
    delete F;
}

TEST_F(AccountMoney, ASaveWaitingForItsAnswerCannotBeSentAgain) {
    auto* F = FillNewAccount(new TNewAccountForm(&Owner, Main, -1));
    F->show();
    ASSERT_TRUE(F->MainBtn->isEnabled());
    Click(F->MainBtn);
    EXPECT_EQ(Count(1078), 1);
    // The group chosen for the account is also kept outside the form: 1 is the ID of the first
    // live group, the one a new form selects.
    EXPECT_EQ(NewAccountGroupID, 1);
    EXPECT_TRUE(Main.Locked.contains(QStringLiteral("TNewAccountForm")));
    // A field edit and a second click while waiting: nothing wakes, nothing is sent.
    EXPECT_FALSE(F->NameEdit->isEnabled());
    // Setting text from code works on a disabled field too and counts as an edit, so this would
    // wake the button if the edit handler looked only at the fields and not at the waiting state.
    F->NameEdit->SetText(QStringLiteral("Ivana"));
    EXPECT_FALSE(F->MainBtn->isEnabled());
    // Called directly because a click on the disabled button would not arrive. The handler has to
    // refuse by itself while a save is waiting.
    F->MainBtnClick();
    EXPECT_EQ(Count(1078), 1);
    SavePng(F, QStringLiteral("account-new-waiting"));
    // A refusal releases the editor with the fields as they were.
    F->UnLockForm();
    EXPECT_TRUE(F->NameEdit->isEnabled());
    EXPECT_TRUE(F->MainBtn->isEnabled());
    // Another window's 1062 answer does not touch an idle editor.
    F->RefreshOnMessage(1062);
    EXPECT_TRUE(F->MainBtn->isEnabled());
}

// A save the editor cannot send says why: without a link "No connection to the server"; with the
// chosen group gone a modal notice of the editor itself, not of the main window.
TEST_F(AccountMoney, ARefusedAccountSaveSaysWhy) {
    auto* F = FillNewAccount(new TNewAccountForm(&Owner, Main, -1));
    F->show();
    Main.HasServer = false;
    // Without a link the click leaves only a notice. The form must not lock, because no answer
    // would ever come to release it.
    Click(F->MainBtn);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 5000: ") + cCUTnoConnectToServer))
        << Main.Calls.join('|').toStdString();
    EXPECT_TRUE(F->MainBtn->isEnabled());
    Main.HasServer = true;

    // The form still has its group selected while the model no longer has that group, as when
    // another manager deletes it with the editor open.
    Main.OwnData.Groups()->Clear();
    QWidget* NoticeOwner = nullptr;
    QStringList NoticeTexts;
    QTimer Poll;
    // The notice is modal and runs its own event loop inside the click below, so code after the
    // click cannot reach it. The timer fires within that loop, notes the notice's parent and
    // texts, and closes it; without that the click would not return.
    QObject::connect(&Poll, &QTimer::timeout, &Poll, [&] {
        if (auto* M = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget())) {
            NoticeOwner = M->parentWidget();
            for (const QLabel* L : M->findChildren<QLabel*>())
                NoticeTexts << L->text();
            M->done(0);
        }
    });
    Poll.start(20);
    Click(F->MainBtn);
    Poll.stop();
    EXPECT_EQ(NoticeOwner, F);
    EXPECT_TRUE(NoticeTexts.contains(cNCBGroupChangedOrDeleted)) << NoticeTexts.join('|').toStdString();
    // The reason must be told once, by the editor's own window, so the main form may not have
    // shown it as well.
    EXPECT_TRUE(Main.CallsOf(QStringLiteral("Notice")).filter(cNCBGroupChangedOrDeleted).isEmpty());
    EXPECT_TRUE(F->MainBtn->isEnabled());
    // Neither refusal in this test, the lost link or the missing group, may have put a request on
    // record.
    EXPECT_TRUE(Main.Requests.Codes().isEmpty());
}

TEST_F(AccountMoney, NewAccountRequestCarriesTheForm) {
    auto* F = FillNewAccount(new TNewAccountForm(&Owner, Main, -1));
    // An apostrophe is replaced by a double quote on its way into the request: I'van is sent as
    // I"van.
    F->NameEdit->SetText(QStringLiteral("I'van"));
    F->show();
    Click(F->MainBtn);
    const QVariantList V = Values(1078);
    // Index 28 is the highest one read below, so at least 29 values are needed. Delay, leverage,
    // group and coverage were not filled in by the test and show the defaults of a new form.
    ASSERT_GE(V.size(), 29);
    EXPECT_EQ(V[0].toString(), "I\"van");
    EXPECT_EQ(V[8].toString(), "ivan@example.com");
    EXPECT_EQ(V[11].toInt(), 1000) << "delay";
    EXPECT_EQ(V[12].toInt(), 100) << "leverage";
    EXPECT_EQ(V[18].toInt(), 1) << "group";
    EXPECT_EQ(V[19].toInt(), 1) << "no coverage";
    EXPECT_EQ(V[22].toString(), "Secret123");
    EXPECT_EQ(V[28].toInt(), 2) << "allowed before reconnecting";
}

TEST_F(AccountMoney, ExistingAccountKeepsItsLeverageItsGroupAndTheMaskedAddress) {
    // Three values that could get lost on a save that only changes the city: a leverage other than
    // the fixture's, a mask in place of the e-mail, and the group.
    Trader(11)->Leverage = 300;
    Trader(11)->Email = QStringLiteral("Not allowed");
    // Without right 220 the e-mail field is disabled, so the form has to keep the mask and return
    // it rather than check it as an address. The button still wakes on the new city although "Not
    // allowed" is no valid e-mail.
    Main.Access.Rights.reset(220);
    auto* F = new TNewAccountForm(&Owner, Main, 11);
    F->show();
    EXPECT_EQ(F->LiverangeCbb->currentText(), "1:300");
    EXPECT_FALSE(F->MainBtn->isEnabled()) << "nothing changed";
    EXPECT_FALSE(F->EmailEdit->isEnabled());
    F->CityEdit->SetText(QStringLiteral("Oslo"));
    ASSERT_TRUE(F->MainBtn->isEnabled());
    Click(F->MainBtn);
    const QVariantList V = Values(1062);
    // The change request begins with the account's ID and is laid out differently from the one for
    // a new account: the e-mail is at 9 here and at 8 there, while the leverage is at 12 in both.
    ASSERT_GE(V.size(), 25);
    EXPECT_EQ(V[0].toInt(), 11);
    EXPECT_EQ(V[6].toString(), "Oslo");
    EXPECT_EQ(V[9].toString(), "Not allowed") << "the mask goes back as the server sent it";
    EXPECT_EQ(V[12].toInt(), 300);
    EXPECT_EQ(V[19].toInt(), 2) << "the account's coverage strategy";
    EXPECT_EQ(V[21].toInt(), 0) << "own group: no change";
}

TEST_F(AccountMoney, ReadOnlyWithoutTheRightToModify) {
    // Cleared before the form is made. The same account then opens for reading: the button is
    // hidden, not just disabled, and the caption says information instead of change.
    Main.Access.Rights.reset(202);
    auto* F = new TNewAccountForm(&Owner, Main, 11);
    F->show();
    EXPECT_TRUE(F->MainBtn->isHidden());
    EXPECT_FALSE(F->NameEdit->isEnabled());
    EXPECT_FALSE(F->GroupNameCbb->isEnabled());
    EXPECT_TRUE(F->FormCaption->text().startsWith(cWNDNInfo));
}

TEST_F(AccountMoney, OpenerWantsAGroup) {
    Main.OwnData.Groups()->Clear();
    // With no group to put an account in, the opener returns null and leaves a notice on the main
    // form; callers have to expect the null.
    EXPECT_EQ(ShowNewAccountForm(&Owner, Main, -1), nullptr);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 3000: ") + cMFAccountGroupNoRight));
}

// --- Money in and out ---

TEST(WithdrawalLimit, ToleranceBonusAndFreeMargin) {
    // The rule is tested by itself, without windows. For types 0 and 1 the ceiling is F - B plus
    // 0.001: with 150 and 50, 100.0009 passes and 100.002 does not. For type 2 the ceiling is B,
    // and F counts as well only when Spend is set, which is why 50 against F = 10 passes in one
    // row and fails in another.
    const struct {
        int Type;
        double M, F, B;
        bool Spend, Allowed;
    } Cases[] = {
        {0, 100, 150, 50, false, true},          // exactly F - B
        {0, 100.0009, 150, 50, false, true},     // within 0.001
        {0, 100.002, 150, 50, false, false},     // beyond
        {1, 100.002, 150, 50, false, false},     // a transfer the same
        {2, 50, 10, 50, false, true},            // bonus: the bonus balance only, above F
        {2, 50.002, 1000, 50, false, false},     // beyond the bonus balance
        {2, 50, 10, 50, true, false},            // spend bonuses: also F
        {2, 10, 10.0005, 50, true, true},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(IsWithdrawalAllowed(C.Type, C.M, C.F, C.B, C.Spend), C.Allowed)
            << C.Type << " " << C.M << " " << C.F << " " << C.B;
}

TEST_F(AccountMoney, DepositIsSentWithItsTypeAndTheServersDate) {
    // The offset is in seconds while dates are in days, so 3600 becomes 1/24 and the request must
    // carry 46023.5 + 0.041667. Sending the local time instead would be an hour off and fail the
    // check below.
    Main.DifferenceServerAndLocalTime = 3600; // the server is an hour ahead
    auto* F = ShowDepositOperationsForm(&Owner, Main, 11, 99);
    ASSERT_TRUE(F);
    EXPECT_EQ(Count(2016), 1);
    EXPECT_FALSE(F->AddBtn->isEnabled());
    F->SumEdt->SetText(QStringLiteral("250"));
    EXPECT_TRUE(F->AddBtn->isEnabled());
    // The second item of the type list goes out as code 2: the request counts the types from 1,
    // the list from 0.
    F->StatusCmb->setCurrentIndex(1);
    // The button is enabled by the sum alone. The missing comment is found on the click, so this
    // first click must leave a notice, no request and an unlocked window.
    Click(F->AddBtn);
    EXPECT_EQ(Count(1063), 0) << "a comment is required";
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cTFWErrorComment));
    F->CommentMem->setPlainText(QStringLiteral("wire"));
    Click(F->AddBtn);
    const QVariantList V = Values(1063);
    ASSERT_EQ(V.size(), 5);
    EXPECT_EQ(V[0].toInt(), 11);
    EXPECT_NEAR(V[1].toDouble(), cNow + 1.0 / 24, 1e-9);
    EXPECT_DOUBLE_EQ(V[2].toDouble(), 250);
    EXPECT_EQ(V[3].toString(), "wire");
    EXPECT_EQ(V[4].toInt(), 2) << "transfer";
    EXPECT_FALSE(F->AddBtn->isEnabled()) << "locked until the answer";
    // Clicks the locked button once more; the count staying at 1 shows that the money is not moved
    // twice.
    Click(F->AddBtn);
    EXPECT_EQ(Count(1063), 1);
    SavePng(F, QStringLiteral("deposit-operations-waiting"));
}

// The window has two buttons that move money, deposit and withdraw, and neither is its main one:
// Enter in a field straight after typing the sum sends nothing, whichever field has the focus.
TEST_F(AccountMoney, EnterInTheDepositWindowMovesNoMoney) {
    // Keys go through the window system here, so the owner and the window have to be shown and
    // active for the focus to count.
    Owner.show();
    auto* F = ShowDepositOperationsForm(&Owner, Main, 11, 99);
    ASSERT_TRUE(F);
    QApplication::setActiveWindow(F);
    F->CommentMem->setPlainText(QStringLiteral("wire"));
    auto* Sum = F->SumEdt->findChild<QLineEdit*>();
    ASSERT_TRUE(Sum);
    Sum->setFocus();
    TypeThroughWindow(Sum, QStringLiteral("250"));
    // Both buttons must be ready to act. Were either disabled, Enter sending nothing would prove
    // nothing about it.
    ASSERT_TRUE(F->AddBtn->isEnabled());
    ASSERT_TRUE(F->OutputBtn->isEnabled());
    for (QWidget* Field : {static_cast<QWidget*>(Sum), static_cast<QWidget*>(F->StatusCmb)}) {
        Field->setFocus();
        for (Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter})
            KeyThroughWindow(Field, Key);
    }
    EXPECT_EQ(Count(1063), 0);
    EXPECT_TRUE(F->isVisible());
    EXPECT_FALSE(F->AddBtn->isDefault());
    EXPECT_FALSE(F->OutputBtn->isDefault());
    // The button the manager moved the focus to is pressed by Enter, once.
    F->AddBtn->setFocus();
    KeyThroughWindow(F->AddBtn, Qt::Key_Return);
    // The first Return locked the window, so this one must be lost and the count stay at 1.
    KeyThroughWindow(F->AddBtn, Qt::Key_Return);
    EXPECT_EQ(Count(1063), 1);
}

// The type list is filled again as it drops down: bonuses switched on at the server since the
// window opened offer "Bonus", and the type chosen stays chosen.
TEST_F(AccountMoney, TheDepositTypeListIsRefilledWhenItDropsDown) {
    Main.OwnData.ServerMainSettingsInfo.UseBonuses = 0;
    auto* F = ShowDepositOperationsForm(&Owner, Main, 11, 99);
    ASSERT_TRUE(F);
    EXPECT_EQ(F->StatusCmb->count(), 2);
    F->StatusCmb->setCurrentIndex(1);
    // The setting changes without any message to the window, so only the refill on dropping down
    // can pick it up.
    Main.OwnData.ServerMainSettingsInfo.UseBonuses = 1;
    F->StatusCmb->showPopup();
    EXPECT_EQ(F->StatusCmb->count(), 3);
    EXPECT_EQ(F->StatusCmb->itemText(2), cWCTBonusCompletion);
    EXPECT_EQ(F->StatusCmb->currentIndex(), 1);
    F->StatusCmb->hidePopup();
    Main.OwnData.ServerMainSettingsInfo.UseBonuses = 0;
    // The list still has its three items until it drops down again, so "Bonus" can be chosen. The
    // refill then removes the chosen type, and the choice falls back to the first item instead of
    // staying on an index that is gone.
    F->StatusCmb->setCurrentIndex(2);
    F->StatusCmb->showPopup();
    EXPECT_EQ(F->StatusCmb->count(), 2);
    EXPECT_EQ(F->StatusCmb->currentIndex(), 0);
    F->StatusCmb->hidePopup();
}

TEST_F(AccountMoney, WithdrawalAboveTheLimitIsRefusedAndTheFreeMarginGoesOut) {
    Trader(11)->CurrentSums.SumInput = 100;
    auto* F = ShowDepositOperationsForm(&Owner, Main, 11, 99);
    ASSERT_TRUE(F);
    // Read from the model and not assumed to be 100, so that the test compares the request with
    // the same figure the window works from.
    const double Free = Trader(11)->Positions->FreeEquity();
    F->CommentMem->setPlainText(QStringLiteral("out"));
    F->SumEdt->SetText(QStringLiteral("200"));
    Click(F->OutputBtn);
    EXPECT_EQ(Count(1063), 0);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cOS_ErrorDeposit));
    // Written by the current locale's rules because the field reads its text by them.
    F->SumEdt->SetText(QLocale().toString(Free, 'f', 2));
    Click(F->OutputBtn);
    const QVariantList V = Values(1063);
    ASSERT_EQ(V.size(), 5);
    // A withdrawal uses the same request as a deposit, with the sum negated. Its type code stays
    // that of the first list item, 1.
    EXPECT_DOUBLE_EQ(V[2].toDouble(), -Free);
    EXPECT_EQ(V[4].toInt(), 1);
    // Opening the window sends one 2016, as the deposit test shows, so one more has been sent
    // since then.
    EXPECT_EQ(Count(2016), 2);
    EXPECT_EQ(Count(2014), 1);
}

TEST_F(AccountMoney, TheListShowsTheAccountsOperationsAndWakesTheActions) {
    QAction Change, Delete;
    auto* F = ShowDepositOperationsForm(&Owner, Main, 11, 99);
    F->SetActions(&Change, &Delete);
    EXPECT_FALSE(Change.isEnabled()) << "no operation";
    // The header is a row too: an empty list has 2 rows, and two operations make 3.
    EXPECT_EQ(F->DepositGrd->RowCount(), 2) << "one empty row";
    AddDeposit(5, 11, 300, 0, QStringLiteral("first"));
    AddDeposit(6, 11, -20, 4, QStringLiteral("77"));
    // An operation of account 12, to be left out of both the rows and the sum: 300 - 20 gives
    // 280.00, and with this one it would be 1279.00.
    AddDeposit(7, 12, 999, 0, QStringLiteral("other account"));
    // The operations were put into the model behind the window's back; this refresh is what makes
    // it read them and wake the two actions.
    F->RefreshOnMessage(20);
    EXPECT_EQ(F->DepositGrd->RowCount(), 3);
    EXPECT_TRUE(Change.isEnabled());
    EXPECT_TRUE(Delete.isEnabled());
    EXPECT_EQ(F->DepositValueLbl->text(), "280.00");
    EXPECT_EQ(F->DepositGrd->Cells(3, 2), "") << "type 4 has no text";
    // The text before the number is added for display only. The stored comment is just "77", and
    // the deposit editor test checks that it is not saved with the prefix.
    EXPECT_EQ(F->DepositGrd->Cells(4, 2), cQRFWithdrawFundsByDeal + " #77");
    F->DepositGrd->SetRow(2);
    EXPECT_EQ(F->SelectedOperationID(), 6);
    F->resize(700, 500);
    SavePng(F, QStringLiteral("deposit-operations"));
}

// --- The deposit editor ---

TEST_F(AccountMoney, DepositEditorKeepsTheRealTypeAndTheStoredComment) {
    // Sent 0: the type has no request code; the save is refused before anything is sent.
    const struct {
        int Status;
        int Sent;
    } Cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}};
    for (const auto& C : Cases) {
        // The cases share one main form, so requests and notices of the previous turn are dropped;
        // otherwise they would satisfy or break this turn's checks.
        ForgetSent(Main.Requests);
        Main.Calls.clear();
        AddDeposit(40 + C.Status, 11, -15, C.Status, QStringLiteral("123"));
        TModifyDepositForm* F = ShowModifyDepositForm(&Owner, Main, 40 + C.Status, 11);
        ASSERT_TRUE(F);
        EXPECT_FALSE(F->ModifyBtn->isEnabled()) << "nothing changed";
        EXPECT_EQ(F->CommentMem->toPlainText(), "123");
        F->SumEdt->SetText(QStringLiteral("-16"));
        ASSERT_TRUE(F->ModifyBtn->isEnabled());
        if (C.Status == 4)
            SavePng(F, QStringLiteral("deposit-editor"));
        // The answer handler's refresh, as it runs for the editor's own answer.
        Main.Handler = [F](TBaseMessage*, TBaseMessage*, TRequestResult) { F->RefreshOnMessage(1044); };
        Click(F->ModifyBtn);
        // The handler holds this turn's F, so it is taken off the main form straight after the
        // click it was meant for.
        Main.Handler = nullptr;
        if (C.Sent == 0) {
            EXPECT_EQ(Count(1044), 0) << C.Status;
            EXPECT_TRUE(Main.Called(QStringLiteral("Notice 2000: ") + F->StatusCmb->currentText() +
                                    QStringLiteral(": ") + cMFOperationForbidden))
                << C.Status;
            // The refusal comes before the window locks, so the manager can go on editing or close
            // it.
            EXPECT_TRUE(F->ModifyBtn->isEnabled()) << "not locked";
            continue;
        }
        const QVariantList V = Values(1044);
        ASSERT_EQ(V.size(), 6) << C.Status;
        EXPECT_EQ(V[0].toInt(), 40 + C.Status);
        EXPECT_DOUBLE_EQ(V[2].toDouble(), -16);
        EXPECT_EQ(V[3].toInt(), C.Sent) << C.Status;
        EXPECT_EQ(V[5].toString(), "123") << "no second deal prefix";
        EXPECT_FALSE(F->ModifyBtn->isEnabled()) << "locked";
        // Another change's refresh gives back no editor that waits; its own answer does.
        F->RefreshOnMessage(1044);
        EXPECT_FALSE(F->ModifyBtn->isEnabled()) << "released by a change not its own";
        TCallbackedMessage* Sent = Main.Requests.Find(1044);
        ASSERT_TRUE(Sent);
        // Plays the server's answer by calling the callback stored with the request. Only this
        // path releases the editor, unlike the plain refresh above, which another manager's change
        // would cause as well.
        Sent->OnAnswer()(Sent->Request(), nullptr, rrSuccess);
        EXPECT_TRUE(F->ModifyBtn->isEnabled());
    }
}

TEST_F(AccountMoney, DepositEditorRefusesAFutureDateAndAZeroSum) {
    // With noon on the model clock the server's time is 10:00. The test sets 11:00, which is past
    // for the local clock and future for the server, so checking against the wrong clock would let
    // it through.
    Main.DifferenceServerAndLocalTime = -7200; // the server is two hours behind
    AddDeposit(50, 11, 10, 0, QStringLiteral("x"));
    TModifyDepositForm* F = ShowModifyDepositForm(&Owner, Main, 50, 11);
    ASSERT_TRUE(F);
    const QDateTime Local = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    F->OperationDateDtp->setDate(Local.date());
    F->OperationTimeDtp->setTime(QTime(11, 0));
    EXPECT_FALSE(F->ModifyBtn->isEnabled()) << "later than the server's time";
    // Said on the time, as the field writes times, and on the button held off.
    const QString Later = cMCPTimeAvailableUpTo + QStringLiteral(" 10:00:00");
    EXPECT_EQ(ToldReason(F->OperationTimeDtp), Later);
    EXPECT_EQ(ToldReason(F->ModifyBtn), Later);
    F->OperationTimeDtp->setTime(QTime(9, 59));
    EXPECT_TRUE(F->ModifyBtn->isEnabled());
    EXPECT_EQ(ToldReason(F->OperationTimeDtp), QString());
    // A zero and an empty sum are told the same way: a hint on the field and the reason on the
    // button.
    for (const char* Nothing : {"0", ""}) {
        F->SumEdt->SetText(QLatin1String(Nothing));
        EXPECT_FALSE(F->ModifyBtn->isEnabled()) << Nothing;
        EXPECT_EQ(F->SumEdt->Hint(), cMOFSpecifyAmount) << Nothing;
        EXPECT_EQ(ToldReason(F->ModifyBtn), cMOFSpecifyAmount) << Nothing;
    }
    F->SumEdt->SetText(QStringLiteral("5"));
    // An empty comment, unlike the sum, does not disable the button. It is refused on the click,
    // with a notice and no request.
    F->CommentMem->clear();
    Click(F->ModifyBtn);
    EXPECT_EQ(Count(1044), 0);
    EXPECT_TRUE(Main.Called(QStringLiteral("Notice 1000: ") + cTFWErrorComment));
}

// Typed as a manager types: a day after the server's and a time after the server's on its day are
// framed and told in a balloon beside their field from the moment they are typed, before the field
// is left, and on the button they hold off; the balloon stands whole on the screen.
TEST_F(AccountMoney, DepositEditorTellsALaterDayAndTimeAsTheyAreTyped) {
    // The server's clock: two hours behind the local one, 1 January 2026 10:00.
    Main.DifferenceServerAndLocalTime = -7200;
    // The server's clock is given as a pair of readings: 46023.5 less 2/24 is 10:00 at the server
    // when the local clock shows 12:00. It agrees with the offset above.
    Main.RealServerTime = cNow - 2.0 / 24;
    Main.CorrectionalLocalTime = cNow;
    Main.ServerTimeReceived = true;
    AddDeposit(50, 11, 10, 0, QStringLiteral("x"));
    Owner.show();
    TModifyDepositForm* F = ShowModifyDepositForm(&Owner, Main, 50, 11);
    ASSERT_TRUE(F);
    QApplication::setActiveWindow(F);
    // The balloon's place and the grabbed frame can be judged only once the window is really on
    // the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
    const QRect Screen = F->screen()->availableGeometry();
    // Types over the field's whole content and checks what is told while the focus is still there.
    // An assertion failing in here ends this lambda only, not the test.
    const auto Typed = [&](QDateTimeEdit* Field, const QString& Text, const QString& Reason) {
        SCOPED_TRACE(Text.toStdString());
        Field->setFocus();
        KeyThroughWindow(Field, Qt::Key_A, Qt::ControlModifier);
        TypeThroughWindow(Field, Text);
        EXPECT_TRUE(Field->hasFocus()) << "still typing";
        // Framed in red, as the screen shows it.
        const QColor Edge = Field->grab().toImage().pixelColor(0, Field->height() / 2);
        EXPECT_GT(Edge.red(), 200) << Edge.name().toStdString();
        EXPECT_LT(Edge.green(), 120) << Edge.name().toStdString();
        EXPECT_FALSE(F->ModifyBtn->isEnabled());
        EXPECT_EQ(ToldReason(Field), Reason);
        EXPECT_EQ(ToldReason(F->ModifyBtn), Reason);
        const QWidget* Balloon = ShownReason(F, Reason);
        ASSERT_TRUE(Balloon) << "no balloon";
        EXPECT_TRUE(Screen.contains(Balloon->frameGeometry()));
        // The field's rectangle is moved to screen coordinates first, as the balloon's frame is
        // given in them. The balloon may not cover what is being typed.
        EXPECT_FALSE(Balloon->frameGeometry().intersects(QRect(Field->mapToGlobal(QPoint(0, 0)), Field->size())));
        // It stays when the focus goes on.
        F->CommentMem->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(ShownReason(F, Reason));
    };
    const QDate Later(2026, 1, 2);
    Typed(F->OperationDateDtp, QLocale().toString(Later, F->OperationDateDtp->displayFormat()),
          QString(cMCPAvailableDates).replace(QStringLiteral("%s"),
                                     QLocale().toString(QDate(2026, 1, 1), F->OperationDateDtp->displayFormat())) +
              QStringLiteral(": ") + QLocale().toString(Later, F->OperationDateDtp->displayFormat()));
    SavePngWithBalloons(F, QStringLiteral("deposit-later-day"));
    // Escape after typing must not close the editor and lose the other changes; the lines below go
    // on using it.
    KeyThroughWindow(F->OperationDateDtp, Qt::Key_Escape);
    ASSERT_TRUE(F->isVisible());
    // Both fields are made valid again, and the enabled button confirms it, so the next check can
    // only be failing on the time.
    F->OperationDateDtp->setDate(QDate(2026, 1, 1));
    F->OperationTimeDtp->setTime(QTime(9, 0));
    ASSERT_TRUE(F->ModifyBtn->isEnabled());
    Typed(F->OperationTimeDtp, QStringLiteral("11:00:00"), cMCPTimeAvailableUpTo + QStringLiteral(" 10:00:00"));
    SavePngWithBalloons(F, QStringLiteral("deposit-later-time"));
}

// What the money windows show is what they read back and send, to the cent, in every locale the
// console runs in: the deposit editor's stored sum, the list's sums and the free margin withdrawn.
TEST_F(AccountMoney, AmountsShownAreAmountsSentInEveryLocale) {
    // The default locale belongs to the whole process. It is put back at the end, as later tests
    // would otherwise run under ru_RU, the last one in the list.
    const QLocale Before;
    // The first two amounts lie on either side of the first group separator, and the last is too
    // large for a 32-bit integer yet has a cent to lose.
    const double Amounts[] = {999.99, 1000.00, 123456789.99, 10000000000.01};
    int ID = 100;
    for (const char* Name : {"C", "en_US", "de_DE", "ru_RU"}) {
        QLocale::setDefault(QLocale(QLatin1String(Name)));
        for (const double Amount : Amounts) {
            SCOPED_TRACE(std::string(Name) + " " + QString::number(Amount, 'f', 2).toStdString());
            ForgetSent(Main.Requests);
            AddDeposit(++ID, 11, Amount, 0, QStringLiteral("x"));
            TModifyDepositForm* F = ShowModifyDepositForm(&Owner, Main, ID, 11);
            ASSERT_TRUE(F);
            // The edit field shows the sum without group separators, while the label further down
            // shows them, so they are removed from the label's text before it is typed back.
            EXPECT_EQ(F->SumEdt->Text(),
                      QLocale().toString(Amount, 'f', 2).remove(QLocale().groupSeparator()));
            // The comment alone is changed, which wakes the button and leaves the sum untouched.
            // The sum sent is then what the window read back from its own text.
            F->CommentMem->setPlainText(QStringLiteral("y"));
            ASSERT_TRUE(F->ModifyBtn->isEnabled()) << F->SumEdt->Text().toStdString();
            Click(F->ModifyBtn);
            const QVariantList V = Values(1044);
            ASSERT_EQ(V.size(), 6);
            // Compared exactly: the text has to turn back into the very same double, not into one
            // close to it.
            EXPECT_EQ(V[2].toDouble(), Amount);
            delete F;

            // The free margin as shown (rounded up to the cent), typed back, withdraws the free
            // margin itself.
            Trader(11)->CurrentSums.SumInput = Amount - 0.0005;
            auto* D = ShowDepositOperationsForm(&Owner, Main, 11, 99);
            ASSERT_TRUE(D);
            const double Free = Trader(11)->Positions->FreeEquity();
            QString Shown = D->FreeEquityValueLbl->text();
            EXPECT_EQ(Shown, QLocale().toString(Free, 'f', 2));
            Shown.remove(QLocale().groupSeparator());
            D->SumEdt->SetText(Shown);
            D->CommentMem->setPlainText(QStringLiteral("out"));
            ForgetSent(Main.Requests);
            Click(D->OutputBtn);
            const QVariantList W = Values(1063);
            ASSERT_EQ(W.size(), 5) << Shown.toStdString();
            EXPECT_EQ(W[2].toDouble(), -Free);
            delete D;
        }
    }
    Trader(11)->CurrentSums.SumInput = 0;
    QLocale::setDefault(Before);
}

// --- Coverage settings ---

TEST_F(AccountMoney, AccountCoverageKeepsTheAccountsOtherSettings) {
    Structure::TTrader* T = Trader(11);
    // The dialog edits only strategy and delay, but it saves through the account editor's request,
    // 1062, which carries the whole account. These four differ from plain defaults so that one
    // sent empty would be noticed.
    T->SpendBonuses = true;
    T->ShowBonuses = true;
    T->TradeWithRobots = 2;
    T->AllowAuthorizationMobileApp = Unit_QueryTypes::cmaAllowed;
    T->HedgeStrategyID = 0;
    TEditClientHedgeForm* F = ShowEditClientHedgeForm(&Owner, Main, 11);
    ASSERT_TRUE(F);
    // Strategy 0 is none of the list's items: the list is offered with nothing chosen.
    EXPECT_EQ(F->StrategyCmb->currentIndex(), -1);
    EXPECT_EQ(F->StrategyCmb->count(), 2);
    EXPECT_FALSE(F->ChangeBtn->isEnabled());
    SavePng(F, QStringLiteral("coverage-account"));
    // The text is accepted as a change and checked only on the click, which marks the field and
    // sends nothing. Writing a new text clears the mark at once, before another click.
    F->DelayEdt->setText(QStringLiteral("12x"));
    Click(F->ChangeBtn);
    EXPECT_EQ(Count(1062), 0);
    EXPECT_TRUE(F->IsDelayError());
    SavePng(F, QStringLiteral("coverage-account-error-delay"));
    F->DelayEdt->setText(QStringLiteral("500"));
    EXPECT_FALSE(F->IsDelayError());
    Click(F->ChangeBtn);
    const QVariantList V = Values(1062);
    ASSERT_GE(V.size(), 25);
    EXPECT_EQ(V[11].toInt(), 500);
    // Having nothing chosen is index -1 in the list, and it must go out as the stored 0, not as -1
    // or as the first strategy.
    EXPECT_EQ(V[19].toInt(), 0) << "no strategy chosen";
    EXPECT_TRUE(V[20].toBool()) << "spend bonuses";
    EXPECT_EQ(V[21].toInt(), 0) << "group unchanged";
    EXPECT_TRUE(V[22].toBool()) << "show bonuses";
    EXPECT_EQ(V[23].toInt(), 2) << "robots";
    EXPECT_EQ(V[24].toInt(), 1) << "mobile login";
}

TEST_F(AccountMoney, SymbolCoverageMarksAFieldThatIsNoNumber) {
    auto* Tool = new Structure::THedgeTool;
    Tool->SymbolName = QStringLiteral("EURUSD");
    Tool->HedgeName = QStringLiteral("EURUSD.h");
    Tool->Points = 15;
    Tool->SvopLong = 1.5;
    Tool->SvopShort = -2.25;
    Tool->HedgeAllowed = true;
    Main.OwnData.HedgeTools()->Add(Tool);
    TEditHedgeSymbolForm* F = ShowEditHedgeSymbolForm(&Owner, Main, QStringLiteral("EURUSD"));
    EXPECT_EQ(F->CoverageNameEdt->text(), "EURUSD.h");
    EXPECT_EQ(F->CoverageStopLevelEdt->text(), "15");
    EXPECT_EQ(F->CoverageAllowedCmb->currentIndex(), 1);
    EXPECT_FALSE(F->ChangeBtn->isEnabled());
    SavePng(F, QStringLiteral("coverage-symbol"));
    // Any change enables the button, even one that is no number; the click finds the wrong field
    // and names it through ErrorField.
    F->SwapLongEdt->setText(QStringLiteral("much"));
    EXPECT_TRUE(F->ChangeBtn->isEnabled());
    Click(F->ChangeBtn);
    EXPECT_EQ(Count(1099), 0);
    EXPECT_EQ(F->ErrorField(), F->SwapLongEdt);
    EXPECT_TRUE(F->ChangeBtn->isEnabled()) << "not locked";
    SavePng(F, QStringLiteral("coverage-symbol-error-swap"));
    F->SwapLongEdt->setText(QStringLiteral("2"));
    EXPECT_EQ(F->ErrorField(), nullptr);
    Click(F->ChangeBtn);
    const QVariantList V = Values(1099);
    ASSERT_EQ(V.size(), 6);
    EXPECT_EQ(V[0].toString(), "EURUSD");
    // Only the long swap was changed, to 2. The points, the short swap and the permission have to
    // return as they were stored, since the request carries them all.
    EXPECT_EQ(V[2].toInt(), 15);
    EXPECT_DOUBLE_EQ(V[3].toDouble(), 2);
    EXPECT_DOUBLE_EQ(V[4].toDouble(), -2.25);
    EXPECT_TRUE(V[5].toBool());
    // A symbol's change answered is another request's verdict: the window waits on for its own.
    F->RefreshOnMessage(1070);
    EXPECT_FALSE(F->ChangeBtn->isEnabled());
    EXPECT_FALSE(F->SymbolCmb->isEnabled());
}

} // namespace
