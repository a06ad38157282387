#pragma once

#include <cstddef>
#include <cstdint>

// Random sources of the cipher library. Both keep their interfaces but draw from the system's
// cryptographic generator (OpenSSL RAND_bytes); a failing source raises EKelmCipherError.

class TKelmRanLFS {
public:
    void FillBuf(void* Buff, size_t Len);
};

class TKelmRandomGenerator {
public:
    void RandomBytes(void* Buff, size_t Len);
    // A byte of 1..253: the non-zero padding bytes of an RSA block.
    uint8_t RandomPaddingByte();
};
