// The end-to-end walk, preloaded into the real kelm-manager (LD_PRELOAD) by the walk test. When
// KELM_E2E_WALK names a table file it waits until the main window is online with the broker loaded,
// then runs the table: each row opens one window the way a manager does (a click, a menu item, a
// list choice) and closes it again; a "tabs" row shows every tab of a tab bar and every sub-page of
// each tab. It writes one line per row and per tab and page into KELM_E2E_WALK_REPORT/walk.txt,
// saves a picture of each (listed in order with the window's class in pictures.txt), and closes the
// main window at the end. The main window fills the screen; a tab or page whose shown buttons lie
// outside the window fails. What each window said (its labels, texts and options) goes into
// KELM_E2E_WALK_REPORT/texts.txt, one line per row. A window a row opens fails when its frame or
// any of its shown buttons lies outside the screen.
//
// Only Qt's own classes are used: the program is driven by object and class names, never by its
// code, so the walk sees what a manager sees.
//
// Table lines (fields split by '|', '#' starts a comment):
//   name | tab | opener | menu item | window class | close [| seconds]
//     tab          index of the main tab bar to show first, or -1
//     opener       click:<object>[@x,y]    a left click in the middle of the widget (or at x,y)
//                  rclick:<object>@x,y     a left click at x,y (selects), then the context menu there
//                  dblclick:<object>@x,y   a double click at x,y
//                  cell:<table>@col,row    a left click 10 pixels into a table's cell (row 0: the head),
//                                          where the cell's button lies
//                  action:<name>           the main window's action run (one no control carries)
//                  combo:<object>=<index>  the list's item chosen as the manager does
//                  tab:<tab bar>=<index>   the tab chosen
//                  type:<object>=<text>    the text typed into the edit (all of it replaced)
//                  shown:<class>           waits until a window of that class is open: the row works on
//                                          a window a row before kept open or asked for
//                  several openers joined by ';' run in turn; <object> may be <window>/<object>
//                  await:<file>            alone: the row waits for the file in the report folder
//                                          (another program writes it); nothing opens
//                  online                  alone: the row waits until the main window is online
//                                          with the broker loaded and usable; nothing opens
//                  copy                    alone: the line KELM_E2E_COPY_LINE is added to the copied
//                                          account's positions file KELM_E2E_COPY_FILE, and the row
//                                          waits until the peer's request log KELM_E2E_PEER_LOG holds
//                                          an opening (1066) of that account; then the row works on
//                                          the window a row before kept open, which must still take
//                                          input (it and its close button enabled)
//                  keys:<object>=<text>    alone: a click into the object and Ctrl+A, the text and Tab
//                                          typed, all made by the X server (XTEST)
//                  paste:<object>=<text>   alone: the text put on the clipboard, a click into the
//                                          object and Ctrl+A, its right-click menu and the menu's
//                                          Paste chosen, then Tab, all made by the X server (XTEST)
//                  logged:<code>=<text>    alone: the row waits until the last request of code in
//                                          the peer's request log KELM_E2E_PEER_LOG holds the text
//                  clicks:<object>=<n>,<gap>,<code>
//                                          alone: n presses in the middle of the object, each gap ms
//                                          after the one before, made by the X server (XTEST) as a
//                                          mouse makes them; the row waits until they all came and
//                                          fails unless the peer's request log KELM_E2E_PEER_LOG holds
//                                          exactly one request of code more than before them, or when
//                                          a window (other than a notice) opened meanwhile
//     menu item    the object name of the action to choose in the popup menu the opener shows (or empty)
//     window class the class the window that opens must be (or inherit); file:<suffix> for an
//                  export: a new file with that suffix in KELM_E2E_SAVE_FOLDER (the walk answers
//                  the save dialog there), nothing to close; visible:<object> or hidden:<object>
//                  for a change inside the main window: that widget shown (or not), nothing to close;
//                  rows:<table>=<n>: the table shows at least n rows, the first unlike the one the
//                  last rows row saw (a new page), the load sign gone; walk.txt notes that row
//     close        close (as the title bar's button), escape, click:<object> in the window, or keep
//                  (left open for the rows after it, which open windows from it); for a file
//                  dialog accept:<file name>, the file chosen in the report folder; for a save
//                  dialog the row works itself (the walk does not answer it): save:<folder>, the
//                  folder typed in and entered, listed, then the name the dialog offered confirmed
//                  there; in:<folder>, the row fails unless the dialog opened in it, then escape
//     seconds      how long the window may take to open and to close (10 by default); for await,
//                  online and copy rows how long they wait (120 by default)
//   tabs | <tab bar object> |
//     every enabled tab in turn, and in each every visible sub-page button (class TPageButton)

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "RealInput.h"

namespace {

struct TRow {
    QString Name;
    int Tab = -1;
    QString Opener;
    QString MenuItem;
    QString WindowClass;
    QString Close;
    int WaitMs = 0; // 0: the row kind's own
};

// One step: Start runs from a timer of its own (it may enter a modal loop and stay there), Done is
// polled until it holds or the step's time is up.
struct TStep {
    int Row = -1; // the table row the step belongs to; a failure skips the rest of the row
    std::function<void()> Start;
    std::function<bool()> Done;
    int TimeoutMs = 10000;
    QString Failure; // what is reported when the time is up
};

QWidget* MainWindow() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->objectName() == QLatin1String("MainForm"))
            return W;
    return nullptr;
}

// A widget below the main window by object name; "Window/Name" looks only inside the named window.
template <class T>
T* Named(const QString& Name) {
    QWidget* Main = MainWindow();
    if (!Main)
        return nullptr;
    if (Name.contains(QLatin1Char('/'))) {
        QWidget* Window = Main->findChild<QWidget*>(Name.section(QLatin1Char('/'), 0, 0));
        return Window ? Window->findChild<T*>(Name.section(QLatin1Char('/'), 1)) : nullptr;
    }
    return Main->findChild<T*>(Name);
}

// A press and a release at Pos, as the mouse gives them.
void Click(QWidget* W, Qt::MouseButton Button, Qt::KeyboardModifiers, QPoint Pos) {
    if (!W)
        return;
    QPointer<QWidget> Guard = W;
    const QPointF Global = W->mapToGlobal(QPointF(Pos));
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Pos), Global, Button, Button, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    if (!Guard)
        return;
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(Pos), Global, Button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

// The shown widget of that name in any window on screen ("Window/Name": in that window); a window
// closed before may linger hidden with the same names.
QWidget* Shown(const QString& Name) {
    const QString Window = Name.contains(QLatin1Char('/')) ? Name.section(QLatin1Char('/'), 0, 0) : QString();
    const QString Object = Name.section(QLatin1Char('/'), -1);
    for (QWidget* Top : QApplication::topLevelWidgets()) {
        if (!Top->isVisible())
            continue;
        QList<QWidget*> Windows = {Top};
        if (!Window.isEmpty())
            Windows = Top->objectName() == Window ? Windows : Top->findChildren<QWidget*>(Window);
        for (QWidget* In : Windows)
            for (QWidget* W : In->findChildren<QWidget*>(Object))
                if (W->isVisible())
                    return W;
    }
    return nullptr;
}

// The main window's busy indicator, shown or still waiting to appear: either way the tab bar and the
// page under it are locked.
bool BusyIndicator() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->inherits("TBrandedPreloader"))
            return true;
    return false;
}

// The requests of Code the peer's log holds.
int Requests(const QByteArray& Code) {
    QFile Log(qEnvironmentVariable("KELM_E2E_PEER_LOG"));
    if (!Log.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    int Count = 0;
    for (const QByteArray& L : Log.readAll().split('\n'))
        Count += L.startsWith(Code + " [") ? 1 : 0;
    return Count;
}

// The last request of Code the peer's log holds, or an empty text.
QByteArray LastRequest(const QByteArray& Code) {
    QFile Log(qEnvironmentVariable("KELM_E2E_PEER_LOG"));
    if (!Log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray Last;
    for (const QByteArray& L : Log.readAll().split('\n'))
        if (L.startsWith(Code + " ["))
            Last = L;
    return Last;
}

// The files the exports saved so far.
QStringList SavedFiles() {
    return QDir(qEnvironmentVariable("KELM_E2E_SAVE_FOLDER")).entryList(QDir::Files);
}

// The windows on screen besides the main window and popups.
QList<QWidget*> OpenWindows() {
    QList<QWidget*> Result;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->isVisible() && W->objectName() != QLatin1String("MainForm") && !qobject_cast<QMenu*>(W) &&
            W->windowType() != Qt::ToolTip && W->windowType() != Qt::Popup)
            Result << W;
    return Result;
}

// The desktop as the walk stands in for it: the console saves through Qt's own dialog and opens
// what it saved with the desktop's launcher (the walk test puts its own first on the search path).
// A save dialog gets the proposed file name in KELM_E2E_SAVE_FOLDER, as a manager would type it.
// A row works the save dialog itself (save: and in: rows): the walk leaves it alone meanwhile.
bool RowWorksTheSaveDialog = false;

void AnswerSaveDialogs() {
    const QString Folder = qEnvironmentVariable("KELM_E2E_SAVE_FOLDER");
    if (Folder.isEmpty() || RowWorksTheSaveDialog)
        return;
    for (QWidget* W : QApplication::topLevelWidgets()) {
        auto* Dialog = qobject_cast<QFileDialog*>(W);
        if (!Dialog || !Dialog->isVisible() || Dialog->acceptMode() != QFileDialog::AcceptSave ||
            Dialog->property("kelmAnswered").toBool())
            continue;
        Dialog->setProperty("kelmAnswered", true);
        auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QString Name = QFileInfo(Dialog->selectedFiles().value(0)).fileName();
        if (Name.isEmpty() && Edit)
            Name = QFileInfo(Edit->text()).fileName();
        const QString File = QDir(Folder).filePath(Name);
        Dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        if (Edit)
            Edit->setText(File);
        else
            Dialog->selectFile(File);
        QMetaObject::invokeMethod(Dialog, "accept", Qt::QueuedConnection);
    }
}

class TWalker : public QObject {
public:
    TWalker(QString TableFile, QString ReportFolder) : FFolder(std::move(ReportFolder)) {
        QDir().mkpath(FFolder);
        FReport.setFileName(QDir(FFolder).filePath(QStringLiteral("walk.txt")));
        FReport.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        QFile Table(TableFile);
        if (!Table.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Write(QStringLiteral("table fail cannot read ") + TableFile);
            return;
        }
        for (const QString& Raw : QString::fromUtf8(Table.readAll()).split(QLatin1Char('\n'))) {
            const QString Line = Raw.section(QLatin1Char('#'), 0, 0).trimmed();
            if (Line.isEmpty())
                continue;
            QStringList F = Line.split(QLatin1Char('|'));
            for (QString& Field : F)
                Field = Field.trimmed();
            while (F.size() < 7)
                F << QString();
            FRows.append(
                {F[0], F[1].isEmpty() ? -1 : F[1].toInt(), F[2], F[3], F[4], F[5], F[6].toInt() * 1000});
        }
        PlanStart();
        auto* Poll = new QTimer(this);
        connect(Poll, &QTimer::timeout, this, [this] { Tick(); });
        Poll->start(50);
        Next();
    }

private:
    void Write(const QString& Line) {
        QTextStream(&FReport) << Line << '\n';
        FReport.flush();
        // When each line was written: where a slow or stuck walk spent its time.
        QFile Times(QDir(FFolder).filePath(QStringLiteral("times.txt")));
        if (Times.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&Times) << FSince.elapsed() << " ms " << Line << '\n';
    }
    // The picture, and a line of pictures.txt naming it with the window's class, in the order taken,
    // so that a reviewer can go through them one by one.
    void Picture(QWidget* W, const QString& Name) {
        if (!W)
            return;
        const QString File = Name + QStringLiteral(".png");
        W->grab().save(QDir(FFolder).filePath(File));
        QFile List(QDir(FFolder).filePath(QStringLiteral("pictures.txt")));
        if (List.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&List) << QStringLiteral("%1 %2 %3 %4x%5")
                                      .arg(++FPictures, 3, 10, QLatin1Char('0'))
                                      .arg(File, QLatin1String(W->metaObject()->className()))
                                      .arg(W->width())
                                      .arg(W->height())
                               << '\n';
    }
    // The buttons of the main window a manager cannot reach: shown, yet (partly) outside the window.
    // A button inside a scrolled view is reached by scrolling and does not count.
    static QStringList ButtonsOutOfReach() {
        QStringList Result;
        QWidget* Main = MainWindow();
        if (!Main)
            return Result;
        const QRect Window = Main->rect();
        for (QAbstractButton* B : Main->findChildren<QAbstractButton*>()) {
            if (!B->isVisibleTo(Main) || B->window() != Main)
                continue;
            bool Scrolled = false;
            for (QWidget* P = B->parentWidget(); P && P != Main && !Scrolled; P = P->parentWidget())
                Scrolled = qobject_cast<QAbstractScrollArea*>(P) != nullptr;
            if (Scrolled)
                continue;
            const QRect R(B->mapTo(Main, QPoint(0, 0)), B->size());
            if (!Window.contains(R))
                Result << QStringLiteral("%1 (%2 at %3,%4 %5x%6)")
                              .arg(B->objectName().isEmpty() ? B->text() : B->objectName(),
                                   QLatin1String(B->metaObject()->className()))
                              .arg(R.x())
                              .arg(R.y())
                              .arg(R.width())
                              .arg(R.height());
        }
        return Result;
    }
    // What of a window lies outside the screen: its frame (caption, edges) and its shown buttons (the
    // program's own kinds among them), those in a scrolled view excepted. The screen is the whole
    // display: no window manager reserves a part of it in the walk.
    static QStringList OffScreen(QWidget* W) {
        QStringList Result;
        if (!W || !W->screen())
            return Result;
        const QRect Screen = W->screen()->geometry();
        const auto Where = [](const QRect& R) {
            return QStringLiteral("at %1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
        };
        if (!Screen.contains(W->frameGeometry()))
            Result << QStringLiteral("the frame ") + Where(W->frameGeometry());
        for (QWidget* B : W->findChildren<QWidget*>()) {
            if (!(qobject_cast<QAbstractButton*>(B) || B->inherits("TAdvCustomGlowButton") ||
                  B->inherits("TKELMButton")) ||
                !B->isVisibleTo(W) || B->window() != W)
                continue;
            bool Scrolled = false;
            for (QWidget* P = B->parentWidget(); P && P != W && !Scrolled; P = P->parentWidget())
                Scrolled = qobject_cast<QAbstractScrollArea*>(P) != nullptr;
            const QRect R(B->mapToGlobal(QPoint(0, 0)), B->size());
            if (!Scrolled && !Screen.contains(R))
                Result << QStringLiteral("%1 (%2) ")
                                  .arg(B->objectName().isEmpty() ? B->property("text").toString() : B->objectName(),
                                       QLatin1String(B->metaObject()->className())) +
                              Where(R);
        }
        return Result;
    }
    // The picture of a window the row opened, and a failure line when any of it lies off the screen.
    void PictureOnScreen(QWidget* W, const QString& Name) {
        Picture(W, Name);
        const QStringList Out = OffScreen(W);
        if (!Out.isEmpty())
            Write(Name + QStringLiteral(" fail outside the 1280x800 screen: ") + Out.join(QStringLiteral(", ")));
    }
    // The line of a tab or page: ok, or which buttons are out of reach.
    static QString ReachLine(const QString& What) {
        const QStringList Out = ButtonsOutOfReach();
        return Out.isEmpty() ? What + QStringLiteral(" ok")
                             : What + QStringLiteral(" fail buttons outside the window: ") +
                                   Out.join(QStringLiteral(", "));
    }
    // The main window fills the screen, as a manager keeps it.
    static void FillScreen() {
        QWidget* Main = MainWindow();
        if (!Main || !Main->screen())
            return;
        const QRect Screen = Main->screen()->availableGeometry();
        if (Main->frameGeometry() != Screen && Main->geometry() != Screen)
            Main->setGeometry(Screen);
    }
    // What the window shows: its labels and texts, its options with their state ("[x]" checked).
    void WriteTexts(QWidget* W, const QString& Name) {
        if (!W)
            return;
        QStringList Texts;
        for (QWidget* C : W->findChildren<QWidget*>()) {
            if (!C->isVisibleTo(W))
                continue;
            QString T;
            if (auto* L = qobject_cast<QLabel*>(C))
                T = L->text();
            else if (auto* E = qobject_cast<QPlainTextEdit*>(C))
                T = E->toPlainText();
            else if (auto* B = qobject_cast<QAbstractButton*>(C); B && B->isCheckable())
                T = (B->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + B->text();
            T = T.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QStringLiteral(" / ")).trimmed();
            if (!T.isEmpty())
                Texts << T;
        }
        QFile File(QDir(FFolder).filePath(QStringLiteral("texts.txt")));
        if (File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            QTextStream(&File) << Name << ": " << Texts.join(QStringLiteral(" | ")) << '\n';
    }

    // Online with the broker loaded: the sign-out item is enabled and the load sign is gone, for a
    // second in a row; Usable: and the window takes input (no window of its own has it disabled).
    static bool OnlineFor(QElapsedTimer& Since, bool Usable) {
        QWidget* Main = MainWindow();
        auto* Disconnect = Main ? Main->findChild<QAction*>(QStringLiteral("ADisconnect")) : nullptr;
        auto* Loading = Named<QWidget>(QStringLiteral("SmallRoundProgress"));
        auto* Window = qobject_cast<QMainWindow*>(Main);
        const bool Ready =
            Main && Main->isVisible() && Disconnect && Disconnect->isEnabled() && Loading &&
            !Loading->isVisible() &&
            (!Usable || (Window && Window->centralWidget() && Window->centralWidget()->isEnabled()));
        if (!Ready) {
            Since.invalidate();
            return false;
        }
        if (!Since.isValid())
            Since.start();
        return Since.elapsed() > 1000;
    }

    void PlanStart() {
        auto Since = std::make_shared<QElapsedTimer>();
        FSteps.append({-1, [] {},
                       [Since] {
                           FillScreen();
                           return OnlineFor(*Since, false);
                       },
                       120000, QStringLiteral("start fail the window did not come online with the broker")});
        for (int I = 0; I < FRows.size(); ++I)
            PlanRow(I);
        FSteps.append({-1, [this] {
                           Write(QStringLiteral("done"));
                           if (QWidget* Main = MainWindow())
                               Main->close();
                       },
                       [] { return true; }, 1000, QString()});
    }

    void PlanRow(int I) {
        const TRow& R = FRows[I];
        const QString Fail = R.Name + QStringLiteral(" fail ");
        if (R.Name == QLatin1String("tabs")) {
            FSteps.append({I, [] {}, [this, I, Bar = QString(FRows[I].Opener)] {
                               PlanTabs(I, Bar);
                               return true;
                           },
                           1000, QString()});
            return;
        }
        if (R.Tab >= 0) {
            AppendUnlocked(I);
            AppendShowTab(I, R.Tab, QString());
        }
        const int WaitMs = R.WaitMs > 0 ? R.WaitMs : 10000;
        if (R.Opener == QLatin1String("online")) {
            auto Since = std::make_shared<QElapsedTimer>();
            FSteps.append({I, [] {},
                           [this, I, Since] {
                               if (!OnlineFor(*Since, true))
                                   return false;
                               Picture(MainWindow(), FRows[I].Name);
                               return true;
                           },
                           R.WaitMs > 0 ? R.WaitMs : 120000,
                           Fail + QStringLiteral("the window is not online and usable")});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        if (R.Opener.startsWith(QLatin1String("await:"))) {
            FSteps.append(
                {I, [] {}, [File = QDir(FFolder).filePath(R.Opener.mid(6))] { return QFile::exists(File); },
                 R.WaitMs > 0 ? R.WaitMs : 120000, Fail + QStringLiteral("no file ") + R.Opener.mid(6)});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        if (R.Opener.startsWith(QLatin1String("clicks:"))) {
            PlanClicks(I);
            return;
        }
        if (R.Opener.startsWith(QLatin1String("keys:"))) {
            // A click into the field and the keys, made by the X server; the row ends once they
            // had time to arrive.
            const QString Object = R.Opener.mid(5).section(QLatin1Char('='), 0, 0);
            const QByteArray Text = R.Opener.section(QLatin1Char('='), 1).toLatin1() + '\t';
            auto Since = std::make_shared<QElapsedTimer>();
            FSteps.append({I,
                           [this, I, Object, Text, Since] {
                               Since->start();
                               QWidget* W = Shown(Object);
                               if (!W) {
                                   Write(FRows[I].Name + QStringLiteral(" fail no ") + Object);
                                   return;
                               }
                               const QPoint At = W->mapToGlobal(QPoint(12, W->height() / 2));
                               if (!RealClicks(At.x(), At.y(), 1, 0) || !RealKeys(Text.constData(), true))
                                   Write(FRows[I].Name +
                                         QStringLiteral(" fail the display makes no presses"));
                           },
                           [Since] { return Since->elapsed() > 1500; }, 10000, Fail});
            FSteps.append({I,
                           [this, I, Object] {
                               if (QWidget* W = Shown(Object)) {
                                   Picture(W->window(), FRows[I].Name);
                                   Write(FRows[I].Name + QStringLiteral(" typed ") +
                                         W->property("text").toString() + QStringLiteral(" hint ") +
                                         W->toolTip());
                               }
                           },
                           [] { return true; }, 1000, QString()});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        if (R.Opener.startsWith(QLatin1String("paste:"))) {
            PlanMenuPaste(I);
            return;
        }
        if (R.Opener.startsWith(QLatin1String("logged:"))) {
            const QByteArray Code = R.Opener.mid(7).section(QLatin1Char('='), 0, 0).toLatin1();
            const QByteArray Holds = R.Opener.section(QLatin1Char('='), 1).toLatin1();
            FSteps.append({I, [] {}, [Code, Holds] { return LastRequest(Code).contains(Holds); },
                           R.WaitMs > 0 ? R.WaitMs : 10000,
                           Fail + QStringLiteral("the last request ") + QString::fromLatin1(Code) +
                               QStringLiteral(" holds no ") + QString::fromLatin1(Holds)});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        const bool Copy = R.Opener == QLatin1String("copy");
        if (Copy) {
            const QString Line = qEnvironmentVariable("KELM_E2E_COPY_LINE");
            const QString Account = Line.section(QLatin1Char('|'), 0, 0).trimmed();
            FSteps.append({I,
                           [this, I, Line] {
                               QFile File(qEnvironmentVariable("KELM_E2E_COPY_FILE"));
                               if (Line.isEmpty() || !File.open(QIODevice::Append | QIODevice::Text))
                                   Write(FRows[I].Name +
                                         QStringLiteral(" fail cannot write the positions file"));
                               else
                                   File.write(Line.toUtf8() + '\n');
                           },
                           [Account] {
                               QFile Log(qEnvironmentVariable("KELM_E2E_PEER_LOG"));
                               if (Account.isEmpty() || !Log.open(QIODevice::ReadOnly | QIODevice::Text))
                                   return false;
                               const QByteArray Opening = "1066 [" + Account.toUtf8() + ',';
                               for (const QByteArray& L : Log.readAll().split('\n'))
                                   if (L.startsWith(Opening))
                                       return true;
                               return false;
                           },
                           R.WaitMs > 0 ? R.WaitMs : 120000,
                           Fail + QStringLiteral("no copy of account ") + Account +
                               QStringLiteral(" reached the server")});
        }
        // An export's save dialog is answered into KELM_E2E_SAVE_FOLDER: the row waits for the file.
        const bool SavesFile = R.WindowClass.startsWith(QLatin1String("file:"));
        auto SavedBefore = std::make_shared<QStringList>();
        if (SavesFile)
            FSteps.append({I, [SavedBefore] { *SavedBefore = SavedFiles(); }, [] { return true; }, 1000, QString()});
        if (WorksTheSaveDialog(R))
            FSteps.append({I, [] { RowWorksTheSaveDialog = true; }, [] { return true; }, 1000, QString()});
        // The opener, each of its parts a step of its own: the next runs once the events of the one
        // before (a page shown) have run, from the walk's own timer, never from a loop of its own.
        auto Before = std::make_shared<QSet<QWidget*>>();
        FSteps.append({I,
                       [Before] {
                           for (QWidget* W : OpenWindows())
                               Before->insert(W);
                       },
                       [] { return true; }, 1000, QString()});
        for (const QString& Opener : R.Opener.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            AppendUnlocked(I);
            // A window a row before asked for may open a while later (a file read once it rests):
            // the manager waits for it before acting in it.
            if (Opener.trimmed().startsWith(QLatin1String("shown:"))) {
                FSteps.append({I, [] {},
                               [Class = Opener.trimmed().mid(6).toLatin1()] {
                                   for (QWidget* W : OpenWindows())
                                       if (W->inherits(Class.constData()))
                                           return true;
                                   return false;
                               },
                               60000, Fail + QStringLiteral("no window of class ") + Opener.trimmed().mid(6) +
                                          QStringLiteral(" opened")});
                continue;
            }
            FSteps.append({I, [Opener = Opener.trimmed()] { OpenOne(Opener); }, [] { return true; }, 10000,
                           Fail + QStringLiteral("the opener did not return")});
        }
        if (!R.MenuItem.isEmpty()) {
            auto Menu = std::make_shared<QPointer<QMenu>>();
            auto Since = std::make_shared<QElapsedTimer>();
            const QString Last = R.Opener.section(QLatin1Char(';'), -1).trimmed();
            FSteps.append({I, [Since] { Since->start(); },
                           [this, Menu, Since, Last, Item = R.MenuItem] {
                               auto* Popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               if (Popup && Popup->isVisible())
                                   for (QAction* A : Popup->actions())
                                       if (A->objectName() == Item && A->isVisible() && A->isEnabled()) {
                                           *Menu = Popup;
                                           return true;
                                       }
                               // A grid busy with a rebuild ignores the click or has no row chosen
                               // yet: close what opened and click again (the parts before showed
                               // the page, which stays).
                               if (Since->elapsed() > 2000) {
                                   Since->restart();
                                   if (Popup)
                                       Popup->close();
                                   // Later, not from within this check (a menu runs its own loop).
                                   QTimer::singleShot(0, this, [Last] { OpenOne(Last); });
                               }
                               return false;
                           },
                           10000, Fail + QStringLiteral("no enabled menu item ") + R.MenuItem});
            FSteps.append({I, [this, I, Menu, Item = R.MenuItem] {
                               QMenu* Popup = Menu->data();
                               if (!Popup)
                                   return;
                               Picture(Popup, FRows[I].Name + QStringLiteral("-menu"));
                               for (QAction* A : Popup->actions())
                                   if (A->objectName() == Item) {
                                       Click(Popup, Qt::LeftButton, {},
                                                         Popup->actionGeometry(A).center());
                                       break;
                                   }
                           },
                           [] { return true; }, 1000, QString()});
        }
        if (SavesFile) {
            FSteps.append({I, [] {},
                           [SavedBefore, Suffix = R.WindowClass.mid(5)] {
                               for (const QString& F : SavedFiles())
                                   if (F.endsWith(Suffix) && !SavedBefore->contains(F))
                                       return true;
                               return false;
                           },
                           10000, Fail + QStringLiteral("no file ") + R.WindowClass.mid(5) + QStringLiteral(" saved")});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        // A view of the main window: the row passes once the widget is shown (or hidden).
        if (R.WindowClass.startsWith(QLatin1String("visible:")) ||
            R.WindowClass.startsWith(QLatin1String("hidden:"))) {
            const bool Visible = R.WindowClass.startsWith(QLatin1String("visible:"));
            const QString Object = R.WindowClass.section(QLatin1Char(':'), 1);
            FSteps.append(
                {I, [] {},
                 [this, I, Object, Visible] {
                     QWidget* W = Named<QWidget>(Object);
                     if (!W || W->isVisible() != Visible)
                         return false;
                     Picture(MainWindow(), FRows[I].Name);
                     return true;
                 },
                 R.WaitMs > 0 ? R.WaitMs : 10000,
                 Fail + Object + (Visible ? QStringLiteral(" not shown") : QStringLiteral(" still shown"))});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        if (R.WindowClass.startsWith(QLatin1String("rows:"))) {
            PlanRows(I);
            return;
        }
        // The window that opens, shown a moment, then closed.
        auto Window = std::make_shared<QPointer<QWidget>>();
        auto Seen = std::make_shared<QElapsedTimer>();
        auto Waiting = std::make_shared<QElapsedTimer>();
        const bool Shown = R.Opener.startsWith(QLatin1String("shown:")) || Copy;
        // A page just shown fills its grid on the next refresh round; a double click before that
        // finds no row, and the manager double-clicks again once the rows are there.
        const QString Again = R.MenuItem.isEmpty() ? R.Opener.section(QLatin1Char(';'), -1).trimmed() : QString();
        FSteps.append({I, [Waiting] { Waiting->start(); },
                       [Before, Window, Seen, Waiting, Shown, Again, Class = R.WindowClass] {
                           if (!*Window) {
                               for (QWidget* W : OpenWindows())
                                   if ((Shown || !Before->contains(W)) && W->inherits(Class.toLatin1().constData())) {
                                       *Window = W;
                                       Seen->start();
                                   }
                               if (!*Window && Again.startsWith(QLatin1String("dblclick:")) &&
                                   Waiting->elapsed() > 2000) {
                                   Waiting->restart();
                                   // Not from within this check: a window that opens modal would
                                   // hold the poll that runs it, and the walk would stand still.
                                   QTimer::singleShot(0, qApp, [Again] { OpenOne(Again); });
                               }
                               return false;
                           }
                           return Seen->elapsed() > 500;
                       },
                       WaitMs,
                       Fail + QStringLiteral("no window of class ") + R.WindowClass + QStringLiteral(" opened")});
        if (Copy) {
            // Someone else's order left the window as it was: it and its button still take input.
            const QString Button = R.Close.startsWith(QLatin1String("click:")) ? R.Close.mid(6) : QString();
            FSteps.append({I, [] {},
                           [Window, Button] {
                               QWidget* W = Window->data();
                               if (!W || !W->isVisible() || !W->isEnabled())
                                   return false;
                               auto* B = Button.isEmpty() ? nullptr : W->findChild<QWidget*>(Button);
                               return Button.isEmpty() || (B && B->isEnabled());
                           },
                           WaitMs, Fail + QStringLiteral("the window does not take input after the copy")});
        }
        if (WorksTheSaveDialog(R)) {
            PlanSaveDialog(I, Window);
            return;
        }
        if (R.Close == QLatin1String("keep")) {
            FSteps.append({I, [this, I, Window] {
                               if (QWidget* W = Window->data()) {
                                   PictureOnScreen(W, FRows[I].Name);
                                   WriteTexts(W, FRows[I].Name);
                               }
                           },
                           [] { return true; }, 1000, QString()});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        FSteps.append({I, [this, I, Window] {
                           QWidget* W = Window->data();
                           if (!W)
                               return;
                           PictureOnScreen(W, FRows[I].Name);
                           WriteTexts(W, FRows[I].Name);
                           Close(W, FRows[I].Close);
                       },
                       [Window] { return Window->isNull() || !(*Window)->isVisible(); }, WaitMs,
                       Fail + QStringLiteral("the window did not close")});
        AppendAlive(I, R.Name + QStringLiteral(" ok"));
    }

    static bool WorksTheSaveDialog(const TRow& R) {
        return R.Close.startsWith(QLatin1String("save:")) || R.Close.startsWith(QLatin1String("in:"));
    }

    // The text into the dialog's name field and the dialog's own Enter: a folder is entered, a name
    // chosen.
    static void EnterInDialog(QFileDialog* Dialog, const QString& Text) {
        if (auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            Edit->setText(Text);
        QMetaObject::invokeMethod(Dialog, "accept", Qt::QueuedConnection);
    }

    // A save dialog the row works itself, as a manager does (see the close field).
    void PlanSaveDialog(int I, const std::shared_ptr<QPointer<QWidget>>& Window) {
        const TRow& R = FRows[I];
        const QString Fail = R.Name + QStringLiteral(" fail ");
        const QString Folder = R.Close.section(QLatin1Char(':'), 1);
        const int WaitMs = R.WaitMs > 0 ? R.WaitMs : 10000;
        auto Dialog = [Window] { return qobject_cast<QFileDialog*>(Window->data()); };
        auto Closed = [Window] { return Window->isNull() || !(*Window)->isVisible(); };
        // The dialog is marked as answered before the walk answers others again, in one go: the
        // answerer's timer never sees it unmarked, whatever the row's own queued steps wait for.
        FSteps.append({I,
                       [Dialog] {
                           if (QFileDialog* D = Dialog())
                               D->setProperty("kelmAnswered", true);
                           RowWorksTheSaveDialog = false;
                       },
                       [] { return true; }, 1000, QString()});
        if (R.Close.startsWith(QLatin1String("in:"))) {
            FSteps.append({I,
                           [this, I, Dialog, Folder] {
                               QFileDialog* D = Dialog();
                               if (!D)
                                   return;
                               PictureOnScreen(D, FRows[I].Name);
                               if (QDir(D->directory()) != QDir(Folder))
                                   Write(FRows[I].Name + QStringLiteral(" fail the dialog opened in ") +
                                         D->directory().absolutePath());
                               Close(D, QStringLiteral("escape"));
                           },
                           Closed, WaitMs, Fail + QStringLiteral("the dialog did not close")});
            AppendAlive(I, R.Name + QStringLiteral(" ok"));
            return;
        }
        auto Listed = std::make_shared<bool>(false);
        auto Name = std::make_shared<QString>();
        FSteps.append({I,
                       [Dialog, Folder, Listed, Name] {
                           QFileDialog* D = Dialog();
                           if (!D)
                               return;
                           if (auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                               *Name = Edit->text();
                           if (auto* Model = D->findChild<QFileSystemModel*>())
                               QObject::connect(Model, &QFileSystemModel::directoryLoaded, D,
                                                [Listed, Folder](const QString& Path) {
                                                    *Listed = *Listed || QDir(Path) == QDir(Folder);
                                                });
                           EnterInDialog(D, Folder);
                       },
                       [Dialog, Folder, Listed] {
                           QFileDialog* D = Dialog();
                           return D && *Listed && QDir(D->directory()) == QDir(Folder);
                       },
                       WaitMs, Fail + QStringLiteral("the dialog did not list ") + Folder});
        FSteps.append({I,
                       [this, I, Dialog, Name] {
                           QFileDialog* D = Dialog();
                           if (!D)
                               return;
                           PictureOnScreen(D, FRows[I].Name);
                           EnterInDialog(D, *Name);
                       },
                       Closed, WaitMs, Fail + QStringLiteral("the dialog did not close")});
        AppendAlive(I, R.Name + QStringLiteral(" ok"));
    }

    // A rows row: a new page of at least n rows in the table, noted in walk.txt with its first row.
    void PlanRows(int I) {
        const TRow& R = FRows[I];
        const QString Table = R.WindowClass.mid(5).section(QLatin1Char('='), 0, 0);
        const int Count = R.WindowClass.section(QLatin1Char('='), 1).toInt();
        FSteps.append({I, [] {},
                       [this, I, Table, Count] {
                           auto* View = Named<QAbstractItemView>(Table);
                           auto* Loading = Named<QWidget>(QStringLiteral("SmallRoundProgress"));
                           if (!View || !View->model() || View->model()->rowCount() < Count ||
                               (Loading && Loading->isVisible()))
                               return false;
                           QStringList Cells;
                           for (int C = 0; C < View->model()->columnCount(); ++C)
                               Cells << View->model()->index(0, C).data().toString();
                           const QString First = Cells.join(QLatin1Char('|'));
                           if (First == FLastRows)
                               return false;
                           FLastRows = First;
                           Picture(MainWindow(), FRows[I].Name);
                           Write(
                               FRows[I].Name +
                               QStringLiteral(" rows %1 first %2").arg(View->model()->rowCount()).arg(First));
                           return true;
                       },
                       R.WaitMs > 0 ? R.WaitMs : 30000,
                       R.Name + QStringLiteral(" fail no new page of %1 rows in ").arg(Count) + Table});
        AppendAlive(I, R.Name + QStringLiteral(" ok"));
    }

    // A paste row: the text pasted from the field's right-click menu with real presses, the field
    // left with Tab; the row notes what the field then shows and says.
    void PlanMenuPaste(int I) {
        const TRow& R = FRows[I];
        const QString Fail = R.Name + QStringLiteral(" fail ");
        const QString Object = R.Opener.mid(6).section(QLatin1Char('='), 0, 0);
        const QString Text = R.Opener.section(QLatin1Char('='), 1);
        const auto Menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        FSteps.append({I,
                       [this, I, Object, Text] {
                           QWidget* W = Shown(Object);
                           if (!W) {
                               Write(FRows[I].Name + QStringLiteral(" fail no ") + Object);
                               return;
                           }
                           QApplication::clipboard()->setText(Text);
                           const QPoint At = W->mapToGlobal(QPoint(12, W->height() / 2));
                           if (!RealClicks(At.x(), At.y(), 1, 0) || !RealKeys("", true) ||
                               !RealRightClick(At.x(), At.y()))
                               Write(FRows[I].Name + QStringLiteral(" fail the display makes no presses"));
                       },
                       [Menu] { return Menu() && Menu()->isVisible(); }, 10000,
                       Fail + QStringLiteral("no menu")});
        FSteps.append({I,
                       [Menu] {
                           QMenu* M = Menu();
                           for (QAction* A : M ? M->actions() : QList<QAction*>())
                               if (A->objectName() == QLatin1String("edit-paste")) {
                                   const QPoint At = M->mapToGlobal(M->actionGeometry(A).center());
                                   RealClicks(At.x(), At.y(), 1, 0);
                               }
                       },
                       [Menu] { return !Menu(); }, 10000, Fail + QStringLiteral("the menu stays")});
        auto Since = std::make_shared<QElapsedTimer>();
        FSteps.append({I,
                       [Since] {
                           Since->start();
                           RealKeys("\t", false);
                       },
                       [Since] { return Since->elapsed() > 1500; }, 10000, Fail});
        FSteps.append({I,
                       [this, I, Object] {
                           if (QWidget* W = Shown(Object)) {
                               Picture(W->window(), FRows[I].Name);
                               Write(FRows[I].Name + QStringLiteral(" pasted ") +
                                     W->property("text").toString() + QStringLiteral(" hint ") +
                                     W->toolTip());
                           }
                       },
                       [] { return true; }, 1000, QString()});
        AppendAlive(I, R.Name + QStringLiteral(" ok"));
    }

    // A clicks row: real presses, then what reached the server and what opened.
    void PlanClicks(int I) {
        const TRow& R = FRows[I];
        const QString Fail = R.Name + QStringLiteral(" fail ");
        const QString Object = R.Opener.mid(7).section(QLatin1Char('='), 0, 0);
        const QStringList Args = R.Opener.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        const int Count = Args.value(0).toInt();
        const int Gap = Args.value(1).toInt();
        const QByteArray Code = Args.value(2).trimmed().toLatin1();
        auto Before = std::make_shared<int>(0);
        auto Windows = std::make_shared<QSet<QWidget*>>();
        auto Since = std::make_shared<QElapsedTimer>();
        FSteps.append({I,
                       [this, I, Object, Count, Gap, Code, Before, Windows, Since] {
                           *Before = Requests(Code);
                           for (QWidget* W : OpenWindows())
                               Windows->insert(W);
                           Since->start();
                           QWidget* W = Shown(Object);
                           if (!W || !W->isEnabled()) {
                               // What the window says is wrong: its inputs' hints.
                               QStringList Hints;
                               for (QWidget* In : W ? W->window()->findChildren<QWidget*>() : QList<QWidget*>())
                                   if (In->isVisible() && !In->toolTip().isEmpty())
                                       Hints << In->objectName() + QStringLiteral(": ") + In->toolTip();
                               Write(FRows[I].Name + QStringLiteral(" fail no usable ") + Object + QStringLiteral(" (") +
                                     Hints.join(QStringLiteral("; ")) + QLatin1Char(')'));
                               return;
                           }
                           Picture(W->window(), FRows[I].Name + QStringLiteral("-before"));
                           const QPoint At = W->mapToGlobal(W->rect().center());
                           if (!RealClicks(At.x(), At.y(), Count, Gap))
                               Write(FRows[I].Name + QStringLiteral(" fail the display makes no presses"));
                       },
                       [Since, Count, Gap, Before, Code] {
                           return Since->elapsed() > Count * Gap + 1500 && Requests(Code) > *Before;
                       },
                       R.WaitMs > 0 ? R.WaitMs : 10000, Fail + QStringLiteral("no request ") + QString::fromLatin1(Code)});
        FSteps.append({I,
                       [this, I, Code, Before, Windows] {
                           const int Sent = Requests(Code) - *Before;
                           if (Sent != 1)
                               Write(FRows[I].Name + QStringLiteral(" fail %1 requests %2 sent by one click sequence")
                                                         .arg(Sent)
                                                         .arg(QString::fromLatin1(Code)));
                           for (QWidget* W : OpenWindows())
                               if (!Windows->contains(W) && !W->inherits("TSystemMessageForm"))
                                   Write(FRows[I].Name + QStringLiteral(" fail a press opened ") +
                                         QLatin1String(W->metaObject()->className()));
                           Picture(MainWindow(), FRows[I].Name);
                       },
                       [] { return true; }, 1000, QString()});
        AppendAlive(I, R.Name + QStringLiteral(" ok"));
    }

    // After a step of the row: the main window is still there and shown.
    void AppendAlive(int I, const QString& Line) {
        auto Since = std::make_shared<QElapsedTimer>();
        FSteps.append({I, [Since] { Since->start(); },
                       [this, Since, Line] {
                           QWidget* Main = MainWindow();
                           if (!Main || !Main->isVisible() || Since->elapsed() < 300)
                               return false;
                           Write(Line);
                           return true;
                       },
                       5000, FRows.value(I).Name + QStringLiteral(" fail the main window is gone")});
        // A download a window started (a report for a period chosen) locks the page under its busy
        // indicator; the manager waits for it to end before the next row, and so does the walk.
        FSteps.append({I, [] {}, [] { return !BusyIndicator(); }, 60000,
                       FRows.value(I).Name + QStringLiteral(" fail the busy indicator stays")});
    }

    // Before a tab is chosen or a control pressed: while the busy indicator stands (or is about to
    // appear) the tab bar and the page are locked and take no click; the manager waits for it to
    // go, and so does the walk (a load that does not end closes it with its own retry notice).
    void AppendUnlocked(int I) {
        FSteps.append({I, [] {}, [] { return !BusyIndicator(); }, 120000,
                       FRows.value(I).Name + QStringLiteral(" fail the busy indicator stays")});
    }

    void AppendShowTab(int I, int Tab, const QString& Line, int At = -1) {
        TStep Step{I,
                   [Tab] {
                       if (auto* Bar = Named<QTabBar>(QStringLiteral("BookmarksTabSet")))
                           Bar->setCurrentIndex(Tab);
                   },
                   [this, Tab, Line, Since = std::make_shared<QElapsedTimer>()] {
                       auto* Bar = Named<QTabBar>(QStringLiteral("BookmarksTabSet"));
                       if (!Bar || Bar->currentIndex() != Tab)
                           return false;
                       if (!Since->isValid())
                           Since->start();
                       if (Since->elapsed() < 700)
                           return false;
                       if (!Line.isEmpty()) {
                           Picture(MainWindow(), QStringLiteral("tab-%1").arg(Tab));
                           Write(ReachLine(Line));
                       }
                       return true;
                   },
                   10000, QStringLiteral("tab %1 fail it was not shown").arg(Tab)};
        if (At < 0)
            FSteps.append(Step);
        else
            FSteps.insert(At, Step);
    }

    // Every enabled tab of the bar, and after each its sub-page buttons; planned when the row is
    // reached, as the pages a tab shows depend on the manager's rights.
    void PlanTabs(int I, const QString& BarName) {
        auto* Bar = Named<QTabBar>(BarName);
        if (!Bar) {
            Write(FRows[I].Name + QStringLiteral(" fail no tab bar ") + BarName);
            return;
        }
        int At = FCurrent + 1;
        for (int Tab = 0; Tab < Bar->count(); ++Tab) {
            if (!Bar->isTabEnabled(Tab) || !Bar->isTabVisible(Tab))
                continue;
            AppendShowTab(I, Tab, QStringLiteral("tab %1").arg(Tab), At++);
            // The sub-pages, found once the tab is shown.
            FSteps.insert(At++, {I, [] {},
                                 [this, I, Tab] {
                                     PlanPages(I, Tab);
                                     return true;
                                 },
                                 1000, QString()});
        }
    }

    void PlanPages(int I, int Tab) {
        QWidget* Main = MainWindow();
        if (!Main)
            return;
        int At = FCurrent + 1;
        for (QWidget* W : Main->findChildren<QWidget*>()) {
            if (!W->inherits("TPageButton") || !W->isVisibleTo(Main) || W->objectName().isEmpty())
                continue;
            const QString Name = W->objectName();
            QPointer<QWidget> Button = W;
            FSteps.insert(At++, {I,
                                 [Button] {
                                     if (Button)
                                         Click(Button, Qt::LeftButton, {}, Button->rect().center());
                                 },
                                 [this, Tab, Name, Since = std::make_shared<QElapsedTimer>()] {
                                     if (!Since->isValid())
                                         Since->start();
                                     QWidget* Main = MainWindow();
                                     if (!Main || !Main->isVisible() || Since->elapsed() < 500)
                                         return false;
                                     // The page's list as it arrives: the load sign gone (or 3 s).
                                     auto* Loading = Named<QWidget>(QStringLiteral("SmallRoundProgress"));
                                     if (Loading && Loading->isVisible() && Since->elapsed() < 3000)
                                         return false;
                                     Picture(Main, QStringLiteral("tab-%1-%2").arg(Tab).arg(Name));
                                     Write(ReachLine(QStringLiteral("page %1").arg(Name)));
                                     return true;
                                 },
                                 5000, QStringLiteral("page %1 fail the main window is gone").arg(Name)});
        }
    }

    static void OpenOne(const QString& Opener) {
        const QString Kind = Opener.section(QLatin1Char(':'), 0, 0);
        const QString What = Opener.section(QLatin1Char(':'), 1);
        if (Kind == QLatin1String("tab")) {
            if (auto* Bar = Named<QTabBar>(What.section(QLatin1Char('='), 0, 0)))
                Bar->setCurrentIndex(What.section(QLatin1Char('='), 1).toInt());
        } else if (Kind == QLatin1String("click")) {
            const QStringList XY = What.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
            if (auto* W = Named<QWidget>(What.section(QLatin1Char('@'), 0, 0)))
                Click(W, Qt::LeftButton, {},
                      XY.size() == 2 ? QPoint(XY[0].toInt(), XY[1].toInt()) : W->rect().center());
        } else if (Kind == QLatin1String("rclick")) {
            const QString Name = What.section(QLatin1Char('@'), 0, 0);
            const QStringList XY = What.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
            QWidget* W = Named<QWidget>(Name);
            if (!W || XY.size() != 2)
                return;
            if (auto* Area = qobject_cast<QAbstractScrollArea*>(W))
                W = Area->viewport();
            const QPoint At(XY[0].toInt(), XY[1].toInt());
            Click(W, Qt::LeftButton, {}, At);
            QContextMenuEvent Event(QContextMenuEvent::Mouse, At, W->mapToGlobal(At));
            QApplication::sendEvent(W, &Event);
        } else if (Kind == QLatin1String("cell")) {
            auto* View = Named<QAbstractItemView>(What.section(QLatin1Char('@'), 0, 0));
            const QStringList CR = What.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
            if (!View || !View->model() || CR.size() != 2)
                return;
            const QModelIndex Index = View->model()->index(CR[1].toInt() - 1, CR[0].toInt());
            View->scrollTo(Index);
            const QRect Rect = View->visualRect(Index);
            Click(View->viewport(), Qt::LeftButton, {}, QPoint(Rect.left() + 10, Rect.center().y()));
        } else if (Kind == QLatin1String("dblclick")) {
            const QString Name = What.section(QLatin1Char('@'), 0, 0);
            const QStringList XY = What.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
            QWidget* W = Named<QWidget>(Name);
            if (!W || XY.size() != 2)
                return;
            if (auto* Area = qobject_cast<QAbstractScrollArea*>(W))
                W = Area->viewport();
            const QPoint At(XY[0].toInt(), XY[1].toInt());
            Click(W, Qt::LeftButton, {}, At);
            QPointer<QWidget> Guard = W;
            const QPointF Global = W->mapToGlobal(QPointF(At));
            QMouseEvent Double(QEvent::MouseButtonDblClick, QPointF(At), Global, Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(W, &Double);
            if (Guard) {
                QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At), Global, Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QApplication::sendEvent(W, &Release);
            }
        } else if (Kind == QLatin1String("type")) {
            QWidget* W = Shown(What.section(QLatin1Char('='), 0, 0));
            auto* Edit = qobject_cast<QLineEdit*>(W);
            if (!Edit && W)
                Edit = W->findChild<QLineEdit*>();
            if (!Edit)
                return;
            Edit->setFocus();
            Edit->selectAll();
            // Each character as its key gives it (a key filter reads the key, not only the text).
            for (const QChar C : What.section(QLatin1Char('='), 1)) {
                const int Key = C.toUpper().unicode();
                const Qt::KeyboardModifiers Shift = C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
                QKeyEvent Press(QEvent::KeyPress, Key, Shift, QString(C));
                QApplication::sendEvent(Edit, &Press);
                QKeyEvent Release(QEvent::KeyRelease, Key, Shift, QString(C));
                QApplication::sendEvent(Edit, &Release);
            }
        } else if (Kind == QLatin1String("action")) {
            // An action of the main window no control carries, run as the program runs it.
            if (QWidget* Main = MainWindow())
                for (QAction* A : Main->findChildren<QAction*>(What))
                    if (!A->menu()) {
                        A->trigger();
                        break;
                    }
        } else if (Kind == QLatin1String("combo")) {
            auto* Combo = Named<QComboBox>(What.section(QLatin1Char('='), 0, 0));
            const int Index = What.section(QLatin1Char('='), 1).toInt();
            if (!Combo)
                return;
            // As a choice from the open list: the index changes, then the list reports it.
            Combo->setCurrentIndex(Index);
            QMetaObject::invokeMethod(Combo, "activated", Qt::DirectConnection, Q_ARG(int, Index));
        }
    }

    void Close(QWidget* W, const QString& How) {
        if (How.startsWith(QLatin1String("accept:"))) {
            if (auto* Dialog = qobject_cast<QFileDialog*>(W)) {
                // Typed into the name field as a manager does: selectFile leaves that field alone
                // while it has the focus, and the folder's listing may not be there to select from.
                const QString File = QDir(FFolder).filePath(How.mid(7));
                if (auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    Edit->setText(File);
                else
                    Dialog->selectFile(File);
                QMetaObject::invokeMethod(Dialog, "accept", Qt::QueuedConnection);
            }
        } else if (How.startsWith(QLatin1String("click:"))) {
            if (auto* B = W->findChild<QWidget*>(How.mid(6)))
                Click(B, Qt::LeftButton, {}, B->rect().center());
        } else if (How == QLatin1String("escape")) {
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(W, &Press);
            QApplication::sendEvent(W, &Release);
        } else {
            W->close();
        }
    }

    void Next() {
        ++FCurrent;
        if (FCurrent >= FSteps.size())
            return;
        FClock.restart();
        FStarted = false;
        const int Index = FCurrent;
        QTimer::singleShot(0, this, [this, Index] {
            FStarted = FStarted || Index == FCurrent;
            if (Index < FSteps.size()) {
                auto Start = FSteps[Index].Start; // a copy: the list may grow while it runs
                Start();
            }
        });
    }

    void Tick() {
        if (FCurrent < 0 || FCurrent >= FSteps.size() || !FStarted)
            return;
        // A copy: a step may plan more steps, and the list may move while it runs.
        const auto Done = FSteps[FCurrent].Done;
        if (Done()) {
            Next();
            return;
        }
        if (FClock.elapsed() <= FSteps[FCurrent].TimeoutMs)
            return;
        const int Row = FSteps[FCurrent].Row;
        // What was on screen, to tell a window that did not open from one that was not recognised.
        QStringList Shown;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W->isVisible())
                Shown << QStringLiteral("%1 %2 0x%3")
                             .arg(QLatin1String(W->metaObject()->className()), W->objectName())
                             .arg(int(W->windowFlags()), 0, 16);
        Write(FSteps[FCurrent].Failure + QStringLiteral(" (on screen: ") + Shown.join(QStringLiteral(", ")) +
              QLatin1Char(')'));
        // Whatever the row left open goes, and the walk goes on with the next row. Closed from the
        // event loop, not from this poll: a window that asks a question on closing runs its own loop.
        QTimer::singleShot(0, this, [] {
            for (QWidget* W : OpenWindows())
                W->close();
            if (QWidget* Popup = QApplication::activePopupWidget())
                Popup->close();
            // A row that failed before it took its save dialog gives the answering back.
            RowWorksTheSaveDialog = false;
        });
        if (Row < 0) {
            FCurrent = FSteps.size() - 2; // the closing step
        } else {
            while (FCurrent + 1 < FSteps.size() && FSteps[FCurrent + 1].Row == Row)
                ++FCurrent;
        }
        Next();
    }

    QString FFolder;
    QFile FReport;
    QList<TRow> FRows;
    QList<TStep> FSteps;
    int FCurrent = -1;
    int FPictures = 0;
    QString FLastRows; // the first row the last rows row saw
    bool FStarted = false;
    QElapsedTimer FClock;
    QElapsedTimer FSince = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
};

void StartWalker() {
    const QString Table = qEnvironmentVariable("KELM_E2E_WALK");
    if (Table.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The file dialogs as Qt's own widgets, which the walk can fill in.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto* Saves = new QTimer(QCoreApplication::instance());
    QObject::connect(Saves, &QTimer::timeout, Saves, [] { AnswerSaveDialogs(); });
    Saves->start(50);
    auto* Walker = new TWalker(Table, qEnvironmentVariable("KELM_E2E_WALK_REPORT", QDir::tempPath()));
    Walker->setParent(QCoreApplication::instance());
}

// Called while the application object is being built: the walk starts from its event loop.
void Schedule() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { StartWalker(); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Schedule)
