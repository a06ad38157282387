/*
 * Turns a method, an address and named JSON values into one HTTP request, runs it and keeps the
 * reply. Values and headers are gathered first; Send then places the values by method, stores the
 * reply bytes and copies the requested members out for later reading. Send resets just the results
 * of the previous run, so sending again repeats the same request, and Renew or Clear has to come
 * before an unrelated one.
 */
#include "services/RESTAPIRequest.h"

#include "platform/UrlEncode.h"
#include "services/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>

// --- TStringJSONValueDictionary ---

void TStringJSONValueDictionary::AddOrSetValue(const QString& Key, const QJsonValue& Value) {
    // Names are compared case-sensitively. Adding a=1, b=2, then a=3 leaves a=3, b=2, and Send
    // writes them in that order.
    for (auto& item : FItems)
        if (item.first == Key) {
            item.second = Value;
            return;
        }
    FItems.append({Key, Value});
}

std::optional<QJsonValue> TStringJSONValueDictionary::TryGetValue(const QString& Key) const {
    for (const auto& item : FItems)
        if (item.first == Key)
            return item.second;
    // Tells a missing name from one stored with a JSON null, which comes back as a value.
    return std::nullopt;
}

bool TStringJSONValueDictionary::ContainsKey(const QString& Key) const {
    return TryGetValue(Key).has_value();
}

// --- TRESTAPIRequest ---

TRESTAPIRequest::TRESTAPIRequest(TRequestMethod Method, const QString& Schema, const QString& Host,
                                 const QString& URI, const QString& CloudFlareUserAgent, int IdHTTPReadTimeout,
                                 int IdHTTPConnectTimeout) {
    FOptions.UserAgent = CloudFlareUserAgent;
    FOptions.ReadTimeoutMs = IdHTTPReadTimeout;
    FOptions.ConnectTimeoutMs = IdHTTPConnectTimeout;
    Renew(Method, Schema, Host, URI);
}

// FOptions is left alone, so the user agent and timeouts given to the constructor hold for later
// requests too.
void TRESTAPIRequest::Renew(TRequestMethod Method, const QString& Schema, const QString& Host, const QString& URI) {
    FMethod = Method;
    FSchema = Schema;
    FHost = Host;
    FURI = URI;
    Clear();
}

void TRESTAPIRequest::Clear() {
    FBodyOrQueryString.clear();
    FResponse.clear();
    FCustomHeaders.clear();
    FParameters.Clear();
    FResponseParameters.Clear();
    // The wanted reply names go as well, so they must be added again after a Clear or Renew.
    FResponseKeys.clear();
}

void TRESTAPIRequest::AddCustomHeader(const QString& Key, const QString& Value) {
    // HTTP header names ignore case: "accept" after "Accept" replaces the value and keeps the
    // first spelling.
    for (auto& h : FCustomHeaders)
        if (h.first.compare(Key, Qt::CaseInsensitive) == 0) {
            h.second = Value;
            return;
        }
    FCustomHeaders.append({Key, Value});
}

void TRESTAPIRequest::AddParameter(const QString& Key, const QJsonValue& Value) {
    FParameters.AddOrSetValue(Key, Value);
}

void TRESTAPIRequest::AddResponseParameter(const QString& Key) {
    if (!FResponseKeys.contains(Key))
        FResponseKeys << Key;
}

int TRESTAPIRequest::Send(bool IsIgnoreResponseCode, bool IsUseUnicodeEscapeEncoding) {
    THttpRequest request;
    request.Url = Url();
    // Emptied before the request, so a transport failure does not leave the previous reply to be
    // read as the new one.
    FResponse.clear();
    FResponseParameters.Clear();
    static const char* const Methods[] = {"GET", "POST", "PUT", "DELETE"};
    // Indexed by the enum, so the table must keep the order of TRequestMethod: rmPUT is 2 and
    // gives "PUT".
    request.Method = Methods[FMethod];
    if (FParameters.Count() > 0) {
        if (FMethod == rmPOST || FMethod == rmPUT) {
            FBodyOrQueryString = JsonObjectText(FParameters.Items(), IsUseUnicodeEscapeEncoding);
            request.Body = FBodyOrQueryString;
            request.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        } else {
            // Each value as its JSON text, percent-encoded, so that "&", "=" or "#" in a value
            // cannot split or end the query.
            QByteArray query = "?";
            for (const auto& [key, value] : FParameters.Items()) {
                // The "?" already counts as one byte, so the first pair gets no "&": page=2 and
                // size=10 give "?page=2&size=10".
                if (query.size() > 1)
                    query += '&';
                query += EncodeUrlText(key) + '=' +
                         EncodeUrlText(QString::fromUtf8(JsonText(value, IsUseUnicodeEscapeEncoding)));
            }
            FBodyOrQueryString = query;
            // Added to the local request alone; Url() stays without the query and a second Send
            // cannot append it twice.
            request.Url += QString::fromLatin1(query);
        }
    }
    for (const auto& [key, value] : FCustomHeaders)
        request.Headers.append(qMakePair(key.toUtf8(), value.toUtf8()));

    int result = -1;
    try {
        const THttpResponse response = THttpClient(FOptions).Send(request);
        // Stored before the status is checked, so the error body can still be read after the
        // exception for a status of 400 or more.
        FResponse = response.Body;
        if (response.Status >= 400) {
            if (!IsIgnoreResponseCode)
                throw EHttpError("HTTP status " + std::to_string(response.Status));
            result = int(response.Status);
        }
    } catch (const EHttpError& e) {
        throw ERESTError(std::string("Exception in TRESTAPIRequest.Send during request execution: ") + e.what());
    }
    if (!FResponseKeys.isEmpty()) {
        // A reply that is not a JSON object, such as an array or broken text, is no error: nothing
        // is picked out, and a missing member is skipped.
        const QJsonDocument doc = QJsonDocument::fromJson(FResponse);
        if (doc.isObject()) {
            const QJsonObject reply = doc.object();
            for (const QString& key : FResponseKeys)
                if (reply.contains(key))
                    FResponseParameters.AddOrSetValue(key, reply.value(key));
        }
    }
    return result;
}

QString TRESTAPIRequest::GetResponseParameterAsString(const QString& Key) const {
    const std::optional<QJsonValue> v = FResponseParameters.TryGetValue(Key);
    if (!v)
        return {};
    // The string "5" and the number 5 both read as 5, without quotes.
    if (v->isString())
        return v->toString();
    return QString::fromUtf8(JsonText(*v, false));
}
