#pragma once

// Compact JSON text written member by member, so that the members keep the order the services
// expect (QJsonDocument sorts them by name).

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON string literal. AsciiOnly writes every character outside ASCII as a \u escape (a
// surrogate pair for those beyond the basic plane); otherwise they stay as UTF-8.
QByteArray JsonString(const QString& Text, bool AsciiOnly);
// Any JSON value as compact text (members of nested objects in QJsonObject's order).
QByteArray JsonText(const QJsonValue& Value, bool AsciiOnly);
// An object of these members, in this order.
QByteArray JsonObjectText(const QList<QPair<QString, QJsonValue>>& Members, bool AsciiOnly);
