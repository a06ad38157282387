// Every administration window that sends a request, from the main window logged in at the demo
// peer, waits for its own request alone and never for good. For each: a success of a request of
// its kind sent without it (from a menu, by another window) while it is idle, and while it waits
// for an answer that does not come, closes nothing; a refusal with its text (a double click sends
// once, and another request's refusal meanwhile leaves the window waiting), a refusal without a
// text of its own, a refusal after a double Enter on its default button (sent once), and no answer
// within the time-out. Each ends with exactly one request more at the peer and the window editable
// again with the reason shown; a verdict that comes after the time-out closes nothing.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/AddQuote.h"
#include "admin/AddSymbol.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DeleteAccountMessage.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/HolidayOperations.h"
#include "admin/NewAccount.h"
#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/OptionSettingsOperations.h"
#include "admin/SymbolGroupOperations.h"
#include "admin/UpdateArchive.h"
#include "connections/login/ChangePasswordForm.h"

#include "ClientLayer/Captions.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "main/pages/AdminServerPages.h"
#include "model/Structure.h"
#include "model/nlSymbolGroups.h"
#include "platform/grid/StringGrid.h"
#include "windows/RequestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The bound every wait gets in these tests.
constexpr int cBoundMs = 2500;

class AdminWaitsDemoTest;

// What sends a window's request: a click (the manager's way of doing it), and the default button
// the Enter key presses.
struct TSender {
    std::function<void(QWidget*)> Click;
    std::function<QWidget*(QWidget*)> Button;
};

// One window that sends: how it is opened and filled, what sends its request, and an input its
// wait greys.
struct TWaitRow {
    const char* Name;
    int Code;
    const char* Class;
    std::function<void(AdminWaitsDemoTest&)> Open;
    std::function<void(AdminWaitsDemoTest&, QWidget*)> Fill;
    TSender Send;
    std::function<QWidget*(QWidget*)> Input;
    // Success is only the first half: the outcome comes as a message, which never comes here.
    bool ResultMessage = false;
    // A success shows "The operation was successful".
    bool SuccessNotice = true;
    // Shown without a modal loop of its own.
    bool Modeless = false;
};

class AdminWaitsDemoTest : public MainAccountsTest, public ::testing::WithParamInterface<TWaitRow> {
public:
    using MainWindowTest::Main;
    using MainWindowTest::PumpUntil;
    void SetUp() override {
        MainAccountsTest::SetUp();
        TRequestWait::SetDefaultTimeoutMs(cBoundMs);
    }
    void TearDown() override {
        TRequestWait::SetDefaultTimeoutMs(60000);
        MainAccountsTest::TearDown();
    }
    int FirstAccountID() {
        return Peer->WithData(
            [](TDemoDataSet& D) { return D.Accounts.empty() ? -1 : D.Accounts.front().ID; });
    }
    static void ClickPicture(QTreeWidget* Tree, int Row) {
        const QRect R = Tree->visualItemRect(Tree->topLevelItem(Row));
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(R.left() + 8, R.center().y()));
    }
    // Modal notices (a success of money in or out) are clicked away.
    void DismissModalNotices() {
        auto* Poll = new QTimer(Main.get());
        QObject::connect(Poll, &QTimer::timeout, [] {
            if (auto* Q = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget()))
                Q->close();
        });
        Poll->start(20);
    }
    int Noticed(const QString& Text) const { return int(Trace.count(QStringLiteral("Notice: ") + Text)); }
    // The success of a request of Code the window did not send (one sent from a menu or by another
    // window, with the plain answer handler).
    void ForeignSuccess(int Code) {
        TBaseMessage Foreign(Code);
        Main->AnswerHandler()(&Foreign, nullptr, rrSuccess);
    }
    // Enter pressed twice on the button, as a manager does on a window's default button.
    static void DoubleEnter(QWidget* Button) {
        Button->setFocus();
        QTest::keyClick(Button, Qt::Key_Return);
        QTest::keyClick(Button, Qt::Key_Return);
    }

    // The three waits of one window, in one session of it.
    void RunWaits(const TWaitRow& Row, QWidget* W) {
        QWidget* Input = Row.Input(W);
        ASSERT_TRUE(Input);
        Row.Fill(*this, W);
        const QString Name = QString::fromLatin1(Row.Name);
        const int Before = RequestsOf(Row.Code);

        // Someone else's success of the window's kind of request ends no idle window.
        ForeignSuccess(Row.Code);
        Pump(50);
        EXPECT_TRUE(W->isVisible()) << Row.Name << ": a foreign success closed the idle window";
        EXPECT_TRUE(Input->isEnabled()) << Row.Name;

        // Refused with its own text; a double click sends once; another request's refusal meanwhile
        // leaves the window waiting.
        Peer->RefuseRequests(Row.Code, TDemoPeer::cNoRight, 1);
        const int Forbidden = Noticed(cSMTOperationForbidden);
        Row.Send.Click(W);
        Row.Send.Click(W);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name;
        TBaseMessage Foreign(1040);
        Main->AnswerHandler()(&Foreign, nullptr, rrErrorOnServer);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name << ": a foreign refusal released the window";
        EXPECT_TRUE(PumpUntil([&] {
            return Input->isEnabled() && Noticed(cSMTOperationForbidden) > Forbidden;
        })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 1)
            << Row.Name << Trace.join(QLatin1Char('\n')).toStdString();
        SavePicture(W, QStringLiteral("wait-") + Name + QStringLiteral("-refused"));

        // Refused without a text of its own: the result's text is the reason.
        Peer->RefuseRequests(Row.Code, 192, 1);
        const QString NotFound = ErrorCodeText(192);
        Row.Send.Click(W);
        EXPECT_TRUE(PumpUntil([&] { return Input->isEnabled() && Noticed(NotFound) > 0; })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 2) << Row.Name;

        // A double Enter on its default button sends once as well.
        Peer->RefuseRequests(Row.Code, TDemoPeer::cNoRight, 1);
        const int ForbiddenAgain = Noticed(cSMTOperationForbidden);
        DoubleEnter(Row.Send.Button(W));
        EXPECT_TRUE(PumpUntil([&] {
            return Input->isEnabled() && Noticed(cSMTOperationForbidden) > ForbiddenAgain;
        })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 3) << Row.Name;

        // No answer in time.
        if (Row.ResultMessage)
            Peer->DropRequests(Row.Code, 1);
        else
            Peer->DelayAnswers(Row.Code, cBoundMs + 3000, 1);
        Row.Send.Click(W);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name;
        // Someone else's success of its kind while it waits neither ends nor releases it.
        ForeignSuccess(Row.Code);
        EXPECT_TRUE(W->isVisible()) << Row.Name << ": a foreign success closed the waiting window";
        EXPECT_FALSE(Input->isEnabled()) << Row.Name << ": a foreign success released the window";
        const int Successes = Noticed(cSMSSuccess);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(Row.Code) == Before + 4; })) << Row.Name;
        EXPECT_TRUE(PumpUntil([&] { return Input->isEnabled(); }, std::chrono::milliseconds(cBoundMs + 5000)))
            << Row.Name;
        EXPECT_EQ(Noticed(cNoAnswerFromServer), 1) << Row.Name;
        SavePicture(W, QStringLiteral("wait-") + Name + QStringLiteral("-no-answer"));
        if (!Row.ResultMessage && Row.SuccessNotice) {
            // The late success is the answer handler's; it closes no window editing again.
            PumpUntil([&] { return Noticed(cSMSSuccess) > Successes; }, std::chrono::seconds(10));
            Pump(100);
            EXPECT_TRUE(W->isVisible()) << Row.Name;
        }
        EXPECT_EQ(RequestsOf(Row.Code), Before + 4) << Row.Name;
        ServeAgain(Row.Code);
    }
    void ServeAgain(int Code) { Peer->ServeRequests(Code); }
};

// Button: the window's button that sends (a push button or one of our own).
template <class TButtonOf> TSender Click(TButtonOf Button) {
    return {[Button](QWidget* W) {
                if (QWidget* B = Button(W))
                    QTest::mouseClick(B, Qt::LeftButton, {}, B->rect().center());
            },
            [Button](QWidget* W) -> QWidget* { return Button(W); }};
}

const TWaitRow cRows[] = {
    {"new-group", 1082, "TNewGroupForm",
     [](AdminWaitsDemoTest& T) { ShowNewGroupForm(T.Main.get(), *T.Main, -1); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TNewGroupForm*>(W);
         F->GroupNameEdt->setText(QStringLiteral("Waiting group"));
         F->GroupDescriptionEdt->setPlainText(QStringLiteral("made by the wait test"));
     },
     Click([](QWidget* W) { return static_cast<TNewGroupForm*>(W)->CreateGroupBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TNewGroupForm*>(W)->GroupNameEdt; }},
    {"new-manager",
     1084,
     "TNewBrokerForm",
     [](AdminWaitsDemoTest& T) { ShowNewBrokerForm(T.Main.get(), *T.Main, -1); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TNewBrokerForm*>(W);
         F->NameEdt->setText(QStringLiteral("Waiting manager"));
         F->PasswordEdit->setText(QStringLiteral("Abcdef#123"));
         AdminWaitsDemoTest::ClickPicture(F->BrokerRightsTrv, 0);
         AdminWaitsDemoTest::ClickPicture(F->BrokerGroupsTrv, 0);
     },
     {[](QWidget* W) {
          auto* F = static_cast<TNewBrokerForm*>(W);
          QTest::mouseClick(F->SaveButton, Qt::LeftButton);
          // A click on the greyed tree while the save is outstanding gives Save back to nobody.
          AdminWaitsDemoTest::ClickPicture(F->BrokerGroupsTrv, 0);
      },
      [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->SaveButton; }},
     [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->NameEdt; }},
    {"new-holiday", 1033, "THolidayOperationsFrm",
     [](AdminWaitsDemoTest& T) { ShowHolidayOperations(T.Main.get(), *T.Main, -1); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<THolidayOperationsFrm*>(W);
         F->NameEdit->setText(QStringLiteral("Waiting day"));
         F->EndDateDtp->setDate(F->StartDateDtp->date().addDays(1));
         F->GroupsCtv->topLevelItem(0)->setCheckState(0, Qt::Checked);
     },
     Click([](QWidget* W) { return static_cast<THolidayOperationsFrm*>(W)->OperationBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<THolidayOperationsFrm*>(W)->NameEdit; }},
    {"new-option-settings", 1002, "TOptionSettingsOperationsFrm",
     [](AdminWaitsDemoTest& T) { ShowOptionSettingsOperationsFrm(T.Main.get(), *T.Main, -1); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TOptionSettingsOperationsFrm*>(W);
         F->NameEdt->setText(QStringLiteral("Waiting option"));
         F->WriteRow(-1, {0, 300, 80, 0, 0, 0});
     },
     Click([](QWidget* W) { return static_cast<TOptionSettingsOperationsFrm*>(W)->OperationBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingsOperationsFrm*>(W)->NameEdt; }},
    {"change-symbol-group", 1035, "TSymbolGroupOperationsFrm",
     [](AdminWaitsDemoTest& T) {
         const auto Groups = nlSymbolGroups::SymbolGroups();
         ASSERT_TRUE(Groups && !Groups->Items().empty());
         ShowSymbolGroupOperations(T.Main.get(), *T.Main, Groups->Items().front()->ID);
     },
     [](AdminWaitsDemoTest&, QWidget* W) {
         static_cast<TSymbolGroupOperationsFrm*>(W)->DescriptionEdit->setText(
             QStringLiteral("changed while waiting"));
     },
     Click([](QWidget* W) { return static_cast<TSymbolGroupOperationsFrm*>(W)->OperationBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TSymbolGroupOperationsFrm*>(W)->NameEdit; }},
    {"change-symbol", 1070, "TAddSymbol",
     [](AdminWaitsDemoTest& T) { ShowAddSymbol(T.Main.get(), *T.Main, QStringLiteral("EURUSD")); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TAddSymbol*>(W);
         F->SymbolDescriptionEdit->clear();
         QTest::keyClicks(F->SymbolDescriptionEdit, QStringLiteral("Euro while waiting"));
     },
     Click([](QWidget* W) { return static_cast<TAddSymbol*>(W)->CreateSymbolBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TAddSymbol*>(W)->SymbolDescriptionEdit; }},
    {"new-account", 1078, "TNewAccountForm", [](AdminWaitsDemoTest& T) { T.Main->ANewAccount->trigger(); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TNewAccountForm*>(W);
         F->NameEdit->SetText(QStringLiteral("Wanda"));
         F->SurnameEdit->SetText(QStringLiteral("Wait"));
         F->CountryEdit->SetText(QStringLiteral("Malta"));
         F->EmailEdit->SetText(QStringLiteral("wanda@example.com"));
         F->PasswordEdit->SetText(QStringLiteral("Double12Click"));
     },
     Click([](QWidget* W) { return static_cast<TNewAccountForm*>(W)->MainBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->NameEdit; }},
    {"deposit", 1063, "TDepositOperationsForm",
     [](AdminWaitsDemoTest& T) {
         T.Main->CurrentTraderID = T.FirstAccountID();
         T.Main->AInoutDeposit->trigger();
     },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TDepositOperationsForm*>(W);
         F->SumEdt->SetText(QStringLiteral("50"));
         F->CommentMem->setPlainText(QStringLiteral("wire in"));
     },
     Click([](QWidget* W) { return static_cast<TDepositOperationsForm*>(W)->AddBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TDepositOperationsForm*>(W)->SumEdt; }},
    {"account-coverage", 1062, "TEditClientHedgeForm",
     [](AdminWaitsDemoTest& T) { ShowEditClientHedgeForm(T.Main.get(), *T.Main, T.FirstAccountID()); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         static_cast<TEditClientHedgeForm*>(W)->DelayEdt->setText(QStringLiteral("250"));
     },
     Click([](QWidget* W) { return static_cast<TEditClientHedgeForm*>(W)->ChangeBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TEditClientHedgeForm*>(W)->DelayEdt; }},
    {"symbol-coverage", 1099, "TEditHedgeSymbolForm",
     [](AdminWaitsDemoTest& T) { ShowEditHedgeSymbolForm(T.Main.get(), *T.Main, QStringLiteral("EURUSD")); },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TEditHedgeSymbolForm*>(W);
         F->SwapLongEdt->setText(QStringLiteral("1"));
         F->SwapShortEdt->setText(QStringLiteral("-1"));
         F->CoverageStopLevelEdt->setText(QStringLiteral("10"));
     },
     Click([](QWidget* W) { return static_cast<TEditHedgeSymbolForm*>(W)->ChangeBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TEditHedgeSymbolForm*>(W)->SwapLongEdt; }},
    {"add-quote", 1047, "TAddQuoteForm",
     [](AdminWaitsDemoTest& T) { ShowAddQuoteForm(T.Main.get(), *T.Main); },
     // The window proposes the symbol's last prices: under load its first quote may still be coming.
     [](AdminWaitsDemoTest& T, QWidget* W) {
         auto* F = static_cast<TAddQuoteForm*>(W);
         const QString Name = F->ToolNameCmb->currentText();
         ASSERT_TRUE(T.PumpUntil([&] {
             const Structure::TSymbol* S = T.Main->Data->Symbols()->GetSymbolByName(Name);
             return S && S->Bid() > 0;
         }));
         F->FillSymbols(Name);
     },
     Click([](QWidget* W) { return static_cast<TAddQuoteForm*>(W)->AddBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TAddQuoteForm*>(W)->BidSpinEdit; }, false, false, true},
    {"delete-accounts", 1164, "TDeleteAccountMessageForm",
     [](AdminWaitsDemoTest& T) {
         auto* F = new TDeleteAccountMessageForm(T.Main.get(), *T.Main, cMFDeleteAccounts,
                                                 QStringLiteral("Delete 1"), cMFDescriptionDeletingAccounts,
                                                 cMFDeletedCanRecovered, {T.FirstAccountID()});
         DeleteAccountMessageForm = F;
         F->ShowBusy = [&T] { T.Main->ShowPreloader(60000, 1000, [&T] { T.Main->ShowNotification(); }); };
         F->HideBusy = [&T] { T.Main->HidePreloader(); };
         F->open();
     },
     [](AdminWaitsDemoTest&, QWidget*) {},
     Click([](QWidget* W) { return static_cast<TDeleteAccountMessageForm*>(W)->DeleteAccountBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TDeleteAccountMessageForm*>(W)->CancelBtn; }, true},
    {"change-password", 2003, "TChangePasswordForm",
     [](AdminWaitsDemoTest& T) {
         if (TChangePasswordForm* F = CreateChangePasswordForm(*T.Main, T.Main.get(), T.FirstAccountID(),
                                                               QStringLiteral("demo"), true, false))
             F->exec();
     },
     [](AdminWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TChangePasswordForm*>(W);
         F->NewPasswordEdt->SetText(QStringLiteral("Double12Enter"));
         F->RepeatPasswordEdt->SetText(QStringLiteral("Double12Enter"));
     },
     Click([](QWidget* W) -> TKELMButton* { return static_cast<TChangePasswordForm*>(W)->AdvGlwBtnEdit; }),
     [](QWidget* W) -> QWidget* { return static_cast<TChangePasswordForm*>(W)->NewPasswordEdt; }},
};

TEST_P(AdminWaitsDemoTest, TheWindowWaitsForItsOwnRequestAndNeverForGood) {
    const TWaitRow& Row = GetParam();
    ASSERT_TRUE(LoginToDemo());
    DismissModalNotices();
    bool Ran = false;
    if (Row.Modeless) {
        Row.Open(*this);
        QWidget* W = nullptr;
        for (QWidget* Child : Main->findChildren<QWidget*>())
            if (Child->inherits(Row.Class) && Child->isVisible())
                W = Child;
        ASSERT_TRUE(W);
        SavePicture(W, QStringLiteral("wait-") + QString::fromLatin1(Row.Name));
        RunWaits(Row, W);
        W->close();
        return;
    }
    EXPECT_TRUE(OnModal(
        Row.Class, [&] { Row.Open(*this); },
        [&](QWidget* W) {
            Ran = true;
            RunWaits(Row, W);
        },
        QStringLiteral("wait-") + QString::fromLatin1(Row.Name)));
    EXPECT_TRUE(Ran) << Trace.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, AdminWaitsDemoTest, ::testing::ValuesIn(cRows),
                         [](const ::testing::TestParamInfo<TWaitRow>& Info) {
                             std::string Name = Info.param.Name;
                             std::replace(Name.begin(), Name.end(), '-', '_');
                             return Name;
                         });

} // namespace

namespace {

class QuoteImportWaitsTest : public MainAccountsTest {};

// A quote file the server refuses, or never answers, still ends the import: the reason in the
// log, Update and Clear usable again, and the reload of the symbols sent.
TEST_F(QuoteImportWaitsTest, ARefusedOrUnansweredFileEndsTheImport) {
    struct TCase {
        const char* Name;
        bool Refused;
        QString Reason;
    };
    const TCase Cases[] = {{"refused", true, ErrorCodeText(170)}, {"no-answer", false, cNoAnswerFromServer}};
    ASSERT_TRUE(LoginToDemo());
    QTemporaryDir Dir;
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD60.csv")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("2024.03.06,10:00,1.08000,1.08100,1.07900,1.08050,120\n");
    }
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD1.CSV")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("2024.03.06,10:01,1.08000,1.08100,1.07900,1.08050,12\n");
    }
    {
        QFile F(Dir.filePath(QStringLiteral("EURUSD15.csv")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a bar\n");
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Refused)
            Peer->RefuseRequests(1114, TDemoPeer::cForbidden);
        else
            Peer->DropRequests(1114);
        const int Sent = RequestsOf(1114);
        const int Reloads = RequestsOf(1113);
        bool Done = false;
        EXPECT_TRUE(OnModal(
            "TUpdateArchiveFrm",
            [&] {
                ShowUpdateArchive(Main.get(), *Main,
                                  {[&] { return Main->IsReloadArchiveFromFile; },
                                   [&](bool Value) { Main->IsReloadArchiveFromFile = Value; }});
            },
            [&](QWidget* W) {
                auto* F = static_cast<TUpdateArchiveFrm*>(W);
                F->LoadTypeCmb->setCurrentIndex(0);
                F->DirectoryEdt->setText(Dir.path());
                F->StartDateDtp->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
                F->EndDateDtp->setDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
                F->TimeDifferenceChb->click();
                F->TimeDifferenceSEdt->setValue(1);
                F->UpdateD1ByH1Chb->click();
                for (int Item : {TUpdateArchiveFrm::piM1, TUpdateArchiveFrm::piM15})
                    F->PeriodsOcg[Item]->click();
                const QList<QTreeWidgetItem*> Found =
                    F->SymbolsCtv->findItems(QStringLiteral("EURUSD"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(Found.size(), 1);
                Found[0]->setCheckState(0, Qt::Checked);
                // The server's archive is usable again after the reload of the case before.
                ASSERT_TRUE(PumpUntil([&] { return F->UpdateBtn->isEnabled(); }));
                QTest::mouseClick(F->UpdateBtn, Qt::LeftButton);
                EXPECT_FALSE(F->UpdateBtn->isEnabled());
                ASSERT_TRUE(PumpUntil([&] { return RequestsOf(1114) == Sent + 2; }))
                    << F->LogMessageMmo->toPlainText().toStdString() << Trace.join(QLatin1Char('\n')).toStdString();
                // Silence ends once every file went out and the time-out passed.
                QElapsedTimer Since;
                Since.start();
                Done = PumpUntil(
                    [&] {
                        if (!Case.Refused && Since.elapsed() > 200) {
                            Clock->Advance(TUpdateArchiveFrm::cAnswerTimeoutMs);
                            Since.restart();
                        }
                        return F->UpdateBtn->isEnabled() && F->ClearBtn->isEnabled() &&
                               !F->IsFileImportRunning();
                    },
                    std::chrono::seconds(20));
                SavePicture(F, QStringLiteral("wait-quote-import-") + QString::fromLatin1(Case.Name));
                const QString Log = F->LogMessageMmo->toPlainText();
                EXPECT_TRUE(Log.contains(cUAFFailToImportArchive)) << Log.toStdString();
                EXPECT_TRUE(Log.contains(Case.Reason)) << Log.toStdString();
            },
            QStringLiteral("wait-quote-import")));
        EXPECT_TRUE(Done);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(1113) == Reloads + 1; }));
        EXPECT_EQ(RequestsOf(1114), Sent + 2);
        EXPECT_FALSE(Main->IsReloadArchiveFromFile);
        Peer->ServeRequests(1114);
    }
}

} // namespace
