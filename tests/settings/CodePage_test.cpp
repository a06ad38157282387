/*
 * Compares the tables for code pages 1251 and 1252 byte by byte with iconv, converts each byte
 * back again, and checks the process-wide choice of code page.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The system's converter as an independent reference for our tables; -1 for a byte it leaves out.
int ReferenceCodePoint(const char* Charset, unsigned char Byte) {
    // UTF-32LE gives four bytes and no byte order mark. Byte 0xCF in CP1251 comes out as 1F 04 00
    // 00, which is put together below as 0x041F. The result -2 means that the converter does not
    // know the charset.
    iconv_t Cd = iconv_open("UTF-32LE", Charset);
    if (Cd == iconv_t(-1))
        return -2;
    char In[1] = {char(Byte)};
    unsigned char Out[4] = {};
    char* InP = In;
    char* OutP = reinterpret_cast<char*>(Out);
    size_t InLeft = 1, OutLeft = 4;
    const size_t R = iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
    iconv_close(Cd);
    if (R == size_t(-1))
        return -1;
    return Out[0] | Out[1] << 8 | Out[2] << 16 | Out[3] << 24;
}

TEST(CodePage, TablesMatchTheReferenceAndRoundTrip) {
    for (int Cp : {1251, 1252}) {
        const QByteArray Name = "CP" + QByteArray::number(Cp);
        if (ReferenceCodePoint(Name.constData(), 'A') == -2)
            GTEST_SKIP() << "no reference converter";
        for (int B = 0; B < 256; ++B) {
            const QString U = AnsiToUnicode(QByteArray(1, char(B)), Cp);
            ASSERT_EQ(U.size(), 1);
            const int Ref = ReferenceCodePoint(Name.constData(), static_cast<unsigned char>(B));
            // A byte without a character keeps its number as code point, so that it survives the
            // way back: 0x98 in CP1251 becomes U+0098.
            if (Ref >= 0)
                EXPECT_EQ(U[0].unicode(), Ref) << Cp << " byte " << B;
            else
                EXPECT_EQ(U[0].unicode(), B) << Cp << " undefined byte " << B;
            EXPECT_EQ(UnicodeToAnsi(U, Cp), QByteArray(1, char(B))) << Cp << " byte " << B;
        }
    }
}

TEST(CodePage, OneExplicitSettingWith1251ByDefault) {
    EXPECT_EQ(AnsiCodePage(), 1251);
    EXPECT_EQ(AnsiToUnicode("\xCF\xF0\xE8\xE2\xE5\xF2"), QString::fromUtf8("Привет"));
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("Ж€中")), QByteArray("\xC6\x88?"));
    // A refused code page leaves the current one in force.
    EXPECT_FALSE(SetAnsiCodePage(866));
    EXPECT_EQ(AnsiCodePage(), 1251);
    ASSERT_TRUE(SetAnsiCodePage(1252));
    EXPECT_EQ(AnsiToUnicode("\xE9"), QString::fromUtf8("é"));
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("Ж")), QByteArray("?"));
    // The setting outlives this test, so the default is put back for the others.
    SetAnsiCodePage(1251);
}

} // namespace
