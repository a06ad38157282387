#pragma once

#include "NetworkLayer/cipher/CipherPrimitives.h"
#include "NetworkLayer/cipher/CipherUtils.h"

#include <QByteArray>

// The cipher stream format over any block cipher of block size B (16 for AES, 8 for Blowfish):
// the whole blocks of the input, then one final block holding the remaining 0..B-1 bytes, zeros,
// and in its last byte the count of its used bytes. The output is (n div B + 1) * B bytes.
//
// Every routine appends to Out. A failing decipher raises ECipherException ("Invalid file
// format") and leaves in Out what was written before the failing block.

void EncryptStreamECB(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out);
void DecryptStreamECB(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out);

// Chaining mode: a leading enciphered start block, then each plain block XORed with the previous
// cipher block before enciphering. The decipher side needs only the forward block cipher's inverse.
void EncryptStreamCBC(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out);
void DecryptStreamCBC(TKelmBlockCipher& Cipher, const char* In, qsizetype InSize, QByteArray& Out);

// Output size of the enciphering stream routine for InSize bytes of input (block size B).
constexpr qsizetype CipherStreamSize(qsizetype InSize, int BlockSize) {
    return (InSize / BlockSize + 1) * BlockSize;
}
