// Start-up of the program: its arguments, and a branding file applied to the main window and to
// the settings the other parts read (quote proxy, stored servers, trade dialogs, analytics).

#include "TestPaths.h"
#include "app/start/AppStart.h"
#include "platform/HttpsStub.h"

#include "ClientLayer/RealIPUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/Unit_Server.h"
#include "connections/Connections.h"
#include "connections/login/ConnectionThread.h"
#include "main/MainForm.h"
#include "main/parts/MainMenus.h"
#include "platform/MainThreadCall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// One application object for the process, made on first use and not deleted. Argc and Argv are
// static because QApplication keeps references to them and needs them for its whole life.
QApplication& App() {
    static int Argc = 1;
    static char Name[] = "app_start_test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}

// A single bare argument is taken as the language id; two of them, as in "1049" "1033", are taken
// as nothing. The server may follow --server as its own argument or after an equals sign, and
// --server with no value leaves it empty.
TEST(StartArguments, LanguageIdServerAndNothing) {
    struct {
        QStringList Arguments;
        bool LanguageOnly;
        const char* Language;
        const char* Server;
    } Cases[] = {
        {{}, false, "", ""},
        {{"1049"}, true, "1049", ""},
        {{"--server", "10.0.0.1:8901"}, false, "", "10.0.0.1:8901"},
        {{"--server=trade.example.com:443"}, false, "", "trade.example.com:443"},
        {{"--server"}, false, "", ""},
        {{"1049", "1033"}, false, "", ""},
    };
    for (const auto& C : Cases) {
        const TStartArguments A = ParseStartArguments(C.Arguments);
        EXPECT_EQ(A.LanguageOnly, C.LanguageOnly) << C.Arguments.join(' ').toStdString();
        EXPECT_EQ(A.LanguageId, QLatin1String(C.Language)) << C.Arguments.join(' ').toStdString();
        EXPECT_EQ(A.Server, QLatin1String(C.Server)) << C.Arguments.join(' ').toStdString();
    }
}

// Gives each test its own program and home folder in a temporary directory. A test writes its
// pictures and settings file first and then calls Start, which loads them. The settings this
// changes belong to the process and outlive the window, so the destructor puts them back for the
// next test.
class BrandingTest : public ::testing::Test {
protected:
    BrandingTest() {
        // Qt needs the application object before any widget exists, and Start creates a TMainForm.
        App();
        ResumeMainThreadCalls();
        QDir().mkpath(Dir.filePath(QStringLiteral("program/Config")));
        QDir().mkpath(Dir.filePath(QStringLiteral("home")));
        SetProgramFolder(Dir.filePath(QStringLiteral("program")));
        Options.HomeFolder = Dir.filePath(QStringLiteral("home"));
        Options.ArmStartTimer = false;
        SavedRealIP = RealIPConfig();
    }
    ~BrandingTest() override {
        // The window goes first, while the settings it was started with are still in place.
        Main.reset();
        SetBrokerSettings(TBrokerSettings());
        UpdateQBXSettings([](TQBXSettings& Q) { Q.IsQBXSSL = true; });
        SetRealIPConfig(SavedRealIP);
        QApplication::processEvents();
    }
    QString Program(const QString& Relative) const {
        return Dir.filePath(QStringLiteral("program/") + Relative);
    }
    // A 16 x 16 picture of one colour with a magenta corner.
    void Picture(const QString& Relative, QColor Colour) const {
        QImage Image(16, 16, QImage::Format_RGB32);
        Image.fill(Colour);
        Image.setPixelColor(0, 0, QColor(0xFF, 0x00, 0xFF));
        // Saved as BMP whatever the name says, so Config/brand.png holds BMP data too. A failed
        // assertion leaves only this helper; the test itself goes on.
        ASSERT_TRUE(Image.save(Program(Relative), "BMP"));
    }
    void Branding(const QByteArray& Text) const {
        QFile F(Program(QStringLiteral("Config/settings.ini")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
    }
    // The window is made before the branding is applied, because ApplyBranding works on it. The
    // empty relative path gives the program folder itself, with a slash at its end.
    void Start() {
        Main = std::make_unique<TMainForm>(Options);
        ApplyBranding(*Main, LoadBrokerSettings(Program(QStringLiteral("Config/settings.ini"))),
                      Program(QString()));
    }

    QTemporaryDir Dir;
    TMainFormOptions Options;
    std::unique_ptr<TMainForm> Main;
    TRealIPConfig SavedRealIP;
};

TEST_F(BrandingTest, EveryKeyReachesItsUser) {
    Picture(QStringLiteral("Config/menu.bmp"), Qt::darkBlue);
    Picture(QStringLiteral("Config/menu_hot.bmp"), Qt::blue);
    Picture(QStringLiteral("Config/menu_off.bmp"), Qt::gray);
    Picture(QStringLiteral("Config/brand.png"), Qt::red);
    Branding("[BrokerSettings]\n"
             "TerminalName=Acme Desk\n"
             "Icon=Config/brand.png\n"
             "UseStopLevel=True\n"
             "MenuButtonPicture=Config/menu.bmp\n"
             "MenuHotButtonPicture=Config/menu_hot.bmp\n"
             "MenuDisableButtonPicture=Config/menu_off.bmp\n"
             "IsQBXSSL=False\n"
             "EnableMetric=False\n"
             "MetricApiKey=4711\n");
    Start();
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Acme Desk"));
    EXPECT_FALSE(Main->windowIcon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The quote proxy is asked over plain HTTP; stored servers without their own switch too.
    EXPECT_FALSE(QBXSettings().IsQBXSSL);
    // Created after Start, so that its default is the one in force once the branding is applied.
    TConnections Store;
    EXPECT_FALSE(Store.DefaultIsQBXSSL);
    // Kept for the trade dialogs and the analytics client.
    EXPECT_TRUE(BrokerSettings().About.UseStopLevel);
    EXPECT_FALSE(BrokerSettings().EnableMetric);
    EXPECT_EQ(BrokerSettings().MetricApiKey, QStringLiteral("4711"));
    EXPECT_EQ(BrokerSettings().About.TerminalName, QStringLiteral("Acme Desk"));
    // The menu button shows the pictures, and keeps them when start-up resets it.
    Main->Menus->ResetAppMenuPictures();
    const QIcon Menu = Main->Menus->AdvAppMenu->icon();
    ASSERT_FALSE(Menu.isNull());
    const QImage Normal = Menu.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage Hot = Menu.pixmap(16, 16, QIcon::Active).toImage();
    EXPECT_EQ(Normal.pixelColor(8, 8), QColor(Qt::darkBlue));
    EXPECT_EQ(Hot.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(Normal.pixelColor(0, 0).alpha(), 0); // magenta is see-through
    // The window is shown only now, for a picture kept among the test artifacts; the test compares
    // nothing with it.
    Main->resize(900, 500);
    Main->show();
    QApplication::processEvents();
    QDir().mkpath((TestPaths::Artifacts() + QStringLiteral("/app")));
    Main->Menus->AdvAppMenu->parentWidget()->grab().save(
        (TestPaths::Artifacts() + QStringLiteral("/app/branded_menu.png")));
}

// Branding is not called, so the settings file does not exist when Start loads it. Resetting the
// menu pictures must then leave the button with no icon at all.
TEST_F(BrandingTest, WithoutTheFileTheDefaultsApply) {
    Start();
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("KELM Manager"));
    EXPECT_TRUE(QBXSettings().IsQBXSSL);
    EXPECT_FALSE(BrokerSettings().About.UseStopLevel);
    EXPECT_TRUE(BrokerSettings().EnableMetric);
    EXPECT_TRUE(BrokerSettings().MetricApiKey.isEmpty());
    Main->Menus->ResetAppMenuPictures();
    EXPECT_TRUE(Main->Menus->AdvAppMenu->icon().isNull());
}

// The public address services a deployment names in the branding file: the lookup asks them, and
// the connection object sends what they answer; without them no lookup is tried and the login
// sends its placeholder.
TEST_F(BrandingTest, PublicAddressServicesComeFromTheFile) {
    kelm_test::TTestCerts Certs;
    kelm_test::THttpsStub First(Certs.Cert(), Certs.Key(), R"({"ip":"198.51.100.7"})");
    kelm_test::TSilentListener Second; // still connecting when the first answers
    // Only CAFile changes in the copy. It is set before Start, and the lookup below can succeed
    // only if ApplyBranding fills in the service addresses and keeps this setting.
    TRealIPConfig TestCA = RealIPConfig();
    TestCA.Http.CAFile = Certs.CAFile(); // the stub's certificate authority, not the system's
    SetRealIPConfig(TestCA);
    // One key is written with spaces around the equals sign and one without; both must be read.
    Branding("[BrokerSettings]\nRealIPURL1 = " + First.Url().toUtf8() +
             "\nRealIPURL2=" + Second.Url().toUtf8() + "\n");
    Start();
    EXPECT_EQ(RealIPConfig().URL1, First.Url());
    EXPECT_EQ(RealIPConfig().URL2, Second.Url());
    QString Address;
    EXPECT_TRUE(GetRealIP(Address));
    EXPECT_EQ(Address, QStringLiteral("198.51.100.7"));
    EXPECT_EQ(TServerInterAction(QStringLiteral("127.0.0.1"), 1, true, true, false).RealIP,
              QStringLiteral("198.51.100.7"));
}

TEST_F(BrandingTest, WithoutPublicAddressServicesNoLookupIsTried) {
    // The sink and the final check both take this lock, so a message logged from another thread
    // cannot change Log while it is read.
    std::mutex Guard;
    QStringList Log;
    SetLogSink([&](const QString& Text, const QString& Caption, int, int) {
        std::lock_guard<std::mutex> Hold(Guard);
        Log << Caption + ": " + Text;
    });
    Branding("[BrokerSettings]\nTerminalName=Acme Desk\n");
    Start();
    EXPECT_TRUE(RealIPConfig().URL1.isEmpty());
    EXPECT_TRUE(RealIPConfig().URL2.isEmpty());
    EXPECT_EQ(TServerInterAction(QStringLiteral("127.0.0.1"), 1, true, true, false).RealIP,
              QStringLiteral("0.0.0.0"));
    // The sink refers to Guard and Log, which end with this test, so it must be removed before
    // they do. The checks above are EXPECT, not ASSERT: a failing one does not return past this
    // line.
    SetLogSink({});
    std::lock_guard<std::mutex> Hold(Guard);
    EXPECT_TRUE(Log.contains(QStringLiteral("Info: GetRealIP: no lookup service is set")))
        << Log.join('\n').toStdString();
}

TEST_F(BrandingTest, AMissingPictureLeavesTheMenuButtonPlain) {
    Picture(QStringLiteral("Config/menu_hot.bmp"), Qt::blue);
    Branding("[BrokerSettings]\nMenuButtonPicture=Config/none.bmp\nMenuHotButtonPicture=Config/menu_hot.bmp\n"
             "Icon=Config/none.ico\n");
    Start();
    Main->Menus->ResetAppMenuPictures();
    // The hot picture exists, yet without the normal one the button gets no icon.
    EXPECT_TRUE(Main->Menus->AdvAppMenu->icon().isNull());
    // The relative name is resolved against the program folder even though no such file exists
    // there.
    EXPECT_EQ(BrokerSettings().About.Icon, Program(QStringLiteral("Config/none.ico"))); // ignored
}

} // namespace
