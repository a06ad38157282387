// Deciphers arbitrary bytes the ways saved passwords and files are deciphered: the Base64 string
// forms (8-bit and UTF-16), the cipher stream and a file, in both chaining modes. The first byte
// picks the way (bits 0-1) and the mode (bit 2). What deciphers re-enciphers to a stream of the
// same whole blocks, the same bytes in the code-book mode but for the final block.
#include "NetworkLayer/cipher/CipherClasses.h"
#include "NetworkLayer/cipher/CipherString.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

TKelmRijndael& Cipher() {
    static TKelmRijndael* C = [] {
        auto* R = new TKelmRijndael;
        R->SetKeySize(ks256);
        R->GenerateKey("saved passwords");
        return R;
    }();
    return *C;
}

void CheckReEnciphered(const QByteArray& Stream, const QByteArray& Plain, TKelmCipherMode Mode) {
    QByteArray Again;
    Cipher().EncryptStream(Plain, Again);
    const qsizetype Whole = Stream.size() / 16 * 16;
    Check(Again.size() == Whole);
    if (Mode == cmECB)
        Check(Again.left(Whole - 16) == Stream.left(Whole - 16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    const TKelmCipherMode Mode = (Data[0] & 4) ? cmCBC : cmECB;
    Cipher().SetCipherMode(Mode);
    const QByteArray In(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    try {
        switch (Data[0] & 3) {
        case 0: {
            const QByteArray Plain = Cipher().DecryptStringA(In);
            CheckReEnciphered(Base64Decode(In), Plain, Mode);
            break;
        }
        case 1:
            Cipher().DecryptStringW(
                QString::fromUtf16(reinterpret_cast<const char16_t*>(In.constData()), In.size() / 2));
            break;
        case 2: {
            QByteArray Plain;
            Cipher().DecryptStream(In, Plain);
            CheckReEnciphered(In, Plain, Mode);
            // Base64 of any bytes reads back as those bytes.
            Check(Base64Decode(Base64Encode(In)) == In);
            break;
        }
        case 3: {
            static QTemporaryDir Dir;
            const QString Source = Dir.filePath(QStringLiteral("in")),
                          Dest = Dir.filePath(QStringLiteral("out"));
            QFile F(Source);
            Check(F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(In) == In.size());
            F.close();
            QFile::remove(Dest);
            Cipher().DecryptFile(Source, Dest);
            QFile Out(Dest);
            Check(Out.open(QIODevice::ReadOnly));
            CheckReEnciphered(In, Out.readAll(), Mode);
            break;
        }
        }
    } catch (const EKelmCipherError&) {
    }
    return 0;
}
