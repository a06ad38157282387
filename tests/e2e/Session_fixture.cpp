/*
 * Runs a console session inside a test process: an injected clock, a main window that acts on the
 * link, and a session object joining both to the dispatchers and a demo peer. A request leaves
 * through the link, its answer goes to the dispatchers, and these call the main window, whose
 * counters tell a waiting test how far the session has come. Code that may run on another thread
 * posts its work to the main thread instead of waiting for it. At the end the window is detached
 * first, then the link goes, then the session's own peer.
 */
#include "e2e/Session_fixture.h"

#include "NetworkLayer/EventPump.h"
#include "NetworkLayer/ThreadedSymbolsList.h"
#include "model/GroupLinks.h"
#include "model/nlSymbolsList.h"
#include "platform/MainThreadCall.h"

#include <algorithm>

// --- The injected clock ---

void TSessionClock::Add(int DelayMs, int PeriodMs, std::function<void()> Action) {
    // Due counts from the clock's present time, so a timer added by a running action counts from
    // that action's due time, not from the end of the Advance around it.
    FTimers.push_back({FNow + DelayMs, PeriodMs, ++FOrder, std::move(Action)});
}

void TSessionClock::Advance(int Ms) {
    const int64_t end = FNow + Ms;
    for (;;) {
        // The earliest due time wins, and equal times run in the order they were added. The search
        // starts afresh each round because the last action may have added timers, and one that
        // falls due by the end still runs in this call.
        const auto due =
            std::min_element(FTimers.begin(), FTimers.end(), [](const TTimer& A, const TTimer& B) {
                return A.Due != B.Due ? A.Due < B.Due : A.Order < B.Order;
            });
        if (due == FTimers.end() || due->Due > end)
            break;
        FNow = due->Due;
        // The timer is settled before it runs: its action may add timers.
        std::function<void()> action = due->Action;
        // A periodic timer steps from its due time, not from the end of the advance, so it does
        // not drift: with a period of 15000, Advance(40000) from 0 runs it at 15000 and 30000 and
        // leaves it due at 45000. The new order number puts it behind timers already waiting for
        // the same time.
        if (due->Period > 0) {
            due->Due += due->Period;
            due->Order = ++FOrder;
        } else {
            FTimers.erase(due);
        }
        action();
    }
    FNow = end;
}

TServerMessages::TScheduler TSessionClock::Scheduler() {
    // The returned function keeps a plain pointer to this clock, so it may be called only while
    // the clock lives.
    return [this](int DelayMs, std::function<void()> Action) { After(DelayMs, std::move(Action)); };
}

// --- The main window ---

void TSessionMainForm::DisconnectServer() {
    Calls << "DisconnectServer";
    // After the current handler: the request thread that called it waits for it to return, and
    // disconnecting stops that thread.
    QMetaObject::invokeMethod(
        &FContext,
        [this] {
            // Looked at when the posted call runs, not when it was posted: the session may have
            // detached the link in between.
            if (FLink)
                FLink->Disconnect();
        },
        Qt::QueuedConnection);
}

void TSessionMainForm::SubscribeToAllSymbols() {
    Calls << "SubscribeToAllSymbols";
    ++Subscriptions;
    // The call is recorded and counted even without a link; only the request is left out.
    if (!FLink || !FMessages)
        return;
    TThreadedSymbolsList names;
    if (const auto list = nlSymbolsList::SymbolsList())
        for (const QString& name : list->GetSymbolsNamesList())
            names.Add(name);
    SubscribedNames = names.AsArray();
    FLink->SubscriptionToSymbols(names, FMessages->AnswerHandler());
}

void TSessionMainForm::AllLinkTraderGroup(bool IsRelink) {
    TRecordingMainForm::AllLinkTraderGroup(IsRelink);
    Structure::LinkAllAccountsToGroups(*Data->MainFilter(), *Data->Groups(), ArchivedTraders, ArchivedGroups,
                                       IsRelink);
}

void TSessionMainForm::LinkTraderGroups(const QList<int>& IDs) {
    TRecordingMainForm::LinkTraderGroups(IDs);
    Structure::LinkAccountsToGroups(*Data->MainFilter(), *Data->Groups(), IDs);
}

void TSessionMainForm::LinkDisconnected() {
    QMetaObject::invokeMethod(
        &FContext,
        [this] {
            // Counter and call list change only in the posted call, so tests read them on the main
            // thread without a lock.
            ++Disconnects;
            Calls << "LinkDisconnected";
        },
        Qt::QueuedConnection);
}

void TSessionMainForm::RefreshOnMessage(int Code) {
    TRecordingMainForm::RefreshOnMessage(Code);
    ++FHandled[Code];
}

// --- The session ---

TConsoleSession::TConsoleSession(const TDemoOptions& Options, int QuoteIntervalMs)
    : FOwnPeer(std::make_unique<TDemoPeer>(Options)), Peer(*FOwnPeer) {
    // The interval is set before the peer starts, and Start gives the port the link is to use.
    Peer.SetQuoteInterval(QuoteIntervalMs);
    Open(Peer.Start());
}

TConsoleSession::TConsoleSession(TDemoPeer& SharedPeer) : Peer(SharedPeer) {
    // FOwnPeer stays empty here, which is how the destructor knows to leave a shared peer running.
    Open(Peer.Port());
}

TConsoleSession::TConsoleSession(int Port)
    : FOwnPeer(std::make_unique<TDemoPeer>(TDemoOptions{.Seed = 1, .Accounts = 0, .PositionsPerAccount = 0})),
      Peer(*FOwnPeer) {
    Open(Port);
}

void TConsoleSession::Open(int Port) {
    TestApp();
    ResumeMainThreadCalls();
    Messages.SetScheduler(Clock.Scheduler());
    Link = std::make_unique<TServerInterAction>(QStringLiteral("127.0.0.1"), Port, true, true, true);
    TListenLimits limits;
    limits.JournalFolder = FJournal.path();
    Link->SetListenLimits(limits);
    // The dispatcher's handler is fetched once and kept in the lambda, while QuoteSeen is read
    // anew for every quote. The dispatcher goes first, so an observer finds the quote already
    // handed over.
    TOnKELMQuoteEvent quotes = [this, dispatch = Messages.QuoteHandler()](TReceiver* Sender,
                                                                          const TKELMQuote& Q) {
        dispatch(Sender, Q);
        if (QuoteSeen)
            QuoteSeen(Q);
    };
    Link->InitEventHandlers([](TReceiver*) {}, [this](TReceiver*) { Main.LinkDisconnected(); }, quotes,
                            Messages.MessageHandler(), Messages.JournalFileHandler());
    Main.Attach(Link.get(), &Messages);
}

// The link is reset by hand because FJournal and FAnswers are declared after it and would
// otherwise be destroyed first, while its threads could still use the journal folder or write into
// an answer.
TConsoleSession::~TConsoleSession() {
    Main.Attach(nullptr, nullptr);
    Link.reset(); // joins the link's threads before the dispatchers and the main window go
    if (FOwnPeer)
        FOwnPeer->Stop();
}

void TConsoleSession::Connect() {
    Link->Connect(5000);
}

void TConsoleSession::SendLogin(int Manager, const QString& Password) {
    Main.UserID = Manager;
    Main.UserPassword = Password;
    Link->Authorize(Manager, Password, Messages.AnswerHandler());
}

bool TConsoleSession::LoginAndLoad(int Manager, std::chrono::milliseconds Limit) {
    // The counts are taken before the login, so a second load in the same session waits for new
    // events: after one load Subscriptions is 1, and the next wait needs 2.
    const int subscriptions = Main.Subscriptions;
    const int subscribed = Main.Handled(2077);
    const int lastQuotes = Main.Handled(2029);
    SendLogin(Manager, TDemoDataSet::cPassword);
    return PumpUntil(
        [&] {
            return Main.Subscriptions > subscriptions && Main.Handled(2077) > subscribed &&
                   Main.Handled(2029) > lastQuotes;
        },
        Limit);
}

TSessionAnswer&
TConsoleSession::Send(const std::function<void(TServerInterAction&, TRequestAnswerHandler)>& Request) {
    // Each answer is allocated on its own, so the handler's pointer and the returned reference
    // stay valid while the vector grows, until the session ends.
    FAnswers.push_back(std::make_unique<TSessionAnswer>());
    TSessionAnswer* answer = FAnswers.back().get();
    Request(*Link, [this, answer](TBaseMessage* R, TBaseMessage* A, TRequestResult Result) {
        answer->Result = Result;
        answer->AnswerCode = A ? A->MessageCode : 0;
        // Done tells that the outcome is recorded; the dispatcher gets the answer only after that.
        answer->Done = true;
        Messages.OnServerAnswer(R, A, Result);
    });
    return *answer;
}

void TConsoleSession::StartPings() {
    // The first ping falls due one full interval after this call, not at once. A second call would
    // add a second loop beside the first.
    Clock.Every(cPingIntervalMs, [this] {
        Pings.push_back(&Send([](TServerInterAction& L, TRequestAnswerHandler H) { L.Ping(std::move(H)); }));
    });
}

// --- What arrived ---

TSessionContents ModelContents(const Structure::TData& Data) {
    TSessionContents c;
    const Structure::TMainFilter* main = Data.MainFilter();
    for (int i = 0; i < main->Count(); ++i) {
        const Structure::TTrader* trader = main->GetTrader(i);
        // Empty slots of the filter are skipped, and an account without a position list simply
        // adds no positions.
        if (!trader)
            continue;
        c.Accounts.push_back(trader->ID());
        if (trader->Positions)
            trader->Positions->ForEach([&](Structure::TPosition* P) { c.Positions.push_back(P->ID()); });
        trader->PendingOrders->ForEach([&](Structure::TPendingOrder* O) { c.Orders.push_back(O->ID()); });
    }
    for (int i = 0; i < Data.Symbols()->Count(); ++i)
        c.Symbols << Data.Symbols()->At(i)->SymbolName();
    c.Sort();
    return c;
}

TSessionContents PeerContents(TDemoPeer& Peer) {
    // The IDs are copied and sorted inside the callback and returned by value, so comparing them
    // later does not touch the peer's data.
    return Peer.WithData([](TDemoDataSet& D) {
        TSessionContents c;
        for (const TDemoAccount& a : D.Accounts) {
            c.Accounts.push_back(a.ID);
            for (const TDemoPosition& p : a.Positions)
                c.Positions.push_back(p.ID);
            for (const TDemoOrder& o : a.Orders)
                c.Orders.push_back(o.ID);
        }
        for (const TDemoSymbol& s : D.Symbols)
            c.Symbols << s.Name;
        c.Sort();
        return c;
    });
}

void TSessionContents::Sort() {
    // Sorting makes the comparison independent of load order but keeps duplicates, so a record
    // held twice still shows as a difference. Which account a position belongs to is not part of
    // it.
    std::sort(Accounts.begin(), Accounts.end());
    std::sort(Positions.begin(), Positions.end());
    std::sort(Orders.begin(), Orders.end());
    Symbols.sort();
}
