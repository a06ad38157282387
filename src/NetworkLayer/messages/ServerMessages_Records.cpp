/*
 * Checks message records before they are read and words the log lines for those left out. The
 * record loops in the header call CheckRecord first and IsRepeated second, so an ID is read only
 * from a record known to be whole. The only state is the caller's set of seen IDs. Two namespaces
 * with nearly the same name live here, and their helpers take different arguments.
 */
#include "NetworkLayer/messages/ServerMessages_Records.h"

#include "ClientLayer/LogUnit.h"

namespace DecoderRecords {

namespace {
const char* KindName(TValueKind Kind) {
    switch (Kind) {
    case vkInteger:
        return "Integer";
    case vkInt64:
        return "Int64";
    case vkBoolean:
        return "Boolean";
    case vkDouble:
        return "Double";
    case vkText:
        return "Text";
    }
    // Reached only by a value outside the listed kinds; without a default label, compilers can
    // warn when a new kind lacks a case.
    return "?";
}
} // namespace

void LogSkipped(const QString& Text) {
    LogMessage(Text, QStringLiteral("Info"), 0);
}

bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind* Kinds, int N) {
    for (int K = 0; K < N; ++K) {
        const int Index = First + K;
        if (MessageValues::CanRead(Mess, Index, Kinds[K])) {
            continue;
        }
        // With First 10, N 15 and 12 values in the message, K 2 gives Index 12: "cut short at
        // value 2 of 15". K counts from 0 within the record.
        const QString Why =
            Index >= MessageValues::ValueCount(Mess)
                ? QStringLiteral("cut short at value %1 of %2").arg(K).arg(N)
                : QStringLiteral("value %1 is not %2").arg(K).arg(QLatin1String(KindName(Kinds[K])));
        LogSkipped(QStringLiteral("%1: %2 at %3 skipped: %4").arg(Decoder, What).arg(First).arg(Why));
        return false;
    }
    return true;
}

// Records the ID itself on first sight, so Seen must start empty for each message.
bool IsRepeated(const QString& Decoder, QSet<int>& Seen, int ID) {
    if (!Seen.contains(ID)) {
        Seen.insert(ID);
        return false;
    }
    LogSkipped(QStringLiteral("%1: ID %2 repeated in one message, skipped").arg(Decoder).arg(ID));
    return true;
}

QString FormatS(QString Caption, std::initializer_list<QString> Args) {
    qsizetype From = 0;
    for (const QString& Arg : Args) {
        const qsizetype At = Caption.indexOf(QLatin1String("%s"), From);
        if (At < 0) {
            break;
        }
        Caption.replace(At, 2, Arg);
        // Searching resumes after the inserted text, so a "%s" inside an argument survives: "%s of
        // %s" with "%s" and "B" gives "%s of B". Surplus arguments are dropped.
        From = At + Arg.size();
    }
    return Caption;
}

} // namespace DecoderRecords

namespace DecodeRecords {

QString Prefix(const char* Decoder) {
    return QStringLiteral("Error in TServerMessages.") + QLatin1String(Decoder) + QStringLiteral(": ");
}

void LogBadRecord(const QString& Prefix, const TBaseMessage& Mess, int First) {
    // The arg() calls bind to the literal alone, so a percent sign in Prefix is left untouched.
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
