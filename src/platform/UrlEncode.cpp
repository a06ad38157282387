#include "platform/UrlEncode.h"

namespace {

bool Kept(char C) {
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
        return true;
    switch (C) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray EncodeUrlText(const QString& Text) {
    static const char Hex[] = "0123456789ABCDEF";
    const QByteArray bytes = Text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (Kept(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        }
    }
    return out;
}

QByteArray EncodeForm(const QList<QPair<QString, QString>>& Fields) {
    QByteArray out;
    for (const auto& [name, value] : Fields) {
        if (!out.isEmpty())
            out += '&';
        out += EncodeUrlText(name) + '=' + EncodeUrlText(value);
    }
    return out;
}
