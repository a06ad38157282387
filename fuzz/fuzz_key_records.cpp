// Reads arbitrary bytes as a stored RSA key record. The first byte picks the key size and whether
// the record is enciphered with a pass phrase (the Blowfish layer). A record that loads stores again
// as a record that loads to the same key and stores identically.
#include "NetworkLayer/cipher/CipherRSA.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Store(const TKelmRSAKey& Key) {
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    Key.StoreToStream(Out);
    return Out.data();
}

TKelmRSAKey Load(TKelmAsymKeySize Size, const QByteArray& Passphrase, const QByteArray& Record) {
    TKelmRSAKey Key(Size);
    Key.SetPassphrase(Passphrase);
    QBuffer In;
    In.setData(Record);
    In.open(QIODevice::ReadOnly);
    Key.LoadFromStream(In);
    return Key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    const auto KeySize = TKelmAsymKeySize((Data[0] >> 1) % 5);
    const QByteArray Passphrase = (Data[0] & 1) ? QByteArray("pass phrase") : QByteArray();
    const QByteArray Record(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    try {
        const TKelmRSAKey Key = Load(KeySize, Passphrase, Record);
        const QByteArray Stored = Store(Key);
        const TKelmRSAKey Again = Load(KeySize, Passphrase, Stored);
        if (Again.ModulusAsString() != Key.ModulusAsString() ||
            Again.ExponentAsString() != Key.ExponentAsString())
            std::abort();
        if (Again.EncodeKeyRecord() != Key.EncodeKeyRecord())
            std::abort();
    } catch (const EKelmCipherError&) {
    }
    // The plain decoder on its own, without the stream's size rule.
    try {
        TKelmRSAKey Key(KeySize);
        Key.DecodeKeyRecord(Record);
    } catch (const EKelmCipherError&) {
    }
    return 0;
}
