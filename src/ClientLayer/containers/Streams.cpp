/*
 * Byte streams over memory and over a list of text lines. The base class builds whole transfers,
 * the size query and the 32-bit seek on the virtual Read, Write and Seek that its subclasses
 * supply. The memory stream shares one position between reading, writing and seeking, while the
 * string list stream can only append. ResizeDevice stands apart and works on Qt devices.
 */
#include "ClientLayer/containers/Streams.h"

#include "ClientLayer/containers/ContainerErrors.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cstring>

int64_t TStream::Seek(int32_t Offset, uint16_t Origin) {
    if (Origin > 2)
        ContainerRaise(cInvalidOperation);
    // The cast relies on soBeginning, soCurrent and soEnd being 0, 1 and 2.
    return Seek(static_cast<int64_t>(Offset), static_cast<TSeekOrigin>(Origin));
}

int64_t TStream::Size() {
    const int64_t At = Seek(int64_t{0}, soCurrent);
    const int64_t End = Seek(int64_t{0}, soEnd);
    // Measuring leaves the position at the end, so it is put back for the caller.
    Seek(At, soBeginning);
    return End;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    if (Count > 0 && Read(static_cast<char*>(Buffer), Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count > 0 && Write(static_cast<const char*>(Buffer), Count) != Count)
        throw EWriteError("Stream write error");
}

int64_t TMemoryStream::Read(char* Buffer, int64_t Count) {
    // With 4 bytes held and the position at 10, the remainder is -6 and becomes 0: nothing is
    // copied and the position stays.
    const int64_t N = std::max<int64_t>(0, std::min<int64_t>(Count, FData.size() - FPos));
    if (N > 0)
        std::memcpy(Buffer, FData.constData() + FPos, static_cast<size_t>(N));
    FPos += N;
    return N;
}

int64_t TMemoryStream::Write(const char* Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    // With 4 bytes held, writing 2 at position 10 grows the data to 12 and zeroes bytes 4 to 9.
    if (FPos + Count > FData.size())
        FData.resize(static_cast<qsizetype>(FPos + Count), '\0');
    std::memcpy(FData.data() + FPos, Buffer, static_cast<size_t>(Count));
    FPos += Count;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t Base = Origin == soBeginning ? 0 : (Origin == soCurrent ? FPos : FData.size());
    FPos = std::max<int64_t>(0, Base + Offset);
    return FPos;
}

void TMemoryStream::SetSize(int64_t Value) {
    FData.resize(static_cast<qsizetype>(std::max<int64_t>(0, Value)), '\0');
    FPos = std::min<int64_t>(FPos, FData.size());
}

TStringListStream::TStringListStream(QStringList* ADst, const QString& ALineBreak)
    : Dst(ADst), LineBreakbuf(reinterpret_cast<const char*>(ALineBreak.utf16()), ALineBreak.size() * 2) {}

int64_t TStringListStream::Read(char*, int64_t) {
    ContainerRaise(cInvalidOperation);
}

int64_t TStringListStream::Write(const char* Buffer, int64_t Count) {
    if (Count <= 0)
        return Count;
    // The break must arrive as a write of its own; inside longer text it stays part of the current
    // line.
    if (!LineBreakbuf.isEmpty() && QByteArrayView(Buffer, Count) == QByteArrayView(LineBreakbuf)) {
        Dst->append(QString());
        return Count;
    }
    if (Dst->isEmpty())
        Dst->append(QString());
    // Count is in bytes, two to a UTF-16 unit: 6 bytes make 3 units.
    QString Units(static_cast<qsizetype>(Count / 2), Qt::Uninitialized);
    std::memcpy(Units.data(), Buffer, static_cast<size_t>(Count / 2) * 2);
    Dst->last() += Units;
    return Count;
}

int64_t TStringListStream::Seek(int64_t, TSeekOrigin) {
    // Nothing to seek in; the position is where the text ends.
    return 0;
}

void TStringListStream::SetSize(int64_t) {
    ContainerRaise(cInvalidOperation);
}

void ResizeDevice(QIODevice* Device, int64_t Size) {
    if (auto* File = qobject_cast<QFileDevice*>(Device))
        File->resize(Size);
    else if (auto* Buffer = qobject_cast<QBuffer*>(Device))
        Buffer->buffer().resize(static_cast<qsizetype>(Size));
    else
        ContainerRaise(cInvalidOperation);
}
