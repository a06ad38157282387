// Reads arbitrary bytes as options text. Whatever part of a tree was read must be written back as
// text that reads again and, floating values aside, writes identically.
#include "ClientLayer/EnvirenmentSettings_V2.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool HasFloat(const TSimpleOption& Node) {
    if (auto* O = dynamic_cast<const TOption*>(&Node)) {
        const int Type = O->Value().metaType().id();
        if (Type == QMetaType::Double || Type == QMetaType::Float)
            return true;
    }
    for (int I = 0; I < Node.ChildCount(); ++I)
        if (HasFloat(*Node.Child(I)))
            return true;
    return false;
}

} // namespace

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
