#pragma once

#include "platform/HttpClient.h"

#include <QString>

// Public address lookup: two IP-lookup services are asked at once; the first good answer wins.

struct TRealIPConfig {
    QString URL1;      // first service, asked by the first task; empty: not asked
    QString URL2;      // second service; empty: not asked
    THttpOptions Http; // connect and read time-outs 5000 ms each; CA file and host pinning for tests
};

// The configuration every lookup uses from now on (start-up sets the branding file's services;
// tests set their own). Without one no lookup is tried.
void SetRealIPConfig(const TRealIPConfig& Config);
TRealIPConfig RealIPConfig();

// The address in a service's answer body: true with Text = the "ip" member of a JSON object;
// false with Text = a diagnostic.
bool IPFromServiceAnswer(const QByteArray& Body, QString& Text);

// One HTTPS request. True with Text = the address; false with Text = a diagnostic.
bool RequestIPFromService(const QString& URL, QString& Text, const THttpOptions& Options);
bool RequestIPFromService(const QString& URL, QString& Text);

// True with Address = the public address. False when no service answered usefully, or none is
// set: Address is then left as passed (or holds the routine's own failure text).
// Runs the requests on worker threads and blocks the caller until one wins or all have ended.
bool GetRealIP(QString& Address);
