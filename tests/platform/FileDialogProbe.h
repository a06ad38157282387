#pragma once

// Works a file dialog from inside its own modal loop, as a manager does: what it lists, a path or
// name typed into its name field and confirmed with Enter, and Escape.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace FileDialogProbe {

// The dialogs keep their history in the user's settings: while this lives, a test's go to a folder
// of its own instead of the machine's.
class TOwnSettings {
public:
    TOwnSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
    }

private:
    QTemporaryDir FDir;
};

// Runs Open, which shows a file dialog modally, and While in the dialog's loop once it shows; the
// dialog is closed with Escape after it unless While closed it. A dialog that does not close within
// BoundMs is closed by force. False when no dialog showed or it had to be closed by force.
inline bool With(const std::function<void()>& Open, const std::function<void(QFileDialog&)>& While,
                 int BoundMs = 30000) {
    bool Ran = false;
    QTimer Probe;
    Probe.setInterval(20);
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!Dialog || !Dialog->isVisible() || Ran)
            return;
        Ran = true;
        Probe.stop();
        QPointer<QFileDialog> Alive(Dialog);
        While(*Dialog);
        if (Alive && Alive->isVisible())
            QTest::keyClick(Alive->windowHandle(), Qt::Key_Escape);
    });
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, [] {
        if (auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            Dialog->reject();
    });
    Guard.start(BoundMs);
    Probe.start();
    Open();
    return Ran && Guard.isActive();
}

// Lets the dialog's loop run until Done, for Ms at most.
inline bool Wait(const std::function<bool()>& Done, int Ms = 10000) {
    QElapsedTimer T;
    T.start();
    while (!Done() && T.elapsed() < Ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// The names the dialog lists in Folder.
inline QStringList Listed(QFileDialog& Dialog, const QString& Folder) {
    QStringList Names;
    if (auto* Model = Dialog.findChild<QFileSystemModel*>()) {
        const QModelIndex Root = Model->index(Folder);
        for (int R = 0; R < Model->rowCount(Root); ++R)
            Names << Model->fileName(Model->index(R, 0, Root));
    }
    return Names;
}

// The kind the dialog shows for a file.
inline QString KindShown(QFileDialog& Dialog, const QString& Path) {
    auto* Model = Dialog.findChild<QFileSystemModel*>();
    return Model ? Model->type(Model->index(Path)) : QString();
}

// The text put into the name field whole (the completer's list would take keys typed one by one)
// and Enter: a folder is entered, a name chosen.
inline void Enter(QFileDialog& Dialog, const QString& Text) {
    auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!Edit)
        return;
    Edit->setFocus();
    Edit->setText(Text);
    QTest::keyClick(Edit, Qt::Key_Return);
}

} // namespace FileDialogProbe
