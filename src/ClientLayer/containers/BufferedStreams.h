#pragma once

#include <QIODevice>

#include <cstdint>
#include <vector>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A large buffer in front of another stream, for reading.
class TBufferedReadStream {
public:
    TBufferedReadStream(QIODevice* Src, bool Owned, int BufSize);
    TBufferedReadStream(const TBufferedReadStream&) = delete;
    TBufferedReadStream& operator=(const TBufferedReadStream&) = delete;
    virtual ~TBufferedReadStream();

    int64_t Size() const { return FStreamSize; }
    virtual void SetSize(int64_t Value);
    int64_t Position() const { return FBufPos + FPos; }
    virtual int64_t Read(char* Buffer, int64_t Count);
    virtual int64_t Write(const char* Buffer, int64_t Count);
    int64_t Seek(int64_t Offset, TSeekOrigin Origin);
    // The 32-bit form: origins 0, 1 and 2 only.
    int64_t Seek(int32_t Offset, uint16_t Origin);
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

private:
    void Flush();
};
