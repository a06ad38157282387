/*
 * Checks records against a list of value kinds and logs whatever a decoder leaves out. CheckRecord
 * is the core: CheckRecords repeats it until the first failure, and the ForEachRecord templates in
 * the header call it for each record and carry on past a bad one. All lines go out through Log.
 * Nothing here stores what was read; the only state is the set of IDs that the caller owns.
 */
#include "NetworkLayer/messages/DecodeRecords.h"

#include "ClientLayer/LogUnit.h"

namespace DecodeRecords {

namespace {
QLatin1String KindName(TValueKind Kind) {
    switch (Kind) {
    case vkInteger:
        return QLatin1String("Integer");
    case vkInt64:
        return QLatin1String("Int64");
    case vkBoolean:
        return QLatin1String("Boolean");
    case vkDouble:
        return QLatin1String("Double");
    case vkText:
        return QLatin1String("Text");
    }
    // Reached only by a value outside the enumeration, as the switch handles all five kinds.
    return QLatin1String("?");
}
} // namespace

void Log(const QString& Decoder, const QString& Text) {
    LogMessage(Decoder + QStringLiteral(": ") + Text, QStringLiteral("Info"), 0);
}

void LogBadMessage(const QString& Decoder, const TBaseMessage& Mess, const QString& Why) {
    Log(Decoder, QStringLiteral("message %1 of %2 values not read: %3")
                     .arg(Mess.MessageCode)
                     .arg(MessageValues::ValueCount(Mess))
                     .arg(Why));
}

void LogBadRecord(const QString& Decoder, const TBaseMessage& Mess, const QString& What, int First,
                  const QString& Why) {
    Log(Decoder, QStringLiteral("message %1: %2 at %3 skipped: %4")
                     .arg(Mess.MessageCode)
                     .arg(What)
                     .arg(First)
                     .arg(Why));
}

bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind* Kinds, int N) {
    for (int K = 0; K < N; ++K) {
        const int Index = First + K;
        if (MessageValues::CanRead(Mess, Index, Kinds[K])) {
            continue;
        }
        // K counts from 0. With 6 values in the message, a record of 3 at position 4 fails at K =
        // 2, since index 6 is past the end: "cut short at value 2 of 3".
        LogBadRecord(Decoder, Mess, What, First,
                     Index >= MessageValues::ValueCount(Mess)
                         ? QStringLiteral("cut short at value %1 of %2").arg(K).arg(N)
                         : QStringLiteral("value %1 is not %2").arg(K).arg(KindName(Kinds[K])));
        return false;
    }
    return true;
}

bool CheckRecords(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                  const TValueKind* Kinds, int N) {
    // N must be at least 1, or P would never advance. A First at or past the end gives true, as
    // there is nothing to check.
    for (int P = First; P < MessageValues::ValueCount(Mess); P += N) {
        if (!CheckRecord(Decoder, What, Mess, P, Kinds, N)) {
            return false;
        }
    }
    return true;
}

bool IsRepeated(const QString& Decoder, const TBaseMessage& Mess, QSet<int>& Seen, int ID) {
    if (!Seen.contains(ID)) {
        Seen.insert(ID);
        return false;
    }
    Log(Decoder, QStringLiteral("message %1: ID %2 repeated, skipped").arg(Mess.MessageCode).arg(ID));
    return true;
}

} // namespace DecodeRecords
