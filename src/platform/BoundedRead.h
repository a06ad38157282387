#pragma once

#include <QByteArray>

class QIODevice;

// Reads from the device's current position until its end, but no more than Max + 1 bytes, so the
// caller sees a source above Max as too large. Reads in chunks: the buffer grows with what is
// there, never with the limit.
QByteArray ReadAtMost(QIODevice& Source, qint64 Max);
