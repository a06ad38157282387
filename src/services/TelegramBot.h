#pragma once

// The chat-bot client of the feedback: a text message and document uploads into one chat. The bot
// token is part of every request path, so neither a URL nor a request line is ever logged; errors
// are reported without them. Worker threads only (the HTTP wrapper refuses the main thread).

#include "platform/HttpClient.h"

#include <QString>
#include <QStringList>

// Where the bot API is and how it is reached (tests give a loopback address and a CA file).
struct TTelegramBotOptions {
    QString BaseUrl = QStringLiteral("https://api.telegram.org");
    // The connection and a stalled transfer are bounded; the whole transfer is not (the bot clears
    // Http.TransferTimeoutMs): pictures take as long as the line needs.
    THttpOptions Http;
    // A file larger than this when read for sending is not sent.
    qint64 MaxFileBytes = 10485760;
    // How long reading a file to send may take.
    int ReadBoundMs = 10000;
};

class TTelegramBot {
public:
    TTelegramBot(const QString& Token, const QString& ChatID, TTelegramBotOptions Options = {});

    // The lines as one message. An error status gives IsSentSuccess false and the error body; a
    // transport failure is raised (EHttpError, its text free of the token).
    QString SendStrings(const QStringList& Msg, bool& IsSentSuccess);
    // One file as FileType ("document") with a caption. The file is read whole before sending and
    // refused when it has grown beyond MaxFileBytes since it was attached. Any failure gives
    // IsSentSuccess false and the error text.
    QString SendFile(const QString& FileType, const QString& FileName, const QString& Caption, bool& IsSentSuccess);

    // The query of SendStrings after the path: "?chat_id=...&text=..." (each line encoded, joined by
    // "%0A").
    QByteArray MessageQuery(const QStringList& Msg) const;

    // Ends a request under way from another thread.
    void Cancel() { FOptions.Http.Cancel->store(true); }

private:
    QString Scrubbed(const QString& Text) const;

    QString FToken;
    QString FChatID;
    TTelegramBotOptions FOptions;
};
