/*
 * Holds a line-based TCP session with a quote server and hands the received quotes to a callback.
 * The reading thread connects, sends the session line, then reads JSON lines until a failure makes
 * it reconnect after a pause. A second thread, TUpdateSymbolsThread, sends the list of wanted
 * symbols, so that callers don't wait for the network. Opening a session raises that thread's
 * request flag, which makes the latest list go out again on the new connection. Both threads write
 * to one client, and FWriteLock keeps their writes apart.
 */
#include "services/QBXConnection.h"

#include "ClientLayer/LogUnit.h"
#include "model/Quote.h"
#include "model/nlSymbolsList.h"
#include "services/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

QString What(const std::exception& E) {
    return QString::fromUtf8(E.what());
}

std::runtime_error Failure(const QString& Text) {
    return std::runtime_error(Text.toStdString());
}

// A missing member throws, while one that is present with a null value is returned for the caller
// to judge.
QJsonValue Member(const QJsonObject& Object, const QString& Name) {
    if (!Object.contains(Name))
        throw Failure(QStringLiteral("no member \"%1\"").arg(Name));
    return Object.value(Name);
}

// A value that isn't a string comes back as its JSON text, so the number 5 gives "5". This also
// lets the number readers quote a bad value in their error text.
QString MemberText(const QJsonObject& Object, const QString& Name) {
    const QJsonValue v = Member(Object, Name);
    return v.isString() ? v.toString() : QString::fromUtf8(JsonText(v, false));
}

// A number, or numeric text with "." as decimal separator.
double MemberNumber(const QJsonObject& Object, const QString& Name) {
    const QJsonValue v = Member(Object, Name);
    bool ok = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    // Text such as "nan" or "inf" can parse successfully, so the finite check is what keeps it out
    // of prices. Null and boolean values fail through ok.
    if (!ok || !std::isfinite(d))
        throw Failure(QStringLiteral("'%1' is not a valid floating point value").arg(MemberText(Object, Name)));
    return d;
}

std::int64_t MemberInt64(const QJsonObject& Object, const QString& Name) {
    const QJsonValue v = Member(Object, Name);
    bool ok = false;
    std::int64_t n = 0;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Accepts whole numbers below 9.0e15, which is under 2^53, the range where a double holds
        // integers exactly. 1700000000000 passes, 1.5 does not.
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
        n = std::int64_t(d);
    } else if (v.isString()) {
        n = v.toString().trimmed().toLongLong(&ok);
    }
    if (!ok)
        throw Failure(QStringLiteral("'%1' is not a valid integer value").arg(MemberText(Object, Name)));
    return n;
}

} // namespace

// JsonString escapes line breaks, so the request stays on one line whatever the ID holds. For the
// ID "A1" it is {"requestType":"session","kelmServerId":"A1"}.
QByteArray QBXSessionLine(const QString& KELMServerID) {
    return JsonObjectText({{QStringLiteral("requestType"), QStringLiteral("session")},
                           {QStringLiteral("kelmServerId"), KELMServerID}},
                          true);
}

QByteArray QBXTickersLine(const QStringList& Symbols) {
    return JsonObjectText({{QStringLiteral("requestType"), QStringLiteral("tickers")},
                           {QStringLiteral("symbols"), QJsonArray::fromStringList(Symbols)}},
                          true);
}

// --- TUpdateSymbolsThread ---

TUpdateSymbolsThread::TUpdateSymbolsThread(std::function<void(const QByteArray&)> Send, int IdleMs)
    : FSend(std::move(Send)), FIdleMs(IdleMs) {
    FThread = std::thread([this] { Execute(); });
}

// Execute tests the flag between sends, so the join waits for an FSend already under way to
// return.
TUpdateSymbolsThread::~TUpdateSymbolsThread() {
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TUpdateSymbolsThread::Terminate() {
    {
        // Setting the flag under the lock keeps it from falling between the waiter's test and its
        // sleep, where the notification would be lost.
        std::lock_guard<std::mutex> hold(FCriticalSection);
        FTerminated = true;
    }
    FWake.notify_all();
}

// The new list replaces the old one, so several calls made before the thread wakes lead to one
// send with the latest symbols. Passing false stores the list and also withdraws a request still
// waiting.
void TUpdateSymbolsThread::UpdateSymbols(const QStringList& SymbolsArray, bool IsNeedUpdateSymbolsNow) {
    {
        std::lock_guard<std::mutex> hold(FCriticalSection);
        FSymbolsArray = SymbolsArray;
        FIsNeedUpdateSymbols = IsNeedUpdateSymbolsNow;
    }
    FWake.notify_all();
}

void TUpdateSymbolsThread::SetIsNeedUpdateSymbols(bool Value) {
    {
        std::lock_guard<std::mutex> hold(FCriticalSection);
        FIsNeedUpdateSymbols = Value;
    }
    FWake.notify_all();
}

void TUpdateSymbolsThread::Execute() {
    std::unique_lock<std::mutex> hold(FCriticalSection);
    while (!FTerminated) {
        if (!FIsNeedUpdateSymbols) {
            // Sleeps up to 100 times FIdleMs, so 10 gives one second, and at least 100 ms. A
            // raised flag ends the wait early.
            FWake.wait_for(hold, std::chrono::milliseconds(std::max(1, FIdleMs) * 100),
                           [this] { return FTerminated || FIsNeedUpdateSymbols; });
            continue;
        }
        // Cleared before the send, not after it: an update that arrives during the send raises the
        // flag again and gets its own round.
        FIsNeedUpdateSymbols = false;
        const QStringList symbols = FSymbolsArray;
        // The send may block on the network, so it works on a copy without the lock, and
        // UpdateSymbols can go on meanwhile.
        hold.unlock();
        try {
            try {
                FSend(QBXTickersLine(symbols));
            } catch (const std::exception& e) {
                throw Failure(QStringLiteral("tickers request failed: ") + What(e));
            }
        } catch (const std::exception& e) {
            // A failed send is logged and not repeated by itself; the list goes out again at the
            // next request, for instance when a session reopens.
            LogInfo(QStringLiteral("Exception in TUpdateSymbolsThread.Execute: ") + What(e));
        }
        hold.lock();
    }
}

// --- TQBXConnectionThread ---

TQBXConnectionThread::TQBXConnectionThread(const TQBXConnectionCreateParameters& CreateParameters,
                                           bool IsUnixInMSecQuoteTime, TOnKELMQuoteEvent OnKELMQuote,
                                           TQBXTimings Timings)
    : FQBXKELMServerID(CreateParameters.QBXKELMServerID), FClientID(CreateParameters.ClientID),
      FQBXTCPServerPort(CreateParameters.QBXTCPServerPort),
      FQBXRESTAPIWebServerPort(CreateParameters.QBXRESTAPIWebServerPort),
      FIsUnixInMSecQuoteTime(IsUnixInMSecQuoteTime), FOnKELMQuote(std::move(OnKELMQuote)),
      FTimings(std::move(Timings)) {
    FTCPClient.Host = CreateParameters.QBXTCPHost;
    FTCPClient.Port = CreateParameters.QBXTCPServerPort;
    FTCPClient.SetReadTimeout(FTimings.ReadTimeoutMs);
    FTCPClient.SetWriteTimeout(FTimings.ReadTimeoutMs);
    // Must exist before FThread starts, because Execute reaches it through SetSessionOpen without
    // a null check.
    FUpdateSymbolsThread =
        std::make_unique<TUpdateSymbolsThread>([this](const QByteArray& Line) { WriteLine(Line); }, FTimings.IdleMs);
    FThread = std::thread([this] { Execute(); });
}

TQBXConnectionThread::~TQBXConnectionThread() {
    {
        // Taken so that a Pause about to sleep can't miss the flag and wait out its full time.
        std::lock_guard<std::mutex> hold(FWaitLock);
        FTerminated = true;
    }
    FWake.notify_all();
    // After the flag: a session that starts now sees it, one under way fails at once.
    FTCPClient.Shutdown();
    if (FThread.joinable())
        FThread.join();
    // Destroyed after the reading thread has ended, since that thread still calls SetSessionOpen
    // on its way out, and before the final disconnect, since its send callback uses the client.
    FUpdateSymbolsThread.reset();
    std::lock_guard<std::mutex> hold(FWriteLock);
    FTCPClient.Disconnect();
}

// The list is stored even with no session open and then goes out when SetSessionOpen(true) raises
// the request. The lock keeps the session flag from changing between reading it and passing it on.
void TQBXConnectionThread::UpdateSymbols(const QStringList& SymbolsArray) {
    std::lock_guard<std::mutex> hold(FCriticalSection);
    FUpdateSymbolsThread->UpdateSymbols(SymbolsArray, FIsAllowUpdateSymbols);
}

// Opening requests a send of the stored symbols; closing withdraws a request not yet taken up.
void TQBXConnectionThread::SetSessionOpen(bool Open) {
    std::lock_guard<std::mutex> hold(FCriticalSection);
    FIsAllowUpdateSymbols = Open;
    FUpdateSymbolsThread->SetIsNeedUpdateSymbols(Open);
}

// Called from the symbols thread. It waits while a reconnect holds FWriteLock, and throws when
// there is no connection, which that thread logs.
void TQBXConnectionThread::WriteLine(const QByteArray& Line) {
    std::lock_guard<std::mutex> hold(FWriteLock);
    if (!FTCPClient.Connected())
        throw ETCPConnectionClosed("not connected");
    FTCPClient.WriteLn(Line);
}

void TQBXConnectionThread::SendSessionRequest() {
    try {
        // Held from the disconnect to the session line, so a tickers line can't slip in ahead of
        // the session request on the new connection.
        std::lock_guard<std::mutex> hold(FWriteLock);
        FTCPClient.Disconnect();
        if (FTerminated)
            throw std::runtime_error("stopped");
        FTCPClient.Connect(FTimings.ConnectTimeoutMs);
        FTCPClient.WriteLn(QBXSessionLine(FQBXKELMServerID));
    } catch (const std::exception& e) {
        throw Failure(QStringLiteral("session request failed: ") + What(e));
    }
}

// The default clock is steady, so changes of the system time don't disturb the log limit; its
// values serve for differences alone.
std::int64_t TQBXConnectionThread::NowSeconds() const {
    if (FTimings.NowSeconds)
        return FTimings.NowSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A text unlike the last one is logged as an error at once; the same text again is held back until
// more than RepeatLogSeconds have passed, then logged as information. With a limit of 60 and a
// first entry at 100, a repeat at 160 is dropped and one at 161 is written.
void TQBXConnectionThread::LogLimited(const QString& Text) {
    const std::int64_t now = NowSeconds();
    const QString line = QStringLiteral("Exception in TQBXConnection.Execute: ") + Text;
    if (Text != FExceptionMessageTime.Text) {
        LogError(line);
        FExceptionMessageTime.Text = Text;
        FExceptionMessageTime.Time = now;
    } else if (now - FExceptionMessageTime.Time > FTimings.RepeatLogSeconds) {
        LogInfo(line);
        FExceptionMessageTime.Time = now;
    }
}

void TQBXConnectionThread::Pause(int Ms) {
    std::unique_lock<std::mutex> hold(FWaitLock);
    FWake.wait_for(hold, std::chrono::milliseconds(Ms), [this] { return FTerminated.load(); });
}

void TQBXConnectionThread::Execute() {
    while (!FTerminated) {
        QString error;
        bool failed = false;
        try {
            SendSessionRequest();
            SetSessionOpen(true);
            while (!FTerminated) {
                QByteArray line;
                try {
                    line = FTCPClient.ReadLn(cQBXMaxLineLength);
                } catch (const ETCPReadTimeout&) {
                    // A quiet server is no failure: the line stays empty and, after the idle
                    // pause, reading goes on over the same connection.
                    line.clear();
                } catch (const std::exception& e) {
                    if (!FTerminated)
                        LogInfo(QStringLiteral("Exception in TQBXConnection.Execute ReadLn: ") + What(e));
                    // Leaves the reading loop with failed still false, so the reconnect follows
                    // AfterReadFailureMs and skips LogLimited.
                    break;
                }
                // A line that arrives while there is no handler or no symbols list is dropped, not
                // kept for later.
                if (line.isEmpty() || !FOnKELMQuote || !nlSymbolsList::SymbolsList()) {
                    Pause(FTimings.IdleMs);
                    continue;
                }
                // What ProcessData throws ends the session through the outer handler: a line that
                // is no JSON object, or one without quoteDetails. Errors inside the quote are
                // logged there and reading continues.
                ProcessData(line);
            }
        } catch (const std::exception& e) {
            failed = true;
            error = What(e);
        }
        // From here until the next session opens, symbol changes are just stored.
        SetSessionOpen(false);
        if (FTerminated)
            break;
        if (failed) {
            LogLimited(error);
            Pause(FTimings.AfterErrorMs);
        } else {
            Pause(FTimings.AfterReadFailureMs);
        }
    }
}

void TQBXConnectionThread::ProcessData(const QByteArray& Line) {
    const QJsonDocument doc = QJsonDocument::fromJson(Line);
    // Text that fails to parse gives a null document, so this test catches it together with
    // arrays.
    if (!doc.isObject())
        throw std::runtime_error("the line is not a JSON object");
    const QJsonValue details = Member(doc.object(), QStringLiteral("quoteDetails"));
    if (!details.isObject()) {
        LogInfo(QStringLiteral("Error in TQBXConnection.ProcessData while parsing quoteDetails"));
        return;
    }
    try {
        const QJsonObject d = details.toObject();
        const QString symbol = MemberText(d, QStringLiteral("symbol"));
        const double bid = MemberNumber(d, QStringLiteral("bid"));
        const double ask = MemberNumber(d, QStringLiteral("ask"));
        const std::int64_t date = MemberInt64(d, QStringLiteral("date"));
        // Converts Unix time to days counted from 1899-12-30, where 25569 is the start of 1970.
        // 129600 seconds are 1.5 days and give 25570.5, noon of the second day; the millisecond
        // form divides by 1000 times more.
        const TDateTime time =
            FIsUnixInMSecQuoteTime ? double(date) / 86400000.0 + 25569.0 : double(date) / 86400.0 + 25569.0;
        const auto list = nlSymbolsList::SymbolsList();
        int digits = -1;
        bool known = false;
        if (list) {
            // The digits are copied out under the lock because the symbol belongs to the list and
            // isn't used after the unlock.
            list->LockList();
            if (const nlSymbolsList::TSymbol* s = list->GetFI(symbol)) {
                known = true;
                digits = s->Digits;
            }
            list->UnlockList();
        }
        if (!known) {
            constexpr int cMaxUnknownSymbols = 10000;
            // An unknown symbol is reported the first time and silently skipped afterwards. Once
            // 10000 names are remembered, further unknown ones are skipped without a report, which
            // bounds the memory and the log.
            if (FUnknownSymbols.contains(symbol) || FUnknownSymbols.size() >= cMaxUnknownSymbols)
                return;
            FUnknownSymbols.insert(symbol);
            throw Failure(QStringLiteral("symbol %1 not found").arg(symbol));
        }
        const TKELMQuote quote(symbol, bid, ask, time, digits, false);
        // Runs on the reading thread with the list already unlocked, so a slow handler delays the
        // next read. A standard exception from it is logged below and doesn't end the session.
        FOnKELMQuote(nullptr, quote);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in TQBXConnection.ProcessData: ") + What(e));
    }
}
