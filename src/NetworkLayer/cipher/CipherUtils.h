#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

// Shared helpers of the cipher library: the general failure type, hex text and byte buffers.

// The library's general failure ("Invalid Base64 Character", "RSA decoding error: ...", ...).
class EKelmCipherError : public std::runtime_error {
public:
    explicit EKelmCipherError(const std::string& Message) : std::runtime_error(Message) {}
};

// Raised by the stream routines: "Invalid file format".
class ECipherException : public EKelmCipherError {
public:
    explicit ECipherException(const std::string& Message = "Invalid file format")
        : EKelmCipherError(Message) {}
};

// Upper-case hex pairs of the bytes, in buffer order.
QString BufferToHex(const uint8_t* Buf, qsizetype Len);
inline QString BufferToHex(const QByteArray& Bytes) {
    return BufferToHex(reinterpret_cast<const uint8_t*>(Bytes.constData()), Bytes.size());
}

// Value of one hex digit (either case), or -1.
int HexDigitValue(QChar C);

template <typename T> constexpr T Min(T A, T B) {
    return A < B ? A : B;
}
template <typename T> constexpr T Max(T A, T B) {
    return A > B ? A : B;
}
