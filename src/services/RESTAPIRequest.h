#pragma once

// A small JSON REST client over the HTTP(S) wrapper: a request's values go as a JSON body (POST,
// PUT) or as a query (GET, DELETE); chosen members of the JSON reply are picked out. One thread at
// a time; never on the main thread (the wrapper refuses it).

#include "platform/HttpClient.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

enum TRequestMethod { rmGET, rmPOST, rmPUT, rmDELETE };

// Name to JSON value, in the order the names were first added; adding a name again replaces its
// value in place.
class TStringJSONValueDictionary {
public:
    void AddOrSetValue(const QString& Key, const QJsonValue& Value);
    std::optional<QJsonValue> TryGetValue(const QString& Key) const;
    bool ContainsKey(const QString& Key) const;
    void Clear() { FItems.clear(); }
    qsizetype Count() const { return FItems.size(); }
    const QList<QPair<QString, QJsonValue>>& Items() const { return FItems; }

private:
    QList<QPair<QString, QJsonValue>> FItems;
};

class ERESTError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRESTAPIRequest {
public:
    TRESTAPIRequest(TRequestMethod Method, const QString& Schema, const QString& Host, const QString& URI,
                    const QString& CloudFlareUserAgent, int IdHTTPReadTimeout, int IdHTTPConnectTimeout);

    // A new request on the same client: method and address, then Clear. TLS is 1.2 or later, verified,
    // whenever the address is "https://".
    void Renew(TRequestMethod Method, const QString& Schema, const QString& Host, const QString& URI);
    // Empties the body or query, the reply, the headers, the values and the reply values.
    void Clear();
    void AddCustomHeader(const QString& Key, const QString& Value);
    void AddParameter(const QString& Key, const QJsonValue& Value);
    // A member of the reply to pick out.
    void AddResponseParameter(const QString& Key);

    // Runs the request. Returns -1, or the HTTP status of an error answer when IsIgnoreResponseCode
    // is set (the reply is then the error answer's body). Raises ERESTError otherwise.
    int Send(bool IsIgnoreResponseCode, bool IsUseUnicodeEscapeEncoding);

    // A picked member as text: a string's content, a number's or a literal's JSON text; empty when
    // it was not in the reply.
    QString GetResponseParameterAsString(const QString& Key) const;

    QString Url() const { return FSchema + FHost + FURI; }
    QByteArray BodyOrQueryString() const { return FBodyOrQueryString; }
    QByteArray Response() const { return FResponse; }
    // The wrapper's settings (tests give a CA file or a host pinned to loopback).
    THttpOptions& HttpOptions() { return FOptions; }

private:
    THttpOptions FOptions;
    TRequestMethod FMethod = rmGET;
    QString FSchema, FHost, FURI;
    QList<QPair<QString, QString>> FCustomHeaders;
    QByteArray FBodyOrQueryString;
    TStringJSONValueDictionary FParameters;
    QByteArray FResponse;
    TStringJSONValueDictionary FResponseParameters;
    QStringList FResponseKeys;
};
