#pragma once

// The block an outside updater finds the running console by: 4 bytes of shared memory named after
// the program's path (every "\" turned into "/", at most 260 characters), holding the process ID.
// The block lives as long as the object; a second instance of the same program writes its own ID.

#include <QSharedMemory>
#include <QString>

class TSingleInstanceBlock {
public:
    static constexpr int cMaxPathLength = 260;
    static QString KeyFor(const QString& ProgramPath);

    explicit TSingleInstanceBlock(const QString& ProgramPath);
    // Creates (or attaches to) the block and writes ProcessID into it; false when that failed.
    bool Write(qint32 ProcessID);
    // What an outside reader sees: the ID in the block of that program, false when there is none.
    static bool Read(const QString& ProgramPath, qint32& ProcessID);

private:
    QSharedMemory FMemory;
};
