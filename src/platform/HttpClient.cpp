/*
 * Sends one blocking HTTP request per call on a libcurl handle of its own and returns status and
 * body, or throws EHttpError. Send checks the request and sets the options first, then runs the
 * transfer, during which libcurl calls back into the small functions here. They work through raw
 * pointers to locals of Send and to the options, so those must live until the transfer has
 * returned. Calls share just the one-time libcurl set-up and the options, which are only read.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

#include <sys/socket.h>

namespace {

// Several workers may send their first request at once: call_once lets one of them set libcurl up
// and holds the others until that is finished.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// TooLong lets Send tell a body over Max from other failures, as libcurl itself reports only a
// write error.
struct TBodySink {
    QByteArray* Body;
    qint64 Max;
    bool TooLong = false;
};

// A chunk that would pass Max is refused whole. With Max 1048576 and 1048000 bytes held, 576 more
// are taken, but 577 set TooLong and end the transfer.
size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
    auto* sink = static_cast<TBodySink*>(User);
    const size_t n = Size * Count;
    if (sink->Body->size() + qint64(n) > sink->Max) {
        sink->TooLong = true;
        return 0; // makes curl fail the transfer
    }
    sink->Body->append(Data, qsizetype(n));
    return n;
}

struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TMimeFree {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct TSListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A non-zero answer makes libcurl end the transfer.
int CancelCheck(void* Flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(Flag)->load() ? 1 : 0;
}

// Called for each new socket before it connects. The result of setsockopt is not looked at: if the
// system refuses the size, the transfer goes on with the buffer it has.
int SetSendBuffer(void* Bytes, curl_socket_t Socket, curlsocktype Purpose) {
    if (Purpose == CURLSOCKTYPE_IPCXN) {
        const int size = *static_cast<int*>(Bytes);
        ::setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    return CURL_SOCKOPT_OK;
}

} // namespace

THttpClient::THttpClient(THttpOptions Options) : FOptions(std::move(Options)) {}

THttpResponse THttpClient::Get(const QString& Url) const {
    THttpRequest request;
    request.Url = Url;
    return Send(request);
}

THttpResponse THttpClient::Send(const THttpRequest& Request) const {
    const QString& Url = Request.Url;
    // IsMainThread is false while there is no QCoreApplication, so without one a request runs on
    // whatever thread asks.
    if (IsMainThread())
        throw EHttpError("HTTP request refused on the main thread");
    GlobalInit();
    std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl)
        throw EHttpError("cannot create an HTTP client");

    THttpResponse result;
    TBodySink sink{&result.Body, FOptions.MaxBodyBytes};
    char error[CURL_ERROR_SIZE] = {0};
    const QByteArray url = Url.toUtf8();
    const QByteArray caFile = FOptions.CAFile.toLocal8Bit();
    std::unique_ptr<curl_slist, TSListFree> resolve;
    for (const QString& entry : FOptions.Resolve) {
        curl_slist* next = curl_slist_append(resolve.get(), entry.toUtf8().constData());
        if (!next)
            throw EHttpError("cannot build the resolve list");
        // The new head still contains the old list, so ownership is let go first; a plain reset
        // would free the nodes just extended. When the append fails, the old list is still owned
        // and is freed by the throw.
        resolve.release();
        resolve.reset(next);
    }

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    std::unique_ptr<curl_mime, TMimeFree> mime;
    // A form takes the place of Request.Body, which is then ignored. Method starts as GET, so the
    // caller has to set POST.
    if (!Request.Form.isEmpty()) {
        if (Request.Method != "POST")
            throw EHttpError("a form goes with POST only");
        mime.reset(curl_mime_init(c));
        for (const THttpFormPart& part : Request.Form) {
            curl_mimepart* p = curl_mime_addpart(mime.get());
            curl_mime_name(p, part.Name.constData());
            if (part.FilePath.isEmpty()) {
                // The size is passed along, so a value may hold zero bytes.
                curl_mime_data(p, part.Data.constData(), size_t(part.Data.size()));
                if (!part.FileName.isEmpty())
                    curl_mime_filename(p, part.FileName.toUtf8().constData());
            } else if (curl_mime_filedata(p, QFile::encodeName(part.FilePath).constData()) != CURLE_OK) {
                throw EHttpError("cannot read " + QFileInfo(part.FilePath).fileName().toStdString());
            } else {
                // Replaces the name libcurl took from the encoded path with the same name in
                // UTF-8.
                curl_mime_filename(p, QFileInfo(part.FilePath).fileName().toUtf8().constData());
            }
            if (!part.ContentType.isEmpty())
                curl_mime_type(p, part.ContentType.constData());
            if (!part.Headers.isEmpty()) {
                curl_slist* headers = nullptr;
                for (const QByteArray& h : part.Headers)
                    headers = curl_slist_append(headers, h.constData());
                curl_mime_headers(p, headers, 1); // the part owns the list
            }
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    } else if (Request.Method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (Request.Method == "POST" || Request.Method == "PUT" || Request.Method == "DELETE") {
        // An empty POST or PUT still sets a body of length 0; an empty DELETE sets none.
        if (Request.Method != "DELETE" || !Request.Body.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size()));
            // libcurl keeps this pointer without copying the bytes, so Request.Body must stay
            // unchanged until the transfer ends.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, Request.Body.constData());
        }
        // Setting the fields made this a POST; only the verb is replaced here, the body handling
        // stays.
        if (Request.Method != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Request.Method.constData());
    } else {
        throw EHttpError("unknown HTTP method " + Request.Method.toStdString());
    }
    std::unique_ptr<curl_slist, TSListFree> headers;
    // No "Expect: 100-continue" round trip before a body.
    QList<QByteArray> headerLines{QByteArrayLiteral("Expect:")};
    for (const auto& [name, value] : Request.Headers) {
        // A line break would end this header and start another one in the request.
        if (name.contains('\n') || name.contains('\r') || value.contains('\n') || value.contains('\r'))
            throw EHttpError("a line break in a header");
        // libcurl takes "X-A;" as a header with an empty value, while "X-A:" would remove the
        // header, as "Expect:" above does.
        headerLines << (value.isEmpty() ? name + ';' : name + ": " + value);
    }
    for (const QByteArray& line : headerLines) {
        curl_slist* next = curl_slist_append(headers.get(), line.constData());
        if (!next)
            throw EHttpError("cannot build the header list");
        headers.release();
        headers.reset(next);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // no SIGALRM games in a threaded program
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the caller gets the 3xx status and its body.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (resolve)
        curl_easy_setopt(c, CURLOPT_RESOLVE, resolve.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(FOptions.ConnectTimeoutMs));
    // Whole transfer bounded by connect plus read time unless told otherwise; a stalled transfer is
    // cut by the low-speed rule.
    const long transferTimeout = FOptions.TransferTimeoutMs < 0
                                     ? long(FOptions.ConnectTimeoutMs) + long(FOptions.ReadTimeoutMs)
                                     : long(FOptions.TransferTimeoutMs);
    // With the default options this is 5000 + 5000 = 10000 ms; 0 means no limit to libcurl.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, transferTimeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, rounded up: 5000 ms gives 5, 5001 gives 6. At least 1, because 0 would switch
    // the low-speed rule off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (FOptions.ReadTimeoutMs + 999) / 1000)));
    int sendBuffer = FOptions.SendBufferBytes;
    if (sendBuffer > 0) {
        curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &SetSendBuffer);
        curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &sendBuffer);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const QByteArray userAgent = FOptions.UserAgent.toUtf8();
    if (!userAgent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.constData());
    if (FOptions.Cancel) {
        // libcurl skips the progress callback unless NOPROGRESS is cleared.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, FOptions.Cancel.get());
    }

    const CURLcode rc = curl_easy_perform(c);
    // Tested before rc, which is an error in this case too but says nothing of the size.
    if (sink.TooLong)
        throw EHttpError("answer longer than " + std::to_string(FOptions.MaxBodyBytes) + " bytes");
    // The buffer starts empty, so a first character means libcurl wrote a detailed message. A
    // cancelled request ends here as well.
    if (rc != CURLE_OK)
        throw EHttpError(error[0] ? std::string(error) : std::string(curl_easy_strerror(rc)));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
    return result;
}
