#pragma once

// The texts platform code puts before a manager: why a file could not be read or opened, why a
// name cannot be taken. The platform lies below the caption table, so the table hands its
// translated texts in after every translation pass; until then they are the English defaults. "%s"
// in a text is filled in order. Read from any thread.

#include <QString>

#include <initializer_list>

namespace PlatformTexts {

enum TPlatformText {
    ptAFolder,           // "a folder"
    ptANamedPipe,        // "a named pipe"
    ptADevice,           // "a device"
    ptASocket,           // "a socket"
    ptNotAPlainFile,     // "not a plain file"
    ptFileNotThere,      // "the file is not there"
    ptIsNotAFile,        // "it is %s, not a file"
    ptLargerThan,        // "it is larger than %s bytes"
    ptNothingMoreWithin, // "nothing more came from it within %s s"
    ptNoReadThread,      // "no thread could be started to read it"
    ptStopped,           // "stopped"
    ptKeptChanging,      // "it kept changing for %s s"
    ptCannotBeOpened,    // "%s is %s, not a file: it cannot be opened."
    ptNameTooLong,       // "The name is %s bytes long; the system takes at most %s for one file."
    ptCannotOpen,        // "Cannot open %s: %s"
    ptNoProgram,         // "no program to open it could be started"
    ptProgramStopped,    // "no program could open it (%s stopped abnormally)"
    ptProgramEnded,      // "no program could open it (%s ended with code %s)"
    ptOnlyWebLinks,      // "only web and e-mail links are opened"
    ptHeldByOther,       // "%s is opened by another program"
    ptWritingStopped,    // "Writing was stopped"
    ptCount
};

QString Text(TPlatformText Id);
QString Text(TPlatformText Id, std::initializer_list<QString> Args);
void SetText(TPlatformText Id, const QString& Value);

// Each "%s" of Text in turn replaced by the next of Args; the rest left as they are.
QString FillS(QString Text, std::initializer_list<QString> Args);

} // namespace PlatformTexts
