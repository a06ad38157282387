#pragma once

#include "ClientLayer/containers/Streams.h"

#include <QIODevice>

#include <cstdint>
#include <vector>

// A large buffer in front of another stream, for reading.
class TBufferedReadStream : public TStream {
public:
    TBufferedReadStream(QIODevice* Src, bool Owned, int BufSize);
    ~TBufferedReadStream() override;

    using TStream::Seek;
    int64_t Size() override { return FStreamSize; }
    void SetSize(int64_t Value) override;
    int64_t Position() override { return FBufPos + FPos; }
    int64_t Read(char* Buffer, int64_t Count) override;
    int64_t Write(const char* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    virtual bool MoveTo(int64_t P);

protected:
    std::vector<char> FBuf;
    int FCapacity;
    int FCount = 0;
    int64_t FBufPos = 0;
    int FPos = 0;
    int64_t FStreamSize;
    QIODevice* FOrigin;
    bool FOwned;
};

// The same buffer for writing; the buffered bytes reach the wrapped stream on a seek away from
// them, when the buffer overflows, before a size change and when the stream is freed.
class TBufferedWriteStream : public TBufferedReadStream {
public:
    TBufferedWriteStream(QIODevice* Dst, bool Owned, int BufSize) : TBufferedReadStream(Dst, Owned, BufSize) {}
    ~TBufferedWriteStream() override;
    void SetSize(int64_t Value) override;
    int64_t Read(char* Buffer, int64_t Count) override;
    int64_t Write(const char* Buffer, int64_t Count) override;
    bool MoveTo(int64_t P) override;
    // Writes the buffered bytes now; a short write raises.
    void Flush();
};
