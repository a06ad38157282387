/*
 * Publishes a process ID in shared memory keyed by a normalised program path, so that writer and
 * reader meet at the same block.
 */
#include "platform/SingleInstance.h"

#include <cstring>

QString TSingleInstanceBlock::KeyFor(const QString& ProgramPath) {
    QString Key = ProgramPath.left(cMaxPathLength);
    Key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Key;
}

TSingleInstanceBlock::TSingleInstanceBlock(const QString& ProgramPath) {
    FMemory.setKey(KeyFor(ProgramPath));
}

bool TSingleInstanceBlock::Write(qint32 ProcessID) {
    // The order matters: a block already attached is reused, and create fails when another
    // instance holds the key, which leaves attach.
    if (!FMemory.isAttached() && !FMemory.create(sizeof(qint32)) && !FMemory.attach())
        return false;
    // The lock keeps a reader from copying a half-written ID.
    if (FMemory.size() < qsizetype(sizeof(qint32)) || !FMemory.lock())
        return false;
    std::memcpy(FMemory.data(), &ProcessID, sizeof ProcessID);
    FMemory.unlock();
    return true;
}

bool TSingleInstanceBlock::Read(const QString& ProgramPath, qint32& ProcessID) {
    QSharedMemory Memory(KeyFor(ProgramPath));
    if (!Memory.attach(QSharedMemory::ReadOnly))
        return false;
    if (Memory.size() < qsizetype(sizeof(qint32)) || !Memory.lock())
        return false;
    std::memcpy(&ProcessID, Memory.constData(), sizeof ProcessID);
    Memory.unlock();
    return true;
}
