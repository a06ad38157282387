// kelm-test-server --port P [--seconds N] [--demo [--accounts N] [--seed S] [--log FILE]
//                  [--refuse CODE=RESULT[xTIMES]]... [--drop CODE]... [--mute CODE]...]: plays the trade
//                  server on 127.0.0.1
// until N seconds have passed (or until interrupted). Without --demo every request is answered with
// success; with --demo the demo broker answers every request of the catalogue from its data set
// (managers 99 and 1, password "demo") and sends moving quotes. --refuse refuses every request of
// CODE with the result byte RESULT (with xTIMES only the next TIMES requests of it); --drop leaves every
// request of CODE unanswered (the success byte, then nothing: no answer, no pushed message); --mute leaves it
// in true silence (not even the result byte). --quote-proxy also serves a quote proxy on loopback (its REST
// endpoint announced in the server information): the quotes then come from it alone, to a console that logs
// in with a quote-proxy server ID ("http://127.0.0.1:P#1").
// What the demo peer plays of what a server may do, each on its own switch (TDemoPlay): --reverse-records
// lists an account's positions, orders and option positions (16, 18, 112) last first; --listing first|last
// sends the requester's own messages of a trading request before its result or after it, --listing-gap MS
// apart (300 ms by default); --answer-late MS sends a trading request's result MS after it was carried out;
// --positions-before-close lists the positions (16) before a close's result (78); --quote-clock SECONDS
// runs the quote times that far ahead of the trade clock (negative: behind); --time-clock SECONDS runs the
// server time (11) that far ahead of the trade clock (negative: behind); --no-time-message sends no server
// time at login. --listing first with --answer-late past the console's read time-out (20 s) plays a
// result that comes too late while the listing came at once. --drop-before-result drops the requester's
// link once a trading request was carried out, before its result; --drop-before-listing --listing-gap
// after its result, instead of its listing (and a close's result 78); --stale-listing SYMBOL,TYPE,VOLUME
// answers a listing of positions (2014) as it stood before another party's position of that symbol, type (105
// buy, 104 sell) and volume, opened on the account and pushed first. --query-processing [MS] answers a
// trading window's request (1066, 1067, 1039, 1125, 2008, 2009, 2060) "Query processing" (176), carries it
// out MS later (1000 ms by default) and pushes the requester the deferred result 43 (the result byte and
// the request's code; with --refuse of the code, the refusal) and its messages --deferred-listing-gap MS
// after the 43 (1500 ms by default); --fill-volume FRACTION fills that share of a market order's volume
// (0.5: 0.05 lots of 0.1); --half-fill-pending fills half of a new pending order at once (a position
// carrying the order's ID, the order listed with the rest); --twin-while-down drops the requester's link on
// a market order without carrying it out and opens another party's position of the same symbol, side and
// volume on the account; --part-close FRACTION carries out that share of a close's volume (0.5: 1 lot of a
// full close of 2); --refuse-relogin RESULT refuses with RESULT the first login of a manager after the peer
// dropped that manager's link. --query-processing-code CODE[=MS] answers every request of CODE (any code: a
// deposit 1063, an account edit 1062, ...) "Query processing" and carries it out MS later (the
// --query-processing time by default); --deferred-last-first tells two requests of one code in the
// server's hands last first; --deferred-refusal RESULT[:ACCOUNT] refuses them (of that account only) in
// their 43 with RESULT; --deferred-result-first sends the 43 before its 176; --drop-after-query-processing
// MS drops the requester's link MS after the 176, the request carried out all the same at its time;
// --deferred-twice pushes every 43 twice; --deferred-again-after-next MS pushes every 43 once more MS
// after the next 176 of its request's code; --query-processing-lost drops the requester's link where
// the 176 would go, carries the request out at its time and pushes its 43 to the sessions of the
// manager logged in then; --deferred-refused-nth N[:RESULT] refuses the Nth request in the server's
// hands in its 43 (with RESULT, 166 by default), the others dealt with as usual;
// --contrary-deferred-result RESULT makes every 43 tell the contrary of what was done (a refusal: carried
// out all the same; 162: not carried out); --closed-first-by-another closes a held close's position as
// another party first, the held close then refused as any close of a position no longer there;
// --deferred-to-manager-sessions pushes every 43 to every session of the requester's manager logged in
// when it is told.

#include "model/Quote.h"
#include "platform/NumericLocale.h"
#include "testpeer/lib/DemoPeer.h"
#include "testpeer/lib/KelmTestServer.h"
#include "testpeer/lib/QuoteProxyStub.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int Usage(const char* Program) {
    std::fprintf(
        stderr,
        "usage: %s --port P [--seconds N] [--demo [--accounts N] [--seed S] [--log FILE]\n"
        "       [--refuse CODE=RESULT[xTIMES]]... [--drop CODE]... [--mute CODE]... [--quote-proxy]\n"
        "       [--reverse-records] [--listing first|last] [--listing-gap MS] [--answer-late MS]\n"
        "       [--positions-before-close] [--quote-clock SECONDS] [--time-clock SECONDS]\n"
        "       [--no-time-message] [--drop-before-result] [--drop-before-listing]\n"
        "       [--stale-listing SYMBOL,TYPE,VOLUME] [--query-processing [MS]]\n"
        "       [--deferred-listing-gap MS] [--fill-volume FRACTION] [--half-fill-pending]\n"
        "       [--twin-while-down] [--part-close FRACTION] [--refuse-relogin RESULT]\n"
        "       [--query-processing-code CODE[=MS]]... [--deferred-last-first]\n"
        "       [--deferred-refusal RESULT[:ACCOUNT]] [--deferred-result-first]\n"
        "       [--drop-after-query-processing MS] [--deferred-twice] [--deferred-again-after-next MS]\n"
        "       [--query-processing-lost]\n"
        "       [--deferred-refused-nth N[:RESULT]] [--contrary-deferred-result RESULT]\n"
        "       [--closed-first-by-another] [--deferred-to-manager-sessions]]\n",
        Program);
    return 2;
}

// A whole non-negative number that fits an int, or -1.
long Number(const char* Text) {
    char* end = nullptr;
    const long v = std::strtol(Text, &end, 10);
    return (*Text == '\0' || *end != '\0' || v < 0 || v > 100000000) ? -1 : v;
}

// A request code (1 to 65535).
long Code(const char* Text) {
    const long v = Number(Text);
    return v >= 1 && v <= 65535 ? v : -1;
}

// A whole number of seconds within ten days either way.
bool Seconds(const char* Text, int& Value) {
    char* end = nullptr;
    const long v = std::strtol(Text, &end, 10);
    if (*Text == '\0' || *end != '\0' || v < -864000 || v > 864000)
        return false;
    Value = int(v);
    return true;
}

// SYMBOL,TYPE,VOLUME of the stale listing: a buy (105) or sell (104) of a volume above 0 and at most
// 1000 lots.
bool StaleListing(const char* Text, TDemoPlay::TStaleListing& Value) {
    const QStringList parts = QString::fromLocal8Bit(Text).split(QLatin1Char(','));
    if (parts.size() != 3 || parts[0].trimmed().isEmpty())
        return false;
    bool typeRead = false, volumeRead = false;
    const int type = parts[1].toInt(&typeRead);
    const double volume = parts[2].toDouble(&volumeRead);
    if (!typeRead || (type != 104 && type != 105) || !volumeRead || !(volume > 0) || volume > 1000)
        return false;
    Value = {true, parts[0].trimmed(), type, volume};
    return true;
}

// A share of a volume: above 0 and below 1.
bool Fraction(const char* Text, double& Value) {
    bool read = false;
    const double v = QString::fromLocal8Bit(Text).toDouble(&read);
    if (!read || !(v > 0) || !(v < 1))
        return false;
    Value = v;
    return true;
}

// A refusal's result byte: one of the protocol's results other than success (160 to 227 but 162).
bool Refusal(const char* Text, int& Value) {
    const long v = Number(Text);
    if (v < 160 || v > 227 || v == 162)
        return false;
    Value = int(v);
    return true;
}

// CODE[=MS] of a request answered "Query processing": MS -1 when not given.
bool DeferredCode(const char* Text, int& RequestCode, int& Ms) {
    const std::string rule = Text;
    const size_t at = rule.find('=');
    const long code = Code(rule.substr(0, at).c_str());
    const long ms = at == std::string::npos ? -1 : Number(rule.substr(at + 1).c_str());
    if (code < 0 || (at != std::string::npos && (ms < 0 || ms > 600000)))
        return false;
    RequestCode = int(code);
    Ms = int(ms);
    return true;
}

// RESULT[:ACCOUNT] of a deferred refusal: a result byte other than success, an account ID or none.
bool DeferredRefusal(const char* Text, TDemoPlay& Play) {
    const std::string rule = Text;
    const size_t at = rule.find(':');
    const long result = Number(rule.substr(0, at).c_str());
    const long account = at == std::string::npos ? 0 : Number(rule.substr(at + 1).c_str());
    if (result < 1 || result > 255 || result == TDemoPeer::cSuccess || account < 0)
        return false;
    Play.DeferredRefusal = uint8_t(result);
    Play.DeferredRefusalAccount = int(account);
    return true;
}

// N[:RESULT] of the request refused in its 43: its place (1 the first), a refusal (166 by default).
bool DeferredRefusedNth(const char* Text, TDemoPlay& Play) {
    const std::string rule = Text;
    const size_t at = rule.find(':');
    const long nth = Number(rule.substr(0, at).c_str());
    int result = 166;
    if (nth < 1 || nth > 1000000 || (at != std::string::npos && !Refusal(rule.substr(at + 1).c_str(), result)))
        return false;
    Play.DeferredRefusedNth = int(nth);
    Play.DeferredRefusedNthResult = uint8_t(result);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // No application object here, but the same rule as every program entry.
    KeepCNumericLocale();
    long port = -1, seconds = 0, accounts = 2000, seed = 1;
    bool demo = false, quoteProxy = false;
    QString log;
    struct TRefusal {
        int code, result, times; // times -1: every request of the code
    };
    std::vector<TRefusal> refusals;
    std::vector<int> drops;
    std::vector<int> mutes;
    TDemoPlay play;
    bool played = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue)
            port = Number(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = Number(argv[++i]);
        else if (std::strcmp(argv[i], "--accounts") == 0 && hasValue)
            accounts = Number(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            seed = Number(argv[++i]);
        else if (std::strcmp(argv[i], "--log") == 0 && hasValue)
            log = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--demo") == 0)
            demo = true;
        else if (std::strcmp(argv[i], "--quote-proxy") == 0)
            quoteProxy = true;
        else if (std::strcmp(argv[i], "--refuse") == 0 && hasValue) {
            const std::string rule = argv[++i];
            const size_t at = rule.find('=');
            const size_t times = rule.find('x');
            const long code = at == std::string::npos ? -1 : Code(rule.substr(0, at).c_str());
            // The count of substr is clamped: without "x" the result runs to the end.
            const long result =
                at == std::string::npos ? -1 : Number(rule.substr(at + 1, times - at - 1).c_str());
            const long count = times == std::string::npos ? -1 : Number(rule.substr(times + 1).c_str());
            if (code < 0 || result < 0 || result > 255 || (times != std::string::npos && count < 1))
                return Usage(argv[0]);
            refusals.push_back({int(code), int(result), int(count)});
        } else if (std::strcmp(argv[i], "--drop") == 0 && hasValue) {
            const long code = Code(argv[++i]);
            if (code < 0)
                return Usage(argv[0]);
            drops.push_back(int(code));
        } else if (std::strcmp(argv[i], "--mute") == 0 && hasValue) {
            const long code = Code(argv[++i]);
            if (code < 0)
                return Usage(argv[0]);
            mutes.push_back(int(code));
        } else if (std::strcmp(argv[i], "--reverse-records") == 0) {
            play.ReversedRecords = played = true;
        } else if (std::strcmp(argv[i], "--positions-before-close") == 0) {
            play.PositionsBeforeCloseResult = played = true;
        } else if (std::strcmp(argv[i], "--listing") == 0 && hasValue) {
            const std::string order = argv[++i];
            if (order != "first" && order != "last")
                return Usage(argv[0]);
            play.Listing = order == "first" ? TDemoPlay::lsFirst : TDemoPlay::lsLast;
            played = true;
        } else if ((std::strcmp(argv[i], "--listing-gap") == 0 ||
                    std::strcmp(argv[i], "--answer-late") == 0) &&
                   hasValue) {
            const bool gap = std::strcmp(argv[i], "--listing-gap") == 0;
            const long ms = Number(argv[++i]);
            if (ms < 0 || ms > 600000)
                return Usage(argv[0]);
            (gap ? play.ListingGapMs : play.AnswerLateMs) = int(ms);
            played = true;
        } else if ((std::strcmp(argv[i], "--quote-clock") == 0 ||
                    std::strcmp(argv[i], "--time-clock") == 0) &&
                   hasValue) {
            const bool quotes = std::strcmp(argv[i], "--quote-clock") == 0;
            if (!Seconds(argv[++i], quotes ? play.QuoteClockOffsetS : play.TimeClockOffsetS))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--no-time-message") == 0) {
            play.NoTimeMessage = played = true;
        } else if (std::strcmp(argv[i], "--drop-before-result") == 0) {
            play.DropBeforeResult = played = true;
        } else if (std::strcmp(argv[i], "--drop-before-listing") == 0) {
            play.DropBeforeListing = played = true;
        } else if (std::strcmp(argv[i], "--stale-listing") == 0 && hasValue) {
            if (!StaleListing(argv[++i], play.StaleListing))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--query-processing") == 0) {
            // The time is optional: a following argument that is no switch must be one.
            if (hasValue && std::strncmp(argv[i + 1], "--", 2) != 0) {
                const long ms = Number(argv[++i]);
                if (ms < 0 || ms > 600000)
                    return Usage(argv[0]);
                play.QueryProcessingMs = int(ms);
            }
            play.QueryProcessing = played = true;
        } else if (std::strcmp(argv[i], "--deferred-listing-gap") == 0 && hasValue) {
            const long ms = Number(argv[++i]);
            if (ms < 0 || ms > 600000)
                return Usage(argv[0]);
            play.DeferredListingGapMs = int(ms);
            played = true;
        } else if (std::strcmp(argv[i], "--fill-volume") == 0 && hasValue) {
            if (!Fraction(argv[++i], play.FillVolume))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--half-fill-pending") == 0) {
            play.HalfFillPending = played = true;
        } else if (std::strcmp(argv[i], "--twin-while-down") == 0) {
            play.TwinWhileDown = played = true;
        } else if (std::strcmp(argv[i], "--part-close") == 0 && hasValue) {
            if (!Fraction(argv[++i], play.PartClose))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--refuse-relogin") == 0 && hasValue) {
            if (!Refusal(argv[++i], play.RefuseRelogin))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--query-processing-code") == 0 && hasValue) {
            int code = 0, ms = -1;
            if (!DeferredCode(argv[++i], code, ms))
                return Usage(argv[0]);
            play.QueryProcessingCodes[code] = ms;
            played = true;
        } else if (std::strcmp(argv[i], "--deferred-last-first") == 0) {
            play.DeferredLastFirst = played = true;
        } else if (std::strcmp(argv[i], "--deferred-refusal") == 0 && hasValue) {
            if (!DeferredRefusal(argv[++i], play))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--deferred-result-first") == 0) {
            play.DeferredResultFirst = played = true;
        } else if (std::strcmp(argv[i], "--deferred-twice") == 0) {
            play.DeferredTwice = played = true;
        } else if (std::strcmp(argv[i], "--deferred-again-after-next") == 0 && hasValue) {
            const long ms = Number(argv[++i]);
            if (ms < 1 || ms > 600000)
                return Usage(argv[0]);
            play.DeferredAgainAfterNextMs = int(ms);
            played = true;
        } else if (std::strcmp(argv[i], "--query-processing-lost") == 0) {
            play.QueryProcessingLost = played = true;
        } else if (std::strcmp(argv[i], "--deferred-refused-nth") == 0 && hasValue) {
            if (!DeferredRefusedNth(argv[++i], play))
                return Usage(argv[0]);
            played = true;
        } else if (std::strcmp(argv[i], "--contrary-deferred-result") == 0 && hasValue) {
            const long result = Number(argv[++i]);
            if (result < 160 || result > 228)
                return Usage(argv[0]);
            play.ContraryDeferredResult = uint8_t(result);
            played = true;
        } else if (std::strcmp(argv[i], "--closed-first-by-another") == 0) {
            play.ClosedFirstByAnother = played = true;
        } else if (std::strcmp(argv[i], "--deferred-to-manager-sessions") == 0) {
            play.DeferredToManagerSessions = played = true;
        } else if (std::strcmp(argv[i], "--drop-after-query-processing") == 0 && hasValue) {
            const long ms = Number(argv[++i]);
            if (ms < 1 || ms > 600000)
                return Usage(argv[0]);
            play.DropAfterQueryProcessingMs = int(ms);
            played = true;
        } else
            return Usage(argv[0]);
    }
    // A code without its own time takes the time of --query-processing.
    for (auto& [code, ms] : play.QueryProcessingCodes)
        if (ms < 0)
            ms = play.QueryProcessingMs;
    if (port < 0 || port > 65535 || seconds < 0 || accounts < 0 || seed < 0 ||
        (!demo && (quoteProxy || !log.isEmpty() || accounts != 2000 || seed != 1 || !refusals.empty() ||
                   !drops.empty() || !mutes.empty() || played)))
        return Usage(argv[0]);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the server's threads inherit the mask

    std::unique_ptr<TKelmTestServer> plain;
    std::unique_ptr<TDemoPeer> demoPeer;
    std::unique_ptr<TQuoteProxyStub> proxy;
    try {
        if (demo) {
            TDemoOptions options;
            options.Accounts = int(accounts);
            options.Seed = uint32_t(seed);
            demoPeer = std::make_unique<TDemoPeer>(options);
            if (!demoPeer->SetLogFile(log)) {
                std::fprintf(stderr, "cannot open the log file\n");
                return 1;
            }
            for (const TRefusal& r : refusals)
                demoPeer->RefuseRequests(r.code, uint8_t(r.result), r.times);
            for (int code : drops)
                demoPeer->DropRequests(code);
            for (int code : mutes)
                demoPeer->MuteRequests(code);
            if (play.StaleListing.On && !demoPeer->WithData([&](TDemoDataSet& D) {
                    return D.FindSymbol(play.StaleListing.Symbol) != nullptr;
                }))
                return Usage(argv[0]);
            demoPeer->SetPlay(play);
            if (quoteProxy) {
                proxy = std::make_unique<TQuoteProxyStub>();
                proxy->Start();
                TQuoteProxyStub* stub = proxy.get();
                demoPeer->WithData([stub](TDemoDataSet& D) { D.QBXRESTPort = stub->RESTPort(); });
                demoPeer->SetQuoteSink(
                    [stub](const QList<TKELMQuote>& Quotes) { stub->PublishQuotes(Quotes); });
            }
            port = demoPeer->Start(int(port));
        } else {
            plain = std::make_unique<TKelmTestServer>();
            port = plain->Start(int(port));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("kelm-test-server%s listening on 127.0.0.1:%ld\n", demo ? " (demo)" : "", port);
    if (proxy)
        std::printf("quote proxy: REST 127.0.0.1:%d, TCP 127.0.0.1:%d\n", proxy->RESTPort(),
                    proxy->TCPPort());
    std::fflush(stdout);
    if (seconds > 0)
        alarm(static_cast<unsigned>(seconds));
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (demoPeer)
        demoPeer->Stop();
    if (proxy)
        proxy->Stop();
    if (plain)
        plain->Stop();
    return 0;
}
