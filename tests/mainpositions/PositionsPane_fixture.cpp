/*
 * Runs the console's main window against a demo peer in the same process and brings both to a
 * state a test can act on. LoginToDemo fills the peer's data and starts it, LogInTo opens the
 * window and waits for the accounts, and PickAccount then clicks an account and waits until the
 * pane shows its trades. Settings such as MoneyGroup, PeerLog and MoreData are read during
 * LoginToDemo and have no effect later. Replies are awaited with PumpUntil; whatever hangs on the
 * refresh timer needs Rebuild, which also moves the test clock.
 */
#include "mainpositions/PositionsPane_fixture.h"

#include "ClientLayer/LogUnit.h"
#include "NetworkLayer/Unit_Server.h"
#include "admin/Operations.h"
#include "connections/Connections.h"
#include "grids/PositionGridFill.h"
#include "grids/mrServerPagination.h"
#include "main/pages/AccountPages.h"
#include "main/pages/PageContext.h"
#include "main/pages/PositionsPane.h"
#include "main/parts/MainConnection.h"
#include "main/parts/MainMenus.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"
#include "model/Quote.h"
#include "model/Structure.h"
#include "model/Unit_QueryTypes_Options.h"
#include "platform/grid/StringGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

PositionsPaneTest::PositionsPaneTest() {
    // The link's threads log too: they must not wait for the main thread, which may be logging.
    SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
        // PickAccount takes the same lock to print these lines when the pane shows the wrong
        // account.
        std::lock_guard Hold(FLogLock);
        FLog << Caption + QStringLiteral(": ") + Text;
    });
}

PositionsPaneTest::~PositionsPaneTest() {
    // The window lets go of the link before the peer goes.
    Main.reset();
    // There is no peer when a test ended before LoginToDemo, as a skipped one does.
    if (Peer)
        Peer->Stop();
}

// The trades are added before the peer starts, so the console's first load already holds them.
// Gives false when the request log cannot be set or the login does not complete in time.
bool PositionsPaneTest::LoginToDemo() {
    Peer = std::make_unique<TDemoPeer>(DemoOptions);
    if (!PeerLogFile.isEmpty())
        Peer->SetLogFile(PeerLogFile);
    AccountID = Peer->WithData([this](TDemoDataSet& D) {
        TDemoAccount& A = D.Accounts.front();
        if (MoneyGroup) {
            A.GroupID = 4;
            // Margins above a thousand dollars, whatever leverage the account was dealt.
            A.Leverage = 100;
        }
        // Gives a copy of the symbol; the name must exist in the demo data, as the result of the
        // search is not checked.
        auto Symbol = [&D](const char* Name) { return *D.FindSymbol(QLatin1String(Name)); };
        const TDemoSymbol Euro = Symbol("EURUSD"), Pound = Symbol("GBPUSD"), Yen = Symbol("USDJPY");
        TDemoPosition P;
        P.Symbol = Euro.Name;
        P.Type = 105;
        P.Volume = 1.5;
        // A buy (105) opens at the Ask and closes at the Bid, so an opening price 0.0040 under the
        // present Ask is a profit as long as the spread is smaller.
        P.OpenPrice = Euro.Ask - 0.0040;
        P.OpenDate = D.StartTime() - 1;
        P.OpenContractSize = Euro.ContractSize;
        // Two points from the bid it closes at: within the symbol's stop level.
        P.TP = Euro.Bid + 0.00002;
        D.AddPosition(A, P);
        // P is used again for the next positions, so the take profit is cleared to leave it on the
        // first one alone.
        P.TP = 0;
        P.Type = 104;
        P.Volume = 0.3;
        P.OpenPrice = Euro.Bid + 0.0015;
        D.AddPosition(A, P);
        P.Symbol = Pound.Name;
        // Sold 0.0020 under the present Bid, so this position stands at a loss, whatever the
        // spread.
        P.OpenPrice = Pound.Bid - 0.0020;
        P.Volume = 2;
        D.AddPosition(A, P);
        TDemoOrder O;
        O.Symbol = Euro.Name;
        O.Kind = 100;
        O.Volume = 0.7;
        O.Price = Euro.Ask - 0.0100;
        O.OpenDate = D.StartTime() - 0.5;
        D.AddOrder(A, O);
        // The yen order keeps the volume of 0.7 and the opening date set for the euro one.
        O.Symbol = Yen.Name;
        O.Kind = 103;
        O.Price = Yen.Bid - 1.5;
        D.AddOrder(A, O);
        TDemoOptionPosition Option;
        // The option goes straight into the account's list, not through an Add call as the trades
        // above do, so its ID and account are filled in here.
        Option.ID = D.NextID();
        Option.AccountID = A.ID;
        Option.SettingName = QStringLiteral("Express EURUSD");
        Option.Symbol = Euro.Name;
        Option.OpenPrice = Euro.Bid;
        Option.OpenDate = D.StartTime();
        // Running by the peer's clock, which settles an option at its expiry.
        Option.ExpiryDate = NowAsDateTime() + 400;
        Option.InvestmentSum = 40;
        A.OptionPositions.push_back(Option);
        // Runs last, so a test's own additions find the fixture's trades in place and still
        // precede the start of the peer.
        if (MoreData)
            MoreData(D);
        return A.ID;
    });
    // One hour in milliseconds: no timed quote should move the prices between a test's reading and
    // its comparison.
    Peer->SetQuoteInterval(3600 * 1000);
    Peer->SetPlay(Play);
    // A test that counts logged requests would prove nothing without the log, so the login fails
    // here instead.
    if (!PeerLog.isEmpty() && !Peer->SetLogFile(PeerLog))
        return false;
    return LogInTo(Peer->Start());
}

// Needs Peer even though the port is passed in: under local paging the number of accounts to wait
// for comes from its data. The paging mode is set before the connection, since it decides what
// gets loaded.
bool PositionsPaneTest::LogInTo(int Port) {
    Create();
    Main->StartTimerTimer();
    Main->Session().LocalPagination = LocalPaging();
    Main->show();
    QApplication::setActiveWindow(Main.get());
    if (!ConnectToPeer(Port))
        return false;
    TConnectingSettings& Settings = Main->Session().Connections()->CurrentConnectingSettings;
    Settings.ManagerID = TDemoDataSet::cSuperManager;
    Settings.Password = TDemoDataSet::cPassword;
    Main->LinkState->OnConnectToServer();
    // Server paging loads only the accounts in view, so their total cannot be awaited; the end of
    // the page loading is awaited instead.
    if (!LocalPaging())
        return PumpUntil(
            [&] {
                return Main->Session().IsPaginationLoaded && !Main->Paging->ServerPaging()->IsDataLoading();
            },
            std::chrono::seconds(30));
    // Counted in the peer's data, so accounts added by MoreData are awaited too.
    const int Accounts = Peer->WithData([](TDemoDataSet& D) { return int(D.Accounts.size()); });
    return PumpUntil(
        [&] {
            return Main->Session().IsOnlineServerStatus() &&
                   Main->Session().Data->MainFilter()->Count() >= Accounts;
        },
        std::chrono::seconds(30));
}

// Tries up to 100 ticks, each with at most about 100 ms of real waiting, so a condition that never
// holds costs some ten seconds. The clock moves 1100 ms per tick for everything that runs by it: a
// notice shown for 1000 ms is gone after one.
bool PositionsPaneTest::Rebuild(const std::function<bool()>& Done) {
    // The refresh timer ticks while the test waits: a rebuild waits 1001 ms after the last one,
    // and a server page arrives between two ticks.
    for (int Tick = 0; Tick < 100; ++Tick) {
        Clock->Advance(1100);
        if (PumpUntil(Done, std::chrono::milliseconds(100)))
            return true;
    }
    return false;
}

// Goes through the real clicks of a user, one stage after another. Each stage that fails records
// its own reason and returns false, so a caller only has to assert the result.
bool PositionsPaneTest::PickAccount(int ID) {
    QTest::mouseClick(Main->BookmarksTabSet, Qt::LeftButton, {}, Main->BookmarksTabSet->tabRect(2).center());
    TStringGrid* Trade = Main->AccountPages->TradeGrid;
    if (!Rebuild([&] { return Trade->RowKeys().contains(ID); })) {
        ADD_FAILURE() << "account " << ID << " is not in the trade grid of " << Trade->RowKeys().size()
                      << " rows";
        return false;
    }
    // RowKeys starts at the first data row, while grid rows count the header: a key at index 4 is
    // grid row 5 and model row 4.
    const int Row = int(Trade->RowKeys().indexOf(ID)) + 1;
    Trade->scrollTo(Trade->model()->index(Row - 1, 0));
    QTest::mouseClick(Trade->viewport(), Qt::LeftButton, {}, CellCentre(Trade, 2, Row));
    if (Main->PageContext().CurrentTraderID() != ID) {
        ADD_FAILURE() << "the click chose account " << Main->PageContext().CurrentTraderID();
        return false;
    }
    // The quotes of the subscription have reached every symbol (a batch applies them and moves the
    // pane's rows at once).
    const Structure::TSymbols* Symbols = Main->Session().Data->Symbols();
    if (!PumpUntil([&] {
            for (int S = 0; S < Symbols->Count(); ++S)
                if (Symbols->At(S)->Bid() <= 0)
                    return false;
            return true;
        })) {
        ADD_FAILURE() << "the symbols have no quotes";
        return false;
    }
    // The pane takes over the chosen account at a rebuild, so it can lag behind the
    // CurrentTraderID checked above.
    if (!Rebuild([&] { return Pane().ShownTraderID() == ID; })) {
        std::lock_guard Hold(FLogLock);
        ADD_FAILURE() << "the pane shows account " << Pane().ShownTraderID() << " after "
                      << Main->Refresh->RebuildCounts.value(sPositions) << " rebuilds, queued "
                      << Main->Refresh->QueuedGrids().size() << " held " << Main->Refresh->IsRefreshHeld()
                      << " tab " << Main->ActiveTab() << "; log:\n"
                      << FLog.join(QLatin1Char('\n')).toStdString();
        return false;
    }
    // Under server paging the account's positions, orders and option positions follow its page:
    // the fixture's own trades are all there, and in the pane, before a test counts them.
    if (ID == AccountID) {
        const Structure::TTrader* T = Main->Session().Data->MainFilter()->GetTraderByID(ID);
        if (!T || !Rebuild([&] {
                // The fixture adds three positions, two orders and one option, so the grid has at
                // least six rows besides its header. The lower bounds leave room for trades from
                // MoreData.
                return T->Positions->Count() >= 3 && T->PendingOrders->Count() >= 2 &&
                       T->OptionPositions->Length() >= 1 &&
                       Grid()->RowCount() - 1 ==
                           T->Positions->Count() + T->PendingOrders->Count() + T->OptionPositions->Length();
            })) {
            ADD_FAILURE() << "the account's positions, orders and option positions did not arrive";
            return false;
        }
    }
    return true;
}

namespace {
// Each session frames the message for itself; one without a receive socket has nowhere to get it
// and is passed over.
void PushToEverySession(TDemoPeer& Peer, const TDemoMessage& Message) {
    for (const TPeerSessionPtr& Session : Peer.Server().Sessions())
        if (Session->HasReceiveSocket())
            Session->Push(Session->BlockFrame(Message.Code, Message.Block));
}
} // namespace

// Sends the account's positions as the peer's data holds them now, so change the data first: after
// RemovePosition the console learns of the closing from this push. The account must exist.
void PositionsPaneTest::PushPositions(int ID) {
    PushToEverySession(
        *Peer, Peer->WithData([ID](TDemoDataSet& D) { return D.AccountPositions(*D.FindAccount(ID)); }));
}

void PositionsPaneTest::PushOrders(int ID) {
    PushToEverySession(*Peer,
                       Peer->WithData([ID](TDemoDataSet& D) { return D.AccountOrders(*D.FindAccount(ID)); }));
}

TPositionsPane& PositionsPaneTest::Pane() {
    return *Main->PositionsPane;
}

TStringGrid* PositionsPaneTest::Grid() {
    return Main->PositionsPane->Grid();
}

TPositionsGridFill& PositionsPaneTest::Fill() {
    return *Pane().Fill();
}

// ARow counts the header as row 0. Scroll the row into view first, or the point may lie outside
// the viewport that is clicked.
QPoint PositionsPaneTest::CellCentre(TStringGrid* Grid, int ACol, int ARow) {
    return Grid->CellRect(ACol, ARow).center();
}

// The suffix keeps the two paging runs from writing over each other's picture:
// positions-new-order-refused and positions-new-order-refused-server.
void PositionsPaneTest::SaveShot(QWidget* Widget, const QString& Name) {
    SavePicture(Widget, QStringLiteral("positions-") + Name +
                            (LocalPaging() ? QString() : QStringLiteral("-server")));
}

// Looks the symbol up anew on each try, so it may also be called before the symbols have arrived.
bool PositionsPaneTest::QuoteOf(const QString& Name) {
    return PumpUntil([&] {
        const Structure::TSymbol* S = Main->Session().Data->Symbols()->GetSymbolByName(Name);
        return S && S->Bid() > 0;
    });
}

// Takes the first deposit with a status from 0 to 2, opens the operations window for its account
// and loads, until the console's own data holds that deposit. Gives the account and deposit IDs,
// or -1 for both when no deposit fits or a step fails. It does not close the window itself.
std::pair<int, int> PositionsPaneTest::LoadedDeposit() {
    const auto [Account, Deposit] = Peer->WithData([](TDemoDataSet& D) {
        for (const TDemoAccount& A : D.Accounts)
            for (const TDemoDeposit& Dep : A.Deposits)
                if (Dep.Status >= 0 && Dep.Status <= 2)
                    return std::pair{A.ID, Dep.ID};
        return std::pair{-1, -1};
    });
    if (Deposit < 0)
        return {-1, -1};
    Main->PageContext().SetCurrentTraderID(Account);
    Main->Menus->AClientOperation->trigger();
    if (!OperationsForm)
        return {-1, -1};
    OperationsForm->LoadBtn->click();
    if (!PumpUntil([&] { return Main->Session().Data->DepositByID(Deposit) != nullptr; }))
        return {-1, -1};
    return {Account, Deposit};
}
