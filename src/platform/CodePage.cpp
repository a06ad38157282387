/*
 * Converts text between UTF-16 and two single-byte code pages. Compile-time tables hold the upper
 * 128 characters of each page: decoding indexes a table by byte, encoding searches the same table
 * for the character, so both directions agree. The overloads without a code page read the shared
 * atomic setting once and pass it on, so a change made meanwhile cannot split one conversion
 * between two tables.
 */
#include "platform/CodePage.h"

#include <array>
#include <atomic>

namespace {

using TUpperHalf = std::array<char16_t, 128>;

// 0x80..0xBF of Windows-1251; 0xC0..0xFF are U+0410..U+044F. 0x98 is undefined.
constexpr char16_t Cp1251Low[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// 0x80..0x9F of Windows-1252; 0xA0..0xFF are Latin-1. 0x81, 0x8D, 0x8F, 0x90, 0x9D are undefined.
constexpr char16_t Cp1252Low[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr TUpperHalf MakeCp1251() {
    TUpperHalf T{};
    for (int I = 0; I < 64; ++I)
        T[I] = Cp1251Low[I];
    // Index 64 is byte 0xC0 and gives U+0410; index 127 is byte 0xFF and gives U+044F.
    for (int I = 64; I < 128; ++I)
        T[I] = char16_t(0x0410 + (I - 64));
    return T;
}

constexpr TUpperHalf MakeCp1252() {
    TUpperHalf T{};
    for (int I = 0; I < 32; ++I)
        T[I] = Cp1252Low[I];
    // Index 32 is byte 0xA0 and gives U+00A0: from here on the character equals the byte.
    for (int I = 32; I < 128; ++I)
        T[I] = char16_t(0x80 + I);
    return T;
}

constexpr TUpperHalf Cp1251 = MakeCp1251();
constexpr TUpperHalf Cp1252 = MakeCp1252();

std::atomic<int> CurrentCodePage{1251};

const TUpperHalf* TableOf(int CodePage) {
    switch (CodePage) {
    case 1251:
        return &Cp1251;
    case 1252:
        return &Cp1252;
    default:
        return nullptr;
    }
}

// An unsupported code page converts as the default one.
const TUpperHalf& TableOrDefault(int CodePage) {
    const TUpperHalf* Table = TableOf(CodePage);
    return Table ? *Table : Cp1251;
}

} // namespace

bool IsSupportedAnsiCodePage(int CodePage) {
    return TableOf(CodePage) != nullptr;
}

bool SetAnsiCodePage(int CodePage) {
    if (!IsSupportedAnsiCodePage(CodePage))
        return false;
    CurrentCodePage = CodePage;
    return true;
}

int AnsiCodePage() {
    return CurrentCodePage;
}

QString AnsiToUnicode(QByteArrayView Bytes) {
    return AnsiToUnicode(Bytes, CurrentCodePage);
}

QString AnsiToUnicode(QByteArrayView Bytes, int CodePage) {
    const TUpperHalf& Table = TableOrDefault(CodePage);
    // Each byte gives exactly one UTF-16 unit, so the size is known beforehand; the loop must fill
    // every element, as none is initialized.
    QString Result(Bytes.size(), Qt::Uninitialized);
    QChar* Out = Result.data();
    for (qsizetype I = 0; I < Bytes.size(); ++I) {
        // Where char is signed, 0xC0 without the cast would be -64, pass the test for ASCII and
        // miss the table.
        const unsigned char B = static_cast<unsigned char>(Bytes[I]);
        Out[I] = B < 0x80 ? QChar(B) : QChar(Table[B - 0x80]);
    }
    return Result;
}

QByteArray UnicodeToAnsi(QStringView Text) {
    return UnicodeToAnsi(Text, CurrentCodePage);
}

QByteArray UnicodeToAnsi(QStringView Text, int CodePage) {
    const TUpperHalf& Table = TableOrDefault(CodePage);
    QByteArray Result(Text.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // Works on single UTF-16 units: a surrogate pair matches nothing in the tables and becomes
        // two question marks.
        const char16_t C = Text[I].unicode();
        char B = '?';
        if (C < 0x80) {
            B = char(C);
        } else {
            // With 1251, U+0410 is found at J = 64 and gives byte 0xC0.
            for (int J = 0; J < 128; ++J)
                if (Table[J] == C) {
                    B = char(0x80 + J);
                    break;
                }
        }
        Result[I] = B;
    }
    return Result;
}
