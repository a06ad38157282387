// Every window that sends a request waits for its own answer, and never without a bound: one table of
// windows (how to open one for the fixture's account, its button, its request code) against one
// table of cases (refused with its text, refused without text, "operation forbidden", unanswered, a
// foreign success and a foreign refusal while it waits, a double click on its button, a double Enter
// on it as the window's default button). Each case
// checks from the demo peer's request log that the window sent exactly one request, and that within
// the shortened bound the window is either closed with its notice or editable again with a reason.
//
// A window type joins by adding a row to WindowRows(); every case runs over every row.

#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "main/pages/PositionsPane.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/nlSymbolGroups.h"
#include "platform/grid/StringGrid.h"
#include "trading/NewOrder.h"
#include "trading/dialogs/ChangePendingOrder.h"
#include "trading/dialogs/ChangePosition.h"
#include "trading/dialogs/ChangeStops.h"
#include "trading/dialogs/ClosePosition.h"
#include "trading/dialogs/DeleteOrderMessage.h"
#include "trading/dialogs/NewPendingOrder.h"
#include "trading/dialogs/RecoverPositions.h"
#include "trading/dialogs/clBuyOption.h"
#include "windows/RequestWait.h"

#include <QAction>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>

namespace {

// The bound every wait gets in these tests.
constexpr int cBoundMs = 2500;

class WindowWaitsTest;

// One window that sends. Open returns the window ready to send (its button enabled), or none.
struct TWindowRow {
    const char* Name;
    int Code;
    std::function<QWidget*(WindowWaitsTest&)> Open;
    std::function<QWidget*(QWidget* Window)> Button;
    // Whether the window is still open (some windows are deleted when they close).
    std::function<bool()> IsOpen;
    // A success of its request alone ends it (no message confirms it): an unanswered request (the
    // peer's success byte without anything after it) closes it, and there is nothing to wait in.
    bool EndsOnAcceptance = false;
    // The foreign request sent while the window waits: a copy-trading order of another account
    // (1066), or a close of another account's position (1039).
    int ForeignCode = 1066;
};

enum TCase {
    csRefusedWithText,
    csRefusedWithoutText,
    csForbidden,
    csUnanswered,
    csForeignSuccess,
    csForeignRefusal,
    csDoubleClick,
    csDoubleEnter
};

const char* CaseName(TCase Case) {
    static const char* Names[] = {"refused-text",    "refused-notext",  "forbidden",    "unanswered",
                                  "foreign-success", "foreign-refusal", "double-click", "double-enter"};
    return Names[Case];
}

// The result the peer refuses with in the refusal cases: one the console shows a notice of, one it
// has no notice of, and "operation forbidden".
TRequestResult RefusalOf(TCase Case) {
    switch (Case) {
    case csRefusedWithText:
        return rrNotEnaughRigths;
    case csRefusedWithoutText:
        return rrInvalidPrice;
    default:
        return rrOperationForbidden;
    }
}

void TradeAroundTheClock() {
    const auto Groups = nlSymbolGroups::SymbolGroups();
    if (!Groups)
        return;
    for (int I = 0; I < Groups->Count(); ++I)
        Groups->GetItem(I)->ParseTradeMode(QStringLiteral(
            "1;0;0;23;59;2;0;0;23;59;3;0;0;23;59;4;0;0;23;59;5;0;0;23;59;6;0;0;23;59;7;0;0;23;59;"));
}

class WindowWaitsTest : public PositionsPaneTest {
public:
    // What the rows use to open their windows.
    using MainWindowTest::Main;
    using PositionsPaneTest::AccountID;
    using PositionsPaneTest::Pane;
    const Structure::TTrader* Account() { return Main->Data->MainFilter()->GetTraderByID(AccountID); }
    int FirstPosition(const QString& Symbol) {
        const Structure::TTrader* T = Account();
        for (int I = 0; T && I < T->Positions->Count(); ++I)
            if (T->Positions->Pattern(I)->SymbolName() == Symbol)
                return T->Positions->Pattern(I)->ID();
        return -1;
    }
    int FirstOrder(const QString& Symbol) {
        int ID = -1;
        PumpUntil([&] {
            const Structure::TTrader* T = Account();
            for (int I = 0; T && I < T->PendingOrders->Count() && ID < 0; ++I)
                if (T->PendingOrders->Pattern(I)->SymbolName() == Symbol)
                    ID = T->PendingOrders->Pattern(I)->ID();
            return ID >= 0;
        });
        return ID;
    }
    bool WaitEnabled(QWidget* Button) {
        return PumpUntil([Button] { return Button->isEnabled(); });
    }

protected:
    void SetUp() override {
        PositionsPaneTest::SetUp();
        TRequestWait::SetDefaultTimeoutMs(cBoundMs);
    }
    void TearDown() override {
        TRequestWait::SetDefaultTimeoutMs(60000);
        PositionsPaneTest::TearDown();
    }

    // A fresh session: a new peer (with its request log) and a new main window logged in.
    bool Login() {
        Main.reset();
        if (Peer)
            Peer->Stop();
        Peer.reset();
        PeerLogFile = Dir.filePath(QStringLiteral("peer-%1.log").arg(++FSession));
        return LoginToDemo();
    }
    // The requests of Code the peer received.
    int Requests(int Code) {
        QFile Log(PeerLogFile);
        if (!Log.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray Prefix = QByteArray::number(Code) + " [";
        int Count = 0;
        for (const QByteArray& Line : Log.readAll().split('\n'))
            Count += Line.startsWith(Prefix) ? 1 : 0;
        return Count;
    }
    bool Noticed(const QString& Text) {
        for (const QString& Line : Main->Trace)
            if (Line.startsWith(QStringLiteral("Notice: ")) && Line.contains(Text))
                return true;
        return false;
    }
    // Another account's request of Code (a copy-trading order, or a close of its position), answered
    // through the console's own handler; Answered is set once the console has handled the answer.
    void SendForeign(int Code, bool& Answered) {
        const int Other = Peer->WithData([this](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.ID != AccountID)
                    return A.ID;
            return -1;
        });
        const Structure::TTrader* T = Main->Data->MainFilter()->GetTraderByID(Other);
        ASSERT_NE(T, nullptr);
        const TRequestAnswerHandler Inner = Main->AnswerHandler();
        TRequestAnswerHandler Handler = [Inner, &Answered](TBaseMessage* R, TBaseMessage* A,
                                                           TRequestResult Result) {
            Inner(R, A, Result);
            Answered = true;
        };
        // The other account's positions are known once its page was loaded; else its order stands in.
        if (Code == 1039 && T->Positions->Count() > 0) {
            const Structure::TPosition* P = T->Positions->Pattern(0);
            Main->Server()->ClosePosition(T->ID(), P->ID(), std::fabs(P->Volume), P->SymbolName(),
                                          P->PositionType, P->CurrentPrice(), 10000, 0, 0, Handler, mptHigh,
                                          1, true, QString(), false, false);
            return;
        }
        const Structure::TSymbol* S = Main->Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
        ASSERT_NE(S, nullptr);
        Unit_QueryTypes::TOpenPositionParams Params;
        Params.TraderID = T->ID();
        Params.SymbolName = S->SymbolName();
        Params.OperationType = 105;
        Params.Volume = 0.1;
        Params.Price = S->Ask();
        Params.MaxDeviation = 10000;
        Main->Server()->OpenPosition(Params, Handler, mptHigh, 1, true, QString(), false, false);
    }

    void Run(const TWindowRow& Row, TCase Case);

    int FSession = 0;
};

std::vector<TWindowRow> WindowRows() {
    using T = WindowWaitsTest;
    std::vector<TWindowRow> Rows;
    auto NewOrderWindow = [](T& F, bool Pending) -> QWidget* {
        F.Main->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
        TNewOrderForm* W = NewOrder::Instance();
        if (!W)
            return nullptr;
        if (Pending) {
            W->SetOperationTrade(otSell);
            W->SetOrderType(NewOrderChecks::otPendingOrder);
        }
        W->VolumeOrder->SetText(QStringLiteral("0.10"));
        return F.WaitEnabled(W->OpenOrderBtn) ? W : nullptr;
    };
    auto NewOrderOpen = [] { return NewOrder::Instance() && NewOrder::Instance()->isVisible(); };
    auto NewOrderButton = [](QWidget* W) -> QWidget* { return static_cast<TNewOrderForm*>(W)->OpenOrderBtn; };
    Rows.push_back({"new-order-market", 1066, [=](T& F) { return NewOrderWindow(F, false); }, NewOrderButton,
                    NewOrderOpen});
    Rows.push_back({"new-order-pending", 1067, [=](T& F) { return NewOrderWindow(F, true); }, NewOrderButton,
                    NewOrderOpen});
    Rows.push_back({"new-pending-order", 1067,
                    [](T& F) -> QWidget* {
                        F.Pane().NewPendingOrderItem->trigger();
                        TNewPendingOrderForm* W = NewPendingOrderForm;
                        if (!W)
                            return nullptr;
                        W->TypeTab->setCurrentIndex(3);
                        return F.WaitEnabled(W->SetButton) ? W : nullptr;
                    },
                    [](QWidget* W) -> QWidget* { return static_cast<TNewPendingOrderForm*>(W)->SetButton; },
                    [] { return !NewPendingOrderForm.isNull() && NewPendingOrderForm->isVisible(); }});
    Rows.push_back(
        {"close-position", 1039,
         [](T& F) -> QWidget* {
             F.Pane().Openers.CloseOrder(F.AccountID, F.FirstPosition(QStringLiteral("GBPUSD")), false);
             TClosePositionFrm* W = ClosePositionFrm;
             return W && F.WaitEnabled(W->ClosePositionBtn) ? W : nullptr;
         },
         [](QWidget* W) -> QWidget* { return static_cast<TClosePositionFrm*>(W)->ClosePositionBtn; },
         [] { return !ClosePositionFrm.isNull() && ClosePositionFrm->isVisible(); }, false, 1039});
    Rows.push_back(
        {"delete-order", 2009,
         [](T& F) -> QWidget* {
             F.Pane().Openers.CloseOrder(F.AccountID, F.FirstOrder(QStringLiteral("EURUSD")), true);
             TDeleteOrderMessageForm* W = DeleteOrderMessageForm;
             return W && F.WaitEnabled(W->DeleteOrderBtn) ? W : nullptr;
         },
         [](QWidget* W) -> QWidget* { return static_cast<TDeleteOrderMessageForm*>(W)->DeleteOrderBtn; },
         [] { return !DeleteOrderMessageForm.isNull() && DeleteOrderMessageForm->isVisible(); }});
    Rows.push_back(
        {"change-position", 1125,
         [](T& F) -> QWidget* {
             const int ID = F.FirstPosition(QStringLiteral("EURUSD"));
             F.Pane().Openers.ChangePositionOrOrder(F.AccountID, ID, false);
             TNewChangePositionForm* W = NewChangePositionForm;
             if (!W)
                 return nullptr;
             const double Volume = F.Account()->Positions->ByID(ID)->Volume;
             W->VolumeCmbBox->SetText(QLocale().toString(Volume + 0.5, 'f', 2));
             W->Stops->SetTakeProfitOn(false);
             W->Stops->SetStopLossOn(true);
             return F.WaitEnabled(W->ChangePositionBtn) ? W : nullptr;
         },
         [](QWidget* W) -> QWidget* { return static_cast<TNewChangePositionForm*>(W)->ChangePositionBtn; },
         [] { return !NewChangePositionForm.isNull() && NewChangePositionForm->isVisible(); }});
    Rows.push_back(
        {"change-pending-order", 2008,
         [](T& F) -> QWidget* {
             const int ID = F.FirstOrder(QStringLiteral("EURUSD"));
             const Structure::TPendingOrder* O = F.Account()->PendingOrders->ByID(ID);
             if (!O)
                 return nullptr;
             const int Digits = O->Symbol.get() ? O->Symbol->Digits() : 5;
             const double Price = O->OpenPrice - 10 / std::pow(10.0, Digits);
             F.Pane().Openers.ChangePositionOrOrder(F.AccountID, ID, true);
             TChangePendingOrderForm* W = ChangePendingOrderForm;
             if (!W)
                 return nullptr;
             W->PriceOrder->SetText(QLocale().toString(Price, 'f', Digits));
             return F.WaitEnabled(W->ChangeOrderBtn) ? W : nullptr;
         },
         [](QWidget* W) -> QWidget* { return static_cast<TChangePendingOrderForm*>(W)->ChangeOrderBtn; },
         [] { return !ChangePendingOrderForm.isNull() && ChangePendingOrderForm->isVisible(); }});
    Rows.push_back({"buy-option", 2060,
                    [](T& F) -> QWidget* {
                        TradeAroundTheClock();
                        F.Pane().BuyOptionItem->trigger();
                        TBuyOptionFrm* W = BuyOptionFrm;
                        return W && F.WaitEnabled(W->HighBtn) ? W : nullptr;
                    },
                    [](QWidget* W) -> QWidget* { return static_cast<TBuyOptionFrm*>(W)->HighBtn; },
                    [] { return !BuyOptionFrm.isNull() && BuyOptionFrm->isVisible(); }});
    Rows.push_back({"recover-positions", 1046,
                    [](T& F) -> QWidget* {
                        F.Main->ARecoverAssetsExecute();
                        TRecoverPositionsForm* W = RecoverPositionsForm;
                        if (!W)
                            return nullptr;
                        W->StartDateDtp->setDate(W->StartDateDtp->date().addYears(-5));
                        return F.WaitEnabled(W->RecoverBtn) ? W : nullptr;
                    },
                    [](QWidget* W) -> QWidget* { return static_cast<TRecoverPositionsForm*>(W)->RecoverBtn; },
                    [] { return !RecoverPositionsForm.isNull() && RecoverPositionsForm->isVisible(); },
                    true});
    return Rows;
}

void WindowWaitsTest::Run(const TWindowRow& Row, TCase Case) {
    SCOPED_TRACE(std::string(Row.Name) + " " + CaseName(Case));
    ASSERT_TRUE(Login());
    ASSERT_TRUE(PickAccount(AccountID));
    QPointer<QWidget> W = Row.Open(*this);
    ASSERT_TRUE(W) << "the window did not open ready to send";
    QWidget* Button = Row.Button(W);
    const QString Class = QString::fromLatin1(W->metaObject()->className());
    const QString Shot =
        QStringLiteral("waits-%1-%2").arg(QLatin1String(Row.Name), QLatin1String(CaseName(Case)));
    auto Waiting = [&] { return W && TRequestWait::IsWaitingWindow(W); };
    auto Editable = [&] {
        return W && Row.IsOpen() && !TRequestWait::IsWaitingWindow(W) &&
               !Main->LockedWindows().IsLocked(Class) && Button->isEnabled();
    };
    auto Closed = [&] { return !Row.IsOpen(); };
    const bool Foreign = Case == csForeignSuccess || Case == csForeignRefusal;
    if (Foreign && Row.EndsOnAcceptance) {
        // Its request's acceptance ends the window: there is no wait for a foreign answer to cut in.
        return;
    }

    switch (Case) {
    case csRefusedWithText:
    case csRefusedWithoutText:
    case csForbidden:
        Peer->RefuseRequests(Row.Code, ResultCodeToWire(RefusalOf(Case)), 1);
        break;
    case csUnanswered:
    case csForeignSuccess:
    case csForeignRefusal:
        Peer->DropRequests(Row.Code, 1);
        break;
    case csDoubleClick:
    case csDoubleEnter:
        break;
    }
    QElapsedTimer Clock;
    Clock.start();
    if (Case == csDoubleClick) {
        // The first click, then the second press of the sequence (a double click) and its release.
        QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
        QTest::mouseDClick(Button, Qt::LeftButton, {}, Button->rect().center());
    } else if (Case == csDoubleEnter) {
        // Enter twice on the button that has the focus, the window's default.
        Button->setFocus();
        QTest::keyClick(Button, Qt::Key_Return);
        QTest::keyClick(Button, Qt::Key_Return);
    } else
        QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
    ASSERT_TRUE(PumpUntil([&] { return Requests(Row.Code) > 0; })) << "nothing was sent";

    int Foreigners = 0;
    if (Foreign) {
        // The window waits for the word that confirms its request (the peer sent the success byte
        // and nothing after it): another account's answer, good or bad, changes nothing in it.
        ASSERT_TRUE(Waiting()) << "the window waits for nothing";
        if (Case == csForeignRefusal)
            Peer->RefuseRequests(Row.ForeignCode, ResultCodeToWire(rrOperationForbidden), 1);
        bool Answered = false;
        SendForeign(Row.ForeignCode, Answered);
        ASSERT_TRUE(PumpUntil([&] { return Answered; }));
        // The foreign request, when it had the window's code.
        Foreigners = Requests(Row.Code) - 1;
        Pump(100);
        EXPECT_TRUE(Row.IsOpen());
        EXPECT_TRUE(Waiting()) << "a foreign answer ended the wait";
        EXPECT_FALSE(Button->isEnabled()) << "a foreign answer gave the button back";
        SavePicture(W, Shot + QStringLiteral("-while-waiting"));
    }

    // Within the bound: closed with its notice, or editable again with the reason.
    ASSERT_TRUE(PumpUntil([&] { return Closed() || Editable(); }, std::chrono::milliseconds(cBoundMs + 8000)))
        << "still waiting after " << Clock.elapsed() << " ms";
    EXPECT_LT(Clock.elapsed(), cBoundMs + 8000);
    EXPECT_EQ(Requests(Row.Code) - Foreigners, 1) << "the window sent more than once";
    SavePicture(Closed() ? static_cast<QWidget*>(Main.get()) : W.data(), Shot);

    switch (Case) {
    case csRefusedWithText:
    case csRefusedWithoutText:
    case csForbidden: {
        ASSERT_TRUE(Editable()) << "a refused window closed";
        const QString Reason = ResultCodeText(RefusalOf(Case));
        EXPECT_EQ(TRequestWait::Of(W)->LastReason(), Reason);
        EXPECT_TRUE(Noticed(Reason)) << Main->Trace.join(QLatin1Char('\n')).toStdString();
        break;
    }
    case csUnanswered:
    case csForeignSuccess:
    case csForeignRefusal:
        if (Row.EndsOnAcceptance) {
            EXPECT_TRUE(Closed());
            break;
        }
        ASSERT_TRUE(Editable()) << "an unanswered window closed";
        EXPECT_EQ(TRequestWait::Of(W)->LastReason(), cNoAnswerFromServer);
        EXPECT_TRUE(Noticed(cTradeOutcomeUnknown)) << Main->Trace.join(QLatin1Char('\n')).toStdString();
        // The bound's timer is a coarse one: it may fire up to 5% early.
        EXPECT_GE(Clock.elapsed(), cBoundMs * 9 / 10);
        break;
    case csDoubleClick:
    case csDoubleEnter:
        EXPECT_TRUE(Closed()) << "the served request did not end the window";
        break;
    }
    // Nothing is sent again by itself.
    Pump(200);
    EXPECT_EQ(Requests(Row.Code) - Foreigners, 1);
}

} // namespace

class WindowWaitsCases : public WindowWaitsTest {};

#define KELM_WINDOW_WAIT_CASE(Name, Case)                                                                    \
    TEST_P(WindowWaitsCases, Name) {                                                                         \
        for (const TWindowRow& Row : WindowRows())                                                           \
            Run(Row, Case);                                                                                  \
    }

KELM_WINDOW_WAIT_CASE(ARefusalWithItsTextReturnsEveryWindowToEditing, csRefusedWithText)
KELM_WINDOW_WAIT_CASE(ARefusalWithoutATextOfItsOwnReturnsEveryWindowToEditing, csRefusedWithoutText)
KELM_WINDOW_WAIT_CASE(OperationForbiddenReturnsEveryWindowToEditing, csForbidden)
KELM_WINDOW_WAIT_CASE(AnUnansweredRequestEndsWithinTheBound, csUnanswered)
KELM_WINDOW_WAIT_CASE(AForeignSuccessChangesNoWaitingWindow, csForeignSuccess)
KELM_WINDOW_WAIT_CASE(AForeignRefusalReleasesNoWaitingWindow, csForeignRefusal)
KELM_WINDOW_WAIT_CASE(ADoubleClickSendsOnce, csDoubleClick)
KELM_WINDOW_WAIT_CASE(ADoubleEnterSendsOnce, csDoubleEnter)

INSTANTIATE_TEST_SUITE_P(Local, WindowWaitsCases, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Paging"); });

// A copy-trading open of another account while the new order window is open and idle: the window
// sent nothing, so nothing locks it; it stays usable and sends its own order once.
TEST_P(WindowWaitsCases, ACopyTradingOpenLeavesAnIdleNewOrderWindowUsable) {
    ASSERT_TRUE(Login());
    ASSERT_TRUE(PickAccount(AccountID));
    Main->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
    QPointer<TNewOrderForm> W = NewOrder::Instance();
    ASSERT_TRUE(W);
    W->VolumeOrder->SetText(QStringLiteral("0.10"));
    ASSERT_TRUE(WaitEnabled(W->OpenOrderBtn));
    const QString Idle = W->Status();
    bool Answered = false;
    SendForeign(1066, Answered);
    ASSERT_TRUE(PumpUntil([&] { return Answered; }));
    Pump(200);
    ASSERT_TRUE(W);
    EXPECT_TRUE(W->isVisible());
    EXPECT_FALSE(Main->LockedWindows().IsLocked(WindowClass::TNewOrderForm));
    EXPECT_EQ(W->Status(), Idle);
    EXPECT_TRUE(W->OpenOrderBtn->isEnabled());
    EXPECT_TRUE(W->CancelFormBtn->isEnabled());
    SavePicture(W, QStringLiteral("waits-new-order-idle-after-copy-trading"));
    QTest::mouseClick(W->OpenOrderBtn, Qt::LeftButton, {}, W->OpenOrderBtn->rect().center());
    EXPECT_TRUE(PumpUntil([&] { return !NewOrder::Instance() || !NewOrder::Instance()->isVisible(); }));
    EXPECT_EQ(Requests(1066), 2);
}

// The window closes on its order's position between the two clicks of a double click on its button:
// the second click reaches nothing under it (no change window for the grid row below).
TEST_P(WindowWaitsCases, TheClickAfterTheOneThatClosedTheWindowReachesNothingUnderIt) {
    ASSERT_TRUE(Login());
    ASSERT_TRUE(PickAccount(AccountID));
    ASSERT_TRUE(Rebuild([&] { return Grid()->RowCount() > 2; }));
    Main->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
    QPointer<TNewOrderForm> W = NewOrder::Instance();
    ASSERT_TRUE(W);
    W->VolumeOrder->SetText(QStringLiteral("0.10"));
    ASSERT_TRUE(WaitEnabled(W->OpenOrderBtn));
    QTest::mouseClick(W->OpenOrderBtn, Qt::LeftButton, {}, W->OpenOrderBtn->rect().center());
    ASSERT_TRUE(PumpUntil([&] { return !NewOrder::Instance() || !NewOrder::Instance()->isVisible(); }));
    // The second click of the sequence lands on a positions row.
    const QPoint Row = CellCentre(Grid(), 2, 1);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Row);
    Pump(100);
    EXPECT_TRUE(NewChangePositionForm.isNull() || !NewChangePositionForm->isVisible());
    EXPECT_TRUE(ChangePendingOrderForm.isNull() || !ChangePendingOrderForm->isVisible());
    EXPECT_EQ(Requests(1066), 1);
    // Later clicks are the manager's again.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Row);
    EXPECT_TRUE(PumpUntil([] {
        return (!NewChangePositionForm.isNull() && NewChangePositionForm->isVisible()) ||
               (!ChangePendingOrderForm.isNull() && ChangePendingOrderForm->isVisible());
    }));
}
