/*
 * Words the failures a decoder reports and sends them all through Error, so caption and flag are
 * set in one place.
 */
#include "NetworkLayer/messages/DecodeLog.h"

#include "ClientLayer/LogUnit.h"

namespace DecodeLog {

void Error(const QString& Prefix, const QString& Text) {
    LogMessage(Prefix + Text, QStringLiteral("Error"), 1);
}

void BadRecord(const QString& Prefix, int First, int N) {
    Error(Prefix, QStringLiteral("record of %1 values at position %2 skipped").arg(N).arg(First));
}

void BadMessage(const QString& Prefix, const TBaseMessage& Mess, const QString& Why) {
    // Why is filled in last, so a percent marker inside it stays as written.
    Error(Prefix, QStringLiteral("message %1 of %2 values not read: %3")
                      .arg(Mess.MessageCode)
                      .arg(MessageValues::ValueCount(Mess))
                      .arg(Why));
}

} // namespace DecodeLog
