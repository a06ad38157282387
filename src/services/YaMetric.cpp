/*
 * Reports page hits and goals to a web statistics counter from a background thread. Realize runs
 * on the caller's thread and merely queues the data; the worker takes items one by one, SendHit
 * builds the path and form body, and IsSendRequest posts them. An item makes one hit, or two when
 * it names a goal. Failed hits are logged or ignored but not repeated, and a full queue drops new
 * ones. Stopping needs both the worker's stop flag and the shared cancel flag of the HTTP
 * requests.
 */
#include "services/YaMetric.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/RealIPUnit.h"
#include "platform/UrlEncode.h"

#include <QRandomGenerator>

#include <chrono>

// Language is not set here; Realize fills it with the current one if it is still empty.
void TYaMetricData::Init(const QString& ARefererPage, const QString& AParamsJsonVisit, const QString& AGoalName) {
    RefererPage = ARefererPage;
    ParamsJsonVisit = AParamsJsonVisit;
    GoalName = AGoalName;
}

void TBrowserInfo::Init(const QString& HeaderPage, const QString& EncodingPage, const QString& UserAgent,
                        bool isExistVisit, const QDateTime& Now) {
    // The user id is the digits of the user agent strung together: "App 12.3 (x64)" gives "12364".
    // The clear keeps a repeated Init from adding to the old id.
    BIIdUser.clear();
    for (const QChar c : UserAgent)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            BIIdUser += c;
    // The local wall-clock time read as if it were UTC.
    BICurrentTimeUnix = QDateTime(Now.date(), Now.time(), Qt::UTC).toSecsSinceEpoch();
    // Fourteen digits without separators; 09:07:03 ends the text as "090703".
    BICurrentDateTime = Now.toString(QStringLiteral("yyyyMMddhhmmss"));
    BIHeaderPage = HeaderPage;
    BIEncodingPage = EncodingPage;
    IsBIExistVisit = isExistVisit;
}

QString TBrowserInfo::ToUrl(const QString& Language) const {
    const QString et = QString::number(BICurrentTimeUnix);
    // Names and values alternate in one flat list, so each name must be followed by its value.
    // Joined, it reads "u:12364:i:...", with the same time under "et" and "st".
    QStringList parts = {QStringLiteral("u"),  BIIdUser,        QStringLiteral("i"),  BICurrentDateTime,
                         QStringLiteral("et"), et,              QStringLiteral("st"), et,
                         QStringLiteral("en"), BIEncodingPage,  QStringLiteral("ar"), QStringLiteral("1"),
                         QStringLiteral("la"), Language};
    // A title of blanks alone is left out together with its name, so the pairs stay in step.
    if (!BIHeaderPage.trimmed().isEmpty())
        parts << QStringLiteral("t") << BIHeaderPage;
    if (IsBIExistVisit)
        parts << QStringLiteral("pa") << QStringLiteral("1");
    return parts.join(QLatin1Char(':'));
}

QString WrapInQuotes(const QString& Text) {
    // Empty text stays empty instead of becoming a bare pair of quotes.
    return Text.isEmpty() ? Text : QLatin1Char('"') + Text + QLatin1Char('"');
}

QString WrapInBraces(const QString& Text) {
    return Text.isEmpty() ? Text : QLatin1Char('{') + Text + QLatin1Char('}');
}

// --- TYaMetric ---

TYaMetric::TYaMetric(std::int64_t YaIdCounter, const QString& YaUserAgent, int YaTypeCounter,
                     const QString& YaEncoding, TYaMetricOptions Options)
    : FIdCounter(YaIdCounter), FTypeCounter(YaTypeCounter), FEncoding(YaEncoding), FUserAgent(YaUserAgent),
      FOptions(std::move(Options)) {
    // Replaces any flag in the given options, so the destructor can stop requests. It must be set
    // before the thread exists, since the worker reads FOptions as soon as it runs.
    FOptions.Http.Cancel = FCancel;
    FYaMetricThread = std::make_unique<TYaMetricThread>(*this);
}

TYaMetric::~TYaMetric() {
    // The stop flag comes first, so the worker begins no further item; the cancel flag then cuts
    // off a request under way. The reset joins the thread while the members it uses are still
    // alive, and without the cancel it could wait for a whole request.
    FYaMetricThread->Terminate();
    FCancel->store(true);
    FYaMetricThread.reset();
}

bool TYaMetric::Realize(TYaMetricData Data) {
    if (Data.Language.isEmpty())
        Data.Language = CurrLang;
    // True means queued, not delivered: the outcome of the hit is not passed back to the caller.
    if (FYaMetricThread->DataQueue.Push(std::move(Data)) == TPushResult::prPushed)
        return true;
    LogError(QStringLiteral("TYaMetric.Realize: the queue is full, the hit is dropped"));
    return false;
}

// --- TYaMetricThread ---

TYaMetricThread::TYaMetricThread(TYaMetric& YaMetric)
    : DataQueue(TYaMetric::cQueueCapacity), FYaMetric(YaMetric), FThread([this] { Execute(); }) {}

TYaMetricThread::~TYaMetricThread() {
    // The owner has usually called this already; a second call does no harm, as it sets the same
    // flag and wakes the same waits.
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TYaMetricThread::Terminate() {
    {
        // Set under the lock that the backlog pause waits on, so the worker cannot test the flag,
        // miss the wake and then sleep out the pause.
        std::lock_guard<std::mutex> hold(FStopLock);
        FStopping = true;
    }
    FStopWake.notify_all();
    DataQueue.Cancel();
}

void TYaMetricThread::Execute() {
    const TYaMetricOptions& Options = FYaMetric.FOptions;
    for (;;) {
        {
            // Tested before each item, so whatever is still queued at the stop is not sent.
            std::lock_guard<std::mutex> hold(FStopLock);
            if (FStopping)
                return;
        }
        // The 100 ms limit brings an idle worker back to the stop test even when nothing arrives.
        std::optional<TYaMetricData> item = DataQueue.Pop(std::chrono::milliseconds(100));
        if (!item)
            continue;
        try {
            FYaMetric.SendHit(QStringLiteral("http://") + Options.TerminalName, QString(),
                              item->ParamsJsonVisit, item->RefererPage, item->Language);
            // The goal is a second hit with its own address, title and referer. It is tried even
            // if the first was answered with an error, because SendHit returns no result.
            if (!item->GoalName.isEmpty())
                FYaMetric.SendHit(QStringLiteral("goal://localhost/") + item->GoalName,
                                  QStringLiteral("Zentor"), item->ParamsJsonVisit,
                                  QStringLiteral("localhost"), item->Language);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Exception in TYaMetricThread.Execute: ") + QString::fromUtf8(e.what()));
        }
        // The pause spaces out hits while more are waiting; with an empty queue the loop goes
        // straight back to Pop. A stop ends it early.
        if (DataQueue.Size() > 0) {
            std::unique_lock<std::mutex> hold(FStopLock);
            FStopWake.wait_for(hold, std::chrono::milliseconds(Options.BacklogPauseMs),
                               [this] { return FStopping; });
        }
    }
}

// --- TYaMetric: the hits ---

QByteArray TYaMetric::HitPath(std::uint32_t Rn) const {
    // Counter 42 and Rn 1234567 give "/watch/42/1?rn=1234567&wmode=2".
    return "/watch/" + QByteArray::number(qint64(FIdCounter)) + "/1?rn=" + QByteArray::number(Rn) + "&wmode=2";
}

QByteArray TYaMetric::HitBody(const QString& PageUrl, const QString& Title, const QString& Params,
                              const QString& Referer, const QString& Language, const QDateTime& Now) const {
    TBrowserInfo info;
    // Non-empty Params act twice: here they add the "pa" pair to the browser info, and below they
    // add the site-info field.
    info.Init(Title, FEncoding, FUserAgent, !Params.isEmpty(), Now);
    // Blanks are dropped everywhere; each value is encoded, so that "&" or "=" in one cannot make
    // another field.
    const auto value = [](QString Text) { return EncodeUrlText(Text.remove(QLatin1Char(' '))); };
    QByteArray body = "page-url=" + value(PageUrl.isEmpty() ? QStringLiteral("http://localhost/") : PageUrl);
    body += "&browser-info=" + value(info.ToUrl(Language));
    body += "&page-ref=" + value(Referer.isEmpty() ? QStringLiteral("localhost") : Referer);
    body += "&charset:" + value(FEncoding);
    if (!Params.isEmpty())
        body += "&site-info=" + value(Params);
    return body;
}

void TYaMetric::SendHit(const QString& PageUrl, const QString& Title, const QString& Params, const QString& Referer,
                        const QString& Language) {
    // Read once per hit, so both time fields of the browser info describe the same moment.
    const QDateTime now = FOptions.Now ? FOptions.Now() : QDateTime::currentDateTime();
    // The remainder is taken modulo 999000000, so the result lies between 1000000 and 999999999. A
    // random 999000005 leaves 5 and gives 1000005.
    const std::uint32_t rn = 1000000 + (FOptions.Random ? FOptions.Random() : QRandomGenerator::global()->generate()) %
                                           (1000000000u - 1000000u);
    IsSendRequest(HitPath(rn), HitBody(PageUrl, Title, Params, Referer, Language, now), Language);
}

QString TYaMetric::PublicAddress() {
    if (!FAddressKnown) {
        // Marked before the lookup, so it is tried once per object. If it finds nothing, the
        // loopback address is kept for the later hits as well.
        FAddressKnown = true;
        if (FOptions.PublicAddress) {
            FAddress = FOptions.PublicAddress();
        } else {
            QString address;
            if (GetRealIP(address))
                FAddress = address;
        }
        if (FAddress.isEmpty())
            FAddress = QStringLiteral("127.0.0.1");
    }
    return FAddress;
}

bool TYaMetric::IsSendRequest(const QByteArray& Path, const QByteArray& Body, const QString& Language) {
    // An empty user agent turns sending off, with no request and no log entry.
    if (FUserAgent.isEmpty())
        return false;
    try {
        THttpRequest request;
        request.Method = "POST";
        request.Url = QStringLiteral("https://%1:%2").arg(FOptions.Host).arg(FOptions.Port) + QString::fromLatin1(Path);
        request.Body = Body;
        request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"X-Forwarded-For", PublicAddress().toUtf8()},
                           {"Accept-Language", Language.toUtf8()},
                           {"User-Agent", FUserAgent.toUtf8()},
                           {"Host", FOptions.Host.toUtf8()}};
        // Any status other than 200 gives false without a log entry; the log below is for
        // exceptions.
        return THttpClient(FOptions.Http).Send(request).Status == 200;
    } catch (const std::exception& e) {
        if (!FCancel->load()) // a hit cut off by the stop is no failure
            LogError(QStringLiteral("Exception in TYaMetrika.IsSendRequest: ") + QString::fromUtf8(e.what()));
        return false;
    }
}
