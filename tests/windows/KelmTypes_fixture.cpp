/*
 * Gives widget tests one process-wide QApplication and saves widget pictures as test artifacts.
 */
#include "KelmTypes_fixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

void EnsureKelmTypesApplication() {
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int Argc = 1;
    static char Name[] = "test_windows";
    static char* Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
}

void SaveKelmTypesPng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/windows");
    QDir().mkpath(Folder);
    EXPECT_TRUE(Widget->grab().save(Folder + u'/' + Name + QStringLiteral(".png")));
}
