/*
 * Converts between bytes and Base64 text by packing three bytes into 24 bits and cutting them into
 * four 6-bit indexes, or the reverse. Decoding checks the whole text before it writes, so a
 * rejected text yields no partial output.
 */
#include "NetworkLayer/cipher/CipherString.h"

#include "NetworkLayer/cipher/CipherUtils.h"

namespace {
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char C) {
    if (C >= 'A' && C <= 'Z')
        return C - 'A';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 26;
    if (C >= '0' && C <= '9')
        return C - '0' + 52;
    if (C == '+')
        return 62;
    if (C == '/')
        return 63;
    return 127;
}
} // namespace

QByteArray Base64Encode(const QByteArray& Bytes) {
    const auto* In = reinterpret_cast<const uint8_t*>(Bytes.constData());
    const qsizetype N = Bytes.size();
    QByteArray Out;
    Out.reserve((N + 2) / 3 * 4);
    qsizetype I = 0;
    for (; I + 3 <= N; I += 3) {
        // Example: "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu".
        const uint32_t V = (uint32_t(In[I]) << 16) | (uint32_t(In[I + 1]) << 8) | In[I + 2];
        Out.append(Alphabet[V >> 18])
            .append(Alphabet[(V >> 12) & 63])
            .append(Alphabet[(V >> 6) & 63])
            .append(Alphabet[V & 63]);
    }
    // One byte left fills two characters, its missing low bits being zero: "M" gives 19, 16 and so
    // "TQ==".
    if (N - I == 1) {
        const uint32_t V = uint32_t(In[I]) << 16;
        Out.append(Alphabet[V >> 18]).append(Alphabet[(V >> 12) & 63]).append("==");
    } else if (N - I == 2) {
        const uint32_t V = (uint32_t(In[I]) << 16) | (uint32_t(In[I + 1]) << 8);
        Out.append(Alphabet[V >> 18])
            .append(Alphabet[(V >> 12) & 63])
            .append(Alphabet[(V >> 6) & 63])
            .append('=');
    }
    return Out;
}

QByteArray Base64Decode(const QByteArray& Text) {
    for (char C : Text)
        if (C < '+' || C > 'z')
            throw EKelmCipherError("Invalid Base64 Character");
    if (Text.size() % 4 != 0)
        throw EKelmCipherError("Invalid Base64 Text");
    QByteArray Out;
    Out.reserve(Text.size() / 4 * 3);
    for (qsizetype I = 0; I < Text.size(); I += 4) {
        const char* G = Text.constData() + I;
        const int V0 = Base64Value(G[0]), V1 = Base64Value(G[1]);
        // The cast keeps the low 8 bits, dropping what the shift pushed above them.
        Out.append(char(uint8_t((V0 << 2) | (V1 >> 4))));
        // Padding ends only this group; decoding goes on with the next one.
        if (G[2] == '=')
            continue;
        const int V2 = Base64Value(G[2]);
        Out.append(char(uint8_t((V1 << 4) | (V2 >> 2))));
        if (G[3] == '=')
            continue;
        const int V3 = Base64Value(G[3]);
        Out.append(char(uint8_t((V2 << 6) | V3)));
    }
    return Out;
}
