// What a damaged or unwritable profile costs, told on screen once, on real files: a profile read in
// part is kept as profile.ini.bak and named in a message window over the main window once it is
// shown, with what was left out; a close that cannot write the profile tells why in a message window
// of its own after the main window went; a close on a signal shows nothing, the log has it.

#include "main/Main_fixture.h"

#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "connections/Connections.h"
#include "connections/UserProfile.h"
#include "connections/windows/ProfileNotices.h"
#include "connections/windows/SystemMessage.h"
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>
#include <mutex>

namespace {

// A folder nothing can be written into, also for a test run as root (which a mode alone does not
// stop): read-only, and immutable where the mode is not enough. Undone when it goes.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString& Path) : FPath(Path) {
        FMode = QFile::permissions(Path);
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!Writable())
            return;
        const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_DIRECTORY);
        int Flags = 0;
        if (Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
            Flags |= FS_IMMUTABLE_FL;
            FImmutable = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
        }
        if (Fd >= 0)
            ::close(Fd);
    }
    ~TReadOnlyFolder() {
        if (FImmutable) {
            const int Fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY);
            int Flags = 0;
            if (Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
                Flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags);
            }
            if (Fd >= 0)
                ::close(Fd);
        }
        QFile::setPermissions(FPath, FMode);
    }
    bool Writable() const {
        QFile Probe(QDir(FPath).filePath(QStringLiteral(".probe")));
        const bool Made = Probe.open(QIODevice::WriteOnly);
        if (Made)
            Probe.remove();
        return Made;
    }

private:
    QString FPath;
    QFileDevice::Permissions FMode;
    bool FImmutable = false;
};

class ProfileNoticesTest : public MainWindowTest {
protected:
    struct TShown {
        QString Text;
        QWidget* Owner = nullptr;
        bool MainVisible = false;
        QRect Frame;
    };

    ProfileNoticesTest() {
        // Other threads log too: they must not wait for the main thread, which may be in a modal
        // window.
        SetLogSink([this](const QString& Text, const QString& Caption, int, int) {
            std::lock_guard Hold(FLogLock);
            FLog << Caption + QStringLiteral(": ") + Text;
        });
        // Every message window that shows is noted and closed with a click, as the manager does.
        Poll.setInterval(10);
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            auto* W = qobject_cast<TSystemMessageForm*>(QApplication::activeModalWidget());
            if (!W || !W->isVisible() || W->property("noted").toBool())
                return;
            W->setProperty("noted", true);
            // The window breaks a long text into lines where it had blanks.
            Shown.push_back({W->Label1()->text().replace(u'\n', u' '), W->parentWidget(),
                             Main && Main->isVisible(), W->geometry()});
            SavePicture(W, QStringLiteral("profile-notice-%1-%2").arg(Pictures.first).arg(++Pictures.second));
            W->reject();
        });
        Poll.start();
    }
    ~ProfileNoticesTest() override {
        Poll.stop();
        SetProfileNoticeHandler(nullptr);
        Main.reset();
        Notices.reset();
    }
    QString ProfilePath() const {
        return Dir.filePath(QStringLiteral("home/KELM Manager/Config/profile.ini"));
    }
    // The main window as the program makes it, with the program's way of telling.
    void Start() {
        Create();
        Notices = std::make_unique<TProfileNotices>(Main.get());
        SetProfileNoticeHandler([this](const QString& Text) { Notices->Tell(Text); });
        Main->StartTimerTimer();
        ASSERT_TRUE(PumpUntil([&] { return Main->isVisible(); }));
        Pump(100); // what the start told shows after the window
    }
    void Close() {
        Main->close();
        Pump(100);
        SetProfileNoticeHandler(nullptr);
        Main.reset();
        Notices.reset();
    }
    // The profile a close writes after one login.
    QByteArray SavedProfile() {
        Start();
        TConnections* Store = Main->Session().Connections();
        Store->CurrentConnectingSettings = Store->GetConnectingSettings("10.0.0.1:8901", "5", true, "pw");
        Store->AfterReceivingServerName("Main");
        Close();
        QFile F(ProfilePath());
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    static QByteArray Read(const QString& Name) {
        QFile F(Name);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    QStringList Log() {
        std::lock_guard Hold(FLogLock);
        return FLog;
    }
    void ClearLog() {
        std::lock_guard Hold(FLogLock);
        FLog.clear();
    }

    QTimer Poll;
    std::unique_ptr<TProfileNotices> Notices;
    std::vector<TShown> Shown;
    QPair<QString, int> Pictures{QStringLiteral("start"), 0}; // the pictures' names

private:
    std::mutex FLogLock;
    QStringList FLog;
};

TEST_F(ProfileNoticesTest, AProfileReadInPartIsToldOverTheMainWindowWithWhatWasLeftOutAndItsCopy) {
    const QByteArray Good = SavedProfile();
    ASSERT_TRUE(Good.contains("ServersSettings")) << Good.toStdString();
    ASSERT_TRUE(Shown.empty());
    const struct {
        const char* Name;
        std::function<QByteArray(QByteArray)> Spoil;
        const char* LeftOut; // named in the notice; empty: no part named
        bool LoginKept;
    } Cases[] = {
        {"truncated before the saved servers",
         [](QByteArray B) { return B.left(B.indexOf("ServersSettings") - 40); }, "the saved logins", false},
        {"binary bytes inside the language",
         [](QByteArray B) {
             const qsizetype At = B.indexOf("SettingsLang");
             return B.replace(At - 4, 48, QByteArray("\x00\x93\xff\x01\x7f\xfe", 6).repeated(8));
         },
         "the language", true},
        {"an option written as a section",
         [](QByteArray B) {
             const qsizetype At = B.indexOf("Caption = 'CurrLang'");
             const qsizetype Head = B.lastIndexOf("object", At);
             const qsizetype Kind = B.indexOf(": TOption", Head);
             return B.replace(Kind, 9, ": TOptionsSection");
         },
         "", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Shown.clear();
        ClearLog();
        QFile::remove(ProfilePath() + QStringLiteral(".bak"));
        const QByteArray Spoiled = C.Spoil(Good);
        {
            QFile F(ProfilePath());
            ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Spoiled);
        }
        Start();
        // Once, over the main window once it is in view, naming the copy and what went.
        ASSERT_EQ(Shown.size(), 1u) << Log().join('\n').toStdString();
        const QString Backup = QDir::toNativeSeparators(ProfilePath() + QStringLiteral(".bak"));
        EXPECT_EQ(Shown[0].Owner, Main.get());
        EXPECT_TRUE(Shown[0].MainVisible);
        EXPECT_TRUE(Main->geometry().contains(Shown[0].Frame))
            << Shown[0].Frame.x() << "," << Shown[0].Frame.y() << " " << Shown[0].Frame.width() << "x"
            << Shown[0].Frame.height();
        EXPECT_TRUE(Shown[0].Text.contains(Backup)) << Shown[0].Text.toStdString();
        if (*C.LeftOut)
            EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("not found in what was read: ") +
                                               QLatin1String(C.LeftOut)))
                << Shown[0].Text.toStdString();
        else
            EXPECT_FALSE(Shown[0].Text.contains(QStringLiteral("not found"))) << Shown[0].Text.toStdString();
        EXPECT_EQ(Read(ProfilePath() + QStringLiteral(".bak")), Spoiled);
        EXPECT_EQ(Main->Session().Connections()->LastConnectionKey.IsValid(), C.LoginKept);
        // Saved again at the close, without a word; the next start reads it whole.
        Close();
        EXPECT_EQ(Shown.size(), 1u);
        TOptionsSection Again;
        EXPECT_TRUE(Again.LoadFromFile(ProfilePath()));
    }
}

TEST_F(ProfileNoticesTest, AProfileThatCannotBeWrittenIsToldWithTheReasonWhenTheConsoleCloses) {
    const QByteArray Good = SavedProfile();
    ASSERT_FALSE(Good.isEmpty());
    Pictures.first = QStringLiteral("close");
    for (const bool OnSignal : {false, true}) {
        SCOPED_TRACE(OnSignal ? "closed on a signal" : "closed by the manager");
        Shown.clear();
        ClearLog();
        Start();
        ASSERT_TRUE(Shown.empty());
        Main->Session().Connections()->CurrentConnectingSettings =
            Main->Session().Connections()->GetConnectingSettings("10.0.0.2:8901", "6", true, "pw2");
        Main->Session().Connections()->AfterReceivingServerName("Second");
        {
            TReadOnlyFolder Locked(QFileInfo(ProfilePath()).absolutePath());
            ASSERT_FALSE(Locked.Writable()) << "the folder cannot be made read-only here";
            if (OnSignal)
                Notices->EndQuietly(); // as the program's signal handler does
            Close();
        }
        EXPECT_EQ(Read(ProfilePath()), Good) << "the profile changed";
        const auto Logged = Log().filter(QStringLiteral("The settings were not saved"));
        EXPECT_EQ(Logged.size(), 1) << Log().join('\n').toStdString();
        if (OnSignal) {
            EXPECT_TRUE(Shown.empty());
            continue;
        }
        // Alone on the screen after the main window went, with the file and the reason.
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].Owner, nullptr);
        EXPECT_FALSE(Shown[0].MainVisible);
        EXPECT_TRUE(AvailableArea(nullptr).contains(Shown[0].Frame));
        EXPECT_TRUE(Shown[0].Text.startsWith(QStringLiteral("The settings were not saved to \"") +
                                             QDir::toNativeSeparators(ProfilePath())))
            << Shown[0].Text.toStdString();
        EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("Cannot create file")))
            << Shown[0].Text.toStdString();
    }
}

} // namespace
