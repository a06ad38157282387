/*
 * Puts a memory buffer in front of a QIODevice, with one class for reading and one for writing.
 * The buffer covers the device from FBufPos on, FCount bytes of it are valid, and the current
 * position is FBufPos + FPos. Read and Write copy through the buffer and call MoveTo when it runs
 * out or fills up. Both keep part of the old bytes when moving on, so short steps back need no
 * device access. Written bytes reach the device for certain only after Flush.
 */
#include "ClientLayer/containers/BufferedStreams.h"

#include "ClientLayer/containers/ContainerErrors.h"

#include <algorithm>
#include <cstring>

TBufferedReadStream::TBufferedReadStream(QIODevice* Src, bool Owned, int BufSize)
    : FBuf(static_cast<size_t>(std::max(BufSize, 1))), FCapacity(std::max(BufSize, 1)), FStreamSize(Src->size()),
      FOrigin(Src), FOwned(Owned) {}

TBufferedReadStream::~TBufferedReadStream() {
    if (FOwned)
        delete FOrigin;
}

void TBufferedReadStream::SetSize(int64_t Value) {
    ResizeDevice(FOrigin, Value);
    FStreamSize = FOrigin->size();
    FCount = FPos = 0;
    FBufPos = 0;
    FOrigin->seek(0);
}

int64_t TBufferedReadStream::Read(char* Buffer, int64_t Count) {
    int64_t Done = 0;
    while (Done < Count) {
        // The buffer is used up, so MoveTo is asked for the current position and loads the bytes
        // there. Failure means the end, and Read returns what it has.
        if (FPos >= FCount && !MoveTo(FBufPos + FPos))
            break;
        const int64_t N = std::min<int64_t>(Count - Done, FCount - FPos);
        if (N <= 0)
            break;
        std::memcpy(Buffer + Done, FBuf.data() + FPos, static_cast<size_t>(N));
        FPos += static_cast<int>(N);
        Done += N;
    }
    return Done;
}

int64_t TBufferedReadStream::Write(const char*, int64_t) {
    ContainerRaise(cInvalidOperation);
}

int64_t TBufferedReadStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t Target = Offset;
    if (Origin == soCurrent)
        Target = FBufPos + FPos + Offset;
    else if (Origin == soEnd)
        Target = FStreamSize + Offset - 1;
    MoveTo(Target);
    return Position();
}

bool TBufferedReadStream::MoveTo(int64_t P) {
    if (P < 0 || P >= FStreamSize)
        return false;
    if (P >= FBufPos && P < FBufPos + FCount) {
        FPos = static_cast<int>(P - FBufPos);
        return true;
    }
    // Reading on past a full buffer keeps its last third. With a capacity of 900, 300 bytes move
    // to the front, FBufPos grows by 600 and up to 600 new bytes follow, which puts P at FPos =
    // 300.
    if (P == FBufPos + FCount && FCount == FCapacity) {
        const int M = FCapacity / 3;
        const int Slide = FCapacity - M;
        std::memmove(FBuf.data(), FBuf.data() + Slide, static_cast<size_t>(M));
        FBufPos += Slide;
        FOrigin->seek(FBufPos + M);
        // A failed read returns -1 and is counted as no bytes.
        const int64_t Got = std::max<int64_t>(0, FOrigin->read(FBuf.data() + M, Slide));
        FCount = M + static_cast<int>(Got);
        if (FCount < FCapacity - M)
            FStreamSize = FBufPos + FCount;
        FPos = static_cast<int>(P - FBufPos);
        return P < FStreamSize;
    }
    // A jump loads from a third of the capacity before P. With a capacity of 900, P = 1000 loads
    // from 700, and P = 100 loads from 0.
    FOrigin->seek(std::max<int64_t>(0, P - FCapacity / 3));
    FBufPos = FOrigin->pos();
    const int64_t Got = std::max<int64_t>(0, FOrigin->read(FBuf.data(), FCapacity));
    FCount = static_cast<int>(Got);
    FPos = static_cast<int>(P - FBufPos);
    if (FCount < FCapacity)
        FStreamSize = FCount == 0 ? FOrigin->size() : FBufPos + FCount;
    return FBufPos <= P && P < FBufPos + FCount;
}

TBufferedWriteStream::~TBufferedWriteStream() {
    try {
        // This has to happen here, because the base destructor may delete the device, and an
        // exception leaving a destructor would end the program.
        Flush();
    } catch (const EWriteError&) {
        // Whoever needs to know flushes before freeing the stream.
    }
}

void TBufferedWriteStream::Flush() {
    if (FCount > 0) {
        FOrigin->seek(FBufPos);
        if (FOrigin->write(FBuf.data(), FCount) != FCount)
            throw EWriteError("Stream write error");
    }
}

void TBufferedWriteStream::SetSize(int64_t Value) {
    // Buffered bytes would otherwise be lost with the buffer.
    Flush();
    TBufferedReadStream::SetSize(Value);
}

int64_t TBufferedWriteStream::Read(char*, int64_t) {
    ContainerRaise(cInvalidOperation);
}

int64_t TBufferedWriteStream::Write(const char* Buffer, int64_t Count) {
    int64_t Done = 0;
    while (Done < Count) {
        const int64_t N = std::min<int64_t>(Count - Done, FCapacity - FPos);
        std::memcpy(FBuf.data() + FPos, Buffer + Done, static_cast<size_t>(N));
        FPos += static_cast<int>(N);
        // Overwriting earlier bytes after a seek back must not shorten the buffered data behind
        // them.
        FCount = std::max(FCount, FPos);
        Done += N;
        if (FPos == FCapacity)
            MoveTo(FBufPos + FCapacity);
    }
    return Count;
}

bool TBufferedWriteStream::MoveTo(int64_t P) {
    if (P < 0)
        return false;
    if (P >= FBufPos && P < FBufPos + FCount) {
        FPos = static_cast<int>(P - FBufPos);
        return true;
    }
    // A full buffer writes out three quarters and keeps the rest. With a capacity of 1024, 768
    // bytes go out, 256 move to the front, and writing goes on at FPos = 256.
    if (FCount == FCapacity && P == FBufPos + FCount) {
        const int Q = FCapacity / 4;
        const int Out = FCapacity - Q;
        FOrigin->seek(FBufPos);
        if (FOrigin->write(FBuf.data(), Out) != Out)
            throw EWriteError("Stream write error");
        FBufPos += Out;
        std::memmove(FBuf.data(), FBuf.data() + Out, static_cast<size_t>(Q));
        FCount = FPos = Q;
        return true;
    }
    // Elsewhere the buffered bytes go out first, since the buffer starts again empty at P.
    Flush();
    FOrigin->seek(P);
    FBufPos = FOrigin->pos();
    FCount = FPos = 0;
    return true;
}
