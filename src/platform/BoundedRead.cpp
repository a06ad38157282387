/*
 * Collects a device's bytes chunk by chunk until it ends, fails or has given one byte past the
 * limit.
 */
#include "platform/BoundedRead.h"

#include <QIODevice>

#include <algorithm>

QByteArray ReadAtMost(QIODevice& Source, qint64 Max) {
    QByteArray Data;
    char Chunk[65536];
    while (Data.size() <= Max) {
        const qint64 N = Source.read(Chunk, std::min<qint64>(sizeof(Chunk), Max + 1 - Data.size()));
        if (N <= 0)
            break;
        Data.append(Chunk, qsizetype(N));
    }
    return Data;
}
