// A console closed while the server holds a New order and a deposit of it, started again on the same
// profile and logged in as the same manager to the same server (the peer never tells their results:
// their 43s go to the earlier run's session, if ever). What was read back is told once, after the
// login, in a notice of a few lines within the screen, and not at a reconnect; it holds its code's
// gate until its bound passes (shortened here through the record's bound, counted from when it was
// sent), and then the manager is told once for each that no word came. A New order sent after the
// restart waits at the gate behind the restored one: on the manager's "No" it goes by itself once the
// bound passed and is told its own result; on his "Yes" it goes beside it and its result is told as
// one that may be either's. The peer's log counts one request per order and deposit the manager
// intended; a console started again once they ended tells nothing.
//
// The copy trading's own open read back after a restart is decided by the account's lists and copied
// again after it: tests/trading/AutoTrading_threads_test.cpp (AnOpenHeldBeforeARestart...).

#include "WaitsSession_fixture.h"

#include "ClientLayer/Captions.h"
#include "admin/DepositOperations.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windows/NewOrder.h"
#include "windows/HeldRequests.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Longer than any test: the peer deals with the first run's requests never.
constexpr int cNeverMs = 30 * 60 * 1000;

class HeldRequestsRestart : public WaitsSessionTest {
protected:
    void TearDown() override {
        THeldRequests::SetBoundMs(0);
        THeldRequests::Instance().Clear();
        WaitsSessionTest::TearDown();
    }

    // The last quotes asked again (the quotes stand still at the peer): the symbols' prices are the
    // peer's after the reconnect.
    void FreshQuotes() {
        auto Answered = std::make_shared<bool>(false);
        Main->Session().Server()->GetLastQuotes([Inner = Main->Session().AnswerHandler(), Answered](
                                                    TBaseMessage* R, TBaseMessage* A, TRequestResult Result) {
            Inner(R, A, Result);
            *Answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return *Answered; })) << "the last quotes did not come";
    }
    TNewOrderForm* OpenNewOrder() {
        QAction* Action = Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"));
        if (!PumpUntil([&] { return Action->isEnabled(); })) {
            ADD_FAILURE() << "New order is off in the menu";
            return nullptr;
        }
        // (Right after a reload its handler may find the account's page still being made.)
        for (int Try = 0; Try < 10 && !(NewOrder::Instance() && NewOrder::Instance()->isVisible()); ++Try) {
            if (Try > 0) {
                Clock->Advance(1100);
                Pump(200);
            }
            Action->trigger();
        }
        TNewOrderForm* W = NewOrder::Instance();
        if (!W) {
            ADD_FAILURE() << "New order did not open";
            return nullptr;
        }
        W->SetOperationTrade(otBuy);
        W->SetOrderType(NewOrderChecks::otPosition);
        W->VolumeOrder->SetText(QStringLiteral("0.10"));
        if (!WaitEnabled(W->OpenOrderBtn)) {
            ADD_FAILURE() << "New order's button stays off: " << W->SymbolName().toStdString() << " at \""
                          << W->PriceOrder->Text().toStdString() << "\"";
            return nullptr;
        }
        return W;
    }
    TDepositOperationsForm* OpenDeposit() {
        Main->PageContext().SetCurrentTraderID(AccountID);
        Main->Menus->AInoutDeposit->trigger();
        TDepositOperationsForm* W = DepositOperationsForm;
        if (!W)
            return nullptr;
        W->SumEdt->SetText(QStringLiteral("100"));
        W->CommentMem->setPlainText(QStringLiteral("held across a restart"));
        return WaitEnabled(W->AddBtn) ? W : nullptr;
    }
    static void Press(QWidget* Button) { QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center()); }
    TSystemMessageForm* ShownNotice(const QString& Text) const {
        for (TSystemMessageForm* N : Main->findChildren<TSystemMessageForm*>())
            if (N->isVisible() && N->Label1()->text() == Text)
                return N;
        return nullptr;
    }
    // The notices since trace line From made of Caption, whatever fills its "%s".
    QStringList ToldAs(const QString& Caption, qsizetype From) const {
        QStringList Parts = Caption.split(QStringLiteral("%s"));
        for (QString& Part : Parts)
            Part = QRegularExpression::escape(Part);
        const QRegularExpression Made(QRegularExpression::anchoredPattern(Parts.join(QStringLiteral(".*"))),
                                      QRegularExpression::DotMatchesEverythingOption);
        QStringList Found;
        for (const QString& N : Told(From))
            if (Made.match(N).hasMatch())
                Found << N;
        return Found;
    }
    QList<THeldRequest> Restored() const {
        QList<THeldRequest> Found;
        for (const THeldRequest& E : THeldRequests::Instance().HeldEntries())
            if (E.Restored)
                Found << E;
        return Found;
    }
};

TEST_P(HeldRequestsRestart, EntriesReadBackAreToldOnceHoldTheGateAndEndWithinTheirBound) {
    struct TCase {
        const char* Name;
        bool Yes; // the manager's answer at the gate to the New order sent after the restart
    } const Cases[] = {
        {"kept at the gate until the restored order's bound passed", false},
        {"sent beside the restored order on the manager's yes", true},
    };
    const QString Behind = cHRWaitsBehind.section(QStringLiteral("%s"), 1, 1);
    const QString Asked = QStringLiteral("Question: ") + cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
    const QRect Screen(0, 0, 1280, 800);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        THeldRequests::Instance().Clear();
        Play = TDemoPlay{};
        Play.QueryProcessingCodes = {{1066, cNeverMs}, {1063, cNeverMs}};
        SendAtTheGate = false;
        ASSERT_TRUE(Session());

        // The first run: a New order and a deposit answered "Query processing", their results never told.
        QPointer<TNewOrderForm> Order = OpenNewOrder();
        ASSERT_TRUE(Order) << "New order did not open ready to send";
        Press(Order->OpenOrderBtn);
        ASSERT_TRUE(PumpUntil([&] { return THeldRequests::Instance().IsHeld(1066, AccountID); }));
        QPointer<TDepositOperationsForm> Deposit = OpenDeposit();
        ASSERT_TRUE(Deposit) << "the deposit window did not open ready to send";
        Press(Deposit->AddBtn);
        ASSERT_TRUE(PumpUntil([&] { return THeldRequests::Instance().IsHeld(1063, AccountID); }));
        ASSERT_EQ(Requests(1066), 1);
        ASSERT_EQ(Requests(1063), 1);

        // Started again: what the first run held comes back with the login, told once.
        qsizetype From = Trace.size();
        ASSERT_TRUE(Restart());
        ASSERT_EQ(Restored().size(), 2);
        QStringList Notice = ToldAs(cHRRestored, From);
        ASSERT_EQ(Notice.size(), 1) << Told(From).join('\n').toStdString();
        const QString Text = Notice.first();
        for (const THeldRequest& E : Restored())
            EXPECT_TRUE(Text.contains(THeldRequests::Instance().Named(E))) << Text.toStdString();
        // A few lines: the two requests one a line, between the head and the bound.
        EXPECT_EQ(Text.count(QLatin1Char('\n')), 3) << Text.toStdString();
        TSystemMessageForm* Shown = ShownNotice(Text);
        ASSERT_TRUE(Shown) << "the notice of the requests read back is not shown";
        const QRect Frame = Shown->frameGeometry();
        EXPECT_TRUE(Screen.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                            << Frame.height();
        const QLabel* Label = Shown->Label1();
        EXPECT_GE(Label->width(), Label->sizeHint().width()) << "the text is cut";
        EXPECT_GE(Label->height(), Label->sizeHint().height()) << "the text is cut";
        EXPECT_LE(Label->mapTo(Shown, QPoint(Label->width(), Label->height())).x(), Shown->width());
        // A reconnect of the same run tells nothing again.
        Peer->DropLinks();
        ASSERT_TRUE(NewLogin() && PickAccount(AccountID));
        FreshQuotes();
        EXPECT_EQ(ToldAs(cHRRestored, From).size(), 1);
        EXPECT_EQ(Restored().size(), 2);

        // A New order of the same code waits at the gate behind the restored one.
        Play.QueryProcessingCodes = {{1066, 1000}};
        Peer->SetPlay(Play);
        const qsizetype Second = Trace.size();
        Order = OpenNewOrder();
        ASSERT_TRUE(Order) << "New order did not open ready to send after the restart";
        SendAtTheGate = C.Yes;
        Press(Order->OpenOrderBtn);
        EXPECT_TRUE(PumpUntil([&] { return Noticed(Behind, Second) > 0; })) << Trace.mid(Second).join('\n').toStdString();
        EXPECT_TRUE(PumpUntil([&] {
            return std::any_of(Trace.begin() + Second, Trace.end(), [&](const QString& L) { return L.startsWith(Asked); });
        })) << "the gate asked nothing";
        if (C.Yes) {
            // Beside the restored order: its result may be either's, told so; a restored entry ends
            // only by its own.
            ASSERT_TRUE(PumpUntil([&] { return Requests(1066) == 2; })) << PeerLog().join('\n').toStdString();
            EXPECT_TRUE(PumpUntil([&] { return ToldAs(cHRMayBeEither, Second).size() == 1; }))
                << Told(Second).join('\n').toStdString();
            EXPECT_EQ(ToldAs(cRWMayBeOwnResult, Second).size(), 1) << Told(Second).join('\n').toStdString();
            EXPECT_EQ(Restored().size(), 2) << "a result that may be either's ended a restored entry";
        } else {
            // "No": nothing goes while the restored order holds the gate, and nothing in the window sends.
            Pump(1000);
            EXPECT_EQ(Requests(1066), 1) << PeerLog().join('\n').toStdString();
            ASSERT_TRUE(Order && Order->isVisible());
            EXPECT_FALSE(Order->OpenOrderBtn->isEnabled());
        }

        // The restored entries' bound passes: each is told once that no word came, the gate opens.
        QDateTime LastSent;
        for (const THeldRequest& E : Restored())
            LastSent = std::max(LastSent, E.SentAt);
        const qsizetype Bound = Trace.size();
        THeldRequests::SetBoundMs(LastSent.msecsTo(QDateTime::currentDateTime()) + 1);
        EXPECT_TRUE(PumpUntil([&] { return ToldAs(cHRNoWord, Bound).size() == 2; })) << Told(Bound).join('\n').toStdString();
        THeldRequests::SetBoundMs(0);
        EXPECT_TRUE(Restored().isEmpty());
        // The order kept at the gate goes by itself; the one sent beside is alone now: each is told
        // its own outcome once.
        EXPECT_TRUE(PumpUntil([&] { return Requests(1066) == 2; })) << PeerLog().join('\n').toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !Order || !Order->isVisible(); }, std::chrono::seconds(20)))
            << Told(Second).join('\n').toStdString();
        EXPECT_EQ(ToldAs(cMOFPositionOpenedByPrice, Second).size(), 1) << Told(Second).join('\n').toStdString();
        if (!C.Yes) {
            EXPECT_TRUE(ToldAs(cHRMayBeEither, Second).isEmpty()) << Told(Second).join('\n').toStdString();
        }
        for (const QString& Caption : {cHRUnplaced, cHRLeftUnknown})
            EXPECT_TRUE(ToldAs(Caption, From).isEmpty()) << Told(From).join('\n').toStdString();
        EXPECT_TRUE(PumpUntil([&] { return THeldRequests::Instance().HeldEntries().isEmpty(); }))
            << THeldRequests::Instance().HeldEntries().size() << " entries still held";
        Pump(300);
        EXPECT_EQ(Requests(1066), 2) << PeerLog().join('\n').toStdString();
        EXPECT_EQ(Requests(1063), 1) << PeerLog().join('\n').toStdString();
        if (Order && Order->isVisible())
            Order->close();

        // Started again once they ended: nothing is read back, nothing told.
        From = Trace.size();
        ASSERT_TRUE(Restart());
        Pump(300);
        EXPECT_TRUE(THeldRequests::Instance().HeldEntries().isEmpty());
        for (const QString& Caption : {cHRRestored, cHRLeftUnknown})
            EXPECT_TRUE(ToldAs(Caption, From).isEmpty()) << Told(From).join('\n').toStdString();
        ASSERT_FALSE(HasFatalFailure());
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, HeldRequestsRestart, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Local" : "Server");
                         });

} // namespace
