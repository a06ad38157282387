#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// The stream protocol the storages save to and load from.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual int64_t Read(char* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const char* Buffer, int64_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    // The 32-bit form: origins 0, 1 and 2 only.
    int64_t Seek(int32_t Offset, uint16_t Origin);
    virtual int64_t Size();
    virtual void SetSize(int64_t Value) = 0;
    virtual int64_t Position() { return Seek(int64_t{0}, soCurrent); }

    // Whole transfers: a short read or write raises.
    void ReadBuffer(void* Buffer, int64_t Count);
    void WriteBuffer(const void* Buffer, int64_t Count);
    void WriteBytes(const QByteArray& Bytes) { WriteBuffer(Bytes.constData(), Bytes.size()); }
};

// Bytes in memory; seeking past the end is allowed and writing there fills the gap with zeros.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray Data) : FData(std::move(Data)) {}
    using TStream::Seek;
    int64_t Read(char* Buffer, int64_t Count) override;
    int64_t Write(const char* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FData.size(); }
    void SetSize(int64_t Value) override;
    int64_t Position() override { return FPos; }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
    int64_t FPos = 0;
};

// Write-only: appends UTF-16 text to a string list; a write of exactly the line break's bytes
// starts a new line.
class TStringListStream : public TStream {
public:
    TStringListStream(QStringList* ADst, const QString& ALineBreak);
    using TStream::Seek;
    int64_t Read(char* Buffer, int64_t Count) override;
    int64_t Write(const char* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t Value) override;

private:
    QStringList* Dst;
    QByteArray LineBreakbuf;
};

// Resizes a file or a buffer; any other device refuses.
void ResizeDevice(QIODevice* Device, int64_t Size);
