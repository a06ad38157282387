// The console's save, open and folder dialogs as the desktop shows them: a folder holding a pipe
// (whose reading never ends) and a file whose contents would name it otherwise is listed at once,
// nothing of its files is read, and the program goes on meanwhile; each dialog starts in the folder
// asked for, else in the last folder, else at home, never where a dialog of an earlier run went.

#include "platform/Desktop.h"
#include "platform/FileDialogProbe.h"
#include "platform/UnreadableFolder.h"

#include "TestPaths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace FileDialogProbe;

QApplication& App() {
    static int Argc = 1;
    static char Name[] = "file_dialogs_test";
    static char* Argv[] = {Name, nullptr};
    static QApplication* Instance = new QApplication(Argc, Argv);
    return *Instance;
}

void SavePicture(QWidget& Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/platform");
    QDir().mkpath(Folder);
    EXPECT_TRUE(Widget.grab().toImage().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")))
        << Name.toStdString();
}

enum TKind { dkSave, dkOpen, dkFolder };

const char* KindName(TKind Kind) {
    return Kind == dkSave ? "save" : Kind == dkOpen ? "open" : "folder";
}

class FileDialogsTest : public ::testing::Test {
protected:
    FileDialogsTest() {
        App();
        Desktop::SetShell(nullptr);
        Desktop::SetLastFolder(QString());
    }
    ~FileDialogsTest() override { Desktop::SetLastFolder(QString()); }

    // Shows the dialog of that kind through the console's routine; While runs in its loop once it is
    // shown (with the dialog), and the dialog is closed after it unless While did. The chosen path.
    static QString Show(TKind Kind, const QString& Folder, const std::function<void(QFileDialog&)>& While) {
        QString Chosen;
        EXPECT_TRUE(FileDialogProbe::With(
            [&] {
                if (Kind == dkSave)
                    Chosen =
                        Desktop::SaveFileName(nullptr, QString(), QStringLiteral("report.html"), QString());
                else if (Kind == dkOpen)
                    Chosen = Desktop::OpenFileName(nullptr, QString(), Folder, QString());
                else
                    Chosen = Desktop::FolderName(nullptr, QString(), Folder);
            },
            While))
            << "no dialog showed, or it had to be closed by force";
        return Chosen;
    }

    TOwnSettings Settings;
};

// Each kind of dialog, opened on the folder: it lists the pipe and the file by their names, reads
// none of them, and the program's timers run on while it is open and after it closed.
TEST_F(FileDialogsTest, AFolderOfFilesThatCannotBeReadListsAtOnceAndNothingWaits) {
    for (TKind Kind : {dkSave, dkOpen, dkFolder}) {
        SCOPED_TRACE(KindName(Kind));
        TUnreadableFolder Folder;
        ASSERT_TRUE(Folder.Made());
        Desktop::SetLastFolder(Folder.Path());
        int Ticks = 0;
        QTimer Clock;
        QObject::connect(&Clock, &QTimer::timeout, [&] { ++Ticks; });
        Clock.start(10);
        QStringList Names;
        int TicksOpen = 0;
        QString NotesKind;
        QString Started;
        Show(Kind, QString(), [&](QFileDialog& Dialog) {
            Started = Dialog.directory().absolutePath();
            Wait([&] {
                Names = Listed(Dialog, Folder.Path());
                return Names.contains(QStringLiteral("pipe")) && Names.contains(QStringLiteral("notes"));
            });
            // As the views do: every row's kind and icon.
            if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
                const QModelIndex Root = Model->index(Folder.Path());
                for (int R = 0; R < Model->rowCount(Root); ++R) {
                    Model->data(Model->index(R, 0, Root), Qt::DecorationRole);
                    Model->data(Model->index(R, 2, Root), Qt::DisplayRole);
                }
            }
            NotesKind = KindShown(Dialog, Folder.FilePath(QStringLiteral("notes")));
            const int Before = Ticks;
            Wait([&] { return Ticks >= Before + 10; }, 3000);
            TicksOpen = Ticks - Before;
        });
        EXPECT_EQ(Started.toStdString(), QDir(Folder.Path()).absolutePath().toStdString());
        EXPECT_TRUE(Names.contains(QStringLiteral("pipe"))) << Names.join(u',').toStdString();
        EXPECT_TRUE(Names.contains(QStringLiteral("notes"))) << Names.join(u',').toStdString();
        EXPECT_GE(TicksOpen, 10) << "the program stood still while the dialog was open";
        EXPECT_FALSE(NotesKind.contains(QStringLiteral("PNG"), Qt::CaseInsensitive))
            << NotesKind.toStdString();
        const QStringList Opened = Folder.FilesOpened();
        EXPECT_TRUE(Opened.isEmpty()) << "opened to name them: " << Opened.join(u',').toStdString();
        EXPECT_FALSE(Folder.Rescued()) << "a reader waited on the pipe";
        const int After = Ticks;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        Wait([&] { return Ticks > After; }, 2000);
        EXPECT_GT(Ticks, After) << "the program stood still after the dialog closed";
    }
}

// Where each dialog starts: the folder asked for, else the last folder while it is there, else the
// home folder; never the folder a dialog of this or an earlier run went to (an unwritable one, say).
TEST_F(FileDialogsTest, EachDialogStartsInTheFolderAskedForElseTheLastElseAtHome) {
    QTemporaryDir Asked, Last, Visited;
    // A dialog that went to another folder and was cancelled there: the desktop's own memory.
    Show(dkOpen, Visited.path(), [](QFileDialog&) {});
    const QString Gone = Last.filePath(QStringLiteral("gone"));
    const struct {
        const char* Name;
        TKind Kind;
        QString Folder, LastFolder, Starts;
    } Cases[] = {
        {"save, no last folder", dkSave, {}, {}, QDir::homePath()},
        {"save, the last folder", dkSave, {}, Last.path(), Last.path()},
        {"open, a folder asked for", dkOpen, Asked.path(), Last.path(), Asked.path()},
        {"open, the last folder", dkOpen, {}, Last.path(), Last.path()},
        {"open, the last folder gone", dkOpen, {}, Gone, QDir::homePath()},
        {"folder, the last folder", dkFolder, {}, Last.path(), Last.path()},
        {"folder, none", dkFolder, {}, {}, QDir::homePath()},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Desktop::SetLastFolder(C.LastFolder);
        QString Started, Name;
        Show(C.Kind, C.Folder, [&](QFileDialog& Dialog) {
            Started = Dialog.directory().absolutePath();
            if (auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                Name = Edit->text();
        });
        EXPECT_EQ(Started.toStdString(), QDir(C.Starts).absolutePath().toStdString());
        if (C.Kind == dkSave) {
            EXPECT_EQ(Name.toStdString(), "report.html");
        }
    }
}

// A name typed and confirmed is the path chosen, in the folder shown; nothing is remembered by the
// choice alone: only a file written or read makes its folder the last one.
TEST_F(FileDialogsTest, TheTypedNameIsChosenAndOnlyAFileUsedIsRemembered) {
    QTemporaryDir Last;
    Desktop::SetLastFolder(Last.path());
    TUnreadableFolder Other;
    ASSERT_TRUE(Other.Made());
    const QString Chosen = Show(dkSave, QString(), [&](QFileDialog& Dialog) {
        // Into the other folder by its path, then the name.
        Enter(Dialog, Other.Path());
        ASSERT_TRUE(Wait([&] { return Listed(Dialog, Other.Path()).contains(QStringLiteral("pipe")); }))
            << Dialog.directory().absolutePath().toStdString();
        EXPECT_EQ(Dialog.directory().absolutePath().toStdString(),
                  QDir(Other.Path()).absolutePath().toStdString());
        Enter(Dialog, QStringLiteral("month"));
    });
    EXPECT_EQ(Chosen.toStdString(), Other.FilePath(QStringLiteral("month")).toStdString());
    EXPECT_TRUE(Other.FilesOpened().isEmpty());
    EXPECT_EQ(Desktop::LastFolder().toStdString(), Last.path().toStdString()) << "a name only chosen";
    Desktop::FileUsed(Chosen);
    EXPECT_EQ(QDir(Desktop::LastFolder()), QDir(Other.Path()));
    Desktop::FolderUsed(Last.path());
    EXPECT_EQ(QDir(Desktop::LastFolder()), QDir(Last.path()));
}

// What a dialog cannot take is said under the name, never left to a button that does nothing: a
// pipe typed by name and confirmed keeps the dialog open and names it a pipe; a name longer than
// the system takes says so while the button is greyed, and the reason goes once the name fits.
TEST_F(FileDialogsTest, WhatADialogCannotTakeIsToldWithItsReason) {
    TUnreadableFolder Other;
    ASSERT_TRUE(Other.Made());
    auto Reason = [](QFileDialog& Dialog) {
        auto* Label = Dialog.findChild<QLabel*>(QStringLiteral("ReasonLbl"));
        return Label && !Label->isHidden() ? Label->text() : QString();
    };
    const QString Opened = Show(dkOpen, Other.Path(), [&](QFileDialog& Dialog) {
        ASSERT_TRUE(Wait([&] { return Listed(Dialog, Other.Path()).contains(QStringLiteral("pipe")); }));
        Enter(Dialog, QStringLiteral("pipe"));
        QApplication::processEvents();
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Reason(Dialog), QStringLiteral("pipe is a named pipe, not a file: it cannot be opened."));
        SavePicture(Dialog, QStringLiteral("file-dialog-pipe-refused"));
    });
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Other.FilesOpened().isEmpty());

    Show(dkSave, Other.Path(), [&](QFileDialog& Dialog) {
        auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* Buttons = Dialog.findChild<QDialogButtonBox*>();
        ASSERT_TRUE(Edit && Buttons);
        Edit->setText(QString(297, QLatin1Char('a')) + QStringLiteral(".csv"));
        QApplication::processEvents();
        EXPECT_FALSE(Buttons->button(QDialogButtonBox::Save)->isEnabled());
        EXPECT_EQ(Reason(Dialog),
                  QStringLiteral("The name is 301 bytes long; the system takes at most 255 for one file."));
        SavePicture(Dialog, QStringLiteral("file-dialog-name-too-long"));
        Edit->setText(QStringLiteral("month.csv"));
        QApplication::processEvents();
        EXPECT_TRUE(Buttons->button(QDialogButtonBox::Save)->isEnabled());
        EXPECT_TRUE(Reason(Dialog).isEmpty());
    });
}

// A name typed key by key, as a manager types it, into the open dialog of a CSV import, the name
// of a pipe: the refusal is told on its line, the name field's list of matching names is closed
// so that the line is read, and the files' type stays the import's.
TEST_F(FileDialogsTest, ATypedNameRefusedLeavesItsReasonInViewAndTheFilesTypeAsItWas) {
    QTemporaryDir Folder;
    ASSERT_TRUE(::mkfifo(QFile::encodeName(Folder.filePath(QStringLiteral("symbols.csv"))).constData(), 0600) == 0);
    QFile Old(Folder.filePath(QStringLiteral("symbols-old.csv")));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly) && Old.write("Symbol\n") > 0);
    Old.close();
    const QString Filter = QStringLiteral("CSV (*.csv *.CSV)");
    QString Chosen;
    ASSERT_TRUE(FileDialogProbe::With(
        [&] { Chosen = Desktop::OpenFileName(nullptr, QString(), Folder.path(), Filter); },
        [&](QFileDialog& Dialog) {
            ASSERT_TRUE(Wait([&] { return Listed(Dialog, Folder.path()).contains(QStringLiteral("symbols-old.csv")); }));
            auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* Types = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* Reason = Dialog.findChild<QLabel*>(QStringLiteral("ReasonLbl"));
            ASSERT_TRUE(Edit && Types && Reason);
            Dialog.activateWindow();
            QApplication::setActiveWindow(&Dialog);
            Edit->setFocus();
            QWindow* Handle = Dialog.windowHandle();
            for (const QChar C : QStringLiteral("symbols.csv"))
                QTest::sendKeyEvent(QTest::Click, Handle, Qt::Key(C.toUpper().unicode()), QString(C), Qt::NoModifier);
            QApplication::processEvents();
            QTest::keyClick(Handle, Qt::Key_Return);
            ASSERT_TRUE(Wait([&] { return !Reason->isHidden(); })) << "not refused";
            EXPECT_TRUE(Dialog.isVisible());
            EXPECT_EQ(Reason->text(), QStringLiteral("symbols.csv is a named pipe, not a file: it cannot be opened."));
            QWidget* List = Edit->completer() ? Edit->completer()->popup() : nullptr;
            EXPECT_FALSE(List && List->isVisible()) << "the list of names stays open over the reason";
            EXPECT_EQ(Types->currentText(), Filter);
            SavePicture(Dialog, QStringLiteral("file-dialog-typed-name-refused"));
        }));
    EXPECT_TRUE(Chosen.isEmpty());
}

} // namespace
