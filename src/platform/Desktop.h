#pragma once

// What the console takes from the desktop: the save, open and folder dialogs, opening a document or
// a link with the desktop's own program, help topics, and writing a file safely. Everything that
// reaches the desktop goes through one replaceable TDesktopShell, so tests record what would have
// been opened or asked instead of starting a browser or showing a dialog. Main thread only.
//
// The dialogs name a file by its name alone: nothing of it is read to find its kind or icon, so a
// folder of files whose reading blocks (pipes, the kernel's files) lists at once. The listing and the
// check of the chosen name still read each entry's status on the main thread: a share that stalls
// holds the dialog.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;
class QWidget;

namespace Desktop {

// The desktop's side: the file dialogs and the shell's "open". Tests install their own.
class TDesktopShell {
public:
    virtual ~TDesktopShell() = default;
    // Empty when the manager cancelled. A FileName or Folder without a folder of its own starts in
    // the home folder.
    virtual QString SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName,
                                 const QString& Filter);
    virtual QString OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder,
                                 const QString& Filter);
    virtual QString FolderName(QWidget* Parent, const QString& Caption, const QString& Folder);
    // Hands the address to the desktop's launcher (xdg-open); false when none could be started. A
    // launcher that ends in failure within LaunchPatienceMs is told to the manager later; one still
    // running by then is left to itself, never waited for.
    virtual bool OpenUrl(const QUrl& Url);
};

// The shell in use; the desktop's own unless a test installed another.
TDesktopShell& Shell();
// Installs Shell (not owned) in place of the desktop's own; none puts the desktop's own back.
void SetShell(TDesktopShell* Shell);

// The file dialogs, through the shell in use. The save dialog offers a bare file name in the last
// folder; the open and folder dialogs start in Folder when it is one, else in the last folder.
QString SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName, const QString& Filter);
QString OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filter);
QString FolderName(QWidget* Parent, const QString& Caption, const QString& Folder);
// The last folder: the one a file was last written to or read from through a dialog's choice (empty
// before any); the profile keeps it between runs.
QString LastFolder();
void SetLastFolder(const QString& Folder);
// The console wrote or read the file (or files of the folder): its folder becomes the last folder. A
// name only chosen in a dialog, or a file that could not be written, changes nothing, so that a
// folder where saving fails is never offered again.
void FileUsed(const QString& FileName);
void FolderUsed(const QString& Folder);

// Tells the manager of a document, help topic or link that could not be opened: the notice names it
// and says why. The main window installs it; none (the default) tells nobody.
using TOpenFailed = std::function<void(const QString& Notice)>;
void SetOpenFailed(TOpenFailed Tell);

// Opens a file the console saved (a report, a journal) with the desktop's program for it. False when
// the file is not there or the desktop could not open it, and the manager is told.
bool OpenDocument(const QString& FileName);

// How long a launcher's failure is still told (a launcher that starts the browser in its own place
// ends only when the browser does: its end says nothing of the opening any more).
int LaunchPatienceMs();
void SetLaunchPatienceMs(int Ms);

// The link as it may be opened: http and https addresses with a host, and mailto addresses; an
// invalid URL for anything else (files, programs, other schemes).
QUrl SafeLink(const QString& Text);
// A mailto link for an e-mail address, the address percent-encoded; invalid when the text is not
// one address (no blank, no second "@", no "?" or line break to smuggle headers in).
QUrl MailtoLink(const QString& Address);
// Opens a link that SafeLink accepts; false, opening nothing, for any other. A link refused or not
// opened is told to the manager.
bool OpenLink(const QString& Text);

// The help file of a topic: Help/<language>/<topic>.htm beside the program when it is there, else
// the language's whole help file Help/KELMManager_<language>.pdf. Language is "ru" for Russian and
// "en" for every other language code. Topic may start with a "/".
QString HelpLanguage(const QString& LanguageCode);
QString HelpFile(const QString& ProgramFolder, const QString& LanguageCode, const QString& Topic = QString());
bool OpenHelp(const QString& ProgramFolder, const QString& LanguageCode, const QString& Topic = QString());

// Another program holds the file open for editing: an office program leaves its lock file beside it
// ("~$" + the name, or ".~lock." + the name + "#").
bool IsFileHeld(const QString& FileName);

// Writes a file through a temporary file beside it, renamed over the old one only when every byte
// was written: a failure leaves the old file as it was. Write returns false to give up. On failure
// Error holds the reason (a held file says so) and false is returned.
bool SaveFile(const QString& FileName, const std::function<bool(QIODevice& Out)>& Write, QString& Error);
bool SaveFile(const QString& FileName, const QByteArray& Data, QString& Error);

} // namespace Desktop
