#include "platform/Desktop.h"

#include "platform/FileRead.h"
#include "platform/PlatformTexts.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace Desktop {

namespace {

// Names a file's kind and icon from its name: a file's contents are never read, since reading a
// pipe or a kernel file (the proc folder's) never ends.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    TNameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& Info) const override {
        if (Info.isRoot())
            return icon(Drive);
        if (Info.isDir())
            return icon(Folder);
        const QIcon Themed = QIcon::fromTheme(KindOf(Info).iconName());
        return Themed.isNull() ? icon(File) : Themed;
    }
    QString type(const QFileInfo& Info) const override {
        // Only a plain file's kind would be read from it: anything else (a folder, a pipe, a
        // device) the stock provider names from what the listing already holds.
        if (!Info.isFile())
            return QFileIconProvider::type(Info);
        const QMimeType Kind = KindOf(Info);
        return Kind.comment().isEmpty() ? Kind.name() : Kind.comment();
    }

private:
    QMimeType KindOf(const QFileInfo& Info) const {
        return FMimes.mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase FMimes;
};

// The longest name of one file the system takes, in bytes of its encoding.
constexpr int cMaxNameBytes = 255;

// Lists every entry of a folder, pipes and devices too (their names are all that is looked at), and
// opens only what can be read to its end: a folder is entered, a pipe or a device never chosen. What
// it cannot take, a chosen entry that is no file or a name too long for the system, it says under
// the name, so that a refused Open or a greyed button always has its reason beside it.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filter)
        : QFileDialog(Parent, Caption, Folder, Filter) {}

    // Call once the options are set: the dialog's own widgets exist only then.
    void AddReasonLine() {
        auto* Grid = qobject_cast<QGridLayout*>(layout());
        if (!Grid || FReason)
            return;
        FReason = new QLabel(this);
        FReason->setObjectName(QStringLiteral("ReasonLbl"));
        FReason->setWordWrap(true);
        FReason->setStyleSheet(QStringLiteral("color: #b00000;"));
        FReason->hide();
        Grid->addWidget(FReason, Grid->rowCount(), 0, 1, Grid->columnCount());
        if (auto* Name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(Name, &QLineEdit::textChanged, this, [this](const QString& Text) { NameTyped(Text); });
    }

    void accept() override {
        if (fileMode() != Directory) {
            const QString Chosen = selectedFiles().value(0);
            const QString Kind = FileRead::KindOfNonFile(Chosen);
            if (!Kind.isEmpty() && !QFileInfo(Chosen).isDir()) {
                Tell(PlatformTexts::Text(PlatformTexts::ptCannotBeOpened,
                                         {QFileInfo(Chosen).fileName(), Kind}));
                return;
            }
        }
        QFileDialog::accept();
    }

    QString Reason() const { return FReason && !FReason->isHidden() ? FReason->text() : QString(); }

private:
    void Tell(const QString& Text) {
        if (!FReason)
            return;
        FReason->setText(Text);
        FReason->setVisible(!Text.isEmpty());
        // The name field's list of matching names would stand over the reason and the files' type.
        if (auto* Name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            !Text.isEmpty() && Name && Name->completer() && Name->completer()->popup())
            Name->completer()->popup()->hide();
    }
    void NameTyped(const QString& Text) {
        // Each part of a typed path is one name to the system.
        int Longest = 0;
        for (const QString& Part : Text.split(QLatin1Char('/')))
            Longest = std::max<int>(Longest, int(QFile::encodeName(Part).size()));
        Tell(Longest > cMaxNameBytes
                 ? PlatformTexts::Text(PlatformTexts::ptNameTooLong,
                                       {QString::number(Longest), QString::number(cMaxNameBytes)})
                 : QString());
    }

    QLabel* FReason = nullptr;
};

// A folder to start in: the one given when it is a folder, else the home folder (never the folder
// the dialogs of an earlier run visited last, where saving may have failed).
QString StartIn(const QString& Folder) {
    return !Folder.isEmpty() && QFileInfo(Folder).isAbsolute() && QFileInfo(Folder).isDir()
               ? Folder
               : QDir::homePath();
}

// Runs one of the console's file dialogs: Qt's own widgets, whatever the desktop offers, so that
// the icon provider above names every file; the chosen path, or empty when cancelled.
QString RunFileDialog(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Name,
                      const QString& Filter, QFileDialog::FileMode Mode, QFileDialog::AcceptMode Accept) {
    TNameOnlyIconProvider Icons;
    // Built in its folder alone: a file name given here would be looked at before the provider is.
    QPointer<QFileDialog> Dialog = new TFileDialog(Parent, Caption, StartIn(Folder), Filter);
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    Dialog->setIconProvider(&Icons);
    Dialog->setFilter(Dialog->filter() | QDir::System);
    Dialog->setAcceptMode(Accept);
    Dialog->setFileMode(Mode);
    static_cast<TFileDialog*>(Dialog.data())->AddReasonLine();
    if (!Name.isEmpty())
        Dialog->selectFile(Name);
    const bool Accepted = Dialog->exec() == QDialog::Accepted;
    // The dialog goes with its owner when that closes meanwhile.
    const QString Chosen = Dialog && Accepted ? Dialog->selectedFiles().value(0) : QString();
    delete Dialog.data();
    return Chosen;
}

} // namespace

QString TDesktopShell::SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName,
                                    const QString& Filter) {
    const QFileInfo Info(FileName);
    return RunFileDialog(Parent, Caption, Info.isAbsolute() ? Info.absolutePath() : QString(),
                         Info.fileName(), Filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString TDesktopShell::OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder,
                                    const QString& Filter) {
    return RunFileDialog(Parent, Caption, Folder, QString(), Filter, QFileDialog::ExistingFile,
                         QFileDialog::AcceptOpen);
}

QString TDesktopShell::FolderName(QWidget* Parent, const QString& Caption, const QString& Folder) {
    // The files are listed too: they tell the manager which folder holds what he wants.
    return RunFileDialog(Parent, Caption, Folder, QString(), QString(), QFileDialog::Directory,
                         QFileDialog::AcceptOpen);
}

namespace {

TDesktopShell* Installed = nullptr;
TOpenFailed OpenFailed;
QString LastFolderName;
int Patience = 30000;

// Every failure to open goes through here, so that none is kept from the manager.
bool Failed(const QString& What, const QString& Why) {
    if (OpenFailed)
        OpenFailed(PlatformTexts::Text(PlatformTexts::ptCannotOpen, {What, Why}));
    return false;
}

// What the notice calls an address: a file by its path, anything else as it reads.
QString AddressText(const QUrl& Url) {
    return Url.isLocalFile() ? QDir::toNativeSeparators(Url.toLocalFile()) : Url.toDisplayString();
}

// Starts the desktop's launcher for the address and watches its end without waiting for it.
bool Launch(const QUrl& Url) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString Program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (Program.isEmpty())
        return false;
    // Owned by the application: one still running when the console ends is stopped with it.
    auto* Process = new QProcess(QCoreApplication::instance());
    Process->setProgram(Program);
    Process->setArguments({Url.isLocalFile() ? Url.toLocalFile() : Url.toString(QUrl::FullyEncoded)});
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setStandardOutputFile(QProcess::nullDevice());
    Process->setStandardErrorFile(QProcess::nullDevice());
    auto Since = std::make_shared<QElapsedTimer>();
    Since->start();
    const QString What = AddressText(Url);
    const QString Name = QFileInfo(Program).fileName();
    QObject::connect(
        Process, &QProcess::finished, Process,
        [Process, Since, What, Name](int Code, QProcess::ExitStatus Status) {
            Process->deleteLater();
            if (Since->elapsed() > Patience)
                return;
            if (Status != QProcess::NormalExit)
                Failed(What, PlatformTexts::Text(PlatformTexts::ptProgramStopped, {Name}));
            else if (Code != 0)
                Failed(What,
                       PlatformTexts::Text(PlatformTexts::ptProgramEnded, {Name, QString::number(Code)}));
        });
    QObject::connect(Process, &QProcess::errorOccurred, Process,
                     [Process, What](QProcess::ProcessError Error) {
                         if (Error != QProcess::FailedToStart)
                             return;
                         Process->deleteLater();
                         Failed(What, PlatformTexts::Text(PlatformTexts::ptNoProgram));
                     });
    Process->start();
    return true;
#else
    return QDesktopServices::openUrl(Url);
#endif
}

TDesktopShell& OwnShell() {
    static TDesktopShell Own;
    return Own;
}

} // namespace

bool TDesktopShell::OpenUrl(const QUrl& Url) {
    return Launch(Url);
}

TDesktopShell& Shell() {
    return Installed ? *Installed : OwnShell();
}

void SetShell(TDesktopShell* Value) {
    Installed = Value;
}

namespace {

// The folder asked for when it is one, else the last folder while it is still there.
QString FolderOrLast(const QString& Folder) {
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
        return Folder;
    return !LastFolderName.isEmpty() && QFileInfo(LastFolderName).isDir() ? LastFolderName : QString();
}

} // namespace

QString SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName,
                     const QString& Filter) {
    const QString Last = FolderOrLast(QString());
    const QString Offered =
        !Last.isEmpty() && QFileInfo(FileName).isRelative() ? QDir(Last).filePath(FileName) : FileName;
    return Shell().SaveFileName(Parent, Caption, Offered, Filter);
}

QString LastFolder() {
    return LastFolderName;
}

void SetLastFolder(const QString& Folder) {
    LastFolderName = Folder;
}

void FileUsed(const QString& FileName) {
    if (!FileName.isEmpty())
        LastFolderName = QFileInfo(FileName).absolutePath();
}

void FolderUsed(const QString& Folder) {
    if (!Folder.isEmpty())
        LastFolderName = QFileInfo(Folder).absoluteFilePath();
}

QString OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filter) {
    return Shell().OpenFileName(Parent, Caption, FolderOrLast(Folder), Filter);
}

QString FolderName(QWidget* Parent, const QString& Caption, const QString& Folder) {
    return Shell().FolderName(Parent, Caption, FolderOrLast(Folder));
}

void SetOpenFailed(TOpenFailed Tell) {
    OpenFailed = std::move(Tell);
}

bool OpenDocument(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Shown = QDir::toNativeSeparators(FileName);
    if (FileName.isEmpty() || !Info.isFile())
        return Failed(Shown, PlatformTexts::Text(PlatformTexts::ptFileNotThere));
    return Shell().OpenUrl(QUrl::fromLocalFile(Info.absoluteFilePath())) ||
           Failed(Shown, PlatformTexts::Text(PlatformTexts::ptNoProgram));
}

int LaunchPatienceMs() {
    return Patience;
}

void SetLaunchPatienceMs(int Ms) {
    Patience = Ms;
}

QUrl MailtoLink(const QString& Address) {
    const QString A = Address.trimmed();
    const qsizetype At = A.indexOf(QLatin1Char('@'));
    // One address only: nothing that would add recipients, headers or a body.
    static const QString Forbidden = QStringLiteral(" \t\r\n?&,;<>\"%");
    for (QChar C : A)
        if (Forbidden.contains(C) || C.unicode() < 0x20)
            return {};
    if (At <= 0 || At == A.size() - 1 || A.indexOf(QLatin1Char('@'), At + 1) >= 0)
        return {};
    QUrl Url;
    Url.setScheme(QStringLiteral("mailto"));
    Url.setPath(A);
    return Url.isValid() ? Url : QUrl();
}

QUrl SafeLink(const QString& Text) {
    const QString T = Text.trimmed();
    if (T.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return MailtoLink(T.mid(7));
    const QUrl Url(T, QUrl::StrictMode);
    if (!Url.isValid() || Url.host().isEmpty() || !Url.userInfo().isEmpty())
        return {};
    const QString Scheme = Url.scheme().toLower();
    if (Scheme != QLatin1String("http") && Scheme != QLatin1String("https"))
        return {};
    return Url;
}

bool OpenLink(const QString& Text) {
    const QUrl Url = SafeLink(Text);
    if (!Url.isValid())
        return Failed(Text.trimmed(), PlatformTexts::Text(PlatformTexts::ptOnlyWebLinks));
    return Shell().OpenUrl(Url) ||
           Failed(Url.toDisplayString(), PlatformTexts::Text(PlatformTexts::ptNoProgram));
}

QString HelpLanguage(const QString& LanguageCode) {
    return LanguageCode.compare(QLatin1String("ru"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ru")
                                                                              : QStringLiteral("en");
}

QString HelpFile(const QString& ProgramFolder, const QString& LanguageCode, const QString& Topic) {
    const QDir Help(QDir(ProgramFolder).filePath(QStringLiteral("Help")));
    const QString Language = HelpLanguage(LanguageCode);
    QString Name = QFileInfo(Topic).fileName(); // a topic never leaves its folder
    if (!Name.isEmpty()) {
        if (!Name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
            Name += QStringLiteral(".htm");
        const QString Page = QDir(Help.filePath(Language)).filePath(Name);
        if (QFileInfo(Page).isFile())
            return Page;
    }
    return Help.filePath(QStringLiteral("KELMManager_%1.pdf").arg(Language));
}

bool OpenHelp(const QString& ProgramFolder, const QString& LanguageCode, const QString& Topic) {
    return OpenDocument(HelpFile(ProgramFolder, LanguageCode, Topic));
}

bool IsFileHeld(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QDir Folder = Info.absoluteDir();
    const QString Name = Info.fileName();
    if (Name.isEmpty())
        return false;
    // Word and Excel replace the first two letters of longer names.
    QStringList Locks = {QStringLiteral("~$") + Name, QStringLiteral(".~lock.") + Name + QLatin1Char('#')};
    if (Name.size() > 8)
        Locks << QStringLiteral("~$") + Name.mid(2);
    for (const QString& Lock : Locks)
        if (QFileInfo::exists(Folder.filePath(Lock)))
            return true;
    return false;
}

bool SaveFile(const QString& FileName, const std::function<bool(QIODevice& Out)>& Write, QString& Error) {
    Error.clear();
    if (IsFileHeld(FileName)) {
        Error = PlatformTexts::Text(PlatformTexts::ptHeldByOther, {QDir::toNativeSeparators(FileName)});
        return false;
    }
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = File.errorString();
        return false;
    }
    if (!Write(File)) {
        Error = File.error() != QFileDevice::NoError ? File.errorString()
                                                     : PlatformTexts::Text(PlatformTexts::ptWritingStopped);
        File.cancelWriting();
        return false;
    }
    if (!File.commit()) {
        Error = File.errorString();
        return false;
    }
    return true;
}

bool SaveFile(const QString& FileName, const QByteArray& Data, QString& Error) {
    return SaveFile(
        FileName, [&Data](QIODevice& Out) { return Out.write(Data) == Data.size(); }, Error);
}

} // namespace Desktop
