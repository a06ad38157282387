/*
 * Turns Qt strings and JSON values into compact JSON bytes by recursion. JsonText picks the form
 * by value type: strings go to JsonString, arrays call JsonText again for their elements, and
 * objects are copied into a member list for JsonObjectText, which calls back for names and values.
 * AsciiOnly is handed down unchanged, so nested text follows the caller's choice. No state is kept
 * between calls.
 */
#include "services/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray JsonString(const QString& Text, bool AsciiOnly) {
    static const char Hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(Text.size() + 2);
    out += '"';
    const auto escape = [&](char16_t U) {
        out += "\\u";
        out += Hex[(U >> 12) & 15];
        out += Hex[(U >> 8) & 15];
        out += Hex[(U >> 4) & 15];
        out += Hex[U & 15];
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text[i];
        const char16_t u = ch.unicode();
        switch (u) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        default:
            break;
        }
        // With AsciiOnly the limit is 0x7e, so the control character 0x7f is escaped too; without
        // it that byte goes out as it is.
        if (u < 0x20 || (AsciiOnly && u > 0x7e))
            escape(u);
        else if (u < 0x80)
            out += char(u);
        else if (ch.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            out += Text.mid(i++, 2).toUtf8();
        else
            out += QString(ch).toUtf8(); // a lone surrogate half comes out as a replacement
    }
    out += '"';
    return out;
}

QByteArray JsonText(const QJsonValue& Value, bool AsciiOnly) {
    switch (Value.type()) {
    case QJsonValue::String:
        return JsonString(Value.toString(), AsciiOnly);
    case QJsonValue::Array: {
        QByteArray out = "[";
        const QJsonArray a = Value.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i)
                out += ',';
            out += JsonText(a.at(i), AsciiOnly);
        }
        return out + ']';
    }
    case QJsonValue::Object: {
        QList<QPair<QString, QJsonValue>> members;
        const QJsonObject o = Value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            members.append({it.key(), it.value()});
        return JsonObjectText(members, AsciiOnly);
    }
    // JSON has no word for an undefined value, so null keeps the text valid.
    case QJsonValue::Undefined:
        return "null";
    default: {
        // Numbers and literals as Qt writes them: "[...]" around the one value.
        const QByteArray a = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
        // Cuts off the two brackets: "[1.5]" is 5 bytes long, so 3 bytes from position 1 leave
        // "1.5".
        return a.mid(1, a.size() - 2);
    }
    }
}

QByteArray JsonObjectText(const QList<QPair<QString, QJsonValue>>& Members, bool AsciiOnly) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < Members.size(); ++i) {
        if (i)
            out += ',';
        out += JsonString(Members[i].first, AsciiOnly) + ':' + JsonText(Members[i].second, AsciiOnly);
    }
    return out + '}';
}
