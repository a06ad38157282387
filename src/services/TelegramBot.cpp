/*
 * Sends text messages and files to one chat by calling the bot API over HTTP, with the token in
 * the path of each request. The constructor completes the options that both kinds of send share,
 * and each send makes its own HTTP client from them. SendStrings lets a transport failure out as
 * an exception while SendFile turns it into returned text; both strip the token from that text
 * first. The flag set by Cancel is not reset by a later send.
 */
#include "services/TelegramBot.h"

#include "platform/FileRead.h"
#include "platform/UrlEncode.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

TTelegramBot::TTelegramBot(const QString& Token, const QString& ChatID, TTelegramBotOptions Options)
    : FToken(Token), FChatID(ChatID), FOptions(std::move(Options)) {
    // Cancel() uses the flag without a null check, so there has to be one. A flag given by the
    // caller is kept, which lets the caller stop requests through it.
    if (!FOptions.Http.Cancel)
        FOptions.Http.Cancel = std::make_shared<std::atomic<bool>>(false);
    FOptions.Http.TransferTimeoutMs = 0;
    if (FOptions.Http.SendBufferBytes <= 0)
        FOptions.Http.SendBufferBytes = 128 * 1024;
}

namespace {

// The token as a path segment: characters a token has stay, anything else is percent-encoded, so
// that no token can reach another path or the query.
QString TokenSegment(const QString& Token) {
    QString out;
    // Works on UTF-8 bytes, so a character outside ASCII becomes several escapes.
    for (const char c : Token.toUtf8()) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                          c == '_' || c == '-';
        // "/" is byte 2F and becomes "%2F"; the zero fill makes a line feed "%0A". The uchar cast
        // keeps bytes from 80 up at two digits where char is signed.
        out += kept ? QString(QLatin1Char(c)) : QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

QString TTelegramBot::Scrubbed(const QString& Text) const {
    QString r = Text;
    // Replacing an empty string would put "***" between all the characters of the text.
    if (!FToken.isEmpty()) {
        r.replace(FToken, QStringLiteral("***"));
        // The URL carries the encoded form, which differs from the raw token when a character had
        // to be escaped, so both are searched for.
        r.replace(TokenSegment(FToken), QStringLiteral("***"));
    }
    return r;
}

QByteArray TTelegramBot::MessageQuery(const QStringList& Msg) const {
    QByteArray text;
    for (qsizetype i = 0; i < Msg.size(); ++i) {
        // The separator is already encoded and must not pass through EncodeUrlText, which would
        // escape its "%". Lines "a" and "b" give "a%0Ab"; an empty list leaves the text empty.
        if (i)
            text += "%0A";
        text += EncodeUrlText(Msg[i]);
    }
    return "?chat_id=" + EncodeUrlText(FChatID) + "&text=" + text;
}

QString TTelegramBot::SendStrings(const QStringList& Msg, bool& IsSentSuccess) {
    IsSentSuccess = true;
    THttpRequest request;
    request.Url = FOptions.BaseUrl + QStringLiteral("/bot") + TokenSegment(FToken) +
                  QStringLiteral("/sendMessage") + QString::fromLatin1(MessageQuery(Msg));
    THttpResponse response;
    try {
        response = THttpClient(FOptions.Http).Send(request);
    } catch (const EHttpError& e) {
        // Raised again as the same type, so callers catch one exception class whether or not the
        // text was changed.
        throw EHttpError(Scrubbed(QString::fromUtf8(e.what())).toStdString());
    }
    // A redirect status such as 302 counts as not sent too.
    if (response.Status < 200 || response.Status >= 300)
        IsSentSuccess = false;
    return QString::fromUtf8(response.Body);
}

QString TTelegramBot::SendFile(const QString& FileType, const QString& FileName, const QString& Caption,
                               bool& IsSentSuccess) {
    IsSentSuccess = true;
    try {
        THttpRequest request;
        request.Method = "POST";
        // FileType names both the API method and the form part holding the file: "document" gives
        // "/senddocument" and a part called "document".
        request.Url = FOptions.BaseUrl + QStringLiteral("/bot") + TokenSegment(FToken) +
                      QStringLiteral("/send") + FileType;
        THttpFormPart chat;
        chat.Name = "chat_id";
        chat.Data = FChatID.toUtf8();
        // What is sent is what was measured: the file read once, within the limit.
        // Bounded: a file whose read never ends is not waited for.
        const FileRead::TFileRead read =
            FileRead::Read(FileName, FOptions.MaxFileBytes, FOptions.ReadBoundMs);
        // Checked before the general failure so that the message can state the limit. Both
        // messages carry the bare file name, without its folder.
        if (read.Failure == FileRead::rfTooLarge)
            throw std::runtime_error(QFileInfo(FileName).fileName().toStdString() + " is larger than " +
                                     std::to_string(FOptions.MaxFileBytes) + " bytes");
        if (!read.Ok())
            throw std::runtime_error("cannot read " + QFileInfo(FileName).fileName().toStdString() + ": " +
                                     read.Error.toStdString());
        const QByteArray& content = read.Bytes;
        THttpFormPart file;
        file.Name = FileType.toUtf8();
        file.Data = content;
        file.FileName = QFileInfo(FileName).fileName();
        file.ContentType = "multipart/form-data; charset=utf-8";
        THttpFormPart caption;
        caption.Name = "caption";
        caption.Data = Caption.toUtf8();
        caption.ContentType = "text/plain; charset=utf-8";
        caption.Headers << QByteArrayLiteral("Content-Transfer-Encoding: 8bit");
        request.Form = {chat, file, caption};
        const THttpResponse response = THttpClient(FOptions.Http).Send(request);
        if (response.Status < 200 || response.Status >= 300) {
            IsSentSuccess = false;
            return QString::fromUtf8(response.Body);
        }
        return QString::fromUtf8(response.Body);
    } catch (const std::exception& e) {
        // Reading, size and transport failures all end here, so the caller has one flag and one
        // text to look at.
        IsSentSuccess = false;
        return Scrubbed(QString::fromUtf8(e.what()));
    }
}
