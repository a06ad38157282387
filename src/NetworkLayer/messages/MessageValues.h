#pragma once

#include "NetworkLayer/unit_Messaging.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Reading the values of a received message by position.
//
// A decoder reads value k of Mess.ListParameters as the type of the model field it fills, whatever
// the wire kind, by the standard variant conversions:
//   Integer  from int16, int32, uint32, byte; a double rounds half to even; a Boolean is -1 or 0;
//            a text must be a decimal integer.
//   Int64    the same, widened.
//   Boolean  from Boolean; a number is true when non-zero; a text "True"/"False" or a number.
//   Double   from double and the integer kinds; a date-time gives its day count; a text must be a
//            number in the user's locale (or the C locale).
//   Text     as is; numbers and dates formatted with the user's locale.
// An impossible conversion, an empty value or a position past the end raises EDecodeError: nothing
// ever reads past the end of a message.

class EDecodeError : public std::runtime_error {
public:
    explicit EDecodeError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

enum TValueKind : std::uint8_t { vkInteger, vkInt64, vkBoolean, vkDouble, vkText };

namespace MessageValues {

int AsInteger(const TBaseMessage& Mess, int Index);
qint64 AsInt64(const TBaseMessage& Mess, int Index);
bool AsBoolean(const TBaseMessage& Mess, int Index);
double AsDouble(const TBaseMessage& Mess, int Index);
QString AsText(const TBaseMessage& Mess, int Index);
// An Integer stored into a byte-sized field (an enumeration, a step, an operation code) keeps its
// low 8 bits.
inline std::uint8_t AsByte(const TBaseMessage& Mess, int Index) {
    return std::uint8_t(AsInteger(Mess, Index) & 0xFF);
}

// The same conversions on a bare value (an element of an array value, say).
int ToInteger(const QVariant& Value);
qint64 ToInt64(const QVariant& Value);
bool ToBoolean(const QVariant& Value);
double ToDouble(const QVariant& Value);
QString ToText(const QVariant& Value);

// Whether value Index exists and converts to Kind; never raises.
bool CanRead(const TBaseMessage& Mess, int Index, TValueKind Kind);
// Whether the N values from First on exist and convert to Kinds[0..N-1].
bool CanReadRecord(const TBaseMessage& Mess, int First, const TValueKind* Kinds, int N);
template <std::size_t N>
bool CanReadRecord(const TBaseMessage& Mess, int First, const TValueKind (&Kinds)[N]) {
    return CanReadRecord(Mess, First, Kinds, int(N));
}

inline int ValueCount(const TBaseMessage& Mess) {
    return int(Mess.ListParameters.size());
}

// The number of whole records of N values from position First on (0 when N < 1).
inline int WholeRecords(const TBaseMessage& Mess, int First, int N) {
    const int Left = ValueCount(Mess) - First;
    return N < 1 || Left <= 0 ? 0 : Left / N;
}

} // namespace MessageValues

// The three failure styles of the decoders. Each catches every failure of its step, logs it with
// caption "Info" and flag 0 as Prefix followed by the failure's text (nothing when Prefix is
// empty) and tells whether the step ran to its end. What the step wrote before failing stays.
namespace DecodeGuard {

bool Run(const QString& Prefix, const std::function<void()>& Step);

} // namespace DecodeGuard
