#pragma once

// The demo trade server: the scripted peer answering every request of the catalogue from a demo
// data set, keeping that data consistent and pushing what a real server pushes, with quotes that
// move every QuoteIntervalMs. Loopback only. See DemoPeer.cpp for the login sequence it follows.

#include "DemoDataSet.h"
#include "DemoPeer_Reports.h"
#include "KelmTestServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

// The demo's closed option deals, made from its accounts and option settings (DemoPeer_RiskDesk.cpp);
// the risk desk's records are made from them.
std::vector<TDemoOptionDeal> DemoRiskDeskDeals(const TDemoDataSet& Data);
// The answer to a risk desk request (1120, 1121, 1122) for the manager; none for other codes.
std::optional<TDemoMessage> DemoRiskDeskAnswer(const TDemoDataSet& Data, const TDemoManager& Manager,
                                               const TBaseMessage& Request);

// Applies the changes of a symbol list update (1147) to the data set; the result byte (DemoPeer_SymbolList.cpp).
uint8_t DemoApplySymbolList(TDemoDataSet& Data, const TBaseMessage& Request, bool SuperManager);

// What the peer plays, each on its own switch, of what a server may do: the order and timing of
// what it sends and the clocks of its quotes and of its time message. The default is a plain server:
// every record in the order it holds them, the requester's messages right after the result, quotes
// and the server time on the trade clock.
struct TDemoPlay {
    // The records of an account's listings (positions 16, pending orders 18, option positions 112)
    // go out last first.
    bool ReversedRecords = false;
    // The requester's own messages of a trading request (its account's listing; a close's result)
    // against the request's result. At once: right after it, on the other socket, so the two race.
    // First: the messages go at once and the result ListingGapMs later (or AnswerLateMs, when
    // longer). Last: the messages go ListingGapMs after the result.
    enum TListing { lsAtOnce, lsFirst, lsLast };
    TListing Listing = lsAtOnce;
    int ListingGapMs = 300;
    // The result of a trading request comes this much after the request was carried out (with
    // Listing first, the listing still goes at once: a result past the client's read time-out
    // while its listing came in time).
    int AnswerLateMs = 0;
    // A close lists the account's positions (16) before its close result (78).
    bool PositionsBeforeCloseResult = false;
    // Quote times run this many seconds ahead of the trade clock (open dates, server time);
    // negative: behind.
    int QuoteClockOffsetS = 0;
    // The server's date and time (message 11) runs this many seconds ahead of the trade clock;
    // negative: behind.
    int TimeClockOffsetS = 0;
    // No time message (11) at login; asked for (2064), the time is still answered.
    bool NoTimeMessage = false;
    // The requester's link drops once a trading request was carried out, where its result would go:
    // no result byte, none of its own messages. The change stays, and every other session that sees
    // the account gets its messages.
    bool DropBeforeResult = false;
    // The requester's link drops ListingGapMs after a trading request's result (and answer), in
    // place of the messages that would follow it (the listing 16, 18 or 112, a close's result 78).
    // What the play sends before the result (Listing first) has gone already. DropBeforeResult,
    // when also on, comes first.
    bool DropBeforeListing = false;
    // A listing of positions (2014) is taken as the account stands, then another party opens a
    // position of Symbol, Type (105 buy, 104 sell) and Volume on the account, pushed (16, then 18)
    // to every session that sees it, the requester's too; the answer, the listing taken before,
    // goes ListingGapMs after that push. A listing of orders (2015) is answered as usual.
    struct TStaleListing {
        bool On = false;
        QString Symbol;
        int Type = 105;
        double Volume = 0;
    };
    TStaleListing StaleListing;
    // "Query processing": a request of the trading windows (1066, 1067, 1039, 1125, 2008, 2009,
    // 2060) is answered with result 176 and nothing else. QueryProcessingMs after that result went,
    // the peer carries it out (every other session that sees the account gets its messages then)
    // and pushes the requester the deferred result, message 43 (value 0 the result byte, value 1
    // the request's code), and its own messages (the listing 16, 18 or 112, a close's result 78)
    // DeferredListingGapMs after the 43, made from the account as it stands when they go. A
    // request refused as told (RefuseRequests) gets the 176
    // all the same and its refusal as the 43, carried out never. The other plays act on the
    // deferred part: DropBeforeResult drops the link where the 43 would go, DropBeforeListing
    // DeferredListingGapMs after it instead of the messages; Listing first sends the messages when
    // the request is carried out and the 43 ListingGapMs later; AnswerLateMs delays the 176.
    bool QueryProcessing = false;
    int QueryProcessingMs = 1000;
    int DeferredListingGapMs = 1500;
    // "Query processing" for requests of any code (the money requests, the editors', any other),
    // each code with the time after which it is carried out, as QueryProcessing plays it; with
    // QueryProcessing on as well, the trading windows' codes not named here keep QueryProcessingMs.
    std::map<int, int> QueryProcessingCodes;
    // Requests in the server's hands come back last first: one answered 176 waits for the next
    // request of its code (from any session, for any account; at most cLoneDeferredMs), which is
    // carried out and told (43 and messages) first; the earlier one follows, its own time later.
    bool DeferredLastFirst = false;
    // A request in the server's hands is refused, never carried out: its 43 carries this result
    // (for example 166 "Not enough money"), for the requests of DeferredRefusalAccount only (0:
    // every account). 0: off.
    uint8_t DeferredRefusal = 0;
    int DeferredRefusalAccount = 0;
    // The deferred result comes before its 176: the request is dealt with at once, its 43 goes on
    // the receive socket, the 176 on the query socket ListingGapMs later, and the requester's
    // messages DeferredListingGapMs after the 176.
    bool DeferredResultFirst = false;
    // Above 0: the requester's link drops (both sockets) this long after its 176; the request is
    // carried out all the same at its time, its messages going to the sessions that see the account
    // then (a console logged in again among them), its 43 to none.
    int DropAfterQueryProcessingMs = 0;
    // Every deferred result (43) is pushed twice, the second right after the first.
    bool DeferredTwice = false;
    // Above 0: every deferred result (43) pushed at its request's time (not one DeferredResultFirst
    // sends ahead of its 176) is pushed once more, to the same sessions, this long after the next 176
    // of its request's code (from any session, for any account) went; the log has a line
    // "again CODE [...] -> RESULT" then.
    int DeferredAgainAfterNextMs = 0;
    // The Nth request taken into the server's hands (counted from the SetPlay that set this, 1 the
    // first) is refused in its 43 with DeferredRefusedNthResult, carried out never; the others are
    // dealt with as usual. 0: off.
    int DeferredRefusedNth = 0;
    uint8_t DeferredRefusedNthResult = 166;
    // The 43 of a request in the server's hands tells the contrary of what the peer did: with a
    // refusal (for example 166), the request is carried out and its messages pushed, its 43 that
    // refusal; with success (162), the request is not carried out (no message) and its 43 success.
    // 0: off.
    uint8_t ContraryDeferredResult = 0;
    // A close in the server's hands (1039, or a 1066 that closes) whose position another party closes
    // first: when its time comes the position is closed in full at the market, as by another
    // manager, and the account's positions and orders are pushed (16, then 18) to every session that
    // sees it, the requester's too; then the held close is dealt with: its position no longer there,
    // it is refused as any such close (170), and so is its 43.
    bool ClosedFirstByAnother = false;
    // Every 43 goes to every session of the requester's manager logged in when it is told, not only
    // to the requester's (a console logged in again after a lost link gets the 43 of a request its
    // old session sent).
    bool DeferredToManagerSessions = false;
    // The 176 goes with the link: the requester's link drops (both sockets, no result) where it
    // would go; the request is carried out at its time all the same, its messages going to the
    // sessions that see the account then, its 43 to the sessions of the requester's manager logged
    // in then (a console logged in again).
    bool QueryProcessingLost = false;
    // A market order (1066, also at the manager's own price) fills this share of the volume asked,
    // cut down to hundredths of a lot: 0.5 opens 0.05 lots of an order of 0.1. An order too small
    // to part (0.01 lot) fills whole, and so does every order outside (0, 1).
    double FillVolume = 1;
    // A new pending order (1067) is placed and half of it (cut down to hundredths of a lot) fills at
    // once: the account lists the order with the rest of its volume (and amount) and a position of
    // the filled half that carries the order's ID, at the order's price, pushed as a fill is (16,
    // then 18). An order of 0.01 lot fills whole: the order goes, its position stays.
    bool HalfFillPending = false;
    // A market order (1066 that opens) is not carried out: the requester's link drops (both sockets,
    // no result) and another party opens on the account a position of the same symbol, side and
    // volume (the lots of a group that trades in money) at the market, pushed (16, then 18) to
    // every other session that sees the account; a reload after the reconnect lists it.
    bool TwinWhileDown = false;
    // A close (1039, or 1066 that closes) carries out this share of the volume asked, cut down to
    // hundredths of a lot (0.5 closes 1 lot of a full close of 2): the position stays with the rest.
    // A share too small to part closes what was asked, and so does every share outside (0, 1).
    double PartClose = 1;
    // The first login (2001) of a manager after the peer dropped that manager's logged-in link is
    // refused with this result byte (0: none); the login after it goes as usual.
    int RefuseRelogin = 0;
};

class TDemoPeer {
public:
    // Result bytes of the refusals the peer gives.
    static constexpr uint8_t cSuccess = 162;
    static constexpr uint8_t cUnknownRequest = 161; // "Message is wrong": no such request
    static constexpr uint8_t cWrongMessage = 161;   // the same result: a value outside its range
    static constexpr uint8_t cWrongPassword = 167;
    static constexpr uint8_t cForbidden = 170; // not logged in, or no such record
    static constexpr uint8_t cNoRight = 172;   // the manager lacks the right
    // Records per pushed message of the initial load, so each frame stays far below the link's
    // 2,000,000-byte limit for the receive socket.
    static constexpr int cAccountsPerMessage = 2000;
    static constexpr int cRecordsPerMessage = 5000;
    // How long a request in the server's hands waits for a later one of its code under
    // DeferredLastFirst before it is dealt with alone.
    static constexpr int cLoneDeferredMs = 30000;

    explicit TDemoPeer(const TDemoOptions& Options = {}, bool UseCrypting = true);
    ~TDemoPeer();
    TDemoPeer(const TDemoPeer&) = delete;
    TDemoPeer& operator=(const TDemoPeer&) = delete;

    // Listens on 127.0.0.1 (0: a free port) and starts the quotes; returns the port.
    int Start(int Port = 0);
    void Stop();
    int Port() const { return FServer.Port(); }

    // One line per request (code, values, result) into the file; empty: no log. Before Start.
    bool SetLogFile(const QString& Path);
    // A request that breaks the request table (DemoRequestRules.h) is refused, logged as
    // malformed and, when the environment names a file in KELM_PEER_MALFORMED_LOG, written there
    // too: the tests' shared check fails the test that caused it. A test of the peer's own
    // refusals calls ExpectMalformed first, so that they stay out of that file (and false after).
    void ExpectMalformed(bool Expect = true) { FExpectMalformed = Expect; }
    int MalformedRequests() const { return FMalformed.load(); }
    // Time between two quote rounds (250 ms); before Start.
    void SetQuoteInterval(int Ms) { FQuoteIntervalMs = Ms; }
    // Quotes go to Sink (a quote proxy) instead of the link: every symbol's quote, each round.
    // Before Start.
    void SetQuoteSink(std::function<void(const QList<TKELMQuote>& Quotes)> Sink) { FQuoteSink = std::move(Sink); }
    // A feed that is late for one symbol: its quotes are held back (from the rounds and from the
    // quotes a client asks for) until ReleaseQuotes, which pushes its quote as it stands then. Any thread.
    void HoldQuotes(const QString& Symbol);
    void ReleaseQuotes(const QString& Symbol);

    // Closes the sockets of every client, as a server that drops its clients.
    void DropLinks();
    // Drops every link DelayMs from now, as a server restarting after it reloaded its symbol list
    // (DemoPeer_SymbolList.cpp). Any thread.
    void RestartSoon(int DelayMs);
    // Sessions logged in and not dropped.
    int LoggedInSessions();
    // Initial loads completed (all frames written) since Start.
    int InitialLoadsSent() const { return FLoadsSent.load(); }

    // What the peer does with every request of one code (DemoPeer_Link.cpp), for tests of refusals
    // and of answers that never come. A refused request gets the result byte Result and nothing
    // else; an unanswered one gets the success byte (so the link stays in step) and nothing after
    // it: no answer frame, no pushed message. Neither is carried out: the data set does not change.
    // Times: how many requests of the code the rule serves (-1: every one). Any time, any thread.
    // A request whose answer comes on the query socket after its result still ends in the link's
    // own wait for that answer running out.
    void RefuseRequests(int Code, uint8_t Result, int Times = -1);
    // As RefuseRequests, the result byte only DelayMs after the request came.
    void RefuseLater(int Code, uint8_t Result, int DelayMs, int Times = -1);
    void DropRequests(int Code, int Times = -1);
    // A muted request gets nothing at all: no result byte, no answer, no message (true silence:
    // the client's own read time-out ends its wait). Not carried out.
    void MuteRequests(int Code, int Times = -1);
    // Requests of the code are carried out (and their messages pushed) at once, but their result
    // comes only DelayMs later: an answer the client may give up waiting for.
    void DelayAnswers(int Code, int DelayMs, int Times = -1);
    // The code is served as usual again.
    void ServeRequests(int Code);
    // What the peer plays from the next request and quote on (TDemoPlay). Any time, any thread.
    void SetPlay(const TDemoPlay& Play);
    TDemoPlay Play();
    // Orders and delays the requester's reply of a trading request (its result and the messages
    // pushed to it) as Play says; a test's own script of a request may take it too.
    static void Arrange(TPeerReply& Reply, const TDemoPlay& Play);
    // Fills the pending orders the quotes have reached (DemoPeer_Orders.cpp); each quote round
    // runs it, and a test that moved the quotes itself may too. Any thread.
    void FillCrossedOrders();
    // A position the account gets from elsewhere (another manager's order, or with ForCopyTrading
    // the account's copy trading, whose position value 8 of message 16 names): added to the data set
    // and pushed, with the account's orders, to every session that sees the account. Its ID (-1: no
    // such account or symbol). Any thread.
    int OpenPositionElsewhere(int AccountID, const QString& Symbol, int Type, double Volume,
                              bool ForCopyTrading = false);
    // The IDs of the positions StaleListing opened, oldest first. Any thread.
    std::vector<int> StaleListingTwins();
    // The IDs of the positions TwinWhileDown opened, oldest first. Any thread.
    std::vector<int> TwinsWhileDown();
    // The IDs of the positions ClosedFirstByAnother closed, oldest first. Any thread.
    std::vector<int> ClosedByAnother();
    // Settles the option positions whose expiry has come by the peer's clock, at the symbol's bid
    // (DemoPeer_Orders.cpp): each becomes a closed option deal, and every session that sees the
    // account gets its option positions (message 112, with its sums) and its option deals (113).
    // Each quote round runs it. Any thread.
    void SettleExpiredOptions();

    // Reads or changes the data set under the peer's lock.
    template <class F> auto WithData(F Function) {
        std::lock_guard<std::mutex> guard(FLock);
        return Function(FData);
    }

    TKelmTestServer& Server() { return FServer; }

private:
    struct TSessionState {
        int ManagerID = 0;
        bool Dropped = false;
        std::set<QString> Subscribed;
    };
    struct TContext;
    using TOutbox = std::vector<std::pair<TPeerSessionPtr, QByteArray>>;
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };

    struct TRequestRule {
        bool Refuse = true; // false: unanswered
        uint8_t Result = cSuccess;
        int Times = -1;
        int DelayMs = 0; // above 0: carried out, the result delayed
        bool Mute = false; // unanswered without even the result byte
    };

    TPeerReply Handle(TPeerSession& Session, const TBaseMessage& Request);
    uint8_t Dispatch(TContext& C);
    uint8_t Trading(TContext& C);
    // The requests Trading serves: their replies are arranged by the play.
    static bool TradingRequest(int Code);

    // The plays of the link (DemoPeer_Link.cpp).
    // The rule for the code, counted as served; none when the code is served as usual (FLock).
    std::optional<TRequestRule> TakeRule(int Code);
    // What a rule of RefuseRequests and its kin makes of the request: the reply when the rule
    // answers it alone (Guard released); else none, with the result's delay or, for a request the
    // play defers (Deferred), the refusal its deferred result carries (FLock held by Guard).
    std::optional<TPeerReply> ToldReply(const TBaseMessage& Request, bool Deferred,
                                        std::unique_lock<std::mutex>& Guard, int& DelayMs,
                                        std::optional<uint8_t>& Refusal);
    // StaleListing: opens another party's position on the listed account, queued in Twin, and
    // holds the answer back ListingGapMs (FLock held).
    void OpenStaleListingTwin(TContext& C, TOutbox& Twin);
    // TwinWhileDown: the requester's link drops, a market order of Type and Volume is not carried
    // out and another party opens it on the account instead (FLock held).
    uint8_t DropForTwin(TContext& C, TDemoAccount& A, const TDemoSymbol& S, int Type, double Volume);
    // RefuseRelogin: whether this login of the manager is the first since the peer dropped one of
    // its logged-in links; those drops then count as answered (FLock held).
    bool RefusesRelogin(int ManagerID);

    // The plays of a request in the server's hands and of one carried out in part (DemoPeer_Held.cpp).
    // The requests of the trading windows, which QueryProcessing defers.
    static bool DeferredRequest(int Code);
    // The time after which the play carries out a request of the code it answers "Query
    // processing"; none when it answers it as usual (FLock held).
    std::optional<int> DeferredDelay(int Code) const;
    // The account a request acts on, as far as the peer tells (0: none), for the plays of one
    // account (FLock held).
    int RequestAccount(const TBaseMessage& Request);
    // A request in the server's hands, and what becomes of it.
    struct TDeferred;
    struct TDealt;
    struct TDeferredPair;
    // Carries out (or refuses) a request answered "Query processing" and pushes the other
    // sessions their messages; the 43 and the requester's own messages are left to the caller.
    TDealt Deal(const TDeferred& Job);
    // Sends the requester its messages of a request dealt with, made anew from the data set.
    void PushOwn(const TDeferred& Job, const TDealt& Dealt);
    // Pushes the request's 43: to the requester, or to its manager's sessions of the time.
    void PushResult43(const TDeferred& Job, const TDealt& Dealt);
    // A 176 of Code went: the 43s waiting for it (DeferredAgainAfterNextMs) go once more.
    void PushAgainAfter176(int Code);
    // Answers a request the play defers "Query processing" (176) and leaves it in the server's
    // hands for DeferredMs, or deals with it at once under DeferredResultFirst; Refusal: the refusal
    // as told its deferred result carries (FLock held by Guard, released).
    TPeerReply HoldRequest(TContext& C, std::unique_lock<std::mutex>& Guard, int DeferredMs, int DelayMs,
                           std::optional<uint8_t> Refusal);
    // Carries out a request answered "Query processing" once its time came (or refuses it), and
    // sends the requester its deferred result and messages as the play says.
    void CarryOutLater(std::shared_ptr<TDeferred> Job);
    // The volume a market order fills (FillVolume) and a close carries out (PartClose) of Volume
    // (FLock held).
    double PlayedFillVolume(double Volume) const;
    double PlayedCloseVolume(double Volume) const;
    // ClosedFirstByAnother: the position a held close acts on is closed first by another party,
    // pushed in Out (FLock held).
    void CloseFirstByAnother(const TBaseMessage& Request, TOutbox& Out);
    // HalfFillPending: half of the order just placed fills at once (FLock held).
    void HalfFill(TContext& C, TDemoAccount& A, TDemoOrder& Placed, const TDemoSymbol& S, bool InMoney);

    // Runs Job on a thread of its own, joined at Stop.
    void StartWorker(std::function<void()> Job);
    // Waits Ms; false when the peer stops meanwhile.
    bool Sleep(int Ms);
    uint8_t Accounts(TContext& C);
    uint8_t Administration(TContext& C);
    uint8_t References(TContext& C);
    uint8_t Money(TContext& C);
    uint8_t Lists(TContext& C);
    uint8_t Paging(TContext& C);
    // The messages of the initial load, in order (DemoPeer.cpp says which).
    std::vector<TDemoMessage> InitialLoad(const TDemoManager& Manager, bool LocalPaging, bool ReferenceData);
    void StartLoad(const TPeerSessionPtr& Session, const TDemoManager& Manager, bool LocalPaging,
                   bool ReferenceData);
    void QuoteLoop();
    void PushQuotes(const std::vector<QString>& Names);
    // A symbol's quote as it goes out: its time on the quote clock (FLock held).
    TKELMQuote QuoteOut(const TDemoSymbol& Symbol, double TradeTime) const;
    // The server's date and time (message 11) as it goes out: on the time clock (FLock held).
    TDemoMessage ServerTimeOut() const;

    void Log(const TBaseMessage& Request, uint8_t Result, const char* Note = nullptr);
    void Log(const TBaseMessage& Request, uint8_t Result, const QString& Note);
    // One line: Head (empty, or "deferred" for a request carried out after its "Query processing"),
    // the request's code and values, what it got ("none": no result) and the note.
    void LogLine(const QString& Head, const TBaseMessage& Request, const QString& Result,
                 const QString& Note);
    // Counts a malformed request, reports it to the tests' check and gives its log note.
    QString Malformed(const TBaseMessage& Request, int Index, const QString& Rule);
    TPeerSessionPtr Shared(TPeerSession* Session);
    // Queues First and Second, as one push, for every logged-in session whose manager sees the
    // group (FLock held).
    void QueueForGroup(int GroupID, const TDemoMessage& First, const TDemoMessage& Second, TOutbox& Out);
    // Pushes what was queued (FLock not held); a session that cannot take it counts as dropped.
    void PushOutbox(const TOutbox& Out);
    // A position opened on the account by another party, queued with the account's positions and
    // orders for every session that sees it; its ID (FLock held).
    int OpenElsewhere(TDemoAccount& Account, const TDemoSymbol& Symbol, int Type, double Volume,
                      bool ForCopyTrading, TOutbox& Out);

    TKelmTestServer FServer;
    std::mutex FLock; // the data set and the session states
    TDemoDataSet FData;
    TDemoReports FReports; // option deals and executed orders of the account reports
    std::map<TPeerSession*, TSessionState> FStates;
    std::map<int, TRequestRule> FRules;
    TDemoPlay FPlay;
    std::vector<int> FStaleListingTwins;
    std::vector<int> FTwinsWhileDown;
    std::vector<int> FClosedByAnother;
    // The requests taken into the server's hands since the play was set (DeferredRefusedNth).
    int FHeldTaken = 0;
    // Under DeferredAgainAfterNextMs, per request code, the 43s pushed that go once more after the
    // next 176 of their code (FLock).
    struct TAgain43 {
        TPeerSessionPtr Session;
        QByteArray Frame;
        std::shared_ptr<const TBaseMessage> Request;
        uint8_t Told = 0;
    };
    std::map<int, std::vector<TAgain43>> FAgain43;
    // The dropped sessions whose manager's next login RefuseRelogin refused already.
    std::set<TPeerSession*> FReloginsRefused;
    // Under DeferredLastFirst, per request code, the request in the server's hands that waits for
    // the next one of its code (FLock).
    std::map<int, std::shared_ptr<TDeferredPair>> FOpenPairs;
    std::mt19937 FQuoteRandom;
    int FQuoteIntervalMs = 250;
    std::function<void(const QList<TKELMQuote>&)> FQuoteSink;
    std::set<QString> FHeldQuotes;
    bool FStarted = false;
    bool FStopping = false;
    std::condition_variable FWake;
    std::thread FQuoteThread;
    std::mutex FWorkerLock;
    std::vector<TWorker> FLoaders;
    std::atomic<int> FLoadsSent{0};
    std::mutex FLogLock;
    std::FILE* FLogFile = nullptr;
    std::atomic<bool> FExpectMalformed{false};
    std::atomic<int> FMalformed{0};
};

// The values of the requests of Code a log of SetLogFile holds, oldest first.
QList<QStringList> LoggedRequests(const QString& LogFile, int Code);
// The results of the requests of Code that a log of SetLogFile shows carried out (or refused) after
// their "Query processing" (176), oldest first: one per request the peer took in hand.
QList<int> LoggedDeferredResults(const QString& LogFile, int Code);
