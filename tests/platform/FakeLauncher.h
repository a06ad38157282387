#pragma once

// The desktop's launcher (xdg-open) as the test wants it: a script first on the search path that
// notes what it was asked to open and then does Body (by default it ends with Code); or none at all.
// The search path is given back when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TFakeLauncher {
public:
    // Body: shell lines run after the address is noted; empty: no launcher on the search path.
    explicit TFakeLauncher(const QByteArray& Body) : FPath(qgetenv("PATH")) {
        if (!Body.isEmpty()) {
            QFile Script(FDir.filePath(QStringLiteral("xdg-open")));
            if (Script.open(QIODevice::WriteOnly)) {
                Script.write("#!/bin/sh\nPATH=/usr/local/bin:/usr/bin:/bin\nprintf '%s' \"$1\" > \"" +
                             QFile::encodeName(AskedFile()) + ".part\"\nmv \"" +
                             QFile::encodeName(AskedFile()) + ".part\" \"" + QFile::encodeName(AskedFile()) +
                             "\"\n" + Body + "\n");
                Script.close();
                Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        // Only this folder: no launcher of the machine is found instead.
        qputenv("PATH", QFile::encodeName(FDir.path()));
    }
    static TFakeLauncher Ending(int Code) { return TFakeLauncher("exit " + QByteArray::number(Code)); }
    ~TFakeLauncher() { qputenv("PATH", FPath); }
    TFakeLauncher(TFakeLauncher&& Other) = delete;

    // What the launcher was asked to open; empty until it was started.
    QString Asked() const {
        QFile F(AskedFile());
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

private:
    QString AskedFile() const { return FDir.filePath(QStringLiteral("asked")); }
    QTemporaryDir FDir;
    QByteArray FPath;
};
