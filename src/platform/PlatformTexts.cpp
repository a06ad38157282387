#include "platform/PlatformTexts.h"

#include <array>
#include <mutex>

namespace PlatformTexts {

namespace {

const std::array<const char*, ptCount> cEnglish = {
    "a folder",
    "a named pipe",
    "a device",
    "a socket",
    "not a plain file",
    "the file is not there",
    "it is %s, not a file",
    "it is larger than %s bytes",
    "nothing more came from it within %s s",
    "no thread could be started to read it",
    "stopped",
    "it kept changing for %s s",
    "%s is %s, not a file: it cannot be opened.",
    "The name is %s bytes long; the system takes at most %s for one file.",
    "Cannot open %s: %s",
    "no program to open it could be started",
    "no program could open it (%s stopped abnormally)",
    "no program could open it (%s ended with code %s)",
    "only web and e-mail links are opened",
    "%s is opened by another program",
    "Writing was stopped",
};

// Readers are file-reading workers as well as the main thread, which alone hands texts in.
struct TTable {
    std::mutex Lock;
    std::array<QString, ptCount> Texts;
    TTable() {
        for (int I = 0; I < ptCount; ++I)
            Texts[I] = QString::fromUtf8(cEnglish[I]);
    }
};

TTable& Table() {
    // Never destroyed: a read still blocked on a stalled file is let go at exit and may ask for a
    // text after the statics are gone.
    static TTable* Own = new TTable;
    return *Own;
}

} // namespace

namespace {
bool Known(TPlatformText Id) {
    return int(Id) >= 0 && int(Id) < ptCount;
}
} // namespace

QString Text(TPlatformText Id) {
    if (!Known(Id))
        return QString();
    TTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Texts[Id];
}

QString Text(TPlatformText Id, std::initializer_list<QString> Args) {
    return FillS(Text(Id), Args);
}

void SetText(TPlatformText Id, const QString& Value) {
    if (!Known(Id))
        return;
    TTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    T.Texts[Id] = Value;
}

QString FillS(QString Text, std::initializer_list<QString> Args) {
    qsizetype From = 0;
    for (const QString& Arg : Args) {
        const qsizetype At = Text.indexOf(QLatin1String("%s"), From);
        if (At < 0)
            break;
        Text.replace(At, 2, Arg);
        // A value holding "%s" is not filled in turn.
        From = At + Arg.size();
    }
    return Text;
}

} // namespace PlatformTexts
