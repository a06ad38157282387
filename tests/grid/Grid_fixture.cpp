/*
 * Gives grid tests one shared application object, PNG snapshots and header filling. SetUp points
 * the global grid services at the fixture's own Captions and Weights, so a test can change those
 * maps at any time. TearDown resets the services.
 */
#include "Grid_fixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>

void EnsureApplication() {
    if (!QApplication::instance()) {
        // QApplication keeps references to these for its whole life, so they must be static.
        static int Argc = 1;
        static char Name[] = "test_grid";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
}

void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/grid");
    QDir().mkpath(Folder);
    EXPECT_TRUE(Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png")));
}

void TGridTest::SetUp() {
    EnsureApplication();
    GridServices() = TGridServices();
    GridServices().GetColumnCaption = [this](int ID) {
        const auto Found = Captions.find(ID);
        return Found == Captions.end() ? QString() : Found->second;
    };
    GridServices().GetColumnCoefficient = [this](int ID, TGridType) {
        const auto Found = Weights.find(ID);
        // An ID without an entry weighs 1.
        return Found == Weights.end() ? 1 : Found->second;
    };
}

void TGridTest::TearDown() {
    // The callbacks capture this, so they must go before the fixture does.
    GridServices() = TGridServices();
}

void TGridTest::SetHead(TStringGrid& Grid, const std::vector<std::pair<QString, int>>& Columns) {
    Grid.SetAllColCount(int(Columns.size()));
    for (int C = 0; C < int(Columns.size()); ++C) {
        // Row 0 takes the caption and, as its object, the paired number.
        Grid.SetCells(C, 0, Columns[size_t(C)].first);
        Grid.SetObjects(C, 0, Columns[size_t(C)].second);
    }
}

// fontconfig keeps a cache it never frees; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
