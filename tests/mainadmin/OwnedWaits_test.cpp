// The editors that change one record (a balance operation, a closed trade, an option deal, the
// option type names) and the deletion of one account, from the main window logged in at the demo
// peer, wait for their own request alone and never for good. For each: someone else's success of
// its kind closes nothing, idle or waiting; a refusal with its text (a double click sends once, and
// another request's refusal meanwhile leaves the window waiting), a refusal without a text of its
// own, "operation forbidden" after a double Enter on its button, and no answer within the time-out.
// Each ends with exactly one request more at the peer and the window editable again with the
// reason shown; a verdict that comes after the time-out closes nothing.

#include "mainaccounts/MainAccounts_fixture.h"

#include "admin/ChangeOperation.h"
#include "admin/DeleteAccountMessage.h"
#include "admin/ModifyDeposit.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/Operations.h"
#include "admin/OptionSettingAliasName.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "model/Structure.h"
#include "windows/RequestWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <ostream>

namespace {

// The bound every wait gets in these tests.
constexpr int cBoundMs = 2500;

class OwnedWaitsDemoTest;

// What sends a window's request: a click, and the button the Enter key presses.
struct TSender {
    std::function<void(QWidget*)> Click;
    std::function<QWidget*(QWidget*)> Button;
};

// One window: how it is opened and filled, what sends its request, and an input its wait greys.
struct TOwnedWaitRow {
    const char* Name;
    int Code;
    const char* Class;
    std::function<void(OwnedWaitsDemoTest&)> Open;
    std::function<void(OwnedWaitsDemoTest&, QWidget*)> Fill;
    TSender Send;
    std::function<QWidget*(QWidget*)> Input;
};

// The row by its name in the test's output.
void PrintTo(const TOwnedWaitRow& Row, std::ostream* Out) {
    *Out << Row.Name;
}

class OwnedWaitsDemoTest : public MainAccountsTest, public ::testing::WithParamInterface<TOwnedWaitRow> {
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
    // An account with a balance operation the editor may change (a deposit or a withdrawal).
    std::pair<int, int> AccountAndDeposit() {
        return Peer->WithData([](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                for (const TDemoDeposit& Dep : A.Deposits)
                    if (Dep.Status >= 0 && Dep.Status <= 2)
                        return std::pair{A.ID, Dep.ID};
            return std::pair{-1, -1};
        });
    }
    int FirstAccountID() {
        return Peer->WithData(
            [](TDemoDataSet& D) { return D.Accounts.empty() ? -1 : D.Accounts.front().ID; });
    }
    // The account's balance operations in the model, as its report loads them.
    bool LoadDeposits(int Account, int Deposit) {
        Main->CurrentTraderID = Account;
        Main->AClientOperation->trigger();
        if (!OperationsForm)
            return false;
        OperationsForm->LoadBtn->click();
        return PumpUntil([&] { return Main->Data->DepositByID(Deposit) != nullptr; });
    }
    bool QuoteOf(const QString& Name) {
        return PumpUntil([&] {
            const Structure::TSymbol* S = Main->Data->Symbols()->GetSymbolByName(Name);
            return S && S->Bid() > 0;
        });
    }
    int Noticed(const QString& Text) const { return int(Trace.count(QStringLiteral("Notice: ") + Text)); }
    // The success of a request of Code the window did not send (from a menu, or another window).
    void ForeignSuccess(int Code) {
        TBaseMessage Foreign(Code);
        Main->AnswerHandler()(&Foreign, nullptr, rrSuccess);
    }
    static void DoubleEnter(QWidget* Button) {
        Button->setFocus();
        QTest::keyClick(Button, Qt::Key_Return);
        QTest::keyClick(Button, Qt::Key_Return);
    }

    // The waits of one window, in one session of it.
    void RunWaits(const TOwnedWaitRow& Row, QWidget* W) {
        QWidget* Input = Row.Input(W);
        ASSERT_TRUE(Input);
        Row.Fill(*this, W);
        const QString Name = QString::fromLatin1(Row.Name);
        const int Before = RequestsOf(Row.Code);

        ForeignSuccess(Row.Code);
        Pump(50);
        EXPECT_TRUE(W->isVisible()) << Row.Name << ": a foreign success closed the idle window";
        EXPECT_TRUE(Input->isEnabled()) << Row.Name;

        // Refused with its own text; a double click sends once; another request's refusal meanwhile
        // leaves the window waiting.
        Peer->RefuseRequests(Row.Code, TDemoPeer::cNoRight, 1);
        const int NoRight = Noticed(cSMTOperationForbidden);
        Row.Send.Click(W);
        Row.Send.Click(W);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name;
        TBaseMessage Foreign(1040);
        Main->AnswerHandler()(&Foreign, nullptr, rrErrorOnServer);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name << ": a foreign refusal released the window";
        EXPECT_TRUE(PumpUntil([&] {
            return Input->isEnabled() && Noticed(cSMTOperationForbidden) > NoRight;
        })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 1)
            << Row.Name << Trace.join(QLatin1Char('\n')).toStdString();
        SavePicture(W, QStringLiteral("owned-wait-") + Name + QStringLiteral("-refused"));

        // Refused without a text of its own: the result's text is the reason.
        Peer->RefuseRequests(Row.Code, 192, 1);
        const QString NotFound = ErrorCodeText(192);
        Row.Send.Click(W);
        EXPECT_TRUE(PumpUntil([&] { return Input->isEnabled() && Noticed(NotFound) > 0; })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 2) << Row.Name;

        // "Operation forbidden", after a double Enter on its button: sent once, given back.
        Peer->RefuseRequests(Row.Code, ResultCodeToWire(rrOperationForbidden), 1);
        const int Forbidden = Noticed(cSMTOperationForbidden);
        DoubleEnter(Row.Send.Button(W));
        EXPECT_TRUE(PumpUntil([&] {
            return Input->isEnabled() && Noticed(cSMTOperationForbidden) > Forbidden;
        })) << Row.Name;
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 3) << Row.Name;
        SavePicture(W, QStringLiteral("owned-wait-") + Name + QStringLiteral("-forbidden"));

        // No answer in time: the request is carried out, its verdict comes after the bound.
        Peer->DelayAnswers(Row.Code, cBoundMs + 3000, 1);
        Row.Send.Click(W);
        EXPECT_FALSE(Input->isEnabled()) << Row.Name;
        ForeignSuccess(Row.Code);
        EXPECT_TRUE(W->isVisible()) << Row.Name << ": a foreign success closed the waiting window";
        EXPECT_FALSE(Input->isEnabled()) << Row.Name << ": a foreign success released the window";
        const int Successes = Noticed(cSMSSuccess);
        EXPECT_TRUE(PumpUntil([&] { return RequestsOf(Row.Code) == Before + 4; })) << Row.Name;
        EXPECT_TRUE(PumpUntil([&] { return Input->isEnabled(); }, std::chrono::milliseconds(cBoundMs + 5000)))
            << Row.Name;
        EXPECT_EQ(Noticed(cNoAnswerFromServer), 1) << Row.Name;
        SavePicture(W, QStringLiteral("owned-wait-") + Name + QStringLiteral("-no-answer"));
        // The late success is the answer handler's; it closes no window editing again.
        EXPECT_TRUE(PumpUntil([&] { return Noticed(cSMSSuccess) > Successes; }, std::chrono::seconds(10)))
            << Row.Name;
        Pump(100);
        EXPECT_TRUE(W->isVisible()) << Row.Name;
        EXPECT_TRUE(Input->isEnabled()) << Row.Name;
        EXPECT_EQ(RequestsOf(Row.Code), Before + 4) << Row.Name;
        Peer->ServeRequests(Row.Code);
    }
};

template <class TButtonOf> TSender Click(TButtonOf Button) {
    return {[Button](QWidget* W) {
                if (QWidget* B = Button(W))
                    QTest::mouseClick(B, Qt::LeftButton, {}, B->rect().center());
            },
            [Button](QWidget* W) -> QWidget* { return Button(W); }};
}

const TOwnedWaitRow cRows[] = {
    {"deposit-editor", 1044, "TModifyDepositForm",
     [](OwnedWaitsDemoTest& T) {
         const auto [Account, Deposit] = T.AccountAndDeposit();
         ASSERT_GT(Deposit, 0);
         ASSERT_TRUE(T.LoadDeposits(Account, Deposit));
         ShowModifyDepositForm(T.Main.get(), *T.Main, Deposit, Account);
     },
     [](OwnedWaitsDemoTest&, QWidget* W) {
         auto* F = static_cast<TModifyDepositForm*>(W);
         F->SumEdt->SetText(QStringLiteral("-16"));
         F->CommentMem->setPlainText(QStringLiteral("corrected while waiting"));
     },
     Click([](QWidget* W) { return static_cast<TModifyDepositForm*>(W)->ModifyBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TModifyDepositForm*>(W)->SumEdt; }},
    {"closed-trade-editor", 1118, "TChangeOperationForm",
     [](OwnedWaitsDemoTest& T) {
         ASSERT_TRUE(T.QuoteOf(QStringLiteral("EURUSD")));
         ShowChangeOperationForm(T.Main.get(), *T.Main,
                                 NewOperationParams(T.FirstAccountID(), T.Main->ServerTime));
     },
     [](OwnedWaitsDemoTest& T, QWidget* W) {
         auto* F = static_cast<TChangeOperationForm*>(W);
         F->SymbolCmb->setCurrentIndex(std::max(0, F->SymbolCmb->findText(QStringLiteral("EURUSD"))));
         F->VolumeEdt->setText(QStringLiteral("0.1"));
         F->MarginEdt->SetFloatValue(100);
         const QDate Today = DateTimeUnit::DateOfDateTime(T.Main->ServerTime);
         F->OpenDateDtp->setDate(Today.addDays(-2));
         F->ClosingDateDtp->setDate(Today.addDays(-1));
     },
     Click([](QWidget* W) { return static_cast<TChangeOperationForm*>(W)->ChangeBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TChangeOperationForm*>(W)->VolumeEdt; }},
    {"option-deal-editor", 1119, "TModifyOptionDealFrm",
     [](OwnedWaitsDemoTest& T) {
         T.Main->UseOptions = true;
         ShowModifyOptionDealForm(T.Main.get(), *T.Main, -1, T.FirstAccountID());
     },
     [](OwnedWaitsDemoTest& T, QWidget* W) {
         auto* F = static_cast<TModifyOptionDealFrm*>(W);
         F->OpenDateDtp->setDate(DateTimeUnit::DateOfDateTime(T.Main->ServerTime).addDays(-1));
         F->OpenPriceSEdt->SetFloatValue(1.1);
         F->ClosePriceSEdt->SetFloatValue(1.2);
         F->PayoutEdt->SetFloatValue(150);
     },
     Click([](QWidget* W) { return static_cast<TModifyOptionDealFrm*>(W)->ChangeBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TModifyOptionDealFrm*>(W)->PayoutEdt; }},
    {"option-type-names", 2068, "TOptionSettingAliasNameFrm",
     [](OwnedWaitsDemoTest& T) { ShowOptionSettingAliasNameFrm(T.Main.get(), *T.Main); },
     [](OwnedWaitsDemoTest&, QWidget* W) {
         static_cast<TOptionSettingAliasNameFrm*>(W)->ClassicEdt->setText(QStringLiteral("Vanilla"));
     },
     Click([](QWidget* W) { return static_cast<TOptionSettingAliasNameFrm*>(W)->ChangeNameBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingAliasNameFrm*>(W)->ClassicEdt; }},
    {"delete-account", 1075, "TDeleteAccountMessageForm",
     [](OwnedWaitsDemoTest& T) {
         auto* F = new TDeleteAccountMessageForm(T.Main.get(), *T.Main, T.FirstAccountID());
         DeleteAccountMessageForm = F;
         F->open();
     },
     [](OwnedWaitsDemoTest&, QWidget*) {},
     Click([](QWidget* W) { return static_cast<TDeleteAccountMessageForm*>(W)->DeleteAccountBtn; }),
     [](QWidget* W) -> QWidget* { return static_cast<TDeleteAccountMessageForm*>(W)->DeleteAccountBtn; }},
};

TEST_P(OwnedWaitsDemoTest, TheWindowWaitsForItsOwnRequestAndNeverForGood) {
    const TOwnedWaitRow& Row = GetParam();
    ASSERT_TRUE(LoginToDemo());
    bool Ran = false;
    EXPECT_TRUE(OnModal(
        Row.Class, [&] { Row.Open(*this); },
        [&](QWidget* W) {
            Ran = true;
            RunWaits(Row, W);
        },
        QStringLiteral("owned-wait-") + QString::fromLatin1(Row.Name)));
    EXPECT_TRUE(Ran) << Trace.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, OwnedWaitsDemoTest, ::testing::ValuesIn(cRows),
                         [](const ::testing::TestParamInfo<TOwnedWaitRow>& Info) {
                             std::string Name = Info.param.Name;
                             std::replace(Name.begin(), Name.end(), '-', '_');
                             return Name;
                         });

} // namespace
