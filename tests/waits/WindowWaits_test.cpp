// Every window that sends a request waits for its own answer, and never without a bound: one table of
// windows (how to open and fill one, its button, its request code, which cases apply) against one
// set of cases (refused with its text, refused without text, "operation forbidden", a foreign
// refusal and a foreign success arriving while it waits, unanswered, a double Enter on its default
// button, a double click on it). Each case checks from the demo peer's request log that the window
// sent exactly one request, and that within the shortened bound the window is either closed with
// its notice or editable again with a reason shown.
//
// One session of the demo peer serves every case of a row; a case the server carries out (a served
// double click of a trading window) changes the account, so the row's next case gets a new session.
// The trading windows are shown without a loop of their own; most administration windows run a
// modal loop, inside which their cases run.
//
// A window type joins by adding a row to WindowRows() and a KELM_WAIT_ROW line.

#include "WaitsSession_fixture.h"
#include "WindowClicks.h"

#include "TestPaths.h"

#include "admin/AddQuote.h"
#include "admin/AddSymbol.h"
#include "admin/ChangeOperation.h"
#include "admin/ClientHedgeForm.h"
#include "admin/DeleteAccountMessage.h"
#include "admin/DepositOperations.h"
#include "admin/EditHedgeSymbol.h"
#include "admin/HolidayOperations.h"
#include "admin/ModifyDeposit.h"
#include "admin/ModifyOptionDeal.h"
#include "admin/NewAccount.h"
#include "admin/NewBroker.h"
#include "admin/NewGroup.h"
#include "admin/Operations.h"
#include "admin/OptionSettingAliasName.h"
#include "admin/OptionSettingsOperations.h"
#include "admin/SymbolGroupOperations.h"
#include "components/KELMMemoEdit/KELMMemoEdit.h"
#include "connections/login/ChangePasswordForm.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/MoneyFormat.h"
#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/Unit_RequestExchange.h"
#include "NetworkLayer/Unit_ServerRequests.h"
#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/BrandedPreloader.h"
#include "connections/windows/SystemMessage.h"
#include "grids/ServerGridFill.h"
#include "main/pages/AdminServerPages.h"
#include "main/pages/PositionsPane.h"
#include "main/pages/TradeActions.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainControls.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainStatusBar.h"
#include "main/parts/SubPageBars.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes.h"
#include "model/nlSymbolGroups.h"
#include "platform/PlatformTexts.h"
#include "platform/grid/StringGrid.h"
#include "trading/rules/NewOrderChecks.h"
#include "trading/windowparts/ChangeStops.h"
#include "trading/windowparts/TradeOutcome.h"
#include "trading/windows/ChangePendingOrder.h"
#include "trading/windows/ChangePosition.h"
#include "trading/windows/ClosePosition.h"
#include "trading/windows/DeleteOrderMessage.h"
#include "trading/windows/NewOrder.h"
#include "trading/windows/NewPendingOrder.h"
#include "trading/windows/RecoverPositions.h"
#include "trading/windows/clBuyOption.h"
#include "NetworkLayer/Unit_ServerRequests_Values.h"
#include "windows/HeldRequests.h"
#include "windows/RequestWait.h"
#include "windows/WindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The bound every wait gets in these tests.
constexpr int cBoundMs = 2500;

class WindowWaitsTest;

// Which texts the window shows its reasons in: a trading window's notice names the server's result
// and, after the bound, the unknown outcome; an administration window's is the result check's.
enum TFamily { fmTrading, fmAdmin };

enum TCase {
    csRefusedWithText,
    csRefusedWithoutText,
    csForbidden,
    csForeignRefusal,
    csForeignSuccess,
    csUnanswered,
    csDoubleEnter,
    csDoubleClick,
    // The wait ended another way than by its answer (true silence at the link: not even the result
    // byte): Esc and the close box while it waits change nothing, a dropped link ends it at once,
    // the bound ends it. Then a double click whose first click is refused before its second press
    // comes. After each, the same window is opened again for the same object and sends once more.
    csEsc,
    csCloseBox,
    csLinkDropped,
    csMuted,
    // Muted with the link's own read of the result shorter than the wait's bound: the link gives up,
    // drops itself and logs in again.
    csGiveUp,
    csDoubleClickAfterRefusal,
    // The click sequence's first click served: the window ends as its success gives, and the
    // sequence's later presses come after that.
    csClicksAfterSuccess,
    csCount
};

// One window that sends.
struct TWaitRow {
    const char* Name;
    int Code;
    TFamily Family;
    // Runs a modal loop of its own: Open does not return while it shows, the cases run in it.
    bool Modal = false;
    // Its class (how a modal one is found).
    const char* Class = "";
    // Shows the window ready to send: a modeless one is returned (none when it did not come).
    std::function<QWidget*(WindowWaitsTest&)> Open;
    // Fills the shown window (none: Open filled it).
    std::function<void(WindowWaitsTest&, QWidget*)> Fill;
    // The button that sends, Enter's default.
    std::function<QWidget*(QWidget*)> Button;
    // An input its wait greys (none: the button).
    std::function<QWidget*(QWidget*)> Input;
    // Whether the window is still open (none: it is visible); some windows are deleted on close.
    std::function<bool()> IsOpen;
    // Before each case: what makes the window's request a new one (a name not yet taken by the
    // one a late verdict carried out).
    std::function<void(WindowWaitsTest&, QWidget*, TCase)> BeforeCase;
    // How the manager sends it, when not by a click on the button's middle, and where on the screen
    // that click lands (the click sequences' point).
    std::function<void(QWidget*)> Click;
    std::function<QPoint(QWidget*)> ClickAt;
    // The cases that do not apply to it.
    std::set<TCase> Skip;
    // What the manager does after each click (a click elsewhere in the window while it waits).
    std::function<void(QWidget*)> AfterClick;
    // A success of its request alone ends it (no message confirms it): an unanswered request (the
    // peer's success byte without anything after it) closes it, and there is nothing to wait in.
    bool EndsOnAcceptance = false;
    // The foreign request while it waits: 0, a verdict of its own code for a request it did not
    // send (the plain answer handler); 1066 a copy-trading order of another account; 1039 a close of
    // another account's position.
    int ForeignCode = 0;
    // The server's success byte is its verdict: an answer that does not come is one that comes late
    // (carried out at once, its verdict after the bound). Else the peer drops the request.
    bool LateVerdict = false;
    // An editor of a record the server has closes with this notice when the record changes: a late
    // verdict carried out its earlier change (none: it stays).
    QString ClosesOnItsRecord;
    // A late success shows "The operation was successful".
    bool SuccessNotice = true;
    // The double click and double Enter are served (the window closes with its success); else the
    // server refuses them with its text and the window is given back.
    bool DoubleServed = false;
    // A late success carried out takes away what the window is about (the account it deletes): the
    // window, editable again, is closed after the case and the next case starts in a new session.
    bool GoneOnLateSuccess = false;
    // A trading window that takes its outcome from its account's lists once its wait ended without
    // it: after a success whose listing does not come it is held (told as carried out), after a
    // lost link it waits for the reload and then tells what the lists hold.
    bool ListsOutcome = false;
    // What the window given back shows once the new login after a lost link has loaded (none:
    // what was typed is all).
    std::function<void(WindowWaitsTest&, QWidget*)> AfterNewLogin;
};

const char* CaseName(TCase Case) {
    static const char* Names[] = {"refused-text",    "refused-notext", "forbidden",    "foreign-refusal",
                                  "foreign-success", "unanswered",     "double-enter", "double-click",
                                  "esc",             "close-box",      "link-dropped", "muted",
                                  "give-up",         "double-click-after-refusal", "clicks-after-success"};
    return Names[Case];
}

// What the peer refuses with, and the notice the window's reason is shown in.
struct TRefusal {
    uint8_t Wire;
    QString Notice;
};

TRefusal RefusalOf(TFamily Family, TCase Case) {
    if (Family == fmTrading) {
        // Two results the result check tells with a notice of its own (the window adds none), and
        // one it has no notice of (the window tells the result's text).
        switch (Case) {
        case csRefusedWithoutText:
            return {ResultCodeToWire(rrInvalidPrice), ResultCodeText(rrInvalidPrice)};
        case csForbidden:
            return {ResultCodeToWire(rrTradeForbidden), cSMTOperationForbidden};
        default:
            return {ResultCodeToWire(rrTooManyOrders), cWCTPendingOrderForm};
        }
    }
    switch (Case) {
    case csRefusedWithoutText:
        // No record: the result check has no notice of its own, the error's text is the reason.
        return {192, ErrorCodeText(192)};
    case csForbidden:
        return {ResultCodeToWire(rrOperationForbidden), cSMTOperationForbidden};
    default:
        return {TDemoPeer::cNoRight, cSMTOperationForbidden};
    }
}

QWidget* ShownWindow(TMainForm* Main, const char* Class) {
    for (QWidget* Child : Main->findChildren<QWidget*>())
        if (Child->inherits(Class) && Child->isVisible())
            return Child;
    return nullptr;
}

// The close cross of a window: its frame's, or its own in its caption; none for a window without
// one (a part of the main window, a window with the system's frame).
QAbstractButton* CloseBoxOf(QWidget* W) {
    if (!W || W->inherits("QMainWindow"))
        return nullptr;
    if (const TWindowFrame* Frame = TWindowFrame::Of(W); Frame && Frame->CloseButton())
        return qobject_cast<QAbstractButton*>(Frame->CloseButton());
    for (const char* Name : {"BtnClose", "CloseBtn", "CloseButton"})
        if (auto* B = W->findChild<QAbstractButton*>(QLatin1String(Name)))
            return B;
    return nullptr;
}

// The windows on screen that are not notices: what a stray click could have opened.
QSet<QWidget*> ShownWindows() {
    QSet<QWidget*> Shown;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->isVisible() && !qobject_cast<TSystemMessageForm*>(W) && W->windowType() != Qt::ToolTip)
            Shown.insert(W);
    return Shown;
}

// What the manager typed and chose in a window: the texts of its inputs, the states of its boxes
// and ticks.
QStringList Typed(const QWidget* W) {
    QStringList State;
    if (!W)
        return State;
    for (const QLineEdit* E : W->findChildren<QLineEdit*>()) {
        // A number may be shown again in another format: its value is what counts.
        bool Number = false;
        const double Value = QLocale().toDouble(E->text(), &Number);
        State << E->objectName() + QLatin1Char('=') + (Number ? QString::number(Value, 'g', 12) : E->text());
    }
    for (const QPlainTextEdit* E : W->findChildren<QPlainTextEdit*>())
        State << E->objectName() + QLatin1Char('=') + E->toPlainText();
    for (const QAbstractButton* B : W->findChildren<QAbstractButton*>())
        if (B->isCheckable())
            State << B->objectName() + QStringLiteral(" checked ") + QString::number(B->isChecked());
    for (const QTreeWidget* T : W->findChildren<QTreeWidget*>())
        for (int I = 0; I < T->topLevelItemCount(); ++I) {
            const QTreeWidgetItem* Item = T->topLevelItem(I);
            QString Line = T->objectName() + QLatin1Char(' ') + Item->text(0);
            for (int Role = Qt::UserRole; Role < Qt::UserRole + 4; ++Role)
                Line += QLatin1Char(' ') + Item->data(0, Role).toString();
            State << Line + QStringLiteral(" check ") + QString::number(Item->checkState(0));
        }
    return State;
}

// The message windows and the busy indicator shown now.
QList<QWidget*> ShownNotices() {
    QList<QWidget*> Shown;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->isVisible() && (qobject_cast<TSystemMessageForm*>(W) || qobject_cast<TBrandedPreloader*>(W)))
            Shown << W;
    return Shown;
}

// A description of the shown notices that cover one another; empty when none does.
std::string Overlapping() {
    const QList<QWidget*> Shown = ShownNotices();
    std::string Found;
    auto Name = [](QWidget* W) {
        if (auto* N = qobject_cast<TSystemMessageForm*>(W))
            return N->Label1()->text().toStdString();
        return std::string("busy indicator");
    };
    for (int I = 0; I < Shown.size(); ++I)
        for (int J = I + 1; J < Shown.size(); ++J)
            if (Shown[I]->frameGeometry().intersects(Shown[J]->frameGeometry()))
                Found += QStringLiteral("\"%1\" and \"%2\"\n")
                             .arg(QString::fromStdString(Name(Shown[I])), QString::fromStdString(Name(Shown[J])))
                             .toStdString();
    return Found;
}

class WindowWaitsTest : public WaitsSessionTest {
public:
    using PositionsPaneTest::LoadedDeposit;
    using PositionsPaneTest::QuoteOf;
    // The in-out window after the new login: it asked for the account's operations again and lists
    // those the server holds, under their heads, with their sum.
    void ExpectDepositListAfterNewLogin(QWidget* W) {
        auto* D = static_cast<TDepositOperationsForm*>(W);
        EXPECT_TRUE(PumpUntil([&] { return Requests(2016, LoginLogLine) > 0; }))
            << "the account's operations were not asked for again";
        const auto [Count, Sum] = Peer->WithData([this](TDemoDataSet& Set) {
            std::pair<int, double> R{0, 0};
            for (const TDemoAccount& A : Set.Accounts)
                if (A.ID == AccountID)
                    for (const TDemoDeposit& Dep : A.Deposits) {
                        ++R.first;
                        R.second += Dep.Amount;
                    }
            return R;
        });
        ASSERT_GT(Count, 0);
        TStringGrid* G = D->DepositGrd;
        EXPECT_TRUE(PumpUntil([&] { return G->RowCount() - 1 == Count && !G->Cells(0, Count).isEmpty(); }))
            << G->RowCount() - 1 << " rows, the server holds " << Count;
        const QString Heads[] = {cEDDate, cWCTOperationDepositMoney, cWCTQuoteStatus,
                                 cWCTOperationDepositComment, cWCTOperationDepositManagerName};
        EXPECT_TRUE(G->IsHiddenColumn(0));
        for (int C = 1; C < G->AllColCount(); ++C) {
            SCOPED_TRACE(C);
            EXPECT_EQ(G->Cells(C, 0), Heads[C - 1]);
            EXPECT_FALSE(G->IsHiddenColumn(C));
            for (int R = 0; R < G->RowCount(); ++R)
                EXPECT_EQ(G->ShownText(C, R), G->Cells(C, R)) << "row " << R << " cut";
        }
        EXPECT_EQ(D->DepositValueLbl->text(), MoneyFormat::Format(Sum));
    }
    static void ClickPicture(QTreeWidget* Tree, int Row) {
        const QRect R = Tree->visualItemRect(Tree->topLevelItem(Row));
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(R.left() + 8, R.center().y()));
    }

    // The administrator tab with the page of that button, rebuilt until Done.
    bool OpenPage(const char* Button, const std::function<bool()>& Done) {
        if (Main->ActiveTab() != 6)
            QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {},
                              Main->BookmarksTabSet->tabRect(6).center());
        QTest::mouseClick(Main->SubPageBars->SubPageButton(QLatin1String(Button)), Qt::LeftButton);
        // A list the page asked for is drawn on the tick after it arrived.
        for (int Try = 0; Try < 15; ++Try) {
            Clock->Advance(2100);
            if (PumpUntil([&] { return Done() && !Main->StatusBar->IsPreloaderShown(); },
                          std::chrono::seconds(1)))
                return true;
        }
        return false;
    }
    // A left click on a cell as the mouse gives it.
    static void ClickCell(TStringGrid* Grid, int ACol, int ARow) {
        Grid->scrollTo(Grid->model()->index(ARow - 1, ACol));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(ACol, ARow).center());
    }
    // Types into the cell's editor and leaves it there for the next click to take.
    static void TypeInto(TStringGrid* Grid, int ACol, int ARow, const QString& Text) {
        if (Grid->currentIndex() != Grid->model()->index(ARow - 1, ACol) || !Grid->EditorMode())
            Grid->ShowInplaceEdit(ACol, ARow);
        auto* Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
        ASSERT_TRUE(Editor);
        Editor->selectAll();
        QTest::keyClicks(Editor, Text);
    }
    static int RowOf(TStringGrid* Grid, const QString& Caption) {
        for (int R = 1; R < Grid->RowCount(); ++R)
            if (Grid->Cells(0, R) == Caption)
                return R;
        return -1;
    }

    // After the link went: the window links again and logs in as its reconnection does (the test's
    // window has no connection thread of its own), and the new login's load ends.
    static std::set<std::string>& RowsWithTests() {
        static std::set<std::string> Names;
        return Names;
    }
    void RunRow(const char* Name);

protected:
    void SetUp() override {
        PositionsPaneTest::SetUp();
        TRequestWait::SetDefaultTimeoutMs(cBoundMs);
    }
    void TearDown() override {
        TRequestWait::SetDefaultTimeoutMs(60000);
        PositionsPaneTest::TearDown();
    }

    // The peer's log line at which the last new login started.
    qsizetype LoginLogLine = 0;
    // A request the window did not send, answered with Refused or success; Answered is set once
    // the console has handled its answer. Real requests of another account go through the peer.
    void SendForeign(int Code, int OwnCode, bool Refused, bool& Answered) {
        if (Code == 0) {
            // A verdict of the window's kind of request, sent with the plain handler.
            TBaseMessage Foreign(OwnCode);
            Main->Session().AnswerHandler()(&Foreign, nullptr, Refused ? rrErrorOnServer : rrSuccess);
            Answered = true;
            return;
        }
        if (Refused)
            Peer->RefuseRequests(Code, ResultCodeToWire(rrOperationForbidden), 1);
        const int Other = Peer->WithData([this](TDemoDataSet& D) {
            for (const TDemoAccount& A : D.Accounts)
                if (A.ID != AccountID)
                    return A.ID;
            return -1;
        });
        const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(Other);
        ASSERT_NE(T, nullptr);
        const TRequestAnswerHandler Inner = Main->Session().AnswerHandler();
        TRequestAnswerHandler Handler = [Inner, &Answered](TBaseMessage* R, TBaseMessage* A,
                                                           TRequestResult Result) {
            Inner(R, A, Result);
            Answered = true;
        };
        // The other account's positions are known once its page was loaded; else its order stands in.
        if (Code == 1039 && T->Positions->Count() > 0) {
            const Structure::TPosition* P = T->Positions->Pattern(0);
            Main->Session().Server()->ClosePosition(T->ID(), P->ID(), std::fabs(P->Volume), P->SymbolName(),
                                                    P->PositionType, P->CurrentPrice(), 10000, 0, 0, Handler,
                                                    mptHigh, 1, true, QString(), false, false);
            return;
        }
        const Structure::TSymbol* S =
            Main->Session().Data->Symbols()->GetSymbolByName(QStringLiteral("EURUSD"));
        ASSERT_NE(S, nullptr);
        Unit_QueryTypes::TOpenPositionParams Params;
        Params.TraderID = T->ID();
        Params.SymbolName = S->SymbolName();
        Params.OperationType = 105;
        Params.Volume = 0.1;
        Params.Price = S->Ask();
        Params.MaxDeviation = 10000;
        Main->Session().Server()->OpenPosition(Params, Handler, mptHigh, 1, true, QString(), false, false);
    }
    // One case on the shown window; false when the window closed.
    bool RunCase(const TWaitRow& Row, QWidget* Window, TCase Case);
    // One of the cases from csEsc on; the window is closed after it (false).
    bool RunEndingCase(const TWaitRow& Row, QWidget* Window, TCase Case);
    // After such a case: in a new session, the same window for the same object sends once more and
    // is served.
    void SendAgain(const TWaitRow& Row, TCase After);
    // The main window with the windows shown over it, as the manager sees it.
    void SaveOverMain(const QString& Name) {
        QApplication::processEvents();
        const QRect Frame = Main->frameGeometry();
        QImage Image(Frame.size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        QPainter Paint(&Image);
        Paint.drawPixmap(Main->geometry().topLeft() - Frame.topLeft(), Main->grab());
        // Windows that stay on top (the notices) are drawn over the others, as the screen shows them.
        for (const bool OnTop : {false, true})
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W != Main.get() && W->isVisible() && W->isWindow() &&
                    W->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == OnTop)
                    Paint.drawPixmap(W->geometry().topLeft() - Frame.topLeft(), W->grab());
        Paint.end();
        const QString Folder = TestPaths::Artifacts() + QStringLiteral("/main");
        QDir().mkpath(Folder);
        EXPECT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
    }
    // How the manager sends on the shown window.
    // Where on the screen the manager's click that sends lands.
    static QPoint ClickPoint(const TWaitRow& Row, QWidget* W, QWidget* Button) {
        return Row.ClickAt ? Row.ClickAt(W) : Button->mapToGlobal(Button->rect().center());
    }
    void Send(const TWaitRow& Row, QWidget* W, QWidget* Button) {
        if (Row.Click)
            Row.Click(W);
        else
            QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
    }
    bool FSendAgain = false;
};

std::vector<TWaitRow> WindowRows() {
    using T = WindowWaitsTest;
    std::vector<TWaitRow> Rows;
    auto Row = [&Rows](const char* Name, int Code, TFamily Family) -> TWaitRow& {
        Rows.push_back({});
        Rows.back().Name = Name;
        Rows.back().Code = Code;
        Rows.back().Family = Family;
        return Rows.back();
    };

    // The trading windows: each sends with a click and closes on the message confirming its request.
    auto Trading = [&Row](const char* Name, int Code, std::function<QWidget*(T&)> Open,
                          std::function<QWidget*(QWidget*)> Button,
                          std::function<bool()> IsOpen) -> TWaitRow& {
        TWaitRow& R = Row(Name, Code, fmTrading);
        R.Open = std::move(Open);
        R.Button = std::move(Button);
        R.IsOpen = std::move(IsOpen);
        R.ForeignCode = 1066;
        R.DoubleServed = true;
        R.ListsOutcome = true;
        return R;
    };
    auto NewOrderWindow = [](T& F, bool Pending) -> QWidget* {
        F.Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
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
    Trading(
        "new-order-market", 1066, [=](T& F) { return NewOrderWindow(F, false); }, NewOrderButton,
        NewOrderOpen);
    Trading(
        "new-order-pending", 1067, [=](T& F) { return NewOrderWindow(F, true); }, NewOrderButton,
        NewOrderOpen);
    Trading(
        "new-pending-order", 1067,
        [](T& F) -> QWidget* {
            F.Main->Menus->ANewPendingOrder->trigger();
            TNewPendingOrderForm* W = NewPendingOrderForm;
            if (!W)
                return nullptr;
            W->TypeTab->setCurrentIndex(3);
            return F.WaitEnabled(W->SetButton) ? W : nullptr;
        },
        [](QWidget* W) -> QWidget* { return static_cast<TNewPendingOrderForm*>(W)->SetButton; },
        [] { return !NewPendingOrderForm.isNull() && NewPendingOrderForm->isVisible(); });
    Trading(
        "close-position", 1039,
        [](T& F) -> QWidget* {
            F.Pane().Openers.CloseOrder(F.AccountID, F.FirstPosition(QStringLiteral("GBPUSD")), false);
            TClosePositionFrm* W = ClosePositionFrm;
            return W && F.WaitEnabled(W->ClosePositionBtn) ? W : nullptr;
        },
        [](QWidget* W) -> QWidget* { return static_cast<TClosePositionFrm*>(W)->ClosePositionBtn; },
        [] { return !ClosePositionFrm.isNull() && ClosePositionFrm->isVisible(); })
        .ForeignCode = 1039;
    Trading(
        "delete-order", 2009,
        [](T& F) -> QWidget* {
            F.Pane().Openers.CloseOrder(F.AccountID, F.FirstOrder(QStringLiteral("EURUSD")), true);
            TDeleteOrderMessageForm* W = DeleteOrderMessageForm;
            return W && F.WaitEnabled(W->DeleteOrderBtn) ? W : nullptr;
        },
        [](QWidget* W) -> QWidget* { return static_cast<TDeleteOrderMessageForm*>(W)->DeleteOrderBtn; },
        [] { return !DeleteOrderMessageForm.isNull() && DeleteOrderMessageForm->isVisible(); });
    Trading(
        "change-position", 1125,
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
        [] { return !NewChangePositionForm.isNull() && NewChangePositionForm->isVisible(); });
    Trading(
        "change-pending-order", 2008,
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
        [] { return !ChangePendingOrderForm.isNull() && ChangePendingOrderForm->isVisible(); });
    Trading(
        "buy-option", 2060,
        [](T& F) -> QWidget* {
            TradeAroundTheClock();
            F.Pane().BuyOptionItem->trigger();
            TBuyOptionFrm* W = BuyOptionFrm;
            return W && F.WaitEnabled(W->HighBtn) ? W : nullptr;
        },
        [](QWidget* W) -> QWidget* { return static_cast<TBuyOptionFrm*>(W)->HighBtn; },
        [] { return !BuyOptionFrm.isNull() && BuyOptionFrm->isVisible(); });
    Trading(
        "recover-positions", 1046,
        [](T& F) -> QWidget* {
            F.Main->TradeActions->ARecoverAssetsExecute();
            TRecoverPositionsForm* W = RecoverPositionsForm;
            if (!W)
                return nullptr;
            W->StartDateDtp->setDate(W->StartDateDtp->date().addYears(-5));
            return F.WaitEnabled(W->RecoverBtn) ? W : nullptr;
        },
        [](QWidget* W) -> QWidget* { return static_cast<TRecoverPositionsForm*>(W)->RecoverBtn; },
        [] { return !RecoverPositionsForm.isNull() && RecoverPositionsForm->isVisible(); });
    Rows.back().EndsOnAcceptance = true;
    Rows.back().ListsOutcome = false;

    // The administration windows: editors with their own modal loop, refused with the result check's
    // notice; their verdict is the server's result byte.
    auto Admin = [&Row](const char* Name, int Code, const char* Class, std::function<void(T&)> Open,
                        std::function<void(T&, QWidget*)> Fill, std::function<QWidget*(QWidget*)> Button,
                        std::function<QWidget*(QWidget*)> Input) -> TWaitRow& {
        TWaitRow& R = Row(Name, Code, fmAdmin);
        R.Modal = true;
        R.Class = Class;
        R.Open = [Open = std::move(Open)](T& F) -> QWidget* {
            Open(F);
            return nullptr;
        };
        R.Fill = std::move(Fill);
        R.Button = std::move(Button);
        R.Input = std::move(Input);
        R.LateVerdict = true;
        return R;
    };
    Admin(
        "new-group", 1082, "TNewGroupForm",
        [](T& F) { ShowNewGroupForm(F.Main.get(), F.Main->Session(), -1); },
        [](T&, QWidget* W) {
            auto* G = static_cast<TNewGroupForm*>(W);
            G->GroupNameEdt->setText(QStringLiteral("Waiting group"));
            G->GroupDescriptionEdt->SetText(QStringLiteral("made by the wait test"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TNewGroupForm*>(W)->CreateGroupBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewGroupForm*>(W)->GroupNameEdt; });
    Admin(
        "new-manager", 1084, "TNewBrokerForm",
        [](T& F) { ShowNewBrokerForm(F.Main.get(), F.Main->Session(), -1); },
        [](T&, QWidget* W) {
            auto* B = static_cast<TNewBrokerForm*>(W);
            B->NameEdt->setText(QStringLiteral("Waiting manager"));
            B->PasswordEdit->setText(QStringLiteral("Abcdef#123"));
            T::ClickPicture(B->BrokerRightsTrv, 0);
            T::ClickPicture(B->BrokerGroupsTrv, 0);
        },
        [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->SaveButton; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->NameEdt; })
        // A click on the greyed tree while the save is outstanding gives Save back to nobody.
        .AfterClick = [](QWidget* W) {
        T::ClickPicture(static_cast<TNewBrokerForm*>(W)->BrokerGroupsTrv, 0);
    };
    // The same editors on a record the server has.
    Admin(
        "edit-group", 1091, "TNewGroupForm",
        [](T& F) {
            const int ID = F.Peer->WithData([](TDemoDataSet& D) { return D.Groups.front().ID; });
            ShowNewGroupForm(F.Main.get(), F.Main->Session(), ID);
        },
        [](T&, QWidget*) {},
        [](QWidget* W) -> QWidget* { return static_cast<TNewGroupForm*>(W)->CreateGroupBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewGroupForm*>(W)->GroupDescriptionEdt; })
        // A change the server does not hold yet (a late verdict carried out the one before).
        .BeforeCase = [](T&, QWidget* W, TCase Case) {
        static_cast<TNewGroupForm*>(W)->GroupDescriptionEdt->SetText(
            QStringLiteral("changed while waiting %1").arg(int(Case)));
    };
    Rows.back().ClosesOnItsRecord = cSMGroupChangedAnother;
    Admin(
        "edit-manager", 1086, "TNewBrokerForm",
        [](T& F) {
            const int ID = F.Peer->WithData([](TDemoDataSet& D) {
                for (const TDemoManager& M : D.Managers)
                    if (M.ID != TDemoDataSet::cSuperManager)
                        return M.ID;
                return -1;
            });
            ASSERT_GT(ID, 0);
            ShowNewBrokerForm(F.Main.get(), F.Main->Session(), ID);
        },
        [](T&, QWidget* W) {
            static_cast<TNewBrokerForm*>(W)->NameEdt->setText(QStringLiteral("Manager while waiting"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->SaveButton; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewBrokerForm*>(W)->NameEdt; });
    Admin(
        "edit-account", 1062, "TNewAccountForm",
        [](T& F) { ShowNewAccountForm(F.Main.get(), F.Main->Session(), F.AccountID); }, [](T&, QWidget*) {},
        [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->MainBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->CountryEdit; })
        .BeforeCase = [](T&, QWidget* W, TCase Case) {
        static_cast<TNewAccountForm*>(W)->CountryEdit->SetText(QStringLiteral("Gozo %1").arg(int(Case)));
    };
    Rows.back().ClosesOnItsRecord = cSMAccountChangedAnother;
    Admin(
        "new-holiday", 1033, "THolidayOperationsFrm",
        [](T& F) { ShowHolidayOperations(F.Main.get(), F.Main->Session(), -1); },
        [](T&, QWidget* W) {
            auto* H = static_cast<THolidayOperationsFrm*>(W);
            H->NameEdit->setText(QStringLiteral("Waiting day"));
            H->EndDateDtp->setDate(H->StartDateDtp->date().addDays(1));
            H->GroupsCtv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        },
        [](QWidget* W) -> QWidget* { return static_cast<THolidayOperationsFrm*>(W)->OperationBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<THolidayOperationsFrm*>(W)->NameEdit; });
    Admin(
        "new-option-settings", 1002, "TOptionSettingsOperationsFrm",
        [](T& F) { ShowOptionSettingsOperationsFrm(F.Main.get(), F.Main->Session(), -1); },
        [](T&, QWidget* W) {
            auto* O = static_cast<TOptionSettingsOperationsFrm*>(W);
            O->NameEdt->setText(QStringLiteral("Waiting option"));
            O->WriteRow(-1, {0, 300, 80, 0, 0, 0});
        },
        [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingsOperationsFrm*>(W)->OperationBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingsOperationsFrm*>(W)->NameEdt; })
        // The window refuses a name the server already has before anything is sent.
        .BeforeCase = [](T&, QWidget* W, TCase Case) {
        static_cast<TOptionSettingsOperationsFrm*>(W)->NameEdt->setText(
            QStringLiteral("Waiting option %1").arg(int(Case)));
    };
    Admin(
        "change-symbol-group", 1035, "TSymbolGroupOperationsFrm",
        [](T& F) {
            const auto Groups = nlSymbolGroups::SymbolGroups();
            ASSERT_TRUE(Groups && !Groups->Items().empty());
            ShowSymbolGroupOperations(F.Main.get(), F.Main->Session(), Groups->Items().front()->ID);
        },
        [](T&, QWidget* W) {
            static_cast<TSymbolGroupOperationsFrm*>(W)->DescriptionEdit->setText(
                QStringLiteral("changed while waiting"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TSymbolGroupOperationsFrm*>(W)->OperationBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TSymbolGroupOperationsFrm*>(W)->NameEdit; });
    Admin(
        "change-symbol", 1070, "TAddSymbol",
        [](T& F) { ShowAddSymbol(F.Main.get(), F.Main->Session(), QStringLiteral("EURUSD")); },
        [](T&, QWidget* W) {
            auto* S = static_cast<TAddSymbol*>(W);
            S->SymbolDescriptionEdit->clear();
            QTest::keyClicks(S->SymbolDescriptionEdit, QStringLiteral("Euro while waiting"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TAddSymbol*>(W)->CreateSymbolBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TAddSymbol*>(W)->SymbolDescriptionEdit; });
    Admin(
        "new-account", 1078, "TNewAccountForm", [](T& F) { F.Main->Menus->ANewAccount->trigger(); },
        [](T&, QWidget* W) {
            auto* A = static_cast<TNewAccountForm*>(W);
            A->NameEdit->SetText(QStringLiteral("Wanda"));
            A->SurnameEdit->SetText(QStringLiteral("Wait"));
            A->CountryEdit->SetText(QStringLiteral("Malta"));
            A->EmailEdit->SetText(QStringLiteral("wanda@example.com"));
            A->PasswordEdit->SetText(QStringLiteral("Double12Click"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->MainBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TNewAccountForm*>(W)->NameEdit; });
    Admin(
        "deposit", 1063, "TDepositOperationsForm",
        [](T& F) {
            F.Main->PageContext().SetCurrentTraderID(F.AccountID);
            F.Main->Menus->AInoutDeposit->trigger();
        },
        [](T&, QWidget* W) {
            auto* D = static_cast<TDepositOperationsForm*>(W);
            D->SumEdt->SetText(QStringLiteral("50"));
            D->CommentMem->setPlainText(QStringLiteral("wire in"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TDepositOperationsForm*>(W)->AddBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TDepositOperationsForm*>(W)->SumEdt; })
        .AfterNewLogin = [](T& F, QWidget* W) { F.ExpectDepositListAfterNewLogin(W); };
    Admin(
        "withdrawal", 1063, "TDepositOperationsForm",
        [](T& F) {
            F.Main->PageContext().SetCurrentTraderID(F.AccountID);
            F.Main->Menus->AInoutDeposit->trigger();
        },
        [](T&, QWidget* W) {
            auto* D = static_cast<TDepositOperationsForm*>(W);
            D->SumEdt->SetText(QStringLiteral("50"));
            D->CommentMem->setPlainText(QStringLiteral("wire out"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TDepositOperationsForm*>(W)->OutputBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TDepositOperationsForm*>(W)->SumEdt; })
        .AfterNewLogin = [](T& F, QWidget* W) { F.ExpectDepositListAfterNewLogin(W); };
    Admin(
        "account-coverage", 1062, "TEditClientHedgeForm",
        [](T& F) { ShowEditClientHedgeForm(F.Main.get(), F.Main->Session(), F.AccountID); },
        [](T&, QWidget* W) {
            static_cast<TEditClientHedgeForm*>(W)->DelayEdt->setText(QStringLiteral("250"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TEditClientHedgeForm*>(W)->ChangeBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TEditClientHedgeForm*>(W)->DelayEdt; });
    Admin(
        "symbol-coverage", 1099, "TEditHedgeSymbolForm",
        [](T& F) { ShowEditHedgeSymbolForm(F.Main.get(), F.Main->Session(), QStringLiteral("EURUSD")); },
        [](T&, QWidget* W) {
            auto* H = static_cast<TEditHedgeSymbolForm*>(W);
            H->SwapLongEdt->setText(QStringLiteral("1"));
            H->SwapShortEdt->setText(QStringLiteral("-1"));
            H->CoverageStopLevelEdt->setText(QStringLiteral("10"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TEditHedgeSymbolForm*>(W)->ChangeBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TEditHedgeSymbolForm*>(W)->SwapLongEdt; });
    {
        // Shown without a loop of its own; its success shows no notice.
        TWaitRow& R = Admin(
            "add-quote", 1047, "TAddQuoteForm", [](T&) {},
            // The window proposes the symbol's last prices: under load its first quote may still be
            // coming.
            [](T& F, QWidget* W) {
                auto* Q = static_cast<TAddQuoteForm*>(W);
                const QString Name = Q->ToolNameCmb->currentText();
                ASSERT_TRUE(F.PumpUntil([&] {
                    const Structure::TSymbol* S = F.Main->Session().Data->Symbols()->GetSymbolByName(Name);
                    return S && S->Bid() > 0;
                }));
                Q->FillSymbols(Name);
            },
            [](QWidget* W) -> QWidget* { return static_cast<TAddQuoteForm*>(W)->AddBtn; },
            [](QWidget* W) -> QWidget* { return static_cast<TAddQuoteForm*>(W)->BidSpinEdit; });
        R.Modal = false;
        R.SuccessNotice = false;
        R.Open = [](T& F) -> QWidget* {
            ShowAddQuoteForm(F.Main.get(), F.Main->Session());
            return ShownWindow(F.Main.get(), "TAddQuoteForm");
        };
    }
    Admin(
        "delete-accounts", 1164, "TDeleteAccountMessageForm",
        [](T& F) {
            auto* D = new TDeleteAccountMessageForm(
                F.Main.get(), F.Main->Session(), cMFDeleteAccounts, QStringLiteral("Delete 1"),
                cMFDescriptionDeletingAccounts, cMFDeletedCanRecovered, {F.AccountID});
            DeleteAccountMessageForm = D;
            D->ShowBusy = [&F] {
                F.Main->StatusBar->ShowPreloader(60000, 1000,
                                                 [&F] { F.Main->StatusBar->ShowNotification(); });
            };
            D->HideBusy = [&F] { F.Main->StatusBar->HidePreloader(); };
            D->open();
        },
        [](T&, QWidget*) {},
        [](QWidget* W) -> QWidget* { return static_cast<TDeleteAccountMessageForm*>(W)->DeleteAccountBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TDeleteAccountMessageForm*>(W)->CancelBtn; })
        // Its success is only the first half: the outcome comes as a message, which never comes here.
        .LateVerdict = false;
    {
        // One account: it waits unlocked (Cancel stays usable), its verdict its own; the server
        // deletes the account on a served click.
        TWaitRow& R = Admin(
            "delete-account", 1075, "TDeleteAccountMessageForm",
            [](T& F) {
                auto* D = new TDeleteAccountMessageForm(F.Main.get(), F.Main->Session(), F.AccountID);
                DeleteAccountMessageForm = D;
                D->open();
            },
            [](T&, QWidget*) {},
            [](QWidget* W) -> QWidget* {
                return static_cast<TDeleteAccountMessageForm*>(W)->DeleteAccountBtn;
            },
            // Its wait greys Delete alone.
            {});
        R.DoubleServed = true;
        // A late success deleted its account: a new click would find none.
        R.GoneOnLateSuccess = true;
    }
    // The editors that change one record of an account or the option type names.
    Admin(
        "deposit-editor", 1044, "TModifyDepositForm",
        [](T& F) {
            const auto [Account, Deposit] = F.LoadedDeposit();
            ASSERT_GT(Deposit, 0);
            ShowModifyDepositForm(F.Main.get(), F.Main->Session(), Deposit, Account);
        },
        [](T&, QWidget* W) {
            auto* D = static_cast<TModifyDepositForm*>(W);
            D->SumEdt->SetText(QStringLiteral("-16"));
            D->CommentMem->setPlainText(QStringLiteral("corrected while waiting"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TModifyDepositForm*>(W)->ModifyBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TModifyDepositForm*>(W)->SumEdt; });
    Admin(
        "closed-trade-editor", 1118, "TChangeOperationForm",
        [](T& F) {
            ASSERT_TRUE(F.QuoteOf(QStringLiteral("EURUSD")));
            ShowChangeOperationForm(F.Main.get(), F.Main->Session(),
                                    NewOperationParams(F.AccountID, F.Main->Session().ServerTime));
        },
        [](T& F, QWidget* W) {
            auto* C = static_cast<TChangeOperationForm*>(W);
            C->SymbolCmb->setCurrentIndex(std::max(0, C->SymbolCmb->findText(QStringLiteral("EURUSD"))));
            C->VolumeEdt->setText(QStringLiteral("0.1"));
            C->MarginEdt->SetFloatValue(100);
            const QDate Today = DateTimeUnit::DateOfDateTime(F.Main->Session().ServerTime);
            C->OpenDateDtp->setDate(Today.addDays(-2));
            C->ClosingDateDtp->setDate(Today.addDays(-1));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TChangeOperationForm*>(W)->ChangeBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TChangeOperationForm*>(W)->VolumeEdt; });
    Admin(
        "option-deal-editor", 1119, "TModifyOptionDealFrm",
        [](T& F) {
            F.Main->Session().UseOptions = true;
            ShowModifyOptionDealForm(F.Main.get(), F.Main->Session(), -1, F.AccountID);
        },
        [](T& F, QWidget* W) {
            auto* O = static_cast<TModifyOptionDealFrm*>(W);
            O->OpenDateDtp->setDate(DateTimeUnit::DateOfDateTime(F.Main->Session().ServerTime).addDays(-1));
            O->OpenPriceSEdt->SetFloatValue(1.1);
            O->ClosePriceSEdt->SetFloatValue(1.2);
            O->PayoutEdt->SetFloatValue(150);
        },
        [](QWidget* W) -> QWidget* { return static_cast<TModifyOptionDealFrm*>(W)->ChangeBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TModifyOptionDealFrm*>(W)->PayoutEdt; });
    Admin(
        "option-type-names", 2068, "TOptionSettingAliasNameFrm",
        [](T& F) { ShowOptionSettingAliasNameFrm(F.Main.get(), F.Main->Session()); },
        [](T&, QWidget* W) {
            static_cast<TOptionSettingAliasNameFrm*>(W)->ClassicEdt->setText(QStringLiteral("Vanilla"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingAliasNameFrm*>(W)->ChangeNameBtn; },
        [](QWidget* W) -> QWidget* { return static_cast<TOptionSettingAliasNameFrm*>(W)->ClassicEdt; });
    {
        // A part of the main window: Apply is the last row of the settings grid, which its wait
        // greys.
        TWaitRow& R = Row("main-settings", 1056, fmAdmin);
        R.Open = [](T& F) -> QWidget* {
            TStringGrid* Grid = F.Main->ServerPages->MainSettingsGrid();
            if (!Grid || !F.OpenPage("MainSettingsButtonPnl", [&] {
                    const int Name = T::RowOf(Grid, cMSGServerName);
                    return Name > 0 && !Grid->Cells(1, Name).isEmpty();
                }))
                return nullptr;
            return F.Main.get();
        };
        R.Button = [](QWidget* W) -> QWidget* {
            return static_cast<TMainForm*>(W)->ServerPages->MainSettingsGrid();
        };
        R.ClickAt = [](QWidget* W) {
            TStringGrid* Grid = static_cast<TMainForm*>(W)->ServerPages->MainSettingsGrid();
            const int Apply = Grid->RowCount() - 1;
            Grid->scrollTo(Grid->model()->index(Apply - 1, 1));
            return Grid->viewport()->mapToGlobal(Grid->CellRect(1, Apply).topLeft() + QPoint(10, 8));
        };
        R.Click = [Where = R.ClickAt](QWidget* W) {
            TStringGrid* Grid = static_cast<TMainForm*>(W)->ServerPages->MainSettingsGrid();
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFromGlobal(Where(W)));
        };
        R.LateVerdict = true;
        R.SuccessNotice = false;
        // Apply is a cell, not a button: no Enter presses it.
        R.Skip = {csDoubleEnter};
    }
    // A new entry of a server list: typed into the grid's last row, sent by the row's action cell;
    // the wait greys the grid.
    auto ListRow = [&Row](const char* Name, int Code, const char* Page,
                          TStringGrid* (TAdminServerPages::*Grid)() const, int ActionCol,
                          std::function<void(TStringGrid*, int Row, TCase)> Type) -> TWaitRow& {
        TWaitRow& R = Row(Name, Code, fmAdmin);
        R.Open = [Page, Grid](T& F) -> QWidget* {
            TStringGrid* G = (F.Main->ServerPages.get()->*Grid)();
            return G && F.OpenPage(Page, [G] { return G->RowCount() >= 3; }) ? F.Main.get() : nullptr;
        };
        R.Button = [Grid](QWidget* W) -> QWidget* {
            return (static_cast<TMainForm*>(W)->ServerPages.get()->*Grid)();
        };
        R.BeforeCase = [Page, Grid, Type](T& F, QWidget*, TCase Case) {
            TStringGrid* G = (F.Main->ServerPages.get()->*Grid)();
            // The list as the server has it now, its add row last.
            ASSERT_TRUE(F.OpenPage(Page, [G] {
                return G->isEnabled() && !G->EditorMode() &&
                       G->Cells(0, G->RowCount() - 1) == ServerGridFill::AddRowText();
            }));
            const int Last = G->RowCount() - 1;
            T::ClickCell(G, 0, Last);
            Type(G, Last, Case);
        };
        R.Click = [Grid, ActionCol](QWidget* W) {
            TStringGrid* G = (static_cast<TMainForm*>(W)->ServerPages.get()->*Grid)();
            T::ClickCell(G, ActionCol, G->RowCount() - 1);
        };
        R.ClickAt = [Grid, ActionCol](QWidget* W) {
            TStringGrid* G = (static_cast<TMainForm*>(W)->ServerPages.get()->*Grid)();
            const int Last = G->RowCount() - 1;
            G->scrollTo(G->model()->index(Last - 1, ActionCol));
            return G->viewport()->mapToGlobal(G->CellRect(ActionCol, Last).center());
        };
        R.LateVerdict = true;
        R.SuccessNotice = false;
        // The action is a cell, not a button: no Enter presses it.
        R.Skip = {csDoubleEnter};
        return R;
    };
    ListRow("ip-access", 1049, "IPAccessButtonPnl", &TAdminServerPages::IPAccessGrid, 3,
            [](TStringGrid* G, int Last, TCase Case) {
                T::TypeInto(G, 1, Last, QStringLiteral("10.0.%1.1").arg(int(Case)));
                T::TypeInto(G, 2, Last, QStringLiteral("10.0.%1.9").arg(int(Case)));
            });
    ListRow("data-feed", 1053, "DataFeedsButtonPnl", &TAdminServerPages::DataFeedsGrid, 3,
            [](TStringGrid* G, int Last, TCase Case) {
                T::TypeInto(G, 1, Last, QStringLiteral("10.2.%1.1:7003").arg(int(Case)));
            });
    ListRow("prototype-server", 2090, "PrototypeServersButtonPnl", &TAdminServerPages::PrototypeServersGrid,
            2, [](TStringGrid* G, int Last, TCase Case) {
                T::TypeInto(G, 0, Last, QStringLiteral("Backup %1").arg(int(Case)));
                T::TypeInto(G, 1, Last, QStringLiteral("10.3.%1.1:4903").arg(int(Case)));
            });
    Admin(
        "change-password", 2003, "TChangePasswordForm",
        [](T& F) {
            if (TChangePasswordForm* P = CreateChangePasswordForm(
                    F.Main->Session(), F.Main.get(), F.AccountID, QStringLiteral("demo"), true, false))
                P->exec();
        },
        [](T&, QWidget* W) {
            auto* P = static_cast<TChangePasswordForm*>(W);
            P->NewPasswordEdt->SetText(QStringLiteral("Double12Enter"));
            P->RepeatPasswordEdt->SetText(QStringLiteral("Double12Enter"));
        },
        [](QWidget* W) -> QWidget* { return static_cast<TChangePasswordForm*>(W)->AdvGlwBtnEdit; },
        [](QWidget* W) -> QWidget* { return static_cast<TChangePasswordForm*>(W)->NewPasswordEdt; });
    return Rows;
}

bool WindowWaitsTest::RunCase(const TWaitRow& Row, QWidget* Window, TCase Case) {
    if (Case >= csEsc)
        return RunEndingCase(Row, Window, Case);
    SCOPED_TRACE(std::string(Row.Name) + " " + CaseName(Case));
    QPointer<QWidget> W = Window;
    auto IsOpen = [&] { return Row.IsOpen ? Row.IsOpen() : W && W->isVisible(); };
    const bool Foreign = Case == csForeignSuccess || Case == csForeignRefusal;
    if ((Foreign && Row.EndsOnAcceptance) || Row.Skip.count(Case)) {
        // Its request's acceptance ends the window: there is no wait for a foreign answer to cut in.
        return true;
    }
    if (Row.BeforeCase)
        Row.BeforeCase(*this, W, Case);
    QWidget* Button = Row.Button(W);
    QWidget* Input = Row.Input ? Row.Input(W) : Button;
    const QString Class = QString::fromLatin1(W->metaObject()->className());
    const QString Shot =
        QStringLiteral("waits-%1-%2").arg(QLatin1String(Row.Name), QLatin1String(CaseName(Case)));
    auto Waiting = [&] { return W && TRequestWait::IsWaitingWindow(W); };
    auto Editable = [&] {
        return W && IsOpen() && !TRequestWait::IsWaitingWindow(W) &&
               !Main->Session().LockedWindows().IsLocked(Class) && Button->isEnabled() && Input->isEnabled();
    };
    auto Closed = [&] { return !IsOpen(); };
    const int Before = Requests(Row.Code);
    const qsizetype From = Trace.size();
    int Foreigners = 0;
    const auto Dump = [&] { return Trace.mid(From).join(QLatin1Char('\n')).toStdString(); };
    bool Gone = false;

    if (Case == csForeignSuccess) {
        // Someone else's success of the window's kind of request ends no idle window.
        bool Answered = false;
        SendForeign(Row.ForeignCode, Row.Code, false, Answered);
        EXPECT_TRUE(PumpUntil([&] { return Answered; }));
        Pump(50);
        EXPECT_TRUE(Editable()) << "a foreign success changed the idle window";
        Foreigners = Requests(Row.Code) - Before;
    }

    const bool Served = (Case == csDoubleClick || Case == csDoubleEnter) && Row.DoubleServed;
    const TRefusal Refusal = RefusalOf(Row.Family, Case);
    switch (Case) {
    case csRefusedWithText:
    case csRefusedWithoutText:
    case csForbidden:
        Peer->RefuseRequests(Row.Code, Refusal.Wire, 1);
        break;
    case csUnanswered:
    case csForeignSuccess:
    case csForeignRefusal:
        if (Row.LateVerdict)
            Peer->DelayAnswers(Row.Code, cBoundMs + 3000, 1);
        else
            Peer->DropRequests(Row.Code, 1);
        break;
    case csDoubleClick:
    case csDoubleEnter:
        if (!Served)
            Peer->RefuseRequests(Row.Code, Refusal.Wire, 1);
        break;
    default:
        // The endings from csEsc on run in RunEndingCase.
        break;
    }
    QElapsedTimer Clock;
    Clock.start();
    if (Case == csDoubleClick) {
        // A triple click as the mouse gives it; its later presses come while the window waits (or
        // after a fast answer).
        TClickSequence Clicks(ClickPoint(Row, W, Button));
        for (const int At : {0, 40, 80})
            if (W)
                Clicks.Click(At, W);
    } else if (Case == csDoubleEnter) {
        // Enter twice on the button that has the focus, the window's default.
        Button->setFocus();
        QTest::keyClick(Button, Qt::Key_Return);
        if (W)
            QTest::keyClick(Button, Qt::Key_Return);
    } else if (Row.Click)
        Row.Click(W);
    else
        QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
    if (W && Row.AfterClick)
        Row.AfterClick(W);
    EXPECT_TRUE(PumpUntil([&] { return Requests(Row.Code) > Before + Foreigners; })) << "nothing was sent";

    if (Foreign) {
        // The window waits for its own verdict (or the word that confirms its request): another
        // request's answer, good or bad, changes nothing in it.
        EXPECT_TRUE(Waiting()) << "the window waits for nothing";
        bool Answered = false;
        const int Sent = Requests(Row.Code);
        SendForeign(Row.ForeignCode, Row.Code, Case == csForeignRefusal, Answered);
        EXPECT_TRUE(PumpUntil([&] { return Answered; }));
        // The foreign request, when it had the window's code.
        Foreigners += Requests(Row.Code) - Sent;
        Pump(100);
        EXPECT_TRUE(IsOpen()) << "a foreign answer closed the waiting window";
        EXPECT_TRUE(Waiting()) << "a foreign answer ended the wait after " << Clock.elapsed()
                               << " ms: " << int(TRequestWait::Of(W)->LastResult()) << " "
                               << TRequestWait::Of(W)->LastReason().toStdString() << "\n"
                               << Dump();
        EXPECT_FALSE(Button->isEnabled()) << "a foreign answer gave the button back";
        EXPECT_FALSE(Input->isEnabled()) << "a foreign answer gave the window back";
        if (W)
            SavePicture(W, Shot + QStringLiteral("-while-waiting"));
    }

    // Within the bound: closed with its notice, or editable again with the reason (or held, its
    // success told, until its listing comes).
    auto Held = [&] {
        const TTradeOutcome* Outcome = W ? W->findChild<TTradeOutcome*>() : nullptr;
        return IsOpen() && Outcome && Outcome->IsHeld();
    };
    const bool Ended = PumpUntil([&] { return Closed() || Editable() || Held(); },
                                 std::chrono::milliseconds(cBoundMs + 8000));
    EXPECT_TRUE(Ended) << "still waiting after " << Clock.elapsed() << " ms";
    EXPECT_LT(Clock.elapsed(), cBoundMs + 8000);
    EXPECT_EQ(Requests(Row.Code) - Foreigners - Before, 1) << "the window sent more than once";
    SavePicture(Closed() ? static_cast<QWidget*>(Main.get()) : W.data(), Shot);
    if (!Ended)
        return false;
    switch (Case) {
    case csRefusedWithText:
    case csRefusedWithoutText:
    case csForbidden:
    case csDoubleClick:
    case csDoubleEnter:
        if (Served) {
            EXPECT_TRUE(Closed()) << "the served request did not end the window";
            break;
        }
        EXPECT_TRUE(Editable()) << "a refused window closed\n" << Dump();
        if (Row.Family == fmTrading) {
            // The window's own reason is the result's text only where no notice told it already.
            EXPECT_EQ(TRequestWait::Of(W)->LastReason(),
                      Case == csRefusedWithoutText ? Refusal.Notice : QString());
        }
        EXPECT_TRUE(PumpUntil([&] { return Noticed(Refusal.Notice, From) > 0; })) << Dump();
        break;
    case csUnanswered:
    case csForeignSuccess:
    case csForeignRefusal:
        if (Row.EndsOnAcceptance) {
            EXPECT_TRUE(Closed());
            break;
        }
        if (Row.ListsOutcome && !Row.LateVerdict) {
            // The success came, its listing did not: never told as "no answer", and not live to send
            // again; the manager's close still closes it, sending nothing.
            EXPECT_TRUE(Held()) << "a window whose request was carried out is live again\n" << Dump();
            EXPECT_FALSE(Button->isEnabled());
            EXPECT_EQ(Noticed(cRWCarriedOut, From), 1) << Dump();
            EXPECT_EQ(Noticed(cNoAnswerFromServer, From), 0) << Dump();
            EXPECT_GE(Clock.elapsed(), cBoundMs * 9 / 10);
            SavePicture(W, Shot + QStringLiteral("-held"));
            W->close();
            EXPECT_TRUE(PumpUntil([&] { return !IsOpen(); })) << "a held window does not close";
            Pump(200);
            EXPECT_EQ(Requests(Row.Code) - Foreigners - Before, 1);
            return false;
        }
        EXPECT_TRUE(Editable()) << "an unanswered window closed";
        if (Row.Family == fmTrading) {
            EXPECT_EQ(TRequestWait::Of(W)->LastReason(), cNoAnswerFromServer);
            EXPECT_EQ(Noticed(cTradeOutcomeUnknown, From), 1) << Dump();
        } else
            EXPECT_EQ(Noticed(cNoAnswerFromServer, From), 1) << Dump();
        // The bound's timer is a coarse one: it may fire up to 5% early.
        EXPECT_GE(Clock.elapsed(), cBoundMs * 9 / 10);
        if (Row.LateVerdict) {
            // The late success is the answer handler's; it closes no window editing again.
            if (Row.SuccessNotice)
                PumpUntil([&] { return Noticed(cSMSSuccess, From) > 0; }, std::chrono::seconds(10));
            // The link answers in order: once a later request is answered, the late verdict came.
            bool Probed = false;
            Main->Session().Server()->GetLastQuotes(
                [Inner = Main->Session().AnswerHandler(), &Probed](TBaseMessage* R, TBaseMessage* A,
                                                                   TRequestResult Result) {
                    Inner(R, A, Result);
                    Probed = true;
                });
            EXPECT_TRUE(PumpUntil([&] { return Probed; }, std::chrono::seconds(15)));
            Pump(100);
            if (!Row.ClosesOnItsRecord.isEmpty()) {
                // The record's message comes on the other socket and may follow the probe's answer.
                EXPECT_TRUE(PumpUntil([&] { return !IsOpen(); }, std::chrono::seconds(10)))
                    << "the record changed by the late verdict left its editor open\n"
                    << Dump();
                EXPECT_GT(Noticed(Row.ClosesOnItsRecord, From), 0) << Dump();
                return false;
            }
            // Its button may be off: an editor whose record now holds what it shows has nothing to
            // save.
            EXPECT_TRUE(W && IsOpen() && !TRequestWait::IsWaitingWindow(W) &&
                        !Main->Session().LockedWindows().IsLocked(Class) && Input->isEnabled())
                << "a late success changed the window editing again\n"
                << Dump();
            Gone = Row.GoneOnLateSuccess;
        }
        break;
    default:
        // The endings from csEsc on run in RunEndingCase.
        break;
    }
    // Nothing is sent again by itself.
    Pump(200);
    EXPECT_EQ(Requests(Row.Code) - Foreigners - Before, 1);
    if (Gone && W)
        W->close();
    return IsOpen();
}

bool WindowWaitsTest::RunEndingCase(const TWaitRow& Row, QWidget* Window, TCase Case) {
    SCOPED_TRACE(std::string(Row.Name) + " " + CaseName(Case));
    QPointer<QWidget> W = Window;
    auto IsOpen = [&] { return Row.IsOpen ? Row.IsOpen() : W && W->isVisible(); };
    if (Row.Skip.count(Case))
        return true;
    // The case is followed by a new session in any case: the link may be stuck or gone.
    FSendAgain = true;
    auto Done = [&] {
        if (W && W != Main.get() && W->isVisible())
            W->close();
        // A link still reading a result that never comes is let go at once, not after its read
        // time-out.
        if (Case != csDoubleClickAfterRefusal && Case != csClicksAfterSuccess && Case != csLinkDropped)
            Peer->DropLinks();
        return false;
    };
    QAbstractButton* CloseBox = CloseBoxOf(W);
    if (Case == csCloseBox && !CloseBox) {
        // No close cross of its own: the window system's refused close is the wait's, not this test's.
        FSendAgain = false;
        return true;
    }
    if (Row.BeforeCase)
        Row.BeforeCase(*this, W, Case);
    QWidget* Button = Row.Button(W);
    QWidget* Input = Row.Input ? Row.Input(W) : Button;
    const QString Class = QString::fromLatin1(W->metaObject()->className());
    const QString Shot =
        QStringLiteral("waits-%1-%2").arg(QLatin1String(Row.Name), QLatin1String(CaseName(Case)));
    auto Waiting = [&] { return W && TRequestWait::IsWaitingWindow(W); };
    auto Editable = [&] {
        return W && IsOpen() && !TRequestWait::IsWaitingWindow(W) &&
               !Main->Session().LockedWindows().IsLocked(Class) && Button->isEnabled() && Input->isEnabled();
    };
    const int Before = Requests(Row.Code);
    const qsizetype From = Trace.size();
    const auto Dump = [&] { return Trace.mid(From).join(QLatin1Char('\n')).toStdString(); };

    if (Case == csDoubleClickAfterRefusal) {
        // The refusal gives the window back before the later presses of a triple click come, 40,
        // 150 or 400 ms apart: none of them sends again.
        const TRefusal Refusal = RefusalOf(Row.Family, csRefusedWithText);
        int Sent = 0;
        for (const int Gap : {40, 150, 400}) {
            SCOPED_TRACE(Gap);
            // What makes the window ready to send again (a server list's entry typed anew).
            if (Sent > 0 && Row.BeforeCase)
                Row.BeforeCase(*this, W, Case);
            Peer->RefuseRequests(Row.Code, Refusal.Wire, 1);
            TClickSequence Clicks(ClickPoint(Row, W, Button));
            Clicks.Click(0, W);
            ++Sent;
            EXPECT_TRUE(PumpUntil([&] { return Requests(Row.Code) >= Before + Sent; })) << "nothing was sent";
            EXPECT_TRUE(PumpUntil(Editable, std::chrono::milliseconds(cBoundMs + 8000))) << Dump();
            // A second request would be refused too, not carried out.
            Peer->RefuseRequests(Row.Code, Refusal.Wire, 2);
            Clicks.Click(Gap, W);
            Clicks.Click(2 * Gap, W);
            Pump(300);
            EXPECT_EQ(Requests(Row.Code) - Before, Sent) << "a later press of the click sequence sent again";
            EXPECT_FALSE(Waiting());
            Peer->ServeRequests(Row.Code);
            if (!W || !IsOpen())
                break;
        }
        return Done();
    }

    if (Case == csClicksAfterSuccess) {
        // Served: the window ends as its success gives (closed, or editing again), and the later
        // presses of the sequence land after that, where its button was: they send nothing, and
        // open nothing beneath a window that closed.
        Peer->ServeRequests(Row.Code);
        TClickSequence Clicks(ClickPoint(Row, W, Button));
        Clicks.Click(0, W);
        EXPECT_TRUE(PumpUntil([&] { return Requests(Row.Code) > Before; })) << "nothing was sent";
        EXPECT_TRUE(PumpUntil([&] { return !IsOpen() || !Waiting(); }, std::chrono::milliseconds(cBoundMs + 8000)))
            << Dump();
        Pump(200);
        const QSet<QWidget*> Shown = ShownWindows();
        Clicks.Click(150, W);
        Clicks.Click(300, W);
        Pump(300);
        EXPECT_EQ(Requests(Row.Code) - Before, 1) << "a later press of the served click sequence sent again";
        QSet<QWidget*> Opened = ShownWindows();
        Opened.subtract(Shown);
        for (QWidget* New : Opened)
            ADD_FAILURE() << "a later press of the click sequence opened " << New->metaObject()->className();
        SavePicture(IsOpen() && W ? W.data() : static_cast<QWidget*>(Main.get()), Shot);
        return Done();
    }

    // True silence: not even the result byte. The link's own read of it outlasts the bound, unless
    // it gives up first.
    Peer->MuteRequests(Row.Code, 1);
    const bool OnTheLink = Case == csLinkDropped || Case == csGiveUp;
    if (OnTheLink)
        TRequestWait::SetDefaultTimeoutMs(60000);
    if (Case == csGiveUp)
        TRequestExchange::SetQueryReadTimeoutMs(cBoundMs);
    const QStringList TypedBefore = Typed(W);
    QElapsedTimer Clock;
    Clock.start();
    Send(Row, W, Button);
    EXPECT_TRUE(PumpUntil([&] { return Requests(Row.Code) > Before; })) << "nothing was sent";
    EXPECT_TRUE(Waiting()) << "the window waits for nothing\n" << Dump();
    switch (Case) {
    case csEsc: {
        QWidget* Focus = W->focusWidget() ? W->focusWidget() : W.data();
        QTest::keyClick(Focus, Qt::Key_Escape);
        Pump(200);
        EXPECT_TRUE(IsOpen()) << "Esc closed the waiting window";
        EXPECT_TRUE(Waiting()) << "Esc ended the wait";
        break;
    }
    case csCloseBox:
        EXPECT_FALSE(CloseBox->isEnabled()) << "the close box is usable while the window waits";
        QTest::mouseClick(CloseBox, Qt::LeftButton, {}, CloseBox->rect().center());
        Pump(200);
        EXPECT_TRUE(IsOpen()) << "the close box closed the waiting window";
        EXPECT_TRUE(Waiting()) << "the close box ended the wait";
        break;
    case csLinkDropped:
        Peer->DropLinks();
        break;
    default:
        break;
    }
    if (W)
        SavePicture(W.data(), Shot + QStringLiteral("-waiting"));
    const bool Ended = PumpUntil([&] { return !IsOpen() || !Waiting(); }, std::chrono::milliseconds(cBoundMs + 8000));
    EXPECT_TRUE(Ended) << "still waiting after " << Clock.elapsed() << " ms";
    TRequestWait::SetDefaultTimeoutMs(cBoundMs);
    TRequestExchange::SetQueryReadTimeoutMs(0);
    EXPECT_EQ(Requests(Row.Code) - Before, 1) << "the window sent more than once";
    if (!Ended)
        return Done();
    // Given back (or closed), and it keeps no lock: the same window opens again at once.
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(Class)) << Dump();
    if (OnTheLink) {
        EXPECT_LT(Clock.elapsed(), cBoundMs + 8000) << "the link's end did not end the wait at once";
        // One notice that names what was asked and that its outcome is unknown, and no other: no
        // refusal, no "retry", no rights notice, nothing over it.
        const QString Prefix = cLinkLostDuringWait + QStringLiteral(". ");
        EXPECT_TRUE(PumpUntil([&] { return Noticed(Prefix, From) == 1; })) << Dump();
        Pump(300);
        const TRequestWait* Wait = W && W != Main.get() ? TRequestWait::Of(W) : nullptr;
        // A trading window tells that it looks for its outcome once the link is back, and after the
        // reload that the account's lists do not hold it (the peer carried nothing out).
        auto OnlyTheOutcome = [&](const char* When, bool AfterLogin = false) {
            const QStringList Notices = Told(From);
            if (Wait) {
                QStringList Expected{Row.ListsOutcome ? TTradeOutcome::LinkLostNotice(Wait->Asked(), false)
                                                      : LinkLostWaitNotice(Wait->Asked())};
                // Its answer lost with the link, it is out without a verdict: lists that do not
                // hold it do not say the server will not carry it out.
                if (AfterLogin && Row.ListsOutcome)
                    Expected << PlatformTexts::FillS(cRWStillInProgress, {Wait->Asked()});
                EXPECT_EQ(Notices.join(QLatin1Char('\n')).toStdString(),
                          Expected.join(QLatin1Char('\n')).toStdString())
                    << When << "\n"
                    << Dump();
            } else {
                EXPECT_TRUE(Notices.size() == 1 && Notices[0].startsWith(Prefix)) << When << "\n" << Dump();
            }
        };
        OnlyTheOutcome("at the link's end");
        if (Wait && Row.ListsOutcome && W) {
            // Held until the reload: its main button says so in full.
            SavePicture(W.data(), Shot + QStringLiteral("-held-for-link"));
            if (const auto* Push = qobject_cast<QPushButton*>(Button)) {
                EXPECT_LE(QFontMetrics(Push->font()).horizontalAdvance(Push->text()), Push->width() - 4)
                    << Push->text().toStdString();
            } else if (const auto* Kelm = qobject_cast<TKELMButton*>(Button)) {
                EXPECT_LE(QFontMetrics(Kelm->Caption().Font()).horizontalAdvance(Kelm->Caption().Text()),
                          Kelm->width() - 4)
                    << Kelm->Caption().Text().toStdString();
            }
        }
        if (Wait) {
            EXPECT_FALSE(Wait->Asked().isEmpty()) << "the window does not say what it asked";
        }
        EXPECT_EQ(Noticed(LinkLostWaitNotice(), From), 0) << "the notice does not name the request\n" << Dump();
        EXPECT_EQ(Overlapping(), "") << "notices drawn over each other";
        SaveOverMain(Shot + QStringLiteral("-over-main"));
        // Given back, it stays given back through going offline and the new login, with all that
        // was typed and chosen in it.
        EXPECT_TRUE(IsOpen()) << "the window given back was closed\n" << Dump();
        LoginLogLine = PeerLog().size() - 1;
        EXPECT_TRUE(NewLogin()) << "no new login\n" << Dump();
        Pump(1500);
        if (Row.ListsOutcome && Wait) {
            const QString Still = PlatformTexts::FillS(cRWStillInProgress, {Wait->Asked()});
            EXPECT_TRUE(PumpUntil([&] { return Noticed(Still, From) == 1; })) << Dump();
            EXPECT_FALSE(Button->isEnabled()) << "live again while its request may still be in the server's hands";
        }
        EXPECT_TRUE(IsOpen()) << "the window given back was closed\n" << Dump();
        OnlyTheOutcome("after the new login", true);
        if (Row.AfterNewLogin && IsOpen() && W) {
            Row.AfterNewLogin(*this, W);
            SavePicture(W.data(), Shot + QStringLiteral("-after-login"));
        }
        if (IsOpen() && W != Main.get()) {
            EXPECT_EQ(Typed(W), TypedBefore) << "what was typed changed";
        }
        EXPECT_EQ(Overlapping(), "") << "notices drawn over each other after the login";
        // No editor is left without the window that opened it.
        if (!DepositOperationsForm.isNull() && !DepositOperationsForm->isVisible()) {
            EXPECT_TRUE(ModifyDepositForm.isNull() || !ModifyDepositForm->isVisible());
        }
    } else {
        EXPECT_GE(Clock.elapsed(), cBoundMs * 9 / 10);
        const QString Notice = Row.Family == fmTrading ? cTradeOutcomeUnknown : cNoAnswerFromServer;
        EXPECT_TRUE(PumpUntil([&] { return Noticed(Notice, From) == 1; })) << Dump();
    }
    SavePicture(IsOpen() && W ? W.data() : static_cast<QWidget*>(Main.get()), Shot);
    return Done();
}

void WindowWaitsTest::SendAgain(const TWaitRow& Row, TCase After) {
    SCOPED_TRACE(std::string(Row.Name) + " sent again after " + CaseName(After));
    // The same manager on the same server: the record still holds a request whose wait ended
    // without its answer (out without a verdict), and the next one of its code waits at the gate
    // until it ends: by its late result, by the bound, or at once on the manager's "Yes".
    auto HeldOfCode = [&] {
        const QList<THeldRequest> Held = THeldRequests::Instance().HeldEntries();
        return std::any_of(Held.begin(), Held.end(), [&](const THeldRequest& E) { return E.RequestCode == Row.Code; });
    };
    ASSERT_TRUE(Session());
    // Only a wait ended by its answer leaves nothing held (an answer lost with the link is entered
    // once the link's end is read).
    const bool Unanswered = After >= csEsc && After <= csGiveUp;
    if (Unanswered) {
        EXPECT_TRUE(PumpUntil(HeldOfCode)) << "a request unanswered is no longer in the server's hands";
    }
    enum TGateEnd { geNone, geLateResult, geBound, geYes };
    const TGateEnd End = [&] {
        if (!HeldOfCode())
            return geNone;
        switch (After) {
        case csEsc:
        case csMuted: return geLateResult;
        case csCloseBox:
        case csGiveUp: return geYes;
        default: return geBound;
        }
    }();
    SendAtTheGate = End == geYes;
    auto Check = [&](QWidget* Window) {
        QPointer<QWidget> W = Window;
        auto IsOpen = [&] { return Row.IsOpen ? Row.IsOpen() : W && W->isVisible(); };
        if (Row.Fill)
            Row.Fill(*this, W);
        if (Row.BeforeCase)
            Row.BeforeCase(*this, W, After);
        QWidget* Button = Row.Button(W);
        // An editor may take a moment to find what it shows complete.
        EXPECT_TRUE(WaitEnabled(Button));
        const int Before = Requests(Row.Code);
        const qsizetype From = Trace.size();
        Send(Row, W, Button);
        if (End != geNone) {
            const QString Asked = QStringLiteral("Question: ") + cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
            EXPECT_TRUE(PumpUntil([&] {
                return std::any_of(Trace.begin() + From, Trace.end(), [&](const QString& L) { return L.startsWith(Asked); });
            })) << "the gate asked nothing\n"
                << Trace.mid(From).join('\n').toStdString();
            if (End != geYes) {
                // "No": it waits at the gate, says so, Cancel live, nothing on the wire.
                EXPECT_TRUE(PumpUntil([&] { return !qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget()); }));
                Pump(300);
                EXPECT_EQ(Requests(Row.Code), Before) << "sent beside the request the server may hold";
                const TRequestWait* Wait = W ? TRequestWait::Of(W) : nullptr;
                EXPECT_TRUE(Wait && Wait->IsGated()) << "not waiting at the gate";
                EXPECT_TRUE(IsOpen() && TRequestWait::IsWaitingWindow(W));
                EXPECT_GT(Noticed(cHRWaitsBehind.section(QStringLiteral("%s"), 1, 1), From), 0)
                    << Trace.mid(From).join('\n').toStdString();
                if (Wait && Wait->CloseControls)
                    for (QWidget* Control : Wait->CloseControls())
                        if (Control && Control->isVisible()) {
                            EXPECT_TRUE(Control->isEnabled()) << "Cancel is off while the request waits at the gate";
                        }
                // Only Cancel: what it sent with stays as it was sent.
                EXPECT_FALSE(Button->isEnabled()) << "live to send again while the request waits at the gate";
                if (getenv("HWW_CANCEL")) {
                    QWidget* C = nullptr;
                    for (QWidget* Control : Wait->CloseControls()) if (Control && Control->isVisible() && Control->isEnabled()) { C = Control; break; }
                    if (C) { if (auto* K = qobject_cast<TKELMButton*>(C)) K->Click(); else QTest::mouseClick(C, Qt::LeftButton, {}, C->rect().center()); }
                    EXPECT_TRUE(PumpUntil([&] { return !IsOpen(); })) << "TMP Cancel did not close";
                    Pump(500);
                    EXPECT_EQ(Requests(Row.Code), Before) << "TMP sent after cancel";
                    EXPECT_EQ(THeldRequests::Instance().GatedCount(), 0) << "TMP still kept";
                    return;
                }
                if (End == geLateResult) {
                    // The server's late word on the earlier one ends it: this one goes by itself.
                    for (const TPeerSessionPtr& S : Peer->Server().Sessions())
                        S->PushMessage(43, {ServerRequestValues::Byte(ResultCodeToWire(rrSuccess)),
                                            ServerRequestValues::Int32(Row.Code)});
                } else {
                    THeldRequests::SetBoundMs(1);
                }
            }
        }
        EXPECT_TRUE(PumpUntil([&] { return Requests(Row.Code) > Before; })) << "nothing was sent";
        EXPECT_TRUE(PumpUntil([&] { return !IsOpen() || !TRequestWait::IsWaitingWindow(W); },
                              std::chrono::milliseconds(cBoundMs + 8000)));
        Pump(200);
        EXPECT_EQ(Requests(Row.Code) - Before, 1);
        const QString Dump = Trace.mid(From).join(QLatin1Char('\n'));
        for (const QString& Failed : {cNoAnswerFromServer, cTradeOutcomeUnknown, cLinkLostDuringWait})
            EXPECT_EQ(Noticed(Failed, From), 0) << "not served\n" << Dump.toStdString();
        if (Row.DoubleServed) {
            EXPECT_FALSE(IsOpen()) << "the served request did not end the window";
        }
    };
    // Every entry ends: sent beside it on "Yes", the earlier one still ends by the bound.
    auto Ended = [&] {
        SendAtTheGate = false;
        if (End != geNone && HeldOfCode())
            THeldRequests::SetBoundMs(1);
        EXPECT_TRUE(PumpUntil([&] { return !HeldOfCode(); })) << "the earlier request never ends";
        THeldRequests::SetBoundMs(0);
    };
    if (Row.Modal) {
        ASSERT_TRUE(OnModal(Row.Class, [&] { Row.Open(*this); }, Check)) << Row.Name << " did not open again";
        Ended();
        return;
    }
    QPointer<QWidget> W = Row.Open(*this);
    ASSERT_TRUE(W) << Row.Name << " did not open again ready to send";
    Check(W);
    if (W && W != Main.get() && W->isVisible())
        W->close();
    Ended();
}

void WindowWaitsTest::RunRow(const char* Name) {
    const std::vector<TWaitRow> Rows = WindowRows();
    const auto Found = std::find_if(Rows.begin(), Rows.end(),
                                    [Name](const TWaitRow& R) { return std::string(R.Name) == Name; });
    ASSERT_NE(Found, Rows.end()) << Name;
    const TWaitRow& Row = *Found;
    int Next = 0;
    bool NewSession = true;
    while (Next < csCount) {
        if (NewSession) {
            ASSERT_TRUE(Session());
        }
        const int First = Next;
        // The cases run on the shown window until one closes it.
        auto Cases = [&](QWidget* W) {
            if (Row.Fill)
                Row.Fill(*this, W);
            if (Next == 0)
                SavePicture(W, QStringLiteral("waits-%1").arg(QLatin1String(Row.Name)));
            while (Next < csCount && !HasFatalFailure()) {
                const TCase Case = TCase(Next++);
                if (!RunCase(Row, W, Case))
                    return;
            }
        };
        if (Row.Modal)
            ASSERT_TRUE(OnModal(
                Row.Class, [&] { Row.Open(*this); }, Cases))
                << Row.Name << " did not open";
        else {
            QPointer<QWidget> W = Row.Open(*this);
            ASSERT_TRUE(W) << Row.Name << " did not open ready to send";
            Cases(W);
            if (W && W != Main.get() && W->isVisible())
                W->close();
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(Next, First);
        // A window served and closed changed the account the next case starts from.
        NewSession = Row.DoubleServed || Row.GoneOnLateSuccess;
        if (FSendAgain) {
            FSendAgain = false;
            SendAgain(Row, TCase(Next - 1));
            ASSERT_FALSE(HasFatalFailure());
            NewSession = true;
        }
        if (!NewSession)
            Pump(100);
    }
}

bool RegisterRow(const char* Name) {
    WindowWaitsTest::RowsWithTests().insert(Name);
    return true;
}

} // namespace

class WindowWaits : public WindowWaitsTest {};

INSTANTIATE_TEST_SUITE_P(Local, WindowWaits, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Paging"); });

#define KELM_WAIT_ROW(Test, Name)                                                                            \
    [[maybe_unused]] const bool Registered##Test = RegisterRow(Name);                                        \
    TEST_P(WindowWaits, Test) {                                                                              \
        RunRow(Name);                                                                                        \
    }

KELM_WAIT_ROW(NewOrderMarket, "new-order-market")
KELM_WAIT_ROW(NewOrderPending, "new-order-pending")
KELM_WAIT_ROW(NewPendingOrder, "new-pending-order")
KELM_WAIT_ROW(ClosePosition, "close-position")
KELM_WAIT_ROW(DeleteOrder, "delete-order")
KELM_WAIT_ROW(ChangePosition, "change-position")
KELM_WAIT_ROW(ChangePendingOrder, "change-pending-order")
KELM_WAIT_ROW(BuyOption, "buy-option")
KELM_WAIT_ROW(RecoverPositions, "recover-positions")
KELM_WAIT_ROW(NewGroup, "new-group")
KELM_WAIT_ROW(NewManager, "new-manager")
KELM_WAIT_ROW(EditGroup, "edit-group")
KELM_WAIT_ROW(EditManager, "edit-manager")
KELM_WAIT_ROW(EditAccount, "edit-account")
KELM_WAIT_ROW(NewHoliday, "new-holiday")
KELM_WAIT_ROW(NewOptionSettings, "new-option-settings")
KELM_WAIT_ROW(ChangeSymbolGroup, "change-symbol-group")
KELM_WAIT_ROW(ChangeSymbol, "change-symbol")
KELM_WAIT_ROW(NewAccount, "new-account")
KELM_WAIT_ROW(Deposit, "deposit")
KELM_WAIT_ROW(Withdrawal, "withdrawal")
KELM_WAIT_ROW(AccountCoverage, "account-coverage")
KELM_WAIT_ROW(SymbolCoverage, "symbol-coverage")
KELM_WAIT_ROW(AddQuote, "add-quote")
KELM_WAIT_ROW(DeleteAccounts, "delete-accounts")
KELM_WAIT_ROW(DeleteAccount, "delete-account")
KELM_WAIT_ROW(DepositEditor, "deposit-editor")
KELM_WAIT_ROW(ClosedTradeEditor, "closed-trade-editor")
KELM_WAIT_ROW(OptionDealEditor, "option-deal-editor")
KELM_WAIT_ROW(OptionTypeNames, "option-type-names")
KELM_WAIT_ROW(MainSettings, "main-settings")
KELM_WAIT_ROW(IPAccess, "ip-access")
KELM_WAIT_ROW(DataFeed, "data-feed")
KELM_WAIT_ROW(PrototypeServer, "prototype-server")
KELM_WAIT_ROW(ChangePassword, "change-password")

// Every row of the table is run by a test of its own.
TEST_P(WindowWaits, EveryRowHasItsTest) {
    std::set<std::string> Names;
    for (const TWaitRow& Row : WindowRows())
        Names.insert(Row.Name);
    EXPECT_EQ(Names, RowsWithTests());
}

// The money and record windows answered "Query processing" (176): held ("In progress", Cancel live,
// a second press sends nothing, however long it waits) until the deferred result (43) the test
// pushes; a success is told with the window's own success notice, a refusal with its reason and the
// window back to editing. Where the manager cancels the held window, a new one for the account sends
// nothing while the server holds the request. The peer's log holds one request per intended deposit
// or change.
TEST_P(WindowWaits, AMoneyOrRecordRequestTheServerHoldsIsHeldUntilItsOutcome) {
    struct THeldCase {
        const char* Row;
        TRequestResult Deferred;
        QString Last; // the last notice; empty: the gate's, that a new one waits behind the one held
        bool StaysOpen = false; // the window stays open after its success
        bool CancelAndSendAgain = false;
        // The link drops while it is held; the 43 comes after the new login.
        bool DropLink = false;
        // No 43: the server carried it out while the link was down, and the reload lists it.
        bool ListedAfterReload = false;
    };
    const THeldCase Cases[] = {
        {"deposit", rrSuccess, cSMSSuccess, true},
        {"deposit", rrErrorDeposit, DeferredRefusalReason(rrErrorDeposit), true},
        // Cancelled while held: the next deposit for the account asks first (answered "No" here)
        // and waits at the gate.
        {"deposit", rrSuccess, QString(), false, true},
        {"deposit", rrSuccess, cSMSSuccess, true, false, true},
        {"deposit", rrSuccess, cSMSSuccess, true, false, true, true},
        {"deposit-editor", rrSuccess, cSMSSuccess},
        {"withdrawal", rrSuccess, cSMSSuccess, true},
        {"edit-account", rrSuccess, cSMSSuccess},
        {"new-account", rrOperationForbidden, DeferredRefusalReason(rrOperationForbidden), true},
        {"closed-trade-editor", rrSuccess, cSMSSuccess},
    };
    const std::vector<TWaitRow> Rows = WindowRows();
    for (const THeldCase& C : Cases) {
        const TWaitRow& Row =
            *std::find_if(Rows.begin(), Rows.end(), [&](const TWaitRow& R) { return std::string(R.Name) == C.Row; });
        SCOPED_TRACE(std::string(C.Row) + " " + std::to_string(int(C.Deferred)) +
                     (C.CancelAndSendAgain ? " cancelled" : "") + (C.DropLink ? " link dropped" : "") + (C.ListedAfterReload ? ", listed" : ""));
        ASSERT_TRUE(Session());
        THeldRequests::Instance().Clear();
        qsizetype From = 0;
        int Before = 0;
        auto Cancel = [](QWidget* W) {
            auto* B = W->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
            return B ? B : W->findChild<QPushButton*>(QStringLiteral("CloseBtn"));
        };
        auto Held = [&](QWidget* Shown) {
            SCOPED_TRACE("held");
            // Some of these windows are deleted on close.
            QPointer<QWidget> W = Shown;
            if (Row.Fill)
                Row.Fill(*this, W);
            if (Row.BeforeCase)
                Row.BeforeCase(*this, W, csRefusedWithText);
            QWidget* Button = Row.Button(W);
            ASSERT_TRUE(WaitEnabled(Button));
            Peer->RefuseRequests(Row.Code, ResultCodeToWire(rrQueryProcessing), 1);
            From = Trace.size();
            Before = Requests(Row.Code);
            Send(Row, W, Button);
            auto* Push = qobject_cast<QPushButton*>(Button);
            ASSERT_TRUE(PumpUntil([&] { return Push->text() == cRWInProgress; })) << Told(From).join('\n').toStdString();
            // Long past its bound: nothing in it is live but Cancel, and a second press sends nothing.
            Pump(cBoundMs + 500);
            EXPECT_FALSE(Button->isEnabled());
            EXPECT_FALSE(Row.Input(W)->isEnabled());
            EXPECT_TRUE(Cancel(W)->isEnabled());
            EXPECT_EQ(Push->text(), cRWInProgress);
            EXPECT_TRUE(IsWindowHeld(W));
            QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
            Pump(300);
            EXPECT_EQ(Requests(Row.Code), Before + 1);
            SavePicture(W, QStringLiteral("waits-held-%1").arg(QLatin1String(C.Row)));
            if (C.CancelAndSendAgain) {
                QTest::mouseClick(Cancel(W), Qt::LeftButton);
                return;
            }
            if (C.DropLink) {
                // Going offline and the reload after the new login leave it held.
                Peer->DropLinks();
                if (C.ListedAfterReload) {
                    Peer->WithData([&](TDemoDataSet& Set) {
                        for (TDemoAccount& A : Set.Accounts)
                            if (A.ID == AccountID)
                                A.Deposits.push_back({99001, AccountID, Main->Session().ServerTime, 50,
                                                      QStringLiteral("wire in"), QStringLiteral("Super Manager"), 0});
                    });
                    ASSERT_TRUE(NewLogin());
                    ASSERT_TRUE(PumpUntil([&] { return Noticed(C.Last, From) > 0; })) << Told(From).join('\n').toStdString();
                    ASSERT_TRUE(W && W->isVisible());
                    EXPECT_NE(Push->text(), cRWInProgress);
                    EXPECT_FALSE(IsWindowHeld(W));
                    return;
                }
                ASSERT_TRUE(NewLogin());
                Pump(1000);
                ASSERT_TRUE(W && W->isVisible());
                EXPECT_EQ(Push->text(), cRWInProgress);
                EXPECT_FALSE(Button->isEnabled());
                EXPECT_TRUE(IsWindowHeld(W));
            }
            // A money operation the server carried out is in the account's operations: a success told
            // by its 43 alone is told once they show it.
            if (Row.Code == 1063 && C.Deferred == rrSuccess) {
                const bool Out = std::string(C.Row) == "withdrawal";
                Peer->WithData([&](TDemoDataSet& Set) {
                    for (TDemoAccount& A : Set.Accounts)
                        if (A.ID == AccountID)
                            A.Deposits.push_back({99002 + int(A.Deposits.size()), AccountID, Main->Session().ServerTime,
                                                  Out ? -50.0 : 50.0, Out ? QStringLiteral("wire out") : QStringLiteral("wire in"),
                                                  QStringLiteral("Super Manager"), 0});
                });
            }
            for (const TPeerSessionPtr& Session : Peer->Server().Sessions())
                Session->PushMessage(43, {ServerRequestValues::Byte(ResultCodeToWire(C.Deferred)),
                                          ServerRequestValues::Int32(Row.Code)});
            ASSERT_TRUE(PumpUntil([&] { return Noticed(C.Last, From) > 0; })) << Told(From).join('\n').toStdString();
            if (C.StaysOpen) {
                ASSERT_TRUE(W && W->isVisible());
                EXPECT_NE(Push->text(), cRWInProgress);
                EXPECT_FALSE(IsWindowHeld(W));
                EXPECT_TRUE(Cancel(W)->isEnabled());
            } else {
                EXPECT_TRUE(PumpUntil([&] { return !W || !W->isVisible(); }));
            }
        };
        ASSERT_TRUE(OnModal(Row.Class, [&] { Row.Open(*this); }, Held));
        if (C.CancelAndSendAgain) {
            // The record still holds it: the new window for the account asks before it sends, and
            // the question closed ("No") sends nothing.
            EXPECT_TRUE(THeldRequests::Instance().IsHeld(Row.Code, AccountID));
            const QString Asked = QStringLiteral("Question: ") + cHRAskSendAgain.section(QStringLiteral("%s"), 0, 0);
            ASSERT_TRUE(OnModal(Row.Class, [&] { Row.Open(*this); }, [&](QWidget* W) {
                Row.Fill(*this, W);
                QWidget* Button = Row.Button(W);
                ASSERT_TRUE(WaitEnabled(Button));
                Send(Row, W, Button);
                EXPECT_TRUE(PumpUntil([&] {
                    return std::any_of(Trace.begin() + From, Trace.end(), [&](const QString& L) { return L.startsWith(Asked); });
                })) << Trace.mid(From).join('\n').toStdString();
                Pump(300);
            }));
        } else {
            EXPECT_EQ(THeldRequests::Instance().HeldEntries().size(), 0);
        }
        EXPECT_EQ(Requests(Row.Code), Before + 1) << PeerLog().join('\n').toStdString();
        const QStringList Notices = Told(From);
        ASSERT_FALSE(Notices.isEmpty());
        if (C.Last.isEmpty()) {
            // "... waits until the server ends ...", both named as the account's.
            const QString Named = THeldRequests::AskedOf(Row.Code) + QLatin1Char(' ') +
                                  PlatformTexts::FillS(cHRForAccount, {QString::number(AccountID)});
            const QString Behind = cHRWaitsBehind.section(QStringLiteral("%s"), 1, 1);
            const QString Begins = Named.left(1).toUpper() + Named.mid(1);
            EXPECT_TRUE(Notices.last().startsWith(Begins) && Notices.last().contains(Behind + Named))
                << Notices.join('\n').toStdString();
        } else {
            EXPECT_EQ(Notices.last(), C.Last) << Notices.join('\n').toStdString();
        }
    }
    THeldRequests::Instance().Clear();
}

// A copy-trading open of another account while the new order window is open and idle: the window
// sent nothing, so nothing locks it; it stays usable and sends its own order once.
TEST_P(WindowWaits, ACopyTradingOpenLeavesAnIdleNewOrderWindowUsable) {
    ASSERT_TRUE(Session());
    Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
    QPointer<TNewOrderForm> W = NewOrder::Instance();
    ASSERT_TRUE(W);
    W->VolumeOrder->SetText(QStringLiteral("0.10"));
    ASSERT_TRUE(WaitEnabled(W->OpenOrderBtn));
    const QString Idle = W->Status();
    bool Answered = false;
    SendForeign(1066, 1066, false, Answered);
    ASSERT_TRUE(PumpUntil([&] { return Answered; }));
    Pump(200);
    ASSERT_TRUE(W);
    EXPECT_TRUE(W->isVisible());
    EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TNewOrderForm));
    EXPECT_EQ(W->Status(), Idle);
    EXPECT_TRUE(W->OpenOrderBtn->isEnabled());
    EXPECT_TRUE(W->CancelFormBtn->isEnabled());
    SavePicture(W, QStringLiteral("waits-new-order-idle-after-copy-trading"));
    QTest::mouseClick(W->OpenOrderBtn, Qt::LeftButton, {}, W->OpenOrderBtn->rect().center());
    EXPECT_TRUE(PumpUntil([&] { return !NewOrder::Instance() || !NewOrder::Instance()->isVisible(); }));
    EXPECT_EQ(Requests(1066), 2);
}

// New order and New pending order wait on their own requests while the account's positions are
// listed with something else new: a position of the same symbol, side and volume opened elsewhere
// (by another manager, value 8 negative; by the copy trading, value 8 naming it), or one of another
// symbol listed last after an older position of the window's symbol, side and volume. Neither
// window takes any of it for its own order; each ends with its own answer (a refusal that comes
// after it) and sends again, and the second send is served: the window closes with its notice, the
// price told being its own position's. The peer's request log holds the two sends and no more.
TEST_P(WindowWaits, AnOpenElsewhereIsNotTheWaitingOrderWindowsOwn) {
    struct TArrival {
        const char* Name;
        bool SameSymbol;
        bool ForCopyTrading;
    };
    const TArrival Arrivals[] = {
        {"another manager's twin", true, false},
        {"the copy trading's twin", true, true},
        {"another symbol after an older twin", false, false},
    };
    const std::vector<TWaitRow> Rows = WindowRows();
    for (const char* Name : {"new-order-market", "new-pending-order"})
        for (const TArrival& Arrival : Arrivals) {
            SCOPED_TRACE(std::string(Name) + ", " + Arrival.Name);
            const TWaitRow& Row = *std::find_if(
                Rows.begin(), Rows.end(), [Name](const TWaitRow& R) { return std::string(R.Name) == Name; });
            ASSERT_TRUE(Session());
            QPointer<QWidget> W = Row.Open(*this);
            ASSERT_TRUE(W);
            QString Symbol;
            int Side = 105;
            double Volume = 0.1;
            if (auto* N = qobject_cast<TNewOrderForm*>(W)) {
                N->SetOperationTrade(otBuy);
                N->VolumeOrder->SetText(QStringLiteral("0.10"));
                Symbol = N->SymbolName();
            } else {
                auto* P = static_cast<TNewPendingOrderForm*>(W.data());
                Symbol = P->SymbolName();
                Side = P->OrderOperation();
                Volume = QLocale().toDouble(P->VolumeCmb->currentText());
            }
            const QString Other =
                Symbol == QStringLiteral("GBPUSD") ? QStringLiteral("EURUSD") : QStringLiteral("GBPUSD");
            if (!Arrival.SameSymbol) {
                // The older twin, held before the window sends.
                const int Held = Account()->Positions->Count();
                ASSERT_GT(Peer->OpenPositionElsewhere(AccountID, Symbol, Side, Volume), 0);
                ASSERT_TRUE(PumpUntil([&] { return Account()->Positions->Count() > Held; }));
            }
            QWidget* Button = Row.Button(W);
            ASSERT_TRUE(WaitEnabled(Button));
            const int Before = Requests(Row.Code);
            const qsizetype From = Trace.size();
            const TRequestResult Verdict = rrInvalidPrice;
            Peer->RefuseLater(Row.Code, ResultCodeToWire(Verdict), 2000, 1);
            QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
            ASSERT_TRUE(PumpUntil([&] { return Requests(Row.Code) > Before; }));
            const int Positions = Account()->Positions->Count();
            ASSERT_GT(Peer->OpenPositionElsewhere(AccountID, Arrival.SameSymbol ? Symbol : Other, Side,
                                                  Volume, Arrival.ForCopyTrading),
                      0);
            EXPECT_TRUE(PumpUntil([&] { return Account()->Positions->Count() > Positions; }));
            Pump(100);
            EXPECT_TRUE(Row.IsOpen()) << "the window took a position opened elsewhere for its own";
            EXPECT_TRUE(TRequestWait::IsWaitingWindow(W));
            SavePicture(W, QStringLiteral("waits-%1-open-elsewhere").arg(QLatin1String(Name)));
            // Its own answer ends it.
            EXPECT_TRUE(PumpUntil([&] { return W && !TRequestWait::IsWaitingWindow(W); },
                                  std::chrono::milliseconds(cBoundMs + 8000)));
            EXPECT_TRUE(Row.IsOpen());
            EXPECT_EQ(TRequestWait::Of(W)->LastReason(), ResultCodeText(Verdict));
            EXPECT_EQ(Noticed(cMOFPositionOpenedByPrice.section(QStringLiteral("%s"), 0, 0), From), 0)
                << Trace.mid(From).join('\n').toStdString();
            EXPECT_EQ(Noticed(cMOFOrderPlacedSuccessfully, From), 0);
            // Editable again: the next click is served.
            ASSERT_TRUE(WaitEnabled(Button));
            QSet<int> Known;
            for (int I = 0; I < Account()->Positions->Count(); ++I)
                Known.insert(Account()->Positions->Pattern(I)->ID());
            QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center());
            EXPECT_TRUE(PumpUntil([&] { return !Row.IsOpen(); })) << Trace.mid(From).join('\n').toStdString();
            EXPECT_EQ(Requests(Row.Code) - Before, 2);
            if (Row.Code == 1066) {
                // Told at its own position's price.
                const Structure::TPosition* Own = nullptr;
                for (int I = 0; I < Account()->Positions->Count(); ++I)
                    if (!Known.contains(Account()->Positions->Pattern(I)->ID()))
                        Own = Account()->Positions->Pattern(I);
                ASSERT_NE(Own, nullptr);
                EXPECT_EQ(Noticed(NewOrderChecks::FormatS(cMOFPositionOpenedByPrice,
                                                          {FormatGeneral(Own->OpenPrice)}),
                                  From),
                          1)
                    << Trace.mid(From).join('\n').toStdString();
            }
            Pump(200);
            EXPECT_EQ(Requests(Row.Code) - Before, 2);
        }
}

// The window closes on its order's position between the presses of a triple click on its button,
// which lies over a row of the positions pane: the later presses reach nothing under it (no change
// window for the row), however the window system delivers them.
TEST_P(WindowWaits, TheClickAfterTheOneThatClosedTheWindowReachesNothingUnderIt) {
    ASSERT_TRUE(Session());
    ASSERT_TRUE(Rebuild([&] { return Grid()->RowCount() > 2; }));
    Main->Controls->ActionByName(QStringLiteral("ANewMarketOrder"))->trigger();
    QPointer<TNewOrderForm> W = NewOrder::Instance();
    ASSERT_TRUE(W);
    W->VolumeOrder->SetText(QStringLiteral("0.10"));
    ASSERT_TRUE(WaitEnabled(W->OpenOrderBtn));
    // The button over a positions row.
    const QPoint Row = Grid()->viewport()->mapToGlobal(CellCentre(Grid(), 2, 1));
    W->move(W->pos() + Row - W->OpenOrderBtn->mapToGlobal(W->OpenOrderBtn->rect().center()));
    ASSERT_EQ(W->OpenOrderBtn->mapToGlobal(W->OpenOrderBtn->rect().center()), Row);
    QWidget* Under = QApplication::widgetAt(Row);
    ASSERT_TRUE(Under && (Under == W->OpenOrderBtn || W->OpenOrderBtn->isAncestorOf(Under)));
    TClickSequence Clicks(Row);
    Clicks.Click(0, W);
    ASSERT_TRUE(PumpUntil([&] { return !NewOrder::Instance() || !NewOrder::Instance()->isVisible(); }));
    SavePicture(Main.get(), QStringLiteral("waits-new-order-closed-over-a-row"));
    Clicks.Click(150);
    Clicks.Click(300);
    Pump(100);
    EXPECT_TRUE(NewChangePositionForm.isNull() || !NewChangePositionForm->isVisible());
    EXPECT_TRUE(ChangePendingOrderForm.isNull() || !ChangePendingOrderForm->isVisible());
    EXPECT_EQ(Requests(1066), 1);
    // A later double click is the manager's again.
    TClickSequence Later(Row);
    Later.Click(0);
    Later.Click(150);
    EXPECT_TRUE(PumpUntil([] {
        return (!NewChangePositionForm.isNull() && NewChangePositionForm->isVisible()) ||
               (!ChangePendingOrderForm.isNull() && ChangePendingOrderForm->isVisible());
    }));
}

// Buy option after a muted request, a lost link and Esc, then opened and left again: Esc hides a
// dialog without closing it, and a hidden Buy option once stood in for every later one, so that it
// opened for no account until the program restarted. Each time it opens shown for the account.
TEST_P(WindowWaits, BuyOptionOpensAgainAfterALostLinkAndEsc) {
    ASSERT_TRUE(Session());
    TradeAroundTheClock();
    for (int Round = 0; Round < 4; ++Round) {
        SCOPED_TRACE(Round);
        Pane().BuyOptionItem->trigger();
        QPointer<TBuyOptionFrm> W = BuyOptionFrm;
        ASSERT_TRUE(W && W->isVisible()) << "Buy option did not open";
        EXPECT_EQ(W->TraderID(), AccountID);
        if (Round == 0) {
            // The first time it sends into silence and the link goes while it waits.
            ASSERT_TRUE(WaitEnabled(W->HighBtn));
            Peer->MuteRequests(2060, 1);
            QTest::mouseClick(W->HighBtn, Qt::LeftButton, {}, W->HighBtn->rect().center());
            EXPECT_TRUE(PumpUntil([&] { return Requests(2060) == 1; })) << "High sent nothing";
            Peer->DropLinks();
            EXPECT_TRUE(PumpUntil([&] { return W && !TRequestWait::IsWaitingWindow(W); }));
        }
        // Esc as the dialog takes it, or its plain hiding.
        if (Round % 2 == 0)
            QTest::keyClick(W->focusWidget() ? W->focusWidget() : W.data(), Qt::Key_Escape);
        else if (W)
            W->reject();
        Pump(100);
        EXPECT_FALSE(W && W->isVisible());
        EXPECT_FALSE(Main->Session().LockedWindows().IsLocked(WindowClass::TBuyOptionFrm));
    }
    EXPECT_EQ(Requests(2060), 1);
}

// A Buy option window left open through a lost link and the new login shows what it showed before:
// the new login sends the symbols before the accounts, and the sum's caption and levels come from
// the account's group.
TEST_P(WindowWaits, BuyOptionKeepsItsSumCaptionAndLevelsThroughANewLogin) {
    ASSERT_TRUE(Session());
    TradeAroundTheClock();
    Pane().BuyOptionItem->trigger();
    QPointer<TBuyOptionFrm> W = BuyOptionFrm;
    ASSERT_TRUE(W && W->isVisible()) << "Buy option did not open";
    auto Levels = [&] {
        QStringList Items;
        for (int I = 0; W && I < W->SumCmb->count(); ++I)
            Items << W->SumCmb->itemText(I);
        return Items;
    };
    const auto [Min, Max] = Peer->WithData([&](TDemoDataSet& D) {
        for (const TDemoAccount& A : D.Accounts)
            if (A.ID == AccountID)
                for (const TDemoGroup& G : D.Groups)
                    if (G.ID == A.GroupID)
                        return std::pair{G.MinOptionSum, G.MaxOptionSum};
        return std::pair{-1, -1};
    });
    const QString Caption = W->SumLbl->text();
    const QStringList Before = Levels();
    ASSERT_EQ(Caption.toStdString(),
              (cWCTOptionSum + QStringLiteral(" (%1 - %2):").arg(Min).arg(Max)).toStdString());
    ASSERT_EQ(Before.size(), 3);

    Peer->DropLinks();
    ASSERT_TRUE(NewLogin());
    Pump(1500);
    ASSERT_TRUE(W && W->isVisible()) << "Buy option did not live through the new login";
    EXPECT_EQ(W->SumLbl->text().toStdString(), Caption.toStdString());
    EXPECT_EQ(Levels().join(QLatin1Char(' ')).toStdString(), Before.join(QLatin1Char(' ')).toStdString());
    SavePicture(W, QStringLiteral("waits-buy-option-after-new-login"));
}
