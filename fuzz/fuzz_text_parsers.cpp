// Runs arbitrary text through the small text parsers; the first byte picks the parser:
// dates (in two short date formats), integers, IP addresses and host names, ports and server
// numbers, the IP sort keys, and the two code pages.
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/KelmFunctions.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    const QByteArray Bytes(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    const QString Text = QString::fromUtf8(Bytes);
    switch (Data[0] % 7) {
    case 0: {
        static const QLocale Locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                                          QLocale(QLocale::German, QLocale::Germany)};
        for (const QLocale& Locale : Locales)
            IsValidKelmDate(Text, Locale);
        break;
    }
    case 1: {
        // An integer that is accepted reads back from its own decimal text.
        int Value = 0;
        if (TryTextToInt(Text, Value)) {
            int Again = 1;
            Check(TryTextToInt(QString::number(Value), Again) && Again == Value);
        }
        break;
    }
    case 2:
        // A well-formed address is never taken for a host name.
        Check(!(IsValidIPAddress(Text) && IsValidHostName(Text)));
        break;
    case 3:
        if (IsValidServerNumber(Text) && !Text.isEmpty())
            Check(IsValidPort(Text));
        break;
    case 4: {
        // Any text gets a key, and two addresses share a key only when they are the same.
        const qsizetype Half = Text.size() / 2;
        const QString A = Text.left(Half), B = Text.mid(Half);
        const QString KeyA = IPSortKey(A), KeyB = IPSortKey(B);
        Check(!KeyA.isEmpty() && !KeyB.isEmpty());
        if (IsValidIPAddress(A) && IsValidIPAddress(B))
            Check((KeyA == KeyB) == (A == B));
        break;
    }
    case 5:
    case 6: {
        // Decoding never loses a byte: the bytes encode back as they were.
        const int CodePage = Data[0] % 7 == 5 ? 1251 : 1252;
        const QString Decoded = AnsiToUnicode(Bytes, CodePage);
        Check(Decoded.size() == Bytes.size());
        Check(UnicodeToAnsi(Decoded, CodePage) == Bytes);
        Check(UnicodeToAnsi(Text, CodePage).size() <= Text.size());
        break;
    }
    }
    return 0;
}
