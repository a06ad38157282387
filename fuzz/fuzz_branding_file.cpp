// Reads arbitrary bytes as the branding file: every value comes out within its bound, free of
// control characters, and the switches and the analytics number keep their forms.
#include "connections/BrokerSettings.h"
#include "platform/IniReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckText(const QString& Text) {
    if (Text.size() > MaxBrandingTextLength)
        std::abort();
    for (QChar C : Text)
        if (C.unicode() < 0x20)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TIniReader Ini;
    Ini.Parse(QByteArrayView(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    const TBrokerSettings S = LoadBrokerSettings(Ini);
    const TAboutInfo& A = S.About;
    for (const QString* T : {&A.TerminalName, &A.Icon, &A.CompanyName, &A.CompanySite, &A.CompanyEmail,
                             &A.Copyrights1, &A.Copyrights2, &S.MenuPictures[0], &S.MenuPictures[1],
                             &S.MenuPictures[2], &S.MetricApiKey})
        CheckText(*T);
    if (A.TerminalName.trimmed().isEmpty())
        std::abort();
    for (QChar C : S.MetricApiKey)
        if (!C.isDigit())
            std::abort();
    return 0;
}
