#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace Desktop {

QString TDesktopShell::SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName,
                                    const QString& Filter) {
    return QFileDialog::getSaveFileName(Parent, Caption, FileName, Filter);
}

QString TDesktopShell::OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder,
                                    const QString& Filter) {
    return QFileDialog::getOpenFileName(Parent, Caption, Folder, Filter);
}

QString TDesktopShell::FolderName(QWidget* Parent, const QString& Caption, const QString& Folder) {
    return QFileDialog::getExistingDirectory(Parent, Caption, Folder);
}

bool TDesktopShell::OpenUrl(const QUrl& Url) {
    return QDesktopServices::openUrl(Url);
}

namespace {

TDesktopShell* Installed = nullptr;
TOpenFailed OpenFailed;
QString LastSaveFolderName;

// Every failure to open goes through here, so that none is kept from the manager.
bool Failed(const QString& What, const QString& Why) {
    if (OpenFailed)
        OpenFailed(QStringLiteral("Cannot open %1: %2").arg(What, Why));
    return false;
}

const QString cNoProgram = QStringLiteral("no program to open it could be started");

TDesktopShell& OwnShell() {
    static TDesktopShell Own;
    return Own;
}

} // namespace

TDesktopShell& Shell() {
    return Installed ? *Installed : OwnShell();
}

void SetShell(TDesktopShell* Value) {
    Installed = Value;
}

QString SaveFileName(QWidget* Parent, const QString& Caption, const QString& FileName, const QString& Filter) {
    // A bare name is offered in the folder saved to last, while that folder is still there.
    QString Offered = FileName;
    if (!LastSaveFolderName.isEmpty() && QFileInfo(FileName).isRelative() &&
        QFileInfo(LastSaveFolderName).isDir())
        Offered = QDir(LastSaveFolderName).filePath(FileName);
    const QString Chosen = Shell().SaveFileName(Parent, Caption, Offered, Filter);
    if (!Chosen.isEmpty())
        LastSaveFolderName = QFileInfo(Chosen).absolutePath();
    return Chosen;
}

QString LastSaveFolder() {
    return LastSaveFolderName;
}

void SetLastSaveFolder(const QString& Folder) {
    LastSaveFolderName = Folder;
}

QString OpenFileName(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filter) {
    return Shell().OpenFileName(Parent, Caption, Folder, Filter);
}

QString FolderName(QWidget* Parent, const QString& Caption, const QString& Folder) {
    return Shell().FolderName(Parent, Caption, Folder);
}

void SetOpenFailed(TOpenFailed Tell) {
    OpenFailed = std::move(Tell);
}

bool OpenDocument(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Shown = QDir::toNativeSeparators(FileName);
    if (FileName.isEmpty() || !Info.isFile())
        return Failed(Shown, QStringLiteral("the file is not there"));
    return Shell().OpenUrl(QUrl::fromLocalFile(Info.absoluteFilePath())) || Failed(Shown, cNoProgram);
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
        return Failed(Text.trimmed(), QStringLiteral("only web and e-mail links are opened"));
    return Shell().OpenUrl(Url) || Failed(Url.toDisplayString(), cNoProgram);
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
        Error = QStringLiteral("%1 is opened by another program").arg(QDir::toNativeSeparators(FileName));
        return false;
    }
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = File.errorString();
        return false;
    }
    if (!Write(File)) {
        Error = File.error() != QFileDevice::NoError ? File.errorString() : QStringLiteral("Writing was stopped");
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
