/*
 * Turns bytes into hex text and single hex characters back into values, with -1 letting a caller
 * skip other characters.
 */
#include "NetworkLayer/cipher/CipherUtils.h"

QString BufferToHex(const uint8_t* Buf, qsizetype Len) {
    static const char Digits[] = "0123456789ABCDEF";
    // Left uninitialized because the loop writes both characters of each byte.
    QString Result(Len * 2, Qt::Uninitialized);
    QChar* Out = Result.data();
    for (qsizetype I = 0; I < Len; ++I) {
        Out[2 * I] = QLatin1Char(Digits[Buf[I] >> 4]);
        Out[2 * I + 1] = QLatin1Char(Digits[Buf[I] & 0x0F]);
    }
    return Result;
}

int HexDigitValue(QChar C) {
    const char16_t U = C.unicode();
    if (U >= u'0' && U <= u'9')
        return U - u'0';
    if (U >= u'a' && U <= u'f')
        return U - u'a' + 10;
    if (U >= u'A' && U <= u'F')
        return U - u'A' + 10;
    return -1;
}
