#pragma once

// How the decoders check what they read and log what they leave out: a record that cannot be read
// is logged and skipped, a message that cannot be read is logged and changes nothing. Every line
// starts with the decoder's name and goes out with caption "Info" and flag 0.

#include "NetworkLayer/messages/MessageValues.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <utility>

namespace DecodeRecords {

// "<Decoder>: <Text>".
void Log(const QString& Decoder, const QString& Text);

// "<Decoder>: message <code> of <count> values not read: <Why>".
void LogBadMessage(const QString& Decoder, const TBaseMessage& Mess, const QString& Why);

// "<Decoder>: message <code>: <What> at <First> skipped: <Why>".
void LogBadRecord(const QString& Decoder, const TBaseMessage& Mess, const QString& What, int First,
                  const QString& Why);

// True when the N values from First on exist and convert to Kinds; otherwise logs the record,
// naming the first value that is missing or of the wrong kind.
bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind* Kinds, int N);
template <std::size_t N>
bool CheckRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                 const TValueKind (&Kinds)[N]) {
    return CheckRecord(Decoder, What, Mess, First, Kinds, int(N));
}

// CheckRecord of every record from First to the end of the message, stopping at the first bad
// one: for a message that is applied whole or not at all.
bool CheckRecords(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                  const TValueKind* Kinds, int N);
template <std::size_t N>
bool CheckRecords(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                  const TValueKind (&Kinds)[N]) {
    return CheckRecords(Decoder, What, Mess, First, Kinds, int(N));
}

// An ID already in Seen: logged, and the caller skips its record. A new one is added to Seen.
bool IsRepeated(const QString& Decoder, const TBaseMessage& Mess, QSet<int>& Seen, int ID);

// Calls Read(P) for the first position P of every record of N values from First to the end of the
// message that passes CheckRecord; the others, a trailing part of one included, are logged and
// skipped. False when a record was skipped.
template <class F>
bool ForEachRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                   const TValueKind* Kinds, int N, F&& Read) {
    bool AllRead = true;
    for (int P = First; P < MessageValues::ValueCount(Mess); P += N) {
        if (CheckRecord(Decoder, What, Mess, P, Kinds, N)) {
            Read(P);
        } else {
            AllRead = false;
        }
    }
    return AllRead;
}
template <std::size_t N, class F>
bool ForEachRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                   const TValueKind (&Kinds)[N], F&& Read) {
    return ForEachRecord(Decoder, What, Mess, First, Kinds, int(N), std::forward<F>(Read));
}

// ForEachRecord that also skips a record whose ID (its value 0, an Integer) was met earlier in the
// message.
template <class F>
bool ForEachNewRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                      const TValueKind* Kinds, int N, F&& Read) {
    QSet<int> Seen;
    bool AllNew = true;
    const bool AllRead = ForEachRecord(Decoder, What, Mess, First, Kinds, N, [&](int P) {
        if (IsRepeated(Decoder, Mess, Seen, MessageValues::AsInteger(Mess, P))) {
            AllNew = false;
        } else {
            Read(P);
        }
    });
    return AllRead && AllNew;
}
template <std::size_t N, class F>
bool ForEachNewRecord(const QString& Decoder, const QString& What, const TBaseMessage& Mess, int First,
                      const TValueKind (&Kinds)[N], F&& Read) {
    return ForEachNewRecord(Decoder, What, Mess, First, Kinds, int(N), std::forward<F>(Read));
}

} // namespace DecodeRecords
