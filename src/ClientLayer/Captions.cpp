#include "ClientLayer/Captions.h"

#include "platform/PlatformTexts.h"

#include <iterator>
#include <utility>

namespace {

// Where each caption and fixed text lies in the arrays below.
enum TCaptionIndex : int {
#define KELM_CAPTION(Name, Text) ci_##Name,
#include "ClientLayer/Captions.def"
    CaptionCount
};
enum TFixedIndex : int {
#define KELM_FIXED_TEXT(Name, Text) fi_##Name,
#include "ClientLayer/Captions.def"
    FixedCount
};

// The English texts as plain constant data: literals and their lengths, nothing to run.
struct TText {
    const char16_t* Chars;
    qsizetype Size;
};
#define KELM_TEXT(Text)                                                                                      \
    { u"" Text, qsizetype(std::size(u"" Text) - 1) }

constexpr TText CaptionTexts[] = {
#define KELM_CAPTION(Name, Text) KELM_TEXT(Text),
#include "ClientLayer/Captions.def"
};
constexpr TText FixedTexts[] = {
#define KELM_FIXED_TEXT(Name, Text) KELM_TEXT(Text),
#include "ClientLayer/Captions.def"
};
static_assert(std::size(CaptionTexts) == CaptionCount && std::size(FixedTexts) == FixedCount);

// The English defaults, kept apart from the variables so that a later pass can restore them. The
// variables and these stay empty until Fill below runs, before any other start-up code.
QString Defaults[CaptionCount];

QString FromText(const TText& T) {
    // The literals live as long as the program: no copy.
    return QString::fromRawData(reinterpret_cast<const QChar*>(T.Chars), T.Size);
}

} // namespace

// Start-up work of this file runs ahead of the other start-up code, which may already read a text.
#define KELM_EARLY __attribute__((init_priority(1000)))

#define KELM_CAPTION(Name, Text) QString Name;
#define KELM_FIXED_TEXT(Name, Text) KELM_EARLY const QString Name = FromText(FixedTexts[fi_##Name]);
#include "ClientLayer/Captions.def"

std::array<QString, 8> OptionDirectionCaptions;

QString CurrLang;
QString ServerIP;

namespace {

const TCaptionKey Keys[] = {
#define KELM_CAPTION(Name, Text) {#Name, &Name, &Defaults[ci_##Name]},
#define KELM_CAPTION_ALIAS(Key, Name) {#Key, &Name, &Defaults[ci_##Name]},
#include "ClientLayer/Captions.def"
};

struct TFill {
    TFill() {
        for (int I = 0; I < CaptionCount; ++I)
            Defaults[I] = FromText(CaptionTexts[I]);
        RestoreDefaultCaptions();
    }
};
// Ahead of the other start-up code, which may already read a caption.
KELM_EARLY const TFill Fill;

} // namespace

const TCaptionKey* CaptionKeys() {
    return Keys;
}

std::size_t CaptionKeyCount() {
    return std::size(Keys);
}

void RestoreDefaultCaptions() {
    for (const TCaptionKey& K : Keys)
        *K.Variable = *K.EnglishDefault;
    OptionDirectionCaptions = {cOPTHigh, cOPTLow,    cOPTHigh,    cOPTLow,
                               cOPTTop,  cOPTBottom, cOPTOutside, cOPTInside};
    HandCaptionsToPlatform();
}

void HandCaptionsToPlatform() {
    using namespace PlatformTexts;
    static const std::pair<TPlatformText, const QString*> Table[] = {
        {ptAFolder, &cPLTAFolder},
        {ptANamedPipe, &cPLTANamedPipe},
        {ptADevice, &cPLTADevice},
        {ptASocket, &cPLTASocket},
        {ptNotAPlainFile, &cPLTNotAPlainFile},
        {ptFileNotThere, &cPLTFileNotThere},
        {ptIsNotAFile, &cPLTIsNotAFile},
        {ptLargerThan, &cPLTLargerThan},
        {ptNothingMoreWithin, &cPLTNothingMoreWithin},
        {ptNoReadThread, &cPLTNoReadThread},
        {ptStopped, &cPLTStopped},
        {ptKeptChanging, &cPLTKeptChanging},
        {ptCannotBeOpened, &cPLTCannotBeOpened},
        {ptNameTooLong, &cPLTNameTooLong},
        {ptCannotOpen, &cPLTCannotOpen},
        {ptNoProgram, &cPLTNoProgram},
        {ptProgramStopped, &cPLTProgramStopped},
        {ptProgramEnded, &cPLTProgramEnded},
        {ptOnlyWebLinks, &cPLTOnlyWebLinks},
        {ptHeldByOther, &cPLTHeldByOther},
        {ptWritingStopped, &cPLTWritingStopped},
    };
    static_assert(std::size(Table) == ptCount, "every platform text has its caption");
    for (const auto& [Id, Caption] : Table)
        SetText(Id, *Caption);
}
