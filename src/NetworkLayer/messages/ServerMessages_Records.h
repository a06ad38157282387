#pragma once

// What the account, order and position decoders share: checking a record before it is read, and
// the log line of a record or message they leave out.

#include "NetworkLayer/messages/MessageValues.h"
#include "model/Structure.h"

#include <QSet>

#include <QString>
#include <cstddef>

namespace DecoderRecords {

// Logs Text with caption "Info" and flag 0.
void LogSkipped(const QString& Text);

// True when the N values from First on exist and convert to Kinds; otherwise logs
// "<Decoder>: <What> at <First> skipped: ..." naming the first value that is missing or wrong.
bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind* Kinds, int N);
template <std::size_t N>
bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind (&Kinds)[N]) {
    return CheckRecord(Decoder, What, Mess, First, Kinds, int(N));
}

// A second record of an ID already met in the same message: logged; the caller skips it.
bool IsRepeated(const QString& Decoder, QSet<int>& Seen, int ID);

// Calls Read(P) for the first position P of every record of Kinds from First on (a record every
// Stride values, Stride >= N) that is whole, well-formed and whose ID (its value 0) is new to the
// message; the others are logged and skipped.
template <class F>
void ForEachNewRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                      const TValueKind* Kinds, int N, int Stride, F&& Read) {
    QSet<int> Seen;
    for (int P = First; P < MessageValues::ValueCount(Mess); P += Stride) {
        if (CheckRecord(Decoder, What, Mess, P, Kinds, N) &&
            !IsRepeated(Decoder, Seen, MessageValues::AsInteger(Mess, P))) {
            Read(P);
        }
    }
}
template <std::size_t N, class F>
void ForEachNewRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                      const TValueKind (&Kinds)[N], F&& Read) {
    ForEachNewRecord(Decoder, What, Mess, First, Kinds, int(N), int(N), std::forward<F>(Read));
}

// The caption with its "%s" placeholders replaced by Args in order.
QString FormatS(QString Caption, std::initializer_list<QString> Args);

// The 39-value account records of messages 44, 153 and 130 from position 1 into the main filter
// (accounts created when missing); the IDs of the records read, in message order.
QList<int> ReadAccountList(Structure::TData& Data, const TBaseMessage& Mess);

} // namespace DecoderRecords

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
