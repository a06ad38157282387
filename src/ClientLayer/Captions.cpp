#include "ClientLayer/Captions.h"

// English defaults, kept apart from the variables so that a later pass can restore them.
namespace CaptionDefaults {
#define KELM_CAPTION(Name, Text) const QString Name = QStringLiteral(Text);
#include "ClientLayer/Captions.def"
} // namespace CaptionDefaults

#define KELM_CAPTION(Name, Text) QString Name = CaptionDefaults::Name;
#define KELM_FIXED_TEXT(Name, Text) const QString Name = QStringLiteral(Text);
#include "ClientLayer/Captions.def"

std::array<QString, 8> OptionDirectionCaptions = {
    QStringLiteral("High"), QStringLiteral("Low"),    QStringLiteral("High"),    QStringLiteral("Low"),
    QStringLiteral("Top"),  QStringLiteral("Bottom"), QStringLiteral("Outside"), QStringLiteral("Inside")};

QString CurrLang;
QString ServerIP;

namespace {

const TCaptionKey Keys[] = {
#define KELM_CAPTION(Name, Text) {#Name, &Name, &CaptionDefaults::Name},
#define KELM_CAPTION_ALIAS(Key, Name) {#Key, &Name, &CaptionDefaults::Name},
#include "ClientLayer/Captions.def"
};

} // namespace

const TCaptionKey* CaptionKeys() { return Keys; }

std::size_t CaptionKeyCount() { return std::size(Keys); }

void RestoreDefaultCaptions() {
    for (const TCaptionKey& K : Keys) *K.Variable = *K.EnglishDefault;
    OptionDirectionCaptions = {cOPTHigh, cOPTLow, cOPTHigh, cOPTLow, cOPTTop, cOPTBottom, cOPTOutside, cOPTInside};
}
