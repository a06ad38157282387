/*
 * Gives window tests one shared QApplication, a registered main window and windows with observable
 * behaviour. Recording windows append each call to a journal, then may run a one-shot action.
 * Teardown pumps events so that deferred deletes do not leak into the next test.
 */
#include "Windows_fixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>

#include "platform/grid/StringGrid.h"

namespace {

QApplication& App() {
    // QApplication keeps references to argc and argv, so they are static and live as long as the
    // instance, which is never deleted.
    static int Argc = 1;
    static char Name[] = "windows_test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}

} // namespace

TFakeMainWindow::TFakeMainWindow() {
    Widget.setGeometry(100, 80, 800, 600);
    SetMainWindow(this);
}

TFakeMainWindow::~TFakeMainWindow() {
    // Runs before the members are destroyed, so the registered pointer never refers to a
    // half-destroyed object.
    SetMainWindow(nullptr);
}

void TRecordingWindow::Notice() {
    // The action is cleared before it runs, so a nested lock, unlock or close that it triggers
    // does not run it again.
    if (auto Action = std::exchange(OnNotice, nullptr))
        Action();
}

void TRecordingWindow::LockForm() {
    Locked = true;
    FJournal << FName + QStringLiteral(" lock");
    Notice();
}

void TRecordingWindow::UnLockForm() {
    Locked = false;
    FJournal << FName + QStringLiteral(" unlock");
    Notice();
}

void TRecordingWindow::RefreshOnMessage(int messCode) {
    FJournal << FName + QStringLiteral(" message ") + QString::number(messCode);
}

void TRecordingWindow::closeEvent(QCloseEvent* Event) {
    FJournal << FName + QStringLiteral(" close");
    Notice();
    TServerMessageDependingWindow::closeEvent(Event);
}

WindowsTest::WindowsTest() {
    App();
}

TGridWindow::TGridWindow(QWidget* Owner) : TSettingsDependingWindow(Owner), Grid(new TStringGrid(this)) {
    setWindowTitle(QStringLiteral("Account report"));
    resize(400, 300);
    Grid->setObjectName(QStringLiteral("ReportGrd"));
    Grid->setGeometry(0, 0, 400, 300);
    Grid->SetColCount(3);
    const int IDs[] = {11, 0, 12};
    for (int C = 0; C < 3; ++C) {
        Grid->SetObjects(C, 0, IDs[C]);
        Grid->SetCells(C, 0, QStringLiteral("Col %1").arg(IDs[C]));
        // Widths come out as 60, 70 and 80, so each column can be told apart by width as well as
        // by ID.
        Grid->SetColWidths(C, 60 + 10 * C);
    }
}

void WindowsTest::TearDown() {
    Pump();
}

void WindowsTest::SavePicture(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/windows");
    QDir().mkpath(Folder);
    const QImage Image = Widget->grab().toImage();
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    ASSERT_TRUE(Image.save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

void WindowsTest::Pump() {
    QApplication::processEvents();
    // processEvents alone does not deliver deferred deletes here, so they are sent explicitly; the
    // last pass handles whatever those deletions posted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
