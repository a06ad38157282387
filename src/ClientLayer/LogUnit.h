#pragma once

#include <QString>

#include <exception>
#include <functional>

// The program-wide log routine and protocol trace. Both are silent until a sink is attached;
// callers on any thread may use them, and nothing they do may depend on a sink being present.

// Text: the diagnostic; Caption: "Error" (Kind 1) or "Info" (Kind 0); Code: always -1.
void LogMessage(const QString& Text, const QString& Caption = QStringLiteral("Error"), int Kind = 1,
                int Code = -1);

// MessageCode: request or message code; Text: empty for a queued request, the result text of an
// answer, "stNotify" for a server message. Callers never pass request values, so no secret reaches it.
void LogServerMessage(int MessageCode, const QString& Text, bool Flag = false);

using TLogSink = std::function<void(const QString& Text, const QString& Caption, int Kind, int Code)>;
using TServerTraceSink = std::function<void(int MessageCode, const QString& Text, bool Flag)>;

// Attach (or detach with an empty function) a sink. Calls into a sink are serialised; a sink that
// throws is ignored; what a sink logs itself is dropped. A sink must not attach or detach sinks.
void SetLogSink(TLogSink Sink);
void SetServerTraceSink(TServerTraceSink Sink);

// The usual lines: Text with caption "Info" (Kind 0) or "Error" (Kind 1).
inline void LogInfo(const QString& Text) {
    LogMessage(Text, QStringLiteral("Info"), 0, -1);
}
inline void LogError(const QString& Text) {
    LogMessage(Text, QStringLiteral("Error"), 1, -1);
}

// Convenience for the usual failure text: "Error in <Where>: <What>".
inline void LogError(const QString& Where, const QString& What) {
    LogMessage(QStringLiteral("Error in ") + Where + QStringLiteral(": ") + What, QStringLiteral("Error"), 1,
               -1);
}

// The message of a caught failure, for the log texts ("unknown failure" for a non-standard one).
QString ExceptionText(const std::exception_ptr& Failure);
