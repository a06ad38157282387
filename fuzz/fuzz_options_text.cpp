// Reads arbitrary bytes as options text. Whatever part of a tree was read must be written back as
// text that reads again and, floating values aside, writes identically.
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "OptionsFloat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TOptionsSection Root;
    OptionsFromText(QByteArrayView(reinterpret_cast<const char*>(Data), qsizetype(Size)), Root);
    const QByteArray Text = OptionsToText(Root);

    TOptionsSection Back;
    if (!OptionsFromText(Text, Back))
        std::abort();
    if (!HasFloat(Root) && OptionsToText(Back) != Text)
        std::abort();
    return 0;
}
