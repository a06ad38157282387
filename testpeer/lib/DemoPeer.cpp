// The demo trade server.
//
// Login and initial load, as the peer plays them:
//   2001 login: manager 99 (super manager) or 1 (ordinary) with the password "demo" gets 162; any
//        other manager or password gets 167. Every other request before a login gets 170.
//   2095 (paging byte: 0 local, 1 server, 2 automatic, which the peer serves as local): 162, then the
//        answer 147 on the query socket (value 0 the paging served as a byte, 0 local or 1 server;
//        value 1 the number of accounts the manager sees). Then, pushed on the receive socket:
//        28 server information, 11 server time, 36 rights, 34 the manager with its groups, 45 the
//        managers, 47 their groups, 74 holidays, 73 symbol groups, 17 symbols, 53 hedge settings,
//        for administrators 57 main settings and 7 monitor values, 110 option settings, then
//        8 the IDs of the manager's accounts, and
//        - under local paging: 44 the accounts (2000 a message), 31 their open positions and
//          32 their pending orders (5000 a message), 115 option positions, 119 option type names,
//          50 coverage positions, and last 24 the online accounts, which ends the load;
//        - under server paging: 119 option type names and 50 coverage positions, which end it;
//          the pages then come with 1150 (pushed as 140), 1155 and the other page requests.
//   2077 subscribes the named symbols (answer 129: value 0 the number subscribed); from then on
//        the session gets a quote frame of each subscribed symbol every quote round (250 ms).
//   2029 answers 63 without values and pushes the last quote of every symbol.
// Changes are pushed to every session whose manager sees the account's group, the requester's
// own after its result: a market order 1066 gives 16 (the account's sums and positions, value 8
// the new position when the request was the copy trading's (its automatic-trading flag), else -1;
// opened at the manager's own price when the request carries it, an amount of money turned into
// lots for a group that trades in money); a close 1039 (at the manager's own price when it carries
// one) gives, to the requester, 78 and then 16 to every session; a deposit 1063 gives 19,
// 16 (the balance travels in the sums of 16) and 20; an account edit 1062 gives 19 (and 55 when
// its group changed; group 0 leaves it unchanged); order requests give 18; group, symbol, holiday,
// option-setting, feed and range edits push the changed record or list.
// What it plays beyond that (record order, the requester's messages against the result, a late
// result, a link lost before a trading request's result or before its listing, a listing of
// positions answered as it stood before another party's position pushed first, the clocks of the
// quotes and of the server time, the time message left out, a request answered "Query processing"
// (of the trading windows or of any code named) and carried out later with a deferred result (43),
// two of one code told last first, one refused in its 43, the 43 ahead of its 176, the link lost
// after the 176, a market order filled in part, a pending order half filled at once, another
// party's position opened while the requester's link is down, a close carried out in part, the
// first login after a dropped link refused) is switched by TDemoPlay. The plays of a request in
// the server's hands and of one carried out in part have a file of their own (DemoPeer_Held.cpp),
// and so have the plays of the link (DemoPeer_Link.cpp); Handle, Trading, QuoteOut and
// ServerTimeOut call on them.
// Every request is first held against the request table (DemoRequestRules.h): one that breaks it
// is refused with the result the table gives (161 for a value missing, left over, of the wrong kind
// or outside its set, or the protocol's own byte for a price, volume, password, group, step or
// amount) and logged as malformed, with the value and the rule it broke.
// Refusals: 161 for a request code the peer does not know (never left unanswered), 170 for an
// unknown account, position or record, 172 for a right the manager lacks, and the specific bytes
// 169, 177, 178, 182, 185, 192, 194, 202, 208 and 210 where those apply. Answers of codes no
// decoder reads (25, 40, 41, 48, 51, 52, 63, 65, 94, 121, 123, 125, 129, 147, 150) carry what a
// server plausibly sends: the record asked for, or a count and records, or nothing.

#include "DemoPeer.h"
#include "DemoPeer_Context.h"
#include "DemoRequestRules.h"

#include "NetworkLayer/unit_Messaging.h"
#include "model/Quote.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

// The manager-price flag of an order or close: a Boolean True at K (a text there is the algorithm's
// identifier, sent without the flag).
bool ManagerPrice(const TBaseMessage& R, int K) {
    // The size test comes first because K may lie past the end of a shorter request. The mask
    // keeps the low twelve bits of the type, in which 11 marks a Boolean, as in the settings of
    // 1056. A missing value or one of another type means that no price of the manager's own was
    // sent.
    return K < R.ListParameters.size() && (R.ListParameters[K].ParameterType & 0xFFF) == 11 && B(R, K);
}
// A count at K followed by that many IDs (bounded by what the message holds).
std::vector<int> CountedIDs(const TBaseMessage& R, int K) {
    // The stated count is capped at the values that follow it. With five values, K = 0 and a
    // stated count of 9, n is min(9, 4) = 4. A negative count, or a K past the end, leaves the
    // loop without a round and the list empty.
    std::vector<int> ids;
    const int n = std::min<int>(I(R, K), int(R.ListParameters.size()) - K - 1);
    for (int i = 0; i < n; ++i)
        ids.push_back(I(R, K + 1 + i));
    return ids;
}

// An empty block, for the answers that carry a code but no values, such as 63, 113, 114, 121 and
// 123.
TValueBlock Values() {
    return TValueBlock();
}

// What a position would book if closed now at the market (a buy at the bid, a sell at the ask), as
// a close books its deal's profit: the total profit of a page of positions sums it.
double OpenProfit(const TDemoDataSet& Data, const TDemoAccount& Account, const QString& Symbol, int Type,
                  double Volume, double OpenPrice, int ContractSize = 0) {
    // A symbol that is not in the data adds nothing to the total, so the rest of the page is still
    // summed. The page of positions passes the contract size stored when the position was opened;
    // the coverage page leaves the default of 0.
    const TDemoSymbol* S = Data.FindSymbol(Symbol);
    if (!S)
        return 0;
    const double close = Type == 105 ? S->Bid : S->Ask;
    return Data.CloseProfit(Symbol, Type, Volume, OpenPrice, close, Account, ContractSize).Profit;
}

// The account filters of a page of accounts (1150), read from the request: the group has been
// applied already. Choices follow the console's filter combos; a choice out of range takes none.
struct TAccountPageFilter {
    int ClientType = 0; // 0 all, 1 with equity, 2 without
    double PeriodStart = 0, PeriodEnd = 0;
    int PeriodIndex = 0;               // 0: no registration period
    int GroupType = 0;                 // 0 all, 1 demo, 2 live
    int OnlineStatus = 0;              // 0 all, 1 online, 2 offline
    int Equity = 0;                    // 0 all, 1 >= 300, 2 >= 1000, 3 <= 300, 4 <= 1000
    int MoneyBack = 0, Profitable = 0; // 0 all, 1 sum > 0, 2 sum <= 0
    int Covered = 0;                   // coverage page: 0 all, 1 not covered, 2 covered
    QString SearchLine;
    bool Exact = false, ByID = false, ByFullName = false, ByAddress = false, ByComment = false,
         ByEmail = false;

    // Takes its values from the fixed places 6 to 22; Paging reads the rows, page, grid and group
    // from the places before them. The search line is trimmed, so a line of blanks counts as no
    // search in SearchMatches.
    explicit TAccountPageFilter(const TBaseMessage& R)
        : ClientType(I(R, 6)), PeriodStart(D(R, 7)), PeriodEnd(D(R, 8)), PeriodIndex(I(R, 9)),
          GroupType(I(R, 10)), OnlineStatus(I(R, 11)), Equity(I(R, 12)), MoneyBack(I(R, 13)),
          Profitable(I(R, 14)), Covered(I(R, 15)), SearchLine(S(R, 16).trimmed()), Exact(B(R, 17)),
          ByID(B(R, 18)), ByFullName(B(R, 19)), ByAddress(B(R, 20)), ByComment(B(R, 21)), ByEmail(B(R, 22)) {}

    // 0 lets the account through whatever it is, 1 asks for the property and 2 for its absence.
    // With OnlineStatus 2 an offline account gives Choice(2, false), which is true. A 3 fails both
    // tests and so lists nobody.
    static bool Choice(int Value, bool Positive) {
        return Value == 0 || (Value == 1 && Positive) || (Value == 2 && !Positive);
    }

    // The choices are joined by "and", so an account has to pass each of them; the search comes
    // last and is skipped when a cheaper test has already failed. The coverage choice counts only
    // on the coverage page.
    bool Matches(const TDemoAccount& A, const TDemoGroup* Group, bool CoveragePage) const {
        // The balance with bonuses and option results; open profit is left out.
        const double equity = A.Balance() + A.SumInputBonus - A.SumOutputBonus + A.SumOptionDeals;
        // The bounds belong to both sides: an equity of exactly 300 passes choice 1 as well as
        // choice 3. A choice above 4 matches no account.
        const bool equityMatches = Equity == 0 || (Equity == 1 && equity >= 300) ||
                                   (Equity == 2 && equity >= 1000) || (Equity == 3 && equity <= 300) ||
                                   (Equity == 4 && equity <= 1000);
        // An account whose group cannot be found counts as live, so the choice 2 of GroupType
        // still lists it.
        const bool isDemo = Group && Group->IsDemo;
        // "With equity" means different from zero, so a negative equity counts too; the small
        // tolerance absorbs rounding left over from the sums. For Covered the property asked for
        // is "not covered", which is a HedgeStrategyID other than 1, so choice 1 lists those and
        // choice 2 the accounts whose ID is 1.
        return Choice(ClientType, std::fabs(equity) > 1e-12) &&
               (PeriodIndex <= 0 || (PeriodStart <= A.RegistrationDate && A.RegistrationDate <= PeriodEnd)) &&
               Choice(GroupType, isDemo) && Choice(OnlineStatus, A.Online) && equityMatches &&
               Choice(MoneyBack, A.SumOutput > 0) && Choice(Profitable, A.SumHistory > 0) &&
               (!CoveragePage || Choice(Covered, A.HedgeStrategyID != 1)) && SearchMatches(A);
    }

    // The console's search: words split at blanks, matched literally and without case.
    bool SearchMatches(const TDemoAccount& A) const {
        // Without a search line the account passes even when no field is ticked. With a line and
        // no field ticked the list below stays empty and nothing matches.
        if (SearchLine.isEmpty())
            return true;
        QStringList fields;
        if (ByID)
            fields << QString::number(A.ID);
        // The full name goes in both orders, because an exact search compares the whole line with
        // a whole field: both "Smith John" and "John Smith" then find the account.
        if (ByFullName)
            fields << A.Surname + QLatin1Char(' ') + A.Name << A.Name + QLatin1Char(' ') + A.Surname << A.Name
                   << A.Surname << A.Patronymic;
        if (ByEmail)
            fields << A.Email;
        if (ByAddress)
            fields << A.Index << A.Address << A.Country << A.Region << A.City;
        if (ByComment)
            fields << A.Comment;
        // Empty parts must be skipped: contains() is true for an empty word, so two blanks in a
        // row would make the search match every account.
        const QStringList words = SearchLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // One hit is enough. Without Exact, any word found anywhere in any ticked field takes the
        // account; the words need not all occur.
        for (const QString& field : fields) {
            if (Exact && field.compare(SearchLine, Qt::CaseInsensitive) == 0)
                return true;
            if (!Exact)
                for (const QString& word : words)
                    if (field.contains(word, Qt::CaseInsensitive))
                        return true;
        }
        // An exact search by ID also accepts several numbers. "101 205" equals no single ID in the
        // loop above, but each account's ID is looked for among the words, so both accounts are
        // found.
        return Exact && ByID && words.contains(QString::number(A.ID));
    }
};

} // namespace

// The quote generator's seed is derived from Options.Seed, so one seed gives one start of the
// quote movement. The script handed to the server below captures this, so the server must have
// stopped calling it before the peer goes away; the destructor's Stop sees to that.
TDemoPeer::TDemoPeer(const TDemoOptions& Options, bool UseCrypting)
    : FServer(UseCrypting), FData(Options), FQuoteRandom(Options.Seed ^ 0x5eedU) {
    FServer.SetDefaultScript(
        [this](TPeerSession& Session, const TBaseMessage& Request) { return Handle(Session, Request); });
}

// Stop comes first because session and worker threads may still write log lines; the file can be
// closed once they have ended.
TDemoPeer::~TDemoPeer() {
    Stop();
    if (FLogFile)
        std::fclose(FLogFile);
}

// Closes the file in use and appends to the one named, under the lock LogLine takes for each line.
// An empty path turns the log off and returns true. When the file cannot be opened the result is
// false and FLogFile is null, so requests go on unlogged.
bool TDemoPeer::SetLogFile(const QString& Path) {
    std::lock_guard<std::mutex> guard(FLogLock);
    if (FLogFile)
        std::fclose(FLogFile);
    FLogFile = Path.isEmpty() ? nullptr : std::fopen(Path.toLocal8Bit().constData(), "a");
    return Path.isEmpty() || FLogFile;
}

// Brings the peer up and returns the port FServer.Start reports. The order matters for the
// clients: options are settled while no session can exist yet, and the quote thread starts last,
// when the flags it reads are set.
int TDemoPeer::Start(int Port) {
    // The options that expired before the server came up are deals already.
    SettleExpiredOptions();
    const int port = FServer.Start(Port);
    {
        std::lock_guard<std::mutex> guard(FLock);
        FStarted = true;
        FStopping = false;
    }
    // QuoteLoop ends at once when it finds FStopping true, which is how an earlier Stop leaves it.
    // The flag therefore has to be cleared, as above, before the thread starts, or a restarted
    // peer would send no quotes.
    FQuoteThread = std::thread([this] { QuoteLoop(); });
    return port;
}

// Ends the quote thread and the workers and returns when they are gone. A second call, or one
// without a Start, finds FStarted false and does nothing. FLock is held for the flags only: the
// threads joined below need it themselves to finish.
void TDemoPeer::Stop() {
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (!FStarted)
            return;
        FStarted = false;
        FStopping = true;
    }
    // Wakes QuoteLoop and each Sleep; both wait on FWake with FStopping as the condition, so they
    // return now and not at the end of their time.
    FWake.notify_all();
    FServer.Stop(); // shuts every socket first, so no quote or load write stays blocked
    if (FQuoteThread.joinable())
        FQuoteThread.join();
    // The list is swapped out under its lock and joined without it. A job that takes FWorkerLock
    // itself, by calling StartWorker for instance, could otherwise never finish while Stop waited
    // for it.
    std::vector<TWorker> loaders;
    {
        std::lock_guard<std::mutex> guard(FWorkerLock);
        loaders.swap(FLoaders);
    }
    for (TWorker& w : loaders)
        w.Thread.join();
}

// A session whose link was dropped by a play keeps its entry in FStates and its manager ID, so
// both fields are tested. Each entry adds 0 or 1.
int TDemoPeer::LoggedInSessions() {
    std::lock_guard<std::mutex> guard(FLock);
    int n = 0;
    for (const auto& [session, state] : FStates)
        n += state.ManagerID != 0 && !state.Dropped;
    return n;
}

// FStates is keyed by plain pointers, and this turns such a key into an owning pointer, which
// keeps the session alive until its frames are written. Null means that the server no longer lists
// the session; callers then leave it out.
TPeerSessionPtr TDemoPeer::Shared(TPeerSession* Session) {
    for (const TPeerSessionPtr& s : FServer.Sessions())
        if (s.get() == Session)
            return s;
    return nullptr;
}

// Replaces the play and resets what the last one had counted or noted, so a new play starts
// afresh. ReversedListings lives in the data set because the listings are built there; it has to
// follow the play here.
void TDemoPeer::SetPlay(const TDemoPlay& Play) {
    std::lock_guard<std::mutex> guard(FLock);
    FPlay = Play;
    FHeldTaken = 0;
    FAgain43.clear();
    FData.ReversedListings = Play.ReversedRecords;
}

TDemoPlay TDemoPeer::Play() {
    std::lock_guard<std::mutex> guard(FLock);
    return FPlay;
}

// Times are counted in days, so an offset in seconds is divided by 86400: 43200 seconds move the
// stamp by half a day. Reads FPlay without locking it, so the caller must hold FLock.
TKELMQuote TDemoPeer::QuoteOut(const TDemoSymbol& Symbol, double TradeTime) const {
    return TKELMQuote(Symbol.Name, Symbol.Bid, Symbol.Ask, TradeTime + FPlay.QuoteClockOffsetS / 86400.0,
                      Symbol.Digits, false);
}

// The server clock has an offset of its own, apart from that of the quotes, so a play can let the
// two disagree. Needs FLock held, like QuoteOut.
TDemoMessage TDemoPeer::ServerTimeOut() const {
    return FData.ServerTime(NowAsDateTime() + FPlay.TimeClockOffsetS / 86400.0);
}

// A null note is allowed and logs nothing after the result.
void TDemoPeer::Log(const TBaseMessage& Request, uint8_t Result, const char* Note) {
    Log(Request, Result, Note ? QString::fromUtf8(Note) : QString());
}

void TDemoPeer::Log(const TBaseMessage& Request, uint8_t Result, const QString& Note) {
    LogLine(QString(), Request, QString::number(Result), Note);
}

// Writes one line of the form "code [values] -> result note", with Head and a blank in front when
// there is one. LoggedRequests reads this form back and looks for the code at the start of a line,
// so a line with a Head is not found by it, and a change of the form must be made in both places.
// Uses FLogLock and not FLock, so it can be called after the data lock is released.
void TDemoPeer::LogLine(const QString& Head, const TBaseMessage& Request, const QString& Result,
                        const QString& Note) {
    std::lock_guard<std::mutex> guard(FLogLock);
    if (!FLogFile)
        return;
    // Passwords are replaced by asterisks value by value, so the other values keep their places in
    // the list.
    QStringList values;
    for (qsizetype i = 0; i < Request.ListParameters.size(); ++i)
        values << (DemoIsSecretValue(Request.MessageCode, int(i)) ? QStringLiteral("***")
                                                                   : DemoValueText(Request.ListParameters[i]));
    const QByteArray line = QStringLiteral("%1%2 [%3] -> %4%5\n")
                                .arg(Head.isEmpty() ? QString() : Head + QLatin1Char(' '))
                                .arg(Request.MessageCode)
                                .arg(values.join(QStringLiteral(", ")))
                                .arg(Result)
                                .arg(Note.isEmpty() ? QString() : QLatin1Char(' ') + Note)
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), FLogFile);
    // Flushed after each line, so that a test can read the file while the peer is still running.
    std::fflush(FLogFile);
}

// Counts the refusal, adds it to the tests' report file if one is set, and returns the note that
// Handle puts in the request log. A negative Index stands for the request as a whole; a password
// is named by its place and never by its text.
QString TDemoPeer::Malformed(const TBaseMessage& Request, int Index, const QString& Rule) {
    ++FMalformed;
    const QString value = Index < 0 ? QStringLiteral("the request")
                          : DemoIsSecretValue(Request.MessageCode, Index)
                              ? QStringLiteral("value %1 (a password)").arg(Index)
                              : QStringLiteral("value %1 (%2)").arg(Index).arg(DemoValueText(Request.ListParameters[Index]));
    const QString note = QStringLiteral("MALFORMED: %1 %2").arg(value, Rule);
    // The tests' shared check reads this file after every test.
    static std::mutex reportLock;
    // The report is optional: without the variable, with an empty one, or in a test that expects
    // malformed requests, only the counter has moved. The static lock above is shared by all peers
    // of the process, since they append to the same path.
    const char* path = std::getenv("KELM_PEER_MALFORMED_LOG");
    if (path && *path && !FExpectMalformed) {
        std::lock_guard<std::mutex> guard(reportLock);
        if (std::FILE* f = std::fopen(path, "a")) {
            const QByteArray line = QStringLiteral("request %1: %2\n").arg(Request.MessageCode).arg(note).toUtf8();
            std::fwrite(line.constData(), 1, size_t(line.size()), f);
            std::fclose(f);
        }
    }
    return note;
}

// Takes one request from its checks to its reply. Told replies, the request table, login and the
// handlers run in that order under FLock, so a request sees and changes the data as one step. What
// concerns other sessions is gathered in the context and written after the lock is released; the
// requester's own reply is the return value.
TPeerReply TDemoPeer::Handle(TPeerSession& Session, const TBaseMessage& Request) {
    std::unique_lock<std::mutex> guard(FLock);
    const std::optional<int> deferredMs = DeferredDelay(Request.MessageCode);
    const bool deferred = deferredMs.has_value();
    int delayMs = 0;
    // A refusal as told of a request in the server's hands comes later, as its deferred result.
    std::optional<uint8_t> refusal;
    // A reply told for this request ends it here, before the request table and the handlers, so
    // the data does not change through them. Otherwise the delay and the refusal gathered here are
    // applied further down.
    if (std::optional<TPeerReply> told = ToldReply(Request, deferred, guard, delayMs, refusal))
        return *told;
    // The first request of a session creates its entry. Its ManagerID is what decides below
    // whether a manager is found, and so whether the session counts as logged in.
    TSessionState& state = FStates[&Session];
    // Checked before any handler runs, so a malformed request never changes data. The lock is
    // released first because Malformed and Log write files.
    if (const std::optional<TDemoMalformed> broken = DemoCheckRequest(Request, FData, state.ManagerID)) {
        guard.unlock();
        TPeerReply reply;
        reply.Result = broken->Result;
        reply.ResultDelayMs = delayMs;
        Log(Request, broken->Result, Malformed(Request, broken->Index, broken->Rule));
        return reply;
    }
    // The context carries the request, the session's state and the reply through the handlers.
    // FindManager gives null on a session without a login, and the tests of c.Manager below rest
    // on that.
    TContext c(*this, Session, Request, state, FData.FindManager(state.ManagerID), FData);
    // Only a logged-in session's request can be held in the server's hands. HoldRequest takes over
    // the lock and the reply, so nothing below runs for it.
    if (deferred && c.Manager)
        return HoldRequest(c, guard, *deferredMs, delayMs, refusal);
    if (refusal) {
        // Not logged in: refused at once, as any request before a login.
        guard.unlock();
        TPeerReply reply;
        reply.Result = *refusal;
        Log(Request, *refusal, "(refused as told)");
        return reply;
    }
    // Stays "unknown request" unless a branch below decides otherwise, so the requester is given a
    // result in each case.
    uint8_t result = cUnknownRequest;
    try {
        if (Request.MessageCode == 2001) {
            TDemoManager* m = FData.FindManager(I(Request, 0));
            result = m && S(Request, 1) == m->Password ? cSuccess : cWrongPassword;
            // Asked only after the password has proved right, so a wrong password gets its own
            // result and is not taken for the first login after a dropped link.
            if (result == cSuccess && RefusesRelogin(m->ID)) {
                result = uint8_t(FPlay.RefuseRelogin);
                c.LogNote = QStringLiteral("(the first login after a dropped link, refused as played)");
            }
            if (result == cSuccess) {
                // Both fields change together: the manager ID makes the session a receiver of
                // pushes, and clearing Dropped takes back the mark left by a play that closed the
                // link.
                state.ManagerID = m->ID;
                state.Dropped = false;
            }
        } else if (Request.MessageCode == 2025) {
            // Stands before the test for a manager, so it succeeds on a session without a login as
            // well.
            result = cSuccess;
        } else if (!c.Manager) {
            result = cForbidden;
        } else {
            result = Dispatch(c);
        }
    } catch (const std::exception&) {
        result = 160; // "Error on server": a request the peer could not carry out
    }
    c.Reply.Result = result;
    // A refused request tells nobody anything: messages a handler had queued before it returned
    // its error are thrown away, both the requester's and those for other sessions.
    if (result != cSuccess) {
        c.Reply.Answers.clear();
        c.Reply.Pushes.clear();
        c.Outbox.clear();
    }
    c.Reply.ResultDelayMs = delayMs;
    // Done once the reply is complete, because the play reorders or cuts what the handler has put
    // into it. Requests outside TradingRequest keep their reply as built.
    if (TradingRequest(Request.MessageCode))
        Arrange(c.Reply, FPlay);
    // A reply that closes the link marks the session at once, while the lock is still held. From
    // then on quotes and the count of logged-in sessions leave it out, even though its entry
    // remains.
    if (c.Reply.CloseLink)
        state.Dropped = true;
    // The stale listing: another party's position, pushed before the answer taken without it.
    TOutbox twin;
    // The position is opened after the handler has built its listing, so the answer does not hold
    // it; its messages wait in twin and go out below, ahead of the returned reply.
    if (Request.MessageCode == 2014 && result == cSuccess && FPlay.StaleListing.On)
        OpenStaleListingTwin(c, twin);
    // Sockets are written without FLock from here on, so a client that reads slowly cannot hold up
    // the requests of the others. Nothing below may touch FData directly.
    guard.unlock();
    if (c.NoResult)
        LogLine(QString(), Request, QStringLiteral("none"), c.LogNote);
    else
        Log(Request, result, c.LogNote);
    for (auto& [session, frame] : c.Outbox)
        session->Push(frame);
    PushOutbox(twin);
    // The load runs on a thread that may outlast this call, so it needs an owning pointer to the
    // session. If the server no longer lists the session there is nobody to load for.
    if (c.LoadRequested)
        if (TPeerSessionPtr self = Shared(&Session))
            StartLoad(self, c.LoadManager, c.LoadLocal, c.LoadReference);
    // PushQuotes takes FLock itself, and the mutex is not recursive, so a handler only notes the
    // names in QuotesToPush and the push waits until the lock is free.
    if (!c.QuotesToPush.empty())
        PushQuotes(c.QuotesToPush);
    return c.Reply;
}

// Offers the request to the risk desk and then to each family in turn; the first result other than
// 0 wins. A 0 means "not my code", so a handler must never return 0 for a request it has carried
// out, or the next families would be asked too and the requester told that the code is unknown.
uint8_t TDemoPeer::Dispatch(TContext& C) {
    if (C.Manager)
        if (std::optional<TDemoMessage> Answer = DemoRiskDeskAnswer(C.Data, *C.Manager, C.R)) {
            C.Answer(*Answer);
            return cSuccess;
        }
    for (auto family : {&TDemoPeer::Trading, &TDemoPeer::Accounts, &TDemoPeer::Administration,
                        &TDemoPeer::References, &TDemoPeer::Money, &TDemoPeer::Lists, &TDemoPeer::Paging}) {
        const uint8_t r = (this->*family)(C);
        if (r != 0)
            return r;
    }
    return cUnknownRequest;
}

// ---------------------------------------------------------------------------------------------
// Trading: 1066, 1039, 1067, 2008, 2009, 1125, 2027, 2060, 2066, 2078, 1046, 1058

bool TDemoPeer::TradingRequest(int Code) {
    // Names the requests whose reply Handle passes through Arrange. The list matches the cases of
    // Trading; a code added there but not here would work but would ignore the plays about the
    // order of messages.
    switch (Code) {
    case 1066:
    case 1039:
    case 1067:
    case 2008:
    case 2009:
    case 1125:
    case 2027:
    case 2060:
    case 2066:
    case 2078:
    case 1046:
    case 1058:
        return true;
    default:
        return false;
    }
}

// Runs Job on a thread of its own and first clears away the threads that have finished. A finished
// one is joined before its entry goes, since destroying a joinable std::thread ends the process;
// one still running stays for Stop or a later call. For the same reason a job must not let an
// exception out.
void TDemoPeer::StartWorker(std::function<void()> Job) {
    std::lock_guard<std::mutex> guard(FWorkerLock);
    std::erase_if(FLoaders, [](TWorker& W) {
        if (!W.Done->load())
            return false;
        W.Thread.join();
        return true;
    });
    // The flag is shared by the list entry and the thread, so it stays valid for the thread when
    // the vector moves its entries. It is set as the last step, so the join of a worker marked
    // done waits only for the thread to return.
    auto done = std::make_shared<std::atomic<bool>>(false);
    FLoaders.push_back({std::thread([Job = std::move(Job), done] {
                            Job();
                            done->store(true);
                        }),
                        done});
}

// Waits Ms milliseconds and returns true, or returns false as soon as the peer is stopping, so a
// worker can give up at once. A negative time counts as 0. The caller must not hold FLock, which
// is taken here and released while waiting.
bool TDemoPeer::Sleep(int Ms) {
    std::unique_lock<std::mutex> lock(FLock);
    return !FWake.wait_for(lock, std::chrono::milliseconds(std::max(0, Ms)), [this] { return FStopping; });
}

// Carries out the requests about positions, orders and options. Each case tests the right first,
// then the account and the values, and changes data only after that. Changes are told through the
// context's AccountChanged, OrdersChanged and OptionPositionsChanged, which Handle sends when the
// result is a success.
uint8_t TDemoPeer::Trading(TContext& C) {
    const TBaseMessage& R = C.R;
    switch (C.Code()) {
    case 1066:
    case 1039: {
        if (!C.Has(drTrade))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // 1066 serves both ways: with the flag of value 9 set and a position named in value 1 it
        // closes, otherwise it opens. 1039 always closes.
        const bool closing = C.Code() == 1039 || (B(R, 9) && I(R, 1) > 0);
        if (closing) {
            const int positionID = I(R, 1);
            auto it = std::find_if(a->Positions.begin(), a->Positions.end(),
                                   [&](const TDemoPosition& P) { return P.ID == positionID; });
            // Only the named account's positions are searched, so the ID of another account's
            // position is refused like an unknown one.
            if (it == a->Positions.end())
                return cForbidden;
            const TDemoSymbol* s = C.Data.FindSymbol(it->Symbol);
            // A group that trades in money closes by amount: the share of the position's margin.
            const TDemoGroup* g = C.Data.FindGroup(a->GroupID);
            const bool inMoney = g && g->TradingInMoney;
            // What the request's figure is measured against: the margin in a group that trades in
            // money, the lots elsewhere. The tolerance follows the unit, half a cent for money: a
            // request for 200.004 on a margin of 200 is within it and closes the whole position.
            const double held = inMoney ? it->Margin : it->Volume;
            const double tolerance = inMoney ? 0.005 : 1e-9;
            const double volume = D(R, C.Code() == 1039 ? 2 : 3);
            if (volume < 0 || volume > held + tolerance)
                return 182;
            // Zero asks for the whole position, and so does a figure within the tolerance of all
            // of it. That keeps a rounding difference from leaving a tiny rest open.
            const bool whole = volume <= 0 || volume >= held - tolerance;
            // A part in money becomes the same share of the lots: 0.40 lots with a margin of 200,
            // closed by 50, give 0.40 * 50 / 200 = 0.10 lots. Asking for the whole takes the
            // stored volume itself, without rounding. PlayedCloseVolume comes last, so a play
            // works on lots in both kinds of group.
            const double closeVolume =
                PlayedCloseVolume(whole                 ? it->Volume
                                  : inMoney && held > 0 ? Round(it->Volume * volume / held, 2)
                                                        : volume);
            // A small share of a small position can round to nothing: 0.01 lots with a margin of
            // 200, closed by 50, give 0.0025 and so 0.00. That is refused here and not booked as
            // an empty deal. Written as a negation, the test also catches a value that is not a
            // number.
            if (!(closeVolume > 0) || closeVolume > it->Volume + 1e-9)
                return 182;
            // At the manager's own price when the request carries the flag, as an open does.
            const double price = ManagerPrice(R, C.Code() == 1039 ? 10 : 14) && D(R, 5) > 0 ? D(R, 5)
                                 : s ? (it->Type == 105 ? s->Bid : s->Ask)
                                     : it->OpenPrice;
            // Copied before the close, because closing can remove the position that the iterator
            // points to, and message 78 still needs the ID.
            const int closedID = it->ID;
            C.Data.ClosePosition(*a, closedID, closeVolume, price);
            // The close result reaches the requester before the account's positions (or after
            // them, as played).
            TValueBlock v;
            v.Int32(closedID);
            v.Double(price);
            const bool positionsFirst = FPlay.PositionsBeforeCloseResult;
            if (positionsFirst)
                C.AccountChanged(*a);
            C.PushSelf(MakeMessage(78, v));
            if (!positionsFirst)
                C.AccountChanged(*a);
            return cSuccess;
        }
        // From here on the request opens a position. It needs a known symbol, an account that may
        // trade and a symbol not barred from trading, in this order, so an unknown symbol gives
        // 192 even for an account without the permission.
        TDemoSymbol* s = C.Data.FindSymbol(S(R, 2));
        if (!s)
            return 192;
        if (!a->TradePermission || s->TradeForbidden)
            return 169;
        // A group trading in money sends an amount: the position gets the lots that amount buys
        // with the account's leverage.
        const TDemoGroup* g = C.Data.FindGroup(a->GroupID);
        const bool inMoney = g && g->TradingInMoney;
        double volume = D(R, 3);
        // Refuses zero, negative amounts and values that are not a number, since all of them fail
        // the comparison in the negation. The upper limit depends on the unit: ten million in
        // money, 1000 in lots.
        if (!(volume > 0) || volume > (inMoney ? 1e7 : 1000))
            return 182;
        TDemoPosition p;
        p.Symbol = s->Name;
        // Only 104 sells; anything else is taken as 105, a buy.
        p.Type = I(R, 4) == 104 ? 104 : 105;
        // A buy opens at the ask and a sell at the bid, the opposite sides of those a close uses,
        // so a position begins with the spread as its loss.
        p.OpenPrice = p.Type == 105 ? s->Ask : s->Bid;
        // The manager's own price (the flag after the 14 values of the request).
        if (ManagerPrice(R, 14) && D(R, 5) > 0)
            p.OpenPrice = D(R, 5);
        if (inMoney) {
            // The lots whose margin is the amount.
            TDemoPosition lot = p;
            // The copy has the symbol, side and price already chosen, the manager's own price
            // included. If one such lot needs a margin of 1000, an amount of 500 gives 0.50 lots.
            // A margin of 0 gives no lots and is refused below, which also avoids a division by
            // zero.
            lot.Volume = 1;
            const double perLot = C.Data.MarginOf(lot, *a);
            volume = perLot > 0 ? Round(volume / perLot, 2) : 0;
            if (volume < 0.01)
                return 182;
        }
        if (FPlay.TwinWhileDown)
            return DropForTwin(C, *a, *s, p.Type, volume);
        // Has to come before the position is filled in: the volume and the commission below must
        // both belong to the lots really filled, which a play may make fewer than asked.
        volume = PlayedFillVolume(volume);
        p.Volume = volume;
        p.OpenDate = NowAsDateTime();
        p.TP = D(R, 7);
        p.SL = D(R, 8);
        p.Label = S(R, 13);
        // The contract size is kept with the position. The page of positions works out its profit
        // from this one, so a later edit of the symbol does not change what an open position is
        // worth there.
        p.OpenContractSize = s->ContractSize;
        // Stored as a negative number because it is a cost: a commission of 5 a lot on 0.50 lots
        // is booked as -2.5.
        p.Commission = -s->Commission * volume;
        const int id = C.Data.AddPosition(*a, p).ID;
        // Value 8 names the new position only for the account's copy trading (the request's
        // automatic-trading flag); a manager's own order is told by the position listed alone.
        C.AccountChanged(*a, B(R, 12) ? id : -1);
        return cSuccess;
    }
    case 1067:
    case 2008:
    case 2009: {
        if (!C.Has(drTrade))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // A group that trades in money sends an amount, when it places an order and when it changes
        // one: the order keeps it and the lots whose margin it is, as a market order does. False for
        // an amount out of range.
        const TDemoGroup* g = C.Data.FindGroup(a->GroupID);
        const bool inMoney = g && g->TradingInMoney;
        const auto TakeAmount = [&](TDemoOrder& o, double amount) {
            if (amount > 1e7)
                return false;
            o.Amount = amount;
            TDemoPosition lot;
            lot.Symbol = o.Symbol;
            // The kinds 100 and 102 are taken as buys and the others as sells, so the margin of
            // one lot is asked for the right side.
            lot.Type = o.Kind == 100 || o.Kind == 102 ? 105 : 104;
            lot.Volume = 1;
            const double perLot = C.Data.MarginOf(lot, *a);
            // An order's lots follow from its amount as those of a market order do: 300 with a
            // margin of 1000 a lot gives 0.30. An amount that buys less than 0.01 lots makes the
            // lambda return false, and the caller answers 182.
            o.Volume = perLot > 0 ? Round(o.Amount / perLot, 2) : 0;
            return o.Volume >= 0.01;
        };
        if (C.Code() == 1067) {
            TDemoSymbol* s = C.Data.FindSymbol(S(R, 2));
            if (!s)
                return 192;
            if (!(D(R, 3) > 0))
                return 182;
            // The volume and the price have their own results, 182 and 181, and the volume is
            // looked at first. Both negations refuse a value that is not a number too.
            if (!(D(R, 4) > 0))
                return 181;
            TDemoOrder o;
            o.Kind = I(R, 1);
            o.Symbol = s->Name;
            o.Volume = D(R, 3);
            o.Price = D(R, 4);
            // In a group that trades in money value 3 is an amount, so the volume set above is
            // only a placeholder until TakeAmount replaces it with lots.
            if (inMoney && !TakeAmount(o, D(R, 3)))
                return 182;
            o.TP = D(R, 5);
            o.SL = D(R, 6);
            o.Label = S(R, 7);
            o.OpenDate = NowAsDateTime();
            // HalfFill needs the stored order and not the local one, so the reference AddOrder
            // returns is passed on. The push of the account's orders below comes after it and
            // shows what is left.
            TDemoOrder& placed = C.Data.AddOrder(*a, o);
            if (FPlay.HalfFillPending)
                HalfFill(C, *a, placed, *s, inMoney);
        } else {
            const int orderID = I(R, 1);
            // Searched among this account's orders only; an ID that belongs to another account
            // gets 185, like one that does not exist.
            auto it = std::find_if(a->Orders.begin(), a->Orders.end(),
                                   [&](const TDemoOrder& O) { return O.ID == orderID; });
            if (it == a->Orders.end())
                return 185;
            if (C.Code() == 2009) {
                C.Data.RemoveOrder(*a, orderID);
            } else {
                if (!C.Data.FindSymbol(S(R, 3)))
                    return 192;
                // The change is made on a copy and written back at the end. An amount refused by
                // TakeAmount halfway through thus leaves the stored order as it was.
                TDemoOrder changed = *it;
                changed.Kind = I(R, 2);
                changed.Symbol = S(R, 3);
                changed.Volume = D(R, 4);
                changed.Price = D(R, 6);
                changed.TP = D(R, 7);
                changed.SL = D(R, 8);
                if (inMoney && !TakeAmount(changed, D(R, 4)))
                    return 182;
                *it = changed;
            }
        }
        C.OrdersChanged(*a);
        return cSuccess;
    }
    case 1125:
    case 2027: {
        if (!C.Has(drTrade))
            return cNoRight;
        // The request names only the position, in a value read as a floating-point number. The
        // account is found through it, and C.Account then tests whether this manager may reach
        // that account.
        TDemoAccount* a = C.Data.AccountOfPosition(int(D(R, 0)));
        if (!a || !C.Account(a->ID))
            return cForbidden;
        for (TDemoPosition& p : a->Positions)
            if (p.ID == int(D(R, 0))) {
                // Both codes set take profit and stop loss; only 1125 goes on to the volume,
                // price, date and costs. There the current value is passed as the fallback, so a
                // shorter request leaves those fields unchanged.
                p.TP = D(R, 2);
                p.SL = D(R, 3);
                if (C.Code() == 1125) {
                    // A group that trades in money changes the amount: the lots follow its share.
                    const TDemoGroup* g = C.Data.FindGroup(a->GroupID);
                    if (g && g->TradingInMoney) {
                        const double amount = D(R, 4, p.Margin);
                        // A difference below half a cent counts as no change, so sending the
                        // margin back as it was shown does not round the lots anew. A margin of 0
                        // is left alone, as it cannot be divided by.
                        if (p.Margin > 0 && amount > 0 && std::fabs(amount - p.Margin) >= 0.005) {
                            // The lots grow or shrink with the amount: 0.50 lots with a margin of
                            // 200, changed to 300, become 0.75. This must be worked out before the
                            // next line replaces the margin it divides by. The volume never falls
                            // below 0.01.
                            p.Volume = std::max(0.01, Round(p.Volume * amount / p.Margin, 2));
                            p.Margin = Round(amount, 2);
                        }
                    } else {
                        p.Volume = D(R, 4, p.Volume);
                    }
                    p.OpenPrice = D(R, 5, p.OpenPrice);
                    p.OpenDate = D(R, 6, p.OpenDate);
                    p.Commission = D(R, 7, p.Commission);
                    p.Swap = D(R, 8, p.Swap);
                }
            }
        C.AccountChanged(*a);
        return cSuccess;
    }
    case 2060:
    case 2066:
    case 2078: {
        if (!C.Has(drTrade))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // 2060 opens an option position; 2066 and 2078 both take one away, by its ID in value 1.
        if (C.Code() == 2060) {
            const TDemoOptionSetting* setting = nullptr;
            for (const TDemoOptionSetting& s : C.Data.OptionSettings)
                if (s.ID == I(R, 5))
                    setting = &s;
            if (!setting)
                return 188;
            // The period row must be one of the setting's, the sum a positive one.
            const TDemoOptionSetting::TRow* row = nullptr;
            // The row is searched within the chosen setting only, so the ID of a row of another
            // setting is refused. The row supplies the period and payout terms, which the request
            // itself does not carry.
            for (const TDemoOptionSetting::TRow& r : setting->Rows)
                if (r.ID == I(R, 4))
                    row = &r;
            if (!row)
                return 188;
            if (I(R, 3) <= 0)
                return 182;
            TDemoOptionPosition o;
            o.ID = C.Data.NextID();
            o.AccountID = a->ID;
            o.OptionType = setting->OptionType;
            o.Direction = I(R, 1);
            o.SettingName = setting->Name;
            o.Symbol = setting->Symbol;
            o.OpenPrice = D(R, 2);
            o.OpenDate = NowAsDateTime();
            // The period is in seconds and dates count in days: a period of 3600 puts the expiry
            // 1/24 of a day after the opening.
            o.ExpiryDate = o.OpenDate + row->Period / 86400.0;
            o.StopLine = row->StopLine;
            o.Payout = row->Payout;
            o.EarlyClosing = row->EarlyClosing;
            o.Interval = row->Interval;
            o.InvestmentSum = I(R, 3);
            a->OptionPositions.push_back(o);
            a->SumOptionPositions += o.InvestmentSum;
        } else {
            // The size before and after tells whether anything was removed, so an ID the account
            // does not hold gives 170 and pushes nothing.
            const auto before = a->OptionPositions.size();
            std::erase_if(a->OptionPositions, [&](const TDemoOptionPosition& O) { return O.ID == I(R, 1); });
            if (before == a->OptionPositions.size())
                return cForbidden;
        }
        C.OptionPositionsChanged(*a);
        return cSuccess;
    }
    case 1046: {
        // The deals closed within the range become open positions again, each account's pushed once.
        if (!C.Has(drTrade))
            return cNoRight;
        const double start = D(R, 0), finish = D(R, 1);
        // A period that ends before it starts is refused, as is a bound that is not a number,
        // since the comparison is then false. Equal bounds are allowed.
        if (!(finish >= start))
            return cForbidden;
        for (TDemoAccount& a : C.Data.Accounts) {
            if (!C.Account(a.ID))
                continue;
            bool changed = false;
            // The iterator moves on in only one of two ways: by hand over a deal outside the
            // range, or through the return value of erase. Both ends of the range belong to it.
            // The deal's fields are copied out before the erase that invalidates them.
            for (auto it = a.Deals.begin(); it != a.Deals.end();) {
                if (it->CloseDate < start || it->CloseDate > finish) {
                    ++it;
                    continue;
                }
                TDemoPosition p;
                p.Symbol = it->Symbol;
                p.Type = it->OperationType == QStringLiteral("Buy") ? 105 : 104;
                p.Volume = it->Volume;
                p.OpenPrice = it->OpenPrice;
                p.OpenDate = it->OpenDate;
                // The account's history sum must lose the profit of the deal that goes, or its
                // balance would still contain a result that is open again.
                a.SumHistory -= it->Profit;
                it = a.Deals.erase(it);
                C.Data.AddPosition(a, p);
                changed = true;
            }
            if (changed)
                C.AccountChanged(a);
        }
        return cSuccess;
    }
    case 1058: {
        if (!C.Has(drTrade))
            return cNoRight;
        // AccountOfDeal gives an account only if one of its deals has this ID, so the search below
        // finds it and its iterator is used without a test for the end.
        TDemoAccount* a = C.Data.AccountOfDeal(I(R, 0));
        if (!a || !C.Account(a->ID))
            return cForbidden;
        auto it = std::find_if(a->Deals.begin(), a->Deals.end(),
                               [&](const TDemoDeal& D) { return D.ID == I(R, 0); });
        TDemoPosition p;
        p.Symbol = it->Symbol;
        p.Type = it->OperationType == QStringLiteral("Buy") ? 105 : 104;
        p.Volume = it->Volume;
        p.OpenPrice = it->OpenPrice;
        p.OpenDate = it->OpenDate;
        // The profit is read from the deal before it is erased. As with 1046, the new position
        // gets only the symbol, side, volume, open price and open date of the deal.
        a->SumHistory -= it->Profit;
        a->Deals.erase(it);
        C.Data.AddPosition(*a, p);
        // No copy trading asked for it: value 8 names no position.
        C.AccountChanged(*a);
        // The recovered trade leaves the account's history.
        C.DealsChanged(*a);
        return cSuccess;
    }
    }
    // Tells Dispatch that the code belongs to another family.
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Accounts, groups and managers

namespace {
// Fields 0 to 8 of a new or changed account (name to e-mail) from position K.
void ReadContact(TDemoAccount& A, const TBaseMessage& R, int K) {
    // The order is name, patronymic, surname, not the surname first. K is 0 for a new account and
    // 1 for an edit, whose value 0 is the account's ID.
    A.Name = S(R, K);
    A.Patronymic = S(R, K + 1);
    A.Surname = S(R, K + 2);
    A.Country = S(R, K + 3);
    A.Region = S(R, K + 4);
    A.City = S(R, K + 5);
    A.Index = S(R, K + 6);
    A.Address = S(R, K + 7);
    A.Email = S(R, K + 8);
}
} // namespace

// Creates, edits, moves and removes accounts, groups and managers, and brings archived ones back.
// The two lambdas hold the messages that several cases share. Removal messages are queued while
// the record still exists; messages about new records follow their insertion, which gives them
// their ID.
uint8_t TDemoPeer::Accounts(TContext& C) {
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    // An account just created: its record, its group link (old group -1) and its money.
    auto announceNew = [&](const TDemoAccount& A) {
        TValueBlock created;
        created.Int32(A.ID);
        created.Text(A.Password);
        created.DateTime(A.RegistrationDate);
        created.Text(A.InvestorPassword);
        C.Notify(A.GroupID, MakeMessage(26, created));
        C.NotifyAccount(A);
        TValueBlock moved;
        moved.Int32(A.ID);
        moved.Int32(A.GroupID);
        moved.Int32(-1);
        C.Notify(A.GroupID, MakeMessage(55, moved));
        C.AccountChanged(A);
    };
    auto moveAccount = [&](TDemoAccount& A, int GroupID) {
        // The old group has to be read before it is overwritten, since message 55 carries both:
        // the account, its new group, its old one. It goes out with group 0, as the symbol and
        // holiday lists do, and so is not tied to the new group; managers of the old one must hear
        // of the move too.
        const int old = A.GroupID;
        A.GroupID = GroupID;
        TValueBlock moved;
        moved.Int32(A.ID);
        moved.Int32(GroupID);
        moved.Int32(old);
        C.Notify(0, MakeMessage(55, moved));
    };
    switch (C.Code()) {
    case 1078:
    case 2002: {
        if (!C.Has(drCreateAccounts))
            return cNoRight;
        // The two requests carry the group in different places, 18 and 12, because 1078 sends many
        // more settings before it.
        const int groupID = C.Code() == 1078 ? I(R, 18) : I(R, 12);
        const TDemoGroup* g = data.FindGroup(groupID);
        if (!g || !data.Sees(*C.Manager, groupID))
            return cForbidden;
        TDemoAccount a;
        ReadContact(a, R, 0);
        a.GroupID = groupID;
        a.RegistrationDate = NowAsDateTime();
        a.RegistrationIP = QStringLiteral("127.0.0.1");
        double deposit = 0;
        if (C.Code() == 1078) {
            // 1078 reads its deposit as a whole number, 2002 as a floating-point one. A 2002
            // request sets only contact, delay and leverage; the other settings keep the defaults
            // of the record.
            deposit = I(R, 9);
            a.TradePermission = B(R, 10);
            a.Delay = I(R, 11);
            a.Leverage = I(R, 12, 100);
            a.Comment = S(R, 13);
            a.StopOut = I(R, 14);
            a.PercentOnFreeDeposit = I(R, 15);
            a.MinDeposit = I(R, 16);
            a.OrderLevel = I(R, 17);
            a.HedgeStrategyID = I(R, 19);
            a.SpendBonuses = B(R, 20);
            a.PriceStrategy = I(R, 21);
            a.Password = S(R, 22);
            a.ShowBonuses = B(R, 25);
            a.TradeWithRobots = I(R, 26);
            a.InvestorPassword = S(R, 27);
            a.AllowAuthorizationMobileApp = I(R, 28);
        } else {
            deposit = D(R, 9);
            a.Delay = I(R, 10);
            a.Leverage = I(R, 11, 100);
        }
        // The local record is moved from and must not be used after this. The reference is to the
        // stored account, whose ID is known only now; the given passwords are built from it, such
        // as "Pw501demo" for the ID 501.
        TDemoAccount& added = data.AddAccount(std::move(a));
        if (C.Code() == 2002) { // a demo account asks for no password: the server gives them
            added.Password = QStringLiteral("Pw%1demo").arg(added.ID);
            added.InvestorPassword = QStringLiteral("Inv%1demo").arg(added.ID);
        }
        // The opening money is booked as a deposit record and as SumInput together, so the list of
        // deposits and the account's sums agree. With 0 neither is written.
        if (deposit > 0) {
            TDemoDeposit d;
            d.Date = added.RegistrationDate;
            d.Amount = deposit;
            d.Comment = QStringLiteral("Initial deposit");
            d.Manager = C.Manager->Name;
            data.AddDeposit(added, d);
            added.SumInput = deposit;
        }
        if (C.Code() == 2002) {
            // Message 25 answers the requester of a demo account alone, with the login data the
            // server has just made up. The managers who see the group are told by announceNew.
            TValueBlock v;
            v.Int32(added.ID);
            v.Text(added.Password);
            v.Text(added.InvestorPassword);
            C.Answer(MakeMessage(25, v));
        }
        announceNew(added);
        return cSuccess;
    }
    case 1062: {
        if (!C.Has(drChangeAccounts))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // Group 0 leaves the account in its group (the hedge settings send no group).
        const int groupID = I(R, 21) == 0 ? a->GroupID : I(R, 21);
        // The new group is tested before any field is written, so a refused edit leaves the
        // account untouched. Staying in the present group needs no test.
        if (groupID != a->GroupID && (!data.FindGroup(groupID) || !data.Sees(*C.Manager, groupID)))
            return cForbidden;
        {
            // The mask this manager was sent leaves the stored address; any other text is stored.
            const QString email = a->Email;
            ReadContact(*a, R, 1);
            if (C.MaskContacts() && a->Email == TDemoDataSet::cMaskedEmail)
                a->Email = email;
        }
        // The places differ from those of 1078: here 18 is the price strategy, 19 the hedge
        // strategy and 21 the group, while there the price strategy is 21 and the group 18. The
        // passwords are not part of an edit.
        a->TradePermission = B(R, 10);
        a->Delay = I(R, 11);
        a->Leverage = I(R, 12);
        a->Comment = S(R, 13);
        a->StopOut = I(R, 14);
        a->PercentOnFreeDeposit = I(R, 15);
        a->MinDeposit = I(R, 16);
        a->OrderLevel = I(R, 17);
        a->PriceStrategy = I(R, 18);
        a->HedgeStrategyID = I(R, 19);
        a->SpendBonuses = B(R, 20);
        a->ShowBonuses = B(R, 22);
        a->TradeWithRobots = I(R, 23);
        a->AllowAuthorizationMobileApp = I(R, 24);
        // The move comes after the fields and before the record is sent, so the account's record
        // already shows its new group.
        if (groupID != a->GroupID)
            moveAccount(*a, groupID);
        C.NotifyAccount(*a);
        return cSuccess;
    }
    case 1075: {
        if (!C.Has(drDeleteAccounts))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // Queued before the removal: the ID and the group that decides who is told are read from
        // the record, which is gone afterwards.
        TValueBlock v;
        v.Int32(a->ID);
        C.Notify(a->GroupID, MakeMessage(33, v));
        data.RemoveAccount(a->ID);
        return cSuccess;
    }
    case 1164:
    case 1162: {
        const bool deleting = C.Code() == 1164;
        if (!C.Has(deleting ? drDeleteAccounts : drChangeAccounts))
            return cNoRight;
        const int groupID = deleting ? 0 : I(R, 0);
        if (!deleting && (!data.FindGroup(groupID) || !data.Sees(*C.Manager, groupID)))
            return cForbidden;
        TValueBlock result;
        const std::vector<int> ids = CountedIDs(R, deleting ? 0 : 1);
        // The leading number counts the values that follow and not the accounts: three IDs give 6,
        // an ID and its result for each.
        result.Int32(int(ids.size()) * 2);
        // An ID the manager cannot reach is reported with 6 and passed over; the others are still
        // carried out. An account already in the target group is reported as done but causes no
        // message 55.
        for (int id : ids) {
            TDemoAccount* a = C.Account(id);
            result.Int32(id);
            result.Int32(a ? 1 : 6); // 6: account not found
            if (!a)
                continue;
            // The sessions are walked by hand because the requester has to be left out. Sessions
            // without a login, dropped ones and ones the server no longer lists are left out as
            // well.
            if (deleting) {
                TValueBlock v;
                v.Int32(id);
                for (auto& [session, state] : FStates) // the requester learns it from 154
                    if (session != &C.Session && state.ManagerID && !state.Dropped)
                        if (TPeerSessionPtr shared = Shared(session))
                            C.Outbox.emplace_back(shared, shared->BlockFrame(33, v.Bytes()));
                data.RemoveAccount(id);
            } else if (a->GroupID != groupID) {
                moveAccount(*a, groupID);
            }
        }
        C.PushSelf(MakeMessage(deleting ? 154 : 152, result));
        return cSuccess;
    }
    case 1090: {
        if (!C.Has(drChangeAccounts))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a || !data.FindGroup(I(R, 1)) || !data.Sees(*C.Manager, I(R, 1)))
            return cForbidden;
        moveAccount(*a, I(R, 1));
        return cSuccess;
    }
    case 2003: {
        // Managers are looked up before accounts, so an ID that could name either is taken as the
        // manager's. A manager may change his own password without further rights; another
        // manager's takes the administration right.
        if (TDemoManager* m = data.FindManager(I(R, 0))) {
            if (m != C.Manager && !C.Has(drAdministration))
                return cNoRight;
            // The old password is asked for even from an administrator. Only then is the length of
            // the new one tested, so a wrong old password gives its own result first.
            if (m->Password != S(R, 1))
                return cWrongPassword;
            if (S(R, 2).size() < 4)
                return 186;
            m->Password = S(R, 2);
            return cSuccess;
        }
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        // A reference, so the test and the assignment below work on the same stored password: the
        // investor's when value 3 is set, otherwise the main one.
        QString& password = B(R, 3) ? a->InvestorPassword : a->Password;
        if (password != S(R, 1))
            return cWrongPassword;
        if (S(R, 2).size() < 4)
            return 186;
        password = S(R, 2);
        return cSuccess;
    }
    case 1146:
        C.PushSelf(data.ArchivedAccountList(C.MaskContacts()));
        return cSuccess;
    case 1148:
        C.PushSelf(data.ArchivedGroupList());
        return cSuccess;
    case 1145: {
        if (!C.Has(drAdministration))
            return cNoRight;
        std::vector<int> restoredIDs; // IDs: adding an account may move the others
        QStringList refused;
        // An ID that is not in the archive is passed over in silence, while one whose group is not
        // live is named in the error text. The request succeeds either way, and the accounts that
        // can come back do.
        for (int id : CountedIDs(R, 0)) {
            auto it = std::find_if(data.ArchivedAccounts.begin(), data.ArchivedAccounts.end(),
                                   [&](const TDemoArchivedAccount& A) { return A.ID == id; });
            if (it == data.ArchivedAccounts.end())
                continue;
            // An account comes back only into its own group, once that is live again.
            if (!data.FindGroupByName(it->GroupName)) {
                refused << QStringLiteral("account %1: its group %2 is archived").arg(id).arg(it->GroupName);
                continue;
            }
            // Only the ID, names, e-mail and group come back from the archive. The registration
            // date becomes the present moment and the remaining fields take their defaults.
            TDemoAccount a;
            a.ID = it->ID;
            a.Name = it->Name;
            a.Patronymic = it->Patronymic;
            a.Surname = it->Surname;
            a.Email = it->Email;
            const TDemoGroup* g = data.FindGroupByName(it->GroupName);
            a.GroupID = g ? g->ID : data.Groups.front().ID;
            a.RegistrationDate = NowAsDateTime();
            // Erasing invalidates the iterator, so it comes after the last field has been copied
            // into the new account.
            data.ArchivedAccounts.erase(it);
            restoredIDs.push_back(data.AddAccount(std::move(a)).ID);
        }
        std::vector<const TDemoAccount*> restored;
        for (int id : restoredIDs)
            restored.push_back(data.FindAccount(id));
        TValueBlock v;
        v.Text(refused.join(QStringLiteral("; ")));
        const TDemoMessage records = data.AccountRecords(restored, 130, C.MaskContacts());
        // The records follow the error text directly (no count).
        QByteArray block = v.Bytes() + records.Block.mid(6);
        // The value count can stay that of AccountRecords: the leading count was cut off with its
        // 6 bytes, and the error text has taken its place as one value.
        C.PushSelf({130, block, records.ValueCount});
        return cSuccess;
    }
    case 1149: {
        if (!C.Has(drAdministration))
            return cNoRight;
        QStringList refused;
        QByteArray restored;
        int count = 0;
        for (int id : CountedIDs(R, 0)) {
            auto it = std::find_if(data.ArchivedGroups.begin(), data.ArchivedGroups.end(),
                                   [&](const TDemoGroup& G) { return G.ID == id; });
            if (it == data.ArchivedGroups.end())
                continue;
            // A live group holding the ID stays as it is.
            if (data.FindGroup(id)) {
                refused << QStringLiteral("group %1: the ID is held by a live group").arg(id);
                continue;
            }
            // The group is copied to the live list before its archived record is erased. Each
            // manager with the administration right gets it added to his groups; the others do not
            // see it until they are given it.
            data.Groups.push_back(*it);
            data.ArchivedGroups.erase(it);
            for (TDemoManager& m : data.Managers)
                if (m.Has(drAdministration))
                    m.GroupIDs << id;
            const TDemoMessage record = data.GroupData(data.Groups.back());
            restored += record.Block;
            count += record.ValueCount;
        }
        TValueBlock v;
        v.Text(refused.join(QStringLiteral("; ")));
        // The records are joined end to end behind the error text, so the count is that one text
        // plus the values of each record.
        C.PushSelf({134, v.Bytes() + restored, v.Count() + count});
        return cSuccess;
    }
    case 1082:
    case 1091: {
        if (!C.Has(drAdministration))
            return cNoRight;
        const bool creating = C.Code() == 1082;
        // A change carries the group's ID in front, so its name stands at 1 and not at 0; the
        // fields up to the position step are shifted by that one place.
        const int k = creating ? 0 : 1;
        TDemoGroup* same = data.FindGroupByName(S(R, k));
        TDemoGroup* g = creating ? nullptr : data.FindGroup(I(R, 0));
        if (!creating && !g)
            return cForbidden;
        // When a group is created, any group with the name is in the way. When one is changed, the
        // group found may be itself, so keeping its name is allowed.
        if (same && same != g)
            return 208;
        TDemoGroup added;
        if (creating) {
            added.ID = data.NextGroupID();
            added.RegistryDate = NowAsDateTime();
            g = &added;
        }
        g->Name = S(R, k);
        g->Description = S(R, k + 1);
        g->DepositCurrency = S(R, k + 2);
        g->PositionStep = I(R, k + 3);
        // Runs along the remaining values, because only a new group has the demo flag among them.
        // Creating, the flag is at 4 and MinOptionSum at 5; changing, k is 1 and MinOptionSum is
        // at 5 as well.
        int at = k + 4;
        if (creating)
            g->IsDemo = B(R, at++);
        g->MinOptionSum = I(R, at++);
        g->MaxOptionSum = I(R, at++);
        g->OptionLevel1 = I(R, at++);
        g->OptionLevel2 = I(R, at++);
        g->OptionLevel3 = I(R, at++);
        g->OptionEqualityPrices = B(R, at++);
        g->TradeWithRobots = B(R, at++);
        g->TradingInMoney = B(R, at++);
        if (creating) {
            // Until now g pointed to the local record; the list receives a copy, and the message
            // is built from that one. The administrators get the group's ID before the message is
            // queued, since who is told depends on the groups a manager sees.
            data.Groups.push_back(added);
            for (TDemoManager& m : data.Managers)
                if (m.Has(drAdministration))
                    m.GroupIDs << added.ID;
            C.Notify(added.ID, data.NewGroup(data.Groups.back()));
        } else {
            C.Notify(g->ID, data.GroupData(*g));
        }
        return cSuccess;
    }
    case 1083: {
        if (!C.Has(drAdministration))
            return cNoRight;
        const int id = I(R, 0);
        if (!data.FindGroup(id))
            return cForbidden;
        // Message 12 is queued first, while the managers still have the group among theirs; their
        // lists are cleaned at the end.
        TValueBlock v;
        v.Int32(id);
        v.DateTime(NowAsDateTime());
        C.Notify(id, MakeMessage(12, v));
        // The IDs are collected first because RemoveAccount changes the very list that the loop
        // walks through.
        std::vector<int> members;
        for (const TDemoAccount& a : data.Accounts)
            if (a.GroupID == id)
                members.push_back(a.ID);
        for (int m : members)
            data.RemoveAccount(m);
        std::erase_if(data.Groups, [&](const TDemoGroup& G) { return G.ID == id; });
        for (TDemoManager& m : data.Managers)
            m.GroupIDs.removeAll(id);
        return cSuccess;
    }
    case 1084:
    case 1086: {
        if (!C.Has(drAdministration))
            return cNoRight;
        const bool creating = C.Code() == 1084;
        TDemoManager added;
        // A new manager is filled in a local record first, so the code below serves both requests.
        // The test for null can fail only for a change.
        TDemoManager* m = creating ? &added : data.FindManager(I(R, 0));
        if (!m)
            return cForbidden;
        // The seventeen flags in request order, mapped to the rights they grant.
        static const TDemoRight cFlags[17] = {drObserve,
                                              drCreateAccounts,
                                              drDeleteAccounts,
                                              drInOutMoney,
                                              drChangeDeposits,
                                              drDeleteDeposits,
                                              drTrade,
                                              drChangeAccounts,
                                              drRight205,
                                              drCoverage,
                                              drAddOperations,
                                              drChangeOperations,
                                              drDeleteOperations,
                                              drAdministration,
                                              drChangeSymbols,
                                              drRightCount, // IP control: a flag of its own
                                              drExport};
        // A new manager sends name, flags 1 to 17, then the password at 18. A change sends ID,
        // name and password first, so its flags are 3 to 19. The two single flags after them
        // follow at 19 and 20, or at 20 and 21.
        const int first = creating ? 1 : 3;
        m->Name = S(R, creating ? 0 : 1);
        // A change with an empty password keeps the one the manager has.
        if (creating || !S(R, 2).isEmpty())
            m->Password = S(R, creating ? 18 : 2);
        // The entry drRightCount is only a mark for the place of IP control. It is no index into
        // the rights and has to be skipped; the flag itself is read right below from first + 15.
        for (int i = 0; i < 17; ++i)
            if (cFlags[i] != drRightCount)
                m->Rights[cFlags[i]] = B(R, first + i);
        m->IPControl = B(R, first + 15);
        // Show contacts is the contacts right 220: without it e-mails reach the manager masked.
        m->Rights[drRight220] = B(R, creating ? 19 : 20);
        m->Rights[drAddQuotes] = B(R, creating ? 20 : 21);
        if (creating) {
            added.ID = data.NextManagerID();
            added.RegistryDate = NowAsDateTime();
            // The groups come as pairs of which only the first value, the ID, is used, so the IDs
            // stand at 22, 24, 26 and so on.
            const int n = I(R, 21);
            for (int i = 0; i < n; ++i)
                added.GroupIDs << I(R, 22 + 2 * i);
            data.Managers.push_back(added);
            // m pointed to the local record; the message below is to be built from the stored one.
            m = &data.Managers.back();
        }
        C.Notify(0, data.ManagerData(*m, false), true);
        return cSuccess;
    }
    case 1085: {
        if (!C.Has(drAdministration))
            return cNoRight;
        const int id = I(R, 0);
        // Nobody can remove himself or the super manager, so at least one manager remains who can
        // log in.
        if (!data.FindManager(id) || id == C.Manager->ID || id == TDemoDataSet::cSuperManager)
            return cForbidden;
        std::erase_if(data.Managers, [&](const TDemoManager& M) { return M.ID == id; });
        TValueBlock v;
        v.Int32(id);
        C.Notify(0, MakeMessage(9, v), true);
        return cSuccess;
    }
    case 1089: {
        if (!C.Has(drAdministration))
            return cNoRight;
        TDemoManager* m = data.FindManager(I(R, 0));
        if (!m)
            return cForbidden;
        // The request gives the whole new set of groups and not a difference, so the old one is
        // cleared. As with a new manager the groups come in pairs; the answer 62 returns each ID
        // with a 0 beside it.
        m->GroupIDs.clear();
        TValueBlock v;
        const int n = I(R, 1);
        v.Int32(n);
        for (int i = 0; i < n; ++i) {
            m->GroupIDs << I(R, 2 + 2 * i);
            v.Int32(I(R, 2 + 2 * i));
            v.Int32(0);
        }
        C.PushSelf(MakeMessage(62, v));
        return cSuccess;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Server administration: settings, feeds, ranges, prototype servers, journal, quote archive

uint8_t TDemoPeer::Administration(TContext& C) {
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    // Lists the codes of this family so that the administration right is tested once for all of
    // them. A new case in the switch must be added here too, or it is never reached; a code listed
    // without a case ends in the default and succeeds.
    static const int cCodes[] = {1107, 1056, 1057, 1105, 1052, 1053, 1054, 1055, 1048, 1049, 1050, 1051,
                                 2090, 2091, 2092, 1038, 1037, 1106, 1113, 1114, 1115, 1116, 1117};
    // The code is tested before the right, so a manager without the right is not refused here for
    // a request that another family serves.
    if (std::find(std::begin(cCodes), std::end(cCodes), C.Code()) == std::end(cCodes))
        return 0;
    if (!C.Has(drAdministration))
        return cNoRight;
    switch (C.Code()) {
    case 1107:
        C.Answer(data.MainSettingsMessage());
        return cSuccess;
    case 1056: {
        if (R.ListParameters.size() != 100)
            return 161;
        // Keep the values exactly as sent: the next 57 gives them back.
        TValueBlock v;
        for (const TParameter& p : R.ListParameters) {
            switch (p.ParameterType & 0xFFF) {
            case 3:
                v.Int32(p.Value.toInt());
                break;
            case 17:
                v.Int32(p.Value.toInt());
                break;
            case 20:
                v.Int64(p.Value.toLongLong());
                break;
            case 5:
                v.Double(p.Value.toDouble());
                break;
            case 7:
                v.DateTime(p.Value.toDouble());
                break;
            case 11:
                v.Boolean(p.Value.toBool());
                break;
            default:
                // Any other type is kept as text. The type is masked as in ManagerPrice, so flags
                // in the higher bits do not lead here.
                v.Text(p.Value.toString());
            }
        }
        data.MainSettings = v;
        C.Notify(0, data.MainSettingsMessage(), true);
        return cSuccess;
    }
    case 1057:
        return cSuccess;
    case 1105:
        C.Answer(data.Monitor());
        return cSuccess;
    case 1052:
        C.Answer(data.DataFeedList());
        return cSuccess;
    case 1053:
    case 1054:
    case 1055: {
        const QString name = S(R, 0);
        auto it = std::find_if(data.DataFeeds.begin(), data.DataFeeds.end(),
                               [&](const TDemoDataFeed& F) { return F.BlockName == name; });
        // The new feed has to be handled before the iterator is tested, since a name not yet in
        // the list leaves it at the end. The block name is the key by which the other two requests
        // find a feed.
        if (C.Code() == 1053) {
            data.DataFeeds.push_back(
                {QStringLiteral("Feed-%1").arg(data.NextID()), S(R, 0), QString(), I(R, 1)});
        } else if (it == data.DataFeeds.end()) {
            return cForbidden;
        } else if (C.Code() == 1054) {
            it->IP = S(R, 1);
            it->Port = I(R, 2);
        } else {
            data.DataFeeds.erase(it);
        }
        // The whole list goes out after each of the three changes, so a console need not work out
        // what was added, changed or removed.
        C.Notify(0, data.DataFeedList(), true);
        return cSuccess;
    }
    case 1048:
        C.Answer(data.IPRangeList());
        return cSuccess;
    case 1049:
    case 1050:
    case 1051: {
        auto it = std::find_if(data.IPRanges.begin(), data.IPRanges.end(),
                               [&](const TDemoIPRange& X) { return X.ID == I(R, 0); });
        if (C.Code() == 1049) {
            data.IPRanges.push_back({data.NextID(), S(R, 0), S(R, 1)});
        } else if (it == data.IPRanges.end()) {
            return cForbidden;
        } else if (C.Code() == 1050) {
            it->FirstIP = S(R, 1);
            it->LastIP = S(R, 2);
        } else {
            data.IPRanges.erase(it);
        }
        C.Notify(0, data.IPRangeList(), true);
        return cSuccess;
    }
    case 2090:
    case 2091:
    case 2092: {
        // For 2091 and 2092 this is the server's ID. 2090 starts with the name, so the ID is
        // replaced below by a new one, and the search result is not used. The answer returns the
        // ID under the request's own code.
        int id = I(R, 0);
        auto it = std::find_if(data.PrototypeServers.begin(), data.PrototypeServers.end(),
                               [&](const TDemoPrototypeServer& P) { return P.ID == id; });
        if (C.Code() == 2090) {
            id = data.NextID();
            data.PrototypeServers.push_back({id, S(R, 0), S(R, 1)});
        } else if (it == data.PrototypeServers.end()) {
            return cForbidden;
        } else if (C.Code() == 2091) {
            it->Name = S(R, 1);
            it->Address = S(R, 2);
        } else {
            data.PrototypeServers.erase(it);
        }
        TValueBlock v;
        v.Int32(id);
        C.Answer(MakeMessage(C.Code(), v));
        return cSuccess;
    }
    case 1038:
        C.PushSelf(data.JournalList());
        return cSuccess;
    case 1037: {
        // The console asks for a file by its name with the extension ".ujl".
        auto Base = [](const QString& Name) { return Name.left(Name.lastIndexOf(QLatin1Char('.'))); };
        // The first file that fits is sent. Names are compared whole and also without their
        // extension, so "day.ujl" finds a file "day.log". A name without a dot is compared whole:
        // lastIndexOf gives -1, and left(-1) returns the full string.
        for (const auto& f : data.JournalFiles)
            if (f.first == S(R, 0) || Base(f.first) == Base(S(R, 0))) {
                const QByteArray line =
                    QStringLiteral("%1 journal of the demo server\r\n").arg(f.first).toUtf8();
                // Fills the file with whole lines up to its listed size and never beyond it: with
                // a line of 40 bytes and a size of 100 it holds two lines, 80 bytes.
                QByteArray content;
                while (content.size() + line.size() <= f.second)
                    content += line;
                C.Reply.Pushes << TPeerSession::JournalFrame(f.first.toUtf8(), content);
                return cSuccess;
            }
        return 210;
    }
    case 1113:
    case 1116:
    case 1115: {
        // The archive is busy around a reload; a copy or a clear logs one line per symbol.
        auto State = [&](bool Available) {
            TValueBlock v;
            v.Text(Available ? QStringLiteral("True") : QStringLiteral("False"));
            C.PushSelf(MakeMessage(5, v));
        };
        // Only a reload is framed by the two state messages, "False" before the first symbol and
        // "True" after the last. For 1115 and 1116 just the line for each symbol is sent.
        if (C.Code() == 1113)
            State(false);
        for (const TDemoSymbol& s : data.Symbols) {
            TValueBlock v;
            v.Text(s.Name);
            v.Int32(1);
            v.Text(QString());
            C.PushSelf(MakeMessage(116, v));
        }
        if (C.Code() == 1113)
            State(true);
        return cSuccess;
    }
    case 1114: {
        // One import answer per file, and one more for the D1 bars an H1 file updates.
        const int minutes = I(R, 1);
        for (int m : minutes == 60 && B(R, 3) ? std::vector<int>{60, 1440} : std::vector<int>{minutes}) {
            TValueBlock v;
            v.Text(S(R, 0));
            v.Int32(m);
            v.Int32(I(R, 2));
            v.Text(QString());
            v.Int32(0);
            v.Int32(0);
            v.Int32(0);
            C.PushSelf(MakeMessage(117, v));
        }
        return cSuccess;
    }
    default: // 1106, 1117: the archive work is done at once
        return cSuccess;
    }
}

// ---------------------------------------------------------------------------------------------
// Reference lists, symbols, options and the link's upkeep

uint8_t TDemoPeer::References(TContext& C) {
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    switch (C.Code()) {
    case 2095:
    case 2097: {
        // Automatic paging is served as local.
        const bool local = C.Code() == 2097 || I(R, 0) != 1;
        const auto visible = C.Visible();
        TValueBlock v;
        // 147 begins with the paging byte, 150 has the number of accounts alone. The byte says
        // what is really served, so a request for automatic paging is told 0.
        if (C.Code() == 2095)
            v.Byte(local ? 0 : 1);
        v.Int32(int(visible.size()));
        C.Answer(MakeMessage(C.Code() == 2095 ? 147 : 150, v));
        // Only noted here: Handle starts the load after it has released the lock, because the load
        // thread needs the lock itself. The manager is copied, as the stored record may change or
        // move before that thread gets to it.
        C.LoadRequested = true;
        C.LoadManager = *C.Manager;
        C.LoadLocal = local;
        // 2097 brings the accounts and what hangs on them again, without the reference lists a
        // session already has from its 2095.
        C.LoadReference = C.Code() == 2095;
        return cSuccess;
    }
    case 2012:
        C.Answer(data.ServerInfo());
        return cSuccess;
    case 2064:
        C.Answer(ServerTimeOut());
        return cSuccess;
    case 2023:
        C.Answer(data.SymbolList());
        return cSuccess;
    case 2036:
        C.Answer(data.SymbolGroupList());
        return cSuccess;
    case 2038:
        C.Answer(data.HolidayList());
        return cSuccess;
    case 2061:
        C.Answer(data.OptionSettingsList());
        return cSuccess;
    case 2067:
        C.Answer(data.OptionNames());
        return cSuccess;
    case 1112:
        C.Answer(data.AllOptionPositions(C.Visible()));
        return cSuccess;
    case 2029: {
        C.Answer(MakeMessage(63, Values()));
        // Subscriptions play no part here: the last quote of each symbol is sent, except for those
        // held back by HoldQuotes.
        for (const TDemoSymbol& s : data.Symbols)
            if (!FHeldQuotes.count(s.Name))
                C.Reply.Pushes << TPeerSession::QuoteFrame(QuoteOut(s, NowAsDateTime()));
        return cSuccess;
    }
    case 2077: {
        // The request replaces the earlier subscription and does not add to it, so one without
        // values ends it. Unknown names are dropped: five different names, one of them unknown,
        // are answered with 4.
        C.State.Subscribed.clear();
        // The names looked up once: a console may subscribe to tens of thousands of symbols.
        const QSet<QString> Names = data.SymbolNames();
        for (const TParameter& p : R.ListParameters)
            if (Names.contains(p.Value.toString()))
                C.State.Subscribed.insert(p.Value.toString());
        TValueBlock v;
        v.Int32(int(C.State.Subscribed.size()));
        C.Answer(MakeMessage(129, v));
        return cSuccess;
    }
    case 2026:
    case 2033:
    case 2073:
        return cSuccess;
    case 2074: {
        TValueBlock v;
        v.Int32(0);
        C.Answer(MakeMessage(125, v));
        return cSuccess;
    }
    case 2093:
        C.Answer(data.PrototypeServerList());
        return cSuccess;
    case 1094:
        C.Answer(data.HedgeParams());
        return cSuccess;
    case 2070: {
        TValueBlock v;
        v.Text(QStringLiteral("True"));
        C.Answer(MakeMessage(5, v));
        return cSuccess;
    }
    case 1041:
    case 1070: {
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        TDemoSymbol* s = data.FindSymbol(S(R, 0));
        // 1041 adds and 1070 changes, so a known name is an error for the first and a missing one
        // for the second. Past these tests, s is null exactly when a symbol is being added.
        if (C.Code() == 1041 && s)
            return 194;
        if (C.Code() == 1070 && !s)
            return 192;
        if (S(R, 0).isEmpty())
            return 161;
        TDemoSymbol added;
        // A new symbol has no quote yet and starts with bid and ask at 1. A changed one keeps its
        // prices, since the request carries none.
        if (!s) {
            added.Name = S(R, 0);
            added.Bid = 1;
            added.Ask = 1;
            s = &added;
        }
        s->QuoteCurrency = S(R, 1);
        s->Description = S(R, 2);
        s->SpreadBid = I(R, 3);
        s->SpreadAsk = I(R, 4);
        s->SwapLong = D(R, 6);
        s->SwapShort = D(R, 7);
        s->Digits = I(R, 10);
        s->CalculationType = I(R, 12);
        s->MarginCurrency = S(R, 13);
        s->ContractSize = I(R, 14);
        s->Percentage = D(R, 15);
        s->SymbolGroupID = I(R, 17);
        s->Commission = D(R, 18);
        s->TradeForbidden = I(R, 19) != 0;
        s->Asset = S(R, 22);
        s->SpreadType = I(R, 5);
        s->Delay = I(R, 8);
        s->StopLevel = I(R, 9);
        s->GapLevel = I(R, 11);
        s->CoverageMarginStrategy = I(R, 16);
        s->QuotesFeed = S(R, 20);
        s->PrototypeServerID = I(R, 21);
        s->MinimumLot = I(R, 23);
        // Derived again because the digits may just have changed, and so to be done after they are
        // set. For a new symbol it is 0.
        s->Spread = Round(s->Ask - s->Bid, s->Digits);
        if (s == &added) {
            // The list gets a copy of the local record, and s is set to that copy for the message
            // below.
            data.Symbols.push_back(added);
            s = &data.Symbols.back();
        }
        C.Notify(0, data.SymbolData(*s));
        return cSuccess;
    }
    case 1040: {
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        const QString name = S(R, 0);
        if (!data.FindSymbol(name))
            return 192;
        // Looks through all accounts and not only those this manager sees, since a position
        // anywhere still needs its symbol for prices and profit.
        for (const TDemoAccount& a : data.Accounts)
            for (const TDemoPosition& p : a.Positions)
                if (p.Symbol == name)
                    return 177;
        std::erase_if(data.Symbols, [&](const TDemoSymbol& X) { return X.Name == name; });
        TValueBlock v;
        v.Text(name);
        C.Notify(0, MakeMessage(77, v));
        return cSuccess;
    }
    case 1147:
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        // An empty list changes nothing, so the server has nothing to restart for.
        if (C.R.ListParameters.size() == 0)
            return cSuccess;
        // The request is applied as a whole by DemoApplySymbolList, and its result is passed on
        // when it fails; the list push and the restart then do not happen.
        if (const uint8_t r = DemoApplySymbolList(data, C.R, C.Manager->ID == TDemoDataSet::cSuperManager); r != cSuccess)
            return r;
        C.Notify(0, data.SymbolList());
        C.Peer.RestartSoon(300);
        return cSuccess;
    case 1034:
    case 1035:
    case 1036: {
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        auto it = std::find_if(data.SymbolGroups.begin(), data.SymbolGroups.end(),
                               [&](const TDemoSymbolGroup& G) { return G.ID == I(R, 0); });
        if (C.Code() == 1034) {
            // Names are compared only when a group is created. The lookup above is by ID, which a
            // new group does not have yet, so this branch is tested before the iterator.
            for (const TDemoSymbolGroup& g : data.SymbolGroups)
                if (g.Name == S(R, 0))
                    return 200;
            data.SymbolGroups.push_back({data.NextID(), S(R, 0), S(R, 1), S(R, 2), {}});
        } else if (it == data.SymbolGroups.end()) {
            return cForbidden;
        } else if (C.Code() == 1035) {
            it->Name = S(R, 1);
            it->Description = S(R, 2);
            it->TradeTimes = S(R, 3);
        } else {
            // A group still used by a symbol stays, or that symbol would point to a group that no
            // longer exists.
            for (const TDemoSymbol& s : data.Symbols)
                if (s.SymbolGroupID == it->ID)
                    return 178;
            data.SymbolGroups.erase(it);
        }
        C.Notify(0, data.SymbolGroupList());
        return cSuccess;
    }
    case 1031:
    case 1032:
    case 1033: {
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        int id = I(R, 0);
        auto it = std::find_if(data.Holidays.begin(), data.Holidays.end(),
                               [&](const TDemoHoliday& H) { return H.ID == id; });
        if (C.Code() == 1033) {
            id = data.NextID();
            data.Holidays.push_back({id, S(R, 0), D(R, 1), D(R, 2)});
        } else if (it == data.Holidays.end()) {
            return cForbidden;
        } else if (C.Code() == 1032) {
            it->Name = S(R, 1);
            it->StartDate = D(R, 2);
            it->EndDate = D(R, 3);
        } else {
            data.Holidays.erase(it);
        }
        // The holiday belongs to exactly the symbol groups the request names.
        const std::vector<int> groups =
            C.Code() == 1031 ? std::vector<int>() : CountedIDs(R, C.Code() == 1033 ? 3 : 4);
        // The ID is first taken out of each group and then added where it is named. This prevents
        // a double entry, and it also unlinks groups no longer named. When the holiday is deleted
        // the list is empty, so its ID disappears from each group.
        for (TDemoSymbolGroup& g : data.SymbolGroups) {
            g.HolidayIDs.removeAll(id);
            if (std::find(groups.begin(), groups.end(), g.ID) != groups.end())
                g.HolidayIDs << id;
        }
        // Both lists are sent, because the links are stored with the symbol groups and not with
        // the holiday.
        C.Notify(0, data.HolidayList());
        C.Notify(0, data.SymbolGroupList());
        return cSuccess;
    }
    case 1047: {
        if (!C.Has(drAddQuotes))
            return cNoRight;
        TDemoSymbol* s = data.FindSymbol(S(R, 0));
        if (!s)
            return 192;
        // Prices come as whole numbers of the last digit: with 5 digits, 110000 and 110012 become
        // 1.10000 and 1.10012, a spread of 0.00012.
        const double scale = std::pow(10.0, s->Digits);
        // A bid of 0 or less is refused, and so is an ask below the bid; equal prices are allowed.
        // Tested before the symbol is touched, so a refused quote changes nothing.
        if (I(R, 1) <= 0 || I(R, 2) < I(R, 1))
            return 181;
        s->Bid = I(R, 1) / scale;
        s->Ask = I(R, 2) / scale;
        s->Spread = Round(s->Ask - s->Bid, s->Digits);
        C.QuotesToPush.push_back(s->Name);
        return cSuccess;
    }
    case 1099:
        if (!C.Has(drChangeSymbols))
            return cNoRight;
        if (!data.FindSymbol(S(R, 0)))
            return 192;
        data.Hedges[S(R, 0)] = TDemoHedge{S(R, 1), I(R, 2), D(R, 3), D(R, 4), B(R, 5)};
        C.Notify(0, data.HedgeParams());
        return cSuccess;
    case 1000:
    case 1001:
    case 1002: {
        if (!C.Has(drAdministration))
            return cNoRight;
        // Option settings have 64-bit IDs, so this one is not read with I. A new setting sends no
        // ID, and 0 stands in until one is given below.
        const qint64 id = C.Code() == 1002 ? 0 : R.ListParameters.value(0).Value.toLongLong();
        auto it = std::find_if(data.OptionSettings.begin(), data.OptionSettings.end(),
                               [&](const TDemoOptionSetting& O) { return O.ID == id; });
        if (C.Code() != 1002 && it == data.OptionSettings.end())
            return 188;
        if (C.Code() == 1000) {
            data.OptionSettings.erase(it);
            TValueBlock v;
            v.Int64(id);
            C.Notify(0, MakeMessage(111, v));
            return cSuccess;
        }
        const int k = C.Code() == 1002 ? 0 : 1;
        TDemoOptionSetting s;
        s.ID = C.Code() == 1002 ? data.NextID() : id;
        s.Name = S(R, k);
        s.Symbol = S(R, k + 1);
        s.OptionType = I(R, k + 2);
        s.IsUse = B(R, k + 4);
        // Two settings may share a name if their option types differ. The setting's own ID is
        // skipped, so saving it without a new name is no conflict.
        for (const TDemoOptionSetting& o : data.OptionSettings)
            if (o.ID != s.ID && o.Name == s.Name && o.OptionType == s.OptionType)
                return 187;
        // Five values of the setting come first, then five for each row: with the ID in front (k =
        // 1) the rows start at 6, 11 and 16. Rows get new IDs on a change too, so an ID a client
        // holds from before no longer fits.
        const int rows = I(R, k + 3);
        for (int i = 0; i < rows; ++i) {
            const int at = k + 5 + 5 * i;
            s.Rows.append({data.NextID(), I(R, at), I(R, at + 1), I(R, at + 2), I(R, at + 3), I(R, at + 4)});
        }
        if (C.Code() == 1002)
            data.OptionSettings.push_back(s);
        else
            *it = s;
        C.Notify(0, data.OptionSetting(s, C.Code() == 1002 ? 108 : 109));
        return cSuccess;
    }
    case 2068: {
        if (!C.Has(drAdministration))
            return cNoRight;
        const int n = I(R, 0);
        // The names come in pairs of a type key and its new text. A key that is not among
        // OptionTypeKeys is passed over, and the index of the key is the place of the name.
        for (int i = 0; i < n; ++i)
            for (size_t t = 0; t < OptionTypeKeys.size(); ++t)
                if (OptionTypeKeys[t] == S(R, 1 + 2 * i))
                    data.OptionTypeNames[qsizetype(t)] = S(R, 2 + 2 * i);
        C.Notify(0, data.OptionNames(120));
        return cSuccess;
    }
    case 1109:
    case 1110:
    case 1119: {
        if (!C.Has(drChangeOperations))
            return cNoRight;
        // Only the addition names an account; the other two name a deal, and FReports tells which
        // account it belongs to. A number that is no account's ID makes FindAccount fail below and
        // gives 170.
        const TDemoAccount* a = C.Code() == 1119 ? C.Account(I(R, 0)) : nullptr;
        if (C.Code() == 1119 && !a)
            return cForbidden;
        const int account = C.Code() == 1119   ? C.Peer.FReports.AddOptionDeal(R, a->Balance())
                            : C.Code() == 1110 ? C.Peer.FReports.ChangeOptionDeal(R)
                                               : C.Peer.FReports.DeleteOptionDeal(R);
        const TDemoAccount* owner = data.FindAccount(account);
        if (!owner)
            return cForbidden;
        C.Notify(owner->GroupID, C.Peer.FReports.AccountOptionDeals(account));
        return cSuccess;
    }
    case 1111:
    case 2063:
    case 1120:
        // No closed option deals in the demo.
        C.Answer(MakeMessage(C.Code() == 1111 ? 114 : C.Code() == 2063 ? 113 : 121, Values()));
        return cSuccess;
    case 1121: {
        TValueBlock v;
        // Ten values for each visible account that has open option positions: its ID, its two
        // money sums and seven zeros. Accounts without such a position do not appear.
        for (const TDemoAccount* a : C.Visible()) {
            if (a->OptionPositions.empty())
                continue;
            v.Int32(a->ID);
            v.Double(a->SumInput);
            v.Double(a->SumOutput);
            v.Double(0);
            v.Int32(0);
            v.Double(0);
            v.Int32(0);
            v.Double(0);
            v.Int32(0);
            v.Double(0);
        }
        C.Answer(MakeMessage(122, v));
        return cSuccess;
    }
    case 1122:
        C.Answer(MakeMessage(123, Values()));
        return cSuccess;
    case 2062: {
        // The request names no account: the answer carries none.
        TValueBlock v;
        v.Int32(0);
        v.Double(0);
        v.Double(0);
        v.Double(0);
        C.Answer(MakeMessage(112, v));
        return cSuccess;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Deposits and closed operations

namespace {
// The balance operation types a request may carry: 1 deposit or withdrawal, 2 transfer, 3 bonus.
// Spent bonuses and withdrawals by deal are the server's own records.
bool IsRequestDepositType(int Type) {
    // Used for a new operation and for a changed one. The callers store the type less 1, so the
    // bonus, 3 in the request, is kept as Status 2.
    return Type >= 1 && Type <= 3;
}
} // namespace

// Books deposits and closed deals and lists them. A single new deposit adds to the account's sums;
// after a change or a removal the sums are built anew from the records, because the old amount is
// no longer known.
uint8_t TDemoPeer::Money(TContext& C) {
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    auto moneyChanged = [&](TDemoAccount& A) {
        C.NotifyAccount(A);
        C.AccountChanged(A);
        C.DepositsChanged(A);
    };
    auto recount = [](TDemoAccount& A) {
        // Both sums are kept as positive numbers: deposits of 500 and -200 give a SumInput of 500
        // and a SumOutput of 200. They start from zero, so calling it twice does no harm.
        A.SumInput = A.SumOutput = 0;
        for (const TDemoDeposit& d : A.Deposits)
            (d.Amount >= 0 ? A.SumInput : A.SumOutput) += std::abs(d.Amount);
    };
    switch (C.Code()) {
    case 1063: {
        if (!C.Has(drInOutMoney))
            return cNoRight;
        TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        const double amount = D(R, 2);
        // An operation of nothing, or of a value that is not finite, is refused before it can
        // spoil the sums.
        if (amount == 0 || !std::isfinite(amount))
            return 226;
        if (!IsRequestDepositType(I(R, 4)))
            return cWrongMessage;
        // A withdrawal may empty the account but not overdraw it: -100 passes on a balance of 100.
        // The small tolerance lets the full balance out when it carries a rounding difference.
        if (amount < 0 && -amount > a->Balance() + 1e-9)
            return 202;
        TDemoDeposit d;
        // A date of 0 asks for the present moment.
        d.Date = D(R, 1) > 0 ? D(R, 1) : NowAsDateTime();
        d.Amount = amount;
        d.Comment = S(R, 3);
        d.Status = I(R, 4) - 1; // requests count the types from 1, the model from 0
        d.Manager = C.Manager->Name;
        data.AddDeposit(*a, d);
        (amount > 0 ? a->SumInput : a->SumOutput) += std::abs(amount);
        moneyChanged(*a);
        return cSuccess;
    }
    case 1044:
    case 1043: {
        if (!C.Has(C.Code() == 1044 ? drChangeDeposits : drDeleteDeposits))
            return cNoRight;
        TDemoAccount* a = data.AccountOfDeposit(I(R, 0));
        if (!a || !C.Account(a->ID))
            return cForbidden;
        if (C.Code() == 1044 && !IsRequestDepositType(I(R, 3)))
            return cWrongMessage;
        // The deposit is changed in place and keeps its ID and the manager it was booked by. A
        // removal leaves this loop without effect and is done below it.
        for (TDemoDeposit& d : a->Deposits)
            if (d.ID == I(R, 0) && C.Code() == 1044) {
                d.Amount = D(R, 2);
                d.Status = I(R, 3) - 1;
                d.Date = D(R, 4);
                d.Comment = S(R, 5);
            }
        if (C.Code() == 1043)
            std::erase_if(a->Deposits, [&](const TDemoDeposit& X) { return X.ID == I(R, 0); });
        recount(*a);
        moneyChanged(*a);
        return cSuccess;
    }
    case 1118:
    case 1045:
    case 1042: {
        const TDemoRight right = C.Code() == 1118   ? drAddOperations
                                 : C.Code() == 1045 ? drChangeOperations
                                                    : drDeleteOperations;
        if (!C.Has(right))
            return cNoRight;
        // Value 0 is the account's ID when a deal is added and the deal's ID otherwise. In the
        // second case the account is found through the deal, so C.Account still has to test that
        // the manager may reach it.
        TDemoAccount* a = C.Code() == 1118 ? C.Account(I(R, 0)) : data.AccountOfDeal(I(R, 0));
        if (!a || !C.Account(a->ID))
            return cForbidden;
        // The values 1 to 15 stand in the same places for a new and a changed deal. The last two
        // are swapped and therefore stay outside: margin 16 and spent bonus 17 when adding, the
        // other way round when changing.
        auto fill = [&](TDemoDeal& X) {
            X.Symbol = S(R, 1);
            X.Volume = D(R, 2);
            X.OpenDate = D(R, 3);
            X.CloseDate = D(R, 4);
            X.OpenPrice = D(R, 5);
            X.ClosePrice = D(R, 6);
            X.TP = D(R, 7);
            X.SL = D(R, 8);
            X.Swap = D(R, 9);
            X.TypeOfClosure = I(R, 10);
            X.OperationType = S(R, 11);
            X.Profit = D(R, 12);
            X.Commission = D(R, 13);
            X.QuoteClosePrice = D(R, 14);
            X.DepositClosePrice = D(R, 15);
        };
        if (C.Code() == 1118) {
            TDemoDeal deal;
            fill(deal);
            deal.Margin = D(R, 16);
            deal.SpendBonus = D(R, 17);
            data.AddDeal(*a, deal);
        } else {
            auto it = std::find_if(a->Deals.begin(), a->Deals.end(),
                                   [&](const TDemoDeal& X) { return X.ID == I(R, 0); });
            if (C.Code() == 1045) {
                fill(*it);
                it->SpendBonus = D(R, 16);
                it->Margin = D(R, 17);
            } else {
                a->Deals.erase(it);
            }
        }
        // Summed anew from the deals left, so it is right after an addition, a change and a
        // removal alike. Only the profit counts here; swap and commission do not enter the sum.
        a->SumHistory = 0;
        for (const TDemoDeal& X : a->Deals)
            a->SumHistory += X.Profit;
        C.AccountChanged(*a);
        C.DealsChanged(*a);
        return cSuccess;
    }
    case 2016:
    case 2011:
    case 2024: {
        const TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        C.Peer.FReports.SeedAccount(*a, data.OptionSettings.empty() ? QString() : data.OptionSettings[0].Name);
        if (C.Code() == 2016) {
            C.Answer(data.AccountDeposits(*a));
        } else if (C.Code() == 2011) {
            // An end of 0 means no end: it becomes 1e9 days, far past any date.
            C.Answer(data.AccountDeals(*a, D(R, 1), D(R, 2) > 0 ? D(R, 2) : 1e9));
            // The report's option deals come as the account's message 113.
            C.PushSelf(C.Peer.FReports.AccountOptionDeals(a->ID));
        } else {
            C.Answer(C.Peer.FReports.AccountExecutedOrders(a->ID));
        }
        return cSuccess;
    }
    case 1079:
    case 1102:
    case 1019: {
        // 1079 sends neither group nor period, so it takes group 0, which stands for all groups
        // the manager sees, and bounds no date will reach. The other two read them from the
        // request.
        const int groupID = C.Code() == 1079 ? 0 : I(R, 0);
        const double from = C.Code() == 1079 ? -1e9 : D(R, 1);
        const double to = C.Code() == 1079 ? 1e9 : D(R, 2);
        std::vector<const TDemoDeal*> deals;
        for (const TDemoAccount* a : C.Visible(groupID))
            for (const TDemoDeal& d : a->Deals)
                if (d.CloseDate >= from && d.CloseDate <= to)
                    deals.push_back(&d);
        C.Answer(data.DealRecords(deals, false, C.Code() == 1079 ? 39 : C.Code() == 1102 ? 10 : 94));
        return cSuccess;
    }
    case 1080: {
        // Value 0 the count, then per operation its account and the six values of message 20.
        TValueBlock v;
        int n = 0;
        for (const TDemoAccount* a : C.Visible())
            n += int(a->Deposits.size());
        // The count has to be written ahead of the records, so the deposits are counted in a pass
        // of their own. Both passes run under the same lock and so see the same deposits.
        v.Int32(n);
        for (const TDemoAccount* a : C.Visible())
            for (const TDemoDeposit& d : a->Deposits) {
                v.Int32(a->ID);
                v.Int32(d.ID);
                v.DateTime(d.Date);
                v.Double(d.Amount);
                v.Text(d.Comment);
                v.Int32(d.Status);
                v.Text(d.Manager);
            }
        C.Answer(MakeMessage(40, v));
        return cSuccess;
    }
    case 1081:
    case 1096:
    case 1098: {
        TValueBlock v;
        v.Int32(0);
        C.Answer(MakeMessage(C.Code() == 1081 ? 41 : C.Code() == 1096 ? 52 : 51, v));
        return cSuccess;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Lists of accounts, positions and orders, groups and managers, report parts

uint8_t TDemoPeer::Lists(TContext& C) {
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    // Both helpers collect pointers into the accounts' own lists. They are passed on to the record
    // builders at once and must not be kept across a change of the data.
    auto positionsOf = [](const std::vector<const TDemoAccount*>& Accounts) {
        std::vector<const TDemoPosition*> list;
        for (const TDemoAccount* a : Accounts)
            for (const TDemoPosition& p : a->Positions)
                list.push_back(&p);
        return list;
    };
    auto ordersOf = [](const std::vector<const TDemoAccount*>& Accounts) {
        std::vector<const TDemoOrder*> list;
        for (const TDemoAccount* a : Accounts)
            for (const TDemoOrder& o : a->Orders)
                list.push_back(&o);
        return list;
    };
    switch (C.Code()) {
    case 2014:
    case 2015:
    case 2013:
    case 2030:
    case 1097: {
        const TDemoAccount* a = C.Account(I(R, 0));
        if (!a)
            return cForbidden;
        if (C.Code() == 2014)
            C.Answer(data.AccountPositions(*a));
        else if (C.Code() == 2015)
            C.Answer(data.AccountOrders(*a));
        else if (C.Code() == 2013)
            C.Answer(data.AccountData(*a, 19, C.MaskContacts()));
        else if (C.Code() == 1097)
            C.Answer(data.AccountCoverage(*a));
        else {
            TValueBlock v;
            v.Int32(a->GroupID);
            v.Text(data.FindGroup(a->GroupID) ? data.FindGroup(a->GroupID)->Name : QString());
            C.Answer(MakeMessage(65, v));
        }
        return cSuccess;
    }
    case 2022: {
        // An ID that names no manager is not refused: the requester gets his own rights.
        const TDemoManager* m = data.FindManager(I(R, 0));
        C.Answer(data.Rights(m ? *m : *C.Manager));
        return cSuccess;
    }
    case 1077: {
        const TDemoGroup* g = data.FindGroup(I(R, 0));
        if (!g || !data.Sees(*C.Manager, g->ID))
            return cForbidden;
        C.Answer(data.GroupData(*g));
        return cSuccess;
    }
    case 1076: {
        const TDemoManager* m = data.FindManager(I(R, 0));
        if (!m)
            return cForbidden;
        C.Answer(data.ManagerData(*m, m == C.Manager));
        return cSuccess;
    }
    case 1087:
        C.Answer(data.ManagerList());
        return cSuccess;
    case 1088:
        C.Answer(data.GroupList(*C.Manager));
        return cSuccess;
    case 1092:
        C.Answer(data.ManagersGroups());
        return cSuccess;
    case 1093: {
        const auto visible = C.Visible();
        TValueBlock v;
        v.Int32(int(visible.size()));
        for (const TDemoAccount* a : visible) {
            v.Int32(a->ID);
            v.Int32(a->GroupID);
        }
        C.Answer(MakeMessage(48, v));
        return cSuccess;
    }
    case 1103: {
        std::vector<int> ids;
        for (const TDemoAccount* a : C.Visible())
            ids.push_back(a->ID);
        C.Answer(data.AccountIDs(ids));
        return cSuccess;
    }
    case 1104: {
        // The count, -1 when the manager asks, then the IDs: the IDs are the last values.
        const int n = std::min<int>(I(R, 0), int(R.ListParameters.size()) - 1);
        // Reading from the end makes the optional -1 harmless. The values 2, -1, 501, 502 give n =
        // 2 and a start at index 2; without the -1 the start is index 1. Both yield 501 and 502.
        std::vector<int> ids;
        for (int i = int(R.ListParameters.size()) - n; i < R.ListParameters.size(); ++i)
            ids.push_back(I(R, i));
        C.Answer(data.AccountRecords(C.VisibleOf(ids), 44, C.MaskContacts()));
        return cSuccess;
    }
    case 1163:
        C.PushSelf(data.AccountRecords(C.VisibleOf(CountedIDs(R, 0)), 153, C.MaskContacts()));
        return cSuccess;
    case 1073:
        C.Answer(data.PositionRecords(positionsOf(C.Visible())));
        return cSuccess;
    case 1151:
        C.Answer(data.PositionRecords(positionsOf(C.VisibleOf(CountedIDs(R, 0))), 44));
        return cSuccess;
    case 1074:
        C.Answer(data.OrderRecords(ordersOf(C.Visible())));
        return cSuccess;
    case 1152:
        C.Answer(data.OrderRecords(ordersOf(C.VisibleOf(CountedIDs(R, 0)))));
        return cSuccess;
    case 1071:
        C.Answer(data.OnlineAccounts(C.Visible()));
        return cSuccess;
    case 1153:
        C.Answer(data.OnlineAccounts(C.VisibleOf(CountedIDs(R, 0))));
        return cSuccess;
    case 1095:
        C.Answer(data.AllCoverage(C.Visible()));
        return cSuccess;
    case 1157:
        C.Answer(data.AllCoverage(C.VisibleOf(CountedIDs(R, 0)), 144));
        return cSuccess;
    case 1100:
        C.PushSelf(data.GroupSums(*C.Manager, 54, D(R, 0), D(R, 1)));
        return cSuccess;
    case 1101:
    case 1161: {
        // The report in parts of 1000 accounts; a part with fewer than 2 values ends it.
        const auto accounts = C.Visible(I(R, 0));
        // 1161 names the first account of its part. With 2500 accounts, a start of 2000 gives the
        // last 500, and one of 3000 gives an empty part, answered by a single 0 that ends the
        // report. 1101 always begins at the first account.
        const size_t from = C.Code() == 1101 ? 0 : size_t(std::max(0, I(R, 3)));
        std::vector<const TDemoAccount*> part;
        for (size_t i = from; i < accounts.size() && part.size() < 1000; ++i)
            part.push_back(accounts[i]);
        const TDemoMessage m = part.empty() ? MakeMessage(149,
                                                          [] {
                                                              TValueBlock v;
                                                              v.Int32(0);
                                                              return v;
                                                          }())
                                            : data.AccountSums(part, C.Code() == 1101 ? 56 : 149, D(R, 1),
                                                               D(R, 2));
        // The code is set again here, because an empty part has been built above as 149 while 1101
        // is answered as 56.
        if (C.Code() == 1101)
            C.Answer({56, m.Block, m.ValueCount});
        else
            C.PushSelf(m);
        return cSuccess;
    }
    case 1154: {
        // An end of 0 is a period without an end.
        std::vector<const TDemoDeal*> deals;
        for (const TDemoAccount* a : C.Visible(I(R, 0)))
            for (const TDemoDeal& d : a->Deals)
                if (d.CloseDate >= D(R, 1) && (D(R, 2) == 0 || d.CloseDate <= D(R, 2)))
                    deals.push_back(&d);
        // The start counts within the deals that passed the group and the period. The list is
        // built again for each request, so a deal closed between two parts can shift the later
        // ones.
        const size_t from = size_t(std::max(0, I(R, 3)));
        std::vector<const TDemoDeal*> part;
        for (size_t i = from; i < deals.size() && part.size() < 1000; ++i)
            part.push_back(deals[i]);
        C.Answer(data.DealRecords(part, true, 141));
        return cSuccess;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Server paging: 1150, 1155, 1156, 1159, 1160

uint8_t TDemoPeer::Paging(TContext& C) {
    // Serves the pages of accounts, positions, coverage, deals and account sums. Each case first
    // gathers what fits, then sends the total and the requested page, so a client can work out how
    // many pages there are. A page past the end has its header and no rows.
    const TBaseMessage& R = C.R;
    TDemoDataSet& data = C.Data;
    static const int cCodes[] = {1150, 1155, 1156, 1159, 1160};
    if (std::find(std::begin(cCodes), std::end(cCodes), C.Code()) == std::end(cCodes))
        return 0;
    // A request without these values gets the first page of 50 rows, and numbers below 1 are
    // raised to 1. Page 3 with 50 rows begins at index 100; the factors are widened before they
    // are multiplied, so large numbers do not overflow an int.
    const int rows = std::max(1, I(R, 0, 50));
    const int page = std::max(1, I(R, 1, 1));
    const size_t first = size_t(page - 1) * size_t(rows);
    // Every page request names its group at a fixed place, after the table name where it has one;
    // empty: all groups.
    const QString groupName = S(R, C.Code() == 1155 || C.Code() == 1156 ? 4 : 5);
    const TDemoGroup* group = groupName.isEmpty() ? nullptr : data.FindGroupByName(groupName);
    // A name that fits no group is refused and does not count as "all groups", so a mistyped group
    // never shows all accounts.
    if (!groupName.isEmpty() && !group)
        return cForbidden;
    const auto accounts = C.Visible(group ? group->ID : 0);
    auto groupOf = [&](const TDemoAccount& A) {
        const TDemoGroup* g = data.FindGroup(A.GroupID);
        return g ? g->Name : QString();
    };
    switch (C.Code()) {
    case 1150: {
        // Kind 1 lists only accounts that are online, and kind 3 is the coverage page, where the
        // filter's Covered choice applies.
        const int kind = I(R, 4); // one of the four account grids, checked with the request
        const TAccountPageFilter filter(R);
        std::vector<const TDemoAccount*> list;
        for (const TDemoAccount* a : accounts)
            if ((kind != 1 || a->Online) && filter.Matches(*a, data.FindGroup(a->GroupID), kind == 3))
                list.push_back(a);
        // The page is cut only after filtering, because the header needs the number of all
        // matching accounts.
        std::vector<const TDemoAccount*> pageRecords;
        for (size_t i = first; i < list.size() && pageRecords.size() < size_t(rows); ++i)
            pageRecords.push_back(list[i]);
        TValueBlock head;
        head.Int32(kind);
        head.Int32(int(list.size()));
        head.Int32(page);
        // Build the page in one pass: header, then per account its record and two values.
        QByteArray block = head.Bytes();
        int count = head.Count();
        for (const TDemoAccount* a : pageRecords) {
            // The record is built for one account at a time, as its IP address and online flag
            // have to follow it directly. mid(6) drops the leading count of that one-record
            // message, so its value count is taken as one less below.
            const TDemoMessage one = data.AccountRecords({a}, 140, C.MaskContacts());
            TValueBlock extra;
            extra.Text(a->IP);
            extra.Boolean(a->Online);
            block += one.Block.mid(6) + extra.Bytes();
            count += one.ValueCount - 1 + extra.Count();
        }
        C.PushSelf({140, block, count});
        return cSuccess;
    }
    case 1155: {
        std::vector<std::pair<const TDemoAccount*, const void*>> items; // positions, then orders
        double profit = 0, volume = 0;
        for (const TDemoAccount* a : accounts) {
            // Accounts in groups that trade in money are left out of the rows and of the totals
            // alike.
            if (const TDemoGroup* g = data.FindGroup(a->GroupID); g && g->TradingInMoney)
                continue;
            for (const TDemoPosition& p : a->Positions) {
                items.emplace_back(a, &p);
                volume += p.Volume;
                profit += OpenProfit(data, *a, p.Symbol, p.Type, p.Volume, p.OpenPrice, p.OpenContractSize);
            }
        }
        TValueBlock v;
        // The header has the number, profit and volume of all positions found, not of the page
        // alone.
        v.Int32(int(items.size()));
        v.Double(Round(profit, 2));
        v.Double(volume);
        v.Int32(page);
        for (size_t i = first; i < items.size() && i < first + size_t(rows); ++i) {
            const TDemoAccount& a = *items[i].first;
            // The cast fits because only positions are put into items above. Anything else added
            // there would have to be told apart here first.
            const TDemoPosition& p = *static_cast<const TDemoPosition*>(items[i].second);
            v.Int32(p.ID);
            v.Int32(a.ID);
            v.Text(a.Name);
            v.Text(a.Surname);
            v.Text(a.Patronymic);
            v.Text(groupOf(a));
            v.Text(p.Symbol);
            v.Double(p.Volume);
            v.Double(p.OpenPrice);
            v.Double(p.Swap);
            v.Double(p.OpenDate);
            v.Double(p.TP);
            v.Double(p.SL);
            v.Double(p.Margin);
            v.Int32(p.Type);
            v.Double(p.Commission);
            v.Int32(p.HedgeStrategyID);
            v.Int32(p.OpenContractSize);
            v.Int32(a.Leverage);
        }
        C.Answer(MakeMessage(142, v));
        return cSuccess;
    }
    case 1156: {
        std::vector<std::pair<const TDemoAccount*, const TDemoCoverage*>> items;
        double profit = 0, volume = 0;
        for (const TDemoAccount* a : C.Visible())
            for (const TDemoCoverage& c : a->Coverage) {
                items.emplace_back(a, &c);
                volume += c.Volume;
                // Coverage records have their side as text, so it is turned into the type number
                // that OpenProfit expects: "Buy" gives 105, anything else 104.
                profit += OpenProfit(data, *a, c.Symbol, c.Side == QStringLiteral("Buy") ? 105 : 104,
                                     c.Volume, c.OpenPrice);
            }
        TValueBlock v;
        v.Int32(int(items.size()));
        v.Double(Round(profit, 2));
        v.Double(volume);
        v.Int32(page);
        for (size_t i = first; i < items.size() && i < first + size_t(rows); ++i) {
            const TDemoAccount& a = *items[i].first;
            const TDemoCoverage& c = *items[i].second;
            v.Int32(c.ID);
            v.Int32(a.ID);
            v.Text(a.Name);
            v.Text(a.Surname);
            v.Text(a.Patronymic);
            v.Text(groupOf(a));
            v.Text(c.Symbol);
            v.Double(c.Volume);
            v.Double(c.OpenPrice);
            v.Double(c.OpenDate);
            v.Int32(c.Side == QStringLiteral("Buy") ? 105 : 104);
            v.Text(c.IDInMT);
            v.Int32(c.IDInKELM);
        }
        C.Answer(MakeMessage(143, v));
        return cSuccess;
    }
    case 1159: {
        std::vector<std::pair<const TDemoAccount*, const TDemoDeal*>> items;
        double profit = 0, volume = 0;
        for (const TDemoAccount* a : accounts)
            for (const TDemoDeal& d : a->Deals)
                if (d.CloseDate >= D(R, 6) && d.CloseDate <= D(R, 7)) {
                    items.emplace_back(a, &d);
                    profit += d.Profit;
                    volume += d.Volume;
                }
        // One pass: header, then each deal's 21 common values and its three page values.
        QByteArray block;
        int count = 0;
        {
            TValueBlock head;
            head.Int32(0);
            head.Int32(int(items.size()));
            head.Double(profit);
            head.Double(volume);
            head.Int32(page);
            block = head.Bytes();
            count = head.Count();
        }
        for (size_t i = first; i < items.size() && i < first + size_t(rows); ++i) {
            const TDemoAccount& a = *items[i].first;
            // Built for one deal at a time, so that the page's own values can stand behind each.
            // The last 10 bytes are cut off, which leaves the common values; if DealRecords
            // changes what it writes last, this cut and the count below must change too.
            QByteArray common = data.DealRecords({items[i].second}, true, 145).Block;
            common.chop(10);
            TValueBlock tail;
            tail.Text(groupOf(a));
            tail.Text(a.Surname + QLatin1Char(' ') + a.Name);
            tail.Double(items[i].second->Margin);
            block += common + tail.Bytes();
            // The 21 common values and the three of the tail.
            count += 24;
        }
        C.Answer({145, block, count});
        return cSuccess;
    }
    case 1160: {
        // The sums over the period chosen; the first period choice ("All") has no bounds.
        const bool whole = I(R, 6) == 0;
        const double from = whole ? 0 : D(R, 7), to = whole ? 0 : D(R, 8);
        std::vector<const TDemoAccount*> part;
        for (size_t i = first; i < accounts.size() && part.size() < size_t(rows); ++i)
            part.push_back(accounts[i]);
        TValueBlock v;
        v.Int32(0);
        v.Int32(int(accounts.size()));
        v.Int32(page);
        QByteArray block = v.Bytes();
        int count = v.Count();
        for (const TDemoAccount* a : part) {
            QByteArray sums = data.AccountSums({a}, 56, from, to).Block.mid(6); // without the header value
            TValueBlock tail;
            tail.Int32(a->GroupID);
            tail.Text(a->Name);
            tail.Text(a->Surname);
            tail.Text(a->Patronymic);
            block += sums + tail.Bytes();
            // Twelve values an account: four from the tail and eight from AccountSums, without its
            // header value. The count has to be kept in step by hand with what both write.
            count += 12;
        }
        C.Answer({146, block, count});
        return cSuccess;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Initial load and quotes

std::vector<TDemoMessage> TDemoPeer::InitialLoad(const TDemoManager& Manager, bool LocalPaging,
                                                 bool ReferenceData) {
    // The caller must hold FLock: the messages are built from pointers into the data. They are
    // complete when the method returns, so sending them needs no lock. The order of the list is
    // the order on the wire, and a client takes the last message as the end of the load.
    const TDemoDataSet& data = FData;
    std::vector<TDemoMessage> load;
    std::vector<const TDemoAccount*> accounts;
    // Only accounts in groups this manager sees; each part of the load below is drawn from this
    // one list, so no position or order arrives for an account that was not sent.
    for (const TDemoAccount& a : data.Accounts)
        if (data.Sees(Manager, a.GroupID))
            accounts.push_back(&a);
    if (ReferenceData) {
        load.push_back(data.ServerInfo());
        if (!FPlay.NoTimeMessage)
            load.push_back(ServerTimeOut());
        load.push_back(data.Rights(Manager));
        load.push_back(data.ManagerData(Manager, true));
        load.push_back(data.ManagerList());
        load.push_back(data.ManagersGroups());
        load.push_back(data.HolidayList());
        load.push_back(data.SymbolGroupList());
        load.push_back(data.SymbolList());
        load.push_back(data.HedgeParams());
        // These two hold server settings, so they are sent only to a manager with the
        // administration right.
        if (Manager.Has(drAdministration)) {
            load.push_back(data.MainSettingsMessage());
            load.push_back(data.Monitor());
        }
        load.push_back(data.OptionSettingsList());
    }
    std::vector<int> ids;
    ids.reserve(accounts.size());
    for (const TDemoAccount* a : accounts)
        ids.push_back(a->ID);
    load.push_back(data.AccountIDs(ids));
    if (LocalPaging) {
        // With 2000 a message, 4500 accounts go out as 2000, 2000 and 500. Without accounts no
        // message 44 is sent at all.
        for (size_t at = 0; at < accounts.size(); at += cAccountsPerMessage) {
            const size_t end = std::min(accounts.size(), at + cAccountsPerMessage);
            load.push_back(
                data.AccountRecords({accounts.begin() + qsizetype(at), accounts.begin() + qsizetype(end)}, 44,
                                    Manager.MaskContacts()));
        }
        std::vector<const TDemoPosition*> positions;
        std::vector<const TDemoOrder*> orders;
        // Sends what has been gathered and empties the list for the next message; the records are
        // written out before the pointers are dropped.
        auto flushPositions = [&] {
            load.push_back(data.PositionRecords(positions));
            positions.clear();
        };
        auto flushOrders = [&] {
            load.push_back(data.OrderRecords(orders));
            orders.clear();
        };
        for (const TDemoAccount* a : accounts)
            for (const TDemoPosition& p : a->Positions) {
                positions.push_back(&p);
                if (positions.size() == size_t(cRecordsPerMessage))
                    flushPositions();
            }
        // When the number is an exact multiple of the limit, the loop has just sent the last full
        // message and the list is empty. The test then prevents one more message without records.
        if (!positions.empty())
            flushPositions();
        for (const TDemoAccount* a : accounts)
            for (const TDemoOrder& o : a->Orders) {
                orders.push_back(&o);
                if (orders.size() == size_t(cRecordsPerMessage))
                    flushOrders();
            }
        if (!orders.empty())
            flushOrders();
        load.push_back(data.AllOptionPositions(accounts));
    }
    if (ReferenceData)
        load.push_back(data.OptionNames());
    // This is the last message under server paging; under local paging the online accounts follow.
    // A message added after either would reach a client that already takes the load as finished.
    load.push_back(data.AllCoverage(accounts));
    if (LocalPaging)
        load.push_back(data.OnlineAccounts(accounts)); // ends the load
    return load;
}

// Sends the load on a worker thread. The session is captured as an owning pointer and the manager
// by value, so both outlast the request that asked for them.
void TDemoPeer::StartLoad(const TPeerSessionPtr& Session, const TDemoManager& Manager, bool LocalPaging,
                          bool ReferenceData) {
    // Its own thread, so the query socket keeps answering (pings among them) during a long load;
    // the messages are built under the lock, as one snapshot, and written after it.
    StartWorker([this, Session, Manager, LocalPaging, ReferenceData] {
        std::vector<TDemoMessage> Messages;
        {
            std::lock_guard<std::mutex> guard(FLock);
            Messages = InitialLoad(Manager, LocalPaging, ReferenceData);
        }
        bool written = true;
        // Stops at the first message that cannot be written, since the link is gone then.
        // FLoadsSent counts only loads written to their end.
        for (const TDemoMessage& m : Messages)
            if (!(written = Session->Push(Session->BlockFrame(m.Code, m.Block))))
                break;
        if (written)
            ++FLoadsSent;
    });
}

// Sends the present quotes of the named symbols to each logged-in session that subscribed to them.
// Frames are built under FLock and written after it, so the caller must not hold the lock.
void TDemoPeer::PushQuotes(const std::vector<QString>& Names) {
    TOutbox out;
    {
        std::lock_guard<std::mutex> guard(FLock);
        // The symbols by name, built once per push: each tick may carry tens of thousands of them.
        QHash<QString, const TDemoSymbol*> Index;
        auto Find = [&](const QString& Name) -> const TDemoSymbol* {
            // Filled at the first lookup, so a push that no session has subscribed to does not
            // build it. Should a name occur twice, the first symbol keeps it.
            if (Index.isEmpty())
                for (const TDemoSymbol& s : FData.Symbols)
                    if (!Index.contains(s.Name))
                        Index.insert(s.Name, &s);
            return Index.value(Name, nullptr);
        };
        for (auto& [session, state] : FStates) {
            if (state.ManagerID == 0 || state.Dropped || state.Subscribed.empty())
                continue;
            TPeerSessionPtr shared = Shared(session);
            if (!shared)
                continue;
            // A session's quotes are joined into one block and written at once, not frame by
            // frame; a session with none to get is left out.
            QByteArray frames;
            for (const QString& name : Names)
                if (state.Subscribed.count(name) && !FHeldQuotes.count(name))
                    if (const TDemoSymbol* s = Find(name))
                        frames += TPeerSession::QuoteFrame(QuoteOut(*s, s->QuoteTime));
            if (!frames.isEmpty())
                out.emplace_back(shared, frames);
        }
    }
    PushOutbox(out);
}

// The symbol's price keeps moving in QuoteLoop; it is only kept from being sent, by PushQuotes, by
// the sink and in the answer to 2029.
void TDemoPeer::HoldQuotes(const QString& Symbol) {
    std::lock_guard<std::mutex> guard(FLock);
    FHeldQuotes.insert(Symbol);
}

// Sends the price reached in the meantime at once, without waiting for the next round. The inner
// block releases FLock first, as PushQuotes takes it.
void TDemoPeer::ReleaseQuotes(const QString& Symbol) {
    {
        std::lock_guard<std::mutex> guard(FLock);
        FHeldQuotes.erase(Symbol);
    }
    PushQuotes({Symbol});
}

// The body of the quote thread. Each round waits the interval, moves the prices, sends them and
// then carries out what the new prices or the time have brought about. It runs until Stop sets
// FStopping.
void TDemoPeer::QuoteLoop() {
    std::unique_lock<std::mutex> guard(FLock);
    while (!FStopping) {
        // The wait releases FLock, so requests are served meanwhile. It ends at the interval, or
        // earlier if the peer is stopping; the test after it then leaves without another round.
        FWake.wait_for(guard, std::chrono::milliseconds(FQuoteIntervalMs), [this] { return FStopping; });
        if (FStopping)
            break;
        FData.MoveQuotes(FQuoteRandom, NowAsDateTime());
        // The names are copied so that PushQuotes can look the symbols up again after the lock was
        // free; one deleted in between is simply not found. The quotes for the sink are taken now,
        // since it gets finished values.
        std::vector<QString> names;
        QList<TKELMQuote> quotes;
        for (const TDemoSymbol& s : FData.Symbols) {
            names.push_back(s.Name);
            if (FQuoteSink && !FHeldQuotes.count(s.Name))
                quotes << QuoteOut(s, s.QuoteTime);
        }
        // Must be free for the calls below: PushQuotes takes the lock itself. Orders are filled
        // after the quotes have been sent, so a client has the price before it sees the order that
        // price filled. The lock is taken again for the loop's own test.
        guard.unlock();
        if (FQuoteSink)
            FQuoteSink(quotes);
        else
            PushQuotes(names);
        FillCrossedOrders();
        SettleExpiredOptions();
        guard.lock();
    }
}

// Reads back from a log written by LogLine the values of each request with this code, oldest
// first, one list a request. A file that cannot be opened gives an empty result, like one without
// such a request.
QList<QStringList> LoggedRequests(const QString& LogFile, int Code) {
    QList<QStringList> Found;
    QFile File(LogFile);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Found;
    // The blank and bracket belong to the search text, so that the code 106 does not find lines of
    // 1066. Passwords appear as the asterisks LogLine wrote.
    const QString Head = QString::number(Code) + QStringLiteral(" [");
    // The part between the brackets is split at each comma with a blank, so "[501, 77]" gives
    // "501" and "77". A request logged without values gives a list with one empty text, not an
    // empty list.
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
        if (Line.startsWith(Head))
            Found << Line.mid(Head.size(), Line.indexOf(QLatin1Char(']')) - Head.size())
                         .split(QStringLiteral(", "));
    return Found;
}
