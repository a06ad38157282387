/*
 * Builds a main window in a temporary program folder and drives its language, rights and pictures
 * for the tests. The constructor sets the folder and the default captions before it creates the
 * window; the destructor removes the window first and then resets them. The captions, CurrLang and
 * the program folder outlive a test, so leftovers would leak into the next one. Captioning is
 * InitLang followed by GridHead, both at creation and after a language switch.
 */
#include "MainHeads_fixture.h"
#include "TestPaths.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/TranslateLang.h"
#include "main/parts/MainControls.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
// QApplication keeps references to these arguments, so they must live as long as it does.
int Argc = 1;
char Arg0[] = "test_mainheads";
char* Argv[] = {Arg0, nullptr};
QApplication& App() {
    static QApplication* A = new QApplication(Argc, Argv);
    return *A;
}
} // namespace

MainHeadsTest::MainHeadsTest() {
    App();
    QDir(Dir.path()).mkpath(QStringLiteral("Languages"));
    QDir(Dir.path()).mkpath(QStringLiteral("Config"));
    SetProgramFolder(Dir.path());
    RestoreDefaultCaptions();
    CurrLang = QStringLiteral("en");
    Create();
}

void MainHeadsTest::Create() {
    // The old window and its deferred deletions are finished before a new one is built.
    Main.reset();
    Pump();
    TMainFormOptions Options;
    Options.HomeFolder = Dir.path();
    Options.ArmStartTimer = false;
    Main = std::make_unique<TMainForm>(Options);
    Main->resize(1280, 800);
    Main->Controls->InitLang();
    Main->GridHeads->GridHead();
}

MainHeadsTest::~MainHeadsTest() {
    Main.reset();
    Pump();
    RestoreDefaultCaptions();
    CurrLang = QStringLiteral("en");
    SetProgramFolder(QString());
}

void MainHeadsTest::WriteLanguage(const QString& Code, const QList<std::pair<QString, QString>>& Pairs) {
    QFile F(QDir(Dir.path()).filePath(QStringLiteral("Languages/%1.ulng").arg(Code)));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte order mark. Each pair then takes two lines: "cMGroup="
    // followed by "=Gruppe".
    QByteArray Bytes("\xEF\xBB\xBF");
    for (const auto& [Key, Text] : Pairs)
        Bytes += (Key + QStringLiteral("=\r\n=") + Text + QStringLiteral("\r\n")).toUtf8();
    F.write(Bytes);
}

void MainHeadsTest::SwitchLanguage(const QString& Code) {
    CurrLang = Code;
    LoadLanguage(Code);
    Main->Controls->InitLang();
    Main->GridHeads->GridHead();
}

void MainHeadsTest::GiveRights(int ManagerID, std::initializer_list<int> Rights) {
    Main->Session().UserID = ManagerID;
    // Cleared first, so the rights given replace the earlier ones instead of adding to them.
    Main->Session().Access = TAccess{};
    for (int R : Rights)
        Main->Session().Access.Rights.set(size_t(R));
    Main->Session().ApplyRights();
}

void MainHeadsTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/mainheads");
    QDir().mkpath(Folder);
    const QImage Image = Widget->grab().toImage();
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

void MainHeadsTest::Pump() {
    QApplication::processEvents();
    // processEvents alone does not carry out deleteLater here, so those events are sent
    // explicitly; the second pass handles what the deletions posted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
