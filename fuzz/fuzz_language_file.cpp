// Decodes arbitrary bytes as a language file and looks up every caption key in it.
#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"

#include <cstdint>
#include <cstdlib>

// Splits the bytes into lines, assigns them to a language file and aborts if a line break survives
// in a line or a translation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QStringList Lines =
        LanguageFileLines(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    for (const QString& Line : Lines)
        if (Line.contains(QLatin1Char('\r')) || Line.contains(QLatin1Char('\n')))
            std::abort();
    TLanguageFile File;
    File.Assign(Lines);
    const TCaptionKey* Keys = CaptionKeys();
    for (std::size_t I = 0; I < CaptionKeyCount(); ++I) {
        // A key without a translation is a normal result; only a text that holds a line feed stops
        // the run.
        const std::optional<QString> Text = File.Translation(QString::fromLatin1(Keys[I].Key));
        if (Text && Text->contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
