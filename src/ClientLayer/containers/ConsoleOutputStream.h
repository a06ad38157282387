#pragma once

#include "ClientLayer/containers/Streams.h"

#include <cstdint>

// UTF-16 text to the process's standard output; writing only.
class TConsoleOutputStream : public TStream {
public:
    using TStream::Seek;
    // Sends Count div 2 UTF-16 code units, flushing after each; returns Count.
    int64_t Write(const char* Buffer, int64_t Count) override;
    int64_t Read(char* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override;
    void SetSize(int64_t Value) override;
    // Ends the current console line.
    static void Writeln();
};
