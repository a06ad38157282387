#pragma once

#include <cstdint>

// UTF-16 text to the process's standard output; writing only.
class TConsoleOutputStream {
public:
    // Sends Count div 2 UTF-16 code units, flushing after each; returns Count.
    int64_t Write(const char* Buffer, int64_t Count);
    int64_t Read(char* Buffer, int64_t Count);
    int64_t Seek(int64_t Offset, int Origin);
    int64_t Size() const;
    void SetSize(int64_t Value);
    // Ends the current console line.
    static void Writeln();
};
