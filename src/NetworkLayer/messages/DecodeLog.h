#pragma once

// The log lines of decoders that check their values before they read them: a record that cannot be
// read is logged and skipped, a message that cannot be read is logged and changes nothing.

#include "NetworkLayer/messages/MessageValues.h"

#include <QString>

namespace DecodeLog {

// Prefix followed by Text, caption "Error", flag 1.
void Error(const QString& Prefix, const QString& Text);
// "record of N values at position First skipped".
void BadRecord(const QString& Prefix, int First, int N);
// "message of C values not read: " and Why.
void BadMessage(const QString& Prefix, const TBaseMessage& Mess, const QString& Why);

} // namespace DecodeLog
