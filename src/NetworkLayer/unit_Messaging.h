#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <stdexcept>

class TKelmCipher;

// One protocol message: a 32-bit code and an ordered list of typed values.
//
// Frame on the wire:  code (int32 BE) | N (int32 BE) | N bytes of zlib stream (deflate level 1,
//                     window bits 15, memory level 8; only the zlib wrapper is read).
// Inflated body:      code (int32 LE) | P (int32 LE) | 0 (int32) | value block
// The value block is P bytes of plain values, or, for the codes of the enciphered set when the
// connection has a cipher, the cipher stream of those P bytes ((P div 16 + 1) * 16 bytes).
//
// Values: a 16-bit LE tag, then the payload (LE). Tags (low 12 bits): 2 int16, 3 int32, 5 double,
// 7 date-time (double, days since 30 Dec 1899), 11 Boolean (1 byte), 17 byte, 19 uint32, 20 int64,
// 258 text (int32 count of UTF-16 units, then the units). Bit 0x2000 marks an array (int32 count,
// then packed payloads), except that 258|0x2000 is one text; bits 0x1000, 0x4000, 0x8000 are ignored.
//
// Decoded QVariant kinds: qint16, qint32, double, TVarDateTime, bool, quint8, quint32, qint64,
// QString; arrays as a QVariantList of those. To send a date-time, pass DateTimeVariant(...).

// A date-time value of the wire (tag 7). Converts to double, so toDouble() gives the day count.
struct TVarDateTime {
    double Value = 0;
    bool operator==(const TVarDateTime& Other) const { return Value == Other.Value; }
};
Q_DECLARE_METATYPE(TVarDateTime)

QVariant DateTimeVariant(double DateTime);

struct TParameter {
    int ParameterType = 0; // the 16-bit tag exactly as read (or written)
    QVariant Value;        // invalid for a tag whose base type is unknown
};
Q_DECLARE_TYPEINFO(TParameter, Q_RELOCATABLE_TYPE);

// What SendMessage needs of a TCP connection. Write() raises on failure.
class IFrameConnection {
public:
    virtual ~IFrameConnection() = default;
    virtual bool Connected() = 0;
    virtual void Write(const QByteArray& Bytes) = 0;
};

// Raised by DecompressStream: not a zlib stream, cut short, or larger than the cap.
class EZlibError : public std::runtime_error {
public:
    explicit EZlibError(const std::string& Message) : std::runtime_error(Message) {}
};

// Upper bound of an inflated body (default 64 MiB); process-wide.
qsizetype MaxInflatedSize();
void SetMaxInflatedSize(qsizetype Bytes);

// Inflates a received body in place; afterwards Stream holds exactly the inflated bytes. Bytes after
// the end of the zlib stream are ignored. Raises EZlibError.
void DecompressStream(QByteArray& Stream);
void DecompressStream(QByteArray& Stream, qsizetype MaxSize);

// Keeps the storage of Values (emptied) for the next value list decoded on the calling thread;
// one is kept, the larger. A listen thread decodes a stream of large messages: written into memory
// already in use, a list costs no fresh pages, which took longer than decoding into them. A list
// shared with a copy, or with the room of a bulk message (over 16 MiB), is left as it is.
void RecycleValues(QList<TParameter>& Values);

class TBaseMessage {
public:
    // An empty message: no values, not broken.
    explicit TBaseMessage(int AMessageCode);
    // Built from values. An invalid or null value, or one of a kind outside the tag table (float,
    // unsigned 64-bit, byte arrays ...), marks the message broken; a broken message is never sent.
    TBaseMessage(int AMessageCode, const QVariantList& Parameters, bool IsAlgoRequest = false);
    // Parsed from an inflated body; MessageCode is the code of the frame that carried it.
    // RDLCipher: the connection's cipher when the code is in the enciphered set, else null.
    // Never raises: any fault marks the message broken and is logged.
    TBaseMessage(int MessageCode, QByteArrayView IncomingStream, TKelmCipher* RDLCipher);
    // A result frame: reads only the result byte into ErrorCode. When the frame is broken ErrorCode
    // keeps its previous value. Keeps no values.
    TBaseMessage(int AMessageCode, QByteArrayView MemoryStream, TKelmCipher* SymmetricCipher,
                 uint8_t& ErrorCode);

    TBaseMessage(const TBaseMessage&) = delete;
    TBaseMessage& operator=(const TBaseMessage&) = delete;

    // Appends one value to the value block (not to ListParameters).
    void AddParameter(const QVariant& Value);
    // Appends one byte value (tag 17): the body of a result frame.
    void ToErrorMessage(uint8_t bErrorCode);
    // Decodes the value block into ListParameters (replacing its content).
    void AddParametersInList();

    // The compressed body (header and value block, enciphered when RDLCipher is given).
    QByteArray GenerateMessage(int64_t& iBytesWasWritten, TKelmCipher* RDLCipher) const;
    // The code as decimal text.
    QString GenerateMessage() const { return QString::number(MessageCode); }
    // The whole frame: code and body length (both int32 BE), then the body.
    QByteArray GenerateFrame(TKelmCipher* RDLCipher, int64_t* BodyLength = nullptr) const;
    // Writes one frame; returns the body length, or 0 when nothing was written (no connection, not
    // connected, broken message, or a failure, which is logged). Never raises.
    int64_t SendMessage(IFrameConnection* Connection, TKelmCipher* RDLCipher) const;
    // The same frame; SendMessage builds the body before writing anything too.
    int64_t SendMessageWithFile(IFrameConnection* Connection, TKelmCipher* RDLCipher) const {
        return SendMessage(Connection, RDLCipher);
    }

    bool IsWrong() const { return bHasErrorCreation; }
    bool IsAlgoRequest() const { return FIsAlgoRequest; }
    const QByteArray& Parameters() const { return FParameters; }

    // Same code, value block, decoded values, broken flag and page load (not IsAlgoRequest).
    std::unique_ptr<TBaseMessage> CopyMessage() const;

    int FParametersStreamLength = 0;
    int MessageCode = 0;
    // The server page load a page request and its answer belong to (0: none). Kept on this side
    // only: never sent, never read from the wire.
    int PageLoad = 0;
    QList<TParameter> ListParameters;
    bool bHasErrorCreation = false;

private:
    // Reads the 12-byte header (as far as the body holds it); returns the bytes after it.
    QByteArrayView ReadHeader(QByteArrayView Body);

    QByteArray FParameters;
    bool FIsAlgoRequest = false;
};
