#include "NetworkLayer/messages/ServerMessages_Records.h"

#include "ClientLayer/LogUnit.h"

namespace DecodeRecords {

QString Prefix(const char* Decoder) {
    return QStringLiteral("Error in TServerMessages.") + QLatin1String(Decoder) + QStringLiteral(": ");
}

void LogBadRecord(const QString& Prefix, const TBaseMessage& Mess, int First) {
    LogMessage(Prefix + QStringLiteral("message %1: the record at position %2 is malformed; skipped")
                            .arg(Mess.MessageCode)
                            .arg(First),
               QStringLiteral("Info"), 0);
}

void LogBadMessage(const QString& Prefix, const TBaseMessage& Mess) {
    LogMessage(Prefix + QStringLiteral("message %1 with %2 values is malformed; ignored")
                            .arg(Mess.MessageCode)
                            .arg(MessageValues::ValueCount(Mess)),
               QStringLiteral("Info"), 0);
}

} // namespace DecodeRecords
