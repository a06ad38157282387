/*
 * Both classes fill their buffers through one helper, which throws on a failed draw, so a normal
 * return means the whole buffer was filled.
 */
#include "NetworkLayer/cipher/CipherRandom.h"

#include "NetworkLayer/cipher/CipherUtils.h"

#include <openssl/rand.h>

#include <climits>

namespace {
void SystemRandom(void* Buff, size_t Len) {
    auto* P = static_cast<unsigned char*>(Buff);
    while (Len > 0) {
        // RAND_bytes takes an int count, so larger requests are split.
        const int N = Len > size_t(INT_MAX) ? INT_MAX : int(Len);
        if (RAND_bytes(P, N) != 1)
            throw EKelmCipherError("Random source failed");
        P += N;
        Len -= size_t(N);
    }
}
} // namespace

void TKelmRanLFS::FillBuf(void* Buff, size_t Len) {
    SystemRandom(Buff, Len);
}

void TKelmRandomGenerator::RandomBytes(void* Buff, size_t Len) {
    SystemRandom(Buff, Len);
}

uint8_t TKelmRandomGenerator::RandomPaddingByte() {
    // Rejection keeps the 253 values equally likely.
    for (;;) {
        uint8_t B = 0;
        SystemRandom(&B, 1);
        // 0..252 become 1..253; 253 to 255 are drawn again.
        if (B < 253)
            return uint8_t(B + 1);
    }
}
