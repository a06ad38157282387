/*
 * Fetches the service's file list over TCP, compares it with the files on disk, stores what
 * differs as ".tmp" copies and starts a helper process on a queue file naming them. Both checks
 * take the same path: RequestList fills the entry list, CheckFiles or CheckFilesForCritical turns
 * it into indexes to fetch, GetFiles turns those into the download list, and RunUpdate writes that
 * list out. BeginCheck admits one check at a time. FLock guards the lists, the address and the
 * connection; FWaitLock guards the waits. Stop sets FStopped before it wakes or joins anything,
 * and must have finished before the members go.
 */
#include "services/AutoUpdateClient.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"
#include "platform/TCPClient.h"
#include "services/CriticalUpdateForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSaveFile>
#include <QWidget>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used both to write and to parse, so a text made by GetFileDateValue reads back through
// UpdateDateToUtc to the same second.
const QString cDateFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

QString What(const std::exception& E) {
    return QString::fromUtf8(E.what());
}

// The zone's offset from UTC on 01.01.2000 12:00:00: the date texts ignore summer time.
int StandardOffset(const QTimeZone& Zone) {
    // One fixed winter instant gives one offset for the whole year: a zone one hour ahead of UTC
    // gives 3600 for a July file too. An invalid zone gives 0, so its texts are taken as UTC.
    const QDateTime At(QDate(2000, 1, 1), QTime(12, 0), Zone);
    return Zone.isValid() ? Zone.offsetFromUtc(At) : 0;
}

// The parts of a version: the texts between the dots, the fourth taking the rest; missing or empty
// parts are 0.
std::array<qint64, 4> VersionParts(const QString& Version) {
    // "1..3" gives 1, 0, 3, 0. "1.2.3.4.5" raises, because the fourth text is then "4.5", which is
    // no integer.
    std::array<qint64, 4> Parts{0, 0, 0, 0};
    const QStringList Texts = Version.trimmed().split(QLatin1Char('.'));
    for (int I = 0; I < 4 && I < Texts.size(); ++I) {
        const QString Text = I == 3 ? Texts.mid(3).join(QLatin1Char('.')) : Texts[I];
        if (Text.isEmpty())
            continue;
        bool Ok = false;
        Parts[I] = Text.toLongLong(&Ok);
        if (!Ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid version").arg(Version).toStdString());
    }
    return Parts;
}

// Only the overlong line is translated here; timeouts and closed connections pass through as the
// client class raised them.
QString ReadLine(TTCPClient& Client) {
    try {
        return QString::fromUtf8(Client.ReadLn(TAutoUpdateClient::cMaxLine));
    } catch (const ETCPTooLong&) {
        throw EUpdateProtocolError("a line of the answer is too long");
    }
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means it exists under
// another user. Zero and negative numbers are refused first, since kill would take them for
// process groups.
bool ProcessRunning(qint64 PID) {
    if (PID <= 0)
        return false;
    if (::kill(pid_t(PID), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended but was not reaped yet has ended.
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(PID));
    if (Stat.open(QIODevice::ReadOnly)) {
        const QByteArray Text = Stat.read(512);
        // The state letter stands two characters after the parenthesis that ends the program's
        // name. The name may contain parentheses itself, so the last one counts: in "77 (a) b) Z
        // 1" it is at index 8 and the state at index 10.
        const int Close = Text.lastIndexOf(')');
        if (Close > 0 && Close + 2 < Text.size() && Text[Close + 2] == 'Z')
            return false;
    }
    return true;
}

} // namespace

// --- Comparisons and dates ---

bool VersionComparison(const QString& Version1, const QString& Version2) {
    // Both texts are parsed before anything is compared, so a malformed part raises even where an
    // earlier part would have decided.
    const auto A = VersionParts(Version1);
    const auto B = VersionParts(Version2);
    // The first differing part decides: 1.9 is lower than 1.10 because 9 < 10. Equal versions give
    // false in both directions.
    for (int I = 0; I < 4; ++I)
        if (A[I] != B[I])
            return A[I] < B[I];
    return false;
}

QString FourPartVersion(const QString& Version) {
    const auto P = VersionParts(Version);
    return QStringLiteral("%1.%2.%3.%4").arg(P[0]).arg(P[1]).arg(P[2]).arg(P[3]);
}

QString GetFileDateValue(const QString& FileName, const QTimeZone& Zone) {
    const QFileInfo Info(FileName);
    if (!Info.exists())
        throw std::runtime_error(QStringLiteral("file not found: %1").arg(FileName).toStdString());
    // The fixed offset is added to the UTC time and the sum is printed as UTC, which keeps summer
    // time out. With an offset of 3600, a file written at 12:00:00 UTC in July reads 13:00:00,
    // though a local clock may have shown 14:00:00.
    const QDateTime Utc = Info.lastModified().toUTC();
    return Utc.addSecs(StandardOffset(Zone)).toString(cDateFormat);
}

QDateTime UpdateDateToUtc(const QString& DateText, const QTimeZone& Zone) {
    QDateTime Local = QDateTime::fromString(DateText.trimmed(), cDateFormat);
    if (!Local.isValid())
        return {};
    // Relabels the parsed clock reading as UTC without moving it, then takes the offset off:
    // 13:00:00 with an offset of 3600 becomes 12:00:00 UTC. This is the inverse of
    // GetFileDateValue.
    Local.setTimeZone(QTimeZone::utc());
    return Local.addSecs(-StandardOffset(Zone));
}

bool IsSafeClientPath(const QString& ClientPath) {
    // The limits apply to UTF-8 bytes, not characters, so a name in a non-Latin script reaches
    // them with fewer characters.
    const QByteArray Bytes = ClientPath.toUtf8();
    if (Bytes.isEmpty() || Bytes.size() > 1024 || Bytes.startsWith('/') || Bytes.contains('\0') ||
        Bytes.contains('\\') || Bytes.contains(':'))
        return false;
    // A doubled or trailing slash shows up as an empty part, so "a//b" and "a/" are refused along
    // with "a/../b".
    for (const QByteArray& Part : Bytes.split('/'))
        if (Part.isEmpty() || Part == "." || Part == ".." || Part.size() > 255)
            return false;
    return true;
}

QStringList TakeUpdateReport(const QString& ReportFile) {
    if (ReportFile.isEmpty())
        return {};
    QFile File(ReportFile);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB are taken, and the file is removed straight after, so a report is handed out
    // once.
    const QByteArray Text = File.read(64 * 1024);
    File.close();
    File.remove();
    QStringList Lines;
    for (const QString& Line : QString::fromUtf8(Text).split(QLatin1Char('\n')))
        if (!Line.trimmed().isEmpty())
            Lines << Line.trimmed();
    return Lines;
}

TAutoUpdatePaths TAutoUpdatePaths::OfThisProgram() {
    TAutoUpdatePaths P;
    P.ProgramFile = QCoreApplication::applicationFilePath();
    P.ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    try {
        P.ProgramVersion = FourPartVersion(QCoreApplication::applicationVersion());
    } catch (const std::exception&) {
        P.ProgramVersion = QStringLiteral("0.0.0.0");
    }
    P.HelperProgram = P.ProgramFolder + QStringLiteral("kelm-update-helper");
    return P;
}

// --- The client ---

TAutoUpdateClient::TAutoUpdateClient(TAutoUpdatePaths Paths, TAutoUpdateHooks Hooks)
    : FPaths(std::move(Paths)), FHooks(std::move(Hooks)), FContext(new QObject) {}

TAutoUpdateClient::~TAutoUpdateClient() {
    // The order matters: the wait threads post to FContext and may write into the work folder, so
    // they are joined before either is removed.
    Stop();
    RemoveWorkFolder();
    delete FContext;
}

void TAutoUpdateClient::SetAddress(const QString& Value) {
    std::lock_guard<std::mutex> Hold(FLock);
    FAddress = Value;
}

QString TAutoUpdateClient::Address() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FAddress;
}

QStringList TAutoUpdateClient::DownloadList() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FDownloadList;
}

QList<TUpdateFileInfo> TAutoUpdateClient::UpdateInfo() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FUpdateInfoArray;
}

QList<int> TAutoUpdateClient::UpdateArray() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FUpdateArray;
}

// Empty until a work folder is configured or EnsureWorkFolder has made one. It takes FLock, which
// is not recursive, so it must not be called with that lock held.
QString TAutoUpdateClient::QueueFile() const {
    std::lock_guard<std::mutex> Hold(FLock);
    return FPaths.WorkFolder.isEmpty() ? QString()
                                       : QDir(FPaths.WorkFolder).filePath(QLatin1String(cQueueFileName));
}

void TAutoUpdateClient::Log(const QString& Text) const {
    if (ReportMode == rmDetail)
        LogInfo(Text);
}

bool TAutoUpdateClient::BeginCheck() {
    if (FStopped)
        return false;
    bool Expected = false;
    // The exchange lets one of several simultaneous callers win. Only the winner may call
    // EndCheck; a refused caller doing so would release the other's check.
    return FUpdating.compare_exchange_strong(Expected, true);
}

void TAutoUpdateClient::EndCheck() {
    FUpdating = false;
}

// Done runs with FWaitLock held, so it must not take that lock. The answers it looks at are plain
// atomics set without a notification, hence the polling. Once the client has stopped the result is
// false, even if Done would have become true.
bool TAutoUpdateClient::WaitUntil(const std::function<bool()>& Done) {
    std::unique_lock<std::mutex> Hold(FWaitLock);
    while (!FStopped) {
        if (Done())
            return true;
        FWake.wait_for(Hold, std::chrono::milliseconds(cPollMs));
    }
    return false;
}

void TAutoUpdateClient::Post(std::function<void()> Call) {
    // Tested when posting, not when running: a call queued before Stop is not held back by this
    // line.
    if (FStopped)
        return;
    PostToContext(FContext, std::move(Call));
}

void TAutoUpdateClient::PostProgress(qint64 Total, qint64 Counted) {
    Post([this, Total, Counted] {
        if (FHooks.Progress)
            FHooks.Progress(Total, Counted);
    });
}

// --- Connection and protocol ---

std::shared_ptr<TTCPClient> TAutoUpdateClient::OpenConnection() {
    auto Client = std::make_shared<TTCPClient>();
    Client->Host = Address();
    Client->Port = FPort;
    Client->SetReadTimeout(ReadTimeout);
    Client->SetWriteTimeout(ReadTimeout);
    {
        std::lock_guard<std::mutex> Hold(FLock);
        // Tested under the same lock that publishes FClient. Stop sets FStopped before it takes
        // that lock, so either this line sees the stop or Stop finds the new connection and shuts
        // it down.
        if (FStopped)
            throw ECouldNotConnect("the update client is stopped");
        FClient = Client;
    }
    try {
        Client->Connect(ConnectTimeout);
    } catch (const ETCPError& E) {
        // Callers see one exception type for a connection that could not be made, with the socket
        // layer's text kept in the message.
        throw ECouldNotConnect(std::string("could not connect: ") + E.what());
    }
    if (!Client->Connected())
        throw ECouldNotConnect("could not connect");
    if (!QBXCUID.isEmpty())
        Client->WriteLn(QBXCUID.toLatin1());
    return Client;
}

// The pointer is taken out under the lock and disconnected outside it, so other threads are not
// held up. A second call finds nothing and does nothing. A caller still holding the connection
// keeps the object alive, but closed.
void TAutoUpdateClient::CloseConnection() {
    std::shared_ptr<TTCPClient> Client;
    {
        std::lock_guard<std::mutex> Hold(FLock);
        Client = std::move(FClient);
    }
    if (Client)
        Client->Disconnect();
}

bool TAutoUpdateClient::RequestList(TTCPClient& Client) {
    Client.WriteInt32(1);
    Client.WriteInt32(UpdateApplication);
    std::int32_t Count = 0;
    try {
        // A close in place of the first number is read as a service that does not know the
        // request. After Stop the same exception comes from our own shut-down, so it is passed on
        // unchanged.
        Count = Client.ReadInt32();
    } catch (const ETCPConnectionClosed&) {
        if (FStopped)
            throw;
        throw EApplicationUpdateIsNotSupported("the application update is not supported");
    }
    // An SSH server's banner read as a count lands here too.
    if (Count < 0 || Count > cMaxEntries)
        throw EUpdateProtocolError(QStringLiteral("the list's count %1 is out of range").arg(Count).toStdString());
    QList<TUpdateFileInfo> List;
    List.reserve(Count);
    for (std::int32_t I = 0; I < Count; ++I) {
        TUpdateFileInfo Entry;
        Entry.Version = ReadLine(Client);
        Entry.ClientPath = ReadLine(Client);
        Entry.MinVersion = ReadLine(Client);
        Entry.Path = QString::number(Client.ReadInt32());
        List << Entry;
    }
    // The status follows the last entry, so it can be read only after the whole list. The list is
    // stored whatever the status is; a value other than 1 makes both checks end without comparing
    // files.
    const std::int32_t Status = Client.ReadInt32();
    {
        std::lock_guard<std::mutex> Hold(FLock);
        FUpdateInfoArray = List;
        // The indexes refer to the previous list, so they are cleared under the same lock that
        // replaces it.
        FUpdateArray.clear();
    }
    Log(QStringLiteral("ParseFileVersion"));
    return Status == 1;
}

bool TAutoUpdateClient::IsVersionEntry(const TUpdateFileInfo& Entry) const {
    // The entry's whole path is compared with the bare file name, so a file of the same name in a
    // subfolder is treated as a dated file.
    return Entry.ClientPath == QFileInfo(FPaths.ProgramFile).fileName();
}

// For a dated entry the file must exist, or GetFileDateValue raises. Both checks test for
// existence before they call this.
QString TAutoUpdateClient::LocalValue(const TUpdateFileInfo& Entry) const {
    if (IsVersionEntry(Entry))
        return FPaths.ProgramVersion;
    return GetFileDateValue(FPaths.ProgramFolder + Entry.ClientPath, FPaths.Zone);
}

namespace {
// An unreadable date raises and so ends the whole check, rather than passing over that one entry.
QDateTime ParsedDate(const QString& Text, const QTimeZone& Zone) {
    const QDateTime D = UpdateDateToUtc(Text, Zone);
    if (!D.isValid())
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid date").arg(Text).toStdString());
    return D;
}
} // namespace

void TAutoUpdateClient::CheckFiles() {
    Log(QStringLiteral("Check files"));
    FCritical = false;
    const QList<TUpdateFileInfo> List = UpdateInfo();
    // Holds positions in the received list, not in a filtered one: GetFiles sends these numbers
    // back to the service. Skipped entries therefore still count.
    QList<int> Fetch;
    for (int I = 0; I < List.size(); ++I) {
        const TUpdateFileInfo& E = List[I];
        if (!IsSafeClientPath(E.ClientPath)) {
            LogInfo(QStringLiteral("Update: an entry with the name '%1' is skipped").arg(E.ClientPath));
            continue;
        }
        if (!QFileInfo::exists(FPaths.ProgramFolder + E.ClientPath)) {
            Fetch << I;
        } else if (IsVersionEntry(E)) {
            // Only a higher version is fetched; a program newer than the service's entry stays as
            // it is in the regular check.
            if (VersionComparison(LocalValue(E), E.Version))
                Fetch << I;
        } else if (ParsedDate(E.Version, FPaths.Zone).addMSecs(-1000) >
                   ParsedDate(LocalValue(E), FPaths.Zone).addMSecs(1000)) {
            // The service's date must be more than two seconds later. Against a local 10:00:00,
            // 10:00:02 gives 10:00:01 > 10:00:01 and is left, while 10:00:03 is fetched. A local
            // file newer than the service's is kept.
            Fetch << I;
        }
    }
    std::lock_guard<std::mutex> Hold(FLock);
    FUpdateArray = Fetch;
}

void TAutoUpdateClient::CheckFilesForCritical() {
    Log(QStringLiteral("Check filesForCritical"));
    const QList<TUpdateFileInfo> List = UpdateInfo();
    QList<int> Fetch;
    for (int I = 0; I < List.size(); ++I) {
        const TUpdateFileInfo& E = List[I];
        if (!IsSafeClientPath(E.ClientPath)) {
            LogInfo(QStringLiteral("Update: an entry with the name '%1' is skipped").arg(E.ClientPath));
            continue;
        }
        if (!QFileInfo::exists(FPaths.ProgramFolder + E.ClientPath)) {
            Fetch << I;
        } else if (IsVersionEntry(E)) {
            // Critical means outside the range from MinVersion to Version. With 1.2 and 1.5 as the
            // bounds, 1.1 and 1.6 are critical; 1.3 is not, and is not fetched here although 1.5
            // is newer.
            const QString Local = LocalValue(E);
            // The last program entry of the list decides.
            if (VersionComparison(Local, E.MinVersion) || VersionComparison(E.Version, Local)) {
                FCritical = true;
                Fetch << I;
            } else {
                FCritical = false;
            }
        } else if (ParsedDate(E.Version, FPaths.Zone) != ParsedDate(LocalValue(E), FPaths.Zone)) {
            // Unlike the regular check, this takes a difference in either direction and allows no
            // tolerance. Such files alone do not open the critical window; RunCritical also needs
            // FCritical.
            Fetch << I;
        }
    }
    std::lock_guard<std::mutex> Hold(FLock);
    FUpdateArray = Fetch;
}

// Returns true with the download list filled, or empty if the service sends no files. A user's
// close, a switched-off client or a stop returns false; anything else that goes wrong raises. In
// the last two cases the list is empty and the finished copies are gone.
bool TAutoUpdateClient::GetFiles(TTCPClient& Client, const std::shared_ptr<TCriticalAnswer>& Answer) {
    Log(QStringLiteral("GetFiles"));
    QList<TUpdateFileInfo> List;
    QList<int> Fetch;
    {
        std::lock_guard<std::mutex> Hold(FLock);
        // Emptied before the request, so a download that fails early cannot leave an older list
        // for RunUpdate to hand over.
        FDownloadList.clear();
        List = FUpdateInfoArray;
        Fetch = FUpdateArray;
    }
    // Only the files asked for, each once.
    QHash<QString, int> Wanted;
    // Keyed by name because the service answers with names, not indexes. Each name is removed when
    // it arrives, so a second file of the same name is refused as not asked for.
    for (int Index : Fetch)
        Wanted.insert(List[Index].ClientPath, Index);

    Client.WriteInt32(2);
    Client.WriteInt32(UpdateApplication);
    Client.WriteInt32(std::int32_t(Fetch.size()));
    for (int Index : Fetch)
        Client.WriteInt32(Index);
    const std::int32_t Count = Client.ReadInt32();
    const qint64 Total = Client.ReadInt64();
    // The service may send fewer files than were requested, but not more.
    if (Count < 0 || Count > Fetch.size())
        throw EUpdateProtocolError(QStringLiteral("the file count %1 is out of range").arg(Count).toStdString());
    if (Total < 0 || Total > cMaxTotal)
        throw EUpdateProtocolError(QStringLiteral("the total %1 is out of range").arg(Total).toStdString());

    // Links are resolved here once, because the folder checks below compare resolved paths. A
    // folder that does not exist gives an empty text.
    const QString Folder = QFileInfo(FPaths.ProgramFolder).canonicalFilePath();
    if (Folder.isEmpty())
        throw std::runtime_error("the program's folder is missing");
    QStringList Written; // the copies of this download
    QStringList Lines;
    // Removes only copies already committed; one still being written is dropped by its QSaveFile.
    // It takes FLock, so call it without that lock.
    const auto Discard = [&] {
        for (const QString& F : Written)
            QFile::remove(F);
        std::lock_guard<std::mutex> Hold(FLock);
        FDownloadList.clear();
    };
    try {
        if (Count > 0) {
            PostProgress(Total, 0);
            // The queue starts with the program's own path, followed by a pair of target and copy
            // for each file: two files make five lines.
            Lines << FPaths.ProgramFile;
        }
        qint64 Counter = 0;
        for (std::int32_t F = 0; F < Count; ++F) {
            const QString Name = ReadLine(Client);
            const qint64 Size = Client.ReadInt64();
            const auto Found = Wanted.constFind(Name);
            if (Found == Wanted.cend())
                throw EUpdateProtocolError(QStringLiteral("the file '%1' was not asked for").arg(Name).toStdString());
            // Both values are copied out before the erase below, which invalidates Found.
            const bool IsDateEntry = !IsVersionEntry(List[Found.value()]);
            const QString DateText = List[Found.value()].Version;
            Wanted.erase(Found);
            // Comparing with the remainder keeps Counter from passing Total: with 1000 announced
            // and 700 received, a size of 300 is accepted and 301 refused. As Counter never
            // exceeds Total, the difference cannot turn negative.
            if (Size < 0 || Size > cMaxFileSize || Size > Total - Counter)
                throw EUpdateProtocolError(QStringLiteral("the size %1 of '%2' is out of range")
                                               .arg(Size)
                                               .arg(Name)
                                               .toStdString());
            // Tested before anything is created for this file. It also covers empty files, which
            // never enter the read loop.
            if (Answer && Answer->Closed) {
                Discard();
                return false;
            }
            // The copy's folder must lie inside the program's folder: what exists of it is checked
            // before the rest is made, so a linked folder cannot have folders made elsewhere.
            const QString Target = FPaths.ProgramFolder + Name;
            const QString Parent = QFileInfo(Target).absolutePath();
            // Climbs to the nearest ancestor that exists: for "a/b/c.dat" with only "a" present it
            // stops at "a". A dangling link stops it too and then resolves to an empty path, which
            // is refused. The last condition ends the climb at the root.
            QString Existing = Parent;
            while (!QFileInfo::exists(Existing) && !QFileInfo(Existing).isSymLink() &&
                   QFileInfo(Existing).absolutePath() != Existing)
                Existing = QFileInfo(Existing).absolutePath();
            const QString RealExisting = QFileInfo(Existing).canonicalFilePath();
            // The added slash keeps a sibling with a longer name out: "/opt/app2/x" starts with
            // "/opt/app" but not with "/opt/app/".
            if (RealExisting != Folder && !RealExisting.startsWith(Folder + QLatin1Char('/')))
                throw EUpdateProtocolError(
                    QStringLiteral("'%1' lies outside the program's folder").arg(Name).toStdString());
            if (!QDir().mkpath(Parent))
                throw std::runtime_error(QStringLiteral("cannot make the folder '%1'").arg(Parent).toStdString());
            // The first test covered only the part that already existed; this one covers the
            // complete folder the copy is written to.
            const QString RealParent = QFileInfo(Parent).canonicalFilePath();
            if (RealParent != Folder && !RealParent.startsWith(Folder + QLatin1Char('/')))
                throw EUpdateProtocolError(
                    QStringLiteral("'%1' lies outside the program's folder").arg(Name).toStdString());
            const QString Copy = Target + QStringLiteral(".tmp");
            // Clears a leftover of an earlier download. QSaveFile gives the data this name only at
            // commit, so a ".tmp" file made here is a complete one.
            QFile::remove(Copy);
            QSaveFile Out(Copy);
            if (!Out.open(QIODevice::WriteOnly))
                throw std::runtime_error(QStringLiteral("cannot write '%1'").arg(Copy).toStdString());
            int LastPercent = 0;
            qint64 Left = Size;
            while (Left > 0) {
                // Never asks for more than the rest of this file, because the next file's name
                // follows directly in the same stream.
                const QByteArray Chunk = Client.ReadBytes(std::min<qint64>(cChunk, Left));
                if (Out.write(Chunk) != Chunk.size())
                    throw std::runtime_error(QStringLiteral("cannot write '%1'").arg(Copy).toStdString());
                Left -= Chunk.size();
                Counter += Chunk.size();
                // The percentage is of the whole download, and progress is posted only when it
                // rises, not for every chunk. With a total of 200000, 1024 bytes give 0 and post
                // nothing; 2048 give 1. The total's upper bound keeps the product far inside 64
                // bits.
                const int Percent = Total > 0 ? int(Counter * 100 / Total) : 100;
                if (Percent > LastPercent) {
                    LastPercent = Percent;
                    PostProgress(Total, Counter);
                }
                // A stopped download hands over none of its files.
                if (!FEnabled) {
                    Out.cancelWriting();
                    Discard();
                    PostProgress(-1, -1);
                    return false;
                }
                if ((Answer && Answer->Closed) || FStopped) {
                    Out.cancelWriting();
                    Discard();
                    return false;
                }
            }
            if (!Out.commit())
                throw std::runtime_error(QStringLiteral("cannot write '%1'").arg(Copy).toStdString());
            // Recorded only after the commit, so Discard knows exactly the files that have
            // appeared under their final copy name.
            Written << Copy;
            if (IsDateEntry) {
                // The copy's update date is the service's date for it.
                const QDateTime Utc = UpdateDateToUtc(DateText, FPaths.Zone);
                // Done after the commit, since writing would change the time again.
                // GetFileDateValue on the copy then returns the service's own text. A date that
                // does not parse leaves the time of writing.
                QFile Touch(Copy);
                if (Utc.isValid() && Touch.open(QIODevice::ReadWrite))
                    Touch.setFileTime(Utc, QFileDevice::FileModificationTime);
            } else {
                // The copy is a newly created file, so the program's own copy needs the right to
                // execute added before it can be started.
                QFile::setPermissions(Copy, QFile::permissions(Copy) | QFileDevice::ExeOwner |
                                                QFileDevice::ExeUser);
            }
            Lines << Target << Copy;
            {
                // Published after each file with all lines so far; a failure in a later file
                // clears it again through Discard.
                std::lock_guard<std::mutex> Hold(FLock);
                FDownloadList = Lines;
            }
            Log(QStringLiteral("GetFile ") + Name);
        }
        // Counter can only fall short here, for example when no files are sent but the announced
        // total is 5.
        if (Counter != Total)
            throw EUpdateProtocolError("the file sizes do not add up to the announced total");
        if (!FCritical)
            PostProgress(-1, -1);
        return true;
    } catch (...) {
        // Runs for every kind of exception and passes it on. A half-written QSaveFile was
        // destroyed uncommitted during unwinding, so only the finished copies are left to delete.
        Discard();
        if (!FCritical)
            PostProgress(-1, -1);
        throw;
    }
}

// --- The checks ---

bool TAutoUpdateClient::CheckCriticalVersion() {
    if (!BeginCheck())
        return false;
    // Releases the check on every way out, exceptions included. It is built only after BeginCheck
    // has succeeded, so a refused call does not clear the flag of the check under way.
    struct TEnd {
        TAutoUpdateClient* Self;
        ~TEnd() { Self->EndCheck(); }
    } End{this};
    try {
        FCrit = true;
        Log(QStringLiteral("Start update"));
        Log(QStringLiteral("TAutoUpdateClientContext.Create"));
        return RunCritical();
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("Error in CheckCriticalVersion: ") + What(E));
        return false;
    }
}

// The result says whether the attempt reached the critical window, not whether an update
// succeeded. Declining, closing and a failed download all give true; failures before that point
// give false.
bool TAutoUpdateClient::RunCritical() {
    Log(QStringLiteral("TAutoUpdateClientContext.Execute"));
    bool UpdatedCritical = false;
    std::shared_ptr<TCriticalAnswer> Answer;
    try {
        const auto Client = OpenConnection();
        if (RequestList(*Client)) {
            CheckFilesForCritical();
            if (FCritical && !UpdateArray().isEmpty() && UpdateMode() == umPrompt) {
                // The user may take any length of time, so the connection is not held open
                // meanwhile. The download uses a new one and still sends the indexes from this
                // list.
                CloseConnection();
                Answer = std::make_shared<TCriticalAnswer>();
                {
                    std::lock_guard<std::mutex> Hold(FLock);
                    // Made reachable for Stop, which marks it as answered and so ends the wait
                    // below.
                    FCriticalAnswer = Answer;
                }
                const bool Shown = RunOnMainThread(
                    [this, Answer] {
                        if (!FStopped)
                            ShowCriticalUpdateForm(FHooks.Owner ? FHooks.Owner() : nullptr, Answer);
                    },
                    FToken);
                // If the window call did not run, or the client stopped, nobody may be left to
                // answer, so the wait is released here.
                if (!Shown || FStopped)
                    Answer->UserAnswered = true;
                WaitUntil([&Answer] { return Answer->UserAnswered.load(); });
                UpdatedCritical = true;
                if (Answer->DoUpdate && !Answer->Closed && !FStopped) {
                    const auto Again = OpenConnection();
                    // The flags are looked at once more because they can change between the last
                    // chunk and this line.
                    if (GetFiles(*Again, Answer) && FEnabled && !Answer->Closed) {
                        RunOnMainThread([] { CloseCriticalUpdateForm(); }, FToken);
                        // The helper is started before the main window is asked to close, since
                        // the program's process ID and queue have to be passed on while it still
                        // runs.
                        RunUpdate(true);
                        Post([this] {
                            if (FHooks.CloseMainWindow)
                                FHooks.CloseMainWindow();
                        });
                    }
                }
            }
        }
    } catch (const std::exception& E) {
        LogError(QStringLiteral("Error in UpdateCriticalVersion: ") + What(E));
        // With the window already reached, an error must not turn the result into false, which
        // would let the caller go on connecting.
        if (Answer)
            UpdatedCritical = true;
    }
    if (Answer)
        RunOnMainThread(
            [&Answer] {
                // Compares the answers so that only the window belonging to this check is closed,
                // and not one opened with a different answer.
                if (CriticalUpdateForm && CriticalUpdateForm->Answer() == Answer)
                    CloseCriticalUpdateForm();
            },
            FToken);
    {
        std::lock_guard<std::mutex> Hold(FLock);
        FCriticalAnswer.reset();
    }
    CloseConnection();
    FCrit = false;
    Log(QStringLiteral("TAutoUpdateClientContext.Destroy"));
    return UpdatedCritical;
}

// Every call raises the generation number, and a wait runs its check only if its own number is
// still the latest. Calling twice therefore gives one check, counted from the second call.
void TAutoUpdateClient::StartUpdateWaitThread() {
    std::lock_guard<std::mutex> Hold(FWaitLock);
    if (FStopped)
        return;
    // Waits that have ended are joined here; the older wait still under way gives up.
    for (auto It = FWaitThreads.begin(); It != FWaitThreads.end();) {
        if (It->Done) {
            // Done is set as the thread's last step, so this join is short. Joining an unfinished
            // wait here would block for good, as that thread needs the lock held now.
            It->Thread.join();
            It = FWaitThreads.erase(It);
        } else {
            ++It;
        }
    }
    const std::uint64_t Generation = ++FWaitGeneration;
    const int Interval = CheckInterval;
    FWake.notify_all();
    // A std::list keeps its elements in place when others are added or erased and when Stop swaps
    // it out, so the reference captured by the thread stays valid.
    TWaitThread& Wait = FWaitThreads.emplace_back();
    Wait.Thread = std::thread([this, Generation, Interval, &Wait] {
        pthread_setname_np(pthread_self(), "AutoUpdateWait");
        bool Fire = false;
        {
            std::unique_lock<std::mutex> Lock(FWaitLock);
            // The condition covers a spurious wake-up, and a stop or newer wait that came before
            // this thread had the lock.
            FWake.wait_for(Lock, std::chrono::milliseconds(Interval),
                           [&] { return FStopped || FWaitGeneration != Generation; });
            Fire = !FStopped && FWaitGeneration == Generation;
        }
        // Called after the lock is released: the check can last long, and WaitUntil takes the same
        // lock.
        if (Fire)
            UpdateEvent();
        Wait.Done = true;
    });
}

void TAutoUpdateClient::UpdateEvent() {
    try {
        // Stays true when no hook is set, so the check then runs without asking.
        bool Exists = true;
        if (FHooks.MainFormExists)
            RunOnMainThread([&] { Exists = FHooks.MainFormExists(); }, FToken);
        if (!Exists || FStopped)
            return;
        Log(QStringLiteral("TAutoUpdateClient.UpdateEvent"));
        Update();
    } catch (const std::exception& E) {
        // This runs at the top of a wait thread, where an exception that escaped would end the
        // whole process.
        LogInfo(QStringLiteral("Error in TAutoUpdateClient.UpdateEvent: ") + What(E));
    }
}

void TAutoUpdateClient::Update() {
    // A cheap early exit; the decision that counts is the atomic one in BeginCheck.
    if (!FEnabled || FUpdating)
        return;
    if (!BeginCheck())
        return;
    struct TEnd {
        TAutoUpdateClient* Self;
        ~TEnd() { Self->EndCheck(); }
    } End{this};
    try {
        // The files an earlier download of this run left are put in now: the console closes and
        // its companion starts it again on them. Nothing more is downloaded on the way out.
        if (CheckUpdateBeforeRun())
            return;
        Log(QStringLiteral("Start update"));
        Log(QStringLiteral("TAutoUpdateClientContext.Create"));
        RunRegular();
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("Error in TAutoUpdateClient.Update: ") + What(E));
    }
    // Reached after success and failure alike. End is destroyed later than this, so the next check
    // cannot begin while this one's connection is still being closed.
    CloseConnection();
    Log(QStringLiteral("TAutoUpdateClientContext.Destroy"));
}

void TAutoUpdateClient::RunRegular() {
    Log(QStringLiteral("TAutoUpdateClientContext.Execute"));
    if (!FEnabled)
        return;
    const auto Client = OpenConnection();
    if (!RequestList(*Client))
        return;
    CheckFiles();
    if (UpdateArray().isEmpty())
        return;
    if (UpdateMode() == umAuto) {
        // Automatic mode downloads on the connection that delivered the list. An exception here
        // skips Restart and is logged by Update.
        GetFiles(*Client, nullptr);
        if (FEnabled)
            Restart();
        return;
    }
    CloseConnection();
    // Shared with the question's callback, which may outlive this function when Stop ends the wait
    // before an answer comes.
    auto Ok = std::make_shared<std::atomic<int>>(-1); // -1 unanswered, 0 Cancel, 1 OK
    const bool Asked = RunOnMainThread(
        [this, Ok] {
            if (!FHooks.AskQuestion)
                return Ok->store(0);
            FHooks.AskQuestion(cSMPromt, [Ok](bool Yes) { Ok->store(Yes ? 1 : 0); });
        },
        FToken);
    // Leaves when the question could not be asked, when the client stopped while waiting, or when
    // the answer was Cancel.
    if (!Asked || !WaitUntil([&Ok] { return Ok->load() >= 0; }) || Ok->load() != 1)
        return;
    const auto Again = OpenConnection();
    try {
        GetFiles(*Again, nullptr);
    } catch (const std::exception& E) {
        // The failure is only logged and Restart still runs. GetFiles has emptied the list, so
        // nothing is handed over, but the client is switched off for further regular checks.
        LogInfo(QStringLiteral("Error in TAutoUpdateClientContext.GetFiles: ") + What(E));
    }
    Restart();
}

// --- The hand-over ---

bool TAutoUpdateClient::EnsureWorkFolder() {
    std::lock_guard<std::mutex> Hold(FLock);
    // A configured folder is created if needed and restricted to its owner. It is not marked as
    // made here, so RemoveWorkFolder leaves it alone.
    if (!FPaths.WorkFolder.isEmpty()) {
        if (!QDir().mkpath(FPaths.WorkFolder))
            return false;
        return ::chmod(QFile::encodeName(FPaths.WorkFolder).constData(), 0700) == 0;
    }
    QString Base = QDir::tempPath();
    if (!QFileInfo(Base).isDir())
        Base = FPaths.ProgramFolder;
    // mkdtemp replaces the six X in this buffer, so it has to be writable and afterwards holds the
    // real folder name.
    QByteArray Template = QFile::encodeName(QDir(Base).filePath(QStringLiteral("kelm-update-XXXXXX")));
    if (!::mkdtemp(Template.data())) // made 0700, never an existing folder
        return false;
    FPaths.WorkFolder = QFile::decodeName(Template);
    FMadeWorkFolder = true;
    return true;
}

void TAutoUpdateClient::RemoveWorkFolder() {
    // A companion that started removes the folder itself once it is done with the queue.
    if (FHelperPID > 0)
        return;
    std::lock_guard<std::mutex> Hold(FLock);
    // Deletes only a temporary folder this client made itself; the flag is cleared so that a
    // second call does nothing.
    if (FMadeWorkFolder && !FPaths.WorkFolder.isEmpty())
        QDir(FPaths.WorkFolder).removeRecursively();
    FMadeWorkFolder = false;
}

void TAutoUpdateClient::StartHelper(const QString& Flag) {
    QStringList Arguments{QueueFile(), Flag, QString::number(QCoreApplication::applicationPid())};
    if (!FPaths.ReportFile.isEmpty())
        Arguments << FPaths.ReportFile;
    qint64 PID = 0;
    if (FHooks.StartProcess)
        PID = FHooks.StartProcess(FPaths.HelperProgram, Arguments);
    else if (!QProcess::startDetached(FPaths.HelperProgram, Arguments, QString(), &PID))
        PID = 0;
    // A hook and QProcess report failure alike through a number that is not positive. FHelperPID
    // is set only on success, because RemoveWorkFolder relies on it to know whether a helper has
    // taken over the folder.
    if (PID <= 0)
        throw std::runtime_error(
            QStringLiteral("the companion program '%1' did not start").arg(FPaths.HelperProgram).toStdString());
    FHelperPID = PID;
}

bool TAutoUpdateClient::HelperRunning() const {
    return ProcessRunning(FHelperPID);
}

// Does nothing without a finished download. Errors are logged, not raised; a caller can tell from
// the queue file and HelperRunning how far it got. When only the start fails, the queue file
// remains.
void TAutoUpdateClient::RunUpdate(bool p_restartApplication) {
    const QStringList Lines = DownloadList();
    if (Lines.isEmpty())
        return;
    try {
        Log(QStringLiteral("Create UpgraderQueue.txt"));
        if (!EnsureWorkFolder())
            throw std::runtime_error("cannot make the private folder of the queue file");
        const QString Queue = QueueFile();
        const QByteArray Path = QFile::encodeName(Queue);
        ::unlink(Path.constData());
        // Created here and now, never through a link someone left in its place.
        const int Fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0)
            throw std::runtime_error(QStringLiteral("cannot create '%1'").arg(Queue).toStdString());
        QFile Out;
        // From here on the QFile owns the descriptor and closes it; when this open fails the
        // descriptor is still ours to close.
        if (!Out.open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(Fd);
            throw std::runtime_error(QStringLiteral("cannot write '%1'").arg(Queue).toStdString());
        }
        const QByteArray Text = (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        // The flush brings out write errors that buffering would hide, before a helper is started
        // on an incomplete queue.
        if (Out.write(Text) != Text.size() || !Out.flush())
            throw std::runtime_error(QStringLiteral("cannot write '%1'").arg(Queue).toStdString());
        // Closed before the start so that the helper finds the whole file.
        Out.close();
        StartHelper(p_restartApplication ? QStringLiteral("-1") : QStringLiteral("0"));
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("Exception in TAUC.RunUpdate: ") + What(E));
    }
}

bool TAutoUpdateClient::CheckUpdateBeforeRun() {
    Log(QStringLiteral("CheckUpdateBeforeRun"));
    // Removed first, so that a queue file found after RunUpdate is known to have been written by
    // that call. On a first check the download list is empty, no file appears and the result is
    // false.
    if (const QString Queue = QueueFile(); !Queue.isEmpty())
        QFile::remove(Queue);
    RunUpdate(true);
    const QString Queue = QueueFile();
    if (Queue.isEmpty() || !QFileInfo::exists(Queue))
        return false;
    try {
        // The queue exists but its helper does not run, because it failed to start or has already
        // ended: one more start is tried, with the other flag.
        if (!HelperRunning())
            StartHelper(QStringLiteral("True"));
    } catch (const std::exception& E) {
        LogInfo(QStringLiteral("Exception in TAUC.RunUpdate: ") + What(E));
    }
    Post([this] {
        if (FHooks.CloseMainWindow)
            FHooks.CloseMainWindow();
    });
    return true;
}

void TAutoUpdateClient::Restart() {
    Log(QStringLiteral("Restart application"));
    // Switched off before the hand-over, so later regular checks return at once even if the helper
    // fails to start. SetEnabled can turn them on again.
    FEnabled = false;
    RunUpdate(RestartApplication == raRestart);
}

// --- Shut-down ---

void TAutoUpdateClient::Stop() {
    // The flags come first: every thread woken below tests them and must see the stop. A second
    // call is harmless, since it finds no wait threads left to join.
    FStopped = true;
    FEnabled = false;
    FToken->Cancel();
    {
        std::lock_guard<std::mutex> Hold(FLock);
        // Ends a read blocked on another thread. The pointer stays in place, and the thread using
        // the connection closes it through CloseConnection.
        if (FClient)
            FClient->Shutdown();
        if (FCriticalAnswer)
            FCriticalAnswer->UserAnswered = true;
    }
    std::list<TWaitThread> Waits;
    {
        std::lock_guard<std::mutex> Hold(FWaitLock);
        // Sent with the lock held: a waiter holds it from testing FStopped until it sleeps, so the
        // notification cannot fall in between and be lost.
        FWake.notify_all();
        // Moved out so that the joins below run without FWaitLock, which the threads need in order
        // to finish.
        Waits.swap(FWaitThreads);
    }
    if (IsMainThread())
        CloseCriticalUpdateForm();
    // Waits for any check still running on these threads, so Stop must not be called from one of
    // them.
    for (TWaitThread& W : Waits)
        if (W.Thread.joinable())
            W.Thread.join();
}
