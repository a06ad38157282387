#pragma once

// Wire kinds of the request values, in one place: every request method builds its values with
// these, so the tag each value gets is decided here and nowhere else.

#include "ClientLayer/all_codes_Unit.h"
#include "NetworkLayer/unit_Messaging.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ServerRequestValues {

inline QVariant Int32(qint32 Value) {
    return QVariant::fromValue<qint32>(Value);
}
inline QVariant Byte(quint8 Value) {
    return QVariant::fromValue<quint8>(Value);
}
inline QVariant Int64(qint64 Value) {
    return QVariant::fromValue<qlonglong>(Value);
}
inline QVariant Double(double Value) {
    return QVariant::fromValue<double>(Value);
}
inline QVariant Boolean(bool Value) {
    return QVariant::fromValue<bool>(Value);
}
inline QVariant String(const QString& Value) {
    return QVariant::fromValue<QString>(Value);
}
inline QVariant DateTime(TDateTime Value) {
    return DateTimeVariant(Value);
}

// Int32 count, then one Int32 per ID in the given order.
inline void AppendCountedIDs(QVariantList& Values, const QList<int>& IDs) {
    Values << Int32(qint32(IDs.size()));
    for (int ID : IDs)
        Values << Int32(ID);
}

inline void AppendStrings(QVariantList& Values, const QStringList& Texts) {
    for (const QString& Text : Texts)
        Values << String(Text);
}

inline void AppendInt32s(QVariantList& Values, const QList<int>& Numbers) {
    for (int Number : Numbers)
        Values << Int32(Number);
}

} // namespace ServerRequestValues
