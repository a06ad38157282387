// The console's program entry. With exactly one argument that is no switch it only stores a
// language choice in the profile beside the program (an installer passes the Windows language id)
// and ends; otherwise it creates the main window, which finishes start-up from its start timer.
// "--server HOST:PORT" opens the login window with that server.
//
// KELM_PROFILE_DIR, when set, is the folder used in place of the home folder for
// "KELM Manager/Config/profile.ini" (a profile of its own, for instance against the demo peer).

#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "app/start/AppStart.h"
#include "connections/BrokerSettings.h"
#include "connections/login/AuthorizationForm.h"
#include "connections/UserProfile.h"
#include "main/MainForm.h"
#include "main/parts/MainAnalytics.h"
#include "main/parts/MainProbe.h"
#include "connections/windows/ProfileNotices.h"
#include "platform/MainThreadCall.h"
#include "platform/NumericLocale.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// exit() before the program's own end (Qt's X plugin calls it when the display goes) ends the
// process at once with exit()'s status: the static objects and the libraries' exit handlers
// (OpenSSL frees its locks) are not torn down under workers that still run.
bool ReachedOwnEnd = false;

void EndAtOnce(int Status, void*) {
    std::fflush(nullptr);
    ::_exit(Status);
}

struct TEndAtOnceOnExit {
    // Runs first in an exit() on the main thread: a handler registered now runs before all others.
    ~TEndAtOnceOnExit() {
        if (!ReachedOwnEnd)
            ::on_exit(EndAtOnce, nullptr);
    }
};

// The language codes an installer's language id stands for.
QString LanguageOfWindowsId(int Id) {
    switch (Id) {
    case 1031:
        return QStringLiteral("ge");
    case 1033:
        return QStringLiteral("en");
    case 1049:
        return QStringLiteral("ru");
    case 1057:
        return QStringLiteral("in");
    case 1104:
        return QStringLiteral("mn");
    default:
        return QString();
    }
}

int LanguageOnlyMode(int argc, char** argv, const QString& Argument) {
    QCoreApplication App(argc, argv);
    KeepCNumericLocale();
    int Id = 0;
    if (!TryTextToInt(Argument, Id)) {
        std::fprintf(stderr, "kelm-manager: the language id must be a decimal number, not \"%s\"\n",
                     qPrintable(Argument));
        return 2;
    }
    const QString FileName = QDir(ProgramFolder()).filePath(QStringLiteral("Config/profile.ini"));
    TOptionsSection Profile;
    try {
        if (QFileInfo::exists(FileName))
            Profile.LoadFromFile(FileName);
        if (const QString Code = LanguageOfWindowsId(Id); !Code.isEmpty())
            SaveSettingsLang(Profile, Code);
        QDir().mkpath(QFileInfo(FileName).absolutePath());
        Profile.SaveToFile(FileName);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kelm-manager: %s\n", E.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList Arguments;
    for (int I = 1; I < argc; ++I)
        Arguments << QString::fromLocal8Bit(argv[I]);
    const TStartArguments Start = ParseStartArguments(Arguments);
    if (Start.LanguageOnly)
        return LanguageOnlyMode(argc, argv, Start.LanguageId);

    QApplication App(argc, argv);
    thread_local TEndAtOnceOnExit EndAtOnceOnExit;
    (void)EndAtOnceOnExit;
    CancelMainThreadCallsAtExit();
    KeepCNumericLocale();
    QApplication::setApplicationName(QStringLiteral("KELM Manager"));
    QApplication::setApplicationVersion(QStringLiteral(KELM_VERSION));
    QApplication::setApplicationDisplayName(QString());
    if (qEnvironmentVariableIsSet("KELM_LOG"))
        SetLogSink([](const QString& Text, const QString& Caption, int, int) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(Caption), qPrintable(Text));
        });

    TMainFormOptions Options;
    Options.HomeFolder = qEnvironmentVariable("KELM_PROFILE_DIR", QDir::homePath());
    int Result = 0;
    // The handler is in place before the main window takes its single-instance block, so that a
    // signal at any time after the block is visible ends the program as a close of its window does.
    TMainForm* MainWindow = nullptr;
    TProfileNotices* ProfileNotices = nullptr;
    TTerminationSignal Termination([&MainWindow, &ProfileNotices] {
        // Nothing waits for a click on the way out: the log tells what the close met.
        if (ProfileNotices)
            ProfileNotices->EndQuietly();
        if (MainWindow)
            MainWindow->close();
        QCoreApplication::quit();
    });
    {
        TMainForm Main(Options);
        MainWindow = &Main;
        // What became of the profile is told with the program's message window: modal and closed
        // by a click, so that at start and at close alike the manager reads it before going on.
        TProfileNotices Notices(&Main);
        ProfileNotices = &Notices;
        SetProfileNoticeHandler([&Notices](const QString& Text) { Notices.Tell(Text); });
        const QString ProfilePath = Main.ProfileReadPath();
        const TBrokerSettings Branding =
            LoadBrokerSettings(QDir(ProgramFolder()).filePath(QStringLiteral("Config/settings.ini")));
        ApplyBranding(Main, Branding, ProgramFolder());
        if (!Start.Server.isEmpty())
            SetStartingServerAddress(Start.Server);
        LoadSettingsLang(*Main.Window().ProFile(), ProfilePath);
        LoadSettingsServerIP(*Main.Window().ProFile(), ProfilePath);
        Main.Analytics->IsNeedCreateYaMetric(Branding);
        // The end-to-end test's report folder.
        if (const QString Report = qEnvironmentVariable("KELM_E2E_REPORT"); !Report.isEmpty())
            new TMainProbe(Main, Report);
        Result = App.exec();
        // Calls other threads still wait for must not keep the exit waiting.
        CancelMainThreadCalls();
        SetProfileNoticeHandler(nullptr);
        ProfileNotices = nullptr;
        MainWindow = nullptr;
    }
    ReachedOwnEnd = true;
    return Result;
}
