#pragma once

// Walking the records of a flat list: every record is checked whole before anything of it is
// read, so a bad or cut-short record is logged and skipped and never half applied.

#include "NetworkLayer/messages/MessageValues.h"

#include <QString>

#include <cstddef>

namespace DecodeRecords {

// "Error in TServerMessages.<Decoder>: "
QString Prefix(const char* Decoder);
// Logs Prefix, the message code and what is wrong (caption "Info", flag 0).
void LogBadRecord(const QString& Prefix, const TBaseMessage& Mess, int First);
void LogBadMessage(const QString& Prefix, const TBaseMessage& Mess);

// Calls Read(First) for each record of N values from position First on whose values all convert
// to Kinds; logs and skips every other record, a trailing partial one included. Returns false when
// a record was skipped.
template <std::size_t N, class F>
bool ForEachRecord(const TBaseMessage& Mess, int First, const TValueKind (&Kinds)[N], const QString& Prefix,
                   F&& Read) {
    bool AllRead = true;
    const int Count = MessageValues::ValueCount(Mess);
    for (int Start = First; Start < Count; Start += int(N)) {
        if (!MessageValues::CanReadRecord(Mess, Start, Kinds)) {
            LogBadRecord(Prefix, Mess, Start);
            AllRead = false;
            continue;
        }
        Read(Start);
    }
    return AllRead;
}

} // namespace DecodeRecords
